// XLS export (BIFF8 in its compound file, and BIFF4) into memory, of three grids: 100,000
// cells (1,000 rows × 100 numbers "0.00" with a row label each, 1,000 distinct labels),
// 1,000,000 cells (10,000 such rows, the labels repeating every 1,000 rows), and
// 1,000,000 texts that all differ (10,000 rows of 100 label columns, then one number): a
// shared string table of a million entries. Floors in the same run: the base walk over
// the same grid (cells prepared and their events raised, nothing collected or written)
// and copying as many bytes as the file holds. A first export in a fresh process is timed
// beside the warm loops. The answer is checked by reading the cells back from the file.

#include "ExportBenchGrid.h"

#include "cube/export/xhExportXLS.h"
#include "platform/gui/Screen.h"

#include <chrono>
#include <cstring>
#include <map>

namespace {

enum TXlsBenchGridKind { xbFixture, xbMillion, xbDistinctTexts };

using ExportBench::TBenchGrid;

TBenchGrid &XlsBenchGrid(TXlsBenchGridKind Kind) {
  static std::map<TXlsBenchGridKind, std::unique_ptr<TBenchGrid>> Grids;
  auto &G = Grids[Kind];
  if (!G) {
    switch (Kind) {
    case xbFixture:
      G = std::make_unique<TBenchGrid>(int(BenchSize(1000, 20)), 100, 1, 1000);
      break;
    case xbMillion:
      G = std::make_unique<TBenchGrid>(int(BenchSize(10000, 40)), 100, 1, 1000);
      break;
    case xbDistinctTexts:
      G = std::make_unique<TBenchGrid>(int(BenchSize(10000, 40)), 1, 100, 0);
      break;
    }
  }
  return *G;
}

// The number of cell records' cells a BIFF stream holds and its number of shared strings.
struct TXlsBenchCount {
  int64_t Cells = 0;
  int64_t Strings = 0;
};

TXlsBenchCount XlsCountCells(const char *P, int64_t Size) {
  TXlsBenchCount N;
  for (int64_t At = 0; At + 4 <= Size;) {
    uint16_t Id, Length;
    std::memcpy(&Id, P + At, 2);
    std::memcpy(&Length, P + At + 2, 2);
    const char *Body = P + At + 4;
    switch (Id) {
    case 0x0201: case 0x0203: case 0x027E: case 0x00FD: case 0x0204:
      ++N.Cells;
      break;
    case 0x00BE:
      N.Cells += (Length - 6) / 2;
      break;
    case 0x00BD:
      N.Cells += (Length - 6) / 6;
      break;
    case 0x00FC: {
      uint32_t Distinct;
      std::memcpy(&Distinct, Body + 4, 4);
      N.Strings = Distinct;
      break;
    }
    default:
      break;
    }
    At += 4 + Length;
  }
  return N;
}

// The Workbook stream of a compound file written by our writer: its data lies right after
// the 512-byte header in sectors of its own (a stream of 4,096 bytes or more).
TXlsBenchCount XlsCountFile(const QByteArray &File, TBIFF_Version Version) {
  if (Version == BIFF4)
    return XlsCountCells(File.constData(), File.size());
  uint32_t DirSector, Size;
  std::memcpy(&DirSector, File.constData() + 48, 4);
  std::memcpy(&Size, File.constData() + 512 + int64_t(DirSector) * 512 + 128 + 120, 4);
  return XlsCountCells(File.constData() + 512, Size);
}

void BM_XLS(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  const auto Kind = TXlsBenchGridKind(State.range(0));
  const auto Version = TBIFF_Version(State.range(1));
  TBenchGrid &Grid = XlsBenchGrid(Kind);
  TVorantisGridExportToXLS E;
  E.SetGrid(&Grid);
  E.SetBiffVersion(Version);
  int64_t Bytes = 0;
  for (auto _ : State)
    Bytes = ExportBench::ExportOnce(E);
  QByteArray File;
  ExportBench::ExportOnce(E, &File);
  const TXlsBenchCount N = XlsCountFile(File, Version);
  if (N.Cells != Grid.Cells())
    State.SkipWithError("the file does not hold every cell");
  if (Kind == xbDistinctTexts && Version == BIFF8 && N.Strings < Grid.Cells() * 99 / 101)
    State.SkipWithError("the texts are not all in the shared string table");
  State.SetItemsProcessed(State.iterations() * Grid.Cells());
  State.SetBytesProcessed(State.iterations() * Bytes);
  State.counters["cells/s"] = benchmark::Counter(double(Grid.Cells()), benchmark::Counter::kIsIterationInvariantRate);
}

// Floor: the base walk over the same grid, nothing collected or written.
void BM_XLSWalkFloor(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  TBenchGrid &Grid = XlsBenchGrid(TXlsBenchGridKind(State.range(0)));
  TVorantisGridExport E;
  E.SetGrid(&Grid);
  E.Page()->SetWidth(0); // one page, as the XLS writer has it
  E.Page()->SetHeight(0);
  int64_t Prepared = 0;
  E.OnExportCell = [&](TObject *, TExportCellEventArgs *) { ++Prepared; };
  for (auto _ : State)
    ExportBench::ExportOnce(E);
  if (Prepared != State.iterations() * Grid.Cells())
    State.SkipWithError("not every cell was prepared once");
  State.SetItemsProcessed(State.iterations() * Grid.Cells());
  State.counters["cells/s"] = benchmark::Counter(double(Grid.Cells()), benchmark::Counter::kIsIterationInvariantRate);
}

// Floor: copying as many bytes as the BIFF8 file holds.
void BM_XLSCopyFloor(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  TVorantisGridExportToXLS E;
  E.SetGrid(&XlsBenchGrid(TXlsBenchGridKind(State.range(0))));
  ExportBench::CopyFloor(State, ExportBench::ExportOnce(E));
}

// The first BIFF8 export of each grid in this process, before any warm loop.
void BM_XLSFirstExport(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  static std::map<int64_t, double> First;
  TBenchGrid &Grid = XlsBenchGrid(TXlsBenchGridKind(State.range(0)));
  double &Seconds = First.try_emplace(State.range(0), -1.0).first->second;
  if (Seconds < 0) {
    const auto Start = std::chrono::steady_clock::now();
    TVorantisGridExportToXLS E;
    E.SetGrid(&Grid);
    ExportBench::ExportOnce(E);
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  for (auto _ : State)
    State.SetIterationTime(Seconds);
  State.counters["cells/s"] = double(Grid.Cells()) / Seconds;
}

void XlsBenchArgs(benchmark::internal::Benchmark *B) {
  for (const int Kind : {xbFixture, xbMillion, xbDistinctTexts})
    for (const int Version : {BIFF8, BIFF4})
      B->Args({Kind, Version});
  B->ArgNames({"grid", "biff4_8"});
}

} // namespace

BENCHMARK(BM_XLSFirstExport)->DenseRange(0, 2)->ArgName("grid")->UseManualTime()->Iterations(1);
BENCHMARK(BM_XLS)->Apply(XlsBenchArgs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_XLSWalkFloor)->DenseRange(0, 2)->ArgName("grid")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_XLSCopyFloor)->DenseRange(0, 2)->ArgName("grid")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
