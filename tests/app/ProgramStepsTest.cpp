// The running program's steps with the mouse, menus and actions of its main form, over
// the demo statement on the test server: a dimension dragged from the rows to the
// columns and the grid's sums against the server's GROUP BY, a cell drilled through its
// context menu, a state saved and loaded after a fresh start, the exports through the
// export popup read by outside readers, printing, the chart page, the cell monitor
// following the mouse, an inactive cube and a wrong cube-file password; the second
// server killed during an export and during a refresh.

#include "app/BrowserCatcher.h"
#include "app/ExportReaders.h"
#include "app/ProgramTestSupport.h"

#include "PythonModule.h"
#include "app/CellTools.h"
#include "app/ChartForm.h"
#include "app/SettingsForm.h"
#include "app/F_CubeExplorer.h"
#include "app/GridHelper.h"
#include "app/MyFactTableEditorForm.h"
#include "app/Preview.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/export/ExportTestSupport.h"
#include "cube/grid/xhChart.h"
#include "cube/grid/xhInternalGridCube.h"
#include "platform/gui/MouseDrag.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Scope.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QScreen>
#include <QDateTime>
#include <QInputDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QJsonArray>
#include <QMenu>
#include <QPrinter>
#include <cmath>
#include <set>
#include <thread>

namespace {

using ExportTest::OfficeConvert;
using ExportTest::PdfText;
using ExportTest::ReaderScript;
using ExportTest::RunProgram;
using ExportTest::Tool;

// The order lines by year and customer region ("Total" for a total): %1 the value of a
// group from its lines "p".
const QString ByYearAndRegion = QStringLiteral(
    "SELECT IFNULL(y, 'Total'), IFNULL(r, 'Total'), v FROM (SELECT CAST(YEAR(z.data) AS CHAR) AS y, r.nazwa AS r, "
    "%1 AS v FROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie JOIN klienci k ON k.id = z.klient "
    "JOIN klienci c ON c.id = k.nadrzedny JOIN klienci n ON n.id = c.nadrzedny JOIN klienci r ON r.id = n.nadrzedny "
    "GROUP BY y, r WITH ROLLUP) t");
const QString Cents = QStringLiteral("CAST(SUM(p.kwota) * 100 AS SIGNED)");

// The action of that caption in a menu or its submenus.
QAction *MenuAction(QMenu *Menu, const QString &Caption) {
  for (QAction *A : Menu->actions()) {
    if (A->menu()) {
      if (QAction *Found = MenuAction(A->menu(), Caption))
        return Found;
    } else if (A->text() == Caption) {
      return A;
    }
  }
  return nullptr;
}

// A header node's member as the server's sums name it: a total (or no node, when the
// area has no dimension) is "Total".
QString Member(const TLabelNode *Node) { return Node ? Node->GetCaption() : QStringLiteral("Total"); }

class ProgramSteps : public WholeProgramFixture {
protected:
  ProgramSteps() {
    // Few lines: some years have no order of some region, so empty cells show.
    Lines = 40;
    StartOptions.Connection = QStringLiteral("demo");
  }
  void SetUp() override {
    WholeProgramFixture::SetUp();
    if (IsSkipped())
      return;
    StartOptions.OpenFile = Statement;
  }

  TFRVRGrid *Frame() const { return Main->Frame(); }
  TVorantisGrid *Grid() const { return Main->Frame()->Grid; }
  TDimensionState *Customers() const {
    return Grid()->GridInfo()->DimensionStates()->FindByName(QStringLiteral("klient"));
  }
  TDimensionState *Years() const {
    return Grid()->GridInfo()->DimensionStates()->FindByName(QStringLiteral("rok"));
  }
  // Every amount cell of the grid (years and regions on either side) against the
  // server's sums: equal where the server has lines, empty where it has none. The number
  // of cells compared.
  int CompareWithServer(const TSums &Sums) {
    TGridInfo *View = Grid()->GridInfo();
    const bool YearsOnRows = Years()->Group() == dgRow;
    int Compared = 0;
    for (int R = 0; R < View->DataRowCount(); ++R)
      for (int C = 0; C < int(View->DataColumns().size()); ++C) {
        if (!IsAmount(C))
          continue;
        const QString Row = Member(View->GetRowNode(R)), Column = Member(View->GetColumnNode(C));
        const std::pair Key = YearsOnRows ? std::pair{Row, Column} : std::pair{Column, Row};
        SCOPED_TRACE((Key.first + u" / "_qs + Key.second).toStdString());
        double Value = 0;
        const bool Shown = Grid()->GetCellValue(View->GetRowNode(R), View->GetColumnNode(C), 0, stSum, sstValue, Value);
        const auto It = Sums.find(Key);
        EXPECT_EQ(Shown, It != Sums.end());
        if (Shown && It != Sums.end()) {
          EXPECT_EQ(std::llround(Value * 100), It->second);
        }
        ++Compared;
      }
    return Compared;
  }
  bool IsAmount(int DataCol) const {
    int Summary = -1;
    TFunction Function;
    TSubFunction Sub;
    Grid()->GridInfo()->GetColumnSummary(DataCol, Summary, Function, Sub);
    return Summary == 0;
  }
  // The data row and amount column of a year and a region; -1 where there is none.
  std::pair<int, int> Cell(const QString &Year, const QString &Region) const {
    TGridInfo *View = Grid()->GridInfo();
    std::pair<int, int> Found{-1, -1};
    for (int R = 0; R < View->DataRowCount(); ++R)
      if (Member(View->GetRowNode(R)) == Year)
        Found.first = R;
    for (int C = 0; C < int(View->DataColumns().size()); ++C)
      if (IsAmount(C) && Member(View->GetColumnNode(C)) == Region)
        Found.second = C;
    return Found;
  }
  // The operation of the popup's item of that caption, the popup as the export button
  // shows it.
  void Export(const QString &Caption) {
    QAction *A = MenuAction(Main->PopupMenuExport, Caption);
    ASSERT_TRUE(A) << Caption.toStdString();
    // The states a user sees: the running program's idle pass updates them.
    TActionList::UpdateAllActionLists();
    A->trigger();
    QCoreApplication::sendPostedEvents();
  }
};

// What a menu or toolbar entry may change that a user sees: the boxes, forms and file or
// print dialogs asked, the modal windows shown outside the runner, the cube opened or
// closed, the windows shown, the entries' check marks, the grid's settings, the
// clipboard, the caption and the statement file.
struct TVisibleState {
  size_t Boxes = 0, FileDialogs = 0;
  int Forms = 0, PrintDialogs = 0, OtherModals = 0, CubeOpens = 0;
  bool CubeActive = false, MainShown = false, MonitorShown = false, DockView = false, DockEdit = false;
  bool PivotVisible = false, AbsentTuples = false;
  QString Checks, Clipboard, Caption;
  QDateTime Statement;
  friend bool operator==(const TVisibleState &, const TVisibleState &) = default;
};

// Every entry of the main form's menus and toolbar, the submenus' and the export
// button's included (an entry in several places once).
QList<QAction *> EntriesOf(TMainFRMQX &Main) {
  QList<QAction *> Found;
  std::function<void(const QList<QAction *> &)> Walk = [&](const QList<QAction *> &Actions) {
    for (QAction *A : Actions) {
      if (A->isSeparator() || Found.contains(A))
        continue;
      if (A->menu())
        Walk(A->menu()->actions());
      else
        Found << A;
    }
  };
  Walk(Main.menuBar()->actions());
  for (QAction *A : Main.ToolBar1->actions())
    if (auto *W = qobject_cast<QWidgetAction *>(A)) {
      if (auto *B = qobject_cast<QToolButton *>(W->defaultWidget()))
        Walk(B->menu() ? B->menu()->actions() : QList<QAction *>{B->defaultAction()});
    } else if (auto *B = qobject_cast<QToolButton *>(Main.ToolBar1->widgetForAction(A)); B && B->defaultAction()) {
      Walk({B->defaultAction()});
    } else {
      Walk({A});
    }
  return Found;
}

TEST_F(ProgramSteps, EveryEnabledMenuAndToolbarEntryDoesSomethingVisible) {
  Start();
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  Main->RebuildReopenMenu();
  // The office's export fails at once, naming the missing program.
  const QByteArray Office = qgetenv("KELMO_SOFFICE");
  qputenv("KELMO_SOFFICE", Folder.filePath(u"bez-biura"_qs).toLocal8Bit());
  const TScopeExit RestoreOffice([&] {
    if (Office.isNull())
      qunsetenv("KELMO_SOFFICE");
    else
      qputenv("KELMO_SOFFICE", Office);
  });
  TBrowserCatcher Browser;
  int CubeOpens = 0;
  Frame()->Vorantis1->AfterOpen = [&](TObject *) { ++CubeOpens; };
  // Forms of the runner are cancelled by Escape, other modal windows closed by a timer.
  Driver->Script = [](TForm &Form) { GuiTest::Key(Form, Qt::Key_Escape); };
  int OtherModals = 0;
  QTimer Closer;
  Closer.setInterval(20);
  QObject::connect(&Closer, &QTimer::timeout, [&] {
    // The cube's progress window is no answer: closing it cancels the build.
    if (QWidget *M = QApplication::activeModalWidget(); M && !M->inherits("THProgressDlg")) {
      ++OtherModals;
      M->close();
    }
  });
  Closer.start();
  const auto State = [&] {
    TVisibleState S;
    S.Boxes = Driver->Boxes.size();
    S.FileDialogs = Driver->FileDialogs.size();
    S.Forms = Driver->Forms;
    S.PrintDialogs = Driver->PrintDialogs;
    S.OtherModals = OtherModals;
    S.CubeOpens = CubeOpens;
    S.CubeActive = Frame()->Vorantis1->Active();
    S.MainShown = Main->isVisible();
    S.MonitorShown = Main->CellForms().Monitor->isVisible();
    S.DockView = Main->Explorer()->IsDockViewShown();
    S.DockEdit = Main->Explorer()->IsDockEditShown();
    S.PivotVisible = Grid()->VisualSettings()->PivotVisible();
    S.AbsentTuples = Grid()->VisualSettings()->ShowAbsentTuples();
    for (QAction *A : EntriesOf(*Main))
      S.Checks += A->isChecked() ? u'1' : u'0';
    S.Clipboard = QApplication::clipboard()->text();
    S.Caption = Main->windowTitle();
    S.Statement = QFileInfo(Statement).lastModified();
    return S;
  };
  QApplication::clipboard()->clear();
  QStringList Entries, Dead;
  QAction *Exit = nullptr;
  for (QAction *A : EntriesOf(*Main)) {
    // The entry that ends the program goes last.
    if (A == Main->Action_Exit) {
      Exit = A;
      continue;
    }
    // "xxxx" and "yyyy" load the connection registry and keep nothing (kept as the
    // program had them).
    if (A == Main->MenuItemXxxx || A == Main->MenuItemYyyy)
      continue;
    // A statement and an open cube, the keyboard in the grid, for every entry.
    if (!Frame()->Vorantis1->Active()) {
      Main->Action_UpdateFactTable->Execute();
      QCoreApplication::sendPostedEvents();
    }
    ASSERT_TRUE(Frame()->Vorantis1->Active())
        << A->text().toStdString() << ": " << (Driver->Boxes.empty() ? QString() : Driver->Boxes.back().Text).toStdString();
    QApplication::setActiveWindow(Main.get());
    Grid()->InternalGrid()->setFocus();
    QCoreApplication::processEvents();
    TActionList::UpdateAllActionLists();
    if (!A->isEnabled() || !A->isVisible())
      continue;
    Entries << A->text();
    const TVisibleState Before = State();
    A->trigger();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (State() == Before)
      Dead << A->text();
  }
  EXPECT_EQ(Dead, QStringList()) << "entries: " << Entries.join(u", "_qs).toStdString();
  // Copy, the dialogs of the view menu, the exports: every kind of entry was tried.
  for (const char *Caption : {"&Kopiuj", "Wymiary", "Agregacja", "Plik XLS", "Bezpośrednio na drukarkę"})
    EXPECT_TRUE(Entries.contains(QString::fromUtf8(Caption))) << Caption;
  ASSERT_TRUE(Exit);
  TActionList::UpdateAllActionLists();
  ASSERT_TRUE(Exit->isEnabled());
  Exit->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(Main->isVisible());
}

// Edytuj -> Kopiuj with the keyboard in the grid: the clicked cell as it is shown, in
// text and as a table cell with its number; cut and paste take nothing from the grid
// (issue 65, item 11).
TEST_F(ProgramSteps, EditCopyPutsTheGridsCellOnTheClipboard) {
  Start();
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  QApplication::setActiveWindow(Main.get());
  TInternalGrid *Inner = Grid()->InternalGrid();
  Inner->setFocus();
  TGridInfo *View = Grid()->GridInfo();
  const int Row = View->DataRowCount() - 1, Col = 0; // the grand total's row, the first amount
  ASSERT_TRUE(View->GetRowNode(Row)->IsTotal());
  GuiTest::Click(Inner, DataCellCentre(Grid(), Col, Row));
  double Value = 0;
  ASSERT_TRUE(Grid()->GetCellValue(View->GetRowNode(Row), View->GetColumnNode(Col), 0, stSum, sstValue, Value));
  TActionList::UpdateAllActionLists();
  ASSERT_TRUE(Main->XEditCopy1->Enabled());
  EXPECT_FALSE(Main->XEditCut1->Enabled());
  EXPECT_FALSE(Main->XEditPaste1->Enabled());
  QApplication::clipboard()->clear();
  Main->XEditCopy1->trigger();
  const QMimeData *Data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(Data);
  const QString Text = Data->text();
  EXPECT_TRUE(Text.endsWith(u'\n'));
  EXPECT_FALSE(Text.contains(u'\t'));
  EXPECT_TRUE(ShowsAmount(Text, Value)) << Text.toStdString() << " " << Value;
  EXPECT_TRUE(Data->html().contains(QStringLiteral("sdval=\"%1\"").arg(QString::number(Value, 'g', 12))))
      << Data->html().toStdString();
}

TEST_F(ProgramSteps, DragDrillStateExportsChartAndMonitorOnTheRunningProgram) {
  Start();
  Main->resize(1600, 1000);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  const TSums Sums = RollupSums(Frame()->SQLConnection1, ByYearAndRegion.arg(Cents));
  ASSERT_TRUE(Customers() && Years());
  ASSERT_EQ(Customers()->Group(), dgRow);
  ASSERT_EQ(Years()->Group(), dgCol);

  // The customers' button dragged from the row panel behind the year on the column
  // panel, then the year's button onto the emptied row panel: years on the rows,
  // regions on the columns.
  {
    TPivotPanel *Rows = Grid()->PivotPanel(dgRow), *Columns = Grid()->PivotPanel(dgCol);
    ASSERT_TRUE(Rows->isVisible());
    ASSERT_EQ(Rows->Buttons().size(), 1u);
    ASSERT_EQ(Columns->Buttons().size(), 1u);
    TDimPivotPanel *Button = Rows->Buttons()[0];
    const QRect Year = Columns->Buttons()[0]->geometry();
    GuiTest::Drag(Button, Button->rect().center(), Columns->ButtonHost(), {Year.right() + 20, Year.center().y()});
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Customers()->Group(), dgCol);
    ASSERT_EQ(Years()->Group(), dgCol);
    ASSERT_EQ(Columns->Buttons().size(), 2u);
    EXPECT_EQ(Grid()->GridInfo()->DataRowCount(), 1) << "no dimension on the rows";
    Button = Columns->Buttons()[0];
    GuiTest::Drag(Button, Button->rect().center(), Rows->ButtonHost(), {40, 5});
    QCoreApplication::sendPostedEvents();
  }
  ASSERT_EQ(Years()->Group(), dgRow);
  ASSERT_EQ(Customers()->Group(), dgCol);
  EXPECT_EQ(CompareWithServer(Sums), 16) << "four rows and four columns: three years and regions, the totals";

  // Cells drilled through their context menu: the form's rows are the server's lines.
  const TSums Counts = RollupSums(Frame()->SQLConnection1, ByYearAndRegion.arg(QStringLiteral("COUNT(*)")));
  const QString FirstYear = Sums.begin()->first.first, FirstRegion = Sums.begin()->first.second;
  for (const QString &Region : {FirstRegion, u"Total"_qs}) {
    SCOPED_TRACE(Region.toStdString());
    const auto [Row, Col] = Cell(FirstYear, Region);
    ASSERT_GE(Row, 0);
    ASSERT_GE(Col, 0);
    int Rows = -1;
    const auto Old = TPopupMenu::SetPopupHook([&](TPopupMenu &M, QPoint) {
      for (int I = 0; I < M.Items()->Count(); ++I)
        if (M.Items()->Items(I)->Caption() == u"Drąż dane z celki..."_qs) {
          WhenModal<TMyFactTableEditor>([&](TMyFactTableEditor &Form) {
            Rows = Form.GetDataSet() ? Form.GetDataSet()->RecordCount() : -2;
            Form.SetModalResult(mrOk);
          });
          M.Items()->Items(I)->Click();
        }
    });
    const TScopeExit Restore([&] { TPopupMenu::SetPopupHook(Old); });
    GuiTest::Click(Grid()->InternalGrid(), DataCellCentre(Grid(), Col, Row), Qt::RightButton);
    EXPECT_EQ(Rows, Counts.at({FirstYear, Region}));
  }

  // The layout as a state file, loaded after a fresh start over the statement again.
  const QString StateFile = Folder.filePath(u"stan.vr"_qs);
  Driver->FileName = StateFile;
  Main->Action_SaveGridStateToFile->Execute();
  ASSERT_GT(QFileInfo(StateFile).size(), 0);
  Restart();
  Main->resize(1600, 1000);
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  ASSERT_EQ(Customers()->Group(), dgRow);
  Main->Action_LoadGridStateFromFile->Execute();
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(Customers()->Group(), dgCol);
  ASSERT_EQ(Years()->Group(), dgRow);
  EXPECT_EQ(CompareWithServer(Sums), 16);

  // The exports through the export button's popup, read back by other programs.
  const TScreenPixelsPerInchScope Dpi(96);
  const double Grand = double(Sums.at({u"Total"_qs, u"Total"_qs})) / 100;
  const QString Python = PythonWithModule(QStringLiteral("xlrd"));
  ASSERT_FALSE(Python.isEmpty()) << "python3 with xlrd";
  const auto Path = [this](const char *Name) { return Folder.filePath(QLatin1String(Name)); };
  Driver->FileName = Path("siatka.xls");
  Export(u"Plik XLS"_qs);
  {
    const auto R = RunProgram(Python, {ReaderScript(QStringLiteral("xls_cells.py")), Path("siatka.xls")});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    bool Found = false;
    for (const QJsonValue &Row : JsonOf(R.Out)[u"cells"].toArray())
      for (const QJsonValue &Cell : Row.toArray())
        Found = Found || (Cell.toArray()[0].toInt() == 2 && std::abs(Cell.toArray()[1].toDouble() - Grand) < 0.005);
    EXPECT_TRUE(Found) << "no number " << Grand;
  }
  for (const auto &[Caption, Name] : {std::pair{u"XML dla MS Office"_qs, "arkusz.xml"}, {u"XML do analiz"_qs, "analiza.xml"}}) {
    SCOPED_TRACE(Name);
    Driver->FileName = Path(Name);
    Export(Caption);
    const auto R = RunProgram(Tool(QStringLiteral("xmllint")), {QStringLiteral("--noout"), Path(Name)});
    EXPECT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    EXPECT_TRUE(FileBytes(Path(Name)).contains(QString::number(Grand, 'g', 15).toLatin1()));
  }
  {
    // Simple HTML: "N/A" in both summaries' cells of each year and region without lines.
    TBrowserCatcher Browser;
    Driver->FileName = Path("prosty.htm");
    Export(u"Prosty raport HTML"_qs);
    EXPECT_EQ(Browser.Files, QStringList{Path("prosty.htm")});
    const auto R = RunProgram(Python, {ReaderScript(QStringLiteral("html_grid.py")), Path("prosty.htm"),
                                       QStringLiteral("windows-1250")});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    std::set<QString> Years, Regions;
    for (const auto &[Key, Cents] : Sums)
      if (Key.first != u"Total" && Key.second != u"Total") {
        Years.insert(Key.first);
        Regions.insert(Key.second);
      }
    int Missing = 0;
    for (const QString &Y : Years)
      for (const QString &Region : Regions)
        Missing += !Sums.count({Y, Region});
    ASSERT_GT(Missing, 0) << "the few demo lines should leave a region without orders in some year";
    int Absent = 0;
    bool GrandShown = false;
    for (const QJsonValue &Row : JsonOf(R.Out)[u"grid"].toArray())
      for (const QJsonValue &Cell : Row.toArray()) {
        Absent += Cell.toString() == u"N/A";
        // As the statement's "#,##0.00" shows it, thousands grouped.
        GrandShown = GrandShown || (Cell.toString().size() > 3 && ShowsAmount(Cell.toString(), Grand));
      }
    EXPECT_EQ(Absent, 2 * Missing);
    EXPECT_TRUE(GrandShown);
  }
  Driver->FileName = Path("siatka.pdf");
  Export(u"Do pliku PDF"_qs);
  {
    const auto R = RunProgram(Tool(QStringLiteral("qpdf")), {QStringLiteral("--check"), Path("siatka.pdf")});
    EXPECT_EQ(R.ExitCode, 0) << R.Out.toStdString() << R.Err.toStdString();
    EXPECT_TRUE(ShowsAmount(PdfText(Path("siatka.pdf")), Grand));
  }
  Driver->Printer = [&](QPrinter &P) {
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Path("wydruk.pdf"));
  };
  Export(u"Bezpośrednio na drukarkę"_qs);
  EXPECT_EQ(Driver->PrintDialogs, 1);
  EXPECT_TRUE(ShowsAmount(PdfText(Path("wydruk.pdf")), Grand));
  QStringList Texts;
  for (const TModalBox &Box : Driver->Boxes)
    Texts << Box.Text;
  EXPECT_EQ(Texts, QStringList({u"Export completed!"_qs, u"Export completed!"_qs, u"Export completed!"_qs,
                                u"Export completed!"_qs, u"Print completed!"_qs}));
  const QString Office = Tool(QStringLiteral("soffice"));
  if (!Office.isEmpty()) {
    // RTF and the metafile (shown in the preview) read by LibreOffice in one run.
    Driver->FileName = Path("siatka.rtf");
    Export(u"Do pliku RTF"_qs);
    Driver->FileName = Path("obraz.wmf");
    WhenModal<TfmPreview>([](TfmPreview &Preview) { Preview.acExit->trigger(); });
    Export(u"Do pliku WMF"_qs);
    const QString Out = Path("office");
    QDir().mkpath(Out);
    ASSERT_EQ(OfficeConvert(Office, Folder, QStringLiteral("pdf"), Out, {Path("siatka.rtf"), Path("obraz.wmf")}),
              QString());
    EXPECT_TRUE(ShowsAmount(PdfText(Out + u"/siatka.pdf"_qs), Grand));
    // The picture's top left corner: the first year over its first region.
    const QString Picture = PdfText(Out + u"/obraz.pdf"_qs);
    EXPECT_TRUE(Picture.contains(Sums.begin()->first.first)) << Picture.toStdString();
  }

  // Each export proposed a name of its own format, never the file of the export before
  // (issue 73, item 9).
  int Proposed = 0;
  for (const TFileDialogRequest &R : Driver->FileDialogs)
    if (R.Title == u"Export to ..."_qs && !R.FileName.isEmpty()) {
      ++Proposed;
      EXPECT_EQ(QFileInfo(R.FileName).suffix().toLower(), R.DefaultExt.toLower()) << R.FileName.toStdString();
    }
  EXPECT_GE(Proposed, 4);

  // The chart page: one series per column of the grid that is no total, named by its
  // summary, function and member.
  Main->JvTabBar1->setCurrentIndex(1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Frame()->PC->ActivePage(), Frame()->TS_Chart);
  {
    QStringList Series, Columns;
    for (int I = 0; I < Frame()->xChart->SeriesCount(); ++I)
      Series << Frame()->xChart->Series(I)->Title();
    TGridInfo *View = Grid()->GridInfo();
    for (int C = 0; C < int(View->DataColumns().size()); ++C) {
      const TLabelNode *Node = View->GetColumnNode(C);
      int Summary = -1;
      TFunction Function;
      TSubFunction Sub;
      View->GetColumnSummary(C, Summary, Function, Sub);
      if (Node && !Node->IsTotal())
        Columns << QStringLiteral("%1 (%2) - %3")
                       .arg(View->SummarySettings()->Items(Summary)->DisplayName(),
                            Grid()->FunctionDefs()->Items(Function)->DisplayName(), Node->GetCaption());
    }
    Series.sort();
    Columns.sort();
    EXPECT_EQ(Series, Columns);
    EXPECT_EQ(Series.size(), 6) << "two summaries of three regions";
  }
  Main->JvTabBar1->setCurrentIndex(0);
  QCoreApplication::sendPostedEvents();

  // The cell monitor follows the mouse over two cells.
  Main->Action_GridHelper->Execute();
  TfmGridHelper *Monitor = Main->CellForms().Monitor;
  ASSERT_TRUE(Monitor->isVisible());
  {
    const QString Year = FirstYear;
    QStringList Previous;
    for (const QString &Region : {FirstRegion, u"Total"_qs}) {
      SCOPED_TRACE(Region.toStdString());
      const auto [Row, Col] = Cell(Year, Region);
      ASSERT_GE(Col, 0);
      const QPoint At = DataCellCentre(Grid(), Col, Row);
      QCursor::setPos(Grid()->InternalGrid()->mapToGlobal(At));
      QMouseEvent Move = GuiTest::MouseEvent(QEvent::MouseMove, Grid()->InternalGrid(), At, Qt::NoButton, Qt::NoButton,
                                             Qt::NoModifier);
      QApplication::sendEvent(Grid()->InternalGrid(), &Move);
      const QStringList Lines = Monitor->Lines();
      EXPECT_EQ(Lines, CellMonitorLines(*Grid(), Row, Col));
      ASSERT_FALSE(Lines.isEmpty());
      ASSERT_TRUE(Lines.last().startsWith(u"Wartość: "_qs)) << Lines.last().toStdString();
      // The server's sum as the cell shows it: its format, no double's noise (issue 73, item 5).
      EXPECT_TRUE(ShowsAmount(Lines.last(), double(Sums.at({Year, Region})) / 100)) << Lines.last().toStdString();
      EXPECT_EQ(Lines.last().mid(9), DataCellText(Grid(), Col, Row));
      EXPECT_NE(Lines, Previous);
      Previous = Lines;
    }
  }

  // An inactive cube: its saves, exports and print do nothing; a cube file loads,
  // after a wrong password was refused.
  const QString CubeFile = Path("kostka.vr");
  Driver->FileName = CubeFile;
  Main->Action_SaveCubeDataToFile->Execute();
  ASSERT_GT(QFileInfo(CubeFile).size(), 0);
  Main->Action_CloseCube->Execute();
  ASSERT_FALSE(Frame()->Vorantis1->Active());
  Driver->Boxes.clear();
  Driver->FileDialogs.clear();
  const int Printed = Driver->PrintDialogs;
  const QStringList Before = QDir(Folder.path()).entryList(QDir::Files, QDir::Name);
  TActionList::UpdateAllActionLists();
  // Disabled, so a user does not choose what would do nothing (issue 73, item 8); the
  // loads stay.
  for (TAction *A : {Main->Action_LoadCubeDataFromFile, Main->Action_LoadGridDataFromFile,
                     Main->Action_LoadGridStateFromFile})
    EXPECT_TRUE(A->Enabled()) << A->objectName().toStdString();
  for (TAction *A : {Main->Action_SaveCubeDataToFile, Main->Action_SaveGridDataToFile, Main->Action_SaveGridStateToFile,
                     Main->Action_ExportToMSExcelFile, Main->Action_ExportToMSExcelFileUsingOLE,
                     Main->Action_ExportToSimpleHTMLReport, Main->Action_ExportToAdvancedHTMLReport,
                     Main->Action_ExportToXMLForMSOffice, Main->Action_ExportToXMLForAnalysis, Main->Action_ExportToRTF,
                     Main->Action_ExportToMetaFile, Main->Action_ExportToPDF, Main->Action_ExportToDirectPrintCanvas,
                     Main->Action_CloseCube}) {
    SCOPED_TRACE(A->objectName().toStdString());
    EXPECT_FALSE(A->Enabled());
    A->Execute();
    EXPECT_TRUE(Driver->FileDialogs.empty());
    EXPECT_TRUE(Driver->Boxes.empty());
    EXPECT_EQ(Driver->PrintDialogs, Printed);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files, QDir::Name), Before);
  }
  for (const auto &[Typed, Loads] : {std::pair{u"ZAMEK"_qs, false}, {u"zamek"_qs, true}}) {
    SCOPED_TRACE(Typed.toStdString());
    Driver->Boxes.clear();
    WhenModal<QInputDialog>([Typed = Typed](QInputDialog &D) {
      D.setTextValue(Typed);
      D.accept();
    });
    Main->Action_LoadCubeDataFromFile->Execute();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Frame()->Vorantis1->Active(), Loads);
    ASSERT_EQ(Driver->Boxes.size(), Loads ? 0u : 1u);
    if (!Loads) {
      EXPECT_EQ(Driver->Boxes[0].Text, u"Niepoprawne hasło!"_qs);
    }
  }
  EXPECT_EQ(CompareWithServer(Sums), 16);
  // The loaded cube kept no order lines: a double click on a cell says so (issue 73,
  // item 8).
  Driver->Boxes.clear();
  GuiTest::DoubleClick(Grid()->InternalGrid(), DataCellCentre(Grid(), 0, 0));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_TRUE(Driver->Boxes[0].Text.contains(NoSourceRowsText)) << Driver->Boxes[0].Text.toStdString();
}

// "Pokaż diagram dystrybucji" with "Wykres podręczny" ticked: the chart shows the cell
// asked for last (the lines the server counts for it), opens inside the screen beside a
// cell at its right edge, and goes when another statement's cube replaces its own
// (issue 73, item 4).
TEST_F(ProgramSteps, TheDistributionChartShowsTheCellAskedForLastInsideTheScreenAndGoesWithItsCube) {
  Start();
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  ASSERT_EQ(Customers()->Group(), dgRow);
  ASSERT_EQ(Years()->Group(), dgCol);
  const QRect Area = Main->screen()->availableGeometry();
  Driver->Script = [](TForm &Form) {
    auto *Settings = qobject_cast<TSettingsFRM *>(&Form);
    ASSERT_TRUE(Settings);
    GuiTest::Click(Settings->cbChartVisible, Settings->cbChartVisible->rect().center());
    GuiTest::Click(Settings->btnOK, Settings->btnOK->rect().center());
  };
  Main->Action_Settings->Execute();
  ASSERT_TRUE(Frame()->CellTools()->ChartFollowsMouse());
  TChartFRM *Chart = Main->CellForms().Chart;
  TInternalGrid *Inner = Grid()->InternalGrid();
  const auto AskChart = [&](int Row, int Col) {
    const auto Old = TPopupMenu::SetPopupHook([&](TPopupMenu &M, QPoint) {
      for (int I = 0; I < M.Items()->Count(); ++I)
        if (M.Items()->Items(I)->Caption() == u"Pokaż diagram dystrybucji"_qs)
          M.Items()->Items(I)->Click();
    });
    const TScopeExit Restore([&] { TPopupMenu::SetPopupHook(Old); });
    GuiTest::Click(Inner, DataCellCentre(Grid(), Col, Row), Qt::RightButton);
    QCoreApplication::processEvents();
  };
  const auto Charted = [&] {
    int Lines = 0;
    for (int K = 0; K < Chart->Series1->Count(); ++K)
      Lines += int(Chart->Series1->Value(K));
    return Lines;
  };
  // Two cells of the first region, a year's and the total's (in the last column), whose
  // lines the server counts.
  const TSums Counts = RollupSums(Frame()->SQLConnection1, ByYearAndRegion.arg(QStringLiteral("COUNT(p.kwota)")));
  TGridInfo *View = Grid()->GridInfo();
  int Row = -1;
  for (int R = 0; R < View->DataRowCount() && Row < 0; ++R)
    if (const TLabelNode *N = View->GetRowNode(R); N && !N->IsTotal())
      Row = R;
  ASSERT_GE(Row, 0);
  const QString Region = View->GetRowNode(Row)->GetCaption();
  int YearCol = -1, TotalCol = -1;
  for (int C = 0; C < int(View->DataColumns().size()); ++C)
    if (IsAmount(C)) {
      const TLabelNode *N = View->GetColumnNode(C);
      if (N && N->IsTotal())
        TotalCol = C;
      else if (N && YearCol < 0 && Counts.count({N->GetCaption(), Region}))
        YearCol = C;
    }
  ASSERT_GE(YearCol, 0);
  ASSERT_GE(TotalCol, 0);
  const int YearLines = int(Counts.at({View->GetColumnNode(YearCol)->GetCaption(), Region}));
  const int AllLines = int(Counts.at({u"Total"_qs, Region}));
  ASSERT_NE(YearLines, AllLines);

  // The total's cell first, the window moved so that the cell is 40 pixels from the
  // screen's right edge.
  const QPoint InWindow = Inner->mapTo(Main.get(), DataCellCentre(Grid(), TotalCol, Row));
  Main->move(Area.right() - 40 - InWindow.x(), Area.top());
  QCoreApplication::processEvents();
  const QPoint At = Inner->mapToGlobal(DataCellCentre(Grid(), TotalCol, Row));
  ASSERT_GT(At.x() + Chart->width(), Area.right() + 1) << "the cell should be near the screen's right edge";
  AskChart(Row, TotalCol);
  ASSERT_TRUE(Chart->isVisible());
  EXPECT_EQ(Charted(), AllLines);
  EXPECT_TRUE(Area.contains(Chart->frameGeometry())) << Chart->frameGeometry().x() << " " << Area.right();
  // Then a year's cell, while the chart is shown.
  AskChart(Row, YearCol);
  ASSERT_TRUE(Chart->isVisible());
  EXPECT_EQ(Charted(), YearLines);

  // Another statement opened: its cube replaces the chart's.
  const QString Other = Folder.filePath(u"inny.sqb"_qs);
  ASSERT_TRUE(QFile::copy(Statement, Other));
  Driver->Script = nullptr;
  Driver->FileName = Other;
  Main->ActionOpenSQB->Execute();
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  EXPECT_TRUE(Chart->isHidden());
  EXPECT_EQ(Chart->Series1->Count(), 0);
}

// The second server killed while the print export runs and while a refresh reads the
// statement's rows: the export finishes from the cube in memory, each failed refresh
// is shown naming the lost server, and once the server is back a refresh brings the
// cube again.
TEST_F(ProgramSteps, OwnServerKilledDuringAnExportAndARefreshIsNamedAndTheProgramGoesOn) {
  REQUIRE_OWN_TEST_SERVER();
  const TMariaDbServer &Server = TTestServer::Own();
  OwnDatabase = QStringLiteral("kt_awaria_%1").arg(getpid());
  FillDemoDatabase(OwnDatabase, Lines, Server.Socket);
  TComponent Owner;
  const auto Admin = [&] {
    TMySQLConnection *C = Server.NewConnection(&Owner);
    // Not the program's login dialog: the test's own connection asks nothing.
    C->LoginPrompt = false;
    C->Open();
    C->ExecSQL(QStringLiteral("USE %1").arg(OwnDatabase));
    return C;
  };
  // The order lines behind a view that waits as long as the one row of "czekaj" says.
  TMySQLConnection *Own = Admin();
  Own->ExecSQL(QStringLiteral("RENAME TABLE pozycje TO pozycje_dane"));
  Own->ExecSQL(QStringLiteral("CREATE TABLE czekaj (s DOUBLE NOT NULL)"));
  Own->ExecSQL(QStringLiteral("INSERT INTO czekaj VALUES (0)"));
  Own->ExecSQL(QStringLiteral(
      "CREATE VIEW pozycje AS SELECT * FROM pozycje_dane WHERE (SELECT SLEEP(s) FROM czekaj) = 0"));
  const TSums Sums = RollupSums(Own, ByYearAndRegion.arg(Cents));
  const double Grand = double(Sums.at({u"Total"_qs, u"Total"_qs})) / 100;
  bool Down = false;
  const TScopeExit Cleanup([&] {
    if (Down)
      Server.Start();
    TComponent Last;
    TMySQLConnection *C = Server.NewConnection(&Last);
    C->LoginPrompt = false;
    C->Open();
    C->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(OwnDatabase));
  });
  ASSERT_NO_FATAL_FAILURE(WriteConnections());
  StartOptions.Connection = QStringLiteral("awaria");
  Start();
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  double Total = 0;
  ASSERT_TRUE(GrandTotal(Grid(), Total));
  EXPECT_NEAR(Total, Grand, 0.005);

  // Killed while the print runs: the page holds the cube's sums.
  const QString Printed = Folder.filePath(u"wydruk.pdf"_qs);
  Driver->Printer = [&](QPrinter &P) {
    KILL_SERVER(Server);
    Down = true;
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Printed);
  };
  Export(u"Bezpośrednio na drukarkę"_qs);
  ASSERT_TRUE(Down);
  EXPECT_TRUE(ShowsAmount(PdfText(Printed), Grand));
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"Print completed!"_qs);

  // A refresh with the server back reads the rows again at once (the dropped session
  // connects anew).
  const auto Refresh = [&] {
    Driver->Boxes.clear();
    Main->Action_UpdateFactTable->Execute();
    QCoreApplication::sendPostedEvents();
    QStringList Texts;
    for (const TModalBox &Box : Driver->Boxes)
      Texts << Box.Text;
    return Texts;
  };
  const auto ExpectLossNamed = [&](const QStringList &Texts) {
    ASSERT_EQ(Texts.size(), 1) << Texts.join(u" | "_qs).toStdString();
    EXPECT_TRUE(Texts[0].contains(u"\"awaria\""_qs) && Texts[0].contains(Server.Socket)) << Texts[0].toStdString();
    EXPECT_FALSE(Frame()->Vorantis1->Active());
  };
  START_SERVER(Server);
  Down = false;
  EXPECT_EQ(Refresh(), QStringList());
  ASSERT_TRUE(Frame()->Vorantis1->Active());

  // Killed while the refresh waits for the rows.
  Admin()->ExecSQL(QStringLiteral("UPDATE czekaj SET s = 3"));
  std::thread Killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    KILL_SERVER(Server);
    Down = true;
  });
  const QStringList During = Refresh();
  Killer.join();
  ASSERT_TRUE(Down);
  ExpectLossNamed(During);
  START_SERVER(Server);
  Down = false;
  Admin()->ExecSQL(QStringLiteral("UPDATE czekaj SET s = 0"));
  // The program goes on: the next refresh brings the cube with the server's sums.
  EXPECT_EQ(Refresh(), QStringList());
  ASSERT_TRUE(Frame()->Vorantis1->Active());
  ASSERT_TRUE(GrandTotal(Grid(), Total));
  EXPECT_NEAR(Total, Grand, 0.005);
}

} // namespace

