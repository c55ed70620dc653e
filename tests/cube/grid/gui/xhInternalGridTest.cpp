/*
 * Drives the bare grid through setters, keys, mouse, wheel and scroll bars, and checks what it
 * then holds: current cell, anchor, top-left cell, sizes, event log and painted areas. The
 * fixture's grid has 6 columns and 30 rows, with 1 header column and 2 header rows, in a client of
 * 200 by 200 pixels. Columns are 50 wide and rows 20 high, each followed by a one-pixel line, so
 * column 1 starts at x 51 and row 2 at y 42. The pixel positions in the tests follow from these
 * numbers, and changing the fixture's sizes breaks them.
 */
#include "GridTestSupport.h"

#include "ErrorOf.h"

#include <QElapsedTimer>
#include <QScrollBar>

namespace {

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class InternalGridTest : public GridFixture {};

} // namespace

TEST_F(InternalGridTest, CountsAndTheirErrors) {
  // At least one column must remain beside the header columns, so with 6 columns the value 6
  // already fails, while -1 fails as an index.
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetFixedCols(6); }), QStringLiteral("Fixed column count must be less than column count"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetFixedRows(30); }), QStringLiteral("Fixed row count must be less than row count"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetFixedCols(-1); }), QStringLiteral("Grid index out of range"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetColWidths(6, 10); }), QStringLiteral("Grid index out of range"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetRowHeights(-1, 10); }), QStringLiteral("Grid index out of range"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetCol(6); }), QStringLiteral("Grid index out of range"));
  EXPECT_EQ(Grid->FixedCols(), 1); // failures change nothing
  EXPECT_EQ(Grid->FixedRows(), 2);
  EXPECT_FALSE(Grid->Geometry().Cols.HasStoredExtents());

  Grid->SetColWidths(2, 50); // the default: nothing is stored
  EXPECT_FALSE(Grid->Geometry().Cols.HasStoredExtents());
  Grid->SetColWidths(2, 70);
  EXPECT_EQ(Grid->ColWidths(2), 70);
  // Reading past the last column gives the default width, whereas setting one there, as with index
  // 6 above, raises an error.
  EXPECT_EQ(Grid->ColWidths(99), 50);
  Grid->SetDefaultColWidth(40); // stored widths go
  EXPECT_EQ(Grid->ColWidths(2), 40);
  EXPECT_FALSE(Grid->Geometry().Cols.HasStoredExtents());

  // A count below 1 becomes 1. The header count must stay under it, so the single header column
  // turns into an ordinary one.
  Grid->SetColCount(0);
  EXPECT_EQ(Grid->ColCount(), 1);
  EXPECT_EQ(Grid->FixedCols(), 0); // lowered first
  Grid->SetColCount(-3);
  EXPECT_EQ(Grid->ColCount(), 1);
  Grid->SetRowCount(2);
  EXPECT_EQ(Grid->FixedRows(), 1);
  // With one column and two rows, one of them a header, (0, 1) is the sole data cell left.
  EXPECT_EQ(Current(), (TGridCoord{0, 1}));
}

TEST_F(InternalGridTest, FixedCountsResetTheCurrentCellAndTopLeft) {
  Grid->SetRow(12);
  Grid->SetCol(4);
  // Changing a header count drops the position (4, 12) and starts again from the first data cell,
  // which is now (1, 1).
  Grid->SetFixedRows(1);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
  EXPECT_EQ(Grid->Anchor(), (TGridCoord{1, 1}));
  EXPECT_EQ(TopLeft(), (TGridCoord{1, 1}));
}

TEST_F(InternalGridTest, ShrinkingClampsTheCurrentCellAndReportsTheOldSize) {
  Grid->SetRow(25);
  Grid->Log.clear();
  Grid->SetRowCount(10);
  // Row 25 no longer exists, so the current cell goes to the last row, 9, and keeps its column.
  EXPECT_EQ(Current(), (TGridCoord{1, 9}));
  EXPECT_EQ(Grid->Anchor(), Current());
  EXPECT_LE(Grid->TopRow(), 9);
  // The log entry carries the counts from before the change, 6 columns and 30 rows, not the new
  // 10.
  EXPECT_TRUE(Grid->Log.contains(QStringLiteral("AfterSizeChange 6,30")));
  // A count whose stored extents cannot be kept fails and keeps the old counts.
  Grid->SetRowHeights(3, 30);
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetRowCount(TGridAxis::MaxStoredExtents + 1); }),
            QStringLiteral("Grid too large for operation"));
  EXPECT_EQ(Grid->RowCount(), 10);
  EXPECT_EQ(Grid->RowHeights(3), 30);
}

TEST_F(InternalGridTest, Keyboard) {
  // The expected cells follow from the sizes. Below the header rows seven rows fit in full, 2 to
  // 8, so page down lands on 8 and the greatest top row is 23 (30 - 7). Beside the header column
  // two columns fit in full, so the greatest left column is 4 and column 3 is cut at first.
  struct {
    const char *Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    TGridCoord Start, Current, TopLeft, Anchor;
    // Applies to the cases that name no options. With Shift the current cell moves and the anchor
    // stays; without it the anchor goes along.
    TVorantisGridOptions Options = hgRangeSelect | hgColSizing | hgThumbTracking;
  } const Cases[] = {
      {"down", Qt::Key_Down, Qt::NoModifier, {1, 2}, {1, 3}, {1, 2}, {1, 3}},
      {"up at the first data row", Qt::Key_Up, Qt::NoModifier, {1, 2}, {1, 2}, {1, 2}, {1, 2}},
      {"ctrl+down scrolls only", Qt::Key_Down, Qt::ControlModifier, {1, 2}, {1, 2}, {1, 3}, {1, 2}},
      {"right into the cut column scrolls", Qt::Key_Right, Qt::NoModifier, {2, 2}, {3, 2}, {2, 2}, {3, 2}},
      {"ctrl+right by a page", Qt::Key_Right, Qt::ControlModifier, {1, 2}, {2, 2}, {2, 2}, {2, 2}},
      {"left at the first data column", Qt::Key_Left, Qt::NoModifier, {1, 2}, {1, 2}, {1, 2}, {1, 2}},
      {"page down", Qt::Key_PageDown, Qt::NoModifier, {1, 2}, {1, 8}, {1, 8}, {1, 8}},
      {"ctrl+page down to the last full row", Qt::Key_PageDown, Qt::ControlModifier, {1, 2}, {1, 8}, {1, 2}, {1, 8}},
      {"page up at the top", Qt::Key_PageUp, Qt::NoModifier, {1, 5}, {1, 2}, {1, 2}, {1, 2}},
      {"ctrl+page up to the top row", Qt::Key_PageUp, Qt::ControlModifier, {1, 5}, {1, 2}, {1, 2}, {1, 2}},
      {"home", Qt::Key_Home, Qt::NoModifier, {3, 5}, {1, 5}, {1, 2}, {1, 5}},
      {"end", Qt::Key_End, Qt::NoModifier, {1, 5}, {5, 5}, {4, 2}, {5, 5}},
      {"ctrl+end", Qt::Key_End, Qt::ControlModifier, {1, 2}, {5, 29}, {4, 23}, {5, 29}},
      {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, {3, 5}, {1, 2}, {1, 2}, {1, 2}},
      {"shift+down extends the selection", Qt::Key_Down, Qt::ShiftModifier, {1, 2}, {1, 3}, {1, 2}, {1, 2}},
      {"shift+down extends while editing too", Qt::Key_Down, Qt::ShiftModifier, {1, 2}, {1, 3}, {1, 2}, {1, 2},
       hgRangeSelect | hgEditing},
      {"page down near the end clamps", Qt::Key_PageDown, Qt::NoModifier, {1, 26}, {1, 29}, {1, 23}, {1, 29}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetOptions(C.Options);
    // Back to one scroll position before each case; otherwise the (4, 23) left by ctrl+end would
    // carry over into the next one.
    Grid->SetTopRow(2);
    Grid->SetLeftCol(1);
    Grid->FocusCell(C.Start.X, C.Start.Y, true);
    Key(C.Key, C.Mods);
    EXPECT_EQ(Current(), C.Current);
    EXPECT_EQ(TopLeft(), C.TopLeft);
    EXPECT_EQ(Grid->Anchor(), C.Anchor);
    // An editor left open by the case with hgEditing would take part in the next one.
    Grid->SetEditorOpen(false);
  }
}

TEST_F(InternalGridTest, KeysMirrorUnderRightToLeftAndReachTheKeyEvents) {
  TObject *Sender = nullptr;
  int Downs = 0;
  Grid->OnKeyDown = [&](TObject *S, TKey &, TShiftState) {
    Sender = S;
    ++Downs;
  };
  Grid->setLayoutDirection(Qt::RightToLeft);
  Grid->SetCol(2);
  Key(Qt::Key_Left);
  // Column numbers grow towards the left in this layout, so Left leads from 2 to 3 and Right back
  // to 2.
  EXPECT_EQ(Grid->Col(), 3);
  Key(Qt::Key_Right);
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_EQ(Sender, Grid); // the key events are the grid's own
  EXPECT_EQ(Downs, 2);
  // A key the grid does not accept is no key.
  struct TRefusing : TTestGrid {
    using TTestGrid::TTestGrid;
    // Refusing the key stops it before it moves anything. The grid gets 5 rows so that Down would
    // have had somewhere to go.
    bool GridAcceptsKey(TKey, TShiftState) override { return false; }
  };
  auto *R = new TRefusing(&Window);
  R->SetRowCount(5);
  GuiTest::PressKey(R, Qt::Key_Down);
  EXPECT_EQ(R->Row(), 0);
}

TEST_F(InternalGridTest, WheelMovesTheRowAndIsAlwaysHandled) {
  auto Wheel = [&](int Delta) {
    // One wheel notch is 120; the pixel delta is left empty, so the angle alone decides.
    QWheelEvent E(QPointF(60, 60), QPointF(Grid->mapToGlobal(QPoint(60, 60))), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid, &E);
    return E.isAccepted();
  };
  EXPECT_TRUE(Wheel(-120));
  EXPECT_EQ(Grid->Row(), 3);
  EXPECT_TRUE(Wheel(120));
  EXPECT_TRUE(Wheel(120)); // below the header rows: nothing, still handled
  EXPECT_EQ(Grid->Row(), 2);
  Grid->SetRow(29);
  // Emptied so that the check below also catches a move that was made and undone.
  Grid->Log.clear();
  EXPECT_TRUE(Wheel(-120)); // on the last row: nothing
  EXPECT_EQ(Grid->Row(), 29);
  EXPECT_TRUE(Grid->Log.isEmpty());
}

TEST_F(InternalGridTest, ClicksSelectionAndCellEvents) {
  QList<QString> Clicks;
  QObject *Sender = nullptr;
  Grid->OnClick = [&](TObject *S, TClickEventArgs &Args) {
    Sender = S;
    Clicks << QStringLiteral("%1 %2").arg(Args.Text).arg(Args.CellKind);
  };
  Click(60, 70); // cell (1, 3)
  EXPECT_EQ(Current(), (TGridCoord{1, 3}));
  EXPECT_EQ(Sender, &Window);
  EXPECT_EQ(Clicks, QList<QString>({"1:3 1"}));
  // Dragging selects a block; the anchor follows the mouse.
  Press(60, 50);
  // (110, 95) is cell (2, 4), so the block runs from (1, 2) to (2, 4), both ends included. Unlike
  // with Shift and an arrow key, the current cell stays where the drag began.
  MoveTo(110, 95);
  Release(110, 95);
  EXPECT_EQ(Current(), (TGridCoord{1, 2}));
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 2, 2, 4}));
  EXPECT_EQ(Grid->GridState(), gsNormal);
  // Shift+click extends, with editing on as well.
  Click(110, 130, Qt::ShiftModifier);
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 2, 2, 6}));
  Grid->SetOptions(Grid->Options() | hgEditing);
  // Shrinks the block again: the free corner goes from (2, 6) to (1, 7) while the current cell
  // holds the other corner.
  Click(60, 150, Qt::ShiftModifier);
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 2, 1, 7}));
  // Outside the cells: the mouse-up click reports (-1, -1).
  Grid->SetOptions(hgRangeSelect);
  // Three columns end before x 153, so the click at 190 falls on no cell.
  Grid->SetColCount(3);
  Grid->Log.clear();
  Click(190, 30);
  EXPECT_EQ(Grid->Log, QStringList({"CellClick -1,-1"}));
  // Header cells select nothing.
  Grid->Log.clear();
  Click(10, 70);
  EXPECT_EQ(Current(), (TGridCoord{1, 2}));
}

TEST_F(InternalGridTest, DoubleClickAndMouseEventsPassTheOwner) {
  QStringList Seen;
  Grid->OnMouseDown = [&](TObject *S, TMouseButton, TShiftState Sh, int X, int Y) {
    Seen << QStringLiteral("down %1 %2,%3 %4").arg(S == &Window).arg(X).arg(Y).arg(Sh.testFlag(ssDouble));
  };
  Grid->OnMouseUp = [&](TObject *S, TMouseButton, TShiftState, int X, int Y) {
    Seen << QStringLiteral("up %1 %2,%3").arg(S == &Window).arg(X).arg(Y);
  };
  Grid->OnDblClick = [&](TObject *S, TClickEventArgs &Args) {
    Seen << QStringLiteral("dbl %1 %2").arg(S == &Window).arg(Args.Text);
  };
  GuiTest::DoubleClick(Grid, QPoint(110, 70));
  // The order matters: the second press comes first and carries the double flag, then the double
  // click, then the release. The 1 after each word says that the sender was the owner, not the
  // grid.
  EXPECT_EQ(Seen, QStringList({"down 1 110,70 0", "up 1 110,70", "down 1 110,70 1", "dbl 1 2:3", "up 1 110,70"}));
}

TEST_F(InternalGridTest, ColumnSizingOverHeaderColumnsAndNeverInDataRows) {
  // The distance between mouse and edge at the press is kept while dragging. The cut column starts
  // at 153 and is held at the client edge, 200, from 198; released at 180 the edge is at 182,
  // which leaves 29. In the third case the edge would be at 52, a width of 1, so the old width
  // stays.
  struct {
    const char *Name;
    int Col, PressX, PressY, ReleaseX, Width;
  } const Cases[] = {
      {"scrolled column", 1, 100, 5, 130, 80},    // edge 101, mouse 1 left of it: 131 - 51
      {"header column", 0, 49, 30, 69, 70},       // also in the last header row
      {"one pixel keeps the width", 1, 100, 5, 51, 50},
      {"the client edge sizes the cut column", 3, 198, 5, 180, 29},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Setting the default drops the stored widths, so each case finds the edges where its numbers
    // expect them.
    Grid->SetDefaultColWidth(50);
    Press(C.PressX, C.PressY);
    EXPECT_EQ(Grid->GridState(), gsColSizing);
    MoveTo(C.ReleaseX, C.PressY);
    Release(C.ReleaseX, C.PressY);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Grid->ColWidths(C.Col), C.Width);
  }
  Grid->SetDefaultColWidth(50);
  // The same x as the first case, 1 pixel from the edge: the row decides between sizing and
  // selecting.
  Press(100, 50); // data rows: a selection, not sizing
  EXPECT_EQ(Grid->GridState(), gsSelecting);
  Release(100, 50);
  Grid->SetOptions(hgRangeSelect);
  Press(100, 5);
  EXPECT_EQ(Grid->GridState(), gsNormal);
  Release(100, 5);
}

TEST_F(InternalGridTest, SizingShowsALineAndCancelModeDropsIt) {
  Press(100, 5);
  MoveTo(120, 5);
  const QImage During = GuiTest::Grab(Grid);
  // A dotted line of inverted pixels at the edge's new place (120 + 1), down the grid.
  EXPECT_EQ(QColorToColor(During.pixelColor(121, 51)), clBlack); // white cell inverted
  EXPECT_EQ(QColorToColor(During.pixelColor(121, 50)), clWhite);
  MoveTo(10, 10, Qt::NoButton); // hovering elsewhere meanwhile changes nothing
  // Cancelling ends the sizing without applying it, so the later release at 140 finds nothing to
  // finish and the width stays 50.
  Grid->SendCancelMode();
  EXPECT_EQ(Grid->GridState(), gsNormal);
  Release(140, 5);
  EXPECT_EQ(Grid->ColWidths(1), 50);
  // The same pixel as above is white again: the inverted line has been taken off the grid.
  EXPECT_EQ(QColorToColor(GuiTest::Grab(Grid).pixelColor(121, 51)), clWhite);
  // The cursor over a header edge is the split cursor.
  MoveTo(101, 5, Qt::NoButton);
  EXPECT_EQ(Grid->cursor().shape(), Qt::SplitHCursor);
  MoveTo(80, 5, Qt::NoButton);
  EXPECT_EQ(Grid->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(InternalGridTest, RowAndColumnMoving) {
  Grid->SetOptions(hgRangeSelect | hgRowMoving | hgColMoving);
  Grid->SetRowHeights(3, 30); // rows: 63 (30 high), 94, 115, ...
  Grid->SetRow(3);
  Grid->Log.clear();
  Press(10, 70); // header column of row 3
  EXPECT_EQ(Grid->GridState(), gsRowMoving);
  MoveTo(10, 120); // over row 5
  Release(10, 120);
  EXPECT_EQ(Grid->Log, QStringList({"AfterRowMove 3,5", "CellClick 0,5"}));
  EXPECT_EQ(Grid->Row(), 5); // the current row moved with it
  EXPECT_EQ(Grid->RowHeights(5), 30);
  // This is the former row 4, which moved up into the gap and has the default height.
  EXPECT_EQ(Grid->RowHeights(3), 20);
  Grid->Log.clear();
  // x 120 is in column 2 and x 60 in column 1, so this drag runs towards the start, the opposite
  // way to the row drag.
  Press(120, 5); // header row of column 2
  EXPECT_EQ(Grid->GridState(), gsColMoving);
  MoveTo(60, 5);
  Release(60, 5);
  EXPECT_EQ(Grid->Log, QStringList({"AfterColumnMove 2,1", "CellClick 1,0"}));
  // A refused target leaves things where they are.
  Grid->AllowMove = false;
  Grid->Log.clear();
  Press(10, 70);
  MoveTo(10, 150);
  Release(10, 150);
  EXPECT_EQ(Grid->Log, QStringList({"CellClick 0,6"}));
}

TEST_F(InternalGridTest, ShiftingKeepsCurrentAnchorAndStoredExtentsOnTheirCells) {
  Grid->SetColWidths(1, 70);
  Grid->FocusCell(2, 3, true);
  Grid->Log.clear();
  // Column 1 goes to place 3 and takes its width of 70 along. The columns between close up, so the
  // current column 2 becomes 1.
  Grid->ShiftColumn(1, 3);
  EXPECT_EQ(Grid->ColWidths(3), 70);
  EXPECT_EQ(Grid->Col(), 1); // between the two: one towards the start
  Grid->ShiftColumn(3, 3);    // equal: nothing
  EXPECT_EQ(Grid->Log.count(QStringLiteral("AfterColumnMove 3,3")), 0);
  // The other direction, with the current row being the one moved: it goes from 3 to 2 together
  // with its row.
  Grid->ShiftRow(3, 1 + 1);
  EXPECT_EQ(Grid->Row(), 2);
  Grid->RemoveColumn(1);
  EXPECT_EQ(Grid->ColCount(), 5);
  Grid->RemoveRow(2);
  EXPECT_EQ(Grid->RowCount(), 29);
}

TEST_F(InternalGridTest, UpdateBracketsHoldPaintingAndExtentChanges) {
  // Paints still pending from setting up are let through first, so that the clips collected later
  // belong to this test.
  QApplication::processEvents();
  Grid->PaintClips.clear();
  Grid->BeginUpdate();
  Grid->BeginUpdate();
  Grid->SetColWidths(2, 60);
  Grid->SetColWidths(3, 60);
  // Even an immediate repaint must draw nothing while the bracket is open.
  Grid->repaint();
  EXPECT_TRUE(Grid->PaintClips.isEmpty());
  Grid->EndUpdate();
  // The inner end merely lowers the count; two widths were changed, yet nothing is reported so
  // far.
  EXPECT_EQ(Grid->Log.count(QStringLiteral("WidthsChanged")), 0);
  Grid->EndUpdate();
  EXPECT_EQ(Grid->Log.count(QStringLiteral("WidthsChanged")), 1); // once, at the outermost end
  QApplication::processEvents();
  ASSERT_FALSE(Grid->PaintClips.isEmpty());
  // The paint held back arrives as one for the whole client, since single areas are not tracked
  // through the bracket.
  EXPECT_EQ(Grid->PaintClips.back(), (TRect{0, 0, 200, 200}));
  Grid->EndUpdate(); // an unmatched end changes nothing
  EXPECT_EQ(Grid->UpdateCount(), 0);
}

TEST_F(InternalGridTest, SelectionChangesRepaintOnlyTheChangedCells) {
  QApplication::processEvents();
  Grid->PaintClips.clear();
  Grid->FocusCell(1, 3, true);
  QApplication::processEvents();
  ASSERT_FALSE(Grid->PaintClips.isEmpty());
  // The allowed area is column 1 over rows 2 and 3, the old and the new current cell. A clip lies
  // inside it when its intersection with the area is the clip itself.
  for (const TRect &Clip : Grid->PaintClips)
    EXPECT_TRUE(TRect({51, 42, 101, 83}).Intersected(Clip) == Clip) << Clip.Left << "," << Clip.Top;
  const QImage Image = GuiTest::Grab(Grid);
  EXPECT_EQ(QColorToColor(Image.pixelColor(70, 70)), ColorToRGB(clHighlight));
  EXPECT_EQ(QColorToColor(Image.pixelColor(70, 50)), clWhite);
}

TEST_F(InternalGridTest, ScrollingMovesPixelsAndRepaintsOnlyTheUncoveredStrip) {
  QApplication::processEvents();
  Grid->PaintClips.clear();
  int TopLeftEvents = 0;
  QObject *Sender = nullptr;
  Grid->OnTopLeftChanged = [&](TObject *S) {
    Sender = S;
    ++TopLeftEvents;
  };
  // One row further moves the picture by 21 pixels, so at most a strip of 200 by 21 needs painting
  // out of 200 by 200.
  Grid->SetTopRow(3);
  QApplication::processEvents();
  EXPECT_EQ(TopLeftEvents, 1);
  EXPECT_EQ(Sender, &Window);
  ASSERT_FALSE(Grid->PaintClips.isEmpty());
  int Painted = 0;
  // Overlapping clips count twice, so the sum can overstate the painted area but not understate
  // it.
  for (const TRect &Clip : Grid->PaintClips)
    Painted += Clip.Width() * Clip.Height();
  EXPECT_LE(Painted, 200 * 21); // one row's strip, not the grid
  Grid->PaintClips.clear();
  // From row 3 to row 20 is 17 rows, or 357 pixels, more than the client's 200, so no old pixels
  // can be reused.
  Grid->SetTopRow(20); // farther than the window: a full repaint
  QApplication::processEvents();
  ASSERT_FALSE(Grid->PaintClips.isEmpty());
  EXPECT_EQ(Grid->PaintClips.back(), (TRect{0, 0, 200, 200}));
}

TEST_F(InternalGridTest, RightToLeftMirrorsTheCells) {
  Grid->setLayoutDirection(Qt::RightToLeft);
  // Mirrored, x 190 corresponds to about 10 and falls in the header column, and x 120 to about 80
  // in column 1. CellAtPoint takes the unmirrored point and converts it itself.
  const QImage Image = GuiTest::Grab(Grid);
  EXPECT_EQ(QColorToColor(Image.pixelColor(190, 50)), ColorToRGB(clBtnFace)); // header column on the right
  EXPECT_EQ(QColorToColor(Image.pixelColor(120, 50)), ColorToRGB(clHighlight)); // current cell (1, 2)
  EXPECT_EQ(Grid->CellAtPoint(190, 50), (TGridCoord{0, 2}));
}

TEST_F(InternalGridTest, ScrollBarsFollowTheTopLeftCell) {
  Grid->SetScrollBars(ssBoth);
  // Picked by its place among the children, the horizontal bar being first; the next line makes
  // sure of it.
  QScrollBar *V = Grid->findChildren<QScrollBar *>()[1];
  ASSERT_EQ(V->orientation(), Qt::Vertical);
  EXPECT_TRUE(V->isVisible());
  // The bar runs from 0 to 127 whatever the number of rows; a top row is scaled to that range.
  EXPECT_EQ(V->maximum(), 127);
  const TGridCoord Max = Grid->Geometry().MaxTopLeft();
  Grid->SetTopRow(Max.Y);
  EXPECT_EQ(V->value(), 127);
  Grid->SetTopRow(2);
  EXPECT_EQ(V->value(), 0);
  // Line and page actions, the thumb, and zero-height rows skipped.
  Grid->SetRowHeights(3, 0);
  // Row 3 has no height, so a step that stopped there would show no movement; the step from 2
  // therefore ends on 4.
  V->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Grid->TopRow(), 4);
  EXPECT_EQ(V->value(), TGridGeometry::ScrollPosition(4, 2, Grid->Geometry().MaxTopLeft().Y));
  // Taken before the paging, as it changes with the top row. The new page starts with the row
  // after the last one seen in full.
  const int Last = Grid->Geometry().Vert().LastFullVisibleCell;
  V->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Grid->TopRow(), Last + 1);
  V->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Grid->TopRow(), Grid->Geometry().MaxTopLeft().Y);
  V->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Grid->TopRow(), 2);
  V->setSliderDown(true);
  V->setSliderPosition(64); // tracking follows the thumb with hgThumbTracking
  const int Tracked = Grid->TopRow();
  EXPECT_GT(Tracked, 2);
  V->setSliderDown(false);
  Grid->SetOptions(hgRangeSelect);
  V->setSliderDown(true);
  V->setSliderPosition(127);
  // The thumb stands at the end while the grid keeps its place; letting go, two lines on, applies
  // the position.
  EXPECT_EQ(Grid->TopRow(), Tracked); // without: only at release
  V->setSliderDown(false);
  EXPECT_EQ(Grid->TopRow(), Grid->Geometry().MaxTopLeft().Y);
  // An axis that cannot scroll has no bar, and position 0.
  Grid->SetRowCount(5);
  EXPECT_FALSE(V->isVisible());
  EXPECT_EQ(V->value(), 0);
}

TEST_F(InternalGridTest, ScrollBarsAndCellsFollowAResizeWhileTheBarsStayShown) {
  Grid->SetScrollBars(ssBoth);
  Grid->SetRowCount(60);
  Grid->SetColCount(12);
  const QList<QScrollBar *> Bars = Grid->findChildren<QScrollBar *>();
  ASSERT_TRUE(Bars[0]->isVisible() && Bars[1]->isVisible());
  // One thickness serves both bars, which leave a square of that size free in the corner.
  const int T = Bars[1]->width();
  Window.resize(500, 500);
  // 60 rows need 1260 pixels and 12 columns 612, so both bars are still needed. As neither is
  // shown or hidden by this resize, their new places must come from the resize itself.
  Grid->resize(400, 380); // larger, and still too small for every cell: the bars stay
  QApplication::processEvents();
  ASSERT_TRUE(Bars[0]->isVisible() && Bars[1]->isVisible());
  EXPECT_EQ(Bars[1]->geometry(), QRect(400 - T, 0, T, 380 - T));
  EXPECT_EQ(Bars[0]->geometry(), QRect(0, 380 - T, 400 - T, T));
  EXPECT_EQ(Grid->ClientRect(), (TRect{0, 0, 400 - T, 380 - T}));
  // What the grid shows: cells up to the bars, no unpainted strip beside them.
  const QImage Image = Grid->grab().toImage();
  // Points 3 pixels short of each bar; an area the grid had not painted would come out black in
  // the grabbed picture.
  for (const QPoint P : {QPoint(400 - T - 3, 100), QPoint(100, 380 - T - 3)})
    EXPECT_NE(Image.pixelColor(P), QColor(Qt::black)) << P.x() << "," << P.y();
  EXPECT_GE(Grid->CellAtPoint(400 - T - 3, 100).X, 0);
}

TEST_F(InternalGridTest, OneColumnScrollsByPixels) {
  Grid->SetScrollBars(ssBoth);
  // The single column is no longer a header column, and at 500 pixels it is wider than the client.
  // Scrolling by whole columns could never reveal its right part, hence the pixel offset.
  Grid->SetColCount(1);
  Grid->SetColWidths(0, 500);
  QScrollBar *H = Grid->findChildren<QScrollBar *>()[0];
  ASSERT_TRUE(H->isVisible());
  H->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Grid->ColOffset(), Grid->Canvas().TextWidth(QStringLiteral("0")));
  H->triggerAction(QAbstractSlider::SliderToMaximum);
  // The offset stops where the column's right edge meets the client's, so no empty space opens
  // beside it.
  EXPECT_EQ(Grid->ColOffset(), 500 - Grid->ClientWidth());
  EXPECT_EQ(Grid->CellBounds(0, 0).Right, Grid->ClientWidth());
  EXPECT_EQ(H->value(), 127);
}

TEST_F(InternalGridTest, ClickOnAScrollBarFocusesTheGrid) {
  Grid->SetScrollBars(ssBoth);
  Next->setFocus();
  QScrollBar *V = Grid->findChildren<QScrollBar *>()[1];
  // Lands low on the track, away from the thumb at the top, so the click both takes the focus from
  // the other widget and scrolls.
  GuiTest::Click(V, QPoint(V->width() / 2, V->height() - 30));
  EXPECT_TRUE(Grid->IsActiveControl());
  EXPECT_GT(Grid->TopRow(), 2);
}

namespace {

// Runs the event loop until Done holds (the grid's 60 ms timer moves things meanwhile).
bool WaitFor(const std::function<bool()> &Done) {
  // Gives up after 3 seconds, so a condition that fails costs time but cannot hang the run. It is
  // tested once more on return, and a success in the last round still counts.
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < 3000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return Done();
}

} // namespace

TEST_F(InternalGridTest, HoldingTheMouseBelowTheGridScrollsTheSelectionAndTheMovedRow) {
  Press(60, 50);
  MoveTo(60, 260); // below the client
  // At the start row 9 is the last one visible, cut at the edge. An anchor on row 12 therefore
  // needs the timer to scroll, as no further mouse event is sent.
  EXPECT_TRUE(WaitFor([&] { return Grid->Anchor().Y >= 12; }));
  EXPECT_GT(Grid->TopRow(), 2);
  EXPECT_EQ(Current(), (TGridCoord{1, 2}));
  Release(60, 260);
  EXPECT_EQ(Grid->GridState(), gsNormal);

  Grid->SetOptions(hgRangeSelect | hgRowMoving);
  // Brings row 2 back under the header rows, so that the press at y 50 takes hold of it.
  Grid->SetTopRow(2);
  Grid->Log.clear();
  Press(10, 50); // the header cell of row 2
  MoveTo(10, 260);
  EXPECT_TRUE(WaitFor([&] { return Grid->TopRow() >= 5; }));
  Release(10, 260);
  ASSERT_FALSE(Grid->Log.isEmpty());
  EXPECT_TRUE(Grid->Log.front().startsWith(QStringLiteral("AfterRowMove 2,")));
  // The target is read from the text after the comma. A number above 9 lies beyond the first
  // screen, so the drop used the scrolled rows and not those seen at the press.
  EXPECT_GT(Grid->Log.front().section(',', 1).toInt(), 9);
}
