// The header trees, a screen of cells, display variants and the export
// structure on the sales cube (SalesCube.h): product (10,000 members) on the
// rows and month on the columns, the aggregation levels cached. Beside them,
// in the same run, their floors: the aggregate look-ups of the same cells and
// the number formatting of the same values. Each reports its first run in the
// process as "first_ms" besides the warm loop.

#include "bench/cube/engine/SalesCube.h"

#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"
#include "platform/rtl/FormatFloat.h"

namespace {

const int Iterations = int(BenchSize(5, 1));
const int Repetitions = int(BenchSize(5, 1));

TLabelNode *ColumnTotal(TGridInfo &View) { return View.ColumnLeaves().back(); }

// The row leaves add up to all the amount.
void CheckRows(benchmark::State &State, TSales &S, const std::vector<TLabelNode *> &Leaves, TLabelNode *Column) {
  double Sum = 0;
  for (const TLabelNode *N : Leaves) {
    double V;
    if (!N->IsTotal() && S.View->GetCellValue(N, Column, 0, stSum, sstValue, V))
      Sum += V;
  }
  if (std::fabs(Sum - S.TotalAmount) > 1e-6 * S.TotalAmount)
    State.SkipWithError("wrong answer");
}

void BM_BuildTrees(benchmark::State &State) {
  TSales &S = ProductByMonth();
  Run(State, [&] { S.View->Rebuild(false); });
  CheckRows(State, S, S.View->RowLeaves(), ColumnTotal(*S.View));
  State.counters["row_nodes"] = double(S.View->RowNodes().size());
  State.counters["data_columns"] = double(S.View->DataColumns().size());
}
BENCHMARK(BM_BuildTrees)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->Repetitions(Repetitions);

// Product and month on the rows, every product opened to its months.
void BM_ExpandAllNodes(benchmark::State &State) {
  TSales &S = Sales();
  S.Layout({Product, Month}, {Year});
  S.View->Rebuild(false);
  TDimensionState *Products = S.View->DimensionState(Product);
  static double FirstMs = -1;
  for (auto _ : State) {
    State.PauseTiming();
    S.View->CollapseAllNodes(Products);
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    S.View->ExpandAllNodes(Products);
    if (FirstMs < 0)
      FirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  std::vector<TLabelNode *> Months;
  for (TLabelNode *N : S.View->RowLeaves())
    if (N->DimID() == Month)
      Months.push_back(N);
  CheckRows(State, S, Months, ColumnTotal(*S.View));
  State.counters["first_ms"] = FirstMs;
  State.counters["row_leaves"] = double(S.View->RowLeaves().size());
  S.View->CollapseAllNodes(Products);
}
BENCHMARK(BM_ExpandAllNodes)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->Repetitions(Repetitions);

// 40 data rows from the middle, every data column: what a screen paints.
void BM_ScreenOfCellValues(benchmark::State &State) {
  TSales &S = ProductByMonth();
  TGridInfo &View = *S.View;
  const int First = std::max(0, int(View.RowLeaves().size()) / 2 - 20);
  const int Last = std::min(First + 40, int(View.RowLeaves().size()));
  double Sum = 0;
  Run(State, [&] {
    Sum = 0;
    for (int Col = 0; Col < int(View.DataColumns().size()); ++Col) {
      int Summary;
      TFunction Function;
      TSubFunction Sub;
      View.GetColumnSummary(Col, Summary, Function, Sub);
      for (int Row = First; Row < Last; ++Row) {
        double V;
        if (View.GetCellValue(View.GetRowNode(Row), View.GetColumnNode(Col), Summary, Function, Sub, V))
          Sum += V;
      }
    }
  });
  State.counters["cells"] = double((Last - First) * int(View.DataColumns().size()));
  State.counters["checksum"] = Sum;
}
BENCHMARK(BM_ScreenOfCellValues)->Unit(benchmark::kMicrosecond)->Iterations(Iterations * 20)->Repetitions(Repetitions);

// Rank by column and percent of the row total over every pair of nodes.
void BM_VariantMatrix(benchmark::State &State) {
  TSales &S = ProductByMonth();
  TGridInfo &View = *S.View;
  TGridSummaryArray &Cells = *View.GridSummaryArray();
  const TFuncData *Rank = nullptr, *Percent = nullptr;
  Run(State, [&] {
    Cells.ClearData();
    Rank = Cells.FuncData(0, stSum, sstRankByCol);
    Percent = Cells.FuncData(0, stSum, sstPercentByRow);
  });
  // Per month the ranks of its products are 1 .. n with ties sharing one;
  // per product its months' percentages add up to 100.
  const TLabelNode *Row = View.GetRowNode(0);
  double Percents = 0;
  int Ones = 0;
  for (const TLabelNode *C : View.ColumnNodes()) {
    double V;
    if (!C->IsTotal() && Percent->Get(C->PreOrder(), Row->PreOrder(), V))
      Percents += V;
  }
  for (const TLabelNode *R : View.RowNodes()) {
    double V;
    Ones += !R->IsTotal() && Rank->Get(0, R->PreOrder(), V) && V == 1;
  }
  if (std::fabs(Percents - 100) > 1e-9 || Ones < 1)
    State.SkipWithError("wrong answer");
  State.counters["cells"] = double(Rank->Cols()) * Rank->Rows();
}
BENCHMARK(BM_VariantMatrix)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->Repetitions(Repetitions);

// The floor of the matrices and the cells: the aggregate of every pair of
// nodes, asked of the aggregation directly.
void BM_FloorAggregateLookups(benchmark::State &State) {
  TSales &S = ProductByMonth();
  TGridInfo &View = *S.View;
  const int P = View.ActivePosition(Product), M = View.ActivePosition(Month);
  std::vector<int32_t> A(size_t(View.ActiveCount()), -1);
  double Sum = 0;
  Run(State, [&] {
    Sum = 0;
    for (const TLabelNode *R : View.RowNodes())
      for (const TLabelNode *C : View.ColumnNodes()) {
        A[size_t(P)] = R->Member();
        A[size_t(M)] = C->Member();
        double V;
        if (View.SummaryStates()->GetAggregate(*S.Amount, A.data(), stSum, V))
          Sum += V;
      }
  });
  State.counters["checksum"] = Sum;
}
BENCHMARK(BM_FloorAggregateLookups)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->Repetitions(Repetitions);

// The whole grid as export cells.
void BM_ExportStructure(benchmark::State &State) {
  TSales &S = ProductByMonth();
  TGridInfo &View = *S.View;
  std::unique_ptr<TGridExportStructure> E;
  Run(State, [&] { E = View.CreateExportStructure(); });
  const TGridSize G = View.CalcGridSize();
  // The last data row is the grand total, the amount of the last column leaf its last but one column.
  const TExportNode &Total = E->GetCell(G.ColCount - 2, G.RowCount - 1);
  if (E->ColCount() != G.ColCount || E->RowCount() != G.RowCount ||
      std::fabs(Total.Value - S.TotalAmount) > 1e-6 * S.TotalAmount)
    State.SkipWithError("wrong answer");
  State.counters["cells"] = double(G.ColCount) * G.RowCount;
}
BENCHMARK(BM_ExportStructure)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->Repetitions(Repetitions);

// The floor of the export's texts: formatting as many values with the same mask.
void BM_FloorFormatFloat(benchmark::State &State) {
  TSales &S = ProductByMonth();
  const int64_t Cells = int64_t(S.View->RowLeaves().size()) * int64_t(S.View->DataColumns().size());
  const QString Mask = u"0.00"_qs;
  int64_t Length = 0;
  Run(State, [&] {
    Length = 0;
    for (int64_t I = 0; I < Cells; ++I)
      Length += FormatFloat(Mask, double(Mix(uint64_t(I)) % 1000000) / 100).size();
  });
  State.counters["cells"] = double(Cells);
  State.counters["chars"] = double(Length);
}
BENCHMARK(BM_FloorFormatFloat)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->Repetitions(Repetitions);

} // namespace
