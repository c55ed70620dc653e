/*
 * Keeps the owner as a plain pointer, which it neither frees nor checks.
 */
#include "platform/classes/OwnedCollection.h"

TOwnedCollection::TOwnedCollection(TPersistent *AOwner, TCollectionItemClass ItemClass)
    : TCollection(std::move(ItemClass)), FOwner(AOwner) {}

TOwnedCollection::~TOwnedCollection() = default;
