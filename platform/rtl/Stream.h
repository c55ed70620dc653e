#pragma once
// Byte streams with 64-bit positions: the abstract TStream, a growable memory
// stream and a file stream. Reads and writes move the position; ReadBuffer and
// WriteBuffer raise when fewer bytes than asked could be moved.

#include <QString>
#include <cstdint>
#include <cstdio>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream();

  // Moves up to Count bytes; returns how many were moved.
  virtual int64_t Read(void *Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void *Buffer, int64_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize);
  int64_t Remaining() { return Size() - Position(); }

  // EReadError "Stream read error" / EWriteError "Stream write error" on a short move.
  void ReadBuffer(void *Buffer, int64_t Count);
  void WriteBuffer(const void *Buffer, int64_t Count);
  // Copies Count bytes from Source's position (Count 0: all of Source from its start).
  int64_t CopyFrom(TStream &Source, int64_t Count);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream &) = delete;
  TMemoryStream &operator=(const TMemoryStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t NewSize) override;

  void Clear();
  char *Memory() { return FMemory; }
  const char *Memory() const { return FMemory; }
  QByteArray ToBytes() const { return QByteArray(FMemory, qsizetype(FSize)); }
  void LoadFromStream(TStream &Stream);
  void SaveToStream(TStream &Stream);
  void LoadFromFile(const QString &FileName);
  // Replaces the file whole through TReplacingFileStream (its rules for modes, links
  // and read-only targets).
  void SaveToFile(const QString &FileName);

private:
  void SetCapacity(int64_t NewCapacity);
  char *FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FCapacity = 0;
  int64_t FPosition = 0;
};

// Read-only view of bytes owned elsewhere.
class TBytesStream : public TMemoryStream {
public:
  explicit TBytesStream(const QByteArray &Bytes);
};

enum : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyWrite = 0x0020,
  fmCreate = 0xFF00,
};

class TFileStream : public TStream {
public:
  // fmCreate creates or truncates; otherwise the file must exist (a folder is
  // refused). EFCreateError / EFOpenError, and the read and write errors of a
  // failing system call, name the file and the system's reason.
  TFileStream(const QString &FileName, unsigned Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream &) = delete;
  TFileStream &operator=(const TFileStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const QString &FileName() const { return FFileName; }

private:
  // ": "<file name>". <reason>" for an error number.
  QString SystemError(int Error) const;
  QString FFileName;
  int FHandle = -1;
};
