/*
 * Runs a drag within one window from mouse and key events caught by an application-wide event
 * filter. BeginDrag arms the single controller; once the pointer passes the threshold, or at once
 * on request, StartDrag fetches the drag object from the source. MoveTo then finds the widget
 * under the pointer and sends enter, move and leave to the targets. Releasing the left button
 * drops; another press, Escape or CancelDrag ends the drag without a drop. Finish clears the state
 * before the source is told.
 */
#include "platform/gui/ControlDrag.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

constexpr const char *DisplayDragImageProperty = "_kelmo_display_drag_image";

// The deepest visible, enabled widget under Local (in Parent's coordinates);
// disabled children are looked through.
QWidget *EnabledWidgetAt(QWidget *Parent, QPoint Local) {
  // Null for a disabled child lets the caller's loop try the siblings below it and, failing those,
  // return the parent.
  if (!Parent->isEnabled() || !Parent->rect().contains(Local))
    return nullptr;
  const QObjectList &Kids = Parent->children();
  // Later children are stacked above earlier ones, so going backwards meets the topmost first.
  // Skipping mouse-transparent widgets also keeps the drag image from being found under the
  // pointer.
  for (auto It = Kids.rbegin(); It != Kids.rend(); ++It) {
    auto *W = qobject_cast<QWidget *>(*It);
    if (!W || W->isWindow() || !W->isVisible() || W->testAttribute(Qt::WA_TransparentForMouseEvents) ||
        !W->geometry().contains(Local))
      continue;
    if (QWidget *Found = EnabledWidgetAt(W, Local - W->pos()))
      return Found;
  }
  return Parent;
}

bool ShowsDragImage(const QWidget *W) {
  for (; W; W = W->parentWidget())
    if (W->property(DisplayDragImageProperty).toBool())
      return true;
  return false;
}

class TDragController : public QObject {
public:
  static TDragController &Instance() {
    static TDragController *Controller = new TDragController;
    return *Controller;
  }

  void Begin(QWidget *Control, QPoint Start, bool Immediate, int Threshold) {
    // A drag still pending ends first, so that its target and source hear of it before the fields
    // are reused.
    Cancel();
    FSource = dynamic_cast<IDragSource *>(Control);
    if (!FSource)
      return;
    FControl = Control;
    FWindow = Control->window();
    FStart = Control->mapToGlobal(Start);
    // A negative threshold selects the default; 0 starts the drag at the first pixel moved.
    FThreshold = Threshold < 0 ? DefaultDragThreshold : Threshold;
    FPending = true;
    qApp->installEventFilter(this);
    if (Immediate)
      StartDrag(FStart);
  }

  bool Started() const { return FStarted; }
  // Pending lasts from Begin to Finish, so the control is already reported while Started is still
  // false.
  QWidget *Control() const { return FPending ? FControl.data() : nullptr; }
  QWidget *ImageWidget() const { return FImage && FImage->isVisible() ? FImage.data() : nullptr; }

  void Cancel() {
    if (!FPending)
      return;
    if (FStarted && FTarget)
      Over(dsDragLeave, FTarget->mapFromGlobal(FLast));
    Finish(nullptr, QPoint());
  }

protected:
  bool eventFilter(QObject *, QEvent *Event) override {
    // The source widget is gone, and FSource with it, so the state is cleared without a call to
    // the source.
    if (!FControl) {
      Finish(nullptr, QPoint(), false);
      return false;
    }
    switch (Event->type()) {
    case QEvent::MouseMove: {
      const QPoint P = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
      if (!FStarted) {
        // One axis is enough, and it must exceed the threshold: with 5, a move by 5 pixels does
        // nothing yet and one by 6 starts the drag.
        if (std::abs(P.x() - FStart.x()) > FThreshold || std::abs(P.y() - FStart.y()) > FThreshold)
          StartDrag(P);
        return FStarted;
      }
      MoveTo(P);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto *M = static_cast<QMouseEvent *>(Event);
      if (!FStarted) {
        // The drag never started, so this was a click, and the release goes on to the widget.
        Finish(nullptr, QPoint(), false);
        return false;
      }
      // Releasing another button leaves the drag running, but the event is swallowed all the same.
      if (M->button() == Qt::LeftButton)
        Drop(M->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (!FStarted)
        return false;
      Cancel();
      return true;
    case QEvent::KeyPress:
      if (FStarted && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
      }
      return FStarted;
    default:
      return false;
    }
  }

private:
  void StartDrag(QPoint P) {
    FStarted = true;
    FObject = FSource->DoStartDrag();
    // A source without a drag object of its own gets a default one, which FOwnObject owns; an
    // object supplied by the source is not deleted here.
    if (!FObject) {
      FOwnObject = std::make_unique<TDragControlObject>(FControl);
      FObject = FOwnObject.get();
    }
    if (TDragImageList *Images = FSource->GetDragImages(); Images && !Images->Image().isNull() && FWindow) {
      FImage = new QLabel(FWindow);
      FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
      FImage->setPixmap(Images->Image());
      // The pixmap's size is in device pixels: 64 wide at a ratio of 2 makes a label 32 wide.
      FImage->resize(Images->Image().size() / Images->Image().devicePixelRatio());
      FHotSpot = Images->HotSpot();
    }
    QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
    // Records that one override cursor is pushed, so that Finish pops it just once.
    FCursorSet = true;
    MoveTo(P);
  }

  void Over(TDragState State, QPoint Local) {
    // A target that leaves Accept alone refuses the drag.
    bool Accept = false;
    if (auto *T = dynamic_cast<IDragTarget *>(FTarget.data()))
      T->DragOver(FObject, Local.x(), Local.y(), State, Accept);
    FAccepted = State != dsDragLeave && Accept;
  }

  void MoveTo(QPoint P) {
    FLast = P;
    if (!FWindow) {
      Cancel();
      return;
    }
    QWidget *Under = EnabledWidgetAt(FWindow, FWindow->mapFromGlobal(P));
    QWidget *Target = dynamic_cast<IDragTarget *>(Under) ? Under : nullptr;
    // The old target gets its leave before the new one gets its enter. An unchanged target is
    // asked again at every move, so its answer may vary with the position.
    if (Target != FTarget) {
      if (FTarget)
        Over(dsDragLeave, FTarget->mapFromGlobal(P));
      FTarget = Target;
      FAccepted = false;
      if (FTarget)
        Over(dsDragEnter, FTarget->mapFromGlobal(P));
    } else if (FTarget) {
      Over(dsDragMove, FTarget->mapFromGlobal(P));
    }
    if (FImage) {
      FImage->move(FWindow->mapFromGlobal(P) - FHotSpot);
      FImage->raise();
      FImage->setVisible(ShowsDragImage(Under));
    }
    if (FCursorSet)
      QGuiApplication::changeOverrideCursor(FAccepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  }

  void Drop(QPoint P) {
    // Brings the target and its answer up to the release point, which may differ from the last
    // move.
    MoveTo(P);
    if (FTarget && FAccepted) {
      // DragDrop may destroy the target; the QPointer then turns null, and the source is told of
      // no target.
      QPointer<QWidget> Target = FTarget;
      const QPoint Local = Target->mapFromGlobal(P);
      if (auto *T = dynamic_cast<IDragTarget *>(Target.data()))
        T->DragDrop(FObject, Local.x(), Local.y());
      Finish(Target, Local);
      return;
    }
    if (FTarget)
      Over(dsDragLeave, FTarget->mapFromGlobal(P));
    Finish(nullptr, QPoint());
  }

  // The drag ends; the source hears of it when it had started.
  void Finish(QWidget *Target, QPoint Local, bool Notify = true) {
    if (!FPending)
      return;
    qApp->removeEventFilter(this);
    // What the last call needs is moved to locals and the fields are cleared first, so DoEndDrag
    // may begin a new drag without losing its state. Own keeps the default drag object alive until
    // that call returns.
    const bool WasStarted = FStarted;
    QPointer<QWidget> Control = FControl;
    IDragSource *Source = FSource;
    std::unique_ptr<TDragControlObject> Own = std::move(FOwnObject);
    // The window may have deleted the label already; the QPointer is then null and the delete does
    // nothing.
    delete FImage.data();
    if (FCursorSet)
      QGuiApplication::restoreOverrideCursor();
    FCursorSet = FPending = FStarted = FAccepted = false;
    FSource = nullptr;
    FObject = nullptr;
    FControl = FWindow = FTarget = nullptr;
    // Source is a raw pointer into the control, so it may be used only while the QPointer still
    // holds.
    if (Notify && WasStarted && Control)
      Source->DoEndDrag(Target, Local.x(), Local.y());
  }

  QPointer<QWidget> FControl, FWindow, FTarget;
  QPointer<QLabel> FImage;
  IDragSource *FSource = nullptr;
  TDragObject *FObject = nullptr;
  std::unique_ptr<TDragControlObject> FOwnObject;
  QPoint FStart, FLast, FHotSpot;
  int FThreshold = DefaultDragThreshold;
  bool FPending = false, FStarted = false, FAccepted = false, FCursorSet = false;
};

} // namespace

void BeginDrag(QWidget *Control, QPoint Start, bool Immediate, int Threshold) {
  TDragController::Instance().Begin(Control, Start, Immediate, Threshold);
}

bool Dragging() { return TDragController::Instance().Started(); }

QWidget *DragControl() { return TDragController::Instance().Control(); }

QWidget *DragImageWidget() { return TDragController::Instance().ImageWidget(); }

void CancelDrag() { TDragController::Instance().Cancel(); }

// Kept as a dynamic property, which ShowsDragImage looks up from the widget through its parents,
// so a value of true also covers the control's descendants.
void SetDisplayDragImage(QWidget *Control, bool Value) { Control->setProperty(DisplayDragImageProperty, Value); }
