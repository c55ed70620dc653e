/*
 * Sets up a focusless tool-tip window whose palette follows its colour, and shows it on request.
 */
#include "platform/gui/HintWindow.h"

#include <QPalette>

THintWindow::THintWindow(QWidget *AOwner) : QWidget(AOwner, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  SetColor(clInfoBk);
}

void THintWindow::SetColor(TColor Value) {
  FColor = Value;
  QPalette P = palette();
  P.setColor(QPalette::Window, ColorToQColor(Value));
  // Base goes along with Window, since child edits and views paint their background from it.
  P.setColor(QPalette::Base, ColorToQColor(Value));
  setPalette(P);
}

void THintWindow::ActivateAt(const QPoint &ScreenPos, int Width, int Height) {
  setGeometry(ScreenPos.x(), ScreenPos.y(), Width, Height);
  show();
  raise();
}
