// The data grid: construction, properties, the data link's reactions, selection and the
// deferred layout. Layout: JDBGridEHLayout.cpp; painting: JDBGridEHPaint.cpp; keys and
// mouse: JDBGridEHInput.cpp; the editing operations: JDBGridEHEditing.cpp.

#include "framework/controls/JDBGridEH.h"

#include "framework/controls/JDBGridEHEdit.h"
#include "framework/controls/JDBGridEHTitles_p.h"
#include "framework/controls/JGUITools.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Align.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Scope.h"

#include <QCoreApplication>
#include <algorithm>

TCustomDBGridEH::TCustomDBGridEH(QWidget *AOwner) : TCustomGrid(AOwner) {
  // "EDBCombo" comes first: the editor's type-ahead needs it from the start.
  FComboBox = new TInplaceDBComboBox(this);
  FDefaultDrawing = false;
  RegisterDBGridEHBitmaps();
  FIndicatorOffset = 1;
  FTitleOffset = 1;
  SetScrollBars(ssBoth);
  SetScrollBarDriven(sbVertical, true);
  SetColCount(2);
  SetRowCount(2);
  SetFixedCols(1);
  SetFixedRows(1);
  FColumns.reset(CreateColumns());
  FDataLink = std::make_unique<TGridDataLinkEH>(this);
  SetColor(clWindow);
  FTitleFont = std::make_unique<TFont>();
  // Any change of the title font ends the following of the parent's font, except one made by
  // AdoptParentFont, which raises FAdoptingParentFont for as long as it assigns. A layout is
  // needed only while titles are shown.
  FTitleFont->OnChange = [this](TObject *) {
    if (!FAdoptingParentFont)
      FParentFont = false;
    if (FOptions.testFlag(dgTitles))
      LayoutChanged();
  };
  FDefaultDrawing = true;
  FBookmarks = std::make_unique<TBookmarkListEH>(this);
  FTitleLayout = std::make_unique<TTitleLayout>();
  ApplyGridOptions();
  FScrollTimer.setInterval(60);
  // Every 60 ms the last mouse position is compared with the vertical bounds of the scrolling
  // area. A position above the fixed rows' edge scrolls up, one at or past the last fully visible
  // row scrolls down, and one in between scrolls nothing while the timer keeps running.
  connect(&FScrollTimer, &QTimer::timeout, this, [this] {
    const TAxisMetrics V = Geometry().Vert();
    TScrollDirections D;
    if (FLastMouse.Y < V.FixedBoundary)
      D |= sdUp;
    else if (FLastMouse.Y >= V.FullVisBoundary)
      D |= sdDown;
    if (D)
      Guarded([&] { TimedScroll(D); });
  });
  // This comes last because the layout works on the columns, the data link and the options set up
  // above.
  LayoutChanged();
}

TCustomDBGridEH::~TCustomDBGridEH() {
  FScrollTimer.stop();
  // The map goes first, then the link; the columns outlive both.
  FDataLink->ClearMapping();
  // The link is cleared directly and not through the grid's own SetDataSource, which would call
  // DataSourceChanged and lay the grid out again in the middle of destruction.
  FDataLink->SetDataSource(nullptr);
}

// The constructor calls this, so an override in a derived class is not reached at that point; C++
// runs this version until the derived part exists.
TDBGridColumnsEH *TCustomDBGridEH::CreateColumns() {
  return new TDBGridColumnsEH(this, TCollectionItemClass::Of<TColumnEH>());
}

// --- Properties ---------------------------------------------------------------------------

void TCustomDBGridEH::SetColumns(TDBGridColumnsEH *Value) {
  // The contents are copied and the grid keeps its own collection. Null and the grid's own
  // collection are ignored.
  if (Value && Value != FColumns.get())
    FColumns->Assign(Value);
}

TDataSource *TCustomDBGridEH::DataSource() const { return FDataLink->DataSource(); }

TDataSet *TCustomDBGridEH::DataSet() const { return FDataLink->DataSet(); }

// The order matters: the bookmarks go while the old source is still linked, its free notification
// is withdrawn before the link switches, and LinkActive runs last, so the layout sees the new
// source. Notification calls this with null when the linked source is destroyed.
void TCustomDBGridEH::SetDataSource(TDataSource *Value) {
  if (Value == DataSource())
    return;
  FBookmarks->Clear();
  if (TDataSource *Old = DataSource())
    Component()->RemoveFreeNotification(Old);
  FDataLink->SetDataSource(Value);
  DataSourceChanged();
  if (Value)
    Component()->FreeNotification(Value);
  LinkActive(FDataLink->Active());
}

void TCustomDBGridEH::SetOptions(TDBGridOptions Value) {
  // Whole-row selection leaves nothing to edit.
  if (Value.testFlag(dgRowSelect)) {
    // The two flags are dropped before the comparison below, so asking for dgRowSelect with
    // dgEditing on a grid that already has dgRowSelect alone counts as no change. Switching
    // dgRowSelect off later does not bring them back; the caller has to set them again.
    Value.setFlag(dgEditing, false);
    Value.setFlag(dgAlwaysShowEditor, false);
  }
  if (Value == FOptions)
    return;
  // These options change the grid's measures or its editor and need a full layout. A change in
  // others alone, such as dgTabs, ends in a repaint.
  const TDBGridOptions Layout = TDBGridOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColLines |
                                               dgRowLines | dgRowSelect | dgAlwaysShowSelection);
  const bool Relayout = (Value & Layout) != (FOptions & Layout);
  const bool MultiOff = FOptions.testFlag(dgMultiSelect) && !Value.testFlag(dgMultiSelect);
  FOptions = Value;
  if (MultiOff)
    ClearSelection();
  ApplyGridOptions();
  if (Relayout)
    LayoutChanged();
  else
    Invalidate();
}

// Builds the base grid's options from nothing each time, so a flag missing from FOptions is also
// cleared there. Row sizing comes from FRowSizingAllowed and not from FOptions, which is why
// SetRowSizingAllowed calls this as well.
void TCustomDBGridEH::ApplyGridOptions() {
  TGridOptions G;
  if (FOptions.testFlag(dgColLines))
    G |= goFixedVertLine | goVertLine;
  if (FOptions.testFlag(dgRowLines))
    G |= goFixedHorzLine | goHorzLine;
  if (FOptions.testFlag(dgColumnResize))
    G |= goColSizing | goColMoving;
  if (FOptions.testFlag(dgTabs))
    G |= goTabs;
  if (FOptions.testFlag(dgRowSelect))
    G |= goRowSelect;
  else {
    if (FOptions.testFlag(dgEditing))
      G |= goEditing;
    if (FOptions.testFlag(dgAlwaysShowEditor))
      G |= goAlwaysShowEditor;
  }
  if (FRowSizingAllowed)
    G |= goRowSizing;
  // The qualified name is needed because this class has its own SetOptions, which takes the data
  // grid's options.
  TCustomGrid::SetOptions(G);
}

void TCustomDBGridEH::SetReadOnly(bool Value) {
  if (Value == FReadOnly)
    return;
  FReadOnly = Value;
  Invalidate();
}

void TCustomDBGridEH::SetTitleFont(TFont *Value) {
  // Only the contents are copied. The OnChange handler set in the constructor does the layout and
  // ends the following of the parent's font.
  if (Value)
    FTitleFont->Assign(*Value);
}

void TCustomDBGridEH::SetFontPtr(TFont *Value) {
  if (Value)
    Font().Assign(*Value);
}

void TCustomDBGridEH::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value)
    AdoptParentFont();
}

// Copies the parent's font to both the cells and the titles. Without a TCustomControl as parent
// nothing happens, but FParentFont stays set, so a later change of parent can still adopt its font
// through changeEvent.
void TCustomDBGridEH::AdoptParentFont() {
  auto *Parent = qobject_cast<TCustomControl *>(parentWidget());
  if (!FParentFont || !Parent)
    return;
  // Without this flag the title font's OnChange would clear FParentFont, and the first adoption
  // would also be the last.
  TValueScope<bool> Adopting(FAdoptingParentFont, true);
  Font().Assign(Parent->Font());
  FTitleFont->Assign(Parent->Font());
}

void TCustomDBGridEH::SetParentColor(bool Value) {
  FParentColor = Value;
  // The colour is taken once, at this call; changeEvent renews only the font.
  if (auto *Parent = qobject_cast<TCustomControl *>(parentWidget()); Parent && Value)
    SetColor(Parent->Color());
}

void TCustomDBGridEH::SetBorderStyle(DBGridEHControlEnums::TBorderStyle Value) {
  FBorderStyle = Value;
  Invalidate();
}

TAlign TCustomDBGridEH::Align() const { return AlignOf(this); }

void TCustomDBGridEH::SetAlign(TAlign Value) { ::SetAlign(this, Value); }

void TCustomDBGridEH::SetFooterRowCount(int Value) {
  if (Value < 0)
    return;
  // Too large a count is cut to MaxFooterRows, while a negative one was ignored above and leaves
  // the old count in place.
  Value = std::min(Value, MaxFooterRows);
  if (Value == FFooterRowCount)
    return;
  FFooterRowCount = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetFrozenCols(int Value) {
  Value = std::max(0, Value);
  if (Value == FFrozenCols)
    return;
  FFrozenCols = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetTitleHeight(int Value) {
  // Clamping comes before the comparison, so an out-of-range value that ends up equal to the
  // stored one causes no layout. The setters below that clamp their value work the same way.
  Value = std::clamp(Value, 0, MaxExtent);
  if (Value == FTitleHeight)
    return;
  FTitleHeight = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetTitleLines(int Value) {
  Value = std::clamp(Value, 0, MaxExtent);
  if (Value == FTitleLines)
    return;
  FTitleLines = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetVTitleMargin(int Value) {
  Value = std::clamp(Value, 0, MaxExtent);
  if (Value == FVTitleMargin)
    return;
  FVTitleMargin = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetUseMultiTitle(bool Value) {
  if (Value == FUseMultiTitle)
    return;
  FUseMultiTitle = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetAutoFitColWidths(bool Value) {
  if (Value == FAutoFitColWidths)
    return;
  // The widths are carried over before the flag changes and the layout runs. Switching on takes
  // each column's present width as its fit width; switching off keeps the fit width as the plain
  // layout width, so the switch does not lose the widths in use.
  if (Value) {
    for (int I = 0; I < FColumns->Count(); ++I)
      FColumns->Items(I)->SetFitWidth(FColumns->Items(I)->Width());
  } else {
    for (int I = 0; I < FColumns->Count(); ++I)
      FColumns->Items(I)->SetLayoutWidth(FColumns->Items(I)->FitWidth());
  }
  FAutoFitColWidths = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetMinAutoFitWidth(int Value) {
  Value = std::clamp(Value, 0, MaxExtent);
  if (Value == FMinAutoFitWidth)
    return;
  FMinAutoFitWidth = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetRowsHeight(int Value) {
  Value = std::clamp(Value, 0, MaxExtent);
  if (Value == FRowsHeight)
    return;
  FRowsHeight = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetRowLines(int Value) {
  Value = std::clamp(Value, 0, MaxExtent);
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  LayoutChanged();
}

void TCustomDBGridEH::SetRowSizingAllowed(bool Value) {
  if (Value == FRowSizingAllowed)
    return;
  FRowSizingAllowed = Value;
  ApplyGridOptions();
}

void TCustomDBGridEH::SetDrawMemoText(bool Value) {
  if (Value == FDrawMemoText)
    return;
  FDrawMemoText = Value;
  Invalidate();
}

// --- State --------------------------------------------------------------------------------

int TCustomDBGridEH::SpacerRow() const { return FFooterRowCount > 0 ? RowCount() - FFooterRowCount - 1 : -1; }

// The footer rows are the last rows of the grid, with the spacer row just above them. With 10 rows
// and 2 footer rows the footer starts at row 8 and the spacer is row 7. Without a footer both
// functions return -1.
int TCustomDBGridEH::FirstFooterRow() const { return FFooterRowCount > 0 ? RowCount() - FFooterRowCount : -1; }

// A footer costs its own rows plus the spacer. With 10 rows, one title row and 2 footer rows, 10 -
// 1 - 3 leaves 6 data rows, which are rows 1 to 6.
int TCustomDBGridEH::DataRowCount() const {
  return RowCount() - FTitleOffset - (FFooterRowCount > 0 ? FFooterRowCount + 1 : 0);
}

int TCustomDBGridEH::SelectedIndex() const { return RawToDataColumn(Col()); }

void TCustomDBGridEH::SetSelectedIndex(int Value) { MoveCol(DataToRawColumn(Value), 0); }

// Returns null for a raw column that maps to no data column, such as an indicator column, so
// callers must test the result.
TColumnEH *TCustomDBGridEH::ColumnOfRaw(int ACol) const {
  const int I = RawToDataColumn(ACol);
  return I >= 0 && I < FColumns->Count() ? FColumns->Items(I) : nullptr;
}

TColumnEH *TCustomDBGridEH::CurrentColumn() const { return ColumnOfRaw(Col()); }

// Null when the current cell has no column or the column has no field; both cases are normal, and
// the callers here test for them.
TField *TCustomDBGridEH::SelectedField() const {
  const TColumnEH *C = CurrentColumn();
  return C ? C->Field() : nullptr;
}

// The cast is unchecked: any editor created for this grid must be a TDBGridInplaceEdit. With no
// editor yet the result is null.
TDBGridInplaceEdit *TCustomDBGridEH::InplaceEditor() const { return static_cast<TDBGridInplaceEdit *>(Editor()); }

// --- Virtual operations: the base grid's own behaviour ---------------------------------------

int TCustomDBGridEH::IndicatorCount() { return 1; }

void TCustomDBGridEH::DataSourceChanged() {}

void TCustomDBGridEH::GetSortMarker(TField *, TSortMarkerEH &) {}

bool TCustomDBGridEH::HasCellGraphic() { return false; }

int TCustomDBGridEH::CellGraphicWidth() { return 0; }

// The base version only raises the event, so an override that does not call it also silences
// OnTitleBtnClick. The same holds for the other event methods below.
void TCustomDBGridEH::TitleBtnClick(int ACol, TColumnEH *Column, TMouseButton) {
  if (OnTitleBtnClick)
    OnTitleBtnClick(this, ACol, Column);
}

// Enabled keeps the value the caller passed in when no handler is assigned.
void TCustomDBGridEH::CheckTitleButton(int ACol, TColumnEH *Column, bool &Enabled) {
  if (OnCheckButton)
    OnCheckButton(this, ACol, Column, Enabled);
}

void TCustomDBGridEH::GetCellParams(TColumnEH *Column, TFont *AFont, TColor &Background, TGridDrawState State) {
  if (OnGetCellParams)
    OnGetCellParams(this, Column, AFont, Background, State);
}

void TCustomDBGridEH::CellClick(TColumnEH *Column) {
  if (OnCellClick)
    OnCellClick(Column);
}

void TCustomDBGridEH::IndicatorClick(int ACol) {
  if (OnIndicatorClick)
    OnIndicatorClick(this, ACol);
}

void TCustomDBGridEH::ColEnter() {
  if (OnColEnter)
    OnColEnter(this);
}

void TCustomDBGridEH::ColExit() {
  if (OnColExit)
    OnColExit(this);
}

void TCustomDBGridEH::DrawDataCellEvent(const TRect &Rect, TField *Field, TGridDrawState State) {
  if (OnDrawDataCell)
    OnDrawDataCell(this, Rect, Field, State);
}

void TCustomDBGridEH::DrawColumnCellEvent(const TRect &Rect, int DataCol, TColumnEH *Column, TGridDrawState State) {
  if (OnDrawColumnCell)
    OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TCustomDBGridEH::EditButtonClick() {
  if (OnEditButtonClick)
    OnEditButtonClick(this);
}

void TCustomDBGridEH::TitleClick(TColumnEH *Column) {
  if (OnTitleClick)
    OnTitleClick(Column);
}

// The platform grid's click on a cell is the data grid's own business (MouseUp).
void TCustomDBGridEH::CellClick(int, int) {}

void TCustomDBGridEH::CellDblClick(int, int) {
  if (OnDblClick)
    OnDblClick(this);
}

bool TCustomDBGridEH::SelectCell(int ACol, int ARow) { return TCustomGrid::SelectCell(ACol, ARow); }

// --- The data link's reactions ----------------------------------------------------------------

void TCustomDBGridEH::LinkActive(bool Value) {
  // The editor is closed before the layout below, because its field is no longer available once
  // the link is inactive.
  if (!Value)
    HideEditor(true);
  FBookmarks->LinkActive(Value);
  // The anchor belongs to the records shown before, so the next Shift move must set a new one.
  FSelecting = false;
  LayoutChanged();
  UpdateScrollBar();
  if (Value && FOptions.testFlag(dgAlwaysShowEditor))
    ShowEditor();
}

void TCustomDBGridEH::DataChanged() {
  // Nothing is lost by returning here: Loaded lays the grid out once reading has finished.
  if (ComponentState().testFlag(csLoading))
    return;
  // The row count stays as it is while the user drags a column, so the grid does not change its
  // rows in the middle of the drag.
  if (GridState() != gsColMoving)
    UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  InvalidateEditor();
  Invalidate();
}

void TCustomDBGridEH::EditingChanged() {
  // ActiveRecord counts from 0 within the linked window and the title rows lie above it, so record
  // 3 under one title row is grid row 4. Only this row's indicator depends on the editing state.
  if (FOptions.testFlag(dgIndicator) && FDataLink->Active())
    InvalidateRow(FDataLink->ActiveRecord() + FTitleOffset);
}

void TCustomDBGridEH::RecordChanged(TField *Field) {
  if (!FDataLink->Active())
    return;
  // A null field means the whole record changed. Otherwise the loop runs through all the columns
  // without stopping at the first match, because several columns may show the same field.
  bool Whole = !Field;
  for (int I = 0; !Whole && I < FColumns->Count(); ++I)
    if (FColumns->Items(I)->Field() == Field)
      InvalidateColumn(I);
  if (Whole)
    Invalidate();
  TField *Current = SelectedField();
  if (Current && (!Field || Current == Field) && Editor() && EditorOpen()) {
    QString Text;
    try {
      Text = Current->Text();
    } catch (...) {
      // Reading the field's text can raise. The last edit text then stands in for it, so the
      // comparison below still has a value and the error does not escape from a repaint request.
      Text = FEditText;
    }
    // An editor that already shows the field's text is left alone, so a change notice caused by
    // the user's own typing does not reset it.
    if (Text != Editor()->text())
      InvalidateEditor();
  }
}

void TCustomDBGridEH::FocusField(TField *Field, bool &Handled) {
  if (!Field || !FDataLink->Active())
    return;
  for (int I = 0; I < FColumns->Count(); ++I)
    if (FColumns->Items(I)->Field() == Field) {
      MoveCol(DataToRawColumn(I), 0);
      // The move may be refused or end on another column, so the field is checked again before the
      // editor opens. Handled is set only on success and otherwise keeps the caller's value; only
      // the first column with the field is tried.
      if (SelectedField() == Field && AcquireFocus()) {
        ShowEditor();
        Handled = true;
      }
      return;
    }
}

void TCustomDBGridEH::UpdateData() {
  TField *Field = SelectedField();
  if (!Field)
    return;
  // An unchanged text is not written back, since assigning it would count as a change to the
  // record.
  if (Field->Text() != FEditText)
    Field->SetText(FEditText);
}

// --- Selection -----------------------------------------------------------------------------

void TCustomDBGridEH::ClearSelection() {
  if (FOptions.testFlag(dgMultiSelect)) {
    FBookmarks->Clear();
    FSelecting = false;
  }
}

// Moves by Direction and carries a Shift selection along; without Shift a multiple selection is
// cleared first. The update scope covers both the marking and the move.
void TCustomDBGridEH::DoSelection(bool Select, int Direction, TShiftState Shift) {
  bool AddAfter = false;
  TGridUpdateScope Update(*this);
  if (FOptions.testFlag(dgMultiSelect) && FDataLink->Active()) {
    if (Select && Shift.testFlag(ssShift)) {
      // An emptied selection (its records deleted, say) starts over from here.
      if (!FSelecting || FBookmarks->Count() == 0) {
        FSelectionAnchor = FBookmarks->CurrentRow();
        FBookmarks->SetCurrentRowSelected(true);
        FSelecting = true;
        AddAfter = true;
      } else {
        // Going back towards the anchor gives up the record being left.
        AddAfter = FBookmarks->Compare(FBookmarks->CurrentRow(), FSelectionAnchor) != -Direction;
        // With the anchor at record 5 and the cursor at 7, moving up gives a comparison of 1,
        // equal to -Direction, so 7 is unmarked and 6 stays marked. Moving down from 7 compares 1
        // with -1, so 8 is marked after the move. This relies on Direction being 1 or -1.
        if (!AddAfter)
          FBookmarks->SetCurrentRowSelected(false);
      }
    } else {
      ClearSelection();
    }
  }
  FDataLink->MoveBy(Direction);
  // Marking works on the current record, so it has to wait until MoveBy has reached the new one.
  if (AddAfter)
    FBookmarks->SetCurrentRowSelected(true);
}

void TCustomDBGridEH::SelectAllRows() {
  // Walks the whole data set, adding each record to whatever is already selected. The cursor is
  // left at the end and not put back, so a caller that needs the old position must save it.
  TDataSet *DS = DataSet();
  if (!DS || !FDataLink->Active())
    return;
  // The lock and the controls come back on every path, a failing read included.
  ++FLayoutLock;
  TScopeExit Unlock([this] { --FLayoutLock; });
  DS->First();
  {
    TControlsScope Controls(DS);
    while (!DS->Eof()) {
      FBookmarks->SetCurrentRowSelected(true);
      DS->Next();
    }
  }
  Invalidate();
}

void TCustomDBGridEH::DeleteRecords() {
  TDataSet *DS = DataSet();
  if (FReadOnly || !DS || DS->IsEmpty() || !FAllowDelete || !DS->CanModify())
    return;
  if (FOptions.testFlag(dgConfirmDelete)) {
    // The wording follows the choice made below: a marked selection is deleted as a whole, and the
    // current record is deleted only when nothing is marked.
    const QString Text = FBookmarks->Count() < 2 ? QStringLiteral("Delete record?")
                                                 : QStringLiteral("Delete all selected records?");
    if (MessageDlg(Text, mtConfirmation, mbOK | mbCancel) != mrOk)
      return;
  }
  if (FBookmarks->Count() > 0)
    FBookmarks->Delete();
  else
    DS->Delete();
}

// --- Layout requests --------------------------------------------------------------------------

void TCustomDBGridEH::BeginLayout() {
  TCustomGrid::BeginUpdate();
  // Only the outermost call opens the columns' own update; nested calls just raise the counter.
  // Each call must be paired with EndLayout.
  if (FUpdateLock == 0)
    FColumns->BeginUpdate();
  ++FUpdateLock;
}

void TCustomDBGridEH::EndLayout() {
  if (FUpdateLock <= 0)
    return;
  // The counters come down also when the layout raises.
  TScopeExit Down([this] {
    // This runs after InternalLayout, and the counter is still 1 both during the layout and while
    // the columns end their update. A LayoutChanged call arriving in that time therefore returns
    // at once instead of starting another layout.
    if (FUpdateLock == 1)
      FColumns->EndUpdate();
    --FUpdateLock;
    TCustomGrid::EndUpdate();
  });
  // With two nested BeginLayout calls the first EndLayout only lowers the counter from 2 to 1; the
  // second one does the layout.
  if (FUpdateLock == 1)
    InternalLayout();
}

void TCustomDBGridEH::LayoutChanged() {
  if (ComponentState().testFlag(csLoading))
    return;
  // Under FLayoutLock the layout is put off through the message queue. Under FUpdateLock, tested
  // next, nothing is posted because the closing EndLayout does the work.
  if (FLayoutLock > 0) {
    PostDeferredLayout();
    return;
  }
  if (FUpdateLock > 0)
    return;
  // An empty pair is enough, since the outermost EndLayout runs InternalLayout.
  BeginLayout();
  EndLayout();
}

void TCustomDBGridEH::PostDeferredLayout() {
  // However many requests arrive, one message at a time is waiting.
  if (FLayoutPending)
    return;
  FLayoutPending = true;
  PostMessage(this, WM_DEFERRED_LAYOUT_EH, 0, 0);
}

void TCustomDBGridEH::CheckDeferredLayout() {
  if (!FLayoutPending)
    return; // taken from the queue by a layout that ran meanwhile
  // Cleared before anything else, because PostDeferredLayout returns at once while the flag is set
  // and the repost below would be lost.
  FLayoutPending = false;
  if (FLayoutLock > 0 || FUpdateLock > 0) {
    PostDeferredLayout();
    return;
  }
  Guarded([this] { LayoutChanged(); });
}

bool TCustomDBGridEH::event(QEvent *Event) {
  if (Event->type() == TMessageEvent::EventType()) {
    TMessage &M = static_cast<TMessageEvent *>(Event)->Message();
    if (M.Msg == WM_DEFERRED_LAYOUT_EH) {
      CheckDeferredLayout();
      return true;
    }
  }
  return TCustomGrid::event(Event);
}

void TCustomDBGridEH::changeEvent(QEvent *Event) {
  TCustomGrid::changeEvent(Event);
  if (Event->type() == QEvent::ParentChange) {
    // The old parent's link is cut first, or its later font changes would still reach this grid.
    // The new parent's font is then followed and adopted at once, both only if it is a
    // TCustomControl.
    QObject::disconnect(FParentFontLink);
    if (auto *Parent = qobject_cast<TCustomControl *>(parentWidget()))
      FParentFontLink = connect(&Parent->Font(), &TFont::Changed, this, [this] { AdoptParentFont(); });
    AdoptParentFont();
  }
}

void TCustomDBGridEH::Notification(TComponent *AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == DataSource()) {
    SetDataSource(nullptr);
    return;
  }
  // The cast succeeds only while the object is still a TField, so the notice has to arrive before
  // its destructor has run down to the base class.
  if (auto *Field = qobject_cast<TField *>(AComponent)) {
    bool Lost = false;
    for (int I = 0; I < FColumns->Count(); ++I)
      if (FColumns->Items(I)->Field() == Field) {
        FColumns->Items(I)->SetField(nullptr);
        Lost = true;
      }
    if (!Lost)
      return;
    TDataSet *DS = DataSet();
    // While the data set has its controls disabled, many fields may go one after another; the
    // posted request gathers them into a single later layout.
    if (DS && DS->ControlsDisabled())
      PostDeferredLayout();
    else
      LayoutChanged();
  }
}

void TCustomDBGridEH::Loaded() {
  TCustomGrid::Loaded();
  // LayoutChanged did nothing while the form was being read, so the column count, the fit widths
  // and the layout are brought up to date here. The base Loaded has to run first so that csLoading
  // no longer blocks the layout.
  SetColCount(std::max(1, FColumns->Count() + FIndicatorOffset));
  if (FAutoFitColWidths)
    for (int I = 0; I < FColumns->Count(); ++I)
      FColumns->Items(I)->SetFitWidth(FColumns->Items(I)->Width());
  LayoutChanged();
}

// --- Focus ----------------------------------------------------------------------------------

bool TCustomDBGridEH::AcquireFocus() {
  // True here means the caller may go on, not that the grid has the focus: a grid that does not
  // take the focus, or cannot, does not hold up the action.
  if (!FAcquireFocus || !CanFocus() || ComponentState().testFlag(csDesigning))
    return true;
  const bool EditorFocused = Editor() && Editor()->hasFocus();
  if (!hasFocus() && !EditorFocused)
    SetFocus();
  // The focus is read again because taking it can fail, for instance when the control being left
  // takes it back. Focus in the in-place editor counts as the grid's own.
  return hasFocus() || (Editor() && Editor()->hasFocus());
}

void TCustomDBGridEH::DoEnter() {
  TCustomGrid::DoEnter();
  if (OnEnter)
    OnEnter(this);
}

void TCustomDBGridEH::DoExit(QWidget *NewFocus) {
  try {
    if (FDataLink->Active()) {
      TDataSet *DS = DataSet();
      // A new record is dropped only if neither the data set nor the link holds a change. Anything
      // else goes through UpdateDataNow, so typed text is written to the field before the focus
      // leaves.
      if (FOptions.testFlag(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified() && !FDataLink->Modified())
        DS->Cancel();
      else
        FDataLink->UpdateDataNow();
    }
  } catch (...) {
    // The user stays in the grid with the record that failed.
    SetFocus();
    ShowCurrentException();
    // After a failure neither the base exit nor OnExit runs, because the grid has not really been
    // left.
    return;
  }
  TCustomGrid::DoExit(NewFocus);
  if (OnExit)
    OnExit(this);
}

void TCustomDBGridEH::CancelMode() {
  TCustomGrid::CancelMode();
  FScrollTimer.stop();
  FTracking = false;
  if (FPressedTitleCol >= 0) {
    // The pressed column is reset before its cell is repainted, so the title is drawn released.
    const int C = std::exchange(FPressedTitleCol, -1);
    FTitlePressedDown = false;
    InvalidateCell(C, 0);
  }
  FRightTitleCol = -1;
}

// --- Repainting -----------------------------------------------------------------------------

void TCustomDBGridEH::InvalidateColumn(int DataCol) {
  // The data column is turned into a raw one and checked against the grid, so a column outside the
  // present layout is skipped. The block spans title, data and footer rows.
  const int Raw = DataToRawColumn(DataCol);
  if (Raw >= 0 && Raw < ColCount())
    RepaintBlock({Raw, 0, Raw, RowCount() - 1});
}

void TCustomDBGridEH::InvalidateRow(int ARow) {
  if (ARow >= 0 && ARow < RowCount())
    RepaintBlock({0, ARow, ColCount() - 1, ARow});
}

void TCustomDBGridEH::InvalidateTitle() {
  if (FTitleOffset > 0)
    RepaintBlock({0, 0, ColCount() - 1, FTitleOffset - 1});
}

void TCustomDBGridEH::InvalidateCell(int ACol, int ARow) {
  if (ACol >= 0 && ACol < ColCount() && ARow >= 0 && ARow < RowCount())
    RepaintCell(ACol, ARow);
}

// --- Dragging -------------------------------------------------------------------------------

TDragObject *TCustomDBGridEH::DoStartDrag() {
  // The handler supplies the drag object through the reference; without a handler the result is
  // null. DoEndDrag only forgets the pointer and deletes nothing, so the object's lifetime is up
  // to whoever made it.
  FDragObject = nullptr;
  if (OnStartDrag)
    OnStartDrag(this, FDragObject);
  return FDragObject;
}

void TCustomDBGridEH::DoEndDrag(QWidget *Target, int X, int Y) {
  if (OnEndDrag)
    OnEndDrag(this, Target, X, Y);
  FDragObject = nullptr;
}

void TCustomDBGridEH::DragOver(TDragObject *Source, int X, int Y, TDragState State, bool &Accept) {
  if (OnDragOver) {
    // Having a handler means acceptance unless it says otherwise. Without one, Accept keeps the
    // caller's value.
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TCustomDBGridEH::DragDrop(TDragObject *Source, int X, int Y) {
  if (OnDragDrop)
    OnDragDrop(this, Source, X, Y);
}
