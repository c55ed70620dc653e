/*
 * Manages a list of owned items: creation through the item class, insertion with a running ID,
 * removal with notifications, and brackets that hold back Update. Insertions end in InsertItem,
 * and both Delete and the direct deletion of an inserted item go through RemoveItem, so the list
 * and the item's back pointer change together. Changed reaches Update only while FUpdateCount is
 * zero.
 */
#include "platform/classes/Collection.h"

#include "platform/classes/CollectionItem.h"
#include "platform/classes/ListError.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"

#include <QMetaProperty>

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(std::move(ItemClass)) {
  Q_ASSERT(FItemClass.Meta && FItemClass.Create);
}

TCollection::~TCollection() {
  // Emptying the list and clearing each back pointer first makes the item destructors return early
  // instead of calling RemoveItem on a collection that is being destroyed.
  const QList<TCollectionItem *> Items = std::exchange(FItems, {});
  for (TCollectionItem *Item : Items) {
    Item->FCollection = nullptr;
    delete Item;
  }
}

TCollectionItem *TCollection::Items(int Index) const {
  if (Index < 0 || Index >= FItems.size())
    ListIndexError(Index);
  return FItems[Index];
}

TCollectionItem *TCollection::Add() {
  TCollectionItem *Item = FItemClass.Create(this);
  InsertItem(Item);
  return Item;
}

TCollectionItem *TCollection::Insert(int Index) {
  if (Index < 0 || Index > FItems.size())
    ListIndexError(Index);
  TCollectionItem *Item = Add();
  // Add has appended the item, so cnAdded is sent while it is still last. With three items,
  // Insert(1) moves the new one from 3 to 1 and the old 1 and 2 become 2 and 3; Insert(3) needs no
  // move.
  Item->SetIndex(Index);
  return Item;
}

void TCollection::Delete(int Index) {
  TCollectionItem *Item = Items(Index);
  Notify(Item, cnDeleting);
  RemoveItem(Item);
  delete Item;
}

void TCollection::Clear() {
  if (FItems.isEmpty())
    return;
  TUpdateScope<TCollection> Update(this);
  while (!FItems.isEmpty())
    Delete(Count() - 1);
}

TCollectionItem *TCollection::FindItemID(int ID) const {
  for (TCollectionItem *Item : FItems)
    if (Item->FID == ID)
      return Item;
  return nullptr;
}

void TCollection::EndUpdate() {
  Q_ASSERT_X(FUpdateCount > 0, "TCollection::EndUpdate", "EndUpdate without BeginUpdate");
  if (FUpdateCount == 0)
    return;
  --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Notify(TCollectionItem *, TCollectionNotification) {}

void TCollection::InsertCreated(TCollectionItem *Item) {
  // The item's constructor already sets FCollection, so only the search in FItems tells an
  // inserted item from one made aside.
  if (!Item || Item->FCollection != this || FItems.contains(Item))
    throw EListError(QStringLiteral("%1 can only insert an item it created and did not insert yet").arg(ClassName()));
  InsertItem(Item);
}

void TCollection::InsertItem(TCollectionItem *Item) {
  FItems.append(Item);
  Item->FCollection = this;
  // The counter is not reset by Clear: after IDs 0, 1 and 2 the next item gets 3, even in an
  // emptied list.
  Item->FID = FNextID++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem *Item) {
  // The item leaves even when a receiver raises.
  struct TUnlink {
    TCollection *Collection;
    TCollectionItem *Item;
    ~TUnlink() {
      Collection->FItems.removeOne(Item);
      Item->FCollection = nullptr;
    }
  };
  {
    // The inner block ends Unlink's lifetime before Changed. Receivers of cnExtracting still find
    // the item at its index, while Update sees the list without it.
    TUnlink Unlink{this, Item};
    Notify(Item, cnExtracting);
  }
  Changed();
}

void TCollection::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TCollection *>(Source);
  if (!From) {
    TPersistent::Assign(Source);
    return;
  }
  if (From == this)
    return;
  TUpdateScope<TCollection> Update(this);
  Clear();
  for (TCollectionItem *Item : std::as_const(From->FItems))
    Add()->Assign(Item);
}

QString TCollection::GetNamePath() const {
  const TPersistent *Owner = GetOwner();
  if (!Owner)
    return ClassName();
  const QString OwnerPath = Owner->GetNamePath();
  const QString Prop = PropName();
  if (OwnerPath.isEmpty() || Prop.isEmpty())
    return ClassName();
  return OwnerPath + QLatin1Char('.') + Prop;
}

QString TCollection::PropName() const {
  const TPersistent *Owner = GetOwner();
  const QMetaObject *Meta = Owner->metaObject();
  for (int I = 0; I < Meta->propertyCount(); ++I) {
    const QMetaProperty Prop = Meta->property(I);
    // The property is found by identity: its current value must be this very collection.
    if ((Prop.metaType().flags() & QMetaType::PointerToQObject) && Prop.read(Owner).value<QObject *>() == this)
      return QString::fromLatin1(Prop.name());
  }
  return {};
}
