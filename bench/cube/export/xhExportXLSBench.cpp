// XLS export (BIFF8 in its compound file, and BIFF4) into memory, of three grids: 100,000
// cells (1,000 rows × 100 numbers "0.00" with a row label each, 1,000 distinct labels),
// 1,000,000 cells (10,000 such rows, the labels repeating every 1,000 rows), and
// 1,000,000 texts that all differ (10,000 rows of 100 label columns, then one number): a
// shared string table of a million entries. Floors in the same run: the base walk over
// the same grid (cells prepared and their events raised, nothing collected or written)
// and copying as many bytes as the file holds. A first export in a fresh process is timed
// beside the warm loops. The answer is checked by reading the cells back from the file.

#include "../../BenchSize.h"

#include "cube/export/xhExportXLS.h"
#include "platform/gui/Screen.h"

#include <QObject>
#include <chrono>
#include <cstring>
#include <map>

namespace {

enum TXlsBenchGridKind { xbFixture, xbMillion, xbDistinctTexts };

class TXlsBenchGrid : public QObject, public IExportGrid {
public:
  TXlsBenchGrid(int Rows, int LabelCols, int DataCols, int DistinctLabels)
      : Structure(LabelCols + DataCols, Rows + 1, LabelCols, 1) {
    for (int C = 0; C < LabelCols + DataCols; ++C) {
      TExportNode &N = Structure.GetCell(C, 0);
      N.Kind = C < LabelCols ? gckDimensionCaption : gckSummaryCaption;
      N.ColSpan = N.RowSpan = 1;
      N.Text = QStringLiteral("Miara %1").arg(C + 1);
    }
    for (int R = 0; R < Rows; ++R) {
      for (int C = 0; C < LabelCols; ++C) {
        TExportNode &L = Structure.GetCell(C, R + 1);
        L.Kind = gckLabel;
        L.ColSpan = L.RowSpan = 1;
        const int Id = DistinctLabels > 0 ? R % DistinctLabels : R * LabelCols + C;
        L.Text = QStringLiteral("Odbiorca nr %1 sp. z o.o.").arg(Id);
      }
      for (int C = 0; C < DataCols; ++C) {
        TExportNode &N = Structure.GetCell(LabelCols + C, R + 1);
        N.Kind = gckData;
        N.ColSpan = N.RowSpan = 1;
        N.Value = (R * 131 + C * 17) % 100000 / 7.0;
        N.FormatString = QStringLiteral("0.00");
        N.Alignment = taRightJustify;
      }
    }
  }
  std::unique_ptr<TGridExportStructure> GetExportStructure() override {
    return std::make_unique<TGridExportStructure>(Structure);
  }
  int ColWidth(int) override { return 64; }
  int RowHeight(int) override { return 21; }
  TGridRect Selection() override { return {0, 0, 0, 0}; }
  const TFont &Font() override { return GridFont; }
  TGridInfo *GridInfo() override { return nullptr; }
  QString NodeCaption(const TExportNode &Cell) override { return Cell.Text; }
  QObject *GridObject() override { return this; }

  int64_t Cells() const { return int64_t(Structure.ColCount()) * Structure.RowCount(); }

  TGridExportStructure Structure;
  TFont GridFont;
};

TXlsBenchGrid &XlsBenchGrid(TXlsBenchGridKind Kind) {
  static std::map<TXlsBenchGridKind, std::unique_ptr<TXlsBenchGrid>> Grids;
  auto &G = Grids[Kind];
  if (!G) {
    switch (Kind) {
    case xbFixture:
      G = std::make_unique<TXlsBenchGrid>(int(BenchSize(1000, 20)), 1, 100, 1000);
      break;
    case xbMillion:
      G = std::make_unique<TXlsBenchGrid>(int(BenchSize(10000, 40)), 1, 100, 1000);
      break;
    case xbDistinctTexts:
      G = std::make_unique<TXlsBenchGrid>(int(BenchSize(10000, 40)), 100, 1, 0);
      break;
    }
  }
  return *G;
}

int64_t XlsExportOnce(TVorantisGridExport &E, QByteArray *Bytes = nullptr) {
  TMemoryStream S;
  E.ExportToStream(&S);
  if (Bytes)
    *Bytes = S.ToBytes();
  return S.Size();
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
  TXlsBenchGrid &Grid = XlsBenchGrid(Kind);
  TVorantisGridExportToXLS E;
  E.SetGrid(&Grid);
  E.SetBiffVersion(Version);
  int64_t Bytes = 0;
  for (auto _ : State)
    Bytes = XlsExportOnce(E);
  QByteArray File;
  XlsExportOnce(E, &File);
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
  TXlsBenchGrid &Grid = XlsBenchGrid(TXlsBenchGridKind(State.range(0)));
  TVorantisGridExport E;
  E.SetGrid(&Grid);
  E.Page()->SetWidth(0); // one page, as the XLS writer has it
  E.Page()->SetHeight(0);
  int64_t Prepared = 0;
  E.OnExportCell = [&](TObject *, TExportCellEventArgs *) { ++Prepared; };
  for (auto _ : State)
    XlsExportOnce(E);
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
  const int64_t Bytes = XlsExportOnce(E);
  std::vector<char> From(size_t(Bytes), 'x');
  std::vector<char> To(From.size());
  for (auto _ : State) {
    std::memcpy(To.data(), From.data(), size_t(Bytes));
    benchmark::DoNotOptimize(To.data());
  }
  State.SetBytesProcessed(State.iterations() * Bytes);
}

// The first BIFF8 export of each grid in this process, before any warm loop.
void BM_XLSFirstExport(benchmark::State &State) {
  TScreenPixelsPerInchScope Dpi(96);
  static std::map<int64_t, double> First;
  TXlsBenchGrid &Grid = XlsBenchGrid(TXlsBenchGridKind(State.range(0)));
  double &Seconds = First.try_emplace(State.range(0), -1.0).first->second;
  if (Seconds < 0) {
    const auto Start = std::chrono::steady_clock::now();
    TVorantisGridExportToXLS E;
    E.SetGrid(&Grid);
    XlsExportOnce(E);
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
