#pragma once
// Field definitions: what a data set knows of its columns before field objects
// exist (name, data type, size, precision). Default fields are made from them
// when a data set opens without persistent fields.

#include "platform/data/DB.h"
#include "platform/rtl/FieldType.h"

#include <QString>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TComponent;
class TFieldDefs;

class TFieldDef {
public:
  TFieldDef(TFieldDefs *Owner, const QString &Name, TFieldType DataType, int Size, bool Required, int FieldNo);

  const QString &Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  // Characters of a string, bytes of a byte field, digits after the point of a BCD.
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  // Total digits of a BCD.
  int Precision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool InternalCalcField() const { return FInternalCalcField; }
  void SetInternalCalcField(bool Value) { FInternalCalcField = Value; }
  // A column the data set reads but shows no field for (no default field is
  // made unless the definitions' HiddenFields is on).
  bool HiddenCol() const { return FHiddenCol; }
  void SetHiddenCol(bool Value) { FHiddenCol = Value; }
  // Whether default fields are made for this definition: a known type that is
  // not an object type (ADT, array, reference, data set), and not a hidden
  // column unless hidden fields are wanted.
  bool HasField() const;
  // 1-based position among the definitions.
  int FieldNo() const { return FFieldNo; }
  TFieldDefs *Collection() const { return FOwner; }

  // A field of the data set's class for the data type (TDataSet::GetFieldClass;
  // the default class without a data set), owned by Owner and bound to the
  // definitions' data set. Raises "Field '%s' is of an unknown type" for a type
  // no field class stands for.
  TField *CreateField(TComponent *Owner) const;

private:
  friend class TFieldDefs;
  TFieldDefs *FOwner;
  QString FName;
  TFieldType FDataType;
  int FSize;
  int FPrecision = 0;
  bool FRequired;
  bool FReadOnly = false;
  bool FInternalCalcField = false;
  bool FHiddenCol = false;
  int FFieldNo;
};

class TFieldDefs {
public:
  explicit TFieldDefs(TDataSet *DataSet) : FDataSet(DataSet) {}
  TFieldDefs(const TFieldDefs &) = delete;
  TFieldDefs &operator=(const TFieldDefs &) = delete;

  TDataSet *DataSet() const { return FDataSet; }
  int Count() const { return int(FItems.size()); }
  TFieldDef *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  TFieldDef *operator[](int Index) const { return Items(Index); }
  TFieldDef *AddFieldDef();
  TFieldDef *Add(const QString &Name, TFieldType DataType, int Size = 0, bool Required = false);
  void Clear();
  void Delete(int Index);
  // Name compared without regard to ASCII case; -1 / nil when missing.
  int IndexOf(const QString &Name) const;
  TFieldDef *Find(const QString &Name) const;
  // Reads the definitions of a closed data set (an open that only reads field
  // information); does nothing once they are up to date.
  void Update();
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }
  // Whether default fields are made for hidden columns too.
  bool HiddenFields() const { return FHiddenFields; }
  void SetHiddenFields(bool Value) { FHiddenFields = Value; }
  void Assign(const TFieldDefs &Source);

private:
  TDataSet *FDataSet;
  std::vector<std::unique_ptr<TFieldDef>> FItems;
  bool FUpdated = false;
  bool FHiddenFields = false;
};
