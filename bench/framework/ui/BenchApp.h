#pragma once
// The one application object of the user-interface benchmarks: widgets on the offscreen
// platform.

#include <QApplication>
#include <cstdlib>

inline QApplication &BenchApp() {
  if (!QApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "bench_framework_ui";
    static char *Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
  }
  return *qApp;
}
