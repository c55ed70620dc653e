#pragma once
// A form shown modally with a modal result. ShowModal runs the dialog's event
// loop until a modal result other than mrNone is set, by a TButton with a
// ModalResult, by SetModalResult, or as mrCancel when the window is closed or
// Escape is pressed. Posted window messages reach HandleMessage.

#include "platform/classes/Messages.h"
#include "platform/gui/ModalResult.h"

#include <QDialog>

// Where a form appears when shown: where it was put (poDesigned), centred on
// the screen, or centred on its owner's window (the active window when it has
// no owner; the screen when there is none).
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
// The window frame: none, fixed, sizeable, a fixed dialog, or a tool window
// (small caption, no taskbar entry), fixed or sizeable.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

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

  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  // Places the form by Position (called when it is shown).
  void ApplyPosition();
  void setVisible(bool Visible) override;

protected:
  bool event(QEvent *Event) override;
  // A message posted with PostMessage; the default does nothing.
  virtual void HandleMessage(TMessage &Message);
  // Stores the result without ending the modal loop.
  void StoreModalResult(TModalResult Value) { FModalResult = Value; }

private:
  TModalResult FModalResult = mrNone;
  bool FInModalLoop = false;
  TPosition FPosition = poDesigned;
  TFormBorderStyle FBorderStyle = bsSizeable;
};
