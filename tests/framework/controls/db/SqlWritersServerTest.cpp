// Every writer of SQL text from user values, on the server, as one table of writers x
// values x session modes x character sets (issue 64). The rows of a table are held here
// as well; each statement's rows (or the value the server read) are compared with what
// the same rows give here by plain string rules, so a writer that lets a value out of
// its literal, loses a character or reads a wildcard wrongly returns other rows. The
// session mode is switched after the rows are in: NO_BACKSLASH_ESCAPES (and
// ANSI_QUOTES) off, switched on for the session after connecting (as a statement's
// init text would), and on server-wide with the session taking the server's mode (on
// the server of these cases' own). The table lives here, with the highest layer that writes such SQL: the similar
// search of the controls; the data layer's writers are below it.

#include "TestServer.h"
#include "framework/data/db/ServerTestSupport.h"

#include "framework/controls/JmSearch.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlParams.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

#include <functional>
#include <random>

namespace {

enum class TSessionMode { Off, SessionOn, ServerWide };

struct TSetting {
  const char *Name;
  TSessionMode Mode;
  const char *Charset;
  const char *Flags = "NO_BACKSLASH_ESCAPES"; // the modes switched on (not with Off)
};
void PrintTo(const TSetting &S, std::ostream *Out) { *Out << S.Name; }

// About 1 MB of text holding every character that has broken a literal somewhere
// (but ";": the filter list would make a condition of each of its 25,000 parts).
QString BigText() {
  const QString Piece = u"Zażółć 'gęślą' jaźń \\ \"x\" #x# -- ] /* `"_qs;
  QString Big;
  Big.reserve((1 << 20) + Piece.size());
  while (Big.size() < (1 << 20))
    Big += Piece;
  return Big;
}

const QStringList &Values() {
  static const QStringList List = {u"'"_qs, u"\\"_qs, u"%"_qs, u"_"_qs, u"]"_qs, u"' OR 1=1 -- "_qs, u"#x#"_qs,
                                   QString(QChar(0)), BigText()};
  return List;
}

// LIKE as the server matches it (the rows differ in more than letter case), with
// Escape as the escape character: the segments between "%" found in turn, the first
// at the start, the last at the end.
class TLikePattern {
public:
  TLikePattern(QStringView Pattern, QChar Escape) : FSegments(1) {
    for (qsizetype I = 0; I < Pattern.size(); ++I) {
      const QChar C = Pattern[I];
      if (C == Escape && I + 1 < Pattern.size())
        FSegments.back().push_back({Pattern[++I], false});
      else if (C == u'%')
        FSegments.emplace_back();
      else
        FSegments.back().push_back({C, C == u'_'});
    }
  }
  bool Matches(QStringView Text) const {
    const TSegment &First = FSegments.front(), &Last = FSegments.back();
    if (FSegments.size() == 1)
      return qsizetype(First.size()) == Text.size() && At(Text, First, 0);
    qsizetype Pos = qsizetype(First.size());
    const qsizetype End = Text.size() - qsizetype(Last.size());
    if (End < Pos || !At(Text, First, 0) || !At(Text, Last, End))
      return false;
    for (size_t S = 1; S + 1 < FSegments.size(); ++S) {
      const qsizetype Size = qsizetype(FSegments[S].size());
      while (Pos + Size <= End && !At(Text, FSegments[S], Pos))
        ++Pos;
      if (Pos + Size > End)
        return false;
      Pos += Size;
    }
    return true;
  }

private:
  struct TItem {
    QChar C;
    bool Any; // "_"
  };
  using TSegment = std::vector<TItem>;
  static bool At(QStringView Text, const TSegment &S, qsizetype Pos) {
    if (Pos + qsizetype(S.size()) > Text.size())
      return false;
    for (size_t K = 0; K < S.size(); ++K)
      if (!S[K].Any && S[K].C != Text[Pos + qsizetype(K)])
        return false;
    return true;
  }
  std::vector<TSegment> FSegments;
};

// Seeded random short values of characters that break literals, patterns and macros
// (no ";", which makes a filter list, and no blank or letter-case twin, which the
// server's collations would take as equal), and rows near each of them: the value, it
// between two characters, it less its last character, and its twin that a "%" or "_"
// read as a wildcard would match.
const QStringList &RandomValues() {
  static const QStringList List = [] {
    const QString Alphabet = u"'\"\\%_!#`[]\n\r\t\x1A\u017C\u0142a-/*~.:?"_qs + QChar(0);
    std::mt19937 Random(20261214);
    auto Pick = [&] { return Alphabet[std::uniform_int_distribution<qsizetype>(0, Alphabet.size() - 1)(Random)]; };
    QStringList Values;
    for (int I = 0; I < 30; ++I) {
      QString V;
      for (int N = std::uniform_int_distribution<int>(1, 8)(Random); N > 0; --N)
        V += Pick();
      Values << V;
    }
    return Values;
  }();
  return List;
}
QStringList RowsNear(const QString &V) {
  const QString Twin = QString(V).replace(u'_', u'.').replace(u'%', u"~."_qs);
  return {V, u'a' + V + u'.', V.chopped(1), Twin};
}

QString Hex(const QString &Text) { return QString::fromLatin1(Text.toUtf8().toHex().toUpper()); }

// A writer: the statement it writes for a value, and either which rows of the table
// that statement must return or the text it must hand back (as HEX of utf8mb4).
using TRowTest = std::function<bool(const QString &Row)>;
struct TWriter {
  const char *Name;
  std::function<QString(const QString &V)> Statement;
  std::function<TRowTest(const QString &V)> Rows; // nullptr: Text
  std::function<QString(const QString &V)> Text;
};

TRowTest Equal(const QString &V) {
  return [V](const QString &Row) { return Row == V; };
}
// A LIKE pattern, without an escape character unless one is given (U+FFFF is in no pattern).
TRowTest Like(const QString &Pattern, QChar Escape = QChar(0xFFFF)) {
  return [P = std::make_shared<TLikePattern>(Pattern, Escape)](const QString &Row) { return P->Matches(Row); };
}

QString FilterCondition(TFilterFlag Flag, const QString &V) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"v"_qs);
  Item->SetFieldType(FieldTypes::ftString);
  Item->SetFlag(Flag);
  if (Flag == ffIN)
    Item->ValueArrayIN()->AddValue(Variant(V));
  else
    Item->SetValueDown(Variant(V));
  return Item->GetSQLCondition();
}

QString WithMacro(const QString &Text, const QString &V) {
  TParams Params(nullptr, TCollectionItemClass::Of<TJmParamPersist>());
  Params.CreateParam(ftString, u"x"_qs)->SetValue(Variant(V));
  return SubstituteParamMacros(Text, &Params);
}

const QString Rows = u"SELECT id FROM w WHERE "_qs;

const std::vector<TWriter> &Writers() {
  static const std::vector<TWriter> List = {
      {"QuoteSQLValue", [](const QString &V) { return Rows + u"v = "_qs + QuoteSQLValue(V); }, Equal, {}},
      {"BuildFieldCondition spliced",
       [](const QString &V) {
         return AddSQLCondition(u"SELECT id FROM w -- every row\nORDER BY id"_qs, BuildFieldCondition(u"v"_qs, V, u"="_qs));
       },
       Equal, {}},
      {"filter =", [](const QString &V) { return Rows + FilterCondition(ffEqu, V); }, Equal, {}},
      {"filter IN", [](const QString &V) { return Rows + FilterCondition(ffIN, V); }, Equal, {}},
      {"filter list", [](const QString &V) { return Rows + FilterCondition(ffAND, V); }, Equal, {}},
      // The filter's own rule: a value with "%" or "_" is the whole pattern.
      {"filter contains", [](const QString &V) { return Rows + FilterCondition(ffLike, V); },
       [](const QString &V) {
         return V.contains(u'%') || V.contains(u'_') ? Like(V)
                                                     : TRowTest([V](const QString &Row) { return Row.contains(V); });
       },
       {}},
      {"filter begins", [](const QString &V) { return Rows + FilterCondition(ffLikeBegin, V); },
       [](const QString &V) { return Like(V + u'%'); }, {}},
      {"macro alone", [](const QString &V) { return WithMacro(Rows + u"v = '#x#'"_qs, V); }, Equal, {}},
      {"macro bare", [](const QString &V) { return WithMacro(Rows + u"v = #x#"_qs, V); }, Equal, {}},
      {"macro in a literal", [](const QString &V) { return WithMacro(Rows + u"v = '~#x#'"_qs, V); },
       [](const QString &V) { return Equal(u'~' + V); }, {}},
      // The statement's author wrote a pattern: the value is part of it, LIKE's default escape included.
      {"macro in a LIKE pattern", [](const QString &V) { return WithMacro(Rows + u"v LIKE '%#x#%'"_qs, V); },
       [](const QString &V) { return Like(u'%' + V + u'%', u'\\'); }, {}},
      {"similar search", [](const QString &V) { return FormatSimilarSQL(Rows + u"v LIKE '%s%%' ORDER BY id"_qs, V); },
       [](const QString &V) { return [V](const QString &Row) { return Row.startsWith(V); }; }, {}},
      {"similar search, a text", [](const QString &V) { return FormatSimilarSQL(Rows + u"v = '%s~'"_qs, V); },
       [](const QString &V) { return Equal(V + u'~'); }, {}},
      // The connection's parameters (mysql_real_escape_string, by the last reply's status).
      {"parameter", [](const QString &) { return Rows + u"v = :v"_qs; }, Equal, {}},
      {"literal read back", [](const QString &V) { return u"SELECT HEX(CONVERT("_qs + QuoteSQLValue(V) + u" USING utf8mb4))"_qs; },
       nullptr, [](const QString &V) { return V; }},
      {"macro read back", [](const QString &V) { return WithMacro(u"SELECT HEX(CONVERT('<#x#>' USING utf8mb4))"_qs, V); },
       nullptr, [](const QString &V) { return u'<' + V + u'>'; }},
      {"similar search read back",
       [](const QString &V) { return FormatSimilarSQL(u"SELECT HEX(CONVERT('[%s]' USING utf8mb4))"_qs, V); }, nullptr,
       [](const QString &V) { return u'[' + V + u']'; }},
  };
  return List;
}

class SqlWriters : public ::testing::TestWithParam<TSetting> {
protected:
  void SetUp() override {
    const TSetting &S = GetParam();
    const QString Charset = QString::fromLatin1(S.Charset);
    const QString Flags = QString::fromLatin1(S.Flags);
    QString Database;
    if (S.Mode == TSessionMode::ServerWide) {
      REQUIRE_OWN_TEST_SERVER();
      Admin = TTestServer::Own().NewConnection(&Owner);
      Admin->Open();
      SavedMode = ServerValue(Admin, u"SELECT @@GLOBAL.sql_mode"_qs);
      Admin->ExecSQL(u"SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',"_qs + Flags + u"')"_qs);
      Conn = TTestServer::Own().NewConnection(&Owner);
      Database = u"sql_writers"_qs;
    } else {
      REQUIRE_TEST_SERVER();
      TTestServer::Connect(&Owner)->Close(); // the process's database, dropped at exit
      Conn = TTestServer::Get().NewConnection(&Owner);
      Database = TTestServer::DatabaseName();
    }
    Conn->CharacterSet = Charset;
    Conn->Open();
    Conn->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1").arg(Database));
    Conn->ExecSQL(QStringLiteral("USE %1").arg(Database));
    Conn->ExecSQL(u"DROP TABLE IF EXISTS w"_qs);
    Conn->ExecSQL(QStringLiteral("CREATE TABLE w (id INT PRIMARY KEY, v LONGTEXT CHARACTER SET %1 NOT NULL)").arg(Charset));
    // Each value alone, followed and preceded by "~"; and a few others.
    for (const QString &V : Values())
      for (const QString &Row : {V, V + u'~', u'~' + V})
        Table.push_back(Row);
    Table << u"abc"_qs << u"zzz"_qs << u"~"_qs;
    for (const QString &V : RandomValues())
      Table << RowsNear(V);
    for (int I = 0; I < Table.size(); ++I) {
      TMySQLQuery Insert;
      Insert.SetConnection(Conn);
      Insert.SetSQL(u"INSERT INTO w VALUES (:id, :v)"_qs);
      Insert.ParamByName(u"id"_qs)->SetAsInteger(I);
      Insert.ParamByName(u"v"_qs)->SetAsString(Table[I]);
      Insert.ExecSQL();
    }
    // The session mode, after the rows are in.
    if (S.Mode == TSessionMode::SessionOn)
      Conn->ExecSQL(u"SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',"_qs + Flags + u"')"_qs);
    else if (S.Mode == TSessionMode::ServerWide)
      Conn->ExecSQL(u"SET SESSION sql_mode = @@GLOBAL.sql_mode"_qs);
    for (const QString &Flag : {u"NO_BACKSLASH_ESCAPES"_qs, u"ANSI_QUOTES"_qs})
      ASSERT_EQ(ServerValue(Conn, u"SELECT FIND_IN_SET('"_qs + Flag + u"', @@SESSION.sql_mode) > 0"_qs),
                S.Mode != TSessionMode::Off && Flags.split(u',').contains(Flag) ? u"1"_qs : u"0"_qs);
    ASSERT_EQ(ServerValue(Conn, u"SELECT @@character_set_client"_qs), Charset);
  }
  void TearDown() override {
    if (Admin) {
      Admin->ExecSQL(u"DROP DATABASE IF EXISTS sql_writers"_qs);
      Admin->ExecSQL(u"SET GLOBAL sql_mode = '"_qs + SavedMode + u'\'');
    }
  }

  TComponent Owner;
  TMySQLConnection *Admin = nullptr;
  TMySQLConnection *Conn = nullptr;
  QString SavedMode;
  QStringList Table;

  // Each writer's statement for each value, on the server, against the rows or text
  // the same value gives here.
  void CheckWriters(const QStringList &Values);
};

void SqlWriters::CheckWriters(const QStringList &Values) {
  for (const TWriter &W : Writers()) {
    for (const QString &V : Values) {
      SCOPED_TRACE(std::string(W.Name) + ", value " + (V.size() > 40 ? "of 1 MB" : Hex(V).toStdString()));
      QString SQL;
      try {
        SQL = W.Statement(V);
      } catch (const Exception &E) {
        ADD_FAILURE() << "not written: " << E.Message().toStdString();
        continue;
      }
      TMySQLQuery Q;
      Q.SetConnection(Conn);
      Q.SetSQL(SQL);
      if (TParam *P = Q.Params().FindParam(u"v"_qs))
        P->SetAsString(V);
      try {
        Q.Open();
      } catch (const Exception &E) {
        ADD_FAILURE() << E.Message().left(300).toStdString() << "\n  in " << SQL.left(300).toStdString();
        continue;
      }
      if (W.Rows) {
        QList<int> Got, Expected;
        for (; !Q.Eof(); Q.Next())
          Got << Q.Fields()[0]->AsInteger();
        const TRowTest Selects = W.Rows(V);
        for (int I = 0; I < Table.size(); ++I)
          if (Selects(Table[I]))
            Expected << I;
        std::sort(Got.begin(), Got.end());
        EXPECT_EQ(Got, Expected) << SQL.left(300).toStdString();
      } else {
        ASSERT_EQ(Q.RecordCount(), 1);
        EXPECT_TRUE(Q.Fields()[0]->AsString() == Hex(W.Text(V))) << SQL.left(300).toStdString();
      }
    }
  }
  EXPECT_EQ(ServerValue(Conn, u"SELECT COUNT(*) FROM w"_qs), QString::number(Table.size()));
}

TEST_P(SqlWriters, EveryValueStaysItsValueInEveryWriter) { CheckWriters(Values()); }

TEST_P(SqlWriters, SeededRandomValuesReadAsHere) { CheckWriters(RandomValues()); }

INSTANTIATE_TEST_SUITE_P(SharedServer, SqlWriters,
                         ::testing::Values(TSetting{"Cp1250", TSessionMode::Off, "cp1250"},
                                           TSetting{"Utf8mb4", TSessionMode::Off, "utf8mb4"},
                                           TSetting{"Cp1250NoBackslashEscapesInSession", TSessionMode::SessionOn, "cp1250"},
                                           TSetting{"Utf8mb4NoBackslashEscapesInSession", TSessionMode::SessionOn, "utf8mb4"},
                                           TSetting{"Cp1250AnsiQuotesInSession", TSessionMode::SessionOn, "cp1250",
                                                    "ANSI_QUOTES"},
                                           TSetting{"Utf8mb4AnsiQuotesNoBackslashEscapesInSession",
                                                    TSessionMode::SessionOn, "utf8mb4",
                                                    "ANSI_QUOTES,NO_BACKSLASH_ESCAPES"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(OwnServer, SqlWriters,
                         ::testing::Values(TSetting{"Cp1250NoBackslashEscapesServerWide", TSessionMode::ServerWide, "cp1250"},
                                           TSetting{"Utf8mb4NoBackslashEscapesServerWide", TSessionMode::ServerWide, "utf8mb4"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
