// The similar query's template check from damaged templates: it never crashes or hangs,
// a refusal is an EDatabaseError naming the template, and a template it lets through
// keeps its statement's shape whatever is typed: the statement walker reads the same
// sequence of token kinds with a hostile text as with a plain one, and every text
// ends up inside a literal.

#include "MutateText.h"
#include "StatementTokens.h"

#include "framework/controls/JmSearch.h"
#include "platform/data/DB.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

std::vector<int> TokenKinds(const QString &SQL) {
  std::vector<int> Kinds;
  for (const auto &[Kind, Token] : StatementTokens(SQL))
    Kinds.push_back(Kind);
  return Kinds;
}

TEST(SimilarTemplateFuzz, MutatedTemplatesAndHostileTexts) {
  const char *const Seeds[] = {
      "SELECT id, name FROM t WHERE name LIKE '%s%%' ORDER BY name",
      "SELECT id FROM t WHERE a = '%s' OR b = 'x''%s' -- end\n",
      "SELECT id FROM t WHERE /* c */ a LIKE '%%%s%%' AND b = \"q\" # x\n",
      "SELECT `a``b`, 'it''s' FROM t WHERE c = '\\'%s'",
  };
  const char *const Inserts[] = {"'", "\"", "`", "\\", "%", "%s", "%%", "%d", "--", "-- ", "#", "/*", "*/", "\n", ";"};
  const QString Hostile[] = {u"O'Hara"_qs,      u"a\\"_qs,         u"%_"_qs,  u"' OR 1=1 -- "_qs,
                             u"*/ OR 1=1 /*"_qs, QString(QChar(0)), u"\n#"_qs, u"Zażółć \"gęślą\""_qs};
  std::mt19937 Rng(20261213);
  int Accepted = 0, Refused = 0;
  for (int Round = 0; Round < 6000; ++Round) {
    const QString Template = MutateText(QString::fromLatin1(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u"%"_qs, 30);
    SCOPED_TRACE(Template.toStdString());
    const QString Fault = SimilarTemplateFault(Template);
    if (!Fault.isEmpty()) {
      ++Refused;
      try {
        FormatSimilarSQL(Template, u"x"_qs);
        ADD_FAILURE() << "a refused template was filled";
      } catch (const EDatabaseError &E) {
        EXPECT_TRUE(E.Message().contains(Template));
      }
      continue;
    }
    ++Accepted;
    const std::vector<int> Plain = TokenKinds(FormatSimilarSQL(Template, u"x"_qs));
    for (const QString &Text : Hostile)
      ASSERT_EQ(TokenKinds(FormatSimilarSQL(Template, Text)), Plain) << Text.toStdString();
  }
  EXPECT_GT(Accepted, 500);
  EXPECT_GT(Refused, 500);
}

TEST(SimilarTemplateFuzz, LongTemplatesEndQuickly) {
  // 10 MB of percent signs, quotes and backslashes: one pass each, no hang.
  const QString Long = u"SELECT '"_qs + u"%%\\'"_qs.repeated(2'500'000) + u"%s'"_qs;
  EXPECT_EQ(SimilarTemplateFault(Long), QString());
  EXPECT_FALSE(SimilarTemplateFault(Long + u" %s"_qs).isEmpty());
}

} // namespace
