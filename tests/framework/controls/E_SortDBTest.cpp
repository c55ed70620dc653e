// The sort dialog over a client data set, driven by clicks and keys in its real modal
// loop; the order it leaves is checked against std::stable_sort of the same records.

#include "ControlsTestSupport.h"

#include "framework/controls/E_SortDB.h"
#include "framework/controls/JAction.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/TestDataSet.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalDriver.h"

#include <algorithm>

namespace {

// One record of the test data. The rows keep a copy outside the data set, so an expected order can
// be computed without asking the code under test.
struct TRow {
  int Kod;
  QString Nazwa;
};

// Builds the records and the helpers that read and click the dialog. Display labels differ from
// field names, so an expected sort text such as "Kod=0" fails if a label slips into it. Tests run
// the dialog in its modal loop through Driver, or call Prepare on a dialog of their own.
class SortDialog : public ControlsFixture {
protected:
  SortDialog() {
    Data.FieldDefs().Add(u"Kod"_qs, ftInteger);
    Data.FieldDefs().Add(u"Nazwa"_qs, ftString, 20);
    Data.FieldDefs().Add(u"Ukryte"_qs, ftInteger);
    // The sort text puts ';' between entries and '=' before the direction, so these two names
    // could not be told from its separators.
    Data.FieldDefs().Add(u"A;B"_qs, ftInteger);
    Data.FieldDefs().Add(u"C=D"_qs, ftInteger);
    Data.CreateDataSet();
    Data.FieldByName(u"Kod"_qs)->SetDisplayLabel(u"Symbol"_qs);
    Data.FieldByName(u"Nazwa"_qs)->SetDisplayLabel(u"Opis towaru"_qs);
    Data.FieldByName(u"Ukryte"_qs)->SetVisible(false);
    // Values go in by position, in the order of the field definitions. Ukryte is derived from Kod
    // and runs in another order: Kod 3 gives 21 % 5 = 1, Kod 1 gives 2 and Kod 2 gives 4.
    for (const TRow &R : Rows)
      Data.AppendRecord({Variant(R.Kod), Variant(R.Nazwa), Variant(R.Kod * 7 % 5), Variant(0), Variant(0)});
  }

  // The dialog's field list as its labels.
  static QStringList Labels(const TESortDB &D) {
    QStringList L;
    for (int I = 0; I < D.LB->Count(); ++I)
      L << D.LB->Text(I) + (D.LB->Checked(I) ? u" [x]"_qs : QString());
    return L;
  }
  // Clicks the check box itself, so the dialog's own handling of a check runs. The rectangle is in
  // viewport coordinates, hence the click on the viewport.
  static void ClickCheck(TESortDB &D, const QString &Label) {
    for (int I = 0; I < D.LB->Count(); ++I)
      if (D.LB->Text(I) == Label) {
        GuiTest::Click(D.LB->viewport(), D.LB->CheckBoxRect(I).center());
        return;
      }
    // This failure does not stop the test; later expectations still run and may fail as a
    // consequence.
    ADD_FAILURE() << "no entry " << Label.toStdString();
  }
  static void ClickSortEntry(TESortDB &D, int Index) {
    GuiTest::Click(D.LBSort->viewport(), D.LBSort->ItemRect(Index).center());
  }

  // Walks the data set in its current order and leaves the cursor at the end.
  QList<int> Order() {
    QList<int> L;
    for (Data.First(); !Data.Eof(); Data.Next())
      L << Data.FieldByName(u"Kod"_qs)->AsInteger();
    return L;
  }

  // Kod repeats in pairs and Nazwa repeats too, but no two rows share both. A sort by both fields
  // therefore has exactly one right result, with no ties left to chance.
  const std::vector<TRow> Rows = {{3, u"b"_qs}, {1, u"c"_qs}, {3, u"a"_qs}, {2, u"b"_qs}, {1, u"a"_qs}, {2, u"d"_qs}};
  TClientDataSet Data;
  GuiTest::TDriverScope Driver;
};

} // namespace

TEST_F(SortDialog, KodAscendingThenNazwaDescendingByClicksWritesFieldNamesAndSorts) {
  // The script runs inside ExecuteSortDialog, while the modal loop is up, so it has to be set
  // before that call.
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TESortDB &>(F);
    ClickCheck(D, u"Symbol"_qs);
    ClickCheck(D, u"Opis towaru"_qs);
    // The checks appended Kod and then Nazwa, so index 1 is Nazwa. The Z to A action works on the
    // selected sort entry and turns its 0 into 1.
    ClickSortEntry(D, 1);
    D.ActionSetZA->trigger();
    EXPECT_EQ(D.SortText(), u"Kod=0;Nazwa=1"_qs);
    GuiTest::Click(D.BtnOK, D.BtnOK->rect().center());
  };
  ASSERT_TRUE(ExecuteSortDialog(&Data));
  TDBSortAgent *Agent = SortAgentFor(&Data);
  ASSERT_TRUE(Agent->ReadCurrentSort());
  EXPECT_EQ(Agent->SortList(), QStringList({u"Kod=0"_qs, u"Nazwa=1"_qs}));
  std::vector<TRow> Expected = Rows;
  // Kod ascending and Nazwa descending give c, a for Kod 1, then d, b for Kod 2, then b, a for Kod
  // 3.
  std::stable_sort(Expected.begin(), Expected.end(),
                   [](const TRow &A, const TRow &B) { return A.Kod != B.Kod ? A.Kod < B.Kod : A.Nazwa > B.Nazwa; });
  QStringList Names, Seen;
  for (const TRow &R : Expected)
    Names << R.Nazwa;
  for (Data.First(); !Data.Eof(); Data.Next())
    Seen << Data.FieldByName(u"Nazwa"_qs)->AsString();
  EXPECT_EQ(Seen, Names);
}

TEST_F(SortDialog, ADescendingIndexWithoutDescFieldsOpensAllDescendingAndCancelLeavesIt) {
  // With ixDescending and no separate list of descending fields, both key fields count as
  // descending, so the dialog shows 1 for each.
  Data.IndexDefs()->Add(u"BYNAME"_qs, u"Nazwa;Kod"_qs, ixDescending);
  SortAgentFor(&Data)->SetIndexName(u"BYNAME"_qs);
  const QList<int> Before = Order();
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TESortDB &>(F);
    EXPECT_EQ(D.SortText(), u"Nazwa=1;Kod=1"_qs);
    EXPECT_EQ(Labels(D), QStringList({u"Opis towaru [x]"_qs, u"Symbol [x]"_qs}));
    EXPECT_EQ(D.LB->ItemIndex(), 0);
    EXPECT_EQ(D.LBSort->ItemIndex(), 0);
    GuiTest::PressKey(&F, Qt::Key_Escape);
  };
  EXPECT_FALSE(ExecuteSortDialog(&Data));
  // Proves that the script ran. Without a form its expectations would be skipped silently and the
  // test could still pass.
  EXPECT_EQ(Driver->Forms, 1);
  EXPECT_EQ(Order(), Before);
  EXPECT_EQ(GetDataSetIndexName(&Data), u"BYNAME"_qs);
}

TEST_F(SortDialog, AnInvisibleSortFieldIsListedOnlyInTheSortListUntilAsked) {
  SortAgentFor(&Data)->SetSortText(u"Ukryte=1;Kod=0"_qs);
  // No modal loop is needed here: Prepare fills the lists from the data set and the actions are
  // triggered directly.
  TESortDB D;
  ASSERT_TRUE(D.Prepare(&Data));
  EXPECT_EQ(D.SortText(), u"Ukryte=1;Kod=0"_qs);
  EXPECT_EQ(Labels(D), QStringList({u"Opis towaru"_qs, u"Symbol [x]"_qs}));
  // Ukryte is sort entry 0 but has no row in the field list, so the selection falls on Kod, entry
  // 1.
  EXPECT_EQ(D.LBSort->ItemIndex(), 1) << "the selected field's sort entry";
  D.ActionShowUnVisibleFields->trigger();
  EXPECT_TRUE(D.ActionShowUnVisibleFields->isChecked());
  EXPECT_EQ(Labels(D), QStringList({u"Opis towaru"_qs, u"Symbol [x]"_qs, u"Ukryte [x]"_qs}));
  D.ActionShowUnVisibleFields->trigger();
  EXPECT_EQ(Labels(D), QStringList({u"Opis towaru"_qs, u"Symbol [x]"_qs}));
}

TEST_F(SortDialog, UncheckingEveryFieldAndOkClearsTheSort) {
  SortAgentFor(&Data)->SetSortText(u"Nazwa=1"_qs);
  // Guards the final check: an index name must exist beforehand, or finding it empty afterwards
  // would prove nothing.
  ASSERT_FALSE(GetDataSetIndexName(&Data).isEmpty());
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TESortDB &>(F);
    ClickCheck(D, u"Opis towaru"_qs);
    EXPECT_EQ(D.LBSort->Count(), 0);
    GuiTest::Click(D.BtnOK, D.BtnOK->rect().center());
  };
  // An emptied sort list is still an accepted result, not a cancel.
  EXPECT_TRUE(ExecuteSortDialog(&Data));
  EXPECT_EQ(GetDataSetIndexName(&Data), QString());
}

TEST_F(SortDialog, NoDialogForNilNoFieldsOrNoIndexDefinitions) {
  TClientDataSet Empty;
  TTestDataSet Plain;
  Plain.FieldDefs().Add(u"X"_qs, ftInteger);
  Plain.Open();
  EXPECT_FALSE(ExecuteSortDialog(nullptr));
  EXPECT_FALSE(ExecuteSortDialog(&Empty));
  EXPECT_FALSE(ExecuteSortDialog(&Plain));
  // No form may have appeared. A false result alone could also come from a dialog that was shown
  // and cancelled.
  EXPECT_EQ(Driver->Forms, 0);
}

TEST_F(SortDialog, NamesHoldingSeparatorsAreNeverOffered) {
  SortAgentFor(&Data)->SetIndexFieldNames(u"Kod"_qs);
  TESortDB D;
  ASSERT_TRUE(D.Prepare(&Data));
  // Showing invisible fields rules out visibility as the reason why "A;B" and "C=D" are absent.
  D.ActionShowUnVisibleFields->trigger();
  EXPECT_EQ(Labels(D), QStringList({u"Opis towaru"_qs, u"Symbol [x]"_qs, u"Ukryte"_qs}));
}

TEST_F(SortDialog, EditingActionsAsATable) {
  struct TCase {
    const char *Name;
    std::function<void(TESortDB &)> Steps;
    const char16_t *Text;
    int Selected;
  };
  // Starting from "Kod=0;Nazwa=1;Ukryte=0" with the first entry selected.
  const std::vector<TCase> Cases = {
      {"up at the top does nothing", [](TESortDB &D) { D.ActionMoveUp->trigger(); }, u"Kod=0;Nazwa=1;Ukryte=0", 0},
      {"down", [](TESortDB &D) { D.ActionMoveDown->trigger(); }, u"Nazwa=1;Kod=0;Ukryte=0", 1},
      {"down twice, then up",
       [](TESortDB &D) { D.ActionMoveDown->trigger(); D.ActionMoveDown->trigger(); D.ActionMoveUp->trigger(); },
       u"Nazwa=1;Kod=0;Ukryte=0", 1},
      {"the down button at the end does nothing",
       [](TESortDB &D) { D.LBSort->SetItemIndex(2); GuiTest::Click(D.BtnDown, D.BtnDown->rect().center()); },
       u"Kod=0;Nazwa=1;Ukryte=0", 2},
      {"Z to A twice joins once",
       [](TESortDB &D) { D.ActionSetZA->trigger(); D.ActionSetZA->trigger(); },
       u"Kod=1;Nazwa=1;Ukryte=0", 0},
      {"A to Z", [](TESortDB &D) { D.LBSort->SetItemIndex(1); D.ActionSetAZ->trigger(); }, u"Kod=0;Nazwa=0;Ukryte=0", 1},
      {"remove selects the previous", [](TESortDB &D) { D.LBSort->SetItemIndex(2); D.ActionRemoveFromSort->trigger(); },
       u"Kod=0;Nazwa=1", 1},
      {"the remove button at the top selects the new first",
       [](TESortDB &D) { GuiTest::Click(D.BtnRemove, D.BtnRemove->rect().center()); }, u"Nazwa=1;Ukryte=0", 0},
  };
  // The sort is set again and a new dialog is built for each case, so no case depends on the edits
  // of the one before.
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    SortAgentFor(&Data)->SetSortText(u"Kod=0;Nazwa=1;Ukryte=0"_qs);
    TESortDB D;
    ASSERT_TRUE(D.Prepare(&Data));
    // Prepare makes its own selection, so the starting entry is set explicitly.
    D.LBSort->SetItemIndex(0);
    C.Steps(D);
    // In "down twice, then up" Kod goes from index 0 to 1, to 2 and back to 1, which leaves Nazwa,
    // Kod, Ukryte with entry 1 selected.
    EXPECT_EQ(D.SortText(), QString::fromUtf16(C.Text));
    EXPECT_EQ(D.LBSort->ItemIndex(), C.Selected);
  }
}

TEST_F(SortDialog, AddingTheSelectedFieldAndADoubleClickAccepts) {
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TESortDB &>(F);
    EXPECT_EQ(D.LB->ItemIndex(), 0);
    GuiTest::Click(D.BtnAdd, D.BtnAdd->rect().center());
    EXPECT_EQ(Labels(D), QStringList({u"Opis towaru [x]"_qs, u"Symbol"_qs}));
    // Because the selection moves on, the next add takes Kod without another click in the list.
    EXPECT_EQ(D.LB->ItemIndex(), 1) << "the next field becomes selected";
    D.ActionAddToSort->trigger();
    EXPECT_EQ(D.SortText(), u"Nazwa=0;Kod=0"_qs);
    GuiTest::DoubleClick(D.LB->viewport(), D.LB->visualItemRect(D.LB->item(0)).center());
    // If the double click did not close the dialog, cancelling ends the modal loop, and the test
    // fails on the result below instead of hanging.
    if (F.isVisible())
      F.SetModalResult(mrCancel);
  };
  EXPECT_TRUE(ExecuteSortDialog(&Data));
  TDBSortAgent *Agent = SortAgentFor(&Data);
  ASSERT_TRUE(Agent->ReadCurrentSort());
  EXPECT_EQ(Agent->SortList(), QStringList({u"Nazwa=0"_qs, u"Kod=0"_qs}));
}
