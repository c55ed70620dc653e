/*
 * Draws charts in a window and compares their pixels with the places the chart's own geometry
 * names, which holds drawing and layout to each other. Fill gives the tests the same five points,
 * one of them null, and puts the series on the chart. A test then takes an image with Image and
 * the matching layout with G, and has to take both again after a change. The value scale and the
 * texts of the marks are checked directly, without pixels.
 */
#include "GuiTestSupport.h"

#include "platform/gui/Chart.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <functional>
#include <memory>

namespace {

TEST(ChartValueScaleTest, RoundedStepsHoldingZero) {
  struct TCase {
    double Lo, Hi, Min, Max, Step;
  };
  // Zero is part of each range: 3..3 becomes 0..3 and -40..-10 becomes -40..0. The ends then move
  // out to whole steps, so 0..95 in steps of 20 ends at 100 and -7..12 in steps of 5 runs from -10
  // to 15. The range 0..0 gets a length of 1, since a scale without length could not place a
  // value.
  const TCase Cases[] = {
      {0, 95, 0, 100, 20}, {-7, 12, -10, 15, 5}, {3, 3, 0, 3, 0.5}, {0, 0, 0, 1, 0.2}, {-40, -10, -40, 0, 10},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Lo << ".." << C.Hi);
    const TChartValueScale S = ChartValueScale(C.Lo, C.Hi);
    EXPECT_DOUBLE_EQ(S.Min, C.Min);
    EXPECT_DOUBLE_EQ(S.Max, C.Max);
    EXPECT_DOUBLE_EQ(S.Step, C.Step);
  }
}

class ChartTest : public GuiTest::Fixture {
protected:
  ChartTest() {
    Chart.resize(420, 300);
    Chart.show();
  }
  // Points 10 red, 30 green, a null one, 20 blue, 25 olive.
  template <class T> T *Fill(T *S) {
    S->SetTitle(u"sales"_qs);
    S->Add(10, u"a"_qs, clRed);
    S->Add(30, u"b"_qs, clLime);
    // A null point still takes a category, so the next point has index 3.
    S->AddNull();
    S->Add(20, u"d"_qs, clBlue);
    S->Add(25, u"e"_qs, clOlive);
    S->SetParentChart(&Chart);
    return S;
  }
  QImage Image() {
    // Pending events are handled first, so that a change just made has reached the widget before
    // it is grabbed.
    QApplication::processEvents();
    return GuiTest::Grab(&Chart);
  }
  // The geometry is a value for the chart as it stands at the call. One kept from before a change
  // no longer matches the drawing.
  TChartGeometry G() const { return Chart.Geometry(Chart.rect()); }

  TChart Chart;
};

// Both arrays are indexed by point number, in step with Fill. Entry 2 belongs to the null point,
// and the loops over the points leave it out.
const TColor Colours[] = {clRed, clLime, clDefault, clBlue, clOlive};
const double Values[] = {10, 30, 0, 20, 25};

TEST_F(ChartTest, EachKindDrawsItsPointsInTheirColoursAndLeavesAGapForANull) {
  struct TCase {
    const char *Name;
    std::function<TChartSeries *(QObject *)> Make;
    // Where point I must show its colour.
    std::function<QPoint(const TChartGeometry &, int)> Place;
  };
  auto AtPoint = [](const TChartGeometry &G, int I) { return G.Point(I, Values[I]).toPoint(); };
  // A bar is probed in its middle, away from its edges; lines and points are probed at the value
  // itself.
  auto InBar = [](const TChartGeometry &G, int I) { return G.Bar(I, Values[I]).center().toPoint(); };
  const TCase Cases[] = {
      {"line", [](QObject *O) { return new TLineSeries(O); }, AtPoint},
      {"bar", [](QObject *O) { return new TBarSeries(O); }, InBar},
      {"horizontal bar", [](QObject *O) { return new THorizBarSeries(O); }, InBar},
      {"point", [](QObject *O) { return new TPointSeries(O); }, AtPoint},
      {"area", [](QObject *O) { return new TAreaSeries(O); },
       [](const TChartGeometry &G, int I) {
         // Inside the band, a quarter slot towards the neighbour that has a value.
         const double Along = G.CategoryCentre(I) + G.SlotSize() * (I == 1 || I == 4 ? -0.25 : 0.25);
         // Points 1 and 4 look back, as a null or nothing follows them; 0 and 3 look ahead. For
         // point 1 the straight top has fallen from 30 to 25 a quarter slot back, so the probe at
         // 15 lies well inside the band.
         return QPoint(int(Along), int(G.ValuePos(Values[I] / 2)));
       }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Made without a parent and owned here. Its destruction at the end of each turn takes it off
    // the chart, so the next kind is drawn alone.
    std::unique_ptr<TChartSeries> S(Fill(C.Make(nullptr)));
    const QImage Img = Image();
    const TChartGeometry Geo = G();
    EXPECT_EQ(Geo.Horizontal, S->Horizontal());
    for (int I : {0, 1, 3, 4}) {
      SCOPED_TRACE(I);
      EXPECT_EQ(Img.pixelColor(C.Place(Geo, I)), ColorToQColor(Colours[I]));
    }
    // The null point's slot is empty across the whole plot.
    const int Gap = int(Geo.CategoryCentre(2));
    // A strip one pixel thick through the middle of the null's slot, running along the value axis:
    // a row for horizontal bars, a column otherwise.
    const QRect Across = Geo.Horizontal ? QRect(Geo.Plot.left(), Gap, Geo.Plot.width(), 1)
                                        : QRect(Gap, Geo.Plot.top(), 1, Geo.Plot.height());
    // Every pixel has to be white, so a line or band joined across the null point would fail here.
    EXPECT_EQ(GuiTest::CountPixels(Img, Across, Qt::white), Across.width() * Across.height());
  }
}

// The three-dimensional view: bars, areas and pies show shaded faces beside their own
// colours, still where the geometry puts them; a flat chart has no shade at all.
TEST_F(ChartTest, DepthGivesBarsAreasAndPiesShadedFaces) {
  const struct {
    const char *Name;
    std::function<TChartSeries *(QObject *)> Make;
  } Cases[] = {
      {"bar", [](QObject *O) { return new TBarSeries(O); }},
      {"horizontal bar", [](QObject *O) { return new THorizBarSeries(O); }},
      {"area", [](QObject *O) { return new TAreaSeries(O); }},
      {"pie", [](QObject *O) { return new TPieSeries(O); }},
  };
  // darker(150) divides the brightness by 1.5, which turns lime's green of 255 into 170. Only
  // point 1 is lime, so this shade marks the faces of that point.
  const QColor Shade = ColorToQColor(clLime).darker(150);
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TChartSeries> S(Fill(C.Make(nullptr)));
    Chart.SetView3D(false);
    EXPECT_EQ(G().Depth, 0);
    // The flat chart is the control: with no such pixel here, those counted below must come from
    // the depth.
    EXPECT_EQ(GuiTest::CountPixels(Image(), Chart.rect(), Shade), 0);
    Chart.SetView3D(true);
    const TChartGeometry Geo = G();
    EXPECT_GE(Geo.Depth, 4);
    const QImage Img = Image();
    // The bound grows with the depth, so stray pixels are not enough: at depth 4 more than 12 are
    // needed.
    EXPECT_GT(GuiTest::CountPixels(Img, Chart.rect(), Shade), 3 * Geo.Depth);
    if (S->UsesAxes()) {
      // The highest point's face stays inside the chart's room: the axes' plot leaves it.
      const bool Area = dynamic_cast<TAreaSeries *>(S.get()) != nullptr;
      // For an area this is the same place as in the test of the flat kinds: a quarter slot before
      // point 1, at half its value of 30.
      const QPoint Front = Area ? QPoint(int(Geo.CategoryCentre(1) - Geo.SlotSize() / 4), int(Geo.ValuePos(15)))
                                : Geo.Bar(1, 30).center().toPoint();
      EXPECT_EQ(Img.pixelColor(Front), ColorToQColor(clLime));
      // The faces reach Depth pixels to the right of the plot, and that strip must end before the
      // legend begins.
      EXPECT_LE(Geo.Plot.right() + Geo.Depth, Chart.LegendRect(Chart.rect()).left());
    } else {
      // The edge lies under the pie's square.
      const QRectF R = Geo.PieRect();
      EXPECT_LE(R.bottom() + Geo.Depth, Geo.Plot.bottom() + 1);
    }
  }
  Chart.SetView3D(false);
}

TEST_F(ChartTest, PieSlicesInTheirColoursAndTheLegendListsThem) {
  auto *Pie = Fill(new TPieSeries(&Chart));
  // A second pie is not drawn, nor are its marks.
  auto *Hidden = new TPieSeries(&Chart);
  // The large value, the colour no other point has and the visible marks would make this pie stand
  // out at once if it were drawn.
  Hidden->Add(1000, u"x"_qs, clFuchsia);
  Hidden->Marks().Visible = true;
  Hidden->SetParentChart(&Chart);
  const QImage Img = Image();
  EXPECT_EQ(GuiTest::CountPixels(Img, Chart.rect(), Qt::magenta), 0);
  // Magenta would betray the second pie's slices, this pale yellow its marks. The first pie's
  // marks are not switched on, so none may appear.
  EXPECT_EQ(GuiTest::CountPixels(Img, Chart.rect(), QColor(255, 255, 225)), 0);
  const TChartGeometry Geo = G();
  const QRect Legend = Chart.LegendRect(Chart.rect());
  ASSERT_FALSE(Legend.isEmpty());
  for (int I : {0, 1, 3, 4}) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Img.pixelColor(Pie->MarkAnchor(I, Geo).toPoint()), ColorToQColor(Colours[I]));
    // More than 20 pixels asks for a patch of the colour in the legend, not a stray pixel.
    EXPECT_GT(GuiTest::CountPixels(Img, Legend, ColorToQColor(Colours[I])), 20);
  }
  double Start, Span;
  Pie->SliceAngles(2, Start, Span);
  // The null keeps its index among the slices but takes no angle.
  EXPECT_EQ(Span, 0);
  Pie->SliceAngles(4, Start, Span);
  // The last slice closes the circle: 25 of 85 is about 105.88 degrees, starting near 254.12.
  EXPECT_DOUBLE_EQ(Start + Span, 360);
  // No axes beside a pie: the plot takes the room left of the legend.
  EXPECT_EQ(Geo.Plot.left(), 8);
}

TEST_F(ChartTest, SeriesDrawInTheOrderAdded) {
  auto *Back = new TBarSeries(&Chart);
  auto *Front = new TBarSeries(&Chart);
  for (TBarSeries *S : {Back, Front}) {
    // With mbNone both bars stand in the same place, so the order of drawing shows.
    S->SetMultiBar(mbNone);
    S->SetParentChart(&Chart);
  }
  Back->Add(30, u"a"_qs, clRed);
  Front->Add(20, u"a"_qs, clLime);
  const QImage Img = Image();
  const TChartGeometry Geo = G();
  const int X = int(Geo.CategoryCentre(0));
  // At 10 both bars are present and the later one covers the earlier; at 25 only the red bar, 30
  // high, is left.
  EXPECT_EQ(Img.pixelColor(X, int(Geo.ValuePos(10))), QColor(Qt::green));
  EXPECT_EQ(Img.pixelColor(X, int(Geo.ValuePos(25))), QColor(Qt::red));
  // Side by side, each bar has half the room.
  Back->SetMultiBar(mbSide);
  Front->SetMultiBar(mbSide);
  const QImage Side = Image();
  // The last two arguments are the bar's place in the slot and the number of bars sharing it.
  EXPECT_EQ(Side.pixelColor(Geo.Bar(0, 30, 0, 2).center().toPoint()), QColor(Qt::red));
  EXPECT_EQ(Side.pixelColor(Geo.Bar(0, 20, 1, 2).center().toPoint()), QColor(Qt::green));
}

TEST_F(ChartTest, AxisTitlesAndLegendAppearWhereLaidOut) {
  Fill(new TBarSeries(&Chart))->Marks().Visible = true;
  const QFontMetrics FM(Chart.font());
  // Taken before the captions are set, to have the height without a title to compare with.
  const int Untitled = G().Plot.bottom();
  Chart.BottomAxis().Title.Caption = u"item"_qs;
  Chart.LeftAxis().Title.Caption = u"amount"_qs;
  QApplication::processEvents();
  const QImage Img = GuiTest::SaveScreenshot(&Chart, u"chart-bars"_qs);
  const TChartGeometry Geo = G();
  // Room is kept for a title only when there is one.
  EXPECT_EQ(Geo.Plot.bottom(), Untitled - FM.height() - 4);
  // The strip starts more than one text line below the plot, past the row of point labels, so that
  // the ink found is the title's.
  const QRect Bottom(Geo.Plot.left(), Geo.Plot.bottom() + 6 + FM.height(), Geo.Plot.width(), FM.height() + 4);
  const QRect Left(8, Geo.Plot.top(), FM.height(), Geo.Plot.height());
  EXPECT_FALSE(GuiTest::InkBounds(Img, Bottom, Qt::white).isNull());
  EXPECT_FALSE(GuiTest::InkBounds(Img, Left, Qt::white).isNull());
  const QRect Legend = Chart.LegendRect(Chart.rect());
  // The legend of a bar series shows the colour of the series, here the first of the palette,
  // although the points have colours of their own. A pie's legend lists the points instead.
  EXPECT_GT(GuiTest::CountPixels(Image(), Legend, ColorToQColor(TChart::PaletteColor(0))), 20);
  // A hidden axis takes no room and draws nothing.
  Chart.LeftAxis().Visible = false;
  Chart.SeriesChanged();
  // The same left edge of 8 as beside a pie: what remains when no axis takes room.
  EXPECT_EQ(G().Plot.left(), 8);
}

TEST_F(ChartTest, MarksShowValueLabelAndPercent) {
  auto *S = Fill(new TLineSeries(&Chart));
  struct TCase {
    TSeriesMarksStyle Style;
    const char *Text; // of point 1: 30 of 85
  };
  // The null adds nothing to the sum, so point 1 has 30 / 85 = 35.29 percent. Combined styles keep
  // the order label, percent, value, with a blank between them.
  const TCase Cases[] = {{smsValue, "30"},           {smsPercent, "35.29 %"},       {smsLabel, "b"},
                         {smsLabelPercent, "b 35.29 %"}, {smsLabelValue, "b 30"}, {smsLabelPercentValue, "b 35.29 % 30"}};
  // Fixes the decimal and thousands separators, so the expected texts do not depend on the
  // machine's settings.
  TFormatSettingsScope English(TFormatSettings::English());
  for (const TCase &C : Cases) {
    S->Marks().Style = C.Style;
    EXPECT_EQ(S->MarkText(1), QString::fromUtf8(C.Text));
  }
}

// A sum of doubles carries rounding noise past its 12th digit: a value's mark shows it
// without the noise, or through the series' mask.
TEST_F(ChartTest, MarksShowValuesWithoutRoundingNoise) {
  double Sum = 0;
  for (int I = 0; I < 1000; ++I)
    Sum += 97.21361; // 97213.61000000148
  struct TCase {
    const char *Name;
    double Value;
    const char *Format;
    const char *Text;
  } const Cases[] = {
      {"sum", Sum, "", "97213.61"},
      {"sum through a mask", Sum, "#,##0.00", "97,213.61"},
      {"small", 1e-7 * 3, "", "3E-7"},
      {"whole", 2100011, "", "2100011"},
      {"mask keeps zeros", 1356556.1, "0.00", "1356556.10"},
  };
  TFormatSettingsScope English(TFormatSettings::English());
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // This series joins no chart: the text of a mark comes from the series alone.
    TBarSeries S;
    S.SetValueFormat(QString::fromLatin1(C.Format));
    S.Add(C.Value, u"a"_qs);
    for (const TSeriesMarksStyle Style : {smsValue, smsLabelValue}) {
      S.Marks().Style = Style;
      // The label only goes in front, so the value has to read the same in both styles.
      EXPECT_EQ(S.MarkText(0), (Style == smsValue ? QString() : u"a "_qs) + QString::fromUtf8(C.Text));
    }
    // Called directly with the same mask, the function must give the same text as the mark.
    EXPECT_EQ(ChartValueText(C.Value, QString::fromLatin1(C.Format)), QString::fromUtf8(C.Text));
  }
}

TEST_F(ChartTest, InactiveAndDestroyedSeriesLeaveTheChart) {
  auto *A = Fill(new TLineSeries(&Chart));
  auto *B = Fill(new TBarSeries(&Chart));
  // The list holds the series in the order they joined the chart.
  EXPECT_EQ(Chart.SeriesList(), (QList<TChartSeries *>{A, B}));
  A->SetActive(false);
  EXPECT_TRUE(G().Horizontal == false && G().Categories == 5);
  delete A;
  // Deleting a series takes it off the list without a call to SetParentChart. B goes the other
  // way: it leaves the chart first and is deleted afterwards.
  EXPECT_EQ(Chart.SeriesList(), (QList<TChartSeries *>{B}));
  B->SetParentChart(nullptr);
  EXPECT_TRUE(Chart.SeriesList().isEmpty());
  delete B;
}

TEST_F(ChartTest, ValuesWithoutAPlaceOnTheAxisAreGaps) {
  auto *S = Fill(new TLineSeries(&Chart));
  S->Add(std::numeric_limits<double>::infinity(), u"f"_qs);
  S->Add(std::nan(""), u"g"_qs);
  // Infinity and NaN go in through the ordinary Add and come out as nulls, but keep their labels.
  EXPECT_TRUE(S->IsNull(5) && S->IsNull(6));
  EXPECT_EQ(S->Label(5), u"f"_qs);
  const TChartGeometry Geo = G();
  // The two gaps still count as categories, 5 + 2 = 7, while the scale passes over them and keeps
  // its top at 30.
  EXPECT_EQ(Geo.Categories, 7);
  EXPECT_DOUBLE_EQ(Geo.Scale.Max, 30);
}

} // namespace
