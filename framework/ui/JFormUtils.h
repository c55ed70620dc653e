#pragma once
// The user-interface services: TDefaultDBScreenApplication answers IGuiSupport (boxes,
// dialogs, programs, screenshots, the global progress window, timers), and
// TApplicationSupport_ answers IApplicationSupport with the program's version facts; the
// "JFormUtils" start-up entry stores both. Every box and dialog goes through the modal
// runner. Also here: the window list, the dock host and the read-only text viewer with
// printing (plain text in a memo, or program text in a highlighting editor chosen by
// kind: "SQL", "PAS", "HTML", "INI", "JAVA").

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/core/JClasses.h"
#include "platform/gui/Align.h"
#include "platform/gui/ModalRunner.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTimer;
class TEShowSQLMonitor;
class TJSyntaxHighlighter;

// The company of the version facts, and "<InternalName> wersja z dnia: <file date>";
// both set at start-up.
extern QString CompanyName;
extern QString ProgramDescription;

// The flags of a message kind (only its low seven bits count): 0 OK information 64,
// 1 Yes/No question 36, 2 Yes/No/Cancel question 35, 3 and 6 Retry/Cancel error 21,
// 4 OK error 16, 5 Yes/No error 20, 7 OK warning 48, any other 0.
int MessageKindToFlags(int Kind);
// The text of the error report (module line, process line, "wystąpił błąd...", the
// message and Text between rules of 57 underscores; "." after a last character
// above ".").
QString ErrorReportText(const QString &ModuleName, const QString &ProcessName, const QString &Message,
                        const QString &Text);
// The welcome box's two texts for UserName at At.
QString WelcomeLine1(const QString &UserName);
QString WelcomeLine2(TDateTime At);
// The online help address of Topic: the template of the settings ("Help" / "Address"
// under the program's key, "%s" where the URL-encoded topic goes); empty without one.
QString HelpAddress(const QString &Topic);
// The folder of the unnamed screenshots.
extern const QString ScreenshotFolder;

class TDefaultDBScreenApplication : public IGuiSupport {
public:
  ~TDefaultDBScreenApplication() override;

  QWidget *GetActiveControl() override;
  void ActiveControlToScreen(const QPoint &Point, QPoint &ScreenPoint) override;
  void SetProcessInfo(const QString &ProcessName, TComponent *Component) override;
  void ClearProcessInfo() override;
  void ShowException(const std::exception *E) override;
  void ReportComponentError(const QString &Text, TComponent *Component) override;
  void ReportError(const QString &Text, const Exception *ExceptionObject) override;
  void ShowCurrentException() override;
  QObject *GetApplication() override;
  void ProcessMessages() override;
  QObject *FindFormOrDataModule(const QString &Name) override;
  void ShowWelcome(const QString &UserName) override;
  bool Confirm(const QString &Text, bool DefaultYes) override;
  void ShowMessage(const QString &Text) override;
  void ShowMessageText(const QString &Text) override { ShowMessage(Text); }
  void ShowMessageHelp(const QString &Text, const QString &HelpTopic, int DlgType) override;
  void ShowErrorHelp(const QString &Text, const QString &HelpTopic) override;
  void ShowInfoHelp(const QString &Text, const QString &HelpTopic) override;
  void ShowWarningHelp(const QString &Text, const QString &HelpTopic) override;
  void ShowStrings(const QString &Caption, const QStringList &Strings) override;
  void ShowHtml(const QString &Caption, const QString &Html) override;
  void ShowText(const QString &Caption, const QString &Text) override;
  void ShowTextAs(const QString &Caption, const QString &Text, const QString &Kind) override;
  int MessageKindFlags(int Kind) override { return MessageKindToFlags(Kind); }
  int SysErrorBox(const QString &Text, int ErrorCode, int Kind) override;
  int MessageBoxKind(const QString &Text, const QString &Details, int Kind) override;
  int MessageBoxFlags(const QString &Text, const QString &Details, int Flags) override;
  bool EditDate(const QString &Caption, TDateTime &Date, bool WithCalendar) override;
  bool EditMonth(int &Month, const QString &Caption) override;
  bool ChooseYearMonth(TDateTime &Date, const QString &Caption, TDateTime Initial) override;
  bool ChooseYear(TDateTime &Date, const QString &Caption, TDateTime Initial) override;
  bool EditInteger(int &Value, const QString &Caption, const QString &Hint) override;
  bool EditString(QString &Text, const QString &Caption, bool Password) override;
  int ChooseOption(const QString &Caption, const QStringList &Items, int &Index) override;
  int ChooseOptionText(const QString &Caption, const QString &ItemsText, int &Index) override;
  int ChooseOptionName(const QString &Caption, const QString &NameValueText, QString &Name) override;
  bool ChoosePrintFromMenu(int &Index, QObject *Menu, const QString &Caption, const QPixmap &Picture) override;
  bool ChoosePrintReport(int &Index, const QString &ItemsText, const QString &Caption,
                         const QPixmap &Picture) override;
  // Params split as a POSIX shell splits words (no expansion); an unclosed quote: -1.
  // The show kind has no say over another program's windows here.
  int RunAndWait(const QString &FileName, const QString &Params, const QString &Directory,
                 TShowKind ShowKind) override;
  // 33 when the desktop opened it, 2 for a missing local file, 31 when nothing opens it.
  int ShellOpen(const QString &FileName, const QString &Params, const QString &Directory,
                TShowKind ShowKind) override;
  // Raises EFCreateError naming the file when it cannot be written.
  bool SaveScreenshot(int Flag, const QString &FileName, bool AskOpen, int Left, int Top, int Width, int Height,
                      QString &SavedName) override;
  void OpenProgress() override;
  void ShowProgressBar(int AnimationKind, const QString &Title) override;
  void ShowProgressTitle(const QString &Title) override;
  void CloseProgress() override;
  void SetProgressRange(int Min, int Max, int Step) override;
  void SetProgressText(const QString &Text) override;
  void StepProgress(int Delta, const QString &Text) override;
  void SetProgressPosition(int Position, const QString &Text) override;
  void SetProgressCaption(const QString &Caption) override;
  void UpdateProgressText(const QString &Text) override;
  bool GetProgressAnimated() override;
  void SetProgressAnimated(bool Active) override;
  int GetProgressAnimationKind() override;
  void SetProgressAnimationKind(int Kind) override;
  bool GetProgressBarVisible() override;
  void SetProgressBarVisible(bool Visible) override;
  void SetProgressCancelVisible(bool Visible) override;
  bool GetProgressCancelVisible() override;
  void SetProgressCancelled(bool Value) override;
  bool GetProgressCancelled() override;
  bool LoginDialog(const QString &Resource, const QString &Database, QString &User, QString &Password,
                   bool EnableUser) override;
  bool SaveFileDialog(QString &FileName, const QString &DefaultExt, const QString &Filter) override;
  bool OpenFileDialog(QString &FileName, const QString &DefaultExt, const QString &Filter) override;
  QString InputBox(const QString &Caption, const QString &Prompt, const QString &Default) override;
  bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override;
  bool EditMemo(QString &Text, const QString &Caption) override;
  bool EditFloat(double &Value, const QString &Caption) override;
  bool EditComboBox(const QString &Caption, QString &Text, const QString &Items) override;
  bool EditStrings(TStrings *Strings, const QString &Caption) override;
  bool EditValueList(QString &Text, int FixedCols, const QString &Caption, int Buttons, const QString &TitleCaptions,
                     int KeyOptions) override;
  QString GetDefaultRegistryKey() override;
  QString GetDefaultIniName() override;
  std::shared_ptr<ITimerEx> CreateTimer() override;
  bool EditCheckList(QString &Checked, const QString &Items, const QString &Separator, const QString &ItemsSeparator,
                     const QString &Caption, bool ShowCategoryEdit, bool ShowAllButton) override;
  // No translation editor yet: False.
  bool EditTranslation(const QString &Mode, const QString &Text) override;
  bool ShowSQLMonitor(QObject *Data) override;

  QString ProcessName() const { return FProcessName; }
  TComponent *ProcessComponent() const { return FProcessComponent.data(); }
  // The SQL monitor window once made.
  TEShowSQLMonitor *SQLMonitor() const;

private:
  int HelpBox(const QString &Text, const QString &HelpTopic, int DlgType, std::vector<TBoxButton> Buttons,
              int EscapeButton);
  QString FProcessName;
  // Not owned: a component freed meanwhile reads as none.
  QPointer<TComponent> FProcessComponent;
  QPointer<TEShowSQLMonitor> FSQLMonitor;
};

class TApplicationSupport_ : public IApplicationSupport {
public:
  QObject *GetApplication() override;
  quintptr GetApplicationHandle() override;
  void ProcessMessages() override;
  QString GetTitle() override;
  void SetTitle(const QString &Text) override;
  QString GetExeName() override;
  int GetScreenWidth() override;
  int GetScreenHeight() override;
  // ProductName, CompanyName and FileVersion with the file date "-YYMMDD-HHMM-" and
  // Suffix, in the signature format; with the printing time when WithDate.
  QString GetPrintSignature(bool WithDate, const QString &Suffix) override;
  bool IsDebuggerPresent() override;
  bool FindReportFile(QString &FileName, bool ReportMissing) override;
  QString GetReportAddress() override { return QString(); }
  int SendReport(const QString &Text, const QString &Title) override;
  // Other kinds: a null text.
  QString GetHostText(int Kind) override;
  void BringToFront() override;
  // Asks the application to end: running waits end, popups close, events are processed.
  void Terminate() override;

protected:
  // Sends nothing: there is no delivery of reports; 0.
  virtual int DoSendReport(const QString &Address, const QString &Text, const QString &Title);
};

// A timer behind ITimerEx; the event gets the platform timer as its sender.
class TTimerEx : public ITimerEx {
public:
  TTimerEx();
  ~TTimerEx() override;
  bool GetEnabled() override;
  int GetInterval() override;
  TNotifyEvent GetOnTimer() override { return FOnTimer; }
  void SetEnabled(bool Value) override;
  void SetInterval(int Milliseconds) override;
  void SetOnTimer(TNotifyEvent Event) override { FOnTimer = std::move(Event); }
  QTimer *Timer() const { return FTimer; }

private:
  QTimer *FTimer;
  TNotifyEvent FOnTimer;
};

// A list of forms in the order they were added; the current form is CurrentForm().
class TWndList {
public:
  // The index of the added form; -1 (and no OnChange) when it is listed already.
  int AddForm(QWidget *Form);
  void DeleteForm(QWidget *Form);
  // EListError outside the list.
  QWidget *GetAt(int Index) const;
  // The index of Form (of the current form when nil); -1 when absent.
  int GetCurrIndex(QWidget *Form = nullptr) const;
  // The neighbours of Form (or of the current form), wrapping around; EListError on an
  // empty list.
  QWidget *GetNext(QWidget *Form = nullptr) const;
  QWidget *GetPrior(QWidget *Form = nullptr) const;
  // Adds the current form when its tag (the "Tag" property) equals Tag (the main form
  // skipped while SkipMainForm), then drops every listed form no longer open.
  void UpdateList(int Tag);
  int Count() const { return int(FItems.size()); }

  bool SkipMainForm = true;
  std::function<void(TWndList *)> OnChange;

private:
  QList<QPointer<QWidget>> FItems;
};

// The window list of the services (made at start-up).
TWndList *WndList();

// The dock host: a dock widget captioned "Pulpit ..." (196 x 513, Tahoma 8 pt) that can
// be docked at the left only, moved and closed but not floated.
class TFDockPersist : public QDockWidget {
  Q_OBJECT

public:
  explicit TFDockPersist(QWidget *AOwner = nullptr);
  QWidget *Client() const { return FClient; }

private:
  QWidget *FClient;
};

// A new dock host with Control placed in it (aligned by Align, shown); a non-empty
// Caption becomes its caption. Owner nil: the application's (the main form when set).
// Returned undocked and hidden.
TFDockPersist *CreateDockHost(QWidget *Control, const QString &Caption, TAlign Align, QWidget *Owner);

// The input query of the services: Prompt over one line of text.
class TEInputQuery : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEInputQuery(QWidget *AOwner = nullptr);
  QLabel *lblPrompt;
  QLineEdit *edValue;
};

// Adds the "JFormUtils" entry to the "UIServices" start-up slot; the program adds it
// before "F_ProgressWizard", "FolderHistory", "JProfile", "FR_Filters", "JColor",
// "E_Upodobania", "JfrxClass", "JDBReportModule" and "JDBFormUtils"
// (InstallUIServicesStartupUnits adds them in that order).
void InstallFormUtilsStartupUnit();
void InstallUIServicesStartupUnits();
void FormUtilsInitialization();
void FormUtilsFinalization();

class TShowStringsDlg : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TShowStringsDlg(QWidget *AOwner = nullptr);
  // Text in the memo for "TXT", in the highlighting editor for the known program kinds;
  // any other kind shows the plain text in the memo (an RTF text read as its text).
  void SetText(const QString &Text, const QString &Kind);
  // The lines printed: those of the visible viewer.
  QStringList Lines() const;
  void Print();

  QWidget *pnlClient;
  QPlainTextEdit *Memo;
  QPlainTextEdit *Editor = nullptr;
  TJSyntaxHighlighter *Highlighter = nullptr;
  QPushButton *btPrint;
};

void ShowStringsDialog(const QString &Caption, const QStringList &Lines);
void ShowTextAsDialog(const QString &Caption, const QString &Text, const QString &Kind);

// Prints Title in bold, an empty line, then Lines (long lines wrapped), page by page.
void PrintTextLines(QPrinter &Printer, const QString &Title, const QStringList &Lines);
