// The statement servant's field list over MariaDB: the structure-only open of
// a statement with float, DECIMAL, date, time, date-time and text columns
// (its names checked against the server's own column list), the default
// display formats given only to new definitions, labels a user changed kept,
// pivot columns lending theirs to untouched field properties, a failed open
// changing nothing, and a closed connection building the list from the
// statement alone.

#include "ErrorOf.h"
#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"
#include "platform/gui/GuiTestSupport.h"

#include "framework/data/JDBClient.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSqlWork.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "framework/ui/JmAppUtilsSQL.h"
#include "platform/data/MySQL.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Gives the column names in table order, limited to the current database so that a table of the
// same name elsewhere adds nothing. The tests compare the servant's lists with it.
QStringList ServerColumns(TMySQLConnection *C, const QString &Table) {
  TMySQLQuery Q;
  Q.SetConnection(C);
  Q.SetSQL(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                          "AND TABLE_NAME = '%1' ORDER BY ORDINAL_POSITION")
               .arg(Table));
  Q.Open();
  QStringList Out;
  for (; !Q.Eof(); Q.Next())
    Out << Q.Fields()[0]->AsString();
  return Out;
}

// Members are destroyed in reverse order: the servant goes first, then the statement it edits,
// then the two service scopes, and last Owner, which was handed to Connect for the connection.
class EditorServantOnMariaDB : public GuiTest::Fixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    // The statements run in this order, so a table left by an earlier run is dropped before it is
    // created again.
    for (const QString &SQL :
         {u"DROP TABLE IF EXISTS esv_mix"_qs,
          u"CREATE TABLE esv_mix (id INT PRIMARY KEY, f DOUBLE, d DECIMAL(12,2), dt DATE, tm TIME, ts DATETIME, "
          "txt VARCHAR(40), note TEXT)"_qs,
          u"INSERT INTO esv_mix VALUES (1, 1.5, 2.25, '2024-02-29', '23:59:58', '2024-02-29 23:59:58', 'zażółć', "
          "'uwaga')"_qs})
      Conn->ExecSQL(SQL);
    Work->SetConnection(Conn);
    Statement.SetTitle(u"Mieszane typy"_qs);
    Statement.SetShowParams(false);
    // The select list names all the columns in table order, which lets the first test compare the
    // names with ServerColumns without sorting.
    Statement.ChangeSQLText(u"SELECT id, f, d, dt, tm, ts, txt, note FROM esv_mix"_qs);
    Servant.SetConnection(Conn);
    Servant.SetSQB(&Statement);
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  TServiceScope<IConnectSupport> Scope{ConnectSupport, Work};
  // Records the calls made to the user interface instead of showing anything. The tests look in
  // Calls for entries holding "ReportError(".
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};
  TSQB Statement;
  TSQBDesignEditorServant Servant;
};

TEST_F(EditorServantOnMariaDB, StructureOpenGivesNamesAndFormatsOfNewDefinitions) {
  // Two definitions exist beforehand: d with a format of its own, which must survive, and stara,
  // which is no column of the statement and must stay without a format.
  TFieldDefsItem *Kept = Statement.FieldDefsCollection()->Add();
  Kept->SetFieldName(u"d"_qs);
  Kept->SetDataType(ftFloat);
  Kept->SetDisplayFormat(u"0.0000"_qs);
  Statement.FieldDefsCollection()->Add()->SetFieldName(u"stara"_qs);
  TJSQLClientDataSet Frame;
  Statement.AttachDataSet(&Frame);
  // Checks the starting state: the flag is already set, so finding it set after the open means
  // that the open did not clear it.
  ASSERT_TRUE(Statement.GetPivotFlag());

  TStringList Names;
  QElapsedTimer Clock;
  Clock.start();
  ASSERT_TRUE(Servant.OpenStatementStructure(&Names, Statement.FieldDefsCollection()))
      << Gui->Calls.join(u'\n').toStdString();
  const qint64 Micro = Clock.nsecsElapsed() / 1000;
  // The time is printed and recorded for information; no limit is asserted.
  std::cout << "[ structure open ] " << Micro << " us" << std::endl;
  ::testing::Test::RecordProperty("structure_open_us", std::to_string(Micro));

  EXPECT_EQ(Names.ToStringList(), ServerColumns(Conn, u"esv_mix"_qs));
  // Nine definitions are expected: the two from before plus seven new ones, since d is among the
  // eight columns already. The format of f has sections for positive, negative and zero, the last
  // one empty, so a zero shows as nothing. The date-time column gets the date alone.
  const struct {
    const char *Name;
    const char *Format;
  } Expected[] = {{"d", "0.0000"},
                  {"stara", ""},
                  {"id", ""},
                  {"f", "###,##0.00;-###,##0.00;\"\""},
                  {"dt", "YYYY-MM-DD"},
                  {"tm", "hh:nn:ss"},
                  {"ts", "YYYY-MM-DD"},
                  {"txt", ""},
                  {"note", ""}};
  ASSERT_EQ(Statement.FieldDefsCollection()->Count(), int(std::size(Expected)));
  for (const auto &E : Expected) {
    // Looked up by name, so the order of the definitions is not checked, only their number and
    // formats.
    const TFieldDefsItem *Def = Statement.FieldDefsCollection()->FindByFieldName(QString::fromLatin1(E.Name));
    ASSERT_NE(Def, nullptr) << E.Name;
    EXPECT_EQ(Def->DisplayFormat(), QString::fromLatin1(E.Format)) << E.Name;
  }
  // The statement is given back as it was: its data set, no shell, a re-run still due.
  EXPECT_EQ(Statement.DataSet(), &Frame);
  EXPECT_EQ(Statement.Shell(), nullptr);
  EXPECT_TRUE(Statement.GetPivotFlag());
  EXPECT_EQ(Gui->Calls.filter(u"ReportError("_qs), QStringList());

  // A statement that does not open changes neither the list nor the definitions.
  Statement.ChangeSQLText(u"SELECT no_such_column FROM esv_mix"_qs);
  const int Count = Statement.FieldDefsCollection()->Count();
  EXPECT_FALSE(Servant.OpenStatementStructure(&Names, Statement.FieldDefsCollection()));
  // The eight names are those of the successful open above.
  EXPECT_EQ(Names.Count(), 8);
  EXPECT_EQ(Statement.FieldDefsCollection()->Count(), Count);
  // Calls keeps growing through the test and held no error before, so exactly one entry belongs to
  // the failed open.
  EXPECT_EQ(Gui->Calls.filter(u"ReportError("_qs).size(), 1);
  EXPECT_EQ(Statement.DataSet(), &Frame);
}

TEST_F(EditorServantOnMariaDB, RefreshKeepsUserLabelsAndTakesPivotColumns) {
  // A definition for d without a format, so the format expected for d below can be traced to its
  // pivot column.
  Statement.FieldDefsCollection()->Add()->SetFieldName(u"d"_qs);
  // A label equal to the field name stands for an untouched item. Only f has a label and a format
  // of the user's, and zniknęło is a field the statement does not return.
  const struct {
    const char *Name, *Label, *Format;
  } Props[] = {{"txt", "txt", ""},   {"d", "d", ""},          {"f", "Moja liczba", "#.##"},
               {"note", "note", ""}, {"zniknęło", "z", ""}};
  for (const auto &P : Props) {
    TFieldPropsItem *Item = Statement.Fields()->Add();
    Item->SetFieldName(QString::fromUtf8(P.Name));
    Item->SetDisplayLabel(QString::fromUtf8(P.Label));
    Item->SetDisplayFormat(QString::fromUtf8(P.Format));
  }
  // Both txt and note are dimensions with an untouched label, but note is not included, so it
  // shows that an excluded column lends nothing.
  const struct {
    const char *Name, *Label, *Format;
    bool Include, Dimension;
  } Columns[] = {{"txt", "Tekst", "@", true, true},
                 {"d", "Kwota", "0.00 zł", true, false},
                 {"f", "Liczba F", "0.0", true, false},
                 {"note", "Uwagi", "@", false, true}};
  for (const auto &C : Columns) {
    TDimItem *Column = Statement.PivotCollection()->Add();
    Column->SetFieldName(QString::fromLatin1(C.Name));
    Column->SetDimention(C.Dimension);
    Column->SetDisplayLabel(QString::fromUtf8(C.Label));
    Column->SetDisplayFormat(QString::fromUtf8(C.Format));
    Column->SetInclude(C.Include);
  }
  Servant.RefreshFieldList();
  // The list joins the server's columns with the field known only to the statement and is sorted
  // without regard to case: d, dt, f, id, note, tm, ts, txt, zniknęło.
  QStringList Expected = ServerColumns(Conn, u"esv_mix"_qs) << u"zniknęło"_qs;
  Expected.sort(Qt::CaseInsensitive);
  EXPECT_EQ(Servant.FieldNames()->ToStringList(), Expected);
  // d takes both label and format from its pivot column, txt only the label, and f, changed by the
  // user, neither. The item zniknęło stays although no column matches it.
  const struct {
    const char *Name, *Label, *Format;
  } After[] = {{"txt", "Tekst", ""}, // a text dimension shows no format
               {"d", "Kwota", "0.00 zł"},
               {"f", "Moja liczba", "#.##"},
               {"note", "note", ""},
               {"zniknęło", "z", ""}};
  for (const auto &A : After) {
    const TFieldPropsItem *Item = Statement.Fields()->FindField(QString::fromUtf8(A.Name));
    ASSERT_NE(Item, nullptr) << A.Name;
    EXPECT_EQ(Item->DisplayLabel(), QString::fromUtf8(A.Label)) << A.Name;
    EXPECT_EQ(Item->DisplayFormat(), QString::fromUtf8(A.Format)) << A.Name;
  }

  // A closed connection: the list comes from the statement alone.
  Conn->Close();
  Servant.RefreshFieldList();
  // Five names remain, those given field properties above. The names id, dt, tm and ts, which the
  // refresh over the open connection had listed, drop out.
  EXPECT_EQ(Servant.FieldNames()->ToStringList(),
            (QStringList{u"d"_qs, u"f"_qs, u"note"_qs, u"txt"_qs, u"zniknęło"_qs}));
}

} // namespace
