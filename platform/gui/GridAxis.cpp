#include "platform/gui/GridAxis.h"

#include "platform/gui/GridError.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <limits>

namespace {

int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

} // namespace

void TGridAxis::SetCount(int Value) {
  if (HasStoredExtents()) {
    if (Value > MaxStoredExtents)
      RaiseGridError(TGridError::TooLarge);
    FExtents.resize(size_t(std::max(Value, 0)), FDefault);
  }
  FCount = Value;
  Invalidate(std::min(FCount, int(FOffsets.size())));
}

void TGridAxis::SetDefaultExtent(int Value) {
  FDefault = Value;
  Invalidate(0);
}

void TGridAxis::SetLineWidth(int Value) {
  FLine = Value;
  Invalidate(0);
}

int TGridAxis::Extent(int Index) const {
  if (Index >= 0 && size_t(Index) < FExtents.size())
    return FExtents[size_t(Index)];
  return FDefault;
}

void TGridAxis::SetExtent(int Index, int Value) {
  if (FExtents.empty()) {
    if (FCount > MaxStoredExtents)
      RaiseGridError(TGridError::TooLarge);
    FExtents.assign(size_t(FCount), FDefault);
  }
  FExtents[size_t(Index)] = Value;
  Invalidate(Index + 1);
}

void TGridAxis::SetExtents(std::vector<int> Values) {
  FExtents = std::move(Values);
  FExtents.resize(size_t(FCount), FDefault);
  Invalidate(0);
}

void TGridAxis::ClearExtents() {
  FExtents.clear();
  FOffsets.clear();
  FValid = -1;
}

void TGridAxis::MoveExtent(int From, int To) {
  if (FExtents.empty() || From == To)
    return;
  const auto F = FExtents.begin() + From, T = FExtents.begin() + To;
  if (From < To)
    std::rotate(F, F + 1, T + 1);
  else
    std::rotate(T, F, F + 1);
  Invalidate(std::min(From, To) + 1);
}

void TGridAxis::Invalidate(int From) const { FValid = std::min(FValid, From - 1); }

void TGridAxis::EnsureOffsets(int UpTo) const {
  if (UpTo <= FValid)
    return;
  if (FOffsets.size() < size_t(FCount) + 1)
    FOffsets.resize(size_t(FCount) + 1);
  if (FValid < 0) {
    FOffsets[0] = 0;
    FValid = 0;
  }
  for (int I = FValid; I < UpTo; ++I)
    FOffsets[size_t(I) + 1] = FOffsets[size_t(I)] + FExtents[size_t(I)] + FLine;
  FValid = UpTo;
}

int64_t TGridAxis::Offset(int Index) const {
  if (FExtents.empty() || Index <= 0)
    return int64_t(std::max(Index, 0)) * Step();
  if (Index > FCount)
    return Offset(FCount) + int64_t(Index - FCount) * Step();
  EnsureOffsets(Index);
  return FOffsets[size_t(Index)];
}

int TGridAxis::LastOffsetNotAbove(int64_t Pos) const {
  if (Pos < 0)
    return -1;
  if (FExtents.empty()) {
    if (Step() <= 0)
      return FCount;
    return int(std::min<int64_t>(Pos / Step(), FCount));
  }
  EnsureOffsets(FCount);
  const auto End = FOffsets.begin() + FCount + 1;
  return int(std::upper_bound(FOffsets.begin(), End, Pos) - FOffsets.begin()) - 1;
}

int TGridAxis::FirstOffsetNotBelow(int64_t Pos) const {
  if (Pos <= 0)
    return 0;
  if (FExtents.empty()) {
    if (Step() <= 0)
      return FCount;
    return int(std::min<int64_t>(FloorDiv(Pos + Step() - 1, Step()), FCount));
  }
  EnsureOffsets(FCount);
  const auto End = FOffsets.begin() + FCount + 1;
  return int(std::lower_bound(FOffsets.begin(), End, Pos) - FOffsets.begin());
}

TAxisMetrics TGridAxis::Metrics(int GridExtent, int FirstGridCell, int PixelOffset) const {
  TAxisMetrics M;
  M.Axis = this;
  M.LineWidth = FLine;
  M.CellCount = FCount;
  M.GridExtent = GridExtent;
  M.FirstGridCell = FirstGridCell;
  M.FixedBoundary = ClampToInt(Offset(FFixed));
  M.Base = Offset(FirstGridCell) - M.FixedBoundary + PixelOffset;
  M.LastFullVisibleCell = FirstGridCell;
  M.FullVisBoundary = M.FixedBoundary;
  if (FirstGridCell >= FCount) {
    M.GridBoundary = M.FixedBoundary;
    return M;
  }
  // Cells whose extent ends inside the client: Offset(I + 1) - line - Base <= GridExtent.
  const int K = LastOffsetNotAbove(int64_t(GridExtent) + FLine + M.Base);
  const int Last = K - 1;
  if (Last >= FirstGridCell) {
    M.LastFullVisibleCell = Last;
    M.FullVisBoundary = ClampToInt(Offset(Last + 1) - M.Base);
  }
  M.GridBoundary = Last >= FCount - 1 ? ClampToInt(Offset(FCount) - M.Base) : GridExtent;
  return M;
}

int TGridAxis::FirstShowingFully(int Cell, int GridExtent) const {
  const int64_t Need = Offset(Cell + 1) - FLine + Offset(FFixed) - GridExtent;
  return std::clamp(FirstOffsetNotBelow(Need), FFixed, std::max(FFixed, Cell));
}

int64_t TAxisMetrics::Start(int Index) const {
  if (Index < Axis->FixedCount())
    return Axis->Offset(Index);
  return Axis->Offset(Index) - Base;
}

bool TAxisMetrics::Shown(int Index) const {
  if (Index < 0 || Index >= CellCount)
    return false;
  if (Index >= Axis->FixedCount() && Index < FirstGridCell)
    return false;
  return Start(Index) < GridExtent;
}

int TAxisMetrics::CellAt(int Pos) const {
  if (Pos < 0)
    return -1;
  if (Pos < FixedBoundary) {
    const int K = Axis->LastOffsetNotAbove(Pos);
    return K < Axis->FixedCount() ? K : -1;
  }
  if (Pos >= GridBoundary || FirstGridCell >= CellCount)
    return -1;
  const int K = Axis->LastOffsetNotAbove(int64_t(Pos) + Base);
  return K >= FirstGridCell && K < CellCount ? K : -1;
}
