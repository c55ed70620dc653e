/*
 * Answers the data layer's requests for dialogs, questions, cursor changes, debug lines and
 * locating, and installs the objects that do so in the global service pointers. Most dialog
 * requests go from TDbGuiSupport through the replaceable functions in DbGuiDialogs() to the real
 * dialog; ChooseOneOfRecords calls its dialog directly, and the yes-or-no questions go to
 * GuiSupport. The busy count and the saved cursor are shared by the connection's cursor hook and
 * the screen objects. DBFormUtilsInitialization must run before DBFormUtilsFinalization, because
 * it records the earlier services that the latter puts back.
 */
#include "framework/ui/JDBFormUtils.h"

#include "framework/controls/E_DBFind.h"
#include "framework/controls/E_PropFields.h"
#include "framework/controls/E_SortDB.h"
#include "framework/controls/F_Record.h"
#include "framework/core/JStartup.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "framework/ui/E_DBChoice.h"
#include "framework/ui/E_RadioChoiceDB.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/gui/AppScreen.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <utility>

// ---- The dialogs

TDbGuiDialogs &DbGuiDialogs() {
  // Built on the first call, with all its entries empty until the start-up fills them. Callers get
  // a reference, so an entry replaced later takes effect from the next request on.
  static TDbGuiDialogs Dialogs;
  return Dialogs;
}

TDbGuiDialogs DefaultDbGuiDialogs() {
  TDbGuiDialogs D;
  D.FindDialog = ::ExecuteFindDialog;
  D.ShowFindDialog = ::ShowFindDialog;
  D.FindAndCopyValue = ::FindAndCopyValue;
  // The record choices get no cell colouring and no row graphic.
  D.ChooseRecordFromDataSet = [](const QString &Caption, TDataSet *DataSet, int A, int B, int C,
                                 const QString &Text) {
    return ::ChooseRecordFromDataSet(Caption, DataSet, A, B, C, {}, {}, Text);
  };
  D.ChooseRecord = [](const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                      const QString &Text) { return ::ChooseRecord(Caption, Shell, A, B, C, {}, {}, Text); };
  D.EditRecords = [](const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                     const QString &Text) { return ::EditRecords(Caption, Shell, A, B, C, {}, {}, Text); };
  D.ChooseCheckedRecords = [](const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                              const QString &Text) {
    return ::ChooseCheckedRecords(Caption, Shell, A, B, C, {}, {}, Text);
  };
  D.EditCheckedRecords = [](const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                            const QString &WritableText, int C, const QString &Text) {
    return ::EditCheckedRecords(Caption, Shell, A, B, WritableText, C, {}, {}, Text);
  };
  D.RecordView = [](TDataSource *Source, TComponent *Owner) -> QObject * {
    // ShowRecordView fills Window, which stays null when no window comes up. The window is the
    // context object of the connection below, so Qt drops the connection if the window is
    // destroyed before Owner.
    QPointer<TFRecord> Window;
    ::ShowRecordView(Source, nullptr, Window);
    // A component owns no widget: the window goes with its owner.
    if (Window && Owner)
      QObject::connect(Owner, &QObject::destroyed, Window.data(), &QObject::deleteLater);
    return Window.data();
  };
  D.SortDialog = ::ExecuteSortDialog;
  D.FieldPropsDialog = [](TDataSet *DataSet, TFieldPropsCollection *Fields, TAggFieldPropsCollection *,
                          int Options) {
    // The dialog links aggregates through their Tag, which the layout's aggregate
    // collection sets when it reads the data set.
    return ExecuteFieldPropsDialog(DataSet, Fields, nullptr, Options);
  };
  return D;
}

// ---- TDbGuiSupport

namespace {

// Calling an empty std::function throws bad_function_call; the test turns a dialog that is not set
// into a plain False.
template <class F, class... A> bool Call(const F &Dialog, A &&...Arguments) {
  return Dialog ? bool(Dialog(std::forward<A>(Arguments)...)) : false;
}

} // namespace

bool TDbGuiSupport::FindRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                               int Top) {
  if (!DataSet)
    return false;
  // The service takes Left before Top, the dialog Top before Left. Both are int, so the compiler
  // would not notice a mix-up. Any Mode other than 0 asks for the compact form.
  return Call(DbGuiDialogs().FindDialog, DataSet, FieldName, Text, Top, Left, Mode != 0);
}

bool TDbGuiSupport::SearchRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                                 int Top) {
  // The dialog's own answer is dropped.
  if (DataSet)
    Call(DbGuiDialogs().ShowFindDialog, DataSet, FieldName, Text, Top, Left, Mode != 0);
  return false;
}

bool TDbGuiSupport::FindAndCopyValue(TDataSet *Target, TDataSet *Lookup, const QString &TargetField,
                                     const QString &LookupKeyField, const QString &FieldName, const QString &Text) {
  if (!Target || !Lookup)
    return false;
  // Text and LookupKeyField change places here against the service's parameters. They are all
  // strings, so a wrong order would still compile.
  return Call(DbGuiDialogs().FindAndCopyValue, Target, Lookup, TargetField, Text, FieldName, LookupKeyField);
}

int TDbGuiSupport::Ask(const QString &Text, const QString &Details) {
  // Without GuiSupport nobody can be asked, so callers get the fixed answer 6 and go on as if a
  // box had returned it.
  if (!GuiSupport)
    return 6;
  return GuiSupport->MessageBoxFlags(Text, Details, GuiSupport->MessageKindFlags(2));
}

int TDbGuiSupport::AskCancelChanges() { return Ask(CancelChangesText, CancelChangesDetails); }
int TDbGuiSupport::AskSaveChanges() { return Ask(SaveChangesText, SaveChangesDetails); }
int TDbGuiSupport::AskPostChanges() { return Ask(PostChangesText, PostChangesDetails); }

QString DatabaseErrorText(int ErrorCode) {
  switch (ErrorCode) {
  case 9729: return QStringLiteral("Nie można potwierdzić zmian. Taki klucz już istnieje");
  case 9732: return QStringLiteral("Proszę wprowadzić pozycję");
  case 9733: return QStringLiteral("Part number is invalid");
  case 9734: return QStringLiteral("Aby usunąć tę pozycję, usuń najpierw odpowiednie pozycje w podległej tabeli");
  case 10241: return QStringLiteral("Pozycja jest aktualnie edytowana przez innego użytkownika.\rInny użytkownik");
  default: return QString();
  }
}

void TDbGuiSupport::ShowDatabaseError(int ErrorCode, const QString &ExtraText) {
  QString Text = DatabaseErrorText(ErrorCode);
  // Code 9732 with ExtraText "X" gives "Proszę wprowadzić pozycję \rX". For an unknown code the
  // text before the separator is empty.
  if (!ExtraText.isEmpty())
    Text += QStringLiteral(" \r") + ExtraText;
  if (GuiSupport)
    GuiSupport->SysErrorBox(Text, ErrorCode, 4);
  // Thrown whether or not a box was shown, so this method does not return and code after a call to
  // it is not reached.
  throw EAbort();
}

bool TDbGuiSupport::ChooseRecordFromDataSet(const QString &Caption, TDataSet *DataSet, int A, int B, int C,
                                            const QString &Text) {
  if (!DataSet)
    return false;
  return Call(DbGuiDialogs().ChooseRecordFromDataSet, Caption, DataSet, A, B, C, Text);
}

bool TDbGuiSupport::ChooseRecord(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                                 const QString &Text) {
  if (!Shell)
    return false;
  return Call(DbGuiDialogs().ChooseRecord, Caption, Shell, A, B, C, Text);
}

bool TDbGuiSupport::EditRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                                const QString &Text) {
  if (!Shell)
    return false;
  return Call(DbGuiDialogs().EditRecords, Caption, Shell, A, B, C, Text);
}

bool TDbGuiSupport::ChooseCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                                         const QString &Text) {
  if (!Shell)
    return false;
  return Call(DbGuiDialogs().ChooseCheckedRecords, Caption, Shell, A, B, C, Text);
}

bool TDbGuiSupport::EditCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                                       const QString &WritableText, int C, const QString &Text) {
  if (!Shell)
    return false;
  return Call(DbGuiDialogs().EditCheckedRecords, Caption, Shell, A, B, WritableText, C, Text);
}

bool TDbGuiSupport::ChooseOneOfRecords(const QString &Caption, TDataSet *DataSet, const QString &Fields) {
  if (!DataSet)
    return false;
  return ChooseOneOfRecordsDialog(Caption, DataSet, Fields);
}

QObject *TDbGuiSupport::ShowRecordView(TDataSource *DataSource, TComponent *Owner) {
  // Call() answers a bool and this dialog returns an object, so the test for an empty entry is
  // made here.
  if (!DataSource || !DbGuiDialogs().RecordView)
    return nullptr;
  return DbGuiDialogs().RecordView(DataSource, Owner);
}

bool TDbGuiSupport::SortDialog(TDataSet *DataSet) {
  if (!DataSet)
    return false;
  return Call(DbGuiDialogs().SortDialog, DataSet);
}

bool TDbGuiSupport::FieldPropsDialog(TDataSet *DataSet, TFieldPropsCollection *Fields,
                                     TAggFieldPropsCollection *Aggregates) {
  if (!DataSet)
    return false;
  return Call(DbGuiDialogs().FieldPropsDialog, DataSet, Fields, Aggregates, FieldPropsServiceOptions);
}

bool TDbGuiSupport::ChooseRecordFromComponent(TDataSet *DataSet, const QString &Caption, int A, int B) {
  if (!DataSet)
    return false;
  // The same request as ChooseRecordFromComponentEx with C = 0.
  return Call(DbGuiDialogs().ChooseRecordFromDataSet, Caption, DataSet, A, B, 0, QString());
}

bool TDbGuiSupport::ChooseRecordFromComponentEx(TDataSet *DataSet, const QString &Caption, int A, int B, int C) {
  if (!DataSet)
    return false;
  return Call(DbGuiDialogs().ChooseRecordFromDataSet, Caption, DataSet, A, B, C, QString());
}

namespace {
// The record choice that starts on Start (when it holds a value) and answers the
// chosen key in Chosen.
bool ChooseShellKey(IDbGuiSupport &Support, TPersistentDataSetShell *Shell, const Variant &Start, Variant &Chosen,
                    const QString &Caption, const QString &Text) {
  // Null and empty variants both mean there is no starting value; the shell then stays on its
  // current record. The result of LocateKey is not looked at, so the choice opens even if the key
  // was not found.
  if (!VarIsNull(Start) && !VarIsEmpty(Start))
    Shell->LocateKey(Start);
  // Asked through the interface, so a support class that overrides ChooseRecord is respected. On
  // False, Chosen is left untouched.
  if (!Support.ChooseRecord(Caption, Shell, 700, 500, 0, Text))
    return false;
  // The key is read after the dialog, from the record the shell then stands on.
  Chosen = Shell->GetKeyValue();
  return true;
}
} // namespace

bool TDbGuiSupport::ChooseShellValue(TPersistentDataSetShell *Shell, Variant &Value, const QString &Caption,
                                     const QString &Text) {
  if (!Shell)
    return false;
  // Value is passed both as Start and as Chosen. This works because ChooseShellKey reads Start for
  // the last time before it writes Chosen, an order it has to keep.
  return ChooseShellKey(*this, Shell, Value, Value, Caption, Text);
}

bool TDbGuiSupport::ChooseShellFieldValue(TPersistentDataSetShell *Shell, TField *Field, const QString &Caption,
                                          const QString &Text) {
  if (!Shell || !Field)
    return false;
  Variant Chosen;
  if (!ChooseShellKey(*this, Shell, Field->Value(), Chosen, Caption, Text))
    return false;
  // Reached only after a record was chosen, so a False answer changes neither the field nor the
  // state of its data set.
  EditDataSet(Field->DataSet());
  Field->SetValue(Chosen);
  return true;
}

// ---- Busy cursor

namespace {

// The screen cursor: Qt's override cursor, none for the default.
using TScreenCursor = std::optional<Qt::CursorShape>;

// The number of BeginBusy calls not yet matched by EndBusy.
int BusyCount = 0;
// One slot, not a stack: each BeginBusy overwrites it.
TScreenCursor SavedCursor;

TScreenCursor ScreenCursor() {
  const QCursor *C = QGuiApplication::overrideCursor();
  return C ? TScreenCursor(C->shape()) : std::nullopt;
}

void SetScreenCursor(TScreenCursor Cursor) {
  if (!Cursor) {
    // Qt keeps override cursors on a stack and restoreOverrideCursor removes just one, so the
    // default shows only after the stack is emptied. This also removes overrides pushed elsewhere
    // in the program.
    while (QGuiApplication::overrideCursor())
      QGuiApplication::restoreOverrideCursor();
  } else if (QGuiApplication::overrideCursor()) {
    // Replaces the top entry instead of pushing another, so repeated changes do not make the stack
    // grow.
    QGuiApplication::changeOverrideCursor(QCursor(*Cursor));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(*Cursor));
  }
}

TScreenCursor ScreenCursorOf(TDBScreenCursor Cursor) {
  switch (Cursor) {
  case TDBScreenCursor::HourGlass: return Qt::WaitCursor;
  case TDBScreenCursor::SQLWait: return Qt::BusyCursor;
  case TDBScreenCursor::Default: break;
  }
  // No value means the default cursor, which SetScreenCursor shows by removing the overrides.
  return std::nullopt;
}

} // namespace

int DBBusyCount() { return BusyCount; }

void DBScreenCursorHook(TDBScreenCursor Cursor) {
  // An open busy bracket has priority: the connection's cursor requests are ignored until the last
  // EndBusy.
  if (BusyCount > 0)
    return;
  SavedCursor = ScreenCursor();
  SetScreenCursor(ScreenCursorOf(Cursor));
}

TDBCursorKind TVCLDBScreenApplication::GetCursor() {
  const TScreenCursor C = ScreenCursor();
  if (!C)
    return TDBCursorKind::Default;
  switch (*C) {
  case Qt::WaitCursor: return TDBCursorKind::HourGlass;
  case Qt::BusyCursor: return TDBCursorKind::SQLWait;
  default: return TDBCursorKind::Other;
  }
}

void TVCLDBScreenApplication::SetCursor(TDBCursorKind Kind) {
  switch (Kind) {
  case TDBCursorKind::Default: SetScreenCursor(std::nullopt); break;
  case TDBCursorKind::HourGlass: SetScreenCursor(Qt::WaitCursor); break;
  case TDBCursorKind::SQLWait: SetScreenCursor(Qt::BusyCursor); break;
  // Other names no particular shape, so there is nothing to set and the present cursor stays.
  default: break;
  }
}

void TVCLDBScreenApplication::BeginBusy(TDBCursorKind Kind) {
  ++BusyCount;
  // Must come before SetCursor, or the new busy shape would be saved in place of the one to return
  // to.
  SavedCursor = ScreenCursor();
  SetCursor(Kind);
}

void TVCLDBScreenApplication::EndBusy() {
  --BusyCount;
  // Example: HourGlass and then SQLWait are begun. The first EndBusy lowers the count from 2 to 1
  // and brings back the saved wait cursor; the second reaches 0 and resets. A surplus EndBusy goes
  // to -1, also lands in ResetCursor and leaves the count at 0 again.
  if (BusyCount > 0)
    SetScreenCursor(SavedCursor);
  else
    ResetCursor();
}

// Closes all open brackets at once, whatever their depth. An EndBusy that comes later finds the
// count at 0 and just resets again.
void TVCLDBScreenApplication::ResetCursor() {
  SetScreenCursor(std::nullopt);
  SavedCursor.reset();
  BusyCount = 0;
}

QString TVCLDBScreenApplication::GetTitle() { return ApplicationTitle(); }

// Handlers of pending events run before this returns, so a caller must expect its own objects to
// be changed or called meanwhile.
void TVCLDBScreenApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TVCLDBScreenApplication::SetTitle(const QString &Title) { SetApplicationTitle(Title); }

// ---- Debug log

namespace {
// Also serves durations: a difference of two TDateTime values counts in days, so 0.5 decodes to
// 12:00:00.000 when WithDate is off.
QString TimeText(TDateTime Value, bool WithDate) {
  int Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0;
  DecodeDateTime(Value, Y, Mo, D, H, Mi, S, Ms);
  const QString Time = QString::asprintf("%02d:%02d:%02d.%03d", H, Mi, S, Ms);
  return WithDate ? QString::asprintf("%04d-%02d-%02d ", Y, Mo, D) + Time : Time;
}
} // namespace

void TDebugMiniModul::Add(const QString &Text) {
  // Read once, so the stamp of the first line and StartTime are the same moment.
  const TDateTime At = Now();
  QString Line = TimeText(At, true);
  if (!Label.isEmpty())
    Line += QStringLiteral(" [") + Label + QLatin1Char(']');
  Line += QStringLiteral(": ") + Text;
  // Zero marks a log without lines, fresh or after Clear; only the first line sets the start.
  if (StartTime == 0)
    StartTime = At;
  Lines << Line;
}

void TDebugMiniModul::Clear() {
  Lines.clear();
  StartTime = 0;
  EndTime = 0;
}

void TDebugMiniModul::AddElapsed() {
  EndTime = Now();
  // With the first line at 10:00:00.000 and EndTime at 10:00:02.500, the text ends in
  // 00:00:02.500.
  Add(QStringLiteral("Koniec! calosc wykonana w: ") + TimeText(EndTime - StartTime, false));
}

QString DebugLoginName() {
  if (ConnectSupport)
    if (TMySQLConnection *Connection = ConnectSupport->GetConnection())
      if (!Connection->UserName.isEmpty())
        return Connection->UserName;
  // getpwuid returns null when the effective user has no account entry, and the name is then
  // empty. The record lies in storage that later calls reuse, so the name is copied out at once.
  if (const passwd *Account = getpwuid(geteuid()))
    return QString::fromLocal8Bit(Account->pw_name);
  return QString();
}

void TDebugMiniModul::SetName(const QString &Text) {
  QString Login = DebugLoginName();
  // Only the login is stripped, before it is inserted; commas and dots in Text stay. With the
  // login "jan.k", "a.log[login]" becomes "a.log_jank".
  Login.remove(u',').remove(u'.');
  QString Name = Text;
  Name.replace(QStringLiteral("[login]"), QLatin1Char('_') + Login);
  Label = Name;
  FileName = Name;
}

// ---- Locate

bool TDBLocateObject::Locate(const QString &FieldName, const Variant &Value, bool Exact, bool CaseSensitive) {
  // The QPointer reads null once the data set is destroyed, so a locator that outlives it answers
  // False.
  TDataSet *DataSet = FDataSet;
  if (!DataSet || !DataSet->Active())
    return false;
  TLocateOptions Options;
  if (!Exact)
    Options |= loPartialKey;
  if (!CaseSensitive)
    Options |= loCaseInsensitive;
  try {
    return DataSet->Locate(FieldName, Value, Options);
  } catch (const std::exception &) {
    // A data set that fails found nothing.
    return false;
  }
}

std::shared_ptr<IDBLocate> CreateDBLocateObject() { return std::make_shared<TDBLocateObject>(); }

// ---- Start-up

namespace {
// What the services replaced, put back at shutdown.
struct TReplaced {
  std::shared_ptr<IDbGuiSupport> GuiSupport;
  std::shared_ptr<IDBScreenApplication> ScreenCursor;
  std::shared_ptr<IDBApplication> Application;
  std::shared_ptr<IDebugLog> Log;
  std::function<std::shared_ptr<IDBLocate>()> Locate;
  TDBCursorProc CursorProc;
};
TReplaced &Replaced() {
  static TReplaced R;
  return R;
}
} // namespace

void DBFormUtilsInitialization() {
  TReplaced &R = Replaced();
  // Has to come before the assignments below, or this unit's own services would be recorded as the
  // earlier ones. The values are matched by position, so their order must follow the fields of
  // TReplaced.
  R = {DbGuiSupport, DBScreenCursor, DBApplication, DebugLog, CreateDBLocate, DBCursorProc()};
  // Overwrites the whole table, so a dialog replaced by other code must be set after this
  // start-up.
  DbGuiDialogs() = DefaultDbGuiDialogs();
  SetDBCursorProc(DBScreenCursorHook);
  DbGuiSupport = std::make_shared<TDbGuiSupport>();
  // One object stands behind both interfaces, and the two shared pointers own it together.
  auto Screen = std::make_shared<TVCLDBScreenApplication>();
  DBScreenCursor = Screen;
  DBApplication = Screen;
  DebugLog = std::make_shared<TDebugMiniModul>();
  CreateDBLocate = CreateDBLocateObject;
}

void DBFormUtilsFinalization() {
  TReplaced &R = Replaced();
  // Done while the busy-cursor service is still installed, so no override cursor or open bracket
  // is left behind when the earlier service returns.
  if (DBScreenCursor)
    DBScreenCursor->ResetCursor();
  SetDBCursorProc(std::move(R.CursorProc));
  DbGuiSupport = std::move(R.GuiSupport);
  DBScreenCursor = std::move(R.ScreenCursor);
  DBApplication = std::move(R.Application);
  DebugLog = std::move(R.Log);
  CreateDBLocate = std::move(R.Locate);
  // Empties the table, so a TDbGuiSupport that someone still holds answers False, or null for the
  // record view, instead of opening these dialogs.
  DbGuiDialogs() = TDbGuiDialogs();
  // Moved-from members have no guaranteed value; this makes them all empty. Another finalization
  // without a new start-up would therefore install empty services.
  R = TReplaced();
}

void InstallDBFormUtilsStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JDBFormUtils"), DBFormUtilsInitialization,
                     DBFormUtilsFinalization);
}
