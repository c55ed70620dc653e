#include "platform/rtl/TextCompare.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

TEST(TextCompare, CaseInsensitiveAccentSensitive) {
  struct Case { const char *A, *B; int Expected; };
  const Case Cases[] = {
      {"a", "A", 0},          {"Łódź", "łÓDŹ", 0}, {"a", "ą", -1},     {"ą", "b", -1},
      {"z", "ż", -1},         {"ź", "ż", -1},      {". NULL", "a", -1}, {"", "a", -1},
      {"abc", "abd", -1},     {"l", "ł", -1},      {"ł", "m", -1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf8(C.A).toStdString() + " vs " + C.B);
    const QString A = QString::fromUtf8(C.A), B = QString::fromUtf8(C.B);
    EXPECT_EQ(WideCompareText(A, B), C.Expected);
    EXPECT_EQ(WideCompareText(B, A), -C.Expected);
    EXPECT_EQ(AnsiCompareText(A, B), C.Expected);
  }
}

TEST(TextCompare, OrderIsTotalAndDeterministic) {
  // Strings ICU calls equal (an ignorable control character) still get an order.
  const QString A = QStringLiteral("ab"), B = QStringLiteral("a\u0001b");
  EXPECT_NE(WideCompareText(A, B), 0);
  EXPECT_EQ(WideCompareText(A, B), -WideCompareText(B, A));
  QStringList L = {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("ą"), QStringLiteral("A"),
                   QStringLiteral("a"), QStringLiteral("-x"), QStringLiteral("10"), QStringLiteral("9")};
  std::stable_sort(L.begin(), L.end(), [](const QString &X, const QString &Y) { return WideCompareText(X, Y) < 0; });
  EXPECT_EQ(L.join(QLatin1Char(' ')), QStringLiteral("-x 10 9 A a ą b B"));
}

TEST(TextCompare, AsciiCompareTextFoldsOnlyAscii) {
  EXPECT_EQ(CompareText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
  EXPECT_NE(CompareText(QStringLiteral("ą"), QStringLiteral("Ą")), 0);
  EXPECT_TRUE(SameText(QStringLiteral("Kelmo"), QStringLiteral("KELMO")));
  EXPECT_LT(CompareText(QStringLiteral("a"), QStringLiteral("ab")), 0);
}

#include <QCollator>
#include <QLocale>
#include <random>

namespace {

// The Polish collator with punctuation significant, as the comparison uses it.
QCollator PolishCollator(Qt::CaseSensitivity Cs) {
  QCollator Coll(QLocale(QLocale::Polish, QLocale::Poland));
  Coll.setCaseSensitivity(Cs);
  Coll.setIgnorePunctuation(false);
  return Coll;
}

// Texts of up to 7 characters: ASCII punctuation, digits and letters, Polish letters
// (which the table covers) and a few characters it does not.
struct TRandomTexts {
  std::mt19937 Rng;
  explicit TRandomTexts(unsigned Seed) : Rng(Seed) {}
  QString Next() {
    static const QString Alphabet =
        QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@AZaz[\\]^_`{|}~bBcCłŁąĄżŻźŹśŚóÓńŃęĘćĆéü\t");
    QString S;
    const int Len = int(Rng() % 8);
    for (int I = 0; I < Len; ++I)
      S += Alphabet[int(Rng() % Alphabet.size())];
    return S;
  }
  // Text with the case of about every third letter turned.
  QString FlipSomeCase(QString S) {
    for (QChar &C : S)
      if (Rng() % 3 == 0)
        C = C.isLower() ? C.toUpper() : C.toLower();
    return S;
  }
};

int TextSign(int V) { return (V > 0) - (V < 0); }

} // namespace

TEST(TextCompare, AgreesWithTheCollatorOnRandomTexts) {
  // The comparison takes a table-driven path for ASCII and Polish letters; it must
  // order exactly as the collator does (ties broken by case-folded code units).
  const QCollator Coll = PolishCollator(Qt::CaseInsensitive);
  TRandomTexts Texts(20261212);
  for (int Round = 0; Round < 20000; ++Round) {
    const QString A = Texts.Next(), B = Round % 7 == 0 ? A.toUpper() : Texts.Next();
    int Expected = TextSign(Coll.compare(A, B));
    if (Expected == 0)
      Expected = TextSign(QString::compare(A.toCaseFolded(), B.toCaseFolded()));
    ASSERT_EQ(WideCompareText(A, B), Expected) << A.toStdString() << " | " << B.toStdString();
  }
}

TEST(TextCompare, EveryPairOfTableCharactersAgreesWithTheCollator) {
  // The table's weights are written out; each pair of characters it covers, alone and
  // before a common tail, must compare as the collator compares them, both ways and
  // in both cases.
  QString Covered;
  for (char16_t C = 0x20; C < 0x7F; ++C)
    Covered += QChar(C);
  Covered += QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
  const QCollator Insensitive = PolishCollator(Qt::CaseInsensitive), Sensitive = PolishCollator(Qt::CaseSensitive);
  for (const QString &Tail : {QString(), QStringLiteral("b")}) {
    for (QChar X : Covered) {
      for (QChar Y : Covered) {
        const QString A = X + Tail, B = Y + Tail;
        int Text = TextSign(Insensitive.compare(A, B)), Str = TextSign(Sensitive.compare(A, B));
        if (Text == 0)
          Text = TextSign(QString::compare(A.toCaseFolded(), B.toCaseFolded()));
        if (Str == 0)
          Str = TextSign(QString::compare(A, B));
        ASSERT_EQ(WideCompareText(A, B), Text) << A.toStdString() << " | " << B.toStdString();
        ASSERT_EQ(WideCompareStr(A, B), Str) << A.toStdString() << " | " << B.toStdString();
      }
    }
  }
}

TEST(TextCompare, CaseSensitiveAgreesWithTheCollatorOnRandomTexts) {
  // The case-sensitive order takes the same table-driven path; it must order exactly as
  // the case-sensitive collator does (ties broken by code units). Half the pairs differ
  // only in the case of some letters.
  const QCollator Coll = PolishCollator(Qt::CaseSensitive);
  TRandomTexts Texts(20261213);
  for (int Round = 0; Round < 30000; ++Round) {
    const QString A = Texts.Next(), B = Round % 2 == 0 ? Texts.FlipSomeCase(A) : Texts.Next();
    int Expected = TextSign(Coll.compare(A, B));
    if (Expected == 0)
      Expected = TextSign(QString::compare(A, B));
    ASSERT_EQ(WideCompareStr(A, B), Expected) << A.toStdString() << " | " << B.toStdString();
    ASSERT_EQ(WideCompareStr(B, A), -Expected) << A.toStdString() << " | " << B.toStdString();
  }
}

TEST(TextCompare, CollationWeightsOrderAsBothComparisons) {
  // Sorts compare weights taken once instead of the texts: wherever two texts'
  // weights differ, their order must be the comparisons' own; a text the table
  // does not cover gives none and leaves the weights as they were.
  TRandomTexts Texts(20261214);
  int Decided = 0;
  for (int Round = 0; Round < 30000; ++Round) {
    const QString A = Texts.Next(), B = Round % 3 == 0 ? Texts.FlipSomeCase(A) : Texts.Next();
    std::vector<uint16_t> WA{7}, WB;
    const bool HasA = AppendCollationWeights(A, WA), HasB = AppendCollationWeights(B, WB);
    const bool Covered = [](const QString &S) {
      for (QChar C : S)
        if (C == u'\t' || C == u'é' || C == u'ü')
          return false;
      return true;
    }(A);
    ASSERT_EQ(HasA, Covered) << A.toStdString();
    ASSERT_EQ(WA.size(), HasA ? size_t(A.size()) + 1 : 1u) << A.toStdString();
    WA.erase(WA.begin());
    if (!HasA || !HasB || WA == WB)
      continue;
    const int Expected = std::lexicographical_compare(WA.begin(), WA.end(), WB.begin(), WB.end()) ? -1 : 1;
    ASSERT_EQ(WideCompareStr(A, B), Expected) << A.toStdString() << " | " << B.toStdString();
    ASSERT_EQ(WideCompareText(A, B), Expected) << A.toStdString() << " | " << B.toStdString();
    ++Decided;
  }
  EXPECT_GT(Decided, 10000);
}
