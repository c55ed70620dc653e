/*
 * Edits the members of one dimension in two trees, ungrouped members on the left and groups on the
 * right, along with name, sort order and attribute. The nodes point at the state's own members
 * until the first real edit. Mere check changes are noted in FMarks by member position; any other
 * edit calls BeginEdit, which copies the members, points the nodes at the copies and moves the
 * marks over. OK writes the copy or the marks back, rebuilds the member view and sets the
 * properties in one batch. Code that calls BeginEdit must read a node's member afterwards, not
 * before.
 */
#include "cube/grid/xhDimValuesForm.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/gui/xhTreeView.h"
#include "cube/grid/xhDialogParts.h"
#include "cube/grid/xhDimMapForm.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/Button.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextCompare.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

using namespace CubeTexts;

namespace {

// A folder, closed or open.
QPixmap PaintGroup(bool Open) {
  QPixmap Image(16, 16);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setPen(QColor(0x80, 0x60, 0x10));
  P.setBrush(QColor(0xf0, 0xc8, 0x50));
  P.drawRect(1, 4, 13, 10);
  P.fillRect(2, 2, 5, 2, QColor(0xf0, 0xc8, 0x50));
  // The open folder is the closed one with a lighter flap drawn over it.
  if (Open) {
    P.setBrush(QColor(0xff, 0xe8, 0x90));
    const QPointF Flap[] = {{1, 14}, {4, 7}, {15, 7}, {13, 14}};
    P.drawPolygon(Flap, 4);
  }
  return Image;
}

TDimMember *MemberOf(const TTreeNode *Node) { return Node ? static_cast<TDimMember *>(Node->Data()) : nullptr; }

// A node shows its member's caption: the dialog changes both together, so the
// node need not hold a reference to it.
class TMemberNode : public TxhTreeNode {
public:
  // Reading the caption through the member means a node made with an empty text still shows the
  // right name. The stored text serves only a node without a member.
  QString Text() const override {
    const TDimMember *M = MemberOf(this);
    return M ? M->Caption : TxhTreeNode::Text();
  }
};

class TMemberTreeView : public TxhTreeView {
public:
  using TxhTreeView::TxhTreeView;

protected:
  // Makes all nodes of both trees TMemberNode objects, on which the casts to TxhTreeNode in this
  // code rely.
  TTreeNode *CreateNode(TTreeNodes &Nodes) override { return new (Nodes) TMemberNode; }
};

// The leaves under Node in tree order, Node itself when it has none (a stack of our own:
// member trees may be thousands of levels deep).
void CollectLeaves(TTreeNode *Node, std::vector<TTreeNode *> &Leaves) {
  // Children are pushed last first, so the stack hands them out first to last. For a node with
  // children a and b, b is pushed, then a, and a is taken next.
  std::vector<TTreeNode *> Pending{Node};
  while (!Pending.empty()) {
    TTreeNode *N = Pending.back();
    Pending.pop_back();
    if (!N->HasChildren())
      Leaves.push_back(N);
    for (int I = N->Count() - 1; I >= 0; --I)
      Pending.push_back(N->Item(I));
  }
}

// The child of Parent (the top level when nil) showing the member index.
TTreeNode *ChildWithIndex(TCustomTreeView *Tree, TTreeNode *Parent, int32_t Index) {
  // Searches one level only, in order, and gives the first match. Nodes without a member are
  // passed over.
  const int Count = Parent ? Parent->Count() : Tree->Items().TopLevelCount();
  for (int I = 0; I < Count; ++I) {
    TTreeNode *Child = Parent ? Parent->Item(I) : Tree->Items().TopLevelItem(I);
    if (MemberOf(Child) && MemberOf(Child)->Index == Index)
      return Child;
  }
  return nullptr;
}

// The member is taken out of its place first; whether it is then deleted here depends on what
// Detach returns. Null is accepted.
void FreeMember(TDimMember *M) {
  if (M && M->Detach())
    delete M;
}

// Deletes Leaf, then each ancestor it leaves without children, with their
// members; a top-level node (a group) stays when KeepTop.
void DeleteEmptied(TCustomTreeView *Tree, TTreeNode *Leaf, bool KeepTop) {
  // Climbs while a node has no children left. If x was the only child of A, deleting x empties A,
  // which goes next; a sibling y under A would stop the climb there.
  for (TTreeNode *N = Leaf; N && !N->HasChildren() && (!KeepTop || N->Parent());) {
    // Parent and member are read before the node is deleted, since neither can be asked of it
    // afterwards.
    TTreeNode *Up = N->Parent();
    TDimMember *M = MemberOf(N);
    // The node first: it shows its member's caption.
    Tree->Items().Delete(N);
    FreeMember(M);
    N = Up;
  }
}

// Sets one node's mark only; parents are recomputed once afterwards.
void StoreCheck(TTreeNode *Node, TCheckBoxState State) {
  auto *X = static_cast<TxhTreeNode *>(Node);
  X->CheckState = State;
  X->SetStateIndex(State + 1);
}

// Each of Parents (made each before its children) takes its children's common
// state, grayed when they differ: from the end, so every child is settled before its parent.
void StoreParentChecks(const std::vector<TTreeNode *> &Parents) {
  // Each parent needs at least one child, because its first child supplies the starting state. One
  // checked and one unchecked child make it grayed, and a grayed child makes its own parent grayed
  // in turn.
  for (auto It = Parents.rbegin(); It != Parents.rend(); ++It) {
    TTreeNode *Node = *It;
    TCheckBoxState State = static_cast<TxhTreeNode *>(Node->Item(0))->CheckState;
    for (int I = 1; I < Node->Count(); ++I)
      if (static_cast<TxhTreeNode *>(Node->Item(I))->CheckState != State)
        State = cbGrayed;
    StoreCheck(Node, State);
  }
}

TTreeNode *TopLevelOf(TTreeNode *Node) {
  while (Node && Node->Parent())
    Node = Node->Parent();
  return Node;
}

} // namespace

// An empty mask matches all. The mask is cut at each "%": the first piece must start the caption,
// the others must follow in order, and the caption may go on after the last. Case is ignored.
// "No%th" matches "North": "No" at the start, then "th" found at 3. "%th" has an empty first piece
// and so finds "th" anywhere.
bool MatchesMemberMask(const QString &Caption, const QString &Mask) {
  if (Mask.isEmpty())
    return true;
  const QStringList Pieces = Mask.split(QLatin1Char('%'));
  if (!Caption.startsWith(Pieces.front(), Qt::CaseInsensitive))
    return false;
  qsizetype From = Pieces.front().size();
  for (qsizetype I = 1; I < Pieces.size(); ++I) {
    if (Pieces[I].isEmpty())
      continue;
    const qsizetype At = Caption.indexOf(Pieces[I], From, Qt::CaseInsensitive);
    if (At < 0)
      return false;
    // The next search starts behind the piece just found, so pieces cannot share characters: "a%a"
    // does not match "a".
    From = At + Pieces[I].size();
  }
  return true;
}

TDimValuesFRM::TDimValuesFRM(QWidget *Owner) : TForm(Owner), FGroupImages(std::make_unique<TImageList>(16, 16)) {
  // Runs once in the process, so further forms reuse the registered bitmaps.
  static const bool Registered = [] {
    RegisterBitmapResource(QStringLiteral("GROUPCLOSED"), [] { return PaintGroup(false); });
    RegisterBitmapResource(QStringLiteral("GROUPOPEN"), [] { return PaintGroup(true); });
    return true;
  }();
  Q_UNUSED(Registered);
  // Closed must be image 0 and open image 1: OnGetImageIndex below picks them by these numbers.
  FGroupImages->Add(LoadBitmapResource(QStringLiteral("GROUPCLOSED")));
  FGroupImages->Add(LoadBitmapResource(QStringLiteral("GROUPOPEN")));
  setObjectName(QStringLiteral("DimValuesFRM"));
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poOwnerFormCenter);
  resize(560, 440);

  auto *Splitter1 = new QSplitter(this);
  auto *LeftPanel = new QWidget(Splitter1);
  auto *Left = new QVBoxLayout(LeftPanel);
  Left->setContentsMargins(0, 0, 0, 0);
  pnDimMembers = DialogHeader(LeftPanel);
  auto *Bar1 = new QHBoxLayout;
  tbSelectAll = DialogToolButton(LeftPanel, "tbSelectAll", QStringLiteral("\u2611"));
  tbSelectNone = DialogToolButton(LeftPanel, "tbSelectNone", QStringLiteral("\u2610"));
  tbInverse = DialogToolButton(LeftPanel, "tbInverse", QStringLiteral("\u21c4"));
  tbSwitchFilterPanel = DialogToolButton(LeftPanel, "tbSwitchFilterPanel", QStringLiteral("\u2315"));
  tbSwitchFilterPanel->setCheckable(true);
  SortCombo = new QComboBox(LeftPanel);
  SortCombo->setObjectName(QStringLiteral("SortCombo"));
  for (QWidget *W : std::initializer_list<QWidget *>{tbSelectAll, tbSelectNone, tbInverse, tbSwitchFilterPanel})
    Bar1->addWidget(W);
  Bar1->addWidget(SortCombo, 1);
  FilterPanel = new QWidget(LeftPanel);
  auto *Filter = new QHBoxLayout(FilterPanel);
  Filter->setContentsMargins(0, 0, 0, 0);
  tbApplyFilter = DialogToolButton(FilterPanel, "tbApplyFilter", QStringLiteral("\u2714"));
  FilterEdit = new QLineEdit(FilterPanel);
  FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
  Filter->addWidget(tbApplyFilter);
  Filter->addWidget(FilterEdit, 1);
  Tr = new TMemberTreeView(LeftPanel);
  Tr->setObjectName(QStringLiteral("Tr"));
  Tr->SetDragMode(dmAutomatic);
  Left->addWidget(pnDimMembers);
  Left->addLayout(Bar1);
  Left->addWidget(FilterPanel);
  Left->addWidget(Tr, 1);

  auto *RightPanel = new QWidget(Splitter1);
  auto *Right = new QVBoxLayout(RightPanel);
  Right->setContentsMargins(0, 0, 0, 0);
  pnGroups = DialogHeader(RightPanel);
  auto *Bar2 = new QHBoxLayout;
  tbSelectAll2 = DialogToolButton(RightPanel, "tbSelectAll2", QStringLiteral("\u2611"));
  tbSelectNone2 = DialogToolButton(RightPanel, "tbSelectNone2", QStringLiteral("\u2610"));
  tbInverse2 = DialogToolButton(RightPanel, "tbInverse2", QStringLiteral("\u21c4"));
  tbNewGroup = DialogToolButton(RightPanel, "tbNewGroup", QStringLiteral("+"));
  tbDeleteItem = DialogToolButton(RightPanel, "tbDeleteItem", QStringLiteral("\u2715"));
  for (QWidget *W : std::initializer_list<QWidget *>{tbSelectAll2, tbSelectNone2, tbInverse2, tbNewGroup, tbDeleteItem})
    Bar2->addWidget(W);
  Bar2->addStretch(1);
  GroupTree = new TMemberTreeView(RightPanel);
  GroupTree->setObjectName(QStringLiteral("GroupTree"));
  GroupTree->SetDragMode(dmAutomatic);
  GroupTree->SetImages(FGroupImages.get());
  Right->addWidget(pnGroups);
  Right->addLayout(Bar2);
  Right->addWidget(GroupTree, 1);

  auto *BottomPanel = new QWidget(this);
  auto *Bottom = new QGridLayout(BottomPanel);
  Bottom->setContentsMargins(0, 0, 0, 0);
  pnDimSettings = DialogHeader(BottomPanel);
  lbDisplayName = new QLabel(BottomPanel);
  DisplayNameEdit = new QLineEdit(BottomPanel);
  DisplayNameEdit->setObjectName(QStringLiteral("DisplayNameEdit"));
  lbAttributeToDisplay = new QLabel(BottomPanel);
  AttributeCombo = new QComboBox(BottomPanel);
  AttributeCombo->setObjectName(QStringLiteral("AttributeCombo"));
  Bottom->addWidget(pnDimSettings, 0, 0, 1, 2);
  Bottom->addWidget(lbDisplayName, 1, 0);
  Bottom->addWidget(DisplayNameEdit, 1, 1);
  Bottom->addWidget(lbAttributeToDisplay, 2, 0);
  Bottom->addWidget(AttributeCombo, 2, 1);

  auto *Main = new QVBoxLayout(this);
  Main->addWidget(Splitter1, 1);
  Main->addWidget(BottomPanel);
  AddOkCancelRow(this, Main, btnOK, "btnOK", btnCancel);

  // The handlers capture this form and are bound to it as context object, so Qt drops them when
  // the form goes.
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(tbSelectAll, &QToolButton::clicked, this, [this] { SelectAll(Tr, true); });
  connect(tbSelectNone, &QToolButton::clicked, this, [this] { SelectAll(Tr, false); });
  connect(tbInverse, &QToolButton::clicked, this, [this] { Inverse(Tr); });
  connect(tbSelectAll2, &QToolButton::clicked, this, [this] { SelectAll(GroupTree, true); });
  connect(tbSelectNone2, &QToolButton::clicked, this, [this] { SelectAll(GroupTree, false); });
  connect(tbInverse2, &QToolButton::clicked, this, [this] { Inverse(GroupTree); });
  connect(tbNewGroup, &QToolButton::clicked, this, [this] { tbNewGroupClick(); });
  connect(tbDeleteItem, &QToolButton::clicked, this, [this] { tbDeleteItemClick(); });
  connect(tbSwitchFilterPanel, &QToolButton::clicked, this, [this] { tbSwitchFilterPanelClick(); });
  connect(tbApplyFilter, &QToolButton::clicked, this, [this] { tbApplyFilterClick(); });
  // Qt sends activated only for a user's choice. Filling the combos in Init therefore neither
  // sorts the tree nor starts an edit.
  connect(SortCombo, &QComboBox::activated, this, [this] { Sort(); });
  connect(AttributeCombo, &QComboBox::activated, this,
          [this] { ChangeAttribute(Tr, AttributeCombo->currentText()); });
  // Keeps the window title in step with each change of the display name.
  connect(DisplayNameEdit, &QLineEdit::textChanged, this, [this] { UpdateCaption(); });

  for (TxhTreeView *Tree : {Tr, GroupTree}) {
    // A tree takes drops from another tree view but not from itself, so dragging moves members
    // between the sides and does not reorder them.
    Tree->OnDragOver = [](TCustomTreeView *Sender, QWidget *Source, int, int, bool &Accept) {
      Accept = qobject_cast<TxhTreeView *>(Source) && Source != Sender;
    };
    // A click on a check box counts for the member and all below it; a state other than cbChecked
    // hides them.
    Tree->OnCheckTreeItem = [this](TxhCustomTreeView *, TxhTreeNode *Node, TCheckBoxState &State) {
      TrCheckTreeItem(Node, State == cbChecked);
    };
    Tree->OnEdited = [this](TCustomTreeView *, TTreeNode *Node, QString &Text) {
      // Has to come before MemberOf: it points the node at the copy, and the new caption must go
      // there, not to the state's own member.
      BeginEdit();
      if (TDimMember *M = MemberOf(Node))
        M->Caption = Text;
    };
    Tree->installEventFilter(this);
  }
  FilterEdit->installEventFilter(this);
  Tr->OnDragDrop = [this](TCustomTreeView *, QWidget *, int, int) { TrDragDrop(); };
  GroupTree->OnDragDrop = [this](TCustomTreeView *, QWidget *, int, int) { GroupTreeDragDrop(); };
  GroupTree->OnEditing = [](TCustomTreeView *, TTreeNode *, bool &Allow) { Allow = true; };
  GroupTree->OnGetImageIndex = [](TCustomTreeView *, TTreeNode *Node) {
    // Groups are the top-level nodes and show a folder, open when expanded. Members inside them
    // get -1, no picture.
    Node->SetImageIndex(Node->Parent() ? -1 : Node->Expanded() ? 1 : 0);
  };
}

TDimValuesFRM::~TDimValuesFRM() = default;

// Binds the form to State, which must not be null, and shows its own members without copying them.
// Must run before the form is shown for editing; the dialog functions below do so.
void TDimValuesFRM::Init(TDimensionState *State) {
  FDimState = State;
  FInitialized = true;
  // Both the view's data and the state itself are watched, as either one going makes the member
  // pointers in the nodes useless.
  FWatch.WatchView(State->View());
  FWatch.WatchObject(State);
  FEditMembers.Clear();
  FEditing = false;
  SortCombo->clear();
  for (TDimSortType T : {dsDatabase, dsNameAsc, dsNameDesc, dsCustom})
    SortCombo->addItem(SortTypeCaption(T));
  // Set before BuildTrees, which asks the combo for the sort order to lay the members out in. The
  // index is the enumeration value.
  SortCombo->setCurrentIndex(State->SortType());
  FitComboToContents(SortCombo);
  BuildTrees(QString());
  DisplayNameEdit->setText(State->DisplayName());
  FillAttributeCombo(AttributeCombo, State, State->DisplayAttribute());
}

void TDimValuesFRM::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  UpdateCaption();
  tbSelectAll->setToolTip(xhSelectAll.Localized());
  tbSelectAll2->setToolTip(xhSelectAll.Localized());
  tbSelectNone->setToolTip(xhSelectNone.Localized());
  tbSelectNone2->setToolTip(xhSelectNone.Localized());
  tbInverse->setToolTip(xhInverse.Localized());
  tbInverse2->setToolTip(xhInverse.Localized());
  tbNewGroup->setToolTip(xhCreateNewGroup.Localized());
  tbDeleteItem->setToolTip(xhDeleteItem.Localized());
  btnOK->setText(xhOK.Localized());
  btnCancel->setText(xhCancel.Localized());
  pnDimSettings->setText(xhDimensionSettings.Localized());
  pnDimMembers->setText(xhDimensionMembers.Localized());
  pnGroups->setText(xhGroups.Localized());
  lbDisplayName->setText(xhDisplayName.Localized());
  lbAttributeToDisplay->setText(xhAttributeToDisplay.Localized());
  tbApplyFilter->setToolTip(xhApplyFilter.Localized());
  FilterEdit->setToolTip(xhFilterEditHint.Localized());
  // Whether the filter row starts open is a setting of the view; without state or view it starts
  // closed.
  const bool FilterOn = FDimState && FDimState->View() && FDimState->View()->DimensionEditorFilterOn();
  tbSwitchFilterPanel->setChecked(FilterOn);
  FilterPanel->setVisible(FilterOn);
  tbSwitchFilterPanel->setToolTip((FilterOn ? xhHideFilterPanel : xhShowFilterPanel).Localized());
}

void TDimValuesFRM::UpdateCaption() { setWindowTitle(xhDimensionEditorCaption.Localized() + DisplayNameEdit->text()); }

// --- the trees

TDimMembers &TDimValuesFRM::ShownMembers() {
  // The list the trees are built from: the copy once editing has begun or when the state is gone,
  // otherwise the state's own members.
  return FEditing || !FDimState || FWatch.Lost() ? FEditMembers : FDimState->Members();
}

// Copies the members at the first edit and points all nodes at the copies, so that Cancel has
// nothing to undo. Further calls do nothing, so each edit may call it. Without a state, or after
// its loss, no copy is made.
void TDimValuesFRM::BeginEdit() {
  if (FEditing || !FDimState || FWatch.Lost())
    return;
  FEditing = true;
  // The copies in tree order. Every member's position is its place in tree
  // order while the state's member view is up to date, so a node's member
  // finds its copy without a table; a map is made only when it is not.
  std::vector<std::pair<const TDimMember *, TDimMember *>> Copies;
  Copies.reserve(size_t(FDimState->ViewSize()));
  bool Numbered = true;
  // The callback sees each pair in tree order. Numbered stays true only while the original's
  // position equals the number of pairs so far: 0 for the first, 1 for the second, and so on.
  FEditMembers.AssignTellingCopies(FDimState->Members(), [&](const TDimMember *From, TDimMember *To) {
    Numbered = Numbered && From->Position == int32_t(Copies.size());
    Copies.emplace_back(From, To);
  });
  QHash<const TDimMember *, TDimMember *> Map;
  if (!Numbered)
    for (const auto &[From, To] : Copies)
      Map.insert(From, To);
  const auto CopyOf = [&](const TDimMember *From) -> TDimMember * {
    if (!Numbered)
      return Map.value(From);
    const size_t At = size_t(From->Position);
    // The position is trusted only if it is in range and the pair there really belongs to From;
    // otherwise null comes back.
    return From->Position >= 0 && At < Copies.size() && Copies[At].first == From ? Copies[At].second : nullptr;
  };
  // From here on no node points at the state's members, so they may be replaced or lost without
  // harm to the trees.
  for (TxhTreeView *Tree : {Tr, GroupTree})
    for (TTreeNode *Node = Tree->Items().GetFirstNode(); Node; Node = Node->GetNext())
      Node->SetData(CopyOf(MemberOf(Node)));
  // Check changes noted before the copy was made move into it, and the marks end empty.
  TakeMarks(CopyOf);
}

// Writes each noted visibility to the member Target gives for it, skipping places without a mark
// or target. BeginEdit passes the lookup of the copies, OK passes the member itself.
void TDimValuesFRM::TakeMarks(const std::function<TDimMember *(TDimMember *)> &Target) {
  for (size_t P = 0; P < FMarks.Members.size(); ++P)
    if (TDimMember *M = FMarks.Members[P] ? Target(FMarks.Members[P]) : nullptr)
      M->Visible = FMarks.Visible[P];
  FMarks = {};
}

// A noted check wins over the member's own flag, since the member is left untouched until OK. Once
// editing, the copies hold the truth and the marks are not asked.
bool TDimValuesFRM::MemberVisible(const TDimMember *M) const {
  const auto &Marked = FMarks.Members;
  if (FEditing || Marked.empty())
    return M->Visible;
  // A member's position may have changed since its mark: then it is searched for.
  size_t P = size_t(M->Position);
  if ((P >= Marked.size() || Marked[P] != M) && FDimState && FMarks.Version != FDimState->MemberViewVersion())
    P = size_t(std::find(Marked.begin(), Marked.end(), M) - Marked.begin());
  return P < Marked.size() && Marked[P] == M ? FMarks.Visible[P] != 0 : M->Visible;
}

// Tries the cheap mark first and copies the members only when it cannot be noted. Deep takes the
// member's whole subtree along. Nodes without a member are ignored.
void TDimValuesFRM::SetMemberVisible(TTreeNode *Node, bool Visible, bool Deep) {
  TDimMember *M = MemberOf(Node);
  if (!M || (!FEditing && MarkVisible(M, Visible, Deep)))
    return;
  BeginEdit();
  // The node now points at the copy, so the pointer read before BeginEdit must not be used
  // further.
  if (!(M = MemberOf(Node)))
    return;
  if (Deep)
    M->SetVisible(Visible);
  else
    M->Visible = Visible;
}

// Notes a visibility without touching the member. Members and Visible run in parallel, indexed by
// position, and hold for one version of the member view. False means it could not be noted, and
// the caller then has to edit the copy.
bool TDimValuesFRM::MarkVisible(TDimMember *M, bool Visible, bool Deep) {
  if (!FDimState || FWatch.Lost())
    return false;
  if (FMarks.Members.empty()) {
    // One place for each position of the view, null meaning no mark. For five members, marking the
    // one at position 3 fills place 3 only.
    FMarks.Members.assign(size_t(FDimState->ViewSize()), nullptr);
    FMarks.Visible.assign(FMarks.Members.size(), 0);
    FMarks.Version = FDimState->MemberViewVersion();
  } else if (FMarks.Version != FDimState->MemberViewVersion())
    return false;
  // A position names M only while the state's member view shows M there.
  const auto Mark = [&](TDimMember *X) {
    const size_t P = size_t(X->Position);
    // All three tests are needed: the marks must have the place, the view must still have it, and
    // the view must show this very member there.
    if (P >= FMarks.Members.size() || int(P) >= FDimState->ViewSize() || FDimState->MemberAt(int(P)) != X)
      return false;
    FMarks.Members[P] = X;
    FMarks.Visible[P] = Visible;
    return true;
  };
  if (!Mark(M))
    return false;
  // The walk stops at the first descendant that cannot be marked. Marks already set may stay: the
  // caller's BeginEdit carries them over and then sets the whole subtree.
  return !Deep || !WalkDimMembers(M->Children, [&](TDimMember *X) { return !Mark(X); });
}

// The state's members are going. Marks and nodes that point at them must go at once, but after
// BeginEdit the nodes point at the copies and the trees can stay.
void TDimValuesFRM::MembersLost() {
  FMarks = {};
  if (FEditing)
    return;
  Tr->Items().Clear();
  GroupTree->Items().Clear();
}

// Fills the member tree with the leaves that match Mask and their ancestors, and the group tree
// with all groups, which Mask does not touch. Checks come from MemberVisible, so changes made
// before a filter is applied survive the rebuild.
void TDimValuesFRM::BuildTrees(const QString &Mask) {
  // Marks noted by positions of a member view built again since go into a
  // copy first, where each member has its own.
  if (!FEditing && !FMarks.Members.empty() && FDimState && FMarks.Version != FDimState->MemberViewVersion())
    BeginEdit();
  // Inside one update the view is told once, however many nodes it gets.
  Tr->Items().BeginUpdate();
  // Made, Parents and LastAt below hold nodes of the new tree, so the old ones are cleared before
  // any are collected.
  Tr->Items().Clear();
  // Ancestor nodes by (parent node, member index), so laying out many chains stays linear.
  QHash<QPair<TTreeNode *, int32_t>, TTreeNode *> Made;
  std::vector<TTreeNode *> Parents;
  // Whether the nodes come in the order asked for: each node is compared with
  // the previous child of its parent while its member is at hand (a sort that
  // finds its lists in order still reads every member once more, through the
  // nodes). The children of a node arrive together, since leaves come in tree
  // order; when a parent's children do not, the tree is sorted.
  const TMemberCompare Compare = SortCompare();
  bool InOrder = true;
  // The parent node and last member laid out at each depth.
  std::vector<std::pair<TTreeNode *, TDimMember *>> LastAt;
  // Adds one node and keeps InOrder up to date. Without a comparison, or once the order is broken,
  // it only adds the node.
  const auto Place = [&](size_t Depth, TTreeNode *Parent, TDimMember *A) {
    TTreeNode *Node = Tr->Items().AddChildObject(Parent, QString(), A);
    if (Compare && InOrder) {
      if (LastAt.size() <= Depth)
        LastAt.resize(Depth + 1, {nullptr, nullptr});
      auto &[LastParent, Last] = LastAt[Depth];
      // Same parent as the last node at this depth: compare the two neighbours. With database
      // orders 1, 2, 5 the tree stays in order; 1, 5, 2 breaks it at the third node.
      if (Last && LastParent == Parent)
        InOrder = Compare(Last, A) <= 0;
      else
        InOrder = (Parent ? Parent->Count() : Tr->Items().TopLevelCount()) == 1;
      LastAt[Depth] = {Parent, A};
    }
    return Node;
  };

  // The members outside the groups in tree order, read once: a matching leaf
  // gets its node at once, under its ancestors' nodes, made when the first
  // leaf below needs them. Each list of the walk with its owner and the
  // owner's node (none for the top level); the first Ready lists have theirs.
  struct TFrame {
    TDimMembers *List;
    int32_t Next;
    TDimMember *Owner;
    TTreeNode *Node;
  };
  std::vector<TFrame> Walk{{&ShownMembers(), 0, nullptr, nullptr}};
  // The top level needs no node, so one list is ready from the start.
  size_t Ready = 1;
  std::vector<TDimMember *> Groups;
  while (!Walk.empty()) {
    TFrame &F = Walk.back();
    if (F.Next >= F.List->Count()) {
      Walk.pop_back();
      // The list just finished no longer counts, so Ready may not exceed the lists still open.
      Ready = std::min(Ready, Walk.size());
      continue;
    }
    // Next moves on before a new frame is pushed: the push may move the vector's contents, after
    // which F must not be used.
    TDimMember *M = F.List->Items(F.Next++);
    if (M->IsGroup)
      Groups.push_back(M);
    else if (M->ChildCount() > 0)
      Walk.push_back({M->Children, 0, M, nullptr});
    else if (MatchesMemberMask(M->Caption, Mask)) {
      // Gives nodes to the open lists that lack one, from the top down. With top level, A and B
      // open and Ready at 1, the first match under B makes A's node, then B's; the next match
      // there finds Ready at 3 and makes none. Ancestors without a match get no node.
      for (; Ready < Walk.size(); ++Ready) {
        TFrame &A = Walk[Ready];
        TTreeNode *Parent = Walk[Ready - 1].Node;
        TTreeNode *&Node = Made[qMakePair(Parent, A.Owner->Index)];
        if (!Node) {
          Node = Place(Ready - 1, Parent, A.Owner);
          Parents.push_back(Node);
        }
        A.Node = Node;
      }
      // A leaf's depth is the number of open lists less one: 0 at the top level, where the owner's
      // node is null.
      StoreCheck(Place(Walk.size() - 1, Walk.back().Node, M), MemberVisible(M) ? cbChecked : cbUnchecked);
    }
  }
  // Parents were noted as they were made, each before its children, which is the order
  // StoreParentChecks needs. All leaves must have their checks by now.
  StoreParentChecks(Parents);
  if (!InOrder)
    SortBy(Compare);
  Tr->Items().EndUpdate();

  GroupTree->Items().BeginUpdate();
  GroupTree->Items().Clear();
  // Each group's subtree in tree order (a member's node made before its children's).
  std::vector<std::pair<TTreeNode *, TDimMember *>> Pending;
  // Pushed last first so that the first group is taken, and shown, first; the children are pushed
  // the same way below.
  for (auto It = Groups.rbegin(); It != Groups.rend(); ++It)
    Pending.emplace_back(nullptr, *It);
  while (!Pending.empty()) {
    const auto [Parent, M] = Pending.back();
    Pending.pop_back();
    TTreeNode *Node = GroupTree->Items().AddChildObject(Parent, QString(), M);
    // Only leaves take their check from the member; nodes with children get theirs from
    // UpdateParentCheckStates afterwards.
    if (M->ChildCount() == 0)
      StoreCheck(Node, MemberVisible(M) ? cbChecked : cbUnchecked);
    for (int32_t I = M->ChildCount() - 1; I >= 0; --I)
      Pending.emplace_back(Node, M->Children->Items(I));
  }
  UpdateParentCheckStates(GroupTree);
  GroupTree->Items().EndUpdate();
}

void TDimValuesFRM::Sort() { SortBy(SortCompare()); }

// An empty comparison leaves the tree in its present order.
void TDimValuesFRM::SortBy(const TMemberCompare &Compare) {
  if (Compare)
    Tr->CustomSort([&Compare](TTreeNode *A, TTreeNode *B) { return Compare(MemberOf(A), MemberOf(B)); });
}

// Turns the chosen sort item into a comparison of members. An empty result means no sorting: there
// is no state, no item is chosen, or the custom order has no handler in the view.
TDimValuesFRM::TMemberCompare TDimValuesFRM::SortCompare() const {
  if (!FDimState)
    return {};
  const TDimension *Dim = FDimState->Dimension();
  TGridInfo *View = FDimState->View();
  TDimensionState *State = FDimState;
  // Without a dimension this is true, and so ByName does not reach the lines that read Dim.
  const bool ByCaption = !Dim || Dim->HasLookup || Dim->StringKeyed;
  // Member groups first, then the integer key (the view's order by name of a
  // keyed dimension). A node's caption is its member's: every change of one
  // sets both.
  const auto ByName = [Dim, ByCaption](const TDimMember *A, const TDimMember *B) {
    if (ByCaption)
      return WideCompareStr(A->Caption, B->Caption);
    const int32_t I1 = A->Index, I2 = B->Index;
    // Members with a negative index come before all others and count as equal among themselves, so
    // they keep away from the key lookup below.
    if (I1 < 0 || I2 < 0)
      return I1 < 0 && I2 < 0 ? 0 : I1 < 0 ? -1 : 1;
    // An index beyond the stored keys is compared as key 0 instead of reading past the end.
    const int64_t K1 = I1 < Dim->Keys.Count() ? Dim->Keys.Items(I1) : 0;
    const int64_t K2 = I2 < Dim->Keys.Count() ? Dim->Keys.Items(I2) : 0;
    // Compared rather than subtracted, because the difference of two 64-bit keys can overflow and
    // would not fit the int result.
    return K1 < K2 ? -1 : K1 > K2 ? 1 : 0;
  };
  switch (SortCombo->currentIndex()) {
  case dsDatabase:
    return [](const TDimMember *A, const TDimMember *B) {
      const int32_t O1 = A->DBOrder, O2 = B->DBOrder;
      return O1 < O2 ? -1 : O1 > O2 ? 1 : 0;
    };
  case dsNameAsc: return ByName;
  // Plain negation also turns the rule for negative indexes round: for integer keys those members
  // come last in descending order.
  case dsNameDesc: return [ByName](const TDimMember *A, const TDimMember *B) { return -ByName(A, B); };
  case dsCustom:
    // Without the view's comparison nothing is sorted.
    if (!View || !View->OnCompareDimensionMembers)
      return {};
    return [View, State](const TDimMember *A, const TDimMember *B) {
      const int32_t I1 = A->Index, I2 = B->Index;
      if (I1 < 0 || I2 < 0)
        return I1 < 0 && I2 < 0 ? 0 : I1 < 0 ? -1 : 1;
      // The view's handler is given positions, not member indexes, so both are translated by the
      // state first.
      return View->OnCompareDimensionMembers(View->OwnerGrid(), State, State->PositionOfMember(I1),
                                             State->PositionOfMember(I2));
    };
  default: return {};
  }
}

// Recaptions the members shown in Tree with the values of the named attribute. False means there
// are no such values, and then nothing has been copied or changed.
bool TDimValuesFRM::ChangeAttribute(TxhTreeView *Tree, const QString &Name) {
  const TDimension *Dim = FDimState ? FDimState->Dimension() : nullptr;
  const TWideStringArray *Values = Dim && Dim->Attributes.Count() > 0 ? Dim->Attributes.Values(Name) : nullptr;
  if (!Values)
    return false;
  BeginEdit();
  for (TTreeNode *Node = Tree->Items().GetFirstNode(); Node; Node = Node->GetNext()) {
    TDimMember *M = MemberOf(Node);
    // Members without an index in the value list, such as those with a negative index, keep their
    // caption.
    if (!M || M->Index < 0 || M->Index >= Values->Count())
      continue;
    M->Caption = Values->Strings(M->Index);
    Node->SetText(M->Caption);
  }
  return true;
}

// --- checks

void TDimValuesFRM::TrCheckTreeItem(TxhTreeNode *Node, bool Checked) { SetMemberVisible(Node, Checked, true); }

// Sets each node of the tree itself, hence Deep is false: going into the subtree from each node
// would do the same work again. Members a filter left out have no node and keep their visibility.
void TDimValuesFRM::SelectAll(TxhTreeView *Tree, bool Checked) {
  Tree->Items().BeginUpdate();
  for (TTreeNode *Node = Tree->Items().GetFirstNode(); Node; Node = Node->GetNext()) {
    StoreCheck(Node, Checked ? cbChecked : cbUnchecked);
    SetMemberVisible(Node, Checked, false);
  }
  Tree->Items().EndUpdate();
}

// Works in three passes: leaves are turned over, parents are computed from them, and only then do
// the members get their visibility. With leaves checked and unchecked below a parent, both flip,
// the parent is grayed and remains visible.
void TDimValuesFRM::Inverse(TxhTreeView *Tree) {
  Tree->Items().BeginUpdate();
  for (TTreeNode *Node = Tree->Items().GetFirstNode(); Node; Node = Node->GetNext())
    if (!Node->HasChildren())
      StoreCheck(Node, static_cast<TxhTreeNode *>(Node)->CheckState == cbUnchecked ? cbChecked : cbUnchecked);
  UpdateParentCheckStates(Tree);
  // A partly checked parent stays visible.
  for (TTreeNode *Node = Tree->Items().GetFirstNode(); Node; Node = Node->GetNext())
    SetMemberVisible(Node, static_cast<TxhTreeNode *>(Node)->CheckState != cbUnchecked, false);
  Tree->Items().EndUpdate();
}

// --- groups

void TDimValuesFRM::tbNewGroupClick() {
  // The group goes into FEditMembers, so that list must be the one the trees show before anything
  // is added.
  BeginEdit();
  auto *M = new TDimMember(xhNewGroupCaption.Localized());
  FEditMembers.Add(M);
  TTreeNode *Node = GroupTree->Items().AddChildObject(nullptr, QString(), M);
  StoreCheck(Node, cbChecked);
  GroupTree->SetSelected(Node);
  GroupTree->setFocus();
  // Opens the caption at once, so the new group can be named without a further step.
  GroupTree->StartEdit(Node);
}

// Moves the member selected on the left, with all below it, into the group dropped on. A drop on a
// member inside a group counts for that group; without a source or a group nothing happens.
void TDimValuesFRM::GroupTreeDragDrop() {
  TTreeNode *Source = Tr->Selected();
  TTreeNode *Group = TopLevelOf(GroupTree->DropTarget());
  if (!Source || !Group || !MemberOf(Group))
    return;
  BeginEdit();
  {
    // Both trees are told once, however many members move.
    const TUpdateScope<TTreeNodes> Members(&Tr->Items()), Groups(&GroupTree->Items());
    std::vector<TTreeNode *> Leaves;
    // Collected before anything moves, since the placing below works through a fixed list of
    // leaves.
    CollectLeaves(Source, Leaves);
    // Copies first, removal after: the copies are read from the members that DeleteEmptied frees.
    PlaceLeaves(GroupTree, Group, Leaves, nullptr);
    // The emptied member-tree nodes go, their members with them, last first:
    // each leaves its lists from their end.
    for (auto It = Leaves.rbegin(); It != Leaves.rend(); ++It)
      DeleteEmptied(Tr, *It, false);
    UpdateParentCheckStates(GroupTree);
    UpdateParentCheckStates(Tr);
  }
  Group->SetExpanded(true);
  GroupTree->setFocus();
}

// Copies each leaf with its ancestors under Top, or at the top level when Top is null; ancestors
// from Stop upwards are left out. Moving A/x and A/y to group G makes A and x for the first leaf;
// the second finds A again and adds only y. The originals stay until the caller deletes them.
void TDimValuesFRM::PlaceLeaves(TCustomTreeView *Tree, TTreeNode *Top, const std::vector<TTreeNode *> &Leaves,
                                TTreeNode *Stop) {
  // The nodes placed for the previous leaf's chain, top first, beside the nodes they copy:
  // leaves come in tree order, so the next one mostly shares them.
  std::vector<std::pair<TTreeNode *, TTreeNode *>> Placed;
  std::vector<TTreeNode *> Chain;
  for (TTreeNode *Leaf : Leaves) {
    Chain.clear();
    // Runs from the leaf upwards, so the chain is read from its end below to go top down.
    for (TTreeNode *N = Leaf; N && N != Stop; N = N->Parent())
      Chain.push_back(N);
    TTreeNode *Parent = Top;
    for (size_t Depth = 0; Depth < Chain.size(); ++Depth) {
      TTreeNode *From = Chain[Chain.size() - 1 - Depth];
      TTreeNode *Node = nullptr;
      // Ancestors are reused, first from the previous chain, then by a search for the same member
      // index. The leaf itself is not looked up and gets a new node.
      if (From != Leaf)
        Node = Depth < Placed.size() && Placed[Depth].first == From ? Placed[Depth].second
                                                                    : ChildWithIndex(Tree, Parent, MemberOf(From)->Index);
      if (!Node) {
        TDimMember *Copy;
        // Below a parent the copy joins that parent's member; at the top level it is a clone added
        // to the edited list. Members and nodes so keep the same shape.
        if (Parent) {
          Copy = MemberOf(Parent)->AddChild();
          Copy->Assign(*MemberOf(From));
        } else {
          Copy = MemberOf(From)->Clone();
          FEditMembers.Add(Copy);
        }
        Node = Tree->Items().AddChildObject(Parent, QString(), Copy);
      }
      // Drops the previous chain from this depth on, as its deeper nodes belong to another branch.
      // After A and x, the leaf A/y cuts the list back to A and adds y.
      Placed.resize(Depth);
      Placed.emplace_back(From, Node);
      Parent = Node;
    }
    // Parent has become the leaf's new node here, which takes over the check. The ancestors'
    // checks are left to the caller.
    StoreCheck(Parent, static_cast<TxhTreeNode *>(Leaf)->CheckState);
  }
}

// Drags members out of a group. A group itself has no parent and is not moved by dragging; an
// emptied group stays.
void TDimValuesFRM::TrDragDrop() {
  TTreeNode *Source = GroupTree->Selected();
  if (Source && Source->Parent())
    MoveOutOfGroup(Source, false);
  Tr->setFocus();
}

// For a member this takes it out of its group; for a group it moves all members out and then
// deletes the group, if it may be deleted.
void TDimValuesFRM::tbDeleteItemClick() {
  if (TTreeNode *Node = GroupTree->Selected())
    MoveOutOfGroup(Node, true);
  Tr->setFocus();
}

// Moves the leaves at or below Node back to the member tree. DeleteGroup matters only when Node is
// the group itself.
void TDimValuesFRM::MoveOutOfGroup(TTreeNode *Node, bool DeleteGroup) {
  BeginEdit();
  // Both trees are told once, however many members move.
  const TUpdateScope<TTreeNodes> Members(&Tr->Items()), Groups(&GroupTree->Items());
  TTreeNode *Group = TopLevelOf(Node);
  std::vector<TTreeNode *> Leaves;
  CollectLeaves(Node, Leaves);
  // An empty group has nothing to move.
  std::erase(Leaves, Group);
  // With no Top the chains land at the top level, and with Group as Stop the group's own node is
  // not rebuilt among the members.
  PlaceLeaves(Tr, nullptr, Leaves, Group);
  for (auto It = Leaves.rbegin(); It != Leaves.rend(); ++It)
    DeleteEmptied(GroupTree, *It, true);
  // Both trees need new parent checks, one having gained leaves and the other lost some.
  UpdateParentCheckStates(Tr);
  UpdateParentCheckStates(GroupTree);
  // The moved nodes were added behind their siblings, so the chosen order has to be set up again.
  Sort();
  // "Others" always stays, even emptied.
  TDimMember *G = MemberOf(Group);
  if (DeleteGroup && Node == Group && G && G->Index != TDimensionState::DefaultGroupIndex) {
    // The node goes first, because it reads its caption from the member freed next.
    GroupTree->Items().Delete(Group);
    FreeMember(G);
  }
}

// --- filter, keys, OK

void TDimValuesFRM::tbSwitchFilterPanelClick() {
  // The button has already switched when clicked arrives, so its state is the one wanted. Opening
  // starts with an empty filter text; the tree changes only when the filter is applied.
  const bool Show = tbSwitchFilterPanel->isChecked();
  FilterPanel->setVisible(Show);
  tbSwitchFilterPanel->setToolTip((Show ? xhHideFilterPanel : xhShowFilterPanel).Localized());
  if (Show) {
    FilterEdit->clear();
    FilterEdit->setFocus();
  }
}

void TDimValuesFRM::tbApplyFilterClick() { BuildTrees(FilterEdit->text()); }

// Enter in the filter field applies the filter instead of closing the dialog; in either tree it
// means OK. Handled keys go no further.
bool TDimValuesFRM::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent *>(Event)->key();
    auto *Tree = qobject_cast<TxhTreeView *>(Watched);
    if (Watched == FilterEdit && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
      tbApplyFilterClick();
      return true;
    }
    if (Tree && (Tree == Tr || Tree == GroupTree)) {
      switch (Key) {
      case Qt::Key_F2:
        // With a caption being edited in either tree, F2 is swallowed but starts no second edit.
        if (!Tr->IsEditing() && !GroupTree->IsEditing())
          Tree->StartEdit(Tree->Selected());
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: btnOkClick(); return true;
      case Qt::Key_Escape: btnCancelClick(); return true;
      default: break;
      }
    }
  }
  return TForm::eventFilter(Watched, Event);
}

// Writes the result into the state. Nothing is applied when Init never ran or the state is gone;
// the latter ends as Cancel.
void TDimValuesFRM::btnOkClick() {
  // Open caption edits end before the members are read, as OnEdited can still change a caption and
  // even start the copy.
  Tr->EndEdit(false);
  GroupTree->EndEdit(false);
  if (!FInitialized) {
    SetModalResult(mrOk);
    return;
  }
  // The copy was made from a tree that is gone or was built anew: nothing to apply.
  if (FWatch.Lost() || !FDimState) {
    SetModalResult(mrCancel);
    return;
  }
  if (FEditing)
    FDimState->Members().Assign(FEditMembers);
  else
    TakeMarks([](TDimMember *M) { return M; });
  // Rebuilt after the members have changed, so that the state's view and positions fit the new
  // list and flags, and before the sort type is applied.
  FDimState->RebuildMemberView();
  FDimState->ApplySortType();
  {
    // The batch lasts to the end of this block, so the changes of name, attribute and sort order
    // fall into it together.
    TDimensionStatesBatch Batch(FDimState->View()->DimensionStates());
    FDimState->SetDisplayName(DisplayNameEdit->text());
    // Without an attribute item chosen (or without attributes at all) the
    // display attribute stays as it is.
    const TDimension *Dim = FDimState->Dimension();
    if (Dim && Dim->Attributes.Count() > 0 && AttributeCombo->currentIndex() >= 0)
      FDimState->SetDisplayAttribute(AttributeCombo->currentText(), false);
    // Without a chosen item the index is -1 and becomes 0; the upper bound is the last item,
    // dsCustom.
    FDimState->SetSortType(TDimSortType(std::clamp(SortCombo->currentIndex(), 0, int(dsCustom))));
    FDimState->NotifyPropertiesChanged();
  }
  SetModalResult(mrOk);
}

void TDimValuesFRM::btnCancelClick() { SetModalResult(mrCancel); }

// Runs the dialog for State and returns its result; a null state gives mrNone without showing
// anything. The form lives on the stack, so its edits end with the call.
TModalResult ShowDimensionMembersDialog(TDimensionState *State) {
  if (!State)
    return mrNone;
  TDimValuesFRM Form;
  Form.Init(State);
  return ShowModalForm(Form);
}

TModalResult ShowDimensionMembersDialogAt(TDimensionState *State, const QPoint &ScreenPoint) {
  if (!State)
    return mrNone;
  TDimValuesFRM Form;
  // Replaces the placing over the owner form set in the constructor, so that the point given to
  // move holds when the form is shown.
  Form.SetPosition(poDesigned);
  Form.move(ScreenPoint);
  Form.Init(State);
  return ShowModalForm(Form);
}
