// A cube opened from MariaDB queries: Polish texts, NULL keys, keys that
// differ only in case, DECIMAL summaries and a parent/child lookup table.

#include "../../../platform/data/db/TestServer.h"

#include "cube/engine/xhVorantis.h"

namespace {

TMySQLQuery *Query(TComponent *Owner, TMySQLConnection *Conn, const QString &Name, const QString &SQL) {
  auto *Q = new TMySQLQuery(Owner);
  Q->SetName(Name);
  Q->SetConnection(Conn);
  Q->SetSQL(SQL);
  return Q;
}

TEST(CubeFromMariaDB, OpensWithPolishTextsNullKeysCaseVariantsAndDecimals) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS cube_fact"));
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS cube_region"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE cube_region (id INT PRIMARY KEY, name VARCHAR(40), parent INT NULL)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO cube_region VALUES (1, 'Polska', NULL), (2, 'Mazowsze', 1), "
                               "(3, 'Łódź', 1), (4, 'Warszawa', 2)"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE cube_fact (region INT NULL, product VARCHAR(30) NULL, "
                               "amount DECIMAL(12,2) NULL)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO cube_fact VALUES (4, 'żółw', 10.25), (3, 'ŻÓŁW', 1.50), "
                               "(NULL, 'gęś', 2.00), (4, NULL, NULL), (2, 'gęś', 5.00)"));
  auto *Cube = new TVorantis(&Owner);
  Cube->Options()->SetShowProgressBar(false);
  Cube->Options()->SetDimMemberIsNull(dnCreateEmptyMember);
  Cube->SetDataSet(Query(&Owner, Conn, QStringLiteral("Facts"),
                         QStringLiteral("SELECT region, product, amount FROM cube_fact")));
  auto *Regions = Query(&Owner, Conn, QStringLiteral("Regions"), QStringLiteral("SELECT * FROM cube_region"));
  ASSERT_TRUE(Cube->SyncDimensionMap());
  Cube->SetFieldAsDimension(QStringLiteral("region"), dgRow);
  Cube->SetFieldAsDimension(QStringLiteral("product"), dgCol);
  Cube->SetFieldAsSummary(QStringLiteral("amount"));
  Cube->SetLookupTable(Cube->DimensionMap()->FindPlainField(QStringLiteral("region")), Regions,
                       QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("parent"));
  Cube->SetActive(true);
  EXPECT_FALSE(Regions->Active()); // put back into its closed state

  const TDimension &Region = *Cube->Dimensions()->Items(0);
  QStringList Captions;
  for (int32_t I = 0; I < Region.Captions->Count(); ++I)
    Captions << Region.Captions->Strings(I);
  EXPECT_EQ(Captions, (QStringList{u"--- Null ---"_qs, u"Polska"_qs, u"Mazowsze"_qs, u"Łódź"_qs, u"Warszawa"_qs}));
  const TDimension &Product = *Cube->Dimensions()->Items(1);
  QStringList Products;
  for (int32_t I = 0; I < Product.Captions->Count(); ++I)
    Products << Product.Captions->Strings(I);
  EXPECT_EQ(Products, (QStringList{u"żółw"_qs, u"gęś"_qs, u"--- Null ---"_qs}));
  // The fact on Mazowsze (a parent) is skipped; the NULL region row counts on the NULL member.
  const TFactTable &Facts = *Cube->FactTable();
  ASSERT_EQ(Facts.Count(), 4);
  std::vector<std::pair<int32_t, double>> Rows;
  for (int32_t R = 0; R < Facts.Count(); ++R)
    Rows.emplace_back(Facts.GetMemberAt(R, 0), Facts.GetValueAt(R, 0));
  EXPECT_EQ(Rows, (std::vector<std::pair<int32_t, double>>{{4, 10.25}, {3, 1.5}, {0, 2.0}, {4, 0.0}}));
  EXPECT_EQ(Facts.GetMemberAt(1, 1), 0); // ŻÓŁW is the member of żółw
}

} // namespace
