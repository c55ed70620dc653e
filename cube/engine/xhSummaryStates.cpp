// The aggregation's level cache: level identities, the choice of the source
// a level is derived from, deriving it, and answering a cell's value.

#include "cube/engine/xhSummaryStates_p.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/engine/xhVorantis.h"

#include <algorithm>
#include <cmath>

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

void TSummaryStates::ClearLevels() {
  FLevelIds.clear();
  FLevelKeys.clear();
  for (int32_t I = 0; I < Count(); ++I) {
    TSummaryState *S = Items(I);
    S->FLevels.clear();
    S->FComputed = false;
  }
}

int TSummaryStates::FindLevel(TLevelId Id) const {
  auto It = std::lower_bound(FLevelIds.begin(), FLevelIds.end(), Id);
  return It != FLevelIds.end() && *It == Id ? int(It - FLevelIds.begin()) : -1;
}

int TSummaryStates::ChooseSource(TLevelId Id) const {
  int Best = -1;
  for (size_t I = 0; I < FLevelIds.size(); ++I) {
    const TLevelId &L = FLevelIds[I];
    if (L.Offset != Id.Offset || L.Mask == Id.Mask || (L.Mask & ~Id.Mask) != 0)
      continue;
    if (Best < 0 || FLevelKeys[I]->Count() < FLevelKeys[size_t(Best)]->Count())
      Best = int(I);
  }
  return Best;
}

TLevelId TSummaryStates::LevelIdOf(const int32_t *LevelVector) const {
  TLevelId Id;
  for (int I = 0; I < FView->ActiveCount(); ++I) {
    if (LevelVector[I] < 0)
      Id.Mask |= 1u << I;
    Id.Offset += uint64_t(LevelVector[I] < 0 ? 1 : LevelVector[I]) * FView->ActiveState(I)->LevelWeight();
  }
  return Id;
}

void TSummaryStates::PrepareMaps(uint32_t Mask, const int32_t *LevelVector, TLevelMaps &Maps) const {
  const int A = FView->ActiveCount();
  Maps.Mask = Mask;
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
    Map.assign(size_t(Size) + 1, NoCell);
    if (Mask >> I & 1) {
      for (int32_t P = 0; P < Size; ++P)
        Map[size_t(P)] = State->IsIncluded(P) ? 0 : NoCell;
      Map[size_t(Size)] = 0;
      Maps.TotalKeyPart += uint64_t(Size) * State->DigitWeight();
      continue;
    }
    std::vector<int32_t> Ancestors;
    const bool Mapped = State->Depth() > 1;
    if (Mapped)
      State->AncestorsAtLevel(LevelVector[I], Ancestors);
    // Digit = the rank of the cell's position among those that take rows.
    std::vector<int32_t> Digit(size_t(Size), -1);
    for (int32_t P = 0; P < Size; ++P) {
      const int32_t To = Mapped ? Ancestors[size_t(P)] : P;
      if (To >= 0 && State->IsIncluded(P))
        Digit[size_t(To)] = 0;
    }
    std::vector<int32_t> &Targets = Maps.Targets[size_t(I)];
    for (int32_t P = 0; P < Size; ++P)
      if (Digit[size_t(P)] == 0) {
        Digit[size_t(P)] = int32_t(Targets.size());
        Targets.push_back(P);
      }
    const uint64_t Weight = Maps.LocalSpace;
    Maps.LocalWeight[size_t(I)] = Weight;
    Maps.LocalSpace *= uint64_t(Targets.size());
    for (int32_t P = 0; P < Size; ++P) {
      const int32_t To = Mapped ? Ancestors[size_t(P)] : P;
      if (To >= 0 && State->IsIncluded(P))
        Map[size_t(P)] = uint64_t(Digit[size_t(To)]) * Weight;
    }
  }
}

int TSummaryStates::FetchLevel(uint32_t Mask, const int32_t *LevelVector) {
  int32_t Vector[TGridInfo::MaxActiveDimensions];
  for (int I = 0; I < FView->ActiveCount(); ++I)
    Vector[I] = Mask >> I & 1 ? -1 : LevelVector[I];
  const TLevelId Id = LevelIdOf(Vector);
  const int Found = FindLevel(Id);
  return Found >= 0 ? Found : BuildLevel(Id, Vector);
}

int TSummaryStates::BuildLevel(TLevelId Id, const int32_t *LevelVector) {
  TLevelMaps Maps;
  PrepareMaps(Id.Mask, LevelVector, Maps);
  // A cached level is read a cell at a time (a key to decode per cell), the
  // facts a row at a time with table look-ups: the source must be well smaller.
  const TFactTable *Facts = FView->Cube() ? FView->Cube()->FactTable() : nullptr;
  const int64_t Rows = Facts ? Facts->Count() : 0;
  const int Source = ChooseSource(Id);
  auto Keys = std::make_unique<TInt64Array>();
  std::vector<std::unique_ptr<TTotals>> Totals;
  if (Source >= 0 && int64_t(FLevelKeys[size_t(Source)]->Count()) * 2 <= Rows)
    DeriveCells(Source, Maps, *Keys, Totals);
  else
    ScanCells(Maps, *Keys, Totals);
  const int At = int(std::lower_bound(FLevelIds.begin(), FLevelIds.end(), Id) - FLevelIds.begin());
  FLevelIds.insert(FLevelIds.begin() + At, Id);
  FLevelKeys.insert(FLevelKeys.begin() + At, std::move(Keys));
  for (int I = 0; I < Count(); ++I)
    Items(I)->FLevels.insert(Items(I)->FLevels.begin() + At, std::move(Totals[size_t(I)]));
  return At;
}

void TSummaryStates::DeriveCells(int Source, const TLevelMaps &Maps, TInt64Array &Keys,
                                 std::vector<std::unique_ptr<TTotals>> &Totals) {
  const TInt64Array &SourceKeys = *FLevelKeys[size_t(Source)];
  const int S = Count();
  const int32_t N = SourceKeys.Count();
  TCellAccumulator Acc(S, Maps.LocalSpace, N);
  ++FBuildCounts.FromLevels;
  if (!Acc.Dense()) {
    ++FBuildCounts.Sparse;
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
  if (Function > stAverage) {
    bool ValueOrder = Function == stMedian;
    if (!ValueOrder && State.Info() && !State.Info()->IsCalculated())
      ValueOrder = State.Info()->GetFunctionInfo(stMedian)->Visible();
    EnsureSecondPass(State, Level, ValueOrder);
  }
  const TInt64Array &Keys = *FLevelKeys[size_t(Level)];
  const auto *Begin = static_cast<const uint64_t *>(Keys.Data());
  const auto *End = Begin + Keys.Count();
  const auto *It = std::lower_bound(Begin, End, Key);
  if (It == End || *It != Key)
    return false;
  const int32_t Cell = int32_t(It - Begin);
  const TTotals &T = *State.Level(Level);
  const double Sum = T.Sums.Items(Cell);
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
  default: Value = R.Custom[Function - stCustom1]; break;
  }
  return !IsNoValue(Value);
}

int64_t TSummaryStates::CacheBytes(bool WithSecondPass) const {
  int64_t Bytes = 0;
  for (const auto &Keys : FLevelKeys)
    Bytes += int64_t(Keys->Count()) * 8;
  for (int32_t I = 0; I < Count(); ++I) {
    const TSummaryState *S = Items(I);
    auto Add = [&](const TTotals *T) {
      if (!T)
        return;
      Bytes += int64_t(T->Sums.Count()) * 12;
      if (WithSecondPass && T->SecondPass)
        Bytes += int64_t(T->SecondPass->Count()) * T->SecondPass->ItemSize();
    };
    for (const auto &T : S->FLevels)
      Add(T.get());
  }
  return Bytes;
}
