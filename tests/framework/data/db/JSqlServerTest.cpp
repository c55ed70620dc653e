// The SQL text unit against the real server: its character classes are the
// server's, every literal it builds is one literal with the exact value, and
// every statement it splices or joins parses there.

#include "HostileValues.h"
#include "SqlServer.h"

#include "framework/data/JSql.h"
#include "framework/data/JSqlAnalyser_p.h"
#include "framework/data/JSqlCases.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlParams.h"

#include "platform/data/MySQL.h"
#include "platform/rtl/AnsiCodePage.h"

namespace {

// The statements of a script as the script splitter separates them.
QStringList Statements(const QString &Text) {
  QStringList R;
  for (const TSQLStatement &S : SplitSQLStatements(Text))
    R << S.Text;
  return R;
}

QString Cp1250Char(int Byte) {
  const char B = char(Byte);
  return AnsiToWide(&B, 1);
}

TEST(SqlServer, DoubleDashCommentsAsTheServerReadsThem) {
  KELMO_REQUIRE_SERVER(Server);
  // A raw NUL is left out: the server ends a line comment there and then
  // rejects the NUL, while the walker reads on to the line break. That reading
  // runs less than the server would, and the unit never writes a raw NUL.
  for (int B = 1; B < 256; ++B) {
    const QString Sql = u"SELECT 'c' --"_qs + Cp1250Char(B) + u"'z'"_qs;
    const qsizetype Dash = Sql.indexOf(u"--");
    const qsizetype Comment = JSqlScan::CommentLength(Sql, Dash, sdMySQL);
    const TSqlResult R = Server->Run(Sql);
    const std::optional<QString> Got = R.Ok && R.Rows.size() == 1 ? R.Rows[0][0] : std::nullopt;
    if (Comment == 0)
      EXPECT_TRUE(Got != u"c"_qs && Got != u"cz"_qs) << "byte " << B;
    else
      EXPECT_EQ(Got, Dash + Comment == Sql.size() ? u"c"_qs : u"cz"_qs) << "byte " << B;
  }
}

TEST(SqlServer, BlanksAsTheServerReadsThem) {
  KELMO_REQUIRE_SERVER(Server);
  for (int B = 0; B < 256; ++B) {
    const QString C = Cp1250Char(B);
    const TSqlResult R = Server->Run(u"SELECT 'c'"_qs + C + u"x"_qs);
    const bool ServerBlank = R.Ok && R.Columns == QStringList{u"x"_qs};
    const bool OurBlank = JSqlScan::IsBlank(C[0]) || JSqlScan::IsLineBreak(C[0]);
    EXPECT_EQ(OurBlank, ServerBlank) << "byte " << B;
  }
}

// The server the hostile values go through: the shared one as it runs, or the
// server of its own with a global sql_mode under which backslashes would not
// escape or double quotes would make names (the connection takes them out of
// its session).
struct TServerMode {
  const char *Name;
  const char *GlobalMode; // nullptr: the shared server
};
void PrintTo(const TServerMode &Mode, std::ostream *Out) { *Out << Mode.Name; }

class SqlServerHostile : public ::testing::TestWithParam<TServerMode> {
protected:
  void SetUp() override {
    if (const char *Mode = GetParam().GlobalMode) {
      const QString Dir = qEnvironmentVariable("KELMO_MARIADB_OWN_DIR");
      if (Dir.isEmpty())
        GTEST_SKIP() << "no server of its own: run through ctest, or set KELMO_MARIADB_OWN_DIR";
      Admin = TSqlServer::Open(Dir, &Why);
      if (!Admin)
        GTEST_FAIL() << "no MariaDB server: " << Why.toStdString();
      SavedMode = Admin->Value(u"SELECT @@GLOBAL.sql_mode"_qs).value_or(QString());
      Admin->MustRun(u"SET GLOBAL sql_mode = 'STRICT_TRANS_TABLES,"_qs + QLatin1String(Mode) + u'\'');
      Own = TSqlServer::Open(Dir, &Why);
      Server = Own.get();
      if (!Server)
        GTEST_FAIL() << "no MariaDB server: " << Why.toStdString();
      // The session keeps the server's other modes and drops the two.
      const QString Session = Server->Value(u"SELECT @@SESSION.sql_mode"_qs).value_or(QString());
      EXPECT_TRUE(Session.contains(u"STRICT_TRANS_TABLES"_qs)) << Session.toStdString();
      EXPECT_FALSE(Session.contains(u"NO_BACKSLASH_ESCAPES"_qs)) << Session.toStdString();
      EXPECT_FALSE(Session.contains(u"ANSI_QUOTES"_qs)) << Session.toStdString();
    } else {
      Server = TSqlServer::Get(&Why);
      if (!Server)
        GTEST_FAIL() << "no MariaDB server: " << Why.toStdString();
    }
    for (const QString &Sql :
         {u"DROP TABLE IF EXISTS canary, hostile, hostile_copy"_qs, u"CREATE TABLE canary (id INT)"_qs,
          u"INSERT INTO canary VALUES (1)"_qs,
          u"CREATE TABLE hostile (id INT PRIMARY KEY, v VARCHAR(200), w VARCHAR(200), hits INT DEFAULT 0)"_qs})
      Server->MustRun(Sql);
    Values = HostileValues();
    for (int I = 0; I < Values.size(); ++I) {
      const QString Insert = QStringLiteral("INSERT INTO hostile (id, v, w) VALUES (%1, %2, %3)")
                                 .arg(QString::number(I), QuoteSQLValue(Values[I]), QuoteSQLValue(Values[I] + u'2'));
      ASSERT_EQ(Server->MustRun(Insert).Affected, 1) << I;
    }
    Server->MustRun(u"CREATE TABLE hostile_copy AS SELECT * FROM hostile"_qs);
  }
  void TearDown() override {
    if (Admin)
      Admin->MustRun(u"SET GLOBAL sql_mode = '"_qs + SavedMode + u'\'');
  }

  // The statement is one statement to our walker, runs, and left the schema as it was.
  TSqlResult RunOne(const QString &Sql) {
    EXPECT_EQ(Statements(Sql).size(), 1) << Sql.toStdString();
    const TSqlResult R = Server->MustRun(Sql);
    EXPECT_EQ(Server->Value(u"SELECT COUNT(*) FROM canary"_qs), u"1"_qs);
    return R;
  }
  void ExpectIds(const QString &Sql, const QString &Id) {
    const TSqlResult R = RunOne(Sql);
    ASSERT_EQ(R.Rows.size(), 1u) << Sql.toStdString();
    EXPECT_EQ(R.Rows[0][0], Id) << Sql.toStdString();
  }

  QString Why;
  std::unique_ptr<TSqlServer> Admin, Own;
  QString SavedMode;
  TSqlServer *Server = nullptr;
  QStringList Values;
};

TEST_P(SqlServerHostile, EveryValueStaysOneLiteralWithItsExactValue) {
  for (int I = 0; I < Values.size(); ++I) {
    const QString &V = Values[I];
    const QString Id = QString::number(I);
    SCOPED_TRACE(I);
    // Stored exactly.
    EXPECT_EQ(Server->Value(u"SELECT v FROM hostile WHERE id="_qs + Id), V);
    // Literals in both quotes.
    EXPECT_EQ(RunOne(u"SELECT "_qs + QuoteSQLValue(V)).Rows.at(0).at(0), V);
    EXPECT_EQ(RunOne(u"SELECT "_qs + QuoteSQLValue(V, u'"')).Rows.at(0).at(0), V);
    // Conditions and key conditions spliced into SELECTs.
    const QString Cond = BuildFieldCondition(u"v"_qs, V, u"="_qs);
    ExpectIds(AddSQLCondition(u"SELECT id FROM hostile"_qs, Cond), Id);
    ExpectIds(AddSQLCondition(u"SELECT id FROM hostile WHERE id >= 0 OR id < 0 ORDER BY id"_qs, Cond), Id);
    ExpectIds(ReplaceSQLWhere(u"SELECT id FROM hostile WHERE 1=0"_qs, Cond), Id);
    QString Key;
    BuildKeyCondition(u"v;w"_qs, VarArrayOf({V, V + u'2'}), u"="_qs, Key, u'\'', u"h."_qs);
    ExpectIds(AddSQLCondition(u"SELECT h.id FROM hostile h"_qs, Key), Id);
    ExpectIds(BuildSelectStatement(u"hostile"_qs, u"id"_qs, u"h"_qs, BuildFieldCondition(u"h.v"_qs, V, u"="_qs)),
              Id);
    const TSqlResult Having = RunOne(AddSQLClauseCondition(u"SELECT v, COUNT(*) FROM hostile GROUP BY v"_qs,
                                                           Cond, stkHaving));
    ASSERT_EQ(Having.Rows.size(), 1u);
    EXPECT_EQ(Having.Rows[0][0], V);
    // Spliced into statements that change data: exactly the one row.
    EXPECT_EQ(RunOne(AddSQLCondition(u"UPDATE hostile SET hits=hits+1"_qs, Cond)).Affected, 1);
    EXPECT_EQ(RunOne(AddSQLCondition(u"UPDATE hostile SET hits=hits+1 WHERE id>=0 OR id<0"_qs, Cond)).Affected, 1);
    EXPECT_EQ(RunOne(AddSQLCondition(u"DELETE FROM hostile_copy -- all of them"_qs,
                                      BuildFieldCondition(u"v"_qs, V, u"="_qs)))
                  .Affected,
              1);
    // A value written into an UPDATE comes back unchanged.
    RunOne(u"UPDATE hostile SET w="_qs + QuoteSQLValue(V) + u" WHERE id="_qs + Id);
    EXPECT_EQ(Server->Value(u"SELECT w FROM hostile WHERE id="_qs + Id), V);
    // The same value as a query parameter.
    TMySQLQuery Q;
    Q.SetConnection(Server->Connection());
    Q.SetSQL(u"SELECT id, v FROM hostile WHERE v = :V"_qs);
    Q.ParamByName(u"V"_qs)->SetAsString(V);
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), 1);
    EXPECT_EQ(Q.FieldByName(u"id"_qs)->AsString(), Id);
    if (!V.contains(QChar(0))) { // a string field's native form ends at a NUL
      EXPECT_EQ(Q.FieldByName(u"v"_qs)->AsString(), V);
    }
  }
  EXPECT_EQ(Server->Value(u"SELECT SUM(hits) FROM hostile"_qs), QString::number(2 * Values.size()));
  EXPECT_EQ(Server->Value(u"SELECT COUNT(*) FROM hostile_copy"_qs), u"0"_qs);
  EXPECT_EQ(Server->Value(u"SELECT COUNT(*) FROM hostile"_qs), QString::number(Values.size()));
}

TEST_P(SqlServerHostile, MacrosAndScriptsKeepEveryValueOneLiteral) {
  for (int I = 0; I < Values.size(); ++I) {
    const QString &V = Values[I];
    const QString Id = QString::number(I);
    SCOPED_TRACE(I);
    // A quoted macro value, the macro written bare, in apostrophes, in double
    // quotes and inside a longer literal; a value holding a macro is never
    // substituted again.
    const std::vector<TSQLMacro> Macros = {TSQLMacro::OfText(u"V"_qs, V), TSQLMacro::OfText(u"B"_qs, u"#V#"_qs)};
    for (const QString &Sql : {u"SELECT id FROM hostile WHERE v=#V#"_qs, u"SELECT id FROM hostile WHERE v='#v#'"_qs,
                               u"SELECT id FROM hostile WHERE v=\"#V#\""_qs,
                               u"SELECT id FROM hostile WHERE CONCAT('<', v, '>') = '<#V#>'"_qs})
      ExpectIds(SubstituteMacros(Sql, Macros), Id);
    EXPECT_EQ(RunOne(SubstituteMacros(u"SELECT #B#"_qs, Macros)).Rows.at(0).at(0), u"#V#"_qs);
    EXPECT_EQ(RunOne(SubstituteMacros(u"UPDATE hostile SET hits=hits+1 WHERE v=#V#"_qs, Macros)).Affected, 1);
    // A script built around the value: exactly its three statements run.
    const QString Script = u"UPDATE hostile SET hits=hits+1 WHERE v="_qs + QuoteSQLValue(V) +
                           u";\r\nSELECT "_qs + QuoteSQLValue(V) + u" AS x; -- "_qs + QuoteSQLValue(V) +
                           u"\nUPDATE hostile SET w="_qs + QuoteSQLString(V) + u" WHERE id="_qs + Id + u";"_qs;
    const std::vector<TSQLStatement> Parts = SplitSQLStatements(Script);
    ASSERT_EQ(Parts.size(), 3u) << Script.toStdString();
    EXPECT_EQ(Parts[0].Kind, sqlExecute);
    EXPECT_EQ(Parts[1].Kind, sqlQuery);
    EXPECT_EQ(Parts[2].Kind, sqlExecute);
    for (const TSQLStatement &S : Parts)
      RunOne(S.Text);
    EXPECT_EQ(Server->Value(u"SELECT w FROM hostile WHERE id="_qs + Id), V);
  }
  EXPECT_EQ(Server->Value(u"SELECT SUM(hits) FROM hostile"_qs), QString::number(2 * Values.size()));
}

TEST_P(SqlServerHostile, ExecutorRunsExactlyTheScriptsStatements) {
  TMySQLConnection *C = Server->Connection();
  for (int I = 0; I < Values.size(); ++I) {
    SCOPED_TRACE(I);
    TParams Macros;
    Macros.CreateParam(ftString, u"V"_qs)->SetValue(Values[I]);
    TParams Exec;
    Exec.CreateParam(ftInteger, u"id"_qs)->SetValue(I);
    // The SELECT in the middle would set @seen; it is never executed.
    const QString Script = u"UPDATE hostile SET hits=hits+1 WHERE v='#V#' AND id=:id;\r\n"
                           "SELECT @seen := 1 FROM hostile WHERE v=#V#;\r\n"
                           "UPDATE hostile SET w=#v#, hits=hits+1 WHERE v=\"#V#\" AND id=:id"_qs;
    EXPECT_EQ(TSQLStatementExecutor::ExecuteScript(C, Script, &Macros, &Exec), 1);
    EXPECT_EQ(Server->Value(u"SELECT w FROM hostile WHERE id="_qs + QString::number(I)), Values[I]);
    EXPECT_EQ(Server->Value(u"SELECT @seen"_qs), std::nullopt);
    EXPECT_EQ(Server->Value(u"SELECT COUNT(*) FROM canary"_qs), u"1"_qs);
  }
  EXPECT_EQ(Server->Value(u"SELECT SUM(hits) FROM hostile"_qs), QString::number(2 * Values.size()));
}

TEST_P(SqlServerHostile, ExecutorScriptKinds) {
  TMySQLConnection *C = Server->Connection();
  Server->MustRun(u"CREATE TABLE IF NOT EXISTS sub (v VARCHAR(200))"_qs);
  Server->MustRun(u"INSERT INTO sub VALUES ('#B#'), ('x #B# y')"_qs);
  TSQLStatementExecutor E;
  // An UPDATE, a SELECT and a DELETE: the UPDATE and the DELETE run, the
  // result is the DELETE's row count.
  EXPECT_EQ(E.ExecuteText(C, u"UPDATE hostile SET hits=hits+10 WHERE id<3; SELECT @seen2 := 1; "
                             "DELETE FROM hostile_copy WHERE id<5"_qs),
            5);
  EXPECT_EQ(Server->Value(u"SELECT SUM(hits) FROM hostile"_qs), u"30"_qs);
  EXPECT_EQ(Server->Value(u"SELECT @seen2"_qs), std::nullopt);
  // A DELETE with a sub-select runs; a WITH ... SELECT runs harmlessly; a
  // statement without a word (an executable comment) runs.
  EXPECT_EQ(E.ExecuteText(C, u"DELETE FROM hostile_copy WHERE v IN (SELECT v FROM sub)"_qs), 2);
  EXPECT_EQ(E.ExecuteText(C, u"WITH x AS (SELECT 1 AS a) SELECT a FROM x"_qs), 0);
  EXPECT_EQ(E.ExecuteText(C, u"/*!40101 SET @seen3 = 3 */;"_qs), 0);
  EXPECT_EQ(Server->Value(u"SELECT @seen3"_qs), u"3"_qs);
  // Only queries: nothing runs.
  EXPECT_EQ(E.ExecuteText(C, u"SELECT 1; (SELECT 2)"_qs), -1);
  // The split switched off sends the text whole, which the server refuses.
  E.Split = false;
  EXPECT_THROW(E.ExecuteText(C, u"UPDATE hostile SET hits=0; DROP TABLE canary"_qs), Exception);
  EXPECT_EQ(Server->Value(u"SELECT COUNT(*) FROM canary"_qs), u"1"_qs);
}

TEST_P(SqlServerHostile, EveryCp1250CharacterQuotesExactly) {
  for (int B = 0; B < 256; ++B) {
    const QString V = u"<"_qs + Cp1250Char(B) + u">"_qs;
    EXPECT_EQ(RunOne(u"SELECT "_qs + QuoteSQLValue(V)).Rows.at(0).at(0), V) << "byte " << B;
    EXPECT_EQ(RunOne(u"SELECT "_qs + QuoteSQLString(V)).Rows.at(0).at(0), V) << "byte " << B;
  }
}

INSTANTIATE_TEST_SUITE_P(SharedServer, SqlServerHostile, ::testing::Values(TServerMode{"AsItRuns", nullptr}),
                         [](const auto &Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(OwnServer, SqlServerHostile,
                         ::testing::Values(TServerMode{"NoBackslashEscapes", "NO_BACKSLASH_ESCAPES"},
                                           TServerMode{"AnsiQuotes", "ANSI_QUOTES"},
                                           TServerMode{"Ansi", "ANSI,NO_BACKSLASH_ESCAPES"},
                                           TServerMode{"Oracle", "ORACLE"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

class SqlServerSchema : public ::testing::Test {
protected:
  void SetUp() override {
    Server = TSqlServer::Get(&Why);
    if (!Server)
      GTEST_FAIL() << "no MariaDB server: " << Why.toStdString();
    for (const QString &Sql :
         {u"DROP TABLE IF EXISTS t, u"_qs,
          u"CREATE TABLE t (id INT, a INT, b INT, c INT, d INT, e INT, f INT, x INT, n VARCHAR(20), `where` INT, "
          "`or` INT, `order` INT, `from` INT)"_qs,
          u"CREATE TABLE u (a INT, b INT, c INT, d INT, x INT)"_qs})
      Server->MustRun(Sql);
  }
  // Each statement of the text parses on the server (macros given a value first).
  void ExpectParses(const QString &Text) {
    const QString Sql = QString(Text).replace(u"#D#"_qs, u"1"_qs);
    for (const QString &Statement : Statements(Sql)) {
      QString Error;
      EXPECT_TRUE(Server->Prepares(Statement, &Error)) << Statement.toStdString() << "\n  -> " << Error.toStdString();
    }
  }
  QString Why;
  TSqlServer *Server = nullptr;
};

TEST_F(SqlServerSchema, SplicedStatementsParse) {
  for (const TSpliceCase &C : SpliceCases()) {
    if (!C.ValidSQL)
      continue;
    SCOPED_TRACE(C.Name);
    ExpectParses(C.Text);
    ExpectParses(AddSQLClauseCondition(C.Text, C.Condition, C.Clause, C.Joiner));
  }
}

TEST_F(SqlServerSchema, JoinedSelectsParse) {
  for (const TSplitCase &C : SplitCases()) {
    if (!C.ValidSQL)
      continue;
    SCOPED_TRACE(C.Name);
    TSQLSelectParts P;
    SplitSelectStatement(C.In, sdMySQL, P);
    ExpectParses(C.In);
    ExpectParses(JoinSelectStatement(P));
    ExpectParses(ReplaceSQLWhere(C.In, u"t.a=1"_qs));
  }
}

TEST_F(SqlServerSchema, BuiltSelectsAndLiteralsParse) {
  ExpectParses(BuildSelectStatement(u"t"_qs, u"a;b"_qs, u"x"_qs, u"x.a=1 OR x.b=2"_qs));
  ExpectParses(BuildSelectStatement(u"t"_qs, QString(), u"x"_qs, QString(), true));
  ExpectParses(BuildSelectStatement(u"t"_qs, u"a"_qs, QString(), QString()));
  const TDateTime D = EncodeDateTime(2024, 1, 5, 13, 7, 9, 0);
  const TSqlResult R = Server->MustRun(
      QStringLiteral("SELECT %1 + 0, %2, %3, %4, CAST(%5 AS DATETIME), %6 = DATE('2024-01-05'), %7")
          .arg(FormatSQLFloat(-1234.5), QuoteSQLDate(D), QuoteSQLDateTime(D), QuoteSQLValue(Variant::FromDate(D)),
               QuoteSQLValue(Variant::FromDate(D)), QuoteSQLValue(Variant::FromDate(EncodeDate(2024, 1, 5))),
               QuoteSQLValue(Currency::FromScaled(-125000))));
  ASSERT_EQ(R.Rows.size(), 1u);
  const std::vector<std::optional<QString>> Expected = {u"-1234.5"_qs, u"2024-01-05"_qs,
                                                        u"2024-01-05 13:07:09"_qs, u"2024-01-05 13:07:09"_qs,
                                                        u"2024-01-05 13:07:09"_qs, u"1"_qs, u"-12.5"_qs};
  EXPECT_EQ(R.Rows[0], Expected);
}

} // namespace
