/*
 * Finds application items by core identifier and picks the icon to show for one, going from image
 * lists to the item's own icon.
 */
#include "framework/core/AppCenter.h"

TAppItems *AppItems = nullptr;

TAppItem::TAppItem(TCollection *Collection) : TCollectionItem(Collection), FIcon(std::make_unique<TIcon>()) {}

TAppItem::~TAppItem() = default;

TAppItems::TAppItems(TPersistent *AOwner) : TCollection(TCollectionItemClass::Of<TAppItem>()), FOwner(AOwner) {}

TAppItem *FindAppItemByCoreID(const TAppItems *Items, int CoreID) {
  if (!Items)
    return nullptr;
  for (int I = 0; I < Items->Count(); ++I)
    if (Items->Items(I)->CoreID == CoreID)
      return Items->Items(I);
  return nullptr;
}

QIcon GetAppItemIcon(TAppItem *Item) {
  if (!Item)
    return QIcon();
  const TImageList *List = Item->ImageList;
  // The collection's list is consulted only when the item has none: an item list of 3 images with
  // index 5 yields the item's icon.
  if (!List)
    if (auto *Owner = qobject_cast<TAppItems *>(Item->Collection()))
      List = Owner->ImageList;
  if (List && Item->ImageIndex >= 0 && Item->ImageIndex < List->Count())
    return QIcon(List->Image(Item->ImageIndex));
  return Item->Icon().Handle();
}
