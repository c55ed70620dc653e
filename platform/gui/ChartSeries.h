#pragma once
// The series of a TChart: a titled list of points, each a value with a label and a
// colour of its own, or a null point that leaves a gap. The kinds differ only in
// how they draw: lines, bars (vertical or horizontal), areas, point markers and a
// pie. A point whose colour is clDefault takes the series' colour (a pie's slices
// take the palette's colour of their index instead).
//
// A series joins a chart through SetParentChart and draws in the order it joined;
// the chart does not own it unless it is the series' QObject parent.

#include "platform/gui/Color.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class TChart;
struct TChartGeometry;

namespace ChartEnums {
Q_NAMESPACE

// The text of a point's mark: its value, its share of the series' total, its label,
// or a combination joined by blanks.
enum TSeriesMarksStyle : uint8_t { smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLabelPercentValue };
Q_ENUM_NS(TSeriesMarksStyle)

// How the bars of several bar series share a category: drawn over each other
// (in series order) or side by side.
enum TMultiBar : uint8_t { mbNone, mbSide };
Q_ENUM_NS(TMultiBar)

// The axes a series is drawn against; the chart has one of each.
enum THorizAxis : uint8_t { aBottomAxis };
Q_ENUM_NS(THorizAxis)
enum TVertAxis : uint8_t { aLeftAxis };
Q_ENUM_NS(TVertAxis)
} // namespace ChartEnums

using namespace ChartEnums;

// A value as a chart shows it: through Format (a FormatFloat mask) when there is one,
// else in the general format with at most 12 significant digits, so the rounding noise
// a sum of doubles carries past them never shows ("97213,61", not "97213,6100000001").
QString ChartValueText(double Value, const QString &Format = QString());

struct TSeriesMarks {
  bool Visible = false;
  TSeriesMarksStyle Style = smsValue;
};

class TChartSeries : public QObject {
  Q_OBJECT

public:
  explicit TChartSeries(QObject *Owner = nullptr);
  // Leaves its chart first.
  ~TChartSeries() override;

  QString Title() const { return FTitle; }
  void SetTitle(const QString &Value);
  TChart *ParentChart() const { return FChart; }
  // Leaves the previous chart's series list and joins the end of Value's.
  void SetParentChart(TChart *Value);
  // An inactive series is neither drawn nor listed in the legend.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // clDefault: the chart's palette colour of the series' place in the list.
  TColor SeriesColor() const { return FColor; }
  void SetSeriesColor(TColor Value);
  TSeriesMarks &Marks() { return FMarks; }
  const TSeriesMarks &Marks() const { return FMarks; }
  THorizAxis HorizAxis() const { return FHorizAxis; }
  void SetHorizAxis(THorizAxis Value) { FHorizAxis = Value; }
  TVertAxis VertAxis() const { return FVertAxis; }
  void SetVertAxis(TVertAxis Value) { FVertAxis = Value; }
  // The mask of the values the marks and the legend show (ChartValueText).
  QString ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const QString &Value);

  // Appends a point; returns its index. NaN or an infinity is a null point.
  int Add(double Value, const QString &Label = QString(), TColor Color = clDefault);
  // Appends a point without value or label: a gap.
  int AddNull();
  void Clear();
  int Count() const { return int(FPoints.size()); }
  double Value(int Index) const { return FPoints[size_t(Index)].Value; }
  QString Label(int Index) const { return FPoints[size_t(Index)].Label; }
  TColor PointColor(int Index) const { return FPoints[size_t(Index)].Color; }
  bool IsNull(int Index) const { return FPoints[size_t(Index)].Null; }
  // The colour a point is drawn with (no system colour, never clDefault).
  virtual TColor DrawColor(int Index) const;
  // The colour the legend shows for the series.
  TColor LegendColor() const;
  // The mark of a point by Marks().Style.
  QString MarkText(int Index) const;

  // Drawn against the axes (every kind but the pie).
  virtual bool UsesAxes() const { return true; }
  // Categories along the left axis.
  virtual bool Horizontal() const { return false; }
  // Draws the points in the plot; Side and Sides place bars side by side.
  virtual void DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const = 0;
  // Where the mark of a point is anchored.
  virtual QPointF MarkAnchor(int Index, const TChartGeometry &G) const;

protected:
  friend class TChart;
  struct TChartPoint {
    double Value = 0;
    QString Label;
    TColor Color = clDefault;
    bool Null = false;
  };
  // Sum of the absolute values of the non-null points.
  double Total() const;
  void Changed();

  std::vector<TChartPoint> FPoints;

private:
  QString FTitle;
  TChart *FChart = nullptr;
  bool FActive = true;
  TColor FColor = clDefault;
  TSeriesMarks FMarks;
  QString FValueFormat;
  THorizAxis FHorizAxis = aBottomAxis;
  TVertAxis FVertAxis = aLeftAxis;
};

// A line through consecutive points, a marker on each; a null point breaks the line.
// A segment takes the colour of the point it leads to.
class TLineSeries : public TChartSeries {
  Q_OBJECT
public:
  using TChartSeries::TChartSeries;
  void DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const override;
};

// Vertical bars from 0 to each value.
class TBarSeries : public TChartSeries {
  Q_OBJECT
public:
  using TChartSeries::TChartSeries;
  TMultiBar MultiBar() const { return FMultiBar; }
  void SetMultiBar(TMultiBar Value);
  void DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const override;
  QPointF MarkAnchor(int Index, const TChartGeometry &G) const override;

private:
  TMultiBar FMultiBar = mbSide;
};

// Horizontal bars: categories down the left axis, values along the bottom one.
class THorizBarSeries : public TBarSeries {
  Q_OBJECT
public:
  using TBarSeries::TBarSeries;
  bool Horizontal() const override { return true; }
};

// The area between 0 and the line of the points. Each point colours the band from
// half-way to its left neighbour to half-way to its right one; a null point leaves
// a gap.
class TAreaSeries : public TChartSeries {
  Q_OBJECT
public:
  using TChartSeries::TChartSeries;
  void DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const override;
};

// A square marker at each point.
class TPointSeries : public TChartSeries {
  Q_OBJECT
public:
  using TChartSeries::TChartSeries;
  void DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const override;
};

// Slices by the absolute values of the non-null points, clockwise from the top.
class TPieSeries : public TChartSeries {
  Q_OBJECT
public:
  using TChartSeries::TChartSeries;
  bool UsesAxes() const override { return false; }
  TColor DrawColor(int Index) const override;
  void DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const override;
  QPointF MarkAnchor(int Index, const TChartGeometry &G) const override;
  // Start and span of a slice in degrees, clockwise from the top; 0 for a null point.
  void SliceAngles(int Index, double &Start, double &Span) const;
};
