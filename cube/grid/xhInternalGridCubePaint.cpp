// Painting of the cube grid, area by area: the column and the row dimension captions,
// the column headers (sub-level captions, then column labels), the row labels, the data
// cells, then the client beyond the last column and row. Each area is clipped; header
// nodes come children first. The draw events see one argument object of each kind.

#include "cube/grid/xhInternalGridCube.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhGradient.h"
#include "cube/grid/xhInternalGridText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/WideText.h"

namespace {

// Right and Bottom are exclusive, so rectangles that only touch do not meet: for spans 0 to 10 and
// 10 to 20 the test 10 < 10 fails. An empty rectangle inside another one can still pass, which is
// why InArea tests IsEmpty separately.
bool Meets(const TRect &A, const TRect &B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

void TInternalGrid::Paint() {
  TCanvas &Cv = Canvas();
  TGridInfo *View = FViewModel;
  if (!FViewActive || !View || !View->IsActive() || Loading()) {
    Cv.Brush = {Color(), bsSolid};
    Cv.FillRect(Cv.ClipRect());
    return;
  }
  // Has to come before any drawing: the areas, the node lists with their rectangles and the range
  // of shown columns and rows used below are all read from FFrame.
  PlaceHeaders(Geometry(), FLayout, *View, View->NewPaintGeneration(), FFrame);
  FPaintClip = Cv.ClipRect();
  FDrawArgs.Reset();
  FCustomDrawArgs.Reset();
  // Each area clipped to itself and first filled with the grid's colour, so what no cell
  // covers (a corner of kind 0, a header without nodes) shows the background.
  auto InArea = [&](const TRect &Area, bool Fill, auto &&Body) {
    // An area outside the clip is skipped with its whole body, so no draw events are raised for
    // its cells.
    if (Area.IsEmpty() || !Meets(Area, FPaintClip))
      return;
    TCanvasClip Clip(Cv, Area);
    if (Fill) {
      Cv.Brush = {Color(), bsSolid};
      Cv.FillRect(Area);
    }
    Body();
  };
  if (FLayout.C > 0)
    InArea(FFrame.ColumnCaptionArea, true, [&] {
      for (const auto &P : FFrame.ColumnCaptions)
        PaintCaption(P.Node, P.Rect, true);
    });
  if (FLayout.R > 0)
    InArea(FFrame.RowCaptionArea, true, [&] {
      for (const auto &P : FFrame.RowCaptions)
        PaintCaption(P.Node, P.Rect, false);
    });
  const bool HasDataColumns = !View->DataColumns().empty();
  InArea(FFrame.ColumnHeaderArea, true, [&] {
    if (!HasDataColumns)
      return;
    FDrawArgs.Reset();
    for (const auto &P : FFrame.SubLevels)
      PaintSubLevel(P.Node, P.Rect);
    if (!FFrame.ColumnLabels.empty()) {
      // PaintLabel does not set SubLevelNode, so without this reset the labels would carry the
      // node of the last sub-level caption to the handlers.
      FDrawArgs.Reset();
      for (const auto &P : FFrame.ColumnLabels)
        PaintLabel(P.Node, P.Rect);
    }
  });
  InArea(FFrame.RowLabelArea, true, [&] {
    FDrawArgs.Reset();
    for (const auto &P : FFrame.RowLabels)
      PaintLabel(P.Node, P.Rect);
  });
  FDrawArgs.Reset();
  // With data columns the cells and their grid lines cover the area themselves, so it is not
  // filled first; without them the fill is all it gets.
  InArea(FFrame.DataArea, !HasDataColumns, [&] {
    if (HasDataColumns)
      PaintDataCells();
  });
  Cv.Brush = {Color(), bsSolid};
  Cv.FillRect(FFrame.RightOfColumns);
  Cv.FillRect(FFrame.BelowRows);
}

// Copies a font handed by a typed event into the draw arguments, so CustomDraw later passes on the
// font really used. Null, or the arguments' own font, means there is nothing to copy. The readable
// text colour goes to the canvas only; the arguments keep the colour the handler chose.
void TInternalGrid::TakeArgs(TFont *Font) {
  if (Font && Font != &FDrawArgs.Font)
    FDrawArgs.Font.Assign(*Font);
  Canvas().Font().Assign(FDrawArgs.Font);
  Canvas().Brush = {FDrawArgs.Color, bsSolid};
  // Every text the grid paints stays readable on its background, whoever chose the two.
  Canvas().Font().SetColor(ReadableTextColor(FDrawArgs.Font.Color(), FDrawArgs.Color));
}

// Relies on TakeArgs having set the brush just before, since both fills take their colour from it.
void TInternalGrid::FillHeaderCell(const TRect &R) {
  TCanvas &Cv = Canvas();
  if (FVisualStyle == vsXP)
    DrawGlassRect(Cv, R, Cv.Brush.Color);
  else
    Cv.FillRect(R);
  Cv.DrawEdge(R, TEdge::RaisedInner);
}

void TInternalGrid::CustomDraw(const TRect &R) {
  if (!OnCustomDrawCell)
    return;
  // The copy comes first and the canvas and rectangle after it, because the draw arguments have
  // neither. Changes the handler makes to its copy do not reach FDrawArgs.
  FCustomDrawArgs.Assign(FDrawArgs);
  FCustomDrawArgs.Canvas = &Canvas();
  FCustomDrawArgs.CellRect = R;
  OnCustomDrawCell(EventSender(), FCustomDrawArgs);
}

// --- Header cells ---------------------------------------------------------------------

void TInternalGrid::PaintCaption(TCaptionNode *Node, const TRect &R, bool ColumnCaption) {
  TDrawCellEventArgs &A = FDrawArgs;
  A.Text = Node->GetCaption();
  A.Font.Assign(*CaptionFont());
  A.Color = FCaptionColor;
  A.CellKind = gckDimensionCaption;
  A.State = gdFixed;
  A.DimState = Node->DimState();
  TFont *Font = &A.Font;
  // OnDrawCell takes precedence: while it is set, the typed caption event is not called. Only the
  // typed event can point Font at another font.
  if (OnDrawCell)
    OnDrawCell(EventSender(), A);
  else if (OnDrawCaptionCell)
    OnDrawCaptionCell(EventSender(), A.Text, Font, A.Color, Node->DimState());
  TakeArgs(Font);
  TCanvas &Cv = Canvas();
  // Captions are drawn in full at design time too.
  if (FDefaultDrawing || Designing()) {
    FillHeaderCell(R);
    const int Left = ContentLeft(R);
    // The 16 pixel icon sits at the right end of a column caption and at the left end of a row
    // caption. With R.Right = 100 the icon starts at 83 and the text ends at 100 - 19 - 2 = 79;
    // with Left = 2 the icon ends before 18 and the text starts at 2 + 15 + 2 = 19.
    Cv.Draw(ColumnCaption ? R.Right - 17 : Left, R.Top + 2, FCaptionImages, ciDimension);
    TRect T = R;
    T.Top += 2;
    if (ColumnCaption) {
      T.Right = R.Right - 19;
      T.Left = Left - 2; // the text is narrowed by 2 below
    } else {
      T.Left = Left + 15;
    }
    DrawAlignedText(Cv, A.Text, T.Inflated(-2, -1), ColumnCaption ? taRightJustify : taLeftJustify, vpTop);
  } else {
    Cv.FillRect(R);
  }
  CustomDraw(R);
}

int TInternalGrid::ContentLeft(const TRect &R) const {
  if (!FCornerControl || FCornerControl->isHidden())
    return R.Left + 2;
  // The geometry is relative to the control's parent, so it compares with R only if both use the
  // same origin. QRect's right() and bottom() are inclusive: a control at 0, 0 of 16 by 16 pixels
  // has right() = 15, and a cell from 0 to 100 starts its content at 18 instead of 2. A control
  // reaching the cell's right edge leaves no room beside it, so the usual start is kept.
  const QRect C = FCornerControl->geometry();
  // The first line of icon and text runs from Top + 2 for 16 pixels.
  const bool Covers = C.left() <= R.Left + 2 && C.right() >= R.Left + 2 && C.top() < R.Top + 18 &&
                      C.bottom() >= R.Top + 2 && C.right() < R.Right;
  return Covers ? C.right() + 3 : R.Left + 2;
}

void TInternalGrid::PaintSubLevel(TSubLevelNode *Node, const TRect &R) {
  TDrawCellEventArgs &A = FDrawArgs;
  A.Font.Assign(*LabelFont());
  A.Color = FLabelColor;
  int Icon = ciSummary;
  switch (Node->Type()) {
  case ltSummary:
    A.CellKind = gckSummaryCaption;
    break;
  case ltFunction:
    A.CellKind = gckFunctionCaption;
    Icon = ciFunction;
    break;
  case ltSubFunction:
    A.CellKind = gckSubFunctionCaption;
    // The first nine variants use their own index as the image, and higher ones share the custom
    // image: 3 stays 3, 12 becomes 9.
    Icon = std::min(int(Node->SubFunction()), int(ciCustomVariant));
    break;
  }
  A.Text = Node->GetCaption();
  A.Alignment = taCenter;
  A.State = gdFixed;
  // A sub-level caption belongs to a column, so both node fields name its column node, which may
  // be null.
  A.ColNode = A.RowNode = Node->ColumnNode();
  A.DimState = Node->ColumnNode() ? Node->ColumnNode()->DimState() : nullptr;
  A.SubLevelNode = Node;
  if (OnDrawCell)
    OnDrawCell(EventSender(), A);
  TakeArgs(nullptr);
  TCanvas &Cv = Canvas();
  // Unlike PaintCaption, design time gives only the plain fill here.
  if (!FDefaultDrawing || Designing()) {
    Cv.FillRect(R);
  } else {
    FillHeaderCell(R);
    const int W = Cv.TextWidth(A.Text);
    const int I = FShowIcons ? 16 : 0;
    TAlignment Align = A.Alignment;
    int X = R.Left + 2;
    if (Align == taRightJustify) {
      X = R.Right - W - 4 - I;
    } else if (Align == taCenter) {
      // Centres icon and text as one block: with a width of 100 from 0, W = 40 and icons on, X =
      // (100 - 58) / 2 = 21. The alignment then turns to left, because X already holds the
      // centring and the text would otherwise be centred a second time in the remaining space.
      X = R.Left + (R.Width() - (FShowIcons ? W + I + 2 : W)) / 2;
      Align = taLeftJustify;
    }
    // Text wider than the cell would give a start left of it, for example (100 - 138) / 2 = -19
    // for W = 120; this holds it at the first content pixel.
    X = std::max(X, ContentLeft(R));
    if (FShowIcons) {
      Cv.Draw(X, R.Top + 2, FCaptionImages, Icon);
      X += 18;
    }
    DrawAlignedText(Cv, A.Text, TRect{X, R.Top + 2, R.Right, R.Bottom}.Inflated(-2, -1), Align, vpTop);
  }
  // The column the rows are sorted by.
  const TValueSortData &Sort = FViewModel->ValueSort();
  // State 2 shows no mark. Otherwise the leaf must match the sort in function, variant, field name
  // regardless of case, and column node; Summary is tested before its field name is read. The mark
  // also appears with default drawing off.
  if (Node->IsLeaf() && Sort.State != 2 && Node->Summary() && Sort.Function == Node->Function() &&
      Sort.SubFunction == Node->SubFunction() &&
      Sort.FieldName.compare(Node->Summary()->FieldName(), Qt::CaseInsensitive) == 0 &&
      Sort.MatchesNode(Node->ColumnNode())) {
    const TRect Mark{R.Right - 17, R.Bottom - 17, R.Right - 2, R.Bottom - 2};
    Cv.Draw(Mark.Left, Mark.Top, FLabelImages, Sort.State == 1 ? liSortingDown : liSortingUp);
    Cv.Frame3D(Mark, clBtnShadow, clBtnHighlight);
  }
  CustomDraw(R);
}

void TInternalGrid::PaintLabel(TLabelNode *Node, const TRect &R) {
  TDrawCellEventArgs &A = FDrawArgs;
  A.Text = WideTrim(Node->GetCaption());
  A.Font.Assign(*LabelFont());
  A.Color = Node->IsTotal() ? FLabelSumColor : FLabelColor;
  A.Alignment = taLeftJustify;
  A.CellKind = gckLabel;
  A.State = gdFixed;
  A.ColNode = A.RowNode = Node;
  A.DimState = Node->DimState();
  TFont *Font = &A.Font;
  if (OnDrawCell)
    OnDrawCell(EventSender(), A);
  else if (OnDrawLabelCell)
    OnDrawLabelCell(EventSender(), A.Text, Font, A.Color, Node);
  TakeArgs(Font);
  TCanvas &Cv = Canvas();
  if (FDefaultDrawing && !Designing()) {
    FillHeaderCell(R);
    // Each button takes 17 pixels, its 15 pixel image and 2 of space, so the text moves right by
    // 17 or 34 before the margin of 2.
    const int Buttons = (Node->NextButton() ? 1 : 0) + (Node->HierarchyButton() ? 1 : 0);
    TRect T = R;
    T.Left += 17 * Buttons;
    T.Top += 2;
    T = T.Inflated(-2, -1);
    const int TH = Cv.TextHeight(A.Text);
    const int S = DefaultRowHeight() - TH;
    // The text is wrapped only if two lines and half the spare height of a default row fit. With a
    // default row of 20 and a text height of 14, S is 6 and 2 * 14 + 3 = 31 pixels are needed; T
    // is 4 lower than the cell, so wrapping starts at a cell height of 35.
    if (T.Height() < 2 * TH + S / 2) {
      DrawAlignedText(Cv, A.Text, T, A.Alignment, vpTop);
    } else {
      WrapText(Cv, A.Text, T.Width(), FLines);
      DrawTextLines(Cv, FLines, T, TH, S / 2, A.Alignment, vpTop);
    }
  }
  CustomDraw(R);
  // Drawn after CustomDraw and whatever FDefaultDrawing says, so the buttons stay visible over
  // anything a handler painted.
  PaintButtons(Node);
}

void TInternalGrid::PaintButtons(const TLabelNode *Node) {
  TCanvas &Cv = Canvas();
  // An opened button gets the sunken frame and a closed one under the mouse the raised frame;
  // being hot makes no difference to an opened one.
  auto Button = [&](const TGridButton *B, bool Opened, int Image) {
    const TRect R = BoundsExcluded(B->Rect);
    Cv.Draw(R.Left, R.Top, FLabelImages, Image);
    if (Opened)
      Cv.Frame3D(R, clBtnShadow, clBtnHighlight);
    else if (B->Hot)
      Cv.Frame3D(R, clBtnHighlight, clBtnShadow);
  };
  if (const TGridButton *B = Node->NextButton())
    Button(B, Node->OpenedToNext(), Node->OpenedToNext() ? liValueOpen : liValueClose);
  if (const TGridButton *B = Node->HierarchyButton()) {
    const bool Opened = Node->HierarchyOpened(), Group = Node->IsGroup();
    Button(B, Opened,
           Opened ? (Group ? liGroupValueOpen : liHierValueOpen) : (Group ? liGroupValueClose : liHierValueClose));
  }
}

// --- Data cells -----------------------------------------------------------------------

void TInternalGrid::PaintDataCells() {
  TCanvas &Cv = Canvas();
  TGridInfo *View = FViewModel;
  const TGridGeometry &G = Geometry();
  const TAxisMetrics H = G.Horz(), V = G.Vert();
  const int ColLine = H.LineWidth, RowLine = V.LineWidth;
  const TGridRect Selection = SelectedRect();
  const bool HasFocus = IsActiveControl() || hasFocus();
  // Taken here because the loop variables Row and Col hide the methods of the same names further
  // down.
  const TGridCoord Current{Col(), Row()};
  const bool Draw = FDefaultDrawing && !Designing();
  const TColoredCells *Colored = FShowColorHint && FColorHintOn ? &View->ColoredCells() : nullptr;
  TObject *Sender = EventSender();
  TDrawCellEventArgs &A = FDrawArgs;

  // What every cell of a shown column shares, once a frame.
  FColumns.resize(size_t(std::max(FFrame.LastCol - FFrame.FirstCol + 1, 0)));
  // Entry 0 belongs to FirstCol, not to grid column 0. When LastCol lies before FirstCol the
  // vector is empty and no cell is painted.
  for (int C = FFrame.FirstCol; C <= FFrame.LastCol; ++C)
    ColumnOf(C - FixedCols(), FColumns[size_t(C - FFrame.FirstCol)]);

  for (int Row = FFrame.FirstRow; Row <= FFrame.LastRow; ++Row) {
    const int Top = ClampToInt(V.Start(Row));
    const int Bottom = Top + G.Rows.Extent(Row);
    // The line below the row counts as part of it: with Bottom = 40 and a line of 1, a clip
    // starting at 40 still paints the row and one starting at 41 skips it.
    if (Top >= FPaintClip.Bottom || Bottom + RowLine <= FPaintClip.Top)
      continue;
    const int DataRow = Row - FixedRows();
    TLabelNode *RowNode = View->GetRowNode(DataRow);
    for (int Col = FFrame.FirstCol; Col <= FFrame.LastCol; ++Col) {
      const int Width = G.Cols.Extent(Col);
      if (Width <= 0)
        continue;
      const int Left = ClampToInt(H.Start(Col));
      // The cell's rectangle leaves out the grid lines, while the clip test below includes them,
      // so a cell is also painted when only its line needs redrawing.
      const TRect Cell = G.Mirror({Left, Top, Left + Width, Bottom});
      if (!Meets(G.Mirror({Left, Top, Left + Width + ColLine, Bottom + RowLine}), FPaintClip))
        continue;
      const TColumnPaint &Column = FColumns[size_t(Col - FFrame.FirstCol)];
      const int DataCol = Col - FixedCols();

      TGridDrawState State;
      if (HasFocus && Col == Current.X && Row == Current.Y)
        State |= gdFocused;
      if (Selection.Contains(Col, Row))
        State |= gdSelected;
      // Set again for every cell, because TakeArgs left the previous cell's font and colour on the
      // canvas.
      Cv.Font().Assign(*CellFont());
      Cv.Brush = {CellColor(), bsSolid};
      // The focused cell keeps the normal colours and is marked by the focus rectangle instead.
      // Without focus it lacks gdFocused and is highlighted like the rest of the selection.
      if (State.testFlag(gdSelected) && !State.testFlag(gdFocused)) {
        Cv.Brush.Color = clHighlight;
        Cv.Font().SetColor(clHighlightText);
      }
      // The grid line after the cell: down its right edge, then along its bottom.
      {
        // The vertical strip includes the corner, so the horizontal one stops at the cell's width.
        // The brush has to be restored, as the cell's colour is read from it below.
        const TBrush Saved = Cv.Brush;
        Cv.Brush = {FGridLineColor, bsSolid};
        Cv.FillRect(G.Mirror({Left + Width, Top, Left + Width + ColLine, Bottom + RowLine}));
        Cv.FillRect(G.Mirror({Left, Bottom, Left + Width, Bottom + RowLine}));
        Cv.Brush = Saved;
      }

      double Value = 0;
      const bool IsEmpty = !CellValue(Column, DataRow, Value);
      A.RowNode = RowNode;
      A.ColNode = Column.Node ? Column.Node->ColumnNode() : nullptr;
      A.SubLevelNode = Column.Node;
      A.IsEmpty = IsEmpty;
      A.Value = IsEmpty ? 0 : Value;
      A.FormatString = Column.Format;
      A.Alignment = Column.Alignment;
      A.Text = IsEmpty ? Column.EmptyText : FormatFloat(Column.Format, A.Value);
      A.Font.Assign(Cv.Font());
      A.Color = Cv.Brush.Color;
      // The hot/cold colour also replaces the highlight of a selected cell; a black result gives
      // way to the cell colour. TakeArgs later adapts the text colour to this background.
      if (Colored && !IsEmpty && Colored->FindCell(DataCol, DataRow)) {
        const TColor Hot = HotColdColor(A.Value, Colored->MinValue, Colored->MaxValue, FColorSchema);
        A.Color = Hot == clBlack && CellColor() != clBlack ? CellColor() : Hot;
      }
      A.CellKind = gckData;
      A.Col = DataCol;
      A.Row = DataRow;
      A.State = State;
      A.DimState = nullptr;
      // The argument object is shared, so a SetText for one cell would otherwise stop the
      // reformatting of the cells after it.
      A.TextChanged = false;

      TFont *Font = &A.Font;
      if (OnDrawCell) {
        // Kept for comparison after the event: text a handler assigned directly, without SetText,
        // is put back or formatted anew, while a value changed from 1.5 to 2 is formatted as 2.
        const QString Text = A.Text;
        const double Shown = A.Value;
        OnDrawCell(Sender, A);
        // Formatted again unless the handler set the text: an empty cell stays empty
        // unless FormatNulls is on; a changed format or value applies.
        if (!A.TextChanged)
          A.Text = A.FormatString == Column.Format && A.Value == Shown && A.IsEmpty == IsEmpty
                       ? Text
                       : CellText(A.FormatString, A.IsEmpty, A.Value);
      } else if (OnDrawDataCell) {
        OnDrawDataCell(Sender, DataCol, DataRow, A.IsEmpty, A.Value, A.Text, Font, A.Color, A.Alignment, State);
      }
      TakeArgs(Font);
      // Done even with default drawing off, so a custom draw handler starts on a filled cell.
      Cv.FillRect(Cell);
      if (Draw && !A.Text.isEmpty())
        DrawAlignedText(Cv, A.Text, Cell.Inflated(-2, 0), A.Alignment, vpCenter);
      CustomDraw(Cell);
      // Comes last, so the focus rectangle lies over what the handler drew.
      if (Draw && State.testFlag(gdFocused))
        Cv.DrawFocusRect(Cell);
    }
  }
}
