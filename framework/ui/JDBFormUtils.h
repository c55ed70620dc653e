#pragma once
// The data-set GUI services: what the data layer and the data-aware controls call
// instead of opening windows themselves. TDbGuiSupport (in DbGuiSupport) opens the
// data-set dialogs and asks the save, cancel and post questions; TVCLDBScreenApplication
// (in DBScreenCursor and DBApplication) keeps the busy cursor, nested, on Qt's override
// cursor and fills the connection's cursor procedure; TDebugMiniModul (in DebugLog)
// keeps timestamped lines in memory; TDBLocateObject (made by CreateDBLocate) locates
// through the data set's own Locate.
//
// The "JDBFormUtils" entry of the "UIServices" slot installs them after the other
// user-interface services and puts back what was there before at shutdown.

#include "framework/core/JClasses.h"
#include "framework/data/JDBIntf.h"
#include "platform/data/DBScreen.h"

#include "platform/rtl/DateTime.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class TAggFieldPropsCollection;
class TComponent;
class TDataSource;
class TFieldPropsCollection;
class TPersistentDataSetShell;

// The dialogs TDbGuiSupport opens. The start-up fills them with the data-set dialogs
// (DefaultDbGuiDialogs); an empty one answers False (nil for the record view).
struct TDbGuiDialogs {
  using TFind = std::function<bool(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Top,
                                   int Left, bool Compact)>;
  using TChooseInDataSet =
      std::function<bool(const QString &Caption, TDataSet *DataSet, int A, int B, int C, const QString &Text)>;
  using TChooseInShell = std::function<bool(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                                            int C, const QString &Text)>;

  TFind FindDialog;
  TFind ShowFindDialog;
  std::function<bool(TDataSet *Target, TDataSet *Lookup, const QString &TargetField, const QString &Text,
                     const QString &FieldName, const QString &LookupKeyField)>
      FindAndCopyValue;
  TChooseInDataSet ChooseRecordFromDataSet;
  TChooseInShell ChooseRecord;
  TChooseInShell EditRecords;
  TChooseInShell ChooseCheckedRecords;
  std::function<bool(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                     const QString &WritableText, int C, const QString &Text)>
      EditCheckedRecords;
  std::function<QObject *(TDataSource *DataSource, TComponent *Owner)> RecordView;
  std::function<bool(TDataSet *DataSet)> SortDialog;
  std::function<bool(TDataSet *DataSet, TFieldPropsCollection *Fields, TAggFieldPropsCollection *Aggregates,
                     int Options)>
      FieldPropsDialog;
};

// The dialogs in force; the start-up sets them to DefaultDbGuiDialogs().
TDbGuiDialogs &DbGuiDialogs();
TDbGuiDialogs DefaultDbGuiDialogs();

// The options the field-properties dialog gets from the services: visibility,
// position, label and format editing.
constexpr int FieldPropsServiceOptions = 15;

class TDbGuiSupport : public IDbGuiSupport {
public:
  // The questions' texts, captions first.
  static inline const QString CancelChangesText = QStringLiteral("Anulowanie dokonanych zmian!");
  static inline const QString CancelChangesDetails = QStringLiteral("Czy chcesz anulować dokonane zmiany ?");
  static inline const QString SaveChangesText = QStringLiteral("Dane uległy zmianie!");
  static inline const QString SaveChangesDetails = QStringLiteral("Czy chcesz zachować dokonane zmiany ?");
  static inline const QString PostChangesText = QStringLiteral("Dokonano modyfikacji danych!");
  static inline const QString PostChangesDetails = QStringLiteral("Czy chcesz potwierdzić zmiany na serwerze ?");

  bool FindRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                  int Top) override;
  // The classic find window; always False.
  bool SearchRecord(TDataSet *DataSet, const QString &FieldName, const QString &Text, int Mode, int Left,
                    int Top) override;
  bool FindAndCopyValue(TDataSet *Target, TDataSet *Lookup, const QString &TargetField,
                        const QString &LookupKeyField, const QString &FieldName, const QString &Text) override;
  int AskCancelChanges() override;
  int AskSaveChanges() override;
  int AskPostChanges() override;
  // The code's text (and ExtraText after " " and a carriage return) in an error box
  // with the system's text of the code, then the silent EAbort.
  void ShowDatabaseError(int ErrorCode, const QString &ExtraText) override;
  bool ChooseRecordFromDataSet(const QString &Caption, TDataSet *DataSet, int A, int B, int C,
                               const QString &Text) override;
  bool ChooseRecord(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                    const QString &Text) override;
  bool EditRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                   const QString &Text) override;
  bool ChooseCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B, int C,
                            const QString &Text) override;
  bool EditCheckedRecords(const QString &Caption, TPersistentDataSetShell *Shell, int A, int B,
                          const QString &WritableText, int C, const QString &Text) override;
  bool ChooseOneOfRecords(const QString &Caption, TDataSet *DataSet, const QString &Fields) override;
  QObject *ShowRecordView(TDataSource *DataSource, TComponent *Owner) override;
  bool SortDialog(TDataSet *DataSet) override;
  bool FieldPropsDialog(TDataSet *DataSet, TFieldPropsCollection *Fields,
                        TAggFieldPropsCollection *Aggregates) override;
  bool ChooseRecordFromComponent(TDataSet *DataSet, const QString &Caption, int A, int B) override;
  bool ChooseRecordFromComponentEx(TDataSet *DataSet, const QString &Caption, int A, int B, int C) override;
  bool ChooseShellValue(TPersistentDataSetShell *Shell, Variant &Value, const QString &Caption,
                        const QString &Text) override;
  bool ChooseShellFieldValue(TPersistentDataSetShell *Shell, TField *Field, const QString &Caption,
                             const QString &Text) override;

private:
  int Ask(const QString &Text, const QString &Details);
};

// The text ShowDatabaseError shows for a data-layer code ('' for a code it does not know).
QString DatabaseErrorText(int ErrorCode);

// ---- Busy cursor

class TVCLDBScreenApplication : public IDBScreenApplication, public IDBApplication {
public:
  // Default, wait and busy are kinds 0, 1 and 2; any other shape reads as 3.
  TDBCursorKind GetCursor() override;
  // Kinds 0 to 2; any other changes nothing.
  void SetCursor(TDBCursorKind Kind) override;
  void BeginBusy(TDBCursorKind Kind) override;
  // Back to the cursor before the innermost BeginBusy; the outermost (or one without
  // a BeginBusy) resets.
  void EndBusy() override;
  void ResetCursor() override;

  QString GetTitle() override;
  void ProcessMessages() override;
  void SetTitle(const QString &Title) override;
};

// The nesting of BeginBusy, shared by every screen object.
int DBBusyCount();
// The connection's cursor procedure: while no busy bracket is open the screen takes
// the cursor asked for.
void DBScreenCursorHook(TDBScreenCursor Cursor);

// ---- Debug log

class TDebugMiniModul : public IDebugLog {
public:
  // "yyyy-mm-dd hh:nn:ss.zzz", " [Label]" when there is one, ": " and Text.
  void Add(const QString &Text) override;
  void Clear() override;
  // "Koniec! calosc wykonana w: " and the time since the first line, "hh:nn:ss.zzz".
  void AddElapsed() override;
  void GetName(QString &Text) override { Text = Label; }
  // Every "[login]" becomes "_" and the login name ("," and "." removed); the result is
  // the label and the file name.
  void SetName(const QString &Text) override;

  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  QString Label;
  // Nothing writes the lines to it.
  QString FileName = QStringLiteral("c:\\debug.txt");
  QStringList Lines;
};

// The name "[login]" stands for: the SQL work service's connection's user, else the
// system account's.
QString DebugLoginName();

// ---- Locate

class TDBLocateObject : public TDBLocateObjectPersist {
public:
  TDataSet *GetDataSet() override { return FDataSet; }
  void SetDataSet(TDataSet *DataSet) override { FDataSet = DataSet; }
  // False for no data set, a closed one, no match or a data set that fails.
  bool Locate(const QString &FieldName, const Variant &Value, bool Exact, bool CaseSensitive) override;

private:
  QPointer<TDataSet> FDataSet;
};

std::shared_ptr<IDBLocate> CreateDBLocateObject();

// ---- Start-up

void DBFormUtilsInitialization();
void DBFormUtilsFinalization();
// Appends "JDBFormUtils" to the "UIServices" slot.
void InstallDBFormUtilsStartupUnit();
