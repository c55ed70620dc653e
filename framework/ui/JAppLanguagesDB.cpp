/*
 * Reads the translation dictionary from the database into two client data sets and writes pending
 * changes back. CreateTranslationDataSet checks the connection, then the table names, then opens
 * both tables; the first failing step leaves its reason in FLastError and the members untouched.
 * The getters hand out a data set only while the base class reports a translation data set.
 * ApplyTranslationChanges works on any client data set with a provider and returns its error as
 * text, which ShowDictionaryError can display.
 */
#include "framework/ui/JAppLanguagesDB.h"

#include "framework/data/JDBIntf.h"
#include "framework/core/JClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/MySQL.h"
#include "platform/data/Provider.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

const QString TranslationsTableName = QStringLiteral("translations");
const QString LanguagesTableName = QStringLiteral("languages");

// The standard box flags: "OK" alone, the error icon.
constexpr unsigned ErrorBoxFlags = 0x10;

namespace {

// An open client data set of the statement, or nil with Error set.
std::unique_ptr<TClientDataSet> OpenDictionaryTable(const QString &SQL, const QString &Table, QString &Error) {
  std::unique_ptr<TClientDataSet> D(ConnectSupport->CreateClientDataSet());
  D->SetName(QStringLiteral("cds_") + Table);
  D->SetCommandText(SQL);
  // Both ways of failing, an exception from Open and a data set that is still closed afterwards,
  // end as a null result with Error filled, so callers need test only the pointer.
  try {
    D->Open();
  } catch (const Exception &E) {
    Error = QStringLiteral("The table \"%1\" of the translation dictionary cannot be read: %2").arg(Table, E.Message());
    return nullptr;
  }
  if (!D->Active()) {
    Error = QStringLiteral("The table \"%1\" of the translation dictionary cannot be read").arg(Table);
    return nullptr;
  }
  return D;
}

} // namespace

TAppLanguagesDB::TAppLanguagesDB() = default;

TAppLanguagesDB::~TAppLanguagesDB() {
  // The members are destroyed after this body, so the base class lets go of the data set while it
  // still exists.
  SetTranslationDataSet(nullptr);
}

void TAppLanguagesDB::CreateTranslationDataSet() {
  // Tables that are already open are registered again without a new query, which keeps their
  // pending changes.
  if (FTranslations) {
    SetTranslationDataSet(FTranslations.get());
    return;
  }
  TMySQLConnection *Connection = ConnectSupport ? ConnectSupport->GetConnection() : nullptr;
  if (!Connection || !Connection->Connected()) {
    FLastError = QStringLiteral("The translation dictionary needs a database connection: none is open");
    return;
  }
  TStringList Tables;
  try {
    ConnectSupport->GetTableNames(&Tables, false);
  } catch (const Exception &E) {
    FLastError = QStringLiteral("The tables of the translation dictionary cannot be listed: ") + E.Message();
    return;
  }
  QStringList Missing;
  // Both names are checked before reporting, so one message can list them together, as in
  // "languages" and "translations".
  for (const QString &Name : {LanguagesTableName, TranslationsTableName})
    if (Tables.IndexOf(Name) < 0)
      Missing << QLatin1Char('"') + Name + QLatin1Char('"');
  if (!Missing.isEmpty()) {
    FLastError = QStringLiteral("The database has no table %1 of the translation dictionary")
                     .arg(Missing.join(QStringLiteral(" and ")));
    return;
  }
  // The data sets stay in locals until both are open. If the second one fails, the first is freed
  // on return and the object never holds half a dictionary.
  std::unique_ptr<TClientDataSet> Languages =
      OpenDictionaryTable(QStringLiteral("SELECT Lang_Id, Name FROM languages"), LanguagesTableName, FLastError);
  if (!Languages)
    return;
  std::unique_ptr<TClientDataSet> Translations = OpenDictionaryTable(
      QStringLiteral("SELECT GUID, context, from_lang, to_lang, fromstr, tostr FROM translations"),
      TranslationsTableName, FLastError);
  if (!Translations)
    return;
  FLastError.clear();
  FLanguages = std::move(Languages);
  FTranslations = std::move(Translations);
  SetTranslationDataSet(FTranslations.get());
}

TDataSet *TAppLanguagesDB::GetLanguagesDataSet() {
  return HasTranslationDataSet() ? FLanguages.get() : nullptr;
}

TDataSet *TAppLanguagesDB::GetTranslationsDataSet() {
  return HasTranslationDataSet() ? FTranslations.get() : nullptr;
}

bool ApplyTranslationChanges(TClientDataSet *Dictionary, QString &Error) {
  Error.clear();
  if (!Dictionary || !Dictionary->Provider()) {
    Error = QStringLiteral("The translation dictionary has no table to write to");
    return false;
  }
  TDataSetProvider *Provider = Dictionary->Provider();
  // Any refused change aborts the whole apply (the provider rolls back);
  // the first message is the one the user sees.
  TResolverErrorEvent Previous = Provider->OnUpdateError;
  // The temporary handler captures the local First by reference, so it must not outlive this call;
  // the guard puts the previous handler back on return and on an exception alike.
  TScopeExit Restore([&] { Provider->OnUpdateError = Previous; });
  QString First;
  Provider->OnUpdateError = [&](TObject *, TClientDataSet *, EUpdateError &E, TUpdateKind, TResolverResponse &R) {
    if (First.isEmpty())
      First = E.Message();
    R = rrAbort;
  };
  try {
    // Zero means that no error is tolerated, and a result of 0 means that no change was refused.
    if (Dictionary->ApplyUpdates(0) == 0)
      return true;
  } catch (const Exception &E) {
    // An exception's message replaces one noted by the handler; if neither gives any text, the
    // general message below is used.
    First = E.Message();
  }
  Error = First.isEmpty() ? QStringLiteral("The translations were not saved") : First;
  return false;
}

void ShowDictionaryError(const QString &Text) {
  if (GuiSupport)
    GuiSupport->ShowErrorHelp(Text, QString());
  else
    ShowModalBox(MessageBoxOf(QStringLiteral("Tłumaczenie"), Text, ErrorBoxFlags));
}
