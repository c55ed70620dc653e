#pragma once
// The progress wizard: the window of a long process that reports steps. A title with an
// animation or a picture, the step lines marked by symbols, one or two progress bars
// with their texts, an optional "&Przerwij" button, and at the end a modal result view
// whose log can be saved ("Zachowaj zawartość do pliku", Ctrl+S) or shown. Callers
// reach it only through IProgressWizard; the start-up entry keeps one instance in
// ProgressWizard.

#include "framework/core/JProgressWizardIntf.h"

#include <QPixmap>
#include <QPointer>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QStatusBar;
class TButton;
class TCustomLabel;
class TJAnimate;
class TListBox;

// The step line markers; a continuation line of an entry has its marker + 1.
enum class TStepMarker : int { Done = 0, Warning = 10, Error = 20 };

// The symbol drawn before a step line: the current step (the selected line while the
// window is not modal), a done step, a warning, an error, or none.
enum class TStepGlyph { None, Current, Done, Warning, Error };
TStepGlyph StepGlyphOf(int Marker, bool Selected, bool Modal);
// Paints the symbol with its top-left corner at Origin and the given height.
void PaintStepGlyph(QPainter &Painter, TStepGlyph Glyph, QPoint Origin, int Height, const QColor &Color);

// The kinds of the result view.
enum class TFinishKind { None, Information, Error, Warning };

class TFProgressWizard : public TPersistFormControl, public IProgressWizard {
  Q_OBJECT

public:
  explicit TFProgressWizard(QWidget *AOwner = nullptr);
  ~TFProgressWizard() override;

  // IWindowBounds, shared with the form base.
  int GetWindowHeight() override { return TPersistFormControl::GetWindowHeight(); }
  int GetWindowLeft() override { return TPersistFormControl::GetWindowLeft(); }
  int GetWindowTop() override { return TPersistFormControl::GetWindowTop(); }
  int GetWindowWidth() override { return TPersistFormControl::GetWindowWidth(); }
  void SetWindowHeight(int Value) override { TPersistFormControl::SetWindowHeight(Value); }
  void SetWindowLeft(int Value) override { TPersistFormControl::SetWindowLeft(Value); }
  void SetWindowTop(int Value) override { TPersistFormControl::SetWindowTop(Value); }
  void SetWindowWidth(int Value) override { TPersistFormControl::SetWindowWidth(Value); }

  bool GetProgressVisible() override;
  void SetProgressVisible(bool Value) override;
  int GetMax() override;
  int GetPosition() override;
  void SetMax(int Value) override;
  void SetPosition(int Value) override;
  bool GetSubProgressVisible() override;
  void SetSubProgressVisible(bool Value) override;
  int GetSubMax() override;
  int GetSubPosition() override;
  void SetSubMax(int Value) override;
  void SetSubPosition(int Value) override;
  void GetTitle(QString &Text) override;
  void SetTitle(const QString &Text) override;
  void GetProgressText(QString &Text) override;
  void SetProgressText(const QString &Text) override;
  void GetSubProgressText(QString &Text) override;
  void SetSubProgressText(const QString &Text) override;
  bool GetCancelVisible() override;
  void SetCancelVisible(bool Value) override;
  bool GetCancelled() override { return FCancelled; }
  void SetCancelled(bool Value) override { FCancelled = Value; }
  bool GetVisible() override { return isVisible(); }
  QWidget *GetHostedControl() override { return FHostedControl; }
  void SetHostedControl(QWidget *Control) override;
  void Start(bool ShowProgress, bool ShowCancel, const QString &Title, const QString &FirstStep) override;
  void StartWithControl(bool ShowProgress, bool ShowCancel, const QString &Title, const QString &FirstStep,
                        QWidget *Control) override;
  bool Stop() override;
  bool Finish() override { return ShowResult(TFinishKind::None); }
  bool FinishWithInfo(const QString &Text) override;
  bool FinishWithError(const QString &Text) override;
  bool FinishWithWarning(const QString &Text) override;
  bool AskCancel(const QString &Text) override;
  void AddStep(const QString &Text) override { AddLines(Text, TStepMarker::Done); }
  void AddStepResetPosition(const QString &Text) override;
  void AddError(const QString &Text) override;
  void AddWarning(const QString &Text) override { AddLines(Text, TStepMarker::Warning); }
  void AddException(const QString &Text) override;
  void StepBy(int Delta) override;
  void SubStepBy(int Delta) override;
  QString GetCancelledText() override;
  QString GetSuccessText() override;
  QString GetWaitText() override;
  void SetCancelledText(const QString &Text) override { FCancelledText = Text; }
  void SetSuccessText(const QString &Text) override { FSuccessText = Text; }
  void SetWaitText(const QString &Text) override { FWaitText = Text; }
  uint8_t GetAnimationKind() override { return FAnimationKind; }
  void SetAnimationKind(uint8_t Kind) override;
  void AssignLog(const QStringList *Strings) override;
  bool GetAnimationVisible() override { return FAnimationVisible; }
  bool GetImageVisible() override { return FImageVisible; }
  void SetAnimationVisible(bool Value) override;
  void SetImageVisible(bool Value) override;
  void SetImageFromIcons(int Index) override;
  void SetImage(TGraphic *Graphic) override;
  void ShowLog(const QString &Caption) override;
  void ShowErrors(const QString &Caption) override;

  // The step lines and their markers.
  QStringList StepLines() const;
  int StepMarker(int Index) const;
  const QStringList &Errors() const { return FErrors; }
  // The log file name offered by the save command: the first 40 characters of the title,
  // "/" and control characters as "_".
  QString LogFileName() const;
  // Asks for a file and saves the step lines there (Windows-1250, CR LF).
  void SaveLogToFile();
  // Lays the title label out by the picture or the animation shown.
  void LayoutTitle();

  QWidget *TopPanel;
  TCustomLabel *LTitle;
  QLabel *Image;
  TJAnimate *Animate;
  QWidget *MainPanel;
  TListBox *StepList;
  QWidget *BottomBox;
  TButton *btnCancel;
  TButton *btnOk;
  QWidget *ProgressPanel;
  TCustomLabel *LProgress;
  QProgressBar *ProgressBar;
  QWidget *SubProgressPanel;
  TCustomLabel *LSubProgress;
  QProgressBar *SubProgressBar;
  QStatusBar *StatusBar;
  QAction *SaveAction;
  QAction *CloseAction;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  // Ctrl+S reaching the window while the result view shows saves the log.
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void Refresh();
  void AddLines(const QString &Text, TStepMarker Marker);
  bool ShowResult(TFinishKind Kind);
  void ShowPicture(const QPixmap &Picture);
  void ApplyPictureAndAnimation();
  void SetListActive(bool Active);
  void DrawStep(QPainter &Painter, int Index, const QRect &Rect, bool Selected);

  QStringList FErrors;
  QPixmap FInfoIcon, FErrorIcon, FWarningIcon;
  std::vector<QPixmap> FTrayIcons;
  bool FCancelled = false;
  QPointer<QWidget> FHostedControl;
  QString FCancelledText, FWaitText, FSuccessText;
  uint8_t FAnimationKind = 12;
  bool FImageVisible = false;
  bool FAnimationVisible = true;
};

// Set at start-up when the program runs with "-linux" (any case): no animation plays.
extern bool NoAnimation;

// The 1-based position of the first of Params equal to "-" + Name ignoring case; 0 when
// none is. Without Params: the program's own parameters.
int FindCmdSwitch(const QString &Name, const QStringList &Params);
int FindCmdSwitch(const QString &Name);

// The "F_ProgressWizard" entry of the "UIServices" slot: NoAnimation from the command
// line, CreateProgressWizard installed, one wizard kept in ProgressWizard until shutdown.
void ProgressWizardInitialization();
void ProgressWizardFinalization();
void InstallProgressWizardStartupUnit();
