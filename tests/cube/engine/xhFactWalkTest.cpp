// The fact pass over a client data set reads the records in its store
// without moving the cursor where it can, and through the cursor where it
// cannot (a filter, a calculated field, a handler of the rows read). Either
// way the cube must be the one the cursor's rows give: each case builds the
// same cube twice over one data set, once through the cursor (a handler of
// the rows read forces it) and once as the pass chooses, and compares every
// dimension's members, the fact rows, the summaries, or the error.

#include "xhVorantisTestUtil.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

namespace {

using V = std::vector<Variant>;

// Everything a cube holds that the pass fills, as text; or "error: " and the error.
QString Snapshot(TDataSet *Facts, const std::function<void(TVorantis &)> &Define, bool ThroughCursor,
                 int *RowsRead = nullptr) {
  TComponent Owner;
  auto &Cube = *new TVorantis(&Owner);
  Cube.Options()->SetShowProgressBar(false);
  Cube.SetDataSet(Facts);
  // A cube closes its data set when it goes: the next case reads the same records.
  TScopeExit Detach([&Cube] { Cube.SetDataSet(nullptr); });
  Define(Cube);
  if (ThroughCursor)
    Cube.OnReadFactTable = [RowsRead](TObject *, int Processed) {
      if (RowsRead)
        *RowsRead = Processed;
    };
  const QString Error = ErrorOf([&] { Cube.SetActive(true); });
  if (Error != u"<no error>")
    return QLatin1String("error: ") + Error;
  return CubeContents(Cube);
}

TClientDataSet *MakeClientTable(TComponent *Owner, TFieldType A, TFieldType B, const std::vector<V> &Rows) {
  auto *DS = new TClientDataSet(Owner);
  DS->SetName(QStringLiteral("Facts"));
  const auto Size = [](TFieldType T) { return T == ftWideString || T == ftString ? 40 : 0; };
  DS->FieldDefs().Add(QStringLiteral("A"), A, Size(A));
  DS->FieldDefs().Add(QStringLiteral("B"), B, Size(B));
  DS->FieldDefs().Add(QStringLiteral("Amount"), ftFloat, 0);
  DS->CreateDataSet();
  for (const V &Row : Rows)
    DS->AppendRecord(Row);
  return DS;
}

} // namespace

TEST(FactWalk, ClientDataSetGivesTheCursorsCube) {
  const Variant N = Variant::Null();
  const auto Day = [](int D) { return Variant::FromDate(EncodeDate(2024, 1, D)); };
  const auto Time = [](int H) { return Variant::FromDate(EncodeTime(H, 30, 0, 0)); };
  struct TCase {
    const char *Name;
    TFieldType A, B;
    TFieldType KeyType; // the map's type of A: a text type makes a text-keyed dimension
    std::vector<V> Rows; // A, B
    bool Range;          // A is also a range dimension and a summary
  };
  const TCase Cases[] = {
      {"integers", ftInteger, ftSmallint, ftInteger, {{5, 1}, {N, 2}, {3, N}, {5, 1}, {-7, 2}}, true},
      {"large and word", ftLargeint, ftWord, ftInteger, {{int64_t(1) << 30, 1}, {N, 65535}, {2, 0}}, true},
      {"integer as text", ftInteger, ftInteger, ftWideString, {{1, 1}, {22, N}, {N, 3}, {1, 1}}, true},
      {"floats", ftFloat, ftCurrency, ftInteger, {{2.0, 1.25}, {N, 2.5}, {-0.0, N}, {2.0, 1.25}}, true},
      {"a float key with a fraction", ftFloat, ftInteger, ftInteger, {{2.0, 1}, {2.0, 2}, {2.5, 3}}, false},
      {"decimals", ftBCD, ftBoolean, ftWideString, {{12.5, true}, {N, false}, {12.5, N}, {-3.0, true}}, true},
      {"dates and times", ftDate, ftTime, ftWideString, {{Day(3), Time(6)}, {N, Time(7)}, {Day(4), N}, {Day(3), Time(6)}}, true},
      {"date-times", ftDateTime, ftDate, ftWideString, {{Day(1), Day(2)}, {N, N}, {Day(1), Day(5)}}, true},
      {"texts", ftWideString, ftString, ftWideString, {{u"x", u"y"}, {u"X", u"Y"}, {N, u"y"}, {u"", N}, {u"żółw", u"ą"}}, false},
      {"texts as integers", ftWideString, ftInteger, ftInteger, {{u"12", 1}, {N, 2}, {u"7", 3}, {u"12", 1}}, false},
      {"a text that is no number", ftString, ftInteger, ftInteger, {{u"12", 1}, {u"4", 2}, {u"=1+1", 3}, {u"5", 4}}, false},
  };
  const auto Define = [](const TCase &C) {
    return [&C](TVorantis &Cube) {
      AddItem(Cube, QStringLiteral("A"), C.KeyType, dsDimension);
      AddItem(Cube, QStringLiteral("B"), C.B, dsUnknown);
      Cube.AddCompositeDimension(QStringLiteral("AB"), dgRow);
      Cube.AddCompositeField(QStringLiteral("AB"), QStringLiteral("A"));
      Cube.AddCompositeField(QStringLiteral("AB"), QStringLiteral("B"));
      if (C.Range) {
        TDimSum *Range = Cube.DimensionMap()->Add();
        Range->SetBaseFieldName(QStringLiteral("A"));
        Range->SetDisplayName(QStringLiteral("Range"));
        Range->SetBaseFieldType(C.A);
        Range->SetDimSumType(dsDimension);
        Range->SetRangeBased(true);
        Range->SetRangeMemberCount(2);
        TDimSum *Sum = AddItem(Cube, QStringLiteral("A"), C.A, dsSummary);
        Sum->SetDisplayName(QStringLiteral("Sum of A"));
      }
      AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
    };
  };
  // How the data set is shown: as it is, in an index's order, filtered.
  enum class TView { Plain, Indexed, Filtered };
  for (const TCase &C : Cases)
    for (TView View : {TView::Plain, TView::Indexed, TView::Filtered})
      for (TDimMemberIsNull Null : {dnTreatAsZero, dnCreateEmptyMember, dnIgnoreDimMember, dnException}) {
        SCOPED_TRACE(testing::Message() << C.Name << ", view " << int(View) << ", NULL policy " << Null);
        TFormatSettingsScope Polish(TFormatSettings::Polish());
        TComponent Owner;
        std::vector<V> Rows;
        for (size_t R = 0; R < C.Rows.size(); ++R)
          Rows.push_back({C.Rows[R][0], C.Rows[R][1], double(R) + 0.5});
        TClientDataSet *DS = MakeClientTable(&Owner, C.A, C.B, Rows);
        if (View == TView::Indexed)
          DS->SetIndexFieldNames(QStringLiteral("B;Amount"));
        if (View == TView::Filtered) {
          DS->SetFilter(QStringLiteral("Amount > 1"));
          DS->SetFiltered(true);
        }
        const auto Options = [&, Inner = Define(C)](TVorantis &Cube) {
          Cube.Options()->SetDimMemberIsNull(Null);
          Inner(Cube);
        };
        int RowsRead = -1;
        const QString Reference = Snapshot(DS, Options, true, &RowsRead);
        const bool ReferenceAtEnd = DS->Eof();
        DS->First();
        EXPECT_EQ(Snapshot(DS, Options, false), Reference);
        EXPECT_EQ(DS->Eof(), ReferenceAtEnd);
        if (Reference.startsWith(QLatin1String("error: ")))
          continue; // the rows read before it differ with where it came
        EXPECT_EQ(RowsRead, View == TView::Filtered ? int(Rows.size()) - 1 : int(Rows.size()));
      }
}

// A dimension over a calculated field is read through the cursor, which
// computes it for every record.
TEST(FactWalk, CalculatedFieldIsComputedForEveryRecord) {
  TComponent Owner;
  auto *DS = new TClientDataSet(&Owner);
  DS->FieldDefs().Add(QStringLiteral("A"), ftInteger);
  DS->FieldDefs().Add(QStringLiteral("Amount"), ftFloat);
  for (int I = 0; I < DS->FieldDefs().Count(); ++I)
    DS->FieldDefs()[I]->CreateField(&Owner);
  auto *Twice = new TIntegerField(&Owner);
  Twice->SetFieldName(QStringLiteral("Twice"));
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(DS);
  DS->OnCalcFields = [](TDataSet *D) {
    D->FieldByName(QStringLiteral("Twice"))->SetAsInteger(2 * D->FieldByName(QStringLiteral("A"))->AsInteger());
  };
  DS->CreateDataSet();
  for (int A : {3, 1, 3, 2})
    DS->AppendRecord({A, 1.0});
  const auto Define = [](TVorantis &Cube) {
    AddItem(Cube, QStringLiteral("Twice"), ftInteger, dsDimension);
    AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
  };
  const QString Walked = Snapshot(DS, Define, false);
  EXPECT_EQ(Walked, Snapshot(DS, Define, true));
  TComponent CubeOwner;
  auto &Cube = *new TVorantis(&CubeOwner);
  Cube.Options()->SetShowProgressBar(false);
  Cube.SetDataSet(DS);
  TScopeExit Detach([&Cube] { Cube.SetDataSet(nullptr); });
  Define(Cube);
  Cube.SetActive(true);
  EXPECT_EQ(Ints(Cube.Dimensions()->Items(0)->Keys), (std::vector<int32_t>{6, 2, 4}));
}

// Over many records the walk reads the store a batch at a time, dimension by
// dimension. Rows one dimension rejects are never read by the next, so values
// found only on rejected rows must not become members; and of two bad values
// in one batch the error of the earlier row is the one reported, whichever
// dimension reads it.
TEST(FactWalk, LongTablesGiveTheCursorsCubeAndItsFirstError) {
  const Variant N = Variant::Null();
  struct TCase {
    const char *Name;
    int BadA, BadB; // rows whose A is no number, whose B has a fraction; -1: none
  };
  const TCase Cases[] = {
      {"no bad value", -1, -1},
      {"a bad B before a bad A in one batch", 700, 530},
      {"a bad A before a bad B in one batch", 530, 700},
      {"bad values in two batches", 900, 300},
  };
  const auto Define = [](TVorantis &Cube) {
    AddItem(Cube, QStringLiteral("A"), ftInteger, dsDimension);
    AddItem(Cube, QStringLiteral("B"), ftInteger, dsUnknown);
    Cube.AddCompositeDimension(QStringLiteral("AB"), dgRow);
    Cube.AddCompositeField(QStringLiteral("AB"), QStringLiteral("A"));
    Cube.AddCompositeField(QStringLiteral("AB"), QStringLiteral("B"));
    AddItem(Cube, QStringLiteral("B"), ftInteger, dsDimension);
    AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
  };
  for (const TCase &C : Cases)
    for (TDimMemberIsNull Null : {dnTreatAsZero, dnCreateEmptyMember, dnIgnoreDimMember}) {
      SCOPED_TRACE(testing::Message() << C.Name << ", NULL policy " << Null);
      TComponent Owner;
      std::vector<V> Rows;
      for (int R = 0; R < 1000; ++R) {
        // A is NULL on every eleventh row, and only those rows hold B's values above 100.
        const bool NullA = R % 11 == 0;
        const Variant A = R == C.BadA ? Variant(u"=1+1") : NullA ? N : Variant(QString::number((R * 37) % 50));
        const Variant B = R == C.BadB ? Variant(2.5) : Variant(double(NullA ? 100 + R : (R * 13) % 40));
        Rows.push_back({A, B, double(R) + 0.25});
      }
      TClientDataSet *DS = MakeClientTable(&Owner, ftString, ftFloat, Rows);
      const auto Options = [&](TVorantis &Cube) {
        Cube.Options()->SetDimMemberIsNull(Null);
        Define(Cube);
      };
      const QString Reference = Snapshot(DS, Options, true);
      DS->First();
      EXPECT_EQ(Snapshot(DS, Options, false), Reference);
      EXPECT_EQ(Reference.startsWith(QLatin1String("error: ")), C.BadA >= 0);
    }
}
