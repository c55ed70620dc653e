// An edit copy of a view's summary settings made before the cube was closed and opened
// again points at summary states that are gone: writing it back is refused with a
// clear error and changes nothing, and the view computes every cell as before.

#include "HeaderTreesTestUtil.h"

#include "cube/engine/xhGridExportStructure.h"

TEST(StaleCopies, SummarySettingsCopiedBeforeAReopenAreRefused) {
  const QString Refused =
      u"The summaries changed while they were edited (the cube was closed or opened again); nothing was applied"_qs;
  struct TCase {
    const char *Name;
    std::function<void(TTinyView &)> Change;
    bool Applies;
  };
  const TCase Cases[] = {
      {"nothing changed", [](TTinyView &) {}, true},
      {"the facts refreshed", [](TTinyView &F) { F.Cube->NotifyDataChanged(); }, true},
      {"closed and opened again",
       [](TTinyView &F) {
         F.Cube->SetActive(false);
         TinyCube().LoadInto(*F.Cube);
       },
       false},
      {"restored from a stream", [](TTinyView &F) { TinyCube().LoadInto(*F.Cube); }, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTinyView F;
    TSummarySettings Edit(nullptr);
    Edit.Assign(F.View->SummarySettings());
    Edit.Items(0)->SetDisplayName(u"renamed"_qs);
    C.Change(F);
    DeliverRelays();
    const QString Error = ErrorOf([&] { Edit.ApplyTo(F.View->SummarySettings()); });
    EXPECT_EQ(Error, C.Applies ? u"<no error>"_qs : Refused);
    EXPECT_EQ(F.View->SummarySettings()->Items(0)->DisplayName(), C.Applies ? u"renamed"_qs : u"amount"_qs);
    DeliverRelays();
    // Every cell as the grid paints it, then the grand total.
    const auto Structure = F.View->CreateExportStructure();
    EXPECT_GT(Structure->RowCount(), 0);
    double Total = 0;
    EXPECT_TRUE(F.Value({-1, -1, -1}, 0, stSum, Total));
    EXPECT_EQ(Total, 105);
  }
  // Settings copied from another view are refused as well.
  TTinyView A, B;
  TSummarySettings Edit(nullptr);
  Edit.Assign(A.View->SummarySettings());
  EXPECT_EQ(ErrorOf([&] { Edit.ApplyTo(B.View->SummarySettings()); }), Refused);
}
