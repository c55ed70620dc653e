// The data grid's images, painted at run time under their resource names: the
// indicator images (current record, edit, insert, selected, selected and current) and
// the title's sort markers. Each is drawn on a transparent background (the platform's
// masks: white for the indicators, magenta for the markers).

#include "framework/controls/JDBGridEH.h"

#include "platform/gui/BitmapResource.h"

#include <QPainter>
#include <QPainterPath>
#include <chrono>

namespace {

constexpr int IndicatorSize = 10;
constexpr int MarkerWidth = 12;
constexpr int MarkerHeight = 8;

// The pixel content of a new QPixmap is undefined, so the transparent fill has to come before the
// first drawing.
QPixmap Blank(int W, int H) {
  QPixmap P(W, H);
  P.fill(Qt::transparent);
  return P;
}

// Fills the closed path without an outline. The smoothness of the slanted sides depends on the
// render hint the caller has set on the painter.
void Triangle(QPainter &P, QPointF A, QPointF B, QPointF C, const QColor &Fill) {
  QPainterPath Path;
  Path.moveTo(A);
  Path.lineTo(B);
  Path.lineTo(C);
  Path.closeSubpath();
  P.fillPath(Path, Fill);
}

void Arrow(QPainter &P) { Triangle(P, {2, 1}, {7, 5}, {2, 9}, Qt::black); }

void Dot(QPainter &P, int X) {
  P.setBrush(Qt::black);
  P.setPen(Qt::NoPen);
  P.drawEllipse(QRectF(X, 3, 4, 4));
}

QPixmap ArrowImage() {
  QPixmap Pix = Blank(IndicatorSize, IndicatorSize);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  Arrow(P);
  return Pix;
}

// Whole-pixel rectangles, so antialiasing stays off: the stem covers columns 4 and 5 in rows 1 to
// 8, the two bars rows 0 and 9.
QPixmap EditImage() {
  QPixmap Pix = Blank(IndicatorSize, IndicatorSize);
  QPainter P(&Pix);
  // The edit mark: an I-beam.
  P.fillRect(QRect(4, 1, 2, 8), Qt::black);
  P.fillRect(QRect(2, 0, 6, 1), Qt::black);
  P.fillRect(QRect(2, 9, 6, 1), Qt::black);
  return Pix;
}

QPixmap InsertImage() {
  QPixmap Pix = Blank(IndicatorSize, IndicatorSize);
  QPainter P(&Pix);
  // The insert mark: an asterisk.
  P.fillRect(QRect(4, 1, 2, 8), Qt::black);
  P.fillRect(QRect(1, 4, 8, 2), Qt::black);
  // The two bars are drawn before antialiasing is switched on; only the diagonals need it.
  P.setPen(QPen(Qt::black, 1.5));
  P.setRenderHint(QPainter::Antialiasing);
  P.drawLine(QPointF(2, 2), QPointF(8, 8));
  P.drawLine(QPointF(8, 2), QPointF(2, 8));
  return Pix;
}

QPixmap MultiDotImage() {
  QPixmap Pix = Blank(IndicatorSize, IndicatorSize);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  Dot(P, 3);
  return Pix;
}

QPixmap MultiArrowImage() {
  QPixmap Pix = Blank(IndicatorSize, IndicatorSize);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  // Arrow's triangle moved 2 pixels to the right (2 to 4, 7 to 9), which leaves columns 0 to 3 for
  // the dot.
  Triangle(P, {4, 1}, {9, 5}, {4, 9}, Qt::black);
  Dot(P, 0);
  return Pix;
}

// The tip is at y = 7 when Down is true and at y = 1 otherwise; the base takes the opposite edge.
QPixmap MarkerImage(bool Down) {
  QPixmap Pix = Blank(MarkerWidth, MarkerHeight);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  const QColor Fill(128, 128, 128);
  if (Down)
    Triangle(P, {1, 1}, {11, 1}, {6, 7}, Fill);
  else
    Triangle(P, {1, 7}, {11, 7}, {6, 1}, Fill);
  return Pix;
}

// These two give MarkerImage the parameterless form in which the painters are registered.
QPixmap SortDownImage() { return MarkerImage(true); }
QPixmap SortUpImage() { return MarkerImage(false); }

// A static inside the function is created at the first call, so the source can be used whatever
// the order in which other units are initialised.
std::function<int64_t()> &TickSource() {
  static std::function<int64_t()> Source;
  return Source;
}

} // namespace

// The initialiser of the static runs once, so repeated calls register nothing again.
void RegisterDBGridEHBitmaps() {
  static const bool Done = [] {
    RegisterBitmapResource(QStringLiteral("DBGARROWEH"), ArrowImage);
    RegisterBitmapResource(QStringLiteral("DBEDITEH"), EditImage);
    RegisterBitmapResource(QStringLiteral("DBINSERTEH"), InsertImage);
    RegisterBitmapResource(QStringLiteral("DBMULTIDOTEH"), MultiDotImage);
    RegisterBitmapResource(QStringLiteral("DBMULTIARROWEH"), MultiArrowImage);
    RegisterBitmapResource(QStringLiteral("DBSMDOWNEH"), SortDownImage);
    RegisterBitmapResource(QStringLiteral("DBSMUPEH"), SortUpImage);
    return true;
  }();
  (void)Done;
}

// Returns the source that was set before, so that a caller can put it back; an empty function
// brings back the clock.
std::function<int64_t()> SetDBGridEHTickSource(std::function<int64_t()> Source) {
  return std::exchange(TickSource(), std::move(Source));
}

int64_t DBGridEHTicks() {
  if (TickSource())
    return TickSource()();
  using namespace std::chrono;
  // The steady clock does not jump when the system time is changed. Its starting point is
  // arbitrary: only differences between two values mean something.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
