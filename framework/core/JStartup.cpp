#include "framework/core/JStartup.h"

#include "framework/core/JAppIdentity.h"
#include "framework/core/JClasses.h"
#include "framework/core/JDateTexts.h"
#include "framework/core/JFormMerge.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JmStoreUtils.h"
#include "framework/core/JmTimeUtils.h"
#include "platform/rtl/Exception.h"

namespace {

const char *const Slots[] = {"DataAccess", "UIServices"};

std::vector<TStartupUnit> &Units() {
  static std::vector<TStartupUnit> List = {
      {QStringLiteral("ObjReaderWriter"), JmStoreUtilsInitialization, JmStoreUtilsFinalization},
      {QStringLiteral("DataAccess"), nullptr, nullptr},
      {QStringLiteral("JClasses"), JClassesInitialization, JClassesFinalization},
      {QStringLiteral("JDateTexts"), JDateTextsInitialization, JDateTextsFinalization},
      {QStringLiteral("JSysInfo"), JSysInfoInitialization, JSysInfoFinalization},
      {QStringLiteral("JmTimeUtils"), JmTimeUtilsInitialization, JmTimeUtilsFinalization},
      {QStringLiteral("JFormMerge"), JFormMergeInitialization, JFormMergeFinalization},
      {QStringLiteral("UIServices"), nullptr, nullptr},
      {QStringLiteral("JAppIdentity"), JAppIdentityInitialization, JAppIdentityFinalization},
  };
  return List;
}

} // namespace

const std::vector<TStartupUnit> &StartupUnits() { return Units(); }

void InstallStartupUnit(const QString &Name, std::function<void()> Initialization,
                        std::function<void()> Finalization) {
  bool IsSlot = false;
  for (const char *Slot : Slots)
    IsSlot = IsSlot || Name == QLatin1String(Slot);
  if (!IsSlot)
    throw EInvalidOperation(QStringLiteral("\"%1\" is not a start-up slot").arg(Name));
  for (TStartupUnit &Unit : Units())
    if (Unit.Name == Name) {
      Unit.Initialization = std::move(Initialization);
      Unit.Finalization = std::move(Finalization);
    }
}

void InitializeUnits() {
  for (TStartupUnit &Unit : Units()) {
    if (Unit.Initialized)
      continue;
    if (Unit.Initialization)
      Unit.Initialization();
    Unit.Initialized = true;
  }
}

void FinalizeUnits() {
  std::vector<TStartupUnit> &List = Units();
  for (auto It = List.rbegin(); It != List.rend(); ++It) {
    if (!It->Initialized)
      continue;
    It->Initialized = false;
    if (It->Finalization)
      It->Finalization();
  }
}
