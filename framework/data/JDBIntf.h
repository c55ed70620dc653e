#pragma once
// The data-access layer's interfaces and service variables: the stored layout
// of a data set's grid (ILayout, made by CreateLayout), locating records
// (IDBLocate, made by CreateDBLocate), the SQL work service (IConnectSupport in
// ConnectSupport), the busy cursor (IDBScreenApplication in DBScreenCursor) and
// the data-set dialogs (IDbGuiSupport in DbGuiSupport).
//
// Callers test a variable for nil and skip the call while it is empty, so the
// data layer runs before the layers that install the services. The "JDBIntf"
// entry of the "DataAccess" start-up slot installs the default locate factory;
// the "DBPersist" entry (JDBPersist.h) the default busy cursor.

#include "platform/data/DataSet.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class TAggFieldPropsCollection;
class TClientDataSet;
class TComponent;
class TDataSource;
class TFieldPropsCollection;
class TMySQLConnection;
class TMySQLQuery;
class TParams;
class TPersistentDataSetShell;
class TStringList;
class TStrings;

// ---- Layout of a data set's grid

class ILayout : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{340424E2-22FF-11D6-B676-E0E6F4887422}")
  virtual bool GetLayoutFlag() = 0;
  virtual void SetLayoutFlag(bool Value) = 0;
  // Takes the current layout from the bound data set.
  virtual void ReadFromDataSet() = 0;
  virtual void ApplyToDataSet() = 0;
  virtual void SetLayoutText(const QString &Text) = 0;
  virtual void GetLayoutText(QString &Text) = 0;
  virtual void SetDataSet(TDataSet *DataSet) = 0;
};

// A new layout over DataSet; empty until the layouts unit installs it.
extern std::function<std::shared_ptr<ILayout>(TDataSet *DataSet)> CreateLayout;

// ---- Locating records

class IDBLocate : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{CDC28AF5-C40C-4ABC-8513-52781D4615C0}")
  virtual TDataSet *GetDataSet() = 0;
  virtual bool GetOptionFlag() = 0;
  virtual void SetDataSet(TDataSet *DataSet) = 0;
  virtual void SetOptionFlag(bool Value) = 0;
  virtual bool Locate(const QString &FieldName, const Variant &Value, bool Exact, bool CaseSensitive) = 0;
  // Locate; when it fails, a bound open data set goes to its last record
  // (ToLast) or its first. The answer is Locate's.
  virtual bool LocateOrEdge(const QString &FieldName, const Variant &Value, bool ToLast, bool Exact,
                            bool CaseSensitive) = 0;
};

// The default locate service: binds nothing and finds nothing; the GUI
// services' locate object derives from it and keeps LocateOrEdge.
class TDBLocateObjectPersist : public IDBLocate {
public:
  TDataSet *GetDataSet() override { return nullptr; }
  bool GetOptionFlag() override { return true; }
  void SetDataSet(TDataSet *DataSet) override { (void)DataSet; }
  void SetOptionFlag(bool Value) override { (void)Value; }
  bool Locate(const QString &FieldName, const Variant &Value, bool Exact, bool CaseSensitive) override;
  bool LocateOrEdge(const QString &FieldName, const Variant &Value, bool ToLast, bool Exact,
                    bool CaseSensitive) override;
};

// A fresh locate object for each caller; the "JDBIntf" start-up entry installs
// CreateDBLocateObjectPersist, the GUI services replace it.
extern std::function<std::shared_ptr<IDBLocate>()> CreateDBLocate;
std::shared_ptr<IDBLocate> CreateDBLocateObjectPersist();

// ---- Constants of the data-access layer

// The rights phrases, indexes 0 to 5 (the right-denied message appends one).
extern const char *const RightsPhrases[6];
// The identifier of the stability check; nothing changes it.
extern QString StabilityCheckIdent;

// ---- SQL work service

// Everything the framework runs on the server goes through this service, over
// the one connection the application hands it. Queries and data sets it makes
// belong to the caller. Without a connection the operations that need one
// answer -1, nil or do nothing; the opens raise the platform's error.
class TConnectSupportPersist;
class IConnectSupport : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{B7BB9142-390D-11D7-B676-00304F0902E2}")
  // The server is 5.0 or later.
  virtual bool IsServerVersion5() = 0;
  virtual void GetServerVersionText(QString &Text) = 0;
  // Reads the server's version and applies the session variables.
  virtual void SetupSession() = 0;
  virtual void EndTransaction(bool Commit) = 0;
  virtual void StartTransaction() = 0;
  // The implementing object.
  virtual TConnectSupportPersist *GetObject() = 0;
  // The affected rows; -1 for an empty text or without a connected connection.
  virtual int64_t ExecSQL(const QString &SQL, bool ExecDirect) = 0;
  // A connection other than the current one becomes the service's; anything
  // that is no connection changes nothing.
  virtual void SetConnection(TComponent *Connection) = 0;
  virtual TMySQLConnection *GetConnection() = 0;
  // Frees Object and sets it to nil when it is not nil.
  virtual void FreeObject(QObject *&Object) = 0;
  virtual TMySQLQuery *CreateQuery() = 0;
  virtual TClientDataSet *CreateClientDataSet() = 0;
  // Made, given the statement and the parameters (nil: none) and opened.
  virtual TMySQLQuery *OpenQuery(const QString &SQL, const TParams *Params) = 0;
  virtual TClientDataSet *OpenClientDataSet(const QString &SQL, const TParams *Params) = 0;
  virtual int64_t ExecSQLText(const QString &SQL) = 0;
  // Value := the named field of the first row, Null when none.
  virtual void GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) = 0;
  // The connection's execute; DataSet gets a result set when the statement
  // gives one (the caller owns it). -1 without a connection.
  virtual int64_t ExecuteStatement(const QString &SQL, const TParams *Params, TDataSet *&DataSet) = 0;
  // A temporary client data set opened on SQL: its data packet, its record count.
  virtual int GetDataPacket(const QString &SQL, QByteArray &Data) = 0;
  virtual int GetXMLData(const QString &SQL, QString &Text) = 0;
  // Values := the first row's values as a variant array; False when there is none.
  virtual bool GetRow(const QString &SQL, Variant &Values, const TParams *Params) = 0;
  // GetValue that turns an error into False; True when the value is not Null.
  virtual bool TryGetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) = 0;
  // TryGetValue's value converted; '' or 0 without one.
  virtual QString GetValueAsText(const QString &SQL, const QString &FieldName, const TParams *Params) = 0;
  virtual double GetValueAsFloat(const QString &SQL, const QString &FieldName, const TParams *Params) = 0;
  virtual int64_t GetValueAsInt64(const QString &SQL, const QString &FieldName, const TParams *Params) = 0;
  virtual int GetValueAsInteger(const QString &SQL, const QString &FieldName, const TParams *Params) = 0;
  virtual TDateTime GetValueAsDateTime(const QString &SQL, const QString &FieldName, const TParams *Params) = 0;
  virtual void GetFieldNames(const QString &Table, TStrings *List) = 0;
  virtual void GetTableNames(TStrings *List, bool SystemTables) = 0;
  // Record locks through a time-stamp column (0: free).
  virtual int64_t UnlockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                               const Variant &KeyValue) = 0;
  virtual int64_t LockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                             const Variant &KeyValue) = 0;
  virtual bool IsRecordLocked(const QString &Table, const QString &KeyField, const QString &LockField,
                              const Variant &KeyValue) = 0;
  virtual bool TryLockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                             const Variant &KeyValue) = 0;
  virtual int64_t ReleaseStaleLocks(const QString &Table, const QString &LockField, int Age) = 0;
  // The statement a data set opens, set the way its kind takes it.
  virtual void SetDataSetSQL(TDataSet *DataSet, const QString &SQL) = 0;
  // Lines "name=value" applied by SetupSession; callers fill it before connecting.
  virtual TStringList *GetSessionVariables() = 0;
  virtual double GetConnectionId() = 0;
  virtual void CheckConnection() = 0;
  // Recovers a lost connection, or ends the program.
  virtual void Reconnect() = 0;
};

extern std::shared_ptr<IConnectSupport> ConnectSupport;

// ---- Busy cursor

enum class TDBCursorKind : int { Default = 0, HourGlass = 1, SQLWait = 2, Other = 3 };

class IDBScreenApplication : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{11140680-248E-11D7-B676-00304F0902E2}")
  virtual TDBCursorKind GetCursor() = 0;
  virtual void SetCursor(TDBCursorKind Kind) = 0;
  virtual void BeginBusy(TDBCursorKind Kind) = 0;
  virtual void EndBusy() = 0;
  virtual void ResetCursor() = 0;
};

extern std::shared_ptr<IDBScreenApplication> DBScreenCursor;

// ---- Data-set dialogs

// The data layer and the data-aware controls open no windows of their own;
// they call this service, skipping the call while DbGuiSupport is unset.
// Dialogs answer True when the user confirmed. The numbered arguments A, B, C
// of the record choices pass unchanged to the record-choice dialogs.
class IDbGuiSupport : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{8A151A03-075D-11D6-B676-444553540000}")
  virtual bool FindRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                          int Top) = 0;
  virtual bool SearchRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                            int Top) = 0;
  // Finds a record of Lookup and copies its LookupKeyField into Target's TargetField.
  virtual bool FindAndCopyValue(TDataSet *Target, TDataSet *Lookup, const QString &TargetField,
                                const QString &LookupKeyField, const QString &FieldName, const QString &Text) = 0;
  // Questions: 6 Yes, 7 No, 2 Cancel.
  virtual int AskCancelChanges() = 0;
  virtual int AskSaveChanges() = 0;
  virtual int AskPostChanges() = 0;
  // Shows the error of a data-layer code, then cancels the caller's operation.
  virtual void ShowDatabaseError(int ErrorCode, const QString &ExtraText) = 0;
  virtual bool ChooseRecordFromDataSet(const QString &Caption, TDataSet *DataSet, int A, int B, int C,
                                       const QString &Text) = 0;
  virtual bool ChooseRecord(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                            const QString &Text) = 0;
  virtual bool EditRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                           const QString &Text) = 0;
  virtual bool ChooseCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                                    const QString &Text) = 0;
  virtual bool EditCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                                  const QString &WritableText, int C, const QString &Text) = 0;
  // One of the data set's rows; Fields a ";"-list of the columns shown.
  virtual bool ChooseOneOfRecords(const QString &Caption, TDataSet *DataSet, const QString &Fields) = 0;
  // The record window, nil when none was made.
  virtual QObject *ShowRecordView(TDataSource *DataSource, TComponent *Owner) = 0;
  virtual bool SortDialog(TDataSet *DataSet) = 0;
  // The field-properties dialog over a layout's field and aggregate collections.
  virtual bool FieldPropsDialog(TDataSet *DataSet, TFieldPropsCollection *Fields,
                                TAggFieldPropsCollection *Aggregates) = 0;
  virtual bool ChooseRecordFromComponent(TDataSet *DataSet, const QString &Caption, int A, int B) = 0;
  virtual bool ChooseRecordFromComponentEx(TDataSet *DataSet, const QString &Caption, int A, int B, int C) = 0;
  // A record choice on the shell that answers the chosen key in Value.
  virtual bool ChooseShellValue(TPersistentDataSetShell *Shell, Variant &Value, const QString &Caption,
                                const QString &Text) = 0;
  // The same, writing the chosen key into Field.
  virtual bool ChooseShellFieldValue(TPersistentDataSetShell *Shell, TField *Field, const QString &Caption,
                                     const QString &Text) = 0;
};

extern std::shared_ptr<IDbGuiSupport> DbGuiSupport;

// The "JDBIntf" start-up routines: the default locate factory in, and out.
void JDBIntfInitialization();
void JDBIntfFinalization();
