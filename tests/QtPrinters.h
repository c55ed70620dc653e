#pragma once
// Readable gtest output for Qt value types.

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &S, std::ostream *Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const QByteArray &B, std::ostream *Os) { *Os << "bytes(" << B.toHex(' ').toStdString() << ')'; }
