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

// Fast path: printable ASCII and the Polish letters each carry exactly one primary
// collation weight in the Polish rules (no contractions, no accents folded onto
// base letters), so for texts made only of them the collation is a plain
// lexicographic comparison of per-character weights. The weights are the places of
// the characters in the collator's order below, a capital weighing as its letter:
// written out, the first comparison of a program does not pay for opening the
// collator (most of a fresh start's first sort). A test checks every pair of
// covered characters, and random texts, against the collator itself.
constexpr char16_t CollationOrder[] = u" _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789"
                                      u"aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż";

struct TWeights {
  uint16_t Weight[0x180] = {}; // 0 = not covered: use the collator
  TWeights() {
    uint16_t W = 0;
    for (const char16_t *P = CollationOrder; *P; ++P) {
      Weight[*P] = ++W;
      Weight[QChar::toUpper(*P)] = W;
    }
  }
};

// Built once, without the collator.
const TWeights &Weights() {
  static const TWeights W;
  return W;
}

// -2 when a character is not covered by the table.
int FastCompare(const QString &A, const QString &B) {
  const uint16_t *W = Weights().Weight;
  const qsizetype N = qMin(A.size(), B.size());
  const char16_t *PA = reinterpret_cast<const char16_t *>(A.constData());
  const char16_t *PB = reinterpret_cast<const char16_t *>(B.constData());
  int Result = 0;
  qsizetype I = 0;
  for (; I < N; ++I) {
    const char16_t X = PA[I], Y = PB[I];
    const uint16_t WX = X < 0x180 ? W[X] : 0, WY = Y < 0x180 ? W[Y] : 0;
    if (WX == 0 || WY == 0)
      return -2;
    if (WX != WY) {
      Result = WX < WY ? -1 : 1;
      break;
    }
  }
  // The rest must be covered too, or the collator could weigh it otherwise.
  for (qsizetype J = I; J < A.size(); ++J)
    if (PA[J] >= 0x180 || W[PA[J]] == 0)
      return -2;
  for (qsizetype J = I; J < B.size(); ++J)
    if (PB[J] >= 0x180 || W[PB[J]] == 0)
      return -2;
  if (Result != 0)
    return Result;
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool IsAscii(const QString &S) {
  for (QChar C : S)
    if (C.unicode() >= 0x80)
      return false;
  return true;
}

} // namespace

int WideCompareText(const QString &A, const QString &B) {
  int R = FastCompare(A, B);
  if (R == 0) {
    // Same weights, same length: the covered characters fold one to one.
    for (qsizetype I = 0; I < A.size(); ++I) {
      const char16_t X = QChar::toCaseFolded(A[I].unicode()), Y = QChar::toCaseFolded(B[I].unicode());
      if (X != Y)
        return X < Y ? -1 : 1;
    }
    return 0;
  }
  if (R == -2) {
    if (A.size() == B.size() && A.compare(B, Qt::CaseInsensitive) == 0 &&
        (IsAscii(A) || A.toCaseFolded() == B.toCaseFolded()))
      return 0;
    R = Sign(Insensitive().compare(A, B));
  }
  if (R != 0)
    return R;
  return Sign(QString::compare(A.toCaseFolded(), B.toCaseFolded(), Qt::CaseSensitive));
}

int WideCompareStr(const QString &A, const QString &B) {
  // Texts the table covers: a difference of weights orders them as the case-blind
  // collation does (case counts only after every letter); equal weights mean they differ
  // at most in case, and the lower-case letter at the first difference sorts first.
  const int Fast = FastCompare(A, B);
  if (Fast == -1 || Fast == 1)
    return Fast;
  if (Fast == 0) {
    qsizetype I = 0;
    while (I < A.size() && A[I] == B[I])
      ++I;
    if (I == A.size())
      return 0;
    if (A[I].isLower() && B[I].isUpper())
      return -1;
    if (A[I].isUpper() && B[I].isLower())
      return 1;
  } else if (A == B) {
    return 0;
  }
  const int R = Sign(Sensitive().compare(A, B));
  return R != 0 ? R : Sign(QString::compare(A, B, Qt::CaseSensitive));
}

bool WideSameText(const QString &A, const QString &B) { return WideCompareText(A, B) == 0; }

bool AppendCollationWeights(const QString &Text, std::vector<uint16_t> &Weights) {
  const uint16_t *W = ::Weights().Weight;
  const size_t Start = Weights.size();
  Weights.resize(Start + size_t(Text.size()));
  uint16_t *Out = Weights.data() + Start;
  for (const QChar C : Text) {
    const char16_t X = C.unicode();
    const uint16_t Weight = X < 0x180 ? W[X] : 0;
    if (Weight == 0) {
      Weights.resize(Start);
      return false;
    }
    *Out++ = Weight;
  }
  return true;
}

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
