#pragma once
// User rights and the choice of a database.
//
// Access levels: 1 view, 2 create, 3 modify own data, 4 modify, 5 delete; 0
// or less: no right. The checks below tell the user why an operation is
// refused. The user-rights service (UserRights) and the connection hook are
// declared here and nothing in this program assigns them; every use tests
// them first.
//
// The places hand requests to registered actors; browse shells answer a key
// value of 0, so they are never offered one.
//
// Before a connection opens, PrepareConnectionParams completes its
// parameters and, for the database "*", lets the user choose a database that
// holds the table IReg, listed with the connection's own login (asked first).

#include "platform/rtl/Variant.h"
#include "platform/rtl/Interface.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QObject;
class TMySQLConnection;
class TPersistentDataSetShell;
class TPersistentDataSetBrowseShell;
class TStrings;

// The operations a level is checked for.
enum class TRightsOperation : int { Other = 4, Insert = 17, Edit = 18, Delete = 19 };

// The user-rights service.
class IUserRights : public virtual IInterface {
public:
  // The user's access level for a right.
  virtual int GetAccessLevel(const QString &RightName) = 0;
  // The user as shown in the statements' comments.
  virtual QString GetUserText() = 0;
  // Adjusts a connection's parameters before it opens.
  virtual void AdjustConnectionParams(TStrings *Params) = 0;
  // The level the next GetAccessLevel gives a right the service does not
  // know (the application module hands each core's default before asking).
  virtual void SetDefaultAccessLevel(int Level) { (void)Level; }
};

extern std::shared_ptr<IUserRights> UserRights;

// Told of every connection whose parameters were prepared.
class IConnectionHook : public virtual IInterface {
public:
  virtual void ConnectionPrepared(const QString &ConnectionName, TStrings *Params) = 0;
};

extern std::shared_ptr<IConnectionHook> ConnectionHook;

// The phrase of a level (0 to 5) that completes "Nie masz uprawnień ".
QString AccessLevelText(int LevelIndex);

// The refusal box: RightText + "Nie masz uprawnień " + the level's phrase,
// with the place in the details when there is one.
void ShowRightsDenied(int LevelIndex, const QString &Place, const QString &RightText);
// Insert needs level 2, delete level 5, edit and the rest any level from 1.
bool CheckAccessLevel(TRightsOperation Operation, int Level, const QString &Place, const QString &RightText);
// The check after the data set is open: editing at levels 1 and 2 makes the
// shell read-only with a message; at level 3 the shell is read-only as
// ReadOnlyAtLevel3 says, and a record of another user is announced once per
// record; inserting at level 2 or more makes the shell writable.
bool CheckShellAccessLevel(TRightsOperation Operation, int Level, bool ReadOnlyAtLevel3, const QString &Place,
                           const QString &RightText, TPersistentDataSetShell *Shell);
// The browse shell's check before (Simple) or after opening for its record
// operation: the level of its RightName from the user-rights service (no
// service: passes), else its ExternalRight (-1 passes). A refusal sets the
// shell's Cancelled.
bool CheckBrowseShellRights(TPersistentDataSetBrowseShell *Shell, bool Simple);
// The remembered key of the last record of another user (level 3).
extern Variant LastForeignRecordKey;

// The actors of the places, asked from the last to the first.
class TActorList {
public:
  void AddActor(QObject *Actor);
  void RemoveActor(QObject *Actor);
  int Count();
  // Offers the request to every actor whose empty key value is Null; stops
  // at a handled request when StopWhenHandled.
  void Execute(QObject *Sender, const QString &Request, const Variant &Param, bool StopWhenHandled, bool &Handled);

private:
  void Pack();
  std::vector<QPointer<QObject>> FActors;
};

class TPlaces {
public:
  TActorList &Actors() { return FActors; }
  void Execute(QObject *Sender, const QString &Request, const Variant &Param, bool StopWhenHandled, bool &Handled) {
    FActors.Execute(Sender, Request, Param, StopWhenHandled, Handled);
  }

private:
  TActorList FActors;
};

// The one instance, from the "JDBRights" start-up routine to its end.
extern TPlaces *Places;

// ---- Connections

// The connection's parameters completed before it opens: from the
// connections file when it has no user, adjusted by the user-rights service,
// the database chosen when it is "*", then the connection hook.
void PrepareConnectionParams(TMySQLConnection *Connection);
// The database chosen for the connection's host and port, asked once per
// host and port. Cancelling, or a login the server refuses, ends the program
// with exit code 1; any other error reaches the caller.
QString ChooseDatabase(TMySQLConnection *Connection);
// The database remembered for the connection's host and port; "*" while none is, and
// ChooseDatabase would ask.
QString RememberedDatabase(const TMySQLConnection *Connection);
// Forgets the remembered choices.
void ResetChosenDatabases();

// The texts of the database choice.
extern const QString ChooseDatabaseCaption;   // "Wybierz bazę (serwer) danych: "
extern const QString CancelStartText;         // "Anulowanie uruchamiania."
extern const QString NoRightToChooseText;     // "Nie masz uprawnień do wyboru bazy ..."
// The refused administrative login's text, built at start-up.
extern QString LoginFailureText;

// The "JDBRights" start-up routines: Places made, and at the end freed with the
// services and the remembered choices forgotten.
void JDBRightsInitialization();
void JDBRightsFinalization();
// Appends the "JDBRights" entry to the "DataAccess" slot.
void InstallDBRightsStartupUnit();
