// Object text both ways: a component holding 10,000 collection items of six
// properties, and one holding a string list of 100,000 lines. Writing is the
// writer's tree plus its text; reading is parsing plus setting every property
// on new items. Bytes are the text's (plain ASCII, one byte a character).
//
// Beside them, in the same run, the floor of any reader or writer of the same
// text: copying its bytes (memcpy) and one pass over its characters counting
// lines. First operations run once in the fresh process (empty caches) before
// the warm loops, which repeat five times for the spread.

#include "bench/BenchSize.h"
#include "bench/TextFloors.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

class TBenchItem : public TCollectionItem {
  Q_OBJECT
public:
  enum TKind { kdNone, kdLeft, kdRight };
  Q_ENUM(TKind)

private:
  Q_PROPERTY(int Index MEMBER FIndex)
  Q_PROPERTY(QString Title MEMBER FTitle)
  Q_PROPERTY(double Amount MEMBER FAmount)
  Q_PROPERTY(TKind Kind MEMBER FKind)
  Q_PROPERTY(bool Visible MEMBER FVisible)
  Q_PROPERTY(qint64 Stamp MEMBER FStamp)

public:
  Q_INVOKABLE explicit TBenchItem(TCollection *C) : TCollectionItem(C) {}
  int FIndex = 0;
  QString FTitle;
  double FAmount = 0;
  TKind FKind = kdNone;
  bool FVisible = false;
  qint64 FStamp = 0;
};

class TBenchHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TOwnedCollection *Items READ Items)
  Q_PROPERTY(QStringList Lines MEMBER FLines)
public:
  TBenchHolder() : FItems(this, TCollectionItemClass::Of<TBenchItem>()) { SetName(QStringLiteral("Holder1")); }
  TOwnedCollection *Items() { return &FItems; }
  TOwnedCollection FItems;
  QStringList FLines;
};

const int ItemCount = int(BenchSize(10000, 100));
const int LineCount = int(BenchSize(100000, 1000));

void FillItems(TBenchHolder &H) {
  for (int I = 0; I < ItemCount; ++I) {
    auto *Item = static_cast<TBenchItem *>(H.FItems.Add());
    Item->FIndex = I;
    Item->FTitle = QStringLiteral("Kolumna %1 'zażółć'").arg(I);
    Item->FAmount = I * 1.25;
    Item->FKind = TBenchItem::TKind(I % 3);
    Item->FVisible = I % 2;
    Item->FStamp = int64_t(I) << 33;
  }
}

void FillLines(TBenchHolder &H) {
  H.FLines.reserve(LineCount);
  for (int I = 0; I < LineCount; ++I)
    H.FLines.append(QStringLiteral("SELECT name, amount FROM sales WHERE id = %1 -- line").arg(I));
}

const QString &ItemsText() {
  static const QString Text = [] {
    TBenchHolder H;
    FillItems(H);
    return ComponentToText(&H);
  }();
  return Text;
}

const QString &LinesText() {
  static const QString Text = [] {
    TBenchHolder H;
    FillLines(H);
    return ComponentToText(&H);
  }();
  return Text;
}

bool ItemsRead(const TBenchHolder &H) {
  if (H.FItems.Count() != ItemCount)
    return false;
  const auto *Last = static_cast<const TBenchItem *>(H.FItems.Items(ItemCount - 1));
  return Last->FIndex == ItemCount - 1 && Last->FAmount == (ItemCount - 1) * 1.25 &&
         Last->FTitle == QStringLiteral("Kolumna %1 'zażółć'").arg(ItemCount - 1) &&
         Last->FStamp == int64_t(ItemCount - 1) << 33;
}


void WriteItems(benchmark::State &State) {
  TBenchHolder H;
  FillItems(H);
  QString Text;
  for (auto _ : State)
    benchmark::DoNotOptimize(Text = ComponentToText(&H));
  if (Text != ItemsText())
    State.SkipWithError("the text differs");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

void ReadItems(benchmark::State &State) {
  const QString &Text = ItemsText();
  bool Ok = true;
  ManualTimed(State, [&] {
    TBenchHolder H;
    TextToComponent(Text, &H);
    Ok = Ok && ItemsRead(H);
  });
  if (!Ok)
    State.SkipWithError("the items read wrong");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

void WriteLines(benchmark::State &State) {
  TBenchHolder H;
  FillLines(H);
  QString Text;
  for (auto _ : State)
    benchmark::DoNotOptimize(Text = ComponentToText(&H));
  if (Text != LinesText())
    State.SkipWithError("the text differs");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

void ReadLines(benchmark::State &State) {
  const QString &Text = LinesText();
  bool Ok = true;
  ManualTimed(State, [&] {
    TBenchHolder H;
    TextToComponent(Text, &H);
    Ok = Ok && H.FLines.size() == LineCount && H.FLines.back().contains(QStringLiteral("= %1 --").arg(LineCount - 1));
  });
  if (!Ok)
    State.SkipWithError("the lines read wrong");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

// The floors: the text's bytes copied, and one pass over its characters.
void CopyText(benchmark::State &State) { CopyBytesFloor(State, ItemsText().toLatin1()); }

void ScanText(benchmark::State &State) { ScanLinesFloor(State, ItemsText()); }

// First operations of a fresh process, before anything is warm.
BENCHMARK(WriteItems)->Name("First/WriteItems")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadItems)->Name("First/ReadItems")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteItems)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadItems)->Repetitions(5)->DisplayAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteLines)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLines)->Repetitions(5)->DisplayAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CopyText)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanText)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

#include "ObjectTextBench.moc"
