// The fact pass of a range-based dimension, and the binning of its values
// into ranges.

#include "cube/engine/xhCubeBuilder_p.h"

#include <algorithm>
#include <cmath>

namespace CubeBuild {

// Turns the raw values of a range-based dimension into range members, in two steps. Finish sorts
// the values and leaves three arrays in the dimension: the sorted values, the fact row behind each
// sorted place, and the place of each row. BuildRangeMembers cuts the sorted values into
// consecutive stretches and writes each stretch's number into the fact table as the member of its
// rows. It therefore needs those arrays and the fact rows to be in place first.
TRangeReader::TRangeReader(const TPassContext &Context)
    : FContext(Context), FKey(Context.DataSet->FieldByName(Context.Dimension->BaseFieldName)) {
  UseOneAttribute(*FContext.Dimension);
}

// The values sorted with their rows (a later equal value before the earlier
// ones), and every row's place among them.
void TRangeReader::Finish() {
  const int32_t Rows = int32_t(FValues.size());
  std::vector<int32_t> Order(static_cast<size_t>(Rows));
  for (int32_t I = 0; I < Rows; ++I)
    Order[size_t(I)] = I;
  std::stable_sort(Order.begin(), Order.end(), [this](int32_t A, int32_t B) {
    const int C = CompareDoubles(FValues[size_t(A)], FValues[size_t(B)]);
    return C < 0 || (C == 0 && A > B);
  });
  TDimension &D = *FContext.Dimension;
  D.RangeValues = std::make_unique<TDoubleArray>(TCreateSize{Rows});
  D.RangeRows = std::make_unique<TIntegerArray>(TCreateSize{Rows});
  D.RangeValueIndex = std::make_unique<TIntegerArray>(TCreateSize{Rows});
  // RangeRows and RangeValueIndex are inverses. Values 5, 3, 5 in rows 0, 1, 2 give RangeRows 1,
  // 2, 0 and RangeValueIndex 2, 0, 1.
  for (int32_t P = 0; P < Rows; ++P) {
    D.RangeValues->SetItems(P, FValues[size_t(Order[size_t(P)])]);
    D.RangeRows->SetItems(P, Order[size_t(P)]);
    D.RangeValueIndex->SetItems(Order[size_t(P)], P);
  }
}

} // namespace CubeBuild

// --- range members

void TCubeBuilder::BuildRangeMembers(int32_t DimensionIndex) {
  TDimension &D = *FData.Dimensions->Items(DimensionIndex);
  if (!D.RangeBased)
    return;
  const int32_t N = D.RangeValues ? D.RangeValues->Count() : 0;
  if (D.DefaultAttribute.isEmpty())
    D.DefaultAttribute = CubeText(CubeTexts::xhDefaultAttributeName);
  if (!D.Attributes.Values(D.DefaultAttribute)) {
    D.Attributes.Clear();
    D.Attributes.AddAttribute(D.DefaultAttribute);
  }
  D.LinkCaptions();
  D.Keys.Clear();
  D.DatabaseOrder.Clear();
  D.Captions->Clear();
  if (N == 0)
    return;
  const TDoubleArray &V = *D.RangeValues;
  TFactTable &Facts = *FData.FactTable;
  // Fewer than 2 ranges make one range over all values.
  const int32_t Ranges = std::max(D.RangeMemberCount, 1);
  double Step, Bound;
  // Here Step and Bound are values: 0 to 100 in 4 ranges gives the bounds 25, 50, 75. In the other
  // branch they are positions: 10 rows in 4 ranges give 2.5, 5, 7.5.
  if (D.RangeTransformMethod == tmEqualRange) {
    Step = (V.Items(N - 1) - V.Items(0)) / Ranges;
    Bound = V.Items(0) + Step;
  } else {
    Step = Bound = double(N) / Ranges;
  }
  std::vector<int32_t> Ends;
  int32_t Current = 0;
  auto Assign = [&](int32_t From, int32_t To, int32_t Range) {
    for (int32_t P = From; P <= To; ++P)
      Facts.SetMemberAt(D.RangeRows->Items(P), DimensionIndex, Range);
  };
  for (int32_t J = 0; J + 1 < Ranges && Current < N; ++J) {
    int32_t B;
    if (D.RangeTransformMethod == tmEqualRange) {
      V.Find(Bound, B);
    } else {
      const double R = std::nearbyint(Bound); // halves to even
      B = R > double(N - 1) ? N - 1 : int32_t(R);
    }
    // The end never falls before Current, so each pass takes at least one value and no range is
    // empty.
    B = std::clamp(B, Current, N - 1);
    // Equal values stay in one range.
    while (B + 1 < N && CompareDoubles(V.Items(B + 1), V.Items(B)) == 0)
      ++B;
    Assign(Current, B, int32_t(Ends.size()));
    Ends.push_back(B);
    Current = B + 1;
    Bound += Step;
  }
  // The last range takes whatever is left. A long run of equal values may already have used
  // everything up, and then there are fewer members than RangeMemberCount asks for.
  if (Current < N) {
    Assign(Current, N - 1, int32_t(Ends.size()));
    Ends.push_back(N - 1);
  }
  const int32_t M = int32_t(Ends.size());
  D.Keys.SetCount(M);
  D.Keys.FillIndexes();
  D.DatabaseOrder.SetCount(M);
  D.DatabaseOrder.FillIndexes();
  D.Captions->SetCount(M);
  const QString Outer = CubeText(CubeTexts::xhRangeBasedDimensionMemberOuter);
  const QString Inner = CubeText(CubeTexts::xhRangeBasedDimensionMemberInner);
  // A range after the first shows the last value of the range before it as its lower limit, so
  // neighbouring captions share a number.
  for (int32_t J = 0; J < M; ++J) {
    QString Caption;
    if (J == 0)
      Caption = Format(Outer, {V.Items(0), V.Items(M == 1 ? N - 1 : Ends[0])});
    else if (J == M - 1)
      Caption = Format(Outer, {V.Items(Ends[size_t(J - 1)]), V.Items(N - 1)});
    else
      Caption = Format(Inner, {V.Items(Ends[size_t(J - 1)]), V.Items(Ends[size_t(J)])});
    D.Captions->SetStrings(J, Caption);
  }
}
