// Dialects, comment skipping, clause tokens and the SELECT splitter.

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"

using namespace JSqlScan;

namespace {

// One value shared by the whole program. The functions below that scan text take the dialect as an
// argument, so this setting reaches them only when a caller passes SQLDialect().
TSQLDialect GDialect = sdMySQL;


// A clause token without its leading blank.
QStringView Bare(const QString &Token) {
  // The result is a view into Token, so it must not be used after Token has been read into again.
  QStringView V(Token);
  return !V.isEmpty() && V[0] == u' ' ? V.mid(1) : V;
}

bool IsLineBreakToken(QStringView T) { return T.size() == 1 && IsLineBreak(T[0]); }

} // namespace

QString SQLDialectName(TSQLDialect Dialect) {
  static const char16_t *const Names[] = {u"MYSQL", u"POSTGRES SQL", u"INTERBASE", u"MSSQL",
                                          u"ORACLE", u"IBM DB2", u"Nieznany"};
  // Codes outside the enum take the last name, so the array is never indexed past its end: 9
  // becomes 6, "Nieznany".
  if (Dialect < 0 || Dialect > sdUnknown)
    Dialect = sdUnknown;
  return QString::fromUtf16(Names[Dialect]);
}

TSQLDialect SQLDialect() { return GDialect; }
void SetSQLDialect(TSQLDialect Dialect) { GDialect = Dialect; }

QString SQLTokenKindName(int Kind) {
  // The index is the kind's number, so the order has to follow TSQLTokenKind: kind 12, stkOrderBy,
  // gives "OrderBy...".
  static const char16_t *const Names[SQLTokenKindCount] = {
      u"?",           u"Nazwa tabeli", u"Nazwa pól",  u"ASC",         u"DESC",           u"Select...",
      u"From..",      u"Where...",     u"GroupBy...", u"Having...",   u"Union...",       u"Plan...",
      u"OrderBy...",  u"ForUpdate...", u"[K]",        u"Predicate...", u"Wartość",       u"IsNull...",
      u"IsNotNull...", u"Like...",     u"And...",     u"Or...",       u"Liczba",         u"Wszystkie pola",
      u"Komentarz",   u"Distinct..."};
  if (Kind < 0 || Kind >= SQLTokenKindCount)
    return QString();
  return QString::fromUtf16(Names[Kind]);
}

bool SkipSQLBlanksAndComments(QString &Text, TSQLDialect Dialect) {
  qsizetype Pos = 0;
  const bool Skipped = SkipBlanksAndComments(Text, Pos, Dialect);
  // The scan moves only Pos; the text is cut once at the end, however many comments were passed.
  Text.remove(0, Pos);
  return Skipped;
}

void ReadSQLClauseToken(QString &Text, const QString &Terminator, TSQLDialect Dialect, QString &Token, bool SkipComments) {
  qsizetype Pos = 0;
  ScanClauseToken(Text, Pos, Terminator, Dialect, Token, SkipComments);
  Text.remove(0, Pos);
}

bool SplitSelectStatement(const QString &Text, TSQLDialect Dialect, TSQLSelectParts &Parts) {
  // Clears what an earlier call left, since the parts are filled by appending.
  Parts = TSQLSelectParts();
  const QStringView T(Text);
  qsizetype Pos = 0;
  QString Token;

  // 1. The prefix: everything before a SELECT that starts a statement.
  bool AtStatementStart = true;
  bool Found = false;
  while (ScanClauseToken(T, Pos, {}, Dialect, Token, true)) {
    const QStringView Word = Bare(Token);
    // A bracketed text is one token, so "(SELECT 1) UNION (SELECT 2)" does not match here. Nor
    // does the SELECT in "INSERT INTO t SELECT a", because INSERT has already cleared the flag.
    if (AtStatementStart && SameWord(Word, u"SELECT")) {
      if (Token.size() > Word.size())
        Parts.Prefix += u' ';
      Found = true;
      break;
    }
    AppendSQL(Parts.Prefix, Token);
    // A line break leaves the flag alone, so in ";\r\nSELECT" the SELECT still starts a statement.
    if (Word == u";")
      AtStatementStart = true;
    else if (!IsLineBreakToken(Word))
      AtStatementStart = false;
  }
  if (!Found) {
    // Replaces the prefix built from tokens, which lacks the skipped comments, so the text is kept
    // exactly as given.
    Parts.Prefix = Text;
    return false;
  }
  Parts.HasSelect = true;

  // 2. The clauses, up to a ";" outside brackets. Parts follow in their join
  // order; a keyword of a part already passed stays a plain token, so joining
  // never reorders the statement.
  enum TPart { pSelect, pFrom, pWhere, pGroupBy, pHaving, pOrderBy, pLimit };
  // Indexed by TPart, so both lists must stay in the same order.
  QString *const PartText[] = {&Parts.SelectList, &Parts.From,    &Parts.Where, &Parts.GroupBy,
                               &Parts.Having,     &Parts.OrderBy, &Parts.Limit};
  TPart Part = pSelect;
  bool InUnion = false;
  bool KeywordAllowed = true;
  // Reads ahead for the "BY" of GROUP BY and ORDER BY (line breaks and comments
  // between them allowed); consumes it when found.
  auto TakeWord = [&](std::u16string_view Expected) {
    // Works on a copy of the position: when the word does not follow, Pos is untouched and the
    // main loop reads the same tokens again as plain text.
    qsizetype Ahead = Pos;
    QString Next;
    while (ScanClauseToken(T, Ahead, u";", Dialect, Next, true)) {
      if (IsLineBreakToken(Bare(Next)))
        continue;
      if (SameWord(Bare(Next), Expected)) {
        Pos = Ahead;
        return true;
      }
      break;
    }
    return false;
  };
  // Like TakeWord but never moves Pos, so the UPDATE of FOR UPDATE is still read by the main loop
  // and lands in Limit behind FOR.
  auto PeekWord = [&](std::u16string_view Expected) {
    qsizetype Ahead = Pos;
    QString Next;
    while (ScanClauseToken(T, Ahead, u";", Dialect, Next, true))
      if (!IsLineBreakToken(Bare(Next)))
        return SameWord(Bare(Next), Expected);
    return false;
  };
  // Switches to a later part; KeepKeyword puts the keyword token into it.
  auto SwitchTo = [&](TPart Target, bool KeepKeyword) {
    Part = Target;
    if (KeepKeyword)
      AppendSQL(*PartText[Part], Token);
  };
  while (ScanClauseToken(T, Pos, u";", Dialect, Token, true)) {
    const QStringView Word = Bare(Token);
    // Takes the verdict left by the previous token before setting the one for the next. In
    // "t.order" the "." makes "order" plain text.
    const bool Keyword = KeywordAllowed;
    // A name after ":" (parameter), "." (qualified name) or "@" (variable) is no keyword.
    KeywordAllowed = !(Word == u":" || Word == u"." || Word == u"@");
    if (Keyword) {
      // Tested outside the InUnion block because an ORDER BY outside brackets after a UNION sorts
      // the whole result, so it gets its own part.
      if (Part < pOrderBy && SameWord(Word, u"ORDER") && TakeWord(u"BY")) {
        SwitchTo(pOrderBy, false);
        continue;
      }
      // The test is <= so that a second UNION, met when Part is already pHaving, is handled here
      // too. From then on FROM, WHERE and the other keywords of the later SELECTs stay plain
      // tokens in Having.
      if (Part <= pHaving && (SameWord(Word, u"UNION") || SameWord(Word, u"INTERSECT") || SameWord(Word, u"EXCEPT"))) {
        SwitchTo(pHaving, true);
        InUnion = true;
        continue;
      }
      if (!InUnion) {
        if (Part < pFrom && SameWord(Word, u"FROM")) {
          SwitchTo(pFrom, false);
          continue;
        }
        if (Part < pWhere && SameWord(Word, u"WHERE")) {
          SwitchTo(pWhere, false);
          continue;
        }
        if (Part < pGroupBy && SameWord(Word, u"GROUP") && TakeWord(u"BY")) {
          SwitchTo(pGroupBy, false);
          continue;
        }
        if (Part < pHaving && SameWord(Word, u"HAVING")) {
          SwitchTo(pHaving, true);
          continue;
        }
        if (Part < pLimit && (SameWord(Word, u"LIMIT") || SameWord(Word, u"PROCEDURE") || SameWord(Word, u"LOCK") ||
                              (SameWord(Word, u"FOR") && PeekWord(u"UPDATE")))) {
          SwitchTo(pLimit, true);
          continue;
        }
      }
    }
    AppendSQL(*PartText[Part], Token);
  }

  // 3. The tail: from the ";" on, as it stands.
  Parts.Tail = Text.mid(Pos);
  return true;
}

QString JoinSelectStatement(const TSQLSelectParts &Parts) {
  const bool AnyPart = !Parts.SelectList.isEmpty() || !Parts.From.isEmpty() || !Parts.Where.isEmpty() ||
                       !Parts.GroupBy.isEmpty() || !Parts.Having.isEmpty() || !Parts.OrderBy.isEmpty() ||
                       !Parts.Limit.isEmpty();
  // HasSelect matters for a bare "SELECT", where every part is empty but the keyword must still be
  // written.
  if (!AnyPart && !Parts.HasSelect)
    return Parts.Prefix + Parts.Tail;
  QString R;
  // The 40 covers the keywords added below: 6 for SELECT, 6 for FROM, 7 for WHERE and 10 each for
  // GROUP BY and ORDER BY, blanks included, make 39.
  R.reserve(Parts.Prefix.size() + Parts.SelectList.size() + Parts.From.size() + Parts.Where.size() +
            Parts.GroupBy.size() + Parts.Having.size() + Parts.OrderBy.size() + Parts.Limit.size() +
            Parts.Tail.size() + 40);
  R += Parts.Prefix;
  R += u"SELECT";
  AppendSQL(R, Parts.SelectList);
  auto Clause = [&R](QStringView Keyword, const QString &Part) {
    if (!Part.isEmpty()) {
      AppendSQL(R, Keyword);
      AppendSQL(R, Part);
    }
  };
  Clause(u" FROM ", Parts.From);
  Clause(u" WHERE ", Parts.Where);
  Clause(u" GROUP BY ", Parts.GroupBy);
  // Added without a keyword, as for Limit, because the part already starts with its own HAVING or
  // UNION.
  AppendSQL(R, Parts.Having);
  Clause(u" ORDER BY ", Parts.OrderBy);
  AppendSQL(R, Parts.Limit);
  AppendSQL(R, Parts.Tail);
  return R;
}
