#pragma once
// A check run in a child process of the test, so that what it does to the process (a
// user it becomes, a file system it mounts, a limit it sets, a wait that never ends)
// stays there.

#include "platform/rtl/Exception.h"

#include <QString>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs Check in a child process after Prepare (both return what failed); the child's
// answer comes back through a pipe.
inline QString InChild(const std::function<QString()> &Prepare, const std::function<QString()> &Check) {
  int Pipe[2];
  if (::pipe(Pipe) != 0)
    return u"no pipe"_qs;
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    QString Fault = Prepare();
    if (Fault.isEmpty()) {
      try {
        Fault = Check();
      } catch (const Exception &E) {
        Fault = u"raised: "_qs + E.Message();
      }
    }
    const QByteArray Text = Fault.toUtf8();
    const ssize_t Written = ::write(Pipe[1], Text.constData(), size_t(Text.size()));
    ::_exit(Written == Text.size() ? 0 : 1);
  }
  ::close(Pipe[1]);
  QByteArray Text;
  char Buffer[4096];
  for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
    Text.append(Buffer, N);
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    return QStringLiteral("the child ended with status %1: %2").arg(Status).arg(QString::fromUtf8(Text));
  return QString::fromUtf8(Text);
}
