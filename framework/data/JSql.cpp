// Literals and conditions.

#include "framework/data/JSql.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <charconv>
#include <cmath>

namespace {

// Number text for SQL: "." whatever the locale.
const TFormatSettings &SQLNumberSettings() {
  // Built once, on the first call, and shared read-only from then on.
  static const TFormatSettings S = [] {
    TFormatSettings R = TFormatSettings::English();
    R.DecimalSeparator = u'.';
    R.ThousandSeparator = u',';
    return R;
  }();
  return S;
}

// SQL has no number literal for infinity or NaN, so they raise here before they can get into a
// statement.
void CheckFinite(double Value) {
  if (!std::isfinite(Value))
    throw EConvertError(QStringLiteral("%1 cannot be written as an SQL number").arg(FloatToStr(Value)));
}

QString TwoDigits(int V) { return QString::number(V).rightJustified(2, u'0'); }

QString DatePart(TDateTime Value) {
  int Y, M, D;
  DecodeDate(Value, Y, M, D);
  return QString::number(Y).rightJustified(4, u'0') + u'-' + TwoDigits(M) + u'-' + TwoDigits(D);
}

// The double as FloatToStr writes it ("1.5", "1E20") when that reads back as
// the same double, else the shortest text that does (17 significant digits at
// most): a value never changes on its way to the server.
QString SQLFloatText(double Value) {
  CheckFinite(Value);
  QString Text = FloatToStr(Value, SQLNumberSettings());
  if (Text.toDouble() != Value) {
    char Buffer[32];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating zero, hence the length taken from End.ptr.
    const std::to_chars_result End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Text = QString::fromLatin1(Buffer, End.ptr - Buffer);
  }
  return Text;
}

// "hh:nn:ss", with ".zzz" when there are milliseconds.
QString TimeText(TDateTime Value) {
  int H, N, S, MS;
  DecodeTime(Value, H, N, S, MS);
  QString Text = TwoDigits(H) + u':' + TwoDigits(N) + u':' + TwoDigits(S);
  // The padding carries meaning: 40 ms must be ".040", as ".40" would read as 400 ms.
  if (MS)
    Text += u'.' + QString::number(MS).rightJustified(3, u'0');
  return Text;
}

} // namespace

QString FormatSQLFloat(double Value) { return SQLFloatText(Value); }

QString FormatSQLDate(TDateTime Value) { return DatePart(Value); }
QString QuoteSQLDate(TDateTime Value) { return QuoteSQLString(FormatSQLDate(Value)); }

QString FormatSQLDateTime(TDateTime Value) { return DatePart(Value) + u' ' + TimeText(Value); }
QString QuoteSQLDateTime(TDateTime Value) { return QuoteSQLString(FormatSQLDateTime(Value)); }

QString FormatSQLTime(TDateTime Value) { return TimeText(Value); }

// Quote matters only for dates and texts; numbers, booleans and Null come out bare.
QString QuoteSQLValue(const Variant &Value, QChar Quote) {
  switch (VarType(Value)) {
  case varNull:
    return QStringLiteral("NULL");
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
  case varBoolean:
    return VarToStr(Value);
  case varSingle:
  case varDouble:
    return SQLFloatText(Value.AsDouble());
  case varCurrency:
    // Converted as a currency, without the detour through a double that could alter its decimals.
    return CurrToStr(Value.AsCurrency(), SQLNumberSettings());
  case varDate: {
    const TDateTime D = Value.AsDateTime();
    int H, N, S, MS;
    DecodeTime(D, H, N, S, MS);
    // A time of exactly midnight is left out: 7 March 2024 00:00 gives '2024-03-07', 08:30 gives
    // '2024-03-07 08:30:00'. A reader of the literal cannot tell midnight from a plain date.
    return QuoteSQLString(H || N || S || MS ? FormatSQLDateTime(D) : DatePart(D), Quote);
  }
  default:
    // Texts, Empty and every other kind: a text literal.
    return QuoteSQLString(VarToStr(Value), Quote);
  }
}

// The spaces belong to the texts, so callers add none of their own.
QString SQLJoinerText(TSQLJoiner Joiner) {
  switch (Joiner) {
  case sjOr: return QStringLiteral(" OR ");
  case sjAnd: return QStringLiteral(" AND ");
  case sjComma: return QStringLiteral(" ,");
  default: return QString();
  }
}

QString BuildFieldCondition(const QString &Field, const Variant &Value, const QString &Operator, QChar Quote) {
  // In SQL a comparison with NULL is not true even for NULL, so "=" becomes IS NULL. For other
  // operators the result is empty, and callers must expect that.
  if (VarIsNull(Value))
    return Operator == u"=" ? Field + QStringLiteral(" IS ") + QStringLiteral(" NULL ") : QString();
  return Field + Operator + QuoteSQLValue(Value, Quote);
}

void BuildKeyCondition(const QString &KeyFields, const Variant &Values, const QString &Operator, QString &Out,
                       QChar Quote, const QString &FieldPrefix, TSQLJoiner Joiner) {
  // A single field takes Values as a plain value and overwrites Out. Several fields read Values as
  // an array and append to what Out already holds, so start with an empty Out unless the
  // conditions should be added to it.
  if (!KeyFields.contains(u';')) {
    Out = BuildFieldCondition(FieldPrefix + KeyFields, Values, Operator, Quote);
    return;
  }
  // Empty parts use up no value: "A;;B" pairs A with the first array element and B with the
  // second. The array needs an element for each named field.
  const QStringList Fields = KeyFields.split(u';', Qt::SkipEmptyParts);
  const int Low = VarArrayLowBound(Values);
  const QString JoinText = SQLJoinerText(Joiner);
  for (int I = 0; I < Fields.size(); ++I) {
    const QString Condition =
        u'(' + BuildFieldCondition(FieldPrefix + Fields[I], VarArrayGet(Values, Low + I), Operator, Quote) + u')';
    // Bare brackets mean a Null met an operator other than "=", and that field is dropped.
    // Otherwise "A;B" with 1 and 2, "=" and sjAnd gives "(A=1) AND (B=2)".
    if (Condition == u"()")
      continue;
    Out = Out.isEmpty() ? Condition : Out + JoinText + Condition;
  }
}

QString GetFieldPrefix(const QString &Alias) {
  // An alias containing a dot counts as a finished prefix: "t" becomes "t." while "t." stays.
  if (Alias.isEmpty() || Alias.contains(u'.'))
    return Alias;
  return Alias + u'.';
}

QString BuildQualifiedFieldList(const QString &Fields, const QString &Alias) {
  const QString Prefix = GetFieldPrefix(Alias);
  QStringList Items;
  // "A;B" with alias "t" gives "t.A,t.B"; a list without names gives an empty text, which
  // BuildSelectStatement tests for.
  for (const QString &F : Fields.split(u';', Qt::SkipEmptyParts))
    Items << Prefix + F;
  return Items.join(u',');
}

void SplitFieldList(const QString &List, TStrings *Fields) {
  if (!Fields || List.isEmpty())
    return;
  // Names are added to what Fields already holds: " A ;; B" appends "A" and "B".
  for (const QString &F : List.split(u';')) {
    const QString Item = F.trimmed();
    if (!Item.isEmpty())
      Fields->Add(Item);
  }
}

QString CopyUpToSemicolon(const QString &Text) {
  // "A;B" gives "A", ";B" gives an empty text, and a text without a semicolon comes back whole.
  const qsizetype P = Text.indexOf(u';');
  return P < 0 ? Text : Text.left(P);
}

QString BuildSelectStatement(const QString &Table, const QString &Fields, const QString &Alias,
                             const QString &Condition, bool CountOnly) {
  if (Table.isEmpty())
    return QString();
  QString From = Table;
  const QString AliasText = u' ' + Alias;
  // A table text that already carries the alias, such as "ORDERS o" with "o", does not get it
  // twice.
  if (!From.contains(AliasText))
    From += AliasText;
  // An alias may be given as "t.", which suits the field prefix but not the FROM part, so "ORDERS
  // t." becomes "ORDERS t".
  if (From.endsWith(u'.'))
    From.chop(1);
  const QString List =
      CountOnly ? QStringLiteral("COUNT(*) AS COUNT_VALUE") : BuildQualifiedFieldList(Fields, Alias);
  // Happens only without CountOnly, when Fields names nothing; counting ignores Fields.
  if (List.isEmpty())
    return QString();
  // Both texts go in through one arg call, so a "%2" inside the field list is not taken for a
  // place marker.
  return AddSQLCondition(QStringLiteral("SELECT %1 FROM %2 ").arg(List, From), Condition, sjAnd);
}
