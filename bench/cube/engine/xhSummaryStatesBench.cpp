// The aggregation on 10,000,000 fact rows: dimensions product (10,000
// members), customer (5,000), year (10) and month (12), summaries amount
// (double) and qty (integer), seeded uniform. The cube is loaded once per
// process, outside the timed loops. Each benchmark reports, besides the warm
// loop, the time of its first run in the process as "first_ms" (run each on
// its own for a fresh process: bench/cube/engine/duckdb/compare.mjs does, and
// runs the same queries in DuckDB beside it).
//
// The rows are those of the DuckDB script: value k of row i is
// Mix(i * 8 + k) with the 32-bit mixer below.

#include "tests/cube/engine/SyntheticCube.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummaryStates.h"

#include "bench/BenchSize.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <map>

namespace {

constexpr int Products = 10000, Customers = 5000, Years = 10, Months = 12;
constexpr int Product = 0, Customer = 1, Year = 2, Month = 3;

int SalesRows() {
  const int N = qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS");
  return N > 0 ? N : int(BenchSize(10000000, 20000));
}

uint64_t Mix1(uint64_t X) { return ((X ^ (X >> 16)) * 73244475ull) % 4294967296ull; }
uint64_t Mix(uint64_t X) {
  const uint64_t M = Mix1(Mix1(X));
  return M ^ (M >> 16);
}

struct TSales {
  TComponent Owner;
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&Owner);
  TSummaryState *Amount = nullptr;
  double TotalAmount = 0;

  TSales() {
    TSyntheticCube C;
    std::vector<int32_t> YearKeys, MonthKeys;
    for (int Y = 0; Y < Years; ++Y)
      YearKeys.push_back(2015 + Y);
    for (int M = 0; M < Months; ++M)
      MonthKeys.push_back(1 + M);
    C.Dims = {{u"product"_qs, Products, dgPage},
              {u"customer"_qs, Customers, dgPage},
              {u"year"_qs, Years, dgPage, {}, dsDatabase, {}, YearKeys},
              {u"month"_qs, Months, dgPage, {}, dsDatabase, {}, MonthKeys}};
    C.Summaries = {u"amount"_qs, u"qty"_qs};
    C.Rows = SalesRows();
    C.Row = [this](int32_t R, int32_t *M, double *V) {
      const uint64_t I = uint64_t(R) * 8;
      M[Product] = int32_t(Mix(I) % Products);
      M[Customer] = int32_t(Mix(I + 1) % Customers);
      M[Year] = int32_t(Mix(I + 2) % Years);
      M[Month] = int32_t(Mix(I + 3) % Months);
      V[0] = double(Mix(I + 4) % 1000000) / 100;
      V[1] = double(Mix(I + 5) % 100);
      TotalAmount += V[0];
    };
    C.LoadInto(*Cube);
    View->SetCube(Cube);
    Amount = View->SummaryStates()->Items(0);
  }

  // The given dimensions on the rows and the columns, the others in the page area.
  void Layout(std::initializer_list<int> Rows, std::initializer_list<int> Columns) {
    for (int D = 0; D < 4; ++D)
      View->MoveDim(D, dgPage, 0);
    int I = 0;
    for (int D : Rows)
      View->MoveDim(D, dgRow, I++);
    I = 0;
    for (int D : Columns)
      View->MoveDim(D, dgCol, I++);
    View->ClearAggregates();
  }

  // The address of members (one per listed dimension), totals elsewhere.
  std::vector<int32_t> Address(std::initializer_list<std::pair<int, int>> Members) const {
    std::vector<int32_t> A(size_t(View->ActiveCount()), -1);
    for (auto [Dim, Member] : Members)
      A[size_t(View->ActivePosition(Dim))] = View->DimensionState(Dim)->PositionOfMember(Member);
    return A;
  }
  double Get(const std::vector<int32_t> &A, TFunction F) const {
    double V = NAN;
    View->SummaryStates()->GetAggregate(*Amount, A.data(), F, V);
    return V;
  }
};

TSales &Sales() {
  static TSales S;
  return S;
}

// Times Body's first run in the process into the "first_ms" counter, then the loop.
template <class TBody> void Run(benchmark::State &State, TBody &&Body) {
  static double FirstMs = -1;
  if (FirstMs < 0) {
    const auto T0 = std::chrono::steady_clock::now();
    Body();
    FirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  for (auto _ : State)
    Body();
  State.counters["first_ms"] = FirstMs;
}

// Checks that counts add up to the rows and sums to the generated total.
void Check(benchmark::State &State, double Count, double Sum) {
  if (Count != SalesRows() || std::fabs(Sum - Sales().TotalAmount) > 1e-6 * std::fabs(Sales().TotalAmount))
    State.SkipWithError("wrong answer");
}

void BM_SumCountByYearMonth(benchmark::State &State) {
  TSales &S = Sales();
  S.Layout({Year}, {Month});
  double Count = 0, Sum = 0;
  Run(State, [&] {
    S.View->ClearAggregates();
    Count = Sum = 0;
    for (int Y = 0; Y < Years; ++Y)
      for (int M = 0; M < Months; ++M) {
        const auto A = S.Address({{Year, Y}, {Month, M}});
        Sum += S.Get(A, stSum);
        Count += S.Get(A, stCount);
      }
  });
  Check(State, Count, Sum);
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
    std::vector<int32_t> A = S.Address({{Product, 0}, {Year, 0}});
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
  State.counters["checksum_avg"] = Averages;
}
BENCHMARK(BM_SumCountAverageByProductYear)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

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
  uint32_t Mask = 0;
  for (int D : Totalled)
    Mask |= 1u << S.View->ActivePosition(D);
  TSummaryStates &Levels = *S.View->SummaryStates();
  std::vector<int32_t> Top(size_t(S.View->ActiveCount()), 1);
  double Sum = 0;
  int64_t SourceCells = 0, Cells = 0;
  static double FirstMs = -1;
  for (auto _ : State) {
    State.PauseTiming();
    S.View->ClearAggregates();
    SourceCells = Levels.LevelKeys(Levels.FetchLevel(0, Top.data())).Count();
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    const int Level = Levels.FetchLevel(Mask, Top.data());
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

void BM_MonthTotalsFromYearMonth(benchmark::State &State) {
  Derived(State, {Year}, {Month}, {Year});
}
BENCHMARK(BM_MonthTotalsFromYearMonth)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(5);

void BM_GrandTotalFromYearMonth(benchmark::State &State) { Derived(State, {Year}, {Month}, {Year, Month}); }
BENCHMARK(BM_GrandTotalFromYearMonth)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(5);

void BM_YearMonthFromProductYearMonth(benchmark::State &State) {
  Derived(State, {Product, Year}, {Month}, {Product});
}
BENCHMARK(BM_YearMonthFromProductYearMonth)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace
