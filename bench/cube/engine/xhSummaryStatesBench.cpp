// The aggregation on the 10,000,000 rows of the sales cube (SalesCube.h).
// Each benchmark reports, besides the warm loop, the time of its first run in
// the process as "first_ms" (run each on its own for a fresh process:
// bench/cube/engine/duckdb/compare.mjs does, and runs the same queries in
// DuckDB beside it).

#include "bench/cube/engine/SalesCube.h"

#include <map>

namespace {

// Checks that counts add up to the rows and sums to the generated total.
void Check(benchmark::State &State, double Count, double Sum) {
  // Count is compared exactly because whole numbers of this size are exact in a double. Sum gets a
  // relative tolerance because the order of the additions changes its rounding: a total of
  // 5,000,000 may be off by 5.
  if (Count != SalesRows() || std::fabs(Sum - Sales().TotalAmount) > 1e-6 * std::fabs(Sales().TotalAmount))
    State.SkipWithError("wrong answer");
}

void BM_SumCountByYearMonth(benchmark::State &State) {
  TSales &S = Sales();
  S.Layout({Year}, {Month});
  double Count = 0, Sum = 0;
  Run(State, [&] {
    // Clearing first makes every pass aggregate again instead of reading what the previous pass
    // left cached.
    S.View->ClearAggregates();
    // Reset inside the pass, so that Check sees the totals of the last pass alone; otherwise five
    // iterations would report five times the rows.
    Count = Sum = 0;
    for (int Y = 0; Y < Years; ++Y)
      for (int M = 0; M < Months; ++M) {
        const auto A = S.Address({{Year, Y}, {Month, M}});
        Sum += S.Get(A, stSum);
        Count += S.Get(A, stCount);
      }
  });
  Check(State, Count, Sum);
  // Read after the last pass, whose aggregates are still there because the clearing comes at the
  // start of a pass, not at its end.
  const int64_t Cells = S.View->SummaryStates()->LevelKeys(0).Count();
  State.counters["level_cells"] = double(Cells);
  State.counters["cache_bytes"] = double(S.View->SummaryStates()->CacheBytes(false));
  State.counters["checksum_sum"] = Sum;
}
BENCHMARK(BM_SumCountByYearMonth)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

void BM_SumCountAverageByProductYear(benchmark::State &State) {
  TSales &S = Sales();
  S.Layout({Product}, {Year});
  double Count = 0, Sum = 0, Averages = 0;
  Run(State, [&] {
    S.View->ClearAggregates();
    Count = Sum = Averages = 0;
    // One address is built per pass and only its two changing coordinates are overwritten, which
    // keeps the cost of Address out of the inner loop.
    std::vector<int32_t> A = S.Address({{Product, 0}, {Year, 0}});
    // The address is indexed by active position, not by dimension number, so both positions are
    // looked up after Layout has set them.
    const int P = S.View->ActivePosition(Product), Y = S.View->ActivePosition(Year);
    for (int Pr = 0; Pr < Products; ++Pr)
      for (int Yr = 0; Yr < Years; ++Yr) {
        A[size_t(P)] = Pr; // flat dimensions: position = member
        A[size_t(Y)] = Yr;
        Sum += S.Get(A, stSum);
        Count += S.Get(A, stCount);
        Averages += S.Get(A, stAverage);
      }
  });
  Check(State, Count, Sum);
  // A sum of averages has no known total to check against, so it is only reported.
  State.counters["checksum_avg"] = Averages;
}
BENCHMARK(BM_SumCountAverageByProductYear)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// Medians and deviations do not add up to a generated total, so there is no Check here; the two
// checksums are the only trace of a wrong result.
void BM_MedianStdDevByYearMonth(benchmark::State &State) {
  TSales &S = Sales();
  S.Layout({Year}, {Month});
  double Medians = 0, StdDevs = 0;
  Run(State, [&] {
    S.View->ClearAggregates();
    Medians = StdDevs = 0;
    for (int Y = 0; Y < Years; ++Y)
      for (int M = 0; M < Months; ++M) {
        const auto A = S.Address({{Year, Y}, {Month, M}});
        Medians += S.Get(A, stMedian);
        StdDevs += S.Get(A, stStdDev);
      }
  });
  State.counters["checksum_median"] = Medians;
  State.counters["checksum_stddev"] = StdDevs;
  State.counters["cache_bytes_second_pass"] = double(S.View->SummaryStates()->CacheBytes(true));
  State.counters["cache_bytes_first_pass"] = double(S.View->SummaryStates()->CacheBytes(false));
  State.counters["level_cells"] = double(S.View->SummaryStates()->LevelKeys(0).Count());
}
BENCHMARK(BM_MedianStdDevByYearMonth)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// Levels derived from a cached one: the source is fetched outside the timing.
void Derived(benchmark::State &State, std::initializer_list<int> Rows, std::initializer_list<int> Columns,
             std::initializer_list<int> Totalled) {
  TSales &S = Sales();
  S.Layout(Rows, Columns);
  // One bit per totalled dimension, at its active position: positions 0 and 1 give 1 | 2 = 3. Each
  // dimension in Totalled must therefore be among Rows or Columns, at a position below 32.
  uint32_t Mask = 0;
  for (int D : Totalled)
    Mask |= 1u << S.View->ActivePosition(D);
  TSummaryStates &Levels = *S.View->SummaryStates();
  // Both fetches below get the same Top, so they differ in the mask alone.
  std::vector<int32_t> Top(size_t(S.View->ActiveCount()), 1);
  double Sum = 0;
  int64_t SourceCells = 0, Cells = 0;
  // Static, so it outlives the repetitions and keeps the first timed derivation of the process,
  // whichever caller of Derived ran it. Negative means not yet measured.
  static double FirstMs = -1;
  for (auto _ : State) {
    State.PauseTiming();
    // Drops the level derived in the previous iteration too; the fetch with mask 0 then rebuilds
    // only the source, still with the timer paused.
    S.View->ClearAggregates();
    SourceCells = Levels.LevelKeys(Levels.FetchLevel(0, Top.data())).Count();
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    const int Level = Levels.FetchLevel(Mask, Top.data());
    // Adding up the level is part of the timed work, in the loop and in first_ms alike.
    Sum = 0;
    const TTotals &T = *S.Amount->Level(Level);
    for (int32_t I = 0; I < T.Sums.Count(); ++I)
      Sum += T.Sums.Items(I);
    if (FirstMs < 0)
      FirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
    Cells = T.Sums.Count();
  }
  if (std::fabs(Sum - S.TotalAmount) > 1e-6 * S.TotalAmount)
    State.SkipWithError("wrong answer");
  State.counters["first_ms"] = FirstMs;
  State.counters["source_cells"] = double(SourceCells);
  State.counters["cells"] = double(Cells);
}

void BM_YearTotalsFromYearMonth(benchmark::State &State) {
  Derived(State, {Year}, {Month}, {Month});
}
BENCHMARK(BM_YearTotalsFromYearMonth)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(5);

// Same source level as the year totals, but the other dimension is folded.
void BM_MonthTotalsFromYearMonth(benchmark::State &State) {
  Derived(State, {Year}, {Month}, {Year});
}
BENCHMARK(BM_MonthTotalsFromYearMonth)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(5);

void BM_GrandTotalFromYearMonth(benchmark::State &State) { Derived(State, {Year}, {Month}, {Year, Month}); }
BENCHMARK(BM_GrandTotalFromYearMonth)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(5);

// The source has a third dimension, so it is timed in milliseconds with fewer iterations than the
// three above.
void BM_YearMonthFromProductYearMonth(benchmark::State &State) {
  Derived(State, {Product, Year}, {Month}, {Product});
}
BENCHMARK(BM_YearMonthFromProductYearMonth)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace
