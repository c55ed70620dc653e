/*
 * Keeps every living list in one registry and updates their actions whenever the event dispatcher
 * is about to wait. A list registers itself and makes sure of the hook when constructed, and
 * leaves the registry when destroyed. Membership is held on both sides, in FActions and in the
 * action's FActionList, and the two change together; the list does not own its actions.
 */
#include "platform/gui/ActionList.h"

#include "platform/gui/Action.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {

std::vector<TActionList *> &AllLists() {
  static std::vector<TActionList *> Lists;
  return Lists;
}

// Connects the update pass to the dispatcher of the GUI thread once per application.
void InstallIdleHook() {
  static QPointer<QAbstractEventDispatcher> Hooked;
  // Without an application nothing is hooked; the next list constructed tries again.
  if (!QCoreApplication::instance())
    return;
  QAbstractEventDispatcher *Dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  if (!Dispatcher || Hooked == Dispatcher)
    return;
  Hooked = Dispatcher;
  QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, Dispatcher,
                   [] { TActionList::UpdateAllActionLists(); });
}

} // namespace

TActionList::TActionList(QObject *AOwner) : QObject(AOwner) {
  AllLists().push_back(this);
  InstallIdleHook();
}

TActionList::~TActionList() {
  auto &Lists = AllLists();
  Lists.erase(std::remove(Lists.begin(), Lists.end(), this), Lists.end());
  // Actions may outlive the list, and their destructor would otherwise call into it.
  for (TAction *A : FActions)
    A->FActionList = nullptr;
}

void TActionList::AddAction(TAction *Action) {
  if (!Action || Action->FActionList == this)
    return;
  if (Action->FActionList)
    Action->FActionList->RemoveAction(Action);
  FActions.push_back(Action);
  Action->FActionList = this;
}

void TActionList::RemoveAction(TAction *Action) {
  auto It = std::find(FActions.begin(), FActions.end(), Action);
  if (It == FActions.end())
    return;
  FActions.erase(It);
  Action->FActionList = nullptr;
}

void TActionList::UpdateActions() {
  // An update handler may add or remove actions: walk a copy and skip the removed.
  const std::vector<TAction *> Snapshot = FActions;
  // An action destroyed by an earlier handler has left FActions, so its stale pointer is only
  // compared, not followed.
  for (TAction *A : Snapshot)
    if (std::find(FActions.begin(), FActions.end(), A) != FActions.end())
      A->Update();
}

bool TActionList::UpdatesNow() const {
  // The nearest widget among the owners decides, by the visibility of its window.
  for (QObject *O = parent(); O; O = O->parent())
    if (auto *W = qobject_cast<QWidget *>(O))
      return W->window()->isVisible();
  return true;
}

void TActionList::UpdateAllActionLists() {
  // A handler may destroy lists (closing a form): follow them by guarded pointers.
  std::vector<QPointer<TActionList>> Lists;
  for (TActionList *L : AllLists())
    Lists.emplace_back(L);
  for (const QPointer<TActionList> &L : Lists)
    if (L && L->UpdatesNow())
      L->UpdateActions();
}
