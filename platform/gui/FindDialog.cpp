/*
 * Builds the find dialog anew for each Execute, fills it from the stored text and options, and
 * runs it modally. A click on the find button writes the controls back into those fields and calls
 * OnFind without closing the form. Execute's result therefore tells whether a search was
 * requested, not how the dialog was closed.
 */
#include "platform/gui/FindDialog.h"

#include "platform/gui/Form.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QObject *AOwner) : TCommonDialog(AOwner) {}

bool TFindDialog::Execute() {
  // Lives on the stack and owns the widgets below as children or through its layouts, so they all
  // go when Execute returns.
  TForm Form(QApplication::activeWindow());
  Form.setObjectName(QStringLiteral("FindDialog"));
  Form.setWindowTitle(QStringLiteral("Znajdowanie"));
  Form.SetBorderStyle(bsDialog);

  auto *Label = new QLabel(QStringLiteral("&Znajdź:"), &Form);
  auto *edFindText = new QLineEdit(FFindText, &Form);
  edFindText->setObjectName(QStringLiteral("edFindText"));
  Label->setBuddy(edFindText);
  auto *cbWholeWord = new QCheckBox(QStringLiteral("Tylko &całe wyrazy"), &Form);
  cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
  cbWholeWord->setChecked(FOptions & frWholeWord);
  auto *cbMatchCase = new QCheckBox(QStringLiteral("&Uwzględniaj wielkość liter"), &Form);
  cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
  cbMatchCase->setChecked(FOptions & frMatchCase);
  auto *gbDirection = new QGroupBox(QStringLiteral("Kierunek"), &Form);
  // Both radio buttons have the group box as parent, which makes them exclude each other.
  auto *rbUp = new QRadioButton(QStringLiteral("W &górę"), gbDirection);
  rbUp->setObjectName(QStringLiteral("rbUp"));
  auto *rbDown = new QRadioButton(QStringLiteral("W &dół"), gbDirection);
  rbDown->setObjectName(QStringLiteral("rbDown"));
  (FOptions & frDown ? rbDown : rbUp)->setChecked(true);
  auto *btFindNext = new QPushButton(QStringLiteral("Znajdź &następny"), &Form);
  btFindNext->setObjectName(QStringLiteral("btFindNext"));
  // Lets Enter in the text field press this button.
  btFindNext->setDefault(true);
  auto *btCancel = new QPushButton(QStringLiteral("Anuluj"), &Form);
  btCancel->setObjectName(QStringLiteral("btCancel"));

  auto *Direction = new QHBoxLayout(gbDirection);
  Direction->addWidget(rbUp);
  Direction->addWidget(rbDown);
  auto *Left = new QVBoxLayout;
  auto *TextRow = new QHBoxLayout;
  TextRow->addWidget(Label);
  TextRow->addWidget(edFindText);
  Left->addLayout(TextRow);
  auto *Boxes = new QHBoxLayout;
  auto *Checks = new QVBoxLayout;
  Checks->addWidget(cbWholeWord);
  Checks->addWidget(cbMatchCase);
  Boxes->addLayout(Checks);
  Boxes->addWidget(gbDirection);
  Left->addLayout(Boxes);
  auto *Buttons = new QVBoxLayout;
  Buttons->addWidget(btFindNext);
  Buttons->addWidget(btCancel);
  Buttons->addStretch();
  auto *Main = new QHBoxLayout(&Form);
  Main->addLayout(Left);
  Main->addLayout(Buttons);

  auto SyncButton = [edFindText, btFindNext] { btFindNext->setEnabled(!edFindText->text().isEmpty()); };
  // Called once by hand because textChanged reports later changes only; an empty initial text thus
  // starts with the button disabled.
  SyncButton();
  QObject::connect(edFindText, &QLineEdit::textChanged, &Form, SyncButton);
  bool Requested = false;
  // Captures locals by reference, which holds because ShowModalForm returns before they go out of
  // scope.
  QObject::connect(btFindNext, &QPushButton::clicked, &Form, [&] {
    if (edFindText->text().isEmpty())
      return;
    FFindText = edFindText->text();
    // Clears just the options the dialog shows and keeps other bits. From frDown | frMatchCase
    // (5), choosing up and whole words without match case gives 0, then 8, then 10 with
    // frFindNext.
    TFindOptions Options = FOptions & ~TFindOptions(frDown | frMatchCase | frWholeWord);
    if (rbDown->isChecked())
      Options |= frDown;
    if (cbMatchCase->isChecked())
      Options |= frMatchCase;
    if (cbWholeWord->isChecked())
      Options |= frWholeWord;
    // Text and options are stored before OnFind runs, since the handler reads the request from
    // them.
    FOptions = Options | frFindNext;
    Requested = true;
    // The handler may show boxes of its own; the dialog stays open for the next find.
    if (OnFind)
      OnFind(this);
  });
  QObject::connect(btCancel, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(mrCancel); });
  edFindText->selectAll();
  edFindText->setFocus();
  ShowModalForm(Form);
  // Stays true when the user searches and then presses Cancel; cancelling without a search leaves
  // the stored text and options untouched.
  return Requested;
}
