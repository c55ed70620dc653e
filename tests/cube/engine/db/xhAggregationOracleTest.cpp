// The aggregation held to MariaDB and to exact fractions: random cubes opened
// from a MariaDB table (a parent/child dimension of uneven depth, flat
// dimensions, values in quarters), rows then moved onto parent members in the
// cube and in the table alike, random layouts and hidden members. Every cell
// of every level the layouts reach is compared under every function: the SQL
// aggregates (one row: the cube's 0 where SQL has NULL), MEDIAN() OVER, the
// mean absolute deviation as AVG(ABS(x - group mean)), and python3 with exact
// fractions for skewness, kurtosis and five custom functions of a handler.

#include "TestServer.h"
#include "../GridInfoTestUtil.h"

#include <QProcess>
#include <map>
#include <random>
#include <set>

namespace {

// Skewness and kurtosis as the view defines them, and the test handler's
// custom functions, for one group's values (in fact-table order) a line.
const char *const ExactStatistics = R"(
import sys, math
from fractions import Fraction as F
for line in sys.stdin:
    xs = [F(t) for t in line.split()]
    n = len(xs)
    m = sum(xs) / n
    d = [x - m for x in xs]
    var = (sum(t * t for t in d) - sum(d) ** 2 / n) / (n - 1) if n > 1 else 0
    if n > 1 and var != 0:
        skew = float(sum(t ** 3 for t in d) / (n * var)) / math.sqrt(var)
        kurt = float(sum(t ** 4 for t in d) / (n * var * var) - 3)
    else:
        skew = kurt = 0.0
    custom = [sum(x * x for x in xs), xs[0], sum((i + 1) * x for i, x in enumerate(xs)),
              (max(xs) - min(xs)) / n, None if n < 3 else xs[-1]]
    print(' '.join(repr(v) for v in [skew, kurt] + [None if c is None else float(c) for c in custom]))
)";

// The test handler: the same five functions in doubles.
void TestHandler(TObject *, TFunction Fn, const TDoubleArray &X, bool &Empty, double &Value) {
  // The group must hold at least one value, since item 0 is read before the loop. For the values 2
  // and 4 the five functions give 20, 2, 2 + 8 = 10, (4 - 2) / 2 = 1 and, with fewer than three
  // values, empty.
  const int32_t N = X.Count();
  double A = 0, Lo = X.Items(0), Hi = X.Items(0);
  for (int32_t I = 0; I < N; ++I) {
    const double V = X.Items(I);
    Lo = std::min(Lo, V);
    Hi = std::max(Hi, V);
    A += Fn == stCustom1 ? V * V : Fn == stCustom3 ? (I + 1) * V : 0;
  }
  switch (Fn) {
  case stCustom1:
  case stCustom3: Value = A; break;
  case stCustom2: Value = X.Items(0); break;
  case stCustom4: Value = (Hi - Lo) / N; break;
  default:
    Empty = N < 3;
    Value = X.Items(N - 1);
  }
}

// One row of a level's SQL result: the expected figures of one cell. Values lists the group's
// numbers in id order, separated by spaces, which is the line the python script reads.
struct TGroup {
  std::vector<int32_t> Keys; // per grouped dimension
  double Sum, Count, Avg, Min, Max, Var, StdDev, Mad, Median;
  bool VarNull;
  QString Values;
};

// One query's worth of cells. A set bit in Mask means that the active position is totalled; Level
// is the depth at which d0 is grouped, and stays 1 where d0 is totalled or not active.
struct TLevel {
  uint32_t Mask;
  int Level;
  std::vector<int> Grouped; // active positions not totalled
  QString SQL;
  std::vector<TGroup> Groups;
};

// Keeps the same facts in MariaDB tables and in a cube and compares the two. The constructor fills
// the tables, Open loads the cube from them and moves rows in both, and Compare may then follow
// each Shuffle. Random choices come from the caller's generator, so adding or reordering a draw
// changes all later data and layouts.
class TOracle {
public:
  TOracle(std::mt19937 &Rng, TMySQLConnection *Conn, int Rows) : R(Rng), Conn(Conn) {
    // d0: lookup members 1..N, each parented by an earlier one or a root.
    const int N = Uniform(4, 16);
    // Parent 0 marks a root. A later member is a root one time in three and otherwise hangs under
    // a smaller key, so no cycle can arise and the highest key is always a leaf.
    Parent[1] = 0;
    for (int K = 2; K <= N; ++K)
      Parent[K] = Uniform(0, 2) == 0 ? 0 : Uniform(1, K - 1);
    std::set<int> Parents;
    for (auto [K, P] : Parent)
      if (P)
        Parents.insert(P);
    std::vector<int> Leaves;
    for (auto [K, P] : Parent)
      if (!Parents.count(K))
        Leaves.push_back(K);
    Dims = Uniform(2, 4);
    // A column beyond Dims gets size 1, so its facts all hold 1 and the INSERT can keep one shape
    // for every number of dimensions.
    for (int D = 1; D < 4; ++D)
      Sizes[D] = D < Dims ? Uniform(1, 5) : 1;
    Exec(u"DROP TABLE IF EXISTS oracle_facts, oracle_place, oracle_anc"_qs);
    Exec(u"CREATE TABLE oracle_place (id INT PRIMARY KEY, name VARCHAR(20), parent INT NULL)"_qs);
    Exec(u"CREATE TABLE oracle_facts (id INT PRIMARY KEY, d0 INT, d1 INT, d2 INT, d3 INT, v DOUBLE)"_qs);
    Exec(u"CREATE TABLE oracle_anc (member INT, lvl INT, anc INT)"_qs);
    QStringList Values;
    for (auto [K, P] : Parent) {
      Values << QStringLiteral("(%1, 'm%1', %2)").arg(K).arg(P ? QString::number(P) : u"NULL"_qs);
      int L = 1;
      // Lists the member itself and each of its ancestors with their depth, roots being level 1.
      // For the chain 1, 2, 5 member 5 yields (5, 3, 5), (5, 2, 2) and (5, 1, 1), so a query can
      // find the ancestor at a given level with a plain join.
      for (int A = K; Parent[A]; A = Parent[A])
        ++L;
      for (int A = K, AL = L; A; A = Parent[A], --AL)
        Anc.push_back({K, AL, A});
    }
    Exec(u"INSERT INTO oracle_place VALUES "_qs + Values.join(u',')); 
    Values.clear();
    for (const auto &[M, L, A] : Anc)
      Values << QStringLiteral("(%1, %2, %3)").arg(M).arg(L).arg(A);
    Exec(u"INSERT INTO oracle_anc VALUES "_qs + Values.join(u','));
    // Inserts in batches of 500; with no rows the loop never runs, so no empty VALUES list is
    // sent. The ids run from 0 without gaps, which lets Open use a fact-table row number as an id.
    for (int Row = 0; Row < Rows; Row += 500) {
      Values.clear();
      for (int I = Row; I < std::min(Rows, Row + 500); ++I)
        Values << QStringLiteral("(%1, %2, %3, %4, %5, %6)")
                      .arg(I)
                      .arg(Leaves[size_t(Uniform(0, int(Leaves.size()) - 1))])
                      .arg(Uniform(1, Sizes[1]))
                      .arg(Uniform(1, Sizes[2]))
                      .arg(Uniform(1, Sizes[3]))
                      .arg(Uniform(-2000, 2000) * 0.25);
      Exec(u"INSERT INTO oracle_facts VALUES "_qs + Values.join(u','));
    }
    // The order by id makes fact-table row R the record with id R. Both the row moves in Open and
    // the order-dependent custom functions rest on this.
    Facts = Query(&QueryOwner, u"Facts"_qs, QStringLiteral("SELECT %1, v FROM oracle_facts ORDER BY id").arg(DimColumns().join(u", ")));
    Places = Query(&QueryOwner, u"Places"_qs, u"SELECT * FROM oracle_place"_qs);
  }

  // Must run once, before Shuffle or Compare. d0 is added first, so it is item 0 of the dimension
  // map when the lookup table is attached.
  void Open(TViewFixture &F) {
    F.Cube->SetDataSet(Facts);
    AddItem(*F.Cube, u"d0"_qs, ftInteger, dsDimension);
    F.Cube->SetLookupTable(F.Cube->DimensionMap()->Items(0), Places, u"id"_qs, u"name"_qs, u"parent"_qs);
    for (int D = 1; D < Dims; ++D)
      AddItem(*F.Cube, QStringLiteral("d%1").arg(D), ftInteger, dsDimension);
    AddItem(*F.Cube, u"v"_qs, ftFloat, dsSummary);
    F.Cube->SetActive(true);
    ASSERT_TRUE(F.View->IsActive());
    // Rows moved onto an ancestor of their member, in the table and in the cube.
    TFactTable &T = *F.Cube->FactTable();
    const TDimension &Place = *F.Cube->Dimensions()->Items(0);
    QStringList Cases, Ids;
    for (int32_t Row = 0; Row < T.Count(); ++Row) {
      // The fact table holds member indexes while the SQL table holds keys, hence the translation
      // here and back again through IndexOf below.
      const int Key = Place.Keys.Items(T.GetMemberAt(Row, 0));
      // Rows on a root stay, as do about three in four of the others.
      if (!Parent[Key] || Uniform(0, 3))
        continue;
      // Starts at the direct parent and climbs on with an even chance at each step, so a row may
      // end on any ancestor up to the root.
      int To = Parent[Key];
      while (Parent[To] && Uniform(0, 1))
        To = Parent[To];
      T.SetMemberAt(Row, 0, Place.Keys.IndexOf(To));
      Cases << QStringLiteral("WHEN %1 THEN %2").arg(Row).arg(To);
      Ids << QString::number(Row);
    }
    // One UPDATE moves all the rows; it is skipped when none moved, as an empty CASE and IN list
    // would not parse.
    if (!Ids.isEmpty())
      Exec(QStringLiteral("UPDATE oracle_facts SET d0 = CASE id %1 END WHERE id IN (%2)").arg(Cases.join(u' '), Ids.join(u',')));
    // The rows were changed directly in the fact table, after the cube was opened, so the change
    // has to be announced before the view is compared.
    F.Cube->NotifyDataChanged();
  }

  // A random layout (the first: every dimension active) with random hidden members.
  void Shuffle(TViewFixture &F, bool AllActive) {
    for (int D = 0; D < Dims; ++D)
      F.View->MoveDim(D, TDimGroup(Uniform(0, AllActive ? 1 : 2)), Uniform(0, 3));
    for (int D = 0; D < Dims; ++D) {
      TDimensionState &S = *F.View->DimensionState(D);
      // Starts each layout from all members shown, so that hidden ones do not pile up from one
      // layout to the next. Dimensions left out of the layout get hidden members too, and
      // IncludedKeys filters by them as well.
      S.ShowAllMembers();
      for (int H = Uniform(0, 2); H > 0; --H)
        S.SetMemberVisible(Uniform(0, S.ViewSize() - 1), false);
    }
  }

  // Every level of the layout against MariaDB and python; returns the cells compared.
  int Compare(TViewFixture &F) {
    const int A = F.View->ActiveCount();
    std::vector<TLevel> Levels;
    // Each subset of the active positions is taken as the totalled ones; with none active the
    // single mask 0 is the grand total. With d0 at position 0, three levels deep, and one flat
    // dimension, masks 0 and 2 give three levels each and masks 1 and 3 one each: eight queries.
    for (uint32_t Mask = 0; Mask < (1u << A); ++Mask) {
      const int Hier = F.View->ActivePosition(0);
      const bool Deep = Hier >= 0 && !(Mask >> Hier & 1);
      for (int Level = 1; Level <= (Deep ? F.View->DimensionState(0)->Depth() : 1); ++Level)
        Levels.push_back(QueryLevel(F, Mask, Level));
    }
    // Holds pointers into Levels, which therefore must not grow from here on. Collecting the
    // groups of all levels lets one python run serve the whole layout.
    std::vector<const TGroup *> All;
    for (const TLevel &L : Levels)
      for (const TGroup &G : L.Groups)
        All.push_back(&G);
    const QStringList Exact = Python(All);
    // Position in Exact of the current level's first group; it advances by the group count, in the
    // same order in which All was filled.
    size_t Next = 0;
    int Cells = 0;
    for (const TLevel &L : Levels) {
      // The cube's level holds exactly these cells.
      std::vector<int32_t> Vector(size_t(A), 1);
      if (const int H = F.View->ActivePosition(0); H >= 0)
        Vector[size_t(H)] = L.Level;
      const int Index = F.View->SummaryStates()->FetchLevel(L.Mask, Vector.data());
      const TTotals &T = *F.View->SummaryStates()->Items(0)->Level(Index);
      // Counts the cube's cells that hold facts. Comparing the SQL groups alone would miss a cell
      // that the cube has and MariaDB does not.
      int32_t Valued = 0;
      for (int32_t I = 0; I < T.Counts.Count(); ++I)
        Valued += T.Counts.Items(I) > 0;
      EXPECT_EQ(Valued, int32_t(L.Groups.size())) << L.SQL.toStdString();
      // The median last: asking it puts the level's second pass in value order,
      // and the custom functions would then get their values in value order.
      for (bool Median : {false, true})
        for (size_t G = 0; G < L.Groups.size(); ++G)
          CompareCell(F, L.Grouped, L.Groups[G], Exact.value(qsizetype(Next + G)).split(u' '), Median);
      Next += L.Groups.size();
      Cells += int(L.Groups.size());
    }
    return Cells;
  }

private:
  int Uniform(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(R); }
  void Exec(const QString &SQL) { Conn->ExecSQL(SQL); }
  QStringList DimColumns() const {
    QStringList L;
    for (int D = 0; D < Dims; ++D)
      L << QStringLiteral("d%1").arg(D);
    return L;
  }
  TMySQLQuery *Query(TComponent *Owner, const QString &Name, const QString &SQL) { return NewQuery(Owner, Conn, Name, SQL); }

  // The keys of the members a row may stand on: shown and included.
  QString IncludedKeys(TViewFixture &F, int D) {
    // With no member left the condition is FALSE, since an empty IN list is not valid SQL; the
    // level then has no groups.
    const TDimensionState &S = *F.View->DimensionState(D);
    QStringList Keys;
    const TIntegerArray &K = F.Cube->Dimensions()->Items(D)->Keys;
    for (int32_t M = 0; M < K.Count(); ++M) {
      const int P = S.PositionOfMember(M);
      if (P >= 0 && S.IsIncluded(P))
        Keys << QString::number(K.Items(M));
    }
    return Keys.isEmpty() ? u"FALSE"_qs : QStringLiteral("f.d%1 IN (%2)").arg(D).arg(Keys.join(u','));
  }

  // Builds and runs the query for one level. The inner select attaches each group's mean and
  // median to its rows, and the outer one collapses the rows to one per group.
  TLevel QueryLevel(TViewFixture &F, uint32_t Mask, int Level) {
    const int A = F.View->ActiveCount();
    TLevel L{Mask, Level, {}, {}, {}};
    std::vector<int> &Grouped = L.Grouped;
    QStringList Groups, Where;
    for (int I = 0; I < A; ++I)
      if (!(Mask >> I & 1)) {
        const int D = F.View->ActiveState(I)->DimID();
        Grouped.push_back(I);
        // d0 is grouped by the ancestor at the wanted level, not by the fact's own member. A fact
        // on a member above that level finds no ancestor row there and drops out of the level.
        Groups << (D == 0 ? u"a.anc"_qs : QStringLiteral("f.d%1").arg(D));
      }
    // Every dimension filters, even a totalled or inactive one, and d0 by the fact's own member
    // rather than by its ancestor.
    for (int D = 0; D < Dims; ++D)
      Where << IncludedKeys(F, D);
    // Joined only where d0 is grouped. A member has at most one ancestor per level, so the join
    // never doubles a fact.
    const bool Join = std::any_of(Grouped.begin(), Grouped.end(), [&](int I) { return F.View->ActiveState(I)->DimID() == 0; });
    QStringList Named;
    for (int G = 0; G < Groups.size(); ++G)
      Named << QStringLiteral("%1 AS g%2").arg(Groups[G]).arg(G);
    QStringList Keys;
    for (int G = 0; G < Groups.size(); ++G)
      Keys << QStringLiteral("g%1").arg(G);
    // Without keys the window is OVER (), which treats all the rows as one group, as the grand
    // total needs.
    const QString Partition = Keys.isEmpty() ? QString() : u"PARTITION BY "_qs + Keys.join(u", ");
    const QString Inner =
        QStringLiteral("SELECT f.id, f.v%1%2, AVG(f.v) OVER (%3) AS mean, MEDIAN(f.v) OVER (%3) AS med "
                       "FROM oracle_facts f %4 WHERE %5")
            .arg(Named.isEmpty() ? QString() : u", "_qs, Named.join(u", "), Partition,
                 Join ? QStringLiteral("JOIN oracle_anc a ON a.member = f.d0 AND a.lvl = %1").arg(Level) : QString(),
                 Where.join(u" AND "));
    // The median is the same on every row of a group, so MAX(med) merely picks it. For 1, 2 and 6
    // the mean is 3 and the mean absolute deviation (2 + 1 + 3) / 3 = 2. The concatenation is
    // ordered by id because the second, third and fifth custom functions depend on the order.
    const QString SQL =
        QStringLiteral("SELECT %1%2 SUM(v), COUNT(v), AVG(v), MIN(v), MAX(v), VAR_SAMP(v), STDDEV_SAMP(v), "
                       "AVG(ABS(v - mean)), MAX(med), GROUP_CONCAT(v ORDER BY id SEPARATOR ' ') FROM (%3) t %4")
            .arg(Keys.join(u", "), Keys.isEmpty() ? QString() : u","_qs, Inner,
                 Keys.isEmpty() ? QString() : u"GROUP BY "_qs + Keys.join(u", "));
    L.SQL = SQL;
    std::vector<TGroup> &Result = L.Groups;
    {
      TComponent Owner;
      TMySQLQuery *Q = Query(&Owner, u"Level"_qs, SQL);
      Q->Open();
      for (; !Q->Eof(); Q->Next()) {
        const int K = int(Keys.size());
        auto Field = [&](int I) { return Q->Fields()[K + I]; };
        if (Field(1)->AsFloat() == 0)
          continue; // no group at all (the grand total of nothing)
        TGroup G;
        for (int I = 0; I < K; ++I)
          G.Keys.push_back(Q->Fields()[I]->AsInteger());
        G.Sum = Field(0)->AsFloat();
        G.Count = Field(1)->AsFloat();
        G.Avg = Field(2)->AsFloat();
        G.Min = Field(3)->AsFloat();
        G.Max = Field(4)->AsFloat();
        G.VarNull = Field(5)->IsNull();
        G.Var = Field(5)->AsFloat();
        G.StdDev = Field(6)->AsFloat();
        G.Mad = Field(7)->AsFloat();
        G.Median = Field(8)->AsFloat();
        G.Values = Field(9)->AsString();
        Result.push_back(G);
      }
    }
    return L;
  }

  void CompareCell(TViewFixture &F, const std::vector<int> &Grouped, const TGroup &G, const QStringList &Exact,
                   bool Median) {
    // -1 addresses the total of a position. For a grouped one the SQL key is turned into a member
    // index and that into a position in the view.
    std::vector<int32_t> Address(size_t(F.View->ActiveCount()), -1);
    for (size_t I = 0; I < Grouped.size(); ++I) {
      const TDimensionState &S = *F.View->ActiveState(Grouped[I]);
      Address[size_t(Grouped[I])] = S.PositionOfMember(F.Cube->Dimensions()->Items(S.DimID())->Keys.IndexOf(G.Keys[I]));
    }
    const bool One = G.Count == 1;
    // Exact holds the script's output in its order: skewness, kurtosis, then the five custom
    // functions. The facts are quarters, which doubles hold without rounding, so sums, minima and
    // maxima can be compared for equality. NAN stands for a value the cube must report as empty.
    struct TExpect {
      TFunction Fn;
      double Value;
      double Tolerance; // 0: exact
    } Expect[] = {
        {stSum, G.Sum, 0}, {stCount, G.Count, 0}, {stAverage, G.Avg, 1e-12}, {stMin, G.Min, 0}, {stMax, G.Max, 0},
        {stVariance, One ? 0 : G.Var, 1e-12}, {stStdDev, One ? 0 : G.StdDev, 1e-12}, {stMeanAbsDev, G.Mad, 1e-12},
        {stSkewness, Exact[0].toDouble(), 1e-9}, {stKurtosis, Exact[1].toDouble(), 1e-9},
        {stCustom1, Exact[2].toDouble(), 0}, {stCustom2, Exact[3].toDouble(), 0}, {stCustom3, Exact[4].toDouble(), 0},
        {stCustom4, Exact[5].toDouble(), 0}, {stCustom5, Exact[6] == u"None" ? NAN : Exact[6].toDouble(), 0},
        {stMedian, G.Median, 0},
    };
    // The sample variance divides by n - 1, so SQL returns NULL for exactly the groups of one
    // value, where the cube is expected to give 0.
    EXPECT_EQ(G.VarNull, One);
    for (const TExpect &E : Expect) {
      if ((E.Fn == stMedian) != Median)
        continue;
      double V = 0;
      const bool Has = F.Value(Address, 0, E.Fn, V);
      SCOPED_TRACE(SummaryTypeCaption(E.Fn).toStdString() + " of " + G.Values.left(200).toStdString());
      // A mismatch here ends this cell only; Compare goes on with the next one.
      ASSERT_EQ(Has, !std::isnan(E.Value));
      if (!Has)
        continue;
      if (E.Tolerance == 0)
        EXPECT_EQ(V, E.Value);
      else
        EXPECT_TRUE(Near(V, E.Value, E.Tolerance) || std::fabs(V - E.Value) <= 1e-9) << V << " expected " << E.Value;
    }
  }

  // Sends one line per group and expects one line back for each, in the same order. Every group
  // has at least one value, as QueryLevel drops empty ones, so the script never divides by zero.
  QStringList Python(const std::vector<const TGroup *> &Groups) {
    QByteArray Input;
    for (const TGroup *G : Groups)
      Input += G->Values.toUtf8() + '\n';
    QProcess P;
    // The system's interpreter when there is one (a shim on PATH may cost a second a call).
    P.start(QFile::exists(u"/usr/bin/python3"_qs) ? u"/usr/bin/python3"_qs : u"python3"_qs,
            {u"-c"_qs, QString::fromUtf8(ExactStatistics)});
    EXPECT_TRUE(P.waitForStarted());
    P.write(Input);
    // Ends the script's input. Without this its read loop would keep waiting and the process would
    // not finish within the two minutes allowed.
    P.closeWriteChannel();
    EXPECT_TRUE(P.waitForFinished(120000));
    const QStringList Lines = QString::fromUtf8(P.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(Lines.size(), qsizetype(Groups.size())) << P.readAllStandardError().toStdString();
    return Lines;
  }

  std::mt19937 &R;
  TMySQLConnection *Conn;
  // Owns Facts and Places. The cube reads from them, so the oracle has to outlive the fixture; the
  // test declares it first for that reason to hold.
  TComponent QueryOwner;
  int Dims = 2;
  std::map<int, int> Sizes;
  std::map<int, int> Parent;
  std::vector<std::tuple<int, int, int>> Anc;
  TMySQLQuery *Facts = nullptr;
  TMySQLQuery *Places = nullptr;
};

TEST(AggregationOracle, EveryCellOfEveryLevelAgreesWithMariaDBAndExactFractions) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  // GROUP_CONCAT cuts its result at this length, and a shortened list would give python fewer
  // values than the cube aggregated.
  Conn->ExecSQL(u"SET SESSION group_concat_max_len = 100000000"_qs);
  // The fixed seed repeats the same draws on each run; the one generator continues through all row
  // counts.
  std::mt19937 Rng(7031);
  int Cells = 0;
  for (int Rows : {0, 1, 40, 300, 1200, 3000}) {
    SCOPED_TRACE(Rows);
    TOracle Oracle(Rng, Conn, Rows);
    TViewFixture F;
    F.View->FunctionDefs()->EnsureItems();
    // One definition for each of the handler's five custom functions.
    for (int K = 0; K < 5; ++K)
      F.View->FunctionDefs()->Add();
    F.View->OnCalcAggregateFunction = TestHandler;
    Oracle.Open(F);
    // An ASSERT inside Open leaves only Open, so the test has to stop here itself.
    if (::testing::Test::HasFatalFailure())
      return;
    Cells += Oracle.Compare(F); // as opened: no member hidden
    for (int Layout = 0; Layout < 3; ++Layout) {
      SCOPED_TRACE(Layout);
      Oracle.Shuffle(F, Layout == 0);
      Cells += Oracle.Compare(F);
    }
    // Closes the cube while the oracle's queries still exist, before the next round drops and
    // recreates the tables.
    F.Cube->SetActive(false);
  }
  // Guards against a run that passes because its queries returned hardly any groups to compare.
  EXPECT_GT(Cells, 300);
}

} // namespace
