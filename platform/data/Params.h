#pragma once
// Statement parameters: the ":name" placeholders of an SQL text and their
// values. ParseSQL finds the names (not inside quotes or comments; "::" stands
// for a literal colon) and the places they are written into.

#include "platform/data/DB.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <memory>
#include <vector>

class TParam {
public:
  explicit TParam(const QString &Name = QString()) : FName(Name) {}

  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  // A parameter is bound once a value (Null included) was given.
  bool Bound() const { return FBound; }
  void SetBound(bool Value) { FBound = Value; }
  const Variant &Value() const { return FValue; }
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

private:
  QString FName;
  TFieldType FDataType = ftUnknown;
  Variant FValue;
  bool FBound = false;
};

class TParams {
public:
  TParams() = default;
  TParams(const TParams &) = delete;
  TParams &operator=(const TParams &) = delete;

  int Count() const { return int(FItems.size()); }
  TParam *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  TParam *operator[](int Index) const { return Items(Index); }
  TParam *CreateParam(TFieldType DataType, const QString &Name);
  // Names compared without regard to ASCII case; nil when missing.
  TParam *FindParam(const QString &Name) const;
  // Raises "Parameter '%s' not found".
  TParam *ParamByName(const QString &Name) const;
  void Clear() { FItems.clear(); }
  // Keeps the values of parameters whose names stay.
  void AssignValues(const TParams &Source);

  // One placeholder in a parsed SQL text.
  struct TPlace {
    int Start;  // index of the ':'
    int Length; // ':' plus the name
    QString Name;
  };
  // The placeholders of SQL in text order; adds a parameter per new name when
  // DoCreate. A "::" (a literal colon) is listed with an empty Name.
  std::vector<TPlace> ParseSQL(const QString &SQL, bool DoCreate);

private:
  std::vector<std::unique_ptr<TParam>> FItems;
};
