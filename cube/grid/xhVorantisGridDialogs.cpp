// The pivot grid control's dialogs: the dimension map editor, the summaries
// dialog, the members dialog of a dimension and the pivot-state drop-down.

#include "cube/grid/xhVorantisGrid.h"

#include "cube/grid/xhAggregates.h"
#include "cube/grid/xhDimMapForm.h"
#include "cube/grid/xhDimValuesForm.h"
#include "cube/grid/xhSavePivot.h"

void TCustomVorantisGrid::ShowDimMapEditor() {
  if (!GridInfo()->IsActive())
    return;
  TfmDimMap Form;
  Form.Execute(GridInfo());
}

bool TCustomVorantisGrid::ShowSummariesDialog() {
  TfmAggregates Form;
  return Form.Execute(this, QString());
}

int TCustomVorantisGrid::ShowDimensionMembers(TDimensionState *DimState) {
  return ShowDimensionMembersDialog(DimState);
}

int TCustomVorantisGrid::ShowDimensionMembersAt(TDimensionState *DimState, QPoint ScreenPoint) {
  return ShowDimensionMembersDialogAt(DimState, ScreenPoint);
}

void TCustomVorantisGrid::ShowPivotStatesAt(QPoint ScreenPoint) {
  auto *Icons = new TfmIcons(this);
  Icons->move(ScreenPoint);
  Icons->ShowFor(GridInfo(), [this] { ShowSavePivotStateDialog(); });
}
