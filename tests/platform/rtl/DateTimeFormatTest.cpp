/*
 * Tests date and time text in both directions: FormatDateTime renders a value by a pattern, and
 * the parsing functions turn text back into a value or refuse it. Most tests are tables whose rows
 * name their own format settings, while the others install settings with TFormatSettingsScope for
 * calls that pass none. The fixture holds the clock at 5 January 2026 during each test, since the
 * expected years depend on it.
 */
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// Differs from the Polish settings in field order and separator, so the parsing rows that use it
// show that both are taken from the settings: 5.3 is 5 March here.
TFormatSettings DottedDayFirst() {
  TFormatSettings S = TFormatSettings::Polish();
  S.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  S.DateSeparator = QLatin1Char('.');
  return S;
}

// Parsing depends on the current year (two-digit years, day-and-month texts).
class DateTimeText : public testing::Test {
protected:
  void SetUp() override {
    // SetClock hands back the clock it replaces. TearDown must reinstall it, or later tests in the
    // same process would go on living in 2026.
    FOldClock = SetClock([] { return EncodeDateTime(2026, 1, 5, 10, 0, 0, 0); });
  }
  void TearDown() override { SetClock(FOldClock); }

private:
  TClockFunction FOldClock;
};

// Day, month, minute and second have one digit and the milliseconds two, so padded and unpadded
// fields give different text. Day and month differ, so a swap shows.
const TDateTime Tuesday = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);

} // namespace

TEST_F(DateTimeText, FormatPatterns) {
  const TFormatSettings En = TFormatSettings::English(), Pl = TFormatSettings::Polish();
  // An am/pm marker acts on an hour that stands before it in the pattern, turning 14 into 2,
  // unless it is quoted. The slash stands for the date separator of the settings, so the Polish
  // d/m gives 5-3. Pattern c leaves out the time at midnight, and an empty pattern works like c.
  // In -1.25 the whole part is the day before 30 December 1899 and the fraction is 6 hours after
  // its midnight.
  struct Case {
    // Refers to the settings declared above, which therefore have to outlive the table.
    const TFormatSettings &S;
    const char16_t *Format;
    TDateTime Value;
    const char16_t *Expected;
  } const Cases[] = {
      {En, u"d/m/yy", Tuesday, u"5/3/24"},
      {En, u"dd/mm/yyyy", Tuesday, u"05/03/2024"},
      {En, u"ddd, dddd", Tuesday, u"Tue, Tuesday"},
      {En, u"mmm mmmm", Tuesday, u"Mar March"},
      {En, u"ddddd", Tuesday, u"3/5/2024"},
      {En, u"dddddd", Tuesday, u"Tuesday, March 5, 2024"},
      {En, u"h:n:s.z", Tuesday, u"14:7:9.45"},
      {En, u"hh:nn:ss.zzz", Tuesday, u"14:07:09.045"},
      {En, u"hh:mm", Tuesday, u"14:07"},   // m after h is the minute
      {En, u"mm hh", Tuesday, u"03 14"},   // ... but not before it
      {En, u"HH:MM", Tuesday, u"14:07"},
      {En, u"h:mm am/pm", Tuesday, u"2:07 pm"},
      {En, u"h:mm AM/PM", Tuesday, u"2:07 PM"},
      {En, u"h a/p", Tuesday, u"2 p"},
      {En, u"h ampm", Tuesday, u"2 PM"},
      {En, u"h:nn am/pm", EncodeTime(0, 30, 0, 0), u"12:30 am"},
      {En, u"h:nn am/pm", EncodeTime(12, 0, 0, 0), u"12:00 pm"},
      {En, u"h 'am/pm'", Tuesday, u"14 am/pm"}, // a quoted marker is text
      {En, u"t|tt", Tuesday, u"2:07 PM|2:07:09 PM"},
      {En, u"c", Tuesday, u"3/5/2024 2:07:09 PM"},
      {En, u"", Tuesday, u"3/5/2024 2:07:09 PM"},
      {En, u"c", EncodeDate(2024, 3, 5), u"3/5/2024"},
      {En, u"'yyyy' \"d\" yyyy", Tuesday, u"yyyy d 2024"},
      {En, u"'unterminated", Tuesday, u"unterminated"},
      {En, u"yyyy", EncodeDate(987, 6, 1), u"0987"},
      {En, u"x b q", Tuesday, u"x b q"},
      {Pl, u"c", Tuesday, u"2024-03-05 14:07:09"},
      {Pl, u"dddd d mmmm", Tuesday, u"wtorek 5 marzec"},
      {Pl, u"d/m h:n", Tuesday, u"5-3 14:7"},
      {Pl, u"yyyy-mm-dd hh:nn", -1.25, u"1899-12-29 06:00"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Format).toStdString());
    EXPECT_EQ(FormatDateTime(QString::fromUtf16(C.Format), C.Value, C.S), QString::fromUtf16(C.Expected));
  }
}

TEST_F(DateTimeText, ShortFormsUseTheCurrentSettings) {
  TFormatSettingsScope Pl(TFormatSettings::Polish());
  EXPECT_EQ(DateTimeToStr(Tuesday), QStringLiteral("2024-03-05 14:07:09"));
  EXPECT_EQ(DateToStr(Tuesday), QStringLiteral("2024-03-05"));
  EXPECT_EQ(TimeToStr(Tuesday), QStringLiteral("14:07:09"));
  // A format that names itself ends instead of recursing.
  TFormatSettings S = TFormatSettings::Polish();
  // ddddd stands for the short date format, so this one contains itself. The inner ddddd yields
  // nothing and only the exclamation mark of the first expansion is left.
  S.ShortDateFormat = QStringLiteral("ddddd!");
  EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), Tuesday, S), QStringLiteral("!"));
}

TEST_F(DateTimeText, ParseDates) {
  const TFormatSettings En = TFormatSettings::English(), Pl = TFormatSettings::Polish(), Dmy = DottedDayFirst();
  TFormatSettings NoWindow = En;
  // Without a window a two-digit year stays in the current century, so 80 becomes 2080 and not
  // 1980.
  NoWindow.TwoDigitYearCenturyWindow = 0;
  // With the clock in 2026 the English settings place two-digit years in 1976 to 2075, hence the
  // neighbouring rows 75 and 76. A text without a year gets 2026. A separator at the end is
  // accepted after a full date but not after day and month alone.
  struct Case {
    const TFormatSettings &S;
    const char16_t *Text;
    int Y, M, D; // Y == 0: not a date
  } const Cases[] = {
      {En, u"3/5/2024", 2024, 3, 5},  {En, u" 3 / 5 / 2024 ", 2024, 3, 5}, {En, u"3/5", 2026, 3, 5},
      {En, u"3/5/30", 2030, 3, 5},    {En, u"3/5/80", 1980, 3, 5},         {En, u"3/5/76", 1976, 3, 5},
      {En, u"3/5/75", 2075, 3, 5},    {NoWindow, u"3/5/80", 2080, 3, 5},   {En, u"13/5/2024", 0, 0, 0},
      {En, u"2/30/2024", 0, 0, 0},    {En, u"3-5-2024", 0, 0, 0},          {En, u"3/5/2024x", 0, 0, 0},
      {En, u"", 0, 0, 0},             {En, u"3", 0, 0, 0},                 {Pl, u"2024-03-05", 2024, 3, 5},
      {Pl, u"2024-3-5", 2024, 3, 5},  {Pl, u"24-03-05", 2024, 3, 5},       {Pl, u"03-05", 2026, 3, 5},
      {Pl, u"2024/03/05", 0, 0, 0},   {Dmy, u"05.03.2024", 2024, 3, 5},    {Dmy, u"5.3", 2026, 3, 5},    {Dmy, u"5.3.2024.", 2024, 3, 5},    {Dmy, u"5.3.", 0, 0, 0},
      {Dmy, u"31.04.2024", 0, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    // No row expects this value, so a parser that reports success without storing a result is
    // caught.
    TDateTime V = -999;
    const bool Ok = TryStrToDate(QString::fromUtf16(C.Text), V, C.S);
    ASSERT_EQ(Ok, C.Y != 0);
    if (Ok) {
      EXPECT_EQ(V, EncodeDate(C.Y, C.M, C.D));
    }
  }
}

TEST_F(DateTimeText, ParseTimes) {
  const TFormatSettings En = TFormatSettings::English(), Pl = TFormatSettings::Polish();
  // With an am/pm marker the hour must lie in 1 to 12, so 13:00 PM and 0:30 AM are refused and
  // 12:00 AM is hour 0. Digits after the seconds are a decimal fraction, not a count of
  // milliseconds: ,5 is 500 and ,045 is 45. The English rows use a point for it and the Polish
  // rows a comma.
  struct Case {
    const TFormatSettings &S;
    const char16_t *Text;
    int H, N, Sec, Z; // H < 0: not a time
  } const Cases[] = {
      {En, u"14:07", 14, 7, 0, 0},       {En, u"14:07:09", 14, 7, 9, 0},   {En, u"14", 14, 0, 0, 0},
      {En, u"2:07 PM", 14, 7, 0, 0},     {En, u"PM 2:07", 14, 7, 0, 0},    {En, u"2:07pm", 14, 7, 0, 0},
      {En, u"12:00 AM", 0, 0, 0, 0},     {En, u"12:30 pm", 12, 30, 0, 0},  {En, u"13:00 PM", -1, 0, 0, 0},
      {En, u"0:30 AM", -1, 0, 0, 0},     {En, u"24:00", -1, 0, 0, 0},      {En, u"14:60", -1, 0, 0, 0},
      {En, u"14:", -1, 0, 0, 0},         {En, u"14:07 x", -1, 0, 0, 0},    {En, u"14:07:09.5", 14, 7, 9, 500},
      {Pl, u"14:07:09,045", 14, 7, 9, 45}, {Pl, u"14:07:09,5", 14, 7, 9, 500}, {Pl, u" 9:05 ", 9, 5, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    TDateTime V = -999;
    const bool Ok = TryStrToTime(QString::fromUtf16(C.Text), V, C.S);
    ASSERT_EQ(Ok, C.H >= 0);
    if (Ok) {
      EXPECT_EQ(V, EncodeTime(C.H, C.N, C.Sec, C.Z));
    }
  }
}

TEST_F(DateTimeText, ParseDateAndTime) {
  const TFormatSettings Pl = TFormatSettings::Polish();
  TDateTime V;
  // Asserted rather than expected, because V has no starting value here and may be read only after
  // a successful parse.
  ASSERT_TRUE(TryStrToDateTime(QStringLiteral("2024-03-05 14:07:09"), V, Pl));
  EXPECT_EQ(V, EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  ASSERT_TRUE(TryStrToDateTime(QStringLiteral("2024-03-05"), V, Pl));
  EXPECT_EQ(V, EncodeDate(2024, 3, 5));
  ASSERT_TRUE(TryStrToDateTime(QStringLiteral("14:07"), V, Pl)); // a time alone
  EXPECT_EQ(V, EncodeTime(14, 7, 0, 0));
  // The date is day -1 and 6:00 is a quarter of a day, which is added away from zero: -1.25, not
  // -0.75.
  ASSERT_TRUE(TryStrToDateTime(QStringLiteral("1899-12-29 06:00"), V, Pl));
  EXPECT_EQ(V, -1.25);
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("2024-03-05 25:00"), V, Pl));
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("2024-03-05 14:07 rest"), V, Pl));

  // What DateTimeToStr writes reads back, in both locales.
  for (const TFormatSettings &S : {Pl, TFormatSettings::English()}) {
    // The milliseconds are zero because the default form writes whole seconds only, and anything
    // finer would be lost on the way back.
    const TDateTime W = EncodeDateTime(2031, 12, 31, 23, 59, 58, 0);
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(W, S), V, S)) << DateTimeToStr(W, S).toStdString();
    EXPECT_EQ(V, W);
  }
}

TEST_F(DateTimeText, StrToFormsRaiseWithTheText) {
  TFormatSettingsScope Pl(TFormatSettings::Polish());
  struct Case {
    // A call through a function pointer cannot use default arguments, so the loop passes the
    // current settings itself.
    TDateTime (*Parse)(const QString &, const TFormatSettings &);
    const char16_t *Text;
    const char16_t *Message;
  } const Cases[] = {
      {StrToDate, u"x", u"'x' is not a valid date"},
      {StrToTime, u"25:00", u"'25:00' is not a valid time"},
      {StrToDateTime, u"2024-13-01", u"'2024-13-01' is not a valid date and time"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    try {
      C.Parse(QString::fromUtf16(C.Text), FormatSettings());
      // Unlike FAIL, this does not return from the test, so the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError &E) {
      EXPECT_EQ(E.Message(), QString::fromUtf16(C.Message));
    }
  }
  // Without a settings argument the text is read with the Polish settings that the scope
  // installed.
  EXPECT_EQ(StrToDate(QStringLiteral("2024-03-05")), EncodeDate(2024, 3, 5));
}
