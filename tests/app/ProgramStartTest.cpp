// The newcomer's path: ./run and the program without a display say what is missing in
// one line and build nothing; a private runtime folder when the environment names none;
// .ci/install-deps asks the package manager nothing when every package is there.

#include "app/ProgramStart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Source() { return qEnvironmentVariable("KELMO_SOURCE_DIR"); }

struct TRun {
  int ExitCode = -1;
  QString Out, Err;
};

// Program with Args in the test's environment less the display variables, plus Extra.
TRun RunWithoutDisplay(const QString &Program, const QStringList &Args, const QStringList &Extra = {}) {
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  for (const char *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    Env.remove(QString::fromLatin1(Name));
  for (const QString &Entry : Extra)
    Env.insert(Entry.section(u'=', 0, 0), Entry.section(u'=', 1));
  QProcess P;
  P.setProcessEnvironment(Env);
  P.start(Program, Args);
  TRun R;
  if (!P.waitForFinished(60000)) {
    P.kill();
    P.waitForFinished();
    R.Err = QStringLiteral("did not end within a minute");
    return R;
  }
  R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  R.Out = QString::fromLocal8Bit(P.readAllStandardOutput());
  R.Err = QString::fromLocal8Bit(P.readAllStandardError());
  return R;
}

TEST(ProgramStart, WithoutADisplayRunAndTheProgramSayWhatIsMissingInOneLine) {
  QTemporaryDir Build;
  struct TCase {
    const char *Name;
    QString Program;
    QStringList Args;
    int ExitCode;
  } const Cases[] = {
      // A build folder of its own: nothing may be built or started in it.
      {"./run", Source() + u"/run"_qs, {}, 1},
      {"kelmo", QStringLiteral(KELMO_PROGRAM), {u"--socket"_qs, Build.filePath(u"s.sock"_qs)}, 2},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TRun R = RunWithoutDisplay(C.Program, C.Args, {u"KELMO_BUILD_DIR="_qs + Build.filePath(u"build"_qs)});
    EXPECT_EQ(R.ExitCode, C.ExitCode) << R.Err.toStdString();
    EXPECT_EQ(R.Out, QString());
    EXPECT_EQ(R.Err.count(u'\n'), 1) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(u"no display"_qs) && R.Err.contains(u"xvfb-run -a ./run"_qs)) << R.Err.toStdString();
    EXPECT_FALSE(R.Err.contains(u"Reinstalling"_qs));
    EXPECT_FALSE(QFileInfo::exists(Build.filePath(u"build"_qs)));
  }
  // A display, or a platform named, is enough.
  EXPECT_EQ(MissingDisplayText(), QString()) << "the tests run with QT_QPA_PLATFORM=offscreen";
}

TEST(ProgramStart, APrivateRuntimeFolderWhenTheEnvironmentNamesNone) {
  const QByteArray Saved = qgetenv("XDG_RUNTIME_DIR");
  const bool WasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  struct TRestore {
    QByteArray Value;
    bool Set;
    ~TRestore() { Set ? qputenv("XDG_RUNTIME_DIR", Value) : qunsetenv("XDG_RUNTIME_DIR"); }
  } Restore{Saved, WasSet};

  qputenv("XDG_RUNTIME_DIR", "/run/user/somewhere");
  EXPECT_EQ(EnsureRuntimeDir(), nullptr) << "one the environment names is kept";
  EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/somewhere"));

  qunsetenv("XDG_RUNTIME_DIR");
  static QStringList Warnings;
  Warnings.clear();
  const QtMessageHandler Old = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext &, const QString &Text) { Warnings << Text; });
  QString Path;
  {
    const std::unique_ptr<QTemporaryDir> Dir = EnsureRuntimeDir();
    ASSERT_TRUE(Dir);
    Path = Dir->path();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), Path);
    struct stat St{};
    ASSERT_EQ(stat(QFile::encodeName(Path).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    EXPECT_EQ(St.st_uid, geteuid());
    // Qt takes it without a word.
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), Path);
  }
  qInstallMessageHandler(Old);
  EXPECT_EQ(Warnings, QStringList());
  EXPECT_FALSE(QFileInfo::exists(Path)) << "removed with the process's end";
}

// .ci/install-deps with stand-ins for dpkg-query, apt-get and sudo that write what
// they were asked into a log: the package manager is asked only for what is missing.
TEST(ProgramStart, InstallDepsAsksForNothingWhenEveryPackageIsThere) {
  QTemporaryDir Bin;
  const QString Log = Bin.filePath(u"log"_qs);
  const auto Write = [&](const QString &Name, const QString &Body) {
    QFile F(Bin.filePath(Name));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(("#!/bin/sh\n" + Body + "\n").toUtf8());
    F.close();
    F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  };
  // Every package installed except those named in KELMO_MISSING.
  Write(u"dpkg-query"_qs, u"shift 2; for P; do case \" $KELMO_MISSING \" in *\" $P \"*) ;; "
                          u"*) echo \"$P installed\";; esac; done"_qs);
  Write(u"apt-get"_qs, u"echo \"apt-get $*\" >> "_qs + Log);
  Write(u"sudo"_qs, u"\"$@\""_qs);
  struct TCase {
    const char *Name;
    QString Missing;
    QStringList Calls;
  } const Cases[] = {
      {"all there", QString(), {}},
      {"two missing", u"qpdf ccache"_qs,
       {u"apt-get -o DPkg::Lock::Timeout=600 update -qq"_qs,
        u"apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends ccache qpdf"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    QFile::remove(Log);
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(u"PATH"_qs, Bin.path() + u':' + Env.value(u"PATH"_qs));
    Env.insert(u"KELMO_MISSING"_qs, C.Missing);
    QProcess P;
    P.setProcessEnvironment(Env);
    P.start(u"bash"_qs, {Source() + u"/.ci/install-deps"_qs});
    ASSERT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    QFile F(Log);
    const QStringList Calls =
        F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    EXPECT_EQ(Calls, C.Calls);
    EXPECT_EQ(QString::fromUtf8(P.readAllStandardOutput()).isEmpty(), C.Missing.isEmpty());
  }
}

} // namespace

// ./run builds the target kelmo alone: the library the program loads for its spreadsheet
// export comes with it (issue 65, item 10).
TEST(ProgramStart, TheProgramsTargetBringsTheSpreadsheetLibrary) {
#ifndef KELMO_CALC_LIBRARY
  GTEST_SKIP() << "the build makes no spreadsheet library (no LibreOffice SDK)";
#else
  const QString Build = QFileInfo(QStringLiteral(KELMO_DATA_DIR)).absolutePath();
  if (!QFileInfo::exists(Build + QStringLiteral("/build.ninja")))
    GTEST_SKIP() << "not a Ninja build";
  QProcess Ninja;
  Ninja.start(QStringLiteral("ninja"), {QStringLiteral("-C"), Build, QStringLiteral("-t"), QStringLiteral("query"),
                                        QDir(Build).relativeFilePath(QStringLiteral(KELMO_PROGRAM))});
  ASSERT_TRUE(Ninja.waitForFinished(60000));
  ASSERT_EQ(Ninja.exitCode(), 0) << Ninja.readAllStandardError().toStdString();
  // The inputs come before the outputs the program feeds.
  const QString Inputs = QString::fromLocal8Bit(Ninja.readAllStandardOutput()).section(QStringLiteral("outputs:"), 0, 0);
  EXPECT_TRUE(Inputs.contains(QStringLiteral("/" KELMO_CALC_LIBRARY))) << Inputs.toStdString();
#endif
}


namespace {

// tools/mariadb-local.sh with Args; its exit code (-1 when it did not end in time).
int ServerScript(const QStringList &Args) {
  QProcess P;
  P.setProcessChannelMode(QProcess::ForwardedChannels);
  P.start(Source() + u"/tools/mariadb-local.sh"_qs, Args);
  if (!P.waitForFinished(120000)) {
    P.kill();
    P.waitForFinished();
    return -1;
  }
  return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
}

// A process standing for one running ./run.
struct THolder {
  QProcess P;
  THolder() {
    P.start(u"sleep"_qs, {u"600"_qs});
    P.waitForStarted();
  }
  ~THolder() { End(); }
  QString Pid() const { return QString::number(P.processId()); }
  void End() {
    if (P.state() != QProcess::NotRunning) {
      P.kill();
      P.waitForFinished();
    }
  }
};

} // namespace

// ./run started while another runs shares its demo server: closing the first leaves
// the server to the second, the last one stops it; a ./run killed without closing
// does not keep it; a server started by hand stays (issue 73, item 10).
TEST(ProgramStart, RunsShareTheDemoServerAndTheLastStopsIt) {
  QTemporaryDir Tmp(QDir::tempPath() + u"/kelmo-run-XXXXXX"_qs);
  const QString Dir = Tmp.filePath(u"m"_qs);
  const QString Port = QString::number(qEnvironmentVariableIntValue("KELMO_MARIADB_OWN_PORT") + 2);
  auto Running = [&] { return ServerScript({u"status"_qs, Dir}) == 0; };
  THolder First, Second;
  ASSERT_EQ(ServerScript({u"acquire"_qs, Dir, Port, First.Pid()}), 0);
  ASSERT_EQ(ServerScript({u"acquire"_qs, Dir, Port, Second.Pid()}), 0);
  EXPECT_EQ(ServerScript({u"release"_qs, Dir, First.Pid()}), 0);
  EXPECT_TRUE(Running()) << "the first run's end stopped the server under the second";
  {
    THolder Third;
    ASSERT_EQ(ServerScript({u"acquire"_qs, Dir, Port, Third.Pid()}), 0);
    Second.End(); // killed without releasing
    EXPECT_TRUE(Running());
    EXPECT_EQ(ServerScript({u"release"_qs, Dir, Third.Pid()}), 0);
  }
  EXPECT_FALSE(Running()) << "the last run's end left the server running";

  ASSERT_EQ(ServerScript({u"start"_qs, Dir, Port}), 0);
  THolder Fourth;
  EXPECT_EQ(ServerScript({u"acquire"_qs, Dir, Port, Fourth.Pid()}), 0);
  EXPECT_EQ(ServerScript({u"release"_qs, Dir, Fourth.Pid()}), 0);
  EXPECT_TRUE(Running()) << "a server started by hand was stopped";
  EXPECT_EQ(ServerScript({u"stop"_qs, Dir}), 0);
}
