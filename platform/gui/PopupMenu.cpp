// Popup menus as QMenus built from the item tree for each popup.

#include "platform/gui/PopupMenu.h"

#include "platform/gui/Action.h"

#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
// One hook shared by all menus; the reference lets SetPopupHook swap it in place.
TPopupMenu::TPopupHook &PopupHook() {
  static TPopupMenu::TPopupHook Hook;
  return Hook;
}

// Adds the items under Item to Menu; a click reaches the item only while it lives.
void AddActions(QMenu *Menu, const TMenuItem *Item) {
  for (int I = 0; I < Item->Count(); ++I) {
    TMenuItem *Child = Item->Items(I);
    if (!Child->Visible())
      continue;
    if (Child->IsSeparator()) {
      Menu->addSeparator();
      continue;
    }
    if (Child->Count() > 0) {
      // An item with children only opens its submenu: no triggered connection is made, so choosing
      // it does not reach its Click.
      QMenu *Sub = Menu->addMenu(Child->Caption());
      Sub->setEnabled(Child->Enabled());
      AddActions(Sub, Child);
      continue;
    }
    QAction *A = Menu->addAction(Child->Caption());
    A->setEnabled(Child->Enabled());
    if (!Child->Bitmap().isNull())
      A->setIcon(QIcon(Child->Bitmap()));
    A->setStatusTip(Child->Hint());
    // Triggering toggles only this QAction, which goes with the menu; the item's own Checked is
    // not touched here.
    A->setCheckable(Child->Checked());
    A->setChecked(Child->Checked());
    if (Child->RadioItem() && Child->Checked()) {
      // A group of one draws the check as a radio mark.
      auto *Group = new QActionGroup(A);
      Group->addAction(A);
    }
    QPointer<TMenuItem> Target(Child);
    QObject::connect(A, &QAction::triggered, Menu, [Target] {
      if (Target)
        Target->Click();
    });
  }
}
} // namespace

TMenuItem::TMenuItem(QObject *AOwner) : QObject(AOwner) {}

TMenuItem::~TMenuItem() {
  // Must run here: each child's destructor calls Detach on this item, and QObject would free the
  // children only after FItems is gone.
  Clear();
  if (FParent)
    FParent->Detach(this);
}

void TMenuItem::Add(TMenuItem *Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem *Item) {
  // Detaching first also allows a move within the same parent, with Index counted after the
  // removal: in A, B, C, adding A again passes 3, which is clamped to 2 and gives B, C, A.
  if (Item->FParent)
    Item->FParent->Detach(Item);
  Item->FParent = this;
  Item->setParent(this);
  FItems.insert(FItems.begin() + std::clamp(Index, 0, Count()), Item);
}

int TMenuItem::IndexOf(const TMenuItem *Item) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : int(It - FItems.begin());
}

TAction *TMenuItem::Action() const { return static_cast<TAction *>(FAction.data()); }

// Copies the action's state once; null drops the link and keeps the values copied before.
void TMenuItem::SetAction(TAction *Value) {
  FAction = Value;
  if (!Value)
    return;
  FCaption = Value->Caption();
  FHint = Value->Hint();
  FImageIndex = Value->ImageIndex();
  FEnabled = Value->Enabled();
  FChecked = Value->Checked();
  FVisible = Value->Visible();
}

void TMenuItem::Detach(TMenuItem *Item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
  Item->FParent = nullptr;
}

void TMenuItem::Delete(int Index) { delete FItems[size_t(Index)]; }

// The loop ends because each deleted child detaches itself from FItems.
void TMenuItem::Clear() {
  while (!FItems.empty())
    delete FItems.front();
}

void TMenuItem::Click() {
  if (OnClick)
    OnClick(this);
  else if (TAction *A = Action())
    A->Execute();
}

TPopupMenu::TPopupMenu(QObject *AOwner) : QObject(AOwner), FItems(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default;

QMenu *TPopupMenu::BuildMenu(QWidget *Parent) const {
  auto *Menu = new QMenu(Parent);
  AddActions(Menu, FItems);
  return Menu;
}

void TPopupMenu::Popup(int X, int Y) {
  // Works on a copy, so a hook that calls SetPopupHook does not destroy the function being run.
  if (const TPopupHook Hook = PopupHook()) {
    Hook(*this, QPoint(X, Y));
    return;
  }
  std::unique_ptr<QMenu> Menu(BuildMenu());
  // The choice is triggered inside exec, so Click has run before Menu is freed.
  Menu->exec(QPoint(X, Y));
}

TPopupMenu::TPopupHook TPopupMenu::SetPopupHook(TPopupHook Hook) {
  return std::exchange(PopupHook(), std::move(Hook));
}
