/*
 * Checks turning text into bytes and back. With detection on, a mark at the front picks the
 * encoding; with it off, the caller's encoding applies and the mark stays in the text. The stream
 * functions are held to the same rules, starting from the current position.
 */
#include "platform/rtl/TextFile.h"

#include "HexBytes.h"
#include <gtest/gtest.h>

namespace {

// Code units as given (QString::fromUtf16 would drop a leading mark).
QString Units(std::u16string_view S) { return QString(reinterpret_cast<const QChar *>(S.data()), qsizetype(S.size())); }

} // namespace

TEST(TextFile, MarksDecideTheEncodingWhenDetecting) {
  struct Case {
    const char *Name;
    QByteArray Bytes;
    QString Detected;   // DetectMark
    QString AssumedLE;  // no detection, UTF-16LE assumed
  };
  // Each row is decoded twice. Without detection the UTF-8 bytes ef bb bf c5 bc pair up low byte
  // first as BBEF and C5BF, and the odd last byte is dropped.
  const Case Cases[] = {
      {"UTF-8", Hex("efbbbf" "c5bc"), QStringLiteral("ż"), Units(u"\xBBEF\xC5BF")},
      {"UTF-16LE", Hex("fffe" "7c01"), QStringLiteral("ż"), Units(u"\xFEFF\x017C")},
      {"UTF-16BE", Hex("feff" "017c"), QStringLiteral("ż"), Units(u"\xFFFE\x7C01")},
      {"no mark is ANSI", Hex("bf41"), QStringLiteral("żA"), Units(u"\x41BF")},
      {"a lone FF is ANSI", Hex("ff"), QStringLiteral("˙"), QString()},
      {"odd UTF-16 tail is dropped", Hex("fffe" "4100" "42"), QStringLiteral("A"), Units(u"\xFEFF\x0041")},
      {"empty", QByteArray(), QString(), QString()},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DecodeTextBytes(C.Bytes, true, TTextEncoding::Utf16LE), C.Detected);
    EXPECT_EQ(DecodeTextBytes(C.Bytes, false, TTextEncoding::Utf16LE), C.AssumedLE);
  }
}

TEST(TextFile, EncodingRoundTripsWithAndWithoutMark) {
  const QString Text = QStringLiteral("Zażółć Ω\r\n");
  for (TTextEncoding E : {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE})
    for (bool Mark : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(E) << " mark " << Mark);
      const QByteArray Bytes = EncodeText(Text, E, Mark);
      EXPECT_EQ(Bytes.startsWith(ByteOrderMark(E)), Mark);
      // Mark doubles as the detect flag: unmarked bytes would be taken for ANSI if detection were
      // on, so for them E has to be relied on.
      EXPECT_EQ(DecodeTextBytes(Bytes, Mark, E), Text);
    }
  EXPECT_EQ(EncodeText(Text, TTextEncoding::Ansi, true), Hex("5a61bff3b3e6203f0d0a")); // no ANSI mark; Ω has no byte
  EXPECT_EQ(EncodeText(QStringLiteral("ż"), TTextEncoding::Utf16BE, true), Hex("feff017c"));
}

TEST(TextFile, StreamsReadFromThePositionToTheEnd) {
  TMemoryStream S;
  S.WriteBuffer("skip", 4);
  WriteTextToStream(S, QStringLiteral("ąb"), TTextEncoding::Utf8, true);
  // The mark lies at offset 4, so it is found only if detection starts at the position.
  S.SetPosition(4);
  EXPECT_EQ(ReadTextFromStream(S, true, TTextEncoding::Ansi), QStringLiteral("ąb"));
  EXPECT_EQ(S.Position(), S.Size());
}
