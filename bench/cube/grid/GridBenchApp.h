#pragma once
// The QApplication of the grid benchmarks, made offscreen before any widget.

#include <QApplication>
#include <cstdlib>

inline QApplication &GridBenchApp() {
  if (!QApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "bench_cube_grid";
    static char *Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
  }
  return *qApp;
}
