/*
 * Converts, compares, splits and pads texts, variants, numbers and dates, and implements the
 * collection item TTextItem. Set-based functions go through CharInSet and so through one code page
 * table built on first use. Number readers share WithLocaleSeparator and follow the current format
 * settings, and the date readers fall back on them and then on today. The word functions share
 * ForEachWord. VariantToText and TextToVariant agree on suffix letters and must be changed
 * together.
 */
#include "framework/core/JSysUtils.h"
#include "platform/rtl/Scope.h"

#include "framework/core/JClasses.h"
#include "platform/classes/Collection.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/Val.h"

#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <unordered_map>

namespace {

// Byte of the ANSI code page for a character; -1 when it has none.
int AnsiByte(QChar C) {
  const char16_t U = C.unicode();
  if (U < 0x80)
    return U;
  // Inverts the code page by decoding each byte from 0x80 to 0xFF once. emplace keeps the first
  // entry, so when two bytes decode to the same character the lower byte wins. The table lives as
  // long as the program and does not follow a later change of code page.
  static const std::unordered_map<char16_t, int> Table = [] {
    std::unordered_map<char16_t, int> T;
    for (int B = 0x80; B < 0x100; ++B) {
      const char Byte = char(B);
      T.emplace(AnsiToWide(&Byte, 1).at(0).unicode(), B);
    }
    return T;
  }();
  const auto It = Table.find(U);
  return It == Table.end() ? -1 : It->second;
}

} // namespace

TCharSet CharSetOf(const QString &Chars) {
  TCharSet Set;
  // Characters without a byte in the code page are left out of the set without notice.
  for (QChar C : Chars)
    if (const int B = AnsiByte(C); B >= 0)
      Set.set(size_t(B));
  return Set;
}

// A character without a byte is in no set, so RemoveCharsInSet keeps it and ForEachWord counts it
// as part of a word.
bool CharInSet(QChar C, const TCharSet &Set) {
  const int B = AnsiByte(C);
  return B >= 0 && Set.test(size_t(B));
}

// --- Identifiers and variants ---------------------------------------------

QString NewGUIDString() {
  const QUuid Id = QUuid::createUuid();
  if (Id.isNull())
    return QString();
  return Id.toString(QUuid::WithBraces).toUpper();
}

QString NewGUIDText(bool Plain) {
  const QString Text = NewGUIDString();
  if (!Plain)
    return Text;
  QString Result = Text;
  // Leaves the 32 hexadecimal digits of the 38-character braced form.
  Result.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
  return Result;
}

bool VarHasValue(const Variant &V) { return !VarIsNull(V) && !VarIsEmpty(V); }

// The result is -1, 0 or 1, but -1 also answers a mismatch: just one side with a value, types that
// still differ after conversion, or arrays with other bounds.
int CompareVariants(const Variant &V1, const Variant &V2, bool CaseSensitive) {
  const bool Has1 = VarHasValue(V1), Has2 = VarHasValue(V2);
  if (!Has1 && !Has2)
    return 1;
  if (!Has1 || !Has2)
    return -1;
  const bool Arrays = VarIsArray(V1) || VarIsArray(V2);
  // V2 is converted to the type of V1, so V1 decides how the two are compared: integer 10 against
  // text "9" compares as numbers and gives 1, while text "10" against integer 9 compares as texts
  // and gives -1. Arrays are left unconverted.
  const Variant B = Arrays ? V2 : VarAsType(V2, VarType(V1));
  if (VarType(V1) != VarType(B))
    return -1;
  auto Sign = [](int X) { return X < 0 ? -1 : (X > 0 ? 1 : 0); };
  if (VarIsStr(V1))
    return Sign(CaseSensitive ? AnsiCompareStr(V1.AsString(), B.AsString())
                              : AnsiCompareText(V1.AsString(), B.AsString()));
  if (Arrays) {
    const int Low = VarArrayLowBound(V1), High = VarArrayHighBound(V1);
    if (Low != VarArrayLowBound(B) || High != VarArrayHighBound(B))
      return -1;
    // The first pair of elements that differs decides: (1, 5) against (1, 7) gives -1 from the
    // second pair.
    for (int I = Low; I <= High; ++I)
      if (const int R = CompareVariants(VarArrayGet(V1, I), VarArrayGet(B, I), CaseSensitive); R != 0)
        return R;
    return 0;
  }
  switch (VarCompareValue(V1, B)) {
  case vrLessThan: return -1;
  case vrEqual: return 0;
  default: return 1;
  }
}

// The format applies to the number and date types named here; a value of another type ignores it
// and is given as plain text.
QString FormatVariant(const Variant &V, const QString &Format) {
  switch (VarType(V)) {
  case varInteger:
  case varDouble: return FormatFloat(Format, V.AsDouble());
  case varCurrency: return FormatCurr(Format, V.AsDouble());
  case varDate: return FormatDateTime(Format, V.AsDateTime());
  default: return VarToStr(V);
  }
}

QString VariantToText(const Variant &V) {
  switch (VarType(V)) {
  case varEmpty:
  case varNull: return QString();
  case varSmallint:
  case varInteger:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64: return QString::number(V.AsInt64());
  case varSingle:
  case varDouble:
  case varCurrency: return FloatToDotText(V.AsDouble()) + QLatin1Char('C');
  case varDate: return FloatToDotText(V.AsDateTime()) + QLatin1Char('D');
  default: return VarToStr(V);
  }
}

Variant TextToVariant(const QString &Text) {
  // Needed before the suffix test: with an empty text Last would be -1, which equals the "not
  // found" result of indexOf.
  if (Text.isEmpty())
    return Variant(QString());
  const qsizetype Last = Text.size() - 1;
  // The first "C" must also be the last character, so a text with an earlier "C" is never taken
  // for a number.
  const bool Double = Text.indexOf(QLatin1Char('C')) == Last;
  const bool Date = !Double && Text.indexOf(QLatin1Char('D')) == Last;
  if (Double || Date) {
    double X;
    int Code;
    Val(Text.left(Last), X, Code);
    // Only a whole number becomes one; "ABC" stays the text it is.
    if (Code == 0)
      return Double ? Variant(X) : Variant::FromDate(X);
  }
  return Variant(Text);
}

// Dates give their day number and floats pass through; everything else is read from its text,
// first as a number, then as a date.
Variant VariantToFloat(const Variant &V) {
  switch (VarType(V)) {
  case varDate: return Variant(V.AsDateTime());
  case varSingle:
  case varDouble:
  case varCurrency: return Variant(V.AsDouble());
  default: break;
  }
  const TFormatSettings &FS = FormatSettings();
  QString Text = VarToStr(V);
  // Thousand separators must go before the decimal separator becomes a point. With "." for
  // thousands and "," for decimals, "1.234,5" turns into "1234,5" and then "1234.5"; in the other
  // order both points would be removed or kept alike.
  Text.remove(FS.ThousandSeparator);
  Text.replace(FS.DecimalSeparator, QLatin1Char('.'));
  double X;
  int Code;
  Val(Text, X, Code);
  if (Code == 0)
    return Variant(X);
  // Converts V itself, not Text, whose separators have been changed by now. A value that is no
  // date either leaves through the exception of VarToDateTime.
  return Variant(double(VarToDateTime(V)));
}

// --- Numbers and dates --------------------------------------------------------

namespace {

// Both "," and "." become the locale's decimal separator, so "1.5" and "1,5" read alike. It
// follows that neither can serve as a thousand separator in the callers.
QString WithLocaleSeparator(const QString &Text) {
  QString S = Text;
  const QChar Dec = FormatSettings().DecimalSeparator;
  S.replace(QLatin1Char(','), Dec).replace(QLatin1Char('.'), Dec);
  return S;
}

} // namespace

// An empty text gives 0, not Default; Default is for a text that fails to parse.
double TolerantStrToFloat(const QString &Text, double Default) {
  if (Text.isEmpty())
    return 0;
  QString S = WithLocaleSeparator(Text);
  // Runs after the separators are unified: "1 234,5" reads as 1234.5, but "1.234,5" now holds two
  // decimal separators and gives Default.
  S.remove(FormatSettings().ThousandSeparator).remove(QLatin1Char(' '));
  double X;
  return TryStrToFloat(S, X) ? X : Default;
}

double TextToFloatDef0(const QString &Text) {
  double X;
  return TryTextToFloat(Text, X) ? X : 0;
}

// Unlike TolerantStrToFloat, it removes no spaces or thousand separators, so "1 234,5" is refused
// unless the caller strips it first.
bool TryTextToFloat(const QString &Text, double &Value) { return TryStrToFloat(WithLocaleSeparator(Text), Value); }

QString DoubleQuoted(const QString &Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }

// FloatToStr writes the locale's separator; a comma is turned into a point so that Val can read
// the text back.
QString FloatToDotText(double X) {
  QString S = FloatToStr(X);
  return S.replace(QLatin1Char(','), QLatin1Char('.'));
}

// Digits is the power of ten to round to: -2 means hundredths and 2 means hundreds. 0.125 with -2
// gives 12.5 + 0.5 = 13 and so 0.13; 150 with 2 gives 1.5 + 0.5 = 2 and so 200. Rounding the
// magnitude and restoring the sign makes halves move away from zero, so -0.125 gives -0.13.
double RoundHalfAway(double X, int Digits) {
  const double Magnitude = std::abs(X);
  double R;
  if (Digits < 0) {
    // Multiplying by an exact power of ten keeps 0.125 * 100 exact, where
    // dividing by 0.01 would not.
    const double Scale = std::pow(10.0, -Digits);
    R = std::floor(Magnitude * Scale + 0.5) / Scale;
  } else {
    const double P = std::pow(10.0, Digits);
    R = std::floor(Magnitude / P + 0.5) * P;
  }
  return X < 0 ? -R : R;
}

// Builds a mask for FormatFloat, in which "," and "." are placeholders whatever the locale: 2
// decimals with thousands give "#,##0.00".
QString NumericMask(int Decimals, bool Thousands) {
  QString Mask = Thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (Decimals > 0)
    Mask += QLatin1Char('.') + QString(Decimals, QLatin1Char('0'));
  return Mask;
}

TDateTime TextToDate(const QString &Text) {
  const QChar Dec = FormatSettings().DecimalSeparator;
  // Exactly one separator means a day number with a fraction, such as "45000,5". A date like
  // "01.02.2024" has two and goes on to the date conversion.
  if (Text.count(Dec) == 1 || Text.count(QLatin1Char('.')) == 1 || Text.count(QLatin1Char(',')) == 1)
    return TolerantStrToFloat(Text, Date());
  try {
    return VarToDateTime(Variant(Text));
  } catch (const EVariantError &) {
    // A text that is no date gets a last try as a number; today is the result when that fails too.
    return TolerantStrToFloat(Text, Date());
  }
}

TDateTime VarToDateDef(const Variant &V) {
  if (!VarHasValue(V))
    return Date();
  if (VarType(V) == varDate || VarType(V) == varDouble)
    return V.AsDouble();
  if (VarIsStr(V)) {
    const QString Text = V.AsString();
    // Eight characters is the length of a short date such as "1.2.2024"; anything shorter is not
    // parsed and gives today.
    return Text.size() >= 8 ? TextToDate(Text) : Date();
  }
  return 0;
}

QString NormalizeDateSeparators(const QString &Text) {
  const QChar Sep = FormatSettings().DateSeparator;
  // One locale separator is enough to leave the whole text alone, even when it also holds others.
  if (Text.contains(Sep))
    return Text;
  QString S = Text;
  for (QChar &C : S)
    if (C == QLatin1Char('-') || C == QLatin1Char('.') || C == QLatin1Char('/'))
      C = Sep;
  return S;
}

// --- Splitting and joining -------------------------------------------------------

QString JoinNonEmpty(const QString &A, const QString &B, const QString &Separator) {
  if (A.isEmpty())
    return B;
  if (B.isEmpty())
    return A;
  return A + Separator + B;
}

// Without the delimiter, or with an empty one, the whole text goes to Left and Right is emptied.
// "a=b=c" split at "=" gives "a" and "b=c".
void SplitAtFirst(const QString &Delimiter, const QString &Text, QString &Left, QString &Right) {
  const qsizetype P = Delimiter.isEmpty() ? -1 : Text.indexOf(Delimiter);
  if (P < 0) {
    Left = Text;
    Right.clear();
    return;
  }
  // Text is read again after Left is assigned, so Left must not be the variable passed as Text.
  Left = Text.left(P);
  Right = Text.mid(P + Delimiter.size());
}

bool SplitAtChar(const QString &Text, QChar Ch, QString &Left, QString &Right) {
  const qsizetype P = Text.indexOf(Ch);
  // Both outputs keep their old values here, unlike in SplitAtFirst.
  if (P < 0)
    return false;
  Left = Text.left(P);
  Right = Text.mid(P + 1);
  return true;
}

QString TextBeforeChar(const QString &Text, QChar Ch) {
  const qsizetype P = Text.indexOf(Ch);
  return P < 0 ? Text : Text.left(P);
}

QString TextAfterChar(const QString &Text, QChar Ch) {
  const qsizetype P = Text.indexOf(Ch);
  return P < 0 ? QString() : Text.mid(P + 1);
}

// "a(b)c" gives "b". Without First the result is empty; without Last it runs to the end of the
// text.
QString TextBetweenChars(const QString &Text, QChar First, QChar Last) {
  return TextBeforeChar(TextAfterChar(Text, First), Last);
}

void ExtractDelimited(const QString &Text, TStrings &List, const QString &OpenMark, const QString &CloseMark,
                      bool AllowDuplicates) {
  List.Clear();
  if (OpenMark.isEmpty() || CloseMark.isEmpty())
    return;
  qsizetype From = 0;
  for (;;) {
    const qsizetype Open = Text.indexOf(OpenMark, From);
    if (Open < 0)
      return;
    const qsizetype Start = Open + OpenMark.size();
    const qsizetype Close = Text.indexOf(CloseMark, Start);
    if (Close < 0)
      return;
    const QString Item = Text.mid(Start, Close - Start);
    bool Known = false;
    // Duplicates are compared without regard to case, and the spelling met first is the one kept.
    if (!AllowDuplicates)
      for (int I = 0; I < List.Count() && !Known; ++I)
        Known = AnsiSameText(List.Strings(I), Item);
    if (!Known)
      List.Add(Item);
    // Continuing behind the closing mark lets ExtractMarked use one mark for both ends: "%a%b%c%"
    // gives "a" and "c", since "b" lies between two pairs.
    From = Close + CloseMark.size();
  }
}

void ExtractMarked(const QString &Text, TStrings &List, const QString &Mark, bool AllowDuplicates) {
  ExtractDelimited(Text, List, Mark, Mark, AllowDuplicates);
}

QString SemicolonsToLines(const QString &Text) {
  QString S = Text;
  return S.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
}

// Only the pair CR LF is replaced; a lone line feed stays in the text.
QString LinesToSemicolons(const QString &Text) {
  QString S = Text;
  return S.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
}

namespace {

// Calls Visit(start, length) for each word until it returns false.
template <class F> void ForEachWord(const QString &Text, const TCharSet &Delimiters, F Visit) {
  qsizetype I = 0;
  const qsizetype Len = Text.size();
  while (I < Len) {
    // Skipping the whole run of delimiters means there are no empty words: "a,,b" has two.
    while (I < Len && CharInSet(Text[I], Delimiters))
      ++I;
    if (I >= Len)
      return;
    const qsizetype Start = I;
    while (I < Len && !CharInSet(Text[I], Delimiters))
      ++I;
    if (!Visit(Start, I - Start))
      return;
  }
}

} // namespace

int WordCount(const QString &Text, const TCharSet &Delimiters) {
  int Count = 0;
  ForEachWord(Text, Delimiters, [&](qsizetype, qsizetype) {
    ++Count;
    return true;
  });
  return Count;
}

// Positions count from 1, and 0 means there is no such word, which includes any N below 1. For "ab
// cd" with a space as delimiter, word 2 starts at 4.
int WordPosition(int N, const QString &Text, const TCharSet &Delimiters) {
  int Count = 0, Result = 0;
  ForEachWord(Text, Delimiters, [&](qsizetype Start, qsizetype) {
    if (++Count < N)
      return true;
    if (Count == N)
      Result = int(Start) + 1;
    return false;
  });
  return Result;
}

QString ExtractWord(int N, const QString &Text, const TCharSet &Delimiters) {
  int Count = 0;
  QString Result;
  ForEachWord(Text, Delimiters, [&](qsizetype Start, qsizetype Length) {
    if (++Count < N)
      return true;
    if (Count == N)
      Result = Text.mid(Start, Length);
    return false;
  });
  return Result;
}

// --- Characters --------------------------------------------------------------------

QString ReplaceChar(const QString &Text, QChar OldCh, QChar NewCh) {
  QString S = Text;
  return S.replace(OldCh, NewCh);
}

QString ReplaceCharsInSet(const QString &Text, const TCharSet &Chars, QChar NewCh) {
  QString S = Text;
  for (QChar &C : S)
    if (CharInSet(C, Chars))
      C = NewCh;
  return S;
}

QString RemoveChar(const QString &Text, QChar Ch) {
  QString S = Text;
  return S.remove(Ch);
}

QString RemoveCharsInSet(const QString &Text, const TCharSet &Chars) {
  QString S;
  S.reserve(Text.size());
  for (QChar C : Text)
    if (!CharInSet(C, Chars))
      S += C;
  return S;
}

QString ReplaceAllText(const QString &Text, const QString &Old, const QString &New) {
  // Qt would insert New around every character for an empty search text.
  if (Old.isEmpty())
    return Text;
  QString S = Text;
  return S.replace(Old, New, Qt::CaseSensitive);
}

// Positions count from 1. A character that is not found gives the position just past the end, so a
// caller can cut up to it without a special case: in "a;b", ";" from 1 gives 2 and from 3 gives 4.
// A Start past the end gives 0.
int CharPosFrom(const QString &Text, QChar Ch, int Start) {
  if (Start > Text.size())
    return 0;
  const qsizetype P = Text.indexOf(Ch, qMax(Start, 1) - 1);
  return P < 0 ? int(Text.size()) + 1 : int(P) + 1;
}

int CountChar(const QString &Text, QChar Ch) { return int(Text.count(Ch)); }

QString CharString(QChar Ch, int Count) { return Count <= 0 ? QString() : QString(Count, Ch); }

QString PadLeft(QChar Ch, const QString &Text, int Width) {
  return Text.size() >= Width ? Text : CharString(Ch, Width - int(Text.size())) + Text;
}

QString PadRight(QChar Ch, const QString &Text, int Width) {
  return Text.size() >= Width ? Text : Text + CharString(Ch, Width - int(Text.size()));
}

// Keeps the start of a text that is too long and pads a short one on the right; FitRight does the
// reverse. "abcd" to 3 gives "abc" here and "bcd" there. A negative width gives an empty text.
QString FitLeft(const QString &Text, int Width, QChar Ch) {
  return Text.size() > Width ? Text.left(qMax(Width, 0)) : PadRight(Ch, Text, Width);
}

QString FitRight(const QString &Text, int Width, QChar Ch) {
  return Text.size() > Width ? Text.right(qMax(Width, 0)) : PadLeft(Ch, Text, Width);
}

// Reverses EmptyToUnderscore, so a text that really is "_" comes back empty.
QString UnderscoreToEmpty(const QString &Text) { return Text == QLatin1String("_") ? QString() : Text; }

QString EmptyToUnderscore(const QString &Text) { return Text.isEmpty() ? QStringLiteral("_") : Text; }

// --- Comparison ------------------------------------------------------------------------

bool SameTextCI(const QString &A, const QString &B) { return CompareText(A, B) == 0; }

// True when the shorter text starts the longer one, as "ab" and "abc". The first test is needed
// because an empty text would otherwise match everything.
bool SameLeading(const QString &A, const QString &B) {
  if (A.isEmpty() != B.isEmpty())
    return false;
  const qsizetype N = qMin(A.size(), B.size());
  return QStringView(A).left(N) == QStringView(B).left(N);
}

// --- Warning ------------------------------------------------------------------------------

bool FileExistsOrWarn(const QString &FileName) {
  // A folder of that name does not count. Without GuiSupport the result is the same but no message
  // appears.
  if (QFileInfo(FileName).isFile())
    return true;
  if (GuiSupport)
    GuiSupport->ShowMessageText(QStringLiteral("Nie odnaleziono pliku \r\n\"%1\"").arg(FileName));
  return false;
}

// --- TTextItem ----------------------------------------------------------------------------

TTextItem::TTextItem(TCollection *Collection) : TCollectionItem(Collection) {}

TTextItem::~TTextItem() = default;

QString TTextItem::GetNote() const { return FNote; }

void TTextItem::SetNote(const QString &Value) {
  FNote = Value;
  TextChanged();
}

void TTextItem::SetStrings(const TStrings &Value) {
  FStrings.Assign(Value);
  TextChanged();
}

void TTextItem::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TTextItem *>(Source)) {
    // Holds the collection's update while both parts are copied, and TextChanged is called once,
    // after the item is complete.
    TUpdateScope<TCollection> Update(Collection());
    FStrings.Assign(Other->FStrings);
    FNote = Other->GetNote();
    TextChanged();
    return;
  }
  // A source of another class, or null, is left to the base class.
  TCollectionItem::Assign(Source);
}

QString TTextItem::GetDisplayName() const {
  // An item without lines is named by its index, so the first is "Strings0".
  if (FStrings.Count() == 0)
    return QStringLiteral("Strings%1").arg(Index());
  return FStrings.Strings(0);
}
