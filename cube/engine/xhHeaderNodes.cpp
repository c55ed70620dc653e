// The node classes of the header trees: what a node tells of itself and the
// rectangles the grid stamps on the nodes it paints.

#include "cube/engine/xhHeaderNodes.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"

#include <vector>

// --- TLabelNode

TLabelNode::TLabelNode(TLabelNodes *Siblings, TDimensionState *State, int DimIndex, int Member, int Level)
    : FSiblings(Siblings), FState(State), FDimIndex(DimIndex), FMember(Member),
      FMemberIndex(Member >= 0 ? State->MemberIndexAt(Member) : -1), FLevel(Level),
      FNameHash(Member >= 0 ? State->MemberAt(Member)->NameHash : 0) {}

TLabelNode::~TLabelNode() {
  // The subtree goes list by list: freeing node by node would recurse once a level,
  // and an opened hierarchy may be thousands of levels deep.
  std::vector<std::unique_ptr<TLabelNodes>> Lists;
  if (FChildren)
    Lists.push_back(std::move(FChildren));
  while (!Lists.empty()) {
    std::unique_ptr<TLabelNodes> List = std::move(Lists.back());
    Lists.pop_back();
    // Children are moved out before List is freed at the end of the pass, so the destructors of
    // its nodes find nothing left to descend into.
    for (TLabelNode *N : *List)
      if (N->FChildren)
        Lists.push_back(std::move(N->FChildren));
  }
}

int TLabelNode::DimID() const { return FState->DimID(); }

// A node keeps no parent pointer of its own: all siblings share the one held by their list, nil at
// the top.
TLabelNode *TLabelNode::Parent() const { return FSiblings->Parent(); }

bool TLabelNode::HasChildren() const { return FChildren && FChildren->Count() > 0; }

// A negative FMember stands for no member and must not reach MemberAt, hence the order of the
// test.
bool TLabelNode::IsGroup() const { return FMember >= 0 && FState->MemberAt(FMember)->IsGroup; }

// The node itself counts, not only its ancestors, and the walk goes on into the dimensions above
// it.
bool TLabelNode::HasGroupInPath() const {
  for (const TLabelNode *N = this; N; N = N->Parent())
    if (N->IsGroup())
      return true;
  return false;
}

QString TLabelNode::GetCaption() const {
  return IsTotal() ? CubeTexts::xhTotalCaption.Localized() : FState->GetMemberCaption(FMember);
}

// Climbs from a total to the member it sums up, but only within the same dimension. A total below
// member X of its own dimension gives X; one directly below a node of another dimension, or at the
// top, gives nil. A node that is no total gives itself.
const TLabelNode *TLabelNode::MemberNode() const {
  const TLabelNode *N = this;
  while (N && N->IsTotal()) {
    const TLabelNode *P = N->Parent();
    N = P && P->FState == N->FState ? P : nullptr;
  }
  return N;
}

void TLabelNode::SetRect(const TRect &R, uint32_t Generation) {
  FRect = R;
  FGeneration = Generation;
  // Only leaves are noted in the band, under their leaf number and the same generation as the
  // rectangle. The band belongs to the root list, so leaves of any depth report to one place.
  if (IsLeaf())
    FSiblings->Root()->Band().Note(FLeafNumber, Generation);
}

// --- TLabelNodes

TLabelNodes::TLabelNodes(TDimGroup Group) : FRoot(this), FGroup(Group) {}

// The root is copied from the parent's list, so every list reaches it in one step however deep it
// lies. Parent must not be nil and must already sit in a list.
TLabelNodes::TLabelNodes(TLabelNode *Parent) : FParent(Parent), FRoot(Parent->Siblings()->Root()) {}

// --- TCaptionNode

int TCaptionNode::DimID() const { return FState->DimID(); }

QString TCaptionNode::GetCaption() const { return FState->DisplayName(); }

// --- TSubLevelNode

TSubLevelNode::TSubLevelNode(TGridInfo *View, TSubLevelNodes *Siblings, TLabelNode *ColumnNode,
                             TSubLevelNodeType Type, int SummaryIndex, TSummaryInfo *Summary, TFunction Function,
                             TSubFunction SubFunction)
    : FView(View), FSiblings(Siblings), FColumnNode(ColumnNode), FType(Type), FSummaryIndex(SummaryIndex),
      FSummary(Summary), FFunction(Function), FSubFunction(SubFunction) {}

TSubLevelNode::~TSubLevelNode() = default;

TSubLevelNode *TSubLevelNode::Parent() const { return FSiblings->Parent(); }

QString TSubLevelNode::GetCaption() const {
  switch (FType) {
  case ltSummary: return FSummary->DisplayName().isEmpty() ? FSummary->FieldName() : FSummary->DisplayName();
  case ltFunction:
    // A calculated summary shows one fixed caption here, whatever FFunction holds.
    if (FSummary->IsCalculated())
      return CubeTexts::xhstCalculated.Localized();
    // The view's own definitions come first; the general caption serves only functions they do not
    // contain.
    if (const TFunctionDef *Def = FView->FunctionDefs()->FindByFunction(FFunction))
      return Def->DisplayName();
    return SummaryTypeCaption(FFunction);
  case ltSubFunction:
    // The variant doubles as an index into the view's definitions, so one at or past their count
    // falls back to the general caption.
    if (FSubFunction < FView->SubFunctionDefs()->Count())
      return FView->SubFunctionDefs()->Items(FSubFunction)->DisplayName();
    return SecondarySummaryTypeCaption(FSubFunction);
  }
  return QString();
}

void TSubLevelNode::SetRect(const TRect &R, uint32_t Generation) {
  FRect = R;
  FGeneration = Generation;
  // As with label nodes, only leaves reach the root's band, here under FFirstLeaf.
  if (IsLeaf())
    FSiblings->Root()->Band().Note(FFirstLeaf, Generation);
}

TSubLevelNodes::TSubLevelNodes(TSubLevelNode *Parent) : FParent(Parent), FRoot(Parent->Siblings()->Root()) {}

// --- TOpenDimNode

TOpenDimNode::TOpenDimNode() : Children(std::make_unique<TOpenDimNodes>()) {}

TOpenDimNode::~TOpenDimNode() {
  // As for the label nodes: list by list, never a recursion per level.
  std::vector<std::unique_ptr<TOpenDimNodes>> Lists;
  if (Children)
    Lists.push_back(std::move(Children));
  while (!Lists.empty()) {
    std::unique_ptr<TOpenDimNodes> List = std::move(Lists.back());
    Lists.pop_back();
    // Every node is created with a list, so empty ones are common; they are left to go with their
    // node. Once a list is moved out its pointer is nil, which the node's own destructor tests
    // for.
    for (int32_t I = 0; I < List->Count(); ++I)
      if (TOpenDimNode *N = List->Items(I); N->Children && N->Children->Count() > 0)
        Lists.push_back(std::move(N->Children));
  }
}
