/*
 * Accepts a regular file of limited size and reads it into memory. The stat data is judged by file
 * type and then by size, and a refusal leaves as EFOpenError with the file name and the reason.
 * ReadConfigFile tests the size again on the opened stream, because the file may have changed
 * after the first check.
 */
#include "platform/rtl/ConfigFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString ConfigSystemReason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

[[noreturn]] void RefuseConfigFile(const QString &FileName, const QString &Reason) {
  throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, Reason));
}

QString FileKindName(mode_t Mode) {
  if (S_ISDIR(Mode))
    return QStringLiteral("a folder");
  if (S_ISFIFO(Mode))
    return QStringLiteral("a named pipe");
  if (S_ISCHR(Mode))
    return QStringLiteral("a character device");
  if (S_ISBLK(Mode))
    return QStringLiteral("a block device");
  if (S_ISSOCK(Mode))
    return QStringLiteral("a socket");
  return QStringLiteral("no regular file");
}

QString TooLargeReason(int64_t Size, int64_t MaxSize) {
  return QStringLiteral("It holds %1 bytes, more than the %2 a configuration file may hold").arg(Size).arg(MaxSize);
}

void CheckConfigStat(const QString &FileName, const struct stat &Info, int64_t MaxSize) {
  // The type goes first because the size proves nothing for a device: one that never ends can
  // report 0 bytes and would pass the second test.
  if (const QString Reason = NotRegularFileReason(Info.st_mode); !Reason.isEmpty())
    RefuseConfigFile(FileName, Reason);
  if (int64_t(Info.st_size) > MaxSize)
    RefuseConfigFile(FileName, TooLargeReason(int64_t(Info.st_size), MaxSize));
}

} // namespace

QString NotRegularFileReason(unsigned Mode) {
  if (S_ISREG(Mode))
    return QString();
  return QStringLiteral("It is %1, not a regular file").arg(FileKindName(Mode));
}

void CheckConfigFile(const QString &FileName, int64_t MaxSize) {
  struct stat Info;
  if (::stat(QFile::encodeName(FileName).constData(), &Info) != 0)
    RefuseConfigFile(FileName, ConfigSystemReason(errno));
  CheckConfigStat(FileName, Info, MaxSize);
}

QByteArray ReadConfigFile(const QString &FileName, int64_t MaxSize) {
  CheckConfigFile(FileName, MaxSize);
  // The stream refuses a pipe or a device the name was given to since the check.
  TFileStream File(FileName, fmOpenRead);
  const int64_t Size = File.Size();
  // A file of exactly MaxSize bytes is still accepted.
  if (Size > MaxSize)
    RefuseConfigFile(FileName, TooLargeReason(Size, MaxSize));
  QByteArray Bytes(qsizetype(Size), Qt::Uninitialized);
  // Read may deliver fewer bytes than asked for, as when the file has shrunk; the cut drops the
  // uninitialised rest of the buffer.
  Bytes.truncate(qsizetype(File.Read(Bytes.data(), Size)));
  return Bytes;
}
