// The built-in display variants and the run of a calculator over a matrix.
//
// The moving node N of a cell is its column node (by row) or its row node (by
// column), replaced by its parent when it is a total; N's siblings, totals
// left out, are what the cell is related to. A total without parent has no
// siblings: rank 1, no comparison and no running sum.

#include "cube/engine/xhSubFunctionCalculators.h"

#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"

#include <algorithm>

// Clears the nodes, values, summary and cell numbers; View, SummaryIndex, Function and CellAddress
// stay as they are.
void TSubFunctionCalculatorArgs::Reset() {
  ColumnNode = nullptr;
  RowNode = nullptr;
  Values = nullptr;
  Summary = nullptr;
  RowNumber = 0;
  ColumnNumber = 0;
}

namespace {

enum class TVariantKind { Rank, Percent, Compare, Cumulative };

TVariantKind KindOf(TSubFunction Sub) {
  switch (Sub) {
  case sstRankByRow:
  case sstRankByCol: return TVariantKind::Rank;
  case sstPercentByRow:
  case sstPercentByCol: return TVariantKind::Percent;
  case sstCompareWithPrevByRow:
  case sstCompareWithPrevByCol: return TVariantKind::Compare;
  // Every other value ends up here, so sstValue must be kept out beforehand, as
  // BuiltInSubFunctionCalculator does, and a new kind of variant needs its own case.
  default: return TVariantKind::Cumulative;
  }
}

// By row, the row stays fixed and the column node moves; otherwise the roles are swapped.
bool ByRow(TSubFunction Sub) {
  return Sub == sstRankByRow || Sub == sstPercentByRow || Sub == sstCompareWithPrevByRow ||
         Sub == sstCumulativeSumByRow;
}

// Percent of the total T (a total without value counts as 0, giving 0).
double Percent(double Cell, bool HasTotal, double Total) {
  // A cell of 30 in a total of 120 gives 25. The zero test also avoids the division.
  return HasTotal && Total != 0 ? Cell * 100 / Total : 0;
}

// The value of the summary for one node alone (the other area at its totals).
bool ValueOfNode(TGridInfo &View, int Summary, TFunction Function, const TLabelNode *Node, bool IsRow,
                 double &Value) {
  TIntegerArray Address;
  // The address must have its full size before FillCellAddress writes through the raw pointer.
  Address.SetCount(View.ActiveCount());
  View.FillCellAddress(IsRow ? Node : nullptr, IsRow ? nullptr : Node, static_cast<int32_t *>(Address.Data()));
  return View.SummaryValue(Summary, Function, Address, Value);
}

// A built-in calculator: called per cell like any other, recognised by the
// matrix run, which then works per sibling list instead.
class TBuiltInCalculator {
public:
  TBuiltInCalculator(TGridInfo *View, TSubFunction Sub) : View(View), Sub(Sub) {}

  bool operator()(TSubFunctionCalculatorArgs &Args, double &Value) const {
    const TFuncData &Plain = *Args.Values;
    double X;
    if (!Plain.Get(Args.ColumnNumber, Args.RowNumber, X))
      return false;
    const bool Row = ByRow(Sub);
    const TVariantKind Kind = KindOf(Sub);
    if (Kind == TVariantKind::Percent) {
      double T = 0;
      const bool HasT = ValueOfNode(*Args.View, Args.SummaryIndex, Args.Function, Row ? Args.RowNode : Args.ColumnNode,
                                    Row, T);
      Value = Percent(X, HasT, T);
      return true;
    }
    const TLabelNode *Moving = Row ? Args.ColumnNode : Args.RowNode;
    // A subtotal stands for its parent, so it is related to the parent's siblings. N is null for a
    // total without parent and for an area without nodes.
    const TLabelNode *N = Moving && Moving->IsTotal() ? Moving->Parent() : Moving;
    if (!N) {
      Value = 1;
      return Kind == TVariantKind::Rank;
    }
    // A node's PreOrder is its column or row number in Plain.
    auto Cell = [&](const TLabelNode *S, double &V) {
      return Row ? Plain.Get(S->PreOrder(), Args.RowNumber, V) : Plain.Get(Args.ColumnNumber, S->PreOrder(), V);
    };
    const TLabelNodes &Siblings = *N->Siblings();
    switch (Kind) {
    case TVariantKind::Rank: {
      int Greater = 0;
      for (const TLabelNode *S : Siblings) {
        double V;
        // Only strictly greater values count, so equal cells share a rank: 50, 30, 30, 10 get 1,
        // 2, 2, 4. V is compared only after Cell has filled it.
        Greater += !S->IsTotal() && Cell(S, V) && V > X;
      }
      Value = 1 + Greater;
      return true;
    }
    case TVariantKind::Compare: {
      // The first sibling, or one right after a total, has nothing to be compared with.
      if (N->Index() == 0 || Siblings.Items(N->Index() - 1)->IsTotal())
        return false;
      double P = 0;
      const bool Has = Cell(Siblings.Items(N->Index() - 1), P);
      Value = X - P;
      return Has;
    }
    default: {
      double Sum = 0;
      bool Any = false;
      // Runs up to and including N and passes over siblings without value: 10, none, 5 gives 15 at
      // the third.
      for (int32_t I = 0; I <= N->Index(); ++I) {
        double V;
        if (!Siblings.Items(I)->IsTotal() && Cell(Siblings.Items(I), V)) {
          Sum += V;
          Any = true;
        }
      }
      Value = Sum;
      return Any;
    }
    }
  }

  TGridInfo *View;
  TSubFunction Sub;
};

// The whole matrix of a built-in variant: per fixed node and sibling list of
// the moving tree one sort (ranks) and one running sum.
void RunBuiltIn(TGridInfo &View, TSubFunction Sub, int Summary, TFunction Function, const TFuncData &Plain,
                TFuncData &Result) {
  const bool Row = ByRow(Sub);
  const TVariantKind Kind = KindOf(Sub);
  const std::vector<TLabelNode *> &FixedNodes = Row ? View.RowNodes() : View.ColumnNodes();
  const int32_t FixedCount = Row ? Plain.Rows() : Plain.Cols();
  const int32_t MovingCount = Row ? Plain.Cols() : Plain.Rows();
  // Get and Put take the moving index first and swap it into column and row order, so the code
  // below serves both directions.
  auto Get = [&](int32_t M, int32_t F, double &V) { return Row ? Plain.Get(M, F, V) : Plain.Get(F, M, V); };
  auto Put = [&](int32_t M, int32_t F, bool Has, double V) {
    if (Row)
      Result.Set(M, F, Has, V);
    else
      Result.Set(F, M, Has, V);
  };
  if (Kind == TVariantKind::Percent) {
    for (int32_t F = 0; F < FixedCount; ++F) {
      double T = 0;
      // One total serves the whole fixed line, so it is fetched once outside the inner loop.
      // Without fixed nodes a null node asks for the overall total.
      const bool HasT =
          ValueOfNode(View, Summary, Function, FixedNodes.empty() ? nullptr : FixedNodes[size_t(F)], Row, T);
      for (int32_t M = 0; M < MovingCount; ++M) {
        double X;
        const bool Has = Get(M, F, X);
        Put(M, F, Has, Has ? Percent(X, HasT, T) : 0);
      }
    }
    return;
  }
  TLabelNodes *Tree = Row ? View.ColumnTree() : View.RowTree();
  // Without moving nodes only index 0 is filled, and it behaves like a total without parent.
  if (!Tree || Tree->Count() == 0) {
    for (int32_t F = 0; F < FixedCount; ++F) {
      double X;
      const bool Has = Get(0, F, X) && Kind == TVariantKind::Rank;
      Put(0, F, Has, Has ? 1 : 0);
    }
    return;
  }
  // Gathers each non-empty sibling list of the moving tree once, for use with every fixed line.
  // The order does not matter, as each list is worked out by itself.
  std::vector<TLabelNodes *> Lists;
  {
    std::vector<TLabelNodes *> Stack{Tree};
    while (!Stack.empty()) {
      TLabelNodes *L = Stack.back();
      Stack.pop_back();
      Lists.push_back(L);
      for (TLabelNode *N : *L)
        if (N->Children() && N->Children()->Count() > 0)
          Stack.push_back(N->Children());
    }
  }
  // Declared outside the loops so that their storage is reused from list to list.
  std::vector<double> Sorted, Running;
  std::vector<uint8_t> HasRunning;
  for (int32_t F = 0; F < FixedCount; ++F)
    for (TLabelNodes *L : Lists) {
      const int32_t K = L->Count();
      Sorted.clear();
      Running.assign(size_t(K), 0);
      HasRunning.assign(size_t(K), 0);
      double Sum = 0;
      bool Any = false;
      for (int32_t I = 0; I < K; ++I) {
        const TLabelNode *S = L->Items(I);
        double V;
        if (!S->IsTotal() && Get(S->PreOrder(), F, V)) {
          Sorted.push_back(V);
          Sum += V;
          Any = true;
        }
        // Stored for totals and empty cells too, so the index always matches the sibling's: 10,
        // none, 5 gives 10, 10, 15.
        Running[size_t(I)] = Sum;
        HasRunning[size_t(I)] = Any;
      }
      std::sort(Sorted.begin(), Sorted.end());
      // The cell of M related to the siblings through N = the sibling at I.
      auto Handle = [&](const TLabelNode *M, int32_t I) {
        double X;
        if (!Get(M->PreOrder(), F, X)) {
          Put(M->PreOrder(), F, false, 0);
          return;
        }
        if (I < 0) { // a total without parent
          Put(M->PreOrder(), F, Kind == TVariantKind::Rank, 1);
          return;
        }
        switch (Kind) {
        case TVariantKind::Rank:
          // The values past the upper bound are the greater ones. In 10, 30, 30, 50 a cell of 30
          // has one of them and gets rank 2; a cell of 10 has three and gets rank 4.
          Put(M->PreOrder(), F, true, double(1 + (Sorted.end() - std::upper_bound(Sorted.begin(), Sorted.end(), X))));
          break;
        case TVariantKind::Compare: {
          const TLabelNode *P = I > 0 ? L->Items(I - 1) : nullptr;
          double V = 0;
          // V stays 0 when the previous sibling is missing, is a total or has no value, but Has is
          // then false.
          const bool Has = P && !P->IsTotal() && Get(P->PreOrder(), F, V);
          Put(M->PreOrder(), F, Has, X - V);
          break;
        }
        default: Put(M->PreOrder(), F, HasRunning[size_t(I)], Running[size_t(I)]); break;
        }
      };
      for (int32_t I = 0; I < K; ++I) {
        const TLabelNode *S = L->Items(I);
        if (S->IsTotal()) {
          if (!S->Parent())
            Handle(S, -1); // totals with a parent go with it
          continue;
        }
        Handle(S, I);
        // Totals among the children are handled here with the index of S, because ranks and sums
        // must come from this list. They are passed over when their own list has its turn.
        if (S->Children())
          for (const TLabelNode *C : *S->Children())
            if (C->IsTotal())
              Handle(C, I);
      }
    }
}

} // namespace

TSubFunctionCalculator BuiltInSubFunctionCalculator(TGridInfo *View, TSubFunction SubFunction) {
  // An empty function tells the caller that there is no built-in calculator. The test relies on
  // the order of the enumeration: a built-in variant must not come after sstCumulativeSumByCol.
  if (SubFunction == sstValue || SubFunction > sstCumulativeSumByCol)
    return {};
  return TBuiltInCalculator(View, SubFunction);
}

void RunSubFunctionCalculator(TGridInfo &View, const TSubFunctionCalculator &Calculator, int SummaryIndex,
                              TFunction Function, const TFuncData &Plain, TFuncData &Result) {
  // Recognises a built-in by its stored type and takes the faster run over sibling lists; other
  // calculators are called once per cell below.
  if (const auto *BuiltIn = Calculator.target<TBuiltInCalculator>()) {
    RunBuiltIn(View, BuiltIn->Sub, SummaryIndex, Function, Plain, Result);
    return;
  }
  TSubFunctionCalculatorArgs Args;
  Args.View = &View;
  Args.Values = &Plain;
  Args.SummaryIndex = SummaryIndex;
  // An index at or past the count gives a null Summary, which a calculator has to expect.
  Args.Summary = SummaryIndex < View.SummarySettings()->Count() ? View.SummarySettings()->Items(SummaryIndex) : nullptr;
  Args.Function = Function;
  // Sized once. The same Args serve all cells and the address is overwritten for each, so a
  // calculator that wants to keep it must copy it.
  Args.CellAddress.SetCount(View.ActiveCount());
  const std::vector<TLabelNode *> &Columns = View.ColumnNodes();
  const std::vector<TLabelNode *> &Rows = View.RowNodes();
  for (int32_t C = 0; C < Plain.Cols(); ++C)
    for (int32_t R = 0; R < Plain.Rows(); ++R) {
      // An area without nodes passes a null node.
      Args.ColumnNode = Columns.empty() ? nullptr : Columns[size_t(C)];
      Args.RowNode = Rows.empty() ? nullptr : Rows[size_t(R)];
      Args.ColumnNumber = C;
      Args.RowNumber = R;
      View.FillCellAddress(Args.RowNode, Args.ColumnNode, static_cast<int32_t *>(Args.CellAddress.Data()));
      // Set anew for each cell, so a calculator that leaves it alone does not pass on the previous
      // cell's value.
      double Value = 0;
      const bool Has = Calculator(Args, Value);
      Result.Set(C, R, Has, Value);
    }
}
