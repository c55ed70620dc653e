#pragma once
// Polish date wording (month names in the genitive, weekday names in the
// accusative, Roman quarter numbers), month, quarter and year periods, period
// texts, and the ready-made choice lists of days, months, quarters and years
// that period pickers and filter value lists show.
//
// The lists and the date state are made by JDateTextsInitialization and
// rebuilt from the new names whenever the format settings change.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <array>

extern const std::array<QString, 12> MonthNamesGenitive; // January first
extern const std::array<QString, 7> DayNamesAccusative;  // Sunday first
extern const std::array<QString, 4> QuarterNames;        // "I" .. "IV"

// The date at start (or at the last RefreshToday) and its parts. A namespace
// of their own because the runtime already has a CurrentYear() of the clock.
namespace JDateTexts {
extern TDateTime Today;
extern int CurrentYear;
extern int CurrentQuarter;
extern int CurrentMonth;
extern int CurrentDay;
} // namespace JDateTexts

// The choice lists; each item carries its number as its object (ObjectNumber).
// Day lists are Sunday first; the year lists hold CurrentYear - 5 .. + 10.
extern TStringList *DayNumberList;
extern TStringList *DayNameList;
extern TStringList *DayShortNameList;
extern TStringList *MonthNumberList;
extern TStringList *MonthNameList;
extern TStringList *MonthShortNameList;
extern TStringList *QuarterNumberList;
extern TStringList *QuarterNameList;
extern TStringList *YearNumberList;
extern TStringList *YearNameList;

QString MonthNameGenitive(TDateTime Date);
QString DayNameAccusative(TDateTime Date);
// FormatDateTime after every "mmmm" became the genitive month name and every
// "wdddd" the accusative weekday name (both matched with case, both quoted).
QString FormatDateTimeEx(const QString &Format, TDateTime Date);
// "5 stycznia 2026"; with the day name "poniedziałek 5 stycznia 2026"; with
// the time "5 stycznia 2026 (14:30)".
QString DateText(bool WithDayName, bool WithTime, TDateTime Date);
// One date text for equal dates, else "Od <from> do <to>" (a line break before
// "do" with TwoLines).
QString PeriodText(bool TwoLines, TDateTime DateFrom, TDateTime DateTo);

int QuarterOf(TDateTime Date);
// Month 1..12: that month of Year; 0: the whole year; -1: the month of today
// in Year; any other month: the whole year.
void MonthPeriod(int Month, int Year, TDateTime &DateFrom, TDateTime &DateTo);
// Quarter 1..4, else the whole year.
void QuarterPeriod(int Quarter, int Year, TDateTime &DateFrom, TDateTime &DateTo);
void YearPeriod(int Year, TDateTime &DateFrom, TDateTime &DateTo);
void YearMonthOf(TDateTime Date, int &Year, int &Month);
// Today := the clock's date; returns its year.
int RefreshToday();

// "(Brak)" (0), then "rok 2024" (WithWord) or "2024" for each year from Year -
// YearsBefore to Year + YearsAfter; the index of Year, -1 when absent.
int FillYearList(TStrings &Strings, int YearsBefore, int YearsAfter, int Year, bool WithWord);
// "-" (0) and the twelve long month names; the index of Month, else 0.
int FillMonthList(TStrings &Strings, int Month);
// "I     sty - mar" .. (1..4); the index of Quarter, else 0.
int FillQuarterList(TStrings &Strings, int Quarter);
// The item's number; the current year for Index < 0 or an item without one.
int YearOfItem(const TStrings &Strings, int Index);
// The item's number; 1 for Index < 0.
int MonthOfItem(const TStrings &Items, int Index);
int QuarterOfItem(const TStrings &Strings, int Index);

void JDateTextsInitialization();
void JDateTextsFinalization();
