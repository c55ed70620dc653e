// Seeded mutation test of the filter text: valid texts cut, flipped, salted
// with keywords, quotes, brackets and deep nesting. A text is either compiled
// and walked to the end, or refused with EDatabaseError while the filter in
// force and the records it shows stay as they were; never a crash or a hang.
// Runs under the sanitizers too (tools/sanitize-tests).

#include "MutateText.h"
#include "TestDataSet.h"

#include <gtest/gtest.h>
#include <random>

namespace {

std::vector<int> VisibleIds(TDataSet *D) {
  std::vector<int> Ids;
  for (D->First(); !D->Eof(); D->Next())
    Ids.push_back(D->FieldByName(QStringLiteral("ID"))->AsInteger());
  return Ids;
}

TEST(FilterTextFuzz, RefusedTextsChangeNothing) {
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D.FieldDefs().Add(QStringLiteral("NAME"), ftString, 12);
  D.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
  D.FieldDefs().Add(QStringLiteral("BORN"), ftDate);
  D.Open();
  for (int I = 1; I <= 12; ++I)
    D.AppendRecord({I, Variant(QStringLiteral("name %1").arg(I)), I % 4 ? Variant(I * 1.5) : Null(),
                    Variant::FromDate(EncodeDate(2000 + I, 1, 1))});
  D.SetFiltered(true);
  const QString InForce = QStringLiteral("ID > 3");
  D.SetFilter(InForce);
  const std::vector<int> Shown = VisibleIds(&D);
  const char *const Seeds[] = {
      "ID >= 2 AND NOT (AMOUNT IS NULL) OR NAME LIKE 'name 1%'",
      "[NAME] IN ('name 1', 'name 2', 'it''s') AND BORN > '2004-01-01'",
      "NOT (ID = '5' OR AMOUNT < -1.5) AND NAME <> 'x*'",
      "AMOUNT IS NOT NULL AND ID NOT IN (1, 2, 3) AND NAME NOT LIKE '%_%'",
  };
  const char *const Inserts[] = {" AND ", " OR ", "NOT ", "(", ")", "'", "''", "[", "]", " IS ", " NULL",
                                 " IN (", ",", " LIKE ", "%", "_", "*", "-", ".", "<>", ">=", "!", "\"", "1e9"};
  std::mt19937 Rng(20261213);
  int Accepted = 0, Refused = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    const QString Text = MutateText(QString::fromLatin1(Seeds[Round % 4]), Rng, Inserts, QStringLiteral("(NOT "), 400);
    SCOPED_TRACE(Text.toStdString());
    try {
      D.SetFilter(Text);
      ++Accepted;
      const std::vector<int> Ids = VisibleIds(&D);
      EXPECT_LE(Ids.size(), 12u);
      D.SetFilter(InForce);
    } catch (const EDatabaseError &E) {
      ++Refused;
      EXPECT_TRUE(E.Message().contains(QLatin1String("position"))) << E.Message().toStdString();
      ASSERT_EQ(D.Filter(), InForce);
      ASSERT_EQ(VisibleIds(&D), Shown);
    }
  }
  EXPECT_GT(Accepted, 100);
  EXPECT_GT(Refused, 100);
}

} // namespace
