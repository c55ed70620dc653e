#pragma once
// The statement-to-cube builder: the view dimensions of a stored query
// statement become the dimension map of a cube, and a pivot grid is bound to
// that cube; the display names of the grid's aggregate functions and display
// variants come from the cube library's own texts. Free routines, no state.

#include "cube/engine/xhConsts.h"

#include <QString>

class TSQB;
class TVorantis;
class TVorantisGrid;
class TViewDimItem;

// Where a view item goes: not included, the page area; rows; columns; a
// summary, no area.
XhEnums::TDimGroup ViewDimGroup(const TViewDimItem *Item);

// The cube (left inactive) takes the data set the statement is attached to,
// one map item per result field, then the statement's summaries and its
// plain, lookup and composite dimensions in collection order; the grid shows
// the cube. Nothing for a nil statement. The cube library's errors (no data
// set, say) and a dimension table that does not open pass to the caller;
// the map items made before stay.
void BuildCubeFromSQB(TSQB *Statement, TVorantis *Cube, TVorantisGrid *Grid);

// The eleven standard aggregate functions and the display variants take the
// cube library's texts; the custom ones keep theirs.
void SetCubeGridFunctionNames(TVorantisGrid *Grid);
// One function's display name (nothing when the grid has no item for it);
// the standard display variants' names are reset too.
void SetCubeGridFunctionName(int Function, const QString &Name, TVorantisGrid *Grid);
