// The program's start and its main form, offscreen: the start options, the units and
// the application tables in their order (missing and damaged tables), the actions of
// the main form, the tab bar's rollback, the explorer's dock hosts and the about box.

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "app/ChartForm.h"
#include "app/F_CubeExplorer.h"
#include "app/GridHelper.h"
#include "app/MainFormQX.h"
#include "app/Preview.h"
#include "app/ProgramStart.h"
#include "platform/gui/AppScreen.h"
#include "app/SettingsForm.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhAboutForm.h"
#include "framework/controls/JAction.h"
#include "framework/core/JClasses.h"
#include "framework/core/JStartup.h"
#include "framework/ui/JFormUtils.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace GuiTest;

namespace {

// Most tests here start the program in a temporary folder and examine the result through the main
// form, its actions and the recorded message boxes. ProgramFixture installs the units, Start
// creates the main form, and TearDown destroys the form before it finalizes the units. The
// application tables are looked up in the current directory, so a test that needs them must call
// PutTable before Start. Modal forms and boxes go through the driver, which answers or records
// them in place of a user.
const QString DataDir = QStringLiteral(KELMO_DATA_DIR);

// State of an application table before a start: absent, copied from the data folder, or cut off in
// the middle of its XML.
enum class TTable { None, Shipped, Damaged };

// The program started in a folder of its own (the current directory), its units
// finished at the end.
class ProgramFixture : public Fixture {
protected:
  // The directory is switched before the units are installed and long before Start, so that
  // nothing picks up tables from the directory the test runner was started in.
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    OldDir = QDir::currentPath();
    QDir::setCurrent(Folder.path());
    InstallProgramUnits();
  }
  // The form goes first because it uses what the units provide, such as the pictures of AppModule.
  // The directory is restored last, before the member Folder is destroyed and removes the folder.
  void TearDown() override {
    Main.reset();
    FinalizeUnits();
    QDir::setCurrent(OldDir);
  }

  // An existing file is removed first, since QFile::copy does not overwrite and the same name is
  // used again with another kind in the table test. For None the removal is the whole job.
  void PutTable(const QString &Name, TTable Kind) {
    const QString Path = Folder.filePath(Name);
    QFile::remove(Path);
    if (Kind == TTable::Shipped) {
      ASSERT_TRUE(QFile::copy(DataDir + u'/' + Name, Path)) << Name.toStdString();
    } else if (Kind == TTable::Damaged) {
      QFile F(Path);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      // Ends with three elements still open, so the file exists and begins correctly but cannot be
      // parsed to its end.
      F.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    }
  }

  // Events posted during the start are handled before the test looks at the form. A start with
  // default options passes no connection and no file.
  void Start(const TProgramOptions &Options = {}) {
    Main = StartProgram(Options);
    QCoreApplication::processEvents();
  }

  // A missing action is a non-fatal failure and gives null, so callers test the result before they
  // use it.
  TAction *ActionNamed(const char *Name) const {
    auto *A = Main->findChild<TAction *>(QLatin1String(Name));
    EXPECT_NE(A, nullptr) << Name;
    return A;
  }

  // Declared first and therefore destroyed last, after the driver and the form.
  QTemporaryDir Folder;
  QString OldDir;
  // Collects message boxes in Boxes, counts modal forms in Forms, and runs Script on a form when
  // one is set.
  TDriverScope Driver;
  // Owned here so that a test can destroy the form itself and start again, as the table test does.
  std::unique_ptr<TMainFRMQX> Main;
};

} // namespace

// Compares the parsed options, or a part of the error text, for each argument list. The first
// argument is the program's own name and is not treated as an option.
TEST(ProgramOptions, ReadFromTheRawArguments) {
  struct TCase {
    // Expected is not looked at in rows with an error; it is left empty there.
    const char *Name;
    QStringList Arguments;
    TProgramOptions Expected;
    const char *Error; // a part of the error's text; nullptr: no error
  } const Cases[] = {
      {"none", {u"kelmo"_qs}, {}, nullptr},
      {"all three",
       {u"kelmo"_qs, u"--connections"_qs, u"/a/dbx.ini"_qs, u"--connection"_qs, u"Demo"_qs, u"--open"_qs, u"s.sqb"_qs},
       {u"/a/dbx.ini"_qs, u"Demo"_qs, u"s.sqb"_qs},
       nullptr},
      {"joined values and -linux in any case",
       {u"kelmo"_qs, u"-LiNuX"_qs, u"--connection=Demo 2"_qs, u"--open=a=b.sqb"_qs},
       {{}, u"Demo 2"_qs, u"a=b.sqb"_qs},
       nullptr},
      {"a value that looks like an option", {u"kelmo"_qs, u"--open"_qs, u"--connection"_qs}, {{}, {}, u"--connection"_qs},
       nullptr},
      {"unknown", {u"kelmo"_qs, u"--socket"_qs, u"s"_qs}, {}, "--socket"},
      {"a prefix of a known one", {u"kelmo"_qs, u"--conn"_qs, u"x"_qs}, {}, "--conn"},
      {"no value", {u"kelmo"_qs, u"--open"_qs}, {}, "--open"},
      {"empty value", {u"kelmo"_qs, u"--connection="_qs}, {}, "--connection"},
      {"a bare word", {u"kelmo"_qs, u"s.sqb"_qs}, {}, "s.sqb"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // For rows with an error the text must name the offending argument, so "--conn" has to be
    // rejected as itself and not completed to a longer option.
    if (C.Error) {
      try {
        ReadProgramOptions(C.Arguments);
        // Reached when no exception was thrown. It records the failure without throwing, so the
        // remaining rows still run.
        ADD_FAILURE() << "no error";
      } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().contains(QLatin1String(C.Error))) << E.what();
      }
      continue;
    }
    // A joined value is split at the first "=" alone: "--open=a=b.sqb" gives the file "a=b.sqb".
    // In the separate form the next argument is taken as it is, even if it is "--connection".
    const TProgramOptions O = ReadProgramOptions(C.Arguments);
    EXPECT_EQ(O.ConnectionsFile, C.Expected.ConnectionsFile);
    EXPECT_EQ(O.Connection, C.Expected.Connection);
    EXPECT_EQ(O.OpenFile, C.Expected.OpenFile);
  }
}

TEST_F(ProgramFixture, StartsTheUnitsTheTitleAndTheFiveFormsInOrder) {
  // Both tables are needed for the pictures checked further down; without them the program would
  // start but the icons would be missing.
  PutTable(u"cores.cds"_qs, TTable::Shipped);
  PutTable(u"Images.xml"_qs, TTable::Shipped);
  Start();
  // Two groups of units whose entries are compared as ordered lists. The other startup units are
  // checked just for having been initialized.
  const std::map<QString, QStringList> Expected = {
      {u"DataAccess"_qs, {u"SortAgent"_qs, u"JDBIntf"_qs, u"DBPersist"_qs, u"JSqlWork"_qs, u"JLayout"_qs, u"JDBRights"_qs}},
      {u"UIServices"_qs,
       {u"JGUITools"_qs, u"JDubleCalendar"_qs, u"JFormUtils"_qs, u"F_ProgressWizard"_qs, u"FolderHistory"_qs,
        u"JProfile"_qs, u"FR_Filters"_qs, u"JColor"_qs, u"E_Upodobania"_qs, u"JfrxClass"_qs,
        u"JDBReportModule"_qs, u"JDBFormUtils"_qs, u"JAppModule"_qs}}};
  int Slots = 0;
  for (const TStartupUnit &U : StartupUnits()) {
    EXPECT_TRUE(U.Initialized) << U.Name.toStdString();
    const auto It = Expected.find(U.Name);
    if (It == Expected.end())
      continue;
    // Counts the groups that were found. If one of the two names disappeared, the loop would skip
    // its comparison silently, and the count after the loop would catch that.
    ++Slots;
    QStringList Names;
    for (const TStartupEntry &E : U.Entries) {
      Names << E.Name;
      EXPECT_TRUE(E.Initialized) << E.Name.toStdString();
    }
    EXPECT_EQ(Names, It->second) << U.Name.toStdString();
  }
  EXPECT_EQ(Slots, 2);
  EXPECT_EQ(ApplicationTitle(), u"Kelmo Analiza danych 1.2"_qs);
  ASSERT_NE(AppModule, nullptr);
  EXPECT_GT(AppModule->GetImageList16()->Count(), 0);
  // Start must not have reported anything; a damaged table, for example, would have left a box
  // here.
  EXPECT_TRUE(Driver->Boxes.empty());

  // The main form first, then the forms the frame works with, in their order.
  EXPECT_TRUE(Main->isVisible());
  const TCellForms &Forms = Main->CellForms();
  // Follows the order of the class names below, so the two arrays have to be changed together.
  const std::vector<QObject *> Made = {Main.get(), Forms.Settings, Forms.Monitor, Forms.Preview, Forms.Chart};
  const char *Classes[] = {"TMainFRMQX", "TSettingsFRM", "TfmGridHelper", "TfmPreview", "TChartFRM"};
  for (size_t I = 0; I < Made.size(); ++I) {
    // Fatal, because the next line reads the class name through the pointer.
    ASSERT_NE(Made[I], nullptr) << Classes[I];
    EXPECT_STREQ(Made[I]->metaObject()->className(), Classes[I]);
  }
  // The explorer in the main panel holds the frame and its two dock hosts.
  TFCubeExplorer *Explorer = Main->Explorer();
  EXPECT_EQ(Explorer->objectName(), u"FCubeExplorer1"_qs);
  EXPECT_EQ(Explorer->parentWidget(), Main->PanelMain);
  // Explorer and main form must hand out the same frame object, not two frames of equal kind.
  EXPECT_EQ(Explorer->Frame(), Main->Frame());
  EXPECT_EQ(Main->Frame()->objectName(), u"FFRVorantisGrid1"_qs);
  EXPECT_EQ(Main->PanelMain->BorderWidth(), 1);
  // Tabs and edit actions carry the module's pictures.
  for (int I = 0; I < 3; ++I) {
    EXPECT_FALSE(Main->JvTabBar1->tabIcon(I).isNull()) << I;
  }
  for (const char *Name : {"XEditCopy1", "XEditCut1", "XEditPaste1", "Action_SaveCubeDataToFile"})
    if (TAction *A = ActionNamed(Name)) {
      // An index and a visible icon are checked apart: the index could be set while the image list
      // has no picture for it.
      EXPECT_GE(A->ImageIndex(), 0) << Name;
      EXPECT_FALSE(A->icon().isNull()) << Name;
    }
}

// "cores.cds" and "Images.xml" missing, shipped or damaged: the program starts every
// time; a damaged table is reported naming the file.
TEST_F(ProgramFixture, ApplicationTablesMissingOrDamaged) {
  // Module depends on cores.cds alone, while Pictures needs both tables: without Images.xml the
  // module exists but its image list is empty. Missing tables are accepted silently; damaged ones
  // produce one box.
  struct TCase {
    const char *Name;
    TTable Cores;
    TTable Images;
    bool Module;
    bool Pictures;
    const char *Reported; // the file named in the one report; nullptr: no report
  } const Cases[] = {
      {"both shipped", TTable::Shipped, TTable::Shipped, true, true, nullptr},
      {"no cores.cds", TTable::None, TTable::Shipped, false, false, nullptr},
      {"no Images.xml", TTable::Shipped, TTable::None, true, false, nullptr},
      {"damaged cores.cds", TTable::Damaged, TTable::Shipped, false, false, "cores.cds"},
      {"damaged Images.xml", TTable::Shipped, TTable::Damaged, true, false, "Images.xml"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    PutTable(u"cores.cds"_qs, C.Cores);
    PutTable(u"Images.xml"_qs, C.Images);
    // The driver lives through all rows of the table, so the box of an earlier row has to be
    // dropped before the next start.
    Driver->Boxes.clear();
    Start();
    EXPECT_EQ(AppModule != nullptr, C.Module);
    if (AppModule) {
      EXPECT_EQ(AppModule->GetImageList16()->Count() > 0, C.Pictures);
    }
    if (C.Reported) {
      ASSERT_EQ(Driver->Boxes.size(), 1u);
      const QString Text = Driver->Boxes[0].Text;
      // The report begins with the full path in the temporary folder, followed by a colon and a
      // space.
      EXPECT_TRUE(Text.startsWith(Folder.filePath(QLatin1String(C.Reported)) + u": "_qs)) << Text.toStdString();
      // The separator takes two characters, so being longer than the path plus four means at least
      // three characters of actual error text.
      EXPECT_GT(Text.size(), Folder.filePath(QLatin1String(C.Reported)).size() + 4) << "the error itself";
    } else {
      EXPECT_TRUE(Driver->Boxes.empty());
    }
    // The main form is there either way, its actions without pictures when the module is not.
    ASSERT_TRUE(Main && Main->isVisible());
    // Whatever is wrong with the tables, the action itself must exist; what changes is whether it
    // has an icon.
    if (TAction *A = ActionNamed("Action_ExportToPDF")) {
      EXPECT_EQ(A->icon().isNull(), !C.Pictures);
    }
    // Repeats the order of TearDown so that the next row begins with finalized units. TearDown
    // runs once more after the last row and finds no form left.
    Main.reset();
    FinalizeUnits();
  }
}

TEST_F(ProgramFixture, ActionsTheirCaptionsKeysAndReadyStates) {
  PutTable(u"cores.cds"_qs, TTable::Shipped);
  PutTable(u"Images.xml"_qs, TTable::Shipped);
  Start();
  // Ready marks the actions that need an open statement. They are the ones the update pass must
  // turn off here, since the program was started without one.
  struct TCase {
    const char *Name;
    const char *Caption;
    const char *Key;
    bool Ready;
  } const Cases[] = {
      {"ActionOpenSQB", "Otwórz", "OPEN", false},
      {"Action_PropsSQB", "Właściwości", "PROPS", false},
      {"Action_UpdateFactTable", "Odśwież", "REFRESH_EXPL", false},
      {"Action_SaveCubeDataToFile", "Zachowaj dane kostki do pliku", "TOOLBTN_PROFILESAVE", true},
      {"Action_LoadCubeDataFromFile", "Pobierz dane kostki z pliku", "TOOLBTN_PROFILEWRITE", true},
      {"Action_CloseCube", "Zamknij kostkę (tabelę przestawną)", "", true},
      {"Action_SaveGridDataToFile", "Zapisz dane tabeli do pliku", "TOOLBTN_PROFILESAVE", true},
      {"Action_LoadGridDataFromFile", "Pobierz dane tabeli z pliku", "TOOLBTN_PROFILEWRITE", true},
      {"Action_SaveGridStateToFile", "Zapisz stan tabeli do pliku", "TOOLBTN_PROFILESAVE", true},
      {"Action_LoadGridStateFromFile", "Pobierz stan tabeli z pliku", "TOOLBTN_PROFILEWRITE", true},
      {"Action_GridHelper", "Monitor wartości celek", "TOOLBTN_LOG", true},
      {"Action_Settings", "Ustawienia wizualne tabeli", "TOOLBTN_EDIT", true},
      {"Action_ExportToMSExcelFile", "Plik XLS", "EXPORT", true},
      {"Action_ExportToMSExcelFileUsingOLE", "... z użyciem OLE", "EXPORT", true},
      {"Action_ExportToSimpleHTMLReport", "Prosty raport HTML", "EXPORT", true},
      {"Action_ExportToAdvancedHTMLReport", "Zaawansowany raport HTML", "EXPORT", true},
      {"Action_ExportToXMLForMSOffice", "XML dla MS Office", "EXPORT", true},
      {"Action_ExportToXMLForAnalysis", "XML do analiz", "EXPORT", true},
      {"Action_ExportToRTF", "Do pliku RTF", "EXPORT", true},
      {"Action_ExportToMetaFile", "Do pliku WMF", "EXPORT", true},
      {"Action_ExportToPDF", "Do pliku PDF", "EXPORT", true},
      {"Action_ExportToDirectPrintCanvas", "Bezpośrednio na drukarkę", "EXPORT", true},
      {"ActionShowPivot", "Pokaż panel pivota", "PANEL_LEFT", true},
      {"Action_GridCube_ShowAbsentTuples", "Pokazuj brakujące celki", "", false},
      {"ActionShowDockView", "Pokaż View", "", false},
      {"ActionShowDockEdit", "Pokaż Edit", "", false},
      {"Action_Exit", "Zamknij", "", false},
      {"XEditCopy1", "&Kopiuj", "COPY", false},
      {"XEditCut1", "Wy&tnij", "CUT", false},
      {"XEditPaste1", "Wkl&ej", "PASTE", false},
  };
  // Every action of the list is in the table, once.
  ASSERT_EQ(Main->AL->ActionCount(), int(std::size(Cases)));
  // No statement: the update pass turns every ready action off.
  for (const TCase &C : Cases)
    if (TAction *A = ActionNamed(C.Name))
      A->SetEnabled(true);
  // The actions were switched on just before this, so one found disabled afterwards was disabled
  // by this pass and not by its initial state.
  TActionList::UpdateAllActionLists();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TAction *A = ActionNamed(C.Name);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->ActionList(), Main->AL);
    EXPECT_EQ(A->Caption(), QString::fromUtf8(C.Caption));
    // The picture's key is kept as a dynamic property of the action; an empty string in the table
    // stands for an action without a picture.
    EXPECT_EQ(A->property("Img_Id").toString(), QLatin1String(C.Key));
    if (C.Ready) {
      EXPECT_FALSE(A->Enabled());
    } else if (!QByteArray(C.Name).startsWith("XEdit")) {
      // The three edit actions are left out: the test makes no claim about whether they are
      // enabled after the pass.
      EXPECT_TRUE(A->Enabled());
    }
    if (*C.Key) {
      // The index is looked up again by key in the module, so the test does not depend on the
      // order of pictures in the image list.
      EXPECT_EQ(A->ImageIndex(), AppModule->GetImageIndex(0, QLatin1String(C.Key)));
    }
  }
  EXPECT_EQ(ActionNamed("Action_UpdateFactTable")->ShortCut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(ActionNamed("Action_GridCube_ShowAbsentTuples")->Hint(),
            u"Pokazuj celki gdy brak danych (wiesze/kolumny)"_qs);
  // The popup menu of the export button repeats the export entries.
  QStringList Popup;
  // Held in a std::function because the lambda calls itself for submenus. Separators are skipped,
  // and a submenu contributes its entries but not its own name.
  const std::function<void(QMenu *)> Walk = [&](QMenu *M) {
    for (QAction *A : M->actions())
      if (A->menu())
        Walk(A->menu());
      else if (!A->isSeparator())
        Popup << A->objectName();
  };
  Walk(Main->PopupMenuExport);
  // The order is that of the menu and differs from the action table: direct printing comes before
  // PDF here.
  EXPECT_EQ(Popup, (QStringList{u"Action_ExportToMSExcelFile"_qs, u"Action_ExportToMSExcelFileUsingOLE"_qs,
                                u"Action_ExportToSimpleHTMLReport"_qs, u"Action_ExportToAdvancedHTMLReport"_qs,
                                u"Action_ExportToXMLForMSOffice"_qs, u"Action_ExportToXMLForAnalysis"_qs,
                                u"Action_ExportToRTF"_qs, u"Action_ExportToMetaFile"_qs,
                                u"Action_ExportToDirectPrintCanvas"_qs, u"Action_ExportToPDF"_qs}));
  EXPECT_EQ(Main->ToolButtonExport->menu(), Main->PopupMenuExport);
}

// The third tab asks for the connection and never stays selected.
TEST_F(ProgramFixture, TheConnectionTabGivesTheTabBeforeItBack) {
  Start();
  // Going from 1 to 0 makes the second pass a real tab change too; starting it on the tab that is
  // already current would emit no signal.
  for (int From : {1, 0}) {
    SCOPED_TRACE(From);
    Main->JvTabBar1->setCurrentIndex(From);
    // The page control is checked if the frame has one; the tab bar itself is checked in either
    // case.
    if (TPageControl *PC = Main->Frame()->PC) {
      EXPECT_EQ(PC->ActivePageIndex(), From);
    }
    // Selecting the third tab has to be rolled back within this call, since the index is read
    // directly afterwards without handling events.
    Main->JvTabBar1->setCurrentIndex(2);
    EXPECT_EQ(Main->JvTabBar1->currentIndex(), From);
    if (TPageControl *PC = Main->Frame()->PC) {
      EXPECT_EQ(PC->ActivePageIndex(), From);
    }
  }
}

TEST_F(ProgramFixture, TheExplorerKeepsTheDockPanelsInItsChannel) {
  Start();
  TFCubeExplorer *Explorer = Main->Explorer();
  // Fatal, because both hosts are dereferenced throughout the rest of the test.
  ASSERT_NE(Explorer->DockView(), nullptr);
  ASSERT_NE(Explorer->DockEdit(), nullptr);
  EXPECT_EQ(Explorer->DockView()->objectName(), u"FDockView"_qs);
  EXPECT_EQ(Explorer->DockView()->windowTitle(), u"Widok"_qs);
  EXPECT_EQ(Explorer->DockEdit()->objectName(), u"FDockEdit"_qs);
  EXPECT_EQ(Explorer->DockEdit()->windowTitle(), u"Edycja"_qs);
  if (Main->Frame()->PanelDockView) {
    // The frame's panels must have been moved into the hosts, at whatever depth, and not merely be
    // linked to them.
    EXPECT_TRUE(Explorer->DockView()->isAncestorOf(Main->Frame()->PanelDockView));
    EXPECT_TRUE(Explorer->DockEdit()->isAncestorOf(Main->Frame()->PanelDockEdit));
  }
  // Attached again: nothing new.
  Explorer->AttachFrame(Main->Frame());
  // One host for view and one for edit. A second attach that created new hosts would give four.
  EXPECT_EQ(Explorer->findChildren<TFDockPersist *>().size(), 2);

  // Auto-hidden: in the channel, out of sight.
  EXPECT_TRUE(Explorer->IsDockViewShown());
  // "Shown" means that the host takes part in the explorer, not that it can be seen: both are
  // shown here while their widgets are invisible.
  EXPECT_TRUE(Explorer->IsDockEditShown());
  EXPECT_FALSE(Explorer->DockView()->isVisible());
  EXPECT_TRUE(Explorer->ChannelView()->isVisible());
  TAction *ShowView = ActionNamed("ActionShowDockView");
  // Checked is refreshed by the update pass, so it has to run before the state of the action is
  // read, here and after each Execute below.
  TActionList::UpdateAllActionLists();
  EXPECT_TRUE(ShowView->Checked());

  // The channel's button shows the host until another control of the window takes the focus.
  Explorer->ChannelView()->trigger();
  EXPECT_TRUE(Explorer->DockView()->isVisible());
  EXPECT_FALSE(Explorer->DockEdit()->isVisible());
  Main->JvTabBar1->setFocus();
  Main->activateWindow();
  QCoreApplication::processEvents();
  // Whether the window really gets the focus depends on the platform, so the hiding is checked
  // just when the tab bar did receive it.
  if (QApplication::focusWidget() == Main->JvTabBar1) {
    EXPECT_FALSE(Explorer->DockView()->isVisible());
  }

  // The action takes the host out of the explorer and puts it back.
  ShowView->Execute();
  TActionList::UpdateAllActionLists();
  EXPECT_FALSE(Explorer->IsDockViewShown());
  EXPECT_FALSE(Explorer->ChannelView()->isVisible());
  EXPECT_FALSE(ShowView->Checked());
  // Taking out the view host must leave the edit host where it was.
  EXPECT_TRUE(Explorer->IsDockEditShown());
  ShowView->Execute();
  TActionList::UpdateAllActionLists();
  EXPECT_TRUE(Explorer->IsDockViewShown());
  EXPECT_TRUE(ShowView->Checked());
  // One out at a time: the other goes back; both shown share the edge as tabs.
  Explorer->PopOut(Explorer->DockView());
  Explorer->PopOut(Explorer->DockEdit());
  EXPECT_TRUE(Explorer->DockEdit()->isVisible());
  EXPECT_FALSE(Explorer->DockView()->isVisible());
  // Shows the widget directly, past PopOut, which would have sent the other host back; this way
  // both are visible together.
  Explorer->DockView()->show();
  // Qt returns the other members of the tab group and not the widget asked about, so a group of
  // two gives one entry.
  EXPECT_EQ(Explorer->tabifiedDockWidgets(Explorer->DockView()), QList<QDockWidget *>{Explorer->DockEdit()});
  EXPECT_EQ(Explorer->dockWidgetArea(Explorer->DockView()), Qt::LeftDockWidgetArea);
}

TEST_F(ProgramFixture, AboutBoxAndAFailingHandlerShownWhileTheProgramGoesOn) {
  Start();
  QString Big, Small;
  // Has to be set before the trigger, because the about box is modal and the call does not return
  // until the script has given it a result.
  Driver->Script = [&](TForm &Form) {
    auto *Box = qobject_cast<TAboutFRM *>(&Form);
    // A failure here returns from the lambda alone, not from the test, and leaves the form without
    // the result set below.
    ASSERT_NE(Box, nullptr);
    // The texts are copied out, since the labels may no longer exist once the box has closed.
    Big = Box->lblBig->text();
    Small = Box->lblSmall->text();
    Form.SetModalResult(mrOk);
  };
  Main->MenuItemAbout->trigger();
  EXPECT_EQ(Driver->Forms, 1);
  EXPECT_EQ(Big, u"Vorantis demo"_qs);
  // The version is asked from a fresh engine object, so the test needs no change when the version
  // does.
  EXPECT_EQ(Small, u"version "_qs + TVorantis().GetVersionText());
  EXPECT_FALSE(TVorantis().GetVersionText().isEmpty());

  // A registry document that cannot be read: the error is shown naming the file.
  QFile F(Folder.filePath(u"DBXConnections.xml"_qs));
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("<DBXConnections><Connection");
  // Closed explicitly so that the content is on disk before the menu handler opens the file; the
  // file object itself lives on to the end of the test.
  F.close();
  Driver->Boxes.clear();
  // The registry is read when the item is triggered, so a file damaged after the start still takes
  // effect. The error has to end in a box and must not leave the handler.
  Main->MenuItemXxxx->trigger();
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_TRUE(Driver->Boxes[0].Text.contains(u"DBXConnections.xml"_qs)) << Driver->Boxes[0].Text.toStdString();
  EXPECT_EQ(Driver->Boxes[0].Icon, TBoxIcon::Error);
  EXPECT_TRUE(Main->isVisible());
  // Without the installation's client server, "yyyy" reads the registry and expands nothing.
  QFile::remove(F.fileName());
  Driver->Boxes.clear();
  Main->MenuItemYyyy->trigger();
  EXPECT_TRUE(Driver->Boxes.empty());
}
