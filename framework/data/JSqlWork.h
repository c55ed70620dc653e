#pragma once
// The SQL work service: the one object through which the framework runs its
// statements, reads values and rows, opens queries and client data sets, runs
// transactions and recovers a lost connection, all over the one connection
// the application hands it (not owned). Held in ConnectSupport by the
// "JSqlWork" entry of the "DataAccess" start-up slot.
//
// After each connect SetupSession reads the server's version and applies the
// session variables, each line "name=value" as SET @session.name = 'value'
// with the value escaped by the live connection; a name other than letters,
// digits, "_", "$" and "." raises, naming the line, before anything runs.
//
// Reconnect tries three times. A refused connection (client errors 2002 and
// 2003) warns and asks whether to end the program; with no attempt left, or
// on Yes, the program ends with exit code 1 (TerminateApplication). A
// Reconnect asked while one runs (from inside its own dialogs) returns at once.

#include "framework/data/JDBPersist.h"
#include "platform/data/MySQL.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class TJmSQLDataSetQuery;

class TSqlWork : public TConnectSupportPersist {
public:
  TSqlWork();
  ~TSqlWork() override;

  bool IsServerVersion5() override { return FServerVersion5; }
  void GetServerVersionText(QString &Text) override { Text = FServerVersionText; }
  void SetupSession() override;
  void EndTransaction(bool Commit) override;
  void StartTransaction() override;
  int64_t ExecSQL(const QString &SQL, bool ExecDirect) override;
  void SetConnection(TComponent *Connection) override;
  TMySQLConnection *GetConnection() override { return FConnection; }
  void FreeObject(QObject *&Object) override;
  TMySQLQuery *CreateQuery() override;
  TClientDataSet *CreateClientDataSet() override;
  TMySQLQuery *OpenQuery(const QString &SQL, const TParams *Params) override;
  TClientDataSet *OpenClientDataSet(const QString &SQL, const TParams *Params) override;
  int64_t ExecSQLText(const QString &SQL) override;
  void GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) override;
  // A statement that gives rows (SELECT, SHOW, DESCRIBE, EXPLAIN, WITH,
  // VALUES, TABLE) opens as a query in DataSet and answers its record count;
  // any other runs and answers the affected rows.
  int64_t ExecuteStatement(const QString &SQL, const TParams *Params, TDataSet *&DataSet) override;
  int GetDataPacket(const QString &SQL, QByteArray &Data) override;
  int GetXMLData(const QString &SQL, QString &Text) override;
  bool GetRow(const QString &SQL, Variant &Values, const TParams *Params) override;
  // The table's columns in order; the name is quoted as one identifier.
  void GetFieldNames(const QString &Table, TStrings *List) override;
  // The current database's tables and views; SystemTables adds nothing.
  void GetTableNames(TStrings *List, bool SystemTables) override;
  void SetDataSetSQL(TDataSet *DataSet, const QString &SQL) override;
  TStringList *GetSessionVariables() override { return FSessionVariables.get(); }
  double GetConnectionId() override { return FConnectionId; }
  void CheckConnection() override {}
  void Reconnect() override;

  // The texts of Reconnect's dialogs.
  static const QString LostWarningText, LostLeadText, StillLostLeadText, ClosingWarningText;
  // The question after a refused attempt, under its lead text.
  static QString ReconnectQuestion(const QString &Lead);

private:
  // Opens the connection once more; True when connected.
  bool ReopenConnection();

  // Forgets a connection destroyed by its owner.
  QPointer<TMySQLConnection> FConnection;
  std::unique_ptr<TJmSQLDataSetQuery> FQuery;
  std::unique_ptr<TStringList> FSessionVariables;
  bool FServerVersion5 = false;
  QString FServerVersionText;
  double FConnectionId = 0;
};

// The connection administration's set-up of a connection: it disconnects,
// takes the driver (DriverName, else the parameters' "DriverName"; only
// "MySQL" exists, another name raises naming it), copies Params into its
// parameters (unless they are the same list) and takes HostName, Port,
// Database, User_Name, Password, UnixSocket and CharacterSet from them. The
// Ini form also reads the driver's library names from the drivers file.
void SetConnectionDriverFromAdmin(TMySQLConnection *Connection, const QString &DriverName, const TStrings &Params);
void SetConnectionDriverFromIni(TMySQLConnection *Connection, const QString &DriverName, const TStrings &Params);

// The "JSqlWork" start-up routines: the service into ConnectSupport and out.
void SqlWorkInitialization();
void SqlWorkFinalization();
// Appends the "JSqlWork" entry to the "DataAccess" slot (after the shell's entries).
void InstallSqlWorkStartupUnit();
