/*
 * Parses the mask when it changes and passes the resulting InputMask to QLineEdit's setInputMask.
 */
#include "platform/gui/MaskEdit.h"

TCustomMaskEdit::TCustomMaskEdit(QWidget *Parent) : QLineEdit(Parent) {}

void TCustomMaskEdit::SetEditMask(const QString &Value) {
  if (Value == FEditMask)
    return;
  FEditMask = Value;
  FMask = TEditMask::Parse(Value);
  setInputMask(FMask.InputMask);
}
