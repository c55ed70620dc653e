#pragma once
// The MariaDB servers of the database tests and benchmarks.
//
// Shared(): the server the CTest fixture started, KELMO_MARIADB_DIR (socket
// DIR/s.sock, port in DIR/port or KELMO_MYSQL_PORT); KELMO_MYSQL_SOCKET or
// KELMO_MYSQL_HOST with KELMO_MYSQL_PORT point elsewhere.
// Own(): a second server (KELMO_MARIADB_OWN_DIR) for the cases that kill,
// restart or reconfigure it.
// SharedOrPrivate(): for a benchmark run by hand, the shared server when one is
// set, else a private one started in a folder of the build and stopped when the
// process ends.
// The servers are run by tools/mariadb-local.sh (KELMO_SOURCE_DIR names the
// checkout).

#include "platform/data/MySQL.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <unistd.h>

class TMariaDbServer {
public:
  QString Dir;
  QString Socket;
  QString Host;
  int Port = 0;

  static const TMariaDbServer &Shared() {
    static const TMariaDbServer Server = [] {
      TMariaDbServer S = InDir(qEnvironmentVariable("KELMO_MARIADB_DIR"));
      S.Socket = qEnvironmentVariable("KELMO_MYSQL_SOCKET", S.Socket);
      S.Host = qEnvironmentVariable("KELMO_MYSQL_HOST");
      if (const int Port = qEnvironmentVariableIntValue("KELMO_MYSQL_PORT"))
        S.Port = Port;
      return S;
    }();
    return Server;
  }
  static const TMariaDbServer &Own() {
    static const TMariaDbServer Server = [] {
      TMariaDbServer S = InDir(qEnvironmentVariable("KELMO_MARIADB_OWN_DIR"));
      if (const int Port = qEnvironmentVariableIntValue("KELMO_MARIADB_OWN_PORT"))
        S.Port = Port;
      return S;
    }();
    return Server;
  }
  // The server of a folder made by tools/mariadb-local.sh.
  static TMariaDbServer InDir(const QString &Dir) {
    TMariaDbServer S;
    S.Dir = Dir;
    if (!Dir.isEmpty()) {
      S.Socket = Dir + QStringLiteral("/s.sock");
      QFile PortFile(Dir + QStringLiteral("/port"));
      if (PortFile.open(QIODevice::ReadOnly))
        S.Port = PortFile.readAll().trimmed().toInt();
    }
    return S;
  }
  // The shared server, else a private one in Dir on Port; nil (and why) when
  // neither can be had.
  static const TMariaDbServer *SharedOrPrivate(const QString &Dir, int Port, QString *Why) {
    if (Shared().Configured())
      return &Shared();
    static TMariaDbServer Private;
    static bool Started = false;
    if (!Started) {
      Private = InDir(Dir);
      Private.Port = Port;
      const QString Failure = Private.Start();
      if (!Failure.isEmpty()) {
        if (Why)
          *Why = Failure;
        return nullptr;
      }
      Started = true;
      // Stopped when the process ends.
      struct TStop {
        ~TStop() { Private.Stop(); }
      };
      static TStop Stop;
    }
    return &Private;
  }

  bool Configured() const { return !Socket.isEmpty() || !Host.isEmpty(); }

  // A connection to this server as root, not yet open.
  TMySQLConnection *NewConnection(TComponent *Owner, bool ViaTcp = false) const {
    auto *C = new TMySQLConnection(Owner);
    C->UserName = QStringLiteral("root");
    if (ViaTcp) {
      C->HostName = QStringLiteral("127.0.0.1");
      C->Port = Port;
    } else if (!Host.isEmpty()) {
      C->HostName = Host;
      C->Port = Port;
    } else {
      C->HostName = QStringLiteral("localhost");
      C->UnixSocket = Socket;
    }
    return C;
  }
  // A connection in Database, which is created (with CreateOptions, say a
  // character set) when missing.
  TMySQLConnection *Connect(TComponent *Owner, const QString &Database, const QString &CreateOptions = QString(),
                            bool ViaTcp = false) const {
    TMySQLConnection *C = NewConnection(Owner, ViaTcp);
    C->Open();
    C->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 %2").arg(Database, CreateOptions));
    C->ExecSQL(QStringLiteral("USE %1").arg(Database));
    return C;
  }

  // Stops the server the hard way (SIGKILL), as a crash or a pulled cable
  // would; empty when done, else why not.
  QString Kill() const {
    QFile Pid(Dir + QStringLiteral("/server.pid"));
    if (!Pid.open(QIODevice::ReadOnly))
      return QStringLiteral("no pid file in ") + Dir;
    const pid_t Server = pid_t(Pid.readAll().trimmed().toLongLong());
    if (Server <= 0 || ::kill(Server, SIGKILL) != 0)
      return QStringLiteral("cannot kill server %1").arg(Server);
    for (int I = 0; I < 300 && ::kill(Server, 0) == 0; ++I)
      ::usleep(10000);
    return QString();
  }
  // Starts it (again) and waits until it answers; empty when done.
  QString Start() const { return Script(QStringLiteral("start")); }
  QString Stop() const { return Script(QStringLiteral("stop")); }

private:
  QString Script(const QString &Action) const {
    QString Source = qEnvironmentVariable("KELMO_SOURCE_DIR");
#ifdef KELMO_SOURCE_DIR
    if (Source.isEmpty())
      Source = QStringLiteral(KELMO_SOURCE_DIR);
#endif
    QStringList Args{Action, Dir};
    if (Action == QStringLiteral("start"))
      Args << QString::number(Port);
    QProcess P;
    P.start(Source + QStringLiteral("/tools/mariadb-local.sh"), Args);
    if (!P.waitForFinished(180000))
      return QStringLiteral("tools/mariadb-local.sh %1 did not finish").arg(Action);
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
      return QString::fromLocal8Bit(P.readAllStandardError()).trimmed();
    return QString();
  }
};
