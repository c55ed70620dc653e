#pragma once
// The cube library's tagged binary stream: a 16-bit tag, a one-byte value type
// and a payload, little-endian. Every persistent class of the library writes a
// block of 256 tags (begin tag, tagged values, end tag) and skips tags it does
// not know. TStreamedObject is the base of everything that writes itself.
//
// Readers never trust stored lengths: a value that runs past the end of the
// stream, or a negative or oversize length, raises "Invalid stream format".
// Sizes and lengths are 32-bit in the format: writers refuse anything larger.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QString>
#include <QByteArray>
#include <cstdint>

class TStreamedObject;

// Format errors of the library's own readers (apart from the platform's I/O
// errors). "Invalid stream format" stays the users' text; Detail names the check
// that failed, in English, for tests and logs.
class EStreamError : public Exception {
public:
  using Exception::Exception;
  EStreamError(const QString &Message, const QString &Detail) : Exception(Message), FDetail(Detail) {}
  const QString &Detail() const { return FDetail; }

private:
  QString FDetail;
};

enum TValueType : uint8_t {
  svByte = 3,
  svInt8 = 4,
  svInt16 = 5,
  svInt32 = 6,
  svInt64 = 7,
  svFalse = 8,
  svTrue = 9,
  svShortString = 15,
  svLongString = 16,
  svWideString = 17,
  svBinary = 18,
  svObject = 19,
};

void WriteTag(TStream &Stream, uint16_t Tag);
uint16_t ReadTag(TStream &Stream);
void CheckTag(TStream &Stream, uint16_t Tag);
void WriteValueType(TStream &Stream, uint8_t Type);
uint8_t ReadValueType(TStream &Stream);

void WriteInteger(TStream &Stream, int32_t V);
int32_t ReadInteger(TStream &Stream);
void WriteInt64(TStream &Stream, int64_t V);
int64_t ReadInt64(TStream &Stream);
void WriteByteValue(TStream &Stream, uint8_t B);
uint8_t ReadByteValue(TStream &Stream);
void WriteBoolean(TStream &Stream, bool B);
bool ReadBoolean(TStream &Stream);
void WriteWideString(TStream &Stream, const QString &S);
QString ReadWideString(TStream &Stream);
// ANSI text: the program keeps it as QString; stored ANSI payloads are Windows-1250.
QString ReadAnsiString(TStream &Stream);
void WriteBinary(TStream &Stream, const void *Buffer, int32_t N);
// Reads a binary value into Buffer, which holds BufferSize bytes; returns the stored length.
int32_t ReadBinary(TStream &Stream, void *Buffer, int64_t BufferSize);
QByteArray ReadBinary(TStream &Stream);
// An object larger than MaxStreamedSize raises EStreamError before anything is written.
void WriteObject(TStream &Stream, TStreamedObject *Obj, uint16_t Tag);
// The caller has read the tag and created Obj. The object must consume exactly
// its stored size.
void ReadObject(TStream &Stream, TStreamedObject &Obj);
// ReadObject in two halves, for a reader that keeps its own stack: the value type and
// the stored size, returning where the object must end; then the check that it did.
int64_t BeginReadObject(TStream &Stream);
void EndReadObject(TStream &Stream, int64_t End);
// WriteObject's header for an object of Size bytes (the caller writes the object).
void WriteObjectHeader(TStream &Stream, uint16_t Tag, int64_t Size);
void SkipValue(TStream &Stream);
// Raises "Invalid stream format" with Detail, the check that failed.
[[noreturn]] void RaiseInvalidStreamFormat(const char *Detail = "");

int32_t IntegerStreamSize(int32_t V);
int32_t Int64StreamSize(int64_t V);
int64_t WideStringStreamSize(const QString &S);
int64_t BinaryStreamSize(int64_t N);
int64_t ObjectStreamSize(TStreamedObject *Obj);
// The largest size the format's 32-bit size and length fields hold.
constexpr int64_t MaxStreamedSize = 0x7FFFFFFF;
constexpr int32_t BooleanStreamSize = 1;
constexpr int32_t ByteStreamSize = 2;
constexpr int32_t TagSize = 2;

// Base of every object of the library that writes itself as a tag block.
class TStreamedObject {
public:
  virtual ~TStreamedObject();
  virtual void SaveToStream(TStream &Stream);
  virtual void LoadFromStream(TStream &Stream);
  // Exactly the number of bytes SaveToStream writes; 0 writes nothing.
  virtual int64_t GetStreamSize();
};
