#include "cube/export/xhXLS.h"
#include "cube/export/xhXLS_p.h"

#include "platform/gui/Font.h"

#include <algorithm>
#include <cstdlib>

// Colours, number formats and fonts of the XLS model.

namespace {

// The default BIFF8 palette, entries 8 to 63, as 0xRRGGBB.
constexpr uint32_t XlsPaletteRGB[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, // 8
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, // 16
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, // 24
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, // 32
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, // 40
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, // 48
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333, // 56
};

// The built-in number formats; positions 23 to 36 are empty and never matched.
const char *const XlsBuiltInFormats[50] = {
    "",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "_($#,##0_);($#,##0)",
    "_($#,##0_);[Red]($#,##0)",
    "_($#,##0.00_);($#,##0.00)",
    "_($#,##0.00_);[Red]($#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/?\?", // "# ??/??" (escaped: no trigraph)
    "m/d/yy",
    "d-mmm-y",
    "d-mmm",
    "mmmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:SS",
    "m/d/yy h:mm",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)",
    "#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "# #0.0E+0",
    "@",
};

// The comparison key of a format string: what lies outside double-quoted text and
// backslash escapes is case-folded, literal text stays as it is.
QString XlsFormatKey(const QString &Format) {
  QString Key;
  Key.reserve(Format.size());
  qsizetype Plain = 0; // start of the run not yet copied
  bool Quoted = false;
  const auto FlushPlain = [&](qsizetype End) {
    if (End > Plain)
      Key += Format.mid(Plain, End - Plain).toCaseFolded();
  };
  for (qsizetype I = 0; I < Format.size(); ++I) {
    const QChar C = Format[I];
    if (Quoted) {
      Key += C;
      Quoted = C != u'"';
      Plain = I + 1;
    } else if (C == u'"' || C == u'\\') {
      FlushPlain(I);
      Key += C;
      if (C == u'"')
        Quoted = true;
      else if (I + 1 < Format.size())
        Key += Format[++I];
      Plain = I + 1;
    }
  }
  FlushPlain(Format.size());
  return Key;
}

} // namespace

// --- Colours

TColor XLSPaletteColor(int Index) {
  const uint32_t V = XlsPaletteRGB[Index - XLSPaletteFirst];
  return RGBColor(int(V >> 16), int(V >> 8 & 0xFF), int(V & 0xFF));
}

uint8_t NearestPaletteIndexIn(TColor Color, int First, int Last) {
  if (IsSystemColor(Color))
    Color = ColorToRGB(Color);
  const int R = GetRValue(Color), G = GetGValue(Color), B = GetBValue(Color);
  int Best = 0xFFFFFF;
  int Result = First;
  for (int I = First; I <= Last; ++I) {
    const uint32_t P = XlsPaletteRGB[I - XLSPaletteFirst];
    const int Distance = std::abs(R - int(P >> 16)) + std::abs(G - int(P >> 8 & 0xFF)) + std::abs(B - int(P & 0xFF));
    if (Distance < Best) {
      Best = Distance;
      Result = I;
    }
  }
  return uint8_t(Result);
}

uint8_t NearestPaletteIndex(TColor Color) {
  // Every cell of an export asks, mostly for the few colours of the grid's cell kinds.
  struct TEntry {
    TColor Color;
    uint8_t Index;
  };
  thread_local TEntry Cache[16] = {};
  if (IsSystemColor(Color))
    Color = ColorToRGB(Color);
  const uint32_t C = uint32_t(Color);
  TEntry &E = Cache[(C ^ C >> 7 ^ C >> 13 ^ C >> 21) & 15];
  if (E.Index == 0 || E.Color != Color)
    E = {Color, NearestPaletteIndexIn(Color, XLSPaletteFirst, XLSPaletteLast)};
  return E.Index;
}

uint8_t FontColorIndex(TColor Color) {
  if (IsSystemColor(Color))
    Color = ColorToRGB(Color);
  switch (Color) {
  case clBlack: return 8;
  case clMaroon: return 16;
  case clRed: return 10;
  case clGreen: return 17;
  case clOlive: return 19;
  case clLime: return 11;
  case clYellow: return 13;
  case clNavy: return 18;
  case clPurple: return 36;
  case clTeal: return 49;
  case clGray: return 55;
  case clSilver: return 22;
  case clBlue: return 12;
  case clFuchsia: return 33;
  case clAqua: return 15;
  default: return NearestPaletteIndex(Color);
  }
}

bool HasWideChars(const QString &Text) {
  for (const QChar C : Text)
    if (C.unicode() > 0xFF)
      return true;
  return false;
}

QString XLSColontitleText(const QString &Text) {
  static const struct {
    QLatin1String Macro;
    QLatin1String Code;
  } Codes[] = {{QLatin1String("&[Page]"), QLatin1String("&P")},
               {QLatin1String("&[Pages]"), QLatin1String("&N")},
               {QLatin1String("&[Date]"), QLatin1String("&D")},
               {QLatin1String("&[Time]"), QLatin1String("&T")}};
  QString Result;
  Result.reserve(Text.size() + 8);
  for (qsizetype I = 0; I < Text.size();) {
    const QChar C = Text[I];
    if (C == u'\r') {
      Result += QLatin1Char('\n');
      I += I + 1 < Text.size() && Text[I + 1] == u'\n' ? 2 : 1;
      continue;
    }
    if (C != u'&') {
      Result += C;
      ++I;
      continue;
    }
    const QStringView Rest = QStringView(Text).mid(I);
    const auto Code = std::find_if(std::begin(Codes), std::end(Codes), [&](const auto &M) {
      return Rest.startsWith(M.Macro, Qt::CaseInsensitive);
    });
    if (Code != std::end(Codes)) {
      Result += Code->Code;
      I += Code->Macro.size();
    } else {
      Result += QLatin1String("&&");
      ++I;
    }
  }
  return Result;
}

QString XLSSheetName(const QString &Name) {
  QString Result = Name.left(31);
  for (QChar &C : Result)
    if (QStringView(u"[]:*?/\\").contains(C))
      C = u'_';
  return Result.isEmpty() ? QStringLiteral("VorantisGrid") : Result;
}

// --- Number formats

TXLSNumFormats::TXLSNumFormats() {
  for (int I = 0; I < 50; ++I) {
    auto F = std::make_unique<TXLSNumFormat>();
    F->FormatString = QString::fromLatin1(XlsBuiltInFormats[I]);
    F->Index = TObjectArray::Add(F.get());
    TXLSNumFormat *Format = F.release();
    if (!Format->FormatString.isEmpty())
      FIndex.insert(XlsFormatKey(Format->FormatString), Format);
  }
}

TXLSNumFormat *TXLSNumFormats::Find(const QString &FormatString) const {
  if (FormatString.isEmpty())
    return nullptr;
  return FIndex.value(XlsFormatKey(FormatString), nullptr);
}

TXLSNumFormat *TXLSNumFormats::Add(const QString &FormatString) {
  if (FormatString.isEmpty())
    return Items(0);
  // Cells of one column mostly share their format: the same string gives the same entry.
  if (FLastFormat == nullptr || FormatString != FLastString) {
    const QString Key = XlsFormatKey(FormatString);
    FLastFormat = FIndex.value(Key, nullptr);
    if (FLastFormat == nullptr) {
      auto F = std::make_unique<TXLSNumFormat>();
      F->FormatString = FormatString;
      F->Index = TObjectArray::Add(F.get());
      FLastFormat = F.release();
      FIndex.insert(Key, FLastFormat);
    }
    FLastString = FormatString;
  }
  ++FLastFormat->UseCount;
  return FLastFormat;
}

int32_t TXLSNumFormats::BIFF4Ordinal(int32_t Index) const {
  if (Index == 0)
    return 0;
  int32_t Ordinal = 1;
  for (int32_t I = 1; I < Index; ++I)
    if (Items(I)->UseCount >= 1)
      ++Ordinal;
  return Ordinal;
}

// --- Fonts

void TXLSFont::AssignFont(const TFont &Font) {
  Charset = uint8_t(Font.Charset());
  Family = 2;
  ColorIndex = FontColorIndex(Font.Color());
  Name = Font.Name();
  Height = Font.Size() * 20;
  Reserved = 0;
  Style = uint8_t(Font.Style().toInt());
}

bool TXLSFont::MatchesFont(const TFont &Font) const {
  return UseCount >= 1 && Charset == uint8_t(Font.Charset()) && Name == Font.Name() && Height == Font.Size() * 20 &&
         Style == uint8_t(Font.Style().toInt()) && ColorIndex == FontColorIndex(Font.Color());
}

bool TXLSFont::SameAttributes(const TXLSFont &Other) const {
  return Name == Other.Name && Charset == Other.Charset && Family == Other.Family && ColorIndex == Other.ColorIndex &&
         Height == Other.Height && Style == Other.Style && Reserved == Other.Reserved;
}

TXLSFonts::TXLSFonts() {
  for (int I = 0; I < 5; ++I)
    AddNew();
}

TXLSFont *TXLSFonts::Append(std::unique_ptr<TXLSFont> Font) {
  Font->Index = TObjectArray::Add(Font.get());
  return Font.release();
}

TXLSFont *TXLSFonts::AddNew() { return Append(std::make_unique<TXLSFont>()); }

TXLSFont *TXLSFonts::AddFont(const TFont &Font) {
  TXLSFont *F = AddNew();
  F->AssignFont(Font);
  return F;
}

TXLSFont *TXLSFonts::Find(const TXLSFont &Font) const {
  for (int32_t I = Count() - 1; I >= 0; --I) {
    TXLSFont *F = Items(I);
    if (F->UseCount >= 1 && F->SameAttributes(Font))
      return F;
  }
  return nullptr;
}

int32_t TXLSFonts::UseFont(const TFont &Font, int32_t CurrentIndex) {
  if (FLastFont == nullptr || Font.Generation() != FLastGeneration) {
    if (CurrentIndex < Count() && Items(CurrentIndex)->MatchesFont(Font))
      return CurrentIndex;
    TXLSFont Candidate;
    Candidate.AssignFont(Font);
    FLastFont = Find(Candidate);
    if (FLastFont == nullptr) {
      // Counted once below, as a found one is.
      FLastFont = Append(std::make_unique<TXLSFont>(Candidate));
    }
    FLastGeneration = Font.Generation();
  } else if (FLastFont->Index == CurrentIndex) {
    // The only font with UseCount >= 1 and these attributes is the one that matches.
    return CurrentIndex;
  }
  ++FLastFont->UseCount;
  return FLastFont->Index;
}
