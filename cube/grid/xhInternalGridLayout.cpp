/*
 * Turns the measures of a view into cell kinds, node lookups, colours, row heights and the screen
 * rectangles of header nodes. PlaceHeaders runs a TPlacer once per frame: it empties the frame's
 * lists, works out the painted areas and the shown cells, and then places captions, sub-levels,
 * column labels and row labels in that band. The shown cells have to be known before the labels,
 * since they choose the leaves to visit. Placing writes both to the frame and to the nodes, which
 * keep their rectangle with the frame's generation.
 */
#include "cube/grid/xhInternalGridLayout.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhInternalGridText.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Color.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

// --- Cells --------------------------------------------------------------------------

TCubeGridLayout TCubeGridLayout::Of(const TGridSize &Size) {
  return {Size.HeaderCols, Size.ExtraCol, Size.HeaderRows, Size.SubLevelRows, Size.ColCount, Size.RowCount};
}

// The tests go from the data area to the header parts, and later ones lean on earlier ones. With R
// = 2, E = 0, C = 1 and K = 2, columns 0 and 1 hold column dimension captions in row 0, row
// dimension captions in rows 1 and 2 and row labels from row 3; data starts at column 2, row 3.
TInternalCellKind TCubeGridLayout::CellKind(int Col, int Row) const {
  using enum TInternalCellKind;
  if (Col < 0 || Row < 0 || Col >= ColCount || Row >= RowCount)
    return None;
  const int HeaderCols = R + E;
  const bool InHeaderCols = Col < HeaderCols;
  if (!InHeaderCols && Row >= C + K)
    return Data;
  if (InHeaderCols) {
    if (R > 0 && Row >= C && Row <= C + K - 1)
      return RowDimensionCaption;
    if (C > 0 && Row < C)
      return ColumnDimensionCaption;
    if (R > 0 && Row >= C + K)
      return RowLabel;
    // Reached by the extra column below the column captions: with R = 0 it has neither row
    // captions nor row labels.
    return None;
  }
  if (C > 0 && Row < C)
    return ColumnLabel;
  // Rows from C + K on have already returned Data, so a caption row that K does not include cannot
  // match here.
  if (Row == C)
    return SummaryCaption;
  if (Row == C + 1)
    return FunctionCaption;
  if (Row == C + 2)
    return SubFunctionCaption;
  return None;
}

// Header cells come out negative: with two fixed columns and three fixed rows, grid cell (2, 3)
// becomes (0, 0) and (0, 0) becomes (-2, -3).
void TCubeGridLayout::GridToData(int &Col, int &Row) const {
  Col -= R + E;
  Row -= C + K;
}

void TCubeGridLayout::DataToGrid(int &Col, int &Row) const {
  Col += R + E;
  Row += C + K;
}

TGridCellKind ArgsCellKind(TInternalCellKind Kind) {
  switch (Kind) {
  case TInternalCellKind::Data: return gckData;
  case TInternalCellKind::RowDimensionCaption:
  case TInternalCellKind::ColumnDimensionCaption: return gckDimensionCaption;
  case TInternalCellKind::RowLabel:
  case TInternalCellKind::ColumnLabel: return gckLabel;
  case TInternalCellKind::SummaryCaption: return gckSummaryCaption;
  case TInternalCellKind::FunctionCaption: return gckFunctionCaption;
  case TInternalCellKind::SubFunctionCaption: return gckSubFunctionCaption;
  case TInternalCellKind::None: break;
  }
  return gckNone;
}

TLabelNode *LabelNodeAt(TLabelNode *Leaf, int HeaderIndex) {
  // Offsets shrink on the way up, so the first match is the deepest one. A leaf at offset 1 also
  // answers for header index 2, while index 0 goes to its parent.
  for (TLabelNode *N = Leaf; N; N = N->Parent())
    if (N->HeaderOffset() <= HeaderIndex)
      return N;
  return nullptr;
}

TSubLevelNode *SubLevelNodeAt(TSubLevelNode *Column, int Level) {
  for (TSubLevelNode *N = Column; N; N = N->Parent())
    if (int(N->Type()) == Level)
      return N;
  return nullptr;
}

TCaptionNode *CaptionNodeAt(const TCaptionNodes *List, int HeaderIndex) {
  if (List)
    for (TCaptionNode *N : *List)
      if (HeaderIndex >= N->Offset() && HeaderIndex < N->Offset() + N->LevelCount())
        return N;
  return nullptr;
}

// --- Colours ------------------------------------------------------------------------

TColor HLSToRGB(int Hue, double Lightness, double Saturation) {
  const double L = Lightness, S = Saturation;
  // Without saturation the hue has no effect and the three channels are equal.
  if (S == 0) {
    const int V = int(Round(L * 255));
    return RGBColor(V, V, V);
  }
  // M2 is the strongest channel value and M1 the weakest; lightness 0.5 with saturation 1 gives 1
  // and 0.
  const double M2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  const double M1 = 2 * L - M2;
  // One channel from its hue, shifted by 120 degrees for red and blue. A single turn brings it
  // back into range for hues of 0 to 360. Hue 240 at full saturation and lightness 0.5 gives red
  // M1 = 0, green M1 = 0 and blue, at 120, M2 = 1.
  auto Channel = [&](double H) {
    if (H < 0)
      H += 360;
    else if (H > 360)
      H -= 360;
    double V = M1;
    if (H < 60)
      V = M1 + (M2 - M1) * H / 60;
    else if (H < 180)
      V = M2;
    else if (H < 240)
      V = M1 + (M2 - M1) * (240 - H) / 60;
    return int(Round(V * 255));
  };
  return RGBColor(Channel(Hue + 120), Channel(Hue), Channel(Hue - 120));
}

TColor HotColdColor(double Value, double Min, double Max, TxhcColorSchema Schema) {
  // Equal bounds would divide by zero below.
  if (Min == Max)
    return clRed;
  // X is 1 at the hot end and 0 at the cold end; the schema decides which of Min and Max is hot.
  const double X = Schema == xhcHighestIsHot ? (Value - Min) / (Max - Min) : (Max - Value) / (Max - Min);
  // The hue runs from 240 (blue) down to 0 (red) while saturation rises from 0.5 to 1. For 5
  // between 0 and 10, X is 0.5, which gives hue 120 and saturation 0.75, a green.
  return HLSToRGB(int(Round((1 - X) * 240)), 0.5, double(50 + Trunc(50 * X)) / 100);
}

namespace {
// Relative luminance of the colour as shown (system colours through the palette).
double Luminance(TColor Color) {
  const QColor C = ColorToQColor(Color);
  // Undoes the sRGB gamma of one channel, because luminance is a weighted sum of linear light.
  const auto Linear = [](int Channel) {
    const double V = Channel / 255.0;
    return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(C.red()) + 0.7152 * Linear(C.green()) + 0.0722 * Linear(C.blue());
}
// Symmetric in its arguments: 1 for equal luminances, 21 for black against white.
double Contrast(double A, double B) { return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05); }
} // namespace

TColor ReadableTextColor(TColor Text, TColor Background) {
  const double Back = Luminance(Background);
  if (Contrast(Luminance(Text), Back) >= 3)
    return Text;
  // Black has luminance 0 and white 1. On a background of 0.2 black reaches 0.25 / 0.05 = 5 and
  // white 1.05 / 0.25 = 4.2, so black wins; a tie goes to black too.
  return Contrast(0, Back) >= Contrast(1, Back) ? clBlack : clWhite;
}

// --- Row heights --------------------------------------------------------------------

std::vector<int> RowHeightsOf(const TCanvas &Canvas, const TGridInfo &View, const TCubeGridLayout &Layout,
                              const TGridAxis &Cols, int DefaultRowHeight, bool WordWrap) {
  // Header rows have entries as well and keep the default height. The lower bound of 0 keeps a
  // negative count from becoming a huge size.
  std::vector<int> Heights(size_t(std::max(Layout.RowCount, 0)), DefaultRowHeight);
  if (!WordWrap || Layout.R < 1)
    return Heights;
  const int T = Canvas.TextHeight(QStringLiteral("Wq"));
  // The blank above and below a line of text. With a default height of 20 and text of 14 it is 3,
  // so two lines take 3 + 2 * 17 = 37, and one line would take the default 20.
  const int S = (DefaultRowHeight - T) / 2;
  const int64_t End = Cols.Offset(Layout.FixedCols());
  QStringList Lines;
  for (const TLabelNode *Leaf : View.RowLeaves()) {
    const size_t Row = size_t(Layout.FixedRows() + Leaf->LeafNumber());
    // A negative leaf number needs its own test: added to the fixed rows it could still land on a
    // header row inside the vector.
    if (Leaf->LeafNumber() < 0 || Row >= Heights.size())
      continue;
    const int Buttons = (Leaf->NextButton() ? 1 : 0) + (Leaf->HierarchyButton() ? 1 : 0);
    // A button takes 17 pixels and 2 more stay free: 100 pixels with one button leave 81 for the
    // caption.
    const int Room = ClampToInt(End - Cols.Offset(Leaf->HeaderOffset())) - 17 * Buttons - 2;
    const QString Caption = Leaf->GetCaption();
    // A caption narrower than the room stays one line (wrapping only joins its words
    // with single blanks): one measurement instead of one per word.
    if (Room > 0 && Canvas.TextWidth(Caption) < Room)
      continue;
    WrapText(Canvas, Caption, Room, Lines);
    if (Lines.size() >= 2)
      Heights[Row] = S + int(Lines.size()) * (T + S);
  }
  return Heights;
}

// --- Header nodes of a frame --------------------------------------------------------

namespace {

// Works in logical coordinates, and Stamp and Areas mirror the results into screen coordinates. It
// holds references to its arguments, so it must not outlive the PlaceHeaders call.
class TPlacer {
public:
  TPlacer(const TGridGeometry &G, const TCubeGridLayout &L, TGridInfo &View, uint32_t Generation, THeaderFrame &F)
      : G(G), L(L), View(View), Gen(Generation), F(F), H(G.Horz()), V(G.Vert()),
        HFixed(ClampToInt(G.Cols.Offset(L.FixedCols()))), VFixed(ClampToInt(G.Rows.Offset(L.FixedRows()))),
        SubRow(G.Rows.Extent(0) + G.Rows.LineWidth()) {}

  void Run() {
    F.Generation = Gen;
    F.ColumnCaptions.clear();
    F.RowCaptions.clear();
    F.SubLevels.clear();
    F.ColumnLabels.clear();
    F.RowLabels.clear();
    Areas();
    Shown(H, F.FirstCol, F.LastCol);
    Shown(V, F.FirstRow, F.LastRow);
    Captions();
    const int DataCols = int(View.DataColumns().size());
    const int FirstData = std::max(F.FirstCol - L.FixedCols(), 0);
    // With no shown column LastCol lies before FirstCol, and with no data columns the bound is -1;
    // either way the range is empty and the block below is skipped.
    const int LastData = std::min(F.LastCol - L.FixedCols(), DataCols - 1);
    if (FirstData <= LastData) {
      if (TSubLevelNodes *Tree = View.SubLevelTree())
        PlaceSubLevels(Tree, FirstData, LastData);
      // Sub-levels are looked up by data column, but the column tree by its own leaf numbers, and
      // a column leaf may span several data columns. The band is therefore translated through the
      // nodes of its two end columns.
      const TLabelNode *A = View.DataColumns()[size_t(FirstData)]->ColumnNode();
      const TLabelNode *B = View.DataColumns()[size_t(LastData)]->ColumnNode();
      if (View.ColumnTree() && A && B)
        PlaceColumns(View.ColumnTree(), A->LeafNumber(), B->LeafNumber());
    }
    const int Leaves = int(View.RowLeaves().size());
    const int FirstLeaf = std::max(F.FirstRow - L.FixedRows(), 0);
    const int LastLeaf = std::min(F.LastRow - L.FixedRows(), Leaves - 1);
    if (L.R > 0 && View.RowTree() && FirstLeaf <= LastLeaf)
      PlaceRows(View.RowTree(), FirstLeaf, LastLeaf);
  }

private:
  // The scrolled cells of an axis that start inside the client.
  static void Shown(const TAxisMetrics &M, int &First, int &Last) {
    First = M.FirstGridCell;
    Last = First - 1;
    // End is exclusive, hence the lookup at End - 1 below. If it does not pass the fixed part, no
    // scrolled cell is visible and Last stays at First - 1.
    const int End = std::min(M.GridBoundary, M.GridExtent);
    if (First < M.CellCount && End > M.FixedBoundary)
      Last = std::max(M.CellAt(End - 1), First - 1);
  }

  int ColStart(int DataCol) const { return ClampToInt(H.Start(L.FixedCols() + DataCol)); }
  // The end includes the grid line after the column.
  int ColEnd(int DataCol) const {
    const int GridCol = L.FixedCols() + DataCol;
    return ClampToInt(H.Start(GridCol) + G.Cols.Extent(GridCol) + H.LineWidth);
  }
  int RowStart(int Leaf) const { return ClampToInt(V.Start(L.FixedRows() + Leaf)); }
  int RowEnd(int Leaf) const {
    const int GridRow = L.FixedRows() + Leaf;
    return ClampToInt(V.Start(GridRow) + G.Rows.Extent(GridRow) + V.LineWidth);
  }
  int HeaderX(int Col) const { return ClampToInt(G.Cols.Offset(Col)); }
  int HeaderY(int Row) const { return ClampToInt(G.Rows.Offset(Row)); }

  void Areas() {
    const int HEnd = H.GridBoundary, VEnd = V.GridBoundary;
    F.ColumnCaptionArea = L.C > 0 ? G.Mirror({0, 0, HFixed,
                                              VFixed - (L.R > 0 ? G.Rows.Extent(L.FixedRows() - 1) + V.LineWidth : 0)})
                                  : TRect{};
    F.RowCaptionArea = L.R > 0 ? G.Mirror({0, VFixed - L.K * SubRow, HFixed, VFixed}) : TRect{};
    F.ColumnHeaderArea = G.Mirror({HFixed, 0, HEnd, VFixed});
    F.RowLabelArea = G.Mirror({0, VFixed, HFixed, VEnd});
    F.DataArea = G.Mirror({HFixed, VFixed, HEnd, VEnd});
    F.RightOfColumns = G.Mirror({HEnd, 0, G.ClientWidth, VEnd});
    F.BelowRows = G.Mirror({0, VEnd, G.ClientWidth, G.ClientHeight});
  }

  // The node gets inclusive bounds for hit tests and the list gets exclusive ones for painting;
  // both come from the same mirrored rectangle.
  template <class TNode> void Stamp(std::vector<TPlacedNode<TNode>> &List, TNode *N, const TRect &Logical) {
    const TRect R = G.Mirror(Logical);
    N->SetRect(BoundsIncluded(R), Gen);
    List.push_back({N, R});
  }

  // Captions lie in the fixed header, so they are placed without a test against the shown band.
  void Captions() {
    if (L.C > 0 && View.ColumnCaptions())
      for (TCaptionNode *N : *View.ColumnCaptions())
        Stamp(F.ColumnCaptions, N, {0, HeaderY(N->Offset()), HFixed, HeaderY(N->Offset() + N->LevelCount())});
    if (L.R > 0 && View.RowCaptions())
      for (TCaptionNode *N : *View.RowCaptions())
        Stamp(F.RowCaptions, N,
              {HeaderX(N->Offset()), VFixed - L.K * SubRow, HeaderX(N->Offset() + N->LevelCount()), VFixed});
  }

  // Buttons at the node's top left corner: the next-dimension button first, the
  // hierarchy button right after it.
  static void PlaceButtons(TLabelNode *N, const TRect &R) {
    int X = R.Left + 2;
    for (TGridButton *B : {N->NextButton(), N->HierarchyButton()})
      if (B) {
        // With R.Left = 100 the first button covers 102 to 116 and the second 117 to 131. If there
        // is no next-dimension button, the hierarchy button takes the first place.
        B->Rect = BoundsIncluded({X, R.Top + 2, X + 15, R.Top + 17});
        X += 15;
      }
  }

  // Calls Place for every node of the tree whose leaves meet First..Last, the nodes below
  // a node before it; the first node of each sibling list by bisection. A stack of our
  // own: an opened hierarchy nests as deep as the hierarchy.
  template <class TFn> static void ForEachInBand(TLabelNodes *Tree, int First, int Last, TFn Place) {
    struct TFrame {
      TLabelNodes *List;
      int32_t Next;
      TLabelNode *Pending; // placed once its children are
    };
    const auto Start = [&](TLabelNodes *List) {
      // The bisection relies on siblings being ordered by their leaves.
      return int32_t(std::partition_point(List->begin(), List->end(),
                                          [&](const TLabelNode *N) { return N->LastLeaf() < First; }) -
                     List->begin());
    };
    std::vector<TFrame> Stack{{Tree, Start(Tree), nullptr}};
    while (!Stack.empty()) {
      TFrame &Top = Stack.back();
      // Back from the children's list, the parent is placed now. This has to come before the
      // end-of-list test, or the last opened node of a list would be popped unplaced.
      if (Top.Pending) {
        Place(Top.Pending);
        Top.Pending = nullptr;
      }
      if (Top.Next >= Top.List->Count() || Top.List->Items(Top.Next)->FirstLeaf() > Last) {
        Stack.pop_back();
        continue;
      }
      TLabelNode *N = Top.List->Items(Top.Next++);
      if (N->IsLeaf()) {
        Place(N);
        continue;
      }
      // Set before the push, which may move the stack's storage and leave Top dangling.
      Top.Pending = N;
      Stack.push_back(TFrame{N->Children(), Start(N->Children()), nullptr});
    }
  }

  void PlaceRows(TLabelNodes *Tree, int First, int Last) {
    ForEachInBand(Tree, First, Last, [&](TLabelNode *N) {
      // An opened node ends where its children's header column begins; a leaf fills the rest up to
      // the data.
      const int Right = N->IsLeaf() ? HFixed : HeaderX(N->Children()->Items(0)->HeaderOffset());
      Stamp(F.RowLabels, N, {HeaderX(N->HeaderOffset()), RowStart(N->FirstLeaf()), Right, RowEnd(N->LastLeaf())});
      PlaceButtons(N, F.RowLabels.back().Rect);
    });
  }

  void PlaceSubLevels(TSubLevelNodes *List, int First, int Last) {
    auto It =
        std::partition_point(List->begin(), List->end(), [&](const TSubLevelNode *N) { return N->LastLeaf() < First; });
    for (; It != List->end() && (*It)->FirstLeaf() <= Last; ++It) {
      TSubLevelNode *N = *It;
      if (N->Children())
        PlaceSubLevels(N->Children(), First, Last);
      // Types count from 0 at the top. With VFixed = 100, SubRow = 20 and K = 2, type 0 starts at
      // 60 and type 1 at 80.
      const int Top = VFixed - SubRow * (L.K - int(N->Type()));
      Stamp(F.SubLevels, N, {ColStart(N->FirstLeaf()), Top, ColEnd(N->LastLeaf()), Top + SubRow});
    }
  }

  void PlaceColumns(TLabelNodes *Tree, int First, int Last) {
    ForEachInBand(Tree, First, Last, [&](TLabelNode *N) {
      // A negative result means that the node has no data column, so there is nothing to place.
      const int FirstCol = View.FirstDataColumn(N);
      if (FirstCol < 0)
        return;
      const int Bottom = N->IsLeaf() ? VFixed - SubRow * L.K : HeaderY(N->Children()->Items(0)->HeaderOffset());
      Stamp(F.ColumnLabels, N,
            {ColStart(FirstCol), HeaderY(N->HeaderOffset()), ColEnd(FirstCol + View.DataColumnCount(N) - 1), Bottom});
      PlaceButtons(N, F.ColumnLabels.back().Rect);
    });
  }

  const TGridGeometry &G;
  const TCubeGridLayout &L;
  TGridInfo &View;
  const uint32_t Gen;
  THeaderFrame &F;
  const TAxisMetrics H, V;
  const int HFixed, VFixed, SubRow;
};

} // namespace

void PlaceHeaders(const TGridGeometry &Geometry, const TCubeGridLayout &Layout, TGridInfo &View,
                  uint32_t Generation, THeaderFrame &Frame) {
  TPlacer(Geometry, Layout, View, Generation, Frame).Run();
}
