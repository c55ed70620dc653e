/*
 * The mouse handlers keep FPressed and FMouseIn, and a left release inside the button leads to
 * Click, which toggles Down through SetDown before calling OnClick. Paint works out the look from
 * these flags, so each change of them asks for an update. Groups have no list of their own:
 * ForGroup finds the members among the parent's children.
 */
#include "platform/gui/SpeedButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TxhSpeedButton::TxhSpeedButton(QWidget *AOwner) : TCustomControl(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  resize(23, 22);
}

template <class F> void TxhSpeedButton::ForGroup(F Fn) {
  if (FGroupIndex == 0 || !parentWidget())
    return;
  for (QObject *O : parentWidget()->children())
    if (auto *B = qobject_cast<TxhSpeedButton *>(O); B && B != this && B->FGroupIndex == FGroupIndex)
      Fn(B);
}

void TxhSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  ForGroup([Value](TxhSpeedButton *B) { B->FAllowAllUp = Value; });
}

void TxhSpeedButton::SetGroupIndex(int Value) {
  FGroupIndex = Value;
  if (Value == 0)
    SetDown(false);
  else if (FDown)
    ForGroup([](TxhSpeedButton *B) {
      // Set directly, because SetDown(false) refuses while AllowAllUp is off.
      B->FDown = false;
      B->update();
    });
}

void TxhSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0)
    Value = false;
  // While AllowAllUp is off, a button that is down goes up only when another one of its group goes
  // down.
  if (Value == FDown || (!Value && !FAllowAllUp))
    return;
  FDown = Value;
  if (Value)
    ForGroup([](TxhSpeedButton *B) {
      if (B->FDown) {
        B->FDown = false;
        B->update();
      }
    });
  update();
}

void TxhSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  update();
}

void TxhSpeedButton::SetCaption(const QString &Value) {
  FCaption = Value;
  update();
}

void TxhSpeedButton::SetGlyph(const QPixmap &Value) {
  FGlyph = Value;
  update();
}

void TxhSpeedButton::Click() {
  // SetDown may refuse to raise the button; OnClick runs all the same.
  if (FGroupIndex != 0)
    SetDown(!FDown);
  if (OnClick)
    OnClick(this);
}

void TxhSpeedButton::MouseDown(TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft || !isEnabled())
    return;
  FPressed = true;
  update();
}

void TxhSpeedButton::MouseMove(TShiftState, int X, int Y) {
  const bool In = rect().contains(X, Y);
  if (In != FMouseIn) {
    FMouseIn = In;
    update();
  }
}

void TxhSpeedButton::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !FPressed)
    return;
  // Cleared before Click, so OnClick already sees the button as released. After CancelMode
  // FPressed is false, and a later release does not click.
  FPressed = false;
  update();
  if (rect().contains(X, Y))
    Click();
}

void TxhSpeedButton::CancelMode() {
  FPressed = false;
  update();
}

bool TxhSpeedButton::event(QEvent *Event) {
  switch (Event->type()) {
  case QEvent::Enter:
    FMouseIn = true;
    update();
    break;
  case QEvent::Leave:
    FMouseIn = false;
    update();
    break;
  case QEvent::EnabledChange:
    // Disabling drops a press in progress, so the release that follows does not click.
    if (!isEnabled())
      FPressed = FMouseIn = false;
    update();
    break;
  default:
    break;
  }
  return TCustomControl::event(Event);
}

void TxhSpeedButton::Paint() {
  TCanvas &C = Canvas();
  const TRect R{0, 0, width(), height()};
  const bool Sunken = FDown || FPressed;
  C.Brush.Style = bsSolid;
  C.Brush.Color = Color();
  C.FillRect(R);
  // Swapping the two edge colours makes the frame look sunken; glyph and caption also move one
  // pixel right and down.
  if (Sunken)
    C.Frame3D(R, clBtnShadow, clBtnHighlight);
  else if (!FFlat || (FMouseIn && isEnabled()))
    C.Frame3D(R, clBtnHighlight, clBtnShadow);
  const int Shift = Sunken ? 1 : 0;
  int TextLeft = 0;
  if (!FGlyph.isNull()) {
    QPixmap Shown = FGlyph;
    if (!isEnabled()) {
      QStyleOption Option;
      Option.initFrom(this);
      Shown = style()->generatedIconPixmap(QIcon::Disabled, FGlyph, &Option);
    }
    // Sizes in logical pixels: a 32-pixel glyph with ratio 2 counts as 16, so alone in a
    // 23-pixel-wide button it starts at 3. With a caption it starts at 2 and the text area at 18.
    const int W = int(Shown.width() / Shown.devicePixelRatio()), H = int(Shown.height() / Shown.devicePixelRatio());
    const int X = FCaption.isEmpty() ? (width() - W) / 2 : 2;
    C.Draw(X + Shift, (height() - H) / 2 + Shift, Shown);
    TextLeft = X + W;
  }
  if (!FCaption.isEmpty()) {
    C.Font().Assign(Font());
    C.Brush.Style = bsClear;
    TRect T{TextLeft + Shift, Shift, width() + Shift, height() + Shift};
    C.DrawText(T, FCaption, TDrawTextFlags(dtCenter) | dtSingleLine);
  }
}
