#pragma once
// Sizes of the benchmarks. A smoke run (KELMO_BENCH_SMOKE set, as the ctest cases
// labelled "bench" do) runs every benchmark at a tiny size, so one that breaks is
// noticed in every build; the figures of a smoke run mean nothing.

#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <cstdint>
#include <algorithm>

inline bool BenchSmoke() { return qEnvironmentVariableIsSet("KELMO_BENCH_SMOKE"); }

// Full, or Smoke in a smoke run.
inline int64_t BenchSize(int64_t Full, int64_t Smoke) { return BenchSmoke() ? Smoke : Full; }

// Arguments of a benchmark: BENCHMARK(BM_Find)->Apply(BenchArgs<100000, 1000000>)
// runs it at each size, or at 1,000 (or less) in a smoke run.
template <int64_t... Full> void BenchArgs(benchmark::internal::Benchmark *B) {
  if (BenchSmoke()) {
    B->Arg(std::min<int64_t>({Full..., 1000}));
    return;
  }
  (B->Arg(Full), ...);
}
