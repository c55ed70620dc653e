/*
 * Compares a field reader with its field over a table of field types, once on a data set that
 * describes its records and once on one that does not. CheckEveryType builds a one-column data set
 * for each table entry, appends the values and runs ExpectReaderMatchesField on every row. A
 * separate test pins kinds, keys and exact integers. A reader answers for the record it last read,
 * so Read has to follow each move.
 */
#include "platform/data/TestDataSet.h"
#include "FieldReaderCheck.h"

#include "platform/data/FieldReader.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The same data set, but without describing its records: the reader asks it.
class TAskedDataSet : public TTestDataSet {
public:
  using TTestDataSet::TTestDataSet;
  // Calls TDataSet's version by name to step over the one TTestDataSet would otherwise supply.
  TFieldAccess FieldAccess(const TField *Field) const override { return TDataSet::FieldAccess(Field); }
};

struct TReaderCase {
  const char *Name;
  TFieldType Type;
  int Size;
  std::vector<Variant> Values; // Null() for NULL
};

const double Infinity = std::numeric_limits<double>::infinity();

// The values sit at the edges of each type. INT_MAX + 1 as a large integer and 4294967296.0 as a
// float are whole numbers that must still be refused as 32-bit integers, while INT_MIN in a large
// integer column must be accepted.
std::vector<TReaderCase> Cases() {
  const Variant N = Variant::Null();
  return {
      {"smallint", ftSmallint, 0, {N, -32768, 0, 32767}},
      {"word", ftWord, 0, {N, 0, 65535}},
      {"boolean", ftBoolean, 0, {N, true, false}},
      {"integer", ftInteger, 0, {N, INT_MIN, -1, INT_MAX}},
      {"large integer", ftLargeint, 0, {N, int64_t(INT_MAX) + 1, int64_t(INT_MIN), -(int64_t(1) << 62)}},
      {"float", ftFloat, 0, {N, 0.0, -0.0, 2.5, 3.0, -1e300, Infinity, 4294967296.0}},
      {"currency", ftCurrency, 0, {N, 12.3456, 7.0}},
      {"bcd", ftBCD, 2, {N, Variant(u"12.50"), Variant(u"-3"), Variant(u"0.01")}},
      {"fmt bcd", ftFMTBcd, 4, {N, Variant(u"123456789012345678.1234"), Variant(u"-0.0001")}},
      {"time stamp", ftTimeStamp, 0, {N, Variant::FromDate(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999))}},
      {"date", ftDate, 0, {N, Variant::FromDate(EncodeDate(2024, 2, 29)), Variant::FromDate(EncodeDate(1899, 12, 30))}},
      {"time", ftTime, 0, {N, Variant::FromDate(EncodeTime(13, 45, 30, 250)), Variant::FromDate(0.0)}},
      {"date-time", ftDateTime, 0, {N, Variant::FromDate(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 7))}},
      {"string", ftString, 10, {N, Variant(u"Zażółć"), Variant(u""), Variant(u"0123456789")}},
      {"wide string", ftWideString, 10, {N, Variant(u"Ελλάδα"), Variant(u""), Variant(u"日本")}},
  };
}

template <class TSet> void CheckEveryType() {
  for (const TReaderCase &C : Cases()) {
    SCOPED_TRACE(C.Name);
    TSet D;
    D.FieldDefs().Add(QStringLiteral("V"), C.Type, C.Size);
    D.Open();
    for (const Variant &V : C.Values)
      D.AppendRecord({V});
    // One reader serves all rows. Each list begins with a null, so the first value after it also
    // shows that the null state is not carried over.
    TFieldReader R(D.FieldByName(QStringLiteral("V")));
    int Rows = 0;
    for (D.First(); !D.Eof(); D.Next(), ++Rows)
      ExpectReaderMatchesField(R);
    // Without this count, a loop that visited no rows would pass unnoticed.
    EXPECT_EQ(Rows, int(C.Values.size()));
  }
}

} // namespace

TEST(FieldReader, EveryTypeReadsAsItsFieldFromTheRecordBuffer) { CheckEveryType<TTestDataSet>(); }

TEST(FieldReader, EveryTypeReadsAsItsFieldThroughTheDataSet) { CheckEveryType<TAskedDataSet>(); }

TEST(FieldReader, KindsKeysAndExactIntegers) {
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("I"), ftInteger);
  D.FieldDefs().Add(QStringLiteral("F"), ftFloat);
  D.FieldDefs().Add(QStringLiteral("D"), ftDate);
  D.FieldDefs().Add(QStringLiteral("S"), ftString, 8);
  D.Open();
  D.AppendRecord({7, 7.0, Variant::FromDate(7.0), Variant(u"7")});
  D.AppendRecord({7, 7.5, Variant::FromDate(8.0), Variant(u"ab")});
  TFieldReader I(D.FieldByName(QStringLiteral("I"))), F(D.FieldByName(QStringLiteral("F"))),
      Dt(D.FieldByName(QStringLiteral("D"))), S(D.FieldByName(QStringLiteral("S")));
  EXPECT_EQ(I.Kind(), TValueKind::Integer);
  EXPECT_EQ(F.Kind(), TValueKind::Float);
  EXPECT_EQ(Dt.Kind(), TValueKind::Date);
  EXPECT_TRUE(Dt.IsTemporal());
  EXPECT_EQ(S.Kind(), TValueKind::Text);
  EXPECT_TRUE(I.FixedKey());
  EXPECT_FALSE(S.FixedKey());

  D.First();
  // All four columns must hold a value here, since the && stops at the first null and would leave
  // the later readers unread.
  ASSERT_TRUE(I.Read() && F.Read() && Dt.Read() && S.Read());
  // Copied, so that it can still be compared after the reader has gone on to the next record.
  const std::string Key = std::string(I.Key());
  int32_t V = 0;
  EXPECT_TRUE(F.ExactInt32(V));
  EXPECT_EQ(V, 7);
  EXPECT_FALSE(Dt.ExactInt32(V)); // a date is never an integer key
  EXPECT_EQ(S.Text().Encoding, TTextViewEncoding::Ansi);
  EXPECT_EQ(std::string(S.Key()), "7");
  D.Next();
  ASSERT_TRUE(I.Read() && F.Read());
  EXPECT_EQ(std::string(I.Key()), Key); // equal values, equal keys
  // The column is the same, but the answer depends on the value: 7.0 was an exact integer, 7.5 is
  // not.
  EXPECT_FALSE(F.ExactInt32(V));
}
