/*
 * Builds Polish date phrases, computes the bounds of months, quarters and years, and fills choice
 * lists whose items carry their number as their object. JDateTextsInitialization sets the date
 * state before it fills the lists, because the year lists are counted from CurrentYear. It then
 * registers a listener that refills the same list objects when the format settings change.
 * JDateTextsFinalization removes that listener before it frees the lists. The functions that read
 * a chosen item back use the number stored with it, so they do not depend on the displayed text.
 */
#include "framework/core/JDateTexts.h"

#include "framework/core/JSysUtils.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"

const std::array<QString, 12> MonthNamesGenitive = {
    QStringLiteral("stycznia"), QStringLiteral("lutego"),   QStringLiteral("marca"),
    QStringLiteral("kwietnia"), QStringLiteral("maja"),     QStringLiteral("czerwca"),
    QStringLiteral("lipca"),    QStringLiteral("sierpnia"), QStringLiteral("września"),
    QStringLiteral("października"), QStringLiteral("listopada"), QStringLiteral("grudnia")};
const std::array<QString, 7> DayNamesAccusative = {
    QStringLiteral("niedzielę"), QStringLiteral("poniedziałek"), QStringLiteral("wtorek"), QStringLiteral("środę"),
    QStringLiteral("czwartek"),  QStringLiteral("piątek"),       QStringLiteral("sobotę")};
const std::array<QString, 4> QuarterNames = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                             QStringLiteral("IV")};

namespace JDateTexts {
TDateTime Today = 0;
int CurrentYear = 0;
int CurrentQuarter = 0;
int CurrentMonth = 0;
int CurrentDay = 0;
} // namespace JDateTexts

TStringList *DayNumberList = nullptr;
TStringList *DayNameList = nullptr;
TStringList *DayShortNameList = nullptr;
TStringList *MonthNumberList = nullptr;
TStringList *MonthNameList = nullptr;
TStringList *MonthShortNameList = nullptr;
TStringList *QuarterNumberList = nullptr;
TStringList *QuarterNameList = nullptr;
TStringList *YearNumberList = nullptr;
TStringList *YearNameList = nullptr;

namespace {

int MonthOf(TDateTime Date) {
  int Y, M, D;
  DecodeDate(Date, Y, M, D);
  return M;
}


int ListenerId = -1;

// Clears and refills the existing list objects instead of making new ones, so a pointer taken from
// one of the list variables stays valid across a settings change. The lists must already have been
// created.
void FillLists() {
  const TFormatSettings &FS = FormatSettings();
  auto Fill = [](TStringList *List, int Count, auto Text) {
    List->Clear();
    for (int I = 1; I <= Count; ++I)
      List->AddObject(Text(I), NumberObject(I));
  };
  auto Number = [](int I) { return QString::number(I); };
  Fill(DayNumberList, 7, Number);
  // Item numbers start at 1 and the name arrays at 0, so the item numbered 1 takes
  // LongDayNames[0].
  Fill(DayNameList, 7, [&](int I) { return FS.LongDayNames[I - 1]; });
  Fill(DayShortNameList, 7, [&](int I) { return FS.ShortDayNames[I - 1]; });
  Fill(MonthNumberList, 12, Number);
  Fill(MonthNameList, 12, [&](int I) { return FS.LongMonthNames[I - 1]; });
  Fill(MonthShortNameList, 12, [&](int I) { return FS.ShortMonthNames[I - 1]; });
  Fill(QuarterNumberList, 4, Number);
  Fill(QuarterNameList, 4, [](int I) { return QuarterNames[size_t(I - 1)]; });
  for (TStringList *List : {YearNumberList, YearNameList}) {
    List->Clear();
    // With CurrentYear 2026 this adds the sixteen years 2021 to 2036.
    for (int Y = JDateTexts::CurrentYear - 5; Y <= JDateTexts::CurrentYear + 10; ++Y)
      List->AddObject(QString::number(Y), NumberObject(Y));
  }
}

// Holds the addresses of the list variables, so that one loop can store new lists in them and
// another can free the lists and set the variables back to null.
TStringList **AllLists[] = {&DayNumberList,   &DayNameList,        &DayShortNameList,  &MonthNumberList,
                            &MonthNameList,   &MonthShortNameList, &QuarterNumberList, &QuarterNameList,
                            &YearNumberList,  &YearNameList};

} // namespace

QString MonthNameGenitive(TDateTime Date) { return MonthNamesGenitive[size_t(MonthOf(Date) - 1)]; }

// DayOfWeek is 1 for Sunday, so a Monday gives 2 and takes the entry at index 1, "poniedziałek".
QString DayNameAccusative(TDateTime Date) { return DayNamesAccusative[size_t(DayOfWeek(Date) - 1)]; }

QString FormatDateTimeEx(const QString &Format, TDateTime Date) {
  QString F = Format;
  // The names are quoted so that FormatDateTime copies them as they are and does not read their
  // letters as format codes. For 5 January 2026, "d mmmm yyyy" becomes d "stycznia" yyyy before it
  // is formatted.
  F.replace(QStringLiteral("wdddd"), DoubleQuoted(DayNameAccusative(Date)), Qt::CaseSensitive);
  F.replace(QStringLiteral("mmmm"), DoubleQuoted(MonthNameGenitive(Date)), Qt::CaseSensitive);
  return FormatDateTime(F, Date);
}

QString DateText(bool WithDayName, bool WithTime, TDateTime Date) {
  // The weekday is left to the code dddd and so comes from the format settings, while the month is
  // inserted as quoted text because its genitive form comes from MonthNamesGenitive.
  const QString Format = (WithDayName ? QStringLiteral("dddd d ") : QStringLiteral("d ")) +
                         DoubleQuoted(MonthNameGenitive(Date)) +
                         (WithTime ? QStringLiteral(" yyyy (hh:nn)") : QStringLiteral(" yyyy"));
  return FormatDateTime(Format, Date);
}

QString PeriodText(bool TwoLines, TDateTime DateFrom, TDateTime DateTo) {
  if (DateFrom == DateTo)
    return DateText(false, false, DateFrom);
  const QString Format = TwoLines ? QStringLiteral("Od %1\r\ndo %2") : QStringLiteral("Od %1 do %2");
  return Format.arg(DateText(false, false, DateFrom), DateText(false, false, DateTo));
}

// Integer division groups the months by three: March gives 2 / 3 + 1 = 1 and November gives 10 / 3
// + 1 = 4.
int QuarterOf(TDateTime Date) { return (MonthOf(Date) - 1) / 3 + 1; }

void YearPeriod(int Year, TDateTime &DateFrom, TDateTime &DateTo) {
  DateFrom = EncodeDate(Year, 1, 1);
  DateTo = EncodeDate(Year, 12, 31);
}

void MonthPeriod(int Month, int Year, TDateTime &DateFrom, TDateTime &DateTo) {
  // Must come before the range test below, which would otherwise turn -1 into the whole year.
  if (Month == -1)
    Month = MonthOf(Date());
  if (Month < 1 || Month > 12)
    return YearPeriod(Year, DateFrom, DateTo);
  DateFrom = EncodeDate(Year, Month, 1);
  DateTo = EncodeDate(Year, Month, DaysInMonth(Year, Month));
}

void QuarterPeriod(int Quarter, int Year, TDateTime &DateFrom, TDateTime &DateTo) {
  if (Quarter < 1 || Quarter > 4)
    return YearPeriod(Year, DateFrom, DateTo);
  // Quarter 2 starts in month 3 * 2 - 2 = 4 and ends in month 3 * 2 = 6, on 30 June.
  DateFrom = EncodeDate(Year, 3 * Quarter - 2, 1);
  DateTo = EncodeDate(Year, 3 * Quarter, DaysInMonth(Year, 3 * Quarter));
}

void YearMonthOf(TDateTime Date, int &Year, int &Month) {
  int D;
  DecodeDate(Date, Year, Month, D);
}

// Sets Today and CurrentYear; the current month, day and quarter are set by
// JDateTextsInitialization.
int RefreshToday() {
  JDateTexts::Today = Date();
  int M, D;
  DecodeDate(JDateTexts::Today, JDateTexts::CurrentYear, M, D);
  return JDateTexts::CurrentYear;
}

int FillYearList(TStrings &Strings, int YearsBefore, int YearsAfter, int Year, bool WithWord) {
  Strings.Clear();
  Strings.AddObject(QStringLiteral("(Brak)"), NumberObject(0));
  // Stays -1 when a negative YearsBefore or YearsAfter keeps Year out of the range. With Year
  // 2026, two years before and one after, "(Brak)" is followed by 2024 to 2027 and the result is
  // 3.
  int Result = -1;
  for (int Y = Year - YearsBefore; Y <= Year + YearsAfter; ++Y) {
    const int Index = Strings.AddObject(WithWord ? QStringLiteral("rok %1").arg(Y) : QString::number(Y),
                                        NumberObject(Y));
    if (Y == Year)
      Result = Index;
  }
  return Result;
}

int FillMonthList(TStrings &Strings, int Month) {
  Strings.Clear();
  Strings.AddObject(QStringLiteral("-"), NumberObject(0));
  for (int M = 1; M <= 12; ++M)
    Strings.AddObject(FormatSettings().LongMonthNames[M - 1], NumberObject(M));
  // The "-" item takes index 0, so a month's number is also its index.
  return Month >= 1 && Month <= 12 ? Month : 0;
}

int FillQuarterList(TStrings &Strings, int Quarter) {
  Strings.Clear();
  const TFormatSettings &FS = FormatSettings();
  // Quarter 2 shows ShortMonthNames[3] and ShortMonthNames[5], its first and last month.
  for (int Q = 1; Q <= 4; ++Q)
    Strings.AddObject(QStringLiteral("%1     %2 - %3")
                          .arg(QuarterNames[size_t(Q - 1)], FS.ShortMonthNames[3 * Q - 3], FS.ShortMonthNames[3 * Q - 1]),
                      NumberObject(Q));
  // This list has no item for "none", so the index is one less than the quarter, and a quarter out
  // of range selects the first item.
  return Quarter >= 1 && Quarter <= 4 ? Quarter - 1 : 0;
}

// The 0 stored with "(Brak)" counts as no choice, just like a negative index. Both cases also
// renew Today and CurrentYear through RefreshToday.
int YearOfItem(const TStrings &Strings, int Index) {
  const int Year = Index < 0 ? 0 : ObjectNumber(Strings.Objects(Index));
  return Year == 0 ? RefreshToday() : Year;
}

// The "-" item of FillMonthList gives 0 here, which MonthPeriod takes as the whole year; only a
// missing selection becomes January.
int MonthOfItem(const TStrings &Items, int Index) { return Index < 0 ? 1 : ObjectNumber(Items.Objects(Index)); }

int QuarterOfItem(const TStrings &Strings, int Index) {
  return Index < 0 ? 1 : ObjectNumber(Strings.Objects(Index));
}

void JDateTextsInitialization() {
  RefreshToday();
  int Y;
  DecodeDate(JDateTexts::Today, Y, JDateTexts::CurrentMonth, JDateTexts::CurrentDay);
  JDateTexts::CurrentQuarter = QuarterOf(JDateTexts::Today);
  for (TStringList **List : AllLists)
    *List = new TStringList();
  FillLists();
  // The callback tests a list pointer because the lists exist only between initialization and
  // finalization.
  ListenerId = AddFormatSettingsListener([] {
    if (DayNumberList)
      FillLists();
  });
}

void JDateTextsFinalization() {
  if (ListenerId >= 0)
    RemoveFormatSettingsListener(ListenerId);
  // With the id at -1 and the pointers null, a repeated finalization does nothing.
  ListenerId = -1;
  for (TStringList **List : AllLists) {
    delete *List;
    *List = nullptr;
  }
}
