#pragma once
// The registry of database servers kept in "DBXConnections.xml": server types, hosts,
// drivers, client servers (a server on a host reached through a driver), connections and
// recently used ones. The connections of the connections file are merged into it, the
// databases of a MySQL server can be listed as connections, and a grouped list of
// connections is built for a choice dialog. The file is read, never written.
//
// Identifiers: an address with ":" after its first character is split there into host
// and port, else the port is the one given; host and port are joined with ":" when both
// are there, and "127.0.0.1" is written "localhost". A host's identifier is that address
// followed by "-1" for a tunnel; a client server's is the address, "-" and the driver; a
// connection's the client server's, "-", the server type, "-" and the database.

#include "platform/classes/Component.h"
#include "platform/rtl/SimpleXml.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TJClientDataSet;

struct THostPort {
  QString Host;
  QString Port;
  friend bool operator==(const THostPort &, const THostPort &) = default;
};

THostPort SplitAddress(const QString &Address, const QString &Port = QString());
// "host:port" when both are non-empty, else the one that is.
QString JoinAddress(const THostPort &Address);
QString HostIdentifier(const QString &Address, const QString &Port, bool Tunnel);
QString ClientServerIdentifier(const QString &Address, const QString &Port, const QString &DriverName);
QString ConnectionIdentifier(const QString &Address, const QString &Port, const QString &DriverName,
                             const QString &Type, const QString &Database);
// The address (after writing "127.0.0.1" as "localhost") names the own machine.
bool IsLocalAddress(const QString &Address);
// The first server type whose name the driver's name contains (ignoring case); "n/n/"
// when none.
QString DriverServerType(const QString &DriverName);

class TJmConnectionAdmin : public TComponent {
  Q_OBJECT

public:
  explicit TJmConnectionAdmin(TComponent *AOwner = nullptr);
  ~TJmConnectionAdmin() override;

  // "DBXConnections.xml" of the current directory, else of the program's data folder
  // (beside the executable); empty when neither exists.
  static QString RegistryFileName();

  // The document from the registry file (cleared when there is none), then Merge. A file
  // that cannot be read or parsed raises EXmlError naming it, and nothing changes.
  void Load();
  // The defaults where the document has none, the connections and drivers files merged
  // in, the document copied into the tables and the tables written back.
  void Merge();
  // Lists the databases of a multi-base MySQL client server as connections ("_" and the
  // database's name) and fills the choice list with them. Logs in with the user's current
  // login (the SQL work service's connection), else asks through the login dialog,
  // prefilled with the connections file's user. False when the client server is unknown,
  // not multi-base, the login was cancelled or the server could not be reached.
  bool ExpandClientServer(const QString &ClientServerId);
  // The display name of the host of Address (tried as given and with "127.0.0.1"
  // written "localhost"); False and empty when there is none.
  bool HostDisplayName(const QString &Address, bool Tunnel, QString &Text) const;

  TXmlDocument &Document() { return FDocument; }
  bool NoChoiceForOneConnection() const { return FNoChoiceForOneConnection; }
  const QStringList &AliasNames() const { return FAliasNames; }
  // The caption of the client server expanded last.
  const QString &ExpandedCaption() const { return FExpandedCaption; }

  TJClientDataSet *DbxConnections;
  TJClientDataSet *Hosts;
  TJClientDataSet *Drivers;
  TJClientDataSet *ClientServers;
  TJClientDataSet *Connections;
  TJClientDataSet *RecentConnections;
  TJClientDataSet *ChoiceList;
  // The choice list without the connections of the connections file.
  TJClientDataSet *ChoiceListNotIni;

private:
  void AddDefaults();
  void MergeDrivers();
  void MergeDbxConnections();
  void MergeClientServers();
  void MergeConnections();
  void MergeHosts();
  void MergeRecent();
  void WriteConnections(TXmlElement &Section, TDataSet &Table, bool Recent, bool SkipTunnelsNotIni);
  bool ListDatabases(const QString &Address, const QString &Port, const QString &Driver, const QString &User,
                     QStringList &Databases);

  TXmlDocument FDocument;
  bool FNoChoiceForOneConnection = true;
  QStringList FAliasNames;
  QString FExpandedCaption;
};
