/*
 * Runs an action's own handler when it has one and otherwise looks for a widget to take the
 * action. Execute and Update both fall back on DispatchActionToTargets, which asks outwards from
 * the focus and then down through the form, stopping at the first taker. Each widget is asked
 * through Ask, where a widget's own IActionTarget goes before the action's HandlesTarget.
 */
#include "platform/gui/Action.h"

#include "platform/gui/ActionList.h"

#include <QApplication>
#include <QSet>
#include <QWidget>

QString GetShortHint(const QString &Hint) {
  const qsizetype Bar = Hint.indexOf(u'|');
  return Bar < 0 ? Hint : Hint.left(Bar);
}

// Only the first bar splits: "a|b|c" has the short hint "a" and the long hint "b|c".
QString GetLongHint(const QString &Hint) {
  const qsizetype Bar = Hint.indexOf(u'|');
  return Bar < 0 ? Hint : Hint.mid(Bar + 1);
}

TAction::TAction(QObject *AOwner) : QAction(AOwner) {
  // Triggering from a menu, a button or a short-cut runs the execute handler.
  connect(this, &QAction::triggered, this, [this] { Execute(); });
}

// Leaving the list here keeps it from holding a pointer to a destroyed action.
TAction::~TAction() { SetActionList(nullptr); }

void TAction::SetHint(const QString &Value) {
  FHint = Value;
  setToolTip(GetShortHint(Value));
  setStatusTip(GetLongHint(Value));
}

void TAction::SetChecked(bool Value) {
  // Qt ignores setChecked(true) on an action that is not checkable, so this comes first;
  // unchecking leaves the action checkable.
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

void TAction::SetActionList(TActionList *Value) {
  if (FActionList == Value)
    return;
  // RemoveAction and AddAction set FActionList themselves, so it is not assigned here.
  if (FActionList)
    FActionList->RemoveAction(this);
  if (Value)
    Value->AddAction(this);
}

bool TAction::Execute() {
  // Tests the action's own flag, not Qt's, so a hidden action can still be executed from code.
  if (!FEnabled)
    return false;
  if (OnExecute) {
    OnExecute(this);
    return true;
  }
  return DispatchActionToTargets(this, true);
}

bool TAction::Update() {
  if (OnUpdate) {
    OnUpdate(this);
    return true;
  }
  if (DispatchActionToTargets(this, false))
    return true;
  // Once disabled here, the action is enabled again only by a SetEnabled(true), for instance from
  // a target's UpdateTarget.
  if (FDisableIfNoHandler && FEnabled && !OnExecute)
    SetEnabled(false);
  return false;
}

bool TAction::HandlesTarget(QObject *) { return false; }

void TAction::ExecuteTarget(QObject *) {}

void TAction::UpdateTarget(QObject *) {}

bool OfferActionTo(TAction *Action, QObject *Target, bool Execute) {
  if (!Action || !Target || !Action->HandlesTarget(Target))
    return false;
  if (Execute)
    Action->ExecuteTarget(Target);
  else
    Action->UpdateTarget(Target);
  return true;
}

namespace {

bool Ask(TAction *Action, QWidget *Target, bool Execute) {
  // A refusal by the widget's own interface is final: HandlesTarget is not tried after it here.
  if (auto *Own = dynamic_cast<IActionTarget *>(Target))
    return Execute ? Own->ExecuteAction(Action) : Own->UpdateAction(Action);
  return OfferActionTo(Action, Target, Execute);
}

// Depth first, in child order, through visible widgets only.
bool AskVisibleChildren(TAction *Action, QWidget *Parent, QWidget *Form, const QSet<QWidget *> &Asked,
                        bool Execute) {
  for (QObject *Child : Parent->children()) {
    auto *W = qobject_cast<QWidget *>(Child);
    if (!W || W->isWindow() || !W->isVisibleTo(Form))
      continue;
    // A widget already asked is skipped itself, but its children are still searched.
    if (!Asked.contains(W) && Ask(Action, W, Execute))
      return true;
    if (AskVisibleChildren(Action, W, Form, Asked, Execute))
      return true;
  }
  return false;
}

} // namespace

bool DispatchActionToTargets(TAction *Action, bool Execute) {
  if (!Action)
    return false;
  QWidget *Focus = QApplication::focusWidget();
  QWidget *Form = Focus ? Focus->window() : QApplication::activeWindow();
  if (!Form || !Form->isVisible())
    return false;
  // The handler may destroy the widgets asked; only pointers are compared after.
  QSet<QWidget *> Asked;
  for (QWidget *W = Focus; W; W = W->parentWidget()) {
    Asked.insert(W);
    if (Ask(Action, W, Execute))
      return true;
    if (W == Form)
      break;
  }
  // True only when nothing has the focus, since the walk above ends at the form.
  if (!Asked.contains(Form)) {
    Asked.insert(Form);
    if (Ask(Action, Form, Execute))
      return true;
  }
  return AskVisibleChildren(Action, Form, Form, Asked, Execute);
}

void SetUpFormAction(TAction *Action, QWidget *Form, const char *Name, const QString &Caption,
                     const QKeySequence &Key, TNotifyEvent Run) {
  Action->setObjectName(QLatin1String(Name));
  Action->SetCaption(Caption);
  if (!Key.isEmpty()) {
    Action->SetShortCut(Key);
    Action->setShortcutContext(Qt::WindowShortcut);
    // Qt needs the action on a widget of the window for its short-cut to work.
    Form->addAction(Action);
  }
  Action->OnExecute = std::move(Run);
}
