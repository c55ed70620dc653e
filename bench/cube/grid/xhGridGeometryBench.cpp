// Geometry of one frame of the pivot grid: 100,000 data rows whose heights are stored
// (every tenth row wrapped to two lines), 20 columns, a client of 1920 x 1080. A frame
// places every shown cell and the extent of every group of ten leaves (a header node)
// from its first and last leaf. The cost must not depend on how far down the frame is
// (top, middle, end); the anchor is the same loop reading a precomputed array of row tops.

#include "cube/grid/xhGridGeometry.h"

#include <benchmark/benchmark.h>
#include <numeric>
#include <vector>

namespace {

constexpr int Rows = 100002; // two header rows
constexpr int Cols = 21;     // one header column

TGridGeometry MakeGrid() {
  TGridGeometry G(100, 20);
  G.Cols.SetCount(Cols);
  G.Cols.SetFixedCount(1);
  G.Rows.SetCount(Rows);
  G.Rows.SetFixedCount(2);
  std::vector<int> Heights(Rows, 20);
  for (size_t I = 2; I < Heights.size(); I += 10)
    Heights[I] = 40;
  G.Rows.SetExtents(std::move(Heights));
  G.ClientWidth = 1920;
  G.ClientHeight = 1080;
  return G;
}

int FirstRow(int Where, const TGridGeometry &G) {
  const int Max = G.Rows.MaxFirst(G.ClientHeight);
  return Where == 0 ? 2 : Where == 1 ? (2 + Max) / 2 : Max;
}

void BM_FrameGeometry(benchmark::State &State) {
  TGridGeometry G = MakeGrid();
  G.TopLeft = {1, FirstRow(int(State.range(0)), G)};
  int64_t Sum = 0, Cells = 0;
  for (auto _ : State) {
    const TAxisMetrics H = G.Horz(), V = G.Vert();
    for (int R = G.TopLeft.Y; R < Rows && V.Start(R) < V.GridExtent; ++R) {
      const int64_t Top = V.Start(R), Bottom = Top + G.Rows.Extent(R);
      for (int C = G.TopLeft.X; C < Cols && H.Start(C) < H.GridExtent; ++C) {
        Sum += Top + Bottom + H.Start(C);
        ++Cells;
      }
    }
    // Header nodes of ten leaves that reach into the shown band.
    for (int First = G.TopLeft.Y - (G.TopLeft.Y - 2) % 10; First < Rows && V.Start(First) < V.GridExtent; First += 10) {
      const int Last = std::min(First + 9, Rows - 1);
      Sum += V.Start(First) + V.Start(Last) + G.Rows.Extent(Last);
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.counters["cells/frame"] = double(Cells) / double(State.iterations());
  // The answer: a frame at the top starts its first data row right below the header.
  if (State.range(0) == 0 && G.Vert().Start(2) != 42)
    State.SkipWithError("wrong row position");
}
BENCHMARK(BM_FrameGeometry)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the same rectangles read from arrays of row tops and column lefts.
void BM_FrameFromArrays(benchmark::State &State) {
  const TGridGeometry G = MakeGrid();
  const int First = FirstRow(int(State.range(0)), G);
  std::vector<int64_t> Tops(Rows + 1), Lefts(Cols + 1);
  for (int R = 0; R <= Rows; ++R)
    Tops[size_t(R)] = G.Rows.Offset(R) - G.Rows.Offset(First) + 42;
  for (int C = 0; C <= Cols; ++C)
    Lefts[size_t(C)] = G.Cols.Offset(C);
  int64_t Sum = 0;
  for (auto _ : State) {
    for (int R = First; R < Rows && Tops[size_t(R)] < 1080; ++R)
      for (int C = 1; C < Cols && Lefts[size_t(C)] < 1920; ++C)
        Sum += Tops[size_t(R)] + Tops[size_t(R) + 1] + Lefts[size_t(C)];
    benchmark::DoNotOptimize(Sum);
  }
}
BENCHMARK(BM_FrameFromArrays)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Repetitions(5)->ReportAggregatesOnly(true);

// A changed row height (a column resized, a row rewrapped): the next query rebuilds the
// prefix sums from that row on. Anchor: a partial sum over the same 100,000 heights.
void BM_ExtentChangeThenHitTest(benchmark::State &State) {
  TGridGeometry G = MakeGrid();
  G.TopLeft = {1, Rows / 2};
  int H = 20;
  for (auto _ : State) {
    G.Rows.SetExtent(3, H = 60 - H); // near the start: the whole sum is rebuilt
    benchmark::DoNotOptimize(G.CellAtPoint(500, 500));
  }
  if (!(G.CellAtPoint(5, 5) == TGridCoord{0, 0}))
    State.SkipWithError("wrong cell");
}
BENCHMARK(BM_ExtentChangeThenHitTest)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PartialSumAnchor(benchmark::State &State) {
  std::vector<int> Heights(Rows, 21);
  std::vector<int64_t> Sums(Rows);
  for (auto _ : State) {
    Heights[3] ^= 1;
    std::partial_sum(Heights.begin(), Heights.end(), Sums.begin());
    benchmark::DoNotOptimize(Sums.back());
  }
}
BENCHMARK(BM_PartialSumAnchor)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HitTestWarm(benchmark::State &State) {
  TGridGeometry G = MakeGrid();
  G.TopLeft = {1, Rows / 2};
  int X = 0;
  for (auto _ : State) {
    X = (X + 37) % 1900;
    benchmark::DoNotOptimize(G.CellAtPoint(X, X / 2));
  }
}
BENCHMARK(BM_HitTestWarm);

} // namespace
