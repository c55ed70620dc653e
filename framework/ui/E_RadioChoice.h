#pragma once
// The one-of-n choice: an owner-drawn list under a caption; a typed character picks the
// last item whose accelerator ("&x") it is, a double click chooses.

#include "platform/gui/Form.h"

#include <QStringList>

class QLabel;
class TListBox;

class TERadioChoice : public TForm {
  Q_OBJECT

public:
  explicit TERadioChoice(QWidget *AOwner = nullptr);
  void Setup(const QString &Caption, const QStringList &Items, int Index);
  // The item whose accelerator is Char, searched from the last; -1 when none.
  int AcceleratorItem(QChar Char) const;

  QLabel *lblCaption;
  TListBox *lbItems;
  QWidget *pnlButtons;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// The chosen index, -1 on cancel; Index := the result either way.
int ChooseOptionDialog(const QString &Caption, const QStringList &Items, int &Index);
// The items as lines of a text.
int ChooseOptionTextDialog(const QString &Caption, const QString &ItemsText, int &Index);
// Lines name=value show their values; Name := the chosen line's name, "-1" on cancel.
int ChooseOptionNameDialog(const QString &Caption, const QString &NameValueText, QString &Name);
