// A parent chain from MariaDB: 2,048 levels (the limit) open, open fully and sum as the
// server does; 250,000 levels are refused as soon as the lookup table is read, naming
// the dimension and the limit. Time and peak memory are reported.

#include "TestServer.h"

#include "../xhVorantisTestUtil.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummaryStates.h"
#include "cube/engine/xhVorantis.h"

#include <QElapsedTimer>
#include <sys/resource.h>

namespace {

long PeakMegabytes() {
  rusage Usage;
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss / 1024;
}

// A chain of Depth members (member N under N - 1) and a fact of N on each.
TVorantis *ChainCube(TComponent *Owner, TMySQLConnection *Conn, int Depth) {
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS deep_fact"));
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS deep_chain"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE deep_chain (id INT PRIMARY KEY, name VARCHAR(20), parent INT NULL)"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE deep_fact (id INT, amount INT)"));
  Conn->ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(Depth + 10));
  Conn->ExecSQL(QStringLiteral("INSERT INTO deep_chain WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                               "FROM n WHERE i < %1) SELECT i, CONCAT('level ', i), NULLIF(i - 1, 0) FROM n")
                    .arg(Depth));
  Conn->ExecSQL(QStringLiteral("INSERT INTO deep_fact SELECT id, id FROM deep_chain"));
  auto *Facts = new TMySQLQuery(Owner);
  Facts->SetConnection(Conn);
  Facts->SetSQL(QStringLiteral("SELECT id, amount FROM deep_fact"));
  auto *Chain = new TMySQLQuery(Owner);
  Chain->SetConnection(Conn);
  Chain->SetSQL(QStringLiteral("SELECT id, name, parent FROM deep_chain"));
  auto *Cube = new TVorantis(Owner);
  Cube->Options()->SetShowProgressBar(false);
  Cube->SetDataSet(Facts);
  EXPECT_TRUE(Cube->SyncDimensionMap());
  Cube->SetFieldAsDimension(QStringLiteral("id"), dgRow);
  Cube->SetFieldAsSummary(QStringLiteral("amount"));
  Cube->SetLookupTable(Cube->DimensionMap()->FindPlainField(QStringLiteral("id")), Chain, QStringLiteral("id"),
                       QStringLiteral("name"), QStringLiteral("parent"));
  return Cube;
}

} // namespace

TEST(DeepHierarchyFromMariaDB, AtTheLimitOpensAndSumsAsTheServer) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  const int Depth = TDimension::MaxHierarchyDepth;
  TVorantis *Cube = ChainCube(&Owner, Conn, Depth);
  QElapsedTimer Timer;
  Timer.start();
  Cube->SetActive(true);
  const qint64 OpenMs = Timer.restart();
  ASSERT_EQ(Cube->Dimensions()->Items(0)->HierarchyDepth(), Depth);
  QObject Host;
  TGridInfo View(&Host);
  View.SetCube(Cube);
  View.ExpandAllNodes(View.DimensionState(0));
  EXPECT_EQ(View.GetRowHeaderWidth(), Depth);
  // A level's total is the sum of its subtree's facts on members without children (a
  // lookup hierarchy keeps facts on its leaves): the server's own sum.
  TMySQLQuery *Sums = nullptr;
  auto *Q = new TMySQLQuery(&Owner);
  Q->SetConnection(Conn);
  Q->SetSQL(QStringLiteral("SELECT SUM(amount) FROM deep_fact f WHERE id >= %1 AND NOT EXISTS "
                           "(SELECT 1 FROM deep_chain c WHERE c.parent = f.id)")
                .arg(Depth / 2));
  Q->Open();
  Sums = Q;
  const TIntegerArray &Keys = Cube->Dimensions()->Items(0)->Keys;
  TIntegerArray Address;
  for (int32_t I = 0; I < Keys.Count(); ++I)
    if (Keys.Items(I) == Depth / 2)
      Address.Add(View.DimensionState(0)->PositionOfMember(I));
  ASSERT_EQ(Address.Count(), 1);
  double Value = 0;
  ASSERT_TRUE(View.SummaryStates()->Items(0)->Info()->GetValue(&Address, stSum, Value));
  EXPECT_EQ(Value, Sums->Fields()[0]->AsFloat());
  std::printf("%d levels from MariaDB: open %lld ms, opened fully %lld ms, peak %ld MB\n", Depth, (long long)OpenMs,
              (long long)Timer.elapsed(), PeakMegabytes());
}

TEST(DeepHierarchyFromMariaDB, TooDeepIsRefusedBeforeTheFacts) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  TVorantis *Cube = ChainCube(&Owner, Conn, 250000);
  // A fact the fact pass would refuse first, had it started.
  Conn->ExecSQL(QStringLiteral("INSERT INTO deep_fact VALUES (NULL, 1)"));
  Cube->Options()->SetDimMemberIsNull(dnException);
  QElapsedTimer Timer;
  Timer.start();
  EXPECT_EQ(ErrorOf([&] { Cube->SetActive(true); }),
            u"The hierarchy of the dimension is too deep.\r\nDimension: id\r\nLevels: 250000\r\n"
            u"At most 2048 levels are supported"_qs);
  std::printf("250000 levels from MariaDB refused after %lld ms, peak %ld MB\n", (long long)Timer.elapsed(),
              PeakMegabytes());
  EXPECT_FALSE(Cube->Active());
  // The connection serves the next statement.
  Conn->ExecSQL(QStringLiteral("DROP TABLE deep_fact"));
}
