#pragma once
// The SQL monitor window: an "Active" check box and a memo; its timer stays off and it
// shows nothing of its own.

#include "framework/controls/E_OkCancelDlg.h"

class QCheckBox;
class QPlainTextEdit;
class QTimer;

class TEShowSQLMonitor : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEShowSQLMonitor(QWidget *AOwner = nullptr);

  QCheckBox *cbActive;
  QPlainTextEdit *Memo;
  QTimer *Timer;
};
