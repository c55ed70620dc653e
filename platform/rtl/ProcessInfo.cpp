/*
 * Answers questions about the process and its system directly from Linux, keeping no state between
 * calls; each function has a fallback for when the system gives no answer.
 */
#include "platform/rtl/ProcessInfo.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sched.h>
#include <sys/utsname.h>
#include <thread>

QString ExecutablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

bool IsDebuggerAttached() {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly))
    return false;
  while (!Status.atEnd()) {
    const QByteArray Line = Status.readLine();
    // The number starts after the ten characters of "TracerPid:".
    if (Line.startsWith("TracerPid:"))
      return Line.mid(10).trimmed().toLongLong() != 0;
  }
  return false;
}

TSystemRelease SystemRelease() {
  utsname Info{};
  if (uname(&Info) != 0)
    return {};
  return {QString::fromLocal8Bit(Info.sysname), QString::fromLocal8Bit(Info.release),
          QString::fromLocal8Bit(Info.version)};
}

int IdleProcessors() {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  const int Usable = sched_getaffinity(0, sizeof(Set), &Set) == 0 ? CPU_COUNT(&Set)
                                                                  : int(std::thread::hardware_concurrency());
  double Load = 0;
  // Without a load figure, all usable processors count as idle.
  if (getloadavg(&Load, 1) != 1)
    Load = 0;
  // The load counts the calling thread when it was busy: it is the one asking.
  const int Busy = int(std::lround(std::max(Load - 1, 0.0)));
  // With 8 usable processors and a load of 3.6, lround(2.6) makes 3 busy and 5 idle.
  return std::max(1, Usable - Busy);
}
