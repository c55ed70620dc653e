// Display variants: the eight built-in calculators over single rows and
// columns with missing cells and totals first or last, inside a hierarchy,
// without a tree in their direction; the application's calculators through
// the event; a built-in one called cell by cell agrees with the matrix run.

#include "HeaderTreesTestUtil.h"

#include "cube/engine/xhSubFunctionCalculators.h"

namespace {

// Members a, b, c, d of one dimension: a 10, b 20, c without value, d 20.
TSyntheticCube LineCube(TDimGroup Group) {
  TSyntheticCube C;
  C.Dims = {{u"m"_qs, 4, Group, {}, dsDatabase, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}}};
  C.Summaries = {u"v"_qs};
  const std::vector<std::pair<int, double>> Facts = {{0, 10}, {1, 20}, {3, 5}, {3, 15}};
  C.Rows = int32_t(Facts.size());
  C.Row = [Facts](int32_t R, int32_t *M, double *V) { std::tie(M[0], V[0]) = Facts[size_t(R)]; };
  return C;
}

// "caption:value" for every node of the tree (pre-order) paired with Other, "-" without value.
QString Line(TGridInfo &View, const std::vector<TLabelNode *> &Nodes, bool NodesAreRows, const TLabelNode *Other,
             TSubFunction Sub, int Summary = 0) {
  QStringList Parts;
  for (const TLabelNode *N : Nodes) {
    double V;
    const bool Has = NodesAreRows ? View.GetCellValue(N, Other, Summary, stSum, Sub, V)
                                  : View.GetCellValue(Other, N, Summary, stSum, Sub, V);
    Parts << N->GetCaption() + u":"_qs + (Has ? QString::number(V) : u"-"_qs);
  }
  return Parts.join(u' ');
}

TEST(DisplayVariants, OneRowOrOneColumnWithMissingCellsTotalsFirstOrLastAndNoTreeAcross) {
  struct TCase {
    TSubFunction ByRow, ByCol;
    // Along the line and across it (no tree there), totals last and first.
    QString Along, AlongTotalFirst, Across;
  } Cases[] = {
      {sstValue, sstValue, u"a:10 b:20 c:- d:20 Total:50"_qs, u"Total:50 a:10 b:20 c:- d:20"_qs,
       u"a:10 b:20 c:- d:20 Total:50"_qs},
      {sstRankByRow, sstRankByCol, u"a:3 b:1 c:- d:1 Total:1"_qs, u"Total:1 a:3 b:1 c:- d:1"_qs,
       u"a:1 b:1 c:- d:1 Total:1"_qs},
      {sstPercentByRow, sstPercentByCol, u"a:20 b:40 c:- d:40 Total:100"_qs, u"Total:100 a:20 b:40 c:- d:40"_qs,
       u"a:100 b:100 c:- d:100 Total:100"_qs},
      {sstCompareWithPrevByRow, sstCompareWithPrevByCol, u"a:- b:10 c:- d:- Total:-"_qs,
       u"Total:- a:- b:10 c:- d:-"_qs, u"a:- b:- c:- d:- Total:-"_qs},
      {sstCumulativeSumByRow, sstCumulativeSumByCol, u"a:10 b:30 c:- d:50 Total:-"_qs,
       u"Total:- a:10 b:30 c:- d:50"_qs, u"a:- b:- c:- d:- Total:-"_qs},
  };
  for (TDimGroup Group : {dgCol, dgRow}) {
    for (TTotalAppearance Total : {taLast, taFirst}) {
      TTinyView F(LineCube(Group));
      F.View->SetShowAbsentTuples(true);
      F.Dim(0)->SetTotalAppearance(Total);
      F.View->Rebuild(false);
      const bool Rows = Group == dgRow;
      const std::vector<TLabelNode *> &Nodes = Rows ? F.View->RowNodes() : F.View->ColumnNodes();
      for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << (Rows ? "N x 1 " : "1 x N ") << int(Total) << " " << int(C.ByRow));
        // Along a single row the column node moves, along a single column the row node.
        const TSubFunction Along = Rows ? C.ByCol : C.ByRow, Across = Rows ? C.ByRow : C.ByCol;
        EXPECT_EQ(Line(*F.View, Nodes, Rows, nullptr, Along), Total == taLast ? C.Along : C.AlongTotalFirst);
        if (Total == taLast) {
          EXPECT_EQ(Line(*F.View, Nodes, Rows, nullptr, Across), C.Across);
        }
      }
    }
  }
}

TEST(DisplayVariants, ATotalInsideAHierarchyGoesWithItsParentAmongTheParentsSiblings) {
  TTinyView F;
  F.Open({u"North:h"_qs, u"South:h"_qs});
  const TLabelNode *Y2024 = F.Col(u"2024"_qs);
  const std::vector<TLabelNode *> &Rows = F.View->RowNodes();
  // 2024: N-East 20, N-West 5, North 25, S-East 40, South 40, all 65.
  struct TCase {
    TSubFunction Sub;
    QString Expected;
  } Cases[] = {
      {sstValue, u"North:25 N-East:20 N-West:5 Total:25 South:40 S-East:40 Total:40 Total:65"_qs},
      {sstRankByCol, u"North:2 N-East:1 N-West:2 Total:2 South:1 S-East:1 Total:1 Total:1"_qs},
      {sstCompareWithPrevByCol, u"North:- N-East:- N-West:-15 Total:- South:15 S-East:- Total:15 Total:-"_qs},
      {sstCumulativeSumByCol, u"North:25 N-East:20 N-West:25 Total:25 South:65 S-East:40 Total:65 Total:-"_qs},
      {sstPercentByCol, QStringLiteral("North:%1 N-East:%2 N-West:%3 Total:%1 South:%4 S-East:%4 Total:%4 Total:100")
                            .arg(25 * 100 / 65.0)
                            .arg(20 * 100 / 65.0)
                            .arg(5 * 100 / 65.0)
                            .arg(40 * 100 / 65.0)},
      // The row total of N-East is 30 (2023 and 2024), of N-West 35.
      {sstPercentByRow, QStringLiteral("North:%1 N-East:%2 N-West:%3 Total:%1 South:100 S-East:100 Total:100 "
                                       "Total:%4")
                            .arg(25 * 100 / 65.0)
                            .arg(20 * 100 / 30.0)
                            .arg(5 * 100 / 35.0)
                            .arg(65 * 100 / 105.0)},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Sub));
    EXPECT_EQ(Line(*F.View, Rows, true, Y2024, C.Sub), C.Expected);
  }
}

TEST(DisplayVariants, EqualValuesShareARankAndATotalOfZeroGivesZeroPercent) {
  TSyntheticCube C = LineCube(dgCol);
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R;
    V[0] = std::array<double, 4>{10, 20, 20, -50}[size_t(R)];
  };
  TTinyView F(C);
  EXPECT_EQ(Line(*F.View, F.View->ColumnNodes(), false, nullptr, sstRankByRow), u"a:3 b:1 c:1 d:4 Total:1"_qs);
  EXPECT_EQ(Line(*F.View, F.View->ColumnNodes(), false, nullptr, sstPercentByRow), u"a:0 b:0 c:0 d:0 Total:0"_qs);
}

TEST(DisplayVariants, TheApplicationKeepsReplacesOrClearsCalculatorsAndGivesTheCustomOnes) {
  TTinyView F;
  F.Open({u"North:h"_qs});
  std::vector<TSubFunction> Asked;
  std::vector<QString> Seen;
  F.View->OnGetSubFunctionCalculator = [&](TObject *Sender, TSubFunction Sub, TSubFunctionCalculator &Calculator) {
    EXPECT_EQ(Sender, &F.Grid);
    Asked.push_back(Sub);
    if (Sub == sstCustom2 || Sub == sstRankByRow)
      Calculator = [&](TSubFunctionCalculatorArgs &A, double &Value) {
        // The cell's nodes, numbers and address, the summary and function.
        EXPECT_EQ(A.RowNumber, A.RowNode ? A.RowNode->PreOrder() : 0);
        EXPECT_EQ(A.ColumnNumber, A.ColumnNode ? A.ColumnNode->PreOrder() : 0);
        EXPECT_EQ(Ints(A.CellAddress), Ints(F.View->GetCellAddress(A.RowNode, A.ColumnNode)));
        EXPECT_EQ(A.Summary, F.Summary(1));
        EXPECT_EQ(A.SummaryIndex, 1);
        EXPECT_EQ(A.Function, stSum);
        if (Seen.size() < 3)
          Seen.push_back((A.RowNode ? A.RowNode->GetCaption() : u"-"_qs) + u"/"_qs +
                         (A.ColumnNode ? A.ColumnNode->GetCaption() : u"-"_qs));
        Value = A.RowNumber * 10 + A.ColumnNumber;
        return A.RowNumber != 1;
      };
    else if (Sub == sstPercentByRow)
      Calculator = nullptr;
  };
  const TLabelNode *NWest = F.Row(u"North/N-West"_qs), *Y2024 = F.Col(u"2024"_qs);
  double V = 0;
  ASSERT_TRUE(F.View->GetCellValue(NWest, Y2024, 1, stSum, sstCustom2, V));
  EXPECT_EQ(V, NWest->PreOrder() * 10 + Y2024->PreOrder());
  EXPECT_FALSE(F.View->GetCellValue(F.Row(u"North/N-East"_qs), Y2024, 1, stSum, sstCustom2, V));
  EXPECT_EQ(Seen, (std::vector<QString>{u"North/2023"_qs, u"N-East/2023"_qs, u"N-West/2023"_qs}));
  ASSERT_TRUE(F.View->GetCellValue(NWest, Y2024, 1, stSum, sstRankByRow, V));
  EXPECT_EQ(V, NWest->PreOrder() * 10 + Y2024->PreOrder());
  // Cleared, and a custom variant nobody calculates: the plain value.
  double Plain;
  ASSERT_TRUE(F.View->GetCellValue(NWest, Y2024, 1, stSum, sstValue, Plain));
  for (TSubFunction Sub : {sstPercentByRow, sstCustom1}) {
    ASSERT_TRUE(F.View->GetCellValue(NWest, Y2024, 1, stSum, Sub, V));
    EXPECT_EQ(V, Plain);
  }
  // Each matrix is made once, until the trees are renumbered.
  F.View->GetCellValue(NWest, Y2024, 1, stSum, sstCustom2, V);
  EXPECT_EQ(Asked, (std::vector<TSubFunction>{sstCustom2, sstRankByRow, sstPercentByRow, sstCustom1}));
  F.View->CollapseNode(F.Row(u"North"_qs));
  F.View->GetCellValue(F.Row(u"North"_qs), Y2024, 1, stSum, sstCustom2, V);
  EXPECT_EQ(Asked.back(), sstCustom2);
  EXPECT_EQ(Asked.size(), 5u);
  // Without a handler a custom variant shows the plain value too.
  F.View->OnGetSubFunctionCalculator = nullptr;
  F.View->SetSubLevelDepth(1);
  ASSERT_TRUE(F.View->GetCellValue(F.Row(u"South"_qs), Y2024, 0, stSum, sstCustom1, V));
  EXPECT_EQ(V, 40);
}

TEST(DisplayVariants, ABuiltInCalculatorCalledCellByCellAgreesWithTheMatrixRun) {
  // A handler that wraps the built-in one is called for each cell.
  auto Matrix = [](bool Wrapped) {
    TTinyView F;
    F.View->MoveDim(Product, dgCol, 1);
    F.View->ExpandAllNodes(F.Dim(Region));
    F.View->ExpandAllNodes(F.Dim(Year));
    if (Wrapped)
      F.View->OnGetSubFunctionCalculator = [](TObject *, TSubFunction, TSubFunctionCalculator &Calculator) {
        Calculator = [Inner = Calculator](TSubFunctionCalculatorArgs &A, double &V) { return Inner(A, V); };
      };
    QStringList Cells;
    for (int Sub = sstRankByRow; Sub <= sstCumulativeSumByCol; ++Sub)
      for (const TLabelNode *R : F.View->RowNodes())
        for (const TLabelNode *C : F.View->ColumnNodes()) {
          double V;
          Cells << (F.View->GetCellValue(R, C, 0, stSum, TSubFunction(Sub), V) ? QString::number(V) : u"-"_qs);
        }
    return Cells;
  };
  const QStringList Bulk = Matrix(false);
  EXPECT_GT(Bulk.size(), 8 * 50);
  EXPECT_EQ(Matrix(true), Bulk);
}

} // namespace
