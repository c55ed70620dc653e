// The framework's actions: captions, short-cuts, hints and image keys of every class;
// the stored image key; the dispatch to a focused edit, the code editor, a list grid,
// a viewer and a presentation view; the find actions over a list grid's client data
// set and in an edit; the visibility toggle; and the update pass in a real event loop.

#include "ControlsTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/JAction.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/ActionList.h"

#include <QClipboard>
#include <QEventLoop>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <memory>

namespace {

// A list grid as the actions see it, over a real client data set: it records what it
// is asked and keeps the find parameters it is given.
class TFakeGridList : public QWidget, public IGridList {
public:
  // The data set is borrowed and may be null, which HasData checks. The focus policy lets the
  // widget take the focus that Focused reports.
  explicit TFakeGridList(QWidget *Parent, TDataSet *Data) : QWidget(Parent), FData(Data) {
    setFocusPolicy(Qt::StrongFocus);
  }
  // Filled by the test; these are the commands the grid claims to handle.
  QSet<TDBGUIType> Handled;
  // One request to the grid. Execute is false when an action merely updates its state and true
  // when the command is to run.
  struct Call {
    TAction *Action;
    TDBGUIType Type;
    bool Execute;
  };
  std::vector<Call> Calls;
  TDataSetFindRec Rec;
  // Counts the times find parameters were handed back, so a test can tell how many finds reached
  // the grid.
  int SetFindRecs = 0;

  bool HandlesGUIType(TDBGUIType Type) override { return Handled.contains(Type); }
  void ExecuteGUIType(TAction *Action, TDBGUIType Type, bool Execute) override {
    Calls.push_back({Action, Type, Execute});
  }
  // A closed data set counts as no data, and so does an open one without records.
  bool HasData() override { return FData && FData->Active() && !FData->IsEmpty(); }
  bool Focused() override { return hasFocus(); }
  QWidget *GetGrid() override { return this; }
  TDataSet *GetDataSet() override { return FData; }
  void GetFindRec(TDataSetFindRec &Out) override { Out = Rec; }
  void SetFindRec(const TDataSetFindRec &In) override {
    Rec = In;
    ++SetFindRecs;
  }
  void SelectAll() override {}
  void CopySelectedRecords() override {}
  QWidget *GetControl() override { return this; }
  void PasteRecords() override {}
  QObject *GetHost() override { return this; }
  int GetSelectedCount() override { return 0; }
  void DoGUIType(TDBGUIType) override {}

private:
  TDataSet *FData;
};

// Notes which clipboard method was called. SelLength is set by the test and decides whether copy
// has something to work on.
class TFakeViewer : public QWidget, public IDBGUIViewer {
public:
  using QWidget::QWidget;
  QStringList Calls;
  int SelLength = 0;
  void SelectAll() override { Calls << u"SelectAll"_qs; }
  void CopyToClipboard() override { Calls << u"Copy"_qs; }
  void CutToClipboard() override { Calls << u"Cut"_qs; }
  void PasteFromClipboard() override { Calls << u"Paste"_qs; }
  int GetSelLength() override { return SelLength; }
};

// Takes presentation commands by the answer in Handled and keeps each request with its arguments,
// in the same way as the list grid above.
class TFakePresenter : public QWidget, public IGUIPresent {
public:
  using QWidget::QWidget;
  QSet<TGUIPresentType> Handled;
  struct Call {
    QObject *Action;
    void *Extra;
    TGUIPresentType Type;
    bool Execute;
  };
  std::vector<Call> Calls;
  void ExecutePresent(QObject *Action, void *Extra, TGUIPresentType Type, bool Execute) override {
    Calls.push_back({Action, Extra, Type, Execute});
  }
  bool HandlesPresentType(TGUIPresentType Type) override { return Handled.contains(Type); }
  void NotifyPresent(const QString &) override {}
};

// Runs a real event loop for about 30 ms, so timers and idle work get their turn. The update pass
// is tested through this, without a direct call to Update.
void RunEventLoop() {
  QEventLoop Loop;
  QTimer::singleShot(30, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// Puts an edit, a code editor and a list grid on one form, because an action finds its target by
// the focus and then among the form's visible controls. The texts and records below are the source
// of the positions and record numbers that the tests expect.
class ActionsFixture : public ControlsFixture {
protected:
  ActionsFixture() {
    Form.resize(400, 300);
    Edit = new QLineEdit(&Form);
    Edit->setGeometry(10, 10, 200, 24);
    // Positions count from 0: "ma" stands at 4 and 17, "kot" at 7 and 13, and the text is 23
    // characters long.
    Edit->setText(u"Ala ma kota, kot ma Alę"_qs);
    Memo = new QPlainTextEdit(&Form);
    Memo->setGeometry(10, 40, 200, 60);
    Memo->setPlainText(u"SELECT kot FROM dom"_qs);
    Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    Data.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    Data.CreateDataSet();
    // N numbers the records from 1 in append order, so it names the current record. Ignoring case,
    // "kot" occurs in records 2 and 4.
    int N = 0;
    for (const QString &Name : {u"Ala"_qs, u"kot Filemon"_qs, u"pies"_qs, u"Kotek"_qs, u"mysz"_qs})
      Data.AppendRecord({Variant(Name), Variant(++N)});
    Data.First();
    Grid = new TFakeGridList(&Form, &Data);
    Grid->setGeometry(10, 110, 200, 100);
    ShowActive(Form);
    // The clipboard is shared by the whole process, so text left by an earlier test must go.
    QGuiApplication::clipboard()->clear();
  }

  // Also after a dialog closed: the offscreen platform gives the form no activation back.
  void Focus(QWidget *W) {
    ShowActive(Form);
    W->setFocus();
    QApplication::processEvents();
    // A failed ASSERT here leaves just this helper; the calling test carries on.
    ASSERT_EQ(QApplication::focusWidget(), W);
  }
  // Reads the value of N, which equals the record's position because the data set is not sorted in
  // these tests.
  int RecNo() const { return Data.FieldByName(QStringLiteral("N"))->AsInteger(); }

  // Owns the edit, the code editor and the grid as Qt children, so the plain pointers below hold
  // as long as the form does.
  QWidget Form;
  QLineEdit *Edit;
  QPlainTextEdit *Memo;
  TClientDataSet Data;
  TFakeGridList *Grid;
};

// ---------------------------------------------------------------------------
// What every class sets up

using ActionDefaults = GuiTest::Fixture;

TEST_F(ActionDefaults, CaptionsShortCutsHintsAndImageKeys) {
  struct Case {
    const char *Name;
    // Makes a new action for the case. The caller takes ownership, which the loop does with a
    // unique_ptr.
    std::function<TActionQuistra *()> Make;
    QString Caption;
    QKeySequence ShortCut;
    QString Hint, ImageKey;
  } Cases[] = {
      {"TActionCore", [] { return new TActionCore; }, u""_qs, {}, u""_qs, u""_qs},
      {"TDBGUIViewerAction", [] { return new TDBGUIViewerAction; }, u""_qs, {}, u""_qs, u""_qs},
      {"TXEditSelectAll", [] { return new TXEditSelectAll; }, u"&Zaznacz wszystko"_qs, QKeySequence(u"Ctrl+A"_qs), u"&Zaznacz wszystko"_qs, u""_qs},
      {"TXEditCopy", [] { return new TXEditCopy; }, u"&Kopiuj"_qs, QKeySequence(u"Ctrl+C"_qs), u"&Kopiuj"_qs, u"COPY"_qs},
      {"TXEditCut", [] { return new TXEditCut; }, u"Wy&tnij"_qs, QKeySequence(u"Ctrl+X"_qs), u"Wy&tnij"_qs, u"CUT"_qs},
      {"TXEditPaste", [] { return new TXEditPaste; }, u"Wkl&ej"_qs, QKeySequence(u"Ctrl+V"_qs), u"Wkl&ej"_qs, u"PASTE"_qs},
      {"TXEditRefreshF5", [] { return new TXEditRefreshF5; }, u"Odśwież"_qs, QKeySequence(u"F5"_qs), u"Odśwież"_qs, u"REFRESH_EXPL"_qs},
      {"TXEditRefreshAll", [] { return new TXEditRefreshAll; }, u"Odśwież wszystko"_qs, QKeySequence(u"F5"_qs), u"Odśwież wszystko"_qs, u"REFRESH_EXPL"_qs},
      {"TXEditExport", [] { return new TXEditExport; }, u"&Eksportuj dane jako..."_qs, {}, u"&Eksportuj dane jako..."_qs, u"EXPORT"_qs},
      {"TXEditAZ", [] { return new TXEditAZ; }, u"Ustaw rosnąco..."_qs, {}, u"Ustaw rosnąco..."_qs, u"SORT_AZ"_qs},
      {"TXEditZA", [] { return new TXEditZA; }, u"Ustaw malejąco..."_qs, {}, u"Ustaw malejąco..."_qs, u"SORT_ZA"_qs},
      {"TXCheck", [] { return new TXCheck; }, u"Zaznacz"_qs, QKeySequence(u"Ctrl+T"_qs), u"Zaznacz"_qs, u""_qs},
      {"TXUnCheck", [] { return new TXUnCheck; }, u"Odznacz"_qs, QKeySequence(u"Ctrl+U"_qs), u"Odznacz"_qs, u""_qs},
      {"TXCheckAll", [] { return new TXCheckAll; }, u"Zaznacz wszystkie"_qs, QKeySequence(u"Shift+Ctrl+T"_qs), u"Zaznacz wszystkie"_qs, u""_qs},
      {"TXUnCheckAll", [] { return new TXUnCheckAll; }, u"Odznacz wszystkie"_qs, QKeySequence(u"Shift+Ctrl+U"_qs), u"Odznacz wszystkie"_qs, u""_qs},
      {"TXGUIEditorAction", [] { return new TXGUIEditorAction; }, u"&Właściwości"_qs, {}, u"&Właściwości"_qs, u"PROPS"_qs},
      {"TGUIPresentAction", [] { return new TGUIPresentAction; }, u""_qs, {}, u""_qs, u"PANEL_LEFT"_qs},
      {"TJSearchFind", [] { return new TJSearchFind; }, u""_qs, {}, u""_qs, u""_qs},
      {"TXEditFind", [] { return new TXEditFind; }, u"&Znajdź... "_qs, QKeySequence(u"Ctrl+F"_qs), u"Znajdź...|Znajdowanie w ..."_qs, u"FIND"_qs},
      {"TXEditFindNext", [] { return new TXEditFindNext; }, u"Znajdź następny ..."_qs, QKeySequence(u"F3"_qs), u"Znajdź następny ..."_qs, u"FIND_NEXT"_qs},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TActionQuistra> A(C.Make());
    EXPECT_EQ(A->Caption(), C.Caption);
    EXPECT_EQ(A->ShortCut(), C.ShortCut);
    EXPECT_EQ(A->Hint(), C.Hint);
    EXPECT_EQ(A->GetImg_Id(), C.ImageKey);
    // -1 stands for no section, and it is what the stored check for NumSection further down relies
    // on.
    EXPECT_EQ(A->NumSection(), -1);
    EXPECT_TRUE(A->CoreId().isEmpty());
  }
  TXEditFind Find;
  // The hint splits at '|': the left part becomes the tool tip and the right part the status tip.
  EXPECT_EQ(Find.toolTip(), u"Znajdź..."_qs);
  EXPECT_EQ(Find.statusTip(), u"Znajdowanie w ..."_qs);
  // A new find searches downwards, with neither whole word nor match case set.
  EXPECT_EQ(Find.FindDialog()->Options(), TFindOptions(frDown | frFindNext));
}

TEST_F(ActionDefaults, ImageKeysOfEveryCommandCode) {
  // Indexed by the command's value; an empty string means that the command has no image.
  const char *ViewKeys[] = {"",        "COPY",    "CUT", "PASTE", "REFRESH_EXPL", "REFRESH_EXPL", "EXPORT", "FILTER",
                            "SORT_AZ", "SORT_ZA", "",    "",      "",             "",             "",       "",
                            "PROPS",   "SORT_DLG", "",   "",      "SETTINGS",     "SUMA",         "FILTER"};
  const QMetaEnum Types = QMetaEnum::fromType<TDBGUIType>();
  // Stops the test when a command is added or removed, before the loop can read past the end of
  // the key table.
  ASSERT_EQ(Types.keyCount(), 23);
  // One action goes through all the commands, so a command without an image must also clear the
  // key of the one before.
  TXGUIEditorAction View;
  for (int I = 0; I < Types.keyCount(); ++I) {
    SCOPED_TRACE(Types.key(I));
    // Set the way a form sets it: by its published name.
    ASSERT_TRUE(View.setProperty("DBGUIType", QVariant::fromValue(TDBGUIType(Types.value(I)))));
    // The loop index must equal the enumerator's value, which also pins the codes to 0 to 22
    // without gaps.
    EXPECT_EQ(View.DBGUIType(), TDBGUIType(I));
    EXPECT_EQ(View.GetImg_Id(), QString::fromLatin1(ViewKeys[I]));
  }
  const char *PresentKeys[] = {"PANEL_LEFT", "PANEL_BOTTOM", "",      "",     "NEW",     "EDIT",  "DELETE",
                               "COPY",       "OPEN",         "SAVE",  "SAVE_AS", "PRINT", "PREVIEW", "",
                               "SUMA",       "SETTINGS",     "TOOLS", "UNDO", ""};
  const QMetaEnum Present = QMetaEnum::fromType<TGUIPresentType>();
  // The same guard for the second table, which has 19 entries.
  ASSERT_EQ(Present.keyCount(), 19);
  TGUIPresentAction Presenting;
  for (int I = 0; I < Present.keyCount(); ++I) {
    SCOPED_TRACE(Present.key(I));
    Presenting.SetGUIPresentType(TGUIPresentType(I));
    EXPECT_EQ(Presenting.GetImg_Id(), QString::fromLatin1(PresentKeys[I]));
  }
}

TEST_F(ActionDefaults, AnImageKeyEqualToTheDefaultIsNotStored) {
  struct Case {
    const char *Name;
    std::function<TActionQuistra *()> Make;
    // Stored is what the test sets, Reads is what the property then returns, and IsStored tells
    // whether it would be written to a form.
    QString Stored;
    QString Reads;
    bool IsStored;
  } Cases[] = {
      {"empty reads the default", [] { return new TXEditCopy; }, u""_qs, u"COPY"_qs, false},
      {"the default itself", [] { return new TXEditCopy; }, u"COPY"_qs, u"COPY"_qs, false},
      {"a key of its own", [] { return new TXEditCopy; }, u"KOPIA"_qs, u"KOPIA"_qs, true},
      {"no default, empty", [] { return new TActionCore; }, u""_qs, u""_qs, false},
      {"no default, a key", [] { return new TActionCore; }, u"SAVE"_qs, u"SAVE"_qs, true},
      {"find next's own default", [] { return new TXEditFindNext; }, u"FIND"_qs, u"FIND"_qs, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TActionQuistra> A(C.Make());
    A->SetImg_Id(C.Stored);
    EXPECT_EQ(A->property("Img_Id").toString(), C.Reads);
    // Being stored depends on the class's own default: "FIND" counts as a change on
    // TXEditFindNext, whose default is "FIND_NEXT". Setting an empty key falls back to the default
    // and is not stored.
    EXPECT_EQ(IsStoredProperty(A.get(), "Img_Id"), C.IsStored);
  }
  TActionCore Core;
  EXPECT_FALSE(IsStoredProperty(&Core, "NumSection"));
  // 0 is a real section number, distinct from the default -1, so it has to be stored.
  Core.SetNumSection(0);
  EXPECT_TRUE(IsStoredProperty(&Core, "NumSection"));
}

// ---------------------------------------------------------------------------
// Data-view actions

TEST_F(ActionsFixture, ClipboardCommandsReachTheFocusedEdit) {
  Focus(Edit);
  // Two characters from position 4 are "ma".
  Edit->setSelection(4, 2);
  TXEditCopy Copy;
  Copy.Update();
  EXPECT_TRUE(Copy.Enabled());
  ASSERT_TRUE(Copy.Execute());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ma"_qs);

  TXEditCut Cut;
  // The first four characters include the space, so the remaining text starts with "ma".
  Edit->setSelection(0, 4);
  ASSERT_TRUE(Cut.Execute());
  EXPECT_EQ(Edit->text(), u"ma kota, kot ma Alę"_qs);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Ala "_qs);
  // Nothing selected: copy and cut go disabled.
  Copy.Update();
  Cut.Update();
  EXPECT_FALSE(Copy.Enabled());
  EXPECT_FALSE(Cut.Enabled());

  TXEditPaste Paste;
  // Pasting "Ala " at the front undoes the cut, so the full text is back for the checks below.
  Edit->setCursorPosition(0);
  Paste.Update();
  EXPECT_TRUE(Paste.Enabled());
  ASSERT_TRUE(Paste.Execute());
  EXPECT_EQ(Edit->text(), u"Ala ma kota, kot ma Alę"_qs);
  QGuiApplication::clipboard()->clear();
  Paste.Update();
  EXPECT_FALSE(Paste.Enabled());

  TXEditSelectAll SelectAll;
  // Disabled first, so that being enabled afterwards can only come from Update.
  SelectAll.SetEnabled(false);
  SelectAll.Update();
  EXPECT_TRUE(SelectAll.Enabled());
  ASSERT_TRUE(SelectAll.Execute());
  EXPECT_EQ(Edit->selectedText(), Edit->text());
  // An edit without the focus is no target.
  EXPECT_FALSE(SelectAll.HandlesTarget(Memo));
}

TEST_F(ActionsFixture, TheCodeEditorCopiesCutsAndPastesButDoesNotSelectAll) {
  Focus(Memo);
  QTextCursor Cursor = Memo->textCursor();
  Cursor.setPosition(7);
  // Keeping the anchor at 7 while moving to 10 selects "kot".
  Cursor.setPosition(10, QTextCursor::KeepAnchor);
  Memo->setTextCursor(Cursor);
  TXEditSelectAll SelectAll;
  EXPECT_TRUE(SelectAll.HandlesTarget(Memo));
  // The command counts as taken although it does nothing: the selection is still "kot" afterwards.
  EXPECT_TRUE(SelectAll.Execute());
  EXPECT_EQ(Memo->textCursor().selectedText(), u"kot"_qs);
  TXEditCopy Copy;
  Copy.Update();
  EXPECT_TRUE(Copy.Enabled());
  ASSERT_TRUE(Copy.Execute());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kot"_qs);
  TXEditCut Cut;
  // The cut leaves two spaces with the cursor between them at 7, so the paste below restores the
  // text.
  ASSERT_TRUE(Cut.Execute());
  EXPECT_EQ(Memo->toPlainText(), u"SELECT  FROM dom"_qs);
  TXEditPaste Paste;
  ASSERT_TRUE(Paste.Execute());
  EXPECT_EQ(Memo->toPlainText(), u"SELECT kot FROM dom"_qs);
}

TEST_F(ActionsFixture, CommandsFourToTwentyTwoAreNeverTakenByAnEdit) {
  for (QWidget *Target : {static_cast<QWidget *>(Edit), static_cast<QWidget *>(Memo)}) {
    Focus(Target);
    // Codes 0 to 3 are the clipboard commands, which an edit does take; the loop covers the rest
    // up to 22.
    for (int Type = gtRefreshF5; Type <= gtShowFilters; ++Type) {
      SCOPED_TRACE(Type);
      TXGUIEditorAction Action;
      Action.SetDBGUIType(TDBGUIType(Type));
      EXPECT_FALSE(Action.HandlesTarget(Target));
      // With no grid, viewer or frame about, nothing takes it.
      Grid->hide();
      // Execute also looks among the form's visible controls, so the grid is hidden for this call
      // and shown again for the next round.
      EXPECT_FALSE(Action.Execute());
      Grid->show();
    }
  }
}

TEST_F(ActionsFixture, DataViewCommandsGoToAListGridByItsAnswer) {
  Focus(Grid);
  // Two commands are claimed; the other three in the table must be refused.
  Grid->Handled = {gtEditCopy, gtSortAZ};
  struct Case {
    TDBGUIType Type;
    bool Taken;
  } Cases[] = {{gtEditCopy, true}, {gtSortAZ, true}, {gtSortZA, false}, {gtRefreshF5, false}, {gtShowFilters, false}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(int(C.Type));
    Grid->Calls.clear();
    TXGUIEditorAction Action;
    Action.SetDBGUIType(C.Type);
    EXPECT_EQ(Action.Update(), C.Taken);
    EXPECT_EQ(Action.Execute(), C.Taken);
    // Update and Execute reach the grid once each, in that order. For a refused command the grid's
    // answer ends the matter and neither call arrives.
    ASSERT_EQ(Grid->Calls.size(), C.Taken ? 2u : 0u);
    if (!C.Taken)
      continue;
    EXPECT_EQ(Grid->Calls[0].Action, &Action);
    EXPECT_EQ(Grid->Calls[0].Type, C.Type);
    EXPECT_FALSE(Grid->Calls[0].Execute);
    EXPECT_TRUE(Grid->Calls[1].Execute);
  }
  // A grid not focused is still reached as one of the form's visible controls.
  Focus(Edit);
  Grid->Calls.clear();
  // The focused edit does not take sort commands, so the search goes on to the grid. Update is not
  // called here, which leaves a single request.
  TXEditAZ Sort;
  EXPECT_TRUE(Sort.Execute());
  ASSERT_EQ(Grid->Calls.size(), 1u);
  EXPECT_EQ(Grid->Calls[0].Type, gtSortAZ);
}

TEST_F(ActionsFixture, AViewerTakesEveryCommandAndRunsTheClipboardOnes) {
  auto *Viewer = new TFakeViewer(&Form);
  Viewer->setGeometry(220, 10, 100, 100);
  Viewer->setFocusPolicy(Qt::StrongFocus);
  Viewer->show();
  Focus(Viewer);
  const QStringList Expected = {u"SelectAll"_qs, u"Copy"_qs, u"Cut"_qs, u"Paste"_qs};
  // The viewer accepts all the codes, but just the first four lead to a method call. For the
  // others Execute still returns true with nothing recorded.
  for (int Type = 0; Type <= gtShowFilters; ++Type) {
    SCOPED_TRACE(Type);
    Viewer->Calls.clear();
    TXGUIEditorAction Action;
    Action.SetDBGUIType(TDBGUIType(Type));
    EXPECT_TRUE(Action.Execute());
    EXPECT_EQ(Viewer->Calls, Type < 4 ? QStringList{Expected[Type]} : QStringList());
  }
  // SelLength is still 0 here, so copy has nothing to take and goes disabled.
  TXEditCopy Copy;
  Copy.Update();
  EXPECT_FALSE(Copy.Enabled());
  Viewer->SelLength = 3;
  Copy.Update();
  EXPECT_TRUE(Copy.Enabled());
  // Other commands keep their state.
  TXEditExport Export;
  // Set against the usual state, so an Update that touched it would be noticed.
  Export.SetEnabled(false);
  Export.Update();
  EXPECT_FALSE(Export.Enabled());
}

TEST_F(ActionsFixture, PresentationCommandsGoToAViewThatHandlesThem) {
  auto *View = new TFakePresenter(&Form);
  View->setGeometry(220, 10, 100, 100);
  View->setFocusPolicy(Qt::StrongFocus);
  View->show();
  Focus(View);
  View->Handled = {vptSave};
  TGUIPresentAction Save;
  Save.SetGUIPresentType(vptSave);
  EXPECT_TRUE(Save.Update());
  EXPECT_TRUE(Save.Execute());
  // One request from Update and one from Execute, told apart by their Execute flag.
  ASSERT_EQ(View->Calls.size(), 2u);
  EXPECT_EQ(View->Calls[0].Action, &Save);
  EXPECT_EQ(View->Calls[0].Extra, nullptr);
  EXPECT_EQ(View->Calls[0].Type, vptSave);
  EXPECT_FALSE(View->Calls[0].Execute);
  EXPECT_TRUE(View->Calls[1].Execute);

  TGUIPresentAction Print;
  ASSERT_TRUE(Print.setProperty("GUIPresentType", QVariant::fromValue(vptPrint)));
  // vptPrint is not in Handled, so the action finds no taker and the view's list of calls stays at
  // two.
  EXPECT_FALSE(Print.Execute());
  EXPECT_EQ(View->Calls.size(), 2u);
  // Without the interface nothing is asked.
  EXPECT_FALSE(Save.HandlesTarget(Edit));
  EXPECT_FALSE(Save.HandlesTarget(nullptr));
}

// ---------------------------------------------------------------------------
// Find

TEST_F(ActionsFixture, FindAndFindNextOverAListGrid) {
  GuiTest::TDriverScope Driver;
  Focus(Grid);
  // The grid remembers the last search text, and the dialog is expected to open with it.
  Grid->Rec.Text = u"kot"_qs;
  TXEditFind Find;
  int Found = 0;
  Find.OnRecordFound = [&](QObject *) { ++Found; };
  std::vector<int> Records;
  // Runs while the dialog is open. Both finds happen from the same dialog, and Escape then closes
  // it.
  Driver->Script = [&](TForm &Form) {
    auto *Text = Form.findChild<QLineEdit *>(u"edFindText"_qs);
    ASSERT_TRUE(Text);
    // The grid's last text comes in; both boxes stay off.
    EXPECT_EQ(Text->text(), u"kot"_qs);
    auto *FindNext = Form.findChild<QPushButton *>(u"btFindNext"_qs);
    GuiTest::Click(FindNext, {5, 5});
    Records.push_back(RecNo());
    // Standing on the record found, the next find continues after it.
    GuiTest::Click(FindNext, {5, 5});
    Records.push_back(RecNo());
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  Find.Update();
  EXPECT_TRUE(Find.Enabled());
  ASSERT_TRUE(Find.Execute());
  EXPECT_EQ(Driver->Forms, 1);
  // The search starts at record 1, stops at "kot Filemon" in record 2 and goes on to "Kotek" in
  // record 4, since case is ignored.
  EXPECT_EQ(Records, (std::vector<int>{2, 4}));
  EXPECT_EQ(Found, 2);
  EXPECT_TRUE(Driver->Boxes.empty());
  // The grid keeps where the find stopped.
  EXPECT_EQ(Grid->Rec.Text, u"kot"_qs);
  // 3 is the value with both boxes off; the table in FindOptionsFromTheDialogsBoxes shows the
  // others. Direction 1 means downwards.
  EXPECT_EQ(Grid->Rec.Options, 3);
  EXPECT_EQ(Grid->Rec.Direction, 1);
  EXPECT_EQ(Grid->Rec.Field, Data.FieldByName(u"NAME"_qs));
  EXPECT_EQ(Grid->Rec.Bookmark, QString::fromLatin1(Data.GetBookmark()));

  // Find next from the grid's record: after a move it starts at the new record.
  Focus(Grid);
  TXEditFindNext Next;
  Data.First();
  // This moves from record 1 to record 3, away from the bookmark at 4. The search then starts at 3
  // and finds record 4 again; continuing after the bookmark would have found nothing.
  Data.MoveBy(2);
  ASSERT_TRUE(Next.Execute());
  EXPECT_EQ(RecNo(), 4);
  // Find next reuses the grid's text and opens no dialog, so the count stays at one.
  EXPECT_EQ(Driver->Forms, 1);
  // Nothing after the last "kot": the message, the first record, no bookmark.
  ASSERT_TRUE(Next.Execute());
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"Text not found: \"kot\""_qs);
  EXPECT_EQ(RecNo(), 1);
  // Clearing the bookmark and the field makes the next find start over, as the following step
  // shows.
  EXPECT_TRUE(Grid->Rec.Bookmark.isEmpty());
  EXPECT_EQ(Grid->Rec.Field, nullptr);
  // From the first record it starts over.
  ASSERT_TRUE(Next.Execute());
  EXPECT_EQ(RecNo(), 2);
  // Two finds from the dialog and three from find next, the failed one included, make five.
  EXPECT_EQ(Grid->SetFindRecs, 5);
}

TEST_F(ActionsFixture, AFailedFindAfterASuccessfulOneReportsNotFound) {
  GuiTest::TDriverScope Driver;
  Focus(Grid);
  TXEditFind Find;
  // Captured by reference, so the same script types another text on the second run.
  QString Typed;
  Driver->Script = [&](TForm &Form) {
    Form.findChild<QLineEdit *>(u"edFindText"_qs)->setText(Typed);
    GuiTest::Click(Form.findChild<QPushButton *>(u"btFindNext"_qs), {5, 5});
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  Typed = u"pies"_qs;
  ASSERT_TRUE(Find.Execute());
  EXPECT_EQ(RecNo(), 3);
  EXPECT_TRUE(Driver->Boxes.empty());
  Typed = u"xyz"_qs;
  Focus(Grid);
  ASSERT_TRUE(Find.Execute());
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"Text not found: \"xyz\""_qs);
  // A failed find goes back to the first record, although the one before had stopped at record 3.
  EXPECT_EQ(RecNo(), 1);
  EXPECT_EQ(Find.FindRec().Field, nullptr);
  EXPECT_TRUE(Grid->Rec.Bookmark.isEmpty());
  // The text is kept even though it was not found, while the position and the field are cleared.
  EXPECT_EQ(Grid->Rec.Text, u"xyz"_qs);
}

TEST_F(ActionsFixture, FindOptionsFromTheDialogsBoxes) {
  struct Case {
    const char *Name;
    QString Text;
    TFindOptions Options;
    // Record is the number expected to be found, and 0 stands for not found.
    int Options8, Direction, Record;
  } Cases[] = {
      {"both off: part, any case", u"KOT"_qs, frDown, 3, 1, 2},
      {"whole word: the whole field", u"kotek"_qs, frDown | frWholeWord, 1, 1, 4},
      {"match case", u"Kot"_qs, frDown | frMatchCase, 2, 1, 4},
      {"both on", u"kotek"_qs, frDown | frMatchCase | frWholeWord, 0, 1, 0},
      {"upwards from the last record", u"kot"_qs, frMatchCase, 2, 0, 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TXEditFind Find;
    Find.FindDialog()->SetFindText(C.Text);
    Find.FindDialog()->SetOptions(C.Options);
    // Each search starts at the end it moves away from: the first record for downwards, the last
    // for upwards.
    if (C.Direction == 1)
      Data.First();
    else
      Data.Last();
    const bool Found = Find.FindRecord(&Data);
    // The value starts at 3; match case takes away 1 and whole word takes away 2, so both together
    // give 0.
    EXPECT_EQ(Find.FindRec().Options, C.Options8);
    EXPECT_EQ(Find.FindRec().Direction, C.Direction);
    // "kotek" as a whole word must equal the entire field, which skips "kot Filemon" and finds
    // record 4. With match case as well, "Kotek" no longer fits and nothing is found. Upwards,
    // "kot" with match case passes over "Kotek" and stops at record 2.
    EXPECT_EQ(Found, C.Record != 0);
    // After a failed find the cursor stands on record 1.
    EXPECT_EQ(RecNo(), C.Record ? C.Record : 1);
  }
  TXEditFind Find;
  Find.FindDialog()->SetFindText(u"kot"_qs);
  EXPECT_FALSE(Find.FindRecord(nullptr));
  // A closed data set is not found in and not moved.
  Data.Close();
  EXPECT_FALSE(Find.FindRecord(&Data));
  EXPECT_EQ(Find.FindRec().Field, nullptr);
}

TEST_F(ActionsFixture, FindInAFocusedEdit) {
  GuiTest::TDriverScope Driver;
  Focus(Edit);
  Edit->setCursorPosition(0);
  TXEditFind Find;
  std::vector<std::pair<int, int>> Selections;
  Driver->Script = [&](TForm &Form) {
    Form.findChild<QLineEdit *>(u"edFindText"_qs)->setText(u"kot"_qs);
    auto *FindNext = Form.findChild<QPushButton *>(u"btFindNext"_qs);
    // The edit holds "kot" twice, so three presses cover two hits and one miss.
    for (int I = 0; I < 3; ++I) {
      GuiTest::Click(FindNext, {5, 5});
      Selections.emplace_back(Edit->selectionStart(), Edit->selectionLength());
    }
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  Find.Update();
  EXPECT_TRUE(Find.Enabled());
  ASSERT_TRUE(Find.Execute());
  // The action keeps the edit it searches, because the focus is in the dialog while the find runs.
  EXPECT_EQ(Find.SearchControl(), Edit);
  ASSERT_EQ(Selections.size(), 3u);
  EXPECT_EQ(Selections[0], std::make_pair(7, 3));
  EXPECT_EQ(Selections[1], std::make_pair(13, 3));
  // The third finds nothing and leaves the selection.
  EXPECT_EQ(Selections[2], std::make_pair(13, 3));
  // Just the third press raises a message; the two hits raise none.
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"Text not found: \"kot\""_qs);
  // An empty edit disables the find.
  Focus(Edit);
  Edit->clear();
  Find.Update();
  EXPECT_FALSE(Find.Enabled());
}

TEST_F(ActionsFixture, SearchEditTable) {
  struct Case {
    const char *Name;
    QString Text;
    TFindOptions Options;
    bool FindFirst;
    // The selection before the search. A length of 0 merely places the cursor.
    int SelStart, SelLength;
    bool Found;
    // Where the selection begins afterwards, or the cursor when nothing is selected.
    int Start;
  } Cases[] = {
      {"from the selection", u"kot"_qs, frDown, false, 7, 3, true, 13},
      {"from the start", u"kot"_qs, frDown, true, 13, 3, true, 7},
      {"upwards", u"KOT"_qs, {}, false, 23, 0, true, 13},
      {"upwards matching case", u"KOT"_qs, frMatchCase, false, 23, 0, false, 23},
      {"whole words", u"ma"_qs, frDown | frWholeWord, false, 5, 0, true, 17},
      {"empty text", u""_qs, frDown, false, 0, 0, false, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Edit->setText(u"Ala ma kota, kot ma Alę"_qs);
    Edit->setSelection(C.SelStart, C.SelLength);
    // With "kot" selected at 7, a downward search goes on behind it and finds 13, while FindFirst
    // ignores the selection and finds 7. Searching upwards from 23 also reaches 13. From 5, inside
    // the first "ma", the next whole word is at 17.
    EXPECT_EQ(SearchEdit(Edit, C.Text, C.Options, C.FindFirst), C.Found);
    // A failed search must leave the cursor where it was, for example at 23 for "KOT" with match
    // case.
    EXPECT_EQ(Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition(), C.Start);
    if (C.Found) {
      EXPECT_EQ(Edit->selectedText(), Edit->text().mid(C.Start, C.Text.size()));
    }
  }
  Edit->clear();
  EXPECT_FALSE(SearchEdit(Edit, u"kot"_qs, frDown, true));
  // SearchEdit works on a line edit; the code editor and a null control are turned down with
  // false.
  EXPECT_FALSE(SearchEdit(Memo, u"kot"_qs, frDown, true));
  EXPECT_FALSE(SearchEdit(nullptr, u"kot"_qs, frDown, true));
}

TEST_F(ActionsFixture, TheSearchActionsWantAFocusedEdit) {
  TJSearchFind Search;
  Focus(Grid);
  // The plain search action takes edits and not grids, even a focused grid. Going over a grid's
  // records is what TXEditFind adds.
  EXPECT_FALSE(Search.HandlesTarget(Grid));
  EXPECT_FALSE(Search.Enabled());
  EXPECT_FALSE(Search.HandlesTarget(nullptr));
  TXEditFind Find;
  Grid->clearFocus();
  QApplication::processEvents();
  // Without the focus the grid is not a target for TXEditFind either.
  EXPECT_FALSE(Find.HandlesTarget(Grid));
  Focus(Memo);
  EXPECT_FALSE(Find.HandlesTarget(Memo));
  EXPECT_FALSE(Find.Enabled());
  Focus(Edit);
  EXPECT_TRUE(Search.HandlesTarget(Edit));
  Search.UpdateTarget(Edit);
  EXPECT_TRUE(Search.Enabled());
  // A closed data set gives the grid no data: find goes disabled.
  Data.Close();
  // UpdateTarget is called directly with the grid, so the focus plays no part and the missing data
  // alone disables the action.
  Find.UpdateTarget(Grid);
  EXPECT_FALSE(Find.Enabled());
}

TEST_F(ActionsFixture, DialogActionsRunTheirEvents) {
  GuiTest::TDriverScope Driver;
  QStringList Events;
  TJSearchFind Search;
  Search.BeforeExecute = [&](QObject *) { Events << u"before"_qs; };
  Search.OnAccept = [&](QObject *) { Events << u"accept"_qs; };
  Search.OnCancel = [&](QObject *) { Events << u"cancel"_qs; };
  // Decides whether the script presses the find button before it closes the dialog with Escape.
  bool Press = false;
  Driver->Script = [&](TForm &Form) {
    Form.findChild<QLineEdit *>(u"edFindText"_qs)->setText(u"x"_qs);
    if (Press)
      GuiTest::Click(Form.findChild<QPushButton *>(u"btFindNext"_qs), {5, 5});
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  Search.RunDialog();
  // Closed without a find, the dialog counts as cancelled.
  EXPECT_FALSE(Search.ExecuteResult());
  Press = true;
  Search.RunDialog();
  // Both runs end with Escape, so it is the find in between that makes this one accepted.
  EXPECT_TRUE(Search.ExecuteResult());
  EXPECT_EQ(Events, (QStringList{u"before"_qs, u"cancel"_qs, u"before"_qs, u"accept"_qs}));
  // Without a dialog nothing runs; the action stays enabled with no handler.
  TJCommonDialogAction Plain;
  Plain.BeforeExecute = [&](QObject *) { Events << u"plain"_qs; };
  Plain.RunDialog();
  EXPECT_FALSE(Plain.ExecuteResult());
  // Still the four events of the two runs above: without a dialog not even BeforeExecute is
  // called.
  EXPECT_EQ(Events.size(), 4);
  EXPECT_FALSE(Plain.DisableIfNoHandler());
  EXPECT_TRUE(Plain.Enabled());
}

// ---------------------------------------------------------------------------
// The visibility toggle

TEST_F(ActionsFixture, TheVisibilityToggleFlipsControlAndSplitter) {
  auto *Panel = new QWidget(&Form);
  auto *Splitter = new QWidget(&Form);
  Panel->show();
  Splitter->show();
  TActionVisible Toggle;
  EXPECT_FALSE(Toggle.DisableIfNoHandler());
  EXPECT_TRUE(Toggle.Hint().isEmpty());
  int Runs = 0;
  Toggle.OnExecute = [&](QObject *) { ++Runs; };
  Toggle.SetControl(Panel);
  Panel->hide();
  // Setting the splitter updates at once: it follows the hidden panel.
  Toggle.SetSpliter(Splitter);
  // isHidden looks at the widget's own state, so the result does not depend on whether the form is
  // shown.
  EXPECT_TRUE(Splitter->isHidden());
  EXPECT_FALSE(Toggle.Checked());
  EXPECT_TRUE(Toggle.Execute());
  EXPECT_FALSE(Panel->isHidden());
  EXPECT_FALSE(Splitter->isHidden());
  EXPECT_TRUE(Toggle.Checked());
  // OnExecute runs in addition to the toggle and does not replace it.
  EXPECT_EQ(Runs, 1);
  EXPECT_TRUE(Toggle.Execute());
  EXPECT_TRUE(Panel->isHidden());
  EXPECT_FALSE(Toggle.Checked());
  EXPECT_EQ(Runs, 2);

  // Without Control the event names it; without either, Checked is false.
  TActionVisible Asked;
  // The handler returns the control through its reference parameter; this action has no Control
  // set.
  Asked.OnGetControl = [&](QObject *, QWidget *&Control) { Control = Panel; };
  Panel->show();
  Asked.Update();
  EXPECT_TRUE(Asked.Checked());
  TActionVisible None;
  // Checked first, so that the false below shows that Update has cleared it.
  None.SetChecked(true);
  None.Update();
  EXPECT_FALSE(None.Checked());
  // A control that goes away leaves no dangling pointer.
  delete Panel;
  // The toggle does not own the panel and must notice its deletion, so that the Update below runs
  // without a control.
  EXPECT_EQ(Toggle.Control(), nullptr);
  Toggle.Update();
  EXPECT_FALSE(Toggle.Checked());
}

// ---------------------------------------------------------------------------
// The update pass

TEST_F(ActionsFixture, TheUpdatePassFollowsTheFocusInARealEventLoop) {
  auto *List = new TActionList(&Form);
  auto *Copy = new TXEditCopy(List);
  auto *Find = new TXEditFind(List);
  // Being owned by the list is a matter of lifetime; SetActionList is what enters an action into
  // it for the update pass.
  Copy->SetActionList(List);
  Find->SetActionList(List);
  Focus(Edit);
  Edit->setSelection(0, 3);
  RunEventLoop();
  EXPECT_TRUE(Copy->Enabled());
  EXPECT_TRUE(Find->Enabled());
  // Nothing calls Update here; the change has to be picked up by the loop alone.
  Edit->deselect();
  RunEventLoop();
  EXPECT_FALSE(Copy->Enabled());
  // On the grid: copy as the grid says, find while it has data.
  Grid->Handled = {gtEditCopy};
  Focus(Grid);
  // Emptied after the focus change, so what is recorded next comes from the loop.
  Grid->Calls.clear();
  RunEventLoop();
  EXPECT_FALSE(Grid->Calls.empty());
  // The update pass asks the grid for its state with Execute false and must not run the command.
  EXPECT_FALSE(Grid->Calls.back().Execute);
  EXPECT_TRUE(Find->Enabled());
  Data.Close();
  RunEventLoop();
  // The focus is still on the grid; closing its data set is enough to disable the find on the next
  // pass.
  EXPECT_FALSE(Find->Enabled());
}

} // namespace
