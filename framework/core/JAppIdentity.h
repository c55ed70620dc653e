#pragma once
// The application's identity texts and flags kept by the framework core. The texts
// hold their values from the unit's initialization (after the user-interface services,
// whose application support names the executable) to its finalization.

#include <QString>

// Whether the profile dialog may put a stored component back to its initial
// (factory) state; True from start.
extern bool AllowRestoreInitialProps;

// "Selvana '2003".
extern QString AppDefaultTitle;
// "(Właściciel nieznany)".
extern QString AppOwnerText;
// "Witamy w systemie".
extern QString AppWelcomeText;
// "1.0".
extern QString AppVersionText;
// Empty.
extern QString AppNoteText;
// "APLIKACJE\" + the executable's file name + "\".
extern QString AppPathText;

void JAppIdentityInitialization();
void JAppIdentityFinalization();
