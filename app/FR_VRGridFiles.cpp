// The cube-grid frame's files, exports, print and chart page.

#include "app/FR_VRGrid.h"

void TFRVRGrid::CreateExportParts() {}
void TFRVRGrid::CreateChartPage() {}
void TFRVRGrid::SaveCubeToFile() {}
void TFRVRGrid::LoadProtectedCube() {}
void TFRVRGrid::SaveGridToFile() {}
void TFRVRGrid::LoadGridFromFile() {}
void TFRVRGrid::SaveGridState() {}
void TFRVRGrid::LoadGridState() {}
void TFRVRGrid::ExportToXLS() {}
void TFRVRGrid::ExportToExcel() {}
void TFRVRGrid::ExportToSimpleHTML() {}
void TFRVRGrid::ExportToAdvancedHTML() {}
void TFRVRGrid::ExportToXMLSpreadsheet() {}
void TFRVRGrid::ExportToXMLAnalysis() {}
void TFRVRGrid::ExportToRTF() {}
void TFRVRGrid::ExportToMetafile() {}
void TFRVRGrid::ExportToPDF() {}
void TFRVRGrid::PrintGrid() {}
void TFRVRGrid::ActionBar3DExecute() {}
void TFRVRGrid::ActionBar3DUpdate() {}
void TFRVRGrid::ChartPreviewBtnClick() {}
void TFRVRGrid::RBStyleClick(int) {}
