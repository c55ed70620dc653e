// The list grid's search modes: the mode rules, the three actions and their menu, and
// what typed characters do in each mode.

#include "GridListTestSupport.h"

#include "framework/controls/JmSearch.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/gui/Action.h"
#include "platform/gui/PopupMenu.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace {

class GridSearch : public GridListFixture {
protected:
  TGridSearch *S() const { return List->Search(); }
};

TEST_F(GridSearch, ConstructionAndActions) {
  MakeClient(3);
  MakeList();
  EXPECT_EQ(S()->SearchMode(), gsmdFind);
  EXPECT_EQ(S()->VisibleMask(), 7);
  EXPECT_EQ(S()->EnabledMask(), 3);
  EXPECT_TRUE(S()->FieldAsKey());
  EXPECT_FALSE(S()->Box()->isVisible());
  EXPECT_EQ(S()->ModeMenu(), nullptr);
  struct TCase {
    TGridSearchMode Mode;
    const char *Name;
    const char *Caption;
    bool Visible, Enabled, Checked;
  };
  // The similar action: hidden without a similar key field, disabled by the mask.
  const TCase Cases[] = {
      {gsmdDX, "ActionGridSearchMode1", "&1 Szukanie inkrementalne", true, true, false},
      {gsmdFind, "ActionGridSearchMode0", "&2 Szukanie klasyczne", true, true, true},
      {gsmdDXSearch, "ActionGridSearchMode2", "&3 Szukanie zaawansowane - similarne", false, false, false},
  };
  for (int I = 0; I < 3; ++I) {
    const TCase &C = Cases[I];
    SCOPED_TRACE(C.Name);
    TAction *A = S()->ModeAction(I);
    EXPECT_EQ(A, S()->ActionOfMode(C.Mode));
    EXPECT_EQ(A->objectName(), QString::fromLatin1(C.Name));
    EXPECT_EQ(A->Caption(), QString::fromUtf8(C.Caption));
    EXPECT_TRUE(A->isCheckable());
    EXPECT_EQ(A->Visible(), C.Visible);
    EXPECT_EQ(A->Enabled(), C.Enabled);
    EXPECT_EQ(A->Checked(), C.Checked);
  }
}

TEST_F(GridSearch, ModeRules) {
  MakeClient(3);
  MakeList();
  struct TCase {
    const char *Name;
    std::function<void()> Setup;
    TGridSearchMode Asked, Got;
  };
  const TCase Cases[] = {
      {"similar without a key falls back", [] {}, gsmdDXSearch, gsmdDX},
      {"classic", [] {}, gsmdFind, gsmdFind},
      {"similar with a key", [this] { S()->Box()->Params()->SimilarKeyField = QStringLiteral("ID"); }, gsmdDXSearch,
       gsmdDXSearch},
      {"similar hidden by the mask falls back", [this] { S()->SetVisibleMask(3); }, gsmdDXSearch, gsmdDX},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Setup();
    S()->SetSearchMode(C.Asked);
    EXPECT_EQ(S()->SearchMode(), C.Got);
    // Only the current mode's action is checked (one group).
    for (int I = 0; I < 3; ++I)
      EXPECT_EQ(S()->ModeAction(I)->Checked(), S()->ModeAction(I) == S()->ActionOfMode(C.Got)) << I;
  }
  // With the key and the mask the similar action shows; the enabled mask decides.
  S()->SetVisibleMask(7);
  S()->UpdateActions();
  EXPECT_TRUE(S()->ActionOfMode(gsmdDXSearch)->Visible());
  EXPECT_FALSE(S()->ActionOfMode(gsmdDXSearch)->Enabled());
  S()->SetEnabledMask(7);
  S()->UpdateActions();
  EXPECT_TRUE(S()->ActionOfMode(gsmdDXSearch)->Enabled());
  S()->SetEnabledMask(0);
  S()->SetVisibleMask(0);
  S()->UpdateActions();
  for (int I = 0; I < 3; ++I) {
    EXPECT_FALSE(S()->ModeAction(I)->Visible());
    EXPECT_FALSE(S()->ModeAction(I)->Enabled());
  }
}

TEST_F(GridSearch, TriggeredActionAndMenuChooseTheMode) {
  MakeClient(3);
  MakeList();
  S()->ActionOfMode(gsmdDX)->trigger();
  EXPECT_EQ(S()->SearchMode(), gsmdDX);
  EXPECT_TRUE(S()->ActionOfMode(gsmdDX)->Checked());
  EXPECT_FALSE(S()->ActionOfMode(gsmdFind)->Checked());
  // The menu's second item: classic.
  TPopupMenu::SetPopupHook([](TPopupMenu &Menu, QPoint) {
    EXPECT_TRUE(Menu.Items()->Items(0)->Checked());
    EXPECT_FALSE(Menu.Items()->Items(2)->Visible());
    Menu.Items()->Items(1)->Click();
  });
  auto Unhook = qScopeGuard([] { TPopupMenu::SetPopupHook(nullptr); });
  GuiTest::PressKey(List, Qt::Key_F3, Qt::AltModifier);
  EXPECT_EQ(S()->SearchMode(), gsmdFind);
  EXPECT_TRUE(S()->ActionOfMode(gsmdFind)->Checked());
}

TEST_F(GridSearch, IncrementalBoxNeedsASortOrListFields) {
  auto Gui = std::make_shared<TRecordingDbGuiSupport>();
  TServiceScope<IDbGuiSupport> Scope(DbGuiSupport, Gui);
  MakeClient(5);
  // The grid sits inside its window, away from the corner.
  List = new TGridList(&Window);
  Grid = List;
  List->setGeometry(20, 30, 300, 200);
  List->SetDataSource(Source);
  List->SetOptions(List->Options() & ~TDBGridOptions(dgEditing));
  Window.resize(400, 300);
  ShowActive(Window);
  List->SetFocus();
  QApplication::processEvents();
  S()->SetFieldName(QStringLiteral("NAME"));
  S()->SetSearchMode(gsmdDX);
  // Unsorted, no list fields: no box.
  GuiTest::PressKey(List, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_FALSE(S()->Box()->isVisible());
  EXPECT_EQ(S()->TopPanel(), nullptr);
  EXPECT_TRUE(Gui->Searches.empty());
  // Sorted by NAME: the box lists by it, over the grid's top, as wide, with the letter.
  List->SortAgent()->SetDataSet(Client);
  List->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  GuiTest::PressKey(List, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
  QApplication::processEvents();
  ASSERT_TRUE(S()->Box()->isVisible());
  EXPECT_EQ(S()->Box()->parentWidget(), &Window);
  EXPECT_EQ(S()->Box()->geometry().topLeft(), QPoint(20, 30));
  EXPECT_EQ(S()->Box()->width(), 300);
  EXPECT_EQ(S()->Box()->ListFieldNames(), QStringLiteral("NAME"));
  EXPECT_EQ(S()->Box()->ListDataSet(), Client);
  // The letter, completed to the first name by the sort ("N010" of 37, 74, 10, 47, 84).
  EXPECT_EQ(S()->Box()->InnerEdit()->text().toUpper(), QStringLiteral("N010"));
  EXPECT_TRUE(S()->Box()->InnerEdit()->text().startsWith(u'n'));
  // The top panel is made once, hidden, in the grid.
  QWidget *Panel = S()->TopPanel();
  ASSERT_NE(Panel, nullptr);
  EXPECT_EQ(Panel->parentWidget(), List);
  EXPECT_FALSE(Panel->isVisible());
  List->SetFocus();
  QApplication::processEvents();
  EXPECT_FALSE(S()->Box()->isVisible());
  GuiTest::PressKey(List, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
  EXPECT_EQ(S()->TopPanel(), Panel);
  EXPECT_TRUE(Gui->Searches.empty());
}

// After an incremental search the box stays bound to the grid's data set, shown or
// hidden: walking that data set ends after its records and leaves it at its end.
TEST_F(GridSearch, TheDataSetStillWalksAfterAnIncrementalSearch) {
  MakeClient(5);
  MakeList();
  List->SetOptions(List->Options() & ~TDBGridOptions(dgEditing));
  List->SortAgent()->SetDataSet(Client);
  List->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  S()->SetFieldName(QStringLiteral("NAME"));
  S()->SetSearchMode(gsmdDX);
  GuiTest::PressKey(List, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
  ASSERT_EQ(S()->Box()->ListDataSet(), Client);
  for (const bool Shown : {true, false}) {
    SCOPED_TRACE(Shown ? "box shown" : "box hidden");
    if (!Shown) {
      List->SetFocus();
      QApplication::processEvents();
    }
    ASSERT_EQ(S()->Box()->isVisible(), Shown);
    int Steps = 0;
    for (Client->First(); !Client->Eof() && Steps < 50; Client->Next())
      ++Steps;
    EXPECT_EQ(Steps, 5);
    EXPECT_TRUE(Client->Eof());
    EXPECT_EQ(Client->RecNo(), 5);
  }
}

} // namespace

namespace {

// The incremental box lives in the grid's parent; freeing that parent frees the box
// before the grid's search, which must not free it again.
TEST_F(GridSearch, ParentFreedWithTheBoxShown) {
  MakeClient(5);
  auto *Host = new QWidget(&Window);
  Host->setGeometry(0, 0, 300, 200);
  auto *Inner = new TGridList(Host);
  Inner->setGeometry(10, 10, 280, 180);
  Inner->SetDataSource(Source);
  Inner->SetOptions(Inner->Options() & ~TDBGridOptions(dgEditing));
  ShowActive(Window);
  Inner->SetFocus();
  Inner->SortAgent()->SetDataSet(Client);
  Inner->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  Inner->Search()->SetFieldName(QStringLiteral("NAME"));
  Inner->Search()->SetSearchMode(gsmdDX);
  GuiTest::PressKey(Inner, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
  ASSERT_TRUE(Inner->Search()->Box()->isVisible());
  ASSERT_EQ(Inner->Search()->Box()->parentWidget(), Host);
  delete Host;
  QApplication::processEvents();
}

} // namespace
