// Rights: every level against every operation with the exact refusal texts,
// the shell's read-only state after the check, the level-3 notice once per
// record of another user, the browse shell's rights hook, and the places.

#include "framework/core/CoreTestSupport.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/core/JStartup.h"
#include "framework/data/JDBRights.h"
#include "platform/data/TestDataSet.h"

#include <gtest/gtest.h>

namespace {

using Op = TRightsOperation;

// Box puts the right's text in front of this and the phrase behind it, so the trailing blank is
// part of the sentence.
const QString Refusal = u"Nie masz uprawnień "_qs;

// Used for the trace labels alone, so that a failing table row names its operation.
QString OpName(Op O) {
  switch (O) {
  case Op::Insert: return u"insert"_qs;
  case Op::Edit: return u"edit"_qs;
  case Op::Delete: return u"delete"_qs;
  default: return u"other"_qs;
  }
}

// The refusal box as the recording service writes it.
QString Box(const QString &Phrase, const QString &Place, const QString &RightText = QString()) {
  // Without a place the details stay empty and the two bars meet, giving "||1)". With "Faktury"
  // the heading, a line break and the quoted name stand between them.
  const QString Details = Place.isEmpty() ? QString() : u"Miejsce uprawnienia:\r\n\""_qs + Place + u'"';
  return u"MessageBoxFlags("_qs + RightText + Refusal + Phrase + u'|' + Details + u"|1)"_qs;
}

// Scope is given a null service and SetUp merely makes the recorder, so a test has to call Install
// before it provokes a message. Gui keeps the concrete type, through which the tests read Calls.
class RightsTest : public ::testing::Test {
protected:
  void SetUp() override { Gui = std::make_shared<TRecordingGuiSupport>(); }
  std::shared_ptr<TRecordingGuiSupport> Gui;
  TServiceScope<IGuiSupport> Scope{GuiSupport, nullptr};
  void Install() { GuiSupport = Gui; }
};

TEST_F(RightsTest, LevelAgainstOperationMatrix) {
  Install();
  // The phrase of the refusal, '' where the level suffices.
  const QString None, View = u"do oglądania tych pozycji."_qs, Create = u"do tworzenia tych danych."_qs,
                      Remove = u"do usuwania tych danych."_qs;
  struct TRow {
    int Level;
    QString Insert, Edit, Delete, Other;
  };
  // Levels -1 and 0 refuse even viewing, whatever the operation. Level 1 lets an edit through but
  // not an insert, level 2 adds the insert, and a delete passes at level 5 alone.
  const TRow Rows[] = {
      {-1, View, View, View, View},  {0, View, View, View, View},  {1, Create, None, Remove, None},
      {2, None, None, Remove, None}, {3, None, None, Remove, None}, {4, None, None, Remove, None},
      {5, None, None, None, None},
  };
  for (const TRow &R : Rows)
    for (auto [O, Expected] : {std::pair{Op::Insert, R.Insert}, std::pair{Op::Edit, R.Edit},
                               std::pair{Op::Delete, R.Delete}, std::pair{Op::Other, R.Other}}) {
      SCOPED_TRACE((OpName(O) + u" at level "_qs + QString::number(R.Level)).toStdString());
      // The recorder gathers calls across the cases, so it is emptied before each one.
      Gui->Calls.clear();
      EXPECT_EQ(CheckAccessLevel(O, R.Level, u"Faktury"_qs, QString()), Expected.isEmpty());
      // A refusal makes exactly two calls, the message kind and then the box; a sufficient level
      // must make none.
      const QStringList Calls = Expected.isEmpty() ? QStringList()
                                                   : QStringList{u"MessageKindFlags(7)"_qs, Box(Expected, u"Faktury"_qs)};
      EXPECT_EQ(Gui->Calls, Calls);
    }
  Gui->Calls.clear();
  ShowRightsDenied(4, QString(), u"R: "_qs);
  // Entry 1 is the box, after the kind at entry 0; value() gives an empty string if it is missing,
  // so the test fails rather than reading past the end. No row of the matrix yields the "modify"
  // phrase, hence the direct call.
  EXPECT_EQ(Gui->Calls.value(1), u"MessageBoxFlags(R: Nie masz uprawnień do modyfikowania tych danych.||1)"_qs)
      << "no place, no details";
}

TEST_F(RightsTest, ShellCheckSetsReadOnlyAndTellsWhy) {
  Install();
  const QString Browse = u"ShowMessage(Brak uprawnień do zmiany zapisów (Prawo) - możesz wyłącznie przeglądać "
                         u"wprowadzone wcześniej dane)"_qs;
  struct TCase {
    Op Operation;
    int Level;
    bool ReadOnlyBefore;
    bool Passes;
    bool ReadOnlyAfter;
    QString Call;
  };
  // An edit at level 1 or 2 passes but turns the shell read-only and says why, while an insert at
  // level 2 clears a read-only state set before. A refused check leaves the state as it was. A
  // delete at level 1 passes here, although CheckAccessLevel refuses it in the matrix above.
  const TCase Cases[] = {
      {Op::Edit, 0, false, false, false, Box(u"do oglądania tych pozycji."_qs, QString(), u"Prawo"_qs)},
      {Op::Edit, 1, false, true, true, Browse},
      {Op::Edit, 2, false, true, true, Browse},
      {Op::Edit, 4, true, true, true, QString()},
      {Op::Edit, 5, false, true, false, QString()},
      {Op::Insert, 1, true, false, true, Box(u"do tworzenia tych danych."_qs, QString(), u"Prawo"_qs)},
      {Op::Insert, 2, true, true, false, QString()},
      {Op::Delete, 1, false, true, false, QString()},
      {Op::Other, 3, true, true, true, QString()},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE((OpName(C.Operation) + u" at level "_qs + QString::number(C.Level)).toStdString());
    // A new shell for each case, so that the state before the check comes from the table and not
    // from the previous case.
    TPersistentDataSetShell Shell;
    Shell.ReadOnly = C.ReadOnlyBefore;
    Gui->Calls.clear();
    EXPECT_EQ(CheckShellAccessLevel(C.Operation, C.Level, true, QString(), u"Prawo"_qs, &Shell), C.Passes);
    EXPECT_EQ(Shell.ReadOnly, C.ReadOnlyAfter);
    // Just the last call is compared, because a refusal records the message kind first. The test
    // for an empty list is needed since last() must not be called on one.
    EXPECT_EQ(Gui->Calls.isEmpty() ? QString() : Gui->Calls.last(), C.Call);
  }
}

TEST_F(RightsTest, LevelThreeTellsOncePerRecordOfAnotherUser) {
  Install();
  TComponent Owner;
  auto *DS = new TTestDataSet(&Owner);
  DS->FieldDefs().Add(u"ID"_qs, FieldTypes::ftInteger);
  DS->Open();
  for (int Id : {1, 2})
    DS->AppendRecord({Id});
  // Declared after Owner, so the shell is destroyed while its data set still exists.
  TPersistentDataSetShell Shell;
  Shell.SetDataSet(DS);
  Shell.KeyFieldNames = u"ID"_qs;
  // This key outlives a single check and is shared by all shells, so it is cleared here and again
  // at the end; a key left over could swallow the first notice.
  LastForeignRecordKey = Variant();
  const QString Notice = u"ShowMessage(Możesz tylko przeglądać dane - operacja innego użytkownika!)"_qs;
  struct TStep {
    int Record;
    bool Foreign;
    int Notices;
  };
  // Record 1 twice, then 2, then 1 again; then 1 as the user's own record.
  const TStep Steps[] = {{1, true, 1}, {1, true, 1}, {2, true, 2}, {1, true, 3}, {1, false, 3}};
  for (const TStep &S : Steps) {
    DS->Locate(u"ID"_qs, S.Record, {});
    EXPECT_TRUE(CheckShellAccessLevel(Op::Edit, 3, S.Foreign, QString(), QString(), &Shell));
    // Read-only follows the record both ways: the last step, on the user's own record, clears what
    // the step before had set.
    EXPECT_EQ(Shell.ReadOnly, S.Foreign);
    EXPECT_EQ(Gui->Calls.count(Notice), S.Notices) << "record " << S.Record;
  }
  LastForeignRecordKey = Variant();
}

// A rights service that answers each name with the same settable level and notes the names it was
// asked for. The starting level 1 is too low for a delete.
class TRightsService : public IUserRights {
public:
  int GetAccessLevel(const QString &Name) override {
    Asked << Name;
    return Level;
  }
  QString GetUserText() override { return u"jan"_qs; }
  void AdjustConnectionParams(TStrings *) override {}
  int Level = 1;
  QStringList Asked;
};

TEST_F(RightsTest, BrowseShellHookTakesTheLevelFromItsRight) {
  Install();
  TPersistentDataSetBrowseShell Shell;
  Shell.RecordOperation = TRecordKind::Delete;
  {
    SCOPED_TRACE("a right name without a rights service passes");
    Shell.RightName = u"Faktury"_qs;
    EXPECT_TRUE(CheckBrowseShellRights(&Shell, true));
    EXPECT_FALSE(Shell.Cancelled);
  }
  auto Rights = std::make_shared<TRightsService>();
  // Installed after the first block, which needs the service to be absent, and in force for the
  // two blocks below.
  TServiceScope<IUserRights> RightsScope(UserRights, Rights);
  {
    SCOPED_TRACE("the service's level refuses a delete");
    EXPECT_FALSE(CheckBrowseShellRights(&Shell, true));
    EXPECT_TRUE(Shell.Cancelled);
    EXPECT_EQ(Rights->Asked, QStringList{u"Faktury"_qs});
    EXPECT_EQ(Gui->Calls.last(), Box(u"do usuwania tych danych."_qs, u"Faktury"_qs));
  }
  {
    SCOPED_TRACE("without a right name the external level counts; -1 never checks");
    Shell.RightName.clear();
    // The refusal above left Cancelled set, so it is reset before the next checks.
    Shell.Cancelled = false;
    // In CheckAccessLevel -1 refuses everything; as an external level it means that no check is
    // made.
    Shell.ExternalRight = -1;
    EXPECT_TRUE(CheckBrowseShellRights(&Shell, true));
    Shell.ExternalRight = 4;
    EXPECT_FALSE(CheckBrowseShellRights(&Shell, true));
    // With no right name there is no place to show, so the text in front names the shell's class
    // and the level it was given.
    EXPECT_EQ(Gui->Calls.last(),
              Box(u"do usuwania tych danych."_qs, QString(), u"TPersistentDataSetBrowseShell.ExternalUprawnienie=4"_qs));
    Shell.ExternalRight = 5;
    Shell.Cancelled = false;
    EXPECT_TRUE(CheckBrowseShellRights(&Shell, true));
    // Still the one question from the block above: the external level is used without asking the
    // service.
    EXPECT_EQ(Rights->Asked.size(), 1);
  }
}

// An actor that answers Null as its empty key: it is offered requests.
class TNullKeyShell : public TPersistentDataSetBrowseShell {
public:
  using TPersistentDataSetBrowseShell::TPersistentDataSetBrowseShell;
  void GetEmptyKeyValue(Variant &Value) override { Value = Null(); }
  void RightsChanged(QObject *, const QString &Event, const Variant &, bool &Handled) override {
    Heard << Event;
    // Assigned either way, so an actor that answers false overwrites a true left by the one asked
    // before it.
    Handled = HandleIt;
  }
  QStringList Heard;
  bool HandleIt = false;
};

TEST(Places, BrowseShellsAreNeverOfferedARequest) {
  TPlaces P;
  TPersistentDataSetBrowseShell A, B;
  P.Actors().AddActor(&A);
  P.Actors().AddActor(&B);
  P.Actors().AddActor(&A);
  EXPECT_EQ(P.Actors().Count(), 2) << "no duplicates";
  // Starts as true so that the expectation below proves Execute resets it when no actor takes the
  // request.
  bool Handled = true;
  P.Execute(nullptr, u"UPDATEUPRAWNIENIA"_qs, 1, false, Handled);
  EXPECT_FALSE(Handled);

  TNullKeyShell First, Last;
  P.Actors().AddActor(&First);
  P.Actors().AddActor(&Last);
  Last.HandleIt = true;
  // With the fourth argument true the walk ends at the first actor that handles the request; with
  // false, as for "Y" below, it goes on to the others.
  P.Execute(nullptr, u"X"_qs, Variant(), true, Handled);
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Last.Heard, QStringList{u"X"_qs}) << "asked from the last";
  EXPECT_TRUE(First.Heard.isEmpty()) << "stops once handled";
  P.Execute(nullptr, u"Y"_qs, Variant(), false, Handled);
  EXPECT_EQ(First.Heard, QStringList{u"Y"_qs});
  // Last answered true first, then First set the flag back to false, so the result is that of the
  // actor asked last.
  EXPECT_FALSE(Handled) << "the first actor, asked last, did not handle it";

  {
    TNullKeyShell Gone;
    P.Actors().AddActor(&Gone);
  }
  // The four are A, B, First and Last.
  EXPECT_EQ(P.Actors().Count(), 4) << "a destroyed actor leaves the list";
  P.Actors().RemoveActor(&A);
  // Removing an actor that is no longer listed changes nothing.
  P.Actors().RemoveActor(&A);
  EXPECT_EQ(P.Actors().Count(), 3);
}

} // namespace

namespace {

TEST(RightsStartUp, PlacesLiveFromStartToEnd) {
  InstallDBRightsStartupUnit();
  InitializeUnits();
  ASSERT_NE(Places, nullptr);
  EXPECT_EQ(LoginFailureText, u"Weryfikacja nie powiodła się.\r\nNie masz uprawnień administratora. Niewłaściwa "
                              u"nazwa użytkownika lub niepoprawne hasło."_qs);
  FinalizeUnits();
  EXPECT_EQ(Places, nullptr);
  // Takes the unit out of its slot again, so that it does not stay registered for later tests in
  // the same process.
  ClearStartupSlot(u"DataAccess"_qs);
}

} // namespace
