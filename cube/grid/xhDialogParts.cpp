/*
 * Builds small widgets for the cube dialogs and sizes their combo boxes. The widgets are created
 * under the parent passed in, so Qt's parent ownership frees them. Button captions are left to the
 * calling form, which sets them when it is shown.
 */
#include "cube/grid/xhDialogParts.h"

#include "platform/gui/Button.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <algorithm>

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

void FitComboToContents(QComboBox *Combo) {
  const QFontMetrics Metrics = Combo->fontMetrics();
  int Text = Metrics.horizontalAdvance(Combo->currentText());
  for (int I = 0; I < Combo->count(); ++I)
    Text = std::max(Text, Metrics.horizontalAdvance(Combo->itemText(I)));
  // An edit field keeps text margins and room for its cursor.
  if (QLineEdit *Edit = Combo->lineEdit())
    Text += Edit->textMargins().left() + Edit->textMargins().right() + 2 * Metrics.horizontalAdvance(u' ');
  // The style, not this code, knows the size of arrow and frame; it reads from the option whether
  // the combo is editable and framed.
  QStyleOptionComboBox Option;
  Option.initFrom(Combo);
  Option.editable = Combo->isEditable();
  Option.frame = Combo->hasFrame();
  const QSize Size = Combo->style()->sizeFromContents(QStyle::CT_ComboBox, &Option,
                                                      QSize(Text, Metrics.height()), Combo);
  Combo->setMinimumWidth(Size.width());
}

// Ok and Cancel are outputs: they receive the new buttons, children of Form. The leading stretch
// takes the spare width and so pushes both to the right.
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
