/*
 * Builds the shared stream operations on Read, Write and Seek, then implements them for growing
 * memory and for POSIX files. Read and Write may handle fewer bytes than asked; ReadBuffer and
 * WriteBuffer turn that into an exception. A memory stream loads a file through TFileStream, which
 * refuses anything but a regular file for reading, and saves through TReplacingFileStream, so the
 * old file stays until the new one is complete.
 */
#include "platform/rtl/Stream.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/LargeBlock.h"
#include "platform/rtl/ReplacingFileStream.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TStream::~TStream() = default;

// Found by seeking to the end and back, so it moves the position for a moment and needs a stream
// that can seek.
int64_t TStream::Size() {
  const int64_t Pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t Result = Seek(0, TSeekOrigin::soEnd);
  Seek(Pos, TSeekOrigin::soBeginning);
  return Result;
}

// The default for streams of fixed size; those that can be resized override it.
void TStream::SetSize(int64_t) { throw EStreamIOError(QStringLiteral("Stream size cannot be changed")); }

void TStream::ReadBuffer(void *Buffer, int64_t Count) {
  // With a Count of 0 the buffer is not touched, so it may be null.
  if (Count != 0 && Read(Buffer, Count) != Count)
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream &Source, int64_t Count) {
  // Zero means the whole source from its start; any other count is taken from the source's current
  // position.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  const int64_t Result = Count;
  constexpr int64_t BufSize = 1 << 16;
  char Buf[BufSize];
  while (Count > 0) {
    const int64_t N = Count > BufSize ? BufSize : Count;
    // 100000 bytes go as 65536 and 34464. If the source ends early this raises, with the earlier
    // blocks already written.
    Source.ReadBuffer(Buf, N);
    WriteBuffer(Buf, N);
    Count -= N;
  }
  return Result;
}

// --- TMemoryStream

TMemoryStream::~TMemoryStream() { LargeBlock::Free(FMemory, size_t(FCapacity)); }

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity == FCapacity)
    return;
  if (NewCapacity == 0) {
    LargeBlock::Free(FMemory, size_t(FCapacity));
    FMemory = nullptr;
  } else {
    // FMemory and FCapacity change only after the check, so after a failed resize they still
    // describe the old block.
    char *P = static_cast<char *>(LargeBlock::Resize(FMemory, size_t(FCapacity), size_t(NewCapacity)));
    if (!P)
      throw EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    FMemory = P;
  }
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0)
    throw EStreamIOError(QStringLiteral("Invalid stream size %1").arg(NewSize));
  // Rounds up to a multiple of 8192: 1 gives 8192, 8193 gives 16384. A smaller size keeps the
  // memory, which SetCapacity(0) in Clear releases.
  if (NewSize > FCapacity)
    SetCapacity((NewSize + 0x1FFF) & ~int64_t(0x1FFF));
  FSize = NewSize;
  if (FPosition > NewSize)
    FPosition = NewSize;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

int64_t TMemoryStream::Read(void *Buffer, int64_t Count) {
  // Seek may leave the position beyond the end, where there is nothing to read.
  if (Count <= 0 || FPosition >= FSize)
    return 0;
  const int64_t N = FSize - FPosition < Count ? FSize - FPosition : Count;
  std::memcpy(Buffer, FMemory + FPosition, size_t(N));
  FPosition += N;
  return N;
}

int64_t TMemoryStream::Write(const void *Buffer, int64_t Count) {
  if (Count <= 0)
    return 0;
  const int64_t End = FPosition + Count;
  if (End > FCapacity) {
    // Growing by at least half keeps many small writes from copying the block each time. From
    // 8192, a write ending at 8193 asks for 12288, rounded up to 16384.
    int64_t NewCap = FCapacity + FCapacity / 2;
    if (NewCap < End)
      NewCap = End;
    SetCapacity((NewCap + 0x1FFF) & ~int64_t(0x1FFF));
  }
  if (End > FSize)
    FSize = End;
  std::memcpy(FMemory + FPosition, Buffer, size_t(Count));
  FPosition = End;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
  case TSeekOrigin::soBeginning: FPosition = Offset; break;
  case TSeekOrigin::soCurrent: FPosition += Offset; break;
  case TSeekOrigin::soEnd: FPosition = FSize + Offset; break;
  }
  // A position before the start becomes 0, while one past the end is allowed.
  if (FPosition < 0)
    FPosition = 0;
  return FPosition;
}

void TMemoryStream::LoadFromStream(TStream &Stream) {
  // Takes the whole source wherever it stood, and leaves this stream at its start, ready for
  // reading.
  Stream.SetPosition(0);
  const int64_t N = Stream.Size();
  SetSize(N);
  if (N)
    Stream.ReadBuffer(FMemory, N);
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream &Stream) {
  // Writes all the content regardless of FPosition, at the target's current position.
  if (FSize)
    Stream.WriteBuffer(FMemory, FSize);
}

void TMemoryStream::LoadFromFile(const QString &FileName) {
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(F);
}

void TMemoryStream::SaveToFile(const QString &FileName) { TReplacingFileStream::SaveBytes(FileName, FMemory, FSize); }

TBytesStream::TBytesStream(const QByteArray &Bytes) {
  WriteBuffer(Bytes.constData(), Bytes.size());
  // The write left the position at the end; readers expect the first byte.
  SetPosition(0);
}

// --- TFileStream

TFileStream::TFileStream(const QString &FileName, unsigned Mode) : FFileName(FileName) {
  const QByteArray Path = QFile::encodeName(FileName);
  if (Mode == fmCreate) {
    // An existing file is emptied at once, before anything is written to it.
    FHandle = ::open(Path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FHandle < 0)
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    return;
  }
  // A file opened for reading is opened without waiting: a named pipe would block
  // the open for ever.
  const bool ReadOnly = (Mode & 3) != fmOpenWrite && (Mode & 3) != fmOpenReadWrite;
  // The handle is not inherited by programs this process starts.
  int Flags = O_CLOEXEC;
  switch (Mode & 3) {
  case fmOpenWrite: Flags |= O_WRONLY; break;
  case fmOpenReadWrite: Flags |= O_RDWR; break;
  default: Flags |= O_RDONLY | O_NONBLOCK | O_NOCTTY; break;
  }
  FHandle = ::open(Path.constData(), Flags);
  if (FHandle < 0)
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
  // A constructor that throws gets no destructor call, so the handle must be closed here.
  const auto Refuse = [&](const QString &Reason) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, Reason));
  };
  struct stat Info;
  // Asks about the open handle, not the path, so the answer holds for the very file that will be
  // read.
  if (::fstat(FHandle, &Info) != 0)
    Refuse(QString::fromLocal8Bit(std::strerror(errno)));
  // A folder opens for reading on POSIX; only its first read would fail.
  if (S_ISDIR(Info.st_mode))
    Refuse(QString::fromLocal8Bit(std::strerror(EISDIR)));
  // Only regular files are read: a pipe never ends or never begins, a device such
  // as /dev/zero never ends. Writing to a device (/dev/full, /dev/null) stays allowed.
  if (ReadOnly) {
    // Once the file is known to be regular, the non-blocking flag used for the open is taken off
    // again.
    if (const QString Reason = NotRegularFileReason(Info.st_mode); !Reason.isEmpty())
      Refuse(Reason);
    ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
  }
}

QString TFileStream::SystemError(int Error) const {
  return QStringLiteral(": \"%1\". %2").arg(FFileName, QString::fromLocal8Bit(std::strerror(Error)));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

int64_t TFileStream::Read(void *Buffer, int64_t Count) {
  int64_t Done = 0;
  // The system may deliver less than asked, so reading goes on until Count is reached or the file
  // ends. An interrupted call is repeated.
  while (Done < Count) {
    const ssize_t N = ::read(FHandle, static_cast<char *>(Buffer) + Done, size_t(Count - Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0) {
      // Saved first, because building the message may itself change errno.
      const int Error = errno;
      throw EReadError(QStringLiteral("Stream read error") + SystemError(Error));
    }
    if (N == 0)
      break;
    Done += N;
  }
  return Done;
}

int64_t TFileStream::Write(const void *Buffer, int64_t Count) {
  int64_t Done = 0;
  while (Done < Count) {
    const ssize_t N = ::write(FHandle, static_cast<const char *>(Buffer) + Done, size_t(Count - Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0) {
      const int Error = errno;
      throw EWriteError(QStringLiteral("Stream write error") + SystemError(Error));
    }
    // The short count goes back to the caller; WriteBuffer raises on it.
    if (N == 0)
      break;
    Done += N;
  }
  return Done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t R = ::lseek(FHandle, off_t(Offset), Whence);
  // A refused seek, such as one before the start, leaves the position alone and returns it, where
  // TMemoryStream would go to 0.
  return R < 0 ? ::lseek(FHandle, 0, SEEK_CUR) : int64_t(R);
}

void TFileStream::SetSize(int64_t NewSize) {
  if (::ftruncate(FHandle, off_t(NewSize)) != 0)
    throw EWriteError(QStringLiteral("Cannot set the size of \"%1\". %2")
                          .arg(FFileName, QString::fromLocal8Bit(std::strerror(errno))));
  // ftruncate does not move the position; left past the new end, the next write would leave a gap
  // of zeros.
  if (Position() > NewSize)
    SetPosition(NewSize);
}
