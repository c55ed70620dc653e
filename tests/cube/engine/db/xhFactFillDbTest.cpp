// A cube over a client data set that a query fills takes what the fill
// gathered while the rows came (each dimension's keys numbered, the fact rows
// made), and must come out as the cube the cursor's rows give. Every case
// fills the data set with the cube bound to it, opens the cube, then opens it
// again through the cursor (a handler of the rows read forces that) and
// compares every member, fact row and summary, or the error; and whether the
// fill was taken where it should be, and left where it must be.

#include "TestServer.h"

#include "../xhVorantisTestUtil.h"
#include "cube/engine/xhCubeBuilder_p.h"
#include "platform/data/Fields.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

#include <map>
#include <random>
#include <thread>

namespace {

class FactFill : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    Conn->Close();
    Conn->CharacterSet = QLatin1String(GetParam());
    Conn->DatabaseName = TTestServer::DatabaseName();
    Conn->Open();
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS fill_fact, fill_cust"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE fill_cust (id INT PRIMARY KEY, name VARCHAR(30), parent INT NULL)"));
    // Customers 1-10 are the parents of 11-100.
    Conn->ExecSQL(QStringLiteral("INSERT INTO fill_cust SELECT seq, CONCAT('Klient ', seq), "
                                 "IF(seq <= 10, NULL, 1 + seq % 10) FROM seq_1_to_100"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE fill_fact (id INT PRIMARY KEY, k INT NULL, t VARCHAR(20) NULL, "
                                 "y INT NULL, m INT NULL, leaf INT NULL, anykey INT NULL, amount DOUBLE NULL, "
                                 "qty INT NULL, z BINARY(1) NULL, s SMALLINT NULL)"));
    // Seeded rows: NULLs in every column, texts equal but for case (also
    // Polish letters), empty texts, customers the table lacks (101-120).
    std::mt19937 Random(20261214);
    const QStringList Texts{u"Abc"_qs, u"abc"_qs, u"ABC"_qs, u"żółw"_qs, u"ŻÓŁW"_qs, u""_qs, u"x1"_qs, u"x2"_qs,
                            u"x3"_qs, u"x4"_qs, u"zęby"_qs};
    QStringList Values;
    const auto Maybe = [&](int Percent, const QString &Value) {
      return int(Random() % 100) < Percent ? QStringLiteral("NULL") : Value;
    };
    for (int I = 1; I <= 3000; ++I)
      Values << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11)")
                    .arg(I)
                    .arg(Maybe(5, QString::number(Random() % 50)))
                    .arg(Maybe(5, u'\'' + Texts[int(Random() % Texts.size())] + u'\''))
                    .arg(Maybe(4, QString::number(2015 + Random() % 6)))
                    .arg(Maybe(3, QString::number(1 + Random() % 12)))
                    .arg(11 + Random() % 110)
                    .arg(1 + Random() % 120)
                    .arg(Maybe(3, QString::number(double(Random() % 4000) / 4)))
                    .arg(Random() % 9)
                    .arg(Maybe(50, QStringLiteral("0x0%1").arg(Random() % 2)))
                    .arg(Random() % 4);
    Conn->ExecSQL(QStringLiteral("INSERT INTO fill_fact VALUES ") + Values.join(u','));
  }

  struct TOpened {
    bool Taken = false;
    int64_t Handed = -1; // the records the data set handed to the fill, once the cube took it
    std::vector<int> KeyBytes; // of each dimension's key, as the fill made them
    QString Contents;  // the cube opened after the fill
    QString Reference; // the cube the cursor's rows give
  };

  // Binds a cube to a client data set of the facts, defines it, fills the data
  // set (Hands: the rows handed to the fill where it keeps them), runs After,
  // opens the cube; then opens it again through the cursor.
  TOpened Open(const std::function<void(TVorantis &)> &Define,
               const std::function<void(TClientDataSet &, TVorantis &)> &After = {}, bool Hands = false) {
    TComponent Local;
    auto *Facts = new TSQLClientDataSet(&Local);
    Facts->SetName(QStringLiteral("Facts"));
    Facts->SetHandsFillToSink(Hands);
    Facts->SetConnection(Conn);
    Facts->SetCommandText(QStringLiteral("SELECT * FROM fill_fact ORDER BY id"));
    auto &Cube = *new TVorantis(&Local);
    Cube.Options()->SetShowProgressBar(false);
    Cube.SetDataSet(Facts);
    TScopeExit Detach([&Cube] { Cube.SetDataSet(nullptr); });
    Define(Cube);
    Facts->Open();
    if (After)
      After(*Facts, Cube);
    auto *Fill = dynamic_cast<CubeBuild::TFillFacts *>(Facts->FilledSink());
    TOpened R;
    if (Fill)
      for (const CubeBuild::TFillFacts::TDim &D : Fill->Dims) {
        int Bytes = 0;
        for (const CubeBuild::TFillFacts::TPart &P : D.Parts)
          Bytes += P.Size + 1;
        R.KeyBytes.push_back(Bytes);
      }
    const auto Contents = [&Cube] {
      const QString Error = ErrorOf([&] { Cube.SetActive(true); });
      return Error == u"<no error>" ? CubeContents(Cube) : QLatin1String("error: ") + Error;
    };
    R.Contents = Contents();
    R.Taken = Fill && Fill->Taken;
    R.Handed = Facts->HandedRecordCount();
    // The fill's memory goes with the pass that had it, taken or not.
    EXPECT_TRUE(!Fill || !Fill->Facts);
    Cube.SetActive(false);
    Cube.OnReadFactTable = [](TObject *, int) {};
    R.Reference = Contents();
    return R;
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
};

// The facts' dimensions (an integer, a text, a year/month composite, maybe a
// customer from the lookup table, maybe ranges of amounts) and the sums.
struct TShape {
  TDimMemberIsNull Null = dnCreateEmptyMember;
  TLookupHasntTheValue Missing = lvAddFactTableID;
  const char *Customer = nullptr; // the fact field keyed by the lookup table
  bool Range = false;
  bool TextSum = false; // the texts summed too: no number, an error
  bool Tiny = false;    // a composite of a BINARY(1) and a SMALLINT: five key bytes
};

std::function<void(TVorantis &)> Define(const TShape &S, TDataSet *Customers) {
  return [S, Customers](TVorantis &Cube) {
    Cube.Options()->SetDimMemberIsNull(S.Null);
    Cube.Options()->SetLookupHasntTheValue(S.Missing);
    AddItem(Cube, QStringLiteral("k"), ftInteger, dsDimension);
    AddItem(Cube, QStringLiteral("t"), ftString, dsDimension);
    AddItem(Cube, QStringLiteral("y"), ftInteger, dsUnknown);
    AddItem(Cube, QStringLiteral("m"), ftInteger, dsUnknown);
    Cube.AddCompositeDimension(QStringLiteral("YM"), dgCol);
    Cube.AddCompositeField(QStringLiteral("YM"), QStringLiteral("y"));
    Cube.AddCompositeField(QStringLiteral("YM"), QStringLiteral("m"));
    if (S.Customer) {
      TDimSum *Customer = AddItem(Cube, QLatin1String(S.Customer), ftInteger, dsDimension);
      Cube.SetLookupTable(Customer, Customers, QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("parent"));
    }
    if (S.Range) {
      TDimSum *Range = AddItem(Cube, QStringLiteral("amount"), ftFloat, dsDimension);
      Range->SetRangeBased(true);
      Range->SetRangeMemberCount(3);
    }
    AddItem(Cube, QStringLiteral("amount"), ftFloat, dsSummary);
    AddItem(Cube, QStringLiteral("qty"), ftInteger, dsSummary);
    if (S.TextSum)
      AddItem(Cube, QStringLiteral("t"), ftString, dsSummary);
    if (S.Tiny) {
      AddItem(Cube, QStringLiteral("z"), ftBytes, dsUnknown);
      AddItem(Cube, QStringLiteral("s"), ftSmallint, dsUnknown);
      Cube.AddCompositeDimension(QStringLiteral("ZS"), dgRow);
      Cube.AddCompositeField(QStringLiteral("ZS"), QStringLiteral("z"));
      Cube.AddCompositeField(QStringLiteral("ZS"), QStringLiteral("s"));
    }
  };
}

TEST_P(FactFill, TakenFillGivesTheCursorsCube) {
  TMySQLQuery *Customers = NewQuery(&Owner, Conn, QStringLiteral("Customers"), QStringLiteral("SELECT * FROM fill_cust"));
  struct TCase {
    const char *Name;
    TShape Shape;
    bool Taken; // false: a value rejects its row or raises, or a range dimension reads every value
  };
  const TCase Cases[] = {
      {"NULLs as members", {dnCreateEmptyMember}, true},
      {"NULLs as zero", {dnTreatAsZero}, true},
      {"rows with a NULL left out", {dnIgnoreDimMember}, false},
      {"a NULL raises", {dnException}, false},
      {"customers the table lacks added", {dnCreateEmptyMember, lvAddFactTableID, "leaf"}, true},
      {"rows of customers the table lacks left out", {dnCreateEmptyMember, lvIgnoreSumValue, "leaf"}, false},
      {"a customer the table lacks raises", {dnCreateEmptyMember, lvException, "leaf"}, false},
      {"rows of parent customers left out", {dnCreateEmptyMember, lvAddFactTableID, "anykey"}, false},
      {"ranges of amounts", {dnCreateEmptyMember, lvAddFactTableID, nullptr, true}, false},
      // The keys are taken; the first text that is no number raises as it would row by row.
      {"a summed text that is no number", {dnCreateEmptyMember, lvAddFactTableID, nullptr, false, true}, true},
      // Its key's first byte is the BINARY(1)'s flag: NULL there is not NULL for the key.
      {"a composite of five key bytes", {dnCreateEmptyMember, lvAddFactTableID, nullptr, false, false, true}, true},
  };
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  // Handed over, the records the fill kept give the same cube; the data set
  // holds none of them once the cube took them (they come again for the cursor).
  for (const bool Hands : {false, true})
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + (Hands ? ", handed to the fill" : ""));
    const TOpened R = Open(Define(C.Shape, Customers), {}, Hands);
    EXPECT_EQ(R.Contents, R.Reference);
    EXPECT_EQ(R.Taken, C.Taken);
    EXPECT_EQ(R.Handed, Hands && C.Taken && !C.Shape.TextSum ? 3000 : -1);
    if (C.Shape.Tiny) {
      ASSERT_FALSE(R.KeyBytes.empty());
      EXPECT_EQ(R.KeyBytes.back(), 5);
    }
    EXPECT_EQ(R.Reference.startsWith(u"error: "_qs),
              C.Shape.Null == dnException || C.Shape.Missing == lvException || C.Shape.TextSum);
  }
}

// The cube taken from the fill against the server's own GROUP BY: the count and
// amount of every key of the integer dimension (a NULL key counts as 0) and of
// every customer of the lookup dimension (those the table lacks added).
TEST_P(FactFill, TakenFillGivesTheServersSums) {
  TMySQLQuery *Customers = NewQuery(&Owner, Conn, QStringLiteral("Customers"), QStringLiteral("SELECT * FROM fill_cust"));
  TComponent Local;
  auto *Facts = new TSQLClientDataSet(&Local);
  Facts->SetConnection(Conn);
  Facts->SetCommandText(QStringLiteral("SELECT * FROM fill_fact"));
  auto &Cube = *new TVorantis(&Local);
  Cube.Options()->SetShowProgressBar(false);
  Cube.SetDataSet(Facts);
  TScopeExit Detach([&Cube] { Cube.SetDataSet(nullptr); });
  Define({dnTreatAsZero, lvAddFactTableID, "leaf"}, Customers)(Cube);
  Facts->Open();
  auto *Fill = dynamic_cast<CubeBuild::TFillFacts *>(Facts->FilledSink());
  ASSERT_NE(Fill, nullptr);
  Cube.SetActive(true);
  ASSERT_TRUE(Fill->Taken);
  using TTotals = std::map<int32_t, std::pair<int64_t, double>>; // key -> count, amount
  const auto CubeTotals = [&Cube](const char *Name) {
    int32_t Dim = 0;
    while (Cube.Dimensions()->Items(Dim)->BaseFieldName != QLatin1String(Name))
      ++Dim;
    const TDimension &D = *Cube.Dimensions()->Items(Dim);
    TTotals Totals;
    for (int32_t R = 0; R < Cube.FactTable()->Count(); ++R) {
      auto &[Count, Amount] = Totals[D.Keys.Items(Cube.FactTable()->GetMemberAt(R, Dim))];
      ++Count;
      Amount += Cube.FactTable()->GetValueAt(R, 0);
    }
    return Totals;
  };
  const auto ServerTotals = [this](const char *Name) {
    TComponent Q;
    TMySQLQuery *Sums = NewQuery(&Q, Conn, QStringLiteral("Sums"),
                                 QStringLiteral("SELECT IFNULL(%1, 0), COUNT(*), SUM(IFNULL(amount, 0)) FROM fill_fact "
                                                "GROUP BY 1")
                                     .arg(QLatin1String(Name)));
    Sums->Open();
    TTotals Totals;
    for (; !Sums->Eof(); Sums->Next())
      Totals[Sums->Fields()[0]->AsInteger()] = {Sums->Fields()[1]->AsLargeInt(), Sums->Fields()[2]->AsFloat()};
    return Totals;
  };
  for (const char *Name : {"k", "leaf"}) {
    SCOPED_TRACE(Name);
    const TTotals Expected = ServerTotals(Name);
    EXPECT_GT(Expected.size(), 40u);
    EXPECT_EQ(CubeTotals(Name), Expected); // amounts are quarters: their sums are exact
  }
}

// Whatever changes the rows the cursor shows, or the cube's map, after the
// fill leaves the fill aside.
TEST_P(FactFill, ChangesAfterTheFillLeaveItAside) {
  using TAfter = std::function<void(TClientDataSet &, TVorantis &)>;
  const auto SetText = [](TClientDataSet &D, const char *Text) {
    D.Edit();
    D.FieldByName(QStringLiteral("t"))->SetAsString(QString::fromUtf8(Text));
    D.Post();
  };
  struct TCase {
    const char *Name;
    TAfter After;
  };
  const TCase Cases[] = {
      {"a record edited", [&](TClientDataSet &D, TVorantis &) { SetText(D, "nowy"); }},
      {"a record edited and the edit undone",
       [&](TClientDataSet &D, TVorantis &) {
         SetText(D, "nowy");
         D.UndoLastChange(true);
       }},
      {"a record deleted", [](TClientDataSet &D, TVorantis &) { D.Delete(); }},
      {"a record appended",
       [](TClientDataSet &D, TVorantis &) {
         D.Append();
         D.FieldByName(QStringLiteral("id"))->SetAsInteger(5000);
         D.FieldByName(QStringLiteral("k"))->SetAsInteger(77);
         D.Post();
       }},
      {"an index chosen", [](TClientDataSet &D, TVorantis &) { D.SetIndexFieldNames(QStringLiteral("t;id")); }},
      {"a filter",
       [](TClientDataSet &D, TVorantis &) {
         D.SetFilter(QStringLiteral("qty > 3"));
         D.SetFiltered(true);
       }},
      {"a dimension added to the map",
       [](TClientDataSet &, TVorantis &Cube) { AddItem(Cube, QStringLiteral("qty"), ftInteger, dsDimension); }},
      {"a dimension's field changed",
       [](TClientDataSet &, TVorantis &Cube) {
         TDimSum *K = Cube.DimensionMap()->FindPlainField(QStringLiteral("k"));
         ASSERT_NE(K, nullptr);
         K->SetBaseFieldName(QStringLiteral("qty"));
       }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TOpened R = Open(Define({}, nullptr), C.After);
    EXPECT_FALSE(R.Taken);
    EXPECT_EQ(R.Contents, R.Reference);
    EXPECT_FALSE(R.Reference.startsWith(u"error: "_qs));
  }
  // Nothing after the fill: taken.
  EXPECT_TRUE(Open(Define({}, nullptr)).Taken);
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, FactFill, ::testing::Values("cp1250", "utf8mb4"));

// The server killed while the cube's data set fills: the open fails as a lost
// connection and nothing of the fill is left; once the server is back the next
// fill is taken.
TEST(OwnServerFactFill, ServerKilledWhileTheRowsStream) {
  REQUIRE_OWN_TEST_SERVER();
  const TMariaDbServer &Server = TTestServer::Own();
  TComponent Owner;
  TMySQLConnection *Conn = Server.NewConnection(&Owner);
  Conn->Open();
  auto *Facts = new TSQLClientDataSet(&Owner);
  Facts->SetConnection(Conn);
  // Rows keep coming for seconds: every thousandth waits a little.
  Facts->SetCommandText(QStringLiteral("SELECT seq % 7 AS k, IF(seq % 1000 = 0, SLEEP(0.05), 0) + seq AS v "
                                       "FROM mysql.seq_1_to_100000"));
  auto &Cube = *new TVorantis(&Owner);
  Cube.Options()->SetShowProgressBar(false);
  Cube.SetDataSet(Facts);
  TScopeExit Detach([&Cube] { Cube.SetDataSet(nullptr); });
  AddItem(Cube, QStringLiteral("k"), ftLargeint, dsDimension);
  AddItem(Cube, QStringLiteral("v"), ftFloat, dsSummary);
  std::thread Killer([&Server] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    KILL_SERVER(Server);
  });
  const QString During = ErrorOf([&] { Facts->Open(); });
  Killer.join();
  EXPECT_NE(During, u"<no error>"_qs);
  EXPECT_FALSE(Facts->Active());
  EXPECT_EQ(Facts->FilledSink(), nullptr);
  START_SERVER(Server);
  Facts->SetCommandText(QStringLiteral("SELECT seq % 7 AS k, seq AS v FROM mysql.seq_1_to_5000"));
  Facts->Open();
  auto *Fill = dynamic_cast<CubeBuild::TFillFacts *>(Facts->FilledSink());
  ASSERT_NE(Fill, nullptr);
  Cube.SetActive(true);
  EXPECT_TRUE(Fill->Taken);
  ASSERT_EQ(Cube.FactTable()->Count(), 5000);
  double Total = 0;
  for (int32_t R = 0; R < 5000; ++R)
    Total += Cube.FactTable()->GetValueAt(R, 0);
  EXPECT_EQ(Total, 5000.0 * 5001 / 2);
  EXPECT_EQ(Cube.Dimensions()->Items(0)->MemberCount(), 7);
}

} // namespace
