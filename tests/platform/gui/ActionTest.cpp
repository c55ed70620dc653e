// The action dispatch (handler first, else the focused widget and its parents, then the
// form's other visible widgets), the update pass of the action lists in a real event
// loop, and "short|long" hints.

#include "platform/gui/GuiTestSupport.h"

#include "platform/gui/Action.h"
#include "platform/gui/ActionList.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

namespace {

// Takes the widgets Accepts names and records every widget it is asked about.
class TRecordingAction : public TAction {
public:
  using TAction::TAction;
  // Object names, not pointers, so a test can pick its takers by name. Left empty, the action
  // refuses every widget it is offered.
  QStringList Accepts;
  // Asked keeps the order of the questions, so comparing the whole list checks the search order
  // too. Executed and Updated hold only the targets finally chosen.
  QStringList Asked, Executed, Updated;

  // The question is logged before it is answered, so refused widgets are listed as well: with only
  // Panel accepted, Asked ends as Edit, Panel.
  bool HandlesTarget(QObject *Target) override {
    Asked << Target->objectName();
    return Accepts.contains(Target->objectName());
  }
  void ExecuteTarget(QObject *Target) override { Executed << Target->objectName(); }
  void UpdateTarget(QObject *Target) override { Updated << Target->objectName(); }
};

// A widget that decides itself: it takes every action and counts them.
class TOwnTarget : public QWidget, public IActionTarget {
public:
  using QWidget::QWidget;
  int Executes = 0, Updates = 0;
  // The comma expression counts the call and then yields true, which claims the action as taken.
  bool ExecuteAction(TAction *) override { return ++Executes, true; }
  bool UpdateAction(TAction *) override { return ++Updates, true; }
};

// The parent owns the new widget through Qt's object tree, so nothing here deletes it. The object
// name is what TRecordingAction matches and logs.
template <class W> W *Named(QWidget *Parent, const char *Name) {
  auto *Widget = new W(Parent);
  Widget->setObjectName(QString::fromLatin1(Name));
  return Widget;
}

// Runs the event loop until it has been idle at least once, and a little longer.
void RunEventLoop() {
  QEventLoop Loop;
  // exec returns only when this timer quits the loop after 30 ms. In between the loop waits with
  // an empty queue, the state in which the update pass is due.
  QTimer::singleShot(30, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// A form with the focus in Panel's Edit, a second panel with a visible and a hidden edit, and a
// hidden panel with an edit of its own.
class ActionTest : public GuiTest::Fixture {
protected:
  ActionTest() {
    Form.setObjectName(QStringLiteral("Form"));
    Panel = Named<QWidget>(&Form, "Panel");
    Edit = Named<QLineEdit>(Panel, "Edit");
    Panel2 = Named<QWidget>(&Form, "Panel2");
    Other = Named<QLineEdit>(Panel2, "Other");
    HiddenEdit = Named<QLineEdit>(Panel2, "HiddenEdit");
    HiddenPanel = Named<QWidget>(&Form, "HiddenPanel");
    InHidden = Named<QLineEdit>(HiddenPanel, "InHidden");
    Panel->setGeometry(0, 0, 200, 40);
    Edit->setGeometry(5, 5, 100, 24);
    Panel2->setGeometry(0, 50, 200, 80);
    Other->setGeometry(5, 5, 100, 24);
    HiddenEdit->setGeometry(5, 35, 100, 24);
    HiddenPanel->setGeometry(0, 140, 200, 40);
    Form.resize(220, 200);
    // Two ways of being invisible: HiddenEdit is hidden itself, InHidden only through its parent.
    // An explicit hide outlasts the later show of the form.
    HiddenEdit->hide();
    HiddenPanel->hide();
    Form.show();
    Form.activateWindow();
    // Keyboard focus needs an active window, so showing and activating come first, and the events
    // are handled before a test reads focusWidget.
    Edit->setFocus();
    QApplication::processEvents();
  }

  QWidget Form;
  QWidget *Panel, *Panel2, *HiddenPanel;
  QLineEdit *Edit, *Other, *HiddenEdit, *InHidden;
};

TEST_F(ActionTest, ExecuteGoesToTheFocusedWidgetItsParentsThenTheFormsOtherVisibleWidgets) {
  // Every expected order below starts at the focused widget, so without the focus on Edit the
  // cases would mean nothing.
  ASSERT_EQ(QApplication::focusWidget(), Edit);
  const QStringList Chain = {u"Edit"_qs, u"Panel"_qs, u"Form"_qs};
  // The visible rest follows the chain. Edit, Panel and Form are not asked a second time, and the
  // three hidden widgets are missing altogether.
  const QStringList All = Chain + QStringList{u"Panel2"_qs, u"Other"_qs};
  struct Case {
    const char *Name;
    QStringList Accepts;
    bool Taken;
    QStringList Asked;
    QString Executed;
  } Cases[] = {
      {"the focused edit", {u"Edit"_qs}, true, {u"Edit"_qs}, u"Edit"_qs},
      {"its parent", {u"Panel"_qs}, true, {u"Edit"_qs, u"Panel"_qs}, u"Panel"_qs},
      {"the form", {u"Form"_qs}, true, Chain, u"Form"_qs},
      {"another visible edit", {u"Other"_qs}, true, All, u"Other"_qs},
      {"the first in order wins", {u"Panel"_qs, u"Other"_qs}, true, {u"Edit"_qs, u"Panel"_qs}, u"Panel"_qs},
      {"hidden widgets are never asked", {u"HiddenEdit"_qs, u"InHidden"_qs}, false, All, {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TRecordingAction Action;
    Action.Accepts = C.Accepts;
    EXPECT_EQ(Action.Execute(), C.Taken);
    EXPECT_EQ(Action.Asked, C.Asked);
    // An empty name in the table means no target, so the list must be empty rather than hold one
    // empty string.
    EXPECT_EQ(Action.Executed, C.Executed.isEmpty() ? QStringList() : QStringList{C.Executed});
    EXPECT_TRUE(Action.Updated.isEmpty());
    // The update takes the same way.
    Action.Asked.clear();
    EXPECT_EQ(Action.Update(), C.Taken);
    EXPECT_EQ(Action.Asked, C.Asked);
    // Updated was still empty after Execute, so its entry can only come from the Update call.
    EXPECT_EQ(Action.Updated, C.Executed.isEmpty() ? QStringList() : QStringList{C.Executed});
  }
}

TEST_F(ActionTest, HandlersAndDisabledActionsNeverReachATarget) {
  TRecordingAction Action;
  // The focused Edit would take the action, so an empty Asked shows that the handlers end the
  // dispatch before the search begins.
  Action.Accepts = {u"Edit"_qs};
  int Runs = 0, Updates = 0;
  Action.OnExecute = [&](QObject *) { ++Runs; };
  Action.OnUpdate = [&](QObject *) { ++Updates; };
  EXPECT_TRUE(Action.Execute());
  EXPECT_TRUE(Action.Update());
  EXPECT_EQ(Runs, 1);
  EXPECT_EQ(Updates, 1);
  EXPECT_TRUE(Action.Asked.isEmpty());

  TRecordingAction Disabled;
  Disabled.Accepts = {u"Edit"_qs};
  // Edit would accept here too, so the refusal comes from the disabled state alone.
  Disabled.SetEnabled(false);
  EXPECT_FALSE(Disabled.Execute());
  EXPECT_TRUE(Disabled.Asked.isEmpty());

  // Triggering (a menu, a button, a short-cut) executes.
  TRecordingAction Triggered;
  Triggered.Accepts = {u"Edit"_qs};
  Triggered.trigger();
  EXPECT_EQ(Triggered.Executed, QStringList{u"Edit"_qs});
}

TEST_F(ActionTest, AWidgetWithItsOwnAnswerDecidesInsteadOfTheAction) {
  auto *Own = Named<TOwnTarget>(Panel2, "Own");
  Own->setGeometry(120, 5, 50, 24);
  // A child made after its parent was shown stays hidden until it is shown itself, and hidden
  // widgets are not offered the action.
  Own->show();
  TRecordingAction Action;
  // If the action were asked about Own it would say yes, and Executed would give that away.
  Action.Accepts = {u"Own"_qs};
  EXPECT_TRUE(Action.Execute());
  EXPECT_TRUE(Action.Update());
  EXPECT_EQ(Own->Executes, 1);
  EXPECT_EQ(Own->Updates, 1);
  // Asked is not empty, since the focused chain is questioned before Own is reached; only Own must
  // be missing from it.
  EXPECT_FALSE(Action.Asked.contains(u"Own"_qs));
  EXPECT_TRUE(Action.Executed.isEmpty());
}

TEST_F(ActionTest, NoTargetWithoutAVisibleForm) {
  TRecordingAction Action;
  Action.Accepts = {u"Edit"_qs, u"Form"_qs};
  Form.hide();
  QApplication::processEvents();
  EXPECT_FALSE(Action.Execute());
  EXPECT_TRUE(Action.Executed.isEmpty());
}

TEST_F(ActionTest, AnUpdateNobodyTakesDisablesAnActionWithoutHandler) {
  struct Case {
    const char *Name;
    // Enabled is the state expected after the update. Only the switch being on together with a
    // missing OnExecute disables the action.
    bool DisableIfNoHandler, WithHandler, Enabled;
  } Cases[] = {
      {"no handler", true, false, false},
      {"switch off", false, false, true},
      {"execute handler", true, true, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TRecordingAction Action;
    Action.SetDisableIfNoHandler(C.DisableIfNoHandler);
    if (C.WithHandler)
      Action.OnExecute = [](QObject *) {};
    // Accepts is empty, so every widget refuses and the update finds no taker.
    EXPECT_FALSE(Action.Update());
    EXPECT_EQ(Action.Enabled(), C.Enabled);
    EXPECT_EQ(Action.isEnabled(), C.Enabled);
  }
}

TEST_F(ActionTest, TheUpdatePassRunsWhenTheEventQueueEmpties) {
  auto *List = new TActionList(&Form);
  auto *Action = new TRecordingAction(List);
  Action->SetActionList(List);
  Action->Accepts = {u"Edit"_qs};
  // A list on a hidden window sits the pass out.
  QWidget HiddenForm;
  auto *HiddenList = new TActionList(&HiddenForm);
  int HiddenUpdates = 0;
  auto *HiddenAction = new TAction(HiddenList);
  HiddenAction->SetActionList(HiddenList);
  HiddenAction->OnUpdate = [&](QObject *) { ++HiddenUpdates; };

  RunEventLoop();
  // How many passes fit into the run is not fixed, so one is enough, and then each entry must
  // contain Edit.
  EXPECT_FALSE(Action->Updated.isEmpty());
  EXPECT_TRUE(Action->Updated.filter(u"Edit"_qs).size() == Action->Updated.size());
  EXPECT_EQ(HiddenUpdates, 0);

  // The focus moves: the next pass finds no taker and the action goes disabled.
  Action->Accepts.clear();
  // Edit keeps the focus but is no longer accepted. Entries of the first run are dropped so that
  // they cannot count for the second.
  Action->Updated.clear();
  RunEventLoop();
  EXPECT_TRUE(Action->Updated.isEmpty());
  // SetDisableIfNoHandler was not called here, so this also shows that the switch is on by
  // default.
  EXPECT_FALSE(Action->Enabled());

  // An action deleted with its list's form leaves the list.
  delete Action;
  EXPECT_EQ(List->ActionCount(), 0);
  // A pointer to the deleted action left in the list would be used by this pass.
  RunEventLoop();
}

TEST_F(ActionTest, ActionsMoveBetweenLists) {
  TActionList A, B;
  // Declared last, the action is destroyed first, while A and B still exist.
  TAction Action;
  Action.SetActionList(&A);
  // Joining B has to take the action off A by itself; nothing removes it explicitly.
  Action.SetActionList(&B);
  EXPECT_EQ(A.ActionCount(), 0);
  ASSERT_EQ(B.ActionCount(), 1);
  EXPECT_EQ(B.Actions(0), &Action);
  EXPECT_EQ(Action.ActionList(), &B);
  Action.SetActionList(nullptr);
  EXPECT_EQ(B.ActionCount(), 0);
  {
    TActionList C;
    // C dies at the end of the block and must clear the action's link to it, or ActionList would
    // return a dangling pointer.
    C.AddAction(&Action);
  }
  EXPECT_EQ(Action.ActionList(), nullptr);
}

using ActionHints = GuiTest::Fixture;

TEST_F(ActionHints, ShortAndLongParts) {
  struct Case {
    // The first bar divides, so "a|b|c" gives "a" and "b|c". Without a bar the whole text serves
    // as both parts; a bar at either end leaves that part empty.
    QString Hint, Short, Long;
  } Cases[] = {
      {u"Znajdź...|Znajdowanie w ..."_qs, u"Znajdź..."_qs, u"Znajdowanie w ..."_qs},
      {u"Odśwież"_qs, u"Odśwież"_qs, u"Odśwież"_qs},
      {u"|długa"_qs, u""_qs, u"długa"_qs},
      {u"krótka|"_qs, u"krótka"_qs, u""_qs},
      {u"a|b|c"_qs, u"a"_qs, u"b|c"_qs},
      {u""_qs, u""_qs, u""_qs},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Hint.toStdString());
    EXPECT_EQ(GetShortHint(C.Hint), C.Short);
    EXPECT_EQ(GetLongHint(C.Hint), C.Long);
    TAction Action;
    Action.SetHint(C.Hint);
    EXPECT_EQ(Action.Hint(), C.Hint);
    EXPECT_EQ(Action.toolTip(), C.Short);
    EXPECT_EQ(Action.statusTip(), C.Long);
  }
}

} // namespace
