// XML for Analysis of a real view: the hierarchies of the axes from the header levels,
// a tuple per leaf of the header trees with a member block per node on its path, and the
// cells numbered row by row.

#include "cube/engine/HeaderTreesTestUtil.h"
#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportXML.h"

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QRegularExpression>

using namespace ExportTest;

namespace {

// Columns: region (Północ with Gdańsk, Południe with Kraków) and product (Żywność with
// Owoce with Jabłka, Napoje), no totals; rows: year with its total.
TSyntheticCube XmlaCube() {
  TSyntheticCube C;
  C.Dims = {{u"region"_qs, 4, dgCol, {-1, -1, 0, 1}, dsDatabase, {u"Północ"_qs, u"Południe"_qs, u"Gdańsk"_qs, u"Kraków"_qs}},
            {u"product"_qs, 4, dgCol, {-1, 0, 1, -1}, dsDatabase, {u"Żywność"_qs, u"Owoce"_qs, u"Jabłka"_qs, u"Napoje"_qs}},
            {u"year"_qs, 2, dgRow, {}, dsDatabase, {u"2023"_qs, u"2024"_qs}, {2023, 2024}}};
  C.Dims[0].Total = taInvisible;
  C.Dims[1].Total = taInvisible;
  C.Summaries = {u"kwota"_qs};
  C.Rows = 2;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R == 0 ? 2 : 3;
    M[1] = R == 0 ? 2 : 3;
    M[2] = R;
    V[0] = R == 0 ? 10.5 : 5;
  };
  return C;
}

// The exporter's view of a pivot view: its export structure, 64 × 21 pixel cells.
class TViewExportGrid : public QObject, public IExportGrid {
public:
  explicit TViewExportGrid(TGridInfo *View) : FView(View) {}
  std::unique_ptr<TGridExportStructure> GetExportStructure() override { return FView->CreateExportStructure(); }
  int ColWidth(int) override { return 64; }
  int RowHeight(int) override { return 21; }
  TGridRect Selection() override { return {0, 0, 0, 0}; }
  const TFont &Font() override { return FFont; }
  TGridInfo *GridInfo() override { return FView; }
  QString NodeCaption(const TExportNode &Cell) override { return Cell.Text; }
  QObject *GridObject() override { return this; }

private:
  TGridInfo *FView;
  TFont FFont;
};

} // namespace

// Region takes two header levels (Północ's hierarchy is open) and product three (down to
// Jabłka): Axis0 has the hierarchies region, region1, product, product1, product2.
// Południe opens to product directly: its member Napoje stands at the third header
// level, so its hierarchy is product (not the position on its path, region1).
TEST(XmlAnalysis, ViewWithHierarchies) {
  // The view would make a bare core application, which the canvas tests of this binary
  // cannot draw with.
  GuiTest::App();
  TScreenPixelsPerInchScope Dpi(96);
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TTinyView V(XmlaCube());
  V.Open({u"Północ:h"_qs, u"Północ/Gdańsk:n"_qs, u"Północ/Gdańsk/Żywność:h"_qs,
          u"Północ/Gdańsk/Żywność/Owoce:h"_qs, u"Południe:n"_qs});
  ASSERT_EQ(V.View->GetColumnHeaderDepth(), 5);
  TViewExportGrid Grid(V.View);
  TVorantisGridExportToXML E;
  E.SetGrid(&Grid);
  E.SetCubeName(u"Sprzedaż"_qs);
  E.ExportOptions()->SetCharacterSet(csUTF_8);
  TMemoryStream S;
  E.ExportToStream(&S);
  const QByteArray Xml = S.ToBytes();
  EXPECT_EQ(QString::fromUtf8(Xml), QString::fromUtf8(Golden(u"view-analysis.xml"_qs, Xml)));
  const QString Text = QString::fromUtf8(Xml);
  QStringList Names;
  const QRegularExpression Hierarchy(u"<HierarchyInfo name=\"([^\"]*)\">"_qs);
  for (auto It = Hierarchy.globalMatch(Text); It.hasNext();)
    Names << It.next().captured(1);
  EXPECT_EQ(Names, (QStringList{u"region"_qs, u"region1"_qs, u"product"_qs, u"product1"_qs, u"product2"_qs, u"year"_qs}));
  EXPECT_EQ(Text.count(u"<Tuple>"_qs), 2 + 3);
  EXPECT_TRUE(Text.contains(u"<Member Hierarchy=\"product\">\r\n"
                            "          <UName>[product].[Południe].[Napoje]</UName>\r\n"
                            "          <Caption>Napoje</Caption>\r\n"
                            "          <LName>[product].[region]</LName>\r\n"
                            "          <LNum>1</LNum>\r\n"_qs));
  EXPECT_EQ(Text.count(u"<Cell CellOrdinal="_qs), 6);
  const QString XmlLint = QStandardPaths::findExecutable(u"xmllint"_qs);
  if (!XmlLint.isEmpty()) {
    const TRunResult Lint = RunProgram(XmlLint, {u"--noout"_qs, u"-"_qs}, Xml);
    EXPECT_EQ(Lint.ExitCode, 0) << Lint.Err.toStdString();
  }
}
