// The cube-grid frame: its components, the statement road from a file to an active cube
// over the test server (checked against the server's own sums), the layout kept in the
// statement, the failures of the road and the connection's choice, login and caption.

#include "app/DemoTestSupport.h"

#include "app/FR_VRGrid.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/grid/xhPivotPanel.h"
#include "framework/data/JCube.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBRights.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JFormUtils.h"
#include "framework/ui/Jdblogdlg.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/ModalDriver.h"
#include "platform/gui/MouseDrag.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Scope.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <map>

using namespace GuiTest;

namespace {

QString DemoStatementFile() {
  return qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/demo/sprzedaz.sqb");
}

class FrameTest : public GuiTest::Fixture {};

TEST_F(FrameTest, ConstructionMakesTheComponentsWithHiddenTabsAndTheBoundStatement) {
  TFRVRGrid Frame(nullptr, TCellForms{});
  ASSERT_TRUE(Frame.PC);
  EXPECT_EQ(Frame.PC->PageCount(), 3);
  const QString Captions[] = {QStringLiteral("Tabela przestawna"), QStringLiteral("Diagram"),
                              QStringLiteral("Tabela")};
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Frame.PC->Caption(I), Captions[I]);
    EXPECT_FALSE(Frame.PC->TabVisible(I));
  }
  EXPECT_EQ(Frame.PC->ActivePageIndex(), 0);
  ASSERT_TRUE(Frame.SQB());
  EXPECT_EQ(Frame.SQB()->Name(), QStringLiteral("SQB1"));
  ASSERT_TRUE(Frame.Servant());
  EXPECT_EQ(Frame.Servant()->Name(), QStringLiteral("FSQBEditorServant"));
  EXPECT_EQ(Frame.Servant()->GetSQB(), Frame.SQB());
  EXPECT_EQ(Frame.Servant()->Connection(), Frame.SQLConnection1);
  EXPECT_EQ(Frame.Servant()->Cube(), Frame.Vorantis1);
  EXPECT_EQ(Frame.Servant()->Grid(), Frame.Grid);
  EXPECT_EQ(Frame.Servant()->Shell()->Name(), QStringLiteral("Shell1"));
  EXPECT_FALSE(Frame.Vorantis1->Active());
  EXPECT_EQ(Frame.SQLConnection1->CharacterSet, QStringLiteral("cp1250"));
  const std::pair<TAction *, QString> Actions[] = {{Frame.Action_DimEdit, QStringLiteral("Wymiary")},
                                                   {Frame.Action_Summaries, QStringLiteral("Agregacja")},
                                                   {Frame.ActionBar3D, QStringLiteral("Prezentacja 3D")}};
  for (const auto &[Action, Caption] : Actions) {
    ASSERT_TRUE(Action);
    EXPECT_EQ(Action->Caption(), Caption);
    EXPECT_EQ(Action->ActionList(), Frame.AL);
  }
}

TEST(FrameLayoutFile, ExtensionBecomesVr) {
  const struct {
    const char *File, *Layout;
  } Cases[] = {
      {"/d/a.sqb", "/d/a.vr"},
      {"/d/a.b.SQB", "/d/a.b.vr"},
      {"/d.x/a", "/d.x/a.vr"},
      {"a.sqd", "a.vr"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.File);
    EXPECT_EQ(TSQBEditorServant::LayoutFileName(QString::fromUtf8(C.File)), QString::fromUtf8(C.Layout));
  }
}

// The frame over the demo database: a connections file naming it, the SQL work service
// on the frame's connection, the program's user-interface services answered by the modal
// driver, the servant's recent files shown in a menu (as the main form does).
class FrameOnMariaDB : public DemoFixture {
protected:
  void SetUp() override {
    DemoFixture::SetUp();
    if (IsSkipped())
      return;
    FillDemoDatabase(Database);
    ConnectionsFile = Dir.filePath(QStringLiteral("dbxconnections.ini"));
    WriteConnections({{QStringLiteral("demo"), Database, QStringLiteral("root")}});
    SetConnectionsFileName(ConnectionsFile);
    ConnectSupport = std::make_shared<TSqlWork>();
    GuiSupport = std::make_shared<TDefaultDBScreenApplication>();
    Frame = std::make_unique<TFRVRGrid>(nullptr, TCellForms{});
    Frame->Servant()->RecentFiles()->SetRecentMenu(&RecentMenu);
    Frame->SetCaptionTarget(&MainForm);
    Frame->resize(1400, 900);
    Frame->show();
    Frame->ApplyConnection(QStringLiteral("demo"));
  }
  void TearDown() override {
    Frame.reset();
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
    SetConnectionsFileName(QString());
    ResetChosenDatabases();
    QGuiApplication::setApplicationDisplayName(QString());
    DemoFixture::TearDown();
  }

  struct TConnectionEntry {
    QString Name, Database, User;
  };
  void WriteConnections(const std::vector<TConnectionEntry> &Entries) {
    QFile F(ConnectionsFile);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const TConnectionEntry &E : Entries)
      F.write(QStringLiteral("[%1]\nDriverName=MySQL\nHostName=localhost\nUnixSocket=%2\nDatabase=%3\nUser_Name=%4\n"
                             "CharacterSet=utf8mb4\n\n")
                  .arg(E.Name, TTestServer::Get().Socket, E.Database, E.User)
                  .toUtf8());
  }

  // A copy of the demo statement in the test's folder.
  QString CopyOfDemoStatement(const QString &Name) {
    const QString Path = Dir.filePath(Name);
    QFile::remove(Path);
    EXPECT_TRUE(QFile::copy(DemoStatementFile(), Path));
    QFile(Path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return Path;
  }

  // The statement opened through the servant's open action, its dialog answered.
  void OpenThroughAction(const QString &Path) {
    Driver->FileName = Path;
    Frame->Servant()->OpenAction()->Execute();
    QCoreApplication::sendPostedEvents();
  }

  // The grand row's amount by year and its total from the grid ("Total" for the total).
  std::map<QString, double> GridAmountsByYear() {
    std::map<QString, double> Cells;
    TGridInfo *View = Frame->Grid->GridInfo();
    const TLabelNode *GrandRow = nullptr;
    for (int R = 0; R < View->DataRowCount(); ++R)
      if (View->GetRowNode(R) && View->GetRowNode(R)->IsTotal() && !View->GetRowNode(R)->Parent())
        GrandRow = View->GetRowNode(R);
    if (!GrandRow)
      return Cells;
    for (int C = 0; C < int(View->DataColumns().size()); ++C) {
      const TLabelNode *Col = View->GetColumnNode(C);
      if (!Col || (Col->IsTotal() && Col->Parent()))
        continue;
      double Amount = 0;
      if (Frame->Grid->GetCellValue(GrandRow, Col, 0, stSum, sstValue, Amount))
        Cells[Col->IsTotal() ? QStringLiteral("Total") : Col->GetCaption()] = Amount;
    }
    return Cells;
  }
  std::map<QString, double> ServerAmountsByYear() {
    std::map<QString, double> Server;
    for (const QString &Row : ServerRows(Frame->SQLConnection1,
                                         QStringLiteral("SELECT YEAR(z.data), CAST(SUM(p.kwota) AS CHAR) FROM pozycje p "
                                                        "JOIN zamowienia z ON z.id = p.zamowienie "
                                                        "GROUP BY YEAR(z.data) WITH ROLLUP"))) {
      const QStringList F = Row.split(u'|');
      EXPECT_EQ(F.size(), 2) << Row.toStdString();
      if (F.size() == 2)
        Server[F[0].isEmpty() ? QStringLiteral("Total") : F[0]] = F[1].toDouble();
    }
    return Server;
  }
  void ExpectServersSums() {
    const std::map<QString, double> Cells = GridAmountsByYear(), Server = ServerAmountsByYear();
    ASSERT_EQ(Cells.size(), Server.size());
    ASSERT_GE(Server.size(), 2u);
    for (const auto &[Key, Sum] : Server) {
      SCOPED_TRACE(Key.toStdString());
      ASSERT_TRUE(Cells.count(Key));
      EXPECT_NEAR(Cells.at(Key), Sum, 0.005);
    }
  }
  QStringList DimensionNames(TDimGroup Group) {
    TGridInfo *View = Frame->Grid->GridInfo();
    const TIntegerArray &Dims = Group == dgRow   ? View->RowDimensions()
                                : Group == dgCol ? View->ColumnDimensions()
                                                 : View->PageDimensions();
    QStringList L;
    for (int I = 0; I < Dims.Count(); ++I)
      L << View->DimensionState(Dims.Items(I))->DisplayName();
    return L;
  }
  QStringList BoxTexts() {
    QStringList L;
    for (const TModalBox &B : Driver->Boxes)
      L << B.Text;
    return L;
  }

  QTemporaryDir Dir;
  QString ConnectionsFile;
  TDriverScope Driver;
  TMenuItem RecentMenu;
  QWidget MainForm;
  std::unique_ptr<TFRVRGrid> Frame;
};

TEST_F(FrameOnMariaDB, OpenedStatementBuildsTheCubeWithTheServersSumsAndKeepsItsLayout) {
  const QString Path = CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb"));
  OpenThroughAction(Path);
  ASSERT_EQ(BoxTexts(), QStringList());
  ASSERT_TRUE(Frame->Vorantis1->Active());
  EXPECT_TRUE(Frame->IsStatementReady());
  ExpectServersSums();
  ASSERT_EQ(Frame->Grid->GetPivotStates()->Count(), 1);
  EXPECT_EQ(Frame->Grid->GetPivotStates()->Name(0), QStringLiteral("Domyślny"));
  EXPECT_GT(Frame->SQB()->ExternalData().Size(), 10);
  // The caption, the title and the status panel; the recent files copied.
  const QString Caption = QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Path);
  EXPECT_EQ(MainForm.windowTitle(), Caption);
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), Caption);
  EXPECT_EQ(Frame->SBPanel1->text(), QStringLiteral("Baza danych: demo - %1").arg(Database));
  EXPECT_EQ(Frame->JvMRUManager1->Files(), QStringList{Path});

  // A page dimension dragged with the mouse onto the rows: the statement needs a re-run
  // and keeps the new layout.
  ASSERT_EQ(DimensionNames(dgRow), QStringList{QStringLiteral("Klient")});
  const QString Moving = DimensionNames(dgPage).value(0);
  const QByteArray Before = Frame->SQB()->ExternalData().ToBytes();
  Frame->SQB()->SetPivotFlag(false);
  TPivotPanel *Page = Frame->Grid->PivotPanel(dgPage);
  ASSERT_FALSE(Page->Buttons().empty());
  Drag(Page->Buttons()[0], {20, 10}, Frame->Grid->PivotPanel(dgRow)->ButtonHost(), {10, 60});
  QCoreApplication::sendPostedEvents();
  const QStringList Moved = {QStringLiteral("Klient"), Moving};
  EXPECT_EQ(DimensionNames(dgRow), Moved);
  EXPECT_TRUE(Frame->SQB()->GetPivotFlag());
  const QByteArray Layout = Frame->SQB()->ExternalData().ToBytes();
  EXPECT_GT(Layout.size(), 10);
  EXPECT_NE(Layout, Before);

  // F5 on a window holding the servant's refresh action rebuilds the cube in that layout.
  QWidget Host;
  Host.addAction(Frame->Servant()->RefreshAction());
  Frame->Servant()->RefreshAction()->setShortcutContext(Qt::WindowShortcut);
  Host.show();
  Host.activateWindow();
  QApplication::setActiveWindow(&Host);
  Frame->Vorantis1->SetActive(false);
  PressKey(&Host, Qt::Key_F5);
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(Frame->Vorantis1->Active());
  EXPECT_FALSE(Frame->SQB()->GetPivotFlag());
  EXPECT_EQ(DimensionNames(dgRow), Moved);

  // Saved as "a.sqb": its layout file is "a.vr"; read again, the layout comes back.
  const QString Saved = Dir.filePath(QStringLiteral("a.sqb"));
  Driver->FileName = Saved;
  Frame->Servant()->SaveAsAction()->Execute();
  EXPECT_EQ(Frame->SQB()->ExternalFileName(), Dir.filePath(QStringLiteral("a.vr")));
  TSQB Check;
  Check.LoadFromFile(Saved);
  EXPECT_EQ(Check.ExternalFileName(), QString());  // written before the name was set
  EXPECT_EQ(Check.ExternalData().ToBytes(), Frame->SQB()->ExternalData().ToBytes());
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("inny.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
  EXPECT_EQ(DimensionNames(dgRow), QStringList{QStringLiteral("Klient")});
  OpenThroughAction(Saved);
  ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
  EXPECT_EQ(DimensionNames(dgRow), Moved);
  ExpectServersSums();
  EXPECT_EQ(BoxTexts(), QStringList());
}

// A statement file made from the demo statement by Change.
template <class F> QString ChangedDemoStatement(const QString &Path, F Change) {
  TSQB S;
  S.LoadFromFile(DemoStatementFile());
  Change(S);
  S.SaveToFile(Path);
  return Path;
}

TEST_F(FrameOnMariaDB, StatementWithoutPivotDefinitionOffersTheOpenDialogInstead) {
  const QString Path = ChangedDemoStatement(Dir.filePath(QStringLiteral("bez.sqb")), [](TSQB &S) {
    S.ViewDimCollection()->Clear();
    S.PivotCollection()->Clear();
  });
  OpenThroughAction(Path);
  EXPECT_FALSE(Frame->IsStatementReady());
  EXPECT_FALSE(Frame->Vorantis1->Active());
  EXPECT_EQ(Driver->FileDialogs.size(), 1u);
  // The refresh and the properties ask for a statement (the dialog cancelled here).
  Driver->FileName.clear();
  for (TAction *Action : {Frame->Servant()->RefreshAction(), Frame->Servant()->PropertiesAction()}) {
    SCOPED_TRACE(Action->Caption().toStdString());
    const size_t Before = Driver->FileDialogs.size();
    Action->Execute();
    ASSERT_EQ(Driver->FileDialogs.size(), Before + 1);
    EXPECT_FALSE(Driver->FileDialogs.back().Save);
    EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("Pliki SQB|*.sqb|Pliki SQD|*.sqd"));
    EXPECT_FALSE(Frame->Vorantis1->Active());
  }
  EXPECT_EQ(MainForm.windowTitle(), QStringLiteral("Morvex - Baza: \"%1\"").arg(Database));
  EXPECT_EQ(BoxTexts(), QStringList());
}

TEST_F(FrameOnMariaDB, LayoutBytesInTheStatementAreReadOnlyWhenTheyCanBe) {
  // Bytes kept in the statement's external data before the first build.
  const struct {
    const char *Name;
    QByteArray Bytes;
    bool Reported;
  } Cases[] = {
      {"one byte", QByteArray(1, 'x'), false},
      {"ten bytes", QByteArray(10, '\x01'), false},
      {"eleven unreadable bytes", QByteArray(11, '\x7f'), true},
      {"a damaged layout", QByteArray(64, '\xff'), true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Driver->Boxes.clear();
    const QString Path = ChangedDemoStatement(Dir.filePath(QString::fromLatin1(C.Name) + QStringLiteral(".sqb")),
                                              [&](TSQB &S) { S.ExternalData().Write(C.Bytes.constData(), C.Bytes.size()); });
    OpenThroughAction(Path);
    // The cube is open in the statement's own layout whatever the bytes held, and the
    // bytes stay until a pivot rewrites them.
    ASSERT_TRUE(Frame->Vorantis1->Active());
    EXPECT_EQ(DimensionNames(dgRow), QStringList{QStringLiteral("Klient")});
    ExpectServersSums();
    EXPECT_EQ(Frame->SQB()->ExternalData().ToBytes(), C.Bytes);
    if (C.Reported) {
      ASSERT_EQ(Driver->Boxes.size(), 1u);
      EXPECT_TRUE(Driver->Boxes[0].Text.contains(QStringLiteral("Nie można odczytać układu tabeli")));
      EXPECT_TRUE(Driver->Boxes[0].Text.contains(Path)) << Driver->Boxes[0].Text.toStdString();
    } else {
      EXPECT_EQ(BoxTexts(), QStringList());
    }
  }
}

TEST_F(FrameOnMariaDB, FailedOrCancelledRunLeavesTheCubeInactive) {
  // A statement that fails only when it runs with rows (a subquery of many rows), and
  // one that asks for a parameter whose dialog is cancelled.
  const QString Failing = ChangedDemoStatement(Dir.filePath(QStringLiteral("blad.sqb")), [](TSQB &S) {
    S.ChangeSQLText(AddSQLCondition(S.GetSQLText(), QStringLiteral("z.id <> (SELECT id FROM klienci)"), sjAnd));
  });
  const QString Asking = ChangedDemoStatement(Dir.filePath(QStringLiteral("parametr.sqb")), [](TSQB &S) {
    S.ChangeSQLText(AddSQLCondition(S.GetSQLText(), QStringLiteral("YEAR(z.data) >= :od_roku"), sjAnd));
    S.SetShowParams(true);
  });
  const struct {
    const char *Name;
    QString Path;
    QString Box; // empty: no message
    int Forms;
  } Cases[] = {
      {"an SQL error", Failing, QStringLiteral("Błąd przetwarzania SQB"), 0},
      {"the parameters cancelled", Asking, QString(), 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A working cube first: a failure must not leave it, or an empty one, shown.
    OpenThroughAction(CopyOfDemoStatement(QStringLiteral("dobry.sqb")));
    ASSERT_TRUE(Frame->Vorantis1->Active());
    Driver->Boxes.clear();
    Driver->Forms = 0;
    // Closed: the open's field list is then made without a structure query (the one
    // that asks no parameters).
    Frame->SQLConnection1->Close();
    Driver->Script = [](TForm &F) {
      EXPECT_EQ(F.objectName(), QStringLiteral("ESQBParamsExecute"));
      Key(F, Qt::Key_Escape);
    };
    OpenThroughAction(C.Path);
    Driver->Script = nullptr;
    EXPECT_FALSE(Frame->Vorantis1->Active());
    EXPECT_EQ(Driver->Forms, C.Forms);
    if (C.Box.isEmpty()) {
      EXPECT_EQ(BoxTexts(), QStringList());
    } else {
      ASSERT_EQ(Driver->Boxes.size(), 1u);
      EXPECT_TRUE(Driver->Boxes[0].Text.contains(C.Box)) << Driver->Boxes[0].Text.toStdString();
      EXPECT_TRUE(Driver->Boxes[0].Text.contains(QStringLiteral("Subquery returns more than 1 row")))
          << Driver->Boxes[0].Text.toStdString();
    }
  }
}

TEST_F(FrameOnMariaDB, RefreshAfterTheConnectionWasKilledReportsItAndTheNextOneReconnects) {
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  const QString Id = ServerRows(Frame->SQLConnection1, QStringLiteral("SELECT CONNECTION_ID()")).value(0);
  TComponent Owner;
  TMySQLConnection *Root = TTestServer::Get().NewConnection(&Owner);
  Root->Open();
  Root->ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(Id));
  Driver->Boxes.clear();
  Frame->Servant()->RefreshAction()->Execute();
  EXPECT_FALSE(Frame->Vorantis1->Active());
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_TRUE(Driver->Boxes[0].Text.contains(QStringLiteral("server has gone away"), Qt::CaseInsensitive) ||
              Driver->Boxes[0].Text.contains(QStringLiteral("Lost connection"), Qt::CaseInsensitive))
      << Driver->Boxes[0].Text.toStdString();
  Driver->Boxes.clear();
  Frame->Servant()->RefreshAction()->Execute();
  ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
  ExpectServersSums();
  EXPECT_NE(ServerRows(Frame->SQLConnection1, QStringLiteral("SELECT CONNECTION_ID()")).value(0), Id);
  EXPECT_EQ(BoxTexts(), QStringList());
}

} // namespace
