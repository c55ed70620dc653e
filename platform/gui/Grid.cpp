#include "cube/grid/xhInternalGrid.h"

#include "cube/engine/xhConsts.h"
#include "cube/grid/xhInplaceEdit.h"
#include "platform/gui/LineOverlay.h"
#include "platform/rtl/Rounding.h"

#include <QRegion>
#include <algorithm>

namespace {

// An index that follows a cell moved from From to To: the cell itself goes to To, the
// cells between shift one place towards From.
void ShiftIndex(int &V, int From, int To) {
  if (V == From)
    V = To;
  else if (From < To && V > From && V <= To)
    --V;
  else if (From > To && V >= To && V < From)
    ++V;
}

} // namespace

void TGetEditTextEventArgs::Reset() {
  TGridCellArgs::Reset();
  Text.clear();
}

void TGetEditTextEventArgs::Assign(const TEventArgs &Source) {
  TGridCellArgs::Assign(Source);
  if (const auto *S = dynamic_cast<const TGetEditTextEventArgs *>(&Source))
    Text = S->Text;
}

TCustomInternalGrid::TCustomInternalGrid(QWidget *AOwner)
    : TCustomControl(AOwner), FGeometry(100, DefaultRowHeightValue), FScrollBars(new TControlScrollBars(this)),
      FOverlay(new TLineOverlay(this)), FCellFont(&Font()) {
  SetColor(clWindow);
  FTimer.setInterval(60);
  connect(&FTimer, &QTimer::timeout, this, [this] { Timer(); });
  FScrollBars->OnScroll = [this](TScrollBarKind Kind, TScrollCode Code, int Pos) { ScrollBarAction(Kind, Code, Pos); };
  FScrollBars->OnPressed = [this] {
    if (isVisible() && isEnabled() && (focusPolicy() & Qt::TabFocus))
      SetFocus();
  };
}

TCustomInternalGrid::~TCustomInternalGrid() = default;

void TCustomInternalGrid::Error(const TKeyedText &Text) { throw EInvalidGridOperation(Text.Localized()); }

TGridGeometry &TCustomInternalGrid::Geo() const {
  const TRect C = FScrollBars->ClientRect();
  FGeometry.ClientWidth = C.Width();
  FGeometry.ClientHeight = C.Height();
  FGeometry.RightToLeft = isRightToLeft();
  return FGeometry;
}

const TGridGeometry &TCustomInternalGrid::Geometry() const { return Geo(); }

TRect TCustomInternalGrid::ClientRect() const { return FScrollBars->ClientRect(); }

TObject *TCustomInternalGrid::EventSender() {
  if (QWidget *O = Owner())
    return O;
  return this;
}

// --- Counts and extents --------------------------------------------------------------

void TCustomInternalGrid::SetColCount(int Value) { SetCount(true, Value); }

void TCustomInternalGrid::SetRowCount(int Value) { SetCount(false, Value); }

void TCustomInternalGrid::SetCount(bool Columns, int Value) {
  const TGridAxis &Axis = Columns ? FGeometry.Cols : FGeometry.Rows;
  Value = std::max(Value, 1);
  if (Value == Axis.Count())
    return;
  if (Axis.FixedCount() >= Value)
    SetFixedCount(Columns, Value - 1);
  ChangeSize(Columns ? Value : ColCount(), Columns ? RowCount() : Value);
}

void TCustomInternalGrid::ChangeSize(int NewColCount, int NewRowCount) {
  const int OldColCount = ColCount(), OldRowCount = RowCount();
  const TAxisMetrics OldH = Geo().Horz(), OldV = Geo().Vert();
  const TGridCoord OldTopLeft = FGeometry.TopLeft;
  try {
    FGeometry.Cols.SetCount(NewColCount);
    FGeometry.Rows.SetCount(NewRowCount);
    const TGridCoord Clamped{std::min(FCurrent.X, NewColCount - 1), std::min(FCurrent.Y, NewRowCount - 1)};
    if (!(Clamped == FCurrent)) {
      MoveCurrent(Clamped.X, Clamped.Y, true, false);
      FCurrent = Clamped; // a refusal of CanSelectCell cannot leave the cell outside the grid
    }
    FAnchor = FCurrent;
    TGridCoord &TL = FGeometry.TopLeft;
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

void TCustomInternalGrid::SetFixedCols(int Value) { SetFixedCount(true, Value); }

void TCustomInternalGrid::SetFixedRows(int Value) { SetFixedCount(false, Value); }

void TCustomInternalGrid::SetFixedCount(bool Columns, int Value) {
  TGridAxis &Axis = Columns ? FGeometry.Cols : FGeometry.Rows;
  if (Value == Axis.FixedCount())
    return;
  if (Value < 0)
    Error(CubeTexts::xhGridIndexOutOfRange);
  if (Value >= Axis.Count())
    Error(Columns ? CubeTexts::xhGridFixedColTooBig : CubeTexts::xhGridFixedRowTooBig);
  // The layout starts over: the editor's cell no longer names the cell it was opened on.
  DiscardEditor();
  Axis.SetFixedCount(Value);
  FGeometry.TopLeft = FCurrent = FAnchor = {FixedCols(), FixedRows()};
  if (Columns)
    FGeometry.ColOffset = 0;
  UpdateScrollRange();
  InvalidateGrid();
}

void TCustomInternalGrid::SetDefaultColWidth(int Value) {
  FGeometry.Cols.ClearExtents();
  FGeometry.Cols.SetDefaultExtent(Value);
  ExtentsChanged(true);
  InvalidateGrid();
}

void TCustomInternalGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= ColCount())
    Error(CubeTexts::xhGridIndexOutOfRange);
  if (Value == ColWidths(Index))
    return;
  InvalidateGrid();
  FGeometry.Cols.SetExtent(Index, Value);
  ExtentsChanged(true);
}

void TCustomInternalGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= RowCount())
    Error(CubeTexts::xhGridIndexOutOfRange);
  if (Value == RowHeights(Index))
    return;
  InvalidateGrid();
  FGeometry.Rows.SetExtent(Index, Value);
  ExtentsChanged(false);
}

void TCustomInternalGrid::SetAllRowHeights(std::vector<int> Values) {
  if (Values.size() != size_t(RowCount()))
    Error(CubeTexts::xhGridIndexOutOfRange);
  if (std::all_of(Values.begin(), Values.end(), [this](int H) { return H == DefaultRowHeight(); })) {
    if (!FGeometry.Rows.HasStoredExtents())
      return;
    FGeometry.Rows.ClearExtents();
  } else {
    if (Values.size() > size_t(TGridAxis::MaxStoredExtents))
      Error(CubeTexts::xhGridTooLarge);
    FGeometry.Rows.SetExtents(std::move(Values));
  }
  InvalidateGrid();
  ExtentsChanged(false);
}

void TCustomInternalGrid::ExtentsChanged(bool Columns) {
  if (FUpdateCount > 0) {
    (Columns ? FWidthsPending : FHeightsPending) = true;
    return;
  }
  if (Columns)
    WidthsChanged();
  else
    HeightsChanged();
}

void TCustomInternalGrid::SetOptions(TVorantisGridOptions Value) {
  if (Value == FOptions)
    return;
  const bool EditingOff = FOptions.testFlag(hgEditing) && !Value.testFlag(hgEditing);
  FOptions = Value;
  if (EditingOff && FEditorOpen)
    HideEditor(false);
  InvalidateGrid();
}

TScrollStyle TCustomInternalGrid::ScrollBars() const { return FScrollBars->Style(); }

void TCustomInternalGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == ScrollBars())
    return;
  FScrollBars->SetStyle(Value);
  UpdateScrollRange();
}

// --- Current cell, selection, top-left ------------------------------------------------

void TCustomInternalGrid::SetCol(int Value) {
  if (Value != Col())
    FocusCell(Value, Row(), true);
}

void TCustomInternalGrid::SetRow(int Value) {
  if (Value != Row())
    FocusCell(Col(), Value, true);
}

void TCustomInternalGrid::SetLeftCol(int Value) {
  Value = std::clamp(Value, FixedCols(), ColCount() - 1);
  if (Value != LeftCol())
    MoveTopLeft(Value, TopRow());
}

void TCustomInternalGrid::SetTopRow(int Value) {
  Value = std::clamp(Value, FixedRows(), RowCount() - 1);
  if (Value != TopRow())
    MoveTopLeft(LeftCol(), Value);
}

bool TCustomInternalGrid::CanSelectCell(int ACol, int ARow) {
  bool CanSelect = true;
  if (OnSelectCell)
    OnSelectCell(EventSender(), ACol, ARow, CanSelect);
  return CanSelect;
}

void TCustomInternalGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    Error(CubeTexts::xhGridIndexOutOfRange);
  if (!CanSelectCell(ACol, ARow))
    return;
  const TGridRect OldSel = SelectedRect();
  const TGridCoord OldCurrent = FCurrent;
  FCurrent = {ACol, ARow};
  if (!FOptions.testFlag(hgAlwaysShowEditor))
    HideEditor(false);
  const bool RangeSelect = FOptions.testFlag(hgRangeSelect) && !FOptions.testFlag(hgEditing);
  if (MoveAnchor || !RangeSelect)
    FAnchor = FCurrent;
  if (Show)
    ClampInView(FCurrent);
  InvalidateSelectionChange(OldSel, OldCurrent);
}

void TCustomInternalGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  UpdateEdit();
  CellClick(ACol, ARow);
}

void TCustomInternalGrid::MoveAnchor(TGridCoord NewAnchor) {
  if (!FOptions.testFlag(hgRangeSelect) || FOptions.testFlag(hgEditing)) {
    MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
    return;
  }
  const TGridRect OldSel = SelectedRect();
  FAnchor = NewAnchor;
  ClampInView(NewAnchor);
  InvalidateSelectionChange(OldSel, FCurrent);
}

void TCustomInternalGrid::InvalidateSelectionChange(const TGridRect &OldSel, TGridCoord OldCurrent) {
  const TGridRect NewSel = SelectedRect();
  if (!(NewSel == OldSel)) {
    // The cells in one selection and not the other.
    auto Region = [](const TGridRect &R) { return QRegion(R.Left, R.Top, R.Right - R.Left + 1, R.Bottom - R.Top + 1); };
    for (const QRect &R : Region(OldSel) ^ Region(NewSel))
      RepaintBlock({R.left(), R.top(), R.right(), R.bottom()});
  }
  RepaintCell(OldCurrent.X, OldCurrent.Y);
  RepaintCell(FCurrent.X, FCurrent.Y);
}

void TCustomInternalGrid::ClampInView(TGridCoord Cell) {
  const TGridGeometry &G = Geo();
  TGridCoord TL = G.TopLeft;
  const TAxisMetrics H = G.Horz(), V = G.Vert();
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

void TCustomInternalGrid::MoveTopLeft(int ALeft, int ATop) {
  const TGridCoord Old = FGeometry.TopLeft;
  if (ALeft == Old.X && ATop == Old.Y)
    return;
  FGeometry.TopLeft = {ALeft, ATop};
  TopLeftMoved(Old, FGeometry.ColOffset);
}

void TCustomInternalGrid::TopLeftMoved(TGridCoord OldTopLeft, int OldColOffset) {
  UpdateScrollPos();
  const TGridGeometry &G = Geo();
  const TAxisMetrics H = G.Horz(), V = G.Vert();
  const int64_t DX = G.Cols.Offset(OldTopLeft.X) - G.Cols.Offset(G.TopLeft.X) + OldColOffset - G.ColOffset;
  const int64_t DY = G.Rows.Offset(OldTopLeft.Y) - G.Rows.Offset(G.TopLeft.Y);
  const int ScrollW = G.ClientWidth - H.FixedBoundary, ScrollH = G.ClientHeight - V.FixedBoundary;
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

void TCustomInternalGrid::NotifyTopLeftChanged() {
  if (FEditor && FEditorCol >= 0)
    PlaceEditor();
  if (OnTopLeftChanged)
    OnTopLeftChanged(EventSender());
}

// --- Scroll bars ----------------------------------------------------------------------

void TCustomInternalGrid::UpdateScrollRange() {
  const int T = FScrollBars->Thickness(sbVertical);
  bool HShow = false, VShow = false;
  // Showing one bar takes room from the other axis; settle on a stable pair.
  for (int Pass = 0; Pass < 3; ++Pass) {
    const int W = std::max(0, width() - (VShow ? T : 0));
    const int H = std::max(0, height() - (HShow ? T : 0));
    const bool HCan = FScrollBars->Allowed(sbHorizontal) &&
                      (ColCount() == 1 ? ColWidths(0) > W : FGeometry.Cols.MaxFirst(W) > FixedCols());
    const bool VCan = FScrollBars->Allowed(sbVertical) && FGeometry.Rows.MaxFirst(H) > FixedRows();
    if (HCan == HShow && VCan == VShow)
      break;
    HShow = HCan;
    VShow = VCan;
  }
  FScrollBars->SetShown(sbHorizontal, HShow);
  FScrollBars->SetShown(sbVertical, VShow);
  // Keep the grid filled: the top-left cell never lies past the largest one.
  const TGridGeometry &G = Geo();
  const TGridCoord Max = G.MaxTopLeft();
  const TGridCoord OldTopLeft = G.TopLeft;
  const int OldOffset = G.ColOffset;
  FGeometry.TopLeft = {std::min(G.TopLeft.X, std::max(Max.X, FixedCols())),
                       std::min(G.TopLeft.Y, std::max(Max.Y, FixedRows()))};
  FGeometry.ColOffset = ColCount() == 1 ? std::clamp(G.ColOffset, 0, std::max(0, ColWidths(0) - G.ClientWidth)) : 0;
  if (!(FGeometry.TopLeft == OldTopLeft) || FGeometry.ColOffset != OldOffset)
    TopLeftMoved(OldTopLeft, OldOffset);
  else
    UpdateScrollPos();
}

void TCustomInternalGrid::UpdateScrollPos() {
  const TGridGeometry &G = Geo();
  const TGridCoord Max = G.MaxTopLeft();
  if (ColCount() == 1)
    FScrollBars->SetPosition(sbHorizontal, TGridGeometry::ScrollPosition(G.ColOffset, 0, ColWidths(0) - G.ClientWidth));
  else
    FScrollBars->SetPosition(sbHorizontal, TGridGeometry::ScrollPosition(G.TopLeft.X, FixedCols(), Max.X));
  FScrollBars->SetPosition(sbVertical, TGridGeometry::ScrollPosition(G.TopLeft.Y, FixedRows(), Max.Y));
}

void TCustomInternalGrid::ScrollBarAction(TScrollBarKind Kind, TScrollCode Code, int Pos) {
  if (Code == scEndScroll || (Code == scTrack && !FOptions.testFlag(hgThumbTracking)))
    return;
  const bool Horizontal = Kind == sbHorizontal;
  if (Horizontal && ColCount() == 1) {
    ScrollByPixels(Code, Pos);
    return;
  }
  const TGridGeometry &G = Geo();
  const TGridAxis &Axis = Horizontal ? G.Cols : G.Rows;
  const TAxisMetrics M = Horizontal ? G.Horz() : G.Vert();
  const int Fixed = Axis.FixedCount();
  const int Max = std::max(Fixed, Axis.MaxFirst(M.GridExtent));
  const int First = M.FirstGridCell;
  int New = First;
  switch (Code) {
  case scLineUp:
    New = First - 1;
    while (New > Fixed && Axis.Extent(New) == 0)
      --New;
    break;
  case scLineDown:
    New = First + 1;
    while (New < Max && Axis.Extent(New) == 0)
      ++New;
    break;
  case scPageUp:
    New = std::min(First - 1, Axis.FirstShowingFully(First - 1, M.GridExtent));
    break;
  case scPageDown:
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
  UpdateScrollPos();
}

void TCustomInternalGrid::ScrollByPixels(TScrollCode Code, int Pos) {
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
    New = Max > 0 ? MulDiv(Pos, Max, 127) : 0;
    break;
  case scEndScroll:
    break;
  }
  New = std::clamp(New, 0, Max);
  if (New != G.ColOffset) {
    const int Old = G.ColOffset;
    FGeometry.ColOffset = New;
    TopLeftMoved(G.TopLeft, Old);
  }
  UpdateScrollPos();
}

// --- Updates, moves and painting ------------------------------------------------------

void TCustomInternalGrid::BeginUpdate() { ++FUpdateCount; }

void TCustomInternalGrid::EndUpdate() {
  if (FUpdateCount <= 0)
    return;
  if (--FUpdateCount > 0)
    return;
  if (std::exchange(FWidthsPending, false))
    WidthsChanged();
  if (std::exchange(FHeightsPending, false))
    HeightsChanged();
  InvalidateGrid();
}

void TCustomInternalGrid::paintEvent(QPaintEvent *Event) {
  if (FUpdateCount > 0)
    return;
  TCustomControl::paintEvent(Event);
}

void TCustomInternalGrid::SetFocus() { setFocus(Qt::OtherFocusReason); }

void TCustomInternalGrid::ShiftColumn(int From, int To) {
  if (From == To)
    return;
  FGeometry.Cols.MoveExtent(From, To);
  ShiftIndex(FCurrent.X, From, To);
  ShiftIndex(FAnchor.X, From, To);
  if (FEditorCol >= 0)
    ShiftIndex(FEditorCol, From, To);
  RepaintBlock({std::min(From, To), 0, std::max(From, To), RowCount() - 1});
  AfterColumnMove(From, To);
  if (FGeometry.Cols.HasStoredExtents())
    ExtentsChanged(true);
  UpdateEdit();
}

void TCustomInternalGrid::ShiftRow(int From, int To) {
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

void TCustomInternalGrid::RemoveColumn(int ACol) {
  ShiftColumn(ACol, ColCount() - 1);
  SetColCount(ColCount() - 1);
}

void TCustomInternalGrid::RemoveRow(int ARow) {
  ShiftRow(ARow, RowCount() - 1);
  SetRowCount(RowCount() - 1);
}

// --- Base behaviour of the virtual operations -----------------------------------------

TInternalCellKind TCustomInternalGrid::GetCellKind(TGridCoord) { return TInternalCellKind::None; }

void TCustomInternalGrid::FillCellArgs(int, int, TGridCellArgs &) {}

void TCustomInternalGrid::CellDblClick(int ACol, int ARow) {
  TClickEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  if (OnDblClick)
    OnDblClick(EventSender(), Args);
}

void TCustomInternalGrid::CellClick(int ACol, int ARow) {
  TClickEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  if (OnClick)
    OnClick(EventSender(), Args);
}

bool TCustomInternalGrid::EditorAcceptsChar(QChar) { return true; }
bool TCustomInternalGrid::GridAcceptsKey(TKey, TShiftState) { return true; }
bool TCustomInternalGrid::EditorMayModify() { return FEditModifiable; }
int TCustomInternalGrid::EditorMaxLength() { return 0; }

QString TCustomInternalGrid::EditorMaskFor(int ACol, int ARow) {
  if (!OnGetEditMask)
    return {};
  TGetEditTextEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  Args.Text.clear();
  OnGetEditMask(EventSender(), Args);
  return Args.Text;
}

QString TCustomInternalGrid::EditorTextFor(int, int) { return {}; }
void TCustomInternalGrid::StoreEditorText(int, int, const QString &) {}
void TCustomInternalGrid::CommitEditText(int, int, const QString &) {}
bool TCustomInternalGrid::CanEditCell(int, int) { return true; }

void TCustomInternalGrid::WidthsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomInternalGrid::HeightsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomInternalGrid::AfterColumnMove(int, int) {}
void TCustomInternalGrid::AfterRowMove(int, int) {}
void TCustomInternalGrid::AfterSizeChange(int, int) {}
bool TCustomInternalGrid::ColumnMoveStart(int) { return true; }
bool TCustomInternalGrid::RowMoveStart(int) { return true; }
bool TCustomInternalGrid::ColumnMoveCheck(int, int) { return true; }
bool TCustomInternalGrid::RowMoveCheck(int, int) { return true; }
bool TCustomInternalGrid::ColumnMoveEnd(int, int) { return true; }
bool TCustomInternalGrid::RowMoveEnd(int, int) { return true; }

void TCustomInternalGrid::Resize() {
  UpdateScrollRange();
  if (isRightToLeft())
    InvalidateGrid();
  if (FEditor && FEditorCol >= 0)
    PlaceEditor();
}

void TCustomInternalGrid::FontChanged() {
  if (FEditor)
    FEditor->setFont(Font().Handle());
}
