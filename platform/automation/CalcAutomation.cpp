#include "platform/automation/CalcAutomation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <functional>
#include <unistd.h>

#ifndef KELMO_CALC_MODULE_DIR
#define KELMO_CALC_MODULE_DIR ""
#endif

namespace {

constexpr int CalcStartSeconds = 90;

// The library's entry: the application of an office listening on the pipe; raises
// ESpreadsheetError when none answers while Alive holds, within the time.
using TConnectCalc = ISpreadsheetApplication *(*)(const QString &PipeName, int TimeoutMs,
                                                  const std::function<bool()> &Alive);

// The application whose office process this object owns: the calls go to the library's
// object, and the end of this one ends the office.
class TCalcApplication final : public ISpreadsheetApplication {
public:
  TCalcApplication(std::unique_ptr<QTemporaryDir> Profile, std::unique_ptr<QProcess> Office)
      : FProfile(std::move(Profile)), FOffice(std::move(Office)), FGroup(pid_t(FOffice->processId())) {}
  ~TCalcApplication() override {
    FInner.reset(); // the connection goes first
    EndOffice();
  }
  void Connect(ISpreadsheetApplication *Inner) { FInner.reset(Inner); }
  void EndOffice() {
    if (FGroup <= 0)
      return;
    // Asked to quit, the office ends by itself. Then, or at once when it was not asked,
    // whatever is left of its process group goes: helpers outlive a launcher that failed.
    if (FOffice->state() != QProcess::NotRunning)
      FOffice->waitForFinished(FQuitAsked ? 10000 : 0);
    for (const int Signal : {SIGTERM, SIGKILL}) {
      if (::kill(-FGroup, Signal) != 0)
        break; // none is left
      for (int Waited = 0; Waited < 3000 && ::kill(-FGroup, 0) == 0; Waited += 50)
        if (FOffice->state() != QProcess::NotRunning)
          FOffice->waitForFinished(50); // collects the launcher, a child of ours
        else
          ::usleep(50000);
    }
    FOffice->waitForFinished(3000);
    FGroup = 0;
  }

  std::unique_ptr<IWorkbooks> Workbooks() override { return FInner->Workbooks(); }
  std::unique_ptr<IWorkbook> ActiveWorkbook() override { return FInner->ActiveWorkbook(); }
  std::unique_ptr<ISheet> ActiveSheet() override { return FInner->ActiveSheet(); }
  void SetVisible(bool Value) override { FInner->SetVisible(Value); }
  void Quit() override {
    FQuitAsked = true;
    FInner->Quit();
  }
  int64_t CallCount() const override { return FInner->CallCount(); }

private:
  std::unique_ptr<QTemporaryDir> FProfile;
  std::unique_ptr<QProcess> FOffice;
  pid_t FGroup; // the office's process group, led by the launcher
  std::unique_ptr<ISpreadsheetApplication> FInner;
  bool FQuitAsked = false;
};

} // namespace

QString CalcOfficePath() {
  const QString Own = qEnvironmentVariable("KELMO_SOFFICE");
  if (!Own.isEmpty())
    return QFileInfo(Own).isExecutable() && QFileInfo(Own).isFile() ? Own : QString();
  const QString Found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (!Found.isEmpty())
    return Found;
  const QString Default = QStringLiteral("/usr/lib/libreoffice/program/soffice");
  return QFileInfo::exists(Default) ? Default : QString();
}

QString CalcModulePath() {
  const QString Name = QStringLiteral("libkelmo_calc.so");
  const QString Own = qEnvironmentVariable("KELMO_CALC_MODULE");
  if (!Own.isEmpty())
    return QFileInfo::exists(Own) ? Own : QString();
  QStringList Folders;
  if (QCoreApplication::instance())
    Folders << QCoreApplication::applicationDirPath() << QCoreApplication::applicationDirPath() + QStringLiteral("/lib");
  Folders << QStringLiteral(KELMO_CALC_MODULE_DIR);
  for (const QString &F : Folders)
    if (!F.isEmpty() && QFileInfo::exists(F + QLatin1Char('/') + Name))
      return F + QLatin1Char('/') + Name;
  return QString();
}

std::unique_ptr<ISpreadsheetApplication> StartCalc() {
  const QString Office = CalcOfficePath();
  if (Office.isEmpty())
    throw ESpreadsheetError(
        qEnvironmentVariableIsEmpty("KELMO_SOFFICE")
            ? QStringLiteral("LibreOffice Calc cannot be started: LibreOffice is not installed (no program \"soffice\")")
            : QStringLiteral("LibreOffice Calc cannot be started: \"%1\" (KELMO_SOFFICE) is no program")
                  .arg(qEnvironmentVariable("KELMO_SOFFICE")));
  const QString ModulePath = CalcModulePath();
  if (ModulePath.isEmpty())
    throw ESpreadsheetError(
        qEnvironmentVariableIsEmpty("KELMO_CALC_MODULE")
            ? QStringLiteral("LibreOffice Calc cannot be started: the library \"libkelmo_calc.so\" of this program "
                             "was not found (it is built with the LibreOffice SDK)")
            : QStringLiteral("LibreOffice Calc cannot be started: the library \"%1\" (KELMO_CALC_MODULE) does not "
                             "exist")
                  .arg(qEnvironmentVariable("KELMO_CALC_MODULE")));
  QLibrary Module(ModulePath); // stays loaded: the office runtime is not unloaded
  const auto Connect = reinterpret_cast<TConnectCalc>(Module.resolve("KelmoConnectCalc"));
  if (!Connect)
    throw ESpreadsheetError(QStringLiteral("LibreOffice Calc cannot be started: the library \"%1\" does not load: %2")
                                .arg(ModulePath, Module.errorString()));

  auto Profile = std::make_unique<QTemporaryDir>();
  if (!Profile->isValid())
    throw ESpreadsheetError(QStringLiteral("LibreOffice Calc cannot be started: no folder for its profile: %1")
                                .arg(Profile->errorString()));
  static std::atomic<int> Started{0};
  const QString Pipe = QStringLiteral("kelmo_calc_%1_%2").arg(QCoreApplication::applicationPid()).arg(++Started);
  auto Process = std::make_unique<QProcess>();
  // A group of its own, so the office's helper processes end with it.
  Process->setChildProcessModifier([] { ::setsid(); });
  Process->setStandardOutputFile(QProcess::nullDevice());
  Process->setStandardErrorFile(QProcess::nullDevice());
  Process->start(Office, {QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                          QStringLiteral("--norestore"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                          QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(Profile->path()).toString(QUrl::FullyEncoded),
                          QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(Pipe)});
  if (!Process->waitForStarted(10000))
    throw ESpreadsheetError(QStringLiteral("LibreOffice Calc cannot be started: \"%1\" did not start: %2")
                                .arg(Office, Process->errorString()));
  QProcess *Running = Process.get();
  auto App = std::make_unique<TCalcApplication>(std::move(Profile), std::move(Process));
  // The first start makes the profile and may restart itself: the launcher stays.
  App->Connect(Connect(Pipe, CalcStartSeconds * 1000,
                       [Running] {
                         Running->waitForFinished(0); // notices an exit without an event loop
                         return Running->state() != QProcess::NotRunning;
                       }));
  return App;
}
