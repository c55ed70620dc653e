#pragma once
// Driving the calculator edit by real clicks and keys.

#include "GuiTestSupport.h"

#include "platform/gui/CalcEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>

namespace GuiTest {

// Clicks the editor's drop-down button (the tool button the line edit made for it).
inline void ClickDropDown(TCalcEdit *Edit) {
  for (QToolButton *B : Edit->findChildren<QToolButton *>())
    if (B->defaultAction() == Edit->DropDownButton()) {
      ASSERT_TRUE(B->isVisible());
      Click(B, B->rect().center());
      return;
    }
  ADD_FAILURE() << "no drop-down button";
}

// Presses on Popup the key of every character of Keys ("0"-"9", ",", ".", "+", "-",
// "*", "/", "=", "C").
inline void TypeOnCalc(QWidget *Popup, const QString &Keys) {
  for (QChar C : Keys) {
    int K = 0;
    switch (C.unicode()) {
    case u'+': K = Qt::Key_Plus; break;
    case u'-': K = Qt::Key_Minus; break;
    case u'*': K = Qt::Key_Asterisk; break;
    case u'/': K = Qt::Key_Slash; break;
    case u'=': K = Qt::Key_Equal; break;
    case u',': K = Qt::Key_Comma; break;
    case u'.': K = Qt::Key_Period; break;
    case u'C': K = Qt::Key_C; break;
    default:
      ASSERT_TRUE(C.isDigit()) << C.toLatin1();
      K = Qt::Key_0 + (C.unicode() - u'0');
    }
    PressKey(Popup, K, Qt::NoModifier, QString(C));
  }
}

// Clicks the calculator's button of that object name.
inline void ClickCalc(QWidget *Popup, const char *Name) {
  auto *B = Popup->findChild<QAbstractButton *>(QLatin1String(Name));
  ASSERT_NE(B, nullptr) << Name;
  ASSERT_TRUE(B->isVisible()) << Name;
  Click(B, B->rect().center());
}

} // namespace GuiTest
