// The pictures of the cube grid: the buttons and sort markers of member labels (15 x 15)
// and the icons of captions (16 x 16), drawn at run time and registered by name.

#include "cube/grid/xhInternalGridCube.h"

#include "cube/engine/gui/xhFormulaForm.h"
#include "platform/gui/BitmapResource.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor ImgFrame(0x80, 0x80, 0x80);
const QColor ImgInk(0x20, 0x20, 0x20);
const QColor ImgBlue(0x30, 0x60, 0xc0);
const QColor ImgGreen(0x30, 0x80, 0x30);
const QColor ImgOrange(0xd0, 0x80, 0x20);

QPixmap Blank(int Size) {
  QPixmap Image(Size, Size);
  Image.fill(Qt::transparent);
  return Image;
}

// A 15 x 15 button face: a framed light box with a minus (opened) or a plus (closed).
// Hierarchy buttons add a branch mark, group buttons a tinted face.
QPixmap ButtonFace(bool Opened, const QColor &Ink, const QColor &Face, bool Branch) {
  QPixmap Image = Blank(15);
  QPainter P(&Image);
  P.fillRect(2, 2, 11, 11, Face);
  P.setPen(ImgFrame);
  P.drawRect(2, 2, 10, 10);
  P.fillRect(4, 7, 7, 1, Ink);
  if (!Opened)
    P.fillRect(7, 4, 1, 7, Ink);
  if (Branch) {
    P.fillRect(0, 7, 2, 1, Ink);
    P.fillRect(13, 7, 2, 1, Ink);
  }
  return Image;
}

QPixmap ValueOpen() { return ButtonFace(true, ImgInk, Qt::white, false); }
QPixmap ValueClose() { return ButtonFace(false, ImgInk, Qt::white, false); }
QPixmap HierValueOpen() { return ButtonFace(true, ImgBlue, Qt::white, true); }
QPixmap HierValueClose() { return ButtonFace(false, ImgBlue, Qt::white, true); }
QPixmap GroupValueOpen() { return ButtonFace(true, ImgGreen, QColor(0xe8, 0xf4, 0xe0), true); }
QPixmap GroupValueClose() { return ButtonFace(false, ImgGreen, QColor(0xe8, 0xf4, 0xe0), true); }

// A solid triangle pointing down (descending) or up (ascending).
QPixmap SortMark(bool Down) {
  QPixmap Image = Blank(15);
  QPainter P(&Image);
  for (int I = 0; I < 5; ++I) {
    const int Y = Down ? 5 + I : 9 - I;
    P.fillRect(3 + I, Y, 9 - 2 * I, 1, ImgInk);
  }
  return Image;
}

// A small cube: its front face and the top and side in lighter and darker tints.
void DrawCube(QPainter &P, int X, int Y, int S, const QColor &Color) {
  const int D = S / 3;
  P.setPen(Qt::NoPen);
  P.setBrush(Color.lighter(140));
  P.drawPolygon(QPolygon({QPoint(X, Y + D), QPoint(X + D, Y), QPoint(X + S, Y), QPoint(X + S - D, Y + D)}));
  P.setBrush(Color.darker(130));
  P.drawPolygon(QPolygon({QPoint(X + S - D, Y + D), QPoint(X + S, Y), QPoint(X + S, Y + S - D), QPoint(X + S - D, Y + S)}));
  P.fillRect(X, Y + D, S - D, S - D, Color);
}

QPixmap SortingDown() { return SortMark(true); }
QPixmap SortingUp() { return SortMark(false); }

QPixmap DimensionIcon() {
  QPixmap Image = Blank(15);
  QPainter P(&Image);
  DrawCube(P, 1, 2, 12, ImgOrange);
  return Image;
}

QPixmap DimActive() {
  QPixmap Image = Blank(16);
  QPainter P(&Image);
  DrawCube(P, 1, 1, 14, ImgBlue);
  return Image;
}

// The direction of a display variant: along the row (an arrow to the right under the
// picture) or along the column (an arrow down at its right).
void DrawDirection(QPainter &P, bool ByRow) {
  if (ByRow) {
    P.fillRect(1, 14, 11, 1, ImgInk);
    P.fillRect(11, 13, 1, 3, ImgInk);
    P.fillRect(12, 14, 2, 1, ImgInk);
  } else {
    P.fillRect(14, 1, 1, 11, ImgInk);
    P.fillRect(13, 11, 3, 1, ImgInk);
    P.fillRect(14, 12, 1, 2, ImgInk);
  }
}

// A display variant's icon: its picture and the arrow of its direction.
QPixmap VariantIcon(void (*Picture)(QPainter &), bool ByRow) {
  QPixmap Image = Blank(16);
  QPainter P(&Image);
  Picture(P);
  DrawDirection(P, ByRow);
  return Image;
}

// Ranks: bars from the highest down.
void RankPicture(QPainter &P) {
  P.fillRect(1, 3, 3, 9, ImgBlue);
  P.fillRect(5, 6, 3, 6, ImgBlue);
  P.fillRect(9, 9, 3, 3, ImgBlue);
}

// A percent sign.
void PercentPicture(QPainter &P) {
  P.fillRect(1, 1, 3, 3, ImgGreen);
  P.fillRect(8, 8, 3, 3, ImgGreen);
  for (int I = 0; I < 9; ++I)
    P.fillRect(10 - I, 1 + I, 1, 2, ImgGreen);
}

// A bar beside the one before it.
void ComparePicture(QPainter &P) {
  P.fillRect(1, 6, 4, 6, ImgFrame);
  P.fillRect(7, 2, 4, 10, ImgOrange);
  P.fillRect(7, 2, 4, 1, ImgInk);
}

// Rising steps.
void CumulatePicture(QPainter &P) {
  P.fillRect(1, 9, 4, 3, ImgGreen);
  P.fillRect(4, 5, 4, 7, ImgGreen);
  P.fillRect(8, 1, 4, 11, ImgGreen);
}

QPixmap RankByRow() { return VariantIcon(RankPicture, true); }
QPixmap RankByCol() { return VariantIcon(RankPicture, false); }
QPixmap PercByRow() { return VariantIcon(PercentPicture, true); }
QPixmap PercByCol() { return VariantIcon(PercentPicture, false); }
QPixmap CompareByRow() { return VariantIcon(ComparePicture, true); }
QPixmap CompareByCol() { return VariantIcon(ComparePicture, false); }
QPixmap CumulatRow() { return VariantIcon(CumulatePicture, true); }
QPixmap CumulatCol() { return VariantIcon(CumulatePicture, false); }

QPixmap Calculator() {
  QPixmap Image = Blank(16);
  QPainter P(&Image);
  P.fillRect(3, 1, 10, 14, ImgFrame);
  P.fillRect(4, 2, 8, 3, QColor(0xe0, 0xf0, 0xe0));
  for (int Row = 0; Row < 3; ++Row)
    for (int Col = 0; Col < 3; ++Col)
      P.fillRect(4 + Col * 3, 6 + Row * 3, 2, 2, Qt::white);
  return Image;
}

const char *const LabelImageNames[] = {"xhValueOpen",      "xhValueClose",  "xhHierValueOpen",
                                       "xhHierValueClose", "xhSortingDown", "xhSortingUp",
                                       "xhDimensionIcon",  "xhGroupValueOpen", "xhGroupValueClose"};
const char *const CaptionImageNames[] = {"AGGREGATIONS",   "SUB_RANKBYROW",    "SUB_RANKBYCOL",
                                         "SUB_PERCBYROW",  "SUB_PERCBYCOL",    "SUB_COMPAREBYROW",
                                         "SUB_COMPAREBYCOL", "SUB_CUMULATROW", "SUB_CUMULATCOL",
                                         "CALCULATOR",     "SUMMARIES",        "AGGREGATIONS",
                                         "DIMACTIVE"};

void RegisterGridBitmaps() {
  static const bool Registered = [] {
    const std::pair<const char *, TBitmapPainter> Painters[] = {
        {"xhValueOpen", ValueOpen},         {"xhValueClose", ValueClose},
        {"xhHierValueOpen", HierValueOpen}, {"xhHierValueClose", HierValueClose},
        {"xhSortingDown", SortingDown},     {"xhSortingUp", SortingUp},
        {"xhDimensionIcon", DimensionIcon}, {"xhGroupValueOpen", GroupValueOpen},
        {"xhGroupValueClose", GroupValueClose}, {"SUB_RANKBYROW", RankByRow},
        {"SUB_RANKBYCOL", RankByCol},       {"SUB_PERCBYROW", PercByRow},
        {"SUB_PERCBYCOL", PercByCol},       {"SUB_COMPAREBYROW", CompareByRow},
        {"SUB_COMPAREBYCOL", CompareByCol}, {"SUB_CUMULATROW", CumulatRow},
        {"SUB_CUMULATCOL", CumulatCol},     {"CALCULATOR", Calculator},
        {"DIMACTIVE", DimActive},
    };
    for (const auto &[Name, Painter] : Painters)
      RegisterBitmapResource(QString::fromLatin1(Name), Painter);
    RegisterFormulaBitmaps();
    return true;
  }();
  Q_UNUSED(Registered);
}

} // namespace

void LoadInternalGridImages(TImageList &LabelImages, TImageList &CaptionImages) {
  RegisterGridBitmaps();
  LabelImages.Clear();
  for (const char *Name : LabelImageNames)
    LabelImages.Add(LoadBitmapResource(QString::fromLatin1(Name)));
  CaptionImages.Clear();
  for (const char *Name : CaptionImageNames)
    CaptionImages.Add(LoadBitmapResource(QString::fromLatin1(Name)));
}
