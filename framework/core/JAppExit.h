#pragma once
// Ending the program at once with an exit code (a lost server that cannot be
// reached again, a refused right, no database chosen). Every such end goes
// through one replaceable hook, so tests record the call instead of ending.
//
// The default hook: while the event loop runs it asks the loop to leave with
// the code (QCoreApplication::exit); before the loop runs it throws
// EApplicationExit, which main() turns into its return value (RunMain). After
// a hook that returns, TerminateApplication raises the silent EAbort so the
// running operation goes no further; the shutdown itself stays orderly.

#include "platform/rtl/Exception.h"

#include <functional>

// Thrown before the event loop runs; main() returns its code.
class EApplicationExit : public Exception {
public:
  explicit EApplicationExit(int Code)
      : Exception(QStringLiteral("The program ends with exit code %1").arg(Code)), FCode(Code) {}
  int Code() const { return FCode; }

private:
  int FCode;
};

using TApplicationExitHook = std::function<void(int Code)>;

// Installs Hook (nil: the default); returns the one it replaced.
TApplicationExitHook SetApplicationExitHook(TApplicationExitHook Hook);
// The default: QCoreApplication::exit(Code) inside the event loop, else
// EApplicationExit.
void DefaultApplicationExit(int Code);
// Calls the hook, then raises EAbort.
[[noreturn]] void TerminateApplication(int Code);
// Runs Body as main()'s work: an EApplicationExit becomes its code.
int RunMain(const std::function<int()> &Body);
