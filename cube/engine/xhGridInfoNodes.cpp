// What the grid, the chart and the exporters ask of the header trees: cell
// addresses and values of nodes and data cells, the data column's summary,
// opening and closing nodes with their pivot events, the hit tests over the
// rectangles of the current paint generation, and a member's attributes.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummaryStates.h"

#include <algorithm>

// --- cells

void TGridInfo::FillCellAddress(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int32_t *Address) const {
  const int A = ActiveCount();
  // Address must have room for ActiveCount() entries. A dimension that neither path passes through
  // stays at -1, its total.
  std::fill(Address, Address + A, -1);
  // The deepest node of each dimension on the way up decides; a total inside
  // its dimension's hierarchy stands for its parent's member.
  uint32_t Set = 0;
  for (const TLabelNode *Start : {RowNode, ColumnNode})
    for (const TLabelNode *N = Start; N; N = N->Parent()) {
      const int P = ActivePosition(N->DimID());
      if (P < 0 || (Set & (1u << P)))
        continue;
      // Marked even when the node turns out to be a total, so that a higher node of the same
      // dimension cannot overwrite the decision.
      Set |= 1u << P;
      const TLabelNode *M = N->MemberNode();
      Address[P] = M ? M->Member() : -1;
    }
}

// The result is the view's single shared buffer: the next call overwrites it, so a caller that
// needs two addresses at once must copy the first.
TIntegerArray &TGridInfo::GetCellAddress(const TLabelNode *RowNode, const TLabelNode *ColumnNode) {
  if (FCellAddress.Count() != ActiveCount()) {
    FCellAddress.Clear();
    FCellAddress.SetCount(ActiveCount());
  }
  FillCellAddress(RowNode, ColumnNode, static_cast<int32_t *>(FCellAddress.Data()));
  return FCellAddress;
}

// An index outside the grid yields a null node, and the dimensions of that side then read as
// totals.
TIntegerArray &TGridInfo::GetCellAddressAt(int DataRow, int DataColumn) {
  return GetCellAddress(GetRowNode(DataRow), GetColumnNode(DataColumn));
}

bool TGridInfo::GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary,
                             TFunction Function, TSubFunction SubFunction, double &Value) {
  // Without an active view the answer is false and Value is left as the caller set it.
  if (!IsActive() || !FGridSummaryArray)
    return false;
  return FGridSummaryArray->GetCellValue(RowNode, ColumnNode, Summary, Function, SubFunction, Value);
}

// Reads a value by address instead of by nodes, for plain functions only, as no sub-function is
// applied. The address must have one entry for each active dimension, in the order of the active
// list.
bool TGridInfo::SummaryValue(int Summary, TFunction Function, const TIntegerArray &Address, double &Value) {
  if (!IsActive() || !FSummaryStates || Summary < 0 || Summary >= FSummarySettings->Count())
    return false;
  TSummaryInfo *Info = FSummarySettings->Items(Summary);
  // A calculated summary has a single value, offered under stSum; any other function reports no
  // value.
  if (Info->IsCalculated())
    return Function == stSum && Info->GetValue(&Address, Function, Value);
  TSummaryState *State = Info->SummaryState();
  return State && Address.Count() == ActiveCount() &&
         FSummaryStates->GetAggregate(*State, static_cast<const int32_t *>(Address.Data()), Function, Value);
}

void TGridInfo::GetColumnSummary(int DataColumn, int &Summary, TFunction &Function, TSubFunction &SubFunction) const {
  const TSubLevelNode *Node = GetColumnSubLevelNode(DataColumn);
  // Throws before any output is written, so callers that cannot be sure of the column test
  // GetColumnSubLevelNode first, as BuildColoredCells does.
  if (!Node)
    throw Exception(CubeTexts::xhWrongColumnValue.Localized());
  Summary = Node->SummaryIndex();
  Function = Node->Function();
  SubFunction = Node->SubFunction();
}

TLabelNode *TGridInfo::GetRowNode(int DataRow) const {
  return DataRow >= 0 && size_t(DataRow) < FRowLeaves.size() ? FRowLeaves[size_t(DataRow)] : nullptr;
}

TSubLevelNode *TGridInfo::GetColumnSubLevelNode(int DataColumn) const {
  return DataColumn >= 0 && size_t(DataColumn) < FDataColumns.size() ? FDataColumns[size_t(DataColumn)] : nullptr;
}

TLabelNode *TGridInfo::GetColumnNode(int DataColumn) const {
  const TSubLevelNode *Node = GetColumnSubLevelNode(DataColumn);
  // Null has two meanings here: no such data column, or a data column that stands under no column
  // label.
  return Node ? Node->ColumnNode() : nullptr;
}

// --- opening and closing

bool TGridInfo::PivotNode(TLabelNode *Node, TPivotAction Action) {
  // Describes the coming change in FPivotArgs, which all pivot actions share, and asks the
  // handlers. Callers touch the tree only when the result is true.
  FPivotArgs.Reset();
  FPivotArgs.Allow = true;
  FPivotArgs.Action = Action;
  FPivotArgs.DimState = Node->DimState();
  FPivotArgs.Node = Node;
  FPivotArgs.MemberPosition = Node->Member();
  if (!Node->IsTotal() && (BeforePivot || AfterPivot)) // made only for a handler: O(depth)
    FPivotArgs.MemberFullName = Node->DimState()->MemberAt(Node->Member())->FullName();
  return FireBeforePivot();
}

void TGridInfo::ExpandNode(TLabelNode *Node, bool Children) {
  // Children chooses what to open: the node's own hierarchy level, or the next dimension. Without
  // the button for that choice the call does nothing.
  if (!IsActive() || !Node || Node->IsExpanded() || !(Children ? Node->HierarchyButton() : Node->NextButton()))
    return;
  if (!PivotNode(Node, TPivotAction::ExpandNode))
    return;
  // Copied before the tree changes, so that the event after the update does not have to read Node.
  const int DimID = Node->DimID(), Member = Node->Member();
  {
    // The block ends the update before OnExpandDimValue and FireAfterPivot run, so handlers are
    // called outside it.
    TGridUpdate Update(this, TViewChange::NodeToggled, TRelayFlag::KeepScrollPosition);
    OpenNode(Node, Children, true);
  }
  if (OnExpandDimValue)
    OnExpandDimValue(OwnerGrid(), DimID, Member, true);
  FireAfterPivot();
}

void TGridInfo::CollapseNode(TLabelNode *Node) {
  if (!IsActive() || !Node || !Node->IsExpanded())
    return;
  if (!PivotNode(Node, TPivotAction::CollapseNode))
    return;
  const int DimID = Node->DimID(), Member = Node->Member();
  {
    TGridUpdate Update(this, TViewChange::NodeToggled, TRelayFlag::KeepScrollPosition);
    CloseNode(Node);
  }
  if (OnExpandDimValue)
    OnExpandDimValue(OwnerGrid(), DimID, Member, false);
  FireAfterPivot();
}

void TGridInfo::ExpandAllNodes(TDimensionState *State) {
  if (!IsActive() || !State || (State->Group() != dgRow && State->Group() != dgCol))
    return;
  const TIntegerArray &Dims = GroupDims(State->Group());
  TLabelNodes *Tree = State->Group() == dgRow ? FRowTree.get() : FColumnTree.get();
  // A flat dimension that comes last in its area has nothing beneath its members to open.
  if (!Tree || (Dims.IndexOf(State->DimID()) == Dims.Count() - 1 && State->Depth() <= 1))
    return;
  // One update spans the whole walk, while the pivot events still fire for each node.
  TGridUpdate Update(this, TViewChange::SortAll);
  // In tree order; a hierarchy opened here has its new children handled in turn (a
  // stack of our own: the hierarchy may be thousands of levels deep).
  std::vector<std::pair<TLabelNodes *, int32_t>> Stack{{Tree, 0}};
  while (!Stack.empty()) {
    // List and Next refer into the vector, so neither may be used after the emplace_back below,
    // which can move its elements. Next is therefore advanced while N is fetched.
    auto &[List, Next] = Stack.back();
    if (Next >= List->Count()) {
      Stack.pop_back();
      continue;
    }
    TLabelNode *N = List->Items(Next++);
    if (N->DimState() == State && !N->IsExpanded() && N->CanExpand() && PivotNode(N, TPivotAction::ExpandNode)) {
      // The node's own hierarchy goes before the next dimension when it has both buttons.
      OpenNode(N, N->HierarchyButton() != nullptr);
      FireAfterPivot();
    }
    // Comes after OpenNode so that children created just now are visited too; this is how deeper
    // levels of the same dimension get opened.
    if (N->Children())
      Stack.emplace_back(N->Children(), 0);
  }
}

void TGridInfo::CollapseAllNodes(TDimensionState *State) {
  if (!IsActive() || !State || (State->Group() != dgRow && State->Group() != dgCol))
    return;
  TLabelNodes *Tree = State->Group() == dgRow ? FRowTree.get() : FColumnTree.get();
  if (!Tree)
    return;
  TGridUpdate Update(this, TViewChange::SortAll);
  // Each list from its end, as before; the nodes below a closed one go with it.
  std::vector<std::pair<TLabelNodes *, int32_t>> Stack{{Tree, Tree->Count() - 1}};
  while (!Stack.empty()) {
    auto &[List, Next] = Stack.back();
    if (Next < 0) {
      Stack.pop_back();
      continue;
    }
    TLabelNode *N = List->Items(Next--);
    // A node whose closing a handler refuses falls to the other branch, so open nodes of this
    // dimension below it are still offered for closing.
    if (N->DimState() == State && N->IsExpanded() && PivotNode(N, TPivotAction::CollapseNode)) {
      CloseNode(N);
      FireAfterPivot();
    } else if (N->Children()) {
      Stack.emplace_back(N->Children(), N->Children()->Count() - 1);
    }
  }
}

// --- hit tests

uint32_t TGridInfo::NewPaintGeneration() {
  // Zero is kept for "never painted", which the hit tests reject, so the counter goes from
  // 4294967295 to 1.
  if (++FPaintGeneration == 0)
    FPaintGeneration = 1;
  return FPaintGeneration;
}

namespace {
// The first node in tree order holding the point, among the siblings whose
// leaves meet the painted band, descending where a node itself does not hold it.
template <class TNode, class TList>
TNode *FindInBand(const TList *List, const TPaintBand &Band, int X, int Y, uint32_t Generation) {
  // The binary search relies on siblings being in leaf order. With siblings over leaves 0-2, 3-5
  // and 6-9 and a band of 4 to 7, it starts at the second, and the loop ends after the third.
  auto It = std::partition_point(List->begin(), List->end(),
                                 [&](const TNode *N) { return N->LastLeaf() < Band.First; });
  for (; It != List->end() && (*It)->FirstLeaf() <= Band.Last; ++It) {
    TNode *N = *It;
    if (N->Holds(X, Y, Generation))
      return N;
    if (N->Children())
      if (TNode *Found = FindInBand<TNode>(N->Children(), Band, X, Y, Generation))
        return Found;
  }
  return nullptr;
}
} // namespace

TLabelNode *TGridInfo::FindLabelNodeAt(TLabelNodes *Tree, int X, int Y, TGridButton **Button) const {
  // Cleared first, so a miss or a hit outside both buttons leaves null rather than the caller's
  // old value.
  if (Button)
    *Button = nullptr;
  // Rectangles from an earlier paint no longer match the screen, so a tree not painted in the
  // current generation gives no hit.
  if (!Tree || Tree->Root()->Band().Generation != FPaintGeneration || FPaintGeneration == 0)
    return nullptr;
  TLabelNode *N = FindInBand<TLabelNode>(Tree, Tree->Root()->Band(), X, Y, FPaintGeneration);
  if (N && Button) {
    if (N->NextButton() && N->NextButton()->Holds(X, Y))
      *Button = N->NextButton();
    else if (N->HierarchyButton() && N->HierarchyButton()->Holds(X, Y))
      *Button = N->HierarchyButton();
  }
  return N;
}

TSubLevelNode *TGridInfo::FindSubLevelNodeAt(TSubLevelNodes *Tree, int X, int Y) const {
  // The same test as for the label tree: the band is usable only if this tree was painted in the
  // current generation.
  if (!Tree || Tree->Root()->Band().Generation != FPaintGeneration || FPaintGeneration == 0)
    return nullptr;
  return FindInBand<TSubLevelNode>(Tree, Tree->Root()->Band(), X, Y, FPaintGeneration);
}

TCaptionNode *TGridInfo::FindCaptionNodeAt(const TCaptionNodes *List, int X, int Y) const {
  // Captions form a flat list without a band, so each is tested in turn against the current
  // generation.
  if (List)
    for (TCaptionNode *C : *List)
      if (C->Holds(X, Y, FPaintGeneration))
        return C;
  return nullptr;
}

// --- attributes

bool TGridInfo::GetNodeAttributes(const TLabelNode *Node, std::unique_ptr<TWideStringArray> &Names,
                                  std::unique_ptr<TWideStringArray> &Values) const {
  // Both results are emptied first, so the caller holds null pointers whenever the answer is
  // false.
  Names.reset();
  Values.reset();
  if (!Node || Node->IsTotal())
    return false;
  const TAttributeList &Attributes = Node->DimState()->Dimension()->Attributes;
  // A single attribute is not enough for a list; at least two are needed.
  if (Attributes.Count() < 2)
    return false;
  // Attribute values are stored by member index, which is not the node's position in the view, so
  // the position has to be translated.
  const int32_t Index = Node->DimState()->MemberIndexAt(Node->Member());
  Names = std::make_unique<TWideStringArray>();
  Values = std::make_unique<TWideStringArray>();
  for (int32_t I = 0; I < Attributes.Count(); ++I) {
    Names->Add(Attributes.Strings(I));
    const TWideStringArray *V = Attributes.ValuesAt(I);
    // A missing list or value gets a placeholder text, so Names and Values stay equally long and
    // can be read in pairs.
    Values->Add(V && Index >= 0 && Index < V->Count() ? V->Strings(Index)
                                                       : CubeTexts::xhUndefinedAttribute.Localized());
  }
  return true;
}
