// Cells of the header trees (addresses, values, the data columns' summaries),
// member operations from nodes with their events and change codes, the value
// sort of the rows, the coloured cells and a member's attributes.

#include "HeaderTreesTestUtil.h"

#include "ErrorOf.h"
#include "cube/engine/xhDimensions.h"

namespace {

// Returns the first data column with this caption, summary and variant, or null. The function is
// not compared, and a caption is not a path, so of several matching columns the first in the list
// is taken. An empty caption also matches columns without a column node.
TSubLevelNode *DataColumn(TGridInfo &View, const QString &Column, int Summary, TSubFunction Sub = sstValue) {
  for (TSubLevelNode *N : View.DataColumns())
    if ((N->ColumnNode() ? N->ColumnNode()->GetCaption() : QString()) == Column && N->SummaryIndex() == Summary &&
        N->SubFunction() == Sub)
      return N;
  return nullptr;
}

TEST(HeaderNodeCells, AddressesAndValuesOfNodesATotalInAHierarchyStandingForItsParent) {
  TTinyView F;
  F.Open({u"North:h"_qs, u"North/N-East:n"_qs});
  const QStringList Positions = {u"North"_qs, u"N-East"_qs, u"N-West"_qs, u"South"_qs, u"S-East"_qs};
  // The addresses below are written with these member positions, so a wrong order stops the test
  // here instead of failing case after case.
  for (int P = 0; P < Positions.size(); ++P)
    ASSERT_EQ(F.Dim(Region)->GetMemberCaption(P), Positions[P]);
  struct TCase {
    QString Row, Col;
    std::vector<int32_t> Address;
    double Amount; // NAN: no value
  } Cases[] = {
      {u"North"_qs, {}, F.At({{Region, 0}}), 65},
      {u"North/Total"_qs, {}, F.At({{Region, 0}}), 65},
      {u"North/N-East/Total"_qs, u"2024"_qs, F.At({{Region, 1}, {Year, 1}}), 20},
      {u"North/N-East/A"_qs, u"2023"_qs, F.At({{Region, 1}, {Product, 0}, {Year, 0}}), 10},
      {u"North/N-East/A"_qs, u"2024"_qs, F.At({{Region, 1}, {Product, 0}, {Year, 1}}), NAN},
      {u"Total"_qs, u"Total"_qs, F.At({}), 105},
      {{}, u"2023"_qs, F.At({{Year, 0}}), 40},
  };
  // North and North/Total both give region 0, as the hierarchy's total is North itself.
  // N-East/Total closes the products instead, so only region 1 and the year remain in its address.
  for (const TCase &C : Cases) {
    SCOPED_TRACE((C.Row + u" x "_qs + C.Col).toStdString());
    // An empty path becomes a null node, which sets no condition on that axis: no row and 2023
    // give the year's 40.
    const TLabelNode *Row = C.Row.isEmpty() ? nullptr : F.Row(C.Row);
    const TLabelNode *Col = C.Col.isEmpty() ? nullptr : F.Col(C.Col);
    ASSERT_TRUE(Row || C.Row.isEmpty());
    EXPECT_EQ(Ints(F.View->GetCellAddress(Row, Col)), C.Address);
    double V = -1;
    EXPECT_EQ(F.View->GetCellValue(Row, Col, 0, stSum, sstValue, V), !std::isnan(C.Amount));
    if (!std::isnan(C.Amount)) {
      EXPECT_EQ(V, C.Amount);
    }
  }
  // A data cell is the row leaf by its data row and the column of its data column.
  const TLabelNode *Leaf = F.Row(u"North/N-East/B"_qs);
  const TSubLevelNode *Column = DataColumn(*F.View, u"2024"_qs, 1);
  ASSERT_TRUE(Column);
  // The index of the data column; together with the row's leaf number it has to lead back to the
  // same nodes and the same address.
  const int DataCol = Column->FirstLeaf();
  EXPECT_EQ(F.View->GetRowNode(Leaf->LeafNumber()), Leaf);
  EXPECT_EQ(F.View->GetColumnNode(DataCol), F.Col(u"2024"_qs));
  EXPECT_EQ(F.View->GetColumnSubLevelNode(DataCol), Column);
  EXPECT_EQ(Ints(F.View->GetCellAddressAt(Leaf->LeafNumber(), DataCol)),
            F.At({{Region, 1}, {Product, 1}, {Year, 1}}));
  EXPECT_EQ(F.View->GetRowNode(-1), nullptr);
  EXPECT_EQ(F.View->GetRowNode(int(F.View->RowLeaves().size())), nullptr);
}

TEST(HeaderNodeCells, EachDataColumnShowsItsOwnSummarysFirstShownFunctionAndVariant) {
  TTinyView F;
  TSummaryInfo *Amount = F.Summary(0), *Qty = F.Summary(1);
  // Set up so that the first choice differs per summary: amount shows sum and average, qty only
  // the rank of its count.
  Amount->GetFunctionInfo(stAverage)->SubFunction(sstValue)->SetVisible(true);
  Qty->GetFunctionInfo(stSum)->SubFunction(sstValue)->SetVisible(false);
  Qty->GetFunctionInfo(stCount)->SubFunction(sstRankByCol)->SetVisible(true);
  // A variant users may not choose shows nothing, and a function left with
  // nothing else to show gives no column.
  Qty->GetFunctionInfo(stMax)->SubFunction(sstCustom1)->SetVisible(true);
  // Becomes summary 2, calculated from amount, so North's total is 2 * 65 = 130 below.
  TSummaryInfo *Calc = F.View->SummarySettings()->Add();
  Calc->SetFieldName(u"twice"_qs);
  Calc->SetFormula(u"\"amount\" * 2"_qs);
  Calc->InitFormats();
  // Depth 0 gives one column per summary, depth 1 one per shown function, depth 2 one per shown
  // variant. No function here shows two variants, so depths 1 and 2 agree.
  struct TCase {
    int Depth;
    // Per data column under one column leaf: summary, function, variant.
    std::vector<std::tuple<int, TFunction, TSubFunction>> Columns;
  } Cases[] = {
      {0, {{0, stSum, sstValue}, {1, stCount, sstRankByCol}, {2, stSum, sstValue}}},
      {1, {{0, stSum, sstValue}, {0, stAverage, sstValue}, {1, stCount, sstRankByCol}, {2, stSum, sstValue}}},
      {2, {{0, stSum, sstValue}, {0, stAverage, sstValue}, {1, stCount, sstRankByCol}, {2, stSum, sstValue}}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Depth);
    F.View->SetSubLevelDepth(C.Depth);
    const int PerLeaf = int(C.Columns.size());
    ASSERT_EQ(F.View->DataColumns().size(), size_t(3 * PerLeaf));
    for (int Col = 0; Col < 3 * PerLeaf; ++Col) {
      int Summary;
      TFunction Function;
      TSubFunction Sub;
      F.View->GetColumnSummary(Col, Summary, Function, Sub);
      // The set repeats under each of the three column leaves: at 4 per leaf, column 6 is 6 % 4 =
      // 2, the rank of qty's count.
      EXPECT_EQ(std::make_tuple(Summary, Function, Sub), C.Columns[size_t(Col % PerLeaf)]);
      EXPECT_EQ(F.View->DataColumnCount(F.View->GetColumnNode(Col)), PerLeaf);
    }
    double V;
    ASSERT_TRUE(F.View->GetCellValue(F.Row(u"North"_qs), F.Col(u"Total"_qs), 2, stSum, sstValue, V));
    EXPECT_EQ(V, 130);
  }
  int Summary;
  TFunction Function;
  TSubFunction Sub;
  // The last case left depth 2 and 3 * 4 = 12 columns, 0 to 11, so these two lie just outside.
  for (int Col : {-1, 12})
    EXPECT_EQ(ErrorOf<Exception>([&] { F.View->GetColumnSummary(Col, Summary, Function, Sub); }),
              u"Wrong column value"_qs);
}

TEST(HeaderNodeOperations, MembersHiddenGroupedOrShownFromNodesWithTheirEventsAndCodes) {
  // After # stands the data row. An opened node has none, since its children carry them, while
  // collapsed South is a leaf itself.
  const QString Base = u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} South@0[hn]#3 Total@0#4"_qs;
  struct TCase {
    const char *Name;
    std::function<void(TTinyView &)> Run;
    QString Rows;
    // The last number of an event is the member's position: North 0, N-West 2, South 3.
    std::vector<QString> Events;
    std::vector<int> Codes;
  } Cases[] = {
      {"hide through a total", [](TTinyView &F) { F.View->HideNode(F.Row(u"North/Total"_qs)); },
       u"South@0[hn]#0 Total@0#1"_qs, {u"after 4 0"_qs}, {8}},
      {"hide through the next dimension's total",
       [](TTinyView &F) {
         // Opening South may leave codes and events of its own, which are dropped next so that
         // those of the hiding remain. The product total under South stands for South, so South
         // goes.
         F.Open({u"South:n"_qs});
         F.Codes();
         F.Events.clear();
         F.View->HideNode(F.Row(u"South/Total"_qs));
       },
       u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} Total@0#3"_qs, {u"after 4 3"_qs}, {8}},
      {"hide the grand total: nothing", [](TTinyView &F) { F.View->HideNode(F.Row(u"Total"_qs)); }, Base, {}, {}},
      {"hide the following siblings", [](TTinyView &F) { F.View->HideFollowingSiblings(F.Row(u"North/N-East"_qs)); },
       u"North@0[h]{N-East@1[n]#0 Total@1#1} South@0[hn]#2 Total@0#3"_qs, {u"after 4 2"_qs}, {8}},
      {"hide the siblings following a total's parent",
       [](TTinyView &F) { F.View->HideFollowingSiblings(F.Row(u"North/Total"_qs)); },
       u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} Total@0#3"_qs, {u"after 4 3"_qs}, {8}},
      {"group the following siblings",
       [](TTinyView &F) { F.View->GroupFollowingSiblings(F.Row(u"North/N-East"_qs), 0); },
       u"Others@0[hn]#0 North@0[h]{N-East@1[n]#1 Total@1#2} South@0[hn]#3 Total@0#4"_qs, {}, {8}},
      {"move a node into a group", [](TTinyView &F) { F.View->MoveNodeToGroup(F.Row(u"South"_qs), 0); },
       u"Others@0[hn]#0 North@0[h]{N-East@1[n]#1 N-West@1[n]#2 Total@1#3} Total@0#4"_qs, {u"after 6 3"_qs}, {8}},
      {"show only one member", [](TTinyView &F) { F.View->ShowOnlyNode(F.Row(u"North/N-East"_qs)); },
       u"North@0[h]{N-East@1[n]#0 Total@1#1} Total@0#2"_qs, {}, {8}},
      {"show all again",
       [](TTinyView &F) {
         F.View->ShowOnlyNode(F.Row(u"North/N-East"_qs));
         F.Codes();
         F.View->ShowAllMembers(F.Dim(Region));
       },
       Base, {}, {8}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTinyView F;
    // Opened before recording starts, and the codes are read once to empty them, so only what Run
    // does is compared.
    F.Open({u"North:h"_qs});
    F.RecordEvents();
    F.Codes();
    C.Run(F);
    EXPECT_EQ(F.Rows(), C.Rows);
    EXPECT_EQ(F.Events, C.Events);
    EXPECT_EQ(F.Codes(), C.Codes);
  }
  // A member inside a group does not move again.
  TTinyView F;
  F.View->MoveNodeToGroup(F.Row(u"South"_qs), 0);
  F.Open({u"Others:h"_qs});
  F.Codes();
  F.View->MoveNodeToGroup(F.Row(u"Others/South"_qs), 0);
  F.View->GroupFollowingSiblings(F.Row(u"Others/South"_qs), 0);
  EXPECT_TRUE(F.Codes().empty());
}

// Items p, q, r, s, t (database order 1 to 5) on the rows, years on the
// columns; in 2023: p 3, q 1, r 3, s none, t 2.
TSyntheticCube SortCube() {
  TSyntheticCube C;
  C.Dims = {{u"item"_qs, 5, dgRow, {}, dsDatabase, {u"p"_qs, u"q"_qs, u"r"_qs, u"s"_qs, u"t"_qs}},
            {u"year"_qs, 2, dgCol, {}, dsDatabase, {u"2023"_qs, u"2024"_qs}}};
  C.Summaries = {u"amount"_qs};
  // Each fact is item, year, amount. s has a value only in 2024, and p and r tie in 2023, which
  // gives the sort a missing value and equal ones.
  const std::vector<std::tuple<int, int, double>> Facts = {{0, 0, 3}, {1, 0, 1}, {2, 0, 3}, {3, 1, 9}, {4, 0, 2},
                                                           {0, 1, 1}};
  C.Rows = int32_t(Facts.size());
  // Facts is captured by copy, as the function is called after this local vector is gone.
  C.Row = [Facts](int32_t R, int32_t *M, double *V) {
    std::tie(M[0], M[1], V[0]) = Facts[size_t(R)];
  };
  return C;
}

TEST(ValueSort, ClicksCycleAscendingDescendingOffWithNoValueAndEqualValuesOrdered) {
  // The total row takes no part in the sort and keeps its end of the list.
  for (TTotalAppearance Total : {taLast, taFirst}) {
    SCOPED_TRACE(int(Total));
    TTinyView F(SortCube());
    F.Dim(0)->SetTotalAppearance(Total);
    auto Order = [&] {
      QStringList L;
      for (const TLabelNode *N : *F.View->RowTree())
        L << N->GetCaption();
      return L.join(u' ');
    };
    auto WithTotal = [&](const QString &Members) {
      return Total == taFirst ? u"Total "_qs + Members : Members + u" Total"_qs;
    };
    // One entry per click. Ascending puts the missing value first and r before p on the tie;
    // descending is the exact reverse; the third click returns to database order and the fourth
    // starts over.
    const std::vector<QString> Expected = {WithTotal(u"s q t r p"_qs), WithTotal(u"p r t q s"_qs),
                                           WithTotal(u"p q r s t"_qs), WithTotal(u"s q t r p"_qs)};
    for (const QString &E : Expected) {
      F.Codes();
      // The summary node: the first data column under it is the one sorted by.
      F.View->SortByColumnNode(F.Col(u"2023"_qs)->SubLevelNodes().front());
      EXPECT_EQ(F.Codes(), std::vector<int>{int(TViewChange::SortRows)});
      EXPECT_EQ(Order(), E);
    }
    EXPECT_TRUE(F.View->ValueSort().MatchesNode(F.Col(u"2023"_qs)));
    EXPECT_FALSE(F.View->ValueSort().MatchesNode(F.Col(u"2024"_qs)));
    // Another column starts ascending again; the order survives a rebuild.
    F.View->SortByColumnNode(DataColumn(*F.View, u"2024"_qs, 0));
    F.View->Rebuild(false);
    // In 2024 only p with 1 and s with 9 have values, so q, r and t come first.
    EXPECT_EQ(Order(), WithTotal(u"q r t p s"_qs));
    // A state past the last one sorts nothing, as it is stored.
    F.View->ValueSort().State = 3;
    F.View->Rebuild(false);
    EXPECT_EQ(Order(), WithTotal(u"p q r s t"_qs));
  }
}

TEST(ColoredCells, ComparedCellsAlongTheRowOrTheColumnByTheColumnsVariant) {
  TTinyView F;
  // A second amount variant makes three data columns per leaf: 2023 has 0 to 2, 2024 has 3 to 5,
  // the total 6 to 8.
  F.Summary(0)->GetFunctionInfo(stSum)->SubFunction(sstRankByRow)->SetVisible(true);
  F.Open({u"North:h"_qs});
  // Per column leaf: amount value, amount rank by row, qty value; rows
  // N-East 0, N-West 1, North's total 2, South 3, grand total 4.
  ASSERT_EQ(F.View->DataColumns().size(), 9u);
  // Row 3, column 3 compares South's 40 with North's 25, which stands in data row 2 because North
  // is open and its total carries its value. Row 0, column 4 has offset 4 % 3 = 1, so it is
  // compared with column 1; column 7 is the total's.
  struct TCase {
    const char *Name;
    int Row, Col;
    std::vector<std::pair<int, int>> Cells; // (data column, data row)
    double Min, Max;
  } Cases[] = {
      {"value: sibling rows", 0, 0, {{0, 0}, {0, 1}}, 10, 30},
      {"value of a total: its parent's siblings, without value left out", 2, 0, {{0, 2}}, 40, 40},
      {"top member: its siblings, the grand total left out", 3, 3, {{3, 2}, {3, 3}}, 25, 40},
      {"the grand total: no peers, nothing coloured", 4, 3, {}, 0, 0},
      {"rank by row: sibling columns at the same offset, the total column left out", 0, 4, {{1, 0}, {4, 0}}, 1, 2},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Replaces the previous set: the view is shared by the cases, and the grand total must end
    // with nothing coloured.
    F.View->BuildColoredCells(C.Row, C.Col);
    const TColoredCells &Set = F.View->ColoredCells();
    std::vector<std::pair<int, int>> Cells;
    for (int Col = 0; Col < 9; ++Col)
      for (int Row = 0; Row < 5; ++Row)
        if (Set.FindCell(Col, Row))
          Cells.emplace_back(Col, Row);
    EXPECT_EQ(Cells, C.Cells);
    EXPECT_EQ(Set.MinValue, C.Min);
    EXPECT_EQ(Set.MaxValue, C.Max);
  }
  // A column outside the grid also clears the two cells left by the last case.
  F.View->BuildColoredCells(0, 99);
  EXPECT_EQ(F.View->ColoredCells().Count(), 0);
}

TEST(HeaderNodes, AttributesOfAMemberNodeWithUnknownWhereAValueIsMissing) {
  TTinyView F;
  TDimension *Region = F.Cube->Dimensions()->Items(0);
  std::unique_ptr<TWideStringArray> Names, Values;
  // One attribute is not enough.
  EXPECT_FALSE(F.View->GetNodeAttributes(F.Row(u"North"_qs), Names, Values));
  TWideStringArray *Codes = Region->Attributes.AddAttribute(u"Code"_qs);
  // Two values for five members. South, at position 3 in the view, takes the second, so values do
  // not follow view positions; S-East finds none and reads Unknown.
  Codes->Add(u"N"_qs);
  Codes->Add(u"S"_qs);
  ASSERT_TRUE(F.View->GetNodeAttributes(F.Row(u"South"_qs), Names, Values));
  // The attributes in the dimension's (sorted) order.
  ASSERT_EQ(Names->Count(), 2);
  EXPECT_EQ(Names->Strings(0), u"Code"_qs);
  EXPECT_EQ(Names->Strings(1), u"Name"_qs);
  EXPECT_EQ(Values->Strings(0), u"S"_qs);
  EXPECT_EQ(Values->Strings(1), u"South"_qs);
  F.Open({u"South:h"_qs});
  ASSERT_TRUE(F.View->GetNodeAttributes(F.Row(u"South/S-East"_qs), Names, Values));
  EXPECT_EQ(Values->Strings(0), u"Unknown"_qs);
  EXPECT_EQ(Values->Strings(1), u"S-East"_qs);
  EXPECT_FALSE(F.View->GetNodeAttributes(F.Row(u"South/Total"_qs), Names, Values));
  // The failed call also resets the lists that the previous one filled.
  EXPECT_FALSE(Names);
}

} // namespace
