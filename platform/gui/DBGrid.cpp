/*
 * Shows a data set in a table view whose rows are just the window of records held by a data link.
 * Arrow and page keys, the wheel, the scroll bar and cell changes become relative moves of the
 * data set; the link's notifications lead to Resync, which reloads the model, current cell and
 * scroll bar. FSyncing is a nesting counter, above zero while the grid itself changes the view or
 * stores an edit: view signals then do not move the data set, and Resync only notes that it is
 * due. Moves and edits run through Guarded, which keeps exceptions out of Qt's event handling.
 */
#include "platform/gui/DBGrid.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QTableView>

// The grid's view of the data set.
class TDBGrid::TGridLink : public TDataLink {
public:
  explicit TGridLink(TDBGrid *Grid) : FGrid(Grid) {}

protected:
  void ActiveChanged() override { FGrid->Resync(); }
  void DataSetChanged() override { FGrid->Resync(); }
  void DataSetScrolled(int) override { FGrid->Resync(); }
  void LayoutChanged() override { FGrid->Resync(); }
  // Unlike the full reload above, this refreshes one row and leaves the current cell and an open
  // editor in place.
  void RecordChanged(TField *) override;
  void EditingChanged() override;
  // The data set asks for pending input here, so text still in an open editor is stored through
  // the model first.
  void UpdateData() override { FGrid->CommitEditor(); }

private:
  TDBGrid *FGrid;
};

// The records of the link's window as rows, the visible fields as columns.
class TDBGrid::TGridModel : public QAbstractTableModel {
public:
  explicit TGridModel(TDBGrid *Grid) : QAbstractTableModel(Grid), FGrid(Grid) {}

  void Reload() {
    // Rows and fields may change only between the begin and end calls; the view drops its indexes
    // and asks for the counts again afterwards.
    beginResetModel();
    FFields.clear();
    FRows = 0;
    if (TDataSet *DS = FGrid->DataSet(); DS && FGrid->FLink->Active()) {
      for (int I = 0; I < DS->FieldCount(); ++I)
        if (DS->Fields()[I]->Visible())
          FFields.push_back(DS->Fields()[I]);
      FRows = FGrid->FLink->RecordCount();
    }
    endResetModel();
  }
  // The sign is tested before the cast, since -1 as size_t would be a huge number; nullptr stands
  // for no such column.
  TField *Field(int Column) const {
    return Column >= 0 && size_t(Column) < FFields.size() ? FFields[size_t(Column)] : nullptr;
  }
  void RowChanged(int Row) {
    // With no visible fields the last column would be -1 and the index invalid, so nothing is
    // emitted.
    if (Row >= 0 && Row < FRows && !FFields.empty())
      emit dataChanged(index(Row, 0), index(Row, int(FFields.size()) - 1));
  }
  void IndicatorChanged() {
    if (FRows > 0)
      emit headerDataChanged(Qt::Vertical, 0, FRows - 1);
  }

  int rowCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : int(FFields.size()); }

  QVariant data(const QModelIndex &Index, int Role) const override {
    TField *F = Field(Index.column());
    if (!F || Index.row() >= FRows)
      return {};
    if (Role == Qt::TextAlignmentRole) {
      // Whatever is not one of the three string types or a boolean aligns right.
      const bool Number = F->DataType() != ftString && F->DataType() != ftWideString &&
                          F->DataType() != ftFixedChar && F->DataType() != ftBoolean;
      return QVariant::fromValue(Qt::AlignVCenter | (Number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (Role != Qt::DisplayRole && Role != Qt::EditRole)
      return {};
    // A row is read by making its buffer the active one for a moment.
    TDataLink &Link = *FGrid->FLink;
    const int Old = Link.ActiveRecord();
    Link.SetActiveRecord(Index.row());
    QString Text;
    // The exception is caught here so that the active record is put back below; a field that
    // cannot be read shows as an empty cell.
    try {
      Text = Role == Qt::EditRole ? F->Text() : F->DisplayText();
    } catch (const std::exception &) {
      Text.clear();
    }
    Link.SetActiveRecord(Old);
    return Text;
  }

  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Role != Qt::DisplayRole)
      return {};
    if (Orientation == Qt::Horizontal) {
      const TField *F = Field(Section);
      return F ? QVariant(F->DisplayLabel()) : QVariant();
    }
    // The indicator of the current record: its state.
    if (Section != FGrid->FLink->ActiveRecord())
      return QString();
    switch (FGrid->DataSet() ? FGrid->DataSet()->State() : dsInactive) {
    case dsInsert: return QStringLiteral("*");
    case dsEdit: return QStringLiteral("I");
    default: return QStringLiteral("\u25B6");
    }
  }

  Qt::ItemFlags flags(const QModelIndex &Index) const override {
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TField *F = Field(Index.column());
    const TDataSet *DS = FGrid->DataSet();
    // The field, the data set and the link must all allow changes, or the view opens no editor.
    if (F && DS && !F->ReadOnly() && DS->CanModify() && !FGrid->FLink->ReadOnly())
      Flags |= Qt::ItemIsEditable;
    return Flags;
  }

  // Called by the view when an editor commits; false when storing the text threw.
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override {
    TField *F = Field(Index.column());
    if (Role != Qt::EditRole || !F)
      return false;
    // Resets the data set asks for meanwhile wait until the editor is done.
    ++FGrid->FSyncing;
    const bool Done = FGrid->Guarded([&] {
      TDataLink &Link = *FGrid->FLink;
      // The edit applies to the data set's current record, so that is moved to the edited row
      // first: row 5 with active record 2 moves by 3.
      if (Index.row() != Link.ActiveRecord())
        FGrid->DataSet()->MoveBy(Index.row() - Link.ActiveRecord());
      if (Link.Edit())
        F->SetText(Value.toString());
    });
    --FGrid->FSyncing;
    // After the view is done with the editor, before any further input.
    if (FGrid->FResyncPending)
      QMetaObject::invokeMethod(FGrid, &TDBGrid::Resync, Qt::QueuedConnection);
    return Done;
  }

private:
  TDBGrid *FGrid;
  std::vector<TField *> FFields;
  int FRows = 0;
};

// Keeps the editor the view opens, so the data set can ask for its text.
class TDBGrid::TGridDelegate : public QStyledItemDelegate {
public:
  explicit TGridDelegate(TDBGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}
  QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    QWidget *Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    // A text longer than its field would be cut without a word: the editor takes no more.
    const TField *F = FGrid->ColumnField(Index.column());
    if (auto *Line = qobject_cast<QLineEdit *>(Editor);
        Line && F && F->Size() > 0 &&
        (F->DataType() == ftString || F->DataType() == ftWideString || F->DataType() == ftFixedChar))
      Line->setMaxLength(F->Size());
    // Recorded from a const method, so the pointer lives in the grid rather than in the delegate.
    FGrid->FEditor = Editor;
    return Editor;
  }
  void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override {
    // Only the recorded editor clears the pointer; a newer one that took its place stays known.
    if (FGrid->FEditor == Editor)
      FGrid->FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(Editor, Index);
  }

private:
  TDBGrid *FGrid;
};

// The table view: its keys, wheel, current cell and size reach the grid.
class TDBGrid::TGridView : public QTableView {
public:
  explicit TGridView(TDBGrid *Grid) : QTableView(Grid), FGrid(Grid) {}
  void CommitAndClose(QWidget *Editor) {
    // Committing reaches TGridModel::setData through the delegate and must precede closing, which
    // discards the text; NoHint keeps the view from opening a neighbouring cell.
    commitData(Editor);
    closeEditor(Editor, QAbstractItemDelegate::NoHint);
  }

protected:
  void keyPressEvent(QKeyEvent *Event) override {
    // The grid gets the key first; only one it does not handle reaches the table's own navigation
    // and editing.
    if (!FGrid->KeyPress(Event->key(), Event->modifiers() & Qt::ControlModifier))
      QTableView::keyPressEvent(Event);
  }
  void wheelEvent(QWheelEvent *Event) override {
    // One notch is 120 units, and turning away from the user is positive: 240 gives 2 steps and a
    // move of -6 records. A delta below one notch divides to 0 and moves nothing.
    if (const int Steps = Event->angleDelta().y() / 120; Steps && FGrid->DataSet())
      FGrid->MoveDataSet(-3 * Steps);
    Event->accept();
  }
  void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override {
    // The view commits an editor of the cell left first; then the data set follows.
    QTableView::currentChanged(Current, Previous);
    if (Current.isValid())
      FGrid->CurrentCellChanged(Current.row(), Current.column());
  }
  void scrollContentsBy(int DX, int DY) override {
    (void)DY; // rows never scroll: the window moves with the data set
    if (DX)
      QTableView::scrollContentsBy(DX, 0);
  }
  void resizeEvent(QResizeEvent *Event) override {
    QTableView::resizeEvent(Event);
    // A new height changes how many records fit, so the link's window is resized with the view.
    FGrid->UpdateWindow();
  }

private:
  TDBGrid *FGrid;
};

void TDBGrid::TGridLink::RecordChanged(TField *) { FGrid->FModel->RowChanged(ActiveRecord()); }

void TDBGrid::TGridLink::EditingChanged() { FGrid->FModel->IndicatorChanged(); }

TDBGrid::TDBGrid(QWidget *Parent)
    : QWidget(Parent), FLink(std::make_unique<TGridLink>(this)), FModel(new TGridModel(this)),
      FView(new TGridView(this)), FScrollBar(new QScrollBar(Qt::Vertical, this)) {
  auto *Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(FView, 1);
  Layout->addWidget(FScrollBar);
  // Focus given to the grid goes to the table, where the keys are handled.
  setFocusProxy(FView);
  FView->setModel(FModel);
  FView->setItemDelegate(new TGridDelegate(this));
  FView->setSelectionMode(QAbstractItemView::SingleSelection);
  FView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  // The rows are the link's window; the data set scrolls, through the bar beside.
  FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // UpdateWindow divides the height by one common row height, so rows must not be resizable one by
  // one.
  FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The bar counts records from 0 and RecNo from 1: with RecNo 4, dragging to 9 gives 9 - 3, a
  // move by 6 to record 10. FSyncing filters out changes made by SyncScrollBar.
  connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int Value) {
    if (!FSyncing && DataSet())
      MoveDataSet(Value - (DataSet()->RecNo() - 1));
  });
}

TDBGrid::~TDBGrid() {
  // The link goes first: the data set must not call into a half-destroyed grid.
  FLink.reset();
}

TDataSource *TDBGrid::DataSource() const { return FLink->DataSource(); }

void TDBGrid::SetDataSource(TDataSource *Value) {
  FLink->SetDataSource(Value);
  // UpdateWindow returns early when the number of rows is unchanged, so the new data is loaded by
  // the explicit Resync that follows.
  UpdateWindow();
  Resync();
}

// FLink is empty during destruction, and callers then see no data set.
TDataSet *TDBGrid::DataSet() const { return FLink ? FLink->DataSet() : nullptr; }

QTableView *TDBGrid::View() const { return FView; }

TField *TDBGrid::ColumnField(int Column) const { return FModel->Field(Column); }

// Runs Operation and reports a standard exception to the application's handler. The view may
// already have moved to a cell the data set refused, so SyncCurrent takes it back to the active
// record.
template <class TFn> bool TDBGrid::Guarded(TFn &&Operation) {
  try {
    Operation();
    return true;
  } catch (const std::exception &) {
    ApplicationHandleException();
    SyncCurrent();
    return false;
  }
}

void TDBGrid::MoveDataSet(int Distance) {
  if (TDataSet *DS = DataSet(); DS && Distance != 0)
    Guarded([&] { DS->MoveBy(Distance); });
}

void TDBGrid::CommitEditor() {
  if (QWidget *Editor = FEditor)
    FView->CommitAndClose(Editor);
}

// Brings model, current cell and scroll bar in line with the data set, in that order, since the
// cell can only be set on rows already loaded.
void TDBGrid::Resync() {
  if (!FLink)
    return;
  if (FSyncing) {
    FResyncPending = true;
    return;
  }
  FResyncPending = false;
  // The reset forgets the current cell (its column stays) and releases the
  // editor; a current cell the view picks meanwhile does not move the data set.
  if (FView->currentIndex().isValid())
    FColumn = FView->currentIndex().column();
  FEditor = nullptr;
  ++FSyncing;
  FModel->Reload();
  --FSyncing;
  SyncCurrent();
  SyncScrollBar();
}

void TDBGrid::SyncCurrent() {
  // An empty grid has no cell to select, and std::clamp below needs an upper bound that is not
  // under 0.
  if (!FLink || FModel->rowCount({}) == 0 || FModel->columnCount({}) == 0)
    return;
  ++FSyncing;
  // The remembered column is fitted to the present fields: column 6 with 4 fields becomes 3. The
  // data set stays put because FSyncing is raised.
  FView->setCurrentIndex(
      FModel->index(FLink->ActiveRecord(), std::clamp(FColumn, 0, FModel->columnCount({}) - 1)));
  --FSyncing;
}

void TDBGrid::SyncScrollBar() {
  TDataSet *DS = DataSet();
  // Zero when closed or not sequenced, which gives the bar the range 0 to 0 and nothing to drag;
  // 50 records give 0 to 49.
  const int Records = DS && FLink->Active() && DS->IsSequenced() ? DS->RecordCount() : 0;
  // Changing the range can itself alter the value and emit valueChanged, so the guard covers all
  // three calls.
  ++FSyncing;
  FScrollBar->setRange(0, std::max(0, Records - 1));
  FScrollBar->setPageStep(std::max(1, FLink->BufferCount()));
  FScrollBar->setValue(Records > 0 ? DS->RecNo() - 1 : 0);
  --FSyncing;
}

void TDBGrid::UpdateWindow() {
  const int Row = std::max(1, FView->verticalHeader()->defaultSectionSize());
  // Only whole rows count: a height of 305 with rows of 30 gives 10 records. The lower bound of 1
  // keeps the window from being empty before the view has a size.
  const int Records = std::max(1, FView->viewport()->height() / Row);
  // Stopping when the count is unchanged spares a reload, which would close an open editor, on
  // small changes of size.
  if (!FLink || Records == FLink->BufferCount())
    return;
  FLink->SetBufferCount(Records);
  Resync();
}

void TDBGrid::CurrentCellChanged(int Row, int Column) {
  // Remembered even while syncing, so later reloads return to this column.
  FColumn = Column;
  if (!FSyncing && FLink->Active())
    MoveDataSet(Row - FLink->ActiveRecord());
}

// True when the key was handled here. Without an open data set every key is left to the table.
bool TDBGrid::KeyPress(int Key, bool Ctrl) {
  TDataSet *DS = DataSet();
  if (!DS || !FLink->Active())
    return false;
  const int Page = std::max(1, FLink->BufferCount());
  switch (Key) {
  // The data set moves rather than the cell, so stepping past the first or last visible row brings
  // in further records.
  case Qt::Key_Up: MoveDataSet(-1); return true;
  case Qt::Key_Down: MoveDataSet(1); return true;
  case Qt::Key_PageUp: MoveDataSet(-Page); return true;
  case Qt::Key_PageDown: MoveDataSet(Page); return true;
  case Qt::Key_Insert: Guarded([&] { DS->Insert(); }); return true;
  default: break;
  }
  if (Ctrl && (Key == Qt::Key_Home || Key == Qt::Key_End || Key == Qt::Key_Delete)) {
    Guarded([&] {
      if (Key == Qt::Key_Home)
        DS->First();
      else if (Key == Qt::Key_End)
        DS->Last();
      else
        DS->Delete();
    });
    return true;
  }
  // Escape is taken only while a record is being edited or inserted; in other states it passes on
  // to the table.
  if (Key == Qt::Key_Escape && (DS->State() == dsEdit || DS->State() == dsInsert)) {
    Guarded([&] { DS->Cancel(); });
    return true;
  }
  return false;
}
