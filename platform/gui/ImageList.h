#pragma once
// A list of equally sized images addressed by index, drawn by views next to
// their items (node images, state images).

#include <QPixmap>
#include <vector>

class QPainter;

class TImageList {
public:
  TImageList(int Width, int Height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }

  // Appends the image, scaled to the list's size when it differs; returns its index.
  int Add(const QPixmap &Image);
  void Clear() { FImages.clear(); }
  // The image at Index; a null pixmap for an index out of range.
  QPixmap Image(int Index) const;
  // Draws the image at Index with its top left corner at X, Y; nothing when out of range.
  void Draw(QPainter &Painter, int X, int Y, int Index) const;

private:
  int FWidth;
  int FHeight;
  std::vector<QPixmap> FImages;
};
