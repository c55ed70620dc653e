// The list grid over client data sets read from a MariaDB table: a title click sorts as
// the server's ORDER BY does, the footer sums are the server's SUMs, and three selected
// records copied from one grid and pasted into a second data set over the same table
// reach the server when applied.

#include "TestServer.h"
#include "framework/controls/GridListTestSupport.h"

#include "platform/data/SQLClientDataSet.h"

#include <QRegularExpression>

namespace {

class GridListOnMariaDB : public GridListFixture {
protected:
  void SetUp() override {
    Conn = TTestServer::Connect(&Owner);
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS grid_list_items"));
    // The surrogate key is the server's: pasted copies get their own.
    Conn->ExecSQL(QStringLiteral("CREATE TABLE grid_list_items (row_id INT AUTO_INCREMENT PRIMARY KEY, code INT, "
                                 "name VARCHAR(30), qty INT, amount DECIMAL(12,2)) CHARACTER SET utf8mb4"));
    Conn->ExecSQL(QStringLiteral(
        "INSERT INTO grid_list_items (code, name, qty, amount) SELECT n, CONCAT('Pozycja ż', n), (n * 7) % 11, "
        "((n * 37) % 101) + 0.25 FROM (WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < "
        "40) SELECT n FROM s) AS x"));
  }

  TSQLClientDataSet *Open(const QString &Name) {
    auto *C = new TSQLClientDataSet(&Owner);
    C->SetName(Name);
    C->SetConnection(Conn);
    C->SetCommandText(QStringLiteral("SELECT code, name, qty, amount FROM grid_list_items"));
    C->Open();
    return C;
  }

  QStringList Server(const QString &SQL) {
    TMySQLQuery *Q = NewQuery(&Owner, Conn, QString(), SQL);
    Q->Open();
    QStringList L;
    for (; !Q->Eof(); Q->Next()) {
      QStringList Row;
      for (int I = 0; I < Q->Fields().Count(); ++I)
        Row << Q->Fields()[I]->AsString();
      L << Row.join(QLatin1Char('|'));
    }
    return L;
  }

  QStringList Rows(TDataSet *D, const QStringList &Names) {
    QStringList L;
    const TBookmark Mark = D->Bookmark();
    for (D->First(); !D->Eof(); D->Next()) {
      QStringList Row;
      for (const QString &N : Names)
        Row << D->FieldByName(N)->AsString();
      L << Row.join(QLatin1Char('|'));
    }
    D->GotoBookmark(Mark);
    return L;
  }

  TMySQLConnection *Conn = nullptr;
};

TEST_F(GridListOnMariaDB, SortFootersCopyAndPaste) {
  TSQLClientDataSet *Items = Open(QStringLiteral("Items"));
  ASSERT_TRUE(Items->Active());
  Source->SetDataSet(Items);
  MakeList(700, 400);
  List->SetSortWhenTitleClick(true);
  const QStringList Codes{QStringLiteral("code")};
  // A title click sorts as the server orders; a second click the other way.
  GuiTest::Click(List, TitleCentre(3));
  EXPECT_EQ(Rows(Items, Codes), Server(QStringLiteral("SELECT code FROM grid_list_items ORDER BY amount")));
  GuiTest::Click(List, TitleCentre(3));
  EXPECT_EQ(Rows(Items, Codes), Server(QStringLiteral("SELECT code FROM grid_list_items ORDER BY amount DESC")));
  EXPECT_FALSE(List->SortAscending());
  EXPECT_EQ(List->SortColumn(), 3);

  // Footers: aggregate fields linked to the columns give the server's sums.
  Items->Close();
  for (const char *Expr : {"SUM(qty)", "SUM(amount)"}) {
    auto *A = new TAggregateField(Items);
    A->SetFieldName(QStringLiteral("Sum_%1").arg(QString::fromLatin1(Expr).mid(4).chopped(1)));
    A->SetExpression(QString::fromLatin1(Expr));
    A->SetActive(true);
    A->SetDisplayFormat(QStringLiteral("0.00"));
    A->SetDataSet(Items);
  }
  Items->SetAggregatesActive(true);
  Items->Open();
  ASSERT_TRUE(Items->Active());
  List->SetAggLinks({QStringLiteral("qty;Sum_qty"), QStringLiteral("amount;Sum_amount")});
  // The footer's number without its digit grouping, with the server's decimal point.
  auto Number = [](QString Text) {
    return Text.remove(QRegularExpression(QStringLiteral("[^0-9,.-]"))).replace(u',', u'.');
  };
  TColumnEH *Qty = List->Columns()->Items(2);
  TColumnEH *Amount = List->Columns()->Items(3);
  const QString QtySum = Server(QStringLiteral("SELECT SUM(qty) FROM grid_list_items")).value(0);
  const QString AmountSum = Server(QStringLiteral("SELECT SUM(amount) FROM grid_list_items")).value(0);
  ASSERT_FALSE(AmountSum.isEmpty());
  EXPECT_EQ(Number(List->FooterText(Qty)).toDouble(), Number(QtySum).toDouble());
  EXPECT_EQ(Number(List->FooterText(Amount)).toDouble(), Number(AmountSum).toDouble());
  EXPECT_GT(Number(AmountSum).toDouble(), 0);

  // Three selected records copied and pasted into a second data set, applied.
  List->SetOptions(List->Options() | dgMultiSelect);
  QStringList Copied;
  const QStringList All{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("amount")};
  for (int Code : {5, 17, 33}) {
    ASSERT_TRUE(Items->Locate(QStringLiteral("code"), Variant(Code), {}));
    List->SelectedRows().SetCurrentRowSelected(true);
  }
  // The copy follows the selection's (bookmark) order.
  for (int I = 0; I < List->SelectedRows().Count(); ++I) {
    Items->GotoBookmark(List->SelectedRows()[I]);
    QStringList Row;
    for (const QString &N : All)
      Row << Items->FieldByName(N)->AsString();
    Copied << Row.join(QLatin1Char('|'));
  }
  ASSERT_EQ(Copied.size(), 3);
  ASSERT_EQ(List->GetSelectedCount(), 3);
  IGridList *From = List;
  From->CopySelectedRecords();

  TSQLClientDataSet *Copy = Open(QStringLiteral("Copy"));
  auto *CopySource = new TDataSource(&Owner);
  CopySource->SetDataSet(Copy);
  auto *Second = new TGridList(&Window);
  Second->SetDataSource(CopySource);
  IGridList *To = Second;
  To->PasteRecords();
  EXPECT_EQ(Copy->ChangeCount(), 3);
  EXPECT_EQ(Copy->ApplyUpdates(0), 0);
  QStringList Back = Server(
      QStringLiteral("SELECT code, name, qty, amount FROM grid_list_items WHERE row_id > 40 ORDER BY row_id"));
  EXPECT_EQ(Back, Copied);
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
  delete Second;
}

} // namespace
