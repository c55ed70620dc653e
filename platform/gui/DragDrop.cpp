/*
 * Passes a widget's drag events to a drop target and translates its answer back to Qt.
 * RegisterDragDrop attaches a link object to the widget, which filters its events and shares
 * ownership of the target. The link goes with the widget or with RevokeDragDrop.
 */
#include "platform/gui/DragDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {

// Sits on the widget as a child and an event filter.
class TDropTargetLink : public QObject {
public:
  TDropTargetLink(QWidget *Widget, std::shared_ptr<IDropTarget> Target)
      : QObject(Widget), FTarget(std::move(Target)) {
    setObjectName(QStringLiteral("DropTargetLink"));
    Widget->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *Event) override {
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      // The enter and move events derive from QDropEvent, so one cast serves all three.
      auto *E = static_cast<QDropEvent *>(Event);
      // Starts as all actions the source permits; the target changes it by reference.
      Qt::DropActions Effect = E->possibleActions();
      const TShiftState Keys = ShiftStateOf(E->modifiers(), E->buttons());
      const QPoint At = E->position().toPoint();
      HRESULT Result;
      if (Event->type() == QEvent::DragEnter)
        Result = FTarget->DragEnter(E->mimeData(), Keys, At, Effect);
      else if (Event->type() == QEvent::DragMove)
        Result = FTarget->DragOver(Keys, At, Effect);
      else
        Result = FTarget->Drop(E->mimeData(), Keys, At, Effect);
      Answer(*E, Result, Effect);
      // Filtered events do not reach the widget's own drag handlers.
      return true;
    }
    case QEvent::DragLeave: FTarget->DragLeave(); return true;
    default: return false;
    }
  }

private:
  static void Answer(QDropEvent &E, HRESULT Result, Qt::DropActions Effect) {
    if (Result != S_OK || !Effect) {
      E.ignore();
      return;
    }
    if (Effect & E.proposedAction()) {
      E.acceptProposedAction();
      return;
    }
    // With copy and link left but move proposed, copy is chosen.
    for (Qt::DropAction A : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
      if (Effect & A) {
        E.setDropAction(A);
        E.accept();
        return;
      }
    E.ignore();
  }

  std::shared_ptr<IDropTarget> FTarget;
};

} // namespace

void RegisterDragDrop(QWidget *Widget, std::shared_ptr<IDropTarget> Target) {
  // Comes first so that one link remains at most, and before setAcceptDrops(true), since revoking
  // turns drops off.
  RevokeDragDrop(Widget);
  new TDropTargetLink(Widget, std::move(Target));
  Widget->setAcceptDrops(true);
}

void RevokeDragDrop(QWidget *Widget) {
  // A copy of the list, because deleting a link removes it from the widget's children.
  const QObjectList Children = Widget->children();
  for (QObject *Child : Children)
    if (auto *Link = dynamic_cast<TDropTargetLink *>(Child))
      delete Link;
  Widget->setAcceptDrops(false);
}
