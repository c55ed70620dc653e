#include "platform/gui/TreeView.h"

#include "platform/gui/ImageList.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <cmath>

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

// --- TTreeNode ---

TTreeNode::TTreeNode() : QTreeWidgetItem(NodeType) {}

void TTreeNode::SetText(const QString &Value) {
  if (Value == FText)
    return;
  FText = Value;
  Changed(); // the view measures and paints the label again
}

QVariant TTreeNode::data(int Column, int Role) const {
  if (Column == 0 && (Role == Qt::DisplayRole || Role == Qt::EditRole))
    return FText;
  return QTreeWidgetItem::data(Column, Role);
}

void TTreeNode::setData(int Column, int Role, const QVariant &Value) {
  if (Column == 0 && (Role == Qt::DisplayRole || Role == Qt::EditRole))
    SetText(Value.toString());
  else
    QTreeWidgetItem::setData(Column, Role, Value);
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
  if (TCustomTreeView *View = TreeView(); View && View->Items().UpdateCount() > 0)
    View->Items().NodeChanged();
  else
    emitDataChanged();
}

TCustomTreeView *TTreeNode::TreeView() const { return qobject_cast<TCustomTreeView *>(treeWidget()); }

TTreeNode *TTreeNode::GetNextSibling() const {
  QTreeWidgetItem *Owner = parent();
  if (Owner)
    return FromItem(Owner->child(Owner->indexOfChild(const_cast<TTreeNode *>(this)) + 1));
  QTreeWidget *View = treeWidget();
  if (!View)
    return nullptr;
  return FromItem(View->topLevelItem(View->indexOfTopLevelItem(const_cast<TTreeNode *>(this)) + 1));
}

TTreeNode *TTreeNode::GetNext() const {
  if (HasChildren())
    return GetFirstChild();
  for (const TTreeNode *Node = this; Node; Node = Node->Parent())
    if (TTreeNode *Sibling = Node->GetNextSibling())
      return Sibling;
  return nullptr;
}

int TTreeNode::Index() const {
  if (QTreeWidgetItem *Owner = parent())
    return Owner->indexOfChild(const_cast<TTreeNode *>(this));
  if (QTreeWidget *View = treeWidget())
    return View->indexOfTopLevelItem(const_cast<TTreeNode *>(this));
  return -1;
}

int TTreeNode::AbsoluteIndex() const {
  QTreeWidget *View = treeWidget();
  if (!View)
    return -1;
  int Result = 0;
  for (QTreeWidgetItemIterator It(View); *It; ++It, ++Result)
    if (*It == this)
      return Result;
  return -1;
}

int TTreeNode::Level() const {
  int Result = 0;
  for (QTreeWidgetItem *Item = parent(); Item; Item = Item->parent())
    ++Result;
  return Result;
}

// --- TTreeNodes ---

TTreeNode *TTreeNodes::Add(TTreeNode *Sibling, const QString &Text) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, Text);
}

TTreeNode *TTreeNodes::AddObject(TTreeNode *Sibling, const QString &Text, void *Data) {
  TTreeNode *Node = Add(Sibling, Text);
  Node->SetData(Data);
  return Node;
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *Parent, const QString &Text) {
  TTreeNode *Node = FView.CreateNode();
  Node->SetText(Text);
  if (Parent)
    Parent->addChild(Node);
  else
    FView.addTopLevelItem(Node);
  return Node;
}

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *Parent, const QString &Text, void *Data) {
  TTreeNode *Node = AddChild(Parent, Text);
  Node->SetData(Data);
  return Node;
}

void TTreeNodes::Delete(TTreeNode *Node) { delete Node; }

void TTreeNodes::Clear() { FView.clear(); }

int TTreeNodes::Count() const {
  int Result = 0;
  for (QTreeWidgetItemIterator It(&FView); *It; ++It)
    ++Result;
  return Result;
}

TTreeNode *TTreeNodes::Item(int Index) const {
  if (Index < 0)
    return nullptr;
  QTreeWidgetItemIterator It(&FView);
  for (; *It && Index > 0; ++It)
    --Index;
  return TTreeNode::FromItem(*It);
}

TTreeNode *TTreeNodes::GetFirstNode() const { return TTreeNode::FromItem(FView.topLevelItem(0)); }

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0)
    FView.setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) {
    FView.setUpdatesEnabled(true);
    if (FNodesChanged)
      FView.Invalidate();
    FNodesChanged = false;
  }
}

// --- TCustomTreeView ---

TCustomTreeView::TCustomTreeView(QWidget *Parent) : QTreeWidget(Parent), FItems(*this) {
  setColumnCount(1);
  setHeaderHidden(true);
  setUniformRowHeights(false);
  setItemDelegate(new TTreeNodeDelegate(*this));
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *Item) { GetImageIndex(TTreeNode::FromItem(Item)); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *Item) { GetImageIndex(TTreeNode::FromItem(Item)); });
}

TCustomTreeView::~TCustomTreeView() = default;

void TCustomTreeView::SetImages(TImageList *Value) {
  FImages = Value;
  scheduleDelayedItemsLayout();
}

void TCustomTreeView::SetStateImages(TImageList *Value) {
  FStateImages = Value;
  scheduleDelayedItemsLayout();
}

TTreeNode *TCustomTreeView::GetNodeAt(int X, int Y) const { return TTreeNode::FromItem(itemAt(X, Y)); }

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
  const QRect ItemRect = visualItemRect(Node);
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

TTreeNode *TCustomTreeView::CreateNode() { return new TTreeNode; }

void TCustomTreeView::Click(const QPoint &) {}

void TCustomTreeView::mousePressEvent(QMouseEvent *Event) {
  FClickPending = Event->button() == Qt::LeftButton;
  FDragArmed = FDragMode == dmAutomatic && Event->button() == Qt::LeftButton &&
               GetNodeAt(Event->position().toPoint().x(), Event->position().toPoint().y());
  FDragStart = Event->position().toPoint();
  QTreeWidget::mousePressEvent(Event);
}

void TCustomTreeView::mouseDoubleClickEvent(QMouseEvent *Event) {
  // The second press of a double click is no click of its own.
  FClickPending = false;
  QTreeWidget::mouseDoubleClickEvent(Event);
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
  QTreeWidget::mouseReleaseEvent(Event);
  if (Clicked)
    Click(Event->position().toPoint());
}
