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

struct TRow {
  int Id;
  QString Name;
  int Qty;
  double Price;
  const char *Day;
};

const TRow FilterRows[] = {
    {1, u"O'Brien"_qs, 1, 0.5, "2024-01-01"},      {2, u"back\\slash"_qs, 2, 1.5, "2024-01-05"},
    {3, u"100%"_qs, 3, 1.25, "2024-01-31"},        {4, u"a_b"_qs, 4, 2.5, "2024-02-29"},
    {5, u"x;y"_qs, 5, 3.75, "2024-03-01"},         {6, u"*/ end"_qs, 6, -1.5, "2023-12-31"},
    {7, u"zażółć"_qs, 7, 10, "2024-06-15"},        {8, u"Zażółć gęślą"_qs, 8, 0, "2024-01-05"},
    {9, u"tail\\"_qs, 9, 1.5, "2024-01-04"},       {10, u"y;x;z"_qs, 10, 7.25, "2025-01-01"},
    {11, u"\"q\" -- #"_qs, 11, 2.25, "2024-02-01"}, {12, u"axb"_qs, 12, 2, "2024-01-06"},
};

const QString Probes[] = {u"O'Brien"_qs, u"back\\slash"_qs, u"\\"_qs,     u"'"_qs,       u"%"_qs,
                          u"_"_qs,       u"a_b"_qs,         u"100%"_qs,   u"x;y"_qs,     u"x"_qs,
                          u";"_qs,       u"*/"_qs,          u"zażółć"_qs, u"ŻÓŁĆ"_qs,    u"tail\\"_qs,
                          u"\"q\" --"_qs, u"'; DROP TABLE canary; --"_qs, u"\\'"_qs, u"/*"_qs, u"ż"_qs};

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
    for (const TRow &R : FilterRows)
      Server->MustRun(QStringLiteral("INSERT INTO flt VALUES (%1, %2, %3, %4, '%5')")
                          .arg(QString::number(R.Id), QuoteSQLValue(R.Name), QString::number(R.Qty),
                               QuoteSQLValue(R.Price), QLatin1String(R.Day)));
  }
  void TearDown() override {
    if (Server && Charset != u"cp1250"_qs)
      Reconnect(u"cp1250"_qs);
  }
  void Reconnect(const QString &Set) {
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
    return R.Ok && R.Rows.size() == 1 && R.Rows[0][0] ? R.Rows[0][0]->toInt() : -1;
  }

  TSqlServer *Server = nullptr;
  QString Why;
  QString Charset;
};

int HandCount(const std::function<bool(const TRow &)> &Test) {
  int N = 0;
  for (const TRow &R : FilterRows)
    N += Test(R);
  return N;
}

TEST_P(FiltersOnServer, StringConditionsWithHostileBounds) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"name"_qs);
  Item->SetAliasName(u"flt"_qs);
  const int Total = int(std::size(FilterRows));
  for (const QString &V : Probes) {
    SCOPED_TRACE(V.toStdString());
    Item->SetValueDown(Variant(V));
    Item->SetNeg(false);
    Item->SetFlag(ffEqu);
    const int Equal = HandCount([&](const TRow &R) { return R.Name == V; });
    EXPECT_EQ(ServerCount(Item), Equal);
    Item->SetNeg(true);
    EXPECT_EQ(ServerCount(Item), Total - Equal);
    Item->SetNeg(false);
    Item->SetFlag(ffLike);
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
    if (!Parts.isEmpty()) {
      EXPECT_EQ(ServerCount(Item), HandCount([&](const TRow &R) {
                  for (const QString &P : Parts)
                    if (!(u';' + R.Name + u';').contains(u';' + P + u';'))
                      return false;
                  return true;
                }));
    }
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
  Item->SetValueDown(Variant(u"%\\%"_qs));
  EXPECT_EQ(ServerCount(Item), 2); // back\slash, tail\ .
  EXPECT_TRUE(Server->Run(u"SELECT id FROM canary"_qs).Ok);
}

TEST_P(FiltersOnServer, NumbersAndDatesUnderADecimalComma) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TFilterCollection Filters;
  TFilterItem *Qty = Filters.Add();
  Qty->SetFieldName(u"qty"_qs);
  Qty->SetFieldType(ftInteger);
  Qty->SetFlag(ffLess);
  Qty->SetValueDown(Variant(5));
  EXPECT_EQ(ServerCount(Qty), HandCount([](const TRow &R) { return R.Qty <= 5; }));
  // Typed text stays one literal; the server reads its leading number.
  Qty->SetValueDown(Variant(u"5); DROP TABLE canary; --"_qs));
  EXPECT_EQ(ServerCount(Qty), HandCount([](const TRow &R) { return R.Qty <= 5; }));
  TFilterItem *Price = Filters.Add();
  Price->SetFieldName(u"price"_qs);
  Price->SetFieldType(ftFloat);
  Price->SetFlag(ffBetween);
  Price->SetValueDown(Variant(1.25));
  Price->SetValueUp(Variant(2.5));
  EXPECT_EQ(ServerCount(Price), HandCount([](const TRow &R) { return R.Price >= 1.25 && R.Price <= 2.5; }));
  Price->SetNeg(true);
  Price->SetExtraAndStatement(u"qty > 2"_qs);
  EXPECT_EQ(ServerCount(Price),
            HandCount([](const TRow &R) { return R.Qty > 2 && !(R.Price >= 1.25 && R.Price <= 2.5); }));
  TFilterItem *Day = Filters.Add();
  Day->SetFieldName(u"day"_qs);
  Day->SetFieldType(ftDate);
  Day->SetFlag(ffBetween);
  Day->SetValueDown(Variant(u"2024-01-05"_qs));
  Day->SetValueUp(Variant::FromDate(EncodeDate(2024, 2, 29)));
  const auto InDays = [](const TRow &R) {
    return QLatin1String(R.Day) >= u"2024-01-05"_qs && QLatin1String(R.Day) <= u"2024-02-29"_qs;
  };
  EXPECT_EQ(ServerCount(Day), HandCount(InDays));
  // All three joined.
  Qty->SetValueDown(Variant(10));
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
