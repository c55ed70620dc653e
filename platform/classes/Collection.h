#pragma once
// A list of items of one class, owned by the collection, with update brackets and
// change hooks. Descendants pick the item class and override Update (react to a
// change: one item, or nil for the whole collection) and Notify (items arriving
// and leaving).
//
// Items are the collection's alone: they have no QObject parent and the item list
// decides their order and lifetime. Add creates an item of the item class, inserts
// it with the next ID, then Notify(cnAdded) and Changed. Delete and Clear send
// Notify(cnDeleting) while the item is whole, take it out (Notify(cnExtracting),
// Changed) and free it. Changed calls Update(nil) outside update brackets; the
// outermost EndUpdate calls it once. The destructor frees the items without
// notifications: a descendant that must hear of them calls Clear in its own
// destructor.

#include "platform/classes/Persistent.h"

#include <QList>
#include <functional>
#include <type_traits>

class TCollectionItem;
class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// The class of a collection's items: its meta object and how to create one.
struct TCollectionItemClass {
  const QMetaObject *Meta = nullptr;
  std::function<TCollectionItem *(TCollection *)> Create;

  template <class TItem> static TCollectionItemClass Of() {
    static_assert(std::is_base_of_v<TCollectionItem, TItem>);
    return {&TItem::staticMetaObject, [](TCollection *C) -> TCollectionItem * { return new TItem(C); }};
  }
};

class TCollection : public TPersistent {
  Q_OBJECT

public:
  explicit TCollection(TCollectionItemClass ItemClass);
  ~TCollection() override;

  const TCollectionItemClass &ItemClass() const { return FItemClass; }
  int Count() const { return int(FItems.size()); }
  // EListError for an index outside 0 .. Count - 1.
  TCollectionItem *Items(int Index) const;

  TCollectionItem *Add();
  // Add, then move the new item to Index (0 .. Count; EListError otherwise, nothing added).
  TCollectionItem *Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem *FindItemID(int ID) const;
  // Inserts an item made by ItemClass().Create(this) that is in no collection yet
  // (readers make items aside and insert them once a whole text was read), then
  // Notify(cnAdded) and Changed. EListError for an item of another collection or
  // one already inserted.
  void InsertCreated(TCollectionItem *Item);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // From another collection: Clear, then one new item per source item, each
  // assigned from it, inside one update bracket. Assigning a collection to itself
  // changes nothing.
  void Assign(TPersistent *Source) override;
  // "OwnerPath.PropertyName" when the owner publishes this collection as a
  // property, else the class name.
  QString GetNamePath() const override;

protected:
  virtual void Update(TCollectionItem *Item);
  virtual void Notify(TCollectionItem *Item, TCollectionNotification Action);
  void Changed();

private:
  friend class TCollectionItem;
  // The reader makes items aside and inserts them once a whole text was read.
  friend class TReader;

  void InsertItem(TCollectionItem *Item);
  void RemoveItem(TCollectionItem *Item);
  QString PropName() const;

  TCollectionItemClass FItemClass;
  QList<TCollectionItem *> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};
