#include "app/ProgramStart.h"

#include <QDir>
#include <QFile>

QString MissingDisplayText() {
  for (const char *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!qEnvironmentVariableIsEmpty(Name))
      return QString();
  return QStringLiteral("no display to open the window on (DISPLAY is not set); on a machine without one, "
                        "install xvfb and start it under a virtual display: xvfb-run -a ./run");
}

std::unique_ptr<QTemporaryDir> EnsureRuntimeDir() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    return nullptr;
  // Qt would warn on every start and fall back to a shared folder under /tmp.
  auto Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelmo-runtime-XXXXXX"));
  if (!Dir->isValid())
    return nullptr;
  QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Dir->path()));
  return Dir;
}
