/*
 * Writes the grid as HTML text, line by line, to the exporter's current stream. BeginExport writes
 * the document head and opens the table, rows and cells follow as TR and TD elements, and
 * EndExport closes what was opened, so both must see the same FTableOnly. A clipboard export is
 * collected in a memory stream first, because the header before it states offsets known only at
 * the end. Cells pass through WriteCell, which builds attributes and tags in buffers shared by the
 * whole run.
 */
#include "cube/export/xhExportHTML.h"

#include "platform/rtl/Rounding.h"
#include "platform/rtl/Scope.h"

namespace {

// "COLSPAN="n"" and the like.
void AppendAttr(QString &Attrs, QLatin1String Name, QStringView Value, bool Quoted = true) {
  // The separating blank goes in only between attributes, so an empty list gets no leading one.
  if (!Attrs.isEmpty())
    Attrs += QLatin1Char(' ');
  Attrs += Name;
  Attrs += QLatin1Char('=');
  if (Quoted)
    Attrs += QLatin1Char('"');
  Attrs += Value;
  if (Quoted)
    Attrs += QLatin1Char('"');
}

// The fixed width keeps the clipboard header the same length whatever the numbers are: 105 becomes
// 0000000105.
QString TenDigits(int64_t N) { return QStringLiteral("%1").arg(N, 10, 10, QLatin1Char('0')); }

} // namespace

TVorantisGridExportToHTML::TVorantisGridExportToHTML(TComponent *AOwner) : TVorantisGridExport(AOwner) {
  FAutoSize = FDefaultAutoSize = true;
  FFileExtension = QStringLiteral("html");
  FClipboardFormat = CF_HTML;
  FEncodeReferences = true;
}

QString TVorantisGridExportToHTML::ColorHex(TColor Color) {
  if (Color == clDefault)
    return QStringLiteral("000000");
  const TColor C = ColorToRGB(Color);
  // Each component is padded to two digits, so red 255, green 128, blue 0 gives FF8000 and black
  // keeps its six zeros.
  return QStringLiteral("%1%2%3")
      .arg(GetRValue(C), 2, 16, QLatin1Char('0'))
      .arg(GetGValue(C), 2, 16, QLatin1Char('0'))
      .arg(GetBValue(C), 2, 16, QLatin1Char('0'))
      .toUpper();
}

void TVorantisGridExportToHTML::ExportToTemplateStream(TStream *S) {
  S->SetPosition(0);
  QByteArray Template(qsizetype(S->Size()), Qt::Uninitialized);
  S->ReadBuffer(Template.data(), Template.size());
  // The marker's line: from after the previous line break to after its own.
  qsizetype LineStart = -1, LineEnd = -1;
  for (qsizetype From = 0; From < Template.size();) {
    qsizetype End = Template.indexOf('\n', From);
    // A last line without a line break ends at the template's size, which leaves nothing to copy
    // after the table.
    End = End < 0 ? Template.size() : End + 1;
    // In "a", line break, marker, line break, "b" the marker's line runs from byte 2 to byte 20:
    // the 17 marker characters and their break go, "a" with its break and "b" stay.
    if (Template.mid(From, End - From).trimmed() == QByteArrayView(TemplateMarker.data(), TemplateMarker.size())) {
      LineStart = From;
      LineEnd = End;
      break;
    }
    From = End;
  }
  if (LineStart < 0)
    throw Exception(QStringLiteral("The HTML template holds no line \"%1\" for the table").arg(TemplateMarker));
  TMemoryStream Table;
  const bool WasTableOnly = FTableOnly;
  FTableOnly = true;
  // Table is a local stream, so the exporter must let go of it on return or on an exception, and
  // TableOnly gets the caller's value back.
  TScopeExit Restore([&] {
    FTableOnly = WasTableOnly;
    SetStream(nullptr);
  });
  ExportToStream(&Table);
  // S is emptied only now, with the table complete in memory, so an exception during the export
  // leaves the template intact.
  S->SetSize(0);
  S->SetPosition(0);
  S->WriteBuffer(Template.constData(), LineStart);
  S->WriteBuffer(Table.Memory(), Table.Size());
  S->WriteBuffer(Template.constData() + LineEnd, Template.size() - LineEnd);
}

bool TVorantisGridExportToHTML::UsesCharacterSet() const { return true; }

void TVorantisGridExportToHTML::CalcPageBreaks() {
  // A single break after the last column and the last row makes the grid one page, and so one
  // table.
  ColPageBreaks()->Clear();
  RowPageBreaks()->Clear();
  AddColPageBreak(LastCol());
  AddRowPageBreak(LastRow());
}

void TVorantisGridExportToHTML::WriteElement(QStringView Tag, QStringView Content, QStringView Attributes) {
  // resize(0) empties the line but keeps its memory for the next one. No argument may be a view
  // into FLine, and Content goes out as given, so it must be encoded already.
  FLine.resize(0);
  FLine += QLatin1Char('<');
  FLine += Tag;
  if (!Attributes.isEmpty()) {
    FLine += QLatin1Char(' ');
    FLine += Attributes;
  }
  FLine += QLatin1Char('>');
  FLine += Content;
  FLine += QLatin1String("</");
  FLine += Tag;
  FLine += QLatin1Char('>');
  WriteLine(FLine);
}

void TVorantisGridExportToHTML::OpenTag(QStringView Tag) {
  FLine.resize(0);
  FLine += QLatin1Char('<');
  FLine += Tag;
  FLine += QLatin1Char('>');
  WriteLine(FLine);
}

void TVorantisGridExportToHTML::CloseTag(QStringView Tag) {
  FLine.resize(0);
  FLine += QLatin1String("</");
  FLine += Tag;
  FLine += QLatin1Char('>');
  WriteLine(FLine);
}

void TVorantisGridExportToHTML::BeginExport() {
  TVorantisGridExport::BeginExport();
  if (IsClipboardExport()) {
    // The real target is set aside until EndExport; from here on positions and sizes count within
    // the body alone.
    FClipboardStream = Stream();
    FBodyStream = std::make_unique<TMemoryStream>();
    SetStream(FBodyStream.get());
  }
  if (!FTableOnly) {
    OpenTag(u"HTML");
    OpenTag(u"HEAD");
    WriteLine(u"<meta http-equiv=\"Content-Type\"");
    const QString Charset = CharsetName(Encoder().CharacterSet());
    WriteLine(Charset.isEmpty() ? QStringLiteral("content=\"text/html\">")
                                : QStringLiteral("content=\"text/html; charset=%1\">").arg(Charset));
    if (!FTitle.trimmed().isEmpty())
      WriteLine(QStringLiteral("<TITLE>") + FTitle + QStringLiteral("</TITLE>"));
    WriteLine(u"<META NAME=\"Generator\" CONTENT=\"VorantisGrid Export\"/>");
    CloseTag(u"HEAD");
    OpenTag(u"BODY");
  }
  WriteLine(QStringLiteral("<TABLE  BORDER=\"%1\"  CELLSPACING=\"%2\"  CELLPADDING=\"%3\"  BGCOLOR=#%4>")
                .arg(FBorder)
                .arg(FCellSpacing)
                .arg(FCellPadding)
                .arg(ColorHex(FBGColor)));
  WriteLine(u"<!--StartFragment-->");
  // Taken after the marker line, so the fragment begins with the first row.
  FFragmentStart = Stream()->Position();
}

void TVorantisGridExportToHTML::EndExport() {
  // Taken before the end marker is written, so the marker stays outside the fragment.
  FFragmentEnd = Stream()->Position();
  WriteLine(u"<!--EndFragment-->");
  CloseTag(u"TABLE");
  if (!FTableOnly) {
    CloseTag(u"BODY");
    CloseTag(u"HTML");
  }
  if (IsClipboardExport() && FBodyStream) {
    // The framing header takes 105 bytes and the empty line 2: the body starts at 107.
    // The start offsets count 105, pointing 2 bytes early, as receivers of this format
    // have always been given them.
    SetStream(FClipboardStream);
    WriteLine(u"Version:1.0");
    WriteLine(QStringLiteral("StartHTML:") + TenDigits(105));
    // A body of 1000 bytes ends at 1107, written as 0000001107.
    WriteLine(QStringLiteral("EndHTML:") + TenDigits(FBodyStream->Size() + 107));
    WriteLine(QStringLiteral("StartFragment:") + TenDigits(FFragmentStart + 105));
    WriteLine(QStringLiteral("EndFragment:") + TenDigits(FFragmentEnd + 107));
    WriteLine(u"");
    Stream()->WriteBuffer(FBodyStream->Memory(), FBodyStream->Size());
    FBodyStream.reset();
  }
  TVorantisGridExport::EndExport();
}

void TVorantisGridExportToHTML::ExportRow(int Row) {
  OpenTag(u"TR");
  TVorantisGridExport::ExportRow(Row);
  CloseTag(u"TR");
}

void TVorantisGridExportToHTML::ExportCell(int Col, int Row) {
  TVorantisGridExport::ExportCell(Col, Row);
  TExportCellEventArgs &A = CellArgs();
  // HTML leaves covered positions out of the row; a TD here would push the following cells to the
  // right.
  if (A.CellKind == gckNone && IsCoveredCell(Col, Row))
    return; // under another cell's COLSPAN or ROWSPAN
  // An empty corner (covered by nothing) keeps its place in the row as an empty cell.
  A.ColSpan = std::min(A.ColSpan, LastCol() - Col + 1);
  // Spans are cut at the edge of the exported block: with LastRow 9, a cell at row 8 spanning 5
  // rows gets ROWSPAN 2.
  A.RowSpan = std::min(A.RowSpan, LastRow() - Row + 1);
  WriteCell(Col, &ExportStructure()->GetCell(Col, Row));
}

void TVorantisGridExportToHTML::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  OpenTag(u"TR");
  // Column -1 and no node mean no WIDTH, no SDNUM and no OnExportHTMLCell call for this row.
  WriteCell(-1, nullptr);
  CloseTag(u"TR");
}

void TVorantisGridExportToHTML::WriteCell(int Col, const TExportNode *Node) {
  TExportCellEventArgs &A = CellArgs();
  // Spans are kept apart from the other attributes until the event has run, so a handler that
  // replaces the attributes cannot lose them.
  FSpans.resize(0);
  if (A.ColSpan > 1)
    AppendAttr(FSpans, QLatin1String("COLSPAN"), QString::number(A.ColSpan));
  if (A.RowSpan > 1)
    AppendAttr(FSpans, QLatin1String("ROWSPAN"), QString::number(A.RowSpan));
  FAttributes.resize(0);
  switch (A.Alignment) {
  case taLeftJustify:
    FAttributes += QLatin1String("ALIGN=\"LEFT\"");
    break;
  case taRightJustify:
    FAttributes += QLatin1String("ALIGN=\"RIGHT\"");
    break;
  case taCenter:
    FAttributes += QLatin1String("ALIGN=\"CENTER\"");
    break;
  }
  if (!FAutoSize && Col >= 0) // header and footer rows get no width
    AppendAttr(FAttributes, QLatin1String("WIDTH"), QString::number(Round(UnitsToPixels(ColWidth(Col)))));
  // The TABLE tag already carries FBGColor, so only cells of another colour name theirs.
  if (A.Color != FBGColor)
    AppendAttr(FAttributes, QLatin1String("BGCOLOR"), QLatin1Char('#') + ColorHex(A.Color), false);
  // Member and dimension captions are data of the user's: a spreadsheet opening the file
  // must not take "=1+1" for a formula or "0012" for a number. LibreOffice reads the
  // number format "@" (text) from SDNUM; browsers ignore the attribute.
  if (Node && (A.CellKind == gckLabel || A.CellKind == gckDimensionCaption))
    AppendAttr(FAttributes, QLatin1String("SDNUM"), u"1033;0;@");
  FBeginTags.resize(0);
  FEndTags.resize(0);
  if (ExportOptions()->UseFontStyles()) {
    const TFont &F = *A.Font;
    FBeginTags = QStringLiteral("<FONT STYLE=\"font-family: %1; font-size: %2pt; color: #%3\">")
                     .arg(F.Name())
                     .arg(F.Size())
                     .arg(ColorHex(F.Color()));
    FEndTags = QStringLiteral("</FONT>");
    const struct {
      TFontStyle Style;
      QLatin1String Tag;
    } Styles[] = {{fsBold, QLatin1String("B")},
                  {fsItalic, QLatin1String("I")},
                  {fsUnderline, QLatin1String("U")},
                  {fsStrikeOut, QLatin1String("STRIKE")}};
    for (const auto &S : Styles)
      if (F.Style().testFlag(S.Style)) {
        FBeginTags += QLatin1Char('<') + S.Tag + QLatin1Char('>');
        FEndTags.prepend(QLatin1String("</") + S.Tag + QLatin1Char('>'));
      }
  }
  // Encoding comes before the event, so a handler receives encoded text and may add markup of its
  // own, which is written unchanged.
  A.Text = HTMLEncode(A.Text, Encoder().CharacterSet());
  if (Node && OnExportHTMLCell)
    OnExportHTMLCell(this, A.Text, const_cast<PExportNode>(Node), FAttributes, FBeginTags, FEndTags);
  if (!FSpans.isEmpty()) {
    FSpans += QLatin1Char(' ');
    FSpans += FAttributes;
    // The swap puts the spans first, as in COLSPAN="2" ALIGN="LEFT"; both buffers are emptied at
    // the next cell.
    FAttributes.swap(FSpans);
  }
  WriteElement(u"TD", FBeginTags + A.Text + FEndTags, FAttributes);
}
