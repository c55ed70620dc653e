/*
 * Records facts about the system and the executable in global variables at start-up and reads
 * typed values from the settings store. JSysInfoInitialization fills the globals and
 * JSysInfoFinalization empties them again. ReadProgramSetting depends on that order, since it
 * looks under RegistryRoot, which is empty outside the two calls. The readers build their path
 * with KeyPath and fall back to the caller's default.
 */
#include "framework/core/JSysInfo.h"

#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/ProcessInfo.h"
#include "platform/rtl/SettingsStore.h"
#include "platform/rtl/Val.h"

#include <QFileInfo>

QString RegistryRoot;
QString ProgramDir;
TSysVersionInfo SysVersion;
TQuistraVersionInfo ProgramVersion;
TStringList *ShellTexts = nullptr;

namespace {

void FillSysVersion() {
  const TSystemRelease Release = SystemRelease();
  // "6.1.0-18-amd64": major 6, minor 1, the rest the build.
  const QStringList Parts = Release.Release.split(QLatin1Char('.'));
  SysVersion.OSVersionInfoSize = QStringLiteral("148");
  // value() gives an empty text for a part that is not there, so a release without dots still
  // fills the record.
  SysVersion.MajorVersion = Parts.value(0);
  SysVersion.MinorVersion = Parts.value(1);
  SysVersion.VersionText = QStringLiteral("ver. ") + SysVersion.MajorVersion + QLatin1Char('.') + SysVersion.MinorVersion;
  // The parts after the second are joined with their dots again: "6.1.0-18-amd64" gives
  // "Numer:0-18-amd64".
  SysVersion.BuildText = QStringLiteral("Numer:") + Parts.mid(2).join(QLatin1Char('.'));
  SysVersion.PlatformName = Release.SysName;
  SysVersion.ServicePack = Release.Version;
}

void FillProgramVersion(const QFileInfo &Exe) {
  // Starting from a fresh record keeps the fields not set below empty and FileDate 0 when the
  // executable is not found.
  ProgramVersion = TQuistraVersionInfo();
  ProgramVersion.CompanyName = QStringLiteral("Quistra");
  ProgramVersion.ProductName = QStringLiteral("Kelmo");
  ProgramVersion.FileDescription = QStringLiteral("Kelmo");
  // Cuts the last suffix only, so "app.1.exe" gives "app.1".
  ProgramVersion.InternalName = Exe.completeBaseName();
  ProgramVersion.OriginalFilename = Exe.fileName();
  ProgramVersion.FileVersion = QStringLiteral(KELMO_PROGRAM_VERSION);
  ProgramVersion.ProductVersion = QStringLiteral(KELMO_PROGRAM_VERSION);
  if (Exe.exists())
    ProgramVersion.FileDate = QDateTimeToDateTime(Exe.lastModified());
}

// Joins the two with a backslash only when both are present, so an empty half leaves no stray
// separator in the path.
QString KeyPath(const QString &Key, const QString &Section) {
  if (Key.isEmpty())
    return Section;
  if (Section.isEmpty())
    return Key;
  return Key + QLatin1Char('\\') + Section;
}

bool ReadFloatText(const QString &Text, double &Value) {
  int Code;
  QString S = Text.trimmed();
  // Val accepts only a point as decimal separator, hence the replacement: "12,5" reads as 12.5.
  // Code is 0 only when the whole text was a number; otherwise Value must not be used.
  Val(S.replace(QLatin1Char(','), QLatin1Char('.')), Value, Code);
  return Code == 0;
}

} // namespace

Variant ReadRegistryValue(int Kind, const QString &Key, const QString &Section, const QString &Ident,
                          const Variant &Default) {
  QString Text;
  if (!ReadSettingsText(KeyPath(Key, Section), Ident, Text))
    return Default;
  switch (Kind) {
  case 2:
  case 3: {
    int N;
    return TryStrToInt(Text, N) ? Variant(N) : Default;
  }
  case 4:
  case 5:
  case 6: {
    double X;
    return ReadFloatText(Text, X) ? Variant(X) : Default;
  }
  case 7:
  case -7: {
    // A day number as stored by the program, else a date (and time) text.
    double X;
    TDateTime D;
    // The number is tried before the date text. Kind 7 drops the time of day, so "45000.75"
    // becomes day 45000, while -7 keeps the fraction.
    if (ReadFloatText(Text, X))
      return Variant::FromDate(Kind == 7 ? double(int64_t(X)) : X);
    if (Kind == 7 ? TryStrToDate(Text, D) : TryStrToDateTime(Text, D))
      return Variant::FromDate(D);
    return Default;
  }
  case 11: {
    const QString T = Text.trimmed().toLower();
    if (T == QLatin1String("true") || T == QLatin1String("1"))
      return Variant(true);
    if (T == QLatin1String("false") || T == QLatin1String("0"))
      return Variant(false);
    return Default;
  }
  // A stored empty text is returned as it is; Default stands in only for a missing value.
  case 256: return Variant(Text);
  default: return Default;
  }
}

QString ReadRegistryString(const QString &Key, const QString &Section, const QString &Ident,
                           const QString &Default) {
  QString Text;
  return ReadSettingsText(KeyPath(Key, Section), Ident, Text) ? Text : Default;
}

QString ReadProgramSetting(const QString &Section, const QString &Ident, const QString &Default) {
  return ReadRegistryString(RegistryRoot, Section, Ident, Default);
}

void JSysInfoInitialization() {
  const QFileInfo Exe(ExecutablePath());
  FillSysVersion();
  FillProgramVersion(Exe);
  RegistryRoot = QStringLiteral("Programy Quistra\\") + Exe.fileName();
  // Owned here until JSysInfoFinalization deletes it. A second run without that would lose the
  // first list; the Initialized flag in InitializeUnits prevents it.
  ShellTexts = new TStringList();
  ShellTexts->Add(QStringLiteral("0="));
  for (const char *Id : {"4128", "4226", "5889"})
    ShellTexts->Add(QLatin1String(Id) + QLatin1Char('='));
  ProgramDir = Exe.absolutePath();
}

void JSysInfoFinalization() {
  // Deleting null does nothing, so this also works when the initialization never ran.
  delete ShellTexts;
  ShellTexts = nullptr;
  SysVersion = TSysVersionInfo();
  ProgramVersion = TQuistraVersionInfo();
  RegistryRoot.clear();
  ProgramDir.clear();
}
