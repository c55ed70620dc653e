/*
 * Turns a user's access level into a yes or no for an operation, passes requests to registered
 * actors, and completes a connection's parameters before it opens. CheckBrowseShellRights finds
 * the level and hands it to one of two checks: CheckAccessLevel only decides, while
 * CheckShellAccessLevel also switches the shell's read-only state. PrepareConnectionParams calls
 * ChooseDatabase when the database is "*", and the answer is kept in a map so that later
 * connections with the same key are not asked. The services, the places and that map are globals,
 * which the finalization routine clears.
 */
#include "framework/data/JDBRights.h"

#include "framework/core/JAppExit.h"
#include "framework/core/JClasses.h"
#include "framework/core/JStartup.h"
#include "framework/data/JBrowseIntf.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDataSetShell.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

#include <QObject>
#include <algorithm>
#include <map>

std::shared_ptr<IUserRights> UserRights;
std::shared_ptr<IConnectionHook> ConnectionHook;
Variant LastForeignRecordKey;
TPlaces *Places = nullptr;

const QString ChooseDatabaseCaption = QStringLiteral("Wybierz bazę (serwer) danych: ");
const QString CancelStartText = QStringLiteral("Anulowanie uruchamiania.");
const QString NoRightToChooseText =
    QStringLiteral("Nie masz uprawnień do wyboru bazy na serwerze! Skoryguj plik <dbxconnections.ini>.");

namespace {

const int WarningKind = 7;

// The databases chosen, per "host:port".
std::map<QString, QString> &ChosenDatabases() {
  // Built on first use, so it does not depend on the order in which static objects of other units
  // are constructed.
  static std::map<QString, QString> Chosen;
  return Chosen;
}

} // namespace

QString AccessLevelText(int LevelIndex) {
  // The clamp keeps the index inside the six phrases used here: -1 reads phrase 0 and 9 reads
  // phrase 5.
  return QString::fromUtf8(RightsPhrases[std::clamp(LevelIndex, 0, 5)]);
}

void ShowRightsDenied(int LevelIndex, const QString &Place, const QString &RightText) {
  // Without a user interface the refusal is silent; the checks that call this still return false.
  if (!GuiSupport)
    return;
  QString Details;
  if (!Place.isEmpty())
    Details = QStringLiteral("Miejsce uprawnienia:\r\n\"%1\"").arg(Place);
  const QString Text = RightText + QStringLiteral("Nie masz uprawnień ") + AccessLevelText(LevelIndex);
  GuiSupport->MessageBoxFlags(Text, Details, GuiSupport->MessageKindFlags(WarningKind));
}

bool CheckAccessLevel(TRightsOperation Operation, int Level, const QString &Place, const QString &RightText) {
  // Denied holds the level that was lacking and picks the phrase, with -1 for passed. Deleting at
  // level 4 gives 5 and is refused; inserting at level 1 gives 2. Editing at level 1 passes here
  // and is limited later by CheckShellAccessLevel.
  int Denied = -1;
  if (Level < 1)
    Denied = 1;
  else if (Operation == TRightsOperation::Insert && Level <= 1)
    Denied = 2;
  else if (Operation == TRightsOperation::Delete && Level <= 4)
    Denied = 5;
  if (Denied < 0)
    return true;
  ShowRightsDenied(Denied, Place, RightText);
  return false;
}

bool CheckShellAccessLevel(TRightsOperation Operation, int Level, bool ReadOnlyAtLevel3, const QString &Place,
                           const QString &RightText, TPersistentDataSetShell *Shell) {
  if (Level < 1) {
    ShowRightsDenied(1, Place, RightText);
    return false;
  }
  // Editing is not refused from level 1 up: a low level still opens the record, but for viewing.
  // From level 4 the shell's read-only state is left as it was.
  if (Operation == TRightsOperation::Edit) {
    if (Level <= 2) {
      if (Shell)
        Shell->SetReadOnly(true);
      if (GuiSupport)
        GuiSupport->ShowMessage(QStringLiteral("Brak uprawnień do zmiany zapisów (%1) - możesz wyłącznie "
                                               "przeglądać wprowadzone wcześniej dane")
                                    .arg(RightText));
    } else if (Level == 3 && Shell) {
      Shell->SetReadOnly(ReadOnlyAtLevel3);
      const Variant Key = Shell->GetKeyValue();
      // Reads the state back from the shell after setting it, and stays quiet when the key equals
      // the one stored by the previous check.
      if (Shell->ReadOnly && !(Key == LastForeignRecordKey) && GuiSupport)
        GuiSupport->ShowMessage(QStringLiteral("Możesz tylko przeglądać dane - operacja innego użytkownika!"));
      // Stored for own records too, so only repeated checks of the same record are silent. For
      // records of others opened as A, A, B, A, the message appears at the first, third and
      // fourth.
      LastForeignRecordKey = Key;
    }
    return true;
  }
  if (Operation == TRightsOperation::Insert) {
    if (Level > 1) {
      if (Shell)
        Shell->SetReadOnly(false);
      return true;
    }
    ShowRightsDenied(2, Place, RightText);
    return false;
  }
  // Delete and Other pass at any level from 1; the level 5 needed for deleting is tested only in
  // CheckAccessLevel.
  return true;
}

bool CheckBrowseShellRights(TPersistentDataSetBrowseShell *Shell, bool Simple) {
  if (!Shell)
    return true;
  int Level = 0;
  QString Place, RightText;
  if (!Shell->RightName.isEmpty()) {
    // No user-rights service: nothing to check against (else no view naming
    // a right could open).
    if (!UserRights)
      return true;
    Level = UserRights->GetAccessLevel(Shell->RightName);
    Place = Shell->RightName;
  } else {
    // -1 marks a shell that has no right to check. Any other value is taken as the level itself,
    // so 0 is a refusal.
    if (Shell->ExternalRight == -1)
      return true;
    Level = Shell->ExternalRight;
    RightText = QStringLiteral("%1.ExternalUprawnienie=%2")
                    .arg(QString::fromLatin1(Shell->metaObject()->className()))
                    .arg(Level);
  }
  TRightsOperation Operation = TRightsOperation::Other;
  switch (Shell->RecordOperation) {
  case TRecordKind::Delete: Operation = TRightsOperation::Delete; break;
  case TRecordKind::Edit: Operation = TRightsOperation::Edit; break;
  case TRecordKind::Insert: Operation = TRightsOperation::Insert; break;
  default: break;
  }
  // A record that is not the user's own becomes ReadOnlyAtLevel3, which is how level 3 leaves only
  // own records writable.
  const bool Passed = Simple ? CheckAccessLevel(Operation, Level, Place, RightText)
                             : CheckShellAccessLevel(Operation, Level, !Shell->IsOwnRecord(), Place, RightText, Shell);
  if (!Passed)
    Shell->Cancelled = true;
  return Passed;
}

// ---------------------------------------------------------------------------
// Places

void TActorList::Pack() {
  // A QPointer turns null when its object is destroyed, so actors that never called RemoveActor
  // are dropped here.
  FActors.erase(std::remove_if(FActors.begin(), FActors.end(), [](const QPointer<QObject> &P) { return !P; }),
                FActors.end());
}

void TActorList::AddActor(QObject *Actor) {
  Pack();
  // An actor is held once however often it registers; a second entry would get each request twice.
  if (Actor && std::find(FActors.begin(), FActors.end(), Actor) == FActors.end())
    FActors.emplace_back(Actor);
}

void TActorList::RemoveActor(QObject *Actor) {
  FActors.erase(std::remove(FActors.begin(), FActors.end(), Actor), FActors.end());
  Pack();
}

int TActorList::Count() {
  Pack();
  return int(FActors.size());
}

void TActorList::Execute(QObject *Sender, const QString &Request, const Variant &Param, bool StopWhenHandled,
                         bool &Handled) {
  // A copy: an actor may leave the list while it handles the request.
  const std::vector<QPointer<QObject>> Actors = FActors;
  for (auto It = Actors.rbegin(); It != Actors.rend(); ++It) {
    // Reset for each entry, so on return it speaks only for the last one visited. An empty list
    // leaves the caller's value alone.
    Handled = false;
    // The cast also gives null for an actor destroyed since it was registered, so the copied list
    // needs no packing.
    auto *Shell = dynamic_cast<IDataSetBrowseShell *>(It->data());
    if (!Shell)
      continue;
    Variant Empty;
    Shell->GetEmptyKeyValue(Empty);
    if (!VarIsNull(Empty))
      continue;
    Shell->RightsChanged(Sender, Request, Param, Handled);
    if (StopWhenHandled && Handled)
      break;
  }
}

// ---------------------------------------------------------------------------
// Connections

namespace {

QString HostKey(const TMySQLConnection *Connection) {
  // The socket is part of the key: host "db", port 3306 and no socket give "db:3306:", and the
  // same host and port with a socket are remembered apart.
  return Connection->HostName + u':' + QString::number(Connection->Port) + u':' + Connection->UnixSocket;
}

// Being noreturn, it lets ChooseDatabase go on after a failed test without a return of its own.
[[noreturn]] void EndStart(const QString &Text) {
  if (GuiSupport)
    GuiSupport->ShowErrorHelp(Text, QString());
  TerminateApplication(1);
}

QStringList ListSchemas(TMySQLConnection *Listing) {
  QString Replicated;
  try {
    TMySQLQuery Q;
    Q.SetConnection(Listing);
    Q.SetSQL(QStringLiteral("SELECT @@replicate_do_db AS replicate_do_db"));
    Q.Open();
    if (!Q.IsEmpty())
      Replicated = Q.Fields()[0]->AsString();
  } catch (const EMySQLError &) {
    // A server without replication settings: nothing is excluded.
  }
  QStringList ReplicatedItems;
  // The server's value is one comma-separated text: "a, b" becomes "a" and "b", and schemas with
  // those names are left out of the choice.
  for (const QString &Item : Replicated.split(u',', Qt::SkipEmptyParts))
    ReplicatedItems << Item.trimmed();
  TMySQLQuery Q;
  Q.SetConnection(Listing);
  Q.SetSQL(QStringLiteral(
      "select table_schema  from information_schema.TABLES WHERE table_name='IReg' order by table_schema"));
  Q.Open();
  QStringList Result;
  for (Q.First(); !Q.Eof(); Q.Next()) {
    const QString Schema = Q.Fields()[0]->AsString();
    if (!ReplicatedItems.contains(Schema, Qt::CaseInsensitive))
      Result << Schema;
  }
  return Result;
}

} // namespace

QString ChooseDatabase(TMySQLConnection *Connection) {
  const QString Key = HostKey(Connection);
  auto Found = ChosenDatabases().find(Key);
  if (Found != ChosenDatabases().end())
    return Found->second;
  // The connection's own login comes first; the listing uses it.
  if (Connection->LoginPrompt && LoginHook()) {
    if (!LoginHook()(Connection))
      EndStart(CancelStartText);
    // Asked once: the connection opens with what the user gave.
    Connection->LoginPrompt = false;
  }
  CheckDriverName(Connection->DriverName);
  // The list is read over a separate connection, so the caller's one is neither opened nor pointed
  // at information_schema.
  TMySQLConnection Listing;
  Listing.HostName = Connection->HostName;
  Listing.Port = Connection->Port;
  Listing.UnixSocket = Connection->UnixSocket;
  Listing.UserName = Connection->UserName;
  Listing.Password = Connection->Password;
  Listing.CharacterSet = Connection->CharacterSet;
  Listing.DriverName = Connection->DriverName;
  Listing.DatabaseName = QStringLiteral("information_schema");
  Listing.LoginPrompt = false;
  QStringList Schemas;
  try {
    Listing.Open();
    Schemas = ListSchemas(&Listing);
  } catch (const EMySQLError &E) {
    // MySQL reports 1044 for a user denied the database and 1045 for a refused login.
    if (E.ErrorCode() == 1044 || E.ErrorCode() == 1045)
      EndStart(NoRightToChooseText);
    throw;
  }
  Listing.Close();
  int Index = -1;
  // A missing user interface, a cancelled box and an index outside the list all end the start, so
  // the lookup below has a valid index even when no schema was found.
  if (!GuiSupport ||
      GuiSupport->ChooseOption(ChooseDatabaseCaption + QStringLiteral(" [") + Connection->HostName +
                                   QStringLiteral("] "),
                               Schemas, Index) < 0 ||
      Index < 0 || Index >= Schemas.size())
    EndStart(CancelStartText);
  ChosenDatabases()[Key] = Schemas[Index];
  return Schemas[Index];
}

QString RememberedDatabase(const TMySQLConnection *Connection) {
  const auto Found = ChosenDatabases().find(HostKey(Connection));
  return Found != ChosenDatabases().end() ? Found->second : QStringLiteral("*");
}

void ResetChosenDatabases() { ChosenDatabases().clear(); }

void PrepareConnectionParams(TMySQLConnection *Connection) {
  if (!Connection)
    return;
  TStringList &Params = Connection->Params();
  // The connections file is read only when no user is set and the connection has a name to look
  // up; parameters that already carry a user are kept.
  if (Params.Values(QStringLiteral("User_Name")).isEmpty() && !Connection->ConnectionName().isEmpty()) {
    LoadConnectionParams(Connection->ConnectionName(), Params);
    ApplyConnectionParams(Connection, Params);
  }
  if (UserRights) {
    UserRights->AdjustConnectionParams(&Params);
    ApplyConnectionParams(Connection, Params);
  }
  // A "Database" entry in the parameters outranks the property, even when it is empty. The test
  // comes after the service's adjustment, so the service can set or replace the "*".
  const bool Choose = Params.IndexOfName(QStringLiteral("Database")) >= 0
                          ? Params.Values(QStringLiteral("Database")) == u"*"
                          : Connection->DatabaseName == u"*";
  if (Choose) {
    const QString Name = ChooseDatabase(Connection);
    // The name goes to both places, so the parameters and the property agree and a second
    // preparation does not find "*" again.
    Params.SetValues(QStringLiteral("Database"), Name);
    Connection->DatabaseName = Name;
  }
  // Called last, so the hook sees the final parameters, with the chosen database in them.
  if (ConnectionHook)
    ConnectionHook->ConnectionPrepared(Connection->ConnectionName(), &Params);
}

QString LoginFailureText;

void JDBRightsInitialization() {
  // A repeated call keeps the existing instance and the actors registered in it.
  if (!Places)
    Places = new TPlaces;
  LoginFailureText = QStringLiteral("Weryfikacja nie powiodła się.\r\nNie masz uprawnień administratora.") +
                     u' ' + QStringLiteral("Niewłaściwa nazwa użytkownika lub niepoprawne hasło.");
}

void JDBRightsFinalization() {
  delete Places;
  Places = nullptr;
  UserRights = nullptr;
  ConnectionHook = nullptr;
  LastForeignRecordKey = Variant();
  ResetChosenDatabases();
  LoginFailureText.clear();
}

void InstallDBRightsStartupUnit() {
  InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("JDBRights"), JDBRightsInitialization,
                     JDBRightsFinalization);
}
