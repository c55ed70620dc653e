// Seeded damage to the two texts the browser frame's units read: the appearance block
// a frame loads from its stored container, and a history record's History text. No
// crash; a text the reader refuses leaves the appearance as it was; the history list
// is the text's non-empty lines, whatever they hold.

#include "MutateText.h"
#include "UiTestSupport.h"

#include "framework/ui/F_GridList.h"
#include "framework/ui/JDBHistComboBox.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <random>

namespace BrowserFrameFuzzTest {

using BrowserFrameFuzz = UiFixture;

// The appearance as one comparable text.
QString Snapshot(TGridListLayout *L) {
  return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
      .arg(L->Color())
      .arg(L->ColorTag())
      .arg(L->ColorStatus1())
      .arg(L->ColorStatus2())
      .arg(L->HLines())
      .arg(L->VLines())
      .arg(L->ShowGraphics())
      .arg(L->ShowLP())
      .arg(L->GridSearchMode());
}

TEST_F(BrowserFrameFuzz, DamagedAppearanceTexts) {
  TFGridList Source;
  Source.GridListLayout()->SetColor(0x00ABCDEF);
  Source.GridListLayout()->SetColorTag(0x00123456);
  Source.GridListLayout()->SetHLines(true);
  Source.GridListLayout()->SetShowLP(true);
  Source.SaveAppearance();
  const QString Good = Source.StoredContainer1()->ContainerText;
  ASSERT_TRUE(Good.contains(QStringLiteral("object GridListLayout")));
  static const char *const Inserts[] = {"\nend\n", "object GridListLayout: TGridListLayout\n", " = ", "'", "#", "$",
                                        "Color = 99999999999999999999\n", "Font.Name = '", "[", "(", "\n  "};
  std::mt19937 Rng(4811);
  int Refused = 0;
  for (int I = 0; I < 1500; ++I) {
    const QString Text = MutateText(Good, Rng, Inserts, QStringLiteral("object X\n"), 50);
    TFGridList F;
    const QString Before = Snapshot(F.GridListLayout());
    F.StoredContainer1()->ContainerText = Text;
    F.StoredContainer1()->LoadComponent(QStringLiteral("GridListLayout"), F.GridListLayout());
    const QString After = Snapshot(F.GridListLayout());
    // Either the text was read (some values may have changed) or it was refused whole.
    if (After == Before)
      ++Refused;
    EXPECT_TRUE(F.GridListLayout()->GridSearchMode() >= gsmdFind && F.GridListLayout()->GridSearchMode() <= gsmdDXSearch);
  }
  EXPECT_GT(Refused, 0);
}

TEST_F(BrowserFrameFuzz, DamagedHistoryTexts) {
  TComponent Owner;
  auto *H = new TClientDataSet(&Owner);
  H->FieldDefs().Add(QStringLiteral("SysId"), ftInteger);
  H->FieldDefs().Add(QStringLiteral("SubId"), ftInteger);
  H->FieldDefs().Add(QStringLiteral("History"), ftMemo);
  H->CreateDataSet();
  H->AppendRecord({1, 2, Variant(QString())});
  auto *HS = new TDataSource(&Owner);
  HS->SetDataSet(H);
  TDBHistComboBox Box;
  Box.SetHistSysId(1);
  Box.SetHistSubId(2);
  Box.SetHistSource(HS);
  const QString Good = QStringLiteral("Kowalski\rNowak\r\nO'Hara\nZieliński");
  static const char *const Inserts[] = {"\r", "\n", "\r\n", "\0", "'", "\\", "%1"};
  std::mt19937 Rng(4812);
  static const QRegularExpression Breaks(QStringLiteral("[\r\n]+"));
  for (int I = 0; I < 1500; ++I) {
    const QString Text = MutateText(Good, Rng, Inserts, QStringLiteral("\r"), 200);
    H->Edit();
    try {
      H->FieldByName(QStringLiteral("History"))->SetAsVariant(Variant(Text));
      H->Post();
    } catch (const std::exception &) {
      // A character the memo's code page cannot hold: the table refuses the text.
      H->Cancel();
      continue;
    }
    Box.Reload();
    QStringList Expected = Text.split(Breaks, Qt::SkipEmptyParts);
    ASSERT_EQ(Box.History(), Expected) << I;
  }
}

} // namespace BrowserFrameFuzzTest
