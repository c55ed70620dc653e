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

TEST(TextCompare, AgreesWithTheCollatorOnRandomTexts) {
  // The comparison takes a table-driven path for ASCII and Polish letters; it must
  // order exactly as the collator does (ties broken by case-folded code units).
  QCollator Coll(QLocale(QLocale::Polish, QLocale::Poland));
  Coll.setCaseSensitivity(Qt::CaseInsensitive);
  Coll.setIgnorePunctuation(false);
  const QString Alphabet = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@AZaz[\\]^_`{|}~bBcCłŁąĄżŻźŹśŚóÓńŃęĘćĆéü\t");
  std::mt19937 Rng(20261212);
  auto RandomText = [&] {
    QString S;
    const int Len = int(Rng() % 8);
    for (int I = 0; I < Len; ++I)
      S += Alphabet[int(Rng() % Alphabet.size())];
    return S;
  };
  for (int Round = 0; Round < 20000; ++Round) {
    const QString A = RandomText(), B = Round % 7 == 0 ? A.toUpper() : RandomText();
    int Expected = Coll.compare(A, B);
    Expected = (Expected > 0) - (Expected < 0);
    if (Expected == 0) {
      const int T = QString::compare(A.toCaseFolded(), B.toCaseFolded());
      Expected = (T > 0) - (T < 0);
    }
    ASSERT_EQ(WideCompareText(A, B), Expected) << A.toStdString() << " | " << B.toStdString();
  }
}

TEST(TextCompare, CaseSensitiveAgreesWithTheCollatorOnRandomTexts) {
  // The case-sensitive order takes the same table-driven path; it must order exactly as
  // the case-sensitive collator does (ties broken by code units). Many pairs differ only
  // in the case of some letters.
  QCollator Coll(QLocale(QLocale::Polish, QLocale::Poland));
  Coll.setCaseSensitivity(Qt::CaseSensitive);
  Coll.setIgnorePunctuation(false);
  const QString Alphabet = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@AZaz[\\]^_`{|}~bBcCłŁąĄżŻźŹśŚóÓńŃęĘćĆéü\t");
  std::mt19937 Rng(20261213);
  auto RandomText = [&] {
    QString S;
    const int Len = int(Rng() % 8);
    for (int I = 0; I < Len; ++I)
      S += Alphabet[int(Rng() % Alphabet.size())];
    return S;
  };
  auto FlipSomeCase = [&](QString S) {
    for (QChar &C : S)
      if (Rng() % 3 == 0)
        C = C.isLower() ? C.toUpper() : C.toLower();
    return S;
  };
  for (int Round = 0; Round < 30000; ++Round) {
    const QString A = RandomText(), B = Round % 2 == 0 ? FlipSomeCase(A) : RandomText();
    int Expected = Coll.compare(A, B);
    Expected = (Expected > 0) - (Expected < 0);
    if (Expected == 0) {
      const int T = QString::compare(A, B);
      Expected = (T > 0) - (T < 0);
    }
    ASSERT_EQ(WideCompareStr(A, B), Expected) << A.toStdString() << " | " << B.toStdString();
    ASSERT_EQ(WideCompareStr(B, A), -Expected) << A.toStdString() << " | " << B.toStdString();
  }
}
