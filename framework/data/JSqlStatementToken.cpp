// The script walker (NextStatementToken) and the statement kinds.

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"

#include <QStringList>

namespace JSqlScan {

namespace {

// Blanks, line breaks and the brackets and commas the walker passes over.
bool IsSeparator(QChar C) {
  return IsBlank(C) || IsLineBreak(C) || C == u'(' || C == u')' || C == u',';
}

bool IsComparison(QChar C) { return C == u'<' || C == u'=' || C == u'>'; }

bool IsDigit(QChar C) { return C.unicode() >= u'0' && C.unicode() <= u'9'; }

// A character that may not continue a word of the walker.
bool EndsWord(QStringView Text, qsizetype Pos, int Dialect) {
  const QChar C = Text[Pos];
  return IsSeparator(C) || C == u';' || C == u'.' || IsQuoteChar(C) || C == u'`' ||
         CommentLength(Text, Pos, Dialect) > 0;
}

bool Same(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Reads the next plain word after Pos, passing over blanks, line breaks and
// comments; the word is empty when something else comes first.
QStringView PeekWord(QStringView Text, qsizetype Pos, int Dialect, qsizetype &End) {
  const qsizetype N = Text.size();
  for (;;) {
    while (Pos < N && (IsBlank(Text[Pos]) || IsLineBreak(Text[Pos])))
      ++Pos;
    const qsizetype Comment = CommentLength(Text, Pos, Dialect);
    if (Comment == 0)
      break;
    Pos += Comment;
  }
  const qsizetype Start = Pos;
  while (Pos < N && !EndsWord(Text, Pos, Dialect) && !IsComparison(Text[Pos]))
    ++Pos;
  End = Pos;
  return Text.mid(Start, Pos - Start);
}

int Classify(TStatementScan &S, QString &Token, int Section, int Dialect, int &ReportedKind) {
  const QStringView Text = S.Text;
  const QStringView Word = Text.mid(S.TokenStart, S.Pos - S.TokenStart);
  Token = Word.toString();
  // Takes the following word(s) into the token.
  auto Take = [&](qsizetype End) {
    S.Pos = End;
    Token = Text.mid(S.TokenStart, End - S.TokenStart).toString().simplified();
  };
  qsizetype End;
  if (Section == stkSelect && Word == u"*")
    return stkAllFields;
  if (S.Qualified)
    return stkFieldName;
  if (Section == stkSelect && Same(Word, u"DISTINCT"))
    return stkDistinct;
  if (Same(Word, u"ASC") || Same(Word, u"ASCENDING"))
    return stkAscending;
  if (Section == stkOrderBy && (Same(Word, u"DESC") || Same(Word, u"DESCENDING")))
    return stkDescending;
  if (Same(Word, u"SELECT")) {
    ReportedKind = sskQuery;
    return stkSelect;
  }
  if (Same(Word, u"AND"))
    return stkAnd;
  if (Same(Word, u"OR"))
    return stkOr;
  if (Same(Word, u"LIKE"))
    return stkLike;
  if (Same(Word, u"IS")) {
    const QStringView Next = PeekWord(Text, S.Pos, Dialect, End);
    if (Same(Next, u"NULL")) {
      Take(End);
      return stkIsNull;
    }
    if (Same(Next, u"NOT")) {
      qsizetype End2;
      if (Same(PeekWord(Text, End, Dialect, End2), u"NULL")) {
        Take(End2);
        return stkIsNotNull;
      }
    }
    return stkValue;
  }
  if (Same(Word, u"FROM"))
    return stkFrom;
  if (Same(Word, u"WHERE"))
    return stkWhere;
  if (Same(Word, u"HAVING"))
    return stkHaving;
  if (Same(Word, u"UNION"))
    return stkUnion;
  if (Same(Word, u"PLAN"))
    return stkPlan;
  struct TPair {
    const char16_t *First, *Second;
    int Kind;
  };
  static const TPair Pairs[] = {
      {u"GROUP", u"BY", stkGroupBy}, {u"FOR", u"UPDATE", stkForUpdate}, {u"ORDER", u"BY", stkOrderBy}};
  for (const TPair &P : Pairs)
    if (Same(Word, P.First) && Same(PeekWord(Text, S.Pos, Dialect, End), P.Second)) {
      Take(End);
      return P.Kind;
    }
  if (Same(Word, u"NULL"))
    return stkValue;
  if (Section == stkFrom)
    return stkTableName;
  if (Same(Word, u"SHOW")) {
    const QStringView Next = PeekWord(Text, S.Pos, Dialect, End);
    if (Same(Next, u"TABLES") || Same(Next, u"PROCESSLIST"))
      Take(End);
  }
  ReportedKind = GetSQLStatementKind(Token, Dialect);
  return stkFieldName;
}

} // namespace

int ScanStatementToken(TStatementScan &S, QString &Token, int Section, int Dialect, int &ReportedKind,
                       bool &StatementEnded) {
  const QStringView Text = S.Text;
  const qsizetype N = Text.size();
  ReportedKind = sskOther;
  StatementEnded = false;
  S.Qualified = false;
  Token.clear();
  // Skip what comes before a token.
  for (;;) {
    if (S.Pos >= N) {
      S.TokenStart = N;
      S.TokenDepth = S.Depth;
      return stkEnd;
    }
    const QChar C = Text[S.Pos];
    if (IsSeparator(C)) {
      if (C == u'(')
        ++S.Depth;
      else if (C == u')' && S.Depth > 0)
        --S.Depth;
      ++S.Pos;
    } else if (C == u'.') {
      S.Qualified = true;
      ++S.Pos;
    } else {
      break;
    }
  }
  S.TokenStart = S.Pos;
  S.TokenDepth = S.Depth;
  const QChar C = Text[S.Pos];
  if (const qsizetype Comment = CommentLength(Text, S.Pos, Dialect)) {
    S.Pos += Comment;
    Token = Text.mid(S.TokenStart, Comment).toString();
    return stkComment;
  }
  if (IsQuoteChar(C) || C == u'`') {
    bool Terminated;
    const qsizetype Len = QuotedLength(Text, S.Pos, &Terminated);
    S.Pos += Len;
    // Unquoted: the quotes stripped, a doubled quote made one.
    Token = Text.mid(S.TokenStart + 1, Len - (Terminated ? 2 : 1)).toString().replace(QString(2, C), QString(C));
    if (S.Qualified)
      return stkFieldName;
    if (S.Pos < N && Text[S.Pos] == u'.')
      return stkTableName;
    return stkValue;
  }
  if (C == u';') {
    ++S.Pos;
    while (S.Pos < N && (IsBlank(Text[S.Pos]) || IsLineBreak(Text[S.Pos]) || Text[S.Pos] == u';'))
      ++S.Pos;
    Token = QStringLiteral(";");
    StatementEnded = true;
    return stkUnknown;
  }
  if (IsDigit(C)) {
    while (S.Pos < N && (IsDigit(Text[S.Pos]) || Text[S.Pos] == u'.'))
      ++S.Pos;
    Token = Text.mid(S.TokenStart, S.Pos - S.TokenStart).toString();
    return stkNumber;
  }
  if (IsComparison(C)) {
    while (S.Pos < N && IsComparison(Text[S.Pos]))
      ++S.Pos;
    Token = Text.mid(S.TokenStart, S.Pos - S.TokenStart).toString();
    return stkPredicate;
  }
  // A word: everything up to a separator, quote, comment, ";" or ".".
  while (S.Pos < N) {
    if (const qsizetype Macro = MacroLength(Text, S.Pos)) {
      S.Pos += Macro;
      continue;
    }
    if (S.Pos > S.TokenStart && EndsWord(Text, S.Pos, Dialect))
      break;
    ++S.Pos;
  }
  if (S.Pos < N && Text[S.Pos] == u'.') {
    Token = Text.mid(S.TokenStart, S.Pos - S.TokenStart).toString();
    return stkTableName;
  }
  return Classify(S, Token, Section, Dialect, ReportedKind);
}

} // namespace JSqlScan

int NextStatementToken(QStringView Text, qsizetype &Position, QString &Token, int CurrentSection, int Dialect,
                       int &ReportedKind, bool &StatementEnded) {
  JSqlScan::TStatementScan S;
  S.Text = Text;
  S.Pos = qBound<qsizetype>(0, Position, Text.size());
  const int Kind = JSqlScan::ScanStatementToken(S, Token, CurrentSection, Dialect, ReportedKind, StatementEnded);
  Position = S.Pos;
  return Kind;
}

int GetSQLStatementKind(const QString &Word, int Dialect) {
  const QStringList Words = Word.simplified().split(u' ', Qt::SkipEmptyParts);
  if (Words.isEmpty())
    return sskOther;
  const QString First = Words[0].toUpper();
  if (First == u"UPDATE" || First == u"INSERT" || First == u"CREATE")
    return sskExecute;
  if (Dialect != sdMySQL)
    return sskOther;
  if (First == u"DESC" || First == u"DESCRIBE")
    return sskMetaQuery;
  if (First == u"SHOW" && Words.size() > 1) {
    const QString Second = Words[1].toUpper();
    if (Second == u"TABLES" || Second == u"PROCESSLIST")
      return sskMetaQuery;
  }
  return sskOther;
}
