#include "app/CellTools.h"

#include "app/ChartForm.h"
#include "app/GridHelper.h"
#include "app/MyFactTableEditorForm.h"
#include "app/SettingsForm.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/engine/xhArrays.h"
#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/core/JClasses.h"
#include "platform/gui/ChartSeries.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PopupMenu.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>

static QString ValueFormat(const TSummaryInfo &Info, TFunction Function);

const QString NoSourceRowsText = QStringLiteral("kostka nie zachowała wierszy źródłowych");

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
        << QStringLiteral("Wartość: ") + (HasValue ? ChartValueText(Value, ValueFormat(*Info, Function)) : QString());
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
  if (!FSettings)
    return;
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
  if (FMonitor && !FMonitor->isVisible())
    FMonitor->show();
}

namespace {
// The chart's top left corner at At, moved in so that the whole chart is on the screen
// that holds At (the grid's screen when none does).
void MoveInsideScreen(QWidget &Chart, const QPoint &At, const QWidget &Near) {
  QPoint P = At;
  const QScreen *Screen = QGuiApplication::screenAt(At);
  if (!Screen)
    Screen = Near.screen();
  if (Screen) {
    const QRect Area = Screen->availableGeometry();
    const QSize Size = Chart.frameGeometry().size().expandedTo(Chart.size());
    P.setX(std::max(Area.left(), std::min(P.x(), Area.right() + 1 - Size.width())));
    P.setY(std::max(Area.top(), std::min(P.y(), Area.bottom() + 1 - Size.height())));
  }
  Chart.move(P);
}
} // namespace

void TCellTools::GridMouseMove(TObject *, TShiftState, int X, int Y) {
  if (!FGrid->IsActive())
    return;
  TGridCellArgs Cell;
  TInternalGrid *Inner = FGrid->InternalGrid();
  Inner->FillCellArgsAtPoint(X, Y, Cell);
  // A frame made without the program's forms (a test's, an embedding's) has no chart or
  // monitor to move.
  if (FChart && !FChartFollowsMouse)
    FChart->hide();
  if (Cell.CellKind != gckData)
    return;
  if (FChart && FChart->isHidden()) {
    const QPoint Screen = Inner->mapToGlobal(QPoint(X, Y));
    MoveInsideScreen(*FChart, {Screen.x() + FChart->width() / 2, Screen.y() + FChart->height() / 2}, *FGrid);
  }
  if (FMonitor && FMonitor->isVisible())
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
  TMenuItem *Added[std::size(Items)];
  for (size_t I = 0; I < std::size(Items); ++I) {
    auto *Item = Added[I] = new TMenuItem;
    Item->SetCaption(QString::fromUtf8(Items[I].first));
    Item->OnClick = [Action = Items[I].second](TObject *) { Action(); };
    Args.Menu->Items()->Add(Item);
  }
  // The source rows are those the cube kept when it read its facts; a cube that kept
  // none (read from a file, or not editable) says so instead of listing no rows.
  if (!KeepsSourceRows(*FGrid)) {
    Added[1]->SetEnabled(false);
    Added[1]->SetCaption(Added[1]->Caption() + QStringLiteral(" (niedostępne: ") + NoSourceRowsText + u')');
  }
}

void TCellTools::GridDblClick(TObject *, TClickEventArgs &Args) {
  // The grid lists a data cell's rows on a double click only from the rows the cube
  // kept; a cube that kept none says so rather than doing nothing.
  if (Args.CellKind != gckData || !FGrid->IsActive() || !FGrid->Editable() || KeepsSourceRows(*FGrid))
    return;
  if (GuiSupport)
    GuiSupport->ShowInfoHelp(QStringLiteral("Nie można pokazać wierszy celki: ") + NoSourceRowsText +
                                 QStringLiteral(" (kostka wczytana z pliku nie ma pozycji, z których ją zbudowano)."),
                             QString());
}

bool KeepsSourceRows(TVorantisGrid &Grid) {
  const TCustomVorantis *Cube = Grid.GridInfo()->Cube();
  return Cube && Cube->Options()->Editable() && Cube->SourceRows() && Cube->SourceRows()->IsActive();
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
  // The fact table holds a Null as 0; the cube's kept source rows (when it kept them)
  // tell the Nulls apart.
  TDatasetArray *Kept = KeepsSourceRows(Grid) ? View->Cube()->SourceRows() : nullptr;
  const int32_t KeptField = Kept ? Kept->IndexOfField(Info->FieldName()) : -1;
  Values.reserve(size_t(Rows->Count()));
  for (int32_t I = 0; I < Rows->Count(); ++I) {
    const int32_t Row = Rows->Items(I);
    if (KeptField >= 0) {
      Kept->GoToRecord(Row);
      if (Kept->IsNull(KeptField))
        continue;
    }
    const double V = Facts->GetValueAt(Row, Source);
    if (!std::isnan(V)) // NaN is no value
      Values.push_back(V);
  }
  return true;
}

// The format a function's plain value of a summary shows in, as a cell of that function
// shows it (empty: none).
static QString ValueFormat(const TSummaryInfo &Info, TFunction Function) {
  const TFunctionInfo *Of = Info.GetFunctionInfo(Function);
  const TSubFunctionInfo *Value = Of ? Of->SubFunction(sstValue) : nullptr;
  return Value ? Value->FormatString() : QString();
}

// The format the bounds of a cell's distribution show in: the values are the summary's
// own, so its sum's value format (a column's function may count them instead).
static QString DistributionFormat(TVorantisGrid &Grid, int DataCol) {
  int Summary = 0;
  TFunction Function = stSum;
  TSubFunction SubFunction = sstValue;
  Grid.GridInfo()->GetColumnSummary(DataCol, Summary, Function, SubFunction);
  return ValueFormat(*Grid.SummarySettings()->Items(Summary), stSum);
}

void TCellTools::ShowDistributionChart() {
  if (!FChart || !FPopupRequest || FPopupRequest->CellKind != gckData || !FGrid->IsActive())
    return;
  // A chart still shown (it follows the mouse) shows the cell asked for now, never the
  // one before.
  const int Row = FPopupRequest->Row, Col = FPopupRequest->Col;
  MoveInsideScreen(*FChart, {FPopupRequest->ScreenX, FPopupRequest->ScreenY}, *FGrid);
  // The summary's values of the cell's fact rows: what its drill data set holds in the
  // summary's field, read without building the data set's other columns.
  std::vector<double> Values;
  int FactRows = 0;
  const bool HasField = CellSummaryValues(*FGrid, Row, Col, Values, &FactRows);
  if (FactRows == 0) {
    FChart->hide();
    FChart->Series1->Clear();
    return;
  }
  FChart->SetAlphaBlendValue(0);
  FAlphaTimer.start();
  FChart->Series1->Clear();
  if (!HasField) {
    FChart->hide();
    return;
  }
  FChart->show();
  const QString Format = DistributionFormat(*FGrid, Col);
  for (const TDistributionPoint &P : DistributionBins(Values))
    FChart->Series1->Add(P.Count, ChartValueText(P.Bound, Format));
}

void TCellTools::CubeClosing() {
  // The monitor's lines name a cell of the cube that goes.
  if (FMonitor)
    FMonitor->ShowPrompt();
  if (!FChart)
    return;
  FAlphaTimer.stop();
  FChart->hide();
  FChart->Series1->Clear();
}

void TCellTools::AlphaTimerTimer() {
  if (!FChart) {
    FAlphaTimer.stop();
    return;
  }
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
