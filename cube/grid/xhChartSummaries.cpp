// The chart's filter settings, its summary items and the event arguments.

#include "cube/grid/xhChart.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"

// --- TxhChartFilter

TxhChartFilter::TxhChartFilter(TVorantisChart *Owner) : FChart(Owner) {}

// Copies the four filter settings but not FChart, so the target stays with its own chart. No
// refresh follows from here. Any other source, null included, goes to the base class.
void TxhChartFilter::Assign(TPersistent *Source) {
  if (auto *F = qobject_cast<TxhChartFilter *>(Source)) {
    FMode = F->FMode;
    FItemsCount = F->FItemsCount;
    FMinValue = F->FMinValue;
    FMaxValue = F->FMaxValue;
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent *TxhChartFilter::GetOwner() const { return FChart ? FChart->Component() : nullptr; }

// --- TxhChartSummary

TxhChartSummary::TxhChartSummary(TCollection *Collection) : TCollectionItem(Collection) {}

// A display name wins over a field name of the same spelling. Returns null while the chart has no
// grid info or is loading, and for an empty name.
TSummaryInfo *TxhChartSummary::Resolve(const QString &Name) const {
  auto *Owner = qobject_cast<TxhChartSummaries *>(Collection());
  TVorantisChart *Chart = Owner ? Owner->Chart() : nullptr;
  if (!Chart || !Chart->GridInfo() || Chart->Loading() || Name.isEmpty())
    return nullptr;
  TSummarySettings *Settings = Chart->GridInfo()->SummarySettings();
  TSummaryInfo *Found = Settings->FindByDisplayName(Name);
  return Found ? Found : Settings->FindByFieldName(Name);
}

// The name is kept even when nothing resolves yet, for instance while the chart loads, so that
// SummaryInfo can try again later.
void TxhChartSummary::SetSummaryName(const QString &Value) {
  FSummaryName = Value;
  FLink = Resolve(Value);
}

// Resolves on demand: as long as the link is null, each call looks the stored name up again.
TSummaryInfo *TxhChartSummary::SummaryInfo() {
  if (!FLink)
    FLink = Resolve(FSummaryName);
  return FLink;
}

// A calculated summary is remembered by its display name, others by their field name; Resolve
// finds both. Null drops the link and keeps the last name.
void TxhChartSummary::LinkTo(TSummaryInfo *Summary) {
  FLink = Summary;
  if (Summary)
    FSummaryName = Summary->IsCalculated() ? Summary->DisplayName() : Summary->FieldName();
}

void TxhChartSummary::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TxhChartSummary *>(Source);
  auto *Owner = qobject_cast<TxhChartSummaries *>(Collection());
  if (!S || !Owner) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The bracket makes name and functions arrive as one change: EndUpdate refreshes the chart once
  // the outermost bracket closes.
  Owner->BeginUpdate();
  SetSummaryName(S->FSummaryName);
  FFunctions = S->FFunctions;
  Owner->EndUpdate();
}

// --- TxhChartSummaries

TxhChartSummaries::TxhChartSummaries(TVorantisChart *Chart)
    : TOwnedCollection(Chart->Component(), TCollectionItemClass::Of<TxhChartSummary>()), FChart(Chart) {}

TxhChartSummary *TxhChartSummaries::FindByName(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->SummaryName() == Name)
      return Items(I);
  return nullptr;
}

TxhChartSummary *TxhChartSummaries::AddByName(const QString &Name) {
  TGridInfo *View = FChart->GridInfo();
  if (!View)
    return nullptr;
  TSummarySettings *Settings = View->SummarySettings();
  TSummaryInfo *Found = Settings->FindByDisplayName(Name);
  return AddSummary(Found ? Found : Settings->FindByFieldName(Name));
}

TxhChartSummary *TxhChartSummaries::AddSummary(TSummaryInfo *Summary) {
  if (!Summary)
    return nullptr;
  TxhChartSummary *Item;
  {
    // The new item is linked before anything looks at it.
    BeginUpdate();
    // Closes the bracket on leaving the block, also when Add or LinkTo throws; otherwise the
    // update count would stay raised.
    struct TClose {
      TCollection *C;
      ~TClose() { C->EndUpdate(); }
    } Close{this};
    Item = Add();
    Item->LinkTo(Summary);
  }
  if (UpdateCount() == 0)
    FChart->Refresh();
  return Item;
}

// Nested brackets refresh once: going from 2 to 1 does nothing, from 1 to 0 refreshes.
void TxhChartSummaries::EndUpdate() {
  TCollection::EndUpdate();
  if (UpdateCount() == 0)
    FChart->Refresh();
}

void TxhChartSummaries::ClearSummaryLinks() {
  for (int I = 0; I < Count(); ++I)
    Items(I)->ClearLink();
}

// --- TChartEventArgs

void TChartEventArgs::Reset() {
  SeriesIndex = 0;
  ItemIndex = 0;
  Color = 0;
  Visible = true;
}
