/*
 * Finds the two ini files, reads a section into "key=value" lines and puts such lines into a
 * connection's fields. SetConnectionName runs the whole path: it closes the connection, loads the
 * named section, checks the driver and applies the list. Each load reads its file afresh, so an
 * edited file counts from the next call. The file names set by a caller and the login hook are
 * process-wide variables, held as statics inside functions.
 */
#include "platform/data/SQLConnections.h"

#include "platform/data/DB.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"

#include <QFileInfo>
#include <QStandardPaths>

// LoadConnectionParams writes its lines in this order. Password is not among the keys, so a loaded
// list never carries one.
const char *const ConnectionParamKeys[8] = {"DriverName", "HostName",  "Port",        "UnixSocket",
                                            "Database",   "User_Name", "LoginPrompt", "CharacterSet"};

namespace {

QString &ConnectionsOverride() {
  static QString Name;
  return Name;
}

QString &DriversOverride() {
  static QString Name;
  return Name;
}

// The first Quistra/<Name> of the configuration folders, the user's first.
QString LookUp(const QString &Override, const QString &Name) {
  if (!Override.isEmpty())
    return Override;
  const QString Relative = QStringLiteral("Quistra/") + Name;
  const QString Found = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, Relative);
  if (!Found.isEmpty())
    return Found;
  // Nothing was found: the user's path is returned though no file is there. ReadIni takes it as
  // empty, and LoadConnectionParams can still name it in its error.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + Relative;
}

// The file's text in memory; a missing file is an empty one, an unreadable one (or
// one that is no regular file of a configuration file's size) raises naming it.
void ReadIni(const QString &FileName, TMemIniFile &Ini) {
  // exists() follows links, so a dangling link counts as missing there; the isSymLink test sends
  // it on to ReadConfigFile instead of passing it off as an empty file.
  if (!QFileInfo::exists(FileName) && !QFileInfo(FileName).isSymLink())
    return;
  try {
    Ini.SetText(QString::fromUtf8(ReadConfigFile(FileName)));
  } catch (const EStreamIOError &E) {
    throw EDatabaseError(E.Message());
  }
}

// A key never read: it tells whether the key is there at all.
const QString Absent = QStringLiteral("\x01");

} // namespace

QString ConnectionsFileName() { return LookUp(ConnectionsOverride(), QStringLiteral("dbxconnections.ini")); }

void SetConnectionsFileName(const QString &FileName) { ConnectionsOverride() = FileName; }

QString DriversFileName() { return LookUp(DriversOverride(), QStringLiteral("drivers.ini")); }

void SetDriversFileName(const QString &FileName) { DriversOverride() = FileName; }

QStringList ConnectionNames() {
  TMemIniFile Ini;
  ReadIni(ConnectionsFileName(), Ini);
  return Ini.Sections();
}

void LoadConnectionParams(const QString &Name, TStrings &Params, QStringList *Warnings) {
  const QString FileName = ConnectionsFileName();
  TMemIniFile Ini;
  ReadIni(FileName, Ini);
  if (!Ini.SectionExists(Name))
    throw EDatabaseError(QStringLiteral("Connection \"%1\" is not in \"%2\"").arg(Name, FileName));
  if (Ini.ReadString(Name, QStringLiteral("Password"), Absent) != Absent) {
    const QString Warning =
        QStringLiteral("\"%1\", section [%2]: the Password key is ignored; passwords are never read from a file")
            .arg(FileName, Name);
    qWarning("%s", qUtf8Printable(Warning));
    if (Warnings)
      *Warnings << Warning;
  }
  // Gathered apart and assigned at the end, so a call that raises leaves Params as they were.
  TStringList Read;
  for (const char *Key : ConnectionParamKeys) {
    const QString K = QString::fromLatin1(Key);
    if (const QString V = Ini.ReadString(Name, K, Absent); V != Absent)
      Read.Add(K + u'=' + V);
  }
  Params.Assign(Read);
}

// When the section is missing, every key reads as Absent and Params end up empty; a missing
// connection section raises instead.
void LoadDriverParams(const QString &Driver, TStrings &Params) {
  TMemIniFile Ini;
  ReadIni(DriversFileName(), Ini);
  TStringList Read;
  for (const char *Key : {"VendorLib", "LibraryName", "GetDriverFunc"}) {
    const QString K = QString::fromLatin1(Key);
    if (const QString V = Ini.ReadString(Driver, K, Absent); V != Absent)
      Read.Add(K + u'=' + V);
  }
  Params.Assign(Read);
}

void CheckDriverName(const QString &Name) {
  if (Name.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) != 0)
    throw EDatabaseError(QStringLiteral("Unknown database driver \"%1\": only \"MySQL\" is available").arg(Name));
}

void ApplyConnectionParams(TMySQLConnection *Connection, const TStrings &Params) {
  auto Has = [&Params](const char *Key) { return Params.IndexOfName(QString::fromLatin1(Key)) >= 0; };
  auto Value = [&Params](const char *Key) { return Params.Values(QString::fromLatin1(Key)); };
  // Checked before anything is taken, so a refused list changes nothing.
  int Port = 0;
  // "3306" and " 3306 " both give 3306, an empty value gives 0, and "70000" or "abc" raises.
  if (Has("Port") && !Value("Port").trimmed().isEmpty()) {
    bool Ok = false;
    Port = Value("Port").trimmed().toInt(&Ok);
    if (!Ok || Port < 0 || Port > 65535)
      throw EDatabaseError(QStringLiteral("Port \"%1\" is no port number").arg(Value("Port")));
  }
  if (Has("Port"))
    Connection->Port = Port;
  if (Has("HostName"))
    Connection->HostName = Value("HostName");
  if (Has("Database"))
    Connection->DatabaseName = Value("Database");
  if (Has("User_Name"))
    Connection->UserName = Value("User_Name");
  // A list loaded from the file has no such key, so after SetConnectionName the connection keeps
  // the password it had.
  if (Has("Password"))
    Connection->Password = Value("Password");
  if (Has("UnixSocket"))
    Connection->UnixSocket = Value("UnixSocket");
  if (Has("CharacterSet"))
    Connection->CharacterSet = Value("CharacterSet");
  if (Has("LoginPrompt"))
    Connection->LoginPrompt = Value("LoginPrompt").trimmed() != QLatin1String("0");
}

// ---------------------------------------------------------------------------

namespace {
TLoginHook &LoginHookVariable() {
  static TLoginHook Hook;
  return Hook;
}
} // namespace

void SetLoginHook(TLoginHook Hook) { LoginHookVariable() = std::move(Hook); }

const TLoginHook &LoginHook() { return LoginHookVariable(); }

// The name is stored last: a missing section, an unknown driver or a bad port raises before that
// and leaves the former name, though the connection is closed by then. An empty name clears only
// the name; the fields and FParams keep what they held.
void TMySQLConnection::SetConnectionName(const QString &Name) {
  Close();
  if (!Name.isEmpty()) {
    TStringList Loaded;
    LoadConnectionParams(Name, Loaded);
    const QString Driver = Loaded.Values(QStringLiteral("DriverName"));
    CheckDriverName(Driver.isEmpty() ? DriverName : Driver);
    if (!Driver.isEmpty())
      DriverName = Driver;
    ApplyConnectionParams(this, Loaded);
    FParams.Assign(Loaded);
  }
  FConnectionName = Name;
}
