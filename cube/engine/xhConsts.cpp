/*
 * Turns enumeration values into caption texts, maps database field types to cube storage types,
 * and hashes and splits strings. A caption passes through two stages: a table indexed by the
 * enumeration value gives a key with its English text, then the lookup in the global
 * TranslationTable picks the translation or keeps the English. That table is read anew on each
 * call, so captions follow a change of it without any reset here. The hash and list helpers keep
 * no state; their callers carry the running hash or position.
 */
#include "cube/engine/xhConsts.h"
#include "cube/engine/xhArrays.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/WideText.h"

#include <iterator>

TTranslationTable *TranslationTable = nullptr;

QString GetLocalizedText(const QString &Key, const QString &Text) {
  QString Result;
  if (TranslationTable && TranslationTable->Keys && TranslationTable->Texts) {
    int32_t Index;
    // The index found in Keys is checked against Texts too, so a shorter Texts list falls back to
    // the English text. An empty translation does the same.
    if (TranslationTable->Keys->Find(Key, Index) && Index < TranslationTable->Texts->Count())
      Result = TranslationTable->Texts->Strings(Index);
  }
  return Result.isEmpty() ? Text : Result;
}

QString TKeyedText::Localized() const {
  if (!Key)
    return QString();
  return GetLocalizedText(QString::fromUtf16(Key), QString::fromUtf16(Text));
}

namespace {

// Indexed directly by TFunction, so the entries must keep the order of the enumeration. The assert
// below catches a wrong count, but not two swapped entries.
constexpr TKeyedText SummaryTypeTexts[] = {
    {u"xhstSum", u"Sum"},
    {u"xhstCount", u"Count"},
    {u"xhstAverage", u"Average"},
    {u"xhstMin", u"Min"},
    {u"xhstMax", u"Max"},
    {u"xhstVariance", u"Variance"},
    {u"xhstStdDev", u"Standard deviation"},
    {u"xhstMeanAbsDev", u"Average deviation"},
    {u"xhstSkewness", u"Skewness"},
    {u"xhstKurtosis", u"Kurtosis"},
    {u"xhstMedian", u"Median"},
    {u"xhstCustom", u"Custom aggregate function"},
};
static_assert(std::size(SummaryTypeTexts) == stCustom1 + 1);

constexpr TKeyedText SubFunctionTexts[] = {
    {u"xhsstValue", u"Agg. value"},
    {u"xhsstRankByRow", u"Row rank"},
    {u"xhsstRankByCol", u"Col rank"},
    {u"xhsstPercentByRow", u"% ROW"},
    {u"xhsstPercentByCol", u"% COL"},
    {u"xhsstCompareWithPrevByRow", u"Prev. row compare"},
    {u"xhsstCompareWithPrevByCol", u"Prev. col compare"},
    {u"xhsstCumulativeSumByRow", u"Row cumul. Sum"},
    {u"xhsstCumulativeSumByCol", u"Col cumul. Sum"},
    {u"xhsstCustom", u"Custom sub-function"},
};
static_assert(std::size(SubFunctionTexts) == sstCustom1 + 1);

constexpr TKeyedText TotalAppearanceTexts[] = {
    {u"xhtaFirst", u"Show total first"},
    {u"xhtaLast", u"Show total last"},
    {u"xhtaInvisible", u"Don't show total"},
};
static_assert(std::size(TotalAppearanceTexts) == taInvisible + 1);

constexpr TKeyedText SortTypeTexts[] = {
    {u"xhSortByDatabase", u"Sort by database order"},
    {u"xhSortByNameStr", u"Sort by name"},
    {u"xhSortByNameDescStr", u"Sort by name desc"},
    {u"xhCustomSortStr", u"Custom sort"},
};
static_assert(std::size(SortTypeTexts) == dsCustom + 1);

} // namespace

// Custom functions share the last entry: stCustom3 (13) is clamped to stCustom1 (11).
TKeyedText SummaryTypeKeyedCaption(TFunction F) { return SummaryTypeTexts[F < stCustom1 ? F : stCustom1]; }

TKeyedText SecondarySummaryTypeKeyedCaption(TSubFunction F) {
  return SubFunctionTexts[F < sstCustom1 ? F : sstCustom1];
}

// A value out of range gives a null key, which Localized turns into an empty string.
TKeyedText TotalAppearanceKeyedCaption(TTotalAppearance T) {
  return T <= taInvisible ? TotalAppearanceTexts[T] : TKeyedText();
}

TKeyedText SortTypeKeyedCaption(TDimSortType T) { return T <= dsCustom ? SortTypeTexts[T] : TKeyedText(); }

QString SummaryTypeCaption(TFunction F) { return SummaryTypeKeyedCaption(F).Localized(); }
QString SecondarySummaryTypeCaption(TSubFunction F) { return SecondarySummaryTypeKeyedCaption(F).Localized(); }
QString TotalAppearanceCaption(TTotalAppearance T) { return TotalAppearanceKeyedCaption(T).Localized(); }
QString SortTypeCaption(TDimSortType T) { return SortTypeKeyedCaption(T).Localized(); }

uint8_t FieldTypeToCubeType(TFieldType FieldType) {
  switch (FieldType) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc: return cubeInteger;
  case ftBoolean: return cubeBoolean;
  case ftFloat:
  case ftBCD:
  case ftLargeint: return cubeFloat;
  case ftCurrency: return cubeCurrency;
  case ftDate:
  case ftTime:
  case ftDateTime: return cubeDateTime;
  default: return cubeWideString;
  }
}

int32_t WideStringHash(const QString &S) { return WideStringHashFrom(0, S); }

int32_t WideStringHashFrom(int32_t Hash, QStringView S) {
  // The fold keeps the top four bits clear, so a finished hash is also the running state.
  uint32_t H = uint32_t(Hash);
  for (const QChar C : S) {
    H = (H << 4) + (C.unicode() & 0xFF);
    // The shift pushes bits into the top four. They are folded into bits 4 to 7 and cleared, so
    // the next shift loses nothing. Short texts never get there: "AB" gives 0x41, then 0x410 +
    // 0x42 = 0x452.
    const uint32_t G = H & 0xF0000000u;
    if (G) {
      H ^= G >> 24;
      H &= ~G;
    }
  }
  return int32_t(H & 0x7FFFFFFF);
}

int MonthNumberFromName(const QString &Name) {
  const TFormatSettings &Settings = FormatSettings();
  for (int I = 0; I < 12; ++I)
    if (WideSameText(Name, Settings.LongMonthNames[I]))
      return I + 1;
  return -1;
}

void NextListItem(const QString &List, int &Index, QString &Item) {
  if (Index < 1) // a position before the list reads from its start
    Index = 1;
  const int Start = Index;
  while (Index <= List.size() && List[Index - 1] != QLatin1Char(';'))
    ++Index;
  Item = WideTrim(List.mid(Start - 1, Index - Start));
  // Steps past the ';', or past the end after the last item. For "a; b", Index goes 1, 3, 6, and 6
  // exceeds the size of 4, which is how a caller sees the end.
  ++Index;
}

// Items are compared after trimming, but the position returned is that before trimming: "b" in "a;
// b" gives 3, the blank. An empty item after a final ';' is not found, since the position is then
// already past the list.
int ListItemPosition(const QString &Item, const QString &List) {
  int Position = 1;
  QString Text;
  do {
    if (Position > List.size())
      return -1;
    const int Start = Position;
    NextListItem(List, Position, Text);
    if (Text == Item)
      return Start;
  } while (true);
}

TEventArgs::~TEventArgs() = default;
void TEventArgs::Reset() {}
void TEventArgs::Assign(const TEventArgs &) {}
