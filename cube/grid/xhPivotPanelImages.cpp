// The pictures of the pivot panels: the glyphs of the dimension buttons by area and
// filter, and the three toolbar buttons (16 x 16), drawn at run time.

#include "cube/grid/xhPivotPanel.h"

#include "platform/gui/BitmapResource.h"

#include <QPainter>

namespace {

const QColor PpInk(0x20, 0x20, 0x20);
const QColor PpActive(0x30, 0x60, 0xc0);
const QColor PpInactive(0x90, 0x90, 0x90);
const QColor PpFilter(0xd0, 0x70, 0x10);

QPixmap PpBlank() {
  QPixmap Image(16, 16);
  Image.fill(Qt::transparent);
  return Image;
}

// A small table of members (three rows of cells) in the area's colour, with a funnel
// in the lower right corner when some members are hidden.
QPixmap PpDimGlyph(const QColor &Ink, bool Filtered) {
  QPixmap Image = PpBlank();
  QPainter P(&Image);
  for (int Row = 0; Row < 3; ++Row)
    P.fillRect(2, 2 + Row * 4, Filtered ? 8 : 12, 3, Ink);
  if (Filtered) {
    P.setPen(Qt::NoPen);
    P.setBrush(PpFilter);
    P.drawPolygon(QPolygon({QPoint(8, 7), QPoint(16, 7), QPoint(13, 11), QPoint(13, 15), QPoint(11, 15),
                            QPoint(11, 11)}));
  }
  return Image;
}

QPixmap PpDimActive() { return PpDimGlyph(PpActive, false); }
QPixmap PpDimDrill() { return PpDimGlyph(PpActive, true); }
QPixmap PpDimInactive() { return PpDimGlyph(PpInactive, false); }
QPixmap PpDimInDrill() { return PpDimGlyph(PpInactive, true); }

// A grid of cells: the dimension map.
QPixmap PpGridTool() {
  QPixmap Image = PpBlank();
  QPainter P(&Image);
  P.fillRect(2, 2, 12, 12, Qt::white);
  P.setPen(PpInk);
  P.drawRect(2, 2, 11, 11);
  for (int I = 1; I < 3; ++I) {
    P.drawLine(2 + I * 4, 2, 2 + I * 4, 13);
    P.drawLine(2, 2 + I * 4, 13, 2 + I * 4);
  }
  P.fillRect(3, 3, 3, 3, PpActive);
  return Image;
}

// A sum sign: the summaries.
QPixmap PpSumTool() {
  QPixmap Image = PpBlank();
  QPainter P(&Image);
  P.setPen(QPen(PpInk, 2));
  P.drawPolyline(QPolygon({QPoint(12, 3), QPoint(4, 3), QPoint(9, 8), QPoint(4, 13), QPoint(12, 13)}));
  return Image;
}

// Three dots one above the other: more (the pivot states).
QPixmap PpMoreIcons() {
  QPixmap Image = PpBlank();
  QPainter P(&Image);
  for (int I = 0; I < 3; ++I)
    P.fillRect(5, 3 + I * 4, 3, 3, PpInk);
  return Image;
}

} // namespace

void RegisterPivotPanelBitmaps() {
  static const bool Registered = [] {
    const std::pair<const char *, TBitmapPainter> Bitmaps[] = {
        {"DIMACTIVE", PpDimActive}, {"DIMDRILL", PpDimDrill}, {"DIMINACTIVE", PpDimInactive},
        {"DIMINDRILL", PpDimInDrill}, {"GRIDTOOL", PpGridTool}, {"SUMTOOL", PpSumTool},
        {"MOREICONS", PpMoreIcons},
    };
    for (const auto &[Name, Painter] : Bitmaps)
      RegisterBitmapResource(QString::fromLatin1(Name), Painter);
    return true;
  }();
  Q_UNUSED(Registered);
}
