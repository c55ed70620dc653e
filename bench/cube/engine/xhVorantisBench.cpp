// Opening, saving and loading a cube of 1,000,000 fact rows: four dimensions
// (a lookup table of 10,000 members with parents, a composite of year and
// month, a plain text dimension and a plain integer one) and two summaries,
// read from the in-memory data set. Opening and loading are timed in warm
// loops and as the first operation of a fresh process; loading beside its
// floor in the same run, the decompression of the same image plus one copy of
// every byte it holds. Counters: rows per second and file size.

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhVorantis.h"

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "cube/engine/xhCompress.h"
#include "platform/rtl/LargeBlock.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// KELMO_BENCH_FACT_ROWS overrides the row count for quick runs.
const int FactRows = qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS") > 0
                           ? qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS")
                           : int(BenchSize(1000000, 2000));
constexpr int LookupRows = 10000;

struct TBenchCube {
  TComponent Owner;
  TVorantis *Cube;
  TxhMemoDataSet *Fact;

  TBenchCube() {
    auto *Lookup = new TxhMemoDataSet(&Owner);
    Lookup->SetName(QStringLiteral("Customers"));
    Lookup->FieldDefs().Add(QStringLiteral("Id"), ftInteger);
    Lookup->FieldDefs().Add(QStringLiteral("Name"), ftWideString, 30);
    Lookup->FieldDefs().Add(QStringLiteral("Parent"), ftInteger);
    Lookup->SetIncCapacity(1024);
    Lookup->Open();
    Lookup->SetCapacity(LookupRows);
    // 100 groups (ids 1..100) over 9,900 leaves.
    for (int I = 1; I <= LookupRows; ++I)
      Lookup->AppendRecord({I, QStringLiteral("Klient %1").arg(I), I <= 100 ? Null() : Variant(1 + I % 100)});
    Fact = new TxhMemoDataSet(&Owner);
    Fact->SetName(QStringLiteral("Sales"));
    for (auto [Name, Type, Size] : {std::tuple{"Customer", ftInteger, 0}, {"Year", ftInteger, 0},
                                    {"Month", ftInteger, 0}, {"Product", ftWideString, 20},
                                    {"Store", ftInteger, 0}, {"Amount", ftFloat, 0}, {"Qty", ftInteger, 0}})
      Fact->FieldDefs().Add(QString::fromLatin1(Name), Type, Size);
    Fact->SetIncCapacity(65536);
    Fact->Open();
    Fact->SetCapacity(FactRows);
    QStringList Products;
    for (int P = 0; P < 50; ++P)
      Products << QStringLiteral("Produkt żółty %1").arg(P);
    for (int I = 0; I < FactRows; ++I)
      Fact->AppendRecord({101 + (I * 7919) % (LookupRows - 100), 2015 + I % 10, 1 + (I / 10) % 12,
                          Products[(I * 31) % 50], (I * 13) % 200, (I % 1000) * 0.25, I % 9});
    Cube = new TVorantis(&Owner);
    Cube->Options()->SetShowProgressBar(false);
    Cube->SetDataSet(Fact);
    auto Add = [this](const char *Field, TFieldType Type, TDimSumType Kind) {
      TDimSum *Item = Cube->DimensionMap()->Add();
      Item->SetBaseFieldName(QString::fromLatin1(Field));
      Item->SetBaseFieldType(Type);
      Item->SetDimSumType(Kind);
      return Item;
    };
    Cube->SetLookupTable(Add("Customer", ftInteger, dsDimension), Lookup, QStringLiteral("Id"),
                         QStringLiteral("Name"), QStringLiteral("Parent"));
    Add("Year", ftInteger, dsUnknown);
    Add("Month", ftInteger, dsUnknown);
    Cube->AddCompositeDimension(QStringLiteral("Period"), dgCol);
    Cube->AddCompositeField(QStringLiteral("Period"), QStringLiteral("Year"));
    Cube->AddCompositeField(QStringLiteral("Period"), QStringLiteral("Month"));
    Add("Product", ftWideString, dsDimension);
    Add("Store", ftInteger, dsDimension);
    Add("Amount", ftFloat, dsSummary);
    Add("Qty", ftInteger, dsSummary);
  }
};

TBenchCube &Shared() {
  static TBenchCube Data;
  return Data;
}

const int Repeats = BenchSmoke() ? 1 : 5;

void BM_OpenFromMemoryDataSet(benchmark::State &State) {
  TBenchCube &B = Shared();
  for (auto _ : State) {
    B.Cube->SetActive(false);
    B.Cube->SetActive(true);
  }
  if (B.Cube->FactTable()->Count() != FactRows || B.Cube->Dimensions()->Items(0)->MemberCount() != LookupRows + 1)
    State.SkipWithError("wrong cube");
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_OpenFromMemoryDataSet)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats);

KELMO_FRESH_BENCHMARK(BM_OpenFromMemoryDataSet, [](TFreshTimer &Timer) {
  TBenchCube &B = Shared();
  Timer.Start();
  B.Cube->SetActive(true);
  Timer.Stop();
  if (B.Cube->FactTable()->Count() == FactRows)
    Timer.Items = FactRows;
});

// The data-set layer alone: every field of every row read once.
void BM_ReadMemoryDataSetOnly(benchmark::State &State) {
  TBenchCube &B = Shared();
  double Sum = 0;
  for (auto _ : State) {
    for (B.Fact->First(); !B.Fact->Eof(); B.Fact->Next())
      for (int F = 0; F < B.Fact->FieldCount(); ++F)
        Sum += B.Fact->Fields().Fields(F)->GetData(nullptr);
  }
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_ReadMemoryDataSetOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats);

void BM_SaveCube(benchmark::State &State) {
  TBenchCube &B = Shared();
  if (!B.Cube->Active())
    B.Cube->SetActive(true);
  int64_t Size = 0;
  for (auto _ : State) {
    TMemoryStream S;
    B.Cube->SaveToStream(S);
    Size = S.Size();
  }
  State.counters["file bytes"] = double(Size);
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_SaveCube)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 3);

// The saved image of the cube: made once, and kept in a file that the fresh
// processes read instead of building the cube again.
QByteArray SavedImage() {
  static const QByteArray Image = [] {
    const QString Path = qEnvironmentVariable("KELMO_BENCH_CUBE_IMAGE");
    if (!Path.isEmpty()) {
      QFile File(Path);
      if (File.open(QIODevice::ReadOnly))
        return File.readAll();
    }
    TBenchCube &B = Shared();
    if (!B.Cube->Active())
      B.Cube->SetActive(true);
    TMemoryStream S;
    B.Cube->SaveToStream(S);
    const QByteArray Bytes = S.ToBytes();
    static QTemporaryFile File;
    if (File.open() && File.write(Bytes) == Bytes.size() && File.flush())
      qputenv("KELMO_BENCH_CUBE_IMAGE", File.fileName().toLocal8Bit());
    return Bytes;
  }();
  return Image;
}

void LoadImage(const QByteArray &Image) {
  TBytesStream S(Image);
  TVorantis Loaded;
  Loaded.LoadFromStream(S);
  if (Loaded.FactTable()->Count() != FactRows)
    throw Exception(QStringLiteral("wrong cube"));
}

// The floor of a load: the image decompressed, then every byte copied once
// into memory of the kind the arrays take.
void DecompressAndCopy(const QByteArray &Image) {
  TBytesStream S(Image);
  TMemoryStream Plain;
  DecompressStream(S, Plain);
  const size_t Bytes = size_t(Plain.Size());
  void *Copy = LargeBlock::Allocate(Bytes, false);
  std::memcpy(Copy, Plain.Memory(), Bytes);
  benchmark::DoNotOptimize(Copy);
  LargeBlock::Free(Copy, Bytes);
}

void BM_LoadCube(benchmark::State &State) {
  const QByteArray Image = SavedImage();
  for (auto _ : State)
    LoadImage(Image);
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_LoadCube)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats);

void BM_DecompressAndCopyTheImage(benchmark::State &State) {
  const QByteArray Image = SavedImage();
  for (auto _ : State)
    DecompressAndCopy(Image);
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_DecompressAndCopyTheImage)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repeats);

KELMO_FRESH_BENCHMARK(BM_LoadCube, [](TFreshTimer &Timer) {
  const QByteArray Image = SavedImage();
  Timer.Start();
  LoadImage(Image);
  Timer.Stop();
  Timer.Items = FactRows;
});

KELMO_FRESH_BENCHMARK(BM_DecompressAndCopyTheImage, [](TFreshTimer &Timer) {
  const QByteArray Image = SavedImage();
  Timer.Start();
  DecompressAndCopy(Image);
  Timer.Stop();
  Timer.Items = FactRows;
});

} // namespace
