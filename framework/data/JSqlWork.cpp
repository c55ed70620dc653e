#include "framework/data/JSqlWork.h"

#include "framework/core/JAppExit.h"
#include "framework/core/JStartup.h"
#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlLiteral.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBQuery.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <QRegularExpression>

namespace {

// Set while a reconnection runs, so one asked from inside its dialogs returns.
bool ReconnectInProgress = false;

// The client's "cannot connect" errors (local socket, TCP): the server refuses.
bool IsConnectionRefused(const Exception &E) {
  const auto *M = dynamic_cast<const EMySQLError *>(&E);
  return M && (M->ErrorCode() == 2002 || M->ErrorCode() == 2003);
}

bool IsSessionVariableName(const QString &Name) {
  static const QRegularExpression Valid(QStringLiteral("^[A-Za-z0-9_$.]+$"));
  return Valid.match(Name).hasMatch();
}

// The statement gives rows: its first word, after blanks and comments.
bool GivesRows(const QString &SQL) {
  static const QRegularExpression First(
      QStringLiteral("^(?:\\s|/\\*.*?\\*/|(?:#|-- )[^\\n]*\\n?|\\()*([A-Za-z]+)"),
      QRegularExpression::DotMatchesEverythingOption);
  const QString Word = First.match(SQL).captured(1).toUpper();
  static const QStringList Rows = {u"SELECT"_qs, u"SHOW"_qs,  u"DESCRIBE"_qs, u"DESC"_qs,
                                   u"EXPLAIN"_qs, u"WITH"_qs, u"VALUES"_qs,   u"TABLE"_qs};
  return Rows.contains(Word);
}

} // namespace

const QString TSqlWork::LostWarningText =
    QStringLiteral("Połączenie z serwerem uległo zerwaniu! Sprawdź swoje połączenia sieciowe lub skontaktuj się "
                   "z administratorem sieci.");
const QString TSqlWork::LostLeadText = QStringLiteral("Połączenie z serwerem uległo zerwaniu!");
const QString TSqlWork::StillLostLeadText = QStringLiteral("Nadal brak dostępu do serwera!");
const QString TSqlWork::ClosingWarningText =
    QStringLiteral("Nadal brak dostępu do serwera zatem aplikacja zostanie zamknięta!");

QString TSqlWork::ReconnectQuestion(const QString &Lead) {
  return Lead + QStringLiteral("\r\nSugeruje się aby zakończyć działanie programu lub\r\n"
                               "po usunięciu problemów upewnić się że jest już połączenie z serwerem i "
                               "kontynuować pracę.\r\n\r\nCzy zakończyć aplikację?");
}

TSqlWork::TSqlWork() : FQuery(std::make_unique<TJmSQLDataSetQuery>()), FSessionVariables(std::make_unique<TStringList>()) {}

TSqlWork::~TSqlWork() = default;

void TSqlWork::SetupSession() {
  FServerVersion5 = false;
  FServerVersionText.clear();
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

int64_t TSqlWork::ExecSQL(const QString &SQL, bool ExecDirect) {
  (void)ExecDirect;
  if (SQL.isEmpty() || !FConnection || !FConnection->Connected())
    return -1;
  FQuery->SetSQL(SQL);
  return FQuery->ExecSQL();
}

void TSqlWork::SetConnection(TComponent *Connection) {
  auto *C = qobject_cast<TMySQLConnection *>(Connection);
  if (!C || C == FConnection)
    return;
  FConnection = C;
  FQuery->SetConnection(C);
}

void TSqlWork::FreeObject(QObject *&Object) {
  if (Object) {
    delete Object;
    Object = nullptr;
  }
}

TMySQLQuery *TSqlWork::CreateQuery() {
  auto *Q = new TJmSQLQuery;
  Q->SetConnection(FConnection);
  return Q;
}

TClientDataSet *TSqlWork::CreateClientDataSet() {
  auto *D = new TBreloSQLClientDataSet;
  D->SetOptions(D->Options() | ProviderEnums::poAllowCommandText | ProviderEnums::poRetainServerOrder);
  D->SetSQLConnection(FConnection);
  return D;
}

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

int64_t TSqlWork::ExecSQLText(const QString &SQL) {
  if (!FConnection)
    return -1;
  std::unique_ptr<TMySQLQuery> Q(CreateQuery());
  Q->SetSQL(SQL);
  return static_cast<TJmSQLQuery *>(Q.get())->ExecSQL();
}

void TSqlWork::GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) {
  Value = Null();
  std::unique_ptr<TMySQLQuery> Q(OpenQuery(SQL, Params));
  if (TField *F = Q->FindField(FieldName); F && !Q->IsEmpty())
    Value = F->Value();
}

int64_t TSqlWork::ExecuteStatement(const QString &SQL, const TParams *Params, TDataSet *&DataSet) {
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
  Q->SetSQL(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteMySQLIdentifier(Table)));
  Q->Open();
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
  FConnection->Close();
  FConnection->Open();
  return FConnection->Connected();
}

void TSqlWork::Reconnect() {
  if (!FConnection || ReconnectInProgress)
    return;
  ReconnectInProgress = true;
  TScopeExit Done([] { ReconnectInProgress = false; });
  int Left = 3;
  bool Shown = false;
  bool Connected = false;
  QString LastError;
  do {
    try {
      Connected = ReopenConnection();
      if (!Connected) {
        --Left;
        LastError = FConnection->ErrorText();
      }
    } catch (const Exception &E) {
      --Left;
      LastError = E.Message();
      if (!IsConnectionRefused(E))
        continue;
      QString Lead = StillLostLeadText;
      if (Left == 2) {
        Shown = true;
        if (GuiSupport)
          GuiSupport->ShowWarningHelp(LostWarningText, QString());
        Lead = LostLeadText;
      }
      if (Left == 0) {
        if (GuiSupport)
          GuiSupport->ShowWarningHelp(ClosingWarningText, QString());
        TerminateApplication(1);
      }
      if (GuiSupport && GuiSupport->Confirm(ReconnectQuestion(Lead), true))
        TerminateApplication(1);
    }
  } while (!Connected && Left > 0);
  if (!Connected) {
    // Errors other than a refusal: the user learns why the program ends.
    if (GuiSupport)
      GuiSupport->ShowWarningHelp(ClosingWarningText + QStringLiteral("\r\n") + LastError, QString());
    TerminateApplication(1);
  }
  if (Shown)
    ReopenConnection();
}

void SetConnectionDriverFromAdmin(TMySQLConnection *Connection, const QString &DriverName, const TStrings &Params) {
  Connection->Close();
  const QString Driver = DriverName.isEmpty() ? Params.Values(QStringLiteral("DriverName")) : DriverName;
  CheckDriverName(Driver);
  Connection->DriverName = Driver;
  if (&Params != &Connection->Params())
    Connection->Params().Assign(Params);
  ApplyConnectionParams(Connection, Connection->Params());
}

void SetConnectionDriverFromIni(TMySQLConnection *Connection, const QString &DriverName, const TStrings &Params) {
  SetConnectionDriverFromAdmin(Connection, DriverName, Params);
  TStringList Driver;
  LoadDriverParams(Connection->DriverName, Driver);
  Connection->VendorLib = Driver.Values(QStringLiteral("VendorLib"));
  Connection->LibraryName = Driver.Values(QStringLiteral("LibraryName"));
  Connection->GetDriverFunc = Driver.Values(QStringLiteral("GetDriverFunc"));
}

void SqlWorkInitialization() { ConnectSupport = std::make_shared<TSqlWork>(); }

void SqlWorkFinalization() { ConnectSupport = nullptr; }

void InstallSqlWorkStartupUnit() {
  InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("JSqlWork"), SqlWorkInitialization,
                     SqlWorkFinalization);
}
