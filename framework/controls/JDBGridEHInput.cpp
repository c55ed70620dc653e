// Keys, mouse and wheel of the data grid: moving the data set, selecting records,
// deleting, the titles as buttons, sizing and moving columns, clicks on cells,
// indicators and titles, and the columns' context menus.

#include "framework/controls/JDBGridEH.h"

#include "framework/controls/JDBGridEHEdit.h"
#include "framework/controls/JGUITools.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/PopupMenu.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>

namespace {

// Holds an event of the platform grid empty while its own handling runs, so the data
// grid raises it once, where its own order puts it.
class THoldEvent {
public:
  // The exchange both saves the handler and leaves the event empty. The destructor puts it back,
  // also when an exception leaves the scope; a handler assigned in the meantime is overwritten.
  explicit THoldEvent(TMouseEvent &Event) : FEvent(Event), FSaved(std::exchange(Event, nullptr)) {}
  ~THoldEvent() { FEvent = std::move(FSaved); }
  THoldEvent(const THoldEvent &) = delete;
  THoldEvent &operator=(const THoldEvent &) = delete;

private:
  // A reference to the grid's own event, so the holder must not outlive the grid.
  TMouseEvent &FEvent;
  TMouseEvent FSaved;
};

} // namespace

// --- Keys -------------------------------------------------------------------------------------

void TCustomDBGridEH::KeyDown(TKey &Key, TShiftState Shift) {
  // The inherited handling comes first and can consume the key by setting it to 0, which ends the
  // work here.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || !FDataLink->Active() || !GridAcceptsKey(Key, Shift))
    return;
  Guarded([&] { GridKeyDown(Key, Shift); });
}

// An untouched new record at the end is cancelled instead of moving; the cancel takes the place of
// the step up. With anything typed, in the record or still pending in the link, the normal move is
// made.
void TCustomDBGridEH::PriorRow(TShiftState Shift, bool Select) {
  TDataSet *DS = DataSet();
  if (DS->State() == dsInsert && !DS->Modified() && DS->Eof() && !FDataLink->Modified())
    DS->Cancel();
  else
    DoSelection(Select, -1, Shift);
}

void TCustomDBGridEH::NextRow(TShiftState Shift, bool Select) {
  TDataSet *DS = DataSet();
  if (DS->State() == dsInsert && !DS->Modified() && !FDataLink->Modified()) {
    // An empty new record at the end stays; elsewhere it goes.
    if (FDataLink->Eof())
      return;
    DS->Cancel();
  } else {
    DoSelection(Select, 1, Shift);
  }
  // Read after the move: a step down from the last record sets Eof, and a new record is appended
  // then. The cancel above comes through here too.
  if (FDataLink->Eof() && CanAppend())
    DS->Append();
}

// GridKeyDown asks this for the Insert key as well, so FDisableDownKeyAppend turns off both ways
// of adding a record.
bool TCustomDBGridEH::CanAppend() const {
  const TDataSet *DS = DataSet();
  return DS && DS->CanModify() && !FReadOnly && FOptions.testFlag(dgEditing) && !FDisableDownKeyAppend;
}

// Walks from the current column to the next tab stop, changing the record at each wrap. With
// FixedCols 1, ColCount 4 and the last column (3) current, Tab gives 4, calls NextRow and goes on
// at column 1.
void TCustomDBGridEH::TabColumn(bool Forward) {
  int ACol = Col();
  const int Original = ACol;
  // Every column is looked at once at most, also when none is a tab stop.
  for (int Guard = 0; Guard <= 2 * ColCount() + 2; ++Guard) {
    Forward ? ++ACol : --ACol;
    if (ACol >= ColCount()) {
      NextRow({}, false);
      ACol = FixedCols();
    } else if (ACol < FixedCols()) {
      PriorRow({}, false);
      ACol = ColCount() - 1;
    }
    // Back at the start there is no other tab stop. The record has already changed by then, so in
    // a grid with one column Tab simply steps through the records.
    if (ACol == Original)
      return;
    if (ColumnIsTabStop(RawToDataColumn(ACol))) {
      MoveCol(ACol, 0);
      return;
    }
  }
}

// Each record is marked before the step, so the one reached by the last step is not marked here:
// with 5 visible rows, 5 records are marked and the sixth becomes current. A step of 0 means the
// end of the data and stops the loop.
void TCustomDBGridEH::SelectPage(int Direction) {
  for (int I = 0; I < FVisibleRows; ++I) {
    FBookmarks->SetCurrentRowSelected(true);
    if (FDataLink->MoveBy(Direction) == 0)
      break;
  }
}

// A handled key is set to 0, which tells the caller that it is consumed; the early returns leave
// it as it is for others to use.
void TCustomDBGridEH::GridKeyDown(TKey &Key, TShiftState Shift) {
  TDataSet *DS = DataSet();
  const bool RowSelect = FOptions.testFlag(dgRowSelect);
  if (Shift.testFlag(ssCtrl)) {
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
      ClearSelection();
      // ActiveRecord counts from the first record the link holds, so moving back by it reaches
      // that first one without leaving the rows shown.
      FDataLink->MoveBy(-FDataLink->ActiveRecord());
      break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
      ClearSelection();
      // With 8 records held and number 3 active, the distance is 8 - 3 - 1 = 4, which ends on
      // number 7, the last one.
      FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord() - 1);
      break;
    // The direction points inwards, so a hidden column at the edge is passed over towards the
    // middle; the same holds for the right edge.
    case Qt::Key_Left: MoveCol(FixedCols(), 1); break;
    case Qt::Key_Right: MoveCol(ColCount() - 1, -1); break;
    case Qt::Key_Home:
      ClearSelection();
      DS->First();
      break;
    case Qt::Key_End:
      ClearSelection();
      DS->Last();
      break;
    case Qt::Key_Delete: DeleteRecords(); break;
    // Without dgMultiSelect nothing is selected, but the key still counts as consumed.
    case Qt::Key_A:
      if (FOptions.testFlag(dgMultiSelect))
        SelectAllRows();
      break;
    default: return;
    }
    Key = 0;
    return;
  }
  switch (Key) {
  case Qt::Key_Up: PriorRow(Shift, true); break;
  case Qt::Key_Down: NextRow(Shift, true); break;
  case Qt::Key_PageUp:
  case Qt::Key_PageDown: {
    const int Direction = Key == Qt::Key_PageUp ? -1 : 1;
    if (FOptions.testFlag(dgMultiSelect) && Shift.testFlag(ssShift)) {
      SelectPage(Direction);
    } else {
      ClearSelection();
      FDataLink->MoveBy(Direction * FVisibleRows);
    }
    break;
  }
  case Qt::Key_Left:
  case Qt::Key_Right: {
    // In a right-to-left layout the two keys change places: there Left gives 1 and Right gives -1.
    const int Direction = (Key == Qt::Key_Right) != isRightToLeft() ? 1 : -1;
    // With row selection there is no current cell to move, so the grid scrolls sideways. The inner
    // max keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    if (RowSelect)
      SetLeftCol(std::clamp(LeftCol() + Direction, FixedCols(), std::max(FixedCols(), Geometry().MaxTopLeft().X)));
    else
      MoveCol(Col() + Direction, Direction);
    break;
  }
  case Qt::Key_Home:
  case Qt::Key_End:
    // With a single column, or with row selection, there is nowhere to go within the row, so Home
    // and End go to the first and last record.
    if (ColCount() - FIndicatorOffset > 1 && !RowSelect) {
      MoveCol(Key == Qt::Key_Home ? FixedCols() : ColCount() - 1, Key == Qt::Key_Home ? 1 : -1);
    } else {
      ClearSelection();
      Key == Qt::Key_Home ? DS->First() : DS->Last();
    }
    break;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    // Without dgTabs the key is not the grid's (it moves the focus on).
    if (!FOptions.testFlag(dgTabs))
      return;
    // With Alt held the column stays, yet the key is consumed.
    if (!Shift.testFlag(ssAlt))
      TabColumn(Key == Qt::Key_Tab && !Shift.testFlag(ssShift));
    break;
  case Qt::Key_Escape: ResetEdit(); break;
  case Qt::Key_Insert:
    if (CanAppend()) {
      ClearSelection();
      DS->Insert();
    }
    break;
  case Qt::Key_F2: SetEditorOpen(true); break;
  default: return;
  }
  Key = 0;
}

// Drops the pending edit and the selection. With dgAlwaysShowEditor the editor stays open.
void TCustomDBGridEH::ResetEdit() {
  FDataLink->Reset();
  ClearSelection();
  if (!FOptions.testFlag(dgAlwaysShowEditor))
    HideEditor(true);
}

// Enter writes the pending text before the platform grid sees the key. If the write fails, the key
// is cleared and goes no further, so the platform grid does not act on it.
void TCustomDBGridEH::KeyPress(QChar &Key) {
  if (!FOptions.testFlag(dgAlwaysShowEditor) && Key == QLatin1Char('\r')) {
    bool Failed = false;
    Guarded([&] {
      try {
        FDataLink->UpdateDataNow();
      } catch (...) {
        // Noted before the exception goes on to Guarded, because the code after the call needs to
        // know that the write failed.
        Failed = true;
        throw;
      }
    });
    if (Failed) {
      Key = QChar();
      return;
    }
  }
  TCustomGrid::KeyPress(Key);
}

// The one way to change the current column: writes the pending text, finds a visible target,
// raises ColExit, moves, then raises ColEnter. An exception from the write leaves the column where
// it was.
void TCustomDBGridEH::MoveCol(int RawCol, int Direction) {
  if (FDataLink->Active())
    FDataLink->UpdateDataNow();
  RawCol = std::clamp(RawCol, FixedCols(), ColCount() - 1);
  // From column 3 with Direction 1 and a width of 0, the target becomes 4. If the search runs off
  // the grid, the current column stays. Direction 0 takes the target as given, hidden or not.
  if (Direction != 0) {
    // Hidden (zero-width) columns are passed over.
    while (RawCol < ColCount() && RawCol >= FixedCols() && ColWidths(RawCol) <= 0)
      RawCol += Direction;
    if (RawCol >= ColCount() || RawCol < FixedCols())
      return;
  }
  const int OldCol = Col();
  if (RawCol == OldCol)
    return;
  // A handler of ColExit may call MoveCol itself; the flag keeps that inner call from raising
  // ColExit again. The scope guard clears it even if the handler throws.
  if (!FInColExit) {
    FInColExit = true;
    TScopeExit Done([this] { FInColExit = false; });
    ColExit();
    // The handler has already moved to another column, and that choice stands.
    if (Col() != OldCol)
      return;
  }
  if (!FOptions.testFlag(dgAlwaysShowEditor))
    HideEditor(false);
  MoveCurrent(RawCol, Row(), true, true);
  // Must follow the move, since the editor works on the current column; ColEnter comes last, when
  // the new column is in place.
  UpdateEdit();
  ColEnter();
}

// --- Mouse ------------------------------------------------------------------------------------

TGridCoord TCustomDBGridEH::MouseCell(int X, int Y) const { return CellAtPoint(X, Y); }

// The button is a strip one scroll bar wide at the right edge of the cell. With R.Right 200 and a
// width of 17, X from 183 to 199 hits it. Only columns that show their button all the time, and
// have an edit style, count.
bool TCustomDBGridEH::OverEditButton(int ACol, int ARow, int X, int) {
  TColumnEH *Column = ColumnOfRaw(ACol);
  if (!Column || !Column->AlwaysShowEditButton() || ARow < FTitleOffset || ColumnEditStyle(Column) == 0)
    return false;
  const TRect R = CellBounds(ACol, ARow);
  const int Width = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return X >= R.Right - Width && X < R.Right;
}

// The event is raised here, after the grid's own work and whichever way that work returned.
void TCustomDBGridEH::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Guarded([&] { GridMouseDown(Button, Shift, X, Y); });
  if (TCustomGrid::OnMouseDown)
    TCustomGrid::OnMouseDown(EventSender(), Button, Shift, X, Y);
}

void TCustomDBGridEH::InheritedMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Without the hold, the handler would run inside the inherited call and once more at the end of
  // MouseDown.
  THoldEvent Hold(TCustomGrid::OnMouseDown);
  TCustomGrid::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGridEH::GridMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Both flags belong to one press: GridMouseUp reads them to tell a click from the end of sizing
  // or moving.
  FColumnDragged = false;
  FSizingColumns = false;
  if (!AcquireFocus())
    return;
  const TGridCoord Cell = MouseCell(X, Y);
  if (Button == mbLeft && Shift.testFlag(ssDouble)) {
    // Set before the handler runs, so the handler can find out which cell was hit. The double
    // click ends here, without moving the record or opening the editor.
    FDblClickCell = Cell;
    if (OnDblClick)
      OnDblClick(this);
    return;
  }
  // A column edge: pending text first, then the platform grid sizes the column.
  TGridState State;
  int Index, Pos = 0, Ofs = 0;
  HitTestSizing(X, Y, State, Index, Pos, Ofs);
  if (State == gsColSizing && Button == mbLeft) {
    FDataLink->UpdateDataNow();
    FSizingColumns = true;
    InheritedMouseDown(Button, Shift, X, Y);
    return;
  }
  if (Cell.X < 0 || Cell.Y < 0)
    return;
  if (Cell.X < FIndicatorOffset && Cell.Y < FTitleOffset) {
    FDataLink->UpdateDataNow();
    return;
  }
  const bool Designing = ComponentState().testFlag(csDesigning);
  if (Cell.Y < FTitleOffset && Cell.X >= FIndicatorOffset && !Designing) {
    TColumnEH *Column = ColumnOfRaw(Cell.X);
    if (Button == mbRight || Button == mbMiddle) {
      // Remembered so that GridMouseUp raises OnTitleRightClick only when the release is over the
      // same title.
      FRightTitleCol = Cell.X;
      if (Button == mbRight && FOptions.testFlag(dgColumnResize)) {
        FDataLink->UpdateDataNow();
        // The platform grid is given the right press as a left one.
        InheritedMouseDown(mbLeft, Shift, X, Y);
      }
      return;
    }
    if (TitleIsButton(Cell.X, Column)) {
      // The press only shows the title pushed; the click itself is raised by GridMouseUp. The
      // capture makes sure that the release arrives even outside the grid.
      FPressedTitleCol = Cell.X;
      FTitlePressedDown = true;
      SetMouseCapture(true);
      InvalidateCell(Cell.X, Cell.Y);
      return;
    }
    if (FOptions.testFlag(dgColumnResize)) {
      FDataLink->UpdateDataNow();
      InheritedMouseDown(Button, Shift, X, Y);
      return;
    }
  }
  if (Cell.Y < FTitleOffset && FOptions.testFlag(dgColumnResize))
    return;
  if (!FDataLink->Active())
    return;
  // Taken before anything moves: the test for a click on the cell that was already current needs
  // the old position. The button is tested here too, as the moves below may scroll the cell away.
  const int OldCol = Col(), OldRow = Row();
  const bool ButtonHit = Button == mbLeft && OverEditButton(Cell.X, Cell.Y, X, Y);
  // The pending text is written while the editor still shows it: a value the field
  // refuses stays in the open editor, as it does when a key leaves the cell.
  FDataLink->UpdateDataNow();
  HideEditor(false);
  TDataSet *DS = DataSet();
  const int DataRows = FDataLink->RecordCount();
  // The distance in rows is the distance in records: from row 3 a press on row 6 moves by 3. The
  // title rows cancel out.
  if (Cell.Y >= FTitleOffset && Cell.Y - FTitleOffset < DataRows && Cell.Y != Row())
    FDataLink->MoveBy(Cell.Y - Row());
  if (Cell.X >= FixedCols() && !FOptions.testFlag(dgRowSelect))
    MoveCol(Cell.X, 0);
  if (FOptions.testFlag(dgMultiSelect) && Cell.Y >= FTitleOffset && Cell.Y - FTitleOffset < DataRows && DS &&
      !DS->IsEmpty()) {
    // The record pressed is current by now, so this toggles that one. A right press on a selected
    // record keeps the selection, so a context menu can work on all of it.
    if (Shift.testFlag(ssCtrl))
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    else if (!(Button == mbRight && FBookmarks->CurrentRowSelected()))
      ClearSelection();
  }
  if (Button == mbLeft) {
    if (Cell.Y >= FTitleOffset && Cell.Y - FTitleOffset < DataRows) {
      FTracking = true;
      FLastMouse = {X, Y};
      FScrollTimer.start();
    }
    const bool WasCurrent = Cell.X == OldCol && Cell.Y == OldRow;
    // A first click only makes the cell current; a second one on the same cell opens the editor.
    // An edit button opens it at once.
    if (FOptions.testFlag(dgAlwaysShowEditor) || ButtonHit || (WasCurrent && Cell.Y >= FTitleOffset)) {
      ShowEditor();
      if (ButtonHit && InplaceEditor() && InplaceEditor()->isVisible()) {
        // The press goes on to the editor's button.
        const QPoint P = InplaceEditor()->mapFrom(this, QPoint(X, Y));
        QMouseEvent Press(QEvent::MouseButtonPress, QPointF(P), QPointF(InplaceEditor()->mapToGlobal(P)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(InplaceEditor(), &Press);
      }
    }
    if (FDragMode == DBGridEHControlEnums::dmAutomatic && Cell.Y >= FTitleOffset)
      BeginDrag(this, QPoint(X, Y), false);
  }
}

// While a title is held down, it follows the pointer: leaving it raises it and coming back pushes
// it again. It is repainted only when that changes.
void TCustomDBGridEH::MouseMove(TShiftState Shift, int X, int Y) {
  FLastMouse = {X, Y};
  if (FPressedTitleCol >= 0) {
    const TGridCoord Cell = MouseCell(X, Y);
    const bool Over = Cell.X == FPressedTitleCol && Cell.Y >= 0 && Cell.Y < FTitleOffset;
    if (Over != FTitlePressedDown) {
      FTitlePressedDown = Over;
      InvalidateCell(FPressedTitleCol, 0);
    }
  }
  TCustomGrid::MouseMove(Shift, X, Y);
}

void TCustomDBGridEH::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Guarded([&] { GridMouseUp(Button, Shift, X, Y); });
}

void TCustomDBGridEH::GridMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FScrollTimer.stop();
  FTracking = false;
  const TGridCoord Cell = MouseCell(X, Y);
  const bool OverTitle = Cell.Y >= 0 && Cell.Y < FTitleOffset;
  if (FPressedTitleCol >= 0) {
    // The state is cleared before TitleBtnClick runs, so a handler that causes further mouse
    // events no longer finds a title pressed.
    const int Pressed = std::exchange(FPressedTitleCol, -1);
    const bool Down = std::exchange(FTitlePressedDown, false);
    SetMouseCapture(false);
    InvalidateCell(Pressed, 0);
    if (Down && OverTitle && Cell.X == Pressed)
      TitleBtnClick(RawToDataColumn(Pressed), ColumnOfRaw(Pressed), Button);
    if (TCustomGrid::OnMouseUp)
      TCustomGrid::OnMouseUp(EventSender(), Button, Shift, X, Y);
    return;
  }
  const int RightTitle = std::exchange(FRightTitleCol, -1);
  // Must be read before the inherited call, which ends the sizing or moving state.
  const TGridState Before = GridState();
  // The platform grid ends sizing and moving (a move reaches ColumnMoved there); its own
  // click is not the data grid's.
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  // FColumnDragged may have been set just now, by ColumnMoved during the inherited call. Either
  // flag keeps the release from counting as a click.
  const bool SizedOrMoved = FSizingColumns || Before == gsColSizing || FColumnDragged;
  FSizingColumns = false;
  FColumnDragged = false;
  if ((Button == mbRight || Button == mbMiddle) && RightTitle >= 0 && OverTitle && Cell.X == RightTitle &&
      !SizedOrMoved && OnTitleRightClick)
    OnTitleRightClick(this, Cell.X, Button, CellBounds(Cell.X, Cell.Y), ColumnOfRaw(Cell.X));
  if (Button == mbRight && Before != gsColMoving)
    ShowColumnMenu(X, Y);
  const bool OverEditor = InplaceEditor() && InplaceEditor()->isVisible() &&
                          InplaceEditor()->geometry().contains(X, Y);
  // Only a plain left click gets past here; one over the open editor belongs to the editor.
  if (Button != mbLeft || SizedOrMoved || OverEditor || Cell.X < 0 || Cell.Y < 0)
    return;
  if (Cell.Y < FTitleOffset) {
    if (Cell.X >= FIndicatorOffset)
      TitleClick(ColumnOfRaw(Cell.X));
  } else if (Cell.X < FIndicatorOffset) {
    if (Cell.Y - FTitleOffset < DataRowCount() && Cell.Y != SpacerRow() && Cell.Y < FirstFooterOrEnd())
      IndicatorClick(Cell.X);
  } else if (Cell.Y < FirstFooterOrEnd() && Cell.Y != SpacerRow()) {
    CellClick(ColumnOfRaw(Cell.X));
  }
}

// The row just above the first footer is left out as well: with the first footer in row 9 this
// returns 8, and rows up to 7 count as data. Without footers the limit is RowCount.
int TCustomDBGridEH::FirstFooterOrEnd() const {
  const int F = FirstFooterRow();
  return F >= 0 ? F - 1 : RowCount();
}

// The column's own menu comes first and the grid's is used if there is none. A column menu with
// AutoPopup off shows nothing; the grid's menu does not step in.
void TCustomDBGridEH::ShowColumnMenu(int X, int Y) {
  const TGridCoord Cell = MouseCell(X, Y);
  TColumnEH *Column = Cell.X >= FIndicatorOffset ? ColumnOfRaw(Cell.X) : nullptr;
  TPopupMenu *Menu = Column ? Column->PopupMenu() : nullptr;
  if (!Menu)
    Menu = FPopupMenu;
  if (!Menu || !Menu->AutoPopup())
    return;
  // Set before the menu opens, so its handlers can tell which grid it was opened for.
  Menu->SetPopupComponent(this);
  const QPoint G = mapToGlobal(QPoint(X, Y));
  Menu->Popup(G.x(), G.y());
}

// The handler for the direction is asked first and can keep the grid from moving. The result is
// true in every case, so the wheel message counts as handled.
bool TCustomDBGridEH::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool Handled = false;
  if (WheelDelta < 0 && OnMouseWheelDown)
    OnMouseWheelDown(this, Shift, MousePos, Handled);
  else if (WheelDelta > 0 && OnMouseWheelUp)
    OnMouseWheelUp(this, Shift, MousePos, Handled);
  if (Handled || WheelDelta == 0)
    return true;
  Guarded([&] {
    if (!AcquireFocus() || !FDataLink->Active())
      return;
    // With Ctrl the step is a page less one row, which keeps one row in view: 10 visible rows give
    // 9. The max makes it at least 1 when only one row fits.
    const int Step = Shift.testFlag(ssCtrl) ? std::max(1, FVisibleRows - 1) : 1;
    FDataLink->MoveBy(WheelDelta < 0 ? Step : -Step);
  });
  return true;
}

// --- Column moving -------------------------------------------------------------------------------

bool TCustomDBGridEH::ColumnMoveStart(int Index) {
  // Both limits are needed: neither the indicator nor a fixed column may be dragged.
  return Index >= FIndicatorOffset && Index >= FixedCols() && !ComponentState().testFlag(csDesigning);
}

bool TCustomDBGridEH::ColumnMoveCheck(int, int Target) { return Target >= FixedCols(); }

void TCustomDBGridEH::AfterColumnMove(int From, int To) {
  Guarded([&] { ColumnMoved(From, To); });
}

// The arguments are raw grid columns, converted here to positions in FColumns; a move that falls
// outside the collection is ignored.
void TCustomDBGridEH::ColumnMoved(int FromIndex, int ToIndex) {
  const int From = RawToDataColumn(FromIndex), To = RawToDataColumn(ToIndex);
  if (From < 0 || To < 0 || From >= FColumns->Count() || To >= FColumns->Count())
    return;
  FColumnDragged = true;
  BeginLayout();
  {
    // Ends the layout block even if SetIndex throws, and before OnColumnMoved runs, so the handler
    // is called outside it. The handler gets the raw column numbers.
    TScopeExit End([this] { EndLayout(); });
    FColumns->Items(From)->SetIndex(To);
  }
  if (OnColumnMoved)
    OnColumnMoved(this, FromIndex, ToIndex);
}
