#pragma once

#include "platform/data/DataSet.h"

// Moves a data set to where a vertical scroll bar's thumb was dropped. A data set
// that numbers its records goes to the record; one that does not has a bar of five
// positions (first, a page up, where it is, a page down, last). MoveBy moves by
// records the way the control wants it (through its data link or the data set).
template <typename TMoveBy>
void MoveDataSetToThumb(TDataSet *DS, int Pos, int PageRows, TMoveBy MoveBy) {
  if (DS->IsSequenced()) {
    if (Pos <= 1)
      DS->First();
    else if (Pos >= DS->RecordCount())
      DS->Last();
    else
      DS->SetRecNo(Pos);
    return;
  }
  switch (Pos) {
  case 0: DS->First(); break;
  case 1: MoveBy(-PageRows); break;
  case 3: MoveBy(PageRows); break;
  case 4: DS->Last(); break;
  default: break;
  }
}
