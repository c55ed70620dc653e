// The program's start without a connection: the units, the title, the application
// tables, the five forms and the main form shown (its first paint done), beside the
// floor of a bare QMainWindow with the same menus, toolbar buttons and tabs shown the
// same way. Both check their answer: the window is visible with its menus; the start
// shows no message.
//
//   ProgramStart/fresh      the start in a fresh process (what a user waits for)
//   BareMainWindow/fresh    the bare window in a fresh process
//   ProgramStart            the start again in a warm process (units finished between)
//   BareMainWindow          the bare window, warm
// Target: at most 2x the bare window and under 500 ms in a fresh process.
// Run: build/bench/app/bench_app --benchmark_filter='Start|Bare'

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/app/ProgramProcessScope.h"
#include "bench/framework/ui/BenchApp.h"

#include "app/MainFormQX.h"
#include "app/ProgramStart.h"
#include "framework/core/JStartup.h"
#include "platform/gui/ModalRunner.h"

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstdlib>

namespace {

// Answers every box and dialog at once, counting them: a start that asks anything is
// not the start measured.
struct TCountingRunner : TModalRunner {
  int Asked = 0;
  int RunBox(const TModalBox &) override { return ++Asked, 1; }
  TModalResult RunForm(TForm &) override { return ++Asked, mrCancel; }
  bool RunFileDialog(TFileDialogRequest &) override { return ++Asked, false; }
};

// A folder with the shipped tables and an empty connections file, made current
// while the folder lasts; what the program's starts set in the process is given back
// with it.
struct TStartFolder {
  TProgramProcessScope Process;
  QTemporaryDir Dir;
  TStartFolder() {
    for (const char *Name : {"cores.cds", "Images.xml"})
      QFile::copy(QStringLiteral(KELMO_DATA_DIR "/") + QLatin1String(Name), Dir.filePath(QLatin1String(Name)));
    QFile Empty(Dir.filePath(QStringLiteral("dbxconnections.ini")));
    Empty.open(QIODevice::WriteOnly);
    QDir::setCurrent(Dir.path());
  }
  TProgramOptions Options() const {
    TProgramOptions O;
    O.ConnectionsFile = Dir.filePath(QStringLiteral("dbxconnections.ini"));
    return O;
  }
};

// Shows the window and lets it paint.
void ShowAndPaint(QWidget &Window) {
  Window.show();
  QCoreApplication::processEvents();
  Window.repaint();
}

// The program's start; False unless the main form shows with its menus and nothing asked.
bool StartProgramOnce(const TStartFolder &Folder, TCountingRunner &Runner) {
  InstallProgramUnits();
  std::unique_ptr<TMainFRMQX> Main = StartProgram(Folder.Options());
  QCoreApplication::processEvents();
  Main->repaint();
  const bool Right = Main->isVisible() && Main->menuBar()->actions().size() == 5 && Runner.Asked == 0;
  Main.reset();
  FinalizeUnits();
  return Right;
}

// A bare main window with the main form's menus, toolbar buttons and tab bar.
bool BareWindowOnce() {
  QMainWindow Window;
  Window.resize(1280, 800);
  QMenuBar *Bar = Window.menuBar();
  const std::pair<const char *, int> Menus[] = {{"Plik", 9}, {"Edytuj", 4}, {"Widok", 12}, {"Eksport danych", 18}};
  for (const auto &[Title, Entries] : Menus) {
    QMenu *Menu = Bar->addMenu(QString::fromUtf8(Title));
    for (int I = 0; I < Entries; ++I)
      Menu->addAction(QStringLiteral("Pozycja %1").arg(I));
  }
  Bar->addAction(QStringLiteral("About..."));
  auto *Tools = new QToolBar(&Window);
  for (int I = 0; I < 11; ++I)
    Tools->addAction(QStringLiteral("Przycisk %1").arg(I));
  Window.addToolBar(Tools);
  auto *Tabs = new QTabBar(&Window);
  for (const char *Caption : {"Tabela przestawna", "Diagram", "Baza danych"})
    Tabs->addTab(QString::fromUtf8(Caption));
  Window.setCentralWidget(Tabs);
  ShowAndPaint(Window);
  return Window.isVisible() && Bar->actions().size() == 5;
}

void BM_ProgramStart(benchmark::State &State) {
  BenchApp();
  const TStartFolder Folder;
  auto Runner = std::make_shared<TCountingRunner>();
  const TModalRunnerScope Scope(Runner);
  for (auto _ : State)
    if (!StartProgramOnce(Folder, *Runner))
      State.SkipWithError("the main form did not show alone");
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_BareMainWindow(benchmark::State &State) {
  BenchApp();
  for (auto _ : State)
    if (!BareWindowOnce())
      State.SkipWithError("the window did not show");
}
BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

} // namespace

KELMO_FRESH_BENCHMARK(BM_ProgramStart, [](TFreshTimer &Timer) {
  BenchApp();
  const TStartFolder Folder;
  auto Runner = std::make_shared<TCountingRunner>();
  const TModalRunnerScope Scope(Runner);
  Timer.Start();
  InstallProgramUnits();
  std::unique_ptr<TMainFRMQX> Main = StartProgram(Folder.Options());
  QCoreApplication::processEvents();
  Main->repaint();
  Timer.Stop();
  if (!Main->isVisible() || Runner->Asked != 0)
    std::abort();
  Main.reset();
  FinalizeUnits();
});

KELMO_FRESH_BENCHMARK(BM_BareMainWindow, [](TFreshTimer &Timer) {
  BenchApp();
  Timer.Start();
  const bool Right = BareWindowOnce();
  Timer.Stop();
  if (!Right)
    std::abort();
});
