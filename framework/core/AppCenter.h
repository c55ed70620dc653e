#pragma once
// The application items: the program's modules (cores) with a caption, a core
// identifier, an image index, an icon and optionally an image list of their
// own, in a collection that knows its owner and an image list. A program may
// register its collection in AppItems; nothing in this system does, so its
// users test it for nil.

#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ImageList.h"

#include <QIcon>
#include <memory>

class TAppItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER Caption)
  Q_PROPERTY(int CoreID MEMBER CoreID)
  Q_PROPERTY(int ImageIndex MEMBER ImageIndex)
  Q_CLASSINFO("default:ImageIndex", "-1")

public:
  explicit TAppItem(TCollection *Collection);
  ~TAppItem() override;

  QString Caption;
  int CoreID = 0;
  int ImageIndex = -1;
  TIcon &Icon() { return *FIcon; }
  // Not owned; nil when the item has none.
  TImageList *ImageList = nullptr;

private:
  std::unique_ptr<TIcon> FIcon;
};

class TAppItems : public TCollection {
  Q_OBJECT

public:
  explicit TAppItems(TPersistent *AOwner = nullptr);

  TPersistent *GetOwner() const override { return FOwner; }
  TAppItem *Items(int Index) const { return static_cast<TAppItem *>(TCollection::Items(Index)); }
  TAppItem *Add() { return static_cast<TAppItem *>(TCollection::Add()); }

  // Not owned; nil when the collection has none.
  TImageList *ImageList = nullptr;

private:
  TPersistent *FOwner;
};

// The registered application items; nil unless a program sets it.
extern TAppItems *AppItems;

// The first item whose core identifier is CoreID; nil when none (or for nil).
TAppItem *FindAppItemByCoreID(const TAppItems *Items, int CoreID);
// The image at the item's image index in its own image list, else in its
// collection's, when that list exists and holds the index; otherwise the
// item's own icon.
QIcon GetAppItemIcon(TAppItem *Item);
