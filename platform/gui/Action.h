#pragma once
// A plain action on QAction: caption, hint, image index, checked, enabled, visible,
// short-cut and tag, with an execute handler (run when the action is triggered or
// executed) and an update handler (run when the action is asked to update itself).
// Which control an action works on is left to its handlers.
//
// TCommonDialogAction stands for the actions that open a file dialog: it adds the
// handler run when the dialog is accepted.

#include "platform/classes/Object.h"

#include <QAction>

class TAction : public QAction {
  Q_OBJECT

public:
  explicit TAction(QObject *AOwner = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString &Value) { setText(Value); }
  QString Hint() const { return FHint; }
  // Shown as the tool tip and the status tip.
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

  // Runs OnExecute; false when there is none or the action is disabled.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

private:
  QString FHint;
  bool FEnabled = true;
  bool FVisible = true;
  int FImageIndex = -1;
  int FTag = 0;
};

class TCommonDialogAction : public TAction {
  Q_OBJECT

public:
  using TAction::TAction;

  TNotifyEvent OnAccept;
};
