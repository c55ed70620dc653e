#pragma once
// The start-up entries of the controls layer in the "UIServices" slot, in their order:
// "JGUITools" (the glyph sets) and "JDubleCalendar" (the date editors' popup). Finishing
// runs them in reverse and closes the progress window first.

void InstallControlsStartupUnits();
