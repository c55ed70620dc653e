#include "platform/gui/Button.h"

#include "platform/gui/Form.h"

TButton::TButton(QWidget *Parent) : TButton(QString(), Parent) {}

TButton::TButton(const QString &Caption, QWidget *Parent) : QPushButton(Caption, Parent) {
  // Connected first, so the form's result is set before the owner's handlers run.
  connect(this, &QPushButton::clicked, this, &TButton::GiveModalResult);
}

void TButton::GiveModalResult() {
  if (auto *Form = qobject_cast<TForm *>(window()))
    Form->SetModalResult(FModalResult);
}
