/*
 * Drives the calendar that drops down from a date editor and checks its layout, its navigation and
 * what it hands back. Each test starts with a new editor holding 2024-10-20 and its popup already
 * open, so the calendar begins on that date. Clicks and key presses go to the popup's widgets; the
 * tests then read the calendar's date, the editor's text and whether the popup is still visible.
 * Moving around changes the calendar's date and leaves the popup open, while accepting a date
 * closes it and updates the editor. The expected dates count 15 September 2024 as today.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/JDubleCalendar.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PopupMenu.h"

#include <QToolButton>

namespace {

// A date editor whose popup is the calendar, dropped down on 15 September 2024.
class PopupCalendarTest : public ControlsFixture {
protected:
  PopupCalendarTest() {
    JDubleCalendarInitialization();
    Window.resize(300, 200);
    Edit = new TDateEdit(&Window);
    Edit->setGeometry(10, 10, 120, 22);
    ShowActive(Window);
    // The text must be set before DropDown: the popup takes its starting date from the editor.
    Edit->setText(QStringLiteral("2024-10-20"));
    Edit->DropDown();
    Popup = dynamic_cast<TJPopupCalendar *>(Edit->Popup());
  }
  ~PopupCalendarTest() override {
    JDubleCalendarFinalization();
    // A hook set by a test captures that test's locals by reference, and they are gone by now, so
    // it must not stay installed for the next test.
    TPopupMenu::SetPopupHook(nullptr);
  }

  TJCalendar *Calendar() const { return Popup->Calendar(); }
  // Centre of a cell in the calendar's own coordinates. Column 0 holds the week numbers and
  // columns 1 to 7 run Monday to Sunday.
  QPoint CellPoint(int C, int R) const {
    const TRect B = Calendar()->CellBounds(C, R);
    return {(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2};
  }
  // Keys are sent to the popup, not to the calendar inside it, so the calendar cases also cover
  // the passing on of keys.
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier, const QString &Text = QString()) {
    GuiTest::PressKey(Popup, K, M, Text);
  }
  void Click(QWidget *W) { GuiTest::Click(W, QPoint(W->width() / 2, W->height() / 2)); }

  QWidget Window;
  // Owned by Window as its Qt parent; the fixture deletes neither this nor Popup.
  TDateEdit *Edit;
  TJPopupCalendar *Popup;
};

} // namespace

TEST_F(PopupCalendarTest, LayoutButtonsAndLabels) {
  ASSERT_NE(Popup, nullptr);
  EXPECT_TRUE(Edit->PopupVisible());
  EXPECT_EQ(Popup->size(), QSize(160, 128));
  GuiTest::SaveScreenshot(Popup, u"popup-calendar"_qs);
  EXPECT_EQ(Popup->TopPanel()->width(), 156);
  EXPECT_EQ(Popup->TopPanel()->height(), 16);
  // Indexed as the other tests use them: 0 year back, 1 month back, 2 month on, 3 year on. The
  // first two overlap by one pixel column, x = 14.
  const QRect Buttons[] = {{0, 0, 15, 15}, {14, 0, 15, 15}, {127, 0, 15, 15}, {142, 0, 15, 15}};
  const char *const Hints[] = {"Poprzedni rok", "Poprzedni miesiąc", "Następny miesiąc", "Następny rok"};
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Popup->Button(I)->geometry(), Buttons[I]);
    EXPECT_EQ(Popup->Button(I)->toolTip(), QString::fromUtf8(Hints[I]));
    EXPECT_TRUE(Popup->Button(I)->autoRepeat());
    // A null icon would give an empty pixmap, so the size also proves that the button has a
    // picture.
    EXPECT_EQ(Popup->Button(I)->icon().pixmap(8, 6).size(), QSize(8, 6));
  }
  EXPECT_EQ(Popup->MonthLabel()->geometry(), QRect(31, 1, 62, 14));
  EXPECT_EQ(Popup->YearLabel()->geometry(), QRect(95, 1, 31, 14));
  EXPECT_EQ(Popup->MonthLabel()->Caption(), QStringLiteral("październik"));
  EXPECT_EQ(Popup->YearLabel()->Caption(), QStringLiteral("2024"));
  EXPECT_EQ(Popup->TodayLabel()->Caption(), QStringLiteral("  Dzisiaj "));
  EXPECT_EQ(Popup->TodayLabel()->height(), 16);
  // Bottom edge of the label: 128 less a 2 pixel border. With its height of 16 the label starts at
  // y = 110.
  EXPECT_EQ(Popup->TodayLabel()->mapTo(Popup, QPoint(0, 16)).y(), 128 - 2);
  EXPECT_EQ(Popup->TodayLabel()->Font().Color(), TColor(0xFF0000));
  EXPECT_TRUE(Calendar()->ShowWeekNo());
  // Border plus top panel, which puts the calendar's top at y = 18.
  EXPECT_EQ(Calendar()->mapTo(Popup, QPoint(0, 0)).y(), 2 + 16);
  // Membership: the popup, its controls and its labels; not the editor.
  for (QWidget *W : {static_cast<QWidget *>(Popup), static_cast<QWidget *>(Calendar()),
                     static_cast<QWidget *>(Popup->MonthLabel()), static_cast<QWidget *>(Popup->TodayLabel()),
                     static_cast<QWidget *>(Popup->Button(3))})
    EXPECT_TRUE(Popup->IsPopupControl(W));
  EXPECT_FALSE(Popup->IsPopupControl(Edit));
  EXPECT_FALSE(Popup->IsPopupControl(nullptr));
}

TEST_F(PopupCalendarTest, ButtonsStepMonthsAndYears) {
  struct {
    int Button;
    TDateTime To;
  } const Steps[] = {{2, Ymd(2024, 11, 20)}, {3, Ymd(2025, 11, 20)}, {1, Ymd(2025, 10, 20)}, {0, Ymd(2024, 10, 20)}};
  // The steps build on each other: each click starts from the date the previous one left, and the
  // last returns to 20 October 2024.
  for (const auto &S : Steps) {
    Click(Popup->Button(S.Button));
    EXPECT_EQ(Calendar()->CalendarDate(), S.To);
  }
  EXPECT_EQ(Popup->MonthLabel()->Caption(), QStringLiteral("październik")); // the title follows
  EXPECT_TRUE(Edit->PopupVisible());
}

TEST_F(PopupCalendarTest, PickingADayClosesAcceptingAWeekDoesNot) {
  // The week column of row 3 (14 to 20 October): the week is the range, the popup stays.
  const QPoint Week = CellPoint(0, 3);
  ControlsFixture::Press(Calendar(), Week);
  ControlsFixture::Release(Calendar(), Week);
  EXPECT_TRUE(Edit->PopupVisible());
  EXPECT_EQ(Calendar()->SelectedRect(), (TGridRect{1, 3, 7, 3}));
  EXPECT_EQ(Calendar()->RangeFirstDate(), Ymd(2024, 10, 14));
  EXPECT_EQ(Calendar()->RangeLastDate(), Ymd(2024, 10, 20));
  // Picking a week moves the date to its Monday, yet the editor keeps its old text because nothing
  // has been accepted.
  EXPECT_EQ(Calendar()->CalendarDate(), Ymd(2024, 10, 14));
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-10-20"));
  // A day: the popup closes and the editor takes the day.
  const QPoint Day = CellPoint(3, 4); // 23 October
  ControlsFixture::Press(Calendar(), Day);
  ControlsFixture::Release(Calendar(), Day);
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-10-23"));
}

// A click on the label accepts today and closes the popup, unlike the T key, which moves there and
// leaves it open.
TEST_F(PopupCalendarTest, TodayLabel) {
  Click(Popup->TodayLabel());
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-09-15"));
}

TEST_F(PopupCalendarTest, KeysOfThePopup) {
  // Month and year steps clamp the day to the target month: 31 January gives 29 February in 2024,
  // and 29 February 2024 plus a year gives 28 February 2025.
  const TDateKeyCase Keys[] = {
      {"page down: a month on", Qt::Key_PageDown, Qt::NoModifier, {}, Ymd(2024, 1, 31), Ymd(2024, 2, 29)},
      {"page up: a month back", Qt::Key_PageUp, Qt::NoModifier, {}, Ymd(2024, 3, 31), Ymd(2024, 2, 29)},
      {"ctrl+page down: a year on", Qt::Key_PageDown, Qt::ControlModifier, {}, Ymd(2024, 2, 29), Ymd(2025, 2, 28)},
      {"ctrl+page up: a year back", Qt::Key_PageUp, Qt::ControlModifier, {}, Ymd(2024, 10, 20), Ymd(2023, 10, 20)},
      {"arrows go to the calendar", Qt::Key_Right, Qt::NoModifier, {}, Ymd(2024, 10, 20), Ymd(2024, 10, 21)},
      {"numeric minus", Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-"), Ymd(2024, 10, 1), Ymd(2024, 9, 30)},
      {"t", Qt::Key_T, Qt::NoModifier, QStringLiteral("t"), Ymd(2024, 10, 20), Ymd(2024, 9, 15)},
  };
  for (const auto &K : Keys) {
    SCOPED_TRACE(K.Name);
    // Each case sets its own start, so the cases do not depend on their order.
    Calendar()->SetCalendarDate(K.From);
    Key(K.Key, K.Mods, K.Text);
    EXPECT_EQ(Calendar()->CalendarDate(), K.To);
    EXPECT_TRUE(Edit->PopupVisible());
  }
  // The last case left the calendar on 15 September; Escape discards that and the editor's text
  // stays.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-10-20"));
  // Dropping down again starts from the editor's 20 October, not from the discarded date, so one
  // page down and Return give 20 November.
  Edit->DropDown();
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Return);
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-11-20"));
}

TEST_F(PopupCalendarTest, MonthAndYearMenus) {
  QStringList Shown;
  int ChooseIndex = 0;
  QPoint At;
  // Stands in for the user: notes the captions and the position, then clicks the item at
  // ChooseIndex. That is captured by reference, so set it before each click on a label.
  TPopupMenu::SetPopupHook([&](TPopupMenu &Menu, QPoint Point) {
    Shown.clear();
    for (int I = 0; I < Menu.Items()->Count(); ++I)
      Shown << Menu.Items()->Items(I)->Caption();
    At = Point;
    Menu.Items()->Items(ChooseIndex)->Click();
  });
  ChooseIndex = 2;
  Click(Popup->MonthLabel());
  // Fatal on a mismatch, because front() on an empty list is undefined.
  ASSERT_EQ(Shown.size(), 12);
  EXPECT_EQ(Shown.front(), QStringLiteral("styczeń"));
  // The label is 14 pixels high, so the menu opens at its bottom left corner.
  EXPECT_EQ(At, Popup->MonthLabel()->mapToGlobal(QPoint(0, 14)));
  EXPECT_EQ(Calendar()->CalendarDate(), Ymd(2024, 3, 20));
  EXPECT_EQ(Popup->MonthLabel()->Caption(), QStringLiteral("marzec"));

  Calendar()->SetCalendarDate(Ymd(2024, 2, 29));
  // The list runs from 2016 to 2034, 19 years, so index 9 is 2016 + 9. The 29 February set above
  // has no counterpart in 2025 and becomes the 28th.
  ChooseIndex = 9; // 2025
  Click(Popup->YearLabel());
  ASSERT_EQ(Shown.size(), 19);
  EXPECT_EQ(Shown.front(), QStringLiteral("2016 r."));
  EXPECT_EQ(Shown.back(), QStringLiteral("2034 r."));
  EXPECT_EQ(Calendar()->CalendarDate(), Ymd(2025, 2, 28));
  EXPECT_EQ(Popup->YearLabel()->Caption(), QStringLiteral("2025"));
  EXPECT_TRUE(Edit->PopupVisible());

  // A double click on the month label: today.
  GuiTest::DoubleClick(Popup->MonthLabel(), QPoint(5, 5));
  EXPECT_EQ(Calendar()->CalendarDate(), Ymd(2024, 9, 15));
}

TEST_F(PopupCalendarTest, ValuesFromTheEditor) {
  // Values that yield no usable date, whether blank, unreadable or out of range, fall back to
  // today instead of raising an error.
  struct {
    const char *Name;
    Variant Value;
    TDateTime Date;
  } const Cases[] = {
      {"a date text", Variant(u"2024-12-24"), Ymd(2024, 12, 24)},
      {"a date", Variant::FromDate(Ymd(2021, 6, 7)), Ymd(2021, 6, 7)},
      {"separators only", Variant(u" -  - "), Ymd(2024, 9, 15)},
      {"empty", Variant(u""), Ymd(2024, 9, 15)},
      {"Null", Null(), Ymd(2024, 9, 15)},
      {"unassigned", Variant(), Ymd(2024, 9, 15)},
      {"no date", Variant(u"2024-13-45"), Ymd(2024, 9, 15)},
      {"a word", Variant(u"jutro"), Ymd(2024, 9, 15)},
      {"past the calendar", Variant(1e12), Ymd(2024, 9, 15)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A date that no case expects, so a SetValue that left the calendar unchanged would fail the
    // check.
    Calendar()->SetCalendarDate(Ymd(2000, 1, 1));
    Popup->SetValue(C.Value);
    EXPECT_EQ(Calendar()->CalendarDate(), C.Date);
    EXPECT_EQ(Popup->GetValue().AsDateTime(), C.Date);
  }
}
