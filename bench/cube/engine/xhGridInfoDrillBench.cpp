// Drilling into a cell of 500,000 fact rows of a 1,000,000-fact cube (a lookup
// dimension of 100,000 customers under two regions on the rows, 12 months on the
// columns; tests/cube/engine/LargeDrillCube.h): the display data set of the first
// region's total, built and read to its last record. Its floor in the same run
// makes the texts on demand: the cell's fact rows, each row's member positions
// and summary values in plain arrays, and the captions of one screen (40 rows)
// made from them. Wall time and the peak memory added, warm and as the first
// operation of a fresh process; the answer (rows, the last row's caption and
// amount) checked against the cube's own rule.

#include "bench/FreshProcess.h"
#include "bench/cube/engine/SalesCube.h"
#include "tests/ResidentMemory.h"
#include "tests/cube/engine/LargeDrillCube.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensionStates.h"
#include "platform/data/Fields.h"

#include <chrono>

namespace {

const int32_t DrillRows = int32_t(BenchSize(1000000, 20000));

struct TDrillView {
  TComponent Owner;
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&Owner);
  int32_t CellRows = 0;
  int32_t LastRow = -1;

  TDrillView() {
    Cube->Options()->SetShowProgressBar(false);
    View->SetCube(Cube);
    LargeDrillCube(DrillRows).LoadInto(*Cube);
    for (int32_t R = 0; R < DrillRows; ++R)
      if (LargeDrillInFirstRegion(R)) {
        ++CellRows;
        LastRow = R;
      }
  }
  // What is wrong with a drill of the cell that shows Rows records, the last of them
  // with Caption and Amount ("" when right).
  std::string Check(int32_t Rows, const QString &Caption, double Amount) const {
    if (Rows != CellRows)
      return "wrong number of rows";
    if (Caption != LargeDrillCustomerCaption(LargeDrillCustomerOf(LastRow)) || Amount != double(LastRow % 100000) / 100)
      return "wrong last row";
    return {};
  }
};

TDrillView &DrillView() {
  static TDrillView V;
  return V;
}

// The display data set of the cell, read to its last record; what is wrong with it.
std::string DrillCell(TDrillView &V) {
  TIntegerArray Cell;
  LargeDrillFirstRegionCell(*V.View, Cell);
  const std::unique_ptr<TxhMemoDataSet> DS = V.View->CreateFactDataSetForCells(Cell);
  if (!DS)
    return "no data set";
  DS->Last();
  return V.Check(DS->RecordCount(), DS->FieldByName(u"customer"_qs)->AsWideString(),
                 DS->FieldByName(u"amount"_qs)->AsFloat());
}

void BM_DrillHalfMillionRowCell(benchmark::State &State) {
  TDrillView &V = DrillView();
  std::string Fault;
  double FirstPeakMB = -1;
  for (auto _ : State) {
    const TPeakWatch Peak;
    Fault = DrillCell(V);
    if (FirstPeakMB < 0)
      FirstPeakMB = Peak.AddedMB();
  }
  if (!Fault.empty())
    State.SkipWithError(Fault.c_str());
  State.counters["rows"] = V.CellRows;
  State.counters["peak added MB"] = FirstPeakMB;
}
BENCHMARK(BM_DrillHalfMillionRowCell)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

KELMO_FRESH_BENCHMARK(BM_DrillHalfMillionRowCell, [](TFreshTimer &Timer) {
  TDrillView &V = DrillView();
  const TPeakWatch Peak;
  Timer.Start();
  const std::string Fault = DrillCell(V);
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (Fault.empty())
    Timer.Items = V.CellRows;
});

// The floor: the cell's rows with their member positions and values in plain
// arrays, and the captions of the first screen and of the last row made from them.
std::string DrillFloor(TDrillView &V) {
  TGridInfo &View = *V.View;
  TIntegerArray Cell;
  LargeDrillFirstRegionCell(View, Cell);
  const std::unique_ptr<TIntegerArray> Rows = View.CellFactRows(Cell);
  const TFactTable &Facts = *V.Cube->FactTable();
  const int32_t N = Rows->Count();
  const TDimensionState *Customer = View.DimensionState(0), *Month = View.DimensionState(1);
  std::vector<int32_t> CustomerAt(static_cast<size_t>(N)), MonthAt(static_cast<size_t>(N));
  std::vector<double> Amount(static_cast<size_t>(N)), Qty(static_cast<size_t>(N));
  for (int32_t I = 0; I < N; ++I) {
    const int32_t R = Rows->Items(I);
    CustomerAt[size_t(I)] = Customer->PositionOfMember(Facts.GetMemberAt(R, 0));
    MonthAt[size_t(I)] = Month->PositionOfMember(Facts.GetMemberAt(R, 1));
    Amount[size_t(I)] = Facts.GetValueAt(R, 0);
    Qty[size_t(I)] = Facts.GetValueAt(R, 1);
  }
  QStringList Screen;
  for (int32_t I = 0; I < std::min(N, 40); ++I)
    Screen << Customer->GetMemberCaption(CustomerAt[size_t(I)]) << Month->GetMemberCaption(MonthAt[size_t(I)]);
  benchmark::DoNotOptimize(Screen);
  if (N == 0)
    return "no rows";
  return V.Check(N, Customer->GetMemberCaption(CustomerAt.back()), Amount.back());
}

void BM_DrillFloorTextsOnDemand(benchmark::State &State) {
  TDrillView &V = DrillView();
  std::string Fault;
  double FirstPeakMB = -1;
  for (auto _ : State) {
    const TPeakWatch Peak;
    Fault = DrillFloor(V);
    if (FirstPeakMB < 0)
      FirstPeakMB = Peak.AddedMB();
  }
  if (!Fault.empty())
    State.SkipWithError(Fault.c_str());
  State.counters["peak added MB"] = FirstPeakMB;
}
BENCHMARK(BM_DrillFloorTextsOnDemand)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

KELMO_FRESH_BENCHMARK(BM_DrillFloorTextsOnDemand, [](TFreshTimer &Timer) {
  TDrillView &V = DrillView();
  const TPeakWatch Peak;
  Timer.Start();
  const std::string Fault = DrillFloor(V);
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (Fault.empty())
    Timer.Items = V.CellRows;
});

} // namespace
