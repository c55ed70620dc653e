#pragma once
// The grids the export benchmarks write: data cells under a caption row beside label
// columns, numbers through the mask "0.00"; the common one 1,000 rows × 100 data columns
// beside one column of distinct labels (100,000 cells), 20 rows in a smoke run.

#include "../../BenchSize.h"

#include "cube/export/xhExport.h"
#include "platform/gui/Screen.h"

#include <QGuiApplication>
#include <QObject>
#include <cstring>
#include <vector>

namespace ExportBench {

inline int DataRows() { return int(BenchSize(1000, 20)); }
constexpr int DataCols = 100;

// Rows × DataCols data cells under a caption row, beside LabelCols label columns. Row
// labels repeat every DistinctLabels rows; with 0 every label differs.
class TBenchGrid : public QObject, public IExportGrid {
public:
  TBenchGrid(int Rows, int DataCols, int LabelCols = 1, int DistinctLabels = 0)
      : Structure(LabelCols + DataCols, Rows + 1, LabelCols, 1), FRows(Rows), FLabelCols(LabelCols),
        FDataCols(DataCols) {
    for (int C = 0; C < LabelCols + DataCols; ++C) {
      TExportNode &N = Structure.GetCell(C, 0);
      N.Kind = C < LabelCols ? gckDimensionCaption : gckSummaryCaption;
      N.ColSpan = N.RowSpan = 1;
      N.Text = C < LabelCols ? QStringLiteral("Klient %1").arg(C + 1) : QStringLiteral("Miara %1").arg(C - LabelCols + 1);
    }
    for (int R = 0; R < Rows; ++R) {
      for (int C = 0; C < LabelCols; ++C) {
        TExportNode &L = Structure.GetCell(C, R + 1);
        L.Kind = gckLabel;
        L.ColSpan = L.RowSpan = 1;
        const int Id = DistinctLabels > 0 ? R % DistinctLabels : R * LabelCols + C;
        L.Text = QStringLiteral("Odbiorca nr %1 sp. z o.o.").arg(Id + 1);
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
  TGridRect Selection() override { return {FLabelCols, 1, FLabelCols + FDataCols - 1, FRows}; }
  const TFont &Font() override { return GridFont; }
  TGridInfo *GridInfo() override { return nullptr; }
  QString NodeCaption(const TExportNode &Cell) override { return Cell.Text; }
  QObject *GridObject() override { return this; }

  int64_t Cells() const { return int64_t(Structure.ColCount()) * Structure.RowCount(); }

  TGridExportStructure Structure;
  TFont GridFont;

private:
  int FRows, FLabelCols, FDataCols;
};

inline TBenchGrid &Grid() {
  static TBenchGrid G(DataRows(), DataCols);
  return G;
}

inline int64_t Cells() { return Grid().Cells(); }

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

// Runs one export into a fresh memory stream; the bytes written (kept in Bytes if given).
inline int64_t ExportOnce(TVorantisGridExport &E, QByteArray *Bytes = nullptr) {
  TMemoryStream S;
  E.ExportToStream(&S);
  if (Bytes)
    *Bytes = S.ToBytes();
  return S.Size();
}

// Exports of the common grid into memory, in cells and bytes per second; an error when the
// output is shorter than MinBytes.
// Fonts, text measuring and images need the GUI application (offscreen).
inline void GuiBenchApp() {
  if (QCoreApplication::instance())
    return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "bench";
  static char *Argv[] = {Name, nullptr};
  new QGuiApplication(Argc, Argv);
}

template <class TExporter> void RunExport(benchmark::State &State, int64_t MinBytes) {
  GuiBenchApp(); // writers measure texts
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
