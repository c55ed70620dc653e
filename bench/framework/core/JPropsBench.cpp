// INI state texts of stored components: storing and loading 10,000 keys, the
// properties of 2,000 collection items of five properties each. Storing writes
// every key into the in-memory INI and makes its text; loading reads the text
// and sets every property. Bytes are the text's.
//
// Beside them, in the same run, the floor of the same work: copying the text's
// bytes (memcpy) and one pass over its characters counting lines. First
// operations run once in the fresh process before the warm loops, which repeat
// five times for the spread.

#include "bench/BenchSize.h"
#include "bench/TextFloors.h"
#include "framework/core/JProps.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

class TKeyItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(int Index MEMBER FIndex)
  Q_PROPERTY(QString Title MEMBER FTitle)
  Q_PROPERTY(double Amount MEMBER FAmount)
  Q_PROPERTY(bool Visible MEMBER FVisible)
  Q_PROPERTY(qint64 Stamp MEMBER FStamp)
public:
  Q_INVOKABLE explicit TKeyItem(TCollection *C) : TCollectionItem(C) {}
  int FIndex = 0;
  QString FTitle;
  double FAmount = 0;
  bool FVisible = false;
  qint64 FStamp = 0;
};

class TKeyHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TOwnedCollection *Items READ Items)
public:
  explicit TKeyHolder(TComponent *AOwner) : TComponent(AOwner), FItems(this, TCollectionItemClass::Of<TKeyItem>()) {
    SetName(QStringLiteral("Grid1"));
  }
  TOwnedCollection *Items() { return &FItems; }
  TOwnedCollection FItems;
};

class TKeyStored : public TStoredComponent {
  Q_OBJECT
public:
  TKeyStored() : Holder(new TKeyHolder(this)) {}
  TKeyHolder *Holder;
  void DefineStoredProps() override {
    TStoredComponent::DefineStoredProps();
    StoreList().SetPropsComponent(Holder);
    StoreList().AddProp(QStringLiteral("Items"));
  }
};

const int ItemCount = int(BenchSize(2000, 20));

void Fill(TKeyStored &S) {
  for (int I = 0; I < ItemCount; ++I) {
    auto *Item = static_cast<TKeyItem *>(S.Holder->FItems.Add());
    Item->FIndex = I;
    Item->FTitle = QStringLiteral("Kolumna %1 zażółć").arg(I);
    Item->FAmount = I * 1.25;
    Item->FVisible = I % 2;
    Item->FStamp = int64_t(I) << 33;
  }
}

const QString &StateText() {
  static const QString Text = [] {
    TKeyStored S;
    Fill(S);
    return S.GetStoredText();
  }();
  return Text;
}

bool Loaded(const TKeyStored &S) {
  if (S.Holder->FItems.Count() != ItemCount)
    return false;
  const auto *Last = static_cast<const TKeyItem *>(S.Holder->FItems.Items(ItemCount - 1));
  return Last->FIndex == ItemCount - 1 && Last->FAmount == (ItemCount - 1) * 1.25 &&
         Last->FVisible == bool((ItemCount - 1) % 2) &&
         Last->FTitle == QStringLiteral("Kolumna %1 zażółć").arg(ItemCount - 1) &&
         Last->FStamp == int64_t(ItemCount - 1) << 33;
}

void StoreKeys(benchmark::State &State) {
  QString Text;
  for (auto _ : State) {
    State.PauseTiming();
    TKeyStored S;
    Fill(S);
    State.ResumeTiming();
    benchmark::DoNotOptimize(Text = S.GetStoredText());
  }
  if (Text != StateText() || Text.count(QLatin1Char('=')) != ItemCount * 5 + 1)
    State.SkipWithError("the text differs");
  State.SetBytesProcessed(State.iterations() * Text.size());
  State.counters["keys"] = ItemCount * 5 + 1;
}

void LoadKeys(benchmark::State &State) {
  const QString &Text = StateText();
  bool Ok = true;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    TKeyStored S;
    S.SetStoredText(Text);
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    Ok = Ok && Loaded(S);
  }
  if (!Ok)
    State.SkipWithError("the items loaded wrong");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

void CopyText(benchmark::State &State) { CopyBytesFloor(State, StateText().toUtf8()); }

void ScanText(benchmark::State &State) { ScanLinesFloor(State, StateText()); }

BENCHMARK(StoreKeys)->Name("First/StoreKeys")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadKeys)->Name("First/LoadKeys")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StoreKeys)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadKeys)->Repetitions(5)->DisplayAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CopyText)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanText)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

#include "JPropsBench.moc"
