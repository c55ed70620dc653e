/*
 * Registers the controls layer's two start-up entries, each pairing a function that sets a unit up
 * with one that finishes it.
 */
#include "framework/controls/ControlsStartup.h"

#include "framework/controls/F_COMProgress.h"
#include "framework/controls/JDubleCalendar.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JStartup.h"

void InstallControlsStartupUnits() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JGUITools"), JGUIToolsInitialization,
                     JGUIToolsFinalization);
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JDubleCalendar"), JDubleCalendarInitialization,
                     [] {
                       // Finishing runs in reverse, so JGUITools is still set up while the window
                       // closes.
                       CloseProgressWindow();
                       JDubleCalendarFinalization();
                     });
}
