#pragma once
// The cube library's tree view with three-state check boxes. Each node holds a
// CheckState shown by its state image (index CheckState + 1). In cmTree mode
// checking a node sets its whole subtree and every ancestor then shows the
// common state of its children, or grayed when they differ; in cmSingle mode
// only the clicked node changes. A click on a node's state image toggles it
// (grayed counts as unchecked) after OnCheckTreeItem had its say.

#include "platform/gui/CheckBoxState.h"
#include "platform/gui/TreeView.h"

#include <functional>
#include <memory>

class TImageList;
class TxhCustomTreeView;

enum TTreeCheckMode { cmSingle, cmTree };

class TxhTreeNode : public TTreeNode {
public:
  // The node as a check-tree node; nullptr for another kind of node.
  static TxhTreeNode *FromNode(TTreeNode *Node) { return dynamic_cast<TxhTreeNode *>(Node); }

  // Kept apart from the node's stored data: copying or storing a node leaves it out.
  TCheckBoxState CheckState = cbUnchecked;

  TxhTreeNode *Parent() const { return FromNode(TTreeNode::Parent()); }
  TxhTreeNode *Item(int Index) const { return FromNode(TTreeNode::Item(Index)); }
  TxhCustomTreeView *TreeView() const;
};

using TCheckTreeEvent = std::function<void(TxhCustomTreeView *Sender, TxhTreeNode *Item, TCheckBoxState &State)>;

class TxhCustomTreeView : public TCustomTreeView {
  Q_OBJECT

public:
  explicit TxhCustomTreeView(QWidget *Parent = nullptr);
  ~TxhCustomTreeView() override;

  TTreeCheckMode CheckMode() const { return FCheckMode; }
  void SetCheckMode(TTreeCheckMode Value) { FCheckMode = Value; }

  // May change the state a click on a state image is about to set.
  TCheckTreeEvent OnCheckTreeItem;

  // Nodes of this view are TxhTreeNodes.
  TxhTreeNode *Node(int AbsoluteIndex) const { return TxhTreeNode::FromNode(Items().Item(AbsoluteIndex)); }

protected:
  TTreeNode *CreateNode(TTreeNodes &Nodes) override;
  void Click(const QPoint &Pos) override;

private:
  std::unique_ptr<TImageList> FCheckImages;
  TTreeCheckMode FCheckMode = cmTree;
};

class TxhTreeView : public TxhCustomTreeView {
  Q_OBJECT

public:
  using TxhCustomTreeView::TxhCustomTreeView;
};

// Sets State on Node; in cmTree mode of the node's view also on its subtree,
// then recomputes its ancestors.
void SetCheckState(TxhTreeNode *Node, TCheckBoxState State);
// Sets State on Node and all its descendants.
void SetCheckStateRecursive(TxhTreeNode *Node, TCheckBoxState State);
// Node takes its children's common state (grayed when they differ), then its
// ancestors likewise; a node without children keeps its state.
void UpdateCheckStateFromChildren(TxhTreeNode *Node);
// In cmTree mode recomputes every parent of a leaf, after the leaves were set one by one.
void UpdateParentCheckStates(TxhCustomTreeView *View);
