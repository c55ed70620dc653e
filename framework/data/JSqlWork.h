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
// Reconnect tries at once, then again after each wait of ReconnectWaits
// (0.5 s, 1 s, 2 s), under a progress window whose Cancel ends the attempts.
// When the server cannot be reached it raises EConnectionLost: the changes
// not yet saved stay, and the next save or refresh tries again. The program
// never ends by itself while a data set holds such changes; with none
// pending the user is asked whether to end it, and only Yes ends it (exit
// code 1, TerminateApplication). A Reconnect asked while one runs (from
// inside its own dialogs) returns at once.

#include "framework/data/JDBPersist.h"
#include "platform/data/MySQL.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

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

  // The waits, in milliseconds, before the attempts after the first.
  std::vector<int> ReconnectWaits = {500, 1000, 2000};
  // Waits Ms before attempt Attempt (1-based, of Attempts); False: the user
  // cancelled. Empty: the progress window's wait, which processes messages.
  std::function<bool(int Attempt, int Attempts, int Ms)> ReconnectWait;

  // The texts of Reconnect's dialogs.
  static const QString LostLeadText, StillLostLeadText;
  // The question, with nothing pending, whether to end the program.
  static QString ReconnectQuestion(const QString &Lead);
  // The progress window's text before an attempt.
  static QString ReconnectProgressText(int Attempt, int Attempts);
  // The error of a failed reconnection, with changes pending or not.
  static QString ConnectionLostText(const QString &Reason, bool ChangesPending);
  static const QString ReconnectCancelledText;

private:
  // Opens the connection once more; True when connected.
  bool ReopenConnection();
  bool WaitBeforeAttempt(int Attempt, int Attempts, int Ms);
  // The attempts, the waits between them under the progress window; True
  // when connected, else the last error (or Cancelled).
  bool ReconnectAttempts(QString &LastError, int &LastCode, bool &Cancelled);

  // Forgets a connection destroyed by its owner.
  QPointer<TMySQLConnection> FConnection;
  std::unique_ptr<TJmSQLDataSetQuery> FQuery;
  std::unique_ptr<TStringList> FSessionVariables;
  bool FServerVersion5 = false;
  QString FServerVersionText;
  double FConnectionId = 0;
  // Reconnections that failed since the last that worked.
  int FFailedReconnects = 0;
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
