#include "AppModuleSupport.h"
#include "SpecialFiles.h"

#include "framework/controls/JAction.h"
#include "framework/data/JBrowseIntf.h"
#include "framework/data/JDBRights.h"
#include "platform/gui/ActionList.h"

#include <QTemporaryDir>
#include <map>

using namespace AppModuleTest;

namespace {

class AppModuleCores : public Fixture {};

// An actor that records every request and handles EXECUTE_SYSID when told to.
class TRecordingActor : public QObject, public IDataSetBrowseShell {
public:
  TRecordingActor(QString Name, std::vector<QString> &Log, bool Handles)
      : FName(std::move(Name)), FLog(Log), FHandles(Handles) {}
  void GetEmptyKeyValue(Variant &Value) override { Value = Null(); }
  void RightsChanged(QObject *, const QString &Event, const Variant &Param, bool &Handled) override {
    // Param is read as an array of two, the core's id and the parameter, so executing core 12 with
    // "p" on actor C logs "C EXECUTE_SYSID 12/p".
    FLog.push_back(FName + u' ' + Event + u' ' + VarToStr(VarArrayGet(Param, 0)) + u'/' +
                   VarToStr(VarArrayGet(Param, 1)));
    // Handled is assigned for other events too, so CHANGED_SYSID leaves it false even in an actor
    // that handles execution.
    Handled = FHandles && Event == QLatin1String("EXECUTE_SYSID");
  }

private:
  QString FName;
  // A reference to the test's own vector: the vector must be declared before the actors and
  // outlive them.
  std::vector<QString> &FLog;
  bool FHandles;
};

// A rights service that knows some rights and gives the default for the rest.
class TFakeRights : public IUserRights {
public:
  std::map<QString, int> Levels;
  // The names in the order they were asked, which also shows the cores that were skipped without a
  // question.
  std::vector<QString> Asked;
  // The answer for a right missing from Levels, well apart from the levels 0 to 5 used by the
  // visibility rules.
  int Default = -100;
  int GetAccessLevel(const QString &RightName) override {
    Asked.push_back(RightName);
    const auto It = Levels.find(RightName);
    return It == Levels.end() ? Default : It->second;
  }
  void SetDefaultAccessLevel(int Level) override { Default = Level; }
  QString GetUserText() override { return {}; }
  void AdjustConnectionParams(TStrings *) override {}
};

} // namespace

TEST_F(AppModuleCores, FrameworkActionsTakeTheirCaptionSection) {
  // NumSection counts the parts between the bars from zero and also picks the visibility rule: 2
  // on "Nowy|Otwórz|Zapisz" gives "Zapisz", and level 5 makes it visible.
  const struct {
    int NumSection;
    QString Caption;
    int Level;
    QString Expected;
    bool Visible;
  } Cases[] = {
      {2, "Nowy|Otwórz|Zapisz", 5, "Zapisz", true},   // kind 2: level above 0
      {2, "Nowy|Otwórz", 0, "Nowy|Otwórz", false},   // no third section: the whole caption
      {0, "Nowy|Otwórz", 1, "Nowy", false},          // kind 0: level above 1
      {0, "Sam", 2, "Sam", true},
      {1, "A|B", 4, "B", false},                     // kind 1: level 5 only
      {1, "A|B", 5, "B", true},
      {3, "A|B|C|D", 0, "D", true},                  // other kinds: UnVisible
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Caption.toStdString() + " " + std::to_string(C.NumSection));
    SetCores({{"C1", C.Caption, "h", "", 0, 0, 0, 0, C.Level}});
    TActionCore Action;
    Action.SetCoreId(QStringLiteral("C1"));
    Action.SetNumSection(C.NumSection);
    // Starts from the opposite of the expected state, so the check passes only if applying the
    // core really sets Visible.
    Action.SetVisible(!C.Visible);
    Module->ApplyCoreToAction(&Action);
    EXPECT_EQ(Action.Caption(), C.Expected);
    // The hint follows the caption's section, although the core has its own hint "h".
    EXPECT_EQ(Action.Hint(), C.Expected);
    EXPECT_EQ(Action.Visible(), C.Visible);
    EXPECT_TRUE(Action.Enabled());
  }
}

TEST_F(AppModuleCores, VisibilityByKindAndLevel) {
  // Reference: kind 0 needs level 2 or more, kind 1 exactly 5, kind 2 at least 1,
  // any other kind reads UnVisible.
  for (int Level = 0; Level <= 5; ++Level)
    for (int UnVisible = 0; UnVisible <= 1; ++UnVisible) {
      SetCores({{"C", "c", "", "", 0, UnVisible, 0, 0, Level}});
      for (int Kind = -1; Kind <= 4; ++Kind) {
        SCOPED_TRACE(std::to_string(Level) + "/" + std::to_string(UnVisible) + "/" + std::to_string(Kind));
        // For kinds 0 to 2 only the level counts, even with UnVisible set: at level 3 with
        // UnVisible 1, kinds 0 and 2 are visible, while 1, -1, 3 and 4 are not.
        const bool Expected = Kind == 0 ? Level >= 2 : Kind == 1 ? Level == 5 : Kind == 2 ? Level >= 1 : !UnVisible;
        EXPECT_EQ(Module->IsCoreVisible(QStringLiteral("C"), Kind), Expected);
      }
    }
}

TEST_F(AppModuleCores, UnknownCoresStayEnabledVisibleAndLeaveActionsAlone) {
  SetCores({{"1", "Pierwszy", "Podpowiedź", "OPEN", 1, 1, 0, 0, 0}, {"2", "Drugi", "", "", 0, 0, 0, 0, 0}});
  EXPECT_FALSE(Module->IsCoreEnabled(QStringLiteral("1")));
  EXPECT_TRUE(Module->IsCoreEnabled(QStringLiteral("2")));
  EXPECT_TRUE(Module->IsCoreEnabled(QStringLiteral("nie ma")));
  // Kind 1 would need level 5 from a known core; an unknown one is visible regardless.
  EXPECT_TRUE(Module->IsCoreVisible(QStringLiteral("nie ma"), 1));
  QString Text = QStringLiteral("bez zmian");
  EXPECT_FALSE(Module->GetCoreCaption(QStringLiteral("nie ma"), Text));
  EXPECT_FALSE(Module->GetCoreHint(QStringLiteral("nie ma"), Text));
  // A failed lookup returns False and must leave the caller's text as it was.
  EXPECT_EQ(Text, QStringLiteral("bez zmian"));
  EXPECT_TRUE(Module->GetCoreHint(QStringLiteral("1"), Text));
  EXPECT_EQ(Text, QStringLiteral("Podpowiedź"));
  EXPECT_TRUE(Module->GetCoreImageKey(QStringLiteral("1"), Text));
  EXPECT_EQ(Text, QStringLiteral("OPEN"));

  TActionCore Unknown;
  Unknown.SetCoreId(QStringLiteral("nie ma"));
  Unknown.SetCaption(QStringLiteral("własny"));
  Module->ApplyCoreToAction(&Unknown);
  EXPECT_EQ(Unknown.Caption(), QStringLiteral("własny"));
  EXPECT_TRUE(Unknown.Visible());

  TDAppModule Empty;
  EXPECT_TRUE(Empty.IsCoreEnabled(QStringLiteral("1"))) << "no cores loaded";
  EXPECT_FALSE(Empty.GetCoreCaption(QStringLiteral("1"), Text));
}

TEST_F(AppModuleCores, PlainActionsByTagAndActionLists) {
  // Core 7 is disabled but visible, core 8 enabled but hidden. "K" is no number, so no Tag can
  // lead to it.
  SetCores({{"7", "Siódmy", "", "", 1, 0, 0, 0, 0}, {"8", "Ósmy", "", "", 0, 1, 0, 0, 0}, {"K", "Kod", "", "", 0, 0, 0, 0, 5}});
  TActionList List;
  auto *ByTag = new TAction(&List);
  ByTag->SetTag(7);
  ByTag->SetActionList(&List);
  auto *Hidden = new TAction(&List);
  Hidden->SetTag(8);
  Hidden->SetActionList(&List);
  // A framework action whose core is unknown falls back to its Tag, and is then
  // treated as a plain action when it has no section.
  auto *Framework = new TActionCore(&List);
  Framework->SetCoreId(QStringLiteral("brak"));
  Framework->SetTag(7);
  Framework->SetActionList(&List);
  // Has neither a core id nor a Tag set, so no core matches and its own caption has to stay.
  auto *Untouched = new TAction(&List);
  Untouched->SetCaption(QStringLiteral("swój"));
  Untouched->SetActionList(&List);
  Module->ApplyCoresToActionList(&List);
  const struct {
    TAction *Action;
    const char *Caption;
    bool Enabled;
    bool Visible;
  } Cases[] = {{ByTag, "Siódmy", false, true},
               {Hidden, "Ósmy", true, false},
               {Framework, "Siódmy", false, true},
               {Untouched, "swój", true, true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Caption);
    EXPECT_EQ(C.Action->Caption(), QString::fromUtf8(C.Caption));
    EXPECT_EQ(C.Action->Enabled(), C.Enabled);
    EXPECT_EQ(C.Action->Visible(), C.Visible);
  }
  // Core 7 has an empty hint, so the caption serves as the hint.
  EXPECT_EQ(ByTag->Hint(), QStringLiteral("Siódmy"));
}

TEST_F(AppModuleCores, ExecutionGoesFromTheLastActorUntilHandled) {
  std::vector<QString> Log;
  TRecordingActor First(QStringLiteral("A"), Log, true), Second(QStringLiteral("B"), Log, true),
      Third(QStringLiteral("C"), Log, false);
  Module->AddActor(&First);
  Module->AddActor(&Second);
  Module->AddActor(&Third);
  // Added a second time on purpose: C still appears once per event in the log below.
  Module->AddActor(&Third);
  QString Current;
  Module->GetCurrentCore(Current);
  EXPECT_EQ(Current, QStringLiteral("-999"));

  Module->ExecuteCoreEx(nullptr, QStringLiteral("12"), QStringLiteral("p"));
  // C is asked first and declines, B handles it, so A is never asked to execute. The change is
  // then announced to all three, again from the last, without the parameter.
  EXPECT_EQ(Log, (std::vector<QString>{"C EXECUTE_SYSID 12/p", "B EXECUTE_SYSID 12/p", "C CHANGED_SYSID 12/",
                                       "B CHANGED_SYSID 12/", "A CHANGED_SYSID 12/"}));
  Module->GetCurrentCore(Current);
  EXPECT_EQ(Current, QStringLiteral("12"));

  Log.clear();
  Module->ExecuteCore(nullptr, QStringLiteral("12"));
  EXPECT_EQ(Log, (std::vector<QString>{"C EXECUTE_SYSID 12/", "B EXECUTE_SYSID 12/"})) << "the same core: no change";

  Log.clear();
  Module->RemoveActor(&Second);
  Module->RemoveActor(&First);
  Module->RemoveActor(nullptr);
  Module->ExecuteCore(nullptr, QStringLiteral("13"));
  EXPECT_EQ(Log, (std::vector<QString>{"C EXECUTE_SYSID 13/"})) << "nobody handled it";
  Module->GetCurrentCore(Current);
  // An execution nobody handled does not become the current core, so 12 stays and no CHANGED_SYSID
  // was sent.
  EXPECT_EQ(Current, QStringLiteral("12"));
}

TEST_F(AppModuleCores, AccessLevelsComeFromTheRightsService) {
  const std::vector<TCore> Cores = {
      {"A", "a", "", "", 0, 0, 0, 1, 9},   // known right: its level
      {"B", "b", "", "", 0, 0, 2, 4, 9},   // unknown right: the core's default
      {"C", "c", "", "", 0, 0, 0, 0, 9},   // level 0: hidden
      {"D", "d", "", "", 0, 1, 0, 3, 9},   // already hidden: skipped
      {"E", "e", "", "", 0, 0, -1, 3, 9},  // takes no part
  };
  SetCores(Cores);
  Module->ApplyAccessLevels();
  // Reads whichever record is current, which is enough because all five cores start at level 9.
  EXPECT_EQ(Module->GetCores()->FieldByName(QStringLiteral("Poziom"))->AsInteger(), 9) << "no service: unchanged";

  auto Rights = std::make_shared<TFakeRights>();
  Rights->Levels = {{QStringLiteral("A"), 3}, {QStringLiteral("C"), 0}};
  UserRights = Rights;
  // UserRights outlives the test, so it is cleared on any way out, a failed ASSERT included;
  // otherwise later tests would meet this service.
  TScopeExit Release([] { UserRights = nullptr; });
  Module->ApplyAccessLevels();
  // D is already hidden and E has -1, so neither is asked about.
  EXPECT_EQ(Rights->Asked, (std::vector<QString>{"A", "B", "C"}));
  const struct {
    const char *Id;
    int Level;
    int UnVisible;
  } Expected[] = {{"A", 3, 0}, {"B", 4, 0}, {"C", 0, 1}, {"D", 9, 1}, {"E", 9, 0}};
  TClientDataSet *Data = Module->GetCores();
  for (const auto &E : Expected) {
    SCOPED_TRACE(E.Id);
    // Locate also moves the dataset to the record, which the two field reads below depend on.
    ASSERT_TRUE(Data->Locate(QStringLiteral("Core_Id"), QString::fromLatin1(E.Id), {}));
    EXPECT_EQ(Data->FieldByName(QStringLiteral("Poziom"))->AsInteger(), E.Level);
    EXPECT_EQ(Data->FieldByName(QStringLiteral("UnVisible"))->AsInteger(), E.UnVisible);
  }
}

TEST_F(AppModuleCores, SpecialFilesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  // An empty string from CheckRefused is the passing result; otherwise the comparison prints what
  // it returned.
  EXPECT_EQ(SpecialFiles::CheckRefused([this](const QString &P) { Module->LoadCores(P); },
                                       Dir.filePath(QStringLiteral("cores.cds"))),
            QString());
  EXPECT_EQ(SpecialFiles::CheckRefused([this](const QString &P) { Module->LoadImages(P); },
                                       Dir.filePath(QStringLiteral("Images.xml"))),
            QString());
}

TEST_F(AppModuleCores, ADamagedCoresFileIsNamedAndChangesNothing) {
  SetCores({{"1", "Pierwszy", "", "", 0, 0, 0, 0, 0}});
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("cores.cds"));
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  // Cuts the packet to its first 300 bytes, so the file begins like a real one and breaks off. It
  // holds core 2, so a partial load would show up beside core 1.
  File.write(CoresPacket({{"2", "Drugi"}}).toUtf8().left(300));
  // Closed before loading, so that the bytes are on disk and not in the buffer of File.
  File.close();
  try {
    Module->LoadCores(Path);
    ADD_FAILURE() << "a damaged file loaded";
  } catch (const Exception &E) {
    EXPECT_TRUE(E.Message().contains(Path)) << E.Message().toStdString();
  }
  QString Text;
  EXPECT_TRUE(Module->GetCoreCaption(QStringLiteral("1"), Text));
  // The earlier table must survive the failed load whole: core 1 is still found and is the only
  // record.
  EXPECT_EQ(Module->GetCores()->RecordCount(), 1);
}
