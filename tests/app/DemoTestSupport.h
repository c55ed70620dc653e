#pragma once
// The demo database on the test server, shared by the program's tests: filled by its
// script with few order lines, dropped after each case; the demo window over it; the
// server's own answers as the reference.

#include "TestServer.h"
#include "platform/gui/GuiTestSupport.h"

#include "app/DemoSales.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <unistd.h>

inline constexpr int DemoLines = 3000;

// tools/demo-data.sh on the test server; its standard output.
inline QString FillDemoDatabase(const QString &Database, int Lines = DemoLines) {
  QProcess P;
  P.start(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/demo-data.sh"),
          {TTestServer::Get().Socket, Database, QString::number(Lines)});
  EXPECT_TRUE(P.waitForFinished(120000));
  EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  return QString::fromUtf8(P.readAllStandardOutput());
}

// The values of the server's query, one row a line, fields joined by "|".
inline QStringList ServerRows(TMySQLConnection *Connection, const QString &SQL) {
  TComponent Owner;
  TMySQLQuery Query(&Owner);
  Query.SetConnection(Connection);
  Query.SetSQL(SQL);
  Query.Open();
  QStringList Rows;
  for (; !Query.Eof(); Query.Next()) {
    QStringList Fields;
    for (int I = 0; I < Query.FieldCount(); ++I)
      Fields << Query.Fields()[I]->AsString();
    Rows << Fields.join(u'|');
  }
  return Rows;
}

// Body on the modal form of type T as soon as its loop runs; the test fails when another
// form is shown instead.
template <class T, class TBody> void WhenModal(TBody Body) {
  QTimer::singleShot(0, [Body] {
    auto *Form = qobject_cast<T *>(QApplication::activeModalWidget());
    ASSERT_TRUE(Form);
    Body(*Form);
  });
}

class DemoFixture : public GuiTest::Fixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Database = QStringLiteral("kt_demo_%1").arg(getpid());
  }
  void TearDown() override {
    if (Database.isEmpty())
      return;
    TComponent Owner;
    TMySQLConnection *Connection = TTestServer::Get().NewConnection(&Owner);
    Connection->Open();
    Connection->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Database));
  }

  // The demo window over a freshly filled database, shown and arranged.
  struct TDemo {
    TComponent Owner;
    TMySQLConnection *Connection = nullptr;
    TVorantis *Cube = nullptr;
    std::unique_ptr<TDemoWindow> Window;
  };
  void OpenDemo(TDemo &Demo) {
    FillDemoDatabase(Database);
    Demo.Connection = ConnectDemoServer(&Demo.Owner, TDemoServer{TTestServer::Get().Socket, Database});
    Demo.Cube = CreateDemoCube(&Demo.Owner, Demo.Connection);
    Demo.Window = std::make_unique<TDemoWindow>(Demo.Cube);
    Demo.Window->resize(1600, 1000);
    Demo.Window->show();
    Demo.Cube->SetActive(true);
    Demo.Window->ArrangeView();
    QCoreApplication::sendPostedEvents();
  }

  QString Database;
};
