#pragma once
// First operations in a fresh process. A warm loop repeats an operation on
// memory and code the earlier rounds touched already; a program opening its
// first cube pays for touching them. KELMO_FRESH_BENCHMARK(Name, Body) registers
// the benchmark "Name/fresh", whose every repetition runs this executable again
// (only "Name/child" selected) so that Body runs in a process of its own. Body
// does its preparation, then times the operation with a TFreshTimer and
// returns; the parent reports that time (mean, median and spread over the
// repetitions: five, or one in a smoke run).
//
//   KELMO_FRESH_BENCHMARK(BM_FirstOpen, [](TFreshTimer &Timer) {
//     TCube Cube = MakeCube();           // not timed
//     Timer.Start();
//     Cube.Open();                       // timed
//     Timer.Stop();
//   });

#include "bench/BenchSize.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

class TFreshTimer {
public:
  void Start() { FStart = std::chrono::steady_clock::now(); }
  void Stop() { FSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count(); }
  double Seconds() const { return FSeconds; }
  // Items the operation handled (rows): the parent reports items per second.
  double Items = 0;
  // Further figures of the child (peak memory), reported as counters.
  std::map<std::string, double> Counters;

private:
  std::chrono::steady_clock::time_point FStart;
  double FSeconds = -1;
};

inline bool RegisterFreshBenchmark(const std::string &Name, std::function<void(TFreshTimer &)> Body) {
  const QByteArray Child = qgetenv("KELMO_BENCH_FRESH_CHILD");
  if (!Child.isEmpty()) {
    if (Child.toStdString() != Name)
      return false;
    // The child: runs Body once and writes the time and the answer for the parent.
    benchmark::RegisterBenchmark((Name + "/child").c_str(), [Body](benchmark::State &State) {
      TFreshTimer Timer;
      for (auto _ : State)
        Body(Timer);
      QByteArray Text = QByteArray::number(Timer.Seconds(), 'g', 17) + ' ' + QByteArray::number(Timer.Items, 'g', 17);
      for (const auto &[Key, Value] : Timer.Counters)
        Text += ' ' + QByteArray::fromStdString(Key).replace(' ', '_') + '=' + QByteArray::number(Value, 'g', 17);
      QFile Out(qEnvironmentVariable("KELMO_BENCH_FRESH_RESULT"));
      if (Out.open(QIODevice::WriteOnly))
        Out.write(Text);
    })->Iterations(1);
    return true;
  }
  benchmark::RegisterBenchmark((Name + "/fresh").c_str(), [Name](benchmark::State &State) {
    for (auto _ : State) {
      QTemporaryFile Result;
      if (!Result.open()) {
        State.SkipWithError("no temporary file");
        return;
      }
      QProcess P;
      QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
      Env.insert(QStringLiteral("KELMO_BENCH_FRESH_CHILD"), QString::fromStdString(Name));
      Env.insert(QStringLiteral("KELMO_BENCH_FRESH_RESULT"), Result.fileName());
      P.setProcessEnvironment(Env);
      P.setStandardOutputFile(QProcess::nullDevice());
      P.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
              {QStringLiteral("--benchmark_filter=^") + QString::fromStdString(Name) + QStringLiteral("/child/")});
      if (!P.waitForFinished(-1) || P.exitCode() != 0) {
        State.SkipWithError(("the fresh process failed: " + P.readAllStandardError().toStdString()).c_str());
        return;
      }
      const QList<QByteArray> Parts = Result.readAll().split(' ');
      const double Seconds = Parts.value(0).toDouble();
      if (Parts.size() < 2 || Seconds < 0) {
        State.SkipWithError("the fresh process timed nothing");
        return;
      }
      State.SetIterationTime(Seconds);
      State.SetItemsProcessed(int64_t(Parts[1].toDouble()));
      for (qsizetype I = 2; I < Parts.size(); ++I) {
        const QList<QByteArray> Pair = Parts[I].split('=');
        if (Pair.size() == 2)
          State.counters[Pair[0].toStdString()] = Pair[1].toDouble();
      }
    }
  })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(BenchSmoke() ? 1 : 5)
      ->Unit(benchmark::kMillisecond);
  return true;
}

#define KELMO_FRESH_CONCAT2(A, B) A##B
#define KELMO_FRESH_CONCAT(A, B) KELMO_FRESH_CONCAT2(A, B)
#define KELMO_FRESH_BENCHMARK(Name, ...)                                                                                \
  static const bool KELMO_FRESH_CONCAT(FreshRegistered_, Name) = RegisterFreshBenchmark(#Name, __VA_ARGS__)
