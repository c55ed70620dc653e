#pragma once
// The framework's service variables and their defaults.
//
// Services are interfaces held in global variables. The unit that declares a
// variable stores a default at start-up; a unit initialized later may store a
// better one; callers reach a service only through its variable, test it for
// nil first and never name the implementing class. Finalization releases the
// variables in reverse order (JStartup.h runs both).
//
// Also here: the interfaced component base TJmInterfacedComponent with the
// reference counting shared by the data-module and form bases, and the report
// action mapping of the grid-list views.

#include "framework/core/JIntf.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QPixmap;
class QPoint;
class QWidget;
class TDataSet;
class TStrings;

// Application-level facts and actions.
class IApplicationSupport : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{50925360-7CB5-11D6-B676-C8D2DAA04112}")
  virtual QObject *GetApplication() = 0;
  virtual quintptr GetApplicationHandle() = 0;
  virtual void ProcessMessages() = 0;
  virtual QString GetTitle() = 0;
  virtual void SetTitle(const QString &Text) = 0;
  virtual QString GetExeName() = 0;
  virtual int GetScreenWidth() = 0;
  virtual int GetScreenHeight() = 0;
  virtual QString GetPrintSignature(bool WithDate, const QString &Suffix) = 0;
  virtual bool IsDebuggerPresent() = 0;
  // Locates a report template; may change FileName.
  virtual bool FindReportFile(QString &FileName, bool Report) = 0;
  // Where error reports go (empty: nowhere).
  virtual QString GetReportAddress() = 0;
  // Hands Text with Title to the report address; 0 when nothing was sent.
  virtual int SendReport(const QString &Text, const QString &Title) = 0;
  // 0: IP address, 1: network name, 2: both as "IP: [addr], alias:"name"".
  virtual QString GetHostText(int Kind) = 0;
  virtual void BringToFront() = 0;
  virtual void Terminate() = 0;
};

// A timer behind an interface, so lower layers get one without a window.
class ITimerEx : public virtual IInterface {
public:
  virtual bool GetEnabled() = 0;
  virtual int GetInterval() = 0;
  virtual TNotifyEvent GetOnTimer() = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual void SetInterval(int Milliseconds) = 0;
  virtual void SetOnTimer(TNotifyEvent Event) = 0;
};

// How a started program's window shows.
enum class TShowKind { Normal, Minimized, Maximized, Hidden };

// The user-interface operations the framework's lower layers call. A message
// kind is a small number 0-7 (0 information, 1 yes/no, 2 yes/no/cancel,
// 3 retry/cancel, 4 error, 5 yes/no error, 6 retry/cancel error, 7 warning;
// only its low seven bits count) that MessageKindFlags maps to message-box
// flags; the boxes answer the standard button codes (1 OK, 2 Cancel, 4 Retry,
// 6 Yes, 7 No). Dialogs answer True on OK and leave their var arguments as they
// were otherwise.
class IGuiSupport : public virtual IInterface {
public:
  // The focused control, nil when none.
  virtual QWidget *GetActiveControl() = 0;
  // Point in the focused control's coordinates as a screen point (unchanged
  // without a focused control).
  virtual void ActiveControlToScreen(const QPoint &Point, QPoint &ScreenPoint) = 0;
  // Names the work under way and its component for the error reports that
  // follow (an empty name keeps the last one).
  virtual void SetProcessInfo(const QString &ProcessName, TComponent *Component) = 0;
  virtual void ClearProcessInfo() = 0;
  // The standard display of an exception (nothing for nil).
  virtual void ShowException(const std::exception *E) = 0;
  // ReportError of Text with the component's name.
  virtual void ReportComponentError(const QString &Text, TComponent *Component) = 0;
  // The error report: the module and process named by SetProcessInfo, the
  // exception's message (of the one being handled when E is nil) and Text.
  virtual void ReportError(const QString &Text, const Exception *ExceptionObject) = 0;
  // ShowException of the exception being handled.
  virtual void ShowCurrentException() = 0;
  virtual QObject *GetApplication() = 0;
  virtual void ProcessMessages() = 0;
  // The first form of the application named Name (case ignored), else the
  // first such data module, else nil.
  virtual QObject *FindFormOrDataModule(const QString &Name) = 0;
  virtual void ShowWelcome(const QString &UserName) = 0;
  // Yes/No question; True for Yes.
  virtual bool Confirm(const QString &Text, bool DefaultYes) = 0;
  // The plain message box (ShowMessageText is the same box).
  virtual void ShowMessage(const QString &Text) = 0;
  virtual void ShowMessageText(const QString &Text) = 0;
  // The help dialogs; DlgType 0 warning, 1 error, 2 information, 3 confirmation.
  virtual void ShowMessageHelp(const QString &Text, const QString &HelpTopic, int DlgType) = 0;
  virtual void ShowErrorHelp(const QString &Text, const QString &HelpTopic) = 0;
  virtual void ShowInfoHelp(const QString &Text, const QString &HelpTopic) = 0;
  virtual void ShowWarningHelp(const QString &Text, const QString &HelpTopic) = 0;
  // The text viewers; Kind "TXT", "HTML", "SQL", "PAS", "INI" or "JAVA".
  virtual void ShowStrings(const QString &Caption, const QStringList &Strings) = 0;
  virtual void ShowHtml(const QString &Caption, const QString &Html) = 0;
  virtual void ShowText(const QString &Caption, const QString &Text) = 0;
  virtual void ShowTextAs(const QString &Caption, const QString &Text, const QString &Kind) = 0;
  virtual int MessageKindFlags(int Kind) = 0;
  // MessageBoxKind with the system's text of the error code as the details.
  virtual int SysErrorBox(const QString &Text, int ErrorCode, int Kind) = 0;
  // Text and Details (joined by a line break when both are there) in a box of Kind.
  virtual int MessageBoxKind(const QString &Text, const QString &Details, int Kind) = 0;
  virtual int MessageBoxFlags(const QString &Text, const QString &Details, int Flags) = 0;
  virtual bool EditDate(const QString &Caption, TDateTime &Date, bool WithCalendar) = 0;
  virtual bool EditMonth(int &Month, const QString &Caption) = 0;
  // Date becomes the first day of the chosen month (of January for ChooseYear).
  virtual bool ChooseYearMonth(TDateTime &Date, const QString &Caption, TDateTime Initial) = 0;
  virtual bool ChooseYear(TDateTime &Date, const QString &Caption, TDateTime Initial) = 0;
  virtual bool EditInteger(int &Value, const QString &Caption, const QString &Hint) = 0;
  virtual bool EditString(QString &Text, const QString &Caption, bool Password) = 0;
  // One of Items; returns and stores in Index the choice, -1 on cancel.
  virtual int ChooseOption(const QString &Caption, const QStringList &Items, int &Index) = 0;
  virtual int ChooseOptionText(const QString &Caption, const QString &ItemsText, int &Index) = 0;
  // Over name=value lines showing the values; Name receives the chosen name, "-1" on cancel.
  virtual int ChooseOptionName(const QString &Caption, const QString &NameValueText, QString &Name) = 0;
  // Index := the chosen menu item's Tag; False when Menu is no popup menu.
  virtual bool ChoosePrintFromMenu(int &Index, QObject *Menu, const QString &Caption, const QPixmap &Picture) = 0;
  // Items "Caption=ImageIndex" separated by ";".
  virtual bool ChoosePrintReport(int &Index, const QString &ItemsText, const QString &Caption,
                                 const QPixmap &Picture) = 0;
  // Runs a program, Params split as a command line, and waits for its end:
  // its exit code, -1 when it cannot be started.
  virtual int RunAndWait(const QString &FileName, const QString &Params, const QString &Directory,
                         TShowKind ShowKind) = 0;
  // Opens FileName as the desktop does; above 32 on success.
  virtual int ShellOpen(const QString &FileName, const QString &Params, const QString &Directory,
                        TShowKind ShowKind) = 0;
  // A JPEG of the screen (or of the rectangle when all four are above 0) in
  // FileName, or in the screenshot folder when FileName is empty.
  virtual bool SaveScreenshot(int Flag, const QString &FileName, bool AskOpen, int Left, int Top, int Width,
                              int Height, QString &SavedName) = 0;
  // The global progress window. The first three open it; the rest do nothing
  // without an open window, where the getters answer False
  // (GetProgressAnimationKind 12).
  virtual void OpenProgress() = 0;
  virtual void ShowProgressBar(int AnimationKind, const QString &Title) = 0;
  virtual void ShowProgressTitle(const QString &Title) = 0;
  virtual void CloseProgress() = 0;
  virtual void SetProgressRange(int Min, int Max, int Step) = 0;
  virtual void SetProgressText(const QString &Text) = 0;
  virtual void StepProgress(int Delta, const QString &Text) = 0;
  virtual void SetProgressPosition(int Position, const QString &Text) = 0;
  virtual void SetProgressCaption(const QString &Caption) = 0;
  virtual void UpdateProgressText(const QString &Text) = 0;
  virtual bool GetProgressAnimated() = 0;
  virtual void SetProgressAnimated(bool Active) = 0;
  virtual int GetProgressAnimationKind() = 0;
  virtual void SetProgressAnimationKind(int Kind) = 0;
  virtual bool GetProgressBarVisible() = 0;
  virtual void SetProgressBarVisible(bool Visible) = 0;
  virtual void SetProgressCancelVisible(bool Visible) = 0;
  virtual bool GetProgressCancelVisible() = 0;
  virtual void SetProgressCancelled(bool Value) = 0;
  virtual bool GetProgressCancelled() = 0;
  virtual bool LoginDialog(const QString &Resource, const QString &Database, QString &User, QString &Password,
                           bool EnableUser) = 0;
  // Filter in the "Text|*.TXT|All|*.*" form.
  virtual bool SaveFileDialog(QString &FileName, const QString &DefaultExt, const QString &Filter) = 0;
  virtual bool OpenFileDialog(QString &FileName, const QString &DefaultExt, const QString &Filter) = 0;
  // The text entered; Default when cancelled.
  virtual QString InputBox(const QString &Caption, const QString &Prompt, const QString &Default) = 0;
  virtual bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) = 0;
  virtual bool EditMemo(QString &Text, const QString &Caption) = 0;
  virtual bool EditFloat(double &Value, const QString &Caption) = 0;
  // Items: a comma text.
  virtual bool EditComboBox(const QString &Caption, QString &Text, const QString &Items) = 0;
  // False when Strings is nil.
  virtual bool EditStrings(TStrings *Strings, const QString &Caption) = 0;
  virtual bool EditValueList(QString &Text, int FixedCols, const QString &Caption, int Buttons,
                             const QString &TitleCaptions, int KeyOptions) = 0;
  // "Software\" + the program's file name without folder and extension.
  virtual QString GetDefaultRegistryKey() = 0;
  // The program's file name without folder, with the extension ".ini".
  virtual QString GetDefaultIniName() = 0;
  virtual std::shared_ptr<ITimerEx> CreateTimer() = 0;
  virtual bool EditCheckList(QString &Checked, const QString &Items, const QString &Separator,
                             const QString &ItemsSeparator, const QString &Caption, bool ShowCategoryEdit,
                             bool ShowAllButton) = 0;
  // Mode "New", "Browse" or "Keys"; True on OK.
  virtual bool EditTranslation(const QString &Mode, const QString &Text) = 0;
  // Opens the SQL monitor window once; answers False.
  virtual bool ShowSQLMonitor(QObject *Data) = 0;
};

// Translation of user texts, addressed by source text, target language and an
// integer context (0 = general).
class IAppLanguages : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{43E5FE96-F91D-40CE-80DE-D5B07663378D}")
  virtual QString TranslateText(const QString &Text, const QString &Default, int Context) = 0;
  virtual void TranslateValue(const QString &Text, Variant &Value, const QString &TargetLanguage, int Context) = 0;
  virtual QString TranslateTo(const QString &Text, const QString &Language, int Context) = 0;
  virtual QObject *GetAuxiliaryObject() = 0;
  virtual TDataSet *GetLanguagesDataSet() = 0;
  virtual TDataSet *GetTranslationsDataSet() = 0;
  virtual bool SetTranslation(const QString &Text, const QString &Language, const QString &Translation,
                              int Context) = 0;
  virtual bool GetTranslation(const QString &Text, const QString &Language, QString &Translation, int Context) = 0;
  virtual QString GetBaseLanguage() = 0;
  virtual void SetBaseLanguage(const QString &Text) = 0;
  virtual QString GetLanguage() = 0;
  virtual void SetLanguage(const QString &Text) = 0;
};

// Timestamped debug lines kept in memory under a label.
class IDebugLog : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{B15F3736-829F-4E20-ADFD-98944CB0225E}")
  virtual void Add(const QString &Text) = 0;
  // Empties the lines and forgets the start.
  virtual void Clear() = 0;
  // A line with the time since the first line.
  virtual void AddElapsed() = 0;
  virtual void GetName(QString &Text) = 0;
  virtual void SetName(const QString &Text) = 0;
};
class TImageList;
class TIcon;
class TDataSet;
class TClientDataSet;
class TXmlDocument;
class QPixmap;
class QWidget;
// The application module: cores (named functions of the program with their
// captions, images, visibility and access levels), their tree, the image
// lists in four sizes and the actors that execute cores. A size index picks
// a list by its low seven bits: 0 = 16, 1 = 24, 2 = 32, 3 = 48 pixels.
class IAppModule : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{CDC990F1-C2A4-45B7-A7AF-398145D0E38F}")
  // An empty name means "SysCores.xml".
  virtual void LoadCores(const QString &FileName) = 0;
  virtual void LoadImages(const QString &FileName) = 0;
  // -1 for an unknown key.
  virtual int GetImageIndex(int SizeIndex, const QString &Key) = 0;
  virtual void GetIcon(int SizeIndex, const QString &Key, TIcon &Icon) = 0;
  virtual void GetIconByIndex(int SizeIndex, int Index, TIcon &Icon) = 0;
  virtual void GetBitmap(int SizeIndex, const QString &Key, QPixmap &Bitmap) = 0;
  virtual void GetBitmapByIndex(int SizeIndex, int Index, QPixmap &Bitmap) = 0;
  // An action whose Tag names a core takes the 16-pixel index of its image.
  virtual void SetActionImage(QObject *Action) = 0;
  virtual TImageList *GetImageList16() = 0;
  virtual TImageList *GetImageList24() = 0;
  virtual TImageList *GetImageList32() = 0;
  virtual TImageList *GetImageList48() = 0;
  virtual TClientDataSet *GetCores() = 0;
  virtual void ApplyCoreToAction(QObject *Action) = 0;
  virtual void ApplyCoresToActionList(QObject *ActionList) = 0;
  virtual bool GetCoreCaption(const QString &CoreId, QString &Text) = 0;
  virtual bool GetCoreImageKey(const QString &CoreId, QString &Text) = 0;
  virtual bool GetCoreHint(const QString &CoreId, QString &Text) = 0;
  virtual bool GetCoreBitmap(const QString &CoreId, int SizeIndex, QPixmap &Bitmap) = 0;
  virtual bool GetCoreIcon(const QString &CoreId, int SizeIndex, TIcon &Icon) = 0;
  virtual bool ApplyCoreToForm(const QString &CoreId, QWidget *Form) = 0;
  virtual bool IsCoreVisible(const QString &CoreId, int Kind) = 0;
  // True for an unknown core.
  virtual bool IsCoreEnabled(const QString &CoreId) = 0;
  virtual void SetCoresData(const Variant &DataPacket) = 0;
  virtual void BuildTree(const Variant &DataPacket) = 0;
  virtual TClientDataSet *GetTreeView() = 0;
  virtual void AddActor(QObject *Actor) = 0;
  virtual void RemoveActor(QObject *Actor) = 0;
  virtual void ExecuteCore(QObject *Sender, const QString &CoreId) = 0;
  virtual void ExecuteCoreEx(QObject *Sender, const Variant &CoreId, const Variant &Param) = 0;
  virtual void NotifyCoreChanged() = 0;
  virtual void GetCurrentCore(QString &Text) = 0;
  virtual void FilterTreeClone(TClientDataSet *DataSet, const QString &ExtraFilter) = 0;
  // A new clone owned by the module, named "CDSTVClone" + a counter.
  virtual TClientDataSet *CreateTreeClone(const QString &ExtraFilter) = 0;
  virtual void ExportCoreTree(TXmlDocument &Document, TClientDataSet *DataSet, const QString &RootId) = 0;
  virtual void ApplyAccessLevels() = 0;
};
// Declared whole in JProgressWizardIntf.h (it extends the form bounds of Window_DB.h).
class IProgressWizard;

// The service variables (nil until a unit stores an instance).
extern std::shared_ptr<IApplicationSupport> ApplicationSupport;
extern std::shared_ptr<IDebugLog> DebugLog;
extern std::shared_ptr<IGuiSupport> GuiSupport;
extern std::shared_ptr<IProfile> ProfileService;
extern std::shared_ptr<IAppLanguages> AppLanguages;
extern std::shared_ptr<IAppModule> AppModule;
extern std::shared_ptr<IProgressWizard> ProgressWizard;

// Factories other units install.
extern std::function<std::shared_ptr<IProfile>()> CreateProfile;
extern std::function<std::shared_ptr<IProgressWizard>()> CreateProgressWizard;

// The signature line format of printouts, set at start-up.
extern QString PrintSignatureFormat;
// The program-wide language, "pl".
extern QString CurrentLanguage;

// The default application-support service.
class TApplicationSupportClass : public IApplicationSupport {
public:
  QObject *GetApplication() override { return nullptr; }
  quintptr GetApplicationHandle() override { return 0; }
  void ProcessMessages() override {}
  QString GetTitle() override { return FTitle; }
  void SetTitle(const QString &Text) override { FTitle = Text; }
  QString GetExeName() override { return QString(); }
  int GetScreenWidth() override { return 800; }
  int GetScreenHeight() override { return 600; }
  QString GetPrintSignature(bool WithDate, const QString &Suffix) override;
  bool IsDebuggerPresent() override;
  bool FindReportFile(QString &, bool) override { return true; }
  QString GetReportAddress() override { return QString(); }
  int SendReport(const QString &, const QString &) override { return 0; }
  QString GetHostText(int) override { return QString(); }
  void BringToFront() override {}
  void Terminate() override {}

private:
  QString FTitle;
};

// The default translation service: translates nothing. The database service
// derives from it and overrides the four lookups and GetTranslationsDataSet.
class TAppLanguagesPersist : public IAppLanguages {
public:
  TAppLanguagesPersist();

  QString TranslateText(const QString &Text, const QString &Default, int Context) override;
  void TranslateValue(const QString &Text, Variant &Value, const QString &TargetLanguage, int Context) override;
  QString TranslateTo(const QString &Text, const QString &Language, int Context) override;
  QObject *GetAuxiliaryObject() override { return nullptr; }
  TDataSet *GetLanguagesDataSet() override { return nullptr; }
  TDataSet *GetTranslationsDataSet() override { return nullptr; }
  bool SetTranslation(const QString &Text, const QString &Language, const QString &Translation,
                      int Context) override;
  bool GetTranslation(const QString &Text, const QString &Language, QString &Translation, int Context) override;
  QString GetBaseLanguage() override { return FBaseLanguage; }
  void SetBaseLanguage(const QString &Text) override { FBaseLanguage = Text; }
  QString GetLanguage() override { return FLanguage; }
  void SetLanguage(const QString &Text) override { FLanguage = Text; }

protected:
  virtual bool LocateTranslation(const QString &Text, const QString &Language, int Context);
  virtual bool WriteTranslation(const QString &Text, const QString &Language, const QString &Translation,
                                int Context);
  virtual bool AddTranslation(const QString &Text, const QString &Language, const QString &Translation,
                              int Context);
  // Empties Translation in the default.
  virtual bool ReadTranslation(const QString &Text, const QString &Language, QString &Translation, int Context);

private:
  QString FBaseLanguage;
  QString FLanguage;
};

// The reference count shared by the interfaced component, data-module and
// form bases. With an owner, counting is the owner's: a counting owner counts,
// any other owner does not (-1). Without owner, an object made reference-
// counted counts itself and is destroyed when the count drops to 0; any other
// does not count.
class IRefCounted {
public:
  virtual ~IRefCounted() = default;
  virtual int _AddRef() = 0;
  virtual int _Release() = 0;
};

class TRefCount {
public:
  // Step after construction: binds the owner's counting.
  void BindOwner(QObject *Owner);
  int AddRef();
  // The new count; DestroyNow is set when an own count reached 0.
  int Release(bool &DestroyNow);

  bool RefCounted = false;
  int RefCount() const { return FRefCount.load(); }

private:
  bool FHasOwner = false;
  IRefCounted *FOwnerInterface = nullptr;
  std::atomic<int> FRefCount{0};
};

// An interface of a counted object as a shared pointer: the object gains one
// reference while any copy lives and loses it when the last copy goes. An
// object destroyed meanwhile by its owner is not touched again.
template <class I, class T> std::shared_ptr<I> GetInterface(T *Obj) {
  I *Intf = dynamic_cast<I *>(Obj);
  if (!Intf)
    return nullptr;
  Obj->_AddRef();
  QPointer<QObject> Guard(Obj);
  return std::shared_ptr<I>(Intf, [Guard, Obj](I *) {
    if (Guard)
      Obj->_Release();
  });
}

// The framework's non-visual component that implements interfaces.
class TJmInterfacedComponent : public TComponent, public virtual IInterface, public IRefCounted {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TJmInterfacedComponent(TComponent *AOwner = nullptr);
  // Creates T (a descendant) and makes it count its references.
  template <class T = TJmInterfacedComponent> static T *CreateRefCounted(TComponent *AOwner) {
    T *Result = new T(AOwner);
    Result->FRefCount.RefCounted = true;
    return Result;
  }

  int _AddRef() override;
  int _Release() override;
  bool RefCounted() const { return FRefCount.RefCounted; }
  int RefCount() const { return FRefCount.RefCount(); }

private:
  TRefCount FRefCount;
};

// Output mode of the report service for a report action kind: 1 -> 0, 2 -> 1,
// 3 -> 2, 4 -> 8, 5 -> 9, anything else 7.
int ReportActionToOutputMode(uint8_t Kind);

void JClassesInitialization();
void JClassesFinalization();
