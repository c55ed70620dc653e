/*
 * Lets a test swap process-wide state for its own and read back what the tested code did with it.
 * The clock and service helpers save the old value on construction and put it back on destruction,
 * so they nest as long as they are destroyed in reverse order. The recording service funnels its
 * logged operations through Record, most of the dialogs by way of Dialog, and answers from public
 * fields that a test sets before the call. A test then compares the collected lines, which keep
 * the order of the calls.
 */
#pragma once
// Shared set-up of the framework core tests: the two locales numbers are
// checked under, a fixed clock, and a user-interface service that records
// its messages.

#include "framework/core/JClasses.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QPoint>
#include <QStringList>
#include <gtest/gtest.h>

// "," decimal separator (Polish) and "." (English).
inline std::vector<TFormatSettings> BothLocales() { return {TFormatSettings::Polish(), TFormatSettings::English()}; }
// Judges the locale by its decimal separator alone: a comma gives "comma", and whatever else is
// set gives "point".
inline std::string LocaleName(const TFormatSettings &S) {
  return S.DecimalSeparator == QLatin1Char(',') ? "comma" : "point";
}

// GoogleTest finds this overload by argument-dependent lookup when it prints a value of the type,
// so a failed or parameterized test shows "comma" or "point" instead of raw bytes.
inline void PrintTo(const TFormatSettings &S, std::ostream *Os) { *Os << LocaleName(S); }

// Fixes Date()/Now() for a scope.
class TFixedClock {
public:
  // SetClock hands back the function it replaces, and that is what the destructor reinstalls. The
  // lambda copies At, because it is called long after the constructor's argument is gone.
  explicit TFixedClock(TDateTime At) { FOld = SetClock([At] { return At; }); }
  // Puts back the clock found at construction, so an inner scope returns to the time of the outer
  // one and not to the real time.
  ~TFixedClock() { SetClock(FOld); }

private:
  TClockFunction FOld;
};

// Records every call as one line, "Operation(argument|argument...)", in Calls
// (and the texts of the plain message boxes in Messages); questions and boxes
// answer what the test scripted, dialogs DialogAnswer (their var arguments
// untouched).
class TRecordingGuiSupport : public IGuiSupport {
public:
  // Leaves no line in Calls, so a test can't tell from the log whether it was asked.
  QWidget *GetActiveControl() override { return nullptr; }
  // Maps a point to itself, as if the active control sat at the screen's origin: (3, 4) stays (3,
  // 4).
  void ActiveControlToScreen(const QPoint &Point, QPoint &ScreenPoint) override { ScreenPoint = Point; }
  void SetProcessInfo(const QString &ProcessName, TComponent *Component) override {
    // A null component is logged as an empty name, so the separator stays:
    // "SetProcessInfo(Import|)".
    Record(QStringLiteral("SetProcessInfo"), {ProcessName, Component ? Component->Name() : QString()});
  }
  void ClearProcessInfo() override { Record(QStringLiteral("ClearProcessInfo"), {}); }
  void ShowException(const std::exception *E) override {
    // The text of what() is read as UTF-8. A null exception gives "ShowException()", the same line
    // as an exception with an empty text.
    Record(QStringLiteral("ShowException"), {E ? QString::fromUtf8(E->what()) : QString()});
  }
  void ReportComponentError(const QString &Text, TComponent *Component) override {
    Record(QStringLiteral("ReportComponentError"), {Text, Component ? Component->Name() : QString()});
  }
  void ReportError(const QString &Text, const Exception *E) override {
    // Without an exception the second argument is empty, but still present after the separator.
    Record(QStringLiteral("ReportError"), {Text, E ? E->Message() : QString()});
  }
  void ShowCurrentException() override { Record(QStringLiteral("ShowCurrentException"), {}); }
  QObject *GetApplication() override { return nullptr; }
  void ProcessMessages() override {}
  QObject *FindFormOrDataModule(const QString &) override { return nullptr; }
  void ShowWelcome(const QString &UserName) override { Record(QStringLiteral("ShowWelcome"), {UserName}); }
  bool Confirm(const QString &Text, bool DefaultYes) override {
    // The proposed default is only logged and has no effect on the answer: Confirm("Delete?",
    // false) adds "Confirm(Delete?|no)" and still returns true while ConfirmAnswer is true.
    Record(QStringLiteral("Confirm"), {Text, DefaultYes ? QStringLiteral("yes") : QStringLiteral("no")});
    return ConfirmAnswer;
  }
  void ShowMessage(const QString &Text) override { Record(QStringLiteral("ShowMessage"), {Text}); }
  // Goes to Messages only, so its order relative to the lines in Calls can't be checked.
  void ShowMessageText(const QString &Text) override { Messages << Text; }
  void ShowMessageHelp(const QString &Text, const QString &Topic, int DlgType) override {
    Record(QStringLiteral("ShowMessageHelp"), {Text, Topic, QString::number(DlgType)});
  }
  void ShowErrorHelp(const QString &Text, const QString &Topic) override {
    Record(QStringLiteral("ShowErrorHelp"), {Text, Topic});
  }
  void ShowInfoHelp(const QString &Text, const QString &Topic) override {
    Record(QStringLiteral("ShowInfoHelp"), {Text, Topic});
  }
  void ShowWarningHelp(const QString &Text, const QString &Topic) override {
    Record(QStringLiteral("ShowWarningHelp"), {Text, Topic});
  }
  void ShowStrings(const QString &Caption, const QStringList &Strings) override {
    // The strings are joined with line breaks into one argument, so this entry of Calls may span
    // several lines of text.
    Record(QStringLiteral("ShowStrings"), {Caption, Strings.join(QLatin1Char('\n'))});
  }
  void ShowHtml(const QString &Caption, const QString &Html) override {
    Record(QStringLiteral("ShowHtml"), {Caption, Html});
  }
  void ShowText(const QString &Caption, const QString &Text) override {
    Record(QStringLiteral("ShowText"), {Caption, Text});
  }
  void ShowTextAs(const QString &Caption, const QString &Text, const QString &Kind) override {
    Record(QStringLiteral("ShowTextAs"), {Caption, Text, Kind});
  }
  int MessageKindFlags(int Kind) override {
    // The flags returned are the scripted BoxAnswer and don't depend on Kind, so a test that needs
    // particular flags has to set that field first.
    Record(QStringLiteral("MessageKindFlags"), {QString::number(Kind)});
    return BoxAnswer;
  }
  int SysErrorBox(const QString &Text, int ErrorCode, int Kind) override {
    Record(QStringLiteral("SysErrorBox"), {Text, QString::number(ErrorCode), QString::number(Kind)});
    return BoxAnswer;
  }
  int MessageBoxKind(const QString &Text, const QString &Details, int Kind) override {
    Record(QStringLiteral("MessageBoxKind"), {Text, Details, QString::number(Kind)});
    return BoxAnswer;
  }
  int MessageBoxFlags(const QString &Text, const QString &Details, int Flags) override {
    Record(QStringLiteral("MessageBoxFlags"), {Text, Details, QString::number(Flags)});
    return BoxAnswer;
  }
  // The date parameter is unnamed because it is neither read nor logged. Even with DialogAnswer
  // true, the caller goes on with the date it passed in.
  bool EditDate(const QString &Caption, TDateTime &, bool) override { return Dialog(u"EditDate", Caption); }
  bool EditMonth(int &, const QString &Caption) override { return Dialog(u"EditMonth", Caption); }
  bool ChooseYearMonth(TDateTime &, const QString &Caption, TDateTime) override {
    return Dialog(u"ChooseYearMonth", Caption);
  }
  bool ChooseYear(TDateTime &, const QString &Caption, TDateTime) override { return Dialog(u"ChooseYear", Caption); }
  bool EditInteger(int &, const QString &Caption, const QString &) override { return Dialog(u"EditInteger", Caption); }
  bool EditString(QString &, const QString &Caption, bool) override { return Dialog(u"EditString", Caption); }
  int ChooseOption(const QString &Caption, const QStringList &Items, int &Index) override {
    Record(QStringLiteral("ChooseOption"), {Caption, Items.join(QLatin1Char(','))});
    // Index is overwritten even for -1, unlike the arguments of the other dialogs. With
    // ChooseAnswer 1 both the result and Index become 1; the value isn't checked against the
    // number of Items.
    Index = ChooseAnswer;
    return Index;
  }
  int ChooseOptionText(const QString &Caption, const QString &, int &) override {
    // Called for its log line only: the scripted DialogAnswer is dropped, and the result is -1
    // whatever the test set. ChooseOptionName does the same.
    Dialog(u"ChooseOptionText", Caption);
    return -1;
  }
  int ChooseOptionName(const QString &Caption, const QString &, QString &) override {
    Dialog(u"ChooseOptionName", Caption);
    return -1;
  }
  bool ChoosePrintFromMenu(int &, QObject *, const QString &Caption, const QPixmap &) override {
    return Dialog(u"ChoosePrintFromMenu", Caption);
  }
  bool ChoosePrintReport(int &, const QString &, const QString &Caption, const QPixmap &) override {
    return Dialog(u"ChoosePrintReport", Caption);
  }
  int RunAndWait(const QString &FileName, const QString &Params, const QString &, TShowKind) override {
    // Nothing is started. The third argument and the show kind are left out of the line, and the
    // fixed -1 is the result for every program.
    Record(QStringLiteral("RunAndWait"), {FileName, Params});
    return -1;
  }
  int ShellOpen(const QString &FileName, const QString &Params, const QString &, TShowKind) override {
    // Logs like RunAndWait and opens nothing, but returns 0.
    Record(QStringLiteral("ShellOpen"), {FileName, Params});
    return 0;
  }
  bool SaveScreenshot(int, const QString &FileName, bool, int, int, int, int, QString &) override {
    // Only the file name is logged. No file is written, and the last string argument stays as the
    // caller had it.
    return Dialog(u"SaveScreenshot", FileName);
  }
  void OpenProgress() override { Record(QStringLiteral("OpenProgress"), {}); }
  void ShowProgressBar(int Kind, const QString &Title) override {
    Record(QStringLiteral("ShowProgressBar"), {QString::number(Kind), Title});
  }
  void ShowProgressTitle(const QString &Title) override { Record(QStringLiteral("ShowProgressTitle"), {Title}); }
  void CloseProgress() override { Record(QStringLiteral("CloseProgress"), {}); }
  // Ranges, steps and positions are dropped without a line, so the number of steps a task makes
  // doesn't change the expected Calls. Opening, closing, titles and SetProgressText are logged.
  void SetProgressRange(int, int, int) override {}
  void SetProgressText(const QString &Text) override { Record(QStringLiteral("SetProgressText"), {Text}); }
  void StepProgress(int, const QString &) override {}
  void SetProgressPosition(int, const QString &) override {}
  void SetProgressCaption(const QString &) override {}
  void UpdateProgressText(const QString &) override {}
  bool GetProgressAnimated() override { return false; }
  void SetProgressAnimated(bool) override {}
  // The progress getters return constants and their setters discard the value, so code that writes
  // a property and reads it back doesn't get its own value.
  int GetProgressAnimationKind() override { return 12; }
  void SetProgressAnimationKind(int) override {}
  bool GetProgressBarVisible() override { return false; }
  void SetProgressBarVisible(bool) override {}
  void SetProgressCancelVisible(bool) override {}
  bool GetProgressCancelVisible() override { return false; }
  void SetProgressCancelled(bool) override {}
  bool GetProgressCancelled() override { return false; }
  bool LoginDialog(const QString &Resource, const QString &, QString &, QString &, bool) override {
    // Of the arguments only Resource reaches the log; the strings passed by reference are neither
    // read nor filled in.
    return Dialog(u"LoginDialog", Resource);
  }
  bool SaveFileDialog(QString &FileName, const QString &, const QString &) override {
    // The logged argument is the name proposed by the caller. It also remains the chosen name when
    // DialogAnswer is true.
    return Dialog(u"SaveFileDialog", FileName);
  }
  bool OpenFileDialog(QString &FileName, const QString &, const QString &) override {
    return Dialog(u"OpenFileDialog", FileName);
  }
  QString InputBox(const QString &Caption, const QString &, const QString &Default) override {
    // The scripted answer is ignored here: the caller gets its own Default back, as if the text
    // had been accepted unchanged.
    Dialog(u"InputBox", Caption);
    return Default;
  }
  bool InputQuery(const QString &Caption, const QString &, QString &) override { return Dialog(u"InputQuery", Caption); }
  bool EditMemo(QString &, const QString &Caption) override { return Dialog(u"EditMemo", Caption); }
  bool EditFloat(double &, const QString &Caption) override { return Dialog(u"EditFloat", Caption); }
  bool EditComboBox(const QString &Caption, QString &, const QString &) override {
    return Dialog(u"EditComboBox", Caption);
  }
  bool EditStrings(TStrings *, const QString &Caption) override { return Dialog(u"EditStrings", Caption); }
  bool EditValueList(QString &, int, const QString &Caption, int, const QString &, int) override {
    return Dialog(u"EditValueList", Caption);
  }
  QString GetDefaultRegistryKey() override { return QStringLiteral("Software\\test"); }
  QString GetDefaultIniName() override { return QStringLiteral("test.ini"); }
  // Callers get an empty pointer, so code under test that needs a running timer can't be driven
  // through this service.
  std::shared_ptr<ITimerEx> CreateTimer() override { return nullptr; }
  bool EditCheckList(QString &, const QString &, const QString &, const QString &, const QString &Caption, bool,
                     bool) override {
    return Dialog(u"EditCheckList", Caption);
  }
  bool EditTranslation(const QString &Mode, const QString &) override { return Dialog(u"EditTranslation", Mode); }
  // Neither logged nor scripted: the result is false even when DialogAnswer is true.
  bool ShowSQLMonitor(QObject *) override { return false; }

  // Both lists only grow. A test that checks several phases clears them between phases or compares
  // the tail.
  QStringList Messages;
  QStringList Calls;
  // The answers are read at the moment of each call, so a test may change them between two calls.
  // They hold until changed; there is no queue of answers.
  bool ConfirmAnswer = true;
  int BoxAnswer = 1;
  int ChooseAnswer = -1;
  bool DialogAnswer = false;

private:
  // Builds the line that tests compare as a whole: "Confirm" with {"Delete?", "no"} becomes
  // "Confirm(Delete?|no)". Arguments aren't escaped, so one that contains "|" reads like two. An
  // empty list and a list of one empty string both give "Operation()".
  void Record(const QString &Operation, const QStringList &Arguments) {
    Calls << Operation + QLatin1Char('(') + Arguments.join(QLatin1Char('|')) + QLatin1Char(')');
  }
  // Shared path of the dialogs that log a single text. It takes a view so that callers can pass a
  // plain u"" literal, and makes the QString only here.
  bool Dialog(QStringView Operation, const QString &Caption) {
    Record(Operation.toString(), {Caption});
    return DialogAnswer;
  }
};

// Installs a service in a variable for a scope and restores the previous one.
template <class I> class TServiceScope {
public:
  TServiceScope(std::shared_ptr<I> &Variable, std::shared_ptr<I> Service) : FVariable(Variable) {
    // The old service has to be saved before the assignment below overwrites the variable. Holding
    // it in FOld also keeps it alive while the replacement is installed.
    FOld = Variable;
    Variable = std::move(Service);
  }
  // The assignment drops the variable's reference to the temporary service, which is destroyed
  // here unless the test holds another one.
  ~TServiceScope() { FVariable = FOld; }

private:
  // Refers to the caller's variable itself, not to a copy, so that variable must outlive the
  // scope.
  std::shared_ptr<I> &FVariable;
  std::shared_ptr<I> FOld;
};
