/*
 * Inverts one rectangle of the parent through a child widget that lets the mouse through. ShowLine
 * and HideLine set the state and request repaints; paintEvent draws from it. The event filter
 * keeps the overlay as large as the parent.
 */
#include "platform/gui/LineOverlay.h"

#include <QEvent>
#include <QPainter>

TLineOverlay::TLineOverlay(QWidget *Control) : QWidget(Control) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(Control->rect());
  Control->installEventFilter(this);
  hide();
}

void TLineOverlay::ShowLine(const TRect &Line, bool Dotted) {
  // Requested before FLine changes, so the old place is repainted without the line.
  if (FShown)
    update(FLine.ToQRect());
  FLine = Line;
  FDotted = Dotted;
  FShown = true;
  setGeometry(parentWidget()->rect());
  show();
  raise();
  update(FLine.ToQRect());
}

void TLineOverlay::HideLine() {
  if (!FShown)
    return;
  FShown = false;
  update(FLine.ToQRect());
  hide();
}

void TLineOverlay::paintEvent(QPaintEvent *) {
  if (!FShown)
    return;
  QPainter P(this);
  P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // XOR with white flips each channel: 0x20 becomes 0xDF.
  const QColor White(Qt::white);
  for (int Y = FLine.Top; Y < FLine.Bottom; ++Y) {
    if (!FDotted) {
      P.fillRect(FLine.Left, Y, FLine.Width(), 1, White);
      continue;
    }
    for (int X = FLine.Left; X < FLine.Right; ++X)
      if ((X + Y) % 2 == 0)
        P.fillRect(X, Y, 1, 1, White);
  }
}

bool TLineOverlay::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == parentWidget() && Event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(Watched, Event);
}
