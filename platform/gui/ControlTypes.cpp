#include "platform/gui/ControlTypes.h"

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState S;
  if (Modifiers & Qt::ShiftModifier)
    S |= ssShift;
  if (Modifiers & Qt::AltModifier)
    S |= ssAlt;
  if (Modifiers & Qt::ControlModifier)
    S |= ssCtrl;
  if (Buttons & Qt::LeftButton)
    S |= ssLeft;
  if (Buttons & Qt::RightButton)
    S |= ssRight;
  if (Buttons & Qt::MiddleButton)
    S |= ssMiddle;
  return S;
}
