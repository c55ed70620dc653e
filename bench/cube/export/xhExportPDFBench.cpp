// PDF of the 100,000-cell grid on A4 pages into memory, in cells and bytes per second, with
// a first export in a fresh process beside the warm loops. Floors in the same run: the
// values formatted alone (BM_FormatFloor) and copying as many bytes as the PDF holds.

#include "ExportBenchGrid.h"

#include "cube/export/xhExportPDF.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"

#include <chrono>
#include <cstring>

using namespace ExportBench;

namespace {

// Words of 7 pixels, lines of 16: the measure costs nothing and is the same everywhere.
std::unique_ptr<TTextMeasurer> PdfBenchMeasurer() { return std::make_unique<TFixedWidthMeasurer>(7, 16); }

void BM_PDF(benchmark::State &State) {
  TTextMeasurerScope Measurer(PdfBenchMeasurer());
  RunExport<TVorantisGridExportToPDF>(State, Cells() * 40);
}

void BM_PDFFirst(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  TTextMeasurerScope Measurer(PdfBenchMeasurer());
  static double Seconds = -1;
  if (Seconds < 0) {
    const auto Start = std::chrono::steady_clock::now();
    TVorantisGridExportToPDF E;
    E.SetGrid(&Grid());
    ExportOnce(E);
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  for (auto _ : State)
    State.SetIterationTime(Seconds);
  State.counters["cells/s"] = double(Cells()) / Seconds;
}

// Floor: copying as many bytes as the PDF holds.
void BM_PDFCopyFloor(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  TTextMeasurerScope Measurer(PdfBenchMeasurer());
  TVorantisGridExportToPDF E;
  E.SetGrid(&Grid());
  CopyFloor(State, ExportOnce(E));
}

} // namespace

BENCHMARK(BM_PDFFirst)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PDF)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PDFCopyFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
