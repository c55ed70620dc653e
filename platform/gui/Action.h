#pragma once
// A plain action on QAction: caption, hint, image index, checked, enabled, visible,
// short-cut and tag, with an execute handler (run when the action is triggered or
// executed) and an update handler (run when the action is asked to update itself).
//
// An action without a handler reaches a target instead: the focused widget and its
// parents up to its form, then the form's other visible widgets, each asked in turn
// until one takes the action. A widget takes it when it answers IActionTarget and says
// so, or else when the action's HandlesTarget accepts it; the action then runs
// ExecuteTarget or UpdateTarget on it. The update pass of the action lists
// (ActionList.h) updates every action this way while the event queue is empty.
//
// TCommonDialogAction stands for the actions that open a file dialog: it adds the
// handler run when the dialog is accepted.

#include "platform/classes/Object.h"
#include "platform/rtl/Interface.h"

#include <QAction>

class TAction;
class TActionList;
class QWidget;

// A widget that decides itself how it takes actions (before the action is asked).
// True when the widget took the action.
class IActionTarget : public virtual IInterface {
public:
  virtual bool ExecuteAction(TAction *Action) = 0;
  virtual bool UpdateAction(TAction *Action) = 0;
};

// The parts of a "short|long" hint: the short one for tool tips, the long one for
// the status line; a hint without "|" is both.
QString GetShortHint(const QString &Hint);
QString GetLongHint(const QString &Hint);

class TAction : public QAction {
  Q_OBJECT

public:
  explicit TAction(QObject *AOwner = nullptr);
  ~TAction() override;

  QString Caption() const { return text(); }
  void SetCaption(const QString &Value) { setText(Value); }
  QString Hint() const { return FHint; }
  // The short part becomes the tool tip, the long part the status tip.
  void SetHint(const QString &Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  bool Checked() const { return isChecked(); }
  // A checked action becomes checkable.
  void SetChecked(bool Value);
  // Enabled and visible are independent, as on the platform (Qt disables a hidden action).
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  QKeySequence ShortCut() const { return shortcut(); }
  void SetShortCut(const QKeySequence &Value) { setShortcut(Value); }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  // On: an update that finds neither an update handler nor a target disables an
  // action that has no execute handler. On after construction.
  bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }

  // The list holding the action (none when it is in none).
  TActionList *ActionList() const { return FActionList; }
  // Moves the action into Value's list (none: out of its list).
  void SetActionList(TActionList *Value);

  // Runs OnExecute, else offers the action to the targets; false when the action is
  // disabled or nothing took it.
  virtual bool Execute();
  // Runs OnUpdate, else offers the action's update to the targets; false when
  // nothing took it.
  virtual bool Update();

  // Whether Target takes the action; the plain action takes none.
  virtual bool HandlesTarget(QObject *Target);
  virtual void ExecuteTarget(QObject *Target);
  virtual void UpdateTarget(QObject *Target);

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

private:
  friend class TActionList;
  QString FHint;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDisableIfNoHandler = true;
  int FImageIndex = -1;
  int FTag = 0;
  TActionList *FActionList = nullptr;
};

// Offers Action to the targets around the focused widget (see above); true when one
// took it. Execute chooses ExecuteTarget, else UpdateTarget.
bool DispatchActionToTargets(TAction *Action, bool Execute);
// How a widget without IActionTarget takes an action: HandlesTarget, then
// ExecuteTarget or UpdateTarget. Also the default for IActionTarget implementers.
bool OfferActionTo(TAction *Action, QObject *Target, bool Execute);

// Names and captions an action of a form and gives it Run; its short-cut (when given)
// works anywhere in the form's window. Returns Action.
void SetUpFormAction(TAction *Action, QWidget *Form, const char *Name, const QString &Caption,
                     const QKeySequence &Key, TNotifyEvent Run);
template <class T>
T *MakeFormAction(T *Action, QWidget *Form, const char *Name, const QString &Caption, const QKeySequence &Key,
                  TNotifyEvent Run) {
  SetUpFormAction(Action, Form, Name, Caption, Key, std::move(Run));
  return Action;
}

class TCommonDialogAction : public TAction {
  Q_OBJECT

public:
  using TAction::TAction;

  TNotifyEvent OnAccept;
};
