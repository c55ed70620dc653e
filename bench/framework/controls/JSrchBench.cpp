// Typing into the incremental search: a client data set of 1,000,000 records indexed on
// a Polish text field (letter case aside), searched after every typed character by
// IncrementalLocate, the search edit's locate (the index's nearest key, the completion
// shown in the edit with the rest selected), beside the floor of the same work,
// std::lower_bound over the same sorted keys with the same comparison (WideCompareText
// against the typed text in upper case) and the same test of the first letters.
// Every answer is checked against the floor's, and a locate that finds its record must
// move the data set once: a nearest-key search, never a scan.
//
//   IncrementalLocate         one typed character: 200 names typed letter by letter
//                             (up to six letters), every tenth with a typo ("qx")
//                             that finds nothing and goes back to the record it was on
//   LowerBoundFloor           the floor of the same searches
//   IncrementalLocate/fresh   the first locate of a fresh process (the edit has shown
//                             a text already, as it has in a dialog on the screen)
// Target: at most 1 ms a locate.
// Run: build/bench/framework/controls/bench_framework_controls --benchmark_filter=Locate\|Floor

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/PolishNames.h"
#include "bench/framework/controls/ControlsBenchApp.h"

#include "framework/controls/JSrch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/TextCompare.h"

#include <QLineEdit>
#include <algorithm>
#include <memory>
#include <random>

namespace {

const int SearchRows = int(BenchSize(1000000, 2000));

// The letters typed: each a prefix one character longer than the one before, in order.
QStringList TypedTexts(const std::vector<QString> &Names) {
  std::mt19937 Rng(37u);
  QStringList Typed;
  for (int Word = 0; Word < 200; ++Word) {
    QString Name = Names[Rng() % Names.size()].toLower();
    if (Word % 10 == 0)
      Name = Name.left(3) + QStringLiteral("qx");
    for (int Length = 1; Length <= std::min<int>(6, int(Name.size())); ++Length)
      Typed << Name.left(Length);
  }
  return Typed;
}

// The floor: the first key not before the typed text in upper case, when it starts with it.
QString LowerBound(const std::vector<QString> &Names, const QString &Typed) {
  const QString Key = Typed.toUpper();
  const auto It = std::lower_bound(Names.begin(), Names.end(), Key,
                                   [](const QString &Name, const QString &K) { return WideCompareText(Name, K) < 0; });
  return It != Names.end() && It->toUpper().startsWith(Key) ? *It : QString();
}

struct TSearchData {
  std::vector<QString> Names = SortedPolishNames(SearchRows);
  QStringList Typed = TypedTexts(Names);
  std::vector<QString> Expected;
  TClientDataSet Data;
  std::unique_ptr<QLineEdit> Edit;
  int Scrolls = 0;

  TSearchData() {
    BenchApp();
    SetAsteriskSound([] {});
    Edit = std::make_unique<QLineEdit>();
    for (const QString &T : Typed)
      Expected.push_back(LowerBound(Names, T));
    Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    Data.CreateDataSet();
    Data.SetLogChanges(false);
    // Appended in a shuffled order, so the index, not the order of adding, sorts them.
    std::vector<QString> Shuffled = Names;
    std::shuffle(Shuffled.begin(), Shuffled.end(), std::mt19937(11u));
    for (const QString &N : Shuffled)
      Data.AppendRecord({Variant(N)});
    Data.AddIndex(QStringLiteral("BY_NAME"), QStringLiteral("NAME"), {}, QString(), QStringLiteral("NAME"));
    Data.SetIndexName(QStringLiteral("BY_NAME"));
    Data.First();
    Data.AfterScroll = [this](TDataSet *) { ++Scrolls; };
  }

  // Types Typed[I] and locates it; False when the answer differs from the floor's or a
  // locate that found its record moved the data set more than once.
  bool Locate(qsizetype I) {
    Edit->setText(Typed[I]);
    Scrolls = 0;
    IncrementalLocate(&Data, Edit.get(), QStringLiteral("NAME"), true, false);
    const QString &Want = Expected[size_t(I)];
    const bool Found = EditColor(Edit.get()) == ColorToQColor(clWindow);
    if (!Found)
      return Want.isEmpty();
    return Edit->text() == Want && Data.FieldByName(QStringLiteral("NAME"))->AsString() == Want && Scrolls == 1;
  }
};

TSearchData &SearchData() {
  static TSearchData D;
  return D;
}

void BM_IncrementalLocate(benchmark::State &State) {
  TSearchData &D = SearchData();
  int Wrong = 0;
  qsizetype I = 0;
  for (auto _ : State) {
    Wrong += D.Locate(I) ? 0 : 1;
    I = (I + 1) % D.Typed.size();
  }
  if (Wrong)
    State.SkipWithError("a locate found another record than the floor, or scanned");
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_IncrementalLocate)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_LowerBoundFloor(benchmark::State &State) {
  TSearchData &D = SearchData();
  qsizetype I = 0;
  int Wrong = 0;
  for (auto _ : State) {
    Wrong += LowerBound(D.Names, D.Typed[I]) == D.Expected[size_t(I)] ? 0 : 1;
    I = (I + 1) % D.Typed.size();
  }
  if (Wrong)
    State.SkipWithError("the floor changed its answer");
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LowerBoundFloor)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_IncrementalLocate, [](TFreshTimer &Timer) {
  TSearchData &D = SearchData();
  // The edit shows a text before the user types: Qt's first text layout (fonts found
  // and loaded, 2-4 ms) is the dialog's showing, not the search's.
  D.Edit->setText(QStringLiteral("x"));
  Timer.Start();
  const bool Ok = D.Locate(0);
  Timer.Stop();
  if (!Ok)
    Timer = TFreshTimer(); // a wrong answer reports no time: the parent fails
});

} // namespace
