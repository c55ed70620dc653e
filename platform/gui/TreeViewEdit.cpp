// Dragging between views, caption editing in place and image callbacks.
#include "platform/gui/TreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

void TCustomTreeView::SetSelected(TTreeNode *Node) {
  const QModelIndex Index = IndexOfNode(Node);
  setCurrentIndex(Index);
  if (Index.isValid())
    scrollTo(Index);
}

// --- dragging

void TCustomTreeView::mouseMoveEvent(QMouseEvent *Event) {
  // Distances across and down are added: with a start distance of 10, moving 6 across and 4 down
  // begins the drag.
  if (FDragArmed && (Event->buttons() & Qt::LeftButton) &&
      (Event->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
    FDragArmed = false;
    FDragging = true;
  }
  if (!FDragging) {
    QTreeView::mouseMoveEvent(Event);
    return;
  }
  // The view's own handling would move the selection with the mouse.
  TCustomTreeView *Target = nullptr;
  QPoint Local;
  const bool Accept = DragOverAt(Event->globalPosition(), Target, Local);
  viewport()->setCursor(Accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

// childAt gives the innermost widget, often a view's viewport, so the loop climbs to the tree view
// around it. Only this view's own window is searched; with no view there the result is null and
// Local stays as it was.
TCustomTreeView *TCustomTreeView::DragTargetAt(const QPointF &Global, QPoint &Local) const {
  QWidget *Window = window();
  QWidget *W = Window->childAt(Window->mapFromGlobal(Global.toPoint()));
  while (W && W != Window && !qobject_cast<TCustomTreeView *>(W))
    W = W->parentWidget();
  auto *View = qobject_cast<TCustomTreeView *>(W);
  if (View)
    Local = View->viewport()->mapFromGlobal(Global.toPoint());
  return View;
}

bool TCustomTreeView::DragOverAt(const QPointF &Global, TCustomTreeView *&Target, QPoint &Local) {
  Target = DragTargetAt(Global, Local);
  // The view the mouse has just left would otherwise keep its drop node.
  if (FDragTarget && FDragTarget != Target)
    FDragTarget->FDropTarget = nullptr;
  FDragTarget = Target;
  if (!Target)
    return false;
  Target->FDropTarget = Target->GetNodeAt(Local.x(), Local.y());
  // A view without an OnDragOver handler refuses the drop.
  bool Accept = false;
  if (Target->OnDragOver)
    Target->OnDragOver(Target, this, Local.x(), Local.y(), Accept);
  return Accept;
}

void TCustomTreeView::ScrollWhileDragging(int X, int Y) {
  // Above the top edge no row lies under the mouse, so the row before the topmost visible one is
  // brought in.
  if (Y < 0) {
    if (const QModelIndex Before = indexAbove(indexAt(QPoint(0, 0))); Before.isValid())
      scrollTo(Before);
  } else if (const QModelIndex Under = indexAt(QPoint(X, Y)); Under.isValid()) {
    scrollTo(Under);
  }
}

void TCustomTreeView::EndDrag() {
  FDragging = false;
  if (FDragTarget)
    FDragTarget->FDropTarget = nullptr;
  FDragTarget = nullptr;
  viewport()->unsetCursor();
}

// --- caption editing

bool TCustomTreeView::StartEdit(TTreeNode *Node) {
  if (!Node || FReadOnly)
    return false;
  // A view has one editor: an edit still open is ended first, with its text kept.
  if (FEditor)
    EndEdit(false);
  bool Allow = true;
  if (OnEditing)
    OnEditing(this, Node, Allow);
  if (!Allow)
    return false;
  // Scrolling comes before measuring, as the editor is placed in viewport coordinates.
  scrollTo(IndexOfNode(Node));
  const TNodeParts Parts = NodeParts(*Node, NodeRect(Node));
  FEditNode = Node;
  FEditor = new QLineEdit(viewport());
  FEditor->setObjectName(QStringLiteral("TreeNodeEditor"));
  FEditor->setText(Node->Text());
  // In a viewport 300 wide, a label 60 wide at 100 gets an editor of 200, up to the right edge; at
  // 250 it gets 60 + 40 = 100.
  FEditor->setGeometry(Parts.Label.left(), Parts.Label.top(),
                       std::max(Parts.Label.width() + 40, viewport()->width() - Parts.Label.left()),
                       Parts.Label.height());
  FEditor->selectAll();
  FEditor->installEventFilter(this);
  FEditor->show();
  FEditor->setFocus();
  return true;
}

void TCustomTreeView::EndEdit(bool Cancel) {
  if (!FEditor)
    return;
  QLineEdit *Editor = FEditor;
  TTreeNode *Node = FEditNode;
  // Cleared before hide(), whose loss of focus could otherwise lead back here and store the text
  // twice.
  FEditor = nullptr;
  FEditNode = nullptr;
  Editor->removeEventFilter(this);
  QString Text = Editor->text();
  Editor->hide();
  // This can run inside the editor's own key or focus event, so deletion waits for the event loop.
  Editor->deleteLater();
  if (Editor->hasFocus() || !focusWidget())
    setFocus();
  if (Cancel || !Node)
    return;
  if (OnEdited)
    OnEdited(this, Node, Text);
  Node->SetText(Text);
}

bool TCustomTreeView::eventFilter(QObject *Watched, QEvent *Event) {
  if (FEditor && Watched == FEditor) {
    if (Event->type() == QEvent::KeyPress) {
      const int Key = static_cast<QKeyEvent *>(Event)->key();
      if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape) {
        EndEdit(Key == Qt::Key_Escape);
        return true;
      }
    } else if (Event->type() == QEvent::FocusOut) {
      // Losing the focus keeps the text, as Enter does.
      EndEdit(false);
    }
  }
  return QTreeView::eventFilter(Watched, Event);
}

// --- images

void TCustomTreeView::GetImageIndex(TTreeNode *Node) {
  if (Node && OnGetImageIndex)
    OnGetImageIndex(this, Node);
}
