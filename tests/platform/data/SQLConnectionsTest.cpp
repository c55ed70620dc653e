// The connections and drivers files: looked up in the user's folder before
// the system's, every key taken, a Password key refused with a warning that
// never shows the value, the one driver by name, and the login hook asked
// before anything connects.

#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folders are made first because each test starts from an empty root. The ASSERT returns from
// this helper alone, so a test goes on after a failed write and then fails on its own checks.
void WriteFile(const QString &Path, const QByteArray &Text) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Text);
}

// The user's and the system's configuration folders under a temporary one.
class ConnectionFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    // The old values are read before they are overwritten. A variable that was not set comes back
    // empty, and TearDown then sets it to empty, which the XDG rules treat like unset.
    OldHome = qgetenv("XDG_CONFIG_HOME");
    OldDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", User().toUtf8());
    qputenv("XDG_CONFIG_DIRS", System().toUtf8());
    // Both names are process-wide; one left over from an earlier test would win over the folder
    // lookup that these tests rely on.
    SetConnectionsFileName(QString());
    SetDriversFileName(QString());
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", OldHome);
    qputenv("XDG_CONFIG_DIRS", OldDirs);
    SetConnectionsFileName(QString());
    SetDriversFileName(QString());
  }
  QString User() const { return Root.path() + u"/user"_qs; }
  QString System() const { return Root.path() + u"/etc"_qs; }

  QTemporaryDir Root;
  QByteArray OldHome, OldDirs;
};

// Two connections with CRLF line ends: the first fills each property the tests read and adds a
// Password, the second names a driver that is not MySQL and must be refused.
const QByteArray Full = "[Sprzedaz]\r\n"
                        "DriverName=mysql\r\n"
                        "HostName=db.example.pl\r\n"
                        "Port=3307\r\n"
                        "UnixSocket=/run/mysqld/x.sock\r\n"
                        "Database=hurtownia\r\n"
                        "User_Name=Józef\r\n"
                        "LoginPrompt=0\r\n"
                        "CharacterSet=utf8mb4\r\n"
                        "Password=tajne-haslo-123\r\n"
                        "\r\n[Inny]\r\nDriverName=Other\r\nHostName=h\r\n";

// The lookup is made again on each call, not remembered: the system's file answers first, the
// user's takes over as soon as it exists, and a name set by hand beats both.
TEST_F(ConnectionFiles, UsersFolderWinsOverTheSystems) {
  WriteFile(System() + u"/Quistra/dbxconnections.ini"_qs, "[Systemowy]\nHostName=s\n");
  EXPECT_EQ(ConnectionsFileName(), System() + u"/Quistra/dbxconnections.ini"_qs);
  EXPECT_EQ(ConnectionNames(), QStringList(u"Systemowy"_qs));
  WriteFile(User() + u"/Quistra/dbxconnections.ini"_qs, "[Moj]\nHostName=u\n");
  EXPECT_EQ(ConnectionsFileName(), User() + u"/Quistra/dbxconnections.ini"_qs);
  EXPECT_EQ(ConnectionNames(), QStringList(u"Moj"_qs));
  WriteFile(Root.path() + u"/named.ini"_qs, "[Nazwany]\n");
  SetConnectionsFileName(Root.path() + u"/named.ini"_qs);
  EXPECT_EQ(ConnectionNames(), QStringList(u"Nazwany"_qs));
}

TEST_F(ConnectionFiles, EveryKeyAndNoPassword) {
  WriteFile(User() + u"/Quistra/dbxconnections.ini"_qs, Full);
  WriteFile(User() + u"/Quistra/drivers.ini"_qs, "[MySQL]\nVendorLib=libmariadb.so.3\nLibraryName=x.so\n"
                                                  "GetDriverFunc=getSQLDriverMYSQL\n");
  // Everything the program prints while loading, to look for the password.
  static QString Printed;
  // A Qt message handler is a plain function pointer, so the lambda cannot capture; it writes to a
  // static instead, which has to be emptied in case the test runs more than once in a process.
  Printed.clear();
  const QtMessageHandler Old = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext &, const QString &Text) { Printed += Text + u'\n'; });
  TMySQLConnection C;
  QStringList Warnings;
  TStringList Params;
  // The same section is loaded in two ways, once directly with a list for the warnings and once
  // through the connection, which takes no list, so the password is looked for both in the list
  // and in the printed text.
  LoadConnectionParams(u"Sprzedaz"_qs, Params, &Warnings);
  C.SetConnectionName(u"Sprzedaz"_qs);
  // Put back before the checks, so that nothing they print is collected as well.
  qInstallMessageHandler(Old);

  EXPECT_EQ(C.HostName, u"db.example.pl"_qs);
  EXPECT_EQ(C.Port, 3307);
  EXPECT_EQ(C.UnixSocket, u"/run/mysqld/x.sock"_qs);
  EXPECT_EQ(C.DatabaseName, u"hurtownia"_qs);
  EXPECT_EQ(C.UserName, u"Józef"_qs);
  EXPECT_FALSE(C.LoginPrompt);
  EXPECT_EQ(C.CharacterSet, u"utf8mb4"_qs);
  // The driver name is kept as the file spells it, in small letters; accepting any case does not
  // rewrite it.
  EXPECT_EQ(C.DriverName, u"mysql"_qs) << "the driver's name in any case";
  EXPECT_EQ(C.ConnectionName(), u"Sprzedaz"_qs);
  EXPECT_TRUE(C.Password.isEmpty());
  // The key itself has to be gone from the parameters, as an entry with an empty value would still
  // be found here.
  EXPECT_EQ(C.Params().IndexOfName(u"Password"_qs), -1);
  EXPECT_EQ(C.Params().Values(u"Port"_qs), u"3307"_qs);

  ASSERT_EQ(Warnings.size(), 1);
  EXPECT_TRUE(Warnings[0].contains(u"dbxconnections.ini"_qs) && Warnings[0].contains(u"Sprzedaz"_qs))
      << Warnings[0].toStdString();
  EXPECT_TRUE(Printed.contains(u"Password"_qs)) << "the warning reaches the debug output";
  // Looks for the first part of the password, so a shortened or cut value would be caught too.
  EXPECT_FALSE(Printed.contains(u"tajne"_qs) || Warnings[0].contains(u"tajne"_qs));

  TStringList Driver;
  LoadDriverParams(u"MySQL"_qs, Driver);
  EXPECT_EQ(Driver.Values(u"VendorLib"_qs), u"libmariadb.so.3"_qs);
  EXPECT_EQ(Driver.Values(u"GetDriverFunc"_qs), u"getSQLDriverMYSQL"_qs);
}

TEST_F(ConnectionFiles, DriversAndMissingConnections) {
  WriteFile(User() + u"/Quistra/dbxconnections.ini"_qs, Full);
  for (const QString &Name : {u"MySQL"_qs, u"mysql"_qs, u"MYSQL"_qs})
    EXPECT_NO_THROW(CheckDriverName(Name)) << Name.toStdString();
  TMySQLConnection C;
  C.HostName = u"before"_qs;
  try {
    // The section exists and can be read, but its driver is Other. It also holds HostName=h, so
    // the host staying "before" shows that the driver is checked before any value is applied, or
    // that the values are put back.
    C.SetConnectionName(u"Inny"_qs);
    ADD_FAILURE() << "another driver is refused";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(u"\"Other\""_qs)) << E.Message().toStdString();
  }
  EXPECT_EQ(C.HostName, u"before"_qs) << "a refused connection takes nothing";
  try {
    // No section has this name. The message must give both the connection and the file searched,
    // so that a user can tell which of the possible files was read.
    C.SetConnectionName(u"Brak"_qs);
    ADD_FAILURE() << "a missing connection raises";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(u"Brak"_qs) && E.Message().contains(u"dbxconnections.ini"_qs));
  }
}

// A named pipe as the connections file blocked the start for ever; a link to /dev/zero
// was read until 512 MB.
TEST_F(ConnectionFiles, SpecialFilesAreRefusedAtOnce) {
  // One path is tried through both readers, connections and drivers, because each has its own file
  // name and its own way in.
  const QString File = Root.path() + u"/special.ini"_qs;
  EXPECT_EQ(SpecialFiles::CheckRefused(
                [](const QString &Path) {
                  SetConnectionsFileName(Path);
                  ConnectionNames();
                },
                File),
            QString());
  EXPECT_EQ(SpecialFiles::CheckRefused(
                [](const QString &Path) {
                  SetDriversFileName(Path);
                  TStringList Params;
                  LoadDriverParams(u"MySQL"_qs, Params);
                },
                File),
            QString());
  // A file that is not there is no error, unlike the special files above: the list is simply
  // empty.
  SetConnectionsFileName(Root.path() + u"/missing.ini"_qs);
  EXPECT_EQ(ConnectionNames(), QStringList()) << "a missing file is an empty one";
}

// The two kinds of exception tell how far Open got. The socket does not exist, so a real attempt
// to connect ends in EDatabaseError, while a hook that returns false ends in EAbort with the error
// code still 0.
TEST(LoginHook, AskedBeforeConnecting) {
  TMySQLConnection C;
  C.UnixSocket = u"/nonexistent/no.sock"_qs;
  QStringList Log;
  C.BeforeConnect = [&](TObject *) { Log << u"before"_qs; };
  SetLoginHook([&](TMySQLConnection *Asked) {
    Log << u"login"_qs;
    EXPECT_EQ(Asked, &C);
    // What the hook writes to the connection stays there even though the login is then cancelled;
    // the last check reads it back.
    Asked->UserName = u"z_okna"_qs;
    return false;
  });
  EXPECT_THROW(C.Open(), EAbort) << "a cancelled login connects nowhere";
  EXPECT_EQ(C.ErrorCode(), 0);
  // With the prompt off the hook is passed over, so the second Open reaches the missing socket.
  // The log therefore reads before, login, before, with a single login.
  C.LoginPrompt = false;
  EXPECT_THROW(C.Open(), EDatabaseError) << "without the prompt nothing is asked";
  // The hook is process-wide and refers to locals of this test, so it must be gone before they
  // are.
  SetLoginHook(nullptr);
  EXPECT_EQ(Log, QStringList({u"before"_qs, u"login"_qs, u"before"_qs}));
  EXPECT_EQ(C.UserName, u"z_okna"_qs);
}

} // namespace
