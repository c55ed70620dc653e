#pragma once
// The one check of the files the program reads its settings and definitions from:
// connections, drivers, the settings store, stored components and states, statements
// and statement documents, SQL histories, report templates and style sheets, the
// server registry and the application tables. Such a file is read only when it is a
// regular file (a symbolic link is followed) of at most MaxConfigFileSize bytes: a
// named pipe would block the reader for ever, a device such as /dev/zero never ends.
// Nothing here ever waits: a pipe or device is refused before it is opened, and the
// file is opened without waiting should it be swapped for one in between (TFileStream).

#include <QByteArray>
#include <QString>
#include <cstdint>

inline constexpr int64_t MaxConfigFileSize = int64_t(64) << 20;

// Empty for the st_mode of a regular file, else why such a file is not read ("It is
// a named pipe, not a regular file").
QString NotRegularFileReason(unsigned Mode);

// Raises EFOpenError naming FileName and the reason unless it is a regular file of at
// most MaxSize bytes (a missing file raises too).
void CheckConfigFile(const QString &FileName, int64_t MaxSize = MaxConfigFileSize);

// The whole file, under the same check, through TFileStream: a name given to a pipe
// or a device since the check is refused at the open, a file that grows meanwhile is
// read up to the size it had. EReadError when reading fails.
QByteArray ReadConfigFile(const QString &FileName, int64_t MaxSize = MaxConfigFileSize);
