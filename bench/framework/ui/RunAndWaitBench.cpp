// The cost of waiting for a started program: the CPU time this process spends in
// RunAndWait while the child sleeps 2 s (events processed meanwhile), beside the floor
// of the same wait, QProcess::waitForFinished alone (which blocks without processing
// events). Each reports its own CPU time in ms ("cpu_ms") and as a share of the wall time
// of the wait ("cpu_pct"); both check the child's exit code.
//
//   RunAndWaitSleeping          RunAndWait("sleep", "2")
//   WaitForFinishedFloor        QProcess start + waitForFinished on "sleep 2"
//   RunAndWaitSleeping/fresh    the first such wait of a fresh process
// Target: RunAndWait's CPU time at most 2 % of the wait.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Sleeping\|Floor

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "framework/ui/JFormUtils.h"

#include <QProcess>
#include <chrono>
#include <sys/resource.h>

namespace {

const QString SleepSeconds = BenchSmoke() ? QStringLiteral("0.1") : QStringLiteral("2");

double ProcessCpuSeconds() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) + double(U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

// Runs Wait once per iteration, adding up this process's CPU time and the wall time.
template <class F> void MeasureWait(benchmark::State &State, F Wait) {
  BenchApp();
  double Cpu = 0, Wall = 0;
  int Wrong = 0;
  for (auto _ : State) {
    const double Cpu0 = ProcessCpuSeconds();
    const auto Wall0 = std::chrono::steady_clock::now();
    Wrong += Wait() == 0 ? 0 : 1;
    Cpu += ProcessCpuSeconds() - Cpu0;
    Wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall0).count();
  }
  if (Wrong)
    State.SkipWithError("the child did not end with exit code 0");
  State.counters["cpu_ms"] = benchmark::Counter(Cpu * 1000 / double(State.iterations()));
  State.counters["cpu_pct"] = benchmark::Counter(Wall > 0 ? 100 * Cpu / Wall : 0);
}

int RunAndWaitSleep() {
  TDefaultDBScreenApplication Gui;
  return Gui.RunAndWait(QStringLiteral("sleep"), SleepSeconds, QString(), TShowKind::Normal);
}

void BM_RunAndWaitSleeping(benchmark::State &State) { MeasureWait(State, RunAndWaitSleep); }
BENCHMARK(BM_RunAndWaitSleeping)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Repetitions(
    BenchSmoke() ? 1 : 3);

void BM_WaitForFinishedFloor(benchmark::State &State) {
  MeasureWait(State, [] {
    QProcess P;
    P.start(QStringLiteral("sleep"), {SleepSeconds});
    if (!P.waitForFinished(-1) || P.exitStatus() != QProcess::NormalExit)
      return -1;
    return P.exitCode();
  });
}
BENCHMARK(BM_WaitForFinishedFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Repetitions(
    BenchSmoke() ? 1 : 3);

KELMO_FRESH_BENCHMARK(BM_RunAndWaitSleeping, [](TFreshTimer &Timer) {
  BenchApp();
  const double Cpu0 = ProcessCpuSeconds();
  Timer.Start();
  const int Code = RunAndWaitSleep();
  Timer.Stop();
  const double Cpu = ProcessCpuSeconds() - Cpu0;
  Timer.Counters["cpu_ms"] = Cpu * 1000;
  Timer.Counters["cpu_pct"] = 100 * Cpu / Timer.Seconds();
  if (Code != 0)
    Timer = TFreshTimer(); // a wrong answer reports no time: the parent fails
});

} // namespace
