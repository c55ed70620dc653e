#pragma once
// The cube grid's layout as plain numbers, apart from the widget: the header measures
// of a view (row header columns R, the extra header column E, column header rows C,
// sub-level rows K), the kind of every cell, data and grid coordinates, the header node
// of a header cell, the hot/cold colour of a value, the heights of word-wrapped rows,
// and where every header node on the screen lies in a frame.
//
// A frame places only what reaches into the shown band: the leaves of the shown rows
// and columns and their ancestors, each opened node from its first and last leaf
// through the axes' prefix sums. It costs O(shown nodes × tree depth), never O(rows).
// Every node placed is stamped with the frame's paint generation, so the view's hit
// tests see exactly the nodes on the screen. Rectangles of nodes and buttons are kept
// as the hit tests read them, with every bound inside (right and bottom included).

#include "cube/engine/xhGridExportStructure.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/grid/xhGridGeometry.h"
#include "cube/grid/xhInternalGrid.h"

#include <vector>

class TCanvas;
class TCaptionNode;
class TCaptionNodes;
class TGridButton;
class TLabelNode;
class TSubLevelNode;

struct TCubeGridLayout {
  int R = 0; // header columns of the row dimensions
  int E = 0; // 1: an extra header column (column dimensions but no row header column)
  int C = 0; // header rows of the column dimensions
  int K = 0; // sub-level caption rows (1 summaries, 2 with functions, 3 with variants)
  int ColCount = 1;
  int RowCount = 1;

  static TCubeGridLayout Of(const TGridSize &Size);
  int FixedCols() const { return R + E; }
  int FixedRows() const { return C + K; }
  // The kind of a cell in grid coordinates; None outside the grid.
  TInternalCellKind CellKind(int Col, int Row) const;
  void GridToData(int &Col, int &Row) const;
  void DataToGrid(int &Col, int &Row) const;
  friend bool operator==(const TCubeGridLayout &, const TCubeGridLayout &) = default;
};

// The kind a cell event argument carries for a cell of this kind.
TGridCellKind ArgsCellKind(TInternalCellKind Kind);

// The node of a header cell: the label node on the way up from a leaf whose header
// offset is the deepest not after HeaderIndex; the sub-level node of a level above a
// data column; the caption node covering a header column or row. Nil when none.
TLabelNode *LabelNodeAt(TLabelNode *Leaf, int HeaderIndex);
TSubLevelNode *SubLevelNodeAt(TSubLevelNode *Column, int Level);
TCaptionNode *CaptionNodeAt(const TCaptionNodes *List, int HeaderIndex);

// The classic HLS to RGB conversion (hue in degrees, lightness and saturation 0..1).
TColor HLSToRGB(int Hue, double Lightness, double Saturation);
// The hot/cold colour of Value among values from Min to Max: red at the hot end, blue at
// the cold end, green between; red for all when Min equals Max.
TColor HotColdColor(double Value, double Min, double Max, TxhcColorSchema Schema);

// The colour text takes on Background: Text while it stands out enough (a contrast
// ratio of luminances of at least 3), else black or white, whichever stands out more.
// A handler's colour for a total, a selection or a hot/cold colour may each be chosen
// without the others in mind.
TColor ReadableTextColor(TColor Text, TColor Background);

// One height per grid row: DefaultRowHeight, except, with WordWrap and row header
// columns, the data rows whose leaf caption wraps into two lines or more in the room
// the leaf leaves beside its buttons (measured with the canvas's font).
std::vector<int> RowHeightsOf(const TCanvas &Canvas, const TGridInfo &View, const TCubeGridLayout &Layout,
                              const TGridAxis &Cols, int DefaultRowHeight, bool WordWrap);

template <class TNode> struct TPlacedNode {
  TNode *Node;
  TRect Rect; // screen pixels, right and bottom just outside
};

// What one frame shows of the header: the nodes placed in painting order (children
// before their parents), the painted areas, and the shown scrolled cells.
struct THeaderFrame {
  uint32_t Generation = 0;
  std::vector<TPlacedNode<TCaptionNode>> ColumnCaptions;
  std::vector<TPlacedNode<TCaptionNode>> RowCaptions;
  std::vector<TPlacedNode<TSubLevelNode>> SubLevels;
  std::vector<TPlacedNode<TLabelNode>> ColumnLabels;
  std::vector<TPlacedNode<TLabelNode>> RowLabels;
  TRect ColumnCaptionArea;
  TRect RowCaptionArea;
  TRect ColumnHeaderArea;
  TRect RowLabelArea;
  TRect DataArea;
  TRect RightOfColumns; // the client right of the last column, down to the end of the last row
  TRect BelowRows;      // the client below the last row
  // The scrolled cells shown (grid coordinates); Last < First when none.
  int FirstCol = 0, LastCol = -1, FirstRow = 0, LastRow = -1;
};

// Places the header nodes of the view that reach into the shown band, stamps them with
// Generation and fills Frame.
void PlaceHeaders(const TGridGeometry &Geometry, const TCubeGridLayout &Layout, TGridInfo &View,
                  uint32_t Generation, THeaderFrame &Frame);

// A rectangle with every bound inside (as nodes and buttons keep theirs) and back.
inline TRect BoundsIncluded(const TRect &R) { return {R.Left, R.Top, R.Right - 1, R.Bottom - 1}; }
inline TRect BoundsExcluded(const TRect &R) { return {R.Left, R.Top, R.Right + 1, R.Bottom + 1}; }
