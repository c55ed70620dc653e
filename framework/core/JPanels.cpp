/*
 * Draws a captioned frame by hand and keeps the contents margins in step with it. A setter ignores
 * an unchanged value, otherwise stores it and asks for a repaint; what changes the room the frame
 * needs also recomputes the margins. Paint works from the stored fields alone, lines first and the
 * caption over them.
 */
#include "framework/core/JPanels.h"

#include "platform/gui/TextMeasurer.h"

#include <QEvent>

TControlBox::TControlBox(QWidget *AOwner) : TCustomControl(AOwner) {
  resize(185, 105);
  UpdateMargins();
}

void TControlBox::SetCaption(const QString &Value) {
  if (Value == FCaption)
    return;
  FCaption = Value;
  Invalidate();
}

void TControlBox::SetCtl3D(bool Value) {
  if (Value == FCtl3D)
    return;
  FCtl3D = Value;
  UpdateMargins();
  Invalidate();
}

void TControlBox::SetFrameKind(TBevelShape Value) {
  if (Value == FFrameKind)
    return;
  FFrameKind = Value;
  Invalidate();
}

void TControlBox::SetFrameKinds(TFrameKinds Value) {
  if (Value == FFrameKinds)
    return;
  FFrameKinds = Value;
  Invalidate();
}

void TControlBox::SetColorNoCtrl3D(TColor Value) {
  if (Value == FColorNoCtrl3D)
    return;
  FColorNoCtrl3D = Value;
  Invalidate();
}

void TControlBox::UpdateMargins() {
  // With the 3-D look Side is 1 + 1 + 4 = 6, so a text line of 13 pixels gives a top margin of 13
  // + 6 - 2 = 17.
  const int Side = 1 + (FCtl3D ? 1 : 0) + 4;
  setContentsMargins(Side, TextMeasurer().TextHeight(Font()) + Side - 2, Side, Side);
}

void TControlBox::FontChanged() {
  UpdateMargins();
  Invalidate();
}

void TControlBox::changeEvent(QEvent *Event) {
  // The caption is drawn differently when disabled, so the change needs a repaint.
  if (Event->type() == QEvent::EnabledChange)
    Invalidate();
  TCustomControl::changeEvent(Event);
}

void TControlBox::Paint() {
  TCanvas &C = Canvas();
  C.Brush = {Color(), bsSolid};
  C.FillRect(ClientRect());
  // Measured on a fixed character, so the frame stays in place when the caption is empty.
  const int H = C.TextHeight(QStringLiteral("0"));
  const TRect R{4, H / 2, width() - 4, height() - 4};
  const struct {
    TFrameKind Kind;
    TRect Line;
  } Sides[] = {{fkLeft, {R.Left, R.Top, R.Left + 2, R.Bottom}},
               {fkTop, {R.Left, R.Top, R.Right, R.Top + 2}},
               {fkRight, {R.Right - 2, R.Top, R.Right, R.Bottom}},
               {fkBottom, {R.Left, R.Bottom - 2, R.Right, R.Bottom}}};
  for (const auto &S : Sides) {
    if (!(FFrameKinds & S.Kind))
      continue;
    if (FCtl3D) {
      // The highlight goes first; the shadow then covers the overlap and leaves one pixel of it
      // showing.
      C.Brush.Color = clBtnHighlight;
      C.FrameRect(S.Line.Offset(1, 1));
      C.Brush.Color = clBtnShadow;
      C.FrameRect(S.Line);
    } else {
      C.Brush.Color = FColorNoCtrl3D;
      C.FrameRect(S.Line);
    }
  }
  if (FCaption.isEmpty())
    return;
  const QString Text = QLatin1Char(' ') + FCaption + QLatin1Char(' ');
  const int W = C.TextWidth(Text);
  const TRect Box = UseRightToLeftAlignment() ? TRect{R.Right - 16 - W, 0, R.Right - 16, H} : TRect{16, 0, 16 + W, H};
  // Filling the box interrupts the frame line behind the caption.
  C.Brush = {Color(), bsSolid};
  C.FillRect(Box);
  // Without the clear brush, the second TextOut of the disabled caption would paint its background
  // over the highlight copy.
  C.Brush.Style = bsClear;
  if (isEnabled()) {
    C.TextOut(Box.Left, Box.Top, Text);
    return;
  }
  C.Font().SetColor(clBtnHighlight);
  C.TextOut(Box.Left + 1, Box.Top + 1, Text);
  C.Font().SetColor(clBtnShadow);
  C.TextOut(Box.Left, Box.Top, Text);
}

TJvxSpeedButton::TJvxSpeedButton(QWidget *AOwner) : QToolButton(AOwner) { setAutoRaise(true); }
