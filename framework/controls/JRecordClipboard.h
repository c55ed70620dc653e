#pragma once
// Records of any data set through the clipboard: one record a line, every field a
// piece ended by a TAB, lines ended by CR LF. A copy goes out twice at once: under
// the program's own record format ("CF_Quistra": UTF-8 text followed by one zero
// byte), which a paste reads back value for value, and as plain text for other
// programs.
//
// In the record format a backslash, TAB, CR, LF and NUL inside a value are written
// \\, \t, \r, \n and \0, so no value can shift a field, split a record or cut the
// block short; binary fields (bytes, blobs) travel as hexadecimal. In the plain
// text TAB, CR, LF and NUL each become one blank and a binary field an empty piece.
//
// A paste appends one record per line: the pieces go to the fields in field order;
// an empty or missing piece leaves the field Null, and fields that are read-only,
// auto-increment or not stored (calculated, lookup) keep what the new record gave
// them. A line that fails (a value the field refuses, a post the data set refuses)
// is cancelled before the error passes on, so no half record stays in insert
// state; the records pasted before it stay.

#include "platform/data/DB.h"
#include "platform/gui/Clipboard.h"

#include <QString>
#include <vector>

class TDataSet;

// The field separator.
inline constexpr QChar ClipboardFieldSeparator = u'\t';

// The record format ("CF_Quistra") and plain text, registered on first use; their
// numbers serve for the whole run.
TClipboardFormat RecordClipboardFormat();
TClipboardFormat PlainTextClipboardFormat();

enum class TClipboardWriteMode { RecordFormat = 0, PlainText = 1, Both = 2 };
// The two forms of a record line.
enum class TRecordLineForm { Record, PlainText };

// Count bytes of Data under Format on the open clipboard (OpenClipboard).
// EClipboardError when the clipboard is not open or the format is unknown.
void PutClipboardData(TClipboardFormat Format, const char *Data, qsizetype Count);
// The clipboard's data of Format read up to its first zero byte, as UTF-8; empty
// when the clipboard holds none.
QString GetClipboardText(TClipboardFormat Format);
// Opens the clipboard and writes Text (with its zero byte) under Format
// (RecordFormat), PlainText as plain text (PlainText), or both, the format first;
// closed again also on failure. The clipboard's former contents go.
void WriteClipboard(TClipboardFormat Format, const QString &Text, TClipboardWriteMode Mode,
                    const QString &PlainText);
// The text of Format when the clipboard holds it, else empty.
QString ReadClipboard(TClipboardFormat Format);

// The current record as a line of the record format or of the plain text.
void RecordToLine(TDataSet *DataSet, QString &Line, TRecordLineForm Form = TRecordLineForm::Record);
// The records of Bookmarks, in list order, to the clipboard in both forms; the
// data set's position and controls come back also on failure. Nothing when either
// argument is nil.
void CopyRecordsToClipboard(TDataSet *DataSet, const std::vector<TBookmark> *Bookmarks);
// Appends one record per line of the clipboard's record format; nothing for nil or
// a clipboard without the record format. A failing line raises naming its number.
void PasteRecordsFromClipboard(TDataSet *DataSet);
// Appends and posts one record from one line of the record format.
void AppendRecordLine(TDataSet *DataSet, const QString &Line);
