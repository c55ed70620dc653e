#pragma once
// The browse shell over a client data set: it hears the framework client data
// set's events, applies and cancels its cached updates, fetches in packets with
// a limit (asking whether to fetch the rest when the limit was reached),
// re-reads single records or lists of records from the server, and refreshes
// only the rows changed since the largest time stamp it has seen.
//
// No refresh throws away changes the user has not applied: a row with pending
// changes (edited, inserted or deleted) is left as it is, and the incremental
// refresh does not reload fully while changes are pending. Rows are re-read
// through a query of their own on the data set's connection, so the data set's
// own cursor (and the packets it has still to fetch) stays as it was. The
// incremental refresh reads the changed rows before it touches the local ones:
// a read that fails leaves the rows and the high-water time stamp as they were.
//
// An open that fails is never silent: the shell carries the error of its data
// set (which keeps a failed open to itself) as of one thrown, and when it
// absorbs the error it tells the user.
//
// Clone shells (TCloneLinks) show the same rows through cursors of their own:
// they open and close with this shell's data set, and what they post is
// applied or cancelled with this shell's own changes.

#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JDBClient.h"

#include <QSet>
#include <memory>
#include <optional>

class TAggLinkFieldList;
class TArrayIN;
class TCloneLinks;
class TMySQLConnection;

// What the client shell offers beyond the browse shell; its four operations
// are hooks with defaults that nothing in this program asks for yet.
class IClientDataSetBrowseShell : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{E0E8786D-7E65-432B-92FE-6FF2245C8BE1}")
  virtual int GetClientOption() = 0;       // -1
  virtual QString GetClientText() = 0;     // ''
  virtual int GetClientLevel() = 0;        // -1
  virtual void ClientNotification() = 0;   // nothing
};

// The operations written to the operation log.
enum class TLogOperation : int { Create = 2, Edit = 3, Delete = 4, Access = 5 };

// The log of record operations; nothing installs one in this program, so
// logging is skipped while OperationLog is empty.
class IOperationLog : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{6C3A1F52-8E0B-4D7C-9A41-2F5B7D9E0C13}")
  virtual void LogOperation(int Activity, TLogOperation Operation, const QString &TableName, const QString &Text,
                            const QString &Identity) = 0;
  virtual void LogAccess(int Activity, TLogOperation Operation, const QString &TableName, TDataSet *DataSet,
                         const QString &Identity) = 0;
};

extern std::shared_ptr<IOperationLog> OperationLog;

// The texts of the packet-limit question and of an update error.
QString PacketLimitQuestion(int Limit);
// Record names the record by its key ("id = 4"; "" : not named).
QString UpdateErrorText(TUpdateKind Kind, const QString &ProviderName, int ErrorCode, const QString &Record = {});

class TClientDataSetBrowseShell : public TPersistentDataSetBrowseShell,
                                  public IClientDataSetBrowseShell,
                                  public TClientShellReceiver {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TClientDataSetBrowseShell(TComponent *AOwner = nullptr);
  ~TClientDataSetBrowseShell() override;

  // ---- State
  Variant LastKeyValue;
  bool LogChanges = true; // copied to the data set after every open
  bool LogActivity = false;
  int PacketLimit = -1;   // -1: no limit
  QString SavedIndex;
  bool SavedIndexIsName = false;
  QString IdentityField;
  QString LastKeyText;
  TArrayIN *ModifiedKeys() const { return FModifiedKeys.get(); }
  TArrayIN *InsertedKeys() const { return FInsertedKeys.get(); }
  TArrayIN *DeletedKeys() const { return FDeletedKeys.get(); }
  TAggLinkFieldList *AggLinkFields() const { return FAggLinkFields.get(); }

  TClientDataSet *ClientDataSet() const;
  TJClientDataSet *JClientDataSet() const;

  // ---- IClientDataSetBrowseShell
  int GetClientOption() override { return -1; }
  QString GetClientText() override { return QString(); }
  int GetClientLevel() override { return -1; }
  void ClientNotification() override {}

  // ---- The data-set shell's operations
  void DetachDataSet(TDataSet *DataSet) override;
  void AttachDataSet(TDataSet *DataSet) override;
  void AfterDataSetBound() override;
  void SetSQL(const QString &Text) override;
  QString GetSQLText() override;
  void SetSQLText(const QString &Text) override;
  bool GetProviderEOF() override;
  void SetProviderEOF(bool Value) override;
  TField *GetIndexField(int Index) override;
  void SetIndexField(int Index, TField *Field) override;
  QString GetInnerSQLText() override;
  void EndUpdate() override;
  void BeginUpdate() override;
  void Open() override;
  void Close() override;
  // Master (a client shell) becomes this shell's clone master; nil leaves the
  // master this shell had. Another kind of shell raises EDatabaseError.
  void AttachClone(TPersistentDataSetShell *Master) override;
  TPersistentDataSetShell *GetCloneMaster() override;
  void RefreshRecord() override;
  void RevertRecord() override;
  // The browse shell's open; a failure, thrown or kept by the data set, is
  // carried in LastErrorCode/LastErrorText and raised (AbsorbOpenErrors off)
  // or told to the user.
  void OpenSQL(const QString &Text) override;
  // The text the user reads above a failed open's error.
  QString OpenErrorText() const;
  void SetIndexFieldNames(const QString &Names) override;
  bool FindKey(const std::vector<Variant> &Values) override;
  // Cancel, then post: first on every clone, then on this shell's data set.
  // A clone's failure stops the loop; a failed cancel is not raised, a failed
  // post is, once this shell's own edit is posted (a save must not report a
  // clone's refused edit as saved).
  void CancelEdits() override;
  void PostEdits() override;
  int FetchNextPacket() override;
  void SaveIndex() override;
  void RestoreIndex() override;

  // ---- The browse shell's operations
  int GetChangeCount() override;
  void NewKeyValue(Variant &Value) override;
  QString GetSortField() override;
  void SortByFields(const QString &Fields) override;
  int ApplyChecked(int MaxErrors) override;
  bool CanSave() override;
  void DoAfterRecordOperation() override;
  void RefreshByMode(int Mode, const TArrayIN *First = nullptr, const TArrayIN *Second = nullptr,
                     const TArrayIN *Third = nullptr) override;
  bool RefreshRecords(const TArrayIN *Keys) override;
  void RefreshRecordFromServer(const Variant &Key) override;
  void RefreshCurrentRecord(const Variant &Key) override;
  bool SetRecordStatus(const Variant &Key, int Status) override;
  void RefreshWithMaxTime() override;
  void OpenChecked() override;
  int ApplyUpdates(int MaxErrors) override;
  void UndoLastChange() override;
  // Cancels the clones' and this shell's edits first: an edit left open in a
  // clone would otherwise write a cancelled change back when posted.
  void CancelUpdates() override;

  // ---- The client column
  // Mode 4 of RefreshByMode: the rows of all three lists go, then those of
  // Third and Second are read again (First's stay removed).
  void ApplyKeyLists(const TArrayIN *First, const TArrayIN *Second, const TArrayIN *Third);
  // Fills the three key lists from the pending changes (single key field only).
  void CollectChangedKeys();
  // Reads the keys the time condition gives and the changed rows, then
  // replaces the local rows of those keys by the rows read. An error is
  // raised before any local row changed. Answers the rows read.
  int RefreshChangedRows();
  virtual void LogRecordOperation();
  virtual void LogRecordAccess();
  virtual Variant GetRecordIdentity();
  void CloneCursorFrom(TClientDataSet *Source, bool Reset, bool KeepSettings);
  // The clone links: this shell's clones, or its master.
  TCloneLinks *CloneLinks() const { return FCloneLinks; }
  // Hooks of descendants: after the master opened or closed this clone, and
  // after a clone joined this master.
  virtual void CloneSynchronized() {}
  virtual void CloneAttached() {}
  virtual void RestoreLastKey();
  virtual void RememberLastKey();
  virtual void LocateLastKey();
  // The list view's description with the sort agent's current sort.
  void UpdateDataSetDescription(TDataSetInfo &Info);

  // ---- TClientShellReceiver
  // Open and close reach the clones.
  void ShellAfterClose(TDataSet *DataSet) override;
  void ShellBeforeOpen(TDataSet *DataSet) override { (void)DataSet; }
  void ShellBeforeInsert(TDataSet *DataSet) override { (void)DataSet; }
  void ShellNewRecord(TDataSet *DataSet) override { (void)DataSet; }
  void ShellAfterInsert(TDataSet *DataSet) override { (void)DataSet; }
  void ShellAfterOpen(TDataSet *DataSet) override;
  void ShellAfterPost(TDataSet *DataSet) override { (void)DataSet; }
  void ShellBeforePost(TDataSet *DataSet) override { (void)DataSet; }
  void ShellAfterDelete(TDataSet *DataSet) override { (void)DataSet; }
  void ShellBeforeDelete(TDataSet *DataSet) override { (void)DataSet; }
  void ShellAfterScroll(TDataSet *DataSet) override { (void)DataSet; }
  void ShellCalcFields(TDataSet *DataSet) override { (void)DataSet; }
  bool ShellCanPost(TDataSet *DataSet) override {
    (void)DataSet;
    return true;
  }
  void ReportUpdateError(TDataSetProvider *Provider, TClientDataSet *DeltaDS, EUpdateError &E, TUpdateKind UpdateKind,
                         TResolverResponse &Response) override;
  // Names the record by its key, and keeps the first one's key for
  // UpdateErrorCount, which puts the cursor on it after the save.
  void UpdateErrorCount(int Count) override;

private:
  // The key of the first record the running save could not write.
  std::optional<Variant> FConflict;
  TMySQLConnection *InnerConnection() const;
  // Keys (as texts) of the rows with pending changes.
  QSet<QString> PendingKeys() const;
  QString KeyText(TDataSet *DataSet) const;
  QString KeyTextOf(const Variant &Key) const;
  Variant GetKeyValueOf(TDataSet *DataSet) const;
  // Deletes the local, unchanged row of Key (the change log must be off).
  void DeleteLocalRow(const Variant &Key, bool UseFindKey);
  // Opens Statement, replaces the local rows of its keys by its rows; rows
  // with pending changes are kept. Answers the rows read.
  int FetchRows(const QString &Statement, const QSet<QString> &Pending, bool UseFindKey);
  // Replaces the local rows of Keys (single-field key values; nil: none) and
  // of Rows' keys by Rows' rows; rows with pending changes stay. Answers the
  // rows added.
  int SwapRows(TDataSet *Keys, TDataSet &Rows, const QSet<QString> &Pending, bool UseFindKey);
  // After a save the server committed although its answer was lost: the
  // saved rows as the server holds them now (rows not read stay).
  void RereadSavedRows();
  int FetchKey(const Variant &Key, const QSet<QString> &Pending);
  void AskForAllPackets();

  std::unique_ptr<TArrayIN> FModifiedKeys, FInsertedKeys, FDeletedKeys;
  std::unique_ptr<TAggLinkFieldList> FAggLinkFields;
  TCloneLinks *FCloneLinks = nullptr; // owned as a child component
};

// A data packet held in a text ('' does nothing), and the data set's XML data
// packet as a text.
void LoadClientDataSetFromText(TClientDataSet *DataSet, const QString &Text);
QString SaveClientDataSetToText(TClientDataSet *DataSet);
// Asks the framework client data set of Field to choose a value for it.
void InvokeChoiceForField(TField *Field);
