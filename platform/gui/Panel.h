#pragma once
// Panels: TPanel, a bevelled container whose children dock to its edges (Align.h),
// and TxhPanel, the wide-text panel that can show the glass face of the XP look.
//
// The face: an outer bevel, the border in the panel's colour, an inner bevel (each
// bevel BevelWidth pixels), the inside filled with Color, and the caption centred.
// Aligned children are placed inside the bevels and the border. With AutoSize the
// panel takes the extent of its visible children in each direction none of them is
// stretched along (stacked alTop children decide the height, alLeft ones the width).

#include "platform/gui/Align.h"
#include "platform/gui/CustomControl.h"

namespace PanelEnums {
Q_NAMESPACE
enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TPanelBevel)
} // namespace PanelEnums

using namespace PanelEnums;

class TPanel : public TCustomControl {
  Q_OBJECT
  Q_PROPERTY(TPanelBevel BevelInner READ BevelInner WRITE SetBevelInner)
  Q_CLASSINFO("default:BevelInner", "bvNone")
  Q_PROPERTY(TPanelBevel BevelOuter READ BevelOuter WRITE SetBevelOuter)
  Q_CLASSINFO("default:BevelOuter", "bvRaised")
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
  Q_CLASSINFO("default:BevelWidth", "1")
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
  Q_CLASSINFO("default:BorderWidth", "0")
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "false")

public:
  explicit TPanel(QWidget *AOwner = nullptr);

  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

  // The area inside the bevels and the border, where aligned children go.
  TRect AlignRect() const;
  // Places the aligned children now (and sizes the panel to them with AutoSize).
  void Realign();

protected:
  void Paint() override;
  // Fills the inside of the bevels; the base fills with Color.
  virtual void PaintFace(const TRect &Inside);
  void resizeEvent(QResizeEvent *Event) override;
  bool event(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void RequestAlign();

  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  QString FCaption;
  bool FAutoSize = false;
  bool FAligning = false;
};

class TxhPanel : public TPanel {
  Q_OBJECT
  Q_PROPERTY(bool XPStyle READ XPStyle WRITE SetXPStyle)
  Q_CLASSINFO("default:XPStyle", "false")

public:
  explicit TxhPanel(QWidget *AOwner = nullptr);

  // The glass face instead of the plain fill.
  bool XPStyle() const { return FXPStyle; }
  void SetXPStyle(bool Value);

protected:
  void PaintFace(const TRect &Inside) override;
  // The glass face in Color: the platform's own light-to-dark shading; panels of a
  // library with its own glass fill paint that instead.
  virtual void PaintGlassFace(const TRect &Inside);

private:
  bool FXPStyle = false;
};
