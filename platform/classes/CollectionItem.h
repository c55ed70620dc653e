#pragma once
// One item of a TCollection: knows its collection, its position (Index, settable
// to move the item) and an ID given at insertion, unique in the collection and
// never reused.
//
// Items are created by their collection (TCollection::Add / Insert through the
// item class), which inserts them once they are fully constructed; a descendant's
// constructor takes the collection and passes it on, and can already read
// Collection() (Index is -1 until the insertion). Deleting an item directly takes
// it out of its collection (Notify cnExtracting, then Changed).

#include "platform/classes/Persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
  Q_OBJECT

public:
  explicit TCollectionItem(TCollection *Collection);
  ~TCollectionItem() override;

  TCollection *Collection() const { return FCollection; }
  int ID() const { return FID; }
  // Position in the collection; -1 outside one.
  int Index() const;
  // Moves the item to Value (EListError outside 0 .. Count - 1), then Changed(true).
  virtual void SetIndex(int Value);
  QString DisplayName() const { return GetDisplayName(); }
  // The base keeps no name and only reports the change.
  virtual void SetDisplayName(const QString &Value);

  TPersistent *GetOwner() const override;
  QString GetNamePath() const override;

protected:
  // The class name in the base.
  virtual QString GetDisplayName() const;
  // Outside an update bracket: the collection's Update with this item, or with nil
  // when AllItems (an item's change affects the others, e.g. a move).
  void Changed(bool AllItems);

private:
  friend class TCollection;

  TCollection *FCollection;
  int FID = -1;
};
