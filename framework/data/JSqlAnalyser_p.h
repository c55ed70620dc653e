#pragma once
// Character classes and scanners shared by the SQL tokenizers, the statement
// walker and the splicer. They read a QStringView at a position and never copy
// the text, so a statement is scanned in one pass whatever its length.
//
// The classes follow what the MySQL server's lexer does with text in the
// connection's code page (cp1250): those are the rules that decide where the
// server sees a literal, a comment or the end of a statement.

#include <QStringView>
#include <string_view>

namespace JSqlScan {

// A word equals a keyword (given in upper case ASCII) without regard to the
// case of its ASCII letters.
inline bool SameWord(QStringView Word, std::u16string_view Upper) {
  if (Word.size() != qsizetype(Upper.size()))
    return false;
  for (qsizetype I = 0; I < Word.size(); ++I) {
    char16_t C = Word[I].unicode();
    if (C >= u'a' && C <= u'z')
      C -= 32;
    if (C != Upper[size_t(I)])
      return false;
  }
  return true;
}

// Characters that may start a comment in some dialect.
inline bool MayStartComment(QChar C) { return C == u'#' || C == u'-' || C == u'/'; }

// Blanks as the server skips them between tokens; CR and LF are line breaks
// and kept apart because the tokenizers hand them out as tokens.
inline bool IsBlank(QChar C) {
  const char16_t U = C.unicode();
  return U == u' ' || U == u'\t' || U == u'\v' || U == u'\f' || U == 0x00A0;
}
inline bool IsLineBreak(QChar C) { return C.unicode() == u'\r' || C.unicode() == u'\n'; }

// What the server accepts after "--" to open a comment: a blank or a control
// character of the code page (C0, DEL, the C1 range that cp1250's undefined
// bytes map to, and the euro sign and no-break space, which the server's cp1250
// table marks as controls).
inline bool EndsDoubleDash(QChar C) {
  const char16_t U = C.unicode();
  return U <= 0x20 || (U >= 0x7F && U <= 0x9F) || U == 0x00A0 || U == 0x20AC;
}

// Characters of a macro name between two "#".
inline bool IsMacroNameChar(QChar C) {
  return C.isLetterOrNumber() || C.unicode() == u'_' || C.unicode() == u'$';
}

// Length of a "#name#" macro starting at Pos, 0 when there is none.
inline qsizetype MacroLength(QStringView Text, qsizetype Pos) {
  if (Pos >= Text.size() || Text[Pos] != u'#')
    return 0;
  qsizetype I = Pos + 1;
  while (I < Text.size() && IsMacroNameChar(Text[I]))
    ++I;
  if (I == Pos + 1 || I >= Text.size() || Text[I] != u'#')
    return 0;
  return I + 1 - Pos;
}

// Appends Next to Text. When Text ends with "--" (two minus signs, since they
// were no comment) the blanks and line breaks Next starts with are left out,
// and "/**/" goes before any other character the server would take for the
// end of "--", so a join never makes a comment that hides what follows.
void AppendSQL(QString &Text, QStringView Next);

// Length of the comment of the dialect that starts at Pos (line comments with
// their line break), 0 when none starts there. An unterminated block comment
// runs to the end of the text.
qsizetype CommentLength(QStringView Text, qsizetype Pos, TSQLDialect Dialect);

// Length of the quoted text that starts at Pos (Text[Pos] is ', " or `),
// closing quote included. Inside ' and " a backslash escapes the next
// character; a doubled quote stands for one. An unterminated quote runs to the
// end of the text (Terminated false).
qsizetype QuotedLength(QStringView Text, qsizetype Pos, bool *Terminated = nullptr);

// ReadSQLToken on a position: skips blanks, sets Start to the token's first
// character and Pos past it; returns the token type (0 at the end).
int ScanSQLToken(QStringView Text, qsizetype &Pos, qsizetype &Start);

// Skips blanks and comments of the dialect; True when anything was skipped.
bool SkipBlanksAndComments(QStringView Text, qsizetype &Pos, TSQLDialect Dialect);

// ReadSQLClauseToken on a position. Returns False when nothing was read (end of
// text or the terminator).
bool ScanClauseToken(QStringView Text, qsizetype &Pos, QStringView Terminator, TSQLDialect Dialect, QString &Token,
                     bool SkipComments);

// The statement walker behind NextStatementToken, with what the splicer needs
// beyond the token: where the token starts and at which bracket depth.
struct TStatementScan {
  QStringView Text;
  qsizetype Pos = 0;
  int Depth = 0;          // round brackets open at Pos (outside quotes and comments)
  qsizetype TokenStart = 0;
  int TokenDepth = 0;     // depth at the token's start
  bool Qualified = false; // the token followed a "."
};
int ScanStatementToken(TStatementScan &Scan, QString &Token, int CurrentSection, TSQLDialect Dialect, int &ReportedKind,
                       bool &StatementEnded);

} // namespace JSqlScan
