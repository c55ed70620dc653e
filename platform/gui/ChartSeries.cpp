// Chart series: points, marks and the drawing of each kind.

#include "platform/gui/ChartSeries.h"

#include "platform/gui/Chart.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPolygonF>
#include <cmath>

// Holds the points of a series and draws them at positions taken from a TChartGeometry. Changes to
// points or appearance end in Changed, which asks the chart, if there is one, to repaint. Each
// DrawSeries walks the points by index, leaves out null ones, takes the colour from DrawColor, and
// saves and restores the painter so nothing leaks into the next series. The pie replaces the axis
// mapping with angles from SliceAngles, which its drawing and its marks both use.
QString ChartValueText(double Value, const QString &Format) {
  if (!Format.isEmpty())
    return FormatFloat(Format, Value);
  return FloatToStrGeneral(Value, 12, FormatSettings());
}

TChartSeries::TChartSeries(QObject *Owner) : QObject(Owner) {}

TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

void TChartSeries::Changed() {
  if (FChart)
    FChart->SeriesChanged();
}

void TChartSeries::SetTitle(const QString &Value) {
  FTitle = Value;
  Changed();
}

// Setting the same chart again returns early, so the series keeps its place in the list and with
// it its drawing order and palette colour. FChart and the chart's list change together here.
void TChartSeries::SetParentChart(TChart *Value) {
  if (Value == FChart)
    return;
  if (FChart)
    FChart->RemoveSeries(this);
  FChart = Value;
  if (FChart)
    FChart->AddSeries(this);
}

void TChartSeries::SetActive(bool Value) {
  if (Value == FActive)
    return;
  FActive = Value;
  Changed();
}

void TChartSeries::SetValueFormat(const QString &Value) {
  FValueFormat = Value;
  Changed();
}

void TChartSeries::SetSeriesColor(TColor Value) {
  FColor = Value;
  Changed();
}

int TChartSeries::Add(double Value, const QString &Label, TColor Color) {
  // A value that has no place on an axis is drawn as a gap.
  const bool Drawable = std::isfinite(Value);
  // The point still takes an index, so later points keep their slots. Storing 0 keeps NaN and
  // infinities away from code that reads Value without asking IsNull.
  FPoints.push_back({Drawable ? Value : 0, Label, Color, !Drawable});
  Changed();
  return Count() - 1;
}

int TChartSeries::AddNull() {
  FPoints.push_back({0, QString(), clDefault, true});
  Changed();
  return Count() - 1;
}

void TChartSeries::Clear() {
  FPoints.clear();
  Changed();
}

// Without a colour of its own the series follows its place in the chart's list, so the colour can
// change when an earlier series leaves. Outside a chart it takes the first palette colour.
TColor TChartSeries::LegendColor() const {
  if (FColor != clDefault)
    return ColorToRGB(FColor);
  return TChart::PaletteColor(FChart ? int(FChart->SeriesList().indexOf(const_cast<TChartSeries *>(this))) : 0);
}

TColor TChartSeries::DrawColor(int Index) const {
  const TColor C = PointColor(Index);
  return C == clDefault ? LegendColor() : ColorToRGB(C);
}

// Absolute values make a negative point count by its size: -30 and 70 total 100.
double TChartSeries::Total() const {
  double Sum = 0;
  for (const TChartPoint &P : FPoints)
    if (!P.Null)
      Sum += std::fabs(P.Value);
  return Sum;
}

QString TChartSeries::MarkText(int Index) const {
  const TChartPoint &P = FPoints[size_t(Index)];
  const double Sum = Total();
  const QString Value = ChartValueText(P.Value, FValueFormat);
  // The share is unsigned, so -30 beside 70 reads 30 % although its value text keeps the sign. A
  // total of 0 gives 0 % instead of dividing by it.
  const QString Percent = FormatFloat(QStringLiteral("0.##"), Sum > 0 ? std::fabs(P.Value) * 100 / Sum : 0) + u" %"_qs;
  switch (FMarks.Style) {
  case smsValue: return Value;
  case smsPercent: return Percent;
  case smsLabel: return P.Label;
  case smsLabelPercent: return P.Label + u' ' + Percent;
  case smsLabelValue: return P.Label + u' ' + Value;
  case smsLabelPercentValue: return P.Label + u' ' + Percent + u' ' + Value;
  }
  return Value;
}

QPointF TChartSeries::MarkAnchor(int Index, const TChartGeometry &G) const { return G.Point(Index, Value(Index)); }

namespace {
QColor ChartQColor(TColor C) { return ColorToQColor(C); }

// The point at fractional category C and value V.
QPointF ChartAt(const TChartGeometry &G, double C, double V) {
  // Whole numbers are slot centres, so C = 1.5 is the border between slots 1 and 2.
  const double Along = G.CategoryCentre(0) + G.SlotSize() * C, Pos = G.ValuePos(V);
  return G.Horizontal ? QPointF(Pos, Along) : QPointF(Along, Pos);
}
} // namespace

void TLineSeries::DrawSeries(QPainter &P, const TChartGeometry &G, int, int) const {
  P.save();
  P.setRenderHint(QPainter::Antialiasing, false);
  // A segment needs a value at both ends; a point between two nulls shows only its marker. Markers
  // come in a second pass so that they lie over the lines.
  for (int I = 1; I < Count(); ++I)
    if (!IsNull(I) && !IsNull(I - 1)) {
      P.setPen(QPen(ChartQColor(DrawColor(I)), 2));
      P.drawLine(G.Point(I - 1, Value(I - 1)), G.Point(I, Value(I)));
    }
  P.setPen(Qt::NoPen);
  for (int I = 0; I < Count(); ++I)
    if (!IsNull(I)) {
      const QPointF C = G.Point(I, Value(I));
      P.fillRect(QRectF(std::round(C.x()) - 2, std::round(C.y()) - 2, 5, 5), ChartQColor(DrawColor(I)));
    }
  P.restore();
}

void TBarSeries::SetMultiBar(TMultiBar Value) {
  FMultiBar = Value;
  Changed();
}

void TBarSeries::DrawSeries(QPainter &P, const TChartGeometry &G, int Side, int Sides) const {
  P.save();
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setPen(QPen(Qt::black, 0));
  // Up is negative y, so this shifts a corner up and to the right.
  const QPoint Back(G.Depth, -G.Depth);
  for (int I = 0; I < Count(); ++I)
    if (!IsNull(I)) {
      const QColor C = ChartQColor(DrawColor(I));
      const QRect R = G.Bar(I, Value(I), Side, Sides).toRect();
      // The faces come before the front, whose outline then covers the edges they share.
      if (G.Depth > 0) {
        // The top face lit, the right one in shade.
        P.setBrush(C.lighter(130));
        P.drawPolygon(QPolygon{R.topLeft(), R.topLeft() + Back, R.topRight() + Back, R.topRight()});
        P.setBrush(C.darker(150));
        P.drawPolygon(QPolygon{R.topRight(), R.topRight() + Back, R.bottomRight() + Back, R.bottomRight()});
      }
      P.setBrush(C);
      P.drawRect(R);
    }
  P.restore();
}

QPointF TBarSeries::MarkAnchor(int Index, const TChartGeometry &G) const {
  return G.Point(Index, Value(Index));
}

void TAreaSeries::DrawSeries(QPainter &P, const TChartGeometry &G, int, int) const {
  P.save();
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setPen(Qt::NoPen);
  for (int I = 0; I < Count(); ++I) {
    if (IsNull(I))
      continue;
    const double V = Value(I);
    // Half-way to a neighbour that has a value; the point itself otherwise.
    const bool HasLeft = I > 0 && !IsNull(I - 1), HasRight = I + 1 < Count() && !IsNull(I + 1);
    // Neighbouring bands meet at the same height: for values 10 and 20, the first band ends and
    // the second begins at 15, half-way between them.
    const double LeftV = HasLeft ? (Value(I - 1) + V) / 2 : V, RightV = HasRight ? (Value(I + 1) + V) / 2 : V;
    const double L = HasLeft ? I - 0.5 : I, R = HasRight ? I + 0.5 : I;
    const QPolygonF Band{ChartAt(G, L, 0), ChartAt(G, L, LeftV), ChartAt(G, I, V), ChartAt(G, R, RightV),
                         ChartAt(G, R, 0)};
    const QColor C = ChartQColor(DrawColor(I));
    if (G.Depth > 0 && L != R) {
      // The back wall of the band, in shade.
      P.setBrush(C.darker(150));
      P.drawPolygon(Band.translated(G.Depth, -G.Depth));
    }
    P.setBrush(C);
    // A point with no neighbours has a band of zero width, which would fill nothing, so it becomes
    // a vertical line. The pen is switched off again for the bands that follow.
    if (L == R) {
      P.setPen(QPen(C, 1));
      P.drawLine(ChartAt(G, I, 0), ChartAt(G, I, V));
      P.setPen(Qt::NoPen);
    } else
      P.drawPolygon(Band);
  }
  P.restore();
}

void TPointSeries::DrawSeries(QPainter &P, const TChartGeometry &G, int, int) const {
  P.save();
  for (int I = 0; I < Count(); ++I)
    if (!IsNull(I)) {
      const QPointF C = G.Point(I, Value(I));
      P.fillRect(QRectF(std::round(C.x()) - 4, std::round(C.y()) - 4, 9, 9), ChartQColor(DrawColor(I)));
    }
  P.restore();
}

// Slices ignore the series' own colour. Null points use up an index too, so they shift the palette
// colours of the slices after them.
TColor TPieSeries::DrawColor(int Index) const {
  const TColor C = PointColor(Index);
  return C == clDefault ? TChart::PaletteColor(Index) : ColorToRGB(C);
}

// Start adds up the slices before Index. Values 1, -1 and 2 total 4 and span 90, 90 and 180
// degrees, the third starting at 180. With a total of 0 both results stay 0, and DrawSeries skips
// the slice.
void TPieSeries::SliceAngles(int Index, double &Start, double &Span) const {
  const double Sum = Total();
  Start = 0;
  Span = 0;
  if (Sum <= 0)
    return;
  for (int I = 0; I < Index; ++I)
    if (!IsNull(I))
      Start += std::fabs(Value(I)) * 360 / Sum;
  if (!IsNull(Index))
    Span = std::fabs(Value(Index)) * 360 / Sum;
}

void TPieSeries::DrawSeries(QPainter &P, const TChartGeometry &G, int, int) const {
  P.save();
  P.setRenderHint(QPainter::Antialiasing, true);
  P.setPen(QPen(Qt::white, 1));
  const QRectF R = G.PieRect();
  // The edge: the slices in shade, stacked downwards under the top.
  if (G.Depth > 0) {
    P.setPen(Qt::NoPen);
    // From the lowest layer up, so each layer covers all but a rim of the one below, and the top
    // drawn afterwards covers the last.
    for (int Down = G.Depth; Down > 0; --Down)
      for (int I = 0; I < Count(); ++I) {
        double Start, Span;
        SliceAngles(I, Start, Span);
        if (Span <= 0)
          continue;
        P.setBrush(ChartQColor(DrawColor(I)).darker(150));
        // The negative span turns clockwise: Start 90 and Span 90 become 0 and -1440, from three
        // o'clock to six.
        P.drawPie(R.translated(0, Down), int(std::lround((90 - Start) * 16)), -int(std::lround(Span * 16)));
      }
    P.setPen(QPen(Qt::white, 1));
  }
  for (int I = 0; I < Count(); ++I) {
    double Start, Span;
    SliceAngles(I, Start, Span);
    if (Span <= 0)
      continue;
    P.setBrush(ChartQColor(DrawColor(I)));
    // Qt counts sixteenths of a degree anticlockwise from three o'clock.
    P.drawPie(R, int(std::lround((90 - Start) * 16)), -int(std::lround(Span * 16)));
  }
  P.restore();
}

QPointF TPieSeries::MarkAnchor(int Index, const TChartGeometry &G) const {
  double Start, Span;
  SliceAngles(Index, Start, Span);
  // The middle of the slice, at 70 % of the radius. At 90 degrees the sine is 1 and the cosine 0,
  // so the mark sits right of the centre; the minus before the cosine makes angle 0 point up.
  const double A = (Start + Span / 2) * M_PI / 180;
  const QRectF R = G.PieRect();
  return R.center() + QPointF(std::sin(A), -std::cos(A)) * (R.width() / 2 * 0.7);
}
