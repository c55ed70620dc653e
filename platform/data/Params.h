#pragma once
// Statement parameters: the ":name" placeholders of an SQL text and their
// values. ParseSQL finds the names (not inside quotes or comments; "::" stands
// for a literal colon) and the places they are written into. A "?" is a
// positional marker: each one is a parameter of its own, created without a
// name (the caller may name it); its value is written in as a named one's.

#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/data/DB.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QObject>
#include <QVariant>
#include <vector>

// The direction of a parameter; in a namespace of its own so the meta-object
// system knows the value names.
namespace ParamTypes {
Q_NAMESPACE
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
Q_ENUM_NS(TParamType)
} // namespace ParamTypes
using ParamTypes::TParamType;
using enum ParamTypes::TParamType;

// One parameter. Items of a TParams, or free-standing (no collection). Value
// is stored only once the parameter is bound; DataType and ParamType always.
class TParam : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(FieldTypes::TFieldType DataType READ DataType WRITE SetDataType)
  Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
  Q_CLASSINFO("default:Precision", "0")
  Q_PROPERTY(int NumericScale READ NumericScale WRITE SetNumericScale)
  Q_CLASSINFO("default:NumericScale", "0")
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(ParamTypes::TParamType ParamType READ ParamType WRITE SetParamType)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_CLASSINFO("default:Size", "0")
  Q_PROPERTY(QVariant Value READ GetStoredValue WRITE SetStoredValue)
  Q_CLASSINFO("stored:Value", "IsValueStored")

public:
  Q_INVOKABLE explicit TParam(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}

  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  int NumericScale() const { return FNumericScale; }
  void SetNumericScale(int Value) { FNumericScale = Value; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  // A parameter is bound once a value (Null included) was given.
  bool Bound() const { return FBound; }
  void SetBound(bool Value) { FBound = Value; }
  const Variant &Value() const { return FValue; }
  // Sets DataType from the value when it is still ftUnknown.
  void SetValue(const Variant &Value);
  bool IsNull() const { return VarIsNull(FValue) || VarIsEmpty(FValue); }
  void Clear();

  QString AsString() const { return VarToStr(FValue); }
  void SetAsString(const QString &Value);
  int AsInteger() const { return IsNull() ? 0 : FValue.AsInteger(); }
  void SetAsInteger(int Value);
  int64_t AsLargeInt() const { return IsNull() ? 0 : FValue.AsInt64(); }
  void SetAsLargeInt(int64_t Value);
  double AsFloat() const { return IsNull() ? 0 : FValue.AsDouble(); }
  void SetAsFloat(double Value);
  TDateTime AsDateTime() const { return IsNull() ? 0 : FValue.AsDateTime(); }
  void SetAsDateTime(TDateTime Value);
  void SetAsDate(TDateTime Value);
  bool AsBoolean() const { return !IsNull() && FValue.AsBoolean(); }
  void SetAsBoolean(bool Value);

  QVariant GetStoredValue() const { return VariantToQVariant(FValue); }
  void SetStoredValue(const QVariant &Value) { SetValue(VariantFromQVariant(Value)); }
  Q_INVOKABLE bool IsValueStored() const { return FBound; }

  // From another TParam: every published property and the bound state.
  void Assign(TPersistent *Source) override;

protected:
  // The name, or the class name for a parameter without one.
  QString GetDisplayName() const override;

private:
  QString FName;
  TFieldType FDataType = ftUnknown;
  int FPrecision = 0;
  int FNumericScale = 0;
  TParamType FParamType = ptUnknown;
  int FSize = 0;
  Variant FValue;
  bool FBound = false;
};

// The parameters of a statement. The item class is TParam or a descendant
// chosen by the owner.
class TParams : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TParams(TPersistent *Owner = nullptr,
                   TCollectionItemClass ItemClass = TCollectionItemClass::Of<TParam>());

  TParam *Items(int Index) const { return static_cast<TParam *>(TCollection::Items(Index)); }
  TParam *operator[](int Index) const { return Items(Index); }
  TParam *CreateParam(TFieldType DataType, const QString &Name, TParamType ParamType = ptUnknown);
  // Names compared without regard to ASCII case; nil when missing.
  TParam *FindParam(const QString &Name) const;
  // Raises "Parameter '%s' not found".
  TParam *ParamByName(const QString &Name) const;
  // Keeps the values of parameters whose names stay.
  void AssignValues(const TParams &Source);

  // One placeholder in a parsed SQL text.
  struct TPlace {
    int Start;  // index of the ':' or '?'
    int Length; // ':' plus the name; 1 for '?'
    QString Name;
    // A "?" marker: the index its parameter has in a list made by this parse
    // (the markers and the new names counted in text order); -1 otherwise.
    int Position = -1;
  };
  // The placeholders of SQL in text order; adds a parameter per new name and
  // per "?" when DoCreate. A "::" (a literal colon) is listed with an empty
  // Name and Position -1.
  std::vector<TPlace> ParseSQL(const QString &SQL, bool DoCreate);

};
