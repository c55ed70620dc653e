#pragma once
// Reflection over published properties (see PublishedProperty.h for which
// properties are published and stored): the kind of value each one holds, typed
// access, enumeration and set names, identifier maps of integer types, and the
// per-class property lists that the object-text writer and reader and the
// property storage walk.
//
// The kind follows the property's C++ type:
//
//   int, uint, short, ushort, signed/unsigned char ... Integer
//   qint64, quint64, long ............................ Int64
//   QChar ............................................ Char
//   a Q_ENUM / Q_ENUM_NS, bool ....................... Enumeration (bool: False/True)
//   float, double, Currency .......................... Float (single, double, currency)
//   QString .......................................... String
//   a Q_FLAG ......................................... Set (element values are bits)
//   a pointer to a QObject, QStringList, a pointer
//     to a non-QObject type ........................... Class
//   QVariant ......................................... Variant
//
// Pointers to QObjects are component references (TComponent descendants),
// collections (TCollection descendants) or nested persistent objects (other
// TPersistent descendants). A QStringList is a string list. A pointer to any
// other type streams what a function registered for that type defines
// (RegisterDefinedValues): the cube library's arrays publish themselves so.
//
// One class-info entry completes a declaration where the C++ type cannot say it:
//   Q_CLASSINFO("type:StartDate", "TDateTime")   a double holding a date-time
//   Q_CLASSINFO("type:Color", "TColor")          an integer written through the
//                                                identifier map registered as "TColor"

#include <QMetaEnum>
#include <QMetaObject>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/rtl/Currency.h"

class TFiler;

enum class TTypeKind : uint8_t { Unknown, Integer, Char, Enumeration, Float, String, Set, Class, Variant, Int64 };
enum class TFloatType : uint8_t { None, Single, Double, Currency, DateTime };
enum class TClassKind : uint8_t { None, Persistent, Collection, Component, StringList, DefinedValues };

// A set of kinds.
class TTypeKinds {
public:
  constexpr TTypeKinds() = default;
  constexpr TTypeKinds(std::initializer_list<TTypeKind> Kinds) {
    for (TTypeKind K : Kinds)
      FBits |= Bit(K);
  }
  // Every kind but Unknown: what is stored.
  static constexpr TTypeKinds Properties() {
    TTypeKinds Result;
    Result.FBits = uint16_t(~Bit(TTypeKind::Unknown));
    return Result;
  }
  constexpr bool Contains(TTypeKind K) const { return (FBits & Bit(K)) != 0; }

private:
  static constexpr uint16_t Bit(TTypeKind K) { return uint16_t(1u << unsigned(K)); }
  uint16_t FBits = 0;
};

// One published property of a class.
struct TPropInfo {
  QMetaProperty Prop;
  QString Name;
  TTypeKind Kind = TTypeKind::Unknown;
  TFloatType FloatType = TFloatType::None;
  TClassKind ClassKind = TClassKind::None;
  // The class a QObject pointer points to; nil for other kinds.
  const QMetaObject *ClassType = nullptr;
  // The names of an enumeration or a set.
  QMetaEnum Enum;
  // The "type:" class-info entry (TDateTime, an identifier map's name); empty when none.
  QString TypeName;
  // Range of an Integer or Int64 property.
  int64_t MinValue = 0;
  uint64_t MaxValue = 0;

  bool IsBoolean() const { return Prop.metaType().id() == QMetaType::Bool; }
  bool Writable() const { return Prop.isWritable(); }
};

// The published properties of a class in declaration order, ancestors first. A
// property a descendant redeclares is listed once, at its first declaration's
// place, with the most derived accessors and stored rule.
// Built once per class and kept for the program's life.
const std::vector<TPropInfo> &GetPropInfos(const QMetaObject *Meta);
// The published property named Name (ASCII case ignored); nil when the class has none.
const TPropInfo *GetPropInfo(const QMetaObject *Meta, QStringView Name);
inline const TPropInfo *GetPropInfo(const QObject *Instance, QStringView Name) {
  return GetPropInfo(Instance->metaObject(), Name);
}

// The published properties of one object's class restricted to some kinds,
// sorted by name (ASCII case ignored).
class TPropInfoList {
public:
  // A nil object gives an empty list.
  TPropInfoList(const QObject *Object, TTypeKinds Kinds);
  int Count() const { return int(FItems.size()); }
  const TPropInfo *Items(int Index) const { return FItems.at(size_t(Index)); }
  // The property named Name (ASCII case ignored); nil when none.
  const TPropInfo *Find(QStringView Name) const;

private:
  std::vector<const TPropInfo *> FItems;
};

// --- Typed access ---------------------------------------------------------------
// Each accessor serves the kinds it names; a setter raises EConvertError when the
// property is read-only or refuses the value.

// Integer, Char (the code), Enumeration (bool: 0/1), Set (the bits).
int64_t GetOrdProp(const QObject *Instance, const TPropInfo &Info);
void SetOrdProp(QObject *Instance, const TPropInfo &Info, int64_t Value);
int64_t GetInt64Prop(const QObject *Instance, const TPropInfo &Info);
void SetInt64Prop(QObject *Instance, const TPropInfo &Info, int64_t Value);
// Single, double and date-time; a currency converted.
double GetFloatProp(const QObject *Instance, const TPropInfo &Info);
void SetFloatProp(QObject *Instance, const TPropInfo &Info, double Value);
Currency GetCurrencyProp(const QObject *Instance, const TPropInfo &Info);
void SetCurrencyProp(QObject *Instance, const TPropInfo &Info, Currency Value);
// String, and Char as a text of one character.
QString GetStrProp(const QObject *Instance, const TPropInfo &Info);
void SetStrProp(QObject *Instance, const TPropInfo &Info, const QString &Value);
QVariant GetVariantProp(const QObject *Instance, const TPropInfo &Info);
void SetVariantProp(QObject *Instance, const TPropInfo &Info, const QVariant &Value);
// Class properties pointing to QObjects. Setting checks the object's class.
QObject *GetObjectProp(const QObject *Instance, const TPropInfo &Info);
void SetObjectProp(QObject *Instance, const TPropInfo &Info, QObject *Value);
QStringList GetStringsProp(const QObject *Instance, const TPropInfo &Info);
void SetStringsProp(QObject *Instance, const TPropInfo &Info, const QStringList &Value);
// The object of a defined-values property (nil when the pointer is nil).
void *GetDefinedValuesProp(const QObject *Instance, const TPropInfo &Info);

// --- Enumerations and sets by name ------------------------------------------------

// The name of an enumeration value ("False"/"True" for bool); empty when it has none.
QString GetEnumName(const TPropInfo &Info, int64_t Value);
// The value named Name (ASCII case ignored); false when there is none.
bool GetEnumValue(const TPropInfo &Info, QStringView Name, int64_t &Value);
// The element names of a set value in element order; false when Value holds a bit
// that names no element.
bool SetToNames(const TPropInfo &Info, uint64_t Value, QStringList &Names);
// The bit of the element named Name (ASCII case ignored); false when none.
bool SetElementBit(const TPropInfo &Info, QStringView Name, uint64_t &Bit);

// By text: the enumeration value's name, and a set's element names joined by
// "," in brackets ("[a,b]", "[]"). The setters read any names separated by
// blanks, commas and brackets; an unknown name leaves the enumeration and is
// ignored in a set.
QString GetEnumProp(const QObject *Instance, const TPropInfo &Info);
bool SetEnumProp(QObject *Instance, const TPropInfo &Info, QStringView Name);
QString GetSetProp(const QObject *Instance, const TPropInfo &Info);
void SetSetProp(QObject *Instance, const TPropInfo &Info, QStringView Text);

// --- Identifier maps of integer types ------------------------------------------------

struct TIdentMapEntry {
  int Value;
  const char *Name;
};

// Registers the names of an integer type (colour names, say) under the name that
// properties give in their "type:" class info. The table must outlive the program's
// use of it (a static array).
void RegisterIntegerConsts(const char *TypeName, std::span<const TIdentMapEntry> Map);
// The name of Value in the property's map; false without a map or a name.
bool IntToIdent(const TPropInfo &Info, int Value, QString &Ident);
// The value named Ident (ASCII case ignored) in the property's map.
bool IdentToInt(const TPropInfo &Info, QStringView Ident, int &Value);

// --- Defined values ---------------------------------------------------------------------

// Defines the values an object of a non-QObject type streams (TFiler::DefineProperty).
using TDefineValuesProc = std::function<void(void *Object, TFiler &Filer)>;
void RegisterDefinedValues(QMetaType PointerType, TDefineValuesProc Define);
template <class T> void RegisterDefinedValues(void (*Define)(T &Object, TFiler &Filer)) {
  RegisterDefinedValues(QMetaType::fromType<T *>(),
                        [Define](void *Object, TFiler &Filer) { Define(*static_cast<T *>(Object), Filer); });
}
// The function registered for a property's pointer type; nil when none.
const TDefineValuesProc *FindDefinedValues(const TPropInfo &Info);
