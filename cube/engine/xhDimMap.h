/*
 * Holds the settings a cube is built from: the policies for missing, repeated or null keys, and
 * the list of fields with the role each one plays. A TDimSums collection holds TDimSum items, and
 * an item of type dsDimension can carry a TDimCollection with the components of a composite. Many
 * setters just store their value, but those for lookup data sets and the default attribute also
 * change neighbouring fields, so the order of calls matters there. The options and both
 * collections keep a plain pointer to their cube. Defaults and stored conditions are repeated as
 * strings for the meta-object and must be kept in step with the members.
 */
#pragma once
// The design-time side of the cube: its build policies (TVorantisOptions), the
// dimension map (TDimSums of TDimSum: which fields are dimensions and which
// summaries, with lookup tables, hierarchies, composites and ranges), the
// components of composite dimensions and the fact data set's field list.
// Published properties are Q_PROPERTYs with declared defaults and stored rules.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/data/DataSet.h"

// Declared and not included, since this header handles the cube through pointers alone; code that
// calls into the cube needs its full definition.
class TCustomVorantis;

namespace XhCubeEnums {
// Q_ENUM_NS needs this macro in the same namespace. It makes the enumerator names available at run
// time, and the default entries below quote those names as text ("lvException"), so renaming an
// enumerator means changing the strings as well.
Q_NAMESPACE
// A fact key missing from the dimension's lookup table: skip the row / raise / add a member.
enum TLookupHasntTheValue : uint8_t { lvIgnoreSumValue, lvException, lvAddFactTableID };
Q_ENUM_NS(TLookupHasntTheValue)
// A key twice in a lookup table: raise / keep the first row.
enum TDupDimensionTableID : uint8_t { diException, diIgnoreDimMember };
Q_ENUM_NS(TDupDimensionTableID)
// A NULL dimension key.
enum TDimMemberIsNull : uint8_t { dnTreatAsZero, dnIgnoreDimMember, dnCreateEmptyMember, dnException };
Q_ENUM_NS(TDimMemberIsNull)
} // namespace XhCubeEnums
using namespace XhCubeEnums;

// Build policies of a cube. LookupHasntTheValue, DupDimensionTableID and
// Editable change only while the cube is inactive (other values are ignored).
class TVorantisOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ShowProgressBar READ ShowProgressBar WRITE SetShowProgressBar)
  Q_PROPERTY(XhCubeEnums::TLookupHasntTheValue LookupHasntTheValue READ LookupHasntTheValue WRITE SetLookupHasntTheValue)
  Q_PROPERTY(XhCubeEnums::TDupDimensionTableID DupDimensionTableID READ DupDimensionTableID WRITE SetDupDimensionTableID)
  Q_PROPERTY(XhCubeEnums::TDimMemberIsNull DimMemberIsNull READ DimMemberIsNull WRITE SetDimMemberIsNull)
  Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
  Q_CLASSINFO("default:ShowProgressBar", "true")
  Q_CLASSINFO("default:LookupHasntTheValue", "lvException")
  Q_CLASSINFO("default:DupDimensionTableID", "diException")
  Q_CLASSINFO("default:DimMemberIsNull", "dnTreatAsZero")
  Q_CLASSINFO("default:Editable", "false")

public:
  explicit TVorantisOptions(TCustomVorantis *Cube);

  bool ShowProgressBar() const { return FShowProgressBar; }
  // Takes effect even while the cube is active, as does SetDimMemberIsNull; neither asks
  // CubeActive.
  void SetShowProgressBar(bool Value) { FShowProgressBar = Value; }
  TLookupHasntTheValue LookupHasntTheValue() const { return FLookupHasntTheValue; }
  // A refused change gives no error or return value. A caller that must know whether the value was
  // taken has to read the property back.
  void SetLookupHasntTheValue(TLookupHasntTheValue Value);
  TDupDimensionTableID DupDimensionTableID() const { return FDupDimensionTableID; }
  void SetDupDimensionTableID(TDupDimensionTableID Value);
  TDimMemberIsNull DimMemberIsNull() const { return FDimMemberIsNull; }
  void SetDimMemberIsNull(TDimMemberIsNull Value) { FDimMemberIsNull = Value; }
  bool Editable() const { return FEditable; }
  void SetEditable(bool Value);

  // Copies all five options through their setters.
  void Assign(TPersistent *Source) override;
  // Overrides the TPersistent hook through which an object names the one it belongs to.
  TPersistent *GetOwner() const override;

private:
  bool CubeActive() const;
  TCustomVorantis *FCube;
  // These initial values repeat the "default:" strings above. If the two differ, a writer that
  // leaves out properties at their declared default would lose a value: the object would come back
  // with the initializer instead.
  bool FShowProgressBar = true;
  TLookupHasntTheValue FLookupHasntTheValue = lvException;
  TDupDimensionTableID FDupDimensionTableID = diException;
  TDimMemberIsNull FDimMemberIsNull = dnTreatAsZero;
  bool FEditable = false;
};

// One component of a composite dimension: its fact field and, optionally, the
// data set that turns its values into names.
class TDimCollectionItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(TDataSet *LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
  Q_PROPERTY(QString ID_Field MEMBER FID_Field)
  Q_PROPERTY(QString Name_Field MEMBER FName_Field)
  Q_PROPERTY(QString FormatString MEMBER FFormatString)
  Q_PROPERTY(QString FieldName MEMBER FFieldName)

public:
  // Q_INVOKABLE lets the meta-object construct an item when only its class is known at run time,
  // with the collection as the sole argument. The same is true of TDimSum.
  Q_INVOKABLE explicit TDimCollectionItem(TCollection *Collection);

  TDataSet *LookupDataSet() const { return FLookupDataSet; }
  // Registers the cube for the data set's removal; nil also empties ID_Field and Name_Field.
  void SetLookupDataSet(TDataSet *Value);
  const QString &ID_Field() const { return FID_Field; }
  // The published ID_Field is bound to the field with MEMBER, so a write through the meta-object
  // does not pass through here. Logic added to this setter would be skipped for such writes;
  // Name_Field, FormatString and FieldName work the same way.
  void SetID_Field(const QString &V) { FID_Field = V; }
  const QString &Name_Field() const { return FName_Field; }
  void SetName_Field(const QString &V) { FName_Field = V; }
  const QString &FormatString() const { return FFormatString; }
  void SetFormatString(const QString &V) { FFormatString = V; }
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &V) { FFieldName = V; }

  void Assign(TPersistent *Source) override;

private:
  // Not owned by the item. The data set can be destroyed first, which is why the setter registers
  // the cube to hear of its removal.
  TDataSet *FLookupDataSet = nullptr;
  QString FID_Field, FName_Field, FFormatString, FFieldName;
};

class TDimCollection : public TOwnedCollection {
  Q_OBJECT
public:
  explicit TDimCollection(TCustomVorantis *Cube);
  TCustomVorantis *Cube() const { return FCube; }
  // The cast is unchecked, so it relies on the collection holding nothing but TDimCollectionItem
  // objects. Add makes the same assumption.
  TDimCollectionItem *Items(int Index) const { return static_cast<TDimCollectionItem *>(TCollection::Items(Index)); }
  TDimCollectionItem *Add() { return static_cast<TDimCollectionItem *>(TCollection::Add()); }

private:
  TCustomVorantis *FCube;
};

// One item of the dimension map.
class TDimSum : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString BaseFieldName READ BaseFieldName WRITE SetBaseFieldName)
  Q_PROPERTY(TFieldType BaseFieldType READ BaseFieldType WRITE SetBaseFieldType)
  Q_PROPERTY(TFieldKind BaseFieldKind READ BaseFieldKind WRITE SetBaseFieldKind)
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName)
  Q_PROPERTY(XhEnums::TDimSumType DimSumType READ DimSumType WRITE SetDimSumType)
  Q_PROPERTY(TDataSet *LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
  Q_PROPERTY(QString ID_Field READ ID_Field WRITE SetID_Field)
  Q_PROPERTY(QString Name_Field READ DefaultAttribute WRITE SetDefaultAttribute STORED false)
  Q_PROPERTY(QString ParentID_Field READ ParentID_Field WRITE SetParentID_Field)
  Q_PROPERTY(XhEnums::TDimGroup DimGroup READ DimGroup WRITE SetDimGroup)
  Q_PROPERTY(XhEnums::TTotalAppearance TotalAppearance READ TotalAppearance WRITE SetTotalAppearance)
  Q_PROPERTY(bool Composite READ Composite WRITE SetComposite)
  Q_PROPERTY(QString ComposedFields READ ComposedFields WRITE SetComposedFields)
  Q_PROPERTY(TDimCollection *DimCollection READ DimCollection)
  Q_PROPERTY(QString Attributes READ Attributes WRITE SetAttributes)
  Q_PROPERTY(QString DefaultAttribute READ DefaultAttribute WRITE SetDefaultAttribute)
  Q_PROPERTY(XhEnums::TDimSortType SortType READ SortType WRITE SetSortType)
  Q_PROPERTY(bool EnableTransformation READ RangeBased WRITE SetRangeBased STORED false)
  Q_PROPERTY(int SeriesMemberCount READ RangeMemberCount WRITE SetRangeMemberCount STORED false)
  Q_PROPERTY(XhEnums::TTransformMethod TransformMethod READ RangeTransformMethod WRITE SetRangeTransformMethod STORED false)
  Q_PROPERTY(bool RangeBased READ RangeBased WRITE SetRangeBased)
  Q_PROPERTY(int RangeMemberCount READ RangeMemberCount WRITE SetRangeMemberCount)
  Q_PROPERTY(XhEnums::TTransformMethod RangeTransformMethod READ RangeTransformMethod WRITE SetRangeTransformMethod)
  Q_PROPERTY(QString DefaultFormat READ DefaultFormat WRITE SetDefaultFormat)
  Q_PROPERTY(XhEnums::TAvailableMembers AvailableMembers READ AvailableMembers WRITE SetAvailableMembers)
  Q_PROPERTY(QString AvailableMembers_Field READ AvailableMembers_Field WRITE SetAvailableMembers_Field)
  Q_CLASSINFO("default:BaseFieldType", "0")
  Q_CLASSINFO("default:BaseFieldKind", "0")
  Q_CLASSINFO("default:DimSumType", "dsUnknown")
  Q_CLASSINFO("default:DimGroup", "dgRow")
  Q_CLASSINFO("default:TotalAppearance", "taLast")
  Q_CLASSINFO("default:Composite", "false")
  Q_CLASSINFO("default:SortType", "dsNameAsc")
  Q_CLASSINFO("default:RangeBased", "false")
  Q_CLASSINFO("default:RangeMemberCount", "0")
  Q_CLASSINFO("default:RangeTransformMethod", "tmEqualDensity")
  Q_CLASSINFO("default:AvailableMembers", "byFactTable")
  Q_CLASSINFO("stored:LookupDataSet", "IsDimension")
  Q_CLASSINFO("stored:ID_Field", "IsDimension")
  Q_CLASSINFO("stored:ParentID_Field", "IsDimension")
  Q_CLASSINFO("stored:DimGroup", "IsDimension")
  Q_CLASSINFO("stored:TotalAppearance", "IsDimension")
  Q_CLASSINFO("stored:DimCollection", "IsCompositeDimension")
  Q_CLASSINFO("stored:Attributes", "IsDimension")
  Q_CLASSINFO("stored:DefaultAttribute", "IsDimension")
  Q_CLASSINFO("stored:SortType", "IsDimension")
  Q_CLASSINFO("stored:RangeBased", "IsRangeDimension")
  Q_CLASSINFO("stored:RangeMemberCount", "IsRangeDimension")
  Q_CLASSINFO("stored:RangeTransformMethod", "IsRangeDimension")
  Q_CLASSINFO("stored:AvailableMembers", "IsDimension")
  Q_CLASSINFO("stored:AvailableMembers_Field", "IsByDBFieldDimension")

public:
  Q_INVOKABLE explicit TDimSum(TCollection *Collection);
  ~TDimSum() override;

  // The "stored:" entries above refer to these four predicates by name, and Q_INVOKABLE makes them
  // callable that way. Renaming one, or dropping the macro, breaks the link without a compile
  // error.
  Q_INVOKABLE bool IsDimension() const { return FDimSumType == dsDimension; }
  // The Composite flag alone is not enough: an item whose type is dsSummary or dsUnknown gives
  // false even with the flag set.
  Q_INVOKABLE bool IsCompositeDimension() const { return IsDimension() && FComposite; }
  // Serves as the stored condition for RangeBased, RangeMemberCount and RangeTransformMethod. With
  // RangeBased false and RangeMemberCount 5, the condition is false, so by that rule the 5 is not
  // written out.
  Q_INVOKABLE bool IsRangeDimension() const { return IsDimension() && FRangeBased; }
  Q_INVOKABLE bool IsByDBFieldDimension() const { return IsDimension() && FAvailableMembers == byDBField; }

  // The item has no cube field of its own, unlike the two collections, so the cube is worked out
  // when asked for.
  TCustomVorantis *Cube() const;

  const QString &BaseFieldName() const { return FBaseFieldName; }
  void SetBaseFieldName(const QString &V) { FBaseFieldName = V; }
  TFieldType BaseFieldType() const { return FBaseFieldType; }
  void SetBaseFieldType(TFieldType V) { FBaseFieldType = V; }
  TFieldKind BaseFieldKind() const { return FBaseFieldKind; }
  void SetBaseFieldKind(TFieldKind V) { FBaseFieldKind = V; }
  // Gives the text exactly as set, possibly empty. GetDisplayName is the one that falls back to
  // the base field name.
  QString DisplayName() const { return FDisplayName; }
  void SetDisplayName(const QString &V) override { FDisplayName = V; }
  TDimSumType DimSumType() const { return FDimSumType; }
  // Changes the role and nothing else. Lookup fields, range settings and components stay in the
  // item when it stops being a dimension, but the predicates above then return false and so hide
  // them from the stored rules.
  void SetDimSumType(TDimSumType V) { FDimSumType = V; }
  TDataSet *LookupDataSet() const { return FLookupDataSet; }
  // Registers the cube for the data set's removal; nil also empties ID_Field,
  // ParentID_Field, DefaultAttribute and Attributes.
  void SetLookupDataSet(TDataSet *Value);
  const QString &ID_Field() const { return FID_Field; }
  // Set this after the lookup data set when both change: passing nil to SetLookupDataSet empties
  // the field names, including any assigned just before.
  void SetID_Field(const QString &V) { FID_Field = V; }
  const QString &ParentID_Field() const { return FParentID_Field; }
  void SetParentID_Field(const QString &V) { FParentID_Field = V; }
  TDimGroup DimGroup() const { return FDimGroup; }
  void SetDimGroup(TDimGroup V) { FDimGroup = V; }
  TTotalAppearance TotalAppearance() const { return FTotalAppearance; }
  void SetTotalAppearance(TTotalAppearance V) { FTotalAppearance = V; }
  bool Composite() const { return FComposite; }
  // Sets the flag only; it neither creates the component collection nor empties one that exists.
  void SetComposite(bool V) { FComposite = V; }
  const QString &ComposedFields() const { return FComposedFields; }
  void SetComposedFields(const QString &V) { FComposedFields = V; }
  // Created on first use.
  TDimCollection *DimCollection();
  // Returns null when no components were ever asked for. Use this one for mere inspection, because
  // DimCollection() creates the collection as a side effect of reading.
  TDimCollection *DimCollectionIfAny() const { return FDimCollection; }
  const QString &Attributes() const { return FAttributes; }
  // Replaces the whole list as given, without looking at DefaultAttribute. Calling it after
  // SetDefaultAttribute therefore discards the entry which that setter put in front.
  void SetAttributes(const QString &V) { FAttributes = V; }
  // Also published as Name_Field, an alias that is read and written but never stored. Writing the
  // alias runs SetDefaultAttribute, so it can extend Attributes too.
  const QString &DefaultAttribute() const { return FDefaultAttribute; }
  // A new value also goes in front of Attributes unless the list holds it.
  void SetDefaultAttribute(const QString &Value);
  TDimSortType SortType() const { return FSortType; }
  void SetSortType(TDimSortType V) { FSortType = V; }
  bool RangeBased() const { return FRangeBased; }
  // Reached under two published names, RangeBased and the unstored EnableTransformation.
  // SeriesMemberCount and TransformMethod are likewise aliases of the range count and method, so
  // each pair shares one field and cannot disagree.
  void SetRangeBased(bool V) { FRangeBased = V; }
  int RangeMemberCount() const { return FRangeMemberCount; }
  void SetRangeMemberCount(int V) { FRangeMemberCount = V; }
  TTransformMethod RangeTransformMethod() const { return FRangeTransformMethod; }
  void SetRangeTransformMethod(TTransformMethod V) { FRangeTransformMethod = V; }
  const QString &DefaultFormat() const { return FDefaultFormat; }
  void SetDefaultFormat(const QString &V) { FDefaultFormat = V; }
  TAvailableMembers AvailableMembers() const { return FAvailableMembers; }
  void SetAvailableMembers(TAvailableMembers V) { FAvailableMembers = V; }
  // Stored only for a dimension whose AvailableMembers is byDBField; the setter itself accepts a
  // name in any mode.
  const QString &AvailableMembers_Field() const { return FAvailableMembers_Field; }
  void SetAvailableMembers_Field(const QString &V) { FAvailableMembers_Field = V; }

  // Every property but DimCollection.
  void Assign(TPersistent *Source) override;

protected:
  // With an empty display name and the base field "Amount" this yields "Amount", while
  // DisplayName() still returns the empty string.
  QString GetDisplayName() const override { return FDisplayName.isEmpty() ? FBaseFieldName : FDisplayName; }

private:
  QString FBaseFieldName;
  // The declared defaults for this field and the next are the number "0" and not an enumerator
  // name, so both initial values have to be numerically zero.
  TFieldType FBaseFieldType = ftUnknown;
  TFieldKind FBaseFieldKind = fkData;
  QString FDisplayName;
  // A newly added item has no role yet, so IsDimension and the three predicates built on it return
  // false until SetDimSumType is called.
  TDimSumType FDimSumType = dsUnknown;
  TDataSet *FLookupDataSet = nullptr;
  QString FID_Field;
  QString FParentID_Field;
  TDimGroup FDimGroup = dgRow;
  TTotalAppearance FTotalAppearance = taLast;
  bool FComposite = false;
  QString FComposedFields;
  // Null until DimCollection() is first called. Assign does not carry it over, so a copied
  // composite has the flag set but not the source's components.
  TDimCollection *FDimCollection = nullptr;
  QString FAttributes;
  QString FDefaultAttribute;
  TDimSortType FSortType = dsNameAsc;
  bool FRangeBased = false;
  int FRangeMemberCount = 0;
  TTransformMethod FRangeTransformMethod = tmEqualDensity;
  QString FDefaultFormat;
  TAvailableMembers FAvailableMembers = byFactTable;
  QString FAvailableMembers_Field;
};

// The dimension map.
class TDimSums : public TOwnedCollection {
  Q_OBJECT
public:
  explicit TDimSums(TCustomVorantis *Cube);
  TCustomVorantis *Cube() const { return FCube; }
  // The cast is unchecked and assumes that the collection creates TDimSum items only.
  TDimSum *Items(int Index) const { return static_cast<TDimSum *>(TCollection::Items(Index)); }
  TDimSum *Add() { return static_cast<TDimSum *>(TCollection::Add()); }

  // First item of that base field that is neither composite nor range-based.
  TDimSum *FindPlainField(const QString &BaseFieldName) const;
  int IndexOfField(const QString &BaseFieldName, TFieldType FieldType) const;
  TDimSum *FindSummary(const QString &BaseFieldName) const;
  // The composite dimension item of that display name.
  TDimSum *FindComposite(const QString &DisplayName) const;
  int DimensionCount() const;
  int SummaryCount() const;

private:
  TCustomVorantis *FCube;
};

// One field of the fact data set as ReadSourceFields found it.
class TSourceField {
public:
  // The member defaults describe an ordinary field: stored data, writable and visible, with its
  // type still unknown.
  QString FieldName;
  QString DisplayName;
  TFieldType DataType = ftUnknown;
  TFieldKind FieldKind = fkData;
  bool ReadOnly = false;
  bool Visible = true;
};

// Being a class and not an alias, it can be forward-declared by name where the array template is
// not included.
class TSourceFields : public TObjectArray<TSourceField> {};
