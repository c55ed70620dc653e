/*
 * Reads go through CellAt, which gives nullptr outside the storage, and writes through
 * WritableCell, which reports an error there. Painting and the in-place editor use the same Cells
 * and SetCells as callers. The After... methods keep FCells in step with the grid's size and
 * order.
 */
#include "platform/gui/StringGrid.h"

#include "platform/gui/Canvas.h"

#include <algorithm>

// Sizes the storage here, since virtual calls made in the base constructor do not reach this
// class.
TStringGrid::TStringGrid(QWidget *AOwner) : TCustomGrid(AOwner) { AfterSizeChange(0, 0); }

const TStringGrid::TCell *TStringGrid::CellAt(int ACol, int ARow) const {
  if (ARow < 0 || ARow >= int(FCells.size()) || ACol < 0 || ACol >= int(FCells[size_t(ARow)].size()))
    return nullptr;
  return &FCells[size_t(ARow)][size_t(ACol)];
}

TStringGrid::TCell &TStringGrid::WritableCell(int ACol, int ARow) {
  // The indexing below is unchecked and relies on Error raising.
  if (!CellAt(ACol, ARow))
    Error(TGridError::IndexOutOfRange);
  return FCells[size_t(ARow)][size_t(ACol)];
}

QString TStringGrid::Cells(int ACol, int ARow) const {
  const TCell *C = CellAt(ACol, ARow);
  return C ? C->Text : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString &Value) {
  TCell &C = WritableCell(ACol, ARow);
  if (C.Text == Value)
    return;
  C.Text = Value;
  RepaintCell(ACol, ARow);
}

QObject *TStringGrid::Objects(int ACol, int ARow) const {
  const TCell *C = CellAt(ACol, ARow);
  return C ? C->Object : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, QObject *Value) { WritableCell(ACol, ARow).Object = Value; }

void TStringGrid::ClearRow(int ARow) {
  if (ARow < 0 || ARow >= int(FCells.size()))
    Error(TGridError::IndexOutOfRange);
  for (TCell &C : FCells[size_t(ARow)])
    C = TCell();
  RepaintBlock({0, ARow, ColCount() - 1, ARow});
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState) {
  Canvas().TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
}

QString TStringGrid::EditorTextFor(int ACol, int ARow) { return Cells(ACol, ARow); }

void TStringGrid::CommitEditText(int ACol, int ARow, const QString &Text) { SetCells(ACol, ARow, Text); }

// Works from the current counts, not the old ones passed in; cells that remain keep their
// contents.
void TStringGrid::AfterSizeChange(int, int) {
  FCells.resize(size_t(RowCount()));
  for (auto &Row : FCells)
    Row.resize(size_t(ColCount()));
}

namespace {
// Moves element From to To, the ones between shifting one place toward From.
template <class T> void MoveElement(std::vector<T> &V, int From, int To) {
  if (From < 0 || To < 0 || From >= int(V.size()) || To >= int(V.size()) || From == To)
    return;
  // In A B C D E, moving 1 to 3 rotates B C D into C D B, giving A C D B E; moving 3 to 1 gives A
  // D B C E.
  if (From < To)
    std::rotate(V.begin() + From, V.begin() + From + 1, V.begin() + To + 1);
  else
    std::rotate(V.begin() + To, V.begin() + From, V.begin() + From + 1);
}
} // namespace

void TStringGrid::AfterColumnMove(int From, int To) {
  for (auto &Row : FCells)
    MoveElement(Row, From, To);
}

void TStringGrid::AfterRowMove(int From, int To) { MoveElement(FCells, From, To); }
