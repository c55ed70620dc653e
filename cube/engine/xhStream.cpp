/*
 * Encodes and decodes single values as a type byte followed by a little-endian payload, and nests
 * whole objects behind a stored size. Readers look at the type byte first, then check a stored
 * length against the rest of the stream before they allocate or skip. An object's size is written
 * ahead of its body, so the size functions must agree byte for byte with the writers. Objects are
 * saved and loaded through their virtual methods, which call back into these functions for their
 * own values.
 */
#include "cube/engine/xhStream.h"
#include "cube/engine/xhConsts.h"
#include "platform/rtl/AnsiCodePage.h"

#include <QtEndian>

namespace {

// Reads exactly N bytes or rejects the stream as malformed.
void ReadExact(TStream &Stream, void *Buffer, int64_t N) {
  if (N > 0 && Stream.Read(Buffer, N) != N)
    RaiseInvalidStreamFormat("the stream ends inside a value");
}

template <typename T> T ReadLE(TStream &Stream) {
  T V;
  ReadExact(Stream, &V, sizeof V);
  return qFromLittleEndian(V);
}

template <typename T> void WriteLE(TStream &Stream, T V) {
  V = qToLittleEndian(V);
  Stream.WriteBuffer(&V, sizeof V);
}

// A stored length must be non-negative and fit in what is left of the stream.
int64_t CheckedLength(TStream &Stream, int64_t Len, int64_t UnitSize) {
  // Len comes from a field of at most 32 bits, so the 64-bit product cannot overflow. A Len of 10
  // with UnitSize 2 needs 20 bytes and is refused when 19 are left.
  if (Len < 0 || Len * UnitSize > Stream.Remaining())
    RaiseInvalidStreamFormat("a length beyond the stream");
  return Len;
}

[[noreturn]] void RaisePropertyError(int64_t Position) {
  throw EStreamError(
      GetLocalizedText(QStringLiteral("xhInvalidPropertyError"), QStringLiteral("Invalid property value. Position %d"))
          .replace(QLatin1String("%d"), QString::number(Position)));
}

[[noreturn]] void RaiseTooLarge(int64_t Size) {
  throw EStreamError(QStringLiteral("A value of %1 bytes does not fit in a saved stream (at most %2 bytes)")
                         .arg(Size)
                         .arg(MaxStreamedSize));
}

void SkipBytes(TStream &Stream, int64_t N) {
  // Checked before moving, so that a skip past the end raises here instead of depending on what
  // Seek does there.
  CheckedLength(Stream, N, 1);
  Stream.Seek(N, TSeekOrigin::soCurrent);
}

} // namespace

void WriteTag(TStream &Stream, uint16_t Tag) { WriteLE<uint16_t>(Stream, Tag); }

uint16_t ReadTag(TStream &Stream) { return ReadLE<uint16_t>(Stream); }

void CheckTag(TStream &Stream, uint16_t Tag) {
  const uint16_t Read = ReadTag(Stream);
  if (Read != Tag) {
    // Steps back over the tag just read, so the message gives the position where the tag starts.
    const int64_t Pos = Stream.Seek(-2, TSeekOrigin::soCurrent);
    QString Msg = GetLocalizedText(QStringLiteral("xhInvalidTagError"),
                                   QStringLiteral("Invalid stream data at position %x. Tag %x expected"));
    // Each pass fills the first placeholder still left, so the position must come before the tag.
    // Position 26 and tag 0xA00 give "position 1A. Tag A00 expected". A translated text with fewer
    // placeholders is left as it is.
    for (const int64_t Arg : {Pos, int64_t(Tag)}) {
      const qsizetype At = Msg.indexOf(QLatin1String("%x"));
      if (At >= 0)
        Msg.replace(At, 2, QString::number(Arg, 16).toUpper());
    }
    throw EStreamError(Msg);
  }
}

void WriteValueType(TStream &Stream, uint8_t Type) { Stream.WriteBuffer(&Type, 1); }

uint8_t ReadValueType(TStream &Stream) { return ReadLE<uint8_t>(Stream); }

// Picks the narrowest type that holds V: 127 takes 2 bytes with its type byte, 128 takes 3 and
// 40000 takes 5. IntegerStreamSize must use the same limits.
void WriteInteger(TStream &Stream, int32_t V) {
  if (V >= -128 && V <= 127) {
    WriteValueType(Stream, svInt8);
    WriteLE<int8_t>(Stream, int8_t(V));
  } else if (V >= -32768 && V <= 32767) {
    WriteValueType(Stream, svInt16);
    WriteLE<int16_t>(Stream, int16_t(V));
  } else {
    WriteValueType(Stream, svInt32);
    WriteLE<int32_t>(Stream, V);
  }
}

int32_t ReadInteger(TStream &Stream) {
  // Taken before the type byte is read, so an error names the start of the value.
  const int64_t Pos = Stream.Position();
  switch (ReadValueType(Stream)) {
  case svInt8: return ReadLE<int8_t>(Stream);
  case svInt16: return ReadLE<int16_t>(Stream);
  case svInt32: return ReadLE<int32_t>(Stream);
  default: RaisePropertyError(Pos);
  }
}

void WriteInt64(TStream &Stream, int64_t V) {
  if (V < INT32_MIN || V > INT32_MAX) {
    WriteValueType(Stream, svInt64);
    WriteLE<int64_t>(Stream, V);
  } else
    WriteInteger(Stream, int32_t(V));
}

int64_t ReadInt64(TStream &Stream) {
  if (ReadValueType(Stream) == svInt64)
    return ReadLE<int64_t>(Stream);
  // Puts the type byte back, because ReadInteger reads it again to choose the width.
  Stream.Seek(-1, TSeekOrigin::soCurrent);
  return ReadInteger(Stream);
}

void WriteByteValue(TStream &Stream, uint8_t B) {
  WriteValueType(Stream, svByte);
  Stream.WriteBuffer(&B, 1);
}

uint8_t ReadByteValue(TStream &Stream) {
  if (ReadValueType(Stream) == svByte)
    return ReadLE<uint8_t>(Stream);
  Stream.Seek(-1, TSeekOrigin::soCurrent);
  // A value stored as an integer is accepted too, but only its low 8 bits are kept: 300 gives 44.
  return uint8_t(ReadInteger(Stream) & 0xFF);
}

// The type byte is the whole value, which is why BooleanStreamSize is 1.
void WriteBoolean(TStream &Stream, bool B) { WriteValueType(Stream, B ? svTrue : svFalse); }

bool ReadBoolean(TStream &Stream) { return ReadValueType(Stream) == svTrue; }

void WriteWideString(TStream &Stream, const QString &S) {
  WriteValueType(Stream, svWideString);
  // The length counts UTF-16 units, not bytes: "ab" stores 2 and takes 1 + 4 + 4 = 9 bytes.
  WriteLE<int32_t>(Stream, int32_t(S.size()));
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
    Stream.WriteBuffer(S.utf16(), S.size() * 2);
  else
    for (QChar C : S)
      WriteLE<uint16_t>(Stream, C.unicode());
}

// Accepts all three stored text types. The two ANSI ones differ only in the width of their length
// field and are converted to UTF-16.
QString ReadWideString(TStream &Stream) {
  const int64_t Pos = Stream.Position();
  switch (ReadValueType(Stream)) {
  case svShortString: {
    const int64_t N = CheckedLength(Stream, ReadLE<uint8_t>(Stream), 1);
    QByteArray B(N, Qt::Uninitialized);
    ReadExact(Stream, B.data(), N);
    return AnsiToWide(B);
  }
  case svLongString: {
    const int64_t N = CheckedLength(Stream, ReadLE<int32_t>(Stream), 1);
    QByteArray B(N, Qt::Uninitialized);
    ReadExact(Stream, B.data(), N);
    return AnsiToWide(B);
  }
  case svWideString: {
    // Checked with 2 bytes per unit before the string is allocated, so a damaged length cannot ask
    // for a huge buffer.
    const int64_t N = CheckedLength(Stream, ReadLE<int32_t>(Stream), 2);
    QString S(N, Qt::Uninitialized);
    ReadExact(Stream, S.data(), N * 2);
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
      for (QChar &C : S)
        C = QChar(qFromLittleEndian(C.unicode()));
    return S;
  }
  default: RaisePropertyError(Pos);
  }
}

// The program holds every text as UTF-16; an ANSI reader only has to see that
// the value passes through the code page as the original did.
QString ReadAnsiString(TStream &Stream) { return AnsiToWide(WideToAnsi(ReadWideString(Stream))); }

void WriteBinary(TStream &Stream, const void *Buffer, int32_t N) {
  // Refused before the type byte goes out, so the stream is unchanged when this raises.
  if (N < 0)
    RaiseTooLarge(N);
  WriteValueType(Stream, svBinary);
  WriteLE<int32_t>(Stream, N);
  Stream.WriteBuffer(Buffer, N);
}

int32_t ReadBinary(TStream &Stream, void *Buffer, int64_t BufferSize) {
  const int64_t Pos = Stream.Position();
  if (ReadValueType(Stream) != svBinary)
    RaisePropertyError(Pos);
  const int32_t N = ReadLE<int32_t>(Stream);
  // Must come before the read, which would otherwise run past Buffer. A negative N passes this
  // test and is stopped by CheckedLength next.
  if (N > BufferSize)
    RaiseInvalidStreamFormat("a binary value larger than its buffer");
  CheckedLength(Stream, N, 1);
  ReadExact(Stream, Buffer, N);
  return N;
}

QByteArray ReadBinary(TStream &Stream) {
  const int64_t Pos = Stream.Position();
  if (ReadValueType(Stream) != svBinary)
    RaisePropertyError(Pos);
  const int64_t N = CheckedLength(Stream, ReadLE<int32_t>(Stream), 1);
  QByteArray B(N, Qt::Uninitialized);
  ReadExact(Stream, B.data(), N);
  return B;
}

void WriteObject(TStream &Stream, TStreamedObject *Obj, uint16_t Tag) {
  if (!Obj)
    return;
  const int64_t Size = Obj->GetStreamSize();
  // An object with nothing to store leaves out its tag as well, so a reader must cope with the
  // tag's absence.
  if (Size <= 0)
    return;
  if (Size > MaxStreamedSize)
    RaiseTooLarge(Size);
  WriteTag(Stream, Tag);
  WriteValueType(Stream, svObject);
  WriteLE<int32_t>(Stream, int32_t(Size));
  Obj->SaveToStream(Stream);
}

void ReadObject(TStream &Stream, TStreamedObject &Obj) {
  const int64_t End = BeginReadObject(Stream);
  Obj.LoadFromStream(Stream);
  EndReadObject(Stream, End);
}

int64_t BeginReadObject(TStream &Stream) {
  const int64_t Pos = Stream.Position();
  if (ReadValueType(Stream) != svObject)
    RaisePropertyError(Pos);
  const int64_t Size = CheckedLength(Stream, ReadLE<int32_t>(Stream), 1);
  // The size covers only the body. With the type byte at position 100 and a size of 20, the body
  // starts at 105 and End is 125.
  return Stream.Position() + Size;
}

void EndReadObject(TStream &Stream, int64_t End) {
  if (Stream.Position() != End)
    RaiseInvalidStreamFormat("an object not of its stored size");
}

void WriteObjectHeader(TStream &Stream, uint16_t Tag, int64_t Size) {
  if (Size > MaxStreamedSize)
    RaiseTooLarge(Size);
  WriteTag(Stream, Tag);
  WriteValueType(Stream, svObject);
  WriteLE<int32_t>(Stream, int32_t(Size));
}

// Moves past one value, type byte included, so that the next read finds a tag. A nested object is
// passed over in one step by its stored size.
void SkipValue(TStream &Stream) {
  const int64_t Pos = Stream.Position();
  const uint8_t Type = ReadValueType(Stream);
  switch (Type) {
  // These types have no payload. The bare numbers among the cases are types without a name in
  // TValueType whose payload length is still known here.
  case 0:
  case 1:
  case svFalse:
  case svTrue: return;
  case 2:
  case svByte:
  case svInt8: SkipBytes(Stream, 1); return;
  case svInt16: SkipBytes(Stream, 2); return;
  case svInt32:
  case 10: SkipBytes(Stream, 4); return;
  case svInt64:
  case 11:
  case 12:
  case 14: SkipBytes(Stream, 8); return;
  case 13: SkipBytes(Stream, 10); return;
  case svShortString: SkipBytes(Stream, ReadLE<uint8_t>(Stream)); return;
  case svLongString:
  case svBinary:
  case svObject: SkipBytes(Stream, CheckedLength(Stream, ReadLE<int32_t>(Stream), 1)); return;
  case svWideString: SkipBytes(Stream, CheckedLength(Stream, ReadLE<int32_t>(Stream), 2) * 2); return;
  default: RaisePropertyError(Pos); // 20..255: skipping could not keep its place
  }
}

void RaiseInvalidStreamFormat(const char *Detail) {
  throw EStreamError(GetLocalizedText(QStringLiteral("xhInvalidStreamFormat"), QStringLiteral("Invalid stream format")),
                     QString::fromLatin1(Detail));
}

int32_t IntegerStreamSize(int32_t V) {
  if (V >= -128 && V <= 127)
    return 2;
  return V >= -32768 && V <= 32767 ? 3 : 5;
}

// 9 is the type byte plus 8 bytes; smaller values are measured as WriteInt64 writes them, through
// the integer form.
int32_t Int64StreamSize(int64_t V) { return V < INT32_MIN || V > INT32_MAX ? 9 : IntegerStreamSize(int32_t(V)); }

// 5 is the type byte plus the 32-bit length.
int64_t WideStringStreamSize(const QString &S) { return int64_t(S.size()) * 2 + 5; }

int64_t BinaryStreamSize(int64_t N) { return N + 5; }

int64_t ObjectStreamSize(TStreamedObject *Obj) {
  if (!Obj)
    return 0;
  const int64_t Size = Obj->GetStreamSize();
  // 7 is the header: tag 2, type byte 1, size 4. The zero cases match those in which WriteObject
  // writes nothing.
  return Size <= 0 ? 0 : Size + 7;
}

TStreamedObject::~TStreamedObject() = default;
void TStreamedObject::SaveToStream(TStream &) {}
void TStreamedObject::LoadFromStream(TStream &) {}
// A class that does not override this is left out by WriteObject.
int64_t TStreamedObject::GetStreamSize() { return 0; }
