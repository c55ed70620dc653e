#pragma once
// The grids the export benchmarks write: data cells under a caption row beside a label
// column, distinct row labels, numbers through the mask "0.00"; the common one 1,000 rows ×
// 100 data columns (100,000 cells), 20 rows in a smoke run.

#include "../../BenchSize.h"

#include "cube/export/xhExport.h"
#include "platform/gui/Screen.h"

#include <QObject>
#include <cstring>
#include <vector>

namespace ExportBench {

inline int DataRows() { return int(BenchSize(1000, 20)); }
constexpr int DataCols = 100;

// Rows × Cols data cells under a caption row, beside a label column.
class TBenchGrid : public QObject, public IExportGrid {
public:
  TBenchGrid(int Rows, int Cols) : Structure(Cols + 1, Rows + 1, 1, 1), FRows(Rows), FCols(Cols) {
    TExportNode &Corner = Structure.GetCell(0, 0);
    Corner.Kind = gckDimensionCaption;
    Corner.ColSpan = Corner.RowSpan = 1;
    Corner.Text = QStringLiteral("Klient");
    for (int C = 0; C < Cols; ++C) {
      TExportNode &N = Structure.GetCell(C + 1, 0);
      N.Kind = gckSummaryCaption;
      N.ColSpan = N.RowSpan = 1;
      N.Text = QStringLiteral("Miara %1").arg(C + 1);
    }
    for (int R = 0; R < Rows; ++R) {
      TExportNode &L = Structure.GetCell(0, R + 1);
      L.Kind = gckLabel;
      L.ColSpan = L.RowSpan = 1;
      L.Text = QStringLiteral("Odbiorca nr %1 sp. z o.o.").arg(R + 1);
      for (int C = 0; C < Cols; ++C) {
        TExportNode &N = Structure.GetCell(C + 1, R + 1);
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
  TGridRect Selection() override { return {1, 1, FCols, FRows}; }
  const TFont &Font() override { return GridFont; }
  TGridInfo *GridInfo() override { return nullptr; }
  QString NodeCaption(const TExportNode &Cell) override { return Cell.Text; }
  QObject *GridObject() override { return this; }

  TGridExportStructure Structure;
  TFont GridFont;

private:
  int FRows, FCols;
};

inline TBenchGrid &Grid() {
  static TBenchGrid G(DataRows(), DataCols);
  return G;
}

inline int64_t Cells() { return int64_t(DataRows() + 1) * (DataCols + 1); }

// Floor: copying Bytes bytes, as many as an output holds.
inline void CopyFloor(benchmark::State &State, int64_t Bytes) {
  std::vector<char> From(size_t(Bytes), 'x');
  std::vector<char> To(From.size());
  for (auto _ : State) {
    std::memcpy(To.data(), From.data(), size_t(Bytes));
    benchmark::DoNotOptimize(To.data());
  }
  State.SetBytesProcessed(State.iterations() * Bytes);
}

// Runs one export into a fresh memory stream; the bytes written.
inline int64_t ExportOnce(TVorantisGridExport &E) {
  TMemoryStream S;
  E.ExportToStream(&S);
  return S.Size();
}

// Exports of the common grid into memory, in cells and bytes per second; an error when the
// output is shorter than MinBytes.
template <class TExporter> void RunExport(benchmark::State &State, int64_t MinBytes) {
  TScreenPixelsPerInchScope Dpi(96);
  TExporter E;
  E.SetGrid(&Grid());
  int64_t Bytes = 0;
  for (auto _ : State)
    Bytes = ExportOnce(E);
  State.SetItemsProcessed(State.iterations() * Cells());
  State.SetBytesProcessed(State.iterations() * Bytes);
  State.counters["cells/s"] = benchmark::Counter(double(Cells()), benchmark::Counter::kIsIterationInvariantRate);
  if (Bytes < MinBytes)
    State.SkipWithError("output too short");
}

} // namespace ExportBench
