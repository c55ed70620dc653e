#pragma once
// Field-properties collections: how the fields and the aggregate fields of a
// data set look (labels, widths, formats, visibility, order), kept inside a
// data-set properties container so a view saves and restores them. An item
// reads a field and applies itself to it again.

#include "platform/classes/Alignment.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/data/DataSet.h"

class TFieldPropsItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(int FieldIndex READ FieldIndex WRITE SetFieldIndex)
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_CLASSINFO("default:FieldIndex", "1048")
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_CLASSINFO("default:Size", "0")
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:Visible", "true")
  Q_CLASSINFO("default:Tag", "0")

public:
  Q_INVOKABLE explicit TFieldPropsItem(TCollection *Collection);

  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  int FieldIndex() const { return FFieldIndex; }
  // Kept; the item also moves there when that is a position of its collection.
  void SetFieldIndex(int Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  // "'ó" (older writers' apostrophe before the letter) reads and is kept as "ó".
  QString DisplayLabel() const;
  void SetDisplayLabel(const QString &Value);
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  int DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  // Set by ReadFromField for a numeric field.
  bool IsNumeric() const { return FIsNumeric; }

  // Name, ReadOnly, Visible, Size, position, Alignment, label, DisplayFormat
  // (of numeric, date-time and time-stamp fields), DisplayWidth, Tag.
  virtual void ReadFromField(TField *Field);
  // ReadOnly, Visible, position, Alignment, label, DisplayWidth,
  // DisplayFormat (numeric, date-time, time stamp), Tag.
  virtual void ApplyToField(TField *Field);
  // Everything but Tag, inside one update of the collection.
  void Assign(TPersistent *Source) override;

protected:
  QString GetDisplayName() const override { return FFieldName; }

private:
  QString FFieldName;
  int FFieldIndex = 0;
  TAlignment FAlignment = taLeftJustify;
  QString FDisplayLabel;
  QString FDisplayFormat;
  int FDisplayWidth = 0;
  int FSize = 0;
  bool FReadOnly = false;
  bool FVisible = true;
  int FTag = 0;
  bool FIsNumeric = false;
};

// An aggregate field's properties: its expression, whether it is on, and the
// field it belongs beside (whose position is kept in the aggregate's Tag).
class TAggFieldPropsItem : public TFieldPropsItem {
  Q_OBJECT
  Q_PROPERTY(QString LinkedFieldName READ LinkedFieldName WRITE SetLinkedFieldName)
  Q_PROPERTY(QString AggExpression READ AggExpression WRITE SetAggExpression)
  Q_PROPERTY(bool AggActive READ AggActive WRITE SetAggActive)
  Q_CLASSINFO("default:AggActive", "true")

public:
  Q_INVOKABLE explicit TAggFieldPropsItem(TCollection *Collection) : TFieldPropsItem(Collection) {}

  const QString &LinkedFieldName() const { return FLinkedFieldName; }
  void SetLinkedFieldName(const QString &Value) { FLinkedFieldName = Value; }
  const QString &AggExpression() const { return FAggExpression; }
  void SetAggExpression(const QString &Value) { FAggExpression = Value; }
  bool AggActive() const { return FAggActive; }
  void SetAggActive(bool Value) { FAggActive = Value; }

  // Also, from an aggregate field: the expression, Active, the display format
  // and the linked field (the data set's field at the aggregate's Tag - 1).
  void ReadFromField(TField *Field) override;
  // Also, while the data set is closed: the expression, Active (when the
  // collection's ApplyAggActive is on) and the display format.
  void ApplyToField(TField *Field) override;
  void Assign(TPersistent *Source) override;

private:
  QString FLinkedFieldName;
  QString FAggExpression;
  bool FAggActive = true;
};

class TPersistFieldPropsCollection : public TOwnedCollection {
  Q_OBJECT

public:
  TPersistFieldPropsCollection(TPersistent *AOwner, TCollectionItemClass ItemClass)
      : TOwnedCollection(AOwner, std::move(ItemClass)) {}

  TFieldPropsItem *Add() { return static_cast<TFieldPropsItem *>(TCollection::Add()); }
  TFieldPropsItem *GetItem(int Index) const { return static_cast<TFieldPropsItem *>(Items(Index)); }
  // The item of that field name (letter case aside); -1 / nil when none.
  int IndexOfField(const QString &Name) const;
  TFieldPropsItem *FindField(const QString &Name) const;
  // One new item per field, read from it.
  void ReadFromFields(TFields &Fields);
  // From the last item to the first, each to the field of its name; the data
  // set's controls are disabled meanwhile.
  void ApplyToFields(TFields &Fields);
  // Clears the items, then reads the data set's fields.
  virtual void ReadFromDataSet(TDataSet *DataSet);
  virtual void ApplyToDataSet(TDataSet *DataSet);

  // Whether applying an aggregate item sets the field's Active.
  bool ApplyAggActive = false;
};

class TFieldPropsCollection : public TPersistFieldPropsCollection {
  Q_OBJECT

public:
  explicit TFieldPropsCollection(TPersistent *AOwner)
      : TPersistFieldPropsCollection(AOwner, TCollectionItemClass::Of<TFieldPropsItem>()) {}

protected:
  // For collections of richer items.
  TFieldPropsCollection(TPersistent *AOwner, TCollectionItemClass ItemClass)
      : TPersistFieldPropsCollection(AOwner, std::move(ItemClass)) {}
};

class TAggFieldPropsCollection : public TPersistFieldPropsCollection {
  Q_OBJECT

public:
  explicit TAggFieldPropsCollection(TPersistent *AOwner)
      : TPersistFieldPropsCollection(AOwner, TCollectionItemClass::Of<TAggFieldPropsItem>()) {}

  TAggFieldPropsItem *GetItem(int Index) const { return static_cast<TAggFieldPropsItem *>(Items(Index)); }
  // First, for each item whose linked field exists, that field's position + 1
  // becomes the aggregate field's Tag; then the items are read anew from the
  // data set's aggregate fields.
  void ReadFromDataSet(TDataSet *DataSet) override;
  // While the data set is closed its aggregate fields are made anew, one
  // active field per item with a field name, and the items applied to them;
  // on an open data set the items are applied to the aggregate fields there are.
  void ApplyToDataSet(TDataSet *DataSet) override;
};
