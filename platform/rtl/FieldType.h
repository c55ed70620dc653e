#pragma once
// Field types of the data-set model. The ordinals are stored in files (saved
// cubes keep them), so the order never changes.

#include <QObject>
#include <cstdint>

// In a namespace of its own so the meta-object system knows the value names
// (published DataType properties stream as "ftString").
namespace FieldTypes {
Q_NAMESPACE
enum TFieldType : uint8_t {
  ftUnknown,     // 0
  ftString,      // 1
  ftSmallint,    // 2
  ftInteger,     // 3
  ftWord,        // 4
  ftBoolean,     // 5
  ftFloat,       // 6
  ftCurrency,    // 7
  ftBCD,         // 8
  ftDate,        // 9
  ftTime,        // 10
  ftDateTime,    // 11
  ftBytes,       // 12
  ftVarBytes,    // 13
  ftAutoInc,     // 14
  ftBlob,        // 15
  ftMemo,        // 16
  ftGraphic,     // 17
  ftFmtMemo,     // 18
  ftParadoxOle,  // 19
  ftDBaseOle,    // 20
  ftTypedBinary, // 21
  ftCursor,      // 22
  ftFixedChar,   // 23
  ftWideString,  // 24
  ftLargeint,    // 25
  ftADT,         // 26
  ftArray,       // 27
  ftReference,   // 28
  ftDataSet,     // 29
  ftOraBlob,     // 30
  ftOraClob,     // 31
  ftVariant,     // 32
  ftInterface,   // 33
  ftIDispatch,   // 34
  ftGuid,        // 35
  ftTimeStamp,   // 36
  ftFMTBcd,      // 37
  ftWideMemo,    // 38: a text blob held as UTF-16 (TEXT columns of a utf8mb4 connection)
};
Q_ENUM_NS(TFieldType)
} // namespace FieldTypes
using FieldTypes::TFieldType;
using enum FieldTypes::TFieldType;

constexpr int FieldTypeCount = ftWideMemo + 1;

// Text blobs: the code-page memos and the wide one.
constexpr bool IsMemoType(TFieldType Type) { return Type == ftMemo || Type == ftFmtMemo || Type == ftWideMemo; }

// The name of a field type as the platform spells it ("ftInteger").
const char *FieldTypeName(TFieldType Type);
