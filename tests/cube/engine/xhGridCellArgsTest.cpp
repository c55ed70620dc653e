/*
 * Checks that cell arguments copy all their fields from their own kind, ignore another kind, and
 * reset to an empty state in which column and row are -1, since 0 is an index.
 */
#include "cube/engine/xhGridCellArgs.h"

namespace {
class TOtherArgs : public TEventArgs {};
} // namespace

TEST(GridCellArgs, ResetAndAssign) {
  TGridCellArgs A;
  A.CellKind = gckLabel;
  A.Col = 3;
  A.Row = 4;
  // A made-up address that is compared but must not be dereferenced.
  A.RowNode = reinterpret_cast<TLabelNode *>(&A);
  A.Value = 1.5;
  A.Text = QStringLiteral("Północ");
  A.IsEmpty = true;
  TGridCellArgs B;
  B.Assign(A);
  EXPECT_EQ(B.CellKind, gckLabel);
  EXPECT_EQ(B.Col, 3);
  EXPECT_EQ(B.Row, 4);
  EXPECT_EQ(B.RowNode, A.RowNode);
  EXPECT_EQ(B.Value, 1.5);
  EXPECT_EQ(B.Text, QStringLiteral("Północ"));
  EXPECT_TRUE(B.IsEmpty);
  B.Assign(TOtherArgs()); // another kind of argument: nothing
  EXPECT_EQ(B.Col, 3);
  B.Reset();
  EXPECT_EQ(B.CellKind, gckNone);
  EXPECT_EQ(B.Col, -1);
  EXPECT_EQ(B.Row, -1);
  EXPECT_EQ(B.RowNode, nullptr);
  EXPECT_EQ(B.Value, 0);
  EXPECT_TRUE(B.Text.isEmpty());
  EXPECT_FALSE(B.IsEmpty);
}
