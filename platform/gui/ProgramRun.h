#pragma once
// Starting another program and waiting for it while the event loop runs.
//
// The command line is split as a POSIX shell splits words, without any expansion:
// blanks (space, tab, CR, LF) separate words outside quotes; '...' keeps everything
// literally; "..." keeps everything but a backslash before " or \; outside quotes a
// backslash takes the next character literally; quoted pieces next to each other or to
// plain text make one word, and "" or '' alone is an empty word. An unclosed quote or a
// final lone backslash makes the line invalid (nothing is run from it).

#include <QString>
#include <QStringList>
#include <optional>

std::optional<QStringList> SplitCommandLine(const QString &Line);

// Exit code of a program that was still running when the wait ended because the
// application is terminating.
constexpr int StillActiveExitCode = 259;

// Starts Program (searched on PATH when it holds no "/") with Arguments in Directory
// (the current folder when empty), never through a shell, and waits for its end while
// events are processed, without polling. Returns its exit code (128 + the signal when a
// signal ended it), -1 when it cannot be started, StillActiveExitCode when the wait ended
// because the application is terminating (the program is left running).
int RunProgramAndWait(const QString &Program, const QStringList &Arguments, const QString &Directory);

// Set when the application has been asked to terminate; running waits end then.
bool TerminationRequested();
void SetTerminationRequested(bool Value);
