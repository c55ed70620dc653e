// Orders over numeric keys: an index built by sorting, the same index kept
// current row by row (each row placed by comparing it with its neighbours), the
// index of the same fields the other way (turned from the built one unless the
// key is one number, which sorts afresh), and a reference sorted here from the
// values themselves must all agree. Integers of every width with their limits,
// doubles with -0.0, infinities and NaN, Nulls, many equal keys (their rows stay
// in the order they were added), descending and case-insensitive parts, numbers
// mixed with texts; unique indexes refuse what the comparison calls equal.

#include "ClientDataSetTestSupport.h"
#include "ErrorOf.h"

#include "platform/rtl/TextCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

// A namespace of its own: the folder's tests build as one unit.
namespace KeyOrderTest {

enum class TKind { Int, Real, Text };

struct TColumnSpec {
  const char *Name;
  TFieldType Type;
  TKind Kind;
};

const TColumnSpec Columns[] = {
    {"I32", ftInteger, TKind::Int},   {"I64", ftLargeint, TKind::Int}, {"SML", ftSmallint, TKind::Int},
    {"WRD", ftWord, TKind::Int},      {"BOOL", ftBoolean, TKind::Int}, {"DBL", ftFloat, TKind::Real},
    {"CUR", ftCurrency, TKind::Real}, {"DT", ftDateTime, TKind::Real}, {"TXT", ftString, TKind::Text},
};
constexpr size_t ColumnCount = std::size(Columns);

struct TCell {
  bool Null = true;
  int64_t Int = 0;
  double Real = 0;
  QString Text;
};

struct TRow {
  int Id;
  std::array<TCell, ColumnCount> Cells;
};

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t I64Min = std::numeric_limits<int64_t>::min(), I64Max = std::numeric_limits<int64_t>::max();

// Few values per column, so keys repeat often; Null among them.
TCell Pick(size_t Column, std::mt19937 &Rng) {
  TCell C;
  const uint32_t R = Rng();
  if (R % 8 == 0)
    return C;
  C.Null = false;
  const auto Of = [R](const auto &Pool) { return Pool[(R / 8) % std::size(Pool)]; };
  switch (Column) {
  case 0:
    C.Int = Of(std::array<int64_t, 7>{INT32_MIN, -1, 0, 1, 7, 256, INT32_MAX});
    break;
  // 2^53 and 2^53 + 1 are one double: they stay apart only when read as integers.
  case 1:
    C.Int = Of(std::array<int64_t, 9>{I64Min, I64Min + 1, -1, 0, 1, int64_t(1) << 53, (int64_t(1) << 53) + 1,
                                      I64Max - 1, I64Max});
    break;
  case 2:
    C.Int = Of(std::array<int64_t, 6>{-32768, -256, -1, 0, 1, 32767});
    break;
  case 3:
    C.Int = Of(std::array<int64_t, 6>{0, 1, 255, 32767, 32768, 65535});
    break;
  case 4:
    C.Int = R / 8 % 2;
    break;
  case 5:
    C.Real = Of(std::array<double, 13>{-Inf, -1e308, -1.5, -0.0, 0.0, 5e-324, 1.5, 1.5000000000000002, 1e308, Inf, NaN,
                                       -NaN, 2.5});
    break;
  case 6:
    C.Real = Of(std::array<double, 6>{-1000.25, -0.0001, 0, 0.0001, 2.5, 1e9});
    break;
  case 7:
    C.Real = Of(std::array<double, 6>{-693593, -1.5, 0, 45000.25, 45000.75, 2958465.5});
    break;
  default:
    C.Text = Of(std::array<QString, 6>{u"a"_qs, u"A"_qs, u"ą"_qs, u"b"_qs, u"Ż"_qs, u"zz"_qs});
    break;
  }
  return C;
}

Variant ValueOf(size_t Column, const TCell &C) {
  if (C.Null)
    return Variant::Null();
  switch (Columns[Column].Kind) {
  case TKind::Int:
    return Columns[Column].Type == ftBoolean ? Variant(C.Int != 0) : Variant(static_cast<long long>(C.Int));
  case TKind::Real:
    return Variant(C.Real);
  default:
    return Variant(C.Text);
  }
}

std::vector<Variant> RecordOf(const TRow &Row) {
  std::vector<Variant> Values{Row.Id};
  for (size_t C = 0; C < ColumnCount; ++C)
    Values.push_back(ValueOf(C, Row.Cells[C]));
  return Values;
}

TClientDataSet *MakeData(TComponent *Owner) {
  auto *D = new TClientDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  for (const TColumnSpec &C : Columns)
    D->FieldDefs().Add(QString::fromLatin1(C.Name), C.Type, C.Kind == TKind::Text ? 8 : 0);
  D->CreateDataSet();
  return D;
}

struct TIndexSpec {
  const char *Fields, *Desc, *CaseIns;
  TIndexOptions Options;
};

// The same fields with every direction turned.
TIndexSpec Mirrored(const TIndexSpec &S, QByteArray &DescStore) {
  const QStringList Fields = SplitFieldNames(QString::fromLatin1(S.Fields));
  const QStringList Desc = SplitFieldNames(QString::fromLatin1(S.Desc));
  QStringList Turned;
  for (const QString &F : Fields)
    if (!(S.Options & ixDescending) && !Desc.contains(F))
      Turned << F;
  DescStore = Turned.join(u';').toLatin1();
  TIndexSpec M = S;
  M.Desc = DescStore.constData();
  M.Options = S.Options & ~TIndexOptions(ixDescending);
  return M;
}

int CompareCells(TKind Kind, bool CaseIns, const TCell &A, const TCell &B) {
  if (A.Null || B.Null)
    return A.Null == B.Null ? 0 : (A.Null ? -1 : 1);
  switch (Kind) {
  case TKind::Int:
    return A.Int < B.Int ? -1 : (B.Int < A.Int ? 1 : 0);
  case TKind::Real:
    if (std::isnan(A.Real) || std::isnan(B.Real))
      return std::isnan(A.Real) == std::isnan(B.Real) ? 0 : (std::isnan(A.Real) ? 1 : -1);
    return A.Real < B.Real ? -1 : (B.Real < A.Real ? 1 : 0);
  default: {
    const int R = CaseIns ? WideCompareText(A.Text, B.Text) : WideCompareStr(A.Text, B.Text);
    return R < 0 ? -1 : (R > 0 ? 1 : 0);
  }
  }
}

size_t ColumnNamed(const QString &Name) {
  for (size_t C = 0; C < ColumnCount; ++C)
    if (Name == QLatin1String(Columns[C].Name))
      return C;
  ADD_FAILURE() << "no column " << Name.toStdString();
  return 0;
}

// The ids of Rows (in the order they were added) stably sorted by the index.
QStringList Reference(const std::vector<TRow> &Rows, const TIndexSpec &S) {
  struct TPart {
    size_t Column;
    bool Desc, CaseIns;
  };
  std::vector<TPart> Parts;
  const QStringList Desc = SplitFieldNames(QString::fromLatin1(S.Desc));
  const QStringList CaseIns = SplitFieldNames(QString::fromLatin1(S.CaseIns));
  for (const QString &F : SplitFieldNames(QString::fromLatin1(S.Fields)))
    Parts.push_back({ColumnNamed(F), (S.Options & ixDescending) || Desc.contains(F),
                     (S.Options & ixCaseInsensitive) || CaseIns.contains(F)});
  std::vector<TRow> Sorted = Rows;
  std::stable_sort(Sorted.begin(), Sorted.end(), [&](const TRow &A, const TRow &B) {
    for (const TPart &P : Parts) {
      const int R = CompareCells(Columns[P.Column].Kind, P.CaseIns, A.Cells[P.Column], B.Cells[P.Column]);
      if (R != 0)
        return P.Desc ? R > 0 : R < 0;
    }
    return false;
  });
  QStringList Ids;
  for (const TRow &R : Sorted)
    Ids << QString::number(R.Id);
  return Ids;
}

QStringList IdsIn(TClientDataSet *D, const QString &Index) {
  D->SetIndexName(Index);
  return Column(D, QStringLiteral("ID"));
}

void AddIndex(TClientDataSet *D, const QString &Name, const TIndexSpec &S) {
  D->AddIndex(Name, QString::fromLatin1(S.Fields), S.Options, QString::fromLatin1(S.Desc),
              QString::fromLatin1(S.CaseIns));
}

TEST(ClientDataSetKeyOrder, BuiltKeptAndTurnedOrdersAgreeWithTheComparison) {
  const TIndexSpec Cases[] = {
      {"I32", "", "", {}},
      {"I32", "I32", "", {}},
      {"I64", "", "", {}},
      {"I64", "", "", ixDescending},
      {"SML", "", "", {}},
      {"WRD", "WRD", "", {}},
      {"BOOL", "", "", {}},
      {"DBL", "", "", {}},
      {"DBL", "", "", ixDescending},
      {"CUR", "CUR", "", {}},
      {"DT", "", "", {}},
      {"I32;DBL", "DBL", "", {}},
      {"BOOL;I64;SML", "I64", "", {}},
      {"TXT;I32", "I32", "TXT", {}},
      {"DBL;TXT;I64", "", "", ixDescending | ixCaseInsensitive},
      {"WRD;TXT", "", "", {}},
  };
  for (const TIndexSpec &Case : Cases) {
    SCOPED_TRACE(QStringLiteral("%1 desc %2 options %3")
                     .arg(QString::fromLatin1(Case.Fields), QString::fromLatin1(Case.Desc))
                     .arg(int(Case.Options))
                     .toStdString());
    std::mt19937 Rng(4099);
    std::vector<TRow> Rows;
    int NextId = 1;
    const auto NewRow = [&] {
      TRow Row{NextId++, {}};
      for (size_t C = 0; C < ColumnCount; ++C)
        Row.Cells[C] = Pick(C, Rng);
      return Row;
    };
    for (int I = 0; I < 400; ++I)
      Rows.push_back(NewRow());
    TComponent Owner;
    TClientDataSet *Built = MakeData(&Owner);
    for (const TRow &Row : Rows)
      Built->AppendRecord(RecordOf(Row));
    AddIndex(Built, QStringLiteral("X"), Case);
    ASSERT_EQ(IdsIn(Built, QStringLiteral("X")), Reference(Rows, Case)) << "built by sorting";

    // Changes move rows one at a time in the built index; a changed row keeps
    // its place among equal keys (the order it was added), a new one comes last
    // among them.
    for (int Step = 0; Step < 120; ++Step) {
      const uint32_t Op = Rng() % 4;
      if (Op == 0) {
        Rows.push_back(NewRow());
        Built->AppendRecord(RecordOf(Rows.back()));
        continue;
      }
      const size_t At = Rng() % Rows.size();
      ASSERT_TRUE(Built->Locate(QStringLiteral("ID"), Rows[At].Id, {}));
      if (Op == 1) {
        Built->Delete();
        Rows.erase(Rows.begin() + ptrdiff_t(At));
        continue;
      }
      const size_t C = Rng() % ColumnCount;
      Rows[At].Cells[C] = Pick(C, Rng);
      Built->Edit();
      Built->FieldByName(QString::fromLatin1(Columns[C].Name))->SetAsVariant(ValueOf(C, Rows[At].Cells[C]));
      Built->Post();
    }
    ASSERT_EQ(IdsIn(Built, QStringLiteral("X")), Reference(Rows, Case)) << "kept current";

    QByteArray DescStore;
    const TIndexSpec Turned = Mirrored(Case, DescStore);
    AddIndex(Built, QStringLiteral("TURNED"), Turned);
    EXPECT_EQ(IdsIn(Built, QStringLiteral("TURNED")), Reference(Rows, Turned)) << "turned from the built index";

    // Each row placed by the row comparison alone: both indexes exist before
    // any row.
    TClientDataSet *Placed = MakeData(&Owner);
    AddIndex(Placed, QStringLiteral("X"), Case);
    AddIndex(Placed, QStringLiteral("TURNED"), Turned);
    for (const TRow &Row : Rows)
      Placed->AppendRecord(RecordOf(Row));
    EXPECT_EQ(IdsIn(Placed, QStringLiteral("X")), IdsIn(Built, QStringLiteral("X")));
    EXPECT_EQ(IdsIn(Placed, QStringLiteral("TURNED")), IdsIn(Built, QStringLiteral("TURNED")));

    // The same rows sorted afresh the other way, no index to turn.
    TClientDataSet *Fresh = MakeData(&Owner);
    for (const TRow &Row : Rows)
      Fresh->AppendRecord(RecordOf(Row));
    AddIndex(Fresh, QStringLiteral("TURNED"), Turned);
    EXPECT_EQ(IdsIn(Fresh, QStringLiteral("TURNED")), IdsIn(Built, QStringLiteral("TURNED")));
  }
}

TEST(ClientDataSetKeyOrder, UniqueNumericIndexesRefuseEqualKeys) {
  struct TCase {
    const char *Name;
    const char *Field;
    std::vector<Variant> Values;
    bool Refused;
  };
  const TCase Cases[] = {
      {"distinct integers and one Null", "I32", {1, 2, 3, Variant::Null()}, false},
      {"two Nulls are one key", "I32", {Variant::Null(), 1, Variant::Null()}, true},
      {"int64 limits", "I64", {I64Max, I64Max - 1, I64Min, 0LL}, false},
      {"2^53 and 2^53 + 1", "I64", {int64_t(1) << 53, (int64_t(1) << 53) + 1}, false},
      {"the same int64", "I64", {I64Min, 5LL, I64Min}, true},
      {"words above 32767", "WRD", {65535, 32767, 32768, 0}, false},
      {"0.0 and -0.0", "DBL", {0.0, 1.0, -0.0}, true},
      {"NaN and -NaN", "DBL", {NaN, -NaN}, true},
      {"NaN beside the infinities", "DBL", {NaN, Inf, -Inf, 0.0}, false},
      {"neighbouring doubles", "DBL", {1.5, 1.5000000000000002}, false},
  };
  // The field alone, and beside a field Null in every record (a key of two fields).
  for (const TCase &C : Cases)
    for (const QString &Key : {QString::fromLatin1(C.Field), QString::fromLatin1(C.Field) + u";BOOL"_qs})
      for (const bool Turned : {false, true}) {
        SCOPED_TRACE(C.Name);
        SCOPED_TRACE(Key.toStdString() + (Turned ? ", turned from a built index" : ", sorted"));
        const QString Field = QString::fromLatin1(C.Field);
        TComponent Owner;
        TClientDataSet *D = MakeData(&Owner);
        D->SetName(QStringLiteral("Keys"));
        int Id = 0;
        for (const Variant &V : C.Values) {
          D->Append();
          D->FieldByName(QStringLiteral("ID"))->SetAsInteger(++Id);
          D->FieldByName(Field)->SetAsVariant(V);
          D->Post();
        }
        if (Turned)
          D->AddIndex(QStringLiteral("UP"), Key, {});
        const auto Add = [&] { D->AddIndex(QStringLiteral("U"), Key, ixUnique | ixDescending); };
        if (C.Refused) {
          EXPECT_EQ(ErrorOf<EDatabaseError>(Add),
                    QStringLiteral("Keys: Key violation: index 'U' already holds this key"));
          EXPECT_EQ(D->IndexDefs()->IndexOf(QStringLiteral("U")), -1);
        } else {
          Add();
          QStringList Down = IdsIn(D, QStringLiteral("U"));
          EXPECT_EQ(Down.size(), qsizetype(C.Values.size()));
          if (Turned) { // distinct keys: descending is ascending read backwards
            std::reverse(Down.begin(), Down.end());
            EXPECT_EQ(Down, IdsIn(D, QStringLiteral("UP")));
          }
        }
      }
}

} // namespace KeyOrderTest
