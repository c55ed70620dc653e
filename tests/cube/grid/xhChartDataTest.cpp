/*
 * Turns small synthetic cubes into chart data and checks the series, categories, order, hidden
 * points and colours that come out. A test loads a view, lets its pending relays run and then
 * collects; sorting, filtering and colouring work on what was collected. Results are mostly
 * compared as the text of DumpChartData: the categories first, then one part for each series, with
 * a dash for a hidden point. The view and the chart data live in the fixture, so a table of cases
 * reuses both.
 */
#include "ChartTestUtil.h"

#include "cube/engine/xhSummarySettings.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

class ChartDataTest : public ::testing::Test {
protected:
  // Replaces the view, and with it the summaries that earlier choice lists were built from, so
  // Only has to be called after Load.
  void Load(const TSyntheticCube &Cube) {
    V = std::make_unique<TViewFixture>(Cube);
    DeliverRelays();
  }
  // A mask of 0 sets no limit: the visible functions of the summary are then charted, such as Sum
  // and Max once Max is shown.
  std::vector<TChartSummaryChoice> Only(int Summary, TFunctions Functions = 0) {
    return {{V->Summary(Summary), Functions}};
  }
  // amount on the rows, collected.
  void CollectAmount(TxhDimensionType Use = xhcRows, bool TotalDimension = false) {
    // Collect takes the address of the list, so it needs a named variable that lives through the
    // call.
    const auto Choices = Only(0);
    D.Collect(*V->View, &Choices, Use, TotalDimension);
  }

  std::unique_ptr<TViewFixture> V;
  TChartData D;
};

TEST_F(ChartDataTest, CollectsSeriesAndCategoriesOfTheView) {
  struct TCase {
    const char *Name;
    TTotalAppearance RowTotal, ColumnTotal;
    TxhDimensionType Use;
    // When set, the other dimension is reduced to its total, so beta gives 10 + 30 = 40 in a
    // single series. If that total is invisible, the nodes are charted instead.
    bool TotalDimension;
    int Choice; // -1 every summary
    std::function<void(TViewFixture &)> Setup;
    const char *Expected;
    const char *CategoryTitle;
  };
  // One series per year, with the values in grid order: beta has 10 in 2023 and 30 in 2024. The
  // text stays the same wherever the totals stand, because here a total is neither a category nor
  // a series.
  const char *TwoYears = "beta Alpha Gamma | amount (Sum) - 2023: 10 20 12 | amount (Sum) - 2024: 30 20 5";
  const TCase Cases[] = {
      {"rows, totals last", taLast, taLast, xhcRows, false, 0, {}, TwoYears, "item"},
      {"rows, totals first", taFirst, taFirst, xhcRows, false, 0, {}, TwoYears, "item"},
      {"rows, totals invisible", taInvisible, taInvisible, xhcRows, false, 0, {}, TwoYears, "item"},
      {"columns", taLast, taLast, xhcColumns, false, 0, {},
       "2023 2024 | amount (Sum) - beta: 10 30 | amount (Sum) - Alpha: 20 20 | amount (Sum) - Gamma: 12 5", "year"},
      {"total dimension, total last", taLast, taLast, xhcRows, true, 0, {},
       "beta Alpha Gamma | amount (Sum) - Total: 40 40 17", "item"},
      {"total dimension, total first", taLast, taFirst, xhcRows, true, 0, {},
       "beta Alpha Gamma | amount (Sum) - Total: 40 40 17", "item"},
      {"total dimension without a total: every node", taLast, taInvisible, xhcRows, true, 0, {}, TwoYears, "item"},
      {"every summary", taLast, taLast, xhcRows, false, -1, {},
       "beta Alpha Gamma | amount (Sum) - 2023: 10 20 12 | amount (Sum) - 2024: 30 20 5 | qty (Sum) - 2023: 0 0 0 | "
       "qty (Sum) - 2024: 0 2 3",
       "item"},
      {"a hidden summary is left out", taLast, taLast, xhcRows, false, -1,
       [](TViewFixture &F) { F.Summary(0)->SetVisible(false); },
       "beta Alpha Gamma | qty (Sum) - 2023: 0 0 0 | qty (Sum) - 2024: 0 2 3", "item"},
      {"visible functions in order", taLast, taLast, xhcRows, true, 0,
       [](TViewFixture &F) { F.Summary(0)->GetFunctionInfo(stMax)->SetVisible(true); },
       "beta Alpha Gamma | amount (Sum) - Total: 40 40 17 | amount (Max) - Total: 30 20 12", "item"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(ChartCube(DefaultChartCells, C.RowTotal, C.ColumnTotal));
    if (C.Setup)
      C.Setup(*V);
    // Load delivered before Setup ran, so the visibility changes made there need a delivery of
    // their own.
    DeliverRelays();
    // -1 must not be used as a summary index, so it becomes 0 here. The list then goes unused,
    // because a null pointer is what asks for all visible summaries.
    const auto Choices = Only(std::max(C.Choice, 0));
    D.Collect(*V->View, C.Choice < 0 ? nullptr : &Choices, C.Use, C.TotalDimension);
    EXPECT_EQ(DumpChartData(D), QString::fromUtf8(C.Expected));
    EXPECT_EQ(D.CategoryTitle(), QString::fromUtf8(C.CategoryTitle));
  }
}

// The mask is intersected with the visible functions: Sum, Min and Max are visible, Min and Count
// are asked for, and only Min is in both. Gamma with 12 and 5 therefore gives 5.
TEST_F(ChartDataTest, FunctionsOfAnItemLimitTheVisibleOnes) {
  Load(ChartCube());
  V->Summary(0)->GetFunctionInfo(stMax)->SetVisible(true);
  V->Summary(0)->GetFunctionInfo(stMin)->SetVisible(true);
  DeliverRelays();
  // Min and Count asked for: Count is not visible.
  const auto Choices = Only(0, FunctionBit(stMin) | FunctionBit(stCount));
  D.Collect(*V->View, &Choices, xhcRows, true);
  EXPECT_EQ(DumpChartData(D), u"beta Alpha Gamma | amount (Min) - Total: 10 20 5"_qs);
}

TEST_F(ChartDataTest, SortsCategoriesKeepingTheGridOrderOfEqualKeys) {
  Load(ChartCube());
  CollectAmount();
  struct TCase {
    TxhcSortType Type;
    const char *Order;
  };
  // By value the order follows the first series ascending: 10, 12, 20 puts beta before Gamma and
  // Gamma before Alpha. The sums over both years, 40, 17 and 40, would have put Gamma first.
  const TCase Cases[] = {{xhcName, "Alpha beta Gamma"}, {xhcValue, "beta Gamma Alpha"}, {xhcGrid, "beta Alpha Gamma"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Order);
    D.Sort(C.Type, TChartData::DefaultCompareSortKeys);
    EXPECT_TRUE(DumpChartData(D).startsWith(QString::fromUtf8(C.Order) + u" |"_qs)) << DumpChartData(D).toStdString();
  }
  D.Sort(xhcName, TChartData::DefaultCompareSortKeys);
  // With all keys equal the result must be the grid order, not the name order left by the sort
  // just before.
  D.Sort(xhcName, [](const QVariant &, const QVariant &) { return 0; });
  EXPECT_TRUE(DumpChartData(D).startsWith(u"beta Alpha Gamma |"_qs));
}

// Numbers compare by value, so 9.5 is below 10 although its text would sort after it. Texts ignore
// case, and a number comes before a text, even 3 before "1".
TEST_F(ChartDataTest, DefaultKeyComparison) {
  EXPECT_LT(TChartData::DefaultCompareSortKeys(9.5, 10), 0);
  EXPECT_GT(TChartData::DefaultCompareSortKeys(u"b"_qs, u"A"_qs), 0);
  EXPECT_EQ(TChartData::DefaultCompareSortKeys(u"gamma"_qs, u"GAMMA"_qs), 0);
  EXPECT_LT(TChartData::DefaultCompareSortKeys(3, u"1"_qs), 0);
}

TEST_F(ChartDataTest, FiltersPointsOverAllSeries) {
  struct TCase {
    const char *Name;
    int Summary;
    // In order: show zeros, filter on, kind of filter, count, lower bound, upper bound. The count
    // kinds ignore the bounds, and the bounds kind ignores the count.
    TChartFilterSettings Filter;
    const char *Values; // series after series, categories in grid order
  };
  // Ranking runs over both series together: the two largest of 10 20 12 and 30 20 5 are 30 and one
  // of the 20s, and the 2023 one wins because it comes first.
  const TCase Cases[] = {
      {"not filtered", 0, {false, false, xhfValuesBounds, 0, 0, 0}, "10 20 12 | 30 20 5"},
      {"bounds exclusive", 0, {false, true, xhfValuesBounds, 0, 10, 20}, "- - 12 | - - -"},
      {"three largest of all series", 0, {false, true, xhfMaxValuesCount, 3, 0, 0}, "- 20 - | 30 20 -"},
      {"an equal value leaves the earlier point in", 0, {false, true, xhfMaxValuesCount, 2, 0, 0}, "- 20 - | 30 - -"},
      {"two smallest", 0, {false, true, xhfMinValuesCount, 2, 0, 0}, "10 - - | - - 5"},
      {"count 0 shows nothing", 0, {false, true, xhfMinValuesCount, 0, 0, 0}, "- - - | - - -"},
      {"zero hidden unfiltered", 1, {false, false, xhfValuesBounds, 0, 0, 0}, "- - - | - 2 3"},
      {"zero shown", 1, {true, false, xhfValuesBounds, 0, 0, 0}, "0 0 0 | 0 2 3"},
      {"hidden zeros are not ranked", 1, {false, true, xhfMinValuesCount, 1, 0, 0}, "- - - | - 2 -"},
  };
  Load(ChartCube());
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Choices = Only(C.Summary);
    // Collected anew for each case, so that no case starts from points hidden by the previous
    // filter.
    D.Collect(*V->View, &Choices, xhcRows, false);
    D.Filter(C.Filter);
    QStringList Series;
    // The first part of the dump is the category list and is dropped. Of the others only the text
    // after the colon is kept, so "amount (Sum) - 2023: 10 20 12" becomes "10 20 12".
    for (QString Line : DumpChartData(D).split(u" | "_qs).mid(1))
      Series << Line.mid(Line.indexOf(u": "_qs) + 2);
    EXPECT_EQ(Series.join(u" | "_qs), QString::fromUtf8(C.Values));
  }
}

// The middle of the scale is a colour of its own, not the average of the ends: averaging would
// give about (170, 32, 96).
TEST_F(ChartDataTest, RangeColoursAtTheEndsAndTheMiddle) {
  struct TCase {
    double X;
    TColor Color;
  };
  // Outside 0 .. 1 (and NaN) the nearer end: the channels never overflow.
  const TCase Cases[] = {{0, RGBColor(85, 64, 191)},  {0.5, RGBColor(32, 223, 48)}, {1, RGBColor(255, 0, 0)},
                         {2.5, RGBColor(255, 0, 0)},  {-1, RGBColor(85, 64, 191)},
                         {std::nan(""), RGBColor(85, 64, 191)}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.X);
    EXPECT_EQ(TChartData::RangeColor(C.X), C.Color);
  }
}

TEST_F(ChartDataTest, ColoursPerRangeType) {
  // Colours written per point: 0, h(alf), 1, q(uarter), t(hree quarters) of a range, R clRed, D clDefault.
  auto Code = [](TColor C) {
    // Looks the colour up by exact value. An unknown colour becomes a question mark, which no case
    // expects, so it fails the comparison.
    const std::pair<char, TColor> Known[] = {
        {'D', clDefault}, {'1', TChartData::RangeColor(1)}, {'0', TChartData::RangeColor(0)},
        {'h', TChartData::RangeColor(0.5)}, {'q', TChartData::RangeColor(0.25)}, {'t', TChartData::RangeColor(0.75)}};
    for (auto [K, V] : Known)
      if (C == V)
        return K;
    return '?';
  };
  // Per series, 10 20 30 gives 0, a half and 1. Over all points the range is 10 to 50, so 20 lies
  // at a quarter and 40 at three quarters.
  const TChartCells Ramp = {{{10, 30}, {20, 40}, {30, 50}}, {}};
  const TChartCells Flat = {{{7, 1}, {7, 2}, {7, 3}}, {}};
  struct TCase {
    const char *Name;
    // Only a reference, so Ramp and Flat have to outlive the table.
    const TChartCells &Cells;
    TxhRangeType Range;
    TxhcColorSchema Schema;
    TChartFilterSettings Filter;
    const char *Colours; // series 2023, then 2024, categories in grid order
  };
  const TChartFilterSettings Plain{true, false, xhfValuesBounds, 0, 0, 0};
  const TCase Cases[] = {
      {"default: no range", Ramp, xhrDefault, xhcHighestIsHot, Plain, "DDD DDD"},
      {"per series", Ramp, xhrRows, xhcHighestIsHot, Plain, "0h1 0h1"},
      {"per series, highest cold", Ramp, xhrRows, xhcHighestIsCold, Plain, "1h0 1h0"},
      {"per category", Ramp, xhrColumns, xhcHighestIsHot, Plain, "000 111"},
      {"over all points", Ramp, xhrRowsCols, xhcHighestIsHot, Plain, "0qh ht1"},
      {"all equal keeps red", Flat, xhrRows, xhcHighestIsHot, Plain, "111 0h1"},
      {"all equal, no range", Flat, xhrDefault, xhcHighestIsHot, Plain, "DDD DDD"},
      // The first point opens the range even when hidden; hidden points beyond the
      // range take its nearer end.
      {"filtered: hidden first point", Ramp, xhrRows, xhcHighestIsHot, {true, true, xhfValuesBounds, 0, 15, 100}, "0h1 0h1"},
      {"filtered: hidden point above the range", Ramp, xhrRows, xhcHighestIsHot, {true, true, xhfValuesBounds, 0, 0, 25},
       "011 111"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(ChartCube(C.Cells));
    CollectAmount();
    D.Filter(C.Filter);
    // Runs after Filter because hidden points count differently: with an upper bound of 25 the
    // 2023 range is 10 to 20, and the hidden 30 takes the colour of 20. In 2024 all points are
    // hidden, so the range stays at 30 to 30 and gives red.
    D.Colour(C.Schema, C.Range, C.Filter.Filtered);
    std::string Got;
    for (const TChartDataSeries &S : D.Series()) {
      if (!Got.empty())
        Got += ' ';
      for (const TChartDataPoint &P : S.Points)
        Got += Code(P.Color);
    }
    EXPECT_EQ(Got, C.Colours);
  }
}

TEST_F(ChartDataTest, SumIndexNamesThePointsOwnCell) {
  Load(ChartCube(DefaultChartCells, taFirst, taLast));
  CollectAmount();
  D.Sort(xhcName, TChartData::DefaultCompareSortKeys);
  TIntegerArray Address;
  // One entry per active dimension, sized before FillSumIndex fills it in.
  Address.SetCount(V->View->ActiveCount());
  // Series 1 is 2024; point 2 is Gamma whatever the display order.
  D.FillSumIndex(1, 2, Address);
  EXPECT_EQ(Address.Items(V->View->ActivePosition(0)), 2);
  EXPECT_EQ(Address.Items(V->View->ActivePosition(1)), 1);
  double Value = 0;
  // Reads the cell back through the address: Gamma in 2024 holds 5. The row total stands first in
  // this view, yet Gamma's index is still 2.
  ASSERT_TRUE(V->View->SummaryValue(0, stSum, Address, Value));
  EXPECT_EQ(Value, 5);
}

} // namespace
