#pragma once
// The data-access unit's base services: TConnectSupportPersist, the base of the
// SQL work service (typed value readers, record locks through a time-stamp
// column, the statement of a data set); TDBScreenCursorPersist, the default busy
// cursor that does nothing; TAppLanguagesDBPersist, translations over a data set
// with the columns context, from_lang, to_lang, fromstr and tostr.
//
// The "DBPersist" entry of the "DataAccess" start-up slot stores the default
// cursor in DBScreenCursor and the database translations in AppLanguages; the
// core's "JClasses" unit, which starts later, replaces the translations with its
// default, so that one holds at run time.
//
// The record locks are kept as they are though nothing calls them: their lock
// value is the server's current_time, a time of day, so a lock's age counts
// from midnight and wraps at its turn.

#include "framework/core/JClasses.h"
#include "framework/data/JDBIntf.h"

class TConnectSupportPersist : public IConnectSupport {
public:
  int64_t ExecSQLText(const QString &SQL) override;
  void GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) override;
  bool GetRow(const QString &SQL, Variant &Values, const TParams *Params) override;
  bool TryGetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *Params) override;
  QString GetValueAsText(const QString &SQL, const QString &FieldName, const TParams *Params) override;
  double GetValueAsFloat(const QString &SQL, const QString &FieldName, const TParams *Params) override;
  int64_t GetValueAsInt64(const QString &SQL, const QString &FieldName, const TParams *Params) override;
  int GetValueAsInteger(const QString &SQL, const QString &FieldName, const TParams *Params) override;
  TDateTime GetValueAsDateTime(const QString &SQL, const QString &FieldName, const TParams *Params) override;
  int64_t ReleaseStaleLocks(const QString &Table, const QString &LockField, int Age) override;
  int64_t UnlockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                       const Variant &KeyValue) override;
  int64_t LockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                     const Variant &KeyValue) override;
  bool IsRecordLocked(const QString &Table, const QString &KeyField, const QString &LockField,
                      const Variant &KeyValue) override;
  bool TryLockRecord(const QString &Table, const QString &KeyField, const QString &LockField,
                     const Variant &KeyValue) override;
  // The data set's provider interface takes the text as its command text; a
  // data set without one raises EDatabaseError naming it.
  void SetDataSetSQL(TDataSet *DataSet, const QString &SQL) override;
  TConnectSupportPersist *GetObject() override { return this; }

protected:
  // Lock: the lock column becomes current_time where the key matches and the
  // record is free; unlock: 0 where the key matches. The changed rows.
  virtual int64_t SetTimestampLock(const QString &Table, const QString &KeyField, const QString &LockField, bool Lock,
                                   const Variant &KeyValue);
};

class TDBScreenCursorPersist : public IDBScreenApplication {
public:
  TDBCursorKind GetCursor() override { return TDBCursorKind::Default; }
  void SetCursor(TDBCursorKind Kind) override { (void)Kind; }
  void BeginBusy(TDBCursorKind Kind) override { (void)Kind; }
  void EndBusy() override {}
  void ResetCursor() override {}
};

// The column names of the translation data set.
extern QString TranslationContextField, TranslationFromLangField, TranslationToLangField, TranslationFromStrField,
    TranslationToStrField;

class TAppLanguagesDBPersist : public TAppLanguagesPersist {
public:
  TAppLanguagesDBPersist();

  TDataSet *GetTranslationsDataSet() override;
  bool HasTranslationDataSet();

protected:
  // Supplies the data set; none here (a descendant gives one).
  virtual void CreateTranslationDataSet();
  void SetTranslationDataSet(TDataSet *DataSet) { FDataSet = DataSet; }
  bool LocateTranslation(const QString &Text, const QString &Language, int Context) override;
  bool ReadTranslation(const QString &Text, const QString &Language, QString &Translation, int Context) override;
  bool WriteTranslation(const QString &Text, const QString &Language, const QString &Translation,
                        int Context) override;
  bool AddTranslation(const QString &Text, const QString &Language, const QString &Translation,
                      int Context) override;

private:
  TDataSet *FDataSet = nullptr;
};

// The "DBPersist" start-up routines.
void DBPersistInitialization();
void DBPersistFinalization();

// Puts the data layer's entries into the "DataAccess" slot in their order:
// "SortAgent", "JDBIntf", "DBPersist".
void InstallDataAccessStartupUnits();
