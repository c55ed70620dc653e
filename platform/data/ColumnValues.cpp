#include "platform/data/ColumnValues.h"

#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTime.h"

#include <QCryptographicHash>
#include <cmath>

namespace {

const char *const SDecimalTooLarge =
    "Pole '%1': wartość %2 nie mieści się w kolumnie DECIMAL(%3,%4) (najwyżej %5 cyfr przed przecinkiem i %4 po nim)";

constexpr int64_t MSecsADay = 86400000;

// A field's value in the form it is compared and written in.
enum class TForm : uint8_t { Null, Integer, Real, Decimal, Days, Duration, DateTime, Text, Bytes };

struct TValue {
  TForm Form = TForm::Null;
  int64_t Int = 0; // Integer; Days: the day number; Duration: milliseconds
  double Real = 0; // Real; DateTime: the date-time value
  TBcd Bcd;
  QString Text;
  QByteArray Bytes;
};

// The value of the field in the data set's current state, in its native form.
TValue Read(const TField *F) {
  TValue V;
  if (F->IsNull())
    return V;
  switch (F->DataType()) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftLargeint:
  case ftAutoInc:
    V.Form = TForm::Integer;
    V.Int = F->AsLargeInt();
    break;
  case ftBoolean:
    V.Form = TForm::Integer;
    V.Int = F->AsBoolean() ? 1 : 0;
    break;
  case ftFloat:
  case ftCurrency:
    V.Form = TForm::Real;
    V.Real = F->AsFloat();
    break;
  case ftBCD:
  case ftFMTBcd:
    V.Form = TForm::Decimal;
    if (const auto *B = dynamic_cast<const TBCDField *>(F))
      B->GetValue(V.Bcd);
    else if (!TryStrToBcd(F->AsString(), V.Bcd))
      V.Bcd = DoubleToBcd(F->AsFloat());
    break;
  case ftDate: {
    int32_t Day = 0;
    F->GetData(&Day);
    V.Form = TForm::Days;
    V.Int = Day;
    break;
  }
  case ftTime: {
    int64_t Ms = 0;
    F->GetData(&Ms);
    V.Form = TForm::Duration;
    V.Int = Ms;
    break;
  }
  case ftDateTime:
  case ftTimeStamp:
    V.Form = TForm::DateTime;
    F->GetData(&V.Real);
    break;
  case ftBytes:
  case ftVarBytes:
    V.Form = TForm::Bytes;
    if (const auto *B = dynamic_cast<const TBytesField *>(F))
      V.Bytes = B->AsBytes();
    else
      V.Bytes = WideToAnsi(F->AsString());
    break;
  case ftBlob:
  case ftGraphic:
  case ftTypedBinary:
  case ftOraBlob:
    V.Form = TForm::Bytes;
    F->GetBlobBytes(V.Bytes);
    break;
  default: // texts, memos and whatever else has a text
    V.Form = TForm::Text;
    V.Text = F->AsString();
    break;
  }
  return V;
}

TValue ReadOld(const TField *F) {
  TValue V;
  F->ReadOld([&] { V = Read(F); });
  return V;
}

bool Equal(const TValue &A, const TValue &B) {
  if (A.Form != B.Form)
    return false;
  switch (A.Form) {
  case TForm::Null: return true;
  case TForm::Integer:
  case TForm::Days:
  case TForm::Duration: return A.Int == B.Int;
  case TForm::Real:
  case TForm::DateTime: return A.Real == B.Real;
  case TForm::Decimal: return CompareBcd(A.Bcd, B.Bcd) == 0;
  case TForm::Text: return A.Text == B.Text;
  case TForm::Bytes: return A.Bytes == B.Bytes;
  }
  return false;
}

// --- texts of dates and times, as the server reads them

QString DateText(int64_t Day) {
  int Y, M, D;
  DecodeDate(double(Day), Y, M, D);
  return QStringLiteral("%1-%2-%3")
      .arg(Y, 4, 10, QLatin1Char('0'))
      .arg(M, 2, 10, QLatin1Char('0'))
      .arg(D, 2, 10, QLatin1Char('0'));
}

// "[-]h:mm:ss.zzz" of a duration (hours beyond a day, as TIME holds them).
QString DurationText(int64_t Ms) {
  const bool Negative = Ms < 0;
  const int64_t A = Negative ? -Ms : Ms;
  return QStringLiteral("%1%2:%3:%4.%5")
      .arg(Negative ? QStringLiteral("-") : QString())
      .arg(A / 3600000, 2, 10, QLatin1Char('0'))
      .arg(A / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(A / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(A % 1000, 3, 10, QLatin1Char('0'));
}

// A date-time value as its day and the milliseconds of its time of day (the
// time's sign follows the day's, as the value is laid out).
struct TDayTime {
  int64_t Day = 0;
  int64_t Ms = 0;
};

TDayTime SplitDateTime(double Value) {
  TDayTime T;
  T.Day = int64_t(std::trunc(Value));
  T.Ms = std::llround(std::fabs(Value - double(T.Day)) * double(MSecsADay));
  if (T.Ms >= MSecsADay) { // rounds up to the next midnight
    T.Ms -= MSecsADay;
    ++T.Day;
  }
  return T;
}

TDayTime AddMs(TDayTime T, int64_t Delta) {
  T.Ms += Delta;
  while (T.Ms >= MSecsADay) {
    T.Ms -= MSecsADay;
    ++T.Day;
  }
  while (T.Ms < 0) {
    T.Ms += MSecsADay;
    --T.Day;
  }
  return T;
}

QString DateTimeText(TDayTime T) { return DateText(T.Day) + QLatin1Char(' ') + DurationText(T.Ms); }

QString Md5Hex(const QByteArray &Bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex());
}

// A decimal the column cannot hold (more integer digits than it has room
// for, or fraction digits beyond its scale that are not zeros) is refused:
// the server would round it, or store its largest value, without a word.
void CheckDecimal(const TBcd &Value, const TServerColumn &Column, const TField *Field) {
  if (Column.Type != TServerType::Decimal || Column.Precision <= 0)
    return;
  QByteArray Text = BcdToBytes(Value);
  if (Text.startsWith('-'))
    Text.remove(0, 1);
  const qsizetype Point = Text.indexOf('.');
  QByteArray Whole = Point < 0 ? Text : Text.left(Point);
  QByteArray Fraction = Point < 0 ? QByteArray() : Text.mid(Point + 1);
  while (Whole.startsWith('0'))
    Whole.remove(0, 1);
  while (Fraction.endsWith('0'))
    Fraction.chop(1);
  if (Whole.size() <= Column.Precision - Column.Scale && Fraction.size() <= Column.Scale)
    return;
  throw EDatabaseError(QString::fromUtf8(SDecimalTooLarge)
                           .arg(Field->DisplayName(), QString::fromLatin1(BcdToBytes(Value)))
                           .arg(Column.Precision)
                           .arg(Column.Scale)
                           .arg(Column.Precision - Column.Scale));
}

void Put(TParam *Param, const TValue &V, const TField *Field) {
  switch (V.Form) {
  case TForm::Null:
    Param->SetDataType(Field->DataType());
    Param->SetValue(Variant::Null());
    break;
  case TForm::Integer: Param->SetAsLargeInt(V.Int); break;
  case TForm::Real: Param->SetAsFloat(V.Real); break;
  case TForm::Decimal:
    Param->SetDataType(ftFMTBcd);
    Param->SetValue(Variant(QString::fromLatin1(BcdToBytes(V.Bcd))));
    break;
  case TForm::Days: Param->SetAsString(DateText(V.Int)); break;
  case TForm::Duration: Param->SetAsString(DurationText(V.Int)); break;
  case TForm::DateTime: Param->SetAsString(DateTimeText(SplitDateTime(V.Real))); break;
  case TForm::Text:
    Param->SetDataType(Field->DataType() == ftWideString || Field->DataType() == ftWideMemo ? ftWideString : ftString);
    Param->SetValue(Variant(V.Text));
    break;
  case TForm::Bytes:
    // The statement writer puts bytes in as hexadecimal, whatever the character set.
    Param->SetDataType(ftVarBytes);
    Param->SetValue(Variant(AnsiToWide(V.Bytes)));
    break;
  }
}

} // namespace

namespace ColumnValues {

bool Changed(const TField *Field) { return !Equal(Read(Field), ReadOld(Field)); }

bool SameValue(const TField *A, const TField *B) { return Equal(Read(A), Read(B)); }

void WriteValue(TParam *Param, const TField *Field, const TServerColumn &Column, bool Old) {
  const TValue V = Old ? ReadOld(Field) : Read(Field);
  if (V.Form == TForm::Decimal)
    CheckDecimal(V.Bcd, Column, Field);
  Put(Param, V, Field);
}

QString WhereTerm(const QString &Name, const TField *Field, const TServerColumn &Column, bool Key, TParams &Params,
                  const QString &Prefix, bool *Exact) {
  if (Exact)
    *Exact = false;
  const TValue V = ReadOld(Field);
  if (V.Form == TForm::Null) {
    // A NOT NULL column read as Null holds what the field cannot (a zero date).
    if (Column.NotNull && !Key)
      return QString();
    return Name + QStringLiteral(" IS NULL");
  }
  auto Param = [&](const TValue &Value) {
    const QString P = Prefix + QString::number(Params.Count());
    Put(Params.CreateParam(ftUnknown, P), Value, Field);
    return QLatin1Char(':') + P;
  };
  auto Text = [&](const QString &S) {
    TValue T;
    T.Form = TForm::Text;
    T.Text = S;
    return Param(T);
  };
  switch (Column.Type) {
  case TServerType::Float:
    // The server widens the four-byte value to a double: so must the old value.
    if (V.Form == TForm::Real) {
      if (Exact)
        *Exact = true;
      return Name + QStringLiteral(" = CAST(") + Param(V) + QStringLiteral(" AS FLOAT)");
    }
    break;
  case TServerType::DateTime:
    // Reading keeps milliseconds: a finer fraction lies within that millisecond.
    if (V.Form == TForm::DateTime && Column.Scale > 3) {
      const TDayTime T = SplitDateTime(V.Real);
      return QStringLiteral("(%1 >= %2 AND %1 < %3)")
          .arg(Name, Text(DateTimeText(T)), Text(DateTimeText(AddMs(T, 1))));
    }
    break;
  case TServerType::Time:
    if (V.Form == TForm::Duration && Column.Scale > 3) {
      // The millisecond was cut toward zero, so a negative duration lies below it.
      if (V.Int > 0)
        return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(Name, Text(DurationText(V.Int)), Text(DurationText(V.Int + 1)));
      if (V.Int < 0)
        return QStringLiteral("(%1 > %2 AND %1 <= %3)").arg(Name, Text(DurationText(V.Int - 1)), Text(DurationText(V.Int)));
      return QStringLiteral("(%1 > %2 AND %1 < %3)").arg(Name, Text(DurationText(-1)), Text(DurationText(1)));
    }
    break;
  case TServerType::Char:
    // A key is unique under its collation (and its index serves); any other
    // text counts case, accents and trailing blanks.
    if (V.Form == TForm::Text && !Key) {
      if (Exact)
        *Exact = true;
      return QStringLiteral("CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_nopad_bin = %2").arg(Name, Param(V));
    }
    break;
  case TServerType::Text:
    if (V.Form == TForm::Text)
      return QStringLiteral("MD5(CONVERT(%1 USING utf8mb4)) = '%2'").arg(Name, Md5Hex(V.Text.toUtf8()));
    break;
  case TServerType::Blob:
    if (V.Form == TForm::Bytes)
      return QStringLiteral("MD5(%1) = '%2'").arg(Name, Md5Hex(V.Bytes));
    break;
  default: break;
  }
  if (Exact)
    *Exact = true;
  return Name + QStringLiteral(" = ") + Param(V);
}

} // namespace ColumnValues
