/*
 * Holds named property items in an owned collection that round-trips through the container's own
 * object text. Lookups by name create an item on a miss, so a caller gets an item to read or fill
 * either way. Item assignment copies the values but leaves the name alone, and the code that reads
 * the text back therefore restores the names in a second pass.
 */
#include "framework/ui/JPropContr.h"

#include "framework/core/JObjectText.h"

TPropsContainerItem::TPropsContainerItem(TCollection *Collection) : TCollectionItem(Collection) {
  ComponentName = QStringLiteral("Component_%1").arg(Collection ? Collection->Count() : 0);
}

void TPropsContainerItem::Assign(TPersistent *Source) {
  auto *S = dynamic_cast<TPropsContainerItem *>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  Align = S->Align;
  Left = S->Left;
  Top = S->Top;
  Width = S->Width;
  Height = S->Height;
  Visible = S->Visible;
  IndexA = S->IndexA;
  IndexB = S->IndexB;
  TextA = S->TextA;
  TextB = S->TextB;
  Color = S->Color;
  Active = S->Active;
  Enabled = S->Enabled;
  Caption = S->Caption;
  ValueA = S->ValueA;
  ValueB = S->ValueB;
}

TPropsContainer::TPropsContainer(TComponent *AOwner)
    : TStoredContainer(AOwner),
      FItems(std::make_unique<TOwnedCollection>(this, TCollectionItemClass::Of<TPropsContainerItem>())) {
  SetStored_Type(4000);
}

TPropsContainer::~TPropsContainer() = default;

void TPropsContainer::SetPropsContainerCollection(TOwnedCollection *Value) {
  if (Value != FItems.get())
    FItems->Assign(Value);
}

TPropsContainerItem *TPropsContainer::Items(int Index) const {
  return static_cast<TPropsContainerItem *>(FItems->Items(Index));
}

TPropsContainerItem *TPropsContainer::ItemByName(const QString &Name) {
  // Searching from the end makes the newest of several equal names win. "Width" also finds an item
  // named "WIDTH", so no second item is added.
  for (int I = Count() - 1; I >= 0; --I)
    if (Items(I)->DisplayName().compare(Name, Qt::CaseInsensitive) == 0)
      return Items(I);
  auto *Item = static_cast<TPropsContainerItem *>(FItems->Add());
  // Replaces the numbered default name that the constructor gave the item.
  Item->ComponentName = Name;
  return Item;
}

void TPropsContainer::WriteToStoredText() { ContainerText = ComponentToObjectText(this, true); }

void TPropsContainer::ReadFromStoredText() {
  if (ContainerText.trimmed().isEmpty())
    return;
  // Read aside: a damaged text raises and leaves the items as they were.
  TPropsContainer Fresh;
  Fresh.setObjectName(objectName());
  ObjectTextToComponent(&Fresh, FixObjectHeader(ContainerText, &Fresh));
  FItems->Assign(Fresh.FItems.get());
  // Pairs the items by index, which relies on the assignment above keeping their number and order.
  for (int I = 0; I < Count(); ++I) // assigning an item leaves its name
    Items(I)->ComponentName = Fresh.Items(I)->ComponentName;
}
