/*
 * Prepares the process environment, reads the options and brings the program up to its shown main
 * form. The display and runtime folder checks need no application object, so they can run before
 * Qt starts. InstallProgramUnits must come before StartProgram, which initialises the units, loads
 * the application tables and only then builds the main form. Failures in the tables are collected
 * as text and shown, while a bad option raises. Once events run, TProgramApplication sends
 * exceptions that escape a handler to the handler StartProgram installed.
 */
#include "app/ProgramStart.h"

#include "app/JAppModule.h"
#include "app/MainFormQX.h"
#include "cube/engine/gui/xhCubeProgressDialog.h"
#include "framework/core/JStartup.h"
#include "platform/data/DataSet.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/AppScreen.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/TextFormatPolicy.h"
#include "framework/controls/ControlsStartup.h"
#include "framework/core/JClasses.h"
#include "framework/data/JDBPersist.h"
#include "framework/data/JDBRights.h"
#include "framework/data/JLayout.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JFormUtils.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <cstdio>

// A variable that is set but empty counts as missing; the first one with a value is enough.
QString MissingDisplayText() {
  for (const char *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!qEnvironmentVariableIsEmpty(Name))
      return QString();
  return QStringLiteral("no display to open the window on (DISPLAY is not set); on a machine without one, "
                        "install xvfb and start it under a virtual display: xvfb-run -a ./run");
}

// Null also comes back when the folder cannot be made, and the variable then stays unset. The
// caller must keep the returned object for as long as Qt may use the folder.
std::unique_ptr<QTemporaryDir> EnsureRuntimeDir() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    return nullptr;
  // Qt would warn on every start and fall back to a shared folder under /tmp.
  auto Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelmo-runtime-XXXXXX"));
  if (!Dir->isValid())
    return nullptr;
  // The folder is closed to other users before its name is published in the environment.
  QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Dir->path()));
  return Dir;
}

TProgramOptions ReadProgramOptions(const QStringList &Arguments) {
  TProgramOptions Options;
  // Each option name points at the field of Options it fills, so a new option needs just a row
  // here. A repeated option overwrites the earlier value.
  const std::pair<const char *, QString *> Known[] = {{"--connections", &Options.ConnectionsFile},
                                                      {"--connection", &Options.Connection},
                                                      {"--open", &Options.OpenFile}};
  for (qsizetype I = 1; I < Arguments.size(); ++I) {
    const QString &Argument = Arguments[I];
    if (Argument.compare(QLatin1String("-linux"), Qt::CaseInsensitive) == 0)
      continue;
    // The split is at the first equals sign, so "--open=a=b" gives the name "--open" and the value
    // "a=b".
    const qsizetype Equals = Argument.indexOf(u'=');
    const QString Name = Equals < 0 ? Argument : Argument.left(Equals);
    QString *Value = nullptr;
    for (const auto &[KnownName, Field] : Known)
      if (Name == QLatin1String(KnownName))
        Value = Field;
    if (!Value)
      throw Exception(QStringLiteral("Nieznany argument programu: %1").arg(Argument));
    // Without an equals sign the next argument is taken as the value and the index moves past it,
    // so it is not read as an option itself.
    if (Equals >= 0) {
      *Value = Argument.mid(Equals + 1);
    } else if (I + 1 < Arguments.size()) {
      *Value = Arguments[++I];
    } else {
      throw Exception(QStringLiteral("Brak wartości argumentu %1").arg(Argument));
    }
    // Catches both "--open=" and an empty argument following "--open".
    if (Value->isEmpty())
      throw Exception(QStringLiteral("Pusta wartość argumentu %1").arg(Name));
  }
  return Options;
}

void InstallProgramUnits() {
  InstallDataAccessStartupUnits();
  InstallSqlWorkStartupUnit();
  InstallLayoutStartupUnit();
  InstallDBRightsStartupUnit();
  InstallControlsStartupUnits();
  InstallUIServicesStartupUnits();
  InstallAppModuleStartupUnit();
}

QString ApplicationDataFile(const QString &Name) {
  // Whatever stands under the name is the table, so that one that is no regular file is
  // refused by name when it is read rather than passed over.
  const QString Here = QDir::current().filePath(Name);
  if (QFileInfo::exists(Here))
    return Here;
  const QString Beside = QDir(QCoreApplication::applicationDirPath()).filePath(Name);
  return QFileInfo::exists(Beside) ? Beside : QString();
}

// A missing "cores.cds" releases the module without an error line, while one that fails to load
// releases it and is reported. A failure in "Images.xml" is reported too, but the module stays
// with the cores it has.
QStringList LoadApplicationTables() {
  QStringList Errors;
  const auto Report = [&Errors](const QString &FileName, const std::exception &E) {
    Errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FileName), QString::fromUtf8(E.what()));
  };
  if (!AppModule)
    return Errors;
  const QString Cores = ApplicationDataFile(QStringLiteral("cores.cds"));
  try {
    if (Cores.isEmpty())
      AppModule = nullptr;
    else
      AppModule->LoadCores(Cores);
  } catch (const std::exception &E) {
    Report(Cores, E);
    AppModule = nullptr;
  }
  const QString Images = ApplicationDataFile(QStringLiteral("Images.xml"));
  // The module is tested again because the step above may have released it.
  if (AppModule && !Images.isEmpty()) {
    try {
      AppModule->LoadImages(Images);
    } catch (const std::exception &E) {
      Report(Images, E);
    }
  }
  return Errors;
}

std::unique_ptr<QTranslator> ToolkitTranslations(const QString &Folder) {
  auto Translator = std::make_unique<QTranslator>();
  const QString From = Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
  // The locale is fixed to Polish whatever the system's language, matching the program's own
  // texts; the lookup falls back from qtbase_pl_PL to qtbase_pl.
  if (!Translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"), From))
    return nullptr;
  return Translator;
}

bool TProgramApplication::notify(QObject *Receiver, QEvent *Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    // Called inside the catch block, where the exception is still the current one; the call itself
    // passes none.
    ApplicationHandleException();
    return false;
  }
}

std::unique_ptr<TMainFRMQX> StartProgram(const TProgramOptions &Options) {
  // Before any window: a text from data or a file shows as text wherever it is shown.
  InstallTextFormatPolicy();
  InitializeUnits();
  SetApplicationTitle(QString::fromUtf8(ProgramTitle));
  // Installed before the tables are loaded and the main form is made; without a GUI service the
  // message goes to the log.
  SetApplicationExceptionHandler([](const std::exception &E) {
    if (GuiSupport)
      GuiSupport->ShowException(&E);
    else
      qWarning("%s", E.what());
  });
  InstallCubeProgressDialog();
  // Set before the main form is shown, since its show is what applies or asks for the connection.
  if (!Options.ConnectionsFile.isEmpty())
    SetConnectionsFileName(Options.ConnectionsFile);
  for (const QString &Error : LoadApplicationTables()) {
    // Each failure goes to the error stream as well as to a box, and the start continues once the
    // box is closed.
    fprintf(stderr, "kelmo: %s\n", Error.toLocal8Bit().constData());
    ShowModalBox(MessageBoxOf(QString::fromUtf8(ProgramTitle), Error, 0x30));
  }
  auto Main = std::make_unique<TMainFRMQX>();
  // Both must be set before show(), because the form's show handling uses them.
  Main->StartConnection = Options.Connection;
  Main->StartFile = Options.OpenFile;
  Main->show();
  return Main;
}
