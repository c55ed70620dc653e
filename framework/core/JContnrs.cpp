#include "framework/core/JContnrs.h"

#include "platform/rtl/TextCompare.h"

void TCustomSortCollection::SortBy(const TCollectionCompare &Compare) {
  if (Count() < 2)
    return;
  BeginUpdate();
  struct TEnd {
    TCollection *C;
    ~TEnd() { C->EndUpdate(); }
  } End{this};
  QuickSortItems(0, Count() - 1, Compare);
}

void TCustomSortCollection::Sort() {
  SortBy([this](TCollectionItem *A, TCollectionItem *B) { return CompareItems(A, B); });
}

int TCustomSortCollection::CompareItems(TCollectionItem *Item1, TCollectionItem *Item2) {
  if (Item1 == Item2)
    return 0;
  return Item1->Index() < Item2->Index() ? -1 : 1;
}

void TCustomSortCollection::QuickSortItems(int Lo, int Hi, const TCollectionCompare &Compare) {
  // Hoare's partition around the pivot item itself (it keeps its identity while
  // items move). The scans stop at the range's ends, so a comparison that
  // contradicts itself cannot run them out of it; every pass shrinks the range.
  int I;
  do {
    I = Lo;
    int J = Hi;
    TCollectionItem *Pivot = Items((Lo + Hi) / 2);
    do {
      while (I < Hi && Compare(Items(I), Pivot) < 0)
        ++I;
      while (J > Lo && Compare(Items(J), Pivot) > 0)
        --J;
      if (I <= J) {
        if (I != J) {
          TCollectionItem *AtI = Items(I);
          TCollectionItem *AtJ = Items(J);
          AtI->SetIndex(J);
          AtJ->SetIndex(I);
        }
        ++I;
        --J;
      }
    } while (I <= J);
    if (Lo < J)
      QuickSortItems(Lo, J, Compare);
    Lo = I;
  } while (I < Hi);
}

int FindItemByDisplayName(const TCollection *Collection, const QString &Name) {
  if (!Collection)
    return -1;
  for (int I = Collection->Count() - 1; I >= 0; --I)
    if (WideSameText(Collection->Items(I)->DisplayName(), Name))
      return I;
  return -1;
}
