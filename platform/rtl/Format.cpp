/*
 * Turns a format string and a list of typed arguments into one text. The Format overloads all end
 * in a TFormatter, whose Run copies plain text and leaves each "%" to Specifier; that parses the
 * optional parts, fetches an argument and pads what Convert makes of it. Fixed, currency and
 * exponent forms go through a TFloatDecimal, whose digits the Append helpers lay out with the
 * separators of the given settings. The parsing steps share one text position and one argument
 * index, so the order in which they consume input matters.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Kinds that are not text give an empty string, as does a null C string. A Char argument keeps its
// UTF-16 unit in FInt.
QString TFormatArg::AsText() const {
  switch (FKind) {
  case TKind::String:
    return *FString;
  case TKind::CString:
    return FCString ? QString::fromUtf8(FCString) : QString();
  case TKind::Char:
    return QString(QChar(char16_t(FInt)));
  default:
    return QString();
  }
}

namespace {

// Widths and precisions above this are taken as a malformed format rather than
// as a request for megabytes of blanks.
constexpr int MaxWidth = 1 << 20;
// Decimals and significant digits beyond these add only zeros.
constexpr int MaxDecimals = 18;

// The message is filled by a single arg() call, so a "%1" inside Fmt is printed as it stands; a
// second chained call could replace it. Being noreturn, it lets Convert end in a raising default
// with no return value.
[[noreturn]] void RaiseInvalid(const QString &Fmt) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Fmt));
}

[[noreturn]] void RaiseMissing(const QString &Fmt) {
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(Fmt));
}

// A zero or negative Count adds nothing, so callers can pass the plain difference of wanted and
// actual length.
void AppendPadded(QString &Out, QChar Pad, int Count) {
  if (Count > 0)
    Out.append(QString(Count, Pad));
}

// Digits of D in scientific form: Precision significant digits, "E", sign, at least three exponent digits.
void AppendExponentForm(QString &Out, const TFloatDecimal &D, int Precision, const TFormatSettings &S) {
  Out += QLatin1Char(D.DigitAt(0));
  if (Precision > 1) {
    Out += S.DecimalSeparator;
    for (int I = 1; I < Precision; ++I)
      Out += QLatin1Char(D.DigitAt(I));
  }
  // D reads as 0.ddd times ten to the power Exponent, so moving one digit before the separator
  // lowers it by one: 1234.5 has Exponent 4 and prints E+003.
  const int Exp = D.IsZero() ? 0 : D.Exponent - 1;
  Out += QLatin1Char('E');
  Out += QLatin1Char(Exp < 0 ? '-' : '+');
  const QString Digits = QString::number(std::abs(Exp));
  AppendPadded(Out, QLatin1Char('0'), 3 - int(Digits.size()));
  Out += Digits;
}

QString ExponentText(double V, int Precision, const TFormatSettings &S) {
  const TFloatDecimal D = FloatToDecimal(V, Precision);
  QString Out;
  // A negative zero prints without its sign.
  if (D.Negative && !D.IsZero())
    Out += QLatin1Char('-');
  AppendExponentForm(Out, D, Precision, S);
  return Out;
}

// Unsigned fixed-point digits of D with Decimals decimals, grouped when Thousands.
void AppendFixedDigits(QString &Out, const TFloatDecimal &D, int Decimals, bool Thousands, const TFormatSettings &S) {
  // Values below one have an Exponent of zero or less and so no integer digits; a single "0"
  // stands in for them.
  const int IntDigits = D.IsZero() ? 0 : std::max(D.Exponent, 0);
  if (IntDigits == 0)
    Out += QLatin1Char('0');
  // P counts positions from the units, so a separator follows a digit when a multiple of three
  // digits is still to come: for 1234567 after P = 7 and P = 4.
  for (int P = IntDigits; P >= 1; --P) {
    Out += QLatin1Char(D.DigitAt(D.Exponent - P));
    if (Thousands && P > 1 && (P - 1) % 3 == 0)
      Out += S.ThousandSeparator;
  }
  if (Decimals > 0) {
    Out += S.DecimalSeparator;
    // Relies on DigitAt giving '0' outside the stored digits: 0.05 has the digit 5 and Exponent
    // -1, so the first decimal asks for index -1 and the second for index 0.
    for (int F = 0; F < Decimals; ++F)
      Out += QLatin1Char(D.DigitAt(D.Exponent + F));
  }
}

// %f and %n; numbers with more integer digits than a double shows go to the exponent form.
QString FixedText(double V, int Decimals, bool Thousands, const TFormatSettings &S) {
  const TFloatDecimal D = FloatToDecimal(V, FloatDisplayPrecision, Decimals);
  // Infinities and NaN have no digits to lay out, so they leave before Exponent is used.
  if (D.Kind != TFloatDecimal::TKind::Finite)
    return FloatToStr(V, S);
  if (D.Exponent > FloatDisplayPrecision)
    return ExponentText(V, FloatDisplayPrecision, S);
  QString Out;
  if (D.Negative)
    Out += QLatin1Char('-');
  AppendFixedDigits(Out, D, Decimals, Thousands, S);
  return Out;
}

// %m: the settings' currency string placed by CurrencyFormat / NegCurrFormat.
QString CurrencyText(double V, int Decimals, const TFormatSettings &S) {
  // Same steps as in FixedText, so a value shows the same digits under %m and %n for equal
  // decimals; here grouping is always on.
  const TFloatDecimal D = FloatToDecimal(V, FloatDisplayPrecision, Decimals);
  if (D.Kind != TFloatDecimal::TKind::Finite)
    return FloatToStr(V, S);
  if (D.Exponent > FloatDisplayPrecision)
    return ExponentText(V, FloatDisplayPrecision, S);
  // N carries no sign; the minus or the brackets come from the pattern chosen below.
  QString N;
  AppendFixedDigits(N, D, Decimals, true, S);
  const QString &C = S.CurrencyString;
  if (!D.Negative) {
    // The Polish settings use 3, "5,00 zł"; 0 and unlisted numbers put the currency string
    // directly in front, "$5.00".
    switch (S.CurrencyFormat) {
    case 1:
      return N + C;
    case 2:
      return C + QLatin1Char(' ') + N;
    case 3:
      return N + QLatin1Char(' ') + C;
    default:
      return C + N;
    }
  }
  const QString M = QStringLiteral("-");
  const QString Sp = QStringLiteral(" ");
  // The Polish 8 gives "-5,00 zł"; 0 and unlisted numbers get the brackets of the default,
  // "($5.00)".
  switch (S.NegCurrFormat) {
  case 1:
    return M + C + N;
  case 2:
    return C + M + N;
  case 3:
    return C + N + M;
  case 4:
    return QLatin1Char('(') + N + C + QLatin1Char(')');
  case 5:
    return M + N + C;
  case 6:
    return N + M + C;
  case 7:
    return N + C + M;
  case 8:
    return M + N + Sp + C;
  case 9:
    return M + C + Sp + N;
  case 10:
    return N + Sp + C + M;
  case 11:
    return C + Sp + N + M;
  case 12:
    return C + Sp + M + N;
  case 13:
    return N + M + Sp + C;
  case 14:
    return QLatin1Char('(') + C + Sp + N + QLatin1Char(')');
  case 15:
    return QLatin1Char('(') + N + Sp + C + QLatin1Char(')');
  default:
    return QLatin1Char('(') + C + N + QLatin1Char(')');
  }
}

// Walks one format string; every specifier appends its text to FOut.
class TFormatter {
public:
  // Fmt and Settings are kept by reference and Args as a view, so all three must outlive the
  // object.
  TFormatter(const QString &Fmt, std::span<const TFormatArg> Args, const TFormatSettings &Settings)
      : FFmt(Fmt), FArgs(Args), FSettings(Settings) {}

  // Meant for one call per object, since FOut and FArgIndex are not reset.
  QString Run() {
    FOut.reserve(FFmt.size() + 16 * qsizetype(FArgs.size()));
    const qsizetype N = FFmt.size();
    // Start of the plain text not yet copied; it is appended in one piece at the next "%" or at
    // the end.
    qsizetype Literal = 0;
    for (FPos = 0; FPos < N;) {
      if (FFmt[FPos] != QLatin1Char('%')) {
        ++FPos;
        continue;
      }
      FOut += QStringView(FFmt).mid(Literal, FPos - Literal);
      ++FPos;
      if (FPos < N && FFmt[FPos] == QLatin1Char('%')) {
        FOut += QLatin1Char('%');
        ++FPos;
      } else {
        Specifier();
      }
      Literal = FPos;
    }
    FOut += QStringView(FFmt).mid(Literal);
    return FOut;
  }

private:
  bool AtDigitOrStar() const {
    if (FPos >= FFmt.size())
      return false;
    const char16_t C = FFmt[FPos].unicode();
    return (C >= u'0' && C <= u'9') || C == u'*';
  }

  // A decimal number or "*" (the next argument, which must be an integer).
  int64_t NumberOrStar() {
    // Callers check AtDigitOrStar first, because FFmt[FPos] is read here without a bounds test.
    if (FFmt[FPos] == QLatin1Char('*')) {
      ++FPos;
      const TFormatArg &A = NextArg();
      if (!A.IsInteger())
        RaiseInvalid(FFmt);
      return A.AsInt64();
    }
    int64_t V = 0;
    while (FPos < FFmt.size() && FFmt[FPos] >= QLatin1Char('0') && FFmt[FPos] <= QLatin1Char('9')) {
      V = V * 10 + (FFmt[FPos].unicode() - u'0');
      // Testing after each digit keeps V far from overflow however long the digit run is. The
      // limit holds for an index too.
      if (V > MaxWidth)
        RaiseInvalid(FFmt);
      ++FPos;
    }
    return V;
  }

  // Steps on after each use, so an index also moves the specifiers after it: following "%2:s", a
  // plain "%s" takes argument 3. The test for negatives is needed because "%*:" sets the index
  // from an argument.
  const TFormatArg &NextArg() {
    if (FArgIndex < 0 || FArgIndex >= int64_t(FArgs.size()))
      RaiseMissing(FFmt);
    return FArgs[size_t(FArgIndex++)];
  }

  void Specifier() {
    bool Left = false, HasWidth = false;
    // Prec -1 means "not given"; a negative precision from "*" is treated the same way.
    int64_t Width = 0, Prec = -1;
    if (AtDigitOrStar()) {
      // The number may be an index or a width, and only a ':' after it tells which. Once it is a
      // width, '-' is no longer looked for, so "%5-d" ends up with the type '-', which Convert
      // rejects.
      const int64_t A = NumberOrStar();
      if (FPos < FFmt.size() && FFmt[FPos] == QLatin1Char(':')) {
        ++FPos;
        FArgIndex = A;
      } else {
        Width = A;
        HasWidth = true;
      }
    }
    if (!HasWidth) {
      if (FPos < FFmt.size() && FFmt[FPos] == QLatin1Char('-')) {
        Left = true;
        ++FPos;
      }
      if (AtDigitOrStar())
        Width = NumberOrStar();
    }
    if (FPos < FFmt.size() && FFmt[FPos] == QLatin1Char('.')) {
      ++FPos;
      if (!AtDigitOrStar())
        RaiseInvalid(FFmt);
      Prec = NumberOrStar();
    }
    if (FPos >= FFmt.size())
      RaiseInvalid(FFmt);
    const char16_t Type = FFmt[FPos++].toLower().unicode();
    // Literal numbers are limited already, but values from "*" arrive unchecked. This must come
    // before the negation below and before Convert narrows Prec to int.
    if (Width < -MaxWidth || Width > MaxWidth || Prec > MaxWidth)
      RaiseInvalid(FFmt);
    if (Width < 0) {
      // A negative width from "*" left-justifies, as in C.
      Left = true;
      Width = -Width;
    }
    // Taken after any "*" values, so the arguments of "%*.*f" run width, precision, value.
    const TFormatArg &A = NextArg();
    const QString Text = Convert(Type, A, Prec);
    // Text longer than Width is kept whole.
    const int Pad = int(std::max<int64_t>(Width - Text.size(), 0));
    if (!Left)
      AppendPadded(FOut, QLatin1Char(' '), Pad);
    FOut += Text;
    if (Left)
      AppendPadded(FOut, QLatin1Char(' '), Pad);
  }

  QString Convert(char16_t Type, const TFormatArg &A, int64_t Prec) {
    switch (Type) {
    case u'd':
    case u'u':
    case u'x': {
      if (!A.IsInteger())
        RaiseInvalid(FFmt);
      // An int argument counts as 32 bits: %x of int -1 gives FFFFFFFF, of a 64-bit -1 sixteen
      // F's.
      const bool Narrow = A.Kind() == TFormatArg::TKind::Int;
      const int64_t V = A.AsInt64();
      QString Digits;
      bool Negative = false;
      if (Type == u'd') {
        Negative = V < 0;
        // Unsigned subtraction yields the magnitude even of the lowest int64_t, whose plain
        // negation would overflow.
        Digits = QString::number(Negative ? 0 - uint64_t(V) : uint64_t(V));
      } else {
        // Unsigned and hexadecimal see the bit pattern of the argument's width.
        const uint64_t U = Narrow ? uint64_t(uint32_t(V)) : uint64_t(V);
        Digits = Type == u'u' ? QString::number(U) : QString::number(U, 16).toUpper();
      }
      QString Out;
      if (Negative)
        Out += QLatin1Char('-');
      // Precision is a minimum number of digits, not counting the sign: "%.5d" of -42 gives
      // "-00042".
      AppendPadded(Out, QLatin1Char('0'), int(Prec - Digits.size()));
      return Out + Digits;
    }
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm': {
      if (A.Kind() != TFormatArg::TKind::Double)
        RaiseInvalid(FFmt);
      const double V = A.AsDouble();
      switch (Type) {
      // Precision counts all significant digits here, so "%.3e" of 1234.5 gives "1.23E+003" with a
      // "." separator; 0 is raised to 1.
      case u'e':
        // Digits past the 17 a double holds print as zeros.
        return std::isfinite(V) ? ExponentText(V, Prec < 0 ? FloatDisplayPrecision : std::clamp<int>(int(Prec), 1, MaxDecimals), FSettings)
                                : FloatToStr(V, FSettings);
      case u'g':
        return FloatToStrGeneral(V, Prec < 0 ? FloatDisplayPrecision : std::clamp<int>(int(Prec), 1, 17), FSettings);
      // For %m, %f and %n precision counts decimals, so 0 is valid and drops the separator.
      case u'm':
        return CurrencyText(V, Prec < 0 ? FSettings.CurrencyDecimals : std::min<int>(int(Prec), MaxDecimals), FSettings);
      default:
        return FixedText(V, Prec < 0 ? 2 : std::min<int>(int(Prec), MaxDecimals), Type == u'n', FSettings);
      }
    }
    case u's': {
      if (!A.IsText())
        RaiseInvalid(FFmt);
      // Precision is a maximum length in UTF-16 units: "%.3s" of "abcdef" gives "abc".
      QString S = A.AsText();
      if (Prec >= 0 && Prec < S.size())
        S.truncate(qsizetype(Prec));
      return S;
    }
    case u'p': {
      if (A.Kind() != TFormatArg::TKind::Pointer)
        RaiseInvalid(FFmt);
      // Padded to the full pointer width, 16 digits on a 64-bit platform.
      const QString Digits = QString::number(quintptr(A.AsPointer()), 16).toUpper();
      return QString(int(2 * sizeof(void *)) - Digits.size(), QLatin1Char('0')) + Digits;
    }
    default:
      RaiseInvalid(FFmt);
    }
  }

  const QString &FFmt;
  std::span<const TFormatArg> FArgs;
  const TFormatSettings &FSettings;
  QString FOut;
  qsizetype FPos = 0;
  int64_t FArgIndex = 0;
};

} // namespace

// The span views the list's own array, which lives until the caller's full expression ends.
QString Format(const QString &Fmt, std::initializer_list<TFormatArg> Args) {
  return Format(Fmt, std::span<const TFormatArg>(Args.begin(), Args.size()), FormatSettings());
}

QString Format(const QString &Fmt, std::initializer_list<TFormatArg> Args, const TFormatSettings &Settings) {
  return Format(Fmt, std::span<const TFormatArg>(Args.begin(), Args.size()), Settings);
}

QString Format(const QString &Fmt, std::span<const TFormatArg> Args, const TFormatSettings &Settings) {
  return TFormatter(Fmt, Args, Settings).Run();
}
