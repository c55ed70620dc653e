/*
 * Merges the program's connections file and drivers file into an XML registry of connections and
 * mirrors the result in in-memory tables. Load reads the registry document, then Merge fills the
 * tables: the connections file goes first, since the drivers, client servers and connections are
 * derived from its rows, and hosts are derived from the client servers. The merges read the
 * document's elements into a table and write the table back into the document. Rows and elements
 * are matched by identifier strings built from address, port, driver, type and database.
 * ExpandClientServer later asks a MySQL server for its databases and offers them in ChoiceList.
 */
#include "app/JmDBConnAdmin.h"

#include "framework/core/JClasses.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/data/SQLConnections.h"
#include "platform/gui/AppScreen.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <initializer_list>

namespace {

const QString RegistryName = QStringLiteral("DBXConnections.xml");
// Each row is a type name and its Polish caption. The type name is searched for in driver names
// and also serves as an element name in the document, so it must stay a valid XML name.
// DriverServerType takes the first match, so the order counts.
const char *const ServerTypes[][2] = {{"MySQL", "Serwer MySQL"},         {"PostgreSql", "Serwer Postgres"},
                                      {"Interbase", "Serwer Interbase"}, {"MsSql", "Serwer MS SQL"},
                                      {"Oracle", "Serwer Oracle"},       {"DB2", "Serwer DB2"}};

// Folds the loopback address to one spelling, so that a connection written either way gets the
// same identifiers. Other hosts pass unchanged.
QString LocalName(const QString &Host) {
  return Host == u"127.0.0.1" ? QStringLiteral("localhost") : Host;
}

// One column of an in-memory table. Size matters for the text columns and stays 0 for the rest; a
// null Label leaves the field's own display label in place.
struct TColumnDesc {
  const char *Name;
  TFieldType Type;
  int Size = 0;
  const char *Label = nullptr;
};

// Shared by Connections, RecentConnections and ChoiceList, so that ReadConnection and
// WriteConnections can serve more than one table and rows can be copied between them by field
// name. A column renamed here must be renamed in those helpers too.
const std::initializer_list<TColumnDesc> ConnectionFields = {
    {"ID", ftWideString, 150},        {"ID_Host", ftWideString, 150}, {"ID_Client_Server", ftWideString, 250},
    {"ConnectionName", ftWideString, 150}, {"DriverName", ftWideString, 150}, {"DataBase", ftWideString, 150},
    {"Type", ftWideString, 150},      {"IP", ftWideString, 150},      {"Port", ftWideString, 50},
    {"IsTunel", ftInteger},           {"IsIni", ftInteger},           {"IsLoadFromQuarnel", ftInteger},
    {"IsTunelNotIni", ftInteger}};

// Builds an empty table owned by Owner, with the columns of More after those of Columns. More lets
// a table put columns of its own in front of the shared connection columns.
TJClientDataSet *MakeTable(TComponent *Owner, const char *Name, std::initializer_list<TColumnDesc> Columns,
                           std::initializer_list<TColumnDesc> More = {}) {
  auto *T = new TJClientDataSet(Owner);
  T->setObjectName(QLatin1String(Name));
  for (const auto *List : {&Columns, &More})
    for (const TColumnDesc &S : *List)
      T->FieldDefs().Add(QLatin1String(S.Name), S.Type, S.Size);
  T->CreateDataSet();
  // The labels need a second pass: they belong to the fields, which exist once CreateDataSet has
  // made them from the definitions.
  for (const auto *List : {&Columns, &More})
    for (const TColumnDesc &S : *List)
      if (S.Label)
        T->FieldByName(QLatin1String(S.Name))->SetDisplayLabel(QString::fromUtf8(S.Label));
  return T;
}

QString FieldText(const TDataSet *T, const char *Field) { return T->FieldByName(QLatin1String(Field))->AsString(); }
int FieldInt(const TDataSet *T, const char *Field) { return T->FieldByName(QLatin1String(Field))->AsInteger(); }
void SetField(TDataSet *T, const char *Field, const QString &Value) {
  T->FieldByName(QLatin1String(Field))->SetAsString(Value);
}
void SetFieldInt(TDataSet *T, const char *Field, int Value) {
  T->FieldByName(QLatin1String(Field))->SetAsInteger(Value);
}

// Positions the table on the row whose Field holds Value, else appends one; either way
// the row is in edit.
void FindOrAppend(TDataSet *T, const char *Field, const QString &Value, bool *Added = nullptr) {
  // The outcome is kept in a variable because Added is reported after the row has been put in
  // edit.
  const bool Found = !T->IsEmpty() && T->Locate(QLatin1String(Field), Variant(Value), {});
  if (Found) {
    T->Edit();
  } else {
    // A new row gets its key here and nothing else. The caller sets the other fields and must call
    // Post; Added tells it whether to fill in values that an existing row should keep.
    T->Append();
    SetField(T, Field, Value);
  }
  if (Added)
    *Added = !Found;
}

// The child element Name of Parent, made when missing.
TXmlElement *ChildSection(TXmlElement &Parent, const QString &Name) {
  TXmlElement *E = Parent.Find(Name);
  return E ? E : Parent.Add(Name);
}

// The child element Tag of Parent whose attribute Key is Value; nil when none.
TXmlElement *FindItem(const TXmlElement &Parent, const QString &Tag, const QString &Key, const QString &Value) {
  // The first match wins. Tag and value are compared with regard to letter case, so "Localhost"
  // does not find "localhost".
  for (int I = 0; I < Parent.Count(); ++I) {
    TXmlElement *E = Parent.Items(I);
    if (E->Name == Tag && E->Attribute(Key) == Value)
      return E;
  }
  return nullptr;
}

QString IntText(const TDataSet *T, const char *Field) { return QString::number(FieldInt(T, Field)); }

// An integer attribute; 0 when missing or no number.
int AttrInt(const TXmlElement &E, const QString &Name) { return E.Attribute(Name).toInt(); }

// An INI file's sections and keys; an empty one when the file is missing or refused
// (the connections reader reports those).
void ReadIniFile(const QString &FileName, TMemIniFile &Ini) {
  try {
    Ini.SetText(QString::fromUtf8(ReadConfigFile(FileName)));
  } catch (const EStreamIOError &) {
  }
}

// The drivers of the drivers file and those the connections name, in that order.
QStringList DriverNames(const QStringList &ConnectionDrivers) {
  TMemIniFile Ini;
  ReadIniFile(DriversFileName(), Ini);
  QStringList Names = Ini.Sections();
  // Names are compared without regard to letter case and the drivers file's spelling is kept: with
  // a section "MySQL", a connection naming "mysql" adds nothing.
  for (const QString &D : ConnectionDrivers)
    if (!D.isEmpty() && !Names.contains(D, Qt::CaseInsensitive))
      Names << D;
  return Names;
}

} // namespace

// --- Identifiers ------------------------------------------------------------------------

THostPort SplitAddress(const QString &Address, const QString &Port) {
  // A port inside the address takes precedence over the separate one: "db1:3307" with port "3306"
  // gives host "db1" and port "3307". A colon in first place has no host before it, so such an
  // address stays whole and Port is used as given.
  const qsizetype Colon = Address.indexOf(u':');
  if (Colon >= 1)
    return {Address.left(Colon), Address.mid(Colon + 1)};
  return {Address, Port};
}

// The reverse of SplitAddress. The colon is written only between two non-empty parts, so a host
// without port gives "db1" and not "db1:".
QString JoinAddress(const THostPort &A) {
  if (!A.Host.isEmpty() && !A.Port.isEmpty())
    return A.Host + u':' + A.Port;
  return A.Host.isEmpty() ? A.Port : A.Host;
}

namespace {
QString IdentifierAddress(const QString &Address, const QString &Port) {
  THostPort A = SplitAddress(Address, Port);
  A.Host = LocalName(A.Host);
  return JoinAddress(A);
}
} // namespace

// The suffix "-1" keeps a tunnelled host apart from a direct one at the same address: "localhost"
// with port "3307" gives "localhost:3307" or "localhost:3307-1".
QString HostIdentifier(const QString &Address, const QString &Port, bool Tunnel) {
  return IdentifierAddress(Address, Port) + (Tunnel ? QStringLiteral("-1") : QString());
}

// The tunnel flag is not part of this identifier, so a direct and a tunnelled connection with the
// same address and driver share one client server. Host "db1", port "3306" and driver "MySQL" give
// "db1:3306-MySQL".
QString ClientServerIdentifier(const QString &Address, const QString &Port, const QString &DriverName) {
  return IdentifierAddress(Address, Port) + u'-' + DriverName;
}

// Extends the client server's identifier by type and database: "db1:3306-MySQL-MySQL-sales". These
// strings are stored in the document as ID, so a change of format would stop saved entries from
// matching and add them a second time.
QString ConnectionIdentifier(const QString &Address, const QString &Port, const QString &DriverName,
                             const QString &Type, const QString &Database) {
  return ClientServerIdentifier(Address, Port, DriverName) + u'-' + Type + u'-' + Database;
}

// The numeric loopback address counts too, as it is folded before the search. Searching inside the
// text lets an address with a port pass: "LOCALHOST:3306" is local.
bool IsLocalAddress(const QString &Address) {
  return IdentifierAddress(Address, QString()).contains(QStringLiteral("localhost"), Qt::CaseInsensitive);
}

// Looks for a type name anywhere in the driver name, without regard to letter case: "dbxmysql"
// gives "MySQL". A driver that matches none gets the marker "n/n/", which is then stored like a
// type.
QString DriverServerType(const QString &DriverName) {
  const QString Upper = DriverName.toUpper();
  for (const auto &T : ServerTypes)
    if (Upper.contains(QString::fromLatin1(T[0]).toUpper()))
      return QString::fromLatin1(T[0]);
  return QStringLiteral("n/n/");
}

// --- The registry -----------------------------------------------------------------------

TJmConnectionAdmin::TJmConnectionAdmin(TComponent *AOwner) : TComponent(AOwner) {
  // The tables are owned by this component and get their columns here, so they can be used, though
  // empty, before Load.
  DbxConnections = MakeTable(this, "DbxConnections",
                             {{"ConnectionName", ftWideString, 150}, {"DriverName", ftWideString, 150},
                              {"DataBase", ftWideString, 150},       {"Type", ftWideString, 150},
                              {"IP", ftWideString, 150},             {"Port", ftWideString, 50},
                              {"IsTunel", ftInteger},                {"MultiBase", ftInteger},
                              {"MultiBaseName", ftWideString, 250}});
  Hosts = MakeTable(this, "Hosts",
                    {{"ID", ftWideString, 150},
                     {"IP", ftWideString, 150},
                     {"Name", ftWideString, 150},
                     {"DisplayName", ftWideString, 250},
                     {"IsTunel", ftInteger}});
  // Params holds a driver's whole parameter list as text of several lines, hence a memo and not a
  // sized text column.
  Drivers = MakeTable(this, "Drivers", {{"Name", ftWideString, 50}, {"Type", ftWideString, 50}, {"Params", ftMemo}});
  ClientServers = MakeTable(this, "ClientServers",
                            {{"ID", ftWideString, 150},
                             {"DriverName", ftWideString, 150},
                             {"Type", ftWideString, 150},
                             {"ID_Host", ftWideString, 150},
                             {"IP", ftWideString, 150},
                             {"Port", ftWideString, 50},
                             {"Name", ftWideString, 150},
                             {"IsTunel", ftInteger},
                             {"MultiBase", ftInteger},
                             {"Enabled", ftInteger}});
  Connections = MakeTable(this, "Connections", ConnectionFields);
  // The recent connections carry their position in OrdMru in front of the shared columns;
  // WriteConnections writes it only when told that the table is the recent one.
  RecentConnections = MakeTable(this, "RecentConnections", {{"OrdMru", ftInteger, 0, "Lp"}}, ConnectionFields);
  const std::initializer_list<TColumnDesc> ChoiceHead = {{"GroupIdx", ftInteger, 0, "Lp"},
                                                        {"Ord", ftInteger, 0, "Lp"},
                                                        {"Group", ftWideString, 250, "Grupa"},
                                                        {"Enabled", ftInteger},
                                                        {"IsReg", ftInteger}};
  ChoiceList = MakeTable(this, "ChoiceList", ChoiceHead, ConnectionFields);
  ChoiceList->FieldByName(QStringLiteral("Group"))->SetDisplayWidth(35);
  // Whether a client server is reachable shows in the rows of its group (index 1) only.
  ChoiceList->FieldByName(QStringLiteral("Enabled"))->OnGetText = [this](TField *Sender, QString &Text, bool) {
    // The text depends on GroupIdx of the table's current row as well as on the field itself.
    // ExpandClientServer fills its rows with group 0, so the column stays blank there.
    if (FieldInt(ChoiceList, "GroupIdx") != 1) {
      Text.clear();
      return;
    }
    // Null counts as -1, so a row nobody has set and any value other than 1 and 0 both show "?".
    const int Value = Sender->IsNull() ? -1 : Sender->AsInteger();
    Text = Value == 1 ? QStringLiteral("Tak") : Value == 0 ? QStringLiteral("Nie") : QStringLiteral("?");
  };
  // A second view of ChoiceList through a cloned cursor: it shares the rows but has its own
  // position and filter. It must be made after ChoiceList has its structure. The filter leaves the
  // rows whose connection the connections file does not name.
  ChoiceListNotIni = new TJClientDataSet(this);
  ChoiceListNotIni->setObjectName(QStringLiteral("ChoiceListNotIni"));
  ChoiceListNotIni->CloneCursor(ChoiceList, true);
  ChoiceListNotIni->SetFilter(QStringLiteral("IsIni = 0"));
  ChoiceListNotIni->SetFiltered(true);
  // The alias list of the settings store: nothing here keeps one.
}

TJmConnectionAdmin::~TJmConnectionAdmin() = default;

QString TJmConnectionAdmin::RegistryFileName() {
  // Whatever stands under the name is the file, so that one that is no regular file is
  // refused by name when it is read rather than passed over.
  const QString Here = QDir::current().filePath(RegistryName);
  if (QFileInfo::exists(Here))
    return Here;
  // Else the program's data folder, beside the executable.
  const QString Beside = QDir(QCoreApplication::applicationDirPath()).filePath(RegistryName);
  // An empty name means that there is no registry yet, which Load treats as an empty document and
  // not as a fault.
  return QFileInfo::exists(Beside) ? Beside : QString();
}

// A missing file starts from an empty document that Merge fills with defaults. A file that cannot
// be read or parsed raises EXmlError naming it, and Merge is then not reached, so the tables keep
// what they held.
void TJmConnectionAdmin::Load() {
  const QString FileName = RegistryFileName();
  if (FileName.isEmpty()) {
    FDocument.Clear();
  } else {
    QByteArray Bytes;
    try {
      Bytes = ReadConfigFile(FileName);
    } catch (const EStreamIOError &E) {
      // A read fault is turned into the same exception type as a parse fault, so a caller has one
      // type to handle.
      throw EXmlError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(FileName, E.Message()));
    }
    // The document is replaced only once the whole file has been read.
    try {
      FDocument.LoadFromBytes(Bytes);
    } catch (const EXmlError &E) {
      throw EXmlError(FileName + QStringLiteral(": ") + E.Message());
    }
  }
  Merge();
}

// Runs when the document has no "dbexpr_type_servers" section. That section is therefore also the
// sign that the defaults were once added, and it is added here without searching for it first.
void TJmConnectionAdmin::AddDefaults() {
  TXmlElement &Root = FDocument.Root();
  TXmlElement *Types = Root.Add(QStringLiteral("dbexpr_type_servers"));
  for (const auto &T : ServerTypes)
    Types->Add(QString::fromLatin1(T[0]))->SetAttribute(QStringLiteral("Name"), QString::fromUtf8(T[1]));
  TXmlElement *HostList = ChildSection(Root, QStringLiteral("hosts"));
  struct THostDefault {
    const char *Name, *DisplayName, *ID, *IP;
    bool Tunnel;
  };
  // The IDs must equal what HostIdentifier gives for "localhost" without port, "localhost"
  // directly and "localhost-1" through a tunnel; otherwise MergeHosts would not recognise these
  // entries and would add its own.
  const THostDefault Defaults[] = {{"Mój komputer", "Mój komputer: localhost", "localhost", "localhost", false},
                                   {"Tunele", "Tunele: localhost", "localhost-1", "localhost", true}};
  for (const THostDefault &H : Defaults) {
    // A host already in the document keeps its names and address.
    if (FindItem(*HostList, QStringLiteral("HOST"), QStringLiteral("ID"), QString::fromUtf8(H.ID)))
      continue;
    TXmlElement *E = HostList->Add(QStringLiteral("HOST"));
    E->SetAttribute(QStringLiteral("Name"), QString::fromUtf8(H.Name));
    E->SetAttribute(QStringLiteral("DisplayName"), QString::fromUtf8(H.DisplayName));
    E->SetAttribute(QStringLiteral("ID"), QString::fromUtf8(H.ID));
    E->SetAttribute(QStringLiteral("IP"), QString::fromUtf8(H.IP));
    // Written for the tunnel entry only; a missing attribute reads as 0 through AttrInt.
    if (H.Tunnel)
      E->SetAttribute(QStringLiteral("IsTunel"), QStringLiteral("1"));
  }
  for (const char *Name : {"dbexpr_drivers", "client_servers", "connections", "mru"})
    ChildSection(Root, QLatin1String(Name));
}

void TJmConnectionAdmin::Merge() {
  TXmlElement &Root = FDocument.Root();
  // A cleared document has a root without a name, which is given here before anything is added
  // below it.
  if (Root.Name.isEmpty())
    Root.Name = QStringLiteral("DBExpr");
  // Switches the tables' controls back on when Merge ends, also when one of the merges raises.
  // Without it an exception would leave bound controls frozen.
  struct TControls {
    std::vector<TDataSet *> Tables;
    ~TControls() {
      for (TDataSet *T : Tables)
        T->EnableControls();
    }
  } Controls;
  for (TDataSet *T : {static_cast<TDataSet *>(DbxConnections), static_cast<TDataSet *>(Hosts),
                      static_cast<TDataSet *>(Drivers), static_cast<TDataSet *>(ClientServers),
                      static_cast<TDataSet *>(Connections), static_cast<TDataSet *>(RecentConnections)}) {
    T->DisableControls();
    Controls.Tables.push_back(T);
  }
  if (!Root.Find(QStringLiteral("dbexpr_type_servers")))
    AddDefaults();
  TXmlElement *Settings = ChildSection(Root, QStringLiteral("Settings"));
  TXmlElement *NoChoice = Settings->Find(QStringLiteral("NoChoiceForOneConnection"));
  if (!NoChoice)
    NoChoice = Settings->Add(QStringLiteral("NoChoiceForOneConnection"), QStringLiteral("0"));
  // Any text other than "0" turns the option on; the element made above starts it as off.
  FNoChoiceForOneConnection = NoChoice->Text != u"0";
  // The order matters. Drivers, client servers and connections read the rows of DbxConnections,
  // and hosts read those of ClientServers. The recent connections depend on the document alone.
  MergeDbxConnections();
  MergeDrivers();
  MergeClientServers();
  MergeConnections();
  MergeHosts();
  MergeRecent();
}

void TJmConnectionAdmin::MergeDrivers() {
  TXmlElement *List = ChildSection(FDocument.Root(), QStringLiteral("dbexpr_drivers"));
  QStringList Used;
  for (DbxConnections->First(); !DbxConnections->Eof(); DbxConnections->Next())
    Used << FieldText(DbxConnections, "DriverName");
  // Covers the drivers file's sections and any further driver that a connection names, so a driver
  // used without a section still gets an element and a row.
  for (const QString &Name : DriverNames(Used)) {
    TStringList Params;
    LoadDriverParams(Name, Params);
    TXmlElement *E = FindItem(*List, QStringLiteral("DRIVER"), QStringLiteral("Name"), Name);
    if (!E) {
      E = List->Add(QStringLiteral("DRIVER"));
      E->SetAttribute(QStringLiteral("Name"), Name);
    }
    // An attribute is written when it is missing, even if its value is empty, or when it differs;
    // one that already holds the value is left alone.
    for (const auto &[Key, Value] : {std::pair{QStringLiteral("Type"), DriverServerType(Name)},
                                     std::pair{QStringLiteral("Params"), Params.Text()}})
      if (!E->HasAttribute(Key) || E->Attribute(Key) != Value)
        E->SetAttribute(Key, Value);
  }
  // The table is filled from the document and not from the names above, so drivers that only the
  // registry knows get a row as well.
  for (int I = 0; I < List->Count(); ++I) {
    const TXmlElement &E = *List->Items(I);
    if (E.Name != u"DRIVER")
      continue;
    FindOrAppend(Drivers, "Name", E.Attribute(QStringLiteral("Name")));
    SetField(Drivers, "Type", E.Attribute(QStringLiteral("Type")));
    SetField(Drivers, "Params", E.Attribute(QStringLiteral("Params")));
    Drivers->Post();
  }
}

void TJmConnectionAdmin::MergeDbxConnections() {
  // Emptied on every merge, so a connection removed from the connections file leaves no row behind
  // here. The other tables are updated row by row through their identifiers.
  DbxConnections->EmptyDataSet();
  // The keys of the registry's own (the multi-base name, the tunnel flag) are read here.
  TMemIniFile Ini;
  ReadIniFile(ConnectionsFileName(), Ini);
  for (const QString &Name : ConnectionNames()) {
    TStringList Params;
    try {
      LoadConnectionParams(Name, Params);
    } catch (const EDatabaseError &) {
      // A connection whose parameters cannot be loaded is left out and the rest still go in.
      continue;
    }
    const QString Database = Params.Values(QStringLiteral("Database"));
    QString MultiBaseName = Ini.ReadString(Name, QStringLiteral("MultiBaseName"), QString());
    // A connection stands for a whole server when it has a multi-base name or when its database is
    // "*". In the second case the connection's own name fills the gap: "Office" with database "*"
    // and no MultiBaseName gets the multi-base name "Office".
    const bool MultiBase = !MultiBaseName.isEmpty() || Database == u"*";
    if (MultiBase && MultiBaseName.isEmpty())
      MultiBaseName = Name;
    const THostPort Address =
        SplitAddress(Params.Values(QStringLiteral("HostName")), Params.Values(QStringLiteral("Port")));
    // A tunnel is considered for local addresses only; a remote one keeps 0. For a local one a
    // missing or non-numeric Tunnel key counts as 1, so a direct local connection has to say "0".
    int Tunnel = 0;
    if (IsLocalAddress(Address.Host)) {
      const QString T = Ini.ReadString(Name, QStringLiteral("Tunnel"), QString()).trimmed();
      bool Ok = false;
      const int N = T.toInt(&Ok);
      Tunnel = T.isEmpty() || !Ok ? 1 : N;
    }
    const QString Driver = Params.Values(QStringLiteral("DriverName"));
    bool Added = false;
    FindOrAppend(DbxConnections, "ConnectionName", Name, &Added);
    // As the table starts empty, a row is found here only when a name comes up twice; the first
    // entry's values then stand and only the driver is taken from the later one.
    if (Added) {
      SetField(DbxConnections, "DataBase", Database);
      SetField(DbxConnections, "Type", DriverServerType(Driver));
      SetField(DbxConnections, "IP", Address.Host);
      SetField(DbxConnections, "Port", Address.Port);
      SetFieldInt(DbxConnections, "IsTunel", Tunnel);
      SetFieldInt(DbxConnections, "MultiBase", MultiBase ? 1 : 0);
      SetField(DbxConnections, "MultiBaseName", MultiBaseName);
    }
    SetField(DbxConnections, "DriverName", Driver);
    DbxConnections->Post();
  }
}

// Works in three passes: the document's servers go into the table, the servers of the connections
// file go over them, and the table goes back into the document. Servers known from just one of the
// two sources thus end up in both table and document.
void TJmConnectionAdmin::MergeClientServers() {
  TXmlElement *List = ChildSection(FDocument.Root(), QStringLiteral("client_servers"));
  for (int I = 0; I < List->Count(); ++I) {
    const TXmlElement &E = *List->Items(I);
    if (E.Name != u"DBSRV")
      continue;
    FindOrAppend(ClientServers, "ID", E.Attribute(QStringLiteral("ID")));
    for (const char *A : {"Name", "DriverName", "ID_Host", "IP", "Port"})
      SetField(ClientServers, A, E.Attribute(QString::fromLatin1(A)));
    // The type is derived afresh from the driver name; a type stored in the element is not read.
    SetField(ClientServers, "Type", DriverServerType(E.Attribute(QStringLiteral("DriverName"))));
    SetFieldInt(ClientServers, "IsTunel", AttrInt(E, QStringLiteral("IsTunel")));
    SetFieldInt(ClientServers, "MultiBase", AttrInt(E, QStringLiteral("MultiBase")));
    // -1 stands for a state not yet known, as 1 and 0 are the two real answers.
    SetFieldInt(ClientServers, "Enabled", -1);
    ClientServers->Post();
  }
  // Several connections can lead to one server. The later one sets address, host and tunnel flag,
  // while the name given first stays. MultiBase is raised but not lowered: after a connection to
  // "*", one to "sales" on the same server leaves it at 1.
  for (DbxConnections->First(); !DbxConnections->Eof(); DbxConnections->Next()) {
    const QString Host = FieldText(DbxConnections, "IP"), Port = FieldText(DbxConnections, "Port");
    const QString Driver = FieldText(DbxConnections, "DriverName");
    const bool Tunnel = FieldInt(DbxConnections, "IsTunel") != 0;
    const QString Id = ClientServerIdentifier(Host, Port, Driver);
    bool Added = false;
    FindOrAppend(ClientServers, "ID", Id, &Added);
    if (Added)
      SetField(ClientServers, "Name", JoinAddress({LocalName(Host), Port}));
    SetField(ClientServers, "DriverName", Driver);
    SetField(ClientServers, "Type", FieldText(DbxConnections, "Type"));
    SetField(ClientServers, "ID_Host", HostIdentifier(Host, Port, Tunnel));
    SetField(ClientServers, "IP", Host);
    SetField(ClientServers, "Port", Port);
    SetFieldInt(ClientServers, "IsTunel", Tunnel ? 1 : 0);
    // A server reached by a multi-base connection lists its databases.
    if (Added || FieldInt(DbxConnections, "MultiBase") != 0)
      SetFieldInt(ClientServers, "MultiBase", FieldInt(DbxConnections, "MultiBase"));
    SetFieldInt(ClientServers, "Enabled", -1);
    ClientServers->Post();
  }
  for (ClientServers->First(); !ClientServers->Eof(); ClientServers->Next()) {
    TXmlElement *E = FindItem(*List, QStringLiteral("DBSRV"), QStringLiteral("ID"), FieldText(ClientServers, "ID"));
    if (!E) {
      E = List->Add(QStringLiteral("DBSRV"));
      // Written for new elements only, so the name in the document is not replaced by a generated
      // one. The address and flags below are refreshed on every merge.
      for (const char *A : {"Name", "ID", "DriverName"})
        E->SetAttribute(QLatin1String(A), FieldText(ClientServers, A));
    }
    for (const char *A : {"ID_Host", "IP", "Port"})
      E->SetAttribute(QLatin1String(A), FieldText(ClientServers, A));
    E->SetAttribute(QStringLiteral("IsTunel"), IntText(ClientServers, "IsTunel"));
    E->SetAttribute(QStringLiteral("MultiBase"), IntText(ClientServers, "MultiBase"));
  }
}

namespace {
// "ID" is left out because it is the key by which FindOrAppend has already found or filled the
// row.
const char *const ConnectionTexts[] = {"ID_Host", "ID_Client_Server", "ConnectionName", "DriverName",
                                       "DataBase", "Type", "IP", "Port"};

// The row's fields from a CONNECTION element (the row in edit).
void ReadConnection(TDataSet *T, const TXmlElement &E) {
  for (const char *A : ConnectionTexts)
    SetField(T, A, E.Attribute(QString::fromLatin1(A)));
  // A missing flag reads as 0. IsLoadFromQuarnel and IsTunelNotIni are not read here nor written
  // by WriteConnections; they live in the tables only.
  SetFieldInt(T, "IsTunel", AttrInt(E, QStringLiteral("IsTunel")));
  SetFieldInt(T, "IsIni", AttrInt(E, QStringLiteral("IsIni")));
}
} // namespace

// Brings the document's list up to date from Table and moves Table's cursor to the end. Elements
// without a row are not removed. An existing element keeps its ID, host and server identifiers and
// connection name; the other attributes are overwritten.
void TJmConnectionAdmin::WriteConnections(TXmlElement &List, TDataSet &Table, bool Recent, bool SkipTunnelsNotIni) {
  for (Table.First(); !Table.Eof(); Table.Next()) {
    // With SkipTunnelsNotIni a database that was found only by listing a server through a tunnel
    // stays out of the document on this call.
    if (SkipTunnelsNotIni && FieldInt(&Table, "IsTunelNotIni") != 0)
      continue;
    TXmlElement *E = FindItem(List, QStringLiteral("CONNECTION"), QStringLiteral("ID"), FieldText(&Table, "ID"));
    if (!E) {
      E = List.Add(QStringLiteral("CONNECTION"));
      for (const char *A : {"ID", "ID_Host", "ID_Client_Server", "ConnectionName", "DriverName"})
        E->SetAttribute(QLatin1String(A), FieldText(&Table, A));
    }
    for (const char *A : {"DataBase", "Type", "IP", "Port"})
      E->SetAttribute(QLatin1String(A), FieldText(&Table, A));
    E->SetAttribute(QStringLiteral("IsTunel"), IntText(&Table, "IsTunel"));
    E->SetAttribute(QStringLiteral("IsIni"), IntText(&Table, "IsIni"));
    E->SetAttribute(QStringLiteral("DriverName"), FieldText(&Table, "DriverName"));
    if (Recent)
      E->SetAttribute(QStringLiteral("OrdMru"), IntText(&Table, "OrdMru"));
  }
}

void TJmConnectionAdmin::MergeConnections() {
  TXmlElement *List = ChildSection(FDocument.Root(), QStringLiteral("connections"));
  for (int I = 0; I < List->Count(); ++I) {
    const TXmlElement &E = *List->Items(I);
    if (E.Name != u"CONNECTION")
      continue;
    FindOrAppend(Connections, "ID", E.Attribute(QStringLiteral("ID")));
    ReadConnection(Connections, E);
    Connections->Post();
  }
  for (DbxConnections->First(); !DbxConnections->Eof(); DbxConnections->Next()) {
    const QString Database = FieldText(DbxConnections, "DataBase");
    // "*" names no database, so it makes no connection row; such a server is marked MultiBase in
    // ClientServers and opened by ExpandClientServer.
    if (Database == u"*")
      continue;
    const QString Host = FieldText(DbxConnections, "IP"), Port = FieldText(DbxConnections, "Port");
    const QString Driver = FieldText(DbxConnections, "DriverName"), Type = FieldText(DbxConnections, "Type");
    const int Tunnel = FieldInt(DbxConnections, "IsTunel");
    bool Added = false;
    FindOrAppend(Connections, "ID", ConnectionIdentifier(Host, Port, Driver, Type, Database), &Added);
    // A connection already known from the document keeps its stored values; only its driver and
    // the IsIni mark are set below.
    if (Added) {
      SetField(Connections, "ID_Host", HostIdentifier(Host, Port, Tunnel != 0));
      SetField(Connections, "ID_Client_Server", ClientServerIdentifier(Host, Port, Driver));
      SetField(Connections, "ConnectionName", FieldText(DbxConnections, "ConnectionName"));
      SetField(Connections, "DataBase", Database);
      SetField(Connections, "Type", Type);
      SetField(Connections, "IP", Host);
      SetField(Connections, "Port", Port);
      SetFieldInt(Connections, "IsTunel", Tunnel);
    }
    // Marks the row as named by the connections file; ExpandClientServer and the filter of
    // ChoiceListNotIni rely on this mark.
    SetFieldInt(Connections, "IsIni", 1);
    SetField(Connections, "DriverName", Driver);
    Connections->Post();
  }
  WriteConnections(*List, *Connections, false, false);
}

void TJmConnectionAdmin::MergeHosts() {
  TXmlElement *List = ChildSection(FDocument.Root(), QStringLiteral("hosts"));
  for (int I = 0; I < List->Count(); ++I) {
    const TXmlElement &E = *List->Items(I);
    if (E.Name != u"HOST")
      continue;
    FindOrAppend(Hosts, "ID", E.Attribute(QStringLiteral("ID")));
    for (const char *A : {"IP", "Name", "DisplayName"})
      SetField(Hosts, A, E.Attribute(QString::fromLatin1(A)));
    SetFieldInt(Hosts, "IsTunel", AttrInt(E, QStringLiteral("IsTunel")));
    Hosts->Post();
  }
  for (ClientServers->First(); !ClientServers->Eof(); ClientServers->Next()) {
    const QString Host = FieldText(ClientServers, "IP"), Port = FieldText(ClientServers, "Port");
    const bool Tunnel = FieldInt(ClientServers, "IsTunel") != 0;
    // Built in the same way as ID_Host in MergeClientServers, so that a server's ID_Host finds its
    // host row.
    const QString Id = HostIdentifier(Host, Port, Tunnel);
    if (!Hosts->IsEmpty() && Hosts->Locate(QStringLiteral("ID"), Variant(Id), {}))
      continue;
    Hosts->Append();
    SetField(Hosts, "ID", Id);
    // Unlike in ClientServers, the port is part of IP here, as this table has no Port column:
    // "db1" and "3306" give "db1:3306".
    SetField(Hosts, "IP", JoinAddress({Host, Port}));
    SetField(Hosts, "Name", QStringLiteral("Host: ") + Id);
    SetField(Hosts, "DisplayName", QStringLiteral("Host: ") + Id);
    SetFieldInt(Hosts, "IsTunel", Tunnel ? 1 : 0);
    Hosts->Post();
  }
  for (Hosts->First(); !Hosts->Eof(); Hosts->Next()) {
    // For a host that the document has, the document's names win over the row's. A host it lacks
    // is added with the generated "Host: " names, which can then be changed in the document and
    // survive later merges.
    if (TXmlElement *E = FindItem(*List, QStringLiteral("HOST"), QStringLiteral("ID"), FieldText(Hosts, "ID"))) {
      Hosts->Edit();
      SetField(Hosts, "Name", E->Attribute(QStringLiteral("Name")));
      SetField(Hosts, "DisplayName", E->Attribute(QStringLiteral("DisplayName")));
      Hosts->Post();
      continue;
    }
    TXmlElement *E = List->Add(QStringLiteral("HOST"));
    for (const char *A : {"Name", "DisplayName", "ID", "IP"})
      E->SetAttribute(QLatin1String(A), FieldText(Hosts, A));
    E->SetAttribute(QStringLiteral("IsTunel"), IntText(Hosts, "IsTunel"));
  }
}

void TJmConnectionAdmin::MergeRecent() {
  TXmlElement *List = ChildSection(FDocument.Root(), QStringLiteral("mru"));
  for (int I = 0; I < List->Count(); ++I) {
    const TXmlElement &E = *List->Items(I);
    if (E.Name != u"CONNECTION")
      continue;
    FindOrAppend(RecentConnections, "ID", E.Attribute(QStringLiteral("ID")));
    ReadConnection(RecentConnections, E);
    // Read separately because ReadConnection handles just the columns that Connections has too.
    SetFieldInt(RecentConnections, "OrdMru", AttrInt(E, QStringLiteral("OrdMru")));
    RecentConnections->Post();
  }
  WriteConnections(*List, *RecentConnections, true, false);
}

bool TJmConnectionAdmin::HostDisplayName(const QString &Address, bool Tunnel, QString &Text) const {
  Text.clear();
  const TXmlElement *List = FDocument.Root().Find(QStringLiteral("hosts"));
  if (!List)
    return false;
  const THostPort A = SplitAddress(Address);
  for (const QString &Id : {JoinAddress(A) + (Tunnel ? QStringLiteral("-1") : QString()),
                            HostIdentifier(Address, QString(), Tunnel)})
    if (const TXmlElement *E = FindItem(*List, QStringLiteral("HOST"), QStringLiteral("ID"), Id)) {
      Text = E->Attribute(QStringLiteral("DisplayName"));
      return true;
    }
  return false;
}

// Opens a short connection of its own to the server and appends the database names to Databases.
// The result is false when there is no login to use or a database error occurs; names read before
// the error remain in the list.
bool TJmConnectionAdmin::ListDatabases(const QString &Address, const QString &Port, const QString &Driver,
                                       const QString &User, QStringList &Databases) {
  TMySQLConnection All;
  All.setObjectName(QStringLiteral("ALL"));
  All.DriverName = Driver;
  All.LoginPrompt = false;
  const THostPort A = SplitAddress(Address, Port);
  All.HostName = A.Host;
  // An empty or non-numeric port gives 0.
  All.Port = A.Port.toInt();
  // A connection needs some database to open, and the server's names are not known yet; MySQL
  // provides this one on every server.
  All.DatabaseName = QStringLiteral("information_schema");
  // The user's own login: the SQL work service's connection when it has one.
  TMySQLConnection *Current = ConnectSupport ? ConnectSupport->GetConnection() : nullptr;
  if (Current && Current->Connected() && !Current->UserName.isEmpty()) {
    All.UserName = Current->UserName;
    All.Password = Current->Password;
  } else {
    // Without a connected session the user is asked, with User as the suggested name. No dialog
    // service or a cancelled dialog ends the listing before anything is opened.
    QString Name = User, Password;
    if (!GuiSupport || !GuiSupport->LoginDialog(ApplicationTitle(), All.DatabaseName, Name,
                                                Password, true))
      return false;
    All.UserName = Name;
    All.Password = Password;
  }
  try {
    CheckDriverName(Driver);
    All.Open();
    // Declared after All, so it is destroyed before the connection it uses, also when a statement
    // raises.
    TMySQLQuery Q;
    Q.SetConnection(&All);
    Q.SetSQL(QStringLiteral("show databases"));
    Q.Open();
    for (Q.First(); !Q.Eof(); Q.Next())
      Databases << Q.Fields()[0]->AsString();
    Q.Close();
    All.Close();
  } catch (const EDatabaseError &) {
    return false;
  }
  return true;
}

// Lists the databases of a multi-base server and rebuilds ChoiceList from them. An unknown server,
// one that is not multi-base or one whose driver has no row in Drivers gives false and leaves
// ChoiceList as it was. Past these checks ChoiceList is rebuilt even when the listing fails.
bool TJmConnectionAdmin::ExpandClientServer(const QString &ClientServerId) {
  if (ClientServers->IsEmpty() || !ClientServers->Locate(QStringLiteral("ID"), Variant(ClientServerId), {}) ||
      FieldInt(ClientServers, "MultiBase") == 0)
    return false;
  const QString Driver = FieldText(ClientServers, "DriverName");
  if (Drivers->IsEmpty() || !Drivers->Locate(QStringLiteral("Name"), Variant(Driver), {}))
    return false;
  const QString Type = FieldText(Drivers, "Type");
  const QString Host = FieldText(ClientServers, "IP"), Port = FieldText(ClientServers, "Port");
  const bool Tunnel = FieldInt(ClientServers, "IsTunel") != 0;
  // Both parts are filled in by one arg call, so a "%2" inside a server's name is not mistaken for
  // the second place.
  FExpandedCaption = QStringLiteral("\"%1\" (IP: %2)").arg(FieldText(ClientServers, "Name"), Host + u':' + Port);
  bool Listed = false;
  // Other server types skip the listing; they end with an empty ChoiceList and the result false.
  if (Type == u"MySQL") {
    // The user the connections file names for this server prefills the login.
    QString User;
    // Stops at the first matching connection that yields a user name. One whose parameters fail to
    // load leaves User empty, so the search goes on to the next.
    for (DbxConnections->First(); !DbxConnections->Eof() && User.isEmpty(); DbxConnections->Next())
      if (ClientServerIdentifier(FieldText(DbxConnections, "IP"), FieldText(DbxConnections, "Port"),
                                 FieldText(DbxConnections, "DriverName")) == ClientServerId) {
        TStringList Params;
        try {
          LoadConnectionParams(FieldText(DbxConnections, "ConnectionName"), Params);
          User = Params.Values(QStringLiteral("User_Name"));
        } catch (const EDatabaseError &) {
        }
      }
    QStringList Databases;
    Listed = ListDatabases(Host, Port, Driver, User, Databases);
    for (const QString &Database : Databases) {
      bool Added = false;
      FindOrAppend(Connections, "ID", ConnectionIdentifier(Host, Port, Driver, Type, Database), &Added);
      SetField(Connections, "ID_Host", HostIdentifier(Host, Port, Tunnel));
      SetField(Connections, "ID_Client_Server", ClientServerId);
      SetField(Connections, "ConnectionName", QStringLiteral("_") + Database);
      SetField(Connections, "DataBase", Database);
      SetField(Connections, "Type", Type);
      SetField(Connections, "IP", Host);
      SetField(Connections, "Port", Port);
      SetFieldInt(Connections, "IsTunel", Tunnel ? 1 : 0);
      // A database the connections file names keeps its mark.
      if (Added)
        SetFieldInt(Connections, "IsIni", 0);
      SetField(Connections, "DriverName", Driver);
      // Marks the rows of this expansion, so that the loop filling ChoiceList can tell them from
      // the other connections.
      SetFieldInt(Connections, "IsLoadFromQuarnel", 1);
      // Must follow the setting of IsIni. Through a tunnel a newly found database has IsIni 0 and
      // gets 1, so WriteConnections skips it below; one named by the connections file has IsIni 1,
      // gets 0 and is written.
      SetFieldInt(Connections, "IsTunelNotIni", Tunnel && FieldInt(Connections, "IsIni") == 0 ? 1 : 0);
      Connections->Post();
    }
    if (Listed)
      WriteConnections(*ChildSection(FDocument.Root(), QStringLiteral("connections")), *Connections, false, true);
  }
  // Rows of a previously expanded server must not mix with this one's. ChoiceListNotIni shares the
  // rows and so follows.
  ChoiceList->EmptyDataSet();
  for (Connections->First(); !Connections->Eof(); Connections->Next()) {
    if (FieldInt(Connections, "IsLoadFromQuarnel") == 0)
      continue;
    ChoiceList->Append();
    CopyFieldValuesByTemplate(ChoiceList, Connections, ChoiceList);
    // Connections has no columns for the group, so these are set by hand after the copy.
    SetFieldInt(ChoiceList, "GroupIdx", 0);
    SetFieldInt(ChoiceList, "Ord", 0);
    SetField(ChoiceList, "Group", QStringLiteral("Bazy serwera: ") + FExpandedCaption);
    // The host's display name replaces the copied address, so this has to come after the copy.
    // Without a matching host the plain address stays.
    QString Display;
    if (HostDisplayName(JoinAddress({FieldText(Connections, "IP"), FieldText(Connections, "Port")}),
                        FieldInt(Connections, "IsTunel") != 0, Display))
      SetField(ChoiceList, "IP", Display);
    ChoiceList->Post();
  }
  // The marks last for one call. Left standing, they would bring this server's databases into the
  // list of the next one expanded.
  for (Connections->First(); !Connections->Eof(); Connections->Next())
    if (FieldInt(Connections, "IsLoadFromQuarnel") != 0) {
      Connections->Edit();
      SetFieldInt(Connections, "IsLoadFromQuarnel", 0);
      Connections->Post();
    }
  return Listed;
}
