#pragma once
// The view's lists of aggregate functions and display variants: each item's
// display name and whether users may choose it. An item's type is its position.
// The saved grid files keep both lists as tag blocks (functions 0x1500 with items
// 0x1400, sub-functions 0x1700 with items 0x1600); an empty list writes nothing.

#include "cube/engine/xhConsts.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/rtl/Stream.h"

class TFunctionDef : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(bool UserAllowed READ UserAllowed WRITE SetUserAllowed)
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName)
  Q_PROPERTY(XhEnums::TFunction FunctionType READ FunctionType STORED false)

public:
  // Exception "Too many calculated functions" when the list holds 16 already.
  Q_INVOKABLE explicit TFunctionDef(TCollection *Collection);
  ~TFunctionDef() override;

  bool UserAllowed() const { return FUserAllowed; }
  void SetUserAllowed(bool Value) { FUserAllowed = Value; }
  QString DisplayName() const { return FDisplayName; }
  void SetDisplayName(const QString &Value) override;
  TFunction FunctionType() const { return TFunction(Index()); }

  void Assign(TPersistent *Source) override;

protected:
  QString GetDisplayName() const override { return FDisplayName; }

private:
  friend struct TDefStreamAccess;
  bool FUserAllowed = false;
  QString FDisplayName;
};

class TFunctionDefs : public TOwnedCollection {
  Q_OBJECT

public:
  static constexpr int MaxCount = stCustom5 + 1;
  static constexpr int StandardCount = stMedian + 1;

  explicit TFunctionDefs(TPersistent *Owner);
  ~TFunctionDefs() override;

  TFunctionDef *Add();
  TFunctionDef *Items(int Index) const;
  // The definition of F; nil when the list is shorter.
  TFunctionDef *FindByFunction(TFunction F) const;
  // Adds items until the eleven standard functions are there.
  void EnsureItems();
  // From another TFunctionDefs only (anything else is ignored): same count, each
  // item's name and permission.
  void Assign(TPersistent *Source) override;
};

class TSubFunctionDef : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName)
  Q_PROPERTY(bool UserAllowed READ UserAllowed WRITE SetUserAllowed)
  Q_PROPERTY(XhEnums::TSubFunction SubFunction READ SubFunction STORED false)

public:
  // Exception "Too many calculated sub-functions" when the list holds 14 already.
  Q_INVOKABLE explicit TSubFunctionDef(TCollection *Collection);
  ~TSubFunctionDef() override;

  QString DisplayName() const { return FDisplayName; }
  void SetDisplayName(const QString &Value) override;
  bool UserAllowed() const { return FUserAllowed; }
  void SetUserAllowed(bool Value) { FUserAllowed = Value; }
  TSubFunction SubFunction() const { return TSubFunction(Index()); }

  void Assign(TPersistent *Source) override;

protected:
  QString GetDisplayName() const override { return FDisplayName; }

private:
  friend struct TDefStreamAccess;
  QString FDisplayName;
  bool FUserAllowed = false;
};

class TSubFunctionDefs : public TOwnedCollection {
  Q_OBJECT

public:
  static constexpr int MaxCount = sstCustom5 + 1;
  static constexpr int StandardCount = sstCumulativeSumByCol + 1;

  // Holds the nine standard display variants.
  explicit TSubFunctionDefs(TPersistent *Owner);
  ~TSubFunctionDefs() override;

  TSubFunctionDef *Add();
  TSubFunctionDef *Items(int Index) const;
  void EnsureItems();
  void Assign(TPersistent *Source) override;
};

void SaveFunctionDefs(TStream &Stream, TFunctionDefs *Defs);
// Reads a list written by SaveFunctionDefs; the standard items are always there afterwards.
void LoadFunctionDefs(TStream &Stream, TFunctionDefs *Defs);
int32_t FunctionDefsStreamSize(TFunctionDefs *Defs);
void SaveSubFunctionDefs(TStream &Stream, TSubFunctionDefs *Defs);
void LoadSubFunctionDefs(TStream &Stream, TSubFunctionDefs *Defs);
int32_t SubFunctionDefsStreamSize(TSubFunctionDefs *Defs);
