/*
 * Builds a check list on QListWidget, whose itemChanged signal reports program edits as well as
 * user toggles. The methods that edit an item raise FSetting around the edit, and the itemChanged
 * handler stays quiet while it is above zero, which leaves OnClickCheck to the user's changes. An
 * index outside the list gives a null item: reads then return an empty text or false, and writes
 * do nothing.
 */
#include "platform/gui/CheckListBox.h"

#include <QStyle>
#include <QStyleOptionViewItem>

TCheckListBox::TCheckListBox(QWidget *Parent) : QListWidget(Parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
    if (FSetting == 0 && OnClickCheck)
      OnClickCheck(this);
  });
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *) {
    if (OnClick)
      OnClick(this);
  });
}

void TCheckListBox::Add(const QString &Text, bool Checked) {
  ++FSetting;
  auto *Item = new QListWidgetItem(Text, this);
  Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
  Item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
  --FSetting;
}

// takeItem gives the item up to the caller, hence the delete.
void TCheckListBox::Delete(int Index) { delete takeItem(Index); }

QString TCheckListBox::Text(int Index) const { return item(Index) ? item(Index)->text() : QString(); }

void TCheckListBox::SetText(int Index, const QString &Text) {
  if (QListWidgetItem *Item = item(Index)) {
    ++FSetting;
    Item->setText(Text);
    --FSetting;
  }
}

bool TCheckListBox::Checked(int Index) const { return item(Index) && item(Index)->checkState() == Qt::Checked; }

void TCheckListBox::SetChecked(int Index, bool Value) {
  if (QListWidgetItem *Item = item(Index)) {
    ++FSetting;
    Item->setCheckState(Value ? Qt::Checked : Qt::Unchecked);
    --FSetting;
  }
}

QRect TCheckListBox::CheckBoxRect(int Index) const {
  QListWidgetItem *Item = item(Index);
  if (!Item)
    return {};
  QStyleOptionViewItem Option;
  initViewItemOption(&Option);
  Option.rect = visualItemRect(Item);
  // The option is not filled from the item, so without this flag the style would lay it out with
  // no check box.
  Option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, this);
}
