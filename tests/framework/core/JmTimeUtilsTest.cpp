/*
 * Checks the conversion of durations between whole numbers and texts in both directions, for
 * display, for editing and for parsing. A duration counts ten-thousandths of a store unit, so the
 * same number means different times for a tool that stores hours and one that stores minutes.
 * TTimeFmtToolPersist keeps its modes, units and zero text between calls, which makes the order of
 * the setters within a test matter, while the functions ending in ByFormat take their format with
 * the call. The DurationTest cases run under both locales; the others set a locale themselves
 * where the separator plays a part.
 */
#include "framework/core/JmTimeText.h"
#include "framework/core/JmTimeUtils.h"

#include "CoreTestSupport.h"

namespace {

// Gives a duration in ten-thousandths of an hour, cutting any remainder: 8.5 becomes 85000, and
// five minutes, 5.0 / 60, become 833.
constexpr TDurationValue Hours(double H) { return TDurationValue(H * 10000); }

class DurationTest : public ::testing::TestWithParam<TFormatSettings> {
protected:
  TFormatSettingsScope FScope{GetParam()};
  // The separator of the locale under test, for expected texts that follow it; texts spelled with
  // a fixed comma or point do not.
  QString Dec() const { return QString(FormatSettings().DecimalSeparator); }
};

// Counts the change notifications by overriding the protected hook.
class TCountingTool : public TTimeFmtToolPersist {
public:
  int Changes = 0;

protected:
  void DoValueChanged() override { ++Changes; }
};

} // namespace

TEST_P(DurationTest, DisplayOfHourAndMinuteFormatters) {
  TTimeFmtToolPersist Tool;
  Tool.SetCustomFormatText(u"#TH;H;M"_qs);
  EXPECT_EQ(Tool.FormatDuration(true, Hours(8.5)), u"8 godz 30 min "_qs);
  EXPECT_EQ(Tool.FmtHour()->Text(8), u"8 godz "_qs);
  // Only hours, with one decimal: the minutes fold into the hours.
  Tool.SetCustomFormatText(u"#TH;H.0"_qs);
  EXPECT_EQ(Tool.FormatDuration(true, Hours(8.5)), u"8"_qs + Dec() + u"5 godz "_qs);
  // A half hour folds into an hour pattern with a point while minutes show.
  Tool.SetCustomFormatText(u"#TH;H.#;m"_qs);
  EXPECT_EQ(Tool.FormatDuration(true, Hours(8.5)), u"8"_qs + Dec() + u"5 godz "_qs);
  // A quarter hour is not folded, so the minutes appear. The small m in the format gives the short
  // unit, where M above gave " min ".
  EXPECT_EQ(Tool.FormatDuration(true, Hours(8.25)), u"8 godz 15m "_qs);
}

TEST_P(DurationTest, DisplayModes) {
  TTimeFmtToolPersist Tool;
  Tool.SetDisplayFormatMode(dftTime_hm);
  // The sum is 80833, which is 29099.88 seconds. It has to be rounded to 29100 to show five
  // minutes; cutting it would show 04.
  EXPECT_EQ(Tool.FormatDuration(true, Hours(8) + Hours(5.0 / 60)), u"08:05:"_qs);
  EXPECT_EQ(Tool.FormatDuration(true, Hours(30)), u"30:00:"_qs);
  Tool.SetDisplayFormatMode(dftTime_dhms);
  // The 105 seconds are stored as 291. Together that makes 300291, or 108104.76 seconds, which
  // rounds to one day, six hours, one minute and 45 seconds.
  EXPECT_EQ(Tool.FormatDuration(true, Hours(30) + 105 * 10000 / 3600), u"1d 06:01:45s "_qs);
  Tool.SetDisplayFormatMode(dftPointDH);
  // The digits after the separator are hours, not a fraction of a day: 28 hours are one day and 4
  // hours.
  EXPECT_EQ(Tool.FormatDuration(true, Hours(28)), u"1"_qs + Dec() + u"4 "_qs);
  EXPECT_EQ(Tool.FormatText(), u"#TH;[d|h]"_qs);
  Tool.SetDisplayFormatMode(dftPointHM);
  EXPECT_EQ(Tool.FormatDuration(true, Hours(8.5)), u"8"_qs + Dec() + u"30 "_qs);
  EXPECT_EQ(Tool.FormatText(), u"#TH;[h|m]"_qs);
  Tool.SetDisplayFormatMode(dftTime_hm);
  EXPECT_EQ(Tool.FormatText(), u"#TH;hh\":\"/0;mm\":\"/0"_qs);
  Tool.SetZeroText(u"brak"_qs);
  EXPECT_EQ(Tool.FormatDuration(true, 0), u"brak"_qs);
  Tool.SetZeroText(QString());
  EXPECT_EQ(Tool.FormatDuration(true, 0), u"0"_qs);
}

TEST_P(DurationTest, DefaultEditModeParsing) {
  TTimeFmtToolPersist Tool; // stored in hours, bare numbers in hours
  // A bare number after a unit counts in the next smaller one: "2G 30" is 2.5 hours, "1d 5" is 29
  // and the 15 in "1h 30m 15" is seconds. A sign belongs to its own part, hence "-1d-2h" for -26.
  // A unit without a number directly before it adds nothing, so "2 H" gives 0.
  struct TCase {
    const char16_t *Text;
    double ExpectedHours;
  } Cases[] = {
      {u"1D 2H 30M", 26.5}, {u"1d2h30m", 26.5}, {u"2G 30", 2.5}, {u"2 H", 0},       {u"90", 90},
      {u"2h 30m ", 2.5},    {u"1.5h", 1.5},     {u"1,5h", 1.5},  {u"1h 30m 15", 1.5 + 15.0 / 3600},
      {u"45m 30", 0.7583333333}, {u"1d 5", 29}, {u"H", 0},       {u"-1d-2h", -26}, {u"x h", 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    EXPECT_EQ(Tool.ParseDuration(QString::fromUtf16(C.Text)), TDurationValue(std::llround(C.ExpectedHours * 10000)));
  }
  // The two units are independent. The default one says how a bare number is read, so 90 minutes
  // become 1.5 stored hours; the store unit sets the scale of the result, so 1h 30m becomes 90
  // units.
  Tool.SetTimeUnitsDefault(tusMinute);
  EXPECT_EQ(Tool.ParseDuration(u"90"_qs), Hours(1.5));
  Tool.SetTimeUnitsStore(tusMinute);
  EXPECT_EQ(Tool.ParseDuration(u"1h 30m"_qs), 90 * 10000);
}

TEST_P(DurationTest, PointEditModes) {
  TTimeFmtToolPersist Tool;
  Tool.SetEditFormatMode(eftPointHM);
  for (const QString &Text : {u"8.30"_qs, u"8,30"_qs, u" 8,30 "_qs})
    EXPECT_EQ(Tool.ParseDuration(Text), Hours(8.5)) << Text.toStdString();
  // The digits after the separator are a count of minutes, not a decimal fraction: "8,3" is 8
  // hours and 3 minutes, or 80500.
  EXPECT_EQ(Tool.ParseDuration(u"8,3"_qs), Hours(8) + 3 * 10000 / 60);
  EXPECT_EQ(Tool.ParseDuration(u"8"_qs), Hours(8));
  // The colon does not separate hours from minutes in this mode, and the whole text gives 0.
  EXPECT_EQ(Tool.ParseDuration(u"8:30"_qs), 0);
  Tool.SetEditFormatMode(eftPointDH);
  EXPECT_EQ(Tool.ParseDuration(u"1.4"_qs), Hours(28));
  EXPECT_EQ(Tool.ParseDuration(u"1,4"_qs), Hours(28));
  EXPECT_TRUE(CharInSet(u'.', Tool.ValidEditChars()));
  EXPECT_TRUE(CharInSet(u',', Tool.ValidEditChars()));
}

TEST_P(DurationTest, RoundToCutsSmallerUnits) {
  TTimeFmtToolPersist Tool;
  // The smaller units are cut, not rounded to the nearest: 2H 59M gives 2 hours, and 1d 23h below
  // gives a single day.
  Tool.SetRoundTo(trtHour);
  EXPECT_EQ(Tool.ParseDuration(u"2H 59M"_qs), Hours(2));
  Tool.SetRoundTo(trtDay);
  EXPECT_EQ(Tool.ParseDuration(u"1d 23h"_qs), Hours(24));
  Tool.SetRoundTo(trtMinute);
  EXPECT_EQ(Tool.ParseDuration(u"1m 59s"_qs), 167); // one minute in hours, rounded
}

// Stored days are 86400 seconds; display and parsing count the same work days.
TEST_P(DurationTest, WorkDaysInDisplayAndParsing) {
  TTimeFmtToolPersist Tool;
  Tool.SetCustomFormatText(u"#TD;#pd;D;H"_qs);
  EXPECT_EQ(Tool.HoursPerDay(), 8);
  EXPECT_EQ(Tool.TimeUnitsStore(), tusDay);
  // One stored day is 24 hours: three work days.
  EXPECT_EQ(Tool.FormatDuration(true, 10000), u"3 dn "_qs);
  EXPECT_EQ(Tool.ParseDuration(u"3d"_qs), 10000);
  // With hours as the store unit a work day takes 8 of them: 10 hours show as one day and 2 hours,
  // and parsing counts back the same way.
  Tool.SetCustomFormatText(u"#TH;#pd;D;H"_qs);
  EXPECT_EQ(Tool.FormatDuration(true, Hours(10)), u"1 dn 2 godz "_qs);
  EXPECT_EQ(Tool.ParseDuration(u"1d 2h"_qs), Hours(10));
}

TEST_P(DurationTest, EveryEditTextParsesBackToItsValue) {
  // The round trip can only return what the edit text shows, so the values fit their modes.
  // Hours(1) + 25 is one hour and 9 seconds, 90061 seconds have one of each unit from day to
  // second, and 600 minutes with work days are one day of 8 hours and 2 hours.
  struct TMode {
    TEditFormatTimeMode Edit;
    TTimeUnitsStore Store, Default;
    bool WorkDays;
    std::vector<TDurationValue> Values; // in store units
  } Modes[] = {
      {eftDefault, tusHour, tusHour, false, {0, Hours(26.5), Hours(0.25), Hours(100), Hours(-3.75), Hours(1) + 25}},
      {eftDefault, tusMinute, tusHour, true, {15 * 10000, 600 * 10000, 61 * 10000, -45 * 10000}},
      {eftDefault, tusSecond, tusSecond, false, {10000, 90061 * 10000LL, 59 * 10000}},
      {eftDefault, tusDay, tusDay, false, {10000, 25000, 5000}},
      {eftOnlyDigit, tusHour, tusMinute, false, {Hours(1.5), Hours(0.25), 0, Hours(-2)}},
      {eftOnlyDigit, tusMinute, tusMinute, false, {125000, 15 * 10000}},
      {eftPointDH, tusHour, tusHour, false, {Hours(28), Hours(5), Hours(48), 0}},
      {eftPointDH, tusHour, tusHour, true, {Hours(28), Hours(7)}},
      {eftPointHM, tusHour, tusHour, false, {Hours(8.5), Hours(30) + 833, Hours(0.75)}},
      {eftPointHM, tusMinute, tusHour, false, {605 * 10000, 5 * 10000}},
  };
  for (const TMode &M : Modes) {
    // A new tool per mode keeps the settings of the row before from leaking in.
    TTimeFmtToolPersist Tool;
    Tool.SetEditFormatMode(M.Edit);
    Tool.SetTimeUnitsStore(M.Store);
    Tool.SetTimeUnitsDefault(M.Default);
    Tool.SetUseIntervalDays(M.WorkDays);
    for (TDurationValue V : M.Values) {
      const QString Text = Tool.FormatDuration(false, V);
      // Names the mode, the value and the text in a failure message, since the loops share one
      // check.
      SCOPED_TRACE(testing::Message() << "mode " << M.Edit << " store " << M.Store << " value " << V << " text "
                                      << Text.toStdString());
      EXPECT_EQ(Tool.ParseDuration(Text), V);
    }
  }
}

TEST_P(DurationTest, EditTexts) {
  TTimeFmtToolPersist Tool;
  EXPECT_EQ(Tool.FormatDuration(false, Hours(26.5)), u"1d2h30m"_qs);
  EXPECT_EQ(Tool.FormatDuration(false, 0), u"0"_qs);
  Tool.SetEditFormatMode(eftPointHM);
  // The extra 1 makes 260834, slightly more than 26 hours and 5 minutes, and the text still shows
  // whole minutes. They take two digits. The point modes write a comma in both locales, while the
  // digits-only mode below follows the locale.
  EXPECT_EQ(Tool.FormatDuration(false, Hours(26) + 10000 * 5 / 60 + 1), u"26,05"_qs);
  Tool.SetEditFormatMode(eftPointDH);
  EXPECT_EQ(Tool.FormatDuration(false, Hours(28)), u"1,4"_qs);
  Tool.SetEditFormatMode(eftOnlyDigit);
  EXPECT_EQ(Tool.FormatDuration(false, Hours(1.5)), u"1"_qs + Dec() + u"5"_qs);
}

TEST_P(DurationTest, FormatDurationByFormat) {
  EXPECT_EQ(FormatDurationByFormat(u"TH"_qs, false, false, Hours(1.5)), u"1,5  godz."_qs);
  // With #pd a day has 8 hours, so 20 hours split into 2 days and 4 hours. The true in the next
  // line switches the split off.
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#pd"_qs, false, false, Hours(20)), u"2 dni 4 godz."_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#pd"_qs, false, true, Hours(20)), u"20 godz."_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#pd;\"nic\""_qs, false, false, 0), u"nic"_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH"_qs, false, false, 0), u"0"_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TM"_qs, false, false, 135 * 10000), u"2 godz.15 min."_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH#d"_qs, false, false, Hours(24)), u"1 dzień "_qs);
  // Weeks of five work days: 88 hours are 11 days of 8 hours, which makes 2 weeks and 1 day.
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#w#pd#pw"_qs, false, false, Hours(8 * 11)), u"2 tyg.1 dzień "_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#Fmt1"_qs, false, false, Hours(26.25)), u"1d2 h 15 m "_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#Fmt2"_qs, false, false, Hours(2)), u"0.2"_qs);
  // With #v the text is the bare number in the locale's separator; passing true as the second
  // argument below brings back the unit and the fixed comma.
  EXPECT_EQ(FormatDurationByFormat(u"TH#v"_qs, false, false, Hours(2.5)), u"2"_qs + Dec() + u"5"_qs);
  EXPECT_EQ(FormatDurationByFormat(u"TH#v"_qs, true, false, Hours(2.5)), u"2,5  godz."_qs);
  // A fraction rounding to 60 minutes is a whole hour, also for the day split.
  EXPECT_EQ(FormatDurationByFormat(u"TH"_qs, false, false, 19999), u"2 godz."_qs);
  // 79999 is 7 hours and 59.994 minutes. Rounding must come before the split, or the result would
  // be 8 hours instead of one work day.
  EXPECT_EQ(FormatDurationByFormat(u"TH#d#pd"_qs, false, false, 79999), u"1 dzień "_qs);
  // Tags count from the third character.
  EXPECT_EQ(FormatDurationByFormat(u"#dTH"_qs, false, false, Hours(30)), u"30 godz."_qs);
}

TEST_P(DurationTest, ParseDurationByFormat) {
  // The format decides how a bare number is read: "2,30" under TM is 2 hours and 30 minutes, so
  // 150, while "2,5" under TH is a decimal fraction. With #pd "1d 4h" is 12 hours, without it 28.
  // Unlike ParseDuration, this function accepts a blank before the unit, as in "2 h 15".
  struct TCase {
    const char16_t *Text, *Format;
    double Expected;
  } Cases[] = {
      {u"2h 30m ", u"TH", 2.5},  {u"2h 30m", u"TM", 150}, {u"2,30", u"TM", 150},  {u"2,5", u"TH", 2.5},
      {u"2.5", u"TH", 2.5},      {u"1.5h", u"TM", 90},    {u"1d 4h", u"TH#pd", 12}, {u"1d 4h", u"TH", 28},
      {u"2 h 15", u"TH", 2.25},  {u"3h 15", u"TM", 195},  {u"abc", u"TH", 0},     {u"1d", u"TM#pd", 480},
      {u"h", u"TH", 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString() + " / " + QString::fromUtf16(C.Format).toStdString());
    EXPECT_EQ(ParseDurationByFormat(QString::fromUtf16(C.Text), QString::fromUtf16(C.Format)),
              TDurationValue(std::llround(C.Expected * 10000)));
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, DurationTest, ::testing::ValuesIn(BothLocales()),
                         [](const auto &Info) { return LocaleName(Info.param); });

TEST(Duration, FormatterDisplayFormat) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TTimeSecCalc Hour(tukHour);
  // The three sections are for positive, negative and zero values; the last one is empty, so a
  // zero shows nothing.
  EXPECT_EQ(Hour.DisplayFormat(), u"0\" godz \";-0\" godz \";\"\""_qs);
  Hour.SetFmtValue(u"hh"_qs);
  Hour.SetFmtUnits(u":"_qs);
  Hour.SetFmtEmptyInfo(u"0"_qs);
  // With an empty info of "0" a zero is shown like other values, so a single section is enough.
  EXPECT_EQ(Hour.DisplayFormat(), u"00\":\""_qs);
  // An underscore stands for no unit text at all, as the next result shows.
  Hour.SetFmtUnits(u"_"_qs);
  Hour.SetFmtPre(u"ok. "_qs);
  EXPECT_EQ(Hour.DisplayFormat(), u"\"ok. \"00"_qs);
  TTimeSecCalc Week(tukWeek);
  Week.SetFmtLongUnits(false);
  EXPECT_EQ(Week.DisplayFormat(), u"0\"t \";-0\"t \";\"\""_qs);
  // A week formatter gives an empty text until it is made visible, whatever the value.
  EXPECT_EQ(Week.Text(2), QString()); // hidden
  Week.SetVisible(true);
  EXPECT_EQ(Week.Text(2), u"2t "_qs);
  EXPECT_EQ(Week.Text(0), QString());
}

TEST(Duration, CustomFormatTextAndFormatText) {
  TTimeFmtToolPersist Tool;
  // The sections are split at semicolons. The first quoted text alone becomes the zero text, so
  // "drugi" is dropped, as is the section without a unit letter. Within the hour section the text
  // before H is the prefix, the one after it the unit, and /0 sets what an empty value shows.
  Tool.SetCustomFormatText(u"#TM;#pd;\"brak\";\"ok. \"H\"h\"/0;no letter 0.0;\"drugi\";m"_qs);
  EXPECT_EQ(Tool.TimeUnitsStore(), tusMinute);
  EXPECT_TRUE(Tool.UseIntervalDays());
  EXPECT_FALSE(Tool.UseIntervalWeeks());
  EXPECT_EQ(Tool.ZeroText(), u"brak"_qs);
  EXPECT_TRUE(Tool.FmtHour()->Visible());
  EXPECT_EQ(Tool.FmtHour()->FmtPre(), u"ok. "_qs);
  EXPECT_EQ(Tool.FmtHour()->FmtUnits(), u"h"_qs);
  EXPECT_EQ(Tool.FmtHour()->FmtEmptyInfo(), u"0"_qs);
  EXPECT_TRUE(Tool.FmtHour()->FmtLongUnits());
  EXPECT_FALSE(Tool.FmtMinute()->FmtLongUnits());
  EXPECT_FALSE(Tool.FmtSecond()->Visible());
  // The text is built anew from the settings, so the ignored sections are gone and the zero text
  // moves to the end.
  EXPECT_EQ(Tool.FormatText(), u"#TM;#pd;\"ok. \"H\"h\"/0;m;\"brak\""_qs);
}

TEST(Duration, AssignCopiesTheDisplayAndALoadedCustomFormatShows) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TTimeFmtToolPersist Source;
  Source.SetDisplayFormatMode(dftTime_hm);
  Source.SetEditFormatMode(eftPointHM);
  Source.SetZeroText(u"-"_qs);
  TTimeFmtToolPersist Copy;
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.DisplayFormatMode(), dftTime_hm);
  EXPECT_EQ(Copy.EditFormatMode(), eftPointHM);
  EXPECT_EQ(Copy.FormatDuration(true, Hours(8.5)), u"08:30:"_qs);
  EXPECT_EQ(Copy.FormatText(), Source.FormatText());

  // Properties read in their published order: the custom format applies
  // although the mode keeps its default.
  TTimeFmtToolPersist Loaded;
  Loaded.setProperty("CustomFormatText", u"#TH;H;M"_qs);
  EXPECT_EQ(Loaded.FormatDuration(true, Hours(2.5)), u"2 godz 30 min "_qs);
  TTimeFmtToolPersist Again;
  // Assign has to carry the custom format along even though the mode of the source still holds its
  // default.
  Again.Assign(&Loaded);
  EXPECT_EQ(Again.FormatDuration(true, Hours(2.5)), u"2 godz 30 min "_qs);
}

TEST(Duration, DesignStateOwnerSwitchesToTheCustomMode) {
  TComponent Owner;
  // The owner must be in design state and attached before the format is set, as the switch away
  // from dftTime_hm happens in SetCustomFormatText.
  Owner.SetDesigning(true);
  TTimeFmtToolPersist Tool;
  Tool.SetOwnerComponent(&Owner);
  Tool.SetDisplayFormatMode(dftTime_hm);
  Tool.SetCustomFormatText(u"#TH;H"_qs);
  EXPECT_EQ(Tool.DisplayFormatMode(), dftCustom);
}

TEST(Duration, ValueChangedOnlyWhenTheValueChanges) {
  TCountingTool Tool;
  Tool.ParseDuration(u"2h"_qs);
  // Another spelling of the same duration: the parsed values are compared, not the texts, so the
  // count stays at 1.
  Tool.ParseDuration(u"2H"_qs);
  EXPECT_EQ(Tool.Changes, 1);
  EXPECT_EQ(Tool.LastValue(), Hours(2));
  Tool.ParseDuration(u"3h"_qs);
  EXPECT_EQ(Tool.Changes, 2);
}

TEST(Duration, ValidEditCharsFollowTheLocale) {
  TTimeFmtToolPersist Tool;
  // Only the separator of the current locale is allowed here, unlike in the point modes. The tool
  // is set up once and asked in both scopes, so the set has to follow the locale at the time of
  // the call.
  Tool.SetEditFormatMode(eftOnlyDigit);
  {
    TFormatSettingsScope Scope(TFormatSettings::English());
    EXPECT_TRUE(CharInSet(u'.', Tool.ValidEditChars()));
    EXPECT_FALSE(CharInSet(u',', Tool.ValidEditChars()));
  }
  {
    TFormatSettingsScope Scope(TFormatSettings::Polish());
    EXPECT_TRUE(CharInSet(u',', Tool.ValidEditChars()));
    EXPECT_FALSE(CharInSet(u'.', Tool.ValidEditChars()));
  }
  Tool.SetEditFormatMode(eftDefault);
  EXPECT_TRUE(CharInSet(QChar(0x0144), Tool.ValidEditChars())); // ń
  EXPECT_FALSE(CharInSet(u'x', Tool.ValidEditChars()));
}

TEST(Duration, ReplaceSuffixText) {
  // Both copies of the old suffix go before the new one is added once. A text that does not end in
  // the old suffix comes back unchanged, as the next line shows.
  EXPECT_EQ(ReplaceSuffixText(u"2 godz. godz."_qs, u" godz."_qs, u" h"_qs), u"2 h"_qs);
  EXPECT_EQ(ReplaceSuffixText(u"2 h"_qs, u"x"_qs, u" h"_qs), u"2 h"_qs);
  // An empty suffix ends any text, so stripping it repeatedly would never finish; the text has to
  // come back as it was.
  EXPECT_EQ(ReplaceSuffixText(u"2"_qs, QString(), QString()), u"2"_qs);
}
