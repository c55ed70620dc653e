/*
 * Keeps a grid's counts, extents, current cell, selection and scroll bars in step, and paints the
 * cells in view. Position arithmetic rests on the shared FGeometry, which Geo() refreshes before
 * use. A new count or extent leads to UpdateScrollRange, which settles the bars and pulls the
 * top-left cell back into range; TopLeftMoved then scrolls the pixels that can be kept or repaints
 * the grid. The selection is the rectangle between FAnchor and FCurrent. Between BeginUpdate and
 * EndUpdate, extent notifications are held back and painting is skipped.
 */
#include "platform/gui/Grid.h"

#include "platform/gui/InplaceEdit.h"
#include "platform/gui/LineOverlay.h"
#include "platform/rtl/Rounding.h"

#include <QKeyEvent>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>

namespace {

// An index that follows a cell moved from From to To: the cell itself goes to To, the
// cells between shift one place towards From.
void ShiftIndex(int &V, int From, int To) {
  // Moving 1 to 3 turns index 1 into 3, 2 into 1 and 3 into 2, while 0 and 4 stay.
  if (V == From)
    V = To;
  else if (From < To && V > From && V <= To)
    --V;
  else if (From > To && V >= To && V < From)
    ++V;
}

} // namespace

TCustomGrid::TCustomGrid(QWidget *AOwner, int DefaultColWidth, int DefaultRowHeight)
    : TCustomControl(AOwner), FGeometry(DefaultColWidth, DefaultRowHeight), FScrollBars(new TControlScrollBars(this)),
      FOverlay(new TLineOverlay(this)), FCellFont(&Font()) {
  SetColor(clWindow);
  FTimer.setInterval(60);
  connect(&FTimer, &QTimer::timeout, this, [this] { Timer(); });
  FScrollBars->OnScroll = [this](TScrollBarKind Kind, TScrollCode Code, int Pos) { ScrollBarAction(Kind, Code, Pos); };
  FScrollBars->OnPressed = [this] {
    if (isVisible() && isEnabled() && (focusPolicy() & Qt::TabFocus))
      SetFocus();
  };
  // Brings the geometry's line widths in line with the initial options. Virtual calls made from
  // here reach this class's versions, as no descendant is constructed yet.
  ApplyLineWidths();
}

TCustomGrid::~TCustomGrid() = default;

// Refreshes the client size and reading direction on each call. The result refers to the one
// FGeometry, so later changes show through it; a value that must outlive a change has to be
// copied.
TGridGeometry &TCustomGrid::Geo() const {
  const TRect C = FScrollBars->ClientRect();
  FGeometry.ClientWidth = C.Width();
  FGeometry.ClientHeight = C.Height();
  FGeometry.RightToLeft = isRightToLeft();
  return FGeometry;
}

const TGridGeometry &TCustomGrid::Geometry() const { return Geo(); }

TRect TCustomGrid::ClientRect() const { return FScrollBars->ClientRect(); }

TObject *TCustomGrid::EventSender() { return this; }

// --- Counts and extents --------------------------------------------------------------

void TCustomGrid::SetColCount(int Value) { SetCount(true, Value); }

void TCustomGrid::SetRowCount(int Value) { SetCount(false, Value); }

void TCustomGrid::SetCount(bool Columns, int Value) {
  const TGridAxis &Axis = Columns ? FGeometry.Cols : FGeometry.Rows;
  Value = std::max(Value, 1);
  if (Value == Axis.Count())
    return;
  // At least one cell on the axis must stay scrollable. With 2 fixed columns, a column count of 2
  // first cuts the fixed ones to 1. SetFixedCount also puts the current cell back at the first
  // data cell.
  if (Axis.FixedCount() >= Value)
    SetFixedCount(Columns, Value - 1);
  ChangeSize(Columns ? Value : ColCount(), Columns ? RowCount() : Value);
}

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
  const int OldColCount = ColCount(), OldRowCount = RowCount();
  // Taken before the counts change, because the old grid boundaries are compared with the new ones
  // below.
  const TAxisMetrics OldH = Geo().Horz(), OldV = Geo().Vert();
  const TGridCoord OldTopLeft = FGeometry.TopLeft;
  try {
    FGeometry.Cols.SetCount(NewColCount);
    FGeometry.Rows.SetCount(NewRowCount);
    // With 6 rows left, a current row of 9 becomes 5.
    const TGridCoord Clamped{std::min(FCurrent.X, NewColCount - 1), std::min(FCurrent.Y, NewRowCount - 1)};
    if (!(Clamped == FCurrent)) {
      // Nothing is scrolled into view here, since the top-left cell is still the old one and is
      // clamped only below.
      MoveCurrent(Clamped.X, Clamped.Y, true, false);
      FCurrent = Clamped; // a refusal of SelectCell cannot leave the cell outside the grid
    }
    FAnchor = FCurrent;
    TGridCoord &TL = FGeometry.TopLeft;
    // The clamp needs a fixed count below the new count; SetCount sees to that before it calls
    // this method.
    TL = {std::clamp(TL.X, FixedCols(), NewColCount - 1), std::clamp(TL.Y, FixedRows(), NewRowCount - 1)};
    if (!(TL == OldTopLeft)) {
      InvalidateGrid();
    } else {
      // Only the bands between the old and the new ends of the grid change.
      const TAxisMetrics H = Geo().Horz(), V = Geo().Vert();
      const int ClientW = FGeometry.ClientWidth, ClientH = FGeometry.ClientHeight;
      const int X0 = std::min(OldH.GridBoundary, H.GridBoundary), X1 = std::max(OldH.GridBoundary, H.GridBoundary);
      const int Y0 = std::min(OldV.GridBoundary, V.GridBoundary), Y1 = std::max(OldV.GridBoundary, V.GridBoundary);
      if (X1 > X0)
        InvalidateRect(FGeometry.Mirror({X0, 0, std::min(X1, ClientW), ClientH}));
      if (Y1 > Y0)
        InvalidateRect({0, Y0, ClientW, std::min(Y1, ClientH)});
    }
    UpdateScrollRange();
    AfterSizeChange(OldColCount, OldRowCount);
  } catch (...) {
    // The old counts go back first, so the nested call finds nothing to change and its own handler
    // does not restore again. Errors raised while restoring are dropped, and the caller gets the
    // first one.
    if (NewColCount != OldColCount || NewRowCount != OldRowCount) {
      try {
        FGeometry.Cols.SetCount(OldColCount);
        FGeometry.Rows.SetCount(OldRowCount);
        ChangeSize(OldColCount, OldRowCount);
      } catch (...) {
      }
    }
    throw;
  }
}

void TCustomGrid::SetFixedCols(int Value) { SetFixedCount(true, Value); }

void TCustomGrid::SetFixedRows(int Value) { SetFixedCount(false, Value); }

void TCustomGrid::SetFixedCount(bool Columns, int Value) {
  TGridAxis &Axis = Columns ? FGeometry.Cols : FGeometry.Rows;
  if (Value == Axis.FixedCount())
    return;
  if (Value < 0)
    Error(TGridError::IndexOutOfRange);
  if (Value >= Axis.Count())
    Error(Columns ? TGridError::FixedColTooBig : TGridError::FixedRowTooBig);
  // The layout starts over: the editor's cell no longer names the cell it was opened on.
  DiscardEditor();
  Axis.SetFixedCount(Value);
  // The current cell, the anchor and the top-left cell restart together at the first data cell,
  // without asking SelectCell.
  FGeometry.TopLeft = FCurrent = FAnchor = {FixedCols(), FixedRows()};
  if (Columns)
    FGeometry.ColOffset = 0;
  UpdateScrollRange();
  InvalidateGrid();
}

// Widths stored for single columns are dropped, so every column takes the new default.
void TCustomGrid::SetDefaultColWidth(int Value) {
  FGeometry.Cols.ClearExtents();
  FGeometry.Cols.SetDefaultExtent(Value);
  ExtentsChanged(true);
  InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
  FGeometry.Rows.ClearExtents();
  FGeometry.Rows.SetDefaultExtent(Value);
  ExtentsChanged(false);
  InvalidateGrid();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  Value = std::max(Value, 0);
  if (Value == FGridLineWidth)
    return;
  FGridLineWidth = Value;
  ApplyLineWidths();
  InvalidateGrid();
}

void TCustomGrid::ApplyLineWidths() {
  // An axis has lines when either of its line options is on (fixed or data cells).
  const int Vert = FOptions & (goFixedVertLine | goVertLine) ? FGridLineWidth : 0;
  const int Horz = FOptions & (goFixedHorzLine | goHorzLine) ? FGridLineWidth : 0;
  // An axis reports a change only when its line width really differs, so options that have nothing
  // to do with lines cause no new layout.
  if (Vert != FGeometry.Cols.LineWidth()) {
    FGeometry.Cols.SetLineWidth(Vert);
    ExtentsChanged(true);
  }
  if (Horz != FGeometry.Rows.LineWidth()) {
    FGeometry.Rows.SetLineWidth(Horz);
    ExtentsChanged(false);
  }
}

void TCustomGrid::SetFixedColor(TColor Value) {
  if (Value == FFixedColor)
    return;
  FFixedColor = Value;
  InvalidateGrid();
}

void TCustomGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= ColCount())
    Error(TGridError::IndexOutOfRange);
  if (Value == ColWidths(Index))
    return;
  InvalidateGrid();
  FGeometry.Cols.SetExtent(Index, Value);
  ExtentsChanged(true);
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= RowCount())
    Error(TGridError::IndexOutOfRange);
  if (Value == RowHeights(Index))
    return;
  InvalidateGrid();
  FGeometry.Rows.SetExtent(Index, Value);
  ExtentsChanged(false);
}

void TCustomGrid::SetAllRowHeights(std::vector<int> Values) {
  if (Values.size() != size_t(RowCount()))
    Error(TGridError::IndexOutOfRange);
  // Uniform default heights need no stored list, so the limit on stored extents does not apply to
  // them. If none were stored either, nothing changes and the repaint is skipped.
  if (std::all_of(Values.begin(), Values.end(), [this](int H) { return H == DefaultRowHeight(); })) {
    if (!FGeometry.Rows.HasStoredExtents())
      return;
    FGeometry.Rows.ClearExtents();
  } else {
    if (Values.size() > size_t(TGridAxis::MaxStoredExtents))
      Error(TGridError::TooLarge);
    FGeometry.Rows.SetExtents(std::move(Values));
  }
  InvalidateGrid();
  ExtentsChanged(false);
}

void TCustomGrid::ExtentsChanged(bool Columns) {
  // During an update the change is only noted; EndUpdate reports it once, however many extents
  // were set.
  if (FUpdateCount > 0) {
    (Columns ? FWidthsPending : FHeightsPending) = true;
    return;
  }
  if (Columns)
    WidthsChanged();
  else
    HeightsChanged();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (Value == FOptions)
    return;
  // Clearing goEditing or setting goRowSelect ends editing. Both tests need the former options, so
  // they come before the assignment.
  const bool EditingOff = (FOptions.testFlag(goEditing) && !Value.testFlag(goEditing)) ||
                          (!FOptions.testFlag(goRowSelect) && Value.testFlag(goRowSelect));
  FOptions = Value;
  if (EditingOff && FEditorOpen)
    HideEditor(false);
  ApplyLineWidths();
  InvalidateGrid();
}

TScrollStyle TCustomGrid::ScrollBars() const { return FScrollBars->Style(); }

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == ScrollBars())
    return;
  FScrollBars->SetStyle(Value);
  UpdateScrollRange();
}

// --- Current cell, selection, top-left ------------------------------------------------

TGridRect TCustomGrid::SelectedRect() const {
  TGridRect R = GridRectOf(FAnchor, FCurrent);
  // A row selection covers all data columns whatever columns the two corners are in; the rows
  // still come from the anchor and the current cell.
  if (FOptions.testFlag(goRowSelect)) {
    R.Left = FixedCols();
    R.Right = ColCount() - 1;
  }
  return R;
}

void TCustomGrid::SetCol(int Value) {
  if (Value != Col())
    FocusCell(Value, Row(), true);
}

void TCustomGrid::SetRow(int Value) {
  if (Value != Row())
    FocusCell(Col(), Value, true);
}

void TCustomGrid::SetLeftCol(int Value) {
  // Values out of range are clamped here, whereas SetCol passes them on to MoveCurrent, which
  // reports an error.
  Value = std::clamp(Value, FixedCols(), ColCount() - 1);
  if (Value != LeftCol())
    MoveTopLeft(Value, TopRow());
}

void TCustomGrid::SetTopRow(int Value) {
  Value = std::clamp(Value, FixedRows(), RowCount() - 1);
  if (Value != TopRow())
    MoveTopLeft(LeftCol(), Value);
}

bool TCustomGrid::SelectCell(int ACol, int ARow) {
  bool CanSelect = true;
  if (OnSelectCell)
    OnSelectCell(EventSender(), ACol, ARow, CanSelect);
  return CanSelect;
}

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    Error(TGridError::IndexOutOfRange);
  if (!SelectCell(ACol, ARow))
    return;
  // Kept from before the move, because only the difference between the old and the new selection
  // is repainted. A refusal by SelectCell has already returned, with nothing changed.
  const TGridRect OldSel = SelectedRect();
  const TGridCoord OldCurrent = FCurrent;
  FCurrent = {ACol, ARow};
  if (!FOptions.testFlag(goAlwaysShowEditor))
    HideEditor(false);
  // Range selection works beside editing, as in a spreadsheet: the editor opens
  // on typing, F2, Enter or a second click, never on Shift or dragging.
  if (MoveAnchor || !FOptions.testFlag(goRangeSelect))
    FAnchor = FCurrent;
  // Scrolling comes before the repaint, so the changed cells are invalidated at the places they
  // end up in.
  if (Show)
    ClampInView(FCurrent);
  InvalidateSelectionChange(OldSel, OldCurrent);
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  UpdateEdit();
  CellClick(ACol, ARow);
}

void TCustomGrid::MoveAnchor(TGridCoord NewAnchor) {
  // Without goRangeSelect the anchor cannot part from the current cell, so the current cell moves
  // instead. With it FCurrent stays and the selection stretches to the new anchor.
  if (!FOptions.testFlag(goRangeSelect)) {
    MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
    return;
  }
  if (!FOptions.testFlag(goAlwaysShowEditor))
    HideEditor(false);
  const TGridRect OldSel = SelectedRect();
  FAnchor = NewAnchor;
  ClampInView(NewAnchor);
  InvalidateSelectionChange(OldSel, FCurrent);
}

void TCustomGrid::InvalidateSelectionChange(const TGridRect &OldSel, TGridCoord OldCurrent) {
  const TGridRect NewSel = SelectedRect();
  if (!(NewSel == OldSel)) {
    // The cells in one selection and not the other.
    auto Region = [](const TGridRect &R) { return QRegion(R.Left, R.Top, R.Right - R.Left + 1, R.Bottom - R.Top + 1); };
    // The exclusive-or leaves out cells selected both before and after: growing from rows 2-4 to
    // rows 2-6 repaints rows 5 and 6. QRect's right and bottom are inclusive, so they serve
    // directly as cell indexes.
    for (const QRect &R : Region(OldSel) ^ Region(NewSel))
      RepaintBlock({R.left(), R.top(), R.right(), R.bottom()});
  }
  RepaintCell(OldCurrent.X, OldCurrent.Y);
  RepaintCell(FCurrent.X, FCurrent.Y);
}

void TCustomGrid::ClampInView(TGridCoord Cell) {
  const TGridGeometry &G = Geo();
  TGridCoord TL = G.TopLeft;
  const TAxisMetrics H = G.Horz(), V = G.Vert();
  // Header cells do not scroll, so a fixed column asks for no horizontal move. A cell before the
  // view becomes the first one; a cell past it moves the view just far enough to show it fully.
  if (Cell.X >= FixedCols()) {
    if (Cell.X < TL.X)
      TL.X = Cell.X;
    else if (Cell.X > H.LastFullVisibleCell)
      TL.X = G.Cols.FirstShowingFully(Cell.X, G.ClientWidth);
  }
  if (Cell.Y >= FixedRows()) {
    if (Cell.Y < TL.Y)
      TL.Y = Cell.Y;
    else if (Cell.Y > V.LastFullVisibleCell)
      TL.Y = G.Rows.FirstShowingFully(Cell.Y, G.ClientHeight);
  }
  MoveTopLeft(TL.X, TL.Y);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  const TGridCoord Old = FGeometry.TopLeft;
  if (ALeft == Old.X && ATop == Old.Y)
    return;
  FGeometry.TopLeft = {ALeft, ATop};
  TopLeftMoved(Old, FGeometry.ColOffset);
}

void TCustomGrid::TopLeftMoved(TGridCoord OldTopLeft, int OldColOffset) {
  UpdateScrollPos();
  const TGridGeometry &G = Geo();
  const TAxisMetrics H = G.Horz(), V = G.Vert();
  // The distance the contents move on screen: going from a column at offset 192 to one at 256
  // gives -64, a move to the left. The sums are 64-bit because offsets in a long grid can outgrow
  // int.
  const int64_t DX = G.Cols.Offset(OldTopLeft.X) - G.Cols.Offset(G.TopLeft.X) + OldColOffset - G.ColOffset;
  const int64_t DY = G.Rows.Offset(OldTopLeft.Y) - G.Rows.Offset(G.TopLeft.Y);
  const int ScrollW = G.ClientWidth - H.FixedBoundary, ScrollH = G.ClientHeight - V.FixedBoundary;
  // A shift as large as the scrolled area leaves no pixels to reuse, so the grid is repainted
  // instead. The test also guarantees that the casts to int below lose nothing.
  if ((DX == 0 || (DX > -ScrollW && DX < ScrollW)) && (DY == 0 || (DY > -ScrollH && DY < ScrollH))) {
    // Header rows move only sideways, header columns only up and down.
    if (DX != 0)
      ScrollContents(G.RightToLeft ? -int(DX) : int(DX), 0,
                     G.Mirror({H.FixedBoundary, 0, G.ClientWidth, G.ClientHeight}));
    if (DY != 0)
      ScrollContents(0, int(DY), {0, V.FixedBoundary, G.ClientWidth, G.ClientHeight});
  } else {
    InvalidateGrid();
  }
  NotifyTopLeftChanged();
}

void TCustomGrid::NotifyTopLeftChanged() {
  // An editor that belongs to a cell must follow that cell when the view scrolls.
  if (FEditor && FEditorCol >= 0)
    PlaceEditor();
  if (OnTopLeftChanged)
    OnTopLeftChanged(EventSender());
}

// --- Scroll bars ----------------------------------------------------------------------

void TCustomGrid::UpdateScrollRange() {
  const int T = FScrollBars->Thickness(sbVertical);
  // A driven bar shows while its range is not empty, whatever the grid's extent.
  const bool HDriven = FDriven[sbHorizontal], VDriven = FDriven[sbVertical];
  bool HShow = HDriven && FDrivenShown[sbHorizontal], VShow = VDriven && FDrivenShown[sbVertical];
  // Showing one bar takes room from the other axis; settle on a stable pair.
  for (int Pass = 0; Pass < 3; ++Pass) {
    // Example: columns needing 190 pixels fit a width of 200, but once the rows call for a
    // vertical bar of 16 pixels only 184 are left, and the next pass adds the horizontal bar. The
    // pass limit ends the loop even if the pair keeps changing.
    const int W = std::max(0, width() - (VShow ? T : 0));
    const int H = std::max(0, height() - (HShow ? T : 0));
    const bool HCan = HDriven ? HShow
                              : FScrollBars->Allowed(sbHorizontal) &&
                                    (ColCount() == 1 ? ColWidths(0) > W : FGeometry.Cols.MaxFirst(W) > FixedCols());
    const bool VCan = VDriven ? VShow : FScrollBars->Allowed(sbVertical) && FGeometry.Rows.MaxFirst(H) > FixedRows();
    if (HCan == HShow && VCan == VShow)
      break;
    HShow = HCan;
    VShow = VCan;
  }
  FScrollBars->SetShown(sbHorizontal, HShow);
  FScrollBars->SetShown(sbVertical, VShow);
  // Keep the grid filled: the top-left cell never lies past the largest one.
  const TGridGeometry &G = Geo();
  // Read after SetShown, since showing or hiding a bar changes the client size this depends on.
  const TGridCoord Max = G.MaxTopLeft();
  // The old values are copied because G refers to FGeometry, which is overwritten next.
  const TGridCoord OldTopLeft = G.TopLeft;
  const int OldOffset = G.ColOffset;
  // The cell can only move back here: if a taller client makes 40 the largest first row, a top row
  // of 45 becomes 40.
  FGeometry.TopLeft = {std::min(G.TopLeft.X, std::max(Max.X, FixedCols())),
                       std::min(G.TopLeft.Y, std::max(Max.Y, FixedRows()))};
  // A lone column scrolls by pixels instead of by cells: 500 pixels wide in a client of 300, it
  // can be shifted by up to 200.
  FGeometry.ColOffset = ColCount() == 1 ? std::clamp(G.ColOffset, 0, std::max(0, ColWidths(0) - G.ClientWidth)) : 0;
  if (!(FGeometry.TopLeft == OldTopLeft) || FGeometry.ColOffset != OldOffset)
    TopLeftMoved(OldTopLeft, OldOffset);
  else
    UpdateScrollPos();
}

void TCustomGrid::UpdateScrollPos() {
  const TGridGeometry &G = Geo();
  const TGridCoord Max = G.MaxTopLeft();
  // The position of a driven bar is set through SetDrivenScrollPos and is left alone here.
  if (FDriven[sbHorizontal])
    ;
  else if (ColCount() == 1)
    FScrollBars->SetPosition(sbHorizontal, TGridGeometry::ScrollPosition(G.ColOffset, 0, ColWidths(0) - G.ClientWidth));
  else
    FScrollBars->SetPosition(sbHorizontal, TGridGeometry::ScrollPosition(G.TopLeft.X, FixedCols(), Max.X));
  if (!FDriven[sbVertical])
    FScrollBars->SetPosition(sbVertical, TGridGeometry::ScrollPosition(G.TopLeft.Y, FixedRows(), Max.Y));
}

void TCustomGrid::ScrollBarAction(TScrollBarKind Kind, TScrollCode Code, int Pos) {
  // Without goThumbTracking a dragged thumb has no effect until scPosition arrives.
  if (Code == scEndScroll || (Code == scTrack && !FOptions.testFlag(goThumbTracking)))
    return;
  if (FDriven[Kind]) {
    DrivenScroll(Kind, Code, Pos);
    return;
  }
  const bool Horizontal = Kind == sbHorizontal;
  if (Horizontal && ColCount() == 1) {
    ScrollByPixels(Code, Pos);
    return;
  }
  const TGridGeometry &G = Geo();
  const TGridAxis &Axis = Horizontal ? G.Cols : G.Rows;
  const TAxisMetrics M = Horizontal ? G.Horz() : G.Vert();
  const int Fixed = Axis.FixedCount();
  // Never below the fixed count, so the clamp at the end has ordered bounds even when no cell
  // fits.
  const int Max = std::max(Fixed, Axis.MaxFirst(M.GridExtent));
  const int First = M.FirstGridCell;
  int New = First;
  switch (Code) {
  case scLineUp:
    New = First - 1;
    // Cells of zero extent are passed over, or a step would show no movement. With row 6 first and
    // rows 5 and 4 hidden, one step up goes to row 3.
    while (New > Fixed && Axis.Extent(New) == 0)
      --New;
    break;
  case scLineDown:
    New = First + 1;
    while (New < Max && Axis.Extent(New) == 0)
      ++New;
    break;
  case scPageUp:
    // The cell just before the view becomes the last full one: with row 20 first and room for ten
    // equal rows, row 19 ends the page and row 10 starts it. The minimum moves at least one cell
    // even when a cell is larger than the view.
    New = std::min(First - 1, Axis.FirstShowingFully(First - 1, M.GridExtent));
    break;
  case scPageDown:
    // With rows 20 to 29 fully visible the next page starts at 30. A first cell too large to fit
    // still moves on by one.
    New = First + std::max(1, M.LastFullVisibleCell - First + 1);
    break;
  case scTop:
    New = Fixed;
    break;
  case scBottom:
    New = Max;
    break;
  case scPosition:
  case scTrack:
    New = TGridGeometry::FirstFromScrollPosition(Pos, Fixed, Max);
    break;
  case scEndScroll:
    break;
  }
  New = std::clamp(New, Fixed, Max);
  if (Horizontal)
    MoveTopLeft(New, TopRow());
  else
    MoveTopLeft(LeftCol(), New);
  // MoveTopLeft returns early when the cell stays the same, so the thumb is put back to match the
  // cell here.
  UpdateScrollPos();
}

void TCustomGrid::ScrollByPixels(TScrollCode Code, int Pos) {
  const TGridGeometry &G = Geo();
  const int Max = std::max(0, ColWidths(0) - G.ClientWidth);
  int New = G.ColOffset;
  switch (Code) {
  case scLineUp:
    New -= Canvas().TextWidth(QStringLiteral("0"));
    break;
  case scLineDown:
    New += Canvas().TextWidth(QStringLiteral("0"));
    break;
  case scPageUp:
    New -= G.ClientWidth;
    break;
  case scPageDown:
    New += G.ClientWidth;
    break;
  case scTop:
    New = 0;
    break;
  case scBottom:
    New = Max;
    break;
  case scPosition:
  case scTrack:
    // A thumb at 127 gives the largest offset and one at 0 gives none; values between are scaled.
    New = Max > 0 ? MulDiv(Pos, Max, 127) : 0;
    break;
  case scEndScroll:
    break;
  }
  New = std::clamp(New, 0, Max);
  if (New != G.ColOffset) {
    const int Old = G.ColOffset;
    FGeometry.ColOffset = New;
    // The top-left cell is unchanged, so only the difference in ColOffset moves the contents.
    TopLeftMoved(G.TopLeft, Old);
  }
  UpdateScrollPos();
}

void TCustomGrid::SetScrollBarDriven(TScrollBarKind Kind, bool Value) {
  if (Value == FDriven[Kind])
    return;
  FDriven[Kind] = Value;
  // A bar handed back to the grid regains the range the grid's own positions use. Clearing the
  // shown flag keeps it hidden if it is driven again, until SetDrivenScrollRange gives it a range
  // that is not empty.
  if (!Value) {
    FDrivenShown[Kind] = false;
    FScrollBars->Bar(Kind)->setRange(0, TControlScrollBars::MaxPosition);
    FScrollBars->Bar(Kind)->setPageStep(16);
  }
  UpdateScrollRange();
}

void TCustomGrid::SetDrivenScrollRange(TScrollBarKind Kind, int Min, int Max, int Page) {
  if (!FDriven[Kind])
    return;
  QScrollBar *Bar = FScrollBars->Bar(Kind);
  Bar->setRange(Min, std::max(Min, Max));
  Bar->setPageStep(std::max(1, Page));
  // The layout is redone only when the bar appears or disappears; a mere change of range leaves
  // the client size alone.
  if (FDrivenShown[Kind] != (Max > Min)) {
    FDrivenShown[Kind] = Max > Min;
    UpdateScrollRange();
  }
}

void TCustomGrid::SetDrivenScrollPos(TScrollBarKind Kind, int Pos) {
  if (FDriven[Kind])
    FScrollBars->SetPosition(Kind, Pos);
}

void TCustomGrid::DrivenScroll(TScrollBarKind, TScrollCode, int) {}

// --- Updates, moves and painting ------------------------------------------------------

void TCustomGrid::BeginUpdate() { ++FUpdateCount; }

void TCustomGrid::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
  if (FUpdateCount <= 0)
    return;
  if (--FUpdateCount > 0)
    return;
  // The flag is cleared before the call, so a nested update opened by WidthsChanged does not
  // report the same change again.
  if (std::exchange(FWidthsPending, false))
    WidthsChanged();
  if (std::exchange(FHeightsPending, false))
    HeightsChanged();
  InvalidateGrid();
}

void TCustomGrid::paintEvent(QPaintEvent *Event) {
  // Skipped paint requests are not remembered; EndUpdate makes up for them by invalidating the
  // whole grid.
  if (FUpdateCount > 0)
    return;
  TCustomControl::paintEvent(Event);
}

void TCustomGrid::Paint() {
  const TGridGeometry &G = Geo();
  const TAxisMetrics H = G.Horz(), V = G.Vert();
  TCanvas &Cv = Canvas();
  Cv.Brush = {Color(), bsSolid};
  Cv.FillRect(ClientRect());
  const TGridRect Sel = SelectedRect();
  const bool Focused = IsActiveControl();
  const bool ShowFocusRect = !FOptions.testFlag(goRowSelect) &&
                             !(FOptions.testFlag(goEditing) && FOptions.testFlag(goAlwaysShowEditor));
  // Header cells, then the scrolled ones starting inside the client.
  auto ForShown = [](const TAxisMetrics &M, auto &&Fn) {
    const int Fixed = M.Axis->FixedCount();
    for (int I = 0; I < std::min(Fixed, M.CellCount); ++I)
      Fn(I);
    // Stops at the first cell starting past the client, so the work depends on the cells in view
    // and not on the size of the grid.
    for (int I = M.FirstGridCell; I < M.CellCount && M.Start(I) < M.GridExtent; ++I)
      Fn(I);
  };
  ForShown(V, [&](int R) {
    ForShown(H, [&](int C) {
      const TRect Cell = G.CellBounds(C, R);
      if (Cell.IsEmpty())
        return;
      const bool FixedCol = C < FixedCols(), FixedRow = R < FixedRows();
      // The grid lines lie outside the cell's bounds, so the cell is widened by their width;
      // otherwise a repaint touching only a line would miss it.
      if (!Cv.RectVisible(Cell.Inflated(FGridLineWidth, FGridLineWidth)))
        return;
      TGridDrawState State;
      const bool Current = C == FCurrent.X && R == FCurrent.Y;
      if (FixedCol || FixedRow)
        State |= gdFixed;
      else {
        if (Focused && Current)
          State |= gdFocused;
        if (Sel.Contains(C, R))
          State |= gdSelected;
      }
      {
        // Reset for each cell, because the highlight colour below or DrawCell may have changed the
        // canvas font.
        Cv.Font().Assign(Font());
        // The default face: header cells in the fixed colour, the selection highlighted
        // (the focused cell only with goDrawFocusSelected or goRowSelect).
        if (State.testFlag(gdFixed)) {
          Cv.Brush = {FFixedColor, bsSolid};
        } else if (State.testFlag(gdSelected) &&
                   (!State.testFlag(gdFocused) || FOptions & (goDrawFocusSelected | goRowSelect))) {
          Cv.Brush = {clHighlight, bsSolid};
          Cv.Font().SetColor(clHighlightText);
        } else {
          Cv.Brush = {Color(), bsSolid};
        }
        Cv.FillRect(Cell);
        DrawCell(C, R, Cell, State);
        if (State.testFlag(gdFocused) && ShowFocusRect && !(FEditor && FEditor->isVisible())) {
          const TRect Focus = FocusRectBounds(C, R, Cell);
          if (!Focus.IsEmpty())
            Cv.DrawFocusRect(Focus);
        }
      }
      // Drawn after the contents, so the lines cover whatever DrawCell put past the cell's right
      // or bottom edge.
      PaintLines(Cell, FixedCol, FixedRow);
    });
  });
}

void TCustomGrid::PaintLines(const TRect &Cell, bool FixedCol, bool FixedRow) {
  const TGridGeometry &G = Geo();
  const bool Fixed = FixedCol || FixedRow;
  const bool VertLine = FOptions.testFlag(Fixed ? goFixedVertLine : goVertLine);
  const bool HorzLine = FOptions.testFlag(Fixed ? goFixedHorzLine : goHorzLine);
  const int VW = G.Cols.LineWidth(), HW = G.Rows.LineWidth();
  const TRect L = G.Mirror(Cell); // logical: the line after a cell lies on its right
  TCanvas &Cv = Canvas();
  Cv.Brush = {Fixed ? clBlack : clSilver, bsSolid};
  // The vertical line also fills the corner. For a cell of 64 by 20 at the origin with lines of 1,
  // it spans x 64 to 65 and y 0 to 21, while the horizontal one spans x 0 to 64 and y 20 to 21.
  if (VertLine && VW > 0)
    Cv.FillRect(G.Mirror({L.Right, L.Top, L.Right + VW, L.Bottom + HW}));
  if (HorzLine && HW > 0)
    Cv.FillRect(G.Mirror({L.Left, L.Bottom, L.Right, L.Bottom + HW}));
}

void TCustomGrid::DrawCell(int, int, const TRect &, TGridDrawState) {}

TRect TCustomGrid::FocusRectBounds(int, int, const TRect &Cell) { return Cell; }

bool TCustomGrid::event(QEvent *Event) {
  // With goTabs Tab moves between cells instead of leaving the grid.
  if (Event->type() == QEvent::KeyPress && FOptions.testFlag(goTabs)) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    // Qt turns Tab into a focus change inside QWidget::event, before keyPressEvent would see it,
    // so the key is taken here. Backtab is Shift+Tab; combinations with Ctrl or Alt keep their
    // usual handling.
    if ((Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) &&
        !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(Key);
      return true;
    }
  }
  return TCustomControl::event(Event);
}

void TCustomGrid::SetFocus() { setFocus(Qt::OtherFocusReason); }

void TCustomGrid::ShiftColumn(int From, int To) {
  if (From == To)
    return;
  // The width travels with its column, and the current cell, anchor and editor column are
  // renumbered to stay on the same contents.
  FGeometry.Cols.MoveExtent(From, To);
  ShiftIndex(FCurrent.X, From, To);
  ShiftIndex(FAnchor.X, From, To);
  if (FEditorCol >= 0)
    ShiftIndex(FEditorCol, From, To);
  RepaintBlock({std::min(From, To), 0, std::max(From, To), RowCount() - 1});
  AfterColumnMove(From, To);
  // Without stored widths all columns are equally wide, so the move leaves the layout as it was.
  if (FGeometry.Cols.HasStoredExtents())
    ExtentsChanged(true);
  UpdateEdit();
}

void TCustomGrid::ShiftRow(int From, int To) {
  FGeometry.Rows.MoveExtent(From, To);
  ShiftIndex(FCurrent.Y, From, To);
  ShiftIndex(FAnchor.Y, From, To);
  if (FEditorRow >= 0)
    ShiftIndex(FEditorRow, From, To);
  // The rows between the two positions show other rows now.
  RepaintBlock({0, std::min(From, To), ColCount() - 1, std::max(From, To)});
  AfterRowMove(From, To);
  if (FGeometry.Rows.HasStoredExtents())
    ExtentsChanged(false);
  UpdateEdit();
}

// The column is moved to the end and cut off there, so later columns keep their widths. Removing 1
// of 5 renumbers 2 to 4 as 1 to 3; a current cell in the removed column ends in the new last one.
// A sole column stays, since SetCount keeps at least one.
void TCustomGrid::RemoveColumn(int ACol) {
  ShiftColumn(ACol, ColCount() - 1);
  SetColCount(ColCount() - 1);
}

void TCustomGrid::RemoveRow(int ARow) {
  ShiftRow(ARow, RowCount() - 1);
  SetRowCount(RowCount() - 1);
}

// --- Base behaviour of the virtual operations -----------------------------------------

void TCustomGrid::CellDblClick(int, int) {}
void TCustomGrid::CellClick(int, int) {}

bool TCustomGrid::EditorAcceptsChar(QChar) { return true; }
QChar TCustomGrid::EditorKeypadSeparator() { return QChar(); }
bool TCustomGrid::GridAcceptsKey(TKey, TShiftState) { return true; }
bool TCustomGrid::EditorMayModify() { return FEditModifiable; }
int TCustomGrid::EditorMaxLength() { return 0; }

QString TCustomGrid::EditorMaskFor(int, int) { return {}; }
QString TCustomGrid::EditorTextFor(int, int) { return {}; }
void TCustomGrid::StoreEditorText(int, int, const QString &) {}
void TCustomGrid::CommitEditText(int, int, const QString &) {}
bool TCustomGrid::CanEditCell(int, int) { return true; }

// The scroll range comes first, because it can move the top-left cell and with it the place of the
// editor.
void TCustomGrid::WidthsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomGrid::HeightsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomGrid::AfterColumnMove(int, int) {}
void TCustomGrid::AfterRowMove(int, int) {}
void TCustomGrid::AfterSizeChange(int, int) {}
// The move checks from here on agree to everything, so a move is refused only where a descendant
// overrides them.
bool TCustomGrid::ColumnMoveStart(int) { return true; }
bool TCustomGrid::RowMoveStart(int) { return true; }
bool TCustomGrid::ColumnMoveCheck(int, int) { return true; }
bool TCustomGrid::RowMoveCheck(int, int) { return true; }
bool TCustomGrid::ColumnMoveEnd(int, int) { return true; }
bool TCustomGrid::RowMoveEnd(int, int) { return true; }

void TCustomGrid::Resize() {
  UpdateScrollRange();
  // Right-to-left cells are laid out from the right edge, so a new width shifts all of them.
  if (isRightToLeft())
    InvalidateGrid();
  if (FEditor && FEditorCol >= 0)
    PlaceEditor();
}

void TCustomGrid::FontChanged() {
  // The editor is a widget with a font of its own, so the grid's new font has to be passed on.
  if (FEditor)
    FEditor->setFont(Font().Handle());
}
