#include "cube/engine/gui/xhBar.h"
#include "cube/engine/gui/xhCubeProgressDialog.h"
#include "platform/gui/Button.h"
#include "platform/gui/GuiTestSupport.h"
#include "cube/engine/gui/CancelledText.h"

#include "../xhVorantisTestUtil.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace {

// A cube over an in-memory fact table of Rows rows (Id = row mod 13), built
// under the progress dialog.
class CubeUnderDialog : public GuiTest::Fixture {
protected:
  void SetUp() override {
    InstallCubeProgressDialog();
    Cube.Options()->SetShowProgressBar(true);
    Fact = MakeTable(&Owner, QStringLiteral("Facts"), {{u"Id", ftInteger}, {u"Amount", ftFloat}}, {});
    AddRows(20);
    Cube.SetDataSet(Fact);
    AddItem(Cube, QStringLiteral("Id"), ftInteger, dsDimension);
    AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
    // A dialog that never starts its build must not hang the test.
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [] {
      if (auto *Dialog = qobject_cast<THProgressDlg *>(QApplication::activeModalWidget()))
        Dialog->reject();
    });
    Watchdog.start(20000);
  }
  void TearDown() override { UninstallCubeProgressDialog(); }

  void AddRows(int Rows) {
    for (int I = 0; I < Rows; ++I)
      Fact->AppendRecord({Fact->RecordCount() % 13, 1.0});
  }

  static THProgressDlg *OpenDialog() { return qobject_cast<THProgressDlg *>(QApplication::activeModalWidget()); }

  TComponent Owner;
  TVorantis &Cube = *new TVorantis(&Owner);
  TxhMemoDataSet *Fact = nullptr;
  QTimer Watchdog;
};

} // namespace

TEST_F(CubeUnderDialog, OpensInsideTheDialogAndTheDialogGoes) {
  QString Caption, Format;
  bool Inside = false;
  Cube.OnReadFactTable = [&](TObject *, int) {
    if (THProgressDlg *D = OpenDialog()) {
      Inside = D->Running();
      Caption = D->windowTitle();
      Format = D->FormatText();
    }
  };
  Cube.SetActive(true);
  EXPECT_TRUE(Inside);
  EXPECT_EQ(Caption, u"Reading fact table...");
  EXPECT_EQ(Format, u"Rows read: %.0n");
  EXPECT_TRUE(Cube.Active());
  EXPECT_EQ(Cube.FactTable()->Count(), 20);
  EXPECT_EQ(Cube.Dimensions()->Items(0)->MemberCount(), 13);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CubeUnderDialog, WithoutTheOptionTheBuildRunsUnderTheWaitCursor) {
  Cube.Options()->SetShowProgressBar(false);
  bool Dialog = true;
  Qt::CursorShape Shape = Qt::ArrowCursor;
  Cube.OnReadFactTable = [&](TObject *, int) {
    Dialog = OpenDialog() != nullptr;
    if (const QCursor *C = QApplication::overrideCursor())
      Shape = C->shape();
  };
  Cube.SetActive(true);
  EXPECT_FALSE(Dialog);
  EXPECT_EQ(Shape, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The user cancels (Escape, the Cancel button, closing the window) while a
// refresh reads rows; the refresh raises and the cube built before stays.
TEST_F(CubeUnderDialog, CancelledRefreshKeepsThePreviousCube) {
  struct Case {
    const char *Name;
    std::function<void(THProgressDlg &)> Cancel;
  };
  const Case Cases[] = {
      {"Escape", [](THProgressDlg &D) { GuiTest::PostKey(&D, Qt::Key_Escape); }},
      {"Cancel button", [](THProgressDlg &D) { QTimer::singleShot(0, D.CancelButton, [&D] { D.CancelButton->click(); }); }},
      {"close", [](THProgressDlg &D) { QTimer::singleShot(0, &D, [&D] { D.close(); }); }},
  };
  Cube.SetActive(true);
  AddRows(5000);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    int LastRow = 0;
    Cube.OnReadFactTable = [&](TObject *, int Row) {
      LastRow = Row;
      if (Row == 1000)
        if (THProgressDlg *D = OpenDialog())
          C.Cancel(*D);
    };
    EXPECT_EQ(ErrorOf([&] { Cube.RefreshFactTable(); }), CancelledText);
    // The cancel takes effect at the next display update, well before the end.
    EXPECT_GE(LastRow, 1000);
    EXPECT_LT(LastRow, 5020);
    EXPECT_TRUE(Cube.Active());
    EXPECT_EQ(Cube.FactTable()->Count(), 20);
    EXPECT_EQ(Cube.Dimensions()->Items(0)->MemberCount(), 13);
    EXPECT_FALSE(Fact->ControlsDisabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  Cube.OnReadFactTable = nullptr;
  Cube.RefreshFactTable();
  EXPECT_EQ(Cube.FactTable()->Count(), 5020);
}

TEST_F(CubeUnderDialog, CancelledActivationLeavesTheCubeInactive) {
  AddRows(3000);
  Cube.OnReadFactTable = [&](TObject *, int Row) {
    if (Row == 600)
      if (THProgressDlg *D = OpenDialog())
        GuiTest::PostKey(D, Qt::Key_Escape);
  };
  EXPECT_EQ(ErrorOf([&] { Cube.SetActive(true); }), CancelledText);
  EXPECT_FALSE(Cube.Active());
  EXPECT_EQ(Cube.FactTable(), nullptr);
}

// Input is read on a timer whatever the number of rows, and a cancel pending when the
// last row was read still leaves the cube as it was: slow rows (20 ms each, far fewer
// than the 500 of a display update) stop soon after Escape; Escape at the last row
// stops the open before it completes.
TEST_F(CubeUnderDialog, ACancelAtAnyMomentLeavesTheCubeAsItWas) {
  struct TCase {
    const char *Name;
    int EscapeAt; // -1: the last row
    int SleepMs;
    int StopBefore; // the row by which the cancel must have been seen
  };
  for (const TCase C : {TCase{"slow rows", 3, 20, 15}, TCase{"at the last row", -1, 0, 21}}) {
    SCOPED_TRACE(C.Name);
    TComponent Own;
    TVorantis &Fresh = *new TVorantis(&Own);
    Fresh.Options()->SetShowProgressBar(true);
    auto *Rows = MakeTable(&Own, QStringLiteral("Rows"), {{u"Id", ftInteger}, {u"Amount", ftFloat}}, {});
    for (int I = 0; I < 20; ++I)
      Rows->AppendRecord({I % 13, 1.0});
    Rows->First();
    Fresh.SetDataSet(Rows);
    AddItem(Fresh, QStringLiteral("Id"), ftInteger, dsDimension);
    AddItem(Fresh, QStringLiteral("Amount"), ftFloat, dsSummary);
    int LastRow = 0;
    bool Posted = false;
    Fresh.OnReadFactTable = [&](TObject *, int Row) {
      LastRow = Row;
      if (C.SleepMs)
        QThread::msleep(C.SleepMs);
      const bool Now = C.EscapeAt < 0 ? Row == Rows->RecordCount() : Row == C.EscapeAt;
      if (Now && !Posted)
        for (QWidget *W : QApplication::topLevelWidgets())
          if (auto *D = qobject_cast<THProgressDlg *>(W); D && D->Running()) {
            GuiTest::PostKey(D, Qt::Key_Escape);
            Posted = true;
          }
    };
    EXPECT_EQ(ErrorOf([&] { Fresh.SetActive(true); }), CancelledText);
    EXPECT_TRUE(Posted);
    EXPECT_LT(LastRow, C.StopBefore);
    EXPECT_FALSE(Fresh.Active());
    EXPECT_EQ(Fresh.FactTable(), nullptr);
  }
}

// A failure inside the dialog is raised again after it closes as it was raised,
// its class kept, also one whose message is empty.
TEST_F(CubeUnderDialog, FailureInsideIsRaisedAfterTheDialogCloses) {
  for (const QString &Message : {QStringLiteral("disk gone"), QString()}) {
    SCOPED_TRACE(Message.toStdString());
    bool Raised = false;
    QString Text = QStringLiteral("<none>");
    Cube.OnReadFactTable = [&](TObject *, int) { throw EDatabaseError(Message); };
    try {
      Cube.SetActive(true);
    } catch (const EDatabaseError &E) {
      Raised = true;
      Text = E.Message();
    }
    EXPECT_TRUE(Raised);
    EXPECT_EQ(Text, Message);
    EXPECT_FALSE(Cube.Active());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(CubeProgressDialogRunner, ReportsHowTheOperationEnded) {
  GuiTest::App();
  TProgressOutcome Done = RunInProgressDialog(QStringLiteral("Building Cube Data..."), [](ICubeProgress &P) {
    P.ResetProgress();
    P.SetFormatText(QStringLiteral("Rows read: %.0n"));
    P.SetCaption(QStringLiteral("Reading fact table..."));
    for (int I = 0; I < 1200; ++I)
      ASSERT_EQ(P.IncProgress(), 0);
  });
  EXPECT_FALSE(Done.Failed);
  EXPECT_TRUE(Done.ErrorText.isEmpty());
  EXPECT_FALSE(Done.Error);
  TProgressOutcome Thrown = RunInProgressDialog(QString(), [](ICubeProgress &) { throw std::runtime_error(""); });
  EXPECT_TRUE(Thrown.Failed);
  EXPECT_TRUE(Thrown.ErrorText.isEmpty());
  EXPECT_THROW(std::rethrow_exception(Thrown.Error), std::runtime_error);
}
