#pragma once
// The value rules of statement parameters: the value kind a field type gives,
// whether the kind is written quoted and counts as typed, the value an empty
// parameter stands for, and its SQL text. Macros "#name#" are substituted
// from parameters by these rules.

#include "platform/data/Params.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <QObject>
#include <QString>
#include <memory>

// Value kinds of a parameter (codes 0 .. 10).
enum TParamValueKind : int {
  pvkNone, pvkText, pvkMemo, pvkInteger, pvkFloat, pvkDate, pvkTime, pvkDateTime, pvkBoolean, pvkBlob, pvkGraphic
};
// Value classes: 0 none, 1 text, 2 memo, 3 numeric, 4 date/time, 5 boolean, 6 blob, 7 graphic.
enum TParamValueClass : int { pvcNone, pvcText, pvcMemo, pvcNumeric, pvcDateTime, pvcBoolean, pvcBlob, pvcGraphic };

// What an empty value stands for, and which end of a filter range a parameter
// gives; in a namespace of their own so the meta-object system knows the value
// names.
namespace JSqlParamTypes {
Q_NAMESPACE
enum TValueEmptyType : int {
  svetDefault, svetValue, svetEmptyString, svetZero, svetCurrentDate, svetCurrentDateTime, svetCurrentYear,
  svetCurrentMonth, svetNULL
};
Q_ENUM_NS(TValueEmptyType)
enum TParamFilterValueKind : int { pfvkFilterDownValue, pfvkFilterUpValue };
Q_ENUM_NS(TParamFilterValueKind)
} // namespace JSqlParamTypes
using JSqlParamTypes::TValueEmptyType;
using enum JSqlParamTypes::TValueEmptyType;
using JSqlParamTypes::TParamFilterValueKind;
using enum JSqlParamTypes::TParamFilterValueKind;

TParamValueKind ParamValueKind(TFieldType DataType);
TParamValueClass ParamValueClass(TParamValueKind Kind);
// Written in apostrophes: text, memo, date, time, date-time, blob, graphic,
// and a kind none value, which is any text.
bool ParamNeedsQuotes(TParamValueKind Kind);
// Numeric, date/time and boolean kinds: an empty text counts as no value.
bool ParamIsTyped(TParamValueKind Kind);

// Null (or Empty), or typed with an empty text.
bool ParamIsNullOrEmpty(const TParam &Param);

class TJmParamPersist;

// A parameter that takes its value as entered text (InputValue) and gives it
// typed, for the editor or as SQL text. Created as a text input parameter.
class TJmParamValue : public TParam {
  Q_OBJECT
  Q_PROPERTY(FieldTypes::TFieldType FieldType READ FieldType WRITE SetFieldType STORED false)
  Q_PROPERTY(QString InputValue READ GetInputValue WRITE SetInputValue STORED false)

public:
  Q_INVOKABLE explicit TJmParamValue(TCollection *Collection = nullptr);

  TFieldType FieldType() const { return DataType(); }
  // A new type converts the value (Null when it cannot be converted), then TypeChanged.
  void SetFieldType(TFieldType Value);
  TParamValueKind ValueKind() const { return ParamValueKind(DataType()); }

  // Null, or typed with an empty text.
  bool IsNullOrEmpty() const { return ParamIsNullOrEmpty(*this); }
  void SetNull() { SetValue(Variant::Null()); }
  // "(NULL)" when IsNullOrEmpty, else the value as text.
  QString GetInputValue() const;
  // "(NULL)", "NULL" or (typed) an empty text give Null; otherwise the text
  // read as the value kind (a float with "." or the locale's separator),
  // Null when it does not read as one. DataType stays.
  void SetInputValue(const QString &Text);

  // The value for SQL (numbers, dates and times as the server's texts,
  // booleans as True/False) or for the editor (typed values); an empty
  // parameter takes the value of its empty-value rule. Null for no value.
  // NeedsQuotes starts as the kind's flag; a rule may clear it.
  Variant GetTypedValue(bool ForSQL, bool &NeedsQuotes) const;
  Variant GetEditorValue(bool &NeedsQuotes) const { return GetTypedValue(false, NeedsQuotes); }

  // Called when FieldType changed the type; nothing here.
  virtual void TypeChanged() {}

  // A value (not Null) of the given kind, for SQL or for the editor; raises
  // the conversion error for a value that is not of the kind.
  static Variant TypedValue(const Variant &Value, TParamValueKind Kind, bool ForSQL);

protected:
  // The value an empty parameter stands for: Null here, no quotes change.
  virtual Variant EmptyValue(bool ForSQL, bool &NeedsQuotes) const;
};

// The rule for an empty value of a TJmParamPersist: what the editor shows or
// what SQL gets when the parameter has no value. Its own value (EmptyValue,
// as entered text) is the value of svetValue. Created with svetValue, which
// falls back to svetDefault while there is no own value.
class TJmEmptyValues : public TJmParamValue {
  Q_OBJECT

public:
  explicit TJmEmptyValues(TJmParamPersist *Param);

  TJmParamPersist *Param() const { return FParam; }
  TValueEmptyType EmptyType() const { return FEmptyType; }
  void SetEmptyType(TValueEmptyType Value) { FEmptyType = Value; }
  virtual QString GetEmptyValue() const { return GetInputValue(); }
  // SetInputValue (in the parameter's type), then NormalizeEmptyType.
  void SetEmptyValue(const QString &Text);
  virtual QString GetExample() const { return {}; }
  // The value the parameter stands for when empty; Null for none.
  virtual void ComputeEmptyValue(bool &NeedsQuotes, Variant &Value) const;
  // svetValue without an own value becomes svetDefault; svetDefault with one svetValue.
  void NormalizeEmptyType();
  // Inherited, and EmptyType from another rule.
  void Assign(TPersistent *Source) override;

protected:
  bool HasOwnValue() const { return !IsNullOrEmpty(); }
  // The rule's effective type: svetValue without an own value is svetDefault.
  TValueEmptyType EffectiveType() const;
  TParamValueKind ParamKind() const;

private:
  TJmParamPersist *FParam;
  TValueEmptyType FEmptyType = svetValue;
};

// The editor's rule: typed values, never quotes.
class TEmptyValuesEditor : public TJmEmptyValues {
  Q_OBJECT
  Q_PROPERTY(JSqlParamTypes::TValueEmptyType EmptyType READ EmptyType WRITE SetEmptyType)
  Q_CLASSINFO("default:EmptyType", "svetDefault")
  Q_PROPERTY(QString EmptyValue READ GetEmptyValue WRITE SetEmptyValue)
  Q_PROPERTY(QString Example READ GetExample STORED false)

public:
  explicit TEmptyValuesEditor(TJmParamPersist *Param) : TJmEmptyValues(Param) {}
  // The parameter's GetEditorText.
  QString GetExample() const override;
  void ComputeEmptyValue(bool &NeedsQuotes, Variant &Value) const override;
};

// The SQL rule: texts for SQL; the server's current date and time as
// CURRENT_DATE, NOW(), YEAR(CURRENT_DATE), MONTH(CURRENT_DATE), unquoted.
class TEmptyValuesSQL : public TJmEmptyValues {
  Q_OBJECT
  Q_PROPERTY(JSqlParamTypes::TValueEmptyType EmptyType READ EmptyType WRITE SetEmptyType)
  Q_CLASSINFO("default:EmptyType", "svetDefault")
  Q_PROPERTY(QString EmptyValue READ GetEmptyValue WRITE SetEmptyValue)
  Q_PROPERTY(QString Example READ GetExample STORED false)

public:
  explicit TEmptyValuesSQL(TJmParamPersist *Param) : TJmEmptyValues(Param) {}
  // The parameter's BuildValueSQL.
  QString GetExample() const override;
  void ComputeEmptyValue(bool &NeedsQuotes, Variant &Value) const override;
};

// A parameter with its empty-value rules for the editor and for SQL, and the
// filter it is bound to.
class TJmParamPersist : public TJmParamValue {
  Q_OBJECT
  Q_PROPERTY(TEmptyValuesEditor *IfEditorEmptyValue READ IfEditorEmptyValue WRITE SetIfEditorEmptyValue)
  Q_PROPERTY(TEmptyValuesSQL *IfSQLEmptyValue READ IfSQLEmptyValue WRITE SetIfSQLEmptyValue)
  Q_PROPERTY(QString ValueEditor READ ValueEditor STORED false)
  Q_PROPERTY(QString ValueSQL READ BuildValueSQL STORED false)
  Q_PROPERTY(QString FilterName READ FilterName WRITE SetFilterName)
  Q_PROPERTY(JSqlParamTypes::TParamFilterValueKind FilterValueKind READ FilterValueKind WRITE SetFilterValueKind)
  Q_CLASSINFO("default:FilterValueKind", "pfvkFilterDownValue")

public:
  Q_INVOKABLE explicit TJmParamPersist(TCollection *Collection = nullptr);
  ~TJmParamPersist() override;

  TEmptyValuesEditor *IfEditorEmptyValue() const { return FIfEditorEmptyValue.get(); }
  void SetIfEditorEmptyValue(TEmptyValuesEditor *Value) { FIfEditorEmptyValue->Assign(Value); }
  TEmptyValuesSQL *IfSQLEmptyValue() const { return FIfSQLEmptyValue.get(); }
  void SetIfSQLEmptyValue(TEmptyValuesSQL *Value) { FIfSQLEmptyValue->Assign(Value); }
  QString FilterName() const { return FFilterName; }
  void SetFilterName(const QString &Value) { FFilterName = Value; }
  TParamFilterValueKind FilterValueKind() const { return FFilterValueKind; }
  void SetFilterValueKind(TParamFilterValueKind Value) { FFilterValueKind = Value; }

  // "NULL" for no value, else the SQL text, a literal (QuoteSQLString) when it
  // needs quotes.
  QString BuildValueSQL() const;
  // The same value's text without the quotes: what a macro of the parameter
  // places inside a longer quoted literal.
  QString BuildValueText() const;
  // The editor's value as text; empty for no value.
  QString ValueEditor() const;
  // "NULL" for no value, else ValueEditor.
  QString GetEditorText() const;

  // Both rules take the parameter's type.
  void TypeChanged() override;
  // Inherited; from another TJmParamPersist also both rules and the filter.
  void Assign(TPersistent *Source) override;

protected:
  Variant EmptyValue(bool ForSQL, bool &NeedsQuotes) const override;

private:
  std::unique_ptr<TEmptyValuesEditor> FIfEditorEmptyValue;
  std::unique_ptr<TEmptyValuesSQL> FIfSQLEmptyValue;
  QString FFilterName;
  TParamFilterValueKind FFilterValueKind = pfvkFilterDownValue;
};

// The parameter as SQL by the rules of a TJmParamPersist (a plain parameter
// through a copy with the default rules): "NULL" when there is no value;
// numbers with "."; dates 'yyyy-mm-dd', times 'hh:nn:ss', date-times
// 'yyyy-mm-dd hh:nn'; texts written by QuoteSQLString. An empty date is
// CURRENT_DATE, an empty time or date-time NOW(), an empty number 0 and an
// empty text ''. A boolean is written True or False (a value that is no
// boolean raises the conversion error).
QString BuildParamValueSQL(const TParam &Param);

// "#<Name>#" (and, for a kind written quoted, the macro in apostrophes or
// double quotes with its quotes) replaced by the parameter's BuildValueSQL, in
// one pass; inside a longer quoted literal its BuildValueText becomes part of
// the literal (SubstituteMacros). A parameter that is no TJmParamPersist goes
// through a copy.
QString SubstituteParamMacro(const QString &Text, const TParam &Param);
// Every parameter's macro in one pass (the first of two equal names wins);
// the text unchanged without parameters.
QString SubstituteParamMacros(const QString &Text, const TParams *Params);
