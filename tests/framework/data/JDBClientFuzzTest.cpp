// Seeded mutation tests of two readers of user text: the analysis of a
// command text's "?" markers (their places, parameters and the field names
// before them) and the validation rule texts with their ";" and "|" lists.
// Damaged texts must give a consistent answer or a conversion error, never a
// crash or a hang. Run them under -DKELMO_SANITIZE=ON as well.

#include "MutateText.h"

#include "framework/data/JDBQuery.h"
#include "framework/data/JValidation.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"

#include <gtest/gtest.h>
#include <random>

TEST(JDBClientFuzz, MarkerAnalysisOfDamagedCommandTexts) {
  const QString Seeds[] = {
      QStringLiteral("SELECT * FROM pozycje p WHERE p.order_guid = ? AND qty >= ? AND name LIKE ? -- a ?\n"
                     "AND note <> '?' AND x IN (?, ?) AND y = :named AND z = '::' /* ? */ AND w = ?"),
      QStringLiteral("select a, `b?` from t where c=? and d=\"?\" and e = :e and f=?"),
  };
  static const char *const Inserts[] = {"?", "'", "\"", "`", "--", "/*", "*/", "#", ":", "::", ":x", "\\", " = ?",
                                        " IN (?", "\n"};
  std::mt19937 Rng(3101);
  for (int Round = 0; Round < 3000; ++Round) {
    const QString Text = MutateText(Seeds[Round % 2], Rng, Inserts, QStringLiteral("a = ? AND "), 60);
    TParams Params;
    const std::vector<TParams::TPlace> Places = Params.ParseSQL(Text, true);
    int Markers = 0, Previous = -1, End = 0;
    QStringList Names;
    for (const TParams::TPlace &P : Places) {
      ASSERT_GE(P.Start, End) << Text.toStdString();
      ASSERT_LE(P.Start + P.Length, Text.size());
      End = P.Start + P.Length;
      if (P.Position >= 0) {
        ASSERT_EQ(Text[P.Start], QLatin1Char('?'));
        ASSERT_GT(P.Position, Previous);
        Previous = P.Position;
        ++Markers;
      } else {
        ASSERT_EQ(Text[P.Start], QLatin1Char(':'));
        if (!P.Name.isEmpty() && !Names.contains(P.Name, Qt::CaseInsensitive))
          Names << P.Name;
      }
    }
    // One parameter per marker and per name, and every marker has its own.
    ASSERT_EQ(Params.Count(), Markers + Names.size()) << Text.toStdString();
    ASSERT_LT(Previous, Params.Count());
    ASSERT_EQ(MarkerFieldNames(Text).size(), Markers);
  }
}

TEST(JDBClientFuzz, DamagedRuleTextsGiveAVerdictOrAConversionError) {
  TClientDataSet D;
  D.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30, false);
  D.FieldDefs().Add(QStringLiteral("NUM"), ftInteger, 0, false);
  D.CreateDataSet();
  D.AppendRecord({Variant(QStringLiteral("abc|d;e")), Variant(42)});
  const QString Seeds[] = {QStringLiteral("3;4|5;12"), QStringLiteral("a|abc|d;e|"), QStringLiteral("42")};
  static const char *const Inserts[] = {";", "|", ";;", "||", "-", "99999999999", " ", "x", "0", "\n"};
  std::mt19937 Rng(3102);
  int Verdicts = 0, Errors = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    const QString Rule = MutateText(Seeds[Round % 3], Rng, Inserts, QStringLiteral("7;"), 80);
    for (int T = 0; T <= int(TValidationRuleType::IN); ++T)
      for (const char *Field : {"NAME", "NUM"})
        try {
          (void)EvaluateRule(D.FieldByName(QString::fromLatin1(Field)), TValidationRuleType(T), Rule, Round % 2 == 0);
          ++Verdicts;
        } catch (const EConvertError &) {
          ++Errors;
        } catch (const EVariantError &) {
          ++Errors;
        }
  }
  EXPECT_GT(Verdicts, 0);
  EXPECT_GT(Errors, 0);
}
