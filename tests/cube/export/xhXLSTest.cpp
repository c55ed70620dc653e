/*
 * Builds small spreadsheet models in memory and compares their list positions, use counts and raw
 * record bodies with fixed expectations; no file is written. A TXLSGlobal holds the lists that
 * work together: a cell's ApplyFormat looks up its font, number format and XF, shares a match or
 * appends a new entry, and counts the use. Indexes therefore depend on the order of the calls, and
 * where the rows of a case table share one model, moving or inserting a row changes the numbers
 * expected after it. The XF bodies are written as hex in file order, so a two-byte value shows its
 * low byte first.
 */
#include "cube/export/xhXLS.h"

#include "ErrorOf.h"
#include "HexBytes.h"
#include "platform/gui/Font.h"

#include <gtest/gtest.h>

namespace {

// The length is passed explicitly because the bodies are full of zero bytes, which would otherwise
// end the text. The constructor copies the bytes, so an array returned as a temporary may be
// passed in.
template <size_t N> QByteArray XlsBytes(const std::array<uint8_t, N> &A) {
  return QByteArray(reinterpret_cast<const char *>(A.data()), qsizetype(N));
}

// XF 15, the cell XF every cell starts with.
const char *const XlsCellXF = "0000 0000 0100 2000 0000 0000 0000 00000000 c020";

// The caller owns the font. Tables and cells are handed a plain pointer from it, so the result has
// to stay in a variable for as long as they are used.
std::unique_ptr<TFont> XlsFont(const QString &Name, int Size, TFontStyles Style, TColor Color, int Charset) {
  auto F = std::make_unique<TFont>();
  F->SetName(Name);
  F->SetSize(Size);
  F->SetStyle(Style);
  F->SetColor(Color);
  F->SetCharset(Charset);
  return F;
}

} // namespace

TEST(XLSColors, PaletteAndFontColorIndexes) {
  struct TCase {
    const char *Name;
    TColor Color;
    int Nearest;
    // Differs from Nearest in four rows, where fonts get the fixed indexes 33, 36, 49 and 55; in
    // the others both functions must agree.
    int Font;
  };
  // The 99CCFF row is one step off in each channel (98 for 99, CD for CC, FE for FF), so an exact
  // comparison would miss entry 44 and a real distance search is needed.
  const TCase Cases[] = {
      {"black", clBlack, 8, 8},
      {"white", clWhite, 9, 9},
      {"red", clRed, 10, 10},
      {"lime", clLime, 11, 11},
      {"blue", clBlue, 12, 12},
      {"yellow", clYellow, 13, 13},
      {"fuchsia: the lower of 14 and 33, but fixed 33 for fonts", clFuchsia, 14, 33},
      {"aqua", clAqua, 15, 15},
      {"maroon", clMaroon, 16, 16},
      {"green", clGreen, 17, 17},
      {"navy", clNavy, 18, 18},
      {"olive", clOlive, 19, 19},
      {"purple: fixed 36 for fonts", clPurple, 20, 36},
      {"teal: fixed 49 for fonts", clTeal, 21, 49},
      {"silver", clSilver, 22, 22},
      {"grey: fixed 55 for fonts", clGray, 23, 55},
      {"dark grey 333333", RGBColor(0x33, 0x33, 0x33), 63, 63},
      {"equally far from 56, 58 and 63: the lowest", RGBColor(0x00, 0x33, 0x33), 56, 56},
      {"near 99CCFF", RGBColor(0x98, 0xCD, 0xFE), 44, 44},
      {"the high byte of clDefault does not count", clDefault, 9, 9},
      {"window text resolved, not the low bytes 08 00 00", clWindowText, 8, 8},
  };
  for (const TCase &Case : Cases) {
    // Names the row in a failure message; the checks don't stop the loop, so one run reports each
    // row that is wrong.
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(NearestPaletteIndex(Case.Color), Case.Nearest);
    EXPECT_EQ(FontColorIndex(Case.Color), Case.Font);
  }
  // A button face is a light grey in every scheme, not the black of its low bytes 0F 00 00.
  EXPECT_EQ(NearestPaletteIndex(clBtnFace), NearestPaletteIndex(ColorToRGB(clBtnFace)));
  // Index 8 is black. The comparison above would also hold if both sides left the system colour
  // unresolved; this check rules that out.
  EXPECT_NE(NearestPaletteIndex(clBtnFace), 8);
}

// The limit lies after U+00FF: ÿ is that very character and still fits in one byte, while U+0101
// doesn't. A single wide character is enough, wherever it stands.
TEST(XLSText, HasWideChars) {
  EXPECT_FALSE(HasWideChars(QString()));
  EXPECT_FALSE(HasWideChars(QStringLiteral("Café ÿ")));
  EXPECT_TRUE(HasWideChars(QStringLiteral("a\u0101")));
  EXPECT_TRUE(HasWideChars(QStringLiteral("Łódź")));
}

// One list serves the whole table, so UseCount is a running total: "0.00e+00" takes built-in 11 to
// one use, and "0.00E+00" in the last row takes the same entry to two.
TEST(XLSNumFormats, AddFindsBuiltInsAndAppendsNewFormatsInOrder) {
  TXLSNumFormats F;
  ASSERT_EQ(F.Count(), 50);
  struct TCase {
    const char *Format;
    int Index;
    int UseCount; // after the call
  };
  const TCase Cases[] = {
      {"0.00", 2, 1},
      {"0.00", 2, 2},
      {"0.00e+00", 11, 1},
      {"H:MM", 20, 1},
      {"h:mm:ss", 21, 1},
      {"#,##0_);[RED](#,##0)", 38, 1}, // case counts nowhere outside quotes
      {"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", 41, 1},
      {"", 0, 0},
      {"0 \"kg\"", 50, 1},
      {"0 \"KG\"", 51, 1},  // quoted text is compared exactly
      {"0 \"kg\"", 50, 2},
      {"0.0 \"kg\"", 52, 1},
      {"0.0 \"kg\"", 52, 2},
      {"0.0 \"kg\"", 52, 3}, // the same string again, past the last-string shortcut
      {"0\\K", 53, 1},
      {"0\\k", 54, 1},       // an escaped character is literal text too
      {"0\\\"a\"B", 55, 1},  // an escaped quote opens no quoted text
      {"0\\\"A\"B", 55, 2},
      {"0.00E+00", 11, 2},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Format);
    TXLSNumFormat *R = F.Add(QString::fromUtf8(Case.Format));
    EXPECT_EQ(R->Index, Case.Index);
    EXPECT_EQ(R->UseCount, Case.UseCount);
    // The index is also the position in the list, and Add returns the stored entry itself, not a
    // copy.
    EXPECT_EQ(F.Items(Case.Index), R);
  }
  // The 50 built-ins plus the six formats the table adds, at 50 to 55; repeated formats add
  // nothing.
  EXPECT_EQ(F.Count(), 56);
  EXPECT_EQ(F.Items(50)->FormatString, QStringLiteral("0 \"kg\""));
  EXPECT_EQ(F.Find(QStringLiteral("0 \"KG\""))->Index, 51);
  EXPECT_EQ(F.Find(QStringLiteral("0.00"))->UseCount, 2); // Find counts nothing
  EXPECT_EQ(F.Find(QString()), nullptr);
  // If quoted text were compared without case, this would match entry 50 or 51.
  EXPECT_EQ(F.Find(QStringLiteral("0 \"Kg\"")), nullptr);
}

TEST(XLSModel, StartsWithTheDefaultListsAndFormatsInUse) {
  TXLSGlobal G;
  EXPECT_EQ(G.NumFormats().Count(), 50);
  EXPECT_EQ(G.CellFormats().Count(), 21);
  EXPECT_EQ(G.Fonts().Count(), 5);
  EXPECT_EQ(G.SST().Count(), 0);
  EXPECT_EQ(G.Cells().Count(), 0);
  for (int I = 1; I < 50; ++I) {
    // These formats are counted already because default XFs carry them: in the bodies below, XF 16
    // has 2a00 as its second word, which is 42, and XF 20 has 0900, which is 9.
    const bool Used = I == 9 || (I >= 42 && I <= 45);
    EXPECT_EQ(G.NumFormats().Items(I)->UseCount, Used ? 1 : 0) << I;
  }
  struct TCase {
    int XF;
    const char *Body;
  };
  // The first word is the font index and the second the number format. The third tells the style
  // XFs (f5ff) from the cell XF 15 (0100).
  const TCase Cases[] = {
      {0, "0000 0000 f5ff 2000 0000 0000 0000 00000000 c020"},
      {2, "0100 0000 f5ff 2000 00f4 0000 0000 00000000 c020"},
      {4, "0200 0000 f5ff 2000 00f4 0000 0000 00000000 c020"},
      {14, "0000 0000 f5ff 2000 00f4 0000 0000 00000000 c020"},
      {15, XlsCellXF},
      {16, "0000 2a00 f5ff 2000 0000 0000 0000 00000000 c020"},
      {20, "0000 0900 f5ff 2000 0000 0000 0000 00000000 c020"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.XF);
    EXPECT_EQ(XlsBytes(G.CellFormats().Items(Case.XF)->Data), Hex(Case.Body));
    EXPECT_EQ(G.CellFormats().Items(Case.XF)->Index, Case.XF);
  }
  // Equal default bodies: the newest is found.
  EXPECT_EQ(G.CellFormats().Find(*G.CellFormats().Items(5))->Index, 14);
  // With 0 to 4 taken, the first font a cell brings gets index 5, which later tests rely on.
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(G.Fonts().Items(I)->Index, I);
}

// Besides its own bits, each setter keeps the tenth byte in step: 10 for alignment, 20 for borders
// and 40 for background. The byte follows from what the body then holds, not from the call alone:
// in the diagonal row no side is named and the start has the flag clear, yet it ends as 20 because
// a diagonal line is present.
TEST(XLSCellFormat, EachOperationAsTheBodyItLeaves) {
  struct TCase {
    const char *Name;
    const char *Start;
    std::function<void(TXLSCellFormat &)> Change;
    const char *Body;
  };
  // Colours are packed in seven bits each. After SetFillColor(10) the last word 8a04 is 0x048A:
  // the low seven bits give 10, the next seven give 9, white. In "left and bottom keep the
  // others", the line bytes 12 21 form 0x2112, read from the low digit as left 2, right 1, top 1,
  // bottom 2. The colour word 0a20 is 0x200A, left 10 and right still 64.
  const TCase Cases[] = {
      {"fill colour: solid pattern on white", XlsCellXF, [](TXLSCellFormat &X) { X.SetFillColor(10); },
       "0000 0000 0100 2000 0040 0000 0000 00000004 8a04"},
      {"automatic fill colour: colours 64 and 65 still count as a background", XlsCellXF,
       [](TXLSCellFormat &X) { X.SetFillColor(64); }, "0000 0000 0100 2000 0040 0000 0000 00000000 c020"},
      {"both fill colours 64: no background", "0000 0000 0100 2000 0040 0000 0000 00000000 c020",
       [](TXLSCellFormat &X) { X.SetPatternBackColor(64); }, "0000 0000 0100 2000 0000 0000 0000 00000000 4020"},
      {"fill pattern", XlsCellXF, [](TXLSCellFormat &X) { X.SetFillPattern(5); },
       "0000 0000 0100 2000 0040 0000 0000 00000014 c020"},
      {"no fill pattern", "0000 0000 0100 2000 0040 0000 0000 00000014 c020",
       [](TXLSCellFormat &X) { X.SetFillPattern(0); }, XlsCellXF},
      {"left", XlsCellXF, [](TXLSCellFormat &X) { X.SetAlignment(taLeftJustify); },
       "0000 0000 0100 2100 0010 0000 0000 00000000 c020"},
      {"right", XlsCellXF, [](TXLSCellFormat &X) { X.SetAlignment(taRightJustify); },
       "0000 0000 0100 2300 0010 0000 0000 00000000 c020"},
      {"centre over right", "0000 0000 0100 2300 0010 0000 0000 00000000 c020",
       [](TXLSCellFormat &X) { X.SetAlignment(taCenter); }, "0000 0000 0100 2200 0010 0000 0000 00000000 c020"},
      {"another alignment: general, the bottom alignment still sets the flag", "0000 0000 0100 2300 0000 0000 0000 00000000 c020",
       [](TXLSCellFormat &X) { X.SetAlignment(TAlignment(3)); }, "0000 0000 0100 2000 0010 0000 0000 00000000 c020"},
      {"all four borders", XlsCellXF,
       [](TXLSCellFormat &X) { X.SetBorders(true, true, true, true, 1, 64); },
       "0000 0000 0100 2000 0020 1111 4020 40200000 c020"},
      {"left and bottom keep the others", "0000 0000 0100 2000 0020 1111 4020 40200000 c020",
       [](TXLSCellFormat &X) { X.SetBorders(true, false, false, true, 2, 10); },
       "0000 0000 0100 2000 0020 1221 0a20 40050000 c020"},
      {"top and right", XlsCellXF, [](TXLSCellFormat &X) { X.SetBorders(false, true, true, false, 5, 12); },
       "0000 0000 0100 2000 0020 5005 0006 0c000000 c020"},
      {"no lines clear the flag", "0000 0000 0100 2000 0020 1111 4020 40200000 c020",
       [](TXLSCellFormat &X) { X.SetBorders(true, true, true, true, 0, 0); },
       "0000 0000 0100 2000 0000 0000 0000 00000000 c020"},
      {"a diagonal line keeps the flag", "0000 0000 0100 2000 0000 0000 0000 00002000 c020",
       [](TXLSCellFormat &X) { X.SetBorders(false, false, false, false, 1, 8); },
       "0000 0000 0100 2000 0020 0000 0000 00002000 c020"},
  };
  TXLSGlobal G;
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TXLSXFBody Start;
    const QByteArray S = Hex(Case.Start);
    // The length comes from the hex text, not from the array, so each Start has to spell out
    // exactly the 20 bytes of a body.
    std::copy(S.begin(), S.end(), Start.begin());
    TXLSCellFormat XF(&G.CellFormats(), Start);
    Case.Change(XF);
    EXPECT_EQ(XlsBytes(XF.Data), Hex(Case.Body));
  }
  // Works on a copy of XF 15. Format 44 appears as 2c00 and the flag byte stays 00, so a number
  // format, unlike the other setters, raises no flag here.
  TXLSCellFormat XF(&G.CellFormats(), G.CellFormats().Items(15)->Data);
  XF.SetNumFormat(*G.NumFormats().Items(44));
  EXPECT_EQ(XlsBytes(XF.Data), Hex("0000 2c00 0100 2000 0000 0000 0000 00000000 c020"));
}

// XF 16 already gives format 42 one use, so the copy makes two. The copy itself starts without a
// number or uses of its own.
TEST(XLSCellFormat, CreatingACopyCountsItsNumberFormat) {
  TXLSGlobal G;
  TXLSCellFormat Copy(&G.CellFormats(), G.CellFormats().Items(16)->Data);
  EXPECT_EQ(G.NumFormats().Items(42)->UseCount, 2);
  EXPECT_EQ(Copy.Index, 0);
  EXPECT_EQ(Copy.UseCount, 0);
}

// The attributes the XLS writer gives cells, as the XF each one ends on.
TEST(XLSCell, ApplyFormatGivesTheXFOfItsAttributes) {
  TXLSGlobal G;
  const auto Bold = XlsFont(QStringLiteral("Arial"), 10, fsBold, clRed, 1);
  struct TCase {
    const char *Name;
    const TFont *Font;
    uint8_t Fill;
    TAlignment Alignment;
    const char *Format;
    int Borders; // 1 left, 2 top, 4 right, 8 bottom
    uint8_t LineStyle;
    uint8_t BorderColor;
    int XF;
    const char *Body;
  };
  // In the first body the flag byte 70 is 10 + 20 + 40: alignment, borders and background
  // together. The label row passes line style 7 and colour 10 but no sides, so its border bytes
  // stay zero and the flag is 50.
  const TCase Cases[] = {
      {"a data cell", Bold.get(), 13, taRightJustify, "0.00", 15, 1, 64, 21,
       "0500 0200 0100 2300 0070 1111 4020 40200004 8d04"},
      {"the same again shares it", Bold.get(), 13, taRightJustify, "0.00", 15, 1, 64, 21,
       "0500 0200 0100 2300 0070 1111 4020 40200004 8d04"},
      {"a label without a font", nullptr, 9, taLeftJustify, "", 0, 7, 10, 22,
       "0000 0000 0100 2100 0050 0000 0000 00000004 8904"},
      {"a medium border in red, centred, a format of its own", nullptr, 9, taCenter, "0.0 \"kg\"", 9, 2, 10, 23,
       "0000 3200 0100 2200 0070 0220 0a00 00050004 8904"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The current count serves as the second coordinate, which puts each cell in a place of its
    // own.
    TXLSCell *Cell = G.Cells().AddNumber(0, G.Cells().Count(), 1);
    Cell->ApplyFormat(Case.Font, Case.Fill, Case.Alignment, QString::fromUtf8(Case.Format), Case.Borders & 1,
                      Case.Borders & 2, Case.Borders & 4, Case.Borders & 8, Case.LineStyle, Case.BorderColor);
    EXPECT_EQ(Cell->XFIndex(), Case.XF);
    EXPECT_EQ(XlsBytes(Cell->XF->Data), Hex(Case.Body));
  }
  // The 21 defaults plus three new XFs for four cells, since the first two cells share XF 21.
  EXPECT_EQ(G.CellFormats().Count(), 24);
  EXPECT_EQ(G.CellFormats().Items(21)->UseCount, 2);
  // New cells start on XF 15; once formatted, none of them is counted there.
  EXPECT_EQ(G.CellFormats().Items(15)->UseCount, 0);

  // The font: new at index 5 (the defaults are never found), shared by the second cell.
  ASSERT_EQ(G.Fonts().Count(), 6);
  const TXLSFont &F = *G.Fonts().Items(5);
  EXPECT_EQ(F.Name, QStringLiteral("Arial"));
  // Heights are in twentieths of a point: 10 x 20 = 200.
  EXPECT_EQ(F.Height, 200);
  EXPECT_EQ(F.Style, 1);
  EXPECT_EQ(F.ColorIndex, 10);
  EXPECT_EQ(F.Charset, 1);
  EXPECT_EQ(F.Family, 2);
  EXPECT_EQ(F.Index, 5);
  // Two uses come from the first two cells; the other two passed no font and stay on font 0, as
  // their bodies show.
  EXPECT_EQ(F.UseCount, 2);

  // A cell that already has the font keeps it without counting it again.
  TXLSCell *First = G.Cells().Items(0);
  First->ApplyFormat(Bold.get(), 13, taRightJustify, QStringLiteral("0.00"), true, true, true, true, 1, 64);
  EXPECT_EQ(First->XFIndex(), 21);
  EXPECT_EQ(F.UseCount, 2);
  // Rises from 2 to 3 though no further cell took the XF: applying a format again counts again, so
  // this is not the number of cells.
  EXPECT_EQ(G.CellFormats().Items(21)->UseCount, 3);
}

TEST(XLSFonts, TheDefaultFontsAreNeverFound) {
  TXLSGlobal G;
  const auto Arial = XlsFont(QStringLiteral("Arial"), 10, {}, clBlack, 0);
  // A free-standing search key, never added to the list. It equals font 0 in its attributes, which
  // shows that Find rejects that entry for another reason than a difference.
  TXLSFont Candidate;
  Candidate.AssignFont(*Arial);
  EXPECT_TRUE(Candidate.SameAttributes(*G.Fonts().Items(0)));
  EXPECT_EQ(G.Fonts().Find(Candidate), nullptr);
  EXPECT_FALSE(G.Fonts().Items(0)->MatchesFont(*Arial));

  // A cell in Arial 10 therefore gets a font of its own, the first time only.
  TXLSCell *Cell = G.Cells().AddString(0, 0, QStringLiteral("x"));
  Cell->ApplyFormat(Arial.get(), 9, taLeftJustify, QString(), false, false, false, false, 1, 64);
  EXPECT_EQ(Cell->XF->FontIndex(), 5);
  EXPECT_TRUE(G.Fonts().Items(5)->MatchesFont(*Arial));
  // The same key that found nothing above now finds font 5, because a cell uses that entry.
  EXPECT_EQ(G.Fonts().Find(Candidate), G.Fonts().Items(5));

  // The grid font of a BIFF4 sheet is added unused, so it is not found either.
  TXLSFont *GridFont = G.Fonts().AddFont(*XlsFont(QStringLiteral("DejaVu Sans"), 8, fsItalic, clNavy, 238));
  EXPECT_EQ(GridFont->Index, 6);
  EXPECT_EQ(GridFont->UseCount, 0);
  EXPECT_EQ(GridFont->Height, 160);
  EXPECT_EQ(GridFont->Charset, 238);
  EXPECT_EQ(GridFont->ColorIndex, 18);
  TXLSFont Same = *GridFont;
  EXPECT_EQ(G.Fonts().Find(Same), nullptr);
}

TEST(XLSCellFormat, ToBIFF4) {
  TXLSGlobal G;
  TXLSCells &Cells = G.Cells();
  const auto Font = XlsFont(QStringLiteral("Arial"), 10, fsBold, clRed, 1);
  // Both cells must be formatted before a body is read: BIFF4 numbers the formats by their rank
  // among those in use. Without this cell's format 2, XF 16 would refer to record 2 instead of 3.
  TXLSCell *Data = Cells.AddNumber(1, 1, 1.5);
  Data->ApplyFormat(Font.get(), 13, taRightJustify, QStringLiteral("0.00"), true, true, true, true, 1, 64);
  TXLSCell *Added = Cells.AddNumber(2, 1, 1.5);
  Added->ApplyFormat(nullptr, 44, taRightJustify, QStringLiteral("0.0"), true, false, false, true, 7, 10);
  struct TCase {
    const char *Name;
    const TXLSCellFormat *XF;
    const char *Body;
  };
  const TCase Cases[] = {
      // The automatic fill colours become BIFF4's own 24 and 25.
      {"XF 15", G.CellFormats().Items(15), "0000 0000 2008 00ce 00000000"},
      {"XF 16: format 42 after General, 2 and 9", G.CellFormats().Items(16), "0003 0000 200c 00ce 00000000"},
      // Format 2 comes right after "General"; solid yellow on white; thin automatic lines.
      {"a data cell", Data->XF, "0501 0000 206c 414b c1c1c1c1"},
      // Format 50 after General, 2, 9 and 42 to 45; the fill colour 44 (99CCFF) becomes 22
      // (C0C0C0), the nearest of BIFF4's palette; hair lines keep the automatic colour.
      {"an added format, left and bottom hair lines", Added->XF, "0007 0000 206c 814d 00c7c700"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(XlsBytes(Case.XF->ToBIFF4()), Hex(Case.Body));
  }
}

TEST(XLSCellFormat, ToBIFF4RefusesAFormatBeyondItsByte) {
  TXLSGlobal G;
  // Add counts a use by itself, so all 250 formats take part in the BIFF4 numbering although no
  // cell has them yet.
  for (int I = 0; I < 250; ++I)
    G.NumFormats().Add(QStringLiteral("0.%1").arg(I));
  TXLSCell *Cell = G.Cells().AddBlank(0, 0);
  Cell->ApplyFormat(nullptr, 9, taLeftJustify, QStringLiteral("0.249"), false, false, false, false, 1, 64);
  // Numbering starts at 0, so "0.249" as the 256th format in use gets 255, the last value one byte
  // can hold.
  EXPECT_EQ(XlsBytes(Cell->XF->ToBIFF4())[1], char(255)); // General, 5 built-ins, 250 added
  // A format not in the list yet, hence the 257th in use. The cell moves from XF 21 to a new XF
  // 22, the one the message names.
  Cell->ApplyFormat(nullptr, 9, taLeftJustify, QStringLiteral("0.0000"), false, false, false, false, 1, 64);
  EXPECT_EQ(ErrorOf([&] { Cell->XF->ToBIFF4(); }),
            QStringLiteral("A BIFF4 sheet holds at most 256 number formats; XF 22 needs format record 257"));
}

// Equal texts share one entry, compared with case. The index follows the first appearance,
// RefCount counts the cells, and Unicode is set as soon as one character lies beyond U+00FF: ó
// alone leaves it false, Ł sets it.
TEST(XLSSST, CountsAndUnicode) {
  TXLSGlobal G;
  TXLSSST &SST = G.SST();
  struct TCase {
    const char *Text;
    int Index;
    int RefCount;
    bool Unicode;
  };
  const TCase Cases[] = {
      {"Kraków", 0, 1, false},
      {"Kraków", 0, 2, false},
      {"KRAKÓW", 1, 1, false}, // another text
      {"Łódź", 2, 1, true},
      {"a\u0101", 3, 1, true},
      {"", 4, 1, false},
      {"Łódź", 2, 2, true},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TXLSStringCell *Cell = G.Cells().AddString(0, G.Cells().Count(), QString::fromUtf8(Case.Text));
    EXPECT_EQ(Cell->SST->Index, Case.Index);
    EXPECT_EQ(Cell->SST->RefCount, Case.RefCount);
    EXPECT_EQ(Cell->SST->Unicode, Case.Unicode);
    EXPECT_EQ(Cell->GetText(), QString::fromUtf8(Case.Text));
    EXPECT_EQ(SST.Items(Case.Index), Cell->SST);
  }
  EXPECT_EQ(SST.Count(), 5);
  // Counts each use, not each text: 2 + 1 + 2 + 1 + 1 over the five entries.
  EXPECT_EQ(SST.TotalCount(), 7);
  EXPECT_EQ(SST.Find(QStringLiteral("KRAKÓW"))->Index, 1);
  EXPECT_EQ(SST.Find(QStringLiteral("kraków")), nullptr);
  // The cells' SST pointers led into this table, so no cell is read after this. Numbering starts
  // again at 0.
  SST.Clear();
  EXPECT_EQ(SST.Count(), 0);
  EXPECT_EQ(SST.TotalCount(), 0);
  EXPECT_EQ(SST.Find(QStringLiteral("Kraków")), nullptr);
  EXPECT_EQ(SST.Add(QStringLiteral("Kraków"))->Index, 0);
}

TEST(XLSExtSST, SetBucketSize) {
  // The size never falls below 8; 8222 strings are the first to need 9. It then grows with the
  // strings, so 100000 of them in groups of 98 make 1021 buckets. The last case needs 64 bits and
  // checks the cap at 65535, the largest two-byte value.
  const std::pair<int64_t, int> Cases[] = {{0, 8}, {1, 8}, {8221, 8}, {8222, 9}, {100000, 98}, {int64_t(1) << 40, 65535}};
  for (const auto &[Strings, Size] : Cases) {
    SCOPED_TRACE(Strings);
    TXLSExtSST E;
    E.SetBucketSize(Strings);
    EXPECT_EQ(E.BucketSize(), Size);
  }
  TXLSExtSST E;
  E.AddBucket(0x12345678, 12);
  ASSERT_EQ(E.Count(), 1);
  EXPECT_EQ(E.Items(0).StreamPos, 0x12345678u);
  EXPECT_EQ(E.Items(0).RecordOffset, 12);
}

// Adding a cell at an occupied place replaces nothing: B stays in the list with its value, and
// Find merely answers with C, added later.
TEST(XLSCells, KeepTheirOrderAndFindTheNewestAtAPlace) {
  TXLSGlobal G;
  TXLSCells &Cells = G.Cells();
  TXLSCell *A = Cells.AddBlank(0, 0);
  TXLSCell *B = Cells.AddNumber(1, 0, 2.5);
  EXPECT_EQ(Cells.Find(1, 0), B);
  EXPECT_EQ(Cells.Find(0, 1), nullptr);
  TXLSCell *C = Cells.AddString(1, 0, QStringLiteral("x")); // the same place again
  TXLSCell *D = Cells.AddNumber(0, 1, -1);
  EXPECT_EQ(Cells.Find(0, 0), A);
  EXPECT_EQ(Cells.Find(1, 0), C);
  EXPECT_EQ(Cells.Find(0, 1), D);
  EXPECT_EQ(Cells.Find(-1, 0), nullptr);
  ASSERT_EQ(Cells.Count(), 4);
  const TXLSCellKind Kinds[] = {TXLSCellKind::Blank, TXLSCellKind::Number, TXLSCellKind::String, TXLSCellKind::Number};
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Cells.Items(I)->Kind(), Kinds[I]) << I;
    EXPECT_EQ(Cells.Items(I)->XFIndex(), 15) << I;
  }
  // The cast relies on B having come from AddNumber, as the Kind check above confirms.
  EXPECT_EQ(static_cast<TXLSNumberCell *>(B)->Value, 2.5);
  EXPECT_EQ(G.SST().TotalCount(), 1);
}

// Add takes column, row, column, row, while the range is written as both rows, then both columns:
// (2, 1, 4, 0x1234) becomes 1, 0x1234, 2, 4.
TEST(XLSMergeCells, RangesInBIFFOrder) {
  TXLSMergeCells M;
  M.Add(2, 1, 4, 0x1234);
  M.Add(0, 0, 0, 1);
  ASSERT_EQ(M.Count(), 2);
  EXPECT_EQ(XlsBytes(M.Items(0).GetRange()), Hex("0100 3412 0200 0400"));
  EXPECT_EQ(XlsBytes(M.Items(1).GetRange()), Hex("0000 0100 0000 0000"));
}
