#include "platform/rtl/TextCompare.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator MakeCollator(Qt::CaseSensitivity Cs) {
  QCollator C(QLocale(QLocale::Polish, QLocale::Poland));
  C.setCaseSensitivity(Cs);
  C.setIgnorePunctuation(false);
  C.setNumericMode(false);
  return C;
}

// QCollator is not safe to share between threads; one per thread and mode.
const QCollator &Insensitive() {
  thread_local const QCollator C = MakeCollator(Qt::CaseInsensitive);
  return C;
}

const QCollator &Sensitive() {
  thread_local const QCollator C = MakeCollator(Qt::CaseSensitive);
  return C;
}

int Sign(int V) { return (V > 0) - (V < 0); }

bool IsAscii(const QString &S) {
  for (QChar C : S)
    if (C.unicode() >= 0x80)
      return false;
  return true;
}

} // namespace

int WideCompareText(const QString &A, const QString &B) {
  if (A.size() == B.size() && A.compare(B, Qt::CaseInsensitive) == 0 && (IsAscii(A) || A.toCaseFolded() == B.toCaseFolded()))
    return 0;
  const int R = Sign(Insensitive().compare(A, B));
  if (R != 0)
    return R;
  return Sign(QString::compare(A.toCaseFolded(), B.toCaseFolded(), Qt::CaseSensitive));
}

int WideCompareStr(const QString &A, const QString &B) {
  if (A == B)
    return 0;
  const int R = Sign(Sensitive().compare(A, B));
  return R != 0 ? R : Sign(QString::compare(A, B, Qt::CaseSensitive));
}

bool WideSameText(const QString &A, const QString &B) { return WideCompareText(A, B) == 0; }

int CompareText(const QString &A, const QString &B) {
  const qsizetype N = qMin(A.size(), B.size());
  for (qsizetype I = 0; I < N; ++I) {
    char16_t X = A[I].unicode(), Y = B[I].unicode();
    if (X >= 'a' && X <= 'z')
      X -= 32;
    if (Y >= 'a' && Y <= 'z')
      Y -= 32;
    if (X != Y)
      return X < Y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool SameText(const QString &A, const QString &B) { return A.size() == B.size() && CompareText(A, B) == 0; }

int CompareStr(const QString &A, const QString &B) { return Sign(QString::compare(A, B, Qt::CaseSensitive)); }
