// Every dialog the pivot grid control opens, while it is open, sees its cube closed,
// closed and opened again, or destroyed, or the grid itself destroyed: it closes as
// Cancel, nothing it copied is written back (a real click on its OK button afterwards
// included), and the grid, when still there, paints and answers as before.

#include "DialogTestSupport.h"
#include "VorantisGridTestSupport.h"

#include "cube/engine/gui/xhTreeView.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/grid/xhAggregates.h"
#include "cube/grid/xhDimMapForm.h"
#include "cube/grid/xhDimValuesForm.h"
#include "cube/grid/xhPivotPanel.h"
#include "cube/grid/xhSavePivot.h"
#include "platform/gui/Button.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

enum class TChange { Inactive, Reopened, CubeDestroyed, GridDestroyed };
enum class TDialog { Members, Summaries, DimensionMap, SaveStateName };

const char *NameOf(TChange C) {
  switch (C) {
  case TChange::Inactive: return "cube set inactive";
  case TChange::Reopened: return "cube closed and opened again";
  case TChange::CubeDestroyed: return "cube destroyed";
  case TChange::GridDestroyed: return "grid destroyed";
  }
  return "";
}

const char *NameOf(TDialog D) {
  switch (D) {
  case TDialog::Members: return "members dialog";
  case TDialog::Summaries: return "summaries dialog";
  case TDialog::DimensionMap: return "dimension map editor";
  case TDialog::SaveStateName: return "pivot-state name";
  }
  return "";
}

class DialogsOverAChangingCube : public VorantisGridFixture {
protected:
  void Change(TChange C) {
    switch (C) {
    case TChange::Inactive: Cube->SetActive(false); break;
    case TChange::Reopened:
      Cube->SetActive(false);
      TinyCube().LoadInto(*Cube);
      break;
    case TChange::CubeDestroyed:
      delete Cube;
      Cube = nullptr;
      break;
    case TChange::GridDestroyed:
      delete Control;
      Control = nullptr;
      break;
    }
  }

  // Clicks what opens the dialog; inside its loop a real edit, the change, then a real
  // click on its OK button (hidden by then); returns whether the dialog was still shown
  // after the change.
  bool Run(TDialog D, TChange C) {
    bool ShownAfterChange = true, Seen = false;
    const auto InsideTheDialog = [&, D, C] {
      QWidget *Modal = QApplication::activeModalWidget();
      ASSERT_TRUE(Modal);
      Seen = true;
      const QPointer<QWidget> Dialog(Modal);
      QAbstractButton *Ok = nullptr;
      switch (D) {
      case TDialog::Members: {
        auto *Form = qobject_cast<TDimValuesFRM *>(Modal);
        ASSERT_TRUE(Form);
        TTreeNode *Member = DialogTest::Find(Form->Tr, u"N-East"_qs);
        ASSERT_TRUE(Member);
        GuiTest::Click(Form->Tr->viewport(), DialogTest::CheckPoint(Form->Tr, Member));
        Ok = Form->btnOK;
        break;
      }
      case TDialog::Summaries: {
        auto *Form = qobject_cast<TfmAggregates *>(Modal);
        ASSERT_TRUE(Form);
        TTreeNode *First = Form->tv->Items().TopLevelItem(0);
        GuiTest::Click(Form->tv->viewport(), DialogTest::CheckPoint(Form->tv, First));
        Ok = Form->btnOk;
        break;
      }
      case TDialog::DimensionMap: {
        auto *Form = qobject_cast<TfmDimMap *>(Modal);
        ASSERT_TRUE(Form);
        TTreeNode *Node = DialogTest::Find(Form->tvDimMap, u"region"_qs);
        ASSERT_TRUE(Node);
        DialogTest::ClickNode(Form->tvDimMap, Node);
        Ok = Form->btnOk;
        break;
      }
      case TDialog::SaveStateName: {
        auto *Query = qobject_cast<QInputDialog *>(Modal);
        ASSERT_TRUE(Query);
        Query->setTextValue(u"saved while closing"_qs);
        Ok = Query->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        break;
      }
      }
      const QPointer<QAbstractButton> OkButton(Ok);
      Change(C);
      QApplication::processEvents();
      ShownAfterChange = Dialog && Dialog->isVisible();
      if (OkButton)
        GuiTest::Click(OkButton, OkButton->rect().center());
      if (Dialog && Dialog->isVisible()) // never left open: the test would hang
        Dialog->close();
    };
    // The steps run inside the modal loop the last click starts.
    const auto Open = [&](QWidget *Button) {
      Button->setVisible(true);
      QTimer::singleShot(0, InsideTheDialog);
      GuiTest::Click(Button, Button->rect().center());
    };
    switch (D) {
    case TDialog::Members:
      for (TDimPivotPanel *Panel : Control->findChildren<TDimPivotPanel *>())
        if (Panel->DimState() == View->DimensionState(Region)) {
          Open(Panel->DimButton());
          break;
        }
      break;
    case TDialog::Summaries: Open(Control->AggPanel()->SummaryButton()); break;
    case TDialog::DimensionMap: Open(Control->AggPanel()->DimMapButton()); break;
    case TDialog::SaveStateName: {
      QWidget *Button = Control->AggPanel()->PivotStatesButton();
      Button->setVisible(true);
      GuiTest::Click(Button, Button->rect().center());
      auto *Icons = qobject_cast<TfmIcons *>(QApplication::activePopupWidget());
      EXPECT_TRUE(Icons);
      if (!Icons)
        return false;
      const QPointer<TfmIcons> Watched(Icons);
      Open(Icons->btSavePivot);
      if (Watched && C != TChange::GridDestroyed) {
        EXPECT_FALSE(Watched->isVisible()) << "the drop-down closed with its view's data";
      }
      break;
    }
    }
    EXPECT_TRUE(Seen);
    Flush();
    return ShownAfterChange;
  }
};

} // namespace

TEST_F(DialogsOverAChangingCube, CloseAsCancelAndWriteNothingBack) {
  for (const TDialog D : {TDialog::Members, TDialog::Summaries, TDialog::DimensionMap, TDialog::SaveStateName})
    for (const TChange C : {TChange::Inactive, TChange::Reopened, TChange::CubeDestroyed, TChange::GridDestroyed}) {
      SCOPED_TRACE(std::string(NameOf(D)) + ", " + NameOf(C));
      // A fresh control and cube for every case.
      delete Control;
      delete Cube;
      Cube = new TVorantis(&CubeOwner);
      Cube->Options()->SetShowProgressBar(false);
      Control = new TVorantisGrid(&Window);
      Control->setGeometry(0, 0, 500, 250);
      Control->SetVorantis(Cube);
      TinyCube().LoadInto(*Cube);
      Flush();
      Grid = Control->InternalGrid();
      View = Control->GridInfo();
      EXPECT_FALSE(Run(D, C)) << "closed as Cancel when its data went";
      if (!Control)
        continue;
      Grid = Control->InternalGrid();
      View = Control->GridInfo();
      // The grid paints and answers; nothing of the dialog reached it.
      QImage Image(Control->size(), QImage::Format_RGB32);
      Control->render(&Image);
      if (C == TChange::Reopened) {
        ASSERT_TRUE(View->IsActive());
        EXPECT_FALSE(View->DimensionState(Region)->HasHiddenMembers());
        EXPECT_EQ(View->SummarySettings()->Count(), 2);
        for (int I = 0; I < View->SummarySettings()->Count(); ++I)
          EXPECT_TRUE(View->SummarySettings()->Items(I)->Visible());
        EXPECT_EQ(View->PivotStates()->Count(), 0);
        double Total = 0;
        EXPECT_TRUE(View->GetCellValue(nullptr, nullptr, 0, stSum, sstValue, Total));
        EXPECT_EQ(Total, 105);
      } else {
        EXPECT_FALSE(View->IsActive());
      }
    }
  Control = nullptr; // the last case may have left one: the window frees it
}
