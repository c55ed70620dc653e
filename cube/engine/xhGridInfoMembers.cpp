// Orders and member operations on the header trees: sibling lists by the
// members' display order, the rows by the values of one data column, hiding,
// grouping and showing members from a node, and the cells a data cell is
// compared with.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <climits>

void ColumnPathOf(const TLabelNode *Node, TIntegerArray &Path) {
  Path.Clear();
  if (!Node)
    return;
  Path.SetCount(Node->HeaderOffset() + 1);
  Path.Fill(-1);
  for (const TLabelNode *N = Node; N; N = N->Parent())
    if (N->HeaderOffset() < Path.Count())
      Path.SetItems(N->HeaderOffset(), N->Member());
}

bool TValueSortData::MatchesNode(const TLabelNode *Node) const {
  TIntegerArray Path;
  ColumnPathOf(Node, Path);
  if (Path.Count() != ColumnPath.Count())
    return false;
  for (int32_t I = 0; I < Path.Count(); ++I)
    if (Path.Items(I) != ColumnPath.Items(I))
      return false;
  return true;
}

namespace {
// Every sibling list of a tree (the top-level list first).
template <class TFn> void ForEachSiblingList(TLabelNodes *Tree, TFn &&Fn) {
  std::vector<TLabelNodes *> Lists;
  if (Tree)
    Lists.push_back(Tree);
  while (!Lists.empty()) {
    TLabelNodes *List = Lists.back();
    Lists.pop_back();
    Fn(*List);
    for (TLabelNode *N : *List)
      if (N->Children())
        Lists.push_back(N->Children());
  }
}

TLabelNode **Nodes(TLabelNodes &List) { return static_cast<TLabelNode **>(List.Data()); }

// Where a total goes among members ordered by Key: first with taFirst, else last.
int64_t TotalKey(const TLabelNode *N) { return N->DimState()->TotalAppearance() == taFirst ? -1 : INT64_MAX; }
} // namespace

// --- orders

void TGridInfo::SortByMembers(TLabelNodes *Tree) {
  ForEachSiblingList(Tree, [](TLabelNodes &List) {
    if (List.Count() < 2)
      return;
    auto Key = [](const TLabelNode *N) { return N->IsTotal() ? TotalKey(N) : N->DimState()->Rank(N->Member()); };
    std::sort(Nodes(List), Nodes(List) + List.Count(),
              [&](const TLabelNode *A, const TLabelNode *B) { return Key(A) < Key(B); });
  });
}

bool TGridInfo::ApplyValueSort() {
  if (FValueSort.State > 1 || !FRowTree || FRowLeaves.empty())
    return false;
  const TSubLevelNode *Column = nullptr;
  for (const TSubLevelNode *N : FDataColumns)
    if (N->SubFunction() == FValueSort.SubFunction && N->Function() == FValueSort.Function &&
        WideSameText(N->Summary()->FieldName(), FValueSort.FieldName) && FValueSort.MatchesNode(N->ColumnNode())) {
      Column = N;
      break;
    }
  if (!Column)
    return false;
  // One value per row node, by pre-order number.
  std::vector<double> Values(FRowNodes.size());
  std::vector<uint8_t> Has(FRowNodes.size());
  for (const TLabelNode *N : FRowNodes)
    Has[size_t(N->PreOrder())] = GetCellValue(N, Column->ColumnNode(), Column->SummaryIndex(), Column->Function(),
                                              Column->SubFunction(), Values[size_t(N->PreOrder())]);
  const bool Descending = FValueSort.State == 1;
  // A node without a value before one with, the smaller value first, then the
  // larger database order first; descending reverses all three.
  auto Compare = [&](const TLabelNode *A, const TLabelNode *B) {
    const size_t I = size_t(A->PreOrder()), J = size_t(B->PreOrder());
    int C;
    if (!Has[I] || !Has[J])
      C = int(Has[I]) - int(Has[J]);
    else if (Values[I] != Values[J])
      C = Values[I] < Values[J] ? -1 : 1;
    else {
      const int32_t DI = A->DimState()->MemberAt(A->Member())->DBOrder;
      const int32_t DJ = B->DimState()->MemberAt(B->Member())->DBOrder;
      C = DI > DJ ? -1 : DI < DJ ? 1 : 0;
    }
    return Descending ? -C : C;
  };
  ForEachSiblingList(FRowTree.get(), [&](TLabelNodes &List) {
    if (List.Count() < 2)
      return;
    std::stable_sort(Nodes(List), Nodes(List) + List.Count(), [&](const TLabelNode *A, const TLabelNode *B) {
      if (A->IsTotal() || B->IsTotal())
        return (A->IsTotal() ? TotalKey(A) : 0) < (B->IsTotal() ? TotalKey(B) : 0);
      return Compare(A, B) < 0;
    });
  });
  return true;
}

void TGridInfo::SortTrees() {
  SortByMembers(FRowTree.get());
  SortByMembers(FColumnTree.get());
  Relayout();
  if (ApplyValueSort()) {
    NumberTree(dgRow);
    FGridSummaryArray->ClearData();
  }
}

void TGridInfo::SortByColumnNode(TSubLevelNode *Node) {
  if (!IsActive() || !Node)
    return;
  while (Node->Children() && Node->Children()->Count() > 0)
    Node = Node->Children()->Items(0);
  TIntegerArray Path;
  ColumnPathOf(Node->ColumnNode(), Path);
  FValueSort.Choose(Path, Node->Summary()->FieldName(), Node->Function(), Node->SubFunction());
  TGridUpdate Update(this, TViewChange::SortRows);
}

// --- members from nodes

namespace {
// The node whose member an operation acts on: a total stands for its parent
// (of whatever dimension: the total row is the parent's), a top-level total for none.
const TLabelNode *OperatedNode(const TLabelNode *Node) { return Node && Node->IsTotal() ? Node->Parent() : Node; }
} // namespace

void TGridInfo::HideNode(TLabelNode *Node) {
  const TLabelNode *M = OperatedNode(Node);
  if (!IsActive() || !M)
    return;
  TDimensionStatesBatch Batch(FDimensionStates.get());
  M->DimState()->SetMemberVisible(M->Member(), false);
}

namespace {
// The members of the siblings after the node a total stands for, totals left out.
std::vector<int32_t> FollowingMembers(const TLabelNode *M) {
  std::vector<int32_t> Positions;
  const TLabelNodes &List = *M->Siblings();
  for (int32_t I = List.IndexOf(M) + 1; I < List.Count(); ++I)
    if (!List.Items(I)->IsTotal())
      Positions.push_back(List.Items(I)->Member());
  return Positions;
}
} // namespace

void TGridInfo::HideFollowingSiblings(TLabelNode *Node) {
  const TLabelNode *M = OperatedNode(Node);
  if (!IsActive() || !M)
    return;
  TDimensionState *State = M->DimState();
  const std::vector<int32_t> Positions = FollowingMembers(M);
  TDimensionStatesBatch Batch(FDimensionStates.get());
  for (int32_t P : Positions)
    State->SetMemberVisible(P, false);
}

void TGridInfo::GroupFollowingSiblings(TLabelNode *Node, int Group) {
  const TLabelNode *M = OperatedNode(Node);
  if (!IsActive() || !M)
    return;
  M->DimState()->MoveMembersToGroup(FollowingMembers(M), Group);
}

void TGridInfo::MoveNodeToGroup(TLabelNode *Node, int Group) {
  const TLabelNode *M = OperatedNode(Node);
  if (!IsActive() || !M || M->DimState()->MemberAt(M->Member())->IsInGroup())
    return;
  M->DimState()->MoveMemberToGroup(M->Member(), Group);
}

void TGridInfo::ShowOnlyNode(TLabelNode *Node) {
  const TLabelNode *M = OperatedNode(Node);
  if (!IsActive() || !M)
    return;
  TDimensionStatesBatch Batch(FDimensionStates.get());
  M->DimState()->ShowOnlyMember(M->Member());
}

// --- coloured cells

void TGridInfo::BuildColoredCells(int DataRow, int DataColumn) {
  FColoredCells.Clear();
  FColoredCells.MinValue = FColoredCells.MaxValue = 0;
  if (!IsActive() || !GetColumnSubLevelNode(DataColumn) || DataRow < 0 || DataRow >= DataRowCount())
    return;
  int Summary;
  TFunction Function;
  TSubFunction Sub;
  GetColumnSummary(DataColumn, Summary, Function, Sub);
  const bool ByRow = Sub == sstRankByRow || Sub == sstPercentByRow || Sub == sstCompareWithPrevByRow ||
                     Sub == sstCumulativeSumByRow;
  // The leaves compared with Leaf: those of its siblings (itself included),
  // where a total leaf stands for its parent. A total is never compared with the
  // members it sums, at any level: the grand total among the top members has no peers
  // and leaves the set empty.
  auto Compared = [](const TLabelNode *Leaf) {
    std::vector<const TLabelNode *> Result;
    if (!Leaf) {
      Result.push_back(nullptr);
      return Result;
    }
    if (Leaf->IsTotal() && !Leaf->Parent())
      return Result;
    const TLabelNode *N = Leaf->IsTotal() ? Leaf->Parent() : Leaf;
    for (const TLabelNode *S : *N->Siblings()) {
      if (S->IsTotal())
        continue;
      if (S->IsLeaf())
        Result.push_back(S);
      else
        for (const TLabelNode *C : *S->Children())
          if (C->IsTotal() && C->IsLeaf())
            Result.push_back(C);
    }
    return Result;
  };
  std::vector<std::pair<int32_t, int32_t>> Cells;
  if (ByRow) {
    const TLabelNode *Leaf = GetColumnNode(DataColumn);
    const int Offset = Leaf ? DataColumn - FirstDataColumn(Leaf) : 0;
    for (const TLabelNode *X : Compared(Leaf))
      Cells.emplace_back(X ? FirstDataColumn(X) + Offset : DataColumn, DataRow);
  } else {
    for (const TLabelNode *X : Compared(GetRowNode(DataRow)))
      Cells.emplace_back(DataColumn, X ? X->LeafNumber() : DataRow);
  }
  bool Any = false;
  for (auto [Col, Row] : Cells) {
    double V;
    if (!GetCellValue(GetRowNode(Row), GetColumnNode(Col), Summary, Function, Sub, V))
      continue;
    FColoredCells.AddCell(Col, Row);
    FColoredCells.MinValue = Any ? std::min(FColoredCells.MinValue, V) : V;
    FColoredCells.MaxValue = Any ? std::max(FColoredCells.MaxValue, V) : V;
    Any = true;
  }
}
