// The demo's set-up on the test server: the demo database filled by its script with few
// order lines, the cube opened and shown in the demo window offscreen. What the grid
// paints is checked against what the server sums.

#include "app/DemoTestSupport.h"

#include "app/DemoSales.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/gui/xhTreeView.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhDimValuesForm.h"
#include "cube/grid/xhPivotPanel.h"
#include "platform/data/DataSet.h"
#include "platform/gui/TreeView.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

#include <QImage>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <map>

namespace {

class DemoSalesTest : public DemoFixture {
protected:
  // The members dialog opened by a click on the dimension button of that caption: the
  // captions of its tree, a parent's children in brackets after it.
  static QString MembersShown(TDemoWindow &Window, const QString &Dimension) {
    TDimPivotPanel *Button = nullptr;
    for (TDimPivotPanel *B : Window.Grid()->findChildren<TDimPivotPanel *>())
      if (B->DimCaption() == Dimension)
        Button = B;
    if (!Button)
      return u"no button "_qs + Dimension;
    QString Shown = u"no dialog"_qs;
    QTimer::singleShot(0, [&] {
      auto *D = qobject_cast<TDimValuesFRM *>(QApplication::activeModalWidget());
      if (!D)
        return;
      QStringList Items;
      for (int I = 0; I < D->Tr->Items().TopLevelCount(); ++I) {
        TTreeNode *N = D->Tr->Items().TopLevelItem(I);
        QStringList Children;
        for (int C = 0; C < N->Count(); ++C)
          Children << N->Item(C)->Text();
        Items << N->Text() + (Children.isEmpty() ? QString() : u" ("_qs + Children.join(u", "_qs) + u')');
      }
      Shown = Items.join(u"; "_qs);
      D->SetModalResult(mrCancel);
    });
    GuiTest::Click(Button->DimButton(), Button->DimButton()->rect().center());
    return Shown;
  }

};

TEST_F(DemoSalesTest, GridShowsTheServersGrandTotals) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  // Filling says what it does, step by step: the order lines in ten parts with their count.
  const QStringList Steps = FillDemoDatabase(Database).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Steps.size(), 13) << Steps.join(u'\n').toStdString();
  EXPECT_TRUE(Steps.front().contains(QStringLiteral("filling")));
  EXPECT_EQ(Steps[2], u"demo-data: 300 of 3000 order lines (10%)"_qs);
  EXPECT_EQ(Steps[11], u"demo-data: 3000 of 3000 order lines (100%)"_qs);
  EXPECT_EQ(FillDemoDatabase(Database), QString()) << "a filled database is kept";

  TComponent Owner;
  TMySQLConnection *Connection = ConnectDemoServer(&Owner, TDemoServer{TTestServer::Get().Socket, Database});
  // The server's amounts by product category and over all (the last row, category NULL).
  std::map<QString, QString> Expected;
  for (const QString &Row : ServerRows(Connection, QStringLiteral(
                                "SELECT k.nazwa, CONCAT(SUM(p.kwota)) FROM pozycje p JOIN produkty t ON t.id = p.produkt "
                                "JOIN produkty k ON k.id = t.kategoria GROUP BY k.nazwa WITH ROLLUP")))
    Expected[Row.section(u'|', 0, 0).isEmpty() ? u"Total"_qs : Row.section(u'|', 0, 0)] =
        FormatFloat(QStringLiteral("#,##0.00"), Row.section(u'|', 1).toDouble());
  ASSERT_EQ(Expected.size(), 7u) << "six categories and the total";

  TVorantis *Cube = CreateDemoCube(&Owner, Connection);
  TDemoWindow Window(Cube);
  Window.resize(1600, 1000);
  Window.show();
  Cube->SetActive(true);
  Window.ArrangeView();
  QCoreApplication::sendPostedEvents();

  // The data cells of the grand total row as painted, by category; the labels of the rows
  // and of the columns in the order they are painted.
  std::map<QString, QString> Shown;
  QStringList RowLabels, ColumnLabels;
  Window.Grid()->SetOnDrawCell([&](TObject *, TDrawCellEventArgs &A) {
    if (A.CellKind == gckLabel && A.DimState)
      (A.DimState->Group() == dgRow ? RowLabels : ColumnLabels) << A.Text;
    if (A.CellKind == gckData && A.RowNode && A.RowNode->IsTotal() && !A.RowNode->Parent()) {
      EXPECT_EQ(A.SubLevelNode->SummaryIndex(), 0) << "the amounts only";
      Shown[A.ColNode->GetCaption()] = A.Text;
    }
  });
  QImage Image(Window.Grid()->size(), QImage::Format_ARGB32_Premultiplied);
  Window.Grid()->render(&Image);
  EXPECT_EQ(Shown, Expected);
  // Months in calendar order down the rows, categories by name across; texts come
  // through Windows-1250.
  EXPECT_EQ(RowLabels, ServerRows(Connection, QStringLiteral("SELECT nazwa FROM miesiace ORDER BY id"))
                           << u"Total"_qs);
  EXPECT_EQ(ColumnLabels, ServerRows(Connection, QStringLiteral("SELECT nazwa FROM produkty WHERE kategoria IS NULL "
                                                                "ORDER BY nazwa"))
                              << u"Total"_qs);
  // The dimension buttons of each pivot panel, in their places.
  const std::pair<TDimGroup, QStringList> Panels[] = {
      {dgRow, {u"Miesiąc"_qs}}, {dgCol, {u"Produkt"_qs}}, {dgPage, {u"Klient"_qs, u"Rok"_qs}}};
  for (const auto &[Group, Captions] : Panels) {
    QList<TDimPivotPanel *> Found = Window.Grid()->PivotPanel(Group)->findChildren<TDimPivotPanel *>();
    std::sort(Found.begin(), Found.end(), [](const QWidget *A, const QWidget *B) {
      return std::pair(A->y(), A->x()) < std::pair(B->y(), B->x());
    });
    QStringList Buttons;
    for (const TDimPivotPanel *Button : Found)
      Buttons << Button->DimCaption();
    EXPECT_EQ(Buttons, Captions) << int(Group);
  }
}

TEST_F(DemoSalesTest, ProductsUnderTheirCategoriesAndMonthsInCalendarOrder) {
  TDemo Demo;
  OpenDemo(Demo);
  // The categories with their products, as the server joins them.
  QStringList Categories;
  for (const QString &Row :
       ServerRows(Demo.Connection, QStringLiteral("SELECT k.nazwa, GROUP_CONCAT(p.nazwa ORDER BY p.nazwa SEPARATOR ', ') "
                                                  "FROM produkty k JOIN produkty p ON p.kategoria = k.id "
                                                  "GROUP BY k.id ORDER BY k.nazwa")))
    Categories << Row.section(u'|', 0, 0) + u" ("_qs + Row.section(u'|', 1) + u')';
  ASSERT_EQ(Categories.size(), 6);
  EXPECT_EQ(MembersShown(*Demo.Window, u"Produkt"_qs), Categories.join(u"; "_qs));
  EXPECT_EQ(MembersShown(*Demo.Window, u"Miesiąc"_qs),
            ServerRows(Demo.Connection, QStringLiteral("SELECT nazwa FROM miesiace ORDER BY id")).join(u"; "_qs));
}

TEST_F(DemoSalesTest, FunctionsRowAndTheFactRowsOfACellOnADoubleClick) {
  TDemo Demo;
  OpenDemo(Demo);
  TVorantisGrid *Grid = Demo.Window->Grid();
  TInternalGrid *Inner = Grid->InternalGrid();
  // The functions row under the summaries: a function ticked in the summaries dialog shows.
  EXPECT_EQ(Inner->Layout().K, 2);
  TSummaryInfo *Amount = Grid->GridInfo()->SummarySettings()->Items(0);
  Amount->GetFunctionInfo(stCount)->SetVisible(true);
  QCoreApplication::sendPostedEvents();
  QStringList Functions;
  Grid->SetOnDrawCell([&](TObject *, TDrawCellEventArgs &A) {
    if (A.CellKind == gckFunctionCaption)
      Functions << A.Text;
  });
  QImage Image(Grid->size(), QImage::Format_ARGB32_Premultiplied);
  Grid->render(&Image);
  Grid->SetOnDrawCell(nullptr);
  const QString Count = Grid->GridInfo()->FunctionDefs()->Items(stCount)->DisplayName();
  EXPECT_TRUE(Functions.contains(Count)) << Functions.join(u", "_qs).toStdString();
  Amount->GetFunctionInfo(stCount)->SetVisible(false);
  QCoreApplication::sendPostedEvents();

  // A double click on the amount of one category over all months: the fact-table editor
  // gets that category's order lines.
  const QString Category = ServerRows(Demo.Connection, QStringLiteral("SELECT nazwa FROM produkty WHERE id = 2")).value(0);
  TGridInfo *View = Grid->GridInfo();
  int Col = -1, Row = -1;
  for (int R = 0; R < View->DataRowCount(); ++R)
    if (View->GetRowNode(R)->IsTotal() && !View->GetRowNode(R)->Parent())
      Row = R;
  for (int C = 0; C < int(View->DataColumns().size()); ++C)
    if (Col < 0 && View->GetColumnNode(C) && View->GetColumnNode(C)->GetCaption() == Category)
      Col = C;
  ASSERT_GE(Row, 0);
  ASSERT_GE(Col, 0);
  Inner->DataToGrid(Col, Row);
  const TRect Cell = Inner->CellBounds(Col, Row);
  ASSERT_FALSE(Cell.IsEmpty());
  int Opened = 0, Rows = -1;
  Grid->SetOnGetFactTableEditor([&](TObject *, TOnGetFactTableEditorEventArgs &A) {
    ++Opened;
    Rows = A.DataSet->RecordCount();
    A.Editor = nullptr; // the rows are read; no modal dialog
  });
  GuiTest::DoubleClick(Inner, {(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(QString::number(Rows),
            ServerRows(Demo.Connection, QStringLiteral("SELECT COUNT(*) FROM pozycje p JOIN produkty t "
                                                       "ON t.id = p.produkt WHERE t.kategoria = 2"))
                .value(0));
}

} // namespace
