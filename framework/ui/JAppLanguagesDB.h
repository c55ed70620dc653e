#pragma once
// The translation dictionary in the application's database: the languages
// (table "languages": Lang_Id, Name) and the translations (table
// "translations": GUID, context, from_lang, to_lang, fromstr, tostr), each
// read into a framework client data set made by ConnectSupport on the current
// connection. The data sets are opened on first use; without a connection or
// without the tables they stay unopened and LastError names what is missing.
// Changes stay pending in the client data sets until ApplyTranslationChanges.

#include "framework/data/JDBPersist.h"

#include <QString>
#include <memory>

class TClientDataSet;

class TAppLanguagesDB : public TAppLanguagesDBPersist {
public:
  TAppLanguagesDB();
  ~TAppLanguagesDB() override;

  TDataSet *GetLanguagesDataSet() override;
  TDataSet *GetTranslationsDataSet() override;
  // Why the data sets are not open; empty once they are.
  const QString &LastError() const { return FLastError; }

protected:
  void CreateTranslationDataSet() override;

private:
  std::unique_ptr<TClientDataSet> FLanguages;
  std::unique_ptr<TClientDataSet> FTranslations;
  QString FLastError;
};

// The tables of the dictionary, as the schema names them.
extern const QString TranslationsTableName;
extern const QString LanguagesTableName;

// Sends the pending changes of Dictionary (a client data set with a provider)
// to the server in one transaction. True when every change went; otherwise
// nothing is written, the changes stay pending and Error holds the server's
// message.
bool ApplyTranslationChanges(TClientDataSet *Dictionary, QString &Error);

// An error of the dictionary in the services' error box (a plain box while no
// user-interface service is installed).
void ShowDictionaryError(const QString &Text);
