// The input query on QInputDialog (object name "InputQuery", so tests find it).

#include "platform/gui/InputQuery.h"

#include <QInputDialog>

bool WideInputQuery(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Parent, const QFont *Font) {
  QInputDialog Dialog(Parent);
  if (Font)
    Dialog.setFont(*Font);
  Dialog.setObjectName(QStringLiteral("InputQuery"));
  Dialog.setWindowTitle(Caption);
  Dialog.setLabelText(Prompt);
  Dialog.setInputMode(QInputDialog::TextInput);
  Dialog.setTextValue(Value);
  if (Dialog.exec() != QDialog::Accepted)
    return false;
  Value = Dialog.textValue();
  return true;
}
