// Drill-through: the fact rows of a cell are the rows its value counts; the
// display and editing data sets; summary values written back.

#include "DrillCube.h"
#include "HeaderTreesTestUtil.h"
#include "LargeDrillCube.h"
#include "tests/AllocationCount.h"
#include "tests/ChildProcess.h"
#include "tests/ResidentMemory.h"

#include "cube/engine/xhCubeError.h"

#include <sys/resource.h>

KELMO_COUNT_ALLOCATIONS()

namespace {

std::vector<int32_t> RowsOf(TGridInfo &View, const std::vector<int32_t> &Address) {
  TIntegerArray A;
  for (int32_t P : Address)
    A.Add(P);
  return Ints(*View.CellFactRows(A));
}

// Field names, then each record as texts ("." for NULL) with its tag.
QStringList Dump(TxhMemoDataSet &DS) {
  QStringList Names;
  for (int I = 0; I < DS.FieldCount(); ++I)
    Names << DS.Fields()[I]->FieldName();
  QStringList Out{Names.join(u' ')};
  for (DS.First(); !DS.Eof(); DS.Next()) {
    QStringList Values;
    for (int I = 0; I < DS.FieldCount(); ++I)
      Values << (DS.Fields()[I]->IsNull() ? u"."_qs : DS.Fields()[I]->AsWideString());
    Out << QStringLiteral("%1: %2").arg(DS.RecordTag(DS.RecNo() - 1)).arg(Values.join(u' '));
  }
  return Out;
}

TEST(DrillThrough, TheFactRowsOfACellAreTheRowsItsValueCounts) {
  // Rows: 0 N-East A 2023, 1 N-East B 2024, 2 N-West A 2023, 3 S-East C 2024, 4 N-West C 2024.
  // Region positions: North 0, N-East 1, N-West 2, South 3, S-East 4.
  struct TCase {
    const char *Name;
    std::function<void(TTinyView &)> Arrange;
    std::vector<std::pair<int, int>> Members;
    std::vector<int32_t> Rows;
  } Cases[] = {
      {"grand total", nullptr, {}, {0, 1, 2, 3, 4}},
      {"a parent holds its descendants' rows", nullptr, {{Region, 0}}, {0, 1, 2, 4}},
      {"parent by year", nullptr, {{Region, 0}, {Year, 1}}, {1, 4}},
      {"a leaf member", nullptr, {{Region, 2}, {Product, 0}}, {2}},
      {"no rows", nullptr, {{Region, 4}, {Year, 0}}, {}},
      {"a hidden row member", [](TTinyView &F) { F.View->HideNode(F.Row(u"North"_qs)); }, {}, {3}},
      {"a hidden member of a page dimension",
       [](TTinyView &F) {
         F.View->MoveDim(Product, dgPage, 0);
         F.Dim(Product)->SetMemberVisible(2, false);
       },
       {},
       {0, 1, 2}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTinyView F;
    if (C.Arrange)
      C.Arrange(F);
    std::vector<int32_t> Address(size_t(F.View->ActiveCount()), -1);
    for (auto [Dim, Position] : C.Members)
      Address[size_t(F.View->ActivePosition(Dim))] = Position;
    EXPECT_EQ(RowsOf(*F.View, Address), C.Rows);
    double Count = 0;
    F.Value(Address, 0, stCount, Count);
    EXPECT_EQ(size_t(Count), C.Rows.size());
  }
  // An address of another length drills to nothing.
  TTinyView F;
  EXPECT_TRUE(RowsOf(*F.View, {0}).empty());
}

// Two dimensions on the base field Region give Region and Region1; a summary
// named like a field takes the next free number, ignoring case.
TEST(DrillThrough, TheDisplaySetNamesFieldsUniquelyAndShowsCaptionsAndValues) {
  TSyntheticCube C;
  C.Dims = {{u"Region"_qs, 2, dgRow, {}, dsDatabase, {u"North"_qs, u"South"_qs}},
            {u"Region"_qs, 2, dgCol, {}, dsDatabase, {u"East"_qs, u"West"_qs}}};
  C.Summaries = {u"Amount"_qs, u"region"_qs};
  C.Rows = 3;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R % 2;
    M[1] = R / 2;
    V[0] = R + 0.5;
    V[1] = R == 1 ? NAN : R;
  };
  TTinyView F(C);
  F.Summary(0)->SetDisplayName(u"Kwota"_qs);
  std::unique_ptr<TxhMemoDataSet> DS = F.View->CreateFactDataSet(0, 0);
  ASSERT_TRUE(DS);
  EXPECT_EQ(Dump(*DS), (QStringList{u"Region Region1 Amount region2"_qs, u"0: North East 0,5 0"_qs}));
  // The grand total: every row, a NaN as NULL; the labels are the display names.
  TIntegerArray Total;
  Total.SetCount(2);
  Total.Fill(-1);
  DS = F.View->CreateFactDataSetForCells(Total);
  EXPECT_EQ(DS->RecNo(), 1);
  EXPECT_EQ(Dump(*DS), (QStringList{u"Region Region1 Amount region2"_qs, u"0: North East 0,5 0"_qs,
                                    u"1: South East 1,5 ."_qs, u"2: North West 2,5 2"_qs}));
  EXPECT_EQ(DS->Fields()[2]->DisplayLabel(), u"Kwota"_qs);
  // Outside the data cells, or without rows: nothing.
  EXPECT_EQ(F.View->CreateFactDataSet(-1, 0), nullptr);
  EXPECT_EQ(F.View->CreateFactDataSet(0, 99), nullptr);
  EXPECT_EQ(F.View->CreateFactDataSet(1, 2), nullptr); // South x West holds no row
}

TEST(DrillThrough, TheEditingSetHoldsTheKeptSourceFieldsWithNullsAndLongTexts) {
  TDrillCube F;
  std::unique_ptr<TxhMemoDataSet> Shown = F.View->CreateFactDataSet(F.Row(u"N"_qs), F.Col(u"2024"_qs));
  ASSERT_TRUE(Shown);
  // Composite dimensions aside, each dimension and stored summary; a range-based one by its value.
  EXPECT_EQ(Dump(*Shown), (QStringList{u"Region Year Weight Qty Price Amount"_qs, u"1: N 2024 2 4 1,25 20"_qs}));

  std::unique_ptr<TxhMemoDataSet> DS = F.View->CreateDrillDownDataSet(F.Row(u"S"_qs), F.Col(u"2023"_qs));
  ASSERT_TRUE(DS);
  EXPECT_EQ(Dump(*DS).first(), u"Id Note Region Year Weight Qty Price Amount"_qs);
  DS->First();
  EXPECT_EQ(DS->RecordTag(0), 2);
  EXPECT_EQ(DS->FieldByName(u"Note"_qs)->AsWideString(), LongNote);
  EXPECT_EQ(DS->FieldByName(u"Price"_qs)->DataType(), ftCurrency);
  EXPECT_EQ(DS->FieldByName(u"Id"_qs)->DataType(), ftInteger);
  // A NULL of the source stays NULL (also where 0 would be a value).
  DS = F.View->CreateDrillDownDataSet(F.Row(u"S"_qs), F.Col(u"2024"_qs));
  EXPECT_EQ(Dump(*DS).last(), u"3: 4 d S 2024 4 . 4 40"_qs);
  DS = F.View->CreateDrillDownDataSet(F.Row(u"N"_qs), F.Col(u"2024"_qs));
  EXPECT_EQ(Dump(*DS).last(), u"1: 2 . N 2024 2 4 1,25 20"_qs);
  EXPECT_EQ(F.View->CreateDrillDownDataSet(-1, 0), nullptr);

  TDrillCube Plain(false);
  EXPECT_EQ(Plain.View->CreateDrillDownDataSet(0, 0), nullptr);
  EXPECT_TRUE(Plain.View->CreateFactDataSet(0, 0));
}

// Values written back after in-place editing: an integer source field takes
// 2.5 as 2 (halves to even), a currency field as 25000 in its scaled form, the
// fact table the value itself; a record the user added, or with a tag that is
// no fact row, is skipped.
TEST(DrillThrough, WriteBackSummaryRoundsIntoTheSourceFieldsAndSkipsForeignRecords) {
  struct TCase {
    const char16_t *Summary;
    double Value;
    std::function<void(TDatasetArray &, int32_t)> Check;
  } Cases[] = {
      {u"Qty", 2.5, [](TDatasetArray &S, int32_t F) { EXPECT_EQ(S.AsInteger(F), 2); }},
      {u"Qty", 3.5, [](TDatasetArray &S, int32_t F) { EXPECT_EQ(S.AsInteger(F), 4); }},
      {u"Qty", 1e12, [](TDatasetArray &S, int32_t F) { EXPECT_EQ(S.AsInteger(F), 3); }}, // too large: kept
      {u"Price", 2.5, [](TDatasetArray &S, int32_t F) { EXPECT_EQ(S.AsCurrency(F).Scaled, 25000); }},
      {u"Amount", 2.5, [](TDatasetArray &S, int32_t F) { EXPECT_EQ(S.AsFloat(F), 2.5); }},
  };
  for (const TCase &C : Cases) {
    const QString Name = QString::fromUtf16(C.Summary);
    SCOPED_TRACE(Name.toStdString() + " " + std::to_string(C.Value));
    TDrillCube F;
    // As an in-place editor's handler may hand it: the value as a float.
    TxhMemoDataSet DS;
    DS.FieldDefs().Add(Name, ftFloat);
    DS.SetIncCapacity(4);
    DS.Open();
    for (double V : {C.Value, 7.0, 8.0})
      DS.AppendRecord({V});
    DS.SetRecordTag(0, 0);
    DS.SetRecordTag(1, 99); // no fact row; the third one the user added
    TSummaryInfo *Info = F.View->SummarySettings()->FindByFieldName(Name);
    const int Summary = Info->GetSummaryIndex();
    TFactTable &Facts = *F.Cube->FactTable();
    const double Others = Facts.GetValueAt(1, Summary) + Facts.GetValueAt(2, Summary) + Facts.GetValueAt(3, Summary);
    F.View->WriteBackSummary(&DS, Info);
    EXPECT_EQ(Facts.GetValueAt(0, Summary), C.Value);
    EXPECT_EQ(Facts.GetValueAt(1, Summary) + Facts.GetValueAt(2, Summary) + Facts.GetValueAt(3, Summary), Others);
    TDatasetArray &Source = *F.Cube->SourceRows();
    Source.GoToRecord(0);
    C.Check(Source, Source.IndexOfField(Name));
    // A NULL leaves the source field NULL and counts 0.
    DS.First();
    DS.Edit();
    DS.Fields()[0]->Clear();
    DS.Post();
    F.View->WriteBackSummary(&DS, Info);
    EXPECT_EQ(Facts.GetValueAt(0, Summary), 0.0);
    Source.GoToRecord(0);
    EXPECT_TRUE(Source.IsNull(Source.IndexOfField(Name)));
  }
  // Without a data set, or without the summary's field, nothing happens.
  TDrillCube F;
  TxhMemoDataSet Other;
  Other.FieldDefs().Add(u"Else"_qs, ftFloat);
  Other.SetIncCapacity(1);
  Other.Open();
  Other.AppendRecord({1.0});
  Other.SetRecordTag(0, 0);
  F.View->WriteBackSummary(nullptr, F.View->SummarySettings()->Items(0));
  F.View->WriteBackSummary(&Other, F.View->SummarySettings()->Items(0));
  EXPECT_EQ(F.Cube->FactTable()->GetValueAt(0, 0), 3.0);
}

// A cell of 500,000 of 1,000,000 facts drills into a data set whose memory
// follows what it shows (a caption kept once per member), not 200 characters a
// text field and row (about 400 MB here before); the rows are the cell's, each
// showing its own customer, month and amount.
TEST(DrillThrough, AHalfMillionRowCellTakesMemoryForWhatItShows) {
  constexpr int32_t Facts = 1000000;
  TViewFixture F(LargeDrillCube(Facts));
  std::vector<int32_t> Expected;
  for (int32_t R = 0; R < Facts; ++R)
    if (LargeDrillInFirstRegion(R))
      Expected.push_back(R);
  ASSERT_GT(Expected.size(), 450000u);
  TIntegerArray Cell;
  LargeDrillFirstRegionCell(*F.View, Cell);
  const TPeakWatch Peak;
  const std::unique_ptr<TxhMemoDataSet> DS = F.View->CreateFactDataSetForCells(Cell);
  const double AddedMB = Peak.AddedMB();
  ASSERT_TRUE(DS);
  EXPECT_LE(AddedMB, 150.0);
  ASSERT_EQ(DS->RecordCount(), int(Expected.size()));
  static const char *const Months[] = {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec",
                                       "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
  TField *Customer = DS->FieldByName(u"customer"_qs), *Month = DS->FieldByName(u"month"_qs);
  EXPECT_EQ(Customer->DataType(), ftWideString);
  EXPECT_EQ(Customer->Size(), 200);
  for (int I = 0; I < DS->RecordCount(); I += 49999) {
    SCOPED_TRACE(I);
    DS->SetRecNo(I + 1);
    const int32_t Row = Expected[size_t(I)];
    EXPECT_EQ(DS->RecordTag(I), Row);
    EXPECT_EQ(Customer->AsWideString(), LargeDrillCustomerCaption(LargeDrillCustomerOf(Row)));
    EXPECT_EQ(Month->AsWideString(), QString::fromUtf8(Months[LargeDrillMonthOf(Row)]));
    EXPECT_EQ(DS->FieldByName(u"amount"_qs)->AsFloat(), double(Row % 100000) / 100);
  }
}

// The fact-table editor's set of the same half of 1,000,000 facts, from the
// rows an editable cube keeps: its memory follows what it shows, and its
// records are written without the cursor's work per record, a text converted
// once (the heap blocks it takes follow the texts, not the rows: four a row
// before); each record holds its own source row's values.
TEST(DrillThrough, TheEditingSetOfAHalfMillionRowCellCostsWhatItShows) {
  constexpr int32_t Facts = 1000000;
  TLargeEditableDrill F(Facts);
  std::vector<int32_t> Expected;
  for (int32_t R = 0; R < Facts; ++R)
    if (LargeDrillInFirstRegion(R))
      Expected.push_back(R);
  ASSERT_GT(Expected.size(), 450000u);
  const TPeakWatch Peak;
  const TAllocationCount Blocks;
  const std::unique_ptr<TxhMemoDataSet> DS = F.View->CreateDrillDownDataSet(F.Row(), 0);
  const size_t Made = Blocks.Made();
  const double AddedMB = Peak.AddedMB();
  ASSERT_TRUE(DS);
  EXPECT_LE(AddedMB, 150.0);
  if (TAllocationCount::Active()) {
    EXPECT_LT(Made, Expected.size() / 2);
  }
  ASSERT_EQ(DS->RecordCount(), int(Expected.size()));
  TField *Region = DS->FieldByName(u"Region"_qs), *Customer = DS->FieldByName(u"Customer"_qs),
         *Month = DS->FieldByName(u"Month"_qs), *Name = DS->FieldByName(u"Name"_qs),
         *Amount = DS->FieldByName(u"Amount"_qs);
  EXPECT_EQ(Name->DataType(), ftString);
  EXPECT_EQ(Customer->DataType(), ftInteger);
  for (int I = 0; I < DS->RecordCount(); I += 49999) {
    SCOPED_TRACE(I);
    DS->SetRecNo(I + 1);
    const int32_t Row = Expected[size_t(I)];
    EXPECT_EQ(DS->RecordTag(I), Row);
    EXPECT_EQ(Region->AsString(), u"Północ"_qs);
    EXPECT_EQ(Customer->AsInteger(), LargeDrillCustomerOf(Row));
    EXPECT_EQ(Month->AsInteger(), LargeDrillMonthOf(Row) + 1);
    EXPECT_EQ(Name->AsString(), LargeDrillCustomerCaption(LargeDrillCustomerOf(Row)));
    EXPECT_EQ(Amount->AsFloat(), TLargeEditableDrill::Amount(Row));
  }
}

// Runs Drill in a child process that may map only what it maps now and
// MoreMB more; the fault found, or empty when Drill is refused with the
// message of a drill too large for the memory left and After (a smaller drill)
// then succeeds.
QString RefusedForMemory(int MoreMB, const std::function<void()> &Drill, const std::function<bool()> &After) {
  return InChild(
      [MoreMB] {
        rlimit Limit{};
        Limit.rlim_cur = Limit.rlim_max = rlim_t(ProcessStatusMB("VmSize:") * 1048576) + (rlim_t(MoreMB) << 20);
        return setrlimit(RLIMIT_AS, &Limit) == 0 ? QString() : u"no limit"_qs;
      },
      [&] {
        QString Message;
        try {
          Drill();
          return u"no refusal"_qs;
        } catch (const Exception &E) {
          Message = E.Message();
        }
        if (!Message.startsWith(u"Out of memory ("_qs) &&
            Message != u"The fact rows of this cell do not fit in the memory left"_qs)
          return u"refused with: "_qs + Message;
        return After() ? QString() : u"the smaller drill failed afterwards"_qs;
      });
}

// A drill larger than the memory the process may still take is refused with a
// message, and the program goes on: a small cell drills afterwards.
TEST(DrillThrough, ACellTooLargeForTheMemoryLeftIsRefusedWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  TViewFixture F(LargeDrillCube(1000000));
  TIntegerArray Total;
  Total.SetCount(F.View->ActiveCount());
  Total.Fill(-1);
  // What is mapped now and 24 MB more: the whole cube's drill needs about twice that.
  EXPECT_EQ(RefusedForMemory(
                24, [&] { F.View->CreateFactDataSetForCells(Total); },
                [&] {
                  const std::unique_ptr<TxhMemoDataSet> Small = F.View->CreateFactDataSet(0, 0);
                  return Small && Small->RecordCount() > 0;
                }),
            QString());
  // The editing set of a half-million-row cell needs about 16 MB; a cell of a
  // thousand rows (another cube) fits in what is left.
  TLargeEditableDrill Editable(1000000);
  TLargeEditableDrill Small(2000);
  EXPECT_EQ(RefusedForMemory(
                4, [&] { Editable.View->CreateDrillDownDataSet(Editable.Row(), 0); },
                [&] {
                  const std::unique_ptr<TxhMemoDataSet> DS = Small.View->CreateDrillDownDataSet(Small.Row(), 0);
                  return DS && DS->RecordCount() == Small.CellRows;
                }),
            QString());
}

} // namespace
