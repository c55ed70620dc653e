// The statement adapter on MariaDB, through a client-data-set browse shell:
// the structure-only open (fields, no rows, also with OR, macros and comments
// in the statement), ":name" and "#name#" values that stay literals under
// every server mode and both character sets, init and final texts and items,
// temporary tables alive only while the statement is open, the error path,
// a cancelled filter question, and aggregate links. The server's own
// statements are the reference for what the rows hold.

#include "HostileValues.h"
#include "ServerTestSupport.h"
#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/data/JBrowseIntf.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlWork.h"
#include "framework/data/JTempTables.h"
#include "framework/data/JmFieldDefs.h"
#include "framework/data/JmFieldOptions.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "framework/data/JmFields.h"
#include "framework/data/JmSQBAdapter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTime.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
namespace sqbadapter {

// Gives the column names in result order, so comparing two of these lists checks the order of the
// fields as well as their presence.
QStringList FieldNames(TDataSet *DataSet) {
  QStringList R;
  for (int I = 0; I < DataSet->FieldCount(); ++I)
    R << DataSet->Fields()[I]->FieldName();
  return R;
}

// A statement's pieces and a client-data-set browse shell on Conn, joined by
// an adapter.
struct TAdapterRig {
  // The adapter is handed plain pointers to these objects. They are declared before Adapter, and
  // members are destroyed in reverse order, so the adapter goes first and its pointers stay valid
  // until then.
  TSQBInfo Info;
  TSQBParams Params;
  // Params holds the ":name" values and ParamsHash the "#name#" ones, so a test must set a value
  // in the list that matches how the statement spells it.
  TSQBParams ParamsHash;
  TFilterConteners Filters;
  // Neither Items nor Temp is wired up by the constructor. A test that wants them assigns
  // Adapter.InitFinalSQL or Adapter.TempTables itself, and does so before SetSQL.
  TInitFinalSQL Items;
  TTempTables Temp;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::unique_ptr<TClientDataSet> Data;
  std::unique_ptr<TClientDataSetBrowseShell> Shell = std::make_unique<TClientDataSetBrowseShell>();
  TSQBAdapter Adapter;
  // Counts how often the adapter asked for the parameter dialog. The handler does nothing else, so
  // the values set by the test stay as they are.
  int Asked = 0;

  // The client data set comes from Work, so Work must have its connection before
  // CreateClientDataSet. The shell gets its data set first and is handed to the adapter last, once
  // the adapter's pointers are in place.
  explicit TAdapterRig(TMySQLConnection *Conn) {
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    Data.reset(Work->CreateClientDataSet());
    Data->SetName(u"sqbData"_qs);
    Shell->SetDataSet(Data.get());
    Adapter.Info = &Info;
    Adapter.Params = &Params;
    Adapter.ParamsHash = &ParamsHash;
    Adapter.FilterContainer = &Filters;
    Adapter.OnNeedParamsDialog = [this](TObject *) { ++Asked; };
    Adapter.SetShell(Shell.get());
  }
  // Takes the links apart in the reverse order of the constructor: the adapter lets go of the
  // shell, the shell is destroyed while its data set still exists, and then the data set goes.
  ~TAdapterRig() {
    Adapter.SetShell(nullptr);
    Shell.reset();
    Data.reset();
    ConnectSupport = nullptr;
  }
  // The main SQL and its parameters, collected.
  void SetSQL(const QString &Main, const QString &Init = QString(), const QString &Final = QString()) {
    Info.SetSQLText(Main);
    Info.SetSQLInitText(Init);
    Info.SetSQLFinalText(Final);
    // Collecting comes after all three texts are set, because init and final texts bring
    // parameters too. Items and temporary tables must already be attached: in the temporary table
    // test "#Top#" stands only in their CREATE statement, and SetParam finds it after this call.
    Adapter.CollectParams();
  }
  // An unknown name fails the test here instead of dereferencing null. ASSERT_TRUE leaves just
  // this helper, so the calling test still runs on after the failure.
  void SetParam(TSQBParams &List, const QString &Name, const Variant &Value) {
    TParam *P = List.FindParam(Name);
    ASSERT_TRUE(P) << Name.toStdString();
    P->SetValue(Value);
  }
};

// Answers every question with yes, so a needless call to the editor would not stop an open. Calls
// is what reveals it.
class TCountingFiltersEditor : public IFiltersEditor {
public:
  int Calls = 0;
  bool EditFilters(TFilterConteners *) override { return ++Calls, true; }
  bool CanEdit() override { return true; }
  bool CanChoose() override { return true; }
};

// Runs each test on the process's shared database with fresh tables and a fresh rig. Tests that
// loop over cases replace Rig themselves, while the connection, the log table and the recorded
// calls in Gui live on between cases and are cleared by hand where that matters.
class SQBAdapterOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    GuiSupport = Gui;
    // A failed open is reported to the server's error procedure.
    LoadFrameworkSchema(Conn);
    // The rows come from MariaDB's sequence table, so each column follows from the id: row 1 is
    // South with 1.25 and qty 1, row 3 is North with 3.75 and qty 3. That makes 66 rows North, 67
    // South and 67 East. Dropping the tables first lets the tests run one after another in the
    // same database.
    for (const QString &SQL :
         {u"DROP TABLE IF EXISTS sqb_sales, sqb_log"_qs,
          u"CREATE TABLE sqb_sales (id INT PRIMARY KEY, region VARCHAR(20), amount DECIMAL(12,2), qty INT, "
          "name VARCHAR(40))"_qs,
          u"INSERT INTO sqb_sales SELECT seq, ELT(1 + seq % 3, 'North', 'South', 'East'), seq * 1.25, seq % 7, "
          "CONCAT('n', seq) FROM seq_1_to_200"_qs,
          u"CREATE TABLE sqb_log (step INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(100))"_qs})
      Conn->ExecSQL(SQL);
    Rig = std::make_unique<TAdapterRig>(Conn);
  }
  // GoogleTest calls this even when SetUp stopped early, so it must cope with an empty Rig. The
  // rig goes first, while the connection held by Owner still exists.
  void TearDown() override {
    Rig.reset();
    GuiSupport = nullptr;
  }
  // Joins the log in the order of the auto-increment step, which shows the order in which
  // statements ran. DELETE does not restart that counter, but only the order matters here. An
  // empty log makes GROUP_CONCAT return NULL, which the tests compare with QString().
  QString Log() { return ServerValue(Conn, u"SELECT GROUP_CONCAT(what ORDER BY step SEPARATOR '|') FROM sqb_log"_qs); }
  // Picks the error reports out of the recorded calls, so other recorded calls do not disturb the
  // comparison.
  QStringList Reports() const { return Gui->Calls.filter(u"ReportError("_qs); }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  std::unique_ptr<TAdapterRig> Rig;
};

// Opens each statement twice on the same rig, first for the structure and then in full. The second
// open proves that the first one left no trace in the adapter or the shell: the flag, the added
// condition and the missing filter container must all be gone.
TEST_F(SQBAdapterOnMariaDB, StructureOnlyGivesTheFieldsAndNoRows) {
  struct TCase {
    const char *Name;
    QString SQL;
    QStringList Fields;
    QString Count; // the server's count of the full result
  } Cases[] = {
      {"plain", u"SELECT s.id, s.region, s.amount FROM sqb_sales s"_qs, {u"id"_qs, u"region"_qs, u"amount"_qs},
       u"SELECT COUNT(*) FROM sqb_sales"_qs},
      {"OR in the WHERE", u"SELECT s.* FROM sqb_sales s WHERE s.region = 'North' OR s.qty > 5"_qs,
       {u"id"_qs, u"region"_qs, u"amount"_qs, u"qty"_qs, u"name"_qs},
       u"SELECT COUNT(*) FROM sqb_sales WHERE region = 'North' OR qty > 5"_qs},
      {"macro and parameter in an OR",
       u"SELECT s.region, SUM(s.amount) AS total FROM sqb_sales s\r\nWHERE s.name <> #Name# OR s.id = :Id\r\n"
       "GROUP BY s.region ORDER BY s.region"_qs,
       {u"region"_qs, u"total"_qs}, u"SELECT COUNT(DISTINCT region) FROM sqb_sales"_qs},
      {"comment and LIMIT", u"SELECT s.id FROM sqb_sales s WHERE s.id > 10 -- later ones\r\nLIMIT 50"_qs,
       {u"id"_qs}, u"SELECT LEAST(50, COUNT(*)) FROM sqb_sales WHERE id > 10"_qs},
  };
  TAggFieldPropsCollection Aggregates(nullptr);
  // A sum over id, used to show that aggregate links are made by the full open and not by the
  // structure-only one.
  TAggFieldPropsItem *Sum = static_cast<TAggFieldPropsItem *>(Aggregates.Add());
  Sum->SetFieldName(u"SUMid"_qs);
  Sum->SetAggExpression(u"SUM(id)"_qs);
  Sum->SetLinkedFieldName(u"id"_qs);
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Rig = std::make_unique<TAdapterRig>(Conn);
    TAdapterRig &R = *Rig;
    // Just the results with an id column get the aggregate. The grouped statement returns region
    // and total, so it runs without one and expects no link.
    R.Adapter.AggFields = C.Fields.contains(u"id"_qs) ? &Aggregates : nullptr;
    // Lets the adapter ask for parameters. The structure-only open must still ask nothing, while
    // the full open asks once if the statement has any.
    R.Info.ShowParams = true;
    R.SetSQL(C.SQL);
    if (R.ParamsHash.Count() > 0) {
      // A value with a "#" and "--": the server must not take them for comments.
      R.SetParam(R.ParamsHash, u"Name"_qs, u"x # y -- z"_qs);
      R.SetParam(R.Params, u"Id"_qs, 1);
    }

    // A filter-bound macro would open the filter editor; structure only, it does not.
    auto Editor = std::make_shared<TCountingFiltersEditor>();
    // Ties the macro to a filter item through the shared name. Statements without "#Name#" skip
    // this and run with an empty filter container.
    if (TParam *Name = R.ParamsHash.FindParam(u"Name"_qs)) {
      static_cast<TSQBParamPersist *>(Name)->SetFilterName(u"Nazwa"_qs);
      TFilterItem *Filter = R.Filters.Filters()->Add();
      Filter->SetName(u"Nazwa"_qs);
      Filter->SetKindFilter(kfParam);
    }
    {
      // The counting editor is installed just for the structure-only open. The scope ends before
      // the full open, so Calls says nothing about that one.
      TServiceScope<IFiltersEditor> Scope(FiltersEditor, Editor);
      EXPECT_TRUE(R.Adapter.Execute(true));
    }
    EXPECT_EQ(Editor->Calls, 0);
    EXPECT_FALSE(R.Adapter.StructureOnly());
    ASSERT_TRUE(R.Data->Active());
    EXPECT_EQ(FieldNames(R.Data.get()), C.Fields);
    // This check, not the text check below, proves that an OR is bracketed. AND binds tighter than
    // OR, so "region = 'North' OR qty > 5 AND 0=1" ends in the expected words and still returns
    // the 66 North rows.
    EXPECT_EQ(R.Data->RecordCount(), 0);
    EXPECT_EQ(R.Shell->FilterContainer, nullptr);
    EXPECT_EQ(R.Asked, 0);
    EXPECT_EQ(R.Shell->AggLinkFields()->Count(), 0);
    // The false condition is either the whole WHERE part, as in the plain statement, or joined to
    // the existing one with AND. It must also come before GROUP BY and LIMIT and outside the "--"
    // comment, or it would not be found at the end here.
    const QString Where = GetWherePart(R.Shell->BaseSQL).trimmed();
    EXPECT_TRUE(Where == u"0=1"_qs || Where.endsWith(u" AND 0=1"_qs)) << R.Shell->BaseSQL.toStdString();
    EXPECT_FALSE(R.Shell->BaseSQL.contains(u"#Name#"_qs));

    // The full open of the same statement: the same fields, every row.
    EXPECT_TRUE(R.Adapter.Execute(false));
    ASSERT_TRUE(R.Data->Active());
    EXPECT_EQ(FieldNames(R.Data.get()), C.Fields);
    // ServerValue returns text, so the row count is turned into text as well. In the LIMIT case
    // 190 rows have an id above 10, so LEAST gives 50; the grouped case gives 3.
    EXPECT_EQ(QString::number(R.Data->RecordCount()), ServerValue(Conn, C.Count));
    EXPECT_EQ(R.Shell->FilterContainer, &R.Filters);
    // The sum of both counts is compared with 0 before the choice is made: one ":Id" and one
    // "#Name#" give 2, so one question is expected, not one for each parameter.
    EXPECT_EQ(R.Asked, R.Params.Count() + R.ParamsHash.Count() > 0 ? 1 : 0);
    EXPECT_EQ(R.Shell->AggLinkFields()->Count(), R.Adapter.AggFields ? 1 : 0);
  }
  EXPECT_EQ(Reports(), QStringList());
}

// The shell keeps the inner query open while packets are still to come; the
// next statement, of other columns, must not meet the fields of the last one.
TEST_F(SQBAdapterOnMariaDB, ANewStatementGetsItsOwnFieldsAfterAnUnfinishedFetch) {
  TAdapterRig &R = *Rig;
  // The limit is read at binding time, so the data set is taken off the shell and bound again
  // after PacketLimit changes. Setting the limit alone would leave the old one in force.
  R.Shell->SetDataSet(nullptr);
  R.Shell->PacketLimit = 50; // taken when the data set is bound
  R.Shell->SetDataSet(R.Data.get());
  Gui->ConfirmAnswer = false; // not the rest of the rows
  R.SetSQL(u"SELECT s.id, s.name FROM sqb_sales s ORDER BY s.id"_qs);
  ASSERT_TRUE(R.Adapter.Execute(false));
  // 50 of the 200 rows are in and the rest was declined, so the first query is still unfinished
  // when the next statement arrives.
  EXPECT_EQ(R.Data->RecordCount(), 50);
  R.SetSQL(u"SELECT s.region, s.qty, s.amount FROM sqb_sales s WHERE s.id <= 30 ORDER BY s.id"_qs);
  ASSERT_TRUE(R.Adapter.Execute(false)) << Reports().join(u'\n').toStdString();
  EXPECT_EQ(FieldNames(R.Data.get()), (QStringList{u"region"_qs, u"qty"_qs, u"amount"_qs}));
  // 30 rows fit in one packet of 50, so this result is complete although the answer to fetching
  // more is still no.
  EXPECT_EQ(R.Data->RecordCount(), 30);
  EXPECT_EQ(Reports(), QStringList());
}

// Runs the same kind of work once as init and final texts and once as a list of items. The log
// table shows which statements ran and in what order, with "m" and "p" showing that macros and
// parameters were filled in.
TEST_F(SQBAdapterOnMariaDB, InitAndFinalTextsAndItems) {
  const QString InitText = u"INSERT INTO sqb_log (what) VALUES (CONCAT('init ', #M#));\r\n"
                           "SELECT @sqb_seen := 1 FROM sqb_sales;\r\n"
                           "INSERT INTO sqb_log (what) VALUES (CONCAT('init ', :P))"_qs;
  const QString FinalText = u"INSERT INTO sqb_log (what) VALUES (CONCAT('final ', #M#))"_qs;
  struct TItem {
    TInitFinalSQLItemType Type;
    QString TableName;
    QString SQL;
    bool Active;
  };
  // The "after" item stands ahead of the last "before" item on purpose: the type decides the
  // phase, and the list order counts within a phase. The table name is given raw, with its
  // backticks, while the SQL doubles them, so removing the table works only if the adapter quotes
  // the name itself.
  const std::vector<TItem> Items = {
      {sqBeforeSQL, QString(), u"INSERT INTO sqb_log (what) VALUES ('before 1')"_qs, true},
      {sqTempTable, u"sqb `tmp`"_qs, u"CREATE TEMPORARY TABLE `sqb ``tmp``` AS SELECT 7 AS n"_qs, true},
      {sqBeforeSQL, QString(), u"INSERT INTO sqb_log (what) VALUES ('inactive')"_qs, false},
      {sgAfterSQL, QString(), u"INSERT INTO sqb_log (what) VALUES (CONCAT('after ', #M#))"_qs, true},
      {sqBeforeSQL, QString(), u"INSERT INTO sqb_log (what) VALUES (CONCAT('before ', :P))"_qs, true},
  };
  struct TCase {
    const char *Name;
    bool Texts, WithItems;
    QString Main;
    // With texts the main SELECT counts the log itself and reads 2: both init rows are there and
    // the final row is not yet. With items it reads the 7 from the temporary table.
    QString Opened; // the first row's first value, read while open
    QString Log;
  } Cases[] = {
      {"texts", true, false, u"SELECT COUNT(*) AS n FROM sqb_log"_qs, u"2"_qs, u"init m|init p|final m"_qs},
      {"texts win over items", true, true, u"SELECT COUNT(*) AS n FROM sqb_log"_qs, u"2"_qs,
       u"init m|init p|final m"_qs},
      {"items", false, true, u"SELECT t.n FROM `sqb ``tmp``` t"_qs, u"7"_qs, u"before 1|before p|after m"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Conn->ExecSQL(u"DELETE FROM sqb_log"_qs);
    Rig = std::make_unique<TAdapterRig>(Conn);
    TAdapterRig &R = *Rig;
    if (C.WithItems) {
      R.Adapter.InitFinalSQL = &R.Items;
      for (const TItem &I : Items) {
        TInitFinalSQLItem *Item = R.Items.Add();
        Item->TableName = I.TableName;
        Item->SetSQLText(I.SQL);
        Item->SetTypeItem(I.Type);
        Item->Active = I.Active;
      }
    }
    // Comes after the items are added, because their "#M#" and ":P" are collected here; in the
    // last case no text contains either.
    R.SetSQL(C.Main, C.Texts ? InitText : QString(), C.Texts ? FinalText : QString());
    R.SetParam(R.ParamsHash, u"M"_qs, u"m"_qs);
    R.SetParam(R.Params, u"P"_qs, u"p"_qs);
    ASSERT_TRUE(R.Adapter.Execute(false)) << Reports().join(u'\n').toStdString();
    ASSERT_EQ(R.Data->RecordCount(), 1);
    EXPECT_EQ(R.Data->Fields()[0]->AsString(), C.Opened);
    // The final part has already run although the data set is still open, since Execute covers the
    // whole cycle. In the second case the lack of any "before" entry shows that the items are
    // ignored when texts are given.
    EXPECT_EQ(Log(), C.Log);
    // The SELECT of the init text never ran; the temporary table is gone.
    EXPECT_EQ(ServerValue(Conn, u"SELECT @sqb_seen"_qs), QString());
    // A temporary table is visible only in the session that made it, so the question must go
    // through the same connection. ServerValue hands back the failure as a text that starts with
    // "error: ".
    EXPECT_TRUE(ServerValue(Conn, u"SELECT COUNT(*) FROM `sqb ``tmp```"_qs).startsWith(u"error: "_qs));
  }
  EXPECT_EQ(Reports(), QStringList());
}

// Unlike Execute, OpenExecute leaves the statement's tables in place until Close. Both ways of
// declaring a temporary table, the table list and an item of the temp-table type, must behave
// alike.
TEST_F(SQBAdapterOnMariaDB, TemporaryTablesLiveFromOpenToClose) {
  struct TCase {
    const char *Name;
    bool Items; // an init/final temp-table item, else the temporary tables
  } Cases[] = {{"temporary tables", false}, {"temp-table item", true}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Rig = std::make_unique<TAdapterRig>(Conn);
    TAdapterRig &R = *Rig;
    const QString Create = u"CREATE TEMPORARY TABLE sqb_top AS SELECT id FROM sqb_sales WHERE id <= #Top#"_qs;
    if (C.Items) {
      R.Adapter.InitFinalSQL = &R.Items;
      TInitFinalSQLItem *Item = R.Items.Add();
      Item->TableName = u"sqb_top"_qs;
      Item->SetSQLText(Create);
      Item->SetTypeItem(sqTempTable);
    } else {
      R.Adapter.TempTables = &R.Temp;
      TTempTableItem *Item = R.Temp.Add();
      Item->TableName = u"sqb_top"_qs;
      Item->SetSQLText(Create);
    }
    R.SetSQL(u"SELECT t.id FROM sqb_top t"_qs);
    R.SetParam(R.ParamsHash, u"Top"_qs, 25);
    // Twice: a second open in the same session meets no table left behind.
    for (int Run = 0; Run < 2; ++Run) {
      SCOPED_TRACE(Run);
      ASSERT_TRUE(R.Adapter.OpenExecute()) << Reports().join(u'\n').toStdString();
      EXPECT_EQ(R.Data->RecordCount(), 25);
      // Asked on the rig's own connection while the data set is open: the 25 rows with an id up to
      // 25 are still in the table itself, not just in the client's copy.
      EXPECT_EQ(ServerValue(Conn, u"SELECT COUNT(*) FROM sqb_top"_qs), u"25"_qs);
      R.Adapter.Close();
      EXPECT_FALSE(R.Data->Active());
      EXPECT_TRUE(ServerValue(Conn, u"SELECT COUNT(*) FROM sqb_top"_qs).startsWith(u"error: "_qs));
    }
  }
  EXPECT_EQ(Reports(), QStringList());
}

// Whatever step fails, Execute must return false, clear the structure-only flag, run the final
// text and report at most once. An EAbort counts as the user's own decision and is not reported.
TEST_F(SQBAdapterOnMariaDB, ErrorsAreReportedAndTheFinalTextStillRuns) {
  const QString Final = u"INSERT INTO sqb_log (what) VALUES ('final')"_qs;
  struct TCase {
    const char *Name;
    QString Init;
    QString Main;
    // Installs a handler that throws, or is empty when the SQL itself is what fails. An empty
    // std::function tests as false, which is why the loop checks it before the call.
    std::function<void(TAdapterRig &)> Arrange;
    QString Report; // the message after the report's text; empty: no report
  } Cases[] = {
      {"broken init statement", u"UPDATE sqb_missing SET a = 1"_qs, u"SELECT id FROM sqb_sales"_qs, nullptr,
       u"sqb_missing"_qs},
      {"broken main statement", QString(), u"SELECT nope FROM sqb_sales"_qs, nullptr, u"nope"_qs},
      {"after-open step fails", QString(), u"SELECT id FROM sqb_sales"_qs,
       [](TAdapterRig &R) { R.Adapter.OnAfterOpen = [](TSQBAdapter *) { throw Exception(u"układ nie pasuje"_qs); }; },
       u"układ nie pasuje"_qs},
      {"parameter dialog aborts", QString(), u"SELECT id FROM sqb_sales WHERE id < :Top"_qs,
       [](TAdapterRig &R) {
         // Without this the adapter has no reason to ask for parameters, and the handler that
         // aborts would not be reached.
         R.Info.ShowParams = true;
         R.Adapter.OnNeedParamsDialog = [](TObject *) { throw EAbort(); };
       },
       QString()},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Conn->ExecSQL(u"DELETE FROM sqb_log"_qs);
    // The recorder belongs to the fixture and outlives the rig, so reports of the previous case
    // must be cleared before they are counted again.
    Gui->Calls.clear();
    Rig = std::make_unique<TAdapterRig>(Conn);
    TAdapterRig &R = *Rig;
    if (C.Arrange)
      C.Arrange(R);
    R.SetSQL(C.Main, C.Init, Final);
    EXPECT_FALSE(R.Adapter.Execute(false));
    EXPECT_FALSE(R.Adapter.StructureOnly());
    EXPECT_EQ(Log(), u"final"_qs);
    const QStringList Reported = Reports();
    if (C.Report.isEmpty()) {
      EXPECT_EQ(Reported, QStringList());
    } else {
      ASSERT_EQ(Reported.size(), 1) << Gui->Calls.join(u'\n').toStdString();
      EXPECT_TRUE(Reported[0].startsWith(u"ReportError(Błąd przetwarzania SQB|"_qs)) << Reported[0].toStdString();
      EXPECT_TRUE(Reported[0].contains(C.Report)) << Reported[0].toStdString();
    }
    // OpenExecute reports with its own text and runs no final statement.
    if (!C.Report.isEmpty()) {
      // The same broken statement is opened once more, now through OpenExecute. Log and reports
      // are emptied first, so that an empty log here means no final statement ran in this second
      // attempt.
      Conn->ExecSQL(u"DELETE FROM sqb_log"_qs);
      Gui->Calls.clear();
      EXPECT_FALSE(R.Adapter.OpenExecute());
      EXPECT_EQ(Log(), QString());
      ASSERT_EQ(Reports().size(), 1);
      EXPECT_TRUE(Reports()[0].startsWith(u"ReportError(Błąd przetwarzania /JmSQBAdapter/TSQBAdapter.OpenExecute|"_qs));
    }
  }
}

// A cancel is neither a success nor an error: Execute returns false, no data set is opened and
// nothing is reported, yet the final text still runs because the init phase was already passed.
TEST_F(SQBAdapterOnMariaDB, ACancelledFilterQuestionOpensNothingAndSaysNothing) {
  TAdapterRig &R = *Rig;
  TFilterItem *Filter = R.Filters.Filters()->Add();
  Filter->SetName(u"Region"_qs);
  Filter->SetFieldName(u"region"_qs);
  Filter->SetAliasName(u"s"_qs);
  Filter->SetValueDown(u"North"_qs);
  Filter->SetActive(true);
  R.SetSQL(u"SELECT s.id FROM sqb_sales s"_qs, QString(), u"INSERT INTO sqb_log (what) VALUES ('final')"_qs);
  int Questions = 0;
  int Answer = -1;
  // Answer is captured by reference, so the test changes the reply later without installing a new
  // handler: -1 acts as the cancel and 0 as the acceptance.
  R.Shell->OnFilterDialog = [&](QObject *, int &Result) {
    ++Questions;
    Result = Answer;
  };
  bool AfterOpen = false;
  R.Adapter.OnAfterOpen = [&AfterOpen](TSQBAdapter *) { AfterOpen = true; };
  EXPECT_FALSE(R.Adapter.Execute(false));
  EXPECT_EQ(Questions, 1);
  EXPECT_FALSE(R.Data->Active());
  EXPECT_FALSE(AfterOpen);
  EXPECT_EQ(Log(), u"final"_qs);
  EXPECT_EQ(Gui->Calls, QStringList());
  // Accepted, the filter restricts the rows.
  Answer = 0;
  EXPECT_TRUE(R.Adapter.Execute(false));
  EXPECT_TRUE(AfterOpen);
  // The filter adds region = 'North' to a statement that has no WHERE of its own, which leaves 66
  // of the 200 rows.
  EXPECT_EQ(QString::number(R.Data->RecordCount()), ServerValue(Conn, u"SELECT COUNT(*) FROM sqb_sales WHERE region = 'North'"_qs));
}

// Checks the two sources of aggregate links in turn: the statement's own aggregate list, then the
// summaries of the field definitions when no such list is set. The server's sums are the reference
// for the values.
TEST_F(SQBAdapterOnMariaDB, AggregatesLinkToTheirFieldsOnAFrameworkClientDataSet) {
  const QString SQL = u"SELECT s.id, s.amount, s.qty FROM sqb_sales s WHERE s.region = 'South'"_qs;
  const QString ServerSum = ServerValue(Conn, u"SELECT CAST(SUM(amount) AS CHAR) FROM sqb_sales WHERE region = 'South'"_qs);
  const QString ServerQty = ServerValue(Conn, u"SELECT SUM(qty) FROM sqb_sales WHERE region = 'South'"_qs);
  // The statement's aggregate fields: one on a field, one linked to a field
  // the result lacks, one whose name is no aggregate field.
  {
    SCOPED_TRACE("aggregate fields");
    TAdapterRig &R = *Rig;
    TAggFieldPropsCollection Aggregates(nullptr);
    auto AddAggregate = [&Aggregates](const QString &Name, const QString &Expression, const QString &Linked) {
      auto *Item = static_cast<TAggFieldPropsItem *>(Aggregates.Add());
      Item->SetFieldName(Name);
      Item->SetAggExpression(Expression);
      Item->SetLinkedFieldName(Linked);
    };
    AddAggregate(u"SUMamount"_qs, u"SUM(amount)"_qs, u"amount"_qs);
    AddAggregate(u"SUMnone"_qs, u"SUM(qty)"_qs, u"missing"_qs);
    AddAggregate(QString(), u"SUM(qty)"_qs, u"qty"_qs);
    R.Adapter.AggFields = &Aggregates;
    R.SetSQL(SQL);
    ASSERT_TRUE(R.Adapter.Execute(false));
    TAggLinkFieldList *Links = R.Shell->AggLinkFields();
    // Of the three aggregates just SUMamount qualifies; the other two are passed over without an
    // error, and the open still succeeds.
    EXPECT_EQ(Links->Count(), 1);
    EXPECT_EQ(Links->GetLinkedFieldName(R.Data->FieldByName(u"amount"_qs)), u"SUMamount"_qs);
    EXPECT_TRUE(R.Data->AggregatesActive());
    TField *Sum = R.Data->AggFields().FindField(u"SUMamount"_qs);
    ASSERT_TRUE(Sum);
    // Exact comparison of doubles works because each amount is a whole number of quarters, which
    // binary floating point holds without rounding. The 67 South ids add up to 6700, so the sum is
    // 8375.00.
    EXPECT_EQ(Sum->AsFloat(), ServerSum.toDouble());
    // The collection is local to this block while the rig lives on, so the adapter must drop its
    // pointer before the block ends.
    R.Adapter.AggFields = nullptr;
  }
  // Without them, the field definitions' summaries: "S", "Sum" or "_" and the name.
  {
    SCOPED_TRACE("field definitions");
    Rig = std::make_unique<TAdapterRig>(Conn);
    TAdapterRig &R = *Rig;
    TFieldDefsCollection Defs(nullptr);
    for (const QString &Name : {u"amount"_qs, u"qty"_qs, u"id"_qs}) {
      TFieldDefsItem *Def = Defs.Add();
      Def->SetFieldName(Name);
      // The summary is switched on for amount and qty and left off for id, although all three get
      // the same footer kind. The switch alone decides about the link.
      Def->SummaryOptions()->SetAggActive(Name != u"id"_qs);
      Def->SummaryOptions()->SetFooterKind(jskSum);
    }
    R.Adapter.FieldDefs = &Defs;
    R.Data->Close();
    Defs.CreateAggregateFields(R.Data.get()); // SUMamount, SUMqty
    // An aggregate of the right name, but its definition has no summary.
    CreateAggregateField(R.Data.get(), u"Sid"_qs, QString(), u"COUNT(*)"_qs)->SetActive(true);
    R.SetSQL(SQL);
    ASSERT_TRUE(R.Adapter.Execute(false)) << Reports().join(u'\n').toStdString();
    TAggLinkFieldList *Links = R.Shell->AggLinkFields();
    EXPECT_EQ(Links->Count(), 2);
    EXPECT_EQ(Links->GetLinkedFieldName(R.Data->FieldByName(u"amount"_qs)), u"SUMamount"_qs);
    EXPECT_EQ(Links->GetLinkedFieldName(R.Data->FieldByName(u"qty"_qs)), u"SUMqty"_qs);
    EXPECT_EQ(Links->GetLinkedFieldName(R.Data->FieldByName(u"id"_qs)), QString());
    EXPECT_TRUE(R.Data->AggregatesActive());
    EXPECT_EQ(R.Data->AggFields().FindField(u"SUMqty"_qs)->AsString(), ServerQty);
  }
  EXPECT_EQ(Reports(), QStringList());
}

// ---- Hostile values through every server mode and both character sets

struct TAdapterServerMode {
  const char *Name;
  const char *GlobalMode; // nullptr: the shared server as it runs
  const char *CharacterSet;
};
// GoogleTest finds this by the type's namespace and prints the mode's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const TAdapterServerMode &Mode, std::ostream *Out) { *Out << Mode.Name; }

// Each mode gives a connection in one character set, either on the shared server as it runs or on
// a server of the process's own whose global sql_mode is changed for the test. The change is made
// there because a global mode would reach every other client of a shared server.
class SQBAdapterHostile : public ::testing::TestWithParam<TAdapterServerMode> {
protected:
  void SetUp() override {
    const TAdapterServerMode &M = GetParam();
    if (M.GlobalMode) {
      REQUIRE_OWN_TEST_SERVER();
      Server = &TTestServer::Own();
      Admin = Server->NewConnection(&Owner);
      Admin->Open();
      // Saved before the change, so that TearDown can put the old mode back for the next test on
      // the same server.
      SavedMode = ServerValue(Admin, u"SELECT @@GLOBAL.sql_mode"_qs);
      // A global mode applies to sessions opened afterwards. Conn is therefore opened further
      // down, after this statement; Admin keeps the mode it started with.
      Admin->ExecSQL(u"SET GLOBAL sql_mode = 'STRICT_TRANS_TABLES,"_qs + QLatin1String(M.GlobalMode) + u'\'');
      Database = QStringLiteral("kt_sqb_%1").arg(getpid());
    } else {
      REQUIRE_TEST_SERVER();
      Server = &TTestServer::Get();
      TTestServer::Connect(&Owner); // the process's database, dropped at exit
      Database = TTestServer::DatabaseName();
    }
    Conn = Server->NewConnection(&Owner);
    // Must be set before Open, since the character set is agreed on when the connection is made.
    // The check of character_set_client below confirms that it took effect.
    Conn->CharacterSet = QLatin1String(M.CharacterSet);
    Conn->Open();
    Conn->ExecSQL(u"CREATE DATABASE IF NOT EXISTS "_qs + Database + u" CHARACTER SET utf8mb4"_qs);
    Conn->ExecSQL(u"USE "_qs + Database);
    // Holds even where the global mode contains NO_BACKSLASH_ESCAPES, so opening a connection has
    // to remove it from the session. With it a backslash would be an ordinary character, and a
    // literal escaped with backslashes would be read differently.
    EXPECT_FALSE(ServerValue(Conn, u"SELECT @@SESSION.sql_mode"_qs).contains(u"NO_BACKSLASH_ESCAPES"_qs));
    EXPECT_EQ(ServerValue(Conn, u"SELECT @@character_set_client"_qs), QLatin1String(M.CharacterSet));
    GuiSupport = Gui;
  }
  void TearDown() override {
    GuiSupport = nullptr;
    // Admin is null on the shared server and also when SetUp stopped before creating it; then
    // there is no mode to restore and no database to drop here.
    if (Admin) {
      Admin->ExecSQL(u"SET GLOBAL sql_mode = '"_qs + SavedMode + u'\'');
      Admin->ExecSQL(u"DROP DATABASE IF EXISTS "_qs + Database);
    }
  }

  TComponent Owner;
  const TMariaDbServer *Server = nullptr;
  TMySQLConnection *Admin = nullptr;
  TMySQLConnection *Conn = nullptr;
  QString SavedMode, Database;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
};

// Stores each value in its own row, then looks it up through the adapter as a parameter and as a
// macro at once. If a value broke out of its literal, the lookup would miss its row, the hit
// counts would be off or the canary table would change.
TEST_P(SQBAdapterHostile, ParametersAndMacrosStayLiterals) {
  const QStringList Values = HostileValues();
  for (const QString &SQL :
       {u"DROP TABLE IF EXISTS sqb_canary, sqb_hostile"_qs, u"CREATE TABLE sqb_canary (id INT)"_qs,
        u"INSERT INTO sqb_canary VALUES (1)"_qs,
        u"CREATE TABLE sqb_hostile (id INT PRIMARY KEY, v VARCHAR(200), w VARCHAR(200), hits INT DEFAULT 0)"_qs})
    Conn->ExecSQL(SQL);
  for (int I = 0; I < Values.size(); ++I) {
    TMySQLQuery Insert;
    Insert.SetConnection(Conn);
    Insert.SetSQL(u"INSERT INTO sqb_hostile (id, v, w) VALUES (:id, :v, :w)"_qs);
    Insert.ParamByName(u"id"_qs)->SetAsInteger(I);
    Insert.ParamByName(u"v"_qs)->SetAsString(Values[I]);
    // The macro's value differs from the parameter's by a trailing "2", so mixing up the two lists
    // finds no row.
    Insert.ParamByName(u"w"_qs)->SetAsString(Values[I] + u'2');
    Insert.ExecSQL();
  }
  TAdapterRig R(Conn);
  R.SetSQL(u"SELECT h.id FROM sqb_hostile h WHERE h.v = :v AND h.w = #W#"_qs,
           u"UPDATE sqb_hostile SET hits = hits + 1 WHERE w = #W# AND v = :v"_qs);
  // ":v" and "#W#" occur in both the main and the init text but are collected once each, which is
  // why Items(0) below is enough to set them everywhere.
  ASSERT_EQ(R.Params.Count(), 1);
  ASSERT_EQ(R.ParamsHash.Count(), 1);
  for (int I = 0; I < Values.size(); ++I) {
    SCOPED_TRACE(I);
    R.Params.Items(0)->SetAsString(Values[I]);
    R.ParamsHash.Items(0)->SetAsString(Values[I] + u'2');
    ASSERT_TRUE(R.Adapter.Execute(false)) << Gui->Calls.join(u'\n').toStdString();
    ASSERT_EQ(R.Data->RecordCount(), 1);
    EXPECT_EQ(R.Data->Fields()[0]->AsInteger(), I);
    // Structure only: the value's "#", "--" or "/*" hide no part of the condition.
    ASSERT_TRUE(R.Adapter.Execute(true)) << Gui->Calls.join(u'\n').toStdString();
    EXPECT_EQ(R.Data->RecordCount(), 0);
    EXPECT_EQ(ServerValue(Conn, u"SELECT COUNT(*) FROM sqb_canary"_qs), u"1"_qs);
  }
  // Each init statement changed exactly its row, twice.
  EXPECT_EQ(ServerValue(Conn, u"SELECT SUM(hits) FROM sqb_hostile"_qs), QString::number(2 * Values.size()));
  // The sum alone could hide one row hit three times and another hit once, so each row is checked
  // for exactly two hits: one from the full open and one from the structure-only open.
  EXPECT_EQ(ServerValue(Conn, u"SELECT COUNT(*) FROM sqb_hostile WHERE hits <> 2"_qs), u"0"_qs);
  EXPECT_EQ(Gui->Calls, QStringList());
}

// Hostile data in the rows (quotes, backslashes, NUL bytes, "#", ";", 4-byte
// characters, long texts, NULLs, zero dates), as texts, bytes and a computed
// text longer than its column, reaches the statement's client data set as the
// server sends it: the server's own bytes of each value (in hexadecimal,
// decoded here) are the reference.
TEST_P(SQBAdapterHostile, HostileRowsReachTheClientDataSetAsTheServerSendsThem) {
  const bool Utf8 = QLatin1String(GetParam().CharacterSet) == u"utf8mb4"_qs;
  QStringList Values = HostileValues();
  // The 300 characters fill column v to its limit, and the single NUL checks that no text is cut
  // at a zero byte.
  Values << u"4 bajty: \U0001F600 \U00020000"_qs << QString(300, u'\u017C') << QString(1, QChar(0))
         << u"#;--;/*"_qs;
  // Column t needs MEDIUMTEXT: the 300-character value repeated 200 times is 60,000 characters of
  // two bytes each in utf8mb4, so 120,000 bytes, more than the 65,535 a TEXT column holds.
  for (const QString &SQL :
       {u"DROP TABLE IF EXISTS sqb_rows"_qs,
        u"CREATE TABLE sqb_rows (id INT PRIMARY KEY, v VARCHAR(300), t MEDIUMTEXT, d DATE, tm TIME, "
        "b VARBINARY(1300))"_qs})
    Conn->ExecSQL(SQL);
  for (int I = 0; I < Values.size(); ++I) {
    TMySQLQuery Insert;
    Insert.SetConnection(Conn);
    Insert.SetSQL(u"INSERT INTO sqb_rows VALUES (:id, :v, REPEAT(:v, 200), '2024-02-29', '-01:30:00', "
                  "CAST(:v AS BINARY))"_qs);
    Insert.ParamByName(u"id"_qs)->SetAsInteger(I);
    // A cp1250 connection cannot send what cp1250 lacks: the server keeps what it can.
    const QString Sent = Utf8 ? Values[I] : AnsiToWide(WideToAnsi(Values[I]));
    Insert.ParamByName(u"v"_qs)->SetAsString(Sent);
    Insert.ExecSQL();
  }
  // Two rows with ids far above the others: 1000 is NULL in every other column, 1001 has empty
  // texts, the zero date and the largest TIME value. The ids let the loop below tell them from the
  // rows made from Values.
  Conn->ExecSQL(u"INSERT INTO sqb_rows VALUES (1000, NULL, NULL, NULL, NULL, NULL), (1001, '', '', '0000-00-00', "
                "'838:59:59', '')"_qs);
  TAdapterRig R(Conn);
  const QString Cs = Utf8 ? u"utf8mb4"_qs : u"cp1250"_qs;
  // Each checked column has a twin named "h" plus its name, holding the hexadecimal form of its
  // bytes in the connection's character set. Hexadecimal digits are plain ASCII, so the twin
  // arrives unchanged whatever the character set does to the value. Column b is bytes already and
  // needs no CONVERT.
  R.SetSQL(u"SELECT id, v, t, d, tm, b, CONCAT(v, '|', v) AS k, HEX(CONVERT(v USING "_qs + Cs +
           u")) AS hv, HEX(CONVERT(t USING "_qs + Cs + u")) AS ht, HEX(b) AS hb, HEX(CONVERT(CONCAT(v, '|', v) USING "_qs +
           Cs + u")) AS hk FROM sqb_rows ORDER BY id"_qs);
  ASSERT_TRUE(R.Adapter.Execute(false)) << Gui->Calls.join(u'\n').toStdString();
  ASSERT_EQ(R.Data->RecordCount(), Values.size() + 2);
  // What the client data set holds of a text: strings whole, NUL bytes included;
  // memos whole on a utf8mb4 connection (wide memos), in the program's code page on
  // a cp1250 one.
  auto Held = [&](const QString &Text, bool Memo) { return Memo && !Utf8 ? AnsiToWide(WideToAnsi(Text)) : Text; };
  // Turns the hexadecimal text back into bytes, reads them in the connection's character set and
  // passes the result through Held, so that memos are expected in the form the data set can keep.
  auto Decode = [&](const QString &Hex, bool Memo) {
    const QByteArray Bytes = QByteArray::fromHex(Hex.toLatin1());
    return Held(Utf8 ? QString::fromUtf8(Bytes) : AnsiToWide(Bytes), Memo);
  };
  for (R.Data->First(); !R.Data->Eof(); R.Data->Next()) {
    const int Id = R.Data->FieldByName(u"id"_qs)->AsInteger();
    SCOPED_TRACE(Id);
    for (const char *Name : {"v", "t", "k", "b"}) {
      TField *F = R.Data->FieldByName(QLatin1String(Name));
      const QString Hex = R.Data->FieldByName(u'h' + QLatin1String(Name))->AsString();
      if (Id == 1000) {
        EXPECT_TRUE(F->IsNull());
        continue;
      }
      // Bytes are compared as bytes, since a detour through text could change them. For the texts
      // just "t" is a memo; "v" and "k" are held as strings.
      if (Name[0] == 'b')
        EXPECT_EQ(static_cast<TBytesField *>(F)->AsBytes(), QByteArray::fromHex(Hex.toLatin1()));
      else
        EXPECT_EQ(F->AsString(), Decode(Hex, Name[0] == 't')) << Name;
    }
    if (Id < Values.size()) {
      // A second reference besides the server's: the value as it was sent. The hexadecimal twin
      // alone would agree even if the INSERT had already damaged the text.
      EXPECT_EQ(R.Data->FieldByName(u"v"_qs)->AsString(),
                Held(Utf8 ? Values[Id] : AnsiToWide(WideToAnsi(Values[Id])), false));
    }
    TField *D = R.Data->FieldByName(u"d"_qs);
    TField *Tm = R.Data->FieldByName(u"tm"_qs);
    if (Id >= 1000) {
      EXPECT_TRUE(D->IsNull()); // NULL and the zero date
      // A TIME may run past 24 hours, and the field's text must keep 838:59:59 instead of wrapping
      // it to a time of day.
      EXPECT_EQ(Tm->AsString(), Id == 1000 ? QString() : u"838:59:59"_qs);
    } else {
      EXPECT_EQ(D->AsDateTime(), EncodeDate(2024, 2, 29));
      EXPECT_EQ(Tm->AsString(), u"-1:30:00"_qs);
      // As a number a time is a fraction of a day with its sign: minus one and a half hours is
      // -1.5 / 24 = -0.0625. The text form above drops the leading zero of the hour.
      EXPECT_DOUBLE_EQ(Tm->AsVariant().AsDouble(), -1.5 / 24);
    }
  }
  EXPECT_EQ(Gui->Calls, QStringList());
}

// The mode's name becomes part of the test name, so it must be unique within the suite and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(SharedServer, SQBAdapterHostile,
                         ::testing::Values(TAdapterServerMode{"AsItRunsCp1250", nullptr, "cp1250"},
                                           TAdapterServerMode{"AsItRunsUtf8mb4", nullptr, "utf8mb4"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });
// Four server modes, each with both character sets. ANSI_QUOTES makes double quotes enclose names
// instead of texts, so a literal in double quotes would fail there; NO_BACKSLASH_ESCAPES changes
// how a backslash inside a literal is read.
INSTANTIATE_TEST_SUITE_P(OwnServer, SQBAdapterHostile,
                         ::testing::Values(TAdapterServerMode{"NoBackslashEscapesCp1250", "NO_BACKSLASH_ESCAPES", "cp1250"},
                                           TAdapterServerMode{"NoBackslashEscapesUtf8mb4", "NO_BACKSLASH_ESCAPES", "utf8mb4"},
                                           TAdapterServerMode{"AnsiQuotesCp1250", "ANSI_QUOTES", "cp1250"},
                                           TAdapterServerMode{"AnsiQuotesUtf8mb4", "ANSI_QUOTES", "utf8mb4"},
                                           TAdapterServerMode{"AnsiCp1250", "ANSI,NO_BACKSLASH_ESCAPES", "cp1250"},
                                           TAdapterServerMode{"AnsiUtf8mb4", "ANSI,NO_BACKSLASH_ESCAPES", "utf8mb4"},
                                           TAdapterServerMode{"OracleCp1250", "ORACLE", "cp1250"},
                                           TAdapterServerMode{"OracleUtf8mb4", "ORACLE", "utf8mb4"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace sqbadapter
} // namespace
