// Cancel in the cube's progress dialog while the server still works on the statement
// (SELECT SLEEP per row): the wait ends within a second (the statement is killed on
// the server), the cube stays as it was (inactive, or the previous cube for a refresh)
// and the connection serves the next statement.

#include "TestServer.h"

#include "../xhVorantisTestUtil.h"
#include "cube/engine/gui/xhBar.h"
#include "cube/engine/gui/xhCubeProgressDialog.h"
#include "cube/engine/xhVorantis.h"
#include "platform/gui/GuiTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class CancelOnMariaDB : public GuiTest::Fixture {
protected:
  void SetUp() override { InstallCubeProgressDialog(); }
  void TearDown() override { UninstallCubeProgressDialog(); }
};

// Presses Escape in the progress dialog once it has been shown for Ms milliseconds;
// the time of the press goes to PressedAt.
void EscapeAfter(int Ms, QElapsedTimer &Clock, qint64 &PressedAt) {
  QTimer::singleShot(Ms, [&Clock, &PressedAt] {
    auto *Dialog = qobject_cast<THProgressDlg *>(QApplication::activeModalWidget());
    ASSERT_TRUE(Dialog);
    PressedAt = Clock.elapsed();
    GuiTest::PressKey(Dialog, Qt::Key_Escape);
  });
}

} // namespace

TEST_F(CancelOnMariaDB, EscapeDuringALongServerWaitStopsTheStatement) {
  REQUIRE_TEST_SERVER();
  struct TCase {
    const char *Name;
    bool Refresh; // the cube was open before: it must keep its facts
    const char *Sql;
  };
  // Three seconds a row: twelve before the first row would come; or a first row large
  // enough for the server to send it at once, the others three seconds each (the wait
  // is then for rows that stream).
  const char *Slow = "SELECT id, amount FROM slow_fact WHERE SLEEP(3) = 0";
  const char *Streaming = "SELECT id, amount, REPEAT('x', 40000) AS pad FROM slow_fact WHERE id = 1 OR SLEEP(3) = 0";
  for (const TCase C : {TCase{"opening", false, Slow}, TCase{"refreshing", true, Slow},
                        TCase{"while rows stream", false, Streaming}}) {
    SCOPED_TRACE(C.Name);
    TComponent Owner;
    TMySQLConnection *Conn = TTestServer::Connect(&Owner);
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS slow_fact"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE slow_fact (id INT, amount INT)"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO slow_fact VALUES (1, 10), (2, 20), (3, 30), (4, 40)"));
    auto *Facts = new TMySQLQuery(&Owner);
    Facts->SetConnection(Conn);
    Facts->SetSQL(QStringLiteral("SELECT id, amount FROM slow_fact"));
    TVorantis Cube(&Owner);
    Cube.SetDataSet(Facts);
    ASSERT_TRUE(Cube.SyncDimensionMap());
    Cube.SetFieldAsDimension(QStringLiteral("id"), dgRow);
    Cube.SetFieldAsSummary(QStringLiteral("amount"));
    if (C.Refresh) {
      Cube.Options()->SetShowProgressBar(false);
      Cube.SetActive(true);
      ASSERT_EQ(Cube.FactTable()->Count(), 4);
    }
    Cube.Options()->SetShowProgressBar(true);
    Facts->SetSQL(QString::fromLatin1(C.Sql));
    QElapsedTimer Clock;
    qint64 PressedAt = -1;
    Clock.start();
    EscapeAfter(300, Clock, PressedAt);
    const QString Error = ErrorOf([&] {
      if (C.Refresh)
        Cube.RefreshFactTable();
      else
        Cube.SetActive(true);
    });
    const qint64 EndedAt = Clock.elapsed();
    EXPECT_EQ(Error, u"Process terminated by user"_qs);
    ASSERT_GE(PressedAt, 0);
    EXPECT_LT(EndedAt - PressedAt, 1000) << "the wait ended " << EndedAt - PressedAt << " ms after Escape";
    std::printf("%s: Escape at %lld ms, ended at %lld ms\n", C.Name, (long long)PressedAt, (long long)EndedAt);
    if (C.Refresh) {
      EXPECT_TRUE(Cube.Active());
      EXPECT_EQ(Cube.FactTable()->Count(), 4);
    } else {
      EXPECT_FALSE(Cube.Active());
    }
    // The connection serves the next statement, and the server runs none of ours.
    EXPECT_EQ(Conn->ExecSQL(QStringLiteral("UPDATE slow_fact SET amount = amount + 1 WHERE id = 1")), 1);
    auto *Running = new TMySQLQuery(&Owner);
    Running->SetConnection(Conn);
    Running->SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(3)%' "
                                   "AND INFO NOT LIKE '%PROCESSLIST%'"));
    Running->Open();
    EXPECT_EQ(Running->Fields()[0]->AsInteger(), 0);
  }
}
