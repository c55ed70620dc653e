/*
 * Shows part of a longer control by placing it at a negative offset, with two arrow buttons laid
 * over its ends. Clicks go through SetPosition, which clamps and then calls Arrange; changes of
 * control, orientation, button size or either widget's size reach Arrange too. Arrange sets all
 * geometry and arrow visibility, and FArranging keeps the resizes it causes from calling it again.
 */
#include "platform/gui/PageScroller.h"

#include <QEvent>
#include <QToolButton>
#include <algorithm>

TPageScroller::TPageScroller(QWidget *AOwner)
    : QWidget(AOwner), FBack(new QToolButton(this)), FForward(new QToolButton(this)) {
  for (QToolButton *B : {FBack, FForward}) {
    B->setAutoRepeat(true);
    B->setFocusPolicy(Qt::NoFocus);
    B->hide();
  }
  FBack->setObjectName(QStringLiteral("BackButton"));
  FForward->setObjectName(QStringLiteral("ForwardButton"));
  connect(FBack, &QToolButton::clicked, this, [this] { SetPosition(FPosition - FIncrement); });
  connect(FForward, &QToolButton::clicked, this, [this] { SetPosition(FPosition + FIncrement); });
  SetOrientation(soHorizontal);
}

void TPageScroller::SetControl(QWidget *Value) {
  if (Value == FControl)
    return;
  if (FControl)
    FControl->removeEventFilter(this);
  FControl = Value;
  FPosition = 0;
  if (Value) {
    Value->setParent(this);
    Value->installEventFilter(this);
    // setParent hides a widget, so it has to be shown again; the raises then keep the arrows above
    // the newest child.
    Value->show();
    FBack->raise();
    FForward->raise();
  }
  Arrange();
}

void TPageScroller::SetOrientation(TPageScrollerOrientation Value) {
  FOrientation = Value;
  FBack->setArrowType(Value == soHorizontal ? Qt::LeftArrow : Qt::UpArrow);
  FForward->setArrowType(Value == soHorizontal ? Qt::RightArrow : Qt::DownArrow);
  Arrange();
}

int TPageScroller::MaxPosition() const {
  if (!FControl)
    return 0;
  const int Length = FOrientation == soHorizontal ? FControl->width() : FControl->height();
  const int Room = FOrientation == soHorizontal ? width() : height();
  return std::max(0, Length - Room);
}

void TPageScroller::SetPosition(int Value) {
  Value = std::clamp(Value, 0, MaxPosition());
  // Compared after clamping, so repeats at either end do no work: with a limit of 200 and an
  // Increment of 12, 195 goes to 200 and stays.
  if (Value == FPosition)
    return;
  FPosition = Value;
  Arrange();
}

void TPageScroller::SetButtonSize(int Value) {
  FButtonSize = std::max(1, Value);
  Arrange();
}

void TPageScroller::Arrange() {
  if (FArranging)
    return;
  FArranging = true;
  // The limit may have dropped since the last call: when the scroller around a 300 pixel control
  // grows from 100 to 150, the limit falls from 200 to 150, and position 200 becomes 150.
  FPosition = std::clamp(FPosition, 0, MaxPosition());
  const bool Horizontal = FOrientation == soHorizontal;
  if (FControl) {
    if (Horizontal)
      FControl->setGeometry(-FPosition, 0, FControl->width(), height());
    else
      FControl->setGeometry(0, -FPosition, width(), FControl->height());
  }
  FBack->setVisible(FPosition > 0);
  FForward->setVisible(FPosition < MaxPosition());
  if (Horizontal) {
    FBack->setGeometry(0, 0, FButtonSize, height());
    FForward->setGeometry(width() - FButtonSize, 0, FButtonSize, height());
  } else {
    FBack->setGeometry(0, 0, width(), FButtonSize);
    FForward->setGeometry(0, height() - FButtonSize, width(), FButtonSize);
  }
  FArranging = false;
}

void TPageScroller::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  Arrange();
}

bool TPageScroller::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == FControl && Event->type() == QEvent::Resize && !FArranging)
    Arrange();
  return QWidget::eventFilter(Watched, Event);
}
