/*
 * Tests of a chart that draws the cells of a pivot view as series. TSetup ties a synthetic cube,
 * its view and a chart together; the tests change chart properties, send change messages or set
 * event handlers, then compare the DumpSeries text, series counts, captions or colours with worked
 * values. Two probes tell how much work the chart did: a rename shows up in the titles once the
 * chart reads the view again, and a counter grows whenever series are made. Changes of a view
 * travel as queued relays, so a test has to deliver them before it expects the chart to follow.
 */
#include "cube/grid/ChartTestUtil.h"
#include "VorantisGridTestSupport.h"

#include "cube/engine/xhSummarySettings.h"
#include "cube/grid/xhChart.h"
#include "platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The chart's series as text, in the chart's order: title and values ("-" a null point).
QString DumpSeries(const TChart &Chart) {
  QStringList Lines;
  for (const TChartSeries *S : Chart.SeriesList()) {
    QStringList Values;
    for (int I = 0; I < S->Count(); ++I)
      Values << (S->IsNull(I) ? u"-"_qs : S->Label(I) + u'=' + QString::number(S->Value(I)));
    Lines << S->Title() + u": "_qs + Values.join(u' ');
  }
  return Lines.join(u" | "_qs);
}

class VorantisChartTest : public GuiTest::Fixture {
protected:
  // A view of the chart cube with a chart on it; Counted counts the series made.
  struct TSetup {
    TViewFixture V;
    TVorantisChart Chart;
    int NewSeries = 0;
    int Renames = 0;

    // The relays of the freshly filled cube are delivered before the chart is attached, so none is
    // left to refresh it later. OnNewSeries is set before SetGridInfo because attaching already
    // makes series, and those count too.
    explicit TSetup(const TSyntheticCube &Cube = ChartCube()) : V(Cube) {
      DeliverRelays();
      Chart.resize(500, 300);
      Chart.OnNewSeries = [this](TObject *, TChartSeries *) { ++NewSeries; };
      Chart.SetGridInfo(V.View);
    }
    // Renames amount behind the chart's back (its relay stays queued): a refresh
    // shows the new name, a rebuild the old one.
    void Rename() { V.Summary(0)->SetDisplayName(u"amount "_qs + QString::number(++Renames)); }
    // The " (" after the number ends it, so rename 1 is not found in a title that carries 10.
    // Before the first rename the number is 0, which no title shows, and the answer is false.
    bool Renamed() const {
      for (const TChartSeries *S : Chart.SeriesList())
        if (S->Title().startsWith(u"amount "_qs + QString::number(Renames) + u" ("_qs))
          return true;
      return false;
    }
  };
};

// Two summaries in two years could give four series; the one holding nothing but zeros drops out
// and three remain. The list runs backwards: the last summary and year come first.
TEST_F(VorantisChartTest, MakesOneSeriesPerShownSeriesLastFirst) {
  TSetup S;
  // qty in 2023 is all zero: hidden, so that series is not made; its zero in 2024 is a null point.
  EXPECT_EQ(DumpSeries(S.Chart), u"qty (Sum) - 2024: - Alpha=2 Gamma=3 | amount (Sum) - 2024: beta=30 Alpha=20 Gamma=5 | "
                                 u"amount (Sum) - 2023: beta=10 Alpha=20 Gamma=12"_qs);
  EXPECT_EQ(S.Chart.BottomAxis().Title.Caption, u"item"_qs);
  EXPECT_EQ(S.Chart.LeftAxis().Title.Caption, u"amount, qty"_qs);
  for (const TChartSeries *Series : S.Chart.SeriesList()) {
    ASSERT_TRUE(qobject_cast<const TBarSeries *>(Series));
    EXPECT_EQ(static_cast<const TBarSeries *>(Series)->MultiBar(), mbNone);
    EXPECT_TRUE(Series->Marks().Visible);
    EXPECT_EQ(Series->Marks().Style, smsValue);
  }
}

// With amount as the one summary shown there are two series, one for each year. Horizontal bars
// move the item caption to the left axis, and a pie captions neither axis.
TEST_F(VorantisChartTest, KindsAndAxisTitles) {
  struct TCase {
    TxhSeries Kind;
    const char *Class, *Bottom, *Left;
  };
  // Bars stand last because a fresh chart already makes bars, and setting the kind it has would
  // rebuild nothing.
  const TCase Cases[] = {{csLine, "TLineSeries", "item", "amount"},  {csHorBar, "THorizBarSeries", "", "item"},
                         {csArea, "TAreaSeries", "item", "amount"},  {csPoint, "TPointSeries", "item", "amount"},
                         {csPie, "TPieSeries", "", ""},              {csBar, "TBarSeries", "item", "amount"}};
  TSetup S;
  S.Chart.SetControlSummaryName(u"amount"_qs);
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Class);
    // The captions are wiped before each kind, so an expected empty text can't be confused with
    // one left over from the previous kind.
    S.Chart.BottomAxis().Title.Caption.clear();
    S.Chart.LeftAxis().Title.Caption.clear();
    S.Chart.SetDefaultSeries(C.Kind);
    ASSERT_EQ(S.Chart.SeriesCount(), 2);
    EXPECT_STREQ(S.Chart.Series(0)->metaObject()->className(), C.Class);
    EXPECT_EQ(S.Chart.BottomAxis().Title.Caption, QString::fromUtf8(C.Bottom));
    EXPECT_EQ(S.Chart.LeftAxis().Title.Caption, QString::fromUtf8(C.Left));
  }
}

// The three largest of 10, 20, 12 and 30, 20, 5 are 30, 20 and 20. Gamma loses both its points (12
// and 5) and vanishes as a category, while beta keeps its place through the 30 of 2024 and shows a
// null point in 2023.
TEST_F(VorantisChartTest, FilteredCategoriesWithoutDrawnPointsDisappear) {
  TSetup S;
  S.Chart.SetControlSummaryName(u"amount"_qs);
  TxhChartFilter Three;
  Three.SetMode(xhfMaxValuesCount);
  Three.SetItemsCount(3);
  // Setting the filter stores it without applying it; the points change at SetFiltered.
  S.Chart.SetFilter(&Three);
  EXPECT_EQ(S.Chart.Filter()->ItemsCount(), 3);
  S.Chart.SetFiltered(true);
  EXPECT_EQ(DumpSeries(S.Chart), u"amount (Sum) - 2024: beta=30 Alpha=20 | amount (Sum) - 2023: - Alpha=20"_qs);
}

TEST_F(VorantisChartTest, EachPropertyRefreshesRebuildsOrOnlyStores) {
  // Refresh reads the view again and makes new series, Rebuild makes new series from what was
  // collected before, and Store leaves the series alone.
  enum TEffect { Refresh, Rebuild, Store };
  struct TCase {
    const char *Name;
    std::function<void(TVorantisChart &)> Set;
    TEffect Effect;
  };
  TxhChartFilter Filter;
  Filter.SetMinValue(-100);
  Filter.SetMaxValue(100);
  const TCase Cases[] = {
      {"default series", [](TVorantisChart &C) { C.SetDefaultSeries(csLine); }, Rebuild},
      {"same default series", [](TVorantisChart &C) { C.SetDefaultSeries(csBar); }, Store},
      {"filtered",
       [&](TVorantisChart &C) {
         // Both calls form one case. SetFilter alone is listed below as Store, so the rebuild
         // comes from SetFiltered.
         C.SetFilter(&Filter);
         C.SetFiltered(true);
       },
       Rebuild},
      {"show zero", [](TVorantisChart &C) { C.SetShowZero(true); }, Rebuild},
      {"use dimension", [](TVorantisChart &C) { C.SetUseDimension(xhcColumns); }, Refresh},
      {"total dimension", [](TVorantisChart &C) { C.SetTotalDimension(true); }, Refresh},
      {"sort by name", [](TVorantisChart &C) { C.SetSortType(xhcName); }, Rebuild},
      {"colour schema", [](TVorantisChart &C) { C.SetColorSchema(xhcHighestIsCold); }, Rebuild},
      {"colour range", [](TVorantisChart &C) { C.SetColorSchemaDimension(xhrColumns); }, Rebuild},
      {"filter", [&](TVorantisChart &C) { C.SetFilter(&Filter); }, Store},
      {"marks visible", [](TVorantisChart &C) { C.SetMarksVisible(false); }, Store},
      {"mark style", [](TVorantisChart &C) { C.SetDefaultMarkStyle(smsLabelPercent); }, Store},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSetup S;
    // Taken after the setup, because attaching the chart has already made series.
    const int Made = S.NewSeries;
    // The event loop doesn't run between here and the checks, so the queued relay of this rename
    // can't refresh the chart and spoil the result.
    S.Rename();
    C.Set(S.Chart);
    // The two checks together separate the effects: Refresh gives true and true, Rebuild false and
    // true, Store false and false.
    EXPECT_EQ(S.Renamed(), C.Effect == Refresh);
    EXPECT_EQ(S.NewSeries > Made, C.Effect != Store);
  }
  // Back to the grid's order collects again.
  TSetup S;
  // Leaves the grid's order before the rename, so that setting xhcGrid below is a real change.
  // Unlike sorting by name, that step has to read the view again.
  S.Chart.SetSortType(xhcValue);
  S.Rename();
  S.Chart.SetSortType(xhcGrid);
  EXPECT_TRUE(S.Renamed());
  // Marks follow at once on the series there are.
  S.Chart.SetMarksVisible(false);
  S.Chart.SetDefaultMarkStyle(smsLabel);
  for (const TChartSeries *Series : S.Chart.SeriesList())
    EXPECT_TRUE(!Series->Marks().Visible && Series->Marks().Style == smsLabel);
}

// Each digit of the expected text answers for the code at its position. In the grid's order codes
// 0, 1 and 4 to 9 refresh; sorted by name, 4 and 5 no longer do.
TEST_F(VorantisChartTest, ChangeCodesThatRefresh) {
  struct TCase {
    TxhcSortType Sort;
    const char *Refreshing; // codes 0 .. 12
  };
  const TCase Cases[] = {{xhcGrid, "1100111111000"}, {xhcName, "1100001111000"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Sort));
    TSetup S;
    S.Chart.SetSortType(C.Sort);
    std::string Got;
    for (int Code = 0; Code <= 12; ++Code) {
      // A new number for each code makes Renamed speak for that code alone: a title refreshed by
      // an earlier code carries an older number.
      S.Rename();
      TMessageEvent M(WM_GRIDINFOCHANGED, TWParam(Code) | TWParam(TRelayFlag::KeepScrollPosition),
                      TLParam(S.V.View));
      // sendEvent calls the chart directly and leaves the queue untouched, so the relays of the
      // renames stay pending.
      QCoreApplication::sendEvent(&S.Chart, &M);
      Got += S.Renamed() ? '1' : '0';
    }
    EXPECT_EQ(Got, C.Refreshing);
  }
  // Ignored while loading, and from a view the chart does not follow.
  TSetup S;
  S.Rename();
  S.Chart.BeginLoading();
  TMessageEvent Reset(WM_GRIDINFOCHANGED, 0, TLParam(S.V.View));
  QCoreApplication::sendEvent(&S.Chart, &Reset);
  S.Chart.EndLoading();
  // The message that came during loading isn't caught up on by EndLoading either.
  EXPECT_FALSE(S.Renamed());
  // The code is the same as above, but the sender is the address of the grid instead of the view.
  TMessageEvent Foreign(WM_GRIDINFOCHANGED, 0, TLParam(&S.V.Grid));
  QCoreApplication::sendEvent(&S.Chart, &Foreign);
  EXPECT_FALSE(S.Renamed());
  // The view's own relay arrives through the event loop.
  DeliverRelays();
  EXPECT_TRUE(S.Renamed());
}

TEST_F(VorantisChartTest, ReassigningTheViewLeavesThePreviousOne) {
  TSetup S;
  // Held by pointer so that it can be destroyed in mid-test while the chart still follows it. Its
  // amounts differ from the default cells, which shows whose data is drawn: the second number of
  // each pair is 2024, hence beta=2, Alpha=4, Gamma=6.
  auto Second = std::make_unique<TViewFixture>(ChartCube({{{1, 2}, {3, 4}, {5, 6}}, {}}));
  TViewFixture Other(ChartCube());
  DeliverRelays();
  // A change of the first view queued before the switch.
  S.Rename();
  S.Chart.SetGridInfo(Second->View);
  EXPECT_FALSE(S.V.View->HasChart(&S.Chart));
  EXPECT_TRUE(Second->View->HasChart(&S.Chart));
  EXPECT_TRUE(DumpSeries(S.Chart).contains(u"amount (Sum) - 2024: beta=2 Alpha=4 Gamma=6"_qs));
  // From here neither the relay queued before the switch nor a rebuild of the first view may make
  // a series.
  const int Made = S.NewSeries;
  DeliverRelays();
  S.V.View->Rebuild(false);
  DeliverRelays();
  EXPECT_EQ(S.NewSeries, Made);
  // The view destroyed: the link goes.
  Second.reset();
  EXPECT_EQ(S.Chart.GridInfo(), nullptr);
  S.Chart.SetGridInfo(S.V.View);
  EXPECT_GT(S.Chart.SeriesCount(), 0);
  // The cube closed: the view's reset empties the chart; so does nil.
  S.V.Cube->SetActive(false);
  // Closing the cube reaches the chart through a relay, so the series go once it is delivered.
  DeliverRelays();
  EXPECT_EQ(S.Chart.SeriesCount(), 0);
  // Another live view fills the chart again, so that the emptying by nullptr can be seen.
  S.Chart.SetGridInfo(Other.View);
  EXPECT_GT(S.Chart.SeriesCount(), 0);
  S.Chart.SetGridInfo(nullptr);
  EXPECT_EQ(S.Chart.SeriesCount(), 0);
}

TEST_F(VorantisChartTest, SummaryItemsByName) {
  TSetup S;
  // The name is matched without regard to case and kept in the summary's own spelling.
  S.Chart.SetControlSummaryName(u"QTY"_qs);
  EXPECT_EQ(S.Chart.ControlSummaryName(), u"qty"_qs);
  EXPECT_EQ(DumpSeries(S.Chart), u"qty (Sum) - 2024: - Alpha=2 Gamma=3"_qs);
  // Outside loading an unknown name adds no item, and neither does a name that is already there,
  // so the count stays 1.
  S.Chart.SetControlSummaryName(u"no such"_qs);
  S.Chart.SetControlSummaryName(u"qty"_qs);
  EXPECT_EQ(S.Chart.Summaries()->Count(), 1);
  // The collection's own search does regard case.
  EXPECT_EQ(S.Chart.Summaries()->FindByName(u"QTY"_qs), nullptr);
  // While loading a name is kept unchecked; an item naming no summary goes at the next refresh.
  S.Chart.BeginLoading();
  S.Chart.SetControlSummaryName(u"ghost"_qs);
  S.Chart.EndLoading();
  EXPECT_EQ(S.Chart.Summaries()->Count(), 2);
  S.Chart.Summaries()->BeginUpdate();
  S.Chart.Summaries()->Add()->SetSummaryName(u"amount"_qs);
  // Between BeginUpdate and EndUpdate the chart keeps its old state: one series, qty in 2024.
  EXPECT_EQ(S.Chart.SeriesCount(), 1);
  S.Chart.Summaries()->EndUpdate();
  // The refresh drops ghost and leaves qty and amount, which make one and two series. The caption
  // follows the order of the items, not that of the grid.
  EXPECT_EQ(S.Chart.Summaries()->Count(), 2);
  EXPECT_EQ(S.Chart.SeriesCount(), 3);
  EXPECT_EQ(S.Chart.LeftAxis().Title.Caption, u"qty, amount"_qs);
}

TEST_F(VorantisChartTest, EventsSeeEachPointAndItsOwnCell) {
  // A leading total and sorting by name: positions no longer name the nodes.
  TSetup S(ChartCube(DefaultChartCells, taFirst, taFirst));
  S.Chart.SetControlSummaryName(u"amount"_qs);
  S.Chart.SetSortType(xhcName);
  std::vector<double> CellValues;
  // SumIndex addresses a cell of the view. Reading the value back through it proves that each
  // point got its own cell, even though the total and the sorting have shifted the positions.
  S.Chart.OnCanDrawItem = [&](TObject *, const TIntegerArray &SumIndex, bool &Visible) {
    double Value = 0;
    EXPECT_TRUE(S.V.View->SummaryValue(0, stSum, SumIndex, Value));
    CellValues.push_back(Value);
    Visible = Value != 20;
  };
  std::vector<double> Coloured;
  S.Chart.OnColorRequest = [&](TObject *, const TIntegerArray &SumIndex, TColor &Color) {
    double Value = 0;
    S.V.View->SummaryValue(0, stSum, SumIndex, Value);
    Coloured.push_back(Value);
    Color = clBlue;
  };
  S.Chart.Rebuild();
  // Points are asked in drawing order: 2024 before 2023, and within each Alpha, beta, Gamma by
  // name. Hiding the value 20 turns Alpha into a null point in both series.
  EXPECT_EQ(CellValues, (std::vector<double>{20, 30, 5, 20, 10, 12}));
  // Colours are asked series by series in the grid's order.
  EXPECT_EQ(Coloured, (std::vector<double>{10, 20, 12, 30, 20, 5}));
  EXPECT_EQ(DumpSeries(S.Chart),
            u"amount (Sum) - 2024: - beta=30 Gamma=5 | amount (Sum) - 2023: - beta=10 Gamma=12"_qs);
  EXPECT_EQ(S.Chart.Series(0)->PointColor(1), clBlue);

  // The argument events win over the address events.
  std::vector<std::string> Seen;
  // Here ItemIndex is the position in the grid's order, so item 0 is beta (10 and 30). In
  // OnDrawItem it is the position after sorting, where item 0 is Alpha.
  S.Chart.OnGetColor = [&](TObject *Sender, TChartEventArgs &A) {
    EXPECT_EQ(Sender, &S.Chart);
    Seen.push_back("colour " + std::to_string(A.SeriesIndex) + ":" + std::to_string(A.ItemIndex) + "=" +
                   std::to_string(int(A.Value)) + (A.Visible ? "" : " hidden"));
    A.Color = A.SeriesIndex == 0 ? clLime : clRed;
  };
  S.Chart.OnDrawItem = [&](TObject *, TChartEventArgs &A) {
    Seen.push_back("draw " + std::to_string(A.SeriesIndex) + ":" + std::to_string(A.ItemIndex) + "=" +
                   std::to_string(int(A.Value)));
    // Hides Gamma, third by name. The colour chosen in OnGetColor arrives here and can still be
    // replaced, as red is by yellow.
    A.Visible = A.ItemIndex != 2;
    if (A.Color == clRed)
      A.Color = clYellow;
  };
  Seen.clear();
  CellValues.clear();
  S.Chart.Rebuild();
  // With OnDrawItem set, OnCanDrawItem isn't called at all.
  EXPECT_TRUE(CellValues.empty());
  const std::vector<std::string> Expected = {
      "colour 0:0=10",  "colour 0:1=20", "colour 0:2=12", "colour 1:0=30", "colour 1:1=20", "colour 1:2=5",
      "draw 1:0=20",    "draw 1:1=30",   "draw 1:2=5",    "draw 0:0=20",   "draw 0:1=10",   "draw 0:2=12"};
  EXPECT_EQ(Seen, Expected);
  EXPECT_EQ(DumpSeries(S.Chart),
            u"amount (Sum) - 2024: Alpha=20 beta=30 - | amount (Sum) - 2023: Alpha=20 beta=10 -"_qs);
  // The events number the series in the grid's order, the chart's list runs the other way:
  // Series(0) is 2024, SeriesIndex 1, red turned yellow; Series(1) is 2023, which stays lime.
  EXPECT_EQ(S.Chart.Series(0)->PointColor(0), clYellow);
  EXPECT_EQ(S.Chart.Series(1)->PointColor(0), clLime);
}

TEST_F(VorantisChartTest, BarsShowTheRangeColoursOfTheirPoints) {
  TSetup S;
  S.Chart.SetControlSummaryName(u"amount"_qs);
  // Marks could cover the pixels that are sampled below.
  S.Chart.SetMarksVisible(false);
  QApplication::processEvents();
  const QImage Img = GuiTest::Grab(&S.Chart);
  const TChartGeometry G = S.Chart.Geometry(S.Chart.rect());
  const int Beta = int(G.CategoryCentre(0)), Alpha = int(G.CategoryCentre(1));
  // Reads the pixel at the height of a value on the axis, using the geometry of the same rectangle
  // that was painted.
  auto At = [&](int X, double Value) { return Img.pixelColor(X, int(G.ValuePos(Value))); };
  // 2023 (10, 20, 12) is drawn over 2024 (30, 20, 5), each coloured over its own range.
  EXPECT_EQ(At(Beta, 5), ColorToQColor(TChartData::RangeColor(0)));
  // At 25 the front bar of beta has ended at 10 and the 30 behind it shows, the top of its range.
  // At 5 the front bar itself is seen, the bottom of 10 to 20.
  EXPECT_EQ(At(Beta, 25), ColorToQColor(TChartData::RangeColor(1)));
  // Alpha is 20 in both years, but that is the top of the range in 2023 alone, so this colour also
  // proves which series is in front.
  EXPECT_EQ(At(Alpha, 15), ColorToQColor(TChartData::RangeColor(1)));
}

class VorantisChartOnGridTest : public VorantisGridFixture {};

TEST_F(VorantisChartOnGridTest, FollowsTheGridsViewUntilTheGridGoes) {
  TVorantisChart Chart;
  // The chart is given the control and attaches itself to the control's view.
  Chart.SetVorantisGrid(Control);
  EXPECT_TRUE(View->HasChart(&Chart));
  EXPECT_EQ(Chart.BottomAxis().Title.Caption, u"region"_qs);
  EXPECT_TRUE(DumpSeries(Chart).contains(u"amount (Sum) - 2024: North=25 South=40"_qs)) << DumpSeries(Chart).toStdString();
  Control->SummarySettings()->Items(0)->SetDisplayName(u"sales"_qs);
  Flush();
  EXPECT_TRUE(DumpSeries(Chart).contains(u"sales (Sum) - 2024"_qs));
  delete Control;
  // Cleared so that the fixture keeps no pointer to the deleted control.
  Control = nullptr;
  EXPECT_EQ(Chart.VorantisGrid(), nullptr);
  EXPECT_EQ(Chart.GridInfo(), nullptr);
  // A refresh without a view is allowed and leaves the chart empty.
  Chart.Refresh();
  EXPECT_EQ(Chart.SeriesCount(), 0);
}

} // namespace
