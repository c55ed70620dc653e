// The browser frame over a client-data-set browse shell of a MariaDB statement with a
// check field, offscreen with real clicks and keys: the aggregates window's totals
// against the server's SUMs over all rows and over the ticked ones, a record choice
// returning the key the server lists at the chosen place, and a print preview through
// the report service that shows only the ticked rows and keeps the record.

#include "framework/core/CoreTestSupport.h"
#include "framework/ui/DBReportTestSupport.h"
#include "framework/ui/ReportFilesTestSupport.h"
#include "framework/ui/db/ShellOnMariaDB.h"

#include "framework/ui/E_DBChoice.h"
#include "framework/ui/FR_Aggregates.h"
#include "framework/ui/F_GridList.h"
#include "framework/ui/JDBFReport.h"
#include "platform/gui/Action.h"
#include "platform/gui/Button.h"
#include "platform/rtl/FormatFloat.h"

#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScopeGuard>

using namespace DBReportTest;

namespace {

// Sets the size of the sequence behind the table: 240 rows with ids 3, 6, ... 720. The ids are
// spaced by three, so a record's place and its key differ, and mixing them up shows in the tests.
const int RowCount = 240;

// Frame is a raw pointer to a child of Host. It stays null until SetUp reaches its creation, and
// TearDown relies on that when SetUp ends early.
class BrowserFrameOnMariaDB : public ShellOnMariaDB {
protected:
  QWidget Host;
  TFGridList *Frame = nullptr;

  void SetUp() override {
    REQUIRE_TEST_SERVER();
    ConnectWork();
    Conn->ExecSQL(u"DROP TABLE IF EXISTS frame_items"_qs);
    // Quarters: every sum is exact in binary on both sides.
    Conn->ExecSQL(u"CREATE TABLE frame_items (id INT PRIMARY KEY, nazwa VARCHAR(40), kwota DOUBLE, ilosc INT, "
                  "zazn INT NOT NULL DEFAULT 0) ENGINE=InnoDB"_qs);
    // seq is unsigned in MariaDB, so the cast keeps the subtraction from failing where the
    // remainder is below 3000: seq 4 gives 1655 - 3000 = -1345, stored as -336.25. QString::arg
    // knows no %% escape, so the doubled signs are folded into the modulo operator afterwards.
    Conn->ExecSQL(QStringLiteral("INSERT INTO frame_items (id, nazwa, kwota, ilosc) SELECT seq * 3, CONCAT('Pozycja ', "
                                 "seq * 3), (CAST(seq AS SIGNED) * 7919 %% 10007 - 3000) / 4, seq %% 17 FROM seq_1_to_%1")
                      .arg(RowCount)
                      .replace(QStringLiteral("%%"), QStringLiteral("%")));
    NewData(u"frameItems"_qs);
    // The aggregate fields need the data set from NewData and are in place before OpenShell fills
    // it.
    TAggregateField *Sums[2];
    for (int I = 0; I < 2; ++I) {
      Sums[I] = new TAggregateField(Data.get());
      Sums[I]->SetFieldName(I == 0 ? u"AG_kwota"_qs : u"AG_ilosc"_qs);
      Sums[I]->SetExpression(I == 0 ? u"Sum(kwota)"_qs : u"Sum(ilosc)"_qs);
      Sums[I]->SetDataSet(Data.get());
    }
    // The last argument names the check field, the column that Ticked reads back.
    OpenShell(u"i"_qs, u"SELECT i.* FROM frame_items i ORDER BY i.id"_qs, u"zazn"_qs);
    ASSERT_EQ(Data->RecordCount(), RowCount);
    static_cast<TNumericField *>(Data->FieldByName(u"kwota"_qs))->SetDisplayFormat(u"0.00"_qs);
    // The links are made in the order kwota, ilosc. The aggregates test reads items 0 and 1 in
    // that same order.
    Shell->AggLinkFields()->LinkFields(Data->FieldByName(u"kwota"_qs), Sums[0]);
    Shell->AggLinkFields()->LinkFields(Data->FieldByName(u"ilosc"_qs), Sums[1]);

    Host.resize(600, 400);
    Frame = new TFGridList(&Host);
    Frame->resize(600, 400);
    Frame->SetShell(Shell);
    Frame->CheckMode = true;
    // ClickChecks finds its column by this indicator kind, so without the check indicator its
    // assertion fails.
    Frame->ShowIndicator(ikCheck, true);
    TDBGridOptions O = Frame->GL()->Options();
    O.setFlag(dgIndicator, true);
    Frame->GL()->SetOptions(O);
    // The host is shown and its events processed so that the grid has a real layout before the
    // tests ask for cell bounds and click there.
    Host.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The frame works on the shell, so it goes before the base class takes the shell down.
    // Deleting it also removes it from Host's children, so Host does not delete it a second time.
    delete Frame;
    ShellOnMariaDB::TearDown();
  }

  // The value itself: the server's text would be formatted by the program's settings.
  double Scalar(const QString &SQL) {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(SQL);
    Q.Open();
    return Q.Fields()[0]->AsFloat();
  }
  int CurrentId() { return Data->FieldByName(u"id"_qs)->AsInteger(); }
  // Reads the ticks from the client data set, not from the server, and returns the ids in record
  // order. The walk moves the current record, so a bookmark brings it back; callers depend on the
  // record staying put.
  QStringList Ticked() {
    QStringList Ids;
    const TBookmark Mark = Data->GetBookmark();
    for (Data->First(); !Data->Eof(); Data->Next())
      if (Data->FieldByName(u"zazn"_qs)->AsInteger() != 0)
        Ids << QString::number(CurrentId());
    Data->GotoBookmark(Mark);
    return Ids;
  }
  // Ticks the grid rows (1-based below the titles) by clicks on the check column; the
  // click first activates the window, as the window system does after a dialog.
  void ClickChecks(std::initializer_list<int> Rows) {
    Host.activateWindow();
    QApplication::processEvents();
    int CheckCol = -1;
    // Stops at the first check indicator among the first five columns. If there is none, CheckCol
    // stays -1 and the assertion ends the helper before any click.
    for (int C = 0; C < 5 && CheckCol < 0; ++C)
      if (Frame->GL()->GetIndicatorKind(C) == ikCheck)
        CheckCol = C;
    ASSERT_GE(CheckCol, 0);
    for (int Row : Rows) {
      // Row 0 holds the titles, so with the grid at its top, row 2 is the second record, id 6. The
      // click lands in the middle of the cell.
      const TRect Cell = Frame->GL()->CellBounds(CheckCol, Row);
      GuiTest::Click(Frame->GL(), QPoint((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2));
    }
  }
  // The key acts on the current record, so callers first move Data to the row they want to tick.
  void PressSpace() {
    Frame->GL()->setFocus();
    GuiTest::PressKey(Frame->GL(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  }
};

TEST_F(BrowserFrameOnMariaDB, TheAggregatesWindowSumsWhatTheServerSums) {
  // Visibility is worked out by the action's update, so it has to run before Visible is read.
  Frame->ActionShowAggregates->Update();
  ASSERT_TRUE(Frame->ActionShowAggregates->Visible());
  Frame->ActionShowAggregates->Execute();
  ASSERT_NE(Frame->AggregatesWindow(), nullptr);
  TFRAggregates *W = Frame->AggregatesWindow()->Frame();
  // With the timers stopped, the totals are recomputed only when the loop below calls the two
  // handlers, which makes each stage independent of timing.
  W->Timer1()->stop();
  W->Timer2()->stop();

  // The stages build on each other. Rows 2 and 5 tick ids 6 and 15, the space adds id 18, and the
  // last click unticks id 6, so the counts run 0, 2, 3, 2.
  struct TStage {
    const char *Name;
    std::function<void()> Tick;
  } const Stages[] = {
      {"nothing ticked", [] {}},
      {"two clicks", [this] { ClickChecks({2, 5}); }},
      {"space on the sixth record", [this] {
         Data->First();
         Data->MoveBy(5);
         PressSpace();
       }},
      {"a click takes a tick back", [this] { ClickChecks({2}); }},
  };
  for (const TStage &S : Stages) {
    SCOPED_TRACE(S.Name);
    S.Tick();
    W->Timer2Timer();
    W->Timer1Timer();
    const QStringList Ids = Ticked();
    // An empty IN list is a syntax error in SQL, so no ticks become WHERE 0, which matches no row.
    // Two ticks give id IN (6,15). Filtering by id keeps the check independent of whether the
    // ticks were stored on the server.
    const QString Where = Ids.isEmpty() ? u"0"_qs : u"id IN (%1)"_qs.arg(Ids.join(u','));
    struct TColumn {
      const char *Field;
      int Item;
    } const Columns[] = {{"kwota", 0}, {"ilosc", 1}};
    for (const TColumn &C : Columns) {
      SCOPED_TRACE(C.Field);
      TAggItem *Item = W->Aggregates()->AggCollection()->Items(C.Item);
      // SUM over no rows is NULL; COALESCE turns it into 0 so that the comparison has a number.
      const double All = Scalar(u"SELECT COALESCE(SUM(%1), 0) FROM frame_items"_qs.arg(QLatin1String(C.Field)));
      const double Checked =
          Scalar(u"SELECT COALESCE(SUM(%1), 0) FROM frame_items WHERE %2"_qs.arg(QLatin1String(C.Field), Where));
      EXPECT_EQ(Item->VarResult().AsDouble(), All);
      // The checked result may be null, which counts as zero here, matching the COALESCE on the
      // server's side.
      EXPECT_EQ(VarIsNull(Item->VarCheckedResult()) ? 0.0 : Item->VarCheckedResult().AsDouble(), Checked);
      EXPECT_EQ(Item->CheckedRowCount(), Ids.size());
    }
    // The table shows the amounts in the field's format.
    TClientDataSet *T = W->CDSAgg();
    // Locate also makes the kwota row current, and the Value read next comes from that row.
    ASSERT_TRUE(T->Locate(u"Field"_qs, Variant(u"kwota"_qs), {}));
    EXPECT_EQ(T->FieldByName(u"Value"_qs)->AsString(),
              FormatFloat(u"0.00"_qs, Scalar(u"SELECT SUM(kwota) FROM frame_items"_qs)));
    EXPECT_EQ(W->StatusText(), u"Pozycji: <b>%1</b>, zaznaczonych: <b><FONT COLOR=\"$00510000\">%2</FONT></b>"_qs
                                   .arg(int(Scalar(u"SELECT COUNT(*) FROM frame_items"_qs)))
                                   .arg(Ids.size()));
  }
  EXPECT_EQ(Ticked().size(), 2);
}

TEST_F(BrowserFrameOnMariaDB, ARecordChoiceReturnsTheChosenKey) {
  GuiTest::TDriverScope Driver;
  // Downs is both the number of key presses and the offset in the server's LIMIT: three presses
  // from the first record reach the fourth, id 12.
  struct TCase {
    int Downs;
    bool Confirm;
  } const Cases[] = {{3, true}, {0, true}, {7, false}, {11, true}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Downs);
    // The shell is shared by all the cases, and each leaves it on another record, so the count of
    // presses must restart from the first one.
    Data->First();
    // The script runs inside the modal call of ChooseRecord, while C is still alive, so capturing
    // it by reference is fine.
    Driver->Script = [&C](TForm &Form) {
      auto &Dlg = static_cast<TEDBChoice &>(Form);
      Dlg.FGL()->GL()->setFocus();
      for (int I = 0; I < C.Downs; ++I)
        GuiTest::PressKey(Dlg.FGL()->GL(), Qt::Key_Down);
      GuiTest::Click(C.Confirm ? Dlg.btOK() : Dlg.btCancel(), QPoint(5, 5));
    };
    EXPECT_EQ(ChooseRecord(u"Pozycje"_qs, Shell, 0, 0, 0, {}, {}, QString()), C.Confirm);
    // Cancel too leaves the shell on the record the user went to.
    EXPECT_EQ(CurrentId(), int(Scalar(u"SELECT id FROM frame_items ORDER BY id LIMIT %1, 1"_qs.arg(C.Downs))));
  }
}

TEST_F(BrowserFrameOnMariaDB, APrintPreviewShowsTheTickedRowsAndKeepsTheRecord) {
  TStylesFileScope StylesFile;
  TReportProgramFolder Program;
  ASSERT_TRUE(QFile::copy(SourceFile("DBReport_.fr3"), Program.Path(u"DBReport_.fr3"_qs)));
  DBReport = nullptr;
  // Releases the global service on every way out of the test. Program was declared earlier and is
  // destroyed later, so the folder still exists at that moment.
  auto Unset = qScopeGuard([] { DBReport = nullptr; });
  GuiTest::TDriverScope Driver;
  int Pages = 0, Settings = 0;
  // One script serves both modal windows: a form holding the preview widget gives its page count
  // and is closed, and any other form is taken as the settings dialog, counted and confirmed.
  Driver->Script = [&](TForm &Form) {
    if (auto *Preview = Form.findChild<QPrintPreviewWidget *>(u"Preview"_qs)) {
      Pages = Preview->pageCount();
      Form.findChild<QPushButton *>(u"BtnClose"_qs)->click();
      return;
    }
    ++Settings;
    GuiTest::ClickButton(Form, "btOK");
  };
  // All rows, then the three ticked ones; the record and the filter stay.
  Frame->PrintReport(u"Pozycje"_qs, 2);
  const int AllPages = Pages;
  EXPECT_GT(AllPages, 2);
  // Ticks ids 3 and 12; the space on the tenth record then adds id 30.
  ClickChecks({1, 4});
  Data->First();
  Data->MoveBy(9);
  PressSpace();
  Data->First();
  // Moves to the 31st record, id 93, which is not ticked, so a print that left the record on a
  // printed row would be noticed.
  Data->MoveBy(30);
  const int Kept = CurrentId();
  // Cleared so that the count of the first print cannot pass for that of the second.
  Pages = 0;
  Frame->PrintReport(u"Pozycje"_qs, 2);
  EXPECT_EQ(Pages, 1);
  EXPECT_EQ(Settings, 2);
  EXPECT_EQ(CurrentId(), Kept);
  EXPECT_FALSE(Data->Filtered());
  EXPECT_EQ(Ticked().size(), 3);
  EXPECT_NE(DBReport, nullptr);
}

} // namespace
