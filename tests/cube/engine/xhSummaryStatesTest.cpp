// The aggregation: the statistics of a cell, hidden members, rows on members
// with children, levels derived from cached levels against the facts, the
// source a level is derived from, custom functions and the second pass's
// consistency check.

#include "GridInfoTestUtil.h"

#include <random>

namespace {

// Checks the numbers a grid view reports for its cells. Each test describes a small synthetic cube
// as dimensions, summaries and a row callback, opens a view on it through TViewFixture, and asks
// for cells by an address with one position per active dimension, where -1 stands for the total.
// Answers are compared with worked numbers, or in the random test with ReferenceCell, which gets
// the same view and address. Several tests query, change the view and query again, so the order of
// their steps is part of what they check.
constexpr TFunction AllFunctions[] = {stSum,      stCount,      stAverage,  stMin,      stMax,   stVariance,
                                      stStdDev,   stMeanAbsDev, stSkewness, stKurtosis, stMedian};

// One flat dimension "Case" with one member per list; rows in list order.
TSyntheticCube CasesCube(const std::vector<std::vector<double>> &Lists) {
  TSyntheticCube C;
  // The index of a list is its member number, so {{3, 1, 2}, {5}} becomes the rows (0, 3), (0, 1),
  // (0, 2) and (1, 5).
  C.Dims = {{u"Case"_qs, int32_t(Lists.size())}};
  C.Summaries = {u"V"_qs};
  std::vector<std::pair<int32_t, double>> Rows;
  for (size_t L = 0; L < Lists.size(); ++L)
    for (double V : Lists[L])
      Rows.emplace_back(int32_t(L), V);
  C.Rows = int32_t(Rows.size());
  // Rows is captured by copy because the callback is still called after this function has
  // returned.
  C.Row = [Rows](int32_t R, int32_t *M, double *V) {
    M[0] = Rows[size_t(R)].first;
    V[0] = Rows[size_t(R)].second;
  };
  return C;
}

TEST(Aggregation, StatisticsOfOneCell) {
  struct TCase {
    const char *Name;
    std::vector<double> Values;
    // For the eight values the mean is 5 and the squared deviations add up to 32. The variance
    // divides by n - 1, giving 32/7, while the mean absolute deviation divides by n, giving 12/8 =
    // 1.5. Skewness and kurtosis average over n with the n - 1 standard deviation, and kurtosis
    // subtracts 3: 356 / (8 * (32/7)^2) - 3 = -0.8706.
    double Expected[11]; // in AllFunctions order
  } Cases[] = {
      {"eight values", {2, 4, 4, 4, 5, 5, 7, 9}, {40, 8, 5, 2, 9, 32.0 / 7, 2.138089935299395, 1.5, 0.5371324568903998, -0.87060546875, 4.5}},
      {"even count: median between the middle two", {4, 1, 3, 2}, {10, 4, 2.5, 1, 4, 1.6666666666666667, 1.2909944487358056, 1, 0, -2.0775, 2.5}},
      {"odd count: the middle value", {10, -1.5, 0.25}, {8.75, 3, 8.75 / 3, -1.5, 10, 38.395833333333336, 6.196437148340435, 4.722222222222222, 0.35065084413285247, -2.3333333333333335, 0.25}},
      {"one row: spread 0, median the value", {7.5}, {7.5, 1, 7.5, 7.5, 7.5, 0, 0, 0, 0, 0, 7.5}},
      {"all equal: no spread, no shape", {3, 3, 3}, {9, 3, 3, 3, 3, 0, 0, 0, 0, 0, 3}},
  };
  std::vector<std::vector<double>> Lists;
  for (const TCase &C : Cases)
    Lists.push_back(C.Values);
  TViewFixture F(CasesCube(Lists));
  ASSERT_TRUE(F.View->IsActive());
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(Cases[I].Name);
    for (size_t K = 0; K < std::size(AllFunctions); ++K) {
      SCOPED_TRACE(SummaryTypeCaption(AllFunctions[K]).toStdString());
      // No expected number is -1, so a result that was never written cannot pass for one of the
      // expected zeros.
      double V = -1;
      ASSERT_TRUE(F.Value({int32_t(I)}, 0, AllFunctions[K], V));
      EXPECT_TRUE(Near(V, Cases[I].Expected[K], 1e-12)) << V << " expected " << Cases[I].Expected[K];
    }
  }
}

// Region (rows) 0 North, 1 South, 2 West; Product (page) 0, 1.
TSyntheticCube RegionCube() {
  TSyntheticCube C;
  C.Dims = {{u"Region"_qs, 3, dgRow}, {u"Product"_qs, 2, dgPage}};
  C.Summaries = {u"Amount"_qs};
  // The amounts are distinct powers of two, so a sum tells exactly which rows went into it: 21 can
  // only be 1 + 4 + 16. The table is static, which lets the callback read it without a capture
  // after the function returns.
  static const double Rows[][3] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 4}, {1, 1, 8}, {2, 0, 16}, {2, 1, 32}};
  C.Rows = 6;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = int32_t(Rows[R][0]);
    M[1] = int32_t(Rows[R][1]);
    V[0] = Rows[R][2];
  };
  return C;
}

TEST(Aggregation, HiddenMembersLeaveTheirRows) {
  struct TCase {
    const char *Name;
    int HideDim, HidePos;
    // With nothing hidden North is 1 + 2, West 16 + 32 and the total 63. Hiding product 1 leaves
    // 1, 16 and 1 + 4 + 16 = 21. Hiding West leaves 1 + 2 + 4 + 8 = 15.
    double North, West, Total; // NaN: no value
  } Cases[] = {
      {"nothing hidden", -1, 0, 3, 48, 63},
      {"a page member hidden leaves every aggregate", 1, 1, 1, 16, 21},
      {"an active member hidden has no cell and leaves the total", 0, 2, 3, NAN, 15},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new view for each case keeps a member hidden in one case from affecting the next.
    TViewFixture F(RegionCube());
    if (C.HideDim >= 0)
      F.View->DimensionState(C.HideDim)->SetMemberVisible(C.HidePos, false);
    for (auto [Address, Expected] : {std::pair{F.At({{0, 0}}), C.North}, {F.At({{0, 2}}), C.West}, {F.At({}), C.Total}}) {
      double V = 0;
      const bool Has = F.Value(Address, 0, stSum, V);
      EXPECT_EQ(Has, !std::isnan(Expected));
      if (Has) {
        EXPECT_EQ(V, Expected);
      }
    }
  }
}

TEST(Aggregation, RowsOnMembersWithChildrenCountInTheirCellAncestorsAndTotals) {
  // 0 World > 1 Europe > 2 Poland, and 0 > 3 Asia; rows on World, Europe and Poland.
  TSyntheticCube C;
  // The last list gives each member's parent by index, with -1 for a root.
  C.Dims = {{u"Place"_qs, 4, dgRow, {-1, 0, 1, 0}}, {u"Year"_qs, 2, dgPage}};
  C.Summaries = {u"Amount"_qs};
  static const double Rows[][3] = {{0, 0, 1}, {1, 0, 10}, {2, 0, 100}, {2, 1, 1000}};
  C.Rows = 4;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = int32_t(Rows[R][0]);
    M[1] = int32_t(Rows[R][1]);
    V[0] = Rows[R][2];
  };
  TViewFixture F(C);
  const TDimensionState &Place = *F.View->DimensionState(0);
  struct TCase {
    int Member;
    // Poland has 100 + 1000, Europe adds its own 10 and World its own 1. The grand total equals
    // World's 1111, so a row counts once there although it also shows in each ancestor.
    double Sum; // NaN: no value
  } Cases[] = {{0, 1111}, {1, 1110}, {2, 1100}, {3, NAN}, {-1, 1111}};
  for (const TCase &K : Cases) {
    SCOPED_TRACE(K.Member);
    double V = 0;
    // Cells are addressed by position in the view, not by member index, so the member is
    // translated first.
    const bool Has = F.Value({K.Member < 0 ? -1 : Place.PositionOfMember(K.Member)}, 0, stSum, V);
    ASSERT_EQ(Has, !std::isnan(K.Sum));
    if (Has) {
      EXPECT_EQ(V, K.Sum);
    }
  }
  // Moving Year from the page to the columns keeps the grand total.
  F.View->MoveDim(1, dgCol, 0);
  double V = 0;
  ASSERT_TRUE(F.Value(F.At({}), 0, stSum, V));
  EXPECT_EQ(V, 1111);
  // Year is now active and has a place in the address. Only the row with 1000 belongs to its
  // member 1.
  ASSERT_TRUE(F.Value(F.At({{1, 1}}), 0, stSum, V));
  EXPECT_EQ(V, 1000);
}

// A random cube: a parent/child dimension of uneven depth with rows on
// parents, flat dimensions, random layout, hidden members and groups.
struct TRandomCube {
  TSyntheticCube Shape;
  std::vector<std::vector<int32_t>> Members;
  std::vector<std::vector<double>> Values;

  explicit TRandomCube(std::mt19937 &Rng) {
    auto Uniform = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
    const int Dims = Uniform(2, 4);
    for (int D = 0; D < Dims; ++D) {
      TSyntheticDim Dim{QStringLiteral("D%1").arg(D), 0, TDimGroup(Uniform(0, 2))};
      if (D == 0) {
        Dim.Members = Uniform(4, 14);
        // A parent always has a lower index than its child, so the links cannot form a cycle.
        // Member 0 is a root, and so is about one in four of the others.
        for (int32_t M = 0; M < Dim.Members; ++M)
          Dim.Parents.push_back(M == 0 || Uniform(0, 3) == 0 ? -1 : Uniform(0, M - 1));
      } else {
        Dim.Members = Uniform(1, 6);
      }
      Shape.Dims.push_back(Dim);
    }
    Shape.Summaries = {u"A"_qs, u"B"_qs};
    // Zero rows is a valid draw, so cubes without facts are covered too.
    Shape.Rows = Uniform(0, 250);
    for (int32_t R = 0; R < Shape.Rows; ++R) {
      std::vector<int32_t> M;
      for (const TSyntheticDim &D : Shape.Dims)
        M.push_back(Uniform(0, D.Members - 1));
      Members.push_back(M);
      // Quarters are exact in binary, so adding them in a different order gives the same sum.
      // About one value in 31 of the second summary is NaN.
      Values.push_back({Uniform(-400, 400) * 0.25, Uniform(0, 30) == 0 ? NAN : Uniform(0, 40) * 0.25});
    }
    // The callback captures this, so the object must stay where it is and outlive each use of
    // Shape. A copy of the struct would still read the rows of the original.
    Shape.Row = [this](int32_t R, int32_t *M, double *V) {
      std::copy(Members[size_t(R)].begin(), Members[size_t(R)].end(), M);
      V[0] = Values[size_t(R)][0];
      V[1] = Values[size_t(R)][1];
    };
  }
};

TEST(Aggregation, EveryDerivedLevelEqualsTheSameCellsFromTheFacts) {
  // The fixed seed makes the generator repeat its sequence, so a failing round can be run again.
  std::mt19937 Rng(20240613);
  auto Uniform = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
  int Compared = 0;
  for (int Round = 0; Round < 60; ++Round) {
    SCOPED_TRACE(Round);
    // Declared before the fixture so that it is destroyed after it; the view's cube reads its rows
    // from this object.
    TRandomCube Random(Rng);
    TViewFixture F(Random.Shape);
    ASSERT_TRUE(F.View->IsActive());
    TDimensionStates &States = *F.View->DimensionStates();
    for (int32_t D = 0; D < States.Count(); ++D) {
      TDimensionState &S = *States.Items(D);
      if (D > 0 && S.ViewSize() > 2 && Uniform(0, 2) == 0)
        S.MoveMemberToGroup(Uniform(0, S.ViewSize() - 2), 0);
      for (int H = Uniform(0, 2); H > 0; --H)
        S.SetMemberVisible(Uniform(0, S.ViewSize() - 1), false);
      if (Uniform(0, 4) == 0)
        S.SetMemberVisible(Uniform(0, S.ViewSize() - 1), true);
    }
    // The queries of a round share one view, so later cells can come from levels that earlier
    // queries left in the cache. The occasional clearing varies which levels are there to derive
    // from.
    for (int Query = 0; Query < 80; ++Query) {
      if (Uniform(0, 25) == 0)
        F.View->ClearAggregates();
      std::vector<int32_t> Address;
      for (int A = 0; A < F.View->ActiveCount(); ++A) {
        const int Size = F.View->ActiveState(A)->ViewSize();
        // The test for Size == 0 comes first because Uniform(0, -1) would be an invalid range.
        Address.push_back(Size == 0 || Uniform(0, 2) == 0 ? -1 : Uniform(0, Size - 1));
      }
      const int Sum = Uniform(0, 1);
      const TFunction Fn = AllFunctions[Uniform(0, 10)];
      double Expected = 0, Actual = 0;
      const bool HasExpected = ReferenceCell(*F.View, Address, Sum).Get(Fn, Expected);
      const bool HasActual = F.Value(Address, Sum, Fn, Actual);
      // Whether a cell has a value at all must agree before the numbers are compared.
      ASSERT_EQ(HasActual, HasExpected) << SummaryTypeCaption(Fn).toStdString();
      if (HasExpected) {
        ASSERT_TRUE(Near(Actual, Expected, 1e-9))
            << SummaryTypeCaption(Fn).toStdString() << " " << Actual << " expected " << Expected;
      }
      ++Compared;
    }
  }
  EXPECT_EQ(Compared, 60 * 80);
}

TEST(Aggregation, CellNumbersBeyondTwoToThe63rd) {
  // Four active dimensions of 60,000 members: 60,001^4 cells (with "Others") lie between 2^63 and 2^64.
  TSyntheticCube C;
  for (int D = 0; D < 4; ++D)
    C.Dims.push_back({QStringLiteral("D%1").arg(D), 60000, D < 2 ? dgRow : dgCol});
  C.Summaries = {u"V"_qs};
  // The first row uses the last member of every dimension, which pushes its cell number towards
  // the top of the range. 60,001^4 is about 1.296e19, above the 9.22e18 a signed 64-bit number can
  // hold.
  static const int32_t Rows[][4] = {{59999, 59999, 59999, 59999}, {59999, 1, 59999, 59999}, {0, 0, 0, 0}};
  C.Rows = 3;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    std::copy(Rows[R], Rows[R] + 4, M);
    V[0] = 1 << R;
  };
  TViewFixture F(C);
  ASSERT_EQ(F.View->ActiveCount(), 4);
  struct TCase {
    std::vector<int32_t> Address;
    // The rows carry 1, 2 and 4. Totalling the second dimension joins the first two rows into 3,
    // and the grand total is 7.
    double Sum;
  } Cases[] = {{{59999, 59999, 59999, 59999}, 1}, {{59999, -1, 59999, 59999}, 3}, {{0, 0, 0, 0}, 4}, {{-1, -1, -1, -1}, 7}};
  for (const TCase &K : Cases) {
    double V = 0;
    ASSERT_TRUE(F.Value(K.Address, 0, stSum, V));
    EXPECT_EQ(V, K.Sum);
    ASSERT_TRUE(F.Value(K.Address, 0, stMedian, V));
  }
}

TEST(Aggregation, EqualSizedSourcesGiveTheSmallerIdentifier) {
  // Three active dimensions of two members, every combination present.
  TSyntheticCube C;
  C.Dims = {{u"A"_qs, 2, dgRow}, {u"B"_qs, 2, dgRow}, {u"C"_qs, 2, dgCol}};
  C.Summaries = {u"V"_qs};
  C.Rows = 8;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R & 1;
    // The shift binds tighter than the mask, so this is bit 1 of R. Row 6 gets the members 0, 1,
    // 1.
    M[1] = R >> 1 & 1;
    M[2] = R >> 2 & 1;
    V[0] = R;
  };
  TViewFixture F(C);
  TSummaryStates &Levels = *F.View->SummaryStates();
  // Starts from empty caches, so the levels fetched below are the candidates ChooseSource has.
  F.View->ClearAggregates();
  const int32_t Top[] = {1, 1, 1};
  // A set bit marks a dimension that is totalled: mask 1 leaves B by C and mask 2 leaves A by C.
  // Both is the level of the address {-1, -1, 1}.
  const uint32_t A = 1, B = 2, Both = A | B;
  const int FirstA = Levels.FetchLevel(A, Top);
  Levels.FetchLevel(B, Top);
  const TLevelId Target = Levels.LevelIdOf(std::vector<int32_t>{-1, -1, 1}.data());
  ASSERT_EQ(Levels.LevelIdAt(FirstA).Mask, A);
  EXPECT_EQ(Levels.LevelIdAt(Levels.ChooseSource(Target)).Mask, A); // 4 cells each: the smaller identifier
  // Hiding a member empties the caches; with B's level smaller it is taken.
  F.View->DimensionState(0)->SetMemberVisible(1, false);
  // Both levels must be fetched again. With one member of A hidden, the level that totals B has 1
  // * 2 = 2 cells against 4 for the one that totals A, so size decides before the identifier does.
  Levels.FetchLevel(A, Top);
  Levels.FetchLevel(B, Top);
  EXPECT_EQ(Levels.LevelIdAt(Levels.ChooseSource(Target)).Mask, B);
  EXPECT_EQ(Levels.FetchLevel(Both, Top), Levels.FindLevel(Target));
  // This level totals no dimension, so no cached level is more detailed and the result is -1.
  EXPECT_EQ(Levels.ChooseSource(Levels.LevelIdOf(std::vector<int32_t>{1, 1, 1}.data())), -1); // from the base
}

TEST(Aggregation, CustomFunctionsGetTheCellsValues) {
  TViewFixture F(CasesCube({{3, 1, 2}, {5}}));
  F.View->FunctionDefs()->Add();
  F.View->FunctionDefs()->Add();
  std::vector<std::vector<double>> Seen;
  F.View->OnCalcAggregateFunction = [&](TObject *Sender, TFunction Fn, const TDoubleArray &Values, bool &Empty,
                                        double &Value) {
    EXPECT_EQ(Sender, &F.Grid);
    std::vector<double> V;
    for (int32_t I = 0; I < Values.Count(); ++I)
      V.push_back(Values.Items(I));
    Seen.push_back(V);
    Empty = Fn == stCustom2 && Values.Count() == 1;
    // The result shows which value came first and which function was asked for: 3 * 10 + 0 = 30
    // for stCustom1 and 31 for stCustom2.
    Value = Values.Items(0) * 10 + (Fn - stCustom1);
  };
  double V = 0;
  ASSERT_TRUE(F.Value({0}, 0, stCustom1, V));
  EXPECT_EQ(V, 30); // table order: 3 first
  ASSERT_TRUE(F.Value({0}, 0, stCustom2, V));
  EXPECT_EQ(V, 31);
  EXPECT_FALSE(F.Value({1}, 0, stCustom2, V)); // the handler emptied it
  // Two definitions were added, so stCustom3 has none. It still reports a value, unlike the cell
  // the handler emptied.
  ASSERT_TRUE(F.Value({0}, 0, stCustom3, V)); // beyond the definitions: 0
  EXPECT_EQ(V, 0);
  EXPECT_EQ(Seen.front(), (std::vector<double>{3, 1, 2}));
  // A visible median puts the values in value order.
  F.Summary(0)->FunctionMedian()->SetVisible(true);
  // Without clearing, front() would still be the call made before the median became visible.
  Seen.clear();
  ASSERT_TRUE(F.Value({0}, 0, stCustom1, V));
  EXPECT_EQ(V, 10);
  EXPECT_EQ(Seen.front(), (std::vector<double>{1, 2, 3}));
}

TEST(Aggregation, NaNValuesAreNoValue) {
  TViewFixture F(CasesCube({{1, NAN, 3}, {NAN}}));
  double V = 0;
  // The NaN is left out of the count and of the median, which is the middle of 1 and 3. A cell
  // holding nothing but NaN has no value, and the total is 1 + 3 = 4.
  ASSERT_TRUE(F.Value({0}, 0, stCount, V));
  EXPECT_EQ(V, 2);
  ASSERT_TRUE(F.Value({0}, 0, stMedian, V));
  EXPECT_EQ(V, 2);
  EXPECT_FALSE(F.Value({1}, 0, stSum, V));
  EXPECT_FALSE(F.Value({1}, 0, stMax, V));
  ASSERT_TRUE(F.Value({-1}, 0, stSum, V));
  EXPECT_EQ(V, 4);
}

TEST(Aggregation, SecondPassThatFindsOtherRowsRaises) {
  TViewFixture F(CasesCube({{1, 2}, {3}}));
  double V = 0;
  // This query must come before the change, since it sets the count of two rows for cell 0. Moving
  // row 2 from member 1 to member 0 then makes three, and asking for the minimum brings the
  // mismatch to light.
  ASSERT_TRUE(F.Value({0}, 0, stSum, V));
  // The facts change behind the view's back: the second pass counts three rows where the first counted two.
  F.Cube->FactTable()->SetMemberAt(2, 0, 0);
  EXPECT_EQ(ErrorOf([&] { F.Value({0}, 0, stMin, V); }), u"Internal calculating error"_qs);
}

} // namespace
