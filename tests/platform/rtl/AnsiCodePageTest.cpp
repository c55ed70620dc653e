/*
 * Pins the conversion between UTF-16 text and Windows-1250 bytes in both directions, and how a
 * character outside the code page is replaced and reported.
 */
#include "platform/rtl/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, PolishLettersMapToWindows1250) {
  const QString Polish = QStringLiteral("ąęłńóśźżĄĘŁŃÓŚŹŻ€");
  const QByteArray Bytes = WideToAnsi(Polish);
  EXPECT_EQ(Bytes.toHex(' '), "b9 ea b3 f1 f3 9c 9f bf a5 ca a3 d1 d3 8c 8f af 80");
  EXPECT_EQ(AnsiToWide(Bytes), Polish);
}

TEST(AnsiCodePage, EveryByteRoundTrips) {
  QByteArray All;
  for (int B = 0; B < 256; ++B)
    All.append(char(B));
  // Starts as the opposite of the expected result, so the check below also proves that the call
  // sets it.
  bool Ok = false;
  EXPECT_EQ(WideToAnsi(AnsiToWide(All), &Ok), All);
  EXPECT_TRUE(Ok);
}

TEST(AnsiCodePage, UnrepresentableCharactersAreReported) {
  bool Ok = true;
  EXPECT_EQ(WideToAnsi(QStringLiteral("a日b"), &Ok), "a?b");
  EXPECT_FALSE(Ok);
  EXPECT_FALSE(IsAnsiRepresentable(QStringLiteral("ß日")));
  EXPECT_TRUE(IsAnsiRepresentable(QStringLiteral("Zażółć gęślą jaźń")));
  EXPECT_EQ(AnsiUpperChar('\xb9'), '\xa5'); // ą -> Ą
}

// The appending and single-character forms agree with WideToAnsi.
TEST(AnsiCodePage, AppendsAndConvertsSingleCharacters) {
  QByteArray Out("x");
  EXPECT_TRUE(AppendWideToAnsi(Out, u"ąb"));
  EXPECT_FALSE(AppendWideToAnsi(Out, u"日"));
  // The literal is split because a hex escape swallows every hex digit after it, and b is one. The
  // refused character still leaves a question mark.
  EXPECT_EQ(Out, "x\xb9" "b?");
  EXPECT_EQ(WideCharToAnsi(u'ł'), 0xB3);
  EXPECT_EQ(WideCharToAnsi(u'A'), 'A');
  EXPECT_EQ(WideCharToAnsi(0), 0);
  EXPECT_EQ(WideCharToAnsi(u'日'), -1);
}
