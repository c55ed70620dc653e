// Cubes opened from MariaDB over random facts of every key distribution, in
// both character sets: every cell of the compared levels held to the
// server's own GROUP BY ... WITH ROLLUP and to a plain std::map aggregation.

#include "TestServer.h"

#include "../KeyDistributions.h"

namespace {

void Load(TMySQLConnection *Conn, const TKeyFacts &Facts) {
  Conn->ExecSQL(u"DROP TABLE IF EXISTS keydist_facts, keydist_lookup"_qs);
  Conn->ExecSQL(u"CREATE TABLE keydist_facts (id INT PRIMARY KEY, plain INT, leaf INT, text VARCHAR(20), part1 INT, "
                "part2 INT, rng DOUBLE, value DOUBLE) CHARACTER SET cp1250 COLLATE cp1250_polish_ci"_qs);
  Conn->ExecSQL(u"CREATE TABLE keydist_lookup (`key` INT PRIMARY KEY, name VARCHAR(20), parent INT NULL, ord INT)"_qs);
  QStringList Values;
  auto Flush = [&](const QString &Insert) {
    if (!Values.isEmpty())
      Conn->ExecSQL(Insert + Values.join(u','));
    Values.clear();
  };
  for (int32_t R = 0; R < Facts.Rows(); ++R) {
    const size_t I = size_t(R);
    Values << QStringLiteral("(%1, %2, %3, '%4', %5, %6, %7, %8)")
                  .arg(R)
                  .arg(Facts.Plain[I])
                  .arg(Facts.Leaf[I])
                  .arg(Facts.Text[I])
                  .arg(Facts.Part1[I])
                  .arg(Facts.Part2[I])
                  .arg(Facts.Range[I], 0, 'g', 17)
                  .arg(Facts.Value[I]);
    if (Values.size() == 1000)
      Flush(u"INSERT INTO keydist_facts VALUES "_qs);
  }
  Flush(u"INSERT INTO keydist_facts VALUES "_qs);
  for (size_t I = 0; I < Facts.TableKeys.size(); ++I) {
    const int32_t P = Facts.TableParents[I];
    Values << QStringLiteral("(%1, 'n%1', %2, %3)").arg(Facts.TableKeys[I]).arg(P == INT_MIN ? u"NULL"_qs : QString::number(P)).arg(I);
    if (Values.size() == 1000)
      Flush(u"INSERT INTO keydist_lookup VALUES "_qs);
  }
  Flush(u"INSERT INTO keydist_lookup VALUES "_qs);
}

// The server's groups of a level and of each of its prefixes (the rollup's
// subtotals), by prefix length.
std::map<size_t, TKeyCubeCheck::TGroups> Rollup(TMySQLConnection *Conn, const TKeyCubeCheck::TLevel &Level) {
  QStringList Keys;
  for (const auto &[D, Depth] : Level)
    switch (D) {
    case TKeyDim::Plain: Keys << u"f.plain"_qs; break;
    case TKeyDim::Leaf: Keys << (Depth == 1 ? u"l.parent"_qs : u"f.leaf"_qs); break;
    case TKeyDim::Text: Keys << u"f.text"_qs; break;
    case TKeyDim::Pair: Keys << (Depth == 1 ? u"f.part1"_qs : u"CONCAT(f.part1, ';', f.part2)"_qs); break;
    case TKeyDim::Range: ADD_FAILURE() << "the server has no ranges"; return {};
    }
  QStringList Named, Names;
  for (int I = 0; I < Keys.size(); ++I) {
    Named << QStringLiteral("%1 AS k%2").arg(Keys[I]).arg(I);
    Names << QStringLiteral("k%1").arg(I);
  }
  const QString SQL =
      QStringLiteral("SELECT %1%2 SUM(f.value), COUNT(f.value), MIN(f.value), MAX(f.value) "
                     "FROM keydist_facts f JOIN keydist_lookup l ON l.`key` = f.leaf%3")
          .arg(Named.join(u", "), Named.isEmpty() ? QString() : u","_qs,
               Names.isEmpty() ? QString() : u" GROUP BY "_qs + Names.join(u", ") + u" WITH ROLLUP"_qs);
  std::map<size_t, TKeyCubeCheck::TGroups> Result;
  TComponent Owner;
  TMySQLQuery *Q = NewQuery(&Owner, Conn, u"Rollup"_qs, SQL);
  Q->Open();
  const int K = int(Keys.size());
  for (; !Q->Eof(); Q->Next()) {
    std::vector<QString> Group;
    for (int I = 0; I < K && !Q->Fields()[I]->IsNull(); ++I)
      Group.push_back(Level[size_t(I)].first == TKeyDim::Text ? Q->Fields()[I]->AsString().toCaseFolded()
                                                              : Q->Fields()[I]->AsString());
    TKeyCubeCheck::TAgg &A = Result[Group.size()][Group];
    A.Sum = Q->Fields()[K]->AsFloat();
    A.Count = Q->Fields()[K + 1]->AsFloat();
    A.Min = Q->Fields()[K + 2]->AsFloat();
    A.Max = Q->Fields()[K + 3]->AsFloat();
  }
  return Result;
}

TEST(KeyDistributionsOnMariaDB, EveryCellMatchesTheServersRollupInBothCharacterSets) {
  REQUIRE_TEST_SERVER();
  int Cells = 0;
  for (const QString &CharacterSet : {u"utf8mb4"_qs, u"cp1250"_qs})
    for (const TKeyDistribution &D : KeyDistributions()) {
      SCOPED_TRACE(CharacterSet.toStdString() + " " + D.Name);
      TComponent Owner;
      TMySQLConnection *Conn = TTestServer::Connect(&Owner);
      Conn->Close();
      Conn->CharacterSet = CharacterSet;
      Conn->Open();
      Conn->ExecSQL(u"USE "_qs + TTestServer::DatabaseName());
      const TKeyFacts Facts(D, 4321, KeyFactRows());
      Load(Conn, Facts);
      TViewFixture F;
      DefineKeyCube(*F.Cube, NewQuery(&F.Owner, Conn, u"Facts"_qs,
                                   u"SELECT plain AS Plain, leaf AS Leaf, text AS Text, part1 AS Part1, part2 AS Part2, "
                                   "rng AS Rng, value AS Value FROM keydist_facts ORDER BY id"_qs),
                    NewQuery(&F.Owner, Conn, u"Lookup"_qs,
                          u"SELECT `key` AS `Key`, name AS Name, parent AS Parent FROM keydist_lookup ORDER BY ord"_qs));
      F.Cube->SetActive(true);
      TKeyCubeCheck Check(Facts, F);
      ASSERT_TRUE(Check.CheckMembers());
      for (const TKeyCubeCheck::TLevel &L : TKeyCubeCheck::Levels()) {
        if (std::any_of(L.begin(), L.end(), [](const auto &P) { return P.first == TKeyDim::Range; })) {
          Cells += Check.Compare(L, Check.Reference(L));
          continue;
        }
        const auto Server = Rollup(Conn, L);
        for (const auto &[Length, Groups] : Server) {
          const TKeyCubeCheck::TLevel Prefix(L.begin(), L.begin() + ptrdiff_t(Length));
          SCOPED_TRACE(Length);
          EXPECT_TRUE(Groups == Check.Reference(Prefix)) << "the server and the plain map disagree";
          Cells += Check.Compare(Prefix, Groups);
        }
      }
    }
  EXPECT_GT(Cells, 8 * KeyFactRows());
}

} // namespace
