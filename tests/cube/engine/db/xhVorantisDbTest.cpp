// A cube opened from MariaDB queries: Polish texts, NULL keys, keys that
// differ only in case, DECIMAL summaries and a parent/child lookup table.

#include "TestServer.h"

#include "../GridInfoTestUtil.h"
#include "../xhVorantisTestUtil.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/FormatSettings.h"

#include <thread>

namespace {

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
  Cube->SetDataSet(NewQuery(&Owner, Conn, QStringLiteral("Facts"),
                         QStringLiteral("SELECT region, product, amount FROM cube_fact")));
  auto *Regions = NewQuery(&Owner, Conn, QStringLiteral("Regions"), QStringLiteral("SELECT * FROM cube_region"));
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

namespace {

// A cube of one dimension and one summary over the statement.
TVorantis *SimpleCube(TComponent *Owner, TMySQLConnection *Conn, const QString &SQL, const QString &Dimension,
                      const QString &Summary) {
  auto *Cube = new TVorantis(Owner);
  Cube->Options()->SetShowProgressBar(false);
  Cube->SetDataSet(NewQuery(Owner, Conn, QStringLiteral("Facts"), SQL));
  EXPECT_TRUE(Cube->SyncDimensionMap());
  Cube->SetFieldAsDimension(Dimension, dgRow);
  Cube->SetFieldAsSummary(Summary);
  return Cube;
}

} // namespace

TEST(CubeFromMariaDB, Utf8mb4CaptionsMergeByCase) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS cube_utf"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE cube_utf (product VARCHAR(30) CHARACTER SET utf8mb4, amount INT, "
                               "note TEXT CHARACTER SET utf8mb4)"));
  const QString Greek = QStringLiteral("Ελλάδα 😀"), Japanese = QStringLiteral("日本");
  auto Hex = [](const QString &T) {
    return QStringLiteral("CONVERT(X'%1' USING utf8mb4)").arg(QString::fromLatin1(T.toUtf8().toHex()));
  };
  Conn->ExecSQL(QStringLiteral("INSERT INTO cube_utf VALUES ('zażółć', 1, %1), ('ZAŻÓŁĆ', 2, %1), ('gęś', 4, %2)")
                    .arg(Hex(Greek), Hex(Japanese)));
  TMySQLConnection *Utf = TTestServer::Get().NewConnection(&Owner);
  Utf->CharacterSet = QStringLiteral("utf8mb4");
  Utf->DatabaseName = TTestServer::DatabaseName();
  TVorantis *Cube = SimpleCube(&Owner, Utf, QStringLiteral("SELECT product, amount FROM cube_utf"),
                               QStringLiteral("product"), QStringLiteral("amount"));
  Cube->SetActive(true);
  EXPECT_EQ(CaptionsOf(*Cube->Dimensions()->Items(0)), (QStringList{u"zażółć"_qs, u"gęś"_qs}));
  // A TEXT column is a wide memo there: its members keep every character.
  TComponent NotesOwner;
  TVorantis *Notes = SimpleCube(&NotesOwner, Utf, QStringLiteral("SELECT note, amount FROM cube_utf"),
                                QStringLiteral("note"), QStringLiteral("amount"));
  Notes->SetActive(true);
  EXPECT_EQ(CaptionsOf(*Notes->Dimensions()->Items(0)), (QStringList{Greek, Japanese}));
}

TEST(CubeFromMariaDB, IntegerDimensionKeysNameWhatIsWrong) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  struct TCase {
    const char *Name;
    QString SQL;
    TFieldType KeyType; // the map's type: an integer dimension
    QString Message;
  };
  const TCase Cases[] = {
      {"a BIGINT beyond 32 bits", QStringLiteral("SELECT CAST(1099511627776 AS SIGNED) AS k, 1 AS v"), ftInteger,
       QStringLiteral("The key value is not a 32-bit integer.\r\nDimension: k\r\nField: k\r\nValue: 1099511627776")},
      {"a DATETIME", QStringLiteral("SELECT CAST('2024-01-05 13:07:09' AS DATETIME) AS k, 1 AS v"), ftInteger,
       QStringLiteral("An integer dimension cannot take keys of this type.\r\nDimension: k\r\nField: k\r\n"
                      "Type: ftDateTime\r\nValue: 2024-01-05 13:07:09")},
      {"a TIME", QStringLiteral("SELECT CAST('838:59:59' AS TIME) AS k, 1 AS v"), ftInteger,
       QStringLiteral("An integer dimension cannot take keys of this type.\r\nDimension: k\r\nField: k\r\n"
                      "Type: ftTime\r\nValue: 838:59:59")},
  };
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Local;
    TVorantis *Cube = SimpleCube(&Local, Conn, C.SQL, QStringLiteral("k"), QStringLiteral("v"));
    Cube->DimensionMap()->FindPlainField(QStringLiteral("k"))->SetBaseFieldType(C.KeyType);
    EXPECT_EQ(ErrorOf([&] { Cube->SetActive(true); }), C.Message);
    EXPECT_FALSE(Cube->Active());
  }
}

// The cube reads the queries it opens forward only: the rows stream instead of
// being kept. The fact query stays open at its end, a refresh runs it again, the
// lookup query is closed again, and the connection is free after each pass.
TEST(CubeFromMariaDB, QueriesTheCubeOpensStreamAndARefreshRunsThemAgain) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(QStringLiteral("CREATE OR REPLACE TABLE cube_stream (k INT, v DOUBLE)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO cube_stream SELECT seq % 7, seq FROM seq_1_to_5000"));
  Conn->ExecSQL(QStringLiteral("CREATE OR REPLACE TABLE cube_keys (id INT PRIMARY KEY)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO cube_keys SELECT seq FROM seq_0_to_6"));
  TVorantis *Cube = SimpleCube(&Owner, Conn, QStringLiteral("SELECT k, v FROM cube_stream"), QStringLiteral("k"),
                               QStringLiteral("v"));
  auto *Keys = NewQuery(&Owner, Conn, QStringLiteral("Keys"), QStringLiteral("SELECT id FROM cube_keys"));
  Cube->SetLookupTable(Cube->DimensionMap()->FindPlainField(QStringLiteral("k")), Keys, QStringLiteral("id"),
                       QString(), QString());
  Cube->Options()->SetEditable(true);
  Cube->SetActive(true);
  EXPECT_EQ(Cube->FactTable()->Count(), 5000);
  EXPECT_EQ(Cube->SourceRows()->RecordCount(), 5000);
  EXPECT_FALSE(Keys->Active());
  TDataSet *Facts = Cube->DataSet();
  EXPECT_TRUE(Facts->Active());
  EXPECT_TRUE(Facts->ForwardOnly());
  EXPECT_TRUE(Facts->Eof());
  EXPECT_EQ(Conn->ExecSQL(QStringLiteral("INSERT INTO cube_stream VALUES (1, -1)")), 1);
  Cube->RefreshFactTable();
  EXPECT_EQ(Cube->FactTable()->Count(), 5001);
  EXPECT_EQ(Cube->FactTable()->GetValueAt(5000, 0), -1.0);
  // Deactivated and closed, the next build streams again.
  Cube->SetActive(false);
  Facts->Close();
  Cube->SetActive(true);
  EXPECT_EQ(Cube->FactTable()->Count(), 5001);
}

TEST(CubeFromMariaDB, DimensionMapReadsColumnsWithoutRunningTheStatement) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS cube_twice"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE cube_twice (id INT, name VARCHAR(10), amount DOUBLE)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO cube_twice VALUES (1, 'a', 1), (2, 'b', 2)"));
  // Running this statement fails (the sub-select returns two rows); describing it does not.
  auto *Cube = new TVorantis(&Owner);
  Cube->SetDataSet(NewQuery(&Owner, Conn, QStringLiteral("Facts"),
                         QStringLiteral("SELECT id, name, amount FROM cube_twice WHERE id = (SELECT id FROM cube_twice)")));
  ASSERT_TRUE(Cube->SyncDimensionMap());
  EXPECT_FALSE(Cube->DataSet()->Active());
  ASSERT_EQ(Cube->DimensionMap()->Count(), 3);
  EXPECT_EQ(Cube->DimensionMap()->Items(1)->BaseFieldName(), QStringLiteral("name"));
  EXPECT_EQ(Cube->DimensionMap()->Items(1)->BaseFieldType(), ftString);
  EXPECT_EQ(Cube->DimensionMap()->Items(2)->BaseFieldType(), ftFloat);
}

TEST(OwnServerCube, OpensAgainAfterTheServerWasKilled) {
  REQUIRE_OWN_TEST_SERVER();
  const TMariaDbServer &Server = TTestServer::Own();
  TComponent Owner;
  TMySQLConnection *Conn = Server.NewConnection(&Owner);
  Conn->Open();
  Conn->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS loss_cube"));
  Conn->ExecSQL(QStringLiteral("CREATE OR REPLACE TABLE loss_cube.f (k INT, v DOUBLE)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO loss_cube.f VALUES (1, 1), (2, 2), (1, 3)"));
  TVorantis *Cube = SimpleCube(&Owner, Conn, QStringLiteral("SELECT k, v FROM loss_cube.f"), QStringLiteral("k"),
                               QStringLiteral("v"));
  Cube->SetActive(true);
  EXPECT_EQ(Cube->FactTable()->Count(), 3);
  Cube->SetActive(false);
  Cube->DataSet()->Close(); // the next opening runs the statement again

  // Killed between two opens: the first open after the restart connects again and
  // reads the rows.
  KILL_SERVER(Server);
  START_SERVER(Server);
  Cube->SetActive(true);
  EXPECT_TRUE(Conn->Connected());
  EXPECT_EQ(Cube->FactTable()->Count(), 3);
  Cube->SetActive(false);

  // Killed during an open: no half-built cube; once the server is back it opens.
  Cube->DataSet()->Close();
  static_cast<TMySQLQuery *>(Cube->DataSet())->SetSQL(QStringLiteral("SELECT k, v + SLEEP(10) * 0 AS v FROM loss_cube.f"));
  std::thread Killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    KILL_SERVER(Server);
  });
  const QString During = ErrorOf([&] { Cube->SetActive(true); });
  Killer.join();
  EXPECT_TRUE(During.startsWith(QStringLiteral("There's no database connection."))) << During.toStdString();
  EXPECT_FALSE(Cube->Active());
  EXPECT_EQ(Cube->FactTable(), nullptr);
  START_SERVER(Server);
  Cube->SetActive(true);
  EXPECT_EQ(Cube->FactTable()->Count(), 3);
}

namespace {

// What the cube makes of a Null measure, held to the server: the fact pass stores it as
// 0, so every function sees a 0 where the server's skips the row. Each of the cube's
// sum, count, average, minimum and maximum equals the server's over IFNULL(v, 0) (and
// COUNT(*)); they part from SUM(v), COUNT(v), AVG(v), MIN(v) and MAX(v) wherever a
// Null is among the rows.
TEST(CubeFromMariaDB, ANullSummaryIsZeroToEveryFunction) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(u"DROP TABLE IF EXISTS cube_null_sums"_qs);
  Conn->ExecSQL(u"CREATE TABLE cube_null_sums (g INT, v DOUBLE NULL)"_qs);
  Conn->ExecSQL(u"INSERT INTO cube_null_sums VALUES (1, 1), (1, NULL), (1, 4), (2, NULL), (2, NULL), (3, -2), (3, 5)"_qs);
  TViewFixture F;
  F.View->FunctionDefs()->EnsureItems();
  TVorantis *Cube = SimpleCube(&F.Owner, Conn, u"SELECT g, v FROM cube_null_sums"_qs, u"g"_qs, u"v"_qs);
  F.View->SetCube(Cube);
  Cube->SetActive(true);
  ASSERT_TRUE(F.View->IsActive());
  const TDimensionState &G = *F.View->ActiveState(0);
  const TDimension &Keys = *Cube->Dimensions()->Items(0);
  // Per group (the last row: all groups) the server's five functions over IFNULL(v, 0).
  TMySQLQuery *Server = NewQuery(&Owner, Conn, u"Server"_qs,
                                 u"SELECT g, SUM(IFNULL(v, 0)), COUNT(*), AVG(IFNULL(v, 0)), MIN(IFNULL(v, 0)), "
                                 "MAX(IFNULL(v, 0)) FROM cube_null_sums GROUP BY g WITH ROLLUP"_qs);
  const TFunction Functions[] = {stSum, stCount, stAverage, stMin, stMax};
  int Groups = 0;
  for (Server->Open(); !Server->Eof(); Server->Next(), ++Groups) {
    TField *Group = Server->Fields()[0];
    SCOPED_TRACE(Group->IsNull() ? std::string("all") : Group->AsString().toStdString());
    const int32_t Position = Group->IsNull() ? -1 : G.PositionOfMember(Keys.Keys.IndexOf(Group->AsInteger()));
    for (size_t I = 0; I < std::size(Functions); ++I) {
      SCOPED_TRACE(SummaryTypeCaption(Functions[I]).toStdString());
      double V = NAN;
      ASSERT_TRUE(F.Value({Position}, 0, Functions[I], V));
      EXPECT_NEAR(V, Server->Fields()[int(I) + 1]->AsFloat(), 1e-12);
    }
  }
  EXPECT_EQ(Groups, 4);
}

} // namespace

// Only a failure of the connection says there is none: a value the cube's field
// cannot hold, and a statement the server refuses, say what they are.
TEST(CubeFromMariaDB, AValueErrorIsNotCalledAConnectionError) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  struct TCase {
    const char *Column;
    const char *Value;
    const char *Told;
  } const Cases[] = {
      {"BIGINT UNSIGNED", "18446744073709551615", "18446744073709551615"},
      {"DECIMAL(65,30)", "12345678901234567890123456789012345.123456789012345678901234567891", "'v'"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Column);
    TComponent CubeOwner;
    Conn->ExecSQL(QStringLiteral("CREATE OR REPLACE TABLE cube_edge (k INT, v %1)").arg(QLatin1String(Case.Column)));
    Conn->ExecSQL(QStringLiteral("INSERT INTO cube_edge VALUES (1, 1), (2, %1)").arg(QLatin1String(Case.Value)));
    TVorantis *Cube = SimpleCube(&CubeOwner, Conn, u"SELECT k, v FROM cube_edge"_qs, u"k"_qs, u"v"_qs);
    const QString Told = ErrorOf([&] { Cube->SetActive(true); });
    EXPECT_FALSE(Told.contains(u"no database connection"_qs)) << Told.toStdString();
    EXPECT_TRUE(Told.contains(QLatin1String(Case.Told))) << Told.toStdString();
    EXPECT_FALSE(Cube->Active());
  }
  Conn->ExecSQL(u"DROP TABLE IF EXISTS cube_gone"_qs);
  TVorantis *Cube = SimpleCube(&Owner, Conn, u"SELECT k, v FROM cube_edge"_qs, u"k"_qs, u"v"_qs);
  static_cast<TMySQLQuery *>(Cube->DataSet())->SetSQL(u"SELECT k, v FROM cube_gone"_qs);
  const QString Told = ErrorOf([&] { Cube->SetActive(true); });
  EXPECT_FALSE(Told.contains(u"no database connection"_qs)) << Told.toStdString();
  EXPECT_TRUE(Told.contains(u"cube_gone"_qs)) << Told.toStdString();
}
