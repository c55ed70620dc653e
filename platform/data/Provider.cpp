#include "platform/data/Provider.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/data/ProviderSupport.h"
#include "platform/rtl/Scope.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <list>
#include <mysqld_error.h>
#include <thread>

namespace {

const char *const SNoDataSet = "Provider %1: no data set";
const char *const SNoSQL = "Provider %1: its data set runs no SQL, so changes cannot be applied";
const char *const SNoCommandText = "Provider %1 does not allow a command text";
const char *const SNoTable = "Provider %1: the table of the statement is not known, so changes cannot be applied";
const char *const SNoWhere = "Provider %1: no field to find the record by";
const char *const SNotFound = "Record not found or changed by another user";
const char *const SNotApart =
    "Wiersza nie da się odróżnić od innych w tabeli %2: zmiana objęłaby więcej niż jeden wiersz (%1), więc nie "
    "została zapisana";
const char *const SServerWarned = "Serwer nie zapisałby wartości tak, jak je wpisano, więc zmiana nie została zapisana: %1";
const char *const STwoValuesOneColumn =
    "Kolumna %1 jest w polach %2 i %3 z różnymi nowymi wartościami; nie wiadomo, którą zapisać";
const char *const SNotUndone = "%1. Zmiany nie da się cofnąć osobno, więc nic z tego zapisu nie zostało zapisane";
// A statement that might match several rows runs after it, so a refused outcome is taken back alone.
const char *const SRecordSavepoint = "kelmo_record";
const char *const SCommitRolledBack =
    "The connection was lost before the server's answer to COMMIT; the server did not commit (no receipt %1): %2";
const char *const SCommitUnknown =
    "The connection was lost before the server's answer to COMMIT, and the server cannot be asked whether it "
    "committed (receipt %1): %2";
const char *const SCommitUnknownNoReceipt =
    "The connection was lost before the server's answer to COMMIT, and without a receipt it cannot be known "
    "whether the server committed: %1";
const char *const SSessionNotEnded = "The server's session %1, which sent the COMMIT, could not be ended: %2";
const char *const SNoReceiptConnection = "Provider %1: its data set has no connection to ask about receipt %2";

// The connection of a data set that is a query.
TMySQLConnection *ConnectionOf(TDataSet *DataSet) {
  auto *Query = dynamic_cast<TMySQLQuery *>(DataSet);
  return Query ? Query->Connection() : nullptr;
}

// Ends the server's session ThreadId (a COMMIT it received is then done or
// undone for good) and waits, a few seconds at most, until it is gone. A
// session that cannot be ended, or outlives the wait, may still commit: the
// receipt's absence would then say nothing, so that raises.
void EndServerSession(TMySQLConnection *Connection, uint64_t ThreadId) {
  if (ThreadId == 0 || ThreadId == Connection->ThreadId())
    return;
  try {
    Connection->ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(ThreadId));
  } catch (const EMySQLError &E) {
    if (E.ErrorCode() == ER_NO_SUCH_THREAD)
      return; // it ended already
    if (TMySQLConnection::IsConnectionLoss(E.ErrorCode()))
      throw;
    throw EDatabaseError(QString::fromLatin1(SSessionNotEnded).arg(ThreadId).arg(E.Message()));
  }
  TMySQLQuery Alive;
  Alive.SetConnection(Connection);
  Alive.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(ThreadId));
  for (int I = 0; I < 250; ++I) {
    Alive.Close();
    Alive.Open();
    if (Alive.Fields()[0]->AsInteger() == 0)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw EDatabaseError(QString::fromLatin1(SSessionNotEnded).arg(ThreadId).arg(QStringLiteral("still running")));
}

// After a statement of the apply failed: whether the server ended the whole
// transaction with it (a deadlock, or a lock wait timeout under
// innodb_rollback_on_timeout), so that what the apply did before it is gone too.
bool TransactionEnded(IProviderSupport *S) {
  try {
    const std::unique_ptr<TDataSet> In = S->PSOpenStatement(QStringLiteral("SELECT @@in_transaction"), nullptr);
    return In->Fields()[0]->AsInteger() == 0;
  } catch (const EDatabaseError &) {
    return true; // not known: the apply must not count on it
  }
}

// Whether the saves of one server session write receipts: learnt at the
// first save of each session (the table may be missing on a database made
// before it, or the user may not remove receipts), so a save neither fails
// for the table nor leaves receipts behind that nobody can remove.
enum class TReceiptUse { Unknown, Write, Off };

struct TSessionReceipts {
  QPointer<TMySQLConnection> Connection;
  uint64_t Session = 0;
  QString Table;
  TReceiptUse Use = TReceiptUse::Unknown;
};

// The entry of Connection's current session for Table (Unknown when new).
TReceiptUse &ReceiptUseOf(TMySQLConnection *Connection, const QString &Table) {
  // A list: the entry handed out stays where it is while others come and go.
  static std::list<TSessionReceipts> Sessions;
  std::erase_if(Sessions, [](const TSessionReceipts &R) { return R.Connection.isNull(); });
  for (TSessionReceipts &R : Sessions)
    if (R.Connection == Connection && R.Table == Table) {
      if (R.Session != Connection->SessionSerial()) {
        R.Session = Connection->SessionSerial();
        R.Use = TReceiptUse::Unknown;
      }
      return R.Use;
    }
  Sessions.push_back({Connection, Connection->SessionSerial(), Table, TReceiptUse::Unknown});
  return Sessions.back().Use;
}

} // namespace

TDataSetProvider::TDataSetProvider(TComponent *AOwner) : TComponent(AOwner) {}

TDataSetProvider::~TDataSetProvider() { SetDataSet(nullptr); }

void TDataSetProvider::SetDataSet(TDataSet *Value) {
  if (Value == FDataSet)
    return;
  if (FDataSet)
    FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (FDataSet)
    FDataSet->FreeNotification(this);
  FColumns.clear();
  FTableName.clear();
  FPrimaryKeyColumns = -1;
}

void TDataSetProvider::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    FColumns.clear();
  }
}

IProviderSupport *TDataSetProvider::Support() const {
  auto *S = dynamic_cast<IProviderSupport *>(FDataSet);
  return S && S->PSIsSQLSupported() ? S : nullptr;
}

void TDataSetProvider::OpenForClient(const QString &CommandText, const TParams *Params, bool Streamed) {
  if (!FDataSet)
    throw EDatabaseError(QString::fromLatin1(SNoDataSet).arg(Name()));
  FDataSet->Close();
  if (!CommandText.isEmpty()) {
    IProviderSupport *S = Support();
    if (!S || !(FOptions & poAllowCommandText))
      throw EDatabaseError(QString::fromLatin1(SNoCommandText).arg(Name()));
    S->PSSetCommandText(CommandText);
  }
  // The client's values: by place when both lists match (markers without
  // names among them), else by name.
  if (Params && Params->Count() > 0)
    if (auto *Query = dynamic_cast<TMySQLQuery *>(FDataSet)) {
      TParams &To = Query->Params();
      if (To.Count() == Params->Count()) {
        for (int I = 0; I < To.Count(); ++I)
          if ((*Params)[I]->Bound()) {
            To[I]->SetDataType((*Params)[I]->DataType());
            To[I]->SetValue((*Params)[I]->Value());
          }
      } else {
        To.AssignValues(*Params);
      }
    }
  if (Streamed)
    FDataSet->OpenForwardOnly();
  else
    FDataSet->Open();
  FColumns.clear();
  FPrimaryKeyColumns = -1;
  IProviderSupport *S = Support();
  FTableName = S ? S->PSGetTableName() : QString();
  for (int I = 0; I < FDataSet->FieldCount(); ++I) {
    const TField *F = FDataSet->Fields()[I];
    if (F->FieldKind() != fkData)
      continue;
    FColumns.push_back({F->FieldName(), S ? S->PSGetColumnName(F->FieldName()) : QString(), F->ProviderFlags(),
                        F->DataType(), S ? S->PSGetServerColumn(F->FieldName()) : TServerColumn()});
  }
}

bool TDataSetProvider::FetchRows(int Count, const std::function<void(TDataSet *Source)> &Take) {
  if (!FDataSet || !FDataSet->Active())
    return true;
  for (int N = 0; Count < 0 || N < Count; ++N) {
    if (FDataSet->Eof())
      return true;
    Take(FDataSet);
    FDataSet->Next();
  }
  return FDataSet->Eof();
}

void TDataSetProvider::CloseForClient() {
  if (FDataSet)
    FDataSet->Close();
}

const TDataSetProvider::TColumnInfo *TDataSetProvider::InfoOf(const QString &FieldName) const {
  for (const TColumnInfo &C : FColumns)
    if (C.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
      return &C;
  return nullptr;
}

TProviderFlags TDataSetProvider::FlagsOf(const QString &FieldName) const {
  if (FDataSet)
    if (const TField *F = FDataSet->FindField(FieldName))
      return F->ProviderFlags();
  const TColumnInfo *C = InfoOf(FieldName);
  return C ? C->Flags : TProviderFlags();
}

bool TDataSetProvider::Comparable(const TColumnInfo &Column) {
  switch (Column.Type) {
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo:
  case ftWideMemo:
  case ftTypedBinary:
    // By the MD5 of the value, where the server named the column's type.
    return Column.Server.Type == TServerType::Text || Column.Server.Type == TServerType::Blob;
  case ftVariant:
  case ftUnknown:
    return false;
  default:
    return true;
  }
}

QString TDataSetProvider::WhereFor(TClientDataSet *Delta, TUpdateKind Kind, TParams &Params) {
  IProviderSupport *S = Support();
  bool HasKey = false;
  for (int I = 0; I < Delta->FieldCount(); ++I)
    if (const TColumnInfo *C = InfoOf(Delta->Fields()[I]->FieldName()); C && !C->Column.isEmpty())
      HasKey = HasKey || (FlagsOf(C->FieldName) & pfInKey);
  QStringList Terms, Compared;
  FWhereKeyTerms = 0;
  for (int I = 0; I < Delta->FieldCount(); ++I) {
    TField *F = Delta->Fields()[I];
    const TColumnInfo *C = InfoOf(F->FieldName());
    if (!C || C->Column.isEmpty() || !Comparable(*C))
      continue;
    const TProviderFlags Flags = FlagsOf(F->FieldName());
    bool Use = false;
    switch (FUpdateMode) {
    case upWhereAll: Use = Flags & pfInWhere; break;
    case upWhereKeyOnly: Use = HasKey ? bool(Flags & pfInKey) : bool(Flags & pfInWhere); break;
    case upWhereChanged:
      Use = (Flags & pfInKey) || ((Flags & pfInWhere) && Kind == ukModify && ColumnValues::Changed(F));
      break;
    }
    // A column selected twice is compared once (both fields read the same value).
    if (!Use || Compared.contains(C->Column, Qt::CaseInsensitive))
      continue;
    bool Exact = false;
    const QString Term = ColumnValues::WhereTerm(S->PSQuoteIdentifier(C->Column), F, C->Server, Flags & pfInKey, Params,
                                                 QStringLiteral("w"), &Exact);
    if (Term.isEmpty())
      continue;
    if (Exact && C->Server.PrimaryKey)
      ++FWhereKeyTerms;
    Terms << Term;
    Compared << C->Column;
  }
  if (Terms.isEmpty())
    throw EDatabaseError(QString::fromLatin1(SNoWhere).arg(Name()));
  return Terms.join(QStringLiteral(" AND "));
}

QString TDataSetProvider::StatementFor(TClientDataSet *Delta, TUpdateKind Kind, TParams &Params) {
  IProviderSupport *S = Support();
  const QString Table = [&] {
    QStringList Parts = FTableName.split(QLatin1Char('.'));
    for (QString &Part : Parts)
      Part = S->PSQuoteIdentifier(Part);
    return Parts.join(QLatin1Char('.'));
  }();
  if (Kind == ukDelete)
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(Table, WhereFor(Delta, Kind, Params));
  QStringList Columns, Values;
  std::vector<const TField *> Writers; // the field written into each column
  for (int I = 0; I < Delta->FieldCount(); ++I) {
    TField *F = Delta->Fields()[I];
    const TColumnInfo *C = InfoOf(F->FieldName());
    if (!C || C->Column.isEmpty() || !(FlagsOf(F->FieldName()) & pfInUpdate) || F->FieldKind() != fkData)
      continue;
    if (Kind == ukInsert ? F->IsNull() : !ColumnValues::Changed(F))
      continue;
    const QString Quoted = S->PSQuoteIdentifier(C->Column);
    // A column selected twice takes one value: the fields that changed must agree.
    if (const qsizetype At = Columns.indexOf(Quoted); At >= 0) {
      if (!ColumnValues::SameValue(F, Writers[size_t(At)]))
        throw EUpdateError(QString::fromUtf8(STwoValuesOneColumn)
                               .arg(C->Column, Writers[size_t(At)]->FieldName(), F->FieldName()),
                           0);
      continue;
    }
    const QString P = QStringLiteral("v%1").arg(Params.Count());
    try {
      ColumnValues::WriteValue(Params.CreateParam(ftUnknown, P), F, C->Server, false);
    } catch (const EUpdateError &) {
      throw;
    } catch (const EDatabaseError &E) {
      // A value the column cannot hold: an error of this record.
      throw EUpdateError(E.Message(), 0);
    }
    Columns << Quoted;
    Values << QLatin1Char(':') + P;
    Writers.push_back(F);
  }
  if (Kind == ukInsert) {
    if (Columns.isEmpty())
      return QStringLiteral("INSERT INTO %1 () VALUES ()").arg(Table);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Table, Columns.join(QStringLiteral(", ")),
                                                                Values.join(QStringLiteral(", ")));
  }
  if (Columns.isEmpty())
    return QString();
  QStringList Sets;
  for (qsizetype I = 0; I < Columns.size(); ++I)
    Sets << Columns[I] + QStringLiteral(" = ") + Values[I];
  return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(Table, Sets.join(QStringLiteral(", ")), WhereFor(Delta, Kind, Params));
}

int TDataSetProvider::PrimaryKeyColumns() {
  if (FPrimaryKeyColumns >= 0)
    return FPrimaryKeyColumns;
  IProviderSupport *S = Support();
  const QStringList Parts = FTableName.split(QLatin1Char('.'));
  TParams Params;
  Params.CreateParam(ftString, QStringLiteral("db"))->SetAsString(Parts.size() > 1 ? Parts[0] : QString());
  Params.CreateParam(ftString, QStringLiteral("t"))->SetAsString(Parts.last());
  const std::unique_ptr<TDataSet> Count = S->PSOpenStatement(
      QStringLiteral("SELECT COUNT(*) FROM information_schema.KEY_COLUMN_USAGE WHERE CONSTRAINT_NAME = 'PRIMARY' "
                     "AND TABLE_SCHEMA = IF(:db = '', DATABASE(), :db) AND TABLE_NAME = :t"),
      &Params);
  FPrimaryKeyColumns = Count->Fields()[0]->AsInteger();
  return FPrimaryKeyColumns;
}

uint64_t TDataSetProvider::ExecuteRecordStatement(TUpdateKind Kind, const QString &SQL, const TParams &Params) {
  IProviderSupport *S = Support();
  if (!FPrefixKnown) {
    // A value the server would truncate, round or replace under a mode that is
    // not strict is refused by the server itself: the statement then changes
    // nothing, and its error names the column.
    const std::unique_ptr<TDataSet> Mode = S->PSOpenStatement(QStringLiteral("SELECT @@SESSION.sql_mode"), nullptr);
    const QString Modes = Mode->Fields()[0]->AsString();
    static const QRegularExpression ModeNames(QStringLiteral("^[A-Z_,]*$"));
    FStatementPrefix.clear();
    if (!Modes.split(QLatin1Char(',')).contains(QStringLiteral("STRICT_ALL_TABLES")) && ModeNames.match(Modes).hasMatch())
      FStatementPrefix = QStringLiteral("SET STATEMENT sql_mode = '%1' FOR ")
                             .arg(Modes.isEmpty() ? QStringLiteral("STRICT_ALL_TABLES")
                                                  : Modes + QStringLiteral(",STRICT_ALL_TABLES"));
    FPrefixKnown = true;
  }
  // Only a WHERE that does not hold the whole primary key can match several
  // rows: those statements run after a savepoint (a round trip each).
  const bool Keyed = Kind == ukInsert || (FWhereKeyTerms > 0 && FWhereKeyTerms == PrimaryKeyColumns());
  const QString Savepoint = QString::fromLatin1(SRecordSavepoint);
  if (!Keyed)
    S->PSExecuteStatement(QStringLiteral("SAVEPOINT ") + Savepoint, nullptr);
  const TStatementOutcome Outcome = S->PSExecuteChange(FStatementPrefix + SQL, &Params);
  QString Refused;
  int64_t Rows = 1;
  if (Kind != ukInsert) {
    // An UPDATE counts the rows it matched: writing what the server holds already is no conflict.
    Rows = Kind == ukModify && Outcome.Matched >= 0 ? Outcome.Matched : Outcome.Affected;
    if (Rows == 0)
      Refused = QString::fromLatin1(SNotFound);
    else if (Rows > 1)
      Refused = QString::fromUtf8(SNotApart).arg(Rows).arg(FTableName);
  }
  if (Refused.isEmpty() && !Outcome.Warnings.empty()) {
    QStringList Texts;
    for (const QString &W : Outcome.Warnings)
      Texts << W;
    Refused = QString::fromUtf8(SServerWarned).arg(Texts.join(QStringLiteral("; ")));
  }
  if (Refused.isEmpty())
    return Outcome.InsertId;
  if (!Keyed)
    S->PSExecuteStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint, nullptr);
  else if (Rows != 0)
    // Changed without a savepoint to go back to: only the whole transaction can
    // take it back, so the apply ends and nothing of it stands.
    throw EDatabaseError(QString::fromUtf8(SNotUndone).arg(Refused));
  throw EUpdateError(Refused, 0);
}

QString TDataSetProvider::ReceiptRemoval(TParams &Params, const QString &Token, bool Old) const {
  Params.CreateParam(ftString, QStringLiteral("token"))->SetAsString(Token);
  const IProviderSupport *S = Support();
  return QStringLiteral("DELETE FROM %1 WHERE token = :token%2")
      .arg(S->PSQuoteIdentifier(CommitReceiptTable),
           Old ? QStringLiteral(" OR written_at < NOW() - INTERVAL 30 DAY") : QString());
}

bool TDataSetProvider::HasKeyFields() const {
  for (const TColumnInfo &C : FColumns)
    if (!C.Column.isEmpty() && (FlagsOf(C.FieldName) & pfInKey))
      return true;
  return false;
}

bool TDataSetProvider::IsAutoIncrement(const QString &FieldName) const {
  const TColumnInfo *C = InfoOf(FieldName);
  return C && C->Server.AutoIncrement;
}

bool TDataSetProvider::CommitReceived(const TCommitReceipt &Receipt) {
  IProviderSupport *S = Support();
  TMySQLConnection *Connection = ConnectionOf(FDataSet);
  if (!S || !Connection)
    throw EDatabaseError(QString::fromLatin1(SNoReceiptConnection).arg(Name(), Receipt.Token));
  Connection->Open();
  EndServerSession(Connection, Receipt.ThreadId);
  TParams Params;
  Params.CreateParam(ftString, QStringLiteral("token"))->SetAsString(Receipt.Token);
  const std::unique_ptr<TDataSet> Found = S->PSOpenStatement(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE token = :token").arg(S->PSQuoteIdentifier(CommitReceiptTable)),
      &Params);
  const bool Committed = Found->Fields()[0]->AsInteger() > 0;
  if (Committed) {
    TParams Removal;
    try {
      S->PSExecuteStatement(ReceiptRemoval(Removal, Receipt.Token), &Removal);
    } catch (const EDatabaseError &) {
      // The answer is known; a receipt left behind goes with a later removal.
    }
  }
  return Committed;
}

int TDataSetProvider::ApplyUpdates(TClientDataSet *Delta, int MaxErrors, std::vector<bool> &Applied) {
  FLastCommitOutcome = TCommitOutcome::None;
  FPrefixKnown = false;
  IProviderSupport *S = Support();
  if (!S)
    throw EDatabaseError(QString::fromLatin1(FDataSet ? SNoSQL : SNoDataSet).arg(Name()));
  if (FTableName.isEmpty())
    throw EDatabaseError(QString::fromLatin1(SNoTable).arg(Name()));
  Applied.assign(size_t(Delta->RecordCount()), false);
  FInsertIds.assign(size_t(Delta->RecordCount()), 0);
  const bool OwnTransaction = !S->PSInTransaction();
  // Receipts are written only where this connection's server login may write
  // and remove them: its first save removes a receipt that cannot exist, which
  // needs the same rights (and the table) as removing a real one.
  TMySQLConnection *Connection = ConnectionOf(FDataSet);
  TReceiptUse NoSession = TReceiptUse::Unknown;
  TReceiptUse &Use = OwnTransaction && !CommitReceiptTable.isEmpty() && Connection
                         ? ReceiptUseOf(Connection, CommitReceiptTable)
                         : NoSession;
  if (OwnTransaction && !CommitReceiptTable.isEmpty() && Use == TReceiptUse::Unknown) {
    TParams Probe;
    try {
      S->PSExecuteStatement(ReceiptRemoval(Probe, QString(), false), &Probe);
      Use = TReceiptUse::Write;
    } catch (const EMySQLError &E) {
      if (TMySQLConnection::IsConnectionLoss(E.ErrorCode()))
        throw;
      Use = TReceiptUse::Off;
    }
  }
  const bool Receipts = OwnTransaction && !CommitReceiptTable.isEmpty() && Use == TReceiptUse::Write;
  if (OwnTransaction)
    S->PSStartTransaction();
  bool Done = false;
  TScopeExit Rollback([&] {
    if (OwnTransaction && !Done)
      try {
        S->PSEndTransaction(false);
      } catch (...) {
      }
  });
  int Errors = 0;
  bool Abort = false;
  size_t Row = 0;
  for (Delta->First(); !Delta->Eof() && !Abort; Delta->Next(), ++Row) {
    const TUpdateStatus Status = Delta->UpdateStatus();
    const TUpdateKind Kind = Status == usInserted ? ukInsert : Status == usDeleted ? ukDelete : ukModify;
    try {
      bool Done1 = false;
      if (BeforeUpdateRecord)
        BeforeUpdateRecord(this, FDataSet, Delta, Kind, Done1);
      if (!Done1) {
        TParams Params;
        FWhereKeyTerms = 0; // a statement written otherwise holds no key known here
        const QString SQL = StatementFor(Delta, Kind, Params);
        if (!SQL.isEmpty())
          FInsertIds[Row] = ExecuteRecordStatement(Kind, SQL, Params);
      }
      Applied[Row] = true;
    } catch (const EMySQLError &E) {
      // The server ended the session, or the transaction, with the statement:
      // nothing of this apply stands, so no record of it counts as applied
      // (mended: after a deadlock the records before it left the change log
      // while the server had rolled them back).
      if (TMySQLConnection::IsConnectionLoss(E.ErrorCode()) || TransactionEnded(S))
        throw;
      EUpdateError Err(E.Message(), E.ErrorCode());
      TResolverResponse Response = rrSkip;
      if (OnUpdateError)
        OnUpdateError(this, Delta, Err, Kind, Response);
      if (Response == rrIgnore)
        Applied[Row] = true;
      else
        ++Errors;
      Abort = Response == rrAbort;
    } catch (EUpdateError &E) {
      TResolverResponse Response = rrSkip;
      if (OnUpdateError)
        OnUpdateError(this, Delta, E, Kind, Response);
      if (Response == rrIgnore)
        Applied[Row] = true;
      else
        ++Errors;
      Abort = Response == rrAbort;
    }
    if (MaxErrors >= 0 && Errors > MaxErrors)
      Abort = true;
  }
  if (Abort) {
    Applied.assign(Applied.size(), false);
    return Errors;
  }
  if (OwnTransaction) {
    TCommitReceipt Receipt;
    if (Receipts) {
      Receipt.Token = QUuid::createUuid().toString(QUuid::WithoutBraces);
      if (const TMySQLConnection *C = ConnectionOf(FDataSet))
        Receipt.ThreadId = C->ThreadId();
      TParams Params;
      Params.CreateParam(ftString, QStringLiteral("token"))->SetAsString(Receipt.Token);
      try {
        S->PSExecuteStatement(QStringLiteral("INSERT INTO %1 (token) VALUES (:token)")
                                  .arg(S->PSQuoteIdentifier(CommitReceiptTable)),
                              &Params);
      } catch (const EMySQLError &E) {
        // The table refuses this user's receipt: the save goes without one
        // (the failed statement leaves the transaction as it was).
        if (TMySQLConnection::IsConnectionLoss(E.ErrorCode()) || TransactionEnded(S))
          throw;
        Use = TReceiptUse::Off;
        Receipt = TCommitReceipt();
      }
    }
    Done = true;
    try {
      S->PSEndTransaction(true);
    } catch (const EMySQLError &E) {
      if (!TMySQLConnection::IsConnectionLoss(E.ErrorCode()))
        throw;
      if (Receipt.Token.isEmpty()) {
        // Nothing on the server can tell whether the COMMIT landed: never
        // sent again blindly (an insert would land twice).
        FLastCommitOutcome = TCommitOutcome::Unknown;
        throw ECommitLost(QString::fromLatin1(SCommitUnknownNoReceipt).arg(E.Message()), FLastCommitOutcome, Receipt,
                          E.ErrorCode());
      }
      // The COMMIT went out; only the receipt can tell whether it landed.
      bool Committed = false;
      try {
        Committed = CommitReceived(Receipt);
      } catch (const EDatabaseError &Asking) {
        FLastCommitOutcome = TCommitOutcome::Unknown;
        throw ECommitLost(QString::fromLatin1(SCommitUnknown).arg(Receipt.Token, Asking.Message()),
                          FLastCommitOutcome, Receipt, E.ErrorCode());
      }
      if (!Committed) {
        FLastCommitOutcome = TCommitOutcome::RolledBackAfterLoss;
        throw ECommitLost(QString::fromLatin1(SCommitRolledBack).arg(Receipt.Token, E.Message()), FLastCommitOutcome,
                          Receipt, E.ErrorCode());
      }
      FLastCommitOutcome = TCommitOutcome::CommittedAfterLoss;
      return Errors;
    }
    FLastCommitOutcome = TCommitOutcome::Committed;
    if (!Receipt.Token.isEmpty()) {
      // The answer came: the receipt has served.
      TParams Removal;
      try {
        S->PSExecuteStatement(ReceiptRemoval(Removal, Receipt.Token), &Removal);
      } catch (const EMySQLError &E) {
        // The changes stand; a receipt left behind goes with a later removal.
        // One the server refused to remove stops receipts on this connection
        // until it reconnects.
        if (!TMySQLConnection::IsConnectionLoss(E.ErrorCode()))
          Use = TReceiptUse::Off;
      } catch (const EDatabaseError &) {
      }
    }
  }
  return Errors;
}

std::unique_ptr<TDataSet> TDataSetProvider::ReadRecord(const TDataSet *Record) {
  IProviderSupport *S = Support();
  if (!S)
    throw EDatabaseError(QString::fromLatin1(FDataSet ? SNoSQL : SNoDataSet).arg(Name()));
  if (FTableName.isEmpty())
    throw EDatabaseError(QString::fromLatin1(SNoTable).arg(Name()));
  QStringList Select, Where, Compared;
  TParams Params;
  bool HasKey = false;
  for (const TColumnInfo &C : FColumns)
    HasKey = HasKey || (!C.Column.isEmpty() && (FlagsOf(C.FieldName) & pfInKey));
  for (const TColumnInfo &C : FColumns) {
    if (C.Column.isEmpty())
      continue;
    Select << S->PSQuoteIdentifier(C.Column) + QStringLiteral(" AS ") + S->PSQuoteIdentifier(C.FieldName);
    const TProviderFlags Flags = FlagsOf(C.FieldName);
    if (!(HasKey ? bool(Flags & pfInKey) : (Flags & pfInWhere) && Comparable(C)))
      continue;
    const TField *F = Record->FindField(C.FieldName);
    if (!F || Compared.contains(C.Column, Qt::CaseInsensitive))
      continue;
    const QString Term = ColumnValues::WhereTerm(S->PSQuoteIdentifier(C.Column), F, C.Server, Flags & pfInKey, Params,
                                                 QStringLiteral("k"));
    if (Term.isEmpty())
      continue;
    Where << Term;
    Compared << C.Column;
  }
  if (Where.isEmpty())
    throw EDatabaseError(QString::fromLatin1(SNoWhere).arg(Name()));
  QStringList Parts = FTableName.split(QLatin1Char('.'));
  for (QString &Part : Parts)
    Part = S->PSQuoteIdentifier(Part);
  std::unique_ptr<TDataSet> Row =
      S->PSOpenStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(Select.join(QStringLiteral(", ")),
                                                                         Parts.join(QLatin1Char('.')),
                                                                         Where.join(QStringLiteral(" AND "))),
                         &Params);
  if (Row->IsEmpty())
    return nullptr;
  return Row;
}
