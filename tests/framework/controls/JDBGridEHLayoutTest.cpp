// The data grid's layout in numbers (7-pixel characters, 13-pixel lines) and its column
// model: passthrough columns, assigned values, the stored "Columns".

#include "DBGridTestSupport.h"

#include "framework/core/JObjectText.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/data/Fields.h"

namespace {

// Checks the pixel sizes the grid computes and the columns it builds, changes and stores. The
// expected sizes are sums of character cells, margins and one-pixel grid lines, so they depend on
// the test font. Columns start as passthrough ones, made from the visible fields and writing back
// to them; tests that need columns with values of their own first call SetState(csCustomized), or
// Clear followed by Add. ColWidths and CellBounds count the indicator as column 0 while it is
// shown, whereas Columns()->Items starts at the first data column.
class DBGridLayout : public DBGridFixture {};

TEST_F(DBGridLayout, RowAndTitleHeights) {
  MakeData(3);
  MakeGrid();
  EXPECT_EQ(Grid->DefaultRowHeight(), 17) << "\"Wg\" 13 + 3 + the line";
  EXPECT_FALSE(Grid->WordWrapAllowed()) << "13 + 4 is not less than 17";
  EXPECT_EQ(Grid->RowHeights(0), 17) << "title: 13 + 4";

  // A height of 13 pixels plus one text line of 13 gives 26, which is above the 17 that wrapping
  // has to exceed.
  Grid->SetRowsHeight(13);
  Grid->SetRowLines(1);
  EXPECT_EQ(Grid->DefaultRowHeight(), 26);
  EXPECT_TRUE(Grid->WordWrapAllowed());

  Grid->SetTitleLines(2);
  EXPECT_EQ(Grid->RowHeights(0), 29) << "2 x 13 + 0 + 0 + 2, and 1 for the row lines";
  Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgRowLines));
  EXPECT_EQ(Grid->RowHeights(0), 28);

  Grid->SetRowsHeight(-5);
  EXPECT_EQ(Grid->RowsHeight(), 0) << "negative stored as 0";
}

TEST_F(DBGridLayout, ColumnWidthsFromTheFields) {
  MakeData(2);
  // Set before the grid is made, so its passthrough column takes the width from the field.
  Data->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(10);
  MakeGrid();
  ASSERT_EQ(Grid->Columns()->Count(), 5);
  TColumnEH *Name = Grid->Columns()->Items(1);
  EXPECT_EQ(Name->Width(), 74) << "7 x 10 + 4";
  EXPECT_EQ(Grid->ColWidths(Grid->DataToRawColumn(1)), 74);
  EXPECT_EQ(Grid->ColWidths(0), 11) << "the indicator";

  TDBGridColumnsEH Loose(nullptr, TCollectionItemClass::Of<TColumnEH>());
  EXPECT_EQ(Loose.Add()->Width(), 64) << "without a grid";
  Grid->Columns()->Add()->SetFieldName(QStringLiteral("NO_SUCH"));
  EXPECT_EQ(Grid->Columns()->Items(0)->Width(), Grid->DefaultColWidth()) << "without a field";

  // A passthrough column writes the width through to the field.
  Grid->Columns()->Clear();
  // Clearing drops the old column objects and brings the passthrough columns back, so NAME has to
  // be fetched again before it is used.
  Name = Grid->Columns()->Items(1);
  Name->SetWidth(100);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->DisplayWidth(), 14) << "(100 + 3 - 0 - 3) / 7";
}

TEST_F(DBGridLayout, AutoFitSharesTheWidthAndResizingTradesWithTheNext) {
  MakeData(2);
  MakeGrid(320, 200);
  // Without the indicator, grid columns and data columns have the same numbers, so one index
  // serves both below.
  Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgIndicator));
  Grid->Columns()->SetState(csCustomized);
  while (Grid->Columns()->Count() > 3)
    Grid->Columns()->Delete(3);
  for (int I = 0; I < 3; ++I)
    Grid->Columns()->Items(I)->SetWidth(100);
  // Outer width less client width is the frame. Adding it makes the inside 301 pixels: three
  // one-pixel lines and 298 for the columns.
  Grid->setFixedWidth(301 + Grid->width() - Grid->ClientWidth());
  Grid->SetAutoFitColWidths(true);
  ASSERT_EQ(Grid->ClientWidth(), 301);
  auto Widths = [&] {
    std::vector<int> W;
    for (int I = 0; I < 3; ++I)
      W.push_back(Grid->ColWidths(I));
    return W;
  };
  // 298 / 3 is 99 for the first two columns, and the last one takes the remaining 100.
  EXPECT_EQ(Widths(), (std::vector<int>{99, 99, 100})) << "298 shared, rounding left to the last";

  // Widening the first column by 20 narrows the second by as much.
  Grid->SetColWidths(0, 119);
  // The first two columns keep their sum, 99 + 99 = 119 + 79 = 198, and the third is not touched.
  EXPECT_EQ(Widths(), (std::vector<int>{119, 79, 100}));
  // Never below 0.
  Grid->SetColWidths(0, 290);
  EXPECT_EQ(Grid->ColWidths(1), 0);
  EXPECT_EQ(Grid->Columns()->Items(1)->FitWidth(), 0);

  Grid->SetAutoFitColWidths(false);
  EXPECT_EQ(Grid->Columns()->Items(2)->Width(), 100) << "the fit widths come back";
}

TEST_F(DBGridLayout, FooterSpacerAndLowGrid) {
  MakeData(50);
  MakeGrid(400, 200);
  const int Rows = Grid->VisibleDataRowCount();
  // The title and each record take 17 pixels and a line, and the + 1 lets the last row do without
  // its line. A client height of 196 would give 179 / 18 = 9 records.
  EXPECT_EQ(Rows, (Grid->ClientHeight() - 18 + 1) / 18);
  Grid->SetFooterRowCount(2);
  ASSERT_EQ(Grid->FooterRows(), 2);
  const int Spacer = Grid->SpacerRow();
  ASSERT_GE(Spacer, 0);
  EXPECT_EQ(Grid->FirstFooterRow(), Spacer + 1);
  // Each row counts with its one-pixel line; the spacer has to absorb the pixels that whole
  // records leave over, or the footer would not end at the window's bottom.
  int Sum = 0;
  for (int R = 0; R < Grid->RowCount(); ++R)
    Sum += Grid->RowHeights(R) + 1;
  EXPECT_EQ(Sum, Grid->ClientHeight()) << "the spacer takes up the space down to the footer";
  EXPECT_GE(Grid->RowHeights(Spacer), 0);

  // A negative count leaves the old value, unlike SetRowsHeight, which stores 0; a count that is
  // too large is cut to the maximum.
  Grid->SetFooterRowCount(-1);
  EXPECT_EQ(Grid->FooterRowCount(), 2) << "-1 is ignored";
  Grid->SetFooterRowCount(1000000);
  EXPECT_EQ(Grid->FooterRowCount(), TCustomDBGridEH::MaxFooterRows);
  Grid->SetFooterRowCount(2);

  // Too low for a record and the footer: one record stays, the spacer is 0.
  Grid->setFixedHeight(40);
  QApplication::processEvents();
  EXPECT_EQ(Grid->VisibleDataRowCount(), 1);
  EXPECT_EQ(Grid->DataRowCount(), 1);
  EXPECT_EQ(Grid->RowHeights(Grid->SpacerRow()), 0);
}

TEST_F(DBGridLayout, FrozenColumnsAndTitleOff) {
  MakeData(3);
  MakeGrid();
  Grid->SetFrozenCols(2);
  // The indicator is fixed along with the two frozen columns.
  EXPECT_EQ(Grid->FixedCols(), 3);
  Grid->SetFrozenCols(99);
  // Asking for 99 fixes 5 of the 6 grid columns, so one can still scroll.
  EXPECT_EQ(Grid->FixedCols(), Grid->ColCount() - 1) << "never all columns";
  Grid->SetFrozenCols(0);
  Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgTitles));
  EXPECT_EQ(Grid->TitleOffset(), 0);
  EXPECT_EQ(Grid->FixedRows(), 0);
  // With the title row gone, record 1 is grid row 0.
  EXPECT_EQ(Grid->Row(), Data->RecNo() - 1);
}

// The bar in a caption separates the title levels, and neighbouring columns with the same upper
// part share one cell for it. "B" has a single level beside them.
TEST_F(DBGridLayout, TwoLevelTitle) {
  MakeData(2);
  MakeGrid();
  Grid->Columns()->SetState(csCustomized);
  Grid->Columns()->Items(0)->Title()->SetCaption(QStringLiteral("A|x"));
  Grid->Columns()->Items(1)->Title()->SetCaption(QStringLiteral("A|y"));
  Grid->Columns()->Items(2)->Title()->SetCaption(QStringLiteral("B"));
  Grid->SetUseMultiTitle(true);
  EXPECT_EQ(Grid->RowHeights(0), 2 * (13 + 10)) << "two levels of a line and VTitleMargin";

  // "A" spans both columns: painted once across them, "x" and "y" under it.
  const QImage Image = GuiTest::SaveScreenshot(Grid, QStringLiteral("DBGridTwoLevelTitle"));
  const TRect C0 = Grid->CellBounds(1, 0), C1 = Grid->CellBounds(2, 0);
  const QColor Face = ColorToQColor(clBtnFace);
  // Each level is 23 pixels high, so the upper strip starts at 3 and the lower ones at 26. The
  // 3-pixel insets keep the cell edges out of the measured ink.
  const QRect Upper = GuiTest::InkBounds(Image, QRect(C0.Left + 3, C0.Top + 3, C1.Right - C0.Left - 6, 17), Face);
  ASSERT_FALSE(Upper.isNull());
  EXPECT_NEAR((Upper.left() + Upper.right()) / 2, (C0.Left + C1.Right) / 2, 4)
      << "the upper title is centred over both columns";
  // One letter is about 7 pixels wide, while an "A" in each column would stretch the ink from one
  // column to the other.
  EXPECT_LT(Upper.width(), 20) << "painted once";
  const QRect Lower0 = GuiTest::InkBounds(Image, QRect(C0.Left + 3, C0.Top + 26, C0.Width() - 6, 17), Face);
  const QRect Lower1 = GuiTest::InkBounds(Image, QRect(C1.Left + 3, C1.Top + 26, C1.Width() - 6, 17), Face);
  EXPECT_FALSE(Lower0.isNull());
  EXPECT_FALSE(Lower1.isNull());
}

// --- Columns ------------------------------------------------------------------------------

TEST_F(DBGridLayout, PassthroughColumnsFollowTheVisibleFields) {
  MakeData(2);
  MakeGrid();
  ASSERT_EQ(Grid->Columns()->State(), csDefault);
  QStringList Names;
  for (int I = 0; I < Grid->Columns()->Count(); ++I)
    Names << Grid->Columns()->Items(I)->FieldName();
  EXPECT_EQ(Names, (QStringList{"ID", "NAME", "AMOUNT", "DAY", "MOMENT"}));
  EXPECT_EQ(Grid->ColCount(), 6);

  // Hiding the field takes its column out and closes the gap: NAME stays at index 1 and DAY goes
  // from 3 to 2.
  Data->FieldByName(QStringLiteral("AMOUNT"))->SetVisible(false);
  Deliver();
  Names.clear();
  for (int I = 0; I < Grid->Columns()->Count(); ++I)
    Names << Grid->Columns()->Items(I)->FieldName();
  EXPECT_EQ(Names, (QStringList{"ID", "NAME", "DAY", "MOMENT"}));

  // Writing through: the title caption and alignment land on the field.
  Grid->Columns()->Items(1)->Title()->SetCaption(QStringLiteral("Nazwa"));
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->DisplayLabel(), QStringLiteral("Nazwa"));
  Grid->Columns()->Items(1)->SetAlignment(taCenter);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->Alignment(), taCenter);

  // Moving a passthrough column moves its field.
  Grid->Columns()->Items(0)->SetIndex(1);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("ID"))->Index(), 1);
}

TEST_F(DBGridLayout, AMissingFieldKeepsItsColumn) {
  MakeData(2);
  MakeGrid();
  Grid->Columns()->Clear();
  TColumnEH *A = Grid->Columns()->Add();
  A->SetFieldName(QStringLiteral("NAME"));
  TColumnEH *Gone = Grid->Columns()->Add();
  Gone->SetFieldName(QStringLiteral("GONE"));
  TColumnEH *B = Grid->Columns()->Add();
  B->SetFieldName(QStringLiteral("ID"));
  ASSERT_EQ(Grid->Columns()->State(), csCustomized);
  EXPECT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_EQ(Gone->Field(), nullptr);
  EXPECT_EQ(Gone->Title()->Caption(), QStringLiteral("GONE"));
  EXPECT_EQ(Grid->DataLink()->FieldCount(), 3);
  // The missing field keeps its place as a null entry, so ID stays at 2, the index of its column.
  // Dropping the entry would shift the fields against their columns.
  EXPECT_EQ(Grid->DataLink()->GetMappedField(1), nullptr);
  EXPECT_FALSE(Grid->DataLink()->DefaultFields());
  EXPECT_EQ(Grid->DataLink()->GetMappedField(2), Data->FieldByName(QStringLiteral("ID")));
  // Its cell is painted empty.
  const QImage Image = GuiTest::Grab(Grid);
  // Grid column 2 is the GONE column, counted after the indicator, and row 1 is the first record.
  const TRect R = Grid->CellBounds(2, 1);
  EXPECT_TRUE(GuiTest::InkBounds(Image, R.Inflated(-3, -3).ToQRect(), ColorToQColor(clWindow)).isNull());
}

TEST_F(DBGridLayout, AssignedValuesDecideWhatIsStored) {
  MakeData(2);
  MakeGrid();
  Grid->Columns()->SetState(csCustomized);
  TColumnEH *C = Grid->Columns()->Items(1);
  EXPECT_EQ(C->Color(), clWindow) << "the grid's colour until set";
  // The grid's colour changes first, to show that the column looks it up and keeps no copy. Once
  // the column has its own colour, the grid's change back to clWindow no longer reaches it.
  Grid->SetColor(clYellow);
  EXPECT_EQ(C->Color(), clYellow);
  EXPECT_FALSE(C->IsColorStored());
  C->SetColor(clAqua);
  Grid->SetColor(clWindow);
  EXPECT_EQ(C->Color(), clAqua);
  EXPECT_TRUE(C->IsColorStored());
  C->SetWidth(C->DefaultWidth());
  EXPECT_FALSE(C->AssignedValues().testFlag(TColumnValue::Width)) << "the default width is not a value of its own";
  C->Font()->SetStyle(fsBold);
  EXPECT_TRUE(C->IsFontStored());
  EXPECT_EQ(C->Title()->Font()->Style(), TFontStyles()) << "the title font is the grid's title font";
  EXPECT_TRUE(C->WordWrap()) << "a text field wraps";
  EXPECT_FALSE(Grid->Columns()->Items(0)->WordWrap()) << "a number does not";

  C->RestoreDefaults();
  // The flags have to go as well as the values, since a flag left behind would count as a value of
  // the column's own.
  EXPECT_EQ(C->AssignedValues(), TColumnValues());
  EXPECT_EQ(C->Color(), clWindow);

  // Assign copies what was set.
  C->SetReadOnly(true);
  C->Title()->SetCaption(QStringLiteral("Nazwa"));
  C->SetPickList({QStringLiteral("a")});
  TColumnEH *D = Grid->Columns()->Items(2);
  D->Assign(C);
  EXPECT_EQ(D->FieldName(), QStringLiteral("NAME"));
  EXPECT_TRUE(D->ReadOnly());
  EXPECT_EQ(D->Title()->Caption(), QStringLiteral("Nazwa"));
  EXPECT_EQ(D->PickList(), QStringList{QStringLiteral("a")});
  EXPECT_FALSE(D->AssignedValues().testFlag(TColumnValue::Color));
}

TEST_F(DBGridLayout, ColumnsAreStoredOnlyCustomized) {
  MakeData(2);
  MakeGrid();
  // Written while the columns are still passthrough ones; they can be rebuilt from the fields, so
  // the text has no "Columns".
  const QString Default = ComponentToText(Grid->Component());
  EXPECT_TRUE(Default.startsWith(QStringLiteral("object Grid1: TDBGridEH"))) << Default.toStdString();
  EXPECT_FALSE(Default.contains(QStringLiteral("Columns"))) << Default.toStdString();
  EXPECT_FALSE(Default.contains(QStringLiteral("geometry"))) << "Qt's own properties are not published";

  Grid->Columns()->Clear();
  TColumnEH *C = Grid->Columns()->Add();
  C->SetFieldName(QStringLiteral("NAME"));
  C->Title()->SetCaption(QStringLiteral("Nazwa ąę"));
  C->SetAlignment(taRightJustify);
  C->SetWidth(90);
  C->SetColor(clYellow);
  Grid->Columns()->Add()->SetFieldName(QStringLiteral("ID"));
  Grid->SetFooterRowCount(1);
  const QString Text = ComponentToText(Grid->Component());
  EXPECT_TRUE(Text.contains(QStringLiteral("Columns = <"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("FooterRowCount = 1")));

  TDBGridEH Copy;
  // The name is part of the text, so it must match for the last comparison to hold. The data
  // source is set before reading, which gives the restored column a field to find.
  Copy.setObjectName(QStringLiteral("Grid1"));
  Copy.SetDataSource(Source);
  TextToComponent(Text, Copy.Component());
  ASSERT_EQ(Copy.Columns()->Count(), 2);
  TColumnEH *R = Copy.Columns()->Items(0);
  EXPECT_EQ(R->FieldName(), QStringLiteral("NAME"));
  EXPECT_EQ(R->Title()->Caption(), QStringLiteral("Nazwa ąę"));
  EXPECT_EQ(R->Alignment(), taRightJustify);
  EXPECT_EQ(R->Width(), 90);
  EXPECT_EQ(R->Color(), clYellow);
  EXPECT_EQ(R->Field(), Data->FieldByName(QStringLiteral("NAME")));
  EXPECT_EQ(Copy.FooterRowCount(), 1);
  // Comparing the whole text also covers properties that the single checks above leave out.
  EXPECT_EQ(ComponentToText(Copy.Component()), Text) << "write, read, write";
}

} // namespace
