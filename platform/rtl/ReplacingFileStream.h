#pragma once
// A file written whole or not at all. The bytes go (buffered) into a temporary file
// beside the target, created with the old file's permissions (0644 for a new one);
// Commit makes them reach the disk and renames the temporary file over the target.
// Destroyed without Commit (an error on the way, say), the temporary file is removed
// and the target stays as it was. Every failing system call raises with the file name
// and the system's reason: EFCreateError "Cannot create file", EWriteError "Stream
// write error" (a short write on a full disk included), "Cannot replace file".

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

private:
  void Flush();
  void CheckOpen() const;
  [[noreturn]] void Fail(const QString &What, int Error) const;

  QString FFileName;
  QByteArray FTempName;
  QByteArray FBuffer; // written bytes not yet handed to the system
  int FHandle = -1;
};
