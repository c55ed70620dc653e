#pragma once
// One axis of a cell grid (its columns or its rows) as plain numbers: the cell count,
// the leading fixed cells that never scroll, the default extent, extents stored per cell
// once one differs, and the line after every cell. Positions come from prefix sums of
// extent + line, kept lazily, so finding where a cell starts or which cell holds a pixel
// costs O(log n) (O(1) while no extent is stored) whatever the number of cells.
//
// TAxisMetrics places the axis in a window: the client extent, the first scrolled cell
// shown (LeftCol or TopRow) and, for a grid of one column, a pixel offset.

#include <cstdint>
#include <vector>

class TGridAxis;

struct TAxisMetrics {
  const TGridAxis *Axis = nullptr;
  int LineWidth = 0;
  int FixedBoundary = 0;  // where the fixed cells end, their lines included
  int FirstGridCell = 0;  // first scrolled cell shown
  int GridBoundary = 0;   // where the last shown cell ends (its line included), or the client edge cutting it
  int LastFullVisibleCell = 0; // last cell whose extent ends inside the client (FirstGridCell when none does)
  int FullVisBoundary = 0;     // end of that cell, its line included
  int CellCount = 0;
  int GridExtent = 0;     // the client width or height
  int64_t Base = 0;       // axis offset minus screen position of the scrolled cells

  // Where cell Index starts on the screen, also when it is scrolled out (above or left of
  // the fixed cells, or past the client edge).
  int64_t Start(int Index) const;
  // The cell is on the screen: fixed, or scrolled in and starting before the client edge.
  bool Shown(int Index) const;
  // The cell under a screen position; the line after a cell belongs to it; -1 outside the cells.
  int CellAt(int Pos) const;
};

class TGridAxis {
public:
  // More stored extents than this do not fit the platform's grids.
  static constexpr int MaxStoredExtents = 134217725;

  explicit TGridAxis(int DefaultExtent) : FDefault(DefaultExtent) {}

  int Count() const { return FCount; }
  // New cells get no stored extent (the default); stored extents of removed cells go.
  // Raises EInvalidGridOperation "Grid too large for operation" when stored extents would
  // pass MaxStoredExtents (nothing changes then).
  void SetCount(int Value);
  int FixedCount() const { return FFixed; }
  void SetFixedCount(int Value) { FFixed = Value; }
  int DefaultExtent() const { return FDefault; }
  void SetDefaultExtent(int Value);
  int LineWidth() const { return FLine; }
  void SetLineWidth(int Value);

  bool HasStoredExtents() const { return !FExtents.empty(); }
  // The stored extent, or the default for a cell without one (any index).
  int Extent(int Index) const;
  // Stores an extent, creating the stored extents (all default) on first use; Index must
  // lie in 0..Count - 1 (the grid checks).
  void SetExtent(int Index, int Value);
  // Every cell's extent at once (Values.size() must equal Count).
  void SetExtents(std::vector<int> Values);
  void ClearExtents();
  // The stored extent of From moves to To; those between shift by one.
  void MoveExtent(int From, int To);

  // Offset of cell Index from the start of cell 0: extents and lines of the cells before it.
  int64_t Offset(int Index) const;
  // The largest K in 0..Count with Offset(K) <= Pos; -1 when Pos < 0.
  int LastOffsetNotAbove(int64_t Pos) const;
  // The smallest K in 0..Count with Offset(K) >= Pos.
  int FirstOffsetNotBelow(int64_t Pos) const;

  TAxisMetrics Metrics(int GridExtent, int FirstGridCell, int PixelOffset = 0) const;
  // The smallest first scrolled cell that shows Cell fully (at least FixedCount, at most Cell).
  int FirstShowingFully(int Cell, int GridExtent) const;
  // The largest first scrolled cell that still shows the last cell fully.
  int MaxFirst(int GridExtent) const { return FirstShowingFully(FCount - 1, GridExtent); }

private:
  int Step() const { return FDefault + FLine; }
  void Invalidate(int From) const;
  void EnsureOffsets(int UpTo) const;

  int FCount = 1;
  int FFixed = 0;
  int FDefault;
  int FLine = 1;
  std::vector<int> FExtents; // empty: none stored
  mutable std::vector<int64_t> FOffsets; // prefix sums, valid up to FValid
  mutable int FValid = -1;
};
