// The data-set GUI services in the whole program on the test server: the start installs
// them after the other user-interface services; the busy cursor shows while the demo
// statement opens and is the default again afterwards; on the frame's table page the
// list grid's typed search opens the find dialog through the services over the
// statement's rows, as many as the server counts, and the search there lands on the row
// the server holds first: in the current column, or in the column whose title was clicked.

#include "app/ProgramTestSupport.h"

#include "app/FR_VRGrid.h"
#include "framework/controls/E_DBFind.h"
#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/ui/JDBFormUtils.h"
#include "platform/data/DBScreen.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/gui/Button.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/Scope.h"

#include <QCursor>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

using namespace GuiTest;

namespace {

// The shape the screen shows: the override cursor's, none without one.
std::optional<Qt::CursorShape> ScreenShape() {
  const QCursor *C = QApplication::overrideCursor();
  return C ? std::optional(C->shape()) : std::nullopt;
}

class ProgramGuiServices : public WholeProgramFixture {
protected:
  // The demo statement opened; the frame's table page shown with its list grid over the
  // statement's query through Source (the frame leaves the grid without data). The grid
  // keeps the data grid's editing default, so it is switched to browsing for a typed key
  // to search.
  TGridList *OpenTablePage(TDataSource &Source) {
    TFRVRGrid *Frame = Main->Frame();
    TMySQLQuery *Query = Frame->Servant()->Query();
    if (!Query || !Query->Active())
      return nullptr;
    Source.SetDataSet(Query);
    Frame->PC->SetActivePage(Frame->TS_Table);
    TGridList *Grid = Frame->GridList1;
    Grid->SetDataSource(&Source);
    QApplication::setActiveWindow(Main.get());
    Grid->setFocus();
    QCoreApplication::processEvents();
    Grid->SetOptions((Grid->Options() | dgRowSelect) & ~DBGridEHEnums::TDBGridOptions(dgEditing));
    return Grid;
  }

  // The searches the services' search asks of the find dialog, on their way to it.
  struct TFindCall {
    TDataSet *DataSet;
    QString FieldName;
    QString Text;
  };
  void RecordFinds() {
    Real = DbGuiDialogs().ShowFindDialog;
    ASSERT_TRUE(Real);
    DbGuiDialogs().ShowFindDialog = [this](TDataSet *DataSet, const QString &FieldName, const QString &Text, int Top,
                                           int Left, bool Compact) {
      Finds.push_back({DataSet, FieldName, Text});
      return Real(DataSet, FieldName, Text, Top, Left, Compact);
    };
  }
  void TearDown() override {
    if (Real)
      DbGuiDialogs().ShowFindDialog = Real;
    WholeProgramFixture::TearDown();
  }

  std::vector<TFindCall> Finds;
  TDbGuiDialogs::TFind Real;
};

} // namespace

TEST_F(ProgramGuiServices, InstalledAtTheStartServeTheTablePage) {
  Start();
  TFRVRGrid *Frame = Main->Frame();

  // "JDBFormUtils" ran, after every entry of the user-interface services.
  const auto &Units = StartupUnits();
  const auto Slot = std::find_if(Units.begin(), Units.end(), [](const TStartupUnit &U) { return U.Name == u"UIServices"_qs; });
  ASSERT_NE(Slot, Units.end());
  QStringList Names;
  for (const TStartupEntry &E : Slot->Entries) {
    Names << E.Name;
    EXPECT_TRUE(E.Initialized) << E.Name.toStdString();
  }
  const qsizetype Services = Names.indexOf(u"JDBFormUtils"_qs);
  for (const QString &Before : {u"JFormUtils"_qs, u"F_ProgressWizard"_qs, u"FolderHistory"_qs, u"JProfile"_qs,
                                u"FR_Filters"_qs, u"JColor"_qs, u"E_Upodobania"_qs, u"JDBReportModule"_qs}) {
    const qsizetype At = Names.indexOf(Before);
    EXPECT_TRUE(At >= 0 && At < Services) << Before.toStdString() << " in " << Names.join(u", "_qs).toStdString();
  }
  EXPECT_NE(dynamic_cast<TDbGuiSupport *>(DbGuiSupport.get()), nullptr);
  ASSERT_NE(DBScreenCursor, nullptr);
  EXPECT_NE(DebugLog, nullptr);

  // The connection's cursor hook, sampled each time the connection calls it: what the
  // screen shows right after.
  std::vector<std::optional<Qt::CursorShape>> Shown;
  const TDBCursorProc Hook = DBCursorProc();
  ASSERT_TRUE(Hook);
  SetDBCursorProc([&](TDBScreenCursor Cursor) {
    Hook(Cursor);
    Shown.push_back(ScreenShape());
  });
  TScopeExit PutBack([&] { SetDBCursorProc(Hook); });
  Driver->FileName = Statement;
  Main->ActionOpenSQB->Execute();
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(Frame->Vorantis1->Active());
  const auto Busy = [](const std::optional<Qt::CursorShape> &S) {
    return S == Qt::WaitCursor || S == Qt::BusyCursor;
  };
  EXPECT_TRUE(std::any_of(Shown.begin(), Shown.end(), Busy)) << Shown.size() << " calls of the hook";
  EXPECT_EQ(ScreenShape(), std::nullopt);
  EXPECT_EQ(DBScreenCursor->GetCursor(), TDBCursorKind::Default);
  EXPECT_EQ(DBBusyCount(), 0);

  // The table page's list grid over the statement's rows.
  TMySQLQuery *Query = Frame->Servant()->Query();
  TDataSource Source;
  TGridList *Grid = OpenTablePage(Source);
  ASSERT_NE(Grid, nullptr);
  TScopeExit Unbind([&] { Grid->SetDataSource(nullptr); });
  ASSERT_TRUE(Grid->isVisible());
  ASSERT_EQ(Grid->Search()->SearchMode(), gsmdFind);

  // A typed key reaches the services' search (recorded on its way to the real find
  // dialog), which opens over the statement's rows.
  ASSERT_NO_FATAL_FAILURE(RecordFinds());
  const std::vector<TFindCall> &Calls = Finds;
  const int Before = Query->RecNo();
  const QString Row = Query->FieldByName(u"kwota"_qs)->AsString();
  TDataSet *Searched = nullptr;
  int Rows = 0;
  WhenModal<TEDBFind>([&](TEDBFind &Find) {
    Searched = Find.DataSource()->DataSet();
    Rows = Searched ? Searched->RecordCount() : 0;
    Key(Find, Qt::Key_Escape);
  });
  PressKey(Grid, Qt::Key_4, Qt::NoModifier, u"4"_qs);
  QCoreApplication::processEvents();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].DataSet, Query);
  EXPECT_EQ(Calls[0].Text, u"4"_qs);
  EXPECT_EQ(Searched, Query);
  // Every row of the statement, as the server counts them; a cancelled search moves nothing.
  const QStringList Count = ServerRows(
      Root, QStringLiteral("SELECT COUNT(*) FROM %1.pozycje p JOIN %1.zamowienia z ON z.id = p.zamowienie").arg(Database));
  ASSERT_EQ(Count.size(), 1);
  EXPECT_EQ(Rows, Count[0].toInt());
  EXPECT_EQ(Query->RecNo(), Before);
  EXPECT_EQ(Query->FieldByName(u"kwota"_qs)->AsString(), Row);
  // The busy cursor is gone once the search is over.
  EXPECT_EQ(ScreenShape(), std::nullopt);
}

// The statement's query has no sort the grid can read or change: the search runs in the
// grid's current column, and after a click on another column's title in that one. Each
// search moves the grid to the first row, in the server's own order of the statement's
// rows, whose value starts with the typed text.
TEST_F(ProgramGuiServices, TablePageSearchLandsOnTheServersFirstMatch) {
  Start();
  Driver->FileName = Statement;
  Main->ActionOpenSQB->Execute();
  QCoreApplication::sendPostedEvents();
  TMySQLQuery *Query = Main->Frame()->Servant()->Query();
  TDataSource Source;
  TGridList *Grid = OpenTablePage(Source);
  ASSERT_NE(Grid, nullptr);
  TScopeExit Unbind([&] { Grid->SetDataSource(nullptr); });
  ASSERT_NO_FATAL_FAILURE(RecordFinds());
  ASSERT_TRUE(Grid->SortAgent()->SortList().isEmpty());

  // The server's rows of the statement, in its order; the field's column in them.
  Root->ExecSQL(QStringLiteral("USE %1").arg(Database));
  const QStringList Rows = ServerRows(Root, Query->SQL());
  ASSERT_EQ(int(Rows.size()), Query->RecordCount());
  const auto ColumnOf = [&](const QString &Field) { return Query->FieldByName(Field)->Index(); };
  const auto GridRow = [&] {
    QStringList Fields;
    for (int I = 0; I < Query->FieldCount(); ++I)
      Fields << Query->Fields()[I]->AsString();
    return Fields.join(u'|');
  };
  // Runs the events of Ms milliseconds.
  const auto Pause = [](int Ms) {
    QEventLoop Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
  };
  // Searches Field for Text (its first character typed on the grid, the rest in the
  // dialog): the grid lands on the server's first row whose value starts with it.
  const auto Search = [&](const QString &Field, const QString &Text) {
    const int Column = ColumnOf(Field);
    int First = -1;
    for (int R = 0; R < Rows.size() && First < 0; ++R)
      if (Rows[R].split(u'|')[Column].startsWith(Text))
        First = R;
    ASSERT_GE(First, 0);
    Query->First();
    const size_t Calls = Finds.size();
    bool Shown = false;
    // The program's modal runner drives the dialog: the user types on, then takes the row.
    Driver->Script = [&](TForm &Form) {
      auto *Dialog = qobject_cast<TEDBFind *>(&Form);
      ASSERT_NE(Dialog, nullptr) << Form.objectName().toStdString();
      TEDBFind &Find = *Dialog;
      Shown = true;
      EXPECT_EQ(Find.SortFieldName(), QString());
      EXPECT_EQ(Find.LocateFieldName(), Field);
      QLineEdit *Edit = Find.SrchEdit()->EditControl();
      ASSERT_NE(Edit, nullptr);
      // The dialog shows the typed character first, then the user types on.
      Pause(50);
      EXPECT_TRUE(Edit->text().startsWith(Text.left(1)));
      Edit->setFocus();
      Type(Find, Text.mid(1));
      // The locate runs a pause after the last key.
      Pause(Find.SrchEdit()->Interval() * 3);
      EXPECT_EQ(Edit->text(), Rows[First].split(u'|')[Column]);
      Click(Find.BtnOK, Find.BtnOK->rect().center());
    };
    TScopeExit Answers([&] { AnswerDialogs(); });
    PressKey(Grid, Qt::Key_0 + (Text[0].unicode() - u'0'), Qt::NoModifier, Text.left(1));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Shown);
    ASSERT_EQ(Finds.size(), Calls + 1);
    EXPECT_EQ(Finds.back().FieldName, Field);
    EXPECT_EQ(Finds.back().Text, Text.left(1));
    EXPECT_EQ(Query->RecNo(), First + 1);
    EXPECT_EQ(GridRow(), Rows[First]);
  };

  // The current column: the first, the customer.
  ASSERT_EQ(Grid->SelectedField(), Query->FieldByName(u"klient"_qs));
  {
    SCOPED_TRACE("klient");
    Search(u"klient"_qs, Rows[Rows.size() * 2 / 3].split(u'|')[ColumnOf(u"klient"_qs)]);
  }
  // A click on the product's title: the search runs there.
  const int Product = ColumnOf(u"produkt"_qs);
  int DataCol = -1;
  for (int I = 0; I < Grid->Columns()->Count(); ++I)
    if (Grid->Columns()->Items(I)->Field() == Query->Fields()[Product])
      DataCol = I;
  ASSERT_GE(DataCol, 0);
  const TRect Title = Grid->CellBounds(Grid->DataToRawColumn(DataCol), 0);
  // The main window active again after the dialog, as the user's click makes it.
  QApplication::setActiveWindow(Main.get());
  Grid->setFocus();
  QCoreApplication::processEvents();
  int TitleClicks = 0;
  Grid->OnTitleClick = [&](TObject *, int, bool) { ++TitleClicks; };
  Click(Grid, QPoint((Title.Left + Title.Right) / 2, (Title.Top + Title.Bottom) / 2));
  Grid->OnTitleClick = nullptr;
  EXPECT_EQ(TitleClicks, 1);
  EXPECT_EQ(Grid->SelectedField(), Query->Fields()[Product]);
  // Still no sort on the query: its rows stand as the server sent them.
  EXPECT_TRUE(Grid->SortAgent()->SortList().isEmpty());
  // The first two digits of the last row's product: the start of several products.
  SCOPED_TRACE("produkt");
  Search(u"produkt"_qs, Rows.back().split(u'|')[Product].left(2));
}
