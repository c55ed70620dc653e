#pragma once
// Multi-level titles of the data grid: captions split at "|" into levels, equal leading
// parts of adjacent columns joined into one upper title over them, the last part of a
// shorter caption reaching down to the bottom level. Plain numbers, laid out once per
// layout and read by the painting of the title cells.

#include "framework/controls/JDBGridEH.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

struct TCustomDBGridEH::TTitleLayout {
  struct TNode {
    QString Text;
    int FirstCol = 0, LastCol = 0;     // data columns under the node
    int FirstLevel = 0, LastLevel = 0; // levels it covers, top down
  };

  std::vector<TNode> Nodes;
  std::vector<std::vector<int>> ColumnNodes; // per data column: its nodes, top down
  std::vector<int> LevelHeights;

  void Clear() {
    Nodes.clear();
    ColumnNodes.clear();
    LevelHeights.clear();
  }
  bool Empty() const { return Nodes.empty(); }
  int Levels() const { return int(LevelHeights.size()); }
  int TotalHeight() const {
    int Sum = 0;
    for (int H : LevelHeights)
      Sum += H;
    return Sum;
  }
  int LevelTop(int Level) const {
    int Top = 0;
    for (int L = 0; L < Level && L < Levels(); ++L)
      Top += LevelHeights[size_t(L)];
    return Top;
  }

  // Measure(Text, Width) is the height of Text wrapped to Width; each level is as high
  // as its tallest title plus Margin.
  void Build(const std::vector<QString> &Captions, const std::vector<int> &Widths, int Line,
             const std::function<int(const QString &, int)> &Measure, int Margin) {
    Clear();
    const int Cols = int(Captions.size());
    if (Cols == 0)
      return;
    std::vector<QStringList> Parts;
    int Levels = 1;
    for (const QString &C : Captions) {
      Parts.push_back(C.split(QLatin1Char('|')));
      Levels = std::max(Levels, int(Parts.back().size()));
    }
    // Deeper than a title row can show is joined into the last level.
    Levels = std::min(Levels, 32);
    for (QStringList &P : Parts)
      while (P.size() > Levels) {
        P[Levels - 1] += QLatin1Char('|') + P.takeLast();
      }
    ColumnNodes.assign(size_t(Cols), {});
    for (int L = 0; L < Levels; ++L) {
      for (int I = 0; I < Cols;) {
        const QStringList &P = Parts[size_t(I)];
        const int Last = int(P.size()) - 1;
        if (L > Last) {
          ++I;
          continue;
        }
        TNode N;
        N.Text = P[L];
        N.FirstCol = N.LastCol = I;
        N.FirstLevel = L;
        if (L == Last) {
          N.LastLevel = Levels - 1;
        } else {
          N.LastLevel = L;
          // Neighbours with the same leading parts share the upper title.
          while (N.LastCol + 1 < Cols) {
            const QStringList &Q = Parts[size_t(N.LastCol + 1)];
            if (int(Q.size()) - 1 <= L)
              break;
            bool Same = true;
            for (int K = 0; K <= L && Same; ++K)
              Same = Q[K] == P[K];
            if (!Same)
              break;
            ++N.LastCol;
          }
        }
        for (int C = N.FirstCol; C <= N.LastCol; ++C)
          ColumnNodes[size_t(C)].push_back(int(Nodes.size()));
        I = N.LastCol + 1;
        Nodes.push_back(std::move(N));
      }
    }
    LevelHeights.assign(size_t(Levels), 0);
    auto SpanWidth = [&](const TNode &N) {
      int W = 0;
      for (int C = N.FirstCol; C <= N.LastCol; ++C)
        W += Widths[size_t(C)] + (C < N.LastCol ? Line : 0);
      return W;
    };
    for (const TNode &N : Nodes)
      if (N.FirstLevel == N.LastLevel)
        LevelHeights[size_t(N.FirstLevel)] =
            std::max(LevelHeights[size_t(N.FirstLevel)], Measure(N.Text, SpanWidth(N)) + Margin);
    for (const TNode &N : Nodes) {
      if (N.FirstLevel == N.LastLevel)
        continue;
      const int Need = Measure(N.Text, SpanWidth(N)) + Margin;
      int Have = 0;
      for (int L = N.FirstLevel; L <= N.LastLevel; ++L)
        Have += LevelHeights[size_t(L)];
      if (Need > Have)
        LevelHeights[size_t(N.LastLevel)] += Need - Have;
    }
  }
};
