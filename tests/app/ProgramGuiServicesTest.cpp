// The data-set GUI services in the whole program on the test server: the start installs
// them after the other user-interface services; the busy cursor shows while the demo
// statement opens and is the default again afterwards; on the frame's table page the
// list grid's typed search opens the find dialog through the services over the
// statement's rows, as many as the server counts.

#include "app/ProgramTestSupport.h"

#include "app/FR_VRGrid.h"
#include "framework/controls/E_DBFind.h"
#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBIntf.h"
#include "framework/ui/JDBFormUtils.h"
#include "platform/data/DBScreen.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/Scope.h"

#include <QCursor>
#include <QLineEdit>
#include <algorithm>
#include <optional>

using namespace GuiTest;

namespace {

// The shape the screen shows: the override cursor's, none without one.
std::optional<Qt::CursorShape> ScreenShape() {
  const QCursor *C = QApplication::overrideCursor();
  return C ? std::optional(C->shape()) : std::nullopt;
}

class ProgramGuiServices : public WholeProgramFixture {};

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
  ASSERT_NE(Query, nullptr);
  ASSERT_TRUE(Query->Active());
  TDataSource Source;
  Source.SetDataSet(Query);
  Frame->PC->SetActivePage(Frame->TS_Table);
  TGridList *Grid = Frame->GridList1;
  Grid->SetDataSource(&Source);
  TScopeExit Unbind([&] { Grid->SetDataSource(nullptr); });
  QApplication::setActiveWindow(Main.get());
  Grid->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Grid->isVisible());
  ASSERT_EQ(Grid->Search()->SearchMode(), gsmdFind);

  // Browsing, not editing: a typed key then searches. It reaches the services' search
  // (recorded on its way to the real find dialog), which opens over the statement's rows.
  Grid->SetOptions((Grid->Options() | dgRowSelect) & ~DBGridEHEnums::TDBGridOptions(dgEditing));
  struct TCall {
    TDataSet *DataSet;
    QString Text;
  };
  std::vector<TCall> Calls;
  const TDbGuiDialogs::TFind Real = DbGuiDialogs().ShowFindDialog;
  ASSERT_TRUE(Real);
  DbGuiDialogs().ShowFindDialog = [&](TDataSet *DataSet, const QString &FieldName, const QString &Text, int Top,
                                      int Left, bool Compact) {
    Calls.push_back({DataSet, Text});
    return Real(DataSet, FieldName, Text, Top, Left, Compact);
  };
  TScopeExit RealBack([&] { DbGuiDialogs().ShowFindDialog = Real; });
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
