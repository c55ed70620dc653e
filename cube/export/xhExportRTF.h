#pragma once
// The grid as an RTF document of table rows: one row per exported grid row, a page break
// between column pages (the reader paginates the rows), the page's size, orientation and
// margins, the page header and footer as RTF header and footer groups, and the grid
// header and footer as one-cell rows. Merged header cells are cell definitions spanning
// their columns, and columns of cells without inner borders where they span rows. Every
// paragraph names its font and size from the font table (styles and colours only with
// UseFontStyles), and a column is never narrower than its widest text.

#include "cube/export/xhExport.h"

#include <vector>

// A font of the document's font table.
class TRTFFont {
public:
  int Id = 0; // its index in the table
  QString Name;
  uint8_t Charset = 1;
};

class TRTFFonts : public TObjectArray<TRTFFont> {};

class TVorantisGridExportToRTF : public TVorantisGridExport {
  Q_OBJECT

public:
  // Extension "rtf", clipboard format "Rich Text Format", 12 twips around each paragraph.
  explicit TVorantisGridExportToRTF(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToRTF() override;

  int ParagraphSpace() const { return FParagraphSpace; }

  // Characters below 128 as they are, but a tab "\tab ", a line feed "\par " and a
  // backslash or brace escaped; the others as "\uN_" (N negative from 32768 on).
  static QString RTFEncode(QStringView Text);

protected:
  // The grid's widths, each column widened to its widest text (below).
  void CalcCellSizes() override;
  void CalcRowPageBreaks() override;
  void BeginExport() override;
  void EndExport() override;
  void ExportCell(int Col, int Row) override;
  void ExportRow(int Row) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;
  void ExportPageHeader(int PageIndex) override;
  void ExportPageFooter(int PageIndex) override;
  void ExportPage(int ColPage, int RowPage) override;
  QString GetMacroValue(const QString &Name, const QString &Value) override;

private:
  // A column at least as wide as the widest text of its cells that span no other column,
  // measured in the cell's font, with the cell's gaps on both sides and room for a
  // reader whose font runs a little wider: the reader wraps a cell's text at the cell's
  // width, and a number must never break in two.
  void FitColumnsToTexts();
  int FontIndex(const TFont &Font);
  // The font's size and face, and with UseFontStyles its styles and colour.
  QString FontWords(const TFont &Font);
  int ColorIndex(TColor Color);
  QString FontAttrs(const TFont &Font);
  // The border lines of a cell definition: left, top, bottom, right.
  static void AppendBorders(QString &Out, uint8_t Borders);
  void DefineCell(int Col, int Row);
  // A page header or footer group, page numbers as fields.
  QString PageColontitleGroup(QLatin1String Word, TxhColontitle *Colontitle, const QString &Text);

  int FParagraphSpace = 12;
  std::unique_ptr<TRTFFonts> FFonts;
  std::vector<TColor> FColors; // RGB values in table order
  std::unique_ptr<TMemoryStream> FBodyStream;
  TStream *FCallerStream = nullptr;
  std::vector<int> FVRowsLeft;
  std::vector<int> FVMergeWidth;
  double FRightEdge = 0;
  int FHSpanLeft = 0;
  int FPagesWritten = 0;
  bool FPageNumberFields = false;
  QString FLine; // reused per line
  QString FPageHeaderText;
  QString FPageFooterText;
};
