#pragma once
// The cube chart: a chart that shows what a pivot view shows. The label leaves of
// one axis of the view are the categories; every (summary, function, leaf of the
// other axis) is a series. The chart registers with the view model, collects the
// values again when the view reports a change (message 0x8801), then sorts the
// categories, filters and colours the points (TChartData) and makes one chart
// series of the chosen kind per series that shows a point.
//
// "Refresh" collects and rebuilds; "rebuild" only sorts, filters, colours and makes
// the series anew from the collected values. Each property setter acts only when
// the value changes.

#include "cube/grid/xhChartData.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/gui/Chart.h"
#include "platform/gui/Messages.h"

#include <QPointer>

class TGridInfo;
class TIntegerArray;
class TSummaryInfo;
class TVorantisChart;

// Which points the filter lets through (when the chart is Filtered).
class TxhChartFilter : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(XhChartEnums::TxhChartFilterMode Mode READ Mode WRITE SetMode)
  Q_PROPERTY(int ItemsCount READ ItemsCount WRITE SetItemsCount)
  Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
  Q_CLASSINFO("default:Mode", "xhfValuesBounds")
  Q_CLASSINFO("default:ItemsCount", "0")
  Q_CLASSINFO("default:MinValue", "0")
  Q_CLASSINFO("default:MaxValue", "0")

public:
  explicit TxhChartFilter(TVorantisChart *Owner = nullptr);

  TxhChartFilterMode Mode() const { return FMode; }
  void SetMode(TxhChartFilterMode Value) { FMode = Value; }
  int ItemsCount() const { return FItemsCount; }
  void SetItemsCount(int Value) { FItemsCount = Value; }
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }

  void Assign(TPersistent *Source) override;
  TPersistent *GetOwner() const override;

private:
  TVorantisChart *FChart;
  TxhChartFilterMode FMode = xhfValuesBounds;
  int FItemsCount = 0;
  double FMinValue = 0;
  double FMaxValue = 0;
};

// A summary the chart shows, by name, with the functions to show (none: all the
// visible ones). The link to the view's summary is found when first needed: by
// display name, then by field name.
class TxhChartSummary : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString SummaryName READ SummaryName WRITE SetSummaryName)
  Q_PROPERTY(int Functions READ Functions WRITE SetFunctions)
  Q_CLASSINFO("default:Functions", "0")

public:
  Q_INVOKABLE explicit TxhChartSummary(TCollection *Collection);

  QString SummaryName() const { return FSummaryName; }
  // Stores the name and links the item to the summary it names (nil when none).
  void SetSummaryName(const QString &Value);
  TFunctions Functions() const { return FFunctions; }
  void SetFunctions(TFunctions Value) { FFunctions = Value; }
  // The linked summary; nil when the name names none (or the chart has no view or is loading).
  TSummaryInfo *SummaryInfo();
  // Links to Summary: the name becomes its display name for a calculated summary,
  // else its field name.
  void LinkTo(TSummaryInfo *Summary);
  void ClearLink() { FLink = nullptr; }

  void Assign(TPersistent *Source) override;

private:
  TSummaryInfo *Resolve(const QString &Name) const;

  QString FSummaryName;
  TFunctions FFunctions = 0;
  QPointer<TSummaryInfo> FLink;
};

class TxhChartSummaries : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TxhChartSummaries(TVorantisChart *Chart);

  TVorantisChart *Chart() const { return FChart; }
  TxhChartSummary *Items(int Index) const { return static_cast<TxhChartSummary *>(TCollection::Items(Index)); }
  TxhChartSummary *Add() { return static_cast<TxhChartSummary *>(TCollection::Add()); }
  // The first item of that name (case-sensitive), or nil.
  TxhChartSummary *FindByName(const QString &Name) const;
  // Finds the view's summary by display name, then by field name (ignoring case),
  // and adds it; nil when there is none.
  TxhChartSummary *AddByName(const QString &Name);
  // Adds an item linked to Summary and refreshes the chart unless an update is
  // pending; nil for nil.
  TxhChartSummary *AddSummary(TSummaryInfo *Summary);
  // Closes a bracket; the outermost refreshes the chart.
  void EndUpdate();
  void ClearSummaryLinks();

private:
  TVorantisChart *FChart;
};

// The arguments of OnGetColor and OnDrawItem; the chart reuses one object.
class TChartEventArgs : public TEventArgs {
public:
  int SeriesIndex = 0;
  int ItemIndex = 0;
  TColor Color = 0;
  bool Visible = true;
  double Value = 0;

  void Reset() override;
};

using TChartEvent = std::function<void(TObject *Sender, TChartEventArgs &Args)>;
// SumIndex is the view's cell address of the point, valid during the call.
using TChartColorRequestEvent = std::function<void(TObject *Sender, const TIntegerArray &SumIndex, TColor &AColor)>;
using TChartCanDrawItemEvent = std::function<void(TObject *Sender, const TIntegerArray &SumIndex, bool &AVisible)>;
using TChartNewSeriesEvent = std::function<void(TObject *Sender, TChartSeries *ASeries)>;

class TVorantisChart : public TChart {
  Q_OBJECT
  Q_PROPERTY(TCustomVorantisGrid *VorantisGrid READ VorantisGrid WRITE SetVorantisGrid)
  Q_PROPERTY(XhChartEnums::TxhSeries DefaultSeries READ DefaultSeries WRITE SetDefaultSeries)
  Q_PROPERTY(TxhChartFilter *Filter READ Filter WRITE SetFilter)
  Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
  Q_PROPERTY(bool ShowZero READ ShowZero WRITE SetShowZero)
  Q_PROPERTY(XhChartEnums::TxhDimensionType UseDimension READ UseDimension WRITE SetUseDimension)
  Q_PROPERTY(bool TotalDimension READ TotalDimension WRITE SetTotalDimension)
  Q_PROPERTY(XhChartEnums::TxhcSortType SortType READ SortType WRITE SetSortType)
  Q_PROPERTY(bool MarksVisible READ MarksVisible WRITE SetMarksVisible)
  Q_PROPERTY(ChartEnums::TSeriesMarksStyle DefaultMarkStyle READ DefaultMarkStyle WRITE SetDefaultMarkStyle)
  Q_PROPERTY(XhEnums::TxhcColorSchema ColorSchema READ ColorSchema WRITE SetColorSchema)
  Q_PROPERTY(XhChartEnums::TxhRangeType ColorSchemaDimension READ ColorSchemaDimension WRITE SetColorSchemaDimension)
  Q_PROPERTY(QString ControlSummaryName READ ControlSummaryName WRITE SetControlSummaryName STORED false)
  Q_PROPERTY(TxhChartSummaries *Summaries READ Summaries)
  Q_CLASSINFO("default:DefaultSeries", "csBar")
  Q_CLASSINFO("default:Filtered", "false")
  Q_CLASSINFO("default:ShowZero", "false")
  Q_CLASSINFO("default:TotalDimension", "false")
  Q_CLASSINFO("default:SortType", "xhcGrid")
  Q_CLASSINFO("default:MarksVisible", "true")
  Q_CLASSINFO("default:DefaultMarkStyle", "smsValue")
  Q_CLASSINFO("default:ColorSchema", "xhcHighestIsHot")
  Q_CLASSINFO("default:ColorSchemaDimension", "xhrRows")

public:
  explicit TVorantisChart(QWidget *AOwner = nullptr);
  // Leaves the view's chart list first.
  ~TVorantisChart() override;

  // The pivot grid whose view the chart shows (SetGridInfo with its view model).
  // Becomes nil when the grid is destroyed.
  TCustomVorantisGrid *VorantisGrid() const { return FGrid; }
  void SetVorantisGrid(TCustomVorantisGrid *Value);
  // The view model the chart follows: it leaves the previous one's chart list and
  // registers with the new one, which at once sends code 0 and so refreshes the
  // chart; nil refreshes to empty. The link becomes nil when the view is destroyed.
  TGridInfo *GridInfo() const { return FView; }
  void SetGridInfo(TGridInfo *Value);

  TxhSeries DefaultSeries() const { return FDefaultSeries; }
  void SetDefaultSeries(TxhSeries Value);
  TxhChartFilter *Filter() const { return FFilter.get(); }
  // Copies Value; nothing is rebuilt.
  void SetFilter(TxhChartFilter *Value) { FFilter->Assign(Value); }
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool Value);
  bool ShowZero() const { return FShowZero; }
  void SetShowZero(bool Value);
  TxhDimensionType UseDimension() const { return FUseDimension; }
  void SetUseDimension(TxhDimensionType Value);
  bool TotalDimension() const { return FTotalDimension; }
  void SetTotalDimension(bool Value);
  TxhcSortType SortType() const { return FSortType; }
  // The grid's order collects again; the others only rebuild.
  void SetSortType(TxhcSortType Value);
  bool MarksVisible() const { return FMarksVisible; }
  // Also set on every series the chart has now.
  void SetMarksVisible(bool Value);
  TSeriesMarksStyle DefaultMarkStyle() const { return FDefaultMarkStyle; }
  void SetDefaultMarkStyle(TSeriesMarksStyle Value);
  TxhcColorSchema ColorSchema() const { return FColorSchema; }
  void SetColorSchema(TxhcColorSchema Value);
  TxhRangeType ColorSchemaDimension() const { return FColorSchemaDimension; }
  void SetColorSchemaDimension(TxhRangeType Value);
  // The first item's summary name ("" without items). Writing a name no item has
  // adds an item for the view's summary of that name and refreshes (while loading:
  // adds the name unchecked).
  QString ControlSummaryName() const;
  void SetControlSummaryName(const QString &Value);
  TxhChartSummaries *Summaries() const { return FSummaries.get(); }

  // Collects and rebuilds; a refresh asked for while one runs does nothing.
  void Refresh();
  // Sorts, filters, colours and makes the series from the collected values.
  void Rebuild();
  const TChartData &Data() const { return FData; }
  QString CategoryTitle() const { return FData.CategoryTitle(); }

  TChartColorRequestEvent OnColorRequest;
  TChartCanDrawItemEvent OnCanDrawItem;
  TChartNewSeriesEvent OnNewSeries;
  TChartEvent OnGetColor;
  TChartEvent OnDrawItem;

protected:
  // Negative, zero or positive as Key1 sorts before, with or after Key2.
  virtual int CompareSortKeys(const QVariant &Key1, const QVariant &Key2);
  bool event(QEvent *E) override;
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  friend class TxhChartSummary;
  void Collect();
  void BuildSeries();
  void RemoveAllSeries();
  TChartSeries *NewSeries(TxhSeries Kind);
  TIntegerArray &SumIndex(int Series, int Point);
  QString SummaryTitles();
  void ViewChanged(int Code, TLParam View);
  bool Loading() const;

  QPointer<TCustomVorantisGrid> FGrid;
  // The grid's component part, which tells of the grid's destruction.
  TComponent *FGridPart = nullptr;
  QPointer<TGridInfo> FView;
  QMetaObject::Connection FViewGone;
  std::unique_ptr<TxhChartSummaries> FSummaries;
  std::unique_ptr<TxhChartFilter> FFilter;
  TChartData FData;
  TChartEventArgs FEventArgs;
  int FRefreshDepth = 0;
  TxhSeries FDefaultSeries = csBar;
  bool FFiltered = false;
  bool FShowZero = false;
  TxhDimensionType FUseDimension = xhcRows;
  bool FTotalDimension = false;
  TxhcSortType FSortType = xhcGrid;
  bool FMarksVisible = true;
  TSeriesMarksStyle FDefaultMarkStyle = smsValue;
  TxhcColorSchema FColorSchema = xhcHighestIsHot;
  TxhRangeType FColorSchemaDimension = xhrRows;
};
