// The list grid: indicator columns, row graphics, footers from aggregate fields, the
// title-click sort, typed searches, the cell hint, the empty-state text, the record
// clipboard and IGridList. Painting lives in JDBGridPaint.cpp, the search modes in
// JDBGridSearch.cpp.

#include "framework/controls/JDBGrid.h"

#include "framework/controls/JGUITools.h"
#include "framework/controls/JRecordClipboard.h"
#include "framework/core/JClasses.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Action.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScreen>
#include <QScopeGuard>
#include <algorithm>

// May be empty: copying then falls back to the framework's own record clipboard, while export is
// disabled in the update pass and does nothing when run.
std::shared_ptr<IGridListSupport> GridListSupport;

namespace {

bool IsMemoField(const TField *F) { return IsMemoType(F->DataType()); }

} // namespace

// --- Indicators ------------------------------------------------------------------------------

TGridIndicators::TGridIndicators(std::initializer_list<TGridIndicatorKind> Kinds) {
  // Each kind below ikNone sets the bit of its own ordinal, so naming a kind twice changes nothing
  // and ikNone adds no bit.
  for (TGridIndicatorKind K : Kinds)
    if (K < ikNone)
      FBits |= uint8_t(1u << K);
}

TGridIndicators TGridIndicators::FromBits(uint8_t Bits) {
  TGridIndicators R;
  // Only the low four bits are kept; a stored 0x1F becomes 0x0F.
  R.FBits = Bits & 0x0F;
  return R;
}

bool TIndicatorsList::Contains(TGridIndicatorKind Kind) const {
  return std::find(FItems.begin(), FItems.end(), Kind) != FItems.end();
}

// Position is only checked and used for the insertion itself; the list is sorted by kind
// afterwards, so the order of calls does not decide the order of the columns.
bool TIndicatorsList::Insert(TGridIndicatorKind Kind, int Position) {
  if (Position < 0 || Position >= MaxCount || Kind >= ikNone)
    return false;
  // Kinds below ikCheck may stand in the list once; ikCheck may be inserted again.
  if (Kind < ikCheck && Contains(Kind))
    return false;
  // Padding makes the insert position valid. Inserting at 2 into an empty list adds two ikNone
  // entries first, and the erase below takes them out again, leaving one item.
  while (int(FItems.size()) < Position)
    FItems.push_back(ikNone);
  FItems.insert(FItems.begin() + Position, Kind);
  std::erase(FItems, ikNone);
  std::stable_sort(FItems.begin(), FItems.end());
  // The list is already sorted here, so an overflow cuts off the highest kinds.
  if (int(FItems.size()) > MaxCount)
    FItems.resize(size_t(MaxCount));
  return true;
}

// --- The second data link --------------------------------------------------------------------

// Follows the grid's DataSource; a data-set change while the grid browses refreshes the
// sort state (a sort made elsewhere shows in the titles).
class TGridList::TGridListDataLink : public TDataLink {
public:
  // A plain pointer is enough because the grid owns the link and detaches it from the data source
  // in its destructor.
  explicit TGridListDataLink(TGridList *Grid) : FGrid(Grid) {}

protected:
  // While controls are disabled or a record is being edited or inserted, the sort is not read
  // again; this spares the work during bulk moves.
  void DataSetChanged() override {
    TDataSet *DS = DataSource() ? DataSource()->DataSet() : nullptr;
    if (DS && !DS->ControlsDisabled() && DS->State() == dsBrowse)
      FGrid->RefreshSortState();
  }

private:
  TGridList *FGrid;
};

// --- Construction ----------------------------------------------------------------------------

TGridList::TGridList(QWidget *AOwner) : TDBGridEH(AOwner) {
  RegisterGridListBitmaps();
  FAggLinks = std::make_unique<TAggLinkFieldList>();
  FIndicatorsList.Insert(ikRowNumber, 0);
  FSmallFont = std::make_unique<TFont>();
  // The grid's family at 6 points stands for the platform's small raster font.
  FSmallFont->SetName(Font().Name());
  FSmallFont->SetSize(6);
  FListLink = std::make_unique<TGridListDataLink>(this);
  FSortAgent = std::make_unique<TDBSortAgent>();
  // In the designer FHint is not created here, so the hint code tests it for null before use.
  if (!ComponentState().testFlag(csDesigning))
    FHint = new THintBox(this);
  FSearch = new TGridSearch(this);
  LayoutChanged();
}

TGridList::~TGridList() {
  // The search box and its panel live in the grid and its parent; they go first.
  delete FSearch;
  FSearch = nullptr;
  // Detached while the grid's members still exist, so that no data-set change reaches a grid that
  // is partly destroyed.
  FListLink->SetDataSource(nullptr);
}

// --- Properties ------------------------------------------------------------------------------

void TGridList::SetShowGraphics(bool Value) {
  if (FShowGraphics == Value)
    return;
  FShowGraphics = Value;
  update();
}

void TGridList::SetShowLP(bool Value) {
  if (FShowLP == Value)
    return;
  FShowLP = Value;
  update();
}

// Rebuilds the ordered list from the set. The ordinal K serves as the insert position too; gaps
// left by absent kinds are closed by Insert.
void TGridList::SetIndicators(TGridIndicators Value) {
  if (Value == FIndicators)
    return;
  FIndicators = Value;
  FIndicatorsList.Clear();
  for (int K = ikRowNumber; K <= ikCheck; ++K)
    if (Value.Contains(TGridIndicatorKind(K)))
      FIndicatorsList.Insert(TGridIndicatorKind(K), K);
  // A grid with the indicator option needs at least one such column, so an empty set shows the
  // record pointer. FIndicators itself stays empty and keeps the value that was set.
  if (Options().testFlag(dgIndicator) && FIndicatorsList.Count() == 0)
    FIndicatorsList.Insert(ikRecordPointer, 1);
  update();
  LayoutChanged();
}

// An index outside the list gives ikNone instead of failing, so callers may ask for a column that
// has no indicator.
TGridIndicatorKind TGridList::GetIndicatorKind(int Index) const {
  if (Index < 0 || Index >= TIndicatorsList::MaxCount || Index >= FIndicatorsList.Count())
    return ikNone;
  return FIndicatorsList.Items(Index);
}

// Replaces the links as a whole; the footers look them up by field when FooterText runs, so a
// repaint is enough.
void TGridList::SetAggLinks(const QStringList &Lines) {
  FAggLinks->Clear();
  for (const QString &Line : Lines)
    FAggLinks->Add(Line);
  update();
}

void TGridList::SetTitleFilterText(const QString &Value) {
  if (FTitleFilterText == Value)
    return;
  FTitleFilterText = Value;
  // Row 0 is the title row only with dgTitles; otherwise there is no title to repaint.
  if (Options().testFlag(dgTitles))
    InvalidateRow(0);
}

// --- Virtual operations ----------------------------------------------------------------------

int TGridList::IndicatorCount() { return FIndicatorsList.Count(); }

// Keeps the second link on the same source as the grid; without it a sort made elsewhere would no
// longer reach RefreshSortState.
void TGridList::DataSourceChanged() { FListLink->SetDataSource(DataSource()); }

void TGridList::SetColumnAttributes() {
  TDBGridEH::SetColumnAttributes();
  if (!Options().testFlag(dgIndicator))
    return;
  // The widths go on after the inherited call, so that it cannot overwrite them. The smaller of
  // the two counts keeps the loop off data columns and inside the list.
  for (int I = 0; I < std::min(IndicatorOffset(), FIndicatorsList.Count()); ++I)
    SetColWidths(I, FIndicatorsList.Items(I) == ikRecordPointer ? PointerWidth : IndicatorWidth);
}

void TGridList::DrawDataCellEvent(const TRect &, TField *, TGridDrawState) {}

void TGridList::ColumnMoved(int FromIndex, int ToIndex) {
  TDBGridEH::ColumnMoved(FromIndex, ToIndex);
  // FSortColumn is a column index, so a move makes it stale. If the sorted column goes from 2 to
  // 0, the search by field name finds it again at 0.
  RefreshSortState();
  InvalidateTitle();
}

void TGridList::ColWidthsChanged() {
  TDBGridEH::ColWidthsChanged();
  if (OnColWidthsChanged)
    OnColWidthsChanged(this);
}

void TGridList::CheckTitleButton(int ACol, TColumnEH *Column, bool &Enabled) {
  // Set before the inherited call, which can therefore still change the answer.
  Enabled = true;
  TDBGridEH::CheckTitleButton(ACol, Column, Enabled);
}

// --- Actions ---------------------------------------------------------------------------------

bool TGridList::ExecuteAction(TAction *Action) {
  // The grid is offered the action first, and the data source gets it only when the grid does not
  // take it. UpdateAction keeps the same order, so the target that sets the state is the one that
  // would run the command.
  return OfferActionTo(Action, this, true) || (DataSource() && OfferActionTo(Action, DataSource(), true));
}

bool TGridList::UpdateAction(TAction *Action) {
  return OfferActionTo(Action, this, false) || (DataSource() && OfferActionTo(Action, DataSource(), false));
}

// --- Sort --------------------------------------------------------------------------------------

void TGridList::RefreshSortAgent() {
  FSortAgent->SetDataSet(DataSet());
  FSortAgent->ReadCurrentSort();
}

// Takes over the first entry of the data set's sort as field, direction and column. FSortColumn
// stays -1 when there is no sort or no column shows that field.
void TGridList::RefreshSortState() {
  RefreshSortAgent();
  QString Name;
  int Direction = 0;
  FSortFieldName.clear();
  FSortAscending = true;
  if (FSortAgent->GetSortEntry(0, Name, Direction)) {
    FSortFieldName = Name;
    // Direction 1 means descending; other values count as ascending, as does an unsorted data set.
    FSortAscending = Direction != 1;
  }
  FSortColumn = -1;
  if (!FSortFieldName.isEmpty())
    for (int I = 0; I < Columns()->Count(); ++I)
      if (Columns()->Items(I)->FieldName().compare(FSortFieldName, Qt::CaseInsensitive) == 0) {
        FSortColumn = I;
        break;
      }
}

// Asks the agent about this field instead of comparing with FSortColumn. An ascending field gets
// the down marker and a descending one the up marker.
void TGridList::GetSortMarker(TField *Field, TSortMarkerEH &SortMarker) {
  SortMarker = smNoneEh;
  if (!Field || !DataSet())
    return;
  FSortAgent->SetDataSet(DataSet());
  switch (FSortAgent->GetFieldSortDirection(Field->FieldName(), false)) {
  case TSortDirection::Ascending: SortMarker = smDownEh; break;
  case TSortDirection::Descending: SortMarker = smUpEh; break;
  default: break;
  }
}

void TGridList::TitleBtnClick(int ACol, TColumnEH *Column, TMouseButton Button) {
  if (Button != mbLeft)
    return;
  FListLink->SetDataSource(DataSource());
  bool Sorted = false;
  // Sorted is set as the last step, so it stays false when the block ends early, and the click
  // then falls back to picking the column.
  Guarded([&] {
    if (FSortWhenTitleClick && Column && DataSet()) {
      FSortAgent->SetDataSet(DataSet());
      TField *F = Column->Field();
      // Calculated and memo fields are left out of title sorting; a click on such a title only
      // selects the column.
      const bool Sortable = F && !F->Calculated() && !IsMemoField(F);
      if (Sortable) {
        FSortAgent->SortByFields(F->FieldName(), TSortDirection::Descending, true);
        RefreshSortState();
        InvalidateTitle();
        // Judged by the sort read back from the agent, not by the request having been made.
        Sorted = !FSortFieldName.isEmpty();
      }
    }
  });
  // A click that sorts nothing still picks the column: a typed search then runs in it
  // (see SearchText).
  if (!Sorted && Column && Column->Field() && ACol >= 0 && ACol < Columns()->Count())
    Guarded([&] { SetSelectedIndex(ACol); });
  // Fires for every left click, sorted or not; the direction passed is the one from the latest
  // RefreshSortState.
  if (OnTitleClick)
    OnTitleClick(this, ACol, FSortAscending);
}

// The current sort is read before the direction is set and again afterwards, so the title marker
// shows what the data set really took.
void TGridList::SortBy(bool Ascending) {
  RefreshSortAgent();
  FSortAgent->SetSortAscending(Ascending);
  RefreshSortState();
  InvalidateTitle();
}

// --- Footers -----------------------------------------------------------------------------------

QString TGridList::FooterText(TColumnEH *Column) const {
  TField *Field = Column ? Column->Field() : nullptr;
  TDataSet *DS = DataSet();
  if (!Field || !DS)
    return {};
  const QString AggName = FAggLinks->GetLinkedFieldName(Field);
  if (AggName.isEmpty())
    return {};
  // Aggregates of a client data set live apart from its fields.
  TField *Agg = DS->AggFields().FindField(AggName);
  if (!Agg)
    Agg = DS->FindField(AggName);
  if (!Agg)
    return {};
  // A failing aggregate or OnGetText handler leaves the footer blank instead of passing the
  // exception on to the caller.
  try {
    // An aggregate with its own text handler formats itself; otherwise the column's field takes
    // part in the formatting.
    if (Agg->OnGetText)
      return Agg->DisplayText();
    return GetFieldFooterText(Agg, Field);
  } catch (...) {
    return {};
  }
}

// --- Keys and typed search ---------------------------------------------------------------------

void TGridList::KeyDown(TKey &Key, TShiftState Shift) {
  if (ComponentState().testFlag(csDesigning)) {
    TDBGridEH::KeyDown(Key, Shift);
    return;
  }
  // Setting Key to 0 marks it as handled, so the inherited grid does not act on Alt+F3 as well.
  if (Key == Qt::Key_F3 && Shift.testFlag(ssAlt)) {
    Key = 0;
    FSearch->ShowModeMenu();
    return;
  }
  if (!Options().testFlag(dgRowSelect) && Key == Qt::Key_Down && Shift.testFlag(ssCtrl) && Shift.testFlag(ssAlt)) {
    // Without dgEditing, Ctrl+Alt+Down goes on to the inherited handling at the end.
    if (Options().testFlag(dgEditing)) {
      Key = 0;
      Guarded([this] {
        TField *F = SelectedField();
        // A lookup field only shows a value found through its key, so the choice is opened for the
        // first of its key fields. F becomes null if the data set lacks that field.
        if (F && F->Lookup() && F->DataSet())
          F = F->DataSet()->FindField(ExtractFirstFieldName(F->KeyFields()));
        InvokeChoiceForField(F);
      });
      return;
    }
  }
  // The letter keys start a search; the character follows through KeyPress. While the
  // grid edits, the character opens the editor as in the data grid.
  if (Key >= Qt::Key_A && Key <= Qt::Key_Z && !Shift.testFlag(ssCtrl) && !Shift.testFlag(ssAlt) &&
      !Options().testFlag(dgEditing)) {
    FCharSearch = true;
    Key = 0;
    return;
  }
  TDBGridEH::KeyDown(Key, Shift);
}

void TGridList::KeyPress(QChar &Key) {
  // Control characters and the space (32) go to the inherited grid. Digits and punctuation pass,
  // so they start a search although KeyDown has no branch for them.
  if (Key.unicode() < 33 || Options().testFlag(dgEditing)) {
    TDBGridEH::KeyPress(Key);
    return;
  }
  FCharSearch = false;
  // The character must be copied before Key is cleared in the next step, which marks it as
  // handled.
  const QString Text(Key);
  Key = QChar();
  Guarded([&] { SearchText(Text); });
}

// Decides the field first, then the way to search: the two DX modes use the grid's own search,
// which gets only the text, and other modes open the dialog of DbGuiSupport, if there is one.
void TGridList::SearchText(const QString &Text) {
  if (ComponentState().testFlag(csDesigning) || IsDataSetEmpty(DataSet()))
    return;
  RefreshSortAgent();
  QString SortField;
  FSortAgent->GetSortField(SortField);
  // Rows in no order the agent can read (a query) are searched in the current column.
  if (SortField.isEmpty())
    if (const TField *F = SelectedField())
      SortField = F->FieldName();
  if (FSearch->SearchMode() == gsmdDX || FSearch->SearchMode() == gsmdDXSearch) {
    FSearch->SearchTyped(Text);
    return;
  }
  if (!DbGuiSupport)
    return;
  const QPoint Origin = mapToGlobal(QPoint(0, 0));
  // The dialog opens 90 pixels above the grid. With the grid at y = 40 that gives -50, which is
  // raised to the top of the usable screen area.
  int Top = Origin.y() - 90;
  // The dialog stays on the screen the grid is on.
  if (const QScreen *S = screen() ? screen() : QGuiApplication::primaryScreen())
    Top = std::max(Top, S->availableGeometry().top());
  DbGuiSupport->SearchRecord(DataSet(), SortField, Text, 1, Origin.x(), Top);
}

// --- Mouse: the cell hint and tracking --------------------------------------------------------

void TGridList::MouseMove(TShiftState Shift, int X, int Y) {
  TDBGridEH::MouseMove(Shift, X, Y);
  if (!ComponentState().testFlag(csDesigning))
    UpdateCellHint(X, Y);
}

void TGridList::CancelHint() {
  if (FHint && FHint->Showing())
    FHint->HideHint();
}

// Returns the full text of a cell and, in Width, its width in the grid's font. ARow counts the
// title rows; rows below the last record give an empty text.
QString TGridList::CellHintText(int ACol, int ARow, int &Width) {
  TColumnEH *Column = ColumnOfRaw(ACol);
  Width = 0;
  if (!Column)
    return {};
  TCanvas Measure;
  Measure.Font().Assign(Font());
  QString Text;
  if (ARow < TitleOffset()) {
    Text = Column->Title()->Caption();
    Width = Measure.TextWidth(Text);
    return Text;
  }
  const int DataRow = ARow - TitleOffset();
  TField *F = Column->Field();
  if (!F || DataRow >= DataLink()->RecordCount())
    return {};
  // Fields read from the active record, so the link is pointed at the hovered row for a moment.
  // The guard puts it back on each way out, exceptions included; otherwise the grid would paint
  // the wrong row as current.
  const int Old = DataLink()->ActiveRecord();
  auto Back = qScopeGuard([&] { DataLink()->SetActiveRecord(Old); });
  DataLink()->SetActiveRecord(DataRow);
  const bool Memo = IsMemoField(F);
  Text = Memo ? F->AsString() : F->DisplayText();
  if (Memo) {
    // The width is that of the widest line. The pattern tries \r\n first, so "a\r\nb" splits into
    // two lines and not three.
    for (const QString &Line : Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
      Width = std::max(Width, Measure.TextWidth(Line));
  } else {
    Width = Measure.TextWidth(Text);
  }
  return Text;
}

void TGridList::UpdateCellHint(int X, int Y) {
  if (!FHint || IsDataSetEmpty(DataSet()))
    return;
  const TGridCoord Cell = CellAtPoint(X, Y);
  // Moves inside one cell end here, so the hint does not flicker and the text is not measured
  // again for each pixel.
  if (Cell.X == FHintCell.X && Cell.Y == FHintCell.Y)
    return;
  // Stored before the checks below, so a cell that needs no hint is not examined again either.
  FHintCell = Cell;
  CancelHint();
  if (Cell.X < IndicatorOffset() || Cell.Y < 0)
    return;
  const int FirstFooter = FirstFooterRow();
  // With footers shown, the spacer row and all below it hold no records and get no hint.
  if (FirstFooter >= 0 && Cell.Y >= SpacerRow())
    return;
  const TRect R = CellBounds(Cell.X, Cell.Y);
  int Width = 0;
  QString Text;
  try {
    Text = CellHintText(Cell.X, Cell.Y, Width);
  } catch (...) {
    return;
  }
  // The hint appears only for text that does not fit, allowing 4 pixels for the cell's margins: in
  // a column 100 wide it needs a text wider than 96.
  if (Text.isEmpty() || Width <= R.Width() - 4)
    return;
  const QPoint At = mapToGlobal(QPoint(R.Left, R.Top));
  // A memo's lines each get a row; any other text one.
  const int Lines = int(Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size());
  // A text 120 wide in 3 lines, with rows 20 high, gives a box of 126 by 60 starting at the cell's
  // top left corner.
  FHint->ActivateHint(TRect{At.x(), At.y(), At.x() + Width + 6, At.y() + DefaultRowHeight() * Lines}, Text);
}

// Makes the record under the mouse current. Column 0 and points outside the cells are ignored.
void TGridList::TrackMousePos(TShiftState, TPoint Pos) {
  TDataSet *DS = DataSet();
  if (IsDataSetEmpty(DS))
    return;
  const TGridCoord Cell = CellAtPoint(Pos.X, Pos.Y);
  if (Cell.Y < 0 || Cell.X <= 0)
    return;
  const int LastRow = TitleOffset() + DataRowCount() - 1;
  Guarded([&] {
    if (Cell.Y < TitleOffset())
      DS->MoveBy(-1);
    else if (Cell.Y >= LastRow && Cell.Y >= TitleOffset() + VisibleDataRowCount() - 1)
      DS->MoveBy(1);
    else if (Cell.Y <= LastRow)
      DS->MoveBy(Cell.Y - TitleOffset() - DataLink()->ActiveRecord());
  });
}

void TGridList::InvalidateRowCells(int ARow) {
  for (int C = 0; C < ColCount(); ++C)
    InvalidateCell(C, ARow);
}

// --- Focus ----------------------------------------------------------------------------------

void TGridList::RepaintVisibleRows() {
  BeginLayout();
  // The guard pairs EndLayout with BeginLayout on every way out, so the layout cannot stay locked.
  auto Unlock = qScopeGuard([this] { EndLayout(); });
  update();
}

void TGridList::DoEnter() {
  TDBGridEH::DoEnter();
  RepaintVisibleRows();
}

void TGridList::DoExit(QWidget *NewFocus) {
  // Focus going to the hint window does not leave the grid.
  if (FHint && NewFocus == FHint)
    return;
  CancelHint();
  TDBGridEH::DoExit(NewFocus);
  RepaintVisibleRows();
}

bool TGridList::event(QEvent *Event) {
  if (Event->type() == QEvent::Leave) {
    CancelHint();
    // Forgetting the cell lets the hint appear again when the mouse returns to the same one;
    // otherwise UpdateCellHint would take it as unchanged.
    FHintCell = {-1, -1};
  }
  return TDBGridEH::event(Event);
}

// --- IGridList ------------------------------------------------------------------------------

TDataSet *TGridList::GetDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

bool TGridList::HasData() { return DataSetHasRecords(GetDataSet()); }

bool TGridList::Focused() { return GridFocused(); }

int TGridList::GetSelectedCount() {
  if (!DataSource() || !HasData())
    return 0;
  return SelectedRows().Count();
}

void TGridList::SelectAll() { Guarded([this] { SelectAllRows(); }); }

void TGridList::CopySelectedRecords() {
  if (!DataSource())
    return;
  if (GridListSupport) {
    // The support object gets the data set before the bookmarks, since bookmarks mean something
    // only within their own data set.
    GridListSupport->SetDataSet(GetDataSet());
    std::vector<TBookmark> Marks;
    for (int I = 0; I < SelectedRows().Count(); ++I)
      Marks.push_back(SelectedRows()[I]);
    GridListSupport->SetSelectedBookmarks(Marks);
    return;
  }
  std::vector<TBookmark> Marks;
  for (int I = 0; I < SelectedRows().Count(); ++I)
    Marks.push_back(SelectedRows()[I]);
  CopyRecordsToClipboard(GetDataSet(), &Marks);
}

void TGridList::PasteRecords() {
  if (TDataSet *DS = GetDataSet())
    PasteRecordsFromClipboard(DS);
}

// The clipboard commands are taken only with the focus, so a focused edit elsewhere keeps them.
// Export, filter and sort are taken without it, which lets a toolbar work while another control is
// focused.
bool TGridList::HandlesGUIType(TDBGUIType Type) {
  switch (Type) {
  case gtEditSelectAll:
  case gtEditCopy:
  case gtEditPaste: return Focused();
  case gtExport:
  case gtFilter:
  case gtSortAZ:
  case gtSortZA: return true;
  default: return false;
  }
}

// Serves both passes: with Execute it runs the command and ignores Action; without it, it only
// sets Action's state and changes no data.
void TGridList::ExecuteGUIType(TAction *Action, TDBGUIType Type, bool Execute) {
  if (Execute) {
    switch (Type) {
    case gtEditSelectAll: SelectAll(); break;
    case gtEditCopy: CopySelectedRecords(); break;
    case gtEditPaste: PasteRecords(); break;
    case gtRefreshF5:
    case gtRefreshAll: break;
    case gtExport: ExportData(); break;
    case gtSortAZ: SortBy(true); break;
    case gtSortZA: SortBy(false); break;
    // The filter command arrives here and reaches ToggleFilter through DoGUIType.
    default: DoGUIType(Type); break;
    }
    return;
  }
  if (!Action)
    return;
  switch (Type) {
  case gtEditSelectAll:
  case gtRefreshF5:
  case gtRefreshAll: Action->SetEnabled(true); break;
  case gtEditCopy: Action->SetEnabled(Focused() && GetSelectedCount() > 0); break;
  case gtExport: Action->SetEnabled(HasData() && GridListSupport != nullptr); break;
  case gtFilter: {
    TDataSet *DS = GetDataSet();
    Action->SetEnabled(DS && DS->Active());
    // Checked is touched only for an open data set; otherwise it keeps its last value.
    if (Action->Enabled())
      Action->SetChecked(DS->Filtered());
    break;
  }
  case gtSortAZ:
  case gtSortZA: {
    Action->SetEnabled(HasData());
    // The sort may have changed since the last pass, so it is read again. The two sort actions get
    // opposite values, so exactly one of them is checked.
    RefreshSortAgent();
    const bool Asc = FSortAgent->IsSortAscending();
    Action->SetChecked(Type == gtSortAZ ? Asc : !Asc);
    break;
  }
  case gtCheck:
  case gtUnCheck:
  case gtCheckAll:
  case gtUnCheckAll:
  case gtPushPin:
  case gtRepushPin: Action->SetEnabled(false); break;
  // Types not named above, paste among them, keep the Enabled state they had.
  default: break;
  }
}

void TGridList::ToggleFilter() {
  TDataSet *DS = GetDataSet();
  if (!DS)
    return;
  const bool On = !DS->Filtered();
  DS->SetFiltered(On);
  // Switching off also drops the filter text, so switching on again starts with no condition
  // unless a new one was set in between.
  if (!On)
    DS->SetFilter(QString());
}

void TGridList::DoGUIType(TDBGUIType Type) {
  Guarded([&] {
    switch (Type) {
    case gtEditSelectAll: SelectAll(); break;
    case gtEditCopy: CopySelectedRecords(); break;
    case gtEditPaste: PasteRecords(); break;
    case gtExport: ExportData(); break;
    case gtFilter:
      if (DataSource())
        ToggleFilter();
      break;
    case gtSortAZ: SortBy(true); break;
    case gtSortZA: SortBy(false); break;
    default: break;
    }
  });
}

// --- Export -----------------------------------------------------------------------------------

void TGridList::ExportData() {
  if (!DataSource() || !GridListSupport)
    return;
  TDataSet *DS = GetDataSet();
  if (!DS)
    return;
  // Filter text, filter state and position are saved before anything changes, because the checked
  // filter below overwrites the first two and can move the record.
  const QString OldFilter = DS->Filter();
  const bool OldFiltered = DS->Filtered();
  const TBookmark Position = SaveDataSetPosition(DS, false);
  auto Restore = qScopeGuard([&] {
    try {
      // The filter is off while its text is replaced, and the position comes last, because the
      // saved record may be hidden until the old filter is back.
      DS->SetFiltered(false);
      DS->SetFilter(OldFilter);
      DS->SetFiltered(OldFiltered);
      RestoreDataSetPosition(DS, Position);
    } catch (...) {
      // The controls come back whatever failed.
      while (DS->ControlsDisabled())
        DS->EnableControls();
      if (GuiSupport)
        GuiSupport->ShowErrorHelp(ExportRestoreError, QString());
    }
  });
  if (DS->FindField(QStringLiteral("checked"))) {
    DS->SetFiltered(false);
    // Narrows the export to checked records: an old filter "A = 1" becomes "A = 1 AND checked <>
    // '0' ".
    DS->SetFilter(OldFilter.isEmpty() ? QStringLiteral(" checked <> '0' ")
                                      : OldFilter + QStringLiteral(" AND checked <> '0' "));
    DS->SetFiltered(true);
    // With nothing checked the export falls back to the rows without the checked condition,
    // instead of writing an empty result.
    if (IsDataSetEmpty(DS)) {
      DS->SetFiltered(false);
      if (!OldFilter.isEmpty()) {
        DS->SetFilter(OldFilter);
        DS->SetFiltered(true);
      }
    }
  }
  // Data set and data source must be set before the export starts. The guard restores the filter
  // only after ExportData returns, so the export sees the narrowed rows.
  GridListSupport->SetDataSet(DS);
  GridListSupport->SetDataSource(DataSource());
  GridListSupport->ExportData();
}
