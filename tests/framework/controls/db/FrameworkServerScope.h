#pragma once
// The framework's side of a test on the private server: a connection in strict mode, the
// framework's tables, and its services (SQL work over the connection, GUI calls recorded)
// in place until the scope ends.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/data/db/ServerTestSupport.h"

#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlWork.h"

#include <memory>

class TFrameworkServerScope {
public:
  TFrameworkServerScope() = default;
  TFrameworkServerScope(const TFrameworkServerScope &) = delete;
  TFrameworkServerScope &operator=(const TFrameworkServerScope &) = delete;
  ~TFrameworkServerScope() {
    if (FWork) {
      ConnectSupport = FSavedConnect;
      GuiSupport = FSavedGui;
    }
  }

  // A connection owned by Owner, in strict mode, with the framework's tables and services.
  TMySQLConnection *Start(TComponent *Owner) {
    TMySQLConnection *Conn = TTestServer::Connect(Owner);
    Conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'"));
    LoadFrameworkSchema(Conn);
    FWork = std::make_shared<TSqlWork>();
    FWork->SetConnection(Conn);
    FSavedConnect = std::exchange(ConnectSupport, FWork);
    FSavedGui = std::exchange(GuiSupport, Gui);
    return Conn;
  }

  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();

private:
  std::shared_ptr<TSqlWork> FWork;
  std::shared_ptr<IConnectSupport> FSavedConnect;
  std::shared_ptr<IGuiSupport> FSavedGui;
};
