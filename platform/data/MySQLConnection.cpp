#include "platform/data/MySQL.h"

#include "platform/rtl/AnsiCodePage.h"

#include <mysql.h>

#include <algorithm>

namespace {
const char *const SNotConnected = "Not connected to a database server";
const char *const SCannotEncode = "The statement holds characters that the character set %1 cannot hold";
} // namespace

TMySQLConnection::TMySQLConnection(TComponent *AOwner) : TComponent(AOwner) {}

TMySQLConnection::~TMySQLConnection() {
  for (TMySQLQuery *Q : std::vector<TMySQLQuery *>(FQueries))
    Q->SetConnection(nullptr);
  if (FHandle) {
    mysql_close(FHandle);
    FHandle = nullptr;
  }
}

bool TMySQLConnection::IsUtf8() const { return CharacterSet.startsWith(QStringLiteral("utf8"), Qt::CaseInsensitive); }

void TMySQLConnection::SetConnected(bool Value) {
  if (Value == Connected())
    return;
  if (Value)
    DoConnect();
  else
    DoDisconnect();
}

void TMySQLConnection::DoConnect() {
  if (BeforeConnect)
    BeforeConnect(this);
  MYSQL *H = mysql_init(nullptr);
  if (!H)
    throw EMySQLError(QStringLiteral("Out of memory"), 0);
  FUtf8 = IsUtf8();
  const QByteArray Charset = (FUtf8 ? QStringLiteral("utf8mb4") : QStringLiteral("cp1250")).toLatin1();
  mysql_options(H, MYSQL_SET_CHARSET_NAME, Charset.constData());
  const QByteArray Host = HostName.toUtf8(), User = UserName.toUtf8(), Pass = Password.toUtf8();
  const QByteArray Db = Encode(DatabaseName), Socket = UnixSocket.toLocal8Bit();
  if (!mysql_real_connect(H, Host.isEmpty() ? nullptr : Host.constData(), User.constData(), Pass.constData(),
                          Db.isEmpty() ? nullptr : Db.constData(), unsigned(Port),
                          Socket.isEmpty() ? nullptr : Socket.constData(), CLIENT_MULTI_RESULTS)) {
    FErrorCode = int(mysql_errno(H));
    FErrorText = Decode(mysql_error(H), qsizetype(strlen(mysql_error(H))));
    mysql_close(H);
    throw EMySQLError(FErrorText, FErrorCode);
  }
  FHandle = H;
  FErrorCode = 0;
  FErrorText.clear();
  if (AfterConnect)
    AfterConnect(this);
}

void TMySQLConnection::DoDisconnect() {
  if (BeforeDisconnect)
    BeforeDisconnect(this);
  for (TMySQLQuery *Q : std::vector<TMySQLQuery *>(FQueries))
    Q->Close();
  mysql_close(FHandle);
  FHandle = nullptr;
  if (AfterDisconnect)
    AfterDisconnect(this);
}

MYSQL *TMySQLConnection::CheckConnected() const {
  if (!FHandle)
    throw EMySQLError(QString::fromLatin1(SNotConnected), 0);
  return FHandle;
}

QByteArray TMySQLConnection::Encode(const QString &Text) const {
  if (FUtf8 || IsUtf8())
    return Text.toUtf8();
  bool Ok = true;
  QByteArray Bytes = WideToAnsi(Text, &Ok);
  if (!Ok)
    throw EMySQLError(QString::fromLatin1(SCannotEncode).arg(CharacterSet), 0);
  return Bytes;
}

QString TMySQLConnection::Decode(const char *Data, qsizetype Length) const {
  return FUtf8 ? QString::fromUtf8(Data, Length) : AnsiToWide(Data, Length);
}

QByteArray TMySQLConnection::QuoteString(const QString &Text) const {
  const QByteArray Raw = Encode(Text);
  QByteArray Out(Raw.size() * 2 + 3, Qt::Uninitialized);
  Out[0] = '\'';
  unsigned long N;
  if (FHandle)
    N = mysql_real_escape_string(FHandle, Out.data() + 1, Raw.constData(), (unsigned long)Raw.size());
  else
    N = mysql_escape_string(Out.data() + 1, Raw.constData(), (unsigned long)Raw.size());
  Out[qsizetype(N) + 1] = '\'';
  Out.truncate(qsizetype(N) + 2);
  return Out;
}

void TMySQLConnection::RaiseLastError() {
  FErrorCode = FHandle ? int(mysql_errno(FHandle)) : 0;
  const char *Text = FHandle ? mysql_error(FHandle) : SNotConnected;
  FErrorText = Decode(Text, qsizetype(strlen(Text)));
  throw EMySQLError(FErrorText, FErrorCode);
}

void TMySQLConnection::RealQuery(const QByteArray &Statement) {
  MYSQL *H = CheckConnected();
  if (mysql_real_query(H, Statement.constData(), (unsigned long)Statement.size()) != 0)
    RaiseLastError();
  FErrorCode = 0;
  FErrorText.clear();
}

int64_t TMySQLConnection::ExecSQL(const QString &SQL) { return ExecStatement(Encode(SQL)); }

int64_t TMySQLConnection::ExecStatement(const QByteArray &Statement) {
  RealQuery(Statement);
  int64_t Affected = 0;
  // Every result of a multi-statement call is read, so the connection stays usable.
  for (;;) {
    if (MYSQL_RES *R = mysql_store_result(FHandle))
      mysql_free_result(R);
    else if (mysql_field_count(FHandle) != 0)
      RaiseLastError();
    else
      Affected = int64_t(mysql_affected_rows(FHandle));
    const int Next = mysql_next_result(FHandle);
    if (Next > 0)
      RaiseLastError();
    if (Next < 0)
      break;
  }
  return Affected;
}
