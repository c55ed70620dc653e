// The data layer when the server or the network fails, through a TCP
// forwarder the test controls (TcpForwarder.h) in front of the shared test
// server: refused connections, connections dropped before a statement, in the
// middle of its reply, after the server ran it but before its answer arrived,
// and replies held back past the connection's read timeout. Every case checks
// against the server itself (a direct connection) that no row, edit or time
// stamp is lost, nothing is written twice, and that the program keeps running
// (the exit hook is never called by itself).

#include "ServerTestSupport.h"
#include "TcpForwarder.h"
#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/core/JAppExit.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/data/JSqlWork.h"
#include "framework/data/JmSQBAdapter.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/Scope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {
namespace serverfailure {

// Every row of a table as "id|name", in id order, read by the server itself.
QString ServerRows(TMySQLConnection *Conn, const QString &Table) {
  return Rows(Conn, QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(Table)).join(u',');
}

// The rows of an open data set as "id|name" ("<null>" for a Null), in id order.
QString LocalRows(TDataSet *D) {
  std::map<int, QString> Sorted;
  QStringList Unkeyed;
  for (D->First(); !D->Eof(); D->Next()) {
    const TField *Id = D->FieldByName(u"id"_qs);
    const QString Name = D->FieldByName(u"name"_qs)->AsString();
    if (Id->IsNull())
      Unkeyed << u"<null>|"_qs + Name;
    else
      Sorted[Id->AsInteger()] = QString::number(Id->AsInteger()) + u'|' + Name;
  }
  QStringList Out;
  for (const auto &[Id, Row] : Sorted)
    Out << Row;
  return (Out + Unkeyed).join(u',');
}

// The shared server behind a forwarder, a connection through it (read timeout
// one second) serving the SQL work service, and a direct connection as the
// reference. The reconnection's waits are recorded, not waited.
class ThroughForwarder : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Direct = TTestServer::Connect(&Owner);
    LoadFrameworkSchema(Direct);
    Forwarder = std::make_unique<TTcpForwarder>(TTestServer::Get().Port);
    Conn = new TMySQLConnection(&Owner);
    Conn->HostName = u"127.0.0.1"_qs;
    Conn->Port = Forwarder->Port();
    Conn->UserName = u"root"_qs;
    Conn->DatabaseName = TTestServer::DatabaseName();
    Conn->CharacterSet = u"utf8mb4"_qs;
    Conn->LoginPrompt = false;
    Conn->ReadTimeout = 1;
    Conn->BeforeConnect = [this](TObject *) { ++Connects; };
    Conn->Open();
    Work->SetConnection(Conn);
    Work->ReconnectWait = [this](int, int, int Ms) {
      Waits << Ms;
      return true;
    };
    ConnectSupport = Work;
    GuiSupport = Gui;
    TErrorLogContext Log;
    Log.Now = [] { return Now(); };
    Log.FileName = LogDir.filePath(u"ErrLog.sql"_qs);
    SetErrorLogContext(Log);
    OldHook = SetApplicationExitHook([this](int Code) { ExitCodes << Code; });
  }
  void TearDown() override {
    SetApplicationExitHook(OldHook);
    ResetErrorLog();
    Shells.clear();
    Sets.clear();
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
    Forwarder.reset();
  }
  // A framework client data set through the forwarder and its shell, opened.
  TClientDataSetBrowseShell *OpenShell(const QString &SQL, const QString &TimeField = QString()) {
    Sets.emplace_back(Work->CreateClientDataSet());
    Sets.back()->SetName(QStringLiteral("sfData%1").arg(Sets.size()));
    Shells.push_back(std::make_unique<TClientDataSetBrowseShell>());
    TClientDataSetBrowseShell *S = Shells.back().get();
    S->KeyFieldNames = u"id"_qs;
    S->TableAlias = u"i"_qs;
    S->TimeField = TimeField;
    S->BaseSQL = SQL;
    S->SetDataSet(Sets.back().get());
    S->Refresh(false);
    return S;
  }
  void Edit(TDataSet *D, int Id, const QString &Name) {
    ASSERT_TRUE(D->Locate(u"id"_qs, Id, {})) << Id;
    D->Edit();
    D->FieldByName(u"name"_qs)->SetAsString(Name);
    D->Post();
  }

  QTemporaryDir LogDir;
  TComponent Owner;
  TMySQLConnection *Direct = nullptr;
  TMySQLConnection *Conn = nullptr;
  std::unique_ptr<TTcpForwarder> Forwarder;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  std::vector<std::unique_ptr<TClientDataSet>> Sets;
  std::vector<std::unique_ptr<TClientDataSetBrowseShell>> Shells;
  QList<int> Waits;
  QList<int> ExitCodes;
  int Connects = 0;
  TApplicationExitHook OldHook;
};

// Three edits, then the server refuses every connection: no save ends the
// program, none loses an edit, a refresh of another list during the outage
// says what failed, and the attempts wait between them. Once the server is
// back the next save writes the three edits.
TEST_F(ThroughForwarder, AnOutageKeepsEveryEditAndTheProgramRunning) {
  Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_items (id INT PRIMARY KEY, name VARCHAR(20))"_qs);
  Direct->ExecSQL(u"INSERT INTO sf_items SELECT seq, CONCAT('n', seq) FROM seq_1_to_5"_qs);
  Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_other (id INT PRIMARY KEY, name VARCHAR(20))"_qs);
  Direct->ExecSQL(u"INSERT INTO sf_other VALUES (1, 'x')"_qs);
  TClientDataSetBrowseShell *Items = OpenShell(u"SELECT i.* FROM sf_items i"_qs);
  TClientDataSetBrowseShell *Other = OpenShell(u"SELECT i.* FROM sf_other i"_qs);
  TDataSet *D = Items->GetDataSet();
  Edit(D, 1, u"e1"_qs);
  Edit(D, 3, u"e3"_qs);
  Edit(D, 5, u"e5"_qs);
  const QString Edited = u"1|e1,2|n2,3|e3,4|n4,5|e5"_qs;
  Forwarder->Refuse();
  Forwarder->DropAll();
  Gui->ConfirmAnswer = false;

  for (int Save = 1; Save <= 2; ++Save) {
    SCOPED_TRACE(Save);
    try {
      Items->Save(0);
      ADD_FAILURE() << "a save without a server fails";
    } catch (const EMySQLError &E) {
      EXPECT_TRUE(IsConnectionLossCode(E.ErrorCode())) << E.ErrorCode() << " " << E.Message().toStdString();
    }
    EXPECT_EQ(LocalRows(D), Edited);
    EXPECT_EQ(Items->GetChangeCount(), 3);
  }
  // The refresh of the other list fails, and says so.
  Gui->Calls.clear();
  Other->ReopenKeepingKey();
  EXPECT_EQ(Gui->Calls.filter(u"ReportError("_qs + Other->OpenErrorText()).size(), 1) << Gui->Calls.join(u'\n').toStdString();
  EXPECT_TRUE(ExitCodes.isEmpty()) << "the program ended by itself";
  EXPECT_TRUE(Gui->Calls.filter(u"Confirm("_qs).isEmpty()) << "ending was offered while edits wait";
  // Not back to back: every reconnection waited 0.5, 1 and 2 seconds between its attempts.
  ASSERT_FALSE(Waits.isEmpty());
  for (int I = 0; I < Waits.size(); ++I)
    EXPECT_EQ(Waits[I], (QList<int>{500, 1000, 2000})[I % 3]) << I;

  Forwarder->Accept();
  EXPECT_EQ(Items->Save(0), 0);
  EXPECT_EQ(Items->GetChangeCount(), 0);
  EXPECT_EQ(ServerRows(Direct, u"sf_items"_qs), Edited);
  Other->ReopenKeepingKey();
  EXPECT_EQ(LocalRows(Other->GetDataSet()), ServerRows(Direct, u"sf_other"_qs));
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// A user interface whose progress window reports Cancel.
class TCancellingGui : public TRecordingGuiSupport {
public:
  bool GetProgressCancelled() override { return true; }
};

// The progress window of the waits offers Cancel, and Cancel ends the
// attempts at once: the error says the user stopped them.
TEST_F(ThroughForwarder, TheAttemptsCanBeCancelled) {
  auto Cancelling = std::make_shared<TCancellingGui>();
  Cancelling->ConfirmAnswer = false;
  GuiSupport = Cancelling;
  Work->ReconnectWait = nullptr;
  Work->ReconnectWaits = {20, 20, 20};
  Forwarder->Refuse();
  Forwarder->DropAll();
  Connects = 0;
  try {
    Work->Reconnect();
    ADD_FAILURE() << "a reconnection the user cancelled raises";
  } catch (const EConnectionLost &E) {
    EXPECT_TRUE(E.Message().contains(TSqlWork::ReconnectCancelledText)) << E.Message().toStdString();
  }
  EXPECT_EQ(Connects, 1) << "one attempt at once, none after Cancel";
  const QStringList Progress = Cancelling->Calls.filter(u"Progress"_qs);
  EXPECT_EQ(Progress, QStringList({u"OpenProgress()"_qs, u"ShowProgressTitle("_qs + TSqlWork::LostLeadText + u")"_qs,
                                   u"SetProgressText("_qs + TSqlWork::ReconnectProgressText(2, 4) + u")"_qs,
                                   u"CloseProgress()"_qs}));
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// The incremental refresh whose re-read of the changed rows fails: the
// network drops before the statement, in the middle of its rows, or holds
// them past the read timeout, or the server raises on it (a subquery giving
// two rows, 1242). The rows stay as they were, the row that holds the
// high-water time stamp (changed by nobody) among them, and so does MaxTime;
// the error is told, and the next refresh brings every change.
TEST_F(ThroughForwarder, AFailedIncrementalRefreshKeepsEveryRowAndTheMark) {
  using TCut = TTcpForwarder::TCut;
  struct TCase {
    const char *Name;
    std::optional<TCut> Cut;
  } const Cases[] = {{"dropped before the re-read", TCut::Before},
                     {"dropped in the middle of its rows", TCut::MidReply},
                     {"held past the read timeout", TCut::StallReply},
                     {"the server raises 1242", std::nullopt}};
  const QString SQL = u"SELECT i.id, i.name, i.changed, (SELECT s.v FROM sf_sub s WHERE s.id = i.id) AS sub "
                      "FROM sf_ts i ORDER BY i.id"_qs;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_ts (id INT PRIMARY KEY, name VARCHAR(20), changed DATETIME NOT NULL)"_qs);
    Direct->ExecSQL(u"INSERT INTO sf_ts SELECT seq, CONCAT('n', seq), TIMESTAMP('2026-01-01 10:00:00') - "
                    "INTERVAL (30 - seq) SECOND FROM seq_1_to_30"_qs);
    Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_sub (id INT, v INT)"_qs);
    Direct->ExecSQL(u"INSERT INTO sf_sub SELECT seq, seq FROM seq_1_to_30"_qs);
    Shells.clear();
    Sets.clear();
    TClientDataSetBrowseShell *Shell = OpenShell(SQL, u"changed"_qs);
    TDataSet *D = Shell->GetDataSet();
    ASSERT_EQ(D->RecordCount(), 30);
    const QString Before = LocalRows(D);
    const TDateTime Mark = Shell->MaxTime;
    ASSERT_EQ(DateTimeToStr(Mark), DateTimeToStr(EncodeDateTime(2026, 1, 1, 10, 0, 0, 0)));
    // Two rows change; row 30 keeps the old high-water stamp, so it is among
    // the rows the refresh lists (">=").
    Direct->ExecSQL(u"UPDATE sf_ts SET name = CONCAT('srv', id), changed = '2026-01-02 00:00:00' WHERE id IN (27, 28)"_qs);
    if (C.Cut)
      Forwarder->CutAt("select i.id, i.name", *C.Cut, 1, 40);
    else
      Direct->ExecSQL(u"INSERT INTO sf_sub VALUES (27, 99)"_qs);
    Gui->Calls.clear();
    Shell->Refresh(false);
    if (C.Cut) {
      EXPECT_TRUE(Forwarder->CutDone());
    }
    EXPECT_EQ(LocalRows(D), Before);
    EXPECT_EQ(DateTimeToStr(Shell->MaxTime), DateTimeToStr(Mark));
    EXPECT_EQ(Gui->Calls.filter(u"ShowMessage(Err RefreshWithMaxTime: "_qs).size(), 1) << Gui->Calls.join(u'\n').toStdString();

    Forwarder->ClearCut();
    Direct->ExecSQL(u"DELETE FROM sf_sub WHERE v = 99"_qs);
    Shell->Refresh(false);
    EXPECT_EQ(LocalRows(D), ServerRows(Direct, u"sf_ts"_qs));
    EXPECT_EQ(DateTimeToStr(Shell->MaxTime), DateTimeToStr(EncodeDateTime(2026, 1, 2, 0, 0, 0, 0)));
    EXPECT_TRUE(ExitCodes.isEmpty());
  }
}

// A statement whose init text sets a session variable the main statement
// reads, opened while the server lets the idle session go during the filter
// question (the forwarder drops the connection there). The open connects again
// by itself; the init text runs again on the new session, so the rows are
// the ones the variable selects, not none. When the second session is lost
// too, the open fails naming the lost session. An init text whose answer is
// lost is not run again (it may not bear running twice): the open fails
// before the question, saying the connection was lost.
TEST_F(ThroughForwarder, AnInitTextRunsAgainWhenItsSessionWasLost) {
  Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_items (id INT PRIMARY KEY, name VARCHAR(20))"_qs);
  Direct->ExecSQL(u"INSERT INTO sf_items SELECT seq, CONCAT('n', seq) FROM seq_1_to_30"_qs);
  struct TCase {
    const char *Name;
    bool LostIdle, LostTwice, CutInit;
    int Questions;
    const char *Report; // nullptr: the statement opens
  } const Cases[] = {{"lost while the question is open", false, false, false, 1, nullptr},
                     {"lost while the program stood idle, and again at the question", true, false, false, 1, nullptr},
                     {"lost again after the init text ran again", false, true, false, 1, "Sesja serwera"},
                     {"lost in the middle of the init text", false, false, true, 0, "Lost connection"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSQBInfo Info;
    TSQBParams Params, ParamsHash;
    TFilterConteners Filters;
    std::unique_ptr<TClientDataSet> Data(Work->CreateClientDataSet());
    Data->SetName(u"sfInit"_qs);
    TClientDataSetBrowseShell Shell;
    Shell.SetDataSet(Data.get());
    TSQBAdapter Adapter;
    Adapter.Info = &Info;
    Adapter.Params = &Params;
    Adapter.ParamsHash = &ParamsHash;
    Adapter.FilterContainer = &Filters;
    Adapter.SetShell(&Shell);
    Info.SetSQLText(u"SELECT i.id FROM sf_items i WHERE i.id <= @sf_limit"_qs);
    Info.SetSQLInitText(u"SET @sf_limit = 7"_qs);
    Adapter.CollectParams();
    int Questions = 0;
    Shell.OnFilterDialog = [&](QObject *, int &Result) {
      ++Questions;
      Result = 0;
      Forwarder->DropAll();
      // The connection's end reaches the client before the statement goes out.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    if (C.LostTwice)
      Forwarder->CutAt("set @sf_limit", TTcpForwarder::TCut::AfterReply, 2);
    if (C.CutInit)
      Forwarder->CutAt("set @sf_limit", TTcpForwarder::TCut::LoseReply, 1);
    if (C.LostIdle) {
      Forwarder->DropAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Gui->Calls.clear();
    const bool Opened = Adapter.Execute(false);
    EXPECT_EQ(Questions, C.Questions) << "the question is not asked again";
    const QStringList Reports = Gui->Calls.filter(u"ReportError("_qs);
    if (C.Report) {
      EXPECT_FALSE(Opened);
      EXPECT_FALSE(Data->Active()) << "no result read without the init text";
      ASSERT_EQ(Reports.size(), 1) << Gui->Calls.join(u'\n').toStdString();
      EXPECT_TRUE(Reports[0].contains(QString::fromLatin1(C.Report))) << Reports[0].toStdString();
    } else {
      ASSERT_TRUE(Opened) << Gui->Calls.join(u'\n').toStdString();
      EXPECT_EQ(QString::number(Data->RecordCount()), ServerValue(Direct, u"SELECT COUNT(*) FROM sf_items WHERE id <= 7"_qs));
      EXPECT_TRUE(Reports.isEmpty()) << Reports.join(u'\n').toStdString();
    }
    Forwarder->ClearCut();
    Adapter.SetShell(nullptr);
  }
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// The table every save case starts from, and the client data set of a save
// that edits row 1, deletes row 3 and inserts a row: with Key the new row's
// id, else the server gives it (AUTO_INCREMENT), so a second insert of it
// would be a second row.
class ASaveThroughForwarder : public ThroughForwarder {
protected:
  std::unique_ptr<TClientDataSet> Prepare(const Variant &Key = Variant()) {
    Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_apply (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20))"_qs);
    Direct->ExecSQL(u"INSERT INTO sf_apply VALUES (1, 'a'), (2, 'b'), (3, 'c')"_qs);
    std::unique_ptr<TClientDataSet> D(Work->CreateClientDataSet());
    D->SetName(u"sfApply"_qs);
    D->SetCommandText(u"SELECT id, name FROM sf_apply"_qs);
    D->Open();
    Edit(D.get(), 1, u"a2"_qs);
    EXPECT_TRUE(D->Locate(u"id"_qs, 3, {}));
    D->Delete();
    D->Append();
    if (!VarIsNull(Key))
      D->FieldByName(u"id"_qs)->SetValue(Key);
    D->FieldByName(u"name"_qs)->SetAsString(u"d"_qs);
    D->Post();
    return D;
  }
  // The server's rows, the new ones (id above 3) as "new".
  QString Server() {
    return ServerValue(Direct, u"SELECT GROUP_CONCAT(IF(id <= 3, id, 'new'), '|', name ORDER BY name) FROM sf_apply"_qs);
  }
  const QString Base = u"1|a,2|b,3|c"_qs;
  const QString Saved = u"1|a2,2|b,new|d"_qs;
};

// Every statement of a save cut every way: before it reaches the server, in
// the middle of its answer, after the server ran it with the answer lost,
// after its first answer packet (and the COMMIT's answer held past the read
// timeout). After the first save the server holds either nothing of it (the
// changes wait in the log) or all of it (the log is empty); the next save
// leaves every row exactly once.
TEST_F(ASaveThroughForwarder, EveryCutOfASaveLeavesEachRowOnceAndTheLogRight) {
  using TCut = TTcpForwarder::TCut;
  // The statements of one save, nothing cut.
  QList<QByteArray> Steps;
  {
    std::unique_ptr<TClientDataSet> D = Prepare();
    Forwarder->ClearStatements();
    EXPECT_EQ(D->ApplyUpdates(0), 0);
    Steps = Forwarder->Statements();
    EXPECT_EQ(Server(), Saved);
    EXPECT_EQ(ServerValue(Direct, u"SELECT COUNT(*) FROM _apply_receipts"_qs), u"0"_qs) << "a receipt answered goes";
  }
  QStringList Names;
  for (const QByteArray &S : Steps)
    Names << QString::fromUtf8(S.left(30));
  ASSERT_GE(Steps.size(), 7) << Names.join(u'\n').toStdString();
  EXPECT_TRUE(Names.filter(u"INSERT INTO `_apply_receipts`"_qs).size() == 1) << Names.join(u'\n').toStdString();
  const std::pair<TCut, const char *> Cuts[] = {{TCut::Before, "before"},
                                                {TCut::MidReply, "in its answer"},
                                                {TCut::LoseReply, "answer lost"},
                                                {TCut::AfterReply, "after its answer"},
                                                {TCut::StallReply, "answer held"}};
  for (int Step = 0; Step < Steps.size(); ++Step) {
    const QByteArray Prefix = Steps[Step].left(24).toLower();
    int Occurrence = 0;
    for (int I = 0; I <= Step; ++I)
      Occurrence += Steps[I].left(24).toLower() == Prefix;
    const bool Commit = Prefix.startsWith("commit");
    for (const auto &[How, HowName] : Cuts) {
      // Holding an answer costs the read timeout: the COMMIT's alone.
      if (How == TCut::StallReply && !Commit)
        continue;
      SCOPED_TRACE(Names[Step].toStdString() + " / " + HowName);
      std::unique_ptr<TClientDataSet> D = Prepare();
      Gui->Calls.clear();
      Forwarder->CutAt(Prefix, How, Occurrence, 3);
      QString Failure;
      try {
        D->ApplyUpdates(0);
      } catch (const Exception &E) {
        Failure = E.Message();
      }
      Forwarder->ClearCut();
      EXPECT_TRUE(Forwarder->CutDone());
      if (D->ChangeCount() == 0) {
        EXPECT_EQ(Server(), Saved) << Failure.toStdString();
      } else {
        EXPECT_EQ(D->ChangeCount(), 3);
        EXPECT_EQ(Server(), Base) << Failure.toStdString();
        EXPECT_FALSE(Failure.isEmpty());
      }
      // The COMMIT's own outcome is told: the server's answer was lost, not its work.
      if (Commit && How != TCut::AfterReply) {
        if (How == TCut::Before) {
          EXPECT_TRUE(Failure.startsWith(TJClientDataSet::RolledBackAfterLossText)) << Failure.toStdString();
        } else {
          EXPECT_EQ(D->ChangeCount(), 0) << Failure.toStdString();
          EXPECT_EQ(Gui->Calls.count(u"ShowMessage("_qs + TJClientDataSet::CommittedAfterLossText + u')'), 1)
              << Gui->Calls.join(u'\n').toStdString();
        }
      }
      try {
        EXPECT_EQ(D->ApplyUpdates(0), 0);
      } catch (const Exception &E) {
        ADD_FAILURE() << "the next save: " << E.Message().toStdString();
      }
      EXPECT_EQ(D->ChangeCount(), 0);
      EXPECT_EQ(Server(), Saved);
    }
  }
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// The COMMIT's answer lost, and the server out of reach to ask: the outcome
// is not known, so the changes wait. The next save asks first: the server had
// committed, so nothing is sent twice, and what the user changed meanwhile
// (the new row again, another row) is saved on top.
TEST_F(ASaveThroughForwarder, AnUnknownOutcomeIsAskedAboutBeforeAnythingIsSentAgain) {
  std::unique_ptr<TClientDataSet> D = Prepare(4);
  Forwarder->CutAt("commit", TTcpForwarder::TCut::LoseReply, 1, 0, true);
  try {
    D->ApplyUpdates(0);
    ADD_FAILURE() << "an unknown outcome fails the save";
  } catch (const EConnectionLost &E) {
    EXPECT_TRUE(E.Message().startsWith(TJClientDataSet::CommitUnknownText)) << E.Message().toStdString();
  }
  EXPECT_EQ(D->ChangeCount(), 3);
  EXPECT_EQ(Server(), Saved) << "the server did commit";
  // Still out of reach: the next save fails too, sending nothing.
  EXPECT_THROW(D->ApplyUpdates(0), EConnectionLost);
  EXPECT_EQ(D->ChangeCount(), 3);
  Forwarder->Accept();
  Edit(D.get(), 4, u"d2"_qs);
  Edit(D.get(), 2, u"b2"_qs);
  Gui->Calls.clear();
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(Gui->Calls, QStringList(u"ShowMessage("_qs + TJClientDataSet::EarlierCommitText + u')'));
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_EQ(Server(), u"1|a2,2|b2,new|d2"_qs);
  EXPECT_EQ(LocalRows(D.get()), u"1|a2,2|b2,4|d2"_qs);
}

// An earlier save learnt to have committed reads its rows again, as a save
// does: a time stamp the server set then is what the next save compares.
TEST_F(ASaveThroughForwarder, RowsOfASaveLearntToHaveCommittedAreReadAgain) {
  Direct->ExecSQL(u"CREATE OR REPLACE TABLE sf_stamp (id INT PRIMARY KEY, name VARCHAR(20), "
                  "stamp TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)"_qs);
  Direct->ExecSQL(u"INSERT INTO sf_stamp VALUES (1, 'a', '2020-01-01 00:00:00'), (2, 'b', '2020-01-01 00:00:00')"_qs);
  std::unique_ptr<TClientDataSet> D(Work->CreateClientDataSet());
  D->SetName(u"sfStamp"_qs);
  D->SetCommandText(u"SELECT id, name, stamp FROM sf_stamp"_qs);
  D->Open();
  Edit(D.get(), 1, u"a2"_qs);
  Forwarder->CutAt("commit", TTcpForwarder::TCut::LoseReply, 1, 0, true);
  EXPECT_THROW(D->ApplyUpdates(0), EConnectionLost);
  Forwarder->Accept();
  Edit(D.get(), 2, u"b2"_qs);
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  ASSERT_TRUE(D->Locate(u"id"_qs, 1, {}));
  EXPECT_GT(D->FieldByName(u"stamp"_qs)->AsDateTime(), EncodeDate(2021, 1, 1)) << "the stamp of the update";
  Edit(D.get(), 1, u"a3"_qs);
  EXPECT_EQ(D->ApplyUpdates(0), 0) << "row 1 holds the stamp the server gave it";
  EXPECT_EQ(ServerValue(Direct, u"SELECT GROUP_CONCAT(id, '|', name ORDER BY id) FROM sf_stamp"_qs), u"1|a3,2|b2"_qs);
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// The COMMIT's answer lost twice in a row with the server out of reach each
// time: each save's outcome is asked about before the next sends anything, so
// every row is there once and what changed between the saves is kept.
TEST_F(ASaveThroughForwarder, TwoLostCommitAnswersInARowWriteEachRowOnce) {
  std::unique_ptr<TClientDataSet> D = Prepare();
  Forwarder->CutAt("commit", TTcpForwarder::TCut::LoseReply, 1, 0, true);
  EXPECT_THROW(D->ApplyUpdates(0), EConnectionLost);
  Forwarder->Accept();
  Edit(D.get(), 2, u"b2"_qs);
  Forwarder->CutAt("commit", TTcpForwarder::TCut::LoseReply, 1, 0, true);
  EXPECT_THROW(D->ApplyUpdates(0), EConnectionLost);
  EXPECT_EQ(Server(), u"1|a2,2|b2,new|d"_qs) << "both saves did commit";
  Forwarder->Accept();
  Edit(D.get(), 1, u"a3"_qs);
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_EQ(Server(), u"1|a3,2|b2,new|d"_qs);
  EXPECT_EQ(ServerValue(Direct, u"SELECT COUNT(*) FROM sf_apply"_qs), u"3"_qs);
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// A database made before the receipts' table saves as before, without a
// receipt, and asks the table once per server session. A COMMIT whose answer is then
// lost has an outcome nothing can tell: the user is told so, the changes wait,
// and the next save sends nothing until the user read the records again from
// the server (a deleted one is looked for by the save itself). Every row is
// then on the server once, and what the user changed since is saved on top.
TEST_F(ASaveThroughForwarder, WithoutTheReceiptsTableASaveGoesAndALostAnswerWaitsForARefresh) {
  Direct->ExecSQL(u"RENAME TABLE _apply_receipts TO sf_receipts_away"_qs);
  TScopeExit Back([this] { Direct->ExecSQL(u"RENAME TABLE sf_receipts_away TO _apply_receipts"_qs); });
  Forwarder->ClearStatements();
  {
    std::unique_ptr<TClientDataSet> D = Prepare();
    EXPECT_EQ(D->ApplyUpdates(0), 0);
    EXPECT_EQ(D->ChangeCount(), 0);
    EXPECT_EQ(Server(), Saved);
  }
  std::unique_ptr<TClientDataSet> D = Prepare(4);
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(Server(), Saved);
  const QList<QByteArray> Sent = Forwarder->Statements();
  EXPECT_EQ(std::count_if(Sent.begin(), Sent.end(), [](const QByteArray &S) { return S.contains("_apply_receipts"); }), 1)
      << "learnt once per server session";

  D = Prepare(4);
  Forwarder->CutAt("commit", TTcpForwarder::TCut::LoseReply, 1, 0, true);
  try {
    D->ApplyUpdates(0);
    ADD_FAILURE() << "an unknown outcome fails the save";
  } catch (const EConnectionLost &E) {
    EXPECT_TRUE(E.Message().startsWith(TJClientDataSet::CommitUnknownNoReceiptText)) << E.Message().toStdString();
  }
  EXPECT_EQ(D->ChangeCount(), 3);
  EXPECT_EQ(Server(), Saved) << "the server did commit";
  Forwarder->Accept();
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    try {
      D->ApplyUpdates(0);
      ADD_FAILURE() << "sent again before a refresh";
    } catch (const EDatabaseError &E) {
      EXPECT_TRUE(E.Message().startsWith(TJClientDataSet::EarlierUnknownNoReceiptText)) << E.Message().toStdString();
    }
  }
  // The deleted record was looked for: gone, it counts as deleted.
  EXPECT_EQ(D->ChangeCount(), 2);
  EXPECT_EQ(Server(), Saved);
  for (int Id : {1, 4}) {
    ASSERT_TRUE(D->Locate(u"id"_qs, Id, {}));
    D->RefreshRecord();
  }
  Edit(D.get(), 2, u"b2"_qs);
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_EQ(Server(), u"1|a2,2|b2,new|d"_qs);
  EXPECT_EQ(ServerValue(Direct, u"SELECT COUNT(*) FROM sf_apply"_qs), u"3"_qs);
  EXPECT_EQ(LocalRows(D.get()), u"1|a2,2|b2,4|d"_qs);
  EXPECT_TRUE(ExitCodes.isEmpty());
}

// Receipts do not pile up: an answered save removes its own, and with it any
// receipt a month old (a program that ended before it learnt its outcome);
// another program's recent receipt stays.
TEST_F(ASaveThroughForwarder, ReceiptsGoOnceAnsweredAndAfterAMonth) {
  Direct->ExecSQL(u"DELETE FROM _apply_receipts"_qs);
  Direct->ExecSQL(u"INSERT INTO _apply_receipts VALUES ('old', NOW() - INTERVAL 31 DAY), ('recent', NOW() - INTERVAL 1 DAY)"_qs);
  for (int Save = 0; Save < 3; ++Save) {
    std::unique_ptr<TClientDataSet> D = Prepare();
    EXPECT_EQ(D->ApplyUpdates(0), 0);
  }
  EXPECT_EQ(ServerValue(Direct, u"SELECT GROUP_CONCAT(token) FROM _apply_receipts"_qs), u"recent"_qs);
}

} // namespace serverfailure
} // namespace
