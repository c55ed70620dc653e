/*
 * Runs SQL over one MySQL connection and serves as the program's ConnectSupport between start and
 * finish. SetConnection has to come first, as several methods return -1 or do nothing without a
 * connection. Reading goes through a fresh query or client data set, which is either handed to the
 * caller or used up inside the method. When the connection is lost, Reconnect tries again with
 * waits between the attempts and throws if they all fail. The free functions at the end set up a
 * connection's driver and the shared object.
 */
#include "framework/data/JSqlWork.h"

#include "framework/core/JAppExit.h"
#include "framework/core/JStartup.h"
#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlLiteral.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JDBQuery.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace {

// Set while a reconnection runs, so one asked from inside its dialogs returns.
bool ReconnectInProgress = false;

// The name is put into the set statement without quotes, so nothing but these characters may pass.
bool IsSessionVariableName(const QString &Name) {
  static const QRegularExpression Valid(QStringLiteral("^[A-Za-z0-9_$.]+$"));
  return Valid.match(Name).hasMatch();
}

// The statement gives rows: its first word, after blanks and comments.
bool GivesRows(const QString &SQL) {
  // Opening brackets are passed over too, so "(SELECT 1) UNION (SELECT 2)" gives rows. With no
  // word found the capture is empty and the answer is false.
  static const QRegularExpression First(
      QStringLiteral("^(?:\\s|/\\*.*?\\*/|(?:#|-- )[^\\n]*\\n?|\\()*([A-Za-z]+)"),
      QRegularExpression::DotMatchesEverythingOption);
  const QString Word = First.match(SQL).captured(1).toUpper();
  static const QStringList Rows = {u"SELECT"_qs, u"SHOW"_qs,  u"DESCRIBE"_qs, u"DESC"_qs,
                                   u"EXPLAIN"_qs, u"WITH"_qs, u"VALUES"_qs,   u"TABLE"_qs};
  return Rows.contains(Word);
}

} // namespace

const QString TSqlWork::LostLeadText = QStringLiteral("Połączenie z serwerem uległo zerwaniu!");
const QString TSqlWork::StillLostLeadText = QStringLiteral("Nadal brak dostępu do serwera!");
const QString TSqlWork::ReconnectCancelledText = QStringLiteral("ponowne łączenie przerwane przez użytkownika");

QString TSqlWork::ReconnectProgressText(int Attempt, int Attempts) {
  return QStringLiteral("Ponowne łączenie z serwerem: próba %1 z %2...").arg(Attempt).arg(Attempts);
}

QString TSqlWork::ConnectionLostText(const QString &Reason, bool ChangesPending) {
  return QStringLiteral("Brak połączenia z serwerem (%1). ").arg(Reason) +
         (ChangesPending ? QStringLiteral("Niezapisane zmiany zostały zachowane: zapisz je ponownie, gdy połączenie "
                                          "wróci.")
                         : QStringLiteral("Spróbuj ponownie, gdy połączenie wróci."));
}

QString TSqlWork::ReconnectQuestion(const QString &Lead) {
  return Lead + QStringLiteral("\r\nSugeruje się aby zakończyć działanie programu lub\r\n"
                               "po usunięciu problemów upewnić się że jest już połączenie z serwerem i "
                               "kontynuować pracę.\r\n\r\nCzy zakończyć aplikację?");
}

TSqlWork::TSqlWork() : FQuery(std::make_unique<TJmSQLDataSetQuery>()), FSessionVariables(std::make_unique<TStringList>()) {}

TSqlWork::~TSqlWork() = default;

void TSqlWork::SetupSession() {
  // Cleared first, so a query that throws leaves no version from an earlier connection behind.
  FServerVersion5 = false;
  FServerVersionText.clear();
  // The added 0.1 lets 5.0 pass the test: it becomes 5.1 and is above 5, while 4.1 becomes 4.2 and
  // is not. For 10.4 the three characters are "10.", which gives 10.1.
  FServerVersion5 = GetValueAsFloat(QStringLiteral("SELECT LEFT(version(),3)+ 0.1 AS verNo "),
                                    QStringLiteral("verNo"), nullptr) > 5;
  FServerVersionText = GetValueAsText(QStringLiteral("select @@version as Version"), QStringLiteral("Version"), nullptr);
  // Every name checked before the first statement, so a bad line applies none.
  for (int I = 0; I < FSessionVariables->Count(); ++I)
    if (!IsSessionVariableName(FSessionVariables->Names(I)))
      throw EDatabaseError(QStringLiteral("Session variable line %1 \"%2\" has no valid name")
                               .arg(I + 1)
                               .arg(FSessionVariables->Strings(I)));
  if (!FConnection)
    return;
  for (int I = 0; I < FSessionVariables->Count(); ++I) {
    // ExecSQL quietly returns -1 on a closed connection, and the variable would stay unset, so the
    // connection is opened before each statement.
    FConnection->Open();
    ExecSQL(QStringLiteral(" set @session.%1 = %2 ")
                .arg(FSessionVariables->Names(I), QuoteSQLString(FSessionVariables->ValueFromIndex(I))),
            false);
  }
}

void TSqlWork::EndTransaction(bool Commit) {
  if (!FConnection)
    return;
  if (Commit)
    FConnection->Commit();
  else
    FConnection->Rollback();
}

void TSqlWork::StartTransaction() {
  if (FConnection)
    FConnection->StartTransaction();
}

// The -1 means nothing was run, as opposed to a result of the query itself. ExecDirect has no
// influence. The one FQuery is reused by all calls.
int64_t TSqlWork::ExecSQL(const QString &SQL, bool ExecDirect) {
  (void)ExecDirect;
  if (SQL.isEmpty() || !FConnection || !FConnection->Connected())
    return -1;
  FQuery->SetSQL(SQL);
  return FQuery->ExecSQL();
}

// A null pointer, an object of another class and the connection already in use are ignored, so
// this can replace the connection but not clear it.
void TSqlWork::SetConnection(TComponent *Connection) {
  auto *C = qobject_cast<TMySQLConnection *>(Connection);
  if (!C || C == FConnection)
    return;
  FConnection = C;
  FQuery->SetConnection(C);
}

// Takes the pointer by reference so that the caller's own variable is cleared and a second call
// does nothing.
void TSqlWork::FreeObject(QObject *&Object) {
  if (Object) {
    delete Object;
    Object = nullptr;
  }
}

// The caller owns the query. It must stay a TJmSQLQuery, because ExecSQLText and ExecuteStatement
// cast it back to that class without a check.
TMySQLQuery *TSqlWork::CreateQuery() {
  auto *Q = new TJmSQLQuery;
  Q->SetConnection(FConnection);
  return Q;
}

TClientDataSet *TSqlWork::CreateClientDataSet() {
  auto *D = new TBreloSQLClientDataSet;
  // The options are added to those already set. poAllowCommandText lets the text given to the
  // client data set be used as the statement, which OpenClientDataSet needs, and
  // poRetainServerOrder keeps the rows in the server's order.
  D->SetOptions(D->Options() | ProviderEnums::poAllowCommandText | ProviderEnums::poRetainServerOrder);
  D->SetSQLConnection(FConnection);
  return D;
}

// Open runs the statement, so text and values must be in place before it. If something throws, the
// unique_ptr frees the query; on success ownership passes to the caller.
TMySQLQuery *TSqlWork::OpenQuery(const QString &SQL, const TParams *Params) {
  std::unique_ptr<TMySQLQuery> Q(CreateQuery());
  Q->PSSetCommandText(SQL);
  if (Params)
    Q->Params().AssignValues(*Params);
  Q->Open();
  return Q.release();
}

TClientDataSet *TSqlWork::OpenClientDataSet(const QString &SQL, const TParams *Params) {
  std::unique_ptr<TClientDataSet> D(CreateClientDataSet());
  D->SetCommandText(SQL);
  if (Params)
    D->Params().AssignValues(*Params);
  D->Open();
  return D.release();
}

// Uses a query of its own, so FQuery keeps its statement. Unlike ExecSQL it does not ask whether
// the connection is open.
int64_t TSqlWork::ExecSQLText(const QString &SQL) {
  if (!FConnection)
    return -1;
  std::unique_ptr<TMySQLQuery> Q(CreateQuery());
  Q->SetSQL(SQL);
  return static_cast<TJmSQLQuery *>(Q.get())->ExecSQL();
}

void TSqlWork::GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) {
  // Null is the answer both for an empty result and for a field name the result does not have; a
  // caller cannot tell them apart.
  Value = Null();
  std::unique_ptr<TMySQLQuery> Q(OpenQuery(SQL, Params));
  if (TField *F = Q->FindField(FieldName); F && !Q->IsEmpty())
    Value = F->Value();
}

int64_t TSqlWork::ExecuteStatement(const QString &SQL, const TParams *Params, TDataSet *&DataSet) {
  // Cleared before anything can throw, so the caller never keeps a stale pointer. Afterwards it is
  // set only for statements that give rows; the caller then owns the data set and the result is
  // its row count.
  DataSet = nullptr;
  if (!FConnection)
    return -1;
  if (GivesRows(SQL)) {
    TMySQLQuery *Q = OpenQuery(SQL, Params);
    DataSet = Q;
    return Q->RecordCount();
  }
  std::unique_ptr<TMySQLQuery> Q(CreateQuery());
  Q->SetSQL(SQL);
  if (Params)
    Q->Params().AssignValues(*Params);
  return static_cast<TJmSQLQuery *>(Q.get())->ExecSQL();
}

int TSqlWork::GetDataPacket(const QString &SQL, QByteArray &Data) {
  std::unique_ptr<TClientDataSet> D(OpenClientDataSet(SQL, nullptr));
  TMemoryStream Stream;
  D->SaveToStream(Stream);
  Data = Stream.ToBytes();
  // Counted while the data set is still open, as Close comes next.
  const int Count = D->RecordCount();
  D->Close();
  return Count;
}

int TSqlWork::GetXMLData(const QString &SQL, QString &Text) {
  std::unique_ptr<TClientDataSet> D(OpenClientDataSet(SQL, nullptr));
  Text = D->XMLData();
  const int Count = D->RecordCount();
  D->Close();
  return Count;
}

// Takes the first row only, as an array in field order. Values is left untouched when there are no
// rows, so the result must be checked.
bool TSqlWork::GetRow(const QString &SQL, Variant &Values, const TParams *Params) {
  std::unique_ptr<TMySQLQuery> Q(OpenQuery(SQL, Params));
  if (Q->IsEmpty())
    return false;
  std::vector<Variant> Row;
  Row.reserve(size_t(Q->FieldCount()));
  for (int I = 0; I < Q->FieldCount(); ++I)
    Row.push_back(Q->Fields()[I]->Value());
  Values = VarArrayOf(Row);
  return true;
}

void TSqlWork::GetFieldNames(const QString &Table, TStrings *List) {
  if (!FConnection || !List)
    return;
  std::unique_ptr<TMySQLQuery> Q(CreateQuery());
  // LIMIT 0 brings the columns without any rows. The table name is quoted as one identifier, so a
  // name with a database prefix would not be split.
  Q->SetSQL(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteMySQLIdentifier(Table)));
  Q->Open();
  // The list is touched only after Open has worked, so a failed query leaves the old names in it.
  // The scope exit pairs EndUpdate with BeginUpdate even if adding a name throws.
  List->BeginUpdate();
  TScopeExit End([List] { List->EndUpdate(); });
  List->Clear();
  for (int I = 0; I < Q->FieldCount(); ++I)
    List->Add(Q->Fields()[I]->FieldName());
}

void TSqlWork::GetTableNames(TStrings *List, bool SystemTables) {
  (void)SystemTables;
  if (!FConnection || !List)
    return;
  std::unique_ptr<TMySQLQuery> Q(CreateQuery());
  // Lists the tables of the current database only; the SystemTables argument does not change that.
  Q->SetSQL(QStringLiteral("SELECT table_name AS name FROM information_schema.tables "
                           "WHERE table_schema = DATABASE() ORDER BY table_name"));
  Q->Open();
  List->BeginUpdate();
  TScopeExit End([List] { List->EndUpdate(); });
  List->Clear();
  for (; !Q->Eof(); Q->Next())
    List->Add(Q->Fields()[0]->AsString());
}

void TSqlWork::SetDataSetSQL(TDataSet *DataSet, const QString &SQL) {
  if (auto *Q = qobject_cast<TMySQLQuery *>(DataSet))
    Q->SetSQL(SQL);
  else if (auto *D = qobject_cast<TClientDataSet *>(DataSet))
    D->SetCommandText(SQL);
  else
    TConnectSupportPersist::SetDataSetSQL(DataSet, SQL);
}

bool TSqlWork::ReopenConnection() {
  // FConnection must be set; Reconnect checks this before the attempts start.
  FConnection->Close();
  FConnection->Open();
  return FConnection->Connected();
}

// Returns false only for a cancel. A ReconnectWait function, if set, replaces the whole wait,
// progress text included.
bool TSqlWork::WaitBeforeAttempt(int Attempt, int Attempts, int Ms) {
  if (ReconnectWait)
    return ReconnectWait(Attempt, Attempts, Ms);
  if (GuiSupport)
    GuiSupport->SetProgressText(ReconnectProgressText(Attempt, Attempts));
  using TClock = std::chrono::steady_clock;
  // The steady clock does not jump when the system time is changed, so the wait keeps its length.
  const auto Until = TClock::now() + std::chrono::milliseconds(Ms);
  for (;;) {
    if (GuiSupport) {
      GuiSupport->ProcessMessages();
      if (GuiSupport->GetProgressCancelled())
        return false;
    }
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - TClock::now());
    if (Left.count() <= 0)
      return true;
    // Sleeps in slices of at most 50 ms so that messages are handled and a cancel is noticed soon:
    // a wait of 120 ms takes about 50, 50 and 20.
    std::this_thread::sleep_for(std::min(Left, std::chrono::milliseconds(50)));
  }
}

bool TSqlWork::ReconnectAttempts(QString &LastError, int &LastCode, bool &Cancelled) {
  // The first attempt has no wait before it. Three waits therefore mean four attempts, and attempt
  // 2 uses the wait at index 0, hence the Attempt - 2 below.
  const int Attempts = 1 + int(ReconnectWaits.size());
  bool Progress = false;
  // Closes the progress window on each way out, but only if this method opened it.
  TScopeExit CloseProgress([&Progress] {
    if (Progress && GuiSupport)
      GuiSupport->CloseProgress();
  });
  for (int Attempt = 1; Attempt <= Attempts; ++Attempt) {
    if (Attempt > 1) {
      // Not back to back: a server restarting or a network coming back gets
      // time, and the user a Cancel.
      if (!Progress && !ReconnectWait && GuiSupport) {
        Progress = true;
        GuiSupport->OpenProgress();
        GuiSupport->ShowProgressTitle(LostLeadText);
        GuiSupport->SetProgressCancelVisible(true);
        GuiSupport->SetProgressCancelled(false);
      }
      if (!WaitBeforeAttempt(Attempt, Attempts, ReconnectWaits[size_t(Attempt - 2)])) {
        Cancelled = true;
        return false;
      }
    }
    // EAbort has to be caught before Exception, its base class; otherwise a cancelled login would
    // count as a failed attempt and the dialog would come up again.
    try {
      if (ReopenConnection())
        return true;
      LastError = FConnection->ErrorText();
      LastCode = FConnection->ErrorCode();
    } catch (const EAbort &) {
      // The login dialog was cancelled.
      Cancelled = true;
      return false;
    } catch (const Exception &E) {
      LastError = E.Message();
      const auto *M = dynamic_cast<const EMySQLError *>(&E);
      // An error that does not come from MySQL has no code here; Reconnect replaces the 0 by 2013.
      LastCode = M ? M->ErrorCode() : 0;
    }
  }
  return false;
}

// Returns normally once the connection is back, but also when there is no connection object or a
// reconnection is already running. Otherwise it ends in EConnectionLost, unless the user chooses
// to end the program.
void TSqlWork::Reconnect() {
  if (!FConnection || ReconnectInProgress)
    return;
  ReconnectInProgress = true;
  // Resets the flag when an exception leaves the method too; without that, later calls would
  // return at once.
  TScopeExit Done([] { ReconnectInProgress = false; });
  QString LastError;
  int LastCode = 0;
  bool Cancelled = false;
  if (ReconnectAttempts(LastError, LastCode, Cancelled)) {
    FFailedReconnects = 0;
    return;
  }
  // Counts failures in a row, since success sets it to 0. From the second one on, the question
  // opens with StillLostLeadText.
  ++FFailedReconnects;
  const QString Reason = Cancelled ? ReconnectCancelledText : LastError;
  const bool Pending = AnyChangesPending();
  // Ending now would lose the changes not yet saved: it is the user's to
  // choose, and only while nothing is pending.
  if (!Pending && GuiSupport &&
      GuiSupport->Confirm(
          ReconnectQuestion((FFailedReconnects > 1 ? StillLostLeadText : LostLeadText) + QStringLiteral(" (%1)").arg(Reason)),
          true))
    TerminateApplication(1);
  throw EConnectionLost(ConnectionLostText(Reason, Pending), LastCode ? LastCode : 2013);
}

void SetConnectionDriverFromAdmin(TMySQLConnection *Connection, const QString &DriverName, const TStrings &Params) {
  Connection->Close();
  // The name is copied out before the parameters are assigned. An empty DriverName falls back to
  // the entry in Params.
  const QString Driver = DriverName.isEmpty() ? Params.Values(QStringLiteral("DriverName")) : DriverName;
  CheckDriverName(Driver);
  Connection->DriverName = Driver;
  // Callers may pass the connection's own parameter list, which must not be assigned to itself.
  if (&Params != &Connection->Params())
    Connection->Params().Assign(Params);
  ApplyConnectionParams(Connection, Connection->Params());
}

void SetConnectionDriverFromIni(TMySQLConnection *Connection, const QString &DriverName, const TStrings &Params) {
  SetConnectionDriverFromAdmin(Connection, DriverName, Params);
  TStringList Driver;
  // Uses the name now stored in the connection, because the DriverName argument may be empty. For
  // that reason the call above has to come first.
  LoadDriverParams(Connection->DriverName, Driver);
  Connection->VendorLib = Driver.Values(QStringLiteral("VendorLib"));
  Connection->LibraryName = Driver.Values(QStringLiteral("LibraryName"));
  Connection->GetDriverFunc = Driver.Values(QStringLiteral("GetDriverFunc"));
}

void SqlWorkInitialization() { ConnectSupport = std::make_shared<TSqlWork>(); }

// Drops this reference only; the object goes away when no other shared pointer holds it.
void SqlWorkFinalization() { ConnectSupport = nullptr; }

void InstallSqlWorkStartupUnit() {
  InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("JSqlWork"), SqlWorkInitialization,
                     SqlWorkFinalization);
}
