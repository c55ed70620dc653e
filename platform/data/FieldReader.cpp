/*
 * Reads the values of one field over many records, with the choice of decoding made once. Bind, or
 * BindColumn for a bare offset, settles what the value means (FKind) and how its bytes lie
 * (FDecode). ReadAsked then sets FNull and leaves FValue at the raw bytes, or a converted text in
 * FSlowText, and the accessors decode from there. Conversions without a direct decoder go back to
 * the field object.
 */
#include "platform/data/FieldReader.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

#include <charconv>
#include <climits>
#include <cmath>

QString TTextView::ToString() const {
  switch (Encoding) {
  case TTextViewEncoding::Ansi: return AnsiToWide(Data, qsizetype(Bytes));
  // Bytes counts bytes, so 6 of them make 3 UTF-16 units. The constructor copies them, and the
  // string outlives the view.
  case TTextViewEncoding::Utf16: return QString(reinterpret_cast<const QChar *>(Data), qsizetype(Bytes / 2));
  case TTextViewEncoding::Utf8: return QString::fromUtf8(Data, qsizetype(Bytes));
  }
  return QString();
}

namespace {

// A decimal text as a double: the value TBcd gives for up to 64 digits, else 0
// (a BCD field cannot hold more).
double DecimalTextToDouble(const char *Text, size_t Length) {
  double Value = 0;
  // Length counts the sign and point too, so a longer text may still hold no more than 64 digits.
  // The BCD parser only decides whether it counts; the result comes from from_chars.
  if (Length > 64) {
    TBcd Bcd;
    if (!TryStrToBcd(Text, int(Length), Bcd))
      return 0;
  }
  if (std::from_chars(Text, Text + Length, Value).ec != std::errc())
    return 0;
  return Value;
}

bool ExactDouble(double D, int32_t &Value) {
  // The range is tested before the cast, as converting an out-of-range double is undefined. 3.0
  // passes; 3.5, NaN and 2147483648.0 do not.
  if (!std::isfinite(D) || D != std::trunc(D) || D < INT_MIN || D > INT_MAX)
    return false;
  Value = int32_t(D);
  return true;
}

} // namespace

void TFieldReader::Bind(TField *Field) {
  FField = Field;
  FDataSet = Field->DataSet();
  FType = Field->DataType();
  FSize = Field->Size();
  FNull = true;
  FRecord = nullptr;
  FSync = nullptr;
  FAccess = FDataSet ? FDataSet->FieldAccess(Field) : TFieldAccess();
  // Gives the decoding for the field type's native layout, which the steps below may replace.
  SetDecode();
  if (FField->IsBlob() || FField->DataSize() <= 0) {
    FKind = TValueKind::Other;
    FDecode = TDecode::Slow;
  }
  if (FKind == TValueKind::Other) {
    // Drops whatever access the data set offered, since a value of this kind is read through the
    // field's own conversions.
    FAccess.Form = TFieldAccess::AskDataSet;
    return;
  }
  // A row slot stores the value in its own form, so the slot picks the decoding and only FKind
  // stays from the field type. An ftDate field in SlotDays changes from Days32 to Days64.
  if (FAccess.Form == TFieldAccess::RowSlot) {
    switch (FAccess.Slot) {
    case TFieldAccess::SlotInt64: FDecode = TDecode::Int64; break;
    case TFieldAccess::SlotDouble:
    case TFieldAccess::SlotDateTime: FDecode = TDecode::Double; break;
    case TFieldAccess::SlotDays: FDecode = TDecode::Days64; break;
    case TFieldAccess::SlotMs: FDecode = TDecode::Ms64; break;
    case TFieldAccess::SlotAnsi: FDecode = TDecode::Ansi32; break;
    case TFieldAccess::SlotUtf8: FDecode = TDecode::Utf832; break;
    case TFieldAccess::SlotDecimal: FDecode = TDecode::DecimalText; break;
    case TFieldAccess::SlotBinary: FDecode = TDecode::Binary32; break;
    }
  } else if (FAccess.Form == TFieldAccess::AskDataSet) {
    const int Bytes = FField->DataSize();
    // FLarge is filled only when the value does not fit FSmall; ReadAsked picks the buffer by
    // whether FLarge is empty.
    FLarge.resize(Bytes > int(sizeof FSmall) ? Bytes : 0);
  }
}

bool TFieldReader::BindColumn(TFieldType Type, int Offset) {
  *this = TFieldReader();
  FType = Type;
  SetDecode();
  // There is no field to fall back on here, so only numeric and temporal kinds are accepted. A
  // refused type leaves the reader as if newly made.
  if (FKind != TValueKind::Integer && FKind != TValueKind::Float && FKind != TValueKind::Decimal && !IsTemporal()) {
    *this = TFieldReader();
    return false;
  }
  FAccess.Form = TFieldAccess::Native;
  FAccess.Offset = Offset;
  return true;
}

// Types of different kinds may share a decoding: ftFloat and ftDateTime are both read as doubles,
// and ftBoolean is read as a 16-bit integer.
void TFieldReader::SetDecode() {
  switch (FType) {
  case ftSmallint:
  case ftBoolean: FKind = TValueKind::Integer; FDecode = TDecode::Int16; break;
  case ftWord: FKind = TValueKind::Integer; FDecode = TDecode::Word16; break;
  case ftInteger:
  case ftAutoInc: FKind = TValueKind::Integer; FDecode = TDecode::Int32; break;
  case ftLargeint: FKind = TValueKind::Integer; FDecode = TDecode::Int64; break;
  case ftFloat:
  case ftCurrency: FKind = TValueKind::Float; FDecode = TDecode::Double; break;
  case ftBCD:
  case ftFMTBcd: FKind = TValueKind::Decimal; FDecode = TDecode::Bcd; break;
  case ftDate: FKind = TValueKind::Date; FDecode = TDecode::Days32; break;
  case ftTime: FKind = TValueKind::Time; FDecode = TDecode::Ms64; break;
  case ftDateTime:
  case ftTimeStamp: FKind = TValueKind::DateTime; FDecode = TDecode::Double; break;
  case ftString:
  case ftFixedChar: FKind = TValueKind::Text; FDecode = TDecode::AnsiZ; break;
  case ftWideString: FKind = TValueKind::Text; FDecode = TDecode::Wide16; break;
  case ftBytes: FKind = TValueKind::Bytes; FDecode = TDecode::FixedBytes; break;
  case ftVarBytes: FKind = TValueKind::Bytes; FDecode = TDecode::VarBytes16; break;
  default: FKind = TValueKind::Other; FDecode = TDecode::Slow; break;
  }
}

bool TFieldReader::ReadSlow() {
  FNull = Field()->IsNull();
  // The text is kept in the reader so that Text can point into it afterwards.
  FSlowText = FNull ? QString() : Field()->AsWideString();
  return !FNull;
}

bool TFieldReader::ReadAsked() {
  if (FDecode == TDecode::Slow)
    return ReadSlow();
  // The buffer is found anew: a reader may have moved since it was bound.
  uint8_t *Buffer = FLarge.isEmpty() ? FSmall : reinterpret_cast<uint8_t *>(FLarge.data());
  FNull = !Field()->GetData(Buffer);
  FValue = Buffer;
  return !FNull;
}

int64_t TFieldReader::AsInt64Slow() const { return Field()->AsLargeInt(); }

double TFieldReader::AsDoubleSlow() const {
  switch (FDecode) {
  case TDecode::Bcd: {
    TBcd V;
    // Copied out, as the byte pointer carries no promise of the alignment TBcd needs.
    std::memcpy(&V, FValue, sizeof V);
    return BcdToDouble(V);
  }
  case TDecode::DecimalText: {
    const TTextView T = Text();
    return DecimalTextToDouble(T.Data, T.Bytes);
  }
  default: return Field()->AsFloat();
  }
}

bool TFieldReader::ExactInt32Slow(int32_t &Value) const {
  // A date is refused even when its number is whole.
  if (FNull || IsTemporal())
    return false;
  switch (FKind) {
  case TValueKind::Integer: return ExactInt32(Value);
  case TValueKind::Float:
  case TValueKind::Decimal: return ExactDouble(AsDouble(), Value);
  case TValueKind::Text:
  case TValueKind::Other: {
    // A text that is no number is no integer either: the caller names the value, the
    // field and the dimension, where the field's conversion spoke of a floating point
    // value. An empty text reads as 0, as the field converts it.
    const QString S = Field()->AsString();
    double D = 0;
    return (S.isEmpty() || TryStrToFloat(S, D)) && ExactDouble(D, Value);
  }
  default: return ExactDouble(Field()->AsFloat(), Value);
  }
}

// The view points into the value's buffer or FSlowText and copies nothing, so it should be used
// before the next read.
TTextView TFieldReader::Text() const {
  TTextView T;
  if (FNull)
    return T;
  const char *P = reinterpret_cast<const char *>(FValue);
  switch (FDecode) {
  case TDecode::AnsiZ:
    T.Data = P;
    T.Bytes = AnsiFieldText::Length(P, FSize);
    break;
  case TDecode::Wide16: {
    const uint16_t Len = Get<uint16_t>();
    T.Data = P + 2;
    // The length word counts bytes. It is capped at two bytes per character and rounded down to
    // even: with FSize 10, a length of 25 gives 20 and a length of 7 gives 6.
    T.Bytes = std::min<size_t>(Len, size_t(FSize) * 2) & ~size_t(1);
    T.Encoding = TTextViewEncoding::Utf16;
    break;
  }
  case TDecode::FixedBytes:
    T.Data = P;
    T.Bytes = size_t(FSize);
    break;
  case TDecode::VarBytes16:
    T.Data = P + 2;
    // The length word is not part of the value, and a length above FSize is cut to FSize.
    T.Bytes = std::min<size_t>(Get<uint16_t>(), size_t(FSize));
    break;
  case TDecode::Ansi32:
  case TDecode::Utf832:
  case TDecode::DecimalText:
  case TDecode::Binary32: {
    // The slot holds a pointer to a block of four length bytes followed by the data. Both are
    // fetched with memcpy, so neither has to be aligned.
    const uint8_t *At;
    std::memcpy(&At, FValue, sizeof At);
    uint32_t Len;
    std::memcpy(&Len, At, 4);
    T.Data = reinterpret_cast<const char *>(At + 4);
    T.Bytes = Len;
    if (FDecode == TDecode::Utf832)
      T.Encoding = TTextViewEncoding::Utf8;
    break;
  }
  case TDecode::Slow:
    T.Data = reinterpret_cast<const char *>(FSlowText.utf16());
    T.Bytes = size_t(FSlowText.size()) * 2;
    T.Encoding = TTextViewEncoding::Utf16;
    break;
  default:
    break;
  }
  return T;
}

QString TFieldReader::AsString() const {
  if (FNull)
    return QString();
  if (FKind == TValueKind::Text)
    return Text().ToString();
  if (FDecode == TDecode::Slow)
    return FSlowText;
  // Numbers, dates and bytes are formatted by the field itself, which a reader from BindColumn
  // does not have.
  return Field()->AsWideString();
}

std::string_view TFieldReader::KeySlow() const {
  // Without a fixed key the stored bytes serve as they are. Otherwise the value is brought to one
  // eight-byte form in FKeyWord, which the next such call overwrites.
  if (!FixedKey()) {
    const TTextView T = Text();
    return {T.Data, T.Bytes};
  }
  switch (FKind) {
  case TValueKind::Date:
  case TValueKind::Time: {
    // Widened so that a day number of 5 gives the same key from Days32 as from Days64.
    const int64_t V = FDecode == TDecode::Days32 ? int64_t(Get<int32_t>()) : Get<int64_t>();
    std::memcpy(&FKeyWord, &V, 8);
    break;
  }
  default: {
    // A BCD and a decimal text that both hold 2.5 meet here as the same double, and so as the same
    // key.
    const double V = AsDouble();
    std::memcpy(&FKeyWord, &V, 8);
    break;
  }
  }
  return {reinterpret_cast<const char *>(&FKeyWord), 8};
}
