#pragma once
// A tree view of text nodes in the platform's manner: nodes are addressed
// through the node collection (Items) by absolute index, each node may show a
// state image (StateIndex > 0, from StateImages) and an image (ImageIndex >= 0,
// from Images) left of its label, clicks are reported with their position, and
// GetHitTestInfoAt tells which part of a node lies under a point.

#include <QFlags>
#include <QPointer>
#include <QTreeWidget>
#include <functional>

class QLineEdit;
class TCustomTreeView;
class TImageList;

class TTreeNode : public QTreeWidgetItem {
public:
  // The item type of every node (and only of nodes): telling a node from
  // another item needs no run-time type look-up.
  static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

  TTreeNode();

  // The node behind an item of a TCustomTreeView; nullptr for any other item.
  static TTreeNode *FromItem(QTreeWidgetItem *Item) {
    return Item && Item->type() == NodeType ? static_cast<TTreeNode *>(Item) : nullptr;
  }

  QString Text() const { return FText; }
  void SetText(const QString &Value);
  // The caller's object the node stands for; not owned.
  void *Data() const { return FData; }
  void SetData(void *Value) { FData = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // 0 or less: no state image.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value);

  TCustomTreeView *TreeView() const;
  // The label is the node's own text (column 0, display and edit role), not a
  // role stored in the item: no variant lists per node.
  QVariant data(int Column, int Role) const override;
  void setData(int Column, int Role, const QVariant &Value) override;

  TTreeNode *Parent() const { return FromItem(parent()); }
  bool HasChildren() const { return childCount() > 0; }
  int Count() const { return childCount(); }
  TTreeNode *Item(int Index) const { return FromItem(child(Index)); }
  TTreeNode *GetFirstChild() const { return Item(0); }
  TTreeNode *GetNextSibling() const;
  // The node after this one in index order (depth first), nullptr after the last.
  TTreeNode *GetNext() const;
  // Position among its siblings.
  int Index() const;
  // Position in index order over the whole tree.
  int AbsoluteIndex() const;
  int Level() const;

private:
  // Tells the view that the node looks different: at once, or once at the end
  // of the view's update.
  void Changed();

  // Kept beside the item's data, not as roles in it: a role costs a variant
  // and list growth per node, and large trees are built node by node.
  QString FText;
  void *FData = nullptr;
  int FImageIndex = -1;
  int FStateIndex = -1;
};

// The nodes of one view.
class TTreeNodes {
public:
  explicit TTreeNodes(TCustomTreeView &View) : FView(View) {}

  // Adds a node as the last sibling of Sibling (a top-level node when nullptr).
  TTreeNode *Add(TTreeNode *Sibling, const QString &Text);
  TTreeNode *AddObject(TTreeNode *Sibling, const QString &Text, void *Data);
  // Adds a node as the last child of Parent (a top-level node when nullptr).
  TTreeNode *AddChild(TTreeNode *Parent, const QString &Text);
  TTreeNode *AddChildObject(TTreeNode *Parent, const QString &Text, void *Data);
  void Delete(TTreeNode *Node);
  void Clear();

  // All nodes of the tree.
  int Count() const;
  // The node at an absolute index, nullptr out of range.
  TTreeNode *Item(int Index) const;
  TTreeNode *GetFirstNode() const;

  // Painting waits until the outermost EndUpdate. Changes of nodes' texts,
  // images and state images in between are not reported node by node: the
  // view is told once, at the outermost EndUpdate (a signal per node made the
  // view look up each node's row: checking 100,000 members took seconds).
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

private:
  friend class TTreeNode;
  // A node of this view changed while updates are held.
  void NodeChanged() { FNodesChanged = true; }

  TCustomTreeView &FView;
  int FUpdateCount = 0;
  bool FNodesChanged = false;
};

enum THitTest {
  htAbove = 0x1,
  htBelow = 0x2,
  htNowhere = 0x4,
  htOnItem = 0x8, // with htOnIcon, htOnLabel and htOnStateIcon
  htOnButton = 0x10,
  htOnIcon = 0x20,
  htOnIndent = 0x40,
  htOnLabel = 0x80,
  htOnRight = 0x100,
  htOnStateIcon = 0x200,
  htToLeft = 0x400,
  htToRight = 0x800,
};
Q_DECLARE_FLAGS(THitTests, THitTest)
Q_DECLARE_OPERATORS_FOR_FLAGS(THitTests)

// dmAutomatic: pressing a node and moving the mouse starts dragging it.
enum TDragMode { dmManual, dmAutomatic };

// Drags between controls of one window run inside the views, in the
// platform's manner: the control under the cursor is asked whether it accepts
// (OnDragOver) and gets OnDragDrop on release; no system drag is started, so
// the source's selected node is what is dragged.
class TCustomTreeView : public QTreeWidget {
  Q_OBJECT

public:
  using TDragOverEvent = std::function<void(TCustomTreeView *Sender, QWidget *Source, int X, int Y, bool &Accept)>;
  using TDragDropEvent = std::function<void(TCustomTreeView *Sender, QWidget *Source, int X, int Y)>;
  using TEditingEvent = std::function<void(TCustomTreeView *Sender, TTreeNode *Node, bool &AllowEdit)>;
  using TEditedEvent = std::function<void(TCustomTreeView *Sender, TTreeNode *Node, QString &Text)>;
  using TNodeEvent = std::function<void(TCustomTreeView *Sender, TTreeNode *Node)>;
  // Negative, zero or positive, as A sorts before, with or after B.
  using TNodeCompare = std::function<int(TTreeNode *A, TTreeNode *B)>;

  explicit TCustomTreeView(QWidget *Parent = nullptr);
  ~TCustomTreeView() override;

  TTreeNodes &Items() { return FItems; }
  const TTreeNodes &Items() const { return FItems; }

  // Image lists are the caller's; the view only draws from them.
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *Value);
  TImageList *StateImages() const { return FStateImages; }
  void SetStateImages(TImageList *Value);

  // X, Y in viewport coordinates, as mouse events report them.
  TTreeNode *GetNodeAt(int X, int Y) const;
  THitTests GetHitTestInfoAt(int X, int Y) const;
  void Invalidate();

  // Where a node's state image, image and label lie within its item rectangle
  // (empty rectangles for parts the node does not show).
  struct TNodeParts {
    QRect StateIcon;
    QRect Icon;
    QRect Label;
  };
  TNodeParts NodeParts(const TTreeNode &Node, const QRect &ItemRect) const;
  TTreeNode *NodeFromIndex(const QModelIndex &Index) const { return TTreeNode::FromItem(itemFromIndex(Index)); }

  TTreeNode *Selected() const { return TTreeNode::FromItem(currentItem()); }
  void SetSelected(TTreeNode *Node);

  // Dragging (X, Y in the target's viewport coordinates).
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  bool Dragging() const { return FDragging; }
  // The node under the cursor while something is dragged over this view.
  TTreeNode *DropTarget() const { return FDropTarget; }
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

  // Caption editing in place: Return keeps the text, Escape drops it, and
  // leaving the editor keeps it. OnEditing may refuse, OnEdited may change the
  // text before the node takes it.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TEditingEvent OnEditing;
  TEditedEvent OnEdited;
  // False when the view is read-only or OnEditing refused.
  bool StartEdit(TTreeNode *Node);
  bool IsEditing() const { return FEditor != nullptr; }
  void EndEdit(bool Cancel);
  QLineEdit *Editor() const { return FEditor; }

  // Sorts the children of every node and the top level; equal nodes keep
  // their order, expanded nodes and the selection stay.
  void CustomSort(const TNodeCompare &Compare);
  // The same for items not (yet) in a view, and their children: building a
  // large tree aside, sorting it and adding it at once is far cheaper.
  static void SortItems(QList<QTreeWidgetItem *> &Items, const TNodeCompare &Compare);

  // Asked for a node's image index before it is painted and when it is
  // expanded or collapsed.
  TNodeEvent OnGetImageIndex;
  void GetImageIndex(TTreeNode *Node);

protected:
  friend class TTreeNodes;
  // Makes the node object for Items' Add methods; descendants return their own node class.
  virtual TTreeNode *CreateNode();
  // A left click released over the viewport at Pos, after the view's own handling.
  virtual void Click(const QPoint &Pos);

  void mousePressEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // The view under a point of the window and the point in its viewport.
  TCustomTreeView *DragTargetAt(const QPointF &Global, QPoint &Local) const;
  bool DragOverAt(const QPointF &Global, TCustomTreeView *&Target, QPoint &Local);
  void EndDrag();

  TTreeNodes FItems;
  TDragMode FDragMode = dmManual;
  bool FDragArmed = false;
  bool FDragging = false;
  QPoint FDragStart;
  QPointer<TCustomTreeView> FDragTarget;
  TTreeNode *FDropTarget = nullptr;
  bool FReadOnly = false;
  QLineEdit *FEditor = nullptr;
  TTreeNode *FEditNode = nullptr;
  TImageList *FImages = nullptr;
  TImageList *FStateImages = nullptr;
  bool FClickPending = false;
};
