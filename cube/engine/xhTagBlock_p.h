#pragma once
// Writes a tag block, or only measures it: one function per class describes
// its block once, called with a stream to write and without one to size it,
// so GetStreamSize can never disagree with SaveToStream. Each value is
// written only when its condition holds (the "when" of the block tables).

#include "cube/engine/xhStream.h"

class TTagBlock {
public:
  // Nil: measure only.
  explicit TTagBlock(TStream *Stream) : FStream(Stream) {}

  int64_t Size() const { return FSize; }

  // A begin or end tag, or a marker without a value.
  void Tag(uint16_t Tag) {
    FSize += TagSize;
    if (FStream)
      WriteTag(*FStream, Tag);
  }
  void Integer(uint16_t Tag, int32_t V, bool When = true) {
    if (!When)
      return;
    FSize += TagSize + IntegerStreamSize(V);
    if (FStream) {
      WriteTag(*FStream, Tag);
      WriteInteger(*FStream, V);
    }
  }
  void Int64(uint16_t Tag, int64_t V, bool When = true) {
    if (!When)
      return;
    FSize += TagSize + Int64StreamSize(V);
    if (FStream) {
      WriteTag(*FStream, Tag);
      WriteInt64(*FStream, V);
    }
  }
  void Byte(uint16_t Tag, uint8_t V, bool When = true) {
    if (!When)
      return;
    FSize += TagSize + ByteStreamSize;
    if (FStream) {
      WriteTag(*FStream, Tag);
      WriteByteValue(*FStream, V);
    }
  }
  void Boolean(uint16_t Tag, bool V, bool When = true) {
    if (!When)
      return;
    FSize += TagSize + BooleanStreamSize;
    if (FStream) {
      WriteTag(*FStream, Tag);
      WriteBoolean(*FStream, V);
    }
  }
  void WideString(uint16_t Tag, const QString &V, bool When = true) {
    if (!When)
      return;
    FSize += TagSize + WideStringStreamSize(V);
    if (FStream) {
      WriteTag(*FStream, Tag);
      WriteWideString(*FStream, V);
    }
  }
  // A nested object: nothing when it is nil or empty.
  void Object(uint16_t Tag, TStreamedObject *Obj) {
    const int64_t N = Obj ? Obj->GetStreamSize() : 0;
    if (N <= 0)
      return;
    FSize += TagSize + 5 + N;
    if (!FStream)
      return;
    if (N > MaxStreamedSize) {
      WriteObject(*FStream, Obj, Tag); // refuses it with its own error
      return;
    }
    // WriteObject would size the object a second time.
    WriteTag(*FStream, Tag);
    WriteValueType(*FStream, svObject);
    const int32_t N32 = int32_t(N);
    FStream->WriteBuffer(&N32, 4);
    Obj->SaveToStream(*FStream);
  }

private:
  TStream *FStream;
  int64_t FSize = 0;
};
