// The server registry: identifiers as tables, the connections file and a registry file
// merged and read back by python's own XML reader, a second merge adding nothing, the
// databases of the test server listed through the user's login, and damaged registry
// files refused whole.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"
#include "MutateText.h"
#include "PythonModule.h"
#include "SpecialFiles.h"

#include "framework/data/db/ServerTestSupport.h"

#include "app/JmDBConnAdmin.h"
#include "framework/data/JDBRights.h"
#include "framework/data/JSqlWork.h"
#include "framework/data/JDBClient.h"
#include "platform/data/Fields.h"
#include "platform/data/SQLConnections.h"
#include "platform/rtl/Variant.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <random>

namespace {

// The tests put a connections INI file and, in some tests, an XML registry into a temporary
// folder, let TJmConnectionAdmin load them, and compare its serialized document and its datasets
// with fixed expectations. RegistryFiles points global file names and the current directory at
// that folder, so it has to exist before Load is called. Merge and ExpandClientServer then work on
// the state Load left behind. The tests on MariaDB also swap the global GuiSupport for a recording
// one, so login and choice dialogs are answered by code, and put the old one back when the test
// ends.
TEST(ConnectionIdentifiers, AddressesPortsTunnelsAndTheOwnMachine) {
  // A port inside the address wins over the Port column: "db.firma.pl:3306" with "3310" stays at
  // 3306, while "db.firma.pl" with "3310" becomes "db.firma.pl:3310". The tunnel flag adds "-1" to
  // the host identifier alone. The other two identifiers take no such flag, so a tunnelled and a
  // direct row share them.
  const struct {
    const char *Address, *Port;
    bool Tunnel;
    const char *Host, *ClientServer, *Connection;
    bool Local;
  } Cases[] = {
      {"127.0.0.1", "", false, "localhost", "localhost-MySQL", "localhost-MySQL-MySQL-sprzedaz", true},
      {"127.0.0.1", "", true, "localhost-1", "localhost-MySQL", "localhost-MySQL-MySQL-sprzedaz", true},
      {"127.0.0.1:3307", "", false, "localhost:3307", "localhost:3307-MySQL", "localhost:3307-MySQL-MySQL-sprzedaz",
       true},
      {"127.0.0.1", "3308", true, "localhost:3308-1", "localhost:3308-MySQL", "localhost:3308-MySQL-MySQL-sprzedaz",
       true},
      {"localhost", "", false, "localhost", "localhost-MySQL", "localhost-MySQL-MySQL-sprzedaz", true},
      {"db.firma.pl:3306", "3310", false, "db.firma.pl:3306", "db.firma.pl:3306-MySQL",
       "db.firma.pl:3306-MySQL-MySQL-sprzedaz", false},
      {"db.firma.pl", "3310", false, "db.firma.pl:3310", "db.firma.pl:3310-MySQL",
       "db.firma.pl:3310-MySQL-MySQL-sprzedaz", false},
      {"127.0.0.2", "", false, "127.0.0.2", "127.0.0.2-MySQL", "127.0.0.2-MySQL-MySQL-sprzedaz", false},
      // A colon in the first place splits nothing.
      {":3306", "", false, ":3306", ":3306-MySQL", ":3306-MySQL-MySQL-sprzedaz", false},
      {"", "3306", false, "3306", "3306-MySQL", "3306-MySQL-MySQL-sprzedaz", false},
  };
  // The trace names address and port, because several rows have the same address and a failure
  // would otherwise not tell them apart.
  for (const auto &C : Cases) {
    SCOPED_TRACE(std::string(C.Address) + " " + C.Port);
    const QString A = QString::fromLatin1(C.Address), P = QString::fromLatin1(C.Port);
    EXPECT_EQ(HostIdentifier(A, P, C.Tunnel), QString::fromLatin1(C.Host));
    EXPECT_EQ(ClientServerIdentifier(A, P, u"MySQL"_qs), QString::fromLatin1(C.ClientServer));
    EXPECT_EQ(ConnectionIdentifier(A, P, u"MySQL"_qs, u"MySQL"_qs, u"sprzedaz"_qs), QString::fromLatin1(C.Connection));
    EXPECT_EQ(IsLocalAddress(A), C.Local);
  }
  // Driver names map to server types by more than equality: "PostgreSQL8" and "MSSQL2005" lose
  // their number, and "dbxmysql" is MySQL. A name without a mapping, the empty one included, gives
  // "n/n/".
  const struct {
    const char *Driver, *Type;
  } Types[] = {{"MySQL", "MySQL"}, {"dbxmysql", "MySQL"}, {"PostgreSQL8", "PostgreSql"}, {"INTERBASE", "Interbase"},
               {"MSSQL2005", "MsSql"}, {"Oracle", "Oracle"}, {"db2", "DB2"}, {"Firebird", "n/n/"}, {"", "n/n/"}};
  for (const auto &T : Types)
    EXPECT_EQ(DriverServerType(QString::fromLatin1(T.Driver)), QString::fromLatin1(T.Type)) << T.Driver;
}

// Files of one test in a folder of its own, the current directory while it lives.
class RegistryFiles {
public:
  // The old directory is stored before the switch, since it could not be found again afterwards.
  // The registry file gets no name here; the merge test checks that RegistryFileName() resolves
  // into this folder.
  RegistryFiles() : FOld(QDir::currentPath()) {
    QDir::setCurrent(FDir.path());
    SetConnectionsFileName(Path(u"dbxconnections.ini"_qs));
    SetDriversFileName(Path(u"drivers.ini"_qs));
  }
  // The directory is left before the members are destroyed, because QTemporaryDir then deletes the
  // folder, and some systems refuse to delete a current directory. The file names are global and
  // would otherwise go on pointing into a deleted folder for the next test.
  ~RegistryFiles() {
    QDir::setCurrent(FOld);
    SetConnectionsFileName(QString());
    SetDriversFileName(QString());
  }
  QString Path(const QString &Name) const { return FDir.filePath(Name); }
  // Truncation lets a test write the same name repeatedly, as the fuzz loop does, without a tail
  // of longer old content. A failed open ends this method but not the calling test, since the
  // assertion returns from the function it stands in.
  void Write(const QString &Name, const QByteArray &Bytes) const {
    QFile F(Path(Name));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
  }

private:
  // Removed together with its files when this object dies, after the destructor's body has moved
  // the process out of it.
  QTemporaryDir FDir;
  QString FOld;
};

// Three shapes of entry. "Lokalna" is direct by Tunnel=0. "Tunel" has no Tunnel key and is
// expected as tunnelled, while the remote "Zdalna", also without the key, is expected as direct.
// Database=* stands for a whole server: it yields a client server with MultiBase=1 and no row in
// the connections section.
const QByteArray ConnectionsIni = R"([Lokalna]
DriverName=MySQL
HostName=127.0.0.1
Database=sprzedaz
User_Name=jan
Tunnel=0

[Tunel]
DriverName=MySQL
HostName=127.0.0.1
Database=magazyn

[Zdalna]
DriverName=MySQL
HostName=db.firma.pl:3307
Database=*
User_Name=ewa
)";

// Chosen to overlap with the INI file and to have gaps. The host "Biuro" has the address of
// "Zdalna", so the merge must reuse it. The client server at arch:3306 has no HOST element, so the
// merge must add one, and the empty driver section is filled from drivers.ini. The text is plain
// ASCII, so its bytes are the same in windows-1250 and UTF-8.
const QByteArray Registry = R"(<?xml version="1.0" encoding="windows-1250"?>
<DBExpr>
  <Settings><NoChoiceForOneConnection>1</NoChoiceForOneConnection></Settings>
  <dbexpr_type_servers><MySQL Name="Serwer MySQL"/></dbexpr_type_servers>
  <hosts>
    <HOST Name="Biuro" DisplayName="Biuro: db.firma.pl" ID="db.firma.pl:3307" IP="db.firma.pl:3307" IsTunel="0"/>
  </hosts>
  <dbexpr_drivers/>
  <client_servers>
    <DBSRV Name="Archiwum" ID="arch:3306-MySQL" DriverName="MySQL" ID_Host="arch:3306" IP="arch" Port="3306" IsTunel="0" MultiBase="0"/>
  </client_servers>
  <connections>
    <CONNECTION ID="arch:3306-MySQL-MySQL-stare" ID_Host="arch:3306" ID_Client_Server="arch:3306-MySQL" ConnectionName="Stare" DriverName="MySQL" DataBase="stare" Type="MySQL" IP="arch" Port="3306" IsTunel="0" IsIni="0"/>
  </connections>
  <mru>
    <CONNECTION ID="arch:3306-MySQL-MySQL-stare" ID_Host="arch:3306" ID_Client_Server="arch:3306-MySQL" ConnectionName="Stare" DriverName="MySQL" DataBase="stare" Type="MySQL" IP="arch" Port="3306" IsTunel="0" IsIni="0" OrdMru="1"/>
  </mru>
</DBExpr>
)";

// The document as python's xml.etree reads it: one line per element of the sections,
// "section/TAG key=value ..." with the attributes that identify it.
const char *const ListRegistry = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag, root.find('Settings/NoChoiceForOneConnection').text)
keys = {'HOST': ['ID', 'Name', 'IsTunel'], 'DRIVER': ['Name', 'Type'],
        'DBSRV': ['ID', 'IsTunel', 'MultiBase'], 'CONNECTION': ['ID', 'ConnectionName', 'IsTunel', 'IsIni']}
for section in ['dbexpr_type_servers', 'hosts', 'dbexpr_drivers', 'client_servers', 'connections', 'mru']:
    for e in root.find(section):
        print(section + '/' + e.tag, ' '.join(k + '=' + e.get(k, '') for k in keys.get(e.tag, ['Name'])))
)";

// Serializes the merged document, has python list its sections, and compares that list in order.
// Entries of the registry file come first in each section, and those added by the merge follow.
// Without a suitable python the test is skipped, not failed.
TEST(ConnectionRegistry, ConnectionsFileMergedIntoTheRegistryAsPythonReadsIt) {
  const QString Python = PythonWithModule(u"xml.etree.ElementTree"_qs);
  if (Python.isEmpty())
    GTEST_SKIP() << "python3 with xml.etree is missing";
  RegistryFiles Files;
  Files.Write(u"dbxconnections.ini"_qs, ConnectionsIni);
  Files.Write(u"drivers.ini"_qs, "[MySQL]\nLibraryName=dbexpmda.dll\n");
  Files.Write(u"DBXConnections.xml"_qs, Registry);
  TJmConnectionAdmin Admin;
  // The name is static and follows the folder set up by Files, so it can be checked before
  // anything is loaded.
  EXPECT_EQ(TJmConnectionAdmin::RegistryFileName(), Files.Path(u"DBXConnections.xml"_qs));
  Admin.Load();
  const QString Merged = Admin.Document().SaveToString();
  // The bytes written are UTF-8, so the declaration has to say so as well; otherwise the parser
  // would decode any non-ASCII text by the wrong table.
  Files.Write(u"merged.xml"_qs, Merged.toUtf8().replace("windows-1250", "utf-8"));
  const TPythonResult R = RunPython(Python, QString::fromLatin1(ListRegistry), {Files.Path(u"merged.xml"_qs)});
  // Fatal, because after a python error the output would be empty or partial and the comparison
  // below would hide the real message.
  ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  EXPECT_EQ(R.Out.split(u'\n', Qt::SkipEmptyParts),
            (QStringList{
                u"DBExpr 1"_qs,
                u"dbexpr_type_servers/MySQL Name=Serwer MySQL"_qs,
                u"hosts/HOST ID=db.firma.pl:3307 Name=Biuro IsTunel=0"_qs,
                u"hosts/HOST ID=arch:3306 Name=Host: arch:3306 IsTunel=0"_qs,
                u"hosts/HOST ID=localhost-1 Name=Host: localhost-1 IsTunel=1"_qs,
                u"dbexpr_drivers/DRIVER Name=MySQL Type=MySQL"_qs,
                u"client_servers/DBSRV ID=arch:3306-MySQL IsTunel=0 MultiBase=0"_qs,
                u"client_servers/DBSRV ID=localhost-MySQL IsTunel=1 MultiBase=0"_qs,
                u"client_servers/DBSRV ID=db.firma.pl:3307-MySQL IsTunel=0 MultiBase=1"_qs,
                u"connections/CONNECTION ID=arch:3306-MySQL-MySQL-stare ConnectionName=Stare IsTunel=0 IsIni=0"_qs,
                u"connections/CONNECTION ID=localhost-MySQL-MySQL-sprzedaz ConnectionName=Lokalna IsTunel=0 IsIni=1"_qs,
                u"connections/CONNECTION ID=localhost-MySQL-MySQL-magazyn ConnectionName=Tunel IsTunel=1 IsIni=1"_qs,
                u"mru/CONNECTION ID=arch:3306-MySQL-MySQL-stare ConnectionName=Stare IsTunel=0 IsIni=0"_qs,
            }))
      << R.Out.toStdString();
  EXPECT_TRUE(Admin.NoChoiceForOneConnection());
  // The multi-base connection takes its own name; the tables hold what the document does.
  ASSERT_TRUE(Admin.DbxConnections->Locate(u"ConnectionName"_qs, Variant(u"Zdalna"_qs), {}));
  EXPECT_EQ(Admin.DbxConnections->FieldByName(u"MultiBaseName"_qs)->AsString(), u"Zdalna"_qs);
  // Split off from HostName=db.firma.pl:3307, since the INI entry has no port key of its own.
  EXPECT_EQ(Admin.DbxConnections->FieldByName(u"Port"_qs)->AsString(), u"3307"_qs);
  // "Stare" from the registry file plus "Lokalna" and "Tunel" from the INI file. "Zdalna" is found
  // in DbxConnections but adds no row here.
  EXPECT_EQ(Admin.Connections->RecordCount(), 3);
  EXPECT_EQ(Admin.ClientServers->RecordCount(), 3);
  EXPECT_EQ(Admin.RecentConnections->RecordCount(), 1);
  QString Display;
  // The text comes from the DisplayName attribute in the registry file and is not the generated
  // "Host: ..." form.
  EXPECT_TRUE(Admin.HostDisplayName(u"db.firma.pl:3307"_qs, false, Display));
  EXPECT_EQ(Display, u"Biuro: db.firma.pl"_qs);
  // The port is part of the host's identity, so the same name without 3307 is not found. A failed
  // lookup also clears the output, which still held the name from the successful call.
  EXPECT_FALSE(Admin.HostDisplayName(u"db.firma.pl"_qs, false, Display));
  EXPECT_EQ(Display, QString());

  // Merging again and loading again add nothing.
  Admin.Merge();
  // Comparing the whole text also catches changed attributes and changed order, which record
  // counts would miss.
  EXPECT_EQ(Admin.Document().SaveToString(), Merged);
  // Loading into an object that already holds data has to replace the old rows; if it appended,
  // the counts below would double.
  Admin.Load();
  EXPECT_EQ(Admin.Document().SaveToString(), Merged);
  EXPECT_EQ(Admin.Connections->RecordCount(), 3);
  EXPECT_EQ(Admin.Hosts->RecordCount(), 3);
  // The file itself is never written.
  QFile F(Files.Path(u"DBXConnections.xml"_qs));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // Compared byte for byte with what the test wrote, so even a rewrite with equal meaning but
  // other formatting would fail.
  EXPECT_EQ(F.readAll(), Registry);
}

// With no DBXConnections.xml in the folder, Load must neither fail nor leave the document empty:
// it builds a root with default server types and merges the INI entries into it. The hosts of the
// own machine get their special captions here.
TEST(ConnectionRegistry, DefaultsWithoutAFileAndTheOwnMachinesHosts) {
  RegistryFiles Files;
  Files.Write(u"dbxconnections.ini"_qs, ConnectionsIni);
  TJmConnectionAdmin Admin;
  Admin.Load();
  const TXmlElement &Root = Admin.Document().Root();
  EXPECT_EQ(Root.Name, u"DBExpr"_qs);
  EXPECT_EQ(Root.Find(u"dbexpr_type_servers"_qs)->Count(), 6);
  EXPECT_FALSE(Admin.NoChoiceForOneConnection());
  const struct {
    const char *Address;
    bool Tunnel;
    const char *Display;
  } Hosts[] = {{"127.0.0.1", false, "Mój komputer: localhost"},
               {"localhost", true, "Tunele: localhost"},
               {"db.firma.pl:3307", false, "Host: db.firma.pl:3307"}};
  for (const auto &H : Hosts) {
    QString Display;
    EXPECT_TRUE(Admin.HostDisplayName(QString::fromLatin1(H.Address), H.Tunnel, Display)) << H.Address;
    // Decoded as UTF-8 because one caption has a letter outside ASCII; Latin-1 decoding would turn
    // it into two characters.
    EXPECT_EQ(Display, QString::fromUtf8(H.Display));
  }
  // The INI connection to 127.0.0.1 without a tunnel is on the own machine's host.
  ASSERT_TRUE(Admin.Connections->Locate(u"ConnectionName"_qs, Variant(u"Lokalna"_qs), {}));
  EXPECT_EQ(Admin.Connections->FieldByName(u"ID_Host"_qs)->AsString(), u"localhost"_qs);
  ASSERT_TRUE(Admin.Connections->Locate(u"ConnectionName"_qs, Variant(u"Tunel"_qs), {}));
  // This entry has no Tunnel key and a local address, so it belongs to the tunnelled host with the
  // suffix "-1".
  EXPECT_EQ(Admin.Connections->FieldByName(u"ID_Host"_qs)->AsString(), u"localhost-1"_qs);
}

// Each run damages the good registry text anew and loads it into the same object. Either Load
// throws EXmlError and the document stays as it was, or the file counts as read and a further
// merge must change nothing.
TEST(ConnectionRegistryFuzz, DamagedRegistryFilesAreRefusedWhole) {
  RegistryFiles Files;
  Files.Write(u"dbxconnections.ini"_qs, ConnectionsIni);
  Files.Write(u"DBXConnections.xml"_qs, Registry);
  TJmConnectionAdmin Admin;
  Admin.Load();
  // The fixed seed makes the sequence of damages repeatable, so a run number in a failure message
  // leads back to the same input.
  std::mt19937 Rng(4343);
  // Some pieces break the syntax, such as a lone "<". Others can leave well-formed XML with
  // unexpected content, such as a CONNECTION without attributes, and so reach the merge.
  const char *const Inserts[] = {"<", ">", "&", "&#0;", "\"", "<HOST ID=\"x\"/>", "<!ENTITY a \"b\">", "</hosts>",
                                 "<CONNECTION/>", "IsTunel=\"x\"", "\xc5\x82"};
  int Refused = 0;
  for (int Run = 0; Run < 400; ++Run) {
    // Always starts from the intact text, so damage does not pile up from run to run.
    const QString Damaged = MutateText(QString::fromUtf8(Registry), Rng, Inserts, u"<a>"_qs, 400);
    Files.Write(u"DBXConnections.xml"_qs, Damaged.toUtf8());
    // The state to be kept is that of the last accepted load, which may itself come from a damaged
    // but readable file.
    const QString Before = Admin.Document().SaveToString();
    try {
      // An exception of another type is not caught here and fails the test, so refusal has to come
      // as EXmlError.
      Admin.Load();
    } catch (const EXmlError &E) {
      ++Refused;
      EXPECT_TRUE(E.Message().contains(u"DBXConnections.xml"_qs)) << E.Message().toStdString();
      ASSERT_EQ(Admin.Document().SaveToString(), Before) << "nothing half-read, run " << Run;
      continue;
    }
    // Read whole: merging once more adds nothing.
    const QString Loaded = Admin.Document().SaveToString();
    Admin.Merge();
    ASSERT_EQ(Admin.Document().SaveToString(), Loaded) << "run " << Run;
  }
  // Guards the test itself: if no damage were refused, the check for an unchanged document would
  // never have run.
  EXPECT_GT(Refused, 0);
}

// The callable ignores the path it is given, because Load finds the registry by its name in the
// current folder. A new admin object is made for each call, so no earlier state can influence the
// result.
TEST(ConnectionRegistry, SpecialFilesAreRefusedAtOnce) {
  RegistryFiles Files;
  Files.Write(u"dbxconnections.ini"_qs, ConnectionsIni);
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &) { TJmConnectionAdmin().Load(); },
                                       Files.Path(u"DBXConnections.xml"_qs)),
            QString());
}

// A login dialog that answers with the test server's account and records what it was
// shown.
class TLoginGui : public TRecordingGuiSupport {
public:
  // The prefilled user is recorded before the answer is looked at, so cancelled dialogs are
  // counted too. On acceptance both output parameters are overwritten, which is why a test must
  // read the suggested name from Prefilled.
  bool LoginDialog(const QString &, const QString &, QString &User, QString &Password, bool) override {
    Prefilled << User;
    if (!Answer)
      return false;
    User = u"root"_qs;
    Password.clear();
    return true;
  }
  // One entry per dialog in call order; the size therefore tells whether a step asked for a login.
  QStringList Prefilled;
  // Set to false to act as a user who cancels.
  bool Answer = true;
};

// Goes from failing expansions to a successful one, a repeated one, and one that uses an existing
// login. The order matters: the first dialog must be the first entry of Prefilled, and the record
// count is compared before any listing has added rows.
TEST(ConnectionRegistryOnMariaDB, DatabasesOfTheServerListedThroughTheLogin) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TTestServer::Connect(&Owner);
  const int Port = TTestServer::Get().Port;
  RegistryFiles Files;
  // Two whole-server entries: one at the test server's port and one at port 1, where no server is
  // expected to answer. Both addresses become "localhost:<port>" in the identifiers.
  Files.Write(u"dbxconnections.ini"_qs, QStringLiteral("[Serwer]\nDriverName=MySQL\nHostName=127.0.0.1:%1\n"
                                                      "Database=*\nUser_Name=kasia\nTunnel=0\n"
                                                      "[Martwy]\nDriverName=MySQL\nHostName=127.0.0.1:1\n"
                                                      "Database=*\nTunnel=0\n")
                                            .arg(Port)
                                            .toUtf8());
  auto Gui = std::make_shared<TLoginGui>();
  const auto OldGui = GuiSupport;
  GuiSupport = Gui;
  // Restores by destructor, because a failed ASSERT returns from the test early and later tests
  // would otherwise get this dialog.
  struct TRestore {
    std::shared_ptr<IGuiSupport> Old;
    ~TRestore() { GuiSupport = Old; }
  } Restore{OldGui};
  TJmConnectionAdmin Admin;
  Admin.Load();
  const QString Id = QStringLiteral("localhost:%1-MySQL").arg(Port);
  const int Before = Admin.Connections->RecordCount();

  // Cancelled login, an unknown client server, a server that is not there: nothing.
  Gui->Answer = false;
  EXPECT_FALSE(Admin.ExpandClientServer(Id));
  Gui->Answer = true;
  EXPECT_FALSE(Admin.ExpandClientServer(u"nowhere-MySQL"_qs));
  // This client server is registered by the entry "Martwy", so the refusal comes from the failed
  // connection and not from a failed lookup as with "nowhere-MySQL".
  EXPECT_FALSE(Admin.ExpandClientServer(u"localhost:1-MySQL"_qs));
  EXPECT_EQ(Admin.Connections->RecordCount(), Before);

  ASSERT_TRUE(Admin.ExpandClientServer(Id));
  // Entry 0 belongs to the cancelled attempt above, so the user from the INI file was offered from
  // the first dialog on.
  EXPECT_EQ(Gui->Prefilled.value(0), u"kasia"_qs) << "the connections file's user, asked for a password";
  // A single arg() call fills both places of %1, so the port appears in the name and in the
  // address.
  const QString Caption = QStringLiteral("\"localhost:%1\" (IP: 127.0.0.1:%1)").arg(Port);
  EXPECT_EQ(Admin.ExpandedCaption(), Caption);
  // Connections listed from the server are named with a leading underscore before the database
  // name; the identifier below carries the name without it.
  const QString Name = u"_"_qs + TTestServer::DatabaseName();
  ASSERT_TRUE(Admin.Connections->Locate(u"ConnectionName"_qs, Variant(Name), {}));
  EXPECT_EQ(Admin.Connections->FieldByName(u"ID"_qs)->AsString(), Id + u"-MySQL-"_qs + TTestServer::DatabaseName());
  EXPECT_EQ(Admin.Connections->FieldByName(u"IsIni"_qs)->AsInteger(), 0);
  EXPECT_EQ(Admin.Connections->FieldByName(u"IsLoadFromQuarnel"_qs)->AsInteger(), 0);
  ASSERT_TRUE(Admin.ChoiceList->Locate(u"ConnectionName"_qs, Variant(Name), {}));
  EXPECT_EQ(Admin.ChoiceList->FieldByName(u"Group"_qs)->AsString(), u"Bazy serwera: "_qs + Caption);
  // In the choice list the IP column holds the host's caption, not a bare address.
  EXPECT_EQ(Admin.ChoiceList->FieldByName(u"IP"_qs)->AsString(), QStringLiteral("Host: localhost:%1").arg(Port));
  EXPECT_TRUE(Admin.ChoiceList->Locate(u"ConnectionName"_qs, Variant(u"_information_schema"_qs), {}));
  // Listed from the server, none of them is the connections file's: the filtered copy
  // holds them all.
  EXPECT_EQ(Admin.ChoiceListNotIni->RecordCount(), Admin.ChoiceList->RecordCount());
  // The registry's document lists them; the password went nowhere.
  const QString Doc = Admin.Document().SaveToString();
  EXPECT_TRUE(Doc.contains(u"ConnectionName=\""_qs + Name + u'"')) << Doc.toStdString();
  // A second listing adds no row twice (other tests may create databases on the shared
  // server meanwhile, so the count itself may grow).
  ASSERT_TRUE(Admin.ExpandClientServer(Id));
  // A set drops repeated names, so equal sizes mean that no name occurs twice, whatever the number
  // of databases is at that moment.
  QSet<QString> Names;
  for (Admin.Connections->First(); !Admin.Connections->Eof(); Admin.Connections->Next())
    Names.insert(Admin.Connections->FieldByName(u"ConnectionName"_qs)->AsString());
  EXPECT_EQ(Names.size(), Admin.Connections->RecordCount()) << "a second listing adds nothing";

  // With the user logged in, the listing uses that login and asks nothing.
  auto Work = std::make_shared<TSqlWork>();
  // The connection belongs to Owner, which is declared first and so destroyed last; Work cannot be
  // left holding a deleted connection.
  Work->SetConnection(TTestServer::Get().NewConnection(&Owner, true));
  Work->GetConnection()->Open();
  ConnectSupport = Work;
  // Clears the global login when the test ends. It is declared after Work and therefore runs
  // before Work lets go of the object.
  struct TRestoreWork {
    ~TRestoreWork() { ConnectSupport = nullptr; }
  } RestoreWork;
  const int Asked = int(Gui->Prefilled.size());
  // If the listing did open a dialog now, it would be cancelled and the expansion would fail, in
  // addition to the count check.
  Gui->Answer = false;
  ASSERT_TRUE(Admin.ExpandClientServer(Id));
  EXPECT_EQ(Gui->Prefilled.size(), Asked);
  EXPECT_TRUE(Admin.ChoiceList->Locate(u"ConnectionName"_qs, Variant(Name), {}));
}

// A server registered by "localhost" and a port lists its databases: the
// connection goes to that port over TCP, not to the client library's default
// socket (where another server, or none, may answer).
TEST(ConnectionRegistryOnMariaDB, AServerAtLocalhostWithAPortListsItsDatabases) {
  // Runs the same listing for both spellings of the own machine. They lead to one identifier,
  // "localhost:<port>-MySQL", so the expansion call is the same and just the host name in the INI
  // file differs.
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TTestServer::Connect(&Owner);
  const int Port = TTestServer::Get().Port;
  for (const char *Host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(Host);
    // Made anew for each spelling, so the second pass starts from a folder without the files of
    // the first.
    RegistryFiles Files;
    Files.Write(u"dbxconnections.ini"_qs, QStringLiteral("[Serwer]\nDriverName=MySQL\nHostName=%1:%2\n"
                                                        "Database=*\nUser_Name=root\nTunnel=0\n")
                                              .arg(QString::fromLatin1(Host))
                                              .arg(Port)
                                              .toUtf8());
    auto Gui = std::make_shared<TLoginGui>();
    TServiceScope<IGuiSupport> G(GuiSupport, Gui);
    TJmConnectionAdmin Admin;
    Admin.Load();
    ASSERT_TRUE(Admin.ExpandClientServer(QStringLiteral("localhost:%1-MySQL").arg(Port)));
    EXPECT_TRUE(Admin.Connections->Locate(u"ConnectionName"_qs, Variant(u"_"_qs + TTestServer::DatabaseName()), {}));
  }
}

} // namespace

namespace {

// The framework's schema marks a database as one the program works on: the database
// choice offers it.
TEST(FrameworkSchemaOnMariaDB, TheDatabaseChoiceOffersADatabaseWithTheSchema) {
  REQUIRE_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  // The schema has to be in the database before the choice runs, since it is what makes the
  // database eligible.
  LoadFrameworkSchema(Conn);
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  Gui->ChooseAnswer = 0;
  const auto OldGui = GuiSupport;
  GuiSupport = Gui;
  // Earlier choices are remembered beyond one call, so they are dropped before the test, and again
  // in TRestore so that later tests do not inherit this one.
  ResetChosenDatabases();
  struct TRestore {
    std::shared_ptr<IGuiSupport> Old;
    ~TRestore() {
      GuiSupport = Old;
      ResetChosenDatabases();
    }
  } Restore{OldGui};
  // A second connection makes the choice, apart from the one that loaded the schema. Its own login
  // prompt is off, so the option dialog is the interaction being tested.
  TMySQLConnection *Choosing = TTestServer::Get().NewConnection(&Owner);
  Choosing->LoginPrompt = false;
  ChooseDatabase(Choosing);
  const QStringList Asked = Gui->Calls.filter(u"ChooseOption("_qs);
  ASSERT_EQ(Asked.size(), 1) << Gui->Calls.join(u'\n').toStdString();
  // Takes what follows the first "|" in the recorded call. From text such as "ChooseOption(x|a,b)"
  // this leaves "a,b)"; dropping the last character and splitting gives "a" and "b", so the name
  // is compared with whole items and not with parts of longer names.
  const QString Items = Asked[0].section(u'|', 1);
  EXPECT_TRUE(Items.chopped(1).split(u',').contains(TTestServer::DatabaseName())) << Items.toStdString();
}

} // namespace

namespace {

// Fills the choice list by hand, without Load, and reads the display text of Enabled. In group 1
// the values 1, 0 and -1 show as "Tak", "Nie" and "?"; in groups 0 and 2 the text stays blank
// although a value is stored.
TEST(ConnectionRegistry, ChoiceListShowsReachabilityInTheClientServersGroupOnly) {
  TJmConnectionAdmin Admin;
  TDataSet *Choice = Admin.ChoiceList;
  const struct {
    int Group;
    int Enabled; // -2: Null
    const char *Shown;
  } Cases[] = {{1, 1, "Tak"}, {1, 0, "Nie"}, {1, -1, "?"}, {1, -2, "?"}, {0, 1, ""}, {2, 0, ""}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Shown);
    Choice->Append();
    Choice->FieldByName(u"GroupIdx"_qs)->SetAsInteger(C.Group);
    // Leaving the field unassigned keeps it Null in the appended row, which must look the same as
    // the unknown state -1.
    if (C.Enabled != -2)
      Choice->FieldByName(u"Enabled"_qs)->SetAsInteger(C.Enabled);
    Choice->Post();
    EXPECT_EQ(Choice->FieldByName(u"Enabled"_qs)->DisplayText(), QString::fromLatin1(C.Shown));
  }
}

} // namespace
