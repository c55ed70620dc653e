// The view model: the active list and its limits, moving dimensions and
// their events, the relay to the owner and the charts, update brackets, and
// its life with the cube's notifications.

#include "GridInfoTestUtil.h"

namespace {

// Flat dimensions of the given member counts (view size = members + "Others").
TSyntheticCube FlatCube(std::initializer_list<std::pair<int32_t, TDimGroup>> Dims, int32_t Rows = 0) {
  // Dimension ids follow the order of the list, whatever the area. Fact row R falls on member R %
  // Members of each dimension and carries the value R + 1, so the grand total is 1 + 2 + ... +
  // Rows. A dimension without members needs Rows 0, because the row function would otherwise take
  // a remainder by zero.
  TSyntheticCube C;
  int N = 0;
  for (auto [Members, Group] : Dims)
    C.Dims.push_back({QStringLiteral("D%1").arg(N++), Members, Group});
  C.Summaries = {u"V"_qs};
  C.Rows = Rows;
  // The list is captured by copy, after it has been filled: C is a local, and the function must
  // keep working once the cube has been handed on.
  C.Row = [Sizes = C.Dims](int32_t R, int32_t *M, double *V) {
    for (size_t D = 0; D < Sizes.size(); ++D)
      M[D] = R % Sizes[D].Members;
    V[0] = R + 1;
  };
  return C;
}

std::vector<int32_t> Ids(const TIntegerArray &A) { return Ints(A); }

// Restores the program's cursor hooks after a test that counts them.
struct THookCounter {
  int Begins = 0, Ends = 0;
  THookCounter() {
    // Both lambdas hold this, so the destructor puts empty hooks in their place. The tests declare
    // the counter before the fixture, which is therefore destroyed while the counter is still
    // alive.
    SetCubeUiHooks({[this] { ++Begins; }, [this] { ++Ends; }, {}, {}});
  }
  ~THookCounter() { SetCubeUiHooks({}); }
};

// In the mixed case the view sizes of dimensions 0 to 3 are 2, 6, 6 and 1. Sorting by falling size
// gives 1, 2, 0, 3: row dimension 1 stays before column dimension 2 on the tie, and page dimension
// 4 takes no part although it is the largest.
TEST(GridInfo, ActiveListPutsTheLargestViewFirstAndKeepsRowsBeforeColumnsOnEqualSizes) {
  struct TCase {
    const char *Name;
    TSyntheticCube Cube;
    std::vector<int32_t> Active;
  } Cases[] = {
      {"larger column first", FlatCube({{2, dgRow}, {4, dgCol}}), {1, 0}},
      {"equal sizes keep rows then columns", FlatCube({{3, dgCol}, {3, dgRow}, {3, dgRow}}), {1, 2, 0}},
      {"mixed", FlatCube({{1, dgRow}, {5, dgRow}, {5, dgCol}, {0, dgCol}, {7, dgPage}}), {1, 2, 0, 3}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TViewFixture F(C.Cube);
    EXPECT_EQ(Ids(F.View->ActiveDimensions()), C.Active);
    // Weights: the last active dimension counts by 1, each earlier one by the product of the later radixes.
    uint64_t Weight = 1;
    // The radix is the view size plus one. With 2 row members and 4 column members the view sizes
    // are 3 and 5: dimension 0 weighs 1, dimension 1 weighs 4, and the capacity is 4 * 6 = 24, the
    // value left in Weight after the loop.
    for (int I = F.View->ActiveCount() - 1; I >= 0; --I) {
      EXPECT_EQ(F.View->ActiveState(I)->DigitWeight(), Weight);
      Weight *= uint64_t(F.View->ActiveState(I)->ViewSize()) + 1;
    }
    EXPECT_EQ(F.View->Capacity(), Weight);
  }
}

TEST(GridInfo, LayoutChangeWithTheSameActiveListKeepsEveryLevel) {
  TViewFixture F(FlatCube({{5, dgRow}, {3, dgRow}, {2, dgCol}, {2, dgPage}, {2, dgPage}}, 30));
  TSummaryStates &Levels = *F.View->SummaryStates();
  ASSERT_GT(Levels.LevelCount(), 0); // the prefetch
  const TLevelId First = Levels.LevelIdAt(0);
  // The address is kept, not a copy of the keys: finding the same array after the moves shows that
  // the level itself was kept, whereas equal contents could also come from a new computation.
  const TInt64Array *Keys = &Levels.LevelKeys(0);
  F.View->MoveDim(1, dgRow, 0);                                   // rows become 1, 0: still 0 first by size
  F.View->MoveDim(4, dgPage, 0);                                  // within the page area
  EXPECT_EQ(Ids(F.View->RowDimensions()), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(Ids(F.View->PageDimensions()), (std::vector<int32_t>{4, 3}));
  ASSERT_GE(Levels.FindLevel(First), 0); // kept (the prefetch of the new first row may add levels)
  EXPECT_EQ(&Levels.LevelKeys(Levels.FindLevel(First)), Keys);
  // Another active list: the levels cached for the old weights are gone.
  const uint64_t OldTop = Levels.LevelIdAt(0).Offset;
  // Dimension 3 has the same view size as column 2 and goes after it, so it becomes the last
  // digit, with radix 4. The weights 20, 4, 1 of dimensions 0, 1, 2 become 80, 16, 4, and keys
  // made with the old ones no longer address the same cells.
  F.View->MoveDim(3, dgCol, 1);
  EXPECT_EQ(Ids(F.View->ActiveDimensions()), (std::vector<int32_t>{0, 1, 2, 3}));
  ASSERT_GT(Levels.LevelCount(), 0);
  for (int I = 0; I < Levels.LevelCount(); ++I)
    EXPECT_NE(Levels.LevelIdAt(I).Offset, OldTop);
}

TEST(GridInfo, ActiveDimensionCountAndCapacityLimits) {
  // Dimensions 0..31 of one member on the rows, 32 large and 33 small in the page area.
  TSyntheticCube C;
  // One member gives radix 3, so 32 such dimensions need 3^32, about 1.9e15, which fits. Dimension
  // 32 has radix 65537: even with only 31 small ones the product is about 4.0e19, more than the
  // 1.8e19 that 64 bits can hold. Dimension 33 is small so that it breaks the count alone.
  for (int D = 0; D < 34; ++D)
    C.Dims.push_back({QStringLiteral("D%1").arg(D), D == 32 ? 65535 : 1, D < 32 ? dgRow : dgPage});
  C.Summaries = {u"V"_qs};
  C.Row = [](int32_t, int32_t *, double *) {};
  TViewFixture F(C);
  ASSERT_EQ(F.View->ActiveCount(), 32);
  const QString TooMany = u"Too much dimensions. There cannot be more than 32 active dimensions in the grid."_qs;
  const QString TooLarge =
      u"Too large cube active capacity. Decrease the number of active dimensions or dimension capacity."_qs;
  struct TCase {
    const char *Name;
    std::function<void()> Act;
    QString Error;
  } Cases[] = {
      {"a 33rd active dimension", [&] { F.View->MoveDim(33, dgRow, 0); }, TooMany},
      {"capacity is checked before the count", [&] { F.View->MoveDim(32, dgCol, 0); }, TooLarge},
      {"checking 33 ids", [&] {
         // Ids 0 to 32 take in the large dimension, so this set breaks both limits.
         // CheckDimensionCount reports the count, while the move above, which breaks both as well,
         // reports the capacity.
         TIntegerArray A;
         for (int D = 0; D < 33; ++D)
           A.Add(D);
         F.View->CheckDimensionCount(A);
       }, TooMany},
      {"checking a set that overflows", [&] {
         TIntegerArray A;
         A.Add(32);
         for (int D = 0; D < 31; ++D)
           A.Add(D);
         F.View->CheckDimensionCount(A);
       }, TooLarge},
      {"32 that fit", [&] {
         TIntegerArray A;
         for (int D = 0; D < 32; ++D)
           A.Add(D);
         F.View->CheckDimensionCount(A);
       }, u"<no error>"_qs},
  };
  for (const TCase &K : Cases) {
    SCOPED_TRACE(K.Name);
    EXPECT_EQ(ErrorOf(K.Act), K.Error);
    EXPECT_EQ(F.View->ActiveCount(), 32); // a refused move leaves the layout
    // A level above 0 would mean that the refused move left its update bracket open.
    EXPECT_EQ(F.View->UpdateLevel(), 0);
  }
  // Making room, a 32nd active dimension is allowed.
  F.View->MoveDim(0, dgPage, 0);
  // Dimension 0 has to leave first: with it still active this would be the 33rd and be refused, as
  // in the first case.
  F.View->MoveDim(33, dgCol, 0);
  EXPECT_EQ(F.View->ActiveCount(), 32);
  EXPECT_EQ(F.View->ActivePosition(33) >= 0, true);
}

TEST(GridInfo, ALayoutOf33ActiveDimensionsClosesTheCube) {
  THookCounter Hooks;
  TSyntheticCube C;
  for (int D = 0; D < 33; ++D)
    C.Dims.push_back({QStringLiteral("D%1").arg(D), 1, dgRow});
  C.Summaries = {u"V"_qs};
  C.Row = [](int32_t, int32_t *, double *) {};
  // The fixture starts without data, so the layout arrives through loading and there is no earlier
  // one to return to, unlike with a refused move. The cube ends closed and the view has no
  // dimension states.
  TViewFixture F;
  EXPECT_EQ(ErrorOf([&] { C.LoadInto(*F.Cube); }),
            u"Too much dimensions. There cannot be more than 32 active dimensions in the grid."_qs);
  EXPECT_FALSE(F.Cube->Active());
  EXPECT_FALSE(F.View->IsActive());
  EXPECT_EQ(F.View->DimensionStates(), nullptr);
  EXPECT_EQ(F.View->UpdateLevel(), 0);
  EXPECT_EQ(Hooks.Begins, Hooks.Ends);
}

TEST(GridInfo, MovingADimensionFiresItsEventsUnlessRefusedOrInPlace) {
  struct TCase {
    const char *Name;
    int Dim;
    TDimGroup Group;
    int Index;
    bool VetoMove, VetoPivot;
    std::vector<int32_t> Rows, Columns, Page;
    QStringList Events;
  } Cases[] = {
      {"onto its own place", 0, dgRow, 0, false, false, {0, 1}, {2}, {3}, {}},
      {"refused by BeforeMoveDim", 0, dgCol, 0, true, false, {0, 1}, {2}, {3}, {u"BeforeMoveDim"_qs, u"BeforePivot 0"_qs}},
      {"refused by BeforePivot", 3, dgRow, 1, false, true, {0, 1}, {2}, {3}, {u"BeforeMoveDim"_qs, u"BeforePivot 1"_qs}},
      {"to the columns", 0, dgCol, 0, false, false, {1}, {0, 2}, {3},
       {u"BeforeMoveDim"_qs, u"BeforePivot 1"_qs, u"AfterMoveDim"_qs, u"AfterPivot 0"_qs}},
      {"within the rows past its own place", 0, dgRow, 2, false, false, {1, 0}, {2}, {3},
       {u"BeforeMoveDim"_qs, u"BeforePivot 1"_qs, u"AfterMoveDim"_qs, u"AfterPivot 0"_qs}},
      {"out of the page area, index beyond the end", 3, dgRow, 9, false, false, {0, 1, 3}, {2}, {},
       {u"BeforeMoveDim"_qs, u"BeforePivot 1"_qs, u"AfterMoveDim"_qs, u"AfterPivot 0"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Dimensions 0 and 1 are rows, 2 is the column, 3 the page. The index is counted with the
    // dimension still in its place: 2 in {0, 1} means behind 1 and gives {1, 0}. An index of 9
    // ends up as the last place of the area.
    TViewFixture F(FlatCube({{2, dgRow}, {2, dgRow}, {2, dgCol}, {2, dgPage}}, 4));
    DeliverRelays();
    F.Grid.Relays.clear();
    QStringList Events;
    F.View->BeforeMoveDim = [&](TObject *Sender, int DimID, TDimGroup Group, int Index, bool &Allow) {
      EXPECT_EQ(Sender, &F.Grid);
      EXPECT_EQ(std::tuple(DimID, Group, Index), std::tuple(C.Dim, C.Group, C.Index));
      Events << u"BeforeMoveDim"_qs;
      Allow = !C.VetoMove;
    };
    F.View->BeforePivot = [&](TObject *, TPivotEventArgs &A) {
      EXPECT_EQ(A.DimState, F.View->DimensionState(C.Dim));
      EXPECT_EQ(std::tuple(A.TargetGroup, A.TargetPosition), std::tuple(C.Group, C.Index));
      // Allow is noted as it arrives: 0 shows that BeforeMoveDim has already refused, yet
      // BeforePivot is raised all the same. The next line can only narrow it, so an earlier
      // refusal stands.
      Events << QStringLiteral("BeforePivot %1").arg(A.Allow);
      A.Allow = A.Allow && !C.VetoPivot;
    };
    F.View->AfterMoveDim = [&](TObject *, int, TDimGroup, int) { Events << u"AfterMoveDim"_qs; };
    F.View->AfterPivot = [&](TObject *, TPivotEventArgs &A) { Events << QStringLiteral("AfterPivot %1").arg(int(A.Action)); };
    F.View->MoveDim(C.Dim, C.Group, C.Index);
    EXPECT_EQ(Events, C.Events);
    EXPECT_EQ(Ids(F.View->RowDimensions()), C.Rows);
    EXPECT_EQ(Ids(F.View->ColumnDimensions()), C.Columns);
    EXPECT_EQ(Ids(F.View->PageDimensions()), C.Page);
    DeliverRelays();
    // Only a completed move logs four events; a refused one stops at two and a move in place logs
    // none. So just the completed ones relay, once, with code 1.
    EXPECT_EQ(F.Grid.Relays, C.Events.size() > 2 ? std::vector<quintptr>{1} : std::vector<quintptr>{});
  }
}

TEST(GridInfo, RelayReachesTheOwnerAndEveryChartInOrder) {
  TViewFixture F(FlatCube({{2, dgRow}, {2, dgCol}, {2, dgPage}}, 4));
  DeliverRelays();
  F.Grid.Relays.clear();
  TRelayRecorder First, Second;
  F.View->AddChart(&First);
  EXPECT_EQ(First.Relays, std::vector<quintptr>{0}); // at once, without the event loop
  const quintptr Scroll = 1u << 31, Cell = 1u << 30;
  F.View->SetWordWrap(true);
  F.View->SetSubLevelDepth(1);
  // Second joins after two changes whose relays are still queued. It gets its 0 at once but
  // neither of those two later: the receivers are the charts registered when a change is made.
  F.View->AddChart(&Second);
  F.View->MoveDim(2, dgRow, 0);
  F.View->DimensionState(0)->SetDisplayName(u"Renamed"_qs);
  F.View->DimensionState(0)->SetMemberVisible(1, false);
  DeliverRelays();
  // One relay per call, in call order and never merged: word wrap 2 with the scroll flag,
  // sub-level depth 10, the move 1, display name 2 with both flags, member visibility 8.
  EXPECT_EQ(F.Grid.Relays, (std::vector<quintptr>{2 | Scroll, 10, 1, 2 | Scroll | Cell, 8}));
  EXPECT_EQ(First.Relays, (std::vector<quintptr>{0, 2 | Scroll, 10, 1, 2 | Scroll | Cell, 8}));
  EXPECT_EQ(Second.Relays, (std::vector<quintptr>{0, 1, 2 | Scroll | Cell, 8}));
  // A relay whose receiver or view is gone is dropped.
  {
    TRelayRecorder Gone;
    F.View->AddChart(&Gone);
    F.View->SetWordWrap(false);
  }
  F.View->RemoveChart(&First);
  F.View->SetSubLevelDepth(2);
  // Relays for the owner are still queued here. The recorders are cleared before DeliverRelays, so
  // anything found in them afterwards would have come from the deleted view.
  delete F.View;
  F.View = nullptr;
  F.Grid.Relays.clear();
  First.Relays.clear();
  DeliverRelays();
  EXPECT_TRUE(F.Grid.Relays.empty());
  EXPECT_TRUE(First.Relays.empty());
}

TEST(GridInfo, ABracketLeftByAnExceptionRestoresTheCursorAndTheLevel) {
  THookCounter Hooks;
  TViewFixture F(FlatCube({{2, dgRow}}, 2));
  DeliverRelays();
  F.Grid.Relays.clear();
  // Building the fixture can run brackets of its own; the counts start again here so that the 1
  // expected below belongs to the failing brackets alone.
  Hooks.Begins = Hooks.Ends = 0;
  EXPECT_EQ(ErrorOf([&] {
              // Inner is unwound before Outer. Only the outermost bracket calls the cursor hooks,
              // hence one begin and one end for two levels, and a bracket left by an exception
              // posts no relay.
              TGridUpdate Outer(F.View, TViewChange::Relayout);
              TGridUpdate Inner(F.View, TViewChange::Relayout);
              throw Exception(u"failed"_qs);
            }),
            u"failed"_qs);
  EXPECT_EQ(F.View->UpdateLevel(), 0);
  EXPECT_EQ(Hooks.Begins, 1);
  EXPECT_EQ(Hooks.Ends, 1);
  DeliverRelays();
  EXPECT_TRUE(F.Grid.Relays.empty());
  // The next bracket works as usual.
  F.View->SetWordWrap(true);
  DeliverRelays();
  EXPECT_EQ(F.Grid.Relays.size(), 1);
  EXPECT_EQ(Hooks.Begins, 2);
  EXPECT_EQ(Hooks.Ends, 2);
}

TEST(GridInfo, WithoutActiveDimensionsTheOneCellIsTheGrandTotal) {
  TViewFixture F(FlatCube({{3, dgRow}, {2, dgCol}}, 5));
  F.View->MoveDim(0, dgPage, 0);
  F.View->MoveDim(1, dgPage, 0);
  ASSERT_EQ(F.View->ActiveCount(), 0);
  double V = 0;
  // With nothing active the address has no digits: the key is 0 and the only cell sums all five
  // facts to 15.
  ASSERT_TRUE(F.Value({}, 0, stSum, V));
  EXPECT_EQ(V, 1 + 2 + 3 + 4 + 5);
  EXPECT_EQ(F.View->CellKey(nullptr), 0u);
}

TEST(GridInfo, FollowsTheCubesNotifications) {
  TViewFixture F;
  QList<int> Inits;
  F.View->OnInitPivotState = [&](TObject *Sender, TInitPivotStateArgs &) { Inits << (Sender == &F.Grid); };
  // Restored from a stream: the settings are made from the summaries.
  F.View->SummarySettings()->Add()->SetFormula(u"1"_qs); // a calculated summary is dropped with the rest
  FlatCube({{2, dgRow}}, 3).LoadInto(*F.Cube);
  ASSERT_TRUE(F.View->IsActive());
  ASSERT_EQ(F.View->SummarySettings()->Count(), 1);
  EXPECT_EQ(F.Summary(0)->FieldName(), u"V"_qs);
  // A missing setting is made again by a full rebuild.
  F.View->SummarySettings()->Delete(0);
  F.View->Rebuild(true);
  ASSERT_EQ(F.View->SummarySettings()->Count(), 1);
  double V = 0;
  EXPECT_TRUE(F.Value({-1}, 0, stSum, V));
  EXPECT_EQ(V, 6);
  DeliverRelays();
  F.Grid.Relays.clear();
  // Closed: everything the view read is let go; opened again by loading: OnInitPivotState is not
  // raised for a load (code 3), only for activation.
  F.Cube->SetActive(false);
  EXPECT_FALSE(F.View->IsActive());
  EXPECT_EQ(F.View->SummaryStates(), nullptr);
  EXPECT_TRUE(Inits.isEmpty());
  DeliverRelays();
  EXPECT_EQ(F.Grid.Relays, std::vector<quintptr>{0});
  // A cube that goes away leaves the view inactive.
  FlatCube({{2, dgRow}}, 3).LoadInto(*F.Cube);
  // The cube goes first here, while the view is still alive; the pointer is cleared so that the
  // fixture no longer refers to it.
  delete F.Cube;
  F.Cube = nullptr;
  EXPECT_FALSE(F.View->IsActive());
  EXPECT_EQ(F.View->DimensionStates(), nullptr);
}

TEST(GridInfo, CalculatedSummariesReadTheViewsCells) {
  TViewFixture F(FlatCube({{2, dgRow}}, 3)); // member 0: rows 1 and 3, member 1: row 2
  TSummaryInfo *Double = F.View->SummarySettings()->Add();
  Double->SetFieldName(u"Double"_qs);
  Double->SetDisplayName(u"Double"_qs);
  Double->SetFormula(u"\"V\" * 2"_qs);
  TIntegerArray Address;
  Address.Add(0);
  double V = 0;
  // Address 0 sums the facts 1 and 3, and the formula doubles the 4 to 8. The total, address -1,
  // gives (1 + 2 + 3) * 2 = 12.
  ASSERT_TRUE(Double->GetValue(&Address, stSum, V));
  EXPECT_EQ(V, 8);
  Address.SetItems(0, -1);
  ASSERT_TRUE(Double->GetValue(&Address, stSum, V));
  EXPECT_EQ(V, 12);
}

TEST(GridInfo, OnInitPivotStateFollowsActivation) {
  TComponent Owner;
  auto *Fact = MakeTable(&Owner, u"Facts"_qs, {{u"Region", ftWideString}, {u"Amount", ftFloat}},
                         {{u"a", 1.0}, {u"b", 2.0}});
  TViewFixture F;
  F.Cube->SetDataSet(Fact);
  AddItem(*F.Cube, u"Region"_qs, ftWideString, dsDimension);
  AddItem(*F.Cube, u"Amount"_qs, ftFloat, dsSummary);
  int Inits = 0;
  F.View->OnInitPivotState = [&](TObject *Sender, TInitPivotStateArgs &Args) {
    EXPECT_EQ(Sender, &F.Grid);
    EXPECT_EQ(Args.Stream, nullptr);
    ++Inits;
  };
  // Relays of the setup are delivered and dropped first, or they would mix with the 0 and 12 that
  // activation sends.
  DeliverRelays();
  F.Grid.Relays.clear();
  F.Cube->SetActive(true);
  EXPECT_EQ(Inits, 1);
  ASSERT_NE(F.View->InitPivotStateArgs(), nullptr);
  DeliverRelays();
  EXPECT_EQ(F.Grid.Relays, (std::vector<quintptr>{0, 12}));
}

TEST(GridInfo, HiddenMembersAndGroupsSurviveRefreshingTheFacts) {
  TComponent Owner;
  auto *Fact = MakeTable(&Owner, u"Facts"_qs, {{u"Region", ftWideString}, {u"Amount", ftFloat}},
                         {{u"a", 1.0}, {u"b", 2.0}, {u"c", 4.0}, {u"d", 8.0}});
  TViewFixture F;
  F.Cube->SetDataSet(Fact);
  AddItem(*F.Cube, u"Region"_qs, ftWideString, dsDimension);
  AddItem(*F.Cube, u"Amount"_qs, ftFloat, dsSummary);
  F.Cube->SetActive(true);
  TDimensionState *Region = F.View->DimensionState(0);
  // PositionOfMember turns a member id into its present position; it is asked afresh for each call
  // because hiding and grouping can move members in the view.
  Region->SetMemberVisible(Region->PositionOfMember(1), false);                       // b hidden
  Region->MoveMemberToGroup(Region->PositionOfMember(2), Region->AddGroup(u"CD"_qs)); // c grouped
  Region = F.View->DimensionState(0);
  Region->MoveMemberToGroup(Region->PositionOfMember(3), 1);                          // d too
  // The refresh meets both kinds of new fact: e is a new member and gets id 4, while c already
  // sits in the group CD and must add to it.
  Fact->AppendRecord({u"e"_qs, 16.0});
  Fact->AppendRecord({u"c"_qs, 32.0});
  DeliverRelays();
  F.Grid.Relays.clear();
  F.Cube->RefreshFactTable();
  Region = F.View->DimensionState(0);
  EXPECT_FALSE(Region->IsMemberVisible(Region->PositionOfMember(1)));
  EXPECT_TRUE(Region->IsMemberVisible(Region->PositionOfMember(4))); // new since: visible
  ASSERT_EQ(Region->GroupCount(), 2);
  const int Group = Region->Groups(1)->Position;
  EXPECT_EQ(Region->MemberAt(Region->ParentPosition(Region->PositionOfMember(2)))->Caption, u"CD"_qs);
  double V = 0;
  ASSERT_TRUE(F.Value({Group}, 0, stSum, V));
  EXPECT_EQ(V, 4 + 8 + 32);
  ASSERT_TRUE(F.Value({-1}, 0, stSum, V));
  // The hidden b keeps its 2 out of the total of 61, while the new e counts with 16.
  EXPECT_EQ(V, 1 + 4 + 8 + 16 + 32);
  DeliverRelays();
  // The shift binds tighter than the or, so the value is code 0 with bit 30 set, the flag called
  // Cell in the relay test.
  EXPECT_EQ(F.Grid.Relays, std::vector<quintptr>{0 | 1u << 30});
}

} // namespace
