// The text forms of MariaDB result values: what each kind reads, what it
// refuses, and that damaged text never reads or writes outside its bytes.

#include "platform/data/MySQLValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace MySQLValues;

namespace {

struct TValueCase {
  TStoreKind Kind;
  const char *Text;
  TParseResult Result;
  double Expected; // the slot as a double, or the int64 converted
};

double SlotValue(TStoreKind Kind, const uint8_t Slot[8]) {
  if (Kind == TStoreKind::Double || Kind == TStoreKind::DateTime) {
    double D;
    std::memcpy(&D, Slot, 8);
    return D;
  }
  int64_t I;
  std::memcpy(&I, Slot, 8);
  return double(I);
}

} // namespace

TEST(MySQLValues, EveryKindReadsItsTextAndRefusesDamage) {
  using enum TStoreKind;
  const TParseResult V = TParseResult::Value, N = TParseResult::Null, R = TParseResult::OutOfRange;
  const TValueCase Cases[] = {
      {Int, "-9223372036854775808", V, -9223372036854775808.0},
      {Int, "42", V, 42},
      {Int, "x", N, 0},
      {Int, "99999999999999999999", N, 0},
      {UInt, "9223372036854775807", V, 9223372036854775807.0},
      {UInt, "9223372036854775808", R, 0},
      {UInt, "18446744073709551615", R, 0},
      {UInt, "184467440737095516150", R, 0},
      {Bits, "\x02\x01", V, 513},
      {Bits, "\x01\x02\x03\x04\x05\x06\x07\x08\x09", V, double(0x0203040506070809LL)},
      // BIT(64) is unsigned: the top bit set is beyond the 64-bit integer, not negative.
      {Bits, "\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", V, 9223372036854775807.0},
      {Bits, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", R, 0},
      {Bits, "\x80\x01\x01\x01\x01\x01\x01\x01", R, 0}, // (no zero byte: the table measures by strlen)
      {Double, "2.25", V, 2.25},
      {Double, "-1e300", V, -1e300},
      {Double, "", N, 0},
      {Date, "2024-02-29", V, 45351},
      {Date, "1899-12-30", V, 0},
      {Date, "0000-00-00", N, 0},
      {Date, "2024-13-01", N, 0},
      {Date, "2024-02", N, 0},
      {Time, "838:59:59", V, 3020399000.0},
      {Time, "-838:59:59.5", V, -3020399500.0},
      {Time, "00:00:00.123456", V, 123},
      {Time, "1234567890:00:00", N, 0},
      {Time, "12:60:00", N, 0},
      {Time, ":00:00", N, 0},
      {DateTime, "2024-02-29 12:00:00", V, 45351.5},
      {DateTime, "2024-02-29", V, 45351},
      // Before 1899-12-30 the time of day counts down from the negative day.
      {DateTime, "1800-01-01 06:30:00", V, -36522 - 0.2708333333333333},
      {DateTime, "1899-12-29 06:00:00.123456", V, -1 - 21600123 / 86400000.0},
      {DateTime, "1899-12-30 18:00:00", V, 0.75},
      {DateTime, "2024-02-29T12:00:00", N, 0},
      {DateTime, "0000-00-00 00:00:00", N, 0},
  };
  for (const TValueCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    uint8_t Slot[8] = {};
    EXPECT_EQ(ParseValue(C.Kind, C.Text, std::strlen(C.Text), Slot), C.Result);
    if (C.Result == TParseResult::Value) {
      EXPECT_DOUBLE_EQ(SlotValue(C.Kind, Slot), C.Expected);
    }
  }
}

TEST(MySQLValues, Utf8DecodesIntoTheRoomGiven) {
  struct TCase {
    const char *Text;
    size_t Capacity;
    std::u16string Expected;
  };
  const TCase Cases[] = {
      {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 10, u"zażółć"},
      {"\xF0\x9F\x98\x80x", 10, u"😀x"},
      {"\xF0\x9F\x98\x80x", 1, u""},          // a pair that does not fit is left out
      {"ab\xF0\x9F\x98\x80", 3, u"ab"},
      {"\xC3", 5, u"\uFFFD"},                 // cut sequence
      {"\xED\xA0\x80", 5, u"\uFFFD"},         // an encoded surrogate
      {"\xC0\x80", 5, u"\uFFFD\uFFFD"},       // overlong
      {"\xF4\x90\x80\x80", 5, u"\uFFFD"},     // beyond U+10FFFF
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    char16_t Out[16];
    const size_t N = Utf8ToUtf16(C.Text, std::strlen(C.Text), Out, C.Capacity);
    EXPECT_EQ(std::u16string(Out, N), C.Expected);
    // A client data set's record holds the units after a flag byte: at an odd address.
    alignas(2) uint8_t Record[40] = {};
    ASSERT_EQ(Utf8ToUtf16(C.Text, std::strlen(C.Text), Record + 1, C.Capacity), N);
    std::u16string Odd(N, u'\0');
    std::memcpy(Odd.data(), Record + 1, 2 * N);
    EXPECT_EQ(Odd, C.Expected);
  }
}

// Random and mutated texts for every kind: under the sanitizers any read or
// write outside the value, or an overflow, stops the test.
TEST(MySQLValues, DamagedTextsStayInsideTheirBytes) {
  const char *Seeds[] = {"-9223372036854775808", "18446744073709551615", "838:59:59.999999",
                         "2024-02-29 23:59:59.5", "1e308", "\xF0\x9F\x98\x80\xC5\xBC"};
  std::mt19937 Random(20240229);
  for (int I = 0; I < 40000; ++I) {
    std::string Text = Seeds[Random() % std::size(Seeds)];
    for (int M = int(Random() % 4); M > 0; --M) {
      const size_t At = Random() % (Text.size() + 1);
      switch (Random() % 3) {
      case 0: Text.insert(At, 1, char(Random())); break;
      case 1: if (At < Text.size()) Text.erase(At, 1); break;
      default: if (At < Text.size()) Text[At] = char(Random()); break;
      }
    }
    // Exactly the value's bytes on the heap, so a read past them is caught.
    auto Bytes = std::make_unique<char[]>(Text.size() + 1);
    std::memcpy(Bytes.get(), Text.data(), Text.size());
    for (TStoreKind Kind : {TStoreKind::Int, TStoreKind::UInt, TStoreKind::Bits, TStoreKind::Double, TStoreKind::Date,
                            TStoreKind::Time, TStoreKind::DateTime}) {
      uint8_t Slot[8];
      ParseValue(Kind, Bytes.get(), Text.size(), Slot);
    }
    const size_t Capacity = Random() % (Text.size() + 2);
    auto Out = std::make_unique<char16_t[]>(Capacity + 1);
    EXPECT_LE(Utf8ToUtf16(Bytes.get(), Text.size(), Out.get(), Capacity), Capacity);
  }
}
