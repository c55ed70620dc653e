#pragma once
// The base of every grid exporter. It chooses the cells to export, walks the grid's export
// structure page by page and cell by cell, prepares one reusable argument object per cell
// (text, value, spans, font, colour, alignment, borders), raises the user's events, cuts
// the grid into pages by the page model, converts measurement units, encodes texts and
// offers three ways out: a stream, a file and the clipboard. A writer overrides the
// virtual operations that write its format; the base writes nothing by itself.
//
// Texts stay Unicode until WriteText encodes them in the writer's output encoding: the
// system ANSI code page (Windows-1250), or for a writer whose output names its encoding
// the options' CharacterSet (UTF-8, or KOI8-R through the Windows-1251 table). Lines end
// with CR LF.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhGridCellArgs.h"
#include "cube/export/xhExportGrid.h"
#include "cube/export/xhExportPage.h"
#include "cube/export/xhOptions.h"
#include "platform/classes/Alignment.h"
#include "platform/classes/Component.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Font.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TCaptionNode;
class TLabelNode;
class TSubLevelNode;

// Clipboard formats of the writers, registered when the program starts.
extern const TClipboardFormat CF_RTF;
extern const TClipboardFormat CF_HTML;
extern const TClipboardFormat CF_XMLSPREADSHEET;
extern const TClipboardFormat CF_CSV;

// Border sides of a cell.
enum TCellBorder : uint8_t { cbLeft = 1, cbTop = 2, cbRight = 4, cbBottom = 8, cbAll = 15 };

// The cell (or header or footer) being exported, reset and refilled for each.
class TExportCellEventArgs : public TGridCellArgs {
public:
  TExportCellEventArgs();
  ~TExportCellEventArgs() override;

  // Everything cleared, Visible True; the font keeps its attributes until the next cell sets them.
  void Reset() override;
  void SetText(const QString &S) {
    Text = S;
    IsText = true;
  }
  const QString &GetText() const { return Text; }

  int32_t ColSpan = 0; // cells covered from this one; 0 when not merged
  int32_t RowSpan = 0;
  uint8_t Borders = 0; // TCellBorder bits
  double Margin = 0;   // of a header or footer
  bool Visible = true;
  TFont *Font;         // owned
  TColor Color = clWhite;
  TAlignment Alignment = taLeftJustify;
  QString Format;
  bool IsText = false; // write Text as text, not as a number
};

using TExportDataCellEvent = std::function<void(TObject *Sender, int Col, int Row, double &Value, QString &Format,
                                                TFont &aFont, TColor &aColor, bool &DrawBorders)>;
using TExportLabelCellEvent = std::function<void(TObject *Sender, QString &Value, TFont &aFont, TColor &aColor,
                                                 bool &DrawBorders, TLabelNode *LabelNode)>;
using TExportCaptionCellEvent = std::function<void(TObject *Sender, QString &Value, TFont &aFont, TColor &aColor,
                                                   bool &DrawBorders, TCaptionNode *CaptionNode)>;
using TExportSummaryCellEvent = std::function<void(TObject *Sender, QString &Value, TFont &aFont, TColor &aColor,
                                                   bool &DrawBorders, TSubLevelNode *SummaryNode)>;
using TExportPageEvent = std::function<void(TObject *Sender, int PageIndex)>;
using TExportColontitleEvent = std::function<void(TObject *Sender, int PageIndex, QString &Text, TFont *AFont)>;
using TExportCellEvent = std::function<void(TObject *Sender, TExportCellEventArgs *Args)>;

// The output encoding of texts: the code page's bytes, or for writers that name their
// encoding UTF-8 or KOI8-R. A character the encoding cannot hold becomes "?", or with
// References "&#N;" (a markup writer's way to keep it).
class TTextEncoder {
public:
  void SetCharacterSet(TCharacterSet Value) { FCharacterSet = Value; }
  TCharacterSet CharacterSet() const { return FCharacterSet; }
  void SetReferences(bool Value) { FReferences = Value; }
  // Appends the encoded bytes of Text to Out.
  void Append(QByteArray &Out, QStringView Text) const;

private:
  TCharacterSet FCharacterSet = csWINDOWS;
  bool FReferences = false;
};

class TVorantisGridExport : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TMeasureUnits Units READ Units WRITE SetUnits)
  Q_PROPERTY(TxhPage *Page READ Page WRITE SetPage)
  Q_PROPERTY(TxhColontitle *GridHeader READ GridHeader WRITE SetGridHeader)
  Q_PROPERTY(TxhColontitle *GridFooter READ GridFooter WRITE SetGridFooter)
  Q_PROPERTY(QString Header READ Header WRITE SetHeader STORED false)
  Q_PROPERTY(QString Footer READ Footer WRITE SetFooter STORED false)
  Q_PROPERTY(int StartDataCol READ StartDataCol WRITE SetStartDataCol)
  Q_PROPERTY(int StartDataRow READ StartDataRow WRITE SetStartDataRow)
  Q_PROPERTY(int FinishDataCol READ FinishDataCol WRITE SetFinishDataCol)
  Q_PROPERTY(int FinishDataRow READ FinishDataRow WRITE SetFinishDataRow)
  Q_PROPERTY(TExportOptions *ExportOptions READ ExportOptions WRITE SetExportOptions)
  Q_CLASSINFO("default:Units", "muMM")
  Q_CLASSINFO("default:StartDataCol", "0")
  Q_CLASSINFO("default:StartDataRow", "0")
  Q_CLASSINFO("default:FinishDataCol", "0")
  Q_CLASSINFO("default:FinishDataRow", "0")

public:
  explicit TVorantisGridExport(TComponent *AOwner = nullptr);
  ~TVorantisGridExport() override;

  // Grid, the custom range, ExportOptions, GridHeader, GridFooter and Page of another exporter.
  void Assign(TPersistent *Source) override;

  // ---- published settings
  TMeasureUnits Units() const { return FUnits; }
  // A different unit converts every stored length into it, rounded to two decimals
  // (the page size of a known paper from the paper table), without change notification.
  void SetUnits(TMeasureUnits Value);
  TxhPage *Page() const { return FPage; }
  void SetPage(TxhPage *Value);
  TxhColontitle *GridHeader() const { return FGridHeader; }
  void SetGridHeader(TxhColontitle *Value);
  TxhColontitle *GridFooter() const { return FGridFooter; }
  void SetGridFooter(TxhColontitle *Value);
  QString Header() const { return FGridHeader->GetText(); }
  void SetHeader(const QString &Value) { FGridHeader->SetTextString(Value); }
  QString Footer() const { return FGridFooter->GetText(); }
  void SetFooter(const QString &Value) { FGridFooter->SetTextString(Value); }
  IExportGrid *Grid() const { return FGridObject ? FGrid : nullptr; }
  // The link ends by itself when the grid's object is destroyed.
  void SetGrid(IExportGrid *Value);
  int StartDataCol() const { return FStartDataCol; }
  void SetStartDataCol(int V) { FStartDataCol = V; }
  int StartDataRow() const { return FStartDataRow; }
  void SetStartDataRow(int V) { FStartDataRow = V; }
  int FinishDataCol() const { return FFinishDataCol; }
  void SetFinishDataCol(int V) { FFinishDataCol = V; }
  int FinishDataRow() const { return FFinishDataRow; }
  void SetFinishDataRow(int V) { FFinishDataRow = V; }
  TExportOptions *ExportOptions() const { return FExportOptions; }
  void SetExportOptions(TExportOptions *Value);

  TNotifyEvent OnAfterExportData;
  TNotifyEvent OnBeforeExportData;
  TExportDataCellEvent OnExportDataCell;
  TExportLabelCellEvent OnExportLabelCell;
  TExportCaptionCellEvent OnExportCaptionCell;
  TExportSummaryCellEvent OnExportSummaryCell;
  TExportPageEvent OnExportPage;
  TExportColontitleEvent OnExportPageHeader;
  TExportColontitleEvent OnExportPageFooter;
  TExportColontitleEvent OnExportHeader;
  TExportColontitleEvent OnExportFooter;
  TExportCellEvent OnExportCell;

  // ---- ways out
  // Writes to Stream (nothing without a grid, with an inactive one or an empty range).
  virtual void Export();
  virtual void ExportToStream(TStream *S);
  // Writes a temporary file beside FileName and renames it over FileName only when the
  // export completed: a failure leaves the old file as it was.
  virtual void ExportToFile(const QString &AFileName);
  // Puts the output on the clipboard under GetClipboardFormat.
  virtual void ExportToClipboard();

  // ---- state readable by writers, events and tests
  TGridExportStructure *ExportStructure() const { return FExportStructure.get(); }
  int FirstCol() const { return FFirstCol; }
  int FirstRow() const { return FFirstRow; }
  int LastCol() const { return FLastCol; }
  int LastRow() const { return FLastRow; }
  int PageFirstCol() const { return FPageFirstCol; }
  int PageFirstRow() const { return FPageFirstRow; }
  int PageLastCol() const { return FPageLastCol; }
  int PageLastRow() const { return FPageLastRow; }
  TDoubleArray *ColWidths() const { return FColWidths.get(); }
  TDoubleArray *RowHeights() const { return FRowHeights.get(); }
  TIntegerArray *ColPageBreaks() const { return FColPageBreaks.get(); }
  TIntegerArray *RowPageBreaks() const { return FRowPageBreaks.get(); }
  double DocPageWidth() const { return FDocPageWidth; }
  double DocPageHeight() const { return FDocPageHeight; }
  bool SizesReady() const { return FSizesReady; }
  TStream *Stream() const { return FStream; }
  void SetStream(TStream *Value) { FStream = Value; }
  const QString &FileName() const { return FFileName; }
  bool IsClipboardExport() const { return FIsClipboardExport; }
  TxhMacros &Macros() { return FMacros; }
  TExportCellEventArgs &CellArgs() { return FCellArgs; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }
  // The output encoding of WriteText during a run.
  const TTextEncoder &Encoder() const { return FEncoder; }

  // ---- helpers of the writers
  // Millimetres ÷ 25.4 = inches; inches × 72 = points; points × 20 = twips.
  double UnitsToMM(double X) const;
  double UnitsToInch(double X) const;
  double UnitsToPoints(double X) const;
  double UnitsToTwips(double X) const { return UnitsToPoints(X) * 20; }
  double InchToUnits(double X) const;
  double UnitsToPixels(double X) const;
  static double MMToUnits(TMeasureUnits U, double X);
  // X from the current Units into U.
  double ConvertUnits(TMeasureUnits U, double X) const;

  // Page.Width / Page.Height, exchanged in landscape.
  double PageWidth() const;
  double PageHeight() const;
  int ExportedColIndex(int Col) const;
  int ExportedRowIndex(int Row) const;
  double ColWidth(int Col) const;
  double RowHeight(int Row) const;
  // 100 by 21 screen pixels.
  double DefaultColWidth() const;
  double DefaultRowHeight() const;
  int ExportedColCount() const;
  int ExportedRowCount() const;
  int ExportedRowCountWithTitles() const;
  int CaptionColCount() const;
  int CaptionRowCount() const;
  int PageCount() const;
  TGridInfo *GridInfo() const;
  int FixedCols() const { return FExportStructure ? FExportStructure->FixedCols() : 0; }
  int FixedRows() const { return FExportStructure ? FExportStructure->FixedRows() : 0; }
  double TotalWidth();
  double TotalHeight();

  // The cell covering (Col, Row): for each column from Col down to 0 the nearest cell
  // of a kind other than 0 at or above Row, taken when its spans reach the cell. False
  // (and -1, -1) when none does.
  bool FindSpanOwner(int Col, int Row, int &OwnerCol, int &OwnerRow) const;
  // A horizontal span reaching Col from its left: Col becomes the owner's column and
  // the spans its spans; both spans 0 when none does.
  void FindSpanLeft(int &Col, int Row, int &ColSpan, int &RowSpan) const;
  // The same upwards.
  void FindSpanUp(int Col, int &Row, int &ColSpan, int &RowSpan) const;
  // True when another cell's span covers (Col, Row) (a kind-0 cell that is no empty corner).
  bool IsCoveredCell(int Col, int Row);
  // An upper bound of the columns of a column page.
  int PageColumnCount(int ColPage) const;
  bool IsDataCell(int Col, int Row) const { return Col >= FixedCols() && Row >= FixedRows(); }
  bool IsCornerCell(int Col, int Row) const { return Col < FixedCols() && Row < FixedRows(); }
  TFont &GetCellFont(int Col, int Row) const;
  TColor GetCellColor(int Col, int Row) const;

  QString DefaultFontName() const;
  int DefaultFontSize() const;
  TColor DefaultFontColor() const;
  int DefaultFontCharset() const;
  static constexpr bool DefaultFontBold = false;
  static constexpr bool DefaultFontItalic = false;
  static constexpr TAlignment DefaultAlignment = taRightJustify;
  static constexpr uint8_t DefaultBorders = 0;
  static constexpr TColor DefaultColor = clWhite;

  void AddColPageBreak(int Col) { FColPageBreaks->Add(Col); }
  void AddRowPageBreak(int Row) { FRowPageBreaks->Add(Row); }

  // Every occurrence of each macro's name, found without regard to case, replaced by
  // GetMacroValue.
  QString ExpandMacros(const QString &Text);

protected:
  // A page of a size from the paper table takes that paper's code.
  void Loaded() override;

  // ---- virtual operations of the writers, in their order
  virtual bool IsAutoSizeStored() const;
  virtual void WriteText(QStringView Text);
  virtual void WriteLine(QStringView Text);
  virtual QString GetFileExtension() const;
  virtual TClipboardFormat GetClipboardFormat() const;
  virtual void PrepareCell(int Col, int Row);
  virtual void GetCellSize(int Col, int Row, double &Width, double &Height);
  virtual double GetGridColWidth(int Index);
  virtual double GetGridRowHeight(int Index);
  virtual void CalcColWidths();
  virtual void CalcRowHeights();
  virtual void AutoSizeCells();
  virtual void CalcCellSizes();
  virtual void CalcColPageBreaks();
  virtual void CalcRowPageBreaks();
  virtual void CalcPageBreaks();
  virtual double GetRowCaptionsWidth();
  virtual double GetColCaptionsHeight();
  virtual double GetPageWidth();
  virtual double GetPageHeight();
  virtual QString GetMacroValue(const QString &Name, const QString &Value);
  virtual void BeginExport();
  virtual void EndExport();
  virtual void ExportCell(int Col, int Row);
  virtual void ExportRow(int Row);
  virtual void ExportColumn(int Col);
  virtual void ExportColontitle(TxhColontitle *Colontitle);
  virtual void ExportGridHeader();
  virtual void ExportGridFooter();
  virtual void ExportPageHeader(int PageIndex);
  virtual void ExportPageFooter(int PageIndex);
  virtual void ExportPageRows(int ColPage, int RowPage);
  virtual void ExportPage(int ColPage, int RowPage);
  virtual void ExportPages();
  // Writers of column records implement it; the base raises.
  virtual void ExportColWidth(int Col);
  virtual void ExportColWidths();
  // The height a writer gives a grid header or footer (Units): its Margin in the base.
  // Row pages leave room for it.
  virtual double GetColontitleHeight(TxhColontitle *Colontitle);
  // True for a writer whose output names its encoding: CharacterSet then applies.
  virtual bool UsesCharacterSet() const;

  QString FormatCellText();
  // For a writer whose file is written by someone else (a spreadsheet application).
  void SetFileName(const QString &Value) { FFileName = Value; }
  void PrepareColontitle(int PageIndex, TxhColontitle *Colontitle, const TExportColontitleEvent &Event);
  // The text of a structure cell of a label, caption or sub-level kind.
  QString CellCaption(const TExportNode &Cell);

  QString FFileExtension;
  TClipboardFormat FClipboardFormat = 0;
  bool FAutoSize = false;
  bool FDefaultAutoSize = false; // a writer's own default, for IsAutoSizeStored
  // The encoder turns unencodable characters into references (a markup writer).
  bool FEncodeReferences = false;

private:
  void ReleaseRun();
  void AddPageBreaks(TIntegerArray &Breaks, int First, int Last, double Available, double FirstReserve,
                     double LastReserve, bool Columns);

  TMeasureUnits FUnits = muMM;
  TxhPage *FPage;
  TxhColontitle *FGridHeader;
  TxhColontitle *FGridFooter;
  IExportGrid *FGrid = nullptr;
  QPointer<QObject> FGridObject;
  int FStartDataCol = 0;
  int FStartDataRow = 0;
  int FFinishDataCol = 0;
  int FFinishDataRow = 0;
  TExportOptions *FExportOptions;

  std::unique_ptr<TGridExportStructure> FExportStructure;
  std::vector<uint8_t> FCovered; // per cell: under another cell's span (made when asked)
  int FFirstCol = 0;
  int FFirstRow = 0;
  int FLastCol = -1;
  int FLastRow = -1;
  int FPageFirstCol = 0;
  int FPageFirstRow = 0;
  int FPageLastCol = -1;
  int FPageLastRow = -1;
  std::unique_ptr<TDoubleArray> FColWidths;
  std::unique_ptr<TDoubleArray> FRowHeights;
  std::unique_ptr<TIntegerArray> FColPageBreaks;
  std::unique_ptr<TIntegerArray> FRowPageBreaks;
  double FDocPageWidth = 0;
  double FDocPageHeight = 0;
  bool FSizesReady = false;
  TStream *FStream = nullptr;
  QString FFileName;
  bool FIsClipboardExport = false;
  TxhMacros FMacros;
  TExportCellEventArgs FCellArgs;
  TTextEncoder FEncoder;
  QByteArray FBytes; // WriteText's buffer, reused
};

// ---- helpers of the unit
QString CharsetName(TCharacterSet CharacterSet);
// csWINDOWS: Text; csUTF_8 and csKOI_8r: the encoded bytes, each held as one character.
QString ConvertCharset(const QString &Text, TCharacterSet CharacterSet);
// The KOI8-R byte of a character by way of its Windows-1251 byte; -1 when Windows-1251 lacks it.
int KOI8RByte(char16_t C);
// "&nbsp;" for a blank, "&quot;", "&amp;", "&lt;", "&gt;", and the Latin-1 entity names
// of the characters 161 to 255; empty for any other character.
QString HTMLEntity(QChar Ch);
// An empty text becomes "&nbsp;". csWINDOWS: the quote, ampersand, less-than,
// greater-than and the characters 161 to 255 become their entities. Other character
// sets escape only the four markup characters (a data text never becomes markup) and
// write no named entity.
QString HTMLEncode(const QString &Text, TCharacterSet CharacterSet = csWINDOWS);
