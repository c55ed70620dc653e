#pragma once
// A tiny cube for the header-tree tests and ways to look at its trees: rows
// region (North with N-East and N-West, South with S-East) and product (A, B,
// C), columns year (2023, 2024), summaries amount and qty. Trees are written
// as text, node by node in tree order: caption, "@" header offset, buttons
// ("[h]" hierarchy, "[n]" next dimension), then "#" leaf number or the
// children in braces.

#include "GridInfoTestUtil.h"

#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"

enum { Region = 0, Product = 1, Year = 2 };

struct TTinyFact {
  int32_t Region, Product, Year;
  double Amount, Qty;
};

// Region members: 0 North, 1 South, 2 N-East, 3 N-West (under North), 4 S-East (under South).
inline const std::vector<TTinyFact> TinyFacts = {
    {2, 0, 0, 10, 1}, {2, 1, 1, 20, 2}, {3, 0, 0, 30, 3}, {4, 2, 1, 40, 4}, {3, 2, 1, 5, 1},
};

inline TSyntheticCube TinyCube(const std::vector<TTinyFact> &Facts = TinyFacts) {
  TSyntheticCube C;
  C.Dims = {{u"region"_qs, 5, dgRow, {-1, -1, 0, 0, 1}, dsDatabase, {u"North"_qs, u"South"_qs, u"N-East"_qs,
                                                                      u"N-West"_qs, u"S-East"_qs}},
            {u"product"_qs, 3, dgRow, {}, dsDatabase, {u"A"_qs, u"B"_qs, u"C"_qs}},
            {u"year"_qs, 2, dgCol, {}, dsDatabase, {u"2023"_qs, u"2024"_qs}, {2023, 2024}}};
  C.Summaries = {u"amount"_qs, u"qty"_qs};
  C.Rows = int32_t(Facts.size());
  C.Row = [Facts](int32_t R, int32_t *M, double *V) {
    const TTinyFact &F = Facts[size_t(R)];
    M[Region] = F.Region;
    M[Product] = F.Product;
    M[Year] = F.Year;
    V[0] = F.Amount;
    V[1] = F.Qty;
  };
  return C;
}

inline QString DumpTree(const TLabelNodes *List) {
  QStringList Parts;
  if (List)
    for (const TLabelNode *N : *List) {
      QString S = QStringLiteral("%1@%2").arg(N->GetCaption()).arg(N->HeaderOffset());
      if (N->CanExpand())
        S += QStringLiteral("[%1%2]").arg(N->HierarchyButton() ? u"h"_qs : QString(),
                                          N->NextButton() ? u"n"_qs : QString());
      S += N->IsLeaf() ? QStringLiteral("#%1").arg(N->LeafNumber()) : u"{"_qs + DumpTree(N->Children()) + u"}"_qs;
      Parts << S;
    }
  return Parts.join(u' ');
}

// The node reached by captions, "North/N-East"; nil when there is none.
inline TLabelNode *NodeAt(TLabelNodes *Tree, const QString &Path) {
  TLabelNode *Found = nullptr;
  TLabelNodes *List = Tree;
  for (const QString &Caption : Path.split(u'/')) {
    Found = nullptr;
    if (List)
      for (TLabelNode *N : *List)
        if (N->GetCaption() == Caption)
          Found = N;
    if (!Found)
      return nullptr;
    List = Found->Children();
  }
  return Found;
}

// Pre-order numbers, sibling indexes and leaf ranges agree with a walk of the tree.
inline void CheckNumbering(const TLabelNodes *Tree, const std::vector<TLabelNode *> &Nodes,
                           const std::vector<TLabelNode *> &Leaves) {
  int Pre = 0, Leaf = 0;
  auto Walk = [&](auto &Self, const TLabelNodes *List) -> void {
    for (int32_t I = 0; I < List->Count(); ++I) {
      const TLabelNode *N = List->Items(I);
      ASSERT_EQ(N->PreOrder(), Pre);
      ASSERT_EQ(Nodes[size_t(Pre)], N);
      ++Pre;
      EXPECT_EQ(N->Index(), I);
      EXPECT_EQ(N->FirstLeaf(), Leaf);
      if (N->HasChildren()) {
        EXPECT_EQ(N->LeafNumber(), -1);
        Self(Self, N->Children());
      } else {
        EXPECT_EQ(N->LeafNumber(), Leaf);
        EXPECT_EQ(Leaves[size_t(Leaf)], N);
        ++Leaf;
      }
      EXPECT_EQ(N->LastLeaf(), Leaf - 1);
    }
  };
  if (Tree) {
    Walk(Walk, Tree);
    EXPECT_EQ(Tree->NodeCount(), Pre);
  }
  EXPECT_EQ(size_t(Pre), Nodes.size());
  EXPECT_EQ(size_t(Leaf), Leaves.size());
}

// The tiny cube in a view, with the events it raises recorded.
struct TTinyView : TViewFixture {
  std::vector<QString> Events;

  explicit TTinyView(const TSyntheticCube &Cube = TinyCube()) : TViewFixture(Cube) {}

  TDimensionState *Dim(int DimID) const { return View->DimensionState(DimID); }
  TLabelNode *Row(const QString &Path) const { return NodeAt(View->RowTree(), Path); }
  TLabelNode *Col(const QString &Path) const { return NodeAt(View->ColumnTree(), Path); }
  QString Rows() const { return DumpTree(View->RowTree()); }
  QString Cols() const { return DumpTree(View->ColumnTree()); }
  // Opens the nodes of these paths, ":h" for the hierarchy, ":n" the next dimension.
  void Open(const QStringList &Paths) {
    for (const QString &P : Paths) {
      const QStringList Parts = P.split(u':');
      TLabelNode *N = Row(Parts[0]);
      if (!N)
        N = Col(Parts[0]);
      ASSERT_TRUE(N) << P.toStdString();
      View->ExpandNode(N, Parts.value(1) == u"h"_qs);
    }
  }
  // Records BeforePivot/AfterPivot and OnExpandDimValue; Veto names a node
  // caption BeforePivot refuses.
  void RecordEvents(const QString &Veto = QString()) {
    View->BeforePivot = [this, Veto](TObject *, TPivotEventArgs &A) {
      const QString Caption = A.Node ? A.Node->GetCaption() : QString();
      Events.push_back(QStringLiteral("before %1 %2").arg(int(A.Action)).arg(Caption));
      if (Caption == Veto)
        A.Allow = false;
    };
    // Member operations name no node: their member's position.
    View->AfterPivot = [this](TObject *, TPivotEventArgs &A) {
      Events.push_back(QStringLiteral("after %1 %2")
                           .arg(int(A.Action))
                           .arg(A.Node ? A.Node->GetCaption() : QString::number(A.MemberPosition)));
    };
    View->OnExpandDimValue = [this](TObject *, int DimID, int Value, bool Expanded) {
      Events.push_back(
          QStringLiteral("%1 %2 %3").arg(Expanded ? u"expanded"_qs : u"collapsed"_qs).arg(DimID).arg(Value));
    };
  }
  // The relay codes received since the last call.
  std::vector<int> Codes() {
    DeliverRelays();
    std::vector<int> C;
    for (quintptr W : Grid.Relays)
      C.push_back(int(W & 0x7F));
    Grid.Relays.clear();
    return C;
  }
};
