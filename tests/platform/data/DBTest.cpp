/*
 * Checks three parts of the database layer with no data set open. Decimal numbers go from text or
 * double into a TBcd and back to bytes, text or double; DatabaseError puts a component's name in
 * front of its message; TParams finds the parameters of an SQL text. The tests share no state, so
 * their order does not matter.
 */
#include "platform/data/DB.h"
#include "platform/data/Params.h"

#include "platform/classes/Component.h"

TEST(BcdTest, TextRoundTripsExactly) {
  struct TCase {
    const char *Text, *Expected;
  };
  const TCase Cases[] = {
      {"0", "0"},
      {"-12.50", "-12.50"},
      {"007.25", "7.25"},
      {"0.0001", "0.0001"},
      {"-0.00", "0.00"}, // no negative zero
      {"1234567890123456789012345678901234567890.123456789012345678901", "1234567890123456789012345678901234567890.123456789012345678901"},
      {"3,5", "3.5"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    TBcd V;
    ASSERT_TRUE(TryStrToBcd(QString::fromLatin1(C.Text), V));
    EXPECT_EQ(BcdToBytes(V), QByteArray(C.Expected));
  }
  TBcd V;
  // An exponent, an empty text and 65 digits are refused, while the 61 digits of the long case
  // above still pass.
  EXPECT_FALSE(TryStrToBcd(QStringLiteral("1e5"), V));
  EXPECT_FALSE(TryStrToBcd(QStringLiteral(""), V));
  EXPECT_FALSE(TryStrToBcd(QString(65, QLatin1Char('9')), V));
  ASSERT_TRUE(TryStrToBcd(QStringLiteral("-1234.5678"), V));
  EXPECT_EQ(BcdToDouble(V), -1234.5678);
  EXPECT_EQ(BcdToStr(V, QLatin1Char(',')), QStringLiteral("-1234,5678"));
  // A third keeps 15 digits, and the sign of -0.0 is dropped.
  const std::pair<double, const char *> Doubles[] = {
      {0.1, "0.1"}, {-2.5e-7, "-0.00000025"}, {1e20, "100000000000000000000"}, {123.456, "123.456"},
      {-0.0, "0"}, {1.0 / 3, "0.333333333333333"}, {0, "0"}};
  for (const auto &[D, Text] : Doubles) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(BcdToBytes(DoubleToBcd(D)), QByteArray(Text));
  }
}

TEST(DatabaseErrorTest, NamedComponentsPrefixTheirName) {
  TComponent C;
  EXPECT_THROW(DatabaseError(QStringLiteral("x"), &C), EDatabaseError);
  C.SetName(QStringLiteral("Orders"));
  try {
    DatabaseError(QStringLiteral("Record not found"), &C);
  } catch (const EDatabaseError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Orders: Record not found"));
  }
}

TEST(ParamsTest, ParsesNamesOutsideQuotesAndComments) {
  TParams P;
  // The line break ends the -- comment, so the second :a counts. It adds a place but no parameter,
  // and the cast's double colon gets a place without a name.
  const auto Places = P.ParseSQL(QStringLiteral("select :a, ':b', \":c\", `:d` /* :e */ -- :f\n, :a::int, :g_1 # :h"), true);
  ASSERT_EQ(P.Count(), 2);
  EXPECT_EQ(P[0]->Name(), QStringLiteral("a"));
  EXPECT_EQ(P[1]->Name(), QStringLiteral("g_1"));
  ASSERT_EQ(Places.size(), 4u); // a, a, "::", g_1
  EXPECT_TRUE(Places[2].Name.isEmpty());
  EXPECT_EQ(P.FindParam(QStringLiteral("A")), P[0]);
}
