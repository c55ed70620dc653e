/*
 * Converts between calendar fields and a double that counts days, with the time of day as its
 * fraction. Decoding goes through ToTimeStamp, which rounds to milliseconds before it splits, so
 * the date and the time taken from one value agree. Encoding checks the ranges, counts days from
 * 0001-01-01 and leaves it to ComposeDateTime to join date and time with the right sign. Now,
 * Date, Time and CurrentYear all depend on the one clock that SetClock replaces.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int64_t MSecsPerDayInt = 86400000;
// Julian day number of 1899-12-30.
constexpr qint64 JulianDayOfZero = 2415019;

// The value split into whole days since 0001-01-01 (day 1) and milliseconds
// of the day, after rounding to the millisecond.
struct TTimeStamp {
  int64_t Date;
  int64_t Time;
};

TTimeStamp ToTimeStamp(TDateTime Value) {
  // Values far outside the calendar (or NaN) decode as "no date" instead of
  // overflowing the millisecond count.
  if (!(std::fabs(Value) < 1e8))
    return {0, 0};
  const int64_t MSecs = static_cast<int64_t>(std::nearbyint(Value * MSecsPerDay));
  // Division truncates toward zero: -1.25 is -108000000 ms, which gives day -1 and a remainder of
  // 21600000 ms, 06:00 on 1899-12-29.
  return {DateDelta + MSecs / MSecsPerDayInt, std::abs(MSecs) % MSecsPerDayInt};
}

// A local static exists by the time it is first asked for, even from another file's static
// initialiser.
TClockFunction &Clock() {
  static TClockFunction C;
  return C;
}

} // namespace

const std::array<std::array<int, 12>, 2> MonthDays = {{
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  if (Month < 1 || Month > 12)
    return 0;
  return MonthDays[IsLeapYear(Year)][Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Result) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
    return false;
  const auto &Table = MonthDays[IsLeapYear(Year)];
  for (int M = 0; M < Month - 1; ++M)
    Day += Table[M];
  const int Y = Year - 1;
  // For 1900-01-01 Y is 1899: 693135 + 474 - 18 + 4 + 1 = 693596, less DateDelta gives 2.
  Result = double(Y * 365 + Y / 4 - Y / 100 + Y / 400 + Day - DateDelta);
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime &Result) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    return false;
  Result = double(Hour * 3600000 + Min * 60000 + Sec * 1000 + MSec) / MSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec, TDateTime &Result) {
  TDateTime D, T;
  if (!TryEncodeDate(Year, Month, Day, D) || !TryEncodeTime(Hour, Min, Sec, MSec, T))
    return false;
  // Result is written only after both parts have passed their checks.
  Result = ComposeDateTime(D, T);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime R;
  if (!TryEncodeDate(Year, Month, Day, R))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return R;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime R;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, R))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return R;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec) {
  return ComposeDateTime(EncodeDate(Year, Month, Day), EncodeTime(Hour, Min, Sec, MSec));
}

void DecodeDate(TDateTime Value, int &Year, int &Month, int &Day) {
  // Days in 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097.
  constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  int64_t T = ToTimeStamp(Value).Date;
  if (T <= 0) { // before 0001-01-01: no calendar date
    Year = Month = Day = 0;
    return;
  }
  // Counting from zero lets the divisions below yield whole elapsed periods.
  --T;
  int64_t Y = 1 + (T / D400) * 400;
  T %= D400;
  int64_t I = T / D100, D = T % D100;
  if (I == 4) {
    --I;
    D += D100;
  }
  Y += I * 100;
  Y += (D / D4) * 4;
  D %= D4;
  I = D / D1;
  D %= D1;
  // The same happens on 31 December of a leap year, day 1460 of its four-year group, where 1460 /
  // 365 is 4.
  if (I == 4) {
    --I;
    D += D1;
  }
  Y += I;
  const auto &Table = MonthDays[IsLeapYear(int(Y))];
  int M = 0;
  // D is below the length of the year, so the loop ends by December.
  while (D >= Table[M]) {
    D -= Table[M];
    ++M;
  }
  Year = int(Y);
  Month = M + 1;
  Day = int(D) + 1;
}

void DecodeTime(TDateTime Value, int &Hour, int &Min, int &Sec, int &MSec) {
  int64_t T = ToTimeStamp(Value).Time;
  MSec = int(T % 1000);
  T /= 1000;
  Sec = int(T % 60);
  T /= 60;
  Min = int(T % 60);
  Hour = int(T / 60);
}

void DecodeDateTime(TDateTime Value, int &Year, int &Month, int &Day, int &Hour, int &Min, int &Sec, int &MSec) {
  DecodeDate(Value, Year, Month, Day);
  DecodeTime(Value, Hour, Min, Sec, MSec);
}

int DayOfWeek(TDateTime Value) {
  // Day 1 (0001-01-01) was a Monday.
  const int64_t D = ToTimeStamp(Value).Date;
  // The second modulo lifts the negative remainder of a day before 0001-01-01. 1899-12-30 is day
  // 693594, remainder 6, so the result is 7, Saturday.
  return int(((D % 7) + 7) % 7) + 1;
}

// Only the whole days of DatePart and the fraction of TimePart count, so a complete value may be
// passed for either: -1 and 0.25 give -1.25.
TDateTime ComposeDateTime(TDateTime DatePart, TDateTime TimePart) {
  const double Day = std::trunc(DatePart);
  const double Frac = std::fabs(TimePart - std::trunc(TimePart));
  return Day < 0 ? Day - Frac : Day + Frac;
}

TDateTime IncMonth(TDateTime Value, int NumberOfMonths) {
  int Year, Month, Day;
  DecodeDate(Value, Year, Month, Day);
  // 2024-01-31 plus one month is 24289, which splits into year 2024 and month 2, and the day is
  // cut to 29. A result outside years 1 to 9999, or a Value without a calendar date, makes
  // EncodeDate raise.
  int Months = Year * 12 + (Month - 1) + NumberOfMonths;
  Year = Months / 12;
  Month = Months % 12 + 1;
  Day = std::min(Day, DaysInMonth(Year, Month));
  return ComposeDateTime(EncodeDate(Year, Month, Day), Value);
}

TClockFunction SetClock(TClockFunction NewClock) {
  TClockFunction Old = std::move(Clock());
  // The assignment must follow the move, which leaves the stored function in an unspecified state.
  Clock() = std::move(NewClock);
  return Old;
}

TDateTime Now() {
  if (Clock())
    return Clock()();
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Truncating toward zero matches the layout of negative values, where flooring would give the day
// before.
TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  const TDateTime N = Now();
  return std::fabs(N - std::trunc(N));
}

int CurrentYear() {
  int Y, M, D;
  DecodeDate(Date(), Y, M, D);
  return Y;
}

QDateTime DateTimeToQDateTime(TDateTime Value) {
  const TTimeStamp S = ToTimeStamp(Value);
  return QDateTime(QDate::fromJulianDay(S.Date - DateDelta + JulianDayOfZero),
                   QTime::fromMSecsSinceStartOfDay(int(S.Time)));
}

TDateTime QDateTimeToDateTime(const QDateTime &Value) {
  if (!Value.isValid())
    return 0;
  const double Day = double(Value.date().toJulianDay() - JulianDayOfZero);
  return ComposeDateTime(Day, Value.time().msecsSinceStartOfDay() / MSecsPerDay);
}
