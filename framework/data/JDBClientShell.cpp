/*
 * A browse shell bound to a client data set: it opens lists in packets, saves changes, and keeps
 * local rows in step with the server. Binding registers the shell as the data set's receiver, so
 * events and update errors come back to it. Every refresh follows one pattern: collect the keys
 * with unsaved changes, switch the change log off, delete the stale local rows, append the rows
 * read, and return to the current key. ApplyUpdates gathers the changed keys before the save, and
 * the first conflict noted during it decides where the cursor goes afterwards.
 */
#include "framework/data/JDBClientShell.h"

#include "framework/core/JClasses.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JCloneLinks.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBQuery.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlItems.h"
#include "platform/data/DB.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/data/MySQL.h"
#include "platform/data/Provider.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"

#include <QPointer>
#include <algorithm>
#include <exception>

// Shared by all shells; while it is null, operations simply go unlogged, so each use tests it
// first.
std::shared_ptr<IOperationLog> OperationLog;

namespace {

// Null and unassigned both mean "no key"; a key of 0 is a value like any other.
bool KeyHasValue(const Variant &V) { return !VarIsNull(V) && !VarIsEmpty(V); }

// One incremental refresh at a time in the whole program: a refresh that
// processes messages must not start another.
bool RefreshingWithMaxTime = false;

// Switches the change log off (or on) for a scope and puts it back.
class TChangeLogScope {
public:
  // The previous setting is read before the body changes it, so nested scopes unwind correctly.
  // While the log is off, a local delete or append is not recorded as the user's change and will
  // not be sent with the next save.
  TChangeLogScope(TClientDataSet *DataSet, bool Value) : FDataSet(DataSet), FKept(DataSet->LogChanges()) {
    FDataSet->SetLogChanges(Value);
  }
  ~TChangeLogScope() { FDataSet->SetLogChanges(FKept); }
  TChangeLogScope(const TChangeLogScope &) = delete;
  TChangeLogScope &operator=(const TChangeLogScope &) = delete;

private:
  TClientDataSet *FDataSet;
  bool FKept;
};

// Controls are released on every way out, exceptions included, so a failed refresh cannot leave
// the screen frozen.
class TClientControlsScope {
public:
  explicit TClientControlsScope(TDataSet *DataSet) : FDataSet(DataSet) { FDataSet->DisableControls(); }
  ~TClientControlsScope() { FDataSet->EnableControls(); }
  TClientControlsScope(const TClientControlsScope &) = delete;
  TClientControlsScope &operator=(const TClientControlsScope &) = delete;

private:
  TDataSet *FDataSet;
};

// Keeps a data set's command text, and the inner query's, for a scope.
class TCommandTextScope {
public:
  explicit TCommandTextScope(TClientDataSet *DataSet) : FDataSet(DataSet), FKept(DataSet->CommandText()) {}
  ~TCommandTextScope() {
    // Nothing may leave a destructor: an exception thrown here while another one is unwinding
    // would end the program.
    try {
      if (FDataSet->CommandText() != FKept)
        FDataSet->SetCommandText(FKept);
    } catch (const std::exception &) {
      // Setting the text back on an open data set cannot fail; nothing to keep.
    }
  }
  TCommandTextScope(const TCommandTextScope &) = delete;
  TCommandTextScope &operator=(const TCommandTextScope &) = delete;

private:
  TClientDataSet *FDataSet;
  QString FKept;
};

QString UpdateKindText(TUpdateKind Kind) {
  switch (Kind) {
  case ukModify: return QStringLiteral("Modyfikacja");
  case ukInsert: return QStringLiteral("Wstawianie");
  case ukDelete: return QStringLiteral("Usuwanie");
  }
  return QString();
}

} // namespace

QString PacketLimitQuestion(int Limit) {
  return Format(QStringLiteral("Zestaw zawiera ograniczoną do %d liczbę pozycji.\r\n"
                               "Pozostałe pozycje zostaną pobrane z serwera, gdy przejdziesz\r\n"
                               "do ostatniej pozycji zestawu lub zaczniesz w nim szukać.\r\n"
                               "Pobranie wszystkich pozycji może potrwać dłużej.\r\n"
                               "\r\n"
                               "Czy chcesz pobrać wszystkie pozycje? "),
                {Limit});
}

// The record line is added only when the caller could name the record, for example "IDN = 5".
QString UpdateErrorText(TUpdateKind Kind, const QString &ProviderName, int ErrorCode, const QString &Record) {
  QString Text =
      Format(QStringLiteral("zapisu danych na serwerze (%s).\r\n\r\nNazwa Providera: \"%s\"\r\nBłąd zapisu nr: %d"),
             {UpdateKindText(Kind), ProviderName, ErrorCode});
  if (!Record.isEmpty())
    Text += QStringLiteral("\r\nRekord: ") + Record;
  return Text;
}

TClientDataSetBrowseShell::TClientDataSetBrowseShell(TComponent *AOwner)
    : TPersistentDataSetBrowseShell(AOwner), FModifiedKeys(std::make_unique<TArrayIN>()),
      FInsertedKeys(std::make_unique<TArrayIN>()), FDeletedKeys(std::make_unique<TArrayIN>()),
      FAggLinkFields(std::make_unique<TAggLinkFieldList>()) {
  FCloneLinks = new TCloneLinks(this);
}

// The data set may outlive the shell and holds a plain pointer to it, so the pointer is cleared.
// It is left alone if another shell has taken the data set over in the meantime.
TClientDataSetBrowseShell::~TClientDataSetBrowseShell() {
  if (TJClientDataSet *J = JClientDataSet(); J && J->Shell() == this)
    J->SetShell(nullptr);
}

// Null when nothing is bound or the data set is of another class, so callers test the result
// before using it.
TClientDataSet *TClientDataSetBrowseShell::ClientDataSet() const { return qobject_cast<TClientDataSet *>(GetDataSet()); }

TJClientDataSet *TClientDataSetBrowseShell::JClientDataSet() const {
  return qobject_cast<TJClientDataSet *>(GetDataSet());
}

// ---------------------------------------------------------------------------
// Binding and the data-set shell's operations

void TClientDataSetBrowseShell::DetachDataSet(TDataSet *DataSet) {
  if (auto *J = qobject_cast<TJClientDataSet *>(DataSet); J && J->Shell() == this)
    J->SetShell(nullptr);
  TPersistentDataSetBrowseShell::DetachDataSet(DataSet);
}

// The inherited binding comes first, then the receiver is set. The data set holds one receiver, so
// binding a second shell takes the events away from the first.
void TClientDataSetBrowseShell::AttachDataSet(TDataSet *DataSet) {
  TPersistentDataSetBrowseShell::AttachDataSet(DataSet);
  if (auto *J = qobject_cast<TJClientDataSet *>(DataSet))
    J->SetShell(this);
}

void TClientDataSetBrowseShell::AfterDataSetBound() {
  if (auto *B = qobject_cast<TBreloSQLClientDataSet *>(GetDataSet()))
    InnerSQLDataSet = B->InnerDataSet();
  // The packet size is handed over at binding, which has to come before the open for the limit to
  // apply to its first packet.
  if (TClientDataSet *C = ClientDataSet())
    C->SetPacketRecords(PacketLimit);
}

void TClientDataSetBrowseShell::SetSQL(const QString &Text) {
  TPersistentDataSetBrowseShell::SetSQL(Text);
  // An equal text is not set again: TBreloSQLClientDataSet refuses a new command text while it is
  // open.
  if (TClientDataSet *C = ClientDataSet(); C && C->CommandText() != Text)
    C->SetCommandText(Text);
}

// Reads the text from the inner query or from the client data set, by the same test SetSQLText
// uses; the two have to agree, or a text written would not be the one read back.
QString TClientDataSetBrowseShell::GetSQLText() {
  if (UseInnerSQLDataSet && GetInnerSQLDataSet())
    return GetInnerSQLText();
  TClientDataSet *C = ClientDataSet();
  return C ? C->CommandText() : QString();
}

void TClientDataSetBrowseShell::SetSQLText(const QString &Text) {
  if (UseInnerSQLDataSet && GetInnerSQLDataSet()) {
    TPersistentDataSetBrowseShell::SetSQLText(Text);
    return;
  }
  if (TClientDataSet *C = ClientDataSet())
    C->SetCommandText(Text);
}

// Without a client data set there is nothing more to fetch, so the answer is true and a loop
// waiting for the end stops.
bool TClientDataSetBrowseShell::GetProviderEOF() {
  TClientDataSet *C = ClientDataSet();
  return !C || C->ProviderEOF();
}

void TClientDataSetBrowseShell::SetProviderEOF(bool Value) {
  if (TClientDataSet *C = ClientDataSet())
    C->SetProviderEOF(Value);
}

TField *TClientDataSetBrowseShell::GetIndexField(int Index) {
  TClientDataSet *C = ClientDataSet();
  return C && Index >= 0 && Index < C->IndexFieldCount() ? C->IndexFields(Index) : nullptr;
}

void TClientDataSetBrowseShell::SetIndexField(int Index, TField *Field) {
  // The index's fields are set by their names; a field list cannot be edited in place.
  (void)Index;
  (void)Field;
}

QString TClientDataSetBrowseShell::GetInnerSQLText() {
  if (auto *Q = qobject_cast<TMySQLQuery *>(GetInnerSQLDataSet()))
    return Q->SQL();
  return QString();
}

void TClientDataSetBrowseShell::EndUpdate() {
  if (TJClientDataSet *J = JClientDataSet())
    J->EndUpdate();
}

void TClientDataSetBrowseShell::BeginUpdate() {
  if (TJClientDataSet *J = JClientDataSet())
    J->BeginUpdate();
}

void TClientDataSetBrowseShell::Open() {
  TPersistentDataSetBrowseShell::Open();
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active())
    return;
  // A full first packet suggests that more rows are waiting: with a limit of 500 the question
  // comes at 500 rows but not at 499. The unfiltered count is used because a local filter could
  // hide rows and make a full packet look short.
  if (PacketLimit > 0 && DataSetHasRecords(C) && C->UnfilteredRecordCount() >= PacketLimit)
    AskForAllPackets();
  C->SetLogChanges(LogChanges);
  // With packets still to come the inner query holds their cursor.
  if (CloseInnerAfterOpen && C->ProviderEOF())
    if (TDataSet *Inner = GetInnerSQLDataSet(); Inner && Inner->Active())
      Inner->Close();
}

void TClientDataSetBrowseShell::AskForAllPackets() {
  if (!GuiSupport || !GuiSupport->Confirm(PacketLimitQuestion(PacketLimit), false))
    return;
  TClientDataSet *C = ClientDataSet();
  // Stops at the first empty packet and after 100 at the latest, so with packets of 500 one "yes"
  // brings in at most 50,000 more rows.
  for (int Packet = 0; Packet < 100; ++Packet)
    if (C->GetNextPacket() <= 0)
      break;
}

void TClientDataSetBrowseShell::Close() {
  TPersistentDataSetBrowseShell::Close();
  if (TDataSet *Inner = GetInnerSQLDataSet(); Inner && Inner->Active())
    Inner->Close();
}

void TClientDataSetBrowseShell::RefreshRecord() {
  if (TClientDataSet *C = ClientDataSet())
    C->RefreshRecord();
}

QString TClientDataSetBrowseShell::OpenErrorText() const {
  const TDataSet *D = GetDataSet();
  return QStringLiteral("Nie udało się otworzyć zestawu danych \"%1\".").arg(D ? D->Name() : QString());
}

// An open can fail in two ways: by an exception, or silently, with the data set left closed and
// the error kept in it. Both end the same way: raised to the caller, or shown to the user when
// AbsorbOpenErrors was on.
void TClientDataSetBrowseShell::OpenSQL(const QString &Text) {
  const bool Absorb = AbsorbOpenErrors;
  // Off during the inherited call, so that this method decides from its own copy what happens to a
  // failure. The scope puts the caller's setting back on every way out.
  AbsorbOpenErrors = false;
  TScopeExit Restore([this, Absorb] { AbsorbOpenErrors = Absorb; });
  // A list that stays empty without a word would pass for an empty result.
  auto Tell = [this] {
    if (!GuiSupport)
      return;
    const EMySQLError E(LastErrorText, LastErrorCode);
    GuiSupport->ReportError(OpenErrorText(), &E);
  };
  try {
    TPersistentDataSetBrowseShell::OpenSQL(Text);
  } catch (const EAbort &) {
    // An absorbed abort is dropped without a message, since it is a deliberate stop and not an
    // error to explain.
    if (!Absorb)
      throw;
    return;
  } catch (const std::exception &) {
    if (!Absorb)
      throw;
    Tell();
    return;
  }
  // The framework's client data set keeps a failed open to itself.
  const TJClientDataSet *J = JClientDataSet();
  if (!J || J->Active() || (J->LastErrorCode() == 0 && J->LastErrorText().isEmpty()))
    return;
  // An error without a number becomes -1, so that a nonzero LastErrorCode marks a failed open even
  // when only a text is known.
  LastErrorCode = J->LastErrorCode() != 0 ? J->LastErrorCode() : -1;
  LastErrorText = J->LastErrorText();
  if (!Absorb)
    throw EMySQLError(LastErrorText, LastErrorCode);
  Tell();
}

void TClientDataSetBrowseShell::RevertRecord() {
  if (TClientDataSet *C = ClientDataSet())
    C->RevertRecord();
}

// The key is read before the order changes and located afterwards, so the user stays on the same
// record although its position moves. Setting the present index again does nothing.
void TClientDataSetBrowseShell::SetIndexFieldNames(const QString &Names) {
  TClientDataSet *C = ClientDataSet();
  if (!C || C->IndexFieldNames() == Names)
    return;
  const Variant Key = C->Active() ? GetKeyValue() : Variant();
  TClientControlsScope Controls(C);
  C->SetIndexFieldNames(Names);
  if (KeyHasValue(Key))
    LocateKey(Key);
}

// The values are matched in order against the fields of the current index, so a suitable index
// must be set beforehand.
bool TClientDataSetBrowseShell::FindKey(const std::vector<Variant> &Values) {
  TClientDataSet *C = ClientDataSet();
  return C && C->FindKey(Values);
}

// A master of another shell class is refused with an error; a null master is allowed and reaches
// SetMaster as null.
void TClientDataSetBrowseShell::AttachClone(TPersistentDataSetShell *Master) {
  auto *Client = qobject_cast<TClientDataSetBrowseShell *>(Master);
  if (Master && !Client)
    DatabaseError(QStringLiteral("Shell '%1' (%2) cannot be a clone master: it is not a client-data-set shell")
                      .arg(Master->Name(), QString::fromLatin1(Master->metaObject()->className())),
                  this);
  FCloneLinks->SetMaster(Client);
}

TPersistentDataSetShell *TClientDataSetBrowseShell::GetCloneMaster() { return FCloneLinks->Master(); }

// Clones cancel before their master. The guarded pointers turn null if cancelling one clone
// destroys another. A failing clone stops the walk, but this shell's own edits are still cancelled
// and the error goes no further.
void TClientDataSetBrowseShell::CancelEdits() {
  for (const QPointer<TClientDataSetBrowseShell> &Clone : FCloneLinks->GuardedClones()) {
    try {
      if (Clone)
        Clone->CancelEdits();
    } catch (const std::exception &) {
      break;
    }
  }
  TPersistentDataSetBrowseShell::CancelEdits();
}

// As in CancelEdits the clones go first, but here the failure counts: the walk stops at it, this
// shell still posts its own edit, and the clone's error is then raised so that a save does not go
// on without that edit.
void TClientDataSetBrowseShell::PostEdits() {
  std::exception_ptr Failed;
  for (const QPointer<TClientDataSetBrowseShell> &Clone : FCloneLinks->GuardedClones()) {
    try {
      if (Clone)
        Clone->PostEdits();
    } catch (const std::exception &) {
      Failed = std::current_exception();
      break;
    }
  }
  TPersistentDataSetBrowseShell::PostEdits();
  if (Failed)
    std::rethrow_exception(Failed);
}

int TClientDataSetBrowseShell::FetchNextPacket() {
  TClientDataSet *C = ClientDataSet();
  return C && C->Active() ? C->GetNextPacket() : 0;
}

// The order may be held as an index name or as a list of fields, so the kind is kept along with
// the text; RestoreIndex needs it to call the matching setter. With neither set, an empty field
// list is saved and restoring it clears the order.
void TClientDataSetBrowseShell::SaveIndex() {
  TClientDataSet *C = ClientDataSet();
  if (!C)
    return;
  SavedIndexIsName = !C->IndexName().isEmpty();
  SavedIndex = SavedIndexIsName ? C->IndexName() : C->IndexFieldNames();
}

void TClientDataSetBrowseShell::RestoreIndex() {
  TClientDataSet *C = ClientDataSet();
  if (!C)
    return;
  if (SavedIndexIsName)
    C->SetIndexName(SavedIndex);
  else
    C->SetIndexFieldNames(SavedIndex);
}

// ---------------------------------------------------------------------------
// The browse shell's operations

int TClientDataSetBrowseShell::GetChangeCount() {
  TClientDataSet *C = ClientDataSet();
  return C && C->Active() ? C->ChangeCount() : 0;
}

void TClientDataSetBrowseShell::NewKeyValue(Variant &Value) { Value = NewGUIDString(); }

// Only the first field of the present sort is given; the result is empty when the data set is not
// sorted.
QString TClientDataSetBrowseShell::GetSortField() {
  TDBSortAgent Agent(GetDataSet());
  return Agent.ReadCurrentSort() && !Agent.SortList().isEmpty() ? Agent.SortList().first() : QString();
}

void TClientDataSetBrowseShell::SortByFields(const QString &Fields) {
  TDBSortAgent Agent(GetDataSet());
  Agent.SetIndexFieldNames(Fields);
}

// The access is logged before the save is tried, so the entry exists whether or not the save
// succeeds.
int TClientDataSetBrowseShell::ApplyChecked(int MaxErrors) {
  LogRecordAccess();
  return TPersistentDataSetBrowseShell::ApplyChecked(MaxErrors);
}

// The inherited check can refuse first and says so itself; then the current record is tested
// against the validation rules. The rule texts are shown here because the BeforePost step in the
// data set discards them.
bool TClientDataSetBrowseShell::CanSave() {
  if (!TPersistentDataSetBrowseShell::CanSave())
    return false;
  TJClientDataSet *J = JClientDataSet();
  if (!J || !J->Active())
    return true;
  QString Message;
  if (J->ValidateRecord(Message))
    return true;
  if (GuiSupport && !Message.isEmpty())
    GuiSupport->ShowMessage(Message);
  return false;
}

void TClientDataSetBrowseShell::DoAfterRecordOperation() {
  TPersistentDataSetBrowseShell::DoAfterRecordOperation();
  LogRecordOperation();
}

// Only these two modes are handled here, the rest by the base class. An empty Variant asks
// RefreshRecordFromServer for the current record.
void TClientDataSetBrowseShell::RefreshByMode(int Mode, const TArrayIN *First, const TArrayIN *Second,
                                              const TArrayIN *Third) {
  switch (static_cast<TRefreshMode>(Mode)) {
  case TRefreshMode::CurrentRecord: RefreshRecordFromServer(Variant()); break;
  case TRefreshMode::KeyLists: ApplyKeyLists(First, Second, Third); break;
  default: TPersistentDataSetBrowseShell::RefreshByMode(Mode, First, Second, Third); break;
  }
}

// Both directions are logged as a Delete operation and differ only in the text: status 0 is a
// restore, another status a removal. Nothing is logged when the status did not change.
bool TClientDataSetBrowseShell::SetRecordStatus(const Variant &Key, int Status) {
  const bool Changed = TPersistentDataSetBrowseShell::SetRecordStatus(Key, Status);
  if (Changed && OperationLog) {
    const Variant TheKey = KeyHasValue(Key) ? Key : GetKeyValue();
    OperationLog->LogOperation(ActivityIdent, TLogOperation::Delete, GetTableName(),
                               Status == 0 ? QStringLiteral("Przywracam") : QStringLiteral("Usuwam"),
                               VarToStr(TheKey));
  }
  return Changed;
}

// The key lists are emptied only after the inherited open returns; if it raises, they keep what
// earlier saves collected.
void TClientDataSetBrowseShell::OpenChecked() {
  TPersistentDataSetBrowseShell::OpenChecked();
  FModifiedKeys->Clear();
  FInsertedKeys->Clear();
  FDeletedKeys->Clear();
}

// The order is fixed: edits are posted so that they reach the change log, and the keys are
// collected before the save, because a successful save empties that log. Clearing FConflict makes
// sure that the record located afterwards belongs to this save.
int TClientDataSetBrowseShell::ApplyUpdates(int MaxErrors) {
  TClientDataSet *C = ClientDataSet();
  if (!C)
    return 0;
  PostEdits();
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  CollectChangedKeys();
  FConflict.reset();
  const int Errors = C->ApplyUpdates(MaxErrors);
  // When the answer to COMMIT was lost but the server kept the changes, the rows are read again to
  // show what it really stored.
  if (const TDataSetProvider *P = C->Provider();
      P && (P->LastCommitOutcome() == TCommitOutcome::CommittedAfterLoss ||
            P->EarlierCommitOutcome == TCommitOutcome::CommittedAfterLoss))
    RereadSavedRows();
  return Errors;
}

// Works only with a single key field and a known statement. The deleted keys are not asked for,
// since those rows are gone on both sides. Keys with changes made since are protected through
// Pending.
void TClientDataSetBrowseShell::RereadSavedRows() {
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active() || !IsSingleKey() || GetSQL().isEmpty())
    return;
  TClientControlsScope Controls(C);
  TChangeLogScope Log(C, false);
  const Variant Current = GetKeyValue();
  const QSet<QString> Pending = PendingKeys();
  try {
    for (const TArrayIN *List : {FModifiedKeys.get(), FInsertedKeys.get()})
      for (int I = 0; I < List->Count(); ++I) {
        QString Condition;
        BuildKeyCondition(KeyFieldNames, List->GetValue(I), QStringLiteral("="), Condition, u'\'',
                          GetFieldPrefix(TableAlias), sjAnd);
        // Only rows read replace local ones: a new row whose key the server
        // gave otherwise stays as it is.
        if (!Condition.isEmpty())
          FetchRows(AddSQLCondition(GetSQL(), u'(' + Condition + u')', sjAnd), Pending, false);
      }
  } catch (const std::exception &) {
    // The rows are saved; they stay as the user wrote them until the next refresh.
  }
  if (KeyHasValue(Current))
    LocateKey(Current);
}

void TClientDataSetBrowseShell::UndoLastChange() {
  if (TClientDataSet *C = ClientDataSet(); C && C->Active())
    C->UndoLastChange(true);
}

// Unposted edits are dropped first, in the clones too, and then the logged changes. Calculated
// fields stay off until both are done.
void TClientDataSetBrowseShell::CancelUpdates() {
  TClientDataSet *C = ClientDataSet();
  if (!C)
    return;
  BeginUpdate();
  TScopeExit End([this] { EndUpdate(); });
  CancelEdits();
  if (C->Active())
    C->CancelUpdates();
}

// ---------------------------------------------------------------------------
// Re-reading rows

TMySQLConnection *TClientDataSetBrowseShell::InnerConnection() const {
  if (auto *B = qobject_cast<TBreloSQLClientDataSet *>(GetDataSet()))
    return B->SQLConnection();
  if (auto *Q = qobject_cast<TMySQLQuery *>(InnerSQLDataSet))
    return Q->Connection();
  return nullptr;
}

// The parts are joined with a control character that is not expected in keys, so ("1", "23") and
// ("12", "3") give different texts. A missing or null field gives an empty part. KeyTextOf has to
// build the same form, because both are looked up in one set.
QString TClientDataSetBrowseShell::KeyText(TDataSet *DataSet) const {
  QStringList Parts;
  for (const QString &Name : KeyFieldNames.split(u';', Qt::SkipEmptyParts)) {
    TField *F = DataSet->FindField(Name.trimmed());
    Parts << (F && !F->IsNull() ? F->AsString() : QString());
  }
  return Parts.join(QChar(0x1f));
}

// Keys of the rows with unsaved changes, read from the change log. Refreshes leave these rows
// alone, otherwise the user's work would be overwritten. A modified row may stand in the delta
// twice; the set absorbs that.
QSet<QString> TClientDataSetBrowseShell::PendingKeys() const {
  QSet<QString> Keys;
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active() || C->ChangeCount() == 0)
    return Keys;
  std::unique_ptr<TClientDataSet> Delta(C->CreateDelta());
  for (Delta->First(); !Delta->Eof(); Delta->Next())
    Keys.insert(KeyText(Delta.get()));
  return Keys;
}

// A row with changes of its own is kept even when its key is found. UseFindKey needs the current
// index to be on the key field; otherwise Locate searches. The change log must be off, or the
// removal would be sent to the server as a delete.
void TClientDataSetBrowseShell::DeleteLocalRow(const Variant &Key, bool UseFindKey) {
  TClientDataSet *C = ClientDataSet();
  const bool Found = UseFindKey ? C->FindKey({Key}) : C->Locate(KeyFieldNames, Key, {});
  if (Found && C->UpdateStatus() == usUnmodified)
    C->Delete();
}

// The query is opened before SwapRows touches a local row, so a statement the server refuses
// leaves the list as it was. The result is what AppendRowsFrom returns, or 0 without a connection.
int TClientDataSetBrowseShell::FetchRows(const QString &Statement, const QSet<QString> &Pending, bool UseFindKey) {
  TMySQLConnection *Connection = InnerConnection();
  if (!Connection)
    return 0;
  TJSQLDataSet Query;
  Query.SetConnection(Connection);
  Query.SetSQL(Statement);
  Query.Open();
  return SwapRows(nullptr, Query, Pending, UseFindKey);
}

// Say 7, 8 and 9 changed on the server and only 7 and 8 still meet the list's conditions: Keys
// removes all three and Rows brings back 7 and 8, so 9 disappears. If 8 has unsaved changes, it is
// neither removed nor appended.
int TClientDataSetBrowseShell::SwapRows(TDataSet *Keys, TDataSet &Rows, const QSet<QString> &Pending, bool UseFindKey) {
  TClientDataSet *C = ClientDataSet();
  if (Keys)
    for (Keys->First(); !Keys->Eof(); Keys->Next()) {
      // Keeps the windows alive during a long list. Messages handled here may ask for another
      // refresh, which the RefreshingWithMaxTime flag holds off.
      if (ApplicationSupport)
        ApplicationSupport->ProcessMessages();
      if (!Pending.contains(KeyText(Keys)))
        DeleteLocalRow(Keys->Fields()[0]->Value(), UseFindKey);
    }
  // The local copies of the rows read go too (a row changed since the key
  // list was read would otherwise appear twice), then the rows read come in.
  for (Rows.First(); !Rows.Eof(); Rows.Next()) {
    if (Pending.contains(KeyText(&Rows)))
      continue;
    // FindKey is given a single value here, so a key of several fields goes through Locate with an
    // array instead.
    if (IsSingleKey())
      DeleteLocalRow(Rows.FieldByName(KeyFieldNames)->Value(), UseFindKey);
    else
      DeleteLocalRow(GetKeyValueOf(&Rows), false);
  }
  // The loop above left Rows at its end, so it is rewound before the append. The pending test is
  // repeated because those rows were not deleted and would otherwise appear twice.
  Rows.First();
  return C->AppendRowsFrom(&Rows, [&](TDataSet *Row) { return !Pending.contains(KeyText(Row)); });
}

// The form KeyText gives for the same key: a plain value as its text, an array as its parts in key
// field order. The upper bound is inclusive, so a key of two parts runs over 0 and 1.
QString TClientDataSetBrowseShell::KeyTextOf(const Variant &Key) const {
  if (!VarIsArray(Key))
    return VarToStr(Key);
  QStringList Parts;
  for (int I = 0; I <= VarArrayHighBound(Key); ++I)
    Parts << VarToStr(VarArrayGet(Key, I));
  return Parts.join(QChar(0x1f));
}

Variant TClientDataSetBrowseShell::GetKeyValueOf(TDataSet *DataSet) const {
  const QStringList Names = KeyFieldNames.split(u';', Qt::SkipEmptyParts);
  std::vector<Variant> Values;
  for (const QString &Name : Names)
    Values.push_back(DataSet->FieldByName(Name.trimmed())->Value());
  return VarArrayOf(Values);
}

int TClientDataSetBrowseShell::FetchKey(const Variant &Key, const QSet<QString> &Pending) {
  QString Condition;
  BuildKeyCondition(KeyFieldNames, Key, QStringLiteral("="), Condition, u'\'', GetFieldPrefix(TableAlias), sjAnd);
  // With no condition the statement would read the whole list instead of one row, so nothing is
  // done.
  if (Condition.isEmpty())
    return 0;
  // A row gone from the server goes here too; a row with pending changes stays.
  if (!Pending.contains(KeyTextOf(Key)))
    DeleteLocalRow(Key, false);
  return FetchRows(AddSQLCondition(GetSQL(), u'(' + Condition + u')', sjAnd), Pending, false);
}

// Without a key the current record is meant. Both switches matter: frozen controls hide the moment
// when the row is gone, and the change log stays off because the row is replaced by a delete and
// an append.
void TClientDataSetBrowseShell::RefreshRecordFromServer(const Variant &AKey) {
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active() || GetSQL().isEmpty())
    return;
  const Variant Key = KeyHasValue(AKey) ? AKey : GetKeyValue();
  if (!KeyHasValue(Key))
    return;
  TClientControlsScope Controls(C);
  TChangeLogScope Log(C, false);
  try {
    FetchKey(Key, PendingKeys());
    LocateKey(Key);
  } catch (const std::exception &) {
    // A record that cannot be read again stays as the server last gave it.
  }
}

// The wanted key is fixed before anything moves. The last step brings the cursor back when the
// refresh ended on another row.
void TClientDataSetBrowseShell::RefreshCurrentRecord(const Variant &Key) {
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active())
    return;
  const Variant Wanted = KeyHasValue(Key) ? Key : GetKeyValue();
  TClientControlsScope Controls(C);
  RefreshRecordFromServer(Wanted);
  if (KeyHasValue(Wanted) && !(GetKeyValue() == Wanted))
    LocateKey(Wanted);
}

// Keys without a value are skipped. The first failure ends the run with false; rows refreshed
// before it stay refreshed. The pending keys are read once, as the refresh itself makes no logged
// changes.
bool TClientDataSetBrowseShell::RefreshRecords(const TArrayIN *Keys) {
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active() || !Keys)
    return false;
  TClientControlsScope Controls(C);
  TChangeLogScope Log(C, false);
  TCommandTextScope Text(C);
  const QSet<QString> Pending = PendingKeys();
  try {
    for (int I = 0; I < Keys->Count(); ++I)
      if (KeyHasValue(Keys->GetValue(I)))
        FetchKey(Keys->GetValue(I), Pending);
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

// Rows named in any of the three lists are removed locally, but only those of Third and Second are
// read again, so First holds the keys that simply go. Rows with unsaved changes survive both
// steps.
void TClientDataSetBrowseShell::ApplyKeyLists(const TArrayIN *First, const TArrayIN *Second, const TArrayIN *Third) {
  TClientDataSet *C = ClientDataSet();
  if (!GetInnerSQLDataSet() || !C || !C->Active())
    return;
  TCommandTextScope Text(C);
  TClientControlsScope Controls(C);
  const QSet<QString> Pending = PendingKeys();
  try {
    {
      TChangeLogScope Log(C, false);
      for (const TArrayIN *List : {First, Second, Third})
        if (List)
          for (int I = 0; I < List->Count(); ++I)
            if (KeyHasValue(List->GetValue(I)))
              DeleteLocalRow(List->GetValue(I), false);
    }
    TChangeLogScope Log(C, false);
    for (const TArrayIN *List : {Third, Second})
      if (List)
        for (int I = 0; I < List->Count(); ++I)
          if (KeyHasValue(List->GetValue(I)))
            FetchKey(List->GetValue(I), Pending);
  } catch (const std::exception &) {
    // The lists' rows that could not be read stay away until the next refresh.
  }
  // The change log is on afterwards whatever its state was before, so the user's next edits are
  // recorded.
  C->SetLogChanges(true);
}

// Sorts the keys of the change log into the inserted, deleted and modified lists. It needs one key
// field that the data set really has; otherwise the lists stay as they are.
void TClientDataSetBrowseShell::CollectChangedKeys() {
  TClientDataSet *C = ClientDataSet();
  if (!C || !C->Active() || !IsSingleKey() || KeyFieldNames.isEmpty() || C->ChangeCount() <= 0 ||
      !C->FindField(KeyFieldNames))
    return;
  std::unique_ptr<TClientDataSet> Delta(C->CreateDelta());
  TField *Key = Delta->FindField(KeyFieldNames);
  if (!Key)
    return;
  // Runs from the newest change to the oldest. The default case also takes the unmodified original
  // that the delta holds for a modified row.
  for (Delta->Last(); !Delta->Bof(); Delta->Prior()) {
    if (!Key->IsNull()) {
      switch (Delta->UpdateStatus()) {
      case usInserted: FInsertedKeys->AddValue(Key->Value()); break;
      case usDeleted: FDeletedKeys->AddValue(Key->Value()); break;
      default: FModifiedKeys->AddValue(Key->Value()); break;
      }
    }
    if (Delta->RecNo() <= 1)
      break;
  }
}

// Reads what changed since MaxTime and swaps it in. Two queries are needed: one for all changed
// keys and one for the changed rows the list's own statement still accepts; their difference is
// the set of rows that must vanish.
int TClientDataSetBrowseShell::RefreshChangedRows() {
  TClientDataSet *C = ClientDataSet();
  TMySQLConnection *Connection = InnerConnection();
  if (!C || !C->Active() || !Connection)
    return 0;
  const QString KeyField = CopyUpToSemicolon(KeyFieldNames);
  const QString Table = GetTableNameFromSQL(QString());
  const Variant Current = GetKeyValue();
  const QString KeptIndexName = C->IndexName();
  const QString KeptIndexFields = C->IndexFieldNames();
  const bool UseIndex = IsSingleKey();
  TClientControlsScope Controls(C);
  TChangeLogScope Log(C, false);
  TCommandTextScope Text(C);
  if (DBScreenCursor)
    DBScreenCursor->BeginBusy(TDBCursorKind::SQLWait);
  // Declared last, so it runs before the scopes above it end: the index and the cursor are back in
  // place while the controls are still frozen, and the user does not see the temporary order.
  TScopeExit Back([&] {
    if (DBScreenCursor)
      DBScreenCursor->EndBusy();
    try {
      if (!KeptIndexFields.isEmpty())
        C->SetIndexFieldNames(KeptIndexFields);
      else if (C->IndexName() != KeptIndexName)
        C->SetIndexName(KeptIndexName);
    } catch (const std::exception &) {
      // The index was there a moment ago; nothing to put back otherwise.
    }
    if (KeyHasValue(Current) && !(GetKeyValue() == Current))
      LocateKey(Current);
  });
  const QSet<QString> Pending = PendingKeys();
  // Both reads come before any local row goes: when one fails (the network
  // gone, the server refusing the statement) every row stays as it was and
  // the error reaches the caller, so MaxTime stays too and the next refresh
  // brings everything.
  // The keys of every row changed since MaxTime, whether the filters still
  // take it or not: its local copy goes either way.
  TJSQLDataSet Keys;
  Keys.SetConnection(Connection);
  Keys.SetSQL(BuildSelectStatement(Table, KeyField, TableAlias, TimeCondition()));
  Keys.Open();
  if (Keys.IsEmpty())
    return 0;
  TJSQLDataSet Rows;
  Rows.SetConnection(Connection);
  Rows.SetSQL(AddSQLCondition(GetSQL(), TimeCondition(), sjAnd));
  Rows.Open();
  // A named index stays with the data set, so later refreshes find it made.
  if (UseIndex) {
    // An index on the key field makes each FindKey in SwapRows quick. An existing one is reused;
    // otherwise one named after the field is added.
    const TIndexDef *Def = C->IndexDefs()->GetIndexForFields(KeyField, false);
    QString IndexName = Def ? Def->Name() : KeyField;
    if (!Def)
      C->AddIndex(IndexName, KeyField, {});
    if (C->IndexName() != IndexName)
      C->SetIndexName(IndexName);
  }
  const int Read = SwapRows(&Keys, Rows, Pending, UseIndex);
  if (KeyHasValue(Current) && UseIndex)
    C->FindKey({Current});
  return Read;
}

// Chooses between reloading everything and swapping in the changed rows, then returns to the
// record the user was on. Errors are shown and not raised.
void TClientDataSetBrowseShell::RefreshWithMaxTime() {
  TClientDataSet *C = ClientDataSet();
  if (RefreshingWithMaxTime || !C || !C->Active() || !HasTimeField())
    return;
  RefreshingWithMaxTime = true;
  TScopeExit Done([] { RefreshingWithMaxTime = false; });
  const int RecNo = C->RecNo();
  const Variant Key = GetKeyValue();
  try {
    bool FullReload = false;
    TMySQLConnection *Connection = InnerConnection();
    if (Connection) {
      TJSQLDataSet Count;
      Count.SetConnection(Connection);
      Count.SetSQL(BuildSelectStatement(GetTableNameFromSQL(QString()), CopyUpToSemicolon(KeyFieldNames),
                                        TableAlias, TimeCondition(), true));
      Count.Open();
      // The limit is a third of the local rows, at most 10,000. With 900 rows, 300 changes are
      // swapped in and 301 cause a reload; with 60,000 rows the cap of 10,000 applies.
      if (!Count.IsEmpty())
        FullReload = Count.FieldByName(QStringLiteral("COUNT_VALUE"))->AsInteger() >
                     std::min(10000, C->UnfilteredRecordCount() / 3);
    }
    // A full reload would throw the pending changes away.
    if (FullReload && C->ChangeCount() == 0) {
      // Taken only without unsaved changes; with some pending, even a large number of changes goes
      // through RefreshChangedRows, which keeps them.
      Close();
      Refresh(false);
      ResetMaxTime();
    } else if (Connection) {
      RefreshChangedRows();
      ComputeMaxTime();
    }
    // If the record itself is gone, the cursor goes to the same position, capped at the row count:
    // from row 10 of 10 to row 9 when 9 remain.
    if (KeyHasValue(Key) && C->Active() && !(GetKeyValue() == Key) && !LocateKey(Key) && !C->IsEmpty())
      C->SetRecNo(std::min(RecNo, C->RecordCount()));
  } catch (const std::exception &E) {
    if (GuiSupport)
      GuiSupport->ShowMessage(QStringLiteral("Err RefreshWithMaxTime: ") + QString::fromUtf8(E.what()));
  }
}

// ---------------------------------------------------------------------------
// Logging, identity, clones, last key, description

void TClientDataSetBrowseShell::LogRecordOperation() {
  // Logging needs the switch, an activity identifier and a log; without one of them the operation
  // passes unrecorded.
  if (!LogActivity || !ActivityIdent || !OperationLog)
    return;
  const QString Identity = VarToStr(GetRecordIdentity());
  switch (RecordOperation) {
  case TRecordKind::Edit:
    OperationLog->LogOperation(ActivityIdent, TLogOperation::Edit, GetTableName(), QStringLiteral("Edytuję"), Identity);
    break;
  case TRecordKind::Insert:
    OperationLog->LogOperation(ActivityIdent, TLogOperation::Create, GetTableName(), QStringLiteral("Kreuję"), Identity);
    break;
  case TRecordKind::Delete:
    OperationLog->LogOperation(ActivityIdent, TLogOperation::Delete, GetTableName(), QStringLiteral("Usuwam"), Identity);
    break;
  default: break;
  }
}

void TClientDataSetBrowseShell::LogRecordAccess() {
  if (!LogActivity || !ActivityIdent || !OperationLog)
    return;
  OperationLog->LogAccess(ActivityIdent, TLogOperation::Access, GetTableName(), GetDataSet(),
                          VarToStr(GetRecordIdentity()));
}

// A named identity field wins if the data set has it, even when its value is null; otherwise the
// key stands for the record.
Variant TClientDataSetBrowseShell::GetRecordIdentity() {
  if (!IdentityField.isEmpty())
    if (TField *F = FindField(IdentityField))
      return F->Value();
  return GetKeyValue();
}

void TClientDataSetBrowseShell::CloneCursorFrom(TClientDataSet *Source, bool Reset, bool KeepSettings) {
  if (TClientDataSet *C = ClientDataSet())
    C->CloneCursor(Source, Reset, KeepSettings);
}

// The preferences store these three use needs the profile service, which
// this program does not install: without it they do nothing.
void TClientDataSetBrowseShell::RestoreLastKey() {}

void TClientDataSetBrowseShell::RememberLastKey() {}

void TClientDataSetBrowseShell::LocateLastKey() {}

// Describes only a TBrowseClientDataSet and leaves Info untouched for another class. Just the
// first sort field is passed on, and a direction other than Descending counts as ascending.
void TClientDataSetBrowseShell::UpdateDataSetDescription(TDataSetInfo &Info) {
  auto *B = qobject_cast<TBrowseClientDataSet *>(GetDataSet());
  if (!B)
    return;
  TDBSortAgent Agent(B);
  Agent.ReadCurrentSort();
  QString Fields;
  bool Ascending = true;
  if (!Agent.SortList().isEmpty()) {
    Fields = Agent.SortList().first();
    Ascending = Agent.GetFieldSortDirection(Fields, false) != TSortDirection::Descending;
  }
  DescribeDataSet(B, Fields, Ascending, Info);
}

void TClientDataSetBrowseShell::ShellAfterClose(TDataSet *DataSet) { FCloneLinks->SyncAll(DataSet->Active()); }

void TClientDataSetBrowseShell::ShellAfterOpen(TDataSet *DataSet) { FCloneLinks->SyncAll(DataSet->Active()); }

// Runs once for each record the save could not write. It names the record for the message and
// remembers the first one, to which UpdateErrorCount later moves the cursor.
void TClientDataSetBrowseShell::ReportUpdateError(TDataSetProvider *Provider, TClientDataSet *DeltaDS, EUpdateError &E,
                                                  TUpdateKind UpdateKind, TResolverResponse &Response) {
  (void)Response;
  // The record by its key as the server knows it (an insert's as it was given),
  // by the shell's key fields, else by the table's.
  QStringList Named;
  std::vector<Variant> Values;
  QStringList Names = KeyFieldNames.split(u';', Qt::SkipEmptyParts);
  for (QString &Name : Names)
    Name = Name.trimmed();
  // All or nothing: if one of the shell's key fields is missing from the delta, the fields flagged
  // pfInKey are used instead, and no conflict key is kept.
  bool ByShellKey = !Names.isEmpty();
  for (const QString &Name : Names)
    ByShellKey = ByShellKey && DeltaDS && DeltaDS->FindField(Name);
  std::vector<TField *> Keys;
  if (ByShellKey)
    for (const QString &Name : Names)
      Keys.push_back(DeltaDS->FindField(Name));
  else
    for (int I = 0; DeltaDS && I < DeltaDS->FieldCount(); ++I)
      if (DeltaDS->Fields()[I]->ProviderFlags() & pfInKey)
        Keys.push_back(DeltaDS->Fields()[I]);
  for (TField *F : Keys) {
    // The server knows a changed record by its old key. If the user changed the key from 5 to 8,
    // the message names 5, while Values keeps 8, by which the local row is found.
    Variant V = UpdateKind == ukInsert ? F->Value() : F->OldValue();
    if (VarIsNull(V) || VarIsEmpty(V))
      V = F->Value();
    Named << F->FieldName() + QStringLiteral(" = ") + (VarIsNull(V) || VarIsEmpty(V) ? u"NULL"_qs : VarToStr(V));
    Values.push_back(F->Value()); // the local record shows the key as it is now
  }
  // The first conflict is kept and later ones do not replace it. A failed delete is left out,
  // since its row is no longer in the local list to be located.
  if (!FConflict && ByShellKey && !Values.empty() && UpdateKind != ukDelete)
    FConflict = Values.size() == 1 ? Values[0] : VarArrayOf(Values);
  if (GuiSupport)
    GuiSupport->ReportError(UpdateErrorText(UpdateKind, Provider ? Provider->Name() : QString(), E.ErrorCode(),
                                            Named.join(QStringLiteral(", "))),
                            &E);
}

void TClientDataSetBrowseShell::UpdateErrorCount(int Count) {
  (void)Count;
  // The cursor goes to the first record the save could not write.
  if (const std::optional<Variant> Key = std::exchange(FConflict, std::nullopt))
    if (TClientDataSet *C = ClientDataSet(); C && C->Active())
      LocateKey(*Key);
}

// ---------------------------------------------------------------------------
// Free routines

void LoadClientDataSetFromText(TClientDataSet *DataSet, const QString &Text) {
  // An empty text is ignored, so the data set keeps the rows it has.
  if (DataSet && !Text.isEmpty())
    DataSet->SetXMLData(Text);
}

QString SaveClientDataSetToText(TClientDataSet *DataSet) { return DataSet ? DataSet->XMLData() : QString(); }

void InvokeChoiceForField(TField *Field) {
  if (!Field)
    return;
  // A field of another data set class has no such event, so nothing happens for it.
  if (auto *J = qobject_cast<TJClientDataSet *>(Field->DataSet()))
    J->DoChoiceForField(Field);
}
