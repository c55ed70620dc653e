#include "platform/gui/Action.h"

TAction::TAction(QObject *AOwner) : QAction(AOwner) {
  // Triggering from a menu, a button or a short-cut runs the execute handler.
  connect(this, &QAction::triggered, this, [this] { Execute(); });
}

void TAction::SetHint(const QString &Value) {
  FHint = Value;
  setToolTip(Value);
  setStatusTip(Value);
}

void TAction::SetChecked(bool Value) {
  if (Value)
    setCheckable(true);
  setChecked(Value);
}

void TAction::SetEnabled(bool Value) {
  FEnabled = Value;
  setEnabled(Value);
}

void TAction::SetVisible(bool Value) {
  FVisible = Value;
  setVisible(Value);
  setEnabled(FEnabled);
}

bool TAction::Execute() {
  if (!OnExecute || !FEnabled)
    return false;
  OnExecute(this);
  return true;
}

bool TAction::Update() {
  if (!OnUpdate)
    return false;
  OnUpdate(this);
  return true;
}
