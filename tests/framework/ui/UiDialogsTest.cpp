// The choice, check-list, login and HTML dialogs driven by keys and clicks inside their
// real modal loops.

#include "UiTestSupport.h"

#include "framework/ui/E_CheckList.h"
#include "framework/ui/E_ChoicePrintReport.h"
#include "framework/ui/E_RadioChoice.h"
#include "framework/ui/E_ShowMessageHTML.h"
#include "framework/ui/E_ShowSQLMonitor.h"
#include "framework/ui/Jdblogdlg.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PopupMenu.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

using namespace GuiTest;

namespace {

// Runs one table of dialog entries against one set of caller variables: each row takes a
// TDialogVars, opens its dialog and hands back an int. A test gives the driver its script first,
// because the entry blocks in the modal loop until the form closes. It then compares the whole set
// with a fresh one edited to the expected outcome, so a write to a variable that belongs to
// another dialog fails too. The accepting and the cancelling tests share the table; the edge cases
// call the dialogs directly or build the forms themselves.
struct TDialogVars {
  int Index = 1;
  QString Name = QStringLiteral("stara");
  QString Checked = QStringLiteral("b,x");
  QString User = QStringLiteral("jan");
  QString Password = QStringLiteral("stare");
  bool operator==(const TDialogVars &) const = default;
};

// Lets a failed comparison print the fields by name. The defaulted operator== takes in a new field
// by itself, but this list does not, so extend both together.
std::ostream &operator<<(std::ostream &Os, const TDialogVars &V) {
  return Os << "Index=" << V.Index << " Name=" << V.Name.toStdString() << " Checked=" << V.Checked.toStdString()
            << " User=" << V.User.toStdString() << " Password=" << V.Password.toStdString();
}

// A report menu: "Zestawienia" (a folder holding "Miesięczne" (Tag 11) and "Roczne"
// (Tag 12)), "Lista" (Tag 5), a hidden and a disabled item.
struct TReportMenu {
  TPopupMenu Menu;
  TReportMenu() {
    // Returns the new item so that the caller can hang children under it or switch it off in the
    // same statement.
    const auto Add = [](TMenuItem *Parent, const QString &Caption, int Tag, const QString &Hint = QString()) {
      auto *I = new TMenuItem;
      I->SetCaption(Caption);
      I->SetTag(Tag);
      I->SetHint(Hint);
      Parent->Add(I);
      return I;
    };
    // The folder has a Tag of its own, 1, but the caller's Index gets the Tag of the report chosen
    // inside it, such as 12 for "Roczne".
    TMenuItem *Folder = Add(Menu.Items(), QStringLiteral("Zestawienia"), 1);
    Add(Folder, QStringLiteral("Miesięczne"), 11, QStringLiteral("Suma miesiąca"));
    Add(Folder, QStringLiteral("Roczne"), 12);
    Add(Menu.Items(), QStringLiteral("Lista"), 5);
    Add(Menu.Items(), QStringLiteral("Ukryty"), 6)->SetVisible(false);
    Add(Menu.Items(), QStringLiteral("Wyłączony"), 7)->SetEnabled(false);
  }
};

using TEntry = std::function<int(TDialogVars &)>;
// One dialog entry behind a common signature, so that the tests can loop over calls whose
// parameters and results differ.
struct TEntryRow {
  const char *Name;
  TEntry Run;
  // What a cancel writes: the choices say so in their var (-1, "-1"); the others nothing.
  std::function<void(TDialogVars &)> Cancelled = [](TDialogVars &) {};
};

// The "&" marks the accelerator letter: p, d and t here.
const QStringList Three = {QStringLiteral("&Pierwsza"), QStringLiteral("&Druga"), QStringLiteral("&Trzecia")};

// The bool results are cast to int, so an accepted dialog gives 1 and a refused one 0; the
// ChooseOption entries return the position of the chosen item instead.
const TEntryRow Entries[] = {
    {"ChooseOptionDialog", [](TDialogVars &V) { return ChooseOptionDialog(QStringLiteral("Wybierz"), Three, V.Index); },
     [](TDialogVars &V) { V.Index = -1; }},
    {"ChooseOptionTextDialog",
     [](TDialogVars &V) { return ChooseOptionTextDialog(QString(), QStringLiteral("&alfa\r\n&beta\r\n&gamma"), V.Index); },
     [](TDialogVars &V) { V.Index = -1; }},
    {"ChooseOptionNameDialog",
     [](TDialogVars &V) { return ChooseOptionNameDialog(QString(), QStringLiteral("a=Alfa\nb=Beta\nc=Gamma"), V.Name); },
     [](TDialogVars &V) { V.Name = QStringLiteral("-1"); }},
    {"ChoosePrintFromMenuDialog",
     [](TDialogVars &V) {
       // The menu lives on the stack of this call, which is long enough because the dialog is
       // modal and has finished before the return.
       TReportMenu M;
       return int(ChoosePrintFromMenuDialog(V.Index, &M.Menu, QString(), QPixmap()));
     }},
    {"ChoosePrintReportDialog",
     [](TDialogVars &V) { return int(ChoosePrintReportDialog(V.Index, QStringLiteral("Pierwszy=0;Drugi=x;Trzeci=4"), QString(), QPixmap())); }},
    {"EditCheckListDialog",
     [](TDialogVars &V) {
       return int(EditCheckListDialog(V.Checked, QStringLiteral("a|b|c"), QStringLiteral(","), QStringLiteral("|"),
                                      QString(), true, true));
     }},
    {"LoginDialog",
     [](TDialogVars &V) { return int(LoginDialog(QStringLiteral("Analizy"), QStringLiteral("kelmo"), V.User, V.Password, true)); }},
    {"ILoginDialog",
     [](TDialogVars &V) {
       // The pointer keeps the dialog alive through Execute and releases it when the entry
       // returns.
       const std::shared_ptr<ILoginDialog> Dialog = GetInterface<ILoginDialog>(TELoginDialog::Create());
       return int(Dialog->Execute(V.User, V.Password, 0));
     }},
    {"ShowHtmlDialog", [](TDialogVars &) { return int(ShowHtmlDialog(QStringLiteral("<b>Uwaga</b>"), QStringLiteral("Komunikat"))); }},
};

// Finds a row by the text of its name, not by pointer. An unknown name throws, so a misspelt case
// fails instead of being passed over.
const TEntry &EntryNamed(const char *Name) {
  for (const TEntryRow &R : Entries)
    if (std::string(R.Name) == Name)
      return R.Run;
  throw std::runtime_error(Name);
}

class UiDialogsTest : public UiFixture {};

} // namespace

TEST_F(UiDialogsTest, EveryEntryByKeysAndClicks) {
  // Script acts inside the open dialog, Expect edits a default TDialogVars into what the caller
  // should hold afterwards, and Result is the entry's return value.
  struct TCase {
    const char *Entry;
    std::function<void(TForm &)> Script;
    std::function<void(TDialogVars &)> Expect;
    int Result;
  };
  const TCase Cases[] = {
      {"ChooseOptionDialog",
       [](TForm &F) {
         EXPECT_EQ(Child<QLabel>(F, "lblCaption")->text(), QStringLiteral("Wybierz"));
         // Index starts at 1, so one Down leads to item 2, which Return hands over.
         EXPECT_EQ(Child<TListBox>(F, "lbItems")->ItemIndex(), 1);
         Key(F, Qt::Key_Down);
         Key(F, Qt::Key_Return);
       },
       [](TDialogVars &V) { V.Index = 2; }, 2},
      {"ChooseOptionDialog",
       [](TForm &F) {
         Type(F, QStringLiteral("p")); // the accelerator of "&Pierwsza", any case
         Key(F, Qt::Key_Return);
       },
       [](TDialogVars &V) { V.Index = 0; }, 0},
      {"ChooseOptionTextDialog",
       [](TForm &F) {
         auto *List = Child<TListBox>(F, "lbItems");
         // The double click alone accepts the item; no button is pressed after it.
         ClickRow(List, List->model()->index(2, 0), true);
       },
       [](TDialogVars &V) { V.Index = 2; }, 2},
      {"ChooseOptionNameDialog",
       [](TForm &F) {
         auto *List = Child<TListBox>(F, "lbItems");
         // The list shows the text after "=", while the caller gets the name before it: row 1 of
         // "a=Alfa\nb=Beta\nc=Gamma" reads "Beta", sets Name to "b" and returns 1.
         EXPECT_EQ(List->Item(1), QStringLiteral("Beta"));
         ClickRow(List, List->model()->index(1, 0));
         ClickButton(F, "btOK");
       },
       [](TDialogVars &V) { V.Name = QStringLiteral("b"); }, 1},
      {"ChoosePrintFromMenuDialog",
       [](TForm &F) {
         auto *List = Child<QTreeWidget>(F, "lvReports");
         ASSERT_EQ(List->topLevelItemCount(), 2); // the hidden and the disabled items are left out
         EXPECT_EQ(List->topLevelItem(0)->text(0), QStringLiteral("     Zestawienia"));
         EXPECT_TRUE(Child<QPushButton>(F, "btNext")->isVisible());
         EXPECT_FALSE(Child<QPushButton>(F, "btChoose")->isVisible());
         EXPECT_FALSE(Child<QPushButton>(F, "btBack")->isVisible());
         // Going into the folder replaces the rows with its two reports. The info label then shows
         // the first one's caption and hint, parted by a bare CR.
         ClickButton(F, "btNext");
         ASSERT_EQ(List->topLevelItemCount(), 2);
         EXPECT_EQ(Child<QLabel>(F, "lblInfo")->text(), QStringLiteral("Miesięczne\rSuma miesiąca"));
         EXPECT_TRUE(Child<QPushButton>(F, "btBack")->isVisible());
         ClickButton(F, "btBack");
         EXPECT_EQ(List->topLevelItem(1)->text(0), QStringLiteral("Lista"));
         // Row 1 means "Lista" (Tag 5) at the top level but "Roczne" (Tag 12) inside the folder,
         // so the expected 12 also proves that this click opened it.
         ClickRow(List, List->model()->index(0, 0)); // a click on a folder opens it
         ClickRow(List, List->model()->index(1, 0), true); // a double click on a report chooses it
       },
       [](TDialogVars &V) { V.Index = 12; }, 1},
      {"ChoosePrintReportDialog",
       [](TForm &F) {
         auto *List = Child<QTreeWidget>(F, "lvReports");
         ASSERT_EQ(List->topLevelItemCount(), 3);
         // The third item is "Trzeci=4", and Index becomes its position, 2, not the number 4 after
         // the "=".
         Key(F, Qt::Key_Down);
         Key(F, Qt::Key_Down);
         ClickButton(F, "btChoose");
       },
       [](TDialogVars &V) { V.Index = 2; }, 1},
      {"EditCheckListDialog",
       [](TForm &F) {
         auto *Box = Child<TCheckListBox>(F, "clbItems");
         ASSERT_EQ(Box->Count(), 3);
         // The caller's "b,x" marks b; x is not among the items a, b and c, so it is missing from
         // the result.
         EXPECT_TRUE(Box->Checked(1));
         EXPECT_FALSE(Child<QPushButton>(F, "btAdd")->isEnabled());
         // The box's rectangle is in viewport coordinates, so the click has to go to the viewport
         // and not to the widget around it.
         Click(Box->viewport(), Box->CheckBoxRect(2).center()); // c checked
         // The running text ends each part with ";", whereas the final result joins them with the
         // "," given to the entry: "b;c;" here, "b,c,nowa" at the end.
         EXPECT_EQ(static_cast<TECheckList &>(F).CheckedText, QStringLiteral("b;c;"));
         Type(F, QStringLiteral("nowa")); // the name edit has the keyboard
         EXPECT_TRUE(Child<QPushButton>(F, "btAdd")->isEnabled());
         // Ctrl+Insert adds the typed name as a fourth item, already checked, since "nowa" is in
         // the result without another click.
         Key(F, Qt::Key_Insert, Qt::ControlModifier);
         EXPECT_EQ(Box->Count(), 4);
         ClickButton(F, "btAll"); // does nothing
         ClickButton(F, "btOK");
       },
       [](TDialogVars &V) { V.Checked = QStringLiteral("b,c,nowa"); }, 1},
      {"LoginDialog",
       [](TForm &F) {
         EXPECT_EQ(Child<QLabel>(F, "lblDescription")->text(),
                   QStringLiteral("Autoryzacja dostępu do zasobów systemu: \"Analizy\""));
         EXPECT_EQ(Child<QLabel>(F, "lblDatabase")->text(), QStringLiteral("Baza danych: kelmo"));
         EXPECT_EQ(Child<QLineEdit>(F, "edPassword")->echoMode(), QLineEdit::Password);
         Type(F, QStringLiteral("hasło1")); // the user is given: the password edit has the keyboard
         // Shift+Tab goes back to the user edit, where focus by Tab selects the whole text. End
         // drops that selection; without it "ek" would replace "jan" instead of making "janek".
         Key(F, Qt::Key_Tab, Qt::ShiftModifier);
         Key(F, Qt::Key_End);
         Type(F, QStringLiteral("ek"));
         Key(F, Qt::Key_Return);
       },
       [](TDialogVars &V) {
         V.User = QStringLiteral("janek");
         V.Password = QStringLiteral("hasło1");
       },
       1},
      {"ILoginDialog",
       [](TForm &F) {
         EXPECT_EQ(Child<QLabel>(F, "lblDatabase")->text(), QStringLiteral("Baza danych: .."));
         Type(F, QStringLiteral("x"));
         ClickButton(F, "btOK");
       },
       [](TDialogVars &V) { V.Password = QStringLiteral("x"); }, 1},
      {"ShowHtmlDialog",
       [](TForm &F) {
         EXPECT_EQ(F.windowTitle(), QStringLiteral("Komunikat"));
         EXPECT_TRUE(Child<QTextBrowser>(F, "Browser")->toPlainText().contains(QStringLiteral("Uwaga")));
         Key(F, Qt::Key_Return);
       },
       [](TDialogVars &) {}, 1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Entry);
    // A new driver for each case, so that the form count checked below starts from zero.
    TDriverScope Driver;
    Driver->Script = C.Script;
    TDialogVars Vars, Expected;
    C.Expect(Expected);
    EXPECT_EQ(EntryNamed(C.Entry)(Vars), C.Result);
    EXPECT_EQ(Vars, Expected);
    EXPECT_EQ(Driver->Forms, 1);
  }
}

// Runs every entry against every way out.
TEST_F(UiDialogsTest, CancelAndEscapeChangeNoVarButTheChoicesCancelMark) {
  const std::function<void(TForm &)> Ways[] = {
      [](TForm &F) { Key(F, Qt::Key_Escape); },
      [](TForm &F) { ClickButton(F, "btCancel"); },
      [](TForm &F) {
        // Leaves a change pending before Escape: the selection may have moved, "t" is the
        // accelerator of "&Trzecia", and in an edit it is typed text. None of it may reach the
        // caller.
        Key(F, Qt::Key_Down);
        Type(F, QStringLiteral("t"));
        Key(F, Qt::Key_Escape);
      },
  };
  for (const TEntryRow &E : Entries)
    for (size_t W = 0; W < std::size(Ways); ++W) {
      SCOPED_TRACE(std::string(E.Name) + " way " + std::to_string(W));
      TDriverScope Driver;
      Driver->Script = Ways[W];
      TDialogVars Vars;
      const int Result = E.Run(Vars);
      // Both values count as a cancel, because the entries do not share one return convention.
      EXPECT_TRUE(Result == 0 || Result == -1) << Result;
      TDialogVars Expected;
      E.Cancelled(Expected);
      EXPECT_EQ(Vars, Expected);
    }
}

TEST_F(UiDialogsTest, EdgeCases) {
  {
    SCOPED_TRACE("Index 7 of three preselects item 0");
    TDriverScope Driver;
    // Valid positions are 0 to 2, so 7 falls back to the first item instead of leaving the list
    // without a selection.
    Driver->Script = [](TForm &F) {
      EXPECT_EQ(Child<TListBox>(F, "lbItems")->ItemIndex(), 0);
      Key(F, Qt::Key_Return);
    };
    int Index = 7;
    EXPECT_EQ(ChooseOptionDialog(QString(), Three, Index), 0);
  }
  {
    SCOPED_TRACE("200 items: the screen height minus 64 at most; three: the rows' height");
    // Setup alone fixes the height, so neither form has to be shown or run.
    TERadioChoice Few, Many;
    Few.Setup(QStringLiteral("Opcje"), Three, 0);
    QStringList Items;
    for (int I = 0; I < 200; ++I)
      Items << QStringLiteral("Opcja %1").arg(I);
    Many.Setup(QStringLiteral("Opcje"), Items, 0);
    const int ScreenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(Many.height(), ScreenHeight - 64);
    // Three rows of 22 make 66; with the fixed 8 and 38 that is 112 plus the height of the caption
    // label.
    EXPECT_EQ(Few.height(), 3 * 22 + Few.lblCaption->height() + 2 * 4 + 38);
  }
  {
    SCOPED_TRACE("two items with one accelerator: the later one");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      // "A" matches both "&alfa" (0) and "&Atlas" (2) whatever the case. "b&&a" holds a literal
      // ampersand and no accelerator. Index starts at 0, so the result 2 can only come from the
      // later match.
      Type(F, QStringLiteral("A"));
      Key(F, Qt::Key_Return);
    };
    int Index = 0;
    EXPECT_EQ(ChooseOptionDialog(QString(), {QStringLiteral("&alfa"), QStringLiteral("b&&a"), QStringLiteral("&Atlas"),
                                             QStringLiteral("zet")}, Index), 2);
  }
  {
    SCOPED_TRACE("a menu whose only item is disabled lists nothing; OK stays hidden");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      EXPECT_EQ(Child<QTreeWidget>(F, "lvReports")->topLevelItemCount(), 0);
      EXPECT_FALSE(Child<QPushButton>(F, "btChoose")->isVisible());
      // With nothing to choose, Return must leave the form open; Escape is then what ends the
      // modal loop, and Index keeps its 3.
      Key(F, Qt::Key_Return);
      EXPECT_TRUE(F.isVisible());
      Key(F, Qt::Key_Escape);
    };
    TPopupMenu Menu;
    auto *Only = new TMenuItem;
    Only->SetCaption(QStringLiteral("Raport"));
    Only->SetEnabled(false);
    Menu.Items()->Add(Only);
    int Index = 3;
    EXPECT_FALSE(ChoosePrintFromMenuDialog(Index, &Menu, QString(), QPixmap()));
    EXPECT_EQ(Index, 3);
  }
  {
    SCOPED_TRACE("no window without a popup menu or without items");
    TDriverScope Driver;
    int Index = 3;
    // The menu is passed as a QObject pointer, so an object of another class gets past the
    // compiler and has to be refused at run time, just like null.
    QObject NotAMenu;
    EXPECT_FALSE(ChoosePrintFromMenuDialog(Index, nullptr, QString(), QPixmap()));
    EXPECT_FALSE(ChoosePrintFromMenuDialog(Index, &NotAMenu, QString(), QPixmap()));
    EXPECT_FALSE(ChoosePrintReportDialog(Index, QString(), QString(), QPixmap()));
    EXPECT_EQ(Driver->Forms, 0);
  }
  {
    SCOPED_TRACE("CR LF in an HTML message becomes \"<br> \"");
    EXPECT_EQ(TEShowMessageHTML::PageOf(QStringLiteral("a\r\nb")),
              QStringLiteral("<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1250\"/>"
                             "</head><body lang=\"pl-PL\">a<br> b</body></html>"));
  }
  {
    SCOPED_TRACE("LoginDialog with an empty database hides its label; a fixed user cannot be edited");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      EXPECT_FALSE(Child<QLabel>(F, "lblDatabase")->isVisible());
      EXPECT_FALSE(Child<QLineEdit>(F, "edUser")->isEnabled());
      // The user is already given, so the keyboard starts in the password edit and "p" lands
      // there.
      Type(F, QStringLiteral("p"));
      Key(F, Qt::Key_Return);
    };
    QString User = QStringLiteral("jan"), Password;
    EXPECT_TRUE(LoginDialog(QStringLiteral("R"), QString(), User, Password, false));
    EXPECT_EQ(User, QStringLiteral("jan"));
    EXPECT_EQ(Password, QStringLiteral("p"));
  }
  {
    SCOPED_TRACE("the login edits are empty once the texts are handed over");
    TDriverScope Driver;
    Driver->Script = [](TForm &F) {
      Type(F, QStringLiteral("u"));
      Key(F, Qt::Key_Tab);
      Type(F, QStringLiteral("sekret"));
      Key(F, Qt::Key_Return);
    };
    // The form is built here instead of through LoginDialog, so it outlives its modal loop and its
    // edits can still be read. With no user given, typing starts in the user edit and Tab leads on
    // to the password.
    TELoginDialog Form;
    Form.Setup(QStringLiteral("R"), QStringLiteral("D"), QString(), true);
    QString User, Password;
    EXPECT_TRUE(Form.Run(User, Password));
    EXPECT_EQ(Password, QStringLiteral("sekret"));
    EXPECT_TRUE(Form.edUser->text().isEmpty());
    EXPECT_TRUE(Form.edPassword->text().isEmpty());
  }
}

TEST_F(UiDialogsTest, HtmlWindowRunsLoadsAndFollowsNothing) {
  TEShowMessageHTML Form;
  // The page tries a local picture, a remote one, a link and a script in one go.
  Form.SetHtml(QStringLiteral("<img src=\"file:///etc/hostname\"><img src=\"http://127.0.0.1:9/x.png\">"
                              "<a href=\"http://example.invalid/\">link</a><script>document.write('skrypt')</script>"));
  Form.show();
  // Shown without a modal loop, so the pending events are handled here by hand.
  QApplication::processEvents();
  QTextBrowser *B = Form.Browser;
  EXPECT_FALSE(B->toPlainText().contains(QStringLiteral("skrypt")));
  // Every picture the page asks for comes back empty (not nothing: Qt would then read the
  // file itself).
  EXPECT_EQ(B->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).value<QImage>().size(),
            QSize(1, 1));
  // The link activated by keys: nothing is opened, the page stays.
  int Clicked = 0;
  QObject::connect(B, &QTextBrowser::anchorClicked, B, [&] { ++Clicked; });
  B->setFocus();
  PressKey(B, Qt::Key_Tab);
  PressKey(B, Qt::Key_Return);
  // Exactly one signal shows that Return did reach the link; without this the two checks below
  // would also pass if the key had missed it.
  EXPECT_EQ(Clicked, 1);
  // The page was set as text and has no address of its own, so following the link would show up as
  // a non-empty source.
  EXPECT_TRUE(B->source().isEmpty());
  EXPECT_TRUE(B->toPlainText().contains(QStringLiteral("link")));
}

TEST_F(UiDialogsTest, SqlMonitorIsInert) {
  // Only constructed, never shown: the timer has its interval of 3000 ms but must not be running.
  TEShowSQLMonitor Monitor;
  EXPECT_EQ(Monitor.windowTitle(), QStringLiteral("SQLMonitor"));
  EXPECT_EQ(Monitor.Timer->interval(), 3000);
  EXPECT_FALSE(Monitor.Timer->isActive());
  EXPECT_EQ(Monitor.cbActive->text(), QStringLiteral("Active"));
}
