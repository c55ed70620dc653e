// The SQL work service without a server: the version rule over stubbed
// numbers, session lines checked before anything runs, the start-up entry,
// and the program's exit hook inside and before the event loop.

#include "framework/core/CoreTestSupport.h"
#include "framework/core/JAppExit.h"
#include "framework/core/JStartup.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers the version query with a stubbed number and records every statement.
class TStubbedWork : public TSqlWork {
public:
  double VersionNumber = 0;
  QStringList Statements;
  // The two queries are told apart only by the result column asked for: verNo gets the number, and
  // anything else gets the text stub. No connection is touched, which lets SetupSession run
  // without a server.
  void GetValue(const QString &SQL, const QString &FieldName, Variant &Value, const TParams *) override {
    Statements << SQL;
    Value = FieldName == u"verNo"_qs ? Variant(VersionNumber) : Variant(u"stub"_qs);
  }
};

TEST(SqlWork, VersionFiveRule) {
  const struct {
    // The query adds 0.1 to the first three characters of the version, so the stubbed numbers are
    // already raised: a 5.0 server answers 5.1 and is accepted, while 5.0 would come from a 4.9.
    // For a version starting with 10. the three characters give 10 and the result is 10.1.
    double Number;
    bool Five;
  } Cases[] = {{4.2, false}, {5.0, false}, {5.1, true}, {10.1, true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Number);
    TStubbedWork Work;
    Work.VersionNumber = C.Number;
    Work.SetupSession();
    EXPECT_EQ(Work.IsServerVersion5(), C.Five);
    QString Text;
    Work.GetServerVersionText(Text);
    EXPECT_EQ(Text, u"stub"_qs);
    // The whole list is compared, so one extra query, or the two in another order, fails the test.
    EXPECT_EQ(Work.Statements, QStringList({u"SELECT LEFT(version(),3)+ 0.1 AS verNo "_qs,
                                            u"select @@version as Version"_qs}));
  }
}

TEST(SqlWork, BadSessionNamesRaiseNamingTheLine) {
  const QString Bad[] = {u"a b=1"_qs, u"=1"_qs, u"x;DROP=1"_qs, u"`q`=1"_qs, u"a-b=1"_qs, u"ż=1"_qs};
  for (const QString &Line : Bad) {
    SCOPED_TRACE(Line.toStdString());
    TStubbedWork Work;
    Work.GetSessionVariables()->Add(u"ok_1.$x=1"_qs);
    Work.GetSessionVariables()->Add(Line);
    try {
      Work.SetupSession();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &E) {
      EXPECT_TRUE(E.Message().contains(u"line 2"_qs) && E.Message().contains(Line)) << E.Message().toStdString();
    }
  }
}

TEST(SqlWork, WithoutConnection) {
  TSqlWork Work;
  EXPECT_EQ(Work.GetConnection(), nullptr);
  // Without a connection, running a statement reports -1 and does not raise, so callers have to
  // look at the result.
  EXPECT_EQ(Work.ExecSQL(u"SELECT 1"_qs, true), -1);
  EXPECT_EQ(Work.GetConnectionId(), 0.0);
  TDataSet *D = nullptr;
  EXPECT_EQ(Work.ExecuteStatement(u"SELECT 1"_qs, nullptr, D), -1);
  EXPECT_EQ(D, nullptr);
  Work.Reconnect(); // nothing to reconnect
  Work.StartTransaction();
  Work.EndTransaction(true);
  QObject *Object = new QObject;
  // FreeObject takes the pointer by reference and clears it, which makes the second call, now with
  // null, harmless.
  Work.FreeObject(Object);
  EXPECT_EQ(Object, nullptr);
  Work.FreeObject(Object);
  EXPECT_EQ(Work.GetObject(), &Work);

  // A connection its owner destroys is forgotten, not used.
  auto *Connection = new TMySQLConnection;
  // The service only refers to the connection. The test deletes it while it is still set, and from
  // then on the service must report null and answer -1 again, as it did at the start.
  Work.SetConnection(Connection);
  EXPECT_EQ(Work.GetConnection(), Connection);
  EXPECT_EQ(Work.ExecSQL(u"SELECT 1"_qs, false), -1) << "not connected";
  delete Connection;
  EXPECT_EQ(Work.GetConnection(), nullptr);
  EXPECT_EQ(Work.ExecSQLText(u"SELECT 1"_qs), -1);
}

TEST(SqlWork, StartUpEntry) {
  InstallSqlWorkStartupUnit();
  QStringList Names;
  for (const TStartupUnit &Unit : StartupUnits())
    if (Unit.Name == QLatin1String("DataAccess"))
      for (const TStartupEntry &E : Unit.Entries)
        Names << E.Name;
  // The entry has to come last in its unit, after whatever else is registered there.
  EXPECT_EQ(Names.last(), u"JSqlWork"_qs);
  InitializeUnits();
  ASSERT_TRUE(ConnectSupport);
  // ConnectSupport is empty until the units are initialised and again after they are finalised, so
  // the object behind it may be used only between those two calls.
  EXPECT_TRUE(dynamic_cast<TSqlWork *>(ConnectSupport->GetObject()));
  FinalizeUnits();
  EXPECT_FALSE(ConnectSupport);
  // The registry belongs to the process, so the entry is taken out again for the tests that
  // follow.
  ClearStartupSlot(u"DataAccess"_qs);
}

TEST(ApplicationExit, HookIsCalledThenTheOperationAborts) {
  QList<int> Codes;
  const TApplicationExitHook Old = SetApplicationExitHook([&](int Code) { Codes << Code; });
  EXPECT_THROW(TerminateApplication(1), EAbort);
  // The hook holds a reference to the local Codes, so the previous hook has to be back before this
  // function returns.
  SetApplicationExitHook(Old);
  EXPECT_EQ(Codes, QList<int>({1}));
}

TEST(ApplicationExit, BeforeTheLoopMainReturnsTheCode) {
  // A child process plays main(): the default hook before any event loop.
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    // The abort raised by TerminateApplication must end inside RunMain and come out as its result
    // 1. The return 0 behind it is never reached.
    const int Code = RunMain([] {
      TerminateApplication(1);
      return 0;
    });
    // _exit ends the child at once. Returning would let the copied process go on with the
    // remaining tests, and a normal exit would run the parent's exit handlers a second time.
    _exit(Code);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 1);
}

TEST(ApplicationExit, InsideTheLoopTheLoopEndsWithTheCode) {
  int Argc = 1;
  char Name[] = "t";
  char *Argv[] = {Name, nullptr};
  std::unique_ptr<QCoreApplication> Own;
  // Qt allows one application object per process, so an existing one is used. Argc and Argv are
  // declared before Own because QCoreApplication keeps referring to them until it is destroyed.
  if (!QCoreApplication::instance())
    Own = std::make_unique<QCoreApplication>(Argc, Argv);
  bool Aborted = false;
  QTimer::singleShot(0, [&] {
    // The timer fires only once exec is running. The exception is caught inside the callback
    // because it must not travel through Qt's event loop.
    try {
      TerminateApplication(1);
    } catch (const EAbort &) {
      Aborted = true;
    }
  });
  EXPECT_EQ(QCoreApplication::exec(), 1);
  EXPECT_TRUE(Aborted);
}

} // namespace

namespace {

TEST(SqlWork, ConnectionDriverSetUp) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  QFile Drivers(Dir.filePath(u"drivers.ini"_qs));
  ASSERT_TRUE(Drivers.open(QIODevice::WriteOnly));
  Drivers.write("[MySQL]\nVendorLib=libmariadb.so.3\nLibraryName=lib.so\nGetDriverFunc=getSQLDriverMYSQL\n");
  Drivers.close();
  SetDriversFileName(Drivers.fileName());
  // The file name is a process-wide setting. The guard resets it on every way out, including an
  // early return from a failed assertion.
  TScopeExit Back([] { SetDriversFileName(QString()); });

  TMySQLConnection C;
  TStringList Params({u"DriverName=MySQL"_qs, u"HostName=h.pl"_qs, u"Port=3308"_qs, u"Database=baza"_qs,
                      u"User_Name=ala"_qs, u"Password=kot"_qs, u"UnixSocket=/s.sock"_qs,
                      u"CharacterSet=utf8mb4"_qs});
  // With no driver name passed, DriverName from the list selects the section. The connection
  // values come from Params, while the two library names and the driver function come from the
  // file.
  SetConnectionDriverFromIni(&C, QString(), Params);
  EXPECT_EQ(QStringList({C.HostName, QString::number(C.Port), C.DatabaseName, C.UserName, C.Password, C.UnixSocket,
                         C.CharacterSet, C.DriverName, C.VendorLib, C.LibraryName, C.GetDriverFunc}),
            QStringList({u"h.pl"_qs, u"3308"_qs, u"baza"_qs, u"ala"_qs, u"kot"_qs, u"/s.sock"_qs, u"utf8mb4"_qs,
                         u"MySQL"_qs, u"libmariadb.so.3"_qs, u"lib.so"_qs, u"getSQLDriverMYSQL"_qs}));
  EXPECT_TRUE(C.Params().Equals(Params));
  // The connection's own list given back: kept as it is.
  SetConnectionDriverFromAdmin(&C, u"mysql"_qs, C.Params());
  // Source and target were the same list in that call, so clearing the target before copying would
  // have lost everything. It also shows that the driver name matches in any case.
  EXPECT_TRUE(C.Params().Equals(Params));
  try {
    SetConnectionDriverFromAdmin(&C, u"Other"_qs, Params);
    ADD_FAILURE() << "another driver is refused";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(u"\"Other\""_qs)) << E.Message().toStdString();
  }
  // The port has to be a number as a whole; 33x is refused and not read as 33.
  TStringList BadPort({u"Port=33x"_qs});
  EXPECT_THROW(SetConnectionDriverFromAdmin(&C, u"MySQL"_qs, BadPort), EDatabaseError);
}

} // namespace
