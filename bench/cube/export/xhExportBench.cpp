// Export of a grid of 1,000 rows × 100 data columns (100,000 cells, 1,000 distinct row
// labels, numbers through the mask "0.00") into memory: the base walk alone (cells
// prepared, texts formatted, events checked, nothing written), HTML and RTF. The floors in
// the same run: formatting the same values with the same mask into one buffer, and copying
// the HTML output's bytes. A first export in a fresh process is timed beside the warm loops.

#include "ExportBenchGrid.h"

#include "cube/export/xhExportHTML.h"
#include "cube/export/xhExportRTF.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatFloat.h"

#include <chrono>
#include <cstring>

using namespace ExportBench;

namespace {

// The walk without a writer: nothing is written.
void BM_BaseWalk(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  TVorantisGridExport E;
  E.SetGrid(&Grid());
  int64_t Prepared = 0;
  E.OnExportDataCell = [&](TObject *, int, int, double &, QString &, TFont &, TColor &, bool &) { ++Prepared; };
  for (auto _ : State)
    ExportOnce(E);
  State.SetItemsProcessed(State.iterations() * Cells());
  State.counters["cells/s"] = benchmark::Counter(double(Cells()), benchmark::Counter::kIsIterationInvariantRate);
  if (Prepared != State.iterations() * int64_t(DataRows()) * DataCols)
    State.SkipWithError("not every data cell was prepared");
}

void BM_HTML(benchmark::State &State) { RunExport<TVorantisGridExportToHTML>(State, Cells() * 20); }
void BM_RTF(benchmark::State &State) { RunExport<TVorantisGridExportToRTF>(State, Cells() * 30); }

// The first export of each writer in this process, before any warm loop.
void BM_FirstExport(benchmark::State &State) {
  GuiBenchApp();
  TScreenPixelsPerInchScope Dpi(96);
  static double Seconds[2] = {-1, -1};
  const int Which = int(State.range(0));
  if (Seconds[Which] < 0) {
    const auto Start = std::chrono::steady_clock::now();
    if (Which == 0) {
      TVorantisGridExportToHTML E;
      E.SetGrid(&Grid());
      ExportOnce(E);
    } else {
      TVorantisGridExportToRTF E;
      E.SetGrid(&Grid());
      ExportOnce(E);
    }
    Seconds[Which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  for (auto _ : State)
    State.SetIterationTime(Seconds[Which]);
  State.counters["cells/s"] = double(Cells()) / Seconds[Which];
}

// Floor: the same values through the same mask, appended to one buffer.
void BM_FormatFloor(benchmark::State &State) {
  QString Buffer;
  for (auto _ : State) {
    Buffer.resize(0);
    for (int R = 1; R <= DataRows(); ++R)
      for (int C = 1; C <= DataCols; ++C)
        Buffer += FormatFloat(QStringLiteral("0.00"), Grid().Structure.GetCell(C, R).Value);
    benchmark::DoNotOptimize(Buffer.data());
  }
  State.SetItemsProcessed(State.iterations() * int64_t(DataRows()) * DataCols);
  if (Buffer.isEmpty())
    State.SkipWithError("nothing formatted");
}

// Floor: copying as many bytes as the HTML output holds.
void BM_CopyFloor(benchmark::State &State) {
  TVorantisGridExportToHTML E;
  E.SetGrid(&Grid());
  CopyFloor(State, ExportOnce(E));
}

} // namespace

BENCHMARK(BM_FirstExport)->Arg(0)->Arg(1)->ArgName("html_rtf")->UseManualTime()->Iterations(1);
BENCHMARK(BM_BaseWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HTML)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RTF)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FormatFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
