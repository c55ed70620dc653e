#pragma once
// A tree view of text nodes in the platform's manner: nodes are addressed
// through the node collection (Items) by absolute index, each node may show a
// state image (StateIndex > 0, from StateImages) and an image (ImageIndex >= 0,
// from Images) left of its label, clicks are reported with their position, and
// GetHitTestInfoAt tells which part of a node lies under a point.

#include <QFlags>
#include <QPointer>
#include <QTreeView>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <vector>

class QLineEdit;
class TCustomTreeView;
class TImageList;
class TTreeNodes;
class TTreeNodesModel;

// Where MoveTo puts a node: as the last child of the destination, or before it.
enum TNodeAttachMode { naAddChild, naInsert };

// A node of a tree view: a plain object, not a Qt item. The view's model
// answers rows, parents, texts and images from the nodes themselves, so a node
// costs one small allocation (a member list of 100,000 nodes opens at the speed
// of a plain list model; one Qt item per node made it ten times slower).
// Nodes are made and freed by their view's node collection, in its blocks:
// a node is no heap block of its own (100,000 of them made and freed as many
// blocks, a third of opening a member list).
class TTreeNode {
public:
  TTreeNode() = default;
  virtual ~TTreeNode();
  TTreeNode(const TTreeNode &) = delete;
  TTreeNode &operator=(const TTreeNode &) = delete;

  // A node of any class is made as "new (Nodes) TClass" for the collection it
  // will belong to, and freed by delete.
  static void *operator new(std::size_t Size, TTreeNodes &Nodes);
  static void operator delete(void *Memory, TTreeNodes &Nodes);
  static void operator delete(TTreeNode *Node, std::destroying_delete_t);

  // A node class may answer its text from the object it stands for: a list
  // of 100,000 members then shares no caption with its nodes (taking and
  // dropping each caption's reference was a fifth of opening them).
  virtual QString Text() const { return FText; }
  void SetText(const QString &Value);
  // The caller's object the node stands for; not owned.
  void *Data() const { return FData; }
  void SetData(void *Value) { FData = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // 0 or less: no state image.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value);

  // nullptr for a node outside a view.
  TCustomTreeView *TreeView() const;
  TTreeNodes *Owner() const { return FOwner; }

  // nullptr for a top-level node.
  TTreeNode *Parent() const;
  bool HasChildren() const { return !FChildren.empty(); }
  int Count() const { return int(FChildren.size()); }
  // nullptr out of range.
  TTreeNode *Item(int Index) const {
    return Index >= 0 && Index < Count() ? FChildren[size_t(Index)] : nullptr;
  }
  TTreeNode *GetFirstChild() const { return Item(0); }
  TTreeNode *GetNextSibling() const;
  TTreeNode *GetPrevSibling() const;
  // The node after this one in index order (depth first), nullptr after the last.
  TTreeNode *GetNext() const;
  // Position among its siblings.
  int Index() const { return FIndex; }
  // Position in index order over the whole tree.
  int AbsoluteIndex() const;
  int Level() const;

  // Whether the view shows the node's children.
  bool Expanded() const;
  void SetExpanded(bool Value);
  // Moves the node with its subtree within its view: naAddChild as the last
  // child of Destination, naInsert before Destination. Nothing when
  // Destination is the node or lies below it.
  void MoveTo(TTreeNode *Destination, TNodeAttachMode Mode);

private:
  friend class TTreeNodes;
  friend class TTreeNodesModel;
  friend class TCustomTreeView;
  // Tells the view that the node looks different: at once, or once at the end
  // of the view's update.
  void Changed();

  QString FText;
  void *FData = nullptr;
  int FImageIndex = -1;
  int FStateIndex = -1;
  TTreeNodes *FOwner = nullptr;
  // The collection's hidden root for a top-level node; nullptr outside a tree.
  TTreeNode *FParent = nullptr;
  int FIndex = -1;
  // Owned.
  std::vector<TTreeNode *> FChildren;
};

// The nodes of one view.
// Slots of one size for nodes, in blocks; a block goes when its last node does.
class TNodeBlocks;

class TTreeNodes {
public:
  explicit TTreeNodes(TCustomTreeView &View);
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes &) = delete;
  TTreeNodes &operator=(const TTreeNodes &) = delete;

  // Adds a node as the last sibling of Sibling (a top-level node when nullptr).
  TTreeNode *Add(TTreeNode *Sibling, const QString &Text);
  TTreeNode *AddObject(TTreeNode *Sibling, const QString &Text, void *Data);
  // Adds a node as the last child of Parent (a top-level node when nullptr).
  TTreeNode *AddChild(TTreeNode *Parent, const QString &Text);
  TTreeNode *AddChildObject(TTreeNode *Parent, const QString &Text, void *Data);
  // Frees the node and its subtree.
  void Delete(TTreeNode *Node);
  void Clear();

  // All nodes of the tree.
  int Count() const;
  // The node at an absolute index, nullptr out of range.
  TTreeNode *Item(int Index) const;
  TTreeNode *GetFirstNode() const { return FRoot.GetFirstChild(); }
  int TopLevelCount() const { return FRoot.Count(); }
  // nullptr out of range.
  TTreeNode *TopLevelItem(int Index) const { return FRoot.Item(Index); }

  // Painting waits until the outermost EndUpdate. Nodes added, deleted or
  // changed in between are not reported one by one: the view is told once, at
  // the outermost EndUpdate (a signal per node made the view look up each
  // node's row: checking 100,000 members took seconds).
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

private:
  friend class TTreeNode;
  friend class TTreeNodesModel;
  friend class TCustomTreeView;

  void *AllocateNode(std::size_t Size);

  TCustomTreeView &FView;
  TTreeNodesModel *FModel = nullptr;
  // One per node size; they outlive every node (declared before the root).
  std::vector<std::unique_ptr<TNodeBlocks>> FBlocks;
  // Its children are the top-level nodes.
  TTreeNode FRoot;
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
class TCustomTreeView : public QTreeView {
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
  // The node's row rectangle in viewport coordinates (empty when not shown).
  QRect NodeRect(const TTreeNode *Node) const;
  // The model index of a node of this view and back (nullptr for other indexes).
  QModelIndex IndexOfNode(const TTreeNode *Node) const;
  TTreeNode *NodeFromIndex(const QModelIndex &Index) const;

  TTreeNode *Selected() const { return NodeFromIndex(currentIndex()); }
  void SetSelected(TTreeNode *Node);

  // Dragging (X, Y in the target's viewport coordinates).
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  bool Dragging() const { return FDragging; }
  // The node under the cursor while something is dragged over this view.
  TTreeNode *DropTarget() const { return FDropTarget; }
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  // For OnDragOver: above the view (Y < 0) scrolls a row up, over a row brings it whole into view.
  void ScrollWhileDragging(int X, int Y);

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

  // Asked for a node's image index before it is painted and when it is
  // expanded or collapsed.
  TNodeEvent OnGetImageIndex;
  void GetImageIndex(TTreeNode *Node);

signals:
  // The current (selected) node changed; nullptr when none is current.
  void CurrentNodeChanged(TTreeNode *Node);
  void NodeDoubleClicked(TTreeNode *Node);

protected:
  friend class TTreeNodes;
  friend class TTreeNodesModel;
  // Makes the node object for Items' Add methods, as "new (Nodes) TClass";
  // descendants return their own node class.
  virtual TTreeNode *CreateNode(TTreeNodes &Nodes);
  // A left click released over the viewport at Pos, after the view's own handling.
  virtual void Click(const QPoint &Pos);

  void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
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
  // Node and its subtree leave the tree: an edit of one of them is dropped,
  // a drop target among them forgotten.
  void NodesLeaving(const TTreeNode *Node);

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
