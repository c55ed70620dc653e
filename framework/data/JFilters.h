#pragma once
// Filter conditions a user sets on a data set or a stored statement. An item
// names a field, an operator and its bounds (or a list of values, or a raw
// expression) and turns itself into a MySQL condition; a collection joins the
// active conditions into one bracketed condition for the shells to splice.
//
// Bounds always reach the SQL as literals of the server's syntax: numbers with
// ".", texts quoted and escaped, dates quoted, whatever the locale.

#include "framework/core/JContnrs.h"
#include "framework/core/JProps.h"
#include "framework/data/JEditVariants.h"
#include "framework/data/JSqlHolder.h"
#include "framework/data/JSqlItems.h"
#include "platform/classes/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

namespace JFilterTypes {
Q_NAMESPACE
enum TFilterFlag { ffEqu, ffLess, ffGreater, ffBetween, ffIN, ffAND, ffLike, ffLikeBegin, ffLogic, ffLogicSQL };
Q_ENUM_NS(TFilterFlag)
enum TKindFilter { kfLocal, kfSQL, kfBoth, kfSQLSub_A, kfSQLSub_B, kfParam };
Q_ENUM_NS(TKindFilter)
enum TOrAnd { oaOR, oaAND, oaDelimiter };
Q_ENUM_NS(TOrAnd)
// The stored form of a set of operators: one bit per operator code, under the
// operators' own names.
enum class TFilterFlagBit : uint16_t {
  ffEqu = 1 << 0, ffLess = 1 << 1, ffGreater = 1 << 2, ffBetween = 1 << 3, ffIN = 1 << 4,
  ffAND = 1 << 5, ffLike = 1 << 6, ffLikeBegin = 1 << 7, ffLogic = 1 << 8, ffLogicSQL = 1 << 9
};
Q_DECLARE_FLAGS(TSetFilterFlagBits, TFilterFlagBit)
Q_FLAG_NS(TSetFilterFlagBits)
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

class TClientDataSet;
class TDataSet;
class TFilterCollection;
class TFilterItem;
class TParams;

// An IN list that names its owner (the owner of the filter item's collection)
// for name paths and streaming.
class TArrayINOwned : public TArrayIN {
  Q_OBJECT

public:
  explicit TArrayINOwned(TPersistent *Owner = nullptr) : FOwner(Owner) {}
  TPersistent *GetOwner() const override { return FOwner; }

private:
  TPersistent *FOwner;
};

// Gets the last word on an item's condition text.
using TCustomSQLStatementEvent = std::function<void(TFilterItem *Sender, const QString &FieldName, QString &SQL)>;
// Supplies the lookup data set of an item's field (the item does not own it).
using TGetLookUpDataSetEvent =
    std::function<void(TObject *Sender, const QString &FieldName, TClientDataSet *&aLookUpDataSet)>;

class TFilterItem : public TJCollectionItem, public ISQLHolder {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_CLASSINFO("default:Active", "false")
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString ValueAArrayStrIN READ ValueAArrayStrIN WRITE SetValueAArrayStrIN)
  Q_PROPERTY(QVariant ValueDown READ GetStoredValueDown WRITE SetStoredValueDown)
  Q_CLASSINFO("stored:ValueDown", "IsValueDownStored")
  Q_PROPERTY(QVariant ValueUp READ GetStoredValueUp WRITE SetStoredValueUp)
  Q_CLASSINFO("stored:ValueUp", "IsValueUpStored")
  Q_PROPERTY(JFilterTypes::TSetFilterFlagBits AvaibleFlags READ GetAvaibleFlagBits WRITE SetAvaibleFlagBits)
  Q_CLASSINFO("default:AvaibleFlags", "ffEqu|ffLess|ffGreater|ffBetween|ffLike|ffLikeBegin")
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
  Q_CLASSINFO("stored:DisplayLabel", "IsDisplayLabelStored")
  Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)
  Q_PROPERTY(QString LookUpFieldName READ LookUpFieldName WRITE SetLookUpFieldName)
  Q_PROPERTY(QString LookUpResultFieldName READ LookUpResultFieldName WRITE SetLookUpResultFieldName)
  Q_PROPERTY(QString LookUpSQL READ LookUpSQL WRITE SetLookUpSQL)
  Q_PROPERTY(QStringList SQLLookUp READ GetSQLLookUpList WRITE SetSQLLookUpList)
  Q_CLASSINFO("stored:SQLLookUp", "IsSQLLookUpStored")
  Q_PROPERTY(QString SubSelectSQL READ SubSelectSQL WRITE SetSubSelectSQL)
  Q_PROPERTY(JFilterTypes::TFilterFlag Flag READ Flag WRITE SetFlag)
  Q_CLASSINFO("default:Flag", "ffEqu")
  Q_PROPERTY(bool Neg READ Neg WRITE SetNeg)
  Q_CLASSINFO("default:Neg", "false")
  Q_PROPERTY(bool LookUpEdited READ LookUpEdited WRITE SetLookUpEdited)
  Q_CLASSINFO("default:LookUpEdited", "false")
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_CLASSINFO("default:CaseSensitive", "false")
  Q_PROPERTY(FieldTypes::TFieldType FieldType READ FieldType WRITE SetFieldType)
  Q_CLASSINFO("default:FieldType", "ftString")
  Q_PROPERTY(JFilterTypes::TKindFilter KindFilter READ KindFilter WRITE SetKindFilter)
  Q_CLASSINFO("default:KindFilter", "kfSQL")
  Q_PROPERTY(bool UseCustomSettings READ UseCustomSettings WRITE SetUseCustomSettings)
  Q_CLASSINFO("default:UseCustomSettings", "false")
  Q_PROPERTY(TArrayIN *ValueArrayIN READ ValueArrayIN WRITE SetValueArrayIN)
  Q_PROPERTY(bool IsTab_String READ IsTab_String WRITE SetIsTab_String)
  Q_CLASSINFO("default:IsTab_String", "false")
  Q_PROPERTY(int LookUpDropDownWidth READ LookUpDropDownWidth WRITE SetLookUpDropDownWidth)
  Q_CLASSINFO("default:LookUpDropDownWidth", "200")
  Q_PROPERTY(int IdnCechyDef READ LookUpDropDownWidth WRITE SetLookUpDropDownWidth STORED false)
  Q_PROPERTY(TFilterCollection *NestedFilters READ NestedFilters WRITE SetNestedFilters)
  Q_PROPERTY(QString ExtraAndStatement READ ExtraAndStatement WRITE SetExtraAndStatement)
  Q_PROPERTY(JFilterTypes::TOrAnd NestedOrAnd READ NestedOrAnd WRITE SetNestedOrAnd)
  Q_CLASSINFO("default:NestedOrAnd", "oaAND")

public:
  Q_INVOKABLE explicit TFilterItem(TCollection *Collection);
  ~TFilterItem() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  const QString &Name() const { return FName; }
  // Raises "String list does not allow duplicates" when another item of the
  // collection has the name (without regard to case).
  void SetName(const QString &Value);
  // The IN values that hold a value, joined with ";". Writing only makes sure
  // the list exists.
  QString ValueAArrayStrIN() const;
  void SetValueAArrayStrIN(const QString &) { ValueArrayIN(); }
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
  // Own label, else the label of the same-named field of the collection's data
  // set, else the field name.
  QString DisplayLabel() const;
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }
  const QString &AliasName() const { return FAliasName; }
  void SetAliasName(const QString &Value) { FAliasName = Value; }
  const QString &LookUpFieldName() const { return FLookUpFieldName; }
  void SetLookUpFieldName(const QString &Value) { FLookUpFieldName = Value; }
  const QString &LookUpResultFieldName() const { return FLookUpResultFieldName; }
  void SetLookUpResultFieldName(const QString &Value) { FLookUpResultFieldName = Value; }
  // The text of SQLLookUp (without the line break a list ends its text with)
  // when it holds any, else the plain text; writing sets both.
  QString LookUpSQL() const;
  void SetLookUpSQL(const QString &Value);
  TStrings *SQLLookUp() const { return FSQLLookUp.get(); }
  void SetSQLLookUp(const TStrings &Value) { FSQLLookUp->Assign(Value); }
  const QString &SubSelectSQL() const { return FSubSelectSQL; }
  void SetSubSelectSQL(const QString &Value) { FSubSelectSQL = Value; }
  TFilterFlag Flag() const { return FFlag; }
  void SetFlag(TFilterFlag Value) { FFlag = Value; }
  bool Neg() const { return FNeg; }
  void SetNeg(bool Value) { FNeg = Value; }
  // True only when set and the field is a string field.
  bool LookUpEdited() const { return FLookUpEdited && FFieldType == FieldTypes::ftString; }
  void SetLookUpEdited(bool Value) { FLookUpEdited = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  TFieldType FieldType() const { return FFieldType; }
  // ftDate re-stores both bounds as dates.
  void SetFieldType(TFieldType Value);
  TKindFilter KindFilter() const { return FKindFilter; }
  void SetKindFilter(TKindFilter Value) { FKindFilter = Value; }
  bool UseCustomSettings() const { return FUseCustomSettings; }
  void SetUseCustomSettings(bool Value) { FUseCustomSettings = Value; }
  bool IsTab_String() const { return FIsTab_String; }
  void SetIsTab_String(bool Value) { FIsTab_String = Value; }
  int LookUpDropDownWidth() const { return FLookUpDropDownWidth; }
  void SetLookUpDropDownWidth(int Value) { FLookUpDropDownWidth = Value; }
  const QString &ExtraAndStatement() const { return FExtraAndStatement; }
  void SetExtraAndStatement(const QString &Value) { FExtraAndStatement = Value; }
  TOrAnd NestedOrAnd() const { return FNestedOrAnd; }
  void SetNestedOrAnd(TOrAnd Value) { FNestedOrAnd = Value; }
  // True when any nested item is visible, for an item with nested items.
  bool Visible() const;
  void SetVisible(bool Value) { FVisible = Value; }

  // Created on first use; the setter only makes sure it exists.
  TArrayIN *ValueArrayIN();
  void SetValueArrayIN(TArrayIN *) { ValueArrayIN(); }
  TFilterCollection *NestedFilters() const { return FNestedFilters; }
  void SetNestedFilters(TFilterCollection *Value);
  TFilterCollection *FilterCollection() const;

  // Display texts of the bounds; when set they replace the bounds' own text.
  const QString &ValueDownText() const { return FValueDownText; }
  void SetValueDownText(const QString &Value) { FValueDownText = Value; }
  const QString &ValueUpText() const { return FValueUpText; }
  void SetValueUpText(const QString &Value) { FValueUpText = Value; }

  int ItemNumber() const { return FItemNumber; }
  // The sort key the filter editor renumbers items with.
  void SetItemNumber(int Value) { FItemNumber = Value; }
  const QString &ObjGUID() const { return FObjGUID; }
  TDateTime EditTime() const { return FEditTime; }

  TGetLookUpDataSetEvent OnGetLookUpDataSet;
  TCustomSQLStatementEvent OnCustomSQLStatement;
  TNotifyEvent OnBtnChoiceClick;
  TNotifyEvent OnCustomSettings;

  // Rebuilds the condition text and returns it.
  QString GetSQLCondition();
  // The cached condition, rebuilt when empty.
  QString CachedSQLCondition();
  QString GetDescription() const;
  void TakeNewItemNumber();
  void MarkEdited();

  // 4 for ffLogic and ffLogicSQL; else 2 for numbers, 1 for dates and times,
  // 0 for the rest; 3 (a lookup) when both lookup field names are set and the
  // lookup data set is open or LookUpSQL is set. May open the lookup data set.
  int GetEditorKind();
  // The item's own opened data set, else the handler's, else (for an item
  // without nested items whose LookUpSQL is set and whose Flag is not
  // ffLogicSQL) a client data set opened from LookUpSQL through the SQL work
  // service and kept by the item. Nil when there is none or it does not
  // open (the data set logs the server's error).
  TClientDataSet *GetLookUpDataSet();
  bool IsLookUpSQLItem() const { return false; }
  void DoCustomSettings();
  bool HasCustomSettings() const { return FUseCustomSettings && bool(OnCustomSettings); }
  // Moves the lookup data set to the lower (upper) bound, or to its first
  // (last) record when nothing matches (a bound that is no number matches
  // nothing in a numeric key). The bound itself never changes. Errors of the
  // search are swallowed.
  void LocateBoundInLookUp(bool Lower);
  // For a lookup item: the display text of the lower bound from the lookup
  // data set (ffEqu, ffLike, ffLikeBegin), or of the first 25 IN values joined
  // with "," (ffIN). Errors leave the texts as they were.
  void UpdateLookupText();

  // ISQLHolder: every kind is SQLLookUp.
  TStrings *GetSQL() override { return FSQLLookUp.get(); }
  void SetSQL(const TStrings &Lines) override { FSQLLookUp->Assign(Lines); }
  TStrings *GetSQLLines(int) override { return FSQLLookUp.get(); }
  void SetSQLLines(int, const TStrings &Lines) override { FSQLLookUp->Assign(Lines); }
  QString GetSQLText() override { return FSQLLookUp->Text(); }
  void SetSQLText(const QString &Text) override { FSQLLookUp->SetText(Text); }
  QString GetSQLTextByKind(int) override { return GetSQLText(); }
  void SetSQLTextByKind(const QString &Text, int) override { SetSQLText(Text); }

  // From another item: every published value, the bound texts, the IN list,
  // the nested filters, the number, the GUID, the edit time and the four
  // handlers (not the cached condition, not the lookup data set). From a
  // field-properties item: the field name and the display label.
  void Assign(TPersistent *Source) override;

  // The field as SQL: the alias joined to the field name.
  QString FieldSQLName() const;

  // Stored forms of the published properties.
  QVariant GetStoredValueDown() const { return VariantToQVariant(FValueDown); }
  void SetStoredValueDown(const QVariant &Value) { SetValueDown(VariantFromQVariant(Value)); }
  QVariant GetStoredValueUp() const { return VariantToQVariant(FValueUp); }
  void SetStoredValueUp(const QVariant &Value) { SetValueUp(VariantFromQVariant(Value)); }
  Q_INVOKABLE bool IsValueDownStored() const { return IsBoundStored(FValueDown, u'a'); }
  Q_INVOKABLE bool IsValueUpStored() const { return IsBoundStored(FValueUp, u'z'); }
  Q_INVOKABLE bool IsDisplayLabelStored() const { return !FDisplayLabel.isEmpty(); }
  Q_INVOKABLE bool IsSQLLookUpStored() const { return FSQLLookUp->Count() > 0; }
  JFilterTypes::TSetFilterFlagBits GetAvaibleFlagBits() const;
  void SetAvaibleFlagBits(JFilterTypes::TSetFilterFlagBits Value);
  QStringList GetSQLLookUpList() const { return FSQLLookUp->ToStringList(); }
  void SetSQLLookUpList(const QStringList &Value);

protected:
  QString GetDisplayName() const override;
  void SetDisplayName(const QString &Value) override { SetName(Value); }

private:
  friend class TFilterConteners;
  void BuildSQL();
  QString BoundLiteral(const Variant &Value) const;
  QString BoundText(const Variant &Value, const QString &DisplayText) const;
  Variant NormalizedBound(const Variant &Value) const;
  bool IsBoundStored(const Variant &Value, QChar Default) const;
  // The key's value in the result field; Null when the data set has none.
  static Variant LookUpValue(TDataSet *DataSet, const QString &KeyField, const QString &ResultField,
                             const Variant &Key);

  bool FActive = false;
  QString FName;
  Variant FValueDown;
  Variant FValueUp;
  TSetFilterFlag FAvaibleFlags = DefaultAvaibleFlags;
  QString FFieldName;
  QString FDisplayLabel;
  QString FAliasName;
  QString FLookUpFieldName;
  QString FLookUpResultFieldName;
  QString FLookUpSQL;
  std::unique_ptr<TStringList> FSQLLookUp;
  QString FSubSelectSQL;
  TFilterFlag FFlag = ffEqu;
  bool FNeg = false;
  bool FLookUpEdited = false;
  bool FVisible = true;
  bool FCaseSensitive = false;
  TFieldType FFieldType = FieldTypes::ftString;
  TKindFilter FKindFilter = kfSQL;
  bool FUseCustomSettings = false;
  bool FIsTab_String = false;
  int FLookUpDropDownWidth = 200;
  QString FExtraAndStatement;
  TOrAnd FNestedOrAnd = oaAND;
  TArrayIN *FValueArrayIN = nullptr;
  TFilterCollection *FNestedFilters = nullptr;
  std::unique_ptr<TClientDataSet> FLookUpDataSet;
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
  // Owner: a stored filter container, a data set (which becomes the
  // collection's data set), an item (for its nested filters) or nil.
  explicit TFilterCollection(TPersistent *Owner = nullptr, int Level = 0);
  ~TFilterCollection() override;

  TFilterItem *Items(int Index) const;
  TFilterItem *Add();
  TPersistent *GetOwner() const override { return FOwner; }
  // The items of another filter collection, and its nesting level.
  void Assign(TPersistent *Source) override;

  // Nesting depth: 0 at the top, one more for each item's nested filters.
  int Level() const { return FLevel; }
  void SetLevel(int Value) { FLevel = Value; }
  // The field of the item whose nested filters these are, as SQL; set while
  // that item builds its condition.
  const QString &ParentField() const { return FParentField; }
  int ItemCounter() const { return FItemCounter; }
  void ResetItemCounter() { FItemCounter = 0; }
  // Nil when none or freed.
  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value) { FDataSet = Value; }
  // On (from creation): the collection filters while its data set's Filtered
  // is off.
  bool FilterWhenDataSetUnfiltered() const { return FFilterWhenDataSetUnfiltered; }
  void SetFilterWhenDataSetUnfiltered(bool Value) { FFilterWhenDataSetUnfiltered = Value; }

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
  // False with a data set that is not filtered while the switch is off; else
  // whether any item is active.
  bool IsFiltering() const;
  // Active items not named in the ";"-separated Excluded list.
  QString GetDescription(QChar Separator, const QString &Excluded) const;
  // '' unless filtering; else the lookup texts refreshed and the description
  // of every active item, one a line (CR).
  QString GetFiltersDescription();
  // UpdateLookupText of every active item.
  void RefreshLookupTexts();

  // Parameters bound to an item by filter name give it their SQL value as
  // the lower (or upper) bound when that bound has no value.
  void FillBoundsFromParams(TParams *Params);
  // Parameters bound to an item take its bound when it is active, else Null.
  void CopyBoundsToParams(TParams *Params) const;

  int CompareItems(TCollectionItem *Item1, TCollectionItem *Item2) override;

private:
  friend class TFilterItem;
  TPersistent *FOwner;
  QPointer<TDataSet> FDataSet;
  bool FFilterWhenDataSetUnfiltered = true;
  int FLevel = 0;
  int FItemCounter = 0;
  QString FParentField;
};

// The stored filter set of a data set or a statement: one filter collection
// with the extra entered values, kept as object text. Loading merges by item
// name: it never adds or removes items.
class TFilterConteners : public TStoredComponent {
  Q_OBJECT
  Q_PROPERTY(TFilterCollection *Filters READ Filters WRITE SetFilters)
  Q_PROPERTY(bool SaveProfileAfterDlg READ SaveProfileAfterDlg WRITE SetSaveProfileAfterDlg)
  Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
  Q_PROPERTY(TEditVariants *ExtraValues READ ExtraValues WRITE SetExtraValues)
  Q_PROPERTY(int EditorPagePosition READ EditorPagePosition WRITE SetEditorPagePosition)
  Q_CLASSINFO("default:EditorPagePosition", "0")

public:
  Q_INVOKABLE explicit TFilterConteners(TComponent *AOwner = nullptr);
  ~TFilterConteners() override;

  TFilterCollection *Filters() const { return FFilters.get(); }
  void SetFilters(TFilterCollection *Value);
  bool SaveProfileAfterDlg() const { return FSaveProfileAfterDlg; }
  void SetSaveProfileAfterDlg(bool Value) { FSaveProfileAfterDlg = Value; }
  TDataSet *DataSet() const;
  void SetDataSet(TDataSet *Value);
  // Created on first use.
  TEditVariants *ExtraValues();
  void SetExtraValues(TEditVariants *Value);
  int EditorPagePosition() const { return FEditorPagePosition; }
  void SetEditorPagePosition(int Value) { FEditorPagePosition = Value; }

  // Filters.GetSQL with oaAND.
  QString GetFiltersSQL() { return FFilters->GetSQL(oaAND); }
  // A new container without owner holding a copy of Source's filters.
  static std::unique_ptr<TFilterConteners> CloneFilterConteners(const TFilterConteners *Source);
  // Dest's filters become a copy of these.
  void AssignFiltersTo(TFilterConteners *Dest) const;

  // Set by callers for one editing, never stored: the filter editor hides its
  // profile actions (a nested set), lists only parameter items (a statement's
  // parameters), and starts on the visible item of this field.
  bool HideProfileActions = false;
  bool ParamsOnly = false;
  QString PreselectFieldName;

  int GetStoredKind() override { return 2; }
  bool GetSupportLastUsed() override { return false; }
  // Keeps the initial state only once the container holds items.
  void SaveInitialProps() override;
  // The state text: the container as object text, items and nested items included.
  void StoreProps() override;
  // Reads the state text (object text, or an older INI text holding
  // "[StoredSection]" within its first 100 characters) into a container aside
  // and takes over, by name, the items this container holds; from object text
  // also the editor's page and the extra values. A text that does not read
  // raises and changes nothing.
  void LoadProps() override;

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TFilterCollection> FFilters;
  std::unique_ptr<TEditVariants> FExtraValues;
  bool FSaveProfileAfterDlg = false;
  int FEditorPagePosition = 0;
};
