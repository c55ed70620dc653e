// Damaged stored report settings: the settings container's and the published settings'
// texts, mutated with a fixed seed, are read without a crash; a text that raises
// leaves the container as it was.

#include "DBReportTestSupport.h"

#include "MutateText.h"
#include "framework/ui/JPropContr.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// Fragments of the stored text's own syntax handed to MutateText: unclosed quotes and brackets,
// stray "end" and "item" words, and a number, 1e999, far beyond the range of a double.
const char *const Inserts[] = {"object ", "end", "item", "<", ">", "'", "#0", "(", ")", "=", "\r\n", "ValueA = ",
                               "Enabled = ", "1e999", "-", "PropsContainerCollection = <"};

TEST(DBReportSettingsFuzz, DamagedContainerTexts) {
  TPropsContainer Seed;
  for (int I = 0; I < 4; ++I) {
    TPropsContainerItem *It = Seed.ItemByName(QStringLiteral("Item%1").arg(I));
    It->TextA = QStringLiteral("tekst 'ô %1").arg(I);
    It->IndexA = I;
    It->Enabled = I % 2;
    It->ValueA = Variant(I * 1.5);
  }
  Seed.WriteToStoredText();
  // A fixed seed gives the same damage on each run, so a reported round number can be reproduced.
  std::mt19937 Rng(4711);
  int Read = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    TPropsContainer C;
    // One known item stands in the container before the read. When the read raises, exactly this
    // item must remain, with nothing half-read added to it.
    C.ItemByName(QStringLiteral("Kept"))->TextA = QStringLiteral("x");
    C.ContainerText = MutateText(Seed.ContainerText, Rng, Inserts, QStringLiteral("item\r\n"), 50);
    try {
      C.ReadFromStoredText();
      ++Read;
    } catch (const Exception &) {
      // The count has to stop the test here, as the next line reads item 0.
      ASSERT_EQ(C.Count(), 1) << "round " << Round;
      EXPECT_EQ(C.Items(0)->ComponentName, QStringLiteral("Kept"));
    }
  }
  // Guards against an empty success: if each text raised, only the failure path would have been
  // tested.
  EXPECT_GT(Read, 0);
}

TEST(DBReportSettingsFuzz, DamagedPublishedSettings) {
  DBReportTest::TStylesFileScope StylesFile;
  GuiTest::App();
  TColumnList From;
  TReportPage Page;
  TSavedRepParams Seed;
  Seed.ColumnList = &From;
  Seed.Page = &Page;
  From.Title = QStringLiteral("Tytuł");
  const QString Text = Seed.GetStoredText();
  std::mt19937 Rng(815);
  for (int Round = 0; Round < 2000; ++Round) {
    TColumnList To;
    TReportPage ToPage;
    TSavedRepParams P;
    P.ColumnList = &To;
    P.Page = &ToPage;
    try {
      P.SetStoredText(MutateText(Text, Rng, Inserts, QStringLiteral("Title = 'x'\r\n"), 50));
    } catch (const Exception &) {
    }
    // Checked after both outcomes. Whether the text was taken or raised part way, the page must
    // keep a paper size of at least 1 and margins that are not negative.
    EXPECT_TRUE(ToPage.PaperWidth >= 1 && ToPage.PaperHeight >= 1 && ToPage.LeftMargin >= 0 &&
                ToPage.RightMargin >= 0 && ToPage.TopMargin >= 0 && ToPage.BottomMargin >= 0)
        << "round " << Round;
  }
}

} // namespace
