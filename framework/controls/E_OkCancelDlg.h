#pragma once
// The base of the framework's OK/Cancel dialogs: a client area over a hidden status bar
// and a bottom box (height 38) with a hidden "Pomoc" on the left and "OK" (default,
// result 1) and "Anuluj" (Escape, result 2) on the right. Execute runs the modal loop
// through the modal runner between the descendants' hooks.

#include "platform/gui/Form.h"

class QStatusBar;
class QBoxLayout;
class QVBoxLayout;
class TButton;

class TEOkCancelDlg : public TForm {
  Q_OBJECT

public:
  explicit TEOkCancelDlg(QWidget *AOwner = nullptr);

  // May the dialog be shown at all (False: Execute answers False without a window).
  virtual bool CanExecute() { return true; }
  // After the modal loop, whatever its result.
  virtual void AfterExecute() {}
  // After OK: False turns the answer into a cancel.
  virtual bool ApplyResult() { return true; }
  // After a cancel (its answer is ignored).
  virtual bool CancelResult() { return true; }
  // CanExecute, the modal loop, AfterExecute, then ApplyResult on OK or CancelResult.
  virtual bool Execute();

  QWidget *ClientArea() const { return FClient; }
  QVBoxLayout *ClientLayout() const { return FClientLayout; }
  QWidget *pnlButtons() const { return FButtons; }
  TButton *btOK() const { return FOK; }
  TButton *btCancel() const { return FCancel; }
  TButton *btHelp() const { return FHelp; }
  QStatusBar *StatusBar() const { return FStatusBar; }

private:
  QWidget *FClient;
  QVBoxLayout *FClientLayout;
  QWidget *FButtons;
  TButton *FOK, *FCancel, *FHelp;
  QStatusBar *FStatusBar;
};

// The dialogs' font: Tahoma 8 points unless a form says otherwise.
void UseDialogFont(QWidget *Form, const QString &Family = QStringLiteral("Tahoma"));
// An "OK" (default, result 1) and an Escape button (result 2) with these captions, added
// to Row's end.
struct TOkCancelButtons {
  TButton *OK;
  TButton *Cancel;
};
TOkCancelButtons AddOkCancelButtons(QBoxLayout *Row, const QString &OkCaption = QStringLiteral("OK"),
                                    const QString &CancelCaption = QStringLiteral("Anuluj"));
