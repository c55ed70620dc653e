#pragma once
// The in-place editor of the cell grid: a borderless one-line edit over the current
// cell whose text is wide (under an edit mask too). Navigation keys it does not use go
// to the grid, a second left press soon after the grid's counts as a double click on
// the cell, the wheel scrolls the grid, and Tab leaves the grid (or, with goTabs, moves
// to the next cell).

#include "platform/gui/ControlTypes.h"
#include "platform/gui/MaskEdit.h"
#include "platform/rtl/Rect.h"

class TCustomGrid;

class TInplaceEdit : public TCustomMaskEdit {
  Q_OBJECT

public:
  explicit TInplaceEdit(TCustomGrid &Grid);

  TCustomGrid &Grid() const { return FGrid; }
  // Caret at the end of the text, nothing selected.
  void Deselect();
  // Over the cell's rectangle (hidden when it is empty).
  void MoveTo(const TRect &CellRect, bool Focus);
  // Sets the text without pushing it to the grid.
  void LoadText(const QString &Text);
  // A character for the editor's key-press step, as if typed.
  void PostChar(QChar Ch);

protected:
  bool event(QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void keyReleaseEvent(QKeyEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void wheelEvent(QWheelEvent *Event) override;
  // The editor's own key steps: KeyDown for every key (navigation keys go to the grid),
  // KeyPress for every character typed (the grid's KeyPress first); descendants with
  // drop-downs take keys before them.
  virtual void KeyDown(TKey &Key, TShiftState Shift);
  virtual void KeyPress(QChar Ch);
  bool CaretAtStart() const;
  bool CaretAtEnd() const;

private:
  // The edited text with its line breaks joined by blanks (shown so); the text itself
  // when it has none.
  QString KeepOneLine(const QString &Edited);
  // Ctrl+V: the clipboard's text whole, even past the cell's length.
  void PasteWhole();

  TCustomGrid &FGrid;
  // The cell's length while a paste went past it (0: the length holds).
  int FCellLength = 0;
};
