// The aggregation's level cache: level identities, the choice of the source
// a level is derived from, deriving it, and answering a cell's value.

#include "cube/engine/xhSummaryStates_p.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/engine/xhVorantis.h"

#include <algorithm>
#include <cmath>

// The pattern is a NaN, and a NaN compares unequal even to itself, so the bits are compared. A NaN
// with other bits is not taken for the no-value mark.
bool IsNoValue(double Sum) {
  uint64_t Bits;
  std::memcpy(&Bits, &Sum, 8);
  return Bits == NoValueBits;
}

double NoValue() {
  double V;
  std::memcpy(&V, &NoValueBits, 8);
  return V;
}

TTotals::TTotals(int32_t Cells) : Sums(TCreateSize{Cells}), Counts(TCreateSize{Cells}) {}
TTotals::~TTotals() = default;

TSummaryState::TSummaryState(TGridInfo *View, TSummary *Summary, int Index, TSummaryInfo *Info)
    : FView(View), FSummary(Summary), FIndex(Index), FInfo(Info) {}
TSummaryState::~TSummaryState() = default;

TSummaryStates::TSummaryStates(TGridInfo *View) : FView(View) {}

TSummaryStates::~TSummaryStates() = default;

// The three shared lists and each summary's FLevels are parallel, one entry per level at the same
// index, so they are emptied together. The build counts are left running.
void TSummaryStates::ClearLevels() {
  FLevelIds.clear();
  FLevelKeys.clear();
  FLevelCovers.clear();
  for (int32_t I = 0; I < Count(); ++I) {
    TSummaryState *S = Items(I);
    S->FLevels.clear();
    S->FComputed = false;
  }
}

// The binary search relies on FLevelIds being sorted by mask, then offset, which BuildLevel keeps
// by inserting at the lower bound.
int TSummaryStates::FindLevel(TLevelId Id) const {
  auto It = std::lower_bound(FLevelIds.begin(), FLevelIds.end(), Id);
  return It != FLevelIds.end() && *It == Id ? int(It - FLevelIds.begin()) : -1;
}

int TSummaryStates::ChooseSource(TLevelId Id) const { return ChooseSource(Id, nullptr); }

int TSummaryStates::ChooseSource(TLevelId Id, const TCover *Need) const {
  // A part serves when it covers every position asked of the same dimension.
  auto Serves = [Need](const TCover *Has) {
    if (!Has)
      return true;
    // A part cannot stand in for a whole level (Need nil), nor for a part taken along another
    // dimension.
    if (!Need || Need->Dim != Has->Dim)
      return false;
    for (size_t P = 0; P < Need->Covered.size(); ++P)
      if (Need->Covered[P] && !Has->Holds(int32_t(P)))
        return false;
    return true;
  };
  int Best = -1;
  for (size_t I = 0; I < FLevelIds.size(); ++I) {
    const TLevelId &L = FLevelIds[I];
    // LevelIdOf counts a totalled dimension as level 1, so equal offsets mean that a dimension
    // totalled only in Id stands at level 1 in the source. With Id totalling dimensions 0 and 1, a
    // source totalling only 0 serves when dimension 1 is at level 1. At level 2 its offset
    // differs, and it would lack the rows on members above that level.
    if (L.Offset != Id.Offset || L.Mask == Id.Mask || (L.Mask & ~Id.Mask) != 0 || !Serves(FLevelCovers[I].get()))
      continue;
    if (Best < 0 || FLevelKeys[I]->Count() < FLevelKeys[size_t(Best)]->Count())
      Best = int(I);
  }
  return Best;
}

// With level weights 4 and 1, the vector {-1, 2} gives mask 1 and offset 1 * 4 + 2 * 1 = 6.
TLevelId TSummaryStates::LevelIdOf(const int32_t *LevelVector) const {
  TLevelId Id;
  for (int I = 0; I < FView->ActiveCount(); ++I) {
    if (LevelVector[I] < 0)
      Id.Mask |= 1u << I;
    Id.Offset += uint64_t(LevelVector[I] < 0 ? 1 : LevelVector[I]) * FView->ActiveState(I)->LevelWeight();
  }
  return Id;
}

void TSummaryStates::LevelVectorOf(TLevelId Id, int32_t *LevelVector) const {
  uint64_t Offset = Id.Offset;
  for (int I = 0; I < FView->ActiveCount(); ++I) {
    const uint64_t W = FView->ActiveState(I)->LevelWeight();
    LevelVector[I] = int32_t(Offset / W);
    Offset -= uint64_t(LevelVector[I]) * W;
    if (Id.Mask >> I & 1)
      LevelVector[I] = -1;
  }
}

// Gives each position of a dimension its share of a local cell index. The shares of all dimensions
// add up to the index, and NoCell in one of them drops the row or source cell. Going from the last
// dimension to the first gives the last one weight 1.
void TSummaryStates::PrepareMaps(uint32_t Mask, const int32_t *LevelVector, TLevelMaps &Maps,
                                 const TCover *Cover) const {
  const int A = FView->ActiveCount();
  Maps.Mask = Mask;
  Maps.Part = Cover != nullptr;
  Maps.PartDim = Cover ? Cover->Dim : -1;
  Maps.PosMap.assign(size_t(A), {});
  Maps.Targets.assign(size_t(A), {});
  Maps.LocalWeight.assign(size_t(A), 0);
  Maps.DigitWeight.assign(size_t(A), 0);
  Maps.Size.assign(size_t(A), 0);
  Maps.LocalSpace = 1;
  Maps.TotalKeyPart = 0;
  for (int I = A - 1; I >= 0; --I) {
    const TDimensionState *State = FView->ActiveState(I);
    const int32_t Size = State->ViewSize();
    Maps.Size[size_t(I)] = Size;
    Maps.DigitWeight[size_t(I)] = State->DigitWeight();
    std::vector<uint64_t> &Map = Maps.PosMap[size_t(I)];
    // The extra entry at Size stands for the digit that a key carries where the dimension is
    // totalled. It stays NoCell for a dimension that is not totalled here.
    Map.assign(size_t(Size) + 1, NoCell);
    if (Mask >> I & 1) {
      for (int32_t P = 0; P < Size; ++P)
        Map[size_t(P)] = State->IsIncluded(P) ? 0 : NoCell;
      // A source level may have this dimension totalled already; its keys then hold the digit
      // Size, which must be accepted and add nothing.
      Map[size_t(Size)] = 0;
      Maps.TotalKeyPart += uint64_t(Size) * State->DigitWeight();
      continue;
    }
    std::vector<int32_t> Ancestors;
    const bool Mapped = State->Depth() > 1;
    if (Mapped)
      State->AncestorsAtLevel(LevelVector[I], Ancestors);
    // Outside a part's positions a row counts in no cell of the part.
    const TCover *Part = Cover && Cover->Dim == I ? Cover : nullptr;
    // To is negative for a position without an ancestor at the level asked for. The inclusion test
    // is on the row's own position, the part test on the cell's position.
    auto Counts = [&](int32_t P, int32_t To) { return To >= 0 && State->IsIncluded(P) && (!Part || Part->Holds(To)); };
    // Digit = the rank of the cell's position among those that take rows.
    std::vector<int32_t> Digit(size_t(Size), -1);
    for (int32_t P = 0; P < Size; ++P) {
      const int32_t To = Mapped ? Ancestors[size_t(P)] : P;
      if (Counts(P, To))
        Digit[size_t(To)] = 0;
    }
    std::vector<int32_t> &Targets = Maps.Targets[size_t(I)];
    // The 0 here is only a mark from the loop above. It is replaced by the rank in ascending
    // position order, and since P only moves forward, the first target's rank 0 is not met again
    // as a mark. With targets 1 and 4 the digits become 0 and 1, which at weight 3 add 0 and 3 to
    // the local index.
    for (int32_t P = 0; P < Size; ++P)
      if (Digit[size_t(P)] == 0) {
        Digit[size_t(P)] = int32_t(Targets.size());
        Targets.push_back(P);
      }
    const uint64_t Weight = Maps.LocalSpace;
    Maps.LocalWeight[size_t(I)] = Weight;
    // Only positions that take rows use up index space. Without any target the space becomes 0,
    // and this dimension's map is NoCell throughout.
    Maps.LocalSpace *= uint64_t(Targets.size());
    for (int32_t P = 0; P < Size; ++P) {
      const int32_t To = Mapped ? Ancestors[size_t(P)] : P;
      if (Counts(P, To))
        Map[size_t(P)] = uint64_t(Digit[size_t(To)]) * Weight;
    }
  }
}

// Returns an index into the shared level list. It holds only until another level is built, as an
// insertion shifts the levels behind it.
int TSummaryStates::FetchLevel(uint32_t Mask, const int32_t *LevelVector, const TLevelPart *Part) {
  const int A = FView->ActiveCount();
  int32_t Vector[TGridInfo::MaxActiveDimensions];
  for (int I = 0; I < A; ++I)
    Vector[I] = Mask >> I & 1 ? -1 : LevelVector[I];
  const TLevelId Id = LevelIdOf(Vector);
  const int Found = FindLevel(Id);
  if (Found >= 0 && LevelWhole(Found))
    return Found;
  // A part that names no usable dimension, or a totalled one, is treated as a request for the
  // whole level.
  if (!Part || Part->Dim < 0 || Part->Dim >= A || (Mask >> Part->Dim & 1)) {
    if (Found < 0)
      return BuildLevel(Id, Vector);
    AddToLevel(Found, nullptr);
    return Found;
  }
  // The positions asked that the cached part (if any) lacks.
  const TDimensionState *State = FView->ActiveState(Part->Dim);
  const TCover *Has = Found >= 0 ? FLevelCovers[size_t(Found)].get() : nullptr;
  // A cover describes positions of one dimension only, so parts along two dimensions cannot be
  // joined and the level is completed instead.
  if (Has && Has->Dim != Part->Dim) {
    AddToLevel(Found, nullptr);
    return Found;
  }
  auto More = std::make_unique<TCover>();
  More->Dim = Part->Dim;
  More->Covered.assign(size_t(State->ViewSize()), 0);
  // Positions out of range, at another hierarchy level, repeated or already held are passed over,
  // so CoveredCount is exact and the new cells are disjoint from the cached ones.
  for (int32_t P : Part->Positions)
    if (P >= 0 && P < State->ViewSize() && State->GetMemberLevel(P) == Vector[Part->Dim] && !More->Covered[size_t(P)] &&
        !(Has && Has->Holds(P))) {
      More->Covered[size_t(P)] = 1;
      ++More->CoveredCount;
    }
  if (Found >= 0 && More->CoveredCount == 0)
    return Found;
  // A part that would cover most of the level's positions costs about what
  // the whole level does: the level is made whole.
  int32_t AtLevel = 0;
  for (int32_t P = 0; P < State->ViewSize(); ++P)
    AtLevel += State->GetMemberLevel(P) == Vector[Part->Dim];
  const int32_t After = More->CoveredCount + (Has ? Has->CoveredCount : 0);
  // With 10 positions at the level, 5 covered stay a part (10 > 10 fails) and 6 make it whole (12
  // > 10). An empty request for a level not yet cached gives an empty part.
  const bool Whole = int64_t(After) * 2 > AtLevel;
  if (Found < 0)
    return Whole ? BuildLevel(Id, Vector) : BuildLevel(Id, Vector, std::move(More));
  AddToLevel(Found, Whole ? nullptr : std::move(More));
  return Found;
}

void TSummaryStates::ComputeCells(TLevelId Id, const int32_t *LevelVector, const TCover *Cover, TInt64Array &Keys,
                                  std::vector<std::unique_ptr<TTotals>> &Totals) {
  TLevelMaps Maps;
  PrepareMaps(Id.Mask, LevelVector, Maps, Cover);
  // A cached level is read a cell at a time (a key to decode per cell), the
  // facts a row at a time with table look-ups: the source must be well smaller.
  const TFactTable *Facts = FView->Cube() ? FView->Cube()->FactTable() : nullptr;
  const int64_t Rows = Facts ? Facts->Count() : 0;
  const int Source = ChooseSource(Id, Cover);
  // With 1000 fact rows a source of 500 cells is used and one of 501 is not.
  if (Source >= 0 && int64_t(FLevelKeys[size_t(Source)]->Count()) * 2 <= Rows)
    DeriveCells(Source, Maps, Keys, Totals);
  else
    ScanCells(Maps, Keys, Totals);
}

int TSummaryStates::BuildLevel(TLevelId Id, const int32_t *LevelVector, std::unique_ptr<TCover> Cover) {
  auto Keys = std::make_unique<TInt64Array>();
  std::vector<std::unique_ptr<TTotals>> Totals;
  ComputeCells(Id, LevelVector, Cover.get(), *Keys, Totals);
  FBuildCounts.Parts += Cover != nullptr;
  // The same place is used in all parallel lists, so that index At means this level in each of
  // them. Levels from At on move up by one, which makes indexes fetched earlier stale.
  const int At = int(std::lower_bound(FLevelIds.begin(), FLevelIds.end(), Id) - FLevelIds.begin());
  FLevelIds.insert(FLevelIds.begin() + At, Id);
  FLevelKeys.insert(FLevelKeys.begin() + At, std::move(Keys));
  FLevelCovers.insert(FLevelCovers.begin() + At, std::move(Cover));
  for (int I = 0; I < Count(); ++I)
    Items(I)->FLevels.insert(Items(I)->FLevels.begin() + At, std::move(Totals[size_t(I)]));
  return At;
}

// The level must be a part, as its cover is dereferenced at once. More must not overlap that
// cover, or keys would be doubled and the covered count would run too high. The level keeps its
// index.
void TSummaryStates::AddToLevel(int Level, std::unique_ptr<TCover> More) {
  TCover &Has = *FLevelCovers[size_t(Level)];
  if (!More) {
    // Every position the part lacks.
    More = std::make_unique<TCover>();
    More->Dim = Has.Dim;
    More->Covered.resize(Has.Covered.size());
    for (size_t P = 0; P < Has.Covered.size(); ++P)
      More->Covered[P] = !Has.Covered[P];
    // The two counts now add up to the number of positions, which is what makes the test at the
    // end drop the cover.
    More->CoveredCount = int32_t(Has.Covered.size()) - Has.CoveredCount;
    ++FBuildCounts.Completed;
  } else {
    ++FBuildCounts.Parts;
  }
  const TLevelId Id = FLevelIds[size_t(Level)];
  int32_t Vector[TGridInfo::MaxActiveDimensions];
  LevelVectorOf(Id, Vector);
  TInt64Array NewKeys;
  std::vector<std::unique_ptr<TTotals>> NewTotals;
  ComputeCells(Id, Vector, More.get(), NewKeys, NewTotals);

  // The two parts hold different cells: merged by key, each cell's values as computed.
  TInt64Array &OldKeys = *FLevelKeys[size_t(Level)];
  const int32_t N1 = OldKeys.Count(), N2 = NewKeys.Count(), N = N1 + N2;
  const auto *K1 = static_cast<const uint64_t *>(OldKeys.Data());
  const auto *K2 = static_cast<const uint64_t *>(NewKeys.Data());
  // Where each merged cell comes from: its index in the old part, or ~index in the new.
  std::vector<int32_t> From(static_cast<size_t>(N));
  auto Keys = std::make_unique<TInt64Array>();
  Keys->SetCount(N);
  auto *K = static_cast<uint64_t *>(Keys->Data());
  for (int32_t I = 0, J = 0, O = 0; O < N; ++O) {
    // Once one list is used up the other supplies the rest. Old keys 3 and 9 with new key 5 give
    // From = 0, ~0, 1; the complement tells index 0 of the new part (-1) from index 0 of the old.
    const bool Old = J >= N2 || (I < N1 && K1[I] < K2[J]);
    K[O] = Old ? K1[I] : K2[J];
    From[size_t(O)] = Old ? I++ : ~J++;
  }
  for (int S = 0; S < Count(); ++S) {
    std::unique_ptr<TTotals> &Kept = Items(S)->FLevels[size_t(Level)];
    const TTotals &Added = *NewTotals[size_t(S)];
    auto Merged = std::make_unique<TTotals>(N);
    auto *Sums = static_cast<double *>(Merged->Sums.Data());
    auto *Counts = static_cast<int32_t *>(Merged->Counts.Data());
    for (int32_t O = 0; O < N; ++O) {
      const int32_t F = From[size_t(O)];
      const TTotals &T = F >= 0 ? *Kept : Added;
      const int32_t C = F >= 0 ? F : ~F;
      Sums[O] = T.Sums.Items(C);
      Counts[O] = T.Counts.Items(C);
    }
    // The second pass is made again on demand, over the merged cells.
    Kept = std::move(Merged);
  }
  // The old key list dies here, and K1 with it, so this has to follow the merge.
  FLevelKeys[size_t(Level)] = std::move(Keys);
  if (More->CoveredCount + Has.CoveredCount >= int32_t(Has.Covered.size())) {
    // Has refers to the cover destroyed here and must not be read afterwards, hence the return.
    FLevelCovers[size_t(Level)].reset();
    return;
  }
  for (size_t P = 0; P < Has.Covered.size(); ++P)
    Has.Covered[P] |= More->Covered[P];
  Has.CoveredCount += More->CoveredCount;
}

// Adds up the cells of a coarser level from those of a cached one: each source key is decoded to a
// local index, and source cells that share an index are summed.
void TSummaryStates::DeriveCells(int Source, const TLevelMaps &Maps, TInt64Array &Keys,
                                 std::vector<std::unique_ptr<TTotals>> &Totals) {
  const TInt64Array &SourceKeys = *FLevelKeys[size_t(Source)];
  const int S = Count();
  const int32_t N = SourceKeys.Count();
  TCellAccumulator Acc(S, Maps.LocalSpace, N);
  ++FBuildCounts.FromLevels;
  if (!Acc.Dense()) {
    ++FBuildCounts.Sparse;
    // There can be no more cells than local indexes, nor more than source cells.
    Acc.Reserve(std::min<uint64_t>(Maps.LocalSpace, uint64_t(N)));
  }
  std::vector<const double *> SourceSums(static_cast<size_t>(S));
  std::vector<const int32_t *> SourceCounts(static_cast<size_t>(S));
  for (int I = 0; I < S; ++I) {
    const TTotals *T = Items(I)->Level(Source);
    SourceSums[size_t(I)] = static_cast<const double *>(T->Sums.Data());
    SourceCounts[size_t(I)] = static_cast<const int32_t *>(T->Counts.Data());
  }
  const auto *SourceKeyData = static_cast<const uint64_t *>(SourceKeys.Data());
  for (int32_t K = 0; K < N; ++K) {
    uint64_t Local;
    if (!Maps.LocalOfKey(SourceKeyData[K], Local))
      continue;
    double *Cell = Acc.Values(Acc.Cell(Local));
    for (int I = 0; I < S; ++I) {
      if (IsNoValue(SourceSums[size_t(I)][K]))
        continue;
      Cell[2 * I] += SourceSums[size_t(I)][K];
      Cell[2 * I + 1] += SourceCounts[size_t(I)][K];
    }
  }
  EmitCells(Acc, Maps, Keys, Totals);
}

// Turns the address into a level and a key, has the level cached if it is not, then searches its
// keys. A mere read can therefore build or complete a level and move the others' indexes.
bool TSummaryStates::GetAggregate(TSummaryState &State, const int32_t *Address, TFunction Function,
                                  double &Value) {
  const int A = FView->ActiveCount();
  if (A > TGridInfo::MaxActiveDimensions)
    return false;
  int32_t LevelVector[TGridInfo::MaxActiveDimensions];
  uint64_t Key = 0;
  for (int I = 0; I < A; ++I) {
    const TDimensionState *Dim = FView->ActiveState(I);
    const int32_t P = Address[I];
    if (P == -1) {
      LevelVector[I] = -1;
      // A totalled dimension takes the digit one past its last position: with 5 positions and
      // weight 10 it adds 50, while position 3 adds 30.
      Key += uint64_t(Dim->ViewSize()) * Dim->DigitWeight();
      continue;
    }
    if (P < 0 || P >= Dim->ViewSize() || !Dim->IsIncluded(P))
      return false;
    LevelVector[I] = Dim->GetMemberLevel(P);
    Key += uint64_t(P) * Dim->DigitWeight();
  }
  const TLevelId Id = LevelIdOf(LevelVector);
  int Level = FindLevel(Id);
  if (Level < 0)
    Level = BuildLevel(Id, LevelVector);
  else if (const TCover *Part = FLevelCovers[size_t(Level)].get(); Part && !Part->Holds(Address[Part->Dim]))
    AddToLevel(Level, nullptr); // a cell outside the part: the level made whole, once
  // Sum, count and average come from the first pass alone; the test relies on their standing
  // before the other functions in the enumeration.
  if (Function > stAverage) {
    bool ValueOrder = Function == stMedian;
    // When the median is shown as well, value order is asked for right away, so that the pass is
    // not made once without it and again for the median.
    if (!ValueOrder && State.Info() && !State.Info()->IsCalculated())
      ValueOrder = State.Info()->GetFunctionInfo(stMedian)->Visible();
    EnsureSecondPass(State, Level, ValueOrder);
  }
  const TInt64Array &Keys = *FLevelKeys[size_t(Level)];
  const auto *Begin = static_cast<const uint64_t *>(Keys.Data());
  const auto *End = Begin + Keys.Count();
  const auto *It = std::lower_bound(Begin, End, Key);
  // A key that is not in the list is a cell in which no row counted.
  if (It == End || *It != Key)
    return false;
  const int32_t Cell = int32_t(It - Begin);
  const TTotals &T = *State.Level(Level);
  const double Sum = T.Sums.Items(Cell);
  // This also keeps the average from dividing by the zero count of a cell without a value.
  if (IsNoValue(Sum))
    return false;
  const int32_t Count = T.Counts.Items(Cell);
  switch (Function) {
  case stSum: Value = Sum; return true;
  case stCount: Value = Count; return true;
  case stAverage: Value = Sum / Count; return true;
  default: break;
  }
  const TSecondPassRecord &R = T.Record(Cell);
  switch (Function) {
  case stMin: Value = R.Min; break;
  case stMax: Value = R.Max; break;
  case stVariance: Value = R.Variance; break;
  case stStdDev: Value = std::sqrt(R.Variance); break;
  case stMeanAbsDev: Value = R.MeanAbsDev; break;
  case stSkewness: Value = R.Skewness; break;
  case stKurtosis: Value = R.Kurtosis; break;
  case stMedian: Value = R.Median; break;
  // Every function not named above lands here, so it must lie within the five custom ones from
  // stCustom1 on.
  default: Value = R.Custom[Function - stCustom1]; break;
  }
  return !IsNoValue(Value);
}

int64_t TSummaryStates::CacheBytes(bool WithSecondPass) const {
  int64_t Bytes = 0;
  for (const auto &Keys : FLevelKeys)
    Bytes += int64_t(Keys->Count()) * 8;
  for (const auto &Cover : FLevelCovers)
    if (Cover)
      Bytes += int64_t(Cover->Covered.size());
  for (int32_t I = 0; I < Count(); ++I) {
    const TSummaryState *S = Items(I);
    auto Add = [&](const TTotals *T) {
      if (!T)
        return;
      // Each cell takes 8 bytes of sum and 4 of count per summary. With the shared 8-byte key,
      // 1000 cells under 2 summaries come to 8000 + 2 * 12000 = 32000 bytes.
      Bytes += int64_t(T->Sums.Count()) * 12;
      if (WithSecondPass && T->SecondPass)
        Bytes += int64_t(T->SecondPass->Count()) * T->SecondPass->ItemSize();
    };
    for (const auto &T : S->FLevels)
      Add(T.get());
  }
  return Bytes;
}
