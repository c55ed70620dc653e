// A view dimension's lookup table on MariaDB: it opens on the SQL work
// service's connection and reopens with new SQL; a table that does not open
// raises naming the dimension and the server's message.

#include "TestServer.h"
#include "ServerTestSupport.h"
#include "framework/data/TestConnectSupport.h"

#include "framework/data/JCube.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JSqlExecutor.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/Fields.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// OpenDimensionTable is given no connection, so the fixture supplies one through ConnectSupport,
// which lives outside the test object.
class JCubeOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    ConnectSupport = std::make_shared<TTestConnectSupport>(Conn);
    ASSERT_TRUE(LogDir.isValid());
    // The present context is taken and only its file name changed, so the other settings stay. The
    // log goes to a temporary folder that is removed with the fixture.
    TErrorLogContext C = ErrorLogContext();
    C.FileName = LogDir.filePath(QStringLiteral("ErrLog.sql"));
    SetErrorLogContext(C);
    LoadFrameworkSchema(Conn);
    for (const char *SQL : {"DROP TABLE IF EXISTS cube_regions",
                            "CREATE TABLE cube_regions (id INT PRIMARY KEY, parent INT, name VARCHAR(30))",
                            "INSERT INTO cube_regions VALUES (1, NULL, 'Polska'), (2, 1, 'Mazowsze'), "
                            "(3, 1, 'Pomorze')"})
      Conn->ExecSQL(QString::fromLatin1(SQL));
  }
  void TearDown() override {
    // Both settings outlive the fixture, so they are undone here; otherwise the next test would
    // find a service that still holds this test's connection.
    ConnectSupport = nullptr;
    ResetErrorLog();
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  QTemporaryDir LogDir;
};

TEST_F(JCubeOnMariaDB, LookupTableOpensAndReopensWithNewSQL) {
  TViewDimCollection Dims;
  TViewDimItem *V = Dims.Add();
  V->SetFieldName(u"region"_qs);
  V->SetSQLText(u"SELECT id, parent, name\r\nFROM cube_regions\r\nORDER BY id"_qs);
  V->OpenDimensionTable();
  TClientDataSet *D = V->DataSet();
  ASSERT_NE(D, nullptr);
  ASSERT_TRUE(D->Active());
  EXPECT_EQ(D->RecordCount(), 3);
  // The rows come ordered by id, so the last one is id 3.
  D->Last();
  EXPECT_EQ(D->FieldByName(u"name"_qs)->AsString(), u"Pomorze"_qs);

  V->SetSQLText(u"SELECT id, name FROM cube_regions WHERE parent = 1"_qs);
  // The data set is still open from the first statement. The call has to run the new SQL in the
  // same object, where ids 2 and 3 have parent 1.
  V->OpenDimensionTable();
  EXPECT_EQ(V->DataSet(), D) << "the item keeps its data set";
  EXPECT_TRUE(D->Active());
  EXPECT_EQ(D->RecordCount(), 2);
}

TEST_F(JCubeOnMariaDB, BrokenLookupTableRaisesNamingDimensionAndServerMessage) {
  // A missing table, a missing column and an unfinished WHERE fail for different reasons;
  // ServerWords is a piece of the server's text that must survive into the raised message.
  const struct {
    const char *SQL;
    const char *ServerWords;
  } Cases[] = {{"SELECT id, name FROM cube_no_such_table", "cube_no_such_table"},
               {"SELECT id, nazwa FROM cube_regions", "nazwa"},
               {"SELECT id FROM cube_regions WHERE", "syntax"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.SQL);
    TViewDimCollection Dims;
    TViewDimItem *V = Dims.Add();
    V->SetFieldName(u"region"_qs);
    // The display name differs from the field name, so the check on the message shows which of the
    // two names the dimension.
    V->SetDisplayName(u"Region sprzedaży"_qs);
    V->SetSQLText(QString::fromLatin1(C.SQL));
    try {
      V->OpenDimensionTable();
      // This failure does not end the test, so the state of the data set is still checked below.
      ADD_FAILURE() << "no error raised";
    } catch (const EDatabaseError &E) {
      const QString Message = E.Message();
      EXPECT_TRUE(Message.contains(u"Region sprzedaży"_qs)) << Message.toStdString();
      EXPECT_TRUE(Message.contains(QString::fromLatin1(C.ServerWords))) << Message.toStdString();
    }
    // A failed opening still leaves a data set in the item, only closed. The ASSERT guards the
    // calls through the pointer that follow.
    ASSERT_NE(V->DataSet(), nullptr);
    EXPECT_FALSE(V->DataSet()->Active());
    // Mended SQL opens in the same item.
    V->SetSQLText(u"SELECT id, name FROM cube_regions"_qs);
    V->OpenDimensionTable();
    EXPECT_EQ(V->DataSet()->RecordCount(), 3);
  }
}

} // namespace
