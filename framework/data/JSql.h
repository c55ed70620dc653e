#pragma once
// The SQL text helpers every part of the framework writes SQL with: literals
// for numbers, dates and variant values, single conditions, conditions over key
// fields, simple SELECT statements, and the splicer that adds a condition to
// (or replaces) the WHERE, GROUP BY, HAVING or ORDER BY clause of an existing
// statement.
//
// Literals are always MySQL literals whatever the locale: numbers with ".",
// texts and dates written by QuoteSQLString (JSqlLiteral.h), so they read the
// same under every session mode; dates 'yyyy-mm-dd'. The unit analyses every
// statement as MySQL text.

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlLiteral.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <cstdint>

class TStrings;

// ---- Literals

// The number with "." that reads back as the same double ("1.5", "1E20",
// "0.30000000000000004"). A NaN or infinite value raises EConvertError: SQL
// has no such number.
QString FormatSQLFloat(double Value);
// "yyyy-mm-dd"; QuoteSQLDate the same in apostrophes.
QString FormatSQLDate(TDateTime Value);
QString QuoteSQLDate(TDateTime Value);
// "yyyy-mm-dd hh:nn:ss", with ".zzz" when there are milliseconds;
// QuoteSQLDateTime the same in apostrophes.
QString FormatSQLDateTime(TDateTime Value);
QString QuoteSQLDateTime(TDateTime Value);
// "hh:nn:ss" (".zzz" with milliseconds): the time of day alone, as a time
// parameter goes to SQL.
QString FormatSQLTime(TDateTime Value);

// A value as an SQL literal. Texts (and Empty, and any kind without a number
// form) are written by QuoteSQLString in Quote (an apostrophe unless a double
// quote is given; a literal never goes without its quotes); numbers with "."
// (a NaN or infinite value raises EConvertError); dates as 'yyyy-mm-dd',
// date-times as 'yyyy-mm-dd hh:nn:ss' (with ".zzz" when there are
// milliseconds), in Quote like texts; booleans True/False; Null as NULL.
QString QuoteSQLValue(const Variant &Value, QChar Quote = u'\'');

// ---- Conditions

// Joiners of conditions and list items.
enum TSQLJoiner : int { sjOr = 0, sjAnd = 1, sjComma = 2 };
// " OR ", " AND ", " ," ("" out of range).
QString SQLJoinerText(TSQLJoiner Joiner);

// Field, operator and literal joined without blanks; Null with "=" gives
// "<field> IS  NULL " and with any other operator "".
QString BuildFieldCondition(const QString &Field, const Variant &Value, const QString &Operator,
                            QChar Quote = u'\'');
// Conditions over key fields. With several ";"-separated fields the i-th field
// takes the i-th element of the Values array and each condition in brackets is
// joined onto Out (an empty "()" is skipped); a single field replaces Out by its
// condition over the whole value.
void BuildKeyCondition(const QString &KeyFields, const Variant &Values, const QString &Operator, QString &Out,
                       QChar Quote = u'\'', const QString &FieldPrefix = QString(), TSQLJoiner Joiner = sjAnd);
// "" for no alias; the alias as it is when it holds "."; else alias + ".".
QString GetFieldPrefix(const QString &Alias);
// The ";"-separated fields, each with GetFieldPrefix(Alias), joined with ",".
QString BuildQualifiedFieldList(const QString &Fields, const QString &Alias);
// Adds the trimmed, non-empty items of a ";"-separated list.
void SplitFieldList(const QString &List, TStrings *Fields);
// The text before the first ";" (all of it when there is none).
QString CopyUpToSemicolon(const QString &Text);
// "SELECT <fields> FROM <table> <alias> " with the condition added to its WHERE;
// "COUNT(*) AS COUNT_VALUE" as the field list when counting. Empty for an
// empty table or field list.
QString BuildSelectStatement(const QString &Table, const QString &Fields, const QString &Alias,
                             const QString &Condition, bool CountOnly = false);

// ---- Splicer

// Clause codes are the token kinds stkWhere, stkGroupBy, stkHaving, stkOrderBy;
// a set of token kinds is a bit mask of SQLClauseBit(kind).
using TSQLClauseSet = uint32_t;
constexpr TSQLClauseSet SQLClauseBit(int Kind) { return TSQLClauseSet(1) << Kind; }
// "\r\nWHERE \r\n" and the like for the four clauses, "" for any other code.
QString SQLClauseHeader(TSQLTokenKind Clause);
// The clauses before which a missing clause is inserted (the end of text included).
TSQLClauseSet SQLClauseFollowers(TSQLTokenKind Clause);

// Adds Condition to the clause of Text, joined with the joiner. A SELECT
// statement is split into its parts, the part edited (CR LF pairs become
// blanks; " <joiner><condition> " appended, or the condition and a blank when
// the part was empty) and joined again. Any other statement gets
// " <condition><joiner> " right after the clause's keyword, or the clause's
// header and " <condition> " before the first following clause, LIMIT, the
// ";" that ends the statement or trailing comments. Keywords count only
// outside quotes, comments and brackets. Joining with AND a side that holds
// an OR or XOR outside brackets puts that side in brackets, so the new
// condition restricts the whole clause.
QString AddSQLClauseCondition(const QString &Text, const QString &Condition, TSQLTokenKind Clause, TSQLJoiner Joiner = sjAnd);
QString AddSQLCondition(const QString &Text, const QString &Condition, TSQLJoiner Joiner = sjAnd);
// Replaces the clause of a SELECT statement by Condition (an empty condition
// removes the clause, keyword included). Text without a SELECT comes back as it was.
QString ReplaceSQLClause(const QString &Text, const QString &Condition, TSQLTokenKind Clause);
QString ReplaceSQLWhere(const QString &Text, const QString &Condition);
// The WHERE part of a SELECT statement as SplitSelectStatement gives it.
QString GetWherePart(const QString &Text);
// Looks for the first clause keyword of the set outside brackets in the first
// statement of Text. Found: ClausePos is the keyword's index, Body the text
// after the keyword up to the next clause keyword, LIMIT or the statement's
// end, BodyStart the index right after the keyword. When stkEnd is in the set
// and no keyword was found, ClausePos is where a clause goes at the end of the
// statement (before its LIMIT, ";" and trailing comments). Nothing: ClausePos
// and BodyStart -1, Body empty. Returns whether ClausePos was set.
bool FindSQLClause(const QString &Text, TSQLClauseSet Clauses, qsizetype &ClausePos, QString &Body,
                   qsizetype &BodyStart);

// ---- Table name
// The first table named after FROM (the statement's first FROM outside quotes
// and comments), with its qualifier joined by "." and the quotes of each part
// removed ("`shop`.`orders` o" gives shop.orders). '' when there is none, or
// when FROM is followed by a sub-select.
QString GetTableNameFromSQL(const QString &Text);
// True when the text holds a SELECT beyond its first outside quotes and
// comments: a sub-select, wherever it stands ("( select", "(\n\tSELECT", any
// case), or a part of a UNION.
bool HasNestedSelect(const QString &Text);
