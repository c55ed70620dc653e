#pragma once
// The category check list: items split from a text, the checked ones marked; a category
// typed in the top box joins the list checked.

#include "platform/gui/Form.h"
#include "platform/rtl/StringList.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TCheckListBox;

class TECheckList : public TForm {
  Q_OBJECT

public:
  explicit TECheckList(QWidget *AOwner = nullptr);
  void Setup(const QString &Checked, const QString &Items, const QString &Separator, const QString &ItemsSeparator,
             bool ShowCategoryEdit, bool ShowAllButton);
  // The checked items joined by Separator in list order.
  QString CheckedItems(const QString &Separator) const;
  // Adds the typed name (once) and checks it.
  void AddName();

  QGroupBox *gbCategory;
  QLineEdit *edName;
  QPushButton *btAdd, *btAll;
  TCheckListBox *clbItems;
  TStringList AddedNames;
  // The checked items, each followed by ";", as of the last click on a mark.
  QString CheckedText;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
};

bool EditCheckListDialog(QString &Checked, const QString &Items, const QString &Separator,
                         const QString &ItemsSeparator, const QString &Caption, bool ShowCategoryEdit,
                         bool ShowAllButton);
