// The script walker (NextStatementToken) and the statement kinds.

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"

namespace JSqlScan {

namespace {

// Blanks, line breaks and the brackets and commas the walker passes over.
bool IsSeparator(QChar C) {
  // Brackets are dropped as tokens, but ScanStatementToken counts them while passing, so
  // TokenDepth is the only trace of them a caller gets.
  return IsBlank(C) || IsLineBreak(C) || C == u'(' || C == u')' || C == u',';
}

bool IsComparison(QChar C) { return C == u'<' || C == u'=' || C == u'>'; }

bool IsDigit(QChar C) { return C.unicode() >= u'0' && C.unicode() <= u'9'; }

// Sets the token in place, so a caller's token buffer is reused from call to call.
void SetToken(QString &Token, QStringView Text) {
  Token.truncate(0);
  Token.append(Text);
}

// A character that may not continue a word of the walker.
bool EndsWord(QStringView Text, qsizetype Pos, TSQLDialect Dialect) {
  // Comparison signs do not end a word: "a=1" comes as one token, while "a = 1" comes as three.
  // PeekWord tests for them itself.
  const QChar C = Text[Pos];
  return IsSeparator(C) || C == u';' || C == u'.' || IsQuoteChar(C) || C == u'`' ||
         (MayStartComment(C) && CommentLength(Text, Pos, Dialect) > 0);
}


// Reads the next plain word after Pos, passing over blanks, line breaks and
// comments; the word is empty when something else comes first.
QStringView PeekWord(QStringView Text, qsizetype Pos, TSQLDialect Dialect, qsizetype &End) {
  // Only looks ahead: the caller's position stays put, and End matters only if the caller decides
  // to take the word. At the end of the text CommentLength gives 0, which ends the loop.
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

// Called with S.Pos at the end of the word. The tests run from the most specific to the most
// general, so their order decides the kind; a word no test claims ends as a field name.
int Classify(TStatementScan &S, QString &Token, int Section, TSQLDialect Dialect, int &ReportedKind) {
  const QStringView Text = S.Text;
  const QStringView Word = Text.mid(S.TokenStart, S.Pos - S.TokenStart);
  SetToken(Token, Word);
  // Takes the following word(s) into the token.
  auto Take = [&](qsizetype End) {
    S.Pos = End;
    // Blanks and line breaks between the words shrink to one, so ORDER and BY on two lines give
    // the token "ORDER BY".
    Token = Text.mid(S.TokenStart, End - S.TokenStart).toString().simplified();
  };
  qsizetype End;
  if (Section == stkSelect && Word == u"*")
    return stkAllFields;
  // Stands before the keyword tests, so a column named like a keyword, as in t.order, stays a
  // field.
  if (S.Qualified)
    return stkFieldName;
  if (Section == stkSelect && SameWord(Word, u"DISTINCT"))
    return stkDistinct;
  if (SameWord(Word, u"ASC") || SameWord(Word, u"ASCENDING"))
    return stkAscending;
  // Outside ORDER BY the word DESC may open a statement; it then falls through to
  // GetSQLStatementKind, which reports it as sskMetaQuery in MySQL.
  if (Section == stkOrderBy && (SameWord(Word, u"DESC") || SameWord(Word, u"DESCENDING")))
    return stkDescending;
  if (SameWord(Word, u"SELECT")) {
    ReportedKind = sskQuery;
    return stkSelect;
  }
  if (SameWord(Word, u"AND"))
    return stkAnd;
  if (SameWord(Word, u"OR"))
    return stkOr;
  if (SameWord(Word, u"LIKE"))
    return stkLike;
  // The token grows only when NULL really follows. For "IS TRUE" or "IS NOT x" just IS is
  // returned, and the next call reads on right after it.
  if (SameWord(Word, u"IS")) {
    const QStringView Next = PeekWord(Text, S.Pos, Dialect, End);
    if (SameWord(Next, u"NULL")) {
      Take(End);
      return stkIsNull;
    }
    if (SameWord(Next, u"NOT")) {
      qsizetype End2;
      if (SameWord(PeekWord(Text, End, Dialect, End2), u"NULL")) {
        Take(End2);
        return stkIsNotNull;
      }
    }
    return stkValue;
  }
  if (SameWord(Word, u"FROM"))
    return stkFrom;
  if (SameWord(Word, u"WHERE"))
    return stkWhere;
  if (SameWord(Word, u"HAVING"))
    return stkHaving;
  if (SameWord(Word, u"UNION"))
    return stkUnion;
  if (SameWord(Word, u"PLAN"))
    return stkPlan;
  struct TPair {
    std::u16string_view First, Second;
    int Kind;
  };
  static const TPair Pairs[] = {
      {u"GROUP", u"BY", stkGroupBy}, {u"FOR", u"UPDATE", stkForUpdate}, {u"ORDER", u"BY", stkOrderBy}};
  // Both words are required, so GROUP, ORDER or FOR alone goes on to the tests below and ends as
  // an ordinary name.
  for (const TPair &P : Pairs)
    if (SameWord(Word, P.First) && SameWord(PeekWord(Text, S.Pos, Dialect, End), P.Second)) {
      Take(End);
      return P.Kind;
    }
  if (SameWord(Word, u"NULL"))
    return stkValue;
  // In the FROM section whatever is not a keyword above counts as a table name, including aliases,
  // JOIN and LIMIT. FindClause allows for this when it looks for LIMIT.
  if (Section == stkFrom)
    return stkTableName;
  if (SameWord(Word, u"SHOW")) {
    const QStringView Next = PeekWord(Text, S.Pos, Dialect, End);
    if (SameWord(Next, u"TABLES") || SameWord(Next, u"PROCESSLIST"))
      Take(End);
  }
  // Token and not Word is passed, since Take may have made it "SHOW TABLES", which needs both
  // words to be recognised.
  ReportedKind = GetSQLStatementKind(Token, Dialect);
  return stkFieldName;
}

} // namespace

// Reads one token from S.Pos and leaves S.Pos behind it. Depth lives in S from call to call, so
// one TStatementScan must serve the whole text if TokenDepth is to be right. At the end it returns
// stkEnd with an empty token, however often it is called.
int ScanStatementToken(TStatementScan &S, QString &Token, int Section, TSQLDialect Dialect, int &ReportedKind,
                       bool &StatementEnded) {
  const QStringView Text = S.Text;
  const qsizetype N = Text.size();
  ReportedKind = sskOther;
  StatementEnded = false;
  S.Qualified = false;
  Token.truncate(0);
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
      // For "t.a" the first call gives the table name t and stops at the point; the second passes
      // the point here and gives a as a qualified field.
      S.Qualified = true;
      ++S.Pos;
    } else {
      break;
    }
  }
  S.TokenStart = S.Pos;
  S.TokenDepth = S.Depth;
  const QChar C = Text[S.Pos];
  // Comments are tested before words, because the characters that open one would otherwise start a
  // word.
  if (const qsizetype Comment = CommentLength(Text, S.Pos, Dialect)) {
    S.Pos += Comment;
    SetToken(Token, Text.mid(S.TokenStart, Comment));
    return stkComment;
  }
  if (IsQuoteChar(C) || C == u'`') {
    bool Terminated;
    const qsizetype Len = QuotedLength(Text, S.Pos, &Terminated);
    S.Pos += Len;
    // Unquoted: the quotes stripped, a doubled quote made one.
    SetToken(Token, Text.mid(S.TokenStart + 1, Len - (Terminated ? 2 : 1)));
    if (Token.contains(C))
      Token.replace(QString(2, C), QString(C));
    if (S.Qualified)
      return stkFieldName;
    if (S.Pos < N && Text[S.Pos] == u'.')
      return stkTableName;
    return stkValue;
  }
  if (C == u';') {
    ++S.Pos;
    // Blanks and further semicolons are swallowed, so ";  ;" ends one statement and not two.
    // TokenStart stays at the first one, where FindClause stops.
    while (S.Pos < N && (IsBlank(Text[S.Pos]) || IsLineBreak(Text[S.Pos]) || Text[S.Pos] == u';'))
      ++S.Pos;
    SetToken(Token, u";");
    StatementEnded = true;
    return stkUnknown;
  }
  if (IsDigit(C)) {
    // Takes digits and points only: 1.5 is one number, while 12ab gives the number 12 and then the
    // word ab.
    while (S.Pos < N && (IsDigit(Text[S.Pos]) || Text[S.Pos] == u'.'))
      ++S.Pos;
    SetToken(Token, Text.mid(S.TokenStart, S.Pos - S.TokenStart));
    return stkNumber;
  }
  if (IsComparison(C)) {
    while (S.Pos < N && IsComparison(Text[S.Pos]))
      ++S.Pos;
    SetToken(Token, Text.mid(S.TokenStart, S.Pos - S.TokenStart));
    return stkPredicate;
  }
  // A word: everything up to a separator, quote, comment, ";" or ".".
  while (S.Pos < N) {
    if (const qsizetype Macro = MacroLength(Text, S.Pos)) {
      S.Pos += Macro;
      continue;
    }
    // The first character is taken without this test, so a call moves on by at least one character
    // and cannot return an empty word.
    if (S.Pos > S.TokenStart && EndsWord(Text, S.Pos, Dialect))
      break;
    ++S.Pos;
  }
  // A word before a point is a qualifier, whatever it spells, so it is not looked up as a keyword.
  if (S.Pos < N && Text[S.Pos] == u'.') {
    SetToken(Token, Text.mid(S.TokenStart, S.Pos - S.TokenStart));
    return stkTableName;
  }
  return Classify(S, Token, Section, Dialect, ReportedKind);
}

} // namespace JSqlScan

using JSqlScan::SameWord;

int NextStatementToken(QStringView Text, qsizetype &Position, QString &Token, int CurrentSection, TSQLDialect Dialect,
                       int &ReportedKind, bool &StatementEnded) {
  JSqlScan::TStatementScan S;
  S.Text = Text;
  // A position outside the text is brought to its nearest end. The scan state is new on each call,
  // so bracket depth is not carried between calls and only Position links them.
  S.Pos = qBound<qsizetype>(0, Position, Text.size());
  const int Kind = JSqlScan::ScanStatementToken(S, Token, CurrentSection, Dialect, ReportedKind, StatementEnded);
  Position = S.Pos;
  return Kind;
}

// SELECT gives sskOther here; Classify reports sskQuery for it on its own. UPDATE, INSERT and
// CREATE are recognised in all dialects, the describing statements in MySQL only.
int GetSQLStatementKind(const QString &Word, TSQLDialect Dialect) {
  // The first two blank-separated words, read in place.
  QStringView Rest(Word);
  auto NextWord = [&Rest]() {
    qsizetype I = 0;
    while (I < Rest.size() && Rest[I].isSpace())
      ++I;
    qsizetype J = I;
    while (J < Rest.size() && !Rest[J].isSpace())
      ++J;
    const QStringView W = Rest.mid(I, J - I);
    Rest = Rest.mid(J);
    return W;
  };
  const QStringView First = NextWord();
  if (First.isEmpty())
    return sskOther;
  if (SameWord(First, u"UPDATE") || SameWord(First, u"INSERT") || SameWord(First, u"CREATE"))
    return sskExecute;
  if (Dialect != sdMySQL)
    return sskOther;
  if (SameWord(First, u"DESC") || SameWord(First, u"DESCRIBE"))
    return sskMetaQuery;
  if (SameWord(First, u"SHOW")) {
    const QStringView Second = NextWord();
    if (SameWord(Second, u"TABLES") || SameWord(Second, u"PROCESSLIST"))
      return sskMetaQuery;
  }
  return sskOther;
}
