// Table reports built by the column list, beside the floor of the same work in the same
// run:
//
//   BuilderReadFieldsFloor/N    one pass reading the 10 fields of N rows as text
//   BuilderPrepare/N/0          the builder's report of the same rows and columns (page and
//                               running sums of the four amounts, the builder's running
//                               values, page numbers of two passes) prepared again
//   BuilderPrepare/N/2          the same with data cells wrapped to the row's highest cell
//   BuilderPrepare/fresh        the first preparation in a fresh process
//
// Target: at most 3x the floor without wrapping. The PDF of the report is the engine's
// work alone (the builder adds nothing to drawing): bench/platform/report times it
// beside QPainter into QPdfWriter directly.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Builder

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "framework/ui/JDBFReport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int Columns = 10;

// Rows of an integer, five texts and four amounts, each field 12 characters wide so
// that the ten columns fit a landscape A4 page.
std::unique_ptr<TClientDataSet> MakeData(int64_t Rows) {
  auto D = std::make_unique<TClientDataSet>();
  D->FieldDefs().Add(QStringLiteral("F0"), ftInteger);
  for (int C = 1; C < Columns; ++C)
    D->FieldDefs().Add(QStringLiteral("F%1").arg(C), C <= 5 ? ftString : ftFloat, C <= 5 ? 24 : 0);
  D->CreateDataSet();
  for (int C = 0; C < Columns; ++C)
    D->Fields()[C]->SetDisplayWidth(12);
  static const char *const Words[] = {"Gdańsk", "Kraków", "Łódź", "Poznań", "Wrocław", "Szczecin", "Lublin"};
  for (int64_t R = 0; R < Rows; ++R) {
    std::vector<Variant> V{Variant(int(R))};
    for (int C = 1; C <= 5; ++C)
      V.emplace_back(QString::fromUtf8(Words[(R + C) % 7]) + QString::number(R % 1000));
    for (int C = 6; C < Columns; ++C)
      V.emplace_back(double((R * 37 + C) % 100000) / 100);
    D->AppendRecord(V);
  }
  return D;
}

TClientDataSet &Data(int64_t Rows) {
  static std::map<int64_t, std::unique_ptr<TClientDataSet>> Sets;
  auto &D = Sets[Rows];
  if (!D)
    D = MakeData(Rows);
  return *D;
}

// The builder's report over D.
std::unique_ptr<TColumnList> BuildReport(TDataSet &D, TWordWrapMemoType Wrap) {
  BenchApp();
  ReportStylesFileName = QStringLiteral(KELMO_SOURCE_DIR "/framework/ui/DBReportStyles.XML");
  auto L = std::make_unique<TColumnList>();
  L->ResetReport();
  L->Report()->Page.SetOrientation(poLandscape);
  L->WordWrapMemoType = Wrap;
  L->SetDataSet(&D);
  L->BuildColumns();
  L->BuildBands();
  return L;
}

int64_t DataCells(const TReport &R) {
  int64_t N = 0;
  for (int P = 0; P < R.PreparedPageCount(); ++P)
    for (const TPreparedItem &It : R.PreparedItems(P))
      N += R.PreparedMemo(It.Memo)->Band()->Kind == TBandKind::MasterData;
  return N;
}

void BM_BuilderReadFieldsFloor(benchmark::State &State) {
  TClientDataSet &D = Data(State.range(0));
  int64_t Chars = 0;
  for (auto _ : State) {
    Chars = 0;
    std::vector<TField *> Fields;
    for (int C = 0; C < Columns; ++C)
      Fields.push_back(D.Fields()[C]);
    for (D.First(); !D.Eof(); D.Next())
      for (TField *F : Fields)
        Chars += F->AsString().size();
    benchmark::DoNotOptimize(Chars);
  }
  if (Chars == 0)
    State.SkipWithError("no text read");
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_BuilderPrepare(benchmark::State &State) {
  TClientDataSet &D = Data(State.range(0));
  const auto Wrap = TWordWrapMemoType(State.range(1));
  // One report over the repetitions, as a preview prepares again what it printed.
  static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<TColumnList>> Reports;
  auto &L = Reports[{State.range(0), State.range(1)}];
  if (!L)
    L = BuildReport(D, Wrap);
  int Shown = 0;
  for (int C = 0; C < L->Count(); ++C)
    Shown += L->Column(C).Visible;
  if (Shown != Columns)
    State.SkipWithError("the columns do not fit the page");
  for (auto _ : State)
    L->Report()->PrepareReport();
  // Each row once (and the ordinal column), the builder's total equal to the field's.
  if (DataCells(*L->Report()) != State.range(0) * (Columns + 1))
    State.SkipWithError("rows lost in preparation");
  int64_t Expected = 0;
  for (int64_t R = 0; R < State.range(0); ++R)
    Expected += (R * 37 + 9) % 100000 * 100;
  const long double Want = static_cast<long double>(Expected) / 10000; // the cents were counted in ten-thousandths
  if (std::fabs(L->FindColumn(QStringLiteral("F9"))->Total - Want) > 1e-9L * std::fabs(Want))
    State.SkipWithError("wrong running total");
  State.counters["pages"] = L->Report()->PreparedPageCount();
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void PrepareArgs(benchmark::internal::Benchmark *B) {
  if (BenchSmoke()) {
    B->Args({1000, 0})->Args({1000, 2});
    return;
  }
  B->Args({1000000, 0})->Args({100000, 0})->Args({100000, 2});
}

} // namespace

KELMO_FRESH_BENCHMARK(BM_BuilderPrepare, [](TFreshTimer &Timer) {
  const int64_t Rows = BenchSize(1000000, 1000);
  TClientDataSet &D = Data(Rows);
  Timer.Start();
  auto L = BuildReport(D, TWordWrapMemoType::wwmtNone);
  L->Report()->PrepareReport();
  Timer.Stop();
  Timer.Items = double(Rows);
});

BENCHMARK(BM_BuilderReadFieldsFloor)->Apply(BenchArgs<100000, 1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuilderPrepare)->Apply(PrepareArgs)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
