/*
 * Drives a real modal progress dialog through layout, counting, cancelling, failing and starting.
 * Each operation runs inside ShowModal as a callback, mostly counting rows with CountRows. A
 * cancel request comes back to that loop as a return value of IncProgress, which the loop turns
 * into an exception. The dialog catches what the operation throws and keeps it as Failed and
 * ErrorText, so ShowModal returns normally. Its result is mrCancel after success as well as after
 * failure, and only Failed tells the two apart.
 */
#include "cube/engine/gui/xhBar.h"
#include "cube/engine/xhConsts.h"
#include "platform/gui/Button.h"
#include "platform/gui/GuiTestSupport.h"
#include "cube/engine/gui/CancelledText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// What the cube does: count rows and stop with the keyed error once the dialog says so.
void CountRows(THProgressDlg *Dialog, int Rows, const std::function<void(int Row)> &PerRow = {}) {
  // PerRow runs before its row is counted: on a fresh dialog, the callback for row 501 sees a
  // count of 500 and whatever text that count produced.
  for (int Row = 1; Row <= Rows; ++Row) {
    if (PerRow)
      PerRow(Row);
    // The dialog cannot stop the loop itself; -1 is only a request, and throwing is what ends the
    // operation and gives the dialog its error text.
    if (Dialog->IncProgress() == -1)
      throw Exception(GetLocalizedText(QStringLiteral("xhUserCanceledError"), CancelledText));
  }
}

class ProgressDialogTest : public GuiTest::Fixture {
protected:
  // Shows the dialog modally; a dialog that never starts its operation is
  // cancelled after a while instead of hanging the test.
  TModalResult Run() {
    // The dialog is the timer's context object, so the timer dies with it and cannot fire into a
    // destroyed fixture.
    QTimer::singleShot(10000, &Dialog, [this] { Dialog.reject(); });
    return Dialog.ShowModal();
  }

  // Holds for an operation that ran to its end too, since the dialog closes itself with mrCancel;
  // callers check Failed separately.
  void ExpectEndedAsCancelled() {
    EXPECT_TRUE(Dialog.Finished());
    EXPECT_FALSE(Dialog.Running());
    EXPECT_TRUE(Dialog.Cancelled());
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.ModalResult(), mrCancel);
  }

  THProgressDlg Dialog;
};

} // namespace

TEST_F(ProgressDialogTest, LayoutAndTexts) {
  EXPECT_EQ(Dialog.minimumSize(), QSize(394, 88));
  EXPECT_EQ(Dialog.maximumSize(), QSize(394, 88));
  EXPECT_EQ(Dialog.font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(Dialog.ProgressText->text(), QStringLiteral("ProgressText"));
  EXPECT_EQ(Dialog.CancelButton->text(), QStringLiteral("&Cancel"));
  EXPECT_EQ(Dialog.CancelButton->ModalResult(), mrCancel);
  EXPECT_TRUE(Dialog.StatusText->isHidden());
  EXPECT_TRUE(Dialog.FormatText().isEmpty());
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  // Centred across but a third of the way down: on a 1920 by 1080 screen this gives (763, 330),
  // with integer division.
  EXPECT_EQ(Dialog.pos(), QPoint((Screen.width() - 394) / 2, (Screen.height() - 88) / 3));

  Dialog.setWindowTitle(QStringLiteral("Reading fact table..."));
  Dialog.ProgressText->setText(QStringLiteral("Rows read: 12\u00a0500"));
  Dialog.show();
  EXPECT_EQ(Dialog.ProgressText->pos(), QPoint(8, 24));
  EXPECT_EQ(Dialog.CancelButton->geometry().size(), QSize(75, 25));
  EXPECT_EQ(Dialog.CancelButton->geometry().top(), 56);
  // A 75 pixel button cannot sit exactly in the middle of 394: with its left edge at 159,
  // QRect::center gives 196 against 197, hence the tolerance of 1.
  EXPECT_NEAR(Dialog.CancelButton->geometry().center().x(), 394 / 2, 1);
  const QImage Image = GuiTest::SaveScreenshot(&Dialog, QStringLiteral("progress_dialog"));
  ASSERT_FALSE(Image.isNull());
  // The screenshot is in device pixels, so on a screen with ratio 2 it is 788 by 176 before the
  // division.
  EXPECT_EQ(Image.size() / Image.devicePixelRatio(), QSize(394, 88));
  Dialog.hide();
}

// 499 is the last count before the first update, so the text set at construction must still be
// there afterwards.
TEST_F(ProgressDialogTest, FewerThan500ItemsNeverUpdateTheLine) {
  int Runs = 0;
  bool RanInsideTheShownDialog = false;
  Dialog.SetOperation([&](THProgressDlg *D) {
    ++Runs;
    RanInsideTheShownDialog = D->Running() && D->isVisible() && D->InModalLoop();
    CountRows(D, 499);
  });
  EXPECT_EQ(Run(), mrCancel);
  EXPECT_EQ(Runs, 1);
  EXPECT_TRUE(RanInsideTheShownDialog);
  EXPECT_EQ(Dialog.Count(), 499);
  EXPECT_EQ(Dialog.ProgressText->text(), QStringLiteral("ProgressText"));
  EXPECT_FALSE(Dialog.Failed());
  EXPECT_TRUE(Dialog.ErrorText().isEmpty());
  ExpectEndedAsCancelled();
}

TEST_F(ProgressDialogTest, ShowsTheCountEvery500Items) {
  struct Case {
    const char *Name;
    QString FormatText;
    TFormatSettings Settings;
    // The texts in order of appearance; the fourth comes from the second count, after the reset.
    std::vector<QString> Expected;
  };
  const Case Cases[] = {
      {"bare number", QString(), TFormatSettings::English(), {"500", "1000", "1500", "500"}},
      {"grouped, English", QStringLiteral("Rows read: %.0n"), TFormatSettings::English(),
       {"Rows read: 500", "Rows read: 1,000", "Rows read: 1,500", "Rows read: 500"}},
      {"grouped, Polish", QStringLiteral("Rows read: %.0n"), TFormatSettings::Polish(),
       {"Rows read: 500", "Rows read: 1\u00a0000", "Rows read: 1\u00a0500", "Rows read: 500"}},
      {"two decimals and a percent sign", QStringLiteral("%.2f %%"), TFormatSettings::Polish(),
       {"500,00 %", "1000,00 %", "1500,00 %", "500,00 %"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Must stay in scope across ShowModal, because the separators are applied while the operation
    // counts.
    TFormatSettingsScope Settings(C.Settings);
    THProgressDlg Dlg;
    std::vector<QString> Shown;
    Dlg.SetOperation([&](THProgressDlg *D) {
      D->SetFormatText(C.FormatText);
      const auto Watch = [&](int) {
        // Skips the initial text and records a text only when it differs from the last one, so the
        // 500 rows that share a text leave one entry.
        if (D->ProgressText->text() != QStringLiteral("ProgressText") &&
            (Shown.empty() || Shown.back() != D->ProgressText->text()))
          Shown.push_back(D->ProgressText->text());
      };
      // 1700 rows pass the updates at 500, 1000 and 1500 and stop short of 2000.
      CountRows(D, 1700, Watch);
      D->ResetProgress(); // the next reading phase starts counting afresh
      // The extra row is needed: the text changes while row 500 is counted, and Watch first sees
      // it when called for row 501.
      CountRows(D, 501, Watch);
    });
    Dlg.ShowModal();
    EXPECT_EQ(Shown, C.Expected);
    EXPECT_EQ(Dlg.Count(), 501);
    EXPECT_FALSE(Dlg.Failed());
  }
}

TEST_F(ProgressDialogTest, CancelStopsTheOperationAtTheNextIncProgress) {
  struct Case {
    const char *Name;
    std::function<void(THProgressDlg &)> Cancel; // queued: handled when IncProgress lets input through
  };
  const Case Cases[] = {
      {"Cancel button", [](THProgressDlg &D) { GuiTest::PostClick(D.CancelButton, D.CancelButton->rect().center()); }},
      {"Escape", [](THProgressDlg &D) { GuiTest::PostKey(&D, Qt::Key_Escape); }},
      {"closing the window", [](THProgressDlg &D) { QTimer::singleShot(0, &D, [&D] { D.close(); }); }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    THProgressDlg Dlg;
    int StoppedAt = 0;
    bool VisibleUntilStopped = false;
    Dlg.SetOperation([&](THProgressDlg *D) {
      try {
        // The request is queued when 699 rows are counted. Counts 700 to 999 do not process input,
        // so the loop goes on until count 1000 delivers it and returns -1.
        CountRows(D, 100000, [&](int Row) {
          if (Row == 700)
            C.Cancel(*D);
        });
      } catch (...) {
        // Sampled here because the dialog is still open; once the exception leaves the operation,
        // it closes. Without the rethrow the dialog would not learn of the failure.
        StoppedAt = D->Count();
        VisibleUntilStopped = D->isVisible();
        throw;
      }
    });
    EXPECT_EQ(Dlg.ShowModal(), mrCancel);
    EXPECT_EQ(StoppedAt, 1000); // the first IncProgress that handled the input
    EXPECT_TRUE(VisibleUntilStopped);
    EXPECT_TRUE(Dlg.Failed());
    EXPECT_EQ(Dlg.ErrorText(), CancelledText);
    EXPECT_TRUE(Dlg.Finished());
    EXPECT_FALSE(Dlg.isVisible());
  }
}

TEST_F(ProgressDialogTest, ExceptionsOfTheOperationAreReportedWithTheirMessage) {
  struct Case {
    const char *Name;
    std::function<void()> Throw;
    QString Expected;
  };
  // A platform or standard exception passes on its own message, Abort brings a fixed one, and a
  // thrown int has none, so its text is empty.
  const Case Cases[] = {
      {"platform exception", [] { throw Exception(QStringLiteral("Błąd odczytu")); }, QStringLiteral("Błąd odczytu")},
      {"empty message", [] { throw Exception(QString()); }, QString()},
      {"silent abort", [] { Abort(); }, QStringLiteral("Operation aborted")},
      {"standard exception", [] { throw std::runtime_error("out of range"); }, QStringLiteral("out of range")},
      {"anything else", [] { throw 42; }, QString()},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    THProgressDlg Dlg;
    Dlg.SetOperation([&](THProgressDlg *D) {
      // Counting past 500 makes the failure come after the dialog has already updated its text and
      // handled input.
      CountRows(D, 600);
      C.Throw();
    });
    EXPECT_EQ(Dlg.ShowModal(), mrCancel);
    EXPECT_TRUE(Dlg.Failed()); // even when the message is empty
    EXPECT_EQ(Dlg.ErrorText(), C.Expected);
    EXPECT_FALSE(Dlg.isVisible());
  }
}

TEST_F(ProgressDialogTest, ClosedBeforeTheOperationStartedReportsCancel) {
  struct Case {
    const char *Name;
    std::function<void(THProgressDlg &)> Queue; // delivered before the posted start message
  };
  const Case Cases[] = {
      {"Cancel button", [](THProgressDlg &D) { GuiTest::PostClick(D.CancelButton, D.CancelButton->rect().center()); }},
      {"Escape", [](THProgressDlg &D) { GuiTest::PostKey(&D, Qt::Key_Escape); }},
      {"closing the window", [](THProgressDlg &D) { QTimer::singleShot(0, &D, [&D] { D.close(); }); }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    THProgressDlg Dlg;
    int Runs = 0;
    Dlg.SetOperation([&](THProgressDlg *) { ++Runs; });
    // Queued before ShowModal, so the request is waiting when the modal loop begins.
    C.Queue(Dlg);
    EXPECT_EQ(Dlg.ShowModal(), mrCancel);
    QCoreApplication::sendPostedEvents(); // a start message still queued must not run the operation now
    EXPECT_EQ(Runs, 0);
    // Closing early counts as a failure although nothing ran, so a caller cannot mistake it for a
    // finished operation.
    EXPECT_TRUE(Dlg.Failed());
    EXPECT_EQ(Dlg.ErrorText(), CancelledText);
    EXPECT_TRUE(Dlg.Cancelled());
    EXPECT_TRUE(Dlg.Finished());
  }
}

TEST_F(ProgressDialogTest, TheOperationStartsOnceEvenWhenTheStartIsPostedAgain) {
  int Runs = 0;
  Dialog.SetOperation([&](THProgressDlg *D) {
    // Only the first run posts, so a dialog that did start again would end with Runs at 2 instead
    // of nesting without end.
    if (++Runs == 1)
      PostMessage(D, WM_USER, 0, 0); // as a second activation would
    CountRows(D, 1000);            // lets the message through
  });
  EXPECT_EQ(Run(), mrCancel);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Runs, 1);
  EXPECT_FALSE(Dialog.Failed());
}

TEST_F(ProgressDialogTest, WithoutOperationTheDialogClosesAtOnce) {
  EXPECT_EQ(Run(), mrCancel);
  // Having nothing to run is no failure, unlike closing the dialog before a waiting operation
  // starts.
  EXPECT_FALSE(Dialog.Failed());
  ExpectEndedAsCancelled();
}
