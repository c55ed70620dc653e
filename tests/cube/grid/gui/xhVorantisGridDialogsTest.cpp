// The pivot grid control opens its dialogs from its toolbar and dimension buttons.

#include "VorantisGridTestSupport.h"

#include "cube/engine/xhPivotStates.h"
#include "cube/engine/gui/xhTreeView.h"
#include "cube/grid/xhAggregates.h"
#include "cube/grid/xhDimMapForm.h"
#include "cube/grid/xhDimValuesForm.h"
#include "cube/grid/xhPivotPanel.h"
#include "cube/grid/xhSavePivot.h"
#include "platform/gui/PageControl.h"

#include <QComboBox>
#include <QInputDialog>
#include <QTabBar>
#include <QTimer>

namespace {

class GridDialogsTest : public VorantisGridFixture {
protected:
  // Clicks Button and runs Check on the modal dialog it opens, which is then cancelled.
  template <class TDialog> void ClickAndCheck(QWidget *Button, const std::function<void(TDialog &)> &Check) {
    // The checks run in a callback, where a failed ASSERT leaves only the callback. This flag lets
    // the outer function report that no dialog of the expected type was met.
    bool Seen = false;
    // Queued before the click because the click does not return while the dialog is open; the
    // dialog's own event loop fires the timer. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
      auto *D = qobject_cast<TDialog *>(QApplication::activeModalWidget());
      ASSERT_TRUE(D);
      Seen = true;
      Check(*D);
      // Ends the modal loop, which lets the click return.
      D->SetModalResult(mrCancel);
    });
    // Shown first, so that the click does not depend on whether the settings display this button.
    Button->setVisible(true);
    GuiTest::Click(Button, Button->rect().center());
    EXPECT_TRUE(Seen);
  }
};

TEST_F(GridDialogsTest, ToolbarButtonsOpenTheMapEditorAndTheSummariesDialog) {
  ClickAndCheck<TfmDimMap>(Control->AggPanel()->DimMapButton(), [](TfmDimMap &D) {
    EXPECT_EQ(D.tvDimMap->Items().TopLevelCount(), 3);
  });
  ClickAndCheck<TfmAggregates>(Control->AggPanel()->SummaryButton(), [](TfmAggregates &D) {
    EXPECT_FALSE(D.Designing());
    EXPECT_FALSE(D.PC->Tabs()->isVisible());
  });
  // The same button opens the dialog again; only the control's design state differs, and the
  // dialog must take it over and show its tabs.
  Control->SetDesigning(true);
  ClickAndCheck<TfmAggregates>(Control->AggPanel()->SummaryButton(), [](TfmAggregates &D) {
    EXPECT_TRUE(D.Designing());
    EXPECT_TRUE(D.PC->Tabs()->isVisible());
  });
}

TEST_F(GridDialogsTest, ADimensionButtonOpensItsMembersDialogAtTheButton) {
  const QList<TDimPivotPanel *> Buttons = Control->findChildren<TDimPivotPanel *>();
  ASSERT_FALSE(Buttons.isEmpty());
  TDimPivotPanel *Button = Buttons.front();
  ClickAndCheck<TDimValuesFRM>(Button->DimButton(), [&](TDimValuesFRM &D) {
    EXPECT_EQ(D.DimState(), Button->DimState());
    // The dialog's corner lies at the button's left edge, 17 pixels below its top, in screen
    // coordinates.
    EXPECT_EQ(D.pos(), Button->mapToGlobal(QPoint(0, 17)));
  });
}

TEST_F(GridDialogsTest, PivotStatesButtonOpensTheDropDownAndABlankNameSavesNothing) {
  // Gives the drop-down one entry to list before it opens.
  View->SavePivotState(QStringLiteral("First"));
  QWidget *Button = Control->AggPanel()->PivotStatesButton();
  Button->setVisible(true);
  GuiTest::Click(Button, Button->rect().center());
  // The drop-down is a popup and not a modal dialog, so the click returns and the widget can be
  // looked up without a timer.
  auto *Icons = qobject_cast<TfmIcons *>(QApplication::activePopupWidget());
  ASSERT_TRUE(Icons);
  EXPECT_EQ(Icons->cbPivotStates->count(), 1);
  EXPECT_EQ(Icons->pos(), Button->mapToGlobal(QPoint(0, Button->height())));
  // Both rounds accept the name dialog. The blank name must add nothing and "Second" must add one,
  // so the count goes from 1 to 2.
  for (const char *Name : {"   ", "Second"}) {
    QTimer::singleShot(0, [Name] {
      auto *D = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      ASSERT_TRUE(D);
      D->setTextValue(QString::fromLatin1(Name));
      D->accept();
    });
    GuiTest::Click(Icons->btSavePivot, Icons->btSavePivot->rect().center());
  }
  EXPECT_EQ(View->PivotStates()->Count(), 2);
  EXPECT_EQ(Icons->cbPivotStates->currentText(), QStringLiteral("Second"));
  Icons->close();
}

} // namespace
