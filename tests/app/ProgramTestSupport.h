#pragma once
// The whole program offscreen over the test server, shared by the program's tests: a
// folder holding the application tables, a connections file (root's "demo" and a
// password account "konto" that asks for its password), the demo statement; the
// program started as main() starts it, its dialogs answered by keys.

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


inline const QString Password = QStringLiteral("Tajne-Haslo-7319");

// The grid's grand total of the first summary; False when the grid shows none.
inline bool GrandTotal(TVorantisGrid *Grid, double &Value) {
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

class WholeProgramFixture : public DemoFixture {
protected:
  void SetUp() override {
    DemoFixture::SetUp();
    if (IsSkipped())
      return;
    ASSERT_TRUE(Folder.isValid());
    FillDemoDatabase(Database, Lines);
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
    ASSERT_NO_FATAL_FAILURE(WriteConnections());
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

  // The connections file. The password account asks for its password; root has none.
  // With OwnDatabase set, "awaria" (root on the tests' second server, which a test may
  // kill) comes first.
  void WriteConnections() {
    QFile Ini(Folder.filePath(u"dbxconnections.ini"_qs));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    std::vector<std::tuple<QString, QString, QString, QString, QString>> Entries;
    if (!OwnDatabase.isEmpty())
      Entries.emplace_back(u"awaria"_qs, TTestServer::Own().Socket, OwnDatabase, u"root"_qs, u"0"_qs);
    Entries.emplace_back(u"demo"_qs, TTestServer::Get().Socket, Database, u"root"_qs, u"0"_qs);
    Entries.emplace_back(u"konto"_qs, TTestServer::Get().Socket, Database, User, u"1"_qs);
    for (const auto &[Name, Socket, Base, Account, Prompt] : Entries)
      Ini.write(QStringLiteral("[%1]\nDriverName=MySQL\nUnixSocket=%2\nDatabase=%3\nUser_Name=%4\nLoginPrompt=%5\n\n")
                    .arg(Name, Socket, Base, Account, Prompt)
                    .toUtf8());
  }

  // The connection choice takes the last connection by keys; the login dialog gets
  // the password typed.
  void AnswerDialogs() {
    Driver->Script = [this](TForm &Form) {
      Forms << Form.objectName();
      if (Form.objectName() == u"ELoginDialog"_qs) {
        auto *Edit = Form.findChild<QLineEdit *>(u"edPassword"_qs);
        ASSERT_NE(Edit, nullptr);
        Edit->setFocus();
        GuiTest::Type(Form, Password);
      } else {
        // The connection choice: the last connection ("konto"), by keys.
        GuiTest::Key(Form, Qt::Key_End);
      }
      GuiTest::Key(Form, Qt::Key_Return);
    };
  }

  void Start() {
    InstallProgramUnits();
    TProgramOptions Options = StartOptions;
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

  // Order lines of the demo database; the start's connection and statement (empty: the
  // choice dialog, no statement).
  int Lines = DemoLines;
  TProgramOptions StartOptions;
  QString OwnDatabase;
  QTemporaryDir Folder;
  QString OldDir;
  QString User;
  QString Statement;
  TComponent Owner;
  TMySQLConnection *Root = nullptr;
  GuiTest::TDriverScope Driver;
  QStringList Forms;
  std::unique_ptr<TMainFRMQX> Main;
};

