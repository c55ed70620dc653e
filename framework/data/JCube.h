#pragma once
// How a stored statement's result becomes a cube. Two descriptions live here:
// the pivot collection (TPivotCollection of TDimItem), the older column
// definitions with their aggregate, format, range colours and placement; and
// the view dimensions (TViewDimCollection of TViewDimItem) from which cubes
// are built: plain or lookup dimensions, composites and summaries.
//
// Setters carry rules (formats follow types, types follow aggregates, one
// included item per exclusivity group). While an item is read from object
// text the setters only store: the rules act on edits, so a text reads back
// into exactly what was written.

#include "framework/core/JContnrs.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSqlHolder.h"
#include "platform/classes/Alignment.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/gui/Color.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

namespace JCubeTypes {
Q_NAMESPACE
enum TDimType { dtSimple, dtMultiply, dtDate };
Q_ENUM_NS(TDimType)
enum TAggType { atCount, atSum, atMax, atMin, atAvg, atStdDev, atBitOR, atBitAND, atInternal, atNone };
Q_ENUM_NS(TAggType)
enum TSQLDateRangeType { sdrtWeek, sdrtMonth, sdrtKwartal, sdrtYear, sdrtDate };
Q_ENUM_NS(TSQLDateRangeType)
enum TJDimGroup { jdgRow, jdgCol, jdgPage, jdgField, jdgNone };
Q_ENUM_NS(TJDimGroup)
enum TViewDimPane { dvpRow, dvpCol, dvpSum };
Q_ENUM_NS(TViewDimPane)
} // namespace JCubeTypes
using JCubeTypes::TAggType;
using JCubeTypes::TDimType;
using JCubeTypes::TJDimGroup;
using JCubeTypes::TSQLDateRangeType;
using JCubeTypes::TViewDimPane;
using enum JCubeTypes::TDimType;
using enum JCubeTypes::TAggType;
using enum JCubeTypes::TSQLDateRangeType;
using enum JCubeTypes::TJDimGroup;
using enum JCubeTypes::TViewDimPane;

// "zwykla", "przeliczana (zaokr.)", "okres (daty)".
QString DimTypeName(TDimType Type);
// The aggregate around "%s" ("SUM(%s)"); empty for atNone.
QString AggTypeSQL(TAggType Type);
// "Sumowanie wartości", ...
QString AggTypeName(TAggType Type);
// The label suffix of a date grouping ("miesięcz.").
QString SQLDateRangeSuffix(TSQLDateRangeType Type);

class TClientDataSet;
class TDataSet;
class TDimItem;
class TFmtCollection;
class TJSQLClientDataSet;
class TViewDimCollection;

// One value range of a measure: from its lower bound on, cells take Color.
class TFmtRangeItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_CLASSINFO("type:Color", "TColor")
  Q_PROPERTY(QVariant From READ GetStoredFrom WRITE SetStoredFrom)

public:
  Q_INVOKABLE explicit TFmtRangeItem(TCollection *Collection);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // The bound converted to the collection's value type (ftString and types
  // without a number or date form: a string); Null when it does not convert.
  Variant From() const;
  // Stores Value when it differs from the bound held.
  void SetFrom(const Variant &Value);
  // The bound as held, unconverted: what the object text keeps.
  const Variant &StoredFrom() const { return FFrom; }
  QVariant GetStoredFrom() const { return VariantToQVariant(FFrom); }
  void SetStoredFrom(const QVariant &Value) { FFrom = VariantFromQVariant(Value); }

  // From another range item: Color and From.
  void Assign(TPersistent *Source) override;

private:
  TColor FColor = clWindow;
  Variant FFrom;
};

// The value ranges of a measure, with the type of their bounds (unwritten).
class TFmtCollection : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TFmtCollection(TPersistent *Owner = nullptr);

  TFmtRangeItem *Items(int Index) const { return static_cast<TFmtRangeItem *>(TCollection::Items(Index)); }
  TFmtRangeItem *Add() { return static_cast<TFmtRangeItem *>(TCollection::Add()); }
  TFieldType ValueType() const { return FValueType; }
  void SetValueType(TFieldType Value) { FValueType = Value; }
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value) { FDefaultColor = Value; }
  // The value type and default colour, then the items.
  void Assign(TPersistent *Source) override;

private:
  TFieldType FValueType = FieldTypes::ftFloat;
  TColor FDefaultColor = clWindow;
};

// The result data set of the statement owning a pivot collection; nil when none.
using TPivotDataSetProvider = std::function<TDataSet *()>;

// The column definitions of a statement.
class TPivotCollection : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TPivotCollection(TPersistent *Owner = nullptr);
  ~TPivotCollection() override;

  TDimItem *Items(int Index) const;
  TDimItem *GetItem(int Index) const { return Items(Index); }
  TDimItem *Add();
  // The first item whose FieldNameAs equals Name (case-sensitive); nil when none.
  TDimItem *FindByFieldNameAs(const QString &Name) const;

  // Set when an item's Include changes; the statement reads and resets it.
  bool PivotChanged() const { return FPivotChanged; }
  void SetPivotChanged(bool Value) { FPivotChanged = Value; }
  TPivotDataSetProvider OnGetDataSet;
  // A list kept beside the items for the statement's callers.
  TStringList *Strings() const { return FStrings.get(); }

  // The string list and the changed flag, then the items.
  void Assign(TPersistent *Source) override;

private:
  std::unique_ptr<TStringList> FStrings;
  bool FPivotChanged = false;
};

// One column of a statement's result as a dimension or a measure.
class TDimItem : public TJCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
  Q_PROPERTY(JCubeTypes::TAggType AggType READ AggType WRITE SetAggType)
  Q_CLASSINFO("default:AggType", "atSum")
  Q_PROPERTY(QString AliasTableName READ AliasTableName WRITE SetAliasTableName)
  Q_PROPERTY(int Group READ Group WRITE SetGroup)
  Q_CLASSINFO("default:Group", "0")
  Q_PROPERTY(bool Lookup READ Lookup WRITE SetLookup)
  Q_CLASSINFO("default:Lookup", "false")
  Q_PROPERTY(QString LookupMasterAliasTableName READ LookupMasterAliasTableName WRITE SetLookupMasterAliasTableName)
  Q_PROPERTY(QString LookupMasterField READ LookupMasterField WRITE SetLookupMasterField)
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(QString PostFix READ PostFix WRITE SetPostFix)
  Q_PROPERTY(FieldTypes::TFieldType FieldType READ FieldType WRITE SetFieldType)
  Q_CLASSINFO("default:FieldType", "ftString")
  Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
  Q_CLASSINFO("default:Precision", "2")
  Q_PROPERTY(bool TousandSep READ TousandSep WRITE SetTousandSep)
  Q_CLASSINFO("default:TousandSep", "true")
  Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
  Q_PROPERTY(QString ExtJoinConditions READ ExtJoinConditions WRITE SetExtJoinConditions)
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(QString FieldNameAs READ FieldNameAs WRITE SetFieldNameAs)
  Q_CLASSINFO("stored:FieldNameAs", "IsFieldNameAsStored")
  Q_PROPERTY(int SubString READ SubString WRITE SetSubString)
  Q_CLASSINFO("default:SubString", "0")
  Q_PROPERTY(JCubeTypes::TDimType DimType READ DimType WRITE SetDimType)
  Q_CLASSINFO("default:DimType", "dtSimple")
  Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
  Q_CLASSINFO("default:Filtered", "false")
  Q_PROPERTY(bool Include READ Include WRITE SetInclude)
  Q_CLASSINFO("default:Include", "true")
  Q_PROPERTY(bool OnlyNotNull READ OnlyNotNull WRITE SetOnlyNotNull)
  Q_CLASSINFO("default:OnlyNotNull", "true")
  Q_PROPERTY(double RoundValue READ RoundValue WRITE SetRoundValue)
  Q_CLASSINFO("default:RoundValue", "1")
  Q_PROPERTY(JCubeTypes::TSQLDateRangeType SQLDateRangeType READ SQLDateRangeType WRITE SetSQLDateRangeType)
  Q_CLASSINFO("default:SQLDateRangeType", "sdrtYear")
  Q_PROPERTY(bool Dimention READ Dimention WRITE SetDimention)
  Q_CLASSINFO("default:Dimention", "true")
  Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
  Q_CLASSINFO("stored:DisplayLabel", "IsDisplayLabelStored")
  Q_PROPERTY(QString OnlyDisplayLabel READ OnlyDisplayLabel WRITE SetOnlyDisplayLabel)
  Q_PROPERTY(TFilterItem *FilterItem READ FilterItem WRITE SetFilterItem)
  Q_PROPERTY(TFmtCollection *FmtCollection READ FmtCollection WRITE SetFmtCollection)
  Q_CLASSINFO("stored:FmtCollection", "IsFmtCollectionStored")
  Q_PROPERTY(QString Formula READ Formula WRITE SetFormula)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_CLASSINFO("default:Active", "true")
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(JCubeTypes::TJDimGroup DimGroup READ DimGroup WRITE SetDimGroup)
  Q_CLASSINFO("default:DimGroup", "jdgRow")
  Q_PROPERTY(QStringList SimpleCompositeMembers READ SimpleCompositeMembersList WRITE SetSimpleCompositeMembersList)

public:
  Q_INVOKABLE explicit TDimItem(TCollection *Collection);
  ~TDimItem() override;

  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &Value) { FTableName = Value; }
  TAggType AggType() const { return FAggType; }
  // Then UpdateFieldType; counting and bit aggregates take Precision 0.
  void SetAggType(TAggType Value);
  const QString &AliasTableName() const { return FAliasTableName; }
  void SetAliasTableName(const QString &Value) { FAliasTableName = Value; }
  int Group() const { return FGroup; }
  // An included item of a group above 0 excludes the others of its group.
  void SetGroup(int Value);
  bool Lookup() const { return FLookup; }
  void SetLookup(bool Value) { FLookup = Value; }
  const QString &LookupMasterAliasTableName() const { return FLookupMasterAliasTableName; }
  void SetLookupMasterAliasTableName(const QString &Value) { FLookupMasterAliasTableName = Value; }
  const QString &LookupMasterField() const { return FLookupMasterField; }
  void SetLookupMasterField(const QString &Value) { FLookupMasterField = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  // Empty for a date dimension; a measure: the integer mask for counting and
  // bit aggregates, else the stored format, else the numeric mask; another
  // dimension: the numeric mask for numeric types. PostFix follows.
  QString DisplayFormat() const;
  void SetDisplayFormat(const QString &Value) { FStoredDisplayFormat = Value; }
  const QString &StoredDisplayFormat() const { return FStoredDisplayFormat; }
  const QString &PostFix() const { return FPostFix; }
  void SetPostFix(const QString &Value);
  TFieldType FieldType() const { return FFieldType; }
  // Also the filter item's type; then UpdateDisplayFormat.
  void SetFieldType(TFieldType Value);
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  bool TousandSep() const { return FTousandSep; }
  void SetTousandSep(bool Value) { FTousandSep = Value; }
  const QString &KeyField() const { return FKeyField; }
  void SetKeyField(const QString &Value) { FKeyField = Value; }
  const QString &ExtJoinConditions() const { return FExtJoinConditions; }
  void SetExtJoinConditions(const QString &Value) { FExtJoinConditions = Value; }
  const QString &FieldName() const { return FFieldName; }
  // Also the filter item's field name when it has none.
  void SetFieldName(const QString &Value);
  // The alias when set, else FieldName.
  QString FieldNameAs() const { return FFieldNameAs.isEmpty() ? FFieldName : FFieldNameAs; }
  // Also the filter item's label when it has none.
  void SetFieldNameAs(const QString &Value);
  int SubString() const { return FSubString; }
  void SetSubString(int Value) { FSubString = Value; }
  TDimType DimType() const { return FDimType; }
  void SetDimType(TDimType Value) { FDimType = Value; }
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool Value) { FFiltered = Value; }
  bool Include() const { return FInclude; }
  // The group rule; marks a pivot collection changed.
  void SetInclude(bool Value);
  bool OnlyNotNull() const { return FOnlyNotNull; }
  void SetOnlyNotNull(bool Value) { FOnlyNotNull = Value; }
  double RoundValue() const { return FRoundValue; }
  void SetRoundValue(double Value) { FRoundValue = Value; }
  TSQLDateRangeType SQLDateRangeType() const { return FSQLDateRangeType; }
  // The same value again clears the label suffix; another one is stored
  // and its suffix becomes the label's.
  void SetSQLDateRangeType(TSQLDateRangeType Value);
  const QString &LabelSuffix() const { return FLabelSuffix; }
  bool Dimention() const { return FDimention; }
  void SetDimention(bool Value) { FDimention = Value; }
  // The explicit label, else the result field's label, else FieldNameAs;
  // then a blank and the suffix when one is set.
  QString DisplayLabel() const;
  // Sets the explicit label; also the filter item's label when it has none.
  void SetDisplayLabel(const QString &Value);
  const QString &OnlyDisplayLabel() const { return FOnlyDisplayLabel; }
  void SetOnlyDisplayLabel(const QString &Value);
  // Owned; made with KindFilter kfSQL and Flag ffEqu. Setting copies into it.
  TFilterItem *FilterItem() const { return FFilterItem.get(); }
  void SetFilterItem(TFilterItem *Value);
  // Owned; setting copies into it (nil is ignored).
  TFmtCollection *FmtCollection() const { return FFmtCollection.get(); }
  void SetFmtCollection(TFmtCollection *Value);
  const QString &Formula() const { return FFormula; }
  void SetFormula(const QString &Value) { FFormula = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  TJDimGroup DimGroup() const { return FDimGroup; }
  // Rows and columns make a dimension, jdgField a measure (OnlyNotNull off).
  void SetDimGroup(TJDimGroup Value);
  TStringList *SimpleCompositeMembers() const { return FSimpleCompositeMembers.get(); }
  // Replaces the members only when the text differs.
  void SetSimpleCompositeMembers(const TStrings &Value);

  void UpdateDisplayFormat();
  void UpdateFieldType();

  // Every value but Alignment and Visible from another TDimItem, inside an
  // update bracket of the collection.
  void Assign(TPersistent *Source) override;

  Q_INVOKABLE bool IsFieldNameAsStored() const { return !FFieldNameAs.isEmpty(); }
  Q_INVOKABLE bool IsDisplayLabelStored() const { return !FOnlyDisplayLabel.isEmpty(); }
  Q_INVOKABLE bool IsFmtCollectionStored() const;
  QStringList SimpleCompositeMembersList() const { return FSimpleCompositeMembers->ToStringList(); }
  void SetSimpleCompositeMembersList(const QStringList &Value);

private:
  // The collection as a pivot collection; nil otherwise.
  TPivotCollection *Pivot() const;
  // Every other item of the collection in the same group above 0 is excluded.
  void ExcludeGroupMates();
  bool Reading() const;
  bool IsIntegerAgg() const { return FAggType == atCount || FAggType == atBitOR || FAggType == atBitAND; }
  void SyncFilterLabel();

  QString FTableName;
  TAggType FAggType = atSum;
  QString FAliasTableName;
  int FGroup = 0;
  bool FLookup = false;
  QString FLookupMasterAliasTableName;
  QString FLookupMasterField;
  TAlignment FAlignment = taLeftJustify;
  QString FStoredDisplayFormat;
  QString FPostFix;
  TFieldType FFieldType = FieldTypes::ftString;
  int FPrecision = 2;
  bool FTousandSep = true;
  QString FKeyField;
  QString FExtJoinConditions;
  QString FFieldName;
  QString FFieldNameAs;
  int FSubString = 0;
  TDimType FDimType = dtSimple;
  bool FFiltered = false;
  bool FInclude = true;
  bool FOnlyNotNull = true;
  double FRoundValue = 1.0;
  TSQLDateRangeType FSQLDateRangeType = sdrtYear;
  QString FLabelSuffix;
  bool FDimention = true;
  QString FOnlyDisplayLabel;
  // The label text read from object text, until the explicit label follows.
  QString FReadDisplayLabel;
  std::unique_ptr<TFilterItem> FFilterItem;
  std::unique_ptr<TFmtCollection> FFmtCollection;
  QString FFormula;
  bool FActive = true;
  bool FVisible = true;
  TJDimGroup FDimGroup = jdgRow;
  std::unique_ptr<TStringList> FSimpleCompositeMembers;
};

// One dimension or summary of a cube built from a statement; its lookup
// table's SQL is its ISQLHolder text, whatever the kind asked for.
class TViewDimItem : public TJCollectionItem, public ISQLHolder {
  Q_OBJECT
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(QString DisplayName READ StoredDisplayName WRITE SetDisplayName)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(QString ID_Field READ ID_Field WRITE SetID_Field)
  Q_PROPERTY(QString ParentID_Field READ ParentID_Field WRITE SetParentID_Field)
  Q_PROPERTY(QString Name_Field READ Name_Field WRITE SetName_Field)
  Q_PROPERTY(bool Include READ Include WRITE SetInclude)
  Q_CLASSINFO("default:Include", "false")
  Q_PROPERTY(int Group READ Group WRITE SetGroup)
  Q_CLASSINFO("default:Group", "0")
  Q_PROPERTY(TViewDimCollection *Composite READ Composite WRITE SetComposite)
  Q_PROPERTY(QStringList SQLDimensionTable READ SQLDimensionTableList WRITE SetSQLDimensionTableList)
  Q_PROPERTY(JCubeTypes::TViewDimPane ViewDimPane READ ViewDimPane WRITE SetViewDimPane)
  Q_CLASSINFO("default:ViewDimPane", "dvpRow")
  Q_PROPERTY(QString AttributeFields READ AttributeFields WRITE SetAttributeFields)
  Q_PROPERTY(QString DimensionTableSQL READ GetSQLText WRITE SetSQLText STORED false)

public:
  Q_INVOKABLE explicit TViewDimItem(TCollection *Collection);
  ~TViewDimItem() override;

  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  const QString &StoredDisplayName() const { return FDisplayName; }
  void SetDisplayName(const QString &Value) override { FDisplayName = Value; }
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  const QString &ID_Field() const { return FID_Field; }
  void SetID_Field(const QString &Value) { FID_Field = Value; }
  const QString &ParentID_Field() const { return FParentID_Field; }
  void SetParentID_Field(const QString &Value) { FParentID_Field = Value; }
  const QString &Name_Field() const { return FName_Field; }
  void SetName_Field(const QString &Value) { FName_Field = Value; }
  bool Include() const { return FInclude; }
  void SetInclude(bool Value) { FInclude = Value; }
  int Group() const { return FGroup; }
  void SetGroup(int Value) { FGroup = Value; }
  TViewDimCollection *Composite() const { return FComposite.get(); }
  // Copies the items into the owned collection (nil is ignored).
  void SetComposite(TViewDimCollection *Value);
  TStringList *SQLDimensionTable() const { return FSQLDimensionTable.get(); }
  TViewDimPane ViewDimPane() const { return FViewDimPane; }
  void SetViewDimPane(TViewDimPane Value) { FViewDimPane = Value; }
  const QString &AttributeFields() const { return FAttributeFields; }
  void SetAttributeFields(const QString &Value) { FAttributeFields = Value; }
  QStringList SQLDimensionTableList() const { return FSQLDimensionTable->ToStringList(); }
  void SetSQLDimensionTableList(const QStringList &Value);

  bool IsSummary() const { return FViewDimPane == dvpSum; }
  // Opens the lookup table on the SQL work service's connection (nothing
  // when the SQL is empty); raises naming the dimension and the server's
  // message when it does not open.
  void OpenDimensionTable();
  // The lookup table's data set; nil before the first open.
  TClientDataSet *DataSet() const;

  TStrings *GetSQL() override { return FSQLDimensionTable.get(); }
  void SetSQL(const TStrings &Lines) override { FSQLDimensionTable->Assign(Lines); }
  TStrings *GetSQLLines(int) override { return FSQLDimensionTable.get(); }
  void SetSQLLines(int, const TStrings &Lines) override { FSQLDimensionTable->Assign(Lines); }
  QString GetSQLText() override { return FSQLDimensionTable->Text(); }
  void SetSQLText(const QString &Text) override { FSQLDimensionTable->SetText(Text); }
  QString GetSQLTextByKind(int) override { return GetSQLText(); }
  void SetSQLTextByKind(const QString &Text, int) override { SetSQLText(Text); }

  // From another view item: every value, the composite copied deep; from a
  // field-properties item: FieldName, DisplayName (its label), DisplayFormat.
  void Assign(TPersistent *Source) override;

protected:
  // The caption, else the field name.
  QString GetDisplayName() const override;

private:
  QString FFieldName;
  QString FDisplayName;
  QString FDisplayFormat;
  QString FID_Field;
  QString FParentID_Field;
  QString FName_Field;
  bool FInclude = false;
  int FGroup = 0;
  std::unique_ptr<TViewDimCollection> FComposite;
  std::unique_ptr<TStringList> FSQLDimensionTable;
  TViewDimPane FViewDimPane = dvpRow;
  QString FAttributeFields;
  std::unique_ptr<TJSQLClientDataSet> FDataSet;
};

class TViewDimCollection : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TViewDimCollection(TPersistent *Owner = nullptr);
  TViewDimItem *Items(int Index) const { return static_cast<TViewDimItem *>(TCollection::Items(Index)); }
  TViewDimItem *GetItem(int Index) const { return Items(Index); }
  TViewDimItem *Add() { return static_cast<TViewDimItem *>(TCollection::Add()); }
};
