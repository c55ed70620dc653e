// The cube-grid frame: statement, cube, grid, connection and caption.

#include "app/FR_VRGrid.h"

#include "app/CellTools.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/engine/xhSummarySettings.h"
#include "framework/core/JClasses.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBRights.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/E_SQBParamsExecute.h"
#include "framework/ui/JSQBCube.h"
#include "platform/data/Params.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/AppScreen.h"
#include "platform/gui/ModalResult.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/grid/xhChart.h"
#include "cube/grid/xhInternalGridCube.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JSQB.h"
#include "framework/data/JmSQBAdapter.h"
#include "platform/data/MySQL.h"
#include "platform/gui/Action.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Font.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

const QString TFRVRGrid::ConnectionCharacterSet = QStringLiteral("cp1250");
const QString TFRVRGrid::LoginFailedText = QStringLiteral("Logowanie nie powiodło się\r\nSpróbuj później");

// --- the statement servant

namespace {

// The statement's own query failed while the cube was built: an error of the statement,
// not of the build.
KELMO_EXCEPTION(EStatementQueryError, Exception)

} // namespace

TSQBEditorServant::TSQBEditorServant(TComponent *AOwner) : TSQBDesignEditorServant(AOwner) {
  FShell = new TPersistentDataSetBrowseShell(this);
  FShell->SetName(QStringLiteral("Shell1"));
}

TSQBEditorServant::~TSQBEditorServant() = default;

void TSQBEditorServant::LoadGridLayout(TStream &Stream) {
  if (FGrid)
    FGrid->LoadFromStream(Stream);
}

void TSQBEditorServant::SaveGridLayout(TStream &Stream) {
  if (FGrid)
    FGrid->SaveToStream(Stream, LayoutSections);
}

QString ConnectionDescription(const TMySQLConnection &Connection) {
  QString Text = QStringLiteral("Połączenie");
  if (!Connection.ConnectionName().isEmpty())
    Text += QStringLiteral(" \"%1\"").arg(Connection.ConnectionName());
  Text += QStringLiteral(": baza \"%1\", ").arg(Connection.DatabaseName);
  // As the client library chooses: the local socket for no host or "localhost" with a
  // socket, otherwise TCP.
  const bool Local = Connection.HostName.isEmpty() || Connection.HostName == u"localhost";
  if (Local && !Connection.UnixSocket.isEmpty())
    return Text + QStringLiteral("gniazdo ") + Connection.UnixSocket;
  Text += QStringLiteral("serwer ") + (Connection.HostName.isEmpty() ? QStringLiteral("localhost") : Connection.HostName);
  return Connection.Port ? Text + u':' + QString::number(Connection.Port) : Text;
}

bool TSQBEditorServant::NewDocument() { return false; }

bool TSQBEditorServant::OpenCurrentFile() {
  const bool Result = TSQBDesignEditorServant::OpenCurrentFile();
  if (Result && HasPivotDefinition(false)) {
    if (FCube)
      FCube->SetActive(false);
    ShowProperties();
  }
  return Result;
}

void TSQBEditorServant::RecentFileClick(QObject *Sender, const QString &FileName) {
  if (QFileInfo(FileName).isFile()) {
    TSQBDesignEditorServant::RecentFileClick(Sender, FileName);
    return;
  }
  // Deleted or moved since it was opened: said, and no longer offered.
  QStringList Files = RecentFiles()->Files();
  Files.removeAll(FileName);
  RecentFiles()->SetFiles(Files);
  UpdateRecentTargets();
  if (OnRecentListChanged)
    OnRecentListChanged(this, RecentFiles());
  if (GuiSupport)
    GuiSupport->ShowWarningHelp(
        QStringLiteral("Nie ma pliku \"%1\".\r\nUsunięto go z listy ostatnio otwieranych plików.").arg(FileName),
        QString());
}

bool TSQBEditorServant::SaveCurrentFile() {
  const bool Result = TSQBDesignEditorServant::SaveCurrentFile();
  if (Result)
    SetExternalFileName(LayoutFileName(GetFileName()));
  return Result;
}

bool TSQBEditorServant::SaveFileAs() {
  const bool Result = TSQBDesignEditorServant::SaveFileAs();
  if (Result)
    SetExternalFileName(LayoutFileName(GetFileName()));
  return Result;
}

bool TSQBEditorServant::ShowProperties() {
  if (!HasPivotDefinition(false))
    return ExecuteOpenDialog();
  if (!IsModified() && !(FCube && FCube->Active()))
    SetModified(true);
  if (IsModified())
    RefreshDocument();
  return true;
}

bool TSQBEditorServant::RefreshDocument() {
  if (!HasPivotDefinition(false))
    return ShowProperties();
  // Reached from the refresh and properties actions: an error of the structure query
  // or of the cube build is shown here and leaves the cube inactive. Every error of the
  // build (the statement's run reports its own) names the connection as the process:
  // a lost or refused server is told apart from a wrong statement.
  if (GuiSupport && Connection())
    GuiSupport->SetProcessInfo(QStringLiteral("Budowanie kostki zestawienia, ") + ConnectionDescription(*Connection()),
                               nullptr);
  const TScopeExit Clear([] {
    if (GuiSupport)
      GuiSupport->ClearProcessInfo();
  });
  try {
    RefreshCube();
  } catch (const EAbort &) {
    if (FCube)
      FCube->SetActive(false);
  } catch (const EStatementQueryError &E) {
    if (FCube)
      FCube->SetActive(false);
    if (!GuiSupport)
      throw;
    GuiSupport->ReportError(TSQBAdapter::ExecuteErrorText(), &E);
  } catch (const Exception &E) {
    if (FCube)
      FCube->SetActive(false);
    if (GuiSupport)
      GuiSupport->ReportError(QStringLiteral("Błąd budowania kostki zestawienia \"%1\"").arg(GetFileName()), &E);
    else
      throw;
  }
  return true;
}

bool TSQBEditorServant::AskParamsBeforeRun() {
  TSQB *Statement = GetSQB();
  Statement->RefreshParams();
  if (!Statement->ShowParams() || (Statement->Params()->Count() == 0 && Statement->ParamsHash()->Count() == 0))
    return true;
  if (::ShowSQBParamsDialog(Statement->Params(), Statement->ParamsHash()) != mrOk)
    return false;
  FParamsGiven = true;
  return true;
}

void TSQBEditorServant::RefreshCube() {
  TSQB *Statement = GetSQB();
  if (!Statement || !FCube)
    return;
  // The parameters are asked before anything changes: a cancel leaves the cube, the
  // statement and the frame as they were. The run then takes the values given.
  if (!AskParamsBeforeRun())
    return;
  const TScopeExit Asked([this] { FParamsGiven = false; });
  // The flag is cleared only by a run that opened: a failed or cancelled one leaves the
  // statement needing its structure as it did.
  const bool NeedsStructure = Statement->GetPivotFlag();
  FCube->SetActive(false);
  StatementChanged();
  if (NeedsStructure)
    BuildCubeStructure();
  FShell->Cancelled = false;
  // The adapter has reported a failed or cancelled open (a cancel says nothing): an
  // empty cube over whatever the query holds would look like a statement without rows.
  const bool Opened = Statement->Execute(false) && !FShell->Cancelled && FQuery->Active();
  Statement->SetPivotFlag(!Opened && NeedsStructure);
  if (!Opened)
    return;
  Statement->ApplyToDataSet();
  FCube->SetActive(true);
  InitGridLayout();
  if (FGrid)
    SetCubeGridFunctionNames(FGrid);
}

void TSQBEditorServant::BuildCubeStructure() {
  TSQB *Statement = GetSQB();
  if (!Statement || !Statement->HasPivotDefinition() || !FCube)
    return;
  FCube->DimensionMap()->Clear();
  FQuery->Close();
  FQuery->SetSQL(AddSQLCondition(Statement->GetSQLText(), QStringLiteral("0=1"), sjAnd));
  // The structure is built from the values given for this run (asked before the build);
  // a parameter without one is Null, which opens a structure of no rows all the same.
  // Never the value the query kept from an earlier run (the text set above keeps
  // the values of the names it had).
  Statement->RefreshParams();
  for (int I = 0; I < FQuery->Params().Count(); ++I) {
    TParam *P = FQuery->Params()[I];
    const TParam *Given = P->Name().isEmpty() ? nullptr : Statement->Params()->FindParam(P->Name());
    if (Given && Given->Bound()) {
      P->SetDataType(Given->DataType());
      P->SetValue(Given->Value());
    } else {
      P->SetValue(Null());
    }
    P->SetBound(true);
  }
  // Opened here for its fields: a failure is the statement's (a missing table, a wrong
  // column), told as the run's failures are.
  try {
    FQuery->Open();
  } catch (const Exception &E) {
    throw EStatementQueryError(E.Message());
  }
  if (FGrid)
    FGrid->SummarySettings()->Clear();
  BuildCubeFromSQB(Statement, FCube, FGrid);
}

void TSQBEditorServant::RefreshFieldList() {}

void TSQBEditorServant::InitGridLayout() {
  TSQB *Statement = GetSQB();
  if (!Statement || !FGrid)
    return;
  if (Statement->ExternalData().Size() == 0) {
    FGrid->GetPivotStates()->Clear();
    FGrid->SavePivotState(QStringLiteral("Domyślny"));
    StoreGridLayout();
  }
  RestoreGridLayout();
}

void TSQBEditorServant::StoreGridLayout() {
  TSQB *Statement = GetSQB();
  if (!Statement || !FGrid || !FGrid->IsActive())
    return;
  Statement->SetPivotFlag(true);
  // Written aside first: a failing write leaves the kept layout as it was.
  TMemoryStream Layout;
  SaveGridLayout(Layout);
  TMemoryStream &Data = Statement->ExternalData();
  Data.Clear();
  Layout.SetPosition(0);
  Data.CopyFrom(Layout, 0);
}

void TSQBEditorServant::RestoreGridLayout() {
  TSQB *Statement = GetSQB();
  if (!Statement || !FGrid)
    return;
  TMemoryStream &Data = Statement->ExternalData();
  if (Data.Size() <= MinLayoutSize)
    return;
  Data.SetPosition(0);
  try {
    LoadGridLayout(Data);
  } catch (const Exception &E) {
    // The cube stays open in the layout it has; the bytes stay until the next pivot
    // writes a layout over them.
    const QString Text =
        QStringLiteral("Nie można odczytać układu tabeli zapisanego w zestawieniu \"%1\"").arg(GetFileName());
    if (!GuiSupport)
      throw Exception(Text + QStringLiteral(": ") + E.Message());
    GuiSupport->ReportError(Text, &E);
  }
}

void TSQBEditorServant::SetExternalFileName(const QString &Value) {
  if (TSQB *Statement = GetSQB(); Statement && Statement->ExternalFileName() != Value)
    Statement->SetExternalFileName(Value);
}

QString WithExtension(const QString &FileName, const QString &Extension) {
  const QFileInfo Info(FileName);
  const QString Base = Info.suffix().isEmpty() ? FileName : FileName.left(FileName.size() - Info.suffix().size() - 1);
  return Base + u'.' + Extension;
}

QString TSQBEditorServant::LayoutFileName(const QString &FileName) {
  return WithExtension(FileName, QStringLiteral("vr"));
}

TMySQLQuery *TSQBEditorServant::CreateQuery() {
  auto *Query = new TMySQLQuery(this);
  Query->SetConnection(Connection());
  return Query;
}

void TSQBEditorServant::StatementChanged() {
  TSQB *Statement = GetSQB();
  if (!Statement)
    return;
  if (!FQuery) {
    FQuery = CreateQuery();
    FShell->SetDataSet(FQuery);
    // The query is its own SQL data set: the statement's text reaches it without the
    // data-access service, and its init and final statements run on its connection.
    FShell->InnerSQLDataSet = FQuery;
    Statement->OnNeedParamsDialog = [this](TObject *) { ShowSQBParamsDialog(); };
  }
  // Bound again each time: the field list's structure open leaves the statement
  // without a shell.
  if (Statement->Shell() != FShell)
    Statement->SetShell(FShell);
  if (!FQuery->Connection())
    FQuery->SetConnection(Connection());
  if (FQuery->Connection() && !FQuery->Active())
    while (FQuery->FieldCount() > 0)
      FQuery->Fields()[FQuery->FieldCount() - 1]->Free();
}

void TSQBEditorServant::ShowSQBParamsDialog() {
  // Given already for this run (the refresh asks them before closing the cube).
  if (FParamsGiven)
    return;
  TSQB *Statement = GetSQB();
  if (::ShowSQBParamsDialog(Statement->Params(), Statement->ParamsHash()) == mrOk)
    return;
  // Cancelled: the open ends without a word and the cube stays inactive.
  FShell->Cancelled = true;
  throw EAbort();
}

// --- the frame

namespace {

// A page of the page control whose one child fills it.
QWidget *AddFilledPage(TPageControl *PC, const QString &Caption) {
  auto *Page = new QWidget;
  auto *Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  PC->AddPage(Page, Caption);
  return Page;
}

TButton *AddPanelButton(TPanel *Panel, QBoxLayout *Layout, const QString &Name, const QString &Caption) {
  auto *Button = new TButton(Caption, Panel);
  Button->setObjectName(Name);
  Layout->addWidget(Button);
  return Button;
}

} // namespace

TFRVRGrid::TFRVRGrid(QWidget *Owner, const TCellForms &Forms)
    : QWidget(Owner), FComponents(std::make_unique<TComponent>()), FForms(Forms) {
  setObjectName(QStringLiteral("FRVRGrid"));
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  PC = new TPageControl(this);
  PC->setObjectName(QStringLiteral("PC"));
  Layout->addWidget(PC, 1);
  TS_Grid = AddFilledPage(PC, QStringLiteral("Tabela przestawna"));
  TS_Grid->setObjectName(QStringLiteral("TS_Grid"));
  TS_Chart = AddFilledPage(PC, QStringLiteral("Diagram"));
  TS_Chart->setObjectName(QStringLiteral("TS_Chart"));
  TS_Table = AddFilledPage(PC, QStringLiteral("Tabela"));
  TS_Table->setObjectName(QStringLiteral("TS_Table"));

  Grid = new TVorantisGrid(TS_Grid);
  Grid->setObjectName(QStringLiteral("Grid"));
  TS_Grid->layout()->addWidget(Grid);
  {
    TVisualSettings *Visual = Grid->VisualSettings();
    for (TFont *Font : {Visual->CaptionFont(), Visual->DimPanelFont(), Visual->LabelFont(), Visual->DataFont()})
      Font->SetName(QStringLiteral("Tahoma"));
    Visual->CaptionFont()->SetStyle(Visual->CaptionFont()->Style() | fsBold);
  }
  // A double click on a data cell lists its fact rows; a data cell takes a typed value
  // (GridBeforeEditCell decides which).
  Grid->SetEditable(true);
  Grid->SetOptions(Grid->Options() | hgEditing);
  Grid->SetAfterPivot([this](TObject *, TPivotEventArgs &) { GridAfterCubeSettings(); });
  Grid->SetAfterSwapDims([this](TObject *, int, int) { GridAfterSwapDims(); });
  Grid->SetAfterMoveDim([this](TObject *, int, TDimGroup, int) { GridAfterMoveDim(); });
  FCellTools = std::make_unique<TCellTools>(Grid, FForms.Settings, FForms.Monitor, FForms.Chart);
  Grid->SetOnInternalGridMouseMove(
      [this](TObject *Sender, TShiftState Shift, int X, int Y) { FCellTools->GridMouseMove(Sender, Shift, X, Y); });
  Grid->SetOnGetPopupMenu([this](TObject *Sender, TGetPopupMenuArgs &Args) { FCellTools->GridGetPopupMenu(Sender, Args); });
  Grid->SetOnInternalGridDblClick(
      [this](TObject *Sender, TClickEventArgs &Args) { FCellTools->GridDblClick(Sender, Args); });
  Grid->SetOnGetFactTableEditor(
      [this](TObject *Sender, TOnGetFactTableEditorEventArgs &Args) { GridGetFactTableEditor(Sender, Args); });
  CreateExportParts();

  xChart = new TVorantisChart(TS_Chart);
  xChart->setObjectName(QStringLiteral("xChart"));
  TS_Chart->layout()->addWidget(xChart);

  GridList1 = new TGridList(TS_Table);
  GridList1->setObjectName(QStringLiteral("GridList1"));
  GridList1->TitleFont()->SetName(QStringLiteral("Tahoma"));
  TS_Table->layout()->addWidget(GridList1);

  Vorantis1 = new TVorantis(FComponents.get());
  Vorantis1->SetName(QStringLiteral("Vorantis1"));
  // The cube keeps its fact rows' fields: a double click lists the rows behind a cell,
  // the source rows are drilled, a value typed into a cell of one row reaches it.
  Vorantis1->Options()->SetEditable(true);
  Vorantis1->BeforeClose = [this](TObject *) { Vorantis1BeforeClose(); };

  SQLConnection1 = new TMySQLConnection(FComponents.get());
  SQLConnection1->SetName(QStringLiteral("SQLConnection1"));
  SQLConnection1->CharacterSet = ConnectionCharacterSet;
  SQLConnection1->BeforeConnect = [this](TObject *) { SQLConnection1BeforeConnect(); };
  SQLConnection1->AfterConnect = [this](TObject *) { SQLConnection1AfterConnect(); };

  // The two dock panels: the main form docks them ("Widok", "Edycja").
  PanelDockView = new TPanel(this);
  PanelDockView->setObjectName(QStringLiteral("PanelDockView"));
  PanelDockView->hide();
  {
    auto *ViewLayout = new QVBoxLayout(PanelDockView);
    BtnView1 = AddPanelButton(PanelDockView, ViewLayout, QStringLiteral("BtnView1"), QString());
    BtnView2 = AddPanelButton(PanelDockView, ViewLayout, QStringLiteral("BtnView2"), QString());
    BtnView3 = AddPanelButton(PanelDockView, ViewLayout, QStringLiteral("BtnView3"), QString());
    BtnView4 = AddPanelButton(PanelDockView, ViewLayout, QStringLiteral("BtnView4"), QString());
    RBStyle = new QWidget(PanelDockView);
    RBStyle->setObjectName(QStringLiteral("RBStyle"));
    RBStyle->setToolTip(QStringLiteral(" Styl"));
    auto *StyleLayout = new QVBoxLayout(RBStyle);
    StyleLayout->addWidget(new QLabel(QStringLiteral(" Styl"), RBStyle));
    RBStyleNormal = new QRadioButton(QStringLiteral("Normalny"), RBStyle);
    RBStyleXP = new QRadioButton(QStringLiteral("XP"), RBStyle);
    StyleLayout->addWidget(RBStyleNormal);
    StyleLayout->addWidget(RBStyleXP);
    RBStyleNormal->setChecked(true);
    connect(RBStyleNormal, &QRadioButton::clicked, this, [this] { RBStyleClick(0); });
    connect(RBStyleXP, &QRadioButton::clicked, this, [this] { RBStyleClick(1); });
    ViewLayout->addWidget(RBStyle);
    ViewLayout->addStretch();
  }
  PanelDockEdit = new TPanel(this);
  PanelDockEdit->setObjectName(QStringLiteral("PanelDockEdit"));
  PanelDockEdit->hide();
  {
    auto *EditLayout = new QVBoxLayout(PanelDockEdit);
    BtnEdit1 = AddPanelButton(PanelDockEdit, EditLayout, QStringLiteral("BtnEdit1"), QString());
    BtnEdit2 = AddPanelButton(PanelDockEdit, EditLayout, QStringLiteral("BtnEdit2"), QString());
    ListBoxEdit = new QListWidget(PanelDockEdit);
    ListBoxEdit->setObjectName(QStringLiteral("ListBoxEdit"));
    EditLayout->addWidget(ListBoxEdit);
  }

  SB = new QStatusBar(this);
  SB->setObjectName(QStringLiteral("SB"));
  SBPanel0 = new QLabel(SB);
  SBPanel1 = new QLabel(SB);
  SB->addWidget(SBPanel0);
  SB->addWidget(SBPanel1, 1);
  Layout->addWidget(SB);

  AL = new TActionList(this);
  AL->setObjectName(QStringLiteral("AL"));
  auto AddAction = [this](TAction *&Action, const QString &Name, const QString &Caption) {
    Action = new TAction(this);
    Action->setObjectName(Name);
    Action->SetCaption(Caption);
    Action->SetActionList(AL);
  };
  AddAction(Action_DimEdit, QStringLiteral("Action_DimEdit"), QStringLiteral("Wymiary"));
  AddAction(Action_Summaries, QStringLiteral("Action_Summaries"), QStringLiteral("Agregacja"));
  AddAction(ActionBar3D, QStringLiteral("ActionBar3D"), QStringLiteral("Prezentacja 3D"));
  // Execute handlers, not the trigger signal: an action without one is disabled by the
  // update pass.
  Action_DimEdit->OnExecute = [this](TObject *) { Action_DimEditExecute(); };
  Action_Summaries->OnExecute = [this](TObject *) { Action_SummariesExecute(); };
  ActionBar3D->OnExecute = [this](TObject *) { ActionBar3DExecute(); };
  // Both dialogs work on an open cube.
  for (TAction *Action : {Action_DimEdit, Action_Summaries})
    Action->OnUpdate = [this](TObject *Sender) { static_cast<TAction *>(Sender)->SetEnabled(Vorantis1->Active()); };
  // The grid shows the cube and the chart the grid from the start, so a cube or grid
  // file loaded before any statement is shown; the chart page's series menu takes the
  // three-dimensional action, so it comes after the actions.
  Grid->SetVorantis(Vorantis1);
  xChart->SetVorantisGrid(Grid);
  CreateChartPage();

  JvMRUManager1 = new TRecentFiles(this);
  JvMRUManager1->setObjectName(QStringLiteral("JvMRUManager1"));
  ChartTimer = new QTimer(this);
  ChartTimer->setObjectName(QStringLiteral("ChartTimer"));

  // The statement and its servant.
  FSQB = new TSQB(FComponents.get());
  FSQB->SetName(QStringLiteral("SQB1"));
  FServant = new TSQBEditorServant(FComponents.get());
  FServant->SetName(QStringLiteral("FSQBEditorServant"));
  FServant->SetConnection(SQLConnection1);
  FServant->OnNew = [](TEditorServant *, bool &Allow) { Allow = true; };
  FServant->OnOpen = [](TEditorServant *, bool &Allow) { Allow = true; };
  FServant->OnSave = [this](TEditorServant *, bool &Allow) {
    Allow = true;
    CopyRecentFiles();
  };
  FServant->OnRecentListChanged = [this](TEditorServant *, TRecentFiles *) {
    CopyRecentFiles();
    UpdateCaption();
  };
  FServant->SetSQB(FSQB);
  // Properties act only without a pivot definition (the open dialog), on a statement
  // that needs its run or on a closed cube; otherwise they would do nothing.
  FServant->PropertiesAction()->OnUpdate = [this](TObject *Sender) {
    static_cast<TAction *>(Sender)->SetEnabled(!FServant->HasPivotDefinition(false) || FSQB->GetPivotFlag() ||
                                               !Vorantis1->Active());
  };
  Vorantis1->SetActive(false);
  FServant->SetCube(Vorantis1);
  FServant->SetGrid(Grid);

  for (int I = 0; I < PC->PageCount(); ++I)
    PC->SetTabVisible(I, false);
  PC->SetActivePage(PC->Page(0));

}

TFRVRGrid::~TFRVRGrid() {
  // The grid lets go of the cube before the components go.
  if (Grid)
    Grid->SetVorantis(nullptr);
}

bool TFRVRGrid::IsStatementReady(TObject *) const { return FServant->HasPivotDefinition(false); }

void TFRVRGrid::CloseCube() { Vorantis1->SetActive(false); }

void TFRVRGrid::ChooseConnection() {
  const QStringList Names = ConnectionNames();
  if (Names.isEmpty())
    return;
  int Index = int(Names.indexOf(SQLConnection1->ConnectionName()));
  if (!GuiSupport || GuiSupport->ChooseOption(ChooseDatabaseCaption, Names, Index) < 0 || Index < 0 ||
      Index >= Names.size())
    return;
  // The database is asked again for the chosen connection.
  ResetChosenDatabases();
  ApplyConnection(Names[Index]);
}

void TFRVRGrid::ApplyConnection(const QString &Name) {
  const bool WasConnected = SQLConnection1->Connected();
  const bool Other = Name != SQLConnection1->ConnectionName();
  try {
    // Closes the connection and takes the named connection's parameters.
    SQLConnection1->SetConnectionName(Name);
  } catch (const Exception &E) {
    if (GuiSupport)
      GuiSupport->ReportError(QStringLiteral("Nie można odczytać połączenia \"%1\"").arg(Name), &E);
    return;
  }
  // A password typed for another connection is not offered to this one.
  if (Other)
    SQLConnection1->Password.clear();
  bool Failed = false;
  try {
    TStringList Params;
    Params.Assign(SQLConnection1->Params());
    SetConnectionDriverFromIni(SQLConnection1, Params.Values(QStringLiteral("DriverName")), Params);
    SQLConnection1->CharacterSet = ConnectionCharacterSet;
    // On before the database choice, which asks the login first and then turns it
    // off: the user is asked once, not again when the connection opens.
    SQLConnection1->LoginPrompt = true;
    PrepareConnectionParams(SQLConnection1);
    SQLConnection1->CharacterSet = ConnectionCharacterSet;
    if (ConnectSupport)
      ConnectSupport->SetConnection(SQLConnection1);
    if (WasConnected)
      SQLConnection1->Open();
  } catch (const EAbort &) {
    // The login was cancelled: nothing to tell.
    SQLConnection1->Close();
  } catch (const Exception &) {
    Failed = true;
  }
  if (Failed) {
    SQLConnection1->Close();
    if (GuiSupport)
      GuiSupport->ShowErrorHelp(LoginFailedText, QString());
  }
  ShowDatabase();
  UpdateCaption();
}

void TFRVRGrid::ShowDatabase() {
  SBPanel1->setText(QStringLiteral("Baza danych: %1 - %2")
                        .arg(SQLConnection1->ConnectionName(), SQLConnection1->Params().Values(QStringLiteral("Database"))));
}

QString TFRVRGrid::CaptionText() const {
  const QString Base =
      QStringLiteral("Baza: \"%1\"").arg(SQLConnection1->Params().Values(QStringLiteral("Database")));
  if (IsStatementReady())
    return QStringLiteral("Morvex - %1 [%2]").arg(Base, FServant->GetFileName());
  return QStringLiteral("Morvex - %1").arg(Base);
}

void TFRVRGrid::UpdateCaption() {
  const QString Caption = CaptionText();
  if (FCaptionTarget)
    FCaptionTarget->setWindowTitle(Caption);
  SetApplicationTitle(Caption);
}

void TFRVRGrid::SQLConnection1BeforeConnect() {
  const QString Name = SQLConnection1->ConnectionName();
  if (Name.isEmpty())
    return;
  TStringList FromFile;
  try {
    LoadConnectionParams(Name, FromFile);
  } catch (const Exception &) {
    return;
  }
  PrepareConnectionParams(SQLConnection1);
  TStringList Prepared;
  Prepared.Assign(SQLConnection1->Params());
  SetConnectionDriverFromIni(SQLConnection1, Prepared.Values(QStringLiteral("DriverName")), Prepared);
  SQLConnection1->CharacterSet = ConnectionCharacterSet;
  ShowDatabase();
}

void TFRVRGrid::SQLConnection1AfterConnect() {
  // The session's character set is set again through the client library: a statement
  // run earlier cannot leave the connection misreading its own texts.
  if (SQLConnection1->Connected())
    SQLConnection1->AssertCharacterSet();
}

void TFRVRGrid::GridAfterCubeSettings() { FServant->StoreGridLayout(); }
void TFRVRGrid::GridAfterSwapDims() { FServant->StoreGridLayout(); }
void TFRVRGrid::GridAfterMoveDim() { FServant->StoreGridLayout(); }
// The distribution chart shows a cell of the cube that closes: it closes too.
void TFRVRGrid::Vorantis1BeforeClose() {
  if (FCellTools)
    FCellTools->CubeClosing();
}
void TFRVRGrid::Action_DimEditExecute() { Grid->ShowDimMapEditor(); }
// The summaries and functions dialog: what the caption names (the in-place editor,
// which a typed character, F2 or Enter opens, would do nothing on most cells).
void TFRVRGrid::Action_SummariesExecute() { Grid->ShowSummariesDialog(); }

void TFRVRGrid::GridGetFactTableEditor(TObject *Sender, TOnGetFactTableEditorEventArgs &Args) {
  FCellTools->GridGetFactTableEditor(Sender, Args);
}

namespace {
// The edit menu's copy while the keyboard is in the pivot grid (its in-place editor
// copies its own text: it is asked first).
bool IsGridCopy(TAction *Action, const QWidget *Grid) {
  const auto *Copy = qobject_cast<TDBGUIViewerAction *>(Action);
  const QWidget *Focus = QApplication::focusWidget();
  return Copy && Copy->DBGUIType() == gtEditCopy && Focus && (Focus == Grid || Grid->isAncestorOf(Focus));
}
} // namespace

bool TFRVRGrid::ExecuteAction(TAction *Action) {
  if (!IsGridCopy(Action, Grid))
    return false;
  Grid->CopySelectionToClipboard();
  return true;
}

bool TFRVRGrid::UpdateAction(TAction *Action) {
  if (!IsGridCopy(Action, Grid))
    return false;
  Action->SetEnabled(Vorantis1->Active());
  return true;
}

void TFRVRGrid::CopyRecentFiles() { JvMRUManager1->SetFiles(FServant->RecentFiles()->Files()); }
