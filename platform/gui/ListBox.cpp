/*
 * Routes item painting to OnDrawItem when it is set, and gives rows their height, through a
 * delegate that the list owns as its parent.
 */
#include "platform/gui/ListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TListBoxDelegate : public QStyledItemDelegate {
public:
  explicit TListBoxDelegate(TListBox *Owner) : QStyledItemDelegate(Owner), FOwner(Owner) {}

  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    if (!FOwner->OnDrawItem) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    // Saved and restored so that a handler's pen, brush or clip does not reach the next item.
    Painter->save();
    FOwner->OnDrawItem(*FOwner, *Painter, Index.row(), Option.rect, Option.state.testFlag(QStyle::State_Selected));
    Painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    return {QStyledItemDelegate::sizeHint(Option, Index).width(), FOwner->ItemHeight()};
  }

private:
  TListBox *FOwner;
};

} // namespace

TListBox::TListBox(QWidget *Parent) : QListWidget(Parent) {
  setItemDelegate(new TListBoxDelegate(this));
  setUniformItemSizes(true);
}

QString TListBox::Item(int Index) const {
  // An index out of range gives a null item, hence an empty text.
  const QListWidgetItem *I = item(Index);
  return I ? I->text() : QString();
}

void TListBox::SetItemHeight(int Value) {
  FItemHeight = Value;
  // The delegate's size hint is read during layout, so a new height needs a fresh one.
  doItemsLayout();
}

QRect TListBox::ItemRect(int Index) const { return visualItemRect(item(Index)); }
