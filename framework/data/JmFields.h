#pragma once
// The framework's field classes and the helpers that create and copy fields.
//
// The framework's data sets create their own fields for string, float,
// date-time, SQL time-stamp and FMT-BCD columns (through the data set's
// field-class hook). Each carries grid options (ExtOptions, answered through
// IFieldDefsOptions); the float field also shows and edits its value as a
// duration (TimeMode with its TTimeFieldController) or as a measured value
// (its TNumericFieldCalculator).

#include "framework/data/JmFieldOptions.h"
#include "framework/data/JmFieldTime.h"
#include "platform/data/Fields.h"

class TDataSet;
class TAggregateField;

// A field with a unit calculator.
class INumericCalculatorHolder : public virtual IInterface {
public:
  virtual TNumericFieldCalculator *GetNumericCalculator() = 0;
  // Copies Value into the holder's calculator.
  virtual void SetNumericCalculator(TNumericFieldCalculator *Value) = 0;
};

// A field that can show its value as a duration.
class ITimeModeField : public virtual IInterface {
public:
  virtual bool GetTimeMode() = 0;
  virtual void SetTimeMode(bool Value) = 0;
  // Copies Value into the field's controller.
  virtual void SetTimeOptions(TTimeFieldController *Value) = 0;
  virtual TTimeFieldController *GetTimeOptions() = 0;
};

// With NeverVisible in the options the field is made invisible (and nothing
// else happens); otherwise the options' visible flag takes the field's
// Visible and a property change is announced.
void SyncVisible(TField *Field, TFieldDefsOptions *Options);

// Texts. A DisplayFormat shows the value through the format with every "%s"
// replaced by it (the value alone when the format holds no "%s").
// GUI_Visible is the options' visible flag, stored when it differs from Visible.
class TJStringField : public TStringField, public IFieldDefsOptions {
  Q_OBJECT
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(TFieldDefsOptions *ExtOptions READ ExtOptions WRITE SetExtOptions)
  Q_PROPERTY(bool GUI_Visible READ GUI_Visible WRITE SetGUI_Visible)
  Q_PROPERTY(QString Id READ Id WRITE SetId)
  Q_CLASSINFO("stored:GUI_Visible", "IsGUIVisibleStored")

public:
  Q_INVOKABLE explicit TJStringField(TComponent *AOwner = nullptr);

  const QString &DisplayFormat() const { return FDisplayFormat; }
  // A different format also synchronises the visible flag with the options.
  void SetDisplayFormat(const QString &Value);
  TFieldDefsOptions *ExtOptions() const { return FExtOptions; }
  bool GUI_Visible() const { return FExtOptions->VisibleFlag(); }
  void SetGUI_Visible(bool Value) { FExtOptions->SetVisibleFlag(Value); }
  Q_INVOKABLE bool IsGUIVisibleStored() const { return GUI_Visible() != Visible(); }
  const QString &Id() const { return FId; }
  void SetId(const QString &Value) { FId = Value; }

  TFieldDefsOptions *GetExtOptions() override { return FExtOptions; }
  void SetExtOptions(TFieldDefsOptions *Value) override;

protected:
  void GetText(QString &Text, bool DisplayText) const override;

private:
  TFieldDefsOptions *FExtOptions;
  QString FDisplayFormat;
  QString FId;
};

// Date-times: a DisplayFormat may hold the framework's month-name and week codes.
class TJDateTimeField : public TDateTimeField, public IFieldDefsOptions {
  Q_OBJECT
  Q_PROPERTY(TFieldDefsOptions *ExtOptions READ ExtOptions WRITE SetExtOptions)
  Q_PROPERTY(QString Id READ Id WRITE SetId)

public:
  Q_INVOKABLE explicit TJDateTimeField(TComponent *AOwner = nullptr);

  TFieldDefsOptions *ExtOptions() const { return FExtOptions; }
  const QString &Id() const { return FId; }
  void SetId(const QString &Value) { FId = Value; }
  TFieldDefsOptions *GetExtOptions() override { return FExtOptions; }
  void SetExtOptions(TFieldDefsOptions *Value) override { FExtOptions->Assign(Value); }

protected:
  void GetText(QString &Text, bool DisplayText) const override;

private:
  TFieldDefsOptions *FExtOptions;
  QString FId;
};

// SQL time stamps, shown as the date-time field shows them.
class TJSQLTimeStampField : public TSQLTimeStampField, public IFieldDefsOptions {
  Q_OBJECT
  Q_PROPERTY(TFieldDefsOptions *ExtOptions READ ExtOptions WRITE SetExtOptions)
  Q_PROPERTY(QString Id READ Id WRITE SetId)

public:
  Q_INVOKABLE explicit TJSQLTimeStampField(TComponent *AOwner = nullptr);

  TFieldDefsOptions *ExtOptions() const { return FExtOptions; }
  const QString &Id() const { return FId; }
  void SetId(const QString &Value) { FId = Value; }
  TFieldDefsOptions *GetExtOptions() override { return FExtOptions; }
  void SetExtOptions(TFieldDefsOptions *Value) override { FExtOptions->Assign(Value); }

protected:
  void GetText(QString &Text, bool DisplayText) const override;

private:
  TFieldDefsOptions *FExtOptions;
  QString FId;
};

// Floats, with durations (TimeMode) and measured values (a calculator with a
// MultiplyFormat). In time mode a non-empty value shows as the duration text
// of the controller's format and a text parses by it; otherwise a calculator
// with units shows and parses the value; both store currency. Read from
// object text with "TH" in its DisplayFormat, the field moves that format to
// its controller and turns time mode on.
class TJFloatField : public TFloatField,
                     public IFieldDefsOptions,
                     public INumericCalculatorHolder,
                     public ITimeModeField {
  Q_OBJECT
  Q_PROPERTY(FieldTypes::TFieldType DataType READ DataType STORED false)
  Q_PROPERTY(bool TimeMode READ TimeMode WRITE SetTimeMode)
  Q_PROPERTY(TFieldDefsOptions *ExtOptions READ ExtOptions WRITE SetExtOptions)
  Q_PROPERTY(TNumericFieldCalculator *NumericCalculator READ NumericCalculator WRITE SetNumericCalculator)
  Q_PROPERTY(TTimeFieldController *TimeOptions READ TimeOptions WRITE SetTimeOptions)
  Q_CLASSINFO("default:TimeMode", "false")

public:
  Q_INVOKABLE explicit TJFloatField(TComponent *AOwner = nullptr);

  bool TimeMode() const { return FTimeMode; }
  // Also the controller's Active.
  void SetTimeMode(bool Value) override;
  TFieldDefsOptions *ExtOptions() const { return FExtOptions; }
  TNumericFieldCalculator *NumericCalculator() const { return FCalculator; }
  // Copies Value, binds the calculator to this field again and recomputes.
  void SetNumericCalculator(TNumericFieldCalculator *Value) override;
  TTimeFieldController *TimeOptions() const { return FController; }
  void SetTimeOptions(TTimeFieldController *Value) override { FController->Assign(Value); }
  // Another float type with the same native double (ftFloat, ftCurrency);
  // raises for any other type. Only while the data set is closed.
  void ChangeDataType(TFieldType Value);

  TFieldDefsOptions *GetExtOptions() override { return FExtOptions; }
  void SetExtOptions(TFieldDefsOptions *Value) override { FExtOptions->Assign(Value); }
  TNumericFieldCalculator *GetNumericCalculator() override { return FCalculator; }
  bool GetTimeMode() override { return FTimeMode; }
  TTimeFieldController *GetTimeOptions() override { return FController; }

protected:
  void GetText(QString &Text, bool DisplayText) const override;
  void SetTextValue(const QString &Text) override;
  void Loaded() override;

private:
  TTimeFieldController *FController;
  TFieldDefsOptions *FExtOptions;
  TNumericFieldCalculator *FCalculator;
  bool FTimeMode = false;
};

class TJFMTBCDField : public TFMTBCDField, public IFieldDefsOptions {
  Q_OBJECT
  Q_PROPERTY(TFieldDefsOptions *ExtOptions READ ExtOptions WRITE SetExtOptions)

public:
  Q_INVOKABLE explicit TJFMTBCDField(TComponent *AOwner = nullptr);

  TFieldDefsOptions *ExtOptions() const { return FExtOptions; }
  TFieldDefsOptions *GetExtOptions() override { return FExtOptions; }
  void SetExtOptions(TFieldDefsOptions *Value) override { FExtOptions->Assign(Value); }

private:
  TFieldDefsOptions *FExtOptions;
};

// --- Field helpers --------------------------------------------------------------------

// A new field of FieldClass for DataSet (nil without a data set), owned by the
// data set's owner (or the data set itself), with the field name, kind, label
// and provider flags, its component name the data set's name and the field
// name (made a valid, free component name), placed last, attached.
TField *CreateDataSetField(TFieldFactory FieldClass, TDataSet *DataSet, const QString &FieldName,
                           TProviderFlags ProviderFlags, TFieldKind FieldKind, const QString &DisplayLabel);
// A new aggregate field owned by DataSet (nil without one): kind fkAggregate,
// the name, label and expression, no display format, component name as above,
// last among the aggregate fields, attached, not active.
TAggregateField *CreateAggregateField(TDataSet *DataSet, const QString &FieldName, const QString &DisplayLabel,
                                      const QString &Expression);
// For every data field of Source that Dest has (by name): a field named
// "GUID" takes Source's kind; ProviderFlags and ReadOnly; while Dest is closed
// also AutoGenerateValue, Size and the lookup settings; with WithFormats the
// display format of numeric and date-time fields; DefaultExpression, the
// lookup kind (while closed), Alignment, DisplayLabel and DisplayWidth. An
// error stops the copy silently.
void CopyFieldSettings(TDataSet *Source, TDataSet *Dest, bool WithFormats);
// A valid component name from Base, free among Owner's components (nil: any).
QString FieldComponentName(const QString &Base, const TComponent *Owner);

// The framework's BCD switch: when on, the framework's data sets make BCD
// columns FMT-BCD fields and accept a BCD definition over an FMT-BCD field.
// Off at start.
bool BCDSwitch();
void SetBCDSwitch(bool Value);
