// The splicer: conditions added to or replacing a clause of a statement.

#include "framework/data/JSql.h"
#include "framework/data/JSqlAnalyser_p.h"

using namespace JSqlScan;

namespace {

// The unit's own dialect: the system always analyses MySQL text.
constexpr TSQLDialect FDialect = sdMySQL;


// This leans on the numeric order of the token kinds: FindClause ends a clause body at a kind in
// this range, so a new kind placed between stkSelect and stkForUpdate would end bodies too.
bool IsSection(int Kind) { return Kind >= stkSelect && Kind <= stkForUpdate; }

// True when the condition holds an OR, XOR or || outside brackets, so that
// joining it with AND would bind the AND to its last operand only.
bool HasTopLevelOr(QStringView Text) {
  qsizetype Pos = 0;
  int Depth = 0;
  bool AfterPoint = false;
  bool PrevBar = false;
  // ScanSQLToken gives || as two one-character delimiters. The end of the previous token shows
  // whether the two bars touch, so "a | | b" is not taken for an OR.
  qsizetype PrevEnd = -1;
  for (;;) {
    SkipBlanksAndComments(Text, Pos, FDialect);
    qsizetype Start;
    const int Type = ScanSQLToken(Text, Pos, Start);
    if (Type == sttNone)
      return false;
    const QStringView Token = Text.mid(Start, Pos - Start);
    if (Type == sttDelimiter) {
      const QChar C = Token[0];
      if (C == u'(' || C == u'[')
        ++Depth;
      else if (C == u')' || C == u']')
        --Depth;
      else if (C == u'|' && Depth == 0 && PrevBar && PrevEnd == Start)
        return true;
      PrevBar = C == u'|';
      AfterPoint = C == u'.';
    } else {
      // Quoted names come as sttQuoted and so never match. A word right after a point is a column,
      // as in t.or, and is passed over as well.
      if (Type == sttWord && Depth == 0 && !AfterPoint && (SameWord(Token, u"OR") || SameWord(Token, u"XOR")))
        return true;
      PrevBar = false;
      AfterPoint = false;
    }
    PrevEnd = Pos;
  }
}

// What the walk of a statement found for a clause set.
struct TClauseFound {
  qsizetype ClausePos = -1;
  qsizetype BodyStart = -1;
  qsizetype BodyEnd = -1;
  qsizetype BodyFirstToken = -1; // first and end of last non-comment token of the body
  qsizetype BodyLastTokenEnd = -1;
  bool Keyword = false;          // ClausePos is a keyword, not the end of the statement
};

// Walks the statement once and stops after the first clause of the set. The body runs to the next
// section keyword or LIMIT outside brackets, or to the end of the statement. When no keyword
// matches and the set holds stkEnd, ClausePos is where a new clause belongs; without stkEnd it
// stays -1.
TClauseFound FindClause(QStringView Text, TSQLClauseSet Clauses) {
  TClauseFound F;
  TStatementScan S;
  S.Text = Text;
  int Section = 0;
  bool InBody = false;
  qsizetype TrailingComment = -1; // first comment after the last real token
  qsizetype LimitPos = -1;        // LIMIT outside brackets, or the comment before it
  qsizetype Stop = Text.size();
  QString Token;
  for (;;) {
    int Reported;
    bool Ended;
    const int Kind = ScanStatementToken(S, Token, Section, FDialect, Reported, Ended);
    if (Kind == stkEnd || Ended) {
      Stop = S.TokenStart;
      break;
    }
    if (Kind == stkComment) {
      // Only the first comment of a run is kept, and the next real token clears it. Text is thus
      // inserted before trailing comments; after a line comment it would become part of that
      // comment.
      if (TrailingComment < 0)
        TrailingComment = S.TokenStart;
      continue;
    }
    const qsizetype LastTrailing = TrailingComment;
    TrailingComment = -1;
    const bool Top = S.TokenDepth == 0;
    // LIMIT has no kind of its own: the walker reports it as a table name in the FROM section and
    // as a field name elsewhere, so both kinds are tested along with the word.
    const bool Limit = Top && !S.Qualified && (Kind == stkFieldName || Kind == stkTableName) && SameWord(Token, u"LIMIT");
    // The section is handed back to the walker on the next call, because the kind of a word
    // depends on it. Keywords in a subquery are deeper than the top level and leave it alone.
    if (Top && IsSection(Kind))
      Section = Kind;
    if (InBody) {
      if (Top && (IsSection(Kind) || Limit)) {
        F.BodyEnd = LastTrailing >= 0 ? LastTrailing : S.TokenStart;
        return F;
      }
      if (F.BodyFirstToken < 0)
        F.BodyFirstToken = S.TokenStart;
      F.BodyLastTokenEnd = S.Pos;
      continue;
    }
    // A new clause must stand before LIMIT. In "SELECT a FROM t LIMIT 5" the place found for it is
    // 16, the start of LIMIT, and not 23, the end of the text.
    if (Limit && LimitPos < 0)
      LimitPos = LastTrailing >= 0 ? LastTrailing : S.TokenStart;
    // Kinds of 32 and above are kept out before a bit is made from the kind.
    if (Top && Kind < 32 && (Clauses & SQLClauseBit(Kind))) {
      F.ClausePos = S.TokenStart;
      F.BodyStart = S.Pos;
      F.Keyword = true;
      InBody = true;
    }
  }
  // The place of a clause at the end of the statement.
  const qsizetype End = LimitPos >= 0 ? LimitPos : TrailingComment >= 0 ? TrailingComment : Stop;
  if (InBody)
    F.BodyEnd = qMax(F.BodyStart, TrailingComment >= 0 ? TrailingComment : Stop);
  else if (Clauses & SQLClauseBit(stkEnd))
    F.ClausePos = End;
  return F;
}

// Gives a pointer into P, so a change made through it shows up when JoinSelectStatement builds the
// text. The result is null for a clause other than these four.
QString *ClausePart(TSQLSelectParts &P, TSQLTokenKind Clause) {
  switch (Clause) {
  case stkWhere: return &P.Where;
  case stkGroupBy: return &P.GroupBy;
  case stkHaving: return &P.Having;
  case stkOrderBy: return &P.OrderBy;
  default: return nullptr;
  }
}

// False when the text holds no SELECT to splice into.
bool SpliceSelect(const QString &Text, const QString &Condition, TSQLTokenKind Clause, TSQLJoiner Joiner, bool Replace,
                  QString &Out) {
  // Set before any early return, so Out holds the unchanged text when there is no SELECT.
  // ReplaceSQLClause ignores the result and depends on this.
  Out = Text;
  // Adding nothing leaves the text exactly as it was, with no split and join. A replacement goes
  // on, since there an empty condition means removing the clause.
  if (!Replace && Condition.isEmpty())
    return true;
  TSQLSelectParts P;
  if (!SplitSelectStatement(Text, FDialect, P))
    return false;
  QString *Part = ClausePart(P, Clause);
  if (!Part) {
    Out = JoinSelectStatement(P);
    return true;
  }
  if (Replace)
    Part->clear();
  Part->replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  if (!Condition.isEmpty()) {
    // An empty HAVING part needs its keyword written with the condition, while the other parts
    // hold their body only.
    if (Part->isEmpty()) {
      *Part = (Clause == stkHaving ? SQLClauseHeader(stkHaving) + u' ' : QString()) + Condition + u' ';
    } else {
      QString Added = Condition;
      // AND binds tighter than OR, so a side with an OR outside brackets is bracketed first.
      // Adding c=3 to the part "a=1 OR b=2" gives "(a=1 OR b=2) AND c=3"; without the brackets the
      // new condition would limit b=2 only.
      if (Joiner == sjAnd) {
        if (HasTopLevelOr(Added))
          Added = u'(' + Added + u')';
        // The HAVING part carries its keyword; a UNION in it is left alone.
        qsizetype BodyAt = 0;
        if (Clause == stkHaving) {
          const QString Bare = Part->trimmed();
          // The 6 is the length of HAVING. For the part " HAVING a OR b" BodyAt is 1 + 6 = 7, so
          // the bracket opens after the keyword. The -1 for a part that starts otherwise turns the
          // bracketing off.
          BodyAt = Bare.startsWith(QStringLiteral("HAVING"), Qt::CaseInsensitive) ? Part->indexOf(Bare) + 6 : -1;
        }
        if (BodyAt >= 0 && HasTopLevelOr(QStringView(*Part).mid(BodyAt)))
          *Part = Part->left(BodyAt) + QStringLiteral(" (") + Part->mid(BodyAt).trimmed() + u')';
      }
      // AppendSQL is used instead of + because a part ending in two minus signs would turn into a
      // comment once a blank followed it.
      AppendSQL(*Part, u' ' + SQLJoinerText(Joiner) + Added + u' ');
    }
  }
  Out = JoinSelectStatement(P);
  return true;
}

// The first token, line breaks passed over, is the word SELECT.
bool StartsWithSelectWord(const QString &Text) {
  // Comments are not passed over here, so a text that opens with a comment or a bracket gives
  // false and AddSQLClauseCondition edits it in place instead.
  qsizetype Pos = 0;
  for (;;) {
    qsizetype Start;
    const int Type = ScanSQLToken(Text, Pos, Start);
    if (Type == sttDelimiter && IsLineBreak(Text[Start]))
      continue;
    return Type == sttWord && SameWord(QStringView(Text).mid(Start, Pos - Start), u"SELECT");
  }
}

} // namespace

// The empty result for other kinds is a signal too: AddSQLClauseCondition then returns its text
// unchanged.
QString SQLClauseHeader(TSQLTokenKind Clause) {
  switch (Clause) {
  case stkWhere: return QStringLiteral("\r\nWHERE \r\n");
  case stkGroupBy: return QStringLiteral("\r\nGROUP BY \r\n");
  case stkHaving: return QStringLiteral("\r\nHAVING \r\n");
  case stkOrderBy: return QStringLiteral("\r\nORDER BY \r\n");
  default: return QString();
  }
}

// The clauses that may stand after the given one in a SELECT. The stkEnd bit makes FindClause fall
// back to the end of the statement, so a search with a set that is not empty always yields a
// position.
TSQLClauseSet SQLClauseFollowers(TSQLTokenKind Clause) {
  const TSQLClauseSet End = SQLClauseBit(stkEnd);
  switch (Clause) {
  case stkWhere: return SQLClauseBit(stkGroupBy) | SQLClauseBit(stkHaving) | SQLClauseBit(stkOrderBy) | End;
  case stkGroupBy: return SQLClauseBit(stkHaving) | SQLClauseBit(stkOrderBy) | End;
  case stkHaving: return SQLClauseBit(stkOrderBy) | End;
  case stkOrderBy: return End;
  default: return 0;
  }
}

// A text starting with SELECT is split into parts and joined again. Other texts, such as an UPDATE
// or DELETE, are edited in place and keep the rest of their characters. There the new condition
// goes in front: c=3 added to "WHERE a=1 OR b=2" gives "WHERE c=3 AND (a=1 OR b=2)".
QString AddSQLClauseCondition(const QString &Text, const QString &Condition, TSQLTokenKind Clause, TSQLJoiner Joiner) {
  QString Out;
  if (StartsWithSelectWord(Text) && SpliceSelect(Text, Condition, Clause, Joiner, false, Out))
    return Out;
  if (Condition.isEmpty() || SQLClauseHeader(Clause).isEmpty())
    return Text;
  const TClauseFound F = FindClause(Text, SQLClauseBit(Clause));
  if (F.Keyword && F.BodyFirstToken >= 0) {
    QString Added = Condition;
    bool BracketBody = false;
    if (Joiner == sjAnd) {
      if (HasTopLevelOr(Added))
        Added = u'(' + Added + u')';
      // The range stops at the last real token, so the closing bracket is not put behind a line
      // comment, where it would be lost.
      BracketBody = HasTopLevelOr(QStringView(Text).mid(F.BodyStart, F.BodyLastTokenEnd - F.BodyStart));
    }
    const QString Inserted = u' ' + Added + SQLJoinerText(Joiner) + u' ';
    if (!BracketBody)
      return QString(Text).insert(F.BodyStart, Inserted);
    // The walker passes over brackets, so the first or last token may lie inside one. The text
    // still balances: for "x OR (y)" the new closing bracket lands before the old one, which reads
    // the same as after it.
    return Text.left(F.BodyStart) + Inserted + Text.mid(F.BodyStart, F.BodyFirstToken - F.BodyStart) + u'(' +
           Text.mid(F.BodyFirstToken, F.BodyLastTokenEnd - F.BodyFirstToken) + u')' + Text.mid(F.BodyLastTokenEnd);
  }
  // The clause is missing, so it is written with its header before the first clause that must
  // follow it. In "DELETE FROM t ORDER BY a" a new WHERE lands before ORDER BY.
  const TClauseFound Next = FindClause(Text, SQLClauseFollowers(Clause));
  return QString(Text).insert(Next.ClausePos, SQLClauseHeader(Clause) + u' ' + Condition + u' ');
}

QString AddSQLCondition(const QString &Text, const QString &Condition, TSQLJoiner Joiner) {
  return AddSQLClauseCondition(Text, Condition, stkWhere, Joiner);
}

QString ReplaceSQLClause(const QString &Text, const QString &Condition, TSQLTokenKind Clause) {
  QString Out;
  // Replace clears the old part first, so the joiner passed here has no effect. An empty condition
  // removes the clause.
  SpliceSelect(Text, Condition, Clause, sjAnd, true, Out);
  return Out;
}

QString ReplaceSQLWhere(const QString &Text, const QString &Condition) {
  return ReplaceSQLClause(Text, Condition, stkWhere);
}

QString GetWherePart(const QString &Text) {
  TSQLSelectParts P;
  SplitSelectStatement(Text, FDialect, P);
  return P.Where;
}

// With stkEnd in the set the result is also true when just the end was found. Body is then empty
// and BodyStart is -1, so callers must tell that case from a real clause.
bool FindSQLClause(const QString &Text, TSQLClauseSet Clauses, qsizetype &ClausePos, QString &Body,
                   qsizetype &BodyStart) {
  const TClauseFound F = FindClause(Text, Clauses);
  ClausePos = F.ClausePos;
  BodyStart = F.BodyStart;
  Body = F.Keyword ? Text.mid(F.BodyStart, F.BodyEnd - F.BodyStart) : QString();
  return ClausePos >= 0;
}

// ---------------------------------------------------------------------------
// Table name

namespace {

// A name token without its quotes: `a``b` is a`b, "a""b" is a"b.
QString UnquotedName(const QString &Token) {
  if (Token.isEmpty())
    return Token;
  const QChar Q = Token.front();
  if (Q != u'`' && Q != u'"' && Q != u'\'')
    return Token;
  QString Body = UnquoteToken(Token);
  Body.replace(QString(2, Q), QString(Q));
  return Body;
}

} // namespace

// Reads with the dialect given by SQLDialect(), not with FDialect as the splicing does. Only the
// first name after FROM is returned, without quotes or alias: "FROM db.`my t` x" gives "db.my t".
QString GetTableNameFromSQL(const QString &Text) {
  TSQLSelectParts Parts;
  QString Rest;
  if (SplitSelectStatement(Text, SQLDialect(), Parts)) {
    Rest = Parts.From;
  } else {
    // Any other statement: after its first FROM word.
    QString Scan = Text;
    QString Token;
    while (true) {
      SkipSQLBlanksAndComments(Scan, SQLDialect());
      if (ReadSQLToken(Scan, Token) == sttNone)
        return QString();
      // Brackets are not tracked, so a FROM inside them counts as well. A quoted `FROM` keeps its
      // quotes in the token and does not match.
      if (Token.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0)
        break;
    }
    Rest = Scan;
  }
  QString Name;
  QString Token;
  // Blanks, line breaks and comments before the name.
  for (qsizetype Before = -1; Before != Rest.size();) {
    // Removing line breaks may bring another comment to the front, so the passes repeat until one
    // leaves the size unchanged.
    Before = Rest.size();
    SkipSQLBlanksAndComments(Rest, SQLDialect());
    while (!Rest.isEmpty() && Rest.front().isSpace())
      Rest.remove(0, 1);
  }
  int Type = ReadSQLToken(Rest, Token);
  while (true) {
    // A name starting with a digit, such as 2024_log, comes as sttNumber and is accepted. A
    // subquery starts with a bracket and gives an empty result, as does a qualifier with nothing
    // after its point.
    if (Type != sttWord && Type != sttQuoted && Type != sttNumber)
      return Name.isEmpty() || Name.endsWith(u'.') ? QString() : Name;
    Name += UnquotedName(Token);
    // A qualifier goes on only with a "." right after the name.
    if (Rest.isEmpty() || Rest.front() != u'.')
      return Name;
    ReadSQLToken(Rest, Token);
    Name += u'.';
    Type = ReadSQLToken(Rest, Token);
  }
}

// A second SELECT word is enough, at whatever depth, so a UNION of two plain selects counts as
// nested too. The word inside quotes or comments does not count.
bool HasNestedSelect(const QString &Text) {
  const QStringView T(Text);
  qsizetype Pos = 0;
  int Selects = 0;
  for (;;) {
    SkipBlanksAndComments(T, Pos, FDialect);
    qsizetype Start;
    const int Type = ScanSQLToken(T, Pos, Start);
    if (Type == sttNone)
      return false;
    if (Type == sttWord && SameWord(T.mid(Start, Pos - Start), u"SELECT") && ++Selects > 1)
      return true;
  }
}
