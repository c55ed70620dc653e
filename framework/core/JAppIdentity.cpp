/*
 * Fills the application's identity texts at start-up and empties them at the end.
 */
#include "framework/core/JAppIdentity.h"

#include "framework/core/JClasses.h"

#include <QFileInfo>

bool AllowRestoreInitialProps = true;
QString AppDefaultTitle;
QString AppOwnerText;
QString AppWelcomeText;
QString AppVersionText;
QString AppNoteText;
QString AppPathText;

void JAppIdentityInitialization() {
  AppDefaultTitle = QStringLiteral("Selvana '2003");
  AppOwnerText = QStringLiteral("(Właściciel nieznany)");
  AppWelcomeText = QStringLiteral("Witamy w systemie");
  AppVersionText = QStringLiteral("1.0");
  AppNoteText.clear();
  // JClassesInitialization has to run first, since it creates ApplicationSupport. An executable
  // "C:/x/app.exe" gives "APLIKACJE\app.exe\"; without the service the name is empty and the path
  // ends in two backslashes.
  const QString Exe = ApplicationSupport ? ApplicationSupport->GetExeName() : QString();
  AppPathText = QStringLiteral("APLIKACJE\\") + QFileInfo(Exe).fileName() + QLatin1Char('\\');
  AllowRestoreInitialProps = true;
}

void JAppIdentityFinalization() {
  for (QString *Text : {&AppDefaultTitle, &AppOwnerText, &AppWelcomeText, &AppVersionText, &AppNoteText, &AppPathText})
    Text->clear();
}
