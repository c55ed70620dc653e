#include "platform/gui/Form.h"

TForm::TForm(QWidget *Owner) : QDialog(Owner) {}

TModalResult TForm::ShowModal() {
  FModalResult = mrNone;
  FInModalLoop = true;
  struct TLeave {
    bool &Flag;
    ~TLeave() { Flag = false; }
  } Leave{FInModalLoop};
  exec();
  return FModalResult;
}

void TForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (Value != mrNone && FInModalLoop)
    QDialog::done(Value);
}

void TForm::accept() { SetModalResult(mrOk); }

void TForm::reject() { SetModalResult(mrCancel); }

void TForm::done(int Result) {
  FModalResult = static_cast<TModalResult>(Result);
  QDialog::done(Result);
}

bool TForm::event(QEvent *Event) {
  if (Event->type() == TMessageEvent::EventType()) {
    HandleMessage(static_cast<TMessageEvent *>(Event)->Message());
    return true;
  }
  return QDialog::event(Event);
}

void TForm::HandleMessage(TMessage &) {}
