/*
 * Turns each failed SQL statement into a text block, queues it and appends the whole queue to the
 * log file in one write. A complete write empties the queue and then sends the statement to the
 * server; a failed one leaves the queue for the next call and may show a message box. The
 * functions share one context and one queue at file level, with no locking of their own. The last
 * functions classify MySQL error numbers and start a reconnection.
 */
#include "framework/data/JDBErrorLog.h"

#include "framework/core/JClasses.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSql.h"
#include "platform/classes/Component.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <memory>

QString ErrorReportIdentity = QStringLiteral("App");

namespace {

std::unique_ptr<TErrorLogContext> Context;
QStringList Pending;
// The UTF-8 size of Pending, changed with every addition and removal so that the limit check need
// not encode the whole list.
qsizetype PendingBytes = 0;
int Dropped = 0;
bool Reporting = false;
// The failures told to the user (file and reason), and when.
QHash<QString, TDateTime> Told;

void ForgetBacklog() {
  Pending.clear();
  PendingBytes = 0;
  Dropped = 0;
  Told.clear();
}

// Whether Failure is to be told at At: not told within the quiet period.
bool ToBeTold(const QString &Failure, TDateTime At, int QuietMinutes) {
  // TDateTime counts in days, so 60 minutes become 60 / 1440, about 0.0417.
  const TDateTime Quiet = QuietMinutes / (24.0 * 60.0);
  // Expired entries go first, so an entry still found below was told within the quiet period. A
  // repeat does not renew its time: a failure told at 10:00 and recurring every minute is told
  // again at about 11:00.
  Told.removeIf([&](const auto &Entry) { return At - Entry.value() >= Quiet; });
  if (Told.contains(Failure))
    return false;
  Told.insert(Failure, At);
  return true;
}

// Keeps Block in the backlog; the oldest blocks go while it holds too much.
void KeepBlock(QString Block, qsizetype Limit) {
  qsizetype Bytes = Block.toUtf8().size();
  if (Bytes > Limit) {
    // A single block beyond the limit keeps its beginning, which names the
    // failure (a UTF-16 unit is at most three bytes of UTF-8).
    const QString Note = QStringLiteral("\n... (blok obcięty: %1 bajtów)\n*/\n").arg(Bytes);
    // Dividing by three makes the text fit even if every unit takes three bytes: with a limit of
    // 262144 and a note of 40 bytes, 87368 units stay. The note also ends the SQL comment, whose
    // own closing line is cut off.
    Block.truncate(std::max<qsizetype>(0, (Limit - Note.toUtf8().size()) / 3));
    // The cut may split a surrogate pair; a lone first half has no valid UTF-8 form.
    if (!Block.isEmpty() && Block.back().isHighSurrogate())
      Block.chop(1);
    Block += Note;
    Bytes = Block.toUtf8().size();
  }
  Pending << Block;
  PendingBytes += Bytes;
  // The newest block stays whatever its size. With a limit of 100, blocks of 60 and 50 bytes make
  // 110, so the first goes and Dropped grows by one.
  while (PendingBytes > Limit && Pending.size() > 1) {
    PendingBytes -= Pending.front().toUtf8().size();
    Pending.removeFirst();
    ++Dropped;
  }
}

QString StampText(TDateTime Value, const char *Pattern) {
  // Fixed settings keep the stamp independent of the user's regional format. In the patterns mm is
  // the month and nn the minutes.
  TFormatSettings S = TFormatSettings::English();
  S.DateSeparator = QLatin1Char('-');
  S.TimeSeparator = QLatin1Char(':');
  return FormatDateTime(QString::fromLatin1(Pattern), Value, S);
}

// Takes the first folder that can be made and written to; failing both, the bare name resolves
// against the current directory.
QString LogFileName(TDateTime Start) {
  const QString Name = QStringLiteral("ErrLog_%1.sql").arg(StampText(Start, "yyyy-mm-dd_hh-nn"));
  QStringList Folders;
  if (QCoreApplication::instance())
    Folders << QCoreApplication::applicationDirPath() + QStringLiteral("/log");
  const QString Data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (!Data.isEmpty())
    Folders << Data + QStringLiteral("/log");
  for (const QString &Folder : Folders)
    if (QDir().mkpath(Folder) && QFileInfo(Folder).isWritable())
      return Folder + QLatin1Char('/') + Name;
  return Name;
}

TErrorLogContext DefaultContext() {
  TErrorLogContext C;
  C.Now = [] { return Now(); };
  C.ProgramPath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  const QFileInfo Program(C.ProgramPath);
  C.ProgramDate = Program.exists() ? DateTimeToStr(QDateTimeToDateTime(Program.lastModified())) : QString();
  C.HostText = [] { return ApplicationSupport ? ApplicationSupport->GetHostText(2) : QString(); };
  // Computed once per context, so later blocks go to the same file, while Now and HostText are
  // called anew for each block.
  C.FileName = LogFileName(C.Now());
  return C;
}

} // namespace

// The reference holds only until SetErrorLogContext or ResetErrorLog replaces the object.
TErrorLogContext &ErrorLogContext() {
  if (!Context)
    Context = std::make_unique<TErrorLogContext>(DefaultContext());
  return *Context;
}

void SetErrorLogContext(const TErrorLogContext &Value) {
  Context = std::make_unique<TErrorLogContext>(Value);
  ForgetBacklog();
}

void ResetErrorLog() {
  Context.reset();
  ForgetBacklog();
}

QStringList PendingErrorBlocks() { return Pending; }

int DroppedErrorBlocks() { return Dropped; }

QString DroppedBlocksLine(int Count, qsizetype Limit) {
  return QStringLiteral("/* Pominięto %1 najstarszych bloków: nie można było ich zapisać, a zaległe bloki "
                        "zajmują najwyżej %2 KB pamięci. */\n")
      .arg(Count)
      .arg(Limit / 1024);
}

// The statement and the error both lie inside an SQL comment, opened by the first star line and
// closed by the last line.
QString ErrorLogBlock(const QString &SQL, const QString &Message, const TComponent *DataSet) {
  const TErrorLogContext &C = ErrorLogContext();
  const QString Stars = QStringLiteral("/* ") + QString(71, QLatin1Char('*'));
  const QString Dashes = QString(72, QLatin1Char('-')) + QLatin1Char(' ');
  QStringList Lines;
  Lines << Stars << QStringLiteral("Timestamp: ") + StampText(C.Now ? C.Now() : Now(), "yyyy-mm-dd hh:nn:ss.zzz")
        << Stars << QStringLiteral("App:") + C.ProgramPath + QStringLiteral(" z dnia ") + C.ProgramDate
        << QStringLiteral("App:") + C.ProgramPath + QStringLiteral(" IP:") + (C.HostText ? C.HostText() : QString());
  if (DataSet && !DataSet->Name().isEmpty())
    Lines << QStringLiteral("SQL dataset = \"%1\":").arg(DataSet->Name());
  else
    Lines << QStringLiteral("SQL:");
  Lines << SQL << Dashes << QStringLiteral(" ERR:") << Dashes << Message << Dashes << QStringLiteral("*/");
  return Lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void LogStatementError(const QString &SQL, const QString &Message, const TComponent *DataSet) {
  const TErrorLogContext &C = ErrorLogContext();
  // Queued before the file is opened, so a failure at any later step leaves the block waiting, in
  // order behind older ones.
  KeepBlock(ErrorLogBlock(SQL, Message, DataSet), C.BacklogLimit);
  const QString FileName = C.FileName;
  // A folder removed while the program runs is made again.
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QFile File(FileName);
  // Appended, never replaced: what the file holds already stays.
  bool Written = File.open(QIODevice::WriteOnly | QIODevice::Append);
  if (Written) {
    // The note on dropped blocks comes first because those were older than the ones still waiting.
    QByteArray Bytes = Dropped > 0 ? DroppedBlocksLine(Dropped, C.BacklogLimit).toUtf8() : QByteArray();
    Bytes += Pending.join(QString()).toUtf8();
    // QFile buffers its output, so a full disk may show only at the flush; a short write counts as
    // a failure too.
    Written = File.write(Bytes) == Bytes.size() && File.flush();
    File.close();
  }
  if (!Written) {
    // A failure repeated every minute is one box, not one a minute.
    if (ToBeTold(FileName + QLatin1Char('\n') + File.errorString(), C.Now ? C.Now() : Now(), C.QuietMinutes) &&
        GuiSupport)
      GuiSupport->MessageBoxKind(QStringLiteral("Problem z zapisem pliku loga: ") + FileName,
                                 QStringLiteral("Proszę sprawdzić uprawnienia do zapisu w tym katalogu"), 4);
    return;
  }
  // Cleared before the report: if the report's own failure is logged, that nested call must not
  // append the same blocks again. Clearing Told lets a new write failure be told at once.
  ForgetBacklog();
  ReportErrorToServer(ErrorReportIdentity, SQL);
}

void ReportErrorToServer(const QString &Identity, const QString &SQL) {
  if (Reporting || !ConnectSupport)
    return;
  Reporting = true;
  // Resets the flag on an exception as well; left set, it would silence every later report.
  TScopeExit Done([] { Reporting = false; });
  try {
    QString Text = SQL;
    Text.replace(QLatin1Char(':'), QStringLiteral("::"));
    // The procedure receives the statement in apostrophes, as it always has; both
    // texts go as literals that no session mode reads otherwise.
    ConnectSupport->ExecSQL(QStringLiteral("CALL _Report_Error(%1, 'db', %2, '', '')")
                                .arg(QuoteSQLString(Identity), QuoteSQLString(u'\'' + Text + u'\'')),
                            false);
  } catch (...) {
  }
}

bool IsConnectionLossCode(int Code) { return Code == 2002 || Code == 2003 || Code == 2006 || Code == 2013; }

bool StatementMayHaveRun(int Code) { return Code == 2013; }

bool IsConnectionLost(Exception &E) {
  auto *M = dynamic_cast<EMySQLError *>(&E);
  // EConnectionLost is itself an EMySQLError and may carry a loss number such as 2003, so it is
  // excluded by type.
  if (!M || dynamic_cast<EConnectionLost *>(&E) || !IsConnectionLossCode(M->ErrorCode()))
    return false;
  if (ConnectSupport)
    ConnectSupport->Reconnect();
  // Reached only if Reconnect returned; when it raises, E keeps its message.
  E.SetMessage(QString());
  return true;
}
