#pragma once
// Lines drawn over a control while the user drags something (a column edge, a row
// being moved): a transparent child that covers the control and inverts the pixels
// of its line, so the line shows on any background and goes without a trace.

#include "platform/rtl/Rect.h"

#include <QWidget>

class TLineOverlay : public QWidget {
  Q_OBJECT

public:
  explicit TLineOverlay(QWidget *Control);

  // Shows one line: the rectangle it covers and whether it is dotted (every other pixel).
  void ShowLine(const TRect &Line, bool Dotted);
  void HideLine();
  bool LineShown() const { return FShown; }
  const TRect &Line() const { return FLine; }

protected:
  void paintEvent(QPaintEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  TRect FLine;
  bool FDotted = false;
  bool FShown = false;
};
