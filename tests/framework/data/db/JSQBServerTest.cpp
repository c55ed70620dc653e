// The stored statement opened on MariaDB through its adapter and a
// client-data-set browse shell: structure only and then the rows (counted
// against the server's own COUNT), the re-run flag kept when the statement
// fails, parameters collected, and the statement document's Open and Close
// with a temporary table that lives only while it is open.

#include "TestServer.h"
#include "ServerTestSupport.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/data/JDBClientShell.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
namespace sqbserver {

// Runs stored statements on a live server and reads the outcome back from the client data set.
// SetUp connects, builds a sales table and publishes two process-wide services, the recording GUI
// and the SQL work service; a statement gets its data set only through the shell. A failing
// statement does not throw: it returns false and leaves a ReportError entry in the recording GUI,
// which Reports() picks out. TearDown clears both services, because they outlive the fixture.
class SQBOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    GuiSupport = Gui;
    LoadFrameworkSchema(Conn);
    // Row seq has region ELT(1 + seq % 3), so multiples of 3 are North, and qty seq % 7, so it
    // runs from 0 to 6. The rows come from MariaDB's sequence engine, with no helper table needed.
    for (const QString &SQL :
         {u"DROP TABLE IF EXISTS sqbst_sales"_qs,
          u"CREATE TABLE sqbst_sales (id INT PRIMARY KEY, region VARCHAR(20), amount DECIMAL(12,2), qty INT)"_qs,
          u"INSERT INTO sqbst_sales SELECT seq, ELT(1 + seq % 3, 'North', 'South', 'East'), seq * 1.25, seq % 7 "
          "FROM seq_1_to_300"_qs})
      Conn->ExecSQL(SQL);
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    Data.reset(Work->CreateClientDataSet());
    Data->SetName(u"sqbData"_qs);
    Shell->SetDataSet(Data.get());
  }
  void TearDown() override {
    // The shell holds a plain pointer to the data set, so it goes first.
    Shell.reset();
    Data.reset();
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
  }
  QStringList Reports() const { return Gui->Calls.filter(u"ReportError("_qs); }

  // Declared first and so destroyed last, after the members that work with Conn.
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::unique_ptr<TClientDataSet> Data;
  std::unique_ptr<TClientDataSetBrowseShell> Shell = std::make_unique<TClientDataSetBrowseShell>();
};

TEST_F(SQBOnMariaDB, ExecuteStructureOnlyThenTheRows) {
  TSQB S;
  S.SetTitle(u"Sprzedaż wg regionów"_qs);
  S.SetShowParams(false);
  S.ChangeSQLText(u"SELECT id, region, amount FROM sqbst_sales WHERE region = '#Region#' OR qty > :MinQty"_qs);
  // Fills two separate lists: the #Region# macro goes to ParamsHash, the :MinQty parameter to
  // Params.
  S.RefreshParams();
  ASSERT_EQ(S.Params()->Count(), 1);
  ASSERT_EQ(S.ParamsHash()->Count(), 1);
  EXPECT_EQ(S.ParamsHash()->Items(0)->DisplayLabel, u"Region"_qs);
  S.ParamsHash()->FindParam(u"Region"_qs)->SetValue(Variant(u"North"_qs));
  S.Params()->FindParam(u"MinQty"_qs)->SetValue(Variant(5));
  EXPECT_FALSE(S.Execute(true)) << "no data set bound yet";

  S.SetShell(Shell.get());
  EXPECT_EQ(S.DataSet(), Data.get());
  // The flag is true until a run succeeds; the structure-only run below already clears it.
  EXPECT_TRUE(S.GetPivotFlag());
  ASSERT_TRUE(S.Execute(true)) << Reports().join(u'\n').toStdString();
  EXPECT_EQ(Data->FieldCount(), 3);
  EXPECT_EQ(Data->RecordCount(), 0);
  EXPECT_FALSE(S.GetPivotFlag());
  // The stored identifier comes from the title: blanks become underscores, Polish letters stay.
  EXPECT_EQ(S.FilterConteners()->GetStored_IdStored(), u"Sprzedaż_wg_regionów"_qs);

  ASSERT_TRUE(S.Execute(false)) << Reports().join(u'\n').toStdString();
  // 100 North rows and 43 rows with qty 6 share 15, so both sides should give 128.
  EXPECT_EQ(QString::number(Data->RecordCount()),
            ServerValue(Conn, u"SELECT COUNT(*) FROM sqbst_sales WHERE region = 'North' OR qty > 5"_qs));
  EXPECT_EQ(Reports(), QStringList());
}

TEST_F(SQBOnMariaDB, AFailedRunKeepsTheReRunFlag) {
  TSQB S;
  S.SetShell(Shell.get());
  S.ChangeSQLText(u"SELECT no_such_column FROM sqbst_sales"_qs);
  EXPECT_FALSE(S.Execute(false));
  EXPECT_TRUE(S.GetPivotFlag());
  ASSERT_EQ(Reports().size(), 1);
  EXPECT_TRUE(Reports()[0].startsWith(u"ReportError(Błąd przetwarzania SQB|"_qs)) << Reports()[0].toStdString();
}

TEST_F(SQBOnMariaDB, DocumentOpensAndClosesWithItsTemporaryTable) {
  TSQB2Persist Doc;
  TInitFinalSQLItem *Item = Doc.InitFinalSQL()->Add();
  Item->TableName = u"sqbst_top"_qs;
  Item->SetSQLText(u"CREATE TEMPORARY TABLE sqbst_top AS SELECT id FROM sqbst_sales WHERE id <= 40"_qs);
  Item->SetTypeItem(sqTempTable);
  Doc.Properties()->SetSQLText(u"SELECT t.id FROM sqbst_top t"_qs);
  Doc.SetShell(Shell.get());
  // The second run would fail on CREATE TEMPORARY TABLE if the first Close had left the table
  // behind.
  for (int Run = 0; Run < 2; ++Run) {
    SCOPED_TRACE(Run);
    ASSERT_TRUE(Doc.Open()) << Reports().join(u'\n').toStdString();
    EXPECT_NE(Doc.Adapter(), nullptr);
    EXPECT_EQ(Data->RecordCount(), 40);
    // A temporary table is visible only to the session that made it, so this has to ask through
    // Conn.
    EXPECT_EQ(ServerValue(Conn, u"SELECT COUNT(*) FROM sqbst_top"_qs), u"40"_qs);
    Doc.Close();
    EXPECT_EQ(Doc.Adapter(), nullptr);
    EXPECT_FALSE(Data->Active());
    EXPECT_TRUE(ServerValue(Conn, u"SELECT COUNT(*) FROM sqbst_top"_qs).startsWith(u"error: "_qs));
  }
  // One run through a fresh adapter: structure only.
  EXPECT_TRUE(Doc.RunAdapter(true));
  // The query reads sqbst_top, which the last Close dropped, so this run has to create it again to
  // find its one column.
  EXPECT_EQ(Data->RecordCount(), 0);
  EXPECT_EQ(Data->FieldCount(), 1);
  EXPECT_EQ(Reports(), QStringList());
}

} // namespace sqbserver
} // namespace
