#pragma once
// Opening a stored query statement into a browse shell, and the init and
// final statements of a statement document.
//
// TSQBAdapter holds references to a statement's pieces (its header and SQL,
// parameters, macro parameters, filters, field presentation, field
// definitions, init/final items and temporary tables), none owned, and opens
// the statement into a browse shell: the shell gets the main SQL with its
// macros substituted, the filters and the parameters; the init statements run
// before the open and the final statements after it. In structure-only mode
// the condition "0=1" is added to the WHERE clause after the macros are
// substituted (a "#" left in the text would start a comment on the server), so
// the result brings its fields and no rows.
//
// Statements run on the connection of the shell's inner SQL data set; a shell
// without one runs none.

#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlHolder.h"
#include "framework/core/JContnrs.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/StringList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Exception;
class TAggFieldPropsCollection;
class TFieldDefsCollection;
class TFieldPropsCollection;
class TFilterConteners;
class TInitFinalSQL;
class TMySQLConnection;
class TParams;
class TSQBInfo;
class TSQBParams;
class TTempTables;

namespace InitFinalSQLTypes {
Q_NAMESPACE
// sgAfterSQL is the stored name (sic).
enum TInitFinalSQLItemType { sqBeforeSQL, sgAfterSQL, sqTempTable };
Q_ENUM_NS(TInitFinalSQLItemType)
} // namespace InitFinalSQLTypes
using InitFinalSQLTypes::TInitFinalSQLItemType;
using enum InitFinalSQLTypes::TInitFinalSQLItemType;

// When an init/final item runs: before the statement opens, or after it closed.
enum class TInitFinalPhase { Before, After };

// One init or final statement of a statement document: SQL run before the
// open, SQL run after the close, or a temporary table made from its SQL
// before and dropped after. DropTableAfterSQD is kept and copied; the drop
// happens in every case.
class TInitFinalSQLItem : public TJCollectionItem, public ISQLHolder {
  Q_OBJECT
  Q_PROPERTY(QString TableName MEMBER TableName)
  Q_PROPERTY(QStringList SQL READ SQLList WRITE SetSQLList)
  Q_PROPERTY(InitFinalSQLTypes::TInitFinalSQLItemType TypeItem READ TypeItem WRITE SetTypeItem)
  Q_CLASSINFO("default:TypeItem", "sqBeforeSQL")
  Q_PROPERTY(bool Active MEMBER Active)
  Q_CLASSINFO("default:Active", "true")
  Q_PROPERTY(bool DropTableAfterSQD MEMBER DropTableAfterSQD)
  Q_CLASSINFO("default:DropTableAfterSQD", "true")

public:
  Q_INVOKABLE explicit TInitFinalSQLItem(TCollection *Collection = nullptr);
  ~TInitFinalSQLItem() override;

  QString TableName;
  bool Active = true;
  bool DropTableAfterSQD = true;

  TStrings *SQL() const { return FSQL.get(); }
  TInitFinalSQLItemType TypeItem() const { return FTypeItem; }
  // Becoming sqTempTable with an empty SQL fills the SQL with a CREATE
  // TEMPORARY TABLE template for TableName.
  void SetTypeItem(TInitFinalSQLItemType Value);
  // The text the item runs in a phase: a temporary table's DROP of
  // TableName after the statement, else the item's SQL.
  QString GetPhaseText(TInitFinalPhase Phase) const;
  // Whether the item has anything to run in the phase.
  bool RunsIn(TInitFinalPhase Phase) const;

  // From another item, inside the collection's update bracket.
  void Assign(TPersistent *Source) override;

  // ISQLHolder: every kind is the item's SQL.
  TStrings *GetSQL() override { return FSQL.get(); }
  void SetSQL(const TStrings &Lines) override { FSQL->Assign(Lines); }
  TStrings *GetSQLLines(int) override { return FSQL.get(); }
  void SetSQLLines(int, const TStrings &Lines) override { FSQL->Assign(Lines); }
  QString GetSQLText() override { return FSQL->Text(); }
  void SetSQLText(const QString &Text) override { FSQL->SetText(Text); }
  QString GetSQLTextByKind(int) override { return FSQL->Text(); }
  void SetSQLTextByKind(const QString &Text, int) override { FSQL->SetText(Text); }

private:
  QStringList SQLList() const { return FSQL->ToStringList(); }
  void SetSQLList(const QStringList &Lines);

  std::unique_ptr<TStringList> FSQL;
  TInitFinalSQLItemType FTypeItem = sqBeforeSQL;
};

// The "CREATE TEMPORARY TABLE IF NOT EXISTS" template and the drop statement
// of a temporary table, its name quoted as an identifier.
QString InitFinalCreateTemplate(const QString &TableName);
QString InitFinalDropStatement(const QString &TableName);

// The init/final items of a statement document, with the executor that runs them.
class TInitFinalSQLPersist : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TInitFinalSQLPersist(TPersistent *Owner = nullptr);
  ~TInitFinalSQLPersist() override;

  TInitFinalSQLItem *Items(int Index) const { return static_cast<TInitFinalSQLItem *>(TCollection::Items(Index)); }
  TInitFinalSQLItem *Add() { return static_cast<TInitFinalSQLItem *>(TCollection::Add()); }
  TSQLStatementExecutor &Executor() { return FExecutor; }

  // One phase on Connection: a non-empty Text (the statement's init or final
  // text) runs instead of the items; otherwise every active item of the
  // phase runs, in order. Macros come from Macros, ":name" values from Params.
  void RunPhase(TMySQLConnection *Connection, TInitFinalPhase Phase, const QString &Text, TParams *Macros,
                TParams *Params);

private:
  TSQLStatementExecutor FExecutor;
};

class TInitFinalSQL : public TInitFinalSQLPersist {
  Q_OBJECT

public:
  explicit TInitFinalSQL(TPersistent *Owner = nullptr) : TInitFinalSQLPersist(Owner) {}
};

// Opens a statement into a browse shell for one run (or from Open to Close of
// a statement document). Execute and OpenExecute answer whether the statement
// opened; their errors are reported through GuiSupport with the exception, so
// the report names what failed (a statement the data set could not open with
// the server's message), and are not raised. A cancelled open (the shell's
// filter question, a silent abort from the parameter dialog) answers False
// without a message. When the session the init text prepared is lost before
// the main statement ran (the server closed it while the filter question was
// open, and the open connected again), the init text and the statement run
// again, once; a second loss is an error naming the lost session, never a
// result read without the init text.
class TSQBAdapter : public TPersistent {
  Q_OBJECT

public:
  using TAfterOpenEvent = std::function<void(TSQBAdapter *Adapter)>;
  using TNeedParamsEvent = std::function<void(TObject *Sender)>;

  explicit TSQBAdapter(QObject *Parent = nullptr);
  ~TSQBAdapter() override;

  // ---- The statement's pieces (not owned; nil where the statement has none)
  TSQBParams *Params = nullptr;
  TSQBParams *ParamsHash = nullptr;
  TSQBInfo *Info = nullptr;
  TFilterConteners *FilterContainer = nullptr;
  TFieldPropsCollection *Fields = nullptr;
  TAggFieldPropsCollection *AggFields = nullptr;
  TFieldDefsCollection *FieldDefs = nullptr;
  TInitFinalSQL *InitFinalSQL = nullptr;
  TTempTables *TempTables = nullptr;
  // Fired (sender: the adapter) to ask for the parameters; a silent abort
  // (EAbort) from it cancels the open.
  TNeedParamsEvent OnNeedParamsDialog;
  // Called after a successful open.
  TAfterOpenEvent OnAfterOpen;
  // True skips the steps after the open.
  bool SuppressAfterOpen = false;

  // True only during an Execute in structure-only mode.
  bool StructureOnly() const { return FStructureOnly; }

  TPersistentDataSetBrowseShell *Shell() const { return FShell; }
  // Nothing when the shell is unchanged; else the shell is kept (and
  // Fallback as the data set used without a shell) and the field list of
  // the data set GetDataSet gives is cleared (when it is closed).
  void SetShell(TPersistentDataSetBrowseShell *Shell, TDataSet *Fallback = nullptr);
  // The shell's data set, else the fallback data set.
  TDataSet *GetDataSet() const;

  // Opens the statement (structure only: the fields, no rows), then runs the
  // final statements whatever happened; the structure-only flag is cleared.
  bool Execute(bool StructureOnly);
  // Opens the statement; the final statements wait for Close.
  virtual bool OpenExecute();
  // The final statements, then the shell closes.
  virtual void Close();

  // ":name" parameters into Params and "#name#" macros into ParamsHash, from
  // the main, init and final SQL, the init/final items and the temporary
  // tables. Nothing is ever removed.
  void CollectParams();
  // CollectParams, keeping the type, direction, value and caption of every
  // parameter already there.
  void MergeParams();
  // Except in structure-only mode, with ShowParams, filter-bound macro
  // parameters and parameter filters:
  // the filter editor on a copy of the filters, the bounds as starting
  // values; accepted, the parameters take the bounds and the filters the
  // copy. False when refused.
  bool AskFilterParams();
  // The parameter dialog (OnNeedParamsDialog) when parameters are to be shown.
  void AskParams();
  // The parameters to DataSet (nil: the shell's data set).
  void ApplyParams(TDataSet *DataSet = nullptr);
  // The shell's base SQL becomes the main SQL with its macros substituted.
  void ApplyMacros();
  // The footer links of aggregate fields to their data fields.
  void LinkAggregates();
  // A client data set computes aggregates exactly when it has aggregate fields.
  void UpdateAggregatesActive(TDataSet *DataSet = nullptr);
  // The init (final) statements; False when there was nothing of them to run.
  bool RunInit();
  bool RunFinal();
  // Runs a script (each statement that is not a query); False for an empty text.
  bool RunStatementText(const QString &Text);

  // The report texts of a failed Execute and OpenExecute.
  static QString ExecuteErrorText();
  static QString OpenExecuteErrorText();

protected:
  // The shell prepared for the open; False when the filter question of the
  // parameters was refused.
  virtual bool Setup();

private:
  // Close, Setup, init statements, the shell's refresh, the after-open steps.
  bool OpenStatement(TDataSet *DataSet);
  bool RunPhase(TInitFinalPhase Phase);
  TMySQLConnection *Connection() const;
  QString Title() const;
  QString NoShellText() const;
  QString SessionLostText() const;
  void Report(const QString &Text, const Exception *E) const;

  QPointer<TPersistentDataSetBrowseShell> FShell;
  QPointer<TDataSet> FFallback;
  bool FStructureOnly = false;
};
