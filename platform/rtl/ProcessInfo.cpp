#include "platform/rtl/ProcessInfo.h"

#include <QFile>
#include <QFileInfo>

#include <sys/utsname.h>

QString ExecutablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

bool IsDebuggerAttached() {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly))
    return false;
  while (!Status.atEnd()) {
    const QByteArray Line = Status.readLine();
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
