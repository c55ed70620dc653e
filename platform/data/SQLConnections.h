#pragma once
// The named connections and the drivers: "dbxconnections.ini" and
// "drivers.ini", looked up in the user's configuration folder (subfolder
// "Quistra" of the generic configuration location), else in the system's
// configuration folders; another file may be named instead.
//
// One section per connection with the keys DriverName, HostName, Port,
// UnixSocket, Database, User_Name, LoginPrompt (on unless "0") and
// CharacterSet; a driver's section in "drivers.ini" (VendorLib, LibraryName,
// GetDriverFunc: kept, they mean nothing here). Passwords are never read from
// a file: a Password key is skipped with a warning naming the file and the
// section, never the value.
//
// One driver exists, "MySQL" (case ignored), over MariaDB Connector/C; any
// other name raises EDatabaseError naming it.

#include <QString>
#include <QStringList>

class TMySQLConnection;
class TStrings;

// The keys of a connection's section, in their order.
extern const char *const ConnectionParamKeys[8];

// The connections file in use: the named one (SetConnectionsFileName), else
// the first "Quistra/dbxconnections.ini" of the configuration folders (the
// user's first), else the user's (which need not exist).
QString ConnectionsFileName();
// "" goes back to looking the file up.
void SetConnectionsFileName(const QString &FileName);
// The same for "drivers.ini".
QString DriversFileName();
void SetDriversFileName(const QString &FileName);

// The connections' names in the file's order.
QStringList ConnectionNames();
// Params := the section Name's keys as "key=value" lines (a Password key left
// out, with a warning in Warnings and the debug output). EDatabaseError naming
// the connection and the file when there is no such section, or when the file
// cannot be read.
void LoadConnectionParams(const QString &Name, TStrings &Params, QStringList *Warnings = nullptr);
// Params := the driver's section of the drivers file (nothing when missing).
void LoadDriverParams(const QString &Driver, TStrings &Params);

// Raises EDatabaseError naming Name unless it is the built-in driver.
void CheckDriverName(const QString &Name);
// The connection takes its fields from Params: HostName, Port, Database,
// User_Name, Password, UnixSocket, CharacterSet (each only when present) and
// LoginPrompt.
void ApplyConnectionParams(TMySQLConnection *Connection, const TStrings &Params);
