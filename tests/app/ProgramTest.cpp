// The whole program on the test server, offscreen: started as main() starts it, the
// connection of a password account chosen with keys and logged in through the login
// dialog, the demo statement opened through the open action, the cube's grand total
// against the server's sum, the connection tab, the grid file saved and loaded after a
// fresh start, and the password in no file, setting or message of the run.

#include "app/DemoTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "app/MainFormQX.h"
#include "app/ProgramStart.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "framework/core/JStartup.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/ActionList.h"
#include "platform/rtl/Scope.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>

using namespace GuiTest;

namespace {

const QString Password = QStringLiteral("Tajne-Haslo-7319");

// The grid's grand total of the first summary; False when the grid shows none.
bool GrandTotal(TVorantisGrid *Grid, double &Value) {
  TGridInfo *View = Grid->GridInfo();
  const TLabelNode *Row = nullptr;
  const TLabelNode *Col = nullptr;
  for (int R = 0; R < View->DataRowCount(); ++R)
    if (const TLabelNode *N = View->GetRowNode(R); N && N->IsTotal() && !N->Parent())
      Row = N;
  for (int C = 0; C < int(View->DataColumns().size()); ++C)
    if (const TLabelNode *N = View->GetColumnNode(C); N && N->IsTotal() && !N->Parent())
      Col = N;
  return Row && Col && Grid->GetCellValue(Row, Col, 0, stSum, sstValue, Value);
}

class ProgramOnMariaDB : public DemoFixture {
protected:
  void SetUp() override {
    DemoFixture::SetUp();
    if (IsSkipped())
      return;
    ASSERT_TRUE(Folder.isValid());
    FillDemoDatabase(Database);
    User = QStringLiteral("kt_konto_%1").arg(getpid());
    Root = TTestServer::Get().NewConnection(&Owner);
    Root->Open();
    // The server's stored form of the password: the password itself is in no statement.
    const QByteArray Once = QCryptographicHash::hash(Password.toUtf8(), QCryptographicHash::Sha1);
    const QString Hash =
        u'*' + QString::fromLatin1(QCryptographicHash::hash(Once, QCryptographicHash::Sha1).toHex().toUpper());
    Root->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User));
    Root->ExecSQL(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY PASSWORD '%2'").arg(User, Hash));
    Root->ExecSQL(QStringLiteral("GRANT ALL ON %1.* TO '%2'@'localhost'").arg(Database, User));
    OldDir = QDir::currentPath();
    QDir::setCurrent(Folder.path());
    for (const char *Name : {"cores.cds", "Images.xml"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(KELMO_DATA_DIR "/") + QLatin1String(Name), Folder.filePath(QLatin1String(Name))));
    QFile Ini(Folder.filePath(u"dbxconnections.ini"_qs));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
    // The password account asks for its password; root has none.
    for (const auto &[Name, Account, Prompt] : {std::tuple{u"demo"_qs, u"root"_qs, u"0"_qs}, {u"konto"_qs, User, u"1"_qs}})
      Ini.write(QStringLiteral("[%1]\nDriverName=MySQL\nUnixSocket=%2\nDatabase=%3\nUser_Name=%4\nLoginPrompt=%5\n\n")
                    .arg(Name, TTestServer::Get().Socket, Database, Account, Prompt)
                    .toUtf8());
    Ini.close();
    Statement = Folder.filePath(u"sprzedaz.sqb"_qs);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("KELMO_SOURCE_DIR") + u"/tools/demo/sprzedaz.sqb"_qs, Statement));
    QFile(Statement).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    AnswerDialogs();
  }
  void TearDown() override {
    Main.reset();
    FinalizeUnits();
    SetConnectionsFileName(QString());
    if (!OldDir.isEmpty())
      QDir::setCurrent(OldDir);
    if (Root)
      Root->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User));
    DemoFixture::TearDown();
  }

  // The connection choice takes the second connection by keys; the login dialog gets
  // the password typed.
  void AnswerDialogs() {
    Driver->Script = [this](TForm &Form) {
      Forms << Form.objectName();
      if (Form.objectName() == u"ELoginDialog"_qs) {
        auto *Edit = Form.findChild<QLineEdit *>(u"edPassword"_qs);
        ASSERT_NE(Edit, nullptr);
        Edit->setFocus();
        Type(Form, Password);
      } else {
        // The connection choice: the second connection, by keys.
        Key(Form, Qt::Key_End);
      }
      Key(Form, Qt::Key_Return);
    };
  }

  void Start() {
    InstallProgramUnits();
    TProgramOptions Options;
    Options.ConnectionsFile = Folder.filePath(u"dbxconnections.ini"_qs);
    Main = StartProgram(Options);
    // The connection is asked once the window is up.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
  }
  void Restart() {
    Main.reset();
    FinalizeUnits();
    Start();
  }

  // Files of the run (the test's folder and the user's settings) holding the password.
  QStringList PasswordHolders() const {
    QStringList Found;
    const QByteArray Utf8 = Password.toUtf8();
    const QByteArray Utf16(reinterpret_cast<const char *>(Password.utf16()), Password.size() * 2);
    const QString Settings = QFileInfo(QSettings().fileName()).absolutePath();
    for (const QString &Root : {Folder.path(), Settings}) {
      for (QDirIterator It(Root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); It.hasNext();) {
        QFile F(It.next());
        if (F.open(QIODevice::ReadOnly)) {
          const QByteArray Bytes = F.readAll();
          if (Bytes.contains(Utf8) || Bytes.contains(Utf16))
            Found << F.fileName();
        }
      }
    }
    return Found;
  }

  QTemporaryDir Folder;
  QString OldDir;
  QString User;
  QString Statement;
  TComponent Owner;
  TMySQLConnection *Root = nullptr;
  TDriverScope Driver;
  QStringList Forms;
  std::unique_ptr<TMainFRMQX> Main;
};

} // namespace

TEST_F(ProgramOnMariaDB, FromTheStartToTheCubeAndItsGridFileAfterAFreshStart) {
  Start();
  TFRVRGrid *Frame = Main->Frame();
  ASSERT_EQ(Forms.size(), 1);
  EXPECT_EQ(Frame->SQLConnection1->ConnectionName(), u"konto"_qs);
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Morvex - Baza: \"%1\"").arg(Database));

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
  EXPECT_EQ(QGuiApplication::applicationDisplayName(),
            QStringLiteral("Morvex - Baza: \"%1\" [%2]").arg(Database, Statement));
  TActionList::UpdateAllActionLists();
  for (TAction *A : {Main->Action_CloseCube, Main->Action_SaveGridDataToFile, Main->Action_ExportToPDF})
    EXPECT_TRUE(A->Enabled()) << A->objectName().toStdString();

  // The connection tab: the choice again, then the grid's tab back.
  const qsizetype Asked = Forms.size();
  Driver->Script = [this](TForm &Form) {
    Forms << Form.objectName();
    Key(Form, Qt::Key_Escape);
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
