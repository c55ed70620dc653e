#pragma once
// Field definitions: the stored description of one column of a framework
// data set (TFieldDefsItem) — what a field carries (type, label, formats,
// lookup settings, constraints, events) plus the framework's options (grid
// behaviour, editor, footer summaries, duration display, unit calculator) —
// and collections of them. A collection is kept with a stored statement and
// by the framework's client data sets: read from the fields of an open data
// set, applied back to them, used to correct a data set's field definitions
// before it opens (AdjustFieldDefs) and to make its aggregate fields.
//
// Events are std::function members: copied by Assign, never written to
// object text. References to data sets and sources read as none once the
// object is destroyed.

#include "framework/core/JContnrs.h"
#include "framework/data/JmFieldOptions.h"
#include "framework/data/JmFieldProps.h"
#include "framework/data/JmFieldTime.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QPointer>

class TFieldDefsItem;
class TStrings;

// A label with the apostrophe older writers left before an "ó" taken out.
QString RepairDisplayLabel(QString Text);

using TGetListSourceEvent = std::function<void(TObject *Sender, TFieldDefsItem *Item, TDataSource *&DataSource)>;

class TFieldDefsItem : public TJCollectionItem {
  Q_OBJECT
  Q_PROPERTY(FieldTypes::TFieldType DataType READ DataType WRITE SetDataType)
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
  Q_PROPERTY(QString Descr READ Descr WRITE SetDescr)
  Q_PROPERTY(int NoExists READ NoExists WRITE SetNoExists STORED false)
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
  Q_PROPERTY(FieldEnums::TAutoRefreshFlag AutoGenerateValue READ AutoGenerateValue WRITE SetAutoGenerateValue)
  Q_PROPERTY(QString CustomConstraint READ CustomConstraint WRITE SetCustomConstraint)
  Q_PROPERTY(QString ConstraintErrorMessage READ ConstraintErrorMessage WRITE SetConstraintErrorMessage)
  Q_PROPERTY(QString DefaultExpression READ DefaultExpression WRITE SetDefaultExpression)
  Q_PROPERTY(FieldKinds::TFieldKind FieldKind READ FieldKind WRITE SetFieldKind)
  Q_PROPERTY(QString ImportedConstraint READ ImportedConstraint WRITE SetImportedConstraint)
  Q_PROPERTY(TDataSource *ListSource READ ListSource WRITE SetListSource)
  Q_PROPERTY(TDataSet *LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
  Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
  Q_PROPERTY(QString LookupResultField READ LookupResultField WRITE SetLookupResultField)
  Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
  Q_PROPERTY(bool LookupCache READ LookupCache WRITE SetLookupCache)
  Q_PROPERTY(QString Origin READ Origin WRITE SetOrigin)
  Q_PROPERTY(FieldEnums::TProviderFlags ProviderFlags READ ProviderFlags WRITE SetProviderFlags)
  Q_PROPERTY(bool Required READ Required WRITE SetRequired)
  Q_PROPERTY(TFieldDefsOptions *ExtOptions READ ExtOptions WRITE SetExtOptions)
  Q_PROPERTY(TFieldDefsEditorOptions *EditorOptions READ EditorOptions WRITE SetEditorOptions)
  Q_PROPERTY(TFieldDefsSummaryOptions *SummaryOptions READ SummaryOptions WRITE SetSummaryOptions)
  Q_PROPERTY(TTimeFieldController *TimeOptions READ TimeOptions WRITE SetTimeOptions)
  Q_PROPERTY(TNumericFieldCalculator *NumericCalculator READ NumericCalculator WRITE SetNumericCalculator)
  Q_PROPERTY(QString Version READ Version WRITE SetVersion)
  Q_PROPERTY(bool CheckUpr READ CheckUpr WRITE SetCheckUpr)
  Q_CLASSINFO("default:DataType", "ftUnknown")
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_CLASSINFO("default:DisplayWidth", "20")
  Q_CLASSINFO("default:Size", "20")
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:Visible", "true")
  Q_CLASSINFO("default:AutoGenerateValue", "arNone")
  Q_CLASSINFO("default:FieldKind", "fkData")
  Q_CLASSINFO("default:LookupCache", "false")
  Q_CLASSINFO("default:ProviderFlags", "pfInUpdate|pfInWhere")
  Q_CLASSINFO("default:Required", "false")
  Q_CLASSINFO("default:CheckUpr", "false")

public:
  Q_INVOKABLE explicit TFieldDefsItem(TCollection *Collection);
  ~TFieldDefsItem() override;

  TFieldType DataType() const { return FDataType; }
  // A new type brings its defaults: Size (and DisplayWidth when below 1) from
  // the platform's field class of the type, the float mask for an empty
  // DisplayFormat of ftFloat, ftCurrency and ftBCD, "YYYY-MM-DD" for a set
  // DisplayFormat of ftDate, ftTime and ftDateTime. Not while the collection's
  // owner reads its object text (the text holds the values as they were).
  void SetDataType(TFieldType Value);
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  // The item's position; set: remembered, and the item moves there when that
  // is a position of the collection.
  int FieldIndex() const { return Index() >= 0 ? Index() : FFieldIndex; }
  void SetFieldIndex(int Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  // "'ó" (an apostrophe before the letter ó, left by older writers) reads and
  // is stored as "ó".
  QString DisplayLabel() const;
  void SetDisplayLabel(const QString &Value);
  // A second label that Assign copies (the source's, else its display label).
  const QString &DisplayLabel2() const { return FDisplayLabel2; }
  void SetDisplayLabel2(const QString &Value) { FDisplayLabel2 = Value; }
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  int DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // The options' visible flag, and not NeverVisible.
  bool Visible() const { return FExtOptions->VisibleFlag() && !FExtOptions->NeverVisible(); }
  void SetVisible(bool Value) { FExtOptions->SetVisibleFlag(Value); }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  const QString &Descr() const { return FDescr; }
  void SetDescr(const QString &Value) { FDescr = Value; }
  // 1 when the last apply found no field of this name, else 0.
  int NoExists() const { return FNoExists; }
  void SetNoExists(int Value) { FNoExists = Value; }
  const QString &EditMask() const { return FEditMask; }
  void SetEditMask(const QString &Value) { FEditMask = Value; }
  TAutoRefreshFlag AutoGenerateValue() const { return FAutoGenerateValue; }
  void SetAutoGenerateValue(TAutoRefreshFlag Value) { FAutoGenerateValue = Value; }
  const QString &CustomConstraint() const { return FCustomConstraint; }
  void SetCustomConstraint(const QString &Value) { FCustomConstraint = Value; }
  const QString &ConstraintErrorMessage() const { return FConstraintErrorMessage; }
  void SetConstraintErrorMessage(const QString &Value) { FConstraintErrorMessage = Value; }
  const QString &DefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const QString &Value) { FDefaultExpression = Value; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value) { FFieldKind = Value; }
  const QString &ImportedConstraint() const { return FImportedConstraint; }
  void SetImportedConstraint(const QString &Value) { FImportedConstraint = Value; }
  // The stored source as OnGetListSource may replace it.
  TDataSource *ListSource() const;
  void SetListSource(TDataSource *Value) { FListSource = Value; }
  TDataSet *LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet *Value) { FLookupDataSet = Value; }
  const QString &LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const QString &Value) { FLookupKeyFields = Value; }
  const QString &LookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const QString &Value) { FLookupResultField = Value; }
  const QString &KeyFields() const { return FKeyFields; }
  void SetKeyFields(const QString &Value) { FKeyFields = Value; }
  bool LookupCache() const { return FLookupCache; }
  void SetLookupCache(bool Value) { FLookupCache = Value; }
  const QString &Origin() const { return FOrigin; }
  void SetOrigin(const QString &Value) { FOrigin = Value; }
  TProviderFlags ProviderFlags() const { return FProviderFlags; }
  void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  // The five option objects are the item's; their setters copy into them.
  TFieldDefsOptions *ExtOptions() const { return FExtOptions; }
  void SetExtOptions(TFieldDefsOptions *Value);
  TFieldDefsEditorOptions *EditorOptions() const { return FEditorOptions; }
  void SetEditorOptions(TFieldDefsEditorOptions *Value);
  TFieldDefsSummaryOptions *SummaryOptions() const { return FSummaryOptions; }
  void SetSummaryOptions(TFieldDefsSummaryOptions *Value);
  TTimeFieldController *TimeOptions() const { return FTimeOptions; }
  void SetTimeOptions(TTimeFieldController *Value);
  TNumericFieldCalculator *NumericCalculator() const { return FNumericCalculator; }
  void SetNumericCalculator(TNumericFieldCalculator *Value);
  const QString &Version() const { return FVersion; }
  void SetVersion(const QString &Value) { FVersion = Value; }
  bool CheckUpr() const { return FCheckUpr; }
  void SetCheckUpr(bool Value) { FCheckUpr = Value; }
  // Set by ReadFromField for a numeric field.
  bool IsNumeric() const { return FIsNumeric; }

  // The provider bound to this item (attach a field to it to work on the field).
  TFieldPropsProvider *PropsProvider() const { return FProvider; }

  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnValidate;
  TGetListSourceEvent OnGetListSource;

  // Takes a field of any kind: type, name, kind, ReadOnly, Visible, Size,
  // position, Alignment, label, DisplayFormat (numeric, date-time and time
  // stamp), DisplayWidth, Tag; each event only where the item has none; the
  // lookup settings, EditMask, the constraints, DefaultExpression, Origin and
  // ProviderFlags; then the options the field carries (through its
  // interfaces). A field that is not visible leaves the item not visible.
  virtual void ReadFromField(TField *Field);
  // With SetKind the field's kind first; then ReadOnly, Visible, position,
  // Alignment, label, DisplayWidth, DisplayFormat (numeric, date-time, time
  // stamp), the events the field lacks, the lookup settings while its data set
  // is closed, EditMask, the constraints, DefaultExpression, Origin,
  // ProviderFlags, Tag; then time options and mode, calculator, grid options
  // and editor options where the field carries them.
  virtual void ApplyToField(TField *Field, bool SetKind);
  // DisplayFormat (to a framework string field, a numeric, date-time or time
  // stamp field), EditMask, time options and mode, calculator.
  virtual void ApplyFormatsToField(TField *Field);

  // From another item, inside one update of the collection: everything but
  // the position (stored without moving the item), the options copied, the
  // events taken over. Tag is copied too.
  void Assign(TPersistent *Source) override;
  // A new name that another item of the collection has (letter case aside)
  // raises EDatabaseError "A component named %s already exists".
  void SetDisplayName(const QString &Value) override;

protected:
  QString GetDisplayName() const override { return FFieldName; }

private:
  friend class TPersistFieldDefsCollection;
  // Whether the collection's owner is reading its object text.
  bool OwnerReading() const;

  TFieldType FDataType = ftUnknown;
  QString FFieldName;
  int FFieldIndex = 0;
  TAlignment FAlignment = taLeftJustify;
  QString FDisplayLabel;
  QString FDisplayLabel2;
  QString FDisplayFormat;
  int FDisplayWidth = 20;
  int FSize = 20;
  bool FReadOnly = false;
  int FTag = 0;
  QString FDescr;
  int FNoExists = 0;
  QString FEditMask;
  TAutoRefreshFlag FAutoGenerateValue = arNone;
  QString FCustomConstraint;
  QString FConstraintErrorMessage;
  QString FDefaultExpression;
  TFieldKind FFieldKind = fkData;
  QString FImportedConstraint;
  QPointer<TDataSource> FListSource;
  QPointer<TDataSet> FLookupDataSet;
  QString FLookupKeyFields;
  QString FLookupResultField;
  QString FKeyFields;
  bool FLookupCache = false;
  QString FOrigin;
  TProviderFlags FProviderFlags = TProviderFlags(pfInUpdate) | pfInWhere;
  bool FRequired = false;
  TFieldDefsOptions *FExtOptions;
  TFieldDefsEditorOptions *FEditorOptions;
  TFieldDefsSummaryOptions *FSummaryOptions;
  TTimeFieldController *FTimeOptions;
  TNumericFieldCalculator *FNumericCalculator;
  QString FVersion;
  bool FCheckUpr = false;
  bool FIsNumeric = false;
  TFieldPropsProvider *FProvider;
};

// A collection of field definitions with an owner. The base finds items by
// name, reads them from fields and applies them; it adds no item of its own
// (FindOrAdd answers nil).
class TPersistFieldDefsCollection : public TCustomOwnedCollection {
  Q_OBJECT

public:
  explicit TPersistFieldDefsCollection(TPersistent *AOwner,
                                       TCollectionItemClass ItemClass = TCollectionItemClass::Of<TFieldDefsItem>());

  TFieldDefsItem *GetItem(int Index) const { return static_cast<TFieldDefsItem *>(Items(Index)); }
  TFieldDefsItem *Add() { return static_cast<TFieldDefsItem *>(TCollection::Add()); }
  // The item of that FieldName (letter case aside); nil for none or an empty name.
  TFieldDefsItem *FindByFieldName(const QString &Name) const;
  // Appends every item's FieldName.
  void GetFieldNames(TStrings &List) const;

  // Every field's item (found by name, else FindOrAdd) reads the field,
  // unless StructureOnly.
  virtual void ReadFromFields(TFields &Fields, bool StructureOnly);
  virtual TFieldDefsItem *FindOrAdd(const QString &Name);
  // From the last item to the first, with the data set's controls disabled:
  // the field of the item's name gets ApplyFormatsToField / ApplyToField and
  // the item NoExists 0; an item without a field gets NoExists 1.
  virtual void ApplyFormats(TFields &Fields);
  virtual void ApplyToFields(TFields &Fields, bool SetKind);
  virtual void ReadFromDataSet(TDataSet *DataSet, bool Clear);
  virtual void ApplyToDataSet(TDataSet *DataSet);

  // Default fields: ApplyToFields with the kinds; persistent fields: read
  // them first (the structure only with SetKind), then apply without kinds.
  void ApplyToFieldsAuto(TFields &Fields, bool SetKind);
  // Before a data set opens, with items only: each definition with an item
  // gives the item its type (as it is, without type defaults), and a string
  // definition smaller than the item's positive Size is enlarged to it; a
  // definition without an item is hidden unless an item named "*" exists.
  void AdjustFieldDefs(TFieldDefs &FieldDefs);

private:
  template <class TApply> void ApplyEach(TFields &Fields, TApply Apply);
};

// The collection the framework's data sets and statements keep: FindOrAdd
// adds an item for a new name; it reads and applies a whole data set and
// makes its aggregate fields.
class TFieldDefsCollection : public TPersistFieldDefsCollection {
  Q_OBJECT

public:
  explicit TFieldDefsCollection(TPersistent *AOwner,
                                TCollectionItemClass ItemClass = TCollectionItemClass::Of<TFieldDefsItem>())
      : TPersistFieldDefsCollection(AOwner, std::move(ItemClass)) {}

  TFieldDefsItem *FindOrAdd(const QString &Name) override;
  void ReadFromDataSet(TDataSet *DataSet, bool Clear) override;
  void ApplyToDataSet(TDataSet *DataSet) override;

  // Only while DataSet is closed: its aggregate fields are replaced by one per
  // item with a FieldName and SummaryOptions.AggActive, named "SUM" + name (or
  // "_" + name when that is taken; skipped when both are), computing
  // AggExpression or the footer kind's SUM(x), MIN(x), MAX(x), COUNT(*),
  // AVG(x) (none: no field), labelled as the item, formatted by FooterFormat
  // or the item's DisplayFormat, and active.
  void CreateAggregateFields(TDataSet *DataSet);
};
