#pragma once
// The date-time value of the runtime: a double counting days since 1899-12-30,
// the fraction being the time of day. For dates before that day the integer
// part is the (negative) day and the fraction's absolute value the time, so
// -1.25 is 1899-12-29 06:00. Encoding and decoding round to whole milliseconds
// first, so 0.9999999999 decodes as the next midnight.
//
// Date(), Time() and Now() read one settable clock so tests can fix "today".

#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>

using TDateTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = HoursPerDay * 60;
inline constexpr double SecsPerDay = MinsPerDay * 60;
inline constexpr double MSecsPerDay = SecsPerDay * 1000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
inline constexpr int DateDelta = 693594;

bool IsLeapYear(int Year);
// Days per month: MonthDays[IsLeapYear(Year)][Month - 1].
extern const std::array<std::array<int, 12>, 2> MonthDays;
// Days in the given month (1..12) of the year; 0 for a month out of range.
int DaysInMonth(int Year, int Month);

// Raise EConvertError "Invalid argument to date encode" / "... time encode"
// for values out of range (years 1..9999, hours 0..23, ...).
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Result);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime &Result);
bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec, TDateTime &Result);

void DecodeDate(TDateTime Value, int &Year, int &Month, int &Day);
void DecodeTime(TDateTime Value, int &Hour, int &Min, int &Sec, int &MSec);
void DecodeDateTime(TDateTime Value, int &Year, int &Month, int &Day, int &Hour, int &Min, int &Sec, int &MSec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime Value);

// Joins a date and a time of day the way the value is laid out (time subtracted
// for negative dates).
TDateTime ComposeDateTime(TDateTime DatePart, TDateTime TimePart);

// Adds months keeping the day (clamped to the new month's length) and the time.
TDateTime IncMonth(TDateTime Value, int NumberOfMonths = 1);

// The clock behind Date/Time/Now. An empty function restores the system clock
// (local time). Returns the clock that was set before.
using TClockFunction = std::function<TDateTime()>;
TClockFunction SetClock(TClockFunction Clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Year of Date(); the two-digit-year window of the date parser counts from it.
int CurrentYear();

// Qt interop, local time. Invalid QDateTime values give 0 (1899-12-30).
QDateTime DateTimeToQDateTime(TDateTime Value);
TDateTime QDateTimeToDateTime(const QDateTime &Value);
