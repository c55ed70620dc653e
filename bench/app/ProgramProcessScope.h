#pragma once
// A benchmark that starts the whole program in its own process shares that process
// with the benchmarks after it. FinalizeUnits ends the program's units, but its start
// also sets what belongs to the process: the current folder (./run's layout), the
// connections file named by "--connections", the cube's progress dialog and wait
// cursor, the application's exception handler. A program's end leaves them so, which
// is right for the program (its process ends with it) and wrong for a benchmark run
// after it: the frame's open read the program's connections file and built its cube
// from the program's database. This scope gives them back.

#include "cube/engine/xhCubeProgress.h"
#include "platform/data/DataSet.h"
#include "platform/data/SQLConnections.h"

#include <QDir>

class TProgramProcessScope {
public:
  TProgramProcessScope()
      : FFolder(QDir::currentPath()), FConnections(ConnectionsFileName()), FRunner(CubeProgressRunner()),
        FHooks(CubeUiHooks()), FHandler(SetApplicationExceptionHandler(nullptr)) {
    SetApplicationExceptionHandler(FHandler);
  }
  TProgramProcessScope(const TProgramProcessScope &) = delete;
  TProgramProcessScope &operator=(const TProgramProcessScope &) = delete;
  ~TProgramProcessScope() {
    QDir::setCurrent(FFolder);
    SetConnectionsFileName(FConnections);
    SetCubeProgressRunner(FRunner);
    SetCubeUiHooks(FHooks);
    SetApplicationExceptionHandler(FHandler);
  }

private:
  QString FFolder;
  QString FConnections;
  TCubeProgressRunner FRunner;
  TCubeUiHooks FHooks;
  TExceptionHandler FHandler;
};
