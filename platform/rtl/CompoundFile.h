#pragma once
// A compound file (OLE2 structured storage, version 3: 512-byte sectors) whose root
// storage holds one stream, written in one go: the container spreadsheet readers
// expect a BIFF8 workbook in. A stream below 4,096 bytes goes into the mini stream
// (readers choose the place by the size alone); more than 109 FAT sectors (files above
// about 7 MB) are listed in DIFAT sectors. The bytes depend on the name and the data
// only: no time stamps, no class identifiers.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

KELMO_EXCEPTION(ECompoundFileError, EWriteError)

// Writes the whole compound file at Target's position. The name (1 to 31 characters,
// none of / \ : !) and the size (at most 2 GB, the limit of version 3) are checked
// before the first byte goes out (ECompoundFileError naming the stream). When a write
// fails, Target is cut back to its former size where the write had grown it, and the
// error is raised again.
void WriteCompoundFile(TStream &Target, const QString &StreamName, const char *Data, int64_t Size);
inline void WriteCompoundFile(TStream &Target, const QString &StreamName, const QByteArray &Data) {
  WriteCompoundFile(Target, StreamName, Data.constData(), Data.size());
}
