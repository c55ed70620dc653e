#pragma once
// The exporters' view of a pivot grid control: its export structure, the inner grid's
// column widths, row heights and selection, the control's font and view model, and the
// captions of header nodes as the grid paints them. One adapter per control, a child
// of it, so it goes with the control.

#include "cube/export/xhExportGrid.h"

class TCustomVorantisGrid;

// The control's adapter, made on first use.
IExportGrid *ExportGridOf(TCustomVorantisGrid *Grid);
