/*
 * Exercises the MySQL connection, query and field classes against a live server, from column types
 * and parameters to errors, streamed rows and extreme values. Most cases share a fixture that
 * opens a connection, builds queries on it and turns exceptions into text that can be compared. A
 * typical case drops and recreates a table of its own, writes through ExecSQL, then reads back
 * through Open and the fields, so one comparison covers both directions. Cases that need another
 * character set, another transport or a session not yet open make their own connections.
 */
#include "TestServer.h"
#include "platform/data/FieldReaderCheck.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>
#include <limits>

namespace {

// GoogleTest builds a new fixture object for each test, so a session setting changed in one case,
// such as sql_mode, stays with that case's connection.
class MySQLTest : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
  }
  // The query is created with Owner as its owner, so the tests do not delete it themselves. It is
  // returned closed, with its parameters still to be set.
  TMySQLQuery *Query(const QString &SQL) {
    auto *Q = new TMySQLQuery(&Owner);
    Q->SetConnection(Conn);
    Q->SetSQL(SQL);
    return Q;
  }
  // Runs Fn and returns the message of the Exception it throws. When nothing is thrown the marker
  // text comes back instead, so a missing error fails the comparison with a readable result.
  // Exceptions of unrelated types pass through to the test.
  static QString ErrorText(const std::function<void()> &Fn) {
    try {
      Fn();
    } catch (const Exception &E) {
      return E.Message();
    }
    return QStringLiteral("<no error>");
  }
  // The single value of a query on C.
  static QString ServerText(TMySQLConnection *C, const QString &SQL) {
    // The query is local, so it is gone before the caller goes on and leaves nothing open on C. At
    // least one row is expected, since the first field is read without a check for an empty
    // result.
    TMySQLQuery Q;
    Q.SetConnection(C);
    Q.SetSQL(SQL);
    Q.Open();
    return Q.Fields()[0]->AsString();
  }
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
};

} // namespace

TEST_F(MySQLTest, ServerColumnTypesMapToFieldTypes) {
  // The expected texts depend on these settings: they give the decimal comma in 1,5 and the
  // year-first dates.
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS types"));
  Conn->ExecSQL(QStringLiteral(
      "CREATE TABLE types (c_tiny TINYINT, c_small SMALLINT, c_usmall SMALLINT UNSIGNED, c_year YEAR, "
      "c_medium MEDIUMINT, c_int INT, c_uint INT UNSIGNED, c_big BIGINT, c_bit BIT(10), c_float FLOAT, "
      "c_double DOUBLE, c_dec DECIMAL(20,4), c_date DATE, c_time TIME, c_datetime DATETIME(3), "
      "c_stamp TIMESTAMP NULL, c_char CHAR(5), c_varchar VARCHAR(30), c_enum ENUM('a','bb'), "
      "c_set SET('x','y'), c_text TEXT, c_binary BINARY(3), c_varbinary VARBINARY(7), c_blob BLOB)"));
  // Several values are picked to need the wider field type: 65000 is beyond a signed 16-bit
  // integer and 4000000000 beyond a signed 32-bit one, so the unsigned columns map one step up.
  // The bit literal is 512 + 1, which reads as 513.
  Conn->ExecSQL(QStringLiteral(
      "INSERT INTO types VALUES (-5, -300, 65000, 2024, 70000, -2000000000, 4000000000, 9000000000000000000, "
      "b'1000000001', 1.5, 2.25, '1234567890123456.7891', '2024-02-29', '13:45:10', '2024-02-29 13:45:10.250', "
      "'2000-01-01 00:00:00', 'ab', 'zażółć', 'bb', 'x,y', 'długi tekst', 'abc', 'xyz', x'00FF10')"));
  TMySQLQuery *Q = Query(QStringLiteral("SELECT * FROM types"));
  Q->Open();
  struct TCase {
    const char *Column;
    TFieldType Type;
    int Size;
    QString Text;
  };
  // Size means something different by type: the scale for the decimal (4), the longest member for
  // the enum ('bb', 2), and all members joined by commas for the set ('x,y', 3). A time of
  // midnight is left out of a datetime's text, as c_stamp shows, and so are the milliseconds of
  // c_datetime.
  const TCase Cases[] = {
      {"c_tiny", ftSmallint, 0, QStringLiteral("-5")},
      {"c_small", ftSmallint, 0, QStringLiteral("-300")},
      {"c_usmall", ftInteger, 0, QStringLiteral("65000")},
      {"c_year", ftSmallint, 0, QStringLiteral("2024")},
      {"c_medium", ftInteger, 0, QStringLiteral("70000")},
      {"c_int", ftInteger, 0, QStringLiteral("-2000000000")},
      {"c_uint", ftLargeint, 0, QStringLiteral("4000000000")},
      {"c_big", ftLargeint, 0, QStringLiteral("9000000000000000000")},
      {"c_bit", ftLargeint, 0, QStringLiteral("513")},
      {"c_float", ftFloat, 0, QStringLiteral("1,5")},
      {"c_double", ftFloat, 0, QStringLiteral("2,25")},
      {"c_dec", ftBCD, 4, QStringLiteral("1234567890123456,7891")},
      {"c_date", ftDate, 0, QStringLiteral("2024-02-29")},
      {"c_time", ftTime, 0, QStringLiteral("13:45:10")},
      {"c_datetime", ftDateTime, 0, QStringLiteral("2024-02-29 13:45:10")},
      {"c_stamp", ftDateTime, 0, QStringLiteral("2000-01-01")},
      {"c_char", ftString, 5, QStringLiteral("ab")},
      {"c_varchar", ftString, 30, QStringLiteral("zażółć")},
      {"c_enum", ftString, 2, QStringLiteral("bb")},
      {"c_set", ftString, 3, QStringLiteral("x,y")},
      {"c_text", ftMemo, 0, QStringLiteral("długi tekst")},
      {"c_binary", ftBytes, 3, QStringLiteral("abc")},
      {"c_varbinary", ftVarBytes, 7, QStringLiteral("xyz")},
      {"c_blob", ftBlob, 0, AnsiToWide(QByteArray("\x00\xFF\x10", 3))},
  };
  // Fails when a column is added to the table without a case here, which the loop by name would
  // not notice.
  ASSERT_EQ(Q->FieldCount(), int(std::size(Cases)));
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Column);
    TField *F = Q->FieldByName(QString::fromLatin1(C.Column));
    EXPECT_EQ(F->DataType(), C.Type) << FieldTypeName(F->DataType());
    // A size of 0 in the table means the size is not compared.
    if (C.Size) {
      EXPECT_EQ(F->Size(), C.Size);
    }
    EXPECT_EQ(F->AsString(), C.Text);
  }
  // Twenty digits are more than a double can hold exactly, so the decimal field has to keep the
  // server's digits for its text and give the nearest double when asked for a number.
  TField *Dec = Q->FieldByName(QStringLiteral("c_dec"));
  EXPECT_EQ(Dec->DisplayText(), QStringLiteral("1234567890123456,7891")); // exact text
  EXPECT_DOUBLE_EQ(Dec->AsFloat(), 1234567890123456.7891);                 // a double for arithmetic
  EXPECT_EQ(static_cast<TBCDField *>(Dec)->Precision(), 20);
  // The text form dropped the 250 milliseconds, but the value itself still has them.
  EXPECT_EQ(Q->FieldByName(QStringLiteral("c_datetime"))->AsDateTime(),
            EncodeDateTime(2024, 2, 29, 13, 45, 10, 250));
  // For a memo the display text is a placeholder, while AsString above gave the content.
  EXPECT_EQ(Q->FieldByName(QStringLiteral("c_text"))->DisplayText(), QStringLiteral("(MEMO)"));
  // The length is passed because the data begins with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(static_cast<TBlobField *>(Q->FieldByName(QStringLiteral("c_blob")))->AsBytes(),
            QByteArray("\x00\xFF\x10", 3));
}

TEST_F(MySQLTest, NullsAndZeroDates) {
  // With NO_ZERO_DATE in force the server may turn the cast into NULL by itself, and the case
  // would then say nothing about how a real zero date is read.
  Conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = ''"));
  TMySQLQuery *Q = Query(QStringLiteral(
      "SELECT CAST(NULL AS SIGNED) AS n, CAST('0000-00-00' AS DATE) AS zd, NULL AS t, CAST(NULL AS DECIMAL(5,2)) AS d"));
  Q->Open();
  // The zero date is held to the same rule as the true NULLs: there is no such day, so the field
  // reports NULL.
  for (int I = 0; I < Q->FieldCount(); ++I) {
    SCOPED_TRACE(Q->Fields()[I]->FieldName().toStdString());
    EXPECT_TRUE(Q->Fields()[I]->IsNull());
  }
}

TEST_F(MySQLTest, PolishTextRoundTripsInCp1250) {
  const QString Polish = QStringLiteral("ąęłńóśźż ĄĘŁŃÓŚŹŻ");
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS polish"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE polish (ID INT, T_CP VARCHAR(40) CHARACTER SET cp1250, "
                               "T_UTF VARCHAR(40) CHARACTER SET utf8mb4)"));
  // One parameter name stands in two places, and a single assignment fills both, so the two
  // columns receive the same text in different character sets.
  TMySQLQuery *Insert = Query(QStringLiteral("INSERT INTO polish VALUES (1, :A, :A)"));
  Insert->ParamByName(QStringLiteral("A"))->SetAsString(Polish);
  EXPECT_EQ(Insert->ExecSQL(), 1);
  TMySQLQuery *Q = Query(QStringLiteral("SELECT T_CP, T_UTF, HEX(T_CP) AS H, CHAR_LENGTH(T_UTF) AS L FROM polish"));
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("T_CP"))->AsString(), Polish);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("T_UTF"))->AsString(), Polish);
  // Stored as the code page's bytes, one per letter.
  EXPECT_EQ(Q->FieldByName(QStringLiteral("H"))->AsString(),
            QStringLiteral("B9EAB3F1F39C9FBF20A5CAA3D1D38C8FAF"));
  // Eight small letters, a space and eight capitals make 17 characters, the same number as the
  // bytes in the hex text above.
  EXPECT_EQ(Q->FieldByName(QStringLiteral("L"))->AsInteger(), 17);
  // Locate compares the Polish letters without regard to case.
  EXPECT_TRUE(Q->Locate(QStringLiteral("T_CP"), Variant(u"ĄĘŁŃÓŚŹŻ ąęłńóśźż"), loCaseInsensitive));
}

// The same refusal covers a character that arrives through a parameter and one written straight
// into the SQL text. A silent replacement would store or compare something the caller never wrote.
TEST_F(MySQLTest, TextTheCodePageCannotHoldIsAnError) {
  TMySQLQuery *Q = Query(QStringLiteral("SELECT :T AS T"));
  Q->ParamByName(QStringLiteral("T"))->SetAsString(QStringLiteral("日本"));
  EXPECT_EQ(ErrorText([&] { Q->Open(); }),
            QStringLiteral("The statement holds characters that the character set cp1250 cannot hold"));
  EXPECT_EQ(ErrorText([&] { Conn->ExecSQL(QStringLiteral("SELECT '→'")); }),
            QStringLiteral("The statement holds characters that the character set cp1250 cannot hold"));
}

TEST_F(MySQLTest, ParametersAreWrittenAsLiterals) {
  // Names inside quotes and inside the comment are not parameters, which is why the count is six:
  // ':x' and :comment do not add to it.
  TMySQLQuery *Q = Query(QStringLiteral(
      "SELECT :I AS I, :F AS F, :S AS S, :D AS D, :B AS B, :N AS N, '::kept' AS K, ':x' AS Q -- :comment"));
  ASSERT_EQ(Q->Params().Count(), 6);
  Q->ParamByName(QStringLiteral("I"))->SetAsInteger(-7);
  Q->ParamByName(QStringLiteral("F"))->SetAsFloat(0.1);
  // The quote, the backslash and the double quote each need care inside an SQL literal; the text
  // has to come back unchanged.
  Q->ParamByName(QStringLiteral("S"))->SetAsString(QStringLiteral("it's \\ \"quoted\""));
  Q->ParamByName(QStringLiteral("D"))->SetAsDate(EncodeDate(2023, 12, 31));
  Q->ParamByName(QStringLiteral("B"))->SetAsBoolean(true);
  // Clear gives the parameter the value NULL. That differs from never setting it, which is the
  // error checked further down.
  Q->ParamByName(QStringLiteral("N"))->Clear();
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("I"))->AsInteger(), -7);
  EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("F"))->AsFloat(), 0.1);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("it's \\ \"quoted\""));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("2023-12-31"));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("B"))->AsInteger(), 1);
  EXPECT_TRUE(Q->FieldByName(QStringLiteral("N"))->IsNull());
  EXPECT_EQ(Q->FieldByName(QStringLiteral("K"))->AsString(), QStringLiteral("::kept")); // quoted text stays
  // Outside quotes a doubled colon stands for one plain colon and starts no parameter, so a::b is
  // sent as a:b.
  EXPECT_EQ(Query(QStringLiteral("SELECT 1 AS a::b"))->StatementText(), QByteArray("SELECT 1 AS a:b"));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("Q"))->AsString(), QStringLiteral(":x"));

  // A parameter with no value stops the open with its name in the message, and asking for a name
  // the statement does not have raises as well instead of returning null.
  TMySQLQuery *Missing = Query(QStringLiteral("SELECT :Nothing"));
  EXPECT_EQ(ErrorText([&] { Missing->Open(); }), QStringLiteral("No value for parameter 'Nothing'"));
  EXPECT_EQ(ErrorText([&] { Missing->ParamByName(QStringLiteral("Other")); }),
            QStringLiteral("Parameter 'Other' not found"));
}

TEST_F(MySQLTest, ExecSQLReportsAffectedRowsAndServerErrors) {
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS counted"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE counted (ID INT PRIMARY KEY)"));
  EXPECT_EQ(Conn->ExecSQL(QStringLiteral("INSERT INTO counted VALUES (1), (2), (3)")), 3);
  TMySQLQuery *Update = Query(QStringLiteral("UPDATE counted SET ID = ID + 10 WHERE ID >= :From"));
  // IDs 2 and 3 meet the condition and become 12 and 13; 1 stays. The return value and
  // RowsAffected both report these two rows.
  Update->ParamByName(QStringLiteral("From"))->SetAsInteger(2);
  EXPECT_EQ(Update->ExecSQL(), 2);
  EXPECT_EQ(Update->RowsAffected(), 2);
  try {
    // The row with ID 1 was left alone by the update, so this insert breaks the primary key. 1062
    // is the server's code for a duplicate entry.
    Conn->ExecSQL(QStringLiteral("INSERT INTO counted VALUES (1)"));
    ADD_FAILURE() << "no error";
  } catch (const EMySQLError &E) {
    EXPECT_EQ(E.ErrorCode(), 1062);
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Duplicate entry '1'"))) << E.Message().toStdString();
  }
  // The code stays on the connection after the exception has been handled.
  EXPECT_EQ(Conn->ErrorCode(), 1062);
  TMySQLQuery *Bad = Query(QStringLiteral("SELEC 1"));
  try {
    Bad->Open();
    ADD_FAILURE() << "no error";
  } catch (const EMySQLError &E) {
    // 1064 is the server's code for a syntax error. The failed open must also leave the query
    // inactive.
    EXPECT_EQ(E.ErrorCode(), 1064);
  }
  EXPECT_FALSE(Bad->Active());
  // The connection is still usable after the errors.
  TMySQLQuery *Q = Query(QStringLiteral("SELECT COUNT(*) AS N FROM counted"));
  Q->Open();
  // Three rows also show that the refused insert added nothing.
  EXPECT_EQ(Q->FieldByName(QStringLiteral("N"))->AsInteger(), 3);
  EXPECT_EQ(ErrorText([&] { Query(QStringLiteral("DELETE FROM counted"))->Open(); }),
            QStringLiteral("The statement returned no rows"));
  // Q still has its row although another statement has since run on the same connection: an
  // ordinary open keeps its rows on the client side.
  EXPECT_EQ(Q->RecordCount(), 1);
}

TEST_F(MySQLTest, FieldDefinitionsWithoutRunningTheStatement) {
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS described"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE described (ID INT, NAME VARCHAR(12), PRICE DECIMAL(8,2))"));
  TMySQLQuery *Q = Query(QStringLiteral("SELECT ID, NAME, PRICE FROM described"));
  // Updating the definitions fetches the column descriptions and leaves the query closed.
  Q->FieldDefs().Update();
  EXPECT_FALSE(Q->Active());
  ASSERT_EQ(Q->FieldDefs().Count(), 3);
  EXPECT_EQ(Q->FieldDefs()[1]->DataType(), ftString);
  EXPECT_EQ(Q->FieldDefs()[1]->Size(), 12);
  EXPECT_EQ(Q->FieldDefs()[2]->DataType(), ftBCD);
  // For a decimal the definition's Size is the scale and Precision the total digits, so
  // DECIMAL(8,2) gives 2 and 8.
  EXPECT_EQ(Q->FieldDefs()[2]->Size(), 2);
  EXPECT_EQ(Q->FieldDefs()[2]->Precision(), 8);
  // Definitions alone create no fields; without persistent ones these appear when the query opens.
  EXPECT_EQ(Q->FieldCount(), 0);

  // Persistent fields bind by name and survive closing; a wrong type is refused.
  auto *Price = new TBCDField(&Owner);
  Price->SetFieldName(QStringLiteral("PRICE"));
  Price->SetSize(2);
  Price->SetDataSet(Q);
  Q->Open();
  // The statement returns three columns, but once a persistent field exists no default fields are
  // made beside it, so the count stays at one.
  EXPECT_EQ(Q->FieldCount(), 1);
  EXPECT_FALSE(Q->DefaultFields());
  Q->Close();
  EXPECT_EQ(Q->FieldCount(), 1);
  // An integer field is bound to a VARCHAR column. The open compares the types and raises instead
  // of converting.
  auto *Name = new TIntegerField(&Owner);
  Name->SetFieldName(QStringLiteral("NAME"));
  Name->SetDataSet(Q);
  EXPECT_EQ(ErrorText([&] { Q->Open(); }),
            QStringLiteral("Type mismatch for field 'NAME', expecting: ftInteger actual: ftString"));
}

TEST_F(MySQLTest, ConnectionOverTcpAndItsErrors) {
  TComponent Local;
  TMySQLConnection *Tcp = TTestServer::Connect(&Local, true);
  EXPECT_TRUE(Tcp->Connected());
  // The query is a local object with no owner, so it outlives the connection that is freed below
  // and shows what becomes of its link.
  TMySQLQuery Q;
  Q.SetConnection(Tcp);
  Q.SetSQL(QStringLiteral("SELECT 1 AS One"));
  Q.Open();
  Tcp->Close(); // closes its queries
  EXPECT_FALSE(Q.Active());
  Tcp->Free(); // and a freed connection leaves the query without one
  EXPECT_EQ(Q.Connection(), nullptr);

  TMySQLConnection Wrong;
  // The socket is the test server's own, so the attempt gets as far as the login, and the refusal
  // carries the server's code.
  Wrong.HostName = QStringLiteral("localhost");
  Wrong.UnixSocket = TTestServer::Get().Socket;
  Wrong.UserName = QStringLiteral("nobody");
  Wrong.Password = QStringLiteral("x");
  EXPECT_THROW(Wrong.Open(), EMySQLError);
  EXPECT_EQ(Wrong.ErrorCode(), 1045); // access denied
  EXPECT_FALSE(Wrong.ErrorText().isEmpty());
}

// A host with a port reaches that port over TCP, "localhost" and no host
// included (the client library would take them for its default socket and
// drop the port); a socket named, or no port, stays the local socket. The
// server's own view of each session (its port, its client's address) is the
// reference.
TEST_F(MySQLTest, AHostWithAPortConnectsOverTcp) {
  struct TCase {
    const char *Host;
    bool WithPort, WithSocket, Tcp;
  } const Cases[] = {{"localhost", true, false, true},
                     {"", true, false, true},
                     {"127.0.0.1", true, false, true},
                     {"localhost", true, true, false},
                     {"localhost", false, true, false}};
  const QString ServerPort = ServerText(Conn, QStringLiteral("SELECT @@port"));
  // Ties the session's port to the configured one first; the comparisons in the loop then show
  // that each connection reached this server and not another on the machine.
  ASSERT_EQ(ServerPort, QString::number(TTestServer::Get().Port));
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Host) + (C.WithPort ? " port" : "") + (C.WithSocket ? " socket" : ""));
    TComponent Local;
    auto *Other = new TMySQLConnection(&Local);
    Other->HostName = QString::fromLatin1(C.Host);
    // Zero stands for no port given, and an empty socket name for no socket.
    Other->Port = C.WithPort ? TTestServer::Get().Port : 0;
    Other->UnixSocket = C.WithSocket ? TTestServer::Get().Socket : QString();
    Other->UserName = QStringLiteral("root");
    ASSERT_NO_THROW(Other->Open()) << Other->ErrorText().toStdString();
    EXPECT_EQ(ServerText(Other, QStringLiteral("SELECT @@port")), ServerPort);
    // The server names a TCP client by address and port, a socket client "localhost".
    const QString Client = ServerText(Other, QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()"));
    EXPECT_EQ(Client.contains(u':'), C.Tcp) << Client.toStdString();
  }
}

TEST(MySQLNotYetConnected, QueriesConnectBeforeWritingTheirParameters) {
  REQUIRE_TEST_SERVER();
  // No connection was ever opened in this process: the parameters must be
  // escaped by the session the query opens, not before it.
  const QString Value = QStringLiteral("it's \\ \"x\"");
  struct TCase {
    const char *Name;
    std::function<void(TMySQLQuery &)> Run;
  };
  // Three ways of sending a statement have to open the connection by themselves: opening,
  // executing and fetching definitions. A SELECT run through ExecSQL reports 0 affected rows.
  const TCase Cases[] = {
      {"Open", [&](TMySQLQuery &Q) {
         Q.Open();
         EXPECT_EQ(Q.FieldByName(QStringLiteral("A"))->AsString(), Value);
       }},
      {"ExecSQL", [&](TMySQLQuery &Q) { EXPECT_EQ(Q.ExecSQL(), 0); }},
      {"field definitions", [&](TMySQLQuery &Q) {
         Q.FieldDefs().Update();
         EXPECT_EQ(Q.FieldDefs().Count(), 1);
       }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Owner;
    // The connection is set up but not opened here. The check after Run shows that the query did
    // it.
    TMySQLConnection *Conn = TTestServer::Get().NewConnection(&Owner);
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT :A AS A"));
    // Setting a parameter has to work without a session; the value is turned into SQL text later,
    // when the statement is sent.
    Q.ParamByName(QStringLiteral("A"))->SetAsString(Value);
    C.Run(Q);
    EXPECT_TRUE(Conn->Connected());
  }
}

TEST_F(MySQLTest, Utf8mb4ConnectionDecodesAndEncodesByItsCharacterSet) {
  const QString Text = QStringLiteral("zażółć gęślą jaźń ŻÓŁĆ € 日本 😀");
  TComponent Local;
  TMySQLConnection *Utf = TTestServer::Get().NewConnection(&Local);
  Utf->CharacterSet = QStringLiteral("utf8mb4");
  Utf->DatabaseName = TTestServer::DatabaseName();
  Utf->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS utf")); // connects
  Utf->ExecSQL(QStringLiteral("CREATE TABLE utf (v VARCHAR(40) CHARACTER SET utf8mb4, c CHAR(3), "
                              "t TEXT CHARACTER SET utf8mb4, e ENUM('ą','😀') CHARACTER SET utf8mb4)"));
  TMySQLQuery Insert;
  Insert.SetConnection(Utf);
  // Characters outside cp1250 travel both as parameters and as part of the SQL text, so both paths
  // are encoded.
  Insert.SetSQL(QStringLiteral("INSERT INTO utf VALUES (:V, '😀😀😀', :V, '😀')"));
  Insert.ParamByName(QStringLiteral("V"))->SetAsString(Text);
  EXPECT_EQ(Insert.ExecSQL(), 1);

  TMySQLQuery Q;
  Q.SetConnection(Utf);
  // The condition compares the stored value with the parameter, so text encoded differently on its
  // way in or out would find no row.
  Q.SetSQL(QStringLiteral("SELECT v, c, t, e, CHAR_LENGTH(v) AS n FROM utf WHERE v = :V"));
  Q.ParamByName(QStringLiteral("V"))->SetAsString(Text);
  Q.Open();
  ASSERT_EQ(Q.RecordCount(), 1);
  // The emoji is one character to the server but two UTF-16 units in a QString, so the same text
  // has a length of 30 on the client.
  EXPECT_EQ(Q.FieldByName(QStringLiteral("n"))->AsInteger(), 29); // stored as characters, not as cp1250 bytes
  TField *V = Q.FieldByName(QStringLiteral("v"));
  // On this connection text columns give the wide field types, where the cp1250 connection gave
  // ftString and ftMemo.
  EXPECT_EQ(V->DataType(), ftWideString);
  EXPECT_EQ(V->AsString(), Text);
  EXPECT_EQ(Q.FieldByName(QStringLiteral("c"))->AsString(), QStringLiteral("😀😀😀")); // the field holds every unit
  EXPECT_EQ(Q.FieldByName(QStringLiteral("t"))->DataType(), ftWideMemo);
  EXPECT_EQ(Q.FieldByName(QStringLiteral("t"))->AsString(), Text);
  EXPECT_EQ(Q.FieldByName(QStringLiteral("e"))->AsString(), QStringLiteral("😀"));

  // The server's messages come back in the same character set.
  EXPECT_TRUE(ErrorText([&] { Utf->ExecSQL(QStringLiteral("SELECT * FROM żółw_brak")); }).contains(u"żółw_brak"));
  // A character the set cannot hold raises instead of becoming "?".
  Q.ParamByName(QStringLiteral("V"))->SetAsString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
  // The parameter now has half of a surrogate pair, which UTF-8 cannot encode. The query is closed
  // first so that the next open sends the statement with the new value.
  Q.Close();
  EXPECT_EQ(ErrorText([&] { Q.Open(); }),
            QStringLiteral("The statement holds characters that the character set utf8mb4 cannot hold"));
}

TEST_F(MySQLTest, LargeIntegersAndLongTimesKeepTheirValues) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  // The integer is the largest signed 64-bit value, and the two long times are the limits of the
  // server's TIME type.
  TMySQLQuery *Q = Query(QStringLiteral(
      "SELECT CAST(9223372036854775807 AS UNSIGNED) AS big, CAST('838:59:59' AS TIME) AS longest, "
      "CAST('-838:59:59' AS TIME) AS shortest, CAST('-01:30:00.5' AS TIME(1)) AS negative, "
      "CAST('13:45:10' AS TIME) AS day, CAST('30:00:00' AS TIME) AS more"));
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("big"))->DataType(), ftLargeint);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("big"))->AsLargeInt(), INT64_MAX);
  struct TCase {
    const char *Field;
    double Days;
    QString Text;
  };
  // A time is read as a signed part of a day, without wrapping at 24 hours: 30:00:00 is 1.25 days
  // and still prints 30 hours. For the negative case, 1 h 30 min and half a second are 5400.5
  // seconds; the value keeps the half second, the text drops it.
  const TCase Cases[] = {
      {"longest", (838 * 3600 + 59 * 60 + 59) / 86400.0, QStringLiteral("838:59:59")},
      {"shortest", -(838 * 3600 + 59 * 60 + 59) / 86400.0, QStringLiteral("-838:59:59")},
      {"negative", -(5400.5) / 86400.0, QStringLiteral("-1:30:00")},
      {"day", (13 * 3600 + 45 * 60 + 10) / 86400.0, QStringLiteral("13:45:10")},
      {"more", 30 / 24.0, QStringLiteral("30:00:00")},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Field);
    TField *F = Q->FieldByName(QString::fromLatin1(C.Field));
    EXPECT_EQ(F->DataType(), ftTime);
    EXPECT_DOUBLE_EQ(F->AsDateTime(), C.Days);
    EXPECT_EQ(F->AsString(), C.Text);
  }
  // Beyond what ftLargeint holds: the open fails and says so, never wraps.
  TMySQLQuery *Huge = Query(QStringLiteral("SELECT CAST(18446744073709551615 AS UNSIGNED) AS huge"));
  // The value is the largest unsigned 64-bit integer, about twice what a signed one holds;
  // wrapped, it would read as -1.
  EXPECT_EQ(ErrorText([&] { Huge->Open(); }),
            QStringLiteral("Field 'huge': the value 18446744073709551615 is beyond the range of a 64-bit integer"));
  EXPECT_FALSE(Huge->Active());
  // The connection is still usable.
  Huge->SetSQL(QStringLiteral("SELECT 1 AS one"));
  Huge->Open();
  EXPECT_EQ(Huge->FieldByName(QStringLiteral("one"))->AsInteger(), 1);
}

TEST_F(MySQLTest, NonFiniteParametersAreRefused) {
  struct TCase {
    double Value;
    const char *Text;
  };
  // SQL has no numeric literal for these values, so writing one into the statement would give the
  // server a word instead of a number.
  const TCase Cases[] = {{std::nan(""), "NAN"},
                         {std::numeric_limits<double>::infinity(), "INF"},
                         {-std::numeric_limits<double>::infinity(), "-INF"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    TMySQLQuery *Q = Query(QStringLiteral("SELECT :F AS F"));
    Q->ParamByName(QStringLiteral("F"))->SetAsFloat(C.Value);
    EXPECT_EQ(ErrorText([&] { Q->Open(); }),
              QStringLiteral("Parameter 'F': %1 cannot be written as an SQL number").arg(QLatin1String(C.Text)));
    // A date and time is a double as well and gets the same check; here it is tried through
    // ExecSQL, so both ways of sending are covered.
    Q->ParamByName(QStringLiteral("F"))->SetAsDateTime(C.Value);
    EXPECT_THROW(Q->ExecSQL(), EDatabaseError);
  }
}

// Every column type read through the field reader gives what the field gives,
// from the row store and from rows that stream, on both character sets.
TEST_F(MySQLTest, FieldReaderReadsEveryColumnAsItsField) {
  TComponent Local;
  TMySQLConnection *Utf = TTestServer::Get().NewConnection(&Local);
  Utf->CharacterSet = QStringLiteral("utf8mb4");
  Utf->DatabaseName = TTestServer::DatabaseName();
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS reader"));
  Conn->ExecSQL(QStringLiteral(
      "CREATE TABLE reader (c_tiny TINYINT, c_usmall SMALLINT UNSIGNED, c_int INT, c_big BIGINT, c_bit BIT(10), "
      "c_float FLOAT, c_double DOUBLE, c_dec DECIMAL(20,4), c_date DATE, c_time TIME(3), c_datetime DATETIME(3), "
      "c_varchar VARCHAR(30) CHARACTER SET cp1250, c_wide VARCHAR(30) CHARACTER SET utf8mb4, c_binary BINARY(3), "
      "c_varbinary VARBINARY(7), c_text TEXT)"));
  // The three rows are ordinary or extreme values, then zeros and empty texts, then NULL in each
  // column. 1899-12-30 is day zero of the date type, so it has to stay distinct from NULL although
  // its number is 0.
  Conn->ExecSQL(QStringLiteral(
      "INSERT INTO reader VALUES (-5, 65000, -2000000000, -9000000000000000000, b'1000000001', 1.5, -2.25, "
      "'-1234567890123456.7891', '2024-02-29', '-838:59:59', '2024-02-29 13:45:10.250', 'zażółć', 'ŻÓŁĆ', "
      "'abc', 'xyz', 'długi'), (0, 0, 0, 0, b'0', 0, 0, 0, '1899-12-30', '00:00:00', '1899-12-30 00:00:00', '', '', "
      "'', '', ''), (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
  struct TCase {
    const char *Name;
    TMySQLConnection *Connection;
    bool ForwardOnly;
  };
  for (const TCase &C : {TCase{"cp1250, row store", Conn, false}, TCase{"cp1250, streamed", Conn, true},
                         TCase{"utf8mb4, streamed", Utf, true}}) {
    SCOPED_TRACE(C.Name);
    TMySQLQuery Q;
    Q.SetConnection(C.Connection);
    Q.SetSQL(QStringLiteral("SELECT * FROM reader"));
    if (C.ForwardOnly)
      Q.OpenForwardOnly();
    else
      Q.Open();
    EXPECT_EQ(Q.ForwardOnly(), C.ForwardOnly);
    // The readers are built once after the open and reused while the cursor moves, so each has to
    // follow the current row and not keep values from the first.
    std::vector<TFieldReader> Readers;
    for (int I = 0; I < Q.FieldCount(); ++I)
      Readers.emplace_back(Q.Fields()[I]);
    int Rows = 0;
    // Calling First on a stream that has just been opened is allowed, because the cursor still
    // stands on the first row.
    for (Q.First(); !Q.Eof(); Q.Next(), ++Rows)
      for (TFieldReader &R : Readers) {
        SCOPED_TRACE(R.Field()->FieldName().toStdString());
        ExpectReaderMatchesField(R);
      }
    // Guards against a loop that ended early and compared too little.
    EXPECT_EQ(Rows, 3);
  }
}

TEST_F(MySQLTest, ForwardOnlyQueriesReadEachRowOnce) {
  // The table is MariaDB's generated sequence, which yields the numbers 1 to 1000 without a stored
  // table.
  TMySQLQuery *Q = Query(QStringLiteral("SELECT seq AS n, CONCAT('row ', seq) AS t FROM seq_1_to_1000"));
  Q->OpenForwardOnly();
  // While rows stream their number is not known, and -1 says so.
  EXPECT_EQ(Q->RecordCount(), -1);
  // The first row can be read again until the cursor moves on.
  Q->First();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("n"))->AsInteger(), 1);
  int64_t Sum = 0;
  int Rows = 0;
  for (Q->First(); !Q->Eof(); Q->Next(), ++Rows)
    Sum += Q->FieldByName(QStringLiteral("n"))->AsInteger();
  EXPECT_EQ(Rows, 1000);
  // 1000 * 1001 / 2 = 500500. Together with the row count this shows that no number was skipped or
  // read twice.
  EXPECT_EQ(Sum, 500500);
  // Going back would need rows that have already been let go, so First and Last raise once the
  // cursor has moved on.
  const QString Back = QString::fromLatin1(DBText::NotBidirectional);
  EXPECT_EQ(ErrorText([&] { Q->First(); }), Back);
  EXPECT_EQ(ErrorText([&] { Q->Last(); }), Back);
  // Every row was read: the connection is free again, and the query stays open.
  EXPECT_EQ(Conn->ExecSQL(QStringLiteral("DO 1")), 0);
  EXPECT_TRUE(Q->Active());
  // Closing ends the mode: the next open keeps the rows.
  Q->Close();
  Q->Open();
  EXPECT_FALSE(Q->ForwardOnly());
  EXPECT_EQ(Q->RecordCount(), 1000);
  Q->Last();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("t"))->AsString(), QStringLiteral("row 1000"));
}

TEST_F(MySQLTest, AStatementRunWhileRowsStreamGivesTheRestUp) {
  TMySQLQuery *Q = Query(QStringLiteral("SELECT seq AS n FROM seq_1_to_100000"));
  Q->OpenForwardOnly();
  // The open already stands on row 1, so a single Next leads to row 2 with most of the stream
  // still unread.
  Q->Next();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("n"))->AsInteger(), 2);
  // The other statement runs; the stream cannot go on silently shorter.
  EXPECT_EQ(Conn->ExecSQL(QStringLiteral("DO 1")), 0);
  EXPECT_EQ(ErrorText([&] {
              // The case does not fix which Next raises, only that one of ten does. A plain end of
              // data here would look like a complete but shorter result.
              for (int I = 0; I < 10; ++I)
                Q->Next();
            }),
            QStringLiteral("The rest of the rows was given up: the connection ran another statement"));
  Q->Close();
  // Reopening runs the statement again from its first row, and the earlier loss leaves no trace on
  // the query or the connection.
  Q->OpenForwardOnly();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("n"))->AsInteger(), 1);
  Q->Close();
  EXPECT_TRUE(Conn->Connected());
}

// Extreme values come back as the server holds them (its own text of each is the
// reference) or the open fails naming the field; none reads as another value.
TEST_F(MySQLTest, ExtremeValuesMatchTheServersTextOrFailNamingTheField) {
  // The server writes a decimal point, so the field's text can be compared with it directly under
  // these settings.
  TFormatSettingsScope Settings(TFormatSettings::English());
  struct TCase {
    const char *Expression;
    const char *Error; // nullptr: the value reads back
  };
  // The server's DECIMAL goes up to 65 digits and the field to 64. What counts is the digits of
  // the value, not the declared precision: a DECIMAL(65,30) with 64 digits is read, while one with
  // 35 before the point and 30 after is refused.
  const TCase Cases[] = {
      {"CAST('-9999999999999999999999999999999999.999999999999999999999999999999' AS DECIMAL(65,30))", nullptr},
      {"CAST('0.000000000000000000000000000001' AS DECIMAL(65,30))", nullptr},
      {"CAST('99999999999999999999999999999999999.999999999999999999999999999999' AS DECIMAL(65,30))",
       "Field 'v': the value 99999999999999999999999999999999999.999999999999999999999999999999 has more than the 64 "
       "digits a decimal field holds"},
      {"CAST('-99999999999999999999999999999999999999999999999999999999999999999' AS DECIMAL(65,0))",
       "Field 'v': the value -99999999999999999999999999999999999999999999999999999999999999999 has more than the 64 "
       "digits a decimal field holds"},
      {"SUM(CAST('9999999999999999999999999999999999999999999999999999999999999999' AS DECIMAL(64,0)))", nullptr},
      {"CAST(-9223372036854775808 AS SIGNED)", nullptr},
      {"CAST(9223372036854775807 AS UNSIGNED)", nullptr},
      {"CAST('1.7976931348623157e308' AS DOUBLE)", nullptr},
      {"CAST('-2.2250738585072014e-308' AS DOUBLE)", nullptr},
      {"CAST('4.9e-324' AS DOUBLE)", nullptr},
      {"CAST('9999-12-31' AS DATE)", nullptr},
      {"CAST('1000-01-01' AS DATE)", nullptr},
      {"CAST('0001-01-01 00:00:00' AS DATETIME)", nullptr},
      {"CAST('9999-12-31 23:59:59.999' AS DATETIME(3))", nullptr},
      {"CAST('-838:59:59.999' AS TIME(3))", nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Expression);
    const QString E = QString::fromLatin1(C.Expression);
    // The expression is selected three times: as the typed value, as the server's own text, and as
    // a formatted date with microseconds. The argument replaces each %1, and the date format's
    // letters are left as they are. The day column is read for date types alone.
    TMySQLQuery *Q = Query(QStringLiteral("SELECT %1 AS v, CAST(%1 AS CHAR(200)) AS ref, DATE_FORMAT(%1, "
                                          "'%Y-%m-%d %H:%i:%s.%f') AS day").arg(E));
    if (C.Error) {
      EXPECT_EQ(ErrorText([&] { Q->Open(); }), QLatin1String(C.Error));
      EXPECT_FALSE(Q->Active());
      continue;
    }
    Q->Open();
    TField *V = Q->FieldByName(QStringLiteral("v"));
    const QString Ref = Q->FieldByName(QStringLiteral("ref"))->AsString();
    // The field's own type chooses the comparison, so a case that maps to an unexpected type
    // cannot slip through: the default branch fails it.
    switch (V->DataType()) {
    case ftBCD: EXPECT_EQ(V->AsString(), Ref); break;
    case ftLargeint: EXPECT_EQ(V->AsLargeInt(), Ref.toLongLong()); break;
    // Compared exactly and not within a tolerance, so the smallest and largest doubles must
    // survive to the last bit.
    case ftFloat: EXPECT_EQ(V->AsFloat(), Ref.toDouble()); break;
    case ftDate:
    case ftDateTime:
      // The server prints six fractional digits and the client format three, so the last three are
      // cut: 59.999000 becomes 59.999.
      EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), V->AsDateTime()),
                Q->FieldByName(QStringLiteral("day"))->AsString().chopped(3));
      break;
    // The field's text leaves out the fraction, so it is added back by hand. This fits the one
    // TIME case above; another would need to end in .999 as well.
    case ftTime: EXPECT_EQ(V->AsString() + QStringLiteral(".999"), Ref); break;
    default: ADD_FAILURE() << FieldTypeName(V->DataType());
    }
  }
}
