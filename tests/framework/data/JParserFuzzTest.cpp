// Seeded mutation test of the expression parser: expressions are cut, joined
// and salted with operators, brackets, quotes, names and odd characters, then
// compiled and evaluated. Each either fails with EParseException or gives one
// value; nothing else may escape, and a failed compile leaves nothing compiled.
// Run it under -DKELMO_SANITIZE=ON as well.

#include "framework/data/JParser.h"

#include <random>

namespace {

const char16_t *const Seeds[] = {
    u"2 + 3 * 4",           u"(2 + 3) * 4",          u"-2 ^ 3",          u"IIF(A > 1, 10, 20)",
    u"[Net value] * QTY",   u"'Kow*' LIKE 'k?w\\'*'", u"MAX(1, 2.5, 'a')", u"SUM(A, B) / AVG(A, 0)",
    u"NOT A = B XOR TRUE",  u"SQRT(-1) + LN(0)",     u"NOW()",           u"A % 0 <> B >= 3",
};
const char16_t *const Salt[] = {u"(", u")", u",", u"'", u"\"", u"[", u"]", u"-", u"^", u"NOT ", u" AND ", u"LIKE",
                                u"MAX(", u"x", u"1.", u".5", u"99999999999999999999", u"/0", u"\r\n", u"#a#",
                                u"`", u"\\", u"%", u"<>", u"ż", u"\u0000", u"TRUE", u"*"};

TEST(TJParserFuzz, MutatedExpressions) {
  std::mt19937 Rng(33);
  TJParser P;
  P.SetVariable(u"A"_qs, Variant(3));
  P.SetVariable(u"B"_qs, Variant(u"4,5"_qs));
  P.SetVariable(u"QTY"_qs, Variant(2.5));
  const int SeedCount = int(std::size(Seeds));
  int Values = 0;
  for (int Round = 0; Round < 20000; ++Round) {
    QString E = QString::fromUtf16(Seeds[Rng() % SeedCount]);
    const int Edits = 1 + int(Rng() % 6);
    for (int I = 0; I < Edits; ++I) {
      const qsizetype At = E.isEmpty() ? 0 : qsizetype(Rng() % (E.size() + 1));
      switch (Rng() % 4) {
      case 0: E.insert(At, QString::fromUtf16(Salt[Rng() % std::size(Salt)])); break;
      case 1: E.remove(At, qsizetype(Rng() % 4)); break;
      case 2: E.insert(At, QString::fromUtf16(Seeds[Rng() % SeedCount])); break;
      default: E = E.left(At) + E.mid(qsizetype(Rng() % (E.size() + 1))); break;
      }
    }
    SCOPED_TRACE(E.toStdString());
    try {
      P.SetEquation(E);
    } catch (const EParseException &) {
      ASSERT_EQ(P.TokenCount(), 0);
      continue;
    }
    ASSERT_LE(P.TokenCount(), TJParser::MaxTokens);
    try {
      const Variant V = P.Evaluate();
      ASSERT_FALSE(VarIsEmpty(V));
      ++Values;
    } catch (const EParseException &) {
    }
  }
  // The mutations must still leave many expressions that evaluate.
  EXPECT_GT(Values, 2000);
}

} // namespace
