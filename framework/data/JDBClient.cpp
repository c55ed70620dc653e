/*
 * Client-side data sets that buffer rows locally and write them back through a provider. Opening,
 * saving and record events run through overrides in the base class: FireEvent compares the address
 * of the event raised with its own members and decides in which order the shell, the tree
 * controller, the validation rules and the user's handler hear of it. The derived class adds an
 * owned provider and inner SQL data set, so its statement, parameters and field settings have to
 * be kept in step between the two data sets. A failed open is kept as an error code and text for
 * the shell to read, while a failed save raises.
 */
#include "framework/data/JDBClient.h"

#include "framework/data/JColumnLists.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JDataSetProps.h"
#include "framework/data/JSql.h"
#include "framework/data/JValidation.h"
#include "framework/data/JmFieldDefs.h"
#include "framework/data/JmFields.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Scope.h"

namespace {

// Every framework client data set alive, for AnyChangesPending.
std::vector<TJClientDataSet *> &LiveClientDataSets() {
  // A function-local static is built at the first call, so a data set created during static
  // initialisation of another unit still finds the list ready.
  static std::vector<TJClientDataSet *> Sets;
  return Sets;
}

} // namespace

// ChangeCount covers rows already posted to the change log; an edit or insert still being typed is
// not there yet, so the state is tested as well. A data set with no logged changes but in dsEdit
// therefore counts as pending, while a closed one does not.
bool AnyChangesPending() {
  for (TJClientDataSet *D : LiveClientDataSets())
    if (D->Active() && (D->ChangeCount() > 0 || D->State() == dsEdit || D->State() == dsInsert))
      return true;
  return false;
}

const QString TJClientDataSet::CommittedAfterLossText =
    QStringLiteral("Połączenie z serwerem zostało przerwane w chwili zatwierdzania zmian, ale serwer je zapisał.");
const QString TJClientDataSet::RolledBackAfterLossText =
    QStringLiteral("Połączenie z serwerem zostało przerwane w chwili zatwierdzania zmian; serwer ich nie zapisał. "
                   "Zmiany czekają na ponowny zapis.");
const QString TJClientDataSet::CommitUnknownText =
    QStringLiteral("Połączenie z serwerem zostało przerwane w chwili zatwierdzania zmian i nie można sprawdzić, czy "
                   "serwer je zapisał. Zmiany czekają: następny zapis najpierw to sprawdzi, więc nic nie zostanie "
                   "zapisane dwa razy.");
const QString TJClientDataSet::CommitUnknownNoReceiptText =
    QStringLiteral("Połączenie z serwerem zostało przerwane w chwili zatwierdzania zmian, a baza danych nie przechowuje "
                   "potwierdzeń zapisu, więc nie wiadomo, czy serwer je zapisał. Zmiany czekają; przed ponownym "
                   "zapisem odśwież te rekordy z serwera, aby nic nie zostało zapisane dwa razy.");
const QString TJClientDataSet::EarlierUnknownNoReceiptText =
    QStringLiteral("Nie wiadomo, czy poprzedni zapis tych rekordów, przerwany utratą połączenia z serwerem, dotarł do "
                   "serwera. Najpierw odśwież te rekordy z serwera (zmiany zostaną zachowane), potem zapisz je "
                   "ponownie.");
const QString TJClientDataSet::EarlierCommitText =
    QStringLiteral("Poprzedni zapis, przerwany utratą połączenia z serwerem, dotarł do serwera: jego zmiany są "
                   "zapisane.");

// ---------------------------------------------------------------------------
// TJClientDataSet

TJClientDataSet::TJClientDataSet(TComponent *AOwner)
    : TClientDataSet(AOwner), FTreeController(std::make_unique<TDBTreeController>(this)),
      FSortAgent(std::make_unique<TDBSortAgent>(this)) {
  LiveClientDataSets().push_back(this);
}

// The list entry goes first, so AnyChangesPending cannot reach an object that is being taken
// apart. By now virtual calls end in this class, which is why a descendant with its own close
// steps has to call CloseOnDestroy in its own destructor.
TJClientDataSet::~TJClientDataSet() {
  std::erase(LiveClientDataSets(), this);
  CloseOnDestroy();
}

TDataSetPropsContainer *TJClientDataSet::PropsContainer() {
  // The container becomes a child of this data set, which then owns it; callers must not delete
  // the pointer they get.
  if (!FPropsContainer) {
    FPropsContainer = new TDataSetPropsContainer(nullptr);
    FPropsContainer->setParent(this);
    FPropsContainer->AttachDataSet(this);
  }
  return FPropsContainer;
}

// The validator is not owned: it is held in a QPointer, which turns null when the validator dies.
// Field checks are wired in InternalOpen, so rules set on an open data set reach ValidateRecord at
// once but the fields only at the next open.
void TJClientDataSet::SetValidationRules(TDataSetValidator *Value) { FValidationRules = Value; }

void TJClientDataSet::DoChoiceForField(TField *Field) {
  if (ChoiceForField)
    ChoiceForField(Field, nullptr);
}

bool TJClientDataSet::ValidateRecord(QString &Message) {
  QStringList Messages;
  // The leading :: picks the free function; without it the name would resolve to this member.
  const bool Ok = ::ValidateRecord(FValidationRules, this, 1, false, Messages);
  Message = Messages.join(QLatin1Char('\n'));
  return Ok;
}

// The filter is switched off and on because setting it to true again on a data set already
// filtered need not evaluate the rows anew. An unfiltered data set is left alone.
void TJClientDataSet::ReapplyFilter() {
  if (Filtered()) {
    SetFiltered(false);
    SetFiltered(true);
  }
}

QString TJClientDataSet::StabilityStatement() {
  return QStringLiteral("CALL _sys_db_logons_Tools('CHECK.stability', %1, 0, 'select', '', '', '', '', '', '');")
      .arg(QuoteSQLString(StabilityCheckIdent));
}

void TJClientDataSet::RunStabilityCheck() {
  if (ConnectSupport)
    ConnectSupport->ExecSQLText(StabilityStatement());
}

// Three stages: the stability check, the inherited save, and the check again. An error from the
// first two leaves as an exception; one from the last does not, because the caller would take the
// save for failed and repeat it.
int TJClientDataSet::ApplyUpdates(int MaxErrors) {
  // A failed check fails the save before anything is written. The check only
  // records a call, so on a session the server let go while idle it runs once
  // more on a new one instead of failing the save.
  try {
    RunStabilityCheck();
  } catch (const EMySQLError &E) {
    // Only a plain EMySQLError with a connection-loss number gets the second try. An
    // EConnectionLost, or a number that means something else, fails the save here.
    if (dynamic_cast<const EConnectionLost *>(&E) || !IsConnectionLossCode(E.ErrorCode()))
      throw;
    RunStabilityCheck();
  }
  // The provider keeps this outcome between saves, so it is cleared first; otherwise the message
  // about an earlier commit could be shown again after a later save.
  if (Provider())
    Provider()->EarlierCommitOutcome = TCommitOutcome::None;
  int Errors = 0;
  try {
    Errors = TClientDataSet::ApplyUpdates(MaxErrors);
  } catch (const ECommitLost &E) {
    // The provider's own text is the platform's; the user reads what it means here.
    if (E.Outcome() == TCommitOutcome::Unknown && E.Receipt().Token.isEmpty()) {
      // Unknown with an empty token means there is no receipt to ask about. Error code 0 then
      // separates a save refused now because of an earlier one from a connection lost during this
      // one, and only the latter is raised as EConnectionLost.
      if (E.ErrorCode() == 0) // an earlier save's: nothing was sent now
        throw EDatabaseError(EarlierUnknownNoReceiptText + QStringLiteral("\r\n") + E.Message());
      throw EConnectionLost(CommitUnknownNoReceiptText + QStringLiteral("\r\n") + E.Message(), E.ErrorCode());
    }
    throw EConnectionLost((E.Outcome() == TCommitOutcome::Unknown ? CommitUnknownText : RolledBackAfterLossText) +
                          QStringLiteral("\r\n") + E.Message(),
                      E.ErrorCode());
  }
  // Both messages can appear in one save: the earlier save is found to be committed, and then the
  // answer to this one is lost too. The earlier one is told first, in the order the commits
  // happened.
  if (Provider() && GuiSupport) {
    if (Provider()->EarlierCommitOutcome == TCommitOutcome::CommittedAfterLoss)
      GuiSupport->ShowMessage(EarlierCommitText);
    if (Provider()->LastCommitOutcome() == TCommitOutcome::CommittedAfterLoss)
      GuiSupport->ShowMessage(CommittedAfterLossText);
  }
  try {
    RunStabilityCheck();
  } catch (const EAbort &) {
  } catch (const Exception &E) {
    // The changes are on the server already: the failure is recorded, not raised.
    LogStatementError(StabilityStatement(), E.Message(), this);
  }
  return Errors;
}

// An information query only reads the column layout, so it skips the busy cursor, the error record
// and the retry.
void TJClientDataSet::OpenCursor(bool InfoQuery) {
  if (InfoQuery) {
    TClientDataSet::OpenCursor(true);
    return;
  }
  if (DBScreenCursor)
    DBScreenCursor->BeginBusy(TDBCursorKind::SQLWait);
  TScopeExit Busy([] {
    if (DBScreenCursor)
      DBScreenCursor->EndBusy();
  });
  // Cleared before each real open, so that what LastErrorCode and LastErrorText hold afterwards
  // belongs to this open and not to a previous one.
  FLastErrorCode = 0;
  FLastErrorText.clear();
  try {
    TClientDataSet::OpenCursor(false);
  } catch (const EAbort &) {
    // A deliberate abort goes to the caller; it is neither logged nor kept as a server error.
    throw;
  } catch (Exception &E) {
    const auto *M = dynamic_cast<const EMySQLError *>(&E);
    const int Code = M ? M->ErrorCode() : 0;
    const QString Text = E.Message();
    if (IsConnectionLost(E)) {
      // Once more on the new connection; this time the error is the caller's.
      TClientDataSet::OpenCursor(false);
      // Numbering restarts with each successful open, on the retry path as well as the normal one,
      // so the first new record gets -1 again.
      NextNegativeKey = 0;
      return;
    }
    LogStatementError(StatementText(), Text, this);
    // Not taken for an empty result: the shell reads what failed.
    FLastErrorCode = Code;
    FLastErrorText = Text;
    // The failure may come after the cursor was already opened; closing it here leaves no
    // half-open data set behind.
    if (IsCursorOpen())
      InternalClose();
    return;
  }
  NextNegativeKey = 0;
}

void TJClientDataSet::BeforeInternalOpen() {
  if (ConnectSupport)
    if (TMySQLConnection *C = ConnectSupport->GetConnection(); C && C->Connected())
      C->AssertCharacterSet();
}

// Validation is prepared after the inherited open because it needs the fields to exist. The lambda
// calls the virtual ValidateFieldValue, so a descendant's override is the one that checks a field.
void TJClientDataSet::InternalOpen() {
  BeforeInternalOpen();
  TClientDataSet::InternalOpen();
  if (FValidationRules && FieldCount() > 0)
    PrepareValidation(FValidationRules, this, [this](TField *F) { ValidateFieldValue(F); });
  AfterInternalOpen();
}

void TJClientDataSet::InternalClose() {
  BeforeInternalClose();
  TClientDataSet::InternalClose();
  AfterInternalClose();
}

void TJClientDataSet::ValidateFieldValue(TField *Field) { (void)Field; }

// Events are told apart by address, so Event must be a reference to this object's own member; a
// copy would fall through to the last branch. The shell hears of an event before the user's
// handler, except for AfterOpen, where the handler runs first, then the shell, then AfterOpenHook.
void TJClientDataSet::FireEvent(const TDataSetNotifyEvent &Event) {
  TClientShellReceiver *S = FShell;
  if (&Event == &BeforeOpen) {
    if (ConnectSupport)
      ConnectSupport->CheckConnection();
    // The index is put aside and cleared so that the rows load without it; the AfterOpen branch
    // sets it again once they are in.
    FSavedIndexFieldNames = IndexFieldNames();
    FSavedIndexName = IndexName();
    SetIndexFieldNames(QString());
    SetIndexName(QString());
    if (S)
      S->ShellBeforeOpen(this);
    TClientDataSet::FireEvent(Event);
  } else if (&Event == &AfterOpen) {
    // Fetching on demand is off while the index is set, so that sorting does not pull further
    // packets from the server. The scope puts the old setting back even if setting the index
    // raises.
    const bool Fetch = FetchOnDemand();
    SetFetchOnDemand(false);
    {
      TScopeExit Restore([this, Fetch] { SetFetchOnDemand(Fetch); });
      // Field names win over an index name. A named index is set only if it still exists after the
      // open; otherwise the data set stays without an index instead of failing.
      if (!FSavedIndexFieldNames.isEmpty())
        SetIndexFieldNames(FSavedIndexFieldNames);
      else if (!FSavedIndexName.isEmpty() && IndexDefs()->IndexOf(FSavedIndexName) >= 0)
        SetIndexName(FSavedIndexName);
    }
    TClientDataSet::FireEvent(Event);
    if (S)
      S->ShellAfterOpen(this);
    AfterOpenHook();
  } else if (&Event == &BeforeClose) {
    BeforeCloseHook();
    TClientDataSet::FireEvent(Event);
  } else if (&Event == &BeforePost) {
    // The order matters: rules first, then the shell's veto, then the notifications. Abort raises,
    // so a refused record reaches neither ShellBeforePost nor the handler.
    QString Message;
    // The rules' own dialog speaks; the post just does not happen.
    if (!ValidateRecord(Message))
      Abort();
    if (S && !S->ShellCanPost(this))
      Abort();
    if (S)
      S->ShellBeforePost(this);
    TClientDataSet::FireEvent(Event);
  } else if (&Event == &BeforeInsert) {
    if (FTreeController->Active())
      FTreeController->BeforeInsert(this);
    if (S)
      S->ShellBeforeInsert(this);
    TClientDataSet::FireEvent(Event);
  } else if (&Event == &OnCalcFields) {
    // Inside BeginUpdate and EndUpdate both the shell and the user's handler are skipped, which
    // spares the calculations during bulk work.
    if (FUpdateCounter > 0)
      return;
    if (S)
      S->ShellCalcFields(this);
    TClientDataSet::FireEvent(Event);
  } else {
    if (S) {
      if (&Event == &AfterClose)
        S->ShellAfterClose(this);
      else if (&Event == &AfterScroll)
        S->ShellAfterScroll(this);
      else if (&Event == &AfterPost)
        S->ShellAfterPost(this);
      else if (&Event == &BeforeDelete)
        S->ShellBeforeDelete(this);
      else if (&Event == &AfterDelete)
        S->ShellAfterDelete(this);
      else if (&Event == &AfterInsert)
        S->ShellAfterInsert(this);
    }
    TClientDataSet::FireEvent(Event);
  }
}

// The key is set before the tree controller, the shell and the handler run, so they can already
// use or replace it. The counter is decremented before use: from 0 the records get -1, -2, -3. An
// ftAutoInc key is left to the server.
void TJClientDataSet::DoOnNewRecord() {
  if (AutoNegativeKeys && !KeyFieldName.isEmpty())
    if (TField *F = FindField(KeyFieldName); F && F->DataType() != ftAutoInc)
      F->SetAsInteger(--NextNegativeKey);
  if (FTreeController->Active())
    FTreeController->NewRecord(this);
  if (FShell)
    FShell->ShellNewRecord(this);
  TClientDataSet::DoOnNewRecord();
}

// A timestamp column is accepted for a date-time field by changing the definition itself to
// ftDateTime, so later readers of Def see the new type. The BCD case leaves the definition as it
// is.
bool TJClientDataSet::CheckFieldCompatibility(TField *Field, TFieldDef *Def) {
  if (Def->DataType() == ftTimeStamp && Field->DataType() == ftDateTime) {
    Def->SetDataType(ftDateTime);
    return true;
  }
  if (BCDSwitch() && Def->DataType() == ftBCD && Field->DataType() == ftFMTBcd)
    return true;
  return TClientDataSet::CheckFieldCompatibility(Field, Def);
}

// ---------------------------------------------------------------------------
// TBreloSQLClientDataSet

TBreloSQLClientDataSet::TBreloSQLClientDataSet(TComponent *AOwner)
    : TJClientDataSet(AOwner), FProvider(new TJmDataSetProvider(nullptr)), FDataSet(new TJSQLDataSet(nullptr)),
      FFieldDefsCollection(new TFieldDefsCollection(nullptr)) {
  // The provider and the inner data set become children and are freed with this object; the field
  // definitions collection gets no parent, so the destructor deletes it.
  FProvider->setParent(this);
  FDataSet->setParent(this);
  FProvider->SetDataSet(FDataSet);
  FProvider->SetOptions(TProviderOptions(poAllowCommandText) | poRetainServerOrder);
  FProvider->SetUpdateMode(upWhereAll);
  // Without a shell the error is not reported and LastUpdateErrorCode stays unchanged. When
  // several records fail in one save, the code kept is that of the last one reported.
  FProvider->OnUpdateError = [this](TObject *, TClientDataSet *DeltaDS, EUpdateError &E, TUpdateKind Kind,
                                    TResolverResponse &Response) {
    if (!Shell())
      return;
    FLastUpdateErrorCode = E.ErrorCode();
    Shell()->ReportUpdateError(FProvider, DeltaDS, E, Kind, Response);
  };
  SetProvider(FProvider);
  NameInnerComponents();
}

// Closing happens here, while this class's CloseCursor and close hook can still run. The provider
// is detached before the child objects, the provider among them, are destroyed.
TBreloSQLClientDataSet::~TBreloSQLClientDataSet() {
  CloseOnDestroy();
  SetProvider(nullptr);
  delete FFieldDefsCollection;
}

void TBreloSQLClientDataSet::SetName(const QString &NewName) {
  TJClientDataSet::SetName(NewName);
  NameInnerComponents();
}

// The inner names follow the outer one: for "Orders" they are "OrdersProvider1" and
// "OrdersDataSet1". SetName calls this again, so a rename keeps them in step.
void TBreloSQLClientDataSet::NameInnerComponents() {
  FProvider->setObjectName(Name() + QStringLiteral("Provider1"));
  FDataSet->setObjectName(Name() + QStringLiteral("DataSet1"));
}

// The property works as a command: writing true reads the definitions from the present fields,
// writing false does nothing, and reading it gives false.
void TBreloSQLClientDataSet::SetLoadFieldDefsFromFields(bool Value) {
  if (Value)
    FFieldDefsCollection->ReadFromDataSet(this, true);
}

void TBreloSQLClientDataSet::SetSQLConnection(TMySQLConnection *Value) {
  CheckInactive();
  FDataSet->SetConnection(Value);
}

void TBreloSQLClientDataSet::SetFieldDefsCollection(TFieldDefsCollection *Value) {
  if (Value && Value != FFieldDefsCollection)
    FFieldDefsCollection->Assign(Value);
}

// Parameter values survive a change of statement by name. If :ID was bound to 5 and the new text
// uses :ID and :X, ID keeps 5 and X comes without a value. Old has to be filled before Clear,
// because ParseSQL rebuilds the list from the text.
void TBreloSQLClientDataSet::SetCommandText(const QString &Value) {
  CheckInactive();
  FDataSet->SetSQL(Value);
  TParams Old;
  for (int I = 0; I < Params().Count(); ++I) {
    TParam *P = Old.CreateParam(Params()[I]->DataType(), Params()[I]->Name());
    if (Params()[I]->Bound())
      P->SetValue(Params()[I]->Value());
  }
  Params().Clear();
  Params().ParseSQL(Value, true);
  Params().AssignValues(Old);
}

// Each factory makes the framework's own field class for the type. A BCD column gets TJFMTBCDField
// only while BCDSwitch is on, the same condition under which CheckFieldCompatibility accepts that
// pair.
TFieldFactory TBreloSQLClientDataSet::GetFieldClass(TFieldType Type) const {
  switch (Type) {
  case ftString: return [](TComponent *O) -> TField * { return new TJStringField(O); };
  case ftFloat: return [](TComponent *O) -> TField * { return new TJFloatField(O); };
  case ftDateTime: return [](TComponent *O) -> TField * { return new TJDateTimeField(O); };
  case ftTimeStamp: return [](TComponent *O) -> TField * { return new TJSQLTimeStampField(O); };
  case ftFMTBcd: return [](TComponent *O) -> TField * { return new TJFMTBCDField(O); };
  case ftBCD:
    if (BCDSwitch())
      return [](TComponent *O) -> TField * { return new TJFMTBCDField(O); };
    break;
  default:
    break;
  }
  return TJClientDataSet::GetFieldClass(Type);
}

void TBreloSQLClientDataSet::OpenCursor(bool InfoQuery) {
  // This runs only when the data set has no fields of its own; fields defined beforehand are never
  // replaced by the collection's.
  if (!InfoQuery && FieldCount() == 0 && UseFieldDefsCollection && FFieldDefsCollection->Count() > 0) {
    // The fields the collection describes, over the statement's columns.
    FDataSet->Close();
    FDataSet->FieldDefs().Update();
    FieldDefs().Assign(FDataSet->FieldDefs());
    CreateFieldsFromDefs(this, false);
    // Marked before the collection is applied, so CloseCursor destroys these fields even if
    // applying them raises.
    FFieldsFromCollection = true;
    FFieldDefsCollection->ApplyToDataSet(this);
  }
  // The inner data set gets cloned fields only when it has none, but the settings are copied at
  // each such open, so later changes to the outer fields reach it. An active inner data set is
  // left alone.
  if (!InfoQuery && RebuildFieldsOnOpen && FieldCount() > 0 && !FDataSet->Active()) {
    if (FDataSet->FieldCount() == 0)
      CloneFields(FDataSet, this, FDataSet);
    CopyFieldSettings(this, FDataSet, false);
  }
  TJClientDataSet::OpenCursor(InfoQuery);
}

// The value lists go with the cursor, so the next open reads the columns anew. Only fields made
// from the collection are destroyed; a data set with its own fields keeps them through a close.
void TBreloSQLClientDataSet::CloseCursor() {
  FValueLists.reset();
  TJClientDataSet::CloseCursor();
  if (FFieldsFromCollection) {
    FFieldsFromCollection = false;
    DestroyFields();
    // Freeing a field takes it out of its list, so the loop keeps freeing the first until none is
    // left; a rising index would skip every second one.
    while (AggFields().Count() > 0)
      AggFields()[0]->Free();
    FDataSet->Close();
    while (FDataSet->FieldCount() > 0)
      FDataSet->Fields()[0]->Free();
    SetProvider(FProvider);
  }
}

// Replaces the inherited step without calling it: the rows come over the inner data set's
// connection, not over the shared one that ConnectSupport gives.
void TBreloSQLClientDataSet::BeforeInternalOpen() {
  // The connection's own character set, asserted through the client library.
  if (TMySQLConnection *C = FDataSet->Connection())
    C->AssertCharacterSet();
}

void TBreloSQLClientDataSet::AfterOpenHook() {
  if (FFieldsFromCollection && FPropsSaved) {
    PropsContainer()->ApplyToDataSet();
    FPropsSaved = false;
  }
}

// Fields made from the collection die at close, and the user's display settings with them. They
// are saved here, while the fields still exist, and AfterOpenHook applies them to the fields of
// the next open.
void TBreloSQLClientDataSet::BeforeCloseHook() {
  if (FFieldsFromCollection) {
    PropsContainer()->ReadFromDataSet();
    FPropsSaved = true;
  }
}

// Null means that no list applies: no field, a column that does not come from the table, or one
// that is neither ENUM nor SET. The pointer leads into FValueLists and is valid only until
// CloseCursor resets it.
const TFieldValueList *TBreloSQLClientDataSet::FieldValueList(const TField *Field) {
  const QString Column = Field ? FDataSet->ColumnName(Field->FieldName()) : QString();
  if (Column.isEmpty() || FDataSet->TableName().isEmpty())
    return nullptr;
  if (!FValueLists) {
    // A catalogue that cannot be read leaves the columns unchecked for this open: the
    // server still refuses what it cannot store when the changes are saved.
    try {
      FValueLists = ReadColumnValueLists(FDataSet->Connection(), FDataSet->TableName());
    } catch (const std::exception &) {
      // An empty map marks the attempt as made, so a failing catalogue is asked once per open and
      // not again for each field.
      FValueLists.emplace();
    }
  }
  const auto It = FValueLists->find(Column.toLower());
  return It == FValueLists->end() ? nullptr : &It->second;
}

int TBreloSQLClientDataSet::ApplyUpdates(int MaxErrors) {
  // Settings changed since the open are copied to the inner data set first, because the provider
  // resolves the changes through it.
  if (FieldCount() > 0 && FDataSet->FieldCount() > 0)
    CopyFieldSettings(this, FDataSet, false);
  FLastUpdateErrorCode = 0;
  const int Errors = TJClientDataSet::ApplyUpdates(MaxErrors);
  // The shell hears the count only when the save returned one; a save that raised leaves before
  // this line.
  if (Errors != 0 && Shell())
    Shell()->UpdateErrorCount(Errors);
  return Errors;
}
