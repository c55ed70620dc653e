/*
 * Writes each export page straight to the output stream as PDF objects and closes the document
 * with fonts, page tree, cross-reference table and trailer. BeginExport must come first, since all
 * recorded offsets count from the stream position it notes. Within a page, rows and cells move
 * FCellRect on; fills and texts go out at once, while border segments are collected and stroked
 * last, so that no fill covers a line. Drawing only registers font names, so the font objects
 * follow the pages, in EndExport. Lengths stay in exporter units measured from the top left until
 * they become whole points with y growing upwards.
 */
#include "cube/export/xhExportPDF.h"

#include "cube/grid/xhInternalGridText.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>

namespace {

// Advance widths in thousandths of the font size by code-page byte: the control codes
// 300, then widths of a sans-serif face.
constexpr std::array<int, 256> PdfCharWidths = {
    300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, //
    300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, //
    275, 269, 343, 537, 537, 859, 644, 185, 322, 322, 376, 564, 269, 322, 269, 269, //
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 269, 269, 564, 564, 564, 537, //
    982, 667, 644, 698, 698, 644, 590, 752, 698, 269, 483, 644, 537, 889, 698, 752, //
    644, 752, 698, 644, 590, 698, 644, 944, 644, 644, 590, 269, 269, 269, 453, 537, //
    322, 500, 537, 483, 537, 537, 269, 537, 537, 278, 215, 483, 215, 820, 537, 537, //
    537, 537, 322, 483, 269, 537, 483, 698, 483, 483, 483, 323, 251, 323, 564, 290, //
    537, 290, 215, 290, 322, 966, 537, 537, 290, 966, 644, 322, 644, 590, 590, 590, //
    290, 215, 215, 322, 322, 338, 537, 966, 290, 966, 483, 322, 483, 269, 483, 483, //
    269, 322, 322, 537, 537, 644, 251, 537, 322, 712, 644, 537, 564, 322, 712, 590, //
    386, 564, 322, 215, 322, 537, 519, 269, 322, 483, 483, 537, 537, 322, 215, 483, //
    698, 644, 644, 644, 644, 537, 698, 698, 698, 644, 644, 644, 644, 269, 269, 698, //
    698, 698, 698, 752, 752, 752, 752, 564, 698, 698, 698, 698, 698, 644, 590, 590, //
    322, 483, 483, 483, 483, 215, 483, 483, 483, 537, 537, 537, 537, 269, 269, 537, //
    537, 537, 537, 537, 537, 537, 537, 564, 322, 537, 537, 537, 537, 483, 269, 322, //
};
// The average width Pad uses is this sum over 256.
constexpr int PdfWidthSum = 123990;
// Changing a width without its sum stops the build here, so Pad cannot drift away from the table.
static_assert(std::accumulate(PdfCharWidths.begin(), PdfCharWidths.end(), 0) == PdfWidthSum);

// The glyphs of the Windows-1250 bytes that differ from Windows-1252 (undefined bytes aside),
// as the encoding's Differences array names them.
constexpr struct {
  uint8_t Code;
  const char *Glyph;
} PdfCentralEuropeanGlyphs[] = {
    {0x8C, "Sacute"},        {0x8D, "Tcaron"},        {0x8F, "Zacute"},       {0x9C, "sacute"},
    {0x9D, "tcaron"},        {0x9F, "zacute"},        {0xA1, "caron"},        {0xA2, "breve"},
    {0xA3, "Lslash"},        {0xA5, "Aogonek"},       {0xAA, "Scedilla"},     {0xAF, "Zdotaccent"},
    {0xB2, "ogonek"},        {0xB3, "lslash"},        {0xB9, "aogonek"},      {0xBA, "scedilla"},
    {0xBC, "Lcaron"},        {0xBD, "hungarumlaut"},  {0xBE, "lcaron"},       {0xBF, "zdotaccent"},
    {0xC0, "Racute"},        {0xC3, "Abreve"},        {0xC5, "Lacute"},       {0xC6, "Cacute"},
    {0xC8, "Ccaron"},        {0xCA, "Eogonek"},       {0xCC, "Ecaron"},       {0xCF, "Dcaron"},
    {0xD0, "Dcroat"},        {0xD1, "Nacute"},        {0xD2, "Ncaron"},       {0xD5, "Ohungarumlaut"},
    {0xD8, "Rcaron"},        {0xD9, "Uring"},         {0xDB, "Uhungarumlaut"}, {0xDE, "Tcommaaccent"},
    {0xE0, "racute"},        {0xE3, "abreve"},        {0xE5, "lacute"},       {0xE6, "cacute"},
    {0xE8, "ccaron"},        {0xEA, "eogonek"},       {0xEC, "ecaron"},       {0xEF, "dcaron"},
    {0xF0, "dcroat"},        {0xF1, "nacute"},        {0xF2, "ncaron"},       {0xF5, "ohungarumlaut"},
    {0xF8, "rcaron"},        {0xF9, "uring"},         {0xFB, "uhungarumlaut"}, {0xFE, "tcommaaccent"},
    {0xFF, "dotaccent"},
};

// "[140 /Sacute /Tcaron 143 /Zacute ...]": a code starts each run of consecutive codes.
QString PdfDifferences() {
  QString Result = QStringLiteral("[");
  // No byte equals -1, so the first entry writes its code, and the sign also tells that no blank
  // is due before it.
  int Next = -1;
  for (const auto &G : PdfCentralEuropeanGlyphs) {
    if (G.Code != Next) {
      if (Next >= 0)
        Result += QLatin1Char(' ');
      Result += QString::number(G.Code);
    }
    Result += QLatin1String(" /") + QLatin1String(G.Glyph);
    Next = G.Code + 1;
  }
  return Result + QLatin1Char(']');
}

// Edges are rounded one by one, so two cells that share an edge get the same whole point for it.
int PdfNear(double X) { return int(Round(X)); }

// A whole number appended as its decimal digits, without a temporary string.
void PdfAppend(QString &Out, int64_t V) {
  // The longest value, the lowest int64_t, takes 20 characters, so to_chars cannot run out of
  // room. It writes no terminator; the length comes from its end pointer.
  char Digits[24];
  const auto End = std::to_chars(Digits, Digits + sizeof Digits, V).ptr;
  Out.append(QLatin1StringView(Digits, End - Digits));
}

// "X Y" appended, the point of a path or text.
void PdfAppendPoint(QString &Out, int X, int Y) {
  PdfAppend(Out, X);
  Out.append(QLatin1Char(' '));
  PdfAppend(Out, Y);
}

constexpr QLatin1String PdfZapfDingbats("ZapfDingbats");

} // namespace

TVorantisGridExportToPDF::TVorantisGridExportToPDF(TComponent *AOwner) : TVorantisGridExport(AOwner) {
  FFileExtension = QStringLiteral("pdf");
}

TVorantisGridExportToPDF::~TVorantisGridExportToPDF() = default;

QString TVorantisGridExportToPDF::BaseFontName(const TFont &Font) {
  static const struct {
    QLatin1String Contains;
    const char *Names[4]; // regular, bold, italic, bold and italic
  } Families[] = {
      {QLatin1String("COURIER"), {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
      {QLatin1String("ARIAL"), {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
      {QLatin1String("TIMES"), {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
      {QLatin1String("WINGDINGS"), {"ZapfDingbats", "ZapfDingbats", "ZapfDingbats", "ZapfDingbats"}},
  };
  const QString Name = Font.Name().toUpper();
  // Bold counts 1 and italic 2, which gives the index into Names: Arial in bold italic is 3,
  // "Helvetica-BoldOblique".
  const int Style = (Font.Style().testFlag(fsBold) ? 1 : 0) + (Font.Style().testFlag(fsItalic) ? 2 : 0);
  const char *Result = "Times-Roman";
  for (const auto &F : Families)
    if (Name.contains(F.Contains))
      Result = F.Names[Style];
  return QLatin1String(Result);
}

// Parentheses delimit a PDF string and the backslash starts an escape, so a bare one would end or
// alter the text of a Tj: "a(b)" becomes "a\(b\)".
void TVorantisGridExportToPDF::AppendEscaped(QString &Out, QStringView Text) {
  for (const QChar C : Text) {
    if (C == u'\\' || C == u'(' || C == u')')
      Out += QLatin1Char('\\');
    Out += C;
  }
}

QString TVorantisGridExportToPDF::EscapeText(QStringView Text) {
  QString Result;
  Result.reserve(Text.size());
  AppendEscaped(Result, Text);
  return Result;
}

int TVorantisGridExportToPDF::CharWidth(uint8_t Code) { return PdfCharWidths[Code]; }

// Calculated in double, so that only the final result is cut to whole points: inset 1 at size 10
// gives 123990 × 10 ÷ 256 ÷ 1000 = 4.84, so 4.
int TVorantisGridExportToPDF::Pad(int Size) const {
  return int(Trunc(double(FCellInset) * PdfWidthSum * Size / 256 / 1000));
}

int TVorantisGridExportToPDF::TextWidth(QStringView Text, int Size) {
  // The sum of Size × width ÷ 1000 over the characters, exactly: summed in thousandths.
  int64_t Sum = 0;
  // A character without a byte in the code page counts with the width of "?". Dividing once at the
  // end matters: "AB" at size 10 is (667 + 644) × 10 ÷ 1000 = 13, where cutting each letter by
  // itself would give 12.
  for (const QChar C : Text) {
    const int Code = WideCharToAnsi(C.unicode(), TUndefinedBytes::Refused);
    Sum += PdfCharWidths[Code < 0 ? uint8_t('?') : uint8_t(Code)];
  }
  return int(Sum * Size / 1000);
}

// Goes from pixels through inches to units and cuts the fraction off: 48 pixels at 96 per inch are
// 12.7 mm, returned as 12. The height depends on the font alone, not on Text.
void TVorantisGridExportToPDF::MeasureText(const QString &Text, const TFont &Font, int &Width, int &Height) const {
  const double Dpi = ScreenPixelsPerInch();
  Width = int(Trunc(InchToUnits(TextMeasurer().TextWidth(Font, Text) / Dpi)));
  Height = int(Trunc(InchToUnits(TextMeasurer().TextHeight(Font) / Dpi)));
}

QStringList TVorantisGridExportToPDF::WrapText(const QString &Text, int Width, const TFont &Font) const {
  QStringList Lines;
  ::WrapText(
      [&](const QString &S) {
        int W = 0, H = 0;
        MeasureText(S, Font, W, H);
        return W;
      },
      Text, Width, Lines);
  return Lines;
}

// Subtracting the start keeps offsets right when the stream already held bytes before this
// document.
int64_t TVorantisGridExportToPDF::OutputPosition() { return Stream()->Position() - FDocumentStart; }

// Notes the current position as the object's offset, so call it immediately before writing the "N
// 0 obj" line. The number is the count after the push, so the first object is 1.
int TVorantisGridExportToPDF::NewObject() {
  FOffsets.push_back(OutputPosition());
  return int(FOffsets.size());
}

// A font with the generation seen last skips the name lookup. This relies on equal generations
// meaning the same name and style.
int TVorantisGridExportToPDF::AddFont(const TFont &Font) {
  if (FFontIndex >= 0 && Font.Generation() == FFontGeneration)
    return FFontIndex; // the cells of a run share few fonts
  FFontGeneration = Font.Generation();
  FFontIndex = AddFontName(BaseFontName(Font));
  return FFontIndex;
}

// The index is the K of the resource name /FK, so entries must keep their place during a run.
// Fonts with the same base font share one entry.
int TVorantisGridExportToPDF::AddFontName(const QString &Name) {
  const qsizetype I = FFontNames.indexOf(Name);
  if (I >= 0)
    return int(I);
  FFontNames << Name;
  return int(FFontNames.size() - 1);
}

// The "rg" operator sets the colour of fills and texts alike, but not of strokes. Pure red gives
// "1.00 0.00 0.00 rg". The line is built in FLine, so callers set the colour before they start
// their own line there.
TColor TVorantisGridExportToPDF::SetColor(TColor Color) {
  const TColor C = ColorToRGB(Color);
  FLine = QString::number(GetRValue(C) / 255.0, 'f', 2) + QLatin1Char(' ') +
          QString::number(GetGValue(C) / 255.0, 'f', 2) + QLatin1Char(' ') +
          QString::number(GetBValue(C) / 255.0, 'f', 2) + QLatin1String(" rg");
  WriteLine(FLine);
  const TColor Previous = FCurrentColor;
  FCurrentColor = C;
  return Previous;
}

TxhRect TVorantisGridExportToPDF::DocPrintableRect() const {
  const TxhPageMargins &M = *Page()->Margins();
  return {M.Left(), M.Top(), DocPageWidth() - M.Right(), DocPageHeight() - M.Bottom()};
}

// With one fixed column, row captions printed and a page starting at column 5, column 7 has index
// 7 - 5 + 1 = 3; without captions it is 2. The result can lie outside the page, so PrepareCell
// checks the range before using it.
int TVorantisGridExportToPDF::PageColumnIndex(int Col) const {
  if (Col < FixedCols())
    return Col;
  return Col - PageFirstCol() + (ExportOptions()->PrintRowCaptions() ? FixedCols() : 0);
}

void TVorantisGridExportToPDF::PrepareCell(int Col, int Row) {
  TVorantisGridExport::PrepareCell(Col, Row);
  // Before the sizes are ready a call must not touch the span counters, which belong to the
  // drawing of a page.
  if (!SizesReady())
    return;
  TExportCellEventArgs &A = CellArgs();
  const int I = PageColumnIndex(Col);
  const bool Counted = I >= 0 && size_t(I) < FColSpans.size();
  // A cell that starts a span sets the running counters. Only a span over several rows is stored
  // per column, because only later rows have to find it again.
  if (A.ColSpan > 1 || A.RowSpan > 1) {
    FCurColSpan = A.ColSpan;
    FCurRowSpan = A.RowSpan;
    if (A.RowSpan > 1 && Counted) {
      FRowSpans[size_t(I)] = A.RowSpan;
      FColSpans[size_t(I)] = A.ColSpan;
    }
  } else if (FCurColSpan == 0) {
    // No span is running along this row, so one that began in an earlier row and still covers this
    // column is picked up here; otherwise both counters become 0.
    FCurColSpan = Counted ? FColSpans[size_t(I)] : 0;
    FCurRowSpan = Counted ? FRowSpans[size_t(I)] : 0;
  }
  // The order matters: inner edges are removed first, a cell of kind gckNone then loses all its
  // borders, and the outer edges of the page and of the merged area are added last, so they
  // survive both steps.
  if (ExportOptions()->DrawBorders()) {
    // A merged area shows its outer border only.
    uint8_t B = A.Borders;
    if (FCurColSpan > 1)
      B &= uint8_t(~cbRight);
    if (FCurRowSpan > 1)
      B &= uint8_t(~cbBottom);
    if (A.CellKind == gckNone)
      B = 0;
    if (Col == 0 || Col == PageFirstCol())
      B |= cbLeft;
    if (Col == PageLastCol() || FCurColSpan < 2)
      B |= cbRight;
    if (Row == 0 || Row == PageFirstRow())
      B |= cbTop;
    if (Row == PageLastRow() || FCurRowSpan < 2)
      B |= cbBottom;
    A.Borders = B;
  }
  // Counts the columns still covered: a span of 3 shows 3, 2 and 1 on its cells, so only the third
  // passes the "< 2" test and gets a right border. The row counter stays as it is until the next
  // span is loaded.
  if (FCurColSpan > 0)
    --FCurColSpan;
}

// The inherited sizes are replaced by the measured text with the inset on both sides: a text 12
// wide with inset 1 asks for 14.
void TVorantisGridExportToPDF::GetCellSize(int Col, int Row, double &Width, double &Height) {
  TVorantisGridExport::GetCellSize(Col, Row, Width, Height);
  int W = 0, H = 0;
  MeasureText(CellArgs().Text, *CellArgs().Font, W, H);
  Width = W + 2 * FCellInset;
  Height = H + 2 * FCellInset;
}

double TVorantisGridExportToPDF::GetColontitleHeight(TxhColontitle *Colontitle) {
  if (!AutoSize())
    return Colontitle->Margin();
  int W = 0, H = 0;
  MeasureText(Colontitle->GetText(), *Colontitle->Font(), W, H);
  return H + 2 * FCellInset;
}

void TVorantisGridExportToPDF::BeginExport() {
  TVorantisGridExport::BeginExport();
  // Taken before the first byte is written and before any NewObject call, as both count from here.
  FDocumentStart = Stream()->Position();
  // A page of 210 × 297 mm is 595.27 × 841.89 points, which becomes 594 × 840. FPageHeightPt is
  // also the value all y coordinates are subtracted from.
  FPageWidthPt = int(Trunc(UnitsToPoints(DocPageWidth()))) - 1;
  FPageHeightPt = int(Trunc(UnitsToPoints(DocPageHeight()))) - 1;
  FCurrentColor = clBlack;
  FOffsets.clear();
  FFontNames.clear();
  // Makes the next AddFont miss its shortcut. FFontGeneration survives from the last run, and the
  // index that went with it points into the list just cleared.
  FFontIndex = -1;
  FPageContents.clear();
  FPageLines.clear();
  FPageLineSet.clear();
  WriteLine(u"%PDF-1.3");
  // The option fonts take the first indices, and they get font objects even when no text uses
  // them. Those that share a base font take one index.
  AddFont(*ExportOptions()->DataFont());
  AddFont(*ExportOptions()->LabelFont());
  AddFont(*ExportOptions()->CaptionFont());
}

void TVorantisGridExportToPDF::ExportPage(int ColPage, int RowPage) {
  FPageLines.clear();
  FPageLineSet.clear();
  const size_t Columns = size_t(std::max(PageColumnCount(ColPage), 0));
  // Spans do not carry over to the next page; the counters start at 0 with one entry per column of
  // this page.
  FColSpans.assign(Columns, 0);
  FRowSpans.assign(Columns, 0);
  FCurColSpan = FCurRowSpan = 0;
  FGridHeaderDrawn = false;
  const TxhPageMargins &M = *Page()->Margins();
  // An empty rectangle in the top left corner of the printable area, from which the rows go on.
  FCellRect = {M.Left(), M.Top(), M.Left(), M.Top()};
  const int N = NewObject();
  FPageContents << QStringLiteral("%1 0 R").arg(N);
  WriteLine(QStringLiteral("%1 0 obj").arg(N));
  // The length is known only after the stream is written, so it refers to the next object. No
  // other object may be created before the NewObject call that follows the stream, or the
  // reference would hit the wrong one.
  WriteLine(QStringLiteral("<< /Length %1 0 R >>").arg(N + 1));
  WriteLine(u"stream");
  // Taken after the "stream" line, because the length counts the content only.
  const int64_t StreamStart = OutputPosition();
  TVorantisGridExport::ExportPage(ColPage, RowPage);
  // Each content stream starts with black as its colour. Going back to black here keeps
  // FCurrentColor true for the next page, whose first black text would otherwise go out without an
  // "rg".
  if (FCurrentColor != clBlack)
    SetColor(clBlack);
  // Each segment "x1 y1 m " and "x2 y2 l " stroked, the width before its path (a path may
  // hold only path operators); written in blocks.
  QString Width = QStringLiteral("%1 w \r\n").arg(FLineWidth);
  FLine.resize(0);
  for (const TSegment &S : FPageLines) {
    FLine += Width;
    PdfAppendPoint(FLine, S.X1, S.Y1);
    FLine += QLatin1String(" m \r\n");
    PdfAppendPoint(FLine, S.X2, S.Y2);
    FLine += QLatin1String(" l \r\nS\r\n");
    // Limits the buffer on pages with many borders; the remainder is written after the loop,
    // before the length is taken.
    if (FLine.size() > 30000) {
      WriteText(FLine);
      FLine.resize(0);
    }
  }
  WriteText(FLine);
  const int64_t Length = OutputPosition() - StreamStart;
  WriteLine(u"endstream");
  WriteLine(u"endobj");
  const int L = NewObject();
  WriteLine(QStringLiteral("%1 0 obj").arg(L));
  WriteLine(QStringLiteral("%1 ").arg(Length));
  WriteLine(u"endobj");
}

// ExportRow takes its top from FCellRect.Bottom, so setting that one value places the first row.
// It keeps the bottom of the grid header only on the first row page.
void TVorantisGridExportToPDF::ExportPageRows(int ColPage, int RowPage) {
  // Rows start at the top margin, or below the grid header drawn on this page.
  if (!GridHeader()->Visible() || RowPage > 0 || !FGridHeaderDrawn)
    FCellRect.Bottom = Page()->Margins()->Top();
  TVorantisGridExport::ExportPageRows(ColPage, RowPage);
}

void TVorantisGridExportToPDF::ExportRow(int Row) {
  const double Left = Page()->Margins()->Left();
  const double Top = FCellRect.Bottom;
  // Right equals Left, so the first ExportCell, which starts at the previous Right, begins at the
  // left margin.
  FCellRect = {Left, Top, Left, Top + RowHeight(Row)};
  TVorantisGridExport::ExportRow(Row);
  // Runs after the cells, so the row just drawn has still seen its counters. A span of 3 rows
  // reads 3, 2 and 1; after the third row it reaches 0 and the column span is forgotten with it.
  for (size_t I = 0; I < FRowSpans.size(); ++I)
    if (FRowSpans[I] > 0 && --FRowSpans[I] == 0)
      FColSpans[I] = 0;
}

void TVorantisGridExportToPDF::ExportCell(int Col, int Row) {
  TVorantisGridExport::ExportCell(Col, Row);
  // Cells are placed only by the widths before them, so they must come from left to right, each
  // column of the row once.
  FCellRect.Left = FCellRect.Right;
  FCellRect.Right = FCellRect.Left + ColWidth(Col);
  const TExportCellEventArgs &A = CellArgs();
  // The default colour counts as white, and white is not painted, as the paper already shows it.
  const TColor Fill = A.Color == clDefault ? clWhite : ColorToRGB(A.Color);
  if (Fill != clWhite)
    FillRect(FCellRect, Fill);
  if (!A.GetText().isEmpty())
    DrawCellText(FCellRect);
  if (ExportOptions()->DrawBorders())
    AddBorders(FCellRect, A.Borders);
}

void TVorantisGridExportToPDF::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  const TExportCellEventArgs &A = CellArgs();
  // Without text nothing is drawn, FCellRect stays as it was and a grid header does not count as
  // drawn.
  if (A.GetText().isEmpty())
    return;
  TxhRect R = DocPrintableRect();
  const int Block = int(Trunc(A.Font->Size() + 2.0 * FCellInset));
  if (Colontitle == Page()->Header()) {
    R.Top = Colontitle->Margin();
    R.Bottom = std::min(R.Bottom, R.Top + Block);
  } else if (Colontitle == Page()->Footer()) {
    R.Bottom = DocPageHeight() - Colontitle->Margin();
    R.Top = std::max(R.Top, R.Bottom - Block);
  } else {
    // The lines above and below the grid are no wider than the grid on this page. The grid footer
    // starts at FCellRect.Bottom, so it relies on the last row being what set that value.
    const double Height = GetColontitleHeight(Colontitle);
    R.Right = std::min(R.Right, R.Left + GetPageWidth());
    if (Colontitle == GridFooter())
      R.Top = FCellRect.Bottom;
    R.Bottom = std::min(R.Bottom, R.Top + Height);
  }
  // No room is left. For a grid header the rows then start at the top margin, since
  // FGridHeaderDrawn stays false.
  if (R.Top >= R.Bottom)
    return;
  // Hands the bottom of this block on: after the grid header, the first row starts there.
  FCellRect = R;
  DrawCellText(R);
  if (A.Borders != 0)
    AddBorders(R, A.Borders);
  if (Colontitle == GridHeader())
    FGridHeaderDrawn = true;
}

void TVorantisGridExportToPDF::FillRect(const TxhRect &R, TColor Color) {
  const int L = PdfNear(UnitsToPoints(R.Left)), T = PdfNear(UnitsToPoints(R.Top));
  const int Rt = PdfNear(UnitsToPoints(R.Right)), B = PdfNear(UnitsToPoints(R.Bottom));
  if (Color != FCurrentColor)
    SetColor(Color);
  FLine.resize(0);
  // The "re" operator takes the lower left corner, then width and height. With a page height of
  // 840, a top of 100 and a bottom of 120 the corner is at y 720 and the height 20. The size comes
  // from the rounded edges, so neighbouring fills meet without a gap.
  PdfAppendPoint(FLine, L, FPageHeightPt - B);
  FLine += QLatin1Char(' ');
  PdfAppendPoint(FLine, Rt - L, B - T);
  FLine += QLatin1String(" re f");
  WriteLine(FLine);
}

void TVorantisGridExportToPDF::DrawCellText(const TxhRect &R) {
  const TExportCellEventArgs &A = CellArgs();
  const TFont &Font = *A.Font;
  const int Size = Font.Size();
  const int FontIndex = AddFont(Font);
  const TColor Color = Font.Color() == clDefault ? clBlack : ColorToRGB(Font.Color());
  if (Color != FCurrentColor)
    SetColor(Color);
  const QString &Text = A.GetText();
  // Data cells stay on one line; other kinds wrap when their measured width reaches the rectangle.
  // When wrapping yields fewer than two lines, the text is drawn unwrapped below.
  if (A.CellKind != gckData) {
    int W = 0, H = 0;
    MeasureText(Text, Font, W, H);
    if (W >= R.Right - R.Left) {
      const QStringList Lines = WrapText(Text, int(Trunc(R.Right - R.Left)), Font);
      if (Lines.size() >= 2) {
        // Only the height H is wanted here, the same for every line.
        MeasureText(QStringLiteral("Gg"), Font, W, H);
        double Top = R.Top;
        for (const QString &Line : Lines) {
          // Lines that do not fit completely are dropped: in a height of 20 with H 5 and inset 1
          // the lines start at 0, 6 and 12, and a fourth at 18 would need 24.
          if (Top + H + FCellInset > R.Bottom)
            break;
          DrawTextLine(Line, {R.Left, Top, R.Right, R.Bottom}, Size, FontIndex);
          Top += H + FCellInset;
        }
        return;
      }
    }
  }
  DrawTextLine(Text, R, Size, FontIndex);
}

void TVorantisGridExportToPDF::DrawTextLine(const QString &Text, const TxhRect &R, int Size, int FontIndex) {
  // X is where the text starts, so centred and right-aligned texts subtract the width from the
  // table. With a right edge of 200, "AB" at size 10 starts at 200 - 4 - 13 = 183.
  int X = 0;
  switch (CellArgs().Alignment) {
  case taLeftJustify:
    X = PdfNear(UnitsToPoints(R.Left)) + Pad(Size);
    break;
  case taCenter:
    X = PdfNear(UnitsToPoints(R.Left + (R.Right - R.Left) / 2) - TextWidth(Text, Size) / 2);
    break;
  case taRightJustify:
    X = PdfNear(UnitsToPoints(R.Right)) - Pad(Size) - TextWidth(Text, Size);
    break;
  }
  // Td places the baseline, which lies the font size plus the inset below the top edge: page
  // height 840, top 100, size 10 and inset 1 give 840 - 111 = 729.
  const int Y = FPageHeightPt - PdfNear(UnitsToPoints(R.Top) + double(Trunc(double(Size) + FCellInset)));
  // The lines "BT", "/Fk S Tf", "x y Td (text) Tj" and "ET", written at once.
  FLine.resize(0);
  FLine += QLatin1String("BT\r\n/F");
  PdfAppend(FLine, FontIndex);
  FLine += QLatin1Char(' ');
  PdfAppend(FLine, Size);
  FLine += QLatin1String(" Tf\r\n");
  PdfAppendPoint(FLine, X, Y);
  FLine += QLatin1String(" Td (");
  AppendEscaped(FLine, Text);
  FLine += QLatin1String(") Tj\r\nET\r\n");
  WriteText(FLine);
}

size_t TVorantisGridExportToPDF::TSegmentHash::operator()(const TSegment &S) const {
  // Each point is packed into 64 bits; the step through uint32_t keeps a negative y from spilling
  // its sign into the half of x.
  const uint64_t A = uint64_t(uint32_t(S.X1)) << 32 | uint32_t(S.Y1);
  const uint64_t B = uint64_t(uint32_t(S.X2)) << 32 | uint32_t(S.Y2);
  // Multiplying one point first keeps the halves from cancelling. On a horizontal line both y are
  // equal, so a plain XOR would give the lines of one column the same hash in every row.
  return std::hash<uint64_t>()(A * 0x9E3779B97F4A7C15ull ^ B);
}

void TVorantisGridExportToPDF::AddBorders(const TxhRect &R, uint8_t Borders) {
  // Segments always run from left to right or from top to bottom, so the right edge of one cell
  // and the left edge of the next give equal coordinates, and the set recognises them.
  const int L = PdfNear(UnitsToPoints(R.Left)), Rt = PdfNear(UnitsToPoints(R.Right));
  const int T = FPageHeightPt - PdfNear(UnitsToPoints(R.Top)), B = FPageHeightPt - PdfNear(UnitsToPoints(R.Bottom));
  const struct {
    uint8_t Side;
    TSegment Segment;
  } Sides[] = {{cbLeft, {L, T, L, B}}, {cbTop, {L, T, Rt, T}}, {cbBottom, {L, B, Rt, B}}, {cbRight, {Rt, T, Rt, B}}};
  // A segment shared by neighbouring cells is drawn once.
  for (const auto &S : Sides)
    if ((Borders & S.Side) && FPageLineSet.insert(S.Segment).second)
      FPageLines.push_back(S.Segment);
}

// The same for all fonts that use it, so the lines are built once, on the first call.
QStringList TVorantisGridExportToPDF::EncodingDictionary() {
  static const QStringList Lines{u"/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding"_qs,
                                 QLatin1String("/Differences ") + PdfDifferences(), u">> "_qs};
  return Lines;
}

int TVorantisGridExportToPDF::WriteObject(const QStringList &Lines) {
  const int N = NewObject();
  WriteLine(QStringLiteral("%1 0 obj").arg(N));
  for (const QString &Line : Lines)
    WriteLine(Line);
  WriteLine(u"endobj");
  return N;
}

// The numbers follow the order of writing. Two pages and one font give: contents and lengths 1 to
// 4, outlines 5, font 6, resources 7, page tree 8, pages 9 and 10, catalog 11, and a table size of
// 12.
void TVorantisGridExportToPDF::EndExport() {
  const int Pages = int(FPageContents.size());
  const int Outlines = WriteObject({u"<< /Type /Outlines"_qs, u"/Count 0"_qs, u">>"_qs});
  QString FontRefs;
  // K is the index AddFontName returned, so /FK here matches the Tf operators already written in
  // the pages.
  for (qsizetype K = 0; K < FFontNames.size(); ++K) {
    QStringList Lines{u"<< /Type /Font "_qs, u"/Subtype /Type1 "_qs, QStringLiteral("/Name /F%1 ").arg(K),
                      QStringLiteral("/BaseFont /%1 ").arg(FFontNames[K])};
    // The symbol font has none of the letters that the encoding dictionary names, so it goes
    // without one.
    if (FFontNames[K] == PdfZapfDingbats)
      Lines << u"/Encoding /StandardEncoding "_qs;
    else
      Lines << EncodingDictionary();
    Lines << u"/FirstChar 0 "_qs << u"/LastChar 255 "_qs << u">>"_qs;
    FontRefs += QStringLiteral("/F%1 %2 0 R ").arg(K).arg(WriteObject(Lines));
  }
  const int Resources = WriteObject({QStringLiteral("<< /Font <<%1 >> /ProcSet [ /PDF /Text ] >>").arg(FontRefs)});
  // Predicts the number of the next object, as the page tree and its pages refer to each other.
  // The page tree must come next and the page objects directly after it, in order, or the
  // references would be wrong.
  const int PagesObject = int(FOffsets.size()) + 1;
  QString Kids;
  for (int I = 0; I < Pages; ++I)
    Kids += QStringLiteral("%1 0 R ").arg(PagesObject + 1 + I);
  WriteObject({u"<< /Type /Pages"_qs, QStringLiteral("/Count %1").arg(Pages), QStringLiteral("/Kids [%1]").arg(Kids),
               u">>"_qs});
  // The trim box in the page's own coordinates, which grow upwards.
  const TxhRect Trim = DocPrintableRect();
  const QString TrimBox = QStringLiteral("/TrimBox [%1 %2 %3 %4]")
                              .arg(PdfNear(UnitsToPoints(Trim.Left)))
                              .arg(FPageHeightPt - PdfNear(UnitsToPoints(Trim.Bottom)))
                              .arg(PdfNear(UnitsToPoints(Trim.Right)))
                              .arg(FPageHeightPt - PdfNear(UnitsToPoints(Trim.Top)));
  for (int I = 0; I < Pages; ++I)
    WriteObject({u"<< /Type /Page"_qs, QStringLiteral("/Parent %1 0 R").arg(PagesObject),
                 QStringLiteral("/Resources %1 0 R").arg(Resources),
                 QStringLiteral("/MediaBox [0 0 %1 %2]").arg(FPageWidthPt).arg(FPageHeightPt), TrimBox,
                 QLatin1String("/Contents ") + FPageContents[I], u">>"_qs});
  const int Catalog = WriteObject({u"<< /Type /Catalog "_qs, QStringLiteral("/Pages %1 0 R ").arg(PagesObject),
                                   QStringLiteral("/Outlines %1 0 R ").arg(Outlines), u">>"_qs});
  const int64_t XRef = OutputPosition();
  // One more than the objects, for entry 0, the head of the free list.
  const int Size = int(FOffsets.size()) + 1;
  WriteLine(u"xref");
  WriteLine(QStringLiteral("0 %1").arg(Size));
  WriteLine(u"0000000000 65535 f");
  // Readers find entries by position, so each has a fixed length of 20 bytes: offset 17 gives
  // "0000000017 00000 n", 18 characters, and the line end has to supply the other two.
  for (const int64_t Offset : FOffsets)
    WriteLine(QStringLiteral("%1 00000 n").arg(Offset, 10, 10, QLatin1Char('0')));
  WriteLine(u"trailer");
  WriteLine(QStringLiteral("<< /Size %1").arg(Size));
  WriteLine(QStringLiteral("/Root %1 0 R").arg(Catalog));
  WriteLine(u">>");
  WriteLine(u"startxref");
  WriteLine(QString::number(XRef));
  WriteLine(u"%%EOF");
  FPageLines.clear();
  FPageLineSet.clear();
  // Comes last, after the final byte. Font names and offsets are kept until the next BeginExport,
  // so FontNames() can still be read after the run.
  TVorantisGridExport::EndExport();
}
