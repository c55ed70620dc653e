// Pivot states of the view: a restored state brings the whole layout back,
// the named list with its events, two dimensions on one base field, partial
// states, and the list emptied with the view.

#include "HeaderTreesTestUtil.h"
#include "SavedBytes.h"

#include "ErrorOf.h"
#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhPivotStates.h"

namespace {

// The layout as the view would save it, to compare two layouts.
QByteArray LayoutOf(TGridInfo &View) { return Saved(View.CapturePivotState(TMemberSaveMode::All).get()); }

TEST(PivotStates, RestoringAStateBringsBackTheWholeLayout) {
  TTinyView F;
  F.Open({u"North:h"_qs, u"South:n"_qs});
  F.View->HideNode(F.Row(u"South/C"_qs));
  F.Dim(Region)->SetTotalAppearance(taFirst);
  F.Dim(Region)->SetDisplayName(u"Regiony"_qs);
  F.Dim(Year)->SetSortType(dsNameDesc);
  F.View->MoveDim(Product, dgCol, 0);
  TSummaryInfo *Calc = F.View->SummarySettings()->Add();
  Calc->SetDisplayName(u"twice"_qs);
  Calc->SetFieldName(u"twice"_qs);
  Calc->SetFormula(u"\"amount\" * 2"_qs);
  Calc->InitFormats();
  F.Summary(1)->GetFunctionInfo(stMax)->SubFunction(sstPercentByRow)->SetVisible(true);
  F.Summary(1)->GetFunctionInfo(stMax)->SubFunction(sstPercentByRow)->SetFormatString(u"0%"_qs);
  F.Summary(0)->MoveTo(1);
  F.View->SortByColumnNode(F.View->DataColumns().front());
  F.View->SavePivotState(u"Układ"_qs);
  const QByteArray Saved = LayoutOf(*F.View);
  const QString Rows = F.Rows(), Cols = F.Cols();
  double Total = 0;
  ASSERT_TRUE(F.View->GetCellValue(nullptr, nullptr, 2, stSum, sstValue, Total));
  F.Codes();

  // Everything changed back to a plain layout.
  F.View->MoveDim(Product, dgPage, 0);
  F.View->ShowAllMembers(F.Dim(Product));
  F.Dim(Region)->SetTotalAppearance(taLast);
  F.Dim(Year)->SetSortType(dsDatabase);
  F.View->SummarySettings()->Delete(2);
  F.View->CollapseAllNodes(F.Dim(Region));
  ASSERT_NE(LayoutOf(*F.View), Saved);
  F.View->RestorePivotState(QString());
  EXPECT_TRUE(F.View->CurrentPivotStateName().isEmpty());
  F.Codes();

  F.View->RestorePivotState(u"UKŁAD"_qs);
  EXPECT_EQ(F.View->CurrentPivotStateName(), u"Układ"_qs);
  EXPECT_EQ(F.Codes(), std::vector<int>{6});
  EXPECT_EQ(LayoutOf(*F.View), Saved);
  EXPECT_EQ(F.Rows(), Rows);
  EXPECT_EQ(F.Cols(), Cols);
  EXPECT_EQ(F.View->SummarySettings()->Items(2)->DisplayName(), u"twice"_qs);
  double Again = 0;
  EXPECT_TRUE(F.View->GetCellValue(nullptr, nullptr, 2, stSum, sstValue, Again));
  EXPECT_EQ(Again, Total);
  // An unknown name changes nothing.
  F.View->RestorePivotState(u"nope"_qs);
  EXPECT_EQ(F.View->CurrentPivotStateName(), u"Układ"_qs);
  EXPECT_TRUE(F.Codes().empty());
}

TEST(PivotStates, SavingAndDeletingByNameWithTheirEvents) {
  TTinyView F;
  std::vector<QString> Events;
  F.View->OnSavePivotState = [&](TObject *Sender, const QString &Name) {
    EXPECT_EQ(Sender, F.View);
    Events.push_back(u"save "_qs + Name);
  };
  F.View->OnDeletePivotState = [&](TObject *Sender, const QString &Name) {
    EXPECT_EQ(Sender, F.View);
    Events.push_back(u"delete "_qs + Name);
  };
  F.View->SavePivotState(u"Alfa"_qs);
  F.View->MoveDim(Product, dgPage, 0);
  F.View->SavePivotState(u"Beta"_qs);
  // Another capitalisation replaces the state and keeps its stored name.
  F.View->SavePivotState(u"ALFA"_qs);
  ASSERT_EQ(F.View->PivotStates()->Count(), 2);
  EXPECT_EQ(F.View->CurrentPivotStateName(), u"Alfa"_qs);
  F.View->MoveDim(Product, dgRow, 1);
  F.View->RestorePivotState(u"alfa"_qs);
  EXPECT_EQ(F.View->PageDimensions().Count(), 1);
  F.View->DeletePivotState(u"gamma"_qs);
  EXPECT_EQ(F.View->CurrentPivotStateName(), u"Alfa"_qs);
  F.View->DeletePivotState(u"beta"_qs);
  EXPECT_EQ(F.View->CurrentPivotStateName(), u"Alfa"_qs);
  F.View->DeletePivotState(u"aLFA"_qs);
  EXPECT_TRUE(F.View->CurrentPivotStateName().isEmpty());
  EXPECT_EQ(F.View->PivotStates()->Count(), 0);
  EXPECT_EQ(Events, (std::vector<QString>{u"save Alfa"_qs, u"save Beta"_qs, u"save Alfa"_qs, u"delete beta"_qs,
                                          u"delete aLFA"_qs}));
  // A blank name is refused, as the dialog refuses it: nobody could choose it again.
  for (const QString &Blank : {QString(), u"   "_qs, u"\t\n"_qs}) {
    EXPECT_EQ(ErrorOf<ECubeError>([&] { F.View->SavePivotState(Blank); }),
              u"A pivot state needs a name that is not blank"_qs);
    EXPECT_EQ(F.View->PivotStates()->Count(), 0);
  }
  EXPECT_EQ(Events.size(), 5u);
}

// Region (rows) and Region (columns) on one base field: each keeps its own
// place, display name and hidden members, whatever their order of ids.
TEST(PivotStates, TwoDimensionsOnOneBaseFieldKeepTheirOwnStatesAndPlaces) {
  for (const bool RowsFirst : {true, false}) {
    SCOPED_TRACE(RowsFirst);
    TSyntheticCube C;
    C.Dims = {{u"Region"_qs, 2, RowsFirst ? dgRow : dgCol, {}, dsDatabase, {u"N"_qs, u"S"_qs}},
              {u"Region"_qs, 3, RowsFirst ? dgCol : dgRow, {}, dsDatabase, {u"a"_qs, u"b"_qs, u"c"_qs}},
              {u"kind"_qs, 2, dgPage}};
    C.Summaries = {u"v"_qs};
    C.Rows = 12;
    C.Row = [](int32_t R, int32_t *M, double *V) {
      M[0] = R % 2;
      M[1] = R % 3;
      M[2] = R / 6;
      V[0] = R;
    };
    TTinyView F(C);
    F.Dim(0)->SetDisplayName(u"Two"_qs);
    F.Dim(1)->SetDisplayName(u"Three"_qs);
    F.Dim(0)->SetMemberVisible(1, false);
    F.Dim(1)->SetMemberVisible(0, false);
    F.View->SavePivotState(u"s"_qs);
    const QByteArray Saved = LayoutOf(*F.View);
    F.View->MoveDim(0, dgPage, 0);
    F.View->MoveDim(1, dgPage, 0);
    F.View->MoveDim(2, dgRow, 0);
    F.View->ShowAllMembers(F.Dim(0));
    F.View->ShowAllMembers(F.Dim(1));
    F.View->RestorePivotState(u"s"_qs);
    EXPECT_EQ(LayoutOf(*F.View), Saved);
    EXPECT_EQ(Ints(F.View->RowDimensions()), std::vector<int32_t>{RowsFirst ? 0 : 1});
    EXPECT_EQ(Ints(F.View->ColumnDimensions()), std::vector<int32_t>{RowsFirst ? 1 : 0});
    EXPECT_FALSE(F.Dim(0)->IsMemberVisible(1));
    EXPECT_FALSE(F.Dim(1)->IsMemberVisible(0));
    EXPECT_EQ(F.Dim(1)->DisplayName(), u"Three"_qs);
  }
}

// A state made elsewhere: unknown dimensions and summaries are skipped, a
// dimension in a name list stands there whatever its saved group says, the
// others go to the page area, and a member of a group the list does not
// hold is skipped.
TEST(PivotStates, PartialAndInconsistentStatesApplyWhatTheyCan) {
  TTinyView F;
  TPivotState State;
  State.RowNames = std::make_unique<TWideStringArray>();
  State.RowNames->Add(u"nope"_qs);
  State.RowNames->Add(u"YEAR"_qs);
  State.RowNames->Add(u"year"_qs); // surplus: one dimension on that field
  State.DimStates = std::make_unique<TStreamedDimStates>();
  auto *Year = new TStreamedDimState;
  Year->DimensionName = u"year"_qs;
  Year->DisplayName = u"Rok"_qs;
  Year->Group = dgCol;
  Year->Members.KeyMode = 0;
  auto *Stray = new TSaveMember;
  Stray->Key = 2024;
  Stray->InGroup = true;
  Stray->GroupNumber = 7;
  Stray->Hidden = true;
  Year->Members.Add(Stray);
  auto *Hidden = new TSaveMember;
  Hidden->Key = 2023;
  Hidden->Hidden = true;
  Year->Members.Add(Hidden);
  State.DimStates->Add(Year);
  auto *Ghost = new TStreamedDimState;
  Ghost->DimensionName = u"ghost"_qs;
  State.DimStates->Add(Ghost);
  State.SummarySettings = std::make_unique<TStreamedSummarySettings>();
  auto *Missing = new TStreamedSumInfo;
  Missing->FieldName = u"gone"_qs;
  State.SummarySettings->Add(Missing);
  auto *Qty = new TStreamedSumInfo;
  Qty->FieldName = u"QTY"_qs;
  Qty->DisplayName = u"Ilość"_qs;
  State.SummarySettings->Add(Qty);
  F.View->ApplyPivotState(State, TMemberRestoreMode::ListedHidden);
  EXPECT_EQ(Ints(F.View->RowDimensions()), std::vector<int32_t>{::Year});
  EXPECT_EQ(F.View->ColumnDimensions().Count(), 0);
  EXPECT_EQ(Ints(F.View->PageDimensions()), (std::vector<int32_t>{Region, Product}));
  EXPECT_EQ(F.Dim(::Year)->Group(), dgRow);
  EXPECT_EQ(F.Dim(::Year)->DisplayName(), u"Rok"_qs);
  EXPECT_FALSE(F.Dim(::Year)->IsMemberVisible(0));
  EXPECT_TRUE(F.Dim(::Year)->IsMemberVisible(1));
  EXPECT_EQ(F.Dim(::Year)->GroupCount(), 1);
  // The saved position of qty is 1 (the summary before it is gone).
  EXPECT_EQ(F.View->SummarySettings()->Items(1)->DisplayName(), u"Ilość"_qs);
  // Total appearance 0 is taFirst.
  EXPECT_EQ(F.Rows(), u"Total@0#0 2024@0#1"_qs);
}

TEST(PivotStates, TheListGoesWhenTheViewBecomesInactive) {
  TTinyView F;
  F.View->SavePivotState(u"a"_qs);
  F.Cube->SetActive(false);
  EXPECT_EQ(F.View->PivotStates()->Count(), 0);
  EXPECT_TRUE(F.View->CurrentPivotStateName().isEmpty());
  // Nothing to capture or save while inactive.
  EXPECT_EQ(F.View->CapturePivotState(TMemberSaveMode::All), nullptr);
  F.View->SavePivotState(u"b"_qs);
  EXPECT_EQ(F.View->PivotStates()->Count(), 0);
}

} // namespace
