#pragma once
// Facts about the system and the program recorded at start-up, the program's
// key in the per-user settings store, and readers of stored values.
//
// On Linux the system version comes from uname (major and minor from the
// kernel release, its rest as the build), the program's version facts are
// constants of the build and its file date the executable's modification time,
// and the shell texts of the original are empty.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QString>

struct TSysVersionInfo {
  QString OSVersionInfoSize; // "148", as the original's structure size
  QString MajorVersion;
  QString MinorVersion;
  QString VersionText;  // "ver. " + major + "." + minor
  QString BuildText;    // "Numer:" + build
  QString PlatformName; // the kernel's name
  QString ServicePack;  // the kernel's version text
};

struct TQuistraVersionInfo {
  QString Comments;
  QString CompanyName;
  QString FileDescription;
  QString FileVersion;
  QString InternalName;
  QString LegalCopyright;
  QString LegalTrademarks;
  QString OriginalFilename;
  QString ProductVersion;
  QString ProductName;
  QString SpecialBuild;
  QString PrivateBuild;
  TDateTime FileDate = 0;
};

// "Programy Quistra\" + the executable's file name.
extern QString RegistryRoot;
// The executable's folder without a final separator.
extern QString ProgramDir;
extern TSysVersionInfo SysVersion;
extern TQuistraVersionInfo ProgramVersion;
// "0=", then "4128=", "4226=", "5889=" (texts the shell gave on Windows).
extern TStringList *ShellTexts;

// A value of Section (a sub-key of Key) of the settings store, by Kind: 2, 3
// integer; 4..6 float; 7 date; -7 date and time; 11 boolean; 256 text.
// Default when the value is missing or does not read as the kind.
Variant ReadRegistryValue(int Kind, const QString &Key, const QString &Section, const QString &Ident,
                          const Variant &Default);
QString ReadRegistryString(const QString &Key, const QString &Section, const QString &Ident,
                           const QString &Default);
// A text under RegistryRoot.
QString ReadProgramSetting(const QString &Section, const QString &Ident, const QString &Default);

void JSysInfoInitialization();
void JSysInfoFinalization();
