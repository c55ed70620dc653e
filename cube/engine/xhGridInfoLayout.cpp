// The layout of the view: the active list and its digit and level weights,
// cell keys, moving a dimension between the areas, and the checks that keep
// the active dimensions countable in a 64-bit key.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhSummaryStates.h"
#include "cube/engine/xhVorantis.h"

#include <algorithm>

namespace {
[[noreturn]] void RaiseTooMuchDimensions() { RaiseCubeError(CubeTexts::xhecTooMuchDimensions); }
[[noreturn]] void RaiseTooLargeCapacity() { RaiseCubeError(CubeTexts::xhecTooLargeActiveCapacity); }

// Raises the capacity error instead of letting the product wrap: 2^32 times 2^32 does not fit 64
// bits, and a wrapped capacity would give different cells the same key.
uint64_t CheckedProduct(uint64_t P, uint64_t Factor) {
  uint64_t R;
  if (__builtin_mul_overflow(P, Factor, &R))
    RaiseTooLargeCapacity();
  return R;
}
} // namespace

// Hands out the live list, so edits through the pointer change the layout directly. A group
// without a list, such as dgNone, gives null, which MoveDim accepts as a source but not as a
// target.
TIntegerArray *TGridInfo::GroupList(TDimGroup Group) {
  switch (Group) {
  case dgRow: return &FRowDimensions;
  case dgCol: return &FColumnDimensions;
  case dgPage: return &FPageDimensions;
  default: return nullptr;
  }
}

int TGridInfo::ActivePosition(int DimID) const {
  return DimID >= 0 && size_t(DimID) < FActivePosition.size() ? FActivePosition[size_t(DimID)] : -1;
}

// Turns the row and column lists into a mixed-radix number system, one digit per dimension, and
// gives each state its weights. With views of 9 and 4 members the order is 9, 4; the second digit
// weighs 1, the first 5, and the capacity is 10 * 5 = 50.
void TGridInfo::RebuildActiveList(bool Force) {
  if (!IsActive() || !FDimensionStates) {
    FActiveDimensions.Clear();
    FActiveStates.clear();
    FActivePosition.clear();
    FCellAddress.Clear();
    FCapacity = 1;
    return;
  }
  // Rows then columns; the larger member views move forward by adjacent
  // exchanges, equal sizes keep their order.
  std::vector<TDimensionState *> List;
  for (const TIntegerArray *Group : {&FRowDimensions, &FColumnDimensions})
    for (int32_t I = 0; I < Group->Count(); ++I)
      List.push_back(DimensionState(Group->Items(I)));
  for (size_t I = 0; I < List.size(); ++I)
    for (size_t J = 0; J + 1 < List.size() - I; ++J)
      if (List[J + 1]->ViewSize() > List[J]->ViewSize())
        std::swap(List[J], List[J + 1]);
  // The lists are compared by state pointer, so a changed member count that leaves the order alone
  // goes unnoticed here; Force or the dirty flag must then bring the rebuild about.
  if (!Force && !FActiveListDirty && List == FActiveStates)
    return;
  FActiveListDirty = false;
  // The weights are worked out in locals first, so a layout that fails the checks never reaches
  // the states or the active list.
  std::vector<uint64_t> Digit(List.size()), Level(List.size());
  uint64_t Capacity = 1;
  try {
    if (List.size() > size_t(MaxActiveDimensions))
      RaiseTooMuchDimensions();
    uint64_t LevelProduct = 1;
    for (size_t I = List.size(); I-- > 0;) {
      Digit[I] = Capacity;
      Level[I] = LevelProduct;
      // The extra value in each digit is for the total, which CellKey writes as ViewSize().
      Capacity = CheckedProduct(Capacity, uint64_t(List[I]->ViewSize()) + 1);
      LevelProduct = CheckedProduct(LevelProduct, uint64_t(List[I]->Depth()) + 1);
    }
  } catch (...) {
    // The view cannot address this layout: the cube is closed (which resets
    // the view) and the error passes on.
    if (FCube && FCube->Active())
      FCube->SetActive(false);
    throw;
  }
  FActiveStates = List;
  FActiveDimensions.Clear();
  FActivePosition.assign(size_t(FDimensionStates->Count()), -1);
  // Every state is reset first, so a dimension that has left the rows and columns keeps no weight
  // from its earlier place.
  for (int32_t I = 0; I < FDimensionStates->Count(); ++I)
    FDimensionStates->Items(I)->SetWeights(0, 0);
  for (size_t I = 0; I < List.size(); ++I) {
    FActiveDimensions.Add(List[I]->DimID());
    FActivePosition[size_t(List[I]->DimID())] = int32_t(I);
    List[I]->SetWeights(Digit[I], Level[I]);
  }
  FCapacity = Capacity;
  FCellAddress.Clear();
  FCellAddress.SetCount(int32_t(List.size()));
  FCellAddress.Fill(-1);
  ClearAggregates();
}

// Gives each address its own number below FCapacity, provided the positions lie inside their
// views. With views of 9 and 4 members, {2, -1} gives 2 * 5 + 4 * 1 = 14, and the grand total {-1,
// -1} gives 49.
uint64_t TGridInfo::CellKey(const int32_t *Address) const {
  uint64_t Key = 0;
  for (int I = 0; I < ActiveCount(); ++I) {
    const TDimensionState *S = FActiveStates[size_t(I)];
    Key += uint64_t(Address[I] < 0 ? S->ViewSize() : Address[I]) * S->DigitWeight();
  }
  return Key;
}

uint32_t TGridInfo::LevelMask(const int32_t *Address) const {
  uint32_t Mask = 0;
  for (int I = 0; I < ActiveCount(); ++I)
    if (Address[I] == -1)
      Mask |= 1u << I;
  return Mask;
}

// Tests a proposed set of row and column dimensions without changing the view. The order does not
// matter to the product, so no sorting is needed; an id without a state counts towards the limit
// but not towards the capacity.
void TGridInfo::CheckDimensionCount(const TIntegerArray &DimIDs) const {
  if (DimIDs.Count() > MaxActiveDimensions)
    RaiseTooMuchDimensions();
  uint64_t Capacity = 1;
  for (int32_t I = 0; I < DimIDs.Count(); ++I)
    if (const TDimensionState *S = DimensionState(DimIDs.Items(I)))
      Capacity = CheckedProduct(Capacity, uint64_t(S->ViewSize()) + 1);
}

// Replaces all three areas at once. The arguments must not be the view's own lists, since each
// target is cleared before its source is read. A dimension named in none of them keeps the group
// it had.
void TGridInfo::SetDimensionLists(const TIntegerArray &Rows, const TIntegerArray &Columns,
                                  const TIntegerArray &Pages) {
  const std::pair<const TIntegerArray *, TDimGroup> Areas[] = {{&Rows, dgRow}, {&Columns, dgCol}, {&Pages, dgPage}};
  for (auto [From, Group] : Areas) {
    TIntegerArray &To = *GroupList(Group);
    To.Clear();
    for (int32_t I = 0; I < From->Count(); ++I) {
      To.Add(From->Items(I));
      if (TDimensionState *State = DimensionState(From->Items(I)))
        State->SetGroup(Group);
    }
  }
  // Only marks the active list as out of date; weights and keys follow at the next
  // RebuildActiveList.
  FActiveListDirty = true;
}

void TGridInfo::MoveDim(int DimID, TDimGroup Group, int Index) {
  TDimensionState *State = IsActive() ? DimensionState(DimID) : nullptr;
  TIntegerArray *Target = GroupList(Group);
  if (!State || !Target)
    return;
  // A dimension already at the requested place ends the call before any event is fired.
  if (State->Group() == Group && Index >= 0 && Index < Target->Count() && Target->Items(Index) == DimID)
    return;
  FPivotArgs.Reset();
  FPivotArgs.Allow = true;
  FPivotArgs.Action = TPivotAction::MoveDimension;
  FPivotArgs.DimState = State;
  FPivotArgs.TargetGroup = Group;
  FPivotArgs.TargetPosition = Index;
  if (BeforeMoveDim)
    BeforeMoveDim(OwnerGrid(), DimID, Group, Index, FPivotArgs.Allow);
  if (!FireBeforePivot())
    return;
  TIntegerArray *Source = GroupList(State->Group());
  // Only a dimension coming from the pages or from no area adds a digit. A move between rows and
  // columns keeps the same set, and so the same capacity.
  const bool Arriving = Group != dgPage && (State->Group() == dgPage || State->Group() == dgNone);
  if (Arriving) {
    // Called for its error alone, before any list is touched: at capacity 50, a view of 3 members
    // would need 200.
    CheckedProduct(FCapacity, uint64_t(State->ViewSize()) + 1);
    if (ActiveCount() >= MaxActiveDimensions)
      RaiseTooMuchDimensions();
  }
  {
    TGridUpdate Update(this, TViewChange::DimensionMoved);
    // A negative index means the front, and one past the end appends.
    const int32_t At = std::clamp<int32_t>(Index, 0, Target->Count());
    const int32_t Old = Source ? Source->IndexOf(DimID) : -1;
    Target->Insert(At, DimID);
    // Index counts with the old entry still in place. Moving C of [A, B, C] to 0 first gives [C,
    // A, B, C], so the entry to delete has shifted from 2 to 3; moving A to 2 deletes at 0 and
    // gives [B, A, C].
    if (Source == Target)
      Target->Delete(Old >= At ? Old + 1 : Old);
    else if (Old >= 0)
      Source->Delete(Old);
    State->SetGroup(Group);
  }
  if (AfterMoveDim)
    AfterMoveDim(OwnerGrid(), DimID, Group, Index);
  FireAfterPivot();
}

void TGridInfo::MoveDimAt(TDimGroup FromGroup, TDimGroup ToGroup, int FromIndex, int ToIndex) {
  const TIntegerArray *From = GroupList(FromGroup);
  if (!From || FromIndex < 0 || FromIndex >= From->Count())
    return;
  MoveDim(From->Items(FromIndex), ToGroup, ToIndex);
}
