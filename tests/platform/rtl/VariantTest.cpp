/*
 * Checks the Variant value type: the type codes it reports, its conversions to text, numbers,
 * booleans, dates and currency, its arrays, its comparisons and its exchange with QVariant. Tables
 * of rows drive the larger tests, each row under a trace that identifies it, with single checks
 * after the loop. The fixture puts Polish format settings in force before each test, so decimal
 * commas are expected unless a test switches to English. Failures go through ErrorOf, which turns
 * an exception into its message.
 */
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

// GoogleTest calls this to show a Variant in failure messages, and the tables use it through
// PrintToString for their traces.
void PrintTo(const Variant &V, std::ostream *Os) {
  *Os << VarTypeAsText(VarType(V)).toStdString();
  // VarToStr raises for an array, so an array shows its type alone.
  if (!VarIsArray(V))
    *Os << '(' << VarToStr(V).toStdString() << ')';
}

namespace {

Variant Str(const char16_t *S) { return Variant(QString::fromUtf16(S)); }
// Scaled counts ten-thousandths: 15000 stands for 1.5.
Variant Curr(int64_t Scaled) { return Variant(Currency::FromScaled(Scaled)); }

// Runs F and returns the message of the EVariantError it raises ("" when none).
template <typename E = EVariantError> QString ErrorOf(const std::function<void()> &F) {
  // Only E and classes derived from it are caught; another exception leaves the function and fails
  // the test, so naming E also checks the class raised.
  try {
    F();
  } catch (const E &Ex) {
    return Ex.Message();
  }
  return QString();
}

class VariantTest : public testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so the settings are in force before the body
  // runs and last until the fixture is destroyed. A scope declared inside a body takes over from
  // there on.
  TFormatSettingsScope FPolish{TFormatSettings::Polish()};
};

} // namespace

TEST_F(VariantTest, ConstructorsGiveThePlatformTypeCodes) {
  // The expected codes are plain numbers rather than the named constants, so a constant with a
  // changed value fails here. An array's code joins the array flag and the element type: 0x200C is
  // 0x2000 with 12 for Variant elements.
  struct Case {
    Variant V;
    TVarType Type;
  } const Cases[] = {
      {Variant(), 0},
      {Null(), 1},
      {Variant(5), 3},
      {Variant(5u), 19},
      {Variant(qint64(5)), 20},
      {Variant(int64_t(5)), 20},
      {Variant(1.5f), 4},
      {Variant(1.5), 5},
      {Curr(15000), 6},
      {Variant::FromDate(1.5), 7},
      {Variant(true), 11},
      {Variant(QStringLiteral("x")), 0x100},
      {Str(u"x"), 0x100},
      {VarAsType(Variant(5), varSmallint), 2},
      {VarAsType(Variant(5), varShortInt), 16},
      {VarAsType(Variant(5), varByte), 17},
      {VarAsType(Variant(5), varWord), 18},
      {VarAsType(Str(u"x"), varOleStr), 8},
      {VarArrayOf({1, 2}), 0x200C},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.V));
    EXPECT_EQ(VarType(C.V), C.Type);
  }
  EXPECT_EQ(sizeof(Variant), 32u);
}

TEST_F(VariantTest, Predicates) {
  EXPECT_TRUE(VarIsNull(Null()));
  // Null and Empty are separate states: VarIsNull accepts only the first, and VarIsClear sides
  // with Empty.
  EXPECT_FALSE(VarIsNull(Variant()));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  EXPECT_TRUE(VarIsClear(Variant()));
  EXPECT_FALSE(VarIsClear(Null()));
  EXPECT_TRUE(VarIsStr(VarAsType(Str(u"a"), varOleStr)));
  EXPECT_TRUE(VarIsStr(VarAsType(Str(u"a"), varUString)));
  EXPECT_FALSE(VarIsStr(Variant(1)));
  // As on the platform: booleans are ordinal, dates are not numbers.
  EXPECT_TRUE(VarIsNumeric(Variant(true)));
  EXPECT_TRUE(VarIsNumeric(Curr(1)));
  EXPECT_TRUE(VarIsNumeric(Variant(1.5f)));
  EXPECT_FALSE(VarIsNumeric(Variant::FromDate(1)));
  EXPECT_FALSE(VarIsNumeric(Str(u"1")));
  EXPECT_TRUE(VarIsFloat(Curr(1)));
  EXPECT_FALSE(VarIsFloat(Variant(1)));
  EXPECT_TRUE(VarIsType(Variant(1.5), {varSingle, varDouble}));
  EXPECT_FALSE(VarIsType(Variant(1.5), varSingle));
  EXPECT_TRUE(VarIsArray(VarArrayCreate(0, 0)));
}

TEST_F(VariantTest, ToText) {
  // The magnitude 9007199254740993 is one past 2 to the 53rd, which a double cannot hold, so whole
  // numbers must be written without passing through one. The lowest Currency needs exact digits
  // for the same reason. A date whose time is midnight shows the date alone.
  struct Case {
    Variant V;
    const char16_t *Text;
  } const Cases[] = {
      {Variant(), u""},
      {Variant(42), u"42"},
      {Variant(qint64(-9007199254740993)), u"-9007199254740993"},
      {Variant(1.5), u"1,5"},
      {Variant(0.1f), u"0,100000001490116"}, // a single's binary value, as the platform shows it
      {Variant(1e20), u"1E20"},
      {Curr(125000), u"12,5"},
      {Curr(-1), u"-0,0001"},
      {Curr(std::numeric_limits<int64_t>::min()), u"-922337203685477,5808"},
      {Variant::FromDate(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), u"2024-03-05 14:07:09"},
      {Variant::FromDate(EncodeDate(2024, 3, 5)), u"2024-03-05"},
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {Str(u"zażółć"), u"zażółć"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.V));
    EXPECT_EQ(C.V.AsString(), QString::fromUtf16(C.Text));
    EXPECT_EQ(VarToStr(C.V), QString::fromUtf16(C.Text));
  }
  // Null has no text of its own: VarToStr turns it into an empty string, while AsString raises.
  EXPECT_EQ(VarToStr(Null()), QString());
  EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { (void)Null().AsString(); }),
            QStringLiteral("Could not convert variant of type (Null) into type (String)"));
  EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { (void)VarToStr(VarArrayOf({1})); }),
            QStringLiteral("Could not convert variant of type (Array) into type (String)"));
  TFormatSettingsScope En(TFormatSettings::English());
  EXPECT_EQ(VarToStr(Variant(1.5)), QStringLiteral("1.5"));
}

TEST_F(VariantTest, ToNumbers) {
  // AsInteger and AsInt64 share the last column. True counts as -1, the date 45000.75 rounds up to
  // the next day, and the text "1,5" is read as a number first and then rounded half to even,
  // giving 2.
  struct Case {
    Variant V;
    double AsDouble;
    int AsInteger;
  } const Cases[] = {
      {Variant(), 0, 0},
      {Variant(7), 7, 7},
      {Variant(2.5), 2.5, 2}, // integers round half to even
      {Variant(3.5), 3.5, 4},
      {Variant(-2.5), -2.5, -2},
      {Variant(-2.6), -2.6, -3},
      {Variant(true), -1, -1},
      {Variant(false), 0, 0},
      {Curr(25000), 2.5, 2},
      {Curr(35000), 3.5, 4},
      {Variant::FromDate(45000.75), 45000.75, 45001},
      {Str(u"1,5"), 1.5, 2},
      {Str(u"2,5"), 2.5, 2},
      {Str(u" 12"), 12, 12},
      {Str(u"-3"), -3, -3},
      {Str(u"1E3"), 1000, 1000},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.V));
    EXPECT_EQ(C.V.AsDouble(), C.AsDouble);
    EXPECT_EQ(C.V.AsInteger(), C.AsInteger);
    EXPECT_EQ(C.V.AsInt64(), C.AsInteger);
  }
  EXPECT_EQ(Str(u"$FF").AsInteger(), 255);
  // Read through a double, this would come back as 9007199254740992.
  EXPECT_EQ(Str(u"9007199254740993").AsInt64(), 9007199254740993);
  EXPECT_EQ(Variant(0.1f).AsDouble(), double(0.1f));
}

TEST_F(VariantTest, FailedConversionsNameBothTypes) {
  // A value with no reading in the target type gives the "Could not convert" message; a number
  // outside the target's range, or NaN for an integer, gives the range message. The Int64 value 2
  // to the 62nd fails for Currency because it no longer fits once multiplied by 10000.
  struct Case {
    const char *Name;
    std::function<void()> Convert;
    const char16_t *Message;
  } const Cases[] = {
      {"null to double", [] { (void)Null().AsDouble(); },
       u"Could not convert variant of type (Null) into type (Double)"},
      {"null to integer", [] { (void)Null().AsInteger(); },
       u"Could not convert variant of type (Null) into type (Integer)"},
      {"null to boolean", [] { (void)Null().AsBoolean(); },
       u"Could not convert variant of type (Null) into type (Boolean)"},
      {"null to date", [] { (void)VarToDateTime(Null()); },
       u"Could not convert variant of type (Null) into type (Date)"},
      {"text to double", [] { (void)Str(u"abc").AsDouble(); },
       u"Could not convert variant of type (String) into type (Double)"},
      {"empty text", [] { (void)Str(u"").AsInteger(); },
       u"Could not convert variant of type (String) into type (Integer)"},
      {"thousands", [] { (void)Str(u"1 000").AsDouble(); },
       u"Could not convert variant of type (String) into type (Double)"},
      {"ole text", [] { (void)VarAsType(Str(u"x"), varOleStr).AsCurrency(); },
       u"Could not convert variant of type (OleStr) into type (Currency)"},
      {"text to boolean", [] { (void)Str(u"yes").AsBoolean(); },
       u"Could not convert variant of type (String) into type (Boolean)"},
      {"text to date", [] { (void)Str(u"x").AsDateTime(); },
       u"Could not convert variant of type (String) into type (Date)"},
      {"array", [] { (void)VarArrayOf({1}).AsDouble(); },
       u"Could not convert variant of type (Array) into type (Double)"},
      {"too big", [] { (void)Variant(3e9).AsInteger(); },
       u"Range check error converting variant of type (Double) into type (Integer)"},
      {"nan", [] { (void)Variant(std::nan("")).AsInt64(); },
       u"Range check error converting variant of type (Double) into type (Int64)"},
      {"byte", [] { (void)VarAsType(Variant(256), varByte); },
       u"Range check error converting variant of type (Integer) into type (Byte)"},
      {"longword", [] { (void)VarAsType(Variant(-1), varLongWord); },
       u"Range check error converting variant of type (Integer) into type (LongWord)"},
      {"single", [] { (void)VarAsType(Variant(1e39), varSingle); },
       u"Range check error converting variant of type (Double) into type (Single)"},
      {"currency", [] { (void)Variant(1e15).AsCurrency(); },
       u"Range check error converting variant of type (Double) into type (Currency)"},
      {"currency int", [] { (void)Variant(qint64(1) << 62).AsCurrency(); },
       u"Range check error converting variant of type (Int64) into type (Currency)"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ErrorOf(C.Convert), QString::fromUtf16(C.Message));
  }
  EXPECT_EQ(VarAsType(Variant(255), varByte).AsInteger(), 255);
  EXPECT_EQ(VarAsType(Variant(-32768), varSmallint).AsInteger(), -32768);
  // varVariant leaves a Null as it is, and varEmpty discards it instead of raising.
  EXPECT_TRUE(VarIsNull(VarAsType(Null(), varVariant)));
  EXPECT_TRUE(VarIsEmpty(VarAsType(Null(), varEmpty)));
}

TEST_F(VariantTest, ToBoolean) {
  // Numbers are true when not zero, down to the smallest Currency step: Curr(1) is 0.0001. Text is
  // matched against True and False without regard to case, or read as a number, so "2" is true.
  struct Case {
    Variant V;
    bool Expected;
  } const Cases[] = {
      {Variant(), false},     {Variant(0), false},      {Variant(5), true},     {Variant(-0.0), false},
      {Variant(0.5), true},   {Curr(0), false},         {Curr(1), true},        {Str(u"True"), true},
      {Str(u"true"), true},   {Str(u"FALSE"), false},   {Str(u"0"), false},     {Str(u"2"), true},
      {Variant::FromDate(0), false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.V));
    EXPECT_EQ(C.V.AsBoolean(), C.Expected);
  }
}

TEST_F(VariantTest, ToDate) {
  const TDateTime Expected = EncodeDateTime(2024, 3, 5, 14, 7, 0, 0);
  EXPECT_EQ(Str(u"2024-03-05 14:07").AsDateTime(), Expected);
  EXPECT_EQ(VarToDateTime(Variant(45000.5)), 45000.5);
  EXPECT_EQ(VarToDateTime(Variant()), 0);
  EXPECT_EQ(VarType(VarAsType(Variant(45000.5), varDate)), varDate);
  // The Polish settings write dates in ISO order anyway, so the ISO checks below prove more under
  // English, where the month comes first.
  TFormatSettingsScope En(TFormatSettings::English());
  EXPECT_EQ(Str(u"3/5/2024 2:07 PM").AsDateTime(), Expected);
  // ISO dates are read whatever the locale says.
  EXPECT_EQ(Str(u"2024-03-05").AsDateTime(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(Str(u"2024-03-05T14:07:00").AsDateTime(), Expected);
  EXPECT_EQ(Str(u"2024-03-05 14:07").AsDateTime(), Expected);
  EXPECT_EQ(VarAsType(Variant::FromDate(Expected), varString).AsString(), QStringLiteral("3/5/2024 2:07:00 PM"));
}

TEST_F(VariantTest, Currency) {
  // Halves go to the even neighbour: 25000 is 2.5 and gives 2, 35000 is 3.5 and gives 4, 5000 is
  // 0.5 and gives 0. Just below a half, 24999 goes down to 2.
  struct Case {
    int64_t Scaled;
    int64_t Rounded;
  } const Cases[] = {{25000, 2}, {35000, 4}, {-25000, -2}, {-26000, -3}, {24999, 2}, {5000, 0}, {15000, 2}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Scaled);
    EXPECT_EQ(Currency::FromScaled(C.Scaled).Round(), C.Rounded);
  }
  Currency C;
  // ASSERT because the next line reads C. 1.23456 times 10000 is 12345.6, which rounds to 12346.
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("1,23456"), C));
  EXPECT_EQ(C.Scaled, 12346);
  EXPECT_FALSE(TryStrToCurr(QStringLiteral("1.5"), C));
  // The scaled value must fit in a signed 64-bit integer, which ends near 9.22e18: 9e14 needs 9e18
  // and fits, 1e15 needs 1e19 and does not.
  EXPECT_TRUE(Currency::TryFromDouble(9e14, C));
  EXPECT_FALSE(Currency::TryFromDouble(1e15, C));
  EXPECT_FALSE(Currency::TryFromDouble(std::nan(""), C));
  EXPECT_EQ(Str(u"12,34").AsCurrency().Scaled, 123400);
  EXPECT_EQ(Variant(true).AsCurrency().Scaled, -10000);
  EXPECT_EQ(Variant(0.1).AsCurrency().Scaled, 1000);
  EXPECT_EQ(CurrToStr(Currency::FromScaled(30000)), QStringLiteral("3"));
  EXPECT_EQ(CurrToStr(Currency::FromScaled(1005), TFormatSettings::English()), QStringLiteral("0.1005"));
  // The exact text agrees with the double-based one wherever a double holds the value.
  for (int64_t Scaled : {int64_t(125000), int64_t(-1), int64_t(30000), int64_t(1234567891234)}) {
    SCOPED_TRACE(Scaled);
    EXPECT_EQ(CurrToStr(Currency::FromScaled(Scaled)), CurrToStr(Currency::FromScaled(Scaled).ToDouble()));
  }
}

TEST_F(VariantTest, Arrays) {
  // Both bounds are inclusive, so this array has elements 1, 2 and 3; one not yet written reads as
  // Empty.
  Variant A = VarArrayCreate(1, 3);
  EXPECT_EQ(VarType(A), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(A), 1);
  EXPECT_EQ(VarArrayLowBound(A), 1);
  EXPECT_EQ(VarArrayHighBound(A), 3);
  EXPECT_TRUE(VarIsEmpty(A[1]));
  A[2] = Str(u"b");
  VarArrayPut(A, Variant(7), 3);

  // Copies are deep: a variant array is a value.
  Variant B = A;
  B[2] = Variant(0);
  EXPECT_EQ(A[2].AsString(), QStringLiteral("b"));
  EXPECT_EQ(VarArrayGet(A, 3).AsInteger(), 7);
  Variant Moved = std::move(B);
  EXPECT_TRUE(VarIsEmpty(B)); // NOLINT(bugprone-use-after-move): a moved-from variant is Empty
  EXPECT_EQ(Moved[2].AsInteger(), 0);

  const QString OutOfBounds = QStringLiteral("Variant or safe array index out of bounds");
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { (void)A[0]; }), OutOfBounds);
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { (void)A[4]; }), OutOfBounds);
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { (void)VarArrayLowBound(A, 2); }), OutOfBounds);
  EXPECT_EQ(ErrorOf<EVariantInvalidArgError>([] { (void)VarArrayHighBound(Variant(1)); }),
            QStringLiteral("Variant is not an array"));
  EXPECT_EQ(ErrorOf<EVariantInvalidArgError>([] { (void)Variant(1)[0]; }), QStringLiteral("Variant is not an array"));
  // A high bound one below the low one makes an empty array, as checked further down; anything
  // lower is an invalid argument.
  EXPECT_EQ(ErrorOf<EVariantInvalidArgError>([] { (void)VarArrayCreate(0, -2); }), QStringLiteral("Invalid argument"));

  // Typed elements start at zero and take values converted.
  Variant Ints = VarArrayCreate(0, 1, varInteger);
  EXPECT_EQ(VarType(Ints), varArray | varInteger);
  EXPECT_EQ(VarType(Ints[0]), varInteger);
  // The text is converted to the array's element type on the way in, so the element stays an
  // Integer.
  VarArrayPut(Ints, Str(u"12"), 1);
  EXPECT_EQ(VarType(Ints[1]), varInteger);
  EXPECT_EQ(Ints[1].AsInteger(), 12);

  const Variant Empty = VarArrayCreate(0, -1);
  EXPECT_EQ(VarArrayHighBound(Empty), -1);
  const Variant Of = VarArrayOf({1, Str(u"a"), Null()});
  EXPECT_EQ(VarArrayLowBound(Of), 0);
  EXPECT_EQ(VarArrayHighBound(Of), 2);
  EXPECT_TRUE(VarIsNull(Of[2]));
}

TEST_F(VariantTest, CompareValues) {
  const double NaN = std::nan("");
  // vrNotEqual means different without an order, as for Null or Empty against a value, or for NaN.
  // Mixed types are brought together first: text against a number is read as a number, so "10" is
  // above 9, though as text it would be below. Int64 values must be compared as integers, since
  // the two in the exact row would be equal as doubles. Texts follow collation, not code units,
  // which would put "A" before "a" and "b" before "ą".
  struct Case {
    const char *Name;
    Variant A, B;
    TVariantRelationship Expected;
  } const Cases[] = {
      {"null null", Null(), Null(), vrEqual},
      {"null zero", Null(), Variant(0), vrNotEqual},
      {"zero null", Variant(0), Null(), vrNotEqual},
      {"empty empty", Variant(), Variant(), vrEqual},
      {"empty zero", Variant(), Variant(0), vrNotEqual},
      {"empty text", Variant(), Str(u""), vrNotEqual},
      {"empty null", Variant(), Null(), vrNotEqual},
      {"ints", Variant(1), Variant(2), vrLessThan},
      {"int double", Variant(2), Variant(1.5), vrGreaterThan},
      {"int equals double", Variant(3), Variant(3.0), vrEqual},
      {"int64 exact", Variant(qint64(9007199254740993)), Variant(qint64(9007199254740992)), vrGreaterThan},
      {"texts", Str(u"abc"), Str(u"abd"), vrLessThan},
      {"case matters", Str(u"a"), Str(u"A"), vrLessThan},
      {"collation", Str(u"ą"), Str(u"b"), vrLessThan},
      {"ole and ansi text", VarAsType(Str(u"x"), varOleStr), Str(u"x"), vrEqual},
      {"text as number", Str(u"10"), Variant(9), vrGreaterThan},
      {"fractional text", Str(u"1,5"), Variant(2), vrLessThan},
      {"text as date", Str(u"2024-03-05"), Variant::FromDate(EncodeDate(2024, 3, 5)), vrEqual},
      {"text as boolean", Variant(true), Str(u"true"), vrEqual},
      {"booleans", Variant(true), Variant(false), vrGreaterThan},
      {"true is -1", Variant(true), Variant(-1), vrEqual},
      {"true below 1", Variant(true), Variant(1), vrLessThan},
      {"currency double", Curr(15000), Variant(1.5), vrEqual},
      {"currencies", Curr(15000), Curr(20000), vrLessThan},
      {"date double", Variant::FromDate(1), Variant(1.0), vrEqual},
      {"nan", Variant(NaN), Variant(NaN), vrNotEqual},
      {"arrays", VarArrayOf({1, Str(u"a")}), VarArrayOf({1.0, Str(u"a")}), vrEqual},
      {"arrays differ", VarArrayOf({1, Str(u"a")}), VarArrayOf({1, Str(u"b")}), vrNotEqual},
      {"array bounds", VarArrayCreate(0, 1), VarArrayCreate(1, 2), vrNotEqual},
      {"array scalar", VarArrayOf({1}), Variant(1), vrNotEqual},
  };
  // Arrays are compared by bounds and by element values, not element types: 1 equals 1.0, but
  // bounds 0..1 and 1..2 differ even though both arrays hold only Empty elements.
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.Expected);
    // The operators must agree with VarCompareValue. For vrNotEqual only != holds, while <, > and
    // <= are all false, so a false A > B does not mean A <= B.
    EXPECT_EQ(C.A == C.B, C.Expected == vrEqual);
    EXPECT_EQ(C.A != C.B, C.Expected != vrEqual);
    EXPECT_EQ(C.A < C.B, C.Expected == vrLessThan);
    EXPECT_EQ(C.A > C.B, C.Expected == vrGreaterThan);
    EXPECT_EQ(C.A <= C.B, C.Expected == vrLessThan || C.Expected == vrEqual);
  }
  // A text that is no number cannot be compared with one.
  EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { (void)(Str(u"abc") == Variant(1)); }),
            QStringLiteral("Could not convert variant of type (String) into type (Double)"));
}

TEST_F(VariantTest, QVariantRoundTrip) {
  const TDateTime When = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  // Empty pairs with an invalid QVariant and Null with one that holds nullptr, so the two states
  // stay apart in both directions.
  struct Case {
    const char *Name;
    Variant V;
    QVariant Q;
  } const Cases[] = {
      {"empty", Variant(), QVariant()},
      {"null", Null(), QVariant::fromValue(nullptr)},
      {"integer", Variant(-5), QVariant(-5)},
      {"longword", Variant(4000000000u), QVariant(4000000000u)},
      {"int64", Variant(qint64(1) << 40), QVariant(qlonglong(1) << 40)},
      {"single", Variant(0.5f), QVariant(0.5f)},
      {"double", Variant(2.25), QVariant(2.25)},
      {"boolean", Variant(true), QVariant(true)},
      {"text", Str(u"łódź"), QVariant(QStringLiteral("łódź"))},
      {"date", Variant::FromDate(When), QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)))},
      {"array", VarArrayOf({1, Str(u"a")}), QVariant(QVariantList{1, QStringLiteral("a")})},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QVariant Q = VariantToQVariant(C.V);
    // QVariant's == converts between number types, so an equal value of the wrong type would pass;
    // hence the separate check of the type.
    EXPECT_EQ(Q.typeId(), C.Q.typeId());
    EXPECT_EQ(Q, C.Q);
    // The way back starts from the expected QVariant, not from Q, so each direction is tested by
    // itself.
    const Variant Back = VariantFromQVariant(C.Q);
    EXPECT_EQ(VarType(Back), VarType(C.V));
    EXPECT_EQ(VarCompareValue(Back, C.V), vrEqual);
  }
  // These are checked one way only: Currency becomes a double and Byte an int, so coming back
  // would not give the same type code.
  EXPECT_EQ(VariantToQVariant(Curr(15000)), QVariant(1.5));
  EXPECT_EQ(VariantToQVariant(VarAsType(Variant(7), varByte)), QVariant(7));
  // Bytes are decoded as ANSI text: b9 and ea are ą and ę in windows-1250.
  EXPECT_EQ(VariantFromQVariant(QVariant(QByteArray("\xb9\xea"))).AsString(), QStringLiteral("ąę"));
  EXPECT_EQ(VariantFromQVariant(QVariant(QDate(2024, 3, 5))).AsDateTime(), EncodeDate(2024, 3, 5));
  // A time alone is a fraction of a day: six hours of 24 make 0.25.
  EXPECT_EQ(VariantFromQVariant(QVariant(QTime(6, 0))).AsDateTime(), 0.25);
  const Variant List = VariantFromQVariant(QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(VarArrayHighBound(List), 1);
  EXPECT_EQ(List[1].AsString(), QStringLiteral("b"));
  // 2 to the 63rd is one above the largest Int64, so the value falls back to Double.
  EXPECT_EQ(VarType(VariantFromQVariant(QVariant(qulonglong(1) << 63))), varDouble);
}
