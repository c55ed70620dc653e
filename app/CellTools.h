#pragma once
// What the cube-grid frame offers on the cells of its pivot grid: the visual settings
// dialog, the cell value monitor that follows the mouse, the context-menu items of a
// data cell (drill-through to the fact rows or the source rows, the distribution chart)
// and the chart's fade-in. The frame owns one TCellTools and wires the grid's events and
// its timer to it; the forms are the program's (not owned).

#include "platform/gui/ControlTypes.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class TChartFRM;
class TClickEventArgs;
class TDataSet;
class TField;
class TGetPopupMenuArgs;
class TOnGetFactTableEditorEventArgs;
class TSettingsFRM;
class TVorantisGrid;
class TfmGridHelper;

// The monitor's lines for a data cell of the grid: each active dimension's name and the
// member's caption ("SubTotal" for a total), a blank line, then the summary, function,
// display variant and the value, in the format a cell of that function shows it (12
// significant digits at most without one, as the chart's labels). Empty outside the
// data cells or while inactive.
QStringList CellMonitorLines(TVorantisGrid &Grid, int DataRow, int DataCol);

// One point of the distribution chart: the upper bound of a range and how many values
// fall into it.
struct TDistributionPoint {
  double Bound = 0;
  int Count = 0;
  friend bool operator==(const TDistributionPoint &, const TDistributionPoint &) = default;
};

// Nine equal ranges from the minimum to the maximum of Values, (max - min) / 9 wide:
// the first holds min <= v <= b1, range k holds b(k-1) < v <= b(k), the last ends at the
// maximum. All values equal give nine points at that value, the first counting them
// all. No values: no points.
std::vector<TDistributionPoint> DistributionBins(const std::vector<double> &Values);

// The values of the cell's summary over its fact rows (Nulls left out where the cube
// kept its source rows: its fact table holds a Null as 0), as the summary's field of
// the cell's drill data set holds them; FactRows (when given) the number of
// those rows. False for a calculated summary (the drill data set has no field for it)
// or outside the data cells.
bool CellSummaryValues(TVorantisGrid &Grid, int DataRow, int DataCol, std::vector<double> &Values,
                       int *FactRows = nullptr);

// Why a cube's rows cannot be listed: "kostka nie zachowała wierszy źródłowych".
extern const QString NoSourceRowsText;

// Whether the grid's cube kept its fact rows' source fields when it read them (an
// editable cube read from its data set): the source rows' drill and the Nulls of its
// summaries need them.
bool KeepsSourceRows(TVorantisGrid &Grid);

// The kind of fact rows a drill-through shows.
enum class TCellDrill { Facts, SourceRows };

class TCellTools : public QObject {
  Q_OBJECT

public:
  static constexpr int ChartAlpha = 120;

  TCellTools(TVorantisGrid *Grid, TSettingsFRM *Settings, TfmGridHelper *Monitor, TChartFRM *Chart,
             QObject *Parent = nullptr);
  ~TCellTools() override;

  // Whether the distribution chart stays shown while the mouse moves (off at first;
  // changed by the settings dialog).
  bool ChartFollowsMouse() const { return FChartFollowsMouse; }

  // The settings dialog over the grid's visual settings; on OK every value is read
  // before any is written, so a wrong number leaves the grid as it was.
  void ShowVisualSettings();
  // Shows the monitor when it is hidden.
  void ShowCellMonitor();
  // The inner grid's mouse move (client coordinates of the inner grid).
  void GridMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
  // Keeps a copy of the request; a data cell gets the three items.
  void GridGetPopupMenu(TObject *Sender, TGetPopupMenuArgs &Args);
  // The last popup request kept; nil before the first.
  const TGetPopupMenuArgs *PopupRequest() const { return FPopupRequest.get(); }
  // The fact rows of the kept request's data cell in a new drill-through form, modal.
  void DrillThrough(TCellDrill Kind);
  // The distribution chart of the kept request's data cell, whether or not the chart is
  // shown (it then shows the new cell), placed at the request's point moved inside the
  // screen; a cell without fact rows hides it.
  void ShowDistributionChart();
  // The cube closes (another statement, a refresh, a loaded file): the chart of its
  // cell goes with it, and the monitor shows its prompt again.
  void CubeClosing();
  // One tick of the chart's fade-in; the timer stops at ChartAlpha.
  void AlphaTimerTimer();
  QTimer &AlphaTimer() { return FAlphaTimer; }
  // The inner grid's double click: on a data cell of a cube that kept no source rows
  // (one loaded from a file), a box says why no rows are listed.
  void GridDblClick(TObject *Sender, TClickEventArgs &Args);
  // The grid's OnGetFactTableEditor: the drill-through form with the event's data set.
  void GridGetFactTableEditor(TObject *Sender, TOnGetFactTableEditorEventArgs &Args);

private:
  TVorantisGrid *FGrid;
  TSettingsFRM *FSettings;
  TfmGridHelper *FMonitor;
  TChartFRM *FChart;
  bool FChartFollowsMouse = false;
  std::unique_ptr<TGetPopupMenuArgs> FPopupRequest;
  QTimer FAlphaTimer;
};
