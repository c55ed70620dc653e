/*
 * Checks the summary settings of a view: the formats and visibility of the variants under each
 * function, the rules for calculated summaries, and how a whole list is copied, edited and written
 * back. TTestSummaryView stands in for the real view and records its notifications in Changes,
 * where true means that the structure changed. Tests clear that list after their setup, so the
 * later counts cover just the step under test. The apply tests edit a detached copy and bring it
 * into the live list with ApplyTo, which must notify once.
 */
#include "cube/engine/xhSummarySettings.h"

#include "SummaryTestView.h"
#include "cube/engine/xhCubeError.h"
#include "platform/classes/PublishedProperty.h"

namespace {

// The percent sign is quoted, which makes it literal text in the mask.
const QString Percent = QStringLiteral("0.0\"%\"");

// Goes through every function and every variant of it, adding 1 for each visible one. With
// everything shown the result is the product of the two type counts.
int VisibleCount(TSummaryInfo *Info) {
  int N = 0;
  for (int F = 0; F < TSummaryInfo::FunctionTypeCount; ++F)
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J)
      N += Info->GetFunctionInfo(TFunction(F))->SubFunction(TSubFunction(J))->Visible();
  return N;
}

// Lists the display names in item order, so one comparison covers both which items exist and where
// they stand.
QStringList Names(const TSummarySettings &Settings) {
  QStringList List;
  for (int I = 0; I < Settings.Count(); ++I)
    List.append(Settings.Items(I)->DisplayName());
  return List;
}

// Variants that show an amount take the default format. Count values and ranks are whole numbers
// and take "0", percentages take the percent mask, and Sum's plain value is the single variant
// left visible.
TEST(SummaryInfoTest, InitFormatsFollowTheDefaultFormat) {
  TTestSummaryView View;
  TSummaryInfo *Info = View.Settings.Add();
  Info->SetDefaultFormat("#,##0.00");
  // Gives the summary a field in the dimension map; calculated ones hold NoSourceIndex, and they
  // refuse functions such as Max at run time.
  Info->SetDimensionMapIndex(0);
  Info->InitFormats();
  EXPECT_EQ(Info->FunctionSum()->SubFunctionValue()->FormatString(), "#,##0.00");
  EXPECT_EQ(Info->FunctionMax()->SubFunctionCumulativeSumByCol()->FormatString(), "#,##0.00");
  EXPECT_EQ(Info->FunctionCount()->SubFunctionValue()->FormatString(), "0");
  EXPECT_EQ(Info->FunctionSum()->SubFunctionRankByRow()->FormatString(), "0");
  EXPECT_EQ(Info->FunctionAverage()->SubFunctionRankByCol()->FormatString(), "0");
  EXPECT_EQ(Info->FunctionSum()->SubFunctionPercentByRow()->FormatString(), Percent);
  EXPECT_EQ(Info->FunctionCount()->SubFunctionPercentByCol()->FormatString(), Percent);
  EXPECT_EQ(VisibleCount(Info), 1);
  EXPECT_TRUE(Info->FunctionSum()->SubFunctionValue()->Visible());

  TSummaryInfo *Plain = View.AddStored("b", "B", 1);
  EXPECT_EQ(Plain->FunctionMedian()->SubFunctionValue()->FormatString(), "0.00");
}

// A variant follows a new default when its mask equals the old one. Sum moves from "0.000" to
// "0.0", while Min with its own "#,##0", Count with "0" and the percent variants stay. The change
// must not notify the view.
TEST(SummaryInfoTest, SetDefaultFormatChangesOnlyVariantsStillUsingTheOldOne) {
  TTestSummaryView View;
  TSummaryInfo *Info = View.Settings.Add();
  Info->SetDefaultFormat("0.000");
  Info->SetDimensionMapIndex(0);
  Info->InitFormats();
  Info->FunctionMin()->SubFunctionValue()->SetFormatString("#,##0");
  View.Changes.clear();
  Info->SetDefaultFormat("0.0");
  EXPECT_EQ(Info->DefaultFormat(), "0.0");
  EXPECT_EQ(Info->FunctionSum()->SubFunctionValue()->FormatString(), "0.0");
  EXPECT_EQ(Info->FunctionMin()->SubFunctionValue()->FormatString(), "#,##0");
  EXPECT_EQ(Info->FunctionCount()->SubFunctionValue()->FormatString(), "0");
  EXPECT_EQ(Info->FunctionSum()->SubFunctionPercentByRow()->FormatString(), Percent);
  EXPECT_TRUE(View.Changes.isEmpty());
}

// A summary read without a default shows the built-in "0.00", and a layout keeps it so;
// a default given then reaches those variants (issue 65, item 6).
TEST(SummaryInfoTest, ADefaultGivenLaterReachesTheVariantsShowingTheBuiltInMask) {
  const struct {
    const char *Name, *Default;
  } Cases[] = {{"no default", ""}, {"a default of its own", "#,##0.000"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestSummaryView View;
    TSummaryInfo *Info = View.AddStored("b", "B", 1);
    // In the second case this turns the untouched variants from "0.00" into "#,##0.000", so the
    // next default has two masks to replace: the old default on Median and the built-in one put
    // back on Sum.
    Info->SetDefaultFormat(QString::fromLatin1(C.Default));
    // As a layout brings them: the built-in mask, and one of the user's own.
    Info->FunctionSum()->SubFunctionValue()->SetFormatString("0.00");
    Info->FunctionMin()->SubFunctionValue()->SetFormatString("#,##0");
    Info->SetDefaultFormat("#,##0.00");
    EXPECT_EQ(Info->FunctionSum()->SubFunctionValue()->FormatString(), "#,##0.00");
    EXPECT_EQ(Info->FunctionMedian()->SubFunctionValue()->FormatString(), "#,##0.00");
    EXPECT_EQ(Info->FunctionAverage()->SubFunctionCumulativeSumByRow()->FormatString(), "#,##0.00");
    EXPECT_EQ(Info->FunctionMin()->SubFunctionValue()->FormatString(), "#,##0");
    EXPECT_EQ(Info->FunctionCount()->SubFunctionValue()->FormatString(), "0");
    EXPECT_EQ(Info->FunctionSum()->SubFunctionRankByRow()->FormatString(), "0");
    EXPECT_EQ(Info->FunctionSum()->SubFunctionPercentByCol()->FormatString(), Percent);
  }
}

// The count in Changes runs through the test: 1 after hiding, still 1 after hiding again, 2 after
// showing, 3 after Max is shown and 4 after the locked batch.
TEST(SummaryInfoTest, VisibilityChangesNotifyOncePerBatch) {
  TTestSummaryView View;
  TSummaryInfo *Info = View.AddStored("a", "A", 0);
  for (int F = 0; F < TSummaryInfo::FunctionTypeCount; ++F)
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J)
      Info->GetFunctionInfo(TFunction(F))->SubFunction(TSubFunction(J))->SetVisible(true);
  EXPECT_EQ(VisibleCount(Info), 224);
  View.Changes.clear();

  // Hides 224 variants in one call, yet the view hears of it once, with false because the
  // structure stays the same.
  Info->SetVisible(false);
  EXPECT_EQ(VisibleCount(Info), 0);
  EXPECT_EQ(View.Changes, QList<bool>{false});
  EXPECT_FALSE(Info->Visible());
  Info->SetVisible(false); // no change, no notification
  EXPECT_EQ(View.Changes.size(), 1);

  // Showing a fully hidden summary does not bring back the earlier 224 variants; it shows Sum's
  // plain value alone.
  Info->SetVisible(true);
  EXPECT_EQ(VisibleCount(Info), 1);
  EXPECT_TRUE(Info->FunctionSum()->SubFunctionValue()->Visible());

  // A function shown from the hidden state likewise shows its plain value.
  Info->FunctionMax()->SetVisible(true);
  EXPECT_TRUE(Info->FunctionMax()->SubFunctionValue()->Visible());
  EXPECT_EQ(View.Changes.size(), 3);

  // Locks nest, so the notification waits for the outer unlock, and the two changes made in
  // between arrive as one. The formula also loses its surrounding spaces and line break.
  View.Settings.LockChanges();
  View.Settings.LockChanges();
  Info->FunctionMin()->SubFunctionRankByRow()->SetVisible(true);
  Info->SetFormula("  1 + 1 \r\n");
  View.Settings.UnlockChanges();
  EXPECT_EQ(View.Changes.size(), 3);
  View.Settings.UnlockChanges();
  EXPECT_EQ(View.Changes.size(), 4);
  EXPECT_EQ(Info->Formula(), "1 + 1");
}

// The check runs at each access, not when the summary is made. The same accessor therefore passes
// while the owner is designing or loading and throws again once loading has ended.
TEST(SummaryInfoTest, CalculatedSummaryAllowsOnlySumOutsideLoadingAndDesign) {
  TTestSummaryView View;
  TSummaryInfo *Calc = View.AddCalculated("Margin", "1");
  EXPECT_TRUE(Calc->IsCalculated());
  EXPECT_NO_THROW(Calc->FunctionSum());
  try {
    Calc->FunctionAverage();
    FAIL() << "no error";
  } catch (const ECubeError &E) {
    EXPECT_EQ(E.Message(), "Invalid function used (Average) for calculated summary (Margin)\r\nOnly Sum allowed");
  }
  View.Owner.SetDesigning(true);
  EXPECT_NO_THROW(Calc->FunctionAverage());
  View.Owner.SetDesigning(false);
  View.Owner.BeginLoading();
  EXPECT_NO_THROW(Calc->FunctionCustom5());
  View.Owner.EndLoading();
  EXPECT_THROW(Calc->FunctionCount(), ECubeError);
}

TEST(SummaryInfoTest, PublishedPropertiesStoreOnlyWhatDiffersFromTheDefaults) {
  TTestSummaryView View;
  TSummaryInfo *Info = View.AddStored("a", "A", 0);
  TSubFunctionInfo *Value = Info->FunctionSum()->SubFunctionValue();
  TSubFunctionInfo *Rank = Info->FunctionSum()->SubFunctionRankByRow();
  // Sum's plain value is visible from the start, but the declared default is hidden, so its
  // Visible has to be stored. For the same reason a rank stores its "0", which differs from the
  // default "0.00".
  EXPECT_TRUE(IsStoredProperty(Value, "Visible"));
  EXPECT_FALSE(IsStoredProperty(Rank, "Visible"));
  EXPECT_FALSE(IsStoredProperty(Value, "FormatString")); // "0.00"
  EXPECT_TRUE(IsStoredProperty(Rank, "FormatString"));   // "0"
  EXPECT_FALSE(IsStoredProperty(Value, "Alignment"));
  Value->SetAlignment(taCenter);
  EXPECT_TRUE(IsStoredProperty(Value, "Alignment"));
  // Visible on a function or a summary follows from its variants, which store their own state, so
  // it is not written a second time.
  EXPECT_FALSE(IsStoredProperty(Info->FunctionSum(), "Visible"));
  EXPECT_FALSE(IsStoredProperty(Info, "Visible"));
  // The index is 0 here and is still stored, so zero does not count as its default.
  EXPECT_TRUE(IsStoredProperty(Info, "DimensionMapIndex"));
  EXPECT_TRUE(IsStoredProperty(Info, "FunctionCount"));

  // Writing a calculated summary at run time skips the functions it may not show.
  TSummaryInfo *Calc = View.AddCalculated("Margin", "1");
  EXPECT_TRUE(IsStoredProperty(Calc, "FunctionSum"));
  EXPECT_FALSE(IsStoredProperty(Calc, "FunctionCount"));
  EXPECT_FALSE(IsStoredProperty(Calc, "FunctionCustom5"));
}

// --- Copies and ApplyTo ------------------------------------------------------------

class SummaryApplyTest : public ::testing::Test {
protected:
  // Builds the live list A, B, C, D with C calculated, then copies it into Edit. Changes is
  // cleared last, so the tests see just the notifications that come after the setup.
  SummaryApplyTest() {
    View.AddStored("a", "A", 0);
    View.AddStored("b", "B", 1);
    View.AddCalculated("C", "\"A\" + \"B\"");
    View.AddStored("d", "D", 2);
    // SourceIndex is the item's place in the live list. The copy carries it along, so an edited
    // item can still be traced to its source after moves and deletions.
    for (int I = 0; I < View.Settings.Count(); ++I)
      View.Settings.Items(I)->SetSourceIndex(I);
    Edit.Assign(&View.Settings);
    View.Changes.clear();
  }

  // View is declared before Edit and so is destroyed after it, which matters because the copied
  // items point back to the view.
  TTestSummaryView View;
  TSummarySettings Edit{nullptr};
};

TEST_F(SummaryApplyTest, AssignCopiesEverySettingWithAlignment) {
  TSummaryInfo *Live = View.Settings.Items(0);
  Live->FunctionMax()->SubFunctionRankByCol()->SetAlignment(taLeftJustify);
  Live->FunctionMax()->SubFunctionRankByCol()->SetVisible(true);
  TSummarySettings Copy(nullptr);
  Copy.Assign(&View.Settings);
  ASSERT_EQ(Names(Copy), Names(View.Settings));
  TSummaryInfo *Copied = Copy.Items(0);
  EXPECT_EQ(Copied->FunctionMax()->SubFunctionRankByCol()->Alignment(), taLeftJustify);
  EXPECT_TRUE(Copied->FunctionMax()->SubFunctionRankByCol()->Visible());
  // The copied list has no owner, yet its items still refer to the view they came from.
  EXPECT_EQ(Copied->View(), &View);
  EXPECT_EQ(Copy.Items(2)->Formula(), "\"A\" + \"B\"");
  EXPECT_EQ(Copy.Items(2)->DimensionMapIndex(), NoSourceIndex);
  EXPECT_EQ(Copy.Items(3)->SourceIndex(), 3);
}

TEST_F(SummaryApplyTest, DeletedAndAddedItemsChangeTheStructure) {
  // Deleting the item also takes it out of the copy, leaving A C D. Add appends E, and MoveTo(1)
  // then gives A E C D.
  delete Edit.Items(1); // B
  TSummaryInfo *New = Edit.Add();
  New->SetDisplayName("E");
  New->SetFormula("\"A\" * 2");
  New->MoveTo(1); // new item in the middle: A E C D
  TSummaryInfo *LiveB = View.Settings.Items(1);
  // QPointer turns null when the object is destroyed, which proves that the live B was deleted and
  // not just dropped from the list.
  QPointer<TSummaryInfo> Watch(LiveB);

  Edit.ApplyTo(&View.Settings);
  EXPECT_TRUE(Watch.isNull());
  EXPECT_EQ(Names(View.Settings), QStringList({"A", "E", "C", "D"}));
  // After applying, the source indexes are numbered anew from 0, so the live list is ready for the
  // next copy.
  for (int I = 0; I < View.Settings.Count(); ++I)
    EXPECT_EQ(View.Settings.Items(I)->SourceIndex(), I);
  EXPECT_EQ(View.Changes, QList<bool>{true});
  EXPECT_TRUE(View.Settings.Items(1)->IsCalculated());
  EXPECT_EQ(View.Settings.Items(1)->View(), &View);
  // Field a holds 21 in cell 0, so the new summary "A" * 2 must give 42. This shows that the
  // formula works in the live view, not just that its text was copied.
  View.SetValue(0, "a", 21);
  double Value = 0;
  ASSERT_TRUE(View.Settings.Items(1)->GetValue(TTestSummaryView::Cell(0), stSum, Value));
  EXPECT_EQ(Value, 42);
}

// A move and a new format still cause one notification, but with false, since no summary was added
// or removed. A now stands at index 1, where its new format is checked.
TEST_F(SummaryApplyTest, FormatChangesAndMovesKeepTheStructure) {
  Edit.Items(0)->FunctionSum()->SubFunctionValue()->SetFormatString("#,##0");
  Edit.Items(3)->MoveTo(0); // D A B C
  Edit.ApplyTo(&View.Settings);
  EXPECT_EQ(Names(View.Settings), QStringList({"D", "A", "B", "C"}));
  EXPECT_EQ(View.Settings.Items(1)->FunctionSum()->SubFunctionValue()->FormatString(), "#,##0");
  EXPECT_EQ(View.Changes, QList<bool>{false});
  EXPECT_FALSE(View.Settings.StructureChanged());
}

// Lookups ignore case, also for Polish letters, but l does not match ł. A target past the end,
// such as 99 in a list of two, moves the item to the last place.
TEST(SummarySettingsTest, FindAndMove) {
  TTestSummaryView View;
  View.AddStored("zysk", "Zysk łączny", 0);
  View.AddStored("cost", "Cost", 1);
  EXPECT_EQ(View.Settings.FindByDisplayName("ZYSK ŁĄCZNY"), View.Settings.Items(0));
  EXPECT_EQ(View.Settings.FindByFieldName("COST"), View.Settings.Items(1));
  EXPECT_EQ(View.Settings.FindByDisplayName("Zysk lączny"), nullptr);
  View.Settings.Items(0)->MoveTo(99);
  EXPECT_EQ(Names(View.Settings), QStringList({"Cost", "Zysk łączny"}));
}

TEST(SummarySettingsTest, SyncWithDimensionMapMatchesOnlyStoredSummaries) {
  TTestSummaryView View;
  TSummaryInfo *Old = View.AddStored("old", "Old", 0);
  QPointer<TSummaryInfo> WatchOld(Old);
  TSummaryInfo *Keep = View.AddStored("qty", "Quantity", 1);
  // A calculated summary that happens to carry a field's name stays as it is.
  TSummaryInfo *Calc = View.AddCalculated("price", "1");
  // The rows are matched by field name: qty is kept and takes the new caption, old has no row and
  // is deleted, and price becomes a new stored summary at the end. The region row is a dimension
  // and gives no summary, but it still takes index 0, so qty is 1 and price 2.
  View.Map = {
      {dsDimension, "region", "Region", ""},
      {dsSummary, "qty", "Ilość", ""},
      {dsSummary, "price", "Price", "#,##0.00"},
  };
  View.Changes.clear();
  View.Settings.SyncWithDimensionMap();

  EXPECT_TRUE(WatchOld.isNull());
  ASSERT_EQ(Names(View.Settings), QStringList({"Ilość", "price", "Price"}));
  EXPECT_EQ(Keep->DimensionMapIndex(), 1);
  EXPECT_TRUE(Calc->IsCalculated());
  EXPECT_EQ(Calc->Formula(), "1");
  TSummaryInfo *Price = View.Settings.Items(2);
  EXPECT_EQ(Price->DimensionMapIndex(), 2);
  EXPECT_EQ(Price->FieldName(), "price");
  // The new summary takes its format from the map row and starts with Sum's plain value visible.
  EXPECT_EQ(Price->FunctionSum()->SubFunctionValue()->FormatString(), "#,##0.00");
  EXPECT_TRUE(Price->FunctionSum()->SubFunctionValue()->Visible());
  for (int I = 0; I < View.Settings.Count(); ++I) {
    EXPECT_EQ(View.Settings.Items(I)->SourceIndex(), I);
    EXPECT_EQ(View.Settings.Items(I)->View(), &View);
  }
  // One removal, one rename and one addition reach the view as a single notification.
  EXPECT_EQ(View.Changes.size(), 1);
}

// Without a linked state the index is -1; after linking it is the state's own, here 3. The value
// 7.5 is stored for the median alone, so asking the same cell for the sum returns false rather
// than another function's number.
TEST(SummarySettingsTest, SummaryIndexComesFromTheLinkedState) {
  TTestSummaryView View;
  TSummaryInfo *Info = View.AddStored("a", "A", 0);
  EXPECT_EQ(Info->GetSummaryIndex(), -1);
  Info->SetSummaryState(TTestSummaryView::State(3));
  EXPECT_EQ(Info->GetSummaryIndex(), 3);
  double Value = 0;
  View.SetValue(2, "a", 7.5, stMedian);
  ASSERT_TRUE(Info->GetValue(TTestSummaryView::Cell(2), stMedian, Value));
  EXPECT_EQ(Value, 7.5);
  EXPECT_FALSE(Info->GetValue(TTestSummaryView::Cell(2), stSum, Value));
}

} // namespace
