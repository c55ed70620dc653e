/*
 * Checks the arithmetic behind TDateTime, a number that counts days from 30 December 1899 and
 * holds the time of day as a fraction. Encoding and decoding are tested against fixed serial
 * numbers, at the edges of their ranges and before the base date, where the fraction changes its
 * direction. Further tests cover month steps, the replaceable clock and the exchange with
 * QDateTime. The last one compares two centuries of days with Python's calendar.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct TYmd {
  int Y, M, D;
};

TYmd Decoded(TDateTime V) {
  TYmd R;
  DecodeDate(V, R.Y, R.M, R.D);
  return R;
}

} // namespace

TEST(DateTime, EncodeDateCountsDaysFrom18991230) {
  // 1 March 1900 is 61 because 1 January is 2 and 31 + 28 days follow: 1900 has no leap day. The
  // years 1 and 9999 are the ends of the accepted range, and the Gregorian rules are applied back
  // to the first.
  struct Case {
    int Y, M, D;
    double Expected;
  } const Cases[] = {
      {1899, 12, 30, 0},        {1899, 12, 31, 1},      {1900, 1, 1, 2},          {1900, 3, 1, 61},
      {2000, 1, 1, 36526},      {2024, 2, 29, 45351},   {1899, 12, 29, -1},       {1, 1, 1, -693593},
      {9999, 12, 31, 2958465},  {1752, 9, 14, -53797},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Y << '-' << C.M << '-' << C.D);
    EXPECT_EQ(EncodeDate(C.Y, C.M, C.D), C.Expected);
    // Decodes the expected number, not the encoder's result, so matching errors in both directions
    // cannot cancel out.
    const TYmd R = Decoded(C.Expected);
    EXPECT_EQ(R.Y, C.Y);
    EXPECT_EQ(R.M, C.M);
    EXPECT_EQ(R.D, C.D);
  }
}

TEST(DateTime, NegativeDatesKeepTheTimeAsAbsoluteFraction) {
  // Day -1 and a quarter of a day give -1.25. Before the base date a later time is thus a smaller
  // number, so plain comparison does not order times within such a day.
  const TDateTime V = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  EXPECT_EQ(V, -1.25);
  int Y, M, D, H, N, S, Z;
  DecodeDateTime(V, Y, M, D, H, N, S, Z);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((std::array{Y, M, D, H, N, S, Z}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
  // -0.5 is day 0 at noon.
  DecodeDateTime(-0.5, Y, M, D, H, N, S, Z);
  EXPECT_EQ((std::array{Y, M, D, H}), (std::array{1899, 12, 30, 12}));
  EXPECT_EQ(ComposeDateTime(-3, 0.75), -3.75);
  EXPECT_EQ(ComposeDateTime(3, 0.75), 3.75);
}

TEST(DateTime, DecodingRoundsToTheMillisecond) {
  int H, N, S, Z;
  DecodeTime(EncodeTime(23, 59, 59, 999), H, N, S, Z);
  EXPECT_EQ((std::array{H, N, S, Z}), (std::array{23, 59, 59, 999}));
  // A hair before midnight is the next day's midnight.
  const TDateTime AlmostNextDay = EncodeDate(2024, 12, 31) + 0.99999999999;
  DecodeTime(AlmostNextDay, H, N, S, Z);
  EXPECT_EQ((std::array{H, N, S, Z}), (std::array{0, 0, 0, 0}));
  const TYmd R = Decoded(AlmostNextDay);
  EXPECT_EQ((std::array{R.Y, R.M, R.D}), (std::array{2025, 1, 1}));
  DecodeTime(EncodeTime(12, 34, 56, 789), H, N, S, Z);
  EXPECT_EQ((std::array{H, N, S, Z}), (std::array{12, 34, 56, 789}));
}

TEST(DateTime, EncodingRejectsValuesOutOfRange) {
  TDateTime V = 123;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, V));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, V));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, V));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, V));
  EXPECT_FALSE(TryEncodeDate(2024, 4, 31, V));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, V));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, V));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, V));
  EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, V));
  EXPECT_FALSE(TryEncodeDateTime(2024, 1, 1, 25, 0, 0, 0, V));
  // None of the refused calls above may touch its output, so the starting value is still there.
  EXPECT_EQ(V, 123);
  try {
    EncodeDate(2023, 2, 29);
    FAIL();
  } catch (const EConvertError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid argument to date encode"));
  }
  try {
    EncodeTime(1, 2, 60, 0);
    FAIL();
  } catch (const EConvertError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid argument to time encode"));
  }
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  // A month outside the range gives 0 and raises nothing.
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  // The first index is 1 for leap years and the second counts months from 0, so this is February
  // of a leap year.
  EXPECT_EQ(MonthDays[1][1], 29);
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime) {
  // The day shrinks to the length of the target month, so 31 January becomes 29 February in 2024.
  // Steps may cross several years: month 11 plus 14 is 25, which is January two years on.
  struct Case {
    TYmd From;
    int Months;
    TYmd To;
  } const Cases[] = {
      {{2024, 1, 31}, 1, {2024, 2, 29}},  {{2024, 3, 31}, -1, {2024, 2, 29}}, {{2023, 1, 31}, 1, {2023, 2, 28}},
      {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 11, 30}, 14, {2026, 1, 30}}, {{2024, 5, 5}, 0, {2024, 5, 5}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.From.Y << '-' << C.From.M << '-' << C.From.D << " + " << C.Months);
    // 0.75 is exact in binary, so the sums can be compared for equality.
    const TDateTime R = IncMonth(EncodeDate(C.From.Y, C.From.M, C.From.D) + 0.75, C.Months);
    EXPECT_EQ(R, EncodeDate(C.To.Y, C.To.M, C.To.D) + 0.75);
  }
}

TEST(DateTime, ClockIsInjectable) {
  const TDateTime Fixed = EncodeDateTime(2026, 1, 5, 13, 30, 0, 0);
  // The checks up to the restoring call use EXPECT, because an ASSERT that returned early would
  // leave the fixed clock to later tests.
  TClockFunction Old = SetClock([Fixed] { return Fixed; });
  EXPECT_EQ(Now(), Fixed);
  EXPECT_EQ(Date(), EncodeDate(2026, 1, 5));
  EXPECT_DOUBLE_EQ(Time(), EncodeTime(13, 30, 0, 0));
  EXPECT_EQ(CurrentYear(), 2026);
  SetClock(Old);
  // The system clock again: some day after this code was written.
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

TEST(DateTime, QDateTimeRoundTrip) {
  const TDateTime V = EncodeDateTime(2024, 2, 29, 23, 59, 58, 250);
  const QDateTime Q = DateTimeToQDateTime(V);
  EXPECT_EQ(Q.date(), QDate(2024, 2, 29));
  EXPECT_EQ(Q.time(), QTime(23, 59, 58, 250));
  EXPECT_EQ(QDateTimeToDateTime(Q), V);
  EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
  // An invalid QDateTime becomes 0, the same number as midnight on 30 December 1899, so the two
  // cannot be told apart afterwards.
  EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0);
}

// Every day of 1900..2100 against an independent calendar.
TEST(DateTime, CalendarMatchesPythonDatetime) {
  QProcess Python;
  // The options -I and -S keep the user's environment and site packages out, as the script needs
  // only the standard library. Each line holds year, month, day, serial and weekday.
  // isoweekday()%7+1 turns Monday 1 to Sunday 7 into Sunday 1 to Saturday 7: Sunday gives 7%7+1 =
  // 1.
  Python.start(QStringLiteral("python3"),
               {QStringLiteral("-I"), QStringLiteral("-S"), QStringLiteral("-c"),
                QStringLiteral("import datetime as t\n"
                               "b=t.date(1899,12,30);d=t.date(1900,1,1);e=t.date(2100,12,31)\n"
                               "o=[]\n"
                               "while d<=e:\n"
                               " o.append('%d %d %d %d %d'%(d.year,d.month,d.day,(d-b).days,d.isoweekday()%7+1))\n"
                               " d+=t.timedelta(1)\n"
                               "print('\\n'.join(o))\n")});
  ASSERT_TRUE(Python.waitForFinished(60000)) << "python3 did not run";
  ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
  QTextStream In(Python.readAllStandardOutput());
  int Lines = 0, Failures = 0;
  // Stops after five failures, so that one systematic error does not report thousands of days.
  while (!In.atEnd() && Failures < 5) {
    int Y, M, D, Serial, Dow;
    In >> Y >> M >> D >> Serial >> Dow;
    // The newline after the last record keeps atEnd false once more. The read then fails, and
    // leaving before the count avoids an extra line.
    if (In.status() != QTextStream::Ok)
      break;
    ++Lines;
    const TYmd R = Decoded(Serial);
    // The weekday is also taken at 0.999 of the day, shortly before midnight, where rounding to
    // the nearest day would give the next one.
    const bool Ok = EncodeDate(Y, M, D) == Serial && R.Y == Y && R.M == M && R.D == D && DayOfWeek(Serial) == Dow &&
                    DayOfWeek(Serial + 0.999) == Dow;
    if (!Ok) {
      ++Failures;
      ADD_FAILURE() << Y << '-' << M << '-' << D << " serial " << Serial << " weekday " << Dow;
    }
  }
  // 201 years of 365 days are 73365, plus 49 leap days from 1904 to 2096, as 1900 and 2100 have
  // none. The count also catches output that ends early.
  EXPECT_EQ(Lines, 73414);
}
