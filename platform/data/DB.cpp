#include "platform/data/DB.h"

#include "platform/classes/Component.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

void DatabaseError(const QString &Message, const TComponent *Component) {
  if (Component && !Component->Name().isEmpty())
    throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
  throw EDatabaseError(Message);
}

// ---------------------------------------------------------------------------
// TBcd

namespace {

int BcdDigit(const TBcd &V, int I) {
  const uint8_t B = V.Fraction[I / 2];
  return (I % 2 == 0) ? (B >> 4) : (B & 0x0F);
}

void SetBcdDigit(TBcd &V, int I, int D) {
  uint8_t &B = V.Fraction[I / 2];
  B = (I % 2 == 0) ? uint8_t((B & 0x0F) | (D << 4)) : uint8_t((B & 0xF0) | D);
}

} // namespace

bool TryStrToBcd(const char *Text, int Len, TBcd &Value) {
  Value = TBcd();
  int I = 0;
  while (I < Len && Text[I] == ' ')
    ++I;
  while (Len > I && Text[Len - 1] == ' ')
    --Len;
  bool Negative = false;
  if (I < Len && (Text[I] == '-' || Text[I] == '+'))
    Negative = Text[I++] == '-';
  // Leading zeros of the integer part carry no precision.
  while (I + 1 < Len && Text[I] == '0' && Text[I + 1] >= '0' && Text[I + 1] <= '9')
    ++I;
  int Digits = 0, Scale = 0;
  bool Point = false, Any = false;
  for (; I < Len; ++I) {
    const char C = Text[I];
    if (C >= '0' && C <= '9') {
      if (Digits == 64)
        return false;
      SetBcdDigit(Value, Digits++, C - '0');
      if (Point)
        ++Scale;
      Any = true;
    } else if ((C == '.' || C == ',') && !Point) {
      Point = true;
    } else {
      return false;
    }
  }
  if (!Any)
    return false;
  Value.Precision = uint8_t(Digits);
  bool Zero = true;
  for (int D = 0; D < Digits && Zero; ++D)
    Zero = BcdDigit(Value, D) == 0;
  Value.SignScale = uint8_t((Negative && !Zero ? 0x80 : 0) | Scale);
  return true;
}

bool TryStrToBcd(const QString &Text, TBcd &Value) {
  QByteArray Bytes = Text.toLatin1();
  return TryStrToBcd(Bytes.constData(), int(Bytes.size()), Value);
}

QByteArray BcdToBytes(const TBcd &Value) {
  const int Digits = Value.Precision;
  const int Scale = Value.SignScale & 0x3F;
  QByteArray Out;
  Out.reserve(Digits + 3);
  if (Value.SignScale & 0x80)
    Out += '-';
  const int IntDigits = Digits - Scale;
  if (IntDigits <= 0)
    Out += '0';
  for (int I = 0; I < IntDigits; ++I)
    Out += char('0' + BcdDigit(Value, I));
  if (Scale > 0) {
    Out += '.';
    for (int I = 0; I < -IntDigits; ++I)
      Out += '0';
    for (int I = std::max(IntDigits, 0); I < Digits; ++I)
      Out += char('0' + BcdDigit(Value, I));
  }
  if (Digits == 0 && Scale == 0)
    return QByteArray("0");
  return Out;
}

QString BcdToStr(const TBcd &Value, QChar DecimalSeparator) {
  QString S = QString::fromLatin1(BcdToBytes(Value));
  if (DecimalSeparator != QLatin1Char('.'))
    S.replace(QLatin1Char('.'), DecimalSeparator);
  return S;
}

double BcdToDouble(const TBcd &Value) {
  // strtod rounds correctly, which summing digits does not.
  char Buf[72];
  const QByteArray Text = BcdToBytes(Value);
  const int N = std::min<int>(int(Text.size()), int(sizeof Buf) - 1);
  memcpy(Buf, Text.constData(), N);
  Buf[N] = 0;
  return std::strtod(Buf, nullptr);
}

TBcd DoubleToBcd(double Value) {
  TBcd Result;
  if (!std::isfinite(Value))
    return Result;
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.15g", Value);
  // %.15g may use an exponent; write it out in plain digits.
  if (strchr(Buf, 'e')) {
    std::snprintf(Buf, sizeof Buf, "%.*f", std::abs(Value) < 1 ? 30 : 0, Value);
    // Trim the noise past 15 significant digits by a second round through %g.
  }
  int Len = int(strlen(Buf));
  if (strchr(Buf, '.')) {
    while (Len > 0 && Buf[Len - 1] == '0')
      --Len;
    if (Len > 0 && Buf[Len - 1] == '.')
      --Len;
  }
  TryStrToBcd(Buf, Len, Result);
  return Result;
}
