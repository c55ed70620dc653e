#pragma once
// Text files and text streams: the byte-order mark decides the encoding when a
// reader asks for detection (UTF-8 EF BB BF, UTF-16LE FF FE, UTF-16BE FE FF);
// text without a mark is ANSI (Windows-1250).

#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

enum class TTextEncoding : uint8_t { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding announced by a byte-order mark at the start of Data and the
// mark's length; Ansi and 0 when there is no mark.
TTextEncoding DetectByteOrderMark(const char *Data, qsizetype Size, qsizetype &MarkSize);

// The mark of an encoding (empty for Ansi).
QByteArray ByteOrderMark(TTextEncoding Encoding);

// Bytes without a mark to text. UTF-16 ignores an odd last byte, so fewer than
// two bytes are an empty text; invalid UTF-8 becomes U+FFFD.
QString DecodeText(const char *Data, qsizetype Size, TTextEncoding Encoding);

// With DetectMark a mark decides the encoding and is skipped, and bytes without
// one are ANSI; without DetectMark the bytes are taken as Assumed.
QString DecodeTextBytes(const QByteArray &Bytes, bool DetectMark, TTextEncoding Assumed);

// Text to bytes, the mark first when WithMark. Characters the ANSI code page
// cannot hold become '?'.
QByteArray EncodeText(const QString &Text, TTextEncoding Encoding, bool WithMark);

// Reads from the stream's position to its end and decodes as DecodeTextBytes.
QString ReadTextFromStream(TStream &Stream, bool DetectMark, TTextEncoding Assumed);
void WriteTextToStream(TStream &Stream, const QString &Text, TTextEncoding Encoding, bool WithMark);
