#pragma once
// The record of failed statements: every client data set and query of the
// framework writes the statement and the error to the run's error log and
// reports it to the server's _Report_Error procedure; a lost connection is
// told apart from other failures by the error's number.
//
// The log is "log/ErrLog_yyyy-mm-dd_hh-nn.sql" (the run's start) beside the
// program, else in the user's data folder; UTF-8 with LF line ends. Each block
// is appended (its folder made again when it went), together with any block an
// earlier write could not store, so runs sharing a minute lose nothing and what
// the file holds stays. When the file cannot be written the blocks wait for the
// next write in a bounded backlog: beyond BacklogLimit bytes the oldest go, and
// the next write says how many went. The user is told of a failure once; the
// same failure (file and reason) is told again only after QuietMinutes.

#include "platform/data/MySQL.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

class Exception;
class TComponent;

// What goes into a block besides the statement and the error; filled in by
// itself at first use, replaceable for tests.
struct TErrorLogContext {
  std::function<TDateTime()> Now;  // the block's time stamp
  QString ProgramPath;             // the program file
  QString ProgramDate;             // its file's date and time, as the log shows it
  std::function<QString()> HostText; // address and host name
  QString FileName;                // the log file
  qsizetype BacklogLimit = 256 * 1024; // bytes of blocks kept while the file cannot be written
  int QuietMinutes = 60;           // before the same failure is told again
};

// The context in force (made on first use).
TErrorLogContext &ErrorLogContext();
// Replaces it (ResetErrorLog: made anew on next use) and forgets the blocks waiting.
void SetErrorLogContext(const TErrorLogContext &Context);
void ResetErrorLog();
// Blocks not yet written, and how many were dropped from the backlog since
// the last write.
QStringList PendingErrorBlocks();
int DroppedErrorBlocks();
// The line written before the blocks that remain when Count were dropped.
QString DroppedBlocksLine(int Count, qsizetype Limit);

// The identity that _Report_Error receives: the application's version text
// with its file date, "App" until one is set.
extern QString ErrorReportIdentity;

// One block of the log (lines ended by LF).
QString ErrorLogBlock(const QString &SQL, const QString &Message, const TComponent *DataSet);
// Appends the block to the log; on success reports the statement to the
// server, else tells the user through the UI services.
void LogStatementError(const QString &SQL, const QString &Message, const TComponent *DataSet);
// CALL _Report_Error through the SQL work service (never re-entered; errors ignored).
void ReportErrorToServer(const QString &Identity, const QString &SQL);
// The error numbers of a connection that is gone: cannot reach the server
// (2002, 2003), gone away (2006), lost during a statement (2013).
bool IsConnectionLossCode(int Code);
// Whether the statement can have reached the server (2013: it may have run).
bool StatementMayHaveRun(int Code);
// True for an EMySQLError whose number is a loss; it then reconnects through
// the SQL work service and empties E's message. A reconnection that fails
// raises EConnectionLost; that error itself is no loss to reconnect again.
bool IsConnectionLost(Exception &E);

// The server could not be reached again after a loss (or the user cancelled
// the attempt); ErrorCode is the last attempt's. Changes not yet saved stay
// where they are: the next save or refresh tries again.
class EConnectionLost : public EMySQLError {
public:
  using EMySQLError::EMySQLError;
};
