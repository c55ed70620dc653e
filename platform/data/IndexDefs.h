#pragma once
// Index definitions: the named orders a data set can show its records in. A
// definition names its fields (a ";"-list), which of them sort descending and
// which ignore letter case, and its options (unique, descending throughout,
// case-insensitive throughout). The client data set keeps its indexes in this
// list itself: adding a definition adds the index, deleting one deletes it.
// A list bound to no data set (nil owner) only keeps definitions.

#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"

#include <QString>
#include <QStringList>
#include <functional>

// In a namespace of its own so the meta-object system knows the value names.
namespace IndexEnums {
Q_NAMESPACE
enum TIndexOption : uint8_t {
  ixPrimary = 0x1,
  ixUnique = 0x2,
  ixDescending = 0x4,
  ixCaseInsensitive = 0x8,
  ixExpression = 0x10,
  ixNonMaintained = 0x20,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_FLAG_NS(TIndexOptions)
} // namespace IndexEnums
using IndexEnums::TIndexOption;
using IndexEnums::TIndexOptions;
using enum IndexEnums::TIndexOption;
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexEnums::TIndexOptions)

class TIndexDefs;

class TIndexDef : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString Fields READ Fields WRITE SetFields)
  Q_PROPERTY(QString DescFields READ DescFields WRITE SetDescFields)
  Q_PROPERTY(QString CaseInsFields READ CaseInsFields WRITE SetCaseInsFields)
  Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
  Q_PROPERTY(IndexEnums::TIndexOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(QString Source READ Source WRITE SetSource)
  Q_PROPERTY(int GroupingLevel READ GroupingLevel WRITE SetGroupingLevel)
  Q_CLASSINFO("default:Options", "")
  Q_CLASSINFO("default:GroupingLevel", "0")

public:
  Q_INVOKABLE explicit TIndexDef(TCollection *Collection);

  const QString &Name() const { return FName; }
  void SetName(const QString &Value);
  const QString &Fields() const { return FFields; }
  void SetFields(const QString &Value);
  const QString &DescFields() const { return FDescFields; }
  void SetDescFields(const QString &Value);
  const QString &CaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(const QString &Value);
  const QString &Expression() const { return FExpression; }
  void SetExpression(const QString &Value);
  TIndexOptions Options() const { return FOptions; }
  void SetOptions(TIndexOptions Value);
  const QString &Source() const { return FSource; }
  void SetSource(const QString &Value) { FSource = Value; }
  int GroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(int Value) { FGroupingLevel = Value; }

  // Whether the field (one of Fields) sorts descending: every field with
  // ixDescending, else those DescFields names (letter case aside).
  bool IsDescending(const QString &FieldName) const;
  // The same for ignoring letter case (ixCaseInsensitive, CaseInsFields).
  bool IsCaseInsensitive(const QString &FieldName) const;
  bool IsUnique() const { return FOptions & (ixUnique | ixPrimary); }

  void Assign(TPersistent *Source) override;

protected:
  QString GetDisplayName() const override { return FName; }

private:
  QString FName;
  QString FFields;
  QString FDescFields;
  QString FCaseInsFields;
  QString FExpression;
  QString FSource;
  TIndexOptions FOptions;
  int FGroupingLevel = 0;
};

class TIndexDefs : public TOwnedCollection {
  Q_OBJECT

public:
  // Owner: the data set the definitions belong to, or nil for a free list.
  explicit TIndexDefs(TPersistent *Owner = nullptr);
  ~TIndexDefs() override;

  TIndexDef *GetItem(int Index) const { return static_cast<TIndexDef *>(Items(Index)); }
  TIndexDef *AddIndexDef() { return static_cast<TIndexDef *>(TCollection::Add()); }
  TIndexDef *Add(const QString &Name, const QString &Fields, TIndexOptions Options);
  // The position of the definition named Name (ASCII letter case aside); -1 when none.
  int IndexOf(const QString &Name) const;
  // The definition named Name; nil when none.
  TIndexDef *FindIndexDef(const QString &Name) const;
  // The same; raises EDatabaseError "Index 'X' not found" when none.
  TIndexDef *Find(const QString &Name) const;
  // The first definition whose Fields text equals Fields (letter case aside)
  // and, with CaseInsensitive, that ignores letter case; nil when none.
  TIndexDef *GetIndexForFields(const QString &Fields, bool CaseInsensitive) const;
  // Reads the definitions from the data set when it keeps them elsewhere; the
  // list is the data set's own list here, so it only marks itself updated.
  void Update();
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }

  // What the owning data set hears: a definition changed (nil: the list as a
  // whole, after an update bracket), and a definition about to go.
  std::function<void(TIndexDef *Item)> OnChange;
  std::function<void(TIndexDef *Item)> OnDeleting;

protected:
  void Update(TCollectionItem *Item) override;
  void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
  bool FUpdated = false;
};
