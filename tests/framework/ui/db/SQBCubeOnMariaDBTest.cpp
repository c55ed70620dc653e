// From a ".sqb" file to a shown cube over the demo sales database: the
// statement is read, opened structure only, built into the cube's map,
// executed and the cube activated; the grid's grand and yearly totals equal
// the server's own sums, and the layout kept in ExternalData (sections 30)
// comes back after the statement is saved and read again.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"
#include "platform/gui/GuiTestSupport.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JSQBCube.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace {

const int DemoLines = 3000;

class SQBCubeOnMariaDB : public GuiTest::Fixture {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Database = QStringLiteral("kt_sqbcube_%1").arg(getpid());
    QProcess P;
    P.start(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/demo-data.sh"),
            {TTestServer::Get().Socket, Database, QString::number(DemoLines)});
    ASSERT_TRUE(P.waitForFinished(120000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    Conn = new TMySQLConnection(&Owner);
    Conn->UserName = QStringLiteral("root");
    Conn->HostName = QStringLiteral("localhost");
    Conn->UnixSocket = TTestServer::Get().Socket;
    Conn->DatabaseName = Database;
    Conn->Open();
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    GuiSupport = Gui;
    Data.reset(Work->CreateClientDataSet());
    Data->SetName(u"sqbCubeData"_qs);
    Shell->SetDataSet(Data.get());
  }
  void TearDown() override {
    Shell.reset();
    Data.reset();
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
    if (Conn)
      Conn->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Database));
  }

  // The server's sum of the amounts by year, "Total" for all.
  std::map<QString, double> ServerSums() {
    std::map<QString, double> Sums;
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(u"SELECT YEAR(z.data), SUM(p.kwota) FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie "
             "GROUP BY YEAR(z.data) WITH ROLLUP"_qs);
    Q.Open();
    for (; !Q.Eof(); Q.Next())
      Sums[Q.Fields()[0]->IsNull() ? u"Total"_qs : Q.Fields()[0]->AsString()] = Q.Fields()[1]->AsFloat();
    return Sums;
  }

  QString Database;
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  std::unique_ptr<TClientDataSet> Data;
  std::unique_ptr<TClientDataSetBrowseShell> Shell = std::make_unique<TClientDataSetBrowseShell>();
};

// The demo's statement: customers under their region chain down the rows,
// years across, product and category as a composite on the page, amount and
// quantity as summaries.
void FillDemoStatement(TSQB &S) {
  S.SetTitle(u"Sprzedaż demo"_qs);
  S.SetShowParams(false);
  S.ChangeSQLText(u"SELECT z.klient, YEAR(z.data) AS rok, p.produkt, t.kategoria, p.kwota, p.ilosc\r\n"
                  "FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie JOIN produkty t ON t.id = p.produkt"_qs);
  TViewDimCollection *Items = S.ViewDimCollection();
  TViewDimItem *Klient = Items->Add();
  Klient->SetFieldName(u"klient"_qs);
  Klient->SetDisplayName(u"Klient"_qs);
  Klient->SetID_Field(u"id"_qs);
  Klient->SetParentID_Field(u"nadrzedny"_qs);
  Klient->SetName_Field(u"nazwa"_qs);
  Klient->SetInclude(true);
  Klient->SetSQLText(u"SELECT id, nazwa, nadrzedny FROM klienci"_qs);
  TViewDimItem *Rok = Items->Add();
  Rok->SetFieldName(u"rok"_qs);
  Rok->SetDisplayName(u"Rok"_qs);
  Rok->SetViewDimPane(dvpCol);
  Rok->SetInclude(true);
  TViewDimItem *Produkt = Items->Add();
  Produkt->SetDisplayName(u"Produkt"_qs);
  TViewDimItem *Part = Produkt->Composite()->Add();
  Part->SetFieldName(u"produkt"_qs);
  Part->SetID_Field(u"id"_qs);
  Part->SetName_Field(u"nazwa"_qs);
  Part->SetSQLText(u"SELECT id, nazwa FROM produkty"_qs);
  Produkt->Composite()->Add()->SetFieldName(u"kategoria"_qs);
  for (const auto &[Field, Name] : {std::pair{u"kwota"_qs, u"Kwota"_qs}, std::pair{u"ilosc"_qs, u"Ilość"_qs}}) {
    TViewDimItem *Sum = Items->Add();
    Sum->SetFieldName(Field);
    Sum->SetDisplayName(Name);
    Sum->SetViewDimPane(dvpSum);
    Sum->SetInclude(true);
  }
}

TEST_F(SQBCubeOnMariaDB, StatementFileToCubeWithTheServersTotals) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(u"sprzedaz.sqb"_qs);
  {
    TSQB Written;
    FillDemoStatement(Written);
    Written.SaveToFile(Path);
  }
  TSQB S;
  S.LoadFromFile(Path);
  S.SetShell(Shell.get());
  ASSERT_TRUE(S.Execute(true)) << Gui->Calls.join(u'\n').toStdString();
  EXPECT_EQ(Data->RecordCount(), 0);
  EXPECT_EQ(Data->FieldCount(), 6);

  TVorantis Cube;
  TVorantisGrid Grid;
  BuildCubeFromSQB(&S, &Cube, &Grid);
  ASSERT_TRUE(S.Execute(false)) << Gui->Calls.join(u'\n').toStdString();
  // The rows went to the cube's fill; the statement's data set holds none of them.
  EXPECT_EQ(Data->RecordCount(), 0);
  EXPECT_EQ(Data->HandedRecordCount(), DemoLines);
  Cube.SetActive(true);
  ASSERT_TRUE(Grid.IsActive());
  EXPECT_EQ(Cube.FactTable()->Count(), DemoLines);
  EXPECT_EQ(Data->HandedRecordCount(), DemoLines);

  // The grand-total row's amounts by year, as the grid holds them.
  std::map<QString, double> Shown;
  Grid.SetOnDrawCell([&](TObject *, TDrawCellEventArgs &A) {
    if (A.CellKind != gckData || !A.RowNode || !A.RowNode->IsTotal() || A.RowNode->Parent() ||
        A.SubLevelNode->SummaryIndex() != 0)
      return;
    double Value = 0;
    if (Grid.GetCellValue(A.RowNode, A.ColNode, 0, stSum, sstValue, Value))
      Shown[A.ColNode->IsTotal() ? u"Total"_qs : A.ColNode->GetCaption()] = Value;
  });
  Grid.resize(1600, 1000);
  Grid.show();
  QCoreApplication::sendPostedEvents();
  QImage Image(Grid.size(), QImage::Format_ARGB32_Premultiplied);
  Grid.render(&Image);
  const std::map<QString, double> Expected = ServerSums();
  ASSERT_EQ(Shown.size(), Expected.size());
  for (const auto &[Key, Value] : Expected) {
    SCOPED_TRACE(Key.toStdString());
    ASSERT_TRUE(Shown.count(Key));
    EXPECT_NEAR(Shown[Key], Value, 0.005);
  }

  // Anything reading the statement's rows has them again, fetched on demand;
  // the cube read again from them keeps its totals.
  double Amount = 0;
  int Rows = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++Rows)
    Amount += Data->FieldByName(u"kwota"_qs)->AsFloat();
  EXPECT_EQ(Rows, DemoLines);
  EXPECT_NEAR(Amount, Expected.at(u"Total"_qs), 0.005);
  EXPECT_EQ(Data->HandedRecordCount(), -1);
  Cube.RefreshFactTable();
  double Total = 0;
  ASSERT_TRUE(Grid.GridInfo()->GetCellValue(nullptr, nullptr, 0, stSum, sstValue, Total));
  EXPECT_NEAR(Total, Expected.at(u"Total"_qs), 0.005);

  // The layout into ExternalData, through the file and back.
  Grid.SavePivotState(u"Domyślny"_qs);
  S.ExternalData().Clear();
  Grid.SaveToStream(S.ExternalData(), TGridSections::fromInt(30));
  const QByteArray Layout = S.ExternalData().ToBytes();
  ASSERT_FALSE(Layout.isEmpty());
  S.SaveToFile(Path);
  TSQB Again;
  Again.LoadFromFile(Path);
  EXPECT_EQ(Again.ExternalData().ToBytes(), Layout);
  TVorantisGrid Restored;
  Restored.SetVorantis(&Cube);
  Again.ExternalData().Seek(0, TSeekOrigin::soBeginning);
  Restored.LoadFromStream(Again.ExternalData());
  EXPECT_GE(Restored.GetPivotStates()->IndexOfName(u"Domyślny"_qs), 0);
  EXPECT_EQ(Gui->Calls.filter(u"ReportError("_qs), QStringList());
}

} // namespace
