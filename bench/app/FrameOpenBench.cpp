// "Otwórz SQB" in the cube-grid frame: the demo statement (tools/demo/sprzedaz.sqb) over
// the demo sales database of 1,000,000 order lines opened through the servant's open
// action (structure query, cube build, the statement's run, activation, the layout kept)
// to the painted grid, beside the demo's own cube opened from the same order-lines query
// in its window and painted (the anchor; target: the frame at most 1.3 times its time).
// Each opens anew per iteration; each first open in a fresh process is in
// .../fresh. Both answers are checked: the grand total of the amounts equals the
// server's SUM.
// Run: build/bench/app/bench_app --benchmark_filter=Frame\|DemoWindow

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/app/DemoBench.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "app/DemoSales.h"
#include "app/FR_VRGrid.h"
#include "cube/grid/xhInternalGridCube.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/ModalRunner.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
namespace frameopen {

const QString DemoDatabase = QStringLiteral("kelmo_bench_demo");
const int Lines = int(BenchSize(1000000, 1000));

// The connections file is the settings' one, as the program's is.
struct TDemoData : TDemoBenchData {
  TDemoData() : TDemoBenchData(DemoDatabase, Lines, QStringLiteral("demo")) {
    if (Conn)
      SetConnectionsFileName(ConnectionsFile);
  }
};

TDemoData &Data() {
  static TDemoData D;
  return D;
}

// The open dialog answered with the statement file.
class TOpenAnswer : public TModalRunner {
public:
  explicit TOpenAnswer(QString FileName) : FFileName(std::move(FileName)) {}
  bool RunFileDialog(TFileDialogRequest &Request) override {
    Request.FileName = FFileName;
    return true;
  }

private:
  QString FFileName;
};

void Paint(QWidget *Widget) {
  QCoreApplication::sendPostedEvents();
  Widget->repaint();
}

bool Right(double Amount) { return Data().Right(Amount); }

// The frame in its window with the connection applied, ready for the open action.
struct TFrameOpen {
  std::shared_ptr<TModalRunner> Runner = std::make_shared<TOpenAnswer>(Data().Statement);
  TModalRunnerScope Scope{Runner};
  QWidget Window;
  TFRVRGrid *Frame;
  TFrameOpen() {
    ConnectSupport = std::make_shared<TSqlWork>();
    Window.resize(1920, 1080);
    Frame = new TFRVRGrid(&Window, TCellForms{});
    Frame->setGeometry(0, 0, 1920, 1080);
    Window.show();
    Frame->ApplyConnection(QStringLiteral("demo"));
  }
  ~TFrameOpen() {
    delete Frame;
    ConnectSupport = nullptr;
  }
  bool Open() {
    Frame->Servant()->OpenAction()->Execute();
    Paint(Frame->Grid->InternalGrid());
    return Frame->Vorantis1->Active();
  }
};

// The demo's window over its own cube from the same order lines.
struct TDemoOpen {
  TComponent Owner;
  TVorantis *Cube;
  TDemoWindow Window;
  explicit TDemoOpen(TMySQLConnection *Conn) : Cube(CreateDemoCube(&Owner, Conn)), Window(Cube) {
    Window.resize(1920, 1080);
    Window.show();
  }
  bool Open() {
    Cube->SetActive(true);
    Window.ArrangeView();
    Paint(Window.Grid()->InternalGrid());
    return Cube->Active();
  }
};

TMySQLConnection *DemoConnection(TComponent *Owner) {
  return ConnectDemoServer(Owner, TDemoServer{Data().Socket, DemoDatabase});
}

void BM_FrameOpensTheDemoStatement(benchmark::State &State) {
  GridBenchApp();
  REQUIRE_SERVER(Data());
  for (auto _ : State) {
    State.PauseTiming();
    auto Open = std::make_unique<TFrameOpen>();
    State.ResumeTiming();
    if (!Open->Open() || !Right(GrandAmount(Open->Frame->Grid))) {
      State.SkipWithError("the frame's cube is wrong");
      return;
    }
    State.PauseTiming();
    Open.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Lines);
}
BENCHMARK(BM_FrameOpensTheDemoStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(int(BenchSize(5, 1)));

void BM_DemoWindowOpensItsCube(benchmark::State &State) {
  GridBenchApp();
  REQUIRE_SERVER(Data());
  TComponent Owner;
  TMySQLConnection *Conn = DemoConnection(&Owner);
  for (auto _ : State) {
    State.PauseTiming();
    auto Open = std::make_unique<TDemoOpen>(Conn);
    State.ResumeTiming();
    if (!Open->Open() || !Right(GrandAmount(Open->Window.Grid()))) {
      State.SkipWithError("the demo cube is wrong");
      return;
    }
    State.PauseTiming();
    Open.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Lines);
}
BENCHMARK(BM_DemoWindowOpensItsCube)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(int(BenchSize(5, 1)));

KELMO_FRESH_BENCHMARK(BM_FrameOpensTheDemoStatement, [](TFreshTimer &Timer) {
  GridBenchApp();
  if (!Data().Conn)
    return;
  TFrameOpen Open;
  Timer.Start();
  const bool Opened = Open.Open();
  Timer.Stop();
  if (Opened && Right(GrandAmount(Open.Frame->Grid)))
    Timer.Items = Lines;
});

KELMO_FRESH_BENCHMARK(BM_DemoWindowOpensItsCube, [](TFreshTimer &Timer) {
  GridBenchApp();
  if (!Data().Conn)
    return;
  TComponent Owner;
  TDemoOpen Open(DemoConnection(&Owner));
  Timer.Start();
  const bool Opened = Open.Open();
  Timer.Stop();
  if (Opened && Right(GrandAmount(Open.Window.Grid())))
    Timer.Items = Lines;
});

} // namespace frameopen
} // namespace
