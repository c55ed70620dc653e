// TDataSet: opening and closing, fields and definitions, states, events, data
// sources. Navigation and the buffer window are in DataSetNavigate.cpp, editing
// in DataSetEdit.cpp, searching and calculated fields in DataSetLocate.cpp.

#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"
#include "platform/data/MasterDataLink.h"
#include "platform/rtl/AnsiCodePage.h"

#include <QDebug>
#include <QVarLengthArray>
#include <algorithm>

// ---------------------------------------------------------------------------
// TFields

TField *TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count())
    DatabaseError(QString::fromLatin1(DBText::FieldIndexError), FDataSet);
  return FList[size_t(Index)];
}

// Compares names without regard to case and returns the first match in field order, so moving a
// field can change the answer if two names differ only in case. Returns nil for an unknown name,
// where FieldByName raises.
TField *TFields::FindField(const QString &Name) const {
  for (TField *F : FList)
    if (F->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
      return F;
  return nullptr;
}

TField *TFields::FieldByName(const QString &Name) const {
  TField *F = FindField(Name);
  if (!F)
    DatabaseError(QString::fromLatin1(DBText::FieldNotFound).arg(Name), FDataSet);
  return F;
}

// Only positive numbers pick out a bound data field. BindFields gives the calculated and lookup
// fields 0, -1, -2 and so on, and unbound data fields get 0, so several fields can share that
// number.
TField *TFields::FieldByNumber(int FieldNo) const {
  for (TField *F : FList)
    if (F->FieldNo() == FieldNo)
      return F;
  return nullptr;
}

int TFields::IndexOf(const TField *Field) const {
  auto It = std::find(FList.begin(), FList.end(), Field);
  return It == FList.end() ? -1 : int(It - FList.begin());
}

void TFields::Add(TField *Field) { FList.push_back(Field); }

void TFields::Remove(TField *Field) {
  auto It = std::find(FList.begin(), FList.end(), Field);
  if (It != FList.end())
    FList.erase(It);
}

// Index is the position the field has afterwards. With A, B, C, D, moving A to 2 erases it first
// (B, C, D) and inserts at 2, giving B, C, A, D. The clamp uses the count before the erase, so the
// highest index is exactly the end of the shortened list, where an insert is still valid.
void TFields::SetFieldIndex(TField *Field, int Index) {
  const int Cur = IndexOf(Field);
  if (Cur < 0)
    return;
  Index = std::clamp(Index, 0, Count() - 1);
  FList.erase(FList.begin() + Cur);
  FList.insert(FList.begin() + Index, Field);
}

// ---------------------------------------------------------------------------
// TDataSet: life cycle

TDataSet::TDataSet(TComponent *AOwner) : TComponent(AOwner), FFields(this), FAggFields(this), FFieldDefs(this) {}

TDataSet::~TDataSet() {
  // Descendants that own a cursor have closed already (CloseOnDestroy); what
  // is left here must not call into them.
  FDestroying = true;
  DetachDataSources();
  // Persistent fields owned elsewhere outlive us: unbind them. Default fields
  // were destroyed on close; fields we own are deleted by the component base
  // after this body, and must not find us any more.
  for (TField *F : FFields.FList)
    F->FDataSet = nullptr;
  FFields.FList.clear();
  for (TField *F : FAggFields.FList)
    F->FDataSet = nullptr;
  FAggFields.FList.clear();
}

void TDataSet::CloseOnDestroy() {
  FDestroying = true;
  // Active() is false in dsOpening, so that state is tested separately: an open cut short may
  // already hold a cursor.
  if (Active() || FState == dsOpening) {
    try {
      // The data sources are still attached here and hear the data set go inactive before its
      // buffers are freed; they are detached only afterwards.
      SetState(dsInactive);
      CloseCursor();
    } catch (...) {
      // A destructor cannot pass it on.
    }
  }
  DetachDataSources();
}

void TDataSet::DetachDataSources() {
  // Each pass removes its source from the list before touching it, so the loop ends whatever the
  // source does. The back pointer is cleared before UpdateState, which therefore finds the source
  // without a data set.
  while (!FDataSources.empty()) {
    TDataSource *Source = FDataSources.back();
    FDataSources.pop_back();
    if (Source->FDataSet == this) {
      Source->FDataSet = nullptr;
      RemoveFreeNotification(Source);
      Source->UpdateState();
    }
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  // SetActive only records the wanted value while csLoading is set; the real open happens here,
  // after the base has finished loading.
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

void TDataSet::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (auto *Source = qobject_cast<TDataSource *>(AComponent))
      RemoveDataSource(Source);
  }
}

// An open runs BeforeOpen, the cursor, dsBrowse, AfterOpen and, if there are records, AfterScroll.
// A close runs BeforeClose, dsInactive, the cursor, AfterClose. Setting the value already in force
// does nothing and fires no event.
void TDataSet::SetActive(bool Value) {
  if (ComponentState() & csLoading) {
    FStreamedActive = Value;
    return;
  }
  if (Active() == Value)
    return;
  if (Value) {
    FireEvent(BeforeOpen);
    try {
      OpenCursor(false);
    } catch (...) {
      // The state goes back first, so nothing reads fields through a half-open cursor. An error
      // from this clean-up is swallowed so that the rethrow below passes on the one that made the
      // open fail.
      SetState(dsInactive);
      try {
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    // A descendant that gave up the open without raising stays closed.
    if (!IsCursorOpen()) {
      SetState(dsInactive);
      CloseCursor();
      return;
    }
    SetState(dsBrowse);
    FireEvent(AfterOpen);
    if (!IsEmpty())
      DoAfterScroll();
  } else {
    if (!FDestroying)
      FireEvent(BeforeClose);
    // The state changes before the buffers go: in dsInactive StateBuffer gives nil, so fields
    // asked during the close read as Null instead of reaching into freed memory.
    SetState(dsInactive);
    CloseCursor();
    if (!FDestroying)
      FireEvent(AfterClose);
  }
}

void TDataSet::OpenCursor(bool InfoQuery) {
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  // Must be read before InternalOpen, which may create fields and so make the count non-zero.
  // Aggregate fields are not counted.
  FDefaultFields = FieldCount() == 0;
  InternalOpen();
  RowsChanged();
  // A filter text that names no field fails the open before any record is read.
  if (FFiltered && HasFilterText())
    FilterExpression();
  UpdateBufferCount();
  FBOF = true;
}

// Also serves a failed or abandoned open, hence the IsCursorOpen test. The compiled filter refers
// to this opening's fields and is dropped; the text stays and is compiled again when next needed.
void TDataSet::CloseCursor() {
  RowsChanged();
  FFilterExpression.reset();
  SetBufListSize(0);
  FBufferCount = 0;
  if (IsCursorOpen())
    InternalClose();
  FDefaultFields = false;
  FForwardOnly = false;
}

void TDataSet::OpenForwardOnly() {
  if (Active())
    return;
  // A failed open closes the cursor, which ends the mode.
  FForwardOnly = CanReadForwardOnly();
  Open();
  // Reached when Open returned without raising but also without opening, as it does during
  // loading, where it only notes the wish. The later open is then an ordinary one.
  if (!Active())
    FForwardOnly = false;
}

TFieldAccess TDataSet::FieldAccess(const TField *Field) const {
  TFieldAccess Access;
  // The calculated-fields area follows the record data: per field a flag byte
  // at its Offset, then the native value.
  if (Field->IsCalcArea()) {
    // With a record of 40 bytes and a field Offset of 9, the flag byte is at 49 and the value
    // starts at 50.
    Access.Form = TFieldAccess::Native;
    Access.Offset = GetRecordSize() + Field->Offset() + 1;
  }
  return Access;
}

void TDataSet::InitFieldDefs() {
  // An open cursor is asked directly. Otherwise OpenCursor(true) fills the definitions without
  // InternalOpen, and descendants can tell this case by InfoQuery().
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  TValueScope<bool> Info(FInfoQuery, true);
  OpenCursor(true);
}

void TDataSet::InitFieldDefsFromFields() {
  FFieldDefs.Clear();
  for (TField *F : FFields.FList) {
    // Calculated, lookup and aggregate fields have no column behind them and get no definition.
    if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc)
      continue;
    TFieldDef *Def = FFieldDefs.Add(F->FieldName(), F->DataType(), F->Size(), F->Required());
    Def->SetInternalCalcField(F->FieldKind() == fkInternalCalc);
    if (auto *Bcd = qobject_cast<TBCDField *>(F))
      Def->SetPrecision(Bcd->Precision());
  }
}

void TDataSet::CreateFields() {
  for (int I = 0; I < FFieldDefs.Count(); ++I) {
    TFieldDef *Def = FFieldDefs[I];
    if (Def->HasField())
      Def->CreateField(this);
  }
}

// A detail linked through two links is listed twice.
std::vector<TDataSet *> TDataSet::GetDetailDataSets() const {
  std::vector<TDataSet *> List;
  for (const TDataSource *Source : FDataSources)
    for (const TDataLink *Link : Source->FLinks)
      if (auto *Detail = dynamic_cast<const TDetailDataLink *>(Link); Detail && Detail->DetailDataSet())
        List.push_back(Detail->DetailDataSet());
  return List;
}

Variant TDataSet::AggregateValue(const TField *Field) const {
  (void)Field;
  return Variant::Null();
}

void TDataSet::DestroyFields() {
  // The compiled filter was made for these fields, so it goes before they do.
  FFilterExpression.reset();
  // Works on a copy with the list already emptied and each field unbound, so a field being freed
  // cannot alter the list being walked.
  std::vector<TField *> List = FFields.FList;
  FFields.FList.clear();
  for (TField *F : List) {
    F->FDataSet = nullptr;
    F->Free();
  }
}

// Binding lays out the calculated-fields area and ties each other field to its definition by name;
// it raises at the first field without a matching column. Unbinding resets the area size to zero.
void TDataSet::BindFields(bool Binding) {
  FCalcFieldsSize = 0;
  FInternalCalcFields = false;
  int CalcNo = 0;
  for (TField *F : FFields.FList) {
    if (!Binding) {
      F->Bind(F->IsCalcArea() ? F->FieldNo() : 0, F->Offset());
      continue;
    }
    if (F->IsCalcArea()) {
      if (F->FieldKind() == fkLookup)
        F->CheckLookupInfo();
      // Each field takes its data size plus one flag byte. Sizes 4, 8 and 2 give numbers 0, -1,
      // -2, offsets 0, 5, 14 and a total of 17 bytes.
      F->Bind(-CalcNo++, FCalcFieldsSize);
      FCalcFieldsSize += F->DataSize() + 1;
      continue;
    }
    // DataEvent reads this flag to decide whether a data field's change must run
    // RefreshInternalCalcFields. The field itself still needs a definition, like a data field.
    if (F->FieldKind() == fkInternalCalc)
      FInternalCalcFields = true;
    TFieldDef *Def = FFieldDefs.Find(F->FieldName());
    if (!Def)
      Error(QString::fromLatin1(DBText::FieldNotFound).arg(F->DisplayName()));
    if (!CheckFieldCompatibility(F, Def))
      Error(QString::fromLatin1(DBText::FieldTypeMismatch)
                .arg(F->DisplayName(), QString::fromLatin1(FieldTypeName(F->DataType())),
                     QString::fromLatin1(FieldTypeName(Def->DataType()))));
    F->Bind(Def->FieldNo(), 0);
  }
}

bool TDataSet::CheckFieldCompatibility(TField *Field, TFieldDef *Def) {
  return Def->DataType() == Field->DataType() || (Field->DataType() == ftString && Def->DataType() == ftFixedChar) ||
         (Field->DataType() == ftFixedChar && Def->DataType() == ftString);
}

void TDataSet::CheckActive() const {
  if (!Active())
    Error(QString::fromLatin1(DBText::DataSetClosed));
}

void TDataSet::CheckInactive() const {
  if (Active())
    Error(QString::fromLatin1(DBText::DataSetOpen));
}

// Every real change of state clears Modified, so an edit starts unmodified. Setting the current
// state again keeps the flag and sends nothing.
void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value)
    return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState);
}

// Switches only which buffer StateBuffer selects: no event is sent and Modified is kept. Each call
// must be paired with RestoreState, which TTempState does even when an exception passes.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  const TDataSetState Old = FState;
  FState = Value;
  return Old;
}

void TDataSet::RestoreState(TDataSetState Value) { FState = Value; }

bool TDataSet::GetBlobData(const TField *Field, QByteArray &Value) const {
  (void)Field;
  Value.clear();
  return false;
}

void TDataSet::SetBlobData(TField *Field, const QByteArray *Value) {
  (void)Value;
  Error(QString::fromLatin1(DBText::FieldReadOnly).arg(Field->DisplayName()));
}

QString TDataSet::MemoText(const TField *Field, const QByteArray &Bytes) const {
  (void)Field;
  return AnsiToWide(Bytes);
}

const TFieldValueList *TDataSet::FieldValueList(const TField *) { return nullptr; }

// The result follows the order of the names, not the field order, and a name given twice yields
// its field twice.
std::vector<TField *> TDataSet::GetFieldList(const QString &Names) const {
  std::vector<TField *> List;
  for (const QString &Name : SplitFieldNames(Names))
    List.push_back(FieldByName(Name));
  return List;
}

// ---------------------------------------------------------------------------
// Events

void TDataSet::FireEvent(const TDataSetNotifyEvent &Event) {
  if (Event)
    Event(this);
}

void TDataSet::DoBeforeScroll() { FireEvent(BeforeScroll); }
void TDataSet::DoAfterScroll() { FireEvent(AfterScroll); }
void TDataSet::DoOnNewRecord() { FireEvent(OnNewRecord); }

void TDataSet::InternalHandleException() { ApplicationHandleException(); }

void TDataSet::DisableControls() {
  // Only the outermost call resets the pending events; a nested one must not lose what has been
  // collected so far.
  if (FDisableCount == 0) {
    FPendingStateEvent = false;
    FPendingEnableEvent = false;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  // A call without a matching DisableControls is ignored, so the count never falls below zero.
  if (FDisableCount == 0)
    return;
  if (--FDisableCount > 0)
    return;
  // The state goes out before the summary event, so controls know whether the data set is open
  // before they read records. The summary is dropped if the data set has closed meanwhile.
  if (FPendingStateEvent) {
    FPendingStateEvent = false;
    DataEvent(deUpdateState);
  }
  if (FPendingEnableEvent && Active()) {
    FPendingEnableEvent = false;
    DataEvent(FEnableEvent);
  }
  FPendingEnableEvent = false;
}

void TDataSet::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  if (Event == deFieldChange) {
    TField *Field = Info.Field;
    if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc)
      FModified = true;
    // Values computed from the record follow a change of its data; the
    // computed values' own changes start no new round.
    if (FState != dsSetKey && FState != dsInternalCalc && ActiveBuffer()) {
      // Internally calculated values come first, so that the calculated fields computed next can
      // build on them.
      if (Field->FieldKind() == fkData && FInternalCalcFields)
        RefreshInternalCalcFields(ActiveBuffer());
      if (FAutoCalcFields && FCalcFieldsSize > 0)
        CalculateFields(ActiveBuffer());
    }
    // Comes before the disabled check, so a field's own change handling runs even while controls
    // are disabled.
    Field->Change();
  }
  if (FDisableCount > 0) {
    // Controls hear one summary event when they are enabled again; their own
    // pending edits are still asked for.
    switch (Event) {
    case deUpdateState:
      FPendingStateEvent = true;
      return;
    case deLayoutChange:
      // A layout change outranks plain data changes: once noted, it stays the summary event until
      // the next outermost DisableControls. Three field changes alone end as a single
      // deDataSetChange.
      FEnableEvent = deLayoutChange;
      FPendingEnableEvent = true;
      return;
    case deCheckBrowseMode:
    case deUpdateRecord:
    case deFocusControl:
      break;
    default:
      FPendingEnableEvent = true;
      return;
    }
  }
  if (FDataSources.empty())
    return;
  // A walk over the records that no one hears (lists that keep copies) moves on at once.
  if ((Event == deCheckBrowseMode || Event == deDataSetScroll) &&
      std::none_of(FDataSources.begin(), FDataSources.end(), [Event](const TDataSource *S) { return S->HearsMove(Event); }))
    return;
  // A copy on the stack: a source may go while the others hear, and every move comes here.
  const QVarLengthArray<TDataSource *, 8> Sources(FDataSources.begin(), FDataSources.end());
  for (TDataSource *Source : Sources)
    Source->DataEvent(Event, Info);
}

void TDataSet::AddDataSource(TDataSource *Source) {
  FDataSources.push_back(Source);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource *Source) {
  auto It = std::find(FDataSources.begin(), FDataSources.end(), Source);
  if (It == FDataSources.end())
    return;
  FDataSources.erase(It);
  // Resizing the window can need the descendant's buffer methods, which no longer exist once the
  // base destructor runs.
  if (!FDestroying)
    UpdateBufferCount();
}

// ---------------------------------------------------------------------------
// The application object's exception handler

namespace {

TExceptionHandler &CurrentHandler() {
  // A local static is constructed on first use, so a handler can be installed even during static
  // initialisation.
  static TExceptionHandler Handler;
  return Handler;
}

} // namespace

TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler Handler) {
  // The previous handler is returned so that the caller can put it back. An empty one brings back
  // the qWarning default.
  TExceptionHandler Old = std::move(CurrentHandler());
  CurrentHandler() = std::move(Handler);
  return Old;
}

void ApplicationHandleException() {
  try {
    // Rethrows the exception being handled in order to sort it by type; with none in flight this
    // ends the program. Exceptions not derived from std::exception pass on to the caller.
    throw;
  } catch (const EAbort &) {
  } catch (const std::exception &E) {
    if (CurrentHandler())
      CurrentHandler()(E);
    else
      qWarning("%s", E.what());
  }
}

// On an open data set a pending edit is posted or cancelled even if the value stays the same. On a
// closed one the value is only stored, and DoInternalOpen compiles the text.
void TDataSet::SetFiltered(bool Value) {
  if (Active()) {
    if (Value && HasFilterText())
      FilterExpression(); // raises before anything changes
    CheckBrowseMode();
    if (FFiltered != Value) {
      FFiltered = Value;
      FilterChanged();
      First();
    }
  } else if (FFiltered != Value) {
    FFiltered = Value;
    FilterChanged();
  }
}

void TDataSet::SetFilter(const QString &Value) {
  if (Value == FFilterText)
    return;
  if (!Active()) {
    // Without open fields only the syntax can be judged; an unknown field name shows up when the
    // filter is compiled for the open data set.
    TFilterExpression::CheckSyntax(Value);
    FFilterText = Value;
    FFilterExpression.reset();
    FilterChanged();
    return;
  }
  // Compiled before anything changes, so a text that fails leaves the old one.
  auto Compiled = std::make_unique<TFilterExpression>(Value, this, FFilterOptions);
  // Posting the pending edit can raise, and must do so while the old text and expression are still
  // in force.
  CheckBrowseMode();
  FFilterText = Value;
  FFilterExpression = std::move(Compiled);
  FilterChanged();
  if (FFiltered)
    First();
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
  if (Value == FFilterOptions)
    return;
  // Without a text there is nothing to compile, so even an open data set just stores the options
  // and need not move to the first record.
  if (!Active() || FFilterText.isEmpty()) {
    FFilterOptions = Value;
    FFilterExpression.reset();
    FilterChanged();
    return;
  }
  auto Compiled = std::make_unique<TFilterExpression>(FFilterText, this, Value);
  CheckBrowseMode();
  FFilterOptions = Value;
  FFilterExpression = std::move(Compiled);
  FilterChanged();
  if (FFiltered)
    First();
}

// The reference holds only until the filter text or options change, the fields are destroyed or
// the data set closes.
const TFilterExpression &TDataSet::FilterExpression() {
  if (!FFilterExpression)
    FFilterExpression = std::make_unique<TFilterExpression>(FFilterText, this, FFilterOptions);
  return *FFilterExpression;
}

// Handlers cannot be compared, so assigning the same one again still counts as a change and, while
// Filtered, goes back to the first record.
void TDataSet::SetOnFilterRecord(const TFilterRecordEvent &Value) {
  if (Active()) {
    CheckBrowseMode();
    FOnFilterRecord = Value;
    FilterChanged();
    if (FFiltered)
      First();
  } else {
    FOnFilterRecord = Value;
    FilterChanged();
  }
}
