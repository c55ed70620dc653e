#pragma once
// Where a chart puts things, as plain numbers: the value scale at rounded steps
// and the plot's mapping of category slots and values to pixels. Painting and the
// tests both ask it, so a test knows where a point must appear.

#include <QRect>
#include <QRectF>

// A value axis from Min to Max, labelled every Step (Min and Max are multiples of
// Step; the range always holds 0).
struct TChartValueScale {
  double Min = 0;
  double Max = 1;
  double Step = 0.2;
};

// The scale over values from Lo to Hi: a step of 1, 2 or 5 times a power of ten
// giving at most about six intervals.
TChartValueScale ChartValueScale(double Lo, double Hi);

struct TChartGeometry {
  // The plot area inside the axes.
  QRect Plot;
  int Categories = 0;
  // Categories along the left axis (first at the top) and values along the bottom one.
  bool Horizontal = false;
  TChartValueScale Scale;
  // The depth offset of a three-dimensional view in pixels (0: flat): bars, areas and
  // pies get a face that far up and to the right (a pie's edge that far down).
  int Depth = 0;

  // Extent of one category slot along the category axis.
  double SlotSize() const;
  // Centre of slot I along the category axis (x, or y when horizontal).
  double CategoryCentre(int I) const;
  // Position of a value along the value axis (y, or x when horizontal).
  double ValuePos(double Value) const;
  // The pixel of a point.
  QPointF Point(int Category, double Value) const;
  // A bar of slot I from 0 to Value; Index of Count bars side by side (Count 1: the
  // bar takes 70 % of the slot).
  QRectF Bar(int I, double Value, int Index = 0, int Count = 1) const;
  // The square a pie is drawn in: centred in the plot (above its edge when deep).
  QRectF PieRect() const;
};
