#pragma once
// A small chart control drawn with QPainter: series drawn in the order they joined,
// a bottom and a left axis (title, category labels, value labels at rounded steps)
// and a legend of the series titles (of the slices when a pie is shown). Draw paints
// onto any painter, so a window, an image or a printed page show the same chart.
//
// The first active series decides the plot: a pie fills it alone (axes hidden), a
// horizontal bar series puts the categories on the left axis. Categories are the
// point indexes; the label of a slot is the first non-empty label at that index.
// The three-dimensional view gives bars, areas and pies a depth offset.

#include "platform/gui/ChartGeometry.h"
#include "platform/gui/ChartSeries.h"
#include "platform/gui/CustomControl.h"

#include <QList>

struct TChartAxisTitle {
  QString Caption;
};

struct TChartAxis {
  TChartAxisTitle Title;
  bool Visible = true;
};

struct TChartLegend {
  bool Visible = true;
};

class TChart : public TCustomControl {
  Q_OBJECT

public:
  explicit TChart(QWidget *AOwner = nullptr);
  ~TChart() override;

  // The series in drawing order.
  const QList<TChartSeries *> &SeriesList() const { return FSeries; }
  int SeriesCount() const { return int(FSeries.size()); }
  TChartSeries *Series(int Index) const { return FSeries[Index]; }
  TChartAxis &BottomAxis() { return FBottomAxis; }
  TChartAxis &LeftAxis() { return FLeftAxis; }
  TChartLegend &Legend() { return FLegend; }
  bool View3D() const { return FView3D; }
  void SetView3D(bool Value);
  // Repaints; the series call it when they change.
  void SeriesChanged();

  // The palette colour of the series or slice at Index.
  static TColor PaletteColor(int Index);

  // Paints the chart into Bounds.
  void Draw(QPainter &P, const QRect &Bounds) const;
  // Where Draw puts the plot for Bounds.
  TChartGeometry Geometry(const QRect &Bounds) const;
  // The legend's box for Bounds (empty without entries).
  QRect LegendRect(const QRect &Bounds) const;

protected:
  void Paint() override;

private:
  friend class TChartSeries;
  struct TLegendEntry {
    QString Text;
    TColor Color;
  };
  void AddSeries(TChartSeries *S);
  void RemoveSeries(TChartSeries *S);
  const TChartSeries *FirstActive() const;
  std::vector<TLegendEntry> LegendEntries() const;
  QString CategoryLabel(int I) const;
  void DrawAxes(QPainter &P, const QRect &Bounds, const TChartGeometry &G) const;
  void DrawLegend(QPainter &P, const QRect &Bounds) const;
  void DrawMarks(QPainter &P, const TChartGeometry &G) const;

  QList<TChartSeries *> FSeries;
  TChartAxis FBottomAxis;
  TChartAxis FLeftAxis;
  TChartLegend FLegend;
  bool FView3D = false;
};
