// The connection's cursor procedure: asked for the hour-glass while connecting and
// for the SQL wait while each statement runs, and for the default afterwards, also
// when the statement fails; without one installed nothing is asked.

#include "TestServer.h"

#include "platform/data/DBScreen.h"

namespace {

class DBCursorProc : public ::testing::Test {
protected:
  QStringList Asked;
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    SetDBCursorProc([this](TDBScreenCursor C) { Asked << QString::number(int(C)); });
  }
  void TearDown() override { SetDBCursorProc(nullptr); }
  TComponent Owner;
};

} // namespace

TEST_F(DBCursorProc, AroundConnectingAndEveryStatement) {
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Asked.clear();
  Conn->Close();
  Conn->ExecSQL(u"DO 1"_qs);
  EXPECT_EQ(Asked, (QStringList{u"-11"_qs, u"0"_qs, u"-17"_qs, u"0"_qs})) << "a closed connection connects first";
  Asked.clear();
  Conn->ExecSQL(u"DO 1"_qs);
  EXPECT_EQ(Asked, (QStringList{u"-17"_qs, u"0"_qs}));

  Asked.clear();
  TMySQLQuery Q;
  Q.SetConnection(Conn);
  Q.SetSQL(u"SELECT 1"_qs);
  Q.Open();
  EXPECT_EQ(Asked, (QStringList{u"-17"_qs, u"0"_qs})) << "a query's open";

  Asked.clear();
  EXPECT_THROW(Conn->ExecSQL(u"SELECT * FROM no_such_table_here"_qs), EMySQLError);
  EXPECT_EQ(Asked, (QStringList{u"-17"_qs, u"0"_qs})) << "a failing statement puts the cursor back";

  SetDBCursorProc(nullptr);
  Asked.clear();
  Conn->ExecSQL(u"DO 1"_qs);
  EXPECT_TRUE(Asked.isEmpty());
}
