#pragma once
// A list box of texts, fixed item height, optionally drawn by its owner: with OnDrawItem
// set, every item is painted by the handler (index, rectangle, selected) instead of Qt.

#include <QListWidget>
#include <functional>

class QPainter;

class TListBox : public QListWidget {
  Q_OBJECT

public:
  explicit TListBox(QWidget *Parent = nullptr);

  int Count() const { return count(); }
  void Add(const QString &Text) { addItem(Text); }
  QString Item(int Index) const;
  // -1 without a selection.
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int Index) { setCurrentRow(Index); }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  // The item's rectangle in viewport coordinates.
  QRect ItemRect(int Index) const;

  std::function<void(TListBox &Sender, QPainter &Painter, int Index, const QRect &Rect, bool Selected)> OnDrawItem;

private:
  int FItemHeight = 16;
};
