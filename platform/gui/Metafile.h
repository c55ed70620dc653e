#pragma once
// A picture recorded as drawing commands: an enhanced metafile (EMF), or a classic
// Windows metafile (WMF) behind its placeable header. It is a QPaintDevice with a paint
// engine of its own, so whatever draws on a QPainter draws into it: filled rectangles
// and polygons, lines in a pen's colour and width, text in a font and colour with a
// transparent background, each clipped to the painter's clip rectangle. Its reference
// device is the screen: a logical unit is a screen pixel at ScreenPixelsPerInch, and the
// picture's physical size follows from that.
//
// A classic metafile holds 16-bit coordinates: a picture wider or taller than 32,767
// pixels takes a coarser logical unit (a whole number of pixels, the placeable header's
// units per inch lowered by as much) instead of wrapping around.

#include "platform/gui/Graphic.h"

#include <QByteArray>
#include <QPaintDevice>
#include <memory>

// Clipboard formats of pictures: "Enhanced Metafile" (image/emf) and "Metafile Picture"
// (image/wmf).
extern const TClipboardFormat CF_ENHMETAFILE;
extern const TClipboardFormat CF_METAFILEPICT;

class TMetafile : public TGraphic, public QPaintDevice {
public:
  explicit TMetafile(bool Enhanced = true);
  ~TMetafile() override;
  TMetafile(const TMetafile &) = delete;
  TMetafile &operator=(const TMetafile &) = delete;

  bool Enhanced() const { return FEnhanced; }
  // The format of the next recording.
  void SetEnhanced(bool Value) { FEnhanced = Value; }

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetSize(int Width, int Height) override;
  QPaintDevice *PaintDevice() override { return this; }
  // The recorded picture (empty until a painter has ended on it).
  const QByteArray &Bytes() const { return FBytes; }
  void SaveToStream(TStream &Stream) override;
  // The enhanced format; a classic picture goes to the clipboard under its own.
  TClipboardFormat ClipboardFormat() const override;
  QByteArray ClipboardData() override { return FBytes; }

  QPaintEngine *paintEngine() const override;

protected:
  int metric(PaintDeviceMetric Metric) const override;

private:
  friend class TMetafileEngine;

  bool FEnhanced;
  int FWidth = 0;
  int FHeight = 0;
  QByteArray FBytes;
  std::unique_ptr<QPaintEngine> FEngine;
};
