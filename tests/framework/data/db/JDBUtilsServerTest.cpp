// The data-set helper routines on a query over MariaDB: the checks the tests'
// own data set passes, refreshing a query that runs SQL, detail queries,
// fields cloned from a query, and statements run through the query's
// provider support.

#include "SqlServer.h"

#include "../DBUtilsChecks.h"

#include "platform/data/MasterDataLink.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// The people table, made once in this process's database.
bool PeopleTable(TSqlServer *Server) {
  static bool Made = false;
  if (Made)
    return true;
  // The flag is set only after this statement succeeds, so after a failed CREATE the next test
  // tries again instead of reading a table that is not there.
  if (!Server
           ->MustRun(QStringLiteral("CREATE TABLE people (ID INT PRIMARY KEY, NAME VARCHAR(30), "
                                    "CITY VARCHAR(20), AMOUNT INT) CHARACTER SET utf8mb4"))
           .Ok)
    return false;
  for (const TPersonRow &R : PeopleRows())
    Server->MustRun(QStringLiteral("INSERT INTO people VALUES (%1, '%2', '%3', %4)")
                        .arg(R.Id)
                        .arg(QString::fromUtf8(R.Name), QString::fromUtf8(R.City))
                        .arg(R.Amount));
  return Made = true;
}

// The query belongs to Owner and needs no delete. Open = false leaves it closed for SQL with
// parameters, whose values must be set first. The server pointer is not tested here, so callers
// run PEOPLE_TABLE() before.
TMySQLQuery *PeopleQuery(TComponent *Owner, const QString &Sql, bool Open = true) {
  TSqlServer *Server = TSqlServer::Get();
  auto *Q = new TMySQLQuery(Owner);
  Q->SetConnection(Server->Connection());
  Q->SetSQL(Sql);
  if (Open)
    Q->Open();
  return Q;
}

TDataSet *OpenServerPeople(TComponent *Owner, const char *OrderBy) {
  // ID as the last sort key fixes the order of rows that tie on OrderBy, so the positions the
  // checks look at are repeatable.
  return PeopleQuery(
      Owner, QStringLiteral("SELECT ID, NAME, CITY, AMOUNT FROM people ORDER BY %1, ID").arg(QLatin1String(OrderBy)));
}

// A macro and not a function, since ASSERT_TRUE returns from the function it stands in and must
// end the test itself. It also brings the name Server into the test body, where later lines use
// it.
#define PEOPLE_TABLE()                                                                                                 \
  KELMO_REQUIRE_SERVER(Server);                                                                                        \
  ASSERT_TRUE(PeopleTable(Server))

TEST(DBUtilsOnMariaDB, LocateSortedPrefix) {
  PEOPLE_TABLE();
  CheckLocateSortedPrefix(&OpenServerPeople);
}

TEST(DBUtilsOnMariaDB, FindNextMatchingRecord) {
  PEOPLE_TABLE();
  CheckFindNextMatchingRecord(&OpenServerPeople);
}

TEST(DBUtilsOnMariaDB, PositionsAndStates) {
  PEOPLE_TABLE();
  CheckPositionsAndStates(&OpenServerPeople);
}

TEST(DBUtilsOnMariaDB, Copies) {
  PEOPLE_TABLE();
  CheckCopies(&OpenServerPeople);
}

TEST(DBUtilsOnMariaDB, UniqueValues) {
  PEOPLE_TABLE();
  CheckUniqueValues(&OpenServerPeople);
}

TEST(DBUtilsOnMariaDB, TheServersOrderOfNamesIsThePlatformsOrder) {
  PEOPLE_TABLE();
  TComponent Owner;
  TMySQLQuery *Q = PeopleQuery(&Owner, QStringLiteral("SELECT ID FROM people ORDER BY NAME COLLATE utf8mb4_polish_ci"));
  const std::vector<TPersonRow> Rows = PeopleRows();
  QString Before;
  for (Q->First(); !Q->Eof(); Q->Next()) {
    // This needs IDs that run from 1 in the order of PeopleRows(), so that ID n is Rows[n - 1].
    // The name comes from the source rows and only the order from the server. The first pass
    // compares with an empty text, and LE lets equal neighbours through.
    const QString Name = QString::fromUtf8(Rows[size_t(Q->Fields()[0]->AsInteger() - 1)].Name);
    EXPECT_LE(WideCompareText(Before, Name), 0) << Before.toStdString() << " " << Name.toStdString();
    Before = Name;
  }
}

TEST(DBUtilsOnMariaDB, RefreshReopensAQueryAndSeesNewRows) {
  PEOPLE_TABLE();
  // A temporary table is seen only by the connection that made it, so the query has to run over
  // this same server connection.
  Server->MustRun(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS fresh"));
  Server->MustRun(QStringLiteral("CREATE TEMPORARY TABLE fresh (N INT)"));
  Server->MustRun(QStringLiteral("INSERT INTO fresh VALUES (1)"));
  TComponent Owner;
  TMySQLQuery *Q = PeopleQuery(&Owner, QStringLiteral("SELECT N FROM fresh ORDER BY N"));
  EXPECT_TRUE(Q->PSIsSQLSupported());
  int Opens = 0;
  // Set after the first open, so it counts reopenings only.
  Q->AfterOpen = [&](TDataSet *) { ++Opens; };
  Server->MustRun(QStringLiteral("INSERT INTO fresh VALUES (2)"));
  EXPECT_EQ(Q->RecordCount(), 1);
  RefreshDataSet(Q);
  EXPECT_EQ(Opens, 1);
  EXPECT_EQ(Q->RecordCount(), 2);
  EXPECT_FALSE(Q->ControlsDisabled());
  // Statements with parameters through the provider support, the query left as it was.
  TParams Params;
  Params.CreateParam(ftInteger, QStringLiteral("n"))->SetValue(Variant(7));
  // :n stands twice and takes 7 in both places, so the new rows are 7 and 8, and the result 2 is
  // the number of rows inserted.
  EXPECT_EQ(Q->PSExecuteStatement(QStringLiteral("INSERT INTO fresh VALUES (:n), (:n + 1)"), &Params), 2);
  EXPECT_TRUE(Q->Active());
  EXPECT_EQ(Q->RecordCount(), 2);
  Q->PSSetCommandText(QStringLiteral("SELECT SUM(N) FROM fresh"));
  EXPECT_FALSE(Q->Active());
  RefreshDataSet(Q);
  // 1 + 2 + 7 + 8. The refresh opened a query that the new command text had closed.
  EXPECT_EQ(Q->Fields()[0]->AsInteger(), 18);
  // With no connection set, the provider call must fail with the same error as ExecSQL.
  TMySQLQuery Loose;
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { Loose.PSExecuteStatement(QStringLiteral("SELECT 1"), nullptr); }),
            ErrorOf<EDatabaseError>([&] { Loose.ExecSQL(); }));
}

TEST(DBUtilsOnMariaDB, DetailQueriesAreClosedAndReopened) {
  PEOPLE_TABLE();
  TComponent Owner;
  TDataSet *Master = OpenServerPeople(&Owner, "ID");
  auto *Source = new TDataSource(&Owner);
  Source->SetDataSet(Master);
  // Each detail query follows the master's ID.
  struct TDetail {
    TMySQLQuery *Query;
    std::unique_ptr<TMasterDataLink> Link;
  };
  // Declared after Owner, so the links are destroyed before the queries and the source they refer
  // to.
  std::vector<TDetail> Details;
  for (int I = 0; I < 2; ++I) {
    TMySQLQuery *Q = PeopleQuery(&Owner, QStringLiteral("SELECT NAME FROM people WHERE ID = :ID"), false);
    auto Link = std::make_unique<TMasterDataLink>(Q);
    Link->SetDataSource(Source);
    Link->SetFieldNames(QStringLiteral("ID"));
    Link->OnMasterChange = [Q](TMasterDataLink *L) {
      // The new ID takes effect at Open, so the query is closed, given the value and opened again.
      Q->Close();
      Q->ParamByName(QStringLiteral("ID"))->SetValue(L->Fields()[0]->Value());
      Q->Open();
    };
    Details.push_back({Q, std::move(Link)});
  }
  TMySQLQuery *Follow = Details[0].Query;
  // Only the first detail is opened; the second stays closed to show later that restoring opens
  // just what CloseDetailDataSets closed.
  Follow->ParamByName(QStringLiteral("ID"))->SetValue(Master->FieldByName(QStringLiteral("ID"))->Value());
  Follow->Open();
  Master->Next();
  EXPECT_EQ(Follow->Fields()[0]->AsString(), NameOfRecord(Master));
  TDetailDataSetList List;
  CloseDetailDataSets(Master, false, List);
  EXPECT_FALSE(Follow->Active());
  Master->Next(); // closed details do not follow
  RestoreDetailDataSets(Master, List);
  EXPECT_TRUE(Follow->Active());
  EXPECT_FALSE(Details[1].Query->Active());
  Master->Next();
  EXPECT_EQ(Follow->Fields()[0]->AsString(), NameOfRecord(Master));
}

TEST(DBUtilsOnMariaDB, FieldsClonedFromAQueryHoldItsValues) {
  PEOPLE_TABLE();
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TComponent Owner;
  TDataSet *Query = OpenServerPeople(&Owner, "ID");
  auto *Copy = new TTestDataSet(&Owner);
  CloneFields(&Owner, Query, Copy);
  ASSERT_EQ(Copy->FieldCount(), Query->FieldCount());
  Copy->Open();
  for (Query->First(); !Query->Eof(); Query->Next()) {
    // No Append stands here, so CopyRecordValues has to start the new record that Post then
    // stores.
    CopyRecordValues(Query, Copy, QString(), true);
    Copy->Post();
  }
  EXPECT_EQ(Copy->RecordCount(), Query->RecordCount());
  for (int I = 0; I < Copy->FieldCount(); ++I) {
    EXPECT_STREQ(Copy->Fields()[I]->metaObject()->className(), Query->Fields()[I]->metaObject()->className());
    EXPECT_EQ(Copy->Fields()[I]->Size(), Query->Fields()[I]->Size());
  }
  // The loop left the query on its last record, so moving the copy to its last one lines the two
  // up.
  Copy->Last();
  EXPECT_EQ(NameOfRecord(Copy), NameOfRecord(Query));
}

} // namespace
