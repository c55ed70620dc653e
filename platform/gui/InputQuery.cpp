#include "platform/gui/InputQuery.h"

#include "platform/gui/Button.h"
#include "platform/gui/Form.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Owner, const QFont *Font) {
  TForm Box(Owner);
  Box.setObjectName(QStringLiteral("InputQuery"));
  Box.SetBorderStyle(bsDialog);
  Box.SetPosition(poScreenCenter);
  Box.setWindowTitle(Caption);
  if (Font)
    Box.setFont(*Font);
  auto *Layout = new QVBoxLayout(&Box);
  auto *Label = new QLabel(Prompt, &Box);
  auto *Edit = new QLineEdit(Value, &Box);
  Edit->setObjectName(QStringLiteral("Edit"));
  Edit->selectAll();
  Edit->setMinimumWidth(240);
  Label->setBuddy(Edit);
  Layout->addWidget(Label);
  Layout->addWidget(Edit);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  auto *Ok = new TButton(QStringLiteral("OK"), &Box);
  Ok->setObjectName(QStringLiteral("OK"));
  Ok->SetModalResult(mrOk);
  Ok->setDefault(true);
  auto *Cancel = new TButton(QStringLiteral("Cancel"), &Box);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  Cancel->SetModalResult(mrCancel);
  Buttons->addWidget(Ok);
  Buttons->addWidget(Cancel);
  Layout->addLayout(Buttons);
  Edit->setFocus();
  if (Box.ShowModal() != mrOk)
    return false;
  Value = Edit->text();
  return true;
}
