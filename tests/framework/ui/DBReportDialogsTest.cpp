// The report settings dialog and the section style dialog offscreen, driven by clicks
// and keys; the settings container and the published settings written and read back.

#include "DBReportTestSupport.h"

#include "framework/core/CoreTestSupport.h"
#include "framework/data/JDBClientShell.h"
#include "framework/ui/JDBFReportDialogs.h"
#include "framework/ui/JDBHistComboBox.h"
#include "framework/ui/JPropContr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QListWidget>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace DBReportTest;

namespace {

// The dialogs are modal: a test stores a script in Driver, then opens the dialog, and the script
// runs while it is shown. A script therefore has to end with OK or Cancel, or the call would not
// return. List is declared after Owner and so is destroyed before the data set it uses.
class DBReportDialogs : public UiFixture {
protected:
  TStylesFileScope StylesFile;
  TComponent Owner;
  GuiTest::TDriverScope Driver;
  TColumnList List;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};

  // ResetReport creates the report, without which Page() would have nothing to refer to.
  DBReportDialogs() {
    List.ResetReport();
    List.SetDataSet(MakeData(&Owner, MakeRows(5)));
  }
  // A reference to the report's own page, so what the dialog confirms is written straight into the
  // report.
  TReportPage &Page() { return List.Report()->Page; }

  // Returns nothing because ASSERT_NE needs a void function. A failed assertion leaves only this
  // helper, not the test that called it.
  static void Toggle(TForm &F, const char *Name) {
    auto *B = F.findChild<QAbstractButton *>(QLatin1String(Name));
    ASSERT_NE(B, nullptr) << Name;
    GuiTest::Click(B, QPoint(6, B->height() / 2)); // on the box: a wide button's middle may be empty
  }
  // The tests use tab 1 for the table layout, 2 for grouping and 3 for the styles. A control has
  // to be on the visible tab before it can be clicked.
  static void ShowTab(TForm &F, int Index) { F.findChild<QTabWidget *>(QStringLiteral("Tabs"))->setCurrentIndex(Index); }
};

TEST_F(DBReportDialogs, LoadAndApplyAsATable) {
  List.Title.clear();
  List.Group_Active = false;
  List.Group_ShowFooter = true; // reads off while grouping is off
  // Script acts as the user and Check looks at what OK has stored. The rows share one list and one
  // page, which the loop sets back before each of them.
  struct TCase {
    const char *Name;
    std::function<void(TForm &)> Script;
    std::function<void(const TReportPage &, const TColumnList &)> Check;
  } const Cases[] = {
      {"an empty title prints as the browser's contents",
       [](TForm &F) { GuiTest::ClickButton(F, "btOK"); },
       [](const TReportPage &, const TColumnList &L) { EXPECT_EQ(L.Title, QStringLiteral("Zawartość przeglądarki")); }},
      {"landscape turns the paper",
       [](TForm &F) {
         Toggle(F, "rbLandscape");
         GuiTest::ClickButton(F, "btOK");
       },
       [](const TReportPage &P, const TColumnList &) {
         EXPECT_EQ(P.Orientation, poLandscape);
         // Width and height change places, 210 by 297 becoming 297 by 210, while the PaperSize
         // number stays the same.
         EXPECT_NEAR(P.PaperWidth, 297, 0.5);
         EXPECT_NEAR(P.PaperHeight, 210, 0.5);
         EXPECT_EQ(P.PaperSize, 9);
       }},
      {"table layout by clicks and keys",
       [](TForm &F) {
         ShowTab(F, 1);
         Toggle(F, "chShowLP");
         Toggle(F, "chFitLast");
         auto *Wrap = F.findChild<QComboBox *>(QStringLiteral("cbWrapData"));
         // Keys go to the control that has the focus. Two steps down from wwmtNone, which the loop
         // has set, reach wwmtRow.
         Wrap->setFocus();
         GuiTest::Key(F, Qt::Key_Down);
         GuiTest::Key(F, Qt::Key_Down);
         GuiTest::ClickButton(F, "btOK");
       },
       [](const TReportPage &, const TColumnList &L) {
         EXPECT_FALSE(L.ShowLP);
         EXPECT_FALSE(L.FitLastColumn);
         EXPECT_EQ(L.WordWrapMemoType, TWordWrapMemoType::wwmtRow);
       }},
      {"a new title typed",
       [](TForm &F) {
         auto *Title = F.findChild<QComboBox *>(QStringLiteral("cbTitle"));
         Title->setFocus();
         // Selecting the old title first lets the typed one replace it instead of being added to
         // it.
         GuiTest::Key(F, Qt::Key_A, Qt::ControlModifier);
         GuiTest::Type(F, QStringLiteral("Sprzedaż"));
         GuiTest::ClickButton(F, "btOK");
       },
       [](const TReportPage &, const TColumnList &L) { EXPECT_EQ(L.Title, QStringLiteral("Sprzedaż")); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each confirmed dialog writes into List and the page, so without this reset a row would start
    // from the results of the one before. The toggles, for example, count on both options being
    // on.
    List.Title.clear();
    List.ShowLP = List.FitLastColumn = true;
    List.WordWrapMemoType = TWordWrapMemoType::wwmtNone;
    Page() = TReportPage();
    Driver->Script = C.Script;
    ASSERT_TRUE(ShowReportSettings(Page(), List, QStringLiteral("R")));
    C.Check(Page(), List);
    EXPECT_FALSE(List.Group_Active);
  }
}

TEST_F(DBReportDialogs, CancelChangesNothing) {
  // A copy, since Page() itself refers to the object the dialog could change.
  const TReportPage Before = Page();
  List.Title = QStringLiteral("Stary");
  // Changes something on three tabs before cancelling, so that a control writing straight into the
  // list or the page would be noticed.
  Driver->Script = [](TForm &F) {
    Toggle(F, "rbLandscape");
    ShowTab(F, 1);
    Toggle(F, "chShowLP");
    ShowTab(F, 2);
    Toggle(F, "chGroupActive");
    GuiTest::ClickButton(F, "btCancel");
  };
  EXPECT_FALSE(ShowReportSettings(Page(), List, QStringLiteral("R")));
  EXPECT_EQ(Page(), Before);
  EXPECT_EQ(List.Title, QStringLiteral("Stary"));
  EXPECT_TRUE(List.ShowLP);
  EXPECT_FALSE(List.Group_Active);
}

// A column list whose report was never reset gets one for the dialog (the papers are its
// printer's) and takes the settings as any other.
TEST_F(DBReportDialogs, AListWithoutAReportIsResetFirst) {
  for (const bool Landscape : {false, true}) {
    SCOPED_TRACE(Landscape ? "landscape" : "portrait");
    TColumnList Fresh;
    ASSERT_EQ(Fresh.Report(), nullptr);
    // The page passed in need not be the report's own: the orientation is stored in this one.
    TReportPage Page;
    Driver->Script = [&](TForm &F) {
      // Portrait is what the dialog starts with, so only the landscape run has to click.
      if (Landscape)
        Toggle(F, "rbLandscape");
      GuiTest::ClickButton(F, "btOK");
    };
    EXPECT_TRUE(ShowReportSettings(Page, Fresh, QStringLiteral("R")));
    ASSERT_NE(Fresh.Report(), nullptr);
    EXPECT_EQ(Page.Orientation, Landscape ? poLandscape : poPortrait);
    EXPECT_EQ(Fresh.Title, QStringLiteral("Zawartość przeglądarki"));
  }
}

TEST_F(DBReportDialogs, GroupingEnablesItsOptions) {
  List.Group_Active = false;
  // Both options are stored as on while grouping is off. The dialog shows them as off, and OK
  // stores what is shown: the footer is on again only because the script ticks it, and the page
  // break, left alone, ends up off.
  List.Group_ShowFooter = List.Group_BreakPage = true;
  List.SetGroup_Field(QStringLiteral("KRAJ"));
  Driver->Script = [](TForm &F) {
    ShowTab(F, 2);
    auto *Footer = F.findChild<QCheckBox *>(QStringLiteral("chGroupFooter"));
    auto *Field = F.findChild<QComboBox *>(QStringLiteral("cbGroupField"));
    EXPECT_FALSE(Footer->isEnabled());
    EXPECT_FALSE(Footer->isChecked()) << "stored on, read off while grouping is off";
    EXPECT_FALSE(Field->isEnabled());
    // The box shows the field's label, while the list keeps the field name, KRAJ.
    EXPECT_EQ(Field->currentText(), QStringLiteral("Kraj"));
    Toggle(F, "chGroupActive");
    EXPECT_TRUE(Footer->isEnabled());
    EXPECT_TRUE(Field->isEnabled());
    Toggle(F, "chGroupFooter");
    GuiTest::ClickButton(F, "btOK");
  };
  ASSERT_TRUE(ShowReportSettings(Page(), List, QStringLiteral("R")));
  EXPECT_TRUE(List.Group_Active);
  EXPECT_TRUE(List.Group_ShowFooter);
  EXPECT_FALSE(List.Group_BreakPage) << "confirmed as shown: off";
  EXPECT_EQ(List.Group_Field(), QStringLiteral("KRAJ"));
}

TEST_F(DBReportDialogs, CopyingAndDeletingStyleSets) {
  ASSERT_EQ(List.StyleSheet.Sets.size(), 7u);
  Gui->DialogAnswer = true; // the input box accepts the suggested name
  Driver->Script = [this](TForm &F) {
    ShowTab(F, 3);
    auto *Sets = F.findChild<QListWidget *>(QStringLiteral("lbStyles"));
    auto *Delete = F.findChild<QPushButton *>(QStringLiteral("btDeleteStyle"));
    auto *Default = F.findChild<QPushButton *>(QStringLiteral("btSetDefault"));
    EXPECT_EQ(Sets->currentRow(), 0);
    // The button is off while the first set is selected and on once another one is.
    EXPECT_FALSE(Default->isEnabled());
    ClickRow(Sets, Sets->model()->index(6, 0));
    EXPECT_FALSE(Delete->isEnabled()) << "the first seven sets stay";
    EXPECT_TRUE(Default->isEnabled());
    GuiTest::ClickButton(F, "btCopyStyle");
    EXPECT_EQ(Sets->count(), 8);
    // The copy is added at the end and selected at once, so the delete button below acts on it
    // without another click.
    EXPECT_EQ(Sets->currentRow(), 7);
    EXPECT_EQ(Sets->currentItem()->text(), List.StyleSheet.Sets[6].Name + QStringLiteral(" <Użytkownika>"));
    EXPECT_TRUE(Delete->isEnabled());
    GuiTest::ClickButton(F, "btDeleteStyle");
    EXPECT_EQ(Sets->count(), 7);
    // Selecting a row is enough to make it the current set; OK then stores its name and applies
    // its styles.
    ClickRow(Sets, Sets->model()->index(2, 0));
    EXPECT_EQ(F.findChild<QLabel *>(QStringLiteral("lblStyle"))->text(),
              QStringLiteral("Aktualnie ustawiony styl: \"%1\"").arg(List.StyleSheet.Sets[2].Name));
    GuiTest::ClickButton(F, "btOK");
  };
  const QString Copy = List.StyleSheet.Sets[6].Name + QStringLiteral(" <Użytkownika>");
  ASSERT_TRUE(ShowReportSettings(Page(), List, QStringLiteral("R")));
  EXPECT_TRUE(Gui->Calls.contains(QStringLiteral("InputQuery(Nowy styl)")));
  // The copy must be gone from the list's own sheet too, not only from the box in the dialog.
  EXPECT_EQ(List.StyleSheet.IndexOf(Copy), -1);
  EXPECT_EQ(List.StyleSetName, List.StyleSheet.Sets[2].Name) << "the selected set applied";
  EXPECT_EQ(List.Styles, List.StyleSheet.Sets[2]);
}

TEST_F(DBReportDialogs, PreviewsPaintTheSelectedSet) {
  // Two sets whose header fill differs.
  List.StyleSheet.Sets[1].Find(QStringLiteral("Header"))->Color = clRed;
  // clLime and Qt::green are the same colour, pure green at full strength, just as clRed and
  // Qt::red are. The first set is selected on opening, so green is expected first.
  List.StyleSheet.Sets[0].Find(QStringLiteral("Header"))->Color = clLime;
  Driver->Script = [](TForm &F) {
    ShowTab(F, 3);
    auto *Header = F.findChild<QWidget *>(QStringLiteral("pbHeader"));
    // Reads one point, a sixth of the way across and five pixels below the middle. The text of the
    // preview must not reach it, or the colour of a letter would be taken for the fill.
    auto Pixel = [&] { return Header->grab().toImage().pixelColor(Header->width() / 6, Header->height() / 2 + 5); };
    EXPECT_EQ(Pixel(), QColor(Qt::green));
    auto *Sets = F.findChild<QListWidget *>(QStringLiteral("lbStyles"));
    ClickRow(Sets, Sets->model()->index(1, 0));
    EXPECT_EQ(Pixel(), QColor(Qt::red));
    GuiTest::ClickButton(F, "btCancel");
  };
  EXPECT_FALSE(ShowReportSettings(Page(), List, QStringLiteral("R")));
}

TEST_F(DBReportDialogs, PrinterAndPageSetupThroughTheirHooks) {
  Driver->Printer = [](QPrinter &P) { P.setPageOrientation(QPageLayout::Landscape); };
  // The hook is global and is put back after the dialog, or later tests would run this one.
  const auto OldPageSetup = ReportPageSetupDialog;
  int PageSetups = 0;
  ReportPageSetupDialog = [&](QPrinter &P) {
    ++PageSetups;
    EXPECT_NEAR(P.pageLayout().margins(QPageLayout::Millimeter).left(), 10, 0.01) << "the dialog starts from the fields";
    // The page setup comes after the printer setup, so its upright A5 has to win over the
    // landscape just chosen. The page ends up 148 by 210 mm.
    P.setPageSize(QPageSize(QPageSize::A5));
    P.setPageOrientation(QPageLayout::Portrait);
    // QMarginsF takes left, top, right, bottom, so 20 is the left margin and 15 the top one.
    P.setPageMargins(QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter);
    return true;
  };
  Driver->Script = [](TForm &F) {
    GuiTest::ClickButton(F, "btPrinterSetup");
    EXPECT_TRUE(F.findChild<QRadioButton *>(QStringLiteral("rbLandscape"))->isChecked());
    GuiTest::ClickButton(F, "btPageSetup");
    GuiTest::ClickButton(F, "btOK");
  };
  ASSERT_TRUE(ShowReportSettings(Page(), List, QStringLiteral("R")));
  ReportPageSetupDialog = OldPageSetup;
  EXPECT_EQ(Driver->PrintDialogs, 1);
  EXPECT_EQ(PageSetups, 1);
  EXPECT_EQ(Page().Orientation, poPortrait);
  EXPECT_NEAR(Page().PaperWidth, 148, 0.5);
  EXPECT_NEAR(Page().PaperHeight, 210, 0.5);
  EXPECT_NEAR(Page().LeftMargin, 20, 0.01);
  EXPECT_NEAR(Page().TopMargin, 15, 0.01);
}

TEST_F(DBReportDialogs, SectionStyleDialog) {
  // The dialog works on this copy, so the list's style sheet is not touched.
  TReportStyles Styles = List.StyleSheet.Sets[0];
  const TReportStyles Before = Styles;
  Driver->Script = [](TForm &F) {
    auto *Sections = F.findChild<QListWidget *>(QStringLiteral("lbSections"));
    QStringList Names;
    for (int I = 0; I < Sections->count(); ++I)
      Names << Sections->item(I)->text();
    EXPECT_EQ(Names, (QStringList{"Tytuł raportu", "Nagłowek inf. w tytule", "Nagłówek tabeli", "Dane raportu",
                                  "Podsumowanie", "Stopka strony"}));
    EXPECT_EQ(Sections->currentRow(), 0);
    ClickRow(Sections, Sections->model()->index(2, 0));
    // None clears the frame and Top adds one side. Left is clicked twice, on and off again, so
    // only the top may remain.
    GuiTest::ClickButton(F, "btNone");
    GuiTest::ClickButton(F, "btTop");
    GuiTest::ClickButton(F, "btLeft");
    GuiTest::ClickButton(F, "btLeft");
    GuiTest::ClickButton(F, "btOK");
  };
  ASSERT_TRUE(EditStyleSet(Styles));
  EXPECT_EQ(Styles.Find(QStringLiteral("Header"))->Frame.Sides, ftTop);
  // Puts back the full frame the set had at first, so that the comparison shows whether anything
  // else was changed.
  Styles.Find(QStringLiteral("Header"))->Frame.Sides = ftAll;
  EXPECT_EQ(Styles, Before) << "only that side changed";
  Driver->Script = [](TForm &F) {
    GuiTest::ClickButton(F, "btNone");
    GuiTest::ClickButton(F, "btCancel");
  };
  EXPECT_FALSE(EditStyleSet(Styles));
  EXPECT_EQ(Styles, Before);
}

TEST(DBReportContainers, PropsContainerRoundTrip) {
  TPropsContainer A;
  EXPECT_EQ(A.GetStored_Type(), 4000);
  // ItemByName makes the item if there is none of that name, so it does not merely look.
  TPropsContainerItem *First = A.ItemByName(QStringLiteral("StyleId"));
  // The quote and the letters outside ASCII have to survive being written as text and read back.
  First->TextA = QStringLiteral("Zielony 'ô");
  First->Enabled = false;
  First->IndexA = 2;
  First->ValueA = Variant(3.25);
  First->ValueB = Variant(QStringLiteral("b"));
  First->Align = alClient;
  First->Color = clRed;
  // Add gives a new item a name of its own, here Component_1 for the second item, so that it can
  // be found after loading.
  auto *Unnamed = static_cast<TPropsContainerItem *>(A.PropsContainerCollection()->Add());
  EXPECT_EQ(Unnamed->ComponentName, QStringLiteral("Component_1"));
  EXPECT_EQ(A.ItemByName(QStringLiteral("styleid")), First) << "found in any case";
  // The items reach ContainerText only by this call, and the other container sees them only after
  // ReadFromStoredText. Changes made after writing are not in the text.
  A.WriteToStoredText();

  TPropsContainer B;
  B.ContainerText = A.ContainerText;
  B.ReadFromStoredText();
  ASSERT_EQ(B.Count(), 2);
  const TPropsContainerItem *R = B.Items(0);
  EXPECT_EQ(R->ComponentName, QStringLiteral("StyleId"));
  EXPECT_EQ(R->TextA, First->TextA);
  EXPECT_FALSE(R->Enabled);
  EXPECT_EQ(R->IndexA, 2);
  // 3.25 has an exact binary form, so it can be compared without a tolerance.
  EXPECT_EQ(R->ValueA.AsDouble(), 3.25);
  EXPECT_EQ(R->ValueB.AsString(), QStringLiteral("b"));
  EXPECT_EQ(R->Align, alClient);
  EXPECT_EQ(R->Color, clRed);
  EXPECT_EQ(B.Items(1)->ComponentName, QStringLiteral("Component_1"));

  // Assigning copies everything but the name; lookup searches from the last item.
  TPropsContainerItem *Twin = B.ItemByName(QStringLiteral("Twin"));
  Twin->Assign(B.Items(0));
  EXPECT_EQ(Twin->ComponentName, QStringLiteral("Twin"));
  EXPECT_EQ(Twin->TextA, First->TextA);
  auto *Second = static_cast<TPropsContainerItem *>(B.PropsContainerCollection()->Add());
  // Now two items have the same name apart from letter case. Nothing prevents that, and the lookup
  // returns the later one.
  Second->ComponentName = QStringLiteral("TWIN");
  EXPECT_EQ(B.ItemByName(QStringLiteral("twin")), Second);
}

TEST(DBReportContainers, SavedRepParamsRoundTrip) {
  TStylesFileScope StylesFile;
  // This test has no UiFixture, so it has to see to the application object itself.
  GuiTest::App();
  TComponent Owner;
  TColumnList From, To;
  TReportPage PageFrom, PageTo;
  From.SetDataSet(MakeData(&Owner, MakeRows(3)));
  // The receiving list needs a data set that has KRAJ, or the loaded group field would read as
  // empty.
  To.SetDataSet(From.DataSet());
  From.Title = QStringLiteral("Raport \"kwartalny\"");
  From.ShowLP = false;
  From.WordWrapMemoType = TWordWrapMemoType::wwmtCell;
  From.Group_Active = true;
  From.Group_BreakPage = true;
  From.SetGroup_Field(QStringLiteral("KRAJ"));
  From.Group_Expr = QStringLiteral("x");
  From.PrintPageNo = false;
  PageFrom.SetOrientation(poLandscape);
  PageFrom.LeftMargin = 12.5;
  PageFrom.PaperSize = 256;
  TSavedRepParams Saved;
  EXPECT_EQ(Saved.objectName(), QStringLiteral("SavedRepParams"));
  EXPECT_EQ(Saved.GetStored_Type(), 144);
  EXPECT_EQ(Saved.GetStoredKind(), 12);
  // Saved works on the list and page through pointers, so they have to be set before the text is
  // asked for and must outlive that call.
  Saved.ColumnList = &From;
  Saved.Page = &PageFrom;
  const QString Text = Saved.GetStoredText();
  ASSERT_TRUE(Text.startsWith(QStringLiteral("object SavedRepParams"))) << Text.toStdString();

  TSavedRepParams Loaded;
  Loaded.ColumnList = &To;
  Loaded.Page = &PageTo;
  // Replaces the first line with one that has another object name: loading must not depend on the
  // name the settings were saved under.
  Loaded.SetStoredText(QStringLiteral("object Other: TSavedRepParams\r\n") + Text.section(QLatin1Char('\n'), 1));
  EXPECT_EQ(PageTo, PageFrom);
  EXPECT_EQ(To.Title, From.Title);
  EXPECT_FALSE(To.ShowLP);
  EXPECT_EQ(To.WordWrapMemoType, TWordWrapMemoType::wwmtCell);
  EXPECT_TRUE(To.Group_Active && To.Group_BreakPage);
  EXPECT_EQ(To.Group_Field(), QStringLiteral("KRAJ"));
  EXPECT_EQ(To.Group_Expr, QStringLiteral("x"));
  EXPECT_FALSE(To.PrintPageNo);
}

// While HistoryDataSource is set the title box lists the titles confirmed before for the
// shell's system (-1 without a shell, SubId 1001); without it nothing is kept. The stored
// text is read from the history table itself.
TEST_F(DBReportDialogs, TitleBoxKeepsTheHistoryWhileHistoryDataSourceIsSet) {
  auto *H = new TClientDataSet(&Owner);
  H->FieldDefs().Add(QStringLiteral("SysId"), ftInteger);
  H->FieldDefs().Add(QStringLiteral("SubId"), ftInteger);
  H->FieldDefs().Add(QStringLiteral("History"), ftMemo);
  H->CreateDataSet();
  auto *HS = new TDataSource(&Owner);
  HS->SetDataSet(H);
  // Returns "-" when there is no row for the pair, to tell that from a row with an empty list. The
  // search moves the table's current record.
  auto Stored = [H](int Sys, int Sub) {
    for (H->First(); !H->Eof(); H->Next())
      if (H->FieldByName(QStringLiteral("SysId"))->AsInteger() == Sys &&
          H->FieldByName(QStringLiteral("SubId"))->AsInteger() == Sub)
        return H->FieldByName(QStringLiteral("History"))->AsString();
    return QStringLiteral("-");
  };
  // Confirms Typed as the title; Shown gets the list the box offered on opening.
  QStringList Shown;
  // Typed is captured by value for the script, Shown by reference so that the list comes back out.
  // The list is read before typing, so it holds what earlier dialogs have stored.
  auto Confirm = [&](const QString &Typed) {
    Driver->Script = [&Shown, Typed](TForm &F) {
      auto *Title = F.findChild<TDBHistComboBox *>(QStringLiteral("cbTitle"));
      ASSERT_NE(Title, nullptr);
      Shown = Title->History();
      Title->setFocus();
      GuiTest::Key(F, Qt::Key_A, Qt::ControlModifier);
      // Typing nothing would leave the selected title in place, so the step with an empty title
      // needs this key.
      GuiTest::Key(F, Qt::Key_Delete);
      GuiTest::Type(F, Typed);
      GuiTest::ClickButton(F, "btOK");
    };
    EXPECT_TRUE(ShowReportSettings(Page(), List, QStringLiteral("R")));
    // Holds for the empty title as well: the text put in for a missing title appears when the
    // dialog opens, so one deleted by hand stays empty.
    EXPECT_EQ(List.Title, Typed);
  };

  Confirm(QStringLiteral("Bez historii"));
  EXPECT_EQ(H->RecordCount(), 0);

  HistoryDataSource = HS;
  // HistoryDataSource is global and points to an object of this fixture, so it is cleared even if
  // the test returns early, before Owner frees the source.
  auto Unset = qScopeGuard([] { HistoryDataSource = nullptr; });
  // Entries are kept in one text, separated by a carriage return. A new title goes to the end; one
  // already listed is neither repeated nor moved, and an empty one is not stored.
  struct TStep {
    const char *Typed, *Stored;
  } const Steps[] = {
      {"Kowalski", "Kowalski"},
      {"Nowak", "Kowalski\rNowak"},
      {"Kowalski", "Kowalski\rNowak"},
      {"", "Kowalski\rNowak"},
  };
  QString Before;
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Typed);
    Confirm(QString::fromUtf8(S.Typed));
    // The box offers what was stored before this dialog, so the title being confirmed appears only
    // the next time.
    EXPECT_EQ(Shown.join(u'\r'), Before);
    EXPECT_EQ(Stored(-1, 1001), QString::fromUtf8(S.Stored));
    Before = QString::fromUtf8(S.Stored);
  }
  // Four confirmations, one row: the entries of a system share a record.
  EXPECT_EQ(H->RecordCount(), 1);

  // Ctrl+D in the title box removes the chosen entry, also when the dialog is cancelled.
  Driver->Script = [](TForm &F) {
    auto *Title = F.findChild<TDBHistComboBox *>(QStringLiteral("cbTitle"));
    Title->setCurrentIndex(Title->findText(QStringLiteral("Kowalski")));
    Title->setFocus();
    // The entry is taken out of the table at once, so Cancel does not bring it back.
    GuiTest::Key(F, Qt::Key_D, Qt::ControlModifier);
    GuiTest::ClickButton(F, "btCancel");
  };
  EXPECT_FALSE(ShowReportSettings(Page(), List, QStringLiteral("R")));
  EXPECT_EQ(Stored(-1, 1001), QStringLiteral("Nowak"));

  // A shell's own system has its own list.
  auto *Shell = new TClientDataSetBrowseShell(&Owner);
  // ActivityIdent is the number the history is stored under as SysId, in place of -1.
  Shell->ActivityIdent = 12;
  List.SetShell(Shell);
  Confirm(QStringLiteral("Zieliński"));
  EXPECT_TRUE(Shown.isEmpty());
  EXPECT_EQ(Stored(12, 1001), QStringLiteral("Zieliński"));
  // The list kept without a shell must be untouched by the titles of system 12.
  EXPECT_EQ(Stored(-1, 1001), QStringLiteral("Nowak"));
  Confirm(QStringLiteral("Wiśniewski"));
  EXPECT_EQ(Shown, QStringList{QStringLiteral("Zieliński")});
  EXPECT_EQ(Stored(12, 1001), QStringLiteral("Zieliński\rWiśniewski"));
}

} // namespace
