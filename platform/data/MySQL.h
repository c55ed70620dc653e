#pragma once
// The MySQL/MariaDB connection and the read-only query data set, over MariaDB
// Connector/C.
//
// Text on the wire is in the connection's character set, cp1250 unless set
// otherwise (utf8mb4 is the one other choice): statements are encoded from
// UTF-16 and a character the character set cannot hold raises an error instead
// of being replaced; results arrive as bytes and the fields convert them by the
// same character set (text columns of a utf8mb4 connection are wide strings).
//
// The connection owns its session: right after connecting it sets the
// character set and takes NO_BACKSLASH_ESCAPES and ANSI_QUOTES (and the
// combination modes that bring ANSI_QUOTES back) out of the session's
// sql_mode, so hand-written SQL reads as MySQL's default (the framework's own
// literals rely on no mode). When the client library reports the connection lost, the
// connection closes itself and its queries; the next open connects again.
// Nothing is ever re-run by itself.
//
// Server column types map to field types as follows (the cube must see numbers
// as numbers):
//   TINYINT, SMALLINT, YEAR -> ftSmallint (SMALLINT UNSIGNED -> ftInteger)
//   MEDIUMINT, INT -> ftInteger;  INT UNSIGNED, BIGINT, BIT -> ftLargeint
//   FLOAT, DOUBLE -> ftFloat;  DECIMAL -> ftBCD (exact text, Size = scale)
//   DATE -> ftDate;  TIME -> ftTime (a signed duration);  DATETIME, TIMESTAMP -> ftDateTime
//   CHAR, VARCHAR, ENUM, SET -> ftString with their length in characters
//     (utf8mb4: ftWideString, sized for two UTF-16 units per character)
//   TEXT types -> ftMemo (utf8mb4: ftWideMemo);  BINARY -> ftBytes;  VARBINARY -> ftVarBytes
//   BLOB types -> ftBlob
// A zero date ("0000-00-00") reads as NULL. A BIGINT UNSIGNED or BIT(64) value
// above the largest ftLargeint (2^63 - 1) makes the open fail instead of wrapping.
// Each column's server type, precision and fraction digits are kept
// (ServerColumn) for the WHERE of the provider's statements.

#include "platform/data/MySQLValues.h"
#include "platform/data/Params.h"
#include "platform/data/ProviderSupport.h"
#include "platform/data/RowArrayDataSet.h"
#include "platform/data/RowStore.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <memory>
#include <vector>

struct st_mysql;
struct st_mysql_field;
struct st_mysql_res;

// Called about ten times a second while a statement, or a row of a result read as it
// comes, waits for the server, while one is installed (the program's progress dialog
// installs one around the operation it runs); without one the client library blocks.
// Returning True cancels: the connection asks the server over a short second
// connection to stop the statement (KILL QUERY), waits for it to end and raises the
// server's error ("Query execution was interrupted"); the connection stays usable.
using TServerWaitHook = std::function<bool()>;
void SetServerWaitHook(TServerWaitHook Hook);
const TServerWaitHook &ServerWaitHook();

// Installs a hook for a scope, the previous one back at its end.
class TServerWaitScope {
public:
  explicit TServerWaitScope(TServerWaitHook Hook);
  ~TServerWaitScope();
  TServerWaitScope(const TServerWaitScope &) = delete;
  TServerWaitScope &operator=(const TServerWaitScope &) = delete;

private:
  TServerWaitHook FOld;
};

// A failure reported by the client library or the server; ErrorCode is the
// server's error number (0 for failures of our own).
class EMySQLError : public EDatabaseError {
public:
  EMySQLError(const QString &Message, int ErrorCode) : EDatabaseError(Message), FErrorCode(ErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

private:
  int FErrorCode;
};

class TMySQLQuery;
class TMySQLConnection;

// Asked before a connection with LoginPrompt on connects (the program's login
// dialog installs one): it may change the user name and password; False
// cancels the connect with the silent EAbort. Without one nothing is asked.
using TLoginHook = std::function<bool(TMySQLConnection *Connection)>;
void SetLoginHook(TLoginHook Hook);
const TLoginHook &LoginHook();

class TMySQLConnection : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString HostName MEMBER HostName)
  Q_PROPERTY(int Port MEMBER Port)
  Q_PROPERTY(QString UserName MEMBER UserName)
  Q_PROPERTY(QString Password MEMBER Password)
  Q_PROPERTY(QString DatabaseName MEMBER DatabaseName)
  Q_PROPERTY(QString UnixSocket MEMBER UnixSocket)
  Q_PROPERTY(QString CharacterSet MEMBER CharacterSet)
  Q_PROPERTY(bool Connected READ Connected WRITE SetConnected STORED false)
  Q_CLASSINFO("default:Port", "0")
  Q_CLASSINFO("default:CharacterSet", "cp1250")

public:
  explicit TMySQLConnection(TComponent *AOwner = nullptr);
  ~TMySQLConnection() override;

  // The local socket when a socket is named, or when neither a socket nor a
  // port is (an empty host or "localhost"); TCP otherwise, so a port given
  // with "localhost" is the port connected to, never the default socket.
  QString HostName;
  int Port = 0; // 0: the client library's default
  QString UserName;
  QString Password;
  QString DatabaseName;
  QString UnixSocket;
  // "cp1250" (the default) or "utf8mb4"; applies at the next connect.
  QString CharacterSet = QStringLiteral("cp1250");
  // The login hook is asked before connecting.
  bool LoginPrompt = true;
  // Seconds a statement may wait for each read from (or write to) the server
  // before the connection counts as lost (2013); 0: no limit. Applies at the
  // next connect.
  int ReadTimeout = 0;
  // The driver ("MySQL", the only one) and the driver's library names, which
  // mean nothing here.
  QString DriverName = QStringLiteral("MySQL");
  QString VendorLib, LibraryName, GetDriverFunc;

  // The connection's parameters, "name=value" lines.
  TStringList &Params() { return FParams; }
  const TStringList &Params() const { return FParams; }
  const QString &ConnectionName() const { return FConnectionName; }
  // Closes the connection, loads the named connection's parameters from the
  // connections file (SQLConnections.h) and takes them; "" only forgets the name.
  void SetConnectionName(const QString &Name);

  // False once the client library reported the connection lost.
  bool Connected() const { return FHandle != nullptr && !FLost; }
  // Counts the sessions this connection has opened: a different number means
  // the session state set since (user variables, temporary tables) is gone.
  uint64_t SessionSerial() const { return FSessionSerial; }
  // The server's id of the last session (kept after it was lost).
  uint64_t ThreadId() const { return FThreadId; }
  // The largest statement the server takes in one packet (max_allowed_packet,
  // asked once per server session, connecting first when closed). A longer statement
  // is refused before it is sent (ER_NET_PACKET_TOO_LARGE, naming both sizes):
  // sent, the server would drop the session and the client would report it
  // gone away.
  int64_t PacketLimit();
  void SetConnected(bool Value);
  void Open() { SetConnected(true); }
  // Closes the queries of this connection first.
  void Close() { SetConnected(false); }

  // The last failure's server error number and text (0 and "" after success).
  int ErrorCode() const { return FErrorCode; }
  const QString &ErrorText() const { return FErrorText; }

  // Runs a statement that returns no rows (connecting first when closed);
  // returns the affected-row count.
  int64_t ExecSQL(const QString &SQL);
  // The same for a statement already in the connection's character set.
  int64_t ExecStatement(const QByteArray &Statement);

  // --- transactions (one at a time; a lost connection ends it: the server
  // rolls it back, and the next StartTransaction begins anew)
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return FInTransaction && Connected(); }

  // Sets the session's character set again to CharacterSet through the client
  // library (connecting first when closed), so a statement run earlier that
  // changed it cannot make the connection misread its own texts.
  void AssertCharacterSet();

  // Text conversion of the connection's character set. Encoding raises
  // EMySQLError for a character the character set cannot hold.
  QByteArray Encode(const QString &Text) const;
  QString Decode(const char *Data, qsizetype Length) const;
  // A quoted, escaped string literal for Text.
  QByteArray QuoteString(const QString &Text) const;

  st_mysql *Handle() const { return FHandle; }
  // Raises EMySQLError when not connected.
  st_mysql *CheckConnected() const;
  // Runs an encoded statement; raises EMySQLError with the server's message.
  void RealQuery(const QByteArray &Statement);
  // The next row of a result read as it comes (nil at its end or on an error, as
  // mysql_fetch_row), waiting through the server wait hook.
  char **FetchRow(st_mysql_res *Result);
  // Remembers and raises the handle's last error. A lost connection is marked
  // closed; the caller lets go of the handle's results and calls DropIfLost.
  [[noreturn]] void RaiseLastError();
  // The same for an error number and text read elsewhere (a prepared statement).
  [[noreturn]] void RaiseError(int Code, const char *Text);
  // Closes the connection and its queries when it was found lost.
  void DropIfLost();
  // Error numbers of a connection that is gone (server gone away, lost during
  // a statement, cannot connect, connection killed, server shutting down).
  static bool IsConnectionLoss(int Code);
  // A loss, or a connection that could not be made (no server, host unknown,
  // access refused, no such database, too many connections).
  static bool IsConnectionFailure(int Code);
  // The statement that sets up every new session.
  QByteArray SessionStatement() const;

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

private:
  friend class TMySQLQuery;
  // Queries reading rows as they come give the rest up before another
  // statement runs (the protocol allows one result at a time).
  void ReleaseStreams();
  // Opens for a statement that reads: an idle connection the server has closed
  // since (restarted, timed out, killed) connects again first, so the statement
  // runs once on the new session. Not inside a transaction: that ended with the
  // old session, and its statements must fail rather than go on without it.
  void OpenForRead();
  bool ClosedByServer() const;
  // Refuses a statement longer than PacketLimit (only a long one asks it).
  void CheckPacketSize(const QByteArray &Statement);
  void DoConnect();
  void DoDisconnect();
  int64_t ReadExecResults();
  bool IsUtf8() const;
  // Drives a started non-blocking call of the client library to its end: Status is
  // what the library waits for, Continue continues the call and returns the next.
  // The hook is asked while it waits; a cancel kills the statement on the server.
  void WaitForServer(int Status, const std::function<int(int Ready)> &Continue);
  // KILL QUERY of this connection's statement from a second, short connection.
  void KillStatement();
  // The character set on the wire: the connected one, else the one set.
  bool WireUtf8() const { return FHandle ? FUtf8 : IsUtf8(); }

  st_mysql *FHandle = nullptr;
  bool FUtf8 = false;
  bool FLost = false;
  bool FInTransaction = false;
  uint64_t FSessionSerial = 0;
  uint64_t FThreadId = 0;
  // PacketLimit of session FPacketLimitSession (0: not asked yet).
  int64_t FPacketLimit = 0;
  uint64_t FPacketLimitSession = 0;
  int FErrorCode = 0;
  QString FErrorText;
  std::vector<TMySQLQuery *> FQueries;
  TStringList FParams;
  QString FConnectionName;
};

// A read-only data set over the rows of one statement. Open runs the SQL text
// (":name" parameters filled in as literals), reads every row into memory and
// closes the result, so the connection is free again while the data set is
// browsed; ExecSQL runs a statement without rows.
//
// OpenForwardOnly reads the rows as they come instead (mysql_use_result) and
// keeps only the last two, for one pass front to back of a result of any size.
// The connection is busy until the last row was read or the query closes; a
// statement run on the connection in the meantime gives the rest of the rows
// up, and reading further raises. A connection lost while the rows come is
// reported as for Open, and the connection closes itself and its queries.
//
// As a provider's data set it runs SQL: the command text is its SQL, and a
// statement with parameters runs on its connection.
class TMySQLQuery : public TRowArrayDataSet, public IProviderSupport {
  Q_OBJECT
  Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)

public:
  explicit TMySQLQuery(TComponent *AOwner = nullptr);
  ~TMySQLQuery() override;

  TMySQLConnection *Connection() const { return FConnection; }
  void SetConnection(TMySQLConnection *Value);
  const QString &SQL() const { return FSQL; }
  // Closes the query and rebuilds the parameter list (keeping values of names that stay).
  void SetSQL(const QString &Value);
  TParams &Params() { return FParams; }
  TParam *ParamByName(const QString &Name) const { return FParams.ParamByName(Name); }
  // The statement with the parameter values written in.
  QByteArray StatementText() const;
  // Runs the SQL text as a statement without rows; returns the affected rows.
  int64_t ExecSQL();
  int64_t RowsAffected() const { return FRowsAffected; }

  // The statement, by another name (the name client data sets give it).
  const QString &CommandText() const { return FSQL; }
  void SetCommandText(const QString &Value) { SetSQL(Value); }

  // The origin of the open result's columns, as the server describes them:
  // the one table they all come from ("db.table" when the server names the
  // database; "" when they come from several tables or none) and a field's
  // column there ("" for a computed column). Columns of the table's primary
  // key get pfInKey in their fields' ProviderFlags when the query opens.
  QString TableName() const { return FTableName; }
  QString ColumnName(const QString &FieldName) const;
  // The server's description of a field's column.
  TServerColumn ServerColumn(const QString &FieldName) const;

  bool PSIsSQLSupported() const override { return true; }
  void PSSetCommandText(const QString &CommandText) override { SetSQL(CommandText); }
  // Through a query of its own on the same connection (this one stays as it is).
  int64_t PSExecuteStatement(const QString &SQL, const TParams *Params) override;
  // The matched rows from the server's info line, the warnings from SHOW WARNINGS.
  TStatementOutcome PSExecuteChange(const QString &SQL, const TParams *Params) override;
  std::unique_ptr<TDataSet> PSOpenStatement(const QString &SQL, const TParams *Params) override;
  QString PSGetTableName() const override { return FTableName; }
  QString PSGetColumnName(const QString &FieldName) const override { return ColumnName(FieldName); }
  TServerColumn PSGetServerColumn(const QString &FieldName) const override { return ServerColumn(FieldName); }
  QString PSQuoteIdentifier(const QString &Name) const override;
  void PSStartTransaction() override;
  void PSEndTransaction(bool Commit) override;
  bool PSInTransaction() const override { return FConnection && FConnection->InTransaction(); }

  // -1 while the rows are read as they come.
  int RecordCount() const override { return ForwardOnly() ? -1 : int(FRowCount); }
  bool GetFieldData(const TField *Field, void *Buffer) const override;
  void SetFieldData(TField *Field, const void *Buffer) override;
  bool GetBlobData(const TField *Field, QByteArray &Value) const override;
  QString MemoText(const TField *Field, const QByteArray &Bytes) const override;
  TFieldAccess FieldAccess(const TField *Field) const override;

  // A forward-only query whose rows no event, filter, calculated field or
  // data source watches can be read to its end without moving the cursor:
  // ReadRestAndClose hands the current row and every later one to Take, whose
  // values RowFieldData reads as GetFieldData would, then closes the query
  // (also when reading raises: the cursor's row is gone by then).
  bool CanReadRestAndClose() const;
  void ReadRestAndClose(const std::function<void(const uint8_t *Row)> &Take);
  bool RowFieldData(const uint8_t *Row, const TField *Field, void *Buffer) const;

protected:
  bool GetCanModify() const override { return false; }
  bool CanReadForwardOnly() const override { return true; }
  int64_t RowCount() const override { return ForwardOnly() ? FFetched : FRowCount; }
  bool HasRow(int64_t Position) override;
  void FillRecord(int64_t Position, TRecordBuffer Buffer) override;
  int64_t FindRow(int64_t Id, int64_t Hint) const override;
  // The record: the address of the row's data.
  int RecordDataSize() const override { return int(sizeof(const uint8_t *)); }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override;
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  friend class TMySQLConnection;
  using TStoreKind = MySQLValues::TStoreKind;
  struct TColumn {
    TStoreKind Kind;
    TFieldType Type;
    QString Origin; // the column in its table; "" when computed
    bool Key = false;
    TServerColumn Server;
  };
  // One row read as it came: the row and its variable-length values.
  struct TStreamRow {
    int64_t Serial = -1;
    std::vector<uint8_t> Row;
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Capacity = 0;
  };

  void DefineFields(const st_mysql_field *Fields, unsigned Count);
  // Parses one row's texts into Row (null bitmap and slots); the bytes of
  // variable-length values go where Place(Data, Length) puts them.
  template <class TPlace>
  void ParseRow(char **Values, const unsigned long *Lengths, uint8_t *Row, TPlace &&Place);
  void FetchAll(struct st_mysql_res *Result);
  // Reads the next row of the stream into the ring; False at its end.
  bool FetchNext();
  // Lets go of the stream's result (the connection is free again).
  void ReleaseStream();
  // Reads and drops the further results of a call, while the connection lives.
  void DrainResults();
  const uint8_t *RowData(int64_t Row) const;
  static const uint8_t *BufferRowData(const uint8_t *Buffer) {
    const uint8_t *P;
    memcpy(&P, Buffer, sizeof P);
    return P;
  }

  TMySQLConnection *FConnection = nullptr;
  QString FSQL;
  QString FTableName;
  TParams FParams;
  int64_t FRowsAffected = -1;
  bool FCursorOpen = false;

  // The rows: per row a null bitmap, then one 8-byte slot per column (the
  // value, or the address of a [uint32 length][bytes] value in the store).
  std::vector<TColumn> FColumns;
  size_t FRowSize = 0;
  size_t FNullBytes = 0;
  int64_t FRowCount = 0;
  bool FUtf8Rows = false; // the rows' text is UTF-8
  TRowStore FStore;

  // Forward only: the result being read, the rows read so far, the last two.
  struct st_mysql_res *FStream = nullptr;
  int64_t FFetched = 0;
  bool FStreamGivenUp = false;
  TStreamRow FRing[2];
};
