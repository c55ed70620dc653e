#pragma once
// A cell grid that keeps a text and an object per cell. The storage follows the grid:
// cells beyond a shrunken size are dropped, new ones are empty, and moving a row or a
// column moves its cells. The objects are not owned. The default painting writes the
// cell's text 2 pixels in from the left, clipped to the cell; the in-place editor edits
// the cell's text.

#include "platform/gui/Grid.h"

#include <vector>

class TStringGrid : public TCustomGrid {
  Q_OBJECT

public:
  explicit TStringGrid(QWidget *AOwner = nullptr);

  // Cells outside the grid read "" and nil; writing one raises EInvalidGridOperation.
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString &Value);
  QObject *Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, QObject *Value);
  // Empties every cell of a row (text and object).
  void ClearRow(int ARow);

protected:
  void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
  QString EditorTextFor(int ACol, int ARow) override;
  void CommitEditText(int ACol, int ARow, const QString &Text) override;
  void AfterSizeChange(int OldColCount, int OldRowCount) override;
  void AfterColumnMove(int From, int To) override;
  void AfterRowMove(int From, int To) override;

private:
  struct TCell {
    QString Text;
    QObject *Object = nullptr;
  };
  const TCell *CellAt(int ACol, int ARow) const;
  TCell &WritableCell(int ACol, int ARow);

  // Row by row, each as wide as the grid.
  std::vector<std::vector<TCell>> FCells;
};
