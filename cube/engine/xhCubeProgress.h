#pragma once
// What the cube needs of the progress dialog it builds under, and of the
// user interface around a build, as a narrow interface: the engine never
// includes a widget header. The program installs a runner that shows the
// modal progress dialog; without one (tests, tools) the build runs directly.

#include <QString>
#include <exception>
#include <functional>

class ICubeProgress {
public:
  virtual ~ICubeProgress();
  virtual void ResetProgress() = 0;
  // Format of the count line ("Rows read: %.0n"); empty shows the bare number.
  virtual void SetFormatText(const QString &Text) = 0;
  virtual void SetCaption(const QString &Caption) = 0;
  // Counts one item; -1 once the user asked to cancel, else 0.
  virtual int IncProgress() = 0;
  // Whether the user asked to cancel, input read now: a build asks before it hands
  // over what it built, so a cancel at any moment leaves the cube as it was.
  virtual bool CancelRequested() { return false; }
};

// How an operation run under the dialog ended: the exception that ended it
// (nil for a cancel before it started), and its message.
struct TProgressOutcome {
  bool Failed = false;
  QString ErrorText;
  std::exception_ptr Error = nullptr;
};

// Runs Operation modally under a progress display with that caption and
// returns how it ended; an exception of Operation is caught and handed back.
using TCubeProgressRunner =
    std::function<TProgressOutcome(const QString &Caption, const std::function<void(ICubeProgress &)> &Operation)>;

void SetCubeProgressRunner(TCubeProgressRunner Runner);
const TCubeProgressRunner &CubeProgressRunner();

// Brackets of a busy phase (the wait cursor), the handling of pending input
// between phases, and a notice the user should read (a layout applied only in
// part); they do nothing until the program installs them.
struct TCubeUiHooks {
  std::function<void()> BeginWait;
  std::function<void()> EndWait;
  std::function<void()> ProcessMessages;
  std::function<void(const QString &Text)> Notice;
};
void SetCubeUiHooks(TCubeUiHooks Hooks);
const TCubeUiHooks &CubeUiHooks();
