/*
 * Pins the byte format of tagged streams from both sides: the writers must give exact bytes, and
 * the readers must take those bytes back and stop right after them. Most cases follow one path,
 * from a writer through Written into a byte array, then through a TBytesStream into a reader. The
 * size functions are checked against the bytes written, because an object stores its size ahead of
 * its content. Damaged input must end in EStreamError, in several cases with the exact message
 * text.
 */
#include "cube/engine/xhStream.h"

#include "HexBytes.h"
#include <gtest/gtest.h>

namespace {

// Runs one or more writer calls on a fresh memory stream and returns what they wrote, so a test
// can compare bytes without handling positions.
QByteArray Written(const std::function<void(TStream &)> &Write) {
  TMemoryStream S;
  Write(S);
  return S.ToBytes();
}

} // namespace

// A type byte comes first, then the value in little-endian order: 04 for 8 bits, 05 for 16, 06 for
// 32 and 07 for 64. The cases sit on both sides of the signed limits: 127 fits 04, while 128 needs
// 05 and gives 80 00.
TEST(TaggedStream, IntegersUseTheSmallestForm) {
  struct Case { int64_t Value; const char *Bytes; };
  const Case Cases[] = {
      {127, "047f"},           {128, "058000"},         {-128, "0480"},       {-129, "057fff"},
      {32767, "05ff7f"},       {32768, "0600800000"},   {-32768, "050080"},   {-32769, "06ff7fffff"},
      {-1, "04ff"},            {2147483648LL, "070000008000000000"},
      {-2147483649LL, "07ffffff7fffffffff"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Value);
    const QByteArray Bytes = Written([&](TStream &S) { WriteInt64(S, C.Value); });
    EXPECT_EQ(Bytes.toHex(), QByteArray(C.Bytes));
    EXPECT_EQ(Int64StreamSize(C.Value), Bytes.size());
    TBytesStream R(Bytes);
    EXPECT_EQ(ReadInt64(R), C.Value);
    EXPECT_EQ(R.Position(), Bytes.size());
  }
}

// The stream holds six values in a row, so a reader that took one byte too many or too few would
// upset the ones after it.
TEST(TaggedStream, ReadersAcceptNarrowerForms) {
  TBytesStream R(Hex("04fe" "04fe" "0305" "04ff" "09" "03"));
  EXPECT_EQ(ReadInt64(R), -2);
  EXPECT_EQ(ReadInteger(R), -2);
  EXPECT_EQ(ReadByteValue(R), 5);
  EXPECT_EQ(ReadByteValue(R), 0xFF); // a type-4 value, low byte
  EXPECT_TRUE(ReadBoolean(R));
  EXPECT_FALSE(ReadBoolean(R)); // any type byte other than 9 is False, only the type byte is read
  EXPECT_EQ(R.Position(), R.Size());
}

// A wide string is type 11, a 32-bit count of UTF-16 units and two bytes per unit, so an empty one
// takes 5 bytes. The byte strings are type 0f with a one-byte length and type 10 with a 32-bit
// length; b9 and ea must come back as ą and ę, as in Windows-1250.
TEST(TaggedStream, StringsAreWrittenAsUtf16AndAnsiFormsAreRead) {
  EXPECT_EQ(Written([](TStream &S) { WriteWideString(S, QString()); }).toHex(), "1100000000");
  EXPECT_EQ(WideStringStreamSize(QString()), 5);
  const QString Text = QStringLiteral("Łódź");
  const QByteArray W = Written([&](TStream &S) { WriteWideString(S, Text); });
  EXPECT_EQ(W.size(), WideStringStreamSize(Text));
  TBytesStream R(W + Hex("0f02a3f3" "1003000000b9ea61"));
  EXPECT_EQ(ReadWideString(R), Text);
  EXPECT_EQ(ReadWideString(R), QStringLiteral("Łó"));
  EXPECT_EQ(ReadAnsiString(R), QStringLiteral("ąęa"));
}

TEST(TaggedStream, CheckTagReportsPositionAndExpectedTagInHex) {
  TMemoryStream S;
  S.WriteBuffer(QByteArray(10, '\0').constData(), 10);
  // These bytes are tag 0x0105, not the expected 0x0100. The ten zeros before them make the
  // reported position 10, which the message prints in hex as A.
  S.WriteBuffer("\x05\x01", 2);
  S.SetPosition(10);
  try {
    CheckTag(S, 256);
    FAIL();
  } catch (const EStreamError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid stream data at position A. Tag 100 expected"));
  }
  // A failed check puts the position back in front of the tag.
  EXPECT_EQ(S.Position(), 10);
}

// End counts the type byte, any length field and the payload. The wide string has 2 units, so 1 +
// 4 + 4 = 9.
TEST(TaggedStream, SkipValueFollowsThePayloadTable) {
  struct Case { const char *Name; const char *Bytes; int64_t End; };
  const Case Cases[] = {
      {"no payload", "00", 1},         {"one byte", "02aa", 2},       {"int16", "050102", 3},
      {"four bytes", "0a01020304", 5}, {"ten bytes", "0d" "00112233445566778899", 11},
      {"short string", "0f02xxyy", 4}, {"wide string", "1102000000" "41004200", 9},
      {"object", "1303000000" "aabbcc", 8},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The placeholder is replaced before decoding because fromHex skips characters that are not
    // hex digits. The added tail leaves bytes to run into, so a skip that goes too far shows in
    // the position.
    QByteArray Bytes = QByteArray::fromHex(QByteArray(C.Bytes).replace("xxyy", "6162"));
    TBytesStream R(Bytes + "tail");
    SkipValue(R);
    EXPECT_EQ(R.Position(), C.End);
  }
}

TEST(TaggedStream, InvalidTypesRaiseThePropertyErrorAtTheTypeByte) {
  for (int Type : {20, 127, 128, 255}) {
    SCOPED_TRACE(Type);
    // The integer 04 01 fills positions 0 and 1, which puts the bad type byte at position 2, the
    // number in the message.
    TBytesStream R(QByteArray("\x04\x01") + char(Type));
    ReadInteger(R);
    try {
      SkipValue(R);
      FAIL();
    } catch (const EStreamError &E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Invalid property value. Position 2"));
    }
  }
  TBytesStream R(Hex("1100000000"));
  EXPECT_THROW(ReadInteger(R), EStreamError);
}

TEST(TaggedStream, StoredLengthsAreNeverTrusted) {
  const char *Bad[] = {
      "11ffffff7f",       // wide string longer than the stream
      "11feffffff",       // negative count
      "1205000000abcd",   // binary past the end
      "13ffffffff",       // negative object size
      "06aa",             // stream ends inside an integer
      "0f05ab",           // short string past the end
  };
  for (const char *B : Bad) {
    SCOPED_TRACE(B);
    TBytesStream R1(Hex(B)), R2(Hex(B));
    try {
      SkipValue(R1);
      FAIL();
    } catch (const EStreamError &E) {
      EXPECT_TRUE(E.Message() == QStringLiteral("Invalid stream format") ||
                  E.Message().startsWith(QStringLiteral("Invalid property value")))
          << E.what();
    }
    EXPECT_THROW({ ReadBinary(R2); ReadWideString(R2); ReadInteger(R2); }, EStreamError);
  }
  char Small[2];
  // The stored length is 3 and the buffer holds 2, so the read must be refused rather than cut
  // short.
  TBytesStream R(Hex("1203000000abcdef"));
  EXPECT_THROW(ReadBinary(R, Small, sizeof Small), EStreamError);
}

namespace {

class TSized : public TStreamedObject {
public:
  // The size is a 64-bit field, so a test can claim a size beyond 32 bits. FLoad sets how far
  // loading moves, independently of the stored size.
  explicit TSized(int32_t Size) : FSize(Size) {}
  void SaveToStream(TStream &S) override {
    for (int32_t I = 0; I < FSize; ++I)
      S.WriteBuffer("x", 1);
  }
  void LoadFromStream(TStream &S) override { S.Seek(FLoad, TSeekOrigin::soCurrent); }
  int64_t GetStreamSize() override { return FSize; }
  int64_t FSize;
  int64_t FLoad = 0;
};

} // namespace

// Three is written as tag 07 00, type 13, size 03 00 00 00 and three x bytes, 10 in total. An
// empty or null object writes nothing, not even its tag.
TEST(TaggedStream, ObjectsCarryTheirSize) {
  TSized Empty(0), Three(3);
  EXPECT_TRUE(Written([&](TStream &S) { WriteObject(S, &Empty, 7); }).isEmpty());
  EXPECT_TRUE(Written([&](TStream &S) { WriteObject(S, nullptr, 7); }).isEmpty());
  EXPECT_EQ(ObjectStreamSize(&Empty), 0);
  const QByteArray B = Written([&](TStream &S) { WriteObject(S, &Three, 7); });
  EXPECT_EQ(B.toHex(), "07001303000000787878");
  EXPECT_EQ(ObjectStreamSize(&Three), B.size());
  // ReadObject starts at the type byte, so the two tag bytes are cut off first.
  TBytesStream R(B.mid(2));
  Three.FLoad = 3;
  ReadObject(R, Three);
  TBytesStream Short(B.mid(2));
  Three.FLoad = 2; // an object that reads less than its stored size is malformed
  EXPECT_THROW(ReadObject(Short, Three), EStreamError);
}

// Sizes add up in 64 bits; an object the format's 32-bit size cannot hold is
// refused before its tag is written.
TEST(TaggedStream, ObjectsBeyondTheFormatsSizeAreRefused) {
  struct TCase {
    int64_t Size;
    bool Fits;
  };
  // The low 32 bits of 5 << 32 are zero, so a size cut to 32 bits would pass for an empty object.
  const TCase Cases[] = {{MaxStreamedSize, true}, {MaxStreamedSize + 1, false}, {int64_t(5) << 32, false}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Size);
    TSized Big(0);
    Big.FSize = C.Size;
    EXPECT_EQ(ObjectStreamSize(&Big), C.Size + 7);
    // Writing the largest allowed object would really produce that many bytes, one at a time, so
    // for it just the size sum is checked: 2 for the tag, 1 for the type and 4 for the length.
    if (C.Fits)
      continue;
    TMemoryStream S;
    EXPECT_THROW(WriteObject(S, &Big, 7), EStreamError);
    EXPECT_EQ(S.Size(), 0);
  }
}
