/*
 * Turns Qt's widget events into the platform's virtual hooks and forwards component duties to an
 * owned component part. Mouse, wheel and key handlers convert what the event carries and then call
 * the hooks; painting lends the canvas a painter for the length of Paint. The focus hooks come
 * from the application's focusChanged signal, which names both widgets, so a move among child
 * widgets can be told from one across the control's border. Losing the focus and deactivating the
 * window both run CancelMode, so an override must bear being called with nothing in progress.
 */
#include "platform/gui/CustomControl.h"

#include "platform/gui/ControlComponent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

namespace {

// False for a button the platform has no name for, such as the back button: Result is then left
// unset and the callers return before reading it.
bool ButtonOf(Qt::MouseButton Button, TMouseButton &Result) {
  switch (Button) {
  case Qt::LeftButton:
    Result = mbLeft;
    return true;
  case Qt::RightButton:
    Result = mbRight;
    return true;
  case Qt::MiddleButton:
    Result = mbMiddle;
    return true;
  default:
    return false;
  }
}

// Only crArrow reaches the default branch from SetCursor, which handles crDefault itself.
Qt::CursorShape ShapeOf(TCursor Cursor) {
  switch (Cursor) {
  case crHSplit:
    return Qt::SplitHCursor;
  case crVSplit:
    return Qt::SplitVCursor;
  case crDrag:
    return Qt::DragMoveCursor;
  case crHandPoint:
    return Qt::PointingHandCursor;
  case crHourGlass:
    return Qt::WaitCursor;
  case crIBeam:
    return Qt::IBeamCursor;
  default:
    return Qt::ArrowCursor;
  }
}

} // namespace

TCustomControl::TCustomControl(QWidget *AOwner)
    : QWidget(AOwner), FComponent(std::make_unique<TControlComponent>(*this)), FFont(std::make_unique<TFont>()) {
  // Qt no longer clears the background before a paint, so Paint has to cover every pixel of the
  // exposed area or old contents stay visible.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is down and MouseMove would miss plain
  // hovering.
  setMouseTracking(true);
  // Setting the widget's font first lets FontChanged overrides measure with the new one.
  QObject::connect(FFont.get(), &TFont::Changed, this, [this] {
    setFont(FFont->Handle());
    FontChanged();
  });
  // Without a QApplication there is no link, and DoEnter and DoExit are not raised.
  if (auto *App = qobject_cast<QApplication *>(QCoreApplication::instance()))
    FFocusLink = QObject::connect(App, &QApplication::focusChanged, this, &TCustomControl::FocusMoved);
}

TCustomControl::~TCustomControl() {
  // ~QWidget gives the focus away; the hooks of a destroyed control must not hear of it.
  QObject::disconnect(FFocusLink);
  // Owned components and linked components hear of the part's removal while the
  // control's base part still exists.
  FComponent.release()->Free();
}

TComponent *TCustomControl::Component() const { return FComponent.get(); }

TComponentState TCustomControl::ComponentState() const { return FComponent->ComponentState(); }

void TCustomControl::SetDesigning(bool Value) { FComponent->SetDesigning(Value); }

void TCustomControl::BeginLoading() { FComponent->BeginLoading(); }

void TCustomControl::EndLoading() { FComponent->EndLoading(); }

void TCustomControl::FreeNotification(TComponent *AComponent) { FComponent->FreeNotification(AComponent); }

void TCustomControl::RemoveFreeNotification(TComponent *AComponent) {
  FComponent->RemoveFreeNotification(AComponent);
}

void TCustomControl::SetColor(TColor Value) {
  if (Value == FColor)
    return;
  FColor = Value;
  update();
}

// The text is kept even while hints are off, so SetShowHint(true) can bring it back.
void TCustomControl::SetHint(const QString &Value) {
  FHint = Value;
  setToolTip(FShowHint ? FHint : QString());
}

void TCustomControl::SetShowHint(bool Value) {
  FShowHint = Value;
  setToolTip(FShowHint ? FHint : QString());
}

void TCustomControl::SetCursor(TCursor Value) {
  if (Value == FCursor)
    return;
  FCursor = Value;
  // Unsetting lets the parent's cursor show through, whereas crArrow forces an arrow over it.
  if (Value == crDefault)
    unsetCursor();
  else
    setCursor(ShapeOf(Value));
}

bool TCustomControl::CanFocus() const {
  return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TCustomControl::SetFocus() { setFocus(Qt::OtherFocusReason); }

bool TCustomControl::Contains(const QWidget *W) const { return W && (W == this || isAncestorOf(W)); }

bool TCustomControl::IsActiveControl() const { return Contains(window()->focusWidget()); }

void TCustomControl::InvalidateRect(const TRect &R) {
  if (!R.IsEmpty())
    update(R.ToQRect());
}

void TCustomControl::ScrollContents(int DX, int DY, const TRect &Area) {
  if (!Area.IsEmpty())
    scroll(DX, DY, Area.ToQRect());
}

bool TCustomControl::MouseCapture() const {
  return QWidget::mouseGrabber() == this || QApplication::mouseButtons() != Qt::NoButton;
}

void TCustomControl::SetMouseCapture(bool Value) {
  if (Value)
    grabMouse();
  else if (QWidget::mouseGrabber() == this)
    releaseMouse();
}

void TCustomControl::SendCancelMode() { CancelMode(); }

TRect TCustomControl::ClientRect() const { return {0, 0, width(), height()}; }

void TCustomControl::KeyDown(TKey &Key, TShiftState Shift) {
  if (OnKeyDown)
    OnKeyDown(this, Key, Shift);
}

void TCustomControl::KeyPress(QChar &Key) {
  if (OnKeyPress)
    OnKeyPress(this, Key);
}

void TCustomControl::KeyUp(TKey &Key, TShiftState Shift) {
  if (OnKeyUp)
    OnKeyUp(this, Key, Shift);
}

bool TCustomControl::WantsKey(TKey, TShiftState) const { return true; }

// Font, brush and pen are set afresh each time, so what one Paint leaves on the canvas does not
// leak into the next.
void TCustomControl::paintEvent(QPaintEvent *Event) {
  QPainter Painter(this);
  Painter.setClipRegion(Event->region());
  FCanvas.SetPainter(&Painter);
  FCanvas.Font().Assign(*FFont);
  FCanvas.Brush = {FColor, bsSolid};
  FCanvas.Pen = TPen{};
  // Declared after Painter and therefore destroyed before it: the canvas lets go of the painter
  // while that still exists, also when Paint throws.
  struct TEnd {
    TCanvas &C;
    ~TEnd() { C.SetPainter(nullptr); }
  } End{FCanvas};
  Paint();
}

void TCustomControl::mousePressEvent(QMouseEvent *Event) {
  TMouseButton Button;
  if (!ButtonOf(Event->button(), Button))
    return;
  const QPoint P = Event->position().toPoint();
  MouseDown(Button, ShiftStateOf(Event->modifiers(), Event->buttons()), P.x(), P.y());
}

void TCustomControl::mouseMoveEvent(QMouseEvent *Event) {
  const QPoint P = Event->position().toPoint();
  MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), P.x(), P.y());
}

void TCustomControl::mouseReleaseEvent(QMouseEvent *Event) {
  TMouseButton Button;
  if (!ButtonOf(Event->button(), Button))
    return;
  const QPoint P = Event->position().toPoint();
  MouseUp(Button, ShiftStateOf(Event->modifiers(), Event->buttons()), P.x(), P.y());
}

// Qt sends this in place of the second press, so a double click gives MouseDown twice, the second
// time with ssDouble.
void TCustomControl::mouseDoubleClickEvent(QMouseEvent *Event) {
  TMouseButton Button;
  if (!ButtonOf(Event->button(), Button))
    return;
  const QPoint P = Event->position().toPoint();
  DblClick();
  MouseDown(Button, ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble, P.x(), P.y());
}

void TCustomControl::wheelEvent(QWheelEvent *Event) {
  const QPoint P = Event->position().toPoint();
  if (DoMouseWheel(ShiftStateOf(Event->modifiers(), Event->buttons()), Event->angleDelta().y(), {P.x(), P.y()}))
    Event->accept();
  else
    Event->ignore();
}

void TCustomControl::keyPressEvent(QKeyEvent *Event) {
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  // A copy: a KeyDown handler that sets it to 0 changes neither the event nor the characters read
  // from it below.
  TKey Key = Event->key();
  if (!WantsKey(Key, Shift)) {
    Event->ignore();
    return;
  }
  Event->accept();
  KeyDown(Key, Shift);
  for (QChar Ch : TypedText(*Event)) {
    // A null character means "consumed" to the key hooks, so it is not passed on as typed.
    if (!Ch.isNull())
      ReceiveChar(Ch);
  }
}

void TCustomControl::keyReleaseEvent(QKeyEvent *Event) {
  TKey Key = Event->key();
  KeyUp(Key, ShiftStateOf(Event->modifiers()));
}

void TCustomControl::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  Resize();
}

bool TCustomControl::event(QEvent *Event) {
  // The button release may go to another window, so a mouse operation must end here.
  if (Event->type() == QEvent::WindowDeactivate)
    CancelMode();
  return QWidget::event(Event);
}

void TCustomControl::FocusMoved(QWidget *Old, QWidget *Now) {
  const bool WasIn = Contains(Old), IsIn = Contains(Now);
  // Focus going from one child to another, or between two outside widgets, gives equal values and
  // raises nothing.
  if (WasIn == IsIn)
    return;
  if (IsIn) {
    DoEnter();
  } else {
    // The mouse operation ends before DoExit, so an exit hook does not run in the middle of one.
    CancelMode();
    DoExit(Now);
  }
}
