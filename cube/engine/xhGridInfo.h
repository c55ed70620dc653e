#pragma once
// TGridInfo, the pivot view model of one cube view. It lives as a child of
// the control that owns it (the grid), follows its cube through the cube
// message, and holds the layout (the dimensions on the rows, the columns and
// in the page area), the per-dimension states, the summary settings with the
// function definitions and the per-summary aggregation states. It addresses
// every cell of the view by a 64-bit key over the active dimensions and
// answers every value through the aggregation.
//
// Changes happen inside update brackets; the outermost EndUpdate carries a
// change code that decides what is rebuilt, and relays it (window message
// 0x8801) to the owner and every registered chart, in posting order.

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhGridExportStructure.h"
#include "cube/engine/xhSummarySettings.h"
#include "platform/classes/Object.h"
#include "platform/classes/Messages.h"

#include <QFlags>
#include <QPointer>
#include <memory>

class TCaptionNode;
class TCaptionNodes;
class TCustomVorantis;
enum class TCubeChange : uint8_t;
class TGridButton;
class TGridSummaryArray;
class TLabelNode;
class TLabelNodes;
class TOpenDimNodes;
class TPivotState;
class TPivotStates;
class TStream;
class TSubFunctionCalculatorArgs;
class TSubLevelNode;
class TSubLevelNodes;
class TSummaryState;
class TSummaryStates;
class TWideStringArray;
class TxhMemoDataSet;

// The relay message to the grid and the charts: the change code in the low 7
// bits of WParam with the flags, the view in LParam.
constexpr TMsgId WM_GRIDINFOCHANGED = 0x8801;

// What the outermost EndUpdate rebuilds, and what the relay tells.
enum class TViewChange : uint8_t {
  Reset = 0,             // activation, reset, fact data edited
  DimensionMoved = 1,    // the active list and the trees
  Relayout = 2,          // leaf lists, captions, sub-levels
  NodeToggled = 3,       // a node expanded or collapsed
  SortRows = 4,          // value sort or the row dimensions' member sort
  SortColumns = 5,       // the column dimensions' member sort
  PivotStateApplied = 6, // a saved layout restored
  SortAll = 7,           // both groups re-sorted; expand or collapse all
  MembersChanged = 8,    // visibility, groups or properties (weights recomputed)
  CubeLinked = 9,        // a cube was linked
  SubLevels = 10,        // the sub-level depth
  TotalsChanged = 11,    // total appearance
  PivotStateInit = 12,   // a layout may be loaded after OnInitPivotState
};

enum class TRelayFlag : uint32_t {
  KeepCurrentCell = 1u << 30,
  KeepScrollPosition = 1u << 31,
};
Q_DECLARE_FLAGS(TRelayFlags, TRelayFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRelayFlags)

// The parts of a saved grid file, and the member-save mode of its current
// layout: hidden members only, visible members only (both or neither: all).
enum class TGridSection : uint32_t {
  Cube = 1,
  PivotStates = 2,
  CurrentState = 4,
  FunctionDefs = 8,
  SubFunctionDefs = 16,
  HiddenMembersOnly = 32,
  VisibleMembersOnly = 64,
};
Q_DECLARE_FLAGS(TGridSections, TGridSection)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridSections)

// Kinds of BeforePivot/AfterPivot actions.
enum class TPivotAction : uint8_t {
  MoveDimension = 0,
  ExpandNode = 2,
  CollapseNode = 3,
  MemberVisibility = 4,
  MemberToGroup = 6,
};

// The argument of BeforePivot and AfterPivot; the view keeps one and resets it
// for every pair.
class TPivotEventArgs : public TEventArgs {
public:
  TDimensionState *DimState = nullptr;
  int32_t Reserved = 0;
  // Set True before BeforePivot; the action runs only when still True.
  bool Allow = false;
  TPivotAction Action = TPivotAction::MoveDimension;
  int32_t TargetPosition = -1;
  TDimGroup TargetGroup = dgNone;
  TLabelNode *Node = nullptr;
  int32_t MemberPosition = -1;
  QString MemberFullName;
  int32_t SecondIndex = -1;

  void Reset() override;
  void Assign(const TEventArgs &Source) override;
};

// A layout an OnInitPivotState handler may hand over: a saved grid image and
// the member-restore mode to load it with.
class TInitPivotStateArgs : public TEventArgs {
public:
  ~TInitPivotStateArgs() override;
  TStream *Stream = nullptr;
  TMemberRestoreMode RestoreMode = TMemberRestoreMode::ListedHidden;
  // The stream is freed after the load.
  bool OwnsStream = true;
};

using TVorantisBeforeMoveDimEvent =
    std::function<void(TObject *Sender, int DimID, TDimGroup Group, int Index, bool &AllowMove)>;
using TVorantisAfterMoveDimEvent = std::function<void(TObject *Sender, int DimID, TDimGroup Group, int Index)>;
using TPivotEvent = std::function<void(TObject *Sender, TPivotEventArgs &Args)>;
// Published by the grid and kept here; no operation swaps two dimensions, so nothing raises them.
using TVorantisBeforeSwapDimsEvent =
    std::function<void(TObject *Sender, int DimID1, int DimID2, bool &AllowSwap)>;
using TVorantisAfterSwapDimsEvent = std::function<void(TObject *Sender, int DimID1, int DimID2)>;
using TVorantisOnExpandDimValueEvent = std::function<void(TObject *Sender, int DimID, int ValueIndex, bool Expanded)>;
// Index1 and Index2 are member view positions; negative, zero or positive.
using TOnCompareDimensionMembers =
    std::function<int(TObject *Sender, TDimensionState *DimState, int Index1, int Index2)>;
// A custom aggregate of one cell from its values; EmptyCell leaves the cell without a value.
using TOnCalcAggregateFunctionEvent = std::function<void(TObject *Sender, TFunction FunctionType,
                                                         const TDoubleArray &Aggregates, bool &EmptyCell,
                                                         double &Value)>;
using TSubFunctionCalculator = std::function<bool(TSubFunctionCalculatorArgs &Args, double &Value)>;
using TOnGetSubFunctionCalculator =
    std::function<void(TObject *Sender, TSubFunction SubFun, TSubFunctionCalculator &Calculator)>;
using TPivotStateEvent = std::function<void(TObject *Sender, const QString &StateName)>;
using TInitPivotStateEvent = std::function<void(TObject *Sender, TInitPivotStateArgs &Args)>;

// The size of the grid that shows a view: whole counts, the fixed (header)
// part, and its measures: header columns of the row dimensions (R), one extra
// header column when there are column header rows but no row header columns
// (E), header rows of the column dimensions (C) and the sub-level rows (S).
struct TGridSize {
  int32_t ColCount = 1;
  int32_t RowCount = 1;
  int32_t FixedCols = 0;
  int32_t FixedRows = 0;
  int32_t HeaderCols = 0;
  int32_t ExtraCol = 0;
  int32_t HeaderRows = 0;
  int32_t SubLevelRows = 0;
  friend bool operator==(const TGridSize &, const TGridSize &) = default;
};

class TGridInfo : public TPersistent, public TSummaryView, public ISummaryFormatsView {
  Q_OBJECT

public:
  static constexpr int MaxActiveDimensions = 32;

  // Owner receives the relay and is the Sender of the view's events.
  explicit TGridInfo(QObject *Owner);
  ~TGridInfo() override;

  QObject *OwnerGrid() const { return parent(); }
  TCustomVorantis *Cube() const;
  // Registers with the cube (which at once tells its state) and relays
  // CubeLinked unless the owner is loading.
  void SetCube(TCustomVorantis *Value);
  bool IsActive() const;

  // Layout.
  TDimensionStates *DimensionStates() const { return FDimensionStates.get(); }
  TDimensionState *DimensionState(int DimID) const;
  const TIntegerArray &RowDimensions() const { return FRowDimensions; }
  const TIntegerArray &ColumnDimensions() const { return FColumnDimensions; }
  const TIntegerArray &PageDimensions() const { return FPageDimensions; }
  // Rows then columns, largest member view first.
  const TIntegerArray &ActiveDimensions() const { return FActiveDimensions; }
  int ActiveCount() const { return FActiveDimensions.Count(); }
  TDimensionState *ActiveState(int Index) const { return FActiveStates[size_t(Index)]; }
  // Position of a dimension in the active list, -1 when it is not active.
  int ActivePosition(int DimID) const;
  // Number of distinct cell keys: the product of (view size + 1) over the active dimensions.
  uint64_t Capacity() const { return FCapacity; }
  // The dimension's BaseFieldName; empty when inactive.
  QString GetDimensionName(int DimID) const;
  // Group 0 rows, 1 columns, 2 page; see BeforeMoveDim/BeforePivot.
  void MoveDim(int DimID, TDimGroup Group, int Index);
  void MoveDimAt(TDimGroup FromGroup, TDimGroup ToGroup, int FromIndex, int ToIndex);
  // ECubeError when these dimensions could not all be active.
  void CheckDimensionCount(const TIntegerArray &DimIDs) const;
  // Lays out the whole pivot at once, inside an open update bracket: the three
  // area lists replaced and every listed state put into its area. The active
  // list is made anew when the bracket closes.
  void SetDimensionLists(const TIntegerArray &Rows, const TIntegerArray &Columns, const TIntegerArray &Pages);

  // Cell addresses: one entry per active dimension, a member view position or
  // -1 for all members. The shared address belongs to the view.
  TIntegerArray &CellAddress() { return FCellAddress; }
  uint64_t CellKey(const int32_t *Address) const;
  // Bit i set when entry i is -1.
  uint32_t LevelMask(const int32_t *Address) const;
  // True when some summary has a Count in the cell (members without data are not shown).
  bool HasData(const int32_t *Address);

  // Update brackets.
  void BeginUpdate();
  void EndUpdate(TViewChange Code, TRelayFlags Flags = {});
  // Closes a bracket without acting on it (an exception left it): only the
  // level and, at the outermost one, the cursor are restored.
  void CancelUpdate();
  int UpdateLevel() const { return FUpdateLevel; }
  // The chart at once receives the relay with code 0.
  void AddChart(QObject *Chart);
  void RemoveChart(QObject *Chart);
  bool HasChart(QObject *Chart) const;
  // Full: the summary states made anew (code 0); else a full rebuild (code 1).
  void Rebuild(bool Full);
  // Drops every cached aggregation level.
  void ClearAggregates();

  // Summaries.
  TSummarySettings *SummarySettings() const override { return FSummarySettings.get(); }
  TFunctionDefs *FunctionDefs() const { return FFunctionDefs.get(); }
  TSubFunctionDefs *SubFunctionDefs() const { return FSubFunctionDefs.get(); }
  TSummaryStates *SummaryStates() const { return FSummaryStates.get(); }
  TValueSortData &ValueSort() { return FValueSort; }
  TPivotEventArgs &PivotArgs() { return FPivotArgs; }
  // BeforePivot/AfterPivot with the shared arguments (Sender the owner).
  bool FireBeforePivot();
  void FireAfterPivot();

  // Members.
  void ShowAllMembers(TDimensionState *State);

  // Header trees: nil while inactive or without dimensions in that area.
  TLabelNodes *RowTree() const { return FRowTree.get(); }
  TLabelNodes *ColumnTree() const { return FColumnTree.get(); }
  TSubLevelNodes *SubLevelTree() const { return FSubLevelTree.get(); }
  TCaptionNodes *RowCaptions() const { return FRowCaptions.get(); }
  TCaptionNodes *ColumnCaptions() const { return FColumnCaptions.get(); }
  // Data rows (row leaves) and column label leaves in tree order.
  const std::vector<TLabelNode *> &RowLeaves() const { return FRowLeaves; }
  const std::vector<TLabelNode *> &ColumnLeaves() const { return FColumnLeaves; }
  // Every node of a tree by pre-order number.
  const std::vector<TLabelNode *> &RowNodes() const { return FRowNodes; }
  const std::vector<TLabelNode *> &ColumnNodes() const { return FColumnNodes; }
  // Data columns: the sub-level leaves in tree order.
  const std::vector<TSubLevelNode *> &DataColumns() const { return FDataColumns; }
  // The leading dimensions of each area that some node reaches.
  const TIntegerArray &ShownRowDimensions() const { return FShownRows; }
  const TIntegerArray &ShownColumnDimensions() const { return FShownColumns; }
  // Data columns under a column label node (all its leaves).
  int DataColumnCount(const TLabelNode *ColumnNode) const;
  // First data column under a column label node; -1 when it has none.
  int FirstDataColumn(const TLabelNode *ColumnNode) const;
  TGridSummaryArray *GridSummaryArray() const { return FGridSummaryArray.get(); }
  // The opened nodes re-opened at the next rebuild of the trees. Set them (a
  // restored layout does) and call KeepOpenNodes before the rebuild, else the
  // rebuild remembers the opened nodes of the trees it replaces.
  TOpenDimNodes *OpenRowNodes() const { return FOpenRowNodes.get(); }
  TOpenDimNodes *OpenColumnNodes() const { return FOpenColumnNodes.get(); }
  void KeepOpenNodes() { FKeepOpenNodes = true; }

  // Sums of the shown dimensions' header levels.
  int GetRowHeaderWidth() const;
  int GetColumnHeaderDepth() const;
  TGridSize CalcGridSize() const;
  // At least 1: without row leaves one data row stands for all rows.
  int DataRowCount() const;

  // Opening and closing (BeforePivot/AfterPivot kinds 2 and 3; a handler
  // clearing Allow cancels). Children True opens the member's hierarchy, False
  // the next dimension.
  void ExpandNode(TLabelNode *Node, bool Children);
  void CollapseNode(TLabelNode *Node);
  void ExpandAllNodes(TDimensionState *State);
  void CollapseAllNodes(TDimensionState *State);

  // Painting: the grid starts every frame with a new generation and stamps the
  // rectangles of the nodes it paints with it. Hit tests (client pixels,
  // bounds included) see only nodes of the current generation.
  uint32_t NewPaintGeneration();
  uint32_t PaintGeneration() const { return FPaintGeneration; }
  // The first node in tree order holding the point, and its button there.
  TLabelNode *FindLabelNodeAt(TLabelNodes *Tree, int X, int Y, TGridButton **Button = nullptr) const;
  TCaptionNode *FindCaptionNodeAt(const TCaptionNodes *List, int X, int Y) const;
  TSubLevelNode *FindSubLevelNodeAt(TSubLevelNodes *Tree, int X, int Y) const;
  // For a member node of a dimension with two or more attributes: the
  // attribute names and the member's values ("Unknown" where missing).
  bool GetNodeAttributes(const TLabelNode *Node, std::unique_ptr<TWideStringArray> &Names,
                         std::unique_ptr<TWideStringArray> &Values) const;

  // Cells of the grid. The shared address (CellAddress) is overwritten by the next call.
  TIntegerArray &GetCellAddress(const TLabelNode *RowNode, const TLabelNode *ColumnNode);
  TIntegerArray &GetCellAddressAt(int DataRow, int DataColumn);
  // Fills Address (one entry per active dimension) for the two nodes.
  void FillCellAddress(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int32_t *Address) const;
  // Summary is an index of the summary settings. False when inactive or without value.
  bool GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary, TFunction Function,
                    TSubFunction SubFunction, double &Value);
  // The summary index, function and display variant a data column shows;
  // Exception "Wrong column value" outside 0 .. data columns - 1.
  void GetColumnSummary(int DataColumn, int &Summary, TFunction &Function, TSubFunction &SubFunction) const;
  TLabelNode *GetRowNode(int DataRow) const;
  TLabelNode *GetColumnNode(int DataColumn) const;
  TSubLevelNode *GetColumnSubLevelNode(int DataColumn) const;
  // The plain value of a summary index under Function at Address.
  bool SummaryValue(int Summary, TFunction Function, const TIntegerArray &Address, double &Value);

  // Member operations on nodes (a total node stands for its parent).
  void HideNode(TLabelNode *Node);
  void HideFollowingSiblings(TLabelNode *Node);
  void GroupFollowingSiblings(TLabelNode *Node, int Group);
  void MoveNodeToGroup(TLabelNode *Node, int Group);
  void ShowOnlyNode(TLabelNode *Node);
  // Sorts the rows by the first data column under Node, or cycles that sort.
  void SortByColumnNode(TSubLevelNode *Node);
  // The cells the current data cell is compared with.
  void BuildColoredCells(int DataRow, int DataColumn);
  const TColoredCells &ColoredCells() const { return FColoredCells; }

  // The visible grid as a matrix of export cells; nil when inactive.
  std::unique_ptr<TGridExportStructure> CreateExportStructure();

  // Display switches.
  int SubLevelDepth() const { return FSubLevelDepth; }
  void SetSubLevelDepth(int Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool FormatNulls() const { return FFormatNulls; }
  void SetFormatNulls(bool Value) { FFormatNulls = Value; }
  bool ShowAbsentTuples() const { return FShowAbsentTuples; }
  void SetShowAbsentTuples(bool Value) { FShowAbsentTuples = Value; }
  bool DimensionEditorFilterOn() const { return FDimensionEditorFilterOn; }
  void SetDimensionEditorFilterOn(bool Value) { FDimensionEditorFilterOn = Value; }
  int DrillThroughTextSize() const { return 200; }
  TFunction DefaultFunction() const { return FDefaultFunction; }
  void SetDefaultFunction(TFunction Value) { FDefaultFunction = Value; }
  TSubFunction DefaultSubFunction() const { return FDefaultSubFunction; }
  void SetDefaultSubFunction(TSubFunction Value) { FDefaultSubFunction = Value; }

  // Event handlers the grid stores here.
  TVorantisBeforeMoveDimEvent BeforeMoveDim;
  TVorantisAfterMoveDimEvent AfterMoveDim;
  TVorantisBeforeSwapDimsEvent BeforeSwapDims;
  TVorantisAfterSwapDimsEvent AfterSwapDims;
  TPivotEvent BeforePivot;
  TPivotEvent AfterPivot;
  TVorantisOnExpandDimValueEvent OnExpandDimValue;
  TOnCompareDimensionMembers OnCompareDimensionMembers;
  TOnCalcAggregateFunctionEvent OnCalcAggregateFunction;
  TOnGetSubFunctionCalculator OnGetSubFunctionCalculator;
  TPivotStateEvent OnSavePivotState;
  TPivotStateEvent OnDeletePivotState;
  TInitPivotStateEvent OnInitPivotState;
  // The arguments of the last OnInitPivotState, kept until the grid used them.
  TInitPivotStateArgs *InitPivotStateArgs() const { return FInitPivotStateArgs.get(); }
  std::unique_ptr<TInitPivotStateArgs> TakeInitPivotStateArgs() { return std::move(FInitPivotStateArgs); }

  // Pivot states: the named layouts of the view and the name of the one last
  // saved or restored. The list is emptied when the view becomes inactive.
  TPivotStates *PivotStates() const { return FPivotStates.get(); }
  const QString &CurrentPivotStateName() const { return FCurrentPivotStateName; }
  // The layout as a state (nil while inactive); the members by MemberMode.
  std::unique_ptr<TPivotState> CapturePivotState(TMemberSaveMode MemberMode) const;
  // Applies a state in one bracket ending with code 6. Each dimension stands
  // in the area whose name list names it (the k-th name of a base field binds
  // to the k-th dimension on it, one whose saved area is that area first),
  // the rest in the page area; saved dimension states, summary settings,
  // opened nodes and the value sort replace the view's; unknown names are skipped.
  void ApplyPivotState(const TPivotState &State, TMemberRestoreMode RestoreMode);
  // Stores the layout under Name (ignoring case: replacing the state of that
  // name, which keeps its stored name), makes it current and fires
  // OnSavePivotState with the view as Sender. Nothing while inactive. A blank name
  // (empty or only white space) raises ECubeError.
  void SavePivotState(const QString &Name, TMemberSaveMode MemberMode = TMemberSaveMode::All);
  // Removes the state of that name (OnDeletePivotState when one was removed);
  // the current name is cleared when it was this one.
  void DeletePivotState(const QString &Name);
  // Applies the state of that name (member-restore mode 0) and makes it
  // current; an empty Name only clears the current name; an unknown one does nothing.
  void RestorePivotState(const QString &Name);

  // Saved grid files: one container with the sections chosen, LZSS-compressed.
  // Without any of the flags 1-16 nothing is written and nothing raised; an
  // inactive view raises "Cannot save inactive grid to the stream".
  void SaveToStream(TStream &Stream, TGridSections Sections, bool WithFactTable,
                    const QByteArray &UserData = QByteArray());
  // The same container uncompressed, as SaveToStream compresses it.
  void WriteContainer(TStream &Stream, TGridSections Sections, bool WithFactTable,
                      const QByteArray &UserData = QByteArray());
  // With the fact table; a temporary file beside FileName is renamed over the
  // old one when complete, so a failure leaves the old file.
  void SaveToFile(const QString &FileName, TGridSections Sections, const QByteArray &UserData = QByteArray());
  // Reads and checks the whole container (compressed or not) into fresh
  // objects before anything changes: a damaged or refused stream raises and
  // leaves the view, its states and definitions and the cube as they were.
  // Then the cube section is loaded into the cube, the state list and the
  // definitions are taken and the current layout applied with RestoreMode.
  // Returns the user data (empty when there is none).
  QByteArray LoadFromStream(TStream &Stream, TMemberRestoreMode RestoreMode = TMemberRestoreMode::ListedHidden);
  QByteArray LoadFromFile(const QString &FileName,
                          TMemberRestoreMode RestoreMode = TMemberRestoreMode::ListedHidden);
  // The grid's part of code 12: loads the stream the last OnInitPivotState
  // handler left (with its restore mode), then frees the arguments (and the
  // stream when they own it), also when loading raises.
  void ApplyInitPivotState();

  // Drill-through. The fact rows of an address (one entry per active
  // dimension), ascending: the rows the cell's value counts, that is, rows
  // whose member is shown and included in every dimension and, in each active
  // dimension, is the addressed member or lies below it (-1: any member).
  std::unique_ptr<TIntegerArray> CellFactRows(const TIntegerArray &CellAddress);
  // Of a data cell; empty outside the data cells.
  std::unique_ptr<TIntegerArray> CellFactRowsAt(int DataRow, int DataCol);
  // The fact rows of a data cell (or an address) for display: one field per
  // dimension that is not composite (the member's caption, the value of a
  // range-based one), then one per stored summary setting; each record
  // tagged with its fact row. Nil outside the data cells or without rows.
  std::unique_ptr<TxhMemoDataSet> CreateFactDataSet(int DataRow, int DataCol);
  std::unique_ptr<TxhMemoDataSet> CreateFactDataSetForCells(const TIntegerArray &CellAddress);
  // The fact rows of a data cell for editing: the cube's kept source fields,
  // each record tagged with its fact row. Nil outside the data cells, without
  // rows, or when the cube is not editable or keeps no source rows.
  std::unique_ptr<TxhMemoDataSet> CreateDrillDownDataSet(int DataRow, int DataCol);
  // The editor of a data cell's fact rows (the default form or the one
  // OnGetFactTableEditor gives). At OK the changed rows go to OnEditFactTable
  // as the edit-result set; when its handler sets Result the cube reads its
  // fact table again and this returns True. A failing handler or re-read
  // raises after the forms and data sets are freed.
  bool EditFactTable(int GridRow, int GridCol, int DataRow, int DataCol);
  // Writes the values of the summary's field in the data set (records tagged
  // with fact rows; others are skipped) into the fact table and the source
  // rows; the caller then tells the views (NotifyDataChanged).
  void WriteBackSummary(TxhMemoDataSet *DataSet, TSummaryInfo *SummaryInfo);
  // Sender: the owner grid.
  TOnGetFactTableEditorEvent OnGetFactTableEditor;
  TOnEditFactTableEvent OnEditFactTable;
  // The fact rows deleted and posted in the last editor, ascending; nil before one ran.
  const TIntegerArray *DeletedRows() const { return FDeletedRows.get(); }
  const TIntegerArray *PostedRows() const { return FPostedRows.get(); }
  // The edit-result set while OnEditFactTable runs, else nil.
  TxhMemoDataSet *EditResultDataSet() const { return FEditResult.get(); }

  // What the summary settings and formulas use.
  TComponent *ViewOwner() const override;
  void SummarySettingsChanged(bool StructureChanged) override;
  bool GetAggregateValue(const TIntegerArray *CellAddress, const TSummaryInfo *Summary, TFunction Function,
                         double &Value) override;
  int SummaryStateIndex(const TSummaryState *State) const override;
  int DimensionMapCount() const override;
  TDimensionMapEntry DimensionMapItem(int Index) const override;
  // What a saved cube keeps of this view: the formats of the summary's setting.
  QStringList SummaryFormats(const TSummary &Summary) const override;

  // Applied by the dimension states' change batch.
  void DimensionStatesChanged(TDimChanges All, bool RowSortChanged, bool ColumnSortChanged);

signals:
  // What the view read from its cube is being replaced or let go: the cube changed,
  // was closed, opened again, restored from a stream, refreshed, replaced or destroyed.
  // Dialogs holding copies of the view's states or settings close on it.
  void CubeDataReplaced();

protected:
  bool event(QEvent *E) override;

private:
  class TRelayEvent;
  class TSettingsScope;

  void CubeMessage(TCubeChange Code);
  void Reset();
  void ReleaseViewData();
  void LinkSummaryStates();
  void SyncSettingsWithCube();
  void RebuildSettingsFromSummaries();
  void FactDataEdited();
  // Rebuilds the active list when it changed (always when Force), with the
  // weights; a failure deactivates the cube and passes on.
  void RebuildActiveList(bool Force);
  void ComputeWeights();
  void Prefetch();
  // The header trees follow the change here.
  void UpdateHeaderTrees(TViewChange Code);
  void ReleaseTrees();
  void SaveOpenNodes();
  void BuildTrees();
  std::unique_ptr<TLabelNodes> BuildTree(TDimGroup Group, TOpenDimNodes *Saved);
  // Fills List with nodes of the dimension at DimIndex of Dims: the member
  // positions given that are shown, and the total placed by the dimension's
  // total appearance; Level is their hierarchy level. The work address holds
  // the address of the list's parent.
  void AddNodes(TLabelNodes &List, const TIntegerArray &Dims, int DimIndex, const std::vector<int32_t> &Positions,
                int Level);
  // Drops what an opening or closing in Group may leave pointing at freed nodes.
  void DropLayout(TDimGroup Group);
  void MakeButtons(TLabelNode *Node);
  // Alone: the node is opened by itself (not one of many opened together), so
  // only the cells under it are computed.
  void OpenNode(TLabelNode *Node, bool Hierarchy, bool Alone = false);
  void CloseNode(TLabelNode *Node);
  // What the outermost bracket's code rebuilds, and its relay.
  void ActOnChange(TViewChange Code, TRelayFlags Flags);
  void ReopenNodes(TLabelNodes *Tree, const TOpenDimNodes &Saved);
  // Opens the nodes of one list; the pairs of their children go to Pending.
  void ReopenList(TLabelNodes *List, const TOpenDimNodes &Saved,
                  std::vector<std::pair<TLabelNodes *, const TOpenDimNodes *>> &Pending);
  void PrefetchForNode(const TLabelNode *Node, bool Hierarchy, bool Alone);
  const TIntegerArray &GroupDims(TDimGroup Group) const;
  bool PivotNode(TLabelNode *Node, TPivotAction Action);
  // Member order, then the value sort, then relayout.
  void SortTrees();
  void SortByMembers(TLabelNodes *Tree);
  bool ApplyValueSort();
  // Numbering, leaves, shown dimensions and header offsets, captions, the sub-level tree.
  void Relayout();
  void NumberTree(TDimGroup Group);
  void BuildSubLevels();
  void ApplyMemberSorts();
  void Relay(TViewChange Code, TRelayFlags Flags);
  void PostRelay(QObject *Target, quintptr WParam);
  static QEvent::Type RelayEventType();
  void DeliverRelay(QEvent *E);
  TIntegerArray *GroupList(TDimGroup Group);
  bool IsDataCell(int DataRow, int DataCol) const;
  std::unique_ptr<TxhMemoDataSet> FactDataSetOf(const TIntegerArray &Rows);
  std::unique_ptr<TxhMemoDataSet> DrillDownDataSetOf(const TIntegerArray &Rows);
  std::unique_ptr<TxhMemoDataSet> EditResultOf(TxhMemoDataSet &Edited);
  bool OwnerDestroying() const;

  QPointer<TCustomVorantis> FCube;
  std::unique_ptr<TSummarySettings> FSummarySettings;
  std::unique_ptr<TFunctionDefs> FFunctionDefs;
  std::unique_ptr<TSubFunctionDefs> FSubFunctionDefs;
  std::unique_ptr<TDimensionStates> FDimensionStates;
  std::unique_ptr<TSummaryStates> FSummaryStates;
  TIntegerArray FRowDimensions;
  TIntegerArray FColumnDimensions;
  TIntegerArray FPageDimensions;
  TIntegerArray FActiveDimensions;
  std::vector<TDimensionState *> FActiveStates;
  std::vector<int32_t> FActivePosition;
  bool FActiveListDirty = false;
  uint64_t FCapacity = 1;
  TIntegerArray FCellAddress;
  TValueSortData FValueSort;
  TPivotEventArgs FPivotArgs;
  std::unique_ptr<TInitPivotStateArgs> FInitPivotStateArgs;
  std::unique_ptr<TPivotStates> FPivotStates;
  QString FCurrentPivotStateName;
  std::unique_ptr<TIntegerArray> FDeletedRows;
  std::unique_ptr<TIntegerArray> FPostedRows;
  std::unique_ptr<TxhMemoDataSet> FEditResult;
  int FUpdateLevel = 0;
  bool FWaitShown = false;
  int FSettingsGuard = 0;
  QList<QPointer<QObject>> FCharts;
  int FSubLevelDepth = 2;
  bool FWordWrap = false;
  bool FFormatNulls = false;
  bool FShowAbsentTuples = false;
  bool FDimensionEditorFilterOn = false;
  TFunction FDefaultFunction = stSum;
  TSubFunction FDefaultSubFunction = sstValue;

  std::unique_ptr<TLabelNodes> FRowTree;
  std::unique_ptr<TLabelNodes> FColumnTree;
  std::unique_ptr<TSubLevelNodes> FSubLevelTree;
  std::unique_ptr<TCaptionNodes> FRowCaptions;
  std::unique_ptr<TCaptionNodes> FColumnCaptions;
  std::vector<TLabelNode *> FRowLeaves;
  std::vector<TLabelNode *> FColumnLeaves;
  std::vector<TLabelNode *> FRowNodes;
  std::vector<TLabelNode *> FColumnNodes;
  std::vector<TSubLevelNode *> FDataColumns;
  TIntegerArray FShownRows;
  TIntegerArray FShownColumns;
  std::unique_ptr<TGridSummaryArray> FGridSummaryArray;
  std::unique_ptr<TOpenDimNodes> FOpenRowNodes;
  std::unique_ptr<TOpenDimNodes> FOpenColumnNodes;
  bool FKeepOpenNodes = false;
  // Members a layout read from a stream could not tell apart ("dimension:
  // caption"), told to the user when the outermost bracket has closed.
  QStringList FRestoreNotes;
  TColoredCells FColoredCells;
  uint32_t FPaintGeneration = 0;
  // Work address of the tree builder.
  std::vector<int32_t> FNodeAddress;
};

// Holds an update bracket open for a scope and closes it with a change code;
// a scope left by an exception only restores the level and the cursor.
class TGridUpdate {
public:
  explicit TGridUpdate(TGridInfo *View, TViewChange Code, TRelayFlags Flags = {});
  ~TGridUpdate() noexcept(false);
  TGridUpdate(const TGridUpdate &) = delete;
  TGridUpdate &operator=(const TGridUpdate &) = delete;
  void SetCode(TViewChange Code) { FCode = Code; }

private:
  TGridInfo *FView;
  TViewChange FCode;
  TRelayFlags FFlags;
  int FExceptions;
};
