// A list's footer values under a filter: the client data set's aggregate fields over a
// seeded random table read from MariaDB (cp1250 and utf8mb4), under several filters,
// against a plain computation over the rows the data set shows and against the server's
// own WHERE over the same rows; an edit under the filter and the filter switched off
// move them with the rows.

#include "TestServer.h"
#include "platform/data/ClientDataSetTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/rtl/TextCompare.h"

#include <cmath>
#include <optional>
#include <random>

namespace {

struct TColumnCase {
  const char *Expression;
  const char *Column; // nullptr: COUNT(*)
};

const TColumnCase Aggregates[] = {
    {"COUNT(*)", nullptr}, {"COUNT(t)", "t"},  {"SUM(i)", "i"}, {"SUM(b)", "b"}, {"SUM(d)", "d"},
    {"SUM(f)", "f"},       {"AVG(i)", "i"},    {"AVG(f)", "f"}, {"MIN(i)", "i"}, {"MAX(b)", "b"},
    {"MIN(d)", "d"},       {"MAX(f)", "f"},    {"MIN(t)", "t"}, {"MAX(t)", "t"}, {"MIN(dt)", "dt"},
    {"MAX(dt)", "dt"},
};

// A filter of the data set and the same rows as the server selects them (nullptr: only
// the plain computation; text order is the data set's own).
struct TFilterCase {
  const char *Filter, *Where;
};
const TFilterCase Filters[] = {
    {"i > 0", "i > 0"},
    {"d <= 100", "d <= 100"},
    {"f < 0 or b > 1000000", "f < 0 OR b > 1000000"},
    {"t >= 'M'", nullptr},
};

class AggregatesUnderFilter : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Get().NewConnection(&Owner);
    Conn->CharacterSet = QLatin1String(GetParam());
    Conn->DatabaseName = TTestServer::DatabaseName();
    TTestServer::Connect(&Owner); // makes the database
    Table = QStringLiteral("agg_%1").arg(QLatin1String(GetParam()));
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, i INT, b BIGINT, d DECIMAL(12,2), f DOUBLE, "
                                 "t VARCHAR(20), dt DATE) CHARACTER SET %2")
                      .arg(Table, QLatin1String(GetParam())));
    static const char16_t *const Words[] = {u"Łódź", u"żółw", u"Ala", u"Mądry", u"zorza", u"Źródło", u"ćma", u"Olsztyn"};
    std::mt19937 Rng(0x74u);
    const auto Maybe = [&](const QString &Value) { return Rng() % 9 == 0 ? QStringLiteral("NULL") : Value; };
    QStringList Rows;
    for (int Id = 1; Id <= 3000; ++Id)
      Rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7)")
                  .arg(Id)
                  .arg(Maybe(QString::number(int(Rng() % 2001) - 1000)))
                  .arg(Maybe(QString::number(int64_t(Rng() % 4000000001u) - 2000000000)))
                  .arg(Maybe(QStringLiteral("%1.%2").arg(int(Rng() % 2001) - 1000).arg(Rng() % 100, 2, 10, QLatin1Char('0'))))
                  .arg(Maybe(QString::number((double(Rng() % 2000001) - 1000000) / 64, 'g', 17)))
                  .arg(Maybe(QStringLiteral("'%1 %2'").arg(QString::fromUtf16(Words[Rng() % 8])).arg(Rng() % 50)))
                  .arg(Maybe(QStringLiteral("'20%1-%2-%3'").arg(10 + Rng() % 15).arg(1 + Rng() % 12).arg(1 + Rng() % 28)));
    Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES %2").arg(Table, Rows.join(u',')));
  }

public:
  // The server's answer to one aggregate over the rows Where selects (0 for NULL).
  double ServerAggregate(const QString &Expression, const QString &Where) {
    TMySQLQuery *Q = NewQuery(&Owner, Conn, QString(), QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(Expression, Table, Where));
    Q->Open();
    const double Value = Q->Fields()[0]->AsFloat();
    delete Q;
    return Value;
  }

protected:
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  QString Table;
};

// One aggregate computed plainly over the rows the data set shows.
struct TPlain {
  int64_t Count = 0;
  long double Sum = 0;
  std::optional<Variant> Min, Max;
};

TPlain Plain(TDataSet *D, const TColumnCase &C) {
  TPlain P;
  for (D->First(); !D->Eof(); D->Next()) {
    if (!C.Column) {
      ++P.Count;
      continue;
    }
    TField *F = D->FieldByName(QLatin1String(C.Column));
    if (F->IsNull())
      continue;
    ++P.Count;
    const Variant V = F->AsVariant();
    if (dynamic_cast<TNumericField *>(F))
      P.Sum += F->AsFloat();
    const auto Less = [&](const Variant &A, const Variant &B) {
      return dynamic_cast<TStringField *>(F) ? WideCompareStr(A.AsString(), B.AsString()) < 0 : A.AsDouble() < B.AsDouble();
    };
    if (!P.Min || Less(V, *P.Min))
      P.Min = V;
    if (!P.Max || Less(*P.Max, V))
      P.Max = V;
  }
  return P;
}

// Checks every aggregate of D against the plain computation over its shown rows and,
// where Where is given, against the server's own answer over the same rows.
void ExpectShownValues(TDataSet *D, const std::vector<TAggregateField *> &Fields, AggregatesUnderFilter &T,
                       const char *Where) {
  for (size_t I = 0; I < Fields.size(); ++I) {
    const TColumnCase &C = Aggregates[I];
    SCOPED_TRACE(C.Expression);
    const TPlain P = Plain(D, C);
    const Variant V = Fields[I]->Value();
    const QString Name = QString::fromLatin1(C.Expression).left(3);
    if (Name == u"COU") {
      EXPECT_EQ(V.AsInt64(), P.Count);
    } else if (P.Count == 0) {
      EXPECT_TRUE(VarIsNull(V));
    } else if (Name == u"SUM" || Name == u"AVG") {
      const long double Expected = Name == u"SUM" ? P.Sum : P.Sum / P.Count;
      EXPECT_NEAR(V.AsDouble(), double(Expected), 1e-9 * std::max(1.0L, std::fabs(Expected)));
    } else {
      const Variant &E = Name == u"MIN" ? *P.Min : *P.Max;
      if (QLatin1String(C.Column) == u"t")
        EXPECT_EQ(V.AsString(), E.AsString());
      else
        EXPECT_DOUBLE_EQ(V.AsDouble(), E.AsDouble());
    }
    if (Where && (Name == u"COU" || Name == u"SUM" || Name == u"AVG")) {
      // The server's AVG of integers keeps four decimals: its sum over its count instead.
      const QString Expression = Name == u"AVG" ? QStringLiteral("SUM(%1) * 1e0 / COUNT(%1)").arg(QLatin1String(C.Column))
                                                : QString::fromLatin1(C.Expression);
      const double Server = T.ServerAggregate(Expression, QString::fromLatin1(Where));
      EXPECT_NEAR(V.AsDouble(), Server, 1e-6 * std::max(1.0, std::fabs(Server))) << "the server's answer";
    }
  }
}

TEST_P(AggregatesUnderFilter, CountTheRowsTheDataSetShows) {
  auto *C = new TSQLClientDataSet(&Owner);
  C->SetName(QStringLiteral("cds"));
  C->SetConnection(Conn);
  C->SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Table));
  std::vector<TAggregateField *> Fields;
  for (const TColumnCase &A : Aggregates) {
    auto *F = new TAggregateField(C);
    F->SetFieldName(QStringLiteral("A%1").arg(Fields.size()));
    F->SetExpression(QLatin1String(A.Expression));
    F->SetActive(true);
    F->SetDataSet(C);
    Fields.push_back(F);
  }
  C->SetAggregatesActive(true);
  C->Open();
  ASSERT_EQ(C->RecordCount(), 3000);
  {
    SCOPED_TRACE("no filter");
    ExpectShownValues(C, Fields, *this, "1");
  }
  for (const TFilterCase &F : Filters) {
    SCOPED_TRACE(F.Filter);
    C->SetFilter(QString::fromUtf8(F.Filter));
    C->SetFiltered(true);
    ASSERT_LT(C->RecordCount(), 3000);
    ASSERT_GT(C->RecordCount(), 0);
    ExpectShownValues(C, Fields, *this, F.Where);
  }
  // An edit under the filter moves the values with the rows it shows.
  C->SetFilter(QStringLiteral("i > 0"));
  C->First();
  C->Edit();
  C->FieldByName(QStringLiteral("i"))->SetAsInteger(-5); // leaves the view
  C->Post();
  C->First();
  C->Edit();
  C->FieldByName(QStringLiteral("d"))->SetAsFloat(123456.78);
  C->Post();
  {
    SCOPED_TRACE("after edits");
    ExpectShownValues(C, Fields, *this, nullptr);
  }
  C->SetFiltered(false);
  {
    SCOPED_TRACE("the filter off");
    EXPECT_EQ(Fields[0]->Value().AsInt64(), 3000);
    ExpectShownValues(C, Fields, *this, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, AggregatesUnderFilter, ::testing::Values("cp1250", "utf8mb4"));

} // namespace
