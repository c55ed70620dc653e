// Drilling into a cell of 500,000 fact rows of a 1,000,000-fact cube (a lookup
// dimension of 100,000 customers under two regions on the rows, 12 months on the
// columns; tests/cube/engine/LargeDrillCube.h): the display data set of the first
// region's total, built and read to its last record. Its floor in the same run
// makes the texts on demand: the cell's fact rows, each row's member positions
// and summary values in plain arrays, and the captions of one screen (40 rows)
// made from them. Wall time and the peak memory added, warm and as the first
// operation of a fresh process; the answer (rows, the last row's caption and
// amount) checked against the cube's own rule.
//
// The editing set of the same half (the fact-table editor's and "drill for the
// dimensions"): an editable cube opened from an in-memory data set of the same
// facts with a region text, the customer's name (kept source field), the
// customer and month keys and the amount; the first region's row drilled to its
// kept source rows. Its floor: the cell's rows and one pass over their source
// rows reading every field. Both warm and as the first operation of a fresh process.

#include "bench/FreshProcess.h"
#include "bench/cube/engine/SalesCube.h"
#include "tests/ResidentMemory.h"
#include "tests/cube/engine/LargeDrillCube.h"
#include "tests/cube/engine/xhVorantisTestUtil.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhHeaderNodes.h"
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

using TDrillRun = std::string (*)(TDrillView &);

// Runs Drill on V in the loop, with the peak memory the first run added; the answer checked.
template <class TView> void RunDrill(benchmark::State &State, TView &V, std::string (*Drill)(TView &)) {
  std::string Fault;
  double FirstPeakMB = -1;
  for (auto _ : State) {
    const TPeakWatch Peak;
    Fault = Drill(V);
    if (FirstPeakMB < 0)
      FirstPeakMB = Peak.AddedMB();
  }
  if (!Fault.empty())
    State.SkipWithError(Fault.c_str());
  State.counters["rows"] = V.CellRows;
  State.counters["peak added MB"] = FirstPeakMB;
}

// The same as the first operation of a fresh process (V made before the clock starts).
template <class TView> void FreshRun(TFreshTimer &Timer, TView &V, std::string (*Drill)(TView &)) {
  const TPeakWatch Peak;
  Timer.Start();
  const std::string Fault = Drill(V);
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (Fault.empty())
    Timer.Items = V.CellRows;
}

template <TDrillRun Drill> void FreshDrill(TFreshTimer &Timer) { FreshRun(Timer, DrillView(), Drill); }

void BM_DrillHalfMillionRowCell(benchmark::State &State) { RunDrill(State, DrillView(), DrillCell); }
BENCHMARK(BM_DrillHalfMillionRowCell)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
KELMO_FRESH_BENCHMARK(BM_DrillHalfMillionRowCell, FreshDrill<DrillCell>);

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

void BM_DrillFloorTextsOnDemand(benchmark::State &State) { RunDrill(State, DrillView(), DrillFloor); }
BENCHMARK(BM_DrillFloorTextsOnDemand)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
KELMO_FRESH_BENCHMARK(BM_DrillFloorTextsOnDemand, FreshDrill<DrillFloor>);

// --- the editing set

using TEditableDrillView = TLargeEditableDrill;

TEditableDrillView &EditableDrillView() {
  static TEditableDrillView V(DrillRows);
  return V;
}

// What is wrong with an editing set of Rows records whose last shows Name and Amount.
std::string CheckEditing(const TEditableDrillView &V, int32_t Rows, const QString &Name, double Amount) {
  if (Rows != V.CellRows)
    return "wrong number of rows";
  if (Name != LargeDrillCustomerCaption(LargeDrillCustomerOf(V.LastRow)) || Amount != TLargeEditableDrill::Amount(V.LastRow))
    return "wrong last row";
  return {};
}

std::string DrillEditing(TEditableDrillView &V) {
  const std::unique_ptr<TxhMemoDataSet> DS = V.View->CreateDrillDownDataSet(V.Row(), 0);
  if (!DS)
    return "no data set";
  DS->Last();
  return CheckEditing(V, DS->RecordCount(), DS->FieldByName(u"Name"_qs)->AsString(),
                      DS->FieldByName(u"Amount"_qs)->AsFloat());
}

// The floor: the cell's rows and every field of their kept source rows read once.
std::string DrillEditingFloor(TEditableDrillView &V) {
  const std::unique_ptr<TIntegerArray> Rows = V.View->CellFactRowsAt(V.Row(), 0);
  TDatasetArray &Source = *V.Cube->SourceRows();
  QString Name;
  double Amount = 0;
  int64_t Chars = 0;
  for (int32_t I = 0; I < Rows->Count(); ++I) {
    Source.GoToRecord(Rows->Items(I));
    for (int32_t F = 0; F < Source.FieldCount(); ++F)
      switch (Source.GetFieldTypeCode(F)) {
      case cubeInteger: Chars += Source.AsInteger(F); break;
      case cubeFloat: Amount += Source.AsFloat(F); break;
      default: Chars += Source.AsWideString(F).size();
      }
    Name = Source.AsWideString(Source.IndexOfField(u"Name"_qs));
    Amount = Source.AsFloat(Source.IndexOfField(u"Amount"_qs));
  }
  benchmark::DoNotOptimize(Chars);
  return CheckEditing(V, Rows->Count(), Name, Amount);
}

template <std::string (*Drill)(TEditableDrillView &)> void BM_Editing(benchmark::State &State) {
  RunDrill(State, EditableDrillView(), Drill);
}
BENCHMARK(BM_Editing<DrillEditing>)->Name("BM_DrillEditingSetOfHalfMillionRows")->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Editing<DrillEditingFloor>)->Name("BM_DrillEditingFloorSourceRowsRead")->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5);

template <std::string (*Drill)(TEditableDrillView &)> void FreshEditing(TFreshTimer &Timer) {
  FreshRun(Timer, EditableDrillView(), Drill);
}
KELMO_FRESH_BENCHMARK(BM_DrillEditingSet, FreshEditing<DrillEditing>);
KELMO_FRESH_BENCHMARK(BM_DrillEditingFloor, FreshEditing<DrillEditingFloor>);

} // namespace
