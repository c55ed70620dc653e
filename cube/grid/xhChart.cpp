// The cube chart control: its life with the view model, the change message, the
// property rules, and making the chart series from the collected data.

#include "cube/grid/xhChart.h"

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"

// Keeps the chart's series in step with a cube view. Refresh collects the view's data into FData
// and then calls Rebuild, which sorts what is held and makes the series anew. Changes of the view
// arrive as messages through event and reach Refresh by way of ViewChanged. A property setter
// calls Refresh when the data must be collected again and Rebuild when FData can be reused, while
// the mark setters only touch the existing series. The view is left through RemoveChart on a
// switch, on removal of the grid and on destruction.
TVorantisChart::TVorantisChart(QWidget *AOwner)
    : TChart(AOwner), FSummaries(std::make_unique<TxhChartSummaries>(this)),
      FFilter(std::make_unique<TxhChartFilter>(this)) {}

TVorantisChart::~TVorantisChart() {
  if (FView)
    FView->RemoveChart(this);
  disconnect(FViewGone);
  RemoveAllSeries();
}

bool TVorantisChart::Loading() const { return ComponentState() & (csLoading | csReading); }

void TVorantisChart::SetGridInfo(TGridInfo *Value) {
  if (Value == FView)
    return;
  if (FView)
    FView->RemoveChart(this);
  // Without this, the destruction of the view just left would still run the handler made below and
  // clear FView, which by then points to the new view.
  disconnect(FViewGone);
  FView = Value;
  // With no view, Refresh collects nothing and so empties the chart.
  if (!Value) {
    Refresh();
    return;
  }
  FViewGone = connect(Value, &QObject::destroyed, this, [this] { FView = nullptr; });
  Value->AddChart(this);
}

void TVorantisChart::SetVorantisGrid(TCustomVorantisGrid *Value) {
  if (Value == FGrid)
    return;
  if (FGridPart)
    RemoveFreeNotification(FGridPart);
  FGrid = Value;
  FGridPart = Value ? Value->Component() : nullptr;
  if (FGridPart)
    FreeNotification(FGridPart);
  SetGridInfo(Value ? Value->GridInfo() : nullptr);
}

// SetGridInfo(nullptr) would also detach the view, but it ends in a Refresh, so the fields are
// cleared here by hand.
void TVorantisChart::Notification(TComponent *AComponent, TOperation Operation) {
  TChart::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || AComponent != FGridPart)
    return;
  // The grid is going: leave its view without drawing anew.
  if (FView)
    FView->RemoveChart(this);
  disconnect(FViewGone);
  FView = nullptr;
  FGrid = nullptr;
  FGridPart = nullptr;
}

bool TVorantisChart::event(QEvent *E) {
  if (E->type() == TMessageEvent::EventType()) {
    const TMessage &M = static_cast<TMessageEvent *>(E)->Message();
    // The change code sits in the low seven bits of WParam and higher bits are dropped, so 0x83
    // gives code 3. LParam carries the address of the view, which ViewChanged compares with its
    // own.
    if (M.Msg == WM_GRIDINFOCHANGED)
      ViewChanged(int(M.WParam & 0x7F), M.LParam);
  }
  return TChart::event(E);
}

void TVorantisChart::ViewChanged(int Code, TLParam View) {
  // A change of a view the chart has left since it was posted is not the chart's.
  if (Loading() || !FView || View != TLParam(FView.data()))
    return;
  switch (TViewChange(Code)) {
  case TViewChange::Reset:
  case TViewChange::DimensionMoved:
  case TViewChange::PivotStateApplied:
  case TViewChange::SortAll:
  case TViewChange::MembersChanged:
  case TViewChange::CubeLinked: Refresh(); break;
  case TViewChange::SortRows:
  case TViewChange::SortColumns:
    // The order of the grid matters only when the chart follows it; with another sort type the
    // chart sorts the collected data itself.
    if (FSortType == xhcGrid)
      Refresh();
    break;
  default: break;
  }
}

// --- properties

void TVorantisChart::SetDefaultSeries(TxhSeries Value) {
  if (Value == FDefaultSeries)
    return;
  FDefaultSeries = Value;
  Rebuild();
}

void TVorantisChart::SetFiltered(bool Value) {
  if (Value == FFiltered)
    return;
  FFiltered = Value;
  Rebuild();
}

void TVorantisChart::SetShowZero(bool Value) {
  if (Value == FShowZero)
    return;
  FShowZero = Value;
  Rebuild();
}

void TVorantisChart::SetUseDimension(TxhDimensionType Value) {
  if (Value == FUseDimension)
    return;
  FUseDimension = Value;
  Refresh();
}

void TVorantisChart::SetTotalDimension(bool Value) {
  if (Value == FTotalDimension)
    return;
  FTotalDimension = Value;
  Refresh();
}

void TVorantisChart::SetSortType(TxhcSortType Value) {
  if (Value == FSortType)
    return;
  FSortType = Value;
  // The grid's order has to be collected from the view again, while the other orders are made by
  // sorting FData.
  if (Value == xhcGrid)
    Refresh();
  else
    Rebuild();
}

// Changes the existing series in place; BuildSeries gives the same setting to series made later.
void TVorantisChart::SetMarksVisible(bool Value) {
  if (Value == FMarksVisible)
    return;
  FMarksVisible = Value;
  for (TChartSeries *S : SeriesList())
    S->Marks().Visible = Value;
  SeriesChanged();
}

void TVorantisChart::SetDefaultMarkStyle(TSeriesMarksStyle Value) {
  if (Value == FDefaultMarkStyle)
    return;
  FDefaultMarkStyle = Value;
  for (TChartSeries *S : SeriesList())
    S->Marks().Style = Value;
  SeriesChanged();
}

void TVorantisChart::SetColorSchema(TxhcColorSchema Value) {
  if (Value == FColorSchema)
    return;
  FColorSchema = Value;
  Rebuild();
}

void TVorantisChart::SetColorSchemaDimension(TxhRangeType Value) {
  if (Value == FColorSchemaDimension)
    return;
  FColorSchemaDimension = Value;
  Rebuild();
}

QString TVorantisChart::ControlSummaryName() const {
  return FSummaries->Count() > 0 ? FSummaries->Items(0)->SummaryName() : QString();
}

// Does nothing when a summary of that name is already in the list, whatever its position. During
// loading the entry is added and named directly, and an empty name adds none.
void TVorantisChart::SetControlSummaryName(const QString &Value) {
  if (FSummaries->FindByName(Value))
    return;
  if (ComponentState() & csLoading) {
    if (!Value.isEmpty())
      FSummaries->Add()->SetSummaryName(Value);
    return;
  }
  FSummaries->AddByName(Value);
}

// --- refresh and rebuild

void TVorantisChart::Refresh() {
  // A Refresh reached from inside a running one, for instance from an event handler called by
  // BuildSeries, returns at once instead of recursing.
  if (FRefreshDepth > 0)
    return;
  ++FRefreshDepth;
  // The destructor lowers the depth even when an exception leaves Refresh; a count left above zero
  // would block every later Refresh.
  struct TDone {
    int &Depth;
    ~TDone() { --Depth; }
  } Done{FRefreshDepth};
  Collect();
  Rebuild();
}

void TVorantisChart::Collect() {
  FData.Clear();
  // Without an active view the summaries stay in the list and only their links are cleared.
  if (!FView || !FView->IsActive() || !FView->RowTree()) {
    FSummaries->ClearSummaryLinks();
    return;
  }
  // Drops entries that have no summary in the view. Going backwards keeps the indexes still to be
  // visited valid: after deleting entry 1 of three, the old entry 2 moves to 1, but it has been
  // checked already.
  for (int I = FSummaries->Count() - 1; I >= 0; --I)
    if (!FSummaries->Items(I)->SummaryInfo())
      FSummaries->Delete(I);
  std::vector<TChartSummaryChoice> Choices;
  for (int I = 0; I < FSummaries->Count(); ++I)
    Choices.push_back({FSummaries->Items(I)->SummaryInfo(), FSummaries->Items(I)->Functions()});
  // A null pointer means that the chart has no summaries of its own, as opposed to an empty
  // choice.
  FData.Collect(*FView, Choices.empty() ? nullptr : &Choices, FUseDimension, FTotalDimension);
}

int TVorantisChart::CompareSortKeys(const QVariant &Key1, const QVariant &Key2) {
  return TChartData::DefaultCompareSortKeys(Key1, Key2);
}

void TVorantisChart::Rebuild() {
  FData.Sort(FSortType, [this](const QVariant &A, const QVariant &B) { return CompareSortKeys(A, B); });
  BuildSeries();
}

// Returns the view's own address array, not a copy, so the next call overwrites it and a handler
// that needs the address later must copy it. FView must be set.
TIntegerArray &TVorantisChart::SumIndex(int Series, int Point) {
  TIntegerArray &Address = FView->CellAddress();
  if (Address.Count() != FView->ActiveCount()) {
    Address.Clear();
    Address.SetCount(FView->ActiveCount());
  }
  FData.FillSumIndex(Series, Point, Address);
  return Address;
}

void TVorantisChart::RemoveAllSeries() {
  while (SeriesCount() > 0) {
    TChartSeries *S = Series(SeriesCount() - 1);
    S->SetActive(false);
    // Detaching comes before the delete, so the chart no longer lists a series that is being
    // destroyed.
    S->SetParentChart(nullptr);
    delete S;
  }
}

TChartSeries *TVorantisChart::NewSeries(TxhSeries Kind) {
  switch (Kind) {
  case csLine: return new TLineSeries(this);
  case csBar: return new TBarSeries(this);
  case csHorBar: return new THorizBarSeries(this);
  case csArea: return new TAreaSeries(this);
  case csPoint: return new TPointSeries(this);
  case csPie: break;
  }
  return new TPieSeries(this);
}

// The view's summaries are used only when the chart's list is empty; if its entries are all
// hidden, the title is empty too.
QString TVorantisChart::SummaryTitles() {
  QStringList Names;
  if (FSummaries->Count() > 0) {
    for (int I = 0; I < FSummaries->Count(); ++I)
      if (TSummaryInfo *S = FSummaries->Items(I)->SummaryInfo(); S && S->Visible())
        Names << S->DisplayName();
  } else if (FView) {
    TSummarySettings *Settings = FView->SummarySettings();
    for (int I = 0; I < Settings->Count(); ++I)
      if (Settings->Items(I)->Visible())
        Names << Settings->Items(I)->DisplayName();
  }
  return Names.join(u", "_qs);
}

void TVorantisChart::BuildSeries() {
  RemoveAllSeries();
  std::vector<TChartDataSeries> &Series = FData.Series();
  const std::vector<TChartCategory> &Categories = FData.Categories();
  if (FView && FView->IsActive()) {
    // Filtering comes before colouring because the colour handler is told whether each point is
    // shown.
    FData.Filter({FShowZero, FFiltered, FFilter->Mode(), FFilter->ItemsCount(), FFilter->MinValue(),
                  FFilter->MaxValue()});
    FData.Colour(FColorSchema, FColorSchemaDimension, FFiltered, [this](int S, int K, TChartDataPoint &P) {
      if (OnGetColor) {
        FEventArgs.Reset();
        FEventArgs.SeriesIndex = S;
        FEventArgs.ItemIndex = K;
        FEventArgs.Color = P.Color;
        FEventArgs.Visible = P.Shown;
        FEventArgs.Value = P.Value;
        OnGetColor(this, FEventArgs);
        // Only the colour is taken back here; a handler that wants to hide a point does so in
        // OnDrawItem.
        P.Color = FEventArgs.Color;
      } else if (OnColorRequest)
        OnColorRequest(this, SumIndex(S, K), P.Color);
    });
  }
  // Counts for each point index how many series show it. Two series shown as 1,0,1 and 0,0,1 give
  // 1,0,2, so with filtering on the middle category is left out of every series.
  std::vector<int> ShownSeries(Categories.size());
  for (const TChartDataSeries &S : Series)
    for (size_t K = 0; K < S.Points.size() && K < ShownSeries.size(); ++K)
      ShownSeries[K] += S.Points[K].Shown ? 1 : 0;

  for (int SI = int(Series.size()) - 1; SI >= 0; --SI) {
    const TChartDataSeries &Data = Series[size_t(SI)];
    // Decided before OnDrawItem runs, so that handler cannot bring back a series whose points are
    // all hidden.
    if (std::none_of(Data.Points.begin(), Data.Points.end(), [](const TChartDataPoint &P) { return P.Shown; }))
      continue;
    TChartSeries *S = NewSeries(FDefaultSeries);
    S->SetTitle(Data.Name);
    S->Marks().Visible = FMarksVisible;
    S->Marks().Style = FDefaultMarkStyle;
    S->SetParentChart(this);
    if (FDefaultSeries != csPie) {
      S->SetHorizAxis(aBottomAxis);
      S->SetVertAxis(aLeftAxis);
    }
    if (FDefaultSeries == csBar)
      static_cast<TBarSeries *>(S)->SetMultiBar(mbNone);
    // Called after the defaults are set and before any point is added, so a handler can override
    // those settings.
    if (OnNewSeries)
      OnNewSeries(this, S);
    for (size_t Pos = 0; Pos < Categories.size(); ++Pos) {
      const TChartCategory &C = Categories[Pos];
      if (FFiltered && ShownSeries[size_t(C.PointIndex)] == 0)
        continue;
      // Categories stand in display order and PointIndex leads back to the data: if the first
      // category has PointIndex 2, Points[2] is drawn first.
      const TChartDataPoint &P = Data.Points[size_t(C.PointIndex)];
      bool Visible = P.Shown;
      TColor Color = P.Color;
      if (OnDrawItem) {
        FEventArgs.Reset();
        FEventArgs.SeriesIndex = SI;
        // This is the position in display order, counting left-out categories too, whereas
        // SumIndex below needs the point index. SeriesIndex likewise counts the collected series,
        // not those in the chart.
        FEventArgs.ItemIndex = int(Pos);
        FEventArgs.Visible = Visible;
        FEventArgs.Value = P.Value;
        FEventArgs.Color = Color;
        OnDrawItem(this, FEventArgs);
        Visible = FEventArgs.Visible;
        Color = FEventArgs.Color;
      } else if (OnCanDrawItem && FView)
        OnCanDrawItem(this, SumIndex(SI, C.PointIndex), Visible);
      if (Visible)
        S->Add(P.Value, C.Caption, Color);
      else
        S->AddNull();
    }
  }

  // Horizontal bars have their categories on the left axis, so the category title goes there.
  if (FDefaultSeries == csHorBar) {
    BottomAxis().Title.Caption.clear();
    LeftAxis().Title.Caption = FData.CategoryTitle();
    BottomAxis().Visible = true;
    LeftAxis().Visible = true;
  } else if (FDefaultSeries != csPie) {
    BottomAxis().Title.Caption = FData.CategoryTitle();
    LeftAxis().Title.Caption = SummaryTitles();
  }
  SeriesChanged();
}
