#pragma once
// The temporary tables a stored statement makes before it runs and drops
// afterwards. Each create drops the table first, so running twice in one
// session never fails on a table left from the first run.

#include "framework/core/JContnrs.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlHolder.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/rtl/StringList.h"

class TMySQLConnection;
class TParams;

namespace TempTableEnums {
Q_NAMESPACE
enum TTempTypeItem { ttiTempTable, ttiBeforeSQL, ttiAfterSQL };
Q_ENUM_NS(TTempTypeItem)
} // namespace TempTableEnums
using TempTableEnums::TTempTypeItem;
using enum TempTableEnums::TTempTypeItem;

class TTempTableItem : public TJCollectionItem, public ISQLHolder {
  Q_OBJECT
  Q_PROPERTY(QString TableName MEMBER TableName)
  Q_PROPERTY(QStringList TableCreateSQL READ TableCreateSQLList WRITE SetTableCreateSQLList)
  Q_PROPERTY(TempTableEnums::TTempTypeItem TypeItem MEMBER TypeItem)
  Q_PROPERTY(bool Active MEMBER Active)
  Q_CLASSINFO("default:TypeItem", "ttiTempTable")
  Q_CLASSINFO("default:Active", "true")

public:
  Q_INVOKABLE explicit TTempTableItem(TCollection *Collection);
  ~TTempTableItem() override;

  QString TableName;
  TTempTypeItem TypeItem = ttiTempTable;
  bool Active = true;
  TStrings *TableCreateSQL() const { return FTableCreateSQL; }
  void SetTableCreateSQL(const TStrings &Value) { FTableCreateSQL->Assign(Value); }
  QStringList TableCreateSQLList() const { return FTableCreateSQL->ToStringList(); }
  void SetTableCreateSQLList(const QStringList &Value) {
    FTableCreateSQL->Clear();
    FTableCreateSQL->AddStrings(Value);
  }
  void Assign(TPersistent *Source) override;

  // ISQLHolder: every kind is the create text.
  TStrings *GetSQL() override { return FTableCreateSQL; }
  void SetSQL(const TStrings &Lines) override { FTableCreateSQL->Assign(Lines); }
  TStrings *GetSQLLines(int) override { return FTableCreateSQL; }
  void SetSQLLines(int, const TStrings &Lines) override { FTableCreateSQL->Assign(Lines); }
  QString GetSQLText() override { return FTableCreateSQL->Text(); }
  void SetSQLText(const QString &Text) override { FTableCreateSQL->SetText(Text); }
  QString GetSQLTextByKind(int) override { return GetSQLText(); }
  void SetSQLTextByKind(const QString &Text, int) override { SetSQLText(Text); }

private:
  TStringList *FTableCreateSQL;
};

class TTempTablesPersist : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TTempTablesPersist(TPersistent *Owner = nullptr);
  TTempTableItem *Items(int Index) const { return static_cast<TTempTableItem *>(TCollection::Items(Index)); }
  TTempTableItem *Add() { return static_cast<TTempTableItem *>(TCollection::Add()); }

  // PreSQL (when given) through the executor, then per item its drop and its
  // create text through the executor, with Params as macros and Params2 as
  // statement parameters.
  void CreateTempTables(TMySQLConnection *Connection, TParams *Params, const QString &PreSQL, TParams *Params2);
  // PostSQL (when given) through the executor, then the drop of every item.
  void DropTempTables(TMySQLConnection *Connection, TParams *Params, const QString &PostSQL, TParams *Params2);
  // Per item its drop, then its create text as it is.
  void RecreateTempTables(TMySQLConnection *Connection);
  static QString DropStatement(const QString &TableName);

private:
  TSQLStatementExecutor FExecutor;
};

class TTempTables : public TTempTablesPersist {
  Q_OBJECT

public:
  explicit TTempTables(TPersistent *Owner = nullptr) : TTempTablesPersist(Owner) {}
};
