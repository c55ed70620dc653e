/*
 * Makes the user's temporary folder or takes over an existing one, then puts it through a chain of
 * checks in which the first failure raises and ends the call.
 */
#include "framework/core/JTempFolder.h"

#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Refuse(const QString &Path, const QString &Reason) {
  throw Exception(QStringLiteral("The private temporary folder \"%1\" cannot be used: %2").arg(Path, Reason));
}

QString ErrnoText(int Code) { return QString::fromLocal8Bit(std::strerror(Code)); }

} // namespace

QString PrivateTempFolder(const QString &Base) {
  const QString Root = Base.isEmpty() ? QDir::tempPath() : Base;
  const QString Path = QDir(Root).filePath(QStringLiteral("kelmo-%1").arg(getuid()));
  const QByteArray Native = QFile::encodeName(Path);
  // EEXIST is no failure: the folder may remain from an earlier run, and the checks below judge
  // whatever holds the name.
  if (mkdir(Native.constData(), 0700) != 0 && errno != EEXIST)
    Refuse(Path, ErrnoText(errno));
  // lstat, not stat: a link planted by another user must not be followed.
  struct stat Info {};
  if (lstat(Native.constData(), &Info) != 0)
    Refuse(Path, ErrnoText(errno));
  if (S_ISLNK(Info.st_mode))
    Refuse(Path, QStringLiteral("it is a symbolic link"));
  if (!S_ISDIR(Info.st_mode))
    Refuse(Path, QStringLiteral("it is not a folder"));
  if (Info.st_uid != getuid())
    Refuse(Path, QStringLiteral("it belongs to user %1").arg(Info.st_uid));
  // Must follow the link and owner checks, since chmod follows links. The mask 07777 also covers
  // the set-id and sticky bits, so 02700 counts as different too.
  if ((Info.st_mode & 07777) != 0700 && chmod(Native.constData(), 0700) != 0)
    Refuse(Path, ErrnoText(errno));
  return Path;
}
