// The cell tools over the benchmarks' sales cube of 10,000,000 fact rows in the pivot
// grid (1920 x 1080; months down, years across): the monitor's update for one mouse
// move between two data cells, beside its lines alone and the grid's own description of
// the cell under the mouse (the hit test and value every mouse handler starts with); the distribution
// chart of a year's total (about 1,000,000 fact rows), beside the cell's drill data set
// alone and the cell's fact rows alone (the floor: the chart reads the summary's values
// of those rows without building the drill data set's caption columns).
// Each first run in a fresh process is in first_ms.

#include "bench/cube/engine/SalesCube.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "app/CellTools.h"
#include "app/ChartForm.h"
#include "app/GridHelper.h"
#include "app/SettingsForm.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/gui/ChartSeries.h"
#include "platform/gui/PopupMenu.h"

namespace {

const int Repetitions = int(BenchSize(5, 1));

struct TToolsView {
  QApplication &App = GridBenchApp(); // before any widget
  TSales &Sales = ::Sales();
  QWidget Window;
  TVorantisGrid *Grid;
  TSettingsFRM Settings;
  TfmGridHelper Monitor;
  TChartFRM Chart;
  std::unique_ptr<TCellTools> Tools;
  TPopupMenu Menu;

  TToolsView() {
    Window.resize(1920, 1080);
    Grid = new TVorantisGrid(&Window);
    Grid->setGeometry(0, 0, 1920, 1080);
    Grid->SetVorantis(Sales.Cube);
    TGridInfo *View = Grid->GridInfo();
    View->MoveDim(Month, dgRow, 0);
    View->MoveDim(Year, dgCol, 0);
    Window.show();
    Deliver();
    Tools = std::make_unique<TCellTools>(Grid, &Settings, &Monitor, &Chart);
    Monitor.show();
    Deliver();
  }
  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  // The centre of a data cell, in the inner grid's pixels.
  QPoint CellPoint(int DataRow, int DataCol) const {
    int Col = DataCol, Row = DataRow;
    Grid->InternalGrid()->DataToGrid(Col, Row);
    const TRect R = Grid->InternalGrid()->CellBounds(Col, Row);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  // The data row of the months' total.
  int TotalRow() const {
    TGridInfo *View = Grid->GridInfo();
    for (int R = 0; R < View->DataRowCount(); ++R)
      if (View->GetRowNode(R)->IsTotal())
        return R;
    return 0;
  }
};

TToolsView &View() {
  // Left to the end of the process with the application.
  static TToolsView &V = *new TToolsView;
  return V;
}

void BM_MonitorPerMouseMove(benchmark::State &State) {
  TToolsView &V = View();
  const QPoint Cells[] = {V.CellPoint(1, 0), V.CellPoint(2, 1)};
  int Turn = 0;
  Run(State, [&] {
    const QPoint P = Cells[Turn++ & 1];
    V.Tools->GridMouseMove(nullptr, {}, P.x(), P.y());
  });
  if (V.Monitor.Lines().size() != 7)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_MonitorPerMouseMove)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);

// The monitor's lines alone, for the same two cells.
void BM_MonitorLines(benchmark::State &State) {
  TToolsView &V = View();
  int Turn = 0;
  QStringList Lines;
  Run(State, [&] {
    const int Row = 1 + (Turn & 1), Col = Turn++ & 1;
    Lines = CellMonitorLines(*V.Grid, Row, Col);
  });
  if (Lines.size() != 7)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_MonitorLines)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);

// The floor: the grid's description of the cell under the mouse.
void BM_CellUnderTheMouse(benchmark::State &State) {
  TToolsView &V = View();
  const QPoint Cells[] = {V.CellPoint(1, 0), V.CellPoint(2, 1)};
  int Turn = 0;
  TGridCellArgs Args;
  Run(State, [&] {
    const QPoint P = Cells[Turn++ & 1];
    V.Grid->InternalGrid()->FillCellArgsAtPoint(P.x(), P.y(), Args);
    benchmark::DoNotOptimize(Args.Value);
  });
  if (Args.CellKind != gckData)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_CellUnderTheMouse)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);

void BM_DistributionChart(benchmark::State &State) {
  TToolsView &V = View();
  const QPoint P = V.CellPoint(V.TotalRow(), 0);
  TGetPopupMenuArgs Args;
  V.Grid->InternalGrid()->FillCellArgsAtPoint(P.x(), P.y(), Args);
  Args.Menu = &V.Menu;
  V.Tools->GridGetPopupMenu(nullptr, Args);
  Run(State, [&] {
    V.Chart.hide();
    V.Tools->ShowDistributionChart();
  });
  const auto Rows = V.Grid->CreateCellDrillDataSet(Args.Row, Args.Col);
  double Counted = 0;
  for (int K = 0; K < V.Chart.Series1->Count(); ++K)
    Counted += V.Chart.Series1->Value(K);
  if (!Rows || V.Chart.Series1->Count() != 9 || Counted != Rows->RecordCount())
    State.SkipWithError("wrong answer");
  State.counters["fact_rows"] = Rows ? Rows->RecordCount() : 0;
}
BENCHMARK(BM_DistributionChart)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

// The floor: the cell's drill data set alone.
void BM_CellDrillDataSet(benchmark::State &State) {
  TToolsView &V = View();
  const QPoint P = V.CellPoint(V.TotalRow(), 0);
  TGridCellArgs Args;
  V.Grid->InternalGrid()->FillCellArgsAtPoint(P.x(), P.y(), Args);
  int Count = 0;
  Run(State, [&] { Count = V.Grid->CreateCellDrillDataSet(Args.Row, Args.Col)->RecordCount(); });
  if (Count <= 0)
    State.SkipWithError("wrong answer");
}
// Seconds a build on a loaded machine: one iteration a repetition.
BENCHMARK(BM_CellDrillDataSet)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions);

// The floor of the chart's work: the cell's fact rows alone.
void BM_CellFactRows(benchmark::State &State) {
  TToolsView &V = View();
  const QPoint P = V.CellPoint(V.TotalRow(), 0);
  TGridCellArgs Args;
  V.Grid->InternalGrid()->FillCellArgsAtPoint(P.x(), P.y(), Args);
  int Count = 0;
  Run(State, [&] { Count = V.Grid->GridInfo()->CellFactRowsAt(Args.Row, Args.Col)->Count(); });
  if (Count <= 0)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_CellFactRows)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions);

} // namespace
