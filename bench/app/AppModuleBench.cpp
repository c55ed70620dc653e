// The program's start loading its image table: LoadImages of the shipped
// "Images.xml" (the packet read, every picture checked, decoded and put into
// its list, the keys indexed) beside the floor of the same pictures, decoded
// by QImage alone from bytes already in memory. Both check their answer:
// every key of the table has a picture in each of the four sizes.
//
// A second floor reads the file too, as LoadImages must: the same bytes through
// QXmlStreamReader, the picture texts from base64, then QImage.
//
//   LoadImages             a fresh module loading the table, warm
//   QImageFloor            the same blobs decoded by QImage, warm
//   ReadAndDecodeFloor     the file read, parsed and its blobs decoded, warm
//   LoadImages/fresh       the first load of a fresh process (what the start pays)
//   QImageFloor/fresh      the first decoding of a fresh process
// Target: at most 1.5x the floor and under 50 ms in a fresh process.
// Run: build/bench/app/bench_app

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "app/JAppModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <cstdlib>

namespace {

const QString TablePath = QStringLiteral(KELMO_DATA_DIR "/Images.xml");

// The table's keys and picture blobs, read once (not timed).
struct TTable {
  int Keys = 0;
  std::vector<QByteArray> Blobs;
};

TTable ReadTable() {
  TTable T;
  TClientDataSet Data;
  Data.LoadFromFile(TablePath);
  for (Data.First(); !Data.Eof(); Data.Next()) {
    ++T.Keys;
    for (const char *Name : {"Img16", "Img24", "Img32", "Img48"})
      T.Blobs.push_back(qobject_cast<TBlobField *>(Data.FieldByName(QString::fromLatin1(Name)))->AsBytes());
  }
  return T;
}

// The module's lists after loading; False unless every key is in every size.
bool LoadAndCheck(int Keys) {
  TDAppModule Module;
  Module.LoadImages(TablePath);
  return Keys > 0 && Module.GetImageList16()->Count() == Keys && Module.GetImageList24()->Count() == Keys &&
         Module.GetImageList32()->Count() == Keys && Module.GetImageList48()->Count() == Keys &&
         Module.SkippedPictures().isEmpty();
}

bool DecodeAll(const TTable &T) {
  int Decoded = 0;
  for (const QByteArray &Blob : T.Blobs)
    Decoded += !QImage::fromData(Blob, "ICO").isNull();
  return Decoded == int(T.Blobs.size()) && Decoded == 4 * T.Keys;
}

// The file read and parsed by the plain stream reader: every value of the
// picture columns (4 to 7 of each row) decoded; the number decoded.
int ReadAndDecode() {
  QFile File(TablePath);
  if (!File.open(QIODevice::ReadOnly))
    return 0;
  QXmlStreamReader Xml(File.readAll());
  int Decoded = 0, Column = 0;
  while (!Xml.atEnd()) {
    if (Xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    if (Xml.name() == QLatin1String("ROW")) {
      Column = 0;
    } else if (Xml.name() == QLatin1String("V") || Xml.name() == QLatin1String("N")) {
      const QString Text = Xml.readElementText();
      if (++Column >= 4 && Column <= 7)
        Decoded += !QImage::fromData(QByteArray::fromBase64(Text.toLatin1()), "ICO").isNull();
    }
  }
  return Decoded;
}

void BM_ReadAndDecodeFloor(benchmark::State &State) {
  BenchApp();
  const int Keys = ReadTable().Keys;
  for (auto _ : State)
    if (ReadAndDecode() != 4 * Keys)
      State.SkipWithError("a picture did not decode");
  State.SetItemsProcessed(int64_t(State.iterations()) * Keys * 4);
}
BENCHMARK(BM_ReadAndDecodeFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_LoadImages(benchmark::State &State) {
  BenchApp();
  const int Keys = ReadTable().Keys;
  for (auto _ : State)
    if (!LoadAndCheck(Keys))
      State.SkipWithError("the image table did not load whole");
  State.SetItemsProcessed(int64_t(State.iterations()) * Keys * 4);
}
BENCHMARK(BM_LoadImages)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_QImageFloor(benchmark::State &State) {
  BenchApp();
  const TTable T = ReadTable();
  for (auto _ : State)
    if (!DecodeAll(T))
      State.SkipWithError("a picture did not decode");
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(T.Blobs.size()));
}
BENCHMARK(BM_QImageFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

} // namespace

KELMO_FRESH_BENCHMARK(BM_LoadImages, [](TFreshTimer &Timer) {
  BenchApp();
  const int Keys = ReadTable().Keys;
  Timer.Start();
  const bool Right = LoadAndCheck(Keys);
  Timer.Stop();
  Timer.Items = Right ? 4 * Keys : 0;
  if (!Right)
    std::abort();
});

KELMO_FRESH_BENCHMARK(BM_QImageFloor, [](TFreshTimer &Timer) {
  BenchApp();
  const TTable T = ReadTable();
  Timer.Start();
  const bool Right = DecodeAll(T);
  Timer.Stop();
  Timer.Items = double(T.Blobs.size());
  if (!Right)
    std::abort();
});
