#pragma once
// Vocabulary of the data-set model: states, field kinds, data events, the
// database error with the model's own texts, bookmarks and the exact decimal
// value of BCD fields.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>
#include <cstdint>

class TComponent;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};

// "Calculated" in the wide sense: every kind but fkData and fkInternalCalc lives
// in the calculated-fields area of a record buffer. In a namespace of its own so
// the meta-object system knows the value names (published kinds stream as "fkLookup").
namespace FieldKinds {
Q_NAMESPACE
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
Q_ENUM_NS(TFieldKind)
} // namespace FieldKinds
using FieldKinds::TFieldKind;
using enum FieldKinds::TFieldKind;

// How a provider treats a field when it writes changes back (the set), and
// what the server fills in by itself. Published by fields and stored by name.
namespace FieldEnums {
Q_NAMESPACE
enum TProviderFlag : uint8_t { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_FLAG_NS(TProviderFlags)
enum TAutoRefreshFlag : uint8_t { arNone, arAutoInc, arDefault };
Q_ENUM_NS(TAutoRefreshFlag)
} // namespace FieldEnums
using FieldEnums::TAutoRefreshFlag;
using FieldEnums::TProviderFlag;
using FieldEnums::TProviderFlags;
using enum FieldEnums::TAutoRefreshFlag;
using enum FieldEnums::TProviderFlag;
Q_DECLARE_OPERATORS_FOR_FLAGS(FieldEnums::TProviderFlags)

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange,
};

class TField;

// What a data event carries: the field of deFieldChange and deFocusControl, the
// number of records the window moved by for deDataSetScroll, and an integer code
// that tools add to say what happens (the record-tag tool's codes on
// deCheckBrowseMode; 0 when none).
struct TDataEventInfo {
  TField *Field = nullptr;
  int Distance = 0;
  int Code = 0;
  TDataEventInfo() = default;
  TDataEventInfo(TField *AField) : Field(AField) {}
  static TDataEventInfo Scrolled(int Distance) {
    TDataEventInfo Info;
    Info.Distance = Distance;
    return Info;
  }
  static TDataEventInfo Coded(int Code, TField *Field = nullptr) {
    TDataEventInfo Info(Field);
    Info.Code = Code;
    return Info;
  }
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TDataAction { daFail, daAbort, daRetry };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TResyncModeFlag { rmExact = 0x1, rmCenter = 0x2 };
Q_DECLARE_FLAGS(TResyncMode, TResyncModeFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TResyncMode)

// A record buffer: raw bytes whose layout belongs to the data set.
using TRecordBuffer = uint8_t *;

// Where a data set keeps a field's value in its record buffers, for the field
// reader (FieldReader.h), which reads values without a call into the data set.
struct TFieldAccess {
  enum TForm : uint8_t {
    // Only the data set knows: the reader asks it (GetFieldData).
    AskDataSet,
    // The field's native form (Fields.h) at Offset of the record buffer, after
    // a flag byte (0 = NULL) at Offset - 1.
    Native,
    // A query row: the record buffer starts with the row's address (nil: no
    // row); the row has a NULL bit at NullByte/NullMask and the value in the
    // 8-byte slot at Offset, as Slot says.
    RowSlot,
  };
  // What a row slot holds.
  enum TSlot : uint8_t {
    SlotInt64,
    SlotDouble,
    SlotDays,     // int64 days since 1899-12-30
    SlotMs,       // int64 milliseconds of a time
    SlotDateTime, // double date-time value
    SlotAnsi,     // address of [uint32 length][bytes], Windows-1250 text
    SlotUtf8,     // the same, UTF-8 text
    SlotDecimal,  // the same, decimal text of a BCD value
    SlotBinary,   // the same, raw bytes
  };
  TForm Form = AskDataSet;
  TSlot Slot = SlotInt64;
  // Native: an empty text reads as NULL.
  bool EmptyTextIsNull = false;
  uint8_t NullMask = 0;
  int32_t NullByte = 0;
  int32_t Offset = 0;
};

// A bookmark: the data set's bookmark bytes, empty for none.
using TBookmark = QByteArray;

// The database error. Messages of a named component start with "Name: ".
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

// Raises EDatabaseError with Message, prefixed by the component's name when it has one.
[[noreturn]] void DatabaseError(const QString &Message, const TComponent *Component = nullptr);

// The model's texts. The ones a user meets when a typed value does not fit its field are
// Polish (UTF-8: read them with QString::fromUtf8); the others are the platform's own.
namespace DBText {
inline const char *const NotEditing = "Dataset not in edit or insert mode";
inline const char *const FieldReadOnly = "Field '%1' cannot be modified";
inline const char *const UnknownFieldType = "Field '%1' is of an unknown type";
inline const char *const FieldNotFound = "Field '%1' not found";
inline const char *const RecordNotFound = "Record not found";
inline const char *const DataSetOpen = "Cannot perform this operation on an open dataset";
inline const char *const DataSetClosed = "Cannot perform this operation on a closed dataset";
inline const char *const DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline const char *const DataSetReadOnly = "Cannot modify a read-only dataset";
inline const char *const FieldRequired = "Field '%1' must have a value";
inline const char *const FieldTypeMismatch = "Type mismatch for field '%1', expecting: %2 actual: %3";
inline const char *const FieldAccessError = "Cannot access field '%1' as type %2";
inline const char *const DuplicateFieldName = "Duplicate field name '%1'";
inline const char *const FieldIndexError = "Field index out of range";
inline const char *const InvalidIntegerValue = "'%1' nie jest poprawną liczbą całkowitą dla pola '%2'";
inline const char *const InvalidFloatValue = "'%1' nie jest poprawną liczbą dla pola '%2'";
inline const char *const InvalidBoolValue = "'%1' nie jest poprawną wartością logiczną dla pola '%2'";
inline const char *const InvalidDateValue = "'%1' nie jest poprawną datą ani godziną dla pola '%2'";
inline const char *const FieldRangeError = "%1 nie jest poprawną wartością dla pola '%2'. Dozwolony zakres: od %3 do %4";
inline const char *const FieldSizeTooLarge = "Field '%1' of type %2 is too large for a record (%3 bytes)";
inline const char *const InvalidFieldSize = "Field '%1' has an invalid size (%2)";
inline const char *const RecordTooLarge = "The record of %1 bytes exceeds the limit of %2 bytes";
inline const char *const CircularDataLink = "Circular datalinks are not allowed";
inline const char *const NotBidirectional = "Operation not allowed on a unidirectional dataset";
inline const char *const ParameterNotFound = "Parameter '%1' not found";
inline const char *const LookupInfoIncomplete = "Lookup field '%1' needs a lookup dataset, key fields, lookup key fields of the same count and a result field";
inline const char *const CircularLookup = "Lookup field '%1' cannot look up its own dataset";
inline const char *const NotAllowedInDBCtrlGrid = "Operation not allowed in a DBCtrlGrid";
inline const char *const CharacterNotInCodePage = "Field '%1': the text holds characters that code page 1250 cannot store";
} // namespace DBText

// Exact decimal value (the platform's 34-byte BCD): up to 64 digits, Scale of
// them after the decimal point. Digits are packed two per byte, high nibble first.
struct TBcd {
  uint8_t Precision = 0;     // number of digits, 1..64 (0: zero)
  uint8_t SignScale = 0;     // bit 7: negative; bits 0..5: digits after the point
  uint8_t Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34);

// Parses "[-]digits[.digits]" (a '.' or ',' decimal point, no exponent). False for
// anything else or more than 64 digits.
bool TryStrToBcd(const char *Text, int Len, TBcd &Value);
bool TryStrToBcd(const QString &Text, TBcd &Value);
// The exact text with '.' as decimal point and all stored fraction digits ("-12.50").
QByteArray BcdToBytes(const TBcd &Value);
// The same with the given decimal separator.
QString BcdToStr(const TBcd &Value, QChar DecimalSeparator = QLatin1Char('.'));
double BcdToDouble(const TBcd &Value);
// Compares the exact values (-0 equals 0; trailing fraction zeros do not count): <0, 0, >0.
int CompareBcd(const TBcd &A, const TBcd &B);
// At most 15 significant digits (the double's precision), no trailing zeros.
TBcd DoubleToBcd(double Value);
