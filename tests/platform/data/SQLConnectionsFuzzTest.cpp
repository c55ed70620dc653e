// Seeded mutation test of reading a connection from the connections file:
// damaged files either give a connection or raise EDatabaseError, and a
// refused one leaves the connection exactly as it was; a Password value never
// reaches the connection. Run under -DKELMO_SANITIZE=ON too (tools/sanitize-tests).

#include "MutateText.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Scope.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Flattens the settings into one list, so a single comparison covers them all; a setting missing
// from this list could change on a refused load without the test noticing.
QStringList State(const TMySQLConnection &C) {
  return {C.HostName,   QString::number(C.Port), C.UnixSocket,       C.DatabaseName,
          C.UserName,   C.Password,              C.CharacterSet,     C.LoginPrompt ? u"1"_qs : u"0"_qs,
          C.DriverName, C.ConnectionName(),      C.Params().Text()};
}

TEST(ConnectionsFileFuzz, DamagedFilesRaiseOrLoadWhole) {
  const QString Seed = u"[Sprzedaz]\r\nDriverName=MySQL\r\nHostName=db.example.pl\r\nPort=3307\r\n"
                       "UnixSocket=/run/x.sock\r\nDatabase=hurtownia\r\nUser_Name=Józef\r\nLoginPrompt=0\r\n"
                       "CharacterSet=cp1250\r\nPassword=sekret\r\n\r\n[Drugi]\r\nHostName=h\r\n"_qs;
  static const char *const Inserts[] = {"[Sprzedaz]\n", "[", "]", "=", "\n", "\r", "\t", ";", "Port=99999999999\n",
                                        "Password=sekret\n", "DriverName=Inny\n", "\x01", "[Sprzedaz\n", "Port=\n"};
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(u"dbxconnections.ini"_qs);
  SetConnectionsFileName(Path);
  // The file name is shared by the whole process, so a guard puts it back even when an ASSERT
  // returns early.
  TScopeExit Back([] { SetConnectionsFileName(QString()); });
  const QtMessageHandler Old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  TScopeExit Handler([Old] { qInstallMessageHandler(Old); });
  // A fixed seed makes a failing round come back on the next run.
  std::mt19937 Rng(20261213);
  int Loaded = 0, Refused = 0;
  for (int I = 0; I < 3000; ++I) {
    const QString Text = MutateText(Seed, Rng, Inserts, u"[x]\n"_qs, 50);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Rounds 0, 7, 14 and so on are written as Latin-1, where the ó of Józef is the lone byte F3,
    // which is not valid UTF-8 before a z.
    F.write(I % 7 == 0 ? Text.toLatin1() : Text.toUtf8());
    F.close();
    TMySQLConnection C;
    // A host the seed file does not contain, so a half-applied load shows up against Before.
    C.HostName = u"przed"_qs;
    const QStringList Before = State(C);
    try {
      C.SetConnectionName(u"Sprzedaz"_qs);
      ++Loaded;
      EXPECT_TRUE(C.Password.isEmpty()) << Text.toStdString();
      EXPECT_EQ(C.ConnectionName(), u"Sprzedaz"_qs);
    } catch (const EDatabaseError &) {
      ++Refused;
      EXPECT_EQ(State(C), Before) << Text.toStdString();
    }
  }
  // Both outcomes must occur, or one branch above would have checked nothing.
  EXPECT_GT(Loaded, 0);
  EXPECT_GT(Refused, 0);
}

} // namespace
