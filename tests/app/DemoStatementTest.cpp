// The demo's stored statement: the checked-in tools/demo/sprzedaz.sqb is what the writer
// makes of FillDemoStatement (KELMO_WRITE_DEMO_STATEMENT=1 writes it anew), and its view
// dimensions built into a cube over the demo database give the server's own sums.

#include "app/DemoTestSupport.h"
#include "framework/core/CoreTestSupport.h"

#include "app/DemoStatement.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhVorantisGrid.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JSQBCube.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace {

// Two tests share one stored statement through CheckedIn and ReadAll. The first compares bytes and
// needs no server. The second fills a database, runs the stored statement through a browse shell
// over a client data set, builds a cube and grid from it between two Execute calls, and activates
// the cube after the second. It then checks the grid's dimensions and grand total row against a
// separate query on the same connection.
QString CheckedIn() { return qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/demo/sprzedaz.sqb"); }

// A file that cannot be opened gives the same empty array as an empty file, so check for emptiness
// before trusting an equal comparison.
QByteArray ReadAll(const QString &Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

TEST(DemoStatement, CheckedInFileIsWhatTheWriterMakes) {
  QTemporaryDir Dir;
  // A non-zero number in the variable makes the save overwrite the checked-in file, which is then
  // compared with itself; unset or not a number counts as 0 and writes to the temporary folder.
  const QString Path = qEnvironmentVariableIntValue("KELMO_WRITE_DEMO_STATEMENT") ? CheckedIn()
                                                                                : Dir.filePath(u"sprzedaz.sqb"_qs);
  TSQB Written;
  FillDemoStatement(Written);
  Written.SaveToFile(Path);
  const QByteArray Bytes = ReadAll(CheckedIn());
  ASSERT_FALSE(Bytes.isEmpty()) << "tools/demo/sprzedaz.sqb is missing";
  EXPECT_EQ(ReadAll(Path), Bytes);
  // Read and written again: the same file.
  TSQB Read;
  Read.LoadFromFile(CheckedIn());
  Read.SaveToFile(Dir.filePath(u"again.sqb"_qs));
  EXPECT_EQ(ReadAll(Dir.filePath(u"again.sqb"_qs)), Bytes);
}

// A suite of its own, because googletest does not let TEST and TEST_F share one suite name.
class DemoStatementOnMariaDB : public DemoFixture {};

TEST_F(DemoStatementOnMariaDB, CubeOfTheStatementHasTheServersSums) {
  FillDemoDatabase(Database);
  TComponent Owner;
  TMySQLConnection *Conn = ConnectDemoServer(&Owner, TDemoServer{TTestServer::Get().Socket, Database});
  auto Work = std::make_shared<TSqlWork>();
  Work->SetConnection(Conn);
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  ConnectSupport = Work;
  GuiSupport = Gui;
  // Clears the two globals on every way out, a failed ASSERT included. The objects declared below
  // are destroyed first, while both supports are still set.
  struct TRestore {
    ~TRestore() {
      ConnectSupport = nullptr;
      GuiSupport = nullptr;
    }
  } Restore;
  std::unique_ptr<TClientDataSet> Data(Work->CreateClientDataSet());
  Data->SetName(u"demoStatementData"_qs);
  auto Shell = std::make_unique<TClientDataSetBrowseShell>();
  Shell->SetDataSet(Data.get());

  TSQB S;
  S.LoadFromFile(CheckedIn());
  S.SetShell(Shell.get());
  ASSERT_TRUE(S.Execute(true)) << Gui->Calls.join(u'\n').toStdString();
  TVorantis Cube;
  TVorantisGrid Grid;
  BuildCubeFromSQB(&S, &Cube, &Grid);
  ASSERT_TRUE(S.Execute(false)) << Gui->Calls.join(u'\n').toStdString();
  Cube.SetActive(true);
  ASSERT_TRUE(Grid.IsActive());

  // The layout: customers (with their region chain) down, years across, the rest on the page.
  TGridInfo *View = Grid.GridInfo();
  // Sorted, so the checks fix which dimensions lie in an area, not their order there.
  const auto Names = [&](const TIntegerArray &Dims) {
    QStringList L;
    for (int I = 0; I < Dims.Count(); ++I)
      L << View->DimensionState(Dims.Items(I))->DisplayName();
    L.sort();
    return L;
  };
  EXPECT_EQ(Names(View->RowDimensions()), QStringList{u"Klient"_qs});
  EXPECT_EQ(Names(View->ColumnDimensions()), QStringList{u"Rok"_qs});
  EXPECT_EQ(Names(View->PageDimensions()), (QStringList{u"Miesiąc"_qs, u"Produkt"_qs}));

  // Amount and quantity by year and overall against the server's GROUP BY.
  std::map<QString, std::pair<double, double>> Server;
  for (const QString &Row :
       ServerRows(Conn, u"SELECT YEAR(z.data), CAST(SUM(p.kwota) AS CHAR), CAST(SUM(p.ilosc) AS CHAR) "
                        "FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie "
                        "GROUP BY YEAR(z.data) WITH ROLLUP"_qs)) {
    // Empty parts are kept, so "|150.50|7" still has the sums at 1 and 2 and becomes Total =
    // {150.5, 7}.
    const QStringList F = Row.split(u'|');
    // The rollup's row has no year.
    Server[F[0].isEmpty() ? u"Total"_qs : F[0]] = {F[1].toDouble(), F[2].toDouble()};
  }
  std::map<QString, std::pair<double, double>> Cells;
  const TLabelNode *GrandRow = nullptr;
  for (int R = 0; R < View->DataRowCount(); ++R)
    if (View->GetRowNode(R)->IsTotal() && !View->GetRowNode(R)->Parent())
      GrandRow = View->GetRowNode(R);
  ASSERT_TRUE(GrandRow);
  for (int C = 0; C < int(View->DataColumns().size()); ++C) {
    const TLabelNode *Col = View->GetColumnNode(C);
    // A total with a parent is a subtotal; let through, it would also get the key "Total" and
    // could overwrite the grand total.
    if (!Col || (Col->IsTotal() && Col->Parent()))
      continue;
    const QString Key = Col->IsTotal() ? u"Total"_qs : Col->GetCaption();
    double Amount = 0, Quantity = 0;
    ASSERT_TRUE(Grid.GetCellValue(GrandRow, Col, 0, stSum, sstValue, Amount));
    ASSERT_TRUE(Grid.GetCellValue(GrandRow, Col, 1, stSum, sstValue, Quantity));
    Cells[Key] = {Amount, Quantity};
  }
  // Both maps iterate in key order, so equal strings mean equal keys. This catches a surplus grid
  // column, which the loop over Server would miss.
  const auto Keys = [](const auto &Map) {
    QStringList L;
    for (const auto &Item : Map)
      L << Item.first;
    return L.join(u", "_qs).toStdString();
  };
  ASSERT_EQ(Keys(Cells), Keys(Server));
  for (const auto &[Key, Sums] : Server) {
    SCOPED_TRACE(Key.toStdString());
    ASSERT_TRUE(Cells.count(Key));
    // Half a cent of tolerance: 10.004 matches 10.00, 10.01 does not.
    EXPECT_NEAR(Cells[Key].first, Sums.first, 0.005);
    EXPECT_DOUBLE_EQ(Cells[Key].second, Sums.second);
  }
  EXPECT_EQ(Gui->Calls.filter(u"ReportError("_qs), QStringList());
}

} // namespace
