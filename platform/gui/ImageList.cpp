#include "platform/gui/ImageList.h"

#include <QPainter>

TImageList::TImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}

int TImageList::Add(const QPixmap &Image) {
  if (Image.size() == QSize(FWidth, FHeight) || Image.isNull())
    FImages.push_back(Image);
  else
    FImages.push_back(Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return Count() - 1;
}

QPixmap TImageList::Image(int Index) const {
  if (Index < 0 || Index >= Count())
    return {};
  return FImages[static_cast<size_t>(Index)];
}

void TImageList::Draw(QPainter &Painter, int X, int Y, int Index) const {
  if (Index < 0 || Index >= Count())
    return;
  Painter.drawPixmap(X, Y, FImages[static_cast<size_t>(Index)]);
}
