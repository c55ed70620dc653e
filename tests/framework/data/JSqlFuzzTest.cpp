// Seeded mutation test of the tokenizers, the SELECT splitter, the splicer and
// the macros: statements from the case tables are cut, spliced and salted with
// quotes, comment starts, brackets, keywords and odd characters. Every reader
// must finish and move forward; split + join keeps the token sequence; a quoted
// value is always one token; a spliced condition never lands in a comment; a
// macro's value, wherever the macro stands, never changes the statement's tokens.
// Run it under -DKELMO_SANITIZE=ON as well.

#include "framework/data/JSql.h"
#include "framework/data/JSqlAnalyser_p.h"
#include "framework/data/JSqlCases.h"
#include "framework/data/JSqlItems.h"

#include <QRegularExpression>
#include <random>

namespace {

// Tokens the server sees: no blanks, line breaks or comments; words upper-cased.
QStringList ServerTokens(QStringView Text) {
  QStringList R;
  qsizetype Pos = 0;
  for (int Guard = 0; Guard <= Text.size() + 1; ++Guard) {
    JSqlScan::SkipBlanksAndComments(Text, Pos, sdMySQL);
    qsizetype Start;
    const int Type = JSqlScan::ScanSQLToken(Text, Pos, Start);
    if (Type == sttNone)
      return R;
    const QStringView T = Text.mid(Start, Pos - Start);
    if (Type == sttDelimiter && JSqlScan::IsLineBreak(T[0]))
      continue;
    R << (Type == sttWord || Type == sttNumber ? T.toString().toUpper() : T.toString());
  }
  ADD_FAILURE() << "token reader did not finish";
  return R;
}

QStringList WithoutClauseWords(QStringList Tokens) {
  Tokens.removeIf([](const QString &T) {
    return T == u"FROM" || T == u"WHERE" || T == u"GROUP" || T == u"ORDER" || T == u"BY";
  });
  return Tokens;
}

bool EndsInOpenQuote(QStringView Text) {
  qsizetype Pos = 0;
  for (;;) {
    JSqlScan::SkipBlanksAndComments(Text, Pos, sdMySQL);
    if (Pos >= Text.size())
      return false;
    const QChar C = Text[Pos];
    if (C == u'\'' || C == u'"' || C == u'`') {
      bool Closed;
      Pos += JSqlScan::QuotedLength(Text, Pos, &Closed);
      if (!Closed)
        return true;
      continue;
    }
    qsizetype Start;
    JSqlScan::ScanSQLToken(Text, Pos, Start);
  }
}

class TMutator {
public:
  explicit TMutator(uint32_t Seed) : FRandom(Seed) {
    for (const TSpliceCase &C : SpliceCases())
      FCorpus << C.Text << C.Out;
    for (const TSplitCase &C : SplitCases())
      FCorpus << C.In;
    FAtoms = QStringList{u"'"_qs, u"\""_qs, u"`"_qs, u"\\"_qs, u"#"_qs, u"--"_qs, u"-- "_qs, u"/*"_qs, u"*/"_qs,
                         u";"_qs, u"("_qs, u")"_qs, u"["_qs, u"]"_qs, u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u" "_qs,
                         u"\t"_qs, QString(QChar(0)), u"SELECT "_qs, u" FROM "_qs, u" WHERE "_qs, u"GROUP BY"_qs,
                         u"ORDER"_qs, u" BY "_qs, u" HAVING "_qs, u" UNION "_qs, u" LIMIT 1"_qs, u"#B#"_qs, u":"_qs,
                         u"."_qs, u"ż"_qs, u"\u00a0"_qs, u"€"_qs, u" IS NOT NULL"_qs, u"SHOW TABLES"_qs, u" OR "_qs,
                         u"''"_qs, u"\\'"_qs, u"@"_qs, u"="_qs, u"1.5"_qs, u"|"_qs, u"*"_qs, u","_qs};
  }

  QString Next() {
    QString S = FCorpus[Pick(FCorpus.size())];
    const int Steps = 1 + Pick(4);
    for (int I = 0; I < Steps; ++I) {
      const qsizetype At = Pick(S.size() + 1);
      switch (Pick(5)) {
      case 0:
      case 1:
        S.insert(At, FAtoms[Pick(FAtoms.size())]);
        break;
      case 2:
        S.remove(At, Pick(8));
        break;
      case 3:
        S.insert(At, S.mid(Pick(S.size() + 1), Pick(12)));
        break;
      default:
        S.truncate(At);
        break;
      }
    }
    return S;
  }

  QString Value() {
    QString V;
    const int Len = Pick(6);
    for (int I = 0; I < Len; ++I)
      V += FAtoms[Pick(FAtoms.size())];
    return V;
  }

private:
  int Pick(qsizetype N) { return int(std::uniform_int_distribution<qsizetype>(0, qMax<qsizetype>(N, 1) - 1)(FRandom)); }

  std::mt19937 FRandom;
  QStringList FCorpus;
  QStringList FAtoms;
};

// KELMO_FUZZ_ITERATIONS runs longer (the default keeps the suite quick).
const int Iterations = qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS") > 0
                           ? qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS")
                           : 20000;

TEST(JSqlFuzz, ReadersFinishAndMoveForward) {
  TMutator M(20240105 + qEnvironmentVariableIntValue("KELMO_FUZZ_SEED"));
  for (int I = 0; I < Iterations; ++I) {
    const QString S = M.Next();
    SCOPED_TRACE(S.toStdString());
    // The token reader consumes the whole text, at least a character a token.
    QString Rest = S;
    QString Token;
    int Reads = 0;
    while (ReadSQLToken(Rest, Token) != sttNone && ++Reads <= S.size())
      ASSERT_FALSE(Token.isEmpty());
    ASSERT_TRUE(Rest.trimmed().isEmpty() || Reads > S.size());
    ASSERT_LE(Reads, S.size());
    // The script walker moves forward on every call and ends.
    qsizetype Pos = 0;
    int Section = 0;
    int Calls = 0;
    for (;; ++Calls) {
      ASSERT_LE(Calls, S.size() + 1);
      int Reported;
      bool Ended;
      const qsizetype Before = Pos;
      const int Kind = NextStatementToken(S, Pos, Token, Section, sdMySQL, Reported, Ended);
      if (Kind == stkEnd)
        break;
      ASSERT_GT(Pos, Before);
      if (Kind >= stkSelect && Kind <= stkForUpdate)
        Section = Kind;
    }
    // The script splitter ends; no statement comes out empty.
    for (const TSQLStatement &St : SplitSQLStatements(S))
      ASSERT_FALSE(St.Text.isEmpty());
    // Clause tokens move forward too.
    QString Clause = S;
    for (int Guard = 0; !Clause.isEmpty(); ++Guard) {
      ASSERT_LE(Guard, S.size() + 1);
      const qsizetype Before = Clause.size();
      SkipSQLBlanksAndComments(Clause, sdMySQL);
      ReadSQLClauseToken(Clause, QString(), sdMySQL, Token, false);
      ASSERT_TRUE(Clause.size() < Before || Clause.isEmpty());
    }
  }
}

TEST(JSqlFuzz, SplitThenJoinKeepsTheTokens) {
  TMutator M(7 + qEnvironmentVariableIntValue("KELMO_FUZZ_SEED"));
  for (int I = 0; I < Iterations; ++I) {
    const QString S = M.Next();
    SCOPED_TRACE(S.toStdString());
    TSQLSelectParts P;
    const bool Found = SplitSelectStatement(S, sdMySQL, P);
    const QString Joined = JoinSelectStatement(P);
    if (!Found) {
      ASSERT_EQ(Joined, S);
      continue;
    }
    // A clause keyword right after "--" with nothing behind it ("a --FROM")
    // leaves the minus signs at the very end, where the server reads them as a
    // comment; such input is no statement, and the check would be meaningless.
    if (Joined.endsWith(u"--"))
      continue;
    ASSERT_EQ(WithoutClauseWords(ServerTokens(Joined)), WithoutClauseWords(ServerTokens(S))) << Joined.toStdString();
  }
}

TEST(JSqlFuzz, QuotedValuesAreOneTokenAndConditionsLandOutsideComments) {
  TMutator M(99 + qEnvironmentVariableIntValue("KELMO_FUZZ_SEED"));
  for (int I = 0; I < Iterations; ++I) {
    const QString Value = M.Value();
    const QString Literal = QuoteSQLValue(Value);
    SCOPED_TRACE(Value.toStdString());
    // One quoted token, or the hexadecimal form: the character set, X and a
    // quoted run of hexadecimal digits.
    const QStringList LiteralTokens = ServerTokens(Literal);
    if (Literal.startsWith(u"_utf8mb4 X'")) {
      ASSERT_EQ(LiteralTokens.size(), 3);
      EXPECT_EQ(LiteralTokens[1], u"X"_qs);
      EXPECT_TRUE(QRegularExpression(u"^'([0-9A-F]{2})+'$"_qs).match(LiteralTokens[2]).hasMatch());
    } else {
      QString Rest = Literal;
      QString Token;
      ASSERT_EQ(ReadSQLToken(Rest, Token), sttQuoted);
      ASSERT_EQ(Token, Literal);
      ASSERT_TRUE(Rest.isEmpty());
      qsizetype Pos = 0;
      int Reported;
      bool Ended;
      ASSERT_EQ(NextStatementToken(Literal, Pos, Token, 0, sdMySQL, Reported, Ended), stkValue);
      ASSERT_EQ(Pos, Literal.size());
    }

    // A literal never adds or hides a statement of a script.
    // (QuoteSQLValue writes line breaks in hexadecimal, so its literal may stand
    // in a line comment too.)
    for (const QString &Script :
         {u"UPDATE t SET a="_qs + Literal + u"; -- "_qs + Literal + u"\nDELETE FROM t WHERE b="_qs + Literal,
          u"UPDATE t SET a="_qs + QuoteSQLString(Value) + u";DELETE FROM t WHERE b="_qs + QuoteSQLString(Value)}) {
      const std::vector<TSQLStatement> Parts = SplitSQLStatements(Script);
      ASSERT_EQ(Parts.size(), 2u) << Script.toStdString();
      ASSERT_EQ(Parts[0].Kind, sqlExecute);
    }

    const QString S = M.Next();
    if (EndsInOpenQuote(S))
      continue; // nothing can be added after an open quote
    for (const TSQLTokenKind Clause : {stkWhere, stkHaving, stkOrderBy}) {
      const QString Spliced = AddSQLClauseCondition(S, u"zz9="_qs + Literal, Clause, sjAnd);
      SCOPED_TRACE(Spliced.toStdString());
      ASSERT_TRUE(ServerTokens(Spliced).join(u'\x1f').contains((QStringList({u"ZZ9"_qs, u"="_qs}) + LiteralTokens).join(u'\x1f')));
    }
  }
}

// The server's tokens with every literal (the hexadecimal form included) as
// "<lit>" and every backquoted name as "<name>".
QStringList Shape(QStringView Text) {
  const QStringList Tokens = ServerTokens(Text);
  QStringList R;
  for (qsizetype I = 0; I < Tokens.size(); ++I) {
    const QString &T = Tokens[I];
    if (T == u"_UTF8MB4" && I + 2 < Tokens.size() && Tokens[I + 1] == u"X" && Tokens[I + 2].startsWith(u'\'')) {
      R << u"<lit>"_qs;
      I += 2;
      continue;
    }
    const QChar C = T.isEmpty() ? QChar() : T[0];
    R << (C == u'\'' || C == u'"' ? u"<lit>"_qs : C == u'`' ? u"<name>"_qs : T);
  }
  return R;
}

TEST(JSqlFuzz, MacroValuesStayInTheirPlace) {
  // Statements salted with "#B#" in code, literals, names and comments: a hostile
  // value gives the server the same tokens as a plain one.
  TMutator M(64 + qEnvironmentVariableIntValue("KELMO_FUZZ_SEED"));
  const std::vector<TSQLMacro> Plain = {TSQLMacro::OfText(u"B"_qs, u"v"_qs)};
  for (int I = 0; I < Iterations; ++I) {
    const QString S = M.Next();
    const QString Value = M.Value();
    SCOPED_TRACE(S.toStdString());
    SCOPED_TRACE(Value.toStdString());
    ASSERT_EQ(Shape(SubstituteMacros(S, {TSQLMacro::OfText(u"B"_qs, Value)})), Shape(SubstituteMacros(S, Plain)));
  }
}

} // namespace
