#pragma once
// The grid as XML in one of two dialects: an Excel 2003 XML workbook of one worksheet
// (styles, columns, rows and cells with merges, page setup; also offered on the clipboard
// as "XML Spreadsheet"), or an XML for Analysis response in a SOAP envelope (an inline
// schema, the axes and their hierarchies, one tuple per leaf of the column and row header
// trees, one cell per data cell). Written line by line, indented by nesting level, in the
// options' character set, which the declaration names; every text is escaped for XML.

#include "cube/export/xhExport.h"

class TLabelNodes;

#include <memory>
#include <vector>

namespace XhXMLEnums {
Q_NAMESPACE
enum TxhXMLSpecification : uint8_t { xmlAnalysis, xmlSpreadsheet };
Q_ENUM_NS(TxhXMLSpecification)
} // namespace XhXMLEnums

using namespace XhXMLEnums;

// A cell style of the workbook; its position in the list is its number, 0 the default.
class TVorantisGridExportToXMLStyle {
public:
  QString FontName;
  int FontSize = 0;
  TColor FontColor = clBlack;
  uint8_t Bold = 0;
  uint8_t Italic = 0;
  TColor Color = clWhite; // the cell background
  TAlignment Alignment = taLeftJustify;
  uint8_t Borders = 0; // TCellBorder bits
  QString Format;

  // The font name and the format equal without regard to case, the rest exactly.
  bool SameAs(const TVorantisGridExportToXMLStyle &Other) const;
};

class TVorantisGridExportToXML : public TVorantisGridExport {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(QString CubeName READ CubeName WRITE SetCubeName)
  Q_PROPERTY(int TagIndent READ TagIndent WRITE SetTagIndent)
  Q_PROPERTY(TxhXMLSpecification Specification READ Specification WRITE SetSpecification)
  Q_CLASSINFO("stored:AutoSize", "AutoSizeStored")
  Q_CLASSINFO("default:TagIndent", "1")
  Q_CLASSINFO("default:Specification", "xmlAnalysis")

public:
  // Extension "xml", one blank per level, XML for Analysis.
  explicit TVorantisGridExportToXML(TComponent *AOwner = nullptr);
  ~TVorantisGridExportToXML() override;

  // XML for Analysis: the cube's name in OlapInfo; spreadsheet: the worksheet's name.
  QString CubeName() const { return FCubeName; }
  void SetCubeName(const QString &V) { FCubeName = V; }
  int TagIndent() const { return FTagIndent; }
  void SetTagIndent(int V) { FTagIndent = V; }
  TxhXMLSpecification Specification() const { return FSpecification; }
  void SetSpecification(TxhXMLSpecification V) { FSpecification = V; }
  Q_INVOKABLE bool AutoSizeStored() const { return IsAutoSizeStored(); }

  // "#" and the red, green and blue bytes in upper-case hexadecimal (system colours
  // resolved); clDefault "#000000".
  static QString XMLColor(TColor Color);
  // The shortest decimal text of X with "." as separator.
  static QString FloatToXML(double X);
  // Text for content (Attribute False) or an attribute value: & < > " as references, in
  // an attribute also tab, line feed and carriage return (which a reader would turn into
  // blanks); a character XML 1.0 does not allow becomes "?".
  static QString XMLEscape(QStringView Text, bool Attribute = false);

protected:
  bool UsesCharacterSet() const override;
  void WriteLine(QStringView Text) override;
  TClipboardFormat GetClipboardFormat() const override;
  void CalcPageBreaks() override;
  void BeginExport() override;
  void EndExport() override;
  void ExportCell(int Col, int Row) override;
  void ExportRow(int Row) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;
  void ExportPageRows(int ColPage, int RowPage) override;
  void ExportColWidth(int Col) override;

  // The opening tag on a line of its own, one level deeper after it. Attributes is a run
  // of ` name="value"` (see Attr).
  void OpenElement(QStringView Name, QStringView Attributes = {});
  // One level up, then the closing tag.
  void CloseElement(QStringView Name);
  // One line: the opening tag, Value escaped and the closing tag; with an empty Value
  // the element closed in itself.
  void WriteElement(QStringView Name, QStringView Value, QStringView Attributes = {});
  // Appends ` Name="Value"` to Attributes, Value escaped.
  static void Attr(QString &Attributes, QLatin1String Name, QStringView Value);
  static void Attr(QString &Attributes, QLatin1String Name, int Value);
  static void Attr(QString &Attributes, QLatin1String Name, QLatin1String Value) {
    Attr(Attributes, Name, QString(Value));
  }

private:
  // --- spreadsheet
  void BeginSpreadsheet();
  void EndSpreadsheet();
  void SpreadsheetCell(int Col);
  // The number of the style of the prepared cell; a new style when none equals it.
  int AddStyle();
  void WriteStyle(int Index);
  // The Header or Footer element of the page setup.
  void WriteColontitleSetup(QLatin1String Name, TxhColontitle *Colontitle);
  // The cell of the prepared CellArgs with its Attributes: a string, a number or none.
  void WriteCell(const QString &Attributes, bool AsText);

  // --- XML for Analysis
  void BeginAnalysis();
  void EndAnalysis();
  void AnalysisCell();
  void WriteSchema();
  void WriteOlapInfo();
  void WriteAxes();
  // One Tuple per leaf of Tree (a node not opened), with a Member per node on its path.
  void WriteTuples(const TLabelNodes *Tree, const TIntegerArray &Dimensions);
  // The hierarchy at header position Position of an axis of these dimensions: the
  // dimension's name at its first level, the name and the level's number below it.
  QString HierarchyName(const TIntegerArray &Dimensions, int Position) const;

  QString FCubeName;
  int FTagIndent = 1;
  TxhXMLSpecification FSpecification = xmlAnalysis;

  int FLevel = 0;
  int FCellOrdinal = 0;
  bool FPendingIndex = false;
  std::vector<std::unique_ptr<TVorantisGridExportToXMLStyle>> FStyles;
  int FLastStyle = -1; // the style the last cell took, tried first
  std::unique_ptr<TMemoryStream> FTableStream;
  TStream *FSavedStream = nullptr;
  QString FLine;    // reused per line
  QString FElement; // reused per element
  QString FAttrs; // reused per cell
};
