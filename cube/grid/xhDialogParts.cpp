#include "cube/grid/xhDialogParts.h"

#include "platform/gui/Button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

QLabel *DialogHeader(QWidget *Parent) {
  auto *Label = new QLabel(Parent);
  QFont Bold = Label->font();
  Bold.setBold(true);
  Label->setFont(Bold);
  Label->setFrameShape(QFrame::StyledPanel);
  Label->setMargin(3);
  return Label;
}

QToolButton *DialogToolButton(QWidget *Parent, const char *Name, const QString &Glyph) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setText(Glyph);
  B->setAutoRaise(true);
  return B;
}

void AddOkCancelRow(QWidget *Form, QBoxLayout *Layout, TButton *&Ok, const char *OkName, TButton *&Cancel) {
  auto *Row = new QHBoxLayout;
  Row->addStretch(1);
  Ok = new TButton(Form);
  Ok->setObjectName(QString::fromLatin1(OkName));
  Ok->setAutoDefault(false);
  Cancel = new TButton(Form);
  Cancel->setObjectName(QStringLiteral("btnCancel"));
  Cancel->setAutoDefault(false);
  Row->addWidget(Ok);
  Row->addWidget(Cancel);
  Layout->addLayout(Row);
}
