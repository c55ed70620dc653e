// The calculator edit: key sequences on its popup and what they put into the edit.

#include "CalcKeys.h"

#include <QLabel>
#include <cmath>
#include <random>

namespace {

class CalcEditTest : public GuiTest::Fixture {
protected:
  CalcEditTest() {
    Edit = new TCalcEdit(&Window);
    Edit->setGeometry(10, 10, 140, 24);
    Window.resize(220, 80);
    Window.show();
    QApplication::processEvents();
  }

  // Opens the calculator by its button on Start, types Keys on it and returns the popup.
  TCalcPopup *Open(const QString &Start, const QString &Keys) {
    Edit->setText(Start);
    GuiTest::ClickDropDown(Edit);
    TCalcPopup *P = Edit->Popup();
    if (!P || !Edit->PopupVisible()) {
      ADD_FAILURE() << "the calculator did not open";
      return nullptr;
    }
    GuiTest::TypeOnCalc(P, Keys);
    return P;
  }

  // The edit's text after Keys on Start and Enter.
  QString Calculate(const QString &Start, const QString &Keys) {
    if (TCalcPopup *P = Open(Start, Keys)) {
      GuiTest::PressKey(P, Qt::Key_Return);
      EXPECT_FALSE(Edit->PopupVisible());
    }
    return Edit->text();
  }

  QWidget Window;
  TCalcEdit *Edit;
};

} // namespace

TEST_F(CalcEditTest, KeySequencesAndTheValueTheyPutIntoTheEdit) {
  struct TCase {
    const char *Start, *Keys, *Display, *Text;
  } const Cases[] = {
      {"12,50", "+7,5=", "20", "20"},             // from the edit's value
      {"12,50", "*2", "2", "25"},                 // Enter evaluates the pending operation
      {"12,50", "3", "3", "3"},                   // a digit starts a new number
      {"", "2+3*4=", "20", "20"},                 // left to right, not 14
      {"", "10-4/3*9=", "18", "18"},              //
      {"", "1/3=", "0,333333333333333", "0,333333333333333"},
      {"", "0,1+0,2=", "0,3", "0,3"},
      {"", ",5*4=", "2", "2"},                    // a leading comma is "0,"
      {"", "1,2,3", "1,23", "1,23"},              // a second comma is ignored
      {"", "2.5*2=", "5", "5"},                   // the point key is the comma
      {"", "5+=", "10", "10"},                    // "=" with no second number reuses the first
      {"", "5+-3=", "2", "2"},                    // the later operator replaces the former
      {"", "3-5=", "-2", "-2"},
      {"", "123C4+1=", "5", "5"},                 // C clears
      {"", "7=+1=", "8", "8"},                    // an operator continues from a result
      {"", "7=9", "9", "9"},                      // a digit after a result starts anew
      {"", "00012", "12", "12"},
      {"", "1234567890123456789", "123456789012345", "123456789012345"}, // 15 digits at most
      {"abc", "+1=", "1", "1"},                   // no number in the edit: from 0
      {"1 234,5", "+0,5=", "1235", "1235"},
      {"12,50", "7/0=", "E", "12,50"},            // division by zero: the edit unchanged
      {"12,50", "7/0", "0", "12,50"},             // also when Enter evaluates it
      {"12,50", "7/0=123+", "E", "12,50"},        // after an error only C counts
      {"12,50", "7/0=C2*3=", "6", "6"},
      {"12,50", "5-5=/=", "E", "12,50"},          // "=" reusing a zero divisor
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Start) + " | " + C.Keys);
    TCalcPopup *P = Open(QString::fromUtf8(C.Start), QString::fromUtf8(C.Keys));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Display()->text(), QString::fromUtf8(C.Display));
    GuiTest::PressKey(P, Qt::Key_Return);
    EXPECT_FALSE(Edit->PopupVisible());
    EXPECT_EQ(Edit->text(), QString::fromUtf8(C.Text));
  }
}

TEST_F(CalcEditTest, OverflowIsAnErrorAndLeavesTheEdit) {
  EXPECT_EQ(Calculate(QStringLiteral("1"), QStringLiteral("999999999999999*").repeated(21) + u'='), QStringLiteral("1"));
  EXPECT_TRUE(Edit->Popup()->Calculator().Failed());
  // Big results below the limit come back whole, without an exponent.
  const QString Big = Calculate(QString(), QStringLiteral("999999999999999*").repeated(18) + QStringLiteral("999999999999999="));
  double V = 0;
  ASSERT_TRUE(ReadDecimalText(Big, V)) << Big.toStdString();
  EXPECT_NEAR(V / std::pow(999999999999999.0, 19), 1, 1e-12);
}

// A long seeded chain of operations against a left-to-right fold of the same numbers.
TEST_F(CalcEditTest, ALongChainEvaluatesLeftToRight) {
  std::mt19937 Random(39);
  for (int Chain = 0; Chain < 5; ++Chain) {
    SCOPED_TRACE(Chain);
    std::uniform_int_distribution<int> Operand(1, 9999), Op(0, 3);
    double Reference = Operand(Random) / 100.0;
    QString Keys = DecimalText(Reference);
    for (int I = 0; I < 40; ++I) {
      const double B = Operand(Random) / 100.0;
      switch (Op(Random)) {
      case 0: Reference += B; Keys += u'+'; break;
      case 1: Reference -= B; Keys += u'-'; break;
      case 2: Reference *= B; Keys += u'*'; break;
      default: Reference /= B; Keys += u'/'; break;
      }
      Keys += DecimalText(B);
    }
    Keys += u'=';
    double V = 0;
    const QString Text = Calculate(QStringLiteral("7"), Keys);
    ASSERT_TRUE(ReadDecimalText(Text, V)) << Text.toStdString();
    EXPECT_NEAR(V, Reference, std::fabs(Reference) * 1e-13) << Keys.toStdString();
  }
}

TEST_F(CalcEditTest, EscapeAndAClickOutsideLeaveTheEdit) {
  TCalcPopup *P = Open(QStringLiteral("12,50"), QStringLiteral("5+5="));
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Display()->text(), QStringLiteral("10"));
  GuiTest::PressKey(P, Qt::Key_Escape);
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("12,50"));

  P = Open(QStringLiteral("12,50"), QStringLiteral("9")); // the same popup, anew from the text
  EXPECT_EQ(P, Edit->Popup());
  P->hide(); // what a click outside does
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("12,50"));
}

TEST_F(CalcEditTest, ButtonsByClicksAndTypingInTheEdit) {
  TCalcPopup *P = Open(QStringLiteral("0"), QString());
  ASSERT_NE(P, nullptr);
  for (const char *B : {"btn1", "btn2", "btnComma", "btn5", "btnMultiply", "btn4", "btnEquals", "btnMinus", "btn6",
                        "btn7", "btn8", "btn9", "btn0", "btnPlus", "btn3", "btnDivide", "btn2"})
    GuiTest::ClickCalc(P, B);
  EXPECT_EQ(P->Display()->text(), QStringLiteral("2"));
  GuiTest::ClickCalc(P, "btnEquals"); // (12,5 * 4 - 67890 + 3) / 2
  EXPECT_EQ(P->Display()->text(), QStringLiteral("-33918,5"));
  GuiTest::ClickCalc(P, "btnClear");
  EXPECT_EQ(P->Display()->text(), QStringLiteral("0"));
  GuiTest::TypeOnCalc(P, QStringLiteral("4,25"));
  GuiTest::ClickCalc(P, "btnOk");
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("4,25"));

  // The edit itself takes keys as any line edit: the calculator keys are plain text here.
  Edit->setFocus();
  Edit->selectAll();
  for (QChar C : QStringLiteral("1+2=,C"))
    GuiTest::PressKey(Edit, 0, Qt::NoModifier, QString(C));
  EXPECT_EQ(Edit->text(), QStringLiteral("1+2=,C"));
  EXPECT_FALSE(Edit->PopupVisible());
}

TEST(CalcDecimalText, ReadsBackWhatItWrites) {
  struct TCase {
    double Value;
    const char *Text;
  } const Cases[] = {
      {0, "0"}, {-0.0, "0"}, {20, "20"}, {-2, "-2"}, {0.1 + 0.2, "0,3"}, {1.0 / 3, "0,333333333333333"},
      {1234.5, "1234,5"}, {1e20, "100000000000000000000"}, {0.000125, "0,000125"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(DecimalText(C.Value), QString::fromUtf8(C.Text));
    double V = -1;
    ASSERT_TRUE(ReadDecimalText(DecimalText(C.Value), V));
    EXPECT_NEAR(V, C.Value, std::fabs(C.Value) * 1e-14);
  }
}
