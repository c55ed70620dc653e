#pragma once
// The progress wizard's interface: the window of a long process that reports steps,
// positions and texts, and ends with a modal result view. Reached only through the
// ProgressWizard variable and the CreateProgressWizard factory (JClasses.h).

#include "framework/core/Window_DB.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;
class TGraphic;

class IProgressWizard : public virtual IWindowBounds {
public:
  KELMO_INTERFACE_ID("{AE415480-0454-11D7-B676-945E7407BA7B}")
  virtual bool GetProgressVisible() = 0;
  virtual void SetProgressVisible(bool Value) = 0;
  virtual int GetMax() = 0;
  virtual int GetPosition() = 0;
  virtual void SetMax(int Value) = 0;
  virtual void SetPosition(int Value) = 0;
  virtual bool GetSubProgressVisible() = 0;
  virtual void SetSubProgressVisible(bool Value) = 0;
  virtual int GetSubMax() = 0;
  virtual int GetSubPosition() = 0;
  virtual void SetSubMax(int Value) = 0;
  virtual void SetSubPosition(int Value) = 0;
  virtual void GetTitle(QString &Text) = 0;
  virtual void SetTitle(const QString &Text) = 0;
  virtual void GetProgressText(QString &Text) = 0;
  virtual void SetProgressText(const QString &Text) = 0;
  virtual void GetSubProgressText(QString &Text) = 0;
  virtual void SetSubProgressText(const QString &Text) = 0;
  virtual bool GetCancelVisible() = 0;
  virtual void SetCancelVisible(bool Value) = 0;
  virtual bool GetCancelled() = 0;
  virtual void SetCancelled(bool Value) = 0;
  virtual bool GetVisible() = 0;
  virtual QWidget *GetHostedControl() = 0;
  // Shows Control (not owned) instead of the step list; nil brings the list back.
  virtual void SetHostedControl(QWidget *Control) = 0;
  // Clears the log and shows the window without activating it.
  virtual void Start(bool ShowProgress, bool ShowCancel, const QString &Title, const QString &FirstStep) = 0;
  virtual void StartWithControl(bool ShowProgress, bool ShowCancel, const QString &Title, const QString &FirstStep,
                                QWidget *Control) = 0;
  // Takes the hosted control off, closes the window and empties its caption.
  virtual bool Stop() = 0;
  // The modal result view (no icon, information, error, warning); True when closed
  // with OK. Always ends with Stop.
  virtual bool Finish() = 0;
  virtual bool FinishWithInfo(const QString &Text) = 0;
  virtual bool FinishWithError(const QString &Text) = 0;
  virtual bool FinishWithWarning(const QString &Text) = 0;
  // Asks whether to cancel (Yes by default); the answer becomes the cancel request.
  virtual bool AskCancel(const QString &Text) = 0;
  // Step lines: every line of Text, the first marked done (0), warning (10) or error
  // (20), the others with the marker + 1. Empty texts add nothing.
  virtual void AddStep(const QString &Text) = 0;
  virtual void AddStepResetPosition(const QString &Text) = 0;
  virtual void AddError(const QString &Text) = 0;
  virtual void AddWarning(const QString &Text) = 0;
  // AddError of Text joined with the message of the exception being handled.
  virtual void AddException(const QString &Text) = 0;
  virtual void StepBy(int Delta) = 0;
  virtual void SubStepBy(int Delta) = 0;
  virtual QString GetCancelledText() = 0;
  virtual QString GetSuccessText() = 0;
  virtual QString GetWaitText() = 0;
  virtual void SetCancelledText(const QString &Text) = 0;
  virtual void SetSuccessText(const QString &Text) = 0;
  virtual void SetWaitText(const QString &Text) = 0;
  virtual uint8_t GetAnimationKind() = 0;
  virtual void SetAnimationKind(uint8_t Kind) = 0;
  // The step lines become a copy of Strings (nil: nothing).
  virtual void AssignLog(const QStringList *Strings) = 0;
  virtual bool GetAnimationVisible() = 0;
  virtual bool GetImageVisible() = 0;
  virtual void SetAnimationVisible(bool Value) = 0;
  virtual void SetImageVisible(bool Value) = 0;
  virtual void SetImageFromIcons(int Index) = 0;
  virtual void SetImage(TGraphic *Graphic) = 0;
  virtual void ShowLog(const QString &Caption) = 0;
  virtual void ShowErrors(const QString &Caption) = 0;
};
