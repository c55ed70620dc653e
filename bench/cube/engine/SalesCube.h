#pragma once
// The benchmarks' sales cube of 10,000,000 fact rows: dimensions product
// (10,000 members), customer (5,000), year (10) and month (12), summaries
// amount (double) and qty (integer), seeded uniform, loaded once per process
// outside the timed loops. Value k of row i is Mix(i * 8 + k) with the 32-bit
// mixer below (the DuckDB script of duckdb/compare.mjs makes the same rows).

#include "tests/cube/engine/SyntheticCube.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummaryStates.h"

#include "bench/BenchSize.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

inline constexpr int Products = 10000, Customers = 5000, Years = 10, Months = 12;
inline constexpr int Product = 0, Customer = 1, Year = 2, Month = 3;

inline int SalesRows() {
  const int N = qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS");
  return N > 0 ? N : int(BenchSize(10000000, 20000));
}

inline uint64_t Mix1(uint64_t X) { return ((X ^ (X >> 16)) * 73244475ull) % 4294967296ull; }
inline uint64_t Mix(uint64_t X) {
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
  // The aggregate of the cell at A, 0 for a cell without a value (an empty product and
  // year when the smoke run has few rows).
  double Get(const std::vector<int32_t> &A, TFunction F) const {
    double V = NAN;
    return View->SummaryStates()->GetAggregate(*Amount, A.data(), F, V) && !std::isnan(V) ? V : 0;
  }
};

inline TSales &Sales() {
  static TSales S;
  return S;
}

// Product on the rows, month on the columns; the trees built once, so the
// levels they ask for are cached.
inline TSales &ProductByMonth() {
  TSales &S = Sales();
  const TIntegerArray &Rows = S.View->RowDimensions(), &Cols = S.View->ColumnDimensions();
  if (Rows.Count() != 1 || Rows.Items(0) != Product || Cols.Count() != 1 || Cols.Items(0) != Month) {
    S.Layout({Product}, {Month});
    S.View->Rebuild(false);
  }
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

