/*
 * Pins down Polish date wording, period limits and pick lists, then the program's start-up facts
 * and its typed settings readers. The date tests share a fixture that fixes locale and clock
 * before the unit starts, so texts such as "maja" and years such as 2026 come out the same on any
 * day. A long sweep sets the calendar arithmetic against Python's datetime module, which shares no
 * code with the unit. The settings tests use a temporary store and run the start-up call before
 * they touch the registry root.
 */
#include "framework/core/JDateTexts.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JSysUtils.h"
#include "framework/core/JmDisplayFormat.h"

#include "CoreTestSupport.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/SettingsStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The date-text unit started under a fixed clock (17 May 2026) and the Polish
// locale; shut down after each test.
class DateTexts : public ::testing::Test {
protected:
  // Member initializers run before the constructor body, so the locale and clock below are already
  // in force when the unit starts. They are destroyed after the destructor body, so the shutdown
  // still runs under them.
  DateTexts() { JDateTextsInitialization(); }
  ~DateTexts() override { JDateTextsFinalization(); }
  TFormatSettingsScope FLocale{TFormatSettings::Polish()};
  // The half day makes it noon, so the check of Today against the bare date also proves that the
  // time is cut off.
  TFixedClock FClock{EncodeDate(2026, 5, 17) + 0.5};
};

QString Ymd(TDateTime D) { return FormatDateTime(u"yyyy-mm-dd"_qs, D); }

// Renders an entry as "caption=number", so one comparison covers both the text and the number kept
// in its object slot.
QStringList Items(const TStrings &List) {
  QStringList Result;
  for (int I = 0; I < List.Count(); ++I)
    Result << List.Strings(I) + u"="_qs + QString::number(ObjectNumber(List.Objects(I)));
  return Result;
}

} // namespace

TEST_F(DateTexts, StateAndListsAtStart) {
  EXPECT_EQ(JDateTexts::CurrentYear, 2026);
  EXPECT_EQ(JDateTexts::CurrentMonth, 5);
  EXPECT_EQ(JDateTexts::CurrentDay, 17);
  EXPECT_EQ(JDateTexts::CurrentQuarter, 2);
  EXPECT_DOUBLE_EQ(JDateTexts::Today, EncodeDate(2026, 5, 17));
  EXPECT_EQ(Items(*DayNameList).first(), u"niedziela=1"_qs);
  EXPECT_EQ(Items(*DayShortNameList).last(), u"So=7"_qs);
  EXPECT_EQ(Items(*MonthNameList).first(), u"styczeń=1"_qs);
  EXPECT_EQ(Items(*MonthShortNameList).last(), u"gru=12"_qs);
  EXPECT_EQ(Items(*QuarterNameList), QStringList({u"I=1"_qs, u"II=2"_qs, u"III=3"_qs, u"IV=4"_qs}));
  EXPECT_EQ(Items(*MonthNumberList).last(), u"12=12"_qs);
  // Sixteen years run from five before the clock's year to ten after it: 2021 to 2036 for 2026.
  ASSERT_EQ(YearNumberList->Count(), 16);
  EXPECT_EQ(Items(*YearNameList).first(), u"2021=2021"_qs);
  EXPECT_EQ(Items(*YearNumberList).last(), u"2036=2036"_qs);
}

TEST_F(DateTexts, ListsFollowALocaleSwitch) {
  {
    // The lists were filled under Polish settings and no refresh is called here, so they must
    // follow the switch by themselves, and go back when this scope ends.
    TFormatSettingsScope English(TFormatSettings::English());
    EXPECT_EQ(MonthNameList->Strings(0), u"January"_qs);
    EXPECT_EQ(DayShortNameList->Strings(1), u"Mon"_qs);
  }
  EXPECT_EQ(MonthNameList->Strings(0), u"styczeń"_qs);
}

TEST_F(DateTexts, Wording) {
  const TDateTime May1 = EncodeDate(2026, 5, 1) + 14.5 / 24;
  EXPECT_EQ(MonthNameGenitive(May1), u"maja"_qs);
  EXPECT_EQ(DayNameAccusative(May1), u"piątek"_qs);
  // "piątek" is the same in the nominative and the accusative; "środa" turning into "środę" is
  // what proves the case.
  EXPECT_EQ(DayNameAccusative(EncodeDate(2026, 5, 6)), u"środę"_qs);
  EXPECT_EQ(FormatDateTimeEx(u"d mmmm yyyy"_qs, May1), u"1 maja 2026"_qs);
  EXPECT_EQ(FormatDateTimeEx(u"\"w\" wdddd, d mmmm"_qs, May1), u"w piątek, 1 maja"_qs);
  EXPECT_EQ(DateText(false, false, EncodeDate(2026, 1, 5)), u"5 stycznia 2026"_qs);
  EXPECT_EQ(DateText(true, true, May1), u"piątek 1 maja 2026 (14:30)"_qs);
  const TDateTime From = EncodeDate(2024, 1, 1), To = EncodeDate(2024, 12, 31);
  // Equal ends collapse into a single date even with the flag set. For two different dates the
  // flag puts a line break instead of a space before "do".
  EXPECT_EQ(PeriodText(true, From, From), u"1 stycznia 2024"_qs);
  EXPECT_EQ(PeriodText(false, From, To), u"Od 1 stycznia 2024 do 31 grudnia 2024"_qs);
  EXPECT_EQ(PeriodText(true, From, To), u"Od 1 stycznia 2024\r\ndo 31 grudnia 2024"_qs);
}

TEST_F(DateTexts, Periods) {
  // Month 0, month 13 and quarter 0 fall back to the whole year, while -1 takes the month from the
  // clock, here May. 1900 is divisible by 100 but not by 400, so its February has 28 days.
  struct TCase {
    const char *Name;
    std::function<void(TDateTime &, TDateTime &)> Call;
    const char16_t *From, *To;
  } Cases[] = {
      {"whole year", [](auto &F, auto &T) { MonthPeriod(0, 2024, F, T); }, u"2024-01-01", u"2024-12-31"},
      {"leap February", [](auto &F, auto &T) { MonthPeriod(2, 2024, F, T); }, u"2024-02-01", u"2024-02-29"},
      {"February", [](auto &F, auto &T) { MonthPeriod(2, 1900, F, T); }, u"1900-02-01", u"1900-02-28"},
      {"today's month in the given year", [](auto &F, auto &T) { MonthPeriod(-1, 2024, F, T); }, u"2024-05-01",
       u"2024-05-31"},
      {"month out of range", [](auto &F, auto &T) { MonthPeriod(13, 2024, F, T); }, u"2024-01-01", u"2024-12-31"},
      {"fourth quarter", [](auto &F, auto &T) { QuarterPeriod(4, 2025, F, T); }, u"2025-10-01", u"2025-12-31"},
      {"quarter 0", [](auto &F, auto &T) { QuarterPeriod(0, 2025, F, T); }, u"2025-01-01", u"2025-12-31"},
      {"year", [](auto &F, auto &T) { YearPeriod(2023, F, T); }, u"2023-01-01", u"2023-12-31"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDateTime From = 0, To = 0;
    C.Call(From, To);
    EXPECT_EQ(Ymd(From), QString::fromUtf16(C.From));
    EXPECT_EQ(Ymd(To), QString::fromUtf16(C.To));
  }
  int Year, Month;
  YearMonthOf(EncodeDate(2025, 11, 30), Year, Month);
  EXPECT_EQ(Year, 2025);
  EXPECT_EQ(Month, 11);
}

TEST_F(DateTexts, ChoiceLists) {
  TStringList List;
  // Two years before and one after 2026 give 2024 to 2027. The result is the row to select: row 0
  // is "(Brak)", so 2026 sits at row 3.
  EXPECT_EQ(FillYearList(List, 2, 1, 2026, true), 3);
  EXPECT_EQ(Items(List), QStringList({u"(Brak)=0"_qs, u"rok 2024=2024"_qs, u"rok 2025=2025"_qs,
                                      u"rok 2026=2026"_qs, u"rok 2027=2027"_qs}));
  EXPECT_EQ(FillYearList(List, 0, 0, 1999, false), 1);
  EXPECT_EQ(List.Strings(1), u"1999"_qs);
  EXPECT_EQ(YearOfItem(List, 1), 1999);
  // The placeholder row and "nothing selected" (-1) both give the clock's year, not the 1999 in
  // the list.
  EXPECT_EQ(YearOfItem(List, 0), 2026);
  EXPECT_EQ(YearOfItem(List, -1), 2026);

  EXPECT_EQ(FillMonthList(List, 3), 3);
  EXPECT_EQ(List.Count(), 13);
  EXPECT_EQ(Items(List).mid(0, 2), QStringList({u"-=0"_qs, u"styczeń=1"_qs}));
  EXPECT_EQ(FillMonthList(List, 0), 0);
  EXPECT_EQ(MonthOfItem(List, 12), 12);
  EXPECT_EQ(MonthOfItem(List, -1), 1);

  // Unlike the month list there is no placeholder row, so quarter 4 is row 3 and row 2 means
  // quarter 3. A quarter out of range selects row 0.
  EXPECT_EQ(FillQuarterList(List, 4), 3);
  EXPECT_EQ(Items(List), QStringList({u"I     sty - mar=1"_qs, u"II     kwi - cze=2"_qs, u"III     lip - wrz=3"_qs,
                                      u"IV     paź - gru=4"_qs}));
  EXPECT_EQ(FillQuarterList(List, 5), 0);
  EXPECT_EQ(QuarterOfItem(List, 2), 3);
  EXPECT_EQ(QuarterOfItem(List, -1), 1);
}

TEST_F(DateTexts, RefreshTodayFollowsTheClock) {
  TFixedClock Later(EncodeDate(2031, 2, 3));
  EXPECT_EQ(RefreshToday(), 2031);
  EXPECT_EQ(JDateTexts::CurrentYear, 2031);
  EXPECT_DOUBLE_EQ(JDateTexts::Today, EncodeDate(2031, 2, 3));
}

// Every date routine against python's calendar: days since 1899-12-30, month
// lengths, weekdays, quarters and ISO weeks of 1900-2100.
TEST_F(DateTexts, AgreeWithAnIndependentCalendarFrom1900To2100) {
  // Prints year, month, day, day number, weekday with Sunday as 1, month length, ISO year and ISO
  // week. The days around New Year are sampled densely because the ISO year can differ from the
  // calendar year there: 1 January 2021 belongs to 2020-53.
  const char *Script = R"(
import datetime
base = datetime.date(1899, 12, 30)
for y in range(1900, 2101):
    days = [datetime.date(y, m, 1) for m in range(1, 13)]
    days += [datetime.date(y, 1, d) for d in range(2, 8)] + [datetime.date(y, 12, d) for d in range(25, 32)]
    days += [datetime.date(y, 2, 28), datetime.date(y, 3, 1) - datetime.timedelta(days=1)]
    for d in days:
        iy, iw, _ = d.isocalendar()
        nxt = datetime.date(y + (d.month == 12), d.month % 12 + 1, 1)
        last = (nxt - datetime.timedelta(days=1)).day
        print(d.year, d.month, d.day, (d - base).days, d.isoweekday() % 7 + 1, last, iy, iw)
)";
  QProcess Python;
  Python.start(u"python3"_qs, {u"-c"_qs, QString::fromUtf8(Script)});
  if (!Python.waitForStarted())
    GTEST_SKIP() << "python3 is not available";
  ASSERT_TRUE(Python.waitForFinished(60000));
  const QStringList Lines = QString::fromUtf8(Python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // There are 27 sampled days in each of 201 years, 5427 lines. Without this check a script that
  // printed nothing would let the loop pass with no work done.
  ASSERT_GT(Lines.size(), 5000);
  int Failures = 0;
  for (const QString &Line : Lines) {
    const QStringList F = Line.split(u' ');
    const int Y = F[0].toInt(), M = F[1].toInt(), D = F[2].toInt();
    const TDateTime Date = EncodeDate(Y, M, D);
    TDateTime From, To;
    MonthPeriod(M, Y, From, To);
    TDateTime QFrom, QTo;
    QuarterPeriod(QuarterOf(Date), Y, QFrom, QTo);
    const bool Ok = Date == F[3].toDouble() && DayOfWeek(Date) == F[4].toInt() &&
                    DayNameAccusative(Date) == DayNamesAccusative[size_t(F[4].toInt() - 1)] &&
                    From == EncodeDate(Y, M, 1) && To == EncodeDate(Y, M, F[5].toInt()) && QFrom <= Date &&
                    Date <= QTo && QuarterOf(Date) == (M - 1) / 3 + 1 &&
                    FormatDateTimeExt(u"iiii-ww"_qs, Date) ==
                        F[6] + u"-"_qs + F[7].rightJustified(2, u'0') &&
                    FormatDateWithMonthName(u"d MMMMM yyyy"_qs, Date) ==
                        QString::number(D) + u" "_qs + MonthNamesGenitive[size_t(M - 1)] + u" "_qs + F[0];
    // The counter rises for each bad line, but just the first five are printed, so a systematic
    // error does not flood the log.
    if (!Ok && ++Failures <= 5)
      ADD_FAILURE() << Line.toStdString();
  }
  EXPECT_EQ(Failures, 0);
}

TEST(JSysInfo, StartUpFacts) {
  JSysInfoInitialization();
  const QFileInfo Exe(QStringLiteral("/proc/self/exe"));
  EXPECT_EQ(RegistryRoot, u"Programy Quistra\\test_framework_core"_qs);
  EXPECT_EQ(ProgramDir, QFileInfo(Exe.symLinkTarget()).absolutePath());
  EXPECT_FALSE(ProgramDir.endsWith(u'/'));
  EXPECT_FALSE(SysVersion.MajorVersion.isEmpty());
  EXPECT_EQ(SysVersion.VersionText, u"ver. "_qs + SysVersion.MajorVersion + u"."_qs + SysVersion.MinorVersion);
  EXPECT_TRUE(SysVersion.BuildText.startsWith(u"Numer:"_qs));
  EXPECT_EQ(SysVersion.PlatformName, u"Linux"_qs);
  EXPECT_EQ(ProgramVersion.OriginalFilename, u"test_framework_core"_qs);
  EXPECT_FALSE(ProgramVersion.FileVersion.isEmpty());
  EXPECT_GT(ProgramVersion.FileDate, EncodeDate(2020, 1, 1));
  ASSERT_NE(ShellTexts, nullptr);
  EXPECT_EQ(ShellTexts->ToStringList(), QStringList({u"0="_qs, u"4128="_qs, u"4226="_qs, u"5889="_qs}));
  JSysInfoFinalization();
  EXPECT_EQ(ShellTexts, nullptr);
}

TEST(JSysInfo, ReadersOfTheSettingsStore) {
  QTemporaryDir Dir;
  SetSettingsStoreFileName(Dir.filePath(u"settings.ini"_qs));
  const QString Key = u"Programy Quistra\\kelmo"_qs;
  WriteSettingsText(Key + u"\\Raporty"_qs, u"Folder"_qs, u"/home/ala/raporty"_qs);
  WriteSettingsText(Key + u"\\Raporty"_qs, u"Ile"_qs, u"12"_qs);
  WriteSettingsText(Key + u"\\Raporty"_qs, u"Skala"_qs, u"1.25"_qs);
  WriteSettingsText(Key + u"\\Raporty"_qs, u"Dzien"_qs, u"45352.75"_qs);
  WriteSettingsText(Key + u"\\Raporty"_qs, u"Tak"_qs, u"True"_qs);
  const Variant Def(u"brak"_qs);
  // The store holds plain text and the code picks the conversion: 256 text, 3 integer, 5 float, 11
  // Boolean. Code 7 cuts a date to the whole day, 45352.75 to 45352, and -7 keeps the time.
  EXPECT_EQ(ReadRegistryValue(256, Key, u"Raporty"_qs, u"Folder"_qs, Def).AsString(), u"/home/ala/raporty"_qs);
  EXPECT_EQ(ReadRegistryValue(3, Key, u"Raporty"_qs, u"Ile"_qs, Def).AsInteger(), 12);
  EXPECT_DOUBLE_EQ(ReadRegistryValue(5, Key, u"Raporty"_qs, u"Skala"_qs, Def).AsDouble(), 1.25);
  EXPECT_DOUBLE_EQ(ReadRegistryValue(7, Key, u"Raporty"_qs, u"Dzien"_qs, Def).AsDateTime(), 45352);
  EXPECT_DOUBLE_EQ(ReadRegistryValue(-7, Key, u"Raporty"_qs, u"Dzien"_qs, Def).AsDateTime(), 45352.75);
  EXPECT_TRUE(ReadRegistryValue(11, Key, u"Raporty"_qs, u"Tak"_qs, Def).AsBoolean());
  // A value that does not convert gives the default, just as an absent value or section does.
  EXPECT_EQ(ReadRegistryValue(3, Key, u"Raporty"_qs, u"Folder"_qs, Def).AsString(), u"brak"_qs);
  EXPECT_EQ(ReadRegistryValue(256, Key, u"Raporty"_qs, u"Brak"_qs, Def).AsString(), u"brak"_qs);
  EXPECT_EQ(ReadRegistryString(Key, u"Inne"_qs, u"Folder"_qs, u"d"_qs), u"d"_qs);

  JSysInfoInitialization();
  WriteSettingsText(RegistryRoot + u"\\Okno"_qs, u"Szerokosc"_qs, u"640"_qs);
  EXPECT_EQ(ReadProgramSetting(u"Okno"_qs, u"Szerokosc"_qs, QString()), u"640"_qs);
  JSysInfoFinalization();
  // Points the store away from the temporary file before Dir goes out of scope and deletes it.
  SetSettingsStoreFileName(QString());
}
