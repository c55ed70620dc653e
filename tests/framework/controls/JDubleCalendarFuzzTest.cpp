// The popup's value from damaged texts: it never raises, and a text that is no date the
// calendar can show leaves it on today.

#include "ControlsTestSupport.h"
#include "MutateText.h"

#include "framework/controls/JDubleCalendar.h"
#include "platform/rtl/DateTimeFormat.h"

#include <cmath>
#include <random>

TEST(JDubleCalendarFuzz, PopupValueFromMutatedTexts) {
  GuiTest::App();
  const TFormatSettingsScope Settings(TFormatSettings::Polish());
  const TDateTime Today = EncodeDate(2024, 9, 15);
  const TTodayScope Clock(Today);
  QWidget Editor;
  TJPopupCalendar Popup(&Editor);
  const char *const Seeds[] = {"2024-12-24", "2024-02-29 13:45", "1999-01-01", "0001-01-01", "9999-12-31 23:59:59", "12:30"};
  const char *const Inserts[] = {"-", ":", " ", "99999", "0", "\t", "2024", "-0", "e308", "1e9"};
  std::mt19937 Rng(20240915);
  int Dates = 0, Todays = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    const QString Text = MutateText(QString::fromLatin1(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u"9"_qs, 40);
    SCOPED_TRACE(Text.toStdString());
    // The reference: the text read as a date and time by the format settings, or by Qt as
    // an ISO date (as variants read texts), when the calendar can show it.
    QString Bare = Text;
    Bare.remove(FormatSettings().DateSeparator);
    TDateTime Expected = Today;
    TDateTime Read = 0;
    bool Ok = TryStrToDateTime(Text, Read);
    if (!Ok) {
      QString Iso = Text.trimmed();
      if (Iso.size() > 10 && (Iso[10] == u' ' || Iso[10] == u'T')) {
        Iso[10] = u'T';
        const QDateTime D = QDateTime::fromString(Iso, Qt::ISODateWithMs);
        if ((Ok = D.isValid()))
          Read = QDateTimeToDateTime(D);
      } else if (const QDate D = QDate::fromString(Iso, Qt::ISODate); D.isValid()) {
        Ok = true;
        Read = QDateTimeToDateTime(QDateTime(D, QTime(0, 0)));
      }
    }
    if (Ok && !Bare.trimmed().isEmpty() && std::isfinite(Read) && Read >= -693593 && Read < 2958466)
      Expected = Read;
    Popup.Calendar()->SetCalendarDate(EncodeDate(2000, 1, 1));
    ASSERT_NO_THROW(Popup.SetValue(Variant(Text)));
    EXPECT_EQ(Popup.Calendar()->CalendarDate(), Expected);
    (Expected == Today ? Todays : Dates) += 1;
  }
  // The mutations keep some dates whole.
  EXPECT_GT(Dates, 100);
  EXPECT_GT(Todays, 100);
}
