#pragma once
// The month calendar of every date drop-down: TJCalendar, a cell grid of one month with
// a row of weekday names, an optional leading week column, weekend and trailing-day
// colours and a range of days; and TJPopupCalendar, the drop-down around it with year
// and month buttons, month and year menus and the "today" label.
//
// Start-up: JDubleCalendarInitialization installs CreatePopupCalendar as the factory of
// the platform's date editors' popup (the "JDubleCalendar" entry of the "UIServices"
// slot); JDubleCalendarFinalization takes it out again.

#include "platform/gui/DateEdit.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Label.h"
#include "platform/rtl/DateTime.h"

#include <QFlags>

class QToolButton;
class TPanel;
class TPopupMenu;

// A label that reports clicks and double clicks (the popup's title and "today" labels).
class TClickLabel : public TCustomLabel {
  Q_OBJECT

public:
  using TCustomLabel::TCustomLabel;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

protected:
  // A click is a left press and release on the label; the release of a double click is none.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

private:
  bool FPressed = false;
};

namespace CalendarEnums {
Q_NAMESPACE

enum TDayOfWeekName : uint8_t { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
Q_ENUM_NS(TDayOfWeekName)
} // namespace CalendarEnums

// The set of weekdays, one bit a day (1 << the day's ordinal), named as the days.
namespace CalendarDays {
Q_NAMESPACE

enum TDayOfWeek : unsigned { Sun = 0x01, Mon = 0x02, Tue = 0x04, Wed = 0x08, Thu = 0x10, Fri = 0x20, Sat = 0x40 };
Q_DECLARE_FLAGS(TDaysOfWeek, TDayOfWeek)
Q_FLAG_NS(TDaysOfWeek)
} // namespace CalendarDays

using namespace CalendarEnums;
using CalendarDays::TDaysOfWeek;
Q_DECLARE_OPERATORS_FOR_FLAGS(CalendarDays::TDaysOfWeek)

inline TDaysOfWeek DayBit(TDayOfWeekName Day) { return TDaysOfWeek::fromInt(1u << Day); }

void JDubleCalendarInitialization();
void JDubleCalendarFinalization();

class TJCalendar : public TCustomGrid {
  Q_OBJECT
  Q_PROPERTY(bool ShowWeekNo READ ShowWeekNo WRITE SetShowWeekNo)
  Q_CLASSINFO("default:ShowWeekNo", "false")
  Q_PROPERTY(double CalendarDate READ CalendarDate WRITE SetCalendarDate)
  Q_CLASSINFO("type:CalendarDate", "TDateTime")
  Q_CLASSINFO("stored:CalendarDate", "StoreCalendarDate")
  Q_PROPERTY(int Day READ Day WRITE SetDay STORED false)
  Q_PROPERTY(int Month READ Month WRITE SetMonth STORED false)
  Q_PROPERTY(int Year READ Year WRITE SetYear STORED false)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_PROPERTY(TDayOfWeekName StartOfWeek READ StartOfWeek WRITE SetStartOfWeek)
  Q_CLASSINFO("default:StartOfWeek", "Mon")
  Q_PROPERTY(bool UseCurrentDate READ UseCurrentDate WRITE SetUseCurrentDate)
  Q_CLASSINFO("default:UseCurrentDate", "true")
  Q_PROPERTY(int WeekendColor READ WeekendColor WRITE SetWeekendColor)
  Q_CLASSINFO("type:WeekendColor", "TColor")
  Q_CLASSINFO("default:WeekendColor", "clRed")
  Q_PROPERTY(int TrailingTextColor READ TrailingTextColor WRITE SetTrailingTextColor)
  Q_CLASSINFO("type:TrailingTextColor", "TColor")
  Q_CLASSINFO("default:TrailingTextColor", "clInactiveCaptionText")
  Q_PROPERTY(CalendarDays::TDaysOfWeek Weekends READ Weekends WRITE SetWeekends)
  Q_CLASSINFO("default:Weekends", "Sun")

public:
  explicit TJCalendar(QWidget *AOwner = nullptr);

  bool ShowWeekNo() const { return FWeekCols == 1; }
  void SetShowWeekNo(bool Value);
  // The date shown; a value outside the years 1 to 9999 (or no number) is refused.
  TDateTime CalendarDate() const { return FDate; }
  void SetCalendarDate(TDateTime Value);
  Q_INVOKABLE bool StoreCalendarDate() const { return !FUseCurrentDate; }
  int Day() const { return Part(3); }
  int Month() const { return Part(2); }
  int Year() const { return Part(1); }
  // Values below 1, a day past the month's length, a month past 12 and a year past 9999
  // change nothing.
  void SetDay(int Value) { SetPart(3, Value); }
  void SetMonth(int Value) { SetPart(2, Value); }
  void SetYear(int Value) { SetPart(1, Value); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TDayOfWeekName StartOfWeek() const { return FStartOfWeek; }
  void SetStartOfWeek(TDayOfWeekName Value);
  bool UseCurrentDate() const { return FUseCurrentDate; }
  // True takes today's date without a change notification.
  void SetUseCurrentDate(bool Value);
  TColor WeekendColor() const { return FWeekendColor; }
  void SetWeekendColor(TColor Value);
  TColor TrailingTextColor() const { return FTrailingTextColor; }
  void SetTrailingTextColor(TColor Value);
  TDaysOfWeek Weekends() const { return FWeekends; }
  void SetWeekends(TDaysOfWeek Value);

  // What a cell shows: its text, the year and month it stands for and whether it is a
  // day of a neighbouring month; 0 for this month (the header and the week column too),
  // +1 for the next month, -1 for the previous one.
  int GetCellInfo(int ACol, int ARow, QString &Text, int &AYear, int &AMonth, bool &Trailing) const;
  int MonthLength() const;
  bool IsWeekendColumn(int ACol) const;
  // Places the current cell on the day (the 1st always in row 1); repaints at once when
  // Immediate.
  void RefreshLayout(bool Immediate);
  // The range of days between the selection's far corner and the current cell.
  void RecomputeRange();
  // The date of the cell at Index (column + row x column count); false for a cell without text.
  bool CellToDate(int Index, TDateTime &Date) const;
  // Delta months on, the day kept where the month allows.
  void StepMonth(int Delta);
  // Delta years on; 29 February becomes the 28th first.
  void StepYear(int Delta);
  // OnChange unless the date and the range's dates are those last notified.
  void NotifyChange();

  int WeekColumns() const { return FWeekCols; }
  int FirstCellDay() const { return FFirstCellDay; }
  int RangeFirstIndex() const { return FRangeFirst; }
  int RangeLastIndex() const { return FRangeLast; }
  TDateTime RangeFirstDate() const { return FRangeFirstDate; }
  TDateTime RangeLastDate() const { return FRangeLastDate; }

  TNotifyEvent OnChange;

  bool SelectCell(int ACol, int ARow) override;
  void CellClick(int ACol, int ARow) override;

protected:
  void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(TKey &Key, TShiftState Shift) override;
  void KeyPress(QChar &Key) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void Resize() override;

private:
  int Part(int Index) const;
  void SetPart(int Index, int Value);
  bool CellHasText(int ACol, int ARow) const;
  void SelectWeek(int ARow);
  void SizeCells(bool RowsWithLines);

  TDateTime FDate = 0;
  int FWeekCols = 0;
  int FFirstCellDay = 1;
  int FRangeFirst = 0;
  int FRangeLast = 0;
  TDateTime FRangeFirstDate = 0;
  TDateTime FRangeLastDate = 0;
  TDateTime FNotifiedDate = -1;
  TDateTime FNotifiedFirst = -1;
  TDateTime FNotifiedLast = -1;
  bool FUpdating = false;
  bool FReadOnly = false;
  bool FUseCurrentDate = true;
  bool FKeypad = false;
  TDayOfWeekName FStartOfWeek = Mon;
  TColor FWeekendColor = clRed;
  TColor FTrailingTextColor = clInactiveCaptionText;
  TDaysOfWeek FWeekends = DayBit(Sun);
};

class TJPopupCalendar : public TPopupWindow {
  Q_OBJECT

public:
  // The popup of Editor (its owner).
  explicit TJPopupCalendar(QWidget *Editor);

  TJCalendar *Calendar() const { return FCalendar; }
  TPanel *BackPanel() const { return FBackPanel; }
  TPanel *TopPanel() const { return FTopPanel; }
  // Previous year, previous month, next month, next year.
  QToolButton *Button(int Index) const { return FButtons[Index]; }
  TClickLabel *MonthLabel() const { return FTitleMonthLabel; }
  TClickLabel *YearLabel() const { return FTitleYearLabel; }
  TClickLabel *TodayLabel() const { return FTodayLabel; }
  TPopupMenu *MonthMenu() const { return FMonthMenu; }
  TPopupMenu *YearMenu() const { return FYearMenu; }

  // The calendar's date.
  Variant GetValue() const override;
  // The value as text without the date separators, trimmed: empty (or a Null or empty
  // value) gives today, otherwise the value's date and time; anything that is no date
  // gives today. Never raises.
  void SetValue(const Variant &Value) override;
  // The popup, the calendar, the month, year and today labels and the four buttons.
  bool IsPopupControl(const QWidget *W) const override;
  // The month label "MMMM" and the year label "YYYY" of the calendar's date.
  void RefreshTitle();

protected:
  // Page Up and Page Down (with Ctrl: a year) step the calendar; other keys go to it.
  void keyPressEvent(QKeyEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  void LayOut();
  void Today(bool Close);

  TPanel *FBackPanel;
  TPanel *FTopPanel;
  TJCalendar *FCalendar;
  QToolButton *FButtons[4];
  TClickLabel *FTitleMonthLabel;
  TClickLabel *FTitleYearLabel;
  TClickLabel *FTodayLabel;
  TPopupMenu *FMonthMenu;
  TPopupMenu *FYearMenu;
};

// The popup for Owner (a date editor).
TPopupWindow *CreatePopupCalendar(QWidget *Owner);
