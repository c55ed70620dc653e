// The chart control: its series list, the layout of plot, axes and legend, and
// painting.

#include "platform/gui/Chart.h"

#include "platform/rtl/FloatText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

// Lays out and paints a chart from the series that register themselves in FSeries. Paint hands the
// window's painter to Draw, which asks Geometry once for the plot and passes that result to the
// axes, the series and the marks. FirstActive picks the mode: a pie has the plot to itself, while
// any other kind brings axes and a common value scale. Geometry and DrawLegend both take the
// legend's box from LegendRect, so the plot and the legend agree for the same bounds. No layout is
// stored, so a change needs only a repaint, requested through SeriesChanged.
TChart::TChart(QWidget *AOwner) : TCustomControl(AOwner) { SetColor(clWhite); }

// A series that is also a QObject child of the chart is deleted by the base destructor, after
// FSeries is gone. With FChart cleared, its own destructor finds nothing to leave and returns
// early.
TChart::~TChart() {
  // Series owned elsewhere must not call back into a chart that is going.
  for (TChartSeries *S : std::as_const(FSeries))
    S->FChart = nullptr;
}

void TChart::AddSeries(TChartSeries *S) {
  FSeries.append(S);
  SeriesChanged();
}

// Later series move up one place, so those without a colour of their own change to the palette
// colour of their new index.
void TChart::RemoveSeries(TChartSeries *S) {
  FSeries.removeAll(S);
  SeriesChanged();
}

void TChart::SeriesChanged() { update(); }

TColor TChart::PaletteColor(int Index) {
  static constexpr TColor Palette[] = {
      RGBColor(0x3B, 0x6E, 0xC8), RGBColor(0xE8, 0x5D, 0x3C), RGBColor(0x5A, 0xB0, 0x4B), RGBColor(0xF2, 0xC2, 0x2E),
      RGBColor(0x8E, 0x5E, 0xB8), RGBColor(0x2B, 0xB0, 0xB8), RGBColor(0xD9, 0x4F, 0x9B), RGBColor(0x8C, 0x8C, 0x8C),
      RGBColor(0xA6, 0x76, 0x3E), RGBColor(0x1F, 0x3F, 0x7A)};
  constexpr int N = int(std::size(Palette));
  // The double modulo also folds negative indexes into the table: with ten colours, 12 gives entry
  // 2 and -1 gives entry 9.
  return Palette[((Index % N) + N) % N];
}

const TChartSeries *TChart::FirstActive() const {
  for (const TChartSeries *S : FSeries)
    if (S->Active())
      return S;
  return nullptr;
}

QString TChart::CategoryLabel(int I) const {
  for (const TChartSeries *S : FSeries)
    if (S->Active() && S->UsesAxes() && I < S->Count() && !S->Label(I).isEmpty())
      return S->Label(I);
  return QString();
}

std::vector<TChart::TLegendEntry> TChart::LegendEntries() const {
  std::vector<TLegendEntry> Entries;
  if (!FLegend.Visible)
    return Entries;
  const TChartSeries *First = FirstActive();
  // With a pie first, the legend lists its non-null slices instead of series titles; a slice
  // without a label shows its formatted value.
  if (First && !First->UsesAxes()) {
    for (int I = 0; I < First->Count(); ++I)
      if (!First->IsNull(I))
        Entries.push_back({First->Label(I).isEmpty() ? ChartValueText(First->Value(I), First->ValueFormat())
                                                     : First->Label(I),
                           First->DrawColor(I)});
    return Entries;
  }
  for (const TChartSeries *S : FSeries)
    if (S->Active())
      Entries.push_back({S->Title(), S->LegendColor()});
  return Entries;
}

QRect TChart::LegendRect(const QRect &Bounds) const {
  const std::vector<TLegendEntry> Entries = LegendEntries();
  if (Entries.empty())
    return QRect();
  const QFontMetrics FM(font());
  int Width = 0;
  for (const TLegendEntry &E : Entries)
    Width = std::max(Width, FM.horizontalAdvance(E.Text));
  // The 26 pixels hold the colour box and the gaps around it and the text. The cap keeps long
  // titles from squeezing the plot: in bounds 300 wide the legend takes at most 100, and
  // DrawLegend elides what does not fit.
  Width = std::min(Width + 26, Bounds.width() / 3);
  const int Height = int(Entries.size()) * (FM.height() + 4) + 4;
  const QRect Inner = Bounds.adjusted(8, 8, -8, -8);
  // Centred vertically against the right margin; a legend taller than the inner area starts at its
  // top and runs over the bottom.
  return QRect(Inner.right() + 1 - Width, Inner.top() + std::max(0, (Inner.height() - Height) / 2), Width, Height);
}

void TChart::SetView3D(bool Value) {
  if (FView3D == Value)
    return;
  FView3D = Value;
  SeriesChanged();
}

// Works inwards from Bounds: margin, legend, then the room for axis labels, axis titles, marks and
// depth. The half line kept at the top is for the highest value label of a left axis, which is
// centred on the plot's edge.
TChartGeometry TChart::Geometry(const QRect &Bounds) const {
  TChartGeometry G;
  QRect Inner = Bounds.adjusted(8, 8, -8, -8);
  const QRect Legend = LegendRect(Bounds);
  if (!Legend.isEmpty())
    Inner.setRight(Legend.left() - 9);
  const TChartSeries *First = FirstActive();
  if (FView3D)
    G.Depth = std::max(4, std::min(Inner.width(), Inner.height()) / 16);
  if (!First || !First->UsesAxes()) {
    G.Plot = Inner;
    return G;
  }
  G.Horizontal = First->Horizontal();
  // The inverted infinities mean "no value yet". If every point is null, Lo stays above Hi and the
  // scale falls back to that of 0 to 0.
  double Lo = std::numeric_limits<double>::infinity(), Hi = -Lo;
  for (const TChartSeries *S : FSeries)
    if (S->Active() && S->UsesAxes()) {
      G.Categories = std::max(G.Categories, S->Count());
      for (int I = 0; I < S->Count(); ++I)
        if (!S->IsNull(I)) {
          Lo = std::min(Lo, S->Value(I));
          Hi = std::max(Hi, S->Value(I));
        }
    }
  G.Scale = Lo <= Hi ? ChartValueScale(Lo, Hi) : ChartValueScale(0, 0);

  const QFontMetrics FM(font());
  int ValueWidth = 0, CategoryWidth = 0;
  // Repeated addition drifts, so the loop runs half a step past Max; otherwise the last label
  // could be lost. DrawAxes steps the same way, so the widths measured here belong to the labels
  // drawn there.
  for (double V = G.Scale.Min; V <= G.Scale.Max + G.Scale.Step / 2; V += G.Scale.Step)
    ValueWidth = std::max(ValueWidth, FM.horizontalAdvance(FloatToStr(V)));
  if (G.Horizontal)
    for (int I = 0; I < G.Categories; ++I)
      CategoryWidth = std::max(CategoryWidth, FM.horizontalAdvance(CategoryLabel(I)));
  int Left = 0, Bottom = 0;
  if (FLeftAxis.Visible) {
    // The cap of a third applies to the labels only; the title's line is added on top of it.
    Left = std::min((G.Horizontal ? CategoryWidth : ValueWidth) + 6, Inner.width() / 3);
    if (!FLeftAxis.Title.Caption.isEmpty())
      Left += FM.height() + 4;
  }
  if (FBottomAxis.Visible) {
    Bottom = FM.height() + 6;
    if (!FBottomAxis.Title.Caption.isEmpty())
      Bottom += FM.height() + 4;
  }
  // Marks stand above the highest points.
  const bool Marks = std::any_of(FSeries.begin(), FSeries.end(),
                                 [](const TChartSeries *S) { return S->Active() && S->Marks().Visible; });
  // A deep view keeps room above and to the right for the faces.
  G.Plot = Inner.adjusted(Left, FM.height() / 2 + (Marks ? FM.height() + 6 : 0) + G.Depth, -G.Depth, -Bottom);
  // Bounds smaller than the margins would leave a zero or negative extent. At 1 pixel every value
  // maps to the same position.
  if (G.Plot.width() < 1)
    G.Plot.setWidth(1);
  if (G.Plot.height() < 1)
    G.Plot.setHeight(1);
  return G;
}

void TChart::DrawAxes(QPainter &P, const QRect &Bounds, const TChartGeometry &G) const {
  const QFontMetrics FM(P.font());
  const QRect &R = G.Plot;
  P.setPen(QPen(Qt::black, 0));
  // Labels of the value axis at every step, of the category axis where they fit.
  auto ValueLabels = [&](bool OnLeft) {
    for (double V = G.Scale.Min; V <= G.Scale.Max + G.Scale.Step / 2; V += G.Scale.Step) {
      // Stepping up from a negative Min can reach zero as something like 5.5e-17; this prints it
      // as 0.
      const QString Text = FloatToStr(std::abs(V) < G.Scale.Step / 1e6 ? 0 : V);
      const int Pos = int(std::lround(G.ValuePos(V)));
      if (OnLeft)
        P.drawText(QRect(Bounds.left(), Pos - FM.height() / 2, R.left() - 4 - Bounds.left(), FM.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Text);
      else
        P.drawText(QRect(Pos - 50, R.bottom() + 4, 100, FM.height()), Qt::AlignHCenter | Qt::AlignTop, Text);
    }
  };
  auto CategoryLabels = [&](bool OnLeft) {
    // Free is the first pixel the next label may use, and its lowest start lets the first label
    // through. On the bottom axis, labels 40 wide centred at 20, 50 and 80 draw the first (Free
    // becomes 46), skip the second, which would start at 30, and draw the third at 60.
    int Free = std::numeric_limits<int>::min();
    for (int I = 0; I < G.Categories; ++I) {
      const QString Text = CategoryLabel(I);
      const int Pos = int(std::lround(G.CategoryCentre(I)));
      if (OnLeft) {
        if (Pos - FM.height() / 2 < Free)
          continue;
        P.drawText(QRect(Bounds.left(), Pos - FM.height() / 2, R.left() - 4 - Bounds.left(), FM.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Text);
        Free = Pos + FM.height() / 2 + 1;
      } else {
        const int W = FM.horizontalAdvance(Text);
        if (Pos - W / 2 < Free)
          continue;
        P.drawText(QRect(Pos - W / 2, R.bottom() + 4, W + 1, FM.height()), Qt::AlignLeft | Qt::AlignTop, Text);
        Free = Pos + W / 2 + 6;
      }
    }
  };
  if (FLeftAxis.Visible) {
    P.drawLine(R.left() - 1, R.top(), R.left() - 1, R.bottom() + 1);
    G.Horizontal ? CategoryLabels(true) : ValueLabels(true);
    if (!FLeftAxis.Title.Caption.isEmpty()) {
      P.save();
      // After the turn, x runs up the window and y to the right, so the box spans the plot's
      // height and is one text line wide.
      P.translate(Bounds.left() + 8, R.center().y());
      P.rotate(-90);
      P.drawText(QRect(-R.height() / 2, 0, R.height(), FM.height()), Qt::AlignCenter, FLeftAxis.Title.Caption);
      P.restore();
    }
  }
  if (FBottomAxis.Visible) {
    P.drawLine(R.left() - 1, R.bottom() + 1, R.right(), R.bottom() + 1);
    G.Horizontal ? ValueLabels(false) : CategoryLabels(false);
    if (!FBottomAxis.Title.Caption.isEmpty())
      P.drawText(QRect(R.left(), R.bottom() + 6 + FM.height(), R.width(), FM.height() + 4), Qt::AlignCenter,
                 FBottomAxis.Title.Caption);
  }
}

// Needs at least one active series, since First is used unchecked; Draw calls it only then.
void TChart::DrawMarks(QPainter &P, const TChartGeometry &G) const {
  const QFontMetrics FM(P.font());
  const TChartSeries *First = FirstActive();
  for (const TChartSeries *S : FSeries) {
    // A pie is drawn alone: only its marks.
    if (!S->Active() || !S->Marks().Visible || (First->UsesAxes() ? !S->UsesAxes() : S != First))
      continue;
    for (int I = 0; I < S->Count(); ++I) {
      if (S->IsNull(I))
        continue;
      const QString Text = S->MarkText(I);
      const QSize Size(FM.horizontalAdvance(Text) + 6, FM.height() + 2);
      const QPointF A = S->MarkAnchor(I, G);
      QRect Box(QPoint(0, 0), Size);
      if (!S->UsesAxes())
        Box.moveCenter(A.toPoint());
      else if (G.Horizontal)
        Box.moveTopLeft(QPoint(int(A.x()) + 4, int(A.y()) - Size.height() / 2));
      else
        Box.moveTopLeft(QPoint(int(A.x()) - Size.width() / 2, int(A.y()) - 4 - Size.height()));
      P.setPen(QPen(Qt::gray, 0));
      P.setBrush(QColor(255, 255, 225));
      P.drawRect(Box);
      P.setPen(Qt::black);
      P.drawText(Box, Qt::AlignCenter, Text);
    }
  }
}

void TChart::DrawLegend(QPainter &P, const QRect &Bounds) const {
  const QRect R = LegendRect(Bounds);
  if (R.isEmpty())
    return;
  const QFontMetrics FM(P.font());
  P.setPen(QPen(Qt::black, 0));
  P.setBrush(Qt::white);
  P.drawRect(R);
  int Y = R.top() + 4;
  // Each row advances by the same font height plus 4 that LegendRect counted per entry, so the
  // rows fill the box exactly.
  for (const TLegendEntry &E : LegendEntries()) {
    const int Box = std::min(10, FM.height());
    P.fillRect(QRect(R.left() + 4, Y + (FM.height() - Box) / 2, Box, Box), ColorToQColor(E.Color));
    P.drawText(QRect(R.left() + 8 + Box, Y, R.width() - 12 - Box, FM.height()), Qt::AlignLeft | Qt::AlignVCenter,
               FM.elidedText(E.Text, Qt::ElideRight, R.width() - 12 - Box));
    Y += FM.height() + 4;
  }
}

void TChart::Draw(QPainter &P, const QRect &Bounds) const {
  P.save();
  // Geometry and LegendRect measure with the widget's font, so the painter must use it as well.
  P.setFont(font());
  P.fillRect(Bounds, ColorToQColor(Color()));
  const TChartGeometry G = Geometry(Bounds);
  const TChartSeries *First = FirstActive();
  if (First && !First->UsesAxes())
    First->DrawSeries(P, G, 0, 1);
  else if (First) {
    DrawAxes(P, Bounds, G);
    P.save();
    // Widened upwards and to the right for the depth faces, and by a pixel for outlines.
    // Intersecting keeps a clip the caller has already set.
    P.setClipRect(G.Plot.adjusted(0, -G.Depth, 1 + G.Depth, 1), Qt::IntersectClip);
    // The count must be complete before the first bar is drawn, because it sets the width of every
    // bar. Two active mbSide series and a line give Sides 2: the bars get places 0 and 1, and the
    // line gets the whole slot.
    int Sides = 0;
    for (const TChartSeries *S : FSeries)
      if (auto *B = qobject_cast<const TBarSeries *>(S); B && S->Active() && B->MultiBar() == mbSide)
        ++Sides;
    int Side = 0;
    for (const TChartSeries *S : FSeries) {
      if (!S->Active() || !S->UsesAxes())
        continue;
      auto *B = qobject_cast<const TBarSeries *>(S);
      if (B && B->MultiBar() == mbSide)
        S->DrawSeries(P, G, Side++, Sides);
      else
        S->DrawSeries(P, G, 0, 1);
    }
    P.restore();
  }
  // Drawn after the plot's clip is lifted, so marks above the highest points are not cut off.
  if (First)
    DrawMarks(P, G);
  DrawLegend(P, Bounds);
  P.restore();
}

void TChart::Paint() {
  if (QPainter *P = Canvas().Painter())
    Draw(*P, rect());
}
