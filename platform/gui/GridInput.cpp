// Keyboard, wheel and mouse of the cell grid: navigation, selection, row and column
// sizing, row and column moving, and the auto-scroll timer.

#include "platform/gui/Grid.h"

#include "platform/gui/InplaceEdit.h"
#include "platform/gui/LineOverlay.h"

#include <algorithm>
#include <utility>

// The base handler and GridAcceptsKey run first, and a zero key means one of them has used it up.
// The rest works out a wished current cell and top-left cell apart from each other, clamps both,
// then scrolls before it moves the focus.
void TCustomGrid::KeyDown(TKey &Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (!GridAcceptsKey(Key, Shift))
    Key = 0;
  if (Key == 0)
    return;
  const TGridGeometry &G = Geo();
  const TAxisMetrics H = G.Horz(), V = G.Vert();
  // A page is one cell less than the cells fully shown, so one stays in view: with first column 3
  // and last full column 7 the step is 4, and column 7 comes first next. At least 1, or paging
  // would stand still when a single cell fills the view.
  const int PageWidth = std::max(1, H.LastFullVisibleCell - LeftCol());
  const int PageHeight = std::max(1, V.LastFullVisibleCell - TopRow());
  const bool Ctrl = Shift.testFlag(ssCtrl);
  const bool RowSelect = FOptions.testFlag(goRowSelect);
  if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
    if (!FOptions.testFlag(goTabs) || Shift.testFlag(ssAlt))
      return;
    // The next cell in reading order, round to the first after the last.
    const bool Back = Key == Qt::Key_Backtab || Shift.testFlag(ssShift);
    // With 5 columns, 4 rows and one header of each, Tab at (4, 3) runs over both ends and lands
    // on (1, 1); going back from (1, 1) gives (4, 3).
    TGridCoord Next = FCurrent;
    if (Back && --Next.X < FixedCols()) {
      Next.X = ColCount() - 1;
      if (--Next.Y < FixedRows())
        Next.Y = RowCount() - 1;
    } else if (!Back && ++Next.X >= ColCount()) {
      Next.X = FixedCols();
      if (++Next.Y >= RowCount())
        Next.Y = FixedRows();
    }
    // With a single scrolled cell the round trip ends where it began, and nothing is focused anew.
    if (!(Next == FCurrent))
      FocusCell(Next.X, Next.Y, true);
    return;
  }
  TGridCoord NewCurrent = FCurrent;
  TGridCoord NewTopLeft = G.TopLeft;
  // Swapped in a copy, so the caller's key stays as pressed. Columns are counted in logical order,
  // where Left under right-to-left reading means the next higher column.
  TKey K = Key;
  if (G.RightToLeft && (K == Qt::Key_Left || K == Qt::Key_Right))
    K = K == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
  switch (K) {
  case Qt::Key_Up:
    (Ctrl ? NewTopLeft.Y : NewCurrent.Y) -= 1;
    break;
  case Qt::Key_Down:
    (Ctrl ? NewTopLeft.Y : NewCurrent.Y) += 1;
    break;
  case Qt::Key_Left:
    // With whole rows selected the column of the current cell does not matter, so the arrows
    // scroll the view and leave the current cell alone.
    if (RowSelect) {
      NewTopLeft.X -= Ctrl ? PageWidth : 1;
    } else if (Ctrl) {
      NewCurrent.X -= PageWidth;
      NewTopLeft.X -= PageWidth;
    } else {
      NewCurrent.X -= 1;
    }
    break;
  case Qt::Key_Right:
    if (RowSelect) {
      NewTopLeft.X += Ctrl ? PageWidth : 1;
    } else if (Ctrl) {
      NewCurrent.X += PageWidth;
      NewTopLeft.X += PageWidth;
    } else {
      NewCurrent.X += 1;
    }
    break;
  case Qt::Key_PageUp:
    if (Ctrl) {
      // With Ctrl the cell goes to the edge of the rows now in view, and the top row stays.
      NewCurrent.Y = TopRow();
    } else {
      NewCurrent.Y -= PageHeight;
      NewTopLeft.Y -= PageHeight;
    }
    break;
  case Qt::Key_PageDown:
    if (Ctrl) {
      NewCurrent.Y = V.LastFullVisibleCell;
    } else {
      NewCurrent.Y += PageHeight;
      NewTopLeft.Y += PageHeight;
    }
    break;
  case Qt::Key_Home:
    // Whole rows have no cell to go to in the row: Home goes to the first row.
    NewCurrent = Ctrl || RowSelect ? TGridCoord{FixedCols(), FixedRows()} : TGridCoord{FixedCols(), NewCurrent.Y};
    break;
  case Qt::Key_End:
    NewCurrent = Ctrl || RowSelect ? TGridCoord{ColCount() - 1, RowCount() - 1}
                                   : TGridCoord{ColCount() - 1, NewCurrent.Y};
    break;
  case Qt::Key_F2:
    SetEditorOpen(true);
    break;
  default:
    break;
  }
  // The inner max keeps the clamp range valid when everything fits and the largest first cell lies
  // below the header count.
  const TGridCoord Max = G.MaxTopLeft();
  NewTopLeft = {std::clamp(NewTopLeft.X, FixedCols(), std::max(FixedCols(), Max.X)),
                std::clamp(NewTopLeft.Y, FixedRows(), std::max(FixedRows(), Max.Y))};
  if (!(NewTopLeft == G.TopLeft))
    MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
  NewCurrent = {std::clamp(NewCurrent.X, FixedCols(), ColCount() - 1),
                std::clamp(NewCurrent.Y, FixedRows(), RowCount() - 1)};
  if (!(NewCurrent == FCurrent))
    FocusCell(NewCurrent.X, NewCurrent.Y, !Shift.testFlag(ssShift));
}

// Enter toggles the editor and Escape closes it, with a different argument to HideEditor for each.
// Both are cleared afterwards, so the caller sees them as used. With goAlwaysShowEditor neither
// key is touched here.
void TCustomGrid::KeyPress(QChar &Key) {
  TCustomControl::KeyPress(Key);
  if (FOptions.testFlag(goAlwaysShowEditor))
    return;
  if (Key == QLatin1Char('\r')) {
    if (FEditorOpen)
      HideEditor(false);
    else
      ShowEditor();
    Key = QChar();
  } else if (Key == QChar(0x1B)) {
    if (FEditorOpen)
      HideEditor(true);
    Key = QChar();
  }
}

// When editing is allowed, Backspace and characters from 32 up open the editor and skip KeyPress.
// Enter (13) and Escape (27) lie below 32 and so still reach it.
void TCustomGrid::ReceiveChar(QChar Ch) {
  if (FOptions.testFlag(goEditing) && (Ch == QChar(0x08) || Ch.unicode() >= 32)) {
    OpenEditorWithChar(Ch);
    return;
  }
  KeyPress(Ch);
}

// Enter is claimed only when editing is allowed, as it then opens and closes the editor.
bool TCustomGrid::WantsKey(TKey Key, TShiftState) const {
  return FOptions.testFlag(goEditing) || (Key != Qt::Key_Return && Key != Qt::Key_Enter);
}

// Moves the current row by one for each event, whatever the size of the delta. It returns true at
// the first and last row too, so the event counts as handled there.
bool TCustomGrid::DoMouseWheel(TShiftState, int WheelDelta, TPoint) {
  if (WheelDelta < 0 && Row() < RowCount() - 1)
    SetRow(Row() + 1);
  else if (WheelDelta > 0 && Row() > FixedRows())
    SetRow(Row() - 1);
  return true;
}

// --- Mouse ------------------------------------------------------------------------------

void TCustomGrid::HitTestSizing(int X, int Y, TGridState &State, int &Index, int &SizingPos,
                                        int &SizingOfs) {
  // Column edges go first, so they win in the corner where both kinds can be hit. On a miss
  // SizingPos and SizingOfs are left as they were, which is why callers set them to 0 beforehand.
  // In design mode edges can be dragged whatever the options say.
  State = gsNormal;
  Index = -1;
  const bool Designing = ComponentState().testFlag(csDesigning);
  std::optional<TSizingHit> Hit;
  if (FOptions.testFlag(goColSizing) || Designing)
    Hit = Geo().HitTestSizing(X, Y);
  if (Hit)
    State = gsColSizing;
  else if ((FOptions.testFlag(goRowSizing) || Designing) && (Hit = Geo().HitTestRowSizing(X, Y)))
    State = gsRowSizing;
  if (Hit) {
    Index = Hit->Index;
    SizingPos = Hit->Pos;
    SizingOfs = Hit->Ofs;
  }
}

// The order of the tests decides what a press means: focus, then double click, then a sizing edge,
// then moving a header, and last selecting cells.
void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown)
    OnMouseDown(EventSender(), Button, Shift, X, Y);
  if (Button == mbLeft)
    FLastLeftPress = ClockMs();
  HideEdit();
  if (!ComponentState().testFlag(csDesigning) && CanFocus()) {
    // Taking the focus can fail; the press then ends here and starts no drag.
    SetFocus();
    if (!IsActiveControl())
      return;
  }
  if (Button != mbLeft)
    return;
  if (Shift.testFlag(ssDouble)) {
    const TGridCoord Cell = CellAtPoint(X, Y);
    CellDblClick(Cell.X, Cell.Y);
    return;
  }
  // Must be set before the timer starts, since its ticks read this position and not the live
  // mouse.
  FLastMouse = {X, Y};
  TGridState State;
  int Index, Pos = 0, Ofs = 0;
  // Tested before the cells, because the reach of an edge overlaps the header cells that would
  // otherwise start a move.
  HitTestSizing(X, Y, State, Index, Pos, Ofs);
  if (State == gsColSizing || State == gsRowSizing) {
    FGridState = State;
    FSizingIndex = Index;
    FSizingPos = Pos;
    FSizingOfs = Ofs;
    ShowSizingLine();
    return;
  }
  const TGridCoord Cell = CellAtPoint(X, Y);
  // CellAtPoint sets both coordinates to -1 together, so testing one is enough.
  if (Cell.X < 0)
    return;
  // The corner cells count as both kinds of header. They start no move and end at the check below.
  const bool HeaderCol = Cell.X < FixedCols(), HeaderRow = Cell.Y < FixedRows();
  if (HeaderCol && !HeaderRow && FOptions.testFlag(goRowMoving)) {
    StartMoving(false, Cell.Y);
    return;
  }
  if (HeaderRow && !HeaderCol && FOptions.testFlag(goColMoving)) {
    StartMoving(true, Cell.X);
    return;
  }
  if (HeaderCol || HeaderRow)
    return;
  // Noted before MoveCurrent can change FCurrent. MouseUp uses it to open the editor when a plain
  // click hits the cell that was already current.
  FPressOnCurrent = FOptions.testFlag(goEditing) && Cell == FCurrent && !Shift.testFlag(ssShift);
  FGridState = gsSelecting;
  FTimer.start();
  if (Shift.testFlag(ssShift))
    MoveAnchor(Cell);
  else
    MoveCurrent(Cell.X, Cell.Y, true, true);
}

// The start hook may refuse the move. FGridState has to be set before ShowMoveLine, which reads
// the axis from it. A target equal to the source means nothing is to be moved yet.
void TCustomGrid::StartMoving(bool Columns, int Index) {
  if (!(Columns ? ColumnMoveStart(Index) : RowMoveStart(Index)))
    return;
  FGridState = Columns ? gsColMoving : gsRowMoving;
  FMoveIndex = FMovePos = Index;
  ShowMoveLine();
  FTimer.start();
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove)
    OnMouseMove(EventSender(), Shift, X, Y);
  FLastMouse = {X, Y};
  switch (FGridState) {
  case gsColSizing:
    // The offset keeps the line as far from the mouse as at the press: edge 100 grabbed at 98
    // gives 2, so a mouse at 120 puts the line at 122.
    FSizingPos = Geo().MirrorX(X) + FSizingOfs;
    ShowSizingLine();
    break;
  case gsRowSizing:
    FSizingPos = Y + FSizingOfs;
    ShowSizingLine();
    break;
  case gsSelecting: {
    const TGridGeometry &G = Geo();
    const TGridCoord Cell = G.CellAtPoint(X, Y);
    // Takes at most the one cell after the last fully shown one, which the client edge may cut.
    // Headers are left out; beyond these limits the timer moves the anchor step by step.
    if (Cell.X >= FixedCols() && Cell.Y >= FixedRows() && Cell.X <= G.Horz().LastFullVisibleCell + 1 &&
        Cell.Y <= G.Vert().LastFullVisibleCell + 1)
      MoveAnchor(Cell);
    break;
  }
  case gsRowMoving:
    MoveAndScroll(false, Y);
    break;
  case gsColMoving:
    MoveAndScroll(true, Geo().MirrorX(X));
    break;
  default: {
    TGridState State;
    int Index, Pos = 0, Ofs = 0;
    HitTestSizing(X, Y, State, Index, Pos, Ofs);
    SetCursor(State == gsColSizing ? crHSplit : State == gsRowSizing ? crVSplit : crDefault);
  }
  }
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp)
    OnMouseUp(EventSender(), Button, Shift, X, Y);
  switch (FGridState) {
  case gsSelecting:
    // Replays the release point as a last move, so the selection is up to date before it is
    // compared below.
    MouseMove(Shift, X, Y);
    FTimer.stop();
    // The exchange comes first in the condition, so the flag is cleared whether or not the
    // selection is still the single current cell.
    if (std::exchange(FPressOnCurrent, false) && SelectedRect() == TGridRect{FCurrent.X, FCurrent.Y, FCurrent.X, FCurrent.Y})
      ShowEditor();
    else
      UpdateEdit();
    break;
  case gsColSizing: {
    FOverlay->HideLine();
    const int NewWidth = FSizingPos - int(Geo().Horz().Start(FSizingIndex));
    if (NewWidth > 1 && FSizingIndex >= 0 && FSizingIndex < ColCount())
      SetColWidths(FSizingIndex, NewWidth);
    break;
  }
  case gsRowSizing: {
    FOverlay->HideLine();
    const int NewHeight = FSizingPos - int(Geo().Vert().Start(FSizingIndex));
    if (NewHeight > 1 && FSizingIndex >= 0 && FSizingIndex < RowCount())
      SetRowHeights(FSizingIndex, NewHeight);
    break;
  }
  case gsRowMoving:
  case gsColMoving: {
    FOverlay->HideLine();
    FTimer.stop();
    const bool Columns = FGridState == gsColMoving;
    // Reset before the end hooks and the shift run, so code called from them no longer finds a
    // drag in progress.
    FGridState = gsNormal;
    // A drop on the starting place never asks the end hook, and a refusal by the hook leaves the
    // order unchanged.
    if (FMoveIndex != FMovePos &&
        (Columns ? ColumnMoveEnd(FMoveIndex, FMovePos) : RowMoveEnd(FMoveIndex, FMovePos))) {
      if (Columns)
        ShiftColumn(FMoveIndex, FMovePos);
      else
        ShiftRow(FMoveIndex, FMovePos);
    }
    break;
  }
  default:
    break;
  }
  FGridState = gsNormal;
  const TGridCoord Cell = CellAtPoint(X, Y);
  // Called for each button and after each kind of drag; outside the cells both arguments are -1.
  CellClick(Cell.X, Cell.Y);
}

void TCustomGrid::CancelMode() { EndDragState(); }

// Drops a drag without applying it: no size is set and nothing is shifted, since only MouseUp does
// that.
void TCustomGrid::EndDragState() {
  if (FGridState == gsNormal)
    return;
  FOverlay->HideLine();
  FTimer.stop();
  FGridState = gsNormal;
}

// FSizingPos is logical, so the rectangle is mirrored for the screen: in a client 300 wide,
// position 100 is drawn from 199 to 200 under right-to-left reading.
void TCustomGrid::ShowSizingLine() {
  const TGridGeometry &G = Geo();
  if (FGridState == gsRowSizing)
    FOverlay->ShowLine(G.Mirror({0, FSizingPos, G.Horz().GridBoundary, FSizingPos + 1}), true);
  else
    FOverlay->ShowLine(G.Mirror({FSizingPos, 0, FSizingPos + 1, G.Vert().GridBoundary}), true);
}

void TCustomGrid::ShowMoveLine() {
  const TGridGeometry &G = Geo();
  const bool Columns = FGridState == gsColMoving;
  const TAxisMetrics M = Columns ? G.Horz() : G.Vert();
  // The line marks the gap where the cell will land: dragging 2 to 5 shows it after cell 5,
  // dragging 2 to 1 shows it before cell 1.
  int Pos = int(M.Start(FMovePos));
  if (FMovePos > FMoveIndex)
    Pos += M.Axis->Extent(FMovePos);
  if (Columns)
    FOverlay->ShowLine(G.Mirror({Pos - 2, 0, Pos + 3, G.ClientHeight}), true);
  else
    FOverlay->ShowLine({0, Pos - 2, G.ClientWidth, Pos + 3}, true);
}

// Runs on mouse moves and on timer ticks, so a mouse held still beyond the scrolled cells keeps
// scrolling. MousePos is logical for columns.
void TCustomGrid::MoveAndScroll(bool Columns, int MousePos) {
  // Metrics are a snapshot, so they are taken again after each scroll; the old ones would name a
  // cell that is no longer first or last.
  auto Metrics = [&] { return Columns ? Geo().Horz() : Geo().Vert(); };
  TAxisMetrics M = Metrics();
  const int Fixed = M.Axis->FixedCount(), Count = M.CellCount;
  int Hit = M.CellAt(MousePos);
  // Nothing to do when the target is already under the mouse, or is at one end with the mouse
  // beyond that end.
  if (Hit == FMovePos || (FMovePos == Fixed && MousePos < M.FixedBoundary) ||
      (FMovePos == Count - 1 && MousePos > M.GridBoundary))
    return;
  const TScrollBarKind Kind = Columns ? sbHorizontal : sbVertical;
  if (MousePos < M.FixedBoundary) {
    if (FMovePos > Fixed) {
      ScrollBarAction(Kind, scLineUp, 0);
      M = Metrics();
    }
    Hit = M.FirstGridCell;
  } else if (MousePos >= M.FullVisBoundary) {
    // Scrolls only once the target has reached the last full cell. With target 5 and last full
    // cell 7, the first call goes to 7 and a later one scrolls.
    if (FMovePos == M.LastFullVisibleCell && FMovePos < Count - 1) {
      ScrollBarAction(Kind, scLineDown, 0);
      M = Metrics();
    }
    Hit = M.LastFullVisibleCell;
  } else if (Hit < 0) {
    Hit = FMovePos;
  }
  // When the check hook refuses, the last accepted target stays. The line is still drawn again, as
  // scrolling may have shifted that target on the screen.
  if (Columns ? ColumnMoveCheck(FMoveIndex, Hit) : RowMoveCheck(FMoveIndex, Hit))
    FMovePos = Hit;
  ShowMoveLine();
}

void TCustomGrid::Timer() {
  switch (FGridState) {
  case gsSelecting: {
    const TGridGeometry &G = Geo();
    const TAxisMetrics H = G.Horz(), V = G.Vert();
    // Mirrored to logical order, so sdLeft means towards lower columns in either reading
    // direction.
    const int X = G.MirrorX(FLastMouse.X), Y = FLastMouse.Y;
    TScrollDirections Directions;
    if (X < H.FixedBoundary)
      Directions |= sdLeft;
    else if (X > H.FullVisBoundary)
      Directions |= sdRight;
    if (Y < V.FixedBoundary)
      Directions |= sdUp;
    else if (Y > V.FullVisBoundary)
      Directions |= sdDown;
    if (Directions)
      AutoScrollStep(Directions);
    break;
  }
  case gsRowMoving:
    MoveAndScroll(false, FLastMouse.Y);
    break;
  case gsColMoving:
    MoveAndScroll(true, Geo().MirrorX(FLastMouse.X));
    break;
  default:
    // The other states need no ticks, so a timer still running stops itself.
    FTimer.stop();
  }
}

// Moves the anchor one cell per tick on each axis asked for, so a mouse past a corner goes
// diagonally. At the first or last scrolled cell that axis stays put, and if neither changes
// MoveAnchor is not called.
void TCustomGrid::AutoScrollStep(TScrollDirections Directions) {
  TGridCoord A = FAnchor;
  if (Directions.testFlag(sdLeft) && A.X > FixedCols())
    --A.X;
  if (Directions.testFlag(sdRight) && A.X < ColCount() - 1)
    ++A.X;
  if (Directions.testFlag(sdUp) && A.Y > FixedRows())
    --A.Y;
  if (Directions.testFlag(sdDown) && A.Y < RowCount() - 1)
    ++A.Y;
  if (!(A == FAnchor))
    MoveAnchor(A);
}

// --- Focus ------------------------------------------------------------------------------

void TCustomGrid::DoEnter() {
  RepaintBlock(SelectedRect());
  UpdateEdit();
}

void TCustomGrid::DoExit(QWidget *NewFocus) {
  RepaintBlock(SelectedRect());
  // To another window the editor is hidden for now (it shows again when the focus comes
  // back); to another control of this window the edit ends.
  HideEdit();
  // When no new focus widget is given, FEditorOpen also stays as it is.
  if (NewFocus && NewFocus->window() == window() && !FOptions.testFlag(goAlwaysShowEditor))
    FEditorOpen = false;
}

// Walks the focus chain past the grid's own children and past widgets that are hidden, disabled or
// not reachable by Tab. The chain is a ring, so coming back to the grid means there is no
// neighbour; without that check the loop would not end.
void TCustomGrid::FocusNeighbour(bool Forward) {
  QWidget *W = this;
  do {
    W = Forward ? W->nextInFocusChain() : W->previousInFocusChain();
    if (W == this)
      return;
  } while (isAncestorOf(W) || !W->isVisible() || !W->isEnabled() || !(W->focusPolicy() & Qt::TabFocus));
  W->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
