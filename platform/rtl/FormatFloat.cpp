#include "platform/rtl/FormatFloat.h"

#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsQuote(QChar C) { return C == QLatin1Char('"') || C == QLatin1Char('\''); }

// Index just past the quoted text that starts at I (an unclosed quote runs to the end).
qsizetype SkipQuoted(QStringView S, qsizetype I) {
  const QChar Q = S[I];
  const qsizetype Close = S.indexOf(Q, I + 1);
  return Close < 0 ? S.size() : Close + 1;
}

// Appends the text between the quote at I and its closing quote; returns the index past it.
qsizetype AppendQuoted(QString &Out, QStringView S, qsizetype I) {
  const qsizetype Close = S.indexOf(S[I], I + 1);
  if (Close < 0) {
    Out += S.mid(I + 1);
    return S.size();
  }
  Out += S.mid(I + 1, Close - I - 1);
  return Close + 1;
}

// What one section asks for; placeholder indexes count '0' and '#' from the left.
struct TMaskInfo {
  int DigitCount = 0;
  int DecimalIndex = -1; // placeholders before the decimal point
  int FirstZero = -1;
  int LastZero = -1;
  bool Thousands = false;
  bool Scientific = false;
  qsizetype ExpPos = -1; // the 'E' of the exponent
  qsizetype ExpEnd = -1; // just past the exponent's zeros
  int ExpDigits = 0;
};

TMaskInfo ScanSection(QStringView S) {
  TMaskInfo M;
  for (qsizetype I = 0; I < S.size();) {
    const QChar C = S[I];
    if (IsQuote(C)) {
      I = SkipQuoted(S, I);
      continue;
    }
    if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
      if (C == QLatin1Char('0')) {
        if (M.FirstZero < 0)
          M.FirstZero = M.DigitCount;
        M.LastZero = M.DigitCount;
      }
      ++M.DigitCount;
    } else if (C == QLatin1Char('.') && M.DecimalIndex < 0) {
      M.DecimalIndex = M.DigitCount;
    } else if (C == QLatin1Char(',')) {
      M.Thousands = true;
    } else if ((C == QLatin1Char('E') || C == QLatin1Char('e')) && I + 1 < S.size() &&
               (S[I + 1] == QLatin1Char('+') || S[I + 1] == QLatin1Char('-'))) {
      M.Scientific = true;
      M.ExpPos = I;
      qsizetype J = I + 2;
      while (J < S.size() && S[J] == QLatin1Char('0'))
        ++J;
      M.ExpDigits = int(J - (I + 2));
      M.ExpEnd = J;
      break; // the rest of the section is literal text
    }
    ++I;
  }
  if (M.DecimalIndex < 0)
    M.DecimalIndex = M.DigitCount;
  if (M.Scientific)
    M.Thousands = false;
  return M;
}

// Fills the placeholders of one section with the digits of D, whose Exponent
// says how many of its digits stand before the decimal point.
class TMaskWriter {
public:
  TMaskWriter(QStringView Section, const TMaskInfo &M, const TFloatDecimal &D, const TFormatSettings &Settings)
      : FS(Section), FM(M), FD(D), FSettings(Settings) {
    const int MinInt = M.FirstZero >= 0 && M.FirstZero < M.DecimalIndex ? M.DecimalIndex - M.FirstZero : 0;
    const int MinFrac = M.LastZero >= M.DecimalIndex ? M.LastZero - M.DecimalIndex + 1 : 0;
    FIntDigits = std::max(D.IsZero() ? 0 : std::max(D.Exponent, 0), MinInt);
    FFracShown = std::max(D.IsZero() ? 0 : std::max(D.Count - D.Exponent, 0), MinFrac);
  }

  void Write(QString &Out, int Exponent) {
    int K = 0; // placeholder index
    for (qsizetype I = 0; I < FS.size();) {
      const QChar C = FS[I];
      if (IsQuote(C)) {
        I = AppendQuoted(Out, FS, I);
        continue;
      }
      if (I == FM.ExpPos) {
        WriteIntegerRest(Out);
        WriteExponent(Out, C, FS[I + 1], Exponent);
        I = FM.ExpEnd;
        // Past the exponent everything but quotes is copied.
        while (I < FS.size()) {
          if (IsQuote(FS[I]))
            I = AppendQuoted(Out, FS, I);
          else
            Out += FS[I++];
        }
        return;
      }
      if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
        if (K < FM.DecimalIndex) {
          const int P = FM.DecimalIndex - K; // 1 = the units
          if (!FIntStarted)
            WriteIntegerFrom(Out, FIntDigits, P + 1);
          if (P <= FIntDigits)
            WriteInt(Out, P);
        } else {
          const int F = K - FM.DecimalIndex + 1;
          if (F <= FFracShown)
            Out += QLatin1Char(FD.DigitAt(FD.Exponent + F - 1));
        }
        ++K;
      } else if (C == QLatin1Char('.') && !FPointDone) {
        FPointDone = true;
        WriteIntegerRest(Out);
        if (FFracShown > 0)
          Out += FSettings.DecimalSeparator;
      } else if (C != QLatin1Char(',')) {
        Out += C;
      }
      ++I;
    }
  }

private:
  // Integer digits from position High down to Low (positions count from the units, 1-based).
  void WriteIntegerFrom(QString &Out, int High, int Low) {
    FIntStarted = true;
    for (int Q = High; Q >= Low; --Q)
      WriteInt(Out, Q);
  }
  // Before the decimal point or the exponent: integer digits no placeholder took.
  void WriteIntegerRest(QString &Out) {
    if (!FIntStarted)
      WriteIntegerFrom(Out, FIntDigits, 1);
  }
  void WriteInt(QString &Out, int P) {
    Out += QLatin1Char(FD.DigitAt(FD.Exponent - P));
    if (FM.Thousands && P > 1 && (P - 1) % 3 == 0)
      Out += FSettings.ThousandSeparator;
  }
  void WriteExponent(QString &Out, QChar E, QChar Sign, int Exponent) {
    Out += E;
    if (Exponent < 0)
      Out += QLatin1Char('-');
    else if (Sign == QLatin1Char('+'))
      Out += QLatin1Char('+');
    const QString Digits = QString::number(std::abs(Exponent));
    if (Digits.size() < FM.ExpDigits)
      Out += QString(FM.ExpDigits - Digits.size(), QLatin1Char('0'));
    Out += Digits;
  }

  QStringView FS;
  const TMaskInfo &FM;
  const TFloatDecimal &FD;
  const TFormatSettings &FSettings;
  int FIntDigits = 0;
  int FFracShown = 0;
  bool FIntStarted = false;
  bool FPointDone = false;
};

// The section for the value: positive; negative (or the first with a minus when it
// is missing or empty); zero (or the first when missing or empty).
QStringView PickSection(QStringView Mask, double Value, bool &ImpliedMinus) {
  QStringView Sections[3];
  int N = 0;
  qsizetype Start = 0;
  for (qsizetype I = 0; I < Mask.size() && N < 2;) {
    if (IsQuote(Mask[I])) {
      I = SkipQuoted(Mask, I);
    } else if (Mask[I] == QLatin1Char(';')) {
      Sections[N++] = Mask.mid(Start, I - Start);
      Start = ++I;
    } else {
      ++I;
    }
  }
  // The last section runs to the next ';' outside quotes, or to the end.
  qsizetype End = Mask.size();
  for (qsizetype I = Start; I < Mask.size();) {
    if (IsQuote(Mask[I])) {
      I = SkipQuoted(Mask, I);
    } else if (Mask[I] == QLatin1Char(';')) {
      End = I;
      break;
    } else {
      ++I;
    }
  }
  Sections[N++] = Mask.mid(Start, End - Start);
  ImpliedMinus = false;
  if (Value == 0)
    return N >= 3 && !Sections[2].isEmpty() ? Sections[2] : Sections[0];
  if (Value < 0) {
    if (N >= 2 && !Sections[1].isEmpty())
      return Sections[1];
    ImpliedMinus = true;
  }
  return Sections[0];
}

// Precision is the significant digits kept: FloatToStr's 15 for floats, all a
// double holds for currency values, which are exact in four decimals.
QString FormatMasked(const QString &Mask, double Value, int Precision, const TFormatSettings &Settings) {
  if (Mask.isEmpty() || !std::isfinite(Value))
    return FloatToStrGeneral(Value, Precision, Settings);
  bool ImpliedMinus = false;
  const QStringView Section = PickSection(Mask, Value, ImpliedMinus);
  if (Section.isEmpty())
    return FloatToStrGeneral(Value, Precision, Settings);
  const TMaskInfo M = ScanSection(Section);
  TFloatDecimal D;
  int Exponent = 0;
  if (M.Scientific) {
    D = FloatToDecimal(std::fabs(Value), std::clamp(M.DigitCount, 1, Precision));
    if (!D.IsZero()) {
      // As many digits before the point as the mask has placeholders there.
      Exponent = D.Exponent - M.DecimalIndex;
      D.Exponent = M.DecimalIndex;
    }
  } else {
    if (std::fabs(Value) >= 1e18)
      return FloatToStrGeneral(Value, Precision, Settings);
    D = FloatToDecimal(std::fabs(Value), Precision, M.DigitCount - M.DecimalIndex);
  }
  QString Out;
  Out.reserve(Section.size() + 24);
  // No "-0,00": a value that rounds to zero loses its sign.
  if (ImpliedMinus && !D.IsZero())
    Out += QLatin1Char('-');
  TMaskWriter(Section, M, D, Settings).Write(Out, Exponent);
  return Out;
}

// Significant digits of a currency value: a double holds 17.
constexpr int CurrencyPrecision = 17;

// The currency type holds four decimals; halves go to the even neighbour as in
// every conversion into it.
double ToCurrency(double Value) {
  if (!std::isfinite(Value) || std::fabs(Value) >= 1e15)
    return Value;
  return RoundHalfEven(Value * 10000) / 10000;
}
} // namespace

QString FormatFloat(const QString &Mask, double Value) { return FormatFloat(Mask, Value, FormatSettings()); }

QString FormatFloat(const QString &Mask, double Value, const TFormatSettings &Settings) {
  return FormatMasked(Mask, Value, FloatDisplayPrecision, Settings);
}

QString FormatCurr(const QString &Mask, double Value) { return FormatCurr(Mask, Value, FormatSettings()); }

QString FormatCurr(const QString &Mask, double Value, const TFormatSettings &Settings) {
  return FormatMasked(Mask, ToCurrency(Value), CurrencyPrecision, Settings);
}

QString CurrToStr(double Value) { return CurrToStr(Value, FormatSettings()); }

QString CurrToStr(double Value, const TFormatSettings &Settings) {
  return FloatToStrGeneral(ToCurrency(Value), CurrencyPrecision, Settings);
}
