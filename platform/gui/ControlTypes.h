#pragma once
// The vocabulary of input on controls: shift state with mouse buttons, mouse
// buttons, key codes, cursors and the event types built from them.
//
// Keys are Qt::Key values ("var Key": a handler sets it to 0 to consume it); typed
// characters are QChars (0 consumes) with the platform's control characters for Enter
// ("\r"), Escape (0x1B), Backspace (0x08) and Tab ("\t").

#include "platform/classes/Object.h"

#include <QChar>
#include <QString>
#include <QFlags>
#include <cstdint>

enum TShiftStateFlag : unsigned {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

using TKey = int;

enum TCursor : uint8_t { crDefault, crArrow, crHSplit, crVSplit, crDrag, crHandPoint, crHourGlass, crIBeam };

using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject *Sender, TKey &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);

class QKeyEvent;
// The characters a key event types; the platform's control characters for Enter, Escape
// and Backspace where Qt gives no text.
QString TypedText(const QKeyEvent &Event);
