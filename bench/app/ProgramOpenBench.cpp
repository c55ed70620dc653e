// The program as ./run starts it, from its start to the first paint of the grid with the
// cube active: the units, the main form, the demo connection chosen by
// "--connection", the demo statement opened by "--open" (structure query, cube build,
// the statement's run, activation) and the grid painted, over the demo sales database of
// 200,000 order lines (tools/demo-data.sh), beside the demo's cube opened alone from the
// same order lines (CreateDemoCube, activated). Both check their answer: the grand total
// of the amounts equals the server's SUM; the program's start asks nothing.
//
//   ProgramToPaintedCube          start to painted cube again in a warm process
//   DemoCubeOpensAlone            the cube alone, warm
//   .../fresh                     each as the first work of a fresh process
// Run: build/bench/app/bench_app --benchmark_filter='PaintedCube|Alone'

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/DbCube.h"
#include "bench/FreshProcess.h"
#include "bench/app/DemoBench.h"
#include "bench/app/ProgramProcessScope.h"
#include "bench/framework/ui/BenchApp.h"

#include "app/DemoSales.h"
#include "app/FR_VRGrid.h"
#include "app/MainFormQX.h"
#include "app/ProgramStart.h"
#include "cube/grid/xhInternalGridCube.h"
#include "framework/core/JStartup.h"
#include "platform/gui/ModalRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {
namespace programopen {

const int Lines = int(BenchSize(200000, 1000));
// One database per size, so the smoke run leaves the full one in place.
const QString Database = QStringLiteral("kelmo_bench_run_%1").arg(Lines);

// The demo database, and a folder laid out as ./run lays out build/demo: the
// connections file naming the server's socket, the statement, and the application's
// tables (which the program finds beside itself).
struct TRunFolder : TDemoBenchData {
  QStringList Arguments;
  TRunFolder() : TDemoBenchData(programopen::Database, Lines, QStringLiteral("Demo")) {
    if (!Conn)
      return;
    for (const char *Name : {"cores.cds", "Images.xml"})
      QFile::copy(QStringLiteral(KELMO_DATA_DIR "/") + QLatin1String(Name), Dir.filePath(QLatin1String(Name)));
    Arguments = {QStringLiteral("kelmo"),       QStringLiteral("--connections"), ConnectionsFile, QStringLiteral("--connection"),
                 QStringLiteral("Demo"),        QStringLiteral("--open"),        Statement};
  }
};

TRunFolder &Folder() {
  static TRunFolder F;
  return F;
}

bool Right(double Amount) { return Folder().Right(Amount); }

// Answers every box and dialog at once, counting them: a start that asks anything is
// not the start measured.
struct TAnsweringRunner : TModalRunner {
  int Asked = 0;
  int RunBox(const TModalBox &) override { return ++Asked, 1; }
  TModalResult RunForm(TForm &) override { return ++Asked, mrCancel; }
  bool RunFileDialog(TFileDialogRequest &) override { return ++Asked, false; }
};

// Notes the first paint event of the main form's grid once its cube is active.
class TPaintWatch : public QObject {
public:
  TMainFRMQX *Main = nullptr;
  bool Painted = false;
  bool eventFilter(QObject *Receiver, QEvent *Event) override {
    if (Event->type() == QEvent::Paint && Main && !Painted) {
      TFRVRGrid *Frame = Main->Frame();
      Painted = Frame && Frame->Grid && Receiver == Frame->Grid->InternalGrid() && Frame->Vorantis1 &&
                Frame->Vorantis1->Active();
    }
    return false;
  }
};

// The program started with ./run's options in its folder, its events handled until
// its grid painted the active cube (or two minutes went). Finish ends it; what its
// start set in the process is given back when the run goes.
struct TProgramRun {
  TProgramProcessScope Process;
  std::shared_ptr<TAnsweringRunner> Runner = std::make_shared<TAnsweringRunner>();
  TModalRunnerScope Scope{Runner};
  TPaintWatch Watch;
  std::unique_ptr<TMainFRMQX> Main;

  TProgramRun() { QDir::setCurrent(Folder().Dir.path()); }
  ~TProgramRun() { Finish(); }

  // True once the grid painted the active cube.
  bool Start() {
    qApp->installEventFilter(&Watch);
    InstallProgramUnits();
    Main = StartProgram(ReadProgramOptions(Folder().Arguments));
    Watch.Main = Main.get();
    QElapsedTimer Waited;
    Waited.start();
    while (!Watch.Painted && Waited.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qApp->removeEventFilter(&Watch);
    return Watch.Painted;
  }
  // False when the grid shows the server's grand total and nothing was asked.
  bool Wrong() const {
    return !Main || Runner->Asked != 0 || !Main->Frame()->Grid || !Right(GrandAmount(Main->Frame()->Grid));
  }
  void Finish() {
    if (!Main)
      return;
    Main.reset();
    FinalizeUnits();
  }
};

// The demo's cube over its own connection, opened alone.
struct TCubeAlone {
  TComponent Owner;
  TVorantis *Cube;
  TCubeAlone() : Cube(CreateDemoCube(&Owner, ConnectDemoServer(&Owner, TDemoServer{Folder().Socket, Database}))) {
    Cube->Options()->SetShowProgressBar(false);
  }
  bool Open() {
    Cube->SetActive(true);
    return Cube->Active();
  }
  bool Wrong() const { return !Right(CubeFieldTotal(Cube, QStringLiteral("kwota"))); }
};

void BM_ProgramToPaintedCube(benchmark::State &State) {
  BenchApp();
  REQUIRE_SERVER(Folder());
  for (auto _ : State) {
    State.PauseTiming();
    auto Run = std::make_unique<TProgramRun>();
    State.ResumeTiming();
    if (!Run->Start() || Run->Wrong()) {
      State.SkipWithError("the program did not show the right cube alone");
      return;
    }
    State.PauseTiming();
    Run.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Lines);
}
BENCHMARK(BM_ProgramToPaintedCube)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

void BM_DemoCubeOpensAlone(benchmark::State &State) {
  BenchApp();
  REQUIRE_SERVER(Folder());
  for (auto _ : State) {
    State.PauseTiming();
    auto Alone = std::make_unique<TCubeAlone>();
    State.ResumeTiming();
    if (!Alone->Open() || Alone->Wrong()) {
      State.SkipWithError("the demo cube is wrong");
      return;
    }
    State.PauseTiming();
    Alone.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Lines);
}
BENCHMARK(BM_DemoCubeOpensAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_ProgramToPaintedCube, [](TFreshTimer &Timer) {
  BenchApp();
  if (!Folder().Conn)
    return;
  TProgramRun Run;
  const double Before = ResidentMB();
  Timer.Start();
  const bool Painted = Run.Start();
  Timer.Stop();
  if (!Painted || Run.Wrong())
    std::abort();
  Timer.Items = Lines;
  Timer.Counters["peak added MB"] = PeakMB() - Before;
});

KELMO_FRESH_BENCHMARK(BM_DemoCubeOpensAlone, [](TFreshTimer &Timer) {
  BenchApp();
  if (!Folder().Conn)
    return;
  TCubeAlone Alone;
  const double Before = ResidentMB();
  Timer.Start();
  const bool Opened = Alone.Open();
  Timer.Stop();
  if (!Opened || Alone.Wrong())
    std::abort();
  Timer.Items = Lines;
  Timer.Counters["peak added MB"] = PeakMB() - Before;
});

} // namespace programopen
} // namespace
