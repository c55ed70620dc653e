// The XLS exporter: settings, the collection of cells during the walk and the record
// sequence of the workbook.

#include "cube/export/xhExportXLS.h"
#include "cube/export/xhExportXLS_p.h"

#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/CompoundFile.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the grid walk into a one-sheet binary workbook in two phases. While the walk runs,
// BeginExport creates the model, and ExportCell and ExportColontitle fill it with cells, formats
// and merged ranges; nothing reaches the output stream. EndExport then creates the record writer,
// serialises the model through WriteGlobals or a BIFF4 preamble followed by WriteSheet, and hands
// the finished buffer to the stream. The methods share FModel, which lives from BeginExport to the
// end of EndExport, and FWriter, which exists only inside EndExport. Records refer to fonts,
// formats and strings by index, so the order of writing is part of the format.
const QString XlsDefaultSheetName = QStringLiteral("VorantisGrid");

// A sheet of BIFF: 16-bit row numbers, 8-bit column numbers.
constexpr int XlsMaxCols = 256;
// Both limits are counts: the last positions are column 255 and row 65535, and the latter just
// fills the uint16_t that the cell writer casts rows to.
constexpr int XlsMaxRows = 65536;
// COLINFO gives widths in 1/256 of a character, so 255 characters make 65280, which still fits the
// record's 16-bit field.
constexpr int XlsMaxColumnWidth = 255 * 256;

// Record identifiers.
enum : uint16_t {
  XlsBOF8 = 0x0809,
  XlsBOF4 = 0x0409,
  XlsEOF = 0x000A,
  XlsCodePage = 0x0042,
  XlsTabId = 0x013D,
  XlsWindow1 = 0x003D,
  XlsWindow2 = 0x023E,
  XlsFont8 = 0x0031,
  XlsFont4 = 0x0231, // readers take 0x0031 in a BIFF4 stream for BIFF2's shorter FONT
  XlsFormat = 0x041E,
  XlsXF8 = 0x00E0,
  XlsXF4 = 0x0443,
  XlsStyle = 0x0293,
  XlsProtect = 0x0012,
  XlsBoundSheet = 0x0085,
  XlsColInfo = 0x007D,
  XlsHeader = 0x0014,
  XlsFooter = 0x0015,
  XlsMergedCells = 0x00E5,
  XlsLeftMargin = 0x0026,
  XlsRightMargin = 0x0027,
  XlsTopMargin = 0x0028,
  XlsBottomMargin = 0x0029,
  XlsSetup = 0x00A1,
};

// BOF types.
constexpr uint16_t XlsGlobalsBOF = 0x0005;
constexpr uint16_t XlsSheetBOF = 0x0010;

// The built-in styles: XF 16, 17, 18, 19, 0 and 20 with the style numbers 3, 6, 4, 7, 0, 5.
constexpr uint32_t XlsStyles[6] = {0xFF038010, 0xFF068011, 0xFF048012, 0xFF078013, 0xFF008000, 0xFF058014};

// In characters, applied before encoding. BIFF4 stores the length in one byte, so a longer text
// would wrap its count.
constexpr int XlsHeaderFooterLength = 255;

// Opens a BIFF8 substream, once for the globals and once for the sheet; only Type differs. Each
// call needs a matching EOF record later.
void XlsWriteBOF8(TXLSRecordWriter &W, uint16_t Type) {
  W.Begin(XlsBOF8);
  W.Put16(0x0600);
  W.Put16(Type);
  W.Put16(0x18AF); // build
  W.Put16(0x07CD); // year
  W.Put32(0x000080C9);
  W.Put32(0x00000106);
  W.End();
}

// BIFF8 has this record among the globals, BIFF4 inside its single sheet stream, hence the two
// callers.
void XlsWriteWindow1(TXLSRecordWriter &W) {
  const uint16_t Window1[9] = {100, 100, 10000, 7000, 0x0038, 0, 0, 1, 600};
  W.Begin(XlsWindow1);
  for (const uint16_t V : Window1)
    W.Put16(V);
  W.End();
}

} // namespace

TVorantisGridExportToXLS::TVorantisGridExportToXLS(TComponent *AOwner) : TVorantisGridExport(AOwner) {
  FFileExtension = QStringLiteral("xls");
}

TVorantisGridExportToXLS::~TVorantisGridExportToXLS() = default;

QString TVorantisGridExportToXLS::SheetName() const { return FSheetName.isEmpty() ? XlsDefaultSheetName : FSheetName; }

// A name equal to the default counts as unset: leaving it out of storage loses nothing, because
// SheetName gives the same text for an empty field.
bool TVorantisGridExportToXLS::SheetNameStored() const {
  return !FSheetName.isEmpty() && FSheetName != XlsDefaultSheetName;
}

// Font and text are taken from CellArgs after the base call, and the sizes that call returned are
// then replaced. The divisor is held at 1 or more, so a font that measures "0" as zero wide cannot
// cause a division by zero.
void TVorantisGridExportToXLS::GetCellSize(int Col, int Row, double &Width, double &Height) {
  TVorantisGridExport::GetCellSize(Col, Row, Width, Height);
  TTextMeasurer &M = TextMeasurer();
  const TFont &Font = *CellArgs().Font;
  const double Ppi = ScreenPixelsPerInch();
  // The width in digits of the font, the height in twips of a line with its leading.
  const double Digits = double(M.TextWidth(Font, CellArgs().Text)) / std::max(M.TextWidth(Font, QStringLiteral("0")), 1);
  const double Twips = double(M.TextHeight(Font)) * 1440 / Ppi;
  Width = InchToUnits(Digits / Ppi);
  Height = InchToUnits(Twips / Ppi);
}

// A sheet is not cut into pages: the single break in each direction falls on the last column and
// the last row.
void TVorantisGridExportToXLS::CalcPageBreaks() {
  ColPageBreaks()->Clear();
  RowPageBreaks()->Clear();
  AddColPageBreak(LastCol());
  AddRowPageBreak(LastRow());
}

void TVorantisGridExportToXLS::BeginExport() {
  // Positions beyond the sheet would wrap round and overwrite other cells.
  if (ExportedColCount() > XlsMaxCols)
    throw Exception(QStringLiteral("An XLS sheet holds at most %1 columns; the export has %2")
                        .arg(XlsMaxCols)
                        .arg(ExportedColCount()));
  if (ExportedRowCountWithTitles() > XlsMaxRows)
    throw Exception(QStringLiteral("An XLS sheet holds at most %1 rows; the export has %2")
                        .arg(XlsMaxRows)
                        .arg(ExportedRowCountWithTitles()));
  // Runs after the size checks, so an export that is too large throws before the base class starts
  // and before a model exists.
  TVorantisGridExport::BeginExport();
  // The writer does not enforce this limit itself. The string table and the merged ranges split
  // their records by it; other records must stay below it on their own.
  FMaxRecordData = FBiffVersion == BIFF8 ? 8224 : 2080;
  FModel = std::make_unique<TXLSGlobal>();
  if (FBiffVersion == BIFF4)
    FModel->Fonts().AddFont(Grid()->Font());
  // A visible grid header occupies sheet row 0, so ExportCell moves each grid row down by this
  // amount.
  FTitleRow = GridHeader()->Visible() ? 1 : 0;
  // Room for every cell, and for a shared string per text cell of the headers.
  FModel->Cells().Reserve(ExportedColCount() * ExportedRowCountWithTitles());
  FModel->SST().Reserve(CaptionColCount() * ExportedRowCountWithTitles() + CaptionRowCount() * ExportedColCount());
  // The numbers are BIFF line styles, whose order does not follow thickness: hairline is 7, while
  // thick is 5.
  switch (ExportOptions()->BordersWeight()) {
  case bwHairline: FLineStyle = 7; break;
  case bwMedium: FLineStyle = 2; break;
  case bwThick: FLineStyle = 5; break;
  case bwThin: FLineStyle = 1; break;
  }
  FBorderColorIndex = FBorderColor == clDefault ? XLSColorWindowText : NearestPaletteIndex(FBorderColor);
}

// Needs the cell's CellArgs to be still current, so callers use it right after preparing and
// adding that cell.
void TVorantisGridExportToXLS::AddMerge(int Col, int Row) {
  const TExportCellEventArgs &A = CellArgs();
  if (A.ColSpan <= 1 && A.RowSpan <= 1)
    return;
  // A span reaching beyond the exported cells ends at the sheet's last one.
  const int LastCol = std::min(Col + std::max(A.ColSpan, 1) - 1, ExportedColCount() - 1);
  const int LastRow = std::min(Row + std::max(A.RowSpan, 1) - 1, ExportedRowCountWithTitles() - 1);
  FModel->MergeCells().Add(Col, Row, LastCol, LastRow);
}

void TVorantisGridExportToXLS::ExportCell(int Col, int Row) {
  // The base call comes first because everything below reads the cell's prepared values from
  // CellArgs.
  TVorantisGridExport::ExportCell(Col, Row);
  const TExportCellEventArgs &A = CellArgs();
  const int C = ExportedColIndex(Col);
  const int R = ExportedRowIndex(Row) + FTitleRow;
  TXLSCells &Cells = FModel->Cells();
  const bool Data = A.CellKind == gckData;
  // Each branch must set this, since the format is applied through it below. Cells without content
  // therefore still carry their colours and borders.
  TXLSCell *Cell;
  if (Data && !A.IsText) {
    // An empty cell stays empty (a 0 would count in sums and averages), unless empty
    // cells are to show the format of 0.
    if (A.IsEmpty)
      Cell = ExportOptions()->FormatNulls() ? static_cast<TXLSCell *>(Cells.AddNumber(C, R, 0)) : Cells.AddBlank(C, R);
    else if (!std::isfinite(A.Value))
      Cell = Cells.AddBlank(C, R);
    else
      Cell = Cells.AddNumber(C, R, A.Value);
  } else if (A.Text.isEmpty())
    Cell = Cells.AddBlank(C, R);
  else
    Cell = Cells.AddString(C, R, A.Text);
  static const QString General;
  // Number formats go only to data cells; header cells get the empty General. The static string
  // lets the reference bind without copying a format for each cell.
  const QString &Format = Data && ExportOptions()->ExportFormatString() ? A.Format : General;
  Cell->ApplyFormat(ExportOptions()->UseFontStyles() ? A.Font : nullptr, NearestPaletteIndex(A.Color), A.Alignment,
                    Format.size() > 255 ? Format.left(255) : Format, A.Borders & cbLeft, A.Borders & cbTop,
                    A.Borders & cbRight, A.Borders & cbBottom, FLineStyle, FBorderColorIndex);
  AddMerge(C, R);
}

void TVorantisGridExportToXLS::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  if (Colontitle != GridHeader() && Colontitle != GridFooter())
    return; // the page's header and footer are records of their own
  // The header takes the first row and the footer the last one of the count that includes titles.
  const int R = Colontitle == GridHeader() ? 0 : ExportedRowCountWithTitles() - 1;
  QString Text = CellArgs().Text;
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n")); // a cell breaks lines at line feeds
  if (Text.isEmpty())
    FModel->Cells().AddBlank(0, R);
  else
    FModel->Cells().AddString(0, R, Text);
  AddMerge(0, R);
}

// Writes straight to FWriter, so it may run only while EndExport is active; WriteSheet triggers it
// through ExportColWidths.
void TVorantisGridExportToXLS::ExportColWidth(int Col) {
  TXLSRecordWriter &W = *FWriter;
  const int C = ExportedColIndex(Col);
  // Clamped before the cast, because a width outside 0 to 65280 could otherwise wrap to an
  // unrelated small one.
  const auto Width = uint16_t(std::clamp(RoundHalfEven(UnitsToPoints(55 * ColWidth(Col))), 0.0, double(XlsMaxColumnWidth)));
  // Also in BIFF4: readers skip BIFF2's COLWIDTH there.
  W.Begin(XlsColInfo);
  // First and last column of the range are the same: one record describes one column.
  W.Put16(uint16_t(C));
  W.Put16(uint16_t(C));
  W.Put16(Width);
  W.Put16(15);
  W.Put16(0);
  W.Put16(0);
  W.End();
}

void TVorantisGridExportToXLS::EndExport() {
  FWriter = std::make_unique<TXLSRecordWriter>(FMaxRecordData);
  // Drops the writer, and with it the buffer, on an exception as well. The model is released only
  // on the normal path; after a failure it stays until the next BeginExport replaces it.
  struct TXLSRecordWriterGuard {
    TVorantisGridExportToXLS *Self;
    ~TXLSRecordWriterGuard() { Self->FWriter.reset(); }
  } Guard{this};
  TXLSRecordWriter &W = *FWriter;
  // Cell records take up to 14 bytes a cell (NUMBER), runs 6; shared strings their
  // characters and a 3-byte header.
  int64_t Strings = 0;
  if (FBiffVersion == BIFF8) {
    TXLSSST &SST = FModel->SST();
    for (int32_t I = 0; I < SST.Count(); ++I)
      Strings += 3 + SST.Items(I)->Text.size() * (SST.Items(I)->Unicode ? 2 : 1);
  }
  // Only an estimate to avoid repeated copying of a growing buffer; the writer enlarges itself
  // when it falls short. Strings / 1024 allows for the CONTINUE headers, the constant for the
  // remaining records.
  W.Reserve(int64_t(FModel->Cells().Count()) * 8 + Strings + Strings / 1024 + 65536);
  if (FBiffVersion == BIFF8) {
    WriteGlobals(W);
  } else {
    W.Begin(XlsBOF4);
    W.Put16(0);
    W.Put16(XlsSheetBOF);
    W.Put16(0x18AF);
    W.End();
    // Without it readers take the 8-bit texts for Windows-1252.
    W.Record16(XlsCodePage, 1250);
    WriteFormats(W);
    if (FProtect)
      W.Record16(XlsProtect, 1);
  }
  WriteSheet(W);
  // BIFF8 records must sit in a named stream of a compound file; BIFF4 records are the file
  // themselves.
  if (FBiffVersion == BIFF8)
    WriteCompoundFile(*Stream(), QStringLiteral("Workbook"), W.Data(), W.Position());
  else
    Stream()->WriteBuffer(W.Data(), W.Position());
  TVorantisGridExport::EndExport();
  FModel.reset();
}

// Also writes the sheet's BOF at the end, so WriteSheet must follow directly and must not write
// one of its own.
void TVorantisGridExportToXLS::WriteGlobals(TXLSRecordWriter &W) {
  XlsWriteBOF8(W, XlsGlobalsBOF);
  W.Record16(XlsTabId, 1);
  XlsWriteWindow1(W);
  WriteFormats(W);
  QString Name = SheetName();
  if (OnGetSheetName)
    OnGetSheetName(this, Name);
  // Applied after the event, so a name supplied by the handler passes through the same conversion
  // as the property's.
  Name = XLSSheetName(Name);
  W.Begin(XlsBoundSheet);
  // Taken after Begin, so it points at the first body byte, past the 4-byte record header.
  const int64_t SheetOffset = W.Position();
  W.Put32(0); // the sheet's BOF, known once the globals are written
  W.Put16(0);
  W.Put8(uint8_t(Name.size()));
  W.Put8(1);
  W.PutUTF16(Name);
  W.End();
  XLSWriteSST(W, FModel->SST());
  W.Record(XlsEOF, nullptr, 0);
  // Must happen between the globals' EOF and the sheet's BOF: only then is Position the sheet's
  // start. The offset counts from the start of the stream, which is also the start of this buffer.
  W.Patch32(SheetOffset, uint32_t(W.Position()));
  XlsWriteBOF8(W, XlsSheetBOF);
}

// Fonts come before formats, and these before the XF records that refer to both by number.
void TVorantisGridExportToXLS::WriteFormats(TXLSRecordWriter &W) {
  const bool B8 = FBiffVersion == BIFF8;
  TXLSFonts &Fonts = FModel->Fonts();
  for (int I = 0; I < Fonts.Count(); ++I) {
    // The table keeps a slot 4 so that its indices match those in the file: the entry at index 5
    // is the fifth FONT record written, yet readers call it 5.
    if (I == 4)
      continue; // BIFF has no font 4
    const TXLSFont &F = *Fonts.Items(I);
    const QString Name = F.Name.left(255);
    const auto Height = uint16_t(std::clamp(F.Height, 0, 0xFFFF));
    W.Begin(B8 ? XlsFont8 : XlsFont4);
    W.Put16(Height);
    if (B8) {
      // Style bits are 1 bold, 2 italic, 4 underline and 8 strike-out. BIFF8 spreads them out:
      // Style 5 gives 0 here, weight 700 and underline 1, while BIFF4 stores all four bits in one
      // word.
      W.Put16(F.Style & 0x0A); // italic, strike-out
      W.Put16(F.ColorIndex);
      W.Put16(F.Style & 1 ? 700 : 400);
      W.Put16(0);
      W.Put8(F.Style & 4 ? 1 : 0);
      W.Put8(F.Family);
      W.Put8(F.Charset);
      W.Put8(0);
      W.Put8(uint8_t(Name.size()));
      W.Put8(1);
      W.PutUTF16(Name);
    } else {
      const QByteArray Bytes = XLSBytes8(Name);
      W.Put16(F.Style & 0x0F);
      W.Put16(0x7FFF);
      W.Put8(uint8_t(Bytes.size()));
      W.PutBytes(Bytes.constData(), Bytes.size());
    }
    W.End();
  }
  TXLSNumFormats &Formats = FModel->NumFormats();
  if (!B8) { // the XF records count their formats in the order written, "General" first
    W.Begin(XlsFormat);
    W.Put16(0);
    W.Put8(7);
    W.PutBytes("General", 7);
    W.End();
  }
  for (int I = 1; I < Formats.Count(); ++I) {
    const TXLSNumFormat &F = *Formats.Items(I);
    if (F.UseCount < 1)
      continue;
    W.Begin(XlsFormat);
    // The record names its own index, so in BIFF8 skipping unused formats does not renumber the
    // others.
    W.Put16(uint16_t(I));
    if (B8) {
      const QString S = F.FormatString.left(255);
      W.Put16(uint16_t(S.size()));
      W.Put8(1);
      W.PutUTF16(S);
    } else {
      const QByteArray Bytes = XLSBytes8(F.FormatString);
      W.Put8(uint8_t(Bytes.size()));
      W.PutBytes(Bytes.constData(), Bytes.size());
    }
    W.End();
  }
  TXLSCellFormats &XFs = FModel->CellFormats();
  for (int I = 0; I < XFs.Count(); ++I) {
    const TXLSCellFormat &XF = *XFs.Items(I);
    if (B8)
      W.Record(XlsXF8, XF.Data.data(), uint16_t(XF.Data.size()));
    else {
      const TXLSBIFF4XFBody Body = XF.ToBIFF4();
      W.Record(XlsXF4, Body.data(), uint16_t(Body.size()));
    }
  }
  for (const uint32_t Style : XlsStyles) {
    W.Begin(XlsStyle);
    W.Put32(Style);
    W.End();
  }
}

void TVorantisGridExportToXLS::WriteColontitle(TXLSRecordWriter &W, uint16_t Id, TxhColontitle *Colontitle) {
  if (!Colontitle->Visible())
    return;
  // Cut after conversion, so the limit applies to the text as stored, including whatever the
  // conversion adds.
  const QString Text = XLSColontitleText(Colontitle->GetText()).left(XlsHeaderFooterLength);
  if (Text.isEmpty())
    return;
  W.Begin(Id);
  if (FBiffVersion == BIFF8) {
    W.Put16(uint16_t(Text.size()));
    W.Put8(1);
    W.PutUTF16(Text);
  } else {
    const QByteArray Bytes = XLSBytes8(Text);
    W.Put8(uint8_t(Bytes.size()));
    W.PutBytes(Bytes.constData(), Bytes.size());
    W.Put8(0);
  }
  W.End();
}

// Expects the sheet's BOF to be written already, by WriteGlobals or by EndExport's BIFF4 branch,
// and closes the sheet with EOF.
void TVorantisGridExportToXLS::WriteSheet(TXLSRecordWriter &W) {
  const bool B8 = FBiffVersion == BIFF8;
  ExportColWidths();
  XLSWriteCells(W, FModel->Cells(), FBiffVersion == BIFF8);
  WriteColontitle(W, XlsHeader, Page()->Header());
  WriteColontitle(W, XlsFooter, Page()->Footer());
  const TXLSMergeCells &Merges = FModel->MergeCells();
  // A 2-byte count and 8 bytes per range must fit one record: (8224 - 2) / 8 = 1027 ranges in
  // BIFF8, 259 in BIFF4. With 1500 ranges BIFF8 gets two records, of 1027 and 473.
  const int PerRecord = (FMaxRecordData - 2) / 8;
  for (int I = 0; I < Merges.Count(); I += PerRecord) {
    const int K = std::min(PerRecord, Merges.Count() - I);
    W.Begin(XlsMergedCells);
    W.Put16(uint16_t(K));
    for (int J = I; J < I + K; ++J) {
      const auto Range = Merges.Items(J).GetRange();
      W.PutBytes(Range.data(), qsizetype(Range.size()));
    }
    W.End();
  }
  const TxhPageMargins &M = *Page()->Margins();
  const std::pair<uint16_t, double> Margins[] = {
      {XlsLeftMargin, M.Left()}, {XlsRightMargin, M.Right()}, {XlsTopMargin, M.Top()}, {XlsBottomMargin, M.Bottom()}};
  // A negative margin produces no record, which leaves the choice to the reader.
  for (const auto &[Id, Margin] : Margins)
    if (Margin >= 0)
      W.RecordDouble(Id, UnitsToInch(Margin));
  // After the paper code come the scale in percent, the first page number and the pages to fit
  // across and down. The body has a fixed layout, so fields without a setting are still written.
  W.Begin(XlsSetup);
  W.Put16(uint16_t(Page()->PaperCode()));
  W.Put16(100);
  W.Put16(1);
  W.Put16(1);
  W.Put16(1);
  W.Put16(Page()->Orientation() == poPortrait ? 0x0002 : 0);
  W.Put16(0);
  W.Put16(0);
  W.PutDouble(UnitsToInch(Page()->Header()->Margin()));
  W.PutDouble(UnitsToInch(Page()->Footer()->Margin()));
  W.Put16(0);
  W.End();
  if (!B8)
    XlsWriteWindow1(W);
  W.Begin(XlsWindow2);
  W.Put16(0x06B6); // grid lines, headings, zeros, automatic grid colour, outline symbols, selected, shown
  W.Put16(0);
  W.Put16(0);
  if (B8) {
    W.Put32(64);
    W.Put16(0);
    W.Put16(0);
  }
  W.Put32(0);
  W.End();
  W.Record(XlsEOF, nullptr, 0);
}
