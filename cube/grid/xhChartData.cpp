// Collecting the chart's series from the view, and sorting, filtering and
// colouring them.

#include "cube/grid/xhChartData.h"

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummarySettings.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cmath>

// Holds a chart's numbers between the pivot view and the drawn series. Collect replaces the stored
// series and categories; the later steps work on them in place: Sort reorders only the categories,
// Filter sets Shown on the points, and Colour reads Shown while taking its ranges, so it has to
// run after Filter. Points stay in the order they were collected, and a category finds its point
// through PointIndex, the same index that the colour hook and FillSumIndex use. Sorting, filtering
// and colouring do not write the values themselves, so they can be repeated with other settings
// without collecting again.
void TChartData::Clear() {
  FSeries.clear();
  FCategories.clear();
  FCategoryAddress.clear();
}

namespace {
using TNodeList = std::vector<const TLabelNode *>;

// The leaves without the axis' total (first or last by its dimension's total appearance).
TNodeList WithoutTotal(const std::vector<TLabelNode *> &Leaves) {
  TNodeList List(Leaves.begin(), Leaves.end());
  // front() and back() below need at least one leaf.
  if (List.empty())
    return List;
  // The first leaf's dimension decides at which end to look. Only that end leaf is tested, so an
  // axis whose single leaf is its total yields an empty list.
  const TTotalAppearance A = List.front()->DimState()->TotalAppearance();
  if (A == taFirst && List.front()->IsTotal())
    List.erase(List.begin());
  else if (A == taLast && List.back()->IsTotal())
    List.pop_back();
  return List;
}

// Only the axis' total; every leaf when its dimension shows none.
TNodeList OnlyTotal(const std::vector<TLabelNode *> &Leaves) {
  if (Leaves.empty())
    return {};
  const TTotalAppearance A = Leaves.front()->DimState()->TotalAppearance();
  if (A == taFirst && Leaves.front()->IsTotal())
    return {Leaves.front()};
  if (A == taLast && Leaves.back()->IsTotal())
    return {Leaves.back()};
  return TNodeList(Leaves.begin(), Leaves.end());
}

std::vector<int32_t> NodeAddress(const TGridInfo &View, const TLabelNode *Node, bool OnRows) {
  std::vector<int32_t> A(size_t(View.ActiveCount()));
  // Exactly one of the two node arguments is set, so the result describes one axis only;
  // FillSumIndex later joins the two halves.
  View.FillCellAddress(OnRows ? Node : nullptr, OnRows ? nullptr : Node, A.data());
  return A;
}
} // namespace

void TChartData::Collect(TGridInfo &View, const std::vector<TChartSummaryChoice> *Choices, TxhDimensionType Use,
                         bool TotalDimension) {
  Clear();
  const bool Rows = Use == xhcRows;
  const TIntegerArray &CategoryDims = Rows ? View.RowDimensions() : View.ColumnDimensions();
  // Set before the early return below, so the title is updated even when there are no leaves.
  // Without a category dimension the previous title stays, as Clear does not reset it.
  if (CategoryDims.Count() > 0)
    FCategoryTitle = View.DimensionState(CategoryDims.Items(0))->DisplayName();
  const TLabelNodes *CategoryTree = Rows ? View.RowTree() : View.ColumnTree();
  const std::vector<TLabelNode *> &CategoryLeaves = Rows ? View.RowLeaves() : View.ColumnLeaves();
  if (!CategoryTree || CategoryLeaves.empty())
    return;

  const TNodeList Categories = WithoutTotal(CategoryLeaves);
  TNodeList SeriesNodes;
  // Without a tree on the other axis, one null node stands in, giving one series per summary and
  // function, with no node caption in its name and an empty Address.
  if (!(Rows ? View.ColumnTree() : View.RowTree()))
    SeriesNodes = {nullptr};
  else {
    const std::vector<TLabelNode *> &Leaves = Rows ? View.ColumnLeaves() : View.RowLeaves();
    SeriesNodes = TotalDimension ? OnlyTotal(Leaves) : WithoutTotal(Leaves);
  }

  // Declared outside the if because Choices may point to it during the loop below. A null Choices
  // means every summary, whereas an empty list charts nothing.
  std::vector<TChartSummaryChoice> All;
  if (!Choices) {
    TSummarySettings *Settings = View.SummarySettings();
    for (int I = 0; I < Settings->Count(); ++I)
      All.push_back({Settings->Items(I), 0});
    Choices = &All;
  }
  for (const TChartSummaryChoice &Choice : *Choices) {
    TSummaryInfo *Summary = Choice.Summary;
    if (!Summary || !Summary->Visible())
      continue;
    const int Index = Summary->Index();
    for (int F = stSum; F <= stCustom5; ++F) {
      const TFunction Function = TFunction(F);
      // A calculated summary is charted through stSum alone. A Functions mask of 0 skips the last
      // test and so restricts nothing.
      if ((Summary->IsCalculated() && Function != stSum) || !Summary->GetFunctionInfo(Function)->Visible() ||
          (Choice.Functions && !(Choice.Functions & FunctionBit(Function))))
        continue;
      const QString Name = Summary->DisplayName() + u" ("_qs + SummaryTypeCaption(Function) + u')';
      for (const TLabelNode *SeriesNode : SeriesNodes) {
        TChartDataSeries Series;
        Series.Name = SeriesNode ? Name + u" - "_qs + SeriesNode->GetCaption() : Name;
        if (SeriesNode)
          Series.Address = NodeAddress(View, SeriesNode, !Rows);
        Series.Points.reserve(Categories.size());
        for (const TLabelNode *C : Categories) {
          double Value = 0;
          // A cell without a value becomes 0, which keeps the points aligned with the categories;
          // Filter then hides it unless ShowZero is set.
          if (!View.GetCellValue(Rows ? C : SeriesNode, Rows ? SeriesNode : C, Index, Function, sstValue, Value))
            Value = 0;
          // True only during the first series, since a series is appended after its points are
          // complete. The categories are thus recorded once, with PointIndex 0, 1, 2 taken from
          // the number of points so far.
          if (FSeries.empty()) {
            FCategories.push_back({C->GetCaption(), int(Series.Points.size())});
            FCategoryAddress.push_back(NodeAddress(View, C, Rows));
          }
          Series.Points.push_back({Value, clDefault, true});
        }
        FSeries.push_back(std::move(Series));
      }
    }
  }
}

// --- sort

int TChartData::DefaultCompareSortKeys(const QVariant &Key1, const QVariant &Key2) {
  auto IsNumber = [](const QVariant &V) {
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
  };
  const bool N1 = IsNumber(Key1), N2 = IsNumber(Key2);
  if (N1 && N2) {
    const double A = Key1.toDouble(), B = Key2.toDouble();
    return A < B ? -1 : A > B ? 1 : 0;
  }
  // Exactly one key is a number here, and it goes first.
  if (N1 != N2)
    return N1 ? -1 : 1;
  return WideCompareText(Key1.toString(), Key2.toString());
}

QVariant TChartData::SortKey(TxhcSortType Type, const TChartCategory &C) const {
  switch (Type) {
  case xhcName: return C.Caption;
  // Reads the first series even where its point is hidden. There must be a series, which Sort
  // checks before asking for keys.
  case xhcValue: return FSeries.front().Points[size_t(C.PointIndex)].Value;
  case xhcGrid: break;
  }
  return C.PointIndex;
}

void TChartData::Sort(TxhcSortType Type, const TSortCompare &Compare) {
  if (FSeries.empty())
    return;
  // Keys are computed once and stored by PointIndex, so they remain valid while the sort moves the
  // categories.
  std::vector<QVariant> Keys(FCategories.size());
  for (const TChartCategory &C : FCategories)
    Keys[size_t(C.PointIndex)] = SortKey(Type, C);
  std::sort(FCategories.begin(), FCategories.end(), [&](const TChartCategory &A, const TChartCategory &B) {
    const int C = Compare(Keys[size_t(A.PointIndex)], Keys[size_t(B.PointIndex)]);
    // std::sort is not stable, so PointIndex settles ties: first-series values 5, 2, 5 give the
    // point order 1, 0, 2, whatever order an earlier sort left.
    return C != 0 ? C < 0 : A.PointIndex < B.PointIndex;
  });
}

// --- filter

void TChartData::Filter(const TChartFilterSettings &S) {
  // The ranking of the count modes: best first; the last entry leaves when a better point comes.
  struct TEntry {
    double Value;
    // Stays valid because no Points vector is resized during filtering.
    TChartDataPoint *Point;
  };
  std::vector<TEntry> Ranking;
  // The limit covers the points of all series together, not each series; a negative count acts as
  // 0 and shows none.
  const size_t Limit = size_t(std::max(S.ItemsCount, 0));
  const bool Largest = S.Mode == xhfMaxValuesCount;
  auto Better = [Largest](double A, double B) { return Largest ? A > B : A < B; };
  for (TChartDataSeries &Series : FSeries)
    for (TChartDataPoint &P : Series.Points) {
      const double V = P.Value;
      // Tested first, so a suppressed zero takes no place in the ranking. Each branch assigns
      // Shown, which lets the filter run again over earlier results. The value bounds are
      // exclusive.
      if (!S.ShowZero && V == 0)
        P.Shown = false;
      else if (!S.Filtered)
        P.Shown = true;
      else if (S.Mode == xhfValuesBounds)
        P.Shown = S.MinValue < V && V < S.MaxValue;
      else if (Ranking.size() < Limit || (Limit > 0 && Better(V, Ranking.back().Value))) {
        // With a limit of 2 and the largest wanted, 3, 7, 5, 5 ranks as 7, 3; the first 5 pushes
        // out 3, and the second 5 is hidden because it does not beat the last entry.
        if (Ranking.size() == Limit) {
          Ranking.back().Point->Shown = false;
          Ranking.pop_back();
        }
        // Before the first entry this point beats: an equal value stays ahead of it.
        auto At = std::find_if(Ranking.begin(), Ranking.end(), [&](const TEntry &E) { return Better(V, E.Value); });
        Ranking.insert(At, {V, &P});
        P.Shown = true;
      } else
        P.Shown = false;
    }
}

// --- colour

TColor TChartData::RangeColor(double X) {
  // NaN is caught separately because std::clamp would pass it through.
  const float XF = std::isnan(X) ? 0.0f : float(std::clamp(X, 0.0, 1.0));
  // X = 0 gives hue 250 and saturation 0.5, which comes out as RGB 85, 64, 191; X = 1 gives hue 0
  // and saturation 1, pure red.
  const int Hue = int(Round(double((1.0f - XF) * 250.0f)));
  const float L = 0.5f, S = float(Trunc(double(XF * 50.0f)) + 50) / 100.0f;
  const float M2 = L <= 0.5f ? L * (1 + S) : L + S - L * S, M1 = 2 * L - M2;
  // Hue is 0 to 250 and shifted by at most 120, so A lies between -120 and 370 and a single wrap
  // is enough.
  auto Channel = [&](float A) {
    if (A < 0)
      A += 360;
    else if (A > 360)
      A -= 360;
    float V = M1;
    if (A < 60)
      V = M1 + (M2 - M1) * A / 60;
    else if (A < 180)
      V = M2;
    else if (A < 240)
      V = M1 + (M2 - M1) * (240 - A) / 60;
    return int(Round(double(V * 255.0f)));
  };
  return RGBColor(Channel(float(Hue + 120)), Channel(float(Hue)), Channel(float(Hue - 120)));
}

void TChartData::Colour(TxhcColorSchema Schema, TxhRangeType Range, bool Filtered, const TColorHook &Hook) {
  // Also the final colour of a range whose values are all equal, as Apply then assigns nothing.
  const TColor Initial = Range == xhrDefault ? clDefault : clRed;
  for (TChartDataSeries &Series : FSeries)
    for (TChartDataPoint &P : Series.Points)
      P.Color = Initial;
  // One range: from its first point and every further point that is shown (every
  // point when not filtered). Points outside it (hidden ones) take the nearer end.
  std::vector<TChartDataPoint *> Set;
  auto Apply = [&] {
    if (Set.empty())
      return;
    double Min = Set.front()->Value, Max = Min;
    for (size_t I = 1; I < Set.size(); ++I)
      if (!Filtered || Set[I]->Shown) {
        Min = std::min(Min, Set[I]->Value);
        Max = std::max(Max, Set[I]->Value);
      }
    // Equal ends would divide by zero. For values 10, 20, 30 the highest-is-hot schema gives X =
    // 0, 0.5, 1, and the other one the reverse.
    if (Max != Min)
      for (TChartDataPoint *P : Set)
        P->Color = RangeColor(Schema == xhcHighestIsHot ? (P->Value - Min) / (Max - Min)
                                                        : (Max - P->Value) / (Max - Min));
    // Set is shared by successive ranges, so it must be emptied before the next one is gathered.
    Set.clear();
  };
  const size_t Points = FCategories.size();
  switch (Range) {
  case xhrDefault: break;
  case xhrRows:
    for (TChartDataSeries &Series : FSeries) {
      for (TChartDataPoint &P : Series.Points)
        Set.push_back(&P);
      Apply();
    }
    break;
  case xhrColumns:
    // K is a point index, so the sort order of the categories has no influence here.
    for (size_t K = 0; K < Points; ++K) {
      for (TChartDataSeries &Series : FSeries)
        Set.push_back(&Series.Points[K]);
      Apply();
    }
    break;
  case xhrRowsCols:
    for (TChartDataSeries &Series : FSeries)
      for (TChartDataPoint &P : Series.Points)
        Set.push_back(&P);
    Apply();
    break;
  }
  // Runs after all ranges are done, so a colour changed by the hook does not affect other points.
  // Hidden points are passed too.
  if (Hook)
    for (size_t S = 0; S < FSeries.size(); ++S)
      for (size_t K = 0; K < FSeries[S].Points.size(); ++K)
        Hook(int(S), int(K), FSeries[S].Points[K]);
}

// Point is a PointIndex, not a display position; both indexes must be in range, and the caller
// sizes Address.
void TChartData::FillSumIndex(int Series, int Point, TIntegerArray &Address) const {
  const std::vector<int32_t> &C = FCategoryAddress[size_t(Point)];
  const std::vector<int32_t> &S = FSeries[size_t(Series)].Address;
  for (int32_t I = 0; I < Address.Count(); ++I) {
    // Positions beyond a part count as -1, and the category wins where both are set: category 2,
    // -1 with series -1, 4 gives 2, 4.
    const int32_t A = size_t(I) < C.size() ? C[size_t(I)] : -1, B = size_t(I) < S.size() ? S[size_t(I)] : -1;
    Address.SetItems(I, A >= 0 ? A : B);
  }
}
