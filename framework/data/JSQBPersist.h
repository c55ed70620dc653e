#pragma once
// The pieces a stored query statement is made of, shared by its two stored
// forms (the statement component's object text and the XML of the statement
// document): the header with the three SQL texts (TSQBInfo), the parameter
// lists (TSQBParamPersist, TSQBParams) and the XML-stored component holding
// one header, the result's field definitions and two parameter lists
// (TSQBPersist).

#include "framework/core/JmStoreUtils.h"
#include "framework/data/JSqlHolder.h"
#include "framework/data/JSqlParams.h"
#include "framework/data/JmFieldDefs.h"
#include "platform/classes/Persistent.h"
#include "platform/data/Params.h"
#include "platform/rtl/StringList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace JSQBTypes {
Q_NAMESPACE
enum TSQBType { sqtQuery, sqtExecute, sqtStoredProc };
Q_ENUM_NS(TSQBType)
} // namespace JSQBTypes
using JSQBTypes::TSQBType;
using enum JSQBTypes::TSQBType;

// A statement's header and its main, init and final SQL. The header's
// booleans and SQBType have no declared default (always written); the view
// flags have. The owner installs a change callback, fired only by the list
// setters (SetSQL, SetSQLInit, SetSQLFinal, SetSQLLines, the published lists)
// and ChangeSQLText, and only when the lines really change; every other
// setter, Reset and Assign stay silent.
class TSQBInfo : public TPersistent, public ISQLHolder {
  Q_OBJECT
  Q_PROPERTY(QString Descryption MEMBER Descryption)
  Q_PROPERTY(QString Version MEMBER Version)
  Q_PROPERTY(QString VersionGUI MEMBER VersionGUI)
  Q_PROPERTY(QString Title MEMBER Title)
  Q_PROPERTY(QString InternalId MEMBER InternalId)
  Q_PROPERTY(QString ExternalFileName MEMBER ExternalFileName)
  Q_PROPERTY(bool UseDefaultDataBase MEMBER UseDefaultDataBase)
  Q_PROPERTY(bool UseFilters MEMBER UseFilters)
  Q_PROPERTY(bool ShowFilters MEMBER ShowFilters)
  Q_PROPERTY(bool ShowParams MEMBER ShowParams)
  Q_PROPERTY(bool SQBReadOnly MEMBER SQBReadOnly)
  Q_PROPERTY(JSQBTypes::TSQBType SQBType MEMBER SQBType)
  Q_PROPERTY(QStringList SQL READ SQLList WRITE SetSQLList)
  Q_PROPERTY(QStringList SQLInit READ SQLInitList WRITE SetSQLInitList)
  Q_PROPERTY(QStringList SQLFinal READ SQLFinalList WRITE SetSQLFinalList)
  Q_PROPERTY(QString SQLInitText READ SQLInitText WRITE SetSQLInitText STORED false)
  Q_PROPERTY(QString SQLFinalText READ SQLFinalText WRITE SetSQLFinalText STORED false)
  Q_PROPERTY(bool View_Grouping MEMBER View_Grouping)
  Q_CLASSINFO("default:View_Grouping", "false")
  Q_PROPERTY(bool View_Filtered MEMBER View_Filtered)
  Q_CLASSINFO("default:View_Filtered", "false")
  Q_PROPERTY(bool View_Navigator MEMBER View_Navigator)
  Q_CLASSINFO("default:View_Navigator", "false")
  Q_PROPERTY(bool View_Indicator MEMBER View_Indicator)
  Q_CLASSINFO("default:View_Indicator", "false")
  Q_PROPERTY(bool View_Footer MEMBER View_Footer)
  Q_CLASSINFO("default:View_Footer", "false")
  Q_PROPERTY(bool View_Header MEMBER View_Header)
  Q_CLASSINFO("default:View_Header", "true")

public:
  // Empty texts and lists, every header boolean False, sqtQuery, the view
  // flags False but View_Header.
  Q_INVOKABLE explicit TSQBInfo(TPersistent *Owner = nullptr);
  ~TSQBInfo() override;

  QString Descryption;
  QString Version;
  QString VersionGUI;
  QString Title;
  QString InternalId;
  QString ExternalFileName;
  bool UseDefaultDataBase = false;
  bool UseFilters = false;
  bool ShowFilters = false;
  bool ShowParams = false;
  bool SQBReadOnly = false;
  TSQBType SQBType = sqtQuery;
  bool View_Grouping = false;
  bool View_Filtered = false;
  bool View_Navigator = false;
  bool View_Indicator = false;
  bool View_Footer = false;
  bool View_Header = true;

  // The owner and the callback fired when the SQL lines change (either may be nil).
  void SetChangeCallback(TPersistent *Owner, std::function<void()> Callback);
  TPersistent *GetOwner() const override { return FOwner; }

  // The state a statement's clear operation leaves: texts empty, a new
  // InternalId (braced GUID text), UseFilters, ShowFilters, ShowParams and
  // UseDefaultDataBase True, SQBReadOnly False, sqtQuery, the lists cleared,
  // the view flags False but View_Header. No notification.
  void Reset();

  TStrings *SQLInit() const { return FSQLInit.get(); }
  TStrings *SQLFinal() const { return FSQLFinal.get(); }
  // List setters: the lines are taken, and the owner notified, only when
  // their text differs from the current one.
  void SetSQLInit(const TStrings &Lines);
  void SetSQLFinal(const TStrings &Lines);
  // The main SQL from one text, by the list setters' rule.
  void ChangeSQLText(const QString &Text);
  // Set from one text, without comparing and without notification.
  void SetSQLInitText(const QString &Text);
  void SetSQLFinalText(const QString &Text);
  QString SQLInitText() const { return FSQLInit->Text(); }
  QString SQLFinalText() const { return FSQLFinal->Text(); }

  // ISQLHolder: kind 1 the init SQL, 2 the final SQL, any other the main SQL.
  // SetSQL and SetSQLLines go through the list setters (notifying); the text
  // setters never notify.
  TStrings *GetSQL() override { return FSQL.get(); }
  void SetSQL(const TStrings &Lines) override;
  TStrings *GetSQLLines(int Kind) override { return ListOf(Kind); }
  void SetSQLLines(int Kind, const TStrings &Lines) override;
  // The lines joined, each ending with CR LF.
  QString GetSQLText() override { return FSQL->Text(); }
  void SetSQLText(const QString &Text) override { FSQL->SetText(Text); }
  QString GetSQLTextByKind(int Kind) override { return ListOf(Kind)->Text(); }
  void SetSQLTextByKind(const QString &Text, int Kind) override { ListOf(Kind)->SetText(Text); }

  // From another TSQBInfo: every header value, view flag and line list,
  // without notification. Any other source raises the conversion error.
  void Assign(TPersistent *Source) override;

private:
  QStringList SQLList() const { return FSQL->ToStringList(); }
  void SetSQLList(const QStringList &Lines);
  QStringList SQLInitList() const { return FSQLInit->ToStringList(); }
  void SetSQLInitList(const QStringList &Lines);
  QStringList SQLFinalList() const { return FSQLFinal->ToStringList(); }
  void SetSQLFinalList(const QStringList &Lines);

  TStrings *ListOf(int Kind) const;
  // Lines into List when their text differs, then the notification.
  void ChangeLines(TStrings &List, const TStrings &Lines);

  TPersistent *FOwner = nullptr;
  std::function<void()> FOnChange;
  std::unique_ptr<TStringList> FSQL;
  std::unique_ptr<TStringList> FSQLInit;
  std::unique_ptr<TStringList> FSQLFinal;
};

// One statement parameter: the parameter with its empty-value rules and
// filter, its value as entered text under two names, and its caption.
class TSQBParamPersist : public TJmParamPersist {
  Q_OBJECT
  Q_PROPERTY(QString ParamValue READ ParamValue WRITE SetParamValue)
  Q_PROPERTY(QString ParamText READ ParamValue WRITE SetParamValue)
  Q_PROPERTY(QString DisplayLabel MEMBER DisplayLabel)

public:
  Q_INVOKABLE explicit TSQBParamPersist(TCollection *Collection = nullptr);

  QString DisplayLabel;

  // The entered value (InputValue): "(NULL)" for none.
  QString ParamValue() const { return GetInputValue(); }
  // SetInputValue, except that the text the parameter already shows keeps
  // its exact value: a float or a time read back from its text would lose
  // digits (the value is stored beside it exactly).
  void SetParamValue(const QString &Text);

  // Inherited; from another TSQBParamPersist also ParamValue and
  // DisplayLabel, inside the owning collection's update bracket.
  void Assign(TPersistent *Source) override;
  // Called after a value was set by the parameter dialog or the adapter;
  // nothing to do here.
  virtual void SyncValue() {}
};

// A statement's parameter list, items of TSQBParamPersist, belonging to the
// object that created it.
class TSQBParamsPersist : public TParams {
  Q_OBJECT

public:
  explicit TSQBParamsPersist(TPersistent *Owner = nullptr);

  TSQBParamPersist *Items(int Index) const { return static_cast<TSQBParamPersist *>(TCollection::Items(Index)); }
  TSQBParamPersist *AddParam() { return static_cast<TSQBParamPersist *>(Add()); }
  // Items bound to a filter (FilterName not empty).
  int CountFilterParams() const;
  // Items bound to no filter.
  int CountUnflaggedParams() const { return Count() - CountFilterParams(); }
};

// The type of every parameter-list property of a statement.
class TSQBParams : public TSQBParamsPersist {
  Q_OBJECT

public:
  explicit TSQBParams(TPersistent *Owner = nullptr) : TSQBParamsPersist(Owner) {}
};

// A statement's persistent content whose state text is XML: its header and
// SQL (Properties), the result's field definitions and the parameters of the
// SQL text and of its "#name#" macros. Every part is owned; the setters copy
// into it. A change of the SQL lines calls DoSQLChanged.
class TSQBPersist : public TJStoredComponentPersist, public virtual ISQLHolder {
  Q_OBJECT
  Q_PROPERTY(TSQBInfo *Properties READ Properties WRITE SetProperties)
  Q_PROPERTY(TFieldDefsCollection *FieldDefsCollection READ FieldDefsCollection WRITE SetFieldDefsCollection)
  Q_PROPERTY(TSQBParams *Params READ Params WRITE SetParams)
  Q_PROPERTY(TSQBParams *ParamsHash READ ParamsHash WRITE SetParamsHash)

public:
  Q_INVOKABLE explicit TSQBPersist(TComponent *AOwner = nullptr);
  ~TSQBPersist() override;

  TSQBInfo *Properties() const { return FProperties.get(); }
  void SetProperties(TSQBInfo *Value);
  TFieldDefsCollection *FieldDefsCollection() const { return FFieldDefsCollection.get(); }
  void SetFieldDefsCollection(TFieldDefsCollection *Value);
  TSQBParams *Params() const { return FParams.get(); }
  void SetParams(TSQBParams *Value);
  TSQBParams *ParamsHash() const { return FParamsHash.get(); }
  void SetParamsHash(TSQBParams *Value);

  // From another TSQBPersist: Properties, FieldDefsCollection, Params,
  // ParamsHash in this order. Any other source raises the conversion error.
  void Assign(TPersistent *Source) override;

  // Called when the SQL lines of Properties changed; nothing here.
  virtual void DoSQLChanged() {}

  // ISQLHolder, served by Properties.
  TStrings *GetSQL() override { return FProperties->GetSQL(); }
  void SetSQL(const TStrings &Lines) override { FProperties->SetSQL(Lines); }
  TStrings *GetSQLLines(int Kind) override { return FProperties->GetSQLLines(Kind); }
  void SetSQLLines(int Kind, const TStrings &Lines) override { FProperties->SetSQLLines(Kind, Lines); }
  QString GetSQLText() override { return FProperties->GetSQLText(); }
  void SetSQLText(const QString &Text) override { FProperties->SetSQLText(Text); }
  QString GetSQLTextByKind(int Kind) override { return FProperties->GetSQLTextByKind(Kind); }
  void SetSQLTextByKind(const QString &Text, int Kind) override { FProperties->SetSQLTextByKind(Text, Kind); }

  // Reading marks the component csReading, as the object-text reader does:
  // the field definitions then take their stored values as they are.
  bool ReadGuard(bool Active) override;

private:
  std::unique_ptr<TSQBInfo> FProperties;
  std::unique_ptr<TFieldDefsCollection> FFieldDefsCollection;
  std::unique_ptr<TSQBParams> FParams;
  std::unique_ptr<TSQBParams> FParamsHash;
  bool FLoadingHere = false;
};
