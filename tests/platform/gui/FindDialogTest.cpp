// The find dialog in its real modal loop, driven by keys and clicks: what "find next"
// hands to OnFind, that the dialog stays open for the next find, and what closing
// without a find answers.

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "platform/gui/FindDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class FindDialogTest : public GuiTest::Fixture {
protected:
  // Finds a control by its object name. A missing one is reported under that name but still comes
  // back as null, because EXPECT_NE does not end the function.
  template <class W> static W *Child(TForm &Form, const char *Name) {
    W *Widget = Form.findChild<W *>(QString::fromLatin1(Name));
    EXPECT_NE(Widget, nullptr) << Name;
    return Widget;
  }
};

TEST_F(FindDialogTest, FindNextHandsTextAndOptionsToOnFindAndStaysOpen) {
  GuiTest::TDriverScope Driver;
  TFindDialog Dialog;
  Dialog.SetFindText(u"stary"_qs);
  struct Request {
    QString Text;
    TFindOptions Options;
  };
  std::vector<Request> Requests;
  Dialog.OnFind = [&](QObject *Sender) {
    EXPECT_EQ(Sender, &Dialog);
    Requests.push_back({Dialog.FindText(), Dialog.Options()});
  };
  // Execute blocks until the dialog closes, so the script is set first and runs against the open
  // form. It has to close the form itself, here with btCancel, or Execute would not return.
  Driver->Script = [&](TForm &Form) {
    auto *Edit = Child<QLineEdit>(Form, "edFindText");
    auto *FindNext = Child<QPushButton>(Form, "btFindNext");
    // A failed ASSERT_TRUE leaves only this lambda, not the test, so the checks after Execute
    // still run.
    ASSERT_TRUE(Edit && FindNext);
    EXPECT_EQ(Edit->text(), u"stary"_qs);
    EXPECT_TRUE(Child<QRadioButton>(Form, "rbDown")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(Form, "cbMatchCase")->isChecked());
    // An empty text cannot be searched for.
    Edit->clear();
    EXPECT_FALSE(FindNext->isEnabled());
    Edit->setText(u"Kot"_qs);
    GuiTest::PressKey(Edit, Qt::Key_Return);
    Child<QCheckBox>(Form, "cbMatchCase")->setChecked(true);
    Child<QCheckBox>(Form, "cbWholeWord")->setChecked(true);
    Child<QRadioButton>(Form, "rbUp")->setChecked(true);
    GuiTest::Click(FindNext, {5, 5});
    EXPECT_TRUE(Form.isVisible());
    GuiTest::Click(Child<QPushButton>(Form, "btCancel"), {5, 5});
  };
  // The answer is true although btCancel closed the dialog: what counts is that a find was made
  // while it was open.
  EXPECT_TRUE(Dialog.Execute());
  ASSERT_EQ(Requests.size(), 2u);
  EXPECT_EQ(Requests[0].Text, u"Kot"_qs);
  // This request came from the Return key, before any option was touched, so it shows the
  // defaults: rbDown gives frDown, and frFindNext marks the request itself.
  EXPECT_EQ(Requests[0].Options, TFindOptions(frDown | frFindNext));
  // Checking rbUp has no flag of its own; it shows as the absence of frDown.
  EXPECT_EQ(Requests[1].Options, TFindOptions(frMatchCase | frWholeWord | frFindNext));
  EXPECT_EQ(Dialog.FindText(), u"Kot"_qs);
}

TEST_F(FindDialogTest, ClosingWithoutAFindAnswersFalseAndKeepsTheRequest) {
  GuiTest::TDriverScope Driver;
  TFindDialog Dialog;
  Dialog.SetFindText(u"pies"_qs);
  // SetOptions replaces the whole set. Leaving out frDown is what makes the script find rbUp
  // checked.
  Dialog.SetOptions(frMatchCase);
  int Finds = 0;
  Dialog.OnFind = [&](QObject *) { ++Finds; };
  Driver->Script = [&](TForm &Form) {
    EXPECT_TRUE(Child<QRadioButton>(Form, "rbUp")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(Form, "cbMatchCase")->isChecked());
    Child<QLineEdit>(Form, "edFindText")->setText(u"kot"_qs);
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(Finds, 0);
  // The script had already put "kot" into the edit, but the edit's text reaches FindText only with
  // a find, so "pies" stays.
  EXPECT_EQ(Dialog.FindText(), u"pies"_qs);
  EXPECT_EQ(Dialog.Options(), TFindOptions(frMatchCase));
}

} // namespace
