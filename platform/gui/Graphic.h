#pragma once
// A picture drawn through a QPainter on its paint device and then saved to a stream or
// put on the clipboard: what the grid's picture exporters draw on.

#include "platform/gui/Clipboard.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>

class QPaintDevice;

class TGraphic {
public:
  virtual ~TGraphic();

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // An empty picture of the size in pixels; not while a painter is active on it.
  virtual void SetSize(int Width, int Height) = 0;
  virtual QPaintDevice *PaintDevice() = 0;
  // The picture in its file format.
  virtual void SaveToStream(TStream &Stream) = 0;
  // The format the picture goes on the clipboard under, and its bytes there.
  virtual TClipboardFormat ClipboardFormat() const = 0;
  virtual QByteArray ClipboardData() = 0;
};
