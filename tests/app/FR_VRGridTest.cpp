// The cube-grid frame: its components, the statement road from a file to an active cube
// over the test server (checked against the server's own sums), the layout kept in the
// statement, the failures of the road and the connection's choice, login and caption.

#include "app/DemoTestSupport.h"
#include "app/ExportReaders.h"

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
#include "platform/gui/AppScreen.h"
#include "platform/gui/ModalDriver.h"
#include "platform/gui/MouseDrag.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Scope.h"
#include "app/CellTools.h"
#include "app/MyFactTableEditorForm.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/grid/xhInternalGridCube.h"
#include "framework/controls/JDBGrid.h"
#include "platform/data/DataSet.h"

#include "platform/rtl/FormatSettings.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QDateTime>
#include <QDirIterator>
#include <QStandardPaths>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QToolButton>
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

// How an error names the statement's connection: the client library's own choice of
// local socket or TCP decides which address is named.
TEST(FrameConnectionText, NamesTheConnectionItsDatabaseAndTheServersAddress) {
  const struct {
    const char *Host, *Socket;
    int Port;
    const char *Expected;
  } Cases[] = {
      {"", "/run/m/s.sock", 0, "Połączenie: baza \"sprzedaż\", gniazdo /run/m/s.sock"},
      {"localhost", "/run/m/s.sock", 3307, "Połączenie: baza \"sprzedaż\", gniazdo /run/m/s.sock"},
      {"127.0.0.1", "/run/m/s.sock", 3307, "Połączenie: baza \"sprzedaż\", serwer 127.0.0.1:3307"},
      {"db.example", "", 0, "Połączenie: baza \"sprzedaż\", serwer db.example"},
      {"", "", 0, "Połączenie: baza \"sprzedaż\", serwer localhost"},
  };
  TMySQLConnection Connection;
  Connection.DatabaseName = QStringLiteral("sprzedaż");
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Expected);
    Connection.HostName = QString::fromUtf8(C.Host);
    Connection.UnixSocket = QString::fromUtf8(C.Socket);
    Connection.Port = C.Port;
    EXPECT_EQ(ConnectionDescription(Connection), QString::fromUtf8(C.Expected));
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
    SetApplicationTitle(QString());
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

  // F5 on a window holding the servant's refresh action, as the main form holds its copy.
  void PressF5() {
    QWidget Host;
    Host.addAction(Frame->Servant()->RefreshAction());
    Frame->Servant()->RefreshAction()->setShortcutContext(Qt::WindowShortcut);
    Host.show();
    Host.activateWindow();
    QApplication::setActiveWindow(&Host);
    PressKey(&Host, Qt::Key_F5);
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
  // The server's amounts by year (of the years from FromYear on) and their total.
  std::map<QString, double> ServerAmountsByYear(int FromYear = 0) {
    std::map<QString, double> Server;
    for (const QString &Row : ServerRows(Frame->SQLConnection1,
                                         QStringLiteral("SELECT YEAR(z.data), CAST(SUM(p.kwota) AS CHAR) FROM pozycje p "
                                                        "JOIN zamowienia z ON z.id = p.zamowienie "
                                                        "WHERE YEAR(z.data) >= %1 GROUP BY YEAR(z.data) WITH ROLLUP")
                                             .arg(FromYear))) {
      const QStringList F = Row.split(u'|');
      EXPECT_EQ(F.size(), 2) << Row.toStdString();
      if (F.size() == 2)
        Server[F[0].isEmpty() ? QStringLiteral("Total") : F[0]] = F[1].toDouble();
    }
    return Server;
  }
  void ExpectServersSums(int FromYear = 0) {
    const std::map<QString, double> Cells = GridAmountsByYear(), Server = ServerAmountsByYear(FromYear);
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
  // The row tree's top members that are no totals, sorted.
  QStringList TopRowMembers() {
    TGridInfo *View = Frame->Grid->GridInfo();
    QStringList Shown;
    for (int R = 0; R < View->DataRowCount(); ++R)
      if (const TLabelNode *Node = View->GetRowNode(R); Node && !Node->IsTotal() && !Node->Parent())
        Shown << Node->GetCaption();
    Shown.sort();
    return Shown;
  }
  // The demo's regions (the top of the customers' chain) as the server names them.
  QStringList ServerRegions() {
    QStringList Regions =
        ServerRows(Frame->SQLConnection1, QStringLiteral("SELECT nazwa FROM klienci WHERE nadrzedny IS NULL"));
    Regions.sort();
    return Regions;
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
  EXPECT_EQ(ApplicationTitle(), Caption);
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

  // F5 rebuilds the cube in that layout.
  Frame->Vorantis1->SetActive(false);
  PressF5();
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

// The caption names the statement once: the application's title is the caption, kept
// from Qt's display name, which the platform would add to every window's and dialog's
// title (a second open showed both captions); boxes carry it (issue 65, item 15).
TEST_F(FrameOnMariaDB, TheCaptionNamesTheStatementOnceAndBoxesCarryIt) {
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("drugi.sqb")));
  const QString Last = CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb"));
  OpenThroughAction(Last);
  ASSERT_TRUE(Frame->Vorantis1->Active());
  const QString Caption = QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Last);
  EXPECT_EQ(MainForm.windowTitle(), Caption);
  EXPECT_EQ(ApplicationTitle(), Caption);
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  Driver->Boxes.clear();
  Driver->FileName = Dir.filePath(QStringLiteral("tytul.xls"));
  Frame->ExportToXLS();
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Caption, Caption);
}

// A recent file deleted since it was opened: choosing it says so and drops it from the
// list, the statement shown stays (issue 65, item 7).
TEST_F(FrameOnMariaDB, AChosenRecentFileThatIsGoneIsNamedAndDropped) {
  const QString Gone = CopyOfDemoStatement(QStringLiteral("pierwszy.sqb"));
  const QString Kept = CopyOfDemoStatement(QStringLiteral("drugi.sqb"));
  OpenThroughAction(Gone);
  OpenThroughAction(Kept);
  ASSERT_TRUE(Frame->Vorantis1->Active());
  ASSERT_EQ(Frame->Servant()->RecentFiles()->Files(), (QStringList{Kept, Gone}));
  ASSERT_TRUE(QFile::remove(Gone));
  Driver->Boxes.clear();
  const auto Items = [&] {
    QStringList Hints;
    for (int I = 0; I < RecentMenu.Count(); ++I)
      Hints << RecentMenu.Items(I)->Hint();
    return Hints;
  };
  ASSERT_EQ(Items(), (QStringList{Kept, Gone}));
  RecentMenu.Items(1)->Click();
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_TRUE(Driver->Boxes[0].Text.contains(Gone)) << Driver->Boxes[0].Text.toStdString();
  EXPECT_EQ(Frame->Servant()->RecentFiles()->Files(), QStringList{Kept});
  EXPECT_EQ(Items(), QStringList{Kept});
  EXPECT_EQ(Frame->JvMRUManager1->Files(), QStringList{Kept});
  EXPECT_TRUE(Frame->Vorantis1->Active());
  EXPECT_EQ(MainForm.windowTitle(), QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Kept));
}

// A recent file damaged since it was opened, chosen while another statement is shown:
// the error names the file, and the statement, its cube and the caption stay as they were.
TEST_F(FrameOnMariaDB, AChosenRecentFileThatIsDamagedIsNamedAndTheShownStatementStays) {
  QByteArray Demo;
  {
    QFile F(DemoStatementFile());
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    Demo = F.readAll();
  }
  const struct {
    const char *Name;
    QByteArray Bytes;
  } Cases[] = {
      {"cut in half", Demo.left(Demo.size() / 2)},
      {"empty", QByteArray()},
      {"not a statement", QByteArray("\x01\x02garbage<xml>\0\xff", 16)},
      {"a statement of another class", QByteArray("object TFoo\r\n  Bar = 1\r\nend\r\n")},
  };
  const QString Damaged = CopyOfDemoStatement(QStringLiteral("uszkodzony.sqb"));
  const QString Shown = CopyOfDemoStatement(QStringLiteral("pokazany.sqb"));
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(QFile::remove(Damaged));
    ASSERT_TRUE(QFile::copy(DemoStatementFile(), Damaged));
    QFile(Damaged).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenThroughAction(Damaged);
    OpenThroughAction(Shown);
    ASSERT_TRUE(Frame->Vorantis1->Active());
    const QString Text = Frame->SQB()->GetSQLText();
    const QString Caption = MainForm.windowTitle();
    {
      QFile F(Damaged);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
      F.write(C.Bytes);
    }
    Driver->Boxes.clear();
    ASSERT_EQ(RecentMenu.Items(1)->Hint(), Damaged);
    // The error goes to the application's handler (the program's one box), naming the file.
    QString Error;
    try {
      RecentMenu.Items(1)->Click();
    } catch (const Exception &E) {
      Error = E.Message();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Error.contains(Damaged)) << Error.toStdString();
    EXPECT_EQ(BoxTexts(), QStringList());
    EXPECT_TRUE(Frame->Vorantis1->Active());
    EXPECT_EQ(Frame->Servant()->GetFileName(), Shown);
    EXPECT_EQ(Frame->SQB()->GetSQLText(), Text);
    EXPECT_EQ(MainForm.windowTitle(), Caption);
    // The statement shown still runs as it did.
    Driver->Boxes.clear();
    Frame->Servant()->RefreshAction()->Execute();
    ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
    ExpectServersSums();
  }
}

// The demo statement's display formats ("#,##0.00" for amounts, "#,##0" for
// quantities) in the texts the grid paints (issue 65, item 6).
TEST_F(FrameOnMariaDB, TheStatementsDisplayFormatsReachThePaintedCells) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  std::map<int, QStringList> Texts; // by summary
  Frame->Grid->SetOnDrawCell([&](TObject *S, TDrawCellEventArgs &A) {
    Frame->GridDrawCell(S, A);
    if (A.CellKind != gckData)
      return;
    int Summary = -1;
    TFunction Fn;
    TSubFunction Sub;
    Frame->Grid->GridInfo()->GetColumnSummary(A.Col, Summary, Fn, Sub);
    Texts[Summary] << A.Text;
  });
  Frame->Grid->InternalGrid()->grab();
  ASSERT_EQ(Texts.size(), 2u);
  // Groups of three digits apart, the amounts with two decimals; large enough to group.
  const QRegularExpression Amount(QStringLiteral("^\\d{1,3}(\u00a0\\d{3})+,\\d{2}$")),
      Quantity(QStringLiteral("^\\d{1,3}(\u00a0\\d{3})+$"));
  for (const auto &[Summary, Shown] : Texts) {
    SCOPED_TRACE(Summary);
    for (const QString &T : Shown)
      EXPECT_TRUE((Summary == 0 ? Amount : Quantity).match(T).hasMatch()) << T.toStdString();
  }
}

// A statement file made from the demo statement by Change.
// The parameter dialog's one value typed as a user does: a click into its editor (the
// dialog opens with the keyboard on OK), all selected, the text typed.
void TypeParameter(TForm &F, const QString &Text) {
  auto *Edit = F.findChild<QLineEdit *>();
  ASSERT_NE(Edit, nullptr);
  Edit->setFocus(Qt::MouseFocusReason);
  Click(Edit, Edit->rect().center());
  ASSERT_EQ(QApplication::focusWidget(), Edit);
  Key(F, Qt::Key_A, Qt::ControlModifier);
  Type(F, Text);
}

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

// A statement asking for a parameter, shown with the year typed; F5 with the dialog
// cancelled keeps the cube, the statement and the frame as they were; the next statement
// opened builds its own cube with its names and hierarchies (issue 65, item 1).
TEST_F(FrameOnMariaDB, CancelledRefreshKeepsTheCubeAndTheNextOpenStartsClean) {
  const QString Asking = ChangedDemoStatement(Dir.filePath(QStringLiteral("parametr.sqb")), [](TSQB &S) {
    S.ChangeSQLText(AddSQLCondition(S.GetSQLText(), QStringLiteral("YEAR(z.data) >= :od_roku"), sjAnd));
    S.SetShowParams(true);
  });
  // As the program starts: the demo statement open.
  const QString Demo = CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb"));
  OpenThroughAction(Demo);
  ASSERT_TRUE(Frame->Vorantis1->Active());
  Driver->Script = [](TForm &F) {
    ASSERT_EQ(F.objectName(), QStringLiteral("ESQBParamsExecute"));
    TypeParameter(F, QStringLiteral("2000"));
    Key(F, Qt::Key_Return);
  };
  OpenThroughAction(Asking);
  ASSERT_EQ(Driver->Forms, 1);
  ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
  ASSERT_EQ(BoxTexts(), QStringList());
  ExpectServersSums();
  const std::map<QString, double> Before = GridAmountsByYear();
  const QByteArray Layout = Frame->SQB()->ExternalData().ToBytes();
  const QStringList Rows = DimensionNames(dgRow);
  const bool Flag = Frame->SQB()->GetPivotFlag();
  const QString Caption = MainForm.windowTitle();

  // F5, the dialog cancelled: nothing changes, nothing is said.
  Driver->Script = [](TForm &F) { Key(F, Qt::Key_Escape); };
  PressF5();
  EXPECT_EQ(Driver->Forms, 2);
  EXPECT_EQ(BoxTexts(), QStringList());
  ASSERT_TRUE(Frame->Vorantis1->Active());
  EXPECT_EQ(GridAmountsByYear(), Before);
  EXPECT_EQ(DimensionNames(dgRow), Rows);
  EXPECT_EQ(Frame->SQB()->ExternalData().ToBytes(), Layout);
  EXPECT_EQ(Frame->SQB()->GetPivotFlag(), Flag);
  EXPECT_EQ(MainForm.windowTitle(), Caption);

  // The demo statement opened next: its cube, named members and their hierarchy.
  Driver->Script = nullptr;
  OpenThroughAction(Demo);
  EXPECT_EQ(BoxTexts(), QStringList());
  EXPECT_EQ(Driver->Forms, 2);
  ASSERT_TRUE(Frame->Vorantis1->Active());
  ExpectServersSums();
  ASSERT_EQ(DimensionNames(dgRow), QStringList{QStringLiteral("Klient")});
  // The customers under their regions: the row tree's top members are the regions the
  // server names (no raw keys).
  ASSERT_FALSE(ServerRegions().isEmpty());
  EXPECT_EQ(TopRowMembers(), ServerRegions());
}

// Every way of opening a statement runs one road: a statement chosen in the recent menu
// (after one chosen in the open dialog) asks its parameter, builds its cube from the
// value typed and names itself in the caption; F5 after a pivot change builds the
// structure from the value typed then, never the one of the run before; the demo chosen
// in the recent menu again shows its named regions (issue 73, item 1).
TEST_F(FrameOnMariaDB, EveryWayOfOpeningAStatementRunsTheSameRoad) {
  const QString Asking = ChangedDemoStatement(Dir.filePath(QStringLiteral("parametr.sqb")), [](TSQB &S) {
    S.ChangeSQLText(AddSQLCondition(S.GetSQLText(), QStringLiteral("YEAR(z.data) >= :od_roku"), sjAnd));
    S.SetShowParams(true);
  });
  const QString Demo = CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb"));
  QString Typed;
  Driver->Script = [&](TForm &F) {
    ASSERT_EQ(F.objectName(), QStringLiteral("ESQBParamsExecute"));
    TypeParameter(F, Typed);
    Key(F, Qt::Key_Return);
  };
  Typed = QStringLiteral("2024");
  OpenThroughAction(Asking);
  ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
  OpenThroughAction(Demo);
  ASSERT_TRUE(Frame->Vorantis1->Active());
  ASSERT_EQ(Driver->Forms, 1);
  // The text of every structure query (its condition "0=1") the frame's query sends.
  QStringList Structures;
  TMySQLQuery *Query = Frame->Servant()->Query();
  ASSERT_TRUE(Query);
  Query->BeforeOpen = [&](TDataSet *) {
    if (const QString Text = QString::fromUtf8(Query->StatementText()); Text.contains(QStringLiteral("0=1")))
      Structures << Text;
  };
  const auto ClickRecent = [&](const QString &File) {
    for (int I = 0; I < RecentMenu.Count(); ++I)
      if (RecentMenu.Items(I)->Hint() == File) {
        RecentMenu.Items(I)->Click();
        QCoreApplication::sendPostedEvents();
        return;
      }
    ADD_FAILURE() << "not in the recent menu: " << File.toStdString();
  };

  // The recent menu: the parameter asked once, the cube of the years from 2025.
  Typed = QStringLiteral("2025");
  ClickRecent(Asking);
  EXPECT_EQ(Driver->Forms, 2);
  EXPECT_EQ(BoxTexts(), QStringList());
  ASSERT_TRUE(Frame->Vorantis1->Active());
  ExpectServersSums(2025);
  EXPECT_EQ(MainForm.windowTitle(), QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Asking));
  ASSERT_EQ(Structures.size(), 1);
  EXPECT_TRUE(Structures[0].contains(QStringLiteral("2025"))) << Structures[0].toStdString();

  // A pivot change (the structure is built again on F5), then F5 with another year.
  TPivotPanel *Page = Frame->Grid->PivotPanel(dgPage);
  ASSERT_FALSE(Page->Buttons().empty());
  Drag(Page->Buttons()[0], {20, 10}, Frame->Grid->PivotPanel(dgRow)->ButtonHost(), {10, 60});
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(Frame->SQB()->GetPivotFlag());
  Typed = QStringLiteral("2024");
  PressF5();
  EXPECT_EQ(Driver->Forms, 3);
  EXPECT_EQ(BoxTexts(), QStringList());
  ASSERT_TRUE(Frame->Vorantis1->Active());
  ExpectServersSums(2024);
  ASSERT_EQ(Structures.size(), 2);
  EXPECT_TRUE(Structures[1].contains(QStringLiteral("2024"))) << Structures[1].toStdString();
  EXPECT_FALSE(Structures[1].contains(QStringLiteral("2025"))) << Structures[1].toStdString();

  // The demo again from the recent menu: all years, the customers under their regions.
  ClickRecent(Demo);
  EXPECT_EQ(Driver->Forms, 3);
  EXPECT_EQ(BoxTexts(), QStringList());
  ASSERT_TRUE(Frame->Vorantis1->Active());
  ExpectServersSums();
  ASSERT_FALSE(ServerRegions().isEmpty());
  EXPECT_EQ(TopRowMembers(), ServerRegions());
  EXPECT_EQ(MainForm.windowTitle(), QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Demo));
  Query->BeforeOpen = nullptr;
}

// "Zapisz jako" from its toolbar button: the caption, the recent files and the next
// save ("Zapisz", Ctrl+S) name the new file; the old file stays as it was. A save as
// that fails keeps naming the file the statement is in (issue 73, item 2).
TEST_F(FrameOnMariaDB, SaveAsNamesTheNewFileInTheCaptionTheRecentFilesAndTheNextSave) {
  const QString Old = CopyOfDemoStatement(QStringLiteral("stary.sqb"));
  OpenThroughAction(Old);
  ASSERT_TRUE(Frame->Vorantis1->Active());
  const QByteArray OldBytes = FileBytes(Old);
  QWidget Host;
  auto *Layout = new QHBoxLayout(&Host);
  auto *SaveAs = new QToolButton(&Host);
  SaveAs->setDefaultAction(Frame->Servant()->SaveAsAction());
  Layout->addWidget(SaveAs);
  Host.addAction(Frame->Servant()->SaveAction());
  Frame->Servant()->SaveAction()->setShortcutContext(Qt::WindowShortcut);
  Host.show();
  const auto Caption = [&](const QString &File) {
    return QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, File);
  };
  const QString New = Dir.filePath(QStringLiteral("nowy.sqb"));
  Driver->FileName = New;
  GuiTest::Click(SaveAs, SaveAs->rect().center());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Frame->Servant()->GetFileName(), New);
  EXPECT_EQ(MainForm.windowTitle(), Caption(New));
  EXPECT_EQ(ApplicationTitle(), Caption(New));
  EXPECT_EQ(Frame->Servant()->RecentFiles()->Files(), (QStringList{New, Old}));
  EXPECT_EQ(Frame->JvMRUManager1->Files(), (QStringList{New, Old}));
  ASSERT_GE(RecentMenu.Count(), 1);
  EXPECT_EQ(RecentMenu.Items(0)->Hint(), New);
  EXPECT_TRUE(RecentMenu.Items(0)->Checked());

  // A pivot change, saved with Ctrl+S: into the new file, the old one untouched.
  TPivotPanel *Page = Frame->Grid->PivotPanel(dgPage);
  ASSERT_FALSE(Page->Buttons().empty());
  Drag(Page->Buttons()[0], {20, 10}, Frame->Grid->PivotPanel(dgRow)->ButtonHost(), {10, 60});
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(Frame->SQB()->GetPivotFlag());
  Host.activateWindow();
  QApplication::setActiveWindow(&Host);
  PressKey(&Host, Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(FileBytes(Old), OldBytes);
  TSQB Saved;
  Saved.LoadFromFile(New);
  EXPECT_EQ(Saved.ExternalData().ToBytes(), Frame->SQB()->ExternalData().ToBytes());
  EXPECT_EQ(Frame->SQB()->ExternalFileName(), Dir.filePath(QStringLiteral("nowy.vr")));

  // Into a folder that does not exist: the error, and everything still names nowy.sqb.
  Driver->FileName = Dir.filePath(QStringLiteral("brak/inny.sqb"));
  QString Error;
  try {
    Frame->Servant()->SaveAsAction()->Execute();
  } catch (const Exception &E) {
    Error = E.Message();
  }
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_EQ(Frame->Servant()->GetFileName(), New);
  EXPECT_EQ(MainForm.windowTitle(), Caption(New));
  EXPECT_EQ(Frame->Servant()->RecentFiles()->Files(), (QStringList{New, Old}));
}

// The server's order lines of a region (the top of the customers' chain) in a year.
QString RegionYearCount(TMySQLConnection *C, const QString &Region, const QString &Year) {
  return ServerRows(C, QStringLiteral("SELECT COUNT(*) FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie "
                                      "JOIN klienci k ON k.id = z.klient JOIN klienci c ON c.id = k.nadrzedny "
                                      "JOIN klienci n ON n.id = c.nadrzedny JOIN klienci r ON r.id = n.nadrzedny "
                                      "WHERE r.nazwa = '%1' AND YEAR(z.data) = %2")
                           .arg(Region, Year))
      .value(0);
}

// The frame's cube keeps its fact rows: a double click on a data cell and the source
// rows' drill of its context menu list the cell's order lines (issue 65, items 3 and 4).
TEST_F(FrameOnMariaDB, DoubleClickAndTheSourceRowsDrillListTheCellsOrderLines) {
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  TGridInfo *View = Frame->Grid->GridInfo();
  // The first region's row and the first year's amounts.
  int Row = -1, Col = -1;
  for (int R = 0; R < View->DataRowCount() && Row < 0; ++R)
    if (!View->GetRowNode(R)->IsTotal())
      Row = R;
  for (int C = 0; C < int(View->DataColumns().size()) && Col < 0; ++C)
    if (!View->GetColumnNode(C)->IsTotal())
      Col = C;
  ASSERT_GE(Row, 0);
  ASSERT_GE(Col, 0);
  const QString Count =
      RegionYearCount(Frame->SQLConnection1, View->GetRowNode(Row)->GetCaption(), View->GetColumnNode(Col)->GetCaption());
  ASSERT_GT(Count.toInt(), 1);
  TInternalGrid *Inner = Frame->Grid->InternalGrid();
  const QPoint Cell = DataCellCentre(Frame->Grid, Col, Row);
  const auto Listed = [&](const std::function<void()> &Do) {
    QString Label, Rows, Amount;
    WhenModal<TMyFactTableEditor>([&](TMyFactTableEditor &Form) {
      Label = Form.lbRecordCount->text();
      TDataSet *DS = Form.GetDataSet();
      Rows = DS ? QString::number(DS->RecordCount()) : QStringLiteral("no data set");
      Amount = DS && DS->FindField(QStringLiteral("kwota")) ? QStringLiteral("kwota") : QString();
      EXPECT_TRUE(Form.GL->ReadOnly());
      Form.SetModalResult(mrOk);
    });
    Do();
    QCoreApplication::sendPostedEvents();
    return QStringList{Label, Rows, Amount};
  };
  const QStringList Expected{QStringLiteral("Liczba pozycji = ") + Count, Count, QStringLiteral("kwota")};
  const double Before = GridAmountsByYear().at(QStringLiteral("Total"));
  EXPECT_EQ(Listed([&] { GuiTest::DoubleClick(Inner, Cell); }), Expected);
  EXPECT_EQ(GridAmountsByYear().at(QStringLiteral("Total")), Before);

  const auto Old = TPopupMenu::SetPopupHook([&](TPopupMenu &M, QPoint) {
    for (int I = 0; I < M.Items()->Count(); ++I)
      if (M.Items()->Items(I)->Caption() == u"Drąż dane z celki dla wymiarów"_qs) {
        EXPECT_TRUE(M.Items()->Items(I)->Enabled());
        M.Items()->Items(I)->Click();
      }
  });
  const TScopeExit Restore([&] { TPopupMenu::SetPopupHook(Old); });
  EXPECT_EQ(Listed([&] { GuiTest::Click(Inner, Cell, Qt::RightButton); }), Expected);
  EXPECT_EQ(BoxTexts(), QStringList());
}

// A frame made without the program's auxiliary forms (as here) takes the mouse over its
// cells, the chart's menu item and the tools' actions without them (issue 67).
TEST_F(FrameOnMariaDB, AFrameWithoutItsFormsTakesTheMouseAndTheCellTools) {
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  TInternalGrid *Inner = Frame->Grid->InternalGrid();
  const QPoint Cell = DataCellCentre(Frame->Grid, 0, 0);
  for (const QPoint At : {Cell - QPoint(3, 0), Cell}) {
    QMouseEvent Move = GuiTest::MouseEvent(QEvent::MouseMove, Inner, At, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Inner, &Move);
  }
  int Items = 0;
  const auto Old = TPopupMenu::SetPopupHook([&](TPopupMenu &M, QPoint) {
    for (int I = 0; I < M.Items()->Count(); ++I)
      if (M.Items()->Items(I)->Caption() == u"Pokaż diagram dystrybucji"_qs) {
        ++Items;
        M.Items()->Items(I)->Click();
      }
  });
  const TScopeExit Restore([&] { TPopupMenu::SetPopupHook(Old); });
  GuiTest::Click(Inner, Cell, Qt::RightButton);
  EXPECT_EQ(Items, 1);
  Frame->CellTools()->ShowCellMonitor();
  Frame->CellTools()->ShowVisualSettings();
  Frame->CellTools()->AlphaTimerTimer();
  EXPECT_FALSE(Frame->CellTools()->AlphaTimer().isActive());
  EXPECT_EQ(Driver->Forms, 0);
  EXPECT_EQ(BoxTexts(), QStringList());
}

// A value typed into a data cell of one order line reaches the cell (and the totals);
// a cell of several lines and a total take none (issue 65, item 4).
TEST_F(FrameOnMariaDB, ATypedValueReachesACellOfOneOrderLineOnly) {
  // One line of an order and the five lines of an order of another region or year.
  const QStringList Orders = ServerRows(
      Frame->SQLConnection1,
      QStringLiteral("SELECT MIN(p.id), z.id, CONCAT(r.id, '/', YEAR(z.data)) FROM zamowienia z "
                     "JOIN pozycje p ON p.zamowienie = z.id JOIN klienci k ON k.id = z.klient "
                     "JOIN klienci c ON c.id = k.nadrzedny JOIN klienci n ON n.id = c.nadrzedny "
                     "JOIN klienci r ON r.id = n.nadrzedny GROUP BY z.id, r.id, YEAR(z.data) ORDER BY z.id LIMIT 20"));
  ASSERT_FALSE(Orders.isEmpty());
  const QStringList One = Orders[0].split(u'|');
  QString Other;
  for (const QString &Row : Orders)
    if (Other.isEmpty() && Row.section(u'|', 2) != One[2])
      Other = Row.section(u'|', 1, 1);
  ASSERT_FALSE(Other.isEmpty());
  OpenThroughAction(ChangedDemoStatement(Dir.filePath(QStringLiteral("dwa.sqb")), [&](TSQB &S) {
    S.ChangeSQLText(AddSQLCondition(S.GetSQLText(), QStringLiteral("(p.id = %1 OR p.zamowienie = %2)").arg(One[0], Other),
                                    sjAnd));
  }));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  TGridInfo *View = Frame->Grid->GridInfo();
  struct TCell {
    int Row = -1, Col = -1;
  } Single, Many, Total;
  for (int R = 0; R < View->DataRowCount(); ++R)
    for (int C = 0; C < int(View->DataColumns().size()); ++C) {
      int Summary = -1;
      TFunction Fn;
      TSubFunction Sub;
      View->GetColumnSummary(C, Summary, Fn, Sub);
      if (Summary != 0)
        continue;
      const int Lines = View->CellFactRowsAt(R, C)->Count();
      if (Lines == 0)
        continue;
      TCell &Kind = View->GetRowNode(R)->IsTotal() || View->GetColumnNode(C)->IsTotal() ? Total
                    : Lines == 1                                                          ? Single
                                                                                          : Many;
      if (Kind.Row < 0)
        Kind = {R, C};
    }
  ASSERT_GE(Single.Row, 0);
  ASSERT_GE(Many.Row, 0);
  ASSERT_GE(Total.Row, 0);
  const auto Value = [&](const TCell &C) {
    double V = NAN;
    Frame->Grid->GetCellValue(View->GetRowNode(C.Row), View->GetColumnNode(C.Col), 0, stSum, sstValue, V);
    return V;
  };
  TInternalGrid *Inner = Frame->Grid->InternalGrid();
  Frame->activateWindow();
  QApplication::setActiveWindow(Frame.get());
  Inner->setFocus();
  const double Grand = GridAmountsByYear().at(QStringLiteral("Total"));
  const struct {
    const char *Name;
    TCell Cell;
    bool Takes;
  } Cases[] = {{"one line", Single, true}, {"several lines", Many, false}, {"a total", Total, false}};
  double Added = 0;
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const double Old = Value(C.Cell);
    int Col = C.Cell.Col, Row = C.Cell.Row;
    Inner->DataToGrid(Col, Row);
    Inner->SetTopRow(Row);
    Inner->SetLeftCol(Col);
    GuiTest::Click(Inner, DataCellCentre(Frame->Grid, C.Cell.Col, C.Cell.Row));
    ASSERT_EQ(Inner->Col(), Col);
    ASSERT_EQ(Inner->Row(), Row);
    // The grid or, when the click was on the current cell, its editor has the keys.
    ASSERT_TRUE(Inner->hasFocus() || Inner->isAncestorOf(QApplication::focusWidget()));
    // Key by key as a user types: the first opens the editor.
    for (const QChar Digit : QStringLiteral("777")) {
      Type(*Frame, QString(Digit));
      QApplication::processEvents();
    }
    Key(*Frame, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Inner->EditorOpen());
    EXPECT_EQ(Value(C.Cell), C.Takes ? 777 : Old);
    if (C.Takes)
      Added += 777 - Old;
  }
  EXPECT_NEAR(GridAmountsByYear().at(QStringLiteral("Total")), Grand + Added, 0.005);
  EXPECT_EQ(BoxTexts(), QStringList());
}

// A statement whose table is missing, opened and refreshed on a connected frame: one box
// each time, the statement's error with the server's message (issue 65, item 8).
TEST_F(FrameOnMariaDB, AStatementOverAMissingTableGivesOneBoxWithTheServersMessage) {
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  const QString Missing = ChangedDemoStatement(Dir.filePath(QStringLiteral("brak.sqb")), [](TSQB &S) {
    S.ChangeSQLText(S.GetSQLText().replace(QStringLiteral("pozycje p"), QStringLiteral("pozycje_usuniete p")));
  });
  const auto Boxes = [&](const std::function<void()> &Do) {
    Driver->Boxes.clear();
    Do();
    QCoreApplication::sendPostedEvents();
    return BoxTexts();
  };
  for (const auto &[Name, Do] : {std::pair<const char *, std::function<void()>>{"open", [&] { OpenThroughAction(Missing); }},
                                {"refresh", [&] { Frame->Servant()->RefreshAction()->Execute(); }}}) {
    SCOPED_TRACE(Name);
    const QStringList Shown = Boxes(Do);
    ASSERT_EQ(Shown.size(), 1) << Shown.join(u"\n---\n"_qs).toStdString();
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("Błąd przetwarzania SQB"))) << Shown[0].toStdString();
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("pozycje_usuniete"))) << Shown[0].toStdString();
    EXPECT_FALSE(Frame->Vorantis1->Active());
  }
}

// A refresh after the server dropped the session: the read connects again and the
// cube comes at once, on a new session, with nothing to report.
TEST_F(FrameOnMariaDB, RefreshAfterTheConnectionWasKilledReconnectsAtOnce) {
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  const QString Id = ServerRows(Frame->SQLConnection1, QStringLiteral("SELECT CONNECTION_ID()")).value(0);
  TComponent Owner;
  TMySQLConnection *Root = TTestServer::Get().NewConnection(&Owner);
  Root->Open();
  Root->ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(Id));
  Driver->Boxes.clear();
  Frame->Servant()->RefreshAction()->Execute();
  ASSERT_TRUE(Frame->Vorantis1->Active()) << BoxTexts().join(u'\n').toStdString();
  ExpectServersSums();
  EXPECT_NE(ServerRows(Frame->SQLConnection1, QStringLiteral("SELECT CONNECTION_ID()")).value(0), Id);
  EXPECT_EQ(BoxTexts(), QStringList());
}

// The server's stored form of a password for mysql_native_password, so the password
// itself is never part of a statement (nor of a server log).
QString NativePasswordHash(const QString &Password) {
  const QByteArray Once = QCryptographicHash::hash(Password.toUtf8(), QCryptographicHash::Sha1);
  return QStringLiteral("*") +
         QString::fromLatin1(QCryptographicHash::hash(Once, QCryptographicHash::Sha1).toHex().toUpper());
}

// Files under Root changed since Since that hold Needle.
QStringList FilesHolding(const QString &Root, const QDateTime &Since, const QString &Needle) {
  QStringList Found;
  for (QDirIterator It(Root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); It.hasNext();) {
    const QFileInfo Info(It.next());
    if (Info.lastModified() < Since || Info.size() > (64 << 20))
      continue;
    QFile F(Info.filePath());
    if (F.open(QIODevice::ReadOnly) && F.readAll().contains(Needle.toUtf8()))
      Found << Info.filePath();
  }
  return Found;
}

TEST_F(FrameOnMariaDB, ChosenConnectionGivesTheStatusTextAndTheCaption) {
  WriteConnections({{QStringLiteral("demo"), Database, QStringLiteral("root")},
                    {QStringLiteral("druga"), QStringLiteral("kt_druga"), QStringLiteral("root")}});
  // Keys pressed in the choice (Escape: cancelled), with or without a statement open.
  const struct {
    const char *Name;
    std::vector<int> Keys;
    bool Statement;
    QString Status, Caption;
  } Cases[] = {
      {"second chosen", {Qt::Key_Down, Qt::Key_Return}, false, QStringLiteral("Baza danych: druga - kt_druga"),
       QStringLiteral("Morvex - Baza: \"kt_druga\"")},
      {"cancelled", {Qt::Key_Escape}, false, QStringLiteral("Baza danych: druga - kt_druga"),
       QStringLiteral("Morvex - Baza: \"kt_druga\"")},
      {"first chosen again", {Qt::Key_Up, Qt::Key_Return}, false,
       QStringLiteral("Baza danych: demo - %1").arg(Database), QStringLiteral("Morvex - Baza: \"%1\"").arg(Database)},
      {"first with a statement", {Qt::Key_Return}, true, QStringLiteral("Baza danych: demo - %1").arg(Database),
       QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Dir.filePath(QStringLiteral("sprzedaz.sqb")))},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Statement)
      OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
    Driver->Forms = 0;
    Driver->Script = [&](TForm &F) {
      EXPECT_EQ(F.objectName(), QStringLiteral("ERadioChoice"));
      for (int K : C.Keys)
        Key(F, K);
    };
    Frame->ChooseConnection();
    Driver->Script = nullptr;
    EXPECT_EQ(Driver->Forms, 1);
    EXPECT_EQ(Frame->SBPanel1->text(), C.Status);
    EXPECT_EQ(MainForm.windowTitle(), C.Caption);
    EXPECT_EQ(ApplicationTitle(), C.Caption);
    EXPECT_EQ(Frame->CaptionText(), C.Caption);
  }
  EXPECT_TRUE(Frame->Vorantis1->Active());
  EXPECT_EQ(BoxTexts(), QStringList());
}

TEST_F(FrameOnMariaDB, PasswordAccountLogsInBeforeTheDatabaseChoiceAndKeepsItsCharacterSet) {
  const QDateTime Start = QDateTime::currentDateTime().addSecs(-1);
  const QString User = QStringLiteral("kt_frame_%1").arg(getpid());
  const QString Password = QStringLiteral("Fr4me-%1-sekret").arg(QDateTime::currentMSecsSinceEpoch());
  const QString Wrong = Password + QStringLiteral("x");
  TComponent Owner;
  TMySQLConnection *Root = TTestServer::Get().NewConnection(&Owner);
  Root->Open();
  Root->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User));
  Root->ExecSQL(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY PASSWORD '%2'")
                    .arg(User, NativePasswordHash(Password)));
  Root->ExecSQL(QStringLiteral("GRANT SELECT ON %1.* TO '%2'@'localhost'").arg(Database, User));
  Root->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.IReg (id INT PRIMARY KEY)").arg(Database));
  const TScopeExit DropUser([&] { Root->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User)); });
  WriteConnections({{QStringLiteral("demo"), Database, QStringLiteral("root")},
                    {QStringLiteral("konto"), QStringLiteral("*"), User}});
  // Connected as root first (a statement open), then the account chosen.
  OpenThroughAction(CopyOfDemoStatement(QStringLiteral("sprzedaz.sqb")));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  InstallLoginDialogHook();
  const TScopeExit NoHook([] { SetLoginHook(nullptr); });
  QStringList Asked;
  QString Typed = Password;
  Driver->Script = [&](TForm &F) {
    if (auto *Edit = F.findChild<QLineEdit *>(QStringLiteral("edPassword"))) {
      Asked << QStringLiteral("login ") + F.findChild<QLineEdit *>(QStringLiteral("edUser"))->text();
      Edit->setFocus();
      Type(F, Typed);
      Key(F, Qt::Key_Return);
      return;
    }
    Asked << QStringLiteral("choice ") + F.windowTitle();
    Key(F, Qt::Key_Down);
    Key(F, Qt::Key_Return);
  };
  Frame->ChooseConnection();
  ASSERT_EQ(Asked.size(), 3) << Asked.join(u", ").toStdString();
  EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("choice ")));
  EXPECT_EQ(Asked[1], QStringLiteral("login ") + User);
  EXPECT_TRUE(Asked[2].startsWith(QStringLiteral("choice ")));
  EXPECT_EQ(BoxTexts(), QStringList());
  ASSERT_TRUE(Frame->SQLConnection1->Connected());
  EXPECT_EQ(ServerRows(Frame->SQLConnection1, QStringLiteral("SELECT CURRENT_USER(), DATABASE()")),
            QStringList{User + QStringLiteral("@localhost|") + Database});
  EXPECT_EQ(Frame->SBPanel1->text(), QStringLiteral("Baza danych: konto - %1").arg(Database));
  EXPECT_EQ(RememberedDatabase(Frame->SQLConnection1), Database);

  // The connections file asks for utf8mb4; the frame's connection is cp1250 after
  // every connect, also after a statement that changed it and a reconnect.
  const QString CharacterSet = QStringLiteral("SELECT @@character_set_connection, @@character_set_results");
  EXPECT_EQ(ServerRows(Frame->SQLConnection1, CharacterSet), QStringList{QStringLiteral("cp1250|cp1250")});
  Frame->SQLConnection1->ExecSQL(QStringLiteral("SET NAMES utf8mb4"));
  Frame->SQLConnection1->Close();
  Frame->SQLConnection1->Open();
  EXPECT_EQ(ServerRows(Frame->SQLConnection1, CharacterSet), QStringList{QStringLiteral("cp1250|cp1250")});
  EXPECT_EQ(Asked.size(), 3) << "the reconnect uses the password kept in memory";

  // The connection applied again with a wrong password: named failure, closed.
  Asked.clear();
  Typed = Wrong;
  Frame->SQLConnection1->Password.clear();
  Frame->ApplyConnection(QStringLiteral("konto"));
  EXPECT_EQ(Asked, QStringList{QStringLiteral("login ") + User});
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Logowanie nie powiodło się\r\nSpróbuj później")});
  EXPECT_FALSE(Frame->SQLConnection1->Connected());

  // Neither password is in a file the run wrote, a message or the parameters.
  for (const QString &Secret : {Password, Wrong}) {
    for (const QString &Root : {Dir.path(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                QDir::tempPath(), QDir::currentPath()})
      EXPECT_EQ(FilesHolding(Root, Start, Secret), QStringList()) << Root.toStdString();
    EXPECT_FALSE(BoxTexts().join(u'\n').contains(Secret));
    EXPECT_FALSE(Frame->SQLConnection1->Params().Text().contains(Secret));
  }
}

} // namespace
