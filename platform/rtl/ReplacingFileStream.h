#pragma once
// A file written whole or not at all. The bytes go (buffered) into a temporary file
// with a short name in the target's folder; Commit makes them reach the disk and
// renames the temporary file over the target. Destroyed without Commit (an error on
// the way, say), the temporary file is removed and the target stays as it was.
//
// The one rule of every save in the program:
// - a new file gets 0666 less the umask, a replaced file keeps its mode (and, where
//   the system lets us, its owner);
// - a symbolic link is followed and its target replaced in the target's folder (the
//   link stays); a link that leads nowhere is refused rather than creating a file
//   somewhere else;
// - a target that may not be written (no write permission, or made read-only by its
//   owner: checked on the mode itself, since a privileged user passes every access
//   check), a folder or anything but a regular file is refused before a byte is
//   written.
// Every failing system call raises with the file name and the reason: EFCreateError
// "Cannot create file", EWriteError "Stream write error" (a short write on a full
// disk included), "Cannot replace file".

#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>

class TReplacingFileStream : public TStream {
public:
  explicit TReplacingFileStream(const QString &FileName);
  ~TReplacingFileStream() override;
  TReplacingFileStream(const TReplacingFileStream &) = delete;
  TReplacingFileStream &operator=(const TReplacingFileStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;

  // Writes what is buffered, syncs, closes and renames over the target. Nothing can be
  // written afterwards.
  void Commit();
  const QString &FileName() const { return FFileName; }

  // Replaces FileName by exactly these bytes, under the rules above.
  static void SaveBytes(const QString &FileName, const char *Data, int64_t Size);

private:
  void Flush();
  void CheckOpen() const;
  [[noreturn]] void Fail(const QString &What, int Error) const;

  QString FFileName;
  QByteArray FTarget;   // the file the rename replaces: FileName with its links followed
  QByteArray FTempName; // in the target's folder
  QByteArray FBuffer;   // written bytes not yet handed to the system
  int FHandle = -1;
};
