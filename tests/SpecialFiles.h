#pragma once
// Configuration files that are no regular files of a sane size: a named pipe (which
// no one writes: a reader that opens it waits for ever), a link to /dev/zero (which
// never ends), a folder and a sparse file one byte beyond the 64 MB limit. Every
// reader of a configuration file must refuse each at once with an error that names
// the file. The read runs in a child process with an alarm, so a reader that waits
// fails the test instead of hanging it.

#include "ChildProcess.h"
#include "ErrorOf.h"

#include "platform/rtl/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace SpecialFiles {

enum class TKind { NamedPipe, LinkToDevZero, Folder, TooLarge };

struct TCase {
  const char *Name;
  TKind Kind;
  const char *Reason; // in the error
};

inline constexpr TCase Cases[] = {
    {"named pipe", TKind::NamedPipe, "It is a named pipe, not a regular file"},
    {"link to /dev/zero", TKind::LinkToDevZero, "It is a character device, not a regular file"},
    {"folder", TKind::Folder, "It is a folder, not a regular file"},
    {"64 MB and one byte", TKind::TooLarge, "more than the 67108864 a configuration file may hold"},
};

// The pipe and the device only: what every reader of a file refuses, those of files
// without a size limit (data sets, grid and cube files) too.
inline constexpr std::span<const TCase> Devices{Cases, 2};

// Puts the special file of Kind at Path (nothing may be there); false when it cannot.
inline bool Make(TKind Kind, const QString &Path) {
  const QByteArray P = QFile::encodeName(Path);
  switch (Kind) {
  case TKind::NamedPipe: return ::mkfifo(P.constData(), 0600) == 0;
  case TKind::LinkToDevZero: return ::symlink("/dev/zero", P.constData()) == 0;
  case TKind::Folder: return QDir().mkpath(Path);
  case TKind::TooLarge: {
    QFile F(Path);
    return F.open(QIODevice::WriteOnly) && F.resize(MaxConfigFileSize + 1);
  }
  }
  return false;
}

inline void Remove(const QString &Path) {
  if (!QFile::remove(Path))
    QDir(Path).removeRecursively();
}

// Each case (of Which) at Path in turn: what went wrong, empty when every one was
// refused with an error naming Path and the reason.
inline QString CheckRefused(const std::function<void(const QString &)> &Read, const QString &Path,
                            std::span<const TCase> Which = Cases) {
  QStringList Faults;
  for (const TCase &C : Which) {
    Remove(Path);
    if (!Make(C.Kind, Path)) {
      Faults << QStringLiteral("%1: cannot be made").arg(QLatin1String(C.Name));
      continue;
    }
    // In a child with an alarm: a reader that waits is ended by it.
    const auto Alarm = [] {
      ::alarm(20);
      return QString();
    };
    const QString Error = InChild(Alarm, [&] { return ErrorOf([&] { Read(Path); }); });
    if (!Error.contains(u'"' + Path + u'"') || !Error.contains(QLatin1String(C.Reason)))
      Faults << QStringLiteral("%1: %2").arg(QLatin1String(C.Name), Error);
  }
  Remove(Path);
  return Faults.join(u'\n');
}

} // namespace SpecialFiles
