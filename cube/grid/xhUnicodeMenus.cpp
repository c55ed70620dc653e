// The value-carrying popup menu.

#include "cube/grid/xhUnicodeMenus.h"

// State sets two flags: 0 gives checked, 1 gives checked and radio, any other value neither.
TQuickMenuItem *TQuickMenu::AddSubItem(TMenuItem *Parent, const QString &Caption, int State, int Value) {
  auto *Item = new TQuickMenuItem;
  Item->SetCaption(Caption);
  Item->SetValue(Value);
  Item->SetEnabled(true);
  Item->SetChecked(State == StateChecked || State == StateRadio);
  Item->SetRadioItem(State == StateRadio);
  Item->OnClick = [this](TObject *Sender) { ItemClick(Sender); };
  Parent->Add(Item);
  return Item;
}

TQuickMenuItem *TQuickMenu::AddItem(const QString &Caption, int State, int Value) {
  return AddSubItem(Items(), Caption, State, Value);
}

void TQuickMenu::ClearItems() {
  // Deletes from the front until none are left, because the indexes shift down after each
  // deletion.
  while (Items()->Count() > 0)
    Items()->Delete(0);
}

void TQuickMenu::ItemClick(TObject *Sender) {
  const auto *Item = qobject_cast<TQuickMenuItem *>(Sender);
  if (!Item)
    return;
  // Recorded before the handler runs, so it can read LastValue. A value of -1 is recorded too, but
  // raises nothing.
  FLastValue = Item->Value();
  if (FLastValue >= 0 && OnItemClick)
    OnItemClick(this);
}
