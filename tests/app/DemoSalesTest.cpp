// The demo's set-up on the test server: the demo database filled by its script with few
// order lines, the cube opened and shown in the demo window offscreen. What the grid
// paints is checked against what the server sums.

#include "TestServer.h"
#include "platform/gui/GuiTestSupport.h"

#include "app/DemoSales.h"
#include "cube/engine/xhHeaderNodes.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <map>

namespace {

const int DemoLines = 3000;

// tools/demo-data.sh on the test server; its standard output.
QString FillDemoDatabase(const QString &Database) {
  QProcess P;
  P.start(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/demo-data.sh"),
          {TTestServer::Get().Socket, Database, QString::number(DemoLines)});
  EXPECT_TRUE(P.waitForFinished(120000));
  EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  return QString::fromUtf8(P.readAllStandardOutput());
}

class DemoSalesTest : public GuiTest::Fixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Database = QStringLiteral("kt_demo_%1").arg(getpid());
  }
  void TearDown() override {
    if (Database.isEmpty())
      return;
    TComponent Owner;
    TMySQLConnection *Connection = TTestServer::Get().NewConnection(&Owner);
    Connection->Open();
    Connection->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Database));
  }

  QString Database;
};

TEST_F(DemoSalesTest, GridShowsTheServersGrandTotals) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  EXPECT_TRUE(FillDemoDatabase(Database).contains(QStringLiteral("filling")));
  EXPECT_EQ(FillDemoDatabase(Database), QString()) << "a filled database is kept";

  TComponent Owner;
  TMySQLConnection *Connection = ConnectDemoServer(&Owner, TDemoServer{TTestServer::Get().Socket, Database});
  // The server's sums by year and over all years (the last row, year NULL).
  std::map<QString, std::pair<QString, QString>> Expected;
  {
    TMySQLQuery Sums(&Owner);
    Sums.SetConnection(Connection);
    Sums.SetSQL(QStringLiteral("SELECT YEAR(z.data) AS rok, SUM(p.kwota) AS kwota, SUM(p.ilosc) AS ilosc "
                               "FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie GROUP BY rok WITH ROLLUP"));
    Sums.Open();
    for (; !Sums.Eof(); Sums.Next()) {
      const QString Year = Sums.FieldByName(QStringLiteral("rok"))->IsNull()
                               ? QStringLiteral("Total")
                               : Sums.FieldByName(QStringLiteral("rok"))->AsString();
      Expected[Year] = {FormatFloat(QStringLiteral("#,##0.00"), Sums.FieldByName(QStringLiteral("kwota"))->AsFloat()),
                        FormatFloat(QStringLiteral("#,##0"), Sums.FieldByName(QStringLiteral("ilosc"))->AsFloat())};
    }
  }
  ASSERT_EQ(Expected.size(), 4u) << "three years and the total";

  TVorantis *Cube = CreateDemoCube(&Owner, Connection);
  TDemoWindow Window(Cube);
  Window.resize(1600, 1000);
  Window.show();
  Cube->SetActive(true);
  Window.ArrangeView();
  QCoreApplication::sendPostedEvents();

  // The data cells of the grand total row as painted, by year and summary; the labels.
  std::map<QString, std::pair<QString, QString>> Shown;
  QStringList Labels;
  Window.Grid()->SetOnDrawCell([&](TObject *, TDrawCellEventArgs &A) {
    if (A.CellKind == gckLabel)
      Labels << A.Text;
    if (A.CellKind == gckData && A.RowNode && A.RowNode->IsTotal() && !A.RowNode->Parent()) {
      auto &Pair = Shown[A.ColNode->GetCaption()];
      (A.SubLevelNode->SummaryIndex() == 0 ? Pair.first : Pair.second) = A.Text;
    }
  });
  QImage Image(Window.Grid()->size(), QImage::Format_ARGB32_Premultiplied);
  Window.Grid()->render(&Image);
  EXPECT_EQ(Shown, Expected);
  // The dimension buttons of each pivot panel, in their places.
  const std::pair<TDimGroup, QStringList> Panels[] = {
      {dgRow, {u"Klient"_qs}}, {dgCol, {u"Rok"_qs}}, {dgPage, {u"Produkt"_qs, u"Miesiąc"_qs}}};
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
  // Texts come through Windows-1250: region, country and the totals' rows.
  for (const QString &Label : {u"Europa Środkowa"_qs, u"Europa Północna"_qs, u"Słowacja"_qs, u"Total"_qs})
    EXPECT_TRUE(Labels.contains(Label)) << Label.toStdString();
}

} // namespace
