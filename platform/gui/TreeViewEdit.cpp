// Dragging between views, caption editing in place, sorting and image callbacks.
#include "platform/gui/TreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <vector>

void TCustomTreeView::SetSelected(TTreeNode *Node) {
  setCurrentItem(Node);
  if (Node)
    scrollToItem(Node);
}

// --- dragging

void TCustomTreeView::mouseMoveEvent(QMouseEvent *Event) {
  if (FDragArmed && (Event->buttons() & Qt::LeftButton) &&
      (Event->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
    FDragArmed = false;
    FDragging = true;
  }
  if (!FDragging) {
    QTreeWidget::mouseMoveEvent(Event);
    return;
  }
  // The view's own handling would move the selection with the mouse.
  TCustomTreeView *Target = nullptr;
  QPoint Local;
  const bool Accept = DragOverAt(Event->globalPosition(), Target, Local);
  viewport()->setCursor(Accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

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
  if (FDragTarget && FDragTarget != Target)
    FDragTarget->FDropTarget = nullptr;
  FDragTarget = Target;
  if (!Target)
    return false;
  Target->FDropTarget = Target->GetNodeAt(Local.x(), Local.y());
  bool Accept = false;
  if (Target->OnDragOver)
    Target->OnDragOver(Target, this, Local.x(), Local.y(), Accept);
  return Accept;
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
  if (FEditor)
    EndEdit(false);
  bool Allow = true;
  if (OnEditing)
    OnEditing(this, Node, Allow);
  if (!Allow)
    return false;
  scrollToItem(Node);
  const TNodeParts Parts = NodeParts(*Node, visualItemRect(Node));
  FEditNode = Node;
  FEditor = new QLineEdit(viewport());
  FEditor->setObjectName(QStringLiteral("TreeNodeEditor"));
  FEditor->setText(Node->Text());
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
  FEditor = nullptr;
  FEditNode = nullptr;
  Editor->removeEventFilter(this);
  QString Text = Editor->text();
  Editor->hide();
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
      EndEdit(false);
    }
  }
  return QTreeWidget::eventFilter(Watched, Event);
}

// --- sorting and images

void TCustomTreeView::CustomSort(const TNodeCompare &Compare) {
  if (!Compare)
    return;
  QSet<QTreeWidgetItem *> Expanded;
  for (QTreeWidgetItemIterator It(this); *It; ++It)
    if ((*It)->isExpanded())
      Expanded.insert(*It);
  QTreeWidgetItem *Current = currentItem();
  const bool Updates = updatesEnabled();
  setUpdatesEnabled(false);
  QList<QTreeWidgetItem *> Top = invisibleRootItem()->takeChildren();
  SortItems(Top, Compare);
  invisibleRootItem()->addChildren(Top);
  for (QTreeWidgetItem *Item : Expanded)
    Item->setExpanded(true);
  if (Current)
    setCurrentItem(Current);
  setUpdatesEnabled(Updates);
}

namespace {

// Sorts one level in place of the list; false when it was in order already.
bool SortLevel(QList<QTreeWidgetItem *> &Items, const TCustomTreeView::TNodeCompare &Compare) {
  const auto Before = [&Compare](QTreeWidgetItem *A, QTreeWidgetItem *B) {
    return Compare(TTreeNode::FromItem(A), TTreeNode::FromItem(B)) < 0;
  };
  // Lists often come in their order already (members in database order).
  if (std::is_sorted(Items.begin(), Items.end(), Before))
    return false;
  std::stable_sort(Items.begin(), Items.end(), Before);
  return true;
}

// Sorts the levels below Item, with a list of pending items: trees may be thousands of
// levels deep.
void SortChildren(QTreeWidgetItem *Top, const TCustomTreeView::TNodeCompare &Compare) {
  std::vector<QTreeWidgetItem *> Pending{Top};
  while (!Pending.empty()) {
    QTreeWidgetItem *Item = Pending.back();
    Pending.pop_back();
    QList<QTreeWidgetItem *> Children;
    Children.reserve(Item->childCount());
    for (int I = 0; I < Item->childCount(); ++I)
      Children.push_back(Item->child(I));
    // Taking the children out and adding them again costs more than the sort:
    // only when their order changes.
    if (SortLevel(Children, Compare)) {
      Item->takeChildren();
      Item->addChildren(Children);
    }
    for (QTreeWidgetItem *Child : std::as_const(Children))
      if (Child->childCount() > 0)
        Pending.push_back(Child);
  }
}

} // namespace

void TCustomTreeView::SortItems(QList<QTreeWidgetItem *> &Items, const TNodeCompare &Compare) {
  SortLevel(Items, Compare);
  for (QTreeWidgetItem *Item : std::as_const(Items))
    if (Item->childCount() > 0)
      SortChildren(Item, Compare);
}

void TCustomTreeView::GetImageIndex(TTreeNode *Node) {
  if (Node && OnGetImageIndex)
    OnGetImageIndex(this, Node);
}
