// The data-set GUI services over a MariaDB browse shell: the key choices start on the
// given key and hand back the key the choice ended on, checked against the server's
// own rows; the busy cursor while a statement runs, with and without an open bracket.

#include "framework/core/CoreTestSupport.h"
#include "framework/ui/db/ShellOnMariaDB.h"

#include "framework/ui/JDBFormUtils.h"

#include <set>

namespace {

class DbGuiSupportOnMariaDB : public ShellOnMariaDB {
protected:
  TDbGuiDialogs Saved = DbGuiDialogs();

  void SetUp() override {
    REQUIRE_TEST_SERVER();
    ConnectWork();
    Conn->ExecSQL(u"DROP TABLE IF EXISTS gui_towary"_qs);
    Conn->ExecSQL(u"CREATE TABLE gui_towary (id INT PRIMARY KEY, nazwa VARCHAR(40)) ENGINE=InnoDB"_qs);
    Conn->ExecSQL(u"INSERT INTO gui_towary SELECT seq * 7, CONCAT(ELT(1 + seq % 3, 'Łódź ', 'Żary ', 'Kraków '), seq) "
                  "FROM seq_1_to_60"_qs);
    NewData(u"cdsTowary"_qs);
    OpenShell(u"t"_qs, u"SELECT t.* FROM gui_towary t ORDER BY t.nazwa"_qs);
    ASSERT_EQ(Data->RecordCount(), 60);
  }
  void TearDown() override {
    DbGuiDialogs() = Saved;
    ShellOnMariaDB::TearDown();
  }
};

TEST_F(DbGuiSupportOnMariaDB, KeyChoicesStartOnTheKeyAndAnswerTheChosenRow) {
  TDbGuiSupport Support;
  // The stand-in for the record-choice dialog: notes where the shell stands, then
  // moves to the row named Pick, as a user's click would.
  Variant StartKey;
  QString Pick;
  bool Answer = true;
  DbGuiDialogs().ChooseRecord = [&](const QString &, TPersistentDataSetShell *S, int, int, int, const QString &) {
    StartKey = S->GetKeyValue();
    EXPECT_TRUE(Data->Locate(u"nazwa"_qs, Variant(Pick), {}));
    return Answer;
  };
  const int Start = ServerValue(Conn, u"SELECT id FROM gui_towary WHERE nazwa = 'Żary 40'"_qs).toInt();
  const int Chosen = ServerValue(Conn, u"SELECT id FROM gui_towary WHERE nazwa = 'Kraków 8'"_qs).toInt();
  ASSERT_GT(Start, 0);
  ASSERT_GT(Chosen, 0);
  Pick = u"Kraków 8"_qs;
  Data->First();
  Variant Value(Start);
  ASSERT_TRUE(Support.ChooseShellValue(Shell, Value, u"Towar"_qs, QString()));
  EXPECT_EQ(StartKey.AsInteger(), Start);
  EXPECT_EQ(Value.AsInteger(), Chosen);

  // Into a field of a data set read from the server.
  std::unique_ptr<TClientDataSet> Order(Work->OpenClientDataSet(
      QStringLiteral("SELECT %1 AS id_towaru, 'zamówienie' AS opis").arg(Start), nullptr));
  TField *Key = Order->FieldByName(u"id_towaru"_qs);
  Pick = u"Łódź 21"_qs;
  ASSERT_TRUE(Support.ChooseShellFieldValue(Shell, Key, u"Towar"_qs, QString()));
  EXPECT_EQ(StartKey.AsInteger(), Start);
  EXPECT_EQ(Order->State(), dsEdit);
  EXPECT_EQ(Key->AsInteger(), ServerValue(Conn, u"SELECT id FROM gui_towary WHERE nazwa = 'Łódź 21'"_qs).toInt());

  // Cancel: nothing written.
  Order->Cancel();
  Answer = false;
  Pick = u"Żary 1"_qs;
  EXPECT_FALSE(Support.ChooseShellFieldValue(Shell, Key, u"Towar"_qs, QString()));
  EXPECT_EQ(Order->State(), dsBrowse);
  EXPECT_EQ(Key->AsInteger(), Start);
}

// Samples the cursor while the server works on a statement.
TEST_F(DbGuiSupportOnMariaDB, BusyCursorWhileAStatementRuns) {
  DBFormUtilsInitialization();
  struct TFinish {
    ~TFinish() { DBFormUtilsFinalization(); }
  } Finish;
  std::set<int> Seen;
  const TServerWaitScope Sampling([&] {
    Seen.insert(int(DBScreenCursor->GetCursor()));
    return false;
  });
  Conn->ExecSQL(u"DO SLEEP(0.3)"_qs);
  EXPECT_EQ(Seen, std::set<int>{int(TDBCursorKind::SQLWait)});
  EXPECT_EQ(DBScreenCursor->GetCursor(), TDBCursorKind::Default);

  // Inside a bracket the statement leaves the bracket's cursor alone.
  Seen.clear();
  DBScreenCursor->BeginBusy(TDBCursorKind::HourGlass);
  Conn->ExecSQL(u"DO SLEEP(0.3)"_qs);
  EXPECT_EQ(Seen, std::set<int>{int(TDBCursorKind::HourGlass)});
  EXPECT_EQ(DBScreenCursor->GetCursor(), TDBCursorKind::HourGlass);
  DBScreenCursor->EndBusy();
  EXPECT_EQ(DBScreenCursor->GetCursor(), TDBCursorKind::Default);
}

} // namespace
