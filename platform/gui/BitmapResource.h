#pragma once
// Named bitmaps of the program. A unit registers a painter for each of its
// bitmaps (they are drawn at run time, so the program ships no image files);
// LoadBitmapResource draws the named bitmap.

#include "platform/rtl/Exception.h"

#include <QPixmap>
#include <QString>

KELMO_EXCEPTION(EResNotFound, Exception)

using TBitmapPainter = QPixmap (*)();

// Registers Painter under Name (case-insensitive); a later registration replaces it.
void RegisterBitmapResource(const QString &Name, TBitmapPainter Painter);
// The bitmap registered under Name; raises EResNotFound "Resource %s not found".
QPixmap LoadBitmapResource(const QString &Name);
