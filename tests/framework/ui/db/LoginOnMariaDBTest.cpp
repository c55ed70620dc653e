// A login typed into the login dialog, asked by a connection that opens: the password,
// made at random for this run, reaches the server only as the client library's
// scramble, and is in no file and no message of the run.

#include "TestServer.h"
#include "framework/ui/UiTestSupport.h"

#include "framework/ui/Jdblogdlg.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <random>

using namespace GuiTest;

namespace {

QString RandomPassword() {
  static const char Alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device Device;
  QString P;
  for (int I = 0; I < 24; ++I)
    P += QLatin1Char(Alphabet[Device() % (sizeof(Alphabet) - 1)]);
  return P;
}

// The server's stored form of a password for mysql_native_password, so the password
// itself is never part of a statement.
QString NativePasswordHash(const QString &Password) {
  const QByteArray Once = QCryptographicHash::hash(Password.toUtf8(), QCryptographicHash::Sha1);
  return QStringLiteral("*") + QString::fromLatin1(QCryptographicHash::hash(Once, QCryptographicHash::Sha1).toHex().toUpper());
}

// Files under Root changed since Since that hold Needle (as UTF-8 or UTF-16).
QStringList FilesHolding(const QString &Root, const QDateTime &Since, const QString &Needle) {
  QStringList Found;
  if (Root.isEmpty())
    return Found;
  const QByteArray Utf8 = Needle.toUtf8();
  const QByteArray Utf16(reinterpret_cast<const char *>(Needle.utf16()), Needle.size() * 2);
  for (QDirIterator It(Root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); It.hasNext();) {
    const QFileInfo Info(It.next());
    if (Info.lastModified() < Since || Info.size() > (256 << 20))
      continue;
    QFile F(Info.filePath());
    if (!F.open(QIODevice::ReadOnly))
      continue;
    const QByteArray Bytes = F.readAll();
    if (Bytes.contains(Utf8) || Bytes.contains(Utf16))
      Found << Info.filePath();
  }
  return Found;
}

class LoginOnMariaDB : public UiFixture {};

} // namespace

TEST_F(LoginOnMariaDB, PasswordTypedByKeysOpensTheConnection) {
  const QDateTime Start = QDateTime::currentDateTime().addSecs(-1);
  const QString User = QStringLiteral("kt_login_%1").arg(getpid());
  const QString Password = RandomPassword(), Wrong = RandomPassword();
  TComponent Owner;
  TMySQLConnection *Root = TTestServer::Connect(&Owner);
  Root->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User));
  Root->ExecSQL(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY PASSWORD '%2'").arg(User, NativePasswordHash(Password)));
  Root->ExecSQL(QStringLiteral("GRANT SELECT ON %1.* TO '%2'@'localhost'").arg(TTestServer::DatabaseName(), User));
  const TScopeExit DropUser([&] { Root->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User)); });

  InstallLoginDialogHook();
  const TScopeExit NoHook([] { SetLoginHook(nullptr); });
  TDriverScope Driver;
  int Asked = 0;
  Driver->Script = [&](TForm &F) {
    ++Asked;
    EXPECT_EQ(Child<QLabel>(F, "lblDatabase")->text(), QStringLiteral("Baza danych: ") + TTestServer::DatabaseName());
    Type(F, Asked == 1 ? Wrong : Password); // the user name is the connection's: the password edit has the keyboard
    Key(F, Qt::Key_Return);
  };
  TMySQLConnection *Conn = TTestServer::Get().NewConnection(&Owner);
  Conn->UserName = User;
  Conn->DatabaseName = TTestServer::DatabaseName();
  Conn->LoginPrompt = true;
  try {
    Conn->Open();
    ADD_FAILURE() << "a wrong password connects";
  } catch (const Exception &E) {
    EXPECT_FALSE(E.Message().contains(Wrong));
    EXPECT_TRUE(E.Message().contains(User)) << "the refusal names the user";
  }
  EXPECT_FALSE(Conn->ErrorText().contains(Wrong));
  ASSERT_NO_THROW(Conn->Open());
  EXPECT_EQ(Asked, 2);
  TMySQLQuery *Q = NewQuery(&Owner, Conn, QString(), QStringLiteral("SELECT CURRENT_USER()"));
  Q->Open();
  EXPECT_EQ(Q->Fields()[0]->AsString(), User + QStringLiteral("@localhost"));
  EXPECT_TRUE(Driver->Boxes.empty());

  // The search finds what is there ...
  QTemporaryDir Probe;
  QFile Canary(Probe.filePath(QStringLiteral("canary")));
  ASSERT_TRUE(Canary.open(QIODevice::WriteOnly));
  Canary.write(QByteArray("x") + User.toUtf8());
  Canary.close();
  EXPECT_EQ(FilesHolding(Probe.path(), Start, User), QStringList{Canary.fileName()});
  // ... and nothing the run wrote holds either password: the server's folder, the working
  // folder, the settings and the temporary files.
  for (const QString &Root : {TTestServer::Get().Dir, QDir::currentPath(),
                              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                              QDir::tempPath()})
    for (const QString &Secret : {Password, Wrong})
      EXPECT_EQ(FilesHolding(Root, Start, Secret), QStringList()) << Root.toStdString();
}
