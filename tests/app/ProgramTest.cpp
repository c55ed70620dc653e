// The whole program on the test server, offscreen: started as main() starts it, the
// connection of a password account chosen with keys and logged in through the login
// dialog, the demo statement opened through the open action, the cube's grand total
// against the server's sum, the connection tab, the grid file saved and loaded after a
// fresh start, and the password in no file, setting or message of the run.

#include "app/ProgramTestSupport.h"

#include "platform/gui/AppScreen.h"

namespace {

class ProgramOnMariaDB : public WholeProgramFixture {};

} // namespace

TEST_F(ProgramOnMariaDB, FromTheStartToTheCubeAndItsGridFileAfterAFreshStart) {
  Start();
  TFRVRGrid *Frame = Main->Frame();
  ASSERT_EQ(Forms.size(), 1);
  EXPECT_EQ(Frame->SQLConnection1->ConnectionName(), u"konto"_qs);
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("Morvex - Baza: \"%1\"").arg(Database));

  // No statement: the ready actions are off.
  TActionList::UpdateAllActionLists();
  EXPECT_FALSE(Main->Action_CloseCube->Enabled());
  EXPECT_TRUE(Main->ActionOpenSQB->Enabled());

  // The demo statement through the open action; the password asked when connecting.
  Driver->FileName = Statement;
  Main->ActionOpenSQB->Execute();
  QCoreApplication::sendPostedEvents();
  QStringList Texts;
  for (const TModalBox &Box : Driver->Boxes)
    Texts << Box.Text;
  EXPECT_EQ(Texts, QStringList());
  EXPECT_EQ(Driver->FileDialogs.size(), 1u);
  EXPECT_EQ(Forms, (QStringList{Forms.value(0), u"ELoginDialog"_qs}));
  ASSERT_TRUE(Frame->Vorantis1->Active());
  EXPECT_TRUE(Frame->SQLConnection1->Connected());
  EXPECT_EQ(Frame->SQLConnection1->UserName, User);
  const QStringList Server = ServerRows(Root, QStringLiteral("SELECT CAST(SUM(kwota) AS CHAR) FROM %1.pozycje").arg(Database));
  ASSERT_EQ(Server.size(), 1);
  double Total = 0;
  ASSERT_TRUE(GrandTotal(Frame->Grid, Total));
  EXPECT_NEAR(Total, Server[0].toDouble(), 0.005);
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Statement));
  TActionList::UpdateAllActionLists();
  for (TAction *A : {Main->Action_CloseCube, Main->Action_SaveGridDataToFile, Main->Action_ExportToPDF})
    EXPECT_TRUE(A->Enabled()) << A->objectName().toStdString();

  // The connection tab: the choice again, then the grid's tab back.
  const qsizetype Asked = Forms.size();
  Driver->Script = [this](TForm &Form) {
    Forms << Form.objectName();
    GuiTest::Key(Form, Qt::Key_Escape);
  };
  Main->JvTabBar1->setCurrentIndex(2);
  EXPECT_EQ(Forms.size(), Asked + 1);
  EXPECT_EQ(Main->JvTabBar1->currentIndex(), 0);
  EXPECT_EQ(Frame->SQLConnection1->ConnectionName(), u"konto"_qs);

  // The grid with its data into a file; loaded after a fresh start, without a connection.
  const QString GridFile = Folder.filePath(u"siatka.vrd"_qs);
  Driver->FileName = GridFile;
  Main->Action_SaveGridDataToFile->Execute();
  ASSERT_TRUE(QFileInfo(GridFile).size() > 0) << GridFile.toStdString();
  AnswerDialogs();
  Restart();
  Frame = Main->Frame();
  EXPECT_EQ(Forms.size(), Asked + 2) << "the choice at the fresh start";
  EXPECT_FALSE(Frame->Vorantis1->Active());
  // The grid's file actions need a statement: opened again, then the grid file loaded.
  Driver->FileName = Statement;
  Main->ActionOpenSQB->Execute();
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(Frame->Vorantis1->Active());
  TActionList::UpdateAllActionLists();
  ASSERT_TRUE(Main->Action_LoadGridDataFromFile->Enabled());
  Frame->Vorantis1->SetActive(false);
  Driver->FileName = GridFile;
  Main->Action_LoadGridDataFromFile->Execute();
  double Loaded = 0;
  ASSERT_TRUE(GrandTotal(Frame->Grid, Loaded));
  EXPECT_NEAR(Loaded, Total, 0.005);

  // The password is in no file, setting or message of the run.
  EXPECT_EQ(PasswordHolders(), QStringList());
  for (const TModalBox &Box : Driver->Boxes)
    EXPECT_FALSE(Box.Text.contains(Password)) << Box.Text.toStdString();
}
