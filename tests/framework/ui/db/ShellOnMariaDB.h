#pragma once
// What the interface's server tests over a browse shell share: the test server as the
// program's one connection, and a client data set under a browse shell of a statement,
// keyed by "id" and refreshed.

#include "TestServer.h"
#include "framework/data/db/ServerTestSupport.h"
#include "framework/ui/UiTestSupport.h"

#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"

#include <memory>

class ShellOnMariaDB : public UiFixture {
protected:
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work;
  std::unique_ptr<TClientDataSet> Data;
  TClientDataSetBrowseShell *Shell = nullptr;

  // The test server's connection, made the SQL work service's and the program's.
  void ConnectWork() {
    Conn = TTestServer::Connect(&Owner);
    Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Conn);
    ConnectSupport = Work;
  }
  // Data, named Name, made by the work service (fields may be added before OpenShell).
  void NewData(const QString &Name) {
    Data.reset(Work->CreateClientDataSet());
    Data->SetName(Name);
  }
  // Data under a shell of BaseSQL (its table aliased Alias), keyed by "id", TagField its
  // check field when given, refreshed with open errors raised.
  void OpenShell(const QString &Alias, const QString &BaseSQL, const QString &TagField = {}) {
    Shell = new TClientDataSetBrowseShell(&Owner);
    Shell->KeyFieldNames = QStringLiteral("id");
    Shell->TableAlias = Alias;
    Shell->BaseSQL = BaseSQL;
    Shell->AbsorbOpenErrors = false;
    if (!TagField.isEmpty())
      Shell->TagFieldName = TagField;
    Shell->SetDataSet(Data.get());
    Shell->Refresh(false);
  }
  void TearDown() override {
    delete Shell;
    Shell = nullptr;
    Data.reset();
    ConnectSupport = nullptr;
  }
};
