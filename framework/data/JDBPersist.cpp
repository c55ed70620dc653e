/*
 * Supplies default services for the data layer: a connection service that runs no SQL itself, and
 * translations that use the inherited store while no data set is supplied. The typed readers go
 * through TryGetValue to the virtual GetValue, and the lock writers end in ExecSQLText, so
 * overriding those two brings both groups to life. The translation methods share one cursor: a
 * search leaves it on a row that reading and writing then use. The start-up routine must run
 * before the column names are used.
 */
#include "framework/data/JDBPersist.h"

#include "framework/core/JStartup.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JSql.h"
#include "platform/data/ProviderSupport.h"
#include "platform/rtl/Exception.h"

#include "framework/core/JSysUtils.h"
#include <cmath>

// ---------------------------------------------------------------------------
// Connection support

int64_t TConnectSupportPersist::ExecSQLText(const QString &SQL) {
  (void)SQL;
  // Nothing is run here, so no rows count as changed and TryLockRecord answers false.
  return 0;
}

void TConnectSupportPersist::GetValue(const QString &SQL, const QString &FieldName, Variant &Value,
                                      const TParams *Params) {
  (void)SQL;
  (void)FieldName;
  (void)Params;
  // Null makes TryGetValue answer false, so the typed readers return their defaults until a
  // descendant overrides this.
  Value = Null();
}

bool TConnectSupportPersist::GetRow(const QString &SQL, Variant &Values, const TParams *Params) {
  (void)SQL;
  (void)Values;
  (void)Params;
  return true;
}

bool TConnectSupportPersist::TryGetValue(const QString &SQL, const QString &FieldName, Variant &Value,
                                         const TParams *Params) {
  // Reading into a local first keeps the caller's Value as it was when the read throws. A Null
  // read does overwrite Value, although the result is false then too.
  Variant Read;
  try {
    GetValue(SQL, FieldName, Read, Params);
  } catch (const std::exception &) {
    return false;
  }
  Value = Read;
  return !VarIsNull(Value) && !VarIsEmpty(Value);
}

QString TConnectSupportPersist::GetValueAsText(const QString &SQL, const QString &FieldName, const TParams *Params) {
  Variant V;
  return TryGetValue(SQL, FieldName, V, Params) ? VarToStr(V) : QString();
}

double TConnectSupportPersist::GetValueAsFloat(const QString &SQL, const QString &FieldName, const TParams *Params) {
  Variant V;
  return TryGetValue(SQL, FieldName, V, Params) ? V.AsDouble() : 0.0;
}

int64_t TConnectSupportPersist::GetValueAsInt64(const QString &SQL, const QString &FieldName, const TParams *Params) {
  Variant V;
  if (!TryGetValue(SQL, FieldName, V, Params))
    return 0;
  // Ordinal values avoid the floating-point path, since a double holds whole numbers exactly only
  // up to 2^53: 9007199254740993 would come back as 9007199254740992. Other values are rounded,
  // halves away from zero: 2.5 gives 3, -2.5 gives -3.
  if (VarIsOrdinal(V))
    return V.AsInt64();
  return int64_t(std::llround(V.AsDouble()));
}

int TConnectSupportPersist::GetValueAsInteger(const QString &SQL, const QString &FieldName, const TParams *Params) {
  Variant V;
  return TryGetValue(SQL, FieldName, V, Params) ? V.AsInteger() : 0;
}

TDateTime TConnectSupportPersist::GetValueAsDateTime(const QString &SQL, const QString &FieldName,
                                                     const TParams *Params) {
  Variant V;
  return TryGetValue(SQL, FieldName, V, Params) ? V.AsDateTime() : TDateTime(0);
}

int64_t TConnectSupportPersist::SetTimestampLock(const QString &Table, const QString &KeyField,
                                                 const QString &LockField, bool Lock, const Variant &KeyValue) {
  QString SQL = QStringLiteral("UPDATE %1 SET %2 = %3 ")
                    .arg(Table, LockField, Lock ? QStringLiteral("current_time") : QStringLiteral("0"));
  SQL = AddSQLCondition(SQL, BuildFieldCondition(KeyField, KeyValue, QStringLiteral("="), u'\''));
  // Test and change sit in one UPDATE, so the server decides between two clients: the first finds
  // 0 and changes the row, the second finds a time there and changes none. A result of 0 thus
  // means that the record is locked or that no row has the key.
  if (Lock)
    SQL = AddSQLCondition(SQL, BuildFieldCondition(LockField, Variant(0), QStringLiteral("="), u'\''));
  return ExecSQLText(SQL);
}

int64_t TConnectSupportPersist::ReleaseStaleLocks(const QString &Table, const QString &LockField, int Age) {
  QString SQL = QStringLiteral("UPDATE %1 SET %2 = 0 ").arg(Table, LockField);
  // Without this condition a free row, holding 0, would show the whole current_time as its age and
  // match the release as well.
  SQL = AddSQLCondition(SQL, BuildFieldCondition(LockField, Variant(0), QStringLiteral("<>"), u'\''));
  SQL = AddSQLCondition(SQL, BuildFieldCondition(QStringLiteral("%1-%2").arg(QStringLiteral("current_time"), LockField),
                                                 Variant(Age), QStringLiteral(">"), u'\''));
  return ExecSQLText(SQL);
}

int64_t TConnectSupportPersist::UnlockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                                             const Variant &KeyValue) {
  return SetTimestampLock(Table, KeyField, LockField, false, KeyValue);
}

int64_t TConnectSupportPersist::LockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                                           const Variant &KeyValue) {
  return SetTimestampLock(Table, KeyField, LockField, true, KeyValue);
}

bool TConnectSupportPersist::IsRecordLocked(const QString &Table, const QString &KeyField, const QString &LockField,
                                            const Variant &KeyValue) {
  QString SQL = QStringLiteral("SELECT %1 FROM %2").arg(LockField, Table);
  SQL = AddSQLCondition(SQL, BuildFieldCondition(KeyField, KeyValue, QStringLiteral("="), u'\''));
  Variant V;
  // GetValue is called directly, not through TryGetValue, so a failing query raises its error
  // instead of passing for an unlocked record.
  GetValue(SQL, LockField, V, nullptr);
  return !VarIsNull(V) && !VarIsEmpty(V) && V.AsDouble() > 0;
}

bool TConnectSupportPersist::TryLockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                                           const Variant &KeyValue) {
  return SetTimestampLock(Table, KeyField, LockField, true, KeyValue) > 0;
}

void TConnectSupportPersist::SetDataSetSQL(TDataSet *DataSet, const QString &SQL) {
  if (!DataSet)
    return;
  // A data set need not implement this interface, so the cast can give null. A null DataSet has
  // already been ignored without an error.
  IProviderSupport *Provider = dynamic_cast<IProviderSupport *>(DataSet);
  if (!Provider)
    throw EDatabaseError(QStringLiteral("Data set \"%1\" takes no statement").arg(DataSet->Name()));
  Provider->PSSetCommandText(SQL);
}

// ---------------------------------------------------------------------------
// Database translations

QString TranslationContextField, TranslationFromLangField, TranslationToLangField, TranslationFromStrField,
    TranslationToStrField;

// A virtual call in a constructor reaches this class's own version, not a descendant's override,
// so FDataSet is null after construction. The override first gets its turn in
// HasTranslationDataSet.
TAppLanguagesDBPersist::TAppLanguagesDBPersist() { CreateTranslationDataSet(); }

// FDataSet is private, so an override hands its data set over through SetTranslationDataSet. This
// class does not delete it.
void TAppLanguagesDBPersist::CreateTranslationDataSet() { FDataSet = nullptr; }

bool TAppLanguagesDBPersist::HasTranslationDataSet() {
  if (!FDataSet)
    CreateTranslationDataSet();
  return FDataSet != nullptr;
}

TDataSet *TAppLanguagesDBPersist::GetTranslationsDataSet() { return FDataSet; }

bool TAppLanguagesDBPersist::LocateTranslation(const QString &Text, const QString &Language, int Context) {
  if (!HasTranslationDataSet())
    return TAppLanguagesPersist::LocateTranslation(Text, Language, Context);
  QString Searched = Text;
  Searched.replace(u'\'', u'`');
  const QString Fields = TranslationToLangField + u';' + TranslationContextField + u';' + TranslationFromStrField;
  const Variant Values = VarArrayOf({Variant(Language), Variant(Context), Variant(Searched)});
  // The exact search goes first so that a row spelled like the text wins over one differing in
  // case: with "Open" and "OPEN" both stored, "OPEN" finds its own row.
  return FDataSet->Locate(Fields, Values, {}) || FDataSet->Locate(Fields, Values, loCaseInsensitive);
}

bool TAppLanguagesDBPersist::ReadTranslation(const QString &Text, const QString &Language, QString &Translation,
                                             int Context) {
  if (!HasTranslationDataSet())
    return TAppLanguagesPersist::ReadTranslation(Text, Language, Translation, Context);
  // Text, Language and Context are not looked at here: the value comes from the current row, so
  // LocateTranslation must have succeeded first.
  Translation = FDataSet->FieldByName(TranslationToStrField)->AsString();
  return true;
}

bool TAppLanguagesDBPersist::WriteTranslation(const QString &Text, const QString &Language,
                                              const QString &Translation, int Context) {
  if (!HasTranslationDataSet())
    return TAppLanguagesPersist::WriteTranslation(Text, Language, Translation, Context);
  FDataSet->Edit();
  FDataSet->FieldByName(TranslationToStrField)->SetAsString(Translation);
  FDataSet->Post();
  return true;
}

bool TAppLanguagesDBPersist::AddTranslation(const QString &Text, const QString &Language, const QString &Translation,
                                            int Context) {
  if (!HasTranslationDataSet())
    return TAppLanguagesPersist::AddTranslation(Text, Language, Translation, Context);
  FDataSet->Append();
  FDataSet->FieldByName(QStringLiteral("GUID"))->SetAsString(NewGUIDString());
  FDataSet->FieldByName(TranslationContextField)->SetAsInteger(Context);
  FDataSet->FieldByName(TranslationFromLangField)->SetAsString(GetLanguage());
  FDataSet->FieldByName(TranslationToLangField)->SetAsString(Language);
  FDataSet->FieldByName(TranslationFromStrField)->SetAsString(Text);
  FDataSet->FieldByName(TranslationToStrField)->SetAsString(Translation);
  FDataSet->Post();
  return true;
}

// ---------------------------------------------------------------------------
// Start-up

void DBPersistInitialization() {
  DBScreenCursor = std::make_shared<TDBScreenCursorPersist>();
  // The translation methods build their field lists from these names, which are empty until now,
  // so they are set before the object that uses them is made.
  TranslationContextField = QStringLiteral("context");
  TranslationFromLangField = QStringLiteral("from_lang");
  TranslationToLangField = QStringLiteral("to_lang");
  TranslationFromStrField = QStringLiteral("fromstr");
  TranslationToStrField = QStringLiteral("tostr");
  AppLanguages = std::make_shared<TAppLanguagesDBPersist>();
}

void DBPersistFinalization() {
  // ConnectSupport and DbGuiSupport are released here although the initialization above does not
  // set them; AppLanguages keeps its object.
  DBScreenCursor = nullptr;
  ConnectSupport = nullptr;
  DbGuiSupport = nullptr;
}

void InstallDataAccessStartupUnits() {
  InstallSortAgentUnit();
  InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("JDBIntf"), JDBIntfInitialization,
                     JDBIntfFinalization);
  InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("DBPersist"), DBPersistInitialization,
                     DBPersistFinalization);
}
