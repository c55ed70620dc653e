// The profile dialog driven with clicks over a recording profile store, and the custom
// colour list.

#include "MemoryProfile.h"
#include "UiTestSupport.h"

#include "framework/core/JAppIdentity.h"
#include "framework/core/JStartup.h"
#include "framework/core/JProps.h"
#include "framework/ui/E_Profil.h"
#include "framework/ui/JColor.h"
#include "platform/gui/Button.h"

#include <QLabel>
#include <QPushButton>
#include "platform/rtl/Scope.h"

namespace {

// Records the dialog operations the buttons call.
class TRecordingProfile : public TMemoryProfile {
public:
  // Holds the operation names in press order, so comparing the whole list checks both the order
  // and that nothing was called twice.
  QStringList Calls;
  QString GetUserIdn() override { return QStringLiteral("jan"); }
  void SaveForStored(IProfileStored *) override { Calls << QStringLiteral("SaveForStored"); }
  void SaveAsDialog(IProfileStored *) override { Calls << QStringLiteral("SaveAsDialog"); }
  void SaveAsTemplate(IProfileStored *) override { Calls << QStringLiteral("SaveAsTemplate"); }
  void ChooseDialog(IProfileStored *S) override {
    Calls << QStringLiteral("ChooseDialog");
    // The new name goes only into the store, so the dialog can show it only by reading the store
    // again after the call.
    S->SetStored_Name(QStringLiteral("Inny"));
  }
  // The comma operator records the call first and then yields true as the return value.
  bool ChooseTemplate(IProfileStored *) override { return Calls << QStringLiteral("ChooseTemplate"), true; }
  void RenameDialog(IProfileStored *) override { Calls << QStringLiteral("RenameDialog"); }
  bool ManageTemplates(IProfileStored *) override { return Calls << QStringLiteral("ManageTemplates"), true; }
};

// Counts the restore requests that reach the store instead of carrying them out.
class TCountingStore : public TProfileStored {
public:
  void RestoreInitialProps() override { ++Restores; }
  int Restores = 0;
};

class ProfileDialog : public UiFixture {};

} // namespace

// Kinds 0, 200 and 201 as a table: labels, the template captions, renaming hidden, and
// which operation each button calls; the choice's new name shows at once.
TEST_F(ProfileDialog, ButtonsByKind) {
  const struct {
    int Kind;
    bool Templates;
  } Cases[] = {{0, false}, {200, true}, {201, true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Kind);
    // Both recorders are made anew for each kind, so Calls holds one kind's clicks only.
    TRecordingProfile Profile;
    TCountingStore Store;
    // The angle brackets, the Polish letter and the apostrophe in the next value must reach the
    // fields unchanged.
    Store.SetStored_Name(QStringLiteral("<domyślny>"));
    Store.SetStored_IdStored(QStringLiteral("Lista'1"));
    Store.SetStored_Type(C.Kind);
    TEProfil Form;
    Form.Setup(&Profile, &Store);
    // The form has to be shown before the checks, because isVisible() is false for any child of a
    // hidden window.
    Form.show();
    EXPECT_EQ(Form.ENazwa->text(), u"<domyślny>"_qs);
    EXPECT_EQ(Form.EWlasciciel->text(), u"jan"_qs);
    EXPECT_EQ(Form.EUdzial->text(), u"Lista'1"_qs);
    EXPECT_EQ(Form.ETyp->text(), QString::number(C.Kind));
    EXPECT_EQ(Form.BtnNazwa->isVisible(), !C.Templates);
    // The ampersand marks the shortcut letter and is part of the compared caption.
    EXPECT_EQ(Form.BtnZapiszJako->text(),
              C.Templates ? u"Zachowaj j&ako wzorzec..."_qs : u"Zapisz j&ako..."_qs);
    EXPECT_EQ(Form.BtnWybierz->text(), C.Templates ? u"&Pobierz ze wzorca"_qs : u"&Wybierz inny"_qs);
    // The order of these names fixes the order of Expected. The rename button comes last and only
    // for kind 0, since it is hidden for the template kinds.
    for (const char *Name : {"BtnZapisz", "BtnZapiszJako", "BtnWybierz", "BtnBrowse"})
      GuiTest::ClickButton(Form, Name);
    if (!C.Templates)
      GuiTest::ClickButton(Form, "BtnNazwa");
    const QStringList Expected =
        C.Templates ? QStringList{u"SaveForStored"_qs, u"SaveAsTemplate"_qs, u"ChooseTemplate"_qs, u"ManageTemplates"_qs}
                    : QStringList{u"SaveForStored"_qs, u"SaveAsDialog"_qs, u"ChooseDialog"_qs, u"RenameDialog"_qs};
    EXPECT_EQ(Profile.Calls, Expected);
    // For kind 0 the recording ChooseDialog put "Inny" into the store and the later rename leaves
    // it alone. ChooseTemplate changes no name, so the template kinds keep the first one.
    EXPECT_EQ(Form.ENazwa->text(), C.Templates ? u"<domyślny>"_qs : u"Inny"_qs);
  }
}

// Restoring the factory settings asks the store only while the core allows it; the
// dialog closes with OK.
TEST_F(ProfileDialog, RestoreFollowsTheCoreFlagAndCloseAnswersOk) {
  TRecordingProfile Profile;
  TCountingStore Store;
  const bool Was = AllowRestoreInitialProps;
  // The flag is global, so it is put back however the test ends.
  TScopeExit Back([&] { AllowRestoreInitialProps = Was; });
  GuiTest::TDriverScope Driver;
  int Clicks = 0;
  // ShowProfileDialog returns only when the dialog closes, so the clicks come from this script,
  // which runs once per dialog. BtnClose has to be last because it ends the dialog.
  Driver->Script = [&](TForm &Form) {
    GuiTest::ClickButton(Form, "BtnRestore");
    ++Clicks;
    GuiTest::ClickButton(Form, "BtnClose");
  };
  AllowRestoreInitialProps = false;
  EXPECT_EQ(ShowProfileDialog(&Profile, &Store), mrOk);
  EXPECT_EQ(Store.Restores, 0);
  AllowRestoreInitialProps = true;
  EXPECT_EQ(ShowProfileDialog(&Profile, &Store), mrOk);
  EXPECT_EQ(Store.Restores, 1);
  // Two counted runs show that the restore button was clicked in both dialogs, so the zero above
  // comes from the flag and not from a click that never happened.
  EXPECT_EQ(Clicks, 2);
  EXPECT_TRUE(Profile.Calls.isEmpty());
}

// AddColor returns how many entries it added, 0 or 1. The table feeds one list in order, so the
// second 0x123456 is refused because the first one is already there.
TEST(CustomColors, AddsOnlyNewUnnamedColoursAndDropsTheOldestPast32) {
  TStringsColor List;
  // 31 is the last index of a full list, not its size: the loop further down reaches a Count of
  // 32.
  EXPECT_EQ(List.MaxCount(), 31);
  const struct {
    TColor Color;
    int Added;
  } Cases[] = {{-1, 0}, {clRed, 0}, {clBtnFace, 0}, {0x123456, 1}, {0x123456, 0}, {0x00ABCDEF & 0xFFFFFF, 1}};
  for (const auto &C : Cases)
    EXPECT_EQ(List.AddColor(C.Color), C.Added) << C.Color;
  ASSERT_EQ(List.Count(), 2);
  // An entry is the colour value as six upper-case hexadecimal digits, and ColorAt turns it back
  // into the number.
  EXPECT_EQ(List.Strings(0), u"123456"_qs);
  EXPECT_EQ(List.Strings(1), u"ABCDEF"_qs);
  EXPECT_EQ(List.ColorAt(1), TColor(0xABCDEF));
  // A name already listed counts as the colour.
  TStringsColor Named;
  // 0xA1 is padded with zeros to "0000A1" before the lookup, so the entry added as text matches.
  Named.Add(u"0000A1"_qs);
  EXPECT_EQ(Named.AddColor(0xA1), 0);

  TStringsColor Full;
  // The loop adds 0x100001 to 0x100020. The 33rd colour then pushes out "100001", so "100002"
  // moves to index 0 and "200000" takes index 31.
  for (int I = 1; I <= 32; ++I)
    ASSERT_EQ(Full.AddColor(0x100000 + I), 1);
  ASSERT_EQ(Full.Count(), 32);
  EXPECT_EQ(Full.AddColor(0x200000), 1);
  EXPECT_EQ(Full.Count(), 32);
  EXPECT_EQ(Full.Strings(0), u"100002"_qs);
  EXPECT_EQ(Full.Strings(31), u"200000"_qs);
}

TEST(CustomColors, TheProgramsListStartsWithEighteenColours) {
  ClearStartupSlot(u"UIServices"_qs);
  // Clears the slot again at the end, also when an ASSERT leaves the test early, so later tests
  // don't find this unit.
  TScopeExit Clear([] { ClearStartupSlot(u"UIServices"_qs); });
  InstallColorStartupUnit();
  // Points into the registered units, so the slot must not be cleared before Finalization has been
  // called through it.
  const TStartupEntry *Entry = nullptr;
  for (const TStartupUnit &U : StartupUnits())
    if (U.Name == u"UIServices"_qs)
      for (const TStartupEntry &E : U.Entries)
        if (E.Name == u"JColor"_qs)
          Entry = &E;
  ASSERT_NE(Entry, nullptr);
  Entry->Initialization();
  ASSERT_NE(CustomColors, nullptr);
  QStringList Names;
  for (int I = 0; I < CustomColors->Count(); ++I)
    Names << CustomColors->Strings(I);
  // Three groups of six, in this order. In each group one hexadecimal digit falls from F to A:
  // 00F001 to 00A001, 000F01 to 000A01, then 0000F1 to 0000A1.
  EXPECT_EQ(Names, QStringList({u"00F001"_qs, u"00E001"_qs, u"00D001"_qs, u"00C001"_qs, u"00B001"_qs, u"00A001"_qs,
                                u"000F01"_qs, u"000E01"_qs, u"000D01"_qs, u"000C01"_qs, u"000B01"_qs, u"000A01"_qs,
                                u"0000F1"_qs, u"0000E1"_qs, u"0000D1"_qs, u"0000C1"_qs, u"0000B1"_qs, u"0000A1"_qs}));
  Entry->Finalization();
  EXPECT_EQ(CustomColors, nullptr);
}
