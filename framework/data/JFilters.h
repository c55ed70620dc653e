#pragma once
// Filter conditions a user sets on a data set or a stored statement. An item
// names a field, an operator and its bounds (or a list of values, or a raw
// expression) and turns itself into a MySQL condition; a collection joins the
// active conditions into one bracketed condition for the shells to splice.
//
// Bounds always reach the SQL as literals of the server's syntax: numbers with
// ".", texts quoted and escaped, dates quoted, whatever the locale.

#include "framework/core/JContnrs.h"
#include "framework/data/JSqlItems.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace JFilterTypes {
Q_NAMESPACE
enum TFilterFlag { ffEqu, ffLess, ffGreater, ffBetween, ffIN, ffAND, ffLike, ffLikeBegin, ffLogic, ffLogicSQL };
Q_ENUM_NS(TFilterFlag)
enum TKindFilter { kfLocal, kfSQL, kfBoth, kfSQLSub_A, kfSQLSub_B, kfParam };
Q_ENUM_NS(TKindFilter)
enum TOrAnd { oaOR, oaAND, oaDelimiter };
Q_ENUM_NS(TOrAnd)
} // namespace JFilterTypes
using JFilterTypes::TFilterFlag;
using JFilterTypes::TKindFilter;
using JFilterTypes::TOrAnd;
using enum JFilterTypes::TFilterFlag;
using enum JFilterTypes::TKindFilter;
using enum JFilterTypes::TOrAnd;

// A set of operators, one bit per code, held in 16 bits.
class TSetFilterFlag {
public:
  constexpr TSetFilterFlag() = default;
  constexpr TSetFilterFlag(std::initializer_list<TFilterFlag> Flags) {
    for (TFilterFlag F : Flags)
      FBits = uint16_t(FBits | (1u << F));
  }
  static constexpr TSetFilterFlag FromBits(uint16_t Bits) {
    TSetFilterFlag S;
    S.FBits = uint16_t(Bits & 0x3FF);
    return S;
  }
  constexpr uint16_t Bits() const { return FBits; }
  constexpr bool Contains(TFilterFlag F) const { return (FBits >> F) & 1u; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(TFilterFlag F) { FBits = uint16_t(FBits | (1u << F)); }
  constexpr bool operator==(const TSetFilterFlag &) const = default;

private:
  uint16_t FBits = 0;
};

// ffEqu, ffLess, ffGreater, ffBetween, ffLike, ffLikeBegin.
inline constexpr TSetFilterFlag DefaultAvaibleFlags = TSetFilterFlag::FromBits(207);

// " OR ", " AND ", ", ".
QString OrAndText(TOrAnd OrAnd);

class TFilterCollection;
class TFilterItem;
class TParams;

// Gets the last word on an item's condition text.
using TCustomSQLStatementEvent = std::function<void(TFilterItem *Sender, const QString &FieldName, QString &SQL)>;

class TFilterItem : public TJCollectionItem {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TFilterItem(TCollection *Collection);
  ~TFilterItem() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  const QString &Name() const { return FName; }
  // Raises "String list does not allow duplicates" when another item of the
  // collection has the name (without regard to case).
  void SetName(const QString &Value);
  const Variant &ValueDown() const { return FValueDown; }
  void SetValueDown(const Variant &Value);
  const Variant &ValueUp() const { return FValueUp; }
  void SetValueUp(const Variant &Value);
  TSetFilterFlag AvaibleFlags() const { return FAvaibleFlags; }
  // Never empty (empty becomes {ffEqu}); ffLike brings ffLikeBegin; Flag moves
  // to the first offered code when it is not offered.
  void SetAvaibleFlags(TSetFilterFlag Value);
  const QString &FieldName() const { return FFieldName; }
  // Also names an item without a name: alias and field joined with "_".
  void SetFieldName(const QString &Value);
  // Own label, else the field name.
  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }
  const QString &AliasName() const { return FAliasName; }
  void SetAliasName(const QString &Value) { FAliasName = Value; }
  const QString &LookUpSQL() const { return FLookUpSQL; }
  void SetLookUpSQL(const QString &Value) { FLookUpSQL = Value; }
  const QString &SubSelectSQL() const { return FSubSelectSQL; }
  void SetSubSelectSQL(const QString &Value) { FSubSelectSQL = Value; }
  TFilterFlag Flag() const { return FFlag; }
  void SetFlag(TFilterFlag Value) { FFlag = Value; }
  bool Neg() const { return FNeg; }
  void SetNeg(bool Value) { FNeg = Value; }
  TFieldType FieldType() const { return FFieldType; }
  // ftDate and ftDateTime re-store both bounds as dates.
  void SetFieldType(TFieldType Value);
  TKindFilter KindFilter() const { return FKindFilter; }
  void SetKindFilter(TKindFilter Value) { FKindFilter = Value; }
  const QString &ExtraAndStatement() const { return FExtraAndStatement; }
  void SetExtraAndStatement(const QString &Value) { FExtraAndStatement = Value; }
  TOrAnd NestedOrAnd() const { return FNestedOrAnd; }
  void SetNestedOrAnd(TOrAnd Value) { FNestedOrAnd = Value; }
  // True when any nested item is visible, for an item with nested items.
  bool Visible() const;
  void SetVisible(bool Value) { FVisible = Value; }

  TArrayIN *ValueArrayIN();
  TFilterCollection *NestedFilters() const { return FNestedFilters; }
  TFilterCollection *FilterCollection() const;

  // Display texts of the bounds; when set they replace the bounds' own text.
  const QString &ValueDownText() const { return FValueDownText; }
  void SetValueDownText(const QString &Value) { FValueDownText = Value; }
  const QString &ValueUpText() const { return FValueUpText; }
  void SetValueUpText(const QString &Value) { FValueUpText = Value; }

  int ItemNumber() const { return FItemNumber; }
  const QString &ObjGUID() const { return FObjGUID; }
  TDateTime EditTime() const { return FEditTime; }

  TCustomSQLStatementEvent OnCustomSQLStatement;

  // Rebuilds the condition text and returns it.
  QString GetSQLCondition();
  // The cached condition, rebuilt when empty.
  QString CachedSQLCondition();
  QString GetDescription() const;
  void TakeNewItemNumber();
  void MarkEdited();

  // From another item: every value, the bound texts, the IN list, the nested
  // filters, the number, the GUID, the edit time and the handler (not the
  // cached condition).
  void Assign(TPersistent *Source) override;

  // The field as SQL: the alias joined to the field name.
  QString FieldSQLName() const;

protected:
  QString GetDisplayName() const override;
  void SetDisplayName(const QString &Value) override { SetName(Value); }

private:
  void BuildSQL();
  QString BoundLiteral(const Variant &Value) const;
  QString BoundText(const Variant &Value, const QString &DisplayText) const;
  Variant NormalizedBound(const Variant &Value) const;

  bool FActive = false;
  QString FName;
  Variant FValueDown;
  Variant FValueUp;
  TSetFilterFlag FAvaibleFlags = DefaultAvaibleFlags;
  QString FFieldName;
  QString FDisplayLabel;
  QString FAliasName;
  QString FLookUpSQL;
  QString FSubSelectSQL;
  TFilterFlag FFlag = ffEqu;
  bool FNeg = false;
  bool FVisible = true;
  TFieldType FFieldType = FieldTypes::ftString;
  TKindFilter FKindFilter = kfSQL;
  QString FExtraAndStatement;
  TOrAnd FNestedOrAnd = oaAND;
  TArrayIN *FValueArrayIN = nullptr;
  TFilterCollection *FNestedFilters = nullptr;
  QString FSQL;
  QString FValueDownText;
  QString FValueUpText;
  int FItemNumber = 0;
  QString FObjGUID;
  TDateTime FEditTime = 0;
};

class TFilterCollection : public TCustomSortCollection {
  Q_OBJECT

public:
  explicit TFilterCollection(int Level = 0);
  ~TFilterCollection() override;

  TFilterItem *Items(int Index) const;
  TFilterItem *Add();

  // Nesting depth: 0 at the top, one more for each item's nested filters.
  int Level() const { return FLevel; }
  void SetLevel(int Value) { FLevel = Value; }
  // The field of the item whose nested filters these are, as SQL; set while
  // that item builds its condition.
  const QString &ParentField() const { return FParentField; }
  int ItemCounter() const { return FItemCounter; }
  void ResetItemCounter() { FItemCounter = 0; }

  // The active conditions joined and bracketed; '' when none.
  QString GetSQL(TOrAnd OrAnd);
  // Flags bit 1 requires Visible, bit 2 Active; kfBoth counts every kind.
  int CountItems(TKindFilter Kind, int Flags) const;
  int CountActive(TKindFilter Kind) const { return CountItems(Kind, 2); }
  int CountVisible(TKindFilter Kind) const { return CountItems(Kind, 1); }
  int CountNonParam() const;
  int CountParam() const;
  int IndexOfName(const QString &Name) const;
  TFilterItem *FindByName(const QString &Name) const;
  // Depth first through the nested filters.
  TFilterItem *FindByGuid(const QString &Guid) const;
  bool IsEmptyOrActive() const;
  bool IsFiltering() const;
  // Active items not named in the ";"-separated Excluded list.
  QString GetDescription(QChar Separator, const QString &Excluded) const;

  // Parameters bound to an item by filter name give it their SQL value as
  // the lower (or upper) bound when that bound has no value.
  void FillBoundsFromParams(TParams *Params);
  // Parameters bound to an item take its bound when it is active, else Null.
  void CopyBoundsToParams(TParams *Params) const;

  int CompareItems(TCollectionItem *Item1, TCollectionItem *Item2) override;

private:
  friend class TFilterItem;
  int FLevel = 0;
  int FItemCounter = 0;
  QString FParentField;
};
