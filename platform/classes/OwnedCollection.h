#pragma once
// A collection that knows its owner (for the name path and for descendants that
// reach back to it). The owner usually holds the collection and frees it.

#include "platform/classes/Collection.h"

class TOwnedCollection : public TCollection {
  Q_OBJECT

public:
  TOwnedCollection(TPersistent *AOwner, TCollectionItemClass ItemClass);
  ~TOwnedCollection() override;

  TPersistent *GetOwner() const override { return FOwner; }

private:
  TPersistent *FOwner;
};
