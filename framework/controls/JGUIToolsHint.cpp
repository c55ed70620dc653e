// The self-hiding hint window and the idle timer.

#include "framework/controls/JGUITools.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

// The size never changes. A hint from 1000 to 1100 on a screen ending at 1080 moves up by 20. Left
// and top come last, so a hint larger than the screen still shows its beginning.
TRect KeepHintOnScreen(const TRect &Hint, const TRect &Screen) {
  TRect R = Hint;
  if (R.Bottom > Screen.Bottom)
    R = R.Offset(0, Screen.Bottom - R.Bottom);
  if (R.Right > Screen.Right)
    R = R.Offset(Screen.Right - R.Right, 0);
  if (R.Left < Screen.Left)
    R = R.Offset(Screen.Left - R.Left, 0);
  if (R.Top < Screen.Top)
    R = R.Offset(0, Screen.Top - R.Top);
  return R;
}

// --- THintBox ----------------------------------------------------------------------------

THintBox::THintBox(QWidget *AOwner) : THintWindow(AOwner) {
  FHideTimer.setSingleShot(true);
  connect(&FHideTimer, &QTimer::timeout, this, [this] { HideHint(); });
}

void THintBox::SetAutoHide(bool Value) {
  FAutoHide = Value;
  if (!Value)
    FHideTimer.stop();
}

void THintBox::ActivateHint(const TRect &Rect, const QString &Text) {
  // HideHint leaves this off; without setting it again the next hint would not start its timer.
  FAutoHide = true;
  FText = Text;
  // With no screen found the hint is measured against itself and stays where it was asked for.
  TRect Screen = Rect;
  if (const QScreen *S = QGuiApplication::screenAt(QPoint(Rect.Left, Rect.Top)))
    Screen = TRect::FromQRect(S->geometry());
  else if (const QScreen *P = QGuiApplication::primaryScreen())
    Screen = TRect::FromQRect(P->geometry());
  const TRect R = KeepHintOnScreen(Rect, Screen);
  setGeometry(R.ToQRect());
  show();
  raise();
  update();
  if (FHideTimeout > 0 && FAutoHide)
    FHideTimer.start(FHideTimeout);
  FShowing = true;
}

void THintBox::HideHint() {
  hide();
  SetAutoHide(false);
  FShowing = false;
}

void THintBox::paintEvent(QPaintEvent *) {
  QPainter Painter(this);
  TCanvas Canvas(&Painter);
  Canvas.Brush = {Color(), bsSolid};
  Canvas.FillRect({0, 0, width(), height()});
  Canvas.Font().SetColor(clInfoText);
  TRect R = TRect{0, 0, width(), height()}.Offset(1, 0);
  Canvas.DrawText(R, FText, dtWordBreak | dtNoPrefix);
  if (OnAfterPaint)
    OnAfterPaint(this);
}

// --- TCtrlTimer --------------------------------------------------------------------------

TCtrlTimer::TCtrlTimer(QObject *AOwner) : QObject(AOwner) {
  // A zero-interval timer fires once Qt has handled the events waiting in its queue.
  FIdle.setSingleShot(true);
  FIdle.setInterval(0);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    FPending = true;
    FIdle.start();
  });
  connect(&FIdle, &QTimer::timeout, this, [this] {
    // Update stops only FTimer, so an idle event may still arrive after disabling. Clearing the
    // mark first lets a tick during OnTimer count as a new one.
    if (!std::exchange(FPending, false) || !FEnabled)
      return;
    if (OnTimer)
      OnTimer(this);
  });
  Update();
}

void TCtrlTimer::SetInterval(int Value) {
  FInterval = Value;
  Update();
}

void TCtrlTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  Update();
}

// Each call restarts the interval from zero; an interval of 0 or less stops the timer.
void TCtrlTimer::Update() {
  if (FEnabled && FInterval > 0)
    FTimer.start(FInterval);
  else
    FTimer.stop();
}
