// Dimension states: creation from a cube dimension, the member view and its
// tables, visibility and groups, and the change batch of the states' list.

#include "cube/engine/xhDimensionStates.h"

#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhGridInfo.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

namespace {
// Flattens a cube dimension's member tree into per-position tables and keeps visibility, groups
// and notifications in step with it. Edits go to the tree first: a change of structure needs
// RebuildMemberView, which renumbers the members and refills the tables, while a change of visible
// flags needs just UpdateVisibility. Notified changes pass from the state to the list of states,
// which merges them per state and, once no batch is open, refreshes visibility and calls the view
// a single time. Positions hold until the next rebuild, and the name look-ups sort their indexes
// on first use after it.
template <class TEnum> TEnum EnumOrDefault(uint8_t Value, TEnum Last, TEnum Default) {
  return Value <= uint8_t(Last) ? TEnum(Value) : Default;
}
} // namespace

// Settings bytes past the end of their enumeration fall back to a default: a group byte above
// dgNone becomes dgPage, a sort byte above dsCustom becomes dsDatabase.
TDimensionState::TDimensionState(TGridInfo *View, int DimID, TDimension *Dimension)
    : FView(View), FDimID(DimID), FDimension(Dimension),
      FGroup(EnumOrDefault(Dimension->DimGroup, dgNone, dgPage)),
      FTotalAppearance(EnumOrDefault(Dimension->TotalAppearance, taInvisible, taLast)),
      FDisplayName(Dimension->DisplayName), FDisplayAttribute(Dimension->DefaultAttribute),
      FSortType(EnumOrDefault(Dimension->SortType, dsCustom, dsDatabase)) {
  FMembers.BuildFromDimension(*Dimension, FDisplayAttribute);
  CaptureKeys();
  // The group must be in the tree before the view is made, because RebuildMemberView empties
  // FGroups and collects the groups again from the tree.
  AddDefaultGroup();
  RebuildMemberView();
}

TDimensionState::~TDimensionState() = default;

void TDimensionState::AddDefaultGroup() {
  auto *Group = new TDimMember(CubeTexts::xhDefaultGroupCaption.Localized());
  Group->Index = DefaultGroupIndex;
  FMembers.Add(Group);
  FGroups.assign(1, Group);
}

// The new group has no position until RebuildMemberView runs; the caller does that once its groups
// are added.
int TDimensionState::AddGroup(const QString &Caption) {
  auto *Group = new TDimMember(Caption);
  FMembers.Add(Group);
  FGroups.push_back(Group);
  return int(FGroups.size()) - 1;
}

// The position tables still describe the earlier tree afterwards, so RebuildMemberView must run
// before any position is used again.
void TDimensionState::RebuildMemberTree(TDimension *Dimension) {
  FDimension = Dimension;
  FMembers.BuildFromDimension(*Dimension, FDisplayAttribute);
  CaptureKeys();
  AddDefaultGroup();
}

void TDimensionState::RebuildMemberView() {
  ++FMemberViewVersion;
  FViewMembers.clear();
  FParentAt.clear();
  FLevelAt.clear();
  FTopLevel.clear();
  FGroups.clear();
  FDepth = 1;
  // Depth first, a member before its children (an explicit stack: parent
  // chains may be deep).
  struct TFrame {
    const TDimMembers *List;
    int32_t Next;
    int32_t Parent;
  };
  std::vector<TFrame> Stack{{&FMembers, 0, -1}};
  while (!Stack.empty()) {
    // The reference dies when a child frame is pushed, since the vector may reallocate; Next is
    // therefore advanced and Parent copied before the push at the loop's end.
    TFrame &F = Stack.back();
    if (F.Next >= F.List->Count()) {
      Stack.pop_back();
      continue;
    }
    TDimMember *M = F.List->Items(F.Next++);
    const int32_t Parent = F.Parent;
    // The stack holds one frame per open level, so its size is the level: 1 for a member of the
    // top list.
    const int32_t Level = int32_t(Stack.size());
    const int32_t Pos = int32_t(FViewMembers.size());
    M->Position = Pos;
    FViewMembers.push_back(M);
    FParentAt.push_back(Parent);
    FLevelAt.push_back(Level);
    FDepth = std::max(FDepth, int(Level));
    if (Parent < 0)
      FTopLevel.push_back(Pos);
    if (M->IsGroup)
      FGroups.push_back(M);
    if (M->Children && M->Children->Count() > 0)
      Stack.push_back(TFrame{M->Children, 0, Pos});
  }
  const int32_t N = int32_t(FViewMembers.size());
  // Children are stored as ranges of one list: those of P lie from FChildStart[P] up to, not
  // including, FChildStart[P + 1]. With parents -1, 0, 0, -1 the counts give 0, 2, 0, 0, 0 and the
  // running sum 0, 2, 2, 2, 2, so position 0 owns entries 0 and 1 and the others own none.
  FChildStart.assign(size_t(N) + 1, 0);
  for (int32_t P = 0; P < N; ++P)
    if (FParentAt[size_t(P)] >= 0)
      ++FChildStart[size_t(FParentAt[size_t(P)]) + 1];
  for (int32_t P = 0; P < N; ++P)
    FChildStart[size_t(P) + 1] += FChildStart[size_t(P)];
  FChildList.assign(size_t(FChildStart[size_t(N)]), 0);
  // A write cursor per parent, copied so that FChildStart stays intact; filling by ascending
  // position keeps siblings in view order.
  std::vector<int32_t> Next(FChildStart.begin(), FChildStart.end() - 1);
  for (int32_t P = 0; P < N; ++P)
    if (FParentAt[size_t(P)] >= 0)
      FChildList[size_t(Next[size_t(FParentAt[size_t(P)])]++)] = P;
  const int32_t Members = FDimension ? FDimension->MemberCount() : 0;
  FPositionOfMember.assign(size_t(Members), -1);
  for (int32_t P = 0; P < N; ++P) {
    const int32_t Index = FViewMembers[size_t(P)]->Index;
    // Groups have negative indexes and are skipped; if an index occurs twice, the first position
    // wins.
    if (Index >= 0 && Index < Members && FPositionOfMember[size_t(Index)] < 0)
      FPositionOfMember[size_t(Index)] = P;
  }
  FMembers.UpdateNameHashes();
  // The look-ups detect a stale index by its size alone, so both must be emptied here: a rebuild
  // with an unchanged member count would otherwise keep the old order.
  FByName.clear();
  FByNameHash.clear();
  FDisplayOrder.Clear();
  FDisplayOrder.SetCount(N);
  FDisplayOrder.FillIndexes();
  // Rank is the inverse of the display order; both start as the identity, which drops any earlier
  // sorting.
  FRank.resize(size_t(N));
  for (int32_t P = 0; P < N; ++P)
    FRank[size_t(P)] = P;
  // Comes last because it reads the parent and child tables and sizes FIncluded to the new view.
  UpdateVisibility();
}

void TDimensionState::UpdateVisibility() {
  const size_t N = FViewMembers.size();
  // A member with children counts only through a visible child: one whose
  // children are all hidden is hidden too (children before their parents, so
  // the rule climbs). A saved layout keeps the leaves only and gives each
  // parent its children's visibility; this keeps the view as the file has it.
  for (size_t P = N; P-- > 0;) {
    TDimMember *M = FViewMembers[P];
    const int32_t First = FChildStart[P], Last = FChildStart[P + 1];
    // A member without children has an empty range and keeps its own flag, so an empty group can
    // stay visible.
    if (M->Visible && First < Last &&
        std::none_of(FChildList.begin() + First, FChildList.begin() + Last,
                     [&](int32_t C) { return FViewMembers[size_t(C)]->Visible; }))
      M->Visible = false;
  }
  FIncluded.assign(N, 0);
  FHasHiddenMembers = false;
  FIncludesAll = true;
  for (size_t P = 0; P < N; ++P) {
    const bool Visible = FViewMembers[P]->Visible;
    FHasHiddenMembers = FHasHiddenMembers || !Visible;
    const int32_t Parent = FParentAt[P];
    // The forward pass finds the parent's result already settled. A visible child of a hidden
    // parent gets 0, and so does everything below it.
    FIncluded[P] = Visible && (Parent < 0 || FIncluded[size_t(Parent)]);
    FIncludesAll = FIncludesAll && FIncluded[P];
  }
  // A dimension member without a position also clears the flag, even when everything in the view
  // is included.
  for (int32_t Pos : FPositionOfMember)
    FIncludesAll = FIncludesAll && Pos >= 0;
}

// Negative indexes, as groups have, and indexes past the dimension's members give -1.
int TDimensionState::PositionOfMember(int MemberIndex) const {
  return MemberIndex >= 0 && size_t(MemberIndex) < FPositionOfMember.size() ? FPositionOfMember[size_t(MemberIndex)]
                                                                             : -1;
}

namespace {
// Bisection over positions sorted by a text of the member (case-sensitive).
int FindByText(std::vector<int32_t> &Sorted, const std::vector<TDimMember *> &View,
               QString TDimMember::*Field, const QString &Text) {
  // Sorted once after a rebuild and then reused; RebuildMemberView empties the index to force
  // this.
  if (Sorted.size() != View.size()) {
    Sorted.resize(View.size());
    for (size_t P = 0; P < View.size(); ++P)
      Sorted[P] = int32_t(P);
    // The stable sort leaves equal texts in position order, so the bisection below lands on the
    // lowest position among duplicates.
    std::stable_sort(Sorted.begin(), Sorted.end(), [&](int32_t A, int32_t B) {
      return WideCompareStr(View[size_t(A)]->*Field, View[size_t(B)]->*Field) < 0;
    });
  }
  auto It = std::lower_bound(Sorted.begin(), Sorted.end(), Text, [&](int32_t P, const QString &T) {
    return WideCompareStr(View[size_t(P)]->*Field, T) < 0;
  });
  // The bisection yields the first text not less than the wanted one, which may be a different
  // text, hence the equality test.
  return It != Sorted.end() && View[size_t(*It)]->*Field == Text ? *It : -1;
}
} // namespace

// Although const, the first call after a rebuild writes the cached index.
int TDimensionState::PositionOfName(const QString &Name) const {
  return FindByText(const_cast<std::vector<int32_t> &>(FByName), FViewMembers, &TDimMember::Name, Name);
}

int TDimensionState::PositionOfFullName(const QString &FullName) const {
  // Full names are not kept: positions sorted by the names' hashes, each candidate's
  // name compared from its end up the tree.
  std::vector<int32_t> &Sorted = const_cast<std::vector<int32_t> &>(FByNameHash);
  const auto HashAt = [&](int32_t P) { return FViewMembers[size_t(P)]->NameHash; };
  if (Sorted.size() != FViewMembers.size()) {
    Sorted.resize(FViewMembers.size());
    for (size_t P = 0; P < Sorted.size(); ++P)
      Sorted[P] = int32_t(P);
    std::stable_sort(Sorted.begin(), Sorted.end(), [&](int32_t A, int32_t B) { return HashAt(A) < HashAt(B); });
  }
  const int32_t Hash = WideStringHash(FullName);
  auto It = std::lower_bound(Sorted.begin(), Sorted.end(), Hash, [&](int32_t P, int32_t H) { return HashAt(P) < H; });
  int Found = -1;
  // Different names can share a hash, so the whole run of equal hashes is walked; of several true
  // matches the lowest position is returned.
  for (; It != Sorted.end() && HashAt(*It) == Hash; ++It)
    if (FViewMembers[size_t(*It)]->HasFullName(FullName) && (Found < 0 || *It < Found))
      Found = *It;
  return Found;
}

QString TDimensionState::GetMemberCaption(int Position) const { return FViewMembers[size_t(Position)]->Caption; }

bool TDimensionState::IsDescendant(int Position, int Ancestor) const {
  for (int32_t P = FParentAt[size_t(Position)]; P >= 0; P = FParentAt[size_t(P)])
    if (P == Ancestor)
      return true;
  return false;
}

void TDimensionState::AncestorsAtLevel(int Level, std::vector<int32_t> &Result) const {
  const size_t N = FViewMembers.size();
  Result.assign(N, -1);
  // For levels 1, 2, 3 down one branch and Level 2 the result is -1, 1, 1: the top member has no
  // such ancestor, the second is its own, the third copies its parent's entry.
  for (size_t P = 0; P < N; ++P) {
    const int L = FLevelAt[P];
    if (L == Level)
      Result[P] = int32_t(P);
    else if (L > Level)
      Result[P] = Result[size_t(FParentAt[P])]; // parents come first
  }
}

// The first source that applies decides alone: an index past its end gives an empty caption and
// does not fall through to the next source. Member.Index must not be negative.
QString TDimensionState::CaptionOf(const TDimMember &Member) const {
  const TDimension &D = *FDimension;
  const int32_t I = Member.Index;
  if (const TWideStringArray *Values = D.Attributes.Values(FDisplayAttribute); Values && Values->Count() > 0)
    return I < Values->Count() ? Values->Strings(I) : QString();
  if (D.StringKeyed && D.HasStringKeys())
    return I < D.StringKeys->Count() ? D.StringKeys->Strings(I) : QString();
  return I < D.Keys.Count() ? QString::number(D.Keys.Items(I)) : QString();
}

void TDimensionState::SetDisplayName(const QString &Value) {
  if (Value == FDisplayName)
    return;
  FDisplayName = Value;
  NotifyChange(TDimChange::DisplayName);
}

void TDimensionState::SetDisplayAttribute(const QString &Name, bool Update) {
  FDisplayAttribute = Name;
  if (!Update)
    return;
  ForEachDimMember(&FMembers, [&](TDimMember *M) {
    // Groups keep their captions, as their negative indexes name no value or key in the dimension.
    if (!M->IsGroup && M->Index >= 0)
      M->Caption = CaptionOf(*M);
  });
}

void TDimensionState::SetSortType(TDimSortType Value) {
  if (Value == FSortType)
    return;
  FSortType = Value;
  // Sorted before notifying, because without an open batch the notification reaches the view at
  // once.
  ApplySortType();
  NotifyChange(TDimChange::SortType);
}

void TDimensionState::SetTotalAppearance(TTotalAppearance Value) {
  if (Value == FTotalAppearance)
    return;
  FTotalAppearance = Value;
  NotifyChange(TDimChange::TotalAppearance);
}

void TDimensionState::SetMemberVisible(int Position, bool Visible) {
  TDimMember *M = FViewMembers[size_t(Position)];
  if (M->Visible == Visible)
    return;
  M->SetVisible(Visible);
  // The flag depends on the area, so the view can tell a page filter change from one in the other
  // areas.
  NotifyChange(FGroup == dgPage ? TDimChange::PageVisibility : TDimChange::ActiveVisibility);
  // Raised even while a batch is open, when the inclusion tables may not yet reflect the change.
  RaiseAfterPivot(TPivotAction::MemberVisibility, Position, QString(), -1);
}

void TDimensionState::RaiseAfterPivot(TPivotAction Action, int Position, const QString &FullName, int Second) {
  if (!FView->AfterPivot)
    return;
  // The argument object belongs to the view and is reused, so it is reset to keep values of an
  // earlier event out.
  TPivotEventArgs &Args = FView->PivotArgs();
  Args.Reset();
  Args.Action = Action;
  Args.DimState = this;
  Args.MemberPosition = Position;
  Args.MemberFullName = FullName;
  Args.SecondIndex = Second;
  FView->FireAfterPivot();
}

void TDimensionState::MoveMemberToGroup(int Position, int Group) {
  if (Group < 0 || Group >= GroupCount() || Position < 0 || Position >= ViewSize())
    return;
  TDimMember *M = FViewMembers[size_t(Position)];
  const QString FullName = M->FullName(); // the member object may be replaced by the move
  if (!FMembers.MoveToGroup(M, FGroups[size_t(Group)]))
    return;
  // Must precede the notification: applying it runs UpdateVisibility, which reads member pointers
  // and tables by position.
  RebuildMemberView();
  NotifyChange(TDimChange::Groups);
  // Position is the one from before the move and may now name another member; the full name, also
  // taken before, identifies the moved one.
  RaiseAfterPivot(TPivotAction::MemberToGroup, Position, FullName, Group);
}

void TDimensionState::MoveMembersToGroup(const std::vector<int32_t> &Positions, int Group) {
  if (Group < 0 || Group >= GroupCount())
    return;
  // Members, not positions: a move renumbers nothing until the view is rebuilt,
  // but it may free emptied parents (never one of these distinct subtrees).
  std::vector<TDimMember *> Members;
  for (int32_t P : Positions)
    if (P >= 0 && P < ViewSize() && !FViewMembers[size_t(P)]->IsInGroup())
      Members.push_back(FViewMembers[size_t(P)]);
  bool Moved = false;
  // The move stands left of the || so that it runs for each member; the other way round, the first
  // success would skip the rest.
  for (TDimMember *M : Members)
    Moved = FMembers.MoveToGroup(M, FGroups[size_t(Group)]) || Moved;
  if (!Moved)
    return;
  RebuildMemberView();
  NotifyChange(TDimChange::Groups);
}

void TDimensionState::ShowOnlyMember(int Position) {
  if (Position < 0 || Position >= ViewSize())
    return;
  FMembers.SetAllVisible(false);
  FViewMembers[size_t(Position)]->SetVisible(true);
  // Ancestors get the bare flag instead of SetVisible, which would show their other descendants
  // too.
  for (int32_t P = FParentAt[size_t(Position)]; P >= 0; P = FParentAt[size_t(P)])
    FViewMembers[size_t(P)]->Visible = true;
  NotifyChange(FGroup == dgPage ? TDimChange::PageVisibility : TDimChange::ActiveVisibility);
}

void TDimensionState::ShowAllMembers() {
  FMembers.SetAllVisible(true);
  NotifyChange(FGroup == dgPage ? TDimChange::PageVisibility : TDimChange::ActiveVisibility);
}

void TDimensionState::NotifyPropertiesChanged() { NotifyChange(TDimChange::Properties); }

void TDimensionState::NotifyChange(TDimChanges Flags) {
  // Without a list of states the change is dropped.
  if (TDimensionStates *States = FView->DimensionStates())
    States->NotifyChange(this, Flags);
}

// --- TDimensionStates

TDimensionStates::TDimensionStates(TGridInfo *View) : FView(View) {}

void TDimensionStates::EndUpdate() {
  if (--FUpdateCount > 0)
    return;
  // Keeps the count from going negative after an EndUpdate without a matching BeginUpdate.
  FUpdateCount = 0;
  ApplyChanges();
}

void TDimensionStates::NotifyChange(TDimensionState *State, TDimChanges Flags) {
  // A state has at most one pending entry; SortType (16) followed by Groups (32) is kept as 48.
  auto It = std::find_if(FPending.begin(), FPending.end(), [State](const auto &P) { return P.first == State; });
  if (It != FPending.end())
    It->second |= Flags;
  else
    FPending.emplace_back(State, Flags);
  if (FUpdateCount == 0)
    ApplyChanges();
}

void TDimensionStates::ApplyChanges() {
  if (FPending.empty())
    return;
  std::vector<std::pair<TDimensionState *, TDimChanges>> Pending;
  // Taking the list first lets changes notified during the calls below gather in an empty FPending
  // without disturbing this loop.
  Pending.swap(FPending);
  TDimChanges All;
  bool Rows = false, Columns = false;
  for (const auto &[State, Flags] : Pending) {
    // Visibility of every changed state is settled before the view hears of the batch, so it reads
    // current tables.
    State->UpdateVisibility();
    All |= Flags;
    if (Flags & TDimChange::SortType) {
      // Sort changes are reported for rows and columns separately; a state in another area sets
      // neither.
      Rows = Rows || State->Group() == dgRow;
      Columns = Columns || State->Group() == dgCol;
    }
  }
  FView->DimensionStatesChanged(All, Rows, Columns);
}

TDimensionState *TDimensionStates::FindByName(const QString &Name) const {
  for (int32_t I = 0; I < Count(); ++I) {
    TDimensionState *S = Items(I);
    // Empty slots and states without a dimension are passed over; the first match wins.
    if (S && S->Dimension() && WideSameText(S->Dimension()->BaseFieldName, Name))
      return S;
  }
  return nullptr;
}
