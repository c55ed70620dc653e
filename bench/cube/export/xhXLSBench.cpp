// Collecting a grid into the XLS model: every cell added and formatted, each label a
// shared string, at 100,000 and 1,000,000 cells (20 columns: a label and 19 numbers a
// row). The shared strings alone: N distinct texts, which a list searched from its end
// would make quadratic. Anchors in the same run: appending one plain record a cell to a
// vector, and inserting the same texts into a QHash.

#include "bench/BenchSize.h"
#include "cube/export/xhXLS.h"
#include "platform/gui/Font.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace {

constexpr int XlsBenchCols = 20;

QStringList XlsBenchTexts(int64_t Count, int64_t Distinct) {
  QStringList Texts;
  Texts.reserve(Count);
  for (int64_t I = 0; I < Count; ++I)
    Texts << QStringLiteral("Członek wymiaru %1").arg(I % Distinct, 7, 10, QLatin1Char('0'));
  return Texts;
}

void BM_XLSCollectCells(benchmark::State &State) {
  const int64_t Cells = State.range(0);
  const QStringList Labels = XlsBenchTexts(Cells / XlsBenchCols + 1, 1000);
  TFont LabelFont, DataFont;
  LabelFont.SetStyle(fsBold);
  DataFont.SetColor(clNavy);
  int32_t XFs = 0;
  for (auto _ : State) {
    TXLSGlobal Model;
    TXLSCells &List = Model.Cells();
    for (int64_t I = 0; I < Cells; ++I) {
      const int32_t Col = int32_t(I % XlsBenchCols), Row = int32_t(I / XlsBenchCols);
      if (Col == 0) {
        TXLSCell *Cell = List.AddString(Col, Row, Labels[Row]);
        Cell->ApplyFormat(&LabelFont, NearestPaletteIndex(clBtnFace), taLeftJustify, QString(), true, true, true,
                          true, 1, 64);
      } else {
        TXLSCell *Cell = List.AddNumber(Col, Row, double(I) * 0.25);
        Cell->ApplyFormat(&DataFont, NearestPaletteIndex(clWhite), taRightJustify, QStringLiteral("#,##0.00"),
                          true, true, true, true, 1, 64);
      }
    }
    XFs = Model.CellFormats().Count();
    benchmark::DoNotOptimize(List.Count());
  }
  if (XFs != 23)
    State.SkipWithError("expected two XF records beyond the defaults");
  State.counters["cells/s"] = benchmark::Counter(double(Cells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XLSCollectCells)->Apply(BenchArgs<100000, 1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor: one plain record a cell appended to a vector.
void BM_XLSCollectFloor(benchmark::State &State) {
  struct TRecord {
    const void *XF;
    int32_t Col, Row;
    double Value;
  };
  const int64_t Cells = State.range(0);
  for (auto _ : State) {
    std::vector<TRecord> List;
    for (int64_t I = 0; I < Cells; ++I)
      List.push_back({&List, int32_t(I % XlsBenchCols), int32_t(I / XlsBenchCols), double(I) * 0.25});
    benchmark::DoNotOptimize(List.data());
  }
  State.counters["cells/s"] = benchmark::Counter(double(Cells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XLSCollectFloor)->Apply(BenchArgs<100000, 1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_XLSSSTDistinct(benchmark::State &State) {
  const QStringList Texts = XlsBenchTexts(State.range(0), State.range(0));
  int32_t Count = 0;
  for (auto _ : State) {
    TXLSSST SST;
    for (const QString &T : Texts)
      SST.Add(T);
    Count = SST.Count();
    benchmark::DoNotOptimize(SST.TotalCount());
  }
  if (Count != Texts.size())
    State.SkipWithError("wrong number of shared strings");
  State.counters["strings/s"] = benchmark::Counter(double(Texts.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XLSSSTDistinct)->Apply(BenchArgs<100000, 1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor: the same texts into a plain hash.
void BM_XLSSSTFloor(benchmark::State &State) {
  const QStringList Texts = XlsBenchTexts(State.range(0), State.range(0));
  for (auto _ : State) {
    QHash<QString, int> Hash;
    for (const QString &T : Texts)
      Hash.insert(T, int(Hash.size()));
    benchmark::DoNotOptimize(Hash.size());
  }
  State.counters["strings/s"] = benchmark::Counter(double(Texts.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XLSSSTFloor)->Apply(BenchArgs<100000, 1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
