/*
 * Shows a tree of items as rows of names and values, and edits the selected item's value in place.
 * FRoot owns the items; a row carries only its item's address, and Rebuild makes the rows anew
 * from the items. Select closes the open editor and opens one for the new item, and ApplyEditor
 * writes the text back on Enter or when the focus leaves. FFilling is set while the code itself
 * changes rows, so that the tree's signals are not taken for the user's actions.
 */
#include "platform/gui/Inspector.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The data role under which column 0 of a row keeps the address of its item.
constexpr int ItemRole = Qt::UserRole + 1;

// Paints the divider between the name and the value column in the inspector's colour.
class TDividerDelegate : public QStyledItemDelegate {
public:
  TDividerDelegate(const TInspector *Owner, QObject *Parent) : QStyledItemDelegate(Parent), FOwner(Owner) {}
  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    // The cell is painted first, so the lines lie on top of its contents.
    QStyledItemDelegate::paint(Painter, Option, Index);
    Painter->save();
    Painter->setPen(ColorToQColor(FOwner->DividerColor()));
    if (Index.column() == 0)
      Painter->drawLine(Option.rect.topRight(), Option.rect.bottomRight());
    Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
    Painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    // The width stays the content's; the height is the inspector's for every row.
    Size.setHeight(FOwner->ItemHeight());
    return Size;
  }

private:
  const TInspector *FOwner;
};

} // namespace

// --- TInspectorItem -------------------------------------------------------------------

TInspectorItem::TInspectorItem(const QString &ACaption) : Caption(ACaption) {}
TInspectorItem::~TInspectorItem() = default;

// Takes ownership and sets the parent link that IsShown follows upwards.
void TInspectorItem::AddItem(std::unique_ptr<TInspectorItem> Item) {
  Item->FParent = this;
  FItems.push_back(std::move(Item));
}

void TInspectorItem::Clear() { FItems.clear(); }

// Orders pointers for display and leaves FItems in the order of adding. The sort is stable, so
// captions that differ only in case, such as "Name" and "name", keep that order.
std::vector<TInspectorItem *> TInspectorItem::OrderedItems() const {
  std::vector<TInspectorItem *> Result;
  Result.reserve(FItems.size());
  for (const auto &Item : FItems)
    Result.push_back(Item.get());
  if (SortKind == TInspectorSortKind::Alphabetical)
    std::stable_sort(Result.begin(), Result.end(), [](const TInspectorItem *A, const TInspectorItem *B) {
      return A->Caption.compare(B->Caption, Qt::CaseInsensitive) < 0;
    });
  return Result;
}

// One hidden ancestor is enough to hide the item, whatever its own flag says.
bool TInspectorItem::IsShown() const {
  for (const TInspectorItem *Item = this; Item; Item = Item->FParent)
    if (Item->Hidden)
      return false;
  return true;
}

// --- TInspector -----------------------------------------------------------------------

TInspector::TInspector(QWidget *Parent) : QWidget(Parent), FRoot(std::make_unique<TInspectorCategoryItem>()) {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  FTree = new QTreeWidget(this);
  FTree->setColumnCount(2);
  FTree->header()->hide();
  FTree->setRootIsDecorated(true);
  FTree->setUniformRowHeights(false);
  FTree->setSelectionMode(QAbstractItemView::SingleSelection);
  FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view does not own its delegate, so the tree is made its parent to have it destroyed.
  FTree->setItemDelegate(new TDividerDelegate(this, FTree));
  FTree->setColumnWidth(0, FDivider);
  Layout->addWidget(FTree);
  // Rows made current by the code itself are passed over; Select has already dealt with them.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Current) {
    if (!FFilling)
      Select(ItemOf(Current));
  });
  connect(FTree, &QTreeWidget::itemChanged, this, &TInspector::RowChanged);
  connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *Row) {
    if (TInspectorItem *Item = ItemOf(Row); Item && !FFilling)
      Item->Expanded = true;
  });
  connect(FTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *Row) {
    if (TInspectorItem *Item = ItemOf(Row); Item && !FFilling)
      Item->Expanded = false;
  });
  ApplyColors();
}

// An open editor is a child widget inside the tree, so Qt destroys it; only the pointer is dropped
// here.
TInspector::~TInspector() { FEditor = nullptr; }

void TInspector::Clear() {
  // Goes first because it finds the editor's row through FSelected, which is then dropped before
  // its item is destroyed.
  CloseEditor();
  FSelected = nullptr;
  FRoot->Clear();
  Rebuild();
}

void TInspector::BeginUpdate() { ++FUpdateCount; }

// Calls nest, and only the outermost one rebuilds, making up for each Rebuild skipped in between.
// A call without its BeginUpdate does nothing.
void TInspector::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    Rebuild();
}

void TInspector::SetDivider(int Value) {
  FDivider = Value;
  FTree->setColumnWidth(0, Value);
}

void TInspector::SetItemHeight(int Value) {
  FItemHeight = Value;
  // The delegate reads the height when the rows are laid out, so new rows pick it up.
  Rebuild();
}

void TInspector::SetReadOnly(bool Value) {
  if (FReadOnly == Value)
    return;
  FReadOnly = Value;
  Rebuild();
}

void TInspector::SetColors(TColor Background, TColor DividerColor) {
  FBackground = Background;
  FDividerColor = DividerColor;
  ApplyColors();
}

void TInspector::ApplyColors() {
  QPalette Palette = FTree->palette();
  Palette.setColor(QPalette::Base, ColorToQColor(FBackground));
  Palette.setColor(QPalette::AlternateBase, ColorToQColor(FBackground));
  FTree->setPalette(Palette);
  FTree->viewport()->update();
}

void TInspector::Rebuild() {
  if (FUpdateCount > 0)
    return;
  TInspectorItem *Keep = FSelected;
  // Closing does not apply the text: what was typed and not yet applied is lost in a rebuild.
  CloseEditor();
  // Covers clearing as well as filling, since both raise the signals for current row, changes and
  // expansion.
  FFilling = true;
  FTree->clear();
  AddRows(FRoot.get(), nullptr);
  FFilling = false;
  // The selection returns only if its item still has a row; a hidden one leaves nothing selected.
  // RowOf merely compares addresses, so Keep is not followed before it is found.
  FSelected = nullptr;
  if (Keep && RowOf(Keep))
    Select(Keep);
}

// Adds the children of Item below Parent, or at the top level when Parent is null, and calls
// itself for their children. A hidden child is skipped together with everything below it.
void TInspector::AddRows(TInspectorItem *Item, QTreeWidgetItem *Parent) {
  for (TInspectorItem *Child : Item->OrderedItems()) {
    if (Child->Hidden)
      continue;
    auto *Row = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(FTree);
    Row->setData(0, ItemRole, QVariant::fromValue(quintptr(Child)));
    Row->setText(0, Child->Caption);
    if (Child->IsCategory()) {
      QFont Font = Row->font(0);
      Font.setBold(true);
      Row->setFont(0, Font);
      Row->setFirstColumnSpanned(false);
    } else if (Child->ShowAsCheckBox) {
      Row->setFlags(Row->flags() | Qt::ItemIsUserCheckable);
      Row->setCheckState(1, Child->Checked() ? Qt::Checked : Qt::Unchecked);
    } else {
      Row->setText(1, Child->DisplayValue());
    }
    AddRows(Child, Row);
    // Restores the state that the expand and collapse handlers store in the item, so folding
    // outlives a rebuild.
    Row->setExpanded(Child->Expanded);
  }
}

// Walks all rows; null for a null item and for one without a row, such as a hidden one.
QTreeWidgetItem *TInspector::RowOf(TInspectorItem *Item) const {
  if (!Item)
    return nullptr;
  for (QTreeWidgetItemIterator It(FTree); *It; ++It)
    if (ItemOf(*It) == Item)
      return *It;
  return nullptr;
}

TInspectorItem *TInspector::ItemOf(QTreeWidgetItem *Row) const {
  return Row ? reinterpret_cast<TInspectorItem *>(Row->data(0, ItemRole).value<quintptr>()) : nullptr;
}

// The tree reports any change to a row, texts and fonts included, so everything but the check box
// in the value column is sorted out first.
void TInspector::RowChanged(QTreeWidgetItem *Row, int Column) {
  TInspectorItem *Item = ItemOf(Row);
  if (FFilling || !Item || Column != 1 || !Item->ShowAsCheckBox)
    return;
  const bool Wanted = Row->checkState(1) == Qt::Checked;
  if (Wanted == Item->Checked())
    return;
  if (!FReadOnly && !Item->IsReadOnly()) {
    // A refusal arrives as an exception; it is reported, and the code below then sets the box
    // back.
    try {
      Item->SetChecked(Wanted);
    } catch (const std::exception &E) {
      if (OnApplyError)
        OnApplyError(E);
      else
        qWarning("%s", E.what());
    }
  }
  // Shows what the item holds now (a refused or read-only change undone).
  FFilling = true;
  Row->setCheckState(1, Item->Checked() ? Qt::Checked : Qt::Unchecked);
  FFilling = false;
}

void TInspector::Select(TInspectorItem *Item) {
  // Selecting the same item again goes on when no editor is open, so that one can be opened.
  if (Item == FSelected && (EditorOpen() || !Item))
    return;
  // Must precede the change of FSelected, through which the old editor's row is found.
  CloseEditor();
  FSelected = Item;
  if (QTreeWidgetItem *Row = RowOf(Item)) {
    // Keeps the current-row signal from calling Select a second time.
    FFilling = true;
    FTree->setCurrentItem(Row);
    FFilling = false;
    OpenEditor();
  }
}

// Builds the editor for the selected item, unless it is a category, a check box or read-only.
// Several editor rows give a memo even if the item has a value list; next comes a combo box for a
// list, then a plain line.
void TInspector::OpenEditor() {
  TInspectorItem *Item = FSelected;
  QTreeWidgetItem *Row = RowOf(Item);
  if (!Row || Item->IsCategory() || Item->ShowAsCheckBox || FReadOnly || Item->IsReadOnly())
    return;
  auto *Box = new QWidget;
  auto *Layout = new QHBoxLayout(Box);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  QWidget *Edit = nullptr;
  const QString Value = Item->EditValue();
  if (Item->EditorRows > 1) {
    auto *Memo = new QPlainTextEdit(Value, Box);
    Memo->setObjectName(QStringLiteral("InspectorMemo"));
    Memo->setFixedHeight(Item->EditorRows * FItemHeight);
    Edit = Memo;
  } else if (!Item->ValueList.isEmpty()) {
    auto *Combo = new QComboBox(Box);
    Combo->setObjectName(QStringLiteral("InspectorCombo"));
    Combo->setEditable(true);
    // Typed text may differ from the listed values without being added to them.
    Combo->setInsertPolicy(QComboBox::NoInsert);
    Combo->addItems(Item->ValueList);
    Combo->setCurrentText(Value);
    Edit = Combo;
  } else {
    auto *Line = new QLineEdit(Value, Box);
    Line->setObjectName(QStringLiteral("InspectorEdit"));
    Line->setFrame(false);
    Edit = Line;
  }
  Edit->installEventFilter(this);
  // In an editable combo box the keys and the focus go to its inner line edit, so that needs the
  // filter too.
  if (auto *Combo = qobject_cast<QComboBox *>(Edit))
    Combo->lineEdit()->installEventFilter(this);
  Layout->addWidget(Edit);
  if (Item->HasEditButton) {
    auto *Button = new QToolButton(Box);
    Button->setObjectName(QStringLiteral("InspectorEditButton"));
    Button->setText(QStringLiteral("..."));
    connect(Button, &QToolButton::clicked, this, &TInspector::ClickEditButton);
    Layout->addWidget(Button);
  }
  FEditor = Box;
  FTree->setItemWidget(Row, 1, Box);
  if (Item->EditorRows > 1)
    Row->setSizeHint(1, QSize(-1, Item->EditorRows * FItemHeight));
  // The focus moves only if the inspector has it already, so a selection made by code does not
  // take it from another control.
  if (FTree->hasFocus() || hasFocus())
    Edit->setFocus();
}

void TInspector::CloseEditor() {
  if (!FEditor)
    return;
  QWidget *Editor = FEditor;
  // Cleared before the widget goes: losing the focus on removal would otherwise make eventFilter
  // apply the text.
  FEditor = nullptr;
  if (QTreeWidgetItem *Row = RowOf(FSelected)) {
    Row->setSizeHint(1, QSize());
    FTree->removeItemWidget(Row, 1);
  } else {
    // Without a row the tree cannot release the editor. Deletion is deferred, so a handler still
    // running in it can finish.
    Editor->deleteLater();
  }
}

bool TInspector::EditorOpen() const { return FEditor != nullptr; }

// The combo box is looked for before the line edit, because an editable one contains a line edit
// that the search would find. EditorText and SetEditorText keep the same order.
QWidget *TInspector::EditControl() const {
  if (!FEditor)
    return nullptr;
  if (auto *Memo = FEditor->findChild<QPlainTextEdit *>())
    return Memo;
  if (auto *Combo = FEditor->findChild<QComboBox *>())
    return Combo;
  return FEditor->findChild<QLineEdit *>();
}

QString TInspector::EditorText() const {
  if (!FEditor)
    return {};
  if (auto *Memo = FEditor->findChild<QPlainTextEdit *>())
    return Memo->toPlainText();
  if (auto *Combo = FEditor->findChild<QComboBox *>())
    return Combo->currentText();
  if (auto *Line = FEditor->findChild<QLineEdit *>())
    return Line->text();
  return {};
}

void TInspector::SetEditorText(const QString &Text) {
  if (!FEditor)
    return;
  if (auto *Memo = FEditor->findChild<QPlainTextEdit *>())
    Memo->setPlainText(Text);
  else if (auto *Combo = FEditor->findChild<QComboBox *>())
    Combo->setCurrentText(Text);
  else if (auto *Line = FEditor->findChild<QLineEdit *>())
    Line->setText(Text);
}

// False only when the item refused the text, which then stays in the editor to be corrected.
// Unchanged text is not written back.
bool TInspector::ApplyEditor() {
  if (!FEditor || !FSelected)
    return true;
  const QString Text = EditorText();
  if (Text == FSelected->EditValue())
    return true;
  try {
    FSelected->SetDisplayValue(Text);
  } catch (const std::exception &E) {
    if (OnApplyError)
      OnApplyError(E);
    else
      qWarning("%s", E.what());
    return false;
  }
  if (QTreeWidgetItem *Row = RowOf(FSelected))
    Row->setText(1, FSelected->DisplayValue());
  // Reads the value back, since the item may hold it in another form than it was typed.
  SetEditorText(FSelected->EditValue());
  return true;
}

void TInspector::CancelEditor() {
  if (FSelected)
    SetEditorText(FSelected->EditValue());
}

void TInspector::ClickEditButton() {
  TInspectorItem *Item = FSelected;
  if (!Item || !Item->HasEditButton || !Item->OnEditButton || FReadOnly)
    return;
  Item->OnEditButton(Item);
  // The handler can change the selection, so the item is used again only while it is still the
  // selected one.
  if (FSelected == Item) {
    SetEditorText(Item->EditValue());
    if (QTreeWidgetItem *Row = RowOf(Item))
      Row->setText(1, Item->DisplayValue());
  }
}

QRect TInspector::ValueRect(TInspectorItem *Item) const {
  QTreeWidgetItem *Row = RowOf(Item);
  if (!Row)
    return {};
  // The row's rectangle spans both columns; moving its left edge by the name column's width leaves
  // the value.
  return FTree->visualItemRect(Row).adjusted(FTree->columnWidth(0), 0, 0, 0);
}

bool TInspector::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    const bool Memo = qobject_cast<QPlainTextEdit *>(Watched) != nullptr;
    // In a memo a plain Enter breaks the line, so applying takes Ctrl+Enter there. The key ends
    // here even if the value is refused.
    if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
        (!Memo || Key->modifiers() & Qt::ControlModifier)) {
      ApplyEditor();
      return true;
    }
    // Escape is used up only when there is a change to undo; otherwise it goes on, for example to
    // a dialog that closes on it.
    if (Key->key() == Qt::Key_Escape && EditorText() != (FSelected ? FSelected->EditValue() : QString())) {
      CancelEditor();
      return true;
    }
  } else if (Event->type() == QEvent::FocusOut && FEditor && FEditor->isAncestorOf(qobject_cast<QWidget *>(Watched))) {
    QWidget *Next = QApplication::focusWidget();
    // Focus moving inside the editor, as from the line to its button, does not apply the text;
    // focus going elsewhere, or to no widget, does.
    if (!Next || !FEditor->isAncestorOf(Next))
      ApplyEditor();
  }
  return QWidget::eventFilter(Watched, Event);
}
