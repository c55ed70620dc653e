/*
 * Checks the rules of component names, ownership, notifications, loading and design state.
 * Ownership is tested from both sides, the owner's list and the QObject parent, which must agree
 * after each move. The fixture builds two owner trees whose components write into one shared Log,
 * so the order of the entries shows the path of a notification. Log is emptied once the trees
 * stand, and a test that frees Form1 has to clear the pointer before TearDown runs.
 */
#include "TestClasses.h"

#include "platform/rtl/Exception.h"

#include <QPointer>
#include <gtest/gtest.h>

TEST(Component, NameRules) {
  TComponent Owner;
  TComponent Button(&Owner);
  Button.SetName(QStringLiteral("Button1"));
  TComponent Other(&Owner);
  struct Case {
    const char *Name;
    QString Error;  // empty: accepted
  };
  const Case Cases[] = {
      {"Edit_2", {}},
      {"_x", {}},
      {"", {}},  // unnamed
      {"EDIT_2", {}},  // renaming itself to another case
      {"button1", "A component named button1 already exists"},
      {"2Edit", "''2Edit'' is not a valid component name"},
      {"Edit 2", "''Edit 2'' is not a valid component name"},
      {"Żółw", "''Żółw'' is not a valid component name"},
      {"Edit.Text", "''Edit.Text'' is not a valid component name"},
  };
  // The cases run in order on the same component, each starting from the name the last accepted
  // one left. The rejected names come last, so each of them must leave EDIT_2 in place.
  Other.SetName(QStringLiteral("Edit_2"));
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Before = Other.Name();
    try {
      Other.SetName(QString::fromUtf8(C.Name));
      EXPECT_TRUE(C.Error.isEmpty());
      EXPECT_EQ(Other.Name(), QString::fromUtf8(C.Name));
      EXPECT_EQ(Other.objectName(), Other.Name());
    } catch (const EComponentError &E) {
      EXPECT_EQ(E.Message(), C.Error);
      EXPECT_EQ(Other.Name(), Before);
    }
  }
  // Without an owner only the identifier rule applies.
  TComponent Free1, Free2;
  Free1.SetName(QStringLiteral("Same"));
  Free2.SetName(QStringLiteral("Same"));
  // The search ignores case but wants the whole name: "BUTTON1" finds Button1, "Button" does not.
  // An empty name finds nothing.
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("BUTTON1")), &Button);
  EXPECT_EQ(Owner.FindComponent(QString()), nullptr);
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("Button")), nullptr);
}

TEST(Component, OwnershipListsMovesAndDestroys) {
  auto *Form = new TComponent;
  auto *A = new TComponent(Form);
  auto *B = new TComponent(Form);
  A->SetName(QStringLiteral("A"));
  B->SetName(QStringLiteral("B"));
  ASSERT_EQ(Form->ComponentCount(), 2);
  EXPECT_EQ(Form->Components(0), A);
  EXPECT_EQ(Form->Components(1), B);
  EXPECT_EQ(A->Owner(), Form);
  EXPECT_EQ(A->parent(), Form);
  EXPECT_EQ(Form->findChild<TComponent *>(QStringLiteral("B")), B);
  for (int Bad : {-1, 2}) {
    SCOPED_TRACE(Bad);
    try {
      Form->Components(Bad);
      ADD_FAILURE() << "no exception";
    } catch (const EListError &E) {
      EXPECT_EQ(E.Message(), QStringLiteral("List index out of bounds (%1)").arg(Bad));
    }
  }

  // Moving to another owner: a name clash there changes nothing.
  TComponent Other;
  auto *OtherA = new TComponent(&Other);
  // Names clash regardless of case, so "a" here is enough to keep "A" out.
  OtherA->SetName(QStringLiteral("a"));
  EXPECT_THROW(Other.InsertComponent(A), EComponentError);
  EXPECT_EQ(A->Owner(), Form);
  // InsertComponent takes B out of Form by itself; no RemoveComponent call is needed first.
  Other.InsertComponent(B);
  EXPECT_EQ(B->Owner(), &Other);
  EXPECT_EQ(B->parent(), &Other);
  EXPECT_EQ(Form->ComponentCount(), 1);
  // A removed component has neither owner nor parent, so the test must delete B itself.
  Other.RemoveComponent(B);
  EXPECT_EQ(B->Owner(), nullptr);
  EXPECT_EQ(B->parent(), nullptr);
  delete B;

  // QPointer turns null when its object is destroyed, which lets the test see that deleting Form
  // also took A and, through A, the grandchild.
  QPointer<TComponent> Grandchild = new TComponent(A);
  QPointer<TComponent> Child = A;
  delete Form;
  EXPECT_TRUE(Child.isNull());
  EXPECT_TRUE(Grandchild.isNull());
}

// Form1 { Panel { Button }, Label }, Form2 { Watcher }; Watcher asked for Button's free notification.
class ComponentNotification : public ::testing::Test {
protected:
  void SetUp() override {
    Form1 = new TLogComponent(nullptr, QStringLiteral("Form1"), &Log);
    Panel = new TLogComponent(Form1, QStringLiteral("Panel"), &Log);
    Button = new TLogComponent(Panel, QStringLiteral("Button"), &Log);
    Label = new TLogComponent(Form1, QStringLiteral("Label"), &Log);
    Form2 = new TLogComponent(nullptr, QStringLiteral("Form2"), &Log);
    Watcher = new TLogComponent(Form2, QStringLiteral("Watcher"), &Log);
    // Links Button and Watcher across the two forms; without it, neither would hear of the other,
    // as they share no owner.
    Button->FreeNotification(Watcher);
    Log.clear();
  }
  void TearDown() override {
    // Null when the test has freed Form1 itself. Components freed one by one need no such care,
    // since they leave their owner's list.
    if (Form1)
      Form1->Free();
    Form2->Free();
  }
  QStringList Log;
  TLogComponent *Form1, *Panel, *Button, *Label, *Form2, *Watcher;
};

TEST_F(ComponentNotification, DestroyedComponentNotifiesWatchersAndItsOwnerTree) {
  Button->Free();
  // The watcher hears first, then the owner. The removal goes down from the owner Panel and not
  // up, so Form1 and Label log nothing.
  EXPECT_EQ(Log.join(QStringLiteral(", ")), "Watcher:rem Button, Panel:rem Button");
  EXPECT_EQ(Panel->ComponentCount(), 0);
}

TEST_F(ComponentNotification, DestroyingTheOwnerNotifiesAcrossOwners) {
  Form1->Free();
  // Keeps TearDown from freeing the form a second time.
  Form1 = nullptr;
  // Owned components go last first; each removal is passed to the remaining siblings.
  EXPECT_EQ(Log.join(QStringLiteral(", ")),
            "Button:rem Label, Panel:rem Label, Button:rem Panel, Watcher:rem Button");
}

TEST_F(ComponentNotification, InsertNotifiesTheNewOwnerTreeAndRemoveTheOldOne) {
  Form1->InsertComponent(Watcher);
  // The old owner hears of the removal before the new tree hears of the insertion. Within Form1
  // the order is last owned first, a component's own children before it, and Form1 itself at the
  // end. Watcher is not told of its own move.
  EXPECT_EQ(Log.join(QStringLiteral(", ")),
            "Form2:rem Watcher, Label:ins Watcher, Button:ins Watcher, Panel:ins Watcher, Form1:ins Watcher");
}

TEST_F(ComponentNotification, FreeNotificationIsMutualAndRemovable) {
  // Only Button->FreeNotification(Watcher) was called, yet Button is told when Watcher goes: the
  // link works both ways.
  Watcher->Free();
  EXPECT_EQ(Log.join(QStringLiteral(", ")), "Button:rem Watcher, Form2:rem Watcher");
  Log.clear();
  Button->Free();  // must not reach the freed watcher
  EXPECT_EQ(Log.join(QStringLiteral(", ")), "Panel:rem Button");

  Log.clear();
  // Form2 is missing from the log below because the request was withdrawn before Label went.
  Label->FreeNotification(Form2);
  Label->RemoveFreeNotification(Form2);
  Label->Free();
  EXPECT_EQ(Log.join(QStringLiteral(", ")), "Panel:rem Label, Form1:rem Label");
}

// Free and an owner's Free send the removal while the object still has its full class, so a
// receiver can look at what it is. With a plain delete the derived destructor has already run, and
// C++ then treats the object as its base class.
TEST(Component, ReceiversSeeTheWholeDestroyedComponent) {
  TComponent Form2;
  auto *Holder = new TLinkHolder(&Form2);
  struct Case {
    const char *Name;
    std::function<void(TComponent *Form, TComponent *DataSet)> Destroy;
    QString RemovedClass;
  };
  const Case Cases[] = {
      {"Free", [](TComponent *, TComponent *DataSet) { DataSet->Free(); }, "TDataSetLike"},
      {"owner freed", [](TComponent *Form, TComponent *) { Form->Free(); }, "TDataSetLike"},
      // A plain delete still clears the link; the class is gone by then.
      {"plain delete", [](TComponent *, TComponent *DataSet) { delete DataSet; }, "TComponent"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto *Form1 = new TComponent;
    auto *DataSet = new TDataSetLike(Form1);
    // Holder lives through all cases, so the link is set anew each time and must be null again
    // after the destruction.
    Holder->SetLink(DataSet);
    C.Destroy(Form1, DataSet);
    EXPECT_EQ(Holder->Link, nullptr);
    EXPECT_EQ(Holder->LastRemovedClass, C.RemovedClass);
    EXPECT_TRUE(Holder->LastRemovedState & csDestroying);
    // In the "owner freed" case Form1 is gone already, and a second delete would be undefined
    // behaviour. In the others only DataSet has died.
    if (QString(C.Name) != "owner freed")
      delete Form1;
  }
}

TEST(Component, LoadingCallsLoadedOwnerFirstAndFinishesAfterFailures) {
  for (bool Fail : {false, true}) {
    SCOPED_TRACE(Fail);
    QStringList Log;
    TLogComponent Root(nullptr, QStringLiteral("Root"), &Log);
    auto *A = new TLogComponent(&Root, QStringLiteral("A"), &Log);
    auto *A1 = new TLogComponent(A, QStringLiteral("A1"), &Log);
    auto *B = new TLogComponent(&Root, QStringLiteral("B"), &Log);
    // Set just for A, which sits in the middle of the order, so that components both below and
    // after it show whether loading goes on.
    A->FailLoaded = Fail;
    Log.clear();
    Root.BeginLoading();
    // Checks the root and a component two levels down: BeginLoading reaches the whole tree.
    for (TComponent *C : {static_cast<TComponent *>(&Root), static_cast<TComponent *>(A1)})
      EXPECT_EQ(C->ComponentState(), TComponentState(csLoading | csReading));
    if (Fail) {
      try {
        Root.EndLoading();
        ADD_FAILURE() << "no exception";
      } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "failed A");
      }
    } else {
      Root.EndLoading();
    }
    // The order is the same with and without the failure: A1 and B still get their call, and A's
    // exception reaches the caller of EndLoading afterwards.
    EXPECT_EQ(Log.join(QStringLiteral(", ")), "Loaded Root, Loaded A, Loaded A1, Loaded B");
    for (TLogComponent *C : {&Root, A, A1, B}) {
      SCOPED_TRACE(C->Name().toStdString());
      EXPECT_EQ(C->LoadedState, "L-");
      // The loading flags must be gone even when Loaded raised, or the tree would count as loading
      // for good.
      EXPECT_EQ(C->ComponentState(), TComponentState());
    }
  }
}

TEST(Component, DesigningSpreadsToOwnedAndInsertedComponents) {
  TComponent Root;
  auto *Child = new TComponent(&Root);
  Root.SetDesigning(true);
  EXPECT_TRUE(Child->ComponentState() & csDesigning);
  auto *Late = new TComponent(&Root);
  EXPECT_TRUE(Late->ComponentState() & csDesigning);
  // The second argument keeps the change to Root alone, so Child stays in design state.
  Root.SetDesigning(false, false);
  EXPECT_FALSE(Root.ComponentState() & csDesigning);
  EXPECT_TRUE(Child->ComponentState() & csDesigning);
}
