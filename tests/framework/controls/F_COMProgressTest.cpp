/*
 * Checks the progress window through the free functions that open, show, update and close it, and
 * through the window object they share. There is a single window for the whole program, and
 * ProgressWindow returns it, or null when it is closed. A pointer taken from it is good only until
 * CloseProgressWindow, so the tests fetch it after opening. Opening also puts up a wait cursor,
 * which closing must take away again.
 */
#include "ControlsTestSupport.h"

#include "framework/controls/F_COMProgress.h"
#include "framework/controls/JGUITools.h"
#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"

#include <QProgressBar>

namespace {

class ProgressTest : public ControlsFixture {
protected:
  // Runs even when an ASSERT leaves a test early, so neither the window nor its cursor reaches the
  // next test.
  ~ProgressTest() override { CloseProgressWindow(); }

  // overrideCursor returns null when no override is set, so that is tested before the shape is
  // read.
  static bool HourGlass() {
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }
};

} // namespace

TEST_F(ProgressTest, TheCounter) {
  OpenProgressWindow();
  TFCOMProgress *W = ProgressWindow();
  ASSERT_NE(W, nullptr);
  struct {
    const char *Name;
    int Min, Max, Position;
    QString Counter;
    int BarValue;
  } const Cases[] = {
      {"3 of 4", 0, 4, 3, u" 3 z 4  (75 %)"_qs, 3},
      {"maximum 0", 0, 0, 0, QString(), 0},
      {"past the 32-bit product", 0, 30000000, 25000000, u" 25000000 z 30000000  (83 %)"_qs, 25000000},
      {"kept within the range", 0, 10, 12, u" 10 z 10  (100 %)"_qs, 10},
      {"from a minimum", 5, 8, 2, u" 5 z 8  (62 %)"_qs, 5},
  };
  // One window serves all the cases in turn, so the case with maximum 0 also shows that the
  // counter left by "3 of 4" is cleared.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    W->SetRange(C.Min, C.Max, 1);
    W->SetPosition(C.Position, u"Liczenie"_qs);
    // The percentage is position over maximum, rounded down, with the minimum left out: 5 of 8 is
    // 62.5 and shows 62. For 25000000 the product with 100 is 2500000000, beyond a signed 32-bit
    // integer. Position 12 is cut to 10, and 2 is raised to the minimum 5.
    EXPECT_EQ(W->LProgress->Caption(), C.Counter);
    EXPECT_EQ(W->ProgressBar1->value(), C.BarValue);
    EXPECT_EQ(W->LDescrypt->Caption(), u"Liczenie"_qs);
  }
  W->SetRange(0, 4, 1);
  W->SetPosition(1, u"a"_qs);
  W->StepBy(2, u"b"_qs);
  // StepBy adds to the current position: 1 + 2 = 3 of 4.
  EXPECT_EQ(W->LProgress->Caption(), u" 3 z 4  (75 %)"_qs);
}

TEST_F(ProgressTest, LayoutHeightsAndFields) {
  OpenProgressWindow();
  TFCOMProgress *W = ProgressWindow();
  EXPECT_TRUE(HourGlass());
  EXPECT_EQ(W->width(), 336);
  EXPECT_EQ(W->height(), 161);
  EXPECT_FALSE(W->GetProgressVisible());
  EXPECT_EQ(W->AnimationKind(), 2);
  EXPECT_FALSE(W->CancelRequested());
  EXPECT_FALSE(W->CancelOffered());
  EXPECT_EQ(W->LTitle->Caption(), u"Inicjowanie danych aplikacji...  Proszę czekać!"_qs);
  EXPECT_EQ(W->LDescrypt->Caption(), u"Inicjowanie połączenia z serwerem..."_qs);
  EXPECT_EQ(W->Animate->geometry().topLeft(), QPoint(16, 24));
  EXPECT_EQ(W->LDescrypt->geometry(), QRect(16, 7, 273, 33));
  EXPECT_EQ(W->btnCancel->geometry(), QRect(258, 16, 70, 23));
  EXPECT_EQ(W->btnCancel->text(), u"&Anuluj"_qs);
  // isVisibleTo asks whether the button would show along with its window, so the answer does not
  // depend on the window being on screen.
  EXPECT_FALSE(W->btnCancel->isVisibleTo(W));
  EXPECT_EQ(W->ProgressBar1->geometry(), QRect(16, 11, 305, 16));
  EXPECT_EQ(W->DescriptionPanel->geometry(), QRect(0, 121, 336, 40));

  W->SetProgressVisible(true);
  W->SetAnimationKind(4);
  W->SetRange(0, 4, 1);
  W->SetPosition(3, u"Kopiowanie plików"_qs);
  GuiTest::SaveScreenshot(W, u"progress-window"_qs);
  // The heights add up: the description starts at 116 and is 40 high, and the progress panel adds
  // 55, which makes 211. Without the panel it starts at 121 and ends at 161.
  EXPECT_EQ(W->height(), 211);
  EXPECT_TRUE(W->GetProgressVisible());
  // The progress panel lies below the description.
  EXPECT_EQ(W->DescriptionPanel->geometry(), QRect(0, 116, 336, 40));
  EXPECT_EQ(W->PanelProgress->geometry(), QRect(0, 156, 336, 55));
  W->SetProgressVisible(false);
  EXPECT_EQ(W->height(), 161);

  W->SetCancelVisible(true);
  EXPECT_TRUE(W->CancelOffered());
  EXPECT_TRUE(W->btnCancel->isVisibleTo(W));
  W->btnCancel->click();
  // A click records the request and leaves the window open; the caption is still changed
  // afterwards.
  EXPECT_TRUE(W->CancelRequested());
  W->SetWindowCaption(u"Eksport"_qs);
  EXPECT_EQ(W->windowTitle(), u"Eksport"_qs);
}

TEST_F(ProgressTest, DescriptionTitleAndAnimation) {
  // ShowProgress opens the window itself when none is there.
  ShowProgress(9, u"Sprawdzanie"_qs);
  TFCOMProgress *W = ProgressWindow();
  EXPECT_EQ(W->LTitle->Caption(), u"Sprawdzanie"_qs);
  EXPECT_EQ(W->AnimationKind(), 9);
  EXPECT_TRUE(W->IsAnimating());
  EXPECT_EQ(W->Animate->ResName(), u"AVI_CheckUser"_qs);
  EXPECT_TRUE(W->Animate->IsOpen());
  // No title keeps the title; the description starts over.
  W->SetDescription(u"Krok 1"_qs);
  ShowProgress(12, QString());
  EXPECT_EQ(W->LTitle->Caption(), u"Sprawdzanie"_qs);
  EXPECT_EQ(W->LDescrypt->Caption(), u"Inicjowanie połączenia z serwerem..."_qs);
  EXPECT_EQ(W->Animate->ResName(), u"AVI_Stoper"_qs);

  // The same description changes nothing: the animation stays hidden.
  W->Animate->hide();
  W->SetDescription(W->LDescrypt->Caption());
  EXPECT_FALSE(W->Animate->isVisibleTo(W));
  W->SetDescription(u"Krok 2"_qs);
  // A changed text brings the hidden animation back, which shows that the unchanged text above was
  // really skipped.
  EXPECT_TRUE(W->Animate->isVisibleTo(W));
  W->SetAnimating(false);
  EXPECT_FALSE(W->IsAnimating());

  SetProgressText(u"Zapisywanie"_qs);
  EXPECT_EQ(W->LDescrypt->Caption(), u"Zapisywanie"_qs);
}

TEST_F(ProgressTest, OpeningAndClosing) {
  const QCursor *Before = QApplication::overrideCursor();
  CloseProgressWindow(); // no window: nothing, the cursor as it was
  // Setting a text without a window must not create one.
  SetProgressText(u"x"_qs);
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), Before);
  OpenProgressWindow();
  TFCOMProgress *First = ProgressWindow();
  OpenProgressWindow(); // the one window
  EXPECT_EQ(ProgressWindow(), First);
  EXPECT_TRUE(First->isVisible());
  EXPECT_TRUE(HourGlass());
  CloseProgressWindow();
  EXPECT_EQ(ProgressWindow(), nullptr);
  // Qt keeps override cursors on a stack. One close after two opens gets back to the earlier
  // cursor, so the second open must not have pushed another.
  EXPECT_EQ(QApplication::overrideCursor(), Before);
}
