#pragma once
// Reading the text form of one MariaDB result value into the 8-byte slot the
// query's row store keeps for it. The server sends every value as text; these
// parsers never read past the value and never overflow, whatever the bytes.

#include <cstddef>
#include <cstdint>

namespace MySQLValues {

// How a column's values are kept in the row store.
enum class TStoreKind : uint8_t { Int, UInt, Bits, Double, Date, Time, DateTime, Bytes };

enum class TParseResult : uint8_t {
  Value,      // the slot holds the value
  Null,       // a zero date or a malformed value: read as NULL
  OutOfRange, // an unsigned value (BIGINT UNSIGNED, BIT(64)) above the largest 64-bit signed integer
};

// Parses Text[0..Length) of a column of Kind (anything but Bytes) into Slot:
// Int/UInt/Bits an int64, Double a double, Date an int64 day number (days since
// 1899-12-30), Time int64 milliseconds (a signed duration), DateTime a double
// date-time value (before 1899-12-30 the time of day counts down from the
// negative day, as ComposeDateTime lays it out).
TParseResult ParseValue(TStoreKind Kind, const char *Text, size_t Length, uint8_t Slot[8]);

// Decodes UTF-8 into at most Capacity UTF-16 units at Out, which need not be
// aligned (a record's bytes); returns the units written. A malformed sequence
// becomes U+FFFD; a pair that does not fit is left out.
size_t Utf8ToUtf16(const char *Text, size_t Length, void *Out, size_t Capacity);

} // namespace MySQLValues
