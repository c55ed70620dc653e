// The expression parser on a row total: aggregates evaluate one compiled
// expression per row after setting its variables, so Evaluate of a short
// expression is what each row pays. The floor is the same arithmetic in doubles.

#include "framework/data/JParser.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ParserEvaluate(benchmark::State &State) {
  TJParser P;
  P.SetEquation(QStringLiteral("QTY * PRICE + 1.5 - DISC"));
  P.SetVariable(QStringLiteral("QTY"), Variant(3));
  P.SetVariable(QStringLiteral("PRICE"), Variant(2.25));
  P.SetVariable(QStringLiteral("DISC"), Variant(0.5));
  Variant R;
  for (auto _ : State) {
    P.Evaluate(R);
    benchmark::DoNotOptimize(R);
  }
  if (R.AsDouble() != 3 * 2.25 + 1.5 - 0.5)
    State.SkipWithError("wrong total");
}
BENCHMARK(BM_ParserEvaluate)->Repetitions(3)->ReportAggregatesOnly(true);

// Floor: the same total computed directly.
void BM_ParserEvaluateFloor(benchmark::State &State) {
  double Qty = 3, Price = 2.25, Disc = 0.5, R = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Qty);
    benchmark::DoNotOptimize(Price);
    R = Qty * Price + 1.5 - Disc;
    benchmark::DoNotOptimize(R);
  }
}
BENCHMARK(BM_ParserEvaluateFloor)->Repetitions(3)->ReportAggregatesOnly(true);

// Compiling once per equation change.
void BM_ParserCompile(benchmark::State &State) {
  TJParser P;
  const QString Text = QStringLiteral("IIF([Net value] > 100, QTY * PRICE, AVG(PRICE, 1.5)) - DISC");
  for (auto _ : State) {
    P.SetEquation(Text);
    benchmark::DoNotOptimize(P.TokenCount());
  }
}
BENCHMARK(BM_ParserCompile)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
