/*
 * Drives one calendar through its setters, simulated mouse presses and key presses, then reads
 * back the date, the grid, the count of change notices and the painted pixels. Most tests walk a
 * table of cases on the same calendar, so state left by one case reaches the next unless the loop
 * sets it again. The expected values rest on today being 15 September 2024 and on Polish day names
 * in the header. Cells are addressed as column, then row, with row 0 as the header and the
 * optional week column shifting the days one column right.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/JDubleCalendar.h"
#include "platform/gui/TextMeasurer.h"

namespace {

// Gives the date without leading zeros, such as 2024-9-4, so a failed comparison reads as a date
// and not as a number of days. A time of day in the value is dropped, so two texts can match while
// the values differ.
QString DateText(TDateTime V) {
  int Y, M, Day;
  DecodeDate(V, Y, M, Day);
  return QStringLiteral("%1-%2-%3").arg(Y).arg(M).arg(Day);
}

// Google Test builds a new fixture for each test, so every test starts with a fresh calendar and a
// zero count. Within one test the calendar and the count carry over from step to step.
class CalendarTest : public ControlsFixture {
protected:
  CalendarTest() {
    Calendar = new TJCalendar(&Window);
    // Attached after construction, so notices raised while the calendar is being created are not
    // counted. Preparing a case with SetCalendarDate can also raise the count, which is why tests
    // that check it set it back to zero first.
    Calendar->OnChange = [this](TObject *Sender) {
      EXPECT_EQ(Sender, Calendar);
      ++Changes;
    };
    Window.resize(400, 300);
  }

  // The middle of a cell, in the calendar's pixels.
  QPoint CellPoint(int C, int R) const {
    // The bounds are read at each call, so the point stays right after a resize or after the week
    // column comes or goes.
    const TRect B = Calendar->CellBounds(C, R);
    return {(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2};
  }
  // Press and release fall on the same cell, which makes a selection of one cell. A drag needs a
  // MoveTo between them, so the range tests send the three steps themselves.
  void ClickCell(int C, int R) {
    Press(Calendar, CellPoint(C, R));
    Release(Calendar, CellPoint(C, R));
  }
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier, const QString &Text = QString()) {
    GuiTest::PressKey(Calendar, K, M, Text);
  }

  QWidget Window;
  // Owned by Window as its parent widget and deleted with it, so the fixture has no delete of its
  // own.
  TJCalendar *Calendar;
  int Changes = 0;
};

} // namespace

TEST_F(CalendarTest, CreatedOnTodayInSevenColumns) {
  EXPECT_EQ(Calendar->CalendarDate(), Ymd(2024, 9, 15));
  EXPECT_FALSE(Calendar->UseCurrentDate());
  EXPECT_FALSE(Calendar->ShowWeekNo());
  EXPECT_EQ(Calendar->ColCount(), 7); // the truth from creation
  EXPECT_EQ(Calendar->RowCount(), 7);
  EXPECT_EQ(Calendar->FixedRows(), 1);
  EXPECT_EQ(Calendar->FixedCols(), 0);
  EXPECT_EQ(Calendar->StartOfWeek(), Mon);
  // The weekend is a set of day bits holding Sunday alone. The painting test relies on this when
  // it expects a Saturday in the plain colour.
  EXPECT_EQ(Calendar->Weekends(), DayBit(Sun));
  EXPECT_EQ(Calendar->size(), QSize(147, 110));
  // (147 - 6) div 7 and, with vertical lines, (110 - 6) div 7.
  EXPECT_EQ(Calendar->DefaultColWidth(), 20);
  EXPECT_EQ(Calendar->DefaultRowHeight(), 14);
  Calendar->SetShowWeekNo(true);
  EXPECT_EQ(Calendar->ColCount(), 8);
  // The eighth column shares the same width: (147 - 7) div 8 is 17, with the remainder dropped.
  EXPECT_EQ(Calendar->DefaultColWidth(), 17);
  EXPECT_EQ(Changes, 0);
}

// The result is -1 for a day of the month before, 0 for the shown month and 1 for the month after.
// July 2024 shows the count: its 1st is in the first day cell, so the last cell, the 42nd, is 42 -
// 31 = 11 August. Header and week column cells report the shown month and 0.
TEST_F(CalendarTest, CellInfoOfWholeMonths) {
  struct {
    const char *Name;
    TDateTime Date;
    bool WeekNo;
    TDayOfWeekName Start;
    int Col, Row;
    const char16_t *Text;
    int Year, Month, Result;
  } const Cases[] = {
      // September 2024 begins on a Sunday: six days of August before it in row 1.
      {"Sep: header", Ymd(2024, 9, 15), false, Mon, 0, 0, u"Pn", 2024, 9, 0},
      {"Sep: header last", Ymd(2024, 9, 15), false, Mon, 6, 0, u"N", 2024, 9, 0},
      {"Sep: first cell", Ymd(2024, 9, 15), false, Mon, 0, 1, u"26", 2024, 8, -1},
      {"Sep: sixth cell", Ymd(2024, 9, 15), false, Mon, 5, 1, u"31", 2024, 8, -1},
      {"Sep: the 1st", Ymd(2024, 9, 15), false, Mon, 6, 1, u"1", 2024, 9, 0},
      {"Sep: the 2nd", Ymd(2024, 9, 15), false, Mon, 0, 2, u"2", 2024, 9, 0},
      {"Sep: the 30th", Ymd(2024, 9, 15), false, Mon, 0, 6, u"30", 2024, 9, 0},
      {"Sep: October", Ymd(2024, 9, 15), false, Mon, 1, 6, u"1", 2024, 10, 1},
      {"Sep: week column", Ymd(2024, 9, 15), true, Mon, 0, 3, u"", 2024, 9, 0},
      {"Sep: week column header", Ymd(2024, 9, 15), true, Mon, 0, 0, u"", 2024, 9, 0},
      {"Sep: after the week column", Ymd(2024, 9, 15), true, Mon, 1, 1, u"26", 2024, 8, -1},
      {"Sep from Sunday: the 1st first", Ymd(2024, 9, 15), false, Sun, 0, 1, u"1", 2024, 9, 0},
      {"Sep from Sunday: header", Ymd(2024, 9, 15), false, Sun, 0, 0, u"N", 2024, 9, 0},
      // July 2024 begins on a Monday: the 1st in the first day column.
      {"Jul: the 1st", Ymd(2024, 7, 4), false, Mon, 0, 1, u"1", 2024, 7, 0},
      {"Jul: the 31st", Ymd(2024, 7, 4), false, Mon, 2, 5, u"31", 2024, 7, 0},
      {"Jul: August", Ymd(2024, 7, 4), false, Mon, 3, 5, u"1", 2024, 8, 1},
      {"Jul: last cell", Ymd(2024, 7, 4), false, Mon, 6, 6, u"11", 2024, 8, 1},
      // December 2024 runs into January 2025.
      {"Dec: November", Ymd(2024, 12, 10), false, Mon, 0, 1, u"25", 2024, 11, -1},
      {"Dec: the 31st", Ymd(2024, 12, 10), false, Mon, 1, 6, u"31", 2024, 12, 0},
      {"Dec: January", Ymd(2024, 12, 10), false, Mon, 2, 6, u"1", 2025, 1, 1},
      {"Jan: December before", Ymd(2025, 1, 10), false, Mon, 0, 1, u"30", 2024, 12, -1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The three settings are made for every case, because the calendar keeps the week column and
    // the first weekday of the case before.
    Calendar->SetShowWeekNo(C.WeekNo);
    Calendar->SetStartOfWeek(C.Start);
    Calendar->SetCalendarDate(C.Date);
    QString Text;
    int Year = 0, Month = 0;
    // Starts as true, so a call that left it untouched would fail the cases inside the shown
    // month.
    bool Trailing = true;
    EXPECT_EQ(Calendar->GetCellInfo(C.Col, C.Row, Text, Year, Month, Trailing), C.Result);
    EXPECT_EQ(Text, QString::fromUtf16(C.Text));
    EXPECT_EQ(Year, C.Year);
    EXPECT_EQ(Month, C.Month);
    EXPECT_EQ(Trailing, C.Result != 0);
  }
  Calendar->SetStartOfWeek(Mon);
  Calendar->SetCalendarDate(Ymd(2024, 2, 10));
  EXPECT_EQ(Calendar->MonthLength(), 29);
}

// The cell follows from the days shown before the 1st. For 15 September there are six, so the day
// has index 6 + 14 = 20: column 20 mod 7 = 6 and row 20 div 7 + 1 = 3, the 1 being the header. The
// week column adds one more column, giving (7, 3).
TEST_F(CalendarTest, TheCurrentCellFollowsTheDay) {
  struct {
    TDateTime Date;
    bool WeekNo;
    TGridCoord Cell;
  } const Cases[] = {
      {Ymd(2024, 9, 15), false, {6, 3}}, {Ymd(2024, 9, 1), false, {6, 1}}, {Ymd(2024, 9, 30), false, {0, 6}},
      {Ymd(2024, 9, 15), true, {7, 3}},  {Ymd(2024, 7, 4), false, {3, 1}}, {Ymd(2024, 12, 31), true, {2, 6}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(DateText(C.Date).toStdString());
    Calendar->SetShowWeekNo(C.WeekNo);
    Calendar->SetCalendarDate(C.Date);
    EXPECT_EQ((TGridCoord{Calendar->Col(), Calendar->Row()}), C.Cell);
    QString Text;
    int Y, M;
    bool Trailing;
    Calendar->GetCellInfo(C.Cell.X, C.Cell.Y, Text, Y, M, Trailing);
    // Checks the way back: the cell computed from the day must itself report that day.
    EXPECT_EQ(Text.toInt(), Calendar->Day());
  }
}

// Out-of-range and unchanged values must leave both the date and the count alone, while an
// accepted one gives a single notice even if month and day both move. Three months from 31 January
// give 30 April, so the short February on the way does not lower the day. Four years from 29
// February give 28 February 2028, so there the day lost on the way is not regained.
TEST_F(CalendarTest, SettersAndTheirChangeEvents) {
  enum TSet { Day, Month, Year, Date, StepMonth, StepYear, UseToday, Start };
  struct {
    const char *Name;
    TDateTime From;
    TSet What;
    // One column serves every setter: a day, month or year number, a step count, a whole date or a
    // weekday. It is a double because a date needs one, and the switch casts it to int for the
    // others.
    double Value;
    TDateTime To;
    int Changes;
  } const Cases[] = {
      {"day 0", Ymd(2024, 9, 15), Day, 0, Ymd(2024, 9, 15), 0},
      {"day past the month", Ymd(2024, 9, 15), Day, 31, Ymd(2024, 9, 15), 0},
      {"the same day", Ymd(2024, 9, 15), Day, 15, Ymd(2024, 9, 15), 0},
      {"day 30", Ymd(2024, 9, 15), Day, 30, Ymd(2024, 9, 30), 1},
      {"month 13", Ymd(2024, 9, 15), Month, 13, Ymd(2024, 9, 15), 0},
      {"month 0", Ymd(2024, 9, 15), Month, 0, Ymd(2024, 9, 15), 0},
      {"February from the 31st", Ymd(2024, 1, 31), Month, 2, Ymd(2024, 2, 29), 1},
      {"a year without 29 February", Ymd(2024, 2, 29), Year, 2025, Ymd(2025, 2, 28), 1},
      {"year 10000", Ymd(2024, 2, 29), Year, 10000, Ymd(2024, 2, 29), 0},
      {"the same year", Ymd(2024, 2, 29), Year, 2024, Ymd(2024, 2, 29), 0},
      {"another date", Ymd(2024, 9, 15), Date, Ymd(2030, 1, 2), Ymd(2030, 1, 2), 1},
      {"the same date", Ymd(2024, 9, 15), Date, Ymd(2024, 9, 15), Ymd(2024, 9, 15), 0},
      {"a date past 9999", Ymd(2024, 9, 15), Date, Ymd(9999, 12, 31) + 1, Ymd(2024, 9, 15), 0},
      {"not a number", Ymd(2024, 9, 15), Date, std::nan(""), Ymd(2024, 9, 15), 0},
      {"next month from 31 January", Ymd(2024, 1, 31), StepMonth, 1, Ymd(2024, 2, 29), 1},
      {"next month from 31 January 2023", Ymd(2023, 1, 31), StepMonth, 1, Ymd(2023, 2, 28), 1},
      {"three months on keep the day where they can", Ymd(2024, 1, 31), StepMonth, 3, Ymd(2024, 4, 30), 1},
      {"thirteen months back", Ymd(2024, 3, 15), StepMonth, -13, Ymd(2023, 2, 15), 1},
      {"back over the year", Ymd(2024, 1, 1), StepMonth, -1, Ymd(2023, 12, 1), 1},
      {"next year from 29 February", Ymd(2024, 2, 29), StepYear, 1, Ymd(2025, 2, 28), 1},
      {"four years from 29 February", Ymd(2024, 2, 29), StepYear, 4, Ymd(2028, 2, 28), 1},
      {"a year back", Ymd(2024, 3, 15), StepYear, -1, Ymd(2023, 3, 15), 1},
      {"today without a notice", Ymd(2020, 5, 5), UseToday, 1, Ymd(2024, 9, 15), 0},
      {"start of week: no notice", Ymd(2024, 9, 15), Start, Sun, Ymd(2024, 9, 15), 0},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Calendar->SetStartOfWeek(Mon);
    Calendar->SetCalendarDate(C.From);
    // Must come after the starting date is set, since that call may itself raise a notice.
    Changes = 0;
    switch (C.What) {
    case Day: Calendar->SetDay(int(C.Value)); break;
    case Month: Calendar->SetMonth(int(C.Value)); break;
    case Year: Calendar->SetYear(int(C.Value)); break;
    case Date: Calendar->SetCalendarDate(C.Value); break;
    case StepMonth: Calendar->StepMonth(int(C.Value)); break;
    case StepYear: Calendar->StepYear(int(C.Value)); break;
    case UseToday: Calendar->SetUseCurrentDate(true); break;
    case Start: Calendar->SetStartOfWeek(TDayOfWeekName(int(C.Value))); break;
    }
    EXPECT_EQ(DateText(Calendar->CalendarDate()), DateText(C.To));
    EXPECT_EQ(Changes, C.Changes);
    // The current cell shows the day.
    QString Text;
    int Y, M;
    bool Trailing;
    Calendar->GetCellInfo(Calendar->Col(), Calendar->Row(), Text, Y, M, Trailing);
    EXPECT_EQ(Text.toInt(), Calendar->Day());
    EXPECT_FALSE(Trailing);
  }
  // Setting a part of the date ends following today.
  Calendar->SetUseCurrentDate(true);
  Calendar->SetDay(3);
  EXPECT_FALSE(Calendar->UseCurrentDate());
}

// An index is row * 7 + column, so (2, 2) is 16 and (4, 4) is 32. In September 2024 the day is the
// index less 12, which gives the 4th and the 20th. The two ends are put in index order and are not
// the corners of the rectangle: from (4, 2) to (2, 4) the range is 18 to 30, not 16 to 32.
TEST_F(CalendarTest, TheRangeFromEachCornerOfTheSelection) {
  ShowActive(Window);
  // September 2024, seven columns: cell (2, 2) is the 4th, (4, 4) the 20th.
  struct {
    const char *Name;
    TGridCoord Press, Drag;
    int First, Last;
    TDateTime FirstDate, LastDate;
  } const Cases[] = {
      {"current cell top left", {2, 2}, {4, 4}, 16, 32, Ymd(2024, 9, 4), Ymd(2024, 9, 20)},
      {"current cell top right", {4, 2}, {2, 4}, 18, 30, Ymd(2024, 9, 6), Ymd(2024, 9, 18)},
      {"current cell bottom left", {2, 4}, {4, 2}, 18, 30, Ymd(2024, 9, 6), Ymd(2024, 9, 18)},
      {"current cell bottom right", {4, 4}, {2, 2}, 16, 32, Ymd(2024, 9, 4), Ymd(2024, 9, 20)},
      {"one row", {1, 3}, {5, 3}, 22, 26, Ymd(2024, 9, 10), Ymd(2024, 9, 14)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Press(Calendar, CellPoint(C.Press.X, C.Press.Y));
    MoveTo(Calendar, CellPoint(C.Drag.X, C.Drag.Y));
    EXPECT_EQ(Calendar->RangeFirstIndex(), C.First);
    EXPECT_EQ(Calendar->RangeLastIndex(), C.Last);
    EXPECT_EQ(Calendar->RangeFirstDate(), C.FirstDate);
    EXPECT_EQ(Calendar->RangeLastDate(), C.LastDate);
    Release(Calendar, CellPoint(C.Drag.X, C.Drag.Y));
    // The release picks the pressed day and keeps the range.
    EXPECT_EQ(Calendar->RangeFirstIndex(), C.First);
    EXPECT_EQ(Calendar->RangeLastIndex(), C.Last);
  }
  // A single cell clears it.
  ClickCell(3, 3);
  // Zero at both ends means no range. It cannot be mistaken for a day, because index 0 is the
  // first header cell.
  EXPECT_EQ(Calendar->RangeFirstIndex(), 0);
  EXPECT_EQ(Calendar->RangeLastIndex(), 0);
  EXPECT_EQ(Calendar->CalendarDate(), Ymd(2024, 9, 12));
}

TEST_F(CalendarTest, WeekendColumnTrailingDaysAndTheHeaderLine) {
  TTextMeasurerScope Measure(nullptr); // Qt's own measuring: real glyphs
  Calendar->Font().SetHeight(-18);
  Calendar->resize(420, 280);
  Calendar->SetTrailingTextColor(0x00A000); // green
  // The 11th falls in cell (2, 3), which is not among the cells checked for ink, so the highlight
  // does not disturb their colours.
  Calendar->SetCalendarDate(Ymd(2024, 9, 11));
  ShowActive(Window);
  const QImage Image = GuiTest::Grab(Calendar);
  GuiTest::SaveScreenshot(Calendar, QStringLiteral("calendar-september-2024"));
  const QColor Red = ColorToQColor(clRed), Green = ColorToQColor(0x00A000), Black = ColorToQColor(clBlack);
  auto Cell = [&](int C, int R) { return Calendar->CellBounds(C, R).ToQRect(); };
  struct {
    int Col, Row;
    QColor Ink;
    const char *What;
  } const Cases[] = {
      {6, 2, Red, "a Sunday of the month"},
      {6, 6, Red, "a trailing Sunday keeps the weekend colour"},
      {0, 1, Green, "a trailing day of August"},
      {3, 6, Green, "a trailing day of October"},
      {5, 2, Black, "a Saturday is a workday"},
      {1, 3, Black, "a plain day"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    // Glyph edges may blend with the background, so pixels near the ink colour are counted instead
    // of exact matches. The loop below then makes sure that neither of the other marking colours
    // appears in the cell.
    EXPECT_GT(CountNear(Image, Cell(C.Col, C.Row), C.Ink), 5);
    for (const QColor &Other : {Red, Green}) {
      if (Other != C.Ink) {
        EXPECT_EQ(CountNear(Image, Cell(C.Col, C.Row), Other, 40), 0);
      }
    }
  }
  // The current cell (the 11th) in the highlight colours.
  EXPECT_GT(GuiTest::CountPixels(Image, Cell(2, 3), ColorToQColor(clHighlight)), 20);
  // The header line: the bottom pixel row of every header cell, from one pixel left of it.
  for (int C = 0; C < 7; ++C) {
    const QRect H = Cell(C, 0);
    // Starting one pixel to the left covers the gap between two columns, so a line broken at the
    // grid would fail. The first column has nothing to its left and starts at its own edge.
    for (int X = H.left() - (C > 0 ? 1 : 0); X <= H.right(); ++X)
      ASSERT_EQ(Image.pixelColor(X, H.bottom()), Black) << C << " " << X;
  }
  // The two lowest pixel rows are cut off, otherwise the black header line would count as ink of
  // the day name.
  EXPECT_GT(CountNear(Image, Cell(0, 0).adjusted(0, 0, 0, -2), Black), 5); // "Pn"
}

TEST_F(CalendarTest, ClicksAndKeys) {
  ShowActive(Window);
  Calendar->setFocus();
  Calendar->SetCalendarDate(Ymd(2024, 9, 15));
  Changes = 0;
  // A trailing day of October: month and day move, the range is cleared.
  Press(Calendar, CellPoint(1, 3));
  MoveTo(Calendar, CellPoint(3, 3)); // a range first
  Release(Calendar, CellPoint(3, 3));
  // Without a range here, the zeros checked after the next click would prove nothing.
  ASSERT_GT(Calendar->RangeLastIndex(), 0);
  ClickCell(1, 6);
  EXPECT_EQ(Calendar->CalendarDate(), Ymd(2024, 10, 1));
  EXPECT_EQ(Calendar->RangeFirstIndex(), 0);
  EXPECT_EQ(Calendar->RangeLastIndex(), 0);
  EXPECT_EQ((TGridCoord{Calendar->Col(), Calendar->Row()}), (TGridCoord{1, 1})); // 1 October, a Tuesday
  // The header and read-only cells select nothing.
  ClickCell(3, 0);
  EXPECT_EQ(Calendar->CalendarDate(), Ymd(2024, 10, 1));
  Calendar->SetReadOnly(true);
  ClickCell(4, 4);
  EXPECT_EQ(Calendar->CalendarDate(), Ymd(2024, 10, 1));
  Calendar->SetReadOnly(false);

  // Plus and minus step the day when they come from the numeric keypad; the other minus leaves the
  // date as it is. Steps cross month and year ends, as from 31 December 2024 to 1 January 2025.
  const TDateKeyCase Keys[] = {
      {"left", Qt::Key_Left, Qt::NoModifier, {}, Ymd(2024, 10, 10), Ymd(2024, 10, 9)},
      {"left on the 1st", Qt::Key_Left, Qt::NoModifier, {}, Ymd(2024, 10, 1), Ymd(2024, 9, 30)},
      {"right on the last day", Qt::Key_Right, Qt::NoModifier, {}, Ymd(2024, 12, 31), Ymd(2025, 1, 1)},
      {"numeric minus", Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-"), Ymd(2024, 10, 10), Ymd(2024, 10, 9)},
      {"numeric plus", Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"), Ymd(2024, 10, 10), Ymd(2024, 10, 11)},
      {"the other minus", Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"), Ymd(2024, 10, 10), Ymd(2024, 10, 10)},
      {"down: a week on", Qt::Key_Down, Qt::NoModifier, {}, Ymd(2024, 10, 10), Ymd(2024, 10, 17)},
      {"t: today", Qt::Key_T, Qt::NoModifier, QStringLiteral("t"), Ymd(2024, 10, 10), Ymd(2024, 9, 15)},
      {"T: today", Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"), Ymd(2024, 10, 10), Ymd(2024, 9, 15)},
  };
  for (const auto &K : Keys) {
    SCOPED_TRACE(K.Name);
    // Each case sets its own starting date, so the cases do not depend on their order.
    Calendar->SetCalendarDate(K.From);
    Key(K.Key, K.Mods, K.Text);
    EXPECT_EQ(DateText(Calendar->CalendarDate()), DateText(K.To));
  }
}
