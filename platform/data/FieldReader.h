#pragma once
// Reading a field's value of the current record in its own type, without
// allocating and, where the data set describes its record buffers
// (TDataSet::FieldAccess), without calling into the data set: the reader finds
// the value in the record buffer and reads the integer, double, BCD, date, time
// or text bytes there. Loops over many rows (the cube's build) read through it;
// besides the field classes it is the only code that knows the native forms.
//
//   TFieldReader Amount(DataSet->FieldByName("AMOUNT"));
//   for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
//     if (Amount.Read())
//       Sum += Amount.AsDouble();
//
// Read() takes the value of the buffer the data set's state selects, as the
// field's own accessors do; the other calls describe the value last read. A
// reader holds no copy of a text: its bytes stay valid until the data set moves.

#include "platform/data/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FieldType.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

// What kind of value a field holds, as far as a reader of rows cares.
enum class TValueKind : uint8_t {
  Integer,  // smallint, integer, word, boolean (0/1), auto-increment, large integer
  Float,    // float, currency
  Decimal,  // BCD
  Date,     // days since 1899-12-30
  Time,     // a time of day or a signed duration, in milliseconds
  DateTime, // a date-time value
  Text,     // a string of a known encoding
  Bytes,    // binary bytes
  Other,    // anything else (variants, memos, blobs): read through the field
};

enum class TTextViewEncoding : uint8_t { Ansi, Utf16, Utf8 };

// The bytes of a text value and how to read them.
struct TTextView {
  const char *Data = nullptr;
  size_t Bytes = 0;
  TTextViewEncoding Encoding = TTextViewEncoding::Ansi;
  QString ToString() const;
};

class TFieldReader {
public:
  TFieldReader() = default;
  explicit TFieldReader(TField *Field) { Bind(Field); }
  // Binds to an open data set's field; the data set must stay open.
  void Bind(TField *Field);
  // Binds to a column of records laid out as a data set's FieldAccess
  // describes them (the value at Offset, its null flag the byte before), with
  // no field: only numbers, dates and times, whose values the bytes alone
  // give; false (nothing bound) for any other type. It reads the records
  // ReadRecordsAt names.
  bool BindColumn(TFieldType Type, int Offset);
  // The field; while reading records of its own (ReadRecordsAt), the data set's
  // cursor is first moved to the record last read, so the field shows its value.
  TField *Field() const {
    if (FSync)
      (*FSync)();
    return FField;
  }
  // Reads the record at *Record instead of the data set's current one: for a
  // field whose value lies in the data set's record bytes (InRecordBytes) and a
  // pass that walks the records itself. Values the reader cannot decode from the
  // bytes (a text read as a number, a date as text) are asked of the field after
  // Sync made that record current. Record nil: back to the current record.
  void ReadRecordsAt(const uint8_t *const *Record, const std::function<void()> *Sync) {
    FRecord = Record;
    FSync = Record ? Sync : nullptr;
  }
  bool InRecordBytes() const { return FAccess.Form == TFieldAccess::Native; }
  TValueKind Kind() const { return FKind; }
  // Dates and times.
  bool IsTemporal() const { return FKind == TValueKind::Date || FKind == TValueKind::Time || FKind == TValueKind::DateTime; }

  // Reads the current record's value; False for NULL. Inlined into every
  // caller: passes over many rows read several fields a row through it.
  [[gnu::always_inline]] bool Read() {
    switch (FAccess.Form) {
    case TFieldAccess::Native: {
      const uint8_t *B = FRecord ? *FRecord : FDataSet->StateBuffer();
      if (!B)
        return !(FNull = true);
      const uint8_t *P = B + FAccess.Offset;
      FNull = P[-1] == 0 || (FAccess.EmptyTextIsNull && EmptyText(P));
      FValue = P;
      return !FNull;
    }
    case TFieldAccess::RowSlot: {
      const uint8_t *B = FDataSet->StateBuffer();
      const uint8_t *Row = nullptr;
      if (B)
        std::memcpy(&Row, B, sizeof Row);
      FNull = !Row || (Row[FAccess.NullByte] & FAccess.NullMask);
      if (!FNull)
        FValue = Row + FAccess.Offset;
      return !FNull;
    }
    case TFieldAccess::AskDataSet: break;
    }
    return ReadAsked();
  }
  bool IsNull() const { return FNull; }

  // The value as a double: numbers as they are, BCD rounded, dates and times as
  // date-time values (as the field's AsFloat); texts and others through the
  // field. 0 for NULL.
  double AsDouble() const {
    if (FNull)
      return 0;
    switch (FDecode) {
    case TDecode::Int16: return Get<int16_t>();
    case TDecode::Word16: return Get<uint16_t>();
    case TDecode::Int32:
    case TDecode::Days32: return Get<int32_t>();
    case TDecode::Int64:
    case TDecode::Days64: return double(Get<int64_t>());
    case TDecode::Double: return Get<double>();
    case TDecode::Ms64: return double(Get<int64_t>()) / MSecsPerDay;
    default: return AsDoubleSlow();
    }
  }
  // Integer kind: the value.
  int64_t AsInt64() const {
    if (FNull)
      return 0;
    switch (FDecode) {
    case TDecode::Int16: return Get<int16_t>();
    case TDecode::Word16: return Get<uint16_t>();
    case TDecode::Int32: return Get<int32_t>();
    case TDecode::Int64: return Get<int64_t>();
    default: return AsInt64Slow();
    }
  }
  // True with the value when it is exactly a 32-bit integer: integers in range,
  // floats and BCD without a fraction; never dates or times. Texts and others
  // are read through the field's AsFloat.
  bool ExactInt32(int32_t &Value) const {
    if (FKind == TValueKind::Integer && !FNull) {
      const int64_t V = AsInt64();
      Value = int32_t(V);
      return V == int64_t(Value);
    }
    return ExactInt32Slow(Value);
  }
  // Text kind: the bytes.
  TTextView Text() const;
  // The value as text: texts decoded, anything else as the field's AsWideString.
  QString AsString() const;
  // Bytes that identify the value among the field's values (equal bytes, equal
  // value; a NULL is empty): texts and binary values as stored, every other value
  // in a fixed 8 bytes. Valid until the next Read.
  std::string_view Key() const {
    if (FNull)
      return {};
    if (FKind == TValueKind::Integer) {
      const int64_t V = AsInt64();
      std::memcpy(&FKeyWord, &V, 8);
      return {reinterpret_cast<const char *>(&FKeyWord), 8};
    }
    return KeySlow();
  }
  // True when every value's key has the same length (8 bytes).
  bool FixedKey() const { return FKind != TValueKind::Text && FKind != TValueKind::Bytes && FKind != TValueKind::Other; }

private:
  // How the bytes at FValue are decoded.
  enum class TDecode : uint8_t {
    Int16, Word16, Int32, Int64, Double, Days32, Days64, Ms64, Bcd, DecimalText, AnsiZ, Wide16, Ansi32, Utf832,
    Binary32, FixedBytes, VarBytes16, Slow,
  };
  template <class T> T Get() const {
    T V;
    std::memcpy(&V, FValue, sizeof V);
    return V;
  }
  // FKind and FDecode for FType.
  void SetDecode();
  bool ReadSlow();
  bool ReadAsked();
  double AsDoubleSlow() const;
  int64_t AsInt64Slow() const;
  bool ExactInt32Slow(int32_t &Value) const;
  std::string_view KeySlow() const;
  bool EmptyText(const uint8_t *P) const {
    return FDecode == TDecode::AnsiZ ? AnsiFieldText::Empty(reinterpret_cast<const char *>(P), FSize) : (FDecode == TDecode::Wide16 && P[0] == 0 && P[1] == 0);
  }

  TField *FField = nullptr;
  TDataSet *FDataSet = nullptr;
  const uint8_t *const *FRecord = nullptr;
  const std::function<void()> *FSync = nullptr;
  TFieldAccess FAccess;
  TValueKind FKind = TValueKind::Other;
  TDecode FDecode = TDecode::Slow;
  TFieldType FType = ftUnknown;
  int FSize = 0;
  bool FNull = true;
  const uint8_t *FValue = nullptr;
  // The value when the data set is asked for it (AskDataSet), or of a slow field.
  alignas(8) uint8_t FSmall[48] = {};
  QByteArray FLarge;
  QString FSlowText;
  mutable uint64_t FKeyWord = 0;
};
