#pragma once
// The system "ANSI" code page is Windows-1250 everywhere. Conversions between
// its bytes and UTF-16 text. Bytes the code page leaves undefined map to the C1
// control of the same number, so every byte string round-trips.

#include <QByteArray>
#include <QString>
#include <QStringView>

// Bytes to text; never fails.
QString AnsiToWide(const char *Data, qsizetype Len);
inline QString AnsiToWide(const QByteArray &Bytes) { return AnsiToWide(Bytes.constData(), Bytes.size()); }

// Text to bytes; a character the code page cannot hold becomes '?' (the platform's
// lossy conversion), Ok (when given) is set False.
QByteArray WideToAnsi(const QString &Text, bool *Ok = nullptr);

// The code page's byte of C, or -1 when the code page has none.
int WideCharToAnsi(char16_t C);

// Appends the bytes of Text to Out as WideToAnsi converts them (no allocation when Out
// has room); False when a character became '?'.
bool AppendWideToAnsi(QByteArray &Out, QStringView Text);

// True when every character of Text has a byte in the code page.
bool IsAnsiRepresentable(const QString &Text);

// Upper/lower case of one byte as the code page's letters define it.
char AnsiUpperChar(char C);
