#pragma once
// The whole program on the test server, offscreen, shared by the program's tests: a
// password account and a connections file naming it and root, the demo statement in a
// folder of the run; the program started as main() starts it, the connection chosen
// with keys and the password typed into the login dialog.

#include "app/DemoTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "app/MainFormQX.h"
#include "app/ProgramStart.h"
#include "framework/core/JStartup.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/ActionList.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <tuple>

class ProgramOnMariaDB : public DemoFixture {
protected:
  static inline const QString Password = QStringLiteral("Tajne-Haslo-7319");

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
    using namespace GuiTest;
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
  GuiTest::TDriverScope Driver;
  QStringList Forms;
  std::unique_ptr<TMainFRMQX> Main;
};

