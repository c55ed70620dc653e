/*
 * Implements a month calendar on a grid and the popup window that offers it to an editor. The
 * calendar keeps one date; RefreshLayout derives from it which day falls in the first cell and
 * moves the current cell to match, while clicks travel the other way, from cell through
 * GetCellInfo to date. A range of days is held as cell indices counted row by row, with 0 for
 * none, next to the dates at its ends. Changes are announced through NotifyChange, which the popup
 * uses to refresh its title. The popup keeps the keyboard itself and forwards keys it does not
 * handle to the calendar.
 */
#include "framework/controls/JDubleCalendar.h"

#include "platform/gui/Panel.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

// The dates a calendar can show: 0001-01-01 to 9999-12-31.
bool ShowableDate(TDateTime Value) {
  // Dates are day counts from 1899-12-30, so early years are negative. The upper bound is
  // exclusive, which lets a time of day on the last date still pass; NaN and infinities are
  // rejected first.
  return std::isfinite(Value) && Value >= -693593.0 && Value < 2958466.0;
}

// The remainder in C++ keeps the sign of its left operand, so -1 would give -1; adding 7 and
// reducing again gives 6.
int Mod7(int V) { return ((V % 7) + 7) % 7; }

// Holds the calendar's updating flag for a scope, also when it is left by an exception.
class TUpdatingFlag {
public:
  // The earlier value is saved instead of assuming false, so an inner scope does not clear the
  // flag while an outer one still needs it.
  explicit TUpdatingFlag(bool &Flag) : FFlag(Flag), FSaved(std::exchange(Flag, true)) {}
  ~TUpdatingFlag() { FFlag = FSaved; }
  TUpdatingFlag(const TUpdatingFlag &) = delete;
  TUpdatingFlag &operator=(const TUpdatingFlag &) = delete;

private:
  bool &FFlag;
  bool FSaved;
};

} // namespace

// --- TJCalendar ---------------------------------------------------------------------------

TJCalendar::TJCalendar(QWidget *AOwner) : TCustomGrid(AOwner) {
  SetOptions(DefaultOptions | goDrawFocusSelected);
  SetScrollBars(ssNone);
  SetColCount(7);
  SetRowCount(7);
  SetFixedCols(0);
  SetFixedRows(1);
  SetColor(0xFFFFFF);
  SetFixedColor(0xFFFFFF);
  resize(147, 110);
  SizeCells(false);
  // The date must be set before RefreshLayout, which works out the first cell from it.
  FDate = Date();
  RefreshLayout(false);
  FUseCurrentDate = false;
}

int TJCalendar::Part(int Index) const {
  int Y, M, D;
  DecodeDate(FDate, Y, M, D);
  return Index == 1 ? Y : Index == 2 ? M : D;
}

// Index 1 sets the year, 2 the month and any other the day. Values out of range or unchanged
// return without a notification. The day is cut to fit the new month: 31 January moved to February
// 2023 becomes the 28th, and 29 February 2024 moved to 2023 becomes the 28th too. The date is
// encoded afresh, so a time of day in it is lost.
void TJCalendar::SetPart(int Index, int Value) {
  if (Value < 1)
    return;
  int Y, M, D;
  DecodeDate(FDate, Y, M, D);
  switch (Index) {
  case 1:
    if (Value == Y || Value > 9999)
      return;
    if (M == 2 && D == 29 && !IsLeapYear(Value))
      D = 28;
    Y = Value;
    break;
  case 2:
    if (Value > 12 || Value == M)
      return;
    D = std::min(D, DaysInMonth(Y, Value));
    M = Value;
    break;
  default:
    if (Value > MonthLength() || Value == D)
      return;
    D = Value;
    break;
  }
  FDate = EncodeDate(Y, M, D);
  FUseCurrentDate = false;
  RefreshLayout(Index == 3);
  NotifyChange();
}

void TJCalendar::SetCalendarDate(TDateTime Value) {
  if (Value == FDate || !ShowableDate(Value))
    return;
  FDate = Value;
  RefreshLayout(false);
  NotifyChange();
}

void TJCalendar::SetShowWeekNo(bool Value) {
  if (Value == ShowWeekNo())
    return;
  // The number of leading columns is subtracted wherever a column is turned into a day, so it has
  // to change before the layout is refreshed.
  FWeekCols = Value ? 1 : 0;
  SetColCount(Value ? 8 : 7);
  RefreshLayout(false);
  SizeCells(true);
  repaint();
}

void TJCalendar::SetStartOfWeek(TDayOfWeekName Value) {
  if (Value == FStartOfWeek)
    return;
  FStartOfWeek = Value;
  RefreshLayout(false);
}

void TJCalendar::SetUseCurrentDate(bool Value) {
  FUseCurrentDate = Value;
  if (Value) {
    FDate = Date();
    RefreshLayout(false);
  }
}

void TJCalendar::SetWeekendColor(TColor Value) {
  FWeekendColor = Value;
  Invalidate();
}

void TJCalendar::SetTrailingTextColor(TColor Value) {
  FTrailingTextColor = Value;
  Invalidate();
}

void TJCalendar::SetWeekends(TDaysOfWeek Value) {
  if (Value == FWeekends)
    return;
  FWeekends = Value;
  RefreshLayout(false);
}

int TJCalendar::MonthLength() const { return DaysInMonth(Year(), Month()); }

bool TJCalendar::IsWeekendColumn(int ACol) const {
  if (ACol < FWeekCols)
    return false;
  // Weekdays count from 0 for Sunday. With the week starting on Monday (1) and one leading column,
  // column 6 gives 6, Saturday, and column 7 wraps to 0, Sunday.
  return FWeekends.testFlag(CalendarDays::TDayOfWeek(1u << Mod7(ACol + FStartOfWeek - FWeekCols)));
}

// Finds what a cell shows and which month it belongs to: the result is -1 for the previous month,
// 1 for the next and 0 otherwise, and the year and month are adjusted to match. Row 0 holds
// weekday names, and cells in the leading week column have no text.
int TJCalendar::GetCellInfo(int ACol, int ARow, QString &Text, int &AYear, int &AMonth, bool &Trailing) const {
  int D;
  DecodeDate(FDate, AYear, AMonth, D);
  Trailing = false;
  Text.clear();
  if (ARow == 0) {
    if (ACol >= FWeekCols)
      Text = FormatSettings().ShortDayNames[Mod7(FStartOfWeek + ACol - FWeekCols)];
    return 0;
  }
  if (ACol < FWeekCols)
    return 0;
  // Day number relative to the shown month, where 0 and below fall in the month before. With a
  // leading column and a first cell of -1, column 1 of row 1 gives -1, shown as 30 after a month
  // of 31 days; column 7 of row 6 gives 40, shown as 10 when the current month has 30 days.
  int N = ACol + FFirstCellDay + 7 * ARow - FWeekCols - 7;
  const int Length = MonthLength();
  if (N >= 1 && N <= Length) {
    Text = QString::number(N);
    return 0;
  }
  Trailing = true;
  int Result;
  if (N >= 1) {
    N -= Length;
    if (++AMonth > 12) {
      AMonth = 1;
      ++AYear;
    }
    Result = 1;
  } else {
    if (--AMonth < 1) {
      AMonth = 12;
      --AYear;
    }
    N += DaysInMonth(AYear, AMonth);
    Result = -1;
  }
  Text = QString::number(N);
  return Result;
}

bool TJCalendar::CellHasText(int ACol, int ARow) const {
  QString Text;
  int Y, M;
  bool Trailing;
  GetCellInfo(ACol, ARow, Text, Y, M, Trailing);
  return !Text.isEmpty();
}

bool TJCalendar::CellToDate(int Index, TDateTime &Value) const {
  // The index is row times column count plus column, as in the range fields. Weekday names and
  // blank cells fail the number conversion below and so give no date.
  if (Index < 0 || Index >= ColCount() * RowCount())
    return false;
  QString Text;
  int Y, M;
  bool Trailing;
  GetCellInfo(Index % ColCount(), Index / ColCount(), Text, Y, M, Trailing);
  bool Ok = false;
  const int D = Text.toInt(&Ok);
  return Ok && TryEncodeDate(Y, M, D, Value);
}

void TJCalendar::RefreshLayout(bool Immediate) {
  // While the flag is set SelectCell lets the move below through even in a read-only calendar.
  TUpdatingFlag Updating(FUpdating);
  int Y, M, D;
  DecodeDate(FDate, Y, M, D);
  // DayOfWeek counts from 1 (Sunday), the weekday names from 0: a is 0 when the 1st is the
  // week's last day.
  const int A = Mod7(DayOfWeek(EncodeDate(Y, M, 1)) - FStartOfWeek);
  // The first cell ranges from -5 to 1, so the 1st is in the top week and six weeks hold any
  // month. With Monday as the first weekday and the 1st on a Wednesday, A is 4 - 1 = 3 and the
  // first cell is -1; day 15 then has offset 16, which is day column 2 in row 3. It is set before
  // the move because SelectCell judges cells by it.
  FFirstCellDay = A == 0 ? -5 : 2 - A;
  const int Offset = D - FFirstCellDay;
  MoveCurrent(Offset % 7 + FWeekCols, Offset / 7 + 1, false, false);
  if (Immediate)
    repaint();
  else
    Invalidate();
}

// Turns the grid's rectangular selection into a run of days in reading order. The current cell is
// one corner and Far becomes the index of the opposite one. With 8 columns, a selection from
// column 3 of row 2 to column 5 of row 3 gives 19 to 29, including the cells between that lie
// outside the rectangle.
void TJCalendar::RecomputeRange() {
  const TGridRect Sel = SelectedRect();
  const bool Single = Sel.Left == Sel.Right && Sel.Top == Sel.Bottom;
  const int Count = ColCount();
  const TGridCoord Cur{Col(), Row()};
  int Far = 0;
  if (Cur == TGridCoord{Sel.Left, Sel.Top})
    Far = Sel.Bottom * Count + Sel.Right;
  else if (Cur == TGridCoord{Sel.Left, Sel.Bottom})
    Far = Sel.Top * Count + Sel.Right;
  else if (Cur == TGridCoord{Sel.Right, Sel.Top})
    Far = Sel.Left + Sel.Bottom * Count;
  else if (Cur == TGridCoord{Sel.Right, Sel.Bottom})
    Far = Sel.Left + Sel.Top * Count;
  const int Here = Cur.X + Cur.Y * Count;
  const int First = std::min(Far, Here), Last = std::max(Far, Here);
  const bool Changed = First != FRangeFirst || Last != FRangeLast;
  FRangeFirst = Single ? 0 : First;
  FRangeLast = Single ? 0 : Last;
  if (!Changed)
    return;
  // A single cell is no range: its indices become 0 and the range dates keep their earlier values.
  if (!Single) {
    TDateTime D;
    if (CellToDate(FRangeFirst, D))
      FRangeFirstDate = D;
    if (CellToDate(FRangeLast, D))
      FRangeLastDate = D;
  }
  Invalidate();
}

void TJCalendar::StepMonth(int Delta) {
  int Y, M, D;
  DecodeDate(FDate, Y, M, D);
  // Counting months from year 0 makes the year wrap by itself: January 2024 less one is 24287,
  // which splits into 2023 and month 12. Fewer than 12 months would lie before year 1. The day is
  // cut to the new month's length, so 31 March steps back to 29 February in 2024.
  const int Months = Y * 12 + (M - 1) + Delta;
  const int NewYear = Months / 12, NewMonth = Months % 12 + 1;
  if (Months < 12 || NewYear > 9999)
    return;
  SetCalendarDate(EncodeDate(NewYear, NewMonth, std::min(D, DaysInMonth(NewYear, NewMonth))));
}

void TJCalendar::StepYear(int Delta) {
  int Y, M, D;
  DecodeDate(FDate, Y, M, D);
  // The 29th of February becomes the 28th before the year changes, so the step lands on the 28th
  // even when the target year is a leap year.
  if (M == 2 && D == 29)
    FDate = EncodeDate(Y, M, 28);
  SetYear(Y + Delta);
}

void TJCalendar::NotifyChange() {
  if (FDate == FNotifiedDate && FRangeFirstDate == FNotifiedFirst && FRangeLastDate == FNotifiedLast)
    return;
  // The announced state is recorded before the handler runs, so a handler that calls back in with
  // nothing new does not set off a second event.
  FNotifiedDate = FDate;
  FNotifiedFirst = FRangeFirstDate;
  FNotifiedLast = FRangeLastDate;
  if (OnChange)
    OnChange(this);
}

bool TJCalendar::SelectCell(int ACol, int ARow) {
  // A read-only calendar refuses the user's moves but must still follow its own date, which
  // RefreshLayout does with the flag set.
  if (FReadOnly && !FUpdating)
    return false;
  if (!CellHasText(ACol, ARow))
    return false;
  return TCustomGrid::SelectCell(ACol, ARow);
}

// Takes the day from the grid's current cell, not from the arguments. Its text, year and month are
// read first because changing the month lays the grid out again.
void TJCalendar::CellClick(int, int) {
  QString Text;
  int Y, M;
  bool Trailing;
  const int Which = GetCellInfo(Col(), Row(), Text, Y, M, Trailing);
  if (Text.isEmpty() || Row() == 0)
    return;
  if (Which != 0) {
    FRangeFirst = FRangeLast = 0;
    // The year and month go first, since the day is checked against the length of the month in
    // force.
    SetYear(Y);
    SetMonth(M);
  }
  // The range is read before SetDay, whose layout refresh moves the current cell, and so its dates
  // are in place when the change is announced.
  RecomputeRange();
  SetDay(Text.toInt());
  if (Trailing)
    FRangeFirst = FRangeLast = 0;
  else
    RecomputeRange();
}

void TJCalendar::SelectWeek(int ARow) {
  // The selection spans the row's days: the anchor in the last column, the current cell
  // in the first day column.
  MoveCurrent(FWeekCols, ARow, true, false);
  // SelectCell may have refused the move; going on would mark a row other than the current cell's.
  if (Row() != ARow)
    return;
  MoveAnchor({ColCount() - 1, ARow});
  // Collapsing the range to the row's first day makes RecomputeRange see a change and read the end
  // dates again, even if the same row was selected in another month. In row 3 with 8 columns it
  // starts as 25 to 25 and becomes 25 to 31.
  FRangeFirst = FRangeLast = ARow * ColCount() + FWeekCols;
  repaint();
  CellClick(FWeekCols, ARow);
  // Setting the day announces nothing when the week's first day is already the date, so the new
  // range is reported here.
  NotifyChange();
}

void TJCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomGrid::MouseMove(Shift, X, Y);
  if (Shift.testFlag(ssLeft))
    RecomputeRange();
}

void TJCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord Cell = CellAtPoint(X, Y);
  if (Button == mbLeft && FWeekCols > 0 && Cell.X >= 0 && Cell.X < FWeekCols && Cell.Y >= 1 && Cell.Y <= 6) {
    // The release ends the grid's selecting; it raises no mouse-up event.
    CancelMode();
    if (!FReadOnly)
      SelectWeek(Cell.Y);
    return;
  }
  // The mouse-up event follows the grid's handling of the release, the click included,
  // so a handler reads the day the release picked.
  TMouseEvent Event = std::exchange(OnMouseUp, nullptr);
  {
    // Puts the handler back even when the grid's handling throws, unless the click itself
    // installed another one, which then stays.
    struct TPutBack {
      TMouseEvent &Slot, &Event;
      ~TPutBack() {
        if (!Slot)
          Slot = Event;
      }
    } PutBack{OnMouseUp, Event};
    TCustomGrid::MouseUp(Button, Shift, X, Y);
  }
  if (OnMouseUp)
    OnMouseUp(EventSender(), Button, Shift, X, Y);
}

void TJCalendar::keyPressEvent(QKeyEvent *Event) {
  // KeyDown receives just the key and shift state, so the keypad modifier is kept in a field for
  // it; this separates the keypad's plus and minus from the main ones.
  FKeypad = Event->modifiers().testFlag(Qt::KeypadModifier);
  TCustomGrid::keyPressEvent(Event);
  FKeypad = false;
}

void TJCalendar::KeyDown(TKey &Key, TShiftState Shift) {
  const bool Plain = !(Shift & (ssShift | ssCtrl | ssAlt));
  const bool Back = Key == Qt::Key_Left || (Key == Qt::Key_Minus && FKeypad);
  const bool Forward = Key == Qt::Key_Right || (Key == Qt::Key_Plus && FKeypad);
  if (Plain && !FReadOnly && (Back || Forward)) {
    // Calls the control's handling and skips the grid's, whose own arrow movement would come on
    // top of the date step. A handler that zeroes the key cancels the step.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0)
      return;
    if (Back)
      Day() > 1 ? SetDay(Day() - 1) : SetCalendarDate(FDate - 1);
    else
      Day() < MonthLength() ? SetDay(Day() + 1) : SetCalendarDate(FDate + 1);
    Key = 0;
    return;
  }
  TCustomGrid::KeyDown(Key, Shift);
}

void TJCalendar::KeyPress(QChar &Key) {
  if (Key == u't' || Key == u'T') {
    SetCalendarDate(Date());
    Key = QChar();
    return;
  }
  TCustomGrid::KeyPress(Key);
}

void TJCalendar::SizeCells(bool RowsWithLines) {
  const int Lines = 6 * GridLineWidth();
  SetDefaultColWidth((width() - Lines) / ColCount());
  const bool TakeLines = RowsWithLines || Options().testFlag(goVertLine);
  SetDefaultRowHeight((height() - (TakeLines ? Lines : 0)) / 7);
}

void TJCalendar::Resize() {
  SizeCells(false);
  TCustomGrid::Resize();
}

void TJCalendar::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) {
  QString Text;
  int Y, M;
  bool Trailing;
  GetCellInfo(ACol, ARow, Text, Y, M, Trailing);
  TCanvas &Cv = Canvas();
  Cv.Brush = {Color(), bsSolid};
  Cv.Font().Assign(Font());
  const int Index = ACol + ARow * ColCount();
  // The test for a last index above 0 tells a real range from the empty one. Days of neighbouring
  // months are left out even when their index lies inside it.
  const bool InRange = !Trailing && ACol >= FWeekCols && ARow > 0 && Index >= FRangeFirst && Index <= FRangeLast &&
                       FRangeLast > 0;
  const bool Current = ACol == Col() && ARow == Row();
  const bool Highlighted = InRange || AState.testFlag(gdFocused) || Current;
  if (Highlighted) {
    Cv.Brush.Color = clHighlight;
    // Highlighting comes first, then the weekend colour, then the trailing colour, so a Saturday
    // of the next month is drawn as a weekend day.
    Cv.Font().SetColor(clHighlightText);
  } else if (IsWeekendColumn(ACol)) {
    Cv.Font().SetColor(FWeekendColor);
  } else if (Trailing) {
    Cv.Font().SetColor(FTrailingTextColor);
  }
  Cv.FillRect(ARect);
  if (!Text.isEmpty()) {
    const int X = ARect.Left + (ARect.Width() - Cv.TextWidth(Text)) / 2;
    const int Top = ARect.Top + (ARect.Height() - Cv.TextHeight(Text)) / 2;
    Cv.Brush.Style = bsClear;
    TRect R{X, Top, ARect.Right, ARect.Bottom};
    Cv.DrawText(R, Text, dtSingleLine | dtNoPrefix);
  }
  if (ARow == 0 && ACol >= FWeekCols) {
    Cv.Brush = {clBlack, bsSolid};
    // The line under the weekday names starts one pixel left of the cell to bridge the gap between
    // columns.
    Cv.FillRect({ARect.Left - 1, ARect.Bottom - 1, ARect.Right, ARect.Bottom});
  }
}

// --- TClickLabel --------------------------------------------------------------------------

void TClickLabel::MouseDown(TMouseButton Button, TShiftState Shift, int, int) {
  // The second press of a double click does not arm the label, so its release raises no further
  // OnClick.
  FPressed = Button == mbLeft && !Shift.testFlag(ssDouble);
}

void TClickLabel::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  // The armed state is cleared by the release wherever it happens, but a click needs the pointer
  // still over the label.
  if (Button == mbLeft && std::exchange(FPressed, false) && rect().contains(X, Y) && OnClick)
    OnClick(this);
}

void TClickLabel::DblClick() {
  if (OnDblClick)
    OnDblClick(this);
}

// --- TJPopupCalendar ----------------------------------------------------------------------

namespace {

// An arrow glyph of 8 x 6 pixels in the button-text colour: one or two triangles
// pointing left or right.
QPixmap ArrowGlyph(bool Left, bool Double) {
  QPixmap Image(8, 6);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setPen(Qt::NoPen);
  P.setBrush(ColorToQColor(clBtnText));
  // Two triangles 4 wide fill the 8 pixels of the picture; a single one is 5 wide and starts at
  // pixel 1.
  const int Width = Double ? 4 : 5, Count = Double ? 2 : 1;
  const int Start = Double ? 0 : 1;
  for (int I = 0; I < Count; ++I) {
    const double X0 = Start + I * Width;
    const QPointF Tip(Left ? X0 : X0 + Width - 1, 2.5);
    const double Base = Left ? X0 + Width - 1 : X0;
    const QPointF Points[] = {Tip, {Base, -0.5}, {Base, 5.5}};
    P.drawPolygon(Points, 3);
  }
  return Image;
}

} // namespace

TJPopupCalendar::TJPopupCalendar(QWidget *Editor) : TPopupWindow(Editor) {
  setObjectName(QStringLiteral("JPopupCalendar"));
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  resize(160, 128);
  // Hints as the owner shows them; always without an owner that is a control.
  const auto *Owner = qobject_cast<const TCustomControl *>(Editor);
  const bool Hints = !Owner || Owner->ShowHint();

  FBackPanel = new TPanel(this);
  FBackPanel->setObjectName(QStringLiteral("BackPanel"));
  FBackPanel->SetBevelOuter(bvNone);
  FBackPanel->SetBorderWidth(1);
  FBackPanel->SetColor(clBtnFace);

  FTopPanel = new TPanel(FBackPanel);
  FTopPanel->setObjectName(QStringLiteral("TopPanel"));
  FTopPanel->SetBevelOuter(bvNone);
  FTopPanel->resize(156, 16);
  SetAlign(FTopPanel, alTop);

  FTodayLabel = new TClickLabel(FBackPanel);
  FTodayLabel->setObjectName(QStringLiteral("TodayLabel"));
  FTodayLabel->SetAutoSize(false);
  FTodayLabel->SetCaption(QStringLiteral("  Dzisiaj "));
  FTodayLabel->Font().SetColor(0xFF0000);
  FTodayLabel->resize(156, 16);
  SetAlign(FTodayLabel, alBottom);
  FTodayLabel->OnClick = [this](TObject *) { Today(true); };

  FCalendar = new TJCalendar(FBackPanel);
  FCalendar->setObjectName(QStringLiteral("Calendar"));
  // The calendar takes no focus, so keys arrive at the popup, whose keyPressEvent passes them on.
  FCalendar->setFocusPolicy(Qt::NoFocus);
  FCalendar->SetShowWeekNo(true);
  SetAlign(FCalendar, alClient);
  FCalendar->OnChange = [this](TObject *) { RefreshTitle(); };
  // The calendar raises this after it has handled the click, so the popup closes with the picked
  // date in place. A left release in the week column raises no event, and choosing a week leaves
  // the popup open.
  FCalendar->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { CloseUp(true); };

  // The order must match the positions in LayOut, which places the buttons by index.
  const struct {
    const char *Name;
    const char *Hint;
    bool Left, Double;
    std::function<void()> Step;
  } Buttons[] = {
      {"btnPrevYear", "Poprzedni rok", true, true, [this] { FCalendar->StepYear(-1); }},
      {"btnPrevMonth", "Poprzedni miesiąc", true, false, [this] { FCalendar->StepMonth(-1); }},
      {"btnNextMonth", "Następny miesiąc", false, false, [this] { FCalendar->StepMonth(1); }},
      {"btnNextYear", "Następny rok", false, true, [this] { FCalendar->StepYear(1); }},
  };
  for (int I = 0; I < 4; ++I) {
    auto *B = new QToolButton(FTopPanel);
    B->setObjectName(QLatin1String(Buttons[I].Name));
    B->setAutoRaise(true);
    // Holding a button down keeps stepping.
    B->setAutoRepeat(true);
    B->setFocusPolicy(Qt::NoFocus);
    B->setIcon(QIcon(ArrowGlyph(Buttons[I].Left, Buttons[I].Double)));
    B->setIconSize(QSize(8, 6));
    if (Hints)
      B->setToolTip(QString::fromUtf8(Buttons[I].Hint));
    connect(B, &QToolButton::clicked, this, Buttons[I].Step);
    FButtons[I] = B;
  }

  auto MakeTitle = [this](const char *Name) {
    auto *L = new TClickLabel(FTopPanel);
    L->setObjectName(QLatin1String(Name));
    L->SetAutoSize(false);
    L->SetAlignment(taCenter);
    L->SetTransparent(true);
    return L;
  };
  FTitleMonthLabel = MakeTitle("FTitleMonthLabel");
  FTitleYearLabel = MakeTitle("FTitleYearLabel");

  FMonthMenu = new TPopupMenu(this);
  for (int M = 1; M <= 12; ++M) {
    auto *Item = new TMenuItem(FMonthMenu);
    Item->SetCaption(FormatSettings().LongMonthNames[M - 1]);
    Item->SetTag(M);
    Item->OnClick = [this](TObject *Sender) { FCalendar->SetMonth(static_cast<TMenuItem *>(Sender)->Tag()); };
    FMonthMenu->Items()->Add(Item);
  }
  FYearMenu = new TPopupMenu(this);
  const int ThisYear = CurrentYear();
  // Offers 19 years around the current one, fixed when the popup is created; other years are
  // reached with the step buttons.
  for (int Y = ThisYear - 8; Y <= ThisYear + 10; ++Y) {
    auto *Item = new TMenuItem(FYearMenu);
    Item->SetCaption(QStringLiteral("%1 r.").arg(Y));
    Item->SetTag(Y);
    Item->OnClick = [this](TObject *Sender) { FCalendar->SetYear(static_cast<TMenuItem *>(Sender)->Tag()); };
    FYearMenu->Items()->Add(Item);
  }
  auto PopUnder = [](TClickLabel *Label, TPopupMenu *Menu) {
    const QPoint At = Label->mapToGlobal(QPoint(0, Label->height()));
    Menu->Popup(At.x(), At.y());
  };
  FTitleMonthLabel->OnClick = [this, PopUnder](TObject *) { PopUnder(FTitleMonthLabel, FMonthMenu); };
  FTitleMonthLabel->OnDblClick = [this](TObject *) { Today(false); };
  FTitleYearLabel->OnClick = [this, PopUnder](TObject *) { PopUnder(FTitleYearLabel, FYearMenu); };

  LayOut();
  RefreshTitle();
}

void TJPopupCalendar::LayOut() {
  const QRect Inside = contentsRect();
  FBackPanel->setGeometry(Inside);
  // The top panel's width is read next, so the alignment has to be brought up to date first.
  FBackPanel->Realign();
  const int W = FTopPanel->width();
  // At a width of 156 the buttons stand at 0, 14, 127 and 142. The 94 pixels between them are
  // shared about two to one: the month gets 62 from 31, the year 31 from 95, ending just before
  // the third button.
  const int Left[] = {0, 14, W - 29, W - 14};
  for (int I = 0; I < 4; ++I)
    FButtons[I]->setGeometry(Left[I], 0, 15, 15);
  const int MonthWidth = 2 * (W - 62) / 3;
  FTitleMonthLabel->setGeometry(31, 1, MonthWidth, 14);
  FTitleYearLabel->setGeometry(31 + MonthWidth + 2, 1, (W - 62) / 3, 14);
}

void TJPopupCalendar::resizeEvent(QResizeEvent *Event) {
  TPopupWindow::resizeEvent(Event);
  LayOut();
}

void TJPopupCalendar::RefreshTitle() {
  const TDateTime D = FCalendar->CalendarDate();
  FTitleMonthLabel->SetCaption(FormatDateTime(QStringLiteral("MMMM"), D));
  FTitleYearLabel->SetCaption(FormatDateTime(QStringLiteral("YYYY"), D));
}

void TJPopupCalendar::Today(bool Close) {
  FCalendar->SetCalendarDate(Date());
  if (Close)
    CloseUp(true);
}

Variant TJPopupCalendar::GetValue() const { return Variant::FromDate(FCalendar->CalendarDate()); }

void TJPopupCalendar::SetValue(const Variant &Value) {
  // Text that is no date, or a date the calendar cannot show, leaves it on today.
  TDateTime D = Date();
  try {
    const TVarType Type = Value.Type();
    if (Type != varNull && Type != varEmpty) {
      QString Text = VarToStr(Value);
      // An unfilled date mask holds separators and blanks; with the separators removed it counts
      // as empty and the calendar stays on today.
      Text.remove(FormatSettings().DateSeparator);
      if (!Text.trimmed().isEmpty()) {
        const TDateTime V = Value.AsDateTime();
        if (ShowableDate(V))
          D = V;
      }
    }
  } catch (const std::exception &) {
  }
  FCalendar->SetCalendarDate(D);
  // SetCalendarDate announces nothing when the date is unchanged, so the title is refreshed
  // explicitly.
  RefreshTitle();
}

bool TJPopupCalendar::IsPopupControl(const QWidget *W) const {
  if (!W)
    return false;
  if (W == this || W == FCalendar || W == FTitleMonthLabel || W == FTitleYearLabel || W == FTodayLabel)
    return true;
  for (const QToolButton *B : FButtons)
    if (W == B)
      return true;
  return TPopupWindow::IsPopupControl(W);
}

void TJPopupCalendar::keyPressEvent(QKeyEvent *Event) {
  const bool Ctrl = Event->modifiers().testFlag(Qt::ControlModifier);
  switch (Event->key()) {
  case Qt::Key_Escape:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    TPopupWindow::keyPressEvent(Event);
    return;
  case Qt::Key_PageUp:
    // Page keys step by month, or by year with Ctrl, matching the title buttons.
    Ctrl ? FCalendar->StepYear(-1) : FCalendar->StepMonth(-1);
    Event->accept();
    return;
  case Qt::Key_PageDown:
    Ctrl ? FCalendar->StepYear(1) : FCalendar->StepMonth(1);
    Event->accept();
    return;
  default:
    // Remaining keys, such as the arrows and T for today, are delivered to the calendar at once
    // and handled there.
    QApplication::sendEvent(FCalendar, Event);
  }
}

TPopupWindow *CreatePopupCalendar(QWidget *Owner) { return new TJPopupCalendar(Owner); }

// Registers the creating function, so code that asks the factory for a popup calendar needs no
// knowledge of the class; the finalization below withdraws it.
void JDubleCalendarInitialization() { SetPopupCalendarFactory(CreatePopupCalendar); }

void JDubleCalendarFinalization() { SetPopupCalendarFactory(nullptr); }
