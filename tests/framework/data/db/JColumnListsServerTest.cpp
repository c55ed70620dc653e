// The value lists of ENUM and SET columns read from the server's catalogue, against the
// members the server itself stores when given their numbers, over cp1250 and utf8mb4
// connections, with and without NO_BACKSLASH_ESCAPES and ANSI_QUOTES; members with
// quotes, backslashes, Polish letters and a leading blank.

#include "TestServer.h"
#include "ServerTestSupport.h"

#include "framework/data/JColumnLists.h"
#include "platform/data/MySQL.h"

namespace {

// The parameters are the connection's character set and the session's sql_mode, in that order.
class ColumnListsOnServer : public ::testing::TestWithParam<std::tuple<const char *, const char *>> {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    TTestServer::Connect(&Owner); // the database exists
    Conn = TTestServer::Get().NewConnection(&Owner);
    // The character set is assigned before Open so that it holds from the start of the session.
    // The database is then chosen with USE.
    Conn->CharacterSet = QString::fromLatin1(std::get<0>(GetParam()));
    Conn->Open();
    Conn->ExecSQL(QStringLiteral("USE %1").arg(TTestServer::DatabaseName()));
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS lists_t"));
    Conn->ExecSQL(QStringLiteral(
        "CREATE TABLE lists_t (id INT PRIMARY KEY, "
        "e ENUM('a', 'it''s', 'back\\\\slash', 'Żółw', ' lead', '') NULL, "
        "s SET('x', 'ź', 'o''k') NOT NULL DEFAULT '', "
        "b ENUM('A', 'a') CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL DEFAULT 'A', "
        "v VARCHAR(10)) CHARACTER SET utf8mb4"));
    // The mode changes only after CREATE TABLE, whose literals rely on backslash escapes. The
    // server receives back\\slash there and stores back\slash; under NO_BACKSLASH_ESCAPES it would
    // store both backslashes.
    Conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QString::fromLatin1(std::get<1>(GetParam()))));
  }
  // The texts the server stores for the values Numbers of Column, in order.
  QStringList Stored(const QString &Column, const QList<int> &Numbers) {
    Conn->ExecSQL(QStringLiteral("DELETE FROM lists_t"));
    // The numbers go in unquoted, so the server picks the members itself: by position for an ENUM,
    // by bit mask for a SET.
    for (int I = 0; I < Numbers.size(); ++I)
      Conn->ExecSQL(QStringLiteral("INSERT INTO lists_t (id, %1) VALUES (%2, %3)").arg(Column).arg(I).arg(Numbers[I]));
    return Rows(Conn, QStringLiteral("SELECT %1 FROM lists_t ORDER BY id").arg(Column));
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
};

TEST_P(ColumnListsOnServer, ListsAreTheMembersTheServerStores) {
  // The bare name and the name qualified with the database must give the same lists.
  for (const QString &Table : {QStringLiteral("lists_t"), TTestServer::DatabaseName() + QStringLiteral(".lists_t")}) {
    SCOPED_TRACE(Table.toStdString());
    const std::map<QString, TFieldValueList> Lists = ReadColumnValueLists(Conn, Table);
    ASSERT_EQ(Lists.size(), 3u) << "the VARCHAR column has no list";
    const TFieldValueList &E = Lists.at(QStringLiteral("e"));
    // ENUM positions start at 1, so 6 is the declared empty member and not the server's error
    // value 0.
    EXPECT_EQ(E.Values, Stored(QStringLiteral("e"), {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(E.Values[1], QStringLiteral("it's"));
    EXPECT_EQ(E.Values[2], QStringLiteral("back\\slash"));
    EXPECT_FALSE(E.Set);
    EXPECT_TRUE(E.Nullable);
    EXPECT_TRUE(E.CaseInsensitive);
    const TFieldValueList &S = Lists.at(QStringLiteral("s"));
    // Each number has a single bit set, so 1, 2 and 4 store one member each; 3 would store the
    // first two joined by a comma.
    EXPECT_EQ(S.Values, Stored(QStringLiteral("s"), {1, 2, 4}));
    EXPECT_TRUE(S.Set);
    EXPECT_FALSE(S.Nullable);
    const TFieldValueList &B = Lists.at(QStringLiteral("b"));
    EXPECT_EQ(B.Values, Stored(QStringLiteral("b"), {1, 2}));
    EXPECT_FALSE(B.CaseInsensitive) << "a binary collation tells A from a";
  }
  // An unknown table gives an empty map and no exception.
  EXPECT_TRUE(ReadColumnValueLists(Conn, QStringLiteral("no_such_table")).empty());
}

// In the third case the parser sees two backslashes before the first n and one before the second,
// so the results are a backslash with n and a line feed. In the last case the doubled quote counts
// as a quote inside the member, which therefore never ends.
TEST(ColumnLists, ColumnTypesThatAreNoListOrDoNotParse) {
  struct TCase {
    const char *Type;
    bool Parses;
    QStringList Values;
  } const Cases[] = {
      {"enum('a','b')", true, {u"a"_qs, u"b"_qs}},
      {"set('')", true, {QString()}},
      {"ENUM('x''y','\\\\n','\\n')", true, {u"x'y"_qs, u"\\n"_qs, u"\n"_qs}},
      {"varchar(10)", false, {}},
      {"enum('a'", false, {}},
      {"enum('a',b)", false, {}},
      {"enum('a''", false, {}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Type);
    TFieldValueList List;
    // The list is filled beforehand to show that a parsed type replaces it and a failed one leaves
    // it as it was.
    List.Values = {u"kept"_qs};
    EXPECT_EQ(ParseColumnTypeList(QString::fromUtf8(C.Type), List), C.Parses);
    EXPECT_EQ(List.Values, C.Parses ? C.Values : QStringList{u"kept"_qs});
  }
}

// Two character sets and two modes give four runs of the parameterised test.
INSTANTIATE_TEST_SUITE_P(CharsetsAndModes, ColumnListsOnServer,
                         ::testing::Combine(::testing::Values("cp1250", "utf8mb4"),
                                            ::testing::Values("STRICT_ALL_TABLES",
                                                              "NO_BACKSLASH_ESCAPES,ANSI_QUOTES")));

} // namespace
