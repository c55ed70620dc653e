// The display-format dialog: the formats composed per category as a table, each checked
// by formatting numbers and dates with the Polish settings; the controls each category
// shows; the refused double quote.

#include "ControlsTestSupport.h"

#include "framework/controls/E_FormatField.h"
#include "platform/gui/Button.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalDriver.h"
#include "platform/gui/Panel.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatFloat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives the display-format dialog with simulated clicks and keys and checks the strings it
// composes. Two tests run it modally: the script is stored in the driver first,
// ExecuteFormatDialog then lets it work the form, and the result comes back in the string passed
// in. The others show a local dialog and read its controls directly. In both ways the category is
// chosen before the rest, because choosing one sets or clears the other controls.
class FormatDialog : public ControlsFixture {
protected:
  // The category's numeric value serves as the list row, so the enumeration and the list must keep
  // the same order. The click goes to the viewport, whose coordinates ItemRect is used with here.
  static void ChooseCategory(TEFormatField &D, TFormatCategory C) {
    GuiTest::Click(D.LB->viewport(), D.LB->ItemRect(int(C)).center());
  }
  // Sends one key event per character instead of setting the text, so the control can refuse
  // single characters as it would for a user. Existing text is not cleared first.
  static void TypeInto(QWidget *W, const QString &Text) {
    W->setFocus();
    for (QChar C : Text)
      GuiTest::PressKey(W, 0, Qt::NoModifier, QString(C));
  }
  GuiTest::TDriverScope Driver;
};

} // namespace

TEST_F(FormatDialog, ComposedFormatsAsATable) {
  // Polish settings group thousands with a no-break space; an ordinary space in the expected text
  // would look the same but fail.
  const QString Nbsp(QChar(0x00A0));
  struct TCase {
    const char *Name;
    TFormatCategory Category;
    int Decimals; // -1: left as the category shows it
    int Separator; // -1: left
    int Currency;  // -1: left
    // -1 leaves the date pattern alone, as with the fields above.
    int DatePattern;
    QString Postfix;
    QString Format;
    std::vector<std::pair<double, QString>> Shown;
  };
  // Accounting composes three sections, for positive, negative and zero: 1234.5 takes the first,
  // -1234.5 the second with its minus, and 0 shows only the blank of the third. Decimals 7 gives
  // seven zeros, so 0.5 becomes 0,5000000.
  const std::vector<TCase> Cases = {
      {"general", TFormatCategory::General, -1, -1, -1, -1, {}, u""_qs, {}},
      {"text", TFormatCategory::Text, -1, -1, -1, -1, {}, u""_qs, {}},
      {"accounting", TFormatCategory::Accounting, -1, -1, 0, -1, {}, u"#,##0.00\"zł \";-#,##0.00\"zł \";\" \""_qs,
       {{1234.5, u"1"_qs + Nbsp + u"234,50zł "_qs}, {-1234.5, u"-1"_qs + Nbsp + u"234,50zł "_qs}, {0, u" "_qs}}},
      {"percent without decimals", TFormatCategory::Percent, -1, -1, -1, -1, {}, u"0\"% \""_qs, {{12.4, u"12% "_qs}}},
      {"number", TFormatCategory::Number, 2, 1, -1, -1, u"kg"_qs, u"#,##0.00\"kg\""_qs,
       {{1234.567, u"1"_qs + Nbsp + u"234,57kg"_qs}}},
      {"the empty last entry", TFormatCategory::Number, 7, 0, -1, -1, {}, u"0.0000000\"\""_qs,
       {{0.5, u"0,5000000"_qs}}},
      {"date", TFormatCategory::Date, -1, -1, -1, 1, {}, u"yyyy-mm-dd\"\""_qs, {}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Driver->Script = [&C](TForm &F) {
      auto &D = static_cast<TEFormatField &>(F);
      ChooseCategory(D, C.Category);
      if (C.Decimals >= 0)
        D.CBPrecision->setCurrentIndex(C.Decimals);
      // A click flips the box, so it is sent only when the state differs from the one wanted.
      if (C.Separator >= 0 && D.CBSeparator->isChecked() != bool(C.Separator))
        GuiTest::Click(D.CBSeparator, D.CBSeparator->rect().center());
      if (C.Currency >= 0)
        D.CBWaluta->setCurrentIndex(C.Currency);
      if (C.DatePattern >= 0)
        D.CBDate->setCurrentIndex(C.DatePattern);
      if (!C.Postfix.isEmpty())
        TypeInto(D.EPostFix, C.Postfix);
      GuiTest::Click(D.BtnOK, D.BtnOK->rect().center());
    };
    // Starting from a non-empty format shows that General and Text really clear it.
    QString Format = u"0.0"_qs;
    ASSERT_TRUE(ExecuteFormatDialog(Format, ftFloat));
    EXPECT_EQ(Format, C.Format);
    // Uses the string the dialog returned. Percent only appends its sign: 12.4 gives 12%, with no
    // multiplication by 100.
    for (const auto &[Value, Text] : C.Shown)
      EXPECT_EQ(FormatFloat(Format, Value), Text) << Value;
  }
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd\"\""_qs, Ymd(2024, 9, 15)), u"2024-09-15"_qs);
}

TEST_F(FormatDialog, CancelLeavesTheFormat) {
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TEFormatField &>(F);
    ChooseCategory(D, TFormatCategory::Number);
    GuiTest::Click(D.BtnCancel, D.BtnCancel->rect().center());
  };
  QString Format = u"0.00"_qs;
  EXPECT_FALSE(ExecuteFormatDialog(Format, ftFloat));
  EXPECT_EQ(Format, u"0.00"_qs);
}

TEST_F(FormatDialog, ControlsShownPerCategory) {
  struct TCase {
    TFormatCategory Category;
    // SeparatorChecked is apart from Separator because Accounting hides the box yet keeps it
    // checked.
    bool General, Decimals, Currency, Separator, SeparatorChecked, Date;
    int DecimalsIndex;
    QString Note;
  };
  // The separator is checked by hand before each category (accounting forces it on).
  const std::vector<TCase> Cases = {
      {TFormatCategory::General, true, false, false, false, false, false, -1, u"Format ogólny dla liczb i tekstu...."_qs},
      {TFormatCategory::Number, false, true, false, true, true, false, 2, {}},
      {TFormatCategory::Accounting, false, true, true, false, true, false, 2, {}},
      {TFormatCategory::Date, false, false, false, false, false, true, -1, {}},
      {TFormatCategory::Percent, false, true, false, true, true, false, -1, {}},
      {TFormatCategory::Text, true, false, false, false, false, false, -1, u"Format tekstu"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Category));
    TEFormatField D;
    D.show();
    // Currency and date get a choice beforehand, so finding them empty later proves that the
    // category cleared them.
    D.CBWaluta->setCurrentIndex(1);
    D.CBDate->setCurrentIndex(2);
    D.CBSeparator->setChecked(true);
    ChooseCategory(D, C.Category);
    EXPECT_EQ(D.POgolny->isVisible(), C.General);
    EXPECT_EQ(D.PFormat->isVisible(), !C.General);
    EXPECT_EQ(D.CBPrecision->isVisible(), C.Decimals);
    EXPECT_EQ(D.CBPrecision->currentIndex(), C.DecimalsIndex);
    EXPECT_EQ(D.CBWaluta->isVisible(), C.Currency);
    EXPECT_EQ(D.CBWaluta->currentText().isEmpty(), !C.Currency) << "hidden is cleared";
    EXPECT_EQ(D.CBSeparator->isVisible(), C.Separator);
    EXPECT_EQ(D.CBSeparator->isChecked(), C.SeparatorChecked);
    EXPECT_EQ(D.CBDate->isVisible(), C.Date);
    EXPECT_EQ(D.CBDate->currentText().isEmpty(), !C.Date);
    if (C.General) {
      EXPECT_EQ(D.LOgolny->text(), C.Note);
    }
  }
}

TEST_F(FormatDialog, TheExamplePanelFollowsTheChoices) {
  TEFormatField D;
  D.show();
  EXPECT_EQ(D.PanelExampleFmt->text(), u"AAAAaaaaBBBBbbbbCCCcccc\" \""_qs);
  ChooseCategory(D, TFormatCategory::Accounting);
  D.CBWaluta->setCurrentIndex(0);
  // The sample shows the number already formatted, followed by the suffix with its quotes still
  // visible.
  EXPECT_EQ(D.PanelExampleFmt->text(), FormatFloat(u"#,##0.00"_qs, 12345.6789) + u"\"zł \""_qs);
  ChooseCategory(D, TFormatCategory::Percent);
  EXPECT_EQ(D.PanelExampleFmt->text(), FormatFloat(u"#,##0.00"_qs, 12345.6789) + u"\"% \""_qs);
  ChooseCategory(D, TFormatCategory::Date);
  D.CBDate->setCurrentIndex(1);
  EXPECT_EQ(D.PanelExampleFmt->text(), u"2024-09-15\" \""_qs);
}

TEST_F(FormatDialog, ADoubleQuoteIsRefusedInThePostfixAndAnEditedCurrency) {
  TEFormatField D;
  D.show();
  ChooseCategory(D, TFormatCategory::Accounting);
  TypeInto(D.EPostFix, u"a\"b"_qs);
  EXPECT_EQ(D.EPostFix->text(), u"ab"_qs);
  // Empties the editable box, so the typed currency does not join an earlier entry.
  D.CBWaluta->setCurrentIndex(-1);
  TypeInto(D.CBWaluta->lineEdit(), u"P\"LN"_qs);
  EXPECT_EQ(D.CBWaluta->currentText(), u"PLN"_qs);
  // Currency and postfix share one quoted literal, PLN, a space, then ab; a quote typed into
  // either would end that literal early.
  EXPECT_EQ(D.ComposeFormat(), u"#,##0.00\"PLN ab\";-#,##0.00\"PLN ab\";\" \""_qs);
}
