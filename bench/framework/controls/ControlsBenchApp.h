#pragma once
// The QApplication of the controls benchmarks, made offscreen before any widget.

#include <QApplication>
#include <cstdlib>

inline QApplication &BenchApp() {
  if (!QApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "bench_framework_controls";
    static char *Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
  }
  return *qApp;
}
