// The program: the main form over the cube-grid frame. ./run starts it on the demo
// database with the start options.

#include "app/MainFormQX.h"
#include "app/ProgramStart.h"
#include "framework/core/JAppExit.h"
#include "framework/core/JStartup.h"
#include "platform/rtl/Exception.h"

#include <QScopeGuard>
#include <cstdio>

int main(int argc, char *argv[]) {
  // Qt ends the process when it finds no display: say what is missing first.
  if (const QString Missing = MissingDisplayText(); !Missing.isEmpty()) {
    fprintf(stderr, "kelmo: %s\n", Missing.toLocal8Bit().constData());
    return 2;
  }
  const std::unique_ptr<QTemporaryDir> RuntimeDir = EnsureRuntimeDir();
  TProgramApplication App(argc, argv);
  // The toolkit's dialogs in Polish when Qt's translations are installed.
  const std::unique_ptr<QTranslator> Translations = ToolkitTranslations();
  if (Translations)
    QCoreApplication::installTranslator(Translations.get());
  TProgramOptions Options;
  try {
    Options = ReadProgramOptions(QCoreApplication::arguments());
  } catch (const Exception &E) {
    fprintf(stderr, "kelmo: %s\n", E.what());
    return 2;
  }
  return RunMain([&] {
    InstallProgramUnits();
    const auto Finalize = qScopeGuard([] { FinalizeUnits(); });
    std::unique_ptr<TMainFRMQX> Main = StartProgram(Options);
    // The main form's end is the program's.
    Main->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(Main.release(), &QObject::destroyed, &App, &QCoreApplication::quit);
    return App.exec();
  });
}
