// Header trees: building by the layout with totals and buttons, opening and
// closing with their events, numbering and measures, re-opening after a
// rebuild, hidden members, hit tests and the inactive view.

#include "HeaderTreesTestUtil.h"

#include "ErrorOf.h"

namespace {

// Each caption is written as name:levels@offset, in list order. A missing list gives the same
// empty string as an empty one.
QString Captions(const TCaptionNodes *List) {
  QStringList Parts;
  if (List)
    for (const TCaptionNode *C : *List)
      Parts << QStringLiteral("%1:%2@%3").arg(C->GetCaption()).arg(C->LevelCount()).arg(C->Offset());
  return Parts.join(u' ');
}

// Trees are compared as text: name@level, the buttons in brackets (h for the hierarchy, n for the
// next dimension), children in braces, and # with the leaf number, counted across the whole tree.
// Sizes add up from the leaves: in the closed case 1 fixed column + 3 column leaves * 2 summaries
// = 7 columns, and 4 fixed rows + 3 row leaves = 7 rows. FixedCols is R + E and FixedRows is C +
// S.
TEST(HeaderTrees, LayoutOpenedNodesTotalsAndDepthGiveTreesOffsetsAndGridSize) {
  struct TCase {
    const char *Name;
    std::function<void(TTinyView &)> Setup;
    QString Rows, Cols, RowCaptions;
    TGridSize Size; // ColCount, RowCount, FixedCols, FixedRows, R, E, C, S
  } Cases[] = {
      {"closed", [](TTinyView &) {}, u"North@0[hn]#0 South@0[hn]#1 Total@0#2"_qs, u"2023@0#0 2024@0#1 Total@0#2"_qs,
       u"region:1@0"_qs, {7, 7, 1, 4, 1, 0, 1, 3}},
      {"hierarchy, next dimension under it and beside it",
       [](TTinyView &F) { F.Open({u"North:h"_qs, u"North/N-East:n"_qs, u"South:n"_qs}); },
       u"North@0[h]{N-East@1[n]{A@2#0 B@2#1 Total@2#2} N-West@1[n]#3 Total@1#4} South@0[n]{C@2#5 Total@2#6} "
       "Total@0#7"_qs,
       u"2023@0#0 2024@0#1 Total@0#2"_qs, u"region:2@0 product:1@2"_qs, {9, 12, 3, 4, 3, 0, 1, 3}},
      {"sub-level depth 0",
       [](TTinyView &F) {
         // North is opened before the depth changes, so the case also shows that the new layout
         // keeps it open. With depth 0 the S part shrinks from 3 rows to 1, which leaves 1 + 1 = 2
         // fixed rows.
         F.Open({u"North:h"_qs});
         F.View->SetSubLevelDepth(0);
       },
       u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} South@0[hn]#3 Total@0#4"_qs,
       u"2023@0#0 2024@0#1 Total@0#2"_qs, u"region:2@0"_qs, {8, 7, 2, 2, 2, 0, 1, 1}},
      {"totals first at every opened level",
       [](TTinyView &F) {
         F.Dim(Region)->SetTotalAppearance(taFirst);
         F.Dim(Product)->SetTotalAppearance(taFirst);
         F.Open({u"North:h"_qs, u"North/N-West:n"_qs});
       },
       u"Total@0#0 North@0[h]{Total@1#1 N-East@1[n]#2 N-West@1[n]{Total@2#3 A@2#4 C@2#5}} South@0[hn]#6"_qs,
       u"2023@0#0 2024@0#1 Total@0#2"_qs, u"region:2@0 product:1@2"_qs, {9, 11, 3, 4, 3, 0, 1, 3}},
      {"no totals at any opened level",
       [](TTinyView &F) {
         F.Dim(Region)->SetTotalAppearance(taInvisible);
         F.Dim(Product)->SetTotalAppearance(taInvisible);
         F.Open({u"North:h"_qs, u"North/N-West:n"_qs});
       },
       u"North@0[h]{N-East@1[n]#0 N-West@1[n]{A@2#1 C@2#2}} South@0[hn]#3"_qs, u"2023@0#0 2024@0#1 Total@0#2"_qs,
       u"region:2@0 product:1@2"_qs, {9, 8, 3, 4, 3, 0, 1, 3}},
      {"two column dimensions, one opened",
       [](TTinyView &F) {
         // Product now stands behind the year, so the row nodes lose their n button and the years
         // gain one. Opening 2024 turns one leaf into three: 5 leaves * 2 summaries + 1 fixed
         // column = 11 columns.
         F.View->MoveDim(Product, dgCol, 1);
         F.Open({u"2024:n"_qs});
       },
       u"North@0[h]#0 South@0[h]#1 Total@0#2"_qs, u"2023@0[n]#0 2024@0[n]{B@1#1 C@1#2 Total@1#3} Total@0#4"_qs,
       u"region:1@0"_qs, {11, 8, 1, 5, 1, 0, 2, 3}},
      {"no row dimensions: an extra header column",
       [](TTinyView &F) {
         // With the row area empty, E supplies the one fixed column, and one data row remains
         // under the four fixed rows: 5 rows without a single row leaf.
         F.View->MoveDim(Region, dgPage, 0);
         F.View->MoveDim(Product, dgPage, 0);
       },
       u""_qs, u"2023@0#0 2024@0#1 Total@0#2"_qs, u""_qs, {7, 5, 1, 4, 0, 1, 1, 3}},
      {"no column dimensions: one data column per summary", [](TTinyView &F) { F.View->MoveDim(Year, dgPage, 0); },
       u"North@0[hn]#0 South@0[hn]#1 Total@0#2"_qs, u""_qs, u"region:1@0"_qs, {3, 6, 1, 3, 1, 0, 0, 3}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTinyView F;
    C.Setup(F);
    EXPECT_EQ(F.Rows(), C.Rows);
    EXPECT_EQ(F.Cols(), C.Cols);
    EXPECT_EQ(Captions(F.View->RowCaptions()), C.RowCaptions);
    EXPECT_EQ(F.View->CalcGridSize(), C.Size);
    EXPECT_EQ(F.View->GetRowHeaderWidth(), C.Size.HeaderCols);
    EXPECT_EQ(F.View->GetColumnHeaderDepth(), C.Size.HeaderRows);
    CheckNumbering(F.View->RowTree(), F.View->RowNodes(), F.View->RowLeaves());
    CheckNumbering(F.View->ColumnTree(), F.View->ColumnNodes(), F.View->ColumnLeaves());
  }
}

TEST(HeaderTrees, OpeningDropsTheOtherButtonAndClosingRestoresBothWithTheirEvents) {
  TTinyView F;
  F.RecordEvents();
  F.Codes();
  // True opens the node to the children in its own hierarchy; false, as used further down, opens
  // it to the nodes of the next dimension. The button for the way not taken disappears until the
  // node is closed.
  F.View->ExpandNode(F.Row(u"North"_qs), true);
  EXPECT_EQ(F.Rows(), u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} South@0[hn]#3 Total@0#4"_qs);
  F.View->CollapseNode(F.Row(u"North"_qs));
  EXPECT_EQ(F.Rows(), u"North@0[hn]#0 South@0[hn]#1 Total@0#2"_qs);
  F.View->ExpandNode(F.Row(u"North"_qs), false);
  EXPECT_EQ(F.Rows(), u"North@0[n]{A@1#0 B@1#1 C@1#2 Total@1#3} South@0[hn]#4 Total@0#5"_qs);
  EXPECT_EQ(F.Events, (std::vector<QString>{u"before 2 North"_qs, u"expanded 0 0"_qs, u"after 2 North"_qs,
                                            u"before 3 North"_qs, u"collapsed 0 0"_qs, u"after 3 North"_qs,
                                            u"before 2 North"_qs, u"expanded 0 0"_qs, u"after 2 North"_qs}));
  DeliverRelays();
  ASSERT_EQ(F.Grid.Relays.size(), 3u);
  for (quintptr W : F.Grid.Relays)
    EXPECT_EQ(W, quintptr(TViewChange::NodeToggled) | quintptr(TRelayFlag::KeepScrollPosition));
  F.Grid.Relays.clear();
  // Nothing to open that way, or a handler that refuses: nothing happens.
  F.RecordEvents(u"South"_qs);
  F.Events.clear();
  const QString Before = F.Rows();
  // The first four calls do not raise even a before event, because there is nothing to do: a
  // total, a node of the last dimension, a node already open (though the other way) and one that
  // is closed. Only South gets as far as the handler, which refuses it, so no after event follows.
  F.View->ExpandNode(F.Row(u"Total"_qs), false);
  F.View->ExpandNode(F.Row(u"North/C"_qs), false);
  F.View->ExpandNode(F.Row(u"North"_qs), true); // open already
  F.View->CollapseNode(F.Row(u"South"_qs));     // not open
  F.View->ExpandNode(F.Row(u"South"_qs), true);
  EXPECT_EQ(F.Rows(), Before);
  EXPECT_EQ(F.Events, (std::vector<QString>{u"before 2 South"_qs}));
  EXPECT_TRUE(F.Codes().empty());
}

// Opening goes from parent to child, so when North is refused its children are never asked.
// Closing runs from the last node to the first and asks only the outermost opened ones; those
// inside close with them, without events of their own.
TEST(HeaderTrees, ExpandAndCollapseAllOfADimensionEachWithItsOwnEventsInOneChange) {
  const QString Closed = u"North@0[hn]#0 South@0[hn]#1 Total@0#2"_qs;
  struct TCase {
    const char *Name;
    QString Veto, Expanded;
    std::vector<QString> ExpandEvents, CollapseEvents;
  } Cases[] = {
      {"every node",
       {},
       u"North@0[h]{N-East@1[n]{A@2#0 B@2#1 Total@2#2} N-West@1[n]{A@2#3 C@2#4 Total@2#5} Total@1#6} "
       "South@0[h]{S-East@1[n]{C@2#7 Total@2#8} Total@1#9} Total@0#10"_qs,
       {u"before 2 North"_qs, u"after 2 North"_qs, u"before 2 N-East"_qs, u"after 2 N-East"_qs,
        u"before 2 N-West"_qs, u"after 2 N-West"_qs, u"before 2 South"_qs, u"after 2 South"_qs,
        u"before 2 S-East"_qs, u"after 2 S-East"_qs},
       {u"before 3 South"_qs, u"after 3 South"_qs, u"before 3 North"_qs, u"after 3 North"_qs}},
      {"a node refused",
       u"N-West"_qs,
       u"North@0[h]{N-East@1[n]{A@2#0 B@2#1 Total@2#2} N-West@1[n]#3 Total@1#4} "
       "South@0[h]{S-East@1[n]{C@2#5 Total@2#6} Total@1#7} Total@0#8"_qs,
       {u"before 2 North"_qs, u"after 2 North"_qs, u"before 2 N-East"_qs, u"after 2 N-East"_qs,
        u"before 2 N-West"_qs, u"before 2 South"_qs, u"after 2 South"_qs, u"before 2 S-East"_qs,
        u"after 2 S-East"_qs},
       {u"before 3 South"_qs, u"after 3 South"_qs, u"before 3 North"_qs, u"after 3 North"_qs}},
      {"an opened node refused: the ones inside it close",
       u"North"_qs,
       u"North@0[hn]#0 South@0[h]{S-East@1[n]{C@2#1 Total@2#2} Total@1#3} Total@0#4"_qs,
       {u"before 2 North"_qs, u"before 2 South"_qs, u"after 2 South"_qs, u"before 2 S-East"_qs,
        u"after 2 S-East"_qs},
       {u"before 3 South"_qs, u"after 3 South"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTinyView F;
    F.RecordEvents(C.Veto);
    F.Codes();
    // Each Region node is opened the way it has: North and South by the hierarchy, N-East, N-West
    // and S-East, which have no children of their own, to the products.
    F.View->ExpandAllNodes(F.Dim(Region));
    EXPECT_EQ(F.Rows(), C.Expanded);
    EXPECT_EQ(F.Events, C.ExpandEvents);
    // However many nodes were opened, the owner gets one SortAll and no NodeToggled for each.
    // Codes returns what has come since its last call, so the check after closing sees only the
    // closing.
    EXPECT_EQ(F.Codes(), std::vector<int>{int(TViewChange::SortAll)});
    F.Events.clear();
    F.View->CollapseAllNodes(F.Dim(Region));
    EXPECT_EQ(F.Events, C.CollapseEvents);
    EXPECT_EQ(F.Codes(), std::vector<int>{int(TViewChange::SortAll)});
    if (C.Veto != u"North"_qs) {
      EXPECT_EQ(F.Rows(), Closed);
    }
  }
  // A refused opened node keeps its nodes of the dimension open inside it, and
  // the last flat dimension of an area has nothing to expand.
  TTinyView F;
  // The refusing handler is installed after Open, or North could not be opened at all. On closing,
  // North stays open, while N-West inside it closes and so does South.
  F.Open({u"North:h"_qs, u"North/N-West:n"_qs, u"South:n"_qs});
  F.RecordEvents(u"North"_qs);
  F.View->CollapseAllNodes(F.Dim(Region));
  EXPECT_EQ(F.Rows(), u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} South@0[hn]#3 Total@0#4"_qs);
  F.Codes();
  F.Events.clear();
  F.View->ExpandAllNodes(F.Dim(Product));
  F.View->ExpandAllNodes(F.Dim(Year));
  EXPECT_TRUE(F.Events.empty());
  EXPECT_TRUE(F.Codes().empty());
}

TEST(HeaderTrees, OpenedNodesComeBackAfterARebuildHiddenMembersAndMovedPositions) {
  TTinyView F;
  F.Open({u"North:h"_qs, u"North/N-West:n"_qs, u"South:n"_qs});
  const QString Opened = F.Rows();
  F.View->Rebuild(false);
  EXPECT_EQ(F.Rows(), Opened);
  // Only the totals of Region move to the front, at both of its levels; those of the products stay
  // last. The change of layout must keep the three opened nodes as the plain rebuild did.
  F.Dim(Region)->SetTotalAppearance(taFirst);
  EXPECT_EQ(F.Rows(), u"Total@0#0 North@0[h]{Total@1#1 N-East@1[n]#2 N-West@1[n]{A@2#3 C@2#4 Total@2#5}} "
                      "South@0[n]{C@2#6 Total@2#7}"_qs);
  // Hidden: the others stay open.
  F.View->HideNode(F.Row(u"North/N-East"_qs));
  EXPECT_EQ(F.Rows(), u"Total@0#0 North@0[h]{Total@1#1 N-West@1[n]{A@2#2 C@2#3 Total@2#4}} "
                      "South@0[n]{C@2#5 Total@2#6}"_qs);
  // North moved into the group "Others": South takes another position in the
  // member view and is found by its name (groups come first in database order).
  F.View->MoveNodeToGroup(F.Row(u"North"_qs), 0);
  EXPECT_EQ(F.Dim(Region)->MemberAt(0)->Caption, u"South"_qs);
  EXPECT_EQ(F.Rows(), u"Total@0#0 Others@0[hn]#1 South@0[n]{C@1#2 Total@1#3}"_qs);
}

TEST(HeaderTrees, SavedNodesMatchByNameHashAtTheSavedPositionElseByPosition) {
  // "[\u0100]" and "[\u0200]" have one name hash: the hash keeps the low byte of each character.
  TSyntheticCube C;
  C.Dims = {{u"code"_qs, 3, dgRow, {}, dsDatabase, {u"\u0100"_qs, u"\u0200"_qs, u"B"_qs}}, {u"kind"_qs, 2, dgRow}};
  C.Summaries = {u"v"_qs};
  C.Rows = 6;
  // The six rows meet each pair of code and kind once, so every code has data beneath it and can
  // be opened to the next dimension.
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R % 3;
    M[1] = R / 3;
    V[0] = 1;
  };
  TTinyView F(C);
  auto NodeOf = [&](int32_t Member) {
    for (TLabelNode *N : *F.View->RowTree())
      if (N->Member() == Member)
        return N;
    return static_cast<TLabelNode *>(nullptr);
  };
  const int32_t Shared = NodeOf(0)->NameHash();
  ASSERT_EQ(NodeOf(1)->NameHash(), Shared);
  ASSERT_NE(NodeOf(2)->NameHash(), Shared);
  // With a valid hash, the position serves only to choose among nodes that share it. Position 1
  // decides for the second code; position 2 belongs to B, whose hash differs, so the tie remains
  // and nothing opens. Shared + 1 matches no node, and position 0 is not used instead. Only an
  // entry without a hash goes by position alone.
  struct TCase {
    const char *Name;
    int32_t Member;
    bool ByHash;
    int32_t Hash;
    std::vector<int32_t> Opened;
  } Cases[] = {
      {"the shared hash at the second one's position", 1, true, Shared, {1}},
      // Which of the two was open the layout cannot tell: it opens neither and
      // says so rather than guess (issue 66).
      {"the shared hash at a position neither has: neither", 2, true, Shared, {}},
      {"a hash no member has", 0, true, Shared + 1, {}},
      {"read without a hash: by position", 2, false, 0, {2}},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOpenDimNodes &Saved = *F.View->OpenRowNodes();
    // Saved refers to the view's own list, not a copy, so entries left from the previous case
    // would take part in this one.
    Saved.Clear();
    auto *S = new TOpenDimNode;
    S->DimID = 0;
    S->Member = Case.Member;
    S->NameHashValid = Case.ByHash;
    S->NameHash = Case.Hash;
    Saved.Add(S);
    F.View->KeepOpenNodes();
    F.View->Rebuild(false);
    std::vector<int32_t> Opened;
    for (TLabelNode *N : *F.View->RowTree())
      if (N->OpenedToNext())
        Opened.push_back(N->Member());
    EXPECT_EQ(Opened, Case.Opened);
  }
}

TEST(HeaderTrees, ADimensionWithEveryMemberHiddenShowsNoNodeNotEvenItsTotal) {
  for (bool Absent : {false, true}) {
    SCOPED_TRACE(Absent ? "absent tuples shown" : "members with data");
    TTinyView F;
    F.View->SetShowAbsentTuples(Absent);
    F.View->Rebuild(false);
    F.View->HideNode(F.Row(u"North"_qs));
    F.View->HideNode(F.Row(u"South"_qs));
    EXPECT_EQ(F.Rows(), u""_qs);
    EXPECT_TRUE(F.View->RowLeaves().empty());
    EXPECT_EQ(F.View->GetRowHeaderWidth(), 0);
    // Without data no year has a value either; merely visible ones are shown.
    EXPECT_EQ(F.Cols(), Absent ? u"2023@0#0 2024@0#1 Total@0#2"_qs : u""_qs);
    // The grid keeps one data row although there is no row leaf, just as with an empty row area.
    EXPECT_EQ(F.View->CalcGridSize().RowCount, 1 + F.View->CalcGridSize().FixedRows);
  }
  // Shown merely visible, a member without data and an empty group appear as the data allow.
  TTinyView F;
  F.View->SetShowAbsentTuples(true);
  F.View->Rebuild(false);
  F.Open({u"South:n"_qs});
  // The replacement turns South's [hn] into [n], since an opened node keeps only the button it was
  // opened with; North, still closed, keeps both. A and B appear under South only because absent
  // tuples are shown.
  EXPECT_EQ(F.Rows(), u"North@0[hn]#0 South@0[hn]{A@1#1 B@1#2 C@1#3 Total@1#4} Total@0#5"_qs.replace(
                          u"South@0[hn]"_qs, u"South@0[n]"_qs));
}

TEST(HeaderTrees, HitTestsSeeOnlyNodesPaintedInTheCurrentGenerationBoundsIncluded) {
  TTinyView F;
  F.Open({u"North:h"_qs});
  TLabelNode *North = F.Row(u"North"_qs), *NEast = F.Row(u"North/N-East"_qs);
  TLabelNode *South = F.Row(u"South"_qs);
  const uint32_t G = F.View->NewPaintGeneration();
  // Rows 20 pixels high from y 100, header columns 0..49 and 50..99.
  North->SetRect({0, 100, 50, 160}, G);
  North->HierarchyButton()->Rect = {2, 102, 17, 117};
  NEast->SetRect({50, 100, 100, 120}, G);
  NEast->NextButton()->Rect = {52, 102, 67, 117};
  F.Row(u"North/N-West"_qs)->SetRect({50, 120, 100, 140}, G);
  South->SetRect({0, 160, 100, 180}, G);
  // Right and bottom edges count as inside, so 50,160 lies in both North and South, and North,
  // earlier in the tree, wins. 75,110 misses North's own rectangle but hits its child N-East: the
  // search has to enter the children even where the parent misses. 67,117 is the far corner of the
  // button.
  struct TCase {
    int X, Y;
    TLabelNode *Node;
    TGridButton *Button;
  } Cases[] = {
      {0, 100, North, nullptr},   {50, 160, North, nullptr}, {10, 110, North, North->HierarchyButton()},
      {75, 110, NEast, nullptr},  {67, 117, NEast, NEast->NextButton()}, {101, 110, nullptr, nullptr},
      {75, 179, South, nullptr},  {75, 99, nullptr, nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
    // The pointer starts as a non-null dummy that is never dereferenced: finding nullptr
    // afterwards proves that the call sets it even where no button or no node is hit.
    TGridButton *Button = reinterpret_cast<TGridButton *>(1);
    EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), C.X, C.Y, &Button), C.Node);
    EXPECT_EQ(Button, C.Button);
  }
  // The next frame painted only South: the others have no rectangle any more.
  const uint32_t Next = F.View->NewPaintGeneration();
  // North gets no rectangle in this generation, so 10,110, which hit it in the frame before, now
  // finds nothing.
  South->SetRect({0, 0, 100, 20}, Next);
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 10, 10), South);
  EXPECT_EQ(F.View->FindLabelNodeAt(F.View->RowTree(), 10, 110), nullptr);
  // Captions and sub-level nodes alike.
  TCaptionNode *Caption = F.View->RowCaptions()->Items(0);
  Caption->SetRect({0, 0, 99, 19}, Next);
  EXPECT_EQ(F.View->FindCaptionNodeAt(F.View->RowCaptions(), 99, 19), Caption);
  EXPECT_EQ(F.View->FindCaptionNodeAt(F.View->RowCaptions(), 100, 19), nullptr);
  TSubLevelNode *Sum = F.View->SubLevelTree()->Items(1); // qty under 2023
  TSubLevelNode *Leaf = F.View->DataColumns()[1];
  // The two rectangles leave a gap from y 40 to 60, so neither node may answer for y 50.
  Sum->SetRect({200, 20, 300, 40}, Next);
  Leaf->SetRect({200, 60, 300, 80}, Next);
  EXPECT_EQ(F.View->FindSubLevelNodeAt(F.View->SubLevelTree(), 250, 30), Sum);
  EXPECT_EQ(F.View->FindSubLevelNodeAt(F.View->SubLevelTree(), 250, 70), Leaf);
  EXPECT_EQ(F.View->FindSubLevelNodeAt(F.View->SubLevelTree(), 250, 50), nullptr);
}

TEST(HeaderTrees, AnInactiveViewHasOneCellNoHeaderNoNodesAndNoValues) {
  TTinyView F;
  // North is opened first, so that closing the cube has an opened tree to let go of.
  F.Open({u"North:h"_qs});
  F.Cube->SetActive(false);
  EXPECT_EQ(F.View->CalcGridSize(), TGridSize{});
  EXPECT_EQ(F.View->RowTree(), nullptr);
  EXPECT_EQ(F.View->ColumnTree(), nullptr);
  EXPECT_EQ(F.View->GetRowNode(0), nullptr);
  EXPECT_EQ(F.View->GetColumnSubLevelNode(0), nullptr);
  EXPECT_EQ(F.View->CreateExportStructure(), nullptr);
  double V;
  EXPECT_FALSE(F.View->GetCellValue(nullptr, nullptr, 0, stSum, sstValue, V));
  int Summary;
  TFunction Function;
  TSubFunction Sub;
  // Unlike the lookups above, which answer with null or false, asking an inactive view for the
  // summary of a column raises an exception, so the three outputs are not read.
  EXPECT_EQ(ErrorOf<Exception>([&] { F.View->GetColumnSummary(0, Summary, Function, Sub); }),
            u"Wrong column value"_qs);
}

} // namespace
