// Popup menus as QMenus built from the item tree for each popup.

#include "platform/gui/PopupMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
TPopupMenu::TPopupHook &PopupHook() {
  static TPopupMenu::TPopupHook Hook;
  return Hook;
}

// Adds the items under Item to Menu; a click reaches the item only while it lives.
void AddActions(QMenu *Menu, const TMenuItem *Item) {
  for (int I = 0; I < Item->Count(); ++I) {
    TMenuItem *Child = Item->Items(I);
    if (Child->IsSeparator()) {
      Menu->addSeparator();
      continue;
    }
    if (Child->Count() > 0) {
      QMenu *Sub = Menu->addMenu(Child->Caption());
      Sub->setEnabled(Child->Enabled());
      AddActions(Sub, Child);
      continue;
    }
    QAction *A = Menu->addAction(Child->Caption());
    A->setEnabled(Child->Enabled());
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
  Clear();
  if (FParent)
    FParent->Detach(this);
}

void TMenuItem::Add(TMenuItem *Item) {
  if (Item->FParent)
    Item->FParent->Detach(Item);
  Item->FParent = this;
  Item->setParent(this);
  FItems.push_back(Item);
}

void TMenuItem::Detach(TMenuItem *Item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
  Item->FParent = nullptr;
}

void TMenuItem::Delete(int Index) { delete FItems[size_t(Index)]; }

void TMenuItem::Clear() {
  while (!FItems.empty())
    delete FItems.front();
}

void TMenuItem::Click() {
  if (OnClick)
    OnClick(this);
}

TPopupMenu::TPopupMenu(QObject *AOwner) : QObject(AOwner), FItems(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default;

QMenu *TPopupMenu::BuildMenu(QWidget *Parent) const {
  auto *Menu = new QMenu(Parent);
  AddActions(Menu, FItems);
  return Menu;
}

void TPopupMenu::Popup(int X, int Y) {
  if (const TPopupHook Hook = PopupHook()) {
    Hook(*this, QPoint(X, Y));
    return;
  }
  std::unique_ptr<QMenu> Menu(BuildMenu());
  Menu->exec(QPoint(X, Y));
}

TPopupMenu::TPopupHook TPopupMenu::SetPopupHook(TPopupHook Hook) {
  return std::exchange(PopupHook(), std::move(Hook));
}
