/*
 * Paints the check box images, toggles a node when its box is clicked and keeps the check states
 * of a tree consistent. A click lets the handler adjust the new state and ends in SetCheckState,
 * which in cmTree mode fills the subtree downwards first and then recomputes the ancestors
 * upwards. Final states go through StoreState, so that the state and its image index change
 * together. Code that sets leaves one by one has to call UpdateParentCheckStates afterwards to
 * bring their ancestors in line.
 */
#include "cube/engine/gui/xhTreeView.h"

#include "platform/gui/BitmapResource.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Scope.h"

#include <QPainter>

#include <vector>

namespace {

constexpr int CheckSize = 13;

// A 13 x 13 check box: sunken frame, white or light gray field, optional check mark.
QPixmap PaintCheckBox(TCheckBoxState State) {
  QPixmap Image(CheckSize, CheckSize);
  Image.fill(Qt::white);
  QPainter P(&Image);
  P.setPen(QColor(0x80, 0x80, 0x80));
  P.drawRect(0, 0, CheckSize - 1, CheckSize - 1);
  P.fillRect(1, 1, CheckSize - 2, CheckSize - 2, State == cbGrayed ? QColor(0xe0, 0xe0, 0xe0) : QColor(Qt::white));
  if (State != cbUnchecked) {
    const QColor Mark = State == cbGrayed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
    // The classic 7-pixel-wide tick, three pixels thick.
    for (int Column = 0; Column < 7; ++Column) {
      // Top runs 5, 6, 7, 6, 5, 4, 3 over the seven columns, so the stroke falls to column 2 and
      // then rises. It covers pixels 3 to 9 both ways, clear of the frame at 0 and 12.
      const int Top = Column < 3 ? 5 + Column : 9 - Column;
      P.fillRect(3 + Column, Top, 1, 3, Mark);
    }
  }
  return Image;
}

QPixmap PaintUnchecked() { return PaintCheckBox(cbUnchecked); }
QPixmap PaintChecked() { return PaintCheckBox(cbChecked); }
QPixmap PaintGrayed() { return PaintCheckBox(cbGrayed); }

void StoreState(TxhTreeNode *Node, TCheckBoxState State) {
  Node->CheckState = State;
  Node->SetStateIndex(State + 1);
}

// Brackets one update of the node collection when the node sits in a view.
TUpdateScope<TTreeNodes> NodesUpdate(TCustomTreeView *View) { return TUpdateScope<TTreeNodes>(View ? &View->Items() : nullptr); }

} // namespace

TxhCustomTreeView *TxhTreeNode::TreeView() const { return qobject_cast<TxhCustomTreeView *>(TTreeNode::TreeView()); }

TxhCustomTreeView::TxhCustomTreeView(QWidget *Parent) : TCustomTreeView(Parent) {
  static const bool Registered = [] {
    RegisterBitmapResource(QStringLiteral("XHUNCHECK"), PaintUnchecked);
    RegisterBitmapResource(QStringLiteral("XHCHECK"), PaintChecked);
    RegisterBitmapResource(QStringLiteral("XHGRAY"), PaintGrayed);
    return true;
  }();
  Q_UNUSED(Registered);
  FCheckImages = std::make_unique<TImageList>(CheckSize, CheckSize);
  // Index 0 is never shown: state index 0 means "no state image".
  FCheckImages->Add(LoadBitmapResource(QStringLiteral("XHUNCHECK")));
  // From here the order must follow TCheckBoxState, because StoreState picks image State + 1.
  FCheckImages->Add(LoadBitmapResource(QStringLiteral("XHUNCHECK")));
  FCheckImages->Add(LoadBitmapResource(QStringLiteral("XHCHECK")));
  FCheckImages->Add(LoadBitmapResource(QStringLiteral("XHGRAY")));
  SetStateImages(FCheckImages.get());
}

// Defined here because the header only forward-declares TImageList, and unique_ptr needs the
// complete type to delete it.
TxhCustomTreeView::~TxhCustomTreeView() = default;

TTreeNode *TxhCustomTreeView::CreateNode(TTreeNodes &Nodes) { return new (Nodes) TxhTreeNode; }

void TxhCustomTreeView::Click(const QPoint &Pos) {
  TCustomTreeView::Click(Pos);
  TxhTreeNode *Node = TxhTreeNode::FromNode(GetNodeAt(Pos.x(), Pos.y()));
  if (!Node || !GetHitTestInfoAt(Pos.x(), Pos.y()).testFlag(htOnStateIcon))
    return;
  TCheckBoxState State = Node->CheckState == cbChecked ? cbUnchecked : cbChecked;
  // The handler already finds the proposed state in the node, while the state image is still the
  // old one. SetCheckState below then stores whatever the handler left in State.
  Node->CheckState = State;
  if (OnCheckTreeItem)
    OnCheckTreeItem(this, Node, State);
  SetCheckState(Node, State);
}

void SetCheckState(TxhTreeNode *Node, TCheckBoxState State) {
  TxhCustomTreeView *View = Node->TreeView();
  const auto Update = NodesUpdate(View);
  // A node outside any view is treated as in cmSingle mode.
  if (View && View->CheckMode() == cmTree) {
    SetCheckStateRecursive(Node, State);
    if (TxhTreeNode *Parent = Node->Parent())
      UpdateCheckStateFromChildren(Parent);
  } else {
    StoreState(Node, State);
  }
}

void SetCheckStateRecursive(TxhTreeNode *Node, TCheckBoxState State) {
  // The whole subtree, with a list of its own (member trees may be thousands deep).
  std::vector<TxhTreeNode *> Pending{Node};
  while (!Pending.empty()) {
    TxhTreeNode *N = Pending.back();
    Pending.pop_back();
    StoreState(N, State);
    // Pushed last to first, so the children are popped in their own order.
    for (int I = N->Count() - 1; I >= 0; --I)
      if (TxhTreeNode *Child = N->Item(I))
        Pending.push_back(Child);
  }
}

void UpdateCheckStateFromChildren(TxhTreeNode *Node) {
  // Item(0) below needs a child. Further up, each ancestor has at least the node the loop came
  // from.
  if (!Node->HasChildren())
    return;
  TxhCustomTreeView *View = Node->TreeView();
  const auto Update = NodesUpdate(View);
  for (; Node; Node = Node->Parent()) {
    // Checked, checked, unchecked gives grayed. One grayed child is enough to gray the parent,
    // whether its siblings match it or differ.
    TCheckBoxState State = Node->Item(0)->CheckState;
    for (int I = 1; I < Node->Count(); ++I)
      if (Node->Item(I)->CheckState != State) {
        State = cbGrayed;
        break;
      }
    StoreState(Node, State);
  }
  if (View)
    View->Invalidate();
}

void UpdateParentCheckStates(TxhCustomTreeView *View) {
  if (View->CheckMode() != cmTree)
    return;
  const auto Update = NodesUpdate(View);
  // Repeating the update for the next leaf of the same parent, with nothing
  // updated in between, would give the same states again.
  TxhTreeNode *LastParent = nullptr;
  // Starting at the leaves is enough, since each update climbs to the root. An ancestor computed
  // while another branch is still stale is computed again when the leaves of that branch are
  // reached.
  for (TTreeNode *Node = View->Items().GetFirstNode(); Node; Node = Node->GetNext()) {
    if (Node->HasChildren())
      continue;
    TxhTreeNode *Parent = TxhTreeNode::FromNode(Node->Parent());
    if (Parent && Parent != LastParent)
      UpdateCheckStateFromChildren(Parent);
    LastParent = Parent;
  }
}
