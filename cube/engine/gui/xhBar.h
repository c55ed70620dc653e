#pragma once
// The modal progress dialog a long operation runs in. ShowModal shows the
// dialog, which then starts Operation itself from a message it posts on its
// activation, so the operation runs inside the dialog's modal loop. The
// operation calls IncProgress per item: every 500 items the count is shown and
// pending input handled, and besides pending input is handled about ten times a
// second whatever the number of items (a timer marks it due), so Cancel (the
// button, Escape or closing the window) takes effect; IncProgress then returns -1
// and the operation is expected to raise. PollInput handles pending input at once
// (an operation waiting for a server calls it while it waits). The dialog always ends with mrCancel; the caller looks at Failed,
// ErrorText, the message of whatever ended the operation, and Error, the
// exception itself (to raise it again as it was).

#include "platform/gui/Form.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class TButton;

class THProgressDlg : public TForm {
  Q_OBJECT

public:
  using TOperation = std::function<void(THProgressDlg *Dialog)>;

  explicit THProgressDlg(QWidget *Owner = nullptr);

  // Runs the dialog; a dialog closed before its operation started reports
  // the user's cancel as failure.
  TModalResult ShowModal() override;
  // While the operation runs a modal result is only kept: the dialog closes when the operation ends.
  void SetModalResult(TModalResult Value) override;
  // Escape and closing the window are the Cancel button.
  void reject() override;

  // Counts one item; returns -1 once the user cancelled, else 0.
  int IncProgress();
  // Handles pending input now; whether the user cancelled.
  bool PollInput();
  void ResetProgress();

  const TOperation &Operation() const { return FOperation; }
  void SetOperation(TOperation Value) { FOperation = std::move(Value); }
  // Format of the progress line with the count as floating-point argument
  // ("Rows read: %.0n"); empty shows the bare number.
  const QString &FormatText() const { return FFormatText; }
  void SetFormatText(const QString &Value) { FFormatText = Value; }

  bool Cancelled() const { return FCancelled; }
  int Count() const { return FCount; }
  bool Running() const { return FRunning; }
  bool Finished() const { return FFinished; }
  // The operation ended with an exception (whose message may be empty) or never started.
  bool Failed() const { return FFailed; }
  const QString &ErrorText() const { return FErrorText; }
  // The exception that ended the operation, nil when none did.
  std::exception_ptr Error() const { return FError; }

  QLabel *ProgressText;
  TButton *CancelButton;
  QLabel *StatusText;

protected:
  bool event(QEvent *Event) override;
  void HandleMessage(TMessage &Message) override;

private:
  class TTicker;
  void CancelButtonClick();
  void RunOperation();
  void HandleInput();
  void Fail(const QString &Message);

  bool FCancelled = false;
  int FCount = 0;
  bool FRunning = false;
  bool FFinished = false;
  bool FFailed = false;
  QString FErrorText;
  std::exception_ptr FError;
  TOperation FOperation;
  QString FFormatText;
  int FStep = 0;
  // Set by the ticker while the operation runs: the next item handles input.
  std::atomic<bool> FInputDue{false};
};
