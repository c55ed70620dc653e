#pragma once
// The inner grid of the pivot grid control: it takes its size and header structure
// from the view model (TGridInfo) and paints the whole pivot table: dimension captions
// in the top-left corner, member labels of the row and column dimensions with their
// buttons, the summary, function and display-variant captions above the data columns,
// and the data cells with their formatted values and the hot/cold colouring. Painting is
// offered to the application through the draw events, with one argument object of each
// kind reused for every cell; FillCellArgs describes any cell to the grid's cell events.
//
// The view model's change message (0x8801) reaches the grid through its owner: the
// change code in the low 7 bits, flag bit 31 keeps the scroll offsets, bit 30 the
// current cell. A frame computes and paints only the shown cells and the header nodes
// that reach into the shown band (xhInternalGridLayout.h).

#include "cube/engine/xhGridInfo.h"
#include "cube/grid/xhInternalGrid.h"
#include "cube/grid/xhInternalGridLayout.h"
#include "cube/grid/xhUnicodeMenus.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Messages.h"

#include <QPointer>
#include <QTimer>

class QPlainTextEdit;
class TCustomVorantis;
class TDimensionState;
class TField;
class TGridButton;
class THintWindow;
class TLabelNode;

// The argument of OnDrawCell: the cell with the colour, font, alignment, state and
// format it is drawn with. Handlers change the text through SetText.
class TDrawCellEventArgs : public TGridCellArgs {
public:
  // The base part reset, Color 0, alignment left, no state, no format, text unchanged;
  // the font is kept.
  void Reset() override;
  // From another TDrawCellEventArgs also colour, font attributes, alignment, state,
  // format and TextChanged.
  void Assign(const TEventArgs &Source) override;
  void SetText(const QString &Value) {
    Text = Value;
    TextChanged = true;
  }

  TColor Color = 0;
  TFont Font;
  TAlignment Alignment = taLeftJustify;
  TGridDrawState State;
  QString FormatString;
  bool TextChanged = false;
};

// The argument of OnCustomDrawCell: the draw arguments of a cell just drawn, with the
// canvas and the cell's rectangle to draw over it.
class TCustomDrawCellEventArgs : public TDrawCellEventArgs {
public:
  void Reset() override;
  void Assign(const TEventArgs &Source) override;

  TCanvas *Canvas = nullptr;
  TRect CellRect;
};

using TDrawCellEvent = std::function<void(TObject *Sender, TDrawCellEventArgs &Args)>;
using TCustomDrawCellEvent = std::function<void(TObject *Sender, TCustomDrawCellEventArgs &Args)>;
// Col and Row in data coordinates. A handler may change the text, the font (or hand
// another font), the colour and the alignment.
using TDrawDataCellEvent =
    std::function<void(TObject *Sender, int Col, int Row, bool IsNull, double Value, QString &ValueString,
                       TFont *&aFont, TColor &aColor, TAlignment &anAlignment, TGridDrawState AState)>;
using TDrawLabelCellEvent =
    std::function<void(TObject *Sender, QString &Value, TFont *&aFont, TColor &aColor, TLabelNode *LabelNode)>;
using TDrawCaptionCellEvent =
    std::function<void(TObject *Sender, QString &Value, TFont *&aFont, TColor &aColor, TDimensionState *DimState)>;

// The argument of OnGetPopupMenu: the cell under a right click, the menu to show (the
// grid's quick menu or one of the handler's own, freed after the popup when FreeMenu)
// and the click's screen point.
class TGetPopupMenuArgs : public TGridCellArgs {
public:
  void Reset() override;
  void Assign(const TEventArgs &Source) override;

  TPopupMenu *Menu = nullptr;
  bool FreeMenu = false;
  int ScreenY = 0;
  int ScreenX = 0;
};

// The argument of BeforeEditCell: Allow is the grid's own answer, a handler may only
// take it back; Text is the text the editor starts with.
class TBeforeEditCellEventArgs : public TEditCellEventArgs {
public:
  void Reset() override;
  void Assign(const TEventArgs &Source) override;

  bool Allow = false;
  QString Text;
};

// The argument of OnSetEditText: the committed text, as a number when it is one, and
// the field of the cell's drill-down data set the handler writes it into. Result asks
// for the write-back; Refresh for the cube to read its fact table again instead.
class TSetEditTextEventArgs : public TEditCellEventArgs {
public:
  void Reset() override;
  void Assign(const TEventArgs &Source) override;

  QString Text;
  double Value = 0;
  bool IsNumber = false;
  TField *Field = nullptr;
  bool Refresh = false;
};

using TOnGetPopupMenuEvent = std::function<void(TObject *Sender, TGetPopupMenuArgs &Args)>;
using TBeforeEditCellEvent = std::function<void(TObject *Sender, TBeforeEditCellEventArgs &Args)>;
using TSetEditTextEvent = std::function<void(TObject *Sender, TSetEditTextEventArgs &Args)>;

// Values of the context menus' items.
namespace QuickMenuValue {
constexpr int Separator = -1;
constexpr int GroupParent = 0;
constexpr int ExpandNext = 1;
constexpr int ExpandHierarchy = 2;
constexpr int Collapse = 3;
constexpr int HideBelow = 4;
constexpr int ExpandAll = 5;
constexpr int CollapseAll = 6;
constexpr int ShowOnly = 7;
constexpr int HideThis = 8;
constexpr int ShowAll = 9;
constexpr int Function = 100000;
constexpr int SubFunction = 200000;
constexpr int MoveToGroup = 500000;
constexpr int GroupBelow = 600000;
constexpr int Totals = 700000;
constexpr int SortType = 800000;
} // namespace QuickMenuValue

// The grid's two image lists, in their order, from the registered bitmaps.
void LoadInternalGridImages(TImageList &LabelImages, TImageList &CaptionImages);

class TInternalGrid : public TCustomInternalGrid {
  Q_OBJECT

public:
  // The label images (15 x 15): next-dimension button opened and closed, hierarchy button
  // opened and closed, sort descending and ascending, dimension, group opened and closed.
  enum TLabelImage : uint8_t {
    liValueOpen, liValueClose, liHierValueOpen, liHierValueClose, liSortingDown, liSortingUp, liDimension,
    liGroupValueOpen, liGroupValueClose
  };
  // The caption images (16 x 16): a display variant's own index for the first nine, then
  // the custom variants, summaries, functions and the dimension caption.
  enum TCaptionImage : uint8_t { ciCustomVariant = 9, ciSummary = 10, ciFunction = 11, ciDimension = 12 };

  // Owner: the pivot grid control, the Sender of the grid's events. The view model is not owned.
  TInternalGrid(QWidget *AOwner, TGridInfo *ViewModel);
  ~TInternalGrid() override;

  TGridInfo *ViewModel() const { return FViewModel; }
  TCustomVorantis *Cube() const;
  // A cube removed leaves an empty grid of one cell.
  void SetCube(TCustomVorantis *Value);
  // The view model was active at the last relayout.
  bool ViewActive() const { return FViewActive; }
  const TCubeGridLayout &Layout() const { return FLayout; }
  // Takes the view model's grid size and, when active, the row heights.
  void Relayout();
  // The view model's change message: 0-3, 6-8, 10 and 11 relayout, 4 and 5 repaint,
  // others do nothing; bit 31 keeps the scroll offsets, bit 30 the current cell. The
  // grid paints once, when its update bracket closes.
  void ViewChanged(TWParam WParam);
  void GridToData(int &ACol, int &ARow) const { FLayout.GridToData(ACol, ARow); }
  void DataToGrid(int &ACol, int &ARow) const { FLayout.DataToGrid(ACol, ARow); }

  // What the visual settings pass. Fonts are shared, not copied: a change of one repaints.
  TColor CaptionColor() const { return FCaptionColor; }
  void SetCaptionColor(TColor Value);
  TFont *CaptionFont() const { return FCaptionFont.Font; }
  void SetCaptionFont(TFont *Value);
  TColor LabelColor() const { return FLabelColor; }
  void SetLabelColor(TColor Value);
  TColor LabelSumColor() const { return FLabelSumColor; }
  void SetLabelSumColor(TColor Value);
  TFont *LabelFont() const { return FLabelFont.Font; }
  void SetLabelFont(TFont *Value);
  TColor DataColor() const { return CellColor(); }
  void SetDataColor(TColor Value);
  TFont *DataFont() const { return CellFont(); }
  void SetDataFont(TFont *Value);
  TColor GridLineColor() const { return FGridLineColor; }
  void SetGridLineColor(TColor Value);
  bool FormatNulls() const { return FFormatNulls; }
  void SetFormatNulls(bool Value);
  TxhVisualStyle VisualStyle() const { return FVisualStyle; }
  void SetVisualStyle(TxhVisualStyle Value);
  TxhcColorSchema ColorSchema() const { return FColorSchema; }
  void SetColorSchema(TxhcColorSchema Value);
  bool ShowColorHint() const { return FShowColorHint; }
  void SetShowColorHint(bool Value);
  bool ShowIcons() const { return FShowIcons; }
  void SetShowIcons(bool Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  bool ShowPopups() const { return FShowPopups; }
  void SetShowPopups(bool Value) { FShowPopups = Value; }
  bool ShowExtraAttributes() const { return FShowExtraAttributes; }
  void SetShowExtraAttributes(bool Value) { FShowExtraAttributes = Value; }
  bool EditOnDoubleClick() const { return FEditOnDoubleClick; }
  void SetEditOnDoubleClick(bool Value) { FEditOnDoubleClick = Value; }
  // On: at a relayout a row-label column still at the default width widens to the widest
  // label of the first rows (at most three default widths). Off by default, so a grid's
  // columns are its default widths unless asked. Whether on or off, a label wider than
  // its place shows its whole text as a tooltip.
  bool FitLabelColumns() const { return FFitLabelColumns; }
  void SetFitLabelColumns(bool Value) { FFitLabelColumns = Value; }
  // The width a label takes whole: its buttons and its caption in the labels' font.
  int LabelWidth(const TLabelNode *Node) const;
  // The hot/cold colouring is shown now (the view model's coloured cells).
  bool ColorHintOn() const { return FColorHintOn; }
  void SetColorHintOn(bool Value);
  // The node button under the mouse (drawn raised); cleared by a relayout.
  TGridButton *HotPart() const { return FHotPart; }
  void SetHotPart(TGridButton *Value) { FHotPart = Value; }

  TDrawCellEventArgs &DrawArgs() { return FDrawArgs; }
  TCustomDrawCellEventArgs &CustomDrawArgs() { return FCustomDrawArgs; }
  const TImageList &LabelImages() const { return FLabelImages; }
  const TImageList &CaptionImages() const { return FCaptionImages; }

  // Places the header nodes on the screen as a frame would (for hit tests between frames).
  void PlaceHeaderNodes();
  const THeaderFrame &Frame() const { return FFrame; }

  // A control lying on the grid's top-left corner (the pivot grid's toggle button): while
  // it shows, the icon and text of a header cell under it start right of it, so a grid
  // without dimension captions keeps its first caption readable.
  void SetCornerControl(QWidget *Value) { FCornerControl = Value; }

  // The kind of a cell given in data coordinates.
  TInternalCellKind GetCellKind(TGridCoord Cell) override;
  // Only a reset while the view is inactive.
  void FillCellArgs(int ACol, int ARow, TGridCellArgs &Args) override;
  // The cell under a client point; outside the cells only a reset.
  void FillCellArgsAtPoint(int X, int Y, TGridCellArgs &Args) override;

  // The context menu (rebuilt for every right click) and the actions of its items.
  TQuickMenu *QuickMenu() const { return FQuickMenu; }
  // Resting the mouse: the timer (2000 ms unless set otherwise), the cell under the
  // mouse and the attribute window.
  QTimer &HintTimer() { return FHintTimer; }
  void SetHintInterval(int Milliseconds) { FHintTimer.setInterval(Milliseconds); }
  TGridCoord MouseCell() const { return FMouseCell; }
  TInternalCellKind MouseCellKind() const { return FMouseCellKind; }
  TGridCoord ColoredCell() const { return FColoredCell; }
  THintWindow *HintWindow() const { return FHintWindow; }
  QPlainTextEdit *HintMemo() const { return FHintMemo; }
  bool HintShown() const { return FHintShown; }
  // Bumped by every change message: menus and hints of an older one act on nothing.
  uint32_t ViewGeneration() const { return FViewGeneration; }

  TDrawDataCellEvent OnDrawDataCell;
  TDrawLabelCellEvent OnDrawLabelCell;
  TDrawCaptionCellEvent OnDrawCaptionCell;
  TDrawCellEvent OnDrawCell;
  TCustomDrawCellEvent OnCustomDrawCell;
  TOnGetPopupMenuEvent OnGetPopupMenu;
  TBeforeEditCellEvent BeforeEditCell;
  TGetEditTextEvent OnGetEditText;
  TSetEditTextEvent OnSetEditText;

protected:
  void Paint() override;
  bool event(QEvent *Event) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  bool CanEditCell(int ACol, int ARow) override;
  QString EditorTextFor(int ACol, int ARow) override;
  void CommitEditText(int ACol, int ARow, const QString &Text) override;

private:
  // What every data cell of one column shares in a frame.
  struct TColumnPaint {
    TSubLevelNode *Node = nullptr;
    QString Format;
    TAlignment Alignment = taLeftJustify;
    QString EmptyText;
  };

  // A font of the visual settings the grid paints with (its own font when none).
  struct TSharedFont {
    TFont *Font = nullptr;
    QMetaObject::Connection Changed;
    QMetaObject::Connection Destroyed;
  };

  bool Designing() const { return ComponentState() & csDesigning; }
  bool Loading() const { return ComponentState() & csLoading; }
  void ShareFont(TSharedFont &Slot, TFont *Value);
  void UpdateRowHeights();
  bool ColumnOf(int DataCol, TColumnPaint &Column) const;
  bool CellValue(const TColumnPaint &Column, int DataRow, double &Value) const;
  // The text of a data cell: empty for a cell without value unless FormatNulls is on.
  QString CellText(const QString &Format, bool IsEmpty, double Value) const;

  void PaintCaption(TCaptionNode *Node, const TRect &R, bool ColumnCaption);
  void PaintSubLevel(TSubLevelNode *Node, const TRect &R);
  // Where the content of a header cell may start: 2 pixels in, or right of the corner
  // control when it covers the cell's first line.
  int ContentLeft(const TRect &R) const;
  void PaintLabel(TLabelNode *Node, const TRect &R);
  void PaintButtons(const TLabelNode *Node);
  void PaintDataCells();
  // The canvas takes the font and colour of the draw arguments (or of the font a typed
  // event handed).
  void TakeArgs(TFont *Font);
  // The glass or plain fill of a header cell in the brush colour, with a raised edge.
  void FillHeaderCell(const TRect &R);
  void CustomDraw(const TRect &R);

  // Interaction (xhInternalGridMouse.cpp, xhInternalGridCubeEdit.cpp).
  void SetUpInteraction();
  bool Interactive() const { return FViewActive && FViewModel && FViewModel->IsActive(); }
  // The cell under a client point in grid coordinates ((-1, -1) outside) and its kind.
  TInternalCellKind KindAt(int X, int Y, TGridCoord &Cell);
  void ClickNodeButton(int X, int Y, bool ColumnLabel);
  void ContextMenu(int X, int Y, TInternalCellKind Kind);
  void BuildCaptionMenu(TCaptionNode *Node, TInternalCellKind Kind);
  void BuildLabelMenu(TLabelNode *Node);
  void BuildFunctionMenu(TSubLevelNode *Node, bool SubFunctions);
  void LabelAction(TObject *Sender);
  void CaptionAction(TObject *Sender);
  void FunctionAction(TObject *Sender);
  // The menu's context, or nil when the view changed since the menu was built.
  TQuickMenu *LiveMenu(TObject *Sender) const;
  void DropHotPart();
  void HintTimerFired();
  void ShowAttributeHint();
  void FitRowLabelColumns();
  // The whole caption of a label cut short under the point, as a tooltip.
  void ShowLabelToolTip(const QPoint &At, const QPoint &Global);
  void HideHints();
  // Whether the cell's summary can take a typed value: not calculated and kept in the
  // cube's source rows; Summary is that summary.
  bool SummaryEditable(int DataRow, int DataCol, TSummaryInfo *&Summary) const;

  QPointer<TGridInfo> FViewModel;
  TCustomVorantis *FCube = nullptr;
  bool FViewActive = false;
  TCubeGridLayout FLayout;
  TGridButton *FHotPart = nullptr;
  TDrawCellEventArgs FDrawArgs;
  TCustomDrawCellEventArgs FCustomDrawArgs;
  TImageList FLabelImages{15, 15};
  TImageList FCaptionImages{16, 16};
  TColor FCaptionColor = clBtnFace;
  TColor FLabelColor = clBtnFace;
  TColor FLabelSumColor = clBtnFace;
  TColor FGridLineColor = clBtnFace;
  TSharedFont FCaptionFont;
  TSharedFont FLabelFont;
  TSharedFont FDataFont;
  TxhVisualStyle FVisualStyle = vsNormal;
  TxhcColorSchema FColorSchema = xhcHighestIsHot;
  bool FShowColorHint = true;
  bool FColorHintOn = false;
  bool FFormatNulls = false;
  bool FShowIcons = true;
  bool FDefaultDrawing = true;
  bool FShowPopups = true;
  bool FShowExtraAttributes = true;
  bool FEditOnDoubleClick = false;
  bool FFitLabelColumns = false;
  // The width FitRowLabelColumns gave each row-label column (0: none): a column still
  // at that width is fitted again after a change of the layout; one sized otherwise stays.
  std::vector<int> FFittedWidths;
  QPointer<QWidget> FCornerControl;
  // Set by a member operation of the label menu for the change message it causes.
  bool FKeepOffsetsForMembers = false;
  THeaderFrame FFrame;
  std::vector<TColumnPaint> FColumns;
  TRect FPaintClip;
  QStringList FLines;

  TQuickMenu *FQuickMenu;
  QTimer FHintTimer;
  QPoint FHintMousePos{-1, -1};
  TGridCoord FMouseCell{-1, -1};
  TInternalCellKind FMouseCellKind = TInternalCellKind::None;
  TLabelNode *FHintNode = nullptr;
  TGridCoord FColoredCell{-9, -9};
  THintWindow *FHintWindow;
  QPlainTextEdit *FHintMemo;
  bool FHintShown = false;
  QString FEditText;
  uint32_t FViewGeneration = 0;
};
