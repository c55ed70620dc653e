#pragma once
// The shell through which every framework view works on one data set: it holds
// the data set, the statement that opens it, its key fields, a sort agent, the
// checked records, the record-tag tool, local filters and server-lookup fields,
// and offers opening, refreshing, positions, record checking and key searches.
// The browse shells derive from it; the virtual operations below are the ones
// the whole family refines. Without a data set every operation does nothing and
// answers nil, False or ''; IsEof answers True.
//
// The shell watches its data set and linked component: a data set that is
// destroyed unbinds itself, a linked component becomes nil.

#include "framework/core/JClasses.h"
#include "framework/data/JDBUtils.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TArrayIN;
class TDBSortAgent;
class TLocalFilterPersist;
class TLokupFieldsFromServerList;
class TLookupFieldFromServer;
class TTagShellTool;

// How CheckRecord and its kin tell a record: through the tag field (Tag), by its
// key value (Key), by its bookmark's text (Bookmark), or by the value of a
// named field (Field).
enum class TCheckMode : int { Tag = 0, Key = 1, Bookmark = 2, Field = 3 };

// How a key condition compares: "=", or ">=" (FromKey); NewKey: a new record
// gets a fresh key value and deleting is not offered.
enum class TKeyMode : uint8_t { Equal = 0, FromKey = 1, NewKey = 2 };

class TPersistentDataSetShell : public TJmInterfacedComponent {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TPersistentDataSetShell(TComponent *AOwner = nullptr);
  ~TPersistentDataSetShell() override;

  // ---- State
  QString TableAlias;
  QString KeyFieldNames; // a key field or ";"-separated key fields
  QString SQL;           // the statement the shell opens
  TDataSet *InnerSQLDataSet = nullptr;
  bool RebuildFieldsOnOpen = true;
  TKeyMode KeyMode = TKeyMode::Equal;
  bool UseInnerSQLDataSet = true;
  QString TagFieldName; // numeric field of the tag tool; '' switches tagging off
  bool DeleteAllowed = false;
  bool ReadOnly = false;
  QString TagTableName; // computed on first use
  bool AbsorbOpenErrors = true;
  int LastErrorCode = 0;
  QString LastErrorText;
  TPersistentDataSetShell *OwnerShell = nullptr;
  QString SavedBookmark;
  bool SavedAutoCalc = false;
  bool AutoCalcSaved = false;

  TArrayIN *CheckedValues() const { return FCheckedValues.get(); }
  TTagShellTool *TagTool() const { return FTagTool; }
  TDBSortAgent *SortAgent() const { return FSortAgent.get(); }
  TLokupFieldsFromServerList *ServerLookups() const { return FServerLookups.get(); }
  QObject *Helper() const { return FHelper; }
  TComponent *LinkedComponent() const { return FLinkedComponent; }
  void SetLinkedComponent(TComponent *Value);
  // The local filters that joined the shell, in the order they joined.
  const std::vector<TLocalFilterPersist *> &LocalFilters() const { return FLocalFilters; }
  void AddLocalFilter(TLocalFilterPersist *Filter);
  void RemoveLocalFilter(TLocalFilterPersist *Filter);

  // ---- Binding
  TDataSet *GetDataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);

  // ---- Navigation and fields
  void First();
  void Next();
  void Prior();
  bool IsEof() const;
  bool HasRecords() const;
  void Edit();
  TField *FieldByName(const QString &Name) const;
  TField *FindField(const QString &Name) const;

  // ---- Positions
  // Disables the controls, optionally switches AutoCalcFields off (remembering
  // its value once) and keeps and answers the bookmark as hexadecimal text.
  QString SavePosition(bool SwitchOffAutoCalc);
  // Restores AutoCalcFields and goes back to the kept bookmark; a bookmark no
  // longer valid, one that does not decode, or any error leaves the data set
  // on its first record and answers False. The controls are always enabled.
  bool RestorePosition();
  void ToggleFiltered();

  // ---- Keys
  bool LocateKeyValues(const QString &KeyNames, const Variant &Values, TLocateOptions Options);
  bool LocateKey(const Variant &Value);
  // Null without key fields; an array for several.
  Variant GetKeyValue() const;
  bool IsSingleKey() const { return !KeyFieldNames.contains(u';'); }
  // The condition on the key (the current one for a Null or Empty Value).
  QString GetKeyCondition(const Variant &Value, QChar Quote = u'\'') const;
  // Locates the key, fetching packet after packet until it is found or the
  // provider has no more; not found, the data set goes to its first record.
  bool LocateKeyFetching(const Variant &Value);

  // ---- Statement
  void StoreSQL(const QString &Text) { SQL = Text; }
  void SetSQLOrDefault(const QString &Text);

  // ---- Checked records
  void CheckRecord(TCheckMode Mode, const QString &FieldName, bool MoveNext);
  void UncheckRecord(TCheckMode Mode, const QString &FieldName, bool MoveNext);
  void ToggleRecordCheck(TCheckMode Mode, const QString &FieldName, bool MoveNext);
  void CheckAllRecords(TCheckMode Mode, const QString &FieldName);
  void UncheckAllRecords(TCheckMode Mode, const QString &FieldName);
  bool IsRecordChecked(TCheckMode Mode, const QString &FieldName) const;

  // Calls Callback for every record of DataSet (nil: the shell's) from the
  // first that SkipRecord lets through, until Stop; the position is kept.
  using TRecordCallback = std::function<void(bool &Stop, TDataSet *DataSet)>;
  void ForEachRecord(TDataSet *DataSet, const TRecordCallback &Callback);

  bool CanDelete() const { return KeyMode != TKeyMode::NewKey && DeleteAllowed; }
  // TagTableName when set, else "temp_checked_" and the last part of the
  // statement's table name, quoted as an identifier unless it is letters,
  // digits and "_".
  QString GetTagTableName();

  // ---- The family's virtual operations
  virtual void DetachDataSet(TDataSet *DataSet);
  virtual void AttachDataSet(TDataSet *DataSet);
  virtual QString GetSQL();
  virtual void SetSQL(const QString &Text);
  virtual QString GetSQLText();
  virtual void SetSQLText(const QString &Text);
  virtual bool GetProviderEOF() { return true; }
  virtual void SetProviderEOF(bool Value) { (void)Value; }
  virtual void AfterDataSetBound() {}
  virtual TDataSet *GetInnerSQLDataSet() { return InnerSQLDataSet; }
  virtual void SkipRecord(bool &Skip, TDataSet *DataSet);
  virtual TField *GetIndexField(int Index);
  virtual void SetIndexField(int Index, TField *Field);
  virtual QString GetInnerSQLText() { return QString(); }
  virtual void SetReadOnly(bool Value) { ReadOnly = Value; }
  virtual void EndUpdate() {}
  virtual void BeginUpdate() {}
  virtual void CreateTagTable();
  virtual void DropTagTable();
  virtual QObject *CreateHelper() { return nullptr; }
  virtual void Open();
  virtual void Close();
  // Open: the statement set and the next packet fetched (its count); closed:
  // OpenSQL, then the record count (0 without records).
  virtual int OpenOrFetchSQL(const QString &Text);
  // Opens with Text (or the stored statement); an error is kept in
  // LastErrorCode (the server's error number, else -1) and LastErrorText and
  // raised only when AbsorbOpenErrors is off.
  virtual void OpenSQL(const QString &Text);
  virtual void RefreshKeepingDetails();
  virtual TPersistentDataSetShell *GetRootShell() { return OwnerShell ? OwnerShell : this; }
  // Makes this shell a clone of Master's rows (the client shell; nothing here).
  virtual void AttachClone(TPersistentDataSetShell *Master) { (void)Master; }
  virtual TPersistentDataSetShell *GetCloneMaster() { return nullptr; }
  virtual void RefreshRecord() {}
  virtual void RevertRecord() {}
  // RefreshRecord; an error reverts the record and answers False.
  virtual bool TryRefreshRecord();
  virtual void RecalcCurrentRecord() {}
  virtual void SetIndexFieldNames(const QString &Names) { (void)Names; }
  virtual bool FindKey(const std::vector<Variant> &Values) {
    (void)Values;
    return false;
  }
  virtual bool FindKeyText(const QString &Key, QString &Text);
  virtual void CancelEdits();
  virtual void PostEdits();
  virtual int FetchNextPacket() { return 0; }
  virtual QString GetTableName();
  // The first table after FROM of Text (the shell's statement when '').
  virtual QString GetTableNameFromSQL(const QString &Text);
  virtual void SaveIndex() {}
  virtual void RestoreIndex() {}
  // Reads the lookup registered for Field from the server into the shell's
  // data set (or the item's target).
  virtual void FillLookupFieldFromServer(TField *Field, bool Fill);
  virtual void BeforeServerLookup(TField *Field, TLookupFieldFromServer *Item, bool &Allow, TDataSet *&DataSet) {
    (void)Field;
    (void)Item;
    (void)Allow;
    (void)DataSet;
  }
  virtual void AfterServerLookup(TField *Field, TDataSet *DataSet, TDataSet *Target) {
    (void)Field;
    (void)DataSet;
    (void)Target;
  }

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  Variant IdentityValue(TCheckMode Mode, const QString &FieldName) const;
  void ChangeCheck(TCheckMode Mode, const QString &FieldName, bool MoveNext, int Change);

  TDataSet *FDataSet = nullptr;
  TComponent *FLinkedComponent = nullptr;
  std::unique_ptr<TArrayIN> FCheckedValues;
  TTagShellTool *FTagTool = nullptr; // owned as a child component
  std::unique_ptr<TDBSortAgent> FSortAgent;
  std::unique_ptr<TLokupFieldsFromServerList> FServerLookups;
  std::vector<TLocalFilterPersist *> FLocalFilters;
  QObject *FHelper = nullptr;
};

// The hexadecimal text of a bookmark, and back (False for a text that does not
// decode).
QString BookmarkToText(const TBookmark &Bookmark);
bool TextToBookmark(const QString &Text, TBookmark &Bookmark);
