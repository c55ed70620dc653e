// Values on their way back to the server: what the user typed is what the
// server holds afterwards, read back by another session as the server's own
// text; the WHERE of where-all finds a row whatever types its columns have;
// an edit that would change several rows, or a value the server would not
// store as typed, is an update error and the rows stay as they were.

#include "ErrorOf.h"
#include "TestServer.h"
#include "platform/data/ClientDataSetTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/Provider.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DateTimeFormat.h"

#include <functional>
#include <map>

namespace {

class ColumnValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Other = TTestServer::Connect(&Owner);
    Table = QStringLiteral("cv_%1").arg(
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
    Other->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table));
  }
  // A connection of its own in CharacterSet, its session in Mode.
  TMySQLConnection *Connect(const QString &CharacterSet, const QString &Mode = QString()) {
    TMySQLConnection *C = TTestServer::Connect(&Owner);
    C->Close();
    C->CharacterSet = CharacterSet;
    C->DatabaseName = TTestServer::DatabaseName();
    C->Open();
    if (!Mode.isNull())
      C->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(Mode));
    return C;
  }
  // The test's table with Columns, holding Rows (an SQL VALUES list; none when empty).
  void Make(const QString &Columns, const QString &Rows) {
    Other->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table));
    Other->ExecSQL(QStringLiteral("CREATE TABLE %1 (%2) CHARACTER SET utf8mb4").arg(Table, Columns));
    if (!Rows.isEmpty())
      Other->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES %2").arg(Table, Rows));
  }
  TSQLClientDataSet *Client(TMySQLConnection *Conn, const QString &SQL) {
    auto *C = new TSQLClientDataSet(&Owner);
    C->SetConnection(Conn);
    C->SetCommandText(SQL);
    C->InnerProvider()->OnUpdateError = [this](TObject *, TClientDataSet *, EUpdateError &E, TUpdateKind,
                                                TResolverResponse &) { Errors << E.Message(); };
    C->Open();
    return C;
  }
  // The rows of a statement as the server gives them, each row's values joined with "|".
  QStringList ServerRows(const QString &SQL) {
    TComponent O;
    TMySQLQuery *Q = NewQuery(&O, Other, QStringLiteral("rows"), SQL);
    Q->Open();
    QStringList Rows;
    for (; !Q->Eof(); Q->Next()) {
      QStringList Values;
      for (int I = 0; I < Q->FieldCount(); ++I)
        Values << (Q->Fields()[I]->IsNull() ? QStringLiteral("NULL") : Q->Fields()[I]->AsString());
      Rows << Values.join(QLatin1Char('|'));
    }
    return Rows;
  }
  QString ServerText(const QString &SQL) {
    const QStringList Rows = ServerRows(SQL);
    return Rows.isEmpty() ? QStringLiteral("(no row)") : Rows[0];
  }
  bool Find(TDataSet *D, const char *Field, const Variant &Value) {
    return D->Locate(QString::fromLatin1(Field), Value, {});
  }

  TComponent Owner;
  TMySQLConnection *Other = nullptr;
  QString Table;
  QStringList Errors;
};

TField *FieldOf(TDataSet *D, const char *Name) { return D->FieldByName(QString::fromLatin1(Name)); }

// Days of a TIME typed as a signed duration.
Variant Duration(int Hours, int Minutes, int Seconds, int MSecs, bool Negative) {
  const double Ms = ((Hours * 60.0 + Minutes) * 60 + Seconds) * 1000 + MSecs;
  return Variant((Negative ? -Ms : Ms) / MSecsPerDay);
}

QByteArray AllBytes(bool Reversed) {
  QByteArray B(256, '\0');
  for (int I = 0; I < 256; ++I)
    B[I] = char(Reversed ? 255 - I : I);
  return B;
}

} // namespace

// One table holding every column type at its edge values; each column is
// edited alone and saved with the where-all comparison (so every other column's
// old value must find the row), under strict and non-strict modes, with
// NO_BACKSLASH_ESCAPES and ANSI_QUOTES, on utf8mb4 and cp1250 connections.
// After each save another session reads the whole row back as text: the edited
// column holds what was typed, every other column what it held.
TEST_F(ColumnValuesTest, EveryColumnTypeEditedAloneHoldsWhatWasTyped) {
  struct TColumn {
    const char *Name;
    const char *Type;
    const char *Initial; // an SQL literal
    const char *Shown;   // how the server's text of the column is read ("%1": the column)
  };
  const TColumn Columns[] = {
      {"ti", "TINYINT", "-128", "CAST(%1 AS CHAR)"},
      {"tiu", "TINYINT UNSIGNED", "255", "CAST(%1 AS CHAR)"},
      {"si", "SMALLINT", "-32768", "CAST(%1 AS CHAR)"},
      {"siu", "SMALLINT UNSIGNED", "65535", "CAST(%1 AS CHAR)"},
      {"mi", "MEDIUMINT", "-8388608", "CAST(%1 AS CHAR)"},
      {"miu", "MEDIUMINT UNSIGNED", "16777215", "CAST(%1 AS CHAR)"},
      {"i", "INT", "-2147483648", "CAST(%1 AS CHAR)"},
      {"iu", "INT UNSIGNED", "4294967295", "CAST(%1 AS CHAR)"},
      {"bi", "BIGINT", "-9223372036854775808", "CAST(%1 AS CHAR)"},
      {"biu", "BIGINT UNSIGNED", "9223372036854775807", "CAST(%1 AS CHAR)"},
      {"b1", "BIT(1)", "b'1'", "CAST(%1 + 0 AS CHAR)"},
      {"b8", "BIT(8)", "b'10101010'", "CAST(%1 + 0 AS CHAR)"},
      {"b64", "BIT(64)", "x'7FFFFFFFFFFFFFFF'", "CAST(%1 + 0 AS CHAR)"},
      {"f", "FLOAT", "3.14159", "CAST(%1 AS CHAR)"},
      {"d", "DOUBLE", "0.1e0 + 0.2e0", "CAST(%1 AS CHAR)"},
      {"dc", "DECIMAL(19,4)", "123456789012345.6789", "CAST(%1 AS CHAR)"},
      {"dc38", "DECIMAL(38,10)", "1234567890123456789012345678.1234567890", "CAST(%1 AS CHAR)"},
      {"dt", "DATE", "'1800-01-01'", "CAST(%1 AS CHAR)"},
      {"dtm", "DATETIME", "'1800-01-01 06:30:00'", "CAST(%1 AS CHAR)"},
      {"dtm6", "DATETIME(6)", "'1899-12-29 06:00:00.123456'", "CAST(%1 AS CHAR)"},
      {"ts", "TIMESTAMP NULL DEFAULT NULL", "'2024-01-02 03:04:05'", "CAST(%1 AS CHAR)"},
      {"tm", "TIME", "'-12:34:56'", "CAST(%1 AS CHAR)"},
      {"tm6", "TIME(6)", "'-00:00:01.234567'", "CAST(%1 AS CHAR)"},
      {"y", "YEAR", "1901", "CAST(%1 AS CHAR)"},
      {"c", "CHAR(10)", "'Zażółć'", "CAST(%1 AS CHAR)"},
      {"v", "VARCHAR(40)", "'abc'", "CONCAT('[', %1, ']')"},
      {"t", "TEXT", "'Zażółć gęślą jaźń'", "CAST(%1 AS CHAR)"},
      {"e", "ENUM('a','B','ć')", "'B'", "CAST(%1 AS CHAR)"},
      {"s", "SET('x','y','ż')", "'x,y'", "CAST(%1 AS CHAR)"},
      {"bn", "BINARY(4)", "x'00FF0010'", "HEX(%1)"},
      {"vb", "VARBINARY(8)", "x'00FF'", "HEX(%1)"},
      {"bl", "BLOB", "x'000102'", "HEX(%1)"},
  };
  struct TEdit {
    const char *Column;
    std::function<void(TField *)> Type;
    QString Held; // the server's text afterwards
  };
  const auto Bytes = [](const QByteArray &Value) {
    return [Value](TField *F) {
      if (auto *B = dynamic_cast<TBytesField *>(F))
        B->SetAsBytes(Value);
      else
        static_cast<TBlobField *>(F)->SetAsBytes(Value);
    };
  };
  const std::vector<TEdit> Edits = {
      {"ti", [](TField *F) { F->SetAsInteger(127); }, "127"},
      {"tiu", [](TField *F) { F->SetAsInteger(0); }, "0"},
      {"si", [](TField *F) { F->SetAsInteger(32767); }, "32767"},
      {"siu", [](TField *F) { F->SetAsInteger(1); }, "1"},
      {"mi", [](TField *F) { F->SetAsInteger(8388607); }, "8388607"},
      {"miu", [](TField *F) { F->SetAsInteger(0); }, "0"},
      {"i", [](TField *F) { F->SetAsInteger(2147483647); }, "2147483647"},
      {"iu", [](TField *F) { F->SetAsLargeInt(4294967294); }, "4294967294"},
      {"bi", [](TField *F) { F->SetAsLargeInt(9223372036854775807); }, "9223372036854775807"},
      {"biu", [](TField *F) { F->SetAsLargeInt(9223372036854775806); }, "9223372036854775806"},
      {"b1", [](TField *F) { F->SetAsInteger(0); }, "0"},
      {"b8", [](TField *F) { F->SetAsInteger(85); }, "85"},
      {"b64", [](TField *F) { F->SetAsLargeInt(9223372036854775806); }, "9223372036854775806"},
      {"f", [](TField *F) { F->SetAsFloat(2.71828); }, "2.71828"},
      {"d", [](TField *F) { F->SetAsFloat(0.1 + 0.7); }, "0.7999999999999999"},
      {"dc", [](TField *F) { F->SetAsString(QStringLiteral("-987654321098765,4321")); }, "-987654321098765.4321"},
      {"dc38", [](TField *F) { F->SetAsString(QStringLiteral("-9999999999999999999999999999,9999999999")); },
       "-9999999999999999999999999999.9999999999"},
      {"dt", [](TField *F) { F->SetAsDateTime(EncodeDate(1899, 12, 29)); }, "1899-12-29"},
      {"dtm", [](TField *F) { F->SetAsDateTime(EncodeDateTime(1801, 2, 3, 23, 59, 58, 0)); }, "1801-02-03 23:59:58"},
      {"dtm6", [](TField *F) { F->SetAsDateTime(EncodeDateTime(1850, 6, 7, 8, 9, 10, 123)); },
       "1850-06-07 08:09:10.123000"},
      {"ts", [](TField *F) { F->SetAsDateTime(EncodeDateTime(2030, 12, 31, 23, 59, 59, 0)); }, "2030-12-31 23:59:59"},
      {"tm", [](TField *F) { F->SetValue(Duration(838, 59, 59, 0, true)); }, "-838:59:59"},
      {"tm6", [](TField *F) { F->SetValue(Duration(1, 2, 3, 456, true)); }, "-01:02:03.456000"},
      {"y", [](TField *F) { F->SetAsInteger(2155); }, "2155"},
      {"c", [](TField *F) { F->SetAsString(QStringLiteral("zażółć")); }, "zażółć"},
      // Only trailing blanks, then only the case: each is a change of its own.
      {"v", [](TField *F) { F->SetAsString(QStringLiteral("abc  ")); }, "[abc  ]"},
      {"v", [](TField *F) { F->SetAsString(QStringLiteral("ABC  ")); }, "[ABC  ]"},
      {"v", [](TField *F) { F->SetAsString(QStringLiteral("O'Brien \\ \"x\" `y` ąę")); }, "[O'Brien \\ \"x\" `y` ąę]"},
      {"t", [](TField *F) { F->SetAsString(QStringLiteral("zażółć GĘŚLĄ\njaźń 'x' \\")); }, "zażółć GĘŚLĄ\njaźń 'x' \\"},
      {"e", [](TField *F) { F->SetAsString(QStringLiteral("ć")); }, "ć"},
      {"s", [](TField *F) { F->SetAsString(QStringLiteral("y,ż")); }, "y,ż"},
      {"bn", Bytes(QByteArray::fromHex("27005C00")), "27005C00"},
      {"vb", Bytes(QByteArray::fromHex("FF27FF5C22")), "FF27FF5C22"},
      {"bl", Bytes(AllBytes(true)), QString::fromLatin1(AllBytes(true).toHex().toUpper())},
  };
  QStringList Definitions{QStringLiteral("id INT PRIMARY KEY")}, Names{QStringLiteral("id")},
      Initials{QStringLiteral("1")}, Shown{QStringLiteral("id")};
  for (const TColumn &C : Columns) {
    Definitions << QStringLiteral("%1 %2").arg(QLatin1String(C.Name), QString::fromUtf8(C.Type));
    Names << QLatin1String(C.Name);
    Initials << QString::fromUtf8(C.Initial);
    Shown << QString::fromLatin1(C.Shown).arg(QLatin1String(C.Name));
  }
  const QString Row = QStringLiteral("SELECT %1 FROM %2").arg(Shown.join(QStringLiteral(", ")), Table);
  for (const char *Mode : {"STRICT_ALL_TABLES", "", "STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,ANSI_QUOTES",
                           "NO_BACKSLASH_ESCAPES,ANSI_QUOTES"})
    for (const char *CharacterSet : {"utf8mb4", "cp1250"}) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(Mode), QLatin1String(CharacterSet)).toStdString());
      Make(Definitions.join(QStringLiteral(", ")), QLatin1Char('(') + Initials.join(QStringLiteral(", ")) + QLatin1Char(')'));
      // The row as the server holds it, column by column.
      QStringList Held = ServerText(Row).split(QLatin1Char('|'));
      ASSERT_EQ(Held.size(), Names.size());
      TMySQLConnection *Conn = Connect(QLatin1String(CharacterSet), QLatin1String(Mode));
      TSQLClientDataSet *C = Client(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
      for (const TEdit &Edit : Edits) {
        SCOPED_TRACE(Edit.Column);
        Errors.clear();
        C->Edit();
        Edit.Type(FieldOf(C, Edit.Column));
        C->Post();
        EXPECT_EQ(C->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(C->ChangeCount(), 0);
        Held[Names.indexOf(QLatin1String(Edit.Column))] = Edit.Held;
        EXPECT_EQ(ServerText(Row), Held.join(QLatin1Char('|')));
      }
      // Read again, the row still finds itself by every column.
      C->Close();
      C->Open();
      C->Edit();
      FieldOf(C, "i")->SetAsInteger(5);
      C->Post();
      EXPECT_EQ(C->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
      delete C;
      delete Conn;
    }
}

namespace {

// Puts the cursor on the record whose field holds exactly Text (case and blanks count).
bool GoTo(TDataSet *D, const char *Field, const QString &Text) {
  for (D->First(); !D->Eof(); D->Next())
    if (FieldOf(D, Field)->AsString() == Text)
      return true;
  return false;
}

} // namespace

// A decimal goes from the field to the statement and into the change test as
// its exact digits, and the WHERE compares it exactly.
TEST_F(ColumnValuesTest, DecimalsTravelExactly) {
  Make(QStringLiteral("id INT PRIMARY KEY, note VARCHAR(20), amount DECIMAL(19,4), big DECIMAL(38,10)"),
       QStringLiteral("(1,'a',123456789012345.6789,12345678901234567890.1234567890),(2,'b',1.0000,1.0000000000)"));
  const QString Rows = QStringLiteral("SELECT id, note, CAST(amount AS CHAR), CAST(big AS CHAR) FROM %1 ORDER BY id").arg(Table);
  TSQLClientDataSet *C = Client(TTestServer::Connect(&Owner), QStringLiteral("SELECT * FROM %1").arg(Table));
  // A change in the fourth decimal place, which a double does not tell apart.
  ASSERT_TRUE(Find(C, "id", Variant(1)));
  C->Edit();
  FieldOf(C, "amount")->SetAsString(QStringLiteral("123456789012345,6781"));
  C->Post();
  EXPECT_EQ(C->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ServerRows(Rows)[0], QStringLiteral("1|a|123456789012345.6781|12345678901234567890.1234567890"));
  C->Edit();
  FieldOf(C, "amount")->SetAsString(QStringLiteral("987654321098765,4321"));
  FieldOf(C, "big")->SetAsString(QStringLiteral("98765432109876543210,0123456789"));
  C->Post();
  C->Append();
  FieldOf(C, "id")->SetAsInteger(3);
  FieldOf(C, "amount")->SetAsString(QStringLiteral("111111111111111,1111"));
  C->Post();
  EXPECT_EQ(C->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ServerRows(Rows), QStringList({QStringLiteral("1|a|987654321098765.4321|98765432109876543210.0123456789"),
                                           QStringLiteral("2|b|1.0000|1.0000000000"),
                                           QStringLiteral("3|NULL|111111111111111.1111|NULL")}));
  // Another user changes the last digit, the same double: the WHERE sees it.
  Other->ExecSQL(QStringLiteral("UPDATE %1 SET big = 98765432109876543210.0123456788 WHERE id = 1").arg(Table));
  ASSERT_TRUE(Find(C, "id", Variant(1)));
  C->Edit();
  FieldOf(C, "note")->SetAsString(QStringLiteral("mine"));
  C->Post();
  Errors.clear();
  EXPECT_EQ(C->ApplyUpdates(-1), 1);
  EXPECT_EQ(Errors, QStringList(QStringLiteral("Record not found or changed by another user")));
  EXPECT_EQ(ServerRows(Rows)[0], QStringLiteral("1|a|987654321098765.4321|98765432109876543210.0123456788"));
}

// An edit or delete whose WHERE would match several rows changes none of
// them: texts that are no key are compared case- and blank-exactly, and rows
// that are the same in every column are an update error of that record, taken
// back whatever else the save holds.
TEST_F(ColumnValuesTest, AnEditOfRowsThatCannotBeToldApartChangesNone) {
  const QString Columns = QStringLiteral("name VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, qty INT");
  const QString Values = QStringLiteral("('abc',1),('ABC',1),('x',5),('x  ',5),('dup',2),('dup',2),('one',3)");
  Make(Columns, Values);
  const QString Rows = QStringLiteral("SELECT CONCAT('[', name, ']'), qty FROM %1 ORDER BY BINARY name, qty").arg(Table);
  for (const char *CharacterSet : {"cp1250", "utf8mb4"}) {
    SCOPED_TRACE(CharacterSet);
    const QStringList Before = ServerRows(Rows);
    TSQLClientDataSet *C = Client(Connect(QLatin1String(CharacterSet)), QStringLiteral("SELECT * FROM %1").arg(Table));
    ASSERT_TRUE(GoTo(C, "name", QStringLiteral("abc")));
    C->Edit();
    FieldOf(C, "qty")->SetAsInteger(100);
    C->Post();
    ASSERT_TRUE(GoTo(C, "name", QStringLiteral("x")));
    C->Edit();
    FieldOf(C, "qty")->SetAsInteger(7);
    C->Post();
    ASSERT_TRUE(GoTo(C, "name", QStringLiteral("ABC")));
    C->Delete();
    EXPECT_EQ(C->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ServerRows(Rows), QStringList({QStringLiteral("[abc]|100"), QStringLiteral("[dup]|2"),
                                             QStringLiteral("[dup]|2"), QStringLiteral("[one]|3"),
                                             QStringLiteral("[x]|7"), QStringLiteral("[x  ]|5")}));
    // Twins in every column: the edit and the delete are refused, the rows
    // stay, and the good change in the same save is kept.
    ASSERT_TRUE(GoTo(C, "name", QStringLiteral("dup")));
    C->Edit();
    FieldOf(C, "qty")->SetAsInteger(9);
    C->Post();
    ASSERT_TRUE(GoTo(C, "name", QStringLiteral("one")));
    C->Edit();
    FieldOf(C, "qty")->SetAsInteger(4);
    C->Post();
    EXPECT_EQ(C->ApplyUpdates(-1), 1);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("nie da się odróżnić"))) << Errors[0].toStdString();
    C->CancelUpdates();
    Errors.clear();
    ASSERT_TRUE(GoTo(C, "name", QStringLiteral("dup")));
    C->Delete();
    EXPECT_EQ(C->ApplyUpdates(-1), 1);
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(ServerRows(Rows), QStringList({QStringLiteral("[abc]|100"), QStringLiteral("[dup]|2"),
                                             QStringLiteral("[dup]|2"), QStringLiteral("[one]|4"),
                                             QStringLiteral("[x]|7"), QStringLiteral("[x  ]|5")}));
    delete C;
    Errors.clear();
    // The same rows again for the other connection.
    Make(Columns, Values);
    EXPECT_EQ(ServerRows(Rows), Before);
  }
}

// Part of a composite key tells no row apart: an edit through it is refused
// and taken back; through the whole key it is saved.
TEST_F(ColumnValuesTest, PartOfAKeyDoesNotTellRowsApart) {
  Make(QStringLiteral("a INT, b INT, v INT, PRIMARY KEY (a, b)"), QStringLiteral("(1,1,0),(1,2,0)"));
  const QString Rows = QStringLiteral("SELECT a, b, v FROM %1 ORDER BY a, b").arg(Table);
  for (const char *Sql : {"SELECT a, v FROM %1", "SELECT a, b, v FROM %1"}) {
    SCOPED_TRACE(Sql);
    const bool Whole = QLatin1String(Sql).contains(QLatin1String(" b,"));
    TSQLClientDataSet *C = Client(TTestServer::Connect(&Owner), QString::fromLatin1(Sql).arg(Table));
    C->Edit();
    FieldOf(C, "v")->SetAsInteger(7);
    C->Post();
    Errors.clear();
    EXPECT_EQ(C->ApplyUpdates(-1), Whole ? 0 : 1) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ServerRows(Rows), Whole ? QStringList({QStringLiteral("1|1|7"), QStringLiteral("1|2|0")})
                                      : QStringList({QStringLiteral("1|1|0"), QStringLiteral("1|2|0")}));
    delete C;
  }
}

// Date-times before 1899-12-30 with a time of day, and a BIT(64) with its top
// bit set, read as the server holds them (the BIT beyond the 64-bit integer
// is refused naming the column, as a BIGINT UNSIGNED is).
TEST_F(ColumnValuesTest, OldDateTimesAndFullBitsReadAsTheServerHoldsThem) {
  Make(QStringLiteral("id INT PRIMARY KEY, dtm DATETIME, dtm6 DATETIME(6), b BIT(64)"),
       QStringLiteral("(1,'1800-01-01 06:30:00','1899-12-29 06:00:00.123456',x'7FFFFFFFFFFFFFFF'),"
                      "(2,'1899-12-30 18:00:00','1753-01-01 23:59:59.999',x'FFFFFFFFFFFFFFFF')"));
  const QString Format = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");
  TComponent O;
  TMySQLQuery *Q = NewQuery(&O, Other, QStringLiteral("q"), QStringLiteral("SELECT id, dtm, dtm6 FROM %1 ORDER BY id").arg(Table));
  Q->Open();
  TSQLClientDataSet *C = Client(Other, QStringLiteral("SELECT id, dtm, dtm6 FROM %1 ORDER BY id").arg(Table));
  for (TDataSet *D : {static_cast<TDataSet *>(Q), static_cast<TDataSet *>(C)}) {
    QStringList Read;
    for (D->First(); !D->Eof(); D->Next())
      Read << FormatDateTime(Format, FieldOf(D, "dtm")->AsDateTime(), TFormatSettings::English()) + QLatin1Char('|') +
                  FormatDateTime(Format, FieldOf(D, "dtm6")->AsDateTime(), TFormatSettings::English());
    EXPECT_EQ(Read, QStringList({QStringLiteral("1800-01-01 06:30:00.000|1899-12-29 06:00:00.123"),
                                 QStringLiteral("1899-12-30 18:00:00.000|1753-01-01 23:59:59.999")}));
  }
  TMySQLQuery *Bits = NewQuery(&O, Other, QStringLiteral("bits"), QStringLiteral("SELECT b FROM %1 WHERE id = 1").arg(Table));
  Bits->Open();
  EXPECT_EQ(Bits->Fields()[0]->AsLargeInt(), 9223372036854775807);
  TMySQLQuery *Full = NewQuery(&O, Other, QStringLiteral("full"), QStringLiteral("SELECT id, b FROM %1").arg(Table));
  const QString Error = ErrorOf([&] { Full->Open(); });
  EXPECT_TRUE(Error.contains(QStringLiteral("'b'")) && Error.contains(QStringLiteral("18446744073709551615")))
      << Error.toStdString();
}

// A column selected twice takes one value: two fields that changed it must
// agree, else the save refuses naming the column and the server keeps its value.
TEST_F(ColumnValuesTest, AColumnSelectedTwiceTakesOneValue) {
  Make(QStringLiteral("id INT PRIMARY KEY, name VARCHAR(20)"), QStringLiteral("(1,'a')"));
  const QString Name = QStringLiteral("SELECT name FROM %1").arg(Table);
  TSQLClientDataSet *C = Client(TTestServer::Connect(&Owner), QStringLiteral("SELECT id, name, name AS name2 FROM %1").arg(Table));
  C->Edit();
  FieldOf(C, "name")->SetAsString(QStringLiteral("x"));
  FieldOf(C, "name2")->SetAsString(QStringLiteral("y"));
  C->Post();
  EXPECT_EQ(C->ApplyUpdates(-1), 1);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("Kolumna name "))) << Errors[0].toStdString();
  EXPECT_EQ(ServerText(Name), QStringLiteral("a"));
  C->CancelUpdates();
  for (const char *Typed : {"both", "second"}) {
    C->Edit();
    FieldOf(C, "name2")->SetAsString(QLatin1String(Typed));
    if (QLatin1String(Typed) == QLatin1String("both"))
      FieldOf(C, "name")->SetAsString(QLatin1String(Typed));
    C->Post();
    EXPECT_EQ(C->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ServerText(Name), QLatin1String(Typed));
  }
}

// A second user's save of a memo or a blob over the first one's is a conflict
// of where-all, as for any other column.
TEST_F(ColumnValuesTest, ASecondSaveOverASavedMemoOrBlobIsAConflict) {
  const QString Columns =
      QStringLiteral("id INT PRIMARY KEY, name VARCHAR(40), note VARCHAR(40), memo TEXT, qty INT, pic BLOB");
  struct TCase {
    const char *Column;
    bool Blob;
    std::function<void(TField *, const QString &)> Type;
  };
  const TCase Cases[] = {
      {"memo", false, [](TField *F, const QString &Text) { F->SetAsString(Text); }},
      {"pic", true, [](TField *F, const QString &Text) { static_cast<TBlobField *>(F)->SetAsBytes(Text.toUtf8() + '\0'); }},
  };
  for (const char *CharacterSet : {"utf8mb4", "cp1250"})
    for (const TCase &Case : Cases) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(CharacterSet), QLatin1String(Case.Column)).toStdString());
      Make(Columns, QStringLiteral("(1,'n','o','zażółć',1,x'00ff')"));
      const QString Sql = QStringLiteral("SELECT * FROM %1").arg(Table);
      TSQLClientDataSet *A = Client(Connect(QLatin1String(CharacterSet)), Sql);
      TSQLClientDataSet *B = Client(Connect(QLatin1String(CharacterSet)), Sql);
      A->Edit();
      Case.Type(FieldOf(A, Case.Column), QStringLiteral("A-ą"));
      A->Post();
      EXPECT_EQ(A->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
      B->Edit();
      Case.Type(FieldOf(B, Case.Column), QStringLiteral("B-ę"));
      B->Post();
      EXPECT_EQ(B->ApplyUpdates(0), 1);
      EXPECT_EQ(Errors, QStringList(QStringLiteral("Record not found or changed by another user")));
      Errors.clear();
      QByteArray Saved = QStringLiteral("A-ą").toUtf8();
      if (Case.Blob)
        Saved += '\0';
      EXPECT_EQ(ServerText(QStringLiteral("SELECT HEX(%1) FROM %2").arg(QLatin1String(Case.Column), Table)),
                QString::fromLatin1(Saved.toHex().toUpper()));
      // Unchanged by anyone since, the memo and the blob find the row.
      A->Edit();
      FieldOf(A, "qty")->SetAsInteger(2);
      A->Post();
      EXPECT_EQ(A->ApplyUpdates(0), 0) << Errors.join(QLatin1Char('\n')).toStdString();
      delete A;
      delete B;
    }
}

// A value the column cannot hold is an update error naming it, under every
// mode: the server's error in a strict one, its warning in one that is not
// (where it would have stored something else), the field's own check for a
// decimal; the row stays as it was.
TEST_F(ColumnValuesTest, AValueTheColumnCannotHoldIsRefusedNamingIt) {
  Make(QStringLiteral("id INT PRIMARY KEY, ti TINYINT, dec4 DECIMAL(19,4), d DATE"), QStringLiteral("(1, 1, 1.5, '2024-01-01')"));
  const QString Row = QStringLiteral("SELECT ti, CAST(dec4 AS CHAR), d FROM %1").arg(Table);
  const QString Before = ServerText(Row);
  // Refused where it is first known: a decimal by its field as it is typed
  // (the field knows the column's precision), a TINYINT's range by the save.
  enum class TRefused { WhenTyped, WhenSaved };
  struct TCase {
    const char *Column;
    std::function<void(TField *)> Type;
    TRefused Refused;
  };
  const TCase Cases[] = {
      {"ti", [](TField *F) { F->SetAsInteger(300); }, TRefused::WhenSaved},
      {"dec4", [](TField *F) { F->SetAsString(QStringLiteral("1234567890123456,1")); }, TRefused::WhenTyped},
      {"dec4", [](TField *F) { F->SetAsFloat(1e16); }, TRefused::WhenTyped},
  };
  for (const char *Mode : {"STRICT_ALL_TABLES", ""})
    for (const TCase &Case : Cases) {
      SCOPED_TRACE(QStringLiteral("'%1' %2").arg(QLatin1String(Mode), QLatin1String(Case.Column)).toStdString());
      TSQLClientDataSet *C = Client(Connect(QStringLiteral("cp1250"), QLatin1String(Mode)),
                                    QStringLiteral("SELECT * FROM %1").arg(Table));
      C->Edit();
      QString Refusal;
      try {
        Case.Type(FieldOf(C, Case.Column));
      } catch (const Exception &E) {
        Refusal = E.Message();
      }
      EXPECT_EQ(Refusal.isEmpty(), Case.Refused == TRefused::WhenSaved) << Refusal.toStdString();
      C->Post();
      Errors.clear();
      EXPECT_EQ(C->ApplyUpdates(-1), Case.Refused == TRefused::WhenSaved ? 1 : 0);
      if (Case.Refused == TRefused::WhenSaved) {
        ASSERT_EQ(Errors.size(), 1);
        Refusal = Errors[0];
      }
      EXPECT_TRUE(Refusal.contains(QStringLiteral("'%1'").arg(QLatin1String(Case.Column)))) << Refusal.toStdString();
      EXPECT_EQ(ServerText(Row), Before);
      delete C;
    }
}
