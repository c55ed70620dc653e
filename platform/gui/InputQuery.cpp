// The input query on QInputDialog (object name "InputQuery", so tests find it), run
// through the modal runner; its prompt is plain text.

#include "platform/gui/InputQuery.h"

#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Scope.h"

#include <QInputDialog>
#include <QLabel>
#include <QPointer>

bool WideInputQuery(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Parent, const QFont *Font) {
  // On the heap with a guard: the parent may be destroyed while the loop runs, and with
  // it the dialog (a dialog on the stack would then be freed twice).
  const QPointer<QInputDialog> Dialog = new QInputDialog(Parent);
  const TScopeExit Free([&] { delete Dialog.data(); });
  if (Font)
    Dialog->setFont(*Font);
  Dialog->setObjectName(QStringLiteral("InputQuery"));
  Dialog->setWindowTitle(Caption);
  Dialog->setLabelText(Prompt);
  for (QLabel *Label : Dialog->findChildren<QLabel *>())
    Label->setTextFormat(Qt::PlainText);
  Dialog->setInputMode(QInputDialog::TextInput);
  Dialog->setTextValue(Value);
  if (ShowModalDialog(*Dialog) != QDialog::Accepted || !Dialog)
    return false;
  Value = Dialog->textValue();
  return true;
}
