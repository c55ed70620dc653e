/*
 * Writes the grid as an RTF document made of table rows. The font and colour tables must stand
 * before the text that refers to them, but they fill up only while cells are written, so the body
 * goes to a memory stream and EndExport writes the head to the caller's stream before copying the
 * body after it. Each row is written in two passes, the cell definitions with their right edges
 * and then the cell contents, and both passes must agree on which cells exist. Merged cells are
 * tracked by FHSpanLeft along the row and by FVRowsLeft and FVMergeWidth from row to row.
 */
#include "cube/export/xhExportRTF.h"

#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Rounding.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace {

// Stand-ins for the page number and count in a prepared page header or footer: the reader
// paginates, so they become fields.
constexpr char16_t PageField = 0xE000;
// Both characters lie in Unicode's private use area. PageColontitleGroup must cut them out before
// the text reaches RTFEncode, which would write them as ordinary characters.
constexpr char16_t PagesField = 0xE001;

QLatin1String AlignWord(TAlignment Alignment) {
  switch (Alignment) {
  case taRightJustify:
    return QLatin1String("\\qr");
  case taCenter:
    return QLatin1String("\\qc");
  case taLeftJustify:
    break;
  }
  return QLatin1String("\\ql");
}

} // namespace

TVorantisGridExportToRTF::TVorantisGridExportToRTF(TComponent *AOwner) : TVorantisGridExport(AOwner) {
  FFileExtension = QStringLiteral("rtf");
  FClipboardFormat = CF_RTF;
}

TVorantisGridExportToRTF::~TVorantisGridExportToRTF() = default;

QString TVorantisGridExportToRTF::RTFEncode(QStringView Text) {
  qsizetype Plain = 0; // most texts need nothing
  while (Plain < Text.size()) {
    const char16_t C = Text[Plain].unicode();
    if (C >= 128 || C == u'\t' || C == u'\n' || C == u'\\' || C == u'{' || C == u'}')
      break;
    ++Plain;
  }
  if (Plain == Text.size())
    return Text.toString();
  QString Result = Text.left(Plain).toString();
  for (const QChar Ch : Text.mid(Plain)) {
    const char16_t C = Ch.unicode();
    if (C < 128) {
      switch (C) {
      case u'\t':
        Result += QLatin1String("\\tab ");
        break;
      case u'\n':
        Result += QLatin1String("\\par ");
        break;
      case u'\\':
      case u'{':
      case u'}':
        Result += QLatin1Char('\\');
        Result += Ch;
        break;
      default:
        Result += Ch;
      }
    } else if (C < 32768) {
      // Also 128 to 255: readers decode "\'xx" by the font's character set, which a
      // font of the default set leaves open (LibreOffice shows ó as a replacement sign).
      Result += QStringLiteral("\\u%1_").arg(int(C));
    } else
      Result += QStringLiteral("\\u-%1_").arg(65536 - int(C));
  }
  return Result;
}

// Returns the font's number, adding the font when it is new. Only name and character set count,
// since size and style are written with the text. Id equals the position in the list, which
// EndExport relies on when it numbers the table by position.
int TVorantisGridExportToRTF::FontIndex(const TFont &Font) {
  for (int I = FFonts->Count() - 1; I >= 0; --I) {
    const TRTFFont *F = FFonts->Items(I);
    if (F->Charset == Font.Charset() && F->Name == Font.Name())
      return F->Id;
  }
  auto *F = new TRTFFont;
  F->Id = FFonts->Count();
  F->Name = Font.Name();
  F->Charset = uint8_t(Font.Charset());
  FFonts->Add(F);
  return F->Id;
}

// Returns a zero-based index, adding the colour when it is new. The written table starts with an
// empty default entry, so callers add 1: black is index 0 and is written as \cb1 or \cf1.
int TVorantisGridExportToRTF::ColorIndex(TColor Color) {
  const TColor RGB = ColorToRGB(Color) & 0xFFFFFF;
  for (size_t I = 0; I < FColors.size(); ++I)
    if (FColors[I] == RGB)
      return int(I);
  FColors.push_back(RGB);
  return int(FColors.size() - 1);
}

QString TVorantisGridExportToRTF::FontWords(const TFont &Font) {
  if (ExportOptions()->UseFontStyles())
    return FontAttrs(Font);
  // RTF counts font sizes in half points, so 10 points is written as \fs20.
  return QStringLiteral("\\fs%1\\f%2").arg(Font.Size() * 2).arg(FontIndex(Font));
}

QString TVorantisGridExportToRTF::FontAttrs(const TFont &Font) {
  QString Result = QStringLiteral("\\fs%1").arg(Font.Size() * 2);
  if (Font.Style().testFlag(fsBold))
    Result += QLatin1String("\\b");
  if (Font.Style().testFlag(fsItalic))
    Result += QLatin1String("\\i");
  if (Font.Style().testFlag(fsStrikeOut))
    Result += QLatin1String("\\strike");
  if (Font.Style().testFlag(fsUnderline))
    Result += QLatin1String("\\ul");
  Result += QStringLiteral("\\f%1").arg(FontIndex(Font));
  // The default colour gets no \cf word and so leaves the choice to the reader.
  if (Font.Color() != clDefault)
    Result += QStringLiteral("\\cf%1").arg(ColorIndex(Font.Color()) + 1);
  return Result;
}

void TVorantisGridExportToRTF::AppendBorders(QString &Out, uint8_t Borders) {
  static const struct {
    uint8_t Side;
    QLatin1String Line;
  } Sides[] = {{cbLeft, QLatin1String("\\clbrdrl\\brdrs\\brdrcf0\r\n")},
               {cbTop, QLatin1String("\\clbrdrt\\brdrs\\brdrcf0\r\n")},
               {cbBottom, QLatin1String("\\clbrdrb\\brdrs\\brdrcf0\r\n")},
               {cbRight, QLatin1String("\\clbrdrr\\brdrs\\brdrcf0\r\n")}};
  for (const auto &S : Sides)
    if (Borders & S.Side)
      Out += S.Line;
}

void TVorantisGridExportToRTF::CalcCellSizes() {
  TVorantisGridExport::CalcCellSizes();
  FitColumnsToTexts();
}

namespace {

// Text widths in one font, each measured once. Every digit of a text is measured as the
// font's widest digit, so all the numbers of one shape ("0000,00") are measured once and
// a number is never measured narrower than it is.
class TTextWidths {
public:
  // Keeps references to the measurer and the font, so both must outlive this object. Widest starts
  // at -1 so that the digit 0 is accepted whatever its width.
  TTextWidths(TTextMeasurer &Measurer, const TFont &Font) : FMeasurer(Measurer), FFont(Font) {
    int Widest = -1;
    for (char16_t D = u'0'; D <= u'9'; ++D)
      if (const int W = FMeasurer.TextWidth(FFont, QString(QChar(D))); W > Widest) {
        Widest = W;
        FDigit = QChar(D);
      }
  }
  // If 8 is the widest digit, "1234,50" and "9876,12" both turn into the key "8888,88" and share
  // one measurement. A text of several lines is as wide as its widest line.
  int Width(const QString &Text) {
    FKey = Text;
    for (QChar &C : FKey)
      if (C.isDigit())
        C = FDigit;
    const auto It = FWidths.constFind(FKey);
    if (It != FWidths.constEnd())
      return *It;
    int W = 0;
    for (const QString &Line : FKey.split(QLatin1Char('\n')))
      W = std::max(W, FMeasurer.TextWidth(FFont, Line));
    FWidths.insert(FKey, W);
    return W;
  }

private:
  TTextMeasurer &FMeasurer;
  const TFont &FFont;
  QChar FDigit = u'0';
  QString FKey;
  QHash<QString, int> FWidths;
};

} // namespace

// Widens columns whose texts would not fit and never narrows one. Caption columns and rows take
// part only when they are printed.
void TVorantisGridExportToRTF::FitColumnsToTexts() {
  std::vector<int> Cols, Rows;
  if (ExportOptions()->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      Cols.push_back(C);
  for (int C = FirstCol(); C <= LastCol(); ++C)
    Cols.push_back(C);
  if (ExportOptions()->PrintColCaptions())
    for (int R = 0; R < FixedRows(); ++R)
      Rows.push_back(R);
  for (int R = FirstRow(); R <= LastRow(); ++R)
    Rows.push_back(R);
  // One table per font of the options (a cell's font depends only on its place).
  std::map<const TFont *, TTextWidths> Widths;
  // Twice the row's gap (\trgaph40) and one more for the reader's own cell padding.
  const double Gaps = InchToUnits(3 * 40 / 1440.0);
  for (const int C : Cols) {
    const int Index = ExportedColIndex(C);
    if (Index < 0 || Index >= ColWidths()->Count())
      continue;
    int Widest = 0; // pixels
    for (const int R : Rows) {
      const TExportNode &Cell = ExportStructure()->GetCell(C, R);
      // A covered cell has no text of its own to fit, and the text of a cell spanning several
      // columns must not widen just the first of them.
      if (Cell.Kind == gckNone || Cell.ColSpan > 1)
        continue;
      // CellArgs is shared state, so the cell must be prepared before its text is read.
      PrepareCell(C, R);
      const QString &Text = CellArgs().GetText();
      if (Text.isEmpty())
        continue;
      const TFont &Font = GetCellFont(C, R);
      auto It = Widths.find(&Font);
      if (It == Widths.end())
        It = Widths.try_emplace(&Font, TextMeasurer(), Font).first;
      Widest = std::max(Widest, It->second.Width(Text));
    }
    // A tenth more for a reader that substitutes a wider font.
    const double Needed = InchToUnits(Widest * 1.1 / ScreenPixelsPerInch()) + Gaps;
    if (Widest > 0 && Needed > ColWidths()->Items(Index))
      ColWidths()->SetItems(Index, Needed);
  }
}

// Sets a single break, after the last row, because the reader divides the rows into pages itself.
void TVorantisGridExportToRTF::CalcRowPageBreaks() {
  RowPageBreaks()->Clear();
  AddRowPageBreak(LastRow());
}

void TVorantisGridExportToRTF::BeginExport() {
  TVorantisGridExport::BeginExport();
  FFonts = std::make_unique<TRTFFonts>();
  FColors.clear();
  FBodyStream = std::make_unique<TMemoryStream>();
  // The caller's stream is kept aside until EndExport; what is written in between lands in the
  // body.
  FCallerStream = Stream();
  SetStream(FBodyStream.get());
  // Black is colour 1 and white colour 2 (the table starts with the default entry).
  ColorIndex(clBlack);
  ColorIndex(clWhite);
  // One entry per exported column, indexed by ExportedColIndex: the rows a vertical merge still
  // covers, and how many columns wide it is.
  FVRowsLeft.assign(size_t(ExportedColCount()), 0);
  FVMergeWidth.assign(size_t(ExportedColCount()), 0);
  FPagesWritten = 0;
  FPageHeaderText.clear();
  FPageFooterText.clear();
}

void TVorantisGridExportToRTF::ExportPage(int ColPage, int RowPage) {
  // The break paragraph resets its properties: one that inherits the table's is read
  // as part of the table, and the page break is lost.
  if (FPagesWritten++ > 0)
    WriteLine(u"{\\pard\\page\\par }");
  TVorantisGridExport::ExportPage(ColPage, RowPage);
}

// In RTF the definitions of a row come before its contents, and each \cellx needs its own \cell.
void TVorantisGridExportToRTF::ExportRow(int Row) {
  WriteText(u"\\trowd");
  WriteLine(u"\\trgaph40");
  FRightEdge = 0;
  FHSpanLeft = 0;
  if (ExportOptions()->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      DefineCell(C, Row);
  // A span left over from the row captions must not swallow the first columns of the page.
  FHSpanLeft = 0;
  for (int C = PageFirstCol(); C <= PageLastCol(); ++C)
    DefineCell(C, Row);
  WriteLine(u"{\\trrh0");
  TVorantisGridExport::ExportRow(Row);
  WriteLine(u"\\pard\\intbl\\row}");
  // Counts down only after the contents are written, because ExportCell reads the counters too. A
  // span of 3 rows starting in row 5 stands at 3, 2 and 1 while rows 5, 6 and 7 are written, then
  // drops to 0 and its width is forgotten.
  if (ExportOptions()->MergeCells())
    for (size_t I = 0; I < FVRowsLeft.size(); ++I)
      if (FVRowsLeft[I] > 0 && --FVRowsLeft[I] == 0)
        FVMergeWidth[I] = 0;
}

// Writes the definition of one cell, or nothing for a column under a horizontal merge. FHSpanLeft
// counts the columns still to cover, this one included. A cell 3 columns wide in column 4 sets it
// to 3 and takes the width of columns 4 to 6; columns 5 and 6 then find 2 and 1 and write nothing,
// and column 7 starts a new cell. Without merging it stays 0, so each cell has its own column's
// width.
void TVorantisGridExportToRTF::DefineCell(int Col, int Row) {
  const bool Merge = ExportOptions()->MergeCells();
  const size_t Index = size_t(ExportedColIndex(Col));
  if (!(Merge && FHSpanLeft > 0)) {
    const TExportNode &Cell = ExportStructure()->GetCell(Col, Row);
    if (Merge) {
      int VSpan = 0;
      if (Cell.Kind != gckNone) {
        // Spans are cut at the last column of the page and at the last exported row.
        FHSpanLeft = std::min(Cell.ColSpan, PageLastCol() - Col + 1);
        VSpan = std::min(Cell.RowSpan, LastRow() - Row + 1);
      } else if (Row == PageFirstRow() && Row > FixedRows() && Col < FixedCols()) {
        int OwnerRow = Row, Cols = 0, Rows = 0;
        FindSpanUp(Col, OwnerRow, Cols, Rows);
        // A row caption that began above this page keeps only its remaining rows. With 10 rows
        // owned by row 3, row 8 has 10 - (8 - 3) = 5 left, cut at the end of the page.
        if (Rows > 0)
          VSpan = std::min(Rows - (Row - OwnerRow), PageLastRow() - Row + 1);
      } else if (FVRowsLeft[Index] > 0) {
        // A lower row of a vertical merge repeats the width of its first row, so that the cell
        // edges line up.
        FHSpanLeft = FVMergeWidth[Index];
      } else if (Col == PageFirstCol() && Col > FixedCols() && Row < FixedRows()) {
        int OwnerCol = Col, Cols = 0, Rows = 0;
        FindSpanLeft(OwnerCol, Row, Cols, Rows);
        // In the same way, a column caption that began left of this page keeps only its remaining
        // columns.
        if (Cols > 0)
          FHSpanLeft = std::min(Cols - (Col - OwnerCol), PageLastCol() - Col + 1);
      }
      if (VSpan > 1) {
        FVRowsLeft[Index] = VSpan;
        FVMergeWidth[Index] = FHSpanLeft;
      }
    }
    double Width = ColWidth(Col);
    for (int C = Col + 1; C <= std::min(Col + FHSpanLeft - 1, PageLastCol()); ++C)
      Width += ColWidth(C);
    FLine.resize(0);
    if (ExportOptions()->DrawBorders()) {
      uint8_t Borders = cbAll;
      if (Merge) {
        // A merged block is drawn as one cell per row, so inner rows get side lines only. The top
        // line belongs to the row that owns the cell and the bottom line to its last row, where
        // the counter is below 2. The edges of the page and the end of the column captions also
        // close the box.
        Borders = cbLeft | cbRight;
        if (Cell.Kind != gckNone || Row == 0 || Row == PageFirstRow())
          Borders |= cbTop;
        if (FVRowsLeft[Index] < 2 || Row == FixedRows() - 1 || Row == PageLastRow())
          Borders |= cbBottom;
      }
      AppendBorders(FLine, Borders);
    }
    // \cellx takes the distance from the row's left edge, not a width. Rounding the running sum
    // keeps errors from adding up: three columns of 100.4 twips end at 100, 201 and 301, whereas
    // rounding each width would end at 300.
    FRightEdge += Width;
    // The cell's own background colour: readers such as LibreOffice take a full shading
    // pattern (\clshdng10000\clcfpatN) for black whatever its colour.
    FLine += QLatin1String("\\clcbpat");
    FLine += QString::number(ColorIndex(GetCellColor(Col, Row)) + 1);
    FLine += QLatin1String("\\cellx");
    FLine += QString::number(Round(UnitsToTwips(FRightEdge)));
    WriteLine(FLine);
  } else {
    // Only the leftmost column of a merged block carries the counter. A zero here tells ExportCell
    // that this column has no definition.
    FVRowsLeft[Index] = 0;
    FVMergeWidth[Index] = 0;
  }
  if (FHSpanLeft > 0)
    --FHSpanLeft;
}

// Writes the contents for a definition made by DefineCell. A column that continues a vertical
// merge still has a counter above zero and gets a cell, because its definition was written.
void TVorantisGridExportToRTF::ExportCell(int Col, int Row) {
  TVorantisGridExport::ExportCell(Col, Row);
  const TExportCellEventArgs &A = CellArgs();
  FLine.resize(0);
  if (A.CellKind != gckNone) {
    FLine += QLatin1String("\\pard\\intbl{");
    FLine += AlignWord(A.Alignment);
    FLine += QLatin1String("\\sb");
    FLine += QString::number(FParagraphSpace);
    FLine += QLatin1String("\\sa");
    FLine += QString::number(FParagraphSpace);
  } else {
    // Under a horizontal merge there is no cell definition, so no cell either; an empty
    // corner that nothing covers keeps its cell.
    if (Col != 0 && Col != PageFirstCol() && FVRowsLeft[size_t(ExportedColIndex(Col))] <= 0 &&
        IsCoveredCell(Col, Row))
      return;
    FLine += QLatin1String("\\pard\\intbl{\\qc");
  }
  FLine += FontWords(*A.Font);
  FLine += QLatin1String("\\cb");
  FLine += QString::number(ColorIndex(A.Color) + 1);
  // This space ends the \cb word and is not shown. Without it a text starting with a digit would
  // join the number: \cb3 and "5" would read as \cb35.
  FLine += QLatin1Char(' ');
  FLine += RTFEncode(A.Text);
  FLine += QLatin1String("\\cell}");
  WriteLine(FLine);
}

QString TVorantisGridExportToRTF::GetMacroValue(const QString &Name, const QString &Value) {
  if (FPageNumberFields) {
    if (Name.compare(QLatin1String("&[Page]"), Qt::CaseInsensitive) == 0)
      return QString(QChar(PageField));
    if (Name.compare(QLatin1String("&[Pages]"), Qt::CaseInsensitive) == 0)
      return QString(QChar(PagesField));
  }
  return TVorantisGridExport::GetMacroValue(Name, Value);
}

void TVorantisGridExportToRTF::ExportPageHeader(int PageIndex) {
  FPageNumberFields = true;
  TVorantisGridExport::ExportPageHeader(PageIndex);
  FPageNumberFields = false;
}

void TVorantisGridExportToRTF::ExportPageFooter(int PageIndex) {
  FPageNumberFields = true;
  TVorantisGridExport::ExportPageFooter(PageIndex);
  FPageNumberFields = false;
}

// The page header and footer write nothing here: their texts are kept for EndExport, and a later
// page's text replaces an earlier one. Any other title becomes a table row with a single cell
// across the page width.
void TVorantisGridExportToRTF::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  const TExportCellEventArgs &A = CellArgs();
  if (Colontitle == Page()->Header()) {
    FPageHeaderText = A.Text;
    return;
  }
  if (Colontitle == Page()->Footer()) {
    FPageFooterText = A.Text;
    return;
  }
  WriteText(u"\\trowd");
  WriteLine(u"\\trgaph40");
  if (ExportOptions()->DrawBorders()) {
    QString Borders;
    AppendBorders(Borders, A.Borders);
    WriteText(Borders);
  }
  WriteText(QStringLiteral("\\clcbpat%1").arg(ColorIndex(A.Color) + 1));
  WriteLine(QStringLiteral("\\cellx%1").arg(Round(UnitsToTwips(GetPageWidth()))));
  WriteLine(u"{\\trrh0");
  // The second argument fills both places marked %2, so the space before and after the paragraph
  // is the same.
  if (!A.Text.isEmpty())
    WriteText(QStringLiteral("\\pard\\intbl{%1\\sb%2\\sa%2").arg(AlignWord(A.Alignment)).arg(FParagraphSpace));
  else
    WriteText(u"\\pard\\intbl{\\qc");
  WriteText(FontWords(*A.Font) + QStringLiteral("\\cb%1 ").arg(ColorIndex(A.Color) + 1));
  WriteText(RTFEncode(A.Text));
  WriteLine(u"\\cell}");
  WriteLine(u"\\pard\\intbl\\row}");
}

QString TVorantisGridExportToRTF::PageColontitleGroup(QLatin1String Word, TxhColontitle *Colontitle,
                                                      const QString &Text) {
  // Each line escaped, the lines joined by " \par ", the page stand-ins as fields.
  QString Body;
  const QStringList Lines = Text.split(QLatin1String("\r\n"));
  for (int I = 0; I < Lines.size(); ++I) {
    if (I > 0)
      Body += QLatin1String(" \\par ");
    const QString &L = Lines[I];
    qsizetype From = 0;
    for (qsizetype J = 0; J <= L.size(); ++J) {
      const char16_t C = J < L.size() ? L[J].unicode() : 0;
      if (J < L.size() && C != PageField && C != PagesField)
        continue;
      Body += RTFEncode(QStringView(L).mid(From, J - From));
      if (J < L.size())
        Body += C == PageField ? QLatin1String("{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}")
                               : QLatin1String("{\\field{\\*\\fldinst NUMPAGES }{\\fldrslt 1}}");
      From = J + 1;
    }
  }
  return QLatin1Char('{') + Word + QLatin1String("\\pard\\plain ") + FontWords(*Colontitle->Font()) +
         QLatin1String("\\cb2\\qc {") + Body + QLatin1String("\\par }}");
}

void TVorantisGridExportToRTF::EndExport() {
  TxhColontitle *PageHeader = Page()->Header();
  TxhColontitle *PageFooter = Page()->Footer();
  // Adds the header's and footer's fonts and colours now, because their groups are built after the
  // tables have been written and a new entry would then be missing from them.
  for (TxhColontitle *C : {PageHeader, PageFooter})
    if (C->Visible()) {
      FontIndex(*C->Font());
      ColorIndex(C->Font()->Color());
    }
  // Still goes to the body stream: this brace closes the document group that is opened below in
  // the caller's stream.
  WriteText(u"}");
  SetStream(FCallerStream);
  WriteLine(u"{\\rtf0\\ansi\\deff0");
  // The semicolon right after the word is the empty default entry, number 0, which moves the
  // collected colours to 1 and up.
  QString Line = QStringLiteral("{\\colortbl;");
  for (const TColor C : FColors)
    Line += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(GetRValue(C)).arg(GetGValue(C)).arg(GetBValue(C));
  WriteText(Line);
  WriteLine(u"}");
  Line = QStringLiteral("{\\fonttbl");
  for (int I = 0; I < FFonts->Count(); ++I) {
    const TRTFFont *F = FFonts->Items(I);
    Line += QStringLiteral("\\f%1\\fcharset%2\\fnil %3;").arg(I).arg(F->Charset).arg(F->Name);
  }
  WriteText(Line);
  WriteLine(u"}");
  const bool Landscape = Page()->Orientation() == poLandscape;
  const auto Twips = [this](double X) { return QString::number(Round(UnitsToTwips(X))); };
  Line.clear();
  // RTF wants the sheet as it lies, so landscape swaps the sides: an A4 page of 210 by 297 mm
  // gives \paperw16838 and \paperh11906.
  if (Page()->Width() > 0)
    Line += QLatin1String("\\paperw") + Twips(Landscape ? Page()->Height() : Page()->Width());
  if (Page()->Height() > 0)
    Line += QLatin1String("\\paperh") + Twips(Landscape ? Page()->Width() : Page()->Height());
  if (Page()->PaperCode() != TxhPrinterInfo::UserPaper)
    Line += QStringLiteral("\\psz%1").arg(Page()->PaperCode());
  Line += Landscape ? QLatin1String("\\lndscpsxn\\horzdoc") : QLatin1String("\\vertdoc");
  const TxhPageMargins *M = Page()->Margins();
  const struct {
    QLatin1String Word;
    double Value;
  } Margins[] = {{QLatin1String("\\margl"), M->Left()},
                 {QLatin1String("\\margr"), M->Right()},
                 {QLatin1String("\\margt"), M->Top()},
                 {QLatin1String("\\margb"), M->Bottom()}};
  // A negative margin is left out, so the reader uses its own default; zero is written as a real
  // margin.
  for (const auto &Margin : Margins)
    if (Margin.Value >= 0)
      Line += Margin.Word + Twips(Margin.Value);
  if (PageHeader->Visible() && PageHeader->Margin() > 0)
    Line += QLatin1String("\\headery") + Twips(PageHeader->Margin());
  if (PageFooter->Visible() && PageFooter->Margin() > 0)
    Line += QLatin1String("\\footery") + Twips(PageFooter->Margin());
  WriteLine(Line);
  const struct {
    TxhColontitle *Colontitle;
    QLatin1String Word;
    const QString &Text;
  } Groups[] = {{PageHeader, QLatin1String("\\header"), FPageHeaderText},
                {PageFooter, QLatin1String("\\footer"), FPageFooterText}};
  for (const auto &G : Groups)
    if (G.Colontitle->Visible() && !G.Colontitle->GetText().isEmpty())
      WriteLine(PageColontitleGroup(G.Word, G.Colontitle, G.Text));
  // The body follows once the tables, page settings and header and footer groups are out. The base
  // class finishes after that, and only then are the body and tables released.
  Stream()->WriteBuffer(FBodyStream->Memory(), FBodyStream->Size());
  TVorantisGridExport::EndExport();
  FFonts.reset();
  FColors.clear();
  FVRowsLeft.clear();
  FVMergeWidth.clear();
  FBodyStream.reset();
}
