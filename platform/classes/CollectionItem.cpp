/*
 * Ties an item to its collection's list: the position is looked up there on demand, and moves,
 * changes and destruction are reported through FCollection. An item not yet inserted has the
 * pointer but Index -1, which SetIndex and the destructor take as nothing to do.
 */
#include "platform/classes/CollectionItem.h"

#include "platform/classes/Collection.h"
#include "platform/classes/ListError.h"

#include <exception>

TCollectionItem::TCollectionItem(TCollection *Collection) : FCollection(Collection) {}

TCollectionItem::~TCollectionItem() {
  if (!FCollection || Index() < 0)
    return;
  // RemoveItem unlinks even when a receiver raises; a destructor cannot pass the exception on.
  try {
    // Derived destructors have already run here, so on direct deletion Notify receives an item
    // that behaves as a plain TCollectionItem.
    FCollection->RemoveItem(this);
  } catch (const std::exception &E) {
    qWarning("Exception while removing a collection item: %s", E.what());
  } catch (...) {
    qWarning("Exception while removing a collection item");
  }
}

int TCollectionItem::Index() const {
  return FCollection ? int(FCollection->FItems.indexOf(const_cast<TCollectionItem *>(this))) : -1;
}

void TCollectionItem::SetIndex(int Value) {
  const int Current = Index();
  if (Current < 0 || Current == Value)
    return;
  if (Value < 0 || Value >= FCollection->Count())
    ListIndexError(Value);
  // Moving A to 2 in A, B, C gives B, C, A. The neighbours' indexes shift too, hence
  // Changed(true).
  FCollection->FItems.move(Current, Value);
  Changed(true);
}

void TCollectionItem::SetDisplayName(const QString &) { Changed(false); }

QString TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->UpdateCount() == 0)
    FCollection->Update(AllItems ? nullptr : this);
}

TPersistent *TCollectionItem::GetOwner() const { return FCollection; }

QString TCollectionItem::GetNamePath() const {
  if (!FCollection)
    return ClassName();
  return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath()).arg(Index());
}
