// The XML exporter: the line and element helpers, and the spreadsheet dialect (styles
// gathered while the worksheet waits in memory, columns, rows, cells, page setup).

#include "cube/export/xhExportXML.h"

#include "cube/export/xhXLS.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

// "xml" with version and encoding, the only declaration written.
QString XmlDeclaration(TCharacterSet CharacterSet) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(CharsetName(CharacterSet));
}

// Characters XML 1.0 allows: tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to
// U+FFFD and whole surrogate pairs.
bool XmlAllowed(QStringView Text, qsizetype I) {
  const char16_t C = Text[I].unicode();
  if (C < 0x20)
    return C == u'\t' || C == u'\n' || C == u'\r';
  // A surrogate pair is checked from both halves: the high one looks ahead, the low one looks
  // back. XMLEscape copies its text unit by unit, so each half of a whole pair passes by itself
  // and a lone half fails.
  if (QChar::isHighSurrogate(C))
    return I + 1 < Text.size() && QChar::isLowSurrogate(Text[I + 1].unicode());
  if (QChar::isLowSurrogate(C))
    return I > 0 && QChar::isHighSurrogate(Text[I - 1].unicode());
  return C != 0xFFFE && C != 0xFFFF;
}

} // namespace

// AddStyle decides with this whether a cell can share an existing style number. A field added to
// the style must be compared here too, or cells that differ in it alone would get the same number.
bool TVorantisGridExportToXMLStyle::SameAs(const TVorantisGridExportToXMLStyle &O) const {
  return FontSize == O.FontSize && FontColor == O.FontColor && Bold == O.Bold && Italic == O.Italic &&
         Color == O.Color && Alignment == O.Alignment && Borders == O.Borders &&
         FontName.compare(O.FontName, Qt::CaseInsensitive) == 0 && Format.compare(O.Format, Qt::CaseInsensitive) == 0;
}

TVorantisGridExportToXML::TVorantisGridExportToXML(TComponent *AOwner) : TVorantisGridExport(AOwner) {
  FFileExtension = QStringLiteral("xml");
  FEncodeReferences = true;
}

TVorantisGridExportToXML::~TVorantisGridExportToXML() = default;

bool TVorantisGridExportToXML::UsesCharacterSet() const { return true; }

TClipboardFormat TVorantisGridExportToXML::GetClipboardFormat() const {
  return FSpecification == xmlSpreadsheet ? CF_XMLSPREADSHEET : 0;
}

void TVorantisGridExportToXML::CalcPageBreaks() {
  // The breaks left are the ones at the last column and the last row, so the grid is not cut into
  // pages.
  ColPageBreaks()->Clear();
  RowPageBreaks()->Clear();
  AddColPageBreak(LastCol());
  AddRowPageBreak(LastRow());
}

QString TVorantisGridExportToXML::XMLColor(TColor Color) {
  // clDefault is caught before ColorToRGB and counts as black. Each byte is padded to two digits:
  // red 255, green 128 and blue 0 give "#FF8000", where an unpadded blue would leave the text one
  // digit short.
  const TColor C = Color == clDefault ? clBlack : ColorToRGB(Color);
  return QStringLiteral("#%1%2%3")
      .arg(GetRValue(C), 2, 16, QLatin1Char('0'))
      .arg(GetGValue(C), 2, 16, QLatin1Char('0'))
      .arg(GetBValue(C), 2, 16, QLatin1Char('0'))
      .toUpper();
}

QString TVorantisGridExportToXML::FloatToXML(double X) {
  // Built at the first call and kept. The point is set explicitly, so the text does not follow the
  // user's regional settings: 1.5 is "1.5" even where a comma is usual.
  static const TFormatSettings Point = [] {
    TFormatSettings S = TFormatSettings::English();
    S.DecimalSeparator = u'.';
    return S;
  }();
  return FloatToStr(X, Point);
}

QString TVorantisGridExportToXML::XMLEscape(QStringView Text, bool Attribute) {
  qsizetype I = 0;
  for (; I < Text.size(); ++I) { // most texts need nothing
    const char16_t C = Text[I].unicode();
    // The scan stops at the first character that may need work; tab and line feed stop it in
    // attributes but not in content. U+D800 and above stop it as well, which takes in surrogates
    // but also allowed characters such as U+FFFD; the second loop settles those with XmlAllowed.
    if (C == u'&' || C == u'<' || C == u'>' || C == u'"' || (C < 0x20 && (Attribute || (C != u'\t' && C != u'\n'))) ||
        C >= 0xD800)
      break;
  }
  if (I == Text.size())
    return Text.toString();
  QString Out = Text.left(I).toString();
  for (; I < Text.size(); ++I) {
    const QChar Ch = Text[I];
    switch (Ch.unicode()) {
    case u'&': Out += QLatin1String("&amp;"); break;
    case u'<': Out += QLatin1String("&lt;"); break;
    case u'>': Out += QLatin1String("&gt;"); break;
    case u'"': Out += QLatin1String("&quot;"); break;
    case u'\r': Out += QLatin1String("&#13;"); break; // a reader would make it a line feed
    case u'\n':
      Out += Attribute ? QLatin1String("&#10;") : QLatin1String("\n");
      break;
    case u'\t':
      Out += Attribute ? QLatin1String("&#9;") : QLatin1String("\t");
      break;
    default:
      Out += XmlAllowed(Text, I) ? Ch : QChar(u'?');
    }
  }
  return Out;
}

void TVorantisGridExportToXML::Attr(QString &Attributes, QLatin1String Name, QStringView Value) {
  Attributes += QLatin1Char(' ');
  Attributes += Name;
  Attributes += QLatin1String("=\"");
  // Callers pass plain text, since a value escaped beforehand would be escaped twice. Name is
  // written as it stands.
  Attributes += XMLEscape(Value, true);
  Attributes += QLatin1Char('"');
}

void TVorantisGridExportToXML::Attr(QString &Attributes, QLatin1String Name, int Value) {
  Attr(Attributes, Name, QString::number(Value));
}

void TVorantisGridExportToXML::WriteLine(QStringView Text) {
  // The blanks go before the first line of Text alone; attributes that contain line feeds bring
  // their own. A negative TagIndent counts as 0. FLine has to be a buffer apart from FElement,
  // because the element methods pass FElement in as Text while FLine is refilled.
  FLine.fill(u' ', qsizetype(std::max(FLevel * FTagIndent, 0)));
  FLine += Text;
  TVorantisGridExport::WriteLine(FLine);
}

void TVorantisGridExportToXML::OpenElement(QStringView Name, QStringView Attributes) {
  // Name and Attributes must not be views into FElement, which is emptied before they are read.
  // Attributes is copied unescaped, so it must begin with a blank and hold escaped values, as Attr
  // builds it.
  FElement.resize(0);
  FElement += QLatin1Char('<');
  FElement += Name;
  FElement += Attributes;
  FElement += QLatin1Char('>');
  WriteLine(FElement);
  ++FLevel;
}

void TVorantisGridExportToXML::CloseElement(QStringView Name) {
  // The level falls before the line is written, so the closing tag gets the same indent as its
  // opening tag. Names are not checked against each other here: the caller has to close in reverse
  // order of opening.
  --FLevel;
  FElement.resize(0);
  FElement += QLatin1String("</");
  FElement += Name;
  FElement += QLatin1Char('>');
  WriteLine(FElement);
}

void TVorantisGridExportToXML::WriteElement(QStringView Name, QStringView Value, QStringView Attributes) {
  FElement.resize(0);
  FElement += QLatin1Char('<');
  FElement += Name;
  FElement += Attributes;
  if (Value.isEmpty())
    FElement += QLatin1String("/>");
  else {
    FElement += QLatin1Char('>');
    FElement += XMLEscape(Value);
    FElement += QLatin1String("</");
    FElement += Name;
    FElement += QLatin1Char('>');
  }
  WriteLine(FElement);
}

void TVorantisGridExportToXML::BeginExport() {
  TVorantisGridExport::BeginExport();
  // The level must be 0 before the first line, because an XML declaration has to stand at the very
  // start of the document, without blanks before it.
  FLevel = 0;
  WriteLine(XmlDeclaration(Encoder().CharacterSet()));
  if (FSpecification == xmlSpreadsheet)
    BeginSpreadsheet();
  else
    BeginAnalysis();
  FCellOrdinal = 0;
  FPendingIndex = false;
}

void TVorantisGridExportToXML::EndExport() {
  if (FSpecification == xmlSpreadsheet)
    EndSpreadsheet();
  else
    EndAnalysis();
  TVorantisGridExport::EndExport();
}

void TVorantisGridExportToXML::ExportCell(int Col, int Row) {
  // The base call comes first: both dialects read the cell from CellArgs afterwards.
  TVorantisGridExport::ExportCell(Col, Row);
  if (FSpecification == xmlSpreadsheet)
    SpreadsheetCell(Col);
  else
    AnalysisCell();
}

void TVorantisGridExportToXML::ExportRow(int Row) {
  // A cell without an index follows the one before it, and the first of a row stands at column 1.
  // A gap left at the end of one row must therefore not carry over into the next.
  FPendingIndex = false;
  if (FSpecification == xmlSpreadsheet) {
    OpenElement(u"Row");
    TVorantisGridExport::ExportRow(Row);
    CloseElement(u"Row");
  } else
    for (int C = FirstCol(); C <= LastCol(); ++C)
      ExportCell(C, Row);
}

void TVorantisGridExportToXML::ExportPageRows(int ColPage, int RowPage) {
  // The analysis dialect leaves the page numbers unused and walks the whole grid itself, row by
  // row and column by column. This walk fixes the order in which AnalysisCell numbers its cells.
  if (FSpecification == xmlSpreadsheet)
    TVorantisGridExport::ExportPageRows(ColPage, RowPage);
  else
    for (int R = FirstRow(); R <= LastRow(); ++R)
      ExportRow(R);
}

// --- spreadsheet

void TVorantisGridExportToXML::BeginSpreadsheet() {
  OpenElement(u"Workbook", u" xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
                           "\n  xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                           "\n  xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
                           "\n  xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
                           "\n  xmlns:html=\"http://www.w3.org/TR/REC-html40\"");
  FStyles.clear();
  // The remembered number must go together with the list, since AddStyle uses it as an index
  // before it searches.
  FLastStyle = -1;
  // CellArgs is filled with the grid's font and the default look so that AddStyle makes style 0
  // from it. This has to be the first style added: WriteStyle writes number 0 as "Default", and
  // cells of style 0 name no style at all.
  TExportCellEventArgs &A = CellArgs();
  A.Reset();
  if (Grid())
    A.Font->Assign(Grid()->Font());
  A.Color = DefaultColor;
  A.Alignment = DefaultAlignment;
  A.Borders = DefaultBorders;
  AddStyle();
  // The worksheet waits in memory until the styles its cells gather are written.
  FTableStream = std::make_unique<TMemoryStream>();
  // The target stream is kept aside, not owned; EndSpreadsheet puts it back before the memory
  // stream is freed.
  FSavedStream = Stream();
  SetStream(FTableStream.get());
  QString Name = FCubeName.isEmpty() ? this->Name() : FCubeName;
  if (Name.trimmed().isEmpty())
    Name.clear();
  QString Attrs;
  Attr(Attrs, QLatin1String("ss:Name"), XLSSheetName(Name));
  OpenElement(u"Worksheet", Attrs);
  Attrs.clear();
  // Excel refuses a table whose cells go beyond these counts, so the row count has to take in the
  // title rows that ExportColontitle writes.
  Attr(Attrs, QLatin1String("ss:ExpandedColumnCount"), ExportedColCount());
  Attr(Attrs, QLatin1String("ss:ExpandedRowCount"), ExportedRowCountWithTitles());
  Attr(Attrs, QLatin1String("x:FullColumns"), 1);
  Attr(Attrs, QLatin1String("x:FullRows"), 1);
  OpenElement(u"Table", Attrs);
  ExportColWidths();
}

void TVorantisGridExportToXML::ExportColWidth(int Col) {
  if (FSpecification != xmlSpreadsheet)
    return;
  QString Attrs;
  // ss:Index counts from 1, ExportedColIndex from 0.
  Attr(Attrs, QLatin1String("ss:Index"), ExportedColIndex(Col) + 1);
  if (AutoSize())
    Attr(Attrs, QLatin1String("ss:AutoFitWidth"), 1);
  else {
    Attr(Attrs, QLatin1String("ss:AutoFitWidth"), 0);
    // Whole points, halves rounded to the even neighbour: 48.5 becomes 48 and 49.5 becomes 50.
    Attr(Attrs, QLatin1String("ss:Width"), int(RoundHalfEven(UnitsToPoints(ColWidth(Col)))));
  }
  WriteElement(u"Column", {}, Attrs);
}

int TVorantisGridExportToXML::AddStyle() {
  const TExportCellEventArgs &A = CellArgs();
  const bool Styles = ExportOptions()->UseFontStyles();
  TVorantisGridExportToXMLStyle Candidate;
  Candidate.FontName = A.Font->Name();
  Candidate.FontSize = A.Font->Size();
  Candidate.FontColor = A.Font->Color();
  Candidate.Bold = Styles && A.Font->Style().testFlag(fsBold) ? 1 : DefaultFontBold;
  Candidate.Italic = Styles && A.Font->Style().testFlag(fsItalic) ? 1 : DefaultFontItalic;
  Candidate.Color = A.Color;
  Candidate.Alignment = A.Alignment;
  Candidate.Borders = A.Borders;
  Candidate.Format = A.Format;
  // Neighbouring cells mostly share their style: the last one is tried first, then the
  // list from its newest style (the styles are equal or not whatever the order).
  if (FLastStyle >= 0 && FStyles[size_t(FLastStyle)]->SameAs(Candidate))
    return FLastStyle;
  for (int I = int(FStyles.size()) - 1; I >= 0; --I)
    if (FStyles[size_t(I)]->SameAs(Candidate))
      return FLastStyle = I;
  // Styles are appended and never moved during the export, because cells already written refer to
  // them by position.
  FStyles.push_back(std::make_unique<TVorantisGridExportToXMLStyle>(std::move(Candidate)));
  return FLastStyle = int(FStyles.size()) - 1;
}

void TVorantisGridExportToXML::WriteCell(const QString &Attributes, bool AsText) {
  const TExportCellEventArgs &A = CellArgs();
  if (AsText) {
    if (A.Text.isEmpty()) {
      WriteElement(u"Cell", {}, Attributes);
      return;
    }
    OpenElement(u"Cell", Attributes);
    WriteElement(u"Data", A.Text, u" ss:Type=\"String\"");
    CloseElement(u"Cell");
    return;
  }
  // An empty cell has no value (a 0 would count in sums and averages), unless empty cells
  // are to show the format of 0.
  const bool Nulls = ExportOptions()->FormatNulls();
  // NaN and the infinities cannot be written as a Number either. Such a cell keeps its element,
  // and with it its style and merge, but gets no Data.
  if ((A.IsEmpty && !Nulls) || (!A.IsEmpty && !std::isfinite(A.Value))) {
    WriteElement(u"Cell", {}, Attributes);
    return;
  }
  OpenElement(u"Cell", Attributes);
  WriteElement(u"Data", FloatToXML(A.IsEmpty ? 0 : A.Value), u" ss:Type=\"Number\"");
  CloseElement(u"Cell");
}

void TVorantisGridExportToXML::SpreadsheetCell(int Col) {
  const TExportCellEventArgs &A = CellArgs();
  // The number is needed for the test below: an empty cell is left out if it also looks like the
  // default, while an empty one with a background or border of its own is still written.
  const int Style = AddStyle();
  if (A.CellKind == gckNone || (Style == 0 && A.Text.isEmpty())) {
    FPendingIndex = true; // the next cell written names its column
    return;
  }
  FAttrs.clear();
  // The attributes count the cells added to the first one, so a span of 3 is written as 2.
  if (A.ColSpan > 1)
    Attr(FAttrs, QLatin1String("ss:MergeAcross"), A.ColSpan - 1);
  if (A.RowSpan > 1)
    Attr(FAttrs, QLatin1String("ss:MergeDown"), A.RowSpan - 1);
  if (FPendingIndex) {
    // With exported columns 0, 1 and 2 and column 1 skipped, column 2 is written with index 3; the
    // cell after it needs none.
    Attr(FAttrs, QLatin1String("ss:Index"), ExportedColIndex(Col) + 1);
    FPendingIndex = false;
  }
  if (Style > 0)
    Attr(FAttrs, QLatin1String("ss:StyleID"), QLatin1Char('s') + QString::number(Style));
  WriteCell(FAttrs, !IsDataCell(A.Col, A.Row) || A.IsText);
}

void TVorantisGridExportToXML::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  // The page's header and footer go into the page setup, from their own texts.
  if (FSpecification != xmlSpreadsheet || (Colontitle != GridHeader() && Colontitle != GridFooter()))
    return;
  const TExportCellEventArgs &A = CellArgs();
  const int Style = AddStyle();
  FAttrs.clear();
  // The title is the single cell of its own row, so it needs no index; its spans are written just
  // when the option allows merging.
  if (ExportOptions()->MergeCells()) {
    if (A.ColSpan > 1)
      Attr(FAttrs, QLatin1String("ss:MergeAcross"), A.ColSpan - 1);
    if (A.RowSpan > 1)
      Attr(FAttrs, QLatin1String("ss:MergeDown"), A.RowSpan - 1);
  }
  if (Style > 0)
    Attr(FAttrs, QLatin1String("ss:StyleID"), QLatin1Char('s') + QString::number(Style));
  OpenElement(u"Row");
  WriteCell(FAttrs, true);
  CloseElement(u"Row");
  FPendingIndex = false;
}

void TVorantisGridExportToXML::WriteStyle(int Index) {
  const TVorantisGridExportToXMLStyle &S = *FStyles[size_t(Index)];
  QString Attrs;
  if (Index == 0) {
    // The identifiers must match what the cells refer to: "s" and the number, as SpreadsheetCell
    // and ExportColontitle write it.
    Attr(Attrs, QLatin1String("ss:ID"), u"Default");
    Attr(Attrs, QLatin1String("ss:Name"), u"Normal");
  } else
    Attr(Attrs, QLatin1String("ss:ID"), QLatin1Char('s') + QString::number(Index));
  OpenElement(u"Style", Attrs);
  if (Index == 0)
    WriteElement(u"Alignment", {}, u" ss:Vertical=\"Bottom\"");
  else if (S.Alignment != DefaultAlignment) {
    const QLatin1String Horizontal = S.Alignment == taLeftJustify    ? QLatin1String("Left")
                                     : S.Alignment == taRightJustify ? QLatin1String("Right")
                                                                     : QLatin1String("Center");
    Attrs.clear();
    Attr(Attrs, QLatin1String("ss:Horizontal"), Horizontal);
    Attr(Attrs, QLatin1String("ss:Vertical"), u"Center");
    WriteElement(u"Alignment", {}, Attrs);
  }
  if (S.Borders != DefaultBorders) {
    OpenElement(u"Borders");
    static const struct {
      uint8_t Side;
      QLatin1String Position;
    } Sides[] = {{cbBottom, QLatin1String("Bottom")},
                 {cbLeft, QLatin1String("Left")},
                 {cbRight, QLatin1String("Right")},
                 {cbTop, QLatin1String("Top")}};
    // One Border per bit set, in the order of the table: left and top together give Left, then
    // Top.
    for (const auto &Side : Sides)
      if (S.Borders & Side.Side) {
        Attrs.clear();
        Attr(Attrs, QLatin1String("ss:Position"), Side.Position);
        Attr(Attrs, QLatin1String("ss:LineStyle"), u"Continuous");
        Attr(Attrs, QLatin1String("ss:Weight"), 1);
        WriteElement(u"Border", {}, Attrs);
      }
    CloseElement(u"Borders");
  } else if (Index == 0)
    WriteElement(u"Borders", {});
  if (Index == 0) {
    Attrs.clear();
    Attr(Attrs, QLatin1String("ss:FontName"), DefaultFontName());
    Attr(Attrs, QLatin1String("x:CharSet"), DefaultFontCharset());
    WriteElement(u"Font", {}, Attrs);
  } else {
    QString Gathered;
    // The differing attributes are gathered first, because a Font element is needed if one of them
    // or the name differs, and the name has to lead it in each case.
    if (S.FontSize != DefaultFontSize())
      Attr(Gathered, QLatin1String("ss:Size"), S.FontSize);
    if (S.FontColor != DefaultFontColor())
      Attr(Gathered, QLatin1String("ss:Color"), XMLColor(S.FontColor));
    if (S.Bold != DefaultFontBold)
      Attr(Gathered, QLatin1String("ss:Bold"), 1);
    if (S.Italic != DefaultFontItalic)
      Attr(Gathered, QLatin1String("ss:Italic"), 1);
    if (!Gathered.isEmpty() || S.FontName != DefaultFontName()) {
      Attrs.clear();
      Attr(Attrs, QLatin1String("ss:FontName"), S.FontName);
      WriteElement(u"Font", {}, Attrs + (Gathered.isEmpty() ? QStringLiteral(" ") : Gathered));
    }
  }
  if (S.Color != DefaultColor) {
    Attrs.clear();
    Attr(Attrs, QLatin1String("ss:Color"), XMLColor(S.Color));
    Attr(Attrs, QLatin1String("ss:Pattern"), u"Solid");
    WriteElement(u"Interior", {}, Attrs);
  } else if (Index == 0)
    WriteElement(u"Interior", {});
  if (!S.Format.isEmpty()) {
    Attrs.clear();
    Attr(Attrs, QLatin1String("ss:Format"), S.Format);
    WriteElement(u"NumberFormat", {}, Attrs);
  }
  CloseElement(u"Style");
}

void TVorantisGridExportToXML::WriteColontitleSetup(QLatin1String Name, TxhColontitle *Colontitle) {
  if (!Colontitle->Visible())
    return;
  QString Attrs;
  Attr(Attrs, QLatin1String("x:Margin"), FloatToXML(UnitsToInch(Colontitle->Margin())));
  Attr(Attrs, QLatin1String("x:Data"), XLSColontitleText(Colontitle->GetText()));
  WriteElement(QString(Name), {}, Attrs);
}

void TVorantisGridExportToXML::EndSpreadsheet() {
  // Table is closed while the memory stream is still set, so that its closing tag stays with the
  // rows. The styles then go to the target stream, ahead of the worksheet.
  CloseElement(u"Table");
  SetStream(FSavedStream);
  if (!FStyles.empty()) {
    OpenElement(u"Styles");
    for (int I = 0; I < int(FStyles.size()); ++I)
      WriteStyle(I);
    CloseElement(u"Styles");
  }
  FStyles.clear();
  // The lines in memory went through WriteLine already, so their bytes are copied unchanged.
  Stream()->WriteBuffer(FTableStream->Memory(), FTableStream->Size());
  FTableStream.reset();
  OpenElement(u"WorksheetOptions", u" xmlns=\"urn:schemas-microsoft-com:office:excel\"");
  OpenElement(u"PageSetup");
  WriteElement(u"Layout", {},
               Page()->Orientation() == poLandscape ? u" x:Orientation=\"Landscape\"" : u" x:Orientation=\"Portrait\"");
  WriteColontitleSetup(QLatin1String("Header"), Page()->Header());
  WriteColontitleSetup(QLatin1String("Footer"), Page()->Footer());
  const TxhPageMargins &M = *Page()->Margins();
  QString Attrs;
  Attr(Attrs, QLatin1String("x:Bottom"), FloatToXML(UnitsToInch(M.Bottom())));
  Attr(Attrs, QLatin1String("x:Left"), FloatToXML(UnitsToInch(M.Left())));
  Attr(Attrs, QLatin1String("x:Right"), FloatToXML(UnitsToInch(M.Right())));
  Attr(Attrs, QLatin1String("x:Top"), FloatToXML(UnitsToInch(M.Top())));
  WriteElement(u"PageMargins", {}, Attrs);
  CloseElement(u"PageSetup");
  // A user-defined paper has no index to name, so Print is left out.
  if (Page()->PaperCode() != TxhPrinterInfo::UserPaper) {
    OpenElement(u"Print");
    WriteElement(u"PaperSizeIndex", QString::number(Page()->PaperCode()));
    CloseElement(u"Print");
  }
  CloseElement(u"WorksheetOptions");
  CloseElement(u"Worksheet");
  CloseElement(u"Workbook");
}
