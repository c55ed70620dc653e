#pragma once
// A data-aware grid over a data source: one column per visible field (the
// header shows its display label), one row per record of the data link's
// window, which holds as many records as the view shows. The data set's
// current record is the current row; the scroll bar beside the view and the
// keys move the data set (Up/Down, PageUp/PageDown, Ctrl+Home/Ctrl+End), and
// leaving a changed record posts it, as the data set does on every move.
//
// Typing into a cell (or F2, a double click) opens an editor that takes no
// more characters than a text field holds; committing it puts the data set in
// edit state and sets the field's text. Escape cancels an open editor, else a
// pending edit or insert; Insert inserts a record, Ctrl+Delete deletes the
// current one. Errors of the data set (a value the field refuses, a failed
// post) go to the application's exception handler.

#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollBar;
class QTableView;
class TDataSet;
class TDataSource;
class TField;

class TDBGrid : public QWidget {
  Q_OBJECT

public:
  explicit TDBGrid(QWidget *Parent = nullptr);
  ~TDBGrid() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
  TDataSet *DataSet() const;
  // The table view that shows the rows (its model, cells and viewport).
  QTableView *View() const;
  QScrollBar *ScrollBar() const { return FScrollBar; }
  // The field shown in a column; nil outside the columns.
  TField *ColumnField(int Column) const;
  // The editor open on a cell, nil when none.
  QWidget *Editor() const { return FEditor; }
  // Writes an open editor's text into its field (the data set asks for it before posting).
  void CommitEditor();

private:
  class TGridLink;
  class TGridModel;
  class TGridDelegate;
  class TGridView;
  friend class TGridLink;
  friend class TGridModel;
  friend class TGridDelegate;
  friend class TGridView;

  // Runs an operation of the data set; its error goes to the exception handler.
  template <class TFn> bool Guarded(TFn &&Operation);
  void MoveDataSet(int Distance);
  bool KeyPress(int Key, bool Ctrl);
  void CurrentCellChanged(int Row, int Column);
  // The rows, the columns and the current cell follow the data link.
  void Resync();
  void SyncCurrent();
  void SyncScrollBar();
  // The window holds the rows the view has room for.
  void UpdateWindow();

  std::unique_ptr<TGridLink> FLink;
  TGridModel *FModel;
  TGridView *FView;
  QScrollBar *FScrollBar;
  QPointer<QWidget> FEditor;
  // While the grid itself moves the current cell, resets the rows or commits
  // an editor: resets wait, the data set is not moved back.
  int FSyncing = 0;
  bool FResyncPending = false;
  // The current column, kept across resets of the rows.
  int FColumn = 0;
};
