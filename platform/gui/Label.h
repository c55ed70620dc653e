#pragma once
// A label: a text drawn in the control (no focus, no input of its own), aligned
// left, right or centred, at the top, in the middle or at the bottom, word-
// wrapped on request, on the control's colour unless transparent, embossed
// when disabled. With AutoSize the control takes the size of its text.
// Descendants choose the text (GetLabelText) and how it is drawn (DoDrawText).

#include "platform/classes/Alignment.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/GuiEnums.h"

#include <QString>

class TCustomLabel : public TCustomControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(TTextLayout Layout READ Layout WRITE SetLayout)
  Q_CLASSINFO("default:Layout", "tlTop")
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_CLASSINFO("default:WordWrap", "false")
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_CLASSINFO("default:Transparent", "false")
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "true")

public:
  explicit TCustomLabel(QWidget *AOwner = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString &Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);

protected:
  // The text drawn; the caption in the base.
  virtual QString GetLabelText() const;
  // Draws (or, with dtCalcRect, measures) the label text in Rect: embossed in
  // the button highlight and shadow colours when disabled.
  virtual void DoDrawText(TRect &Rect, TDrawTextFlags Flags);
  // Expanded tabs, word breaks with WordWrap, the alignment.
  TDrawTextFlags TextFlags() const;
  // With AutoSize (and not loading): the size of the text.
  virtual void AdjustBounds();
  // The colour unless transparent, then the text placed by the layout.
  void Paint() override;
  void FontChanged() override;
  void changeEvent(QEvent *Event) override;

private:
  QString FCaption;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FAutoSize = true;
};
