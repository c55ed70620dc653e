/*
 * Checks that Val reads numbers with a dot as decimal separator and reports 0, or the 1-based
 * place where reading failed, with the value then 0.
 */
#include "platform/rtl/Val.h"

#include <gtest/gtest.h>

TEST(Val, ReadsDottedNumbersWhateverTheLocale) {
  struct TCase {
    const char16_t *Text;
    double Value;
    int Code;
  } Cases[] = {
      {u"12.5", 12.5, 0}, {u"  -3", -3, 0},  {u"+.5", 0.5, 0},  {u"1e3", 1000, 0}, {u"2.5E-1", 0.25, 0},
      {u"7.", 7, 0},      {u"", 0, 1},       {u"1,5", 0, 2},    {u"12 ", 0, 3},    {u"abc", 0, 1},
      {u"1e", 0, 3},      {u".", 0, 2},      {u"-", 0, 2},      {u"1.2.3", 0, 4},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    // Starting values that no row expects prove that both outputs are set.
    double V = -99;
    int Code = -1;
    Val(QString::fromUtf16(C.Text), V, Code);
    EXPECT_EQ(Code, C.Code);
    EXPECT_DOUBLE_EQ(V, C.Value);
  }
}
