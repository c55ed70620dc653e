/*
 * Clicks the arrows of an up-down control tied to a line edit and checks that the number in the
 * edit steps by one and stays between 1 and 10.
 */
#include "platform/gui/UpDown.h"

#include "platform/gui/GuiTestSupport.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

class UpDownTest : public GuiTest::Fixture {};

TEST_F(UpDownTest, ArrowsStepTheEditWithinTheRange) {
  struct Case {
    const char *Name;
    const char *Text;
    const char *Button;
    const char *Result;
  };
  // 99 less one is still beyond the range, so it becomes 10; "abc" gives 1, not 2.
  const Case Cases[] = {
      {"up", "5", "Up", "6"},
      {"down", "5", "Down", "4"},
      {"up stops at Max", "10", "Up", "10"},
      {"down stops at Min", "1", "Down", "1"},
      {"typed beyond Max comes back", "99", "Down", "10"},
      {"text that is no integer steps from Min", "abc", "Up", "1"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The window is new for each case and deletes the edit and the control with it.
    QWidget Parent;
    auto *Edit = new QLineEdit(QString::fromLatin1(C.Text), &Parent);
    auto *UpDown = new TUpDown(&Parent);
    UpDown->SetAssociate(Edit);
    UpDown->SetRange(1, 10);
    UpDown->move(200, 0);
    Parent.show();
    QWidget *Arrow = UpDown->findChild<QToolButton *>(QString::fromLatin1(C.Button));
    GuiTest::Click(Arrow, Arrow->rect().center());
    EXPECT_EQ(Edit->text(), QString::fromLatin1(C.Result));
  }
}

} // namespace
