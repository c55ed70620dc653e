#pragma once
// Collection bases of the framework: items that implement interfaces without
// counting references (their collection decides their lifetime), a collection
// sorted by a comparison, an owned collection base, and the search of an item
// by display name.

#include "framework/core/JClasses.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"

#include <functional>

// A collection item that implements interfaces; "supports" is a dynamic_cast
// (Supports, GetInterface), answered by the interfaces its class derives from.
class TInterfacedCollectionItem : public TCollectionItem, public virtual IInterface, public IRefCounted {
  Q_OBJECT

public:
  explicit TInterfacedCollectionItem(TCollection *Collection) : TCollectionItem(Collection) {}
};

// Reference counting is off: the item lives as long as its collection keeps it.
class TJCollectionItem : public TInterfacedCollectionItem {
  Q_OBJECT

public:
  explicit TJCollectionItem(TCollection *Collection) : TInterfacedCollectionItem(Collection) {}
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }
};

// A negative number when Item1 goes before Item2, 0 when they are alike, else positive.
using TCollectionCompare = std::function<int(TCollectionItem *Item1, TCollectionItem *Item2)>;

// A collection sorted (not stably) by a comparison: a quicksort that moves items
// by setting their Index.
class TCustomSortCollection : public TCollection {
  Q_OBJECT

public:
  explicit TCustomSortCollection(TCollectionItemClass ItemClass) : TCollection(std::move(ItemClass)) {}

  // With two items or more: QuickSortItems over all inside one update bracket
  // (closed also when Compare raises). Fewer items: nothing, not even a bracket.
  void SortBy(const TCollectionCompare &Compare);
  // SortBy(CompareItems).
  virtual void Sort();
  // The order of the indexes (0 for an item and itself); descendants compare
  // their items' contents.
  virtual int CompareItems(TCollectionItem *Item1, TCollectionItem *Item2);

protected:
  // Sorts the items Lo .. Hi; stays within them whatever Compare answers.
  virtual void QuickSortItems(int Lo, int Hi, const TCollectionCompare &Compare);
};

// An owned collection for the framework's descendants.
class TCustomOwnedCollection : public TOwnedCollection {
  Q_OBJECT

public:
  TCustomOwnedCollection(TPersistent *AOwner, TCollectionItemClass ItemClass)
      : TOwnedCollection(AOwner, std::move(ItemClass)) {}
};

// The index of the last item whose display name equals Name without regard to
// case; -1 when none (or without a collection).
int FindItemByDisplayName(const TCollection *Collection, const QString &Name);
