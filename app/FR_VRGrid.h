#pragma once
// The cube-grid frame: one stored query statement bound to the cube and the pivot grid
// over the program's one MariaDB connection. The statement servant opens and saves
// statement files and builds the cube from the statement; the grid's layout is kept in
// the statement's external data. The frame's files, exports, print and chart page are in
// FR_VRGridFiles.cpp; the cell tools (settings, monitor, drill-through, distribution
// chart) in CellTools.

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/ui/JmAppUtilsSQL.h"
#include "platform/gui/Action.h"
#include "platform/gui/ImageList.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QMenu;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TAction;
class TActionList;
class TButton;
class TCellTools;
class TChartFRM;
class TCustomVorantisGrid;
class TDataSet;
class TGridList;
class TImageList;
class TMySQLConnection;
class TMySQLQuery;
class TOnGetFactTableEditorEventArgs;
class TPageControl;
class TPanel;
class TPersistentDataSetBrowseShell;
class TRecentFiles;
class TSQB;
class TSettingsFRM;
class TStream;
class TVorantisChart;
class TVorantisGridExportToExcel;
class TVorantisGridExportToHTML;
class TVorantisGridExportToMF;
class TVorantisGridExportToPDF;
class TVorantisGridExportToRTF;
class TVorantisGridExportToXLS;
class TVorantisGridExportToXML;
class TVorantisGridPrint;
class TfmGridHelper;
class TfmPreview;

// What the statement servant of the frame offers the grid: its layout in and out of a
// stream (the layout sections only, mask 30, on save).
class ISQBEditorServant {
public:
  virtual ~ISQBEditorServant() = default;
  virtual void LoadGridLayout(TStream &Stream) = 0;
  virtual void SaveGridLayout(TStream &Stream) = 0;
};

// The program's auxiliary forms the frame works with (not owned; made by the main block
// in its order, or by a test).
struct TCellForms {
  TSettingsFRM *Settings = nullptr;
  TfmGridHelper *Monitor = nullptr;
  TfmPreview *Preview = nullptr;
  TChartFRM *Chart = nullptr;
};

// A connection as an error names it: its name, database and server (the local socket,
// or host and port), e.g. 'Połączenie "demo": baza "sprzedaz", gniazdo /run/s.sock'.
QString ConnectionDescription(const TMySQLConnection &Connection);

// The file name with its extension (the text after the name's last dot, if any)
// replaced by Extension (given without the dot): "a/b.sqb", "vr" -> "a/b.vr".
QString WithExtension(const QString &FileName, const QString &Extension);

// The frame's statement servant: opens and saves statement files, builds the cube from
// the statement over the servant's connection and keeps the grid's layout in the
// statement's ExternalData. The statement's needs-re-run flag is what it calls modified.
class TSQBEditorServant : public TSQBDesignEditorServant, public ISQBEditorServant {
  Q_OBJECT

public:
  // The layout sections kept in the statement: pivot states, the current state, the
  // function and sub-function definitions (no cube data).
  static constexpr TGridSections LayoutSections = TGridSections(TGridSection::PivotStates) |
                                                  TGridSection::CurrentState | TGridSection::FunctionDefs |
                                                  TGridSection::SubFunctionDefs;
  // ExternalData of at most this many bytes holds no layout.
  static constexpr int MinLayoutSize = 10;
  // The layout file of a statement file: its extension replaced by ".vr".
  static QString LayoutFileName(const QString &FileName);

  // The browse shell "Shell1" is made here; the query on first use.
  explicit TSQBEditorServant(TComponent *AOwner = nullptr);
  ~TSQBEditorServant() override;

  TVorantis *Cube() const { return FCube; }
  void SetCube(TVorantis *Value) { FCube = Value; }
  TVorantisGrid *Grid() const { return FGrid; }
  void SetGrid(TVorantisGrid *Value) { FGrid = Value; }
  TPersistentDataSetBrowseShell *Shell() const { return FShell; }
  // Nil before the first StatementChanged with a statement.
  TMySQLQuery *Query() const { return FQuery; }

  void LoadGridLayout(TStream &Stream) override;
  void SaveGridLayout(TStream &Stream) override;

  void RefreshCube();
  void BuildCubeStructure();
  void InitGridLayout();
  void StoreGridLayout();
  void RestoreGridLayout();
  // Sets the statement's ExternalFileName only when it differs.
  void SetExternalFileName(const QString &Value);
  // A new query owned by the servant on the servant's connection.
  TMySQLQuery *CreateQuery();

  // New is not offered by the frame: nothing happens.
  bool NewDocument() override;
  // A statement with a pivot definition, once opened, is built at once (the cube
  // inactive first, then ShowProperties).
  bool OpenCurrentFile() override;
  // A recent file that no longer exists is named in a warning and leaves the list.
  void RecentFileClick(QObject *Sender, const QString &FileName) override;
  // A saved statement names its layout file: the document's name with ".vr".
  bool SaveCurrentFile() override;
  bool SaveFileAs() override;
  // Without a pivot definition the open dialog; otherwise the cube built (a re-run is
  // forced on an inactive cube).
  bool ShowProperties() override;
  // RefreshCube for a statement with a pivot definition (its errors shown, the
  // connection named as their process, the cube left inactive); otherwise ShowProperties.
  bool RefreshDocument() override;
  void StatementChanged() override;
  // Nothing: the cube's build right after an open reads the statement's fields and
  // reports their failure; a second structure query, asking no parameters, would only
  // report the same failure again (or a missing parameter).
  void RefreshFieldList() override;
  // The statement's OnNeedParamsDialog: the parameter dialog; Cancel ends the open
  // without a message (the shell's cancel flag set).
  void ShowSQBParamsDialog();

private:
  // The statement's parameter dialog when it asks one; false when it was cancelled.
  bool AskParamsBeforeRun();

  QPointer<TVorantis> FCube;
  QPointer<TVorantisGrid> FGrid;
  TPersistentDataSetBrowseShell *FShell = nullptr;
  TMySQLQuery *FQuery = nullptr;
  // The parameters were given for the run under way.
  bool FParamsGiven = false;
};

// What the frame's files, exports and chart page name.
class TCaptionNode;
class TExportCellEventArgs;
class TFont;
class TLabelNode;
class TOpenDialog;
class TSaveDialog;

class TFRVRGrid : public QWidget, public IActionTarget {
  Q_OBJECT

public:
  // The connection's character set, set again after every connect.
  static const QString ConnectionCharacterSet; // "cp1250"
  // Shown when the chosen connection does not connect.
  static const QString LoginFailedText;

  TFRVRGrid(QWidget *Owner, const TCellForms &Forms);
  ~TFRVRGrid() override;

  // The statement has a pivot definition (the main form's ready actions).
  bool IsStatementReady(TObject *Sender = nullptr) const;
  void CloseCube();
  // The connection choice dialog and applying the chosen connection.
  void ChooseConnection();
  // Applies a named connection as the choice dialog's answer would.
  void ApplyConnection(const QString &Name);
  // The caption target's caption and the application's title.
  void UpdateCaption();
  // "Morvex - Baza: "<database>"", with " [<statement file>]" when the statement has a
  // pivot definition.
  QString CaptionText() const;
  // The window whose caption the frame writes (the main form; not owned).
  void SetCaptionTarget(QWidget *Value) { FCaptionTarget = Value; }

  // The edit menu's copy with the keyboard in the pivot grid: the selected cells to the
  // clipboard (TVorantisGrid::CopySelectionToClipboard), enabled while the cube is open.
  // Other actions, and the copy elsewhere, go on to other targets.
  bool ExecuteAction(TAction *Action) override;
  bool UpdateAction(TAction *Action) override;

  TSQB *SQB() const { return FSQB; }
  TSQBEditorServant *Servant() const { return FServant; }
  TCellTools *CellTools() const { return FCellTools.get(); }

  // Files, export and print (FR_VRGridFiles.cpp). Each does nothing while the cube is
  // inactive (the two grid loads excepted) or when its dialog is cancelled.
  void SaveCubeToFile();
  void LoadProtectedCube();
  void SaveGridToFile();
  void LoadGridFromFile();
  void SaveGridState();
  void LoadGridState();
  void ExportToXLS();
  // Fills a workbook of the spreadsheet program (which runs without a window here), saves
  // it beside the statement (WorkbookFileName) and says where.
  void ExportToExcel();
  // The statement's folder and name with ".xlsx" (the current folder and "kostka"
  // without a statement file); " (2)", " (3)" ... added while such a file exists.
  static QString WorkbookFileName(const QString &Statement);
  void ExportToSimpleHTML();
  void ExportToAdvancedHTML();
  void ExportToXMLSpreadsheet();
  void ExportToXMLAnalysis();
  void ExportToRTF();
  void ExportToMetafile();
  void ExportToPDF();
  void PrintGrid();

  // Components.
  TPageControl *PC = nullptr;
  QWidget *TS_Grid = nullptr;
  QWidget *TS_Chart = nullptr;
  QWidget *TS_Table = nullptr;
  TVorantisGrid *Grid = nullptr;
  TVorantisChart *xChart = nullptr;
  TGridList *GridList1 = nullptr;
  TVorantis *Vorantis1 = nullptr;
  TMySQLConnection *SQLConnection1 = nullptr;
  TPanel *PanelDockView = nullptr;
  TButton *BtnView1 = nullptr;
  TButton *BtnView2 = nullptr;
  TButton *BtnView3 = nullptr;
  TButton *BtnView4 = nullptr;
  QWidget *RBStyle = nullptr;
  QRadioButton *RBStyleNormal = nullptr;
  QRadioButton *RBStyleXP = nullptr;
  TPanel *PanelDockEdit = nullptr;
  TButton *BtnEdit1 = nullptr;
  TButton *BtnEdit2 = nullptr;
  QListWidget *ListBoxEdit = nullptr;
  QStatusBar *SB = nullptr;
  QLabel *SBPanel0 = nullptr;
  QLabel *SBPanel1 = nullptr;
  TActionList *AL = nullptr;
  TAction *Action_DimEdit = nullptr;
  TAction *Action_Summaries = nullptr;
  TAction *ActionBar3D = nullptr;
  TRecentFiles *JvMRUManager1 = nullptr;
  QTimer *ChartTimer = nullptr;

  // Exporters (made by CreateExportParts).
  TVorantisGridExportToXLS *XLSExport = nullptr;
  TVorantisGridExportToExcel *ExcelExport = nullptr;
  TVorantisGridExportToHTML *HTMLExport_Simple = nullptr;
  TVorantisGridExportToHTML *HTMLExport_Advanced = nullptr;
  TVorantisGridExportToXML *XMLExport = nullptr;
  TVorantisGridExportToRTF *RTFExport = nullptr;
  TVorantisGridExportToMF *WMFExport = nullptr;
  TVorantisGridExportToPDF *PDFExport = nullptr;
  TVorantisGridPrint *PrintExport = nullptr;

  // Chart page (made by CreateChartPage).
  QToolBar *ChartToolBar = nullptr;
  QToolButton *DimBtn = nullptr;
  QToolButton *ColorBtn = nullptr;
  QToolButton *SortBtn = nullptr;
  QToolButton *SeriesBtn = nullptr;
  QToolButton *ChartPreviewBtn = nullptr;

  // Handlers of the statement and the connection.
  void SQLConnection1BeforeConnect();
  void SQLConnection1AfterConnect();
  void GridAfterCubeSettings();
  void GridAfterSwapDims();
  void GridAfterMoveDim();
  void Vorantis1BeforeClose();
  void Action_DimEditExecute();
  void Action_SummariesExecute();
  void GridGetFactTableEditor(TObject *Sender, TOnGetFactTableEditorEventArgs &Args);

  // Handlers of the chart page.
  void ActionBar3DExecute();
  void ActionBar3DUpdate();
  void ChartPreviewBtnClick();
  void RBStyleClick(int ItemIndex);

  // --- Files, exports, cell rules and the chart page (FR_VRGridFiles.cpp) ---
  // The user data of every cube file the frame saves, asked back before a load: a
  // confirmation (the prompt names it), kept fixed so files stay exchangeable.
  static constexpr const char *CubeFilePassword = "zamek";
  // Where a drawing rule's text goes: the grid shows "-" for a cell without a value,
  // the simple HTML export "N/A".
  enum class TCellTarget { Grid, SimpleHTML };
  // What the drawing rules change in a cell; an unset part stays as drawn.
  struct TCellLook {
    std::optional<TColor> Background;
    std::optional<TColor> FontColor;
    std::optional<QString> Text;
    friend bool operator==(const TCellLook &, const TCellLook &) = default;
  };
  // The rules shared by the grid and the simple HTML export. A data cell that is a total
  // in either direction gets the total background, one without a value the target's
  // text; a label that can be expanded gets blue text, a total label purple (the total
  // wins); other kinds are untouched.
  static TCellLook CellLook(TGridCellKind Kind, bool Total, bool Expandable, bool Empty, TCellTarget Target);

  TSaveDialog *SaveDialog = nullptr;
  TOpenDialog *LoadDialog = nullptr;
  TSaveDialog *ExportDialog = nullptr;
  TOpenDialog *OpenDialog1 = nullptr;
  // The chart toolbar's pictures, and the two value arrows of the custom drawing.
  std::unique_ptr<TImageList> ChartImages;
  std::unique_ptr<TImageList> ImageList2;
  QMenu *DimMenu = nullptr;
  QMenu *ColorMenu = nullptr;
  QMenu *SortMenu = nullptr;
  QMenu *SeriesMenu = nullptr;

  void GridDrawCell(TObject *Sender, TDrawCellEventArgs &Args);
  void GridCustomDrawCell(TObject *Sender, TCustomDrawCellEventArgs &Args);
  // Only a data cell of exactly one fact row that is no total takes a typed value: the
  // value would otherwise land in one of several rows and give a wrong total.
  void GridBeforeEditCell(TObject *Sender, TBeforeEditCellEventArgs &Args);
  void GridSetEditText(TObject *Sender, TSetEditTextEventArgs &Args);
  void GridEditFactTable(TObject *Sender, TOnEditFactTableEventArgs &Args);
  int GridCompareDimensionMembers(TObject *Sender, TDimensionState *DimState, int Index1, int Index2);
  void HTMLExport_SimpleExportCell(TObject *Sender, TExportCellEventArgs *Args);
  void HTMLExport_AdvancedExportCaptionCell(TObject *Sender, QString &Value, TFont &aFont, TColor &aColor,
                                            bool &DrawBorders, TCaptionNode *CaptionNode);
  void HTMLExport_AdvancedExportLabelCell(TObject *Sender, QString &Value, TFont &aFont, TColor &aColor,
                                          bool &DrawBorders, TLabelNode *LabelNode);
  void Userows1Click();
  void Usecolumns1Click();
  void Highestvaluesishot1Click();
  void Lowestvaluesishot1Click();
  void Sortingbynames1Click();
  void Sortingbyvalues1Click();
  void Sortinglikeinthegrid1Click();
  void Bar1Click();
  void Line1Click();
  void Horizontalbar1Click();
  void Point1Click();
  void Pie1Click();
  void Area1Click();

private:
  // Status panel 1: the connection's name and database.
  void ShowDatabase();
  // The servant's recent files into JvMRUManager1.
  void CopyRecentFiles();
  // The exporters, the file dialogs' settings, the grid's drawing and editing handlers
  // (FR_VRGridFiles.cpp); run by the constructor after the grid is made.
  void CreateExportParts();
  // The chart page's toolbar, its four menus and the preview button
  // (FR_VRGridFiles.cpp); run by the constructor after the chart is made.
  void CreateChartPage();

  // Owner of the frame's components (cube, connection, statement, servant).
  std::unique_ptr<TComponent> FComponents;
  TSQB *FSQB = nullptr;
  TSQBEditorServant *FServant = nullptr;
  std::unique_ptr<TCellTools> FCellTools;
  TCellForms FForms;
  QPointer<QWidget> FCaptionTarget;
};
