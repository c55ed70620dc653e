// The cube chart over a view of 100 items on the rows and 20 months on the columns
// (100 categories x 20 series of one summary), 100,000 facts: a refresh (collect the
// 2,000 values from the view, then rebuild), a rebuild alone (sort, filter, colour and
// make the 20 bar series), the rebuild with the count filter and the value sort, and
// drawing the chart into a 1280 x 720 image. Anchors: the same 2,000 cell values asked
// of the view, 20 series of 100 points added to a bare chart, and 2,000 outlined
// rectangles painted with QPainter.

#include "bench/cube/engine/SalesCube.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhChart.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int ChartItems = 100, ChartMonths = 20;
const int ChartFacts = int(BenchSize(100000, 2000));
const int ChartRepetitions = int(BenchSize(5, 1));

struct TChartView {
  QApplication &App = GridBenchApp(); // before any widget
  TComponent Owner;
  TComponent ViewOwner;
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&ViewOwner);
  TVorantisChart Chart;
  QImage Image{1280, 720, QImage::Format_ARGB32_Premultiplied};
  double Total = 0;

  TChartView() {
    Cube->Options()->SetShowProgressBar(false);
    TSyntheticCube C;
    C.Dims = {{u"item"_qs, ChartItems, dgRow}, {u"month"_qs, ChartMonths, dgCol}};
    C.Summaries = {u"amount"_qs};
    C.Rows = ChartFacts;
    C.Row = [this](int32_t R, int32_t *M, double *V) {
      // Every cell has facts: the first 2,000 rows visit each once.
      M[0] = R % ChartItems;
      M[1] = (R / ChartItems) % ChartMonths;
      V[0] = double(Mix(uint64_t(R) * 8 + 4) % 100000) / 100;
      Total += V[0];
    };
    View->SetCube(Cube);
    C.LoadInto(*Cube);
    QCoreApplication::sendPostedEvents();
    Chart.resize(1280, 720);
    Chart.SetMarksVisible(false);
    Chart.SetGridInfo(View);
  }

  // 20 series of 100 points holding every fact once.
  bool ChartRight() const {
    if (Chart.SeriesCount() != ChartMonths)
      return false;
    double Sum = 0;
    for (const TChartSeries *S : Chart.SeriesList()) {
      if (S->Count() != ChartItems)
        return false;
      for (int I = 0; I < S->Count(); ++I)
        Sum += S->Value(I);
    }
    return std::fabs(Sum - Total) <= 1e-6 * Total;
  }
};

TChartView &ChartView() {
  static TChartView V;
  return V;
}

void BM_ChartRefresh(benchmark::State &State) {
  TChartView &V = ChartView();
  Run(State, [&] { V.Chart.Refresh(); });
  if (!V.ChartRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_ChartRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

void BM_ChartRebuild(benchmark::State &State) {
  TChartView &V = ChartView();
  Run(State, [&] { V.Chart.Rebuild(); });
  if (!V.ChartRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_ChartRebuild)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

// The 100 largest of the 2,000 values, categories by the first series' values.
void BM_ChartRebuildFilteredSorted(benchmark::State &State) {
  TChartView &V = ChartView();
  TxhChartFilter Largest;
  Largest.SetMode(xhfMaxValuesCount);
  Largest.SetItemsCount(100);
  V.Chart.SetFilter(&Largest);
  V.Chart.SetSortType(xhcValue);
  V.Chart.SetFiltered(true);
  Run(State, [&] { V.Chart.Rebuild(); });
  int Shown = 0;
  for (const TChartSeries *S : V.Chart.SeriesList())
    for (int I = 0; I < S->Count(); ++I)
      Shown += S->IsNull(I) ? 0 : 1;
  if (Shown != 100)
    State.SkipWithError("wrong answer");
  V.Chart.SetFiltered(false);
  V.Chart.SetSortType(xhcGrid);
}
BENCHMARK(BM_ChartRebuildFilteredSorted)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

void BM_ChartDraw(benchmark::State &State) {
  TChartView &V = ChartView();
  QPainter P(&V.Image);
  Run(State, [&] { V.Chart.Draw(P, V.Image.rect()); });
  if (!V.ChartRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_ChartDraw)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

// Floor of the collect: the 2,000 cell values asked of the view.
void BM_CellValuesFloor(benchmark::State &State) {
  TChartView &V = ChartView();
  double Sum = 0;
  Run(State, [&] {
    Sum = 0;
    for (const TLabelNode *Row : V.View->RowLeaves())
      for (const TLabelNode *Column : V.View->ColumnLeaves())
        if (!Row->IsTotal() && !Column->IsTotal()) {
          double Value = 0;
          V.View->GetCellValue(Row, Column, 0, stSum, sstValue, Value);
          Sum += Value;
        }
  });
  if (std::fabs(Sum - V.Total) > 1e-6 * V.Total)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_CellValuesFloor)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

// Floor of making the series: 20 bar series of 100 points on a bare chart.
void BM_SeriesFloor(benchmark::State &State) {
  GridBenchApp();
  TChart Chart;
  Run(State, [&] {
    while (Chart.SeriesCount() > 0)
      delete Chart.Series(0);
    for (int S = 0; S < ChartMonths; ++S) {
      auto *Series = new TBarSeries(&Chart);
      Series->SetParentChart(&Chart);
      for (int I = 0; I < ChartItems; ++I)
        Series->Add(I, QString::number(I), clRed);
    }
  });
  if (Chart.SeriesCount() != ChartMonths)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_SeriesFloor)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

// Floor of drawing: 2,000 filled and outlined rectangles.
void BM_DrawFloor(benchmark::State &State) {
  TChartView &V = ChartView();
  QPainter P(&V.Image);
  P.setPen(QPen(Qt::black, 0));
  Run(State, [&] {
    P.fillRect(V.Image.rect(), Qt::white);
    for (int S = 0; S < ChartMonths; ++S)
      for (int I = 0; I < ChartItems; ++I) {
        P.setBrush(QColor(255, S * 12, I * 2));
        P.drawRect(QRect(60 + I * 12, 700 - (S * 31 + I * 7) % 600, 8, (S * 31 + I * 7) % 600));
      }
  });
}
BENCHMARK(BM_DrawFloor)->Unit(benchmark::kMicrosecond)->Repetitions(ChartRepetitions);

} // namespace
