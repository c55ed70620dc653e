#pragma once
// The framework's client data sets.
//
// TJClientDataSet passes each of its events first to the browse shell bound to
// it (TClientShellReceiver), keeps its index across an open, gives new records
// negative keys on request, keeps tree records consistent (TDBTreeController)
// and checks records against validation rules before they are posted. An open
// that fails is written to the error log and reported to the server; it raises
// nothing and leaves the data set closed, its error kept in LastErrorCode and
// LastErrorText. A lost connection (by its error number) is reconnected and the
// open retried once. Applying updates runs the stability check before (its
// failure fails the save, nothing applied) and after (its failure is logged:
// the changes are on the server). A save whose answer to COMMIT was lost tells
// the user what the server did: committed (the changes leave the log),
// rolled back (they stay for the next save), or not known yet (they stay, and
// the next save asks the server first, so nothing is written twice).
//
// TBreloSQLClientDataSet runs its own statement: it owns a TJSQLDataSet named
// "<name>DataSet1" on its SQLConnection and a TJmDataSetProvider named
// "<name>Provider1" (command text allowed, server order kept, update where-all).
// Its fields are the framework's field classes; with a non-empty
// FieldDefsCollection and no fields of its own, its fields are made from the
// collection for each open. Before an open the connection re-asserts its own
// character set.

#include "framework/data/JDBQuery.h"
#include "framework/data/JDBTree.h"
#include "framework/data/JValidation.h"
#include "platform/data/ClientDataSet.h"

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TDBSortAgent;
class TDataSetPropsContainer;
class TDataSetValidator;
class TFieldDefsCollection;

// What a framework client data set tells the browse shell bound to it: its
// events (the shell's slots 128-140), the update errors of its provider and
// the error count of a save. The client-data-set browse shell implements it.
class TClientShellReceiver {
public:
  virtual ~TClientShellReceiver() = default;
  virtual void ShellAfterClose(TDataSet *DataSet) = 0;    // 128
  virtual void ShellBeforeOpen(TDataSet *DataSet) = 0;    // 129
  virtual void ShellBeforeInsert(TDataSet *DataSet) = 0;  // 130
  virtual void ShellNewRecord(TDataSet *DataSet) = 0;     // 131
  virtual void ShellAfterInsert(TDataSet *DataSet) = 0;   // 132
  virtual void ShellAfterOpen(TDataSet *DataSet) = 0;     // 133
  virtual void ShellAfterPost(TDataSet *DataSet) = 0;     // 134
  virtual void ShellBeforePost(TDataSet *DataSet) = 0;    // 135
  virtual void ShellAfterDelete(TDataSet *DataSet) = 0;   // 136
  virtual void ShellBeforeDelete(TDataSet *DataSet) = 0;  // 137
  virtual void ShellAfterScroll(TDataSet *DataSet) = 0;   // 138
  virtual void ShellCalcFields(TDataSet *DataSet) = 0;    // 139
  virtual bool ShellCanPost(TDataSet *DataSet) = 0;       // 140
  virtual void ReportUpdateError(TDataSetProvider *Provider, TClientDataSet *DeltaDS, EUpdateError &E,
                                 TUpdateKind UpdateKind, TResolverResponse &Response) = 0; // 153
  virtual void UpdateErrorCount(int Count) = 0;          // 154
};

using TChoiceForFieldEvent = std::function<void(TField *Sender, TField *LookUpField)>;

// Whether any framework client data set holds changes not yet applied (or an
// edit not yet posted): the program must not end by itself then.
bool AnyChangesPending();

class TJClientDataSet : public TClientDataSet {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJClientDataSet(TComponent *AOwner = nullptr);
  ~TJClientDataSet() override;

  TChoiceForFieldEvent ChoiceForField;
  TDBTreeController *TreeController() const { return FTreeController.get(); }
  TDBSortAgent *SortAgent() const { return FSortAgent.get(); }
  // Made on first use.
  TDataSetPropsContainer *PropsContainer();

  QString KeyFieldName = QStringLiteral("IDN");
  bool AutoNegativeKeys = false;
  int NextNegativeKey = 0;

  TClientShellReceiver *Shell() const { return FShell; }
  void SetShell(TClientShellReceiver *Value) { FShell = Value; }
  TDataSetValidator *ValidationRules() const { return FValidationRules; }
  void SetValidationRules(TDataSetValidator *Value);

  // The last open that failed: the server's error number (0: no number) and text.
  int LastErrorCode() const { return FLastErrorCode; }
  const QString &LastErrorText() const { return FLastErrorText; }

  void DoChoiceForField(TField *Field);
  // While above 0 the calculated fields are not computed (nor the shell told).
  void BeginUpdate() { ++FUpdateCounter; }
  void EndUpdate() { FUpdateCounter = std::max(0, FUpdateCounter - 1); }
  int UpdateCounter() const { return FUpdateCounter; }
  // The record check of the validation rules (mode 1); Message gets their texts.
  bool ValidateRecord(QString &Message);
  void ReapplyFilter();

  int ApplyUpdates(int MaxErrors) override;

  // What the user is told after a save whose COMMIT answer was lost.
  static const QString CommittedAfterLossText, RolledBackAfterLossText, CommitUnknownText, EarlierCommitText;
  // The same when the database keeps no receipts: the outcome stays unknown
  // until the user refreshes the records, and a save of them before is refused.
  static const QString CommitUnknownNoReceiptText, EarlierUnknownNoReceiptText;

protected:
  void OpenCursor(bool InfoQuery) override;
  void InternalOpen() override;
  void InternalClose() override;
  void FireEvent(const TDataSetNotifyEvent &Event) override;
  void DoOnNewRecord() override;
  bool CheckFieldCompatibility(TField *Field, TFieldDef *Def) override;

  // Hooks of descendants, in the order they run.
  virtual void BeforeInternalOpen();
  virtual void AfterInternalOpen() { InternalOpenHook(); }
  virtual void BeforeInternalClose() {}
  virtual void AfterInternalClose() {}
  virtual void InternalOpenHook() {}
  virtual void ValidateFieldValue(TField *Field);
  virtual void AfterOpenHook() {}
  virtual void BeforeCloseHook() {}
  // The statement the error log names for a failed open.
  virtual QString StatementText() const { return CommandText(); }
  // The stability check's statement, run around applying.
  static QString StabilityStatement();

private:
  void RunStabilityCheck();

  std::unique_ptr<TDBTreeController> FTreeController;
  std::unique_ptr<TDBSortAgent> FSortAgent;
  TDataSetPropsContainer *FPropsContainer = nullptr;
  TClientShellReceiver *FShell = nullptr;
  QPointer<TDataSetValidator> FValidationRules;
  QString FSavedIndexFieldNames;
  QString FSavedIndexName;
  int FUpdateCounter = 0;
  int FLastErrorCode = 0;
  QString FLastErrorText;
};

// The client data set of list views; the browse shell tells it by its class.
class TBrowseClientDataSet : public TJClientDataSet {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TBrowseClientDataSet(TComponent *AOwner = nullptr) : TJClientDataSet(AOwner) {}
};

class TBreloSQLClientDataSet : public TJClientDataSet {
  Q_OBJECT
  Q_PROPERTY(bool LoadFieldDefsFromFields READ LoadFieldDefsFromFields WRITE SetLoadFieldDefsFromFields STORED false)
  Q_PROPERTY(ProviderEnums::TProviderOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(ProviderEnums::TUpdateMode UpdateMode READ UpdateMode WRITE SetUpdateMode)
  Q_PROPERTY(bool NoApplyUnUpdateFields READ NoApplyUnUpdateFields WRITE SetNoApplyUnUpdateFields)

public:
  Q_INVOKABLE explicit TBreloSQLClientDataSet(TComponent *AOwner = nullptr);
  ~TBreloSQLClientDataSet() override;

  void SetName(const QString &NewName) override;

  bool LoadFieldDefsFromFields() const { return false; }
  // True loads the field definitions from the fields.
  void SetLoadFieldDefsFromFields(bool Value);
  TProviderOptions Options() const { return FProvider->Options(); }
  void SetOptions(TProviderOptions Value) { FProvider->SetOptions(Value); }
  TUpdateMode UpdateMode() const { return FProvider->UpdateMode(); }
  void SetUpdateMode(TUpdateMode Value) { FProvider->SetUpdateMode(Value); }
  bool NoApplyUnUpdateFields() const { return FProvider->NoApplyUnUpdateFields; }
  void SetNoApplyUnUpdateFields(bool Value) { FProvider->NoApplyUnUpdateFields = Value; }
  TMySQLConnection *SQLConnection() const { return FDataSet->Connection(); }
  // Raises on an open data set.
  void SetSQLConnection(TMySQLConnection *Value);
  TFieldDefsCollection *FieldDefsCollection() const { return FFieldDefsCollection; }
  // Copies Value.
  void SetFieldDefsCollection(TFieldDefsCollection *Value);

  QString CommandText() const override { return FDataSet->SQL(); }
  void SetCommandText(const QString &Value) override;

  TJmDataSetProvider *InnerProvider() const { return FProvider; }
  TJSQLDataSet *InnerDataSet() const { return FDataSet; }

  bool UseFieldDefsCollection = true;
  bool RebuildFieldsOnOpen = true;
  bool FieldsFromCollection() const { return FFieldsFromCollection; }
  int LastUpdateErrorCode() const { return FLastUpdateErrorCode; }

  int ApplyUpdates(int MaxErrors) override;
  // The list of the field's ENUM or SET column in the statement's table, read from the
  // server once per open, when a field first asks (JColumnLists.h).
  const TFieldValueList *FieldValueList(const TField *Field) override;

protected:
  TFieldFactory GetFieldClass(TFieldType Type) const override;
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  void BeforeInternalOpen() override;
  void AfterOpenHook() override;
  void BeforeCloseHook() override;

private:
  void NameInnerComponents();

  TJmDataSetProvider *FProvider;
  TJSQLDataSet *FDataSet;
  TFieldDefsCollection *FFieldDefsCollection;
  bool FFieldsFromCollection = false;
  bool FPropsSaved = false;
  int FLastUpdateErrorCode = 0;
  std::optional<std::map<QString, TFieldValueList>> FValueLists; // read once per open
};

class TJSQLClientDataSet : public TBreloSQLClientDataSet {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJSQLClientDataSet(TComponent *AOwner = nullptr) : TBreloSQLClientDataSet(AOwner) {}
};
