// The find dialog, its functions and the incremental search over client data sets:
// answers, the copied key, the red rows of blocked customers, the key fields chosen and
// the grid mode of large data sets; dialogs are driven in their real modal loops.

#include "SearchTestSupport.h"

#include "framework/controls/E_DBFind.h"
#include "framework/controls/E_SearchIncr.h"
#include "framework/controls/JDBGridEH.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalDriver.h"
#include "platform/rtl/SettingsStore.h"

#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Runs Script on the modal dialog that opens next, from inside its loop; a dialog the
// script leaves open is cancelled and fails the test.
void OnNextModal(std::function<void(QDialog &)> Script) {
  // The timer fires only once an event loop runs, which is the dialog's own, so this must be
  // called before the function that opens the dialog. Script is copied because this function has
  // returned by then.
  QTimer::singleShot(0, [Script] {
    // Pending events are handled first so that the dialog has been laid out and painted when the
    // script looks at it.
    QApplication::processEvents();
    auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    // If no dialog has opened by the time the timer fires, the failure is recorded here and the
    // script doesn't run.
    ASSERT_NE(D, nullptr);
    Script(*D);
    if (D->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      // Rejecting ends the dialog's loop; otherwise the call that opened it would never return and
      // the test would hang.
      D->reject();
    }
  });
}

// The cast isn't checked, so this may be used only when the next modal dialog is a TEDBFind.
void ClickOK(QDialog &D) {
  auto &F = static_cast<TEDBFind &>(D);
  GuiTest::Click(F.BtnOK, F.BtnOK->rect().center());
}

class FindDialogs : public SearchFixture {
protected:
  FindDialogs() {
    // The forms keep their place and switches in this store. A file in a temporary folder gives
    // each test an empty start and leaves other settings alone.
    SetSettingsStoreFileName(Dir.filePath(u"settings.ini"_qs));
    // The field N numbers these names from 1 in the order given here, not in the sorted order:
    // Bolek is 1, Łódź 3 and Zenon 5. The key checks below rely on it.
    MakeData({u"Bolek"_qs, u"ABC"_qs, u"Łódź"_qs, u"abd"_qs, u"Zenon"_qs, u"Ola"_qs});
    SortAgentFor(&Data)->SortByFields(u"NAME"_qs, TSortDirection::Ascending, false);
  }
  // The destructor's body runs before Dir is destroyed, so the store has let go of the file's name
  // when the folder is removed.
  ~FindDialogs() override { SetSettingsStoreFileName(QString()); }
  QTemporaryDir Dir;
};

} // namespace

TEST_F(FindDialogs, NilAnswersFalseWithoutADialog) {
  int Opened = 0;
  QTimer Watch;
  // The zero timer fires in any event loop, so a dialog opened by one of the calls would be
  // counted from inside its own loop.
  QObject::connect(&Watch, &QTimer::timeout, [&] { Opened += QApplication::activeModalWidget() ? 1 : 0; });
  Watch.start(0);
  EXPECT_FALSE(ExecuteFindDialog(nullptr, u"NAME"_qs, QString(), 0, 0, false));
  EXPECT_FALSE(ShowFindDialog(nullptr, u"NAME"_qs, QString(), 0, 0, false));
  EXPECT_FALSE(FindAndCopyValue(&Data, nullptr, u"N"_qs, QString(), u"NAME"_qs, u"N"_qs));
  EXPECT_FALSE(ExecuteIncrementalSearch(nullptr, QString(), QString(), 0, 0, false, QString()));
  // The timer gets at least one turn here, after calls that are expected to run no loop of their
  // own.
  QApplication::processEvents();
  EXPECT_EQ(Opened, 0);
}

TEST_F(FindDialogs, ExecuteAnswersOkAndShowAlwaysFalse) {
  OnNextModal([](QDialog &D) {
    EXPECT_EQ(D.windowTitle(), u"Szukanie elementu w kartotece"_qs);
    ClickOK(D);
  });
  // The start text finds its record without regard to case: "ol" leads to Ola.
  EXPECT_TRUE(ExecuteFindDialog(&Data, u"NAME"_qs, u"ol"_qs, 0, 0, false));
  EXPECT_EQ(Current(), u"Ola"_qs);
  OnNextModal(ClickOK);
  // The function answers false even though OK was clicked; the move to Zenon is the only sign of
  // the choice.
  EXPECT_FALSE(ShowFindDialog(&Data, u"NAME"_qs, u"ze"_qs, 0, 0, false));
  EXPECT_EQ(Current(), u"Zenon"_qs);
  OnNextModal([](QDialog &D) {
    auto &F = static_cast<TEDBFind &>(D);
    GuiTest::Click(F.BtnCancel, F.BtnCancel->rect().center());
  });
  EXPECT_FALSE(ExecuteFindDialog(&Data, u"NAME"_qs, u"ab"_qs, 0, 0, false));
}

TEST_F(FindDialogs, FindAndCopyValueCopiesTheKeyOnOkOnly) {
  TClientDataSet Target;
  Target.FieldDefs().Add(u"CUSTOMER"_qs, ftInteger);
  Target.CreateDataSet();
  Target.AppendRecord({Variant(0)});
  OnNextModal(ClickOK);
  EXPECT_TRUE(FindAndCopyValue(&Target, &Data, u"CUSTOMER"_qs, u"łó"_qs, u"NAME"_qs, u"N"_qs));
  // The key of Łódź, 3, is written but not posted: the target is left in edit state, and posting
  // is up to the caller.
  EXPECT_EQ(Target.State(), dsEdit);
  EXPECT_EQ(Target.FieldByName(u"CUSTOMER"_qs)->AsInteger(), 3);
  // Posting brings the target back to browse state, so the check after the cancelled search can
  // tell that it wasn't put into edit again.
  Target.Post();
  OnNextModal([](QDialog &D) { D.reject(); });
  EXPECT_FALSE(FindAndCopyValue(&Target, &Data, u"CUSTOMER"_qs, u"ze"_qs, u"NAME"_qs, u"N"_qs));
  EXPECT_EQ(Target.State(), dsBrowse);
  EXPECT_EQ(Target.FieldByName(u"CUSTOMER"_qs)->AsInteger(), 3);
}

TEST_F(FindDialogs, BlockedCustomersAreRed) {
  // A row is red only when three things hold together: the data set has the right name, the field
  // exists and its value is 1. Each of the last three cases breaks one of them.
  struct TCase {
    const char *Name;
    QString DataSetName;
    bool HasField;
    int Value;
    bool Red;
  };
  const std::vector<TCase> Cases = {
      {"blocked", u"cdsKontrah"_qs, true, 1, true},
      {"not blocked", u"cdsKontrah"_qs, true, 0, false},
      {"another data set", u"cdsTowary"_qs, true, 1, false},
      {"without the field", u"cdsKontrah"_qs, false, 1, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TClientDataSet D;
    D.SetName(C.DataSetName);
    D.FieldDefs().Add(u"NAME"_qs, ftString, 20);
    if (C.HasField)
      D.FieldDefs().Add(u"Blokujsprzedaz"_qs, ftInteger);
    D.CreateDataSet();
    for (const char *Name : {"Alfa", "Beta", "Gamma"})
      D.AppendRecord(C.HasField ? std::vector<Variant>{Variant(QString::fromLatin1(Name)), Variant(C.Value)}
                                : std::vector<Variant>{Variant(QString::fromLatin1(Name))});
    D.First();
    // The rule is checked on its own first and then through the painted grid, so a failure shows
    // whether the decision or the drawing is wrong.
    EXPECT_EQ(TEDBFind::IsBlockedRow(C.DataSetName, &D), C.Red);
    int RedPixels = -1;
    OnNextModal([&RedPixels](QDialog &Dlg) {
      auto &F = static_cast<TEDBFind &>(Dlg);
      // The picture must be taken inside the script, as the grid exists only while the dialog is
      // open.
      const QImage Image = F.Grid->grab().toImage();
      RedPixels = CountNear(Image, Image.rect(), QColor(255, 0, 0), 60);
      Dlg.reject();
    });
    ExecuteFindDialog(&D, u"NAME"_qs, QString(), 0, 0, false);
    // Colours near pure red count too, because edges are blended, and the threshold of 20 pixels
    // keeps a few stray ones from passing for a red row.
    EXPECT_EQ(RedPixels > 20, C.Red) << RedPixels;
  }
}

TEST_F(FindDialogs, TheChosenSearchColumnSortsAndComesBackToTheSearchPage) {
  Data.IndexDefs()->Add(u"BYN"_qs, u"N"_qs, {});
  OnNextModal([this](QDialog &D) {
    auto &F = static_cast<TEDBFind &>(D);
    F.PageControl->SetActivePage(F.TabSettings);
    auto *Item = new QTreeWidgetItem(F.ListColumns, QStringList{u"N"_qs});
    // An entry of the column list carries the position of its index in the data set's index
    // definitions, and the form reads the choice from there.
    Item->setData(0, Qt::UserRole, Data.IndexDefs()->IndexOf(u"BYN"_qs));
    F.ListColumns->setCurrentItem(Item);
    EXPECT_TRUE(F.BtnBack->isEnabled());
    GuiTest::Click(F.BtnBack, F.BtnBack->rect().center());
    EXPECT_EQ(F.PageControl->ActivePage(), F.TabSearch);
    EXPECT_FALSE(F.BtnBack->isEnabled()) << "the chosen entry carries its state picture";
    EXPECT_EQ(F.SearchFieldName(), u"N"_qs);
    D.reject();
  });
  ExecuteFindDialog(&Data, u"NAME"_qs, QString(), 0, 0, false);
  // The dialog was rejected, yet the new order stays: the sort is changed when the column is
  // chosen, not on OK.
  EXPECT_EQ(ExtractFirstFieldName(SortAgentFor(&Data)->GetSortFieldOrIndexFieldNames()), u"N"_qs);
}

TEST_F(FindDialogs, TheFormKeepsItsSizeAndCaseSwitch) {
  {
    TEDBFind F;
    F.resize(500, 400);
    F.CaseBox->setChecked(true);
    // The size and the switch are stored when the form is finished, even by Cancel. The second
    // form must have them right after construction, without being shown.
    F.done(mrCancel);
  }
  TEDBFind Again;
  EXPECT_EQ(Again.size(), QSize(500, 400));
  EXPECT_TRUE(Again.CaseBox->isChecked());
}

// --- the incremental search

TEST_F(FindDialogs, KeyFieldsAreChosenInOrder) {
  // Each case removes the winner of the one before and keeps the weaker candidates, so the table
  // shows the whole order: the shell's key, the flagged field, GUID, idn and last the search field
  // itself.
  struct TCase {
    const char *Name;
    std::vector<QString> Fields;
    QString ShellKey;
    QString FlaggedKey;
    QString Expected;
  };
  const std::vector<TCase> Cases = {
      {"the shell's key", {u"KOD"_qs, u"GUID"_qs, u"NAME"_qs}, u"KOD"_qs, u"GUID"_qs, u"KOD"_qs},
      {"provider flags", {u"A"_qs, u"GUID"_qs, u"idn"_qs, u"NAME"_qs}, {}, u"A"_qs, u"A"_qs},
      {"GUID", {u"GUID"_qs, u"idn"_qs, u"NAME"_qs}, {}, {}, u"GUID"_qs},
      {"idn", {u"idn"_qs, u"NAME"_qs}, {}, {}, u"idn"_qs},
      {"the search field", {u"X"_qs, u"NAME"_qs}, {}, {}, u"NAME"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TJClientDataSet D;
    for (const QString &F : C.Fields)
      D.FieldDefs().Add(F, ftString, 20);
    D.CreateDataSet();
    if (!C.FlaggedKey.isEmpty())
      D.FieldByName(C.FlaggedKey)->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    // The shell exists in every case but is tied to the data set only when it has a key to offer.
    // It is declared after D, so it is destroyed first.
    TClientDataSetBrowseShell Shell;
    if (!C.ShellKey.isEmpty()) {
      Shell.SetDataSet(&D);
      Shell.KeyFieldNames = C.ShellKey;
    }
    EXPECT_EQ(TESearchIncr::DetermineKeyFields(&D, u"NAME"_qs), C.Expected);
  }
}

TEST_F(FindDialogs, GridModeAbove2500Records) {
  // 2500 is the last count without grid mode, so the limit itself is tested from below.
  for (int Records : {2500, 3000}) {
    SCOPED_TRACE(Records);
    TClientDataSet D;
    D.FieldDefs().Add(u"idn"_qs, ftInteger);
    D.FieldDefs().Add(u"NAME"_qs, ftString, 20);
    D.CreateDataSet();
    for (int I = 0; I < Records; ++I)
      D.AppendRecord({Variant(I), Variant(QStringLiteral("n%1").arg(I, 5, 10, QLatin1Char('0')))});
    TESearchIncr S;
    S.Prepare(&D, QString(), QString(), 0, 0, u"NAME"_qs);
    EXPECT_EQ(S.Combo->GridMode(), Records > 2500);
    // No key was passed in, so the form had to find idn by itself.
    EXPECT_EQ(S.KeyFieldNames(), u"idn"_qs);
  }
}

TEST_F(FindDialogs, ColumnsStartWithTheSearchFieldThenFieldsThenTheKey) {
  TClientDataSet D;
  for (int I = 1; I <= 12; ++I)
    D.FieldDefs().Add(QStringLiteral("F%1").arg(I), ftInteger);
  D.FieldDefs().Add(u"NAME"_qs, ftString, 20);
  D.FieldDefs().Add(u"idn"_qs, ftInteger);
  D.CreateDataSet();
  // The hidden F2 must not get a column. F11 and F12 are visible and still left out, so the number
  // of columns is limited, and the key keeps its place at the end.
  D.FieldByName(u"F2"_qs)->SetVisible(false);
  TESearchIncr S;
  S.Prepare(&D, QString(), QString(), 0, 0, u"NAME"_qs);
  EXPECT_EQ(S.ColumnNames(), QStringList({u"GVSrchDBTVNAME"_qs, u"GVSrchDBTVF1"_qs, u"GVSrchDBTVF3"_qs,
                                          u"GVSrchDBTVF4"_qs, u"GVSrchDBTVF5"_qs, u"GVSrchDBTVF6"_qs,
                                          u"GVSrchDBTVF7"_qs, u"GVSrchDBTVF8"_qs, u"GVSrchDBTVF9"_qs,
                                          u"GVSrchDBTVF10"_qs, u"GVSrchDBTVidn"_qs}));
  EXPECT_EQ(S.Combo->ListFieldNames(), u"NAME;F1;F3;F4;F5;F6;F7;F8;F9;F10;idn"_qs);
  // The first column may take no more than a third of the combo, which leaves room for the others.
  EXPECT_LE(S.Combo->ListColumns().front().Width, S.Combo->width() / 3);
}

TEST_F(FindDialogs, IncrementalSearchTypesTheStartAndMovesToTheChosenRecord) {
  GuiTest::TDriverScope Driver;
  Driver->Script = [](TForm &F) {
    auto &S = static_cast<TESearchIncr &>(F);
    QApplication::processEvents();
    // The single "o" passed as the start text is completed to the whole name. The comparison
    // ignores case because the typed letter may stay small.
    EXPECT_EQ(S.Combo->Text().toLower(), u"ola"_qs) << "the first character typed completes";
    GuiTest::PressKey(S.Combo->InnerEdit(), Qt::Key_Return);
    // Return may only accept the combo's choice and leave the form open, so OK is clicked when
    // that is so.
    if (F.isVisible())
      GuiTest::Click(S.btOK(), S.btOK()->rect().center());
  };
  // The search starts away from Ola, so finding Ola current afterwards proves that the call moved
  // there.
  Data.First();
  EXPECT_TRUE(ExecuteIncrementalSearch(&Data, QString(), u"o"_qs, 0, 0, false, QString()));
  EXPECT_EQ(Current(), u"Ola"_qs);
  Driver->Script = [](TForm &F) { F.SetModalResult(mrCancel); };
  EXPECT_FALSE(ExecuteIncrementalSearch(&Data, u"N"_qs, QString(), 0, 0, false, u"NAME"_qs));
}

// The combo edits the "ID" of a one-record scratch data set: it starts with the current
// record's key (an array for several key fields, Null without a record) and holds the
// key of the record chosen.
TEST_F(FindDialogs, TheChosenKeyIsKeptInAOneRecordScratchDataSet) {
  ASSERT_TRUE(Data.Locate(u"NAME"_qs, Variant(u"Zenon"_qs), {}));
  {
    TESearchIncr S;
    S.Prepare(&Data, u"N"_qs, QString(), 0, 0, u"NAME"_qs);
    EXPECT_EQ(S.Combo->DataSource(), &S.ScratchSource);
    EXPECT_EQ(S.Combo->DataField(), u"ID"_qs);
    EXPECT_EQ(S.Scratch->RecordCount(), 1);
    EXPECT_EQ(S.Scratch->FieldByName(u"ID"_qs)->Value().AsInteger(), 5);
    EXPECT_EQ(S.Combo->EditValue().AsInteger(), 5);
    EXPECT_EQ(Current(), u"Zenon"_qs) << "the data set stays where it was";
  }
  {
    TESearchIncr S;
    // With two key fields the scratch value is an array in the order of the field names, counted
    // from 0: N first, then NAME.
    S.Prepare(&Data, u"N;NAME"_qs, QString(), 0, 0, u"NAME"_qs);
    const Variant Key = S.Scratch->FieldByName(u"ID"_qs)->Value();
    ASSERT_TRUE(VarIsArray(Key));
    EXPECT_EQ(VarArrayGet(Key, 0).AsInteger(), 5);
    EXPECT_EQ(VarArrayGet(Key, 1).AsString(), u"Zenon"_qs);
  }
  {
    TClientDataSet Empty;
    Empty.FieldDefs().Add(u"N"_qs, ftInteger);
    Empty.FieldDefs().Add(u"NAME"_qs, ftString, 20);
    Empty.CreateDataSet();
    TESearchIncr S;
    S.Prepare(&Empty, u"N"_qs, QString(), 0, 0, u"NAME"_qs);
    // Even without a record to start from, the scratch set has its one row, because the combo
    // needs a row to edit.
    EXPECT_EQ(S.Scratch->RecordCount(), 1);
    EXPECT_TRUE(S.Scratch->FieldByName(u"ID"_qs)->IsNull());
  }
  // Typed and accepted: the scratch key is the chosen record's.
  GuiTest::TDriverScope Driver;
  Variant Chosen;
  Driver->Script = [&](TForm &F) {
    auto &S = static_cast<TESearchIncr &>(F);
    QApplication::processEvents();
    GuiTest::PressKey(S.Combo->InnerEdit(), Qt::Key_Return);
    // The key is copied out here because the form and its scratch data set are gone once the call
    // has returned.
    Chosen = S.Scratch->FieldByName(u"ID"_qs)->Value();
    if (F.isVisible())
      GuiTest::Click(S.btOK(), S.btOK()->rect().center());
  };
  EXPECT_TRUE(ExecuteIncrementalSearch(&Data, u"N"_qs, u"b"_qs, 0, 0, false, u"NAME"_qs));
  EXPECT_EQ(Current(), u"Bolek"_qs);
  EXPECT_EQ(Chosen.AsInteger(), 1);
}

// The form comes back where it was left, unless the caller places it.
TEST_F(FindDialogs, TheFormKeepsItsPosition) {
  {
    TEDBFind F;
    // The position is written by done, so the form needn't have been shown for it to be kept.
    F.move(123, 87);
    F.done(mrCancel);
  }
  QString Left, Top;
  ASSERT_TRUE(ReadSettingsText(u"E_DBFind"_qs, u"Left"_qs, Left));
  ASSERT_TRUE(ReadSettingsText(u"E_DBFind"_qs, u"Top"_qs, Top));
  EXPECT_EQ(Left, u"123"_qs);
  EXPECT_EQ(Top, u"87"_qs);
  QPoint At;
  // The position is read while the dialog is open, then the dialog is closed without a choice.
  auto Note = [&At](QDialog &D) {
    At = D.pos();
    D.reject();
  };
  OnNextModal(Note);
  EXPECT_FALSE(ExecuteFindDialog(&Data, u"NAME"_qs, QString(), 0, 0, false));
  EXPECT_EQ(At, QPoint(123, 87));
  OnNextModal(Note);
  // The two numbers are the top and then the left: 60, 50 puts the form at x 50, y 60. The zeros
  // in the call before leave the place to the stored settings.
  EXPECT_FALSE(ExecuteFindDialog(&Data, u"NAME"_qs, QString(), 60, 50, false));
  EXPECT_EQ(At, QPoint(50, 60)) << "the caller's place wins";
  QString Stored;
  ASSERT_TRUE(ReadSettingsText(u"E_DBFind"_qs, u"Left"_qs, Stored));
  EXPECT_EQ(Stored, u"50"_qs) << "and is kept for the next time";
}
