#pragma once
// A list of texts with a check box each. OnClickCheck fires when the user
// toggles a mark (not when the program sets one); OnClick when the user
// selects an item.

#include <QListWidget>
#include <functional>

class TCheckListBox : public QListWidget {
  Q_OBJECT

public:
  explicit TCheckListBox(QWidget *Parent = nullptr);

  int Count() const { return count(); }
  void Add(const QString &Text, bool Checked = false);
  void Delete(int Index);
  void Clear() { clear(); }
  QString Text(int Index) const;
  void SetText(int Index, const QString &Text);
  bool Checked(int Index) const;
  void SetChecked(int Index, bool Value);
  // -1 without a selection.
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int Index) { setCurrentRow(Index); }
  // Where an item's check box lies (viewport coordinates), for clicks.
  QRect CheckBoxRect(int Index) const;

  std::function<void(TCheckListBox *Sender)> OnClickCheck;
  std::function<void(TCheckListBox *Sender)> OnClick;

private:
  int FSetting = 0;
};
