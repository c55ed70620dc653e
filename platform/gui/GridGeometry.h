#pragma once
// The geometry of a cell grid in a window, as plain numbers: the column and row axes,
// the top-left scrolled cell, the client size and the reading direction. It answers
// where cells and blocks of cells lie, which cell holds a point, where column edges can
// be dragged, how far the grid can scroll and the scroll-bar positions of 0..127.
//
// Positions are client pixels. Under right-to-left reading the columns run from the
// right: rectangles and points are mirrored across the client width, so a pixel X of
// the logical (left-to-right) layout is ClientWidth - 1 - X on the screen.

#include "platform/gui/GridAxis.h"
#include "platform/rtl/Rect.h"

#include <optional>

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord &, const TGridCoord &) = default;
};

// A block of cells, both corners included.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool Contains(int Col, int Row) const { return Col >= Left && Col <= Right && Row >= Top && Row <= Bottom; }
  friend bool operator==(const TGridRect &, const TGridRect &) = default;
};

// The block spanned by two corner cells, whatever their order.
TGridRect GridRectOf(TGridCoord A, TGridCoord B);

// A column (or row) edge under the mouse: the cell it sizes, the edge (logical X, or Y)
// and the distance from the mouse to the edge.
struct TSizingHit {
  int Index = -1;
  int Pos = 0;
  int Ofs = 0;
  friend bool operator==(const TSizingHit &, const TSizingHit &) = default;
};

class TGridGeometry {
public:
  TGridGeometry(int DefaultColWidth, int DefaultRowHeight) : Cols(DefaultColWidth), Rows(DefaultRowHeight) {}

  TGridAxis Cols;
  TGridAxis Rows;
  TGridCoord TopLeft;
  // Horizontal pixel offset of a grid of one column (it scrolls by pixels).
  int ColOffset = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool RightToLeft = false;

  TAxisMetrics Horz() const { return Cols.Metrics(ClientWidth, TopLeft.X, Cols.Count() == 1 ? ColOffset : 0); }
  TAxisMetrics Vert() const { return Rows.Metrics(ClientHeight, TopLeft.Y); }

  // The cell's rectangle without the lines after it; empty when the cell is not shown.
  TRect CellBounds(int Col, int Row) const;
  // From the first shown cell of the block to the end of its last shown cell; empty when
  // no cell of it is shown.
  TRect BlockBounds(const TGridRect &Block) const;
  // The cell under a client point (the line after a cell is the cell's); (-1, -1) when
  // either coordinate falls outside the cells.
  TGridCoord CellAtPoint(int X, int Y) const;
  // The largest top-left cell that still shows the last column and row fully.
  TGridCoord MaxTopLeft() const;
  // A column edge that can be dragged at the point: within the header rows, for each
  // header column, then each shown column, then the client edge when it cuts a column.
  std::optional<TSizingHit> HitTestSizing(int X, int Y) const;
  // A row edge that can be dragged at the point: within the header columns, for each
  // header row, then each shown row, then the client edge when it cuts a row. Pos and
  // Ofs are then vertical.
  std::optional<TSizingHit> HitTestRowSizing(int X, int Y) const;

  // Scroll-bar positions (0..127) of a first scrolled cell and back; 0 when the axis
  // cannot scroll.
  static int ScrollPosition(int First, int Fixed, int MaxFirst);
  static int FirstFromScrollPosition(int Pos, int Fixed, int MaxFirst);

  int MirrorX(int X) const { return RightToLeft ? ClientWidth - 1 - X : X; }
  TRect Mirror(const TRect &R) const {
    return RightToLeft && !R.IsEmpty() ? TRect{ClientWidth - R.Right, R.Top, ClientWidth - R.Left, R.Bottom} : R;
  }
};
