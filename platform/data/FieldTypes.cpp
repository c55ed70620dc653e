// The typed field classes: native forms and their conversions.

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/WideText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A user meets it when typing or pasting: Polish, as the other typed-value messages.
const char *const STextTooLong = "Za długi tekst dla pola '%1' (długość: %2, dozwolona: %3)";
// The text is plain ASCII, so it is read with fromLatin1. The Polish messages hold UTF-8 bytes and
// have to go through fromUtf8, or their accented letters would come out wrong.
const char *const SBytesTooLong = "Field '%1': the value of %2 bytes is longer than the %3 the field holds";
const char *const SNotListed = "'%1' nie jest dozwoloną wartością pola '%2'. Dozwolone wartości: %3";
const char *const SNotInSet =
    "'%1' nie jest dozwoloną wartością pola '%2'. Dozwolone są wartości z listy, oddzielone przecinkiem: %3";
const char *const SLoneSurrogate =
    "Field '%1': the text holds half of a character (the lone surrogate U+%2 at position %3), which no table can store";

// A wide text must be whole characters: a lone surrogate would reach the server as
// U+FFFD, or be refused there, long after it was typed.
void CheckWholeCharacters(const TField *Field, const QString &Value) {
  // LoneSurrogateAt gives a zero-based index, negative when there is none. The message shows it
  // one-based, with the code unit in upper-case hex, such as D83D.
  const qsizetype At = LoneSurrogateAt(Value);
  if (At >= 0)
    DatabaseError(QString::fromLatin1(SLoneSurrogate)
                      .arg(Field->DisplayName())
                      .arg(QString::number(Value[At].unicode(), 16).toUpper())
                      .arg(At + 1));
}

// The listed spelling of Item, or an empty text when the list does not hold it.
QString ListedItem(const TFieldValueList &List, const QString &Item) {
  // The exact spelling is looked for in the whole list before case is ignored. With both 'a' and
  // 'A' listed, 'A' must find itself and not the earlier 'a'.
  for (const QString &V : List.Values)
    if (V == Item)
      return V;
  if (List.CaseInsensitive)
    for (const QString &V : List.Values)
      if (V.compare(Item, Qt::CaseInsensitive) == 0)
        return V;
  // The empty result stands for "not found", so the callers test an empty Item on their own.
  return QString();
}

// Text as a column with a value list stores it (the list's spelling; a set's items
// once each, in the list's order); False for Null (an empty text of a nullable column
// that does not list it). A text the list does not hold is refused naming the field.
bool ListedText(TField *Field, QString &Text) {
  // The check is for stored columns of a field attached to a data set. For other kinds of field
  // the text passes unchanged.
  if (Field->FieldKind() != fkData || !Field->DataSet())
    return true;
  const TFieldValueList *List = Field->DataSet()->FieldValueList(Field);
  if (!List || List->Values.isEmpty())
    return true;
  const QString Shown = QLatin1Char('\'') + List->Values.join(QStringLiteral("', '")) + QLatin1Char('\'');
  // A single-choice column comes first: an exact match is kept, an empty text becomes Null if the
  // column allows it, and a match in another case is replaced by the listed spelling. Whatever is
  // left, including an empty text of a column that is not nullable, reaches the error.
  if (!List->Set) {
    if (List->Values.contains(Text)) // also an empty text the list holds
      return true;
    if (Text.isEmpty()) {
      if (List->Nullable)
        return false;
    } else if (const QString Item = ListedItem(*List, Text); !Item.isEmpty()) {
      Text = Item;
      return true;
    }
    // The form of arg() with several texts fills all the places in one pass, so a "%1" typed by
    // the user is shown as typed and not replaced in its turn.
    DatabaseError(QString::fromUtf8(SNotListed).arg(Text, Field->DisplayName(), Shown));
  }
  // An empty set is a value of its own: it is stored as an empty text, not as Null.
  if (Text.isEmpty()) // the empty set
    return true;
  // One flag for each listed value removes duplicates and restores the list's order. With the list
  // a, b, c the text "c,a,c" sets flags 0 and 2 and comes out as "a,c".
  std::vector<bool> Chosen(size_t(List->Values.size()), false);
  // The parts are not trimmed, so in "a, b" the second item is " b" with its blank. Empty parts
  // are kept by split and refused below, as in "a,,b" or after a trailing comma.
  for (const QString &Part : Text.split(QLatin1Char(','))) {
    const qsizetype At = List->Values.indexOf(ListedItem(*List, Part));
    if (Part.isEmpty() || At < 0)
      DatabaseError(QString::fromUtf8(SNotInSet).arg(Text, Field->DisplayName(), Shown));
    // The index is valid here because DatabaseError throws; with a negative At the line must not
    // be reached.
    Chosen[size_t(At)] = true;
  }
  QStringList Items;
  for (size_t I = 0; I < Chosen.size(); ++I)
    if (Chosen[I])
      Items << List->Values[qsizetype(I)];
  Text = Items.join(QLatin1Char(','));
  return true;
}

// A time beyond one day or below zero is a duration: "[-]h:mm:ss" with every hour.
QString DurationText(TDateTime Value) {
  // The value is rounded to whole milliseconds before it is cut to seconds, so a duration that a
  // double holds a hair too low does not lose a second. For 1.0625 days: 91,800,000 ms, 91,800 s,
  // shown as 25:30:00. The sign is taken from Value and written apart.
  const int64_t Total = std::llround(std::fabs(Value) * MSecsPerDay) / 1000;
  const QChar Sep = FormatSettings().TimeSeparator;
  return QStringLiteral("%1%2%3%4%5%6")
      .arg(Value < 0 ? QStringLiteral("-") : QString())
      .arg(Total / 3600)
      .arg(Sep)
      .arg(Total / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(Sep)
      .arg(Total % 60, 2, 10, QLatin1Char('0'));
}

// The code page's characters, read once from the runtime's conversion, so a
// text can be converted into a string that already has room for it.
struct TAnsiTable {
  // Indexed by the byte as an unsigned number, 0 to 255.
  char16_t Chars[256];
  TAnsiTable() {
    char Bytes[256];
    for (int I = 0; I < 256; ++I)
      Bytes[I] = char(I);
    // All 256 bytes are converted in one call and matched by position, which relies on the code
    // page giving one character for one byte.
    const QString Text = AnsiToWide(Bytes, 256);
    for (int I = 0; I < 256; ++I)
      Chars[I] = Text[I].unicode();
  }
};

// The code page's bytes of Chars.
TFieldChars FieldChars(const QString &Chars) {
  // A character the code page does not have gives a negative byte and is left out of the set.
  TFieldChars Set;
  for (QChar C : Chars)
    if (const int Byte = WideCharToAnsi(C.unicode()); Byte >= 0)
      Set.set(size_t(Byte));
  return Set;
}

// Signs and digits; with Fraction also the decimal separator (and the exponent
// letters with Exponent).
TFieldChars NumberChars(bool Fraction, bool Exponent) {
  // The decimal separator comes from the format settings at the moment of the call, which for the
  // field classes is their construction.
  QString Chars = QStringLiteral("+-0123456789");
  if (Fraction)
    Chars += FormatSettings().DecimalSeparator;
  if (Exponent)
    Chars += QStringLiteral("Ee");
  return FieldChars(Chars);
}

// Value with exactly Scale fraction digits, more of them rounded half away from zero (as
// the server stores a DECIMAL(Precision, Scale)); False when more integer digits remain
// than Precision - Scale.
bool FitBcd(const TBcd &Value, int Precision, int Scale, TBcd &Fitted) {
  // The rounding is done on decimal digits as text, so no binary fraction can shift a half. The
  // sign is taken off first and put back at the end; rounding the magnitude up is what makes a
  // half go away from zero for negative values too.
  QByteArray Text = BcdToBytes(Value);
  const bool Negative = Text.startsWith('-');
  if (Negative)
    Text.remove(0, 1);
  const qsizetype Point = Text.indexOf('.');
  QByteArray Fraction = Point < 0 ? QByteArray() : Text.mid(Point + 1);
  QByteArray Digits = Point < 0 ? Text : Text.left(Point);
  // The first dropped digit decides alone: 1.2349 at scale 2 sees the '4' and stays 1.23, while
  // 1.235 becomes 1.24.
  const bool Up = Fraction.size() > Scale && Fraction[Scale] >= '5';
  // A short fraction is filled with zeros, "5" becoming "50" at scale 2, so that from here on the
  // last Scale digits of Digits are the fraction.
  Fraction = Fraction.left(Scale).leftJustified(Scale, '0');
  Digits += Fraction;
  if (Up) {
    // The carry runs left through the nines and may add a digit. For 9.995 at scale 2 the digits
    // 999 become 000, then 1000, which is 10.00; with precision 3 that leaves two integer digits
    // where one is allowed, and the value is refused. This is why the digits are counted after
    // rounding.
    qsizetype I = Digits.size() - 1;
    for (; I >= 0 && Digits[I] == '9'; --I)
      Digits[I] = '0';
    if (I < 0)
      Digits.prepend('1');
    else
      ++Digits[I];
  }
  qsizetype IntDigits = Digits.size() - Scale;
  // Leading zeros must not count against the precision; one integer digit is kept so that the text
  // still has something before the point.
  while (IntDigits > 1 && Digits[0] == '0') {
    Digits.remove(0, 1);
    --IntDigits;
  }
  // A lone zero before the point takes no place in the column: 0.25 fits a precision of 2 with
  // scale 2, although IntDigits is 1 and Precision - Scale is 0.
  const bool Zero = IntDigits == 1 && Digits[0] == '0';
  if (IntDigits > Precision - Scale && !Zero)
    return false;
  QByteArray Out = Negative ? QByteArray("-") : QByteArray();
  Out += Digits.left(IntDigits);
  if (Scale > 0)
    Out += '.' + Digits.mid(IntDigits);
  // The text is built with '.' whatever the user's decimal separator is. A text the conversion
  // refuses gives False as well, so Fitted is to be used after True.
  return TryStrToBcd(Out.constData(), int(Out.size()), Fitted);
}

// Converts through the table, which is built on the first call and shared by later ones; the
// language makes that initialisation happen once even with several threads. Text is resized and
// overwritten in place, so a caller that passes the same string again can reuse its memory.
void AnsiInto(const char *Data, int Len, QString &Text) {
  static const TAnsiTable Table;
  Text.resize(Len);
  QChar *Out = Text.data();
  for (int I = 0; I < Len; ++I)
    Out[I] = QChar(Table.Chars[static_cast<unsigned char>(Data[I])]);
}

} // namespace

// ---------------------------------------------------------------------------
// Strings

TStringField::TStringField(TComponent *AOwner) : TField(AOwner) {
  // The type and a size of 20 are starting values, in force until the owner of the field sets
  // others.
  SetDataType(ftString);
  TField::SetSize(20);
}

// The result tells Null (False) from an empty text (True), which GetAsString cannot do because it
// returns an empty string for both. The size passed to Length bounds the search for the end of the
// text to the field's own bytes.
bool TStringField::GetValue(QString &Text) const {
  TFieldBuffer B(DataSize());
  if (!GetData(B.Data())) {
    Text.clear();
    return false;
  }
  const char *P = B.As<char>();
  AnsiInto(P, int(AnsiFieldText::Length(P, Size())), Text);
  return true;
}

QString TStringField::GetAsString() const {
  QString S;
  GetValue(S);
  return S;
}

// The steps depend on their order: the value list may change the spelling or turn the text into
// Null, then the result is converted to the code page, and the length is checked on the converted
// bytes because those are what the buffer holds.
void TStringField::SetAsStringValue(const QString &Value) {
  QString Text = Value;
  if (!ListedText(this, Text)) {
    Clear();
    return;
  }
  bool Ok = true;
  // Ok turns false when a character has no place in the code page; the text is then refused, since
  // a substitute character would be stored without notice.
  QByteArray Bytes = WideToAnsi(Text, &Ok);
  if (!Ok)
    DatabaseError(QString::fromLatin1(DBText::CharacterNotInCodePage).arg(DisplayName()));
  // A text cut to the field's size would be stored as if whole: refused instead.
  if (Bytes.size() > Size())
    DatabaseError(QString::fromUtf8(STextTooLong).arg(DisplayName()).arg(Value.size()).arg(Size()));
  TFieldBuffer B(DataSize());
  AnsiFieldText::Write(B.As<char>(), Size(), Bytes.constData(), size_t(Bytes.size()));
  SetData(B.Data());
}

// Null and an empty text read as 0; any other text must be a whole number, or the error names the
// field. GetAsLargeInt and GetAsFloat follow the same rule with their own parsers.
int TStringField::GetAsInteger() const {
  const QString S = GetAsString();
  int V = 0;
  if (!S.isEmpty() && !TryStrToInt(S, V))
    DatabaseError(QString::fromUtf8(DBText::InvalidIntegerValue).arg(S, DisplayName()));
  return V;
}

int64_t TStringField::GetAsLargeInt() const {
  const QString S = GetAsString();
  int64_t V = 0;
  if (!S.isEmpty() && !TryStrToInt64(S, V))
    DatabaseError(QString::fromUtf8(DBText::InvalidIntegerValue).arg(S, DisplayName()));
  return V;
}

// The typed setters turn the value into text and go through SetAsString, so the value list, code
// page and length checks apply to them too.
void TStringField::SetAsIntegerValue(int Value) { SetAsString(IntToStr(Value)); }

double TStringField::GetAsFloat() const {
  const QString S = GetAsString();
  double V = 0;
  if (!S.isEmpty() && !TryStrToFloat(S, V))
    DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(S, DisplayName()));
  return V;
}

void TStringField::SetAsFloatValue(double Value) { SetAsString(FloatToStr(Value)); }

// Null and an empty text read as 0, which as a date-time is 1899-12-30.
TDateTime TStringField::GetAsDateTime() const {
  const QString S = GetAsString();
  return S.isEmpty() ? 0 : StrToDateTime(S);
}

void TStringField::SetAsDateTimeValue(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }

// The first letter decides, in either case: 'T' or 'Y' is true, and any other text, as well as
// Null, is false. The "T" and "F" written by SetAsBooleanValue read back by this rule.
bool TStringField::GetAsBoolean() const {
  const QString S = GetAsString();
  if (S.isEmpty())
    return false;
  const QChar C = S[0].toUpper();
  return C == QLatin1Char('T') || C == QLatin1Char('Y');
}

void TStringField::SetAsBooleanValue(bool Value) { SetAsString(Value ? QStringLiteral("T") : QStringLiteral("F")); }

// GetValue is used in place of GetAsString so that Null stays Null and an empty text stays a text.
Variant TStringField::GetAsVariant() const {
  QString S;
  if (!GetValue(S))
    return Variant::Null();
  return Variant(std::move(S));
}

void TStringField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetAsString(Value.AsString());
}

// The number, date and boolean conversions are inherited from TStringField, which does them
// through the text; what changes here is the stored form and the checks on it.
TWideStringField::TWideStringField(TComponent *AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

// The native form is a 16-bit length in bytes followed by the UTF-16 units. TFieldReader reads the
// same buffers without this class, so a change of the form concerns both.
bool TWideStringField::GetValue(QString &Text) const {
  TFieldBuffer B(DataSize());
  if (!GetData(B.Data())) {
    Text.clear();
    return false;
  }
  uint16_t Bytes;
  memcpy(&Bytes, B.Data(), 2);
  // The prefix counts bytes, so it is halved, and it is limited to Size so that a larger prefix
  // cannot make the copy run past the field.
  const int Chars = std::min<int>(Bytes / 2, Size());
  Text.resize(Chars);
  memcpy(Text.data(), B.As<uint8_t>() + 2, size_t(Chars) * 2);
  return true;
}

QString TWideStringField::GetAsString() const {
  QString S;
  GetValue(S);
  return S;
}

void TWideStringField::SetAsStringValue(const QString &Text) {
  QString Value = Text;
  if (!ListedText(this, Value)) {
    Clear();
    return;
  }
  // The check comes after the value list because the listed spelling is what will be stored.
  CheckWholeCharacters(this, Value);
  // Size counts UTF-16 units here, so a character outside the basic plane, such as an emoji, takes
  // two.
  if (Value.size() > Size())
    DatabaseError(QString::fromUtf8(STextTooLong).arg(DisplayName()).arg(Value.size()).arg(Size()));
  const int Chars = int(Value.size());
  TFieldBuffer B(DataSize());
  // The whole buffer is zeroed first, so the bytes behind a short text are defined and equal texts
  // give equal buffers. For "abc" the prefix is 6, followed by six bytes of text.
  memset(B.Data(), 0, size_t(DataSize()));
  const uint16_t Bytes = uint16_t(Chars * 2);
  memcpy(B.Data(), &Bytes, 2);
  memcpy(B.As<uint8_t>() + 2, Value.constData(), size_t(Chars) * 2);
  SetData(B.Data());
}

Variant TWideStringField::GetAsVariant() const {
  QString S;
  if (!GetValue(S))
    return Variant::Null();
  return Variant(std::move(S));
}

// ---------------------------------------------------------------------------
// Numbers

// The edit text is the edit format's, else the value whole: a display format's grouping,
// rounding and words are no text the field reads back, and an editor opened on it would
// refuse the very text it was given.
const QString &TNumericField::TextMask(bool DisplayText) const { return DisplayText ? FDisplayFormat : FEditFormat; }

QString TNumericField::FormatText(double Value, bool DisplayText) const {
  const QString &Mask = TextMask(DisplayText);
  return Mask.isEmpty() ? FloatToStr(Value) : FormatFloat(Mask, Value);
}

// Digits and signs are what a whole number needs. The float and BCD constructors run after this
// one and replace the set with a wider one.
TNumericField::TNumericField(TComponent *AOwner) : TField(AOwner) {
  SetAlignment(taRightJustify);
  SetValidChars(NumberChars(false, false));
}

TIntegerField::TIntegerField(TComponent *AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// The class serves all integer types and chooses by DataType, so the width here must agree with
// the cases in GetValue and SetAsLargeIntValue. Types without a case of their own, such as
// ftInteger and ftAutoInc, use 4 bytes.
int TIntegerField::DataSize() const {
  switch (DataType()) {
  case ftSmallint:
  case ftWord:
    return 2;
  case ftLargeint:
    return 8;
  default:
    return 4;
  }
}

// Value is set to 0 for Null, which lets GetAsInteger and GetAsLargeInt ignore the result.
bool TIntegerField::GetValue(int64_t &Value) const {
  // Eight bytes hold the widest form; a narrower value fills just the front of them. It is copied
  // into a variable of its own type to get the sign right: the bytes FE FF are -2 as a smallint
  // and 65534 as a word.
  int64_t Raw = 0;
  if (!GetData(&Raw)) {
    Value = 0;
    return false;
  }
  switch (DataType()) {
  case ftSmallint: {
    int16_t V;
    memcpy(&V, &Raw, 2);
    Value = V;
    break;
  }
  case ftWord: {
    uint16_t V;
    memcpy(&V, &Raw, 2);
    Value = V;
    break;
  }
  case ftLargeint:
    Value = Raw;
    break;
  default: {
    int32_t V;
    memcpy(&V, &Raw, 4);
    Value = V;
    break;
  }
  }
  return true;
}

QString TIntegerField::GetAsString() const {
  int64_t V;
  return GetValue(V) ? IntToStr(V) : QString();
}

// The text is parsed as 64-bit whatever the column's width, and the width is checked by
// SetAsLargeInt. A number too large for a smallint thus gets the range message and not "invalid
// integer".
void TIntegerField::SetAsStringValue(const QString &Value) {
  if (SetEmptyAsNull(Value))
    return;
  int64_t V;
  if (!TryStrToInt64(Value.trimmed(), V))
    DatabaseError(QString::fromUtf8(DBText::InvalidIntegerValue).arg(Value, DisplayName()));
  SetAsLargeInt(V);
}

int TIntegerField::GetAsInteger() const {
  int64_t V;
  GetValue(V);
  return int(V);
}

void TIntegerField::SetAsIntegerValue(int Value) { SetAsLargeIntValue(Value); }

int64_t TIntegerField::GetAsLargeInt() const {
  int64_t V;
  GetValue(V);
  return V;
}

// The other integer setters end here, so this is the one place where the range is checked and the
// native form written.
void TIntegerField::SetAsLargeIntValue(int64_t Value) {
  int64_t Lo = INT32_MIN, Hi = INT32_MAX;
  switch (DataType()) {
  case ftSmallint:
    Lo = INT16_MIN, Hi = INT16_MAX;
    break;
  case ftWord:
    Lo = 0, Hi = UINT16_MAX;
    break;
  case ftLargeint:
    Lo = INT64_MIN, Hi = INT64_MAX;
    break;
  default:
    break;
  }
  // Both limits at 0 mean that none is set; as soon as one differs, both apply. They can narrow
  // the type's own range but not widen it: a smallint with limits 0 and 100000 accepts 0 to 32767.
  if (FMinValue != 0 || FMaxValue != 0) {
    Lo = std::max(Lo, FMinValue);
    Hi = std::min(Hi, FMaxValue);
  }
  // This has to come before the narrowing casts below: 70000 cast to a smallint would be stored as
  // 4464.
  if (Value < Lo || Value > Hi)
    RangeError(double(Value), double(Lo), double(Hi));
  // The value is placed at the front of the zeroed word, where GetValue expects it, in the width
  // DataSize gives.
  int64_t Raw = 0;
  switch (DataType()) {
  case ftSmallint: {
    const int16_t V = int16_t(Value);
    memcpy(&Raw, &V, 2);
    break;
  }
  case ftWord: {
    const uint16_t V = uint16_t(Value);
    memcpy(&Raw, &V, 2);
    break;
  }
  case ftLargeint:
    Raw = Value;
    break;
  default: {
    const int32_t V = int32_t(Value);
    memcpy(&Raw, &V, 4);
    break;
  }
  }
  SetData(&Raw);
}

double TIntegerField::GetAsFloat() const { return double(GetAsLargeInt()); }

void TIntegerField::SetAsFloatValue(double Value) { SetAsLargeInt(Round(Value)); }

bool TIntegerField::GetAsBoolean() const { return GetAsLargeInt() != 0; }

void TIntegerField::SetAsBooleanValue(bool Value) { SetAsLargeInt(Value ? 1 : 0); }

Variant TIntegerField::GetAsVariant() const {
  int64_t V;
  if (!GetValue(V))
    return Variant::Null();
  // A large integer keeps its 64 bits in the variant; the other types, word included, fit an int.
  if (DataType() == ftLargeint)
    return Variant(static_cast<long long>(V));
  return Variant(int(V));
}

void TIntegerField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetAsLargeInt(Value.AsInt64());
}

void TIntegerField::GetText(QString &Text, bool DisplayText) const {
  int64_t V;
  if (!GetValue(V)) {
    Text.clear();
    return;
  }
  const QString &Mask = TextMask(DisplayText);
  // Without a mask the integer is written directly; a detour through a double would change digits
  // beyond 2^53.
  Text = Mask.isEmpty() ? IntToStr(V) : FormatFloat(Mask, double(V));
}

// The TIntegerField constructor has already set ftInteger. The type set here replaces it and with
// it selects the width, the range and the native form in the base class.
TSmallintField::TSmallintField(TComponent *AOwner) : TIntegerField(AOwner) { SetDataType(ftSmallint); }
TWordField::TWordField(TComponent *AOwner) : TIntegerField(AOwner) { SetDataType(ftWord); }
TAutoIncField::TAutoIncField(TComponent *AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }
TLargeintField::TLargeintField(TComponent *AOwner) : TIntegerField(AOwner) { SetDataType(ftLargeint); }

// The exponent letters are allowed because a float may be typed as 1.5E3.
TFloatField::TFloatField(TComponent *AOwner) : TNumericField(AOwner) {
  SetDataType(ftFloat);
  SetValidChars(NumberChars(true, true));
}

// Value is 0 after Null, so GetAsFloat can return it without looking at the result.
bool TFloatField::GetValue(double &Value) const {
  if (!GetData(&Value)) {
    Value = 0;
    return false;
  }
  return true;
}

QString TFloatField::GetAsString() const {
  double V;
  return GetValue(V) ? FloatToStr(V) : QString();
}

void TFloatField::SetAsStringValue(const QString &Value) {
  if (SetEmptyAsNull(Value))
    return;
  double V;
  if (!TryStrToFloat(Value, V))
    DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(Value, DisplayName()));
  SetAsFloat(V);
}

int TFloatField::GetAsInteger() const { return int(GetAsLargeInt()); }

int64_t TFloatField::GetAsLargeInt() const {
  double V;
  return GetValue(V) ? Round(V) : 0;
}

double TFloatField::GetAsFloat() const {
  double V;
  GetValue(V);
  return V;
}

// As with the integers, two zero limits mean no limit, and one limit that differs from zero puts
// both in force.
void TFloatField::SetAsFloatValue(double Value) {
  if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
    RangeError(Value, FMinValue, FMaxValue);
  SetData(&Value);
}

Variant TFloatField::GetAsVariant() const {
  double V;
  if (!GetValue(V))
    return Variant::Null();
  // The currency type is tried first for a currency column. A value it cannot take is passed on as
  // a double, not refused.
  if (DataType() == ftCurrency) {
    ::Currency C;
    if (::Currency::TryFromDouble(V, C))
      return Variant(C);
  }
  return Variant(V);
}

void TFloatField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetAsFloat(Value.AsDouble());
}

void TFloatField::GetText(QString &Text, bool DisplayText) const {
  double V;
  if (!GetValue(V)) {
    Text.clear();
    return;
  }
  const QString &Mask = TextMask(DisplayText);
  // A mask wins over the currency style, and the currency style is for display alone: the edit
  // text must be one that SetAsStringValue can parse, without symbol or grouping.
  if (!Mask.isEmpty()) {
    Text = FormatFloat(Mask, V);
  } else if (FCurrency && DisplayText) {
    const TFormatSettings &S = FormatSettings();
    // With two currency decimals the mask becomes "#,##0.00"; with none it stays without a point.
    QString Digits = QStringLiteral("#,##0");
    if (S.CurrencyDecimals > 0)
      Digits += QLatin1Char('.') + QString(S.CurrencyDecimals, QLatin1Char('0'));
    // The number is formatted without its sign so that the minus can stand before the symbol. With
    // "$" as the symbol and two decimals, -1234.5 gives "-$1,234.50" in format 0 and "-1,234.50 $"
    // in the default case.
    const QString Number = FormatCurr(Digits, std::fabs(V));
    const QString Sign = V < 0 ? QStringLiteral("-") : QString();
    switch (S.CurrencyFormat) {
    case 0: Text = Sign + S.CurrencyString + Number; break;
    case 1: Text = Sign + Number + S.CurrencyString; break;
    case 2: Text = Sign + S.CurrencyString + QLatin1Char(' ') + Number; break;
    default: Text = Sign + Number + QLatin1Char(' ') + S.CurrencyString; break;
    }
  } else {
    Text = FloatToStr(V);
  }
}

TCurrencyField::TCurrencyField(TComponent *AOwner) : TFloatField(AOwner) {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

// ---------------------------------------------------------------------------
// BCD

TBCDField::TBCDField(TComponent *AOwner) : TNumericField(AOwner) {
  // For BCD fields Size is the number of fraction digits, as StoreBcd uses it, not a length. The
  // exponent letters are left out of the characters that can be typed.
  SetDataType(ftBCD);
  TField::SetSize(4);
  SetValidChars(NumberChars(true, false));
}

TFMTBCDField::TFMTBCDField(TComponent *AOwner) : TBCDField(AOwner) {
  // The base constructor has set ftBCD and a scale of 4 by now; both are replaced.
  SetDataType(ftFMTBcd);
  TField::SetSize(8);
}

bool TBCDField::GetValue(TBcd &Value) const {
  if (!GetData(&Value)) {
    Value = TBcd();
    return false;
  }
  return true;
}

QString TBCDField::GetAsString() const {
  TBcd V;
  return GetValue(V) ? BcdToStr(V, FormatSettings().DecimalSeparator) : QString();
}

// The text goes straight to BCD without passing through a double, so long decimal values keep
// their digits.
void TBCDField::SetAsStringValue(const QString &Value) {
  if (SetEmptyAsNull(Value))
    return;
  TBcd V;
  if (!TryStrToBcd(Value, V))
    DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(Value, DisplayName()));
  StoreBcd(V);
}

// The text, integer and float setters all store through here, so that the value in the buffer is
// already rounded as the column will hold it.
void TBCDField::StoreBcd(const TBcd &Value) {
  // Without a known precision there is nothing to fit the value to, and it is stored as it came.
  if (FPrecision <= 0) {
    SetData(&Value);
    return;
  }
  // The scale is kept between 0 and the precision, so the counts of digits worked out from it
  // cannot be negative.
  const int Scale = std::clamp(Size(), 0, FPrecision);
  TBcd Fitted;
  if (!FitBcd(Value, FPrecision, Scale, Fitted)) {
    const QChar Sep = FormatSettings().DecimalSeparator;
    // The message shows the largest value the column takes: precision 5 with scale 2 gives 999.99,
    // and precision 2 with scale 2 has no integer digits and gives 0.99.
    QString Max(FPrecision - Scale, QLatin1Char('9'));
    if (Max.isEmpty())
      Max = QStringLiteral("0");
    if (Scale > 0)
      Max += Sep + QString(Scale, QLatin1Char('9'));
    DatabaseError(QString::fromUtf8(DBText::FieldRangeError)
                      .arg(BcdToStr(Value, Sep), DisplayName(), QLatin1Char('-') + Max, Max));
  }
  SetData(&Fitted);
}

int TBCDField::GetAsInteger() const { return int(GetAsLargeInt()); }

int64_t TBCDField::GetAsLargeInt() const {
  TBcd V;
  return GetValue(V) ? Round(BcdToDouble(V)) : 0;
}

// The number goes through its decimal text because a 64-bit integer can have 19 digits, more than
// a double keeps.
void TBCDField::SetAsLargeIntValue(int64_t Value) {
  const QByteArray Text = QByteArray::number(static_cast<qlonglong>(Value));
  TBcd V;
  TryStrToBcd(Text.constData(), int(Text.size()), V);
  StoreBcd(V);
}

double TBCDField::GetAsFloat() const {
  TBcd V;
  return GetValue(V) ? BcdToDouble(V) : 0;
}

void TBCDField::SetAsFloatValue(double Value) {
  // An infinity or a NaN would become 0.
  if (!std::isfinite(Value))
    DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(FloatToStr(Value), DisplayName()));
  // DoubleToBcd may give more fraction digits than the column has; StoreBcd rounds them to its
  // scale.
  StoreBcd(DoubleToBcd(Value));
}

Variant TBCDField::GetAsVariant() const {
  TBcd V;
  if (!GetValue(V))
    return Variant::Null();
  return Variant(BcdToDouble(V));
}

// A string is handed on as text for the same reason as the integers: its digits reach the BCD
// value without a double in between.
void TBCDField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else if (VarIsStr(Value))
    SetAsString(Value.AsString());
  else if (VarIsOrdinal(Value))
    SetAsLargeInt(Value.AsInt64()); // whole, where a double would lose digits beyond 15
  else
    SetAsFloat(Value.AsDouble());
}

void TBCDField::GetText(QString &Text, bool DisplayText) const {
  TBcd V;
  if (!GetValue(V)) {
    Text.clear();
    return;
  }
  const QString &Mask = TextMask(DisplayText);
  // Without a mask the digits are written from the BCD value itself; a mask needs a double.
  Text = Mask.isEmpty() ? BcdToStr(V, FormatSettings().DecimalSeparator) : FormatFloat(Mask, BcdToDouble(V));
}

// ---------------------------------------------------------------------------
// Booleans

TBooleanField::TBooleanField(TComponent *AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// The display values are a pair divided by the first semicolon: "Tak;Nie" shows Tak for true and
// Nie for false. Without a semicolon the whole text stands for true.
QString TBooleanField::TrueText() const {
  const int Semi = FDisplayValues.indexOf(QLatin1Char(';'));
  if (FDisplayValues.isEmpty())
    return QStringLiteral("True");
  return Semi < 0 ? FDisplayValues : FDisplayValues.left(Semi);
}

// When a text is set without a semicolon, false is shown as an empty text.
QString TBooleanField::FalseText() const {
  const int Semi = FDisplayValues.indexOf(QLatin1Char(';'));
  if (FDisplayValues.isEmpty())
    return QStringLiteral("False");
  return Semi < 0 ? QString() : FDisplayValues.mid(Semi + 1);
}

// The native form is a 16-bit integer in which any value but 0 is true. Null reads as false;
// GetAsString and GetAsVariant keep the two apart.
bool TBooleanField::GetAsBoolean() const {
  int16_t V = 0;
  return GetData(&V) && V != 0;
}

void TBooleanField::SetAsBooleanValue(bool Value) {
  const int16_t V = Value ? 1 : 0;
  SetData(&V);
}

QString TBooleanField::GetAsString() const {
  int16_t V = 0;
  if (!GetData(&V))
    return QString();
  return V ? TrueText() : FalseText();
}

// The field accepts back the two words it shows, in any case. With "Tak;Nie" set, "True" is
// therefore refused.
void TBooleanField::SetAsStringValue(const QString &Value) {
  if (SetEmptyAsNull(Value))
    return;
  if (Value.compare(TrueText(), Qt::CaseInsensitive) == 0)
    SetAsBoolean(true);
  else if (Value.compare(FalseText(), Qt::CaseInsensitive) == 0)
    SetAsBoolean(false);
  else
    DatabaseError(QString::fromUtf8(DBText::InvalidBoolValue).arg(Value, DisplayName()));
}

Variant TBooleanField::GetAsVariant() const {
  int16_t V = 0;
  if (!GetData(&V))
    return Variant::Null();
  return Variant(V != 0);
}

void TBooleanField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetAsBoolean(Value.AsBoolean());
}

// ---------------------------------------------------------------------------
// Dates and times

TDateTimeField::TDateTimeField(TComponent *AOwner) : TField(AOwner) { SetDataType(ftDateTime); }
TDateField::TDateField(TComponent *AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
TTimeField::TTimeField(TComponent *AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }
TSQLTimeStampField::TSQLTimeStampField(TComponent *AOwner) : TDateTimeField(AOwner) { SetDataType(ftTimeStamp); }

// A date is a 32-bit count of days; a time is a 64-bit count of milliseconds and a date-time a
// double, both 8 bytes. GetValue and the setters depend on the same division.
int TDateTimeField::DataSize() const { return DataType() == ftDate ? 4 : 8; }

// All three forms become a number of days. A time of 5,400,000 ms is 5,400,000 / 86,400,000 =
// 0.0625, or 1:30. Value is 0 after Null, which GetAsDateTime relies on.
bool TDateTimeField::GetValue(TDateTime &Value) const {
  uint8_t Raw[8];
  Value = 0;
  if (!GetData(Raw))
    return false;
  switch (DataType()) {
  case ftDate: {
    int32_t Days;
    memcpy(&Days, Raw, 4);
    Value = Days;
    break;
  }
  case ftTime: {
    int64_t MSecs;
    memcpy(&MSecs, Raw, 8);
    Value = double(MSecs) / MSecsPerDay;
    break;
  }
  default:
    memcpy(&Value, Raw, 8);
    break;
  }
  return true;
}

TDateTime TDateTimeField::GetAsDateTime() const {
  TDateTime V;
  GetValue(V);
  return V;
}

void TDateTimeField::SetAsDateTimeValue(TDateTime Value) {
  uint8_t Raw[8] = {};
  switch (DataType()) {
  case ftDate: {
    // The time of day is cut off, not rounded: 45000.75 is stored as day 45000.
    const int32_t Days = int32_t(std::trunc(Value));
    memcpy(Raw, &Days, 4);
    break;
  }
  case ftTime: {
    // A date-time written into a time keeps its time of day.
    const double Frac = std::fabs(Value - std::trunc(Value));
    // Rounding can reach a full day when the time is less than half a millisecond before midnight.
    // It is then stored as 0:00, since 86,400,000 ms would count as a duration and be shown as
    // 24:00:00.
    int64_t MSecs = std::llround(Frac * MSecsPerDay);
    if (MSecs >= int64_t(MSecsPerDay))
      MSecs = 0;
    memcpy(Raw, &MSecs, 8);
    break;
  }
  default:
    memcpy(Raw, &Value, 8);
    break;
  }
  SetData(Raw);
}

// This is the edit text, which does not use the display format, so SetAsStringValue gets a form
// that its parsers know.
QString TDateTimeField::GetAsString() const {
  QString S;
  GetText(S, false);
  return S;
}

void TDateTimeField::SetAsStringValue(const QString &Value) {
  if (SetEmptyAsNull(Value))
    return;
  TDateTime V = 0;
  bool Valid;
  // The parser follows the column's type, and a failed parse is reported below before anything is
  // stored.
  switch (DataType()) {
  case ftDate: Valid = TryStrToDate(Value, V); break;
  case ftTime: Valid = TryStrToTime(Value, V); break;
  default: Valid = TryStrToDateTime(Value, V); break;
  }
  // The error names the field: a form or an import holds many date fields.
  if (!Valid)
    DatabaseError(QString::fromUtf8(DBText::InvalidDateValue).arg(Value, DisplayName()));
  SetAsDateTime(V);
}

// A time below zero or beyond a day is a duration, which a date cannot carry
// (as a date, -1:30 is 1899-12-30 01:30): its variant is the signed number of
// days, and such a number written back is stored as that duration.
static bool IsDuration(TFieldType Type, double Days) { return Type == ftTime && (Days < 0 || Days >= 1); }

Variant TDateTimeField::GetAsVariant() const {
  TDateTime V;
  if (!GetValue(V))
    return Variant::Null();
  // A date variant is used for ordinary values; a duration goes out as a plain number, which
  // SetAsVariantValue recognises on the way back.
  return IsDuration(DataType(), V) ? Variant(V) : Variant::FromDate(V);
}

// A number written to a time column is stored directly as milliseconds, because SetAsDateTime
// would keep just the time of day. So -0.0625 is stored as -5,400,000 ms and read back as -1:30.
// Booleans count as numeric for variants and are excluded, so they take the date conversion below.
void TDateTimeField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else if (DataType() == ftTime && VarIsNumeric(Value) && Value.Type() != varBoolean) {
    const double Days = Value.AsDouble();
    const double MSecs = std::round(Days * MSecsPerDay);
    // The test must come before the cast: converting a NaN or a double outside the 64-bit range to
    // an integer is undefined. The bound lies a little under the largest int64_t, about 9.22e18.
    if (!std::isfinite(MSecs) || std::fabs(MSecs) > 9.0e18)
      DatabaseError(QString::fromUtf8(DBText::InvalidDateValue).arg(VarToStr(Value), DisplayName()));
    const int64_t Stored = int64_t(MSecs);
    SetData(&Stored);
  } else {
    TDateTime V = 0;
    // The variant's own conversion error does not know the field, so it is replaced by one that
    // names it.
    try {
      V = VarToDateTime(Value);
    } catch (const EVariantError &) {
      DatabaseError(QString::fromUtf8(DBText::InvalidDateValue).arg(VarToStr(Value), DisplayName()));
    }
    SetAsDateTime(V);
  }
}

void TDateTimeField::GetText(QString &Text, bool DisplayText) const {
  TDateTime V;
  if (!GetValue(V)) {
    Text.clear();
    return;
  }
  if (DisplayText && !FDisplayFormat.isEmpty()) {
    Text = FormatDateTime(FDisplayFormat, V);
    return;
  }
  switch (DataType()) {
  case ftDate:
    Text = DateToStr(V);
    break;
  case ftTime:
    // TimeToStr is for a time within one day; anything else is written with its sign and its full
    // count of hours, so 1.5 days shows as 36:00:00.
    Text = V >= 0 && V < 1 ? TimeToStr(V) : DurationText(V);
    break;
  default:
    Text = DateTimeToStr(V);
    break;
  }
}

// ---------------------------------------------------------------------------
// Bytes and blobs

TBytesField::TBytesField(TComponent *AOwner) : TField(AOwner) {
  SetDataType(ftBytes);
  TField::SetSize(16);
}

TVarBytesField::TVarBytesField(TComponent *AOwner) : TBytesField(AOwner) { SetDataType(ftVarBytes); }

// The variable form has a 16-bit length in front of its bytes; the fixed form is just the bytes.
int TBytesField::DataSize() const { return DataType() == ftVarBytes ? Size() + 2 : Size(); }

// Null gives an empty array, as a variable value of no bytes does, so callers that must know the
// difference ask IsNull. A fixed value comes back with all its Size bytes.
QByteArray TBytesField::AsBytes() const {
  TFieldBuffer B(DataSize());
  if (!GetData(B.Data()))
    return QByteArray();
  if (DataType() == ftVarBytes) {
    uint16_t Len;
    memcpy(&Len, B.Data(), 2);
    // The stored length is limited to Size, so the copy stays within the buffer.
    return QByteArray(B.As<char>() + 2, std::min<int>(Len, Size()));
  }
  return QByteArray(B.As<char>(), Size());
}

void TBytesField::SetAsBytes(const QByteArray &Value) {
  // A value cut to the field's size would be stored as if whole: refused instead.
  if (Value.size() > Size())
    DatabaseError(QString::fromLatin1(SBytesTooLong).arg(DisplayName()).arg(Value.size()).arg(Size()));
  TFieldBuffer B(DataSize());
  // The zeros fill up a shorter value: 3 bytes written to a fixed field of 16 read back as 16, the
  // last 13 of them zero.
  memset(B.Data(), 0, size_t(DataSize()));
  const int Len = int(Value.size());
  if (DataType() == ftVarBytes) {
    const uint16_t L = uint16_t(Len);
    memcpy(B.Data(), &L, 2);
    memcpy(B.As<char>() + 2, Value.constData(), size_t(Len));
  } else {
    memcpy(B.Data(), Value.constData(), size_t(Len));
  }
  SetData(B.Data());
}

QString TBytesField::GetAsString() const { return AnsiToWide(AsBytes()); }

void TBytesField::SetAsStringValue(const QString &Value) { SetAsBytes(WideToAnsi(Value)); }

Variant TBytesField::GetAsVariant() const {
  // Null is asked for first, because AsBytes returns an empty array in that case and the variant
  // would become an empty text.
  if (IsNull())
    return Variant::Null();
  return Variant(AnsiToWide(AsBytes()));
}

void TBytesField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetAsString(Value.AsString());
}

TBlobField::TBlobField(TComponent *AOwner) : TField(AOwner) { SetDataType(ftBlob); }

QByteArray TBlobField::AsBytes() const {
  QByteArray Value;
  GetBlobBytes(Value);
  return Value;
}

// A blob is handed to the data set and not written with SetData as the other fields are, so a
// field without a data set has nowhere to put it.
void TBlobField::SetAsBytes(const QByteArray &Value) {
  if (!DataSet())
    DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
  DataSet()->SetBlobData(this, &Value);
}

QString TBlobField::GetAsString() const { return AnsiToWide(AsBytes()); }

void TBlobField::SetAsStringValue(const QString &Value) {
  bool Ok = true;
  const QByteArray Bytes = WideToAnsi(Value, &Ok);
  if (!Ok)
    DatabaseError(QString::fromLatin1(DBText::CharacterNotInCodePage).arg(DisplayName()));
  SetAsBytes(Bytes);
}

void TBlobField::SetAsVariantValue(const Variant &Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Clear();
  else
    SetAsString(Value.AsString());
}

Variant TBlobField::GetAsVariant() const {
  QByteArray Value;
  // The result of GetBlobBytes separates Null from a blob of no bytes; AsBytes drops it.
  if (!GetBlobBytes(Value))
    return Variant::Null();
  return Variant(AnsiToWide(Value));
}

TMemoField::TMemoField(TComponent *AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }

// The data set decides how the bytes of a memo are read as text; the code page is used when the
// field has none. GetAsVariant makes the same choice, and the two must agree.
QString TMemoField::GetAsString() const {
  const QByteArray Bytes = AsBytes();
  return DataSet() ? DataSet()->MemoText(this, Bytes) : AnsiToWide(Bytes);
}

Variant TMemoField::GetAsVariant() const {
  QByteArray Value;
  if (!GetBlobBytes(Value))
    return Variant::Null();
  return Variant(DataSet() ? DataSet()->MemoText(this, Value) : AnsiToWide(Value));
}

// For display a placeholder stands in for the content, so a grid does not fetch the memo for each
// cell. Lower case marks Null and upper case a value.
void TMemoField::GetText(QString &Text, bool DisplayText) const {
  if (DisplayText)
    Text = IsNull() ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
  else
    Text = GetAsString();
}

TWideMemoField::TWideMemoField(TComponent *AOwner) : TMemoField(AOwner) { SetDataType(ftWideMemo); }

QString TWideMemoField::FromUtf16Bytes(const QByteArray &Bytes) {
  // An odd byte at the end is dropped: 5 bytes give 2 characters. The string can start
  // uninitialised because the copy fills it completely.
  QString Text(Bytes.size() / 2, Qt::Uninitialized);
  memcpy(Text.data(), Bytes.constData(), size_t(Text.size()) * 2);
  return Text;
}

QByteArray TWideMemoField::ToUtf16Bytes(const QString &Text) {
  // This constructor copies the bytes, so the result does not depend on Text staying alive.
  return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}

QString TWideMemoField::GetAsString() const { return FromUtf16Bytes(AsBytes()); }

void TWideMemoField::SetAsStringValue(const QString &Value) {
  CheckWholeCharacters(this, Value);
  SetAsBytes(ToUtf16Bytes(Value));
}

Variant TWideMemoField::GetAsVariant() const {
  QByteArray Value;
  if (!GetBlobBytes(Value))
    return Variant::Null();
  return Variant(FromUtf16Bytes(Value));
}

// ---------------------------------------------------------------------------
// Variants

TVariantField::TVariantField(TComponent *AOwner) : TField(AOwner) { SetDataType(ftVariant); }

// The native form is a Variant object itself: GetData and SetData get the address of one, not of
// plain bytes.
Variant TVariantField::GetAsVariant() const {
  Variant V;
  if (!GetData(&V))
    return Variant::Null();
  return V;
}

// The other setters wrap their value in a variant and come here. Null is passed on as a variant
// too, without a separate call of Clear.
void TVariantField::SetAsVariantValue(const Variant &Value) { SetData(&Value); }
QString TVariantField::GetAsString() const { return VarToStr(GetAsVariant()); }
void TVariantField::SetAsStringValue(const QString &Value) { SetAsVariantValue(Variant(Value)); }
int TVariantField::GetAsInteger() const { return GetAsVariant().AsInteger(); }
void TVariantField::SetAsIntegerValue(int Value) { SetAsVariantValue(Variant(Value)); }
double TVariantField::GetAsFloat() const { return GetAsVariant().AsDouble(); }
void TVariantField::SetAsFloatValue(double Value) { SetAsVariantValue(Variant(Value)); }
TDateTime TVariantField::GetAsDateTime() const { return GetAsVariant().AsDateTime(); }
void TVariantField::SetAsDateTimeValue(TDateTime Value) { SetAsVariantValue(Variant::FromDate(Value)); }
bool TVariantField::GetAsBoolean() const { return GetAsVariant().AsBoolean(); }
void TVariantField::SetAsBooleanValue(bool Value) { SetAsVariantValue(Variant(Value)); }

// ---------------------------------------------------------------------------
// Aggregates

TAggregateField::TAggregateField(TComponent *AOwner) : TField(AOwner) { SetFieldKind(fkAggregate); }

void TAggregateField::SetExpression(const QString &Value) {
  // Setting the same value again returns early, so PropertyChanged is called for real changes
  // alone. The two setters below do the same.
  if (FExpression == Value)
    return;
  FExpression = Value;
  PropertyChanged(false);
}

void TAggregateField::SetActive(bool Value) {
  if (FActive == Value)
    return;
  FActive = Value;
  PropertyChanged(false);
}

void TAggregateField::SetDisplayFormat(const QString &Value) {
  if (FDisplayFormat == Value)
    return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

// Nothing is kept in the field: each read asks the data set for the value. An empty variant is
// turned into Null, so the accessors below have one case to test.
Variant TAggregateField::GetAsVariant() const {
  if (!DataSet())
    return Variant::Null();
  const Variant V = DataSet()->AggregateValue(this);
  return VarIsEmpty(V) ? Variant::Null() : V;
}

QString TAggregateField::GetAsString() const { return VarToStr(GetAsVariant()); }

int TAggregateField::GetAsInteger() const { return int(GetAsLargeInt()); }

// Null is tested before the conversion and reads as 0, as it does in the other number accessors.
int64_t TAggregateField::GetAsLargeInt() const {
  const Variant V = GetAsVariant();
  return VarIsNull(V) ? 0 : V.AsInt64();
}

double TAggregateField::GetAsFloat() const {
  const Variant V = GetAsVariant();
  return VarIsNull(V) ? 0 : V.AsDouble();
}

TDateTime TAggregateField::GetAsDateTime() const {
  const Variant V = GetAsVariant();
  return VarIsNull(V) ? 0 : VarToDateTime(V);
}

bool TAggregateField::GetAsBoolean() const {
  const Variant V = GetAsVariant();
  return !VarIsNull(V) && V.AsBoolean();
}

// The display format is applied according to the value's own type, because an aggregate may be a
// date, a number or a text. A text is shown as it is even when a format is set.
void TAggregateField::GetText(QString &Text, bool DisplayText) const {
  const Variant V = GetAsVariant();
  if (VarIsNull(V)) {
    Text.clear();
  } else if (!DisplayText || FDisplayFormat.isEmpty()) {
    Text = VarToStr(V);
  } else if (V.Type() == varDate) {
    Text = FormatDateTime(FDisplayFormat, VarToDateTime(V));
  } else if (VarIsNumeric(V)) {
    Text = FormatFloat(FDisplayFormat, V.AsDouble());
  } else {
    Text = VarToStr(V);
  }
}

// ---------------------------------------------------------------------------

namespace {
// Gives every class a creating function of the same signature, so that its address can serve as a
// TFieldFactory.
template <typename T> TField *Make(TComponent *Owner) { return new T(Owner); }
} // namespace

// Type chooses the class and is not passed on: the new object starts with the type its constructor
// sets, so one made for ftFixedChar starts as ftString. A type without a class gives nullptr,
// which the caller has to test before calling the result.
TFieldFactory DefaultFieldClass(TFieldType Type) {
  switch (Type) {
  case ftString:
  case ftFixedChar:
    return &Make<TStringField>;
  case ftWideString:
    return &Make<TWideStringField>;
  case ftSmallint:
    return &Make<TSmallintField>;
  case ftInteger:
    return &Make<TIntegerField>;
  case ftWord:
    return &Make<TWordField>;
  case ftAutoInc:
    return &Make<TAutoIncField>;
  case ftLargeint:
    return &Make<TLargeintField>;
  case ftBoolean:
    return &Make<TBooleanField>;
  case ftFloat:
    return &Make<TFloatField>;
  case ftCurrency:
    return &Make<TCurrencyField>;
  case ftBCD:
    return &Make<TBCDField>;
  case ftDate:
    return &Make<TDateField>;
  case ftTime:
    return &Make<TTimeField>;
  case ftDateTime:
    return &Make<TDateTimeField>;
  case ftTimeStamp:
    return &Make<TSQLTimeStampField>;
  case ftFMTBcd:
    return &Make<TFMTBCDField>;
  case ftBytes:
    return &Make<TBytesField>;
  case ftVarBytes:
    return &Make<TVarBytesField>;
  case ftBlob:
  case ftGraphic:
  case ftTypedBinary:
    return &Make<TBlobField>;
  case ftMemo:
  case ftFmtMemo:
    return &Make<TMemoField>;
  case ftWideMemo:
    return &Make<TWideMemoField>;
  case ftVariant:
    return &Make<TVariantField>;
  default:
    return nullptr;
  }
}
