#pragma once
// Drives every tagged-stream reader over arbitrary bytes. A reader may return
// or reject the bytes with EStreamError or EReadError; both are counted. Any
// other exception escapes to the caller (the mutation test fails on it, the
// fuzzer reports it), and so does a reader that returns without moving on or
// a value longer than the bytes it came from.

#include "cube/engine/xhStream.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace StreamFuzz {

// A record that stores one value of every kind and, optionally, a nested record.
class TFuzzRecord : public TStreamedObject {
public:
  static constexpr uint16_t Base = 0x4100;
  enum : uint16_t {
    tagInt = Base + 5, tagBig = Base + 10, tagByte = Base + 15, tagFlag = Base + 20, tagWide = Base + 25,
    tagAnsi = Base + 30, tagBin = Base + 35, tagChild = Base + 40, tagFixed = Base + 45, tagEnd = Base + 255,
  };

  int32_t Int = 0;
  int64_t Big = 0;
  uint8_t Byte = 0;
  bool Flag = false;
  QString Wide, Ansi;
  QByteArray Bin;
  std::unique_ptr<TFuzzRecord> Child;

  void SaveToStream(TStream &S) override {
    WriteTag(S, Base);
    WriteTag(S, tagInt), WriteInteger(S, Int);
    WriteTag(S, tagBig), WriteInt64(S, Big);
    WriteTag(S, tagByte), WriteByteValue(S, Byte);
    WriteTag(S, tagFlag), WriteBoolean(S, Flag);
    WriteTag(S, tagWide), WriteWideString(S, Wide);
    WriteTag(S, tagAnsi), WriteWideString(S, Ansi);
    WriteTag(S, tagBin), WriteBinary(S, Bin.constData(), int32_t(Bin.size()));
    WriteObject(S, Child.get(), tagChild);
    WriteTag(S, tagEnd);
  }

  int64_t GetStreamSize() override {
    return TagSize * 9 + IntegerStreamSize(Int) + Int64StreamSize(Big) + ByteStreamSize + BooleanStreamSize +
           WideStringStreamSize(Wide) + WideStringStreamSize(Ansi) + BinaryStreamSize(int32_t(Bin.size())) +
           ObjectStreamSize(Child.get());
  }

  void LoadFromStream(TStream &S) override {
    CheckTag(S, Base);
    for (;;) {
      const int64_t At = S.Position();
      switch (ReadTag(S)) {
      case tagInt: Int = ReadInteger(S); break;
      case tagBig: Big = ReadInt64(S); break;
      case tagByte: Byte = ReadByteValue(S); break;
      case tagFlag: Flag = ReadBoolean(S); break;
      case tagWide: Wide = ReadWideString(S); break;
      case tagAnsi: Ansi = ReadAnsiString(S); break;
      case tagBin: Bin = ReadBinary(S); break;
      case tagFixed: {
        char Buffer[16];
        ReadBinary(S, Buffer, sizeof Buffer);
        break;
      }
      case tagChild:
        Child = std::make_unique<TFuzzRecord>();
        ReadObject(S, *Child);
        break;
      case tagEnd: return;
      default: SkipValue(S);
      }
      if (S.Position() <= At)
        throw std::logic_error("record reader did not move on");
    }
  }
};

inline QByteArray Saved(TFuzzRecord &R) {
  TMemoryStream S;
  R.SaveToStream(S);
  return S.ToBytes();
}

// Valid streams to mutate: an empty record, a filled record with two nested
// levels, and the same with unknown tags of every skippable type after the
// begin tag (plus a value for the fixed-size buffer).
inline std::vector<QByteArray> SeedStreams() {
  std::vector<QByteArray> Seeds;
  TFuzzRecord Empty;
  Seeds.push_back(Saved(Empty));

  TFuzzRecord R;
  R.Int = -129;
  R.Big = int64_t(1) << 40;
  R.Byte = 200;
  R.Flag = true;
  R.Wide = QStringLiteral("Łódź €");
  R.Ansi = QStringLiteral("ąę");
  R.Bin = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
  R.Child = std::make_unique<TFuzzRecord>();
  R.Child->Int = 70000;
  R.Child->Wide = QStringLiteral("x");
  R.Child->Child = std::make_unique<TFuzzRecord>();
  R.Child->Child->Bin = "ab";
  const QByteArray Full = Saved(R);
  Seeds.push_back(Full);

  // tag (little-endian) + type + payload
  const QByteArray Unknown = QByteArray::fromHex(
      "6441" "00"   "6541" "01"   "6641" "02aa"   "6741" "0a01020304"   "6841" "0b0102030405060708"
      "6941" "0c0102030405060708"   "6a41" "0d00010203040506070809"   "6b41" "0e0102030405060708"
      "6c41" "0f03616263"   "6d41" "1002000000b9ea"   "6e41" "11010000004100"   "6f41" "120100000077"
      "7041" "13040000000041ff41"   "2d41" "1204000000deadbeef");
  Seeds.push_back(Full.left(2) + Unknown + Full.mid(2));
  return Seeds;
}

struct TReaderOutcome {
  int64_t Returned = 0;
  int64_t Rejected = 0;
};

// Returns the length of what it read: bytes, or code units of a text (never more
// than the bytes they came from).
using TStreamReadFn = std::function<int64_t(TStream &)>;

inline const std::vector<TStreamReadFn> &Readers() {
  static const std::vector<TStreamReadFn> List = {
      [](TStream &S) { ReadTag(S); return int64_t(0); },
      [](TStream &S) { CheckTag(S, TFuzzRecord::Base); return int64_t(0); },
      [](TStream &S) { ReadValueType(S); return int64_t(0); },
      [](TStream &S) { ReadInteger(S); return int64_t(0); },
      [](TStream &S) { ReadInt64(S); return int64_t(0); },
      [](TStream &S) { ReadByteValue(S); return int64_t(0); },
      [](TStream &S) { ReadBoolean(S); return int64_t(0); },
      [](TStream &S) { return int64_t(ReadWideString(S).size()); },
      [](TStream &S) { return int64_t(ReadAnsiString(S).size()); },
      [](TStream &S) { return int64_t(ReadBinary(S).size()); },
      [](TStream &S) {
        char Buffer[16];
        return int64_t(ReadBinary(S, Buffer, sizeof Buffer));
      },
      [](TStream &S) { return int64_t(ReadBinary(S, nullptr, 0)); },
      [](TStream &S) {
        TFuzzRecord R;
        ReadObject(S, R);
        return int64_t(R.Bin.size() + R.Wide.size());
      },
      [](TStream &S) { SkipValue(S); return int64_t(0); },
  };
  return List;
}

// Reads the whole record, then runs each reader repeatedly from each start
// offset until it rejects the bytes or reaches their end.
inline void DriveReaders(const QByteArray &Bytes, const std::vector<int64_t> &Starts, TReaderOutcome &Outcome) {
  const auto Attempt = [&](const std::function<void()> &Call) {
    try {
      Call();
      ++Outcome.Returned;
      return true;
    } catch (const EStreamError &) {
    } catch (const EReadError &) {
    }
    ++Outcome.Rejected;
    return false;
  };

  {
    TBytesStream S(Bytes);
    TFuzzRecord R;
    Attempt([&] { R.LoadFromStream(S); });
  }
  for (const TStreamReadFn &Reader : Readers())
    for (const int64_t Start : Starts) {
      TBytesStream S(Bytes);
      S.SetPosition(Start);
      while (S.Position() < S.Size()) {
        const int64_t At = S.Position();
        int64_t Length = 0;
        if (!Attempt([&] { Length = Reader(S); }))
          break;
        if (S.Position() <= At)
          throw std::logic_error("a reader returned without moving on");
        if (Length > Bytes.size())
          throw std::logic_error("a reader returned more than the stream holds");
      }
    }
}

} // namespace StreamFuzz
