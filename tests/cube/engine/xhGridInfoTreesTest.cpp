// Header trees: building by the layout with totals and buttons, opening and
// closing with their events, numbering and measures, re-opening after a
// rebuild, hidden members, hit tests and the inactive view.

#include "HeaderTreesTestUtil.h"

#include "ErrorOf.h"

namespace {

QString Captions(const TCaptionNodes *List) {
  QStringList Parts;
  if (List)
    for (const TCaptionNode *C : *List)
      Parts << QStringLiteral("%1:%2@%3").arg(C->GetCaption()).arg(C->LevelCount()).arg(C->Offset());
  return Parts.join(u' ');
}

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
         F.View->MoveDim(Product, dgCol, 1);
         F.Open({u"2024:n"_qs});
       },
       u"North@0[h]#0 South@0[h]#1 Total@0#2"_qs, u"2023@0[n]#0 2024@0[n]{B@1#1 C@1#2 Total@1#3} Total@0#4"_qs,
       u"region:1@0"_qs, {11, 8, 1, 5, 1, 0, 2, 3}},
      {"no row dimensions: an extra header column",
       [](TTinyView &F) {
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
  F.View->ExpandNode(F.Row(u"Total"_qs), false);
  F.View->ExpandNode(F.Row(u"North/C"_qs), false);
  F.View->ExpandNode(F.Row(u"North"_qs), true); // open already
  F.View->CollapseNode(F.Row(u"South"_qs));     // not open
  F.View->ExpandNode(F.Row(u"South"_qs), true);
  EXPECT_EQ(F.Rows(), Before);
  EXPECT_EQ(F.Events, (std::vector<QString>{u"before 2 South"_qs}));
  EXPECT_TRUE(F.Codes().empty());
}

} // namespace
