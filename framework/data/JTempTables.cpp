/*
 * Runs the drop and create statements of a list of temporary tables on a connection the caller
 * passes in. Creating and dropping first load the caller's two parameter sets into one shared
 * executor, which runs the texts, while the drops and the whole recreate path go straight to the
 * connection. Items run in collection order, so a later create text can read an earlier table.
 */
#include "framework/data/JTempTables.h"

#include "framework/data/JSqlAnalyser.h"
#include "platform/data/MySQL.h"
#include "platform/data/Params.h"

TTempTableItem::TTempTableItem(TCollection *Collection)
    : TJCollectionItem(Collection), FTableCreateSQL(new TStringList) {}

TTempTableItem::~TTempTableItem() { delete FTableCreateSQL; }

void TTempTableItem::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TTempTableItem *>(Source);
  if (!From) {
    TJCollectionItem::Assign(Source);
    return;
  }
  // An item may stand outside a collection. Inside one, the update pair groups the four changes
  // into one.
  TCollection *C = Collection();
  if (C)
    C->BeginUpdate();
  TableName = From->TableName;
  FTableCreateSQL->Assign(*From->FTableCreateSQL);
  TypeItem = From->TypeItem;
  Active = From->Active;
  if (C)
    C->EndUpdate();
}

TTempTablesPersist::TTempTablesPersist(TPersistent *Owner)
    : TOwnedCollection(Owner, TCollectionItemClass::Of<TTempTableItem>()) {}

// TEMPORARY keeps a permanent table of the same name from being dropped.
QString TTempTablesPersist::DropStatement(const QString &TableName) {
  return QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(QuoteMySQLIdentifier(TableName));
}

void TTempTablesPersist::CreateTempTables(TMySQLConnection *Connection, TParams *Params, const QString &PreSQL,
                                          TParams *Params2) {
  FExecutor.MacroParams = Params;
  FExecutor.ExecParams = Params2;
  if (!PreSQL.trimmed().isEmpty())
    FExecutor.ExecuteText(Connection, PreSQL);
  for (int I = 0; I < Count(); ++I) {
    Connection->ExecSQL(DropStatement(Items(I)->TableName));
    FExecutor.ExecuteText(Connection, Items(I)->GetSQLText());
  }
}

void TTempTablesPersist::DropTempTables(TMySQLConnection *Connection, TParams *Params, const QString &PostSQL,
                                        TParams *Params2) {
  FExecutor.MacroParams = Params;
  FExecutor.ExecParams = Params2;
  // Runs before the drops, so this text can still read the temporary tables.
  if (!PostSQL.trimmed().isEmpty())
    FExecutor.ExecuteText(Connection, PostSQL);
  for (int I = 0; I < Count(); ++I)
    Connection->ExecSQL(DropStatement(Items(I)->TableName));
}

void TTempTablesPersist::RecreateTempTables(TMySQLConnection *Connection) {
  for (int I = 0; I < Count(); ++I) {
    Connection->ExecSQL(DropStatement(Items(I)->TableName));
    Connection->ExecSQL(Items(I)->GetSQLText());
  }
}
