#pragma once
// A list of equally sized images addressed by index, drawn by views next to
// their items (node images, state images). Icons keep their alpha; bitmaps are
// masked by a transparent colour.
//
// Stored pictures are recognised by their leading bytes and decoded here, ICO
// and BMP only: the headers are checked (directory inside the bytes, sizes at
// most 1,024 pixels) before any pixel is decoded, so damaged bytes fail with
// EInvalidGraphic naming the fault instead of reading outside them or
// allocating without bound.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <vector>

class QPainter;
class TIcon;

KELMO_EXCEPTION(EInvalidGraphic, Exception)

enum class TGraphicKind { Unknown, Icon, Bitmap, Png, Jpeg, Gif };

// The kind the leading bytes announce.
TGraphicKind GraphicKindOf(const QByteArray &Bytes);
// The icon's picture of Size pixels (the largest depth), else the smallest
// larger one, else the largest; with its alpha, as ARGB32 premultiplied.
QImage DecodeIcon(const QByteArray &Bytes, int Size);
// A BMP file's picture.
QImage DecodeBitmap(const QByteArray &Bytes);

class TImageList {
public:
  TImageList(int Width, int Height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }

  // Appends the image, scaled to the list's size when it differs; returns its index.
  int Add(const QPixmap &Image);
  // Appends an icon's picture, alpha kept, scaled to the list's size.
  int AddIcon(QImage Icon);
  // Appends a bitmap whose pixels of the colour Transparent (alpha ignored)
  // become transparent, scaled to the list's size.
  int AddMasked(const QImage &Bitmap, QRgb Transparent);
  void Clear() { FImages.clear(); }
  // The image at Index; a null pixmap for an index out of range.
  QPixmap Image(int Index) const;
  // Copies the image at Index into Bitmap or Icon (the icon at the list's
  // size); an index out of range leaves them unchanged.
  void GetBitmap(int Index, QPixmap &Bitmap) const;
  void GetIcon(int Index, TIcon &Icon) const;
  // Draws the image at Index with its top left corner at X, Y; nothing when out of range.
  void Draw(QPainter &Painter, int X, int Y, int Index) const;

private:
  int FWidth;
  int FHeight;
  std::vector<QPixmap> FImages;
};
