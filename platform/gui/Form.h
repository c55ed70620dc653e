#pragma once
// A form shown modally with a modal result. ShowModal runs the dialog's event
// loop until a modal result other than mrNone is set, by a TButton with a
// ModalResult, by SetModalResult, or as mrCancel when the window is closed or
// Escape is pressed. Posted window messages reach HandleMessage.

#include "platform/classes/Messages.h"
#include "platform/gui/ModalResult.h"

#include <QDialog>

class TForm : public QDialog {
  Q_OBJECT

public:
  explicit TForm(QWidget *Owner = nullptr);

  virtual TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  // A value other than mrNone ends a running ShowModal with that value.
  virtual void SetModalResult(TModalResult Value);
  bool InModalLoop() const { return FInModalLoop; }

  // QDialog's accept/reject (Enter on a default button, Escape, closing the
  // window) become mrOk/mrCancel.
  void accept() override;
  void reject() override;
  // Hides the form with Result as its modal result, as QDialog does.
  void done(int Result) override;

protected:
  bool event(QEvent *Event) override;
  // A message posted with PostMessage; the default does nothing.
  virtual void HandleMessage(TMessage &Message);
  // Stores the result without ending the modal loop.
  void StoreModalResult(TModalResult Value) { FModalResult = Value; }

private:
  TModalResult FModalResult = mrNone;
  bool FInModalLoop = false;
};
