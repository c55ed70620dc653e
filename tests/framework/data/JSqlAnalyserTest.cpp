// Tokenizer, comment skipping, clause tokens, SELECT split/join,
// statement kinds and the script walker.

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlCases.h"

#include "platform/rtl/AnsiCodePage.h"

#include <vector>

namespace {

// The token types are written as plain numbers. The rows use 0 for the end of the text, 1 for a
// delimiter, 2 for a token starting with a digit, 3 for a word and 4 for quoted text.
struct TTok {
  int Type;
  QString Text;
  friend bool operator==(const TTok &A, const TTok &B) { return A.Type == B.Type && A.Text == B.Text; }
  friend void PrintTo(const TTok &T, std::ostream *Os) { *Os << T.Type << ":\"" << T.Text.toStdString() << '"'; }
};

// Takes the text by value because ReadSQLToken removes each token from the front of the string it
// gets. The end token is stored too, so each expected row closes with a 0 entry.
std::vector<TTok> ReadAll(QString Text) {
  std::vector<TTok> R;
  // The bound keeps a tokenizer that stops consuming its input from looping forever; the list then
  // differs from the expected row and the test fails.
  for (int Guard = 0; Guard < 1000; ++Guard) {
    QString Token;
    const int Type = ReadSQLToken(Text, Token);
    R.push_back({Type, Token});
    if (Type == sttNone)
      break;
  }
  return R;
}

TEST(ReadSQLToken, TokenSequences) {
  // A backslash escapes inside single quotes but not inside backquotes, where the next backquote
  // closes the name. A hash, letters and a hash make one word, while a lone hash is a delimiter.
  // CR and LF come out as tokens of their own, but tabs and no-break spaces only separate. An
  // unterminated quote runs to the end of the text, semicolon included.
  const struct {
    QString In;
    std::vector<TTok> Tokens;
  } Cases[] = {
      {u"  SELECT a,b FROM t"_qs,
       {{3, u"SELECT"_qs}, {3, u"a"_qs}, {1, u","_qs}, {3, u"b"_qs}, {3, u"FROM"_qs}, {3, u"t"_qs}, {0, {}}}},
      {u"'it\\'s' x"_qs, {{4, u"'it\\'s'"_qs}, {3, u"x"_qs}, {0, {}}}},
      {u"'a\\\\' b"_qs, {{4, u"'a\\\\'"_qs}, {3, u"b"_qs}, {0, {}}}},
      {u"'it''s'+\"q\"\"\""_qs, {{4, u"'it''s'"_qs}, {1, u"+"_qs}, {4, u"\"q\"\"\""_qs}, {0, {}}}},
      {u"`order` by `a\\`"_qs, {{4, u"`order`"_qs}, {3, u"by"_qs}, {4, u"`a\\`"_qs}, {0, {}}}},
      {u"#B#=1 # x"_qs, {{3, u"#B#"_qs}, {1, u"="_qs}, {2, u"1"_qs}, {1, u"#"_qs}, {3, u"x"_qs}, {0, {}}}},
      {u"12abc.5"_qs, {{2, u"12abc"_qs}, {1, u"."_qs}, {2, u"5"_qs}, {0, {}}}},
      {u"\r\nx\ty"_qs, {{1, u"\r"_qs}, {1, u"\n"_qs}, {3, u"x"_qs}, {3, u"y"_qs}, {0, {}}}},
      {u"'unterminated ; x"_qs, {{4, u"'unterminated ; x"_qs}, {0, {}}}},
      {u"zażółć<=:p"_qs, {{3, u"zażółć"_qs}, {1, u"<"_qs}, {1, u"="_qs}, {1, u":"_qs}, {3, u"p"_qs}, {0, {}}}},
      {u"a\u00a0b"_qs, {{3, u"a"_qs}, {3, u"b"_qs}, {0, {}}}},
      {QString(), {{0, {}}}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.In.toStdString());
    EXPECT_EQ(ReadAll(C.In), C.Tokens);
  }
}

TEST(ReadSQLToken, RemovesWhatItReadAndPutsBack) {
  QString Text = u"  \r\n\r\n name rest"_qs;
  QString Token;
  EXPECT_EQ(ReadSQLTokenSkipLineBreaks(Text, Token), sttWord);
  EXPECT_EQ(Token, u"name"_qs);
  EXPECT_EQ(Text, u" rest"_qs);
  // Only the token itself is put back. The blanks and line breaks skipped before it are lost, so
  // the text becomes "name rest" without its old start.
  PrependToken(Text, Token);
  EXPECT_EQ(Text, u"name rest"_qs);
  // One quote is taken from each end where it is present: an unterminated literal loses just its
  // opening quote, a lone quote gives an empty text, and an unquoted word stays as it is.
  for (const auto &[In, Out] : std::vector<std::pair<QString, QString>>{
           {u"'abc'"_qs, u"abc"_qs}, {u"'abc"_qs, u"abc"_qs}, {u"\"a\""_qs, u"a"_qs}, {u"`x`"_qs, u"x"_qs},
           {u"abc"_qs, u"abc"_qs}, {u"'"_qs, QString()}, {QString(), QString()}})
    EXPECT_EQ(UnquoteToken(In), Out) << In.toStdString();
}

TEST(ReadSQLToken, EveryCp1250CharacterIsDelimiterQuoteBlankOrWordCharacter) {
  // The backquote and the backslash count as delimiters here, although ReadSQLToken reads a
  // backquoted name as one quoted token.
  const QString Delimiters = u" .:;,+-<>/*%^=()[]|&~@#$\\`{}!?\r\n"_qs;
  // Goes through the byte values 1 to 255 and converts each to the character it stands for in the
  // code page; zero is left out.
  for (int B = 1; B < 256; ++B) {
    const char Byte = char(B);
    const QString C = AnsiToWide(&Byte, 1);
    SCOPED_TRACE(B);
    EXPECT_EQ(IsSQLDelimiter(C[0]), Delimiters.contains(C[0]));
    EXPECT_EQ(IsQuoteChar(C[0]), C == u"'" || C == u"\"");
    // These characters end a word or only separate words, so the check below does not hold for
    // them.
    if (IsSQLDelimiter(C[0]) || IsQuoteChar(C[0]) || C == u"\t" || C == u"\v" || C == u"\f" || C == u"\u00a0")
      continue;
    // Any other character continues a word.
    QString Text = u"a"_qs + C + u"b c"_qs;
    QString Token;
    // With x as the character the text is "axb c": the word must run across it and stop at the
    // blank, giving "axb".
    EXPECT_EQ(ReadSQLToken(Text, Token), sttWord);
    EXPECT_EQ(Token, u"a"_qs + C + u"b"_qs);
  }
}

TEST(SkipSQLBlanksAndComments, CommentsByDialect) {
  // Dialect 0 needs a blank or the end of the text after two minus signs, so "--x" stays, and its
  // line comments end at LF, not at CR. Dialect 1 needs no blank and stops at CR too, but does not
  // know the hash. Dialect 2 takes two slashes instead. An open block comment swallows the rest of
  // the text.
  const struct {
    int Dialect;
    QString In, Rest;
    bool Skipped;
  } Cases[] = {
      {0, u"# c\r\nSELECT"_qs, u"SELECT"_qs, true},
      {0, u"-- c\nX"_qs, u"X"_qs, true},
      {0, u"--\tc\nX"_qs, u"X"_qs, true},
      {0, u"--"_qs, QString(), true},
      {0, u"--x\nX"_qs, u"--x\nX"_qs, false},
      {0, u"-- a\rDROP\nX"_qs, u"X"_qs, true}, // the server ends line comments at LF only
      {0, u" /* a */ /* b */\tX"_qs, u"X"_qs, true},
      {0, u"/* open ; X"_qs, QString(), true},
      {0, u"#B# rest"_qs, u"#B# rest"_qs, false},
      {0, u"## x\nY"_qs, u"Y"_qs, true},
      {0, u"// c\nX"_qs, u"// c\nX"_qs, false},
      {0, u"  \t x"_qs, u"x"_qs, true},
      {0, u"x"_qs, u"x"_qs, false},
      {1, u"-- c\nX"_qs, u"X"_qs, true},
      {1, u"--c\rX"_qs, u"X"_qs, true},
      {1, u"# c\nX"_qs, u"# c\nX"_qs, false},
      {1, u"/**/X"_qs, u"X"_qs, true},
      {2, u"// c\nX"_qs, u"X"_qs, true},
      {2, u"-- c\nX"_qs, u"-- c\nX"_qs, false},
      {3, u"/* c */X"_qs, u"/* c */X"_qs, false},
      {6, u" # c"_qs, u"# c"_qs, true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Dialect) + " " + C.In.toStdString());
    QString Text = C.In;
    // The result is true as soon as anything was removed, even blanks alone. In dialect 6, " # c"
    // gives true although the hash and its text stay.
    EXPECT_EQ(SkipSQLBlanksAndComments(Text, TSQLDialect(C.Dialect)), C.Skipped);
    EXPECT_EQ(Text, C.Rest);
  }
}

TEST(ReadSQLClauseToken, BracketedExpressionsAreOneToken) {
  const struct {
    QString In;
    bool SkipComments;
    std::vector<QString> Tokens;
  } Cases[] = {
      {u" f(a, (b)) z"_qs, true, {u" f"_qs, u"(a, (b))"_qs, u" z"_qs}},
      {u"(SELECT a FROM t)x"_qs, true, {u"(SELECT a FROM t)"_qs, u"x"_qs}},
      {u"a /* ) */ b"_qs, true, {u"a"_qs, u" b"_qs}},
      {u"(a /* ) */ b)"_qs, true, {u"(a b)"_qs}},
      {u"(a /* ) */ b)"_qs, false, {u"(a /* ) */ b)"_qs}},
      {u"a# c\nb"_qs, true, {u"a"_qs, u" b"_qs}},
      {u"[x (y] )"_qs, true, {u"[x (y] )"_qs}},
      {u"(open"_qs, true, {u"(open"_qs}},
      {u"a ;b"_qs, true, {u"a"_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.In.toStdString());
    QString Text = C.In;
    std::vector<QString> Got;
    for (int Guard = 0; Guard < 100; ++Guard) {
      QString Token;
      ReadSQLClauseToken(Text, u";"_qs, sdMySQL, Token, C.SkipComments);
      // An empty token means either the end of the text or the stop character, which is why "a ;b"
      // yields only "a".
      if (Token.isEmpty())
        break;
      Got.push_back(Token);
    }
    EXPECT_EQ(Got, C.Tokens);
  }
  QString Text = u";x"_qs;
  // The old value shows that the token is cleared at a stop character. The semicolon itself has to
  // remain in the text for the caller.
  QString Token = u"old"_qs;
  ReadSQLClauseToken(Text, u";"_qs, sdMySQL, Token, true);
  EXPECT_EQ(Token, QString());
  EXPECT_EQ(Text, u";x"_qs);
}

TEST(SplitSelectStatement, PartsAndJoin) {
  for (const TSplitCase &C : SplitCases()) {
    SCOPED_TRACE(C.Name);
    TSQLSelectParts P;
    // A statement without SELECT gives false but still fills the parts: the whole text lands in
    // Prefix, so the join below returns it unchanged.
    EXPECT_EQ(SplitSelectStatement(C.In, sdMySQL, P), C.Found);
    EXPECT_EQ(P.Prefix, C.Parts.Prefix);
    EXPECT_EQ(P.SelectList, C.Parts.SelectList);
    EXPECT_EQ(P.From, C.Parts.From);
    EXPECT_EQ(P.Where, C.Parts.Where);
    EXPECT_EQ(P.GroupBy, C.Parts.GroupBy);
    EXPECT_EQ(P.Having, C.Parts.Having);
    EXPECT_EQ(P.OrderBy, C.Parts.OrderBy);
    EXPECT_EQ(P.Limit, C.Parts.Limit);
    EXPECT_EQ(P.Tail, C.Parts.Tail);
    // The joined text is not always the input. Parts keep their leading blank and the join adds
    // its own after the keyword, so "FROM t" comes back as "FROM  t" with two blanks.
    EXPECT_EQ(JoinSelectStatement(P), C.Joined);
  }
}

TEST(JoinSelectStatement, EmptyPartsAddNothing) {
  TSQLSelectParts P;
  P.Prefix = u"/*p*/ "_qs;
  P.Tail = u";x"_qs;
  EXPECT_EQ(JoinSelectStatement(P), u"/*p*/ ;x"_qs);
  // The select list brings its own leading blank and Limit brings its own keyword; the join
  // supplies only the word SELECT here. The missing FROM leaves no gap.
  P.SelectList = u" 1"_qs;
  P.Limit = u" LIMIT 1"_qs;
  EXPECT_EQ(JoinSelectStatement(P), u"/*p*/ SELECT 1 LIMIT 1;x"_qs);
}

TEST(GetSQLStatementKind, ByFirstWord) {
  // Letter case does not matter. SHOW needs its second word to count as kind 2, with any number of
  // blanks between: SHOW TABLES and SHOW PROCESSLIST do, SHOW alone and SHOW DATABASES give 3.
  // DESC is kind 2 in dialect 0 but 3 in dialect 1.
  const struct {
    QString Word;
    int Dialect, Kind;
  } Cases[] = {
      {QString(), 0, 3},        {u"UPDATE"_qs, 0, 1},       {u"insert"_qs, 0, 1},
      {u"Create"_qs, 0, 1},     {u"DESC"_qs, 0, 2},         {u"describe"_qs, 0, 2},
      {u"SHOW TABLES"_qs, 0, 2}, {u"show  processlist"_qs, 0, 2}, {u"SHOW DATABASES"_qs, 0, 3},
      {u"SHOW"_qs, 0, 3},       {u"SELECT"_qs, 0, 3},       {u"DELETE"_qs, 0, 3},
      {u"DESC"_qs, 1, 3},       {u"update"_qs, 4, 1},       {u"SHOW TABLES"_qs, 2, 3},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(GetSQLStatementKind(C.Word, TSQLDialect(C.Dialect)), C.Kind) << C.Word.toStdString() << " " << C.Dialect;
}

TEST(SQLAnalyserNames, DialectsAndTokenKinds) {
  EXPECT_EQ(SQLDialect(), sdMySQL);
  EXPECT_EQ(SQLDialectName(sdMySQL), u"MYSQL"_qs);
  EXPECT_EQ(SQLDialectName(sdPostgres), u"POSTGRES SQL"_qs);
  EXPECT_EQ(SQLDialectName(sdDB2), u"IBM DB2"_qs);
  EXPECT_EQ(SQLDialectName(sdUnknown), u"Nieznany"_qs);
  // A number outside the named dialects gets the same name as sdUnknown.
  EXPECT_EQ(SQLDialectName(TSQLDialect(42)), u"Nieznany"_qs);
  EXPECT_EQ(SQLTokenKindName(0), u"?"_qs);
  EXPECT_EQ(SQLTokenKindName(2), u"Nazwa pól"_qs);
  EXPECT_EQ(SQLTokenKindName(14), u"[K]"_qs);
  EXPECT_EQ(SQLTokenKindName(16), u"Wartość"_qs);
  EXPECT_EQ(SQLTokenKindName(25), u"Distinct..."_qs);
  // 25 is the last kind with a name; the next number gives an empty text and not the question mark
  // of kind 0.
  EXPECT_EQ(SQLTokenKindName(26), QString());
}

// One step of NextStatementToken: the kind it returns, the token text, and the statement kind it
// reports through its out parameter.
struct TStmtTok {
  int Kind;
  QString Token;
  // The rows leave this out where 3 is expected. Other values stand at the words that decide a
  // statement: 0 at SELECT, 1 at UPDATE or INSERT, 2 at SHOW TABLES.
  int Reported = 3;
  friend bool operator==(const TStmtTok &A, const TStmtTok &B) {
    return A.Kind == B.Kind && A.Token == B.Token && A.Reported == B.Reported;
  }
  friend void PrintTo(const TStmtTok &T, std::ostream *Os) {
    *Os << T.Kind << ":\"" << T.Token.toStdString() << "\"/" << T.Reported;
  }
};

// Walks a script the way the script splitter does: the section is the last
// section kind seen in the statement.
std::vector<TStmtTok> Walk(const QString &Text) {
  std::vector<TStmtTok> R;
  qsizetype Pos = 0;
  int Section = 0;
  for (int Guard = 0; Guard < 1000; ++Guard) {
    QString Token;
    // Neither this nor Ended gets a starting value, so NextStatementToken has to set both on each
    // call before they are read below.
    int Reported;
    bool Ended;
    const qsizetype Before = Pos;
    const int Kind = NextStatementToken(Text, Pos, Token, Section, sdMySQL, Reported, Ended);
    R.push_back({Kind, Token, Reported});
    // The end token is stored first, so each expected row closes with kind 14. Leaving before the
    // progress check matters, because at the end of the text the position need not move.
    if (Kind == stkEnd)
      break;
    EXPECT_GT(Pos, Before) << "no progress";
    // Relies on the section kinds being consecutive in the enum, from SELECT (5) to FOR UPDATE
    // (13). A new kind placed between them would be taken for a section.
    if (Kind >= stkSelect && Kind <= stkForUpdate)
      Section = Kind;
    // Without the reset, the first words of the next statement would be read under the last
    // section of the one before.
    if (Ended)
      Section = 0;
  }
  return R;
}

TEST(NextStatementToken, TokenKinds) {
  // The section and the dot decide what a name is: t1 after FROM is kind 1, a after SELECT is kind
  // 2, and t.b gives t as 1 and b as 2. Quoted values lose their outer quotes but keep
  // backslashes. A run of semicolons with blanks or line breaks between is one token. An operator
  // is split off only when it stands apart: "a<=b" stays whole, "c <= d" gives three tokens.
  const struct {
    QString In;
    std::vector<TStmtTok> Tokens;
  } Cases[] = {
      {u"SELECT a, t.b FROM t1 WHERE x = 'v' AND y IS NOT NULL ORDER BY a DESC;"_qs,
       {{5, u"SELECT"_qs, 0}, {2, u"a"_qs, 3}, {1, u"t"_qs}, {2, u"b"_qs}, {6, u"FROM"_qs}, {1, u"t1"_qs},
        {7, u"WHERE"_qs}, {2, u"x"_qs}, {15, u"="_qs}, {16, u"v"_qs}, {20, u"AND"_qs}, {2, u"y"_qs},
        {18, u"IS NOT NULL"_qs}, {12, u"ORDER BY"_qs}, {2, u"a"_qs}, {4, u"DESC"_qs}, {0, u";"_qs}, {14, {}}}},
      {u"SELECT DISTINCT * FROM t WHERE c IS NULL OR d LIKE 'x%' GROUP\n BY e HAVING f <> 1.5 FOR UPDATE"_qs,
       {{5, u"SELECT"_qs, 0}, {25, u"DISTINCT"_qs}, {23, u"*"_qs}, {6, u"FROM"_qs}, {1, u"t"_qs}, {7, u"WHERE"_qs},
        {2, u"c"_qs}, {17, u"IS NULL"_qs}, {21, u"OR"_qs}, {2, u"d"_qs}, {19, u"LIKE"_qs}, {16, u"x%"_qs},
        {8, u"GROUP BY"_qs}, {2, u"e"_qs}, {9, u"HAVING"_qs}, {2, u"f"_qs}, {15, u"<>"_qs}, {22, u"1.5"_qs},
        {13, u"FOR UPDATE"_qs}, {14, {}}}},
      // A backslash escapes the quote: one statement.
      {u"UPDATE t SET a='x\\'; DELETE FROM t; #' WHERE id=5;"_qs,
       {{2, u"UPDATE"_qs, 1}, {2, u"t"_qs}, {2, u"SET"_qs}, {2, u"a="_qs}, {16, u"x\\'; DELETE FROM t; #"_qs},
        {7, u"WHERE"_qs}, {2, u"id=5"_qs}, {0, u";"_qs}, {14, {}}}},
      // A ";" in a comment ends nothing; "--" without a blank is text.
      {u"UPDATE t SET a=1 -- fix; old\nWHERE b=a--1;"_qs,
       {{2, u"UPDATE"_qs, 1}, {2, u"t"_qs}, {2, u"SET"_qs}, {2, u"a=1"_qs}, {24, u"-- fix; old\n"_qs},
        {7, u"WHERE"_qs}, {2, u"b=a--1"_qs}, {0, u";"_qs}, {14, {}}}},
      {u"#x# ; # c;\n/* ; */ SELECT 1"_qs,
       {{2, u"#x#"_qs}, {0, u";"_qs}, {24, u"# c;\n"_qs}, {24, u"/* ; */"_qs}, {5, u"SELECT"_qs, 0},
        {22, u"1"_qs}, {14, {}}}},
      {u"SHOW TABLES; show databases"_qs,
       {{2, u"SHOW TABLES"_qs, 2}, {0, u";"_qs}, {2, u"show"_qs}, {2, u"databases"_qs}, {14, {}}}},
      {u"'unterminated ; x"_qs, {{16, u"unterminated ; x"_qs}, {14, {}}}},
      {u"`db`.`t`.c `o``k`"_qs, {{1, u"db"_qs}, {2, u"t"_qs}, {2, u"c"_qs}, {16, u"o`k"_qs}, {14, {}}}},
      {u"x;;\r\n ;y"_qs, {{2, u"x"_qs}, {0, u";"_qs}, {2, u"y"_qs}, {14, {}}}},
      {u"a<=b c <= d"_qs, {{2, u"a<=b"_qs}, {2, u"c"_qs}, {15, u"<="_qs}, {2, u"d"_qs}, {14, {}}}},
      {u"DELETE FROM t WHERE a IN (SELECT b FROM u)"_qs,
       {{2, u"DELETE"_qs, 3}, {6, u"FROM"_qs}, {1, u"t"_qs}, {7, u"WHERE"_qs}, {2, u"a"_qs}, {2, u"IN"_qs},
        {5, u"SELECT"_qs, 0}, {2, u"b"_qs}, {6, u"FROM"_qs}, {1, u"u"_qs}, {14, {}}}},
      {u"a IS b ASC descending"_qs,
       {{2, u"a"_qs}, {16, u"IS"_qs}, {2, u"b"_qs}, {3, u"ASC"_qs}, {2, u"descending"_qs}, {14, {}}}},
      {u"insert INTO t VALUES (NULL, 'zażółć')"_qs,
       {{2, u"insert"_qs, 1}, {2, u"INTO"_qs}, {2, u"t"_qs}, {2, u"VALUES"_qs}, {16, u"NULL"_qs},
        {16, u"zażółć"_qs}, {14, {}}}},
      {QString(), {{14, {}}}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.In.toStdString());
    EXPECT_EQ(Walk(C.In), C.Tokens);
  }
}

} // namespace
