#pragma once
// The cube the chart tests look at: rows "item" with beta, Alpha, Gamma (in this
// order, so sorting by name ignoring case changes it), columns "year" with 2023 and
// 2024, summaries amount and qty, one fact per cell. The chart data is written as
// text: the categories in display order, then per series its name and the values
// in that order ("-" for a point not shown).

#include "cube/engine/GridInfoTestUtil.h"
#include "cube/grid/xhChartData.h"

struct TChartCells {
  double Amount[3][2];
  double Qty[3][2];
};

// amount: beta 10, 30; Alpha 20, 20; Gamma 12, 5. qty: 0 in 2023, 0, 2, 3 in 2024.
inline constexpr TChartCells DefaultChartCells = {{{10, 30}, {20, 20}, {12, 5}}, {{0, 0}, {0, 2}, {0, 3}}};

inline TSyntheticCube ChartCube(const TChartCells &Cells = DefaultChartCells, TTotalAppearance RowTotal = taLast,
                                TTotalAppearance ColumnTotal = taLast) {
  TSyntheticCube C;
  C.Dims = {{u"item"_qs, 3, dgRow, {}, dsDatabase, {u"beta"_qs, u"Alpha"_qs, u"Gamma"_qs}},
            {u"year"_qs, 2, dgCol, {}, dsDatabase, {u"2023"_qs, u"2024"_qs}, {2023, 2024}}};
  C.Dims[0].Total = RowTotal;
  C.Dims[1].Total = ColumnTotal;
  C.Summaries = {u"amount"_qs, u"qty"_qs};
  C.Rows = 6;
  C.Row = [Cells](int32_t R, int32_t *M, double *V) {
    M[0] = R / 2;
    M[1] = R % 2;
    V[0] = Cells.Amount[R / 2][R % 2];
    V[1] = Cells.Qty[R / 2][R % 2];
  };
  return C;
}

inline QString DumpChartData(const TChartData &D) {
  QStringList Lines, Captions;
  for (const TChartCategory &C : D.Categories())
    Captions << C.Caption;
  Lines << Captions.join(u' ');
  for (const TChartDataSeries &S : D.Series()) {
    QStringList Values;
    for (const TChartCategory &C : D.Categories()) {
      const TChartDataPoint &P = S.Points[size_t(C.PointIndex)];
      Values << (P.Shown ? QString::number(P.Value) : u"-"_qs);
    }
    Lines << S.Name + u": "_qs + Values.join(u' ');
  }
  return Lines.join(u" | "_qs);
}
