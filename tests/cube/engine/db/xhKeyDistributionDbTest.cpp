// Cubes opened from MariaDB over random facts of every key distribution, in
// both character sets, through the query (the cube reads a query as its rows
// stream) and through a client data set's fill (the cube bound to it takes
// what the fill gathered, the data set having handed it the rows): every cell of the compared levels held to the
// server's own GROUP BY ... WITH ROLLUP and to a plain std::map aggregation,
// with every member shown and with members hidden in four dimensions.

#include "TestServer.h"

#include "../KeyDistributions.h"
#include "cube/engine/xhCubeBuilder_p.h"
#include "platform/data/SQLClientDataSet.h"

namespace {

void Load(TMySQLConnection *Conn, const TKeyFacts &Facts) {
  Conn->ExecSQL(u"DROP TABLE IF EXISTS keydist_facts, keydist_lookup, keydist_words"_qs);
  Conn->ExecSQL(u"CREATE TABLE keydist_facts (id INT PRIMARY KEY, plain INT, leaf INT, text VARCHAR(20), part1 INT, "
                "part2 INT, word VARCHAR(20), rng DOUBLE, value DOUBLE) CHARACTER SET cp1250 COLLATE cp1250_polish_ci"_qs);
  Conn->ExecSQL(u"CREATE TABLE keydist_lookup (`key` INT PRIMARY KEY, name VARCHAR(20), parent INT NULL, ord INT)"_qs);
  Conn->ExecSQL(u"CREATE TABLE keydist_words (wkey VARCHAR(20) PRIMARY KEY, name VARCHAR(30), ord INT) "
                "CHARACTER SET cp1250 COLLATE cp1250_polish_ci"_qs);
  QStringList Values;
  auto Flush = [&](const QString &Insert) {
    if (!Values.isEmpty())
      Conn->ExecSQL(Insert + Values.join(u','));
    Values.clear();
  };
  for (int32_t R = 0; R < Facts.Rows(); ++R) {
    const size_t I = size_t(R);
    Values << QStringLiteral("(%1, %2, %3, '%4', %5, %6, '%7', %8, %9)")
                  .arg(R)
                  .arg(Facts.Plain[I])
                  .arg(Facts.Leaf[I])
                  .arg(Facts.Text[I])
                  .arg(Facts.Part1[I])
                  .arg(Facts.Part2[I])
                  .arg(Facts.Word[I])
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
  for (size_t I = 0; I < Facts.WordKeys.size(); ++I)
    Values << QStringLiteral("('%1', 'w %1', %2)").arg(Facts.WordKeys[I]).arg(I);
  Flush(u"INSERT INTO keydist_words VALUES "_qs);
}

// The server's groups of a level and of each of its prefixes (the rollup's
// subtotals), by prefix length; without the rows of hidden members when the
// check hides them (the condition of TKeyFacts::Hidden).
std::map<size_t, TKeyCubeCheck::TGroups> Rollup(TMySQLConnection *Conn, const TKeyFacts &Facts,
                                                const TKeyCubeCheck &Check, const TKeyCubeCheck::TLevel &Level) {
  QStringList Keys;
  for (const auto &[D, Depth] : Level)
    switch (D) {
    case TKeyDim::Plain: Keys << u"f.plain"_qs; break;
    case TKeyDim::Leaf: Keys << (Depth == 1 ? u"l.parent"_qs : u"f.leaf"_qs); break;
    case TKeyDim::Text: Keys << u"f.text"_qs; break;
    case TKeyDim::Pair: Keys << (Depth == 1 ? u"f.part1"_qs : u"CONCAT(f.part1, ';', f.part2)"_qs); break;
    case TKeyDim::TextPair: Keys << (Depth == 1 ? u"f.text"_qs : u"CONCAT(f.text, ';', f.part2)"_qs); break;
    case TKeyDim::Word: Keys << u"f.word"_qs; break;
    case TKeyDim::Range: ADD_FAILURE() << "the server has no ranges"; return {};
    }
  QStringList Named, Names;
  for (int I = 0; I < Keys.size(); ++I) {
    Named << QStringLiteral("%1 AS k%2").arg(Keys[I]).arg(I);
    Names << QStringLiteral("k%1").arg(I);
  }
  const QString Where =
      Check.HidesMembers() ? QStringLiteral(" WHERE NOT (MOD(f.plain, 5) = 1 OR l.parent = %1 OR f.part2 = 2 OR "
                                            "f.word LIKE '%7')")
                                 .arg(Facts.HiddenRoot())
                           : QString();
  const QString SQL =
      QStringLiteral("SELECT %1%2 SUM(f.value), COUNT(f.value), MIN(f.value), MAX(f.value) "
                     "FROM keydist_facts f JOIN keydist_lookup l ON l.`key` = f.leaf%3%4")
          .arg(Named.join(u", "), Named.isEmpty() ? QString() : u","_qs, Where,
               Names.isEmpty() ? QString() : u" GROUP BY "_qs + Names.join(u", ") + u" WITH ROLLUP"_qs);
  std::map<size_t, TKeyCubeCheck::TGroups> Result;
  TComponent Owner;
  TMySQLQuery *Q = NewQuery(&Owner, Conn, u"Rollup"_qs, SQL);
  Q->Open();
  const int K = int(Keys.size());
  for (; !Q->Eof(); Q->Next()) {
    std::vector<QString> Group;
    // The server groups texts as its collation compares them; the cube's keys
    // are compared without regard to case.
    for (int I = 0; I < K && !Q->Fields()[I]->IsNull(); ++I)
      Group.push_back(Q->Fields()[I]->AsString().toCaseFolded());
    TKeyCubeCheck::TAgg &A = Result[Group.size()][Group];
    A.Sum = Q->Fields()[K]->AsFloat();
    A.Count = Q->Fields()[K + 1]->AsFloat();
    A.Min = Q->Fields()[K + 2]->AsFloat();
    A.Max = Q->Fields()[K + 3]->AsFloat();
  }
  return Result;
}

// How the cube reads its rows.
enum class TKeyRoad { Query, Fill };

struct TKeyCase {
  const char *CharacterSet;
  TKeyRoad Road;
  std::string Name() const { return std::string(CharacterSet) + (Road == TKeyRoad::Fill ? "Filled" : "Queried"); }
  friend void PrintTo(const TKeyCase &C, std::ostream *Out) { *Out << C.Name(); }
};

class KeyDistributionsOnMariaDB : public ::testing::TestWithParam<TKeyCase> {};

// Hiding members changes which rows the aggregation reads, not how the rows
// were read: hidden members are compared once a character set, on the fill.
TEST_P(KeyDistributionsOnMariaDB, EveryCellMatchesTheServersRollup) {
  REQUIRE_TEST_SERVER();
  const QString CharacterSet = QLatin1String(GetParam().CharacterSet);
  const TKeyRoad Road = GetParam().Road;
  int Cells = 0;
  const QString FactSelect = u"SELECT plain AS Plain, leaf AS Leaf, text AS Text, part1 AS Part1, part2 AS Part2, "
                             "word AS Word, rng AS Rng, value AS Value FROM keydist_facts ORDER BY id"_qs;
  for (const TKeyDistribution &D : KeyDistributions()) {
    SCOPED_TRACE(D.Name);
    TComponent Owner;
    TMySQLConnection *Conn = TTestServer::Connect(&Owner);
    Conn->Close();
    Conn->CharacterSet = CharacterSet;
    Conn->Open();
    Conn->ExecSQL(u"USE "_qs + TTestServer::DatabaseName());
    const TKeyFacts Facts(D, 4321, KeyFactRows());
    Load(Conn, Facts);
    TViewFixture F;
    TDataSet *FactRows;
    TSQLClientDataSet *Client = nullptr;
    if (Road == TKeyRoad::Fill) {
      Client = new TSQLClientDataSet(&F.Owner);
      Client->SetName(u"Facts"_qs);
      // As the road from a statement fills it: the rows handed to the cube's fill.
      Client->SetHandsFillToSink(true);
      Client->SetConnection(Conn);
      Client->SetCommandText(FactSelect);
      FactRows = Client;
    } else {
      FactRows = NewQuery(&F.Owner, Conn, u"Facts"_qs, FactSelect);
    }
    DefineKeyCube(*F.Cube, FactRows,
                  NewQuery(&F.Owner, Conn, u"Lookup"_qs,
                           u"SELECT `key` AS `Key`, name AS Name, parent AS Parent FROM keydist_lookup ORDER BY ord"_qs),
                  NewQuery(&F.Owner, Conn, u"Words"_qs,
                           u"SELECT wkey AS WordKey, name AS Name FROM keydist_words ORDER BY ord"_qs),
                  Road == TKeyRoad::Query);
    CubeBuild::TFillFacts *Fill = nullptr;
    if (Client) {
      // Filled with the cube bound to it (no range dimension): the keys are
      // numbered as the rows come.
      Client->Open();
      Fill = dynamic_cast<CubeBuild::TFillFacts *>(Client->FilledSink());
      ASSERT_NE(Fill, nullptr);
    }
    F.Cube->SetActive(true);
    if (Fill) {
      EXPECT_TRUE(Fill->Taken);
      EXPECT_EQ(Client->HandedRecordCount(), Facts.Rows()) << "the data set kept the rows the cube holds";
    }
    TKeyCubeCheck Check(Facts, F);
    ASSERT_TRUE(Check.CheckMembers());
    for (const bool Hidden : {false, true}) {
      if (Hidden && Road != TKeyRoad::Fill)
        break;
      SCOPED_TRACE(Hidden ? "members hidden" : "every member shown");
      if (Hidden)
        Check.HideMembers();
      for (const TKeyCubeCheck::TLevel &L : TKeyCubeCheck::Levels()) {
        if (std::any_of(L.begin(), L.end(), [](const auto &P) { return P.first == TKeyDim::Range; })) {
          if (Check.HasRanges())
            Cells += Check.Compare(L, Check.Reference(L));
          continue;
        }
        const auto Server = Rollup(Conn, Facts, Check, L);
        for (const auto &[Length, Groups] : Server) {
          const TKeyCubeCheck::TLevel Prefix(L.begin(), L.begin() + ptrdiff_t(Length));
          SCOPED_TRACE(Length);
          EXPECT_TRUE(Groups == Check.Reference(Prefix)) << "the server and the plain map disagree";
          Cells += Check.Compare(Prefix, Groups);
        }
      }
    }
  }
  EXPECT_GT(Cells, 4 * KeyFactRows());
}

INSTANTIATE_TEST_SUITE_P(CharacterSetsAndRoads, KeyDistributionsOnMariaDB,
                         ::testing::Values(TKeyCase{"utf8mb4", TKeyRoad::Query}, TKeyCase{"utf8mb4", TKeyRoad::Fill},
                                           TKeyCase{"cp1250", TKeyRoad::Query}, TKeyCase{"cp1250", TKeyRoad::Fill}),
                         [](const auto &Info) { return Info.param.Name(); });

} // namespace
