/*
 * Statements reach ExecSQL, ExecSQLText or GetValue, which append the text to Log before they look
 * at the connection, so a test sees it even when nothing runs. Queries made by CreateQuery and
 * OpenQuery use the same FConnection but leave no entry in Log. The connection is borrowed:
 * SetConnection may swap it, and no destructor here frees it.
 */
#pragma once
// A small SQL work service for tests: statements and single values over a
// TMySQLConnection (nil: none, every statement answers 0 or Null), each text
// recorded in Log. The operations the tests do not need answer their neutral
// values.

#include "framework/data/JDBPersist.h"
#include "platform/data/MySQL.h"

#include <QStringList>
#include <memory>

class TTestConnectSupport : public TConnectSupportPersist {
public:
  explicit TTestConnectSupport(TMySQLConnection *Connection = nullptr) : FConnection(Connection) {}

  QStringList Log;

  int64_t ExecSQL(const QString &SQL, bool ExecDirect) override {
    (void)ExecDirect;
    Log << SQL;
    // Empty text or no connection gives -1 here, while ExecSQLText gives 0 without a connection.
    // ExecuteStatement passes through this method and so answers -1 as well.
    if (SQL.isEmpty() || !FConnection)
      return -1;
    return FConnection->ExecSQL(SQL);
  }
  int64_t ExecSQLText(const QString &SQL) override {
    Log << SQL;
    return FConnection ? FConnection->ExecSQL(SQL) : 0;
  }
  void GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) override {
    (void)Params;
    Log << SQL;
    // Null is set first, so a missing connection, an unknown field and an empty result all leave
    // the same answer.
    Value = Null();
    if (!FConnection)
      return;
    TMySQLQuery Query;
    Query.SetConnection(FConnection);
    Query.SetSQL(SQL);
    Query.Open();
    if (TField *F = Query.FindField(FieldName); F && !Query.IsEmpty())
      Value = F->Value();
  }
  bool IsServerVersion5() override { return true; }
  void GetServerVersionText(QString &Text) override { Text.clear(); }
  void SetupSession() override {}
  void EndTransaction(bool) override {}
  void StartTransaction() override {}
  void SetConnection(TComponent *Connection) override {
    // The cast gives null for a component of another class, and then the present connection stays.
    if (auto *C = qobject_cast<TMySQLConnection *>(Connection))
      FConnection = C;
  }
  TMySQLConnection *GetConnection() override { return FConnection; }
  void FreeObject(QObject *&Object) override {
    delete Object;
    Object = nullptr;
  }
  TMySQLQuery *CreateQuery() override {
    // The query gets no parent here, so whoever asked for it has to free it.
    auto *Q = new TMySQLQuery;
    Q->SetConnection(FConnection);
    return Q;
  }
  TClientDataSet *CreateClientDataSet() override { return nullptr; }
  TMySQLQuery *OpenQuery(const QString &SQL, const TParams *) override {
    TMySQLQuery *Q = CreateQuery();
    Q->SetSQL(SQL);
    Q->Open();
    return Q;
  }
  TClientDataSet *OpenClientDataSet(const QString &, const TParams *) override { return nullptr; }
  int64_t ExecuteStatement(const QString &SQL, const TParams *, TDataSet *&DataSet) override {
    DataSet = nullptr;
    return ExecSQL(SQL, false);
  }
  int GetDataPacket(const QString &, QByteArray &Data) override {
    Data.clear();
    return 0;
  }
  int GetXMLData(const QString &, QString &Text) override {
    Text.clear();
    return 0;
  }
  void GetFieldNames(const QString &, TStrings *) override {}
  void GetTableNames(TStrings *, bool) override {}
  TStringList *GetSessionVariables() override { return nullptr; }
  double GetConnectionId() override { return 0; }
  void CheckConnection() override {}
  void Reconnect() override {}

private:
  TMySQLConnection *FConnection;
};
