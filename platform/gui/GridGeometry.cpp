#include "platform/gui/GridGeometry.h"

#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <limits>

namespace {

// The shown part of First..Last on one axis: screen start of the first shown cell and
// end (without its line) of the last; false when none is shown.
bool AxisSpan(const TAxisMetrics &M, int First, int Last, int &From, int &To) {
  First = std::max(First, 0);
  Last = std::min(Last, M.CellCount - 1);
  if (First > Last)
    return false;
  const int Fixed = M.Axis->FixedCount();
  // The scrolled cells shown run from FirstGridCell to the last one starting inside the client.
  int LastShown = M.LastFullVisibleCell;
  while (LastShown + 1 < M.CellCount && M.Start(LastShown + 1) < M.GridExtent)
    ++LastShown;
  int A = First;
  if (A >= Fixed && A < M.FirstGridCell)
    A = M.FirstGridCell;
  int B = std::min(Last, LastShown);
  if (B >= Fixed && B < M.FirstGridCell)
    B = Fixed - 1;
  if (A > B || !M.Shown(A) || !M.Shown(B))
    return false;
  From = ClampToInt(M.Start(A));
  To = ClampToInt(M.Start(B) + M.Axis->Extent(B));
  return true;
}

// The edge of a cell of one axis within reach of Pos: each header cell, then each shown
// cell, then the client edge when it cuts a cell.
std::optional<TSizingHit> AxisEdgeHit(const TAxisMetrics &M, int Pos) {
  const TGridAxis &Axis = *M.Axis;
  const int Line = M.LineWidth;
  const int Range = std::max(7, Line);
  const int Back = Line < 7 ? (7 - Line) / 2 : 0;
  auto Edge = [&](int Index, int64_t EdgePos) -> std::optional<TSizingHit> {
    if (Pos >= EdgePos - Back && Pos < EdgePos - Back + Range)
      return TSizingHit{Index, int(EdgePos), int(EdgePos) - Pos};
    return std::nullopt;
  };
  for (int I = 0; I < Axis.FixedCount(); ++I)
    if (auto Hit = Edge(I, M.Start(I) + Axis.Extent(I)))
      return Hit;
  for (int I = M.FirstGridCell; I < Axis.Count(); ++I) {
    const int64_t End = M.Start(I) + Axis.Extent(I);
    if (End > M.GridBoundary)
      break;
    if (auto Hit = Edge(I, End))
      return Hit;
  }
  if (M.GridBoundary == M.GridExtent && Pos >= M.GridExtent - Back && Pos <= M.GridExtent) {
    const int Cut = M.CellAt(M.GridExtent - 1);
    if (Cut >= 0)
      return TSizingHit{Cut, M.GridExtent, M.GridExtent - Pos};
  }
  return std::nullopt;
}

} // namespace

TGridRect GridRectOf(TGridCoord A, TGridCoord B) {
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

TRect TGridGeometry::CellBounds(int Col, int Row) const { return BlockBounds({Col, Row, Col, Row}); }

TRect TGridGeometry::BlockBounds(const TGridRect &Block) const {
  TRect R;
  if (!AxisSpan(Horz(), Block.Left, Block.Right, R.Left, R.Right) ||
      !AxisSpan(Vert(), Block.Top, Block.Bottom, R.Top, R.Bottom))
    return {};
  return Mirror(R);
}

TGridCoord TGridGeometry::CellAtPoint(int X, int Y) const {
  const int Col = Horz().CellAt(MirrorX(X));
  const int Row = Vert().CellAt(Y);
  if (Col < 0 || Row < 0)
    return {-1, -1};
  return {Col, Row};
}

TGridCoord TGridGeometry::MaxTopLeft() const {
  return {Cols.MaxFirst(ClientWidth), Rows.MaxFirst(ClientHeight)};
}

std::optional<TSizingHit> TGridGeometry::HitTestSizing(int X, int Y) const {
  const int LX = MirrorX(X);
  if (LX <= 0 || Y < 0 || Y >= Vert().FixedBoundary)
    return std::nullopt;
  return AxisEdgeHit(Horz(), LX);
}

std::optional<TSizingHit> TGridGeometry::HitTestRowSizing(int X, int Y) const {
  const int LX = MirrorX(X);
  if (Y <= 0 || LX < 0 || LX >= Horz().FixedBoundary)
    return std::nullopt;
  return AxisEdgeHit(Vert(), Y);
}

int TGridGeometry::ScrollPosition(int First, int Fixed, int MaxFirst) {
  if (MaxFirst <= Fixed)
    return 0;
  return std::clamp(MulDiv(First - Fixed, 127, MaxFirst - Fixed), 0, 127);
}

int TGridGeometry::FirstFromScrollPosition(int Pos, int Fixed, int MaxFirst) {
  if (MaxFirst <= Fixed)
    return Fixed;
  return std::clamp(Fixed + MulDiv(Pos, MaxFirst - Fixed, 127), Fixed, MaxFirst);
}
