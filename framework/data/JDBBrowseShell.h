#pragma once
// The browse shell: the shell of every list view. It keeps a base statement,
// splices the active filters into it, asks for filters before opening,
// refreshes fully or only the rows changed since the largest time stamp it
// has seen, opens its data set for one record operation under the user's
// rights, saves and cancels with events and notices to a host window, and
// sets a record-status column on the server.
//
// The statement it opens is marked at its end with comments the server log
// shows: where the filters went, the user, the program's version and the data
// set's name. Texts put into those comments have every "*/" broken up, so no
// name can end the comment early and smuggle SQL in.

#include "framework/data/JBrowseIntf.h"
#include "framework/data/JDataSetShell.h"
#include "platform/rtl/DateTime.h"

#include <QEvent>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TArrayIN;
class TFilterCollection;
class TFilterConteners;
class TParams;

// The record operation a shell is opened for.
enum class TRecordKind : uint8_t { None = 0, Delete = 1, Edit = 2, Insert = 3, Other = 4 };

// How the statement stands against its base: taken as it is, reset to the
// base, filters applied, or reset and then filters applied.
enum class TSQLState : uint8_t { Base = 0, Reset = 1, Filtered = 2, ResetFiltered = 3 };

// The notices a shell sends its host window and OnNotify.
enum class TShellMessage : int { RefreshStart = 1844, RefreshEnd = 1545, SaveStart = 1547, SaveEnd = 1548 };

// Which notices are sent: the refresh pair, the save-and-cancel pair.
enum TShellNotifyFlag : uint8_t { snfRefresh = 1, snfSaveCancel = 2 };

// RefreshByMode's modes (the client shell adds more).
enum class TRefreshMode : int { ReopenKeepingKey = 0, RefreshKeepingKey = 1, WithMaxTime = 2, CurrentRecord = 3, KeyLists = 4 };

// ExecuteNavigation's command codes.
enum class TNavigationCode : int {
  First = 0,
  Prior = 1,
  Next = 2,
  Last = 3,
  Edit = 5,
  Append = 6,
  Delete = 7,
  Cancel = 8,
  Post = 9,
  Refresh = 11,
  ToggleFiltered = 13,
  Reserved17 = 17,
  Reserved18 = 18,
  Undo = 19
};

class TPersistentDataSetBrowseShell;

// A notice as a Qt event to the host window: its number (the event's type is
// ShellNotifyEventType) and the shell that sent it.
class TShellNotifyEvent : public QEvent {
public:
  static constexpr QEvent::Type ShellNotifyEventType = QEvent::Type(QEvent::User + 1844);
  TShellNotifyEvent(TShellMessage Message, TPersistentDataSetBrowseShell *Shell)
      : QEvent(ShellNotifyEventType), FMessage(Message), FShell(Shell) {}
  TShellMessage Message() const { return FMessage; }
  TPersistentDataSetBrowseShell *Shell() const { return FShell; }

private:
  TShellMessage FMessage;
  TPersistentDataSetBrowseShell *FShell;
};

// What a list view shows of its data set.
struct TDataSetInfo {
  QString Caption;
  int RecordCount = 0;
  QString CountFormat; // "Liczba pozycji %d", taken once
  QString CountText;
  QString Description;
};

class TPersistentDataSetBrowseShell : public TPersistentDataSetShell, public IDataSetBrowseShell {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TPersistentDataSetBrowseShell(TComponent *AOwner = nullptr);
  ~TPersistentDataSetBrowseShell() override;

  using TShellEvent = std::function<void(QObject *Sender)>;
  using TRecordOperationEvent = std::function<void(QObject *Sender, TRecordKind Operation)>;
  using TFilterDialogEvent = std::function<void(QObject *Sender, int &Result)>;
  using TNotifyMessageEvent = std::function<void(QObject *Sender, TShellMessage Message)>;

  // ---- State
  int RefreshMode = 0;
  bool SuppressFilterDialog = false;
  // The filter sets whose active conditions are spliced into the statement;
  // handed to the filter editor, saved to the profile after its dialog when
  // the container asks for it.
  TFilterConteners *FilterContainer = nullptr;
  bool Cancelled = false;
  bool AskFiltersOnRecordOp = false;
  QString BaseSQL;
  bool SaveRefused = false;
  TShellEvent OnAfterSave, OnBeforeSave, OnAfterCancel, OnBeforeCancel;
  QPointer<QObject> NotifyWindow;
  int LastSaveResult = 0;
  bool Saved = true;
  int SavedChangesTotal = 0;
  TRecordKind RecordOperation = TRecordKind::None;
  uint8_t NotifyFlags = 0;
  TRecordOperationEvent OnAfterRecordOperation, OnBeforeRecordOperation;
  QPointer<TPersistentDataSetBrowseShell> MasterShell;
  QString DefaultSortField;
  TDateTime MaxTime = 0;
  QString TimeField; // optionally "alias.column"
  TFilterDialogEvent OnFilterDialog;
  QString MasterLinkField;
  QString StatusField;
  bool StatusNotZero = false;
  QString RightName;
  int ActivityIdent = 0;
  bool CloseInnerAfterOpen = true;
  bool RefreshAskFilters = false;
  TNotifyMessageEvent OnNotify;
  bool Opening = false;
  bool NewKeyOnInsert = true;
  QPointer<QObject> FilterEditorOwner; // asked first for IFiltersEditor
  int ExternalRight = -1;              // level used without RightName; -1: no check
  bool AutoOpen = true;
  bool RestrictToKey = true;
  TSQLState SQLState = TSQLState::Base;
  QString LastOpenedSQL;
  bool NoFilterWarning = false;
  Variant LastKey;

  // ---- Listeners (receive "REFRESH" through IGUIPresent)
  void AddListener(TComponent *Listener);
  void RemoveListener(TComponent *Listener);
  const std::vector<TComponent *> &Listeners() const { return FListeners; }

  // ---- Notices
  void SendNotify(TShellMessage Message);
  void NotifyListeners(const QString &Text);

  // ---- Descriptions
  static void GetDataSetInfo(TDataSet *DataSet, TDataSetInfo &Info);
  static void GetSortDescription(TDataSet *DataSet, const QString &FieldNames, bool Ascending, QString &Text);
  void DescribeDataSet(TDataSet *DataSet, const QString &FieldNames, bool Ascending, TDataSetInfo &Info);

  // ---- Incremental refresh
  void ResetMaxTime();
  // MaxTime := the server's largest value of the time column (kept on an error).
  void ComputeMaxTime();
  // The condition of the rows changed since MaxTime (">=": rows changed later
  // in the same second count too).
  QString TimeCondition() const;
  // MaxTime raised to the largest time value of the data set's records.
  void ComputeMaxTimeLocally();
  // The time column's name as a field of the data set ('' without one).
  QString TimeFieldName() const;
  bool HasTimeField() const;
  // The statement to open equals the last one opened (before its markers)
  // and the data set has the time field.
  bool SQLUnchanged() const;

  // ---- IDataSetBrowseShell
  void GetEmptyKeyValue(Variant &Value) override { Value = 0; }
  void RightsChanged(QObject *Sender, const QString &Event, const Variant &Param, bool &Handled) override;

  // ---- The browse column of the family's operations
  virtual void RightsRefreshBefore() {}
  virtual void RightsRefreshAfter() {}
  virtual void SetMasterShell(TPersistentDataSetBrowseShell *Shell) { MasterShell = Shell; }
  virtual int GetChangeCount() { return 0; }
  virtual void NewKeyValue(Variant &Value) { Value = QString(); }
  virtual QString GetSortField() { return QString(); }
  virtual void SortByFields(const QString &Fields) { (void)Fields; }
  // -1 for a read-only shell, else ApplyUpdates.
  virtual int ApplyChecked(int MaxErrors);
  virtual void CancelChanges();
  virtual bool CanSave() { return !ReadOnly; }
  virtual void AfterSave() {}
  virtual void AfterCancel() {}
  virtual void ExecuteNavigation(TNavigationCode Code, bool &Handled);
  virtual int ExecuteSQLWithParams() { return 0; }
  virtual void DoBeforeRecordOperation();
  virtual void DoAfterRecordOperation();
  virtual QString GetFilterDescription();
  // The key lists are read by the client shell's KeyLists mode only.
  virtual void RefreshByMode(int Mode, const TArrayIN *First = nullptr, const TArrayIN *Second = nullptr,
                             const TArrayIN *Third = nullptr);
  virtual bool RefreshRecords(const TArrayIN *Keys) {
    (void)Keys;
    return GetDataSet() && GetDataSet()->Active();
  }
  virtual void RefreshRecordFromServer(const Variant &Key) { (void)Key; }
  virtual void RefreshCurrentRecord(const Variant &Key) { (void)Key; }
  // Through the inner data set's provider when one is bound, else the SQL
  // work service's ExecSQLText; -1 without either. DataSet gets no rows here.
  virtual int64_t ExecSQL(const QString &Text, const TParams *Params, TDataSet *&DataSet);
  // UPDATE of StatusField for the record of Key (the current one when Key has
  // no value); True when a row changed, False on a server error.
  virtual bool SetRecordStatus(const Variant &Key, int Status);
  virtual bool CanSetRecordStatus() { return true; }
  virtual void RefreshWithMaxTime() {}
  virtual void BindDataSet(TDataSet *DataSet, TDataSet *InnerSQLDataSet, TKeyMode KeyMode, const QString &TableAlias,
                           const QString &KeyFieldNames);
  virtual QString GetMasterLinkCondition();
  virtual QString GetBaseSQL();
  virtual void RefreshKeepingKey();
  virtual void ReopenKeepingKey();
  virtual void OpenIfClosed();
  virtual void Reopen() { Refresh(false); }
  virtual void Refresh(bool AskFilters);
  virtual void SetRefreshMode(int Value, bool RefreshNow);
  virtual int GetRefreshMode() { return RefreshMode; }
  // 0 accepted, -1 cancelled.
  virtual int ShowFilterDialog();
  virtual void ResetSQLToBase();
  virtual void ApplyFiltersToSQL();
  virtual void OpenChecked();
  virtual void ExecuteBeforeOpenSQL();
  virtual QString GetBeforeOpenSQL() { return QString(); }
  virtual QString AddFiltersToSQL(const QString &Text);
  virtual void CloseIfAuto();
  virtual void OpenIfAuto();
  virtual bool OpenForRecord(const Variant &Key, TRecordKind Kind);
  virtual void PrepareRecordKey(const Variant &Key) { (void)Key; }
  virtual int Save(int MaxErrors);
  virtual int ApplyUpdates(int MaxErrors) {
    (void)MaxErrors;
    return 0;
  }
  virtual void UndoLastChange() {}
  virtual void ReservedNavigation17() {}
  virtual void ReservedNavigation18() {}
  virtual void CancelChangesWithEvents();
  virtual void CancelUpdates() {}
  virtual QString GetTableNameFromSQL2(const QString &Text) { return GetTableNameFromSQL(Text); }
  virtual void BuildNeighbourCondition(const QString &Alias, int Distance, QString &Cond, const QString &Operator);
  // False: the current record is not the user's own.
  virtual bool IsOwnRecord() { return false; }

  // Adds the comment markers, then the base open.
  void OpenSQL(const QString &Text) override;

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  QString MarkedSQL(const QString &Text) const;
  void KeepLocatedKey(const Variant &Key);
  QString TimeColumn() const;

  std::vector<TComponent *> FListeners;
};

// Text for an SQL comment: every "*/" broken up as "* /".
QString SQLCommentText(const QString &Text);
// The file the statement is written to while a debugger is attached:
// "_DataSetBrowseShellSql.txt" in the private temporary folder.
QString BrowseShellDebugFileName();
