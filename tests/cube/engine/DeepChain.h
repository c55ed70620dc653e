#pragma once
// A parent chain as deep as asked: member I under member I - 1 ("level 1" at the top),
// a fact on every member, the year (two members) on the columns, one summary.

#include "SyntheticCube.h"

#include "cube/engine/xhHeaderNodes.h"

inline TSyntheticCube DeepChain(int32_t Depth) {
  TSyntheticCube C;
  std::vector<int32_t> Up(static_cast<size_t>(Depth));
  QStringList Captions;
  for (int32_t I = 0; I < Depth; ++I) {
    Up[size_t(I)] = I - 1;
    Captions << QStringLiteral("level %1").arg(I + 1);
  }
  C.Dims = {{u"chain"_qs, Depth, dgRow, Up, dsDatabase, Captions}, {u"year"_qs, 2, dgCol}};
  C.Summaries = {u"amount"_qs};
  C.Rows = Depth;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R;
    M[1] = R % 2;
    V[0] = 1;
  };
  return C;
}

// The levels of a header tree down its first children.
inline int FirstPathDepth(const TLabelNodes *List) {
  int Depth = 0;
  for (; List && List->Count() > 0; List = List->Items(0)->Children())
    ++Depth;
  return Depth;
}
