// The data grid over the records of a MariaDB table with Polish text: the rows read by
// a query are held in a client data set whose posts and deletions the application
// writes back with SQL statements. Editing a cell and moving on, Down at the end and a
// confirmed delete reach the server; a post the server refuses keeps the record in edit
// and the server's error is shown.

#include "TestServer.h"
#include "framework/controls/DBGridTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

namespace {

class DBGridOnMariaDB : public DBGridFixture {
protected:
  void SetUp() override {
    Conn = TTestServer::Connect(&Owner);
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS grid_people"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE grid_people (ID INT PRIMARY KEY, NAME VARCHAR(30) NOT NULL, "
                                 "CONSTRAINT name_given CHECK (NAME <> '')) CHARACTER SET utf8mb4"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO grid_people VALUES (1, 'Zażółć'), (2, 'Gęślą jaźń'), (3, 'Łódź')"));
    TMySQLQuery *Q = NewQuery(&Owner, Conn, QStringLiteral("People"),
                              QStringLiteral("SELECT ID, NAME FROM grid_people ORDER BY ID"));
    Q->Open();
    Rows = new TClientDataSet(&Owner);
    Rows->FieldDefs().Assign(Q->FieldDefs());
    Rows->CreateDataSet();
    for (; !Q->Eof(); Q->Next())
      Rows->AppendRecord({Q->Fields()[0]->Value(), Q->Fields()[1]->Value()});
    Rows->First();
    // The application's write-back: a post becomes an UPDATE or an INSERT, a delete a DELETE.
    Rows->BeforePost = [this](TDataSet *DS) {
      const bool Inserting = DS->State() == dsInsert;
      TMySQLQuery *W = NewQuery(&Owner, Conn, QString(),
                                Inserting ? QStringLiteral("INSERT INTO grid_people VALUES (:ID, :NAME)")
                                          : QStringLiteral("UPDATE grid_people SET NAME = :NAME WHERE ID = :ID"));
      W->ParamByName(QStringLiteral("ID"))->SetAsInteger(DS->FieldByName(QStringLiteral("ID"))->AsInteger());
      W->ParamByName(QStringLiteral("NAME"))->SetAsString(DS->FieldByName(QStringLiteral("NAME"))->AsString());
      W->ExecSQL();
    };
    Rows->BeforeDelete = [this](TDataSet *DS) {
      TMySQLQuery *W = NewQuery(&Owner, Conn, QString(), QStringLiteral("DELETE FROM grid_people WHERE ID = :ID"));
      W->ParamByName(QStringLiteral("ID"))->SetAsInteger(DS->FieldByName(QStringLiteral("ID"))->AsInteger());
      W->ExecSQL();
    };
    Source->SetDataSet(Rows);
    MakeGrid();
  }
  // What the server holds, "ID=NAME" in the order of the key.
  QStringList ServerRows() {
    TMySQLQuery *Q = NewQuery(&Owner, Conn, QString(), QStringLiteral("SELECT ID, NAME FROM grid_people ORDER BY ID"));
    Q->Open();
    QStringList L;
    for (; !Q->Eof(); Q->Next())
      L << Q->Fields()[0]->AsString() + QLatin1Char('=') + Q->Fields()[1]->AsString();
    return L;
  }
  void EditCell(int DataCol, const QString &Text) {
    Grid->SetSelectedIndex(DataCol);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->isVisible());
    Grid->InplaceEditor()->selectAll();
    if (Text.isEmpty())
      Key(Qt::Key_Delete);
    else
      Type(Text);
  }

  TMySQLConnection *Conn = nullptr;
  TClientDataSet *Rows = nullptr;
};

TEST_F(DBGridOnMariaDB, EditAppendDeleteAndARefusedPost) {
  ASSERT_EQ(Grid->Columns()->Count(), 2);
  EXPECT_EQ(Rows->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Zażółć"));

  // A cell edited, then the next record: the post reaches the server.
  EditCell(1, QStringLiteral("Źdźbło żyta"));
  EXPECT_EQ(Rows->State(), dsEdit);
  Key(Qt::Key_Down);
  EXPECT_EQ(Rows->State(), dsBrowse);
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ServerRows(), (QStringList{"1=Źdźbło żyta", "2=Gęślą jaźń", "3=Łódź"}));

  // Down at the end appends; the new record filled in and left is inserted.
  Rows->Last();
  Key(Qt::Key_Down);
  ASSERT_EQ(Rows->State(), dsInsert);
  EditCell(0, QStringLiteral("4"));
  Key(Qt::Key_Tab);
  EditCell(1, QStringLiteral("Ćma nad łąką"));
  Key(Qt::Key_Up);
  EXPECT_EQ(Rows->State(), dsBrowse);
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ServerRows(), (QStringList{"1=Źdźbło żyta", "2=Gęślą jaźń", "3=Łódź", "4=Ćma nad łąką"}));

  // Deleted after the confirmation.
  Grid->SetAllowDelete(true);
  Rows->First();
  Rows->Next();
  Shown.Answer = mrOk;
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Shown.Boxes, QStringList{QStringLiteral("Delete record?")});
  EXPECT_EQ(ServerRows(), (QStringList{"1=Źdźbło żyta", "3=Łódź", "4=Ćma nad łąką"}));
  EXPECT_EQ(Rows->RecordCount(), 3);

  // An empty name breaks the server's check: the record stays in edit with its text,
  // the server's error shown, nothing written.
  Rows->First();
  EditCell(1, QString());
  Key(Qt::Key_Down);
  ASSERT_EQ(Shown.Errors.size(), 1);
  EXPECT_TRUE(Shown.Errors[0].contains(QStringLiteral("name_given"))) << Shown.Errors[0].toStdString();
  EXPECT_EQ(Rows->State(), dsEdit);
  EXPECT_EQ(Rows->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
  EXPECT_EQ(ServerRows(), (QStringList{"1=Źdźbło żyta", "3=Łódź", "4=Ćma nad łąką"}));
  // Escape twice gives the edit up.
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  EXPECT_EQ(Rows->State(), dsBrowse);
  EXPECT_EQ(Rows->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Źdźbło żyta"));
}

} // namespace
