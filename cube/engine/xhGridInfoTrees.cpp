// The header trees of the view: building them from the layout with the
// members that have data (or are merely visible, with ShowAbsentTuples),
// opening and closing nodes, re-opening the nodes that were open before a
// rebuild, numbering and measuring, the caption nodes and the sub-level tree
// with the grid summary array.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummaryStates.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

namespace {

// Calls Fn for every node of a tree in pre-order (an explicit stack: opened
// hierarchies may be deep).
template <class TFn> void ForEachLabelNode(TLabelNodes *Tree, TFn &&Fn) {
  if (!Tree)
    return;
  std::vector<std::pair<TLabelNodes *, int32_t>> Stack{{Tree, 0}};
  while (!Stack.empty()) {
    auto &[List, Next] = Stack.back();
    if (Next >= List->Count()) {
      Stack.pop_back();
      continue;
    }
    TLabelNode *N = List->Items(Next++);
    Fn(N);
    if (N->Children() && N->Children()->Count() > 0)
      Stack.emplace_back(N->Children(), 0);
  }
}

// Siblings in tree order (their members' view positions), whatever order the
// list is sorted in.
bool BeforeInTree(const TLabelNode *A, const TLabelNode *B) { return A->Member() < B->Member(); }

} // namespace

const TIntegerArray &TGridInfo::GroupDims(TDimGroup Group) const {
  return Group == dgRow ? FRowDimensions : FColumnDimensions;
}

void TGridInfo::ReleaseTrees() {
  FGridSummaryArray.reset();
  FSubLevelTree.reset();
  FDataColumns.clear();
  FRowCaptions.reset();
  FColumnCaptions.reset();
  FRowLeaves.clear();
  FColumnLeaves.clear();
  FRowNodes.clear();
  FColumnNodes.clear();
  FShownRows.Clear();
  FShownColumns.Clear();
  FRowTree.reset();
  FColumnTree.reset();
  FColoredCells.Clear();
}

void TGridInfo::UpdateHeaderTrees(TViewChange Code) {
  switch (Code) {
  case TViewChange::Relayout: Relayout(); break;
  case TViewChange::SubLevels: BuildSubLevels(); break;
  case TViewChange::NodeToggled:
  case TViewChange::SortRows:
  case TViewChange::SortColumns:
  case TViewChange::SortAll: SortTrees(); break;
  default:
    BuildTrees();
    SortTrees();
  }
}

// --- building

std::unique_ptr<TOpenDimNodes> OpenNodesOf(const TLabelNodes *Tree) {
  auto Saved = std::make_unique<TOpenDimNodes>();
  if (!Tree)
    return Saved;
  // The opened nodes copied list by list (a stack of our own: hierarchies may be deep).
  struct TFrame {
    const TLabelNodes *List;
    TOpenDimNodes *Out;
    TOpenDimNode *Parent;
  };
  std::vector<TFrame> Work{{Tree, Saved.get(), nullptr}};
  std::vector<TLabelNode *> Opened;
  while (!Work.empty()) {
    const TFrame F = Work.back();
    Work.pop_back();
    // In tree order (by member view position), not as the list is sorted: a
    // file names members by a hash that siblings may share, and the k-th
    // saved node of a hash is read as the k-th sibling of that hash in tree order.
    Opened.clear();
    for (TLabelNode *N : *F.List)
      if (N->IsExpanded())
        Opened.push_back(N);
    std::stable_sort(Opened.begin(), Opened.end(), BeforeInTree);
    for (TLabelNode *N : Opened) {
      auto *S = new TOpenDimNode;
      S->Parent = F.Parent;
      // By the keys the node was made with: the state may hold another dimension's by now.
      const TMemberKeys *Keys = Tree->KeysOf(N->DimID());
      S->Id = Keys ? Keys->IdOf(N->MemberIndex()) : TMemberId();
      S->Member = N->Member();
      S->HeaderOffsetPlus1 = N->HeaderOffset() + 1;
      S->DimID = N->DimID();
      S->HierarchyOpened = N->HierarchyOpened();
      S->NameHashValid = true;
      S->NameHash = N->NameHash();
      F.Out->Add(S);
      if (N->Children())
        Work.push_back(TFrame{N->Children(), S->Children.get(), S});
    }
  }
  return Saved;
}

void TGridInfo::SaveOpenNodes() {
  FOpenRowNodes = OpenNodesOf(FRowTree.get());
  FOpenColumnNodes = OpenNodesOf(FColumnTree.get());
}

void TGridInfo::BuildTrees() {
  if (!FKeepOpenNodes || !FOpenRowNodes || !FOpenColumnNodes)
    SaveOpenNodes();
  FKeepOpenNodes = false;
  ReleaseTrees();
  FRowTree = BuildTree(dgRow, FOpenRowNodes.get());
  FColumnTree = BuildTree(dgCol, FOpenColumnNodes.get());
}

std::unique_ptr<TLabelNodes> TGridInfo::BuildTree(TDimGroup Group, TOpenDimNodes *Saved) {
  const TIntegerArray &Dims = GroupDims(Group);
  if (Dims.Count() == 0)
    return nullptr;
  auto Tree = std::make_unique<TLabelNodes>(Group);
  for (int32_t I = 0; I < Dims.Count(); ++I) {
    const int DimID = Dims.Items(I);
    if (size_t(DimID) >= Tree->FKeys.size())
      Tree->FKeys.resize(size_t(DimID) + 1);
    Tree->FKeys[size_t(DimID)] = DimensionState(DimID)->MemberKeys();
  }
  FNodeAddress.assign(size_t(ActiveCount()), -1);
  AddNodes(*Tree, Dims, 0, DimensionState(Dims.Items(0))->TopLevelPositions(), 1);
  if (Saved)
    ReopenNodes(Tree.get(), *Saved);
  return Tree;
}

void TGridInfo::AddNodes(TLabelNodes &List, const TIntegerArray &Dims, int DimIndex,
                         const std::vector<int32_t> &Positions, int Level) {
  TDimensionState *State = DimensionState(Dims.Items(DimIndex));
  const size_t A = size_t(ActivePosition(State->DimID()));
  int32_t *Address = FNodeAddress.data();
  // The total keeps the address of the list's parent: all members of the
  // dimension, or inside a hierarchy the parent's member.
  const int32_t Total = Address[A];
  auto Shown = [&](int32_t P) {
    if (!FShowAbsentTuples)
      return HasData(Address);
    return State->IsIncluded(P) && (!State->MemberAt(P)->IsGroup || State->ChildCount(P) > 0);
  };
  std::vector<TLabelNode *> Members;
  for (int32_t P : Positions) {
    Address[A] = P;
    if (Shown(P))
      Members.push_back(new TLabelNode(&List, State, DimIndex, P, Level));
  }
  Address[A] = Total;
  // Without data the total has no value either; shown merely for being
  // visible, it still needs a member to stand for.
  const bool WithTotal = State->TotalAppearance() != taInvisible &&
                         (FShowAbsentTuples ? !Members.empty() : HasData(Address));
  auto AddTotal = [&] {
    if (WithTotal)
      List.Add(new TLabelNode(&List, State, DimIndex, -1, Level));
  };
  if (State->TotalAppearance() == taFirst)
    AddTotal();
  for (TLabelNode *N : Members)
    List.Add(N);
  if (State->TotalAppearance() == taLast)
    AddTotal();
  for (TLabelNode *N : List)
    MakeButtons(N);
}

void TGridInfo::MakeButtons(TLabelNode *Node) {
  Node->FNextButton.reset();
  Node->FHierarchyButton.reset();
  if (Node->IsTotal())
    return;
  const TIntegerArray &Dims = GroupDims(Node->Siblings()->Group());
  const int Next = Node->DimIndex() + 1;
  if (Next < Dims.Count() && !DimensionState(Dims.Items(Next))->TopLevelPositions().empty())
    Node->FNextButton = std::make_unique<TGridButton>(Node);
  if (Node->DimState()->ChildCount(Node->Member()) > 0)
    Node->FHierarchyButton = std::make_unique<TGridButton>(Node);
}

// The lists of a tree's nodes, and for the columns the sub-level tree, name
// nodes an opening or closing may free: they go until the relayout.
void TGridInfo::DropLayout(TDimGroup Group) {
  if (FGridSummaryArray)
    FGridSummaryArray->ClearData();
  FColoredCells.Clear();
  if (Group == dgRow) {
    FRowLeaves.clear();
    FRowNodes.clear();
    return;
  }
  FColumnLeaves.clear();
  FColumnNodes.clear();
  FDataColumns.clear();
  if (FSubLevelTree) {
    ForEachLabelNode(FColumnTree.get(), [](TLabelNode *N) { N->FSubLevelNodes.clear(); });
    FSubLevelTree.reset();
  }
}

void TGridInfo::OpenNode(TLabelNode *Node, bool Hierarchy, bool Alone) {
  if (Node->IsExpanded() || !(Hierarchy ? Node->HierarchyButton() : Node->NextButton()))
    return;
  const TDimGroup Group = Node->Siblings()->Group();
  DropLayout(Group);
  PrefetchForNode(Node, Hierarchy, Alone);
  const TIntegerArray &Dims = GroupDims(Group);
  auto Children = std::make_unique<TLabelNodes>(Node);
  FNodeAddress.assign(size_t(ActiveCount()), -1);
  FillCellAddress(Node, nullptr, FNodeAddress.data());
  if (Hierarchy) {
    const TDimensionState *State = Node->DimState();
    std::vector<int32_t> Positions(size_t(State->ChildCount(Node->Member())));
    for (size_t I = 0; I < Positions.size(); ++I)
      Positions[I] = State->ChildPosition(Node->Member(), int(I));
    AddNodes(*Children, Dims, Node->DimIndex(), Positions, Node->Level() + 1);
    Node->FHierarchyOpened = true;
    Node->FNextButton.reset();
  } else {
    const int Next = Node->DimIndex() + 1;
    AddNodes(*Children, Dims, Next, DimensionState(Dims.Items(Next))->TopLevelPositions(), 1);
    Node->FOpenedToNext = true;
    Node->FHierarchyButton.reset();
  }
  Node->FChildren = std::move(Children);
}

void TGridInfo::CloseNode(TLabelNode *Node) {
  if (!Node->IsExpanded())
    return;
  DropLayout(Node->Siblings()->Group());
  Node->FChildren.reset();
  Node->FOpenedToNext = false;
  Node->FHierarchyOpened = false;
  MakeButtons(Node);
}

void TGridInfo::ReopenNodes(TLabelNodes *Tree, const TOpenDimNodes &SavedTree) {
  // Level by level with a list of pending pairs (hierarchies may be deep).
  std::vector<std::pair<TLabelNodes *, const TOpenDimNodes *>> Pending{{Tree, &SavedTree}};
  while (!Pending.empty()) {
    const auto [List, SavedList] = Pending.back();
    Pending.pop_back();
    ReopenList(List, *SavedList, Pending);
  }
}

void TGridInfo::ReopenList(TLabelNodes *List, const TOpenDimNodes &Saved,
                           std::vector<std::pair<TLabelNodes *, const TOpenDimNodes *>> &Pending) {
  if (!List || List->Count() == 0 || Saved.Count() == 0)
    return;
  // Member nodes by name hash and by view position, each in list order.
  std::vector<std::pair<int32_t, TLabelNode *>> ByHash, ByPosition;
  for (TLabelNode *N : *List)
    if (!N->IsTotal()) {
      ByHash.emplace_back(N->NameHash(), N);
      ByPosition.emplace_back(N->Member(), N);
    }
  auto ByKey = [](const auto &A, const auto &B) { return A.first < B.first; };
  std::stable_sort(ByHash.begin(), ByHash.end(), ByKey);
  std::stable_sort(ByPosition.begin(), ByPosition.end(), ByKey);
  auto Range = [&](const std::vector<std::pair<int32_t, TLabelNode *>> &V, int32_t Key) {
    return std::equal_range(V.begin(), V.end(), std::pair<int32_t, TLabelNode *>{Key, nullptr}, ByKey);
  };
  // The nodes of one dimension with that name hash, in tree order.
  auto OfHash = [&](int DimID, int32_t Hash) {
    std::vector<TLabelNode *> Nodes;
    auto [B, E] = Range(ByHash, Hash);
    for (auto It = B; It != E; ++It)
      if (It->second->DimID() == DimID)
        Nodes.push_back(It->second);
    std::stable_sort(Nodes.begin(), Nodes.end(), BeforeInTree);
    return Nodes;
  };
  // Saved nodes read from a stream, by dimension and name hash, in saved order.
  std::map<std::pair<int, int32_t>, std::vector<int32_t>> SavedOfHash;
  for (int32_t I = 0; I < Saved.Count(); ++I)
    if (const TOpenDimNode &S = *Saved.Items(I); !S.Id.Known && S.NameHashValid)
      SavedOfHash[{S.DimID, S.NameHash}].push_back(I);
  std::unordered_map<int32_t, TLabelNode *> Chosen; // saved node -> node, for those of shared hashes
  for (const auto &[Key, Listed] : SavedOfHash) {
    const std::vector<TLabelNode *> Nodes = OfHash(Key.first, Key.second);
    if (Nodes.size() < 2 && Listed.size() < 2)
      continue;
    // Several members of one hash: a saved position names each, or every one
    // of them was open, and the k-th saved node (written in tree order) is the
    // k-th of them in tree order, as the entries of members are; otherwise the
    // layout cannot tell which, and says so rather than open the wrong one.
    std::vector<TLabelNode *> AtPosition;
    for (const int32_t I : Listed)
      for (TLabelNode *N : Nodes)
        if (N->Member() == Saved.Items(I)->Member)
          AtPosition.push_back(N);
    if (AtPosition.size() == Listed.size()) {
      for (size_t K = 0; K < Listed.size(); ++K)
        Chosen[Listed[K]] = AtPosition[K];
    } else if (Nodes.size() == Listed.size()) {
      for (size_t K = 0; K < Listed.size(); ++K)
        Chosen[Listed[K]] = Nodes[K];
    } else {
      for (TLabelNode *N : Nodes)
        FRestoreNotes << N->DimState()->DisplayName() + QStringLiteral(": ") + N->GetCaption();
      for (const int32_t I : Listed)
        Chosen[I] = nullptr;
    }
  }
  // Kept in memory: the member itself, wherever the rebuilt list has it (the
  // first node of a member, by dimension and identity).
  std::map<std::pair<int, int64_t>, TLabelNode *> ByKeyId;
  QHash<QString, TLabelNode *> ByTextId;
  const auto IdKey = [](int DimID, const TMemberId &Id) {
    return std::pair<int, int64_t>(DimID, Id.Null ? INT64_MIN : int64_t(Id.Key));
  };
  const auto TextKey = [](int DimID, const TMemberId &Id) { return QString::number(DimID) + u'\x1f' + Id.Text; };
  bool AnyKnown = false;
  for (int32_t I = 0; I < Saved.Count() && !AnyKnown; ++I)
    AnyKnown = Saved.Items(I)->Id.Known;
  for (TLabelNode *N : *List)
    if (AnyKnown && !N->IsTotal()) {
      const TMemberId Id = N->DimState()->IdOf(N->MemberIndex());
      if (Id.Known && !Id.Null && Id.IsText)
        ByTextId.insert(TextKey(N->DimID(), Id), ByTextId.value(TextKey(N->DimID(), Id), N));
      else if (Id.Known)
        ByKeyId.emplace(IdKey(N->DimID(), Id), N);
    }
  for (int32_t I = 0; I < Saved.Count(); ++I) {
    const TOpenDimNode &S = *Saved.Items(I);
    TLabelNode *Match = nullptr;
    if (S.Id.Known) {
      if (!S.Id.Null && S.Id.IsText) {
        Match = ByTextId.value(TextKey(S.DimID, S.Id), nullptr);
      } else if (const auto It = ByKeyId.find(IdKey(S.DimID, S.Id)); It != ByKeyId.end()) {
        Match = It->second;
      }
    } else if (S.NameHashValid) {
      if (const auto It = Chosen.find(I); It != Chosen.end()) {
        Match = It->second;
      } else {
        const std::vector<TLabelNode *> Nodes = OfHash(S.DimID, S.NameHash);
        Match = Nodes.empty() ? nullptr : Nodes.front();
      }
    } else {
      auto [B, E] = Range(ByPosition, S.Member);
      for (auto It = B; It != E && !Match; ++It)
        if (It->second->DimID() == S.DimID)
          Match = It->second;
    }
    if (!Match)
      continue;
    OpenNode(Match, S.HierarchyOpened);
    if (Match->HierarchyOpened() == S.HierarchyOpened)
      Pending.emplace_back(Match->Children(), S.Children.get());
  }
}

void TGridInfo::PrefetchForNode(const TLabelNode *Node, bool Hierarchy, bool Alone) {
  const int A = ActiveCount();
  if (A == 0 || !FSummaryStates || FSummaryStates->Count() == 0)
    return;
  std::vector<int32_t> Path(size_t(A), -1);
  FillCellAddress(Node, nullptr, Path.data());
  int32_t Levels[MaxActiveDimensions];
  uint32_t Mask = A == 32 ? 0xFFFFFFFFu : (1u << A) - 1;
  auto Keep = [&](int DimID, int32_t Level) {
    const int P = ActivePosition(DimID);
    if (P < 0)
      return;
    Levels[P] = Level;
    Mask &= ~(1u << P);
  };
  for (int I = 0; I < A; ++I)
    if (Path[size_t(I)] >= 0)
      Keep(ActiveState(I)->DimID(), ActiveState(I)->GetMemberLevel(Path[size_t(I)]));
  if (Hierarchy)
    Keep(Node->DimID(), Node->Level() + 1);
  else
    Keep(GroupDims(Node->Siblings()->Group()).Items(Node->DimIndex() + 1), 1);
  // A node opened alone needs the cells under it only: the part of each level
  // whose member of one path dimension is on the path (its children, for a
  // hierarchy opened), that dimension chosen for the smallest share of its
  // level's positions. Nodes opened together take whole levels at once.
  TLevelPart Part;
  if (Alone) {
    double Share = 1;
    auto Consider = [&](int Dim, std::vector<int32_t> Positions) {
      const TDimensionState *State = ActiveState(Dim);
      int32_t AtLevel = 0;
      for (int32_t P = 0; P < State->ViewSize(); ++P)
        AtLevel += State->GetMemberLevel(P) == Levels[Dim];
      const double S = AtLevel > 0 ? double(Positions.size()) / AtLevel : 1;
      if (S < Share) {
        Share = S;
        Part.Dim = Dim;
        Part.Positions = std::move(Positions);
      }
    };
    const int NodeDim = ActivePosition(Node->DimID());
    if (Hierarchy && NodeDim >= 0) {
      std::vector<int32_t> Children(size_t(Node->DimState()->ChildCount(Node->Member())));
      for (size_t I = 0; I < Children.size(); ++I)
        Children[I] = Node->DimState()->ChildPosition(Node->Member(), int(I));
      Consider(NodeDim, std::move(Children));
    }
    for (int I = 0; I < A; ++I)
      if (Path[size_t(I)] >= 0 && !(Hierarchy && I == NodeDim))
        Consider(I, {Path[size_t(I)]});
  }
  // The other area's shown dimensions, the deepest first: coarser levels come
  // from the finer ones fetched before them.
  const TIntegerArray &Other = Node->Siblings()->Group() == dgRow ? FShownColumns : FShownRows;
  for (int32_t D = Other.Count(); D >= 0; --D) {
    const uint32_t Saved = Mask;
    for (int32_t K = 0; K < D; ++K)
      Keep(Other.Items(K), 1);
    FSummaryStates->FetchLevel(Mask, Levels, Part.Dim >= 0 ? &Part : nullptr);
    Mask = Saved;
  }
}

// --- numbering and measures

void TGridInfo::NumberTree(TDimGroup Group) {
  TLabelNodes *Tree = Group == dgRow ? FRowTree.get() : FColumnTree.get();
  std::vector<TLabelNode *> &Nodes = Group == dgRow ? FRowNodes : FColumnNodes;
  std::vector<TLabelNode *> &Leaves = Group == dgRow ? FRowLeaves : FColumnLeaves;
  TIntegerArray &Shown = Group == dgRow ? FShownRows : FShownColumns;
  std::unique_ptr<TCaptionNodes> &Captions = Group == dgRow ? FRowCaptions : FColumnCaptions;
  Nodes.clear();
  Leaves.clear();
  Shown.Clear();
  Captions = std::make_unique<TCaptionNodes>();
  const TIntegerArray &Dims = GroupDims(Group);
  for (int32_t I = 0; I < Dims.Count(); ++I)
    DimensionState(Dims.Items(I))->SetHeaderLevelCount(1);
  if (!Tree)
    return;
  // Pre-order numbers, sibling indexes, leaves and the leaf range of every node.
  std::vector<int> DeepestLevel(size_t(Dims.Count()), 0);
  int DeepestDim = -1;
  std::vector<std::pair<TLabelNodes *, int32_t>> Stack{{Tree, 0}};
  int32_t Leaf = 0;
  while (!Stack.empty()) {
    auto &[List, Next] = Stack.back();
    if (Next >= List->Count()) {
      TLabelNode *Parent = List->Parent();
      Stack.pop_back();
      if (Parent)
        Parent->FLastLeaf = Leaf - 1;
      continue;
    }
    TLabelNode *N = List->Items(Next);
    N->FIndex = Next++;
    N->FPreOrder = int(Nodes.size());
    N->FFirstLeaf = Leaf;
    Nodes.push_back(N);
    DeepestDim = std::max(DeepestDim, N->DimIndex());
    DeepestLevel[size_t(N->DimIndex())] = std::max(DeepestLevel[size_t(N->DimIndex())], N->Level());
    if (N->HasChildren()) {
      N->FLeafNumber = -1;
      Stack.emplace_back(N->Children(), 0);
    } else {
      N->FLeafNumber = N->FLastLeaf = Leaf++;
      Leaves.push_back(N);
    }
  }
  Tree->FNodeCount = int(Nodes.size());
  // Shown dimensions, their header levels and the offsets before each.
  std::vector<int> Before(size_t(Dims.Count()), 0);
  int Offset = 0;
  for (int D = 0; D <= DeepestDim; ++D) {
    TDimensionState *State = DimensionState(Dims.Items(D));
    const int Count = std::max(DeepestLevel[size_t(D)], 1);
    State->SetHeaderLevelCount(Count);
    Shown.Add(State->DimID());
    Captions->Add(new TCaptionNode(State, Count, Offset));
    Before[size_t(D)] = Offset;
    Offset += Count;
  }
  for (TLabelNode *N : Nodes)
    N->FHeaderOffset = N->Level() - 1 + Before[size_t(N->DimIndex())];
}

void TGridInfo::Relayout() {
  NumberTree(dgRow);
  NumberTree(dgCol);
  BuildSubLevels();
}

namespace {
int LevelSum(const TCaptionNodes *Captions) {
  int Sum = 0;
  if (Captions)
    for (const TCaptionNode *C : *Captions)
      Sum += C->LevelCount();
  return Sum;
}
} // namespace

int TGridInfo::GetRowHeaderWidth() const { return LevelSum(FRowCaptions.get()); }

int TGridInfo::GetColumnHeaderDepth() const { return LevelSum(FColumnCaptions.get()); }

int TGridInfo::DataRowCount() const { return std::max(int(FRowLeaves.size()), 1); }

TGridSize TGridInfo::CalcGridSize() const {
  TGridSize G;
  if (!IsActive() || !FDimensionStates)
    return G;
  G.HeaderCols = GetRowHeaderWidth();
  G.HeaderRows = GetColumnHeaderDepth();
  G.ExtraCol = G.HeaderRows > 0 && G.HeaderCols == 0 ? 1 : 0;
  G.SubLevelRows = FSubLevelDepth + 1;
  G.FixedCols = G.HeaderCols + G.ExtraCol;
  G.FixedRows = G.HeaderRows + G.SubLevelRows;
  G.ColCount = std::max(int(FDataColumns.size()), 1) + G.FixedCols;
  G.RowCount = DataRowCount() + G.FixedRows;
  return G;
}

int TGridInfo::FirstDataColumn(const TLabelNode *ColumnNode) const {
  if (!ColumnNode || size_t(ColumnNode->FirstLeaf()) >= FColumnLeaves.size())
    return -1;
  const TLabelNode *Leaf = FColumnLeaves[size_t(ColumnNode->FirstLeaf())];
  return Leaf->SubLevelNodes().empty() ? -1 : Leaf->SubLevelNodes().front()->FirstLeaf();
}

int TGridInfo::DataColumnCount(const TLabelNode *ColumnNode) const {
  const int First = FirstDataColumn(ColumnNode);
  if (First < 0 || size_t(ColumnNode->LastLeaf()) >= FColumnLeaves.size())
    return 0;
  const TLabelNode *Leaf = FColumnLeaves[size_t(ColumnNode->LastLeaf())];
  return Leaf->SubLevelNodes().back()->LastLeaf() - First + 1;
}

// --- the sub-level tree

namespace {
// What one shown summary puts under each column leaf.
struct TShownFunction {
  TFunction Function;
  std::vector<TSubFunction> SubFunctions;
};
struct TShownSummary {
  int Index;
  TSummaryInfo *Info;
  std::vector<TShownFunction> Functions;
};

// A function is shown when a display variant of it that users may choose is
// visible (a calculated summary offers only Sum), a summary when a function is.
std::vector<TShownSummary> ShownSummaries(TSummarySettings &Settings, const TFunctionDefs &Functions,
                                          const TSubFunctionDefs &SubFunctions) {
  std::vector<TShownSummary> Result;
  const int FunctionCount = std::min(Functions.Count(), int(TSummaryInfo::FunctionTypeCount));
  const int SubFunctionCount = std::min(SubFunctions.Count(), int(TFunctionInfo::SubFunctionTypeCount));
  for (int I = 0; I < Settings.Count(); ++I) {
    TSummaryInfo *Info = Settings.Items(I);
    TShownSummary S{I, Info, {}};
    for (int F = 0; F < (Info->IsCalculated() ? 1 : FunctionCount); ++F) {
      const TFunctionInfo *FI = Info->GetFunctionInfo(TFunction(F));
      TShownFunction Shown{TFunction(F), {}};
      for (int K = 0; K < SubFunctionCount; ++K)
        if (SubFunctions.Items(K)->UserAllowed() && FI->SubFunction(TSubFunction(K))->Visible())
          Shown.SubFunctions.push_back(TSubFunction(K));
      if (!Shown.SubFunctions.empty())
        S.Functions.push_back(std::move(Shown));
    }
    if (!S.Functions.empty())
      Result.push_back(std::move(S));
  }
  return Result;
}
} // namespace

void TGridInfo::BuildSubLevels() {
  ForEachLabelNode(FColumnTree.get(), [](TLabelNode *N) { N->FSubLevelNodes.clear(); });
  FDataColumns.clear();
  FColoredCells.Clear();
  FSubLevelTree = std::make_unique<TSubLevelNodes>();
  FGridSummaryArray = std::make_unique<TGridSummaryArray>(this);
  const std::vector<TShownSummary> Shown = ShownSummaries(*FSummarySettings, *FFunctionDefs, *FSubFunctionDefs);
  const int Depth = FSubLevelDepth;
  for (const TShownSummary &S : Shown) {
    for (const TShownFunction &F : S.Functions) {
      FGridSummaryArray->AddFunction(S.Index, F.Function);
      FDefaultSubFunction = F.SubFunctions.front();
      if (Depth == 0)
        break;
    }
    FDefaultFunction = S.Functions.front().Function;
  }
  std::vector<TLabelNode *> Under = FColumnLeaves;
  if (Under.empty())
    Under.push_back(nullptr);
  auto Add = [&](TSubLevelNodes &List, TLabelNode *Column, TSubLevelNodeType Type, const TShownSummary &S,
                 const TShownFunction &F, TSubFunction Sub, bool Leaf) {
    auto *N = new TSubLevelNode(this, &List, Column, Type, S.Index, S.Info, F.Function, Sub);
    List.Add(N);
    if (Leaf) {
      N->FFirstLeaf = N->FLastLeaf = int(FDataColumns.size());
      FDataColumns.push_back(N);
    } else {
      N->FChildren = std::make_unique<TSubLevelNodes>(N);
    }
    return N;
  };
  auto Close = [](TSubLevelNode *N) {
    if (N->FChildren && N->FChildren->Count() > 0) {
      N->FFirstLeaf = N->FChildren->Items(0)->FFirstLeaf;
      N->FLastLeaf = N->FChildren->Items(N->FChildren->Count() - 1)->FLastLeaf;
    }
  };
  for (TLabelNode *Column : Under)
    for (const TShownSummary &S : Shown) {
      const TShownFunction &First = S.Functions.front();
      TSubLevelNode *Sum =
          Add(*FSubLevelTree, Column, ltSummary, S, First, First.SubFunctions.front(), Depth == 0);
      if (Column)
        Column->FSubLevelNodes.push_back(Sum);
      if (Depth == 0)
        continue;
      for (const TShownFunction &F : S.Functions) {
        TSubLevelNode *Fn = Add(*Sum->FChildren, Column, ltFunction, S, F, F.SubFunctions.front(), Depth == 1);
        if (Depth == 1)
          continue;
        for (TSubFunction Sub : F.SubFunctions)
          Add(*Fn->FChildren, Column, ltSubFunction, S, F, Sub, true);
        Close(Fn);
      }
      Close(Sum);
    }
}
