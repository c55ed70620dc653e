/*
 * Turns the records of a data set into lines of text for the clipboard and back. Copying walks the
 * bookmarks, builds each record twice through RecordToLine and hands both texts to WriteClipboard.
 * Pasting reads the whole text first, cuts it into lines and gives each to AppendRecordLine, which
 * splits it at the TABs and decodes the pieces by the kind of their fields. AppendEscaped and
 * Unescape, and the hexadecimal step on either side, are inverse pairs: a change to one needs the
 * same change in the other.
 */
#include "framework/controls/JRecordClipboard.h"

#include "framework/data/JDBUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"

#include <QByteArray>
#include <QStringView>
#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Bytes and blobs that hold no text (a memo is text).
bool IsBinaryField(const TField *Field) {
  if (dynamic_cast<const TBytesField *>(Field))
    return true;
  return dynamic_cast<const TBlobField *>(Field) && !dynamic_cast<const TMemoField *>(Field);
}

QByteArray BinaryValue(const TField *Field) {
  if (const auto *Bytes = dynamic_cast<const TBytesField *>(Field))
    return Bytes->AsBytes();
  return static_cast<const TBlobField *>(Field)->AsBytes();
}

void SetBinaryValue(TField *Field, const QByteArray &Value) {
  if (auto *Bytes = dynamic_cast<TBytesField *>(Field))
    Bytes->SetAsBytes(Value);
  else
    static_cast<TBlobField *>(Field)->SetAsBytes(Value);
}

// A pasted piece may go into the field: a stored field the data set lets change
// that does not number itself.
bool TakesPastedValue(const TField *Field) { return Field->CanModify() && Field->DataType() != ftAutoInc; }

void AppendEscaped(QString &Line, const QString &Value) {
  for (const QChar C : Value) {
    switch (C.unicode()) {
    case u'\\': Line += u"\\\\"; break;
    case u'\t': Line += u"\\t"; break;
    case u'\r': Line += u"\\r"; break;
    case u'\n': Line += u"\\n"; break;
    case 0: Line += u"\\0"; break;
    default: Line += C;
    }
  }
}

void AppendBlanked(QString &Line, const QString &Value) {
  for (const QChar C : Value) {
    const char16_t U = C.unicode();
    Line += U == u'\t' || U == u'\r' || U == u'\n' || U == 0 ? QChar(u' ') : C;
  }
}

// Steps over both characters of a pair at once, so an escaped backslash does not join the letter
// behind it: the three characters \\t give a backslash and a t, while the two characters \t give a
// TAB. An escape not in the list raises.
QString Unescape(QStringView Piece, const TField *Field) {
  QString Value;
  Value.reserve(Piece.size());
  for (qsizetype I = 0; I < Piece.size(); ++I) {
    const QChar C = Piece[I];
    if (C != u'\\') {
      Value += C;
      continue;
    }
    if (++I == Piece.size())
      throw EConvertError(QStringLiteral("the value of field '%1' ends in a lone backslash").arg(Field->FieldName()));
    switch (Piece[I].unicode()) {
    case u'\\': Value += u'\\'; break;
    case u't': Value += u'\t'; break;
    case u'r': Value += u'\r'; break;
    case u'n': Value += u'\n'; break;
    case u'0': Value += QChar(0); break;
    default:
      throw EConvertError(
          QStringLiteral("unknown escape \"\\%1\" in the value of field '%2'").arg(Piece[I]).arg(Field->FieldName()));
    }
  }
  return Value;
}

// Checks before it decodes, because QByteArray::fromHex skips characters that are no digits, which
// would shorten the value without an error. "0aFF" gives the two bytes 0A and FF; "0aF" is refused
// for its odd length.
QByteArray DecodeHex(QStringView Piece, const TField *Field) {
  if (Piece.size() % 2 != 0)
    throw EConvertError(QStringLiteral("the binary value of field '%1' has an odd number of hexadecimal digits")
                            .arg(Field->FieldName()));
  // The range test comes first: the cast alone would cut U+0141 down to 0x41, the letter A, and
  // let it pass as a digit.
  const bool Digits = std::all_of(Piece.begin(), Piece.end(), [](QChar C) {
    return C.unicode() < 128 && std::isxdigit(static_cast<unsigned char>(C.unicode()));
  });
  if (!Digits)
    throw EConvertError(
        QStringLiteral("the binary value of field '%1' holds a character that is no hexadecimal digit")
            .arg(Field->FieldName()));
  return QByteArray::fromHex(Piece.toLatin1());
}

void SetPastedValue(TField *Field, QStringView Piece) {
  if (IsBinaryField(Field))
    SetBinaryValue(Field, DecodeHex(Piece, Field));
  else
    Field->SetAsString(Unescape(Piece, Field));
}

} // namespace

TClipboardFormat RecordClipboardFormat() {
  static const TClipboardFormat Format =
      RegisterClipboardFormat(QStringLiteral("CF_Quistra"), QStringLiteral("application/x-kelmo-records"));
  return Format;
}

TClipboardFormat PlainTextClipboardFormat() {
  static const TClipboardFormat Format = RegisterClipboardFormat(QStringLiteral("Text"), QStringLiteral("text/plain"));
  return Format;
}

void PutClipboardData(TClipboardFormat Format, const char *Data, qsizetype Count) {
  if (!ClipboardIsOpen())
    throw EClipboardError(QStringLiteral("Cannot set clipboard data: the clipboard is not open"));
  SetClipboardData(Format, QByteArray(Data, Count));
}

QString GetClipboardText(TClipboardFormat Format) {
  const QString MimeType = ClipboardFormatMimeType(Format);
  if (MimeType.isEmpty())
    return QString();
  const QByteArray Data = GetClipboardData(MimeType);
  // A block without a zero byte gives -1 and is then taken whole; otherwise the byte
  // WriteClipboard appended and what follows it stay out of the text.
  const qsizetype End = Data.indexOf('\0');
  return QString::fromUtf8(Data.constData(), End < 0 ? Data.size() : End);
}

void WriteClipboard(TClipboardFormat Format, const QString &Text, TClipboardWriteMode Mode,
                    const QString &PlainText) {
  // One scope spans both writes, since PutClipboardData raises unless the clipboard is open.
  TClipboardOpenScope Open;
  if (Mode != TClipboardWriteMode::PlainText) {
    QByteArray Block = Text.toUtf8();
    Block.append('\0');
    PutClipboardData(Format, Block.constData(), Block.size());
  }
  if (Mode != TClipboardWriteMode::RecordFormat) {
    const QByteArray Block = PlainText.toUtf8();
    PutClipboardData(PlainTextClipboardFormat(), Block.constData(), Block.size());
  }
}

QString ReadClipboard(TClipboardFormat Format) {
  TClipboardOpenScope Open;
  return GetClipboardText(Format);
}

void RecordToLine(TDataSet *DataSet, QString &Line, TRecordLineForm Form) {
  Line.clear();
  if (!DataSet)
    return;
  for (int I = 0; I < DataSet->FieldCount(); ++I) {
    const TField *Field = DataSet->Fields()[I];
    if (IsBinaryField(Field)) {
      if (Form == TRecordLineForm::Record)
        Line += QString::fromLatin1(BinaryValue(Field).toHex());
    } else if (Form == TRecordLineForm::Record) {
      AppendEscaped(Line, Field->AsString());
    } else {
      AppendBlanked(Line, Field->AsString());
    }
    // The TAB follows the last field too: values a and b give a, TAB, b, TAB. AppendRecordLine
    // counts on it, as it drops a piece no TAB ends.
    Line += ClipboardFieldSeparator;
  }
}

void CopyRecordsToClipboard(TDataSet *DataSet, const std::vector<TBookmark> *Bookmarks) {
  if (!DataSet || !Bookmarks)
    return;
  QString Text, PlainText, Line;
  {
    const TBookmark Position = SaveDataSetPosition(DataSet, false);
    // Runs at the end of the inner block, so the data set is back on its record before the
    // clipboard is touched, and also when a bookmark or a field raises.
    TScopeExit Restore([&] { RestoreDataSetPosition(DataSet, Position); });
    for (const TBookmark &Bookmark : *Bookmarks) {
      DataSet->GotoBookmark(Bookmark);
      RecordToLine(DataSet, Line, TRecordLineForm::Record);
      Text += Line + QStringLiteral("\r\n");
      RecordToLine(DataSet, Line, TRecordLineForm::PlainText);
      PlainText += Line + QStringLiteral("\r\n");
    }
  }
  WriteClipboard(RecordClipboardFormat(), Text, TClipboardWriteMode::Both, PlainText);
}

void PasteRecordsFromClipboard(TDataSet *DataSet) {
  if (!DataSet)
    return;
  const QString Text = ReadClipboard(RecordClipboardFormat());
  // Lines end at CR, LF or CR LF, as a string list splits a text.
  const qsizetype N = Text.size();
  qsizetype Pos = 0;
  int LineNo = 0;
  // Pos ends on N after a final CR LF, so no extra record follows it; an empty line in the middle
  // is still counted and appended as a record.
  while (Pos < N) {
    const qsizetype Start = Pos;
    while (Pos < N && Text[Pos] != u'\r' && Text[Pos] != u'\n')
      ++Pos;
    ++LineNo;
    try {
      AppendRecordLine(DataSet, Text.mid(Start, Pos - Start));
    } catch (Exception &E) {
      E.SetMessage(QStringLiteral("Pasted record %1: %2").arg(LineNo).arg(E.Message()));
      throw;
    }
    if (Pos < N && Text[Pos] == u'\r')
      ++Pos;
    if (Pos < N && Text[Pos] == u'\n')
      ++Pos;
  }
}

void AppendRecordLine(TDataSet *DataSet, const QString &Line) {
  if (!DataSet)
    return;
  if (auto *Client = qobject_cast<TClientDataSet *>(DataSet))
    Client->FieldDefs().Update();
  // The pieces first: a piece goes to its field only when a TAB ended it.
  const int Count = DataSet->FieldCount();
  // With three fields, a, TAB, TAB, b fills only the first entry: the second piece is empty and b
  // has no TAB behind it. The views point into Line and copy nothing.
  std::vector<std::optional<QStringView>> Pieces(static_cast<size_t>(Count));
  const QStringView Rest(Line);
  qsizetype Pos = 0;
  for (int I = 0; I < Count; ++I) {
    const qsizetype Tab = Rest.indexOf(ClipboardFieldSeparator, Pos);
    if (Tab < 0)
      break;
    if (Tab > Pos)
      Pieces[size_t(I)] = Rest.mid(Pos, Tab - Pos);
    Pos = Tab + 1;
  }
  DataSet->Append();
  // Fires on every way out; after a successful Post the state is no longer dsInsert, so it then
  // does nothing.
  TScopeExit CancelHalfRecord([DataSet] {
    if (DataSet->State() == dsInsert)
      DataSet->Cancel();
  });
  for (int I = 0; I < Count; ++I) {
    TField *Field = DataSet->Fields()[I];
    if (!TakesPastedValue(Field))
      continue;
    // Clear also removes a default the new record may have brought. Null and an empty string both
    // travel as an empty piece, so both come back as Null.
    if (Pieces[size_t(I)])
      SetPastedValue(Field, *Pieces[size_t(I)]);
    else
      Field->Clear();
  }
  DataSet->Post();
}
