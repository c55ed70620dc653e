#pragma once
// The demo database on the test server, shared by the program's tests: filled by its
// script with few order lines, dropped after each case; the demo window over it; the
// server's own answers as the reference.

#include "TestServer.h"
#include "platform/gui/GuiTestSupport.h"

#include "app/DemoSales.h"
#include "cube/grid/xhInternalGridCube.h"
#include "platform/data/DataSet.h"
#include "platform/gui/PopupMenu.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

inline constexpr int DemoLines = 3000;

// tools/demo-data.sh on the test server (or the server of Socket); its standard output.
inline QString FillDemoDatabase(const QString &Database, int Lines = DemoLines,
                                const QString &Socket = TTestServer::Get().Socket) {
  QProcess P;
  P.start(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/demo-data.sh"),
          {Socket, Database, QString::number(Lines)});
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

// The server's sums in cents by two grouping values, from a query selecting both (NULL
// made 'Total') and the sum in cents, GROUP BY both WITH ROLLUP: the rollup gives the
// totals of each first value and the grand total, the totals of each second value over
// all first ones are added here. Keyed by the two values, "Total" for a total.
using TSums = std::map<std::pair<QString, QString>, qint64>;
inline TSums RollupSums(TMySQLConnection *Connection, const QString &SQL) {
  TSums Sums;
  for (const QString &Row : ServerRows(Connection, SQL)) {
    const QStringList F = Row.split(u'|');
    Sums[{F[0], F[1]}] += F[2].toLongLong();
  }
  for (const auto &[Key, Cents] : TSums(Sums))
    if (Key.first != u"Total" && Key.second != u"Total")
      Sums[{QStringLiteral("Total"), Key.second}] += Cents;
  return Sums;
}

// The centre of a data cell in the inner grid's coordinates.
inline QPoint DataCellCentre(TVorantisGrid *Grid, int DataCol, int DataRow) {
  Grid->InternalGrid()->DataToGrid(DataCol, DataRow);
  const TRect R = Grid->InternalGrid()->CellBounds(DataCol, DataRow);
  return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// The text a data cell shows.
inline QString DataCellText(TVorantisGrid *Grid, int DataCol, int DataRow) {
  Grid->InternalGrid()->DataToGrid(DataCol, DataRow);
  TClickEventArgs Args;
  Grid->InternalGrid()->FillCellArgs(DataCol, DataRow, Args);
  return Args.Text;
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

// While it lives every popup menu goes to OnMenu (when set) instead of its loop.
class TPopupMenuCatcher {
public:
  TPopupMenuCatcher()
      : FOld(TPopupMenu::SetPopupHook([this](TPopupMenu &Menu, QPoint) {
          if (OnMenu)
            OnMenu(Menu);
        })) {}
  ~TPopupMenuCatcher() { TPopupMenu::SetPopupHook(FOld); }
  TPopupMenuCatcher(const TPopupMenuCatcher &) = delete;
  TPopupMenuCatcher &operator=(const TPopupMenuCatcher &) = delete;

  std::function<void(TPopupMenu &)> OnMenu;

private:
  TPopupMenu::TPopupHook FOld;
};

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
