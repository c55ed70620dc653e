// The object-to-XML reader and writer: an object holding 1,000 collection items
// of five properties each, written to XML and read back into a new object.
// Writing walks the properties and makes the document text; reading parses the
// whole text into the element tree, checks every value against its property,
// makes the items and sets every property. Bytes are the text's (plain ASCII).
//
// Beside them, in the same run, the floor of any reader of the same document:
// QXmlStreamReader alone walking its tokens. First operations run once in the
// fresh process before the warm loops, which repeat five times for the spread.

#include "bench/BenchSize.h"
#include "bench/TextFloors.h"
#include "framework/core/JmStoreUtils.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"

#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

class TXmlBenchItem : public TCollectionItem {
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

public:
  Q_INVOKABLE explicit TXmlBenchItem(TCollection *C) : TCollectionItem(C) {}
  int FIndex = 0;
  QString FTitle;
  double FAmount = 0;
  TKind FKind = kdNone;
  bool FVisible = false;
};

class TXmlBenchHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER FCaption)
  Q_PROPERTY(TOwnedCollection *Items READ Items)
public:
  TXmlBenchHolder() : FItems(this, TCollectionItemClass::Of<TXmlBenchItem>()) {}
  TOwnedCollection *Items() { return &FItems; }
  QString FCaption = QStringLiteral("Zestawienie sprzedaży");
  TOwnedCollection FItems;
};

const int XmlItemCount = int(BenchSize(1000, 20));

void FillXmlItems(TXmlBenchHolder &H) {
  for (int I = 0; I < XmlItemCount; ++I) {
    auto *Item = static_cast<TXmlBenchItem *>(H.FItems.Add());
    Item->FIndex = I;
    Item->FTitle = QStringLiteral("Kolumna %1 <zażółć>").arg(I);
    Item->FAmount = I * 1.25;
    Item->FKind = TXmlBenchItem::TKind(I % 3);
    Item->FVisible = I % 2;
  }
}

const QString &XmlText() {
  static const QString Text = [] {
    TXmlBenchHolder H;
    FillXmlItems(H);
    TObjReaderWriter RW;
    RW.WriteObject(&H);
    return VarToStr(RW.GetText());
  }();
  return Text;
}

bool XmlItemsRead(const TXmlBenchHolder &H) {
  if (H.FItems.Count() != XmlItemCount)
    return false;
  const auto *Last = static_cast<const TXmlBenchItem *>(H.FItems.Items(XmlItemCount - 1));
  return Last->FIndex == XmlItemCount - 1 && Last->FAmount == (XmlItemCount - 1) * 1.25 &&
         Last->FTitle == QStringLiteral("Kolumna %1 <zażółć>").arg(XmlItemCount - 1) &&
         Last->FKind == TXmlBenchItem::TKind((XmlItemCount - 1) % 3);
}


void WriteXml(benchmark::State &State) {
  TXmlBenchHolder H;
  FillXmlItems(H);
  TObjReaderWriter RW;
  QString Text;
  for (auto _ : State) {
    RW.WriteObject(&H);
    benchmark::DoNotOptimize(Text = VarToStr(RW.GetText()));
  }
  if (Text != XmlText())
    State.SkipWithError("the text differs");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

void ReadXml(benchmark::State &State) {
  const QString &Text = XmlText();
  bool Ok = true;
  ManualTimed(State, [&] {
    TXmlBenchHolder H;
    TObjReaderWriter RW;
    RW.SetText(Variant(Text));
    Ok = Ok && RW.ReadObject(&H) && XmlItemsRead(H);
  });
  if (!Ok)
    State.SkipWithError("the items read wrong");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

// The document alone into the element tree.
void ParseXml(benchmark::State &State) {
  const QString &Text = XmlText();
  int Items = 0;
  for (auto _ : State) {
    TXmlDocument Doc;
    Doc.LoadFromString(Text);
    Items = Doc.Root().Items(0)->Find(u"Items")->Find(u"CollectionItems.")->Count();
  }
  if (Items != XmlItemCount)
    State.SkipWithError("wrong item count");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

// The floor: QXmlStreamReader's tokens over the same text, counting elements.
void StreamReadXml(benchmark::State &State) {
  const QString &Text = XmlText();
  int Elements = 0;
  for (auto _ : State) {
    QXmlStreamReader R(Text);
    Elements = 0;
    while (!R.atEnd())
      Elements += R.readNext() == QXmlStreamReader::StartElement;
    benchmark::DoNotOptimize(Elements);
  }
  // FORM, the class, Caption, Items, CollectionItems. and six per item.
  if (Elements != 5 + 6 * XmlItemCount)
    State.SkipWithError("wrong element count");
  State.SetBytesProcessed(State.iterations() * Text.size());
}

// First operations of a fresh process, before anything is warm.
BENCHMARK(WriteXml)->Name("First/WriteXml")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXml)->Name("First/ReadXml")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteXml)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadXml)->Repetitions(5)->DisplayAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseXml)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadXml)->Repetitions(5)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

#include "JmStoreUtilsBench.moc"
