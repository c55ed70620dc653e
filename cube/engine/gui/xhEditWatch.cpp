/*
 * Turns replaced cube data or a destroyed object into a single call of the close callback; changes
 * during a pause are ignored for good, not kept for later.
 */
#include "cube/engine/gui/xhEditWatch.h"

#include "cube/engine/xhGridInfo.h"

TEditWatch::TEditWatch(std::function<void()> Close) : FClose(std::move(Close)) {}

TEditWatch::~TEditWatch() = default;

void TEditWatch::WatchView(TGridInfo *View) {
  if (!View)
    return;
  connect(View, &TGridInfo::CubeDataReplaced, this, [this] { Lose(); });
  WatchObject(View);
}

void TEditWatch::WatchObject(QObject *Object) {
  if (Object)
    connect(Object, &QObject::destroyed, this, [this] { Lose(); });
}

void TEditWatch::Lose() {
  if (FPaused > 0 || FLost)
    return;
  // Set before the callback, so signals raised while the dialog closes do not call it again.
  FLost = true;
  if (FClose)
    FClose();
}
