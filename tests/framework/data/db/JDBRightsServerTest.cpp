// The choice of a database on the second MariaDB server: three schemas hold
// IReg and one of them is replicated. The connection's login is asked before
// the list and the list is read with it; the choice is asked once per host
// and kept; only the database changes. Cancelling and refused credentials end
// the program with exit code 1 (checked in a child process); other errors
// reach the caller.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/core/JAppExit.h"
#include "framework/data/JDBRights.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString OwnValue(TMySQLConnection *C, const QString &SQL) {
  TMySQLQuery Q;
  Q.SetConnection(C);
  Q.SetSQL(SQL);
  Q.Open();
  return Q.IsEmpty() || Q.Fields()[0]->IsNull() ? QString() : Q.Fields()[0]->AsString();
}

class ChooseDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_OWN_TEST_SERVER();
    Root = TTestServer::Own().NewConnection(&Owner);
    Root->Open();
    for (const char *Schema : {"kc_shop", "kc_shop_prod", "kc_zeta", "kc_plain"}) {
      Root->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1").arg(QLatin1String(Schema)));
      if (QByteArray(Schema) != "kc_plain")
        Root->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.IReg (id INT)").arg(QLatin1String(Schema)));
    }
    for (const char *Host : {"localhost", "127.0.0.1"}) {
      const QString User = QStringLiteral("'kc_user'@'%1'").arg(QLatin1String(Host));
      Root->ExecSQL(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY 'pw1'").arg(User));
      for (const char *Schema : {"kc_shop", "kc_shop_prod", "kc_zeta", "kc_plain"})
        Root->ExecSQL(QStringLiteral("GRANT SELECT ON %1.* TO %2").arg(QLatin1String(Schema), User));
    }
    // The replicated database's name holds "kc_shop": a substring test would hide kc_shop.
    Root->ExecSQL(u"SET GLOBAL replicate_do_db = 'kc_shop_prod'"_qs);
    GuiSupport = Gui;
    ResetChosenDatabases();
    ASSERT_TRUE(Dir.isValid());
    // The connections file names the server and the user; the password comes from the login.
    QFile Ini(Dir.filePath(u"dbxconnections.ini"_qs));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
    const TMariaDbServer &S = TTestServer::Own();
    Ini.write(QStringLiteral("[kc]\nDriverName=MySQL\nHostName=localhost\nUnixSocket=%1\nDatabase=*\n"
                             "User_Name=kc_user\nLoginPrompt=1\n")
                  .arg(S.Socket)
                  .toUtf8());
    Ini.close();
    SetConnectionsFileName(Ini.fileName());
    SetLoginHook([this](TMySQLConnection *C) {
      Log << QStringLiteral("login %1 after %2 calls").arg(C->UserName).arg(Gui->Calls.size());
      C->Password = Password;
      return LoginAccepted;
    });
  }
  void TearDown() override {
    SetLoginHook(nullptr);
    SetConnectionsFileName(QString());
    GuiSupport = nullptr;
    ResetChosenDatabases();
    if (Root && Root->Connected())
      Root->ExecSQL(u"SET GLOBAL replicate_do_db = ''"_qs);
  }
  // A connection named "kc" whose parameters are read again by the preparation.
  TMySQLConnection *Named() {
    auto *C = new TMySQLConnection(&Owner);
    C->SetConnectionName(u"kc"_qs);
    C->Params().Clear();
    return C;
  }

  TComponent Owner;
  TMySQLConnection *Root = nullptr;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  QTemporaryDir Dir;
  QStringList Log;
  QString Password = u"pw1"_qs;
  bool LoginAccepted = true;
};

TEST_F(ChooseDatabaseTest, OwnServerLoginFirstThenTheListOncePerHost) {
  // The reference: the server's own list of schemas with IReg, less the replicated items.
  const QStringList Expected =
      OwnValue(Root, u"SELECT GROUP_CONCAT(table_schema ORDER BY table_schema) FROM information_schema.TABLES "
                     "WHERE table_name = 'IReg' AND table_schema LIKE 'kc\\_%' "
                     "AND NOT FIND_IN_SET(table_schema, @@replicate_do_db)"_qs)
          .split(u',');
  ASSERT_EQ(Expected, (QStringList{u"kc_shop"_qs, u"kc_zeta"_qs}));
  Gui->ChooseAnswer = 1;
  TMySQLConnection *C = Named();
  PrepareConnectionParams(C);
  EXPECT_EQ(Log, QStringList{u"login kc_user after 0 calls"_qs}) << "the login comes before the list";
  ASSERT_EQ(Gui->Calls.size(), 1);
  EXPECT_TRUE(Gui->Calls[0].startsWith(u"ChooseOption(Wybierz bazę (serwer) danych:  [localhost] |"_qs))
      << Gui->Calls[0].toStdString();
  QStringList Offered = Gui->Calls[0].section(u'|', 1).chopped(1).split(u',');
  Offered.removeIf([](const QString &S) { return !S.startsWith(u"kc_"_qs); });
  EXPECT_EQ(Offered, Expected);
  EXPECT_EQ(C->DatabaseName, u"kc_zeta"_qs);
  EXPECT_EQ(C->Params().Values(u"Database"_qs), u"kc_zeta"_qs);
  EXPECT_EQ(C->UserName, u"kc_user"_qs) << "the connection keeps its own user";
  C->Open();
  EXPECT_EQ(OwnValue(C, u"SELECT DATABASE()"_qs), u"kc_zeta"_qs);
  EXPECT_TRUE(OwnValue(C, u"SELECT CURRENT_USER()"_qs).startsWith(u"kc_user@"_qs));
  EXPECT_EQ(Log.size(), 1) << "opening asks no second time";

  TMySQLConnection *Second = Named();
  PrepareConnectionParams(Second);
  EXPECT_EQ(Second->DatabaseName, u"kc_zeta"_qs);
  EXPECT_EQ(Gui->Calls.size(), 1) << "asked once per host";
  // What is remembered for the host, until forgotten; another host has nothing yet.
  TMySQLConnection Other;
  Other.HostName = u"127.0.0.1"_qs;
  Other.Port = TTestServer::Own().Port;
  EXPECT_EQ(RememberedDatabase(Second), u"kc_zeta"_qs);
  EXPECT_EQ(RememberedDatabase(&Other), u"*"_qs);
  ResetChosenDatabases();
  EXPECT_EQ(RememberedDatabase(Second), u"*"_qs);
}

TEST_F(ChooseDatabaseTest, OwnServerOtherErrorsReachTheCaller) {
  TMySQLConnection *C = Named();
  C->UnixSocket = Dir.filePath(u"no.sock"_qs);
  C->Params().SetValues(u"User_Name"_qs, u"kc_user"_qs);
  C->Params().SetValues(u"Database"_qs, u"*"_qs);
  C->LoginPrompt = false;
  EXPECT_THROW(PrepareConnectionParams(C), EMySQLError);
  EXPECT_EQ(C->DatabaseName, u"*"_qs) << "never goes on with another database";
  EXPECT_TRUE(Gui->Calls.isEmpty());
}

// Runs the preparation as main() would, printing the messages shown, and ends
// with main()'s code.
[[noreturn]] void PrepareInMain(ChooseDatabaseTest *T, TMySQLConnection *C,
                                const std::shared_ptr<TRecordingGuiSupport> &Gui) {
  (void)T;
  const int Code = RunMain([C] {
    PrepareConnectionParams(C);
    return 0;
  });
  std::fprintf(stderr, "%s\n", Gui->Calls.join(u'\n').toUtf8().constData());
  std::exit(Code);
}

TEST_F(ChooseDatabaseTest, OwnServerCancelAndRefusedLoginEndWithCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    SCOPED_TRACE("the list cancelled");
    Gui->ChooseAnswer = -1;
    EXPECT_EXIT(PrepareInMain(this, Named(), Gui), ::testing::ExitedWithCode(1), "Anulowanie uruchamiania");
  }
  {
    SCOPED_TRACE("the login cancelled");
    LoginAccepted = false;
    EXPECT_EXIT(PrepareInMain(this, Named(), Gui), ::testing::ExitedWithCode(1), "Anulowanie uruchamiania");
    LoginAccepted = true;
  }
  {
    SCOPED_TRACE("a wrong password");
    Password = u"wrong"_qs;
    EXPECT_EXIT(PrepareInMain(this, Named(), Gui), ::testing::ExitedWithCode(1),
                "do wyboru bazy na serwerze! Skoryguj plik <dbxconnections.ini>");
  }
}

} // namespace
