// The OK/Cancel dialog base: its layout and the order of its hooks around the modal loop.

#include "ControlsTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/gui/Button.h"

#include <QStatusBar>

using namespace GuiTest;

namespace {

// Records the order in which Execute calls the hooks of the dialog base, while the test dictates
// what CanExecute and ApplyResult answer. The table compares the result, the call list and the
// number of forms opened. AfterExecute is expected in every row, even when no window opens, and
// CancelResult in each row whose result is false, including an OK that ApplyResult refused.
class TRecordingDlg : public TEOkCancelDlg {
public:
  bool Can = true, Apply = true;
  QStringList Calls;
  bool CanExecute() override {
    Calls << QStringLiteral("Can");
    return Can;
  }
  void AfterExecute() override { Calls << QStringLiteral("After"); }
  bool ApplyResult() override {
    Calls << QStringLiteral("Apply");
    return Apply;
  }
  bool CancelResult() override {
    Calls << QStringLiteral("Cancel");
    return false; // ignored
  }
};

class OkCancelDlgTest : public ControlsFixture {};

} // namespace

TEST_F(OkCancelDlgTest, HooksAroundTheModalLoop) {
  struct TCase {
    const char *Name;
    bool Can, Apply;
    int Key; // 0: no window expected
    bool Result;
    QStringList Calls;
    int Forms;
  } const Cases[] = {
      {"OK", true, true, Qt::Key_Return, true, {"Can", "After", "Apply"}, 1},
      {"OK refused by ApplyResult", true, false, Qt::Key_Return, false, {"Can", "After", "Apply", "Cancel"}, 1},
      {"Escape", true, true, Qt::Key_Escape, false, {"Can", "After", "Cancel"}, 1},
      {"CanExecute False: no window", false, true, 0, false, {"Can", "After", "Cancel"}, 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new driver for each row keeps the form count from carrying over.
    TDriverScope Driver;
    // These checks run only if a window opens; the last row has none, so its proof is the count of
    // 0 forms.
    Driver->Script = [&](TForm &F) {
      EXPECT_FALSE(F.findChild<QWidget *>(QStringLiteral("btHelp"))->isVisible());
      EXPECT_FALSE(F.findChild<QStatusBar *>(QStringLiteral("StatusBar"))->isVisible());
      EXPECT_EQ(F.findChild<QWidget *>(QStringLiteral("pnlButtons"))->height(), 38);
      EXPECT_EQ(F.findChild<TButton *>(QStringLiteral("btCancel"))->text(), QStringLiteral("Anuluj"));
      Key(F, C.Key);
    };
    TRecordingDlg Dlg;
    Dlg.Can = C.Can;
    Dlg.Apply = C.Apply;
    EXPECT_EQ(Dlg.Execute(), C.Result);
    EXPECT_EQ(Dlg.Calls, C.Calls);
    EXPECT_EQ(Driver->Forms, C.Forms);
  }
}
