// The token reader, the comment and quote scanners and the quoting of names.

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"

#include <array>

namespace JSqlScan {

namespace {

// End of a line comment: past the first LF. Dialects other than MySQL end at a
// lone CR when the rest of the text has no LF.
qsizetype LineCommentLength(QStringView Text, qsizetype Pos, TSQLDialect Dialect) {
  // The length includes the line feed: for "# a" followed by a line feed it is 4. Without a line
  // end the comment takes the rest of the text.
  const qsizetype Lf = Text.indexOf(u'\n', Pos);
  if (Lf >= 0)
    return Lf + 1 - Pos;
  if (Dialect != sdMySQL) {
    const qsizetype Cr = Text.indexOf(u'\r', Pos);
    if (Cr >= 0)
      return Cr + 1 - Pos;
  }
  return Text.size() - Pos;
}

} // namespace

namespace {

bool EndsWithDashes(const QString &Text) {
  const qsizetype N = Text.size();
  return N >= 2 && Text[N - 1] == u'-' && Text[N - 2] == u'-';
}

} // namespace

// Joins two pieces of SQL without creating a comment by accident. "a--" plus " 1" becomes "a--1",
// because MySQL would read "-- 1" as a comment and drop the rest of the line. Next may shrink to
// nothing, and then nothing is added.
void AppendSQL(QString &Text, QStringView Next) {
  if (!Next.isEmpty() && EndsDoubleDash(Next[0]) && EndsWithDashes(Text)) {
    while (!Next.isEmpty() && (IsBlank(Next[0]) || IsLineBreak(Next[0])))
      Next = Next.mid(1);
    // A character of a token the server also takes for a control: an empty
    // block comment keeps the minus signs apart from it.
    if (!Next.isEmpty() && EndsDoubleDash(Next[0]))
      Text += u"/**/";
  }
  Text += Next;
}

// Returns 0 when no comment starts at Pos, and also at the end of the text, which lets the
// skipping loops end without a test of their own.
qsizetype CommentLength(QStringView Text, qsizetype Pos, TSQLDialect Dialect) {
  const qsizetype N = Text.size();
  if (Pos >= N)
    return 0;
  const QChar C = Text[Pos];
  const QChar Next = Pos + 1 < N ? Text[Pos + 1] : QChar();
  switch (Dialect) {
  case sdMySQL:
    // A macro also starts with # and wins over the line comment, or the macro and the rest of its
    // line would be skipped.
    if (C == u'#')
      return MacroLength(Text, Pos) > 0 ? 0 : LineCommentLength(Text, Pos, Dialect);
    // In MySQL the two minus signs need a suitable character or the end of the text after them, so
    // 5--1 stays arithmetic. Postgres below needs the signs alone.
    if (C == u'-' && Next == u'-' && (Pos + 2 >= N || EndsDoubleDash(Text[Pos + 2])))
      return LineCommentLength(Text, Pos, Dialect);
    break;
  case sdPostgres:
    if (C == u'-' && Next == u'-')
      return LineCommentLength(Text, Pos, Dialect);
    break;
  case sdInterbase:
    if (C == u'/' && Next == u'/')
      return LineCommentLength(Text, Pos, Dialect);
    break;
  default:
    return 0;
  }
  if (C == u'/' && Next == u'*') {
    const qsizetype Close = Text.indexOf(u"*/", Pos + 2);
    return Close < 0 ? N - Pos : Close + 2 - Pos;
  }
  return 0;
}

// Pos must be at the opening quote. The length covers both quotes and doubled ones inside: 'a''b'
// gives 6. Without a closing quote it reaches the end of the text and Terminated is false.
qsizetype QuotedLength(QStringView Text, qsizetype Pos, bool *Terminated) {
  const qsizetype N = Text.size();
  const QChar Quote = Text[Pos];
  const bool Escapes = Quote != u'`';
  qsizetype I = Pos + 1;
  while (I < N) {
    const QChar C = Text[I];
    if (Escapes && C == u'\\') {
      I += 2;
      continue;
    }
    if (C == Quote) {
      if (I + 1 < N && Text[I + 1] == Quote) { // doubled quote
        I += 2;
        continue;
      }
      if (Terminated)
        *Terminated = true;
      return I + 1 - Pos;
    }
    ++I;
  }
  if (Terminated)
    *Terminated = false;
  return N - Pos;
}

// On return the token lies between Start and Pos, with leading blanks left out. Comments are not
// recognised here: their characters would come as delimiters and words, so callers that care skip
// them first.
int ScanSQLToken(QStringView Text, qsizetype &Pos, qsizetype &Start) {
  const qsizetype N = Text.size();
  while (Pos < N && IsBlank(Text[Pos]))
    ++Pos;
  Start = Pos;
  if (Pos >= N)
    return sttNone;
  const QChar C = Text[Pos];
  // Stands before the delimiter test, as # is in the delimiter table and would be split off the
  // macro.
  if (const qsizetype Macro = MacroLength(Text, Pos)) {
    Pos += Macro;
    return sttWord;
  }
  if (IsQuoteChar(C) || C == u'`') {
    Pos += QuotedLength(Text, Pos);
    return sttQuoted;
  }
  if (IsSQLDelimiter(C)) {
    // Delimiters come one by one, so <= is two tokens and callers must join such pairs themselves.
    ++Pos;
    return sttDelimiter;
  }
  while (Pos < N) {
    const QChar W = Text[Pos];
    if (IsSQLDelimiter(W) || IsQuoteChar(W) || IsBlank(W))
      break;
    ++Pos;
  }
  // The first character alone decides, so 12ab is a number here.
  return C.unicode() >= u'0' && C.unicode() <= u'9' ? sttNumber : sttWord;
}

// Repeats because blanks may follow a comment and a comment may follow blanks. The result tells
// whether Pos moved.
bool SkipBlanksAndComments(QStringView Text, qsizetype &Pos, TSQLDialect Dialect) {
  const qsizetype Begin = Pos;
  const qsizetype N = Text.size();
  for (;;) {
    while (Pos < N && IsBlank(Text[Pos]))
      ++Pos;
    const qsizetype Comment = CommentLength(Text, Pos, Dialect);
    if (Comment == 0)
      break;
    Pos += Comment;
  }
  return Pos > Begin;
}

namespace {

void AppendPiece(QString &Token, bool Blank, QStringView Piece) {
  if (Blank && !EndsWithDashes(Token))
    Token += u' ';
  AppendSQL(Token, Piece);
}

} // namespace

// Reads one token, or a whole bracketed group as one: for "(a, b) x" Token is "(a, b)" and Pos is
// 6. Gaps shrink to one blank. The result is false at the end or at the terminator, which is
// looked for only before the token, so one inside brackets does not stop the group.
bool ScanClauseToken(QStringView Text, qsizetype &Pos, QStringView Terminator, TSQLDialect Dialect, QString &Token,
                     bool SkipComments) {
  const qsizetype N = Text.size();
  auto SkipGap = [&]() -> bool {
    if (SkipComments)
      return SkipBlanksAndComments(Text, Pos, Dialect);
    const qsizetype Begin = Pos;
    while (Pos < N && IsBlank(Text[Pos]))
      ++Pos;
    return Pos > Begin;
  };
  Token.truncate(0);
  bool Blank = SkipGap();
  if (Pos >= N || (!Terminator.isEmpty() && Text.mid(Pos, Terminator.size()) == Terminator))
    return false;
  int Depth = 0;
  for (;;) {
    if (!SkipComments) {
      // A comment kept in the text is one piece, so brackets inside it do not count.
      if (const qsizetype Comment = CommentLength(Text, Pos, Dialect)) {
        AppendPiece(Token, Blank, Text.mid(Pos, Comment));
        Pos += Comment;
        if (Depth <= 0)
          return true;
        Blank = SkipGap();
        if (Pos >= N)
          return true;
        continue;
      }
    }
    qsizetype Start;
    const int Type = ScanSQLToken(Text, Pos, Start);
    if (Type == sttNone)
      return true;
    // Never a blank after "--": it would turn the minus signs into a comment.
    AppendPiece(Token, Blank, Text.mid(Start, Pos - Start));
    if (Type == sttDelimiter) {
      const QChar C = Text[Start];
      if (C == u'(' || C == u'[')
        ++Depth;
      else if (C == u')' || C == u']')
        --Depth;
    }
    // A stray closing bracket makes the depth negative and is returned alone. An unclosed one
    // keeps the loop going to the end of the text.
    if (Depth <= 0)
      return true;
    Blank = SkipGap();
    if (Pos >= N)
      return true;
  }
}

} // namespace JSqlScan

using namespace JSqlScan;

bool IsSQLDelimiter(QChar C) {
  static constexpr auto Table = [] {
    std::array<bool, 128> T{};
    for (const char *P = " .:;,+-<>/*%^=()[]|&~@#$\\`{}!?\r\n"; *P; ++P)
      T[size_t(*P)] = true;
    return T;
  }();
  // The range test guards the table index. Characters from 128 up, such as accented letters, are
  // never delimiters and so stay inside words. The two quote characters are not in the table;
  // ScanSQLToken tests them separately.
  const char16_t U = C.unicode();
  return U < 128 && Table[U];
}

bool IsQuoteChar(QChar C) { return C == u'\'' || C == u'"'; }

// Takes the token off the front of Text together with the blanks before it, so putting the token
// back with PrependToken does not restore those blanks.
int ReadSQLToken(QString &Text, QString &Token) {
  qsizetype Pos = 0;
  qsizetype Start = 0;
  const int Type = ScanSQLToken(Text, Pos, Start);
  Token = Text.mid(Start, Pos - Start);
  Text.remove(0, Pos);
  return Type;
}

int ReadSQLTokenSkipLineBreaks(QString &Text, QString &Token) {
  int Type;
  do
    Type = ReadSQLToken(Text, Token);
  while (!Token.isEmpty() && IsLineBreak(Token[0]));
  return Type;
}

void PrependToken(QString &Text, const QString &Token) { Text.prepend(Token); }

// A token whose closing quote is missing loses just the opening one. The size test keeps a lone
// quote from being counted as both. Doubled quotes inside stay doubled.
QString UnquoteToken(const QString &Token) {
  if (Token.isEmpty())
    return Token;
  const QChar Quote = Token[0];
  if (!IsQuoteChar(Quote) && Quote != u'`')
    return Token;
  if (Token.size() >= 2 && Token.back() == Quote)
    return Token.mid(1, Token.size() - 2);
  return Token.mid(1);
}

// The whole name becomes one identifier: a`b gives `a``b`, and db.t gives `db.t`, not a qualified
// name. Parts must be quoted one at a time.
QString QuoteMySQLIdentifier(const QString &Name) {
  return QLatin1Char('`') + QString(Name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}
