#include "platform/gui/TreeView.h"

#include "platform/gui/ImageList.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#define KELMO_POISON(Address, Size) ASAN_POISON_MEMORY_REGION(Address, Size)
#define KELMO_UNPOISON(Address, Size) ASAN_UNPOISON_MEMORY_REGION(Address, Size)
#else
#define KELMO_POISON(Address, Size) ((void)(Address), (void)(Size))
#define KELMO_UNPOISON(Address, Size) ((void)(Address), (void)(Size))
#endif

namespace {

constexpr int PartGap = 2;      // between state image, image and label
constexpr int LabelPadding = 3; // on each side of the label text

// Paints a node as state image, image and label, in that order from the left.
class TTreeNodeDelegate : public QStyledItemDelegate {
public:
  explicit TTreeNodeDelegate(TCustomTreeView &View) : QStyledItemDelegate(&View), FView(View) {}

  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    TTreeNode *Node = FView.NodeFromIndex(Index);
    if (!Node) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    FView.GetImageIndex(Node);
    const TCustomTreeView::TNodeParts Parts = FView.NodeParts(*Node, Option.rect);
    if (!Parts.StateIcon.isEmpty())
      FView.StateImages()->Draw(*Painter, Parts.StateIcon.left(), Parts.StateIcon.top(), Node->StateIndex());
    if (!Parts.Icon.isEmpty())
      FView.Images()->Draw(*Painter, Parts.Icon.left(), Parts.Icon.top(), Node->ImageIndex());
    QStyleOptionViewItem Label = Option;
    initStyleOption(&Label, Index);
    Label.rect = Parts.Label;
    Label.features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator);
    Label.icon = QIcon();
    Label.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Label.textElideMode = Qt::ElideNone;
    FView.style()->drawControl(QStyle::CE_ItemViewItem, &Label, Painter, &FView);
  }

  QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    TTreeNode *Node = FView.NodeFromIndex(Index);
    if (!Node)
      return QStyledItemDelegate::sizeHint(Option, Index);
    const TCustomTreeView::TNodeParts Parts = FView.NodeParts(*Node, QRect(0, 0, 0, 0));
    int Height = Option.fontMetrics.height() + 4;
    if (FView.StateImages())
      Height = std::max(Height, FView.StateImages()->Height() + 2);
    if (FView.Images())
      Height = std::max(Height, FView.Images()->Height() + 2);
    return {Parts.Label.right() + 1, Height};
  }

private:
  TCustomTreeView &FView;
};

} // namespace

// The view's model: rows, parents and texts come from the nodes. Outside an
// update each change is signalled as it happens; inside one, the first change
// of the tree's shape opens a layout change that the outermost EndUpdate
// closes, so adding or deleting many nodes costs one signal. Nodes deleted
// while it is open are kept until it closes: the view may still hold indexes
// pointing at them until it has laid out its rows anew.
class TTreeNodesModel : public QAbstractItemModel {
public:
  TTreeNodesModel(TCustomTreeView &View, TTreeNodes &Nodes) : QAbstractItemModel(&View), FView(View), FNodes(Nodes) {}
  ~TTreeNodesModel() override { FreeRemoved(); }

  TTreeNode *NodeOf(const QModelIndex &Index) const {
    return Index.isValid() && Index.model() == this ? static_cast<TTreeNode *>(Index.internalPointer()) : nullptr;
  }
  QModelIndex IndexOf(const TTreeNode *Node, int Column = 0) const {
    if (!Node || Node == &FNodes.FRoot || Node->FOwner != &FNodes || !Node->FParent)
      return {};
    return createIndex(Node->FIndex, Column, const_cast<TTreeNode *>(Node));
  }

  QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override {
    const TTreeNode *Owner = Parent.isValid() ? NodeOf(Parent) : &FNodes.FRoot;
    if (!Owner || Column != 0 || Row < 0 || Row >= Owner->Count())
      return {};
    return createIndex(Row, Column, Owner->FChildren[size_t(Row)]);
  }
  QModelIndex parent(const QModelIndex &Child) const override {
    const TTreeNode *Node = NodeOf(Child);
    return Node ? IndexOf(Node->FParent) : QModelIndex();
  }
  int rowCount(const QModelIndex &Parent = {}) const override {
    if (Parent.column() > 0)
      return 0;
    const TTreeNode *Owner = Parent.isValid() ? NodeOf(Parent) : &FNodes.FRoot;
    return Owner ? Owner->Count() : 0;
  }
  int columnCount(const QModelIndex & = {}) const override { return 1; }
  bool hasChildren(const QModelIndex &Parent = {}) const override { return rowCount(Parent) > 0; }
  Qt::ItemFlags flags(const QModelIndex &Index) const override {
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }
  QVariant data(const QModelIndex &Index, int Role) const override {
    const TTreeNode *Node = NodeOf(Index);
    if (!Node)
      return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Node->Text();
    case Qt::DecorationRole:
      if (const TImageList *List = FView.Images(); List && Node->FImageIndex >= 0 && Node->FImageIndex < List->Count())
        return List->Image(Node->FImageIndex);
      return {};
    default: return {};
    }
  }
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override {
    TTreeNode *Node = NodeOf(Index);
    if (!Node || (Role != Qt::DisplayRole && Role != Qt::EditRole))
      return false;
    Node->SetText(Value.toString());
    return true;
  }

  void NodeChanged(TTreeNode *Node) {
    const QModelIndex Index = IndexOf(Node);
    if (Index.isValid())
      emit dataChanged(Index, Index);
  }

  // Node (made for this collection, in no tree yet) as child Row of Parent.
  void Insert(TTreeNode *Parent, TTreeNode *Node, int Row) {
    const bool Quiet = Held();
    if (!Quiet)
      beginInsertRows(IndexOf(Parent), Row, Row);
    Node->FParent = Parent;
    Parent->FChildren.insert(Parent->FChildren.begin() + Row, Node);
    Renumber(Parent, Row);
    if (!Quiet)
      endInsertRows();
  }

  // Takes Node and its subtree out of the tree and frees them.
  void Remove(TTreeNode *Node) {
    FView.NodesLeaving(Node);
    TTreeNode *Parent = Node->FParent;
    const int Row = Node->FIndex;
    const bool Quiet = Held();
    if (!Quiet)
      beginRemoveRows(IndexOf(Parent), Row, Row);
    Parent->FChildren.erase(Parent->FChildren.begin() + Row);
    Renumber(Parent, Row);
    Node->FParent = nullptr;
    if (Quiet) {
      FRemoved.push_back(Node);
      return;
    }
    endRemoveRows();
    delete Node;
  }

  void Clear() {
    FinishLayout();
    FView.NodesLeaving(&FNodes.FRoot);
    beginResetModel();
    DeleteChildren(&FNodes.FRoot);
    endResetModel();
  }

  // Node as child Row of Parent, out of its place now (Row counted without it).
  void Move(TTreeNode *Node, TTreeNode *Parent, int Row) {
    Reshape([&] {
      TTreeNode *From = Node->FParent;
      From->FChildren.erase(From->FChildren.begin() + Node->FIndex);
      Renumber(From, Node->FIndex);
      Node->FParent = Parent;
      Parent->FChildren.insert(Parent->FChildren.begin() + Row, Node);
      Renumber(Parent, Row);
    });
  }

  // Runs Change (a change of the tree's shape that keeps every node in it) as one layout change.
  template <class TChange> void Reshape(TChange &&Change) {
    if (Held()) {
      Change();
      return;
    }
    emit layoutAboutToBeChanged();
    FLayoutHeld = true;
    Change();
    FinishLayout();
  }

  // Whether a change belongs to the layout change an update holds open;
  // inside an update the first change of the tree's shape opens it.
  bool Held() {
    if (FNodes.FUpdateCount == 0)
      return false;
    if (!FLayoutHeld) {
      emit layoutAboutToBeChanged();
      FLayoutHeld = true;
    }
    return true;
  }

  // Sorts every level (a list of pending nodes of our own: trees may be
  // thousands of levels deep); a level in order already stays untouched.
  void Sort(const TCustomTreeView::TNodeCompare &Compare) {
    Reshape([&] {
      const auto Before = [&Compare](TTreeNode *A, TTreeNode *B) { return Compare(A, B) < 0; };
      std::vector<TTreeNode *> Pending{&FNodes.FRoot};
      while (!Pending.empty()) {
        TTreeNode *Node = Pending.back();
        Pending.pop_back();
        std::vector<TTreeNode *> &Children = Node->FChildren;
        // Lists often come in their order already (members in database order).
        if (!std::is_sorted(Children.begin(), Children.end(), Before)) {
          std::stable_sort(Children.begin(), Children.end(), Before);
          Renumber(Node, 0);
        }
        for (TTreeNode *Child : Children)
          if (Child->HasChildren())
            Pending.push_back(Child);
      }
    });
  }

  // Closes the layout change: indexes kept by the view follow their nodes (or
  // go with the deleted ones), and the view lays out its rows anew before the
  // deleted nodes are freed.
  void FinishLayout() {
    if (!FLayoutHeld)
      return;
    FLayoutHeld = false;
    const QModelIndexList From = persistentIndexList();
    QModelIndexList To;
    To.reserve(From.size());
    for (const QModelIndex &Index : From) {
      TTreeNode *Node = static_cast<TTreeNode *>(Index.internalPointer());
      To.push_back(InTree(Node) ? createIndex(Node->FIndex, Index.column(), Node) : QModelIndex());
    }
    changePersistentIndexList(From, To);
    emit layoutChanged();
    FView.doItemsLayout();
    FreeRemoved();
  }

private:
  bool InTree(const TTreeNode *Node) const {
    while (Node && Node != &FNodes.FRoot)
      Node = Node->FParent;
    return Node == &FNodes.FRoot;
  }
  static void Renumber(TTreeNode *Parent, int From) {
    for (size_t I = size_t(std::max(From, 0)); I < Parent->FChildren.size(); ++I)
      Parent->FChildren[I]->FIndex = int(I);
  }
  static void DeleteChildren(TTreeNode *Parent) {
    std::vector<TTreeNode *> Children;
    Children.swap(Parent->FChildren);
    for (TTreeNode *Child : Children)
      delete Child;
  }
  void FreeRemoved() {
    std::vector<TTreeNode *> Removed;
    Removed.swap(FRemoved);
    for (TTreeNode *Node : Removed)
      delete Node;
  }

  TCustomTreeView &FView;
  TTreeNodes &FNodes;
  bool FLayoutHeld = false;
  std::vector<TTreeNode *> FRemoved;
};

// --- node blocks ---

namespace {

// Blocks of 32 KB: under the allocator's limit for blocks of their own mappings.
constexpr std::size_t NodeBlockBytes = 32 * 1024;

// Blocks of closed lists, kept for the next list up to 16 MB (128,000 nodes):
// a member list opened again would otherwise fault all its pages in afresh,
// as the heap hands freed pages back. Views live in the GUI thread only.
// Under the address sanitizer nothing is kept, so every freed node stays visible to it.
std::vector<std::unique_ptr<std::byte[]>> &SpareNodeBlocks() {
  static std::vector<std::unique_ptr<std::byte[]>> Spare;
  return Spare;
}
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t MaxSpareNodeBlocks = 0;
#else
constexpr std::size_t MaxSpareNodeBlocks = 16 * 1024 * 1024 / NodeBlockBytes;
#endif

// Maps the whole pages of a fresh block in one call: faulting them in one by
// one as the nodes are written was an eighth of opening 100,000 members in a
// fresh process (on a virtual machine each fault is a trap to the host).
// Where the system cannot, the pages fault in as before.
void PopulatePages(std::byte *Block, std::size_t Bytes) {
  const auto Page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const auto From = (reinterpret_cast<std::uintptr_t>(Block) + Page - 1) / Page * Page;
  const auto To = (reinterpret_cast<std::uintptr_t>(Block) + Bytes) / Page * Page;
  if (To > From)
    madvise(reinterpret_cast<void *>(From), To - From, MADV_POPULATE_WRITE);
}

} // namespace

// Every slot starts with a header naming its blocks, so a node finds where it
// goes back to from its own address; freed slots are kept in a list for the
// next node, and the blocks go once no node is left in them. Under the address
// sanitizer a free slot is poisoned, so a freed node read is still reported.
class TNodeBlocks {
public:
  explicit TNodeBlocks(std::size_t Size)
      : FSize(Size), FSlot(HeaderSize + (Size + HeaderSize - 1) / HeaderSize * HeaderSize),
        FSlotsPerBlock(std::max<std::size_t>(1, NodeBlockBytes / FSlot)) {}
  ~TNodeBlocks() { Release(); }
  std::size_t Size() const { return FSize; }

  void *Allocate() {
    THeader *Slot = FFree;
    if (Slot)
      FFree = Slot->NextFree;
    else {
      if (FBlocks.empty() || FUsed == FSlotsPerBlock)
        NewBlock();
      Slot = reinterpret_cast<THeader *>(FBlocks.back().get() + FSlot * FUsed++);
    }
    Slot->Blocks = this;
    Slot->NextFree = nullptr;
    ++FLive;
    std::byte *Object = reinterpret_cast<std::byte *>(Slot) + HeaderSize;
    KELMO_UNPOISON(Object, FSize);
    return Object;
  }

  static void Free(void *Memory) {
    auto *Slot = reinterpret_cast<THeader *>(static_cast<std::byte *>(Memory) - HeaderSize);
    TNodeBlocks *Blocks = Slot->Blocks;
    if (--Blocks->FLive == 0) {
      Blocks->Release();
      return;
    }
    KELMO_POISON(Memory, Blocks->FSize);
    Slot->NextFree = Blocks->FFree;
    Blocks->FFree = Slot;
  }

private:
  struct THeader {
    TNodeBlocks *Blocks;
    THeader *NextFree;
  };
  static constexpr std::size_t HeaderSize = alignof(std::max_align_t);
  static_assert(sizeof(THeader) <= HeaderSize);

  void NewBlock() {
    auto &Spare = SpareNodeBlocks();
    const std::size_t Bytes = std::max(NodeBlockBytes, FSlot);
    if (!Spare.empty() && Bytes == NodeBlockBytes) {
      FBlocks.push_back(std::move(Spare.back()));
      Spare.pop_back();
    } else {
      FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(Bytes));
      PopulatePages(FBlocks.back().get(), Bytes);
    }
    FUsed = 0;
  }
  void Release() {
    auto &Spare = SpareNodeBlocks();
    for (auto &Block : FBlocks)
      if (Spare.size() < MaxSpareNodeBlocks && FSlot <= NodeBlockBytes)
        Spare.push_back(std::move(Block));
    FBlocks.clear();
    FFree = nullptr;
    FUsed = 0;
  }

  const std::size_t FSize;
  const std::size_t FSlot;
  const std::size_t FSlotsPerBlock;
  std::vector<std::unique_ptr<std::byte[]>> FBlocks;
  std::size_t FUsed = 0;
  THeader *FFree = nullptr;
  std::size_t FLive = 0;
};

void *TTreeNodes::AllocateNode(std::size_t Size) {
  for (const auto &Blocks : FBlocks)
    if (Blocks->Size() == Size)
      return Blocks->Allocate();
  FBlocks.push_back(std::make_unique<TNodeBlocks>(Size));
  return FBlocks.back()->Allocate();
}

// --- TTreeNode ---

void *TTreeNode::operator new(std::size_t Size, TTreeNodes &Nodes) { return Nodes.AllocateNode(Size); }

void TTreeNode::operator delete(void *Memory, TTreeNodes &) { TNodeBlocks::Free(Memory); }

void TTreeNode::operator delete(TTreeNode *Node, std::destroying_delete_t) {
  void *Memory = dynamic_cast<void *>(Node);
  Node->~TTreeNode();
  TNodeBlocks::Free(Memory);
}

TTreeNode::~TTreeNode() {
  // With a list of our own: trees may be thousands of levels deep.
  std::vector<TTreeNode *> Pending;
  Pending.swap(FChildren);
  while (!Pending.empty()) {
    TTreeNode *Node = Pending.back();
    Pending.pop_back();
    Pending.insert(Pending.end(), Node->FChildren.begin(), Node->FChildren.end());
    Node->FChildren.clear();
    delete Node;
  }
}

void TTreeNode::SetText(const QString &Value) {
  if (Value == FText)
    return;
  FText = Value;
  Changed(); // the view measures and paints the label again
}

void TTreeNode::SetImageIndex(int Value) {
  if (Value == FImageIndex)
    return;
  FImageIndex = Value;
  Changed(); // repaints the node in its view
}

void TTreeNode::SetStateIndex(int Value) {
  if (Value == FStateIndex)
    return;
  FStateIndex = Value;
  Changed();
}

void TTreeNode::Changed() {
  // Every node of a view is as high as the others (the font and the image
  // lists decide), so a change held for the end of an update needs a repaint only.
  if (!FOwner || !FParent)
    return;
  if (FOwner->FUpdateCount > 0)
    FOwner->FNodesChanged = true;
  else
    FOwner->FModel->NodeChanged(this);
}

TCustomTreeView *TTreeNode::TreeView() const { return FOwner && FParent ? &FOwner->FView : nullptr; }

TTreeNode *TTreeNode::Parent() const { return FOwner && FParent != &FOwner->FRoot ? FParent : nullptr; }

TTreeNode *TTreeNode::GetNextSibling() const { return FParent ? FParent->Item(FIndex + 1) : nullptr; }

TTreeNode *TTreeNode::GetPrevSibling() const { return FParent ? FParent->Item(FIndex - 1) : nullptr; }

TTreeNode *TTreeNode::GetNext() const {
  if (HasChildren())
    return GetFirstChild();
  for (const TTreeNode *Node = this; Node; Node = Node->Parent())
    if (TTreeNode *Sibling = Node->GetNextSibling())
      return Sibling;
  return nullptr;
}

int TTreeNode::AbsoluteIndex() const {
  if (!TreeView())
    return -1;
  int Result = 0;
  for (const TTreeNode *Node = FOwner->GetFirstNode(); Node; Node = Node->GetNext(), ++Result)
    if (Node == this)
      return Result;
  return -1;
}

int TTreeNode::Level() const {
  int Result = 0;
  for (const TTreeNode *Node = Parent(); Node; Node = Node->Parent())
    ++Result;
  return Result;
}

bool TTreeNode::Expanded() const {
  const TCustomTreeView *View = TreeView();
  return View && View->isExpanded(View->IndexOfNode(this));
}

void TTreeNode::SetExpanded(bool Value) {
  if (TCustomTreeView *View = TreeView())
    View->setExpanded(View->IndexOfNode(this), Value);
}

void TTreeNode::MoveTo(TTreeNode *Destination, TNodeAttachMode Mode) {
  if (!Destination || !TreeView() || Destination->FOwner != FOwner || !Destination->TreeView())
    return;
  for (const TTreeNode *Node = Destination; Node; Node = Node->FParent)
    if (Node == this)
      return;
  TTreeNode *NewParent = Mode == naAddChild ? Destination : Destination->FParent;
  int Row = Mode == naAddChild ? Destination->Count() : Destination->FIndex;
  // Counted without the node itself.
  if (NewParent == FParent && FIndex < Row)
    --Row;
  FOwner->FModel->Move(this, NewParent, Row);
}

// --- TTreeNodes ---

TTreeNodes::TTreeNodes(TCustomTreeView &View) : FView(View) { FRoot.FOwner = this; }

TTreeNodes::~TTreeNodes() = default;

TTreeNode *TTreeNodes::Add(TTreeNode *Sibling, const QString &Text) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, Text);
}

TTreeNode *TTreeNodes::AddObject(TTreeNode *Sibling, const QString &Text, void *Data) {
  TTreeNode *Node = Add(Sibling, Text);
  Node->SetData(Data);
  return Node;
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *Parent, const QString &Text) {
  TTreeNode *Owner = Parent && Parent->FOwner == this && Parent->FParent ? Parent : &FRoot;
  TTreeNode *Node = FView.CreateNode(*this);
  Node->FOwner = this;
  Node->FText = Text;
  FModel->Insert(Owner, Node, Owner->Count());
  return Node;
}

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *Parent, const QString &Text, void *Data) {
  TTreeNode *Node = AddChild(Parent, Text);
  Node->SetData(Data);
  return Node;
}

void TTreeNodes::Delete(TTreeNode *Node) {
  if (Node && Node->FOwner == this && Node->FParent)
    FModel->Remove(Node);
}

void TTreeNodes::Clear() { FModel->Clear(); }

int TTreeNodes::Count() const {
  int Result = 0;
  for (const TTreeNode *Node = GetFirstNode(); Node; Node = Node->GetNext())
    ++Result;
  return Result;
}

TTreeNode *TTreeNodes::Item(int Index) const {
  if (Index < 0)
    return nullptr;
  TTreeNode *Node = GetFirstNode();
  for (; Node && Index > 0; Node = Node->GetNext())
    --Index;
  return Node;
}

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0)
    FView.setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) {
    FModel->FinishLayout();
    FView.setUpdatesEnabled(true);
    if (FNodesChanged)
      FView.Invalidate();
    FNodesChanged = false;
  }
}

// --- TCustomTreeView ---

TCustomTreeView::TCustomTreeView(QWidget *Parent) : QTreeView(Parent), FItems(*this) {
  FItems.FModel = new TTreeNodesModel(*this, FItems);
  setModel(FItems.FModel);
  setHeaderHidden(true);
  setUniformRowHeights(false);
  setItemDelegate(new TTreeNodeDelegate(*this));
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex &Index) { GetImageIndex(NodeFromIndex(Index)); });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &Index) { GetImageIndex(NodeFromIndex(Index)); });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex &Index) { emit NodeDoubleClicked(NodeFromIndex(Index)); });
}

TCustomTreeView::~TCustomTreeView() {
  // The view lets go of the model before the nodes it answers from go,
  // quietly: nobody hears of a view being destroyed.
  blockSignals(true);
  EndEdit(true);
  setModel(nullptr);
  delete FItems.FModel;
  FItems.FModel = nullptr;
}

QModelIndex TCustomTreeView::IndexOfNode(const TTreeNode *Node) const { return FItems.FModel->IndexOf(Node); }

TTreeNode *TCustomTreeView::NodeFromIndex(const QModelIndex &Index) const {
  return FItems.FModel ? FItems.FModel->NodeOf(Index) : nullptr;
}

QRect TCustomTreeView::NodeRect(const TTreeNode *Node) const {
  const QModelIndex Index = IndexOfNode(Node);
  return Index.isValid() ? visualRect(Index) : QRect();
}

void TCustomTreeView::currentChanged(const QModelIndex &Current, const QModelIndex &Previous) {
  QTreeView::currentChanged(Current, Previous);
  emit CurrentNodeChanged(NodeFromIndex(Current));
}

void TCustomTreeView::NodesLeaving(const TTreeNode *Node) {
  const auto Within = [Node](const TTreeNode *N) {
    for (; N; N = N->FParent)
      if (N == Node)
        return true;
    return false;
  };
  if (FEditNode && Within(FEditNode))
    EndEdit(true);
  if (FDropTarget && Within(FDropTarget))
    FDropTarget = nullptr;
}

void TCustomTreeView::SetImages(TImageList *Value) {
  FImages = Value;
  scheduleDelayedItemsLayout();
}

void TCustomTreeView::SetStateImages(TImageList *Value) {
  FStateImages = Value;
  scheduleDelayedItemsLayout();
}

TTreeNode *TCustomTreeView::GetNodeAt(int X, int Y) const { return NodeFromIndex(indexAt(QPoint(X, Y))); }

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) const {
  const QRect Client = viewport()->rect();
  THitTests Result;
  if (Y < Client.top())
    Result |= htAbove;
  else if (Y > Client.bottom())
    Result |= htBelow;
  if (X < Client.left())
    Result |= htToLeft;
  else if (X > Client.right())
    Result |= htToRight;
  if (Result)
    return Result;
  TTreeNode *Node = GetNodeAt(X, Y);
  if (!Node)
    return htNowhere;
  const QRect ItemRect = NodeRect(Node);
  if (X < ItemRect.left()) {
    const bool OnButton = Node->HasChildren() && X >= ItemRect.left() - indentation() &&
                          (rootIsDecorated() || Node->Parent());
    return OnButton ? htOnButton : htOnIndent;
  }
  const TNodeParts Parts = NodeParts(*Node, ItemRect);
  const QPoint Point(X, Y);
  if (Parts.StateIcon.contains(Point))
    return THitTests(htOnStateIcon) | htOnItem;
  if (Parts.Icon.contains(Point))
    return THitTests(htOnIcon) | htOnItem;
  if (X >= Parts.Label.left() && X <= Parts.Label.right())
    return THitTests(htOnLabel) | htOnItem;
  return htOnRight;
}

void TCustomTreeView::Invalidate() { viewport()->update(); }

void TCustomTreeView::CustomSort(const TNodeCompare &Compare) {
  if (Compare)
    FItems.FModel->Sort(Compare);
}

TCustomTreeView::TNodeParts TCustomTreeView::NodeParts(const TTreeNode &Node, const QRect &ItemRect) const {
  TNodeParts Parts;
  int X = ItemRect.left();
  const auto Place = [&](const TImageList *List, int Index, QRect &Rect) {
    if (!List || Index < 0 || Index >= List->Count())
      return;
    Rect = QRect(X, ItemRect.top() + (ItemRect.height() - List->Height()) / 2, List->Width(), List->Height());
    X += List->Width() + PartGap;
  };
  if (Node.StateIndex() > 0)
    Place(FStateImages, Node.StateIndex(), Parts.StateIcon);
  Place(FImages, Node.ImageIndex(), Parts.Icon);
  // Rounded up: the painter's layout may need a fraction more than whole pixels.
  const int TextWidth = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(Node.Text()))) + 1;
  Parts.Label = QRect(X, ItemRect.top(), TextWidth + 2 * LabelPadding, ItemRect.height());
  return Parts;
}

TTreeNode *TCustomTreeView::CreateNode(TTreeNodes &Nodes) { return new (Nodes) TTreeNode; }

void TCustomTreeView::Click(const QPoint &) {}

void TCustomTreeView::mousePressEvent(QMouseEvent *Event) {
  FClickPending = Event->button() == Qt::LeftButton;
  FDragArmed = FDragMode == dmAutomatic && Event->button() == Qt::LeftButton &&
               GetNodeAt(Event->position().toPoint().x(), Event->position().toPoint().y());
  FDragStart = Event->position().toPoint();
  QTreeView::mousePressEvent(Event);
}

void TCustomTreeView::mouseDoubleClickEvent(QMouseEvent *Event) {
  // The second press of a double click is no click of its own.
  FClickPending = false;
  QTreeView::mouseDoubleClickEvent(Event);
}

void TCustomTreeView::mouseReleaseEvent(QMouseEvent *Event) {
  FDragArmed = false;
  if (FDragging) {
    FClickPending = false;
    TCustomTreeView *Target = nullptr;
    QPoint Local;
    const bool Accepted = Event->button() == Qt::LeftButton && DragOverAt(Event->globalPosition(), Target, Local);
    QPointer<TCustomTreeView> Guard(Target);
    if (Accepted && Target->OnDragDrop)
      Target->OnDragDrop(Target, this, Local.x(), Local.y());
    if (Guard)
      EndDrag();
    return;
  }
  const bool Clicked = FClickPending && Event->button() == Qt::LeftButton;
  FClickPending = false;
  QTreeView::mouseReleaseEvent(Event);
  if (Clicked)
    Click(Event->position().toPoint());
}
