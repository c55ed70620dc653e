#pragma once
// The grid as a PDF 1.3 document written line by line without a PDF library: one page
// per export page, each a content stream of filled rectangles, texts in the standard
// Type 1 fonts and border lines drawn once per page. Texts are bytes of the ANSI code
// page (Windows-1250); every font names the glyphs of that code page through an encoding
// dictionary, so Polish letters print and extract as themselves. Widths of texts come
// from one table of advance widths; wrapping measures through TextMeasurer().

#include "cube/export/xhExport.h"

#include <unordered_set>
#include <vector>

class TVorantisGridExportToPDF : public TVorantisGridExport {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_CLASSINFO("stored:AutoSize", "AutoSizeStored")

public:
  // Extension "pdf", CellInset 1, LineWidth 1.
  explicit TVorantisGridExportToPDF(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToPDF() override;

  Q_INVOKABLE bool AutoSizeStored() const { return IsAutoSizeStored(); }

  int CellInset() const { return FCellInset; }
  int LineWidth() const { return FLineWidth; }
  int PageWidthPt() const { return FPageWidthPt; }
  int PageHeightPt() const { return FPageHeightPt; }
  // The base-font names of the last run, in order of first use (resource names F0, F1, ...).
  const QStringList &FontNames() const { return FFontNames; }

  // The base font of a font: the upper-cased name tested for "COURIER", "ARIAL", "TIMES"
  // and "WINGDINGS" in this order, a later hit winning; "Times-Roman" without a hit.
  static QString BaseFontName(const TFont &Font);
  // Backslash and parentheses preceded by a backslash.
  static QString EscapeText(QStringView Text);
  static void AppendEscaped(QString &Out, QStringView Text);
  // Advance width of a code-page byte in thousandths of the font size.
  static int CharWidth(uint8_t Code);
  // The average character width at Size points, CellInset times.
  int Pad(int Size) const;
  // Width of Text at Size points from the width table (each character by its code-page byte).
  static int TextWidth(QStringView Text, int Size);
  // Width and height of Text in Font as measured on the screen, in whole Units.
  void MeasureText(const QString &Text, const TFont &Font, int &Width, int &Height) const;
  // Lines of Text at most Width (whole Units) wide: broken at blanks, a word too long cut
  // into pieces; the rest is dropped when not even one character fits.
  QStringList WrapText(const QString &Text, int Width, const TFont &Font) const;

protected:
  void PrepareCell(int Col, int Row) override;
  void GetCellSize(int Col, int Row, double &Width, double &Height) override;
  void BeginExport() override;
  void EndExport() override;
  void ExportCell(int Col, int Row) override;
  void ExportRow(int Row) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;
  void ExportPageRows(int ColPage, int RowPage) override;
  void ExportPage(int ColPage, int RowPage) override;
  double GetColontitleHeight(TxhColontitle *Colontitle) override;

private:
  // Position of the output relative to the document's first byte.
  int64_t OutputPosition();
  int NewObject();
  int AddFont(const TFont &Font);
  int AddFontName(const QString &Name);
  // "r g b rg" of a colour; returns the previous colour.
  TColor SetColor(TColor Color);
  // The page's printable area on the document page (the page without a size is as large
  // as the grid with its margins).
  TxhRect DocPrintableRect() const;
  // Index of a column of the current page in the span counters.
  int PageColumnIndex(int Col) const;
  void FillRect(const TxhRect &R, TColor Color);
  void DrawCellText(const TxhRect &R);
  void DrawTextLine(const QString &Text, const TxhRect &R, int Size, int FontIndex);
  void AddBorders(const TxhRect &R, uint8_t Borders);
  // The lines of an object of the next number; its number.
  int WriteObject(const QStringList &Lines);
  // The font's encoding: WinAnsiEncoding with the code page's own glyphs.
  static QStringList EncodingDictionary();

  int FCellInset = 1;
  int FLineWidth = 1;
  int FPageWidthPt = 0;
  int FPageHeightPt = 0;
  TColor FCurrentColor = clBlack;
  int64_t FDocumentStart = 0;
  std::vector<int64_t> FOffsets; // per object, from 1
  QStringList FFontNames;
  QStringList FPageContents;
  // A border segment of the page: from (X1, Y1) to (X2, Y2), in points of the page.
  struct TSegment {
    int X1, Y1, X2, Y2;
    friend bool operator==(const TSegment &, const TSegment &) = default;
  };
  struct TSegmentHash {
    size_t operator()(const TSegment &S) const;
  };
  std::vector<TSegment> FPageLines; // in the order first drawn
  std::unordered_set<TSegment, TSegmentHash> FPageLineSet;
  quint64 FFontGeneration = 0; // of the font AddFont saw last, and its index
  int FFontIndex = -1;
  TxhRect FCellRect;
  std::vector<int> FColSpans; // per page column: remaining column span
  std::vector<int> FRowSpans; // and remaining row span
  int FCurColSpan = 0;
  int FCurRowSpan = 0;
  bool FGridHeaderDrawn = false;
  QString FLine; // reused per line
};
