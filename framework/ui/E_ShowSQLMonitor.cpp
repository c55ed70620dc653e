/*
 * Lays out a dialog with a check box above a memo that takes all the spare height, and creates a
 * three-second timer owned by the dialog.
 */
#include "framework/ui/E_ShowSQLMonitor.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

TEShowSQLMonitor::TEShowSQLMonitor(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EShowSQLMonitor"));
  setWindowTitle(QStringLiteral("SQLMonitor"));
  resize(534, 388);
  cbActive = new QCheckBox(QStringLiteral("Active"), ClientArea());
  cbActive->setObjectName(QStringLiteral("cbActive"));
  auto *Panel = new QWidget(ClientArea());
  Panel->setObjectName(QStringLiteral("pnlMemo"));
  auto *PanelLayout = new QVBoxLayout(Panel);
  Memo = new QPlainTextEdit(Panel);
  Memo->setObjectName(QStringLiteral("Memo"));
  PanelLayout->addWidget(Memo);
  ClientLayout()->addWidget(cbActive);
  ClientLayout()->addWidget(Panel, 1);
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  // Setting the interval does not start a QTimer; it stays inactive until start() is called.
  Timer->setInterval(3000);
}
