// Sorted insertion and search in the typed arrays: the member indexes of the
// cube are sorted arrays that grow by Add (dupIgnore) while the fact table is
// read and are searched once per fact row.

#include "bench/BenchSize.h"
#include "cube/engine/xhArrays.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// N keys drawn from 0..N-1 (about 37 % repeats, which dupIgnore drops).
std::vector<int32_t> RandomKeys(int64_t N, uint32_t Seed) {
  std::mt19937 Random(Seed);
  std::uniform_int_distribution<int32_t> Dist(0, int32_t(N) - 1);
  std::vector<int32_t> Keys(static_cast<size_t>(N));
  for (int32_t &K : Keys)
    K = Dist(Random);
  return Keys;
}

QString KeyText(int32_t K) { return QStringLiteral("Członek %1").arg(K, 7, 10, QLatin1Char('0')); }

// Sorted Add of N random keys into an empty array: binary search plus one
// block move per new key.
void BM_IntegerSortedAddRandom(benchmark::State &State) {
  const std::vector<int32_t> Keys = RandomKeys(State.range(0), 1);
  for (auto _ : State) {
    TIntegerArray A;
    A.SetSorted(true);
    A.SetDuplicates(dupIgnore);
    for (int32_t K : Keys)
      A.Add(K);
    benchmark::DoNotOptimize(A.Count());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_IntegerSortedAddRandom)->Apply(BenchArgs<100000, 300000, 1000000>)->Unit(benchmark::kMillisecond);

// Sorted Add of ascending keys, each twice: the search alone, no block moves.
void BM_IntegerSortedAddAscending(benchmark::State &State) {
  const int32_t N = int32_t(State.range(0));
  for (auto _ : State) {
    TIntegerArray A;
    A.SetSorted(true);
    A.SetDuplicates(dupIgnore);
    for (int32_t K = 0; K < N; ++K) {
      A.Add(K);
      A.Add(K);
    }
    benchmark::DoNotOptimize(A.Count());
  }
  State.SetItemsProcessed(State.iterations() * N * 2);
}
BENCHMARK(BM_IntegerSortedAddAscending)->Apply(BenchArgs<100000, 1000000>)->Unit(benchmark::kMillisecond);

void BM_IntegerFind(benchmark::State &State) {
  const int32_t N = int32_t(State.range(0));
  TIntegerArray A(TCreateSize{N});
  for (int32_t I = 0; I < N; ++I)
    A.SetItems(I, I * 2);
  A.SetSorted(true);
  A.SetDuplicates(dupIgnore);
  const std::vector<int32_t> Probes = RandomKeys(2 * int64_t(N), 2);
  size_t P = 0, Found = 0;
  for (auto _ : State) {
    int32_t Index;
    Found += A.Find(Probes[P], Index);
    if (++P == Probes.size())
      P = 0;
  }
  benchmark::DoNotOptimize(Found);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_IntegerFind)->Apply(BenchArgs<100000, 1000000>);

// Linear IndexOf on an unsorted array: the key sits in the middle.
void BM_IntegerIndexOfLinear(benchmark::State &State) {
  const int32_t N = int32_t(State.range(0));
  TIntegerArray A(TCreateSize{N});
  A.FillIndexes();
  for (auto _ : State)
    benchmark::DoNotOptimize(A.IndexOf(N / 2));
  State.SetItemsProcessed(State.iterations() * (N / 2));
}
BENCHMARK(BM_IntegerIndexOfLinear)->Apply(BenchArgs<100000, 1000000>);

void BM_WideStringSortedAddRandom(benchmark::State &State) {
  std::vector<QString> Keys;
  for (int32_t K : RandomKeys(State.range(0), 3))
    Keys.push_back(KeyText(K));
  for (auto _ : State) {
    TWideStringArray A;
    A.SetSorted(true);
    A.SetDuplicates(dupIgnore);
    for (const QString &K : Keys)
      A.Add(K);
    benchmark::DoNotOptimize(A.Count());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_WideStringSortedAddRandom)->Apply(BenchArgs<100000, 300000>)->Unit(benchmark::kMillisecond);

void BM_WideStringFind(benchmark::State &State) {
  const int32_t N = int32_t(State.range(0));
  TWideStringArray A;
  for (int32_t I = 0; I < N; ++I)
    A.Add(KeyText(I * 2));
  A.SetSorted(true);
  A.SetDuplicates(dupIgnore);
  std::vector<QString> Probes;
  for (int32_t K : RandomKeys(4096, 4))
    Probes.push_back(KeyText(int32_t(int64_t(K) * 2 * N / 4096) + (K & 1)));
  size_t P = 0, Found = 0;
  for (auto _ : State) {
    int32_t Index;
    Found += A.Find(Probes[P], Index);
    if (++P == Probes.size())
      P = 0;
  }
  benchmark::DoNotOptimize(Found);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WideStringFind)->Apply(BenchArgs<100000, 1000000>);

// Unsorted IndexOf compares case-insensitively item by item.
void BM_WideStringIndexOfLinear(benchmark::State &State) {
  const int32_t N = int32_t(State.range(0));
  TWideStringArray A;
  for (int32_t I = 0; I < N; ++I)
    A.Add(KeyText(I));
  const QString Probe = KeyText(N / 2).toUpper();
  for (auto _ : State)
    benchmark::DoNotOptimize(A.IndexOf(Probe));
  State.SetItemsProcessed(State.iterations() * (N / 2));
}
BENCHMARK(BM_WideStringIndexOfLinear)->Apply(BenchArgs<1000, 100000>)->Unit(benchmark::kMicrosecond);

} // namespace
