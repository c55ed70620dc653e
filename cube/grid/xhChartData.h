#pragma once
// What the cube chart shows, without widgets: the series (one per summary,
// function and node of the series axis) with one point per category, the
// categories (the label leaves of the category axis) in display order, and the
// steps that turn them into what is drawn: sort, filter and colour. The chart
// control (xhChart.h) fills it from the view and makes chart series of it.

#include "cube/engine/xhConsts.h"
#include "platform/gui/Color.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

class TGridInfo;
class TIntegerArray;
class TSummaryInfo;

namespace XhChartEnums {
Q_NAMESPACE

// The kind of every series of the chart.
enum TxhSeries : uint8_t { csLine, csBar, csHorBar, csArea, csPoint, csPie };
Q_ENUM_NS(TxhSeries)
// Which grid axis gives the categories.
enum TxhDimensionType : uint8_t { xhcRows, xhcColumns };
Q_ENUM_NS(TxhDimensionType)
// Order of the categories: caption, value in the first series, the grid's.
enum TxhcSortType : uint8_t { xhcName, xhcValue, xhcGrid };
Q_ENUM_NS(TxhcSortType)
// Over which points a colour range is taken: none, each series, each category, all.
enum TxhRangeType : uint8_t { xhrDefault, xhrRows, xhrColumns, xhrRowsCols };
Q_ENUM_NS(TxhRangeType)
enum TxhChartFilterMode : uint8_t { xhfValuesBounds, xhfMinValuesCount, xhfMaxValuesCount };
Q_ENUM_NS(TxhChartFilterMode)
} // namespace XhChartEnums

using namespace XhChartEnums;

// A set of TFunction values: bit F stands for function F.
using TFunctions = uint32_t;
constexpr TFunctions FunctionBit(TFunction F) { return TFunctions(1) << F; }

struct TChartDataPoint {
  double Value = 0;
  TColor Color = clDefault;
  bool Shown = true;
};

struct TChartDataSeries {
  QString Name;
  // In the grid's category order; sorting never moves them.
  std::vector<TChartDataPoint> Points;
  // The cell address part of the series node (-1 elsewhere; empty without a node).
  std::vector<int32_t> Address;
};

struct TChartCategory {
  QString Caption;
  // Index of the category's point in every series.
  int PointIndex = 0;
};

// A summary to chart and the functions to chart of it (0: every visible one).
struct TChartSummaryChoice {
  TSummaryInfo *Summary = nullptr;
  TFunctions Functions = 0;
};

struct TChartFilterSettings {
  bool ShowZero = false;
  bool Filtered = false;
  TxhChartFilterMode Mode = xhfValuesBounds;
  int ItemsCount = 0;
  double MinValue = 0;
  double MaxValue = 0;
};

class TChartData {
public:
  using TSortCompare = std::function<int(const QVariant &Key1, const QVariant &Key2)>;
  // Called per point after its colour is computed; may change Color.
  using TColorHook = std::function<void(int Series, int Point, TChartDataPoint &P)>;

  // Frees series and categories; the category title stays.
  void Clear();
  // Reads the view: Choices nil charts every summary of the view's settings with
  // all its visible functions.
  void Collect(TGridInfo &View, const std::vector<TChartSummaryChoice> *Choices, TxhDimensionType Use,
               bool TotalDimension);
  // Orders the categories ascending by their keys; equal keys keep the grid's order.
  void Sort(TxhcSortType Type, const TSortCompare &Compare);
  void Filter(const TChartFilterSettings &S);
  void Colour(TxhcColorSchema Schema, TxhRangeType Range, bool Filtered, const TColorHook &Hook = {});

  const std::vector<TChartDataSeries> &Series() const { return FSeries; }
  std::vector<TChartDataSeries> &Series() { return FSeries; }
  const std::vector<TChartCategory> &Categories() const { return FCategories; }
  QString CategoryTitle() const { return FCategoryTitle; }
  // The cell address of a point: its category node's and its series node's members.
  void FillSumIndex(int Series, int Point, TIntegerArray &Address) const;

  // Numbers compare numerically, texts ignoring case; a number sorts before a text.
  static int DefaultCompareSortKeys(const QVariant &Key1, const QVariant &Key2);
  // The sort key of a category.
  QVariant SortKey(TxhcSortType Type, const TChartCategory &C) const;
  // The range colour at X (0 .. 1): hue (1 - X) x 250 degrees, lightness 50 %,
  // saturation 50 % + X x 50 %, computed in single precision.
  static TColor RangeColor(double X);

private:
  std::vector<TChartDataSeries> FSeries;
  std::vector<TChartCategory> FCategories;
  // Per point index: the cell address part of its category node.
  std::vector<std::vector<int32_t>> FCategoryAddress;
  QString FCategoryTitle;
};
