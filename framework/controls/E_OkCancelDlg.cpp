/*
 * Builds the frame shared by OK/Cancel dialogs and drives one run of such a dialog. The
 * constructor lays out client area, status bar and button row; descendants fill the client area
 * and override the hooks that Execute calls in a fixed order. The two free functions give other
 * forms the same font and the same pair of buttons.
 */
#include "framework/controls/E_OkCancelDlg.h"

#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

// Without an owner the window active at that moment becomes the parent; if there is none either,
// the form has no parent.
TEOkCancelDlg::TEOkCancelDlg(QWidget *AOwner) : TForm(AOwner ? AOwner : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("EOkCancelDlg"));
  UseDialogFont(this);
  resize(544, 326);
  SetPosition(poScreenCenter);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FClient = new QWidget(this);
  FClient->setObjectName(QStringLiteral("pnlClient"));
  FClientLayout = new QVBoxLayout(FClient);
  Layout->addWidget(FClient, 1);
  FStatusBar = new QStatusBar(this);
  FStatusBar->setObjectName(QStringLiteral("StatusBar"));
  FStatusBar->setSizeGripEnabled(false);
  FStatusBar->hide();
  Layout->addWidget(FStatusBar);
  FButtons = new QWidget(this);
  FButtons->setObjectName(QStringLiteral("pnlButtons"));
  FButtons->setFixedHeight(38);
  auto *Row = new QHBoxLayout(FButtons);
  Row->setContentsMargins(8, 6, 8, 6);
  FHelp = new TButton(QStringLiteral("Pomoc"), FButtons);
  FHelp->setObjectName(QStringLiteral("btHelp"));
  FHelp->hide();
  FOK = new TButton(QStringLiteral("OK"), FButtons);
  FOK->setObjectName(QStringLiteral("btOK"));
  FOK->SetModalResult(mrOk);
  FOK->setDefault(true);
  FCancel = new TButton(QStringLiteral("Anuluj"), FButtons);
  FCancel->setObjectName(QStringLiteral("btCancel"));
  FCancel->SetModalResult(mrCancel);
  FCancel->setAutoDefault(false);
  Row->addWidget(FHelp);
  Row->addStretch(1);
  Row->addWidget(FOK);
  Row->addWidget(FCancel);
  Layout->addWidget(FButtons);
}

// AfterExecute and CancelResult also run when CanExecute refuses, so an override must not count on
// the window having been shown. After mrOk with ApplyResult answering false, R turns false,
// CancelResult follows and the caller gets false.
bool TEOkCancelDlg::Execute() {
  bool R = CanExecute();
  if (R)
    R = ShowModalForm(*this) == mrOk;
  AfterExecute();
  if (R)
    R = ApplyResult();
  if (!R)
    CancelResult();
  return R;
}

void UseDialogFont(QWidget *Form, const QString &Family) {
  QFont F(Family);
  F.setPointSize(8);
  Form->setFont(F);
}

// Row should already sit in a widget's layout: before that parentWidget gives null and the buttons
// start without a parent.
TOkCancelButtons AddOkCancelButtons(QBoxLayout *Row, const QString &OkCaption, const QString &CancelCaption) {
  QWidget *Parent = Row->parentWidget();
  auto *OK = new TButton(OkCaption, Parent);
  OK->setObjectName(QStringLiteral("btOK"));
  OK->SetModalResult(mrOk);
  OK->setDefault(true);
  auto *Cancel = new TButton(CancelCaption, Parent);
  Cancel->setObjectName(QStringLiteral("btCancel"));
  Cancel->SetModalResult(mrCancel);
  Cancel->setAutoDefault(false);
  Row->addWidget(OK);
  Row->addWidget(Cancel);
  return {OK, Cancel};
}
