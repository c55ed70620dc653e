#pragma once
// The lowest layer of the SQL text handling: a small tokenizer, the quoting of
// MySQL names, and a statement analyser that skips comments, splits a SELECT
// into its clauses and joins it again, classifies a statement by its first word
// and walks a script statement by statement.
//
// The rules match the MySQL server's lexer where the server's reading decides
// safety: inside ' and " a backslash escapes the next character and a doubled
// quote stands for one; backquoted names are single tokens (a doubled backquote
// stands for one, a backslash is plain); in the MySQL dialect "#" and "-- "
// (two dashes and a blank or control character) comment to the end of the line
// and "/* */" is a block comment; "--" followed by anything else is text. A
// "#name#" macro (identifier characters between two "#" on one line) is a word,
// never a comment. Every read moves forward: an unterminated quote or comment
// runs to the end of the text.

#include <QString>
#include <QStringView>

// Dialects of the analyser; the SQL text unit always analyses MySQL text.
enum TSQLDialect : int {
  sdMySQL = 0,
  sdPostgres = 1,
  sdInterbase = 2,
  sdMSSQL = 3,
  sdOracle = 4,
  sdDB2 = 5,
  sdUnknown = 6,
};
// "MYSQL", "POSTGRES SQL", ..., "Nieznany" (also for codes out of range).
QString SQLDialectName(TSQLDialect Dialect);
// The analyser's current dialect, MySQL at start.
TSQLDialect SQLDialect();
void SetSQLDialect(TSQLDialect Dialect);

// Token kinds of NextStatementToken.
enum TSQLTokenKind : int {
  stkUnknown = 0, // also the end of a statement by ";"
  stkTableName = 1,
  stkFieldName = 2,
  stkAscending = 3,
  stkDescending = 4,
  stkSelect = 5,
  stkFrom = 6,
  stkWhere = 7,
  stkGroupBy = 8,
  stkHaving = 9,
  stkUnion = 10,
  stkPlan = 11,
  stkOrderBy = 12,
  stkForUpdate = 13,
  stkEnd = 14,
  stkPredicate = 15,
  stkValue = 16,
  stkIsNull = 17,
  stkIsNotNull = 18,
  stkLike = 19,
  stkAnd = 20,
  stkOr = 21,
  stkNumber = 22,
  stkAllFields = 23,
  stkComment = 24,
  stkDistinct = 25,
};
inline constexpr int SQLTokenKindCount = 26;
// Display name of a token kind ("?", "Nazwa tabeli", ...); "" out of range.
QString SQLTokenKindName(int Kind);

// Statement kinds of GetSQLStatementKind.
enum TSQLStatementKind : int {
  sskQuery = 0,     // SELECT
  sskExecute = 1,   // UPDATE, INSERT, CREATE
  sskMetaQuery = 2, // DESC, DESCRIBE, SHOW TABLES, SHOW PROCESSLIST
  sskOther = 3,
};

// ---- Tokenizer: reads from the front of a text and removes what it read.

// Token types of ReadSQLToken.
enum TSQLTokenType : int {
  sttNone = 0,      // empty text
  sttDelimiter = 1, // one delimiter character (CR and LF included)
  sttNumber = 2,    // a word starting with a digit
  sttWord = 3,
  sttQuoted = 4,    // quotes included
};

// The characters of " .:;,+-<>/*%^=()[]|&~@#$\`{}!?", CR and LF.
bool IsSQLDelimiter(QChar C);
// ' and ".
bool IsQuoteChar(QChar C);
// Skips blanks, then reads one token: a delimiter character, a quoted text
// (', " or `; to the closing quote, or the end when unterminated), a "#name#"
// macro as one word, or a word up to the next delimiter, quote or blank.
// The read characters, skipped blanks included, leave Text.
int ReadSQLToken(QString &Text, QString &Token);
// ReadSQLToken repeated while the token begins with CR or LF.
int ReadSQLTokenSkipLineBreaks(QString &Text, QString &Token);
// Puts a token back in front of the text (no blank added).
void PrependToken(QString &Text, const QString &Token);
// Strips a leading quote character and, when the token ends with the same
// quote, the trailing one.
QString UnquoteToken(const QString &Token);

// ---- Names (text literals: JSqlLiteral.h)

// Name as a MySQL identifier: in backquotes, a backquote doubled.
QString QuoteMySQLIdentifier(const QString &Name);

// ---- Analyser

// Drops leading blanks and comments of the dialect from Text; True when
// anything was dropped.
bool SkipSQLBlanksAndComments(QString &Text, TSQLDialect Dialect);
// Reads one clause token from Text: optionally skips blanks and comments;
// reads nothing when the text starts with Terminator; otherwise tokens until
// round and square brackets balance, so a bracketed expression or sub-select is
// one token. A token preceded by a blank (or a dropped comment) gets one
// leading blank.
void ReadSQLClauseToken(QString &Text, const QString &Terminator, TSQLDialect Dialect, QString &Token, bool SkipComments);

// The parts of a SELECT statement. Every part but the prefix and the tail holds
// its tokens with one leading blank before each token that had one; Having and
// Limit keep their keyword (HAVING; LIMIT, PROCEDURE, FOR UPDATE, LOCK);
// Having also holds a UNION, INTERSECT or EXCEPT and what follows it.
struct TSQLSelectParts {
  QString Prefix;
  QString SelectList;
  QString From;
  QString Where;
  QString GroupBy;
  QString Having;
  QString OrderBy;
  QString Limit;
  QString Tail; // from the ";" that ends the statement on, unchanged
  bool HasSelect = false;
};
// False when the text holds no SELECT at the start of a statement; the prefix
// then holds the whole text and every other part is empty.
bool SplitSelectStatement(const QString &Text, TSQLDialect Dialect, TSQLSelectParts &Parts);
// Prefix, "SELECT" and the select list, " FROM " and from, " WHERE " and where,
// " GROUP BY " and group by, having unchanged, " ORDER BY " and order by, limit
// unchanged, tail. Empty parts add nothing; without any SELECT part only the
// prefix and the tail are joined.
QString JoinSelectStatement(const TSQLSelectParts &Parts);

// Kind of a statement by its first word (a "SHOW" may come with its next word,
// joined by a blank). Any dialect but MySQL knows only UPDATE, INSERT, CREATE.
int GetSQLStatementKind(const QString &Word, TSQLDialect Dialect);

// Reads one token of a script from Position (an index into Text, moved past
// the token) and returns its kind. CurrentSection is the last section kind
// (stkSelect..stkForUpdate) the caller saw in the statement, 0 at its start.
// ReportedKind is 3 unless a SELECT (0) or a plain word (its statement kind)
// was read. StatementEnded is set by the ";" that ends a statement (kind 0),
// which also consumes the blanks, line breaks and ";" after it.
int NextStatementToken(QStringView Text, qsizetype &Position, QString &Token, int CurrentSection, TSQLDialect Dialect,
                       int &ReportedKind, bool &StatementEnded);
