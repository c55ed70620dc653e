#pragma once
// The stored query statement: one component holding a report's SQL (main,
// init and final), its header, filters, parameters, the presentation of its
// result, the column definitions and view dimensions a cube is built from,
// and an opaque block of bytes the cube-grid frame keeps with it (the grid's
// saved layout). Its state text is its own object text, kept in ".sqb" files.
//
// Written, in this order: the stored identity and Stored_Type 201, Title and
// Descryption (at their ancestors' places, when not empty), the container's
// presentation, the header's texts (when not empty) and booleans (always),
// SQBType, SQL, SQLInit, SQLFinal (when they have lines), SQLText (when not
// empty), FilterConteners as the name "SQBFilters", PivotCollection and
// ViewDimCollection (when they have items), Params, ParamsHash and Filters
// (always), FieldDefsCollection (when it has items), then ExternalData (when
// not empty). Events are never written; the owned components "SQBFilters",
// "SQBParams" and "SQBParamsHash" are not written as child objects.
//
// LoadFromFile reads the whole text into a scratch statement before it
// changes anything: a file that does not read raises naming it and leaves
// the statement as it was. SaveToFile replaces the file only once the new one
// is complete.

#include "framework/data/JCube.h"
#include "framework/data/JDataSetProps.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/data/JSqlHolder.h"
#include "framework/data/JTempTables.h"
#include "framework/data/JmFieldDefs.h"
#include "framework/data/JmSQBAdapter.h"
#include "platform/rtl/Stream.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TClientDataSetBrowseShell;
class TPersistentDataSetBrowseShell;

// A plain component owning one parameter list; setting Params copies.
class TSQBStoredParams : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TSQBParams *Params READ Params WRITE SetParams)

public:
  Q_INVOKABLE explicit TSQBStoredParams(TComponent *AOwner = nullptr);
  ~TSQBStoredParams() override;

  TSQBParams *Params() const { return FParams.get(); }
  void SetParams(TSQBParams *Value);

private:
  std::unique_ptr<TSQBParams> FParams;
};

class TSQB : public TDataSetPropsContainer, public ISQLDocument {
  Q_OBJECT
  // Redeclared: written at the ancestors' places, held in the header.
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(QString Descryption READ Descryption WRITE SetDescryption)
  Q_PROPERTY(QString Version READ Version WRITE SetVersion)
  Q_PROPERTY(QString VersionGUI READ VersionGUI WRITE SetVersionGUI)
  Q_PROPERTY(QString InternalId READ InternalId WRITE SetInternalId)
  Q_PROPERTY(QString ExternalFileName READ ExternalFileName WRITE SetExternalFileName)
  Q_PROPERTY(bool UseDefaultDataBase READ UseDefaultDataBase WRITE SetUseDefaultDataBase)
  Q_PROPERTY(bool UseFilters READ UseFilters WRITE SetUseFilters)
  Q_PROPERTY(bool ShowFilters READ ShowFilters WRITE SetShowFilters)
  Q_PROPERTY(bool ShowParams READ ShowParams WRITE SetShowParams)
  Q_PROPERTY(bool SQBReadOnly READ SQBReadOnly WRITE SetSQBReadOnly)
  Q_PROPERTY(JSQBTypes::TSQBType SQBType READ SQBType WRITE SetSQBType)
  Q_PROPERTY(QStringList SQL READ SQLList WRITE SetSQLList)
  Q_PROPERTY(QStringList SQLInit READ SQLInitList WRITE SetSQLInitList)
  Q_PROPERTY(QString SQLInitText READ SQLInitText WRITE SetSQLInitText STORED false)
  Q_PROPERTY(QStringList SQLFinal READ SQLFinalList WRITE SetSQLFinalList)
  Q_PROPERTY(QString SQLFinalText READ SQLFinalText WRITE SetSQLFinalText STORED false)
  Q_PROPERTY(QString SQLText READ GetSQLText WRITE ChangeSQLText)
  Q_PROPERTY(TFilterConteners *FilterConteners READ FilterConteners WRITE SetFilterConteners)
  Q_PROPERTY(TPivotCollection *PivotCollection READ PivotCollection WRITE SetPivotCollection)
  Q_CLASSINFO("stored:PivotCollection", "IsPivotCollectionStored")
  Q_PROPERTY(TViewDimCollection *ViewDimCollection READ ViewDimCollection WRITE SetViewDimCollection)
  Q_CLASSINFO("stored:ViewDimCollection", "IsViewDimCollectionStored")
  Q_PROPERTY(TSQBParams *Params READ Params WRITE SetParams)
  Q_PROPERTY(TSQBParams *ParamsHash READ ParamsHash WRITE SetParamsHash)
  Q_PROPERTY(TFilterCollection *Filters READ Filters WRITE SetFilters)
  Q_PROPERTY(TFieldDefsCollection *FieldDefsCollection READ FieldDefsCollection WRITE SetFieldDefsCollection)
  Q_CLASSINFO("stored:FieldDefsCollection", "IsFieldDefsCollectionStored")

public:
  // UseFilters and UseDefaultDataBase True, the other header booleans False,
  // Descryption "Zestawienia", no title; the flag needing a re-run is off.
  Q_INVOKABLE explicit TSQB(TComponent *AOwner = nullptr);
  ~TSQB() override;

  // Fired before the statement is written and after it was read.
  TNotifyEvent OnBeforeSave;
  TNotifyEvent OnAfterLoad;
  // Kept for the application; nothing here fires them.
  TNotifyEvent OnBeforeStatmentRead;
  TNotifyEvent OnAfterStatmentWrite;
  // Handed to the adapter, which fires it to ask for the parameters.
  TNotifyEvent OnNeedParamsDialog;

  TSQBInfo *Info() const { return FInfo.get(); }
  QString Title() const { return FInfo->Title; }
  void SetTitle(const QString &Value) { FInfo->Title = Value; }
  QString Descryption() const { return FInfo->Descryption; }
  void SetDescryption(const QString &Value) { FInfo->Descryption = Value; }
  QString Version() const { return FInfo->Version; }
  void SetVersion(const QString &Value) { FInfo->Version = Value; }
  QString VersionGUI() const { return FInfo->VersionGUI; }
  void SetVersionGUI(const QString &Value) { FInfo->VersionGUI = Value; }
  QString InternalId() const { return FInfo->InternalId; }
  void SetInternalId(const QString &Value) { FInfo->InternalId = Value; }
  QString ExternalFileName() const { return FInfo->ExternalFileName; }
  void SetExternalFileName(const QString &Value) { FInfo->ExternalFileName = Value; }
  bool UseDefaultDataBase() const { return FInfo->UseDefaultDataBase; }
  void SetUseDefaultDataBase(bool Value) { FInfo->UseDefaultDataBase = Value; }
  bool UseFilters() const { return FInfo->UseFilters; }
  void SetUseFilters(bool Value) { FInfo->UseFilters = Value; }
  bool ShowFilters() const { return FInfo->ShowFilters; }
  void SetShowFilters(bool Value) { FInfo->ShowFilters = Value; }
  bool ShowParams() const { return FInfo->ShowParams; }
  void SetShowParams(bool Value) { FInfo->ShowParams = Value; }
  bool SQBReadOnly() const { return FInfo->SQBReadOnly; }
  void SetSQBReadOnly(bool Value) { FInfo->SQBReadOnly = Value; }
  TSQBType SQBType() const { return FInfo->SQBType; }
  void SetSQBType(TSQBType Value) { FInfo->SQBType = Value; }
  TStrings *SQLInit() const { return FInfo->SQLInit(); }
  TStrings *SQLFinal() const { return FInfo->SQLFinal(); }
  QString SQLInitText() const { return FInfo->SQLInitText(); }
  void SetSQLInitText(const QString &Text) { FInfo->SetSQLInitText(Text); }
  QString SQLFinalText() const { return FInfo->SQLFinalText(); }
  void SetSQLFinalText(const QString &Text) { FInfo->SetSQLFinalText(Text); }
  // The main SQL from one text, notifying when it changed.
  void ChangeSQLText(const QString &Text) { FInfo->ChangeSQLText(Text); }

  // The owned filter container "SQBFilters"; setting copies the filters of
  // another container (nil, the own one and anything while reading: nothing).
  TFilterConteners *FilterConteners() const { return FFilterConteners; }
  void SetFilterConteners(TFilterConteners *Value);
  TPivotCollection *PivotCollection() const { return FPivotCollection.get(); }
  void SetPivotCollection(TPivotCollection *Value);
  TViewDimCollection *ViewDimCollection() const { return FViewDimCollection.get(); }
  void SetViewDimCollection(TViewDimCollection *Value);
  TSQBParams *Params() const { return FParams->Params(); }
  void SetParams(TSQBParams *Value) { FParams->SetParams(Value); }
  TSQBParams *ParamsHash() const { return FParamsHash->Params(); }
  void SetParamsHash(TSQBParams *Value) { FParamsHash->SetParams(Value); }
  TFilterCollection *Filters() const { return FFilterConteners->Filters(); }
  void SetFilters(TFilterCollection *Value);
  TFieldDefsCollection *FieldDefsCollection() const { return FFieldDefsCollection.get(); }
  void SetFieldDefsCollection(TFieldDefsCollection *Value);
  // The bytes the cube-grid frame keeps here; never interpreted.
  TMemoryStream &ExternalData() { return FExternalData; }
  const TMemoryStream &ExternalData() const { return FExternalData; }

  Q_INVOKABLE bool IsPivotCollectionStored() const { return FPivotCollection->Count() > 0; }
  Q_INVOKABLE bool IsViewDimCollectionStored() const { return FViewDimCollection->Count() > 0; }
  Q_INVOKABLE bool IsFieldDefsCollectionStored() const { return FFieldDefsCollection->Count() > 0; }

  // ISQLHolder, served by the header (SetSQLText never notifies).
  TStrings *GetSQL() override { return FInfo->GetSQL(); }
  void SetSQL(const TStrings &Lines) override { FInfo->SetSQL(Lines); }
  TStrings *GetSQLLines(int Kind) override { return FInfo->GetSQLLines(Kind); }
  void SetSQLLines(int Kind, const TStrings &Lines) override { FInfo->SetSQLLines(Kind, Lines); }
  QString GetSQLText() override { return FInfo->GetSQLText(); }
  void SetSQLText(const QString &Text) override { FInfo->SetSQLText(Text); }
  QString GetSQLTextByKind(int Kind) override { return FInfo->GetSQLTextByKind(Kind); }
  void SetSQLTextByKind(const QString &Text, int Kind) override { FInfo->SetSQLTextByKind(Text, Kind); }

  // ISQLDocument
  bool IsDocumentFile(const QString &FileName) override;
  QString GetDefaultExt() override { return QStringLiteral(".SQB"); }
  void SaveToFile(const QString &FileName) override;
  // EReadError naming the file when it is empty or its text does not read;
  // the statement is then unchanged.
  void LoadFromFile(const QString &FileName) override;
  void NewDocument() override { NewStored(); }

  // Cleared, then Title "Nowe zestawienie SQB" and Descryption "Zestawienie SQB".
  void NewStored() override;
  // The header reset; the presentation, parameters, filters, pivot items,
  // view dimensions and field definitions emptied.
  void ClearStored() override;
  void DoBeforeSave() override;
  void DoAfterLoad() override;
  // Empties ExternalData, reads the kept text, then needs a re-run.
  void LoadProps() override;
  // From another statement only (any other source changes nothing); a
  // different main SQL makes it need a re-run.
  void Assign(TPersistent *Source) override;

  // The shell the statement opens into (not owned); its data set becomes the
  // container's and loses its fields. The same shell again does nothing.
  void SetShell(TPersistentDataSetBrowseShell *Shell);
  TPersistentDataSetBrowseShell *Shell() const;

  // With a data set bound: opens the statement through a fresh adapter
  // (structure only: its fields, no rows); True when it opened, and only
  // then is no re-run needed any more. Failures are reported by the adapter.
  bool Execute(bool StructureOnly);
  // The ":name" and "#name#" parameters of the SQL collected into Params
  // and ParamsHash (nothing removed).
  void RefreshParams();
  // An adapter bound to the statement's shell (and its data set) and its
  // parts; after a successful open the presentation is applied. The filter
  // container's Stored_IdStored becomes the title with "_" for blanks.
  std::unique_ptr<TSQBAdapter> CreateAdapter();

  // The view dimensions or the pivot items have items.
  bool HasPivotDefinition() const;
  // Needs a re-run; with a pivot definition also when the pivot items changed.
  bool GetPivotFlag() const;
  void SetPivotFlag(bool Value);

  // For statements written in format "7.0": view dimensions made from the
  // pivot items when there are none, then the pivot items' Include from the
  // view dimensions.
  void UpgradeViewDims();

protected:
  void DefineProperties(TFiler &Filer) override;

private:
  QStringList SQLList() const { return FInfo->GetSQL()->ToStringList(); }
  void SetSQLList(const QStringList &Lines);
  QStringList SQLInitList() const { return FInfo->SQLInit()->ToStringList(); }
  void SetSQLInitList(const QStringList &Lines);
  QStringList SQLFinalList() const { return FInfo->SQLFinal()->ToStringList(); }
  void SetSQLFinalList(const QStringList &Lines);

  std::unique_ptr<TSQBInfo> FInfo;
  TFilterConteners *FFilterConteners;
  TSQBStoredParams *FParams;
  TSQBStoredParams *FParamsHash;
  std::unique_ptr<TPivotCollection> FPivotCollection;
  std::unique_ptr<TViewDimCollection> FViewDimCollection;
  std::unique_ptr<TFieldDefsCollection> FFieldDefsCollection;
  TMemoryStream FExternalData;
  QPointer<TPersistentDataSetBrowseShell> FShell;
  bool FNeedsRerun = false;
};

// A statement's content without data-set presentation: the base of the
// statement document. Its state text is XML (TSQBPersist); it opens itself
// through an adapter it owns from Open to Close, into a client-data-set
// browse shell (not owned).
class TSQB2Persist : public TSQBPersist {
  Q_OBJECT
  Q_PROPERTY(TFilterConteners *FilterConteners READ FilterConteners WRITE SetFilterConteners)
  Q_PROPERTY(TViewDimCollection *ViewDimCollection READ ViewDimCollection WRITE SetViewDimCollection)
  Q_CLASSINFO("stored:ViewDimCollection", "IsViewDimCollectionStored")
  Q_PROPERTY(TInitFinalSQL *InitFinalSQL READ InitFinalSQL WRITE SetInitFinalSQL)
  Q_CLASSINFO("stored:InitFinalSQL", "IsInitFinalSQLStored")
  Q_PROPERTY(TTempTables *TempTables READ TempTables WRITE SetTempTables)
  Q_CLASSINFO("stored:TempTables", "IsTempTablesStored")

public:
  Q_INVOKABLE explicit TSQB2Persist(TComponent *AOwner = nullptr);
  ~TSQB2Persist() override;

  // Handed to the adapter, which fires it to ask for the parameters.
  TNotifyEvent OnNeedParamsDialog;

  // The owned container "SQBFilters"; setting copies another's filters.
  TFilterConteners *FilterConteners() const { return FFilterConteners; }
  void SetFilterConteners(TFilterConteners *Value);
  TViewDimCollection *ViewDimCollection() const { return FViewDimCollection.get(); }
  void SetViewDimCollection(TViewDimCollection *Value);
  TInitFinalSQL *InitFinalSQL() const { return FInitFinalSQL.get(); }
  void SetInitFinalSQL(TInitFinalSQL *Value);
  TTempTables *TempTables() const { return FTempTables.get(); }
  void SetTempTables(TTempTables *Value);
  Q_INVOKABLE bool IsViewDimCollectionStored() const { return FViewDimCollection->Count() > 0; }
  Q_INVOKABLE bool IsInitFinalSQLStored() const { return FInitFinalSQL->Count() > 0; }
  Q_INVOKABLE bool IsTempTablesStored() const { return FTempTables->Count() > 0; }

  // The after-open hook of the adapter; nothing here.
  virtual void DoAfterOpen() {}
  virtual void FreeAdapter();
  // The header reset; parameters, filters, view dimensions, init/final
  // items, temporary tables and field definitions emptied.
  virtual void ClearDefinition();
  // Opens through a new adapter (the old one freed); True when it opened.
  virtual bool Open();
  // The shell closed, the adapter's final statements run, the adapter freed
  // (also when closing raised).
  virtual void Close();
  // The content of a statement: its header, parameters, filters, field
  // definitions (made from its field presentation when it has none), view
  // dimensions, and its aggregate fields as summed field definitions.
  virtual void AssignFromSQB(TSQB *Statement);

  // From another TSQB2Persist only: filters, view dimensions, init/final
  // items, temporary tables, then the inherited parts.
  void Assign(TPersistent *Source) override;
  void SetShell(TClientDataSetBrowseShell *Shell);
  TClientDataSetBrowseShell *Shell() const;
  // Runs the statement once through a fresh adapter; True when it opened.
  bool RunAdapter(bool StructureOnly);
  std::unique_ptr<TSQBAdapter> CreateAdapter();
  TSQBAdapter *Adapter() const { return FAdapter.get(); }

private:
  TFilterConteners *FFilterConteners;
  std::unique_ptr<TViewDimCollection> FViewDimCollection;
  std::unique_ptr<TInitFinalSQL> FInitFinalSQL;
  std::unique_ptr<TTempTables> FTempTables;
  std::unique_ptr<TSQBAdapter> FAdapter;
  QPointer<TClientDataSetBrowseShell> FShell;
};
