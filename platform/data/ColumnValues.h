#pragma once
// One road for a field's value on its way back to the server: whether it
// changed, how it is written into an INSERT, UPDATE or DELETE, and how its old
// value is compared in their WHERE. No other code does either.
//
// Values are read in the field's native form, never through a double: a
// DECIMAL as its TBcd, integers as 64-bit integers, a TIME as a signed count
// of milliseconds, texts as text (case and trailing blanks count), bytes as
// bytes. The WHERE compares each column with what the server holds, by the
// column's server type (TServerColumn, from the server's column metadata):
// a FLOAT as a FLOAT, fractions of a second to what the field kept, a text
// column that is no key byte-exactly, a memo or blob by the MD5 of its value.

#include "platform/data/DB.h"

#include <QString>
#include <cstdint>

class TField;
class TParam;
class TParams;

// The kind of a server column, as far as writing and comparing its values goes.
enum class TServerType : uint8_t {
  Unknown,   // a column read from nowhere (computed) or of a type not compared
  Integer,   // TINYINT ... BIGINT, YEAR
  Bit,       // BIT(1..64)
  Decimal,   // DECIMAL(Precision, Scale)
  Double,    // DOUBLE
  Float,     // FLOAT: four bytes on the server
  Date,      // DATE
  DateTime,  // DATETIME, TIMESTAMP (Scale fraction digits)
  Time,      // TIME (Scale fraction digits), a signed duration
  Char,      // CHAR, VARCHAR, ENUM, SET
  Text,      // TEXT types
  Binary,    // BINARY, VARBINARY
  Blob,      // BLOB types, GEOMETRY
};

// What the server told of one column of a result.
struct TServerColumn {
  TServerType Type = TServerType::Unknown;
  bool Unsigned = false;
  bool NotNull = false;
  bool PrimaryKey = false; // a column of the table's primary key
  bool AutoIncrement = false; // AUTO_INCREMENT: the server numbers it
  int Precision = 0; // DECIMAL: digits in all
  int Scale = 0;     // DECIMAL: digits after the point; DATETIME, TIMESTAMP, TIME: fraction digits
};

namespace ColumnValues {

// Whether Field's value differs from the one it had before the record's
// pending changes (a Null only from a Null), exactly.
bool Changed(const TField *Field);
// Whether two fields of the current record hold the same value, exactly.
bool SameValue(const TField *A, const TField *B);

// Makes Param carry Field's value (its old one with Old) for a statement,
// exactly: a decimal as its text (ftFMTBcd), integers as 64-bit integers,
// dates and times as ISO text to the millisecond, bytes as bytes. A value
// the column cannot hold is refused naming the field.
void WriteValue(TParam *Param, const TField *Field, const TServerColumn &Column, bool Old);

// The WHERE term that compares Column, quoted as Name, with Field's old
// value, its parameters added to Params named Prefix + their number; "" when
// the value is left out of the comparison (a Null read from a NOT NULL
// column, such as a zero date; never for a key column). Key: the column is
// part of the table's key (a text is then compared under its own collation).
// Exact, when given, tells whether the term is an equality that only the value
// itself meets (not a range, a digest or IS NULL).
QString WhereTerm(const QString &Name, const TField *Field, const TServerColumn &Column, bool Key, TParams &Params,
                  const QString &Prefix, bool *Exact = nullptr);

} // namespace ColumnValues
