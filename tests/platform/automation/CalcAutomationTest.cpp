// Starting LibreOffice Calc when something is missing or wrong: each failure names what
// failed, and an office that does not answer is ended with every process it started.

#include "platform/automation/CalcAutomation.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the scope's life; the old value comes back after it.
class TEnvScope {
public:
  TEnvScope(const char *Name, const QByteArray &Value) : FName(Name), FHad(qEnvironmentVariableIsSet(Name)) {
    FOld = qgetenv(Name);
    qputenv(Name, Value);
  }
  ~TEnvScope() {
    if (FHad)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }

private:
  const char *FName;
  bool FHad;
  QByteArray FOld;
};

// The message of StartCalc's error; empty when it started.
QString StartError() {
  try {
    StartCalc();
  } catch (const ESpreadsheetError &Error) {
    return Error.Message();
  }
  return QString();
}

// A file of Dir with Text, executable when asked.
QString WriteFile(const QTemporaryDir &Dir, const char *Name, const QByteArray &Text, bool Executable = false) {
  QFile F(Dir.filePath(QString::fromLatin1(Name)));
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Text);
  if (Executable)
    F.setPermissions(F.permissions() | QFileDevice::ExeOwner);
  return F.fileName();
}

} // namespace

TEST(CalcStart, NamesWhatIsMissing) {
  QTemporaryDir Dir;
  const QString Program = WriteFile(Dir, "office", "#!/bin/sh\nexit 1\n", true);
  const QString Text = WriteFile(Dir, "libtext.so", "not a library");
  struct {
    const char *Name;
    QString Office, Module, Expected;
  } const Cases[] = {
      {"no office", Dir.filePath(u"missing"_qs), QString(),
       u"LibreOffice Calc cannot be started: \"%1\" (KELMO_SOFFICE) is no program"_qs.arg(Dir.filePath(u"missing"_qs))},
      {"office not executable", Text, QString(), u"(KELMO_SOFFICE) is no program"_qs},
      {"no library", Program, Dir.filePath(u"libmissing.so"_qs),
       u"LibreOffice Calc cannot be started: the library \"%1\" (KELMO_CALC_MODULE) does not exist"_qs.arg(
           Dir.filePath(u"libmissing.so"_qs))},
      {"no library at all", Program, u"-"_qs, u"the library \"libkelmo_calc.so\" of this program was not found"_qs},
      {"not a library", Program, Text, u"the library \"%1\" does not load: "_qs.arg(Text)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TEnvScope Office("KELMO_SOFFICE", C.Office.toLocal8Bit());
    std::optional<TEnvScope> Module;
    if (C.Module == u"-"_qs) {
      if (!CalcModulePath().isEmpty() && qEnvironmentVariableIsEmpty("KELMO_CALC_MODULE"))
        continue; // this build has the library where it is looked for
    } else if (!C.Module.isEmpty())
      Module.emplace("KELMO_CALC_MODULE", C.Module.toLocal8Bit());
    const QString Message = StartError();
    EXPECT_TRUE(Message.contains(C.Expected)) << Message.toStdString();
  }
}

// An office that ends without answering leaves a helper behind: the error says so, and
// the helper goes with it.
TEST(CalcStart, OfficeThatDoesNotAnswerEndsWhole) {
  if (CalcModulePath().isEmpty())
    GTEST_SKIP() << "the automation library is not built (it needs the LibreOffice SDK, libreoffice-dev)";
  QTemporaryDir Dir;
  const QString PidFile = Dir.filePath(u"helper.pid"_qs);
  TEnvScope Office("KELMO_SOFFICE", WriteFile(Dir, "soffice",
                                              "#!/bin/sh\nsleep 600 &\necho $! > '" + PidFile.toLocal8Bit() +
                                                  "'\nexit 1\n",
                                              true)
                                        .toLocal8Bit());
  const QString Message = StartError();
  EXPECT_TRUE(Message.contains(u"LibreOffice"_qs)) << Message.toStdString();
  QFile F(PidFile);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const pid_t Helper = pid_t(F.readAll().trimmed().toInt());
  ASSERT_GT(Helper, 0);
  EXPECT_NE(::kill(Helper, 0), 0) << "the helper still runs";
  ::kill(Helper, SIGKILL);
}
