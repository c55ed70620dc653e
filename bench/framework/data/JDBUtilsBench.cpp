// Finding the first record by the first letters typed into a list (the
// incremental search of grids and dialogs): LocateSortedPrefix on a data set
// of 1,000,000 rows sorted by a text field, for 1,000 random prefixes, beside
// the floor of the same work, std::lower_bound over the same keys in a vector
// with the same comparison (the platform's Polish text comparison of the text
// cut to the prefix). Every answer is checked against the floor's.
//
//   LocateSortedPrefix   one search: a binary search over record numbers,
//                        each probe moving the cursor and reading the field
//   LowerBoundFloor      one std::lower_bound over a std::vector<QString>
//   LocateSortedPrefix/fresh   the first search of a fresh process (data set
//                        filled, nothing searched yet)
// Target: at most 100 us a search.
// Run: build/bench/framework/data/bench_framework_data --benchmark_filter=Prefix

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/PolishNames.h"
#include "framework/data/JDBUtils.h"
#include "platform/rtl/TextCompare.h"
#include "tests/platform/data/TestDataSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

const int PrefixRows = int(BenchSize(1000000, 2000));
const int PrefixCount = 1000;

// Prefixes of random names (1 to 6 characters), some changed so nothing matches.
QStringList Prefixes(const std::vector<QString> &Names) {
  std::mt19937 Rng(7u);
  QStringList List;
  for (int I = 0; I < PrefixCount; ++I) {
    QString P = Names[Rng() % Names.size()].left(1 + int(Rng() % 6));
    if (I % 10 == 0)
      P += QStringLiteral("qx");
    List << P;
  }
  return List;
}

struct TPrefixData {
  std::vector<QString> Names = SortedPolishNames(PrefixRows);
  QStringList Searches = Prefixes(Names);
  std::unique_ptr<TTestDataSet> Data = std::make_unique<TTestDataSet>();
  TPrefixData() {
    Data->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    Data->Open();
    for (const QString &N : Names)
      Data->AppendRecord({Variant(N)});
    Data->First();
  }
};

TPrefixData &PrefixData() {
  static TPrefixData D;
  return D;
}

// The floor's answer: the first name whose cut equals the prefix, else empty.
QString LowerBound(const std::vector<QString> &Names, const QString &Prefix) {
  auto It = std::lower_bound(Names.begin(), Names.end(), Prefix, [](const QString &Name, const QString &P) {
    return WideCompareText(Name.left(P.size()), P) < 0;
  });
  return It != Names.end() && WideCompareText(It->left(Prefix.size()), Prefix) == 0 ? *It : QString();
}

void BM_LocateSortedPrefix(benchmark::State &State) {
  TPrefixData &D = PrefixData();
  std::vector<QString> Expected;
  for (const QString &P : D.Searches)
    Expected.push_back(LowerBound(D.Names, P));
  int Wrong = 0;
  qsizetype I = 0;
  QString Found;
  for (auto _ : State) {
    const QString &P = D.Searches[I];
    const bool Ok = LocateSortedPrefix(D.Data.get(), P, QStringLiteral("NAME"), Found, false);
    if (Ok != !Expected[size_t(I)].isEmpty() || (Ok && Found != Expected[size_t(I)]))
      ++Wrong;
    I = (I + 1) % D.Searches.size();
  }
  if (Wrong)
    State.SkipWithError("a search found another record than the floor");
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LocateSortedPrefix)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_LowerBoundFloor(benchmark::State &State) {
  TPrefixData &D = PrefixData();
  qsizetype I = 0;
  size_t Hits = 0;
  for (auto _ : State) {
    Hits += LowerBound(D.Names, D.Searches[I]).isEmpty() ? 0 : 1;
    I = (I + 1) % D.Searches.size();
  }
  benchmark::DoNotOptimize(Hits);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LowerBoundFloor)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_LocateSortedPrefix, [](TFreshTimer &Timer) {
  TPrefixData &D = PrefixData();
  const QString Expected = LowerBound(D.Names, D.Searches[1]);
  QString Found;
  Timer.Start();
  const bool Ok = LocateSortedPrefix(D.Data.get(), D.Searches[1], QStringLiteral("NAME"), Found, false);
  Timer.Stop();
  if (Ok != !Expected.isEmpty() || (Ok && Found != Expected))
    Timer = TFreshTimer(); // a wrong answer reports no time: the parent fails
});

} // namespace
