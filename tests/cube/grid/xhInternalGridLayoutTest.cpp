// The cube grid's layout in numbers: cell kinds of layouts with and without row,
// column and sub-level rows, their event kinds, data coordinates, hot/cold colours,
// word-wrapped row heights, and where a frame puts the header nodes of a two-level row
// tree and a column tree (and what the hit tests see after scrolling).

#include "cube/engine/HeaderTreesTestUtil.h"

#include "cube/grid/xhInternalGridLayout.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/TextMeasurer.h"

#include <array>

namespace {

using enum TInternalCellKind;

struct TKindCase {
  int Col, Row;
  TInternalCellKind Kind;
};

void CheckKinds(const TCubeGridLayout &L, std::initializer_list<TKindCase> Cases) {
  for (const TKindCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << "cell " << C.Col << "," << C.Row);
    EXPECT_EQ(L.CellKind(C.Col, C.Row), C.Kind);
  }
}

} // namespace

TEST(CubeGridLayout, CellKindsOfLayouts) {
  {
    SCOPED_TRACE("row and column dimensions, three sub-level rows");
    CheckKinds({2, 0, 1, 3, 6, 8}, {{0, 0, ColumnDimensionCaption}, {1, 0, ColumnDimensionCaption},
                                     {1, 1, RowDimensionCaption},    {0, 3, RowDimensionCaption},
                                     {0, 4, RowLabel},               {1, 7, RowLabel},
                                     {2, 0, ColumnLabel},            {2, 1, SummaryCaption},
                                     {3, 2, FunctionCaption},        {5, 3, SubFunctionCaption},
                                     {2, 4, Data},                   {5, 7, Data},
                                     {6, 0, None},                   {0, 8, None},
                                     {-1, 4, None},                  {2, -1, None}});
  }
  {
    SCOPED_TRACE("no row dimension: the extra column");
    CheckKinds({0, 1, 2, 2, 6, 8}, {{0, 0, ColumnDimensionCaption}, {0, 1, ColumnDimensionCaption},
                                     {0, 2, None},                   {0, 3, None},
                                     {0, 4, None},                   {1, 1, ColumnLabel},
                                     {1, 2, SummaryCaption},         {1, 3, FunctionCaption},
                                     {1, 4, Data}});
  }
  {
    SCOPED_TRACE("no column dimension, summaries only");
    CheckKinds({1, 0, 0, 1, 6, 8}, {{0, 0, RowDimensionCaption}, {1, 0, SummaryCaption}, {0, 1, RowLabel}, {1, 1, Data}});
  }
  {
    SCOPED_TRACE("no dimension, functions shown");
    CheckKinds({0, 0, 0, 2, 6, 8}, {{0, 0, SummaryCaption}, {0, 1, FunctionCaption}, {0, 2, Data}});
  }
}

TEST(CubeGridLayout, EventKindsAndDataCoordinates) {
  const std::pair<TInternalCellKind, TGridCellKind> Kinds[] = {
      {None, gckNone},
      {Data, gckData},
      {RowDimensionCaption, gckDimensionCaption},
      {ColumnDimensionCaption, gckDimensionCaption},
      {RowLabel, gckLabel},
      {ColumnLabel, gckLabel},
      {SummaryCaption, gckSummaryCaption},
      {FunctionCaption, gckFunctionCaption},
      {SubFunctionCaption, gckSubFunctionCaption},
  };
  for (auto [Internal, Args] : Kinds) {
    SCOPED_TRACE(int(Internal));
    EXPECT_EQ(ArgsCellKind(Internal), Args);
  }
  const TCubeGridLayout L{2, 0, 1, 3, 6, 8};
  int Col = 3, Row = 5;
  L.GridToData(Col, Row);
  EXPECT_EQ(std::make_pair(Col, Row), std::make_pair(1, 1));
  L.DataToGrid(Col, Row);
  EXPECT_EQ(std::make_pair(Col, Row), std::make_pair(3, 5));
}

TEST(CubeGridLayout, HotColdColoursAtMinimumMiddleAndMaximum) {
  const TColor Blue = RGBColor(64, 64, 191), Green = RGBColor(32, 223, 32), Red = RGBColor(255, 0, 0);
  struct {
    double Value;
    TxhcColorSchema Schema;
    TColor Expected;
  } const Cases[] = {
      {10, xhcHighestIsHot, Blue}, {20, xhcHighestIsHot, Green}, {30, xhcHighestIsHot, Red},
      {10, xhcHighestIsCold, Red}, {20, xhcHighestIsCold, Green}, {30, xhcHighestIsCold, Blue},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Value << " schema " << int(C.Schema));
    EXPECT_EQ(HotColdColor(C.Value, 10, 30, C.Schema), C.Expected);
  }
  EXPECT_EQ(HotColdColor(5, 5, 5, xhcHighestIsHot), clRed);
  EXPECT_EQ(HotColdColor(5, 5, 5, xhcHighestIsCold), clRed);
  EXPECT_EQ(HLSToRGB(77, 0.4, 0), RGBColor(102, 102, 102));
}

// Text keeps its colour while it stands out from the background (contrast 3 or more),
// else it turns black or white, whichever stands out more.
TEST(CubeGridLayout, ReadableTextColourOnEachBackground) {
  const TColor Cold = HotColdColor(10, 10, 30, xhcHighestIsHot), Hot = HotColdColor(30, 10, 30, xhcHighestIsHot),
               Middle = HotColdColor(20, 10, 30, xhcHighestIsHot), Pale = RGBColor(255, 250, 205),
               DarkBlue = RGBColor(0, 0, 128);
  struct {
    const char *Name;
    TColor Text, Background, Expected;
  } const Cases[] = {
      {"black on white stays", clBlack, clWhite, clBlack},
      {"red on white stands out enough", clRed, clWhite, clRed},
      {"white on a pale total turns black", clWhite, Pale, clBlack},
      {"white on dark blue stays", clWhite, DarkBlue, clWhite},
      {"black on dark blue turns white", clBlack, DarkBlue, clWhite},
      {"black on the cold end turns white", clBlack, Cold, clWhite},
      {"black on the hot end stays", clBlack, Hot, clBlack},
      {"black on the green middle stays", clBlack, Middle, clBlack},
      {"grey on grey turns black", RGBColor(150, 150, 150), RGBColor(170, 170, 170), clBlack},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ReadableTextColor(C.Text, C.Background), C.Expected);
  }
}

namespace {

// The tiny cube with region on the rows (North's hierarchy opened) and year then
// product on the columns (2023 opened to its products), functions shown: two
// header columns, two column header rows, two sub-level rows.
struct TwoLevelView : TTinyView {
  TwoLevelView() {
    View->MoveDim(Product, dgCol, 1);
    View->SetSubLevelDepth(1);
    Open({u"North:h"_qs, u"2023:n"_qs});
    DeliverRelays();
  }
};

// A frame of 400 x 200 pixels, columns 50 and rows 20 wide with one-pixel lines.
TGridGeometry GeometryOf(const TCubeGridLayout &L, TGridCoord TopLeft) {
  TGridGeometry G(50, 20);
  G.Cols.SetCount(L.ColCount);
  G.Cols.SetFixedCount(L.FixedCols());
  G.Rows.SetCount(L.RowCount);
  G.Rows.SetFixedCount(L.FixedRows());
  G.ClientWidth = 400;
  G.ClientHeight = 200;
  G.TopLeft = TopLeft;
  return G;
}

template <class TNode> QStringList Order(const std::vector<TPlacedNode<TNode>> &List) {
  QStringList Names;
  for (const auto &P : List)
    Names << P.Node->GetCaption();
  return Names;
}

} // namespace

TEST(CubeGridLayout, NodeAndButtonRectanglesOfRowAndColumnTrees) {
  TwoLevelView F;
  ASSERT_EQ(F.Rows(), u"North@0[h]{N-East@1#0 N-West@1#1 Total@1#2} South@0[h]#3 Total@0#4"_qs);
  ASSERT_EQ(F.Cols(), u"2023@0[n]{A@1#0 Total@1#1} 2024@0[n]#2 Total@0#3"_qs);
  const TCubeGridLayout L = TCubeGridLayout::Of(F.View->CalcGridSize());
  ASSERT_EQ(L, (TCubeGridLayout{2, 0, 2, 2, 10, 9}));
  const TGridGeometry G = GeometryOf(L, {2, 4});
  THeaderFrame Frame;
  const uint32_t Gen = F.View->NewPaintGeneration();
  PlaceHeaders(G, L, *F.View, Gen, Frame);

  EXPECT_EQ(Order(Frame.RowLabels), QStringList({"N-East", "N-West", "Total", "North", "South", "Total"}));
  EXPECT_EQ(Order(Frame.ColumnLabels), QStringList({"A", "Total", "2023", "2024"}));
  // Data columns 0..5 start inside the client (the Total column starts past it).
  EXPECT_EQ(Frame.SubLevels.size(), 12u);
  EXPECT_EQ((std::array{Frame.FirstCol, Frame.LastCol, Frame.FirstRow, Frame.LastRow}), (std::array{2, 7, 4, 8}));

  // Every bound included: a node's line is its own, the next node starts after it.
  TLabelNode *North = F.Row(u"North"_qs), *South = F.Row(u"South"_qs), *Y2023 = F.Col(u"2023"_qs);
  struct {
    const THeaderRects *Node;
    TRect Expected;
  } const Nodes[] = {
      {F.Row(u"North/N-East"_qs), {51, 84, 101, 104}},
      {F.Row(u"North/N-West"_qs), {51, 105, 101, 125}},
      {F.Row(u"North/Total"_qs), {51, 126, 101, 146}},
      {North, {0, 84, 50, 146}}, // from its first leaf to its last, up to its children
      {South, {0, 147, 101, 167}},
      {F.View->RowTree()->Items(2), {0, 168, 101, 188}},
      {F.Col(u"2023/A"_qs), {102, 21, 203, 41}},
      {F.Col(u"2023/Total"_qs), {204, 21, 305, 41}},
      {Y2023, {102, 0, 305, 20}},
      {F.Col(u"2024"_qs), {306, 0, 407, 41}},
      {F.View->DataColumns()[3], {255, 63, 305, 83}},           // 2023/Total/qty/Sum
      {F.View->DataColumns()[3]->Parent(), {255, 42, 305, 62}}, // its summary
      {F.View->ColumnCaptions()->Items(0), {0, 0, 101, 20}},     // year
      {F.View->ColumnCaptions()->Items(1), {0, 21, 101, 41}},    // product
      {F.View->RowCaptions()->Items(0), {0, 42, 101, 83}},       // region, beside the sub-level rows
  };
  for (const auto &N : Nodes) {
    SCOPED_TRACE(testing::Message() << "node at " << N.Expected.Left << "," << N.Expected.Top);
    EXPECT_EQ(N.Node->Rect(), N.Expected);
    EXPECT_TRUE(N.Node->PaintedIn(Gen));
  }
  EXPECT_FALSE(F.Col(u"Total"_qs)->PaintedIn(Gen)); // starts past the client
  const std::pair<const TGridButton *, TRect> Buttons[] = {
      {North->HierarchyButton(), {2, 86, 16, 100}},
      {South->HierarchyButton(), {2, 149, 16, 163}},
      {Y2023->NextButton(), {104, 2, 118, 16}},
      {F.Col(u"2024"_qs)->NextButton(), {308, 2, 322, 16}},
  };
  for (auto [Button, Expected] : Buttons) {
    SCOPED_TRACE(testing::Message() << "button at " << Expected.Left << "," << Expected.Top);
    ASSERT_TRUE(Button);
    EXPECT_EQ(Button->Rect, Expected);
  }
  EXPECT_EQ(Frame.ColumnCaptionArea, (TRect{0, 0, 102, 63}));
  EXPECT_EQ(Frame.RowCaptionArea, (TRect{0, 42, 102, 84}));
  EXPECT_EQ(Frame.ColumnHeaderArea, (TRect{102, 0, 400, 84}));
  EXPECT_EQ(Frame.RowLabelArea, (TRect{0, 84, 102, 189}));
  EXPECT_EQ(Frame.DataArea, (TRect{102, 84, 400, 189}));
  EXPECT_TRUE(Frame.RightOfColumns.IsEmpty());
  EXPECT_EQ(Frame.BelowRows, (TRect{0, 189, 400, 200}));

  // The line after N-East is N-East's; the first pixel after it is N-West's.
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 101, 104), F.Row(u"North/N-East"_qs));
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 60, 105), F.Row(u"North/N-West"_qs));
}

TEST(CubeGridLayout, AScrolledFrameForgetsTheNodesItNoLongerShows) {
  TwoLevelView F;
  const TCubeGridLayout L = TCubeGridLayout::Of(F.View->CalcGridSize());
  THeaderFrame Frame;
  PlaceHeaders(GeometryOf(L, {2, 4}), L, *F.View, F.View->NewPaintGeneration(), Frame);
  ASSERT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 60, 90), F.Row(u"North/N-East"_qs));

  // Two rows down: North's total is the first row shown, North reaches above the header.
  const uint32_t Gen = F.View->NewPaintGeneration();
  PlaceHeaders(GeometryOf(L, {2, 6}), L, *F.View, Gen, Frame);
  EXPECT_EQ(Order(Frame.RowLabels), QStringList({"Total", "North", "South", "Total"}));
  EXPECT_FALSE(F.Row(u"North/N-East"_qs)->PaintedIn(Gen));
  EXPECT_EQ(F.Row(u"North"_qs)->Rect(), (TRect{0, 42, 50, 104}));
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 60, 90), F.Row(u"North/Total"_qs));
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 10, 90), F.Row(u"North"_qs));
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 60, 130), F.View->RowTree()->Items(2));
}

TEST(CubeGridLayout, WordWrappedRowHeights) {
  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(10, 13)};
  TCanvas Canvas;
  TwoLevelView F;
  const TCubeGridLayout L = TCubeGridLayout::Of(F.View->CalcGridSize());
  const TGridGeometry G = GeometryOf(L, {2, 4});
  // Lines of 13 pixels, 3 apart: two lines are 3 + 2 x 16 = 35 high. N-East, N-West and
  // North's total have 49 pixels: "N-Ea"/"st", "N-We"/"st", "Tota"/"l". South keeps one
  // line beside its button (83 pixels), the grand total too (100).
  EXPECT_EQ(RowHeightsOf(Canvas, *F.View, L, G.Cols, 20, true), (std::vector{20, 20, 20, 20, 35, 35, 35, 20, 20}));
  EXPECT_EQ(RowHeightsOf(Canvas, *F.View, L, G.Cols, 20, false), std::vector<int>(9, 20));
  TCubeGridLayout NoRows = L;
  NoRows.R = 0;
  EXPECT_EQ(RowHeightsOf(Canvas, *F.View, NoRows, G.Cols, 20, true), std::vector<int>(9, 20));
}

TEST(CubeGridLayout, HeaderNodesOfCells) {
  TwoLevelView F;
  TLabelNode *NEast = F.Row(u"North/N-East"_qs);
  EXPECT_EQ(LabelNodeAt(NEast, 1), NEast);
  EXPECT_EQ(LabelNodeAt(NEast, 0), F.Row(u"North"_qs));
  EXPECT_EQ(LabelNodeAt(F.Row(u"South"_qs), 1), F.Row(u"South"_qs)); // a leaf reaches to the last header column
  EXPECT_EQ(LabelNodeAt(nullptr, 0), nullptr);
  TSubLevelNode *Column = F.View->DataColumns()[0];
  EXPECT_EQ(SubLevelNodeAt(Column, 1), Column);
  EXPECT_EQ(SubLevelNodeAt(Column, 0), Column->Parent());
  EXPECT_EQ(SubLevelNodeAt(Column, 2), nullptr);
  EXPECT_EQ(CaptionNodeAt(F.View->ColumnCaptions(), 1)->GetCaption(), u"product"_qs);
  EXPECT_EQ(CaptionNodeAt(F.View->RowCaptions(), 1)->GetCaption(), u"region"_qs);
  EXPECT_EQ(CaptionNodeAt(F.View->RowCaptions(), 2), nullptr);
}
