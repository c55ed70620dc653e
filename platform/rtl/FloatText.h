#pragma once
// Numbers to text and back in the platform's manner: FloatToStr's general format
// with 15 significant digits, locale-driven decimal separator, integer parsing
// with "$"/"0x" hexadecimal, and EConvertError with the platform's messages.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <concepts>
#include <cstdint>
#include <type_traits>

// General format: up to 15 significant digits, no trailing zeros; scientific
// ("1E15", "1,5E-7") when the number needs more than 15 integer digits or
// starts more than 4 places after the decimal point; "NAN", "INF", "-INF".
QString FloatToStr(double Value);
QString FloatToStr(double Value, const TFormatSettings &Settings);
// The same general format with Precision (1..17) significant digits; scientific
// when the number needs more than Precision integer digits.
QString FloatToStrGeneral(double Value, int Precision, const TFormatSettings &Settings);

// Reads an optionally signed decimal number with the settings' decimal separator
// and an optional exponent; blanks around it are allowed, thousands separators
// are not. "NAN", "INF" and "-INF" read back what FloatToStr writes.
bool TryStrToFloat(const QString &S, double &Value);
bool TryStrToFloat(const QString &S, double &Value, const TFormatSettings &Settings);
// Raises EConvertError "'S' is not a valid floating point value".
double StrToFloat(const QString &S);
double StrToFloat(const QString &S, const TFormatSettings &Settings);
double StrToFloatDef(const QString &S, double Default);
double StrToFloatDef(const QString &S, double Default, const TFormatSettings &Settings);

template <std::integral T>
  requires(!std::same_as<T, bool>)
QString IntToStr(T Value) {
  if constexpr (std::is_signed_v<T>)
    return QString::number(qint64(Value));
  else
    return QString::number(quint64(Value));
}

// Upper-case hexadecimal of at least Digits digits; negative numbers as their
// two's complement of the argument's width (32 or 64 bits).
QString IntToHex(uint64_t Bits, int Digits);
template <std::integral T>
  requires(!std::same_as<T, bool>)
QString IntToHex(T Value, int Digits) {
  if constexpr (sizeof(T) <= 4)
    return IntToHex(uint64_t(uint32_t(Value)), Digits);
  else
    return IntToHex(uint64_t(Value), Digits);
}

// Decimal, or hexadecimal after "$" or "0x"; optional sign; leading blanks allowed.
// Out-of-range values fail. The raising forms throw EConvertError
// "'S' is not a valid integer value".
bool TryStrToInt(const QString &S, int &Value);
bool TryStrToInt64(const QString &S, int64_t &Value);
int StrToInt(const QString &S);
int64_t StrToInt64(const QString &S);
int StrToIntDef(const QString &S, int Default);
int64_t StrToInt64Def(const QString &S, int64_t Default);
