#include "cube/export/xhXLS.h"
#include "cube/export/xhXLS_p.h"

#include <algorithm>
#include <cstring>

// XF records: the default table, the bit operations on a BIFF8 body and its BIFF4 form.

namespace {

// Words of a default XF body at offsets 0, 2, 4, 6, 8 and 18 (10 to 17 are zero).
struct TXlsDefaultXF {
  uint16_t Font, Format, Type, Align, Attr, Colors;
};

constexpr TXlsDefaultXF XlsDefaultXFs[21] = {
    {0, 0, 0xFFF5, 0x0020, 0x0000, 0x20C0},    {1, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {1, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {2, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {2, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},
    {0, 0, 0xFFF5, 0x0020, 0xF400, 0x20C0},    {0, 0, 0x0001, 0x0020, 0x0000, 0x20C0},
    {0, 0x2A, 0xFFF5, 0x0020, 0x0000, 0x20C0}, {0, 0x2B, 0xFFF5, 0x0020, 0x0000, 0x20C0},
    {0, 0x2C, 0xFFF5, 0x0020, 0x0000, 0x20C0}, {0, 0x2D, 0xFFF5, 0x0020, 0x0000, 0x20C0},
    {0, 0x09, 0xFFF5, 0x0020, 0x0000, 0x20C0},
};

constexpr uint16_t XlsAttrAlignment = 0x1000;
constexpr uint16_t XlsAttrBorder = 0x2000;
constexpr uint16_t XlsAttrBackground = 0x4000;
// Both fill colours automatic (64): no background of its own.
constexpr uint16_t XlsNoFillColors = 0x2040;

// BIFF4's "automatic" colours of a fill: the window text and window background.
constexpr uint16_t XlsBiff4WindowText = 24;
constexpr uint16_t XlsBiff4WindowBackground = 25;
constexpr int XlsBiff4PaletteLast = 23;

// A BIFF8 colour index as BIFF4 has it: fixed colours 0 to 7 as they are, palette
// colours as the nearest of BIFF4's palette, the automatic ones as BIFF4's own.
uint16_t XlsBiff4Color(uint16_t Index, uint16_t Automatic) {
  if (Index < XLSPaletteFirst)
    return Index;
  if (Index <= XLSPaletteLast)
    return NearestPaletteIndexIn(XLSPaletteColor(Index), XLSPaletteFirst, XlsBiff4PaletteLast);
  if (Index == XLSColorWindowText)
    return XlsBiff4WindowText;
  if (Index == XLSColorWindowBackground)
    return XlsBiff4WindowBackground;
  return Automatic;
}

// A BIFF4 border byte: the line style (3 bits) with the automatic colour.
uint8_t XlsBiff4Line(unsigned Style) { return Style == 0 ? 0 : uint8_t(0xC0 | std::min(Style, 7u)); }

} // namespace

// --- TXLSCellFormat

TXLSCellFormat::TXLSCellFormat(TXLSCellFormats *Owner, const TXLSXFBody &Data) : Owner(Owner), Data(Data) {
  ++Owner->NumFormats().Items(NumFormatIndex())->UseCount;
}

void TXLSCellFormat::SetAttribute(uint16_t Flag, bool On) { Put16(8, On ? Get16(8) | Flag : Get16(8) & ~Flag); }

void TXLSCellFormat::UpdateBackgroundFlag() {
  SetAttribute(XlsAttrBackground, (Get16(18) & 0x3FFF) != XlsNoFillColors);
}

void TXLSCellFormat::SetFillColor(uint8_t C) {
  Put16(18, uint16_t((Get16(18) & ~0x007F) | (C & 0x7F)));
  UpdateBackgroundFlag();
  if (C != XLSColorWindowText) {
    SetFillPattern(1);
    SetPatternBackColor(9);
  }
}

void TXLSCellFormat::SetFillPattern(uint8_t Pattern) {
  Put32(14, (Get32(14) & 0x03FFFFFFu) | uint32_t(Pattern & 0x3F) << 26);
  SetAttribute(XlsAttrBackground, Pattern != 0);
}

void TXLSCellFormat::SetPatternBackColor(uint8_t C) {
  Put16(18, uint16_t((Get16(18) & ~0x3F80) | (C & 0x7F) << 7));
  UpdateBackgroundFlag();
}

void TXLSCellFormat::SetAlignment(TAlignment A) {
  uint8_t Horizontal = 0;
  switch (A) {
  case taLeftJustify: Horizontal = 1; break;
  case taRightJustify: Horizontal = 3; break;
  case taCenter: Horizontal = 2; break;
  }
  Data[6] = uint8_t((Data[6] & ~0x07) | Horizontal);
  // Wrap, horizontal or vertical alignment set.
  SetAttribute(XlsAttrAlignment, (Data[6] & 0x7F) != 0);
}

void TXLSCellFormat::SetNumFormat(const TXLSNumFormat &Format) { Put16(2, uint16_t(Format.Index)); }

void TXLSCellFormat::SetBorders(bool Left, bool Top, bool Right, bool Bottom, uint8_t LineStyle, uint8_t ColorIndex) {
  uint16_t Lines = Get16(10);
  uint16_t LeftRight = Get16(12);
  uint32_t TopBottom = Get32(14);
  const unsigned S = LineStyle & 0x0F;
  const unsigned C = ColorIndex & 0x7F;
  if (Left) {
    Lines = uint16_t((Lines & ~0x000F) | S);
    LeftRight = uint16_t((LeftRight & ~0x007F) | C);
  }
  if (Right) {
    Lines = uint16_t((Lines & ~0x00F0) | S << 4);
    LeftRight = uint16_t((LeftRight & ~0x3F80) | C << 7);
  }
  if (Top) {
    Lines = uint16_t((Lines & ~0x0F00) | S << 8);
    TopBottom = (TopBottom & ~0x7Fu) | C;
  }
  if (Bottom) {
    Lines = uint16_t((Lines & ~0xF000) | S << 12);
    TopBottom = (TopBottom & ~0x3F80u) | C << 7;
  }
  Put16(10, Lines);
  Put16(12, LeftRight);
  Put32(14, TopBottom);
  const unsigned DiagonalStyle = TopBottom >> 21 & 0x0F;
  SetAttribute(XlsAttrBorder, Lines != 0 || DiagonalStyle != 0);
}

TXLSBIFF4XFBody TXLSCellFormat::ToBIFF4() const {
  const int32_t Ordinal = Owner->NumFormats().BIFF4Ordinal(NumFormatIndex());
  if (Ordinal > 0xFF)
    throw Exception(QStringLiteral("A BIFF4 sheet holds at most 256 number formats; XF %1 needs format record %2")
                        .arg(Index)
                        .arg(Ordinal + 1));
  const uint16_t Lines = Get16(10);
  const uint16_t Colors = Get16(18);
  const uint16_t Pattern = uint16_t(Get32(14) >> 26);
  TXLSBIFF4XFBody B{};
  B[0] = uint8_t(FontIndex());
  B[1] = uint8_t(Ordinal);
  B[4] = 0x20; // vertical alignment bottom
  B[5] = uint8_t(0x08 | (NumFormatIndex() != 0 ? 0x04 : 0) | (Lines != 0 ? 0x20 : 0) | (Pattern != 0 ? 0x40 : 0));
  const uint16_t Background = uint16_t(Pattern | XlsBiff4Color(Colors & 0x7F, XlsBiff4WindowText) << 6 |
                                       XlsBiff4Color(Colors >> 7 & 0x7F, XlsBiff4WindowBackground) << 11);
  B[6] = uint8_t(Background);
  B[7] = uint8_t(Background >> 8);
  B[8] = XlsBiff4Line(Lines >> 8 & 0x0F);   // top
  B[9] = XlsBiff4Line(Lines & 0x0F);        // left
  B[10] = XlsBiff4Line(Lines >> 12 & 0x0F); // bottom
  B[11] = XlsBiff4Line(Lines >> 4 & 0x0F);  // right
  return B;
}

// --- TXLSCellFormats

size_t TXLSCellFormats::TBodyHash::operator()(const TXLSXFBody &Body) const {
  uint64_t A, B;
  uint32_t C;
  std::memcpy(&A, Body.data(), 8);
  std::memcpy(&B, Body.data() + 8, 8);
  std::memcpy(&C, Body.data() + 16, 4);
  uint64_t H = A * 0x9E3779B97F4A7C15ull;
  H = (H ^ (H >> 29) ^ B) * 0xBF58476D1CE4E5B9ull;
  H = (H ^ (H >> 32) ^ C) * 0x94D049BB133111EBull;
  return size_t(H ^ (H >> 31));
}

TXLSCellFormats::TXLSCellFormats(TXLSNumFormats &NumFormats) : FNumFormats(NumFormats) {
  for (const TXlsDefaultXF &D : XlsDefaultXFs) {
    TXLSXFBody Body{};
    const uint16_t Words[5] = {D.Font, D.Format, D.Type, D.Align, D.Attr};
    for (int I = 0; I < 5; ++I) {
      Body[2 * I] = uint8_t(Words[I]);
      Body[2 * I + 1] = uint8_t(Words[I] >> 8);
    }
    Body[18] = uint8_t(D.Colors);
    Body[19] = uint8_t(D.Colors >> 8);
    Append(std::make_unique<TXLSCellFormat>(this, Body));
  }
  for (const TXlsDefaultXF &D : XlsDefaultXFs)
    if (D.Format != 0)
      NumFormats.Items(D.Format)->UseCount = 1;
}

TXLSCellFormat *TXLSCellFormats::Find(const TXLSCellFormat &XF) const {
  const auto It = FIndex.find(XF.Data);
  return It == FIndex.end() ? nullptr : It->second;
}

TXLSCellFormat *TXLSCellFormats::Append(std::unique_ptr<TXLSCellFormat> XF) {
  XF->Index = TObjectArray::Add(XF.get());
  TXLSCellFormat *F = XF.release();
  FIndex[F->Data] = F; // the newest of equal bodies is the one found
  return F;
}
