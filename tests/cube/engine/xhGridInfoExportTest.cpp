// The export structure of a view: whole matrices of cells for layouts with
// and without rows or columns at sub-level depths 0 and 2, empty cells with
// and without formatted nulls (in the program's number format), the references of every cell, and cells
// covered by spans.

#include "HeaderTreesTestUtil.h"

#include "cube/engine/xhGridExportStructure.h"

namespace {

// A row of the matrix: "." for no cell of its own, else the kind's letter
// (D data, L label, C dimension caption, F function, V variant, S summary),
// the text in brackets and the spans when not 1x1.
QStringList Matrix(const TGridExportStructure &S) {
  QStringList Lines;
  for (int Row = 0; Row < S.RowCount(); ++Row) {
    QStringList Cells;
    for (int Col = 0; Col < S.ColCount(); ++Col) {
      const TExportNode &N = S.GetCell(Col, Row);
      if (N.Kind == gckNone) {
        Cells << u"."_qs;
        continue;
      }
      // The kind's numeric value picks the letter, so this string has to follow the order of the
      // enum: 1 is data, 2 a label, 6 a summary. Reordering the kinds would change the letters of
      // the expected matrices.
      QString T = QString(u".DLCFVS"_qs[N.Kind]) + u"["_qs + N.Text + u"]"_qs;
      if (N.ColSpan != 1 || N.RowSpan != 1)
        T += QStringLiteral("%1x%2").arg(N.ColSpan).arg(N.RowSpan);
      Cells << T;
    }
    Lines << Cells.join(u' ');
  }
  return Lines;
}

// Every cell lies in at most one span; a covered cell keeps kind 0 and no
// text; each cell refers to what it shows.
void CheckCells(TGridInfo &View, const TGridExportStructure &S) {
  // Counts, row by row, how many spans claim each cell; with 5 columns the cell at column 2, row 1
  // has index 1 * 5 + 2 = 7. The counts start at zero.
  std::vector<int> Owners(size_t(S.ColCount() * S.RowCount()));
  for (int Row = 0; Row < S.RowCount(); ++Row)
    for (int Col = 0; Col < S.ColCount(); ++Col) {
      const TExportNode &N = S.GetCell(Col, Row);
      if (N.Kind == gckNone)
        continue;
      // Fatal checks, since the loops below write to Owners across the whole span, and one
      // reaching past the grid would write outside the vector. They leave only this function; the
      // caller goes on.
      ASSERT_GE(N.ColSpan, 1);
      ASSERT_GE(N.RowSpan, 1);
      ASSERT_LE(Col + N.ColSpan, S.ColCount());
      ASSERT_LE(Row + N.RowSpan, S.RowCount());
      for (int R = Row; R < Row + N.RowSpan; ++R)
        for (int C = Col; C < Col + N.ColSpan; ++C)
          ++Owners[size_t(R * S.ColCount() + C)];
      switch (N.Kind) {
      case gckData: {
        // Data indexes leave out the fixed part. In the first layout, with 2 fixed columns and 4
        // fixed rows, the 5,00 of N-West in 2024 stands at column 3, row 5 and has DataCol 1,
        // DataRow 1.
        EXPECT_EQ(Col, S.FixedCols() + N.DataCol);
        EXPECT_EQ(Row, S.FixedRows() + N.DataRow);
        EXPECT_EQ(N.RowNode, View.GetRowNode(N.DataRow));
        EXPECT_EQ(N.ColNode, View.GetColumnNode(N.DataCol));
        EXPECT_EQ(N.SubLevelNode, View.GetColumnSubLevelNode(N.DataCol));
        double V = 0;
        // The view is asked again with the cell's own references, so they must lead back to the
        // value shown. An empty cell has to carry 0, whatever V holds.
        EXPECT_EQ(N.IsEmpty, !View.GetCellValue(N.RowNode, N.ColNode, N.SubLevelNode->SummaryIndex(),
                                                N.SubLevelNode->Function(), N.SubLevelNode->SubFunction(), V));
        EXPECT_EQ(N.Value, N.IsEmpty ? 0 : V);
        EXPECT_EQ(N.FormatString, u"0.00"_qs);
        EXPECT_EQ(N.Alignment, taRightJustify);
        break;
      }
      case gckLabel:
        EXPECT_EQ(N.ColNode, N.RowNode);
        EXPECT_EQ(N.DimState, N.RowNode->DimState());
        // ExportRect is inclusive, hence the minus ones: North at column 0, row 4 with span 1x3
        // gives {0, 4, 0, 6}.
        EXPECT_EQ(N.RowNode->ExportRect, (TRect{Col, Row, Col + N.ColSpan - 1, Row + N.RowSpan - 1}));
        break;
      case gckDimensionCaption: EXPECT_EQ(N.DimState, N.CaptionNode->DimState()); break;
      default:
        // Summary, function and variant headers. Their column node may be null, and then the
        // dimension state has to be null too.
        EXPECT_EQ(N.ColNode, N.SubLevelNode->ColumnNode());
        EXPECT_EQ(N.RowNode, N.ColNode);
        EXPECT_EQ(N.DimState, N.ColNode ? N.ColNode->DimState() : nullptr);
      }
    }
  for (int Row = 0; Row < S.RowCount(); ++Row)
    for (int Col = 0; Col < S.ColCount(); ++Col) {
      SCOPED_TRACE(testing::Message() << Col << "," << Row);
      const int Owned = Owners[size_t(Row * S.ColCount() + Col)];
      EXPECT_LE(Owned, 1);
      if (S.GetCell(Col, Row).Kind == gckNone) {
        EXPECT_TRUE(S.GetCell(Col, Row).Text.isEmpty());
      }
    }
}

TEST(GridInfoExport, WholeMatricesOfLayoutsWithAndWithoutRowsOrColumnsAtDepthsZeroAndTwo) {
  // Setup runs on a view with North opened and qty hidden, before depth and null format are set.
  // Depth 2 heads a data column with summary, function and variant, depth 0 with the summary
  // alone, which shrinks the region caption from 2x3 to 2x1.
  struct TCase {
    const char *Name;
    std::function<void(TTinyView &)> Setup;
    int Depth;
    bool FormatNulls;
    QStringList Expected;
  } Cases[] = {
      {"rows and columns, depth 2", [](TTinyView &) {}, 2, false,
       {u"C[year]2x1 . L[2023] L[2024] L[Total]"_qs,
        u"C[region]2x3 . S[amount] S[amount] S[amount]"_qs,
        u". . F[Sum] F[Sum] F[Sum]"_qs,
        u". . V[Agg. value] V[Agg. value] V[Agg. value]"_qs,
        u"L[North]1x3 L[N-East] D[10,00] D[20,00] D[30,00]"_qs,
        u". L[N-West] D[30,00] D[5,00] D[35,00]"_qs,
        u". L[Total] D[40,00] D[25,00] D[65,00]"_qs,
        u"L[South]2x1 . D[] D[40,00] D[40,00]"_qs,
        u"L[Total]2x1 . D[40,00] D[65,00] D[105,00]"_qs}},
      {"rows and columns, depth 0, formatted nulls", [](TTinyView &) {}, 0, true,
       {u"C[year]2x1 . L[2023] L[2024] L[Total]"_qs,
        u"C[region]2x1 . S[amount] S[amount] S[amount]"_qs,
        u"L[North]1x3 L[N-East] D[10,00] D[20,00] D[30,00]"_qs,
        u". L[N-West] D[30,00] D[5,00] D[35,00]"_qs,
        u". L[Total] D[40,00] D[25,00] D[65,00]"_qs,
        u"L[South]2x1 . D[0,00] D[40,00] D[40,00]"_qs,
        u"L[Total]2x1 . D[40,00] D[65,00] D[105,00]"_qs}},
      {"no rows: the extra column's caption reaches the last row",
       [](TTinyView &F) {
         // With both row dimensions on the page, a single data row of totals is left. The year
         // caption spans it as well as the four header rows, hence 1x5.
         F.View->MoveDim(Region, dgPage, 0);
         F.View->MoveDim(Product, dgPage, 0);
       },
       2, false,
       {u"C[year]1x5 L[2023] L[2024] L[Total]"_qs,
        u". S[amount] S[amount] S[amount]"_qs,
        u". F[Sum] F[Sum] F[Sum]"_qs,
        u". V[Agg. value] V[Agg. value] V[Agg. value]"_qs,
        u". D[40,00] D[65,00] D[105,00]"_qs}},
      {"no rows, depth 0",
       [](TTinyView &F) {
         F.View->MoveDim(Region, dgPage, 0);
         F.View->MoveDim(Product, dgPage, 0);
       },
       0, false,
       {u"C[year]1x3 L[2023] L[2024] L[Total]"_qs,
        u". S[amount] S[amount] S[amount]"_qs,
        u". D[40,00] D[65,00] D[105,00]"_qs}},
      {"no columns: a data column per summary",
       [](TTinyView &F) {
         F.View->MoveDim(Year, dgPage, 0);
         F.Summary(1)->SetVisible(true);
       },
       2, false,
       {u"C[region]2x3 . S[amount] S[qty]"_qs,
        u". . F[Sum] F[Sum]"_qs,
        u". . V[Agg. value] V[Agg. value]"_qs,
        u"L[North]1x3 L[N-East] D[30,00] D[3,00]"_qs,
        u". L[N-West] D[35,00] D[4,00]"_qs,
        u". L[Total] D[65,00] D[7,00]"_qs,
        u"L[South]2x1 . D[40,00] D[4,00]"_qs,
        u"L[Total]2x1 . D[105,00] D[11,00]"_qs}},
      {"no columns, depth 0",
       [](TTinyView &F) {
         F.View->MoveDim(Year, dgPage, 0);
         F.Summary(1)->SetVisible(true);
         // With North collapsed one row level is left, so the region caption and the labels need
         // no second column and no spans.
         F.View->CollapseNode(F.Row(u"North"_qs));
       },
       0, false,
       {u"C[region] S[amount] S[qty]"_qs,
        u"L[North] D[65,00] D[7,00]"_qs,
        u"L[South] D[40,00] D[4,00]"_qs,
        u"L[Total] D[105,00] D[11,00]"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTinyView F;
    F.Summary(1)->SetVisible(false);
    F.Open({u"North:h"_qs});
    C.Setup(F);
    F.View->SetSubLevelDepth(C.Depth);
    F.View->SetFormatNulls(C.FormatNulls);
    std::unique_ptr<TGridExportStructure> S = F.View->CreateExportStructure();
    ASSERT_TRUE(S);
    const TGridSize G = F.View->CalcGridSize();
    EXPECT_EQ(S->ColCount(), G.ColCount);
    EXPECT_EQ(S->RowCount(), G.RowCount);
    EXPECT_EQ(S->FixedCols(), G.FixedCols);
    EXPECT_EQ(S->FixedRows(), G.FixedRows);
    EXPECT_EQ(Matrix(*S), C.Expected);
    CheckCells(*F.View, *S);
  }
}

TEST(GridInfoExport, OpenedColumnsSpanTheirChildrensColumnsAndEmptyCellsKeepTheirFlag) {
  TTinyView F;
  F.Summary(1)->GetFunctionInfo(stSum)->SubFunction(sstValue)->SetVisible(false);
  F.View->MoveDim(Product, dgCol, 1);
  F.View->MoveDim(Region, dgPage, 0);
  // Opening 2024 into products gives it three leaves, B, C and Total, so it spans 3x1, while 2023
  // and Total stay unopened and reach down both levels as 1x2.
  F.Open({u"2024:n"_qs});
  F.View->SetSubLevelDepth(0);
  F.View->SetFormatNulls(true);
  std::unique_ptr<TGridExportStructure> S = F.View->CreateExportStructure();
  EXPECT_EQ(Matrix(*S), (QStringList{u"C[year] L[2023]1x2 L[2024]3x1 . . L[Total]1x2"_qs,
                                     u"C[product]1x3 . L[B] L[C] L[Total] ."_qs,
                                     u". S[amount] S[amount] S[amount] S[amount] S[amount]"_qs,
                                     u". D[40,00] D[20,00] D[45,00] D[65,00] D[105,00]"_qs}));
  CheckCells(*F.View, *S);
  // A hidden member leaves empty cells: value 0 and the formatted 0, still empty.
  F.View->HideNode(F.Col(u"2024/B"_qs));
  S = F.View->CreateExportStructure();
  // Hiding B takes its 20 out of 2024 and of the grand total: 65 - 20 = 45 and 105 - 20 = 85. 2023
  // has nothing for B and stays 40.
  EXPECT_EQ(Matrix(*S)[3], u". D[40,00] D[45,00] D[45,00] D[85,00]"_qs);
  F.View->SetShowAbsentTuples(true);
  F.View->ShowAllMembers(F.Dim(Product));
  // B is back by now and C goes: 65 - 45 = 20 and 105 - 45 = 60. Absent tuples also bring a column
  // for A, which has no value in 2024.
  F.View->HideNode(F.Col(u"2024/C"_qs));
  S = F.View->CreateExportStructure();
  EXPECT_EQ(Matrix(*S)[3], u". D[40,00] D[0,00] D[20,00] D[20,00] D[60,00]"_qs);
  // Column 2 is 2024/A, after the caption column and 2023; row 3 is the data row, below two label
  // rows and the summary row.
  const TExportNode &Empty = S->GetCell(2, 3);
  EXPECT_TRUE(Empty.IsEmpty);
  EXPECT_EQ(Empty.Value, 0);
}

} // namespace
