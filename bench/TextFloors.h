#pragma once
// What the text benchmarks share: a loop timed by hand (the setup inside an iteration
// stays out of the figure) and the two floors of any text reader or writer, its bytes
// copied once and one pass over its characters.

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

// Runs Work once an iteration and reports only its own time (UseManualTime).
template <class F> void ManualTimed(benchmark::State &State, F &&Work) {
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Work();
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
}

// The floor of moving Bytes: one memcpy of them.
inline void CopyBytesFloor(benchmark::State &State, const QByteArray &Bytes) {
  QByteArray Copy(Bytes.size(), Qt::Uninitialized);
  for (auto _ : State) {
    std::memcpy(Copy.data(), Bytes.constData(), size_t(Bytes.size()));
    benchmark::ClobberMemory();
  }
  if (Copy != Bytes)
    State.SkipWithError("copy differs");
  State.SetBytesProcessed(State.iterations() * Bytes.size());
}

// The floor of reading Text: one pass over its characters, counting lines.
inline void ScanLinesFloor(benchmark::State &State, const QString &Text) {
  qsizetype Lines = 0;
  for (auto _ : State) {
    Lines = 0;
    for (QChar C : Text)
      Lines += C == u'\n';
    benchmark::DoNotOptimize(Lines);
  }
  if (Lines != Text.count(QLatin1Char('\n')))
    State.SkipWithError("wrong count");
  State.SetBytesProcessed(State.iterations() * Text.size());
}
