// The string grid's storage against a plain table moved the same way, and its default
// painting of a cell's text.

#include "GuiTestSupport.h"

#include "ErrorOf.h"
#include "platform/gui/StringGrid.h"

#include <QImage>

namespace {

using TTable = std::vector<std::vector<QString>>;

// Sizes the table from the grid and writes "column:row" into both, so every text is unique and a
// misplaced one tells where it came from: "2:1" belongs to column 2, row 1. The table is indexed
// by row first, the grid by column first.
void Fill(TStringGrid &Grid, TTable &Table) {
  Table.assign(size_t(Grid.RowCount()), std::vector<QString>(size_t(Grid.ColCount())));
  for (int R = 0; R < Grid.RowCount(); ++R)
    for (int C = 0; C < Grid.ColCount(); ++C) {
      Table[size_t(R)][size_t(C)] = QStringLiteral("%1:%2").arg(C).arg(R);
      Grid.SetCells(C, R, Table[size_t(R)][size_t(C)]);
    }
}

void ExpectSame(const TStringGrid &Grid, const TTable &Table) {
  // A wrong row count ends the comparison here, before the loops could index past the table.
  ASSERT_EQ(size_t(Grid.RowCount()), Table.size());
  for (int R = 0; R < Grid.RowCount(); ++R)
    for (int C = 0; C < Grid.ColCount(); ++C)
      EXPECT_EQ(Grid.Cells(C, R), Table[size_t(R)][size_t(C)]) << C << "," << R;
}

using StringGrid = GuiTest::Fixture;

} // namespace

TEST_F(StringGrid, CellsFollowResizingAndMovingLikeAPlainTable) {
  struct TStep {
    const char *Name;
    std::function<void(TStringGrid &)> OnGrid;
    std::function<void(TTable &)> OnTable;
  };
  // The steps build on each other, so their order counts. Shrinking to 3 rows and 2 columns and
  // growing to 5 and 3 shows that cells cut off come back empty. Row 1 to 3 turns rows 1, 2, 3
  // into 2, 3, 1, and the next step undoes it.
  const std::vector<TStep> Steps = {
      {"shrink", [](TStringGrid &G) { G.SetRowCount(3); G.SetColCount(2); },
       [](TTable &T) { T.resize(3); for (auto &R : T) R.resize(2); }},
      {"grow", [](TStringGrid &G) { G.SetRowCount(5); G.SetColCount(3); },
       [](TTable &T) { T.resize(5, std::vector<QString>(3)); for (auto &R : T) R.resize(3); }},
      {"row 1 to 3", [](TStringGrid &G) { G.ShiftRow(1, 3); },
       [](TTable &T) { std::rotate(T.begin() + 1, T.begin() + 2, T.begin() + 4); }},
      {"row 3 to 1", [](TStringGrid &G) { G.ShiftRow(3, 1); },
       [](TTable &T) { std::rotate(T.begin() + 1, T.begin() + 3, T.begin() + 4); }},
      {"column 0 to 2", [](TStringGrid &G) { G.ShiftColumn(0, 2); },
       [](TTable &T) { for (auto &R : T) std::rotate(R.begin(), R.begin() + 1, R.begin() + 3); }},
      {"remove row 2", [](TStringGrid &G) { G.RemoveRow(2); }, [](TTable &T) { T.erase(T.begin() + 2); }},
  };
  TStringGrid Grid;
  Grid.SetColCount(4);
  Grid.SetRowCount(4);
  TTable Table;
  Fill(Grid, Table);
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Name);
    S.OnGrid(Grid);
    S.OnTable(Table);
    ExpectSame(Grid, Table);
  }
}

TEST_F(StringGrid, ObjectsTravelWithTheirRowAndCellsOutsideReadEmpty) {
  TStringGrid Grid;
  Grid.SetColCount(2);
  Grid.SetRowCount(3);
  QObject A, B;
  Grid.SetObjects(1, 1, &A);
  Grid.SetObjects(1, 2, &B);
  // Rows 1 and 2 are neighbours, so moving 2 to 1 swaps them, and their objects with them.
  Grid.ShiftRow(2, 1);
  EXPECT_EQ(Grid.Objects(1, 1), &B);
  EXPECT_EQ(Grid.Objects(1, 2), &A);
  Grid.ClearRow(1);
  EXPECT_EQ(Grid.Objects(1, 1), nullptr);
  // Reading outside the 2 columns and 3 rows gives an empty value, while writing there has to
  // raise an error; column 2 and row 3 are the first ones outside.
  EXPECT_EQ(Grid.Cells(5, 5), QString());
  EXPECT_EQ(Grid.Objects(-1, 0), nullptr);
  EXPECT_NE(ErrorOf([&] { Grid.SetCells(2, 0, QStringLiteral("x")); }), u"<no error>"_qs);
  EXPECT_NE(ErrorOf([&] { Grid.SetObjects(0, 3, &A); }), u"<no error>"_qs);
}

TEST_F(StringGrid, PaintsTheCellText) {
  TStringGrid Grid;
  Grid.resize(200, 100);
  Grid.SetColCount(2);
  Grid.SetRowCount(2);
  Grid.SetColWidths(1, 120);
  const QImage Empty = Grid.grab().toImage();
  Grid.SetCells(1, 1, QStringLiteral("WWWW"));
  const QImage Drawn = Grid.grab().toImage();
  const TRect Cell = Grid.CellBounds(1, 1);
  int Changed = 0, Outside = 0;
  // Each pixel that differs from the empty grid counts as inside or outside the cell. Right and
  // Bottom are exclusive, so a pixel on them is already outside, where none may change.
  for (int Y = 0; Y < Drawn.height(); ++Y)
    for (int X = 0; X < Drawn.width(); ++X)
      if (Drawn.pixel(X, Y) != Empty.pixel(X, Y))
        ++(X >= Cell.Left && X < Cell.Right && Y >= Cell.Top && Y < Cell.Bottom ? Changed : Outside);
  EXPECT_GT(Changed, 10);
  EXPECT_EQ(Outside, 0);
}
