// The conformance suite over a query on the test server (read-only parts).

#include "TestServer.h"

#include "platform/data/DataSetConformance.h"

namespace {

// Both kinds of table come from one query on the same rows; the query and its connection belong to
// Owner.
TDataSet *OpenStandard(TComponent *Owner, TConformanceTable Table,
                       const std::function<void(TDataSet *)> &Prepare = {}) {
  TMySQLConnection *C = TTestServer::Connect(Owner);
  static bool Created = false;
  // Set up once per process. A table left by an earlier run is accepted: INSERT IGNORE keeps rows
  // whose ID is already there, so changed values here do not reach it.
  if (!Created) {
    C->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS conformance (ID INT NOT NULL PRIMARY KEY, "
                              "NAME VARCHAR(20) CHARACTER SET cp1250, AMOUNT DOUBLE, BORN DATE)"));
    C->ExecSQL(QStringLiteral("INSERT IGNORE INTO conformance VALUES (1, 'Smith', 10.5, '2001-02-03'), "
                              "(2, 'Smithson', NULL, '2002-03-04'), (3, 'ąęłńóśźż', -3, NULL), "
                              "(4, '', 0.25, '2004-05-06'), (5, 'ZAŻÓŁĆ', 1000, '2005-06-07')"));
    Created = true;
  }
  auto *Q = new TMySQLQuery(Owner);
  Q->SetConnection(C);
  Q->SetSQL(QStringLiteral("SELECT ID, NAME, AMOUNT, BORN FROM conformance WHERE ID > :Lowest ORDER BY ID"));
  // The IDs are 1 to 5, so a bound of 0 gives all five rows and 100 gives none.
  Q->ParamByName(QStringLiteral("Lowest"))->SetAsInteger(Table == TConformanceTable::Empty ? 100 : 0);
  if (Prepare) {
    // The definitions are read while the query is still closed, so Prepare can work from them
    // before Open.
    Q->FieldDefs().Update();
    Prepare(Q);
  }
  Q->Open();
  return Q;
}

TConformanceSubject QuerySubject() {
  TConformanceSubject S;
  S.Name = "TMySQLQuery";
  S.Open = [](TComponent *Owner, TConformanceTable Table) -> TDataSet * {
    if (!TTestServer::Get().Configured())
      throw Exception(QStringLiteral("no test server"));
    return OpenStandard(Owner, Table);
  };
  S.OpenPrepared = [](TComponent *Owner, const std::function<void(TDataSet *)> &Prepare) -> TDataSet * {
    if (!TTestServer::Get().Configured())
      throw Exception(QStringLiteral("no test server"));
    return OpenStandard(Owner, TConformanceTable::Standard, Prepare);
  };
  S.Editable = false;
  // Row 4 holds '' as its NAME, which must not read as NULL.
  S.EmptyStringIsNull = false;
  S.FilteredRecordCount = 5;
  S.LocateTestsCurrentFirst = false;
  S.ReopenKeepsRecords = true;
  return S;
}

} // namespace

// The fixed name suffices for one subject; a second would need its own, as test names must be
// unique.
INSTANTIATE_TEST_SUITE_P(MySQL, DataSetConformance, ::testing::Values(QuerySubject()),
                         [](const auto &) { return std::string("TMySQLQuery"); });
