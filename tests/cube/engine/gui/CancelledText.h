#pragma once
// The keyed text a cancelled cube operation reports.

#include <QString>

inline const QString CancelledText = QStringLiteral("Process terminated by user");
