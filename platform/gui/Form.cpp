/*
 * Runs a dialog modally, keeps its result in FModalResult and places the window when it is shown.
 * ShowModal resets the result and waits in exec; accept and reject go through SetModalResult,
 * which ends that wait. Showing passes through setVisible, which positions a form that was hidden.
 */
#include "platform/gui/Form.h"

#include <QApplication>
#include <QScreen>

TForm::TForm(QWidget *Owner) : QDialog(Owner) {}

TModalResult TForm::ShowModal() {
  FModalResult = mrNone;
  FInModalLoop = true;
  // The destructor clears the flag even when exec is left by an exception.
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

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  Qt::WindowFlags Flags;
  switch (Value) {
  case bsNone: Flags = Qt::Dialog | Qt::FramelessWindowHint; break;
  case bsToolWindow:
  case bsSizeToolWin: Flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
  case bsDialog: Flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint; break;
  default: Flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; break;
  }
  // Qt hides a visible window when its flags change, so a form on screen must be shown again
  // afterwards.
  setWindowFlags(Flags);
  setSizeGripEnabled(Value == bsSizeable || Value == bsSizeToolWin);
}

void TForm::ApplyPosition() {
  QRect Around;
  switch (FPosition) {
  case poMainFormCenter:
  case poOwnerFormCenter: {
    QWidget *Owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (Owner && Owner != this && Owner->isVisible())
      Around = Owner->frameGeometry();
  }
    [[fallthrough]];
  case poScreenCenter:
  case poDesktopCenter:
    if (Around.isNull()) {
      QScreen *Screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
      if (Screen)
        Around = Screen->availableGeometry();
    }
    break;
  default: return;
  }
  if (Around.isNull())
    return;
  // The centring needs the final size, so a form never given one is fitted to its contents first.
  if (!testAttribute(Qt::WA_Resized))
    adjustSize();
  // Around centred on (500, 400) puts a 300 by 200 form at (350, 300).
  move(Around.center() - QPoint(width() / 2, height() / 2));
}

void TForm::setVisible(bool Visible) {
  if (Visible && !isVisible())
    ApplyPosition();
  QDialog::setVisible(Visible);
}
