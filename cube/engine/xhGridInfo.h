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
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhSummarySettings.h"
#include "platform/classes/Object.h"
#include "platform/gui/Messages.h"

#include <QFlags>
#include <QPointer>
#include <memory>

class TCustomVorantis;
class TLabelNode;
class TStream;
class TSubFunctionCalculatorArgs;
class TSummaryState;
class TSummaryStates;

// The cube's notification codes the view acts on, named in this one place.
namespace CubeNotice {
constexpr int MapChanged = 1;
constexpr int ActiveChanged = 2;
constexpr int DataRestored = 3;
constexpr int FactDataEdited = 4;
} // namespace CubeNotice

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

class TGridInfo : public TPersistent, public TSummaryView {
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

  // What the summary settings and formulas use.
  TComponent *ViewOwner() const override;
  void SummarySettingsChanged(bool StructureChanged) override;
  bool GetAggregateValue(const TIntegerArray *CellAddress, const TSummaryInfo *Summary, TFunction Function,
                         double &Value) override;
  int SummaryStateIndex(const TSummaryState *State) const override;
  int DimensionMapCount() const override;
  TDimensionMapEntry DimensionMapItem(int Index) const override;

  // Applied by the dimension states' change batch.
  void DimensionStatesChanged(TDimChanges All, bool RowSortChanged, bool ColumnSortChanged);

protected:
  bool event(QEvent *E) override;

private:
  class TRelayEvent;
  class TSettingsScope;

  void CubeMessage(int Code);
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
  void ApplyMemberSorts();
  void Relay(TViewChange Code, TRelayFlags Flags);
  void PostRelay(QObject *Target, quintptr WParam);
  static QEvent::Type RelayEventType();
  void DeliverRelay(QEvent *E);
  TIntegerArray *GroupList(TDimGroup Group);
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
