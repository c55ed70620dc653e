#pragma once
// What the program checks and prepares before Qt starts: a display to open its window
// on, and a private runtime folder when the environment names none.

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Empty when a window can open (DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM
// names a platform); else one line saying what is missing and how to run the program.
QString MissingDisplayText();

// When XDG_RUNTIME_DIR is not set, a new private folder (mode 0700) named in it for
// this process; removed when the returned object goes. Nil when it was set already.
std::unique_ptr<QTemporaryDir> EnsureRuntimeDir();
