/*
 * Draws a caption and keeps the control's size in step with it. The setters return early on an
 * unchanged value, then store the new one and re-measure or repaint as needed. Measuring and
 * painting share DoDrawText and TextFlags: AdjustBounds adds dtCalcRect to size the control, and
 * Paint does so to place the text, so an override of DoDrawText has to honour that flag.
 */
#include "platform/gui/Label.h"

#include <QEvent>

TCustomLabel::TCustomLabel(QWidget *AOwner) : TCustomControl(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  resize(65, 17);
}

void TCustomLabel::SetCaption(const QString &Value) {
  if (Value == FCaption)
    return;
  FCaption = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (Value == FLayout)
    return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap)
    return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent)
    return;
  FTransparent = Value;
  // A transparent label shows its parent's pixels: Qt paints them under it only when the
  // label does not claim to paint every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent, !Value);
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize)
    return;
  FAutoSize = Value;
  AdjustBounds();
}

QString TCustomLabel::GetLabelText() const { return FCaption; }

TDrawTextFlags TCustomLabel::TextFlags() const {
  TDrawTextFlags Flags = dtExpandTabs | dtNoPrefix;
  if (FWordWrap)
    Flags |= dtWordBreak;
  if (FAlignment == taRightJustify)
    Flags |= dtRight;
  else if (FAlignment == taCenter)
    Flags |= dtCenter;
  return Flags;
}

void TCustomLabel::DoDrawText(TRect &Rect, TDrawTextFlags Flags) {
  QString Text = GetLabelText();
  // An empty text still measures one line.
  if ((Flags & dtCalcRect) && Text.isEmpty())
    Text = QStringLiteral(" ");
  TCanvas &C = Canvas();
  // Assigned on every call, because the disabled branch below leaves clBtnShadow in the canvas
  // font.
  C.Font().Assign(Font());
  if (isEnabled() || (Flags & dtCalcRect)) {
    C.DrawText(Rect, Text, Flags);
    return;
  }
  TRect Raised = Rect.Offset(1, 1);
  C.Font().SetColor(clBtnHighlight);
  C.DrawText(Raised, Text, Flags);
  C.Font().SetColor(clBtnShadow);
  C.DrawText(Rect, Text, Flags);
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || (ComponentState() & csLoading))
    return;
  // Word-wrapped text is measured in the present width and only the height follows; otherwise both
  // come from the text.
  TRect R{0, 0, FWordWrap ? width() : 0, 0};
  DoDrawText(R, TextFlags() | dtCalcRect);
  resize(FWordWrap ? width() : R.Width(), R.Height());
}

void TCustomLabel::Paint() {
  TCanvas &C = Canvas();
  if (!FTransparent) {
    C.Brush = {Color(), bsSolid};
    C.FillRect(ClientRect());
  }
  C.Brush.Style = bsClear;
  TRect R = ClientRect();
  if (FLayout != tlTop) {
    TRect Calc = R;
    DoDrawText(Calc, TextFlags() | dtCalcRect);
    // With a height of 40 and text 16 high, Rest is 24: the text moves down 24 at the bottom, 12
    // in the middle. Text taller than the control makes Rest negative and moves up.
    const int Rest = R.Height() - Calc.Height();
    R = R.Offset(0, FLayout == tlBottom ? Rest : Rest / 2);
  }
  DoDrawText(R, TextFlags());
}

void TCustomLabel::FontChanged() { AdjustBounds(); }

void TCustomLabel::changeEvent(QEvent *Event) {
  if (Event->type() == QEvent::EnabledChange)
    Invalidate();
  TCustomControl::changeEvent(Event);
}
