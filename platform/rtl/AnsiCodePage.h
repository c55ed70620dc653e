#pragma once
// The system "ANSI" code page is Windows-1250 everywhere. Conversions between
// its bytes and UTF-16 text. Bytes the code page leaves undefined map to the C1
// control of the same number, so every byte string round-trips.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

// Bytes to text; never fails.
QString AnsiToWide(const char *Data, qsizetype Len);
inline QString AnsiToWide(const QByteArray &Bytes) { return AnsiToWide(Bytes.constData(), Bytes.size()); }

// Whether a conversion may give the five bytes the code page leaves undefined (0x81,
// 0x83, 0x88, 0x90, 0x98, for U+0081 ... U+0098): the program's own texts round-trip
// through them, but a file for other readers must not hold a byte its declared
// encoding does not define (readers refuse the whole file).
enum class TUndefinedBytes : uint8_t { Kept, Refused };

// Text to bytes; a character the code page cannot hold becomes '?' (the platform's
// lossy conversion), Ok (when given) is set False.
QByteArray WideToAnsi(const QString &Text, bool *Ok = nullptr, TUndefinedBytes Undefined = TUndefinedBytes::Kept);

// The code page's byte of C, or -1 when the code page has none.
int WideCharToAnsi(char16_t C, TUndefinedBytes Undefined = TUndefinedBytes::Kept);

// Appends the bytes of Text to Out as WideToAnsi converts them (no allocation when Out
// has room); False when a character became '?'.
bool AppendWideToAnsi(QByteArray &Out, QStringView Text, TUndefinedBytes Undefined = TUndefinedBytes::Kept);

// True when every character of Text has a byte in the code page.
bool IsAnsiRepresentable(const QString &Text);

// Upper/lower case of one byte as the code page's letters define it.
char AnsiUpperChar(char C);
