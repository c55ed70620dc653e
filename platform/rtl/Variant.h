#pragma once
// The runtime's dynamically typed value: what fields hand out as AsVariant,
// what Locate and parameters take, what settings store. A tagged union of 32
// bytes: the type code (numbered as the platform numbers them, since codes are
// stored and compared by the framework) and one of an integer, a double, a
// float, a currency, a QString or a one-dimensional array of variants.
//
// Conversion rules (VarAsType and the As... accessors):
// - Empty converts to 0, "", False and the zero date; Null converts to nothing
//   and raises EVariantTypeCastError "Could not convert variant of type (Null)
//   into type (Double)" (VarToStr alone turns Null into "").
// - Numbers to text: integers in decimal, Single/Double by FloatToStr, Currency
//   by CurrToStr, dates by DateTimeToStr, booleans "True"/"False" — all with
//   the current format settings.
// - Text to numbers: integers as decimal or "$"/"0x" hexadecimal, else as a
//   float rounded; floats with the settings' decimal separator (no thousands
//   separators); booleans from "True"/"False" (any case) or a number (non-zero
//   is True); dates with the settings' date and time formats, then as ISO
//   yyyy-mm-dd[ hh:nn[:ss]]. Anything else raises EVariantTypeCastError.
// - Floats, dates and currency to integers round half to even; a value outside
//   the target's range raises EVariantOverflowError "Range check error
//   converting variant of type (Double) into type (Byte)".
// - True is -1 as a number (and False 0); a number is True when not 0.
// - Arrays convert to nothing but themselves.
//
// Comparison (VarCompareValue, ==, <): Empty equals only Empty and Null only
// Null, neither is ordered against anything; two texts compare case-sensitively
// in the program's collation; a text against a number, date or boolean is first
// converted to that type (raising when it cannot be); numbers of any kind
// compare by value (True as -1) but two booleans order False before True;
// arrays are equal when their bounds and elements are, and are never ordered.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <vector>

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

KELMO_EXCEPTION(EVariantError, Exception)
KELMO_EXCEPTION(EVariantTypeCastError, EVariantError)
KELMO_EXCEPTION(EVariantOverflowError, EVariantError)
KELMO_EXCEPTION(EVariantBadIndexError, EVariantError)
KELMO_EXCEPTION(EVariantInvalidArgError, EVariantError)

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
  Variant() noexcept : FType(varEmpty), FInt(0) {}
  Variant(bool Value) noexcept : FType(varBoolean), FInt(Value ? 1 : 0) {}
  Variant(int Value) noexcept : FType(varInteger), FInt(Value) {}
  Variant(unsigned Value) noexcept : FType(varLongWord), FInt(Value) {}
  Variant(long Value) noexcept : FType(varInt64), FInt(Value) {}
  Variant(long long Value) noexcept : FType(varInt64), FInt(Value) {}
  Variant(float Value) noexcept : FType(varSingle), FSgl(Value) {}
  Variant(double Value) noexcept : FType(varDouble), FDbl(Value) {}
  Variant(Currency Value) noexcept : FType(varCurrency), FInt(Value.Scaled) {}
  Variant(const QString &Value) : FType(varString), FStr(Value) {}
  Variant(QString &&Value) noexcept : FType(varString), FStr(std::move(Value)) {}
  Variant(const char16_t *Value) : FType(varString), FStr(QString::fromUtf16(Value)) {}
  // Would silently become a boolean; write u"text" or QStringLiteral.
  Variant(const char *) = delete;

  // TDateTime is a double, so dates are made by name.
  static Variant FromDate(TDateTime Value) noexcept;
  static Variant Null() noexcept;
  static Variant Unassigned() noexcept { return Variant(); }

  Variant(const Variant &Other);
  Variant(Variant &&Other) noexcept;
  Variant &operator=(const Variant &Other);
  Variant &operator=(Variant &&Other) noexcept;
  ~Variant();

  // The type code; varArray | element type for arrays.
  TVarType Type() const noexcept { return FType; }

  // Conversions by the rules above.
  QString AsString() const;
  double AsDouble() const;
  int AsInteger() const;
  int64_t AsInt64() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  Currency AsCurrency() const;

  // Elements of an array by index between its bounds (EVariantBadIndexError
  // outside them, EVariantInvalidArgError when this is no array). A write
  // through the reference stores the value as given; VarArrayPut converts it
  // to the element type.
  const Variant &operator[](int Index) const;
  Variant &operator[](int Index);

private:
  friend class TVariantAccess;
  struct TArray;

  TVarType FType;
  union {
    int64_t FInt; // integer kinds, boolean (0/1), currency (scaled)
    double FDbl;  // varDouble, varDate
    float FSgl;   // varSingle
    QString FStr; // string kinds
    TArray *FArr; // arrays, owned, copied with the variant
  };
};

inline Variant Null() noexcept { return Variant::Null(); }
inline Variant Unassigned() noexcept { return Variant(); }

TVarType VarType(const Variant &V) noexcept;
bool VarIsNull(const Variant &V) noexcept;
bool VarIsEmpty(const Variant &V) noexcept;
bool VarIsClear(const Variant &V) noexcept; // Empty
bool VarIsArray(const Variant &V) noexcept;
bool VarIsStr(const Variant &V) noexcept;     // varString, varOleStr, varUString
bool VarIsOrdinal(const Variant &V) noexcept; // integer kinds and varBoolean
bool VarIsFloat(const Variant &V) noexcept;   // varSingle, varDouble, varCurrency
// Ordinal or float: like the platform, this counts varBoolean and not varDate.
bool VarIsNumeric(const Variant &V) noexcept;
bool VarIsType(const Variant &V, TVarType Type) noexcept;
bool VarIsType(const Variant &V, std::initializer_list<TVarType> Types) noexcept;
// "Integer", "Null", "Array" ... as used in the conversion messages.
QString VarTypeAsText(TVarType Type);

// A copy converted to the given type (varEmpty and varNull give those values).
Variant VarAsType(const Variant &V, TVarType Type);
// Text of any value, "" for Null and Empty.
QString VarToStr(const Variant &V);
TDateTime VarToDateTime(const Variant &V);

// A one-dimensional array with the bounds given (High = Low - 1 makes it
// empty); elements start as the element type's zero (Empty for varVariant).
Variant VarArrayCreate(int Low, int High, TVarType ElementType = varVariant);
// An array of variants indexed from 0.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant> &Values);
int VarArrayDimCount(const Variant &V) noexcept; // 1 for arrays, 0 otherwise
int VarArrayLowBound(const Variant &V, int Dim = 1);
int VarArrayHighBound(const Variant &V, int Dim = 1);
Variant VarArrayGet(const Variant &A, int Index);
void VarArrayPut(Variant &A, const Variant &Value, int Index);

TVariantRelationship VarCompareValue(const Variant &A, const Variant &B);
bool operator==(const Variant &A, const Variant &B);
inline bool operator!=(const Variant &A, const Variant &B) { return !(A == B); }
bool operator<(const Variant &A, const Variant &B);
bool operator>(const Variant &A, const Variant &B);
inline bool operator<=(const Variant &A, const Variant &B) { return A < B || A == B; }
inline bool operator>=(const Variant &A, const Variant &B) { return A > B || A == B; }

// Qt interop. Empty <-> invalid QVariant, Null <-> QVariant of std::nullptr_t,
// dates <-> QDateTime (local time), arrays <-> QVariantList (the low bound is
// lost: a list becomes an array from 0), Currency -> double; QByteArray is read
// as Windows-1250 text; other Qt types through QVariant's own text conversion.
QVariant VariantToQVariant(const Variant &V);
Variant VariantFromQVariant(const QVariant &V);
