// LZSS throughput on two bodies: 64 MB shaped like a saved cube (a tagged
// container with dimension blocks of UTF-16 member captions with Polish letters,
// compact integer arrays of parent links and member sets, and a fact table of
// raw records: int32 member indexes with skewed distributions, doubles with
// repeated values), and the container of the 10,000,000-row sales cube
// (SalesCube.h, 320 MB). The reference encoder (CompressStream) and the fast one
// of saved files (CompressStreamFast, on one thread and on every hardware
// thread) run memory stream to memory stream beside, in the same run, zlib at
// level 1 and LZ4 on the same bytes and memcpy; decompression beside memcpy. The
// fast encoder also runs as the first operation of a fresh process. Every
// output is decoded and checked once, outside the timed loops; "ratio" is the
// compressed size over the body, "vs_reference" the fast image over the
// reference encoder's.

#include "cube/engine/xhCompress.h"
#include "cube/engine/xhStream.h"

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/cube/engine/SalesCube.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int64_t TargetSize = BenchSize(int64_t(64) << 20, int64_t(256) << 10);

// splitmix64: the same bytes on every machine and library.
class TRandom {
public:
  explicit TRandom(uint64_t Seed) : FState(Seed) {}
  uint64_t Next() {
    uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  double Unit() { return double(Next() >> 11) * 0x1.0p-53; }
  int Below(int N) { return int(Next() % uint64_t(N)); }
  // Few members take most rows, as customers or products do.
  int Skewed(int N) { return std::min(N - 1, int(N * std::pow(Unit(), 3.0))); }

private:
  uint64_t FState;
};

struct TDimShape {
  const char *Name;
  int Members;
};

const TDimShape Dims[] = {
    {"Data sprzedaży", 1461}, {"Województwo", 16},  {"Miasto", 950},     {"Klient", 40000},
    {"Towar", 12000},         {"Grupa towarowa", 85}, {"Sprzedawca", 140}, {"Forma płatności", 6},
};
constexpr int DimCount = int(std::size(Dims));
constexpr int SummaryCount = 3;

const char16_t *const Words[] = {u"Łódź",   u"Gdańsk",  u"Kraków",  u"Wrocław", u"Poznań",  u"Zielona Góra",
                                 u"Żywiec", u"Świecie", u"Ełk",     u"Sprzedaż", u"Śruba",  u"Młotek",
                                 u"Wiertło", u"Łożysko", u"Pędzel",  u"Farba", u"Klej",     u"Gwóźdź"};

void WriteDimension(TStream &S, const TDimShape &Dim, TRandom &Rnd) {
  WriteTag(S, 0x300);
  WriteTag(S, 0x305);
  WriteWideString(S, QString::fromUtf8(Dim.Name));
  WriteTag(S, 0x30A);
  WriteInteger(S, Dim.Members);
  // Captions: a few words and a number, like "Łódź Farba 00417".
  WriteTag(S, 0x100);
  WriteTag(S, 0x114);
  WriteInteger(S, Dim.Members);
  WriteTag(S, 0x119);
  for (int M = 0; M < Dim.Members; ++M) {
    QString Caption = QString::fromUtf16(Words[Rnd.Below(int(std::size(Words)))]);
    if (Dim.Members > 100)
      Caption += u' ' + QString::fromUtf16(Words[Rnd.Below(int(std::size(Words)))]) + u' ' +
                 QStringLiteral("%1").arg(M, 5, 10, QLatin1Char('0'));
    WriteWideString(S, Caption);
  }
  WriteTag(S, 0x1FF);
  // Parent links and the available set as compact integer arrays.
  for (int Array = 0; Array < 2; ++Array) {
    WriteTag(S, 0x100);
    WriteTag(S, 0x114);
    WriteInteger(S, Dim.Members);
    WriteTag(S, 0x119);
    for (int M = 0; M < Dim.Members; ++M)
      WriteInteger(S, Array == 0 ? (M < 3 ? -1 : Rnd.Skewed(M / 3 + 1)) : M);
    WriteTag(S, 0x1FF);
  }
  WriteTag(S, 0x3FF);
}

QByteArray MakeSavedCube() {
  TRandom Rnd(445);
  TMemoryStream S;
  WriteTag(S, 0x1200);
  WriteTag(S, 0x121E);
  WriteInteger(S, 445);
  WriteTag(S, 0x1205);
  WriteTag(S, 0x500);
  for (const TDimShape &Dim : Dims)
    WriteDimension(S, Dim, Rnd);

  // Fact rows: member indexes, then quantity, price and amount.
  const double Prices[] = {9.99, 12.5, 0.35, 149.0, 27.8, 3.2, 1299.0, 45.0};
  constexpr int RecordSize = 4 * DimCount + 8 * SummaryCount;
  const int64_t Rows = (TargetSize - S.Position() - 16) / RecordSize;
  WriteTag(S, 0x514);
  std::vector<char> Record(RecordSize);
  for (int64_t Row = 0; Row < Rows; ++Row) {
    int32_t Members[DimCount];
    Members[0] = int32_t(Row * Dims[0].Members / Rows); // rows come ordered by date
    Members[1] = Rnd.Skewed(Dims[1].Members);
    Members[2] = Rnd.Skewed(Dims[2].Members);
    Members[3] = Rnd.Skewed(Dims[3].Members);
    Members[4] = Rnd.Skewed(Dims[4].Members);
    Members[5] = Members[4] % Dims[5].Members;
    Members[6] = Rnd.Skewed(Dims[6].Members);
    Members[7] = Rnd.Skewed(Dims[7].Members);
    const double Quantity = 1 + Rnd.Skewed(24);
    const double Price = Prices[Members[4] % 8];
    const double Values[SummaryCount] = {Quantity, Price, Quantity * Price};
    std::memcpy(Record.data(), Members, sizeof Members);
    std::memcpy(Record.data() + sizeof Members, Values, sizeof Values);
    S.WriteBuffer(Record.data(), RecordSize);
  }
  WriteTag(S, 0x5FF);
  WriteTag(S, 0x12FF);
  return S.ToBytes();
}

enum class TCorpusKind { Shaped, Sales };

QByteArray Decompressed(const QByteArray &Image) {
  TBytesStream Source(Image);
  TMemoryStream Back;
  return DecompressStream(Source, Back) ? Back.ToBytes() : QByteArray();
}

struct TCorpus {
  QByteArray Data;
  QByteArray Image; // the reference encoder's
  bool RoundTripOk = false;
};

// The bodies are made once per process; the sales cube's reference image takes
// its encoder about 25 s.
const TCorpus &Corpus(TCorpusKind Kind) {
  static TCorpus Bodies[2];
  TCorpus &C = Bodies[int(Kind)];
  if (C.Data.isEmpty()) {
    if (Kind == TCorpusKind::Shaped) {
      C.Data = MakeSavedCube();
    } else {
      TMemoryStream Plain;
      Sales().Cube->WriteContainer(Plain);
      C.Data = Plain.ToBytes();
    }
    TBytesStream Source(C.Data);
    TMemoryStream Image;
    CompressStream(Source, Image);
    C.Image = Image.ToBytes();
    C.RoundTripOk = Decompressed(C.Image) == C.Data;
  }
  return C;
}

const char *BodyName(TCorpusKind Kind) { return Kind == TCorpusKind::Shaped ? "shaped_64MB" : "sales_cube"; }
const int LzssRepeats = BenchSmoke() ? 1 : 5;

QByteArray CompressFast(const QByteArray &Data, int Threads) {
  TBytesStream Source(Data);
  TMemoryStream Dest;
  CompressStreamFast(Source, Dest, Threads);
  return Dest.ToBytes();
}

// The timed loop of a coder from a memory stream of Input into one kept across
// rounds, whose capacity stays: it measures the coder, not realloc.
template <class TCoder> void CoderLoop(benchmark::State &State, const QByteArray &Input, TCoder Coder) {
  TBytesStream Source(Input);
  TMemoryStream Dest;
  for (auto _ : State) {
    Source.SetPosition(0);
    Dest.SetSize(0);
    Coder(Source, Dest);
    benchmark::DoNotOptimize(Dest.Memory());
  }
}

void BM_CompressSavedCube(benchmark::State &State) {
  const TCorpus &C = Corpus(TCorpusKind::Shaped);
  if (!C.RoundTripOk) {
    State.SkipWithError("round trip failed");
    return;
  }
  CoderLoop(State, C.Data, CompressStream);
  State.SetBytesProcessed(State.iterations() * C.Data.size());
  State.counters["ratio"] = double(C.Image.size()) / double(C.Data.size());
}
BENCHMARK(BM_CompressSavedCube)->Unit(benchmark::kMillisecond)->Repetitions(LzssRepeats);

// The encoder of saved files on Threads threads.
void BM_CompressFast(benchmark::State &State, TCorpusKind Kind) {
  const TCorpus &C = Corpus(Kind);
  const int Threads = int(State.range(0));
  const QByteArray Image = CompressFast(C.Data, Threads);
  if (!C.RoundTripOk || Decompressed(Image) != C.Data) {
    State.SkipWithError("round trip failed");
    return;
  }
  CoderLoop(State, C.Data, [Threads](TStream &Source, TStream &Dest) { CompressStreamFast(Source, Dest, Threads); });
  State.SetBytesProcessed(State.iterations() * C.Data.size());
  State.counters["ratio"] = double(Image.size()) / double(C.Data.size());
  State.counters["vs_reference"] = double(Image.size()) / double(C.Image.size());
}

void ThreadArgs(benchmark::internal::Benchmark *B) {
  const int Hardware = int(std::max(1u, std::thread::hardware_concurrency()));
  B->ArgName("threads")->Arg(1);
  if (Hardware > 1)
    B->Arg(Hardware);
}

// The anchors: zlib at level 1 and LZ4 (one thread each) on the same bytes.
void BM_Zlib1(benchmark::State &State, TCorpusKind Kind) {
  const TCorpus &C = Corpus(Kind);
  uLongf Bound = compressBound(uLong(C.Data.size()));
  std::vector<Bytef> Out(Bound);
  uLongf Size = 0;
  for (auto _ : State) {
    Size = Bound;
    if (compress2(Out.data(), &Size, reinterpret_cast<const Bytef *>(C.Data.constData()), uLong(C.Data.size()), 1) != Z_OK)
      State.SkipWithError("zlib failed");
    benchmark::DoNotOptimize(Out.data());
  }
  std::vector<char> Back(size_t(C.Data.size()));
  uLongf BackSize = uLongf(Back.size());
  if (uncompress(reinterpret_cast<Bytef *>(Back.data()), &BackSize, Out.data(), Size) != Z_OK ||
      std::memcmp(Back.data(), C.Data.constData(), Back.size()) != 0)
    State.SkipWithError("zlib round trip failed");
  State.SetBytesProcessed(State.iterations() * C.Data.size());
  State.counters["ratio"] = double(Size) / double(C.Data.size());
}

void BM_Lz4(benchmark::State &State, TCorpusKind Kind) {
  const TCorpus &C = Corpus(Kind);
  const int Bound = LZ4_compressBound(int(C.Data.size()));
  std::vector<char> Out{};
  Out.resize(size_t(Bound));
  int Size = 0;
  for (auto _ : State) {
    Size = LZ4_compress_default(C.Data.constData(), Out.data(), int(C.Data.size()), Bound);
    benchmark::DoNotOptimize(Out.data());
  }
  std::vector<char> Back(size_t(C.Data.size()));
  if (Size <= 0 || LZ4_decompress_safe(Out.data(), Back.data(), Size, int(Back.size())) != int(Back.size()) ||
      std::memcmp(Back.data(), C.Data.constData(), Back.size()) != 0)
    State.SkipWithError("lz4 round trip failed");
  State.SetBytesProcessed(State.iterations() * C.Data.size());
  State.counters["ratio"] = double(Size) / double(C.Data.size());
}

void BM_DecompressSavedCube(benchmark::State &State) {
  const TCorpus &C = Corpus(TCorpusKind::Shaped);
  if (!C.RoundTripOk) {
    State.SkipWithError("round trip failed");
    return;
  }
  CoderLoop(State, C.Image, DecompressStream);
  State.SetBytesProcessed(State.iterations() * C.Data.size()); // output bytes
}
BENCHMARK(BM_DecompressSavedCube)->Unit(benchmark::kMillisecond)->Repetitions(LzssRepeats);

// The floor of all: memcpy of the same bytes into memory already there.
void BM_Memcpy(benchmark::State &State, TCorpusKind Kind) {
  const TCorpus &C = Corpus(Kind);
  std::unique_ptr<char[]> Dest(new char[size_t(C.Data.size())]);
  std::memset(Dest.get(), 0, size_t(C.Data.size()));
  for (auto _ : State) {
    std::memcpy(Dest.get(), C.Data.constData(), size_t(C.Data.size()));
    benchmark::DoNotOptimize(Dest.get());
  }
  State.SetBytesProcessed(State.iterations() * C.Data.size());
}

const bool Registered = [] {
  for (TCorpusKind Kind : {TCorpusKind::Shaped, TCorpusKind::Sales}) {
    const std::string Suffix = std::string("/") + BodyName(Kind);
    benchmark::RegisterBenchmark(("BM_CompressFast" + Suffix).c_str(), BM_CompressFast, Kind)
        ->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(LzssRepeats);
    benchmark::RegisterBenchmark(("BM_Zlib1" + Suffix).c_str(), BM_Zlib1, Kind)
        ->Unit(benchmark::kMillisecond)->Repetitions(LzssRepeats);
    benchmark::RegisterBenchmark(("BM_Lz4" + Suffix).c_str(), BM_Lz4, Kind)
        ->Unit(benchmark::kMillisecond)->Repetitions(LzssRepeats);
    benchmark::RegisterBenchmark(("BM_Memcpy" + Suffix).c_str(), BM_Memcpy, Kind)
        ->Unit(benchmark::kMillisecond)->Repetitions(LzssRepeats);
  }
  return true;
}();

// The first compression of a process on every hardware thread: threads
// started, buffers touched for the first time.
KELMO_FRESH_BENCHMARK(BM_CompressFastShaped, [](TFreshTimer &Timer) {
  const QByteArray Data = MakeSavedCube();
  TBytesStream Source(Data);
  TMemoryStream Dest;
  Timer.Start();
  CompressStreamFast(Source, Dest);
  Timer.Stop();
  if (Decompressed(Dest.ToBytes()) == Data)
    Timer.Items = double(Data.size());
});

} // namespace
