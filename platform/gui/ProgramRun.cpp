/*
 * Starts a program and waits for its end in a nested event loop, so the user interface keeps
 * responding meanwhile. RunProgramAndWait lists its loop in WaitLoops; the child's end, a poll
 * timer or SetTerminationRequested wakes it, and Reaped then tells whether there is an exit code.
 * When termination is asked for first, the wait gives StillActiveExitCode and the child is left
 * running. SplitCommandLine stands apart and cuts a command line into words with shell-like
 * quoting.
 */
#include "platform/gui/ProgramRun.h"

#include "platform/rtl/Scope.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

bool Terminating = false;
// The loops of the waits under way, woken when termination is asked for.
std::vector<QEventLoop *> WaitLoops;

bool IsBlank(QChar C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

// The exit code of a finished child, or nothing while it runs.
std::optional<int> Reaped(pid_t Pid) {
  int Status = 0;
  pid_t R;
  do
    R = waitpid(Pid, &Status, WNOHANG);
  while (R < 0 && errno == EINTR);
  if (R == 0)
    return std::nullopt;
  if (R < 0)
    return -1; // reaped elsewhere: the code is lost
  if (WIFEXITED(Status))
    return WEXITSTATUS(Status);
  // A child killed by a signal reports as shells do: signal 9 gives 137.
  return 128 + WTERMSIG(Status);
}

} // namespace

bool TerminationRequested() { return Terminating; }
void SetTerminationRequested(bool Value) {
  Terminating = Value;
  if (Value)
    for (QEventLoop *Loop : WaitLoops)
      Loop->quit();
}

std::optional<QStringList> SplitCommandLine(const QString &Line) {
  QStringList Words;
  QString Word;
  bool InWord = false;
  for (qsizetype I = 0; I < Line.size(); ++I) {
    const QChar C = Line[I];
    if (IsBlank(C)) {
      if (InWord)
        Words << Word;
      Word.clear();
      InWord = false;
      continue;
    }
    // Set before the character is looked at, so an empty pair of quotes still makes a word. Quoted
    // and plain pieces that touch are joined: a"b c"d gives the one word ab cd.
    InWord = true;
    if (C == u'\\') {
      if (++I == Line.size())
        return std::nullopt;
      Word += Line[I];
    } else if (C == u'\'') {
      const qsizetype End = Line.indexOf(u'\'', I + 1);
      if (End < 0)
        return std::nullopt;
      Word += QStringView(Line).mid(I + 1, End - I - 1);
      I = End;
    } else if (C == u'"') {
      for (++I;; ++I) {
        if (I >= Line.size())
          return std::nullopt;
        const QChar Q = Line[I];
        if (Q == u'"')
          break;
        // Inside double quotes a backslash escapes only a quote or another backslash; in "C:\dir"
        // it stays.
        if (Q == u'\\' && I + 1 < Line.size() && (Line[I + 1] == u'"' || Line[I + 1] == u'\\'))
          ++I;
        Word += Line[I];
      }
    } else {
      Word += C;
    }
  }
  if (InWord)
    Words << Word;
  return Words;
}

int RunProgramAndWait(const QString &Program, const QStringList &Arguments, const QString &Directory) {
  // A null character would cut the C string short, so such input is refused, here and for each
  // argument.
  if (Program.isEmpty() || Program.contains(QChar(0)))
    return -1;
  std::vector<QByteArray> Encoded{QFile::encodeName(Program)};
  for (const QString &A : Arguments) {
    if (A.contains(QChar(0)))
      return -1;
    Encoded.push_back(QFile::encodeName(A));
  }
  std::vector<char *> Argv;
  // The pointers lead into Encoded, which must stay unchanged until the spawn.
  for (QByteArray &A : Encoded)
    Argv.push_back(A.data());
  Argv.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  const TScopeExit FreeActions([&] { posix_spawn_file_actions_destroy(&Actions); });
  const QByteArray Dir = QFile::encodeName(Directory);
  if (!Directory.isEmpty() && posix_spawn_file_actions_addchdir_np(&Actions, Dir.constData()) != 0)
    return -1;
  pid_t Pid = 0;
  // A name without a slash is searched for in PATH; one with a slash is used as a path.
  const int Started = Program.contains(u'/')
                          ? posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ)
                          : posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  if (Started != 0)
    return -1;

  // The child's end wakes the loop through its process descriptor; where the kernel
  // has none, a slow timer looks instead.
  const int PidFd = int(syscall(SYS_pidfd_open, Pid, 0));
  const TScopeExit ClosePidFd([PidFd] {
    if (PidFd >= 0)
      close(PidFd);
  });
  QEventLoop Loop;
  bool Woken = false;
  const auto Wake = [&] {
    Woken = true;
    Loop.quit();
  };
  // Declared after ClosePidFd, so the notifier is gone before its descriptor is closed.
  std::optional<QSocketNotifier> Notifier;
  QTimer Poll;
  if (PidFd >= 0) {
    Notifier.emplace(PidFd, QSocketNotifier::Read);
    QObject::connect(&*Notifier, &QSocketNotifier::activated, &Loop, Wake);
  } else {
    QObject::connect(&Poll, &QTimer::timeout, &Loop, Wake);
    Poll.start(50);
  }
  WaitLoops.push_back(&Loop);
  // Declared after Loop, so the entry leaves WaitLoops before the loop is destroyed.
  const TScopeExit Unlist([&] { std::erase(WaitLoops, &Loop); });
  for (;;) {
    // Checked before sleeping, since the child may have ended already, and before Terminating, so
    // a finished child's code wins.
    if (const std::optional<int> Code = Reaped(Pid))
      return *Code;
    if (Terminating)
      return StillActiveExitCode;
    Woken = false;
    Loop.exec();
    // Left by anyone else: the application's exit ends every running loop.
    if (!Woken) {
      // The child may have ended in the same moment, so its code is looked for once more.
      if (const std::optional<int> Code = Reaped(Pid))
        return *Code;
      return StillActiveExitCode;
    }
  }
}
