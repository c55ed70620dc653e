/*
 * Walks the text once to check its form and find the first bad character, and lets strtod compute
 * the value only when the whole text has passed.
 */
#include "platform/rtl/Val.h"

#include <QByteArray>
#include <cstdlib>

void Val(const QString &S, double &Value, int &Code) {
  Value = 0;
  const qsizetype Len = S.size();
  qsizetype I = 0;
  while (I < Len && S[I] == QLatin1Char(' '))
    ++I;
  const qsizetype Start = I;
  auto IsDigit = [&](qsizetype P) { return P < Len && S[P] >= QLatin1Char('0') && S[P] <= QLatin1Char('9'); };
  // P is a 0-based index: "1e" fails at index 2 and gives Code 3. Value keeps the 0 set at the
  // start.
  auto Fail = [&](qsizetype P) { Code = int(P) + 1; };

  if (I < Len && (S[I] == QLatin1Char('+') || S[I] == QLatin1Char('-')))
    ++I;
  int Digits = 0;
  while (IsDigit(I)) {
    ++I;
    ++Digits;
  }
  if (I < Len && S[I] == QLatin1Char('.')) {
    ++I;
    while (IsDigit(I)) {
      ++I;
      ++Digits;
    }
  }
  // Digits counts both sides of the point, so "5." and ".5" pass while "." and "+" fail.
  if (Digits == 0)
    return Fail(I);
  if (I < Len && (S[I] == QLatin1Char('e') || S[I] == QLatin1Char('E'))) {
    ++I;
    if (I < Len && (S[I] == QLatin1Char('+') || S[I] == QLatin1Char('-')))
      ++I;
    if (!IsDigit(I))
      return Fail(I);
    while (IsDigit(I))
      ++I;
  }
  if (I < Len)
    return Fail(I);
  const QByteArray Bytes = S.mid(Start).toLatin1();
  Value = std::strtod(Bytes.constData(), nullptr);
  Code = 0;
}
