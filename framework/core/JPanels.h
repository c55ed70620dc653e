#pragma once
// The framed group box TControlBox and the flat speed button of the framework.
//
// TControlBox draws 2-pixel lines along the chosen sides of its frame
// rectangle (4 pixels in from the left, right and bottom edges, half a text
// line from the top): etched (button shadow with a button-highlight line one
// pixel down and right) with the 3-D look, else in ColorNoCtrl3D; and its
// caption, between two blanks, on its own colour 16 pixels from the left (16
// before the frame's right end right to left), embossed when disabled. Child
// widgets lie inside the contents margins: the group box's area below a text
// line, less 1 pixel (2 with the 3-D look), less 4 on every side, raised by 2.

#include "platform/gui/CustomControl.h"
#include "platform/gui/GuiEnums.h"

#include <QToolButton>

namespace JPanelsEnums {
Q_NAMESPACE

enum TFrameKind : uint8_t { fkLeft = 0x1, fkTop = 0x2, fkRight = 0x4, fkBottom = 0x8 };
Q_DECLARE_FLAGS(TFrameKinds, TFrameKind)
Q_FLAG_NS(TFrameKinds)
} // namespace JPanelsEnums

using namespace JPanelsEnums;
Q_DECLARE_OPERATORS_FOR_FLAGS(JPanelsEnums::TFrameKinds)

class TControlBox : public TCustomControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  Q_CLASSINFO("default:Ctl3D", "true")
  Q_PROPERTY(TBevelShape FrameKind READ FrameKind WRITE SetFrameKind)
  Q_CLASSINFO("default:FrameKind", "bsTopLine")
  Q_PROPERTY(TFrameKinds FrameKinds READ FrameKinds WRITE SetFrameKinds)
  Q_CLASSINFO("default:FrameKinds", "fkTop")
  Q_PROPERTY(int ColorNoCtrl3D READ ColorNoCtrl3D WRITE SetColorNoCtrl3D)
  Q_CLASSINFO("type:ColorNoCtrl3D", "TColor")
  Q_CLASSINFO("default:ColorNoCtrl3D", "8421376")

public:
  explicit TControlBox(QWidget *AOwner = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString &Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  // Kept and stored; the drawing follows FrameKinds.
  TBevelShape FrameKind() const { return FFrameKind; }
  void SetFrameKind(TBevelShape Value);
  TFrameKinds FrameKinds() const { return FFrameKinds; }
  void SetFrameKinds(TFrameKinds Value);
  TColor ColorNoCtrl3D() const { return FColorNoCtrl3D; }
  void SetColorNoCtrl3D(TColor Value);

protected:
  void Paint() override;
  void FontChanged() override;
  void changeEvent(QEvent *Event) override;

private:
  void UpdateMargins();

  QString FCaption;
  bool FCtl3D = true;
  TBevelShape FFrameKind = bsTopLine;
  TFrameKinds FFrameKinds = fkTop;
  TColor FColorNoCtrl3D = 0x808000;
};

// A flat tool button (the popup calendar's).
class TJvxSpeedButton : public QToolButton {
  Q_OBJECT

public:
  explicit TJvxSpeedButton(QWidget *AOwner = nullptr);
};
