/*
 * Uses the pinned value while it is positive, then the primary screen's rounded vertical
 * resolution, then 96.
 */
#include "platform/gui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

int PinnedPixelsPerInch = 0; // 0: not pinned

} // namespace

int ScreenPixelsPerInch() {
  if (PinnedPixelsPerInch > 0)
    return PinnedPixelsPerInch;
  // Without a GUI application there is no screen to ask, so the cast fails and 96 applies.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    if (const QScreen *Screen = QGuiApplication::primaryScreen()) {
      const int Dpi = int(std::lround(Screen->logicalDotsPerInchY()));
      if (Dpi > 0)
        return Dpi;
    }
  return 96;
}

TScreenPixelsPerInchScope::TScreenPixelsPerInchScope(int PixelsPerInch) : FSaved(PinnedPixelsPerInch) {
  PinnedPixelsPerInch = PixelsPerInch;
}

TScreenPixelsPerInchScope::~TScreenPixelsPerInchScope() { PinnedPixelsPerInch = FSaved; }
