/*
 * Runs the framework units' initializations in one fixed order and their finalizations backwards.
 * The list is built on first use from fixed units and empty slots; InstallStartupUnit fills the
 * slots, and only entries installed by then take part in a call of InitializeUnits. The
 * Initialized flags on units and entries are the state the two passes share: they let
 * InitializeUnits be called again for new entries and tell FinalizeUnits what to undo.
 */
#include "framework/core/JStartup.h"

#include "framework/core/JAppIdentity.h"
#include "framework/core/JClasses.h"
#include "framework/core/JDateTexts.h"
#include "framework/core/JFormMerge.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JmStoreUtils.h"
#include "framework/core/JmTimeUtils.h"
#include "platform/rtl/Exception.h"

#include <algorithm>

namespace {

std::vector<TStartupUnit> &Units() {
  // Built on the first call, so the list does not depend on the order in which static objects of
  // different sources are constructed.
  static std::vector<TStartupUnit> List = [] {
    std::vector<TStartupUnit> L;
    const auto Unit = [&L](const char *Name, void (*Init)(), void (*Fin)()) {
      TStartupUnit U;
      U.Name = QString::fromLatin1(Name);
      U.Initialization = Init;
      U.Finalization = Fin;
      // A null initialization is what makes a unit a slot, so a fixed unit must pass one or
      // SlotNamed will accept its name.
      U.IsSlot = !Init;
      L.push_back(std::move(U));
    };
    Unit("ObjReaderWriter", JmStoreUtilsInitialization, JmStoreUtilsFinalization);
    Unit("DataAccess", nullptr, nullptr);
    Unit("JClasses", JClassesInitialization, JClassesFinalization);
    Unit("JDateTexts", JDateTextsInitialization, JDateTextsFinalization);
    Unit("JSysInfo", JSysInfoInitialization, JSysInfoFinalization);
    Unit("JmTimeUtils", JmTimeUtilsInitialization, JmTimeUtilsFinalization);
    Unit("JFormMerge", JFormMergeInitialization, JFormMergeFinalization);
    Unit("UIServices", nullptr, nullptr);
    Unit("JAppIdentity", JAppIdentityInitialization, JAppIdentityFinalization);
    return L;
  }();
  return List;
}

TStartupUnit &SlotNamed(const QString &Name) {
  for (TStartupUnit &Unit : Units())
    if (Unit.IsSlot && Unit.Name == Name)
      return Unit;
  throw EInvalidOperation(QStringLiteral("\"%1\" is not a start-up slot").arg(Name));
}

} // namespace

const std::vector<TStartupUnit> &StartupUnits() { return Units(); }

void InstallStartupUnit(const QString &Slot, const QString &Entry, std::function<void()> Initialization,
                        std::function<void()> Finalization) {
  TStartupUnit &Unit = SlotNamed(Slot);
  auto It = std::find_if(Unit.Entries.begin(), Unit.Entries.end(),
                         [&](const TStartupEntry &E) { return E.Name == Entry; });
  if (It == Unit.Entries.end()) {
    TStartupEntry E;
    E.Name = Entry;
    E.Initialization = std::move(Initialization);
    E.Finalization = std::move(Finalization);
    Unit.Entries.push_back(std::move(E));
    return;
  }
  // The Initialized flag stays as it was: an entry that already ran does not run its new
  // initialization until FinalizeUnits has cleared the flag, but its new finalization is the one
  // called then.
  It->Initialization = std::move(Initialization);
  It->Finalization = std::move(Finalization);
}

void ClearStartupSlot(const QString &Slot) { SlotNamed(Slot).Entries.clear(); }

void InitializeUnits() {
  for (TStartupUnit &Unit : Units()) {
    // Slots are walked even when already marked, so entries appended after an earlier call still
    // get their turn.
    if (Unit.IsSlot) {
      for (TStartupEntry &Entry : Unit.Entries) {
        if (Entry.Initialized)
          continue;
        if (Entry.Initialization)
          Entry.Initialization();
        // Set after the call: an entry whose initialization throws counts as not run, and the next
        // call tries it again.
        Entry.Initialized = true;
      }
    } else if (!Unit.Initialized && Unit.Initialization) {
      Unit.Initialization();
    }
    // An empty slot is marked too.
    Unit.Initialized = true;
  }
}

void FinalizeUnits() {
  std::vector<TStartupUnit> &List = Units();
  for (auto It = List.rbegin(); It != List.rend(); ++It) {
    if (!It->Initialized)
      continue;
    // Cleared before the finalization runs, so one that throws is not repeated, and the unit can
    // be initialized again later.
    It->Initialized = false;
    for (auto E = It->Entries.rbegin(); E != It->Entries.rend(); ++E) {
      if (!E->Initialized)
        continue;
      E->Initialized = false;
      if (E->Finalization)
        E->Finalization();
    }
    if (It->Finalization)
      It->Finalization();
  }
}
