/*
 * Runs a modal list of category names to tick. EditCheckListDialog has Setup split the incoming
 * texts into rows and ticks, shows the form and, after OK, has CheckedItems join the ticked rows
 * again. In between, a typed name joins the list through AddName, reached from the button or from
 * Ctrl+Ins caught in eventFilter.
 */
#include "framework/ui/E_CheckList.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/core/JSysUtils.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Text split at every Separator (an empty separator: one part); empty parts dropped.
QStringList SplitParts(const QString &Text, const QString &Separator) {
  // QString::split with an empty separator would cut the text between its characters, so that case
  // keeps the text whole. With ";" the text "A;;B;" gives A and B, and an empty text gives no
  // parts.
  QStringList Parts = Separator.isEmpty() ? QStringList{Text} : Text.split(Separator);
  Parts.removeAll(QString());
  return Parts;
}

} // namespace

TECheckList::TECheckList(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("ECheckList"));
  setWindowTitle(QStringLiteral("Kategorie"));
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  gbCategory = new QGroupBox(QStringLiteral(" &Kategorie   "), this);
  gbCategory->setObjectName(QStringLiteral("gbCategory"));
  auto *Top = new QHBoxLayout(gbCategory);
  edName = new QLineEdit(gbCategory);
  edName->setObjectName(QStringLiteral("edName"));
  edName->setToolTip(QStringLiteral("Nazwa kategorii ... \r\n___________________\r\nCtrl + Ins - dodaj do listy"));
  // The form sees the key presses of the edit first, so Ctrl+Ins can add the name before the edit
  // handles the key itself.
  edName->installEventFilter(this);
  btAdd = new QPushButton(QStringLiteral("&Dodaj do listy"), gbCategory);
  btAdd->setObjectName(QStringLiteral("btAdd"));
  btAdd->setAutoDefault(false);
  btAdd->setEnabled(false);
  Top->addWidget(edName, 1);
  Top->addWidget(btAdd);
  clbItems = new TCheckListBox(this);
  clbItems->setObjectName(QStringLiteral("clbItems"));
  auto *Row = new QHBoxLayout;
  btAll = new QPushButton(QStringLiteral("&Wszystkie kategorie"), this);
  btAll->setObjectName(QStringLiteral("btAll"));
  btAll->setAutoDefault(false);
  Layout->addWidget(gbCategory);
  Layout->addWidget(clbItems, 1);
  Layout->addLayout(Row);
  Row->addWidget(btAll);
  Row->addStretch(1);
  AddOkCancelButtons(Row);
  resize(305, 355);
  connect(edName, &QLineEdit::textChanged, this, [this](const QString &T) { btAdd->setEnabled(!T.isEmpty()); });
  connect(btAdd, &QPushButton::clicked, this, [this] { AddName(); });
  // Rebuilt in full at each click, with a fixed ";" whatever separator Setup was given: A and C
  // ticked give "A;C;".
  clbItems->OnClickCheck = [this](TCheckListBox *) {
    CheckedText.clear();
    for (int I = 0; I < clbItems->Count(); ++I)
      if (clbItems->Checked(I))
        CheckedText += clbItems->Text(I) + QLatin1Char(';');
  };
}

// Rows are appended without clearing the list, so call it once per form. Names are compared
// exactly, case included, and a checked name that is missing from Items gets no row: Checked "A;X"
// with Items "A;B" shows A ticked and B unticked.
void TECheckList::Setup(const QString &Checked, const QString &Items, const QString &Separator,
                        const QString &ItemsSeparator, bool ShowCategoryEdit, bool ShowAllButton) {
  const QStringList Marked = SplitParts(Checked, Separator);
  for (const QString &Item : SplitParts(Items, ItemsSeparator))
    clbItems->Add(Item, Marked.contains(Item));
  gbCategory->setVisible(ShowCategoryEdit);
  btAll->setVisible(ShowAllButton);
  // The zero timer puts the focus call off until the event loop runs, after the caller has gone on
  // to show the form.
  if (ShowCategoryEdit)
    QTimer::singleShot(0, edName, [this] { edName->setFocus(); });
}

QString TECheckList::CheckedItems(const QString &Separator) const {
  QString R;
  for (int I = 0; I < clbItems->Count(); ++I)
    if (clbItems->Checked(I))
      R = JoinNonEmpty(R, clbItems->Text(I), Separator);
  return R;
}

void TECheckList::AddName() {
  const QString Name = edName->text();
  // Ctrl+Ins gets here without the button, so its disabled state does not keep an empty name out.
  if (Name.isEmpty())
    return;
  // Records what was typed, including names that already had a row in the list.
  if (AddedNames.IndexOf(Name) < 0)
    AddedNames.Add(Name);
  int At = -1;
  for (int I = 0; I < clbItems->Count() && At < 0; ++I)
    if (clbItems->Text(I) == Name)
      At = I;
  if (At < 0) {
    clbItems->Add(Name, true);
    At = clbItems->Count() - 1;
  } else {
    // A name already listed is ticked in place instead of getting a second row.
    clbItems->SetChecked(At, true);
  }
  clbItems->SetItemIndex(At);
  // Clearing also raises textChanged, which disables btAdd again.
  edName->clear();
}

bool TECheckList::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == edName && Event->type() == QEvent::KeyPress) {
    const auto *Key = static_cast<QKeyEvent *>(Event);
    // The modifiers must be exactly Ctrl; Ctrl+Shift+Ins goes on to the edit. Returning true ends
    // the handling of the key.
    if (Key->key() == Qt::Key_Insert && Key->modifiers() == Qt::ControlModifier) {
      AddName();
      return true;
    }
  }
  return TForm::eventFilter(Watched, Event);
}

// Checked is both the starting marks and the result, and it keeps its old text unless the dialog
// ends with mrOk. An empty Caption leaves the form's own title.
bool EditCheckListDialog(QString &Checked, const QString &Items, const QString &Separator,
                         const QString &ItemsSeparator, const QString &Caption, bool ShowCategoryEdit,
                         bool ShowAllButton) {
  TECheckList Form;
  if (!Caption.isEmpty())
    Form.setWindowTitle(Caption);
  Form.Setup(Checked, Items, Separator, ItemsSeparator, ShowCategoryEdit, ShowAllButton);
  if (ShowModalForm(Form) != mrOk)
    return false;
  Checked = Form.CheckedItems(Separator);
  return true;
}
