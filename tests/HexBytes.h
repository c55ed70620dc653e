#pragma once
// Byte strings written as hexadecimal digits in tests; blanks between them are ignored.

#include <QByteArray>

inline QByteArray Hex(const char *Text) { return QByteArray::fromHex(Text); }
