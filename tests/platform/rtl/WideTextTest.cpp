/*
 * Checks that trimming removes spaces, tabs, line ends and control characters but leaves a
 * no-break space, and that field types keep their numbers and names.
 */
#include "platform/rtl/FieldType.h"
#include "platform/rtl/WideText.h"

#include <gtest/gtest.h>

TEST(WideText, TrimRemovesBlanksAndControlsOnly) {
  EXPECT_EQ(WideTrim(QStringLiteral("\t a b\r\n\x01")), QStringLiteral("a b"));
  // QString::trimmed would remove the no-break space, so it cannot stand in for WideTrim.
  EXPECT_EQ(WideTrim(QString(QChar(0x00A0)) + QStringLiteral("x")), QString(QChar(0x00A0)) + QStringLiteral("x"));
  EXPECT_EQ(WideTrimLeft(QStringLiteral("  x ")), QStringLiteral("x "));
  EXPECT_EQ(WideTrimRight(QStringLiteral("  x ")), QStringLiteral("  x"));
  EXPECT_EQ(WideTrim(QStringLiteral("   ")), QString());
  EXPECT_EQ(WideUpperCase(QStringLiteral("zażółć")), QStringLiteral("ZAŻÓŁĆ"));
}

TEST(FieldType, OrdinalsAreThoseStoredInFiles) {
  // Written-out numbers catch an enumerator inserted in the middle, which would shift those after
  // it.
  EXPECT_EQ(int(ftDateTime), 11);
  EXPECT_EQ(int(ftFixedChar), 23);
  EXPECT_EQ(int(ftWideString), 24);
  EXPECT_EQ(int(ftVariant), 32);
  EXPECT_EQ(int(ftFMTBcd), 37);
  EXPECT_EQ(int(ftWideMemo), 38);
  EXPECT_STREQ(FieldTypeName(ftLargeint), "ftLargeint");
  EXPECT_STREQ(FieldTypeName(ftWideMemo), "ftWideMemo");
}
