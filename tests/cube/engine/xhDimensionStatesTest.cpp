// Dimension states: the member view of a hierarchy, member orders, hiding,
// groups, change batches and the codes they relay, member snapshots and
// their re-application, the value sort and the coloured cells.

#include "GridInfoTestUtil.h"

#include "cube/engine/xhSaveMember.h"

namespace {

// 0 World > 1 Europe > 2 Poland; 0 > 3 Asia; 4 Moon.
TSyntheticDim Places(TDimGroup Group = dgRow) {
  // The parent list is matched to the captions by index, with -1 for a top-level member: entry 2
  // is 1, so Poland hangs under Europe. The tests below rely on these indices and on this order.
  return {u"Place"_qs, 5, Group, {-1, 0, 1, 0, -1}, dsDatabase, {u"World"_qs, u"Europe"_qs, u"Poland"_qs, u"Asia"_qs, u"Moon"_qs}};
}

// Builds a cube in which each fact row carries the value 1 and goes to member R % Members of each
// dimension. With five rows over the five places each place gets one fact, so a count tells how
// many places a cell covers. Zero rows give a cube with members but no facts.
TSyntheticCube CubeOf(std::vector<TSyntheticDim> Dims, int32_t Rows = 0) {
  TSyntheticCube C;
  C.Dims = std::move(Dims);
  C.Summaries = {u"V"_qs};
  C.Rows = Rows;
  // The closure takes its own copy of the dimensions, so it does not depend on C once C is
  // returned. It copies from C.Dims because the parameter has been moved from by now.
  C.Row = [Sizes = C.Dims](int32_t R, int32_t *M, double *V) {
    // The remainder wraps round: four rows over a dimension of two members give 0, 1, 0, 1. A
    // dimension without members would divide by zero here as soon as there is a row.
    for (size_t D = 0; D < Sizes.size(); ++D)
      M[D] = R % Sizes[D].Members;
    V[0] = 1;
  };
  return C;
}

// Items(I) is the view position shown at place I, so the captions come out as displayed and not in
// the order of the view.
QStringList CaptionsInDisplayOrder(const TDimensionState &S) {
  QStringList L;
  for (int32_t I = 0; I < S.DisplayOrder().Count(); ++I)
    L << S.GetMemberCaption(S.DisplayOrder().Items(I));
  return L;
}

TEST(DimensionStates, MemberViewOfAHierarchy) {
  TViewFixture F(CubeOf({Places()}));
  const TDimensionState &S = *F.View->DimensionState(0);
  // Five members and the group "Others", which takes the last position, 5.
  ASSERT_EQ(S.ViewSize(), 6);
  QStringList Captions;
  std::vector<int> Parents, Levels;
  for (int P = 0; P < S.ViewSize(); ++P) {
    Captions << S.GetMemberCaption(P);
    Parents.push_back(S.ParentPosition(P));
    Levels.push_back(S.GetMemberLevel(P));
  }
  EXPECT_EQ(Captions, (QStringList{u"World"_qs, u"Europe"_qs, u"Poland"_qs, u"Asia"_qs, u"Moon"_qs, u"Others"_qs}));
  EXPECT_EQ(Parents, (std::vector<int>{-1, 0, 1, 0, -1, -1}));
  EXPECT_EQ(Levels, (std::vector<int>{1, 2, 3, 2, 1, 1}));
  EXPECT_EQ(S.TopLevelPositions(), (std::vector<int32_t>{0, 4, 5}));
  EXPECT_EQ(S.ChildCount(0), 2);
  // Children are counted from 0 and given as view positions: the second child of World is Asia at
  // 3, because position 2 belongs to Poland, a grandchild.
  EXPECT_EQ(S.ChildPosition(0, 1), 3);
  EXPECT_EQ(S.Depth(), 3);
  // "Others" is the first group, also with no member in it.
  ASSERT_EQ(S.GroupCount(), 1);
  EXPECT_EQ(S.Groups(0)->Index, TDimensionState::DefaultGroupIndex);
  EXPECT_EQ(S.Groups(0)->Position, 5);
  EXPECT_TRUE(S.IsDescendant(2, 0));
  // A member does not count as its own descendant.
  EXPECT_FALSE(S.IsDescendant(0, 0));
  EXPECT_FALSE(S.IsDescendant(3, 1));
  EXPECT_EQ(S.PositionOfFullName(u"[World].[Europe].[Poland]"_qs), 2);
  // PositionOfName takes the bracketed name without its path and minds the case, while FindByName
  // for dimensions further down does not.
  EXPECT_EQ(S.PositionOfName(u"[Asia]"_qs), 3);
  EXPECT_EQ(S.PositionOfName(u"[asia]"_qs), -1);
  EXPECT_EQ(F.View->DimensionStates()->FindByName(u"PLACE"_qs), &S);
  EXPECT_EQ(F.View->DimensionStates()->FindByName(u"Time"_qs), nullptr);
}

// When the named attribute does not exist, the captions fall back to the keys, integer or string,
// and not to the dimension's own captions: "Missing" turns Ala and Ola into 7 and 9. The group
// keeps its caption in each case.
TEST(DimensionStates, DisplayAttributeGivesTheCaptions) {
  struct TCase {
    const char *Name;
    TSyntheticDim Dim;
    QString Attribute;
    QStringList Captions;
  } Cases[] = {
      {"an attribute with values", {u"K"_qs, 2, dgRow, {}, dsDatabase, {u"Ala"_qs, u"Ola"_qs}, {7, 9}}, u"Short"_qs, {u"A"_qs, u"O"_qs}},
      {"no such attribute, integer keys", {u"K"_qs, 2, dgRow, {}, dsDatabase, {u"Ala"_qs, u"Ola"_qs}, {7, 9}}, u"Missing"_qs, {u"7"_qs, u"9"_qs}},
      {"no such attribute, string keys", {u"K"_qs, 2, dgRow, {}, dsDatabase, {}, {}, taLast, {}, true, {u"k1"_qs, u"k2"_qs}}, u"Missing"_qs, {u"k1"_qs, u"k2"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TViewFixture F(CubeOf({C.Dim}));
    TWideStringArray *Short = F.Cube->Dimensions()->Items(0)->Attributes.AddAttribute(u"Short"_qs);
    // Values are added in member order, so "A" belongs to member 0 and "O" to member 1.
    Short->Add(u"A"_qs);
    Short->Add(u"O"_qs);
    TDimensionState &S = *F.View->DimensionState(0);
    S.SetDisplayAttribute(C.Attribute, false);
    EXPECT_EQ(S.DisplayAttribute(), C.Attribute);
    // The same attribute is set a second time with the other flag; the captions are checked after
    // this call, the attribute's name already after the first.
    S.SetDisplayAttribute(C.Attribute, true);
    EXPECT_EQ((QStringList{S.GetMemberCaption(0), S.GetMemberCaption(1), S.GetMemberCaption(2)}),
              (QStringList{C.Captions[0], C.Captions[1], u"Others"_qs}));
  }
}

// For the sorts by name the Lookup flag decides what is compared: captions when it is set, integer
// keys when it is not. "Others" is placed among the captions as an ordinary caption, but stands
// first in the database and key orders, also in the descending one.
TEST(DimensionStates, MemberOrderBySortType) {
  const QStringList Captions{u"b"_qs, u"Ą"_qs, u"a"_qs, u"B"_qs, u"c"_qs};
  struct TCase {
    const char *Name;
    TDimSortType Sort;
    bool Lookup;
    bool Handler;
    QStringList Expected;
  } Cases[] = {
      {"database order, groups first", dsDatabase, false, false, {u"Others"_qs, u"Ą"_qs, u"B"_qs, u"b"_qs, u"c"_qs, u"a"_qs}},
      {"captions with case, Polish letters", dsNameAsc, true, false, {u"a"_qs, u"Ą"_qs, u"b"_qs, u"B"_qs, u"c"_qs, u"Others"_qs}},
      {"captions descending", dsNameDesc, true, false, {u"Others"_qs, u"c"_qs, u"B"_qs, u"b"_qs, u"Ą"_qs, u"a"_qs}},
      {"integer keys, groups first", dsNameAsc, false, false, {u"Others"_qs, u"Ą"_qs, u"B"_qs, u"b"_qs, u"c"_qs, u"a"_qs}},
      {"integer keys descending, groups first", dsNameDesc, false, false, {u"Others"_qs, u"a"_qs, u"c"_qs, u"b"_qs, u"B"_qs, u"Ą"_qs}},
      {"custom without a handler: the view order", dsCustom, false, false, {u"b"_qs, u"Ą"_qs, u"a"_qs, u"B"_qs, u"c"_qs, u"Others"_qs}},
      {"custom: the handler's order", dsCustom, false, true, {u"Others"_qs, u"c"_qs, u"B"_qs, u"b"_qs, u"Ą"_qs, u"a"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSyntheticDim D{u"Letter"_qs, 5, dgRow, {}, dsDatabase, Captions, {30, 10, 50, 20, 40}};
    // Entry by entry these are the database places of the captions: Ą 1, B 2, b 3, c 4, a 5. The
    // keys 10 to 50 rank the members the same way, which is why the database case and the
    // ascending key case expect the same list.
    D.DBOrder = {3, 1, 5, 2, 4};
    D.Lookup = C.Lookup;
    TViewFixture F(CubeOf({D}));
    if (C.Handler)
      F.View->OnCompareDimensionMembers = [](TObject *, TDimensionState *S, int A, int B) {
        // Negating the caption comparison reverses the order, so the result differs from both the
        // view order and the ascending captions and shows that the handler was used.
        return -CompareMembersByCaption(S, A, B);
      };
    TDimensionState &S = *F.View->DimensionState(0);
    S.SetSortType(C.Sort);
    EXPECT_EQ(CaptionsInDisplayOrder(S), C.Expected);
    for (int32_t I = 0; I < S.DisplayOrder().Count(); ++I)
      EXPECT_EQ(S.Rank(S.DisplayOrder().Items(I)), I);
  }
}

// The handler compares captions alone, yet the result is sorted within each level: Moon, Others,
// World, then Asia, Europe, then Poland. By captions alone Asia would come first.
TEST(DimensionStates, CustomOrderGoesByLevelFirst) {
  TViewFixture F(CubeOf({Places()}));
  F.View->OnCompareDimensionMembers = [](TObject *, TDimensionState *S, int A, int B) {
    return CompareMembersByCaption(S, A, B);
  };
  TDimensionState &S = *F.View->DimensionState(0);
  S.SetSortType(dsCustom);
  EXPECT_EQ(CaptionsInDisplayOrder(S),
            (QStringList{u"Moon"_qs, u"Others"_qs, u"World"_qs, u"Asia"_qs, u"Europe"_qs, u"Poland"_qs}));
}

// Positions 0 to 2 are the months with keys 7, 9 and 8; position 3 is the group "Others". Styczeń
// against luty tells the month order from the caption order, since by caption luty comes first.
TEST(DimensionStates, ComparisonsForCustomOrders) {
  TViewFixture F(CubeOf({{u"Month"_qs, 3, dgRow, {}, dsDatabase, {u"marzec"_qs, u"Styczeń"_qs, u"luty"_qs}, {7, 9, 8}}}));
  const TDimensionState *S = F.View->DimensionState(0);
  struct TCase {
    const char *Name;
    int (*Compare)(const TDimensionState *, int, int);
    int A, B, Sign;
  } Cases[] = {
      {"month names", CompareMembersByMonth, 1, 2, -1},
      {"month names, not a month first", CompareMembersByMonth, 3, 0, -1},
      {"captions", CompareMembersByCaption, 2, 0, -1},
      {"key ascending", CompareMembersByOrder, 0, 2, -1},
      {"key descending", CompareMembersByOrderDesc, 0, 2, 1},
      {"a group before a member", CompareMembersByOrderDesc, 3, 0, -1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const int R = C.Compare(S, C.A, C.B);
    // A comparison may return any positive or negative number, so it is reduced to -1, 0 or 1
    // before it is checked.
    EXPECT_EQ((R > 0) - (R < 0), C.Sign);
    // Swapping the arguments must flip the sign; an order that broke this could not be used for
    // sorting.
    const int Back = C.Compare(S, C.B, C.A);
    EXPECT_EQ((Back > 0) - (Back < 0), -C.Sign);
  }
}

TEST(DimensionStates, HidingAMemberHidesItsDescendants) {
  TViewFixture F(CubeOf({Places()}, 5));
  TDimensionState &S = *F.View->DimensionState(0);
  std::vector<int> Pivots;
  F.View->AfterPivot = [&](TObject *, TPivotEventArgs &A) {
    EXPECT_EQ(A.Action, TPivotAction::MemberVisibility);
    EXPECT_EQ(A.DimState, &S);
    Pivots.push_back(A.MemberPosition);
  };
  auto Visible = [&S] {
    std::vector<bool> V;
    for (int P = 0; P < S.ViewSize(); ++P)
      V.push_back(S.IsMemberVisible(P));
    return V;
  };
  S.SetMemberVisible(1, false); // Europe and Poland
  // Hiding position 1 clears 1 and 2, while World above and its sibling branch Asia stay visible.
  EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false, true, true, true}));
  EXPECT_TRUE(S.HasHiddenMembers());
  S.SetMemberVisible(1, false); // no change, no event
  S.SetMemberVisible(2, true);  // Poland shown, Europe still hidden: Poland is not included
  EXPECT_TRUE(S.IsMemberVisible(2));
  EXPECT_FALSE(S.IsIncluded(2));
  S.SetMemberVisible(1, true);
  EXPECT_EQ(Visible(), std::vector<bool>(6, true));
  EXPECT_FALSE(S.HasHiddenMembers());
  // Three events for four calls, as the repeated hiding raised none. Each carries the position
  // that was passed in: hiding Europe reports 1 and adds no event for Poland.
  EXPECT_EQ(Pivots, (std::vector<int>{1, 2, 1}));
  S.SetMemberVisible(0, false);
  F.View->ShowAllMembers(&S);
  EXPECT_EQ(Visible(), std::vector<bool>(6, true));
}

// Several changes made in one batch end in at most one relayed code, which has to cover them all.
// Dimension 0 lies in the rows, 1 in the columns and 2 on the page.
TEST(DimensionStates, ChangeBatchesRelayOneCode) {
  const quintptr Keep = 1u << 31 | 1u << 30;
  struct TCase {
    const char *Name;
    std::function<void(TDimensionStates &)> Change;
    std::vector<quintptr> Relays;
  } Cases[] = {
      {"display name", [](TDimensionStates &S) { S.Items(0)->SetDisplayName(u"X"_qs); }, {2 | Keep}},
      {"total appearance", [](TDimensionStates &S) { S.Items(1)->SetTotalAppearance(taFirst); }, {11}},
      {"a row dimension's order", [](TDimensionStates &S) { S.Items(0)->SetSortType(dsNameAsc); }, {4}},
      {"a column dimension's order", [](TDimensionStates &S) { S.Items(1)->SetSortType(dsNameDesc); }, {5}},
      {"both areas' orders", [](TDimensionStates &S) {
         // Codes 4 and 5 of the single changes merge into 7 and are not relayed one after the
         // other.
         S.Items(0)->SetSortType(dsNameAsc);
         S.Items(1)->SetSortType(dsNameAsc);
       }, {7}},
      {"a page dimension's order only", [](TDimensionStates &S) { S.Items(2)->SetSortType(dsNameAsc); }, {}},
      {"a page order and a name", [](TDimensionStates &S) {
         S.Items(2)->SetSortType(dsNameAsc);
         S.Items(2)->SetDisplayName(u"Y"_qs);
       }, {2 | Keep}},
      {"total appearance with an order rebuilds the trees", [](TDimensionStates &S) {
         // The code of the total appearance, 11, covers the 4 that the order alone would give.
         S.Items(0)->SetTotalAppearance(taInvisible);
         S.Items(0)->SetSortType(dsNameAsc);
       }, {11}},
      {"visibility with everything else", [](TDimensionStates &S) {
         // Code 8 wins over 11 and 5, even though the hidden member is in a page dimension.
         S.Items(2)->SetMemberVisible(0, false);
         S.Items(0)->SetTotalAppearance(taFirst);
         S.Items(1)->SetSortType(dsNameAsc);
       }, {8}},
      {"properties", [](TDimensionStates &S) { S.Items(0)->NotifyPropertiesChanged(); }, {8}},
      {"nothing", [](TDimensionStates &) {}, {}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TViewFixture F(CubeOf({{u"R"_qs, 2, dgRow}, {u"C"_qs, 2, dgCol}, {u"P"_qs, 2, dgPage}}, 4));
    // Relays left over from building the view are delivered and dropped first, so that the list
    // holds what the batch causes and nothing else.
    DeliverRelays();
    F.Grid.Relays.clear();
    {
      // The inner block ends the batch's lifetime before the relays are delivered and compared.
      TDimensionStatesBatch Batch(F.View->DimensionStates());
      C.Change(*F.View->DimensionStates());
    }
    DeliverRelays();
    EXPECT_EQ(F.Grid.Relays, C.Relays);
  }
}

TEST(DimensionStates, MovingMembersIntoGroups) {
  TViewFixture F(CubeOf({Places()}, 5));
  TDimensionState &S = *F.View->DimensionState(0);
  DeliverRelays();
  F.Grid.Relays.clear();
  QStringList Pivots;
  F.View->AfterPivot = [&](TObject *, TPivotEventArgs &A) {
    Pivots << QStringLiteral("%1 %2 %3 %4").arg(int(A.Action)).arg(A.MemberPosition).arg(A.MemberFullName).arg(A.SecondIndex);
  };
  S.MoveMemberToGroup(2, 1); // no such group: nothing
  S.MoveMemberToGroup(2, -1);
  EXPECT_EQ(S.ParentPosition(2), 1);
  // The variable holds the index of the new group, 1, and not a position of the member Moon; index
  // 0 is "Others".
  const int Moon = S.AddGroup(u"Far"_qs);
  S.MoveMemberToGroup(4, Moon);
  // The position is looked up again because the previous move has changed the tree; a position
  // kept from before a move may point to another member.
  S.MoveMemberToGroup(S.PositionOfMember(2), 0); // Poland into "Others" with its path
  // Each entry holds the action, the position before the move, the full name and the target
  // group's index. The two refused moves left no entry.
  EXPECT_EQ(Pivots, (QStringList{u"6 4 [Moon] 1"_qs, u"6 2 [World].[Europe].[Poland] 0"_qs}));
  const int Others = S.Groups(0)->Position, Poland = S.PositionOfMember(2);
  // Upwards from Poland come Europe, World and then the group: the whole path was rebuilt under
  // "Others".
  EXPECT_EQ(S.GetMemberCaption(S.ParentPosition(S.ParentPosition(Poland))), u"World"_qs);
  EXPECT_EQ(S.ParentPosition(S.ParentPosition(S.ParentPosition(Poland))), Others);
  // Europe lost its last child and lives on inside the group only; the
  // group's cell holds what its members hold.
  EXPECT_EQ(S.ParentPosition(S.PositionOfMember(1)), S.ParentPosition(S.ParentPosition(Poland)));
  double V = 0;
  ASSERT_TRUE(F.Value({Others}, 0, stCount, V));
  // The two facts are those of Europe and Poland. World's own fact is not counted here, although
  // World appears on the path inside the group.
  EXPECT_EQ(V, 2);
  ASSERT_TRUE(F.Value({S.Groups(1)->Position}, 0, stCount, V));
  EXPECT_EQ(V, 1);
  DeliverRelays();
  // Without a batch each of the two moves relays its own 8.
  EXPECT_EQ(F.Grid.Relays, (std::vector<quintptr>{8, 8}));
}

// Member snapshots: hidden or visible members and groups named by each kind
// of key, applied to a tree built anew from a dimension that has gained member 9.
TEST(DimensionStates, SnapshotsRestoreTheirMembersAndGroups) {
  // The four kinds pair lookup or no lookup with integer or string keys, and the snapshot's
  // KeyMode tells them apart.
  struct TKind {
    const char *Name;
    TSyntheticDim Dim;
    uint8_t KeyMode;
  } Kinds[] = {
      {"integer keys", {u"K"_qs, 4, dgRow, {}, dsDatabase, {}, {10, 20, 30, 40}}, 0},
      {"lookup, integer keys", {u"K"_qs, 4, dgRow, {}, dsDatabase, {}, {10, 20, 30, 40}, taLast, {}, true}, 1},
      {"lookup, string keys", {u"K"_qs, 4, dgRow, {}, dsDatabase, {}, {}, taLast, {}, true, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}}, 2},
      {"string keys", {u"K"_qs, 4, dgRow, {}, dsDatabase, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}, {}, taLast, {}, false, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}}, 3},
  };
  struct TMode {
    const char *Name;
    TMemberSaveMode Save;
    TMemberRestoreMode Restore;
    // The new member is not in the snapshot. Restoring a list of hidden members leaves it visible,
    // restoring a list of visible ones hides it.
    bool NewMemberVisible;
  } Modes[] = {
      {"hidden listed", TMemberSaveMode::HiddenOnly, TMemberRestoreMode::ListedHidden, true},
      {"visible listed", TMemberSaveMode::VisibleOnly, TMemberRestoreMode::ListedVisible, false},
      {"all listed, hidden ones applied", TMemberSaveMode::All, TMemberRestoreMode::ListedHidden, true},
  };
  for (const TKind &K : Kinds)
    for (const TMode &M : Modes) {
      SCOPED_TRACE(std::string(K.Name) + ", " + M.Name);
      TViewFixture F(CubeOf({K.Dim}));
      TDimensionState &S = *F.View->DimensionState(0);
      S.SetMemberVisible(1, false);
      const int Group = S.AddGroup(u"Pair"_qs);
      S.MoveMemberToGroup(S.PositionOfMember(2), Group);
      // The default group is renamed too, so its caption must come back from the snapshot and not
      // from the rebuilt tree.
      S.Groups(0)->Caption = u"Rest"_qs;
      TSaveMembers Saved;
      S.SaveMembers(Saved, M.Save);
      EXPECT_EQ(Saved.KeyMode, K.KeyMode);
      // Through the stream, as a saved layout holds it.
      TMemoryStream Stream;
      Saved.SaveToStream(Stream);
      EXPECT_EQ(Stream.Size(), Saved.GetStreamSize());
      Stream.SetPosition(0);
      TSaveMembers Read;
      Read.LoadFromStream(Stream);
      // The dimension has gained member 4 (key 50, "e") since.
      TSyntheticDim Grown = K.Dim;
      Grown.Members = 5;
      // Keys and captions grow just where the kind has them: a filled list must match the member
      // count, and an empty one must stay empty or the dimension would change its kind.
      if (!Grown.Keys.empty())
        Grown.Keys.push_back(50);
      if (!Grown.StringKeys.isEmpty())
        Grown.StringKeys << u"e"_qs;
      if (!Grown.Captions.isEmpty())
        Grown.Captions << u"e"_qs;
      std::unique_ptr<TDimension> Dim(Grown.Make(0));
      // The order matters: the tree is built anew, the snapshot is applied to it, and then the
      // view is rebuilt, from which the positions below are read.
      S.RebuildMemberTree(Dim.get());
      S.RestoreMembers(Read, M.Restore);
      S.RebuildMemberView();
      std::vector<bool> Visible;
      for (int32_t I = 0; I < 5; ++I)
        Visible.push_back(S.IsMemberVisible(S.PositionOfMember(I)));
      EXPECT_EQ(Visible, (std::vector<bool>{true, false, true, true, M.NewMemberVisible}));
      ASSERT_EQ(S.GroupCount(), 2);
      EXPECT_EQ(S.Groups(0)->Caption, u"Rest"_qs);
      EXPECT_EQ(S.ParentPosition(S.PositionOfMember(2)), S.Groups(1)->Position);
      // Dim is destroyed before F at the end of the pass, so the state must go back to the cube's
      // own dimension while Dim still exists.
      S.RebuildMemberTree(F.Cube->Dimensions()->Items(0)); // before Dim goes
      S.RebuildMemberView();
    }
}

// A first choice sets state 0, and choosing the same column again steps through 1 and 2 back to 0.
// The field name is compared without regard to case, as the alternating spelling shows. Another
// path, statistic or kind of sort starts again at 0.
TEST(DimensionStates, ValueSortCyclesOnTheSameColumn) {
  TValueSortData Sort;
  EXPECT_EQ(Sort.State, 2);
  TIntegerArray Path, Other;
  Path.Add(3);
  Path.Add(1);
  Other.Add(3);
  std::vector<int> States;
  for (int Click = 0; Click < 4; ++Click) {
    Sort.Choose(Path, Click % 2 ? u"AMOUNT"_qs : u"Amount"_qs, stSum, sstValue);
    States.push_back(Sort.State);
  }
  EXPECT_EQ(States, (std::vector<int>{0, 1, 2, 0}));
  // This click moves the state from 0 to 1, so that the reset to 0 by the other path can be seen.
  Sort.Choose(Path, u"Amount"_qs, stSum, sstValue);
  Sort.Choose(Other, u"Amount"_qs, stSum, sstValue);
  EXPECT_EQ(Sort.State, 0);
  Sort.Choose(Other, u"Amount"_qs, stMax, sstValue);
  EXPECT_EQ(Sort.State, 0);
  Sort.Choose(Other, u"Amount"_qs, stMax, sstRankByRow);
  // The first of these two calls starts anew because the kind of sort differs; the second repeats
  // it and gives 1, a state that differs from a new object's 2 and so proves the loading below.
  Sort.Choose(Other, u"Amount"_qs, stMax, sstRankByRow);
  EXPECT_EQ(Sort.State, 1);
  TMemoryStream Stream;
  Sort.SaveToStream(Stream);
  EXPECT_EQ(Stream.Size(), Sort.GetStreamSize());
  Stream.SetPosition(0);
  TValueSortData Read;
  Read.LoadFromStream(Stream);
  EXPECT_TRUE(Read.Names(Other, u"amount"_qs, stMax, sstRankByRow));
  EXPECT_EQ(Read.State, 1);
  TValueSortData Copy;
  Copy.Assign(Read);
  EXPECT_TRUE(Copy.Names(Other, u"Amount"_qs, stMax, sstRankByRow));
}

// Adding a cell twice keeps one entry, cells may be added in any order, and the two coordinates
// are not interchangeable: (3, 7) is found, (7, 3) is not.
TEST(DimensionStates, ColoredCellsFindTheirCells) {
  TColoredCells Cells;
  Cells.AddCell(3, 7);
  Cells.AddCell(0, 1);
  Cells.AddCell(3, 7);
  EXPECT_EQ(Cells.Count(), 2);
  EXPECT_TRUE(Cells.FindCell(3, 7));
  EXPECT_FALSE(Cells.FindCell(7, 3));
}

} // namespace
