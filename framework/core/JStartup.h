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
// replaced ApplicationSupport gives).
//
// "DataAccess" and "UIServices" are slots: ordered lists of named entries that
// the higher layers append with InstallStartupUnit, by explicit calls in a fixed
// order (no static initialisers). A slot runs its entries first to last and
// finishes them last to first; empty until filled.

#include <QString>
#include <functional>
#include <vector>

struct TStartupEntry {
  QString Name;
  std::function<void()> Initialization;
  std::function<void()> Finalization;
  bool Initialized = false;
};

struct TStartupUnit {
  QString Name;
  std::function<void()> Initialization;
  std::function<void()> Finalization;
  bool Initialized = false;
  bool IsSlot = false;
  // The entries of a slot, in order.
  std::vector<TStartupEntry> Entries;
};

// The units in start-up order.
const std::vector<TStartupUnit> &StartupUnits();
// Appends the entry Entry to the slot Slot; an entry of that name already there
// is replaced in place (its place in the order stays). EInvalidOperation for a
// name that is no slot.
void InstallStartupUnit(const QString &Slot, const QString &Entry, std::function<void()> Initialization,
                        std::function<void()> Finalization);
// Takes every entry out of the slot Slot (entries that ran are not finished).
void ClearStartupSlot(const QString &Slot);
// Runs every initialization not yet run, in order.
void InitializeUnits();
// Runs the finalizations of the initialized units, last first.
void FinalizeUnits();
