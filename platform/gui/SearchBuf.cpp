/*
 * Tries each start position in turn, stepping away from the selection, so the first hit is the
 * nearest.
 */
#include "platform/gui/SearchBuf.h"

namespace {

bool IsWordChar(const QString &Buf, qsizetype Pos) {
  return Pos >= 0 && Pos < Buf.size() && Buf[Pos].isLetterOrNumber();
}

} // namespace

qsizetype SearchBuf(const QString &Buf, qsizetype SelStart, qsizetype SelLength, const QString &SearchString,
                    TStringSearchOptions Options) {
  const qsizetype Len = SearchString.size();
  if (Len == 0 || SelStart < 0 || SelLength < 0 || SelStart + SelLength > Buf.size())
    return -1;
  const Qt::CaseSensitivity Case = Options & soMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool Down = Options & soDown;
  // Upwards, a match for 3 characters before SelStart 5 starts at 2 or lower. With SelStart below
  // Len, Pos is negative and the loop does not run.
  qsizetype Pos = Down ? SelStart + SelLength : SelStart - Len;
  const qsizetype Step = Down ? 1 : -1;
  for (; Pos >= 0 && Pos + Len <= Buf.size(); Pos += Step) {
    if (QStringView(Buf).mid(Pos, Len).compare(SearchString, Case) != 0)
      continue;
    if (Options & soWholeWord && (IsWordChar(Buf, Pos - 1) || IsWordChar(Buf, Pos + Len)))
      continue;
    return Pos;
  }
  return -1;
}
