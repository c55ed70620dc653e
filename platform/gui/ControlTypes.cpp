/*
 * Translates Qt's input state into the platform's shift flags and typed characters.
 */
#include "platform/gui/ControlTypes.h"

#include <QKeyEvent>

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

// Qt's own text wins; the switch is reached only when that text is empty, and a key outside the
// four listed then yields an empty string.
QString TypedText(const QKeyEvent &Event) {
  if (!Event.text().isEmpty())
    return Event.text();
  switch (Event.key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return QStringLiteral("\r");
  case Qt::Key_Escape:
    return QString(QChar(0x1B));
  case Qt::Key_Backspace:
    return QString(QChar(0x08));
  default:
    return {};
  }
}
