/*
 * Checks the cell matrix of a grid export: cells start zeroed, GetCell takes the column before the
 * row and returns a reference to write through, and an index outside the matrix raises EListError.
 */
#include "cube/engine/xhGridExportStructure.h"
#include "platform/classes/ListError.h"

#include "ErrorOf.h"

TEST(GridExportStructure, CellsRowByRowZeroFilledAndBoundsChecked) {
  TGridExportStructure S(3, 2, 1, 1);
  EXPECT_EQ(S.ColCount(), 3);
  EXPECT_EQ(S.RowCount(), 2);
  EXPECT_EQ(S.GetCell(2, 1).Kind, gckNone);
  EXPECT_EQ(S.GetCell(2, 1).ColSpan, 0);
  S.GetCell(2, 0).Text = QStringLiteral("a");
  S.GetCell(0, 1).Kind = gckLabel;
  EXPECT_EQ(S.GetCell(2, 0).Text, QStringLiteral("a"));
  EXPECT_TRUE(S.GetCell(0, 0).Text.isEmpty());
  EXPECT_EQ(S.GetCell(0, 1).Kind, gckLabel);
  EXPECT_EQ(ErrorOf<EListError>([&] { S.GetCell(3, 0); }), QStringLiteral("List index out of bounds (3)"));
  EXPECT_EQ(ErrorOf<EListError>([&] { S.GetCell(0, -1); }), QStringLiteral("List index out of bounds (-1)"));
}

TEST(GridExportStructure, FixedCountsStayInsideTheMatrix) {
  // The -1 rows become 0, then the fixed counts are cut to fit: 5 columns to 2, 1 row to 0.
  TGridExportStructure S(2, -1, 5, 1);
  EXPECT_EQ(S.RowCount(), 0);
  EXPECT_EQ(S.FixedCols(), 2);
  EXPECT_EQ(S.FixedRows(), 0);
}
