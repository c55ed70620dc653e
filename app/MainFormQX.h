#pragma once
// The program's main form: menus, toolbar and tab bar over the cube explorer, which
// shows the cube-grid frame; every action forwards to the frame. The action list AL is
// updated in the actions' idle pass: the actions that need a statement with a pivot
// definition are enabled by CheckSQBIsReady, those that work on the open cube by
// CheckCubeIsOpen.

#include "app/FR_VRGrid.h"
#include "platform/classes/Object.h"

#include <QMainWindow>
#include <QPointer>

class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;
class TAction;
class TActionList;
class TFCubeExplorer;
class TFileOpenAction;
class TMenuItem;
class TPanel;
class TPopupMenu;

class TMainFRMQX : public QMainWindow {
  Q_OBJECT

public:
  // Builds the form in its order; the four auxiliary forms the frame works with are
  // made here too, parentless (the application's), before the frame.
  explicit TMainFRMQX(QWidget *Owner = nullptr);
  ~TMainFRMQX() override;

  TFRVRGrid *Frame() const { return FFRVorantisGrid1; }
  TFCubeExplorer *Explorer() const { return FCubeExplorer1; }
  const TCellForms &CellForms() const { return FForms; }

  // What the next show does instead of asking for the connection: applies this one
  // (empty: asks), then opens the statement file (empty: none). Each is used once.
  QString StartConnection;
  QString StartFile;

  // The update handler of the actions that need a statement with a pivot definition.
  void CheckSQBIsReady(TObject *Sender);
  // The update handler of the actions that work on the open cube (its saves, the
  // exports, the print, its close): the statement ready and the cube open.
  void CheckCubeIsOpen(TObject *Sender);
  // The tab bar: the tab selected until now is remembered, then the new one acts.
  void JvTabBar1TabSelecting(int Index);
  void JvTabBar1TabSelected(int Index);
  // Shows the connection choice (or the start connection and file) after the frame
  // is attached to the explorer.
  void FormShow();
  void xxxx1Click();
  void yyyy1Click();
  void About1Click();
  // The recent-file menu made again from MenuItemReopen's items.
  void RebuildReopenMenu();

  TPanel *PanelMain;
  TPanel *PanelTools;
  QToolBar *ToolBar1;
  QTabBar *JvTabBar1;
  QToolButton *ToolButtonSave;
  QToolButton *ToolButtonSaveAs;
  QToolButton *ToolButtonExport;
  QMenu *MenuFile;
  QMenu *MenuEdit;
  QMenu *MenuView;
  QMenu *MenuExport;
  QMenu *MenuReopen;
  QAction *MenuItemAbout;
  QAction *MenuItemXxxx;
  QAction *MenuItemYyyy;
  // The recent files' items (the servant fills them); MenuReopen shows them.
  TPopupMenu *ReopenItems;
  TMenuItem *MenuItemReopen;
  QMenu *PopupMenuExport;

  TActionList *AL;
  TFileOpenAction *ActionOpenSQB;
  TAction *Action_PropsSQB;
  TAction *Action_UpdateFactTable;
  TAction *Action_SaveCubeDataToFile;
  TAction *Action_LoadCubeDataFromFile;
  TAction *Action_CloseCube;
  TAction *Action_SaveGridDataToFile;
  TAction *Action_LoadGridDataFromFile;
  TAction *Action_SaveGridStateToFile;
  TAction *Action_LoadGridStateFromFile;
  TAction *Action_GridHelper;
  TAction *Action_Settings;
  TAction *Action_ExportToMSExcelFile;
  TAction *Action_ExportToMSExcelFileUsingOLE;
  TAction *Action_ExportToSimpleHTMLReport;
  TAction *Action_ExportToAdvancedHTMLReport;
  TAction *Action_ExportToXMLForMSOffice;
  TAction *Action_ExportToXMLForAnalysis;
  TAction *Action_ExportToRTF;
  TAction *Action_ExportToMetaFile;
  TAction *Action_ExportToPDF;
  TAction *Action_ExportToDirectPrintCanvas;
  TAction *ActionShowPivot;
  TAction *Action_GridCube_ShowAbsentTuples;
  TAction *ActionShowDockView;
  TAction *ActionShowDockEdit;
  TAction *Action_Exit;
  TAction *XEditCopy1;
  TAction *XEditCut1;
  TAction *XEditPaste1;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateTools();
  // The tab bar as wide as its tabs (with their icons), at the panel's right edge.
  void FitTabBar();
  // Every action's icon from the module's 16-pixel list by its image index.
  void ApplyActionIcons();

  TCellForms FForms;
  TFCubeExplorer *FCubeExplorer1 = nullptr;
  TFRVRGrid *FFRVorantisGrid1 = nullptr;
  int FTabIndex = 0;
  int FPrevTabIndex = 0;
};
