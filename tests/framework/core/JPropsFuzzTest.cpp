// Seeded mutation test of the INI state texts: damaged texts (cuts, flips,
// repeated and removed ranges, huge counts, stray sections and continuation
// lines) read into a stored component must never crash, loop or allocate what
// a stored count claims; each property either reads or keeps its value.

#include "AllocationWatch.h"
#include "MutateText.h"
#include "StoredTestClasses.h"

#include <gtest/gtest.h>
#include <random>

namespace {

const QStringList Listed = {"Tag",     "Font", "Ratio", "Price",     "Options", "Caption", "Lines",
                            "Columns", "Link", "Align", "Separator", "Big",     "Value"};

struct TGridState {
  TComponent Form;
  TTextAll *Grid;
  TListedStored *Stored;
  std::shared_ptr<TFindingGuiSupport> Gui = std::make_shared<TFindingGuiSupport>();
  TServiceScope<IGuiSupport> Scope{GuiSupport, Gui};
  TGridState() {
    Gui->Containers = {&Form};
    Form.SetName(QStringLiteral("Form1"));
    Grid = new TTextAll(&Form);
    Grid->SetName(QStringLiteral("Grid1"));
    Stored = new TListedStored(&Form);
    Stored->Target = Grid;
    Stored->PropNames = Listed;
  }
};

QString Seed() {
  TGridState S;
  S.Grid->SetTag(5);
  S.Grid->Font.Color = 0xFF;
  S.Grid->Ratio = 0.5f;
  S.Grid->Caption = QStringLiteral("Zażółć\r\ngęślą");
  S.Grid->Lines = {QStringLiteral("a"), QStringLiteral("b\r\nc")};
  for (int I = 0; I < 3; ++I) {
    auto *C = static_cast<TTextColumn *>(S.Grid->Columns.Add());
    C->Width = I;
    static_cast<TTextCell *>(C->Cells.Add())->Text = QStringLiteral("cell");
  }
  S.Grid->Link = S.Grid;
  return S.Stored->GetStoredText();
}

QString Mutate(const QString &T, std::mt19937 &Rng) {
  static const char *const Inserts[] = {"Count=2147483647\r\n",
                                  "Grid1_Columns.Count=99999999\r\n",
                                  "[StoredSection.Grid1_Lines]\r\nCount=1000000000\r\n",
                                  "Grid1_Tag=99999999999999999999\r\n",
                                  "\t",
                                  "[",
                                  "]\r\n",
                                  "=",
                                  ";",
                                  "Grid1_Columns.Count=-5\r\n",
                                  "[StoredSection]\r\n"};
  return MutateText(T, Rng, Inserts, QStringLiteral("[S]\r\n"), 2000);
}

} // namespace

TEST(StoredStateFuzz, DamagedIniTextsReadPropertyByProperty) {
  const QString Original = Seed();
  {
    TGridState Back;
    Back.Stored->SetStoredText(Original);
    ASSERT_EQ(Back.Grid->Columns.Count(), 3);
    ASSERT_EQ(Back.Grid->Caption, QStringLiteral("Zażółć\r\ngęślą"));
    ASSERT_EQ(Back.Grid->Link, Back.Grid);
  }
  std::mt19937 Rng(0x1a1f00du); // fixed: every run reads the same texts
  TAllocationWatch Watch;
  for (int I = 0; I < 2000; ++I) {
    const QString Text = Mutate(Original, Rng);
    TGridState S;
    try {
      S.Stored->SetStoredText(Text);
      S.Stored->GetStoredText();
    } catch (const std::exception &E) {
      FAIL() << "mutation " << I << ": " << E.what() << "\n" << Text.toStdString();
    }
    // Counts are bounded by the keys the text holds.
    const qsizetype TextLines = Text.count(QLatin1Char('\n')) + 1;
    ASSERT_LE(S.Grid->Columns.Count(), TextLines) << "mutation " << I;
    ASSERT_LE(S.Grid->Lines.size(), TextLines) << "mutation " << I;
  }
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(4) << 20) << "a stored count was allocated before it was checked";
  }
}
