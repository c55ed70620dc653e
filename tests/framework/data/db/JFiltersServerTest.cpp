// Filter conditions on the server: each condition, with hostile bounds, runs
// in SELECT COUNT(*) ... WHERE over a small table, and the count equals a count
// made here from the same rows. Runs over cp1250 and utf8mb4 connections.

#include "SqlServer.h"

#include "framework/data/JFilters.h"
#include "framework/data/JSql.h"

#include "platform/data/MySQL.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

#include <functional>

namespace {

using namespace FieldTypes;

// Day is kept as yyyy-mm-dd text, in which text order is date order, so the hand counts can
// compare it directly.
struct TRow {
  int Id;
  QString Name;
  int Qty;
  double Price;
  const char *Day;
};

// The names carry quotes, backslashes, LIKE wildcards, semicolons and comment marks. The prices
// are multiples of 0.25, which a DOUBLE holds exactly, so the server and the hand counts agree at
// the bounds.
const TRow TableRows[] = {
    {1, u"O'Brien"_qs, 1, 0.5, "2024-01-01"},      {2, u"back\\slash"_qs, 2, 1.5, "2024-01-05"},
    {3, u"100%"_qs, 3, 1.25, "2024-01-31"},        {4, u"a_b"_qs, 4, 2.5, "2024-02-29"},
    {5, u"x;y"_qs, 5, 3.75, "2024-03-01"},         {6, u"*/ end"_qs, 6, -1.5, "2023-12-31"},
    {7, u"zażółć"_qs, 7, 10, "2024-06-15"},        {8, u"Zażółć gęślą"_qs, 8, 0, "2024-01-05"},
    {9, u"tail\\"_qs, 9, 1.5, "2024-01-04"},       {10, u"y;x;z"_qs, 10, 7.25, "2025-01-01"},
    {11, u"\"q\" -- #"_qs, 11, 2.25, "2024-02-01"}, {12, u"axb"_qs, 12, 2, "2024-01-06"},
};

// Some probes match rows and some match none. The hand counts are case-sensitive: "ż" is in rows 7
// and 8 while "ŻÓŁĆ" is in none, so the server's conditions must tell case apart too. The probe
// with DROP TABLE would remove canary if it got out of its literal.
const QString Probes[] = {u"O'Brien"_qs, u"back\\slash"_qs, u"\\"_qs,     u"'"_qs,       u"%"_qs,
                          u"_"_qs,       u"a_b"_qs,         u"100%"_qs,   u"x;y"_qs,     u"x"_qs,
                          u";"_qs,       u"*/"_qs,          u"zażółć"_qs, u"ŻÓŁĆ"_qs,    u"tail\\"_qs,
                          u"\"q\" --"_qs, u"'; DROP TABLE canary; --"_qs, u"\\'"_qs, u"/*"_qs, u"ż"_qs};

// Runs each test once per character set, because the server reads the bytes of a literal, its
// quotes and backslashes among them, by the connection's character set. Each run starts with new
// flt and canary tables.
class FiltersOnServer : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    Server = TSqlServer::Get(&Why);
    if (!Server)
      GTEST_FAIL() << "no MariaDB server: " << Why.toStdString();
    Charset = QString::fromLatin1(GetParam());
    if (Charset != u"cp1250"_qs)
      Reconnect(Charset);
    ASSERT_EQ(Server->Value(u"SELECT @@character_set_client"_qs), Charset);
    for (const QString &Sql :
         {u"DROP TABLE IF EXISTS canary, flt"_qs, u"CREATE TABLE canary (id INT)"_qs,
          u"CREATE TABLE flt (id INT PRIMARY KEY, name VARCHAR(100), qty INT, price DOUBLE, day DATE)"_qs})
      Server->MustRun(Sql);
    for (const TRow &R : TableRows)
      Server->MustRun(QStringLiteral("INSERT INTO flt VALUES (%1, %2, %3, %4, '%5')")
                          .arg(QString::number(R.Id), QuoteSQLValue(R.Name), QString::number(R.Qty),
                               QuoteSQLValue(R.Price), QLatin1String(R.Day)));
  }
  void TearDown() override {
    // The connection is shared with other tests, so cp1250 is put back. Server is null when SetUp
    // found no server, and TearDown still runs then.
    if (Server && Charset != u"cp1250"_qs)
      Reconnect(u"cp1250"_qs);
  }
  void Reconnect(const QString &Set) {
    // The character set is applied on opening, and the new connection may not start in the same
    // database, so the name is read before Close and chosen again with USE.
    const QString Db = Server->Value(u"SELECT DATABASE()"_qs).value_or(QString());
    TMySQLConnection *C = Server->Connection();
    C->Close();
    C->CharacterSet = Set;
    C->Open();
    C->ExecSQL(u"USE "_qs + Db);
  }

  // The server's count of rows meeting the item's condition; -1 when it failed.
  int ServerCount(TFilterItem *Item) {
    const QString Condition = Item->GetSQLCondition();
    const TSqlResult R = Server->Run(u"SELECT COUNT(*) FROM flt WHERE "_qs + Condition);
    EXPECT_TRUE(R.Ok) << Condition.toStdString() << ": " << R.Error.toStdString();
    // -1 can equal no hand count and also fails the checks for >= 0, so a failed statement cannot
    // pass as an empty result.
    return R.Ok && R.Rows.size() == 1 && R.Rows[0][0] ? R.Rows[0][0]->toInt() : -1;
  }

  TSqlServer *Server = nullptr;
  QString Why;
  QString Charset;
};

int HandCount(const std::function<bool(const TRow &)> &Test) {
  int N = 0;
  for (const TRow &R : TableRows)
    N += Test(R);
  return N;
}

TEST_P(FiltersOnServer, StringConditionsWithHostileBounds) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"name"_qs);
  Item->SetAliasName(u"flt"_qs);
  const int Total = int(std::size(TableRows));
  for (const QString &V : Probes) {
    SCOPED_TRACE(V.toStdString());
    Item->SetValueDown(Variant(V));
    Item->SetNeg(false);
    Item->SetFlag(ffEqu);
    const int Equal = HandCount([&](const TRow &R) { return R.Name == V; });
    EXPECT_EQ(ServerCount(Item), Equal);
    Item->SetNeg(true);
    // No name is null, so the negation finds all the other rows: for a_b the counts are 1 and 11.
    EXPECT_EQ(ServerCount(Item), Total - Equal);
    Item->SetNeg(false);
    Item->SetFlag(ffLike);
    // In a LIKE bound % and _ stay wildcards, which contains() does not know, so such probes have
    // only to run without an error. For x the count is 3: x;y, y;x;z and axb.
    if (!V.contains(u'%') && !V.contains(u'_')) {
      EXPECT_EQ(ServerCount(Item), HandCount([&](const TRow &R) { return R.Name.contains(V); }));
    } else {
      EXPECT_GE(ServerCount(Item), 0);
    }
    Item->SetFlag(ffLikeBegin);
    if (!V.contains(u'%') && !V.contains(u'_')) {
      EXPECT_EQ(ServerCount(Item), HandCount([&](const TRow &R) { return R.Name.startsWith(V); }));
    }
    Item->SetFlag(ffAND);
    const QStringList Parts = V.split(u';', Qt::SkipEmptyParts);
    // ffAND splits the bound at semicolons and wants each part as a whole item of the row's list.
    // Wrapping both sides in semicolons does that here: x;y finds x;y and y;x;z, while x does not
    // find axb. The probe ; has no parts and is skipped.
    if (!Parts.isEmpty()) {
      EXPECT_EQ(ServerCount(Item), HandCount([&](const TRow &R) {
                  for (const QString &P : Parts)
                    if (!(u';' + R.Name + u';').contains(u';' + P + u';'))
                      return false;
                  return true;
                }));
    }
    // Which names are less or greater depends on the server's collation, so here the statement has
    // only to run. The upper bound adds a backslash, a quote and a comment end to each probe.
    for (TFilterFlag F : {ffLess, ffGreater, ffBetween}) {
      Item->SetFlag(F);
      Item->SetValueUp(Variant(V + u"\\'*/"_qs));
      EXPECT_GE(ServerCount(Item), 0);
    }
  }
  // The wildcard cases by hand.
  Item->SetFlag(ffLike);
  Item->SetValueDown(Variant(u"a_b"_qs));
  EXPECT_EQ(ServerCount(Item), 2); // a_b, axb
  // The backslash is taken as a plain character. As an escape it would make the pattern look for a
  // percent sign and find one row, 100%.
  Item->SetValueDown(Variant(u"%\\%"_qs));
  EXPECT_EQ(ServerCount(Item), 2); // back\slash, tail\ .
  EXPECT_TRUE(Server->Run(u"SELECT id FROM canary"_qs).Ok);
}

TEST_P(FiltersOnServer, NumbersAndDatesUnderADecimalComma) {
  // These settings write 1.25 as 1,25, and SQL would read that comma as a separator, so the
  // conditions must write numbers with a point whatever the settings are.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TFilterCollection Filters;
  TFilterItem *Qty = Filters.Add();
  Qty->SetFieldName(u"qty"_qs);
  Qty->SetFieldType(ftInteger);
  // ffLess includes its bound: 5 finds the five rows with qty 1 to 5.
  Qty->SetFlag(ffLess);
  Qty->SetValueDown(Variant(5));
  EXPECT_EQ(ServerCount(Qty), HandCount([](const TRow &R) { return R.Qty <= 5; }));
  // Typed text stays one literal; the server reads its leading number.
  Qty->SetValueDown(Variant(u"5); DROP TABLE canary; --"_qs));
  EXPECT_EQ(ServerCount(Qty), HandCount([](const TRow &R) { return R.Qty <= 5; }));
  TFilterItem *Price = Filters.Add();
  Price->SetFieldName(u"price"_qs);
  Price->SetFieldType(ftFloat);
  // Both ends count: six rows have prices from 1.25 to 2.5.
  Price->SetFlag(ffBetween);
  Price->SetValueDown(Variant(1.25));
  Price->SetValueUp(Variant(2.5));
  EXPECT_EQ(ServerCount(Price), HandCount([](const TRow &R) { return R.Price >= 1.25 && R.Price <= 2.5; }));
  Price->SetNeg(true);
  // The extra statement stays outside the negation: qty > 2 with a price out of range gives 5
  // rows. Negating both together would give 7.
  Price->SetExtraAndStatement(u"qty > 2"_qs);
  EXPECT_EQ(ServerCount(Price),
            HandCount([](const TRow &R) { return R.Qty > 2 && !(R.Price >= 1.25 && R.Price <= 2.5); }));
  TFilterItem *Day = Filters.Add();
  Day->SetFieldName(u"day"_qs);
  Day->SetFieldType(ftDate);
  Day->SetFlag(ffBetween);
  // One bound is text and the other a date value, and both must work. Row 9, on 2024-01-04, falls
  // just outside.
  Day->SetValueDown(Variant(u"2024-01-05"_qs));
  Day->SetValueUp(Variant::FromDate(EncodeDate(2024, 2, 29)));
  const auto InDays = [](const TRow &R) {
    return QLatin1String(R.Day) >= u"2024-01-05"_qs && QLatin1String(R.Day) <= u"2024-02-29"_qs;
  };
  EXPECT_EQ(ServerCount(Day), HandCount(InDays));
  // All three joined.
  Qty->SetValueDown(Variant(10));
  // Without the negation and the extra statement, three plain ranges are joined. Rows 2, 3 and 4
  // meet them all. Row 11 fails by qty alone, row 8 by price alone and row 9 by day alone, so a
  // lost condition would change the count.
  Price->SetNeg(false);
  Price->SetExtraAndStatement(QString());
  for (int I = 0; I < Filters.Count(); ++I)
    Filters.Items(I)->SetActive(true);
  const TSqlResult R = Server->Run(u"SELECT COUNT(*) FROM flt WHERE "_qs + Filters.GetSQL(oaAND));
  ASSERT_TRUE(R.Ok) << R.Error.toStdString();
  EXPECT_EQ(R.Rows[0][0]->toInt(), HandCount([&](const TRow &Row) {
              return Row.Qty <= 10 && Row.Price >= 1.25 && Row.Price <= 2.5 && InDays(Row);
            }));
  EXPECT_TRUE(Server->Run(u"SELECT id FROM canary"_qs).Ok);
}

INSTANTIATE_TEST_SUITE_P(Charsets, FiltersOnServer, ::testing::Values("cp1250", "utf8mb4"));

} // namespace

#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

namespace {

// The locate service of the user interface, as far as lookups use it: a prefix
// search (case as asked) on the bound data set, its edge when nothing matches.
class TPrefixLocate : public TDBLocateObjectPersist {
public:
  TDataSet *GetDataSet() override { return FDataSet; }
  void SetDataSet(TDataSet *DataSet) override { FDataSet = DataSet; }
  bool Locate(const QString &FieldName, const Variant &Value, bool Exact, bool CaseSensitive) override {
    TLocateOptions Options;
    if (!Exact)
      Options |= loPartialKey;
    if (!CaseSensitive)
      Options |= loCaseInsensitive;
    return FDataSet && FDataSet->Locate(FieldName, Value, Options);
  }
  // The result tells only whether the value was found: false comes back also after the move to the
  // first or last record.
  bool LocateOrEdge(const QString &FieldName, const Variant &Value, bool ToLast, bool Exact,
                    bool CaseSensitive) override {
    if (Locate(FieldName, Value, Exact, CaseSensitive))
      return true;
    if (FDataSet && FDataSet->Active())
      ToLast ? FDataSet->Last() : FDataSet->First();
    return false;
  }

private:
  // Not owned: set by SetDataSet and not deleted here.
  TDataSet *FDataSet = nullptr;
};

class FilterLookupsOnServer : public ::testing::Test {
protected:
  void SetUp() override {
    Server = TSqlServer::Get(&Why);
    if (!Server)
      GTEST_FAIL() << "no MariaDB server: " << Why.toStdString();
    Server->MustRun(u"DROP TABLE IF EXISTS flt_lookup"_qs);
    Server->MustRun(u"CREATE TABLE flt_lookup (id INT PRIMARY KEY, name VARCHAR(40))"_qs);
    QStringList Rows;
    // The keys are 3, 6 and so on up to 120, so 5 and 98 are missing. With the four rows added
    // below, the table has 44 rows.
    for (int Id = 1; Id <= 40; ++Id)
      Rows << QStringLiteral("(%1, %2)").arg(Id * 3).arg(QuoteSQLValue(QStringLiteral("Nazwa %1").arg(Id)));
    Server->MustRun(u"INSERT INTO flt_lookup VALUES "_qs + Rows.join(u", "_qs));
    Server->MustRun(u"INSERT INTO flt_lookup VALUES (1000, 'Zażółć'), (1001, 'O''Brien'), (1002, 'b;c'), "
                    "(1003, '')"_qs);
    // Both are globals, saved for TearDown. With the replacements, lookups open over the test
    // connection and search with the prefix locate above.
    SavedSupport = ConnectSupport;
    SavedLocate = CreateDBLocate;
    auto Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Server->Connection());
    ConnectSupport = Work;
    CreateDBLocate = [] { return std::make_shared<TPrefixLocate>(); };
  }
  void TearDown() override {
    ConnectSupport = SavedSupport;
    CreateDBLocate = SavedLocate;
  }
  // An item over the key "id" whose lookup shows "name".
  TFilterItem *LookupItem(TFilterCollection &Filters, const QString &SQL) {
    TFilterItem *Item = Filters.Add();
    Item->SetFieldName(u"id"_qs);
    Item->SetFieldType(FieldTypes::ftInteger);
    Item->SetLookUpFieldName(u"id"_qs);
    Item->SetLookUpResultFieldName(u"name;id"_qs);
    Item->SetLookUpSQL(SQL);
    return Item;
  }
  // The names of the keys in the order given, by the server: the reference.
  QString ServerNames(const QList<int> &Keys) {
    QStringList K;
    for (int Id : Keys)
      K << QString::number(Id);
    // FIELD sorts the names by their place in the key list; without it GROUP_CONCAT has no set
    // order. Missing keys match nothing, and with no names at all the result is NULL, given back
    // as an empty text.
    return Server
        ->Value(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY FIELD(id, %1) SEPARATOR ',') FROM flt_lookup "
                               "WHERE id IN (%1) AND name <> ''")
                    .arg(K.join(u", "_qs)))
        .value_or(QString());
  }

  TSqlServer *Server = nullptr;
  QString Why;
  std::shared_ptr<IConnectSupport> SavedSupport;
  std::function<std::shared_ptr<IDBLocate>()> SavedLocate;
};

TEST_F(FilterLookupsOnServer, LookupTextsOfValuesAndInLists) {
  TFilterCollection Filters;
  TFilterItem *Item = LookupItem(Filters, u"SELECT id, name FROM flt_lookup ORDER BY id"_qs);
  EXPECT_EQ(Item->GetEditorKind(), 3);
  TClientDataSet *Lookup = Item->GetLookUpDataSet();
  ASSERT_NE(Lookup, nullptr);
  EXPECT_TRUE(Lookup->Active());
  EXPECT_EQ(QString::number(Lookup->RecordCount()), Server->Value(u"SELECT COUNT(*) FROM flt_lookup"_qs));
  EXPECT_EQ(Item->GetLookUpDataSet(), Lookup) << "kept by the item";

  // IN lists: the names of the first 25 values, missing and empty ones left out.
  Item->SetFlag(ffIN);
  // 98 is no key and 1003 has an empty name, so four names are left, in the order given and not by
  // key.
  const QList<int> Short = {1001, 98, 1000, 1003, 1002, 6};
  for (int Id : Short)
    Item->ValueArrayIN()->AddValue(Variant(Id));
  Item->UpdateLookupText();
  EXPECT_EQ(Item->ValueDownText(), ServerNames(Short));
  EXPECT_EQ(Item->ValueDownText(), u"O'Brien,Zażółć,b;c,Nazwa 2"_qs);
  Item->ValueArrayIN()->Clear();
  QList<int> Long;
  // 120, 116 and so on down to 4 makes 30 values, of which only the multiples of 12 are keys. The
  // first 25 end at 24 and give 9 names; key 12 is the 28th value, so its name is left out. The
  // limit counts values, not names found.
  for (int Id = 120; Id > 0; Id -= 4)
    Long << Id;
  for (int Id : Long)
    Item->ValueArrayIN()->AddValue(Variant(Id));
  ASSERT_EQ(Long.size(), 30);
  Item->UpdateLookupText();
  EXPECT_EQ(Item->ValueDownText(), ServerNames(Long.mid(0, 25)));
  // Single values: the name, or '' when the key has none.
  for (TFilterFlag F : {ffEqu, ffLike, ffLikeBegin}) {
    SCOPED_TRACE(int(F));
    Item->SetFlag(F);
    Item->SetValueDown(Variant(1000));
    Item->UpdateLookupText();
    EXPECT_EQ(Item->ValueDownText(), u"Zażółć"_qs);
    // 5 is no key, so the name shown for 1000 must be cleared and not kept.
    Item->SetValueDown(Variant(5));
    Item->UpdateLookupText();
    EXPECT_EQ(Item->ValueDownText(), QString());
  }
  // The description of the filtering items shows the looked-up names.
  Item->SetFlag(ffIN);
  // The text is emptied and UpdateLookupText is not called again, so the name in the description
  // has to come from a lookup made on the way.
  Item->SetValueDownText(QString());
  Item->ValueArrayIN()->Clear();
  Item->ValueArrayIN()->AddValue(Variant(1002));
  Item->SetActive(true);
  Item->SetDisplayLabel(u"Towar"_qs);
  EXPECT_EQ(Filters.GetFiltersDescription(), u" • Towar zawiera \"b;c\""_qs);
  // Bound to the lookup data set itself, the filter follows its Filtered.
  Filters.SetDataSet(Lookup);
  // The item is active, yet with this switch off nothing is described until the data set is itself
  // filtered.
  Filters.SetFilterWhenDataSetUnfiltered(false);
  EXPECT_EQ(Filters.GetFiltersDescription(), QString());
  Lookup->SetFiltered(true);
  EXPECT_TRUE(Filters.IsFiltering());
}

TEST_F(FilterLookupsOnServer, BoundsLocatedInTheLookupMoveTheListNotTheBounds) {
  const QString Min = Server->Value(u"SELECT MIN(id) FROM flt_lookup"_qs).value_or(QString());
  const QString Max = Server->Value(u"SELECT MAX(id) FROM flt_lookup"_qs).value_or(QString());
  // The second pass has no locate service, so the list goes to its edge even for 57, a key that
  // exists. Each pass makes its own collection, so no list position is carried over.
  for (bool WithLocate : {true, false}) {
    SCOPED_TRACE(WithLocate ? "prefix locate" : "no locate service");
    if (!WithLocate)
      CreateDBLocate = nullptr;
    TFilterCollection Filters;
    TFilterItem *Item = LookupItem(Filters, u"SELECT id, name FROM flt_lookup ORDER BY id"_qs);
    Item->SetFlag(ffBetween);
    Item->SetValueDown(Variant(u"a"_qs));
    Item->SetValueUp(Variant(u"z"_qs));
    TDataSet *List = Item->GetLookUpDataSet();
    // "a" and "z" are no numbers: the key field is numeric, so the list's edges; the
    // bounds stay as they were (only looking at a condition must not change it).
    Item->LocateBoundInLookUp(true);
    EXPECT_EQ(List->FieldByName(u"id"_qs)->AsString(), Min);
    EXPECT_EQ(Item->ValueDown().AsString(), u"a"_qs);
    Item->LocateBoundInLookUp(false);
    EXPECT_EQ(List->FieldByName(u"id"_qs)->AsString(), Max);
    EXPECT_EQ(Item->ValueUp().AsString(), u"z"_qs);
    // A key that exists is found; one the list lacks leaves the bound alone too.
    Item->SetValueDown(Variant(u"57"_qs));
    Item->LocateBoundInLookUp(true);
    EXPECT_EQ(List->FieldByName(u"id"_qs)->AsString(), WithLocate ? u"57"_qs : Min);
    EXPECT_EQ(Item->ValueDown().AsString(), u"57"_qs);
    // 900000 is above the largest key, 1003, and must still stand in the condition.
    Item->SetValueUp(Variant(u"900000"_qs));
    Item->LocateBoundInLookUp(false);
    EXPECT_EQ(Item->ValueUp().AsString(), u"900000"_qs);
    // The condition still says what the user gave it.
    EXPECT_TRUE(Item->GetSQLCondition().contains(u"900000"_qs)) << Item->GetSQLCondition().toStdString();
  }
  // Over a text key: a name that no row begins with goes to the edge, in the lookup's order.
  CreateDBLocate = [] { return std::make_shared<TPrefixLocate>(); };
  TFilterCollection Filters;
  TFilterItem *Item = LookupItem(Filters, u"SELECT id, name FROM flt_lookup ORDER BY name DESC"_qs);
  Item->SetLookUpFieldName(u"name"_qs);
  // Only the start of a name: the list moves to the full name, but the bound is not completed to
  // it.
  Item->SetValueDown(Variant(u"Zaż"_qs));
  Item->LocateBoundInLookUp(true);
  EXPECT_EQ(Item->ValueDown().AsString(), u"Zaż"_qs);
  EXPECT_EQ(Item->GetLookUpDataSet()->FieldByName(u"name"_qs)->AsString(), u"Zażółć"_qs);
  Item->SetValueUp(Variant(u"~~~"_qs));
  Item->LocateBoundInLookUp(false);
  EXPECT_EQ(Item->ValueUp().AsString(), u"~~~"_qs);
  // The list has 44 rows, so offset 43 is its last one in the same descending order.
  EXPECT_EQ(Item->GetLookUpDataSet()->FieldByName(u"name"_qs)->AsString(),
            Server->Value(u"SELECT name FROM flt_lookup ORDER BY name DESC LIMIT 1 OFFSET 43"_qs).value_or(u"?"_qs));
}

TEST_F(FilterLookupsOnServer, BrokenLookupsChangeNothing) {
  TFilterCollection Filters;
  TFilterItem *Item = LookupItem(Filters, u"SELECT id, name FROM no_such_table"_qs);
  EXPECT_EQ(Item->GetEditorKind(), 3) << "the lookup text decides";
  EXPECT_EQ(Item->GetLookUpDataSet(), nullptr) << "a statement that fails opens nothing";
  Item->SetValueDown(Variant(7));
  // A failed lookup leaves this text as it was, unlike a missing key, which clears it.
  Item->SetValueDownText(u"siedem"_qs);
  Item->UpdateLookupText();
  EXPECT_EQ(Item->ValueDownText(), u"siedem"_qs);
  Item->LocateBoundInLookUp(true);
  EXPECT_EQ(Item->ValueDown().AsInteger(), 7);
  // A lookup field the data set lacks, or a raw condition, opens nothing.
  TFilterItem *Other = LookupItem(Filters, u"SELECT id, name FROM flt_lookup"_qs);
  Other->SetLookUpFieldName(u"missing"_qs);
  Other->SetValueDown(Variant(u"a"_qs));
  Other->LocateBoundInLookUp(true);
  EXPECT_EQ(Other->ValueDown().AsString(), u"a"_qs);
  Other->SetFlag(ffLogicSQL);
  EXPECT_EQ(Other->GetEditorKind(), 4);
  // A new item, so a data set kept from an earlier call cannot be handed back.
  TFilterItem *Raw = LookupItem(Filters, u"SELECT id, name FROM flt_lookup"_qs);
  Raw->SetFlag(ffLogicSQL);
  EXPECT_EQ(Raw->GetLookUpDataSet(), nullptr);
  // A data set of the handler's wins and is not the item's.
  TFilterItem *Handed = LookupItem(Filters, QString());
  // Owned by the test and freed by this pointer, so the item must not delete it.
  std::unique_ptr<TClientDataSet> Own(ConnectSupport->OpenClientDataSet(u"SELECT id, name FROM flt_lookup"_qs, nullptr));
  Handed->OnGetLookUpDataSet = [&](TObject *, const QString &Field, TClientDataSet *&D) {
    EXPECT_EQ(Field, u"id"_qs);
    D = Own.get();
  };
  EXPECT_EQ(Handed->GetEditorKind(), 3);
  Handed->SetValueDown(Variant(1001));
  Handed->UpdateLookupText();
  EXPECT_EQ(Handed->ValueDownText(), u"O'Brien"_qs);
}

} // namespace
