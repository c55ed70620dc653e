/*
 * Qt's slider actions become scroll codes for OnScroll; the control answers through SetPosition,
 * which sets the bar's value. FShown holds what the control asked for, and the style is applied on
 * top each time, so a later style change can bring a bar back. Layout takes both bars' places from
 * ClientRect.
 */
#include "platform/gui/ScrollBars.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

TControlScrollBars::TControlScrollBars(QWidget *Control)
    : QObject(Control), FControl(Control), FHorizontal(new QScrollBar(Qt::Horizontal, Control)),
      FVertical(new QScrollBar(Qt::Vertical, Control)) {
  for (TScrollBarKind Kind : {sbHorizontal, sbVertical}) {
    QScrollBar *B = Bar(Kind);
    B->setRange(0, MaxPosition);
    B->setSingleStep(1);
    B->setPageStep(16);
    B->setFocusPolicy(Qt::NoFocus);
    B->setCursor(Qt::ArrowCursor);
    B->hide();
    B->installEventFilter(this);
    connect(B, &QAbstractSlider::actionTriggered, this, [this, Kind](int A) { Action(Kind, A); });
    connect(B, &QAbstractSlider::sliderReleased, this, [this, Kind] { Released(Kind); });
  }
  // The bars follow the control's edges whenever it is resized, not only when one of them
  // shows or hides.
  Control->installEventFilter(this);
}

void TControlScrollBars::SetStyle(TScrollStyle Value) {
  FStyle = Value;
  for (TScrollBarKind Kind : {sbHorizontal, sbVertical})
    SetShown(Kind, FShown[Kind]);
}

bool TControlScrollBars::Allowed(TScrollBarKind Kind) const {
  return FStyle == ssBoth || (Kind == sbHorizontal ? FStyle == ssHorizontal : FStyle == ssVertical);
}

// The request is kept even when the style forbids the bar, so SetStyle can apply it again.
// isVisibleTo tells whether the bar would show with its control, which also works before the
// control is on screen. Any change lays out both bars, since each one's length depends on the
// other.
void TControlScrollBars::SetShown(TScrollBarKind Kind, bool Value) {
  FShown[Kind] = Value;
  QScrollBar *B = Bar(Kind);
  const bool Show = Value && Allowed(Kind);
  if (!Show)
    B->setValue(0);
  if (B->isVisibleTo(FControl) != Show) {
    B->setVisible(Show);
    Layout();
  }
}

bool TControlScrollBars::Shown(TScrollBarKind Kind) const { return FShown[Kind] && Allowed(Kind); }

void TControlScrollBars::SetPosition(TScrollBarKind Kind, int Value) {
  QScrollBar *B = Bar(Kind);
  if (B->isSliderDown())
    return;
  // A hidden bar stays at 0; QScrollBar itself bounds the value to 0..MaxPosition.
  B->setValue(Shown(Kind) ? Value : 0);
}

int TControlScrollBars::Position(TScrollBarKind Kind) const { return Bar(Kind)->value(); }

int TControlScrollBars::Thickness(TScrollBarKind) const {
  return FControl->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FControl);
}

TRect TControlScrollBars::ClientRect() const {
  TRect R{0, 0, FControl->width(), FControl->height()};
  if (Shown(sbVertical))
    R.Right = std::max(0, R.Right - Thickness(sbVertical));
  if (Shown(sbHorizontal))
    R.Bottom = std::max(0, R.Bottom - Thickness(sbHorizontal));
  return R;
}

// With a 200x100 control and 16-pixel bars, ClientRect is 184x84: the horizontal bar takes 184x16
// at (0, 84), the vertical one 16x84 at (184, 0), and the corner stays free.
void TControlScrollBars::Layout() {
  const TRect C = ClientRect();
  if (Shown(sbHorizontal))
    FHorizontal->setGeometry(0, C.Bottom, C.Right, FControl->height() - C.Bottom);
  if (Shown(sbVertical))
    FVertical->setGeometry(C.Right, 0, FControl->width() - C.Right, C.Bottom);
}

bool TControlScrollBars::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == FControl && Event->type() == QEvent::Resize)
    Layout();
  if (Event->type() == QEvent::MouseButtonPress && (Watched == FHorizontal || Watched == FVertical) && OnPressed)
    OnPressed();
  return QObject::eventFilter(Watched, Event);
}

void TControlScrollBars::Action(TScrollBarKind Kind, int SliderAction) {
  QScrollBar *B = Bar(Kind);
  TScrollCode Code;
  switch (SliderAction) {
  case QAbstractSlider::SliderSingleStepSub:
    Code = scLineUp;
    break;
  case QAbstractSlider::SliderSingleStepAdd:
    Code = scLineDown;
    break;
  case QAbstractSlider::SliderPageStepSub:
    Code = scPageUp;
    break;
  case QAbstractSlider::SliderPageStepAdd:
    Code = scPageDown;
    break;
  case QAbstractSlider::SliderToMinimum:
    Code = scTop;
    break;
  case QAbstractSlider::SliderToMaximum:
    Code = scBottom;
    break;
  // The thumb is left where it was moved; the reset below would pull it back to the old value.
  case QAbstractSlider::SliderMove:
    if (OnScroll)
      OnScroll(Kind, scTrack, B->sliderPosition());
    return;
  default:
    return;
  }
  // Qt has already moved sliderPosition but not yet value. From value 10 a line down reports 11;
  // if the control does not move, the thumb returns to 10.
  if (OnScroll)
    OnScroll(Kind, Code, B->sliderPosition());
  // The bar shows the position the control settled on (SetPosition) rather than its own step.
  B->setSliderPosition(B->value());
}

void TControlScrollBars::Released(TScrollBarKind Kind) {
  QScrollBar *B = Bar(Kind);
  // Read once, because a handler calling SetPosition may move the thumb between the two calls.
  const int Pos = B->sliderPosition();
  if (OnScroll) {
    OnScroll(Kind, scPosition, Pos);
    OnScroll(Kind, scEndScroll, Pos);
  }
}
