#pragma once
// Field objects of the data-set model. A field reads and writes one column of
// the data set's current record through the data set's native buffers
// (GetData/SetData) and converts between that native form and the typed
// accessors (AsString, AsInteger, ...), the display text and the edit text.
//
// Native forms (what GetData copies into its buffer, DataSize() bytes):
//   ftString, ftFixedChar   Windows-1250 bytes, zero-padded (Size + 1 bytes); a text
//                           holding a zero byte keeps its length (AnsiFieldText)
//   ftWideString            16-bit byte length, then the UTF-16 units (2 x Size + 4 bytes)
//   ftSmallint, ftBoolean   int16 (a boolean is 0 or 1);  ftWord uint16
//   ftInteger, ftAutoInc    int32;  ftLargeint int64
//   ftDate                  int32 days since 1899-12-30 (the date-time value's day)
//   ftTime                  int64 milliseconds: a time of day, or a signed duration
//   ftDateTime              double, the date-time value
//   ftFloat, ftCurrency     double
//   ftBCD                   TBcd (exact decimal)
//   ftBytes                 Size bytes;  ftVarBytes 16-bit length, then Size bytes
//   ftVariant               a Variant object (not trivially copyable)
// Blob and memo fields are not in the record buffer: the data set answers
// GetBlobData with the whole value. Every native form but the variant is plain
// bytes, so record buffers can be copied with memcpy.
//
// GetData(nullptr) only tells whether the field has a value.

#include "platform/classes/Alignment.h"
#include "platform/classes/Component.h"
#include "platform/data/DB.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <bitset>
#include <cstring>
#include <functional>
#include <vector>

class TDataSet;
class TField;
class TFields;

// The characters a control may type into a field, as bytes of the ANSI code
// page (Windows-1250, so "ń" is one of them); the same type as the
// framework's character sets.
using TFieldChars = std::bitset<256>;

using TFieldNotifyEvent = std::function<void(TField *Sender)>;
using TFieldGetTextEvent = std::function<void(TField *Sender, QString &Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField *Sender, const QString &Text)>;

class TField : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
  Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool Required READ Required WRITE SetRequired)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(TDataSet *LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
  Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
  Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
  Q_PROPERTY(QString LookupResultField READ LookupResultField WRITE SetLookupResultField)
  Q_PROPERTY(FieldKinds::TFieldKind FieldKind READ FieldKind WRITE SetFieldKind)
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(FieldEnums::TProviderFlags ProviderFlags READ ProviderFlags WRITE SetProviderFlags)
  Q_PROPERTY(FieldEnums::TAutoRefreshFlag AutoGenerateValue READ AutoGenerateValue WRITE SetAutoGenerateValue)
  Q_PROPERTY(bool LookupCache READ LookupCache WRITE SetLookupCache)
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
  Q_PROPERTY(QString CustomConstraint READ CustomConstraint WRITE SetCustomConstraint)
  Q_PROPERTY(QString ConstraintErrorMessage READ ConstraintErrorMessage WRITE SetConstraintErrorMessage)
  Q_PROPERTY(QString ImportedConstraint READ ImportedConstraint WRITE SetImportedConstraint)
  Q_PROPERTY(QString DefaultExpression READ DefaultExpression WRITE SetDefaultExpression)
  Q_PROPERTY(QString Origin READ Origin WRITE SetOrigin)
  Q_MOC_INCLUDE("platform/data/DataSet.h")
  Q_CLASSINFO("default:Visible", "true")
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:Required", "false")
  Q_CLASSINFO("default:Size", "0")
  Q_CLASSINFO("stored:DisplayLabel", "IsDisplayLabelStored")
  Q_CLASSINFO("default:FieldKind", "fkData")
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_CLASSINFO("default:ProviderFlags", "pfInUpdate|pfInWhere")
  Q_CLASSINFO("default:AutoGenerateValue", "arNone")
  Q_CLASSINFO("default:LookupCache", "false")

public:
  explicit TField(TComponent *AOwner = nullptr);
  ~TField() override;

  // Binding. Setting the data set adds the field to its Fields (the data set
  // must be closed); nil takes it out.
  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *ADataSet);
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value);
  TFieldKind FieldKind() const { return FFieldKind; }
  // Only while the data set is closed (the same kind is always accepted). A
  // field attached to a data set moves between its Fields and its AggFields
  // when it becomes or stops being an aggregate.
  void SetFieldKind(TFieldKind Value);
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int Value);
  // Data fields: the number of their definition (1 upwards); calculated and
  // lookup fields: 0 or below.
  int FieldNo() const { return FFieldNo; }
  int Index() const;
  void SetIndex(int Value);
  // Place of a calculated field's flag byte in the calculated-fields area.
  int Offset() const { return FOffset; }
  // Bytes of the native value.
  virtual int DataSize() const { return 0; }
  bool Calculated() const { return FFieldKind == fkCalculated; }
  bool Lookup() const { return FFieldKind == fkLookup; }
  // Lives in the calculated-fields area of a record buffer.
  bool IsCalcArea() const { return FFieldKind != fkData && FFieldKind != fkInternalCalc; }
  virtual bool IsBlob() const { return false; }
  bool CanModify() const;

  // Lookup fields (fkLookup): the value is LookupResultField of the record of
  // LookupDataSet whose LookupKeyFields equal this data set's KeyFields (both
  // ";"-lists of the same length). Computed whenever a record is fetched,
  // before OnCalcFields; NULL when a key is NULL, nothing matches, or the
  // lookup data set is missing or closed. The settings change only while the
  // field's data set is closed; a destroyed lookup data set is forgotten.
  TDataSet *LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet *Value);
  const QString &KeyFields() const { return FKeyFields; }
  void SetKeyFields(const QString &Value);
  const QString &LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const QString &Value);
  const QString &LookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const QString &Value);
  // Whether the lookup values are kept by key (a hint for data sets that can).
  bool LookupCache() const { return FLookupCache; }
  void SetLookupCache(bool Value) { FLookupCache = Value; }

  // What a provider and the server make of the field: kept and published for
  // the layers that write changes back.
  TProviderFlags ProviderFlags() const { return FProviderFlags; }
  void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
  TAutoRefreshFlag AutoGenerateValue() const { return FAutoGenerateValue; }
  void SetAutoGenerateValue(TAutoRefreshFlag Value) { FAutoGenerateValue = Value; }
  const QString &CustomConstraint() const { return FCustomConstraint; }
  void SetCustomConstraint(const QString &Value) { FCustomConstraint = Value; }
  const QString &ConstraintErrorMessage() const { return FConstraintErrorMessage; }
  void SetConstraintErrorMessage(const QString &Value) { FConstraintErrorMessage = Value; }
  const QString &ImportedConstraint() const { return FImportedConstraint; }
  void SetImportedConstraint(const QString &Value) { FImportedConstraint = Value; }
  const QString &DefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const QString &Value) { FDefaultExpression = Value; }
  // The column the field comes from ("table.column"), as the provider writes it.
  const QString &Origin() const { return FOrigin; }
  void SetOrigin(const QString &Value) { FOrigin = Value; }

  // Presentation.
  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }
  QString DisplayName() const { return DisplayLabel(); }
  // The label as set (empty when it follows the field name).
  const QString &DisplayLabelProperty() const { return FDisplayLabel; }
  Q_INVOKABLE bool IsDisplayLabelStored() const { return !FDisplayLabel.isEmpty(); }
  int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth(); }
  void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  // Horizontal alignment of the value in controls: left by default, right for numbers.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // An edit mask for the controls that edit the field (kept, not applied here).
  const QString &EditMask() const { return FEditMask; }
  void SetEditMask(const QString &Value) { FEditMask = Value; }
  // The characters a control may type into the field: every character by
  // default, signs and digits (and the number characters) for numbers. A
  // character the code page cannot hold is valid only while every byte is.
  const TFieldChars &ValidChars() const { return FValidChars; }
  void SetValidChars(const TFieldChars &Value) { FValidChars = Value; }
  bool IsValidChar(QChar C) const;
  // Tells the controls that a presentation property changed (a layout change
  // when the columns move or resize); nothing while the data set is closed.
  void PropertyChanged(bool LayoutAffected);

  // Values of the current record (of the buffer the data set's state selects).
  // An aggregate field's value is asked of its data set (AggregateValue).
  bool IsNull() const;
  QString AsString() const { return GetAsString(); }
  void SetAsString(const QString &Value) { SetAsStringValue(Value); }
  QString AsWideString() const { return GetAsWideString(); }
  void SetAsWideString(const QString &Value) { SetAsWideStringValue(Value); }
  int AsInteger() const { return GetAsInteger(); }
  void SetAsInteger(int Value) { SetAsIntegerValue(Value); }
  int64_t AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(int64_t Value) { SetAsLargeIntValue(Value); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double Value) { SetAsFloatValue(Value); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  void SetAsCurrency(Currency Value) { SetAsCurrencyValue(Value); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime Value) { SetAsDateTimeValue(Value); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool Value) { SetAsBooleanValue(Value); }
  Variant AsVariant() const { return GetAsVariant(); }
  void SetAsVariant(const Variant &Value) { SetAsVariantValue(Value); }
  Variant Value() const { return GetAsVariant(); }
  void SetValue(const Variant &Value) { SetAsVariantValue(Value); }
  void Clear() { SetData(nullptr); }

  // Display text (DisplayFormat) and edit text (EditFormat), through OnGetText
  // when assigned; Text writes through OnSetText when assigned.
  QString DisplayText() const;
  QString Text() const;
  void SetText(const QString &Value);

  // Native access. GetData returns False for NULL; SetData(nullptr) writes NULL.
  bool GetData(void *Buffer) const;
  void SetData(const void *Buffer);
  // Runs OnValidate with the new value visible through the accessors.
  virtual void Validate(const void *Buffer);
  // OnChange.
  virtual void Change();
  // The whole value of a blob or memo field.
  virtual bool GetBlobBytes(QByteArray &Value) const;
  // The value the current record had before its pending changes, as the data
  // set keeps it (state dsOldValue): the client data set answers the value
  // before the changes its change log holds (Null for an inserted record);
  // data sets that keep no such value answer Null.
  Variant OldValue() const;
  // Runs Read with every accessor of the field's data set answering the value
  // before the pending changes (as OldValue does), for a reader that needs the
  // native form (an exact decimal, a duration, the bytes of a blob).
  void ReadOld(const std::function<void()> &Read) const;

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // Binding by the data set.
  void Bind(int FieldNo, int Offset) { FFieldNo = FieldNo; FOffset = Offset; }
  void SetDataTypeInternal(TFieldType Type) { FDataType = Type; }

protected:
  virtual QString GetAsString() const;
  virtual void SetAsStringValue(const QString &Value);
  virtual QString GetAsWideString() const { return GetAsString(); }
  virtual void SetAsWideStringValue(const QString &Value) { SetAsStringValue(Value); }
  virtual int GetAsInteger() const;
  virtual void SetAsIntegerValue(int Value);
  virtual int64_t GetAsLargeInt() const { return GetAsInteger(); }
  virtual void SetAsLargeIntValue(int64_t Value);
  virtual double GetAsFloat() const;
  virtual void SetAsFloatValue(double Value);
  virtual Currency GetAsCurrency() const;
  virtual void SetAsCurrencyValue(Currency Value) { SetAsFloatValue(Value.ToDouble()); }
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTimeValue(TDateTime Value);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBooleanValue(bool Value);
  virtual Variant GetAsVariant() const;
  virtual void SetAsVariantValue(const Variant &Value);
  virtual void GetText(QString &Text, bool DisplayText) const;
  virtual void SetTextValue(const QString &Text) { SetAsString(Text); }
  virtual int DefaultDisplayWidth() const { return 10; }

  void SetDataType(TFieldType Type) { FDataType = Type; }
  void Notification(TComponent *AComponent, TOperation Operation) override;
  [[noreturn]] void AccessError(const char *TypeName) const;
  [[noreturn]] void RangeError(double Value, double Min, double Max) const;
  void CheckInactive() const;
  // Sets NULL for an empty text; True when it did.
  bool SetEmptyAsNull(const QString &Value);

private:
  friend class TDataSet;
  // The list of the data set that holds this field: AggFields for aggregates.
  TFields &OwnList(TDataSet *DataSet) const;
  // Checks the lookup settings when the data set opens.
  void CheckLookupInfo() const;
  // Looks the value up for the record in the calculation buffer.
  void CalcLookupValue();

  TDataSet *FDataSet = nullptr;
  TDataSet *FLookupDataSet = nullptr;
  QString FKeyFields;
  QString FEditMask;
  QString FCustomConstraint;
  QString FConstraintErrorMessage;
  QString FImportedConstraint;
  QString FDefaultExpression;
  QString FOrigin;
  TFieldChars FValidChars = TFieldChars().set();
  TProviderFlags FProviderFlags = TProviderFlags(pfInUpdate) | pfInWhere;
  TAutoRefreshFlag FAutoGenerateValue = arNone;
  TAlignment FAlignment = taLeftJustify;
  bool FLookupCache = false;
  QString FLookupKeyFields;
  QString FLookupResultField;
  QString FFieldName;
  QString FDisplayLabel;
  TFieldKind FFieldKind = fkData;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FFieldNo = 0;
  int FOffset = 0;
  int FDisplayWidth = 0;
  bool FVisible = true;
  bool FReadOnly = false;
  bool FRequired = false;
  // While OnValidate runs, the accessors read the value being written.
  const void *FValidateBuffer = nullptr;
  bool FValidating = false;
};

// Plain-byte scratch space for one native value: on the stack when small.
class TFieldBuffer {
public:
  explicit TFieldBuffer(int Size) {
    if (Size > int(sizeof FSmall)) {
      FLarge.resize(size_t(Size));
      FData = FLarge.data();
    } else {
      FData = FSmall;
    }
  }
  void *Data() { return FData; }
  template <typename T> T *As() { return reinterpret_cast<T *>(FData); }

private:
  alignas(16) uint8_t FSmall[512];
  std::vector<uint8_t> FLarge;
  uint8_t *FData;
};

// The values a text column may hold (a server's ENUM or SET column): one of Values, or,
// for a set, any of them joined by "," (each once, in the order of Values, as the server
// keeps them). Case counts unless CaseInsensitive (the column's collation ignores it).
struct TFieldValueList {
  QStringList Values;
  bool Set = false;
  bool Nullable = true;
  bool CaseInsensitive = true;
};

// Text fields: with a value list from the data set (TDataSet::FieldValueList) a text the
// list does not hold is refused naming the field and its values, a listed one is stored
// in the list's spelling, and an empty text of a nullable single-value column is Null.
class TStringField : public TField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TStringField(TComponent *AOwner = nullptr);
  int DataSize() const override { return Size() + 1; }
  bool FixedChar() const { return DataType() == ftFixedChar; }
  void SetFixedChar(bool Value) { SetDataType(Value ? ftFixedChar : ftString); }
  // Reads the value into Text; False for NULL. No allocation when Text has room.
  bool GetValue(QString &Text) const;

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  int GetAsInteger() const override;
  void SetAsIntegerValue(int Value) override;
  int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double Value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime Value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
  int DefaultDisplayWidth() const override { return Size(); }
};

class TWideStringField : public TStringField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TWideStringField(TComponent *AOwner = nullptr);
  int DataSize() const override { return 2 * Size() + 4; }
  bool GetValue(QString &Text) const;

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  Variant GetAsVariant() const override;
};

// Numbers: DisplayFormat and EditFormat are FormatFloat masks. Right-aligned;
// a control may type signs and digits.
class TNumericField : public TField {
  Q_OBJECT
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)
  Q_CLASSINFO("default:Alignment", "taRightJustify")
public:
  explicit TNumericField(TComponent *AOwner = nullptr);
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  const QString &EditFormat() const { return FEditFormat; }
  void SetEditFormat(const QString &Value) { FEditFormat = Value; }

protected:
  QString FormatText(double Value, bool DisplayText) const;
  // The mask of the display text (DisplayFormat) or of the edit text (EditFormat; none
  // when it is empty: the edit text is the value whole).
  const QString &TextMask(bool DisplayText) const;

private:
  QString FDisplayFormat;
  QString FEditFormat;
};

class TIntegerField : public TNumericField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TIntegerField(TComponent *AOwner = nullptr);
  int DataSize() const override;
  int64_t MinValue() const { return FMinValue; }
  int64_t MaxValue() const { return FMaxValue; }
  void SetMinValue(int64_t Value) { FMinValue = Value; }
  void SetMaxValue(int64_t Value) { FMaxValue = Value; }
  // Reads the value; False for NULL. Works for every integer type.
  bool GetValue(int64_t &Value) const;

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  int GetAsInteger() const override;
  void SetAsIntegerValue(int Value) override;
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t Value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double Value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
  void GetText(QString &Text, bool DisplayText) const override;
  int DefaultDisplayWidth() const override { return 11; }
  void SetRange(int64_t Min, int64_t Max) { FMinValue = Min; FMaxValue = Max; }

private:
  int64_t FMinValue = 0;
  int64_t FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TSmallintField(TComponent *AOwner = nullptr);
};

class TWordField : public TIntegerField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TWordField(TComponent *AOwner = nullptr);
};

class TAutoIncField : public TIntegerField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TAutoIncField(TComponent *AOwner = nullptr);
};

class TLargeintField : public TIntegerField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TLargeintField(TComponent *AOwner = nullptr);
  int DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TFloatField(TComponent *AOwner = nullptr);
  int DataSize() const override { return 8; }
  bool Currency() const { return FCurrency; }
  void SetCurrency(bool Value) { FCurrency = Value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  double MinValue() const { return FMinValue; }
  double MaxValue() const { return FMaxValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  bool GetValue(double &Value) const;

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  int GetAsInteger() const override;
  void SetAsIntegerValue(int Value) override { SetAsFloatValue(Value); }
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t Value) override { SetAsFloatValue(double(Value)); }
  double GetAsFloat() const override;
  void SetAsFloatValue(double Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
  void GetText(QString &Text, bool DisplayText) const override;

private:
  bool FCurrency = false;
  int FPrecision = 15;
  double FMinValue = 0;
  double FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TCurrencyField(TComponent *AOwner = nullptr);
};

// Exact decimals: the text keeps every digit; AsFloat converts for arithmetic. With a
// Precision (a server's DECIMAL(M,D): Precision M, Size D) every setter stores the value
// as the server would: more than Size fraction digits rounded half away from zero, the
// fraction padded to Size digits, and more than Precision - Size integer digits refused
// naming the field. Text is read with either "," or "." as the decimal point.
class TBCDField : public TNumericField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TBCDField(TComponent *AOwner = nullptr);
  int DataSize() const override { return int(sizeof(TBcd)); }
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  bool GetValue(TBcd &Value) const;
  void SetBcd(const TBcd &Value) { SetData(&Value); }
  // With a Precision, Value fitted to it and Size (the scale) or refused naming the
  // field (see SetAsString); without one, Value as it is.
  void StoreBcd(const TBcd &Value);

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  int GetAsInteger() const override;
  void SetAsIntegerValue(int Value) override { SetAsFloatValue(Value); }
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t Value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
  void GetText(QString &Text, bool DisplayText) const override;

private:
  int FPrecision = 0;
};

// Exact decimals of a given precision and scale (ftFMTBcd): Precision digits
// in all, Size of them after the point. The native form is the same TBcd.
class TFMTBCDField : public TBCDField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TFMTBCDField(TComponent *AOwner = nullptr);
};

class TBooleanField : public TField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TBooleanField(TComponent *AOwner = nullptr);
  int DataSize() const override { return 2; }
  // "True;False": the texts shown and accepted for True and False.
  const QString &DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const QString &Value) { FDisplayValues = Value; }

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool Value) override;
  int GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  void SetAsIntegerValue(int Value) override { SetAsBooleanValue(Value != 0); }
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
  int DefaultDisplayWidth() const override { return 5; }

private:
  QString TrueText() const;
  QString FalseText() const;
  QString FDisplayValues;
};

// Date-time fields: DisplayFormat is a FormatDateTime pattern.
class TDateTimeField : public TField {
  Q_OBJECT
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
  Q_INVOKABLE explicit TDateTimeField(TComponent *AOwner = nullptr);
  int DataSize() const override;
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  bool GetValue(TDateTime &Value) const;

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime Value) override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloatValue(double Value) override { SetAsDateTimeValue(Value); }
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
  void GetText(QString &Text, bool DisplayText) const override;
  int DefaultDisplayWidth() const override { return 18; }

private:
  QString FDisplayFormat;
};

class TDateField : public TDateTimeField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TDateField(TComponent *AOwner = nullptr);
};

class TTimeField : public TDateTimeField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TTimeField(TComponent *AOwner = nullptr);
};

// SQL time stamps (ftTimeStamp): the native form is the date-time double, so
// the field reads and writes as a date-time field does.
class TSQLTimeStampField : public TDateTimeField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TSQLTimeStampField(TComponent *AOwner = nullptr);
};

class TBytesField : public TField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TBytesField(TComponent *AOwner = nullptr);
  int DataSize() const override;
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray &Value);

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
};

class TVarBytesField : public TBytesField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TVarBytesField(TComponent *AOwner = nullptr);
};

// Blobs: the value comes whole from the data set (GetBlobData) and goes to
// it whole (SetBlobData; data sets that hold no blobs refuse it).
class TBlobField : public TField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TBlobField(TComponent *AOwner = nullptr);
  bool IsBlob() const override { return true; }
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray &Value);

protected:
  QString GetAsString() const override;
  // The text's Windows-1250 bytes (a character the code page cannot hold raises).
  void SetAsStringValue(const QString &Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
};

// Text blobs in Windows-1250.
class TMemoField : public TBlobField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TMemoField(TComponent *AOwner = nullptr);

protected:
  QString GetAsString() const override;
  Variant GetAsVariant() const override;
  void GetText(QString &Text, bool DisplayText) const override;
};

// Text blobs whose characters need not fit the code page (TEXT columns of a
// utf8mb4 connection): the bytes are the text's UTF-16 code units, whatever
// data set holds them.
class TWideMemoField : public TMemoField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TWideMemoField(TComponent *AOwner = nullptr);
  static QString FromUtf16Bytes(const QByteArray &Bytes);
  static QByteArray ToUtf16Bytes(const QString &Text);

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  Variant GetAsVariant() const override;
};

class TVariantField : public TField {
  Q_OBJECT
public:
  Q_INVOKABLE explicit TVariantField(TComponent *AOwner = nullptr);
  int DataSize() const override { return int(sizeof(Variant)); }

protected:
  QString GetAsString() const override;
  void SetAsStringValue(const QString &Value) override;
  int GetAsInteger() const override;
  void SetAsIntegerValue(int Value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double Value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime Value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool Value) override;
  Variant GetAsVariant() const override;
  void SetAsVariantValue(const Variant &Value) override;
};

// An aggregate over the records of its data set (kind fkAggregate): it has no
// native form; its value is asked of the data set (TDataSet::AggregateValue)
// and is Null while the data set computes none. It lives in the data set's
// AggFields, not in Fields, and cannot be written.
class TAggregateField : public TField {
  Q_OBJECT
  Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_CLASSINFO("default:FieldKind", "fkAggregate")
  Q_CLASSINFO("default:Active", "false")
public:
  Q_INVOKABLE explicit TAggregateField(TComponent *AOwner = nullptr);
  // "SUM(QTY)", "COUNT(*)": what the data set computes.
  const QString &Expression() const { return FExpression; }
  void SetExpression(const QString &Value);
  // Computed only while active.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // A FormatFloat mask for numbers, a FormatDateTime pattern for dates.
  const QString &DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value);

protected:
  QString GetAsString() const override;
  int GetAsInteger() const override;
  int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  TDateTime GetAsDateTime() const override;
  bool GetAsBoolean() const override;
  Variant GetAsVariant() const override;
  void GetText(QString &Text, bool DisplayText) const override;

private:
  QString FExpression;
  QString FDisplayFormat;
  bool FActive = false;
};

// The field class of a data type; nil for types no field class stands for
// (the caller raises the unknown-type error).
using TFieldFactory = TField *(*)(TComponent *Owner);
TFieldFactory DefaultFieldClass(TFieldType Type);
// The factory of a field class: FieldClassOf<TStringField>.
template <class T> TField *FieldClassOf(TComponent *Owner) { return new T(Owner); }

// Parses a ";"-separated list of field names (blanks around names ignored).
QStringList SplitFieldNames(const QString &Names);

// Bytes of the plain native form (the table at the top) of a value of Type
// and Size; -1 for blobs, memos, variants and types no field class stands for.
int64_t PlainDataSize(TFieldType Type, int64_t Size);

// The native form of a code-page text in its Size + 1 bytes. A text without a
// zero byte is its bytes and zeros after them, the last byte zero, so it ends
// at its first zero byte (as every stored record and packet holds it). A text
// that holds a zero byte would lose what follows: its length is kept instead,
// told by the last byte, 1: in the four bytes before it; 2 to 5: Size, Size - 1,
// Size - 2 or Size - 3 (too long to leave room for the four bytes).
namespace AnsiFieldText {
inline size_t Length(const char *P, int Size) {
  const uint8_t Mark = static_cast<uint8_t>(P[Size]);
  if (Mark == 1 && Size >= 4) {
    uint32_t N;
    memcpy(&N, P + Size - 4, sizeof N);
    if (N <= uint32_t(Size - 4))
      return N;
  } else if (Mark >= 2 && Mark <= 5 && Size >= Mark - 2) {
    return size_t(Size - (Mark - 2));
  }
  return strnlen(P, size_t(Size));
}
inline bool Empty(const char *P, int Size) { return P[0] == 0 && P[Size] == 0; }
// Writes Count <= Size bytes of Text into the Size + 1 bytes at P.
inline void Write(char *P, int Size, const char *Text, size_t Count) {
  memset(P + Count, 0, size_t(Size) + 1 - Count);
  if (Count == 0)
    return;
  memcpy(P, Text, Count);
  if (!memchr(Text, 0, Count))
    return;
  if (Count + 4 <= size_t(Size)) {
    const uint32_t N = uint32_t(Count);
    memcpy(P + Size - 4, &N, sizeof N);
    P[Size] = 1;
  } else {
    P[Size] = char(2 + (size_t(Size) - Count));
  }
}
} // namespace AnsiFieldText
