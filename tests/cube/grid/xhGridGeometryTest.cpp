/*
 * Checks the pixel arithmetic of a scrolling grid: where cells lie, which cell a point hits, how
 * far the grid scrolls and where a column edge can be dragged. TGridAxis handles one direction,
 * with its extents, fixed cells and line width; TGridGeometry combines two of them with the client
 * size and the first scrolled cell. The fixture gives the tests a small grid with round numbers,
 * which they alter through its public fields. The last tests use an axis alone, for many rows and
 * for the limit on stored extents.
 */
#include "cube/grid/xhGridGeometry.h"
#include "platform/gui/GridError.h"

namespace {

// Six columns 50 wide (one fixed), ten rows 20 high (two fixed), lines of 1 pixel, a
// client of 200 x 100: columns start at 0, 51, 102, 153 (cut by the edge), 204; rows at
// 0, 21, 42, 63, 84 (cut), 105.
class GeometryTest : public ::testing::Test {
protected:
  GeometryTest() : G(50, 20) {
    G.Cols.SetCount(6);
    G.Cols.SetFixedCount(1);
    G.Rows.SetCount(10);
    G.Rows.SetFixedCount(2);
    // Equal to the fixed counts, which means that nothing is scrolled yet.
    G.TopLeft = {1, 2};
    G.ClientWidth = 200;
    G.ClientHeight = 100;
  }
  TGridGeometry G;
};

} // namespace

TEST_F(GeometryTest, AxisMetrics) {
  struct {
    const char *Name;
    int Count, Fixed, Extent, Line, Client, First;
    // GridBoundary is the smaller of the client and the end of the cells: 3 x 51 = 153 when all
    // fit, else 200. If no scrollable cell fits fully, LastFull falls back to First and
    // FullVisBoundary to the end of the fixed cells, as with two fixed cells of 151: 2 and 302.
    int FixedBoundary, GridBoundary, LastFull, FullVisBoundary;
  } const Cases[] = {
      {"cut by the client edge", 6, 1, 50, 1, 200, 1, 51, 200, 2, 153},
      {"scrolled", 6, 1, 50, 1, 200, 3, 51, 200, 4, 153},
      {"all cells fit", 3, 1, 50, 1, 200, 1, 51, 153, 2, 153},
      {"last cell's extent fits, its line does not", 4, 0, 49, 1, 200, 0, 0, 200, 3, 200},
      {"first cell wider than the client", 3, 0, 300, 1, 200, 0, 0, 200, 0, 0},
      {"fixed cells wider than the client", 4, 2, 150, 1, 200, 2, 302, 200, 2, 302},
      {"wide lines", 5, 1, 40, 5, 200, 1, 45, 200, 3, 180},
      {"no line", 5, 0, 40, 0, 200, 0, 0, 200, 4, 200},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TGridAxis A(C.Extent);
    A.SetCount(C.Count);
    A.SetFixedCount(C.Fixed);
    A.SetLineWidth(C.Line);
    const TAxisMetrics M = A.Metrics(C.Client, C.First);
    EXPECT_EQ(M.FixedBoundary, C.FixedBoundary);
    EXPECT_EQ(M.GridBoundary, C.GridBoundary);
    EXPECT_EQ(M.LastFullVisibleCell, C.LastFull);
    EXPECT_EQ(M.FullVisBoundary, C.FullVisBoundary);
  }
}

// Bounds leave out the line after a cell, while hit testing counts it as part of the cell. A cell
// that starts past the client, such as column 4 at 204 in a width of 200, has empty bounds, as
// does an index outside the grid.
TEST_F(GeometryTest, CellBoundsAndCellAtPoint) {
  struct {
    int Col, Row;
    TRect Bounds;
  } const Bounds[] = {
      {0, 0, {0, 0, 50, 20}},     {2, 3, {102, 63, 152, 83}}, {3, 4, {153, 84, 203, 104}}, // cut cells are shown
      {4, 0, {}},                 {0, 5, {}},                 {-1, 0, {}},                 {6, 0, {}},
  };
  for (const auto &C : Bounds) {
    SCOPED_TRACE(testing::Message() << C.Col << "," << C.Row);
    EXPECT_EQ(G.CellBounds(C.Col, C.Row), C.Bounds);
  }
  struct {
    int X, Y;
    TGridCoord Cell;
  } const Points[] = {
      {0, 0, {0, 0}},   {49, 19, {0, 0}},  {50, 20, {0, 0}}, // the line after a cell is the cell's
      {51, 21, {1, 1}}, {101, 41, {1, 1}}, {102, 42, {2, 2}}, {199, 99, {3, 4}},
      {200, 50, {-1, -1}}, {50, 100, {-1, -1}}, {-1, 5, {-1, -1}}, {5, -1, {-1, -1}},
  };
  for (const auto &P : Points) {
    SCOPED_TRACE(testing::Message() << P.X << "," << P.Y);
    EXPECT_EQ(G.CellAtPoint(P.X, P.Y), P.Cell);
  }
  // Scrolled to (3, 5): column 1 and rows 2 to 4 are out of view.
  G.TopLeft = {3, 5};
  EXPECT_EQ(G.CellBounds(1, 0), TRect());
  // The first scrolled cell starts right after the fixed ones: column 3 at 51 and row 5 at 42.
  EXPECT_EQ(G.CellBounds(3, 5), (TRect{51, 42, 101, 62}));
  EXPECT_EQ(G.CellAtPoint(60, 50), (TGridCoord{3, 5}));
  // Fixed column 0 stays in place while the rows beside it scroll.
  EXPECT_EQ(G.CellAtPoint(10, 50), (TGridCoord{0, 5}));
}

TEST_F(GeometryTest, AGridOfAllFittingCellsEndsAfterTheLastLine) {
  G.Cols.SetCount(3);
  EXPECT_EQ(G.CellAtPoint(152, 0), (TGridCoord{2, 0}));
  EXPECT_EQ(G.CellAtPoint(153, 0), (TGridCoord{-1, -1}));
  // With all columns fitting there is nothing to scroll, so the limit is the first column after
  // the fixed one.
  EXPECT_EQ(G.MaxTopLeft().X, 1);
}

// The block is given as left, top, right and bottom cell, all included. The result ends with the
// last cell and not its line: column 2 starts at 102 and ends at 152.
TEST_F(GeometryTest, BlockBounds) {
  EXPECT_EQ(G.BlockBounds({0, 0, 2, 3}), (TRect{0, 0, 152, 83}));
  EXPECT_EQ(G.BlockBounds({2, 3, 9, 99}), (TRect{102, 63, 203, 104})); // to the last shown cell
  G.TopLeft = {2, 3};
  EXPECT_EQ(G.BlockBounds({1, 0, 3, 1}), (TRect{51, 0, 152, 41})); // hidden column 1 left out
  EXPECT_EQ(G.BlockBounds({0, 0, 1, 2}), (TRect{0, 0, 50, 41}));   // only the fixed part is shown
  EXPECT_EQ(G.BlockBounds({1, 2, 1, 2}), TRect());
  EXPECT_EQ(G.BlockBounds({5, 0, 5, 0}), TRect()); // past the client edge
}

TEST_F(GeometryTest, TopLeftLimitsAndScrollPositions) {
  // After the fixed column 149 pixels remain, enough for two columns of 51 but not for three, so
  // column 4 is the last useful start. The rows have 58 pixels left for two of 21, which gives 8.
  EXPECT_EQ(G.MaxTopLeft(), (TGridCoord{4, 8}));
  EXPECT_EQ(G.Cols.FirstShowingFully(3, 200), 2); // shows 3 as the last fully visible column
  EXPECT_EQ(G.Cols.FirstShowingFully(1, 200), 1);
  EXPECT_EQ(G.Rows.FirstShowingFully(0, 100), 2); // never before the fixed rows
  // Maps the first cell onto 0 to 127 with rounding: cell 3 of 1 to 4 is 2 / 3 x 127 = 84.7, so
  // 85. An empty range gives 0 instead of dividing by zero.
  struct {
    int First, Fixed, Max, Pos;
  } const Cases[] = {
      {1, 1, 4, 0}, {2, 1, 4, 42}, {3, 1, 4, 85}, {4, 1, 4, 127}, {2, 2, 2, 0}, // cannot scroll: 0
      {50001, 2, 99990, 64},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.First << " of " << C.Fixed << ".." << C.Max);
    EXPECT_EQ(TGridGeometry::ScrollPosition(C.First, C.Fixed, C.Max), C.Pos);
  }
  // The way back rounds too: 64 x 3 / 127 = 1.5 goes up to 2, which is cell 3. A position above
  // 127 ends at the maximum.
  struct {
    int Pos, Fixed, Max, First;
  } const Back[] = {{0, 1, 4, 1}, {42, 1, 4, 2}, {64, 1, 4, 3}, {127, 1, 4, 4}, {127, 2, 2, 2}, {200, 1, 4, 4}};
  for (const auto &C : Back) {
    SCOPED_TRACE(testing::Message() << C.Pos);
    EXPECT_EQ(TGridGeometry::FirstFromScrollPosition(C.Pos, C.Fixed, C.Max), C.First);
  }
}

TEST_F(GeometryTest, SizingZone) {
  struct {
    const char *Name;
    int X, Y;
    // The hit holds the column, the position of its right edge and the distance from the point to
    // that edge, negative after it: X 48 is 2 before the edge at 50. Where the client cuts a
    // column, the client edge stands in for its own.
    std::optional<TSizingHit> Hit;
  } const Cases[] = {
      {"header column edge", 48, 5, TSizingHit{0, 50, 2}},
      {"zone starts three pixels before the edge", 47, 5, TSizingHit{0, 50, 3}},
      {"and holds seven pixels", 53, 5, TSizingHit{0, 50, -3}},
      {"outside the zone", 46, 5, std::nullopt},
      {"outside the zone after the edge", 54, 5, std::nullopt},
      {"scrolled column edge, last header row", 100, 41, TSizingHit{1, 101, 1}},
      {"data rows never", 100, 42, std::nullopt},
      {"left border never", 0, 5, std::nullopt},
      {"client edge cutting column 3", 198, 5, TSizingHit{3, 200, 2}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(G.HitTestSizing(C.X, C.Y), C.Hit);
  }
  // The line now covers 50 to 58, so 49, which was inside the seven-pixel zone before, no longer
  // hits.
  G.Cols.SetLineWidth(9); // a wide line: the zone is the line itself
  EXPECT_EQ(G.HitTestSizing(50, 5), (TSizingHit{0, 50, 0}));
  EXPECT_EQ(G.HitTestSizing(58, 5), (TSizingHit{0, 50, -8}));
  EXPECT_EQ(G.HitTestSizing(49, 5), std::nullopt);
}

// Bounds mirror as 200 - X and pixels as 199 - X, because a right bound is exclusive: column 0
// from 0 to 50 becomes 150 to 200, and its first pixel 0 becomes 199. Sizing hits stay in logical
// coordinates.
TEST_F(GeometryTest, RightToLeftMirrorsColumns) {
  G.RightToLeft = true;
  EXPECT_EQ(G.CellBounds(0, 0), (TRect{150, 0, 200, 20}));
  EXPECT_EQ(G.CellBounds(3, 0), (TRect{-3, 0, 47, 20}));
  EXPECT_EQ(G.CellAtPoint(199, 0), (TGridCoord{0, 0}));
  EXPECT_EQ(G.CellAtPoint(0, 0), (TGridCoord{3, 0}));
  EXPECT_EQ(G.HitTestSizing(151, 5), (TSizingHit{0, 50, 2})); // logical X 48
}

TEST_F(GeometryTest, StoredExtentsAndPixelScrollingOfOneColumn) {
  G.Cols.SetExtent(2, 120);
  EXPECT_EQ(G.CellBounds(2, 2), (TRect{102, 42, 222, 62}));
  EXPECT_EQ(G.Horz().LastFullVisibleCell, 1);
  EXPECT_EQ(G.CellAtPoint(221, 42), (TGridCoord{-1, -1})); // beyond the client edge: no cell
  EXPECT_EQ(G.CellAtPoint(199, 42), (TGridCoord{2, 2}));
  // The stored extent moves with its column, and column 2 is back at the default.
  G.Cols.MoveExtent(2, 4);
  EXPECT_EQ(G.Cols.Extent(2), 50);
  EXPECT_EQ(G.Cols.Extent(4), 120);
  G.Cols.SetCount(4); // the stored extent of column 4 goes
  G.Cols.SetCount(6);
  EXPECT_EQ(G.Cols.Extent(4), 50);

  TGridGeometry One(300, 20);
  One.ClientWidth = 200;
  One.ClientHeight = 100;
  // Shifts a column wider than the client by pixels, so that its hidden part can be reached
  // without changing the first column.
  One.ColOffset = 50;
  EXPECT_EQ(One.CellBounds(0, 0), (TRect{-50, 0, 250, 20}));
  EXPECT_EQ(One.CellAtPoint(0, 0), (TGridCoord{0, 0}));
}

TEST(GridAxis, HundredThousandRowsOfStoredHeights) {
  TGridAxis Rows(20);
  Rows.SetCount(100002);
  Rows.SetFixedCount(2);
  std::vector<int> Heights(100002, 20);
  for (size_t I = 2; I < Heights.size(); I += 10)
    Heights[I] = 40; // every tenth data row wrapped to two lines
  Rows.SetExtents(Heights);
  // Rows 2, 12, 22, ... are 40 high: the data rows before row R (R = 2 + 10k + j) take k * 401 + ...
  auto OffsetOf = [](int64_t R) {
    // Ten data rows take 41 + 9 x 21 = 230 pixels, lines included, with the tall row first. Row 13
    // has one full block and one row before it: 42 + 230 + 41 = 313.
    const int64_t D = R - 2, Blocks = D / 10, Rest = D % 10;
    return 42 + Blocks * (41 + 9 * 21) + (Rest > 0 ? 41 + (Rest - 1) * 21 : 0);
  };
  for (int R : {2, 3, 12, 13, 50000, 100001})
    EXPECT_EQ(Rows.Offset(R), OffsetOf(R)) << R;
  const TAxisMetrics M = Rows.Metrics(1000, 50002);
  EXPECT_EQ(M.Start(50002), 42);
  EXPECT_EQ(M.CellAt(42 + 41), 50003); // row 50002 is a tall one
  EXPECT_EQ(M.Start(50001), 42 - 21);  // scrolled out above: hidden under the header rows
  EXPECT_EQ(Rows.MaxFirst(1000), Rows.FirstShowingFully(100001, 1000));
  // Starting at the limit must show the last row completely, tall rows on the way included.
  EXPECT_EQ(Rows.Metrics(1000, Rows.MaxFirst(1000)).LastFullVisibleCell, 100001);
}

TEST(GridAxis, StoredExtentsHaveALimit) {
  TGridAxis A(20);
  A.SetCount(TGridAxis::MaxStoredExtents + 1); // without stored extents any count is fine
  try {
    // Storing one extent would need storage for the whole axis, so it is refused here, and the
    // axis must be left without stored extents.
    A.SetExtent(0, 30);
    FAIL() << "no error";
  } catch (const EInvalidGridOperation &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Grid too large for operation"));
  }
  EXPECT_FALSE(A.HasStoredExtents());
  A.SetCount(3);
  A.SetExtent(1, 30);
  // The same limit from the other side: extents are stored already, so growing the count is
  // refused. The old count and the stored 30 must survive the exception.
  EXPECT_THROW(A.SetCount(TGridAxis::MaxStoredExtents + 1), EInvalidGridOperation);
  EXPECT_EQ(A.Count(), 3);
  EXPECT_EQ(A.Extent(1), 30);
}
