// The value-entry dialogs driven by keys and clicks inside their real modal loops.

#include "ControlsTestSupport.h"
#include "platform/gui/CalcKeys.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/E_EditValues.h"
#include "framework/core/JDateTexts.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <climits>

using namespace GuiTest;

namespace {

// The var arguments of every entry, one object so a table can compare them whole.
struct TVars {
  // These defaults are both the input of every entry and the baseline of the expected result, so
  // changing one shifts the expectations of many scripts below: the 12,50 in the float edit, the
  // March page of the date range, the calendar's step to 11 March.
  TDateTime Date = EncodeDate(2024, 3, 10);
  int Month = 3;
  int Integer = 42;
  QString Text = QStringLiteral("stary");
  double Number = 12.5;
  int Kind = 1;
  TDateTime From = EncodeDate(2024, 3, 1), To = EncodeDate(2024, 3, 31);
  // The comparison takes in every member and is exact for the doubles, so a case also proves that
  // the entry left alone whatever its Expect function doesn't set.
  bool operator==(const TVars &) const = default;
};

// GoogleTest finds this operator through the namespace of TVars and uses it to print both sides of
// a failed comparison. Dates are printed by day, so a difference in the time part alone would
// compare unequal yet print the same.
std::ostream &operator<<(std::ostream &Os, const TVars &V) {
  return Os << "Date=" << DateToStr(V.Date).toStdString() << " Month=" << V.Month << " Integer=" << V.Integer
            << " Text=" << V.Text.toStdString() << " Number=" << V.Number << " Kind=" << V.Kind
            << " From=" << DateToStr(V.From).toStdString() << " To=" << DateToStr(V.To).toStdString();
}

using TEntry = std::function<bool(TVars &)>;

// Name is the key by which EntryNamed finds the row and also the trace label. Run takes the vars
// by reference, so the entry writes its answer straight into the object the test compares
// afterwards.
struct TEntryRow {
  const char *Name;
  TEntry Run;
};

// Every entry with the starting vars of TVars.
const TEntryRow Entries[] = {
    {"EditDateDialog calendar", [](TVars &V) { return EditDateDialog(QString(), V.Date, true); }},
    {"EditDateDialog edit", [](TVars &V) { return EditDateDialog(QStringLiteral("Data"), V.Date, false); }},
    {"EditMonthDialog", [](TVars &V) { return EditMonthDialog(V.Month, QString()); }},
    {"ChooseYearMonthDialog", [](TVars &V) { return ChooseYearMonthDialog(V.Date, QString(), false, EncodeDate(2023, 7, 9)); }},
    {"ChooseYearMonthDialog year", [](TVars &V) { return ChooseYearMonthDialog(V.Date, QString(), true, EncodeDate(2023, 7, 9)); }},
    {"EditIntegerDialog", [](TVars &V) { return EditIntegerDialog(V.Integer, QString(), QString()); }},
    {"EditStringDialog", [](TVars &V) { return EditStringDialog(V.Text, QString(), false); }},
    {"EditStringDialog password", [](TVars &V) { return EditStringDialog(V.Text, QString(), true); }},
    {"EditFloatDialog", [](TVars &V) { return EditFloatDialog(V.Number, QString()); }},
    {"EditMemoDialog", [](TVars &V) { return EditMemoDialog(V.Text, QString()); }},
    {"EditComboBoxDialog", [](TVars &V) { return EditComboBoxDialog(QString(), V.Text, QStringLiteral("jeden,\"dwa trzy\",cztery")); }},
    {"EditValueListDialog", [](TVars &V) { return EditValueListDialog(V.Text, 0, QString(), 1, QString(), 1); }},
    {"EditDateRangeDialog", [](TVars &V) { return EditDateRangeDialog(QString(), V.Kind, V.From, V.To) == mrOk; }},
};

// The result refers into the static table, so it stays valid for the whole run.
const TEntry &EntryNamed(const char *Name) {
  // The names are compared as std::string because comparing two char pointers would compare
  // addresses, not text.
  for (const TEntryRow &R : Entries)
    if (std::string(R.Name) == Name)
      return R.Run;
  // A misspelt name in a case table ends the test with an exception carrying that name, instead of
  // quietly running nothing.
  throw std::runtime_error(Name);
}

// The search goes through all descendants and matches the object name with its case. The macro is
// EXPECT because ASSERT can't be used in a function that returns a value; a miss is therefore
// recorded with the name, and the nullptr still goes back to the caller.
template <class T> T *Child(QWidget &Form, const char *Name) {
  T *W = Form.findChild<T *>(QLatin1String(Name));
  EXPECT_NE(W, nullptr) << Name;
  return W;
}

// The row's rectangle is taken in the coordinates of the viewport, which is also the widget that
// gets the mouse events of a scrolling list, so the click is sent there and not to the box itself.
void ClickListRow(TListBox *Box, int Row) { Click(Box->viewport(), Box->ItemRect(Row).center()); }

class EditValuesTest : public ControlsFixture {};

} // namespace

// Each case names an entry, plays a script inside its dialog and lists what the answer must
// change. One entry may have several cases, for instance an accepted text, a refused one and the
// calculator for the float dialog.
TEST_F(EditValuesTest, EveryEntryByKeysAndClicks) {
  struct TCase {
    const char *Entry;
    std::function<void(TForm &)> Script;
    std::function<void(TVars &)> Expect; // what the entry changes in the starting vars
    bool Result;
  };
  // The scripts run while the entry is still blocked in its dialog, so they check what is on
  // screen. The returned vars can be checked only after the call, in the loop below the table.
  const TCase Cases[] = {
      {"EditDateDialog calendar",
       [](TForm &F) {
         auto *Cal = Child<QCalendarWidget>(F, "MonthCalendar");
         // Without the focus the arrow key would go to whichever control the dialog focused first.
         Cal->setFocus();
         Key(F, Qt::Key_Right); // the next day
         // The label has to follow the selection at once, before OK: 10 March plus one day is 11
         // March.
         EXPECT_EQ(Child<QLabel>(F, "lblDate")->text(), DateText(true, false, EncodeDate(2024, 3, 11)));
         ClickButton(F, "btOK");
       },
       [](TVars &V) { V.Date = EncodeDate(2024, 3, 11); }, true},
      {"EditDateDialog edit",
       [](TForm &F) {
         EXPECT_EQ(F.windowTitle(), QStringLiteral("Data"));
         // The old date is selected as a whole first, so that the typed text replaces it instead
         // of being mixed into it.
         Key(F, Qt::Key_A, Qt::ControlModifier);
         Type(F, QStringLiteral("2025-01-31"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Date = EncodeDate(2025, 1, 31); }, true},
      {"EditDateDialog edit",
       [](TForm &F) {
         // The expected today is a fixed 15 September 2024, not the day on which the test runs.
         ClickButton(F, "btToday");
         ClickButton(F, "btOK");
       },
       [](TVars &V) { V.Date = EncodeDate(2024, 9, 15); }, true},
      {"EditMonthDialog",
       [](TForm &F) {
         // The name array counts from 0, so index 2 is month 3. One step down then makes it month
         // 4.
         EXPECT_EQ(Child<QComboBox>(F, "cbMonth")->currentText(), FormatSettings().LongMonthNames[2]);
         Key(F, Qt::Key_Down);
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Month = 4; }, true},
      {"ChooseYearMonthDialog",
       [](TForm &F) {
         // The dialog opens on the date passed as the last argument, 9 July 2023, and not on
         // V.Date, which is in March 2024. One month down and one year up give August 2024, and
         // the answer is the first day of that month.
         EXPECT_EQ(Child<QComboBox>(F, "cbMonth")->currentText(), QStringLiteral("Lipiec"));
         Key(F, Qt::Key_Down);
         Child<QSpinBox>(F, "seYear")->setFocus();
         Key(F, Qt::Key_Up);
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Date = EncodeDate(2024, 8, 1); }, true},
      {"ChooseYearMonthDialog year",
       [](TForm &F) {
         // With the year alone to choose, the month box is hidden and the answer falls on 1
         // January: typing 1999 gives 1999-01-01.
         EXPECT_TRUE(Child<QComboBox>(F, "cbMonth")->isHidden());
         EXPECT_EQ(Child<QLabel>(F, "lblCaption")->text(), QStringLiteral("Wybierz rok"));
         EXPECT_EQ(Child<QSpinBox>(F, "seYear")->width(), 100);
         Key(F, Qt::Key_A, Qt::ControlModifier);
         Type(F, QStringLiteral("1999"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Date = EncodeDate(1999, 1, 1); }, true},
      {"EditIntegerDialog",
       [](TForm &F) {
         // This is the height without a hint text. EdgeCases checks the taller form that an entry
         // with a hint gets.
         EXPECT_EQ(F.height(), 70);
         Type(F, QStringLiteral("-17")); // the text is selected: typing replaces it
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Integer = -17; }, true},
      {"EditStringDialog",
       [](TForm &F) {
         // End drops the selection the dialog opens with. Without it the typed text would replace
         // "stary" instead of being added to it.
         Key(F, Qt::Key_End);
         Type(F, QStringLiteral(" Zażółć"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Text = QStringLiteral("stary Zażółć"); }, true},
      {"EditStringDialog password",
       [](TForm &F) {
         auto *Edit = Child<QLineEdit>(F, "edText");
         // The edit must mask what it shows while the answer still carries the plain text, so the
         // script looks at displayText and the case expects the typed word in V.Text.
         EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
         Type(F, QStringLiteral("tajne"));
         EXPECT_FALSE(Edit->displayText().contains(QStringLiteral("tajne")));
         ClickButton(F, "btOK");
       },
       [](TVars &V) { V.Text = QStringLiteral("tajne"); }, true},
      {"EditFloatDialog",
       [](TForm &F) {
         // A value with fewer than two decimals is padded to two and written with a comma. The
         // text typed next has a blank between the thousands, which the reader must skip.
         EXPECT_EQ(Child<QLineEdit>(F, "ceValue")->text(), QStringLiteral("12,50"));
         Type(F, QStringLiteral("1 234,5"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Number = 1234.5; }, true},
      {"EditFloatDialog",
       [](TForm &F) {
         Type(F, QStringLiteral("12a"));
         Key(F, Qt::Key_Return);
         EXPECT_TRUE(F.isVisible()); // no number: the dialog stays
         // The refusal has to be visible to the user, not only keep the dialog open.
         EXPECT_TRUE(Child<QStatusBar>(F, "StatusBar")->isVisible());
         // The refused text is still in the edit, so it is selected and deleted to reach the empty
         // case.
         Key(F, Qt::Key_A, Qt::ControlModifier);
         Key(F, Qt::Key_Delete);
         ClickButton(F, "btOK"); // empty is 0
       },
       [](TVars &V) { V.Number = 0; }, true},
      {"EditFloatDialog",
       [](TForm &F) {
         // Through the calculator: it starts from the value; its OK fills the edit only.
         auto *Edit = Child<TCalcEdit>(F, "ceValue");
         // The keys work one after another without precedence: 12.5 + 7.5 gives 20, and times 2
         // gives 40. With precedence the answer would be 27.5. The last operation is completed by
         // the calculator's OK, with no equals key pressed.
         ClickDropDown(Edit);
         ASSERT_TRUE(Edit->PopupVisible());
         TCalcPopup *Calc = Edit->Popup();
         for (const char *B : {"btnPlus", "btn7", "btnComma", "btn5", "btnMultiply", "btn2"})
           ClickCalc(Calc, B);
         ClickCalc(Calc, "btnOk");
         EXPECT_FALSE(Edit->PopupVisible());
         // Closing the calculator must not accept the dialog as well; that takes the separate
         // Return at the end of the script.
         EXPECT_TRUE(F.isVisible());
         EXPECT_EQ(Edit->text(), QStringLiteral("40"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Number = 40; }, true},
      {"EditFloatDialog",
       [](TForm &F) {
         // A division by zero, and an escaped calculation: the edit keeps the value.
         auto *Edit = Child<TCalcEdit>(F, "ceValue");
         ClickDropDown(Edit);
         ASSERT_TRUE(Edit->PopupVisible());
         // The display shows E for the failed division, and Return in that state must not carry
         // anything into the edit.
         TypeOnCalc(Edit->Popup(), QStringLiteral("1/0="));
         EXPECT_EQ(Edit->Popup()->Display()->text(), QStringLiteral("E"));
         PressKey(Edit->Popup(), Qt::Key_Return);
         // The second round does reach a valid result, so the unchanged edit proves that Escape
         // discards it, not that there was nothing to take.
         ClickDropDown(Edit);
         TypeOnCalc(Edit->Popup(), QStringLiteral("+99="));
         PressKey(Edit->Popup(), Qt::Key_Escape);
         EXPECT_FALSE(Edit->PopupVisible());
         EXPECT_TRUE(F.isVisible()); // neither key closed the dialog
         EXPECT_EQ(Edit->text(), QStringLiteral("12,50"));
         ClickButton(F, "btOK");
       },
       [](TVars &) {}, true},
      {"EditMemoDialog",
       [](TForm &F) {
         // The cursor goes to the end first so that the new line follows "stary" instead of
         // replacing or splitting it.
         Key(F, Qt::Key_End);
         Key(F, Qt::Key_Return); // a new line, not OK
         Type(F, QStringLiteral("druga"));
         EXPECT_TRUE(F.isVisible());
         // Return belongs to the text here, so this key combination accepts the dialog. The answer
         // joins the lines with CR and LF, whatever the editor uses inside.
         Key(F, Qt::Key_F2, Qt::ControlModifier);
       },
       [](TVars &V) { V.Text = QStringLiteral("stary\r\ndruga"); }, true},
      {"EditComboBoxDialog",
       [](TForm &F) {
         auto *Combo = Child<QComboBox>(F, "cbValue");
         // The quotes in the comma text keep "dwa trzy" together, so the list has three items and
         // not four.
         EXPECT_EQ(Combo->count(), 3);
         EXPECT_EQ(Combo->itemText(1), QStringLiteral("dwa trzy"));
         // The starting text is none of the items and is shown all the same, so the box must be
         // able to hold a text outside its list.
         EXPECT_EQ(Combo->currentText(), QStringLiteral("stary"));
         Combo->setCurrentIndex(1);
         ClickButton(F, "btOK");
       },
       [](TVars &V) { V.Text = QStringLiteral("dwa trzy"); }, true},
      {"EditComboBoxDialog",
       [](TForm &F) {
         // A typed text that matches no item is an answer as good as a chosen one.
         Type(F, QStringLiteral("pięć"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Text = QStringLiteral("pięć"); }, true},
      {"EditDateRangeDialog",
       [](TForm &F) {
         // Opens on the month page with March 2024; the next month by keys.
         auto *Month = Child<TListBox>(F, "lbMonth");
         // The page index equals the kind: 1 is the month page, which is where the default Kind of
         // 1 leads.
         EXPECT_EQ(Child<TPageControl>(F, "Pages")->ActivePageIndex(), 1);
         // The list needs the focus before the arrow key can move it from March to April.
         Month->setFocus();
         Key(F, Qt::Key_Down);
         EXPECT_EQ(Child<QLabel>(F, "lblHeader")->text(), QStringLiteral("Wybierz zakres dat ...  w przeciągu kwietnia 2024 roku"));
         ClickButton(F, "btOK");
       },
       [](TVars &V) {
         // Both ends move together, and the end is the real last day of the month: 30 April, where
         // March had 31. Kind isn't set because the page stays the same.
         V.From = EncodeDate(2024, 4, 1);
         V.To = EncodeDate(2024, 4, 30);
       },
       true},
      {"EditDateRangeDialog",
       [](TForm &F) {
         // The year page, then a click on the year before.
         Key(F, Qt::Key_R, Qt::AltModifier);
         auto *Years = Child<TListBox>(F, "lbYear");
         // ASSERT leaves only this script, not the whole test. It guards the click below, which
         // makes sense only with the year page in front.
         ASSERT_EQ(Child<TPageControl>(F, "Pages")->ActivePageIndex(), 3);
         // The row is counted from the selected one, 2024, so the script needn't know which year
         // the list begins with.
         ClickListRow(Years, Years->ItemIndex() - 1);
         EXPECT_EQ(Child<QLabel>(F, "lblRange")->text(), PeriodText(false, EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31)));
         ClickButton(F, "btOK");
       },
       [](TVars &V) {
         // The kind of the page chosen last is part of the answer, so it changes from 1 to 3 along
         // with the dates.
         V.Kind = 3;
         V.From = EncodeDate(2023, 1, 1);
         V.To = EncodeDate(2023, 12, 31);
       },
       true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Entry);
    // A fresh driver for each case keeps its script and its count of opened forms apart from the
    // case before.
    TDriverScope Driver;
    // The script must be in place before the entry is called, because that call doesn't return
    // until the dialog has closed.
    Driver->Script = C.Script;
    TVars Vars, Expected;
    // Expected starts from the same defaults as Vars and gets only the changes the case names, so
    // every other member is expected to be unchanged.
    C.Expect(Expected);
    EXPECT_EQ(EntryNamed(C.Entry)(Vars), C.Result);
    EXPECT_EQ(Vars, Expected);
    // Exactly one dialog may open for each call; a second one, such as a message box, would fail
    // here.
    EXPECT_EQ(Driver->Forms, 1);
  }
}

// The test runs every entry of the table in three ways of leaving it. Both the false answer and
// the untouched vars matter, since callers may ignore the first and go on using the second.
TEST_F(EditValuesTest, CancelAndEscapeLeaveEveryVarUnchanged) {
  const std::function<void(TForm &)> Ways[] = {
      [](TForm &F) { Key(F, Qt::Key_Escape); },
      [](TForm &F) { ClickButton(F, "btCancel"); },
      // Changed first, then escaped: nothing of the change may leak out.
      [](TForm &F) {
        // The same keys go to every dialog. They needn't mean something in each of them; what
        // counts is that any change they do make is dropped.
        Type(F, QStringLiteral("7"));
        Key(F, Qt::Key_Down);
        Key(F, Qt::Key_Escape);
        if (F.isVisible()) // the first Escape closed an editor of the control
          Key(F, Qt::Key_Escape);
      },
  };
  for (const TEntryRow &E : Entries)
    for (size_t W = 0; W < std::size(Ways); ++W) {
      // The way is given by its index in the array, so a failure shows the entry together with the
      // script that was used.
      SCOPED_TRACE(std::string(E.Name) + " way " + std::to_string(W));
      TDriverScope Driver;
      Driver->Script = Ways[W];
      TVars Vars;
      EXPECT_FALSE(E.Run(Vars));
      // A default TVars is what Vars was before the call, so this compares the state before with
      // the state after.
      EXPECT_EQ(Vars, TVars());
    }
}

// Each block has its own driver, which ends with the block, so no script or count reaches the next
// one.
TEST_F(EditValuesTest, EdgeCases) {
  {
    SCOPED_TRACE("month 0: nothing selected, OK gives 0");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      // The month is the item index plus 1, so no selection (-1) stands for month 0. OK must
      // accept this instead of moving to January.
      EXPECT_EQ(Child<QComboBox>(F, "cbMonth")->currentIndex(), -1);
      ClickButton(F, "btOK");
    };
    int Month = 0;
    EXPECT_TRUE(EditMonthDialog(Month, QString()));
    EXPECT_EQ(Month, 0);
  }
  {
    SCOPED_TRACE("integer with a hint: 145 high, the hint shown");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      // The form grows from 70 to 145 when there is a hint to show.
      EXPECT_EQ(F.height(), 145);
      auto *Hint = Child<QPlainTextEdit>(F, "mmHint");
      EXPECT_TRUE(Hint->isVisible());
      // The hint is passed in with CR and LF, but a plain text edit gives its lines back separated
      // by a line feed alone.
      EXPECT_EQ(Hint->toPlainText(), QStringLiteral("linia 1\nlinia 2"));
      // The Up key steps the number itself: 9 becomes 10 without any typing.
      Key(F, Qt::Key_Up);
      Key(F, Qt::Key_Return);
    };
    int Value = 9;
    EXPECT_TRUE(EditIntegerDialog(Value, QString(), QStringLiteral("linia 1\r\nlinia 2")));
    EXPECT_EQ(Value, 10);
  }
  {
    SCOPED_TRACE("date range: Kind 2 and a date in May open quarter II");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      EXPECT_EQ(Child<TPageControl>(F, "Pages")->ActivePageIndex(), 2);
      // The quarters count from 0 in the list, so May, in the second quarter, selects row 1.
      EXPECT_EQ(Child<TListBox>(F, "lbQuarter")->ItemIndex(), 1);
      EXPECT_FALSE(Child<QWidget>(F, "rgGrouping")->isVisible());
      EXPECT_EQ(Child<QLabel>(F, "lblHeader")->text(), QStringLiteral("Wybierz zakres dat ...  w przeciągu II kwartału 2024 roku"));
      // The button takes the quarter and not just the day: the answer runs from 1 July to 30
      // September, while the kind stays 2.
      ClickButton(F, "btTodayQuarter"); // the quarter of 15 September 2024
      ClickButton(F, "btOK");
    };
    int Kind = 2;
    TDateTime From = EncodeDate(2024, 5, 1), To = EncodeDate(2024, 5, 31);
    EXPECT_EQ(EditDateRangeDialog(QString(), Kind, From, To), mrOk);
    EXPECT_EQ(Kind, 2);
    EXPECT_EQ(From, EncodeDate(2024, 7, 1));
    EXPECT_EQ(To, EncodeDate(2024, 9, 30));
  }
  {
    SCOPED_TRACE("a date edit holding no date: the dialog stays until it holds one");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      Key(F, Qt::Key_A, Qt::ControlModifier);
      // February has no 30th even in a leap year, so the text looks like a date but holds none.
      // The 29th typed afterwards does exist in 2024 and is taken.
      Type(F, QStringLiteral("2024-02-30"));
      Key(F, Qt::Key_Return);
      EXPECT_TRUE(F.isVisible());
      EXPECT_TRUE(Child<QStatusBar>(F, "StatusBar")->isVisible());
      Key(F, Qt::Key_A, Qt::ControlModifier);
      Type(F, QStringLiteral("2024-02-29"));
      Key(F, Qt::Key_Return);
    };
    TDateTime Date = EncodeDate(2024, 3, 10);
    EXPECT_TRUE(EditDateDialog(QString(), Date, false));
    EXPECT_EQ(Date, EncodeDate(2024, 2, 29));
  }
  {
    SCOPED_TRACE("EditStringsDialog with nil opens nothing");
    TDriverScope Driver;
    // No script is set because no form may open; the count of 0 confirms it.
    EXPECT_FALSE(EditStringsDialog(nullptr, QString()));
    EXPECT_EQ(Driver->Forms, 0);
  }
  {
    SCOPED_TRACE("EditStringsDialog writes the lines back");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      // The text ends with a line break, yet the end of the editor is behind "b" and not on an
      // empty third line. The X therefore lands on the second line, and the result has two lines.
      Key(F, Qt::Key_End, Qt::ControlModifier);
      Type(F, QStringLiteral("X"));
      // The button is called btOk in this form, while the other dialogs have btOK, and object
      // names are case-sensitive.
      ClickButton(F, "btOk");
    };
    TStringList Lines;
    Lines.SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_TRUE(EditStringsDialog(&Lines, QString()));
    EXPECT_EQ(Lines.Text(), QStringLiteral("a\r\nbX\r\n"));
  }
}

// The range is the whole period of the page's kind around the date, on opening and after
// choosing another page; the header, the range label and the answer agree.
TEST_F(EditValuesTest, DateRangeTakesTheWholePeriodOfItsKind) {
  // Both days lie inside one month and on neither of its ends, so a range widened to a month, a
  // quarter or a year can't be mistaken for the one passed in.
  const TDateTime May10 = EncodeDate(2024, 5, 10), May20 = EncodeDate(2024, 5, 20);
  struct TCase {
    const char *Name;
    int Kind;
    // Switching pages starts from the range already widened, not from the original days: a year
    // widened to 1 January through 31 December turns into January on the month page, not May. The
    // dates page takes over the range it finds, so a quarter stays 1 April to 30 June.
    int PageKey; // 0: no other page chosen; else the page's Alt key
    int Page;    // the page and kind afterwards
    TDateTime From, To;
    const char *Header;
  } const Cases[] = {
      {"quarter", 2, 0, 2, EncodeDate(2024, 4, 1), EncodeDate(2024, 6, 30), " w przeciągu II kwartału 2024 roku"},
      {"month", 1, 0, 1, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), " w przeciągu maja 2024 roku"},
      {"year", 3, 0, 3, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), " w przeciągu całego 2024 roku"},
      {"dates", 0, 0, 0, May10, May20, " od daty do daty"},
      {"a kind above 3 keeps the first page", 7, 0, 0, May10, May20, " od daty do daty"},
      {"dates, then the quarter page", 0, Qt::Key_K, 2, EncodeDate(2024, 4, 1), EncodeDate(2024, 6, 30),
       " w przeciągu II kwartału 2024 roku"},
      {"month, then the year page", 1, Qt::Key_R, 3, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31),
       " w przeciągu całego 2024 roku"},
      {"year, then the month page", 3, Qt::Key_M, 1, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31),
       " w przeciągu stycznia 2024 roku"},
      {"quarter, then the dates page", 2, Qt::Key_D, 0, EncodeDate(2024, 4, 1), EncodeDate(2024, 6, 30),
       " od daty do daty"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDriverScope Driver;
    // The script may hold C by reference because the dialog opens and closes within the same turn
    // of the loop.
    Driver->Script = [&](TForm &F) {
      if (C.PageKey)
        Key(F, C.PageKey, Qt::AltModifier);
      EXPECT_EQ(Child<TPageControl>(F, "Pages")->ActivePageIndex(), C.Page);
      EXPECT_EQ(Child<QLabel>(F, "lblHeader")->text(), QStringLiteral("Wybierz zakres dat ... ") + QString::fromUtf8(C.Header));
      EXPECT_EQ(Child<QLabel>(F, "lblRange")->text(), PeriodText(false, C.From, C.To));
      ClickButton(F, "btOK");
    };
    int Kind = C.Kind;
    TDateTime From = May10, To = May20;
    EXPECT_EQ(EditDateRangeDialog(QString(), Kind, From, To), mrOk);
    // The kind handed back is the page in front, so an unknown kind such as 7 comes back as 0.
    EXPECT_EQ(Kind, C.Page);
    EXPECT_EQ(DateToStr(From), DateToStr(C.From));
    EXPECT_EQ(DateToStr(To), DateToStr(C.To));
  }
}

// The float dialog shows its value whole and gives an untouched value back to the bit; the
// keypad's separator is a decimal one.
TEST_F(EditValuesTest, TheFloatDialogGivesBackWhatItShows) {
  // Result is compared exactly, without a tolerance. Reading back a rounded text would fail: 0.1 +
  // 0.2 must be shown with all seventeen digits, and 0.005 must not become 0,01 or 0,00.
  struct TCase {
    const char *Name;
    double Value;
    QString Shown;
    std::function<void(TForm &)> Keys;
    double Result;
  } const Cases[] = {
      {"more decimals than two", 3.14159, u"3,14159"_qs, [](TForm &F) { Key(F, Qt::Key_Return); }, 3.14159},
      {"below a cent", 0.005, u"0,005"_qs, [](TForm &F) { Key(F, Qt::Key_Return); }, 0.005},
      {"twenty digits", 1e20, u"100000000000000000000,00"_qs, [](TForm &F) { Key(F, Qt::Key_Return); }, 1e20},
      {"seventeen significant digits", 0.1 + 0.2, u"0,30000000000000004"_qs,
       [](TForm &F) { ClickButton(F, "btOK"); }, 0.1 + 0.2},
      {"the keypad's separator", 12.5, u"12,50"_qs,
       [](TForm &F) {
         Type(F, u"2"_qs);
         // The key delivers a point, but the number has to be 2.75 in a program that writes its
         // decimals with a comma.
         PressKey(FocusIn(F), Qt::Key_Period, Qt::KeypadModifier, u"."_qs);
         Type(F, u"75"_qs);
         Key(F, Qt::Key_Return);
       },
       2.75},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDriverScope Driver;
    Driver->Script = [&](TForm &F) {
      // The shown text is checked before any key is sent, as the keys may replace it.
      EXPECT_EQ(Child<QLineEdit>(F, "ceValue")->text(), C.Shown);
      C.Keys(F);
      EXPECT_FALSE(F.isVisible()) << "the dialog takes the text it showed";
    };
    double Value = C.Value;
    EXPECT_TRUE(EditFloatDialog(Value, QString()));
    EXPECT_EQ(Value, C.Result);
  }
}

// The integer dialog reads its text the program's way whatever the system's locale (a C
// locale read "12,5" as 125): a text that is no integer is refused with the reason, not
// replaced by the value the dialog started with.
TEST_F(EditValuesTest, TheIntegerDialogRefusesWhatIsNoInteger) {
  // The default locale applies to the whole process, so it is kept here and put back by the scope
  // exit, even when an assertion leaves the test early. Otherwise later tests would run under the
  // C locale.
  const QLocale Saved;
  QLocale::setDefault(QLocale::c());
  const TScopeExit Restore([&] { QLocale::setDefault(Saved); });
  struct TCase {
    const char *Name;
    std::function<void(TForm &)> Keys;
    // The refusal is compared in full, including the quoted text, so the message must repeat what
    // was typed. The text 2147483648 is one above the largest int and counts as no integer, while
    // -2147483648 is still inside the range.
    const char *Refusal; // nullptr: taken
    int Result;          // after the refusal: "7" typed and OK
  } const Cases[] = {
      {"a decimal comma", [](TForm &F) { Type(F, u"12,5"_qs); }, "To nie jest liczba całkowita: 12,5", 7},
      {"the keypad's separator",
       [](TForm &F) {
         Type(F, u"12"_qs);
         PressKey(FocusIn(F), Qt::Key_Comma, Qt::KeypadModifier, u","_qs);
         Type(F, u"5"_qs);
       },
       "To nie jest liczba całkowita: 12,5", 7},
      {"emptied", [](TForm &F) { Key(F, Qt::Key_Delete); }, "Wpisz liczbę całkowitą.", 7},
      {"letters", [](TForm &F) { Type(F, u"abc"_qs); }, "To nie jest liczba całkowita: abc", 7},
      {"beyond the range", [](TForm &F) { Type(F, u"2147483648"_qs); }, "To nie jest liczba całkowita: 2147483648", 7},
      {"thousands blanks", [](TForm &F) { Type(F, u"1 234\u00a0567"_qs); }, nullptr, 1234567},
      {"below zero", [](TForm &F) { Type(F, u"-2147483648"_qs); }, nullptr, INT_MIN},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDriverScope Driver;
    Driver->Script = [&](TForm &F) {
      C.Keys(F); // the text is selected: typing replaces it
      Key(F, Qt::Key_Return);
      // An accepted text has already closed the dialog, so there is no refusal to look at and
      // nothing more to type.
      if (!C.Refusal)
        return;
      // If the dialog had closed, the rest of the script would be typing into a form that is gone.
      ASSERT_TRUE(F.isVisible()) << "refused, the dialog stays";
      auto *Why = Child<QLabel>(F, "lblRefused");
      EXPECT_TRUE(Why->isVisible());
      EXPECT_EQ(Why->text(), QString::fromUtf8(C.Refusal));
      // The refused text stays in the edit, so it is selected for the 7 to replace it.
      Key(F, Qt::Key_A, Qt::ControlModifier);
      Type(F, u"7"_qs);
      Key(F, Qt::Key_Return);
    };
    // 42 is the result of no case, so falling back to the starting value can't pass unnoticed.
    int Value = 42;
    EXPECT_TRUE(EditIntegerDialog(Value, QString(), QString()));
    EXPECT_EQ(Value, C.Result);
  }
}

// The reader is called without a dialog. A comma or a point may be the decimal separator, but not
// both in one text, and forms a general number parser would take, such as 1e5, inf and nan, are
// refused.
TEST_F(EditValuesTest, FloatTexts) {
  struct TCase {
    const char *Text;
    bool Ok;
    double Value;
  } const Cases[] = {
      {"1 234,5", true, 1234.5}, {"", true, 0},          {"  ", true, 0},        {"-0,25", true, -0.25},
      {"3.5", true, 3.5},        {"1.234,5", false, 0},  {"1e5", false, 0},      {"inf", false, 0},
      {"nan", false, 0},         {"12a", false, 0},      {",5", true, 0.5},      {"1\u00a0000", true, 1000},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    // The start of -1 is no expected value, so the 0 for an empty text must really have been
    // written.
    double V = -1;
    EXPECT_EQ(TEEditFloat::ReadNumber(QString::fromUtf8(C.Text), V), C.Ok);
    // The value is checked for accepted texts only; the test makes no promise about V after a
    // refusal.
    if (C.Ok) {
      EXPECT_EQ(V, C.Value);
    }
  }
}
