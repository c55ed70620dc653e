#pragma once
// The grid as one HTML table: a whole document or the table alone, to a file, a stream or
// the clipboard ("HTML Format", the document framed by its offset header). Texts are
// written in the options' character set, which the document names.

#include "cube/export/xhExport.h"

using TExportHTMLCellEvent = std::function<void(TObject *Sender, QString &Value, PExportNode ExportNode,
                                                QString &AdditionalTDTags, QString &BeginTags, QString &EndTags)>;

class TVorantisGridExportToHTML : public TVorantisGridExport {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(int Border READ Border WRITE SetBorder)
  Q_PROPERTY(int CellPadding READ CellPadding WRITE SetCellPadding)
  Q_PROPERTY(int CellSpacing READ CellSpacing WRITE SetCellSpacing)
  Q_PROPERTY(int BGColor READ BGColor WRITE SetBGColor)
  Q_PROPERTY(bool TableOnly READ TableOnly WRITE SetTableOnly)
  Q_CLASSINFO("stored:AutoSize", "AutoSizeStored")
  Q_CLASSINFO("default:Border", "1")
  Q_CLASSINFO("default:CellPadding", "1")
  Q_CLASSINFO("default:CellSpacing", "1")
  Q_CLASSINFO("default:BGColor", "16777215")
  Q_CLASSINFO("default:TableOnly", "false")

public:
  // AutoSize on (no WIDTH attributes), extension "html", clipboard format "HTML Format".
  explicit TVorantisGridExportToHTML(TComponent *AOwner = nullptr);

  QString Title() const { return FTitle; }
  void SetTitle(const QString &V) { FTitle = V; }
  int Border() const { return FBorder; }
  void SetBorder(int V) { FBorder = V; }
  int CellPadding() const { return FCellPadding; }
  void SetCellPadding(int V) { FCellPadding = V; }
  int CellSpacing() const { return FCellSpacing; }
  void SetCellSpacing(int V) { FCellSpacing = V; }
  TColor BGColor() const { return FBGColor; }
  void SetBGColor(TColor V) { FBGColor = V; }
  bool TableOnly() const { return FTableOnly; }
  void SetTableOnly(bool V) { FTableOnly = V; }
  Q_INVOKABLE bool AutoSizeStored() const { return IsAutoSizeStored(); }

  TExportHTMLCellEvent OnExportHTMLCell;

  // The line a page template holds where the table goes.
  static constexpr QLatin1StringView TemplateMarker{"<!--GRID TABLE-->"};
  // S holds a page template: its first line that is the marker alone (blanks around it
  // allowed) is replaced by the table (TableOnly for this export); the template's other
  // bytes stay as they are. A template without the marker raises, S unchanged.
  void ExportToTemplateStream(TStream *S);

  // clDefault "000000"; any other colour as six upper-case hexadecimal digits red, green,
  // blue, system colours resolved.
  static QString ColorHex(TColor Color);

protected:
  bool UsesCharacterSet() const override;
  void CalcPageBreaks() override;
  void BeginExport() override;
  void EndExport() override;
  void ExportCell(int Col, int Row) override;
  void ExportRow(int Row) override;
  void ExportColontitle(TxhColontitle *Colontitle) override;

  // One line: <Tag Attributes>Content</Tag>.
  void WriteElement(QStringView Tag, QStringView Content, QStringView Attributes);
  void OpenTag(QStringView Tag);
  void CloseTag(QStringView Tag);

private:
  // Attributes and tags of the prepared cell, then its TD element.
  void WriteCell(int Col, const TExportNode *Node);

  QString FTitle;
  int FBorder = 1;
  int FCellPadding = 1;
  int FCellSpacing = 1;
  TColor FBGColor = clWhite;
  bool FTableOnly = false;

  TStream *FClipboardStream = nullptr;
  std::unique_ptr<TMemoryStream> FBodyStream;
  int64_t FFragmentStart = 0;
  int64_t FFragmentEnd = 0;
  // Reused per cell.
  QString FSpans, FAttributes, FBeginTags, FEndTags, FLine;
};
