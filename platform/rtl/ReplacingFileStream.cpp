/*
 * Saves a file by writing a temporary one beside it and renaming that over the target, so the old
 * content stays in place until the new one is complete. The constructor checks the target and
 * creates the temporary file, Write gathers small pieces in a buffer, and Commit flushes, syncs
 * and renames. Without a Commit the destructor removes the temporary file and the target is left
 * as it was. FHandle is the sign of an open stream: after Commit has closed it, CheckOpen refuses
 * further calls.
 */
#include "platform/rtl/ReplacingFileStream.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype ReplacingBufferSize = 64 * 1024;

QString SystemReason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

[[noreturn]] void RefuseTarget(const QString &FileName, const QString &Reason) {
  throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Reason));
}

// The file a save replaces: the path itself, or where its symbolic links lead.
QByteArray SaveTarget(const QString &FileName, const QByteArray &Path) {
  struct stat Link;
  // A path that cannot be examined is returned as it is; the constructor's stat then tells a new
  // file from an error.
  if (::lstat(Path.constData(), &Link) != 0 || !S_ISLNK(Link.st_mode))
    return Path;
  // Renaming onto a link would replace the link itself, so the file at its end is looked up.
  char *Real = ::realpath(Path.constData(), nullptr);
  if (!Real) {
    const int Error = errno;
    if (Error != ENOENT)
      RefuseTarget(FileName, SystemReason(Error));
    QByteArray To(PATH_MAX, '\0');
    const ssize_t N = ::readlink(Path.constData(), To.data(), size_t(To.size()));
    // readlink adds no terminator, so its count sets the length.
    To.resize(N > 0 ? N : 0);
    RefuseTarget(FileName, QStringLiteral("It is a link to \"%1\", which does not exist").arg(QFile::decodeName(To)));
  }
  QByteArray Result(Real);
  std::free(Real);
  return Result;
}

// Whether this process may replace an existing file. A privileged process passes
// every access check, so the owner's write bit is asked too: a file its owner made
// read-only stays read-only for everyone.
bool MayReplace(const QByteArray &Target, const struct stat &Info, int &Error) {
  // Renaming asks for write access to the folder only, so without this test a read-only file would
  // be replaced.
  if (::faccessat(AT_FDCWD, Target.constData(), W_OK, AT_EACCESS) != 0) {
    Error = errno;
    return false;
  }
  if (::geteuid() == 0 && !(Info.st_mode & S_IWUSR)) {
    Error = EACCES;
    return false;
  }
  return true;
}

QByteArray FolderOf(const QByteArray &Path) {
  // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
  const qsizetype Slash = Path.lastIndexOf('/');
  return Slash < 0 ? QByteArray(".") : Slash == 0 ? QByteArray("/") : Path.left(Slash);
}

// A new file with a short name that cannot collide, in Folder (0666 less the umask).
int CreateTemporary(const QByteArray &Folder, QByteArray &Name) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Name = Folder + (Folder.endsWith('/') ? ".~" : "/.~");
    // The array's size includes the closing zero; less one, the draw covers just the 62 letters
    // and digits.
    for (int I = 0; I < 6; ++I)
      Name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
    // O_EXCL makes creation fail if the name exists, and only that failure leads to another draw.
    const int Handle = ::open(Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Handle >= 0 || errno != EEXIST)
      return Handle;
  }
  errno = EEXIST;
  return -1;
}

} // namespace

TReplacingFileStream::TReplacingFileStream(const QString &FileName) : FFileName(FileName) {
  FTarget = SaveTarget(FileName, QFile::encodeName(FileName));
  struct stat Old;
  const bool Exists = ::stat(FTarget.constData(), &Old) == 0;
  if (!Exists && errno != ENOENT)
    RefuseTarget(FileName, SystemReason(errno));
  if (Exists) {
    if (S_ISDIR(Old.st_mode))
      RefuseTarget(FileName, SystemReason(EISDIR));
    if (!S_ISREG(Old.st_mode))
      RefuseTarget(FileName, QStringLiteral("It is not a regular file"));
    int Error = 0;
    if (!MayReplace(FTarget, Old, Error))
      RefuseTarget(FileName, SystemReason(Error));
  }
  // Created after the checks, so a refused target leaves no file behind. It lies in the target's
  // folder because a rename cannot cross file systems.
  FHandle = CreateTemporary(FolderOf(FTarget), FTempName);
  if (FHandle < 0)
    RefuseTarget(FileName, SystemReason(errno));
  if (Exists) {
    // The owner first: a change of owner clears the set-id bits the mode then restores.
    if (Old.st_uid != ::geteuid() || Old.st_gid != ::getegid()) {
      const int Given = ::fchown(FHandle, Old.st_uid, Old.st_gid); // refused to others: the saver owns it
      (void)Given;
    }
    ::fchmod(FHandle, Old.st_mode & 07777);
  }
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
  // write may take only part of the bytes, so the loop goes on from Done; an interrupted call is
  // repeated.
  for (qsizetype Done = 0; Done < FBuffer.size();) {
    const ssize_t N = ::write(FHandle, FBuffer.constData() + Done, size_t(FBuffer.size() - Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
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
  // Buffered bytes belong before the read position, so they must reach the file first.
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
  // With 65,000 bytes waiting, 1,000 more would pass 65,536: the old ones are written and the new
  // ones wait. A piece of 65,536 or more is written at once.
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
  // Buffered bytes follow the handle's position: at 65,536 with 100 waiting, the answer is 65,636.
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
  // Buffered bytes written after the cut could lengthen the file again.
  Flush();
  if (::ftruncate(FHandle, NewSize) != 0)
    Fail(QStringLiteral("Stream write error"), errno);
}

void TReplacingFileStream::Commit() {
  CheckOpen();
  Flush();
  // The content must be on disk before the rename, or a crash could leave the new name on
  // incomplete data. If this fails, the handle is still open and the destructor cleans up.
  if (::fsync(FHandle) != 0)
    Fail(QStringLiteral("Stream write error"), errno);
  const int Closed = ::close(FHandle);
  // Cleared whether or not close succeeded, so the destructor neither closes the number again nor
  // removes the name; the failure branches below unlink the file themselves.
  FHandle = -1;
  if (Closed != 0) {
    const int Error = errno;
    ::unlink(FTempName.constData());
    Fail(QStringLiteral("Stream write error"), Error);
  }
  if (::rename(FTempName.constData(), FTarget.constData()) != 0) {
    // Kept before unlink, which may change errno.
    const int Error = errno;
    ::unlink(FTempName.constData());
    Fail(QStringLiteral("Cannot replace file"), Error);
  }
  // The rename itself reaches the disk with the folder.
  const int Folder = ::open(FolderOf(FTarget).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The replacement is already done here, so a folder that cannot be opened is no error.
  if (Folder >= 0) {
    ::fsync(Folder);
    ::close(Folder);
  }
}

// If writing or committing throws, File's destructor removes the temporary file.
void TReplacingFileStream::SaveBytes(const QString &FileName, const char *Data, int64_t Size) {
  TReplacingFileStream File(FileName);
  File.WriteBuffer(Data, Size);
  File.Commit();
}
