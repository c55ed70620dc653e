#pragma once
// Per-summary display settings of a pivot view: for every summary of the cube
// (and every calculated summary defined by a formula) which of the 16 aggregate
// functions and 14 display variants are shown, with their format masks and
// alignments. The settings dialog works on an edit copy and writes it back with
// ApplyTo; change notifications are batched with LockChanges / UnlockChanges.
//
// The pivot view is reached only through TSummaryView, the narrow part of the
// view model these classes use.

#include "cube/engine/xhConsts.h"
#include "platform/classes/Alignment.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"

#include <QPointer>
#include <memory>

class TComponent;
class TFormulaParser;
class TIntegerArray;
class TSummaryInfo;
class TSummarySettings;
class TSummaryState;
class TStreamedSumInfo;
class TStreamedSummarySettings;

// One item of the cube's dimension map as the summary settings read it.
struct TDimensionMapEntry {
  TDimSumType Type = dsUnknown;
  QString FieldName;
  QString DisplayName;
  QString DefaultFormat;
};

// What summary settings and formulas need of the pivot view that owns them.
class TSummaryView {
public:
  virtual ~TSummaryView();

  // The view's live settings.
  virtual TSummarySettings *SummarySettings() const = 0;
  // The component holding the view: while it loads or is designed, calculated
  // summaries accept every function.
  virtual TComponent *ViewOwner() const = 0;
  // Called once per closed change batch.
  virtual void SummarySettingsChanged(bool StructureChanged) = 0;
  // The aggregate of a stored summary (linked to the view by its SummaryState) in
  // the cell at CellAddress; False when the cell has no value.
  virtual bool GetAggregateValue(const TIntegerArray *CellAddress, const TSummaryInfo *Summary, TFunction Function,
                                 double &Value) = 0;
  // Position of the summary a state belongs to.
  virtual int SummaryStateIndex(const TSummaryState *State) const = 0;
  virtual int DimensionMapCount() const = 0;
  virtual TDimensionMapEntry DimensionMapItem(int Index) const = 0;
};

// Marks an item created in an edit copy (SourceIndex) and a calculated summary
// (DimensionMapIndex).
constexpr int NoSourceIndex = -9999;

// Settings of one display variant of one function of one summary.
class TSubFunctionInfo : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(QString FormatString READ FormatString WRITE SetFormatString)
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_CLASSINFO("default:Visible", "false")
  Q_CLASSINFO("default:FormatString", "0.00")
  Q_CLASSINFO("default:Alignment", "taRightJustify")

public:
  explicit TSubFunctionInfo(TSummarySettings *Settings, QObject *Parent = nullptr);
  ~TSubFunctionInfo() override;

  TSummarySettings *Settings() const { return FSettings; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  QString FormatString() const { return FFormatString; }
  void SetFormatString(const QString &Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

  void Assign(TPersistent *Source) override;

private:
  friend class TSummaryInfo;
  void Changed();

  TSummarySettings *FSettings;
  bool FVisible = false;
  QString FFormatString;
  TAlignment FAlignment = taRightJustify;
};

// One aggregate function of one summary: its 14 display variants.
class TFunctionInfo : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TSubFunctionInfo *SubFunctionValue READ SubFunctionValue WRITE SetSubFunctionValue)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionRankByRow READ SubFunctionRankByRow WRITE SetSubFunctionRankByRow)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionRankByCol READ SubFunctionRankByCol WRITE SetSubFunctionRankByCol)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionPercentByRow READ SubFunctionPercentByRow WRITE SetSubFunctionPercentByRow)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionPercentByCol READ SubFunctionPercentByCol WRITE SetSubFunctionPercentByCol)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCompareWithPrevByRow READ SubFunctionCompareWithPrevByRow WRITE
                 SetSubFunctionCompareWithPrevByRow)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCompareWithPrevByCol READ SubFunctionCompareWithPrevByCol WRITE
                 SetSubFunctionCompareWithPrevByCol)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCumulativeSumByRow READ SubFunctionCumulativeSumByRow WRITE
                 SetSubFunctionCumulativeSumByRow)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCumulativeSumByCol READ SubFunctionCumulativeSumByCol WRITE
                 SetSubFunctionCumulativeSumByCol)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCustom1 READ SubFunctionCustom1 WRITE SetSubFunctionCustom1)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCustom2 READ SubFunctionCustom2 WRITE SetSubFunctionCustom2)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCustom3 READ SubFunctionCustom3 WRITE SetSubFunctionCustom3)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCustom4 READ SubFunctionCustom4 WRITE SetSubFunctionCustom4)
  Q_PROPERTY(TSubFunctionInfo *SubFunctionCustom5 READ SubFunctionCustom5 WRITE SetSubFunctionCustom5)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED false)

public:
  static constexpr int SubFunctionTypeCount = sstCustom5 + 1;

  explicit TFunctionInfo(TSummarySettings *Settings, QObject *Parent = nullptr);
  ~TFunctionInfo() override;

  TSummarySettings *Settings() const { return FSettings; }
  TSubFunctionInfo *SubFunction(TSubFunction Index) const { return FSubFunctions[Index]; }
  // Copies Value's settings into the owned object; nil is ignored.
  void SetSubFunction(TSubFunction Index, TSubFunctionInfo *Value);

  // True when any display variant is shown.
  bool Visible() const;
  // In one change batch: True shows the plain value, False hides every variant.
  void SetVisible(bool Value);

  void Assign(TPersistent *Source) override;

  TSubFunctionInfo *SubFunctionValue() const { return SubFunction(sstValue); }
  TSubFunctionInfo *SubFunctionRankByRow() const { return SubFunction(sstRankByRow); }
  TSubFunctionInfo *SubFunctionRankByCol() const { return SubFunction(sstRankByCol); }
  TSubFunctionInfo *SubFunctionPercentByRow() const { return SubFunction(sstPercentByRow); }
  TSubFunctionInfo *SubFunctionPercentByCol() const { return SubFunction(sstPercentByCol); }
  TSubFunctionInfo *SubFunctionCompareWithPrevByRow() const { return SubFunction(sstCompareWithPrevByRow); }
  TSubFunctionInfo *SubFunctionCompareWithPrevByCol() const { return SubFunction(sstCompareWithPrevByCol); }
  TSubFunctionInfo *SubFunctionCumulativeSumByRow() const { return SubFunction(sstCumulativeSumByRow); }
  TSubFunctionInfo *SubFunctionCumulativeSumByCol() const { return SubFunction(sstCumulativeSumByCol); }
  TSubFunctionInfo *SubFunctionCustom1() const { return SubFunction(sstCustom1); }
  TSubFunctionInfo *SubFunctionCustom2() const { return SubFunction(sstCustom2); }
  TSubFunctionInfo *SubFunctionCustom3() const { return SubFunction(sstCustom3); }
  TSubFunctionInfo *SubFunctionCustom4() const { return SubFunction(sstCustom4); }
  TSubFunctionInfo *SubFunctionCustom5() const { return SubFunction(sstCustom5); }
  void SetSubFunctionValue(TSubFunctionInfo *V) { SetSubFunction(sstValue, V); }
  void SetSubFunctionRankByRow(TSubFunctionInfo *V) { SetSubFunction(sstRankByRow, V); }
  void SetSubFunctionRankByCol(TSubFunctionInfo *V) { SetSubFunction(sstRankByCol, V); }
  void SetSubFunctionPercentByRow(TSubFunctionInfo *V) { SetSubFunction(sstPercentByRow, V); }
  void SetSubFunctionPercentByCol(TSubFunctionInfo *V) { SetSubFunction(sstPercentByCol, V); }
  void SetSubFunctionCompareWithPrevByRow(TSubFunctionInfo *V) { SetSubFunction(sstCompareWithPrevByRow, V); }
  void SetSubFunctionCompareWithPrevByCol(TSubFunctionInfo *V) { SetSubFunction(sstCompareWithPrevByCol, V); }
  void SetSubFunctionCumulativeSumByRow(TSubFunctionInfo *V) { SetSubFunction(sstCumulativeSumByRow, V); }
  void SetSubFunctionCumulativeSumByCol(TSubFunctionInfo *V) { SetSubFunction(sstCumulativeSumByCol, V); }
  void SetSubFunctionCustom1(TSubFunctionInfo *V) { SetSubFunction(sstCustom1, V); }
  void SetSubFunctionCustom2(TSubFunctionInfo *V) { SetSubFunction(sstCustom2, V); }
  void SetSubFunctionCustom3(TSubFunctionInfo *V) { SetSubFunction(sstCustom3, V); }
  void SetSubFunctionCustom4(TSubFunctionInfo *V) { SetSubFunction(sstCustom4, V); }
  void SetSubFunctionCustom5(TSubFunctionInfo *V) { SetSubFunction(sstCustom5, V); }

private:
  TSummarySettings *FSettings;
  TSubFunctionInfo *FSubFunctions[SubFunctionTypeCount];
};

// One summary of a view: a stored summary of the cube (DimensionMapIndex is its
// dimension-map item) or a calculated one (DimensionMapIndex -9999, Formula).
// The functions other than Sum of a calculated summary are not stored and not
// readable outside loading and design time.
class TSummaryInfo : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Formula READ Formula WRITE SetFormula)
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName)
  Q_PROPERTY(int DimensionMapIndex READ DimensionMapIndex WRITE SetDimensionMapIndex)
  Q_PROPERTY(TFunctionInfo *FunctionSum READ FunctionSum WRITE SetFunctionSum)
  Q_PROPERTY(TFunctionInfo *FunctionCount READ FunctionCount WRITE SetFunctionCount)
  Q_PROPERTY(TFunctionInfo *FunctionAverage READ FunctionAverage WRITE SetFunctionAverage)
  Q_PROPERTY(TFunctionInfo *FunctionMin READ FunctionMin WRITE SetFunctionMin)
  Q_PROPERTY(TFunctionInfo *FunctionMax READ FunctionMax WRITE SetFunctionMax)
  Q_PROPERTY(TFunctionInfo *FunctionVariance READ FunctionVariance WRITE SetFunctionVariance)
  Q_PROPERTY(TFunctionInfo *FunctionStdDev READ FunctionStdDev WRITE SetFunctionStdDev)
  Q_PROPERTY(TFunctionInfo *FunctionMeanAbsDev READ FunctionMeanAbsDev WRITE SetFunctionMeanAbsDev)
  Q_PROPERTY(TFunctionInfo *FunctionSkewness READ FunctionSkewness WRITE SetFunctionSkewness)
  Q_PROPERTY(TFunctionInfo *FunctionKurtosis READ FunctionKurtosis WRITE SetFunctionKurtosis)
  Q_PROPERTY(TFunctionInfo *FunctionMedian READ FunctionMedian WRITE SetFunctionMedian)
  Q_PROPERTY(TFunctionInfo *FunctionCustom1 READ FunctionCustom1 WRITE SetFunctionCustom1)
  Q_PROPERTY(TFunctionInfo *FunctionCustom2 READ FunctionCustom2 WRITE SetFunctionCustom2)
  Q_PROPERTY(TFunctionInfo *FunctionCustom3 READ FunctionCustom3 WRITE SetFunctionCustom3)
  Q_PROPERTY(TFunctionInfo *FunctionCustom4 READ FunctionCustom4 WRITE SetFunctionCustom4)
  Q_PROPERTY(TFunctionInfo *FunctionCustom5 READ FunctionCustom5 WRITE SetFunctionCustom5)
  Q_PROPERTY(QString DefaultFormat READ DefaultFormat WRITE SetDefaultFormat)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED false)
  // Reading these of a calculated summary at run time would raise.
  Q_CLASSINFO("stored:FunctionCount", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionAverage", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionMin", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionMax", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionVariance", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionStdDev", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionMeanAbsDev", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionSkewness", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionKurtosis", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionMedian", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionCustom1", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionCustom2", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionCustom3", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionCustom4", "IsOtherFunctionStored")
  Q_CLASSINFO("stored:FunctionCustom5", "IsOtherFunctionStored")

public:
  static constexpr int FunctionTypeCount = stCustom5 + 1;

  Q_INVOKABLE explicit TSummaryInfo(TCollection *Collection);
  ~TSummaryInfo() override;

  TSummarySettings *Settings() const;
  TSummaryView *View() const { return FView; }
  void SetView(TSummaryView *Value) { FView = Value; }
  TSummaryState *SummaryState() const { return FSummaryState; }
  // A new state (or none) makes every edit copy of the settings unfit to apply.
  void SetSummaryState(TSummaryState *Value);
  int SourceIndex() const { return FSourceIndex; }
  void SetSourceIndex(int Value) { FSourceIndex = Value; }

  QString Formula() const { return FFormula; }
  // Stores the value trimmed of blanks and control characters.
  void SetFormula(const QString &Value);
  QString FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  QString DisplayName() const { return FDisplayName; }
  void SetDisplayName(const QString &Value) override;
  int DimensionMapIndex() const { return FDimensionMapIndex; }
  void SetDimensionMapIndex(int Value) { FDimensionMapIndex = Value; }
  QString DefaultFormat() const { return FDefaultFormat; }
  // Every variant still showing the old default format (or the built-in "0.00") takes
  // the new one; no notification.
  void SetDefaultFormat(const QString &Value);

  bool IsCalculated() const { return FDimensionMapIndex == NoSourceIndex; }
  // ECubeError for a function other than Sum of a calculated summary, unless the
  // view's owner is loading or being designed.
  TFunctionInfo *GetFunctionInfo(TFunction Index) const;
  // Copies Value's settings into the owned object; nil is ignored.
  void SetFunctionInfo(TFunction Index, TFunctionInfo *Value);

  // True when any function is shown.
  bool Visible() const;
  // In one change batch: True shows Sum / Value, False hides every function.
  void SetVisible(bool Value);
  // Formats and visibility of a summary new to the view.
  void InitFormats();
  // The format of every function's every display variant, function-major
  // (FunctionTypeCount x SubFunctionTypeCount), as a saved cube carries them;
  // SetFormats takes such a list (another length is ignored), no notification.
  QStringList Formats() const;
  void SetFormats(const QStringList &Value);

  // The summary's value in a cell for Function. A calculated summary evaluates
  // its formula (parsed once and kept until the formula or the settings change);
  // an empty or wrong formula, an undefined result and a cyclic reference give False.
  bool GetValue(const TIntegerArray *CellAddress, TFunction Function, double &Value);
  // The parse error of the formula, empty when it parses (or is empty).
  QString FormulaError();
  int GetSummaryIndex() const;
  // In one change batch; an Index outside the collection moves the item to the end.
  void MoveTo(int Index);

  // Copies the settings of another item, not its view and never its parser.
  void Assign(TPersistent *Source) override;

  // As a saved layout keeps it: calculated flag, display name, the formula
  // (calculated) or field name (stored), and all 16 x 14 variant settings.
  std::unique_ptr<TStreamedSumInfo> ToStreamed() const;
  // Takes the display name (a calculated item also FieldName := display name
  // and the formula) and the settings of every function and variant stored;
  // those not stored stay as they are. One change batch.
  void FromStreamed(const TStreamedSumInfo &Saved);

  Q_INVOKABLE bool IsOtherFunctionStored() const { return !IsCalculated(); }

  TFunctionInfo *FunctionSum() const { return GetFunctionInfo(stSum); }
  TFunctionInfo *FunctionCount() const { return GetFunctionInfo(stCount); }
  TFunctionInfo *FunctionAverage() const { return GetFunctionInfo(stAverage); }
  TFunctionInfo *FunctionMin() const { return GetFunctionInfo(stMin); }
  TFunctionInfo *FunctionMax() const { return GetFunctionInfo(stMax); }
  TFunctionInfo *FunctionVariance() const { return GetFunctionInfo(stVariance); }
  TFunctionInfo *FunctionStdDev() const { return GetFunctionInfo(stStdDev); }
  TFunctionInfo *FunctionMeanAbsDev() const { return GetFunctionInfo(stMeanAbsDev); }
  TFunctionInfo *FunctionSkewness() const { return GetFunctionInfo(stSkewness); }
  TFunctionInfo *FunctionKurtosis() const { return GetFunctionInfo(stKurtosis); }
  TFunctionInfo *FunctionMedian() const { return GetFunctionInfo(stMedian); }
  TFunctionInfo *FunctionCustom1() const { return GetFunctionInfo(stCustom1); }
  TFunctionInfo *FunctionCustom2() const { return GetFunctionInfo(stCustom2); }
  TFunctionInfo *FunctionCustom3() const { return GetFunctionInfo(stCustom3); }
  TFunctionInfo *FunctionCustom4() const { return GetFunctionInfo(stCustom4); }
  TFunctionInfo *FunctionCustom5() const { return GetFunctionInfo(stCustom5); }
  void SetFunctionSum(TFunctionInfo *V) { SetFunctionInfo(stSum, V); }
  void SetFunctionCount(TFunctionInfo *V) { SetFunctionInfo(stCount, V); }
  void SetFunctionAverage(TFunctionInfo *V) { SetFunctionInfo(stAverage, V); }
  void SetFunctionMin(TFunctionInfo *V) { SetFunctionInfo(stMin, V); }
  void SetFunctionMax(TFunctionInfo *V) { SetFunctionInfo(stMax, V); }
  void SetFunctionVariance(TFunctionInfo *V) { SetFunctionInfo(stVariance, V); }
  void SetFunctionStdDev(TFunctionInfo *V) { SetFunctionInfo(stStdDev, V); }
  void SetFunctionMeanAbsDev(TFunctionInfo *V) { SetFunctionInfo(stMeanAbsDev, V); }
  void SetFunctionSkewness(TFunctionInfo *V) { SetFunctionInfo(stSkewness, V); }
  void SetFunctionKurtosis(TFunctionInfo *V) { SetFunctionInfo(stKurtosis, V); }
  void SetFunctionMedian(TFunctionInfo *V) { SetFunctionInfo(stMedian, V); }
  void SetFunctionCustom1(TFunctionInfo *V) { SetFunctionInfo(stCustom1, V); }
  void SetFunctionCustom2(TFunctionInfo *V) { SetFunctionInfo(stCustom2, V); }
  void SetFunctionCustom3(TFunctionInfo *V) { SetFunctionInfo(stCustom3, V); }
  void SetFunctionCustom4(TFunctionInfo *V) { SetFunctionInfo(stCustom4, V); }
  void SetFunctionCustom5(TFunctionInfo *V) { SetFunctionInfo(stCustom5, V); }

protected:
  QString GetDisplayName() const override { return FDisplayName; }

private:
  friend class TSummarySettings;
  // Drops the kept parser: the formula or the summaries it names changed.
  void ResetFormulaParser();
  bool EnsureFormulaParser();

  TSummaryView *FView = nullptr;
  TSummaryState *FSummaryState = nullptr;
  QString FFormula;
  QString FFieldName;
  QString FDisplayName;
  int FSourceIndex = NoSourceIndex;
  std::shared_ptr<TFormulaParser> FFormulaParser;
  QString FFormulaError;
  bool FFormulaParsed = false;
  bool FEvaluating = false;
  int FDimensionMapIndex = NoSourceIndex;
  TFunctionInfo *FFunctions[FunctionTypeCount];
  QString FDefaultFormat;
};

// The summaries of a view (owner = the view; an edit copy has none).
class TSummarySettings : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TSummarySettings(TSummaryView *View);
  ~TSummarySettings() override;

  TSummaryView *View() const { return FView; }
  TSummaryInfo *Add();
  TSummaryInfo *Items(int Index) const;
  // Case-insensitive (the program's text comparison); nil when none.
  TSummaryInfo *FindByDisplayName(const QString &Text) const;
  TSummaryInfo *FindByFieldName(const QString &Text) const;
  TSummaryInfo *FindBySourceIndex(int N) const;

  void LockChanges() { ++FUpdateCount; }
  // Closing the outermost batch notifies the view.
  void UnlockChanges();
  bool ChangesLocked() const { return FUpdateCount > 0; }
  // Tells the view (with StructureChanged) and closes every open batch.
  void NotifyChanged();
  bool StructureChanged() const { return FStructureChanged; }

  // In one change batch: the same items with the same settings, alignments included.
  // The copy remembers what it was made from and the link generation then.
  void Assign(TPersistent *Source) override;
  // Writes this edit copy back into the live Target: items matched by source
  // index, new ones added, missing ones freed, every item at its edited position.
  // A copy of other settings, or made before Target's items were linked to new
  // summary states (the cube closed, opened again or restored), raises
  // xhecSummariesChanged and applies nothing: its items point at states gone.
  void ApplyTo(TSummarySettings *Target);
  // Counts the times the items were linked to other summary states.
  uint64_t LinkGeneration() const { return FLinkGeneration; }
  void StatesRelinked() { ++FLinkGeneration; }
  // Follows the cube's dimension map: one stored summary per summary map item.
  void SyncWithDimensionMap();
  // One saved summary per item, in order.
  std::unique_ptr<TStreamedSummarySettings> ToStreamed() const;

  // Drops the parsed formulas of every item (the names they refer to changed).
  void ResetFormulaParsers();

protected:
  void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:

  TSummaryView *FView;
  int FUpdateCount = 0;
  bool FStructureChanged = false;
  uint64_t FLinkGeneration = 0;
  QPointer<TSummarySettings> FCopyOf; // what Assign copied
  uint64_t FCopyGeneration = 0;
};
