/*
 * Ends the program through one replaceable hook; control leaves TerminateApplication by exception
 * whether or not the hook returns.
 */
#include "framework/core/JAppExit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace {
TApplicationExitHook &Hook() {
  static TApplicationExitHook H;
  return H;
}
} // namespace

TApplicationExitHook SetApplicationExitHook(TApplicationExitHook NewHook) {
  // A moved-from function has an unspecified state, so the next line must assign the slot before
  // anyone tests it.
  TApplicationExitHook Old = std::move(Hook());
  Hook() = std::move(NewHook);
  return Old;
}

void DefaultApplicationExit(int Code) {
  // loopLevel counts the event loops running in this thread: none before exec().
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(Code);
    return;
  }
  throw EApplicationExit(Code);
}

void TerminateApplication(int Code) {
  if (Hook())
    Hook()(Code);
  else
    DefaultApplicationExit(Code);
  // Reached only when the hook returns; before the event loop runs, the default's EApplicationExit
  // passes it by.
  throw EAbort();
}

int RunMain(const std::function<int()> &Body) {
  try {
    return Body();
  } catch (const EApplicationExit &E) {
    return E.Code();
  }
}
