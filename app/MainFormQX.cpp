/*
 * Builds the main window around a frame that holds the pivot grid, its cube and a servant for
 * opening and saving files, and turns the user's commands into calls on that frame. The actions
 * are made first, then the menus and tool bar that share them, then the frame, whose servant lends
 * some of the actions its handlers and settings. Handlers therefore look the frame up when they
 * run, and update handlers ask it whether a statement is ready or a cube is open. Showing the
 * window settles the connection and then opens the start file, if one was given.
 */
#include "app/MainFormQX.h"

#include "app/CellTools.h"
#include "app/ChartForm.h"
#include "app/F_CubeExplorer.h"
#include "app/GridHelper.h"
#include "app/JmDBConnAdmin.h"
#include "app/Preview.h"
#include "app/SettingsForm.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhAboutForm.h"
#include "cube/grid/xhVisualSettings.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JClasses.h"
#include "framework/core/JSysInfo.h"
#include "framework/ui/JmAppUtils.h"
#include "platform/data/DataSet.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/Align.h"
#include "platform/gui/Button.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// An exception leaving a handler goes to the application's handler (a message box);
// the program goes on.
TNotifyEvent Guarded(TNotifyEvent Handler) {
  // Returned as it is, an empty event still tests as unassigned. Wrapped, it would look assigned
  // and fail when called.
  if (!Handler)
    return Handler;
  return [Handler = std::move(Handler)](TObject *Sender) {
    try {
      Handler(Sender);
    } catch (...) {
      // Called inside the catch block because it gets no argument: the exception must still be the
      // current one. Nothing may travel on from here, since Qt does not support exceptions passing
      // through its signal and event code.
      ApplicationHandleException();
    }
  };
}

// The button runs the action and follows its caption, hint and states.
void BindButton(QAbstractButton *Button, TAction *Action) {
  // A button or an action that is not there is skipped, so callers can pass the frame's buttons
  // without testing them first.
  if (!Button || !Action)
    return;
  // Holds plain pointers to both objects. That works because each connection below has one of them
  // as sender and the other as context, so Qt drops both connections as soon as either object is
  // destroyed.
  const auto Follow = [Button, Action] {
    Button->setText(Action->Caption());
    Button->setToolTip(GetShortHint(Action->Hint()));
    Button->setEnabled(Action->Enabled());
    Button->setVisible(Action->Visible());
  };
  // The changed signal reports later changes only; this call gives the button its first caption,
  // hint and states.
  Follow();
  QObject::connect(Action, &QAction::changed, Button, Follow);
  QObject::connect(Button, &QAbstractButton::clicked, Action, [Action] { Action->Execute(); });
}

} // namespace

// The order of the steps matters: the auxiliary forms must exist before the frame that receives
// them, the frame before the servant's actions can be copied, and the image indexes before the
// icons are drawn.
TMainFRMQX::TMainFRMQX(QWidget *Owner) : QMainWindow(Owner) {
  // 1. The form itself.
  setObjectName(QStringLiteral("MainFRMQX"));
  setWindowTitle(QStringLiteral("Kelmo - prezentacja tabeli przestawnej"));
  resize(1280, 800);
  PanelMain = new TPanel(this);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  PanelMain->SetBevelOuter(bvNone);
  setCentralWidget(PanelMain);
  PanelTools = new TPanel(PanelMain);
  PanelTools->setObjectName(QStringLiteral("PanelTools"));
  PanelTools->SetBevelOuter(bvNone);
  PanelTools->resize(PanelTools->width(), 28);
  SetAlign(PanelTools, alTop);
  statusBar()->setObjectName(QStringLiteral("SB"));
  // The menus and the tool bar insert the action pointers, and the export button takes the popup
  // menu made by CreateMenus, so these three calls must stay in this order.
  CreateActions();
  CreateMenus();
  CreateTools();

  // The auxiliary forms, the application's, in their order; the frame works with them.
  FForms.Settings = new TSettingsFRM();
  FForms.Monitor = new TfmGridHelper();
  FForms.Preview = new TfmPreview();
  FForms.Chart = new TChartFRM();

  // 2. The explorer in the main panel.
  FCubeExplorer1 = new TFCubeExplorer(this);
  FCubeExplorer1->EmbedIn(PanelMain);

  // 3. The frame; it writes this form's caption and fills the recent-file menu.
  FFRVorantisGrid1 = new TFRVRGrid(this, FForms);
  FFRVorantisGrid1->setObjectName(QStringLiteral("FFRVorantisGrid1"));
  SetAlign(FFRVorantisGrid1, alClient);
  FFRVorantisGrid1->SetCaptionTarget(this);
  // The row labels show whole on the first screen: their columns widen to them.
  if (FFRVorantisGrid1->Grid)
    FFRVorantisGrid1->Grid->InternalGrid()->SetFitLabelColumns(true);
  if (TSQBEditorServant *Servant = FFRVorantisGrid1->Servant())
    Servant->RecentFiles()->SetRecentMenu(MenuItemReopen);
  // The frame's dimension and summary actions lead the view menu.
  const QList<QAction *> FrameActions = {FFRVorantisGrid1->Action_DimEdit, FFRVorantisGrid1->Action_Summaries};
  // Both actions or neither: the separator's place below counts on exactly two new entries at the
  // front.
  if (!FrameActions.contains(nullptr)) {
    // The entries go in before the present first one. Afterwards they are at 0 and 1 and the
    // former first entry, ActionShowPivot, is at 2, so the separator inserted before index 2
    // divides the two groups.
    MenuView->insertActions(MenuView->actions().value(0), FrameActions);
    MenuView->insertSeparator(MenuView->actions().value(2));
  }

  // 4. The main panel's border; the edit actions' image keys.
  PanelMain->SetBorderWidth(1);
  // These three do not come from Make, so the key it would hand over is set here, under the
  // property name that the loop in step 7 reads.
  for (auto [Action, Key] : {std::pair{XEditCopy1, "COPY"}, {XEditCut1, "CUT"}, {XEditPaste1, "PASTE"}})
    Action->setProperty("Img_Id", QString::fromLatin1(Key));

  // 5. The application cores decide captions and states of the actions tied to them.
  if (AppModule)
    AppModule->ApplyCoresToActionList(AL);

  // 6. The servant's file actions: open, properties and refresh copied (their own
  // captions and handlers replace the form's), save and save-as used as they are.
  if (TSQBEditorServant *Servant = FFRVorantisGrid1->Servant()) {
    TEditorServant::CopyDialogSettings(Servant->OpenAction(), ActionOpenSQB);
    // The copy has just replaced the handler, so the guard has to be put on after it.
    ActionOpenSQB->OnAccept = Guarded(ActionOpenSQB->OnAccept);
    CopyActionProps(Servant->PropertiesAction(), Action_PropsSQB);
    CopyActionProps(Servant->RefreshAction(), Action_UpdateFactTable);
    // The guard Make put on the form's own handlers went with them when the servant's were copied,
    // so the copies are wrapped again. The cast gives the list a single element type.
    for (TAction *A : {static_cast<TAction *>(ActionOpenSQB), Action_PropsSQB, Action_UpdateFactTable})
      A->OnExecute = Guarded(A->OnExecute);
    ToolButtonSave->setDefaultAction(Servant->SaveAction());
    ToolButtonSaveAs->setDefaultAction(Servant->SaveAsAction());
    // ApplyActionIcons goes through AL, and these two actions are not added to it here, so they
    // get their icons on their own. A negative index means no image.
    if (AppModule)
      for (TAction *A : {Servant->SaveAction(), static_cast<TAction *>(Servant->SaveAsAction())})
        if (A->ImageIndex() >= 0)
          A->setIcon(QIcon(AppModule->GetImageList16()->Image(A->ImageIndex())));
  }

  // 7. Images from the module's 16-pixel list.
  if (AppModule) {
    TImageList *Images = AppModule->GetImageList16();
    int I = 0;
    // The keys stand in the order in which CreateTools adds the tabs; a tab moved there needs its
    // key moved here.
    for (const char *Key : {"KOSTKA", "TOOLBTN_OLAP", "SERVER"})
      JvTabBar1->setTabIcon(I++, QIcon(Images->Image(AppModule->GetImageIndex(0, QString::fromLatin1(Key)))));
    ToolButtonExport->setIcon(QIcon(Images->Image(AppModule->GetImageIndex(0, QStringLiteral("Export")))));
    for (auto [Action, Key] : {std::pair{XEditCopy1, "COPY"}, {XEditCut1, "CUT"}, {XEditPaste1, "PASTE"}})
      Action->SetImageIndex(AppModule->GetImageIndex(0, QString::fromLatin1(Key)));
    // Fills gaps only: an action that already has an index, from step 5 or from the lines above,
    // keeps it, and one without a key stays without an image.
    for (int I = 0; I < AL->ActionCount(); ++I) {
      TAction *Action = AL->Actions(I);
      const QString Key = Action->property("Img_Id").toString();
      if (Action->ImageIndex() < 0 && !Key.isEmpty())
        Action->SetImageIndex(AppModule->GetImageIndex(0, Key));
    }
    ApplyActionIcons();
    // The icons widen the tabs: the bar takes their width again, so the last tab shows whole.
    FitTabBar();
  }

  // 8. The frame's dock-panel buttons run the form's actions.
  BindButton(FFRVorantisGrid1->BtnView1, Action_Settings);
  BindButton(FFRVorantisGrid1->BtnView2, Action_GridHelper);
  BindButton(FFRVorantisGrid1->BtnView3, ActionShowPivot);
  BindButton(FFRVorantisGrid1->BtnView4, Action_UpdateFactTable);
  BindButton(FFRVorantisGrid1->BtnEdit1, Action_PropsSQB);
}

// Runs before the QWidget base destroys the remaining children, so the order of deletion is fixed
// here and not by the order in which the children were created.
TMainFRMQX::~TMainFRMQX() {
  // The frame works with the auxiliary forms: it goes first.
  delete FFRVorantisGrid1;
  // These forms were created without an owner argument, so they are deleted by hand.
  delete FForms.Chart;
  delete FForms.Preview;
  delete FForms.Monitor;
  delete FForms.Settings;
}

// Creates the actions and puts them in AL, the list that later steps walk for captions, states and
// icons. Add names and registers an action of whatever class; Make builds the usual kind on top of
// it. A table supplies the actions that do no more than call one method of the frame.
void TMainFRMQX::CreateActions() {
  AL = new TActionList(this);
  AL->setObjectName(QStringLiteral("AL"));
  const auto Add = [this](TAction *A, const char *Name, const QString &Caption) {
    A->setObjectName(QString::fromLatin1(Name));
    A->SetCaption(Caption);
    AL->AddAction(A);
    return A;
  };
  // Makes an action whose handler is guarded. Ready ties its enabled state to CheckSQBIsReady; a
  // caller that needs another rule assigns OnUpdate again after Make returns, as the table loop
  // and ActionShowPivot do.
  const auto Make = [this, &Add](const char *Name, const QString &Caption, const char *Key,
                                 std::function<void()> Does, bool Ready) {
    auto *A = new TActionCore(this);
    Add(A, Name, Caption);
    A->SetImg_Id(QString::fromLatin1(Key));
    A->OnExecute = Guarded([Does = std::move(Does)](TObject *) { Does(); });
    if (Ready)
      A->OnUpdate = [this](TObject *Sender) { CheckSQBIsReady(Sender); };
    return A;
  };
  // Reads the member at the time of the call. The frame is created after CreateActions has ended,
  // so a pointer copied here would not be the frame.
  const auto Frame = [this] { return FFRVorantisGrid1; };
  // Gives null while there is no frame or no grid, and its callers test for that.
  const auto Settings = [this]() -> TVisualSettings * {
    return FFRVorantisGrid1 && FFRVorantisGrid1->Grid ? FFRVorantisGrid1->Grid->VisualSettings() : nullptr;
  };

  ActionOpenSQB = new TFileOpenAction(this);
  Add(ActionOpenSQB, "ActionOpenSQB", QStringLiteral("Otwórz"));
  ActionOpenSQB->setProperty("Img_Id", QStringLiteral("OPEN"));
  // Its dialog is its work: it needs no handler to stay enabled.
  ActionOpenSQB->SetDisableIfNoHandler(false);
  // This handler and the next are empty because step 6 of the constructor copies the servant's
  // actions over both.
  Action_PropsSQB = Make("Action_PropsSQB", QStringLiteral("Właściwości"), "PROPS", [] {}, false);
  Action_UpdateFactTable = Make("Action_UpdateFactTable", QStringLiteral("Odśwież"), "REFRESH_EXPL", [] {}, false);
  Action_UpdateFactTable->SetShortCut(QKeySequence(Qt::Key_F5));

  // Needs: what the action works on; the saves, the exports, the print and the close
  // do nothing without an open cube, so they are disabled without one.
  enum class TNeeds { Statement, Cube };
  // One row for each action: the member that receives it, its object name, caption and image key,
  // the frame's method it calls, and what must be there for it to be enabled. A row that leaves
  // out the last value gets Cube.
  struct TFrameAction {
    TAction **Field;
    const char *Name;
    const char *Caption;
    const char *Key;
    void (TFRVRGrid::*Does)();
    TNeeds Needs = TNeeds::Cube;
  };
  // The three loading rows say Statement, so they can be used before a cube is open.
  const TFrameAction FrameActions[] = {
      {&Action_SaveCubeDataToFile, "Action_SaveCubeDataToFile", "Zachowaj dane kostki do pliku",
       "TOOLBTN_PROFILESAVE", &TFRVRGrid::SaveCubeToFile},
      {&Action_LoadCubeDataFromFile, "Action_LoadCubeDataFromFile", "Pobierz dane kostki z pliku",
       "TOOLBTN_PROFILEWRITE", &TFRVRGrid::LoadProtectedCube, TNeeds::Statement},
      {&Action_CloseCube, "Action_CloseCube", "Zamknij kostkę (tabelę przestawną)", "", &TFRVRGrid::CloseCube},
      {&Action_SaveGridDataToFile, "Action_SaveGridDataToFile", "Zapisz dane tabeli do pliku", "TOOLBTN_PROFILESAVE",
       &TFRVRGrid::SaveGridToFile},
      {&Action_LoadGridDataFromFile, "Action_LoadGridDataFromFile", "Pobierz dane tabeli z pliku",
       "TOOLBTN_PROFILEWRITE", &TFRVRGrid::LoadGridFromFile, TNeeds::Statement},
      {&Action_SaveGridStateToFile, "Action_SaveGridStateToFile", "Zapisz stan tabeli do pliku", "TOOLBTN_PROFILESAVE",
       &TFRVRGrid::SaveGridState},
      {&Action_LoadGridStateFromFile, "Action_LoadGridStateFromFile", "Pobierz stan tabeli z pliku",
       "TOOLBTN_PROFILEWRITE", &TFRVRGrid::LoadGridState, TNeeds::Statement},
      {&Action_ExportToMSExcelFile, "Action_ExportToMSExcelFile", "Plik XLS", "EXPORT", &TFRVRGrid::ExportToXLS},
      {&Action_ExportToMSExcelFileUsingOLE, "Action_ExportToMSExcelFileUsingOLE", "... z użyciem OLE", "EXPORT",
       &TFRVRGrid::ExportToExcel},
      {&Action_ExportToSimpleHTMLReport, "Action_ExportToSimpleHTMLReport", "Prosty raport HTML", "EXPORT",
       &TFRVRGrid::ExportToSimpleHTML},
      {&Action_ExportToAdvancedHTMLReport, "Action_ExportToAdvancedHTMLReport", "Zaawansowany raport HTML", "EXPORT",
       &TFRVRGrid::ExportToAdvancedHTML},
      {&Action_ExportToXMLForMSOffice, "Action_ExportToXMLForMSOffice", "XML dla MS Office", "EXPORT",
       &TFRVRGrid::ExportToXMLSpreadsheet},
      {&Action_ExportToXMLForAnalysis, "Action_ExportToXMLForAnalysis", "XML do analiz", "EXPORT",
       &TFRVRGrid::ExportToXMLAnalysis},
      {&Action_ExportToRTF, "Action_ExportToRTF", "Do pliku RTF", "EXPORT", &TFRVRGrid::ExportToRTF},
      {&Action_ExportToMetaFile, "Action_ExportToMetaFile", "Do pliku WMF", "EXPORT", &TFRVRGrid::ExportToMetafile},
      {&Action_ExportToPDF, "Action_ExportToPDF", "Do pliku PDF", "EXPORT", &TFRVRGrid::ExportToPDF},
      {&Action_ExportToDirectPrintCanvas, "Action_ExportToDirectPrintCanvas", "Bezpośrednio na drukarkę", "EXPORT",
       &TFRVRGrid::PrintGrid},
  };
  // The method pointer is copied into the handler. A reference to the row would dangle, because
  // the table is a local array and the actions outlive it. Captions are read as UTF-8 for their
  // Polish letters.
  for (const TFrameAction &F : FrameActions) {
    *F.Field = Make(F.Name, QString::fromUtf8(F.Caption), F.Key, [Frame, Does = F.Does] { (Frame()->*Does)(); }, true);
    // Replaces the update handler Make has just set. Nothing is lost, as CheckCubeIsOpen tests the
    // statement too.
    if (F.Needs == TNeeds::Cube)
      (*F.Field)->OnUpdate = [this](TObject *Sender) { CheckCubeIsOpen(Sender); };
  }

  // The frame may have no cell tools yet; the command then does nothing. The same holds for the
  // settings action below.
  Action_GridHelper = Make("Action_GridHelper", QStringLiteral("Monitor wartości celek"), "TOOLBTN_LOG", [Frame] {
    if (TCellTools *Tools = Frame()->CellTools())
      Tools->ShowCellMonitor();
  }, true);
  Action_Settings = Make("Action_Settings", QStringLiteral("Ustawienia wizualne tabeli"), "TOOLBTN_EDIT", [Frame] {
    if (TCellTools *Tools = Frame()->CellTools())
      Tools->ShowVisualSettings();
  }, true);

  ActionShowPivot = Make("ActionShowPivot", QStringLiteral("Pokaż panel pivota"), "PANEL_LEFT", [Settings] {
    if (TVisualSettings *V = Settings())
      V->SetPivotVisible(!V->PivotVisible());
  }, true);
  // This takes the place of the update handler from Make, so it has to call CheckSQBIsReady
  // itself. The mark is then read from the grid's settings and is off when there are none.
  ActionShowPivot->OnUpdate = [this, Settings](TObject *Sender) {
    CheckSQBIsReady(Sender);
    const TVisualSettings *V = Settings();
    ActionShowPivot->SetChecked(V && V->PivotVisible());
  };
  Action_GridCube_ShowAbsentTuples =
      Make("Action_GridCube_ShowAbsentTuples", QStringLiteral("Pokazuj brakujące celki"), "", [this, Settings] {
        if (TVisualSettings *V = Settings()) {
          // Checking the entry flips its state before the handler runs.
          V->SetShowAbsentTuples(!V->ShowAbsentTuples());
          // The mark is set from the settings once more, so it shows the value they really hold
          // and not the flip made by the click.
          Action_GridCube_ShowAbsentTuples->SetChecked(V->ShowAbsentTuples());
        }
      }, false);
  Action_GridCube_ShowAbsentTuples->SetHint(QStringLiteral("Pokazuj celki gdy brak danych (wiesze/kolumny)"));
  Action_GridCube_ShowAbsentTuples->setCheckable(true);
  // Keeps the mark right when the setting changes by another way, such as loading a grid state or
  // opening another cube; without a grid it is cleared.
  Action_GridCube_ShowAbsentTuples->OnUpdate = [this, Settings](TObject *) {
    const TVisualSettings *V = Settings();
    Action_GridCube_ShowAbsentTuples->SetChecked(V && V->ShowAbsentTuples());
  };
  ActionShowDockView = Make("ActionShowDockView", QStringLiteral("Pokaż View"), "", [this] {
    FCubeExplorer1->ShowDockView(!FCubeExplorer1->IsDockViewShown());
  }, false);
  ActionShowDockView->setCheckable(true);
  // Read back from the explorer at each update, so a panel shown or hidden by other means does not
  // leave a wrong mark. ActionShowDockEdit works the same way.
  ActionShowDockView->OnUpdate = [this](TObject *) { ActionShowDockView->SetChecked(FCubeExplorer1->IsDockViewShown()); };
  ActionShowDockEdit = Make("ActionShowDockEdit", QStringLiteral("Pokaż Edit"), "", [this] {
    FCubeExplorer1->ShowDockEdit(!FCubeExplorer1->IsDockEditShown());
  }, false);
  ActionShowDockEdit->setCheckable(true);
  ActionShowDockEdit->OnUpdate = [this](TObject *) { ActionShowDockEdit->SetChecked(FCubeExplorer1->IsDockEditShown()); };
  Action_Exit = Make("Action_Exit", QStringLiteral("Zamknij"), "", [this] { close(); }, false);

  XEditCopy1 = Add(new TXEditCopy(this), "XEditCopy1", QStringLiteral("&Kopiuj"));
  XEditCut1 = Add(new TXEditCut(this), "XEditCut1", QStringLiteral("Wy&tnij"));
  XEditPaste1 = Add(new TXEditPaste(this), "XEditPaste1", QStringLiteral("Wkl&ej"));
}

// Needs the actions from CreateActions. The menus, the tool bar and the export popup hold the same
// action objects, so a state set once shows in all of them.
void TMainFRMQX::CreateMenus() {
  QMenuBar *Bar = menuBar();
  MenuFile = Bar->addMenu(QStringLiteral("Plik"));
  MenuFile->addAction(ActionOpenSQB);
  // The recent files exist twice: as an item tree under MenuItemReopen, which is handed to the
  // servant's recent-file list in the constructor, and as the visible MenuReopen, which
  // RebuildReopenMenu makes from that tree.
  ReopenItems = new TPopupMenu(this);
  MenuItemReopen = ReopenItems->Items();
  MenuItemReopen->SetCaption(QStringLiteral("Otwórz ..."));
  MenuReopen = MenuFile->addMenu(QStringLiteral("Otwórz ..."));
  MenuReopen->setObjectName(QStringLiteral("MenuItemReopen"));
  // Rebuilding just before the menu opens is enough to show the current files, so changes in the
  // list need no signal of their own.
  connect(MenuFile, &QMenu::aboutToShow, this, &TMainFRMQX::RebuildReopenMenu);
  MenuFile->addAction(Action_UpdateFactTable);
  MenuFile->addAction(Action_PropsSQB);
  MenuFile->addSeparator();
  MenuFile->addActions({Action_SaveCubeDataToFile, Action_LoadCubeDataFromFile, Action_CloseCube});
  MenuFile->addSeparator();
  MenuFile->addAction(Action_Exit);

  MenuEdit = Bar->addMenu(QStringLiteral("Edytuj"));
  MenuEdit->addActions({XEditCopy1, XEditCut1, XEditPaste1});
  MenuEdit->addSeparator();
  MenuEdit->addAction(Action_Settings);

  MenuView = Bar->addMenu(QStringLiteral("Widok"));
  MenuView->addActions({ActionShowPivot, Action_GridCube_ShowAbsentTuples, Action_GridHelper});
  MenuView->addSeparator();
  MenuView->addActions({ActionShowDockView, ActionShowDockEdit});
  MenuView->addSeparator();
  MenuView->addActions({Action_SaveGridDataToFile, Action_LoadGridDataFromFile, Action_SaveGridStateToFile,
                        Action_LoadGridStateFromFile});

  // Called for the menu bar and again for the tool button's popup. Each call makes its own
  // submenus, but the entries in them are the shared actions.
  const auto FillExport = [this](QMenu *Menu) {
    QMenu *Excel = Menu->addMenu(QStringLiteral("MS Excel"));
    Excel->addActions({Action_ExportToMSExcelFile, Action_ExportToMSExcelFileUsingOLE});
    QMenu *Html = Menu->addMenu(QStringLiteral("HTML"));
    Html->addActions({Action_ExportToSimpleHTMLReport, Action_ExportToAdvancedHTMLReport});
    QMenu *Xml = Menu->addMenu(QStringLiteral("XML"));
    Xml->addActions({Action_ExportToXMLForMSOffice, Action_ExportToXMLForAnalysis});
    Menu->addActions({Action_ExportToRTF, Action_ExportToMetaFile, Action_ExportToDirectPrintCanvas, Action_ExportToPDF});
  };
  MenuExport = Bar->addMenu(QStringLiteral("Eksport danych"));
  FillExport(MenuExport);
  MenuExport->addSeparator();
  // Entries kept from the report designer's menu: nothing is behind them.
  QMenu *QuickReport = MenuExport->addMenu(QStringLiteral("QuickReport"));
  for (const char *Caption : {"Lines are carried consistently", "Grid similar"})
    QuickReport->addAction(QString::fromLatin1(Caption))->setEnabled(false);
  MenuItemXxxx = MenuExport->addAction(QStringLiteral("xxxx"));
  MenuItemXxxx->setObjectName(QStringLiteral("xxxx1"));
  // This entry is a plain QAction without the guard from Make, so the wrapping happens at the
  // call. The null is the sender, which the handler ignores.
  connect(MenuItemXxxx, &QAction::triggered, this, [this] { Guarded([this](TObject *) { xxxx1Click(); })(nullptr); });
  MenuItemYyyy = MenuExport->addAction(QStringLiteral("yyyy"));
  MenuItemYyyy->setObjectName(QStringLiteral("yyyy1"));
  connect(MenuItemYyyy, &QAction::triggered, this, [this] { Guarded([this](TObject *) { yyyy1Click(); })(nullptr); });

  // Added to the bar itself and not to a menu, so a click on the title runs it at once.
  MenuItemAbout = Bar->addAction(QStringLiteral("About..."));
  MenuItemAbout->setObjectName(QStringLiteral("About1"));
  connect(MenuItemAbout, &QAction::triggered, this, [this] { Guarded([this](TObject *) { About1Click(); })(nullptr); });

  PopupMenuExport = new QMenu(this);
  PopupMenuExport->setObjectName(QStringLiteral("PopupMenuExport"));
  FillExport(PopupMenuExport);
}

void TMainFRMQX::CreateTools() {
  ToolBar1 = new QToolBar(PanelTools);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar1->addAction(ActionOpenSQB);
  // The two save buttons stay empty here. Their actions belong to the servant, which comes with
  // the frame, and are set in step 6 of the constructor.
  ToolButtonSave = new QToolButton(ToolBar1);
  ToolButtonSave->setObjectName(QStringLiteral("ToolButtonSave"));
  ToolBar1->addWidget(ToolButtonSave);
  ToolButtonSaveAs = new QToolButton(ToolBar1);
  ToolButtonSaveAs->setObjectName(QStringLiteral("ToolButtonSaveAs"));
  ToolBar1->addWidget(ToolButtonSaveAs);
  ToolBar1->addActions({Action_UpdateFactTable, Action_PropsSQB});
  ToolBar1->addSeparator();
  ToolButtonExport = new QToolButton(ToolBar1);
  ToolButtonExport->setObjectName(QStringLiteral("ToolButtonExport"));
  ToolButtonExport->setText(QStringLiteral("Eksport danych"));
  ToolButtonExport->setToolTip(QStringLiteral("Eksport danych"));
  ToolButtonExport->setMenu(PopupMenuExport);
  // The button has no action of its own: a click opens the export menu straight away.
  ToolButtonExport->setPopupMode(QToolButton::InstantPopup);
  ToolBar1->addWidget(ToolButtonExport);
  ToolBar1->addActions({Action_GridHelper, Action_Settings, ActionShowPivot});
  ToolBar1->adjustSize();
  // Aligned left, the bar keeps its own width, so it is first given the full width its buttons ask
  // for.
  ToolBar1->resize(ToolBar1->sizeHint().width(), ToolBar1->sizeHint().height());
  SetAlign(ToolBar1, alLeft);

  JvTabBar1 = new QTabBar(PanelTools);
  JvTabBar1->setObjectName(QStringLiteral("JvTabBar1"));
  JvTabBar1->setDrawBase(false);
  // The order fixes the indexes used elsewhere: 0 and 1 are also the page numbers in the frame's
  // page control, and 2 asks for the connection.
  for (const char *Caption : {"Tabela przestawna", "Diagram", "Baza danych"})
    JvTabBar1->addTab(QString::fromUtf8(Caption));
  // With neither scroll buttons nor shortened captions, the bar must be wide enough for all tabs,
  // which FitTabBar sees to.
  JvTabBar1->setUsesScrollButtons(false);
  JvTabBar1->setElideMode(Qt::ElideNone);
  // Applies the style now, so that the size hint measured next already uses the final font and
  // margins.
  JvTabBar1->ensurePolished();
  FitTabBar();
  SetAlign(JvTabBar1, alRight);
  // The taller of the two bars decides, plus 2 pixels: heights of 26 and 30 give a panel of 32.
  // This replaces the height set in the constructor.
  PanelTools->resize(PanelTools->width(), std::max(ToolBar1->height(), JvTabBar1->sizeHint().height()) + 2);
  // Connected after the tabs are added, because adding the first one already changes the current
  // index, at a time when there is no frame. The signal carries the new index only, so FTabIndex
  // remembers the tab being left.
  connect(JvTabBar1, &QTabBar::currentChanged, this, [this](int Index) {
    JvTabBar1TabSelecting(FTabIndex);
    // FTabIndex must be up to date before JvTabBar1TabSelected runs, which may switch tabs again
    // and so enter this handler a second time. Going from 1 to 2 stores 1 as the previous tab; the
    // switch back then enters with FTabIndex at 2 and ends with it at 1.
    FTabIndex = Index;
    Guarded([this, Index](TObject *) { JvTabBar1TabSelected(Index); })(nullptr);
  });
}

// Called when the tabs are first made and again once they have icons, as both change the size
// hint. A hint 300 pixels wide gives a bar of 324.
void TMainFRMQX::FitTabBar() {
  const QSize Hint = JvTabBar1->sizeHint();
  JvTabBar1->resize(Hint.width() + 24, Hint.height());
  // Aligned right: its left edge follows its width.
  if (QWidget *Panel = JvTabBar1->parentWidget())
    AlignControls(Panel, Panel->rect());
}

// Draws the icon of each action in AL that has an image index and leaves the others as they are.
// Without the application module there is no image list and nothing happens.
void TMainFRMQX::ApplyActionIcons() {
  TImageList *Images = AppModule ? AppModule->GetImageList16() : nullptr;
  if (!Images)
    return;
  for (int I = 0; I < AL->ActionCount(); ++I) {
    TAction *A = AL->Actions(I);
    if (A->ImageIndex() >= 0)
      A->setIcon(QIcon(Images->Image(A->ImageIndex())));
  }
}

// Update handler: the sender is the action to enable or disable, and any other object is ignored.
// Without a frame the action is disabled.
void TMainFRMQX::CheckSQBIsReady(TObject *Sender) {
  if (auto *A = qobject_cast<TAction *>(Sender))
    A->SetEnabled(FFRVorantisGrid1 && FFRVorantisGrid1->IsStatementReady(Sender));
}

// Stricter than CheckSQBIsReady: the statement must be ready, and the cube must exist and be
// active. The tests run from left to right, so the cube is not touched when it is missing.
void TMainFRMQX::CheckCubeIsOpen(TObject *Sender) {
  if (auto *A = qobject_cast<TAction *>(Sender))
    A->SetEnabled(FFRVorantisGrid1 && FFRVorantisGrid1->IsStatementReady(Sender) && FFRVorantisGrid1->Vorantis1 &&
                  FFRVorantisGrid1->Vorantis1->Active());
}

// Keeps the tab being left, so that JvTabBar1TabSelected can return to it.
void TMainFRMQX::JvTabBar1TabSelecting(int Index) { FPrevTabIndex = Index; }

void TMainFRMQX::JvTabBar1TabSelected(int Index) {
  switch (Index) {
  case 0:
  case 1:
    if (FFRVorantisGrid1->PC)
      FFRVorantisGrid1->PC->SetActivePage(FFRVorantisGrid1->PC->Page(Index));
    break;
  case 2: {
    // The third tab only asks for the connection: the tab before it comes back.
    const int Back = FPrevTabIndex;
    // The guard also runs when ChooseConnection throws, so the selection does not stay on the
    // third tab after an error. Going back sends the change signal again, which sets the matching
    // page. Only 0 and 1 are accepted, as they are the tabs with a page.
    const auto Restore = qScopeGuard([this, Back] {
      if (Back == 0 || Back == 1)
        JvTabBar1->setCurrentIndex(Back);
    });
    FFRVorantisGrid1->ChooseConnection();
    break;
  }
  default:
    break;
  }
}

// Spontaneous events come from the window system, for instance when a minimized window is
// restored. They are passed over, so the start-up work is not repeated then.
void TMainFRMQX::showEvent(QShowEvent *Event) {
  QMainWindow::showEvent(Event);
  if (!Event->spontaneous())
    FormShow();
}

void TMainFRMQX::FormShow() {
  FCubeExplorer1->AttachFrame(FFRVorantisGrid1);
  // After the window is on the screen: the choice is a dialog of its own.
  QTimer::singleShot(0, this, [this] {
    // One guard covers both steps: if the connection fails, the error is reported and the start
    // file is not opened. The timer has the form as its context, so it does nothing if the form is
    // gone by then.
    Guarded([this](TObject *) {
      // A connection given beforehand is used without asking. Taking it empties the member, so a
      // later show of the window brings up the choice instead of applying it again.
      if (StartConnection.isEmpty()) {
        FFRVorantisGrid1->ChooseConnection();
      } else {
        FFRVorantisGrid1->ApplyConnection(std::exchange(StartConnection, QString()));
      }
      // As the open dialog's answer would: the servant opens it and builds the cube.
      if (!StartFile.isEmpty() && FFRVorantisGrid1->Servant()) {
        // The name is taken out before the check, so a missing file is reported once and not tried
        // again at the next show. A relative name is resolved against the current directory.
        const QFileInfo File(std::exchange(StartFile, QString()));
        if (!File.isFile())
          throw Exception(QStringLiteral("Nie ma pliku %1").arg(QDir::toNativeSeparators(File.absoluteFilePath())));
        FFRVorantisGrid1->Servant()->OpenDocument(File.absoluteFilePath());
      }
    })(nullptr);
  });
}

// The registry is loaded into a local object and dropped at the end. What the user can see of it
// is the error message when the file cannot be read or parsed.
void TMainFRMQX::xxxx1Click() {
  TJmConnectionAdmin Admin;
  Admin.Load();
}

void TMainFRMQX::yyyy1Click() {
  TJmConnectionAdmin Admin;
  Admin.Load();
  // The installation's client server, when it names one.
  const QString ClientServer = ReadProgramSetting(QStringLiteral("Connections"), QStringLiteral("ClientServer"), {});
  if (!ClientServer.isEmpty())
    Admin.ExpandClientServer(ClientServer);
}

void TMainFRMQX::About1Click() {
  QString Version;
  if (FFRVorantisGrid1->Vorantis1) {
    Version = FFRVorantisGrid1->Vorantis1->GetVersionText();
  } else {
    // Without a cube in the frame a temporary one is made just to read the version text.
    TVorantis Cube;
    Version = Cube.GetVersionText();
  }
  // The box is a local object, so it has to be shown modally: it is destroyed when this method
  // returns.
  TAboutFRM Box(this);
  Box.lblBig->setText(QStringLiteral("Vorantis demo"));
  Box.lblSmall->setText(QStringLiteral("version ") + Version);
  ShowModalForm(Box);
}

// Makes a new menu from the item tree and puts it in the place of the old one, each time the file
// menu is about to open.
void TMainFRMQX::RebuildReopenMenu() {
  // The items' actions live as long as the menu they were built into.
  QMenu *Old = MenuReopen;
  MenuReopen = ReopenItems->BuildMenu(MenuFile);
  MenuReopen->setObjectName(QStringLiteral("MenuItemReopen"));
  MenuReopen->setTitle(MenuItemReopen->Caption());
  // With no recent files the entry stays visible but cannot be opened.
  MenuReopen->setEnabled(!MenuReopen->actions().isEmpty());
  // The new menu goes in before the old one, which is removed afterwards; its entry marks the
  // position, so it must still be there for the insertion.
  MenuFile->insertMenu(Old->menuAction(), MenuReopen);
  MenuFile->removeAction(Old->menuAction());
  // Deleted once control is back in the event loop, because this runs inside the file menu's own
  // signal, while that menu is being opened.
  Old->deleteLater();
}
