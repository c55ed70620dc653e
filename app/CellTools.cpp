#include "app/CellTools.h"

#include "app/ChartForm.h"
#include "app/GridHelper.h"
#include "app/MyFactTableEditorForm.h"
#include "app/SettingsForm.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/gui/ChartSeries.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/FloatText.h"

#include <algorithm>
#include <cmath>
#include <array>

QStringList CellMonitorLines(TVorantisGrid &Grid, int DataRow, int DataCol) {
  TGridInfo *View = Grid.GridInfo();
  if (!View->IsActive() || DataRow < 0 || DataCol < 0 || DataRow >= View->DataRowCount() ||
      DataCol >= int(View->DataColumns().size()))
    return {};
  int Summary = 0;
  TFunction Function = stSum;
  TSubFunction SubFunction = sstValue;
  View->GetColumnSummary(DataCol, Summary, Function, SubFunction);
  const TIntegerArray &Address = View->GetCellAddressAt(DataRow, DataCol);
  QStringList Lines;
  for (int I = 0; I < View->ActiveCount(); ++I) {
    const TDimensionState *State = View->ActiveState(I);
    const int Member = I < Address.Count() ? Address.Items(I) : -1;
    Lines << State->DisplayName() + QStringLiteral(": ") +
                 (Member < 0 ? QStringLiteral("SubTotal") : State->GetMemberCaption(Member));
  }
  TSummaryInfo *Info = Grid.SummarySettings()->Items(Summary);
  double Value = 0;
  const bool HasValue = Info->GetValue(&Address, Function, Value);
  Lines << QStringLiteral(" ") << QStringLiteral("Podsumowanie: ") + Info->DisplayName()
        << QStringLiteral("Funkcja: ") + Grid.GetFunctionName(int(Function))
        << QStringLiteral("Podfunkcja: ") + Grid.GetSubFunctionName(int(SubFunction))
        << QStringLiteral("Wartość: ") + (HasValue ? FloatToStr(Value) : QString());
  return Lines;
}

std::vector<TDistributionPoint> DistributionBins(const std::vector<double> &Values) {
  if (Values.empty())
    return {};
  const auto [MinIt, MaxIt] = std::minmax_element(Values.begin(), Values.end());
  const double Min = *MinIt, Max = *MaxIt;
  const double Step = (Max - Min) / 9;
  std::array<double, 9> Bounds;
  for (int K = 0; K < 8; ++K)
    Bounds[size_t(K)] = Min + (K + 1) * Step;
  Bounds[8] = Max;
  std::array<int, 9> Counts{};
  for (const double V : Values) {
    // The first bound not below V: range k holds b(k-1) < v <= b(k); the minimum itself
    // lands in the first range.
    const auto It = std::lower_bound(Bounds.begin(), Bounds.end(), V);
    ++Counts[size_t(It == Bounds.end() ? 8 : It - Bounds.begin())];
  }
  std::vector<TDistributionPoint> Points;
  for (size_t K = 0; K < 9; ++K)
    Points.push_back({Bounds[K], Counts[K]});
  return Points;
}

TCellTools::TCellTools(TVorantisGrid *Grid, TSettingsFRM *Settings, TfmGridHelper *Monitor, TChartFRM *Chart,
                       QObject *Parent)
    : QObject(Parent), FGrid(Grid), FSettings(Settings), FMonitor(Monitor), FChart(Chart) {
  FAlphaTimer.setInterval(1);
  connect(&FAlphaTimer, &QTimer::timeout, this, [this] { AlphaTimerTimer(); });
}

TCellTools::~TCellTools() = default;

void TCellTools::ShowVisualSettings() {
  TVisualSettings &Settings = *FGrid->VisualSettings();
  FSettings->SetGrid(FGrid);
  FSettings->SetValues(TGridVisualValues::Read(Settings, FChartFollowsMouse));
  if (ShowModalForm(*FSettings) != mrOk)
    return;
  const TGridVisualValues Values = FSettings->Values();
  Values.WriteTo(Settings);
  FChartFollowsMouse = Values.ChartFollowsMouse;
}

void TCellTools::ShowCellMonitor() {
  if (!FMonitor->isVisible())
    FMonitor->show();
}

void TCellTools::GridMouseMove(TObject *, TShiftState, int X, int Y) {
  if (!FGrid->IsActive())
    return;
  TGridCellArgs Cell;
  TInternalGrid *Inner = FGrid->InternalGrid();
  Inner->FillCellArgsAtPoint(X, Y, Cell);
  if (!FChartFollowsMouse)
    FChart->hide();
  if (Cell.CellKind != gckData)
    return;
  if (FChart->isHidden()) {
    const QPoint Screen = Inner->mapToGlobal(QPoint(X, Y));
    FChart->move(Screen.x() + FChart->width() / 2, Screen.y() + FChart->height() / 2);
  }
  if (FMonitor->isVisible())
    FMonitor->SetLines(CellMonitorLines(*FGrid, Cell.Row, Cell.Col));
}

void TCellTools::GridGetPopupMenu(TObject *, TGetPopupMenuArgs &Args) {
  FPopupRequest = std::make_unique<TGetPopupMenuArgs>();
  FPopupRequest->Assign(Args);
  if (Args.CellKind != gckData || !Args.Menu)
    return;
  const std::pair<const char *, std::function<void()>> Items[] = {
      {"Drąż dane z celki...", [this] { DrillThrough(TCellDrill::Facts); }},
      {"Drąż dane z celki dla wymiarów", [this] { DrillThrough(TCellDrill::SourceRows); }},
      {"Pokaż diagram dystrybucji", [this] { ShowDistributionChart(); }}};
  for (const auto &[Caption, Action] : Items) {
    auto *Item = new TMenuItem;
    Item->SetCaption(QString::fromUtf8(Caption));
    Item->OnClick = [Action = Action](TObject *) { Action(); };
    Args.Menu->Items()->Add(Item);
  }
}

void TCellTools::DrillThrough(TCellDrill Kind) {
  if (!FPopupRequest || FPopupRequest->CellKind != gckData || !FGrid->IsActive())
    return;
  const int Row = FPopupRequest->Row, Col = FPopupRequest->Col;
  auto Form = std::make_unique<TMyFactTableEditor>();
  std::unique_ptr<TxhMemoDataSet> DataSet = Kind == TCellDrill::Facts ? FGrid->CreateCellDrillDataSet(Row, Col)
                                                                      : FGrid->CreateCellSourceDataSet(Row, Col);
  Form->SetDataSet(DataSet.get());
  ShowModalForm(*Form);
  // The form lets go of the data set before it is freed.
  Form.reset();
}

bool CellSummaryValues(TVorantisGrid &Grid, int DataRow, int DataCol, std::vector<double> &Values, int *FactRows) {
  Values.clear();
  if (FactRows)
    *FactRows = 0;
  TGridInfo *View = Grid.GridInfo();
  if (!View->IsActive() || DataRow < 0 || DataCol < 0 || DataRow >= View->DataRowCount() ||
      DataCol >= int(View->DataColumns().size()))
    return false;
  int Summary = 0;
  TFunction Function = stSum;
  TSubFunction SubFunction = sstValue;
  View->GetColumnSummary(DataCol, Summary, Function, SubFunction);
  const TSummaryInfo *Info = Grid.SummarySettings()->Items(Summary);
  const TFactTable *Facts = View->Cube() ? View->Cube()->FactTable() : nullptr;
  if (!Facts)
    return false;
  const std::unique_ptr<TIntegerArray> Rows = View->CellFactRowsAt(DataRow, DataCol);
  if (FactRows)
    *FactRows = Rows->Count();
  if (Info->IsCalculated())
    return false;
  const int32_t Source = Info->GetSummaryIndex();
  Values.reserve(size_t(Rows->Count()));
  for (int32_t I = 0; I < Rows->Count(); ++I) {
    const double V = Facts->GetValueAt(Rows->Items(I), Source);
    if (!std::isnan(V)) // NaN is no value
      Values.push_back(V);
  }
  return true;
}

void TCellTools::ShowDistributionChart() {
  if (!FPopupRequest || FPopupRequest->CellKind != gckData || !FGrid->IsActive() || FChart->isVisible())
    return;
  const int Row = FPopupRequest->Row, Col = FPopupRequest->Col;
  FChart->move(FPopupRequest->ScreenX, FPopupRequest->ScreenY);
  // The summary's values of the cell's fact rows: what its drill data set holds in the
  // summary's field, read without building the data set's other columns.
  std::vector<double> Values;
  int FactRows = 0;
  const bool HasField = CellSummaryValues(*FGrid, Row, Col, Values, &FactRows);
  if (FactRows == 0)
    return;
  FChart->SetAlphaBlendValue(0);
  FAlphaTimer.start();
  FChart->Series1->Clear();
  if (!HasField) {
    FChart->hide();
    return;
  }
  FChart->show();
  for (const TDistributionPoint &P : DistributionBins(Values))
    FChart->Series1->Add(P.Count, FloatToStr(P.Bound));
}

void TCellTools::AlphaTimerTimer() {
  if (FChart->AlphaBlendValue() < ChartAlpha)
    FChart->SetAlphaBlendValue(FChart->AlphaBlendValue() + 1);
  if (FChart->AlphaBlendValue() >= ChartAlpha)
    FAlphaTimer.stop();
}

void TCellTools::GridGetFactTableEditor(TObject *, TOnGetFactTableEditorEventArgs &Args) {
  auto *Editor = new TMyFactTableEditor;
  Editor->SetDataSet(Args.DataSet);
  Args.Editor = Editor;
  Args.FreeEditor = true;
}
