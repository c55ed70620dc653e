// The translation editor over the dictionary tables of the framework's schema, on
// the private server of the data-set tests, driven by keys and clicks in its
// dialog's real modal loop.

#include "TestServer.h"
#include "framework/data/db/ServerTestSupport.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/ui/UiTestSupport.h"

#include "framework/data/JDBIntf.h"
#include "framework/data/JDBPersist.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/FR_TranslateEditor.h"
#include "framework/ui/F_TranslateEditor.h"
#include "framework/ui/JAppLanguagesDB.h"
#include "framework/ui/JFormUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/Color.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/PageControl.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

using namespace GuiTest;

namespace {


// Drives the translation dialog as a user would and compares the translations table before and
// after. A test stores its steps in Driver->Script and then calls EditTranslationDialog, which
// blocks in the modal loop while the script clicks and types; the script must therefore be set
// first and must end by closing the dialog. Dictionary runs this query for snapshots of the whole
// table, and its order by GUID makes two snapshots comparable as lists. Messages to the user end
// up in Gui->Calls.
const QString AllRows = QStringLiteral("SELECT GUID, context, from_lang, to_lang, fromstr, tostr FROM translations "
                                       "ORDER BY GUID");

// The texts of a data set's rows in its order, from its first row.
QStringList FromTexts(TDataSet *D) {
  QStringList Out;
  // The walk moves the cursor of a data set the open dialog is showing, so the place is kept and
  // restored; otherwise reading the texts would itself change the current row.
  const TBookmark Here = D->GetBookmark();
  for (D->First(); !D->Eof(); D->Next())
    Out << D->FieldByName(QStringLiteral("fromstr"))->AsString();
  D->GotoBookmark(Here);
  return Out;
}

TFRTranslateEditor *EditorIn(TForm &Form) { return Form.findChild<TFRTranslateEditor *>(); }

// Clicks the language list's row of Name.
void ChooseLanguage(TForm &Form, const QString &Name) {
  TFRTranslateEditor *E = EditorIn(Form);
  TClientDataSet *Langs = E->cdsLangWork();
  int Row = 0;
  // Counts the rows before the wanted one, which gives its place in the list, and leaves the data
  // set on that row, or at Eof when the name is absent.
  for (Langs->First(); !Langs->Eof() && Langs->FieldByName(QStringLiteral("Name"))->AsString() != Name; Langs->Next())
    ++Row;
  // A failed assertion leaves only this helper; the calling script goes on with its next step.
  ASSERT_FALSE(Langs->Eof()) << Name.toStdString();
  TDBLookupListBox *List = E->lbLanguages();
  // Aims at the middle of the row: with a row height of 20, row 1 is clicked at y = 30. This
  // counts from the top of the list, so the row must be in view without scrolling.
  Click(List, QPoint(8, List->RowHeight() * Row + List->RowHeight() / 2));
}

// Changes the text through key events instead of setText, so the dialog reacts as it does to
// typing. The keys are sent to the form, which is why the edit must have the focus first;
// Backspace then removes the selected old text.
void ReplaceText(TForm &Form, const char *Edit, const QString &Text) {
  auto *E = Child<QLineEdit>(Form, Edit);
  ASSERT_TRUE(E);
  E->setFocus();
  E->selectAll();
  Key(Form, Qt::Key_Backspace);
  Type(Form, Text);
}

class TranslateEditorOnMariaDB : public UiFixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    // The dictionary's column names, as the program's start-up sets them.
    DBPersistInitialization();
    Conn = TTestServer::Connect(&Owner);
    QFile File(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/framework-schema.sql"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << File.fileName().toStdString();
    TSQLStatementExecutor::ExecuteScript(Conn, QString::fromUtf8(File.readAll()), nullptr, nullptr);
    // The failing-save test drops its trigger only from inside its script. If that point was not
    // reached, the trigger would still be there and refuse rows in later runs.
    Conn->ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS translations_refuse"));
    Conn->ExecSQL(QStringLiteral("DELETE FROM translations"));
    Conn->ExecSQL(QStringLiteral("DELETE FROM languages"));
    Conn->ExecSQL(u"INSERT INTO languages VALUES ('de', 'niemiecki'), ('en', 'angielski')"_qs);
    // Five rows go from Polish to another language (g1, g2, g6, g7, g8) and make up the
    // translation list; g3 and g5 go from Polish to Polish and make up the key list; g4 starts
    // from English and belongs to neither. Tests rely on these counts and on the mixed case of
    // 'plik' and 'Pliki'.
    Conn->ExecSQL(u"INSERT INTO translations VALUES "
                  "('{g1}', 0, 'pl', 'en', 'plik', 'File'), ('{g2}', 0, 'pl', 'de', 'Okno', 'Fenster'), "
                  "('{g3}', 0, 'pl', 'pl', 'KOSZT', 'Koszt całkowity'), ('{g4}', 0, 'en', 'pl', 'Price', 'Cena'), "
                  "('{g5}', 0, 'pl', 'pl', 'ŁADUNEK', 'Ładunek'), ('{g6}', 0, 'pl', 'en', 'Żółw', 'Turtle'), "
                  "('{g7}', 3, 'pl', 'en', 'Pliki', 'Files of three'), ('{g8}', 0, 'pl', 'en', 'Zapis', 'Record')"_qs);
    // Scope has already installed Work as the service when the fixture was built; it gets its
    // connection only here, after the tables are filled.
    Work->SetConnection(Conn);
  }

  QStringList Dictionary() { return Rows(Conn, AllRows); }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  // Needs Work to be declared above it, since members are initialised in the order of declaration;
  // the same holds for Gui and GuiScope.
  TServiceScope<IConnectSupport> Scope{ConnectSupport, Work};
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};
  TServiceScope<IAppLanguages> LanguagesScope{AppLanguages, std::make_shared<TAppLanguagesPersist>()};
  TDriverScope Driver;
};

} // namespace

TEST_F(TranslateEditorOnMariaDB, NewModeProposesTheExistingTranslationAfterNext) {
  const QStringList Before = Dictionary();
  Driver->Script = [](TForm &Form) {
    EXPECT_EQ(Form.size(), QSize(410, 245));
    EXPECT_FALSE(static_cast<TEOkCancelDlg &>(Form).pnlButtons()->isVisible());
    TFRTranslateEditor *E = EditorIn(Form);
    EXPECT_EQ(E->Pages()->ActivePage()->objectName(), u"tsWizard1"_qs);
    EXPECT_EQ(Child<QLineEdit>(Form, "edFrom")->text(), u"Plik"_qs);
    ChooseLanguage(Form, u"angielski"_qs);
    EXPECT_EQ(E->CurrentLang(), u"en"_qs);
    ClickButton(Form, "btNext");
    EXPECT_EQ(E->Pages()->ActivePage()->objectName(), u"tsWizard2"_qs);
    // "Plik" was asked for and the table holds 'plik', so the lookup ignores case and proposes the
    // "File" of row g1.
    EXPECT_EQ(Child<QLineEdit>(Form, "edTo")->text(), u"File"_qs);
    ClickButton(Form, "btTranslate");
  };
  EXPECT_TRUE(EditTranslationDialog(u"New"_qs, u"Plik"_qs));
  EXPECT_EQ(Driver->Forms, 1);
  // The translation existed: nothing new, nothing changed.
  EXPECT_EQ(Dictionary(), Before);
  EXPECT_TRUE(Gui->Calls.isEmpty()) << Gui->Calls.join(u'\n').toStdString();
}

TEST_F(TranslateEditorOnMariaDB, TranslateWritesOneRowAfterTheSave) {
  const QStringList Before = Dictionary();
  Driver->Script = [](TForm &Form) {
    ChooseLanguage(Form, u"niemiecki"_qs);
    ClickButton(Form, "btNext");
    // No German "Zapisz ' ąę": the proposal stays the dialog's text.
    EXPECT_EQ(Child<QLineEdit>(Form, "edTo")->text(), u"Zapisz ' ąę"_qs);
    ReplaceText(Form, "edTo", u"Speichern \"ß\""_qs);
    ClickButton(Form, "btTranslate");
  };
  EXPECT_TRUE(EditTranslationDialog(u"New"_qs, u"Zapisz ' ąę"_qs));
  const QStringList After = Dictionary();
  // Together with the single added row below, this shows that the old rows are untouched: a
  // changed row would also count as added, making two.
  ASSERT_EQ(After.size(), Before.size() + 1);
  QStringList Added;
  for (const QString &R : After)
    if (!Before.contains(R))
      Added << R;
  ASSERT_EQ(Added.size(), 1);
  // Splitting is exact because none of the texts used here contains the separator.
  const QStringList Cells = Added[0].split(u'|');
  EXPECT_TRUE(QRegularExpression(u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_qs)
                  .match(Cells[0])
                  .hasMatch())
      << Cells[0].toStdString();
  // The GUID is new on each run and is checked by its form alone; the remaining cells are context,
  // both languages and both texts, with the quotes and accents unchanged.
  EXPECT_EQ(Cells.mid(1), (QStringList{u"0"_qs, u"pl"_qs, u"de"_qs, u"Zapisz ' ąę"_qs, u"Speichern \"ß\""_qs}));
}

TEST_F(TranslateEditorOnMariaDB, CancelWritesNothing) {
  const QStringList Before = Dictionary();
  struct TCase {
    const char *Name;
    bool SecondPage;
  };
  // The second case goes to the proposal, types a text and steps back before cancelling, so text
  // already entered must be dropped as well.
  for (const TCase &C : {TCase{"first page", false}, TCase{"after the proposal", true}}) {
    SCOPED_TRACE(C.Name);
    // Capturing C by reference is sound because the dialog opens and closes within the same pass
    // of the loop.
    Driver->Script = [&C](TForm &Form) {
      ChooseLanguage(Form, u"angielski"_qs);
      if (C.SecondPage) {
        ClickButton(Form, "btNext");
        ReplaceText(Form, "edTo", u"Nothing"_qs);
        ClickButton(Form, "btBack");
      }
      ClickButton(Form, "btCancel");
    };
    EXPECT_FALSE(EditTranslationDialog(u"New"_qs, u"Nowy tekst"_qs));
    EXPECT_EQ(Dictionary(), Before);
  }
}

TEST_F(TranslateEditorOnMariaDB, ProposeGivesAQuestionMarkWithoutATranslation) {
  Driver->Script = [](TForm &Form) {
    EXPECT_EQ(Form.size(), QSize(610, 405));
    EXPECT_TRUE(static_cast<TEOkCancelDlg &>(Form).pnlButtons()->isVisible());
    TFRTranslateEditor *E = EditorIn(Form);
    EXPECT_EQ(E->Pages()->ActivePage()->objectName(), u"tsTranslations"_qs);
    EXPECT_FALSE(E->Pages()->TabVisible(2));
    EXPECT_FALSE(E->Pages()->TabVisible(3));
    ClickButton(Form, "btAddTranslation");
    // No edit is chosen before typing, so btAddTranslation must itself have put the focus where
    // the new text goes.
    Type(Form, u"Nieznane"_qs);
    ClickButton(Form, "btPropose");
    EXPECT_EQ(Child<QLineEdit>(Form, "edNewTo")->text(), u"?"_qs);
    // A text with a translation for the current language proposes it instead.
    E->SetCurrentLang(u"en"_qs);
    // Upper case again finds 'plik' of row g1, now that English is the current language.
    ReplaceText(Form, "edNewFrom", u"PLIK"_qs);
    ClickButton(Form, "btPropose");
    EXPECT_EQ(Child<QLineEdit>(Form, "edNewTo")->text(), u"File"_qs);
    ClickButton(Form, "btOK");
  };
  EXPECT_TRUE(EditTranslationDialog(u"Browse"_qs, QString()));
}

TEST_F(TranslateEditorOnMariaDB, TypingMovesTheListToTheFirstTextWithThatStart) {
  // The server's own order and comparison (cp1250_polish_ci) is the reference.
  auto Expected = [this](const QString &Start) {
    // Only %1 is replaced, and the last % stays as the wildcard: "plikI" becomes LIKE 'plikI%',
    // which matches 'Pliki' but not 'plik'. The text goes in without quoting, so the starts tried
    // must hold no quote or wildcard.
    const QStringList R = Rows(Conn, QStringLiteral("SELECT fromstr FROM translations WHERE from_lang = 'pl' AND "
                                                    "to_lang <> 'pl' AND fromstr LIKE '%1%' ORDER BY fromstr LIMIT 1")
                                         .arg(Start));
    return R.isEmpty() ? QString() : R[0];
  };
  Driver->Script = [&Expected](TForm &Form) {
    TFRTranslateEditor *E = EditorIn(Form);
    // The order is alphabetical whatever the case, and 'Żółw' comes after 'Zapis'.
    EXPECT_EQ(FromTexts(E->CdsTranslate()), (QStringList{u"Okno"_qs, u"plik"_qs, u"Pliki"_qs, u"Zapis"_qs,
                                                         u"Żółw"_qs}));
    ClickButton(Form, "btAddTranslation");
    // The starts jump back and forth through the list and vary in case, so a search that only
    // moved forward from the current row, or compared case exactly, would fail.
    for (const QString &Text : {u"P"_qs, u"pLiK"_qs, u"plikI"_qs, u"o"_qs, u"Ż"_qs, u"z"_qs, u"za"_qs}) {
      SCOPED_TRACE(Text.toStdString());
      ReplaceText(Form, "edNewFrom", Text);
      EXPECT_EQ(Child<QLabel>(Form, "lblCurrentFrom")->text(), Expected(Text));
    }
    // No text starts so: the list stays where it was.
    ReplaceText(Form, "edNewFrom", u"Ok"_qs);
    ReplaceText(Form, "edNewFrom", u"Okx"_qs);
    EXPECT_EQ(Child<QLabel>(Form, "lblCurrentFrom")->text(), u"Okno"_qs);
    ClickButton(Form, "btOK");
  };
  EXPECT_TRUE(EditTranslationDialog(u"Browse"_qs, QString()));
}

TEST_F(TranslateEditorOnMariaDB, KeysShowOnlyPolishToPolishRows) {
  Driver->Script = [this](TForm &Form) {
    EXPECT_EQ(Form.size(), QSize(610, 405));
    TFRTranslateEditor *E = EditorIn(Form);
    EXPECT_EQ(E->Pages()->ActivePage()->objectName(), u"tsKeyValues"_qs);
    EXPECT_EQ(FromTexts(E->cdsKeyValues()),
              Rows(Conn, u"SELECT fromstr FROM translations WHERE from_lang = 'pl' AND to_lang = 'pl' "
                         "ORDER BY fromstr"_qs));
    // Guards the comparison above, which two empty lists would also pass; the rows meant are g3
    // and g5.
    EXPECT_EQ(FromTexts(E->cdsKeyValues()).size(), 2);
    // The list with the focus is white, the other grey.
    EXPECT_EQ(Child<TCustomControl>(Form, "GridKeyValues")->Color(), clWindow);
    EXPECT_EQ(Child<TCustomControl>(Form, "GridTranslate")->Color(), TColor(0xDFDFDF));
    ClickButton(Form, "btOK");
  };
  // Through the user-interface services' entry.
  TDefaultDBScreenApplication Services;
  EXPECT_TRUE(Services.EditTranslation(u"Keys"_qs, QString()));
  EXPECT_EQ(Driver->Forms, 1);
}

TEST_F(TranslateEditorOnMariaDB, AFailingSaveKeepsTheChangesPendingAndShowsTheServersMessage) {
  // The server refuses just one text, 'zły', so a save of two rows can fail after its first row
  // was accepted.
  Conn->ExecSQL(u"CREATE TRIGGER translations_refuse BEFORE INSERT ON translations FOR EACH ROW "
                "IF NEW.fromstr = 'zły' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no bad words here'; "
                "END IF"_qs);
  const QStringList Before = Dictionary();
  Driver->Script = [this, &Before](TForm &Form) {
    TFRTranslateEditor *E = EditorIn(Form);
    // The actions' update pass runs while the application is idle.
    TActionList::UpdateAllActionLists();
    EXPECT_FALSE(Child<QToolButton>(Form, "btSave")->isEnabled());
    E->SetCurrentLang(u"en"_qs);
    // The accepted text comes first on purpose: its row has already been sent when the second is
    // refused, which makes the rollback visible. Neither row reaches the server before btSave, so
    // both count as pending changes.
    for (const QString &Text : {u"dobry"_qs, u"zły"_qs}) {
      ClickButton(Form, "btAddTranslation");
      ReplaceText(Form, "edNewFrom", Text);
      ReplaceText(Form, "edNewTo", Text + u" (en)"_qs);
      ClickButton(Form, "btNewTranslate");
    }
    // The button was disabled a moment ago and follows its action only in an update pass; without
    // this one the click would meet a disabled button.
    TActionList::UpdateAllActionLists();
    ClickButton(Form, "btSave");
    // The text is the trigger's own message, and nothing stands after the separator.
    EXPECT_EQ(Gui->Calls, QStringList{u"ShowErrorHelp(no bad words here|)"_qs});
    EXPECT_EQ(E->Dictionary()->ChangeCount(), 2);
    // The first row went before the refused one: the whole save rolled back.
    EXPECT_EQ(Dictionary(), Before);
    // The cause is removed while the dialog stays open, so the second press must send the same two
    // pending rows without their being typed again.
    Conn->ExecSQL(u"DROP TRIGGER translations_refuse"_qs);
    TActionList::UpdateAllActionLists();
    ClickButton(Form, "btSave");
    EXPECT_EQ(E->Dictionary()->ChangeCount(), 0);
    TActionList::UpdateAllActionLists();
    EXPECT_FALSE(Child<QToolButton>(Form, "btSave")->isEnabled());
    ClickButton(Form, "btOK");
  };
  EXPECT_TRUE(EditTranslationDialog(u"Browse"_qs, QString()));
  // Still the one error of the first save: the repeated save reported nothing.
  EXPECT_EQ(Gui->Calls.size(), 1);
  // Leaves out the eight rows of SetUp, whose GUIDs start with "{g". A generated GUID has a
  // hexadecimal digit there, so it cannot be left out by mistake.
  EXPECT_EQ(Rows(Conn, u"SELECT to_lang, fromstr, tostr FROM translations WHERE GUID NOT LIKE '{g%' "
                       "ORDER BY fromstr"_qs),
            (QStringList{u"en|dobry|dobry (en)"_qs, u"en|zły|zły (en)"_qs}));
}

TEST_F(TranslateEditorOnMariaDB, WithoutTheConnectionOrTheTablesTheErrorNamesWhatIsMissing) {
  struct TCase {
    const char *Name;
    QString Rename;
    QString Expected;
  };
  // An empty Rename marks the case without a connection; the other two hide one table each.
  const TCase Cases[] = {
      {"no translations", u"translations"_qs,
       u"The database has no table \"translations\" of the translation dictionary"_qs},
      {"no languages", u"languages"_qs, u"The database has no table \"languages\" of the translation dictionary"_qs},
      {"no connection", QString(), u"The translation dictionary needs a database connection: none is open"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The calls pile up in Gui from case to case, while the check below compares the whole list
    // with a single message.
    Gui->Calls.clear();
    std::shared_ptr<IConnectSupport> Service = Work;
    if (C.Rename.isEmpty())
      Service = nullptr;
    else
      Conn->ExecSQL(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(C.Rename));
    // Lives for one pass of the loop. In the table cases it installs the same Work again, and only
    // the last case puts a null service in place.
    TServiceScope<IConnectSupport> Missing{ConnectSupport, Service};
    EXPECT_FALSE(EditTranslationDialog(u"Browse"_qs, QString()));
    EXPECT_EQ(Gui->Calls, QStringList{u"ShowErrorHelp("_qs + C.Expected + u"|)"_qs});
    // Done in each pass, so that the next case lacks one thing only and the next SetUp finds both
    // tables to fill.
    if (!C.Rename.isEmpty())
      Conn->ExecSQL(QStringLiteral("RENAME TABLE %1_away TO %1").arg(C.Rename));
  }
  // The error comes before any dialog: no form was shown in the three cases, which is why no
  // script is set here.
  EXPECT_EQ(Driver->Forms, 0);
}
