/*
 * Converts between QString and bytes in ANSI, UTF-8 or UTF-16 of either byte order, in memory and
 * over a TStream. Reading gathers the stream's remaining bytes, settles the encoding from the mark
 * or from the caller's choice, skips a detected mark and decodes the rest. Writing encodes the
 * whole text into one array, mark first if wanted, and hands it to the stream in one call. No
 * state is kept between calls.
 */
#include "platform/rtl/TextFile.h"
#include "platform/rtl/AnsiCodePage.h"

#include <QtEndian>

TTextEncoding DetectByteOrderMark(const char *Data, qsizetype Size, qsizetype &MarkSize) {
  // Compared as unsigned bytes, because where char is signed 0xEF would be negative and never
  // match. Each size test comes before the bytes are read, so empty or one-byte data ends as Ansi.
  const auto *B = reinterpret_cast<const unsigned char *>(Data);
  if (Size >= 3 && B[0] == 0xEF && B[1] == 0xBB && B[2] == 0xBF) {
    MarkSize = 3;
    return TTextEncoding::Utf8;
  }
  if (Size >= 2 && B[0] == 0xFF && B[1] == 0xFE) {
    MarkSize = 2;
    return TTextEncoding::Utf16LE;
  }
  if (Size >= 2 && B[0] == 0xFE && B[1] == 0xFF) {
    MarkSize = 2;
    return TTextEncoding::Utf16BE;
  }
  MarkSize = 0;
  return TTextEncoding::Ansi;
}

QByteArray ByteOrderMark(TTextEncoding Encoding) {
  switch (Encoding) {
  case TTextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
  case TTextEncoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
  case TTextEncoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
  case TTextEncoding::Ansi: break;
  }
  return QByteArray();
}

QString DecodeText(const char *Data, qsizetype Size, TTextEncoding Encoding) {
  switch (Encoding) {
  case TTextEncoding::Ansi: return AnsiToWide(Data, Size);
  case TTextEncoding::Utf8: return QString::fromUtf8(Data, Size);
  case TTextEncoding::Utf16LE:
  case TTextEncoding::Utf16BE: {
    const qsizetype N = Size / 2;
    QString S(N, Qt::Uninitialized);
    QChar *Out = S.data();
    const bool Little = Encoding == TTextEncoding::Utf16LE;
    for (qsizetype I = 0; I < N; ++I) {
      // Works on any host byte order and at unaligned addresses: bytes 41 00 give U+0041 as
      // little-endian and U+4100 as big-endian.
      const auto *P = reinterpret_cast<const uchar *>(Data + 2 * I);
      Out[I] = QChar(Little ? qFromLittleEndian<quint16>(P) : qFromBigEndian<quint16>(P));
    }
    return S;
  }
  }
  return QString();
}

QString DecodeTextBytes(const QByteArray &Bytes, bool DetectMark, TTextEncoding Assumed) {
  qsizetype Mark = 0;
  // Mark stays 0 when detection is off, so a mark in the data is then decoded as part of the text.
  const TTextEncoding Encoding = DetectMark ? DetectByteOrderMark(Bytes.constData(), Bytes.size(), Mark) : Assumed;
  return DecodeText(Bytes.constData() + Mark, Bytes.size() - Mark, Encoding);
}

QByteArray EncodeText(const QString &Text, TTextEncoding Encoding, bool WithMark) {
  QByteArray Result = WithMark ? ByteOrderMark(Encoding) : QByteArray();
  switch (Encoding) {
  case TTextEncoding::Ansi: Result += WideToAnsi(Text); break;
  case TTextEncoding::Utf8: Result += Text.toUtf8(); break;
  case TTextEncoding::Utf16LE:
  case TTextEncoding::Utf16BE: {
    const qsizetype Start = Result.size();
    // Two bytes for each UTF-16 unit after the mark: three units with a mark make 2 + 6 = 8 bytes.
    // The array must have its full size before the loop writes through Out.
    Result.resize(Start + Text.size() * 2);
    auto *Out = reinterpret_cast<uchar *>(Result.data() + Start);
    for (qsizetype I = 0; I < Text.size(); ++I) {
      if (Encoding == TTextEncoding::Utf16LE)
        qToLittleEndian<quint16>(Text[I].unicode(), Out + 2 * I);
      else
        qToBigEndian<quint16>(Text[I].unicode(), Out + 2 * I);
    }
    break;
  }
  }
  return Result;
}

QString ReadTextFromStream(TStream &Stream, bool DetectMark, TTextEncoding Assumed) {
  const int64_t N = Stream.Remaining();
  QByteArray Bytes(qsizetype(N > 0 ? N : 0), Qt::Uninitialized);
  Stream.ReadBuffer(Bytes.data(), Bytes.size());
  return DecodeTextBytes(Bytes, DetectMark, Assumed);
}

void WriteTextToStream(TStream &Stream, const QString &Text, TTextEncoding Encoding, bool WithMark) {
  const QByteArray Bytes = EncodeText(Text, Encoding, WithMark);
  Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}
