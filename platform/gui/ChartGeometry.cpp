// The value scale and the plot mapping of a chart.

#include "platform/gui/ChartGeometry.h"

#include <algorithm>
#include <cmath>

// Turns values and category indexes into pixels. ChartValueScale widens the data range to include
// 0 and rounds it outwards to whole steps; the TChartGeometry methods then map through that scale,
// with Horizontal swapping the two axes.
TChartValueScale ChartValueScale(double Lo, double Hi) {
  Lo = std::min(Lo, 0.0);
  Hi = std::max(Hi, 0.0);
  if (!(Hi > Lo) || !std::isfinite(Hi - Lo))
    return {Lo, Lo + 1, 0.2};
  // For 0 to 97, Raw is 16.2 and Power 10; 10 is too small, so Step is 20 and Max 100. For 0 to
  // 42, Raw is 7 and the step stays at 10.
  const double Raw = (Hi - Lo) / 6;
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  double Step = Power * 10;
  for (double M : {1.0, 2.0, 5.0})
    if (Power * M >= Raw) {
      Step = Power * M;
      break;
    }
  return {std::floor(Lo / Step) * Step, std::ceil(Hi / Step) * Step, Step};
}

double TChartGeometry::SlotSize() const {
  const int Extent = Horizontal ? Plot.height() : Plot.width();
  return Categories > 0 ? double(Extent) / Categories : double(Extent);
}

double TChartGeometry::CategoryCentre(int I) const {
  return (Horizontal ? Plot.top() : Plot.left()) + SlotSize() * (I + 0.5);
}

double TChartGeometry::ValuePos(double Value) const {
  const double Ratio = (Value - Scale.Min) / (Scale.Max - Scale.Min);
  if (Horizontal)
    return Plot.left() + Ratio * (Plot.width() - 1);
  // Inverted because y grows downwards: Min falls on the last pixel row, Max on the first.
  return Plot.top() + Plot.height() - 1 - Ratio * (Plot.height() - 1);
}

QPointF TChartGeometry::Point(int Category, double Value) const {
  const double C = CategoryCentre(Category), V = ValuePos(Value);
  return Horizontal ? QPointF(V, C) : QPointF(C, V);
}

QRectF TChartGeometry::Bar(int I, double Value, int Index, int Count) const {
  // In a slot of 100, two bars are 35 wide and start 35 left of the centre and at it.
  const double Width = SlotSize() * 0.7 / std::max(Count, 1);
  const double Start = CategoryCentre(I) - SlotSize() * 0.35 + Width * Index;
  const double A = ValuePos(0), B = ValuePos(Value);
  if (Horizontal)
    return QRectF(std::min(A, B), Start, std::abs(B - A) + 1, Width);
  return QRectF(Start, std::min(A, B), Width, std::abs(B - A) + 1);
}

QRectF TChartGeometry::PieRect() const {
  // Depth comes off the height to leave room for the edge below.
  const double Side = std::max(std::min(Plot.width(), Plot.height() - Depth) - 8, 1);
  return QRectF(Plot.left() + (Plot.width() - Side) / 2, Plot.top() + (Plot.height() - Depth - Side) / 2, Side,
                Side);
}
