// The record-choice dialogs driven through the modal runner: the chosen record, the
// sizes, the modes' delete action, the writable fields of EditCheckedRecords and their
// restoring, the initial search text and the temporary shell of a plain data set.

#include "UiTestSupport.h"
#include "framework/controls/GridListTestSupport.h"

#include "framework/data/JDBClientShell.h"
#include "framework/ui/E_DBChoice.h"
#include "framework/ui/E_GridListLayout.h"
#include "framework/ui/F_GridList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Button.h"
#include "platform/rtl/Scope.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace RecordChoiceTest {

// Runs the record choice and grid appearance dialogs for real, with no user at the screen. TRows
// supplies six known records and a browse shell over them, and the RecordChoice fixture puts a
// modal driver in place of the user. A test first sets Driver->Script, then calls the function
// that opens a dialog; the script works on the open form and clicks a button to end it, and the
// test checks the result afterwards. The choice dialogs move the cursor of the caller's own data
// set, so the position left in TRows is part of the result.
struct TRows {
  TComponent Owner;
  TClientDataSet *D = new TClientDataSet(&Owner);
  TClientDataSetBrowseShell *Shell = new TClientDataSetBrowseShell(&Owner);
  TRows() {
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("NAZWA"), ftString, 20);
    D->FieldDefs().Add(QStringLiteral("KWOTA"), ftFloat);
    D->FieldDefs().Add(QStringLiteral("KWOTA_VAT"), ftFloat);
    D->FieldDefs().Add(QStringLiteral("CHK"), ftInteger);
    D->CreateDataSet();
    // Record 3, for example, is ID 3, "Firma 3", 30.0, 36.9 and CHK 0. The tests count on six
    // records numbered in order: Last means ID 6, and "Firma 4" is a name that exists.
    for (int I = 1; I <= 6; ++I)
      D->AppendRecord({I, Variant(QStringLiteral("Firma %1").arg(I)), I * 10.0, I * 12.3, 0});
    D->First();
    Shell->SetDataSet(D);
    Shell->KeyFieldNames = QStringLiteral("ID");
    Shell->TagFieldName = QStringLiteral("CHK");
    // Deleting is allowed here so that a missing delete action in a dialog comes from its mode and
    // not from the shell.
    Shell->DeleteAllowed = true;
  }
  int Id() const { return D->FieldByName(QStringLiteral("ID"))->AsInteger(); }
};

// Driver comes before Scope because Scope is initialised from it; the shared pointer lets a test
// go on changing the script while the scope holds the same driver.
struct RecordChoice : UiFixture {
  std::shared_ptr<GuiTest::TModalDriver> Driver = std::make_shared<GuiTest::TModalDriver>();
  TModalRunnerScope Scope{Driver};
};

TEST_F(RecordChoice, TheChosenRecordAndCancel) {
  TRows R;
  Driver->Script = [](TForm &Form) {
    auto &Dlg = static_cast<TEDBChoice &>(Form);
    TDataSet *D = Dlg.FGL()->DataSet();
    // Starting from First makes the result independent of where the dialog opens: two steps on
    // from ID 1 give ID 3.
    D->First();
    D->Next();
    D->Next();
    GuiTest::Click(Dlg.btOK(), QPoint(5, 5));
  };
  EXPECT_TRUE(ChooseRecord(QStringLiteral("Firmy"), R.Shell, 0, 0, 0, {}, {}, QString()));
  EXPECT_EQ(R.Id(), 3);
  Driver->Script = [](TForm &Form) {
    auto &Dlg = static_cast<TEDBChoice &>(Form);
    // Moving to ID 6 before Cancel separates the two results: the function returns False, yet the
    // move is not undone.
    Dlg.FGL()->DataSet()->Last();
    GuiTest::Click(Dlg.btCancel(), QPoint(5, 5));
  };
  EXPECT_FALSE(ChooseRecord(QStringLiteral("Firmy"), R.Shell, 0, 0, 0, {}, {}, QString()));
  // Cancel leaves the shell where it is.
  EXPECT_EQ(R.Id(), 6);
  EXPECT_FALSE(ChooseRecord(QStringLiteral("Firmy"), nullptr, 0, 0, 0, {}, {}, QString()));
}

TEST_F(RecordChoice, SizesAndTheDeleteActionByMode) {
  TRows R;
  const QRect Work = QGuiApplication::primaryScreen()->availableGeometry();
  // A size of -1 stands for the screen's work area less 5 pixels, and 0 for the designed size,
  // each dimension on its own. With {640, 0} the form is 640 wide and keeps its designed height.
  struct TCase {
    int Width, Height;
    QSize Size; // empty: the designed size
  } const Sizes[] = {
      {-1, -1, QSize(Work.width() - 5, Work.height() - 5)},
      {0, 0, QSize()},
      {640, 0, QSize(640, 0)},
      {0, 333, QSize(0, 333)},
  };
  for (const TCase &C : Sizes) {
    SCOPED_TRACE(testing::Message() << C.Width << " x " << C.Height);
    QSize Seen, Designed;
    // The script holds references to this round's locals, so it must be replaced before another
    // dialog opens after the round ends. Seen is taken inside it because the size is wanted while
    // the form is open.
    Driver->Script = [&](TForm &Form) {
      Seen = Form.size();
      GuiTest::Click(static_cast<TEDBChoice &>(Form).btOK(), QPoint(5, 5));
    };
    Designed = TEDBChoice().size();
    ChooseRecord(QStringLiteral("Rozmiar"), R.Shell, C.Width, C.Height, 0, {}, {}, QString());
    EXPECT_EQ(Seen.width(), C.Size.width() > 0 ? C.Size.width() : Designed.width());
    EXPECT_EQ(Seen.height(), C.Size.height() > 0 ? C.Size.height() : Designed.height());
  }

  using TRun = bool (*)(TPersistentDataSetShell *);
  struct TMode {
    const char *Name;
    TRun Run;
    bool Delete, Checks;
  } const Modes[] = {
      {"ChooseRecord",
       [](TPersistentDataSetShell *S) { return ChooseRecord(QStringLiteral("x"), S, 0, 0, 0, {}, {}, QString()); },
       false, false},
      {"ChooseCheckedRecords",
       [](TPersistentDataSetShell *S) {
         return ChooseCheckedRecords(QStringLiteral("x"), S, 0, 0, 0, {}, {}, QString());
       },
       false, true},
      {"EditRecords",
       [](TPersistentDataSetShell *S) { return EditRecords(QStringLiteral("x"), S, 0, 0, 0, {}, {}, QString()); },
       true, false},
  };
  for (const TMode &M : Modes) {
    SCOPED_TRACE(M.Name);
    // Delete and Shortcut start at the opposite of what ChooseRecord must give, so that case fails
    // if the script never runs.
    bool Delete = true, Shortcut = true, Checks = false, CheckMode = false;
    Driver->Script = [&](TForm &Form) {
      auto &Dlg = static_cast<TEDBChoice &>(Form);
      Delete = Dlg.ActDelete->isVisible() && Dlg.ActDelete->isEnabled();
      Shortcut = !Dlg.ActDelete->shortcut().isEmpty();
      Checks = Dlg.ActCheck->isVisible();
      CheckMode = Dlg.FGL()->CheckMode;
      // Ctrl+D deletes only where it is offered.
      GuiTest::PressKey(Dlg.FGL()->GL(), Qt::Key_D, Qt::ControlModifier);
      // The record deleted by Ctrl+D stays deleted although the dialog ends with Cancel.
      GuiTest::Click(Dlg.btCancel(), QPoint(5, 5));
    };
    // Counted anew for each mode, since the rows are shared: the first two modes leave 6 records
    // and EditRecords leaves 5.
    const int Before = R.D->RecordCount();
    M.Run(R.Shell);
    EXPECT_EQ(Delete, M.Delete);
    EXPECT_EQ(Checks, M.Checks);
    EXPECT_EQ(CheckMode, M.Checks);
    if (std::string(M.Name) == "ChooseRecord") {
      EXPECT_FALSE(Shortcut);
    }
    EXPECT_EQ(R.D->RecordCount(), Before - (M.Delete ? 1 : 0));
  }
}

TEST_F(RecordChoice, EditCheckedRecordsWritesOnlyTheNamedFieldsThenRestores) {
  TRows R;
  R.D->FieldByName(QStringLiteral("ID"))->SetReadOnly(true); // a key stays read-only afterwards
  std::map<QString, bool> Writable;
  bool CheckVisible = true;
  Driver->Script = [&](TForm &Form) {
    TDataSet *D = static_cast<TEDBChoice &>(Form).FGL()->DataSet();
    // The flags are read while the dialog is open, because they are put back by the time the call
    // returns.
    for (int I = 0; I < D->Fields().Count(); ++I)
      Writable[D->Fields()[I]->FieldName()] = !D->Fields()[I]->ReadOnly();
    CheckVisible = D->FieldByName(QStringLiteral("CHK"))->Visible();
    GuiTest::Click(static_cast<TEDBChoice &>(Form).btOK(), QPoint(5, 5));
  };
  // "kW" opens KWOTA and KWOTA_VAT whatever the letter case. CHK is writable too, though not named
  // and not shown, since it is the shell's tag field.
  EXPECT_TRUE(EditCheckedRecords(QStringLiteral("Kwoty"), R.Shell, 0, 0, QStringLiteral("kW"), 0, {}, {}, QString()));
  const std::map<QString, bool> Expected = {{QStringLiteral("ID"), false},        {QStringLiteral("NAZWA"), false},
                                            {QStringLiteral("KWOTA"), true},      {QStringLiteral("KWOTA_VAT"), true},
                                            {QStringLiteral("CHK"), true}};
  EXPECT_EQ(Writable, Expected);
  EXPECT_FALSE(CheckVisible);
  // Restoring means going back to the earlier state: ID was read-only before the call and must be
  // so again, while the other four must be writable.
  EXPECT_TRUE(R.D->FieldByName(QStringLiteral("ID"))->ReadOnly());
  for (const char *Name : {"NAZWA", "KWOTA", "KWOTA_VAT", "CHK"})
    EXPECT_FALSE(R.D->FieldByName(QLatin1String(Name))->ReadOnly()) << Name;
  EXPECT_TRUE(R.D->FieldByName(QStringLiteral("CHK"))->Visible());

  // No check field: nothing shown, False.
  R.Shell->TagFieldName.clear();
  // An unchanged form count shows that the call returned without opening a dialog.
  const int Forms = Driver->Forms;
  EXPECT_FALSE(EditCheckedRecords(QStringLiteral("Kwoty"), R.Shell, 0, 0, QStringLiteral("kw"), 0, {}, {}, QString()));
  EXPECT_EQ(Driver->Forms, Forms);
}

TEST_F(RecordChoice, TheInitialSearchTextAndAPlainDataSet) {
  TRows R;
  auto Searches = std::make_shared<TRecordingDbGuiSupport>();
  DbGuiSupport = Searches;
  // The recorder sits in a global pointer, so it is taken out when the scope ends, also when
  // ASSERT_EQ below leaves the test early.
  TScopeExit Unset([] { DbGuiSupport = nullptr; });
  // A lone apostrophe counts as no search text, just like the empty string.
  for (const char *Text : {"'", "", "Firma 4"}) {
    SCOPED_TRACE(Text);
    Searches->Searches.clear();
    Driver->Script = [&](TForm &Form) {
      QApplication::processEvents();
      GuiTest::Click(static_cast<TEDBChoice &>(Form).btCancel(), QPoint(5, 5));
    };
    EXPECT_FALSE(ChooseRecord(QStringLiteral("Szukaj"), R.Shell, 0, 0, 0, {}, {}, QString::fromUtf8(Text)));
    const bool Typed = std::string(Text) == "Firma 4";
    ASSERT_EQ(Searches->Searches.size(), Typed ? 1u : 0u);
    if (Typed) {
      EXPECT_EQ(Searches->Searches[0].Text, QStringLiteral("Firma 4"));
    }
  }

  // A plain data set gets a temporary shell that allows no deleting.
  QString ShellName;
  bool Delete = true;
  Driver->Script = [&](TForm &Form) {
    auto &Dlg = static_cast<TEDBChoice &>(Form);
    ShellName = Dlg.FGL()->Shell()->Name();
    Delete = Dlg.ActDelete->isVisible();
    Dlg.FGL()->DataSet()->Last();
    GuiTest::Click(Dlg.btOK(), QPoint(5, 5));
  };
  EXPECT_TRUE(ChooseRecordFromDataSet(QStringLiteral("Dane"), R.D, 0, 0, 0, {}, {}, QString()));
  EXPECT_EQ(ShellName, QStringLiteral("EDBChoice_ExecuteShell"));
  EXPECT_FALSE(Delete);
  EXPECT_EQ(R.Id(), 6);
  EXPECT_FALSE(ChooseRecordFromDataSet(QStringLiteral("Dane"), nullptr, 0, 0, 0, {}, {}, QString()));
}

TEST_F(RecordChoice, TheAppearanceDialogSampleAndOK) {
  TRows R;
  TFGridList Frame;
  Frame.SetShell(R.Shell);
  Frame.GridListLayout()->SetColor(0x00F0F0F0);
  std::vector<int> Ids;
  int Current = 0;
  Driver->Script = [&](TForm &Form) {
    auto &Dlg = static_cast<TEGridListLayout &>(Form);
    // Read before the loop below, which leaves the cursor at the end of the sample.
    Current = Dlg.Sample->FieldByName(QStringLiteral("ID"))->AsInteger();
    for (Dlg.Sample->First(); !Dlg.Sample->Eof(); Dlg.Sample->Next())
      Ids.push_back(Dlg.Sample->FieldByName(QStringLiteral("ID"))->AsInteger());
    EXPECT_EQ(Dlg.Colors[0], TColor(0x00F0F0F0));
    // Indexes 0 to 3 arrive in Color, ColorTag, the font colour and ColorStatus1 of the layout, as
    // the checks after the dialog show.
    Dlg.Colors[0] = 0x00102030;
    // 0x00405060 is 4214880 in decimal, the number looked for in the stored text.
    Dlg.Colors[1] = 0x00405060;
    Dlg.Colors[2] = 0x00000080;
    Dlg.Colors[3] = 0x00708090;
    Dlg.cbHLines->setChecked(true);
    Dlg.cbVLines->setChecked(false);
    Dlg.cbGraphics->setChecked(false);
    Dlg.cbLP->setChecked(true);
    EXPECT_EQ(Dlg.GL->Color(), TColor(0x00102030)) << "the sample follows";
    GuiTest::Click(Dlg.btOK(), QPoint(5, 5));
  };
  Frame.DoGUIType(gtEditorDostosuj);
  EXPECT_EQ(Ids, (std::vector<int>{1, 2, 8, 191}));
  EXPECT_EQ(Current, 8);
  TGridListLayout *L = Frame.GridListLayout();
  EXPECT_EQ(L->Color(), 0x00102030);
  EXPECT_EQ(L->ColorTag(), 0x00405060);
  EXPECT_EQ(L->Font()->Color(), TColor(0x00000080));
  EXPECT_EQ(L->ColorStatus1(), 0x00708090);
  EXPECT_TRUE(L->HLines());
  EXPECT_FALSE(L->VLines());
  EXPECT_FALSE(L->ShowGraphics());
  EXPECT_TRUE(L->ShowLP());
  // On OK the appearance was stored.
  EXPECT_TRUE(Frame.StoredContainer1()->ContainerText.contains(QStringLiteral("ColorTag = 4214880")))
      << Frame.StoredContainer1()->ContainerText.toStdString();

  // Cancel writes nothing.
  Driver->Script = [](TForm &Form) {
    auto &Dlg = static_cast<TEGridListLayout &>(Form);
    // The white set here must stay in the dialog: Cancel leaves the layout at 0x00102030 from the
    // first run.
    Dlg.Colors[0] = 0x00FFFFFF;
    GuiTest::Click(Dlg.btCancel(), QPoint(5, 5));
  };
  EXPECT_FALSE(EditGridListLayout(L));
  EXPECT_EQ(L->Color(), 0x00102030);
  EXPECT_FALSE(EditGridListLayout(nullptr));
}

} // namespace RecordChoiceTest
