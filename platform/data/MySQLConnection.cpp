/*
 * Opens and closes a MySQL/MariaDB session over Connector/C, runs encoded statements on it and
 * turns failures into EMySQLError. ExecSQL opens and encodes, then goes through ExecStatement to
 * RealQuery, which frees the connection from streamed results, checks the packet size and sends,
 * and ReadExecResults takes the results. With a wait hook installed, statements and row fetches go
 * through the library's non-blocking calls, driven by WaitForServer. An error that means a lost
 * session only sets FLost; DropIfLost closes the handle later, once nothing uses its results or
 * error text.
 */
#include "platform/data/MySQL.h"

#include "platform/data/DBScreen.h"

#include "platform/rtl/AnsiCodePage.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>

namespace {
const char *const SNotConnected = "Not connected to a database server";
const char *const SCannotEncode = "The statement holds characters that the character set %1 cannot hold";
const char *const SPacketTooLarge =
    "The statement is %1 bytes long, too long for the server's packet limit (max_allowed_packet: %2 bytes), "
    "so it was not sent";
// No server takes a packet limit below this: shorter statements always fit.
constexpr int64_t SmallestPacketLimit = 1024;

// Session modes the program's SQL cannot live with: backslashes that stop
// escaping, double quotes that make names, and the combinations that include
// ANSI_QUOTES (ORACLE also swaps the parser).
const char *const RemovedModes[] = {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "ANSI",       "ORACLE",
                                    "MSSQL",                "DB2",         "POSTGRESQL", "MAXDB"};

// Backslash escapes as the client library writes them, for text built before
// any connection exists (the session never runs without backslash escapes).
QByteArray EscapeBytes(const QByteArray &Raw) {
  // Works byte by byte: a cp1250 character is one byte, and the bytes of a multi-byte UTF-8
  // character are all 0x80 or above, so none can be taken for a quote or a backslash. The text
  // it's becomes it\'s.
  QByteArray Out;
  Out.reserve(Raw.size() + 8);
  for (const char C : Raw) {
    switch (C) {
    case '\0': Out += "\\0"; break;
    case '\n': Out += "\\n"; break;
    case '\r': Out += "\\r"; break;
    case '\\': Out += "\\\\"; break;
    case '\'': Out += "\\'"; break;
    case '"': Out += "\\\""; break;
    case '\x1a': Out += "\\Z"; break;
    default: Out += C; break;
    }
  }
  return Out;
}
// A port given without a socket is the port connected to: the client library
// would take "localhost" (or no host) for its default socket and ignore it.
void SetTransport(MYSQL *H, int Port, const QString &UnixSocket) {
  if (Port != 0 && UnixSocket.isEmpty()) {
    const unsigned Protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(H, MYSQL_OPT_PROTOCOL, &Protocol);
  }
}
} // namespace

// --- waiting for the server

namespace {

// One slot shared by all connections. As a function's static it is constructed at first use, so a
// hook may be installed at any point of the program's start.
TServerWaitHook &WaitHookSlot() {
  static TServerWaitHook Hook;
  return Hook;
}

constexpr int HookEveryMs = 100;

} // namespace

void SetServerWaitHook(TServerWaitHook Hook) { WaitHookSlot() = std::move(Hook); }

const TServerWaitHook &ServerWaitHook() { return WaitHookSlot(); }

// Moves the current hook out before the new one goes in, so nested scopes must end in reverse
// order for each to put back the right one.
TServerWaitScope::TServerWaitScope(TServerWaitHook Hook) : FOld(std::move(WaitHookSlot())) {
  WaitHookSlot() = std::move(Hook);
}

TServerWaitScope::~TServerWaitScope() { WaitHookSlot() = std::move(FOld); }

// Each round polls the socket until something Status asks for has happened, then passes that to
// Continue, which returns the next thing to wait for; 0 means the call has finished and its result
// variable is set.
void TMySQLConnection::WaitForServer(int Status, const std::function<int(int Ready)> &Continue) {
  using TClock = std::chrono::steady_clock;
  const TServerWaitHook &Hook = ServerWaitHook();
  bool Killed = false;
  // Counting starts now, so a call that finishes within HookEveryMs never asks the hook.
  auto LastHook = TClock::now();
  while (Status != 0) {
    // The library's own timeout, when it set one, is kept.
    const bool LibraryTimeout = Status & MYSQL_WAIT_TIMEOUT;
    // Fixed once per round, so the short slices below don't extend it. With a library timeout of
    // 250 ms the polls last about 100, 100 and 50 ms, then Ready becomes MYSQL_WAIT_TIMEOUT.
    const auto Deadline = TClock::now() + std::chrono::milliseconds(LibraryTimeout ? mysql_get_timeout_value_ms(FHandle) : 0);
    int Ready = 0;
    while (Ready == 0) {
      // The hook is asked every HookEveryMs whether rows arrive or not.
      if (!Killed && Hook && TClock::now() - LastHook >= std::chrono::milliseconds(HookEveryMs)) {
        LastHook = TClock::now();
        if (Hook()) {
          // The wait goes on after the kill: the library's call must be driven to its end before
          // the handle can be used again, and the server's error arrives through it. Killed keeps
          // the hook from being asked again and a second kill from being sent.
          KillStatement();
          Killed = true;
        }
      }
      int Slice = HookEveryMs;
      if (LibraryTimeout)
        Slice = int(std::clamp<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count(), 0, Slice));
      pollfd P{int(mysql_get_socket(FHandle)), 0, 0};
      if (Status & MYSQL_WAIT_READ)
        P.events |= POLLIN;
      if (Status & MYSQL_WAIT_WRITE)
        P.events |= POLLOUT;
      if (Status & MYSQL_WAIT_EXCEPT)
        P.events |= POLLPRI;
      const int N = ::poll(&P, 1, Slice);
      // A signal only cut the poll short; Ready is still 0, so the loop asks the hook if it is due
      // and polls again.
      if (N < 0 && errno == EINTR)
        continue;
      if (N < 0) { // let the library meet the failure
        // Claims that everything awaited is ready, so the library tries the socket itself and
        // reports the error through its usual path.
        Ready = Status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
        break;
      }
      if (N > 0) {
        // A hang-up or socket error counts as readable and writable, or the loop would go on
        // polling a dead socket without the library learning of it.
        if (P.revents & (POLLIN | POLLHUP | POLLERR))
          Ready |= Status & MYSQL_WAIT_READ;
        if (P.revents & (POLLOUT | POLLHUP | POLLERR))
          Ready |= Status & MYSQL_WAIT_WRITE;
        if (P.revents & POLLPRI)
          Ready |= MYSQL_WAIT_EXCEPT;
      } else if (LibraryTimeout && TClock::now() >= Deadline) {
        Ready = MYSQL_WAIT_TIMEOUT;
      }
    }
    Status = Continue(Ready);
  }
}

void TMySQLConnection::KillStatement() {
  // A second session of the same user may stop this one's statement; it waits no
  // longer than a few seconds to connect. A failure leaves the statement to end.
  MYSQL *K = mysql_init(nullptr);
  if (!K)
    return;
  const unsigned Timeout = 5;
  mysql_options(K, MYSQL_OPT_CONNECT_TIMEOUT, &Timeout);
  // The same transport choice as in DoConnect, so the kill reaches the same server. A thread id
  // means nothing on another one that may listen on the default socket.
  SetTransport(K, Port, UnixSocket);
  const QByteArray Host = HostName.toUtf8(), User = UserName.toUtf8(), Pass = Password.toUtf8();
  const QByteArray Socket = UnixSocket.toLocal8Bit();
  if (mysql_real_connect(K, Host.isEmpty() ? nullptr : Host.constData(), User.constData(), Pass.constData(), nullptr,
                         unsigned(Port), Socket.isEmpty() ? nullptr : Socket.constData(), 0)) {
    const QByteArray Kill = "KILL QUERY " + QByteArray::number(qulonglong(mysql_thread_id(FHandle)));
    mysql_real_query(K, Kill.constData(), (unsigned long)Kill.size());
  }
  mysql_close(K);
}

char **TMySQLConnection::FetchRow(MYSQL_RES *Result) {
  if (!ServerWaitHook())
    return mysql_fetch_row(Result);
  MYSQL_ROW Row = nullptr;
  const int Status = mysql_fetch_row_start(&Row, Result);
  WaitForServer(Status, [&](int Ready) { return mysql_fetch_row_cont(&Row, Result, Ready); });
  return Row;
}

TMySQLConnection::TMySQLConnection(TComponent *AOwner) : TComponent(AOwner) {}

TMySQLConnection::~TMySQLConnection() {
  // Walks a copy of the list, so the loop holds even if SetConnection takes the query out of
  // FQueries. The handle is closed directly afterwards, without the disconnect events.
  for (TMySQLQuery *Q : std::vector<TMySQLQuery *>(FQueries))
    Q->SetConnection(nullptr);
  if (FHandle) {
    mysql_close(FHandle);
    FHandle = nullptr;
  }
}

bool TMySQLConnection::IsUtf8() const { return CharacterSet.startsWith(QStringLiteral("utf8"), Qt::CaseInsensitive); }

void TMySQLConnection::SetConnected(bool Value) {
  // Connected() is already False for a lost session whose handle still exists. Closing it first
  // keeps DoConnect from overwriting that handle, and lets a lost connection be opened again by a
  // plain Open.
  DropIfLost();
  if (Value == Connected())
    return;
  if (Value)
    DoConnect();
  else
    DoDisconnect();
}

// Decides whether RaiseError marks the session lost, so a code added here also makes the
// connection close itself and its queries when that error is raised.
bool TMySQLConnection::IsConnectionLoss(int Code) {
  switch (Code) {
  case CR_CONNECTION_ERROR:
  case CR_CONN_HOST_ERROR:
  case CR_SERVER_GONE_ERROR:
  case CR_SERVER_LOST:
  case CR_SERVER_LOST_EXTENDED:
  case CR_ERR_NET_READ:
  case CR_ERR_NET_WRITE:
  case ER_CONNECTION_KILLED:
  case ER_SERVER_SHUTDOWN:
    return true;
  default:
    return false;
  }
}

bool TMySQLConnection::IsConnectionFailure(int Code) {
  switch (Code) {
  case CR_SOCKET_CREATE_ERROR:
  case CR_IPSOCK_ERROR:
  case CR_UNKNOWN_HOST:
  case CR_CONN_UNKNOWN_PROTOCOL:
  case ER_CON_COUNT_ERROR:
  case ER_ACCESS_DENIED_ERROR:
  case ER_DBACCESS_DENIED_ERROR:
  case ER_BAD_DB_ERROR:
  case ER_HOST_IS_BLOCKED:
  case ER_HOST_NOT_PRIVILEGED:
    return true;
  default:
    return IsConnectionLoss(Code);
  }
}

QByteArray TMySQLConnection::SessionStatement() const {
  // The commas around the list let each mode match only as a whole word: ',ANSI,' does not hit
  // ANSI_QUOTES. From "ANSI_QUOTES,STRICT_TRANS_TABLES" the replacements leave ",", then strict
  // mode is appended once and TRIM removes the outer commas, giving "STRICT_TRANS_TABLES". An
  // empty mode list ends the same way.
  QByteArray Modes = "CONCAT(',', @@SESSION.sql_mode, ',')";
  for (const char *Mode : RemovedModes)
    Modes = "REPLACE(" + Modes + ", '," + Mode + ",', ',')";
  // Strict writes whatever the server's mode: a non-strict server would cut a
  // text to its column (or clip a number) and report success.
  Modes = "REPLACE(" + Modes + ", ',STRICT_TRANS_TABLES,', ',')";
  return QByteArray("SET NAMES ") + (FUtf8 ? "utf8mb4" : "cp1250") + ", SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(" +
         Modes + ", 'STRICT_TRANS_TABLES'))";
}

void TMySQLConnection::DropIfLost() {
  // DoDisconnect closes the queries too, so callers must not touch their results after this.
  if (FLost && FHandle)
    DoDisconnect();
  FLost = false;
}

void TMySQLConnection::DoConnect() {
  if (BeforeConnect)
    BeforeConnect(this);
  // Asked before any setting is read, because the hook may change the user name and password used
  // below.
  if (LoginPrompt && LoginHook() && !LoginHook()(this))
    throw EAbort();
  const TDBCursorScope Busy(TDBScreenCursor::HourGlass);
  MYSQL *H = mysql_init(nullptr);
  if (!H)
    throw EMySQLError(QStringLiteral("Out of memory"), 0);
  // Kept for the whole session: SessionStatement and, once FHandle is set, WireUtf8 go by it, so
  // changing CharacterSet on an open connection has no effect until the next connect.
  FUtf8 = IsUtf8();
  const QByteArray Charset = (FUtf8 ? QStringLiteral("utf8mb4") : QStringLiteral("cp1250")).toLatin1();
  mysql_options(H, MYSQL_SET_CHARSET_NAME, Charset.constData());
  // The statements and streamed rows can then be waited for through the wait hook.
  mysql_options(H, MYSQL_OPT_NONBLOCK, nullptr);
  SetTransport(H, Port, UnixSocket);
  if (ReadTimeout > 0) {
    const unsigned Seconds = unsigned(ReadTimeout);
    mysql_options(H, MYSQL_OPT_READ_TIMEOUT, &Seconds);
    mysql_options(H, MYSQL_OPT_WRITE_TIMEOUT, &Seconds);
  }
  const QByteArray Host = HostName.toUtf8(), User = UserName.toUtf8(), Pass = Password.toUtf8();
  const QByteArray Db = Encode(DatabaseName), Socket = UnixSocket.toLocal8Bit();
  if (!mysql_real_connect(H, Host.isEmpty() ? nullptr : Host.constData(), User.constData(), Pass.constData(),
                          Db.isEmpty() ? nullptr : Db.constData(), unsigned(Port),
                          Socket.isEmpty() ? nullptr : Socket.constData(), CLIENT_MULTI_RESULTS)) {
    // Number and text are copied before mysql_close, which frees the handle they live in.
    FErrorCode = int(mysql_errno(H));
    FErrorText = Decode(mysql_error(H), qsizetype(strlen(mysql_error(H))));
    mysql_close(H);
    throw EMySQLError(FErrorText, FErrorCode);
  }
  const QByteArray Session = SessionStatement();
  if (mysql_real_query(H, Session.constData(), (unsigned long)Session.size()) != 0) {
    FErrorCode = int(mysql_errno(H));
    FErrorText = Decode(mysql_error(H), qsizetype(strlen(mysql_error(H))));
    mysql_close(H);
    throw EMySQLError(FErrorText, FErrorCode);
  }
  // The handle is taken over only after the session statement succeeded, so a failed connect
  // leaves the connection closed rather than open with the wrong modes.
  FHandle = H;
  FLost = false;
  FInTransaction = false;
  // A new number also outdates the packet limit cached for the previous session.
  ++FSessionSerial;
  FThreadId = mysql_thread_id(H);
  FErrorCode = 0;
  FErrorText.clear();
  if (AfterConnect)
    AfterConnect(this);
}

void TMySQLConnection::StartTransaction() {
  if (InTransaction())
    throw EMySQLError(QStringLiteral("A transaction is already active on this connection"), 0);
  ExecStatement("START TRANSACTION");
  // Set only after the server accepted the statement; if it raises, no transaction counts as
  // active.
  FInTransaction = true;
}

void TMySQLConnection::Commit() {
  if (!InTransaction())
    throw EMySQLError(QStringLiteral("No transaction is active on this connection"), 0);
  // Whatever the outcome, the transaction is over (a failed COMMIT rolls back).
  FInTransaction = false;
  ExecStatement("COMMIT");
}

void TMySQLConnection::Rollback() {
  if (!InTransaction()) {
    // Unlike Commit, this returns quietly without a transaction, so it can be called after a lost
    // connection has already ended one. It also clears a flag left over from a lost session.
    FInTransaction = false;
    return;
  }
  FInTransaction = false;
  ExecStatement("ROLLBACK");
}

// An idle connection's socket has nothing to read: readable (its end, or a
// notice the server sent before closing) means the server let it go.
bool TMySQLConnection::ClosedByServer() const {
  // Holds only while no result is being read, since unread rows also make the socket readable;
  // OpenForRead releases the streams first for that reason.
  if (!FHandle || FLost)
    return false;
  pollfd P{int(mysql_get_socket(FHandle)), POLLIN, 0};
  int N;
  do
    N = ::poll(&P, 1, 0);
  while (N < 0 && errno == EINTR);
  // The poll has a zero timeout, so it looks without waiting. N is 0 for a healthy idle session.
  return N > 0 && (P.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void TMySQLConnection::OpenForRead() {
  Open();
  ReleaseStreams();
  if (FInTransaction || !ClosedByServer())
    return;
  // Marking the session lost makes Open drop the old handle; otherwise it would see an open
  // connection and do nothing.
  FLost = true;
  Open(); // closes the old session and its queries, then connects (with the login hook)
}

void TMySQLConnection::AssertCharacterSet() {
  OpenForRead();
  const QByteArray Charset = WireUtf8() ? QByteArray("utf8mb4") : QByteArray("cp1250");
  if (mysql_set_character_set(FHandle, Charset.constData()) != 0) {
    try {
      RaiseLastError();
    } catch (...) {
      // Dropped only after RaiseLastError has read the error from the handle, which closing would
      // free.
      DropIfLost();
      throw;
    }
  }
}

void TMySQLConnection::DoDisconnect() {
  if (BeforeDisconnect)
    BeforeDisconnect(this);
  // Queries close while the handle still exists, because a streamed result is read from it. The
  // copy guards the loop against changes to FQueries.
  for (TMySQLQuery *Q : std::vector<TMySQLQuery *>(FQueries))
    Q->Close();
  mysql_close(FHandle);
  FHandle = nullptr;
  FLost = false;
  FInTransaction = false;
  if (AfterDisconnect)
    AfterDisconnect(this);
}

MYSQL *TMySQLConnection::CheckConnected() const {
  if (!Connected())
    throw EMySQLError(QString::fromLatin1(SNotConnected), 0);
  return FHandle;
}

QByteArray TMySQLConnection::Encode(const QString &Text) const {
  if (WireUtf8()) {
    // A lone surrogate has no UTF-8 form; it would become U+FFFD.
    for (qsizetype I = 0; I < Text.size(); ++I) {
      // A valid pair is skipped as one: D83D followed by DE00 passes, while either of them alone
      // raises.
      if (Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
        ++I;
      else if (Text[I].isSurrogate())
        throw EMySQLError(QString::fromLatin1(SCannotEncode).arg(QStringLiteral("utf8mb4")), 0);
    }
    return Text.toUtf8();
  }
  bool Ok = true;
  QByteArray Bytes = WideToAnsi(Text, &Ok);
  if (!Ok)
    throw EMySQLError(QString::fromLatin1(SCannotEncode).arg(CharacterSet), 0);
  return Bytes;
}

QString TMySQLConnection::Decode(const char *Data, qsizetype Length) const {
  return WireUtf8() ? QString::fromUtf8(Data, Length) : AnsiToWide(Data, Length);
}

QByteArray TMySQLConnection::QuoteString(const QString &Text) const {
  const QByteArray Raw = Encode(Text);
  if (!Connected())
    return '\'' + EscapeBytes(Raw) + '\'';
  // Room for the worst case: each byte doubled by escaping, two quotes, and the zero the library
  // writes at the end. For it's that is 4 * 2 + 3 = 11 bytes; the escaped text takes 5, the
  // closing quote lands at index 6 and the result is cut to 7.
  QByteArray Out(Raw.size() * 2 + 3, Qt::Uninitialized);
  Out[0] = '\'';
  const unsigned long N = mysql_real_escape_string(FHandle, Out.data() + 1, Raw.constData(), (unsigned long)Raw.size());
  Out[qsizetype(N) + 1] = '\'';
  Out.truncate(qsizetype(N) + 2);
  return Out;
}

void TMySQLConnection::RaiseLastError() {
  if (!FHandle)
    RaiseError(0, SNotConnected);
  RaiseError(int(mysql_errno(FHandle)), mysql_error(FHandle));
}

void TMySQLConnection::RaiseError(int Code, const char *Text) {
  FErrorCode = Code;
  // Decode makes a copy, so the text outlives the handle whose buffer Text may point into.
  FErrorText = Decode(Text, qsizetype(strlen(Text)));
  if (FHandle && IsConnectionLoss(Code))
    FLost = true;
  throw EMySQLError(FErrorText, FErrorCode);
}

void TMySQLConnection::ReleaseStreams() {
  for (TMySQLQuery *Q : FQueries)
    if (Q->FStream) {
      // The flag marks the rows as cut off, so the query can tell this from having reached the end
      // of its result.
      Q->ReleaseStream();
      Q->FStreamGivenUp = true;
    }
}

int64_t TMySQLConnection::PacketLimit() {
  Open();
  // The answer is good for one session only; after a reconnect the serial differs and the server
  // is asked again.
  if (FPacketLimitSession == FSessionSerial && FPacketLimit > 0)
    return FPacketLimit;
  // This passes through CheckPacketSize as well, but at 27 bytes it stays under
  // SmallestPacketLimit, so it doesn't ask for the limit again and recurse.
  RealQuery("SELECT @@max_allowed_packet");
  int64_t Limit = 0;
  if (MYSQL_RES *R = mysql_store_result(FHandle)) {
    if (MYSQL_ROW Row = mysql_fetch_row(R); Row && Row[0])
      Limit = QByteArray(Row[0]).toLongLong();
    mysql_free_result(R);
  } else {
    try {
      RaiseLastError();
    } catch (...) {
      DropIfLost();
      throw;
    }
  }
  // An empty or unreadable answer leaves Limit at 0 and becomes 1024, so the cached value is
  // always above 0, which the test at the top relies on.
  FPacketLimit = std::max(Limit, SmallestPacketLimit);
  FPacketLimitSession = FSessionSerial;
  return FPacketLimit;
}

void TMySQLConnection::CheckPacketSize(const QByteArray &Statement) {
  // The packet holds the command's byte and the statement, and the server
  // takes one only shorter than its limit.
  const int64_t Packet = int64_t(Statement.size()) + 1;
  // Statements of up to 1022 bytes are sent without asking. With a limit of 1048576, one of
  // 1048574 bytes still goes out (packet 1048575) and one byte more is refused.
  if (Packet < SmallestPacketLimit)
    return;
  if (const int64_t Limit = PacketLimit(); Packet >= Limit) {
    FErrorCode = ER_NET_PACKET_TOO_LARGE;
    FErrorText = QString::fromLatin1(SPacketTooLarge).arg(Statement.size()).arg(Limit);
    throw EMySQLError(FErrorText, FErrorCode);
  }
}

void TMySQLConnection::RealQuery(const QByteArray &Statement) {
  MYSQL *H = CheckConnected();
  // Must come before the packet check, which may run a SELECT of its own and needs the connection
  // free of an unfinished result.
  ReleaseStreams();
  CheckPacketSize(Statement);
  const TDBCursorScope Busy(TDBScreenCursor::SQLWait);
  int Failed = 0;
  if (ServerWaitHook()) {
    // Failed is filled in by the start call or by the last continue call, so it is valid only once
    // WaitForServer returns.
    const int Status = mysql_real_query_start(&Failed, H, Statement.constData(), (unsigned long)Statement.size());
    WaitForServer(Status, [&](int Ready) { return mysql_real_query_cont(&Failed, H, Ready); });
  } else {
    Failed = mysql_real_query(H, Statement.constData(), (unsigned long)Statement.size());
  }
  if (Failed != 0) {
    try {
      RaiseLastError();
    } catch (...) {
      DropIfLost();
      throw;
    }
  }
  FErrorCode = 0;
  FErrorText.clear();
}

int64_t TMySQLConnection::ExecSQL(const QString &SQL) {
  Open(); // a closed (or lost) connection connects first
  return ExecStatement(Encode(SQL));
}

int64_t TMySQLConnection::ExecStatement(const QByteArray &Statement) {
  // Does not connect: on a closed connection RealQuery raises. COMMIT and ROLLBACK rely on this,
  // as they must not run on a fresh session.
  RealQuery(Statement);
  try {
    return ReadExecResults();
  } catch (...) {
    DropIfLost();
    throw;
  }
}

int64_t TMySQLConnection::ReadExecResults() {
  int64_t Affected = 0;
  // Every result of a multi-statement call is read, so the connection stays usable.
  for (;;) {
    // No result has two meanings: with a field count above 0 the rows could not be read, with 0
    // the statement returns none and has an affected count. Rows that do arrive are dropped.
    if (MYSQL_RES *R = mysql_store_result(FHandle))
      mysql_free_result(R);
    else if (mysql_field_count(FHandle) != 0)
      RaiseLastError();
    else
      Affected = int64_t(mysql_affected_rows(FHandle));
    // 0 means another result follows, -1 that there is none, above 0 an error. A CALL whose
    // procedure selects once takes two rounds: the rows, then the call's own status, whose count
    // is returned.
    const int Next = mysql_next_result(FHandle);
    if (Next > 0)
      RaiseLastError();
    if (Next < 0)
      break;
  }
  return Affected;
}
