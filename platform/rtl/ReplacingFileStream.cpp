#include "platform/rtl/ReplacingFileStream.h"

#include "platform/rtl/Exception.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype ReplacingBufferSize = 64 * 1024;

QString SystemReason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

} // namespace

TReplacingFileStream::TReplacingFileStream(const QString &FileName) : FFileName(FileName) {
  const QByteArray Path = QFile::encodeName(FileName);
  FTempName = Path + ".XXXXXX";
  FHandle = ::mkstemp(FTempName.data());
  if (FHandle < 0) {
    const int Error = errno;
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, SystemReason(Error)));
  }
  struct stat Old;
  ::fchmod(FHandle, ::stat(Path.constData(), &Old) == 0 ? (Old.st_mode & 07777) : 0644);
  FBuffer.reserve(ReplacingBufferSize);
}

TReplacingFileStream::~TReplacingFileStream() {
  if (FHandle >= 0) {
    ::close(FHandle);
    ::unlink(FTempName.constData());
  }
}

void TReplacingFileStream::Fail(const QString &What, int Error) const {
  throw EWriteError(QStringLiteral("%1: \"%2\". %3").arg(What, FFileName, SystemReason(Error)));
}

void TReplacingFileStream::CheckOpen() const {
  if (FHandle < 0)
    Fail(QStringLiteral("Stream write error"), EBADF);
}

void TReplacingFileStream::Flush() {
  for (qsizetype Done = 0; Done < FBuffer.size();) {
    const ssize_t N = ::write(FHandle, FBuffer.constData() + Done, size_t(FBuffer.size() - Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      const int Error = N < 0 ? errno : ENOSPC;
      FBuffer.resize(0);
      Fail(QStringLiteral("Stream write error"), Error);
    }
    Done += N;
  }
  FBuffer.resize(0);
}

int64_t TReplacingFileStream::Read(void *Buffer, int64_t Count) {
  CheckOpen();
  Flush();
  const ssize_t N = ::read(FHandle, Buffer, size_t(Count));
  if (N < 0)
    throw EReadError(QStringLiteral("Stream read error: \"%1\". %2").arg(FFileName, SystemReason(errno)));
  return N;
}

int64_t TReplacingFileStream::Write(const void *Buffer, int64_t Count) {
  CheckOpen();
  if (Count <= 0)
    return 0;
  if (FBuffer.size() + Count > ReplacingBufferSize)
    Flush();
  if (Count >= ReplacingBufferSize) {
    FBuffer.append(static_cast<const char *>(Buffer), qsizetype(Count));
    Flush();
  } else
    FBuffer.append(static_cast<const char *>(Buffer), qsizetype(Count));
  return Count;
}

int64_t TReplacingFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  CheckOpen();
  if (Origin == TSeekOrigin::soCurrent && Offset == 0) // the position, without a flush
    return ::lseek(FHandle, 0, SEEK_CUR) + FBuffer.size();
  Flush();
  const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  const off_t Pos = ::lseek(FHandle, Offset, Whence);
  if (Pos < 0)
    Fail(QStringLiteral("Stream seek error"), errno);
  return Pos;
}

void TReplacingFileStream::SetSize(int64_t NewSize) {
  CheckOpen();
  Flush();
  if (::ftruncate(FHandle, NewSize) != 0)
    Fail(QStringLiteral("Stream write error"), errno);
}

void TReplacingFileStream::Commit() {
  CheckOpen();
  Flush();
  if (::fsync(FHandle) != 0)
    Fail(QStringLiteral("Stream write error"), errno);
  const int Closed = ::close(FHandle);
  FHandle = -1;
  if (Closed != 0) {
    const int Error = errno;
    ::unlink(FTempName.constData());
    Fail(QStringLiteral("Stream write error"), Error);
  }
  if (::rename(FTempName.constData(), QFile::encodeName(FFileName).constData()) != 0) {
    const int Error = errno;
    ::unlink(FTempName.constData());
    Fail(QStringLiteral("Cannot replace file"), Error);
  }
}
