// The profile-template dialog over the framework's `profile` table on the private
// server: two users with three templates each (and a user whose name holds quotes and
// backslashes); what the dialog shows is checked against the server's own SELECT, and
// a take-over against the rows the server holds afterwards.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/data/db/ServerTestSupport.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/E_Profile.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JDBGridEH.h"
#include "platform/gui/Button.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/SQLClientDataSet.h"

#include <QCheckBox>

namespace {

// The characters are o'ne\"x: a single quote, a backslash and a double quote in one name, so both
// the SQL literals and the dialog's filter text have to escape it properly.
const QString Hostile = u"o'ne\\\"x"_qs;

// Answers the rename question with Name.
class TNamingGuiSupport : public TRecordingGuiSupport {
public:
  // An empty Name stands for a cancelled question. Set it before the action that asks.
  QString Name;
  bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override {
    // Logged before Value is overwritten, so the entry ends with the default the dialog offered
    // and not with the answer.
    Calls << Caption + u"|"_qs + Prompt + u"|"_qs + Value;
    Value = Name;
    return !Name.isEmpty();
  }
};

// Each test sets Driver->Script and then calls ChooseProfileTemplate, which shows the dialog
// modally. The script gets the open form, picks a row and sets the modal result that lets the call
// return. The scripts cast the form to TEProfile, so no other form may open while one is in place.
class ProfileDialogOnMariaDB : public GuiTest::Fixture {
protected:
  // The order matters: the rows must be in the table before Profiles opens and reads them, and the
  // global services are swapped only once Work has its connection.
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    LoadFrameworkSchema(Conn);
    Conn->ExecSQL(u"DELETE FROM profile"_qs);
    // A trigger left by a test that stopped early would refuse the B1 row inserted below, whose
    // user is 'blad'.
    Conn->ExecSQL(u"DROP TRIGGER IF EXISTS profile_refuse"_qs);
    struct TRow {
      QString Idn, User, Owner, Name;
    };
    // The names are chosen to collide. E1's "Raport" clashes with two rows of jan (J1, J2) and one
    // of blad (B1), while E2's "Inny" clashes with nobody's. The "<domyślny>" rows are defaults,
    // which the dialog leaves out until all are shown.
    const std::vector<TRow> Rows = {{u"J1"_qs, u"jan"_qs, u"GJAN"_qs, u"Raport"_qs},
                                    {u"J2"_qs, u"jan"_qs, u"GJAN"_qs, u"Raport"_qs},
                                    {u"J3"_qs, u"jan"_qs, u"GJAN"_qs, u"<domyślny>"_qs},
                                    {u"E1"_qs, u"ewa"_qs, u"GEWA"_qs, u"Raport"_qs},
                                    {u"E2"_qs, u"ewa"_qs, u"GEWA"_qs, u"Inny"_qs},
                                    {u"E3"_qs, u"ewa"_qs, u"GEWA"_qs, u"<domyślny>"_qs},
                                    {u"H1"_qs, Hostile, u"G'\\H"_qs, u"Raport"_qs},
                                    {u"B1"_qs, u"blad"_qs, u"GBLAD"_qs, u"Raport"_qs}};
    // The four values go into one arg() call, which replaces them in a single pass, so a percent
    // sign within a value would not be taken for a placeholder. %1 is used twice: E1 gets the
    // valuex "dane E1", which later shows where a copy came from. lastused starts at 0, so a
    // copy's 1 stands out.
    for (const TRow &R : Rows)
      Conn->ExecSQL(QStringLiteral("INSERT INTO profile (idn, useridn, OwnerGUID, typ, name, valuex, uwagi, "
                                   "utworzona, IdStored, lastused) VALUES (%1, %2, %3, 3, %4, CONCAT('dane ', %1), 'uwagi', "
                                   "'2024-01-01 10:00:00', 'S1', 0)")
                        .arg(QuoteSQLValue(Variant(R.Idn)), QuoteSQLValue(Variant(R.User)), QuoteSQLValue(Variant(R.Owner)),
                             QuoteSQLValue(Variant(R.Name))));
    // Same user and name as J1 but typ 4: it must be neither listed nor renamed when typ 3 is
    // worked on.
    Conn->ExecSQL(u"INSERT INTO profile (idn, useridn, typ, name, IdStored) VALUES ('X1', 'jan', 4, 'Raport', 'S1')"_qs);
    Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Conn);
    SavedConnect = std::exchange(ConnectSupport, Work);
    SavedGui = std::exchange(GuiSupport, Gui);
    // Holds the rows of all users and types; narrowing them to one user is left to the dialog.
    Profiles = new TSQLClientDataSet(&Owner);
    Profiles->SetConnection(Conn);
    Profiles->SetCommandText(u"SELECT * FROM profile"_qs);
    Profiles->Open();
  }
  void TearDown() override {
    // Work is null when SetUp ended before the swap. Restoring then would overwrite the global
    // services with empty pointers.
    if (Work) {
      ConnectSupport = SavedConnect;
      GuiSupport = SavedGui;
    }
  }

  // Every row of the table, ordered, as "idn useridn name OwnerGUID lastused valuex".
  QStringList Table() {
    QStringList Rows;
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    // idn comes last in the order to settle ties such as J1 and J2, which share user and name;
    // without it two equal tables could compare as different.
    Q.SetSQL(u"SELECT idn, useridn, name, OwnerGUID, lastused, valuex FROM profile ORDER BY useridn, name, idn"_qs);
    Q.Open();
    for (; !Q.Eof(); Q.Next()) {
      QStringList Cells;
      for (int I = 0; I < Q.FieldCount(); ++I)
        Cells << Q.Fields()[I]->AsString();
      Rows << Cells.join(u' ');
    }
    return Rows;
  }
  // The idn values the dialog shows.
  static QStringList ShownIds(TEProfile &D) {
    QStringList Ids;
    // Moves the dialog's own cursor and leaves it at the end, so a script must locate a row again
    // before it acts on one.
    for (D.Shown()->First(); !D.Shown()->Eof(); D.Shown()->Next())
      Ids << D.Shown()->FieldByName(u"idn"_qs)->AsString();
    Ids.sort();
    return Ids;
  }
  // The ids the server gives for the same condition.
  QStringList ServerIds(const QString &User) {
    QStringList Ids;
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT idn FROM profile WHERE IdStored = 'S1' AND typ = 3 AND useridn = %1 AND name <> "
                            "'<domyślny>' ORDER BY idn")
                 .arg(QuoteSQLValue(Variant(User))));
    Q.Open();
    for (; !Q.Eof(); Q.Next())
      Ids << Q.Fields()[0]->AsString();
    // Sorted again on this side, because the server's collation may order ids differently from
    // QStringList::sort, which ShownIds uses.
    Ids.sort();
    return Ids;
  }
  // Ticks "Pokaż wszystkie" and moves to the row of that idn.
  static void ChooseOthers(TEProfile &D, const QString &Idn) {
    // Ticked first: until then the dialog holds only the user's own rows and Locate could not find
    // another's. A failed ASSERT leaves just this helper, and the calling script goes on.
    D.ShowAll->setChecked(true);
    ASSERT_TRUE(D.Shown()->Locate(u"idn"_qs, Variant(Idn), {}));
  }

  // Declared first and so destroyed last: the connection and data set it owns outlive Work, which
  // points at the connection.
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work;
  std::shared_ptr<IConnectSupport> SavedConnect;
  // Kept under its own type so that tests can set Name and read Calls, while GuiSupport sees only
  // the interface.
  std::shared_ptr<TNamingGuiSupport> Gui = std::make_shared<TNamingGuiSupport>();
  std::shared_ptr<IGuiSupport> SavedGui;
  TSQLClientDataSet *Profiles = nullptr;
  GuiTest::TDriverScope Driver;
};

} // namespace

// The filter grammar doubles a single quote and leaves a backslash alone: a'b becomes a''b, and
// x\'y becomes x\''y. The blank at the end belongs to the expected text.
TEST(ProfileFilter, TheFilterTextQuotesForTheFilterGrammar) {
  EXPECT_EQ(TEProfile::FilterText(u"S1"_qs, 3, u"jan"_qs),
            u"IdStored = 'S1' AND typ = 3 AND useridn = 'jan' AND name <> '<domyślny>' "_qs);
  EXPECT_EQ(TEProfile::FilterText(u"a'b"_qs, 1, u"x\\'y"_qs),
            u"IdStored = 'a''b' AND typ = 1 AND useridn = 'x\\''y' AND name <> '<domyślny>' "_qs);
}

TEST_F(ProfileDialogOnMariaDB, EachUserSeesTheirOwnTemplatesAsTheServerSelectsThem) {
  for (const QString &User : {u"jan"_qs, u"ewa"_qs, Hostile}) {
    SCOPED_TRACE(User.toStdString());
    QStringList Seen;
    Driver->Script = [&Seen](TForm &F) {
      Seen = ShownIds(static_cast<TEProfile &>(F));
      F.SetModalResult(mrCancel);
    };
    // A non-empty start value shows that Cancel leaves the caller's Id untouched.
    QString Id = u"keep"_qs;
    EXPECT_FALSE(ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, User, 3, u"S1"_qs));
    EXPECT_EQ(Seen, ServerIds(User));
    // Without this, two empty lists would pass as equal. The expected ids are J1 and J2 for jan,
    // E1 and E2 for ewa, H1 for the quoted name.
    EXPECT_FALSE(Seen.isEmpty());
    EXPECT_EQ(Id, u"keep"_qs);
    // The dialog works on the caller's data set and must not leave it filtered.
    EXPECT_FALSE(Profiles->Filtered());
  }
  EXPECT_TRUE(Gui->Calls.filter(u"ShowMessage"_qs).isEmpty());
}

TEST_F(ProfileDialogOnMariaDB, OnesOwnTemplateReturnsAsItIs) {
  const QStringList Before = Table();
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TEProfile &>(F);
    ASSERT_TRUE(D.Shown()->Locate(u"idn"_qs, Variant(u"J2"_qs), {}));
    F.SetModalResult(mrOk);
  };
  QString Id;
  EXPECT_TRUE(ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, u"jan"_qs, 3, u"S1"_qs));
  EXPECT_EQ(Id, u"J2"_qs);
  // Choosing one's own row writes nothing, not even lastused.
  EXPECT_EQ(Table(), Before);
}

TEST_F(ProfileDialogOnMariaDB, TakingOverRenamesTheUsersTwoAndCopiesWithANewIdentity) {
  // Fixes the time the copy gets in utworzona, so it can be compared to the second.
  TFixedClock Clock(EncodeDateTime(2025, 2, 3, 4, 5, 6, 0));
  Driver->Script = [](TForm &F) {
    ChooseOthers(static_cast<TEProfile &>(F), u"E1"_qs);
    F.SetModalResult(mrOk);
  };
  QString Id;
  ASSERT_TRUE(ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, u"jan"_qs, 3, u"S1"_qs));
  // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(Id.size(), 38);
  EXPECT_TRUE(Id.startsWith(u'{'));
  const QString Where = u" FROM profile WHERE idn = "_qs + QuoteSQLValue(Variant(Id));
  // valuex, uwagi, typ and IdStored come from E1; useridn, OwnerGUID, lastused and utworzona are
  // new. The call passes only the name jan, so GJAN has to be found by the dialog's code.
  EXPECT_EQ(ServerValue(Conn, u"SELECT CONCAT_WS('|', useridn, OwnerGUID, name, lastused, valuex, uwagi, typ, IdStored, "
                                u"utworzona)"_qs + Where),
            u"jan|GJAN|Raport|1|dane E1|uwagi|3|S1|2025-02-03 04:05:06"_qs);
  // Both of jan's clashing rows get the same new name; X1 keeps its own because its typ is 4.
  EXPECT_EQ(ServerValue(Conn, u"SELECT GROUP_CONCAT(name ORDER BY idn) FROM profile WHERE idn IN ('J1', 'J2', 'X1')"_qs),
            u"Raport_old_3,Raport_old_3,Raport"_qs);
  // The source is copied, not moved.
  EXPECT_EQ(ServerValue(Conn, u"SELECT COUNT(*) FROM profile WHERE useridn = 'ewa'"_qs), u"3"_qs);
}

TEST_F(ProfileDialogOnMariaDB, AUserWithQuotesAndBackslashesTakesOver) {
  Driver->Script = [](TForm &F) {
    ChooseOthers(static_cast<TEProfile &>(F), u"E2"_qs);
    F.SetModalResult(mrOk);
  };
  QString Id;
  ASSERT_TRUE(ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, Hostile, 3, u"S1"_qs));
  EXPECT_EQ(ServerValue(Conn, u"SELECT CONCAT_WS('|', useridn, OwnerGUID, name) FROM profile WHERE idn = "_qs +
                                  QuoteSQLValue(Variant(Id))),
            Hostile + u"|G'\\H|Inny"_qs);
  // "Inny" clashes with no name of this user, so the existing row is not renamed.
  EXPECT_EQ(ServerValue(Conn, u"SELECT name FROM profile WHERE idn = 'H1'"_qs), u"Raport"_qs);
}

TEST_F(ProfileDialogOnMariaDB, AFailingCopyLeavesTheTableAsItWasAndAnswersFalse) {
  // Created after SetUp has inserted B1. It refuses only new rows for blad, so the rename, an
  // UPDATE, passes and the copy that follows fails. Both must be undone together.
  Conn->ExecSQL(u"CREATE TRIGGER profile_refuse BEFORE INSERT ON profile FOR EACH ROW "
                u"IF NEW.useridn = 'blad' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'odmowa'; END IF"_qs);
  const QStringList Before = Table();
  Driver->Script = [](TForm &F) {
    ChooseOthers(static_cast<TEProfile &>(F), u"E1"_qs);
    F.SetModalResult(mrOk);
  };
  QString Id = u"keep"_qs;
  EXPECT_FALSE(ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, u"blad"_qs, 3, u"S1"_qs));
  EXPECT_EQ(Id, u"keep"_qs);
  EXPECT_EQ(Table(), Before) << "the rename of blad's Raport went back with the copy";
  // ASSERT, since first() on the next line needs a non-empty list.
  ASSERT_EQ(Gui->Calls.filter(u"ShowErrorHelp"_qs).size(), 1);
  EXPECT_TRUE(Gui->Calls.filter(u"ShowErrorHelp"_qs).first().contains(u"odmowa"_qs));
  Conn->ExecSQL(u"DROP TRIGGER profile_refuse"_qs);
}

TEST_F(ProfileDialogOnMariaDB, ManagementModeTakesNothingOver) {
  const QStringList Before = Table();
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TEProfile &>(F);
    EXPECT_EQ(D.btOK()->text(), u"Zamknij"_qs);
    EXPECT_TRUE(D.btCancel()->isHidden());
    ChooseOthers(D, u"E1"_qs);
    F.SetModalResult(mrOk);
  };
  QString Id;
  EXPECT_TRUE(ChooseProfileTemplate(TProfileDialogMode::Manage, Id, Profiles, u"jan"_qs, 3, u"S1"_qs));
  // The id of ewa's own row comes back; in Choose mode the same pick would have produced a copy
  // with a new id.
  EXPECT_EQ(Id, u"E1"_qs);
  EXPECT_EQ(Table(), Before);
}

TEST_F(ProfileDialogOnMariaDB, NoTemplatesIsSaidAndTheDialogStillShows) {
  Driver->Script = [](TForm &F) { F.SetModalResult(mrCancel); };
  QString Id;
  EXPECT_FALSE(ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, u"nikt"_qs, 3, u"S1"_qs));
  // Compares the whole log, so an additional message or question would fail too.
  EXPECT_EQ(Gui->Calls, QStringList({u"ShowMessage(Brak wzorców dla tego profilu.)"_qs}));
  EXPECT_EQ(Driver->Forms, 1);
}

TEST_F(ProfileDialogOnMariaDB, RenamingAndDeletingOnesOwn) {
  Driver->Script = [this](TForm &F) {
    auto &D = static_cast<TEProfile &>(F);
    ASSERT_TRUE(D.Shown()->Locate(u"idn"_qs, Variant(u"J1"_qs), {}));
    EXPECT_TRUE(D.ActionRename->Enabled());
    Gui->Name.clear(); // the question cancelled: nothing is renamed
    D.ActionRename->Execute();
    EXPECT_EQ(D.Shown()->FieldByName(u"name"_qs)->AsString(), u"Raport"_qs);
    // Differs only in case from the "Raport" that J2 also holds, and still counts as taken.
    Gui->Name = u"raport"_qs;
    D.ActionRename->Execute();
    EXPECT_TRUE(Gui->Calls.contains(u"ShowMessage(Profil o takiej nazwie już istnieje.)"_qs));
    // The search for a duplicate must leave the cursor on J1, or the next rename would hit another
    // row.
    EXPECT_EQ(D.Shown()->FieldByName(u"idn"_qs)->AsString(), u"J1"_qs);
    EXPECT_EQ(D.Shown()->FieldByName(u"name"_qs)->AsString(), u"Raport"_qs);
    Gui->Name = u"Nowy 'wzorzec'"_qs;
    D.ActionRename->Execute();
    EXPECT_EQ(D.Shown()->FieldByName(u"name"_qs)->AsString(), u"Nowy 'wzorzec'"_qs);
    // The question offers "Wzorzec 1", not the row's present name.
    EXPECT_TRUE(Gui->Calls.contains(u"Zmień nazwę wzorca|Podaj nazwę:|Wzorzec 1"_qs));
    // Deletes J1 under its new name, as the cursor has not moved since the rename; J2 is then the
    // only one left to show.
    D.ActionDelete->Execute();
    EXPECT_EQ(ShownIds(D), QStringList({u"J2"_qs}));
    ChooseOthers(D, u"E1"_qs);
    EXPECT_FALSE(D.ActionRename->Enabled()) << "another user's";
    // J3 can be located only because ChooseOthers ticked the box. It is jan's own row, so being
    // the default is what blocks the deletion.
    ASSERT_TRUE(D.Shown()->Locate(u"idn"_qs, Variant(u"J3"_qs), {}));
    EXPECT_FALSE(D.ActionDelete->Enabled()) << "the default";
    F.SetModalResult(mrCancel);
  };
  QString Id;
  ChooseProfileTemplate(TProfileDialogMode::Choose, Id, Profiles, u"jan"_qs, 3, u"S1"_qs);
}
