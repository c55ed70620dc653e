// Popup menus: the QMenu an item tree makes (separators, submenus, check and radio
// marks, clicks reaching the live item only), the test hook in place of the menu
// loop, and the input query driven through its dialog.

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/InputQuery.h"
#include "platform/gui/PopupMenu.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>
#include <memory>

namespace {

class PopupMenuTest : public GuiTest::Fixture {
protected:
  // Every item reports its caption to Clicked when clicked, so the list shows which items were
  // reached and in what order.
  TMenuItem *Add(TMenuItem *Parent, const QString &Caption, bool Checked = false, bool Radio = false) {
    auto *Item = new TMenuItem;
    Item->SetCaption(Caption);
    Item->SetChecked(Checked);
    Item->SetRadioItem(Radio);
    Item->OnClick = [this](TObject *Sender) { Clicked << static_cast<TMenuItem *>(Sender)->Caption(); };
    Parent->Add(Item);
    return Item;
  }
  TPopupMenu Menu;
  QStringList Clicked;
};

TEST_F(PopupMenuTest, MenuShowsTheItemTree) {
  Add(Menu.Items(), "Plain");
  Add(Menu.Items(), "Checked", true);
  Add(Menu.Items(), "Radio", true, true);
  Add(Menu.Items(), "-");
  TMenuItem *Parent = Add(Menu.Items(), "Sub");
  Add(Parent, "Inner", true);

  // The caller owns the built menu. Its actions live as long as it does, so the pointers copied
  // below stay usable even after items are deleted from the tree.
  std::unique_ptr<QMenu> Q(Menu.BuildMenu());
  const QList<QAction *> A = Q->actions();
  ASSERT_EQ(A.size(), 5);
  struct Row {
    const char *Text;
    // Exclusive stands for membership in an action group, which sets a radio item apart from a
    // merely checked one. A caption of "-" turns into a separator with empty text.
    bool Separator, Checked, Exclusive, HasMenu;
  };
  const Row Want[] = {{"Plain", false, false, false, false},
                      {"Checked", false, true, false, false},
                      {"Radio", false, true, true, false},
                      {"", true, false, false, false},
                      {"Sub", false, false, false, true}};
  for (int I = 0; I < 5; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(A[I]->text(), QString::fromLatin1(Want[I].Text));
    EXPECT_EQ(A[I]->isSeparator(), Want[I].Separator);
    EXPECT_EQ(A[I]->isChecked(), Want[I].Checked);
    EXPECT_EQ(A[I]->actionGroup() != nullptr, Want[I].Exclusive);
    EXPECT_EQ(A[I]->menu() != nullptr, Want[I].HasMenu);
  }
  A[1]->trigger();
  A[4]->menu()->actions().at(0)->trigger();
  EXPECT_EQ(Clicked, (QStringList{"Checked", "Inner"}));

  // An item freed while its menu is up is not reached.
  Menu.Items()->Delete(0);
  // The action still exists in the built menu although its item is gone, so the trigger must end
  // without a click: Clicked stays at two entries.
  A[0]->trigger();
  EXPECT_EQ(Menu.Items()->Count(), 4);
  EXPECT_EQ(Clicked.size(), 2);
  Menu.Items()->Clear();
  EXPECT_EQ(Menu.Items()->Count(), 0);
}

TEST_F(PopupMenuTest, HookTakesThePlaceOfTheMenuLoop) {
  Add(Menu.Items(), "One");
  Add(Menu.Items(), "Two");
  QPoint Seen;
  // The hook runs inside Popup in place of the menu, so its effects can be checked as soon as the
  // call returns. Items are counted from zero, hence "Two".
  const auto Old = TPopupMenu::SetPopupHook([&](TPopupMenu &M, QPoint P) {
    Seen = P;
    M.Items()->Items(1)->Click();
  });
  Menu.Popup(30, 40);
  // The hook is static and refers to the local Seen, so the previous one must be put back before
  // this test ends, or a later popup would call into a dead variable.
  TPopupMenu::SetPopupHook(Old);
  EXPECT_EQ(Seen, QPoint(30, 40));
  EXPECT_EQ(Clicked, QStringList{"Two"});
}

TEST_F(PopupMenuTest, InputQueryReturnsTheTextOnlyWhenConfirmed) {
  for (const bool Accept : {true, false}) {
    SCOPED_TRACE(Accept);
    // Queued before the query opens, since WideInputQuery blocks until the dialog closes; the
    // timer fires in the dialog's loop.
    QTimer::singleShot(0, [Accept] {
      auto *D = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      ASSERT_TRUE(D);
      EXPECT_EQ(D->windowTitle(), "Caption");
      EXPECT_EQ(D->labelText(), "Prompt");
      EXPECT_EQ(D->textValue(), "start");
      // The text is edited on both passes, so the rejected one shows that an edit is dropped and
      // Value keeps "start".
      D->setTextValue(QStringLiteral("zażółć"));
      Accept ? D->accept() : D->reject();
    });
    QString Value = QStringLiteral("start");
    EXPECT_EQ(WideInputQuery("Caption", "Prompt", Value), Accept);
    EXPECT_EQ(Value, Accept ? QStringLiteral("zażółć") : QStringLiteral("start"));
  }
}

} // namespace
