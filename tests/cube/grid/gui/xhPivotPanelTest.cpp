/*
 * Drives the pivot panels of a test host with synthetic mouse input and checks the log the host
 * keeps and the dimension names each area shows. A drag starts on a button and ends at a point of
 * some area's button host; in the row and column areas that point divided by the button size gives
 * the place the dimension moves to. Tests do not share a host, so a changed layout does not carry
 * over. A drop can rebuild the buttons, so the events are flushed first and a button is then asked
 * from the host again instead of being kept as a pointer.
 */
#include "PivotPanelTestSupport.h"

#include "cube/engine/xhDimensionStates.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/MouseDrag.h"

#include <QRegularExpression>

namespace {

class PivotPanelTest : public GuiTest::Fixture {};

TEST_F(PivotPanelTest, LayoutPerKindFollowsTheViewModel) {
  TPanelsHost Host;
  EXPECT_EQ(Host.Shown(dgRow), u"r0 r1"_qs);
  EXPECT_EQ(Host.Shown(dgCol), u"c0 c1 c2"_qs);
  EXPECT_EQ(Host.Shown(dgPage), u"p0 p1"_qs);
  struct Case {
    TDimGroup Kind;
    TAlign Align;
    TPageScrollerOrientation Orientation;
    QRect SecondButton;
  };
  // Buttons are 20 high here and 100 wide in the column and page areas, so the second one starts
  // at y 20 in the rows and at x 100 in the other two. Row buttons are 4 pixels narrower than
  // their panel: 102 - 4 = 98.
  const Case Cases[] = {{dgRow, alLeft, soVertical, {0, 20, 102 - 4, 20}},
                        {dgCol, alClient, soHorizontal, {100, 0, 100, 20}},
                        {dgPage, alTop, soHorizontal, {100, 0, 100, 20}}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(int(C.Kind));
    TPivotPanel *P = Host.Panels[C.Kind];
    EXPECT_EQ(P->GetKind(), C.Kind);
    EXPECT_EQ(AlignOf(P), C.Align);
    EXPECT_EQ(P->Scroller()->Orientation(), C.Orientation);
    EXPECT_EQ(P->BevelOuter(), bvRaised);
    EXPECT_EQ(P->BevelInner(), bvLowered);
    EXPECT_EQ(Host.Button(C.Kind, 1)->geometry(), C.SecondButton);
  }
  EXPECT_EQ(Host.Panels[dgRow]->width(), 102);
  // The host grows with its buttons so that the scroller can scroll it.
  EXPECT_EQ(Host.Panels[dgCol]->ButtonHost()->width(), 300);
  EXPECT_EQ(Host.Panels[dgRow]->ButtonHost()->height(), 40);
}

// Drags a button of one area with the mouse and drops it at a point of another
// area's button host.
void DragButton(TPanelsHost &Host, TDimGroup From, int Index, TDimGroup To, QPoint HostPoint) {
  TDimPivotPanel *B = Host.Button(From, Index);
  // The press at (40, 10) lies clear of the corner areas that start no drag, see
  // PressesThatStartNoDrag.
  GuiTest::Drag(B, {40, 10}, Host.Panels[To]->ButtonHost(), HostPoint);
  TPanelsHost::Flush();
}

TEST_F(PivotPanelTest, DroppingButtonsMovesDimensions) {
  const QStringList Events{u"BeforeMoveDim"_qs, u"BeforePivot"_qs, u"AfterMoveDim"_qs, u"AfterPivot"_qs};
  struct Case {
    const char *Name;
    TDimGroup From;
    int Index;
    TDimGroup To;
    QPoint At;
    const char *Move; // "" when nothing moves
    const char *Rows, *Cols, *Page;
  };
  // A move is logged as source area, target area, old place and new place, with 0 for rows, 1 for
  // columns and 2 for the page area. The new place is the distance over the button size, rounded:
  // 50 / 100 = 0.5 gives 0 and 150 / 100 = 1.5 gives 2. It counts with the dragged button still in
  // its row, so moving c0 from 0 to 2 puts it before c2 and yields c1 c0 c2.
  const Case Cases[] = {
      {"on the right half of column 1", dgCol, 0, dgCol, {150, 10}, "1 1 0 2", "r0 r1", "c1 c0 c2", "p0 p1"},
      {"exactly the middle of column 0 is 0", dgCol, 1, dgCol, {50, 10}, "1 1 1 0", "r0 r1", "c1 c0 c2", "p0 p1"},
      {"1.5 widths is 2", dgRow, 1, dgCol, {150, 10}, "0 1 1 2", "r0", "c0 c1 r1 c2", "p0 p1"},
      {"back on its own place", dgCol, 0, dgCol, {30, 12}, "", "r0 r1", "c0 c1 c2", "p0 p1"},
      {"anywhere in the inactive panel is first", dgCol, 2, dgPage, {170, 10}, "1 2 2 0", "r0 r1", "c0 c1",
       "c2 p0 p1"},
      {"within the inactive panel", dgPage, 1, dgPage, {10, 10}, "", "r0 r1", "c0 c1 c2", "p0 p1"},
      {"from the inactive panel by its place there", dgPage, 1, dgRow, {10, 10}, "2 0 1 0", "p1 r0 r1",
       "c0 c1 c2", "p0"},
      {"down the rows", dgRow, 0, dgRow, {10, 30}, "0 0 0 2", "r1 r0", "c0 c1 c2", "p0 p1"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TPanelsHost Host;
    DragButton(Host, C.From, C.Index, C.To, C.At);
    QStringList Expected{u"enabled 0"_qs};
    if (*C.Move) {
      Expected << u"move "_qs + QLatin1String(C.Move);
      // The outer loop fixes the order of the events, while the lines themselves come from the
      // log. So this checks the order and not the arguments; how many events are fired is left to
      // EveryMoveFiresTheFourEventsOnce.
      for (const QString &E : Events)
        for (const QString &L : Host.Log)
          if (L.startsWith(E))
            Expected << L;
    }
    Expected << u"enabled 1"_qs;
    EXPECT_EQ(Host.Log, Expected);
    EXPECT_EQ(Host.Shown(dgRow), QLatin1String(C.Rows));
    EXPECT_EQ(Host.Shown(dgCol), QLatin1String(C.Cols));
    EXPECT_EQ(Host.Shown(dgPage), QLatin1String(C.Page));
    // The log shows the panels disabled and enabled again around the drop. A widget left disabled
    // would take no more mouse input.
    EXPECT_FALSE(Dragging());
    for (TPivotPanel *P : Host.Panels)
      for (QWidget *W : P->findChildren<QWidget *>())
        EXPECT_TRUE(W->isEnabled()) << W->metaObject()->className();
  }
}

TEST_F(PivotPanelTest, EveryMoveFiresTheFourEventsOnce) {
  TPanelsHost Host;
  DragButton(Host, dgCol, 0, dgRow, {10, 30});
  EXPECT_EQ(Host.Log.filter(u"Before"_qs).size(), 2);
  EXPECT_EQ(Host.Log.filter(u"After"_qs).size(), 2);
  // c0 is dimension 2, counted after r0 and r1. The drop at y 30 gives 30 / 20 = 1.5, so place 2,
  // the end of the row area 0.
  EXPECT_EQ(Host.Log.filter(u"BeforeMoveDim"_qs), QStringList{u"BeforeMoveDim 2 0 2"_qs});
}

TEST_F(PivotPanelTest, ADropInAScrolledPanelLandsWhereTheMouseIs) {
  TPanelsHost Host;
  Host.resize(330, 300);
  TPanelsHost::Flush();
  TPageScroller *S = Host.Panels[dgCol]->Scroller();
  // The narrowed host has to leave a scroll range beyond 60, or the drop below would not happen in
  // a panel scrolled that far.
  ASSERT_GT(S->MaxPosition(), 60);
  S->SetPosition(60);
  // The mouse in the middle of column 1 of the host, seen 60 pixels further left (where
  // the panel itself would count less than 1).
  DragButton(Host, dgRow, 0, dgCol, {150, 10});
  // 150 / 100 = 1.5 gives place 2. Counted from the panel's edge it would be 90 / 100 = 0.9, which
  // gives place 1.
  EXPECT_TRUE(Host.Log.contains(u"move 0 1 0 2"_qs)) << Host.Log.join(u'|').toStdString();
  EXPECT_EQ(Host.Shown(dgCol), u"c0 c1 r0 c2"_qs);
}

TEST_F(PivotPanelTest, PressesThatStartNoDrag) {
  // The points probe the edges of the two corner areas: (94, 15) is still inside, while x 95, y 16
  // and x 81 are already outside and start a drag.
  struct Case {
    QPoint At;
    Qt::MouseButton Button;
    bool Drags;
  };
  // The button is 100 wide: the corners are (82, 3)-(95, 16) and (82, 21)-(95, 34).
  const Case Cases[] = {{{40, 10}, Qt::LeftButton, true},   {{85, 5}, Qt::LeftButton, false},
                        {{94, 15}, Qt::LeftButton, false},  {{81, 5}, Qt::LeftButton, true},
                        {{85, 16}, Qt::LeftButton, true},   {{85, 22}, Qt::LeftButton, false},
                        {{40, 10}, Qt::RightButton, false}, {{95, 5}, Qt::LeftButton, true}};
  TPanelsHost Host;
  Host.Height = 40;
  TDimPivotPanel *B = Host.Button(dgCol, 1);
  // The second corner area reaches down to y 34, so the button needs more than the usual 20 pixels
  // of height.
  B->resize(100, 40);
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.At.x() << "," << C.At.y() << " button " << int(C.Button));
    GuiTest::Press(B, C.At, C.Button);
    GuiTest::MoveHeld(B, B, C.At + QPoint(0, 30), C.Button);
    EXPECT_EQ(Dragging(), C.Drags);
    // The drag is cancelled before the release, since letting go over a panel could drop the
    // button and change the layout for the next case.
    CancelDrag();
    GuiTest::ReleaseHeld(B, B, C.At, C.Button);
  }
}

TEST_F(PivotPanelTest, GlyphByAreaAndFilter) {
  struct Case {
    TDimGroup Kind;
    bool Filtered;
    const char16_t *Glyph;
  };
  const Case Cases[] = {{dgRow, false, u"DIMACTIVE"}, {dgRow, true, u"DIMDRILL"},       {dgCol, false, u"DIMACTIVE"},
                        {dgCol, true, u"DIMDRILL"},   {dgPage, false, u"DIMINACTIVE"}, {dgPage, true, u"DIMINDRILL"}};
  TPanelsHost Host;
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.Kind) << " " << C.Filtered);
    TDimensionState *State = Host.View->DimensionState(0);
    // The cases share dimension r0, so the filter is set either way each time and does not leak in
    // from the case before.
    State->SetMemberVisible(1, !C.Filtered);
    ASSERT_EQ(State->HasHiddenMembers(), C.Filtered);
    // The glyph has to follow the panel the button sits on, because r0 itself stays a row
    // dimension in every case.
    TDimPivotPanel B(Host.Panels[C.Kind]);
    B.SetDimension(0, State);
    const QString Name = QString::fromUtf16(C.Glyph);
    EXPECT_EQ(B.GlyphName(), Name);
    EXPECT_EQ(B.DimButton()->Glyph().toImage(), LoadBitmapResource(Name).toImage());
    EXPECT_EQ(B.DimCaption(), u"r0"_qs);
  }
}

TEST_F(PivotPanelTest, TheGlyphButtonOpensTheMembersAndShowsTheNewFilter) {
  TPanelsHost Host;
  TDimPivotPanel *B = Host.Button(dgCol, 1);
  // This plays the members dialog: it hides a member and renames the dimension, and the button
  // must show both as soon as the click returns.
  Host.OnMembers = [](TDimensionState *State) {
    State->SetMemberVisible(0, false);
    State->SetDisplayName(u"Colour"_qs);
  };
  GuiTest::Click(B->DimButton(), {9, 9});
  // The dialog is expected at the button's left edge, 17 pixels down, in host coordinates.
  const QPoint Expected = Host.mapFromGlobal(B->mapToGlobal(QPoint(0, 17)));
  EXPECT_EQ(Host.Log.filter(u"members"_qs), QStringList{u"members c1 at %1,%2"_qs.arg(Expected.x()).arg(Expected.y())});
  EXPECT_EQ(B->GlyphName(), u"DIMDRILL"_qs);
  EXPECT_EQ(B->DimCaption(), u"Colour"_qs);
}

TEST_F(PivotPanelTest, RefreshCaptionsTakesChangedDisplayNames) {
  TPanelsHost Host;
  // Dimension 3 is c1, counted after r0, r1 and c0.
  Host.View->DimensionState(3)->SetDisplayName(u"Month"_qs);
  Host.Panels[dgCol]->RefreshCaptions();
  EXPECT_EQ(Host.Shown(dgCol), u"c0 Month c2"_qs);
}

TEST_F(PivotPanelTest, PlaceButtons) {
  struct Case {
    bool DimMap, Summary, States;
    int SummaryLeft, StatesLeft;
  };
  // Hidden buttons keep the place of the case before.
  const Case Cases[] = {{true, true, true, 23, 43}, {false, true, true, 3, 23}, {true, false, true, 3, 23},
                        {false, false, true, 3, 3},  {false, true, false, 3, 3}, {true, true, true, 23, 43}};
  TPanelsHost Host;
  TAggPanel *A = Host.Agg;
  // The order of the cases matters. Places run 3, 23, 43 in steps of 20, and a visible button
  // takes the next free one. In the third case the hidden summary button still stands at 3 from
  // the second case, while the states button is at 23, behind the map button.
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.DimMap << C.Summary << C.States);
    A->DimMapButton()->setVisible(C.DimMap);
    A->SummaryButton()->setVisible(C.Summary);
    A->PivotStatesButton()->setVisible(C.States);
    A->PlaceButtons();
    EXPECT_EQ(A->SummaryButton()->x(), C.SummaryLeft) << "a hidden button is not moved";
    EXPECT_EQ(A->PivotStatesButton()->x(), C.StatesLeft);
  }
}

TEST_F(PivotPanelTest, ToolbarButtonsActOnlyOnAnActiveCube) {
  TPanelsHost Host;
  struct Case {
    TxhSpeedButton *Button;
    QString Action;
  };
  const Case Cases[] = {{Host.Agg->DimMapButton(), u"dimension map"_qs},
                        {Host.Agg->SummaryButton(), u"summaries"_qs},
                        {Host.Agg->PivotStatesButton(), u"pivot states at %1,%2"_qs}};
  EXPECT_EQ(Host.Agg->SummaryButton()->Hint(), u"Summary settings"_qs);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Action.toStdString());
    Host.Log.clear();
    Host.Active = false;
    GuiTest::Click(C.Button, {5, 5});
    EXPECT_TRUE(Host.Log.isEmpty());
    Host.Active = true;
    GuiTest::Click(C.Button, {5, 5});
    // Only the pivot states action has place holders; they take the point 20 pixels below the
    // button's upper left corner, in host coordinates.
    const QPoint Corner = Host.mapFromGlobal(C.Button->mapToGlobal(QPoint(0, 20)));
    EXPECT_EQ(Host.Log, QStringList{C.Action.contains(u'%') ? C.Action.arg(Corner.x()).arg(Corner.y()) : C.Action});
  }
}

// The function returns the first line and leaves the rest in its argument, without the space at
// the break. A width of 77 holds 11 characters, so only the 8 of Customer fit as a whole word; 112
// holds 16, which is exactly Customer country. A word that is too long is cut, and at width 3 one
// character is still taken, so repeated calls always get further.
TEST_F(PivotPanelTest, SplitFirstLine) {
  struct Case {
    const char16_t *Text;
    int Width;
    const char16_t *Line, *Rest;
  };
  // Seven pixels a character.
  const Case Cases[] = {
      {u"  Customer country name ", 1000, u"Customer country name", u""},
      {u"Customer country name", 77, u"Customer", u"country name"},
      {u"Customer country name", 112, u"Customer country", u"name"},
      {u"Supercalifragilistic", 35, u"Super", u"califragilistic"},
      {u"Ab", 3, u"A", u"b"},
      {u"a bc", 7, u"a", u"bc"},
  };
  // Fixed measures make the results independent of the installed fonts.
  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 13)};
  const TFont Font;
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    QString Text = QString::fromUtf16(C.Text);
    EXPECT_EQ(SplitFirstLine(Text, C.Width, Font), QString::fromUtf16(C.Line));
    EXPECT_EQ(Text, QString::fromUtf16(C.Rest));
  }
}

TEST_F(PivotPanelTest, CaptionLinesOfAButton) {
  TPanelsHost Host;
  TVisualSettings Settings({&Host, nullptr, {Host.Panels[0], Host.Panels[1], Host.Panels[2]}, Host.Agg});
  Host.Settings = &Settings;
  TDimPivotPanel *B = Host.Button(dgCol, 0);
  B->resize(100, 40);
  B->SetDimCaption(u"Customer country name"_qs);
  const QColor Face = ColorToQColor(clBtnFace);
  // One line: the caption that does not fit starts at the left and is cut at the edge.
  QImage One = GuiTest::Grab(B);
  // The button is checked in two bands that meet at y 19. The first begins at x 19 to leave out
  // the glyph.
  const QRect FirstBand = GuiTest::InkBounds(One, QRect(19, 2, 79, 17), Face);
  EXPECT_LE(FirstBand.left(), 21);
  EXPECT_GE(FirstBand.right(), 95);
  EXPECT_TRUE(GuiTest::InkBounds(One, QRect(2, 19, 96, 19), Face).isNull());
  // Two lines: whole words on each, the second under the glyph.
  Settings.SetDimPanelLines(2);
  QImage Two = GuiTest::Grab(B);
  EXPECT_FALSE(GuiTest::InkBounds(Two, QRect(2, 19, 96, 19), Face).isNull());
  EXPECT_LT(GuiTest::InkBounds(Two, QRect(19, 2, 79, 17), Face).right(), 95);
  // Settings is declared after the host and so destroyed before it; the host must not keep the
  // pointer.
  Host.Settings = nullptr;
}

TEST_F(PivotPanelTest, AControlThatRebuildsAtOnceDuringTheDrop) {
  TPanelsHost Host;
  Host.RebuildAtOnce = true;
  DragButton(Host, dgCol, 0, dgRow, {10, 30});
  EXPECT_EQ(Host.Shown(dgRow), u"r0 r1 c0"_qs);
  // The rebuild has to come after the panels are enabled again and the drag is over, since it can
  // take away the very button that was dragged.
  EXPECT_EQ(Host.Log.filter(QRegularExpression(u"enabled|rebuilt"_qs)),
            (QStringList{u"enabled 0"_qs, u"enabled 1"_qs, u"rebuilt, dragging 0"_qs}));
  EXPECT_FALSE(Dragging());
  for (TPivotPanel *P : Host.Panels)
    for (QWidget *W : P->findChildren<QWidget *>())
      EXPECT_TRUE(W->isEnabled()) << W->metaObject()->className();
  // The panels still take drags.
  Host.Log.clear();
  // c0 is now the third row button. 10 / 100 = 0.1 gives place 0, which restores the first column
  // order.
  DragButton(Host, dgRow, 2, dgCol, {10, 10});
  EXPECT_EQ(Host.Shown(dgCol), u"c0 c1 c2"_qs);
}

TEST_F(PivotPanelTest, AMembersDialogThatRebuildsThePanels) {
  TPanelsHost Host;
  // The dialog's changes reach the panels before it returns: the clicked button is gone.
  Host.OnMembers = [&Host](TDimensionState *State) {
    State->SetMemberVisible(0, false);
    // Both queues are emptied inside the callback, the view first and then the host, so the
    // rebuild happens while the click is still being handled.
    QCoreApplication::sendPostedEvents(Host.View);
    QCoreApplication::sendPostedEvents(&Host, TMessageEvent::EventType());
  };
  GuiTest::Click(Host.Button(dgCol, 1)->DimButton(), {9, 9});
  TPanelsHost::Flush();
  EXPECT_EQ(Host.Shown(dgCol), u"c0 c1 c2"_qs);
  EXPECT_EQ(Host.Button(dgCol, 1)->GlyphName(), u"DIMDRILL"_qs);
}

} // namespace
