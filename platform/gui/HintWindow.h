#pragma once
// A borderless window shown at a point of the screen without taking the focus, in
// the hint colour (clInfoBk unless set otherwise). Its contents are child widgets of
// the caller's; it is destroyed with its owner.

#include "platform/gui/Color.h"

#include <QWidget>

class THintWindow : public QWidget {
  Q_OBJECT

public:
  explicit THintWindow(QWidget *AOwner = nullptr);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Places the window with its top left corner at ScreenPos, sizes it and shows it.
  void ActivateAt(const QPoint &ScreenPos, int Width, int Height);

private:
  TColor FColor = clInfoBk;
};
