#pragma once
// A left-button drag as the window system delivers it: the press goes to the widget
// under the mouse, and the moves and the release go to that same widget (it holds
// the mouse) with their points in its coordinates, whatever lies under the mouse.

#include "platform/gui/GuiTestSupport.h"

namespace GuiTest {

inline void Press(QWidget *Target, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton,
                  Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QMouseEvent E = MouseEvent(QEvent::MouseButtonPress, Target, Pos, Button, Button, Modifiers);
  QApplication::sendEvent(Target, &E);
}

// A move of the held mouse to Pos of Over, delivered to Holder.
inline void MoveHeld(QWidget *Holder, QWidget *Over, QPoint Pos, Qt::MouseButtons Buttons = Qt::LeftButton) {
  const QPoint Local = Holder->mapFromGlobal(Over->mapToGlobal(Pos));
  QMouseEvent E = MouseEvent(QEvent::MouseMove, Holder, Local, Qt::NoButton, Buttons, Qt::NoModifier);
  QApplication::sendEvent(Holder, &E);
}

inline void ReleaseHeld(QWidget *Holder, QWidget *Over, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton,
                        Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  const QPoint Local = Holder->mapFromGlobal(Over->mapToGlobal(Pos));
  QMouseEvent E = MouseEvent(QEvent::MouseButtonRelease, Holder, Local, Button, Qt::NoButton, Modifiers);
  QApplication::sendEvent(Holder, &E);
}

// Press on Source at From, move in a few steps to To of Over, release there.
inline void Drag(QWidget *Source, QPoint From, QWidget *Over, QPoint To) {
  Press(Source, From);
  const QPoint Start = Over->mapFromGlobal(Source->mapToGlobal(From));
  for (int I = 1; I <= 4; ++I)
    MoveHeld(Source, Over, Start + (To - Start) * I / 4);
  ReleaseHeld(Source, Over, To);
}

} // namespace GuiTest
