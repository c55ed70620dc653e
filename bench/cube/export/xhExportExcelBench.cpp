// The grid put into LibreOffice Calc over the automation library: 100 rows × 20 data
// columns (2,000 cells) into a new workbook of one running office, in seconds of wall time
// and automation calls per cell, beside the office's start. Floor in the same run: a new
// workbook given the same 2,000 values in one call. A smoke run uses the recording
// application instead, so it takes no office start; without LibreOffice (or the automation
// library) nothing is registered.

#include "ExportBenchGrid.h"

#include "cube/export/xhExportExcel.h"
#include "platform/automation/CalcAutomation.h"
#include "platform/automation/RecordingSpreadsheet.h"
#include "platform/gui/Screen.h"

#include <QCoreApplication>
#include <chrono>

namespace {

constexpr int AutomationCols = 20;
int AutomationRows() { return int(BenchSize(100, 5)); }
int64_t AutomationCells() { return int64_t(AutomationRows()) * AutomationCols; }

ExportBench::TBenchGrid &AutomationGrid() {
  static ExportBench::TBenchGrid G(AutomationRows(), AutomationCols);
  return G;
}

// The application the benchmarks work in: one office for the whole run (its start timed),
// or the recording one.
struct TBenchApplication {
  std::unique_ptr<ISpreadsheetApplication> App;
  double StartSeconds = 0;
  QString Label;
};

TBenchApplication &BenchApplication() {
  static TBenchApplication B = [] {
    TBenchApplication R;
    if (BenchSmoke()) {
      R.App = std::make_unique<TRecordingSpreadsheet>();
      R.Label = QStringLiteral("recording application (smoke run)");
      return R;
    }
    if (!QCoreApplication::instance()) {
      static int Argc = 1;
      static char Name[] = "bench";
      static char *Argv[] = {Name, nullptr};
      new QCoreApplication(Argc, Argv);
    }
    try {
      const auto Start = std::chrono::steady_clock::now();
      R.App = StartCalc();
      R.StartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      R.Label = QStringLiteral("LibreOffice Calc");
    } catch (const Exception &Error) {
      R.Label = Error.Message(); // an installed office that does not start is an error
    }
    return R;
  }();
  return B;
}

void BM_Automation(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  TBenchApplication &B = BenchApplication();
  if (!B.App) {
    State.SkipWithError(B.Label.toStdString().c_str());
    return;
  }
  TVorantisGridExportToExcel E;
  E.SetGrid(&AutomationGrid());
  E.ExportOptions()->SetExportFormatString(true);
  int64_t Calls = 0;
  for (auto _ : State) {
    const int64_t Before = B.App->CallCount();
    const auto Start = std::chrono::steady_clock::now();
    E.ExportToApplication(B.App.get(), 1, 1);
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    Calls = B.App->CallCount() - Before;
    B.App->Workbooks()->Close();
  }
  State.SetLabel(B.Label.toStdString());
  State.SetItemsProcessed(State.iterations() * AutomationCells());
  State.counters["calls/cell"] = double(Calls) / double(AutomationCells());
  State.counters["start_s"] = B.StartSeconds;
  if (Calls < AutomationCells())
    State.SkipWithError("fewer calls than cells");
}

// Floor: a new workbook given the same values in one call.
void BM_AutomationValuesFloor(benchmark::State &State) {
  TBenchApplication &B = BenchApplication();
  if (!B.App) {
    State.SkipWithError(B.Label.toStdString().c_str());
    return;
  }
  TSheetValues Values(AutomationRows() + 1, AutomationCols + 1);
  for (int R = 0; R <= AutomationRows(); ++R)
    for (int C = 0; C <= AutomationCols; ++C)
      Values.At(R, C) = TSheetValue::OfNumber(AutomationGrid().Structure.GetCell(C, R).Value);
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    B.App->Workbooks()->Add();
    const std::unique_ptr<ISheet> Sheet = B.App->ActiveSheet();
    const std::unique_ptr<ISheetRange> First = Sheet->Cells(1, 1);
    const std::unique_ptr<ISheetRange> Last = Sheet->Cells(AutomationRows() + 1, AutomationCols + 1);
    Sheet->Range(*First, *Last)->SetValues(Values);
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    B.App->Workbooks()->Close();
  }
  State.SetLabel(B.Label.toStdString());
  State.SetItemsProcessed(State.iterations() * AutomationCells());
}

} // namespace

// Registered when there is something to time: the recording application of a smoke run, or
// an installed office with the automation library.
const bool Registered = [] {
  if (!BenchSmoke() && (CalcOfficePath().isEmpty() || CalcModulePath().isEmpty()))
    return false;
  benchmark::RegisterBenchmark("BM_Automation", BM_Automation)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3);
  benchmark::RegisterBenchmark("BM_AutomationValuesFloor", BM_AutomationValuesFloor)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3);
  return true;
}();
