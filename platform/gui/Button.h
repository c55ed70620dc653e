#pragma once
// A push button that, when clicked, gives its form the button's ModalResult
// before any other click handler runs (mrNone leaves the form open).

#include "platform/gui/ModalResult.h"

#include <QPushButton>

class TButton : public QPushButton {
  Q_OBJECT

public:
  explicit TButton(QWidget *Parent = nullptr);
  TButton(const QString &Caption, QWidget *Parent);

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }

private:
  void GiveModalResult();

  TModalResult FModalResult = mrNone;
};
