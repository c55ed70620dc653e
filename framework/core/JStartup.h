#pragma once
// The program's start-up and shutdown of the framework units, as one ordered
// list. Initializations run first to last; finalizations run in reverse, for
// the units whose initialization ran.
//
// Order: "ObjReaderWriter" (the object-to-XML unit stores its service first),
// "DataAccess" (the data-access layer stores its database translation
// service), "JClasses" (stores the default application-support and
// translation services unconditionally, so the default translation service
// is the one in force), "JDateTexts", "JSysInfo", "JmTimeUtils", "JFormMerge",
// then "UIServices" (the user-interface services replace ApplicationSupport and
// store GuiSupport) and "JAppIdentity" (its path text names the executable the
// replaced ApplicationSupport gives). "DataAccess" and "UIServices" are slots
// the higher layers fill with InstallStartupUnit; empty until then.

#include <QString>
#include <functional>
#include <vector>

struct TStartupUnit {
  QString Name;
  std::function<void()> Initialization;
  std::function<void()> Finalization;
  bool Initialized = false;
};

// The units in start-up order.
const std::vector<TStartupUnit> &StartupUnits();
// Fills the reserved slot Name. EInvalidOperation for a name that is no slot.
void InstallStartupUnit(const QString &Name, std::function<void()> Initialization,
                        std::function<void()> Finalization);
// Runs every initialization not yet run, in order.
void InitializeUnits();
// Runs the finalizations of the initialized units, last first.
void FinalizeUnits();
