// Writes under a server whose global mode is not strict: a text longer than
// its column or a number beyond it is refused with the server's error naming
// the column, and the table keeps what it held. These cases reconfigure the
// server of their own (OwnServer).

#include "TestServer.h"

namespace {

// The parameter is the character set of the tested connection, so the whole case table runs once
// for each name in the instantiation. Two connections are kept: Admin changes the server and the
// schema, Conn does the writes under test.
class OwnServerNonStrict : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    REQUIRE_OWN_TEST_SERVER();
    Admin = TTestServer::Own().NewConnection(&Owner);
    Admin->Open();
    // A global sql_mode reaches sessions opened after it, so this has to come before Conn opens;
    // Admin's own session keeps the mode it began with.
    Admin->ExecSQL(QStringLiteral("SET GLOBAL sql_mode = ''"));
    Restore = true;
    Admin->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS strictness CHARACTER SET utf8mb4"));
    Admin->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS strictness.profile"));
    Admin->ExecSQL(QStringLiteral("CREATE TABLE strictness.profile (id INT PRIMARY KEY, useridn VARCHAR(38), "
                                  "OwnerGUID VARCHAR(38) CHARACTER SET cp1250, small TINYINT) ENGINE=InnoDB"));
    Admin->ExecSQL(QStringLiteral("INSERT INTO strictness.profile VALUES (1, 'jan', 'stary', 1)"));
    Conn = TTestServer::Own().NewConnection(&Owner);
    Conn->CharacterSet = QLatin1String(GetParam());
    Conn->DatabaseName = QStringLiteral("strictness");
    Conn->Open();
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, so Admin may still be null here; Restore is set
    // once the global mode has really been changed.
    if (Restore)
      Admin->ExecSQL(QStringLiteral("SET GLOBAL sql_mode = DEFAULT"));
  }
  // Flattens the table into one text for comparison, such as 1|jan|stary|1, with a semicolon
  // between rows. CONCAT_WS leaves NULL columns out.
  QString Rows() {
    return Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', id, useridn, OwnerGUID, small) ORDER BY id "
                                "SEPARATOR ';') FROM profile"));
  }
  QString Value(const QString &SQL) {
    TMySQLQuery *Q = NewQuery(&Owner, Conn, QString(), SQL);
    Q->Open();
    const QString V = Q->Fields()[0]->AsString();
    delete Q;
    return V;
  }

  TComponent Owner;
  TMySQLConnection *Admin = nullptr, *Conn = nullptr;
  bool Restore = false;
};

} // namespace

TEST_P(OwnServerNonStrict, LossyWritesAreRefusedNamingTheColumn) {
  // The server stays lax while the session is strict, so the refusals below rest on the mode of
  // the connection's own session.
  EXPECT_TRUE(Value(QStringLiteral("SELECT @@GLOBAL.sql_mode")).isEmpty());
  EXPECT_TRUE(Value(QStringLiteral("SELECT @@SESSION.sql_mode")).contains(u"STRICT_TRANS_TABLES"));
  // Two braces and 38 letters make 40 characters, two more than either text column takes. The
  // first 38 fit exactly, although they need 75 bytes in UTF-8: the limit counts characters.
  const QString Long = QStringLiteral("{%1}").arg(QString(38, u'ż'));
  // TINYINT runs from -128 to 127, so 300 and -129 fall outside it.
  struct TCase {
    const char *SQL;
    QString Value;
    const char *Column; // nullptr: written
  } Cases[] = {
      {"INSERT INTO profile (id, useridn) VALUES (2, :V)", Long, "useridn"},
      {"UPDATE profile SET OwnerGUID = :V WHERE id = 1", Long, "OwnerGUID"},
      {"UPDATE profile SET small = :V WHERE id = 1", QStringLiteral("300"), "small"},
      {"UPDATE profile SET small = :V WHERE id = 1", QStringLiteral("-129"), "small"},
      {"UPDATE profile SET small = :V WHERE id = 1", QStringLiteral("12abc"), "small"},
      {"UPDATE profile SET useridn = :V WHERE id = 1", Long.left(38), nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.SQL + (" " + C.Value.toStdString()));
    const QString Before = Rows();
    TMySQLQuery *Q = NewQuery(&Owner, Conn, QString(), QString::fromLatin1(C.SQL));
    Q->ParamByName(QStringLiteral("V"))->SetAsString(C.Value);
    try {
      Q->ExecSQL();
      EXPECT_EQ(C.Column, nullptr) << "written";
    } catch (const EMySQLError &E) {
      ASSERT_NE(C.Column, nullptr) << E.Message().toStdString();
      EXPECT_TRUE(E.Message().contains(QStringLiteral("column '%1'").arg(QLatin1String(C.Column))))
          << E.Message().toStdString();
      EXPECT_EQ(Rows(), Before);
    }
    delete Q;
  }
  EXPECT_EQ(Value(QStringLiteral("SELECT useridn FROM profile WHERE id = 1")), Long.left(38));
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, OwnServerNonStrict, ::testing::Values("cp1250", "utf8mb4"));
