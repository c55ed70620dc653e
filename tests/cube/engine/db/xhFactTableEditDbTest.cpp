// Editing the facts of a cube over a MariaDB table: the editor changes,
// deletes and inserts records, a handler written as an application writes
// them in one transaction by the original keys, and the cube reads the table
// again. A write that the server refuses half way is rolled back and changes
// nothing, in the table, the cube or the view.

#include "../../../platform/data/db/TestServer.h"

#include "../FactTableEditorDriver.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/FormatSettings.h"

namespace {

class FactTableEditOnMariaDB : public GuiTest::Fixture {
protected:
  void SetUp() override {
    SaveFormat = FormatSettings();
    SetFormatSettings(TFormatSettings::English());
  }
  void TearDown() override { SetFormatSettings(SaveFormat); }
  TFormatSettings SaveFormat;
};

// The table as text, in key order.
QStringList Table(TComponent *Owner, TMySQLConnection *Conn) {
  auto *Q = new TMySQLQuery(Owner);
  Q->SetConnection(Conn);
  Q->SetSQL(QStringLiteral("SELECT id, region, year, note, qty, amount FROM sales ORDER BY id"));
  Q->Open();
  QStringList Rows;
  for (; !Q->Eof(); Q->Next()) {
    QStringList Values;
    for (int I = 0; I < Q->FieldCount(); ++I)
      Values << (Q->Fields()[I]->IsNull() ? u"NULL"_qs : Q->Fields()[I]->AsString());
    Rows << Values.join(u' ');
  }
  delete Q;
  return Rows;
}

// What an application's handler does with the edit-result set: every record
// in one transaction, changed and deleted ones found by the key the cube kept
// of their fact row (the user may have changed the key field itself).
void WriteEdits(TMySQLConnection &Conn, TCustomVorantis &Cube, TxhMemoDataSet &Edits) {
  TDatasetArray &Kept = *Cube.SourceRows();
  const int32_t KeyField = Kept.IndexOfField(QStringLiteral("id"));
  TMySQLQuery Statement;
  Statement.SetConnection(&Conn);
  Conn.ExecSQL(QStringLiteral("START TRANSACTION"));
  try {
    for (Edits.First(); !Edits.Eof(); Edits.Next()) {
      const int Kind = Edits.FieldByName(QStringLiteral("$UpdateKind"))->AsInteger();
      const int32_t Row = Edits.RecordTag(Edits.RecNo() - 1);
      static const QString Columns = QStringLiteral("id = :id, region = :region, year = :year, note = :note, "
                                                    "qty = :qty, amount = :amount");
      Statement.SetSQL(Kind == 2   ? QStringLiteral("DELETE FROM sales WHERE id = :old")
                       : Kind == 0 ? QStringLiteral("UPDATE sales SET %1 WHERE id = :old").arg(Columns)
                                   : QStringLiteral("INSERT INTO sales SET %1").arg(Columns));
      if (Kind != 1) {
        Kept.GoToRecord(Row);
        Statement.ParamByName(QStringLiteral("old"))->SetValue(Kept.AsInteger(KeyField));
      }
      if (Kind != 2)
        for (const char *Name : {"id", "region", "year", "note", "qty", "amount"})
          Statement.ParamByName(QString::fromLatin1(Name))
              ->SetValue(Edits.FieldByName(QString::fromLatin1(Name))->Value());
      Statement.ExecSQL();
    }
    Conn.ExecSQL(QStringLiteral("COMMIT"));
  } catch (...) {
    Conn.ExecSQL(QStringLiteral("ROLLBACK"));
    throw;
  }
}

TEST_F(FactTableEditOnMariaDB, EditsAreWrittenInOneTransactionAndReadBack) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS sales"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE sales (id INT PRIMARY KEY, region VARCHAR(20) NOT NULL, "
                               "year INT NOT NULL, note VARCHAR(300) NULL, qty INT NULL, "
                               "amount DECIMAL(10,2) NOT NULL CHECK (amount >= 0))"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO sales VALUES (1, 'Północ', 2023, 'a', 3, 10), "
                               "(2, 'Północ', 2024, NULL, 4, 20), (3, 'Południe', 2023, 'żółw', 5, 30), "
                               "(4, 'Południe', 2024, 'd', NULL, 40)"));
  auto *Facts = new TMySQLQuery(&Owner);
  Facts->SetName(QStringLiteral("Facts"));
  Facts->SetConnection(Conn);
  Facts->SetSQL(QStringLiteral("SELECT id, region, year, note, qty, amount FROM sales"));
  auto *Cube = new TVorantis(&Owner);
  Cube->Options()->SetShowProgressBar(false);
  Cube->Options()->SetEditable(true);
  Cube->SetDataSet(Facts);
  ASSERT_TRUE(Cube->SyncDimensionMap());
  Cube->SetFieldAsDimension(QStringLiteral("region"), dgRow);
  Cube->SetFieldAsDimension(QStringLiteral("year"), dgCol);
  Cube->SetFieldAsSummary(QStringLiteral("qty"));
  Cube->SetFieldAsSummary(QStringLiteral("amount"));
  Cube->SetVarFields(QStringLiteral("id;note"));
  TComponent Grid;
  auto *View = new TGridInfo(&Grid);
  View->SetCube(Cube);
  Cube->SetActive(true);
  auto Total = [&] {
    double V = 0;
    View->GetCellValue(nullptr, nullptr, 1, stSum, sstValue, V);
    return V;
  };
  ASSERT_EQ(Total(), 100.0);
  // The grand total cell: every row.
  const int Row = int(View->RowLeaves().size()) - 1, Col = int(View->DataColumns().size()) - 1;

  // The user: two amounts changed (one on a row whose qty is NULL), a row
  // deleted, one inserted.
  View->OnGetFactTableEditor = [](TObject *, TOnGetFactTableEditorEventArgs &Args) {
    WhenShown(Args.Editor, [](TEditorDriver &D) {
      D.Type(0, u"amount"_qs, u"11"_qs);
      D.Type(3, u"amount"_qs, u"44"_qs);
      D.ClickCell(1, u"id"_qs);
      D.Navigate(TNavigateBtn::nbDelete);
      D.Navigate(TNavigateBtn::nbInsert);
      const int New = D.CurrentRow();
      for (auto [Field, Text] : {std::pair{u"id"_qs, u"5"_qs}, {u"region"_qs, u"Północ"_qs},
                                 {u"year"_qs, u"2024"_qs}, {u"qty"_qs, u"1"_qs}, {u"amount"_qs, u"5.5"_qs}})
        D.Type(New, Field, Text);
      D.Press(D.Form->btnOk);
    });
  };
  View->OnEditFactTable = [&](TObject *, TOnEditFactTableEventArgs &Args) {
    WriteEdits(*Conn, *Cube, *Args.DataSet);
    Facts->Close(); // the next read runs the statement again
    Args.Result = true;
  };
  ASSERT_TRUE(View->EditFactTable(0, 0, Row, Col));
  EXPECT_EQ(Table(&Owner, Conn), (QStringList{u"1 Północ 2023 a 3 11.00"_qs, u"3 Południe 2023 żółw 5 30.00"_qs,
                                              u"4 Południe 2024 d NULL 44.00"_qs,
                                              u"5 Północ 2024 NULL 1 5.50"_qs}));
  EXPECT_EQ(Cube->FactTable()->Count(), 4);
  EXPECT_EQ(Total(), 90.5);

  // Then a write the server refuses at its second statement (a negative
  // amount): rolled back; table, cube and view stay as they were.
  const QStringList Before = Table(&Owner, Conn);
  const TFactTable *FactsBefore = Cube->FactTable();
  View->ExpandNode(View->RowTree()->Items(0), false);
  auto Layout = [&] {
    QStringList L;
    for (const TLabelNode *N : View->RowNodes())
      L << N->GetCaption();
    return L.join(u' ');
  };
  const QString LayoutBefore = Layout();
  View->OnGetFactTableEditor = [](TObject *, TOnGetFactTableEditorEventArgs &Args) {
    WhenShown(Args.Editor, [](TEditorDriver &D) {
      D.Type(0, u"amount"_qs, u"-1"_qs);
      D.ClickCell(1, u"id"_qs);
      D.Navigate(TNavigateBtn::nbDelete);
      D.Press(D.Form->btnOk);
    });
  };
  const QString Error = [&] {
    try {
      View->EditFactTable(0, 0, Row, Col);
    } catch (const Exception &E) {
      return E.Message();
    }
    return QStringLiteral("<no error>");
  }();
  EXPECT_TRUE(Error.contains(u"CONSTRAINT"_qs, Qt::CaseInsensitive)) << Error.toStdString();
  EXPECT_EQ(Table(&Owner, Conn), Before);
  EXPECT_EQ(Cube->FactTable(), FactsBefore);
  EXPECT_EQ(Total(), 90.5);
  EXPECT_EQ(Layout(), LayoutBefore);
  EXPECT_EQ(View->EditResultDataSet(), nullptr);
  delete View;
}

} // namespace
