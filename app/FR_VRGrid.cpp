// The cube-grid frame: statement, cube, grid, connection and caption.

#include "app/FR_VRGrid.h"

#include "app/CellTools.h"

TSQBEditorServant::TSQBEditorServant(TComponent *AOwner) : TSQBDesignEditorServant(AOwner) {}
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

TFRVRGrid::TFRVRGrid(QWidget *Owner, const TCellForms &Forms) : QWidget(Owner), FForms(Forms) {}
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
