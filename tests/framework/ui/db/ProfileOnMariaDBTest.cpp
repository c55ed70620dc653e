// The profile store on the private server of the data-set tests with the framework's
// schema loaded: rows made, marked and written as the table shows them, stored
// components' texts round trips under hostile names, questions and refusals, and a
// failed apply shown with the server's message.

#include "TestServer.h"
#include "framework/data/db/ServerTestSupport.h"
#include "framework/core/CoreTestSupport.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ModalDriver.h"

#include "framework/controls/E_Profile.h"
#include "framework/controls/JAction.h"

#include "framework/core/JProps.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JProfile.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QCheckBox>
#include <QFile>

namespace {

// Answers the name question with Name (Cancel while it is empty).
class TNamingGuiSupport : public TRecordingGuiSupport {
public:
  bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override {
    Calls << QStringLiteral("InputQuery(%1|%2|%3)").arg(Caption, Prompt, Value);
    if (Name.isEmpty())
      return false;
    Value = Name;
    return true;
  }
  QString Name;
};


// Names, users and identities that break a statement pasted together (a user fits the
// column's 38 characters).
const QString Hostile = u"O'Brien\\' ; DROP TABLE profile; -- Zażółć"_qs;
const QString HostileUser = u"O'B\\'; DROP TABLE profile;--ż"_qs;

class ProfileOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    LoadFrameworkSchema(Conn);
    Conn->ExecSQL(QStringLiteral("DELETE FROM profile"));
    Conn->ExecSQL(QStringLiteral("DELETE FROM osoby"));
    Work->SetConnection(Conn);
  }

  // A module of a user and an owner, loaded.
  std::unique_ptr<TDProfile> Module(const QString &User = u"jan"_qs, const QString &OwnerGuid = u"{OWNER}"_qs) {
    auto M = std::make_unique<TDProfile>();
    M->SetUserIdn(User);
    M->SetOwnerGUID(OwnerGuid);
    return M;
  }

  // name|lastused|wersja|valuex of the rows of an identity, by name.
  QStringList Stored(const QString &IdStored) {
    return Rows(Conn, QStringLiteral("SELECT name, lastused, wersja, valuex, useridn FROM profile WHERE IdStored = %1 "
                                     "ORDER BY name")
                          .arg(QuoteSQLValue(Variant(IdStored))));
  }

  static void Identify(TProfileStored &Store, const QString &IdStored, int Kind) {
    Store.SetStored_IdStored(IdStored);
    Store.SetStored_Type(Kind);
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  TServiceScope<IConnectSupport> Scope{ConnectSupport, Work};
  std::shared_ptr<TNamingGuiSupport> Gui = std::make_shared<TNamingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};
};

} // namespace

TEST(ProfileSections, TextBetweenTheFirstMarks) {
  const struct {
    const char *Text, *Section;
  } Cases[] = {{"a>/xyz/<b", "xyz"}, {"plain", "plain"}, {">/open", "open"}, {"x/<y", "x/<y"},
               {">/one/<>/two/<", "one"}, {"", ""}};
  for (const auto &C : Cases)
    EXPECT_EQ(TDProfile::SectionOf(QString::fromUtf8(C.Text)), QString::fromUtf8(C.Section)) << C.Text;
}

// Opening an identity without rows makes exactly one default row, last used, in the
// given version; opening again finds it.
TEST_F(ProfileOnMariaDB, OpeningAnIdentityMakesOneDefaultRow) {
  auto M = Module(HostileUser);
  M->OpenProfile(7, Hostile, u"6.0"_qs);
  M->OpenProfile(7, Hostile, u"6.0"_qs);
  EXPECT_EQ(M->ApplyChanges(), 0);
  EXPECT_EQ(Stored(Hostile), QStringList{u"<domyślny>|1|6.0||"_qs + HostileUser});
  QString Name;
  M->GetName(Name);
  EXPECT_EQ(Name, DefaultProfileName);
  auto Again = Module(HostileUser);
  Again->OpenProfile(7, Hostile, u"6.0"_qs);
  EXPECT_EQ(Again->ApplyChanges(), 0);
  EXPECT_EQ(Stored(Hostile).size(), 1);
}

// A stored component's text goes into its profile and comes back in a new module; a
// saved copy leaves the component on its own profile; every value of the statements is
// a literal, whatever the names hold.
TEST_F(ProfileOnMariaDB, StoredTextsRoundTripUnderHostileNames) {
  auto M = Module(HostileUser, HostileUser);
  TProfileStored Store;
  Identify(Store, Hostile, 3);
  Store.SetStoredText(u"Kolumny=ąę \"x\" >/ /<"_qs);
  M->OpenForStored(&Store);
  M->SaveForStored(&Store);
  const QString Guid = Store.GetStored_Guid();
  M->SaveCopyForStored(&Store, Hostile);
  EXPECT_EQ(Store.GetStored_Guid(), Guid);
  EXPECT_EQ(Store.GetStored_Name(), DefaultProfileName);
  ASSERT_EQ(M->ApplyChanges(), 0) << M->LastApplyError().toStdString();
  const QString Framed = u">/Kolumny=ąę \"x\" >/ /</<"_qs;
  EXPECT_EQ(Stored(Hostile), QStringList({u"<domyślny>|1|6.0|"_qs + Framed + u'|' + HostileUser,
                                          Hostile + u"|0|6.0|"_qs + Framed + u'|' + HostileUser}));

  auto Fresh = Module(HostileUser, HostileUser);
  TProfileStored Back;
  Identify(Back, Hostile, 3);
  Fresh->OpenForStored(&Back);
  EXPECT_EQ(Back.GetStored_Guid(), Guid);
  // The first "/<" ends the section: what the component wrote with the marks is cut there.
  EXPECT_EQ(Back.GetStoredText(), u"Kolumny=ąę \"x\" >/ "_qs);
  QString Text;
  Fresh->ListNames(3, Hostile, Text, u"6.0"_qs);
  // Ordered by name: "<" before "O".
  const qsizetype Default = Text.indexOf(u"&lt;dom"_qs), Other = Text.indexOf(u"DROP TABLE profile"_qs);
  EXPECT_GE(Default, 0) << Text.toStdString();
  EXPECT_LT(Default, Other) << Text.toStdString();
}

// A selection by kind and identity answers the found flag and the section of the row it
// found, not of the row the module stood on; another selection goes back to the module's.
TEST_F(ProfileOnMariaDB, SelectionByKindReadsTheRowItFound) {
  Conn->ExecSQL(QStringLiteral(
      "INSERT INTO profile (idn, id, useridn, OwnerGUID, typ, name, valuex, IdStored, lastused, wersja) VALUES "
      "('{A}', 0, 'jan', '{OWNER}', 1, '<domyślny>', '>/ta/<', 'SA', 1, '6.0'),"
      "('{B}', 0, 'jan', '{OWNER}', 5, 'Raport', '>/tb/<', 'SB', 1, '6.0'),"
      "('{C}', 0, 'jan', '{OWNER}', 6, 'Raport', '', 'SC', 1, '6.0')"));
  const struct {
    const char *Name;
    int Kind;
    const char *IdStored;
    bool Found;
    const char *Section;
    bool Empty;
  } Cases[] = {
      {"a row with a section", 5, "SB", true, "tb", false},
      {"a row with an empty text", 6, "SC", true, "", true},
      {"no row", 7, "SD", false, "", true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto M = Module();
    M->OpenProfile(1, u"SA"_qs, u"6.0"_qs);
    M->SelectByKind(C.Kind, QString::fromLatin1(C.IdStored));
    QString Text = u"?"_qs;
    M->GetSectionText(Text);
    EXPECT_EQ(M->GetFound(), C.Found);
    EXPECT_EQ(Text, QString::fromLatin1(C.Section));
    EXPECT_EQ(M->IsEmptyValue(), C.Empty);
    M->OpenProfile(1, u"SA"_qs, u"6.0"_qs);
    M->GetSectionText(Text);
    EXPECT_EQ(Text, u"ta"_qs);
    EXPECT_TRUE(M->GetFound());
  }
}

// A reload marks the default row of each identity as last used and every other row as
// not; a user switch reads the new user's rows and never restamps the old ones.
TEST_F(ProfileOnMariaDB, ReloadMarksDefaultsAndAUserSwitchKeepsOtherUsersRows) {
  Conn->ExecSQL(QStringLiteral(
      "INSERT INTO profile (idn, id, useridn, OwnerGUID, typ, name, valuex, IdStored, lastused, wersja) VALUES "
      "('{1}', 0, 'jan', '{OWNER}', 1, '<domyślny>', 'a', 'S1', 0, '6.0'),"
      "('{2}', 0, 'jan', '{OWNER}', 1, 'Raport', 'b', 'S1', 1, '6.0'),"
      "('{3}', 0, 'ewa', '{OWNER}', 1, 'Raport', 'c', 'S1', 1, '6.0')"));
  auto M = Module();
  EXPECT_EQ(Rows(Conn, u"SELECT idn, lastused, useridn FROM profile ORDER BY idn"_qs),
            QStringList({u"{1}|1|jan"_qs, u"{2}|0|jan"_qs, u"{3}|1|ewa"_qs}));
  EXPECT_EQ(M->Profiles()->RecordCount(), 2);
  M->SetUserIdn(u"ewa"_qs);
  EXPECT_EQ(M->Profiles()->RecordCount(), 1);
  M->OpenProfile(1, u"S1"_qs, u"6.0"_qs);
  EXPECT_EQ(M->ApplyChanges(), 0);
  EXPECT_EQ(Rows(Conn, u"SELECT idn, lastused, useridn FROM profile WHERE useridn = 'jan' ORDER BY idn"_qs),
            QStringList({u"{1}|1|jan"_qs, u"{2}|0|jan"_qs}));
  // The owner of a user's profiles without one is bound from the people table.
  Conn->ExecSQL(QStringLiteral("INSERT INTO osoby (GUID, idnuser) VALUES ('{PERSON}', 'ola')"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO profile (idn, id, useridn, OwnerGUID, typ, name, IdStored, lastused, "
                               "wersja) VALUES ('{4}', 0, 'ola', '', 1, 'x', 'S2', 0, '6.0')"));
  M->SetUserIdn(u"ola"_qs);
  EXPECT_EQ(Rows(Conn, u"SELECT OwnerGUID FROM profile WHERE idn = '{4}'"_qs), QStringList{u"{PERSON}"_qs});
}

// Saving under the name of a profile of the same identity asks first: No leaves both
// rows, Yes writes over the named one. A template named as the default is refused.
TEST_F(ProfileOnMariaDB, SavingUnderAnExistingNameAsksAndTheDefaultNameIsNoTemplate) {
  auto M = Module();
  TProfileStored Store;
  Identify(Store, u"S1"_qs, 2);
  Store.SetStoredText(u"pierwszy"_qs);
  M->OpenForStored(&Store);
  Gui->Name = u"Raport"_qs;
  M->SaveAsDialog(&Store);
  // Opening an empty profile stored the component's state in it.
  EXPECT_EQ(Stored(u"S1"_qs),
            QStringList({u"<domyślny>|1|6.0|>/pierwszy/<|jan"_qs, u"Raport|0|6.0|>/pierwszy/<|jan"_qs}));

  Store.SetStoredText(u"drugi"_qs);
  Gui->ConfirmAnswer = false;
  M->SaveAsDialog(&Store);
  EXPECT_TRUE(Gui->Calls.contains(
      u"Confirm(Profil o nazwie \"Raport\" już istnieje.\rCzy chcesz zastąpić go nowymi danymi?|yes)"_qs));
  EXPECT_EQ(Stored(u"S1"_qs).size(), 2);
  EXPECT_TRUE(Stored(u"S1"_qs).contains(u"Raport|0|6.0|>/pierwszy/<|jan"_qs));
  Gui->ConfirmAnswer = true;
  M->SaveAsDialog(&Store);
  EXPECT_TRUE(Stored(u"S1"_qs).contains(u"Raport|0|6.0|>/drugi/<|jan"_qs)) << Stored(u"S1"_qs).join(u'\n').toStdString();
  EXPECT_EQ(Stored(u"S1"_qs).size(), 2);

  Gui->Name = DefaultProfileName;
  M->SaveAsTemplate(&Store);
  EXPECT_TRUE(Gui->Calls.contains(u"ShowMessage(Nie można utworzyć wzorca o nazwie \"<domyślny>\")"_qs));
  EXPECT_EQ(Stored(u"S1"_qs).size(), 2);
}

// An apply that fails keeps the change pending and shows the server's message.
TEST_F(ProfileOnMariaDB, AFailedApplyIsShownAndKeptPending) {
  auto M = Module();
  TProfileStored Store;
  Identify(Store, u"S1"_qs, 2);
  M->OpenForStored(&Store);
  ASSERT_EQ(M->ApplyChanges(), 0);
  // The row's identity is the key: a row of that identity written meanwhile refuses the insert.
  Gui->Name = u"Kopia"_qs;
  Conn->ExecSQL(QStringLiteral("ALTER TABLE profile ADD CONSTRAINT no_copies CHECK (name <> 'Kopia')"));
  struct TDrop {
    TMySQLConnection *C;
    ~TDrop() { C->ExecSQL(QStringLiteral("ALTER TABLE profile DROP CONSTRAINT no_copies")); }
  } Drop{Conn};
  M->SaveAsDialog(&Store);
  EXPECT_NE(M->Profiles()->ChangeCount(), 0);
  EXPECT_FALSE(M->LastApplyError().isEmpty());
  ASSERT_FALSE(Gui->Calls.isEmpty());
  EXPECT_TRUE(Gui->Calls.last().startsWith(u"ShowMessage(Zmiany profilu nie zostały zapisane:\n"_qs))
      << Gui->Calls.last().toStdString();
  EXPECT_TRUE(Gui->Calls.last().contains(u"no_copies"_qs)) << Gui->Calls.last().toStdString();
  EXPECT_EQ(Stored(u"S1"_qs).size(), 1);
}

// --- Templates through the template dialog ------------------------------------------------

namespace {

// Templates of a filter set (kind 200) saved by jan, and one of ewa's.
class ProfileTemplatesOnMariaDB : public ProfileOnMariaDB {
protected:
  void SetUp() override {
    ProfileOnMariaDB::SetUp();
    if (IsSkipped())
      return;
    GuiTest::App();
    Identify(Store, u"F1"_qs, 200);
    M = Module();
    Store.SetStoredText(u"bieżący"_qs);
    M->OpenForStored(&Store);
    for (const auto &[Name, Text] : {std::pair{u"Alfa"_qs, u"tekst alfa"_qs}, {u"Beta 'b'"_qs, u"tekst beta"_qs}}) {
      Store.SetStoredText(Text);
      Gui->Name = Name;
      M->SaveAsTemplate(&Store);
    }
    Conn->ExecSQL(QStringLiteral("INSERT INTO profile (idn, id, useridn, OwnerGUID, typ, name, valuex, IdStored, "
                                 "lastused, wersja) VALUES ('{EWA}', 0, 'ewa', '{GEWA}', 200, 'Ewy', '>/od ewy/<', "
                                 "'F1', 0, '6.0')"));
    Store.SetStoredText(u"bieżący"_qs);
  }

  // name|valuex|useridn of the templates of F1 (not the default), by user and name.
  QStringList Templates() {
    return Rows(Conn, u"SELECT name, valuex, useridn FROM profile WHERE IdStored = 'F1' AND name <> '<domyślny>' "
                      u"ORDER BY useridn, name"_qs);
  }

  // A script choosing the row named Name (all users' rows with Others) and clicking OK.
  static std::function<void(TForm &)> Choose(const QString &Name, bool Others = false) {
    return [Name, Others](TForm &F) {
      auto &D = dynamic_cast<TEProfile &>(F);
      if (Others)
        GuiTest::Click(D.ShowAll, QPoint(6, D.ShowAll->height() / 2));
      ASSERT_TRUE(D.Shown()->Locate(u"name"_qs, Variant(Name), {})) << Name.toStdString();
      GuiTest::ClickButton(F, "btOK");
    };
  }

  TProfileStored Store;
  std::unique_ptr<TDProfile> M;
  GuiTest::TDriverScope Driver;
};

} // namespace

// Choosing a template gives the component its text; a cancel changes nothing; the
// dialog shows the user's templates of that identity only, as the server's SELECT does.
TEST_F(ProfileTemplatesOnMariaDB, ChooseTemplateReadsTheChosenTemplate) {
  ASSERT_EQ(Templates(), QStringList({u"Ewy|>/od ewy/<|ewa"_qs, u"Alfa|>/tekst alfa/<|jan"_qs,
                                      u"Beta 'b'|>/tekst beta/<|jan"_qs}));
  QStringList Shown;
  Driver->Script = [&](TForm &F) {
    auto &D = dynamic_cast<TEProfile &>(F);
    for (D.Shown()->First(); !D.Shown()->Eof(); D.Shown()->Next())
      Shown << D.Shown()->FieldByName(u"name"_qs)->AsString();
    GuiTest::ClickButton(F, "btCancel");
  };
  EXPECT_FALSE(M->ChooseTemplate(&Store));
  Shown.sort();
  EXPECT_EQ(Shown, Rows(Conn, u"SELECT name FROM profile WHERE IdStored = 'F1' AND typ = 200 AND useridn = 'jan' "
                              u"AND name <> '<domyślny>' ORDER BY name"_qs));
  EXPECT_EQ(Store.GetStoredText(), u"bieżący"_qs);
  EXPECT_FALSE(M->Profiles()->Filtered()) << "the dialog's filter goes with it";

  Driver->Script = Choose(u"Beta 'b'"_qs);
  EXPECT_TRUE(M->ChooseTemplate(&Store));
  EXPECT_EQ(Store.GetStoredText(), u"tekst beta"_qs);
  EXPECT_FALSE(M->Profiles()->Filtered());
  // Another user's template is taken over: the user's own copy, read again from the server.
  Driver->Script = Choose(u"Ewy"_qs, true);
  EXPECT_TRUE(M->ChooseTemplate(&Store));
  EXPECT_EQ(Store.GetStoredText(), u"od ewy"_qs);
  EXPECT_EQ(Rows(Conn, u"SELECT useridn, valuex FROM profile WHERE name = 'Ewy' ORDER BY useridn"_qs),
            QStringList({u"ewa|>/od ewy/<"_qs, u"jan|>/od ewy/<"_qs}));
  EXPECT_EQ(Driver->Forms, 3);
}

// Managing renames and deletes the user's own templates; the changes reach the server
// when the dialog closes, and another user's template cannot be touched.
TEST_F(ProfileTemplatesOnMariaDB, ManageTemplatesRenamesAndDeletesOnesOwn) {
  Driver->Script = [this](TForm &F) {
    auto &D = dynamic_cast<TEProfile &>(F);
    ASSERT_TRUE(D.Shown()->Locate(u"name"_qs, Variant(u"Alfa"_qs), {}));
    Gui->Name = u"Gamma \\ 'g'"_qs;
    D.ActionRename->Execute();
    ASSERT_TRUE(D.Shown()->Locate(u"name"_qs, Variant(u"Beta 'b'"_qs), {}));
    D.ActionDelete->Execute();
    GuiTest::Click(D.ShowAll, QPoint(6, D.ShowAll->height() / 2));
    ASSERT_TRUE(D.Shown()->Locate(u"name"_qs, Variant(u"Ewy"_qs), {}));
    EXPECT_FALSE(D.ActionRename->Enabled());
    EXPECT_FALSE(D.ActionDelete->Enabled());
    GuiTest::ClickButton(F, "btOK");
  };
  EXPECT_TRUE(M->ManageTemplates(&Store));
  EXPECT_EQ(Templates(), QStringList({u"Ewy|>/od ewy/<|ewa"_qs, u"Gamma \\ 'g'|>/tekst alfa/<|jan"_qs}));
  EXPECT_EQ(Store.GetStoredText(), u"bieżący"_qs) << "managing chooses nothing";
  EXPECT_FALSE(M->Profiles()->Filtered());
}
