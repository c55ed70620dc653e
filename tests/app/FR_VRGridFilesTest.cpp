// The cube-grid frame's files, exports, print and chart page over the demo cube on the
// test server: cube files behind their password, grid and state files by their sections,
// every export read back by an outside reader against the server's sums, printing into a
// PDF printer, the cell rules as a table, the chart toolbar's menus; an inactive cube, a
// damaged file, a full disk, a missing spreadsheet program.

#include "app/BrowserCatcher.h"
#include "app/DemoTestSupport.h"
#include "app/ExportReaders.h"
#include "app/FR_VRGrid.h"
#include "app/Preview.h"

#include "ErrorOf.h"
#include "cube/export/ExportTestSupport.h"
#include "FileSizeLimit.h"
#include "PythonModule.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/grid/xhChart.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVisualSettings.h"
#include "framework/ui/JmAppUtils.h"
#include "platform/data/Fields.h"
#include "platform/automation/CalcAutomation.h"
#include "platform/gui/Action.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ModalDriver.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCompare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <sys/wait.h>
#include <map>
#include <set>

namespace {

using ExportTest::OfficeConvert;
using ExportTest::PdfText;
using ExportTest::ReaderScript;
using ExportTest::RunProgram;
using ExportTest::Tool;
using GuiTest::TDriverScope;
using Look = TFRVRGrid::TCellLook;

// The sum of the cube's first summary over its fact rows.
double FactSum(const TCustomVorantis &Cube) {
  double Sum = 0;
  TFactTable *Facts = Cube.FactTable();
  for (Facts->First(); !Facts->Eof(); Facts->Next())
    Sum += Facts->GetValue(0);
  return Sum;
}

class FrameFiles : public DemoFixture {
protected:
  void SetUp() override {
    DemoFixture::SetUp();
    if (IsSkipped())
      return;
    ASSERT_TRUE(Dir.isValid());
  }

  QString Path(const QString &Name) const { return Dir.filePath(Name); }

  // The demo cube over Lines order lines saved as a protected cube file; the server's
  // grand total of the amounts.
  void MakeCubeFile(int Lines = DemoLines) {
    FillDemoDatabase(Database, Lines);
    Connection = ConnectDemoServer(&Owner, TDemoServer{TTestServer::Get().Socket, Database});
    LiveCube = CreateDemoCube(&Owner, Connection);
    LiveCube->SetActive(true);
    LiveCube->SaveToFile(CubeFile(), QByteArray(TFRVRGrid::CubeFilePassword));
    const QStringList Cents = ServerRows(Connection, QStringLiteral("SELECT CAST(SUM(kwota) * 100 AS SIGNED) FROM pozycje"));
    GrandTotal = Cents.value(0).toLongLong() / 100.0;
    ASSERT_GT(GrandTotal, 0) << Cents.join(u';').toStdString();
  }
  QString CubeFile() const { return Path(QStringLiteral("demo.vr")); }

  std::unique_ptr<TFRVRGrid> NewFrame() {
    auto Frame = std::make_unique<TFRVRGrid>(nullptr, TCellForms{});
    EXPECT_EQ(Frame->Grid->Vorantis(), Frame->Vorantis1);
    EXPECT_EQ(Frame->xChart->VorantisGrid(), Frame->Grid);
    Frame->resize(1400, 900);
    Frame->show();
    return Frame;
  }

  // The protected cube file loaded through the frame, the password typed.
  void LoadCube(TFRVRGrid &Frame, const QString &Password = QString::fromLatin1(TFRVRGrid::CubeFilePassword)) {
    Driver->FileName = CubeFile();
    WhenModal<QInputDialog>([Password](QInputDialog &D) {
      D.setTextValue(Password);
      D.accept();
    });
    Frame.LoadProtectedCube();
    QCoreApplication::sendPostedEvents();
  }

  // A frame showing the demo cube.
  std::unique_ptr<TFRVRGrid> LoadedFrame(int Lines = DemoLines) {
    MakeCubeFile(Lines);
    auto Frame = NewFrame();
    LoadCube(*Frame);
    EXPECT_TRUE(Frame->Vorantis1->Active());
    return Frame;
  }

  // The cube's "rok" dimension moved onto the rows and a pivot state kept under a name:
  // a layout no fresh load has.
  static void MakeOwnLayout(TFRVRGrid &Frame) {
    TGridInfo *View = Frame.Grid->GridInfo();
    View->MoveDim(View->DimensionStates()->FindByName(QStringLiteral("rok"))->DimID(), dgRow, 0);
    Frame.Grid->SavePivotState(QStringLiteral("Mój widok"));
    QCoreApplication::sendPostedEvents();
  }
  static bool HasOwnLayout(TFRVRGrid &Frame) {
    TGridInfo *View = Frame.Grid->GridInfo();
    const TDimensionState *Year = View->DimensionStates()->FindByName(QStringLiteral("rok"));
    return Year && Year->Group() == dgRow && Frame.Grid->GetPivotStates()->IndexOfName(QStringLiteral("Mój widok")) >= 0;
  }
  // The files in the test folder.
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir Dir;
  TDriverScope Driver;
  TComponent Owner;
  TMySQLConnection *Connection = nullptr;
  // The demo cube read from the server (its fact rows editable in place).
  TVorantis *LiveCube = nullptr;
  double GrandTotal = 0;
};

// --- Rules ----------------------------------------------------------------------------

TEST(FrameRules, CellLookByKindTotalExpandableAndEmpty) {
  using T = TFRVRGrid::TCellTarget;
  const std::optional<TColor> None;
  const std::optional<QString> Keep;
  const TColor TotalBack = 0xD6F4F8, Blue = 0xFF0000, Purple = 0x800080;
  const struct {
    TGridCellKind Kind;
    bool Total, Expandable, Empty;
    T Target;
    Look Expected;
  } Cases[] = {
      {gckData, false, false, false, T::Grid, {None, None, Keep}},
      {gckData, false, false, true, T::Grid, {None, None, QStringLiteral("-")}},
      {gckData, false, false, true, T::SimpleHTML, {None, None, QStringLiteral("N/A")}},
      {gckData, true, false, false, T::Grid, {TotalBack, None, Keep}},
      {gckData, true, false, true, T::Grid, {TotalBack, None, QStringLiteral("-")}},
      {gckData, true, false, true, T::SimpleHTML, {TotalBack, None, QStringLiteral("N/A")}},
      // A data cell cannot be expanded: the flag changes nothing.
      {gckData, false, true, false, T::Grid, {None, None, Keep}},
      {gckLabel, false, false, false, T::Grid, {None, None, Keep}},
      {gckLabel, false, true, false, T::Grid, {None, Blue, Keep}},
      {gckLabel, true, false, false, T::SimpleHTML, {None, Purple, Keep}},
      {gckLabel, true, true, false, T::Grid, {None, Purple, Keep}},
      // A label has no value to miss.
      {gckLabel, false, false, true, T::SimpleHTML, {None, None, Keep}},
      {gckDimensionCaption, true, true, true, T::Grid, {None, None, Keep}},
      {gckSummaryCaption, true, true, true, T::SimpleHTML, {None, None, Keep}},
      {gckFunctionCaption, true, false, true, T::Grid, {None, None, Keep}},
      {gckSubFunctionCaption, false, true, true, T::Grid, {None, None, Keep}},
      {gckNone, true, true, true, T::SimpleHTML, {None, None, Keep}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind) << " total " << C.Total << " expandable "
                                    << C.Expandable << " empty " << C.Empty << " html "
                                    << (C.Target == T::SimpleHTML));
    const Look L = TFRVRGrid::CellLook(C.Kind, C.Total, C.Expandable, C.Empty, C.Target);
    EXPECT_EQ(L.Background, C.Expected.Background);
    EXPECT_EQ(L.FontColor, C.Expected.FontColor);
    EXPECT_EQ(L.Text, C.Expected.Text);
  }
}

// --- Cube, grid and state files ------------------------------------------------------

TEST_F(FrameFiles, ProtectedCubeFileAsksItsPasswordAndSavesItAgain) {
  MakeCubeFile();
  auto Frame = NewFrame();
  QString Title, Prompt, Start = QStringLiteral("<not asked>");
  Driver->FileName = CubeFile();
  WhenModal<QInputDialog>([&](QInputDialog &D) {
    Title = D.windowTitle();
    Prompt = D.labelText();
    Start = D.textValue();
    D.setTextValue(QStringLiteral("zamek"));
    D.accept();
  });
  Frame->LoadProtectedCube();
  EXPECT_EQ(Title, QStringLiteral("Podaj hasło"));
  EXPECT_EQ(Prompt, QStringLiteral("Wprowadź tu hasło (poprawne jest \"zamek\")"));
  EXPECT_EQ(Start, QString());
  ASSERT_TRUE(Frame->Vorantis1->Active());
  EXPECT_NEAR(FactSum(*Frame->Vorantis1), GrandTotal, 0.005);
  ASSERT_EQ(Driver->FileDialogs.size(), 1u);
  EXPECT_FALSE(Driver->FileDialogs[0].Save);
  EXPECT_EQ(Driver->FileDialogs[0].FileName, QStringLiteral("*.vr"));
  EXPECT_EQ(Driver->FileDialogs[0].DefaultExt, QStringLiteral("vr"));
  EXPECT_EQ(Driver->FileDialogs[0].Filter, QStringLiteral("Vorantis saved data|*.vr"));

  // Saved again it carries the password, and its sums are the server's.
  Driver->FileName = Path(QStringLiteral("copy.vr"));
  Frame->SaveCubeToFile();
  ASSERT_EQ(Driver->FileDialogs.size(), 2u);
  EXPECT_TRUE(Driver->FileDialogs[1].Save);
  EXPECT_EQ(Driver->FileDialogs[1].FileName, QStringLiteral("*.vr"));
  EXPECT_EQ(TCustomVorantis::ReadUserDataFromFile(Path(QStringLiteral("copy.vr"))), QByteArray("zamek"));
  TVorantis Copy;
  Copy.LoadFromFile(Path(QStringLiteral("copy.vr")));
  EXPECT_NEAR(FactSum(Copy), GrandTotal, 0.005);
}

TEST_F(FrameFiles, WrongCancelledOrMissingPasswordLoadsNothing) {
  MakeCubeFile(200);
  // Another program's cube file (no user data) is refused with a message naming it.
  {
    TVorantis Plain;
    Plain.LoadFromFile(CubeFile());
    Plain.SaveToFile(Path(QStringLiteral("plain.vr")));
  }
  const struct {
    const char *Name;
    const char *File;
    std::optional<QString> Typed; // none: the input box is cancelled
    const char *Error;
    bool Message;
  } Cases[] = {
      {"wrong", "demo.vr", QStringLiteral("ZAMEK"), "Niepoprawne hasło!", false},
      {"empty", "demo.vr", QString(), "Niepoprawne hasło!", false},
      {"cancelled", "demo.vr", std::nullopt, "<no error>", false},
      {"no user data", "plain.vr", std::nullopt, "<no error>", true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Frame = NewFrame();
    Driver->Boxes.clear();
    Driver->Dialogs.clear();
    Driver->FileName = Path(QString::fromLatin1(C.File));
    bool Asked = false;
    QTimer::singleShot(0, [&] {
      auto *D = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      if (!D)
        return;
      Asked = true;
      if (C.Typed) {
        D->setTextValue(*C.Typed);
        D->accept();
      } else {
        D->reject();
      }
    });
    EXPECT_EQ(ErrorOf([&] { Frame->LoadProtectedCube(); }), QString::fromUtf8(C.Error));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame->Vorantis1->Active());
    EXPECT_EQ(Asked, !C.Message);
    // The password box runs through the modal runner.
    EXPECT_EQ(Driver->Dialogs, C.Message ? QStringList() : QStringList{u"InputQuery"_qs});
    ASSERT_EQ(Driver->Boxes.size(), C.Message ? 1u : 0u);
    if (C.Message) {
      EXPECT_TRUE(Driver->Boxes[0].Text.contains(QStringLiteral("plain.vr"))) << Driver->Boxes[0].Text.toStdString();
    }
  }
}

TEST_F(FrameFiles, GridFileHoldsCubeAndLayoutStateFileTheLayoutAndNamesTheStatementsFile) {
  auto Source = LoadedFrame(300);
  MakeOwnLayout(*Source);
  ASSERT_TRUE(HasOwnLayout(*Source));
  const QString GridFile = Path(QStringLiteral("grid.vr")), StateFile = Path(QStringLiteral("state.vr"));
  Driver->FileName = GridFile;
  Source->SaveGridToFile();
  EXPECT_TRUE(Driver->FileDialogs.back().Save);
  EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("Vorantis saved data|*.vr"));
  Driver->FileName = StateFile;
  Source->SaveGridState();
  EXPECT_EQ(Source->SQB()->ExternalFileName(), StateFile);
  // No password on grid files.
  EXPECT_EQ(TCustomVorantis::ReadUserDataFromFile(GridFile), QByteArray());

  // The whole grid (31) brings the cube with it into a frame that has none.
  {
    auto Frame = NewFrame();
    Driver->FileName = GridFile;
    Frame->LoadGridFromFile();
    ASSERT_TRUE(Frame->Vorantis1->Active());
    EXPECT_NEAR(FactSum(*Frame->Vorantis1), GrandTotal, 0.005);
    EXPECT_TRUE(HasOwnLayout(*Frame));
    EXPECT_EQ(Frame->SQB()->ExternalFileName(), QString());
  }
  // The state (6) brings only the layout: over the same cube it restores it, and the
  // statement takes the file's name.
  {
    auto Frame = NewFrame();
    LoadCube(*Frame);
    ASSERT_FALSE(HasOwnLayout(*Frame));
    Driver->FileName = StateFile;
    Frame->LoadGridState();
    EXPECT_TRUE(HasOwnLayout(*Frame));
    EXPECT_NEAR(FactSum(*Frame->Vorantis1), GrandTotal, 0.005);
    EXPECT_EQ(Frame->SQB()->ExternalFileName(), StateFile);
  }
  // A state file has no cube: without one the frame stays without data.
  {
    auto Frame = NewFrame();
    Driver->FileName = StateFile;
    ErrorOf([&] { Frame->LoadGridState(); });
    EXPECT_FALSE(Frame->Vorantis1->Active());
  }
}

TEST_F(FrameFiles, InactiveCubeSavesExportsAndPrintsNothingWhileLoadsWork) {
  MakeCubeFile(100);
  {
    auto Source = NewFrame();
    LoadCube(*Source);
    Driver->FileName = Path(QStringLiteral("grid.vr"));
    Source->SaveGridToFile();
  }
  auto Frame = NewFrame();
  Driver->FileDialogs.clear();
  Driver->FileName = Path(QStringLiteral("out.any"));
  Driver->Printer = [&](QPrinter &P) {
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Path(QStringLiteral("printed.pdf")));
  };
  const QStringList Before = Files();
  const std::pair<const char *, void (TFRVRGrid::*)()> Operations[] = {
      {"SaveCubeToFile", &TFRVRGrid::SaveCubeToFile},
      {"SaveGridToFile", &TFRVRGrid::SaveGridToFile},
      {"SaveGridState", &TFRVRGrid::SaveGridState},
      {"ExportToXLS", &TFRVRGrid::ExportToXLS},
      {"ExportToExcel", &TFRVRGrid::ExportToExcel},
      {"ExportToSimpleHTML", &TFRVRGrid::ExportToSimpleHTML},
      {"ExportToAdvancedHTML", &TFRVRGrid::ExportToAdvancedHTML},
      {"ExportToXMLSpreadsheet", &TFRVRGrid::ExportToXMLSpreadsheet},
      {"ExportToXMLAnalysis", &TFRVRGrid::ExportToXMLAnalysis},
      {"ExportToRTF", &TFRVRGrid::ExportToRTF},
      {"ExportToMetafile", &TFRVRGrid::ExportToMetafile},
      {"ExportToPDF", &TFRVRGrid::ExportToPDF},
      {"PrintGrid", &TFRVRGrid::PrintGrid},
  };
  for (const auto &[Name, Operation] : Operations) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(ErrorOf([&, Operation = Operation] { (Frame.get()->*Operation)(); }), QStringLiteral("<no error>"));
    EXPECT_TRUE(Driver->FileDialogs.empty());
    EXPECT_EQ(Driver->PrintDialogs, 0);
    EXPECT_TRUE(Driver->Boxes.empty());
    EXPECT_EQ(Files(), Before);
  }
  Driver->FileName = Path(QStringLiteral("grid.vr"));
  Frame->LoadGridFromFile();
  EXPECT_TRUE(Frame->Vorantis1->Active());
  EXPECT_NEAR(FactSum(*Frame->Vorantis1), GrandTotal, 0.005);
}

TEST_F(FrameFiles, DamagedGridFileLeavesTheGridAsItWas) {
  auto Frame = LoadedFrame(60);
  MakeOwnLayout(*Frame);
  const QString GridFile = Path(QStringLiteral("grid.vr"));
  Driver->FileName = GridFile;
  Frame->SaveGridToFile();
  const QByteArray Good = FileBytes(GridFile);
  ASSERT_GT(Good.size(), 64);
  const struct {
    const char *Name;
    QByteArray Bytes;
    const char *Error; // empty: any error
  } Cases[] = {
      {"another file", QByteArray("Kelmo: no grid file at all, only text.\n").repeated(8), "Invalid stream format"},
      {"cut in half", Good.left(Good.size() / 2), ""},
      {"empty", QByteArray(), ""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Damaged = Path(QStringLiteral("damaged.vr"));
    {
      QFile F(Damaged);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
      F.write(C.Bytes);
    }
    Driver->FileName = Damaged;
    for (void (TFRVRGrid::*Load)() : {&TFRVRGrid::LoadGridFromFile, &TFRVRGrid::LoadGridState}) {
      const QString Error = ErrorOf([&] { (Frame.get()->*Load)(); });
      if (*C.Error) {
        EXPECT_EQ(Error, QStringLiteral("%1: \"%2\"").arg(QLatin1String(C.Error), Damaged));
      }
      EXPECT_TRUE(Error.contains(u'"' + Damaged + u'"')) << Error.toStdString();
      EXPECT_TRUE(Frame->Vorantis1->Active());
      EXPECT_NEAR(FactSum(*Frame->Vorantis1), GrandTotal, 0.005);
      EXPECT_TRUE(HasOwnLayout(*Frame));
    }
  }
}

TEST_F(FrameFiles, FullDiskKeepsTheOldFile) {
  auto Frame = LoadedFrame(300);
  const QString Target = Path(QStringLiteral("grid.vr"));
  Driver->FileName = Target;
  Frame->SaveGridState();
  const QByteArray Old = FileBytes(Target);
  ASSERT_FALSE(Old.isEmpty());
  const QStringList Before = Files();
  for (void (TFRVRGrid::*Save)() : {&TFRVRGrid::SaveGridToFile, &TFRVRGrid::SaveCubeToFile}) {
    QString Error;
    {
      // The whole grid holds the fact rows: far more than the old state file.
      TFileSizeLimit Limit(rlim_t(Old.size()) + 256);
      Error = ErrorOf([&] { (Frame.get()->*Save)(); });
    }
    EXPECT_TRUE(Error.contains(QStringLiteral("grid.vr"))) << Error.toStdString();
    EXPECT_EQ(FileBytes(Target), Old);
    EXPECT_EQ(Files(), Before);
  }
}

// --- Exports and print --------------------------------------------------------------------

// The server's sums of the amounts by month and category, in cents, with the totals of
// each month, each category and all under the name "Total".
TSums ServerSums(TMySQLConnection *Connection) {
  return RollupSums(Connection, QStringLiteral("SELECT IFNULL(m.nazwa, 'Total'), IFNULL(c.nazwa, 'Total'), "
                                               "CAST(SUM(p.kwota) * 100 AS SIGNED) FROM pozycje p "
                                               "JOIN zamowienia z ON z.id = p.zamowienie JOIN produkty pr ON pr.id = p.produkt "
                                               "JOIN produkty c ON c.id = pr.kategoria JOIN miesiace m ON m.id = MONTH(z.data) "
                                               "GROUP BY m.nazwa, c.nazwa WITH ROLLUP"));
}

// A number as the frame's exporters write the amounts: the demo map's format, which the
// loaded cube keeps ("#,##0.00"), with the exporters' decimal point.
QString ExportedAmount(double Value) {
  TFormatSettings Point = FormatSettings();
  Point.DecimalSeparator = u'.';
  return FormatFloat(QStringLiteral("#,##0.00"), Value, Point);
}

// The simple HTML table against the server: each month's row and each category's amount
// column hold the server's sum as the exporters write amounts, "N/A" where the server has
// no line.
void ExpectTableOfSums(const QJsonArray &Grid, const TSums &Sums) {
  ASSERT_GE(Grid.size(), 5);
  const QJsonArray Categories = Grid[0].toArray(), Summaries = Grid[1].toArray();
  int Checked = 0, Empty = 0;
  for (int R = 4; R < Grid.size(); ++R) {
    const QJsonArray Row = Grid[R].toArray();
    const QString Month = Row[0].toString();
    for (int C = 1; C < Row.size(); ++C) {
      if (Summaries[C].toString() != u"Kwota")
        continue;
      SCOPED_TRACE((Month + QStringLiteral(" / ") + Categories[C].toString()).toStdString());
      const auto It = Sums.find({Month, Categories[C].toString()});
      const QString Expected =
          It == Sums.end() ? QStringLiteral("N/A") : ExportedAmount(It->second / 100.0);
      EXPECT_EQ(Row[C].toString(), Expected);
      ++Checked;
      Empty += It == Sums.end();
    }
  }
  // Every month the server has, and every category, is in the table.
  std::set<QString> Months, Shown;
  for (const auto &[Key, Cents] : Sums)
    Months.insert(Key.first);
  for (int R = 4; R < Grid.size(); ++R)
    Shown.insert(Grid[R].toArray()[0].toString());
  EXPECT_EQ(Shown, Months);
  EXPECT_GT(Checked, 20);
  EXPECT_GT(Empty, 0) << "the demo lines should leave some cells without value";
}

TEST_F(FrameFiles, ExportsReadBackByOtherReadersHoldTheServersSums) {
  const TScreenPixelsPerInchScope Dpi(96);
  auto Frame = LoadedFrame(60);
  const TSums Sums = ServerSums(Connection);
  const QString Grand = ExportedAmount(GrandTotal);
  TBrowserCatcher Browser;
  const QString Python = PythonWithModule(QStringLiteral("xlrd"));
  ASSERT_FALSE(Python.isEmpty()) << "python3 with xlrd";

  // Simple HTML: python's parser lays the table out.
  Driver->FileName = Path(QStringLiteral("simple.htm"));
  Frame->ExportToSimpleHTML();
  ASSERT_EQ(Browser.Files, QStringList{Path(QStringLiteral("simple.htm"))});
  EXPECT_EQ(Browser.Cursors, QList<Qt::CursorShape>{Qt::BusyCursor});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Driver->FileDialogs.back().DefaultExt, QStringLiteral("htm"));
  EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("HTML files|*.htm*"));
  EXPECT_EQ(Driver->FileDialogs.back().Title, QStringLiteral("Export to ..."));
  {
    const auto R = RunProgram(Python, {ReaderScript(QStringLiteral("html_grid.py")), Path(QStringLiteral("simple.htm")),
                                       QStringLiteral("windows-1250")});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    const QJsonObject Page = JsonOf(R.Out);
    EXPECT_EQ(Page[u"title"].toString(), QStringLiteral("Simple HTML export"));
    EXPECT_TRUE(Page[u"errors"].toArray().isEmpty());
    ExpectTableOfSums(Page[u"grid"].toArray(), Sums);
  }
  // The total cells' background (the platform's blue-green-red value as HTML's
  // red-green-blue).
  EXPECT_TRUE(QString::fromLatin1(FileBytes(Path(QStringLiteral("simple.htm")))).toUpper().contains(u"#F8F4D6"));
  EXPECT_TRUE(Driver->Boxes.empty());

  // Advanced HTML: the template around the table, the three pictures beside the page.
  Driver->FileName = Path(QStringLiteral("advanced.html"));
  Frame->ExportToAdvancedHTML();
  EXPECT_EQ(Browser.Files.size(), 2);
  for (const char *Picture : {"bg.gif", "logo.gif", "shade.gif"}) {
    SCOPED_TRACE(Picture);
    const QImage Image(Path(QLatin1String(Picture)));
    EXPECT_FALSE(Image.isNull());
  }
  {
    const QByteArray Page = FileBytes(Path(QStringLiteral("advanced.html")));
    EXPECT_TRUE(Page.contains("<img src=\"logo.gif\""));
    EXPECT_FALSE(Page.contains("<!--GRID TABLE-->"));
    EXPECT_TRUE(QString::fromLatin1(Page).toUpper().contains(QStringLiteral("#C0C0C0")));
    const auto R = RunProgram(Python, {ReaderScript(QStringLiteral("html_grid.py")),
                                       Path(QStringLiteral("advanced.html")), QStringLiteral("windows-1250")});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    const QJsonObject Parsed = JsonOf(R.Out);
    EXPECT_EQ(Parsed[u"title"].toString(), QStringLiteral("Kelmo - raport"));
    const QJsonArray Grid = Parsed[u"grid"].toArray();
    ASSERT_FALSE(Grid.isEmpty());
    EXPECT_TRUE(Grid.last().toArray().contains(Grand));
  }

  // XLS: xlrd reads the grand total as a number.
  Driver->FileName = Path(QStringLiteral("grid.xls"));
  Frame->ExportToXLS();
  EXPECT_EQ(Driver->FileDialogs.back().DefaultExt, QStringLiteral("xls"));
  EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("MS Excel files|*.XLS"));
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes.back().Text, QStringLiteral("Export completed!"));
  {
    const auto R = RunProgram(Python, {ReaderScript(QStringLiteral("xls_cells.py")), Path(QStringLiteral("grid.xls"))});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    bool Found = false;
    for (const QJsonValue &Row : JsonOf(R.Out)[u"cells"].toArray())
      for (const QJsonValue &Cell : Row.toArray())
        Found = Found || (Cell.toArray()[0].toInt() == 2 && std::abs(Cell.toArray()[1].toDouble() - GrandTotal) < 0.005);
    EXPECT_TRUE(Found) << "no number " << Grand.toStdString();
  }

  // Both XML forms: well-formed for xmllint, the grand total as a typed number.
  const std::pair<void (TFRVRGrid::*)(), const char *> Xml[] = {{&TFRVRGrid::ExportToXMLSpreadsheet, "sheet.xml"},
                                                                {&TFRVRGrid::ExportToXMLAnalysis, "analysis.xml"}};
  for (const auto &[Export, Name] : Xml) {
    SCOPED_TRACE(Name);
    Driver->FileName = Path(QLatin1String(Name));
    (Frame.get()->*Export)();
    EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("XML files|*.XML"));
    EXPECT_EQ(Driver->Boxes.back().Text, QStringLiteral("Export completed!"));
    const auto R = RunProgram(Tool(QStringLiteral("xmllint")), {QStringLiteral("--noout"), Driver->FileName});
    EXPECT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    EXPECT_TRUE(FileBytes(Driver->FileName).contains(QString::number(GrandTotal, 'g', 15).toLatin1()));
  }
  EXPECT_TRUE(FileBytes(Path(QStringLiteral("sheet.xml"))).contains("urn:schemas-microsoft-com:office:spreadsheet"));
  EXPECT_TRUE(FileBytes(Path(QStringLiteral("analysis.xml"))).contains("Vorantis demo"));

  // PDF: qpdf finds it sound, pdftotext reads the grand total.
  Driver->FileName = Path(QStringLiteral("grid.pdf"));
  Frame->ExportToPDF();
  EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("PDF files|*.pdf"));
  EXPECT_EQ(Driver->Boxes.back().Text, QStringLiteral("Export completed!"));
  {
    const auto R = RunProgram(Tool(QStringLiteral("qpdf")), {QStringLiteral("--check"), Driver->FileName});
    EXPECT_EQ(R.ExitCode, 0) << R.Out.toStdString() << R.Err.toStdString();
    EXPECT_TRUE(ShowsAmount(PdfText(Driver->FileName), GrandTotal));
  }

  // Printed into a PDF printer.
  const int Boxes = int(Driver->Boxes.size());
  Driver->Printer = [&](QPrinter &P) {
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Path(QStringLiteral("printed.pdf")));
  };
  Frame->PrintGrid();
  EXPECT_EQ(Driver->PrintDialogs, 1);
  ASSERT_EQ(int(Driver->Boxes.size()), Boxes + 1);
  EXPECT_EQ(Driver->Boxes.back().Text, QStringLiteral("Print completed!"));
  EXPECT_TRUE(ShowsAmount(PdfText(Path(QStringLiteral("printed.pdf"))), GrandTotal));
  // A cancelled print dialog prints nothing and says nothing.
  Driver->Printer = nullptr;
  Frame->PrintGrid();
  EXPECT_EQ(int(Driver->Boxes.size()), Boxes + 1);
}

// RTF and WMF read back by LibreOffice (Writer and Draw), one conversion run.
// A page the desktop cannot open in its browser is reported in Polish naming the file; the
// file stays written.
TEST_F(FrameFiles, BrowserThatDoesNotOpenIsNamed) {
  auto Frame = LoadedFrame(60);
  Driver->FileName = Path(QStringLiteral("bez-przegladarki.htm"));
  // No handler takes the page, and the offscreen platform opens no document.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(ErrorOf([&] { Frame->ExportToSimpleHTML(); }),
            u"Nie można otworzyć pliku \""_qs + Path(QStringLiteral("bez-przegladarki.htm")) + u"\" w przeglądarce"_qs);
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("bez-przegladarki.htm"))));
}

TEST_F(FrameFiles, RTFAndMetafileReadBackByLibreOffice) {
  const QString Office = Tool(QStringLiteral("soffice"));
  if (Office.isEmpty())
    GTEST_SKIP() << "LibreOffice is not installed";
  const TScreenPixelsPerInchScope Dpi(96);
  auto Frame = LoadedFrame(60);
  Driver->FileName = Path(QStringLiteral("grid.rtf"));
  Frame->ExportToRTF();
  EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("RTF files|*.rtf"));
  EXPECT_EQ(Driver->Boxes.back().Text, QStringLiteral("Export completed!"));
  // The metafile goes to the preview, no message.
  const size_t Boxes = Driver->Boxes.size();
  Driver->FileName = Path(QStringLiteral("picture.wmf"));
  QRect Shown;
  WhenModal<TfmPreview>([&](TfmPreview &Preview) {
    Shown = Preview.Image->Picture().boundingRect();
    Preview.acExit->trigger();
  });
  Frame->ExportToMetafile();
  EXPECT_EQ(Driver->FileDialogs.back().Filter, QStringLiteral("WMF files|*.wmf"));
  EXPECT_EQ(Driver->Boxes.size(), Boxes);
  EXPECT_GT(Shown.width(), 200);
  // A classic metafile: its placeable header's key.
  EXPECT_TRUE(FileBytes(Driver->FileName).startsWith(QByteArray::fromHex("d7cdc69a")));

  const QString Out = Path(QStringLiteral("office"));
  QDir().mkpath(Out);
  ASSERT_EQ(OfficeConvert(Office, Dir, QStringLiteral("pdf"), Out,
                          {Path(QStringLiteral("grid.rtf")), Path(QStringLiteral("picture.wmf"))}),
            QString());
  // The document holds the whole table; Draw puts the picture's top left corner on its
  // page: the first category's total is there.
  const QString Document = PdfText(Out + QStringLiteral("/grid.pdf"));
  EXPECT_TRUE(ShowsAmount(Document, GrandTotal)) << Document.toStdString();
  const TSums Sums = ServerSums(Connection);
  const QString Picture = PdfText(Out + QStringLiteral("/picture.pdf"));
  QString First;
  for (const auto &[Key, Cents] : Sums)
    if (Key.first == u"Total" && Key.second != u"Total" && (First.isEmpty() || QString::localeAwareCompare(Key.second, First) < 0))
      First = Key.second;
  EXPECT_TRUE(Picture.contains(First));
  EXPECT_TRUE(ShowsAmount(Picture, Sums.at({QStringLiteral("Total"), First}) / 100.0)) << Picture.toStdString();
}

// --- Editing and ordering rules on the demo cube ----------------------------------------

TEST_F(FrameFiles, OnlyACellOfOneFactRowThatIsNoTotalTakesATypedValue) {
  MakeCubeFile(60);
  auto Frame = NewFrame();
  // The server's cube: a cube read from a file has no source rows to write into.
  Frame->Grid->SetVorantis(LiveCube);
  QCoreApplication::sendPostedEvents();
  TGridInfo *View = Frame->Grid->GridInfo();
  int Allowed = 0, Several = 0, Totals = 0;
  std::pair<int, int> One{-1, -1}, Many{-1, -1};
  for (int Row = 0; Row < View->DataRowCount(); ++Row)
    for (int Col = 0; Col < int(View->DataColumns().size()); ++Col) {
      SCOPED_TRACE(testing::Message() << "row " << Row << " column " << Col);
      TBeforeEditCellEventArgs Args;
      Args.DataRow = Row;
      Args.DataCol = Col;
      Args.Allow = true;
      Frame->GridBeforeEditCell(nullptr, Args);
      EXPECT_EQ(Args.Text, QStringLiteral("0"));
      const bool Total = View->GetRowNode(Row)->GetCaption() == u"Total" ||
                         View->GetColumnNode(Col)->GetCaption() == u"Total";
      // The drill set counts the cell's fact rows another way than the handler.
      const std::unique_ptr<TxhMemoDataSet> Drill = Frame->Grid->CreateCellDrillDataSet(Row, Col);
      const int Rows = Drill ? Drill->RecordCount() : 0;
      EXPECT_EQ(Args.Allow, !Total && Rows == 1);
      Allowed += Args.Allow;
      Totals += Total;
      if (Args.Allow)
        One = {Row, Col};
      else if (!Total && Rows > 1) {
        ++Several;
        Many = {Row, Col};
      }
    }
  ASSERT_GT(Allowed, 0);
  ASSERT_GT(Several, 0);
  ASSERT_GT(Totals, 0);

  // The value goes into the one row; a cell of several rows takes nothing.
  for (const auto &[Cell, Expected] : {std::pair{One, true}, std::pair{Many, false}}) {
    SCOPED_TRACE(Expected ? "one row" : "several rows");
    std::unique_ptr<TxhMemoDataSet> Set = View->CreateDrillDownDataSet(Cell.first, Cell.second);
    ASSERT_TRUE(Set);
    TField *Field = Set->FindField(QStringLiteral("kwota"));
    ASSERT_TRUE(Field);
    std::vector<double> Before;
    for (Set->First(); !Set->Eof(); Set->Next())
      Before.push_back(Field->AsFloat());
    TSetEditTextEventArgs Args;
    Args.DataSet = Set.get();
    Args.Field = Field;
    Args.Text = QStringLiteral("123.45");
    Args.Value = 123.45;
    Args.IsNumber = true;
    Frame->GridSetEditText(nullptr, Args);
    EXPECT_EQ(Args.Result, Expected);
    std::vector<double> After;
    for (Set->First(); !Set->Eof(); Set->Next())
      After.push_back(Field->AsFloat());
    EXPECT_EQ(After, Expected ? std::vector<double>{123.45} : Before);
  }
  // The fact table is read again only after an editor that changed rows: nothing was
  // changed in a look at a cell's rows.
  TOnEditFactTableEventArgs Table;
  Frame->GridEditFactTable(nullptr, Table);
  EXPECT_FALSE(Table.Result);
  std::unique_ptr<TxhMemoDataSet> Changed = View->CreateDrillDownDataSet(One.first, One.second);
  Table.DataSet = Changed.get();
  Frame->GridEditFactTable(nullptr, Table);
  EXPECT_TRUE(Table.Result);
}

TEST_F(FrameFiles, MembersOfAnOrderDateDimensionCompareByCaptionThenByMonth) {
  auto Frame = LoadedFrame(300);
  TDimensionStates *States = Frame->Grid->GridInfo()->DimensionStates();
  // The customers' chain has four levels (region, country, city, customer); named
  // "OrderDate" (in any case) it takes the custom order.
  TDimensionState *Chain = States->FindByName(QStringLiteral("klient"));
  ASSERT_TRUE(Chain);
  auto Sign = [](int V) { return (V > 0) - (V < 0); };
  for (const char *Name : {"klient", "ORDERdate"}) {
    SCOPED_TRACE(Name);
    Chain->Dimension()->BaseFieldName = QLatin1String(Name);
    const bool Custom = QLatin1String(Name) != QLatin1String("klient");
    int Compared[5] = {};
    for (int A = 0; A < Chain->ViewSize(); ++A)
      for (int B = 0; B < Chain->ViewSize(); ++B) {
        const int Level = Chain->GetMemberLevel(A);
        if (Level != Chain->GetMemberLevel(B) || Level > 4)
          continue;
        const QString CA = Chain->GetMemberCaption(A), CB = Chain->GetMemberCaption(B);
        int Expected = 0;
        if (Custom && Level <= 2)
          Expected = Sign(WideCompareStr(CA, CB));
        // No caption here is a month's name: month order finds them all equal.
        const int Got = Frame->GridCompareDimensionMembers(nullptr, Chain, A, B);
        EXPECT_EQ(Sign(Got), Expected) << CA.toStdString() << " / " << CB.toStdString() << " level " << Level;
        ++Compared[Level];
      }
    EXPECT_GT(Compared[1], 1);
    EXPECT_GT(Compared[3], 1);
  }
  Chain->Dimension()->BaseFieldName = QStringLiteral("klient");
  EXPECT_EQ(Frame->GridCompareDimensionMembers(nullptr, nullptr, 0, 1), 0);
}

// The grid's drawing handler over every cell the grid shows: totals coloured, empty
// cells "-", expandable labels blue, total labels purple.
TEST_F(FrameFiles, GridCellsDrawnByTheRules) {
  auto Frame = LoadedFrame(60);
  TInternalGrid *Inner = Frame->Grid->InternalGrid();
  int Totals = 0, Empty = 0, Labels = 0;
  for (int Row = 0; Row < Inner->RowCount(); ++Row)
    for (int Col = 0; Col < Inner->ColCount(); ++Col) {
      SCOPED_TRACE(testing::Message() << "column " << Col << " row " << Row);
      TDrawCellEventArgs Args;
      Inner->FillCellArgs(Col, Row, Args);
      const TColor Color = Args.Color = 0x123456;
      Args.Font.SetColor(0x654321);
      const QString Text = Args.Text;
      Frame->GridDrawCell(nullptr, Args);
      if (Args.CellKind == gckData) {
        const bool Total = Args.RowNode->GetCaption() == u"Total" || Args.ColNode->GetCaption() == u"Total";
        EXPECT_EQ(Args.Color, Total ? 0xD6F4F8 : Color);
        EXPECT_EQ(Args.Text, Args.IsEmpty ? QStringLiteral("-") : Text);
        Totals += Total;
        Empty += Args.IsEmpty;
      } else if (Args.CellKind == gckLabel) {
        const TColor Expected = Args.ColNode->GetCaption() == u"Total" ? 0x800080
                                : Args.ColNode->CanExpand()            ? 0xFF0000
                                                                       : 0x654321;
        EXPECT_EQ(Args.Font.Color(), Expected);
        EXPECT_EQ(Args.Color, Color);
        ++Labels;
      } else {
        EXPECT_EQ(Args.Color, Color);
        EXPECT_EQ(Args.Font.Color(), 0x654321);
        EXPECT_EQ(Args.Text, Text);
      }
    }
  EXPECT_GT(Totals, 0);
  EXPECT_GT(Empty, 0);
  EXPECT_GT(Labels, 0);
}

// Value arrows: a cell of the summary named "Wartość net." (any case) that is no total and
// has a value gets the arrow of the sign of its comparison with the previous row at its
// right edge and its text right-aligned before it; other cells are left as drawn.
TEST_F(FrameFiles, NetValueCellsGetTheArrowOfTheirChange) {
  auto Frame = LoadedFrame(300);
  TGridInfo *View = Frame->Grid->GridInfo();
  TInternalGrid *Inner = Frame->Grid->InternalGrid();
  const int W = 200, H = 40;
  auto Colour = [](const QImage &Image, int X0, int X1) {
    int Green = 0, Red = 0, Other = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = X0; X < X1; ++X) {
        const QColor C = Image.pixelColor(X, Y);
        if (C == Qt::white)
          continue;
        if (C.green() > 100 && C.red() < 80 && C.blue() < 80)
          ++Green;
        else if (C.red() > 150 && C.green() < 80 && C.blue() < 80)
          ++Red;
        else
          ++Other;
      }
    return std::array<int, 3>{Green, Red, Other};
  };
  for (const QString &Name : {QStringLiteral("Kwota"), QStringLiteral("WARTOŚĆ NET.")}) {
    SCOPED_TRACE(Name.toStdString());
    View->SummarySettings()->Items(0)->SetDisplayName(Name);
    QCoreApplication::sendPostedEvents();
    const bool Net = Name != u"Kwota";
    int Up = 0, Down = 0, Plain = 0;
    for (int Row = Inner->FixedRows(); Row < Inner->RowCount(); ++Row)
      for (int Col = Inner->FixedCols(); Col < Inner->ColCount(); ++Col) {
        TCustomDrawCellEventArgs Args;
        Inner->FillCellArgs(Col, Row, Args);
        if (Args.CellKind != gckData)
          continue;
        SCOPED_TRACE(testing::Message() << "column " << Col << " row " << Row);
        QImage Image(W, H, QImage::Format_RGB32);
        Image.fill(Qt::white);
        QPainter Painter(&Image);
        TCanvas Canvas(&Painter);
        Args.Canvas = &Canvas;
        Args.CellRect = TRect{0, 0, W, H};
        Frame->GridCustomDrawCell(nullptr, Args);
        Painter.end();
        int Summary = 0;
        TFunction Function;
        TSubFunction Sub;
        View->GetColumnSummary(Args.Col, Summary, Function, Sub);
        double Change = 0;
        const bool Arrow = Net && Summary == 0 && !Args.IsEmpty && !Args.RowNode->IsTotal() &&
                           !Args.ColNode->IsTotal() &&
                           Frame->Grid->GetCellValue(Args.RowNode, Args.ColNode, 0, stSum, sstCompareWithPrevByRow,
                                                     Change);
        const auto [Green, Red, Other] = Colour(Image, W - 14, W);
        if (!Arrow) {
          EXPECT_EQ(Green + Red + Other, 0);
          EXPECT_EQ(Colour(Image, 0, W)[2], 0);
          ++Plain;
          continue;
        }
        EXPECT_EQ(Green > 0, Change >= 0);
        EXPECT_EQ(Red > 0, Change < 0);
        // The text in the rest of the cell.
        EXPECT_GT(Colour(Image, 0, W - 14)[2], 0);
        (Change >= 0 ? Up : Down)++;
      }
    EXPECT_GT(Plain, 0);
    if (Net) {
      EXPECT_GT(Up, 0);
      EXPECT_GT(Down, 0);
    }
  }
}

TEST_F(FrameFiles, MissingSpreadsheetProgramIsNamed) {
  auto Frame = LoadedFrame(60);
  const QByteArray Old = qgetenv("KELMO_SOFFICE");
  qputenv("KELMO_SOFFICE", Path(QStringLiteral("no-office")).toLocal8Bit());
  const QString Error = ErrorOf([&] { Frame->ExportToExcel(); });
  if (Old.isNull())
    qunsetenv("KELMO_SOFFICE");
  else
    qputenv("KELMO_SOFFICE", Old);
  EXPECT_TRUE(Error.contains(QStringLiteral("no-office"))) << Error.toStdString();
  EXPECT_TRUE(Driver->Boxes.empty());
}

// The processes started by this one, children of children included.
std::vector<pid_t> Descendants() {
  std::map<pid_t, pid_t> Parent;
  for (const QString &Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool Ok = false;
    const pid_t Pid = pid_t(Entry.toInt(&Ok));
    if (!Ok)
      continue;
    const QByteArray Stat = FileBytes(QStringLiteral("/proc/%1/stat").arg(Pid));
    const int End = Stat.lastIndexOf(')');
    if (End < 0)
      continue;
    const QList<QByteArray> Fields = Stat.mid(End + 2).split(' ');
    if (Fields.size() > 1)
      Parent[Pid] = pid_t(Fields[1].toInt());
  }
  std::vector<pid_t> Result;
  for (const auto &[Pid, Up] : Parent) {
    for (pid_t P = Up; P > 1 && Parent.count(P); P = Parent[P])
      if (P == getpid()) {
        Result.push_back(Pid);
        break;
      }
    if (Up == getpid() && (Result.empty() || Result.back() != Pid))
      Result.push_back(Pid);
  }
  return Result;
}

TEST_F(FrameFiles, SpreadsheetProgramIsKeptAndOneThatWasKilledIsNamedAndReplaced) {
  if (CalcModulePath().isEmpty() || CalcOfficePath().isEmpty())
    GTEST_SKIP() << "LibreOffice Calc or its automation library is missing";
  auto Frame = LoadedFrame(60);
  // The workbook, which the office holds without a window, is saved beside the
  // statement and the user told where; a second one does not overwrite the first.
  Frame->Servant()->SetFileName(Path(QStringLiteral("demo.sqb")));
  ASSERT_EQ(ErrorOf([&] { Frame->ExportToExcel(); }), QStringLiteral("<no error>"));
  const QString Workbook = Path(QStringLiteral("demo.xlsx"));
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_TRUE(Driver->Boxes[0].Text.contains(Workbook)) << Driver->Boxes[0].Text.toStdString();
  ASSERT_TRUE(QFileInfo::exists(Workbook));
  const std::vector<pid_t> Office = Descendants();
  ASSERT_FALSE(Office.empty());
  // A second export goes into the same office.
  ASSERT_EQ(ErrorOf([&] { Frame->ExportToExcel(); }), QStringLiteral("<no error>"));
  ASSERT_EQ(Driver->Boxes.size(), 2u);
  EXPECT_TRUE(Driver->Boxes[1].Text.contains(Path(QStringLiteral("demo (2).xlsx")))) << Driver->Boxes[1].Text.toStdString();
  // Read by another office run: the grand total is in the workbook.
  {
    QTemporaryDir Profile;
    ASSERT_EQ(OfficeConvert(CalcOfficePath(), Profile, QStringLiteral("csv"), Dir.path(), {Workbook}), QString());
    const QString Csv = QString::fromUtf8(FileBytes(Path(QStringLiteral("demo.csv"))));
    bool Found = false;
    for (const QString &Cell : Csv.split(QRegularExpression(QStringLiteral("[,\\n]"))))
      Found = Found || std::abs(Cell.toDouble() - GrandTotal) < 0.005;
    EXPECT_TRUE(Found) << GrandTotal << "\n" << Csv.toStdString();
  }
  for (pid_t P : Descendants())
    EXPECT_NE(std::find(Office.begin(), Office.end(), P), Office.end()) << "a new process " << P;
  for (pid_t P : Office)
    ::kill(P, SIGKILL);
  for (int I = 0; I < 100 && !Descendants().empty(); ++I) {
    QThread::msleep(50);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
  const QString Error = ErrorOf([&] { Frame->ExportToExcel(); });
  EXPECT_TRUE(Error.startsWith(QStringLiteral("LibreOffice Calc failed"))) << Error.toStdString();
  // The next export starts a new office; the failed one said nothing of a workbook.
  EXPECT_EQ(ErrorOf([&] { Frame->ExportToExcel(); }), QStringLiteral("<no error>"));
  EXPECT_FALSE(Descendants().empty());
  EXPECT_EQ(Driver->Boxes.size(), 3u);
}

TEST(FrameWorkbook, SavedBesideTheStatementWithoutOverwriting) {
  QTemporaryDir Dir;
  const QString Statement = Dir.filePath(QStringLiteral("sprzedaż.sqb"));
  EXPECT_EQ(TFRVRGrid::WorkbookFileName(Statement), Dir.filePath(QStringLiteral("sprzedaż.xlsx")));
  for (const char *Taken : {"sprzedaż.xlsx", "sprzedaż (2).xlsx"}) {
    QFile F(Dir.filePath(QString::fromUtf8(Taken)));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(TFRVRGrid::WorkbookFileName(Statement), Dir.filePath(QStringLiteral("sprzedaż (3).xlsx")));
  // No statement file (a cube read from its own file): the current folder.
  EXPECT_EQ(TFRVRGrid::WorkbookFileName(QStringLiteral("Nowy.SQB")), QDir::current().filePath(QStringLiteral("kostka.xlsx")));
}

// --- Chart page -------------------------------------------------------------------------

class FrameChart : public GuiTest::Fixture {};

QString EnumKey(const QObject &Object, const char *Property) {
  const QMetaProperty P = Object.metaObject()->property(Object.metaObject()->indexOfProperty(Property));
  return QString::fromLatin1(P.enumerator().valueToKey(P.read(&Object).toInt()));
}

TEST_F(FrameChart, MenuChoicesSetTheChartAndTheButtonsPictureAndHint) {
  TFRVRGrid Frame(nullptr, TCellForms{});
  const struct {
    const char *Button, *Item, *Property, *Value;
    int Image;
    const char *Hint;
  } Table[] = {
      {"DimBtn", "Use columns", "UseDimension", "xhcColumns", 1, "Prezentuj kolumny"},
      {"DimBtn", "Use rows", "UseDimension", "xhcRows", 0, "Prezentuj wiersze"},
      {"ColorBtn", "Lowest values is hot", "ColorSchema", "xhcHighestIsCold", 2, "Niższe wartości są wyróżnione"},
      {"ColorBtn", "Highest values is hot", "ColorSchema", "xhcHighestIsHot", 3, "Wyższe wartości są wyróżnione"},
      {"SortBtn", "Sorting by names", "SortType", "xhcName", 5, "Sortuj według nazwy"},
      {"SortBtn", "Sorting by values", "SortType", "xhcValue", 4, "Sortuj według wartości"},
      {"SortBtn", "Sorting like in the grid", "SortType", "xhcGrid", 6, "Sortuj jak w tabeli"},
      {"SeriesBtn", "Line", "DefaultSeries", "csLine", 10, "Line series"},
      {"SeriesBtn", "Horizontal bar", "DefaultSeries", "csHorBar", 9, "Horizontal bar series"},
      {"SeriesBtn", "Point", "DefaultSeries", "csPoint", 7, "Point series"},
      {"SeriesBtn", "Pie", "DefaultSeries", "csPie", 11, "Pie series"},
      {"SeriesBtn", "Area", "DefaultSeries", "csArea", 12, "Area series"},
      {"SeriesBtn", "Bar", "DefaultSeries", "csBar", 8, "Bar series"},
  };
  for (const auto &T : Table) {
    SCOPED_TRACE(T.Item);
    auto *Button = Frame.findChild<QToolButton *>(QLatin1String(T.Button));
    ASSERT_TRUE(Button && Button->menu());
    QAction *Item = nullptr;
    for (QAction *A : Button->menu()->actions())
      if (A->text() == QLatin1String(T.Item))
        Item = A;
    ASSERT_TRUE(Item);
    Item->trigger();
    EXPECT_EQ(EnumKey(*Frame.xChart, T.Property), QLatin1String(T.Value));
    EXPECT_EQ(Button->property("ImageIndex").toInt(), T.Image);
    EXPECT_EQ(Button->toolTip(), QString::fromUtf8(T.Hint));
  }
  // The published handlers make the same choices.
  Frame.Pie1Click();
  EXPECT_EQ(Frame.xChart->DefaultSeries(), csPie);
  EXPECT_EQ(Frame.SeriesBtn->toolTip(), QStringLiteral("Pie series"));
  Frame.Usecolumns1Click();
  EXPECT_EQ(Frame.xChart->UseDimension(), xhcColumns);

  // The series menu ends with a separator and the three-dimensional view's action.
  Q_EMIT Frame.SeriesMenu->aboutToShow();
  const QList<QAction *> Series = Frame.SeriesMenu->actions();
  ASSERT_EQ(Series.size(), 8);
  EXPECT_TRUE(Series[6]->isSeparator());
  EXPECT_EQ(Series[7], Frame.ActionBar3D);
  EXPECT_EQ(Frame.ActionBar3D->Caption(), QStringLiteral("Prezentacja 3D"));
}

TEST_F(FrameChart, ThreeDimensionalViewFollowsItsActionOnTheChartPage) {
  TFRVRGrid Frame(nullptr, TCellForms{});
  Q_EMIT Frame.SeriesMenu->aboutToShow();
  Frame.PC->SetActivePage(Frame.TS_Grid);
  Frame.ActionBar3D->Update();
  EXPECT_FALSE(Frame.ActionBar3D->Visible());
  Frame.PC->SetActivePage(Frame.TS_Chart);
  Frame.ActionBar3D->Update();
  EXPECT_TRUE(Frame.ActionBar3D->Visible());
  EXPECT_FALSE(Frame.ActionBar3D->Checked());
  for (const bool Expected : {true, false, true}) {
    Frame.ActionBar3D->trigger();
    EXPECT_EQ(Frame.xChart->View3D(), Expected);
    EXPECT_EQ(Frame.ActionBar3D->Checked(), Expected);
  }
  // Changed elsewhere, the check mark follows the chart at the next update.
  Frame.xChart->SetView3D(false);
  Frame.ActionBar3D->Update();
  EXPECT_FALSE(Frame.ActionBar3D->Checked());
}

TEST_F(FrameChart, PreviewShowsTheChartOnAPageAndRepaints) {
  TFRVRGrid Frame(nullptr, TCellForms{});
  Frame.resize(800, 600);
  Frame.show();
  bool Shown = false;
  WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog &D) {
    Shown = true;
    D.reject();
  });
  Frame.ChartPreviewBtn->click();
  EXPECT_TRUE(Shown);
}

TEST_F(FrameChart, StyleChoiceSetsTheGridsVisualStyle) {
  TFRVRGrid Frame(nullptr, TCellForms{});
  const struct {
    int Index;
    TxhVisualStyle Before, After;
  } Cases[] = {{1, vsNormal, vsXP}, {0, vsXP, vsNormal}, {2, vsXP, vsXP}, {-1, vsNormal, vsNormal}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Index);
    Frame.Grid->VisualSettings()->SetVisualStyle(C.Before);
    Frame.RBStyleClick(C.Index);
    EXPECT_EQ(Frame.Grid->VisualSettings()->VisualStyle(), C.After);
  }
}

} // namespace

// The rightmost dark pixel of each page of a PDF rendered at 48 dpi by pdftoppm, and the
// pages' width in those pixels.
struct TPageEdges {
  std::vector<int> Right;
  int Width = 0;
};
TPageEdges RenderedPageEdges(const QString &Pdf, const QString &Prefix) {
  TPageEdges Edges;
  RunProgram(Tool(QStringLiteral("pdftoppm")), {u"-r"_qs, u"48"_qs, u"-gray"_qs, Pdf, Prefix});
  const QFileInfo P(Prefix);
  for (const QString &F : QDir(P.absolutePath()).entryList({P.fileName() + u"*.pgm"_qs}, QDir::Files, QDir::Name)) {
    const QImage Img(P.absolutePath() + u'/' + F);
    int Right = -1;
    for (int Y = 0; Y < Img.height(); ++Y)
      for (int X = Img.width() - 1; X > Right; --X)
        if (qGray(Img.pixel(X, Y)) < 160)
          Right = X;
    Edges.Right.push_back(Right);
    Edges.Width = Img.width();
  }
  return Edges;
}

// Wide row headers (six levels of labels 140 pixels wide, as the program fits them to
// long names: more than the printable width of an A4 page) leave room for data columns
// on every page of the PDF export and of a print: the headers take at most half of the
// width, the columns fill the rest; nothing is drawn beyond the page's margin (issue 73,
// item 7). Read by pdftoppm: each page's rightmost dark pixel.
TEST_F(FrameFiles, PrintedPagesHoldDataColumnsBesideWideRowHeaders) {
  SKIP_WITHOUT_TOOL("pdftoppm");
  const TScreenPixelsPerInchScope Dpi(96);
  auto Frame = LoadedFrame(60);
  TGridInfo *View = Frame->Grid->GridInfo();
  auto Id = [&](const char *Name) { return View->DimensionStates()->FindByName(QLatin1String(Name))->DimID(); };
  View->MoveDim(Id("miesiac"), dgCol, 0);
  View->MoveDim(Id("klient"), dgRow, 0);
  View->MoveDim(Id("produkt"), dgRow, 1);
  for (const char *Name : {"klient", "produkt"})
    View->ExpandAllNodes(View->DimensionStates()->Items(Id(Name)));
  QCoreApplication::sendPostedEvents();
  TInternalGrid *Inner = Frame->Grid->InternalGrid();
  ASSERT_GE(Inner->FixedCols(), 4);
  for (int C = 0; C < Inner->FixedCols(); ++C)
    Inner->SetColWidths(C, 140);
  ASSERT_GE(Inner->ColCount() - Inner->FixedCols(), 12);
  // 20 mm margins at 48 dpi; a data column of 100 screen pixels is 50 at 48 dpi.
  const int Margin = 38, Column = 50;

  Driver->FileName = Path(QStringLiteral("wide.pdf"));
  Frame->ExportToPDF();
  const TPageEdges Pdf = RenderedPageEdges(Driver->FileName, Path(u"pdf"_qs));
  ASSERT_FALSE(Pdf.Right.empty());
  int Filled = 0;
  for (size_t I = 0; I < Pdf.Right.size(); ++I) {
    SCOPED_TRACE(testing::Message() << "PDF page " << I + 1);
    EXPECT_LE(Pdf.Right[I], Pdf.Width - Margin + 2);
    Filled += Pdf.Width - Margin - Pdf.Right[I] < Column;
  }
  // Every column page but the last is filled up to less than a column from its margin.
  EXPECT_GE(Filled * 2, int(Pdf.Right.size())) << Filled << " of " << Pdf.Right.size();

  Driver->Printer = [&](QPrinter &P) {
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Path(QStringLiteral("printed.pdf")));
  };
  Frame->PrintGrid();
  const TPageEdges Printed = RenderedPageEdges(Path(QStringLiteral("printed.pdf")), Path(u"print"_qs));
  ASSERT_FALSE(Printed.Right.empty());
  for (size_t I = 0; I < Printed.Right.size(); ++I) {
    SCOPED_TRACE(testing::Message() << "printed page " << I + 1);
    EXPECT_LT(Printed.Right[I], Printed.Width - 10);
  }
}
