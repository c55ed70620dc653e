#pragma once
// The one writer of the text literals the framework puts into SQL, and the
// placing of values inside the quoted literals of a statement that is already
// written (macros, the similar search's template).
//
// A literal must read the same whatever the session's mode when it runs: a
// statement's init text, or any SQL the user runs, may switch
// NO_BACKSLASH_ESCAPES on for the session, and the text of a statement is often
// written before the statement that switches it has run. So no literal the
// framework writes relies on a backslash escape: a text is written between
// apostrophes with each apostrophe doubled (valid in both modes), and a text
// holding a backslash (whose reading depends on the mode), a NUL (which the
// server does not take raw), a line break or Ctrl-Z (so that a literal stays
// on one line) as the hexadecimal literal of its UTF-8 bytes with an explicit
// character set, _utf8mb4 X'5C'. A cp1250 session converts that literal as it converts any
// utf8mb4 text; a character cp1250 lacks then fails the comparison or the
// write on the server, as it fails the encoding of any statement client-side.
//
// LIKE patterns the framework writes declare their escape character (ESCAPE
// '!'): the backslash, LIKE's default, is a character whose spelling in a
// literal depends on the mode.

#include <QChar>
#include <QString>
#include <QStringView>
#include <vector>

// Text as one SQL string literal with exactly Text as its value: in Quote (an
// apostrophe, or a double quote, which ANSI_QUOTES would read as a name) with
// Quote doubled, or as _utf8mb4 X'..' when Text holds a backslash, NUL, CR, LF
// or Ctrl-Z. A lone surrogate, which has no UTF-8 form, raises EConvertError.
QString QuoteSQLString(QStringView Text, QChar Quote = u'\'');

// ---- LIKE patterns

// The escape character of every LIKE pattern the framework writes, and the
// clause that declares it (" ESCAPE '!'"), written after the pattern.
inline constexpr char16_t SQLLikeEscapeChar = u'!';
QString SQLLikeEscapeClause();
// Text as part of a pattern with SQLLikeEscapeChar: it matches itself ("%",
// "_" and "!" escaped), or, with KeepWildcards, its "%" and "_" stay wildcards
// (only "!" escaped). A backslash is an ordinary character either way.
QString EscapeSQLLikeText(QStringView Text, bool KeepWildcards = false);

// ---- Values placed inside the literals of a statement

// Where the parts of a statement's text are, as the server reads them (MySQL,
// backslash escapes on, double quotes around texts): code, comments (a
// "#name#" macro is code, not a comment), quoted texts (' and ") and
// backquoted names, each with its quotes (an unterminated one runs to the end:
// not Closed).
enum class TSQLTextPartKind { Code, Comment, Literal, Name };
struct TSQLTextPart {
  TSQLTextPartKind Kind;
  qsizetype Start;
  qsizetype Length;
  bool Closed = true;
};
std::vector<TSQLTextPart> SplitSQLTextParts(QStringView Text);

// The last word of the code before the part Index (past blanks and comments),
// and the first word after it; empty when a quote, a delimiter or nothing stands there.
QStringView SQLWordBeforePart(QStringView Text, const std::vector<TSQLTextPart> &Parts, size_t Index);
QStringView SQLWordAfterPart(QStringView Text, const std::vector<TSQLTextPart> &Parts, size_t Index);

// A piece of the body of a quoted literal: the statement's own source (as it is
// spelled there, escapes and doubled quotes included) or a value's text placed
// into it.
struct TSQLLiteralPiece {
  QString Text;
  bool Placed = false;
};
// The literal in Quote (' or ") whose body is Pieces, never ended by a placed
// text whatever it holds: the source as it stands and each placed text with
// Quote doubled, when no placed text holds a character QuoteSQLString writes in
// hexadecimal; otherwise the whole body read as the server reads it with
// backslash escapes (the source's own escapes are the statement author's) and
// written again by QuoteSQLString.
QString PlaceInSQLLiteral(QChar Quote, const std::vector<TSQLLiteralPiece> &Pieces);
// The literal as the pattern of a LIKE: the source is pattern source ("%" and
// "_" wildcards, a backslash escaping the next character, as LIKE's default
// escape does), each placed text matches itself. Written by QuoteSQLString as a
// pattern with SQLLikeEscapeChar, followed by SQLLikeEscapeClause().
QString PlaceInSQLLikePattern(QChar Quote, const std::vector<TSQLLiteralPiece> &Pieces);
// The backquoted name whose body is Pieces: a placed backquote doubled.
QString PlaceInSQLName(const std::vector<TSQLLiteralPiece> &Pieces);
// Appends SQL written in place of a part of a statement (a literal, a macro):
// with a blank first when both would join into one word (WHERE'x' written
// again as WHERE _utf8mb4 X'78', not WHERE_utf8mb4 X'78').
void AppendSQLPart(QString &Text, QStringView Part);
