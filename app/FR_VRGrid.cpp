// The cube-grid frame: statement, cube, grid, connection and caption.

#include "app/FR_VRGrid.h"

#include "app/CellTools.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/grid/xhChart.h"
#include "cube/grid/xhInternalGridCube.h"
#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JSQB.h"
#include "platform/data/MySQL.h"
#include "platform/gui/Action.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Font.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// --- the statement servant

TSQBEditorServant::TSQBEditorServant(TComponent *AOwner) : TSQBDesignEditorServant(AOwner) {
  FShell = new TPersistentDataSetBrowseShell(this);
  FShell->SetName(QStringLiteral("Shell1"));
}

TSQBEditorServant::~TSQBEditorServant() = default;
void TSQBEditorServant::LoadGridLayout(TStream &) {}
void TSQBEditorServant::SaveGridLayout(TStream &) {}
void TSQBEditorServant::RefreshCube() {}
void TSQBEditorServant::BuildCubeStructure() {}
void TSQBEditorServant::InitGridLayout() {}
void TSQBEditorServant::StoreGridLayout() {}
void TSQBEditorServant::RestoreGridLayout() {}
void TSQBEditorServant::SetExternalFileName(const QString &) {}
TMySQLQuery *TSQBEditorServant::CreateQuery() { return nullptr; }
void TSQBEditorServant::StatementChanged() {}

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
  CreateExportParts();

  xChart = new TVorantisChart(TS_Chart);
  xChart->setObjectName(QStringLiteral("xChart"));
  TS_Chart->layout()->addWidget(xChart);
  CreateChartPage();

  GridList1 = new TGridList(TS_Table);
  GridList1->setObjectName(QStringLiteral("GridList1"));
  GridList1->TitleFont()->SetName(QStringLiteral("Tahoma"));
  TS_Table->layout()->addWidget(GridList1);

  Vorantis1 = new TVorantis(FComponents.get());
  Vorantis1->SetName(QStringLiteral("Vorantis1"));
  Vorantis1->BeforeClose = [this](TObject *) { Vorantis1BeforeClose(); };

  SQLConnection1 = new TMySQLConnection(FComponents.get());
  SQLConnection1->SetName(QStringLiteral("SQLConnection1"));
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
  connect(Action_DimEdit, &QAction::triggered, this, [this] { Action_DimEditExecute(); });
  connect(Action_Summaries, &QAction::triggered, this, [this] { Action_SummariesExecute(); });
  connect(ActionBar3D, &QAction::triggered, this, [this] { ActionBar3DExecute(); });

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
  FServant->SetSQB(FSQB);
  Vorantis1->SetActive(false);
  FServant->SetCube(Vorantis1);
  FServant->SetGrid(Grid);

  for (int I = 0; I < PC->PageCount(); ++I)
    PC->SetTabVisible(I, false);
  PC->SetActivePage(PC->Page(0));

  FCellTools = std::make_unique<TCellTools>(Grid, FForms.Settings, FForms.Monitor, FForms.Chart);
}

TFRVRGrid::~TFRVRGrid() = default;
bool TFRVRGrid::IsStatementReady(TObject *) const { return false; }
void TFRVRGrid::CloseCube() {}
void TFRVRGrid::ChooseConnection() {}
void TFRVRGrid::ApplyConnection(const QString &) {}
void TFRVRGrid::UpdateCaption() {}
void TFRVRGrid::SQLConnection1BeforeConnect() {}
void TFRVRGrid::SQLConnection1AfterConnect() {}
void TFRVRGrid::GridAfterCubeSettings() {}
void TFRVRGrid::GridAfterSwapDims() {}
void TFRVRGrid::GridAfterMoveDim() {}
void TFRVRGrid::Vorantis1BeforeClose() {}
void TFRVRGrid::Action_DimEditExecute() {}
void TFRVRGrid::Action_SummariesExecute() {}
