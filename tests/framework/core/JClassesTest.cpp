/*
 * Checks the default services, the lifetime of reference-counted components and the start-up
 * sequence, largely through global service variables. Because those globals are shared by the
 * whole test program, each test that sets them has to put them back: the translation test uses a
 * scope object, the start-up tests call FinalizeUnits and then empty the slots they filled.
 * Lifetimes are observed from outside, by guarded or weak pointers that don't keep their object
 * alive, and by log lines written from a destructor and from start-up callbacks.
 */
#include "framework/core/JClasses.h"
#include "framework/core/JAppIdentity.h"
#include "framework/core/JDataModuleIntf.h"
#include "framework/core/JDateTexts.h"
#include "framework/core/JFormMerge.h"
#include "framework/core/JStartup.h"
#include "framework/core/JmStoreUtils.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JmTimeUtils.h"

#include "CoreTestSupport.h"

#include <QPointer>

namespace {

// A translation service that knows one translation and logs its release.
class TDictionaryLanguages : public TAppLanguagesPersist {
public:
  // The log is optional and not owned. When one is given it must outlive the service, because the
  // destructor writes to it.
  explicit TDictionaryLanguages(QStringList *Log = nullptr) : FLog(Log) {}
  ~TDictionaryLanguages() override {
    if (FLog)
      *FLog << u"database translations released"_qs;
  }

protected:
  // Decides which lookups succeed, and knows context 0 only. A request for context 7 can therefore
  // succeed only if the caller tries again with 0. "Strona (pl)" is accepted for "en" because it
  // is the Polish result that gets translated a second time.
  bool LocateTranslation(const QString &Text, const QString &Language, int Context) override {
    if (Context != 0)
      return false;
    return (Text == u"Strona"_qs && Language == u"pl"_qs) ||
           ((Text == u"Strona"_qs || Text == u"Strona (pl)"_qs) && Language == u"en"_qs);
  }
  // Looks at the language alone and reports success for any text, so it gives sensible results
  // only for a text that LocateTranslation has accepted.
  bool ReadTranslation(const QString &, const QString &Language, QString &Translation, int) override {
    Translation = Language == u"en"_qs ? u"Page"_qs : u"Strona (pl)"_qs;
    return true;
  }

private:
  QStringList *FLog;
};

} // namespace

TEST(JClasses, DefaultTranslationServiceTranslatesNothing) {
  TAppLanguagesPersist Languages;
  EXPECT_EQ(Languages.GetBaseLanguage(), u"pl"_qs);
  EXPECT_EQ(Languages.GetLanguage(), CurrentLanguage);
  EXPECT_EQ(Languages.TranslateText(u"Tekst"_qs, QString(), 0), u"Tekst"_qs);
  // With no translation found, a non-empty default wins over the source text; the empty default in
  // the check above gives the source text back.
  EXPECT_EQ(Languages.TranslateText(u"Tekst"_qs, u"Domyślny"_qs, 3), u"Domyślny"_qs);
  EXPECT_EQ(Languages.TranslateTo(u"Tekst"_qs, u"en"_qs, 0), u"Tekst"_qs);
  // Starts with a text of its own, so the check shows that a missing translation leaves the value
  // alone and doesn't store the source text in it.
  Variant Value(u"bez zmian"_qs);
  Languages.TranslateValue(u"Tekst"_qs, Value, u"en"_qs, 0);
  EXPECT_EQ(Value.AsString(), u"bez zmian"_qs);
  EXPECT_FALSE(Languages.SetTranslation(u"a"_qs, u"en"_qs, u"b"_qs, 0));
  QString Out = u"x"_qs;
  EXPECT_FALSE(Languages.GetTranslation(u"a"_qs, u"en"_qs, Out, 0));
  EXPECT_EQ(Languages.GetTranslationsDataSet(), nullptr);
}

TEST(JClasses, TranslationFallsBackToTheGeneralContextAndChainsThroughAppLanguages) {
  auto Service = std::make_shared<TDictionaryLanguages>();
  // The second translation step goes through the global variable, so the service must be installed
  // there as well as called directly. Leaving the scope empties the variable again, which the
  // start-up test requires.
  TServiceScope<IAppLanguages> Scope(AppLanguages, Service);
  // Context 7 is refused by LocateTranslation, so this result proves the second attempt with
  // context 0.
  EXPECT_EQ(Service->TranslateText(u"Strona"_qs, QString(), 7), u"Strona (pl)"_qs);
  EXPECT_EQ(Service->TranslateTo(u"Strona"_qs, u"en"_qs, 5), u"Page"_qs);
  // Holds a number at first, to show that a found translation replaces the value together with its
  // type.
  Variant Value(12);
  Service->TranslateValue(u"Strona"_qs, Value, QString(), 0);
  EXPECT_EQ(Value.AsString(), u"Strona (pl)"_qs);
  // With a target language the "pl" text is translated once more, through AppLanguages.
  Service->TranslateValue(u"Strona"_qs, Value, u"en"_qs, 0);
  EXPECT_EQ(Value.AsString(), u"Page"_qs);
  // A text the service doesn't know must leave the old value, even with a target language given.
  Variant Unknown(u"stare"_qs);
  Service->TranslateValue(u"Nieznane"_qs, Unknown, u"en"_qs, 0);
  EXPECT_EQ(Unknown.AsString(), u"stare"_qs);
}

TEST(JClasses, ApplicationSupportDefaults) {
  TApplicationSupportClass Support;
  EXPECT_EQ(Support.GetScreenWidth(), 800);
  EXPECT_EQ(Support.GetScreenHeight(), 600);
  EXPECT_EQ(Support.GetExeName(), QString());
  EXPECT_EQ(Support.GetTitle(), QString());
  Support.SetTitle(u"Tytuł"_qs);
  EXPECT_EQ(Support.GetTitle(), u"Tytuł"_qs);
  // Passed by reference, so the test checks that the default search reports success without
  // changing the name.
  QString File = u"raport.rtm"_qs;
  EXPECT_TRUE(Support.FindReportFile(File, true));
  EXPECT_EQ(File, u"raport.rtm"_qs);
  EXPECT_EQ(Support.GetHostText(2), QString());
  EXPECT_FALSE(Support.IsDebuggerPresent()); // tests do not run under a tracer
}

TEST(JClasses, ReportActionToOutputMode) {
  // Indexed by the action number: 3 gives 2 and 4 gives 8. Actions 0, 6 and 7 give 7, which is
  // also the answer for 255, the largest value a uint8_t can hold.
  const int Expected[] = {7, 0, 1, 2, 8, 9, 7, 7};
  for (int Kind = 0; Kind < 8; ++Kind)
    EXPECT_EQ(ReportActionToOutputMode(uint8_t(Kind)), Expected[Kind]) << Kind;
  EXPECT_EQ(ReportActionToOutputMode(255), 7);
}

namespace {

// Derives virtually from IInterface, so that a class which also reaches IInterface through another
// virtual path has one shared base and no ambiguous conversion.
class ISample : public virtual IInterface {
public:
  virtual int Answer() = 0;
};

class TSampleComponent : public TJmInterfacedComponent, public ISample {
public:
  using TJmInterfacedComponent::TJmInterfacedComponent;
  int Answer() override { return 42; }
};

// Answers 7 where the component answers 42, so a check can't pass with the wrong object behind the
// interface.
class TSampleModule : public TDataModuleIntf, public ISample {
public:
  using TDataModuleIntf::TDataModuleIntf;
  int Answer() override { return 7; }
};

} // namespace

TEST(JClasses, ReferenceCountedComponentLivesWhileItsInterfaceLives) {
  auto *Counted = TJmInterfacedComponent::CreateRefCounted<TSampleComponent>(nullptr);
  // A QPointer becomes null when its object is destroyed and doesn't keep it alive, so it can be
  // tested after the component is gone.
  QPointer<QObject> Guard(Counted);
  std::shared_ptr<ISample> Intf = GetInterface<ISample>(Counted);
  ASSERT_TRUE(Intf);
  EXPECT_EQ(Intf->Answer(), 42);
  // Copying the pointer shares the existing handle and leaves the component's count at 1. Asking
  // GetInterface again makes a second handle, and the count becomes 2.
  std::shared_ptr<ISample> Copy = Intf;
  EXPECT_EQ(Counted->RefCount(), 1);
  std::shared_ptr<ISample> Second = GetInterface<ISample>(Counted);
  EXPECT_EQ(Counted->RefCount(), 2);
  // The first handle is still held by Copy, so only the release of Second lowers the count, from 2
  // to 1. Clearing Copy takes it to 0 and frees the component.
  Intf = nullptr;
  Second = nullptr;
  EXPECT_TRUE(Guard);
  Copy = nullptr;
  EXPECT_FALSE(Guard);
}

TEST(JClasses, OwnedComponentSurvivesItsInterface) {
  TComponent Owner;
  auto *Owned = TJmInterfacedComponent::CreateRefCounted<TSampleComponent>(&Owner);
  QPointer<QObject> Guard(Owned);
  std::shared_ptr<ISample> Intf = GetInterface<ISample>(Owned);
  EXPECT_EQ(Owned->_AddRef(), -1); // the owner does not count
  // Balances the _AddRef made inside the check above.
  Owned->_Release();
  Intf = nullptr;
  EXPECT_TRUE(Guard);

  // A component made with Create and no owner does not count either.
  auto *Plain = new TSampleComponent(nullptr);
  QPointer<QObject> PlainGuard(Plain);
  // Takes an interface and drops it at once: on a counting component this would bring the count to
  // 0 and free it.
  GetInterface<ISample>(Plain).reset();
  EXPECT_TRUE(PlainGuard);
  // No owner and no count will free this component, so the test does it.
  Plain->Free();
}

TEST(JClasses, CountingOwnerCountsForItsComponents) {
  auto *Owner = TJmInterfacedComponent::CreateRefCounted<TSampleComponent>(nullptr);
  QPointer<QObject> OwnerGuard(Owner);
  auto *Child = new TSampleComponent(Owner);
  std::shared_ptr<ISample> ChildIntf = GetInterface<ISample>(Child);
  // The reference was taken on the child, but it is counted on the owner. Releasing it brings the
  // owner's count to 0 and destroys the owner.
  EXPECT_EQ(Owner->RefCount(), 1);
  ChildIntf = nullptr;
  EXPECT_FALSE(OwnerGuard); // the child's interface held the owner
}

TEST(JClasses, DataModuleFreedWithItsLastInterface) {
  auto *Module = TDataModuleIntf::CreateRefCounted<TSampleModule>();
  QPointer<QObject> Guard(Module);
  std::shared_ptr<ISample> Intf = GetInterface<ISample>(Module);
  EXPECT_EQ(Intf->Answer(), 7);
  EXPECT_TRUE(Module->RefCounted());
  Intf = nullptr;
  EXPECT_FALSE(Guard);

  // Made with plain new instead of CreateRefCounted, so the test ends its life through FreeSelf
  // while a handle still exists.
  auto *Other = new TSampleModule();
  QPointer<QObject> OtherGuard(Other);
  std::shared_ptr<IDataModuleIntf> Free = GetInterface<IDataModuleIntf>(Other);
  Free->FreeSelf();
  EXPECT_FALSE(OtherGuard);
  Free = nullptr; // the handle of a module already gone does nothing
}

TEST(JStartup, StartsInOrderAndShutsDownInReverse) {
  QStringList Log;
  // The three services must be empty at the start; otherwise a leftover from an earlier test could
  // pass for something the start-up installed.
  ASSERT_EQ(ApplicationSupport, nullptr);
  ASSERT_EQ(AppLanguages, nullptr);
  ASSERT_EQ(GuiSupport, nullptr);
  QStringList Names;
  for (const TStartupUnit &Unit : StartupUnits())
    Names << Unit.Name;
  EXPECT_EQ(Names, QStringList({u"ObjReaderWriter"_qs, u"DataAccess"_qs, u"JClasses"_qs, u"JDateTexts"_qs,
                                u"JSysInfo"_qs, u"JmTimeUtils"_qs, u"JFormMerge"_qs, u"UIServices"_qs,
                                u"JAppIdentity"_qs}));
  // Entries may be added only to units open to them, such as DataAccess and UIServices. The name
  // JClasses exists in the list but takes no entry.
  EXPECT_THROW(InstallStartupUnit(u"JClasses"_qs, u"X"_qs, nullptr, nullptr), EInvalidOperation);
  EXPECT_THROW(InstallStartupUnit(u"ObjReaderWriter"_qs, u"X"_qs, nullptr, nullptr), EInvalidOperation)
      << "the object-to-XML unit is the framework's own";

  InstallStartupUnit(
      u"DataAccess"_qs, u"Translations"_qs,
      [&] {
        Log << u"data access"_qs;
        // The service gets the same log, so its destruction appears among the start-up lines and
        // can be placed in their order.
        AppLanguages = std::make_shared<TDictionaryLanguages>(&Log);
      },
      [&] { Log << u"data access done"_qs; });
  InstallStartupUnit(
      u"UIServices"_qs, u"GuiSupport"_qs,
      [&] {
        Log << u"ui services"_qs;
        GuiSupport = std::make_shared<TRecordingGuiSupport>();
        // The replacement that names the executable, as the user-interface services' does.
        struct TNamedSupport : TApplicationSupportClass {
          QString GetExeName() override { return u"/opt/kelmo/bin/kelmo"_qs; }
        };
        ApplicationSupport = std::make_shared<TNamedSupport>();
      },
      [&] {
        Log << u"ui services done"_qs;
        // The entry clears the variable it filled.
        GuiSupport = nullptr;
      });
  // The units run in the order listed above. DataAccess comes before JClasses, which replaces the
  // service just installed, and UIServices comes after it, so its application support stays in
  // place.
  InitializeUnits();
  // JClasses released the database service and stored the default.
  EXPECT_EQ(Log, QStringList({u"data access"_qs, u"database translations released"_qs, u"ui services"_qs}));
  ASSERT_TRUE(ApplicationSupport);
  EXPECT_EQ(ApplicationSupport->GetScreenWidth(), 800);
  // The identity texts, the path from the replaced support; the form-merge list.
  EXPECT_EQ((QStringList{AppDefaultTitle, AppOwnerText, AppWelcomeText, AppVersionText, AppNoteText, AppPathText}),
            (QStringList{u"Selvana '2003"_qs, u"(Właściciel nieznany)"_qs, u"Witamy w systemie"_qs, u"1.0"_qs,
                         QString(), u"APLIKACJE\\kelmo\\"_qs}));
  EXPECT_TRUE(AllowRestoreInitialProps);
  ASSERT_NE(FormMergeArray, nullptr);
  EXPECT_TRUE(FormMergeArray->isEmpty());
  EXPECT_EQ(ApplicationSupport->GetScreenHeight(), 600);
  ASSERT_TRUE(AppLanguages);
  // Compares the exact dynamic type, since a TDictionaryLanguages left in place would also be a
  // TAppLanguagesPersist.
  EXPECT_EQ(typeid(*AppLanguages), typeid(TAppLanguagesPersist));
  EXPECT_EQ(PrintSignatureFormat, u" (Quistra) Wydrukowano programem %s %s firmy %s (wer.%s) %s"_qs);
  EXPECT_EQ(ProfileService, nullptr);
  EXPECT_TRUE(GuiSupport);
  EXPECT_NE(DefaultTimeFmtTool, nullptr);
  EXPECT_NE(ObjReaderWriter, nullptr);
  ASSERT_NE(MonthNameList, nullptr);
  EXPECT_TRUE(RegistryRoot.startsWith(u"Programy Quistra\\test_framework_core"_qs)) << RegistryRoot.toStdString();

  // Weak references show what the shutdown releases and when.
  std::weak_ptr<IAppLanguages> Languages = AppLanguages;
  std::weak_ptr<IApplicationSupport> Support = ApplicationSupport;
  FinalizeUnits();
  // Skips the three lines of the start-up. UIServices finishes first because it started last.
  EXPECT_EQ(Log.mid(3), QStringList({u"ui services done"_qs, u"data access done"_qs}));
  // An expired weak pointer proves that the object itself is gone; an empty global alone wouldn't
  // rule out another holder.
  EXPECT_TRUE(Languages.expired());
  EXPECT_TRUE(Support.expired());
  EXPECT_EQ(ApplicationSupport, nullptr);
  EXPECT_EQ(AppLanguages, nullptr);
  EXPECT_TRUE(PrintSignatureFormat.isEmpty());
  EXPECT_EQ(DefaultTimeFmtTool, nullptr);
  EXPECT_EQ(ObjReaderWriter, nullptr);
  EXPECT_EQ(MonthNameList, nullptr);
  EXPECT_TRUE(RegistryRoot.isEmpty());
  EXPECT_EQ(FormMergeArray, nullptr);
  EXPECT_TRUE(AppDefaultTitle.isEmpty() && AppPathText.isEmpty());
  // The entries hold references to the local Log, so they have to leave the global list before
  // this test returns.
  ClearStartupSlot(u"DataAccess"_qs);
  ClearStartupSlot(u"UIServices"_qs);
}

namespace {

TEST(JStartup, SlotEntriesRunInOrderFinishInReverseAndKeepTheirPlaceWhenReplaced) {
  QStringList Log;
  // Tag is captured by value because the callbacks run after this helper has returned. Log is
  // captured by reference and must live until the slots are cleared.
  const auto Entry = [&](const QString &Slot, const QString &Name, const QString &Tag) {
    InstallStartupUnit(
        Slot, Name, [&Log, Tag] { Log << Tag + u" up"_qs; }, [&Log, Tag] { Log << Tag + u" down"_qs; });
  };
  Entry(u"DataAccess"_qs, u"A"_qs, u"a1"_qs);
  Entry(u"UIServices"_qs, u"C"_qs, u"c"_qs);
  Entry(u"DataAccess"_qs, u"B"_qs, u"b"_qs);
  Entry(u"UIServices"_qs, u"D"_qs, u"d"_qs);
  Entry(u"DataAccess"_qs, u"A"_qs, u"a2"_qs); // replaces A in place, not at the end
  QStringList Names;
  for (const TStartupUnit &Unit : StartupUnits())
    for (const TStartupEntry &E : Unit.Entries)
      Names << Unit.Name + u":"_qs + E.Name;
  // Units without entries add nothing to Names, which is why the fixed units don't show up.
  // Installing A a second time leaves four entries, not five.
  EXPECT_EQ(Names, QStringList({u"DataAccess:A"_qs, u"DataAccess:B"_qs, u"UIServices:C"_qs, u"UIServices:D"_qs}));

  InitializeUnits();
  InitializeUnits(); // nothing runs twice
  EXPECT_EQ(Log, QStringList({u"a2 up"_qs, u"b up"_qs, u"c up"_qs, u"d up"_qs}));
  // Dropped so that the next comparison sees the shutdown lines alone.
  Log.clear();
  FinalizeUnits();
  EXPECT_EQ(Log, QStringList({u"d down"_qs, u"c down"_qs, u"b down"_qs, u"a2 down"_qs}));
  ClearStartupSlot(u"DataAccess"_qs);
  ClearStartupSlot(u"UIServices"_qs);
  // Clearing is limited in the same way as installing: a unit that takes no entries refuses it.
  EXPECT_THROW(ClearStartupSlot(u"JClasses"_qs), EInvalidOperation);
}

} // namespace
