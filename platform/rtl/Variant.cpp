/*
 * Implements a tagged value whose type code decides which union member is live.
 * TVariantAccess::AsType picks a conversion routine by target type, checks ranges and builds the
 * converted variant; VarAsType and the accessors other than AsString go through it, and comparison
 * uses the same routines. Construction, assignment and destruction keep the code and the live
 * member in step, because a QString or an array must be destroyed exactly once. Array elements are
 * variants themselves, so copying, comparing and the QVariant conversions recurse.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/TextCompare.h"

#include <QDateTime>
#include <QStringList>
#include <cfloat>
#include <cmath>
#include <new>

// Items[0] is the element at index Low. The variant that points here through FArr is the sole
// owner, and ElementType repeats the low part of its type code so that VarArrayPut knows what to
// convert to.
struct Variant::TArray {
  int Low;
  TVarType ElementType;
  std::vector<Variant> Items;
};

namespace {

// Tells whether FStr is the live union member, so copying, moving and destroying depend on it. The
// whole code is compared: an array of strings, varArray | varString = 0x2100, is not a string
// type.
bool IsStrType(TVarType T) { return T == varString || T == varOleStr || T == varUString; }

bool IsIntType(TVarType T) {
  switch (T) {
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
    return true;
  default:
    return false;
  }
}

// The element types VarArrayCreate accepts besides varVariant. Each can be converted from Empty,
// which is how the starting elements are made.
bool IsSimpleType(TVarType T) {
  return IsIntType(T) || IsStrType(T) || T == varSingle || T == varDouble || T == varCurrency || T == varDate ||
         T == varBoolean;
}

struct TIntRange {
  int64_t Min, Max;
};

// Both bounds are inclusive. The default serves varInt64, for which the check in AsType can never
// fail.
TIntRange IntRange(TVarType T) {
  switch (T) {
  case varSmallint:
    return {INT16_MIN, INT16_MAX};
  case varInteger:
    return {INT32_MIN, INT32_MAX};
  case varShortInt:
    return {INT8_MIN, INT8_MAX};
  case varByte:
    return {0, UINT8_MAX};
  case varWord:
    return {0, UINT16_MAX};
  case varLongWord:
    return {0, UINT32_MAX};
  default:
    return {INT64_MIN, INT64_MAX};
  }
}

// [[noreturn]] lets the converters end in this call without returning a value.
[[noreturn]] void RaiseCast(TVarType From, TVarType To) {
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                  .arg(VarTypeAsText(From), VarTypeAsText(To)));
}

[[noreturn]] void RaiseRange(TVarType From, TVarType To) {
  throw EVariantOverflowError(QStringLiteral("Range check error converting variant of type (%1) into type (%2)")
                                  .arg(VarTypeAsText(From), VarTypeAsText(To)));
}

[[noreturn]] void RaiseNotArray() { throw EVariantInvalidArgError(QStringLiteral("Variant is not an array")); }

[[noreturn]] void RaiseBadIndex() {
  throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}

// The range is tested before the cast, since casting an out-of-range double to an integer is
// undefined. nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and
// 3.5 gives 4. Narrower targets are checked later, in AsType.
int64_t RoundToInt64(double D, TVarType From, TVarType To) {
  // 2^63 is exact as a double; NaN fails both tests.
  if (!(D >= -9223372036854775808.0 && D < 9223372036854775808.0))
    RaiseRange(From, To);
  return static_cast<int64_t>(std::nearbyint(D));
}

// Dates written by other programs and by SQL: yyyy-mm-dd, optionally with a
// time after a blank or "T".
bool TryIsoToDateTime(const QString &Text, TDateTime &Value) {
  QString T = Text.trimmed();
  // Index 10 is just past a yyyy-mm-dd date. A blank there becomes "T" so that both spellings take
  // the same ISO parse. Text without a time goes to the date-only parse below and gets midnight.
  // Value is written only on success.
  if (T.size() > 10 && (T[10] == u' ' || T[10] == u'T')) {
    T[10] = u'T';
    const QDateTime D = QDateTime::fromString(T, Qt::ISODateWithMs);
    if (!D.isValid())
      return false;
    Value = QDateTimeToDateTime(D);
    return true;
  }
  const QDate D = QDate::fromString(T, Qt::ISODate);
  if (!D.isValid())
    return false;
  Value = QDateTimeToDateTime(QDateTime(D, QTime(0, 0)));
  return true;
}

} // namespace

// Reaches into the union for the conversion and comparison routines.
class TVariantAccess {
public:
  // Does not check the result against a narrower To; AsType does that. For varByte the text "300"
  // returns 300 here and is refused there. Null and arrays match nothing and reach RaiseCast.
  static int64_t ToInt64(const Variant &V, TVarType To) {
    switch (V.FType) {
    case varEmpty:
      return 0;
    case varBoolean:
      return V.FInt ? -1 : 0;
    case varCurrency:
      return Currency::FromScaled(V.FInt).Round();
    case varSingle:
      return RoundToInt64(V.FSgl, V.FType, To);
    case varDouble:
    case varDate:
      return RoundToInt64(V.FDbl, V.FType, To);
    default:
      break;
    }
    if (IsIntType(V.FType))
      return V.FInt;
    if (IsStrType(V.FType)) {
      int64_t I;
      // Whole numbers are tried first, because a double holds every integer exactly only up to
      // 2^53 and longer ones could change on the way through TryStrToFloat.
      if (TryStrToInt64(V.FStr, I))
        return I;
      double D;
      if (TryStrToFloat(V.FStr, D))
        return RoundToInt64(D, V.FType, To);
    }
    RaiseCast(V.Type(), To);
  }

  static double ToDouble(const Variant &V, TVarType To) {
    switch (V.FType) {
    case varEmpty:
      return 0;
    case varBoolean:
      return V.FInt ? -1 : 0;
    case varCurrency:
      return Currency::FromScaled(V.FInt).ToDouble();
    case varSingle:
      return V.FSgl;
    case varDouble:
    case varDate:
      return V.FDbl;
    default:
      break;
    }
    if (IsIntType(V.FType))
      return double(V.FInt);
    if (IsStrType(V.FType)) {
      double D;
      if (TryStrToFloat(V.FStr, D))
        return D;
    }
    RaiseCast(V.Type(), To);
  }

  static Currency ToCurrency(const Variant &V) {
    Currency C;
    if (V.FType == varCurrency)
      return Currency::FromScaled(V.FInt);
    if (IsIntType(V.FType) || V.FType == varBoolean || V.FType == varEmpty) {
      if (!Currency::TryFromInt64(ToInt64(V, varCurrency), C))
        RaiseRange(V.FType, varCurrency);
      return C;
    }
    if (!Currency::TryFromDouble(ToDouble(V, varCurrency), C))
      RaiseRange(V.FType, varCurrency);
    return C;
  }

  // For text the two words are tried before a number. Currency is tested on its stored scaled
  // integer, so an amount below one unit still counts as True, where rounding to a whole number
  // first could give 0.
  static bool ToBool(const Variant &V) {
    if (V.FType == varBoolean)
      return V.FInt != 0;
    if (IsStrType(V.FType)) {
      if (SameText(V.FStr, QStringLiteral("True")))
        return true;
      if (SameText(V.FStr, QStringLiteral("False")))
        return false;
      double D;
      if (TryStrToFloat(V.FStr, D))
        return D != 0;
      RaiseCast(V.FType, varBoolean);
    }
    if (V.FType == varCurrency || IsIntType(V.FType))
      return V.FInt != 0;
    return ToDouble(V, varBoolean) != 0;
  }

  static TDateTime ToDate(const Variant &V) {
    if (IsStrType(V.FType)) {
      TDateTime D;
      // The order decides how a text that both parsers accept is read: TryStrToDateTime wins, and
      // the ISO form is only a fallback.
      if (TryStrToDateTime(V.FStr, D) || TryIsoToDateTime(V.FStr, D))
        return D;
      RaiseCast(V.FType, varDate);
    }
    return ToDouble(V, varDate);
  }

  static QString ToString(const Variant &V, TVarType To) {
    switch (V.FType) {
    case varEmpty:
      return QString();
    case varBoolean:
      return V.FInt ? QStringLiteral("True") : QStringLiteral("False");
    case varCurrency:
      return CurrToStr(Currency::FromScaled(V.FInt));
    case varSingle:
      return FloatToStr(double(V.FSgl));
    case varDouble:
      return FloatToStr(V.FDbl);
    case varDate:
      return DateTimeToStr(V.FDbl);
    default:
      break;
    }
    if (IsIntType(V.FType))
      return IntToStr(V.FInt);
    if (IsStrType(V.FType))
      return V.FStr;
    RaiseCast(V.Type(), To);
  }

  // The order of tests matters. A value already of type T is copied, which is how an array passes
  // when asked for its own code. Null is then refused for every target but Empty, Null and
  // Variant. The result carries the tag T, except that varVariant keeps the source's own, so
  // callers may read the union member belonging to T directly.
  static Variant AsType(const Variant &V, TVarType T) {
    if (V.Type() == T)
      return V;
    if (V.FType == varNull && T != varEmpty && T != varNull && T != varVariant)
      RaiseCast(varNull, T);
    if (IsIntType(T)) {
      const int64_t I = ToInt64(V, T);
      // FInt holds 64 bits for every integer kind, so the width is enforced only here: for varByte
      // 255 passes, while 256 and -1 raise.
      const TIntRange R = IntRange(T);
      if (I < R.Min || I > R.Max)
        RaiseRange(V.FType, T);
      Variant Result;
      Result.FType = T;
      Result.FInt = I;
      return Result;
    }
    if (IsStrType(T)) {
      // The constructor tags the text varString. Changing the tag to another string kind is sound
      // because all three keep their text in FStr, so the destructor still releases it.
      Variant Result(ToString(V, T));
      Result.FType = T;
      return Result;
    }
    switch (T) {
    case varEmpty:
      return Variant();
    case varNull:
      return Variant::Null();
    case varVariant:
      return V;
    case varSingle: {
      const double D = ToDouble(V, T);
      // Only finite values can be out of range: 1e39 exceeds FLT_MAX and raises, while infinity
      // and NaN exist as floats and pass.
      if (std::isfinite(D) && std::fabs(D) > FLT_MAX)
        RaiseRange(V.FType, T);
      return Variant(float(D));
    }
    case varDouble:
      return Variant(ToDouble(V, T));
    case varCurrency:
      return Variant(ToCurrency(V));
    case varDate:
      return Variant::FromDate(ToDate(V));
    case varBoolean:
      return Variant(ToBool(V));
    default:
      RaiseCast(V.Type(), T);
    }
  }

  // Both overloads check the tag before FArr is touched, since for other kinds the same bytes hold
  // a number or a string and not a pointer.
  static const Variant::TArray &Array(const Variant &V) {
    if (!(V.FType & varArray))
      RaiseNotArray();
    return *V.FArr;
  }

  static Variant::TArray &Array(Variant &V) {
    if (!(V.FType & varArray))
      RaiseNotArray();
    return *V.FArr;
  }

  // The tag is set last: if the allocation throws, R is still Empty and its destructor has nothing
  // to release.
  static Variant MakeArray(int Low, TVarType ElementType, std::vector<Variant> Items) {
    Variant R;
    R.FArr = new Variant::TArray{Low, ElementType, std::move(Items)};
    R.FType = varArray | ElementType;
    return R;
  }

  // Special kinds are settled before general ones, so the final double comparison sees neither
  // Null, text nor arrays. A text that cannot be converted raises from here, also when it is an
  // array element.
  static TVariantRelationship Compare(const Variant &A, const Variant &B) {
    const TVarType TA = A.FType, TB = B.FType;
    if (TA == varEmpty || TB == varEmpty || TA == varNull || TB == varNull)
      return TA == TB ? vrEqual : vrNotEqual;
    if ((TA | TB) & varArray) {
      if (!(TA & varArray) || !(TB & varArray) || A.FArr->Low != B.FArr->Low ||
          A.FArr->Items.size() != B.FArr->Items.size())
        return vrNotEqual;
      for (size_t I = 0; I < A.FArr->Items.size(); ++I)
        if (Compare(A.FArr->Items[I], B.FArr->Items[I]) != vrEqual)
          return vrNotEqual;
      return vrEqual;
    }
    if (IsStrType(TA) && IsStrType(TB))
      return Order(WideCompareStr(A.FStr, B.FStr), 0);
    if (IsStrType(TA) || IsStrType(TB)) {
      // The text takes the other side's kind: date, boolean or number.
      const Variant &Other = IsStrType(TA) ? B : A;
      // After the conversion neither side is text, so the recursion goes one level deep. "10"
      // against the integer 9 becomes 10.0 and is greater.
      const TVarType To = Other.FType == varDate || Other.FType == varBoolean ? Other.FType : varDouble;
      return IsStrType(TA) ? Compare(AsType(A, To), B) : Compare(A, AsType(B, To));
    }
    // The stored 0 and 1 order False before True. Through ToInt64 True would be -1 and the order
    // would turn round.
    if (TA == varBoolean && TB == varBoolean)
      return Order(A.FInt, B.FInt);
    // Amounts share one scale, so their stored integers compare exactly. The next test likewise
    // keeps integers out of double, where different values above 2^53 could come out equal.
    if (TA == varCurrency && TB == varCurrency)
      return Order(A.FInt, B.FInt);
    if ((IsIntType(TA) || TA == varBoolean) && (IsIntType(TB) || TB == varBoolean))
      return Order(ToInt64(A, varInt64), ToInt64(B, varInt64));
    const double DA = ToDouble(A, varDouble), DB = ToDouble(B, varDouble);
    if (DA < DB)
      return vrLessThan;
    if (DA > DB)
      return vrGreaterThan;
    return DA == DB ? vrEqual : vrNotEqual; // NaN is not ordered
  }

private:
  // Values that are not ordered would come out as equal, so the comparison of doubles, which may
  // meet NaN, does not use this.
  template <typename T> static TVariantRelationship Order(T X, T Y) {
    return X < Y ? vrLessThan : (Y < X ? vrGreaterThan : vrEqual);
  }
};

// ---- Variant ------------------------------------------------------------------

Variant Variant::FromDate(TDateTime Value) noexcept {
  // The constructor makes a varDouble; changing the tag is enough because dates also live in FDbl.
  Variant R(Value);
  R.FType = varDate;
  return R;
}

Variant Variant::Null() noexcept {
  Variant R;
  R.FType = varNull;
  return R;
}

// FStr is raw memory until placement new builds a string in it, so it cannot simply be assigned.
// An array is copied with all its elements, giving each variant its own TArray. The last branch
// copies the integer slot, which overlays the double and the float.
Variant::Variant(const Variant &Other) : FType(Other.FType) {
  if (IsStrType(FType))
    new (&FStr) QString(Other.FStr);
  else if (FType & varArray)
    FArr = new TArray(*Other.FArr);
  else
    FInt = Other.FInt;
}

Variant::Variant(Variant &&Other) noexcept : FType(Other.FType) {
  if (IsStrType(FType)) {
    new (&FStr) QString(std::move(Other.FStr));
    // The emptied string must be destroyed here: once Other is tagged Empty, its own destructor no
    // longer touches FStr.
    Other.FStr.~QString();
  } else {
    FInt = Other.FInt; // also carries the array pointer
  }
  Other.FType = varEmpty;
  Other.FInt = 0;
}

Variant &Variant::operator=(const Variant &Other) {
  // The copy is finished before the old value goes. If copying throws, this variant is unchanged,
  // and A = A[0] works although the element lives in the array being replaced.
  if (this != &Other)
    *this = Variant(Other);
  return *this;
}

Variant &Variant::operator=(Variant &&Other) noexcept {
  if (this != &Other) {
    // The live member may change kind, so the old value is destroyed and the new one built in the
    // same place. Without the self test the source would be destroyed before it is read. The move
    // constructor cannot throw, so the variant is never left half built.
    this->~Variant();
    new (this) Variant(std::move(Other));
  }
  return *this;
}

Variant::~Variant() {
  if (IsStrType(FType))
    FStr.~QString();
  else if (FType & varArray)
    delete FArr;
}

QString Variant::AsString() const {
  if (FType == varNull)
    RaiseCast(varNull, varString);
  return TVariantAccess::ToString(*this, varString);
}

// AsType returns a temporary tagged varDouble, so FDbl is its live member. The accessors below
// that call AsType rely on the same rule, each reading the member of its own target type.
double Variant::AsDouble() const { return TVariantAccess::AsType(*this, varDouble).FDbl; }

int Variant::AsInteger() const { return int(TVariantAccess::AsType(*this, varInteger).FInt); }

int64_t Variant::AsInt64() const {
  // Every integer kind fits in int64_t, so neither a range check nor a temporary is needed.
  if (IsIntType(FType))
    return FInt;
  return TVariantAccess::AsType(*this, varInt64).FInt;
}

bool Variant::AsBoolean() const { return TVariantAccess::AsType(*this, varBoolean).FInt != 0; }

TDateTime Variant::AsDateTime() const { return TVariantAccess::AsType(*this, varDate).FDbl; }

Currency Variant::AsCurrency() const { return Currency::FromScaled(TVariantAccess::AsType(*this, varCurrency).FInt); }

const Variant &Variant::operator[](int Index) const {
  const TArray &A = TVariantAccess::Array(*this);
  // Widened to 64 bits so that the subtraction cannot overflow, as with Index 2147483647 and Low
  // -1. With Low 5, Index 7 gives slot 2.
  const int64_t I = int64_t(Index) - A.Low;
  if (I < 0 || I >= int64_t(A.Items.size()))
    RaiseBadIndex();
  return A.Items[size_t(I)];
}

Variant &Variant::operator[](int Index) {
  // Uses the const version for its checks; the cast only gives back the write access this variant
  // already grants.
  return const_cast<Variant &>(static_cast<const Variant &>(*this)[Index]);
}

// ---- free functions -----------------------------------------------------------

TVarType VarType(const Variant &V) noexcept { return V.Type(); }
bool VarIsNull(const Variant &V) noexcept { return V.Type() == varNull; }
bool VarIsEmpty(const Variant &V) noexcept { return V.Type() == varEmpty; }
bool VarIsClear(const Variant &V) noexcept { return V.Type() == varEmpty; }
bool VarIsArray(const Variant &V) noexcept { return (V.Type() & varArray) != 0; }
bool VarIsStr(const Variant &V) noexcept { return IsStrType(V.Type()); }
bool VarIsOrdinal(const Variant &V) noexcept { return IsIntType(V.Type()) || V.Type() == varBoolean; }

bool VarIsFloat(const Variant &V) noexcept {
  const TVarType T = V.Type();
  return T == varSingle || T == varDouble || T == varCurrency;
}

bool VarIsNumeric(const Variant &V) noexcept { return VarIsOrdinal(V) || VarIsFloat(V); }
bool VarIsType(const Variant &V, TVarType Type) noexcept { return V.Type() == Type; }

bool VarIsType(const Variant &V, std::initializer_list<TVarType> Types) noexcept {
  for (TVarType T : Types)
    if (V.Type() == T)
      return true;
  return false;
}

// The array bit is tested first, since a code such as 0x2003 matches no case below. An unlisted
// code is shown as four hexadecimal digits: 0x000D gives "$000D".
QString VarTypeAsText(TVarType Type) {
  if (Type & varArray)
    return QStringLiteral("Array");
  switch (Type) {
  case varEmpty: return QStringLiteral("Empty");
  case varNull: return QStringLiteral("Null");
  case varSmallint: return QStringLiteral("Smallint");
  case varInteger: return QStringLiteral("Integer");
  case varSingle: return QStringLiteral("Single");
  case varDouble: return QStringLiteral("Double");
  case varCurrency: return QStringLiteral("Currency");
  case varDate: return QStringLiteral("Date");
  case varOleStr: return QStringLiteral("OleStr");
  case varBoolean: return QStringLiteral("Boolean");
  case varVariant: return QStringLiteral("Variant");
  case varShortInt: return QStringLiteral("ShortInt");
  case varByte: return QStringLiteral("Byte");
  case varWord: return QStringLiteral("Word");
  case varLongWord: return QStringLiteral("LongWord");
  case varInt64: return QStringLiteral("Int64");
  case varString: return QStringLiteral("String");
  case varUString: return QStringLiteral("UnicodeString");
  default: return QStringLiteral("$%1").arg(Type, 4, 16, QLatin1Char('0')).toUpper();
  }
}

Variant VarAsType(const Variant &V, TVarType Type) { return TVariantAccess::AsType(V, Type); }

QString VarToStr(const Variant &V) {
  if (V.Type() == varNull)
    return QString();
  return V.AsString();
}

TDateTime VarToDateTime(const Variant &V) { return V.AsDateTime(); }

Variant VarArrayCreate(int Low, int High, TVarType ElementType) {
  // The sums are done in 64 bits because Low - 1 would overflow an int at -2147483648. Bounds 1
  // and 3 give 3 - 1 + 1 = 3 elements, and High = Low - 1 gives none.
  if (int64_t(High) < int64_t(Low) - 1 || (ElementType != varVariant && !IsSimpleType(ElementType)))
    throw EVariantInvalidArgError(QStringLiteral("Invalid argument"));
  // Converting Empty yields the zero already tagged with ElementType, so elements have the
  // declared type before anything is put in them.
  const Variant Zero = ElementType == varVariant ? Variant() : VarAsType(Variant(), ElementType);
  return TVariantAccess::MakeArray(Low, ElementType, std::vector<Variant>(size_t(int64_t(High) - Low + 1), Zero));
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
  return TVariantAccess::MakeArray(0, varVariant, std::vector<Variant>(Values));
}

Variant VarArrayOf(const std::vector<Variant> &Values) { return TVariantAccess::MakeArray(0, varVariant, Values); }

int VarArrayDimCount(const Variant &V) noexcept { return VarIsArray(V) ? 1 : 0; }

int VarArrayLowBound(const Variant &V, int Dim) {
  const auto &A = TVariantAccess::Array(V);
  if (Dim != 1)
    RaiseBadIndex();
  return A.Low;
}

int VarArrayHighBound(const Variant &V, int Dim) {
  const auto &A = TVariantAccess::Array(V);
  if (Dim != 1)
    RaiseBadIndex();
  // Low 1 with three elements gives 3. An empty array gives Low - 1, so a loop from the low to the
  // high bound does not run.
  return A.Low + int(A.Items.size()) - 1;
}

Variant VarArrayGet(const Variant &A, int Index) { return A[Index]; }

// The array and the index are checked before Value is converted, and the assignment comes last, so
// a failed conversion leaves the old element in place.
void VarArrayPut(Variant &A, const Variant &Value, int Index) {
  const TVarType ElementType = TVariantAccess::Array(A).ElementType;
  Variant &Slot = A[Index];
  Slot = ElementType == varVariant ? Value : VarAsType(Value, ElementType);
}

TVariantRelationship VarCompareValue(const Variant &A, const Variant &B) { return TVariantAccess::Compare(A, B); }
// These operators pass on conversion errors: comparing "abc" with 1 throws instead of giving
// false. Between Null and a value that is not Null, all three are false.
bool operator==(const Variant &A, const Variant &B) { return VarCompareValue(A, B) == vrEqual; }
bool operator<(const Variant &A, const Variant &B) { return VarCompareValue(A, B) == vrLessThan; }
bool operator>(const Variant &A, const Variant &B) { return VarCompareValue(A, B) == vrGreaterThan; }

// ---- Qt interop ---------------------------------------------------------------

QVariant VariantToQVariant(const Variant &V) {
  const TVarType T = V.Type();
  if (T & varArray) {
    QVariantList L;
    // Uses the array's own bounds, so any low bound works. Nested arrays become nested lists
    // through the recursion.
    for (int I = VarArrayLowBound(V), H = VarArrayHighBound(V); I <= H; ++I)
      L.append(VariantToQVariant(V[I]));
    return L;
  }
  switch (T) {
  case varEmpty:
    return QVariant();
  case varNull:
    return QVariant::fromValue(nullptr);
  case varLongWord:
    // Kept unsigned, because a varLongWord above 2147483647 does not fit an int. The narrower
    // kinds fall to the default branch, where int holds them all.
    return QVariant(uint(V.AsInt64()));
  case varInt64:
    return QVariant(qlonglong(V.AsInt64()));
  case varSingle:
    return QVariant(float(V.AsDouble()));
  case varDouble:
  case varCurrency:
    return QVariant(V.AsDouble());
  case varDate:
    return QVariant(DateTimeToQDateTime(V.AsDateTime()));
  case varBoolean:
    return QVariant(V.AsBoolean());
  default:
    if (IsIntType(T))
      return QVariant(int(V.AsInt64()));
    return QVariant(V.AsString());
  }
}

Variant VariantFromQVariant(const QVariant &V) {
  if (!V.isValid())
    return Variant();
  switch (V.typeId()) {
  case QMetaType::Nullptr:
    return Variant::Null();
  case QMetaType::Bool:
    return Variant(V.toBool());
  // The small integer types all widen to varInteger, so a varByte sent through a QVariant comes
  // back as varInteger.
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::Char:
    return Variant(V.toInt());
  case QMetaType::UInt:
    return Variant(V.toUInt());
  case QMetaType::LongLong:
  case QMetaType::Long:
    return Variant(qlonglong(V.toLongLong()));
  case QMetaType::ULongLong:
  case QMetaType::ULong: {
    const qulonglong U = V.toULongLong();
    // Variant has no unsigned 64-bit kind. Values above 9223372036854775807 become a varDouble and
    // may lose their lowest digits.
    return U <= qulonglong(INT64_MAX) ? Variant(qlonglong(U)) : Variant(double(U));
  }
  case QMetaType::Float:
    return Variant(V.toFloat());
  case QMetaType::Double:
    return Variant(V.toDouble());
  case QMetaType::QString:
    return Variant(V.toString());
  case QMetaType::QByteArray:
    return Variant(AnsiToWide(V.toByteArray()));
  case QMetaType::QDateTime:
    return Variant::FromDate(QDateTimeToDateTime(V.toDateTime()));
  case QMetaType::QDate:
    return Variant::FromDate(QDateTimeToDateTime(QDateTime(V.toDate(), QTime(0, 0))));
  case QMetaType::QTime:
    // A time alone becomes the fraction of a day since midnight, with no day part.
    return Variant::FromDate(V.toTime().msecsSinceStartOfDay() / MSecsPerDay);
  case QMetaType::QVariantList:
  case QMetaType::QStringList: {
    std::vector<Variant> Items;
    // toList also turns a QStringList into QVariants, so both list types share this loop and each
    // string becomes a varString element.
    for (const QVariant &Item : V.toList())
      Items.push_back(VariantFromQVariant(Item));
    return VarArrayOf(Items);
  }
  default:
    // The last resort for types without a case. One that has no text form raises instead of
    // turning into Empty unnoticed.
    if (V.canConvert<QString>())
      return Variant(V.toString());
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (Variant)").arg(QString::fromLatin1(V.typeName())));
  }
}
