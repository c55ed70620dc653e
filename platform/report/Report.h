#pragma once
// The report engine: a report of one page whose bands (title, page header, master
// header, master data over a report data set, group header and footer, column footer,
// page footer) hold memo views with texts and bracketed expressions. Preparation lays the
// bands out on pages (two passes when the page total is asked for); one renderer draws a
// prepared page on any QPainter, so the preview, the printer and the PDF file show the
// same pages.
//
// Places and sizes are in pixels at 96 per inch, the page's sizes in millimetres.
// Expressions in memo texts, between "[" and "]":
//   <ds."f"> or ds."f"            the field f of the report data set ds
//   SUM(<ds."f">,Band,Flag)      also MIN, MAX, AVG; Flag 1: the rows of this page,
//   COUNT(Band,Flag)             Flag 2: the rows so far (running)
//   sum(<ds."f">)                the rows of the current group
//   LINE, LINE#                  the row number in its group, in the report
//   Page, Page#, TotalPages#     the page number and the page total
//   any other name               asked of OnGetValue (no value: an empty text)

#include "platform/classes/Object.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/PrinterOrientation.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TDataSet;
class TField;
class TReport;
class TReportBand;

// The field's value as a number for a total: False when it is null. A float field
// is read once (its null flag and value together), as totals read every row; an
// integer field whole (a long double holds every 64-bit integer).
bool ReportFieldNumber(const TField *Field, long double &Value);

// What a cell shows for a number it cannot show: a sum beyond the range of numbers
// shown, or a value too wide for its column even when drawn at half its size.
inline const QString ReportOverflowMark = QStringLiteral("###");

// No fill: the memo is transparent.
constexpr TColor clReportNone = clDefault;

enum class TBandKind : uint8_t {
  Title,        // once, at the top of the first page
  PageHeader,   // at the top of every page
  MasterHeader, // before the first row, again at the top of every later page
  MasterData,   // once per record of its data set
  GroupHeader,  // when its condition's value changes
  GroupFooter,  // after the last row of a group
  ColumnFooter, // under the rows of every page
  PageFooter,   // at the bottom of every page
};

enum class THAlign : uint8_t { Left, Right, Center };
enum class TVAlign : uint8_t { Top, Center, Bottom };
// How a memo grows with its text in a stretching band: not at all, to its own text's
// height, or to the band's height (the highest memo of the row).
enum class TStretchMode : uint8_t { None, ActualHeight, MaxHeight };
enum class TFormatKind : uint8_t { Text, Numeric };

enum TFrameSide : uint8_t { ftLeft = 1, ftTop = 2, ftRight = 4, ftBottom = 8, ftAll = 15 };

struct TReportFrame {
  uint8_t Sides = 0; // TFrameSide bits
  double Width = 1;  // pixels
  TColor Color = clBlack;
  bool operator==(const TReportFrame &) const = default;
};

struct TDisplayFormat {
  TFormatKind Kind = TFormatKind::Text;
  QString FormatStr; // a FormatFloat mask for numbers
  bool operator==(const TDisplayFormat &) const = default;
};

// A named look: font, fill and frame.
class TReportStyle {
public:
  TReportStyle();
  TReportStyle(const TReportStyle &Other);
  TReportStyle &operator=(const TReportStyle &Other);
  bool operator==(const TReportStyle &Other) const;

  QString Name;
  TFont Font;
  TColor Color = clReportNone;
  TReportFrame Frame;
};

// A named set of styles (a report's current styles, or one set of a style sheet).
class TReportStyles {
public:
  QString Name;
  std::vector<TReportStyle> Items;

  // The style of that name (any case), or null.
  TReportStyle *Find(const QString &StyleName);
  const TReportStyle *Find(const QString &StyleName) const;
  TReportStyle &Add(const QString &StyleName);
  bool operator==(const TReportStyles &) const = default;

  // The XML of one set; reading raises on damaged text and leaves this set as it was.
  QString SaveToText() const;
  void LoadFromText(const QString &Text);
};

// A list of style sets, stored in a file of its own.
class TStyleSheet {
public:
  std::vector<TReportStyles> Sets;

  int IndexOf(const QString &SetName) const; // any case; -1 when missing
  TReportStyles *Find(const QString &SetName);
  void Delete(int Index);
  bool operator==(const TStyleSheet &) const = default;

  QString SaveToText() const;
  // Raise on damaged text, naming the file; the sheet stays as it was.
  void LoadFromText(const QString &Text);
  void LoadFromFile(const QString &FileName);
  void SaveToFile(const QString &FileName) const;
};

class TReportObject {
public:
  explicit TReportObject(const QString &Name = QString()) : Name(Name) {}
  virtual ~TReportObject();
  // The band this object is, or null: the print events ask it for every memo of every
  // row, where a dynamic_cast costs more than the event's own work.
  virtual TReportBand *AsBand() { return nullptr; }
  QString Name;
  bool Visible = true;
};

class TMemoView : public TReportObject {
public:
  TMemoView();
  ~TMemoView() override;

  TReportBand *Band() const { return FBand; }

  double Left = 0, Top = 0, Width = 100, Height = 16;
  QString Text;
  TFont Font;
  TColor Color = clReportNone;
  TReportFrame Frame;
  THAlign HAlign = THAlign::Left;
  TVAlign VAlign = TVAlign::Top;
  bool WordWrap = true;
  TStretchMode StretchMode = TStretchMode::None;
  bool AutoWidth = false;
  double GapX = 2, GapY = 1;
  TDisplayFormat DisplayFormat;
  // The name of the report style the memo takes; applied now and whenever the report
  // takes new styles.
  const QString &Style() const { return FStyle; }
  void SetStyle(const QString &Value);
  void ApplyStyle(const TReportStyle &S);

  // Called after a value of the memo's text has been formatted, with the format in
  // use; a descendant may change the text.
  virtual void ValueFormatted(const Variant &Value, QString &Text, const TDisplayFormat &Format);

private:
  template <class F> void ForEachItem(int Index, F &&Body) const;
  friend class TReportBand;
  TReportBand *FBand = nullptr;
  QString FStyle;
};

class TReportDataSet : public TReportObject {
public:
  using TReportObject::TReportObject;
  TDataSet *DataSet = nullptr;
  // Raised after the report moved the data set to its first record / to the next one.
  std::function<void(TReportDataSet *Sender)> OnFirst, OnNext;
};

class TReportBand : public TReportObject {
public:
  TReportBand(TBandKind Kind, const QString &Name) : TReportObject(Name), Kind(Kind) {}
  ~TReportBand() override;
  TReportBand *AsBand() override { return this; }

  TBandKind Kind;
  double Height = 20;
  bool Stretched = false;
  // Group header: the expression whose value starts a group; a new page for each group
  // after the first.
  QString Condition;
  bool StartNewPage = false;
  // Master data: the data set whose records it prints; when not set, the one of the
  // report's data sets named DataSetName.
  TReportDataSet *DataSet = nullptr;
  QString DataSetName;

  TReport *Report() const { return FReport; }
  int MemoCount() const { return int(FMemos.size()); }
  TMemoView *Memo(int Index) const { return FMemos[size_t(Index)].get(); }
  // Takes Memo (a TMemoView or a descendant) and returns it.
  TMemoView *AddMemo(std::unique_ptr<TMemoView> Memo);
  TMemoView *AddMemo(const QString &MemoName);
  TMemoView *FindMemo(const QString &MemoName) const;
  void DeleteMemo(TMemoView *Memo);

private:
  friend class TReport;
  TReport *FReport = nullptr;
  std::vector<std::unique_ptr<TMemoView>> FMemos;
};

// The one page: paper (code of the paper table, 256 a size of one's own), its size in
// millimetres as it stands in the orientation, margins in millimetres.
struct TReportPage {
  int PaperSize = 9;
  double PaperWidth = 210, PaperHeight = 297;
  TPrinterOrientation Orientation = poPortrait;
  double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
  // Changes the orientation, turning the paper's sizes with it.
  void SetOrientation(TPrinterOrientation Value);
  // The printable width and height in pixels.
  double PrintableWidth() const;
  double PrintableHeight() const;
  bool operator==(const TReportPage &) const = default;
};

// The printer a report prints on: the system's default one unless named.
class TReportPrinter {
public:
  struct TPaper {
    int Code;
    QString Name;
    double Width, Height; // millimetres, portrait
  };

  QString PrinterName; // empty: the default printer
  // Whether the printer exists (no printer installed: False).
  bool Available() const;
  QString Name() const;
  QString Port() const;
  // The papers offered: a size of one's own first, then the printer's sizes (the
  // program's paper table when there is no printer).
  std::vector<TPaper> Papers() const;
  // The code of the paper called Name; 256 when none is.
  int PaperCode(const QString &PaperName) const;
  // Width and height of paper Code standing in Orientation; a size of one's own keeps
  // Width and Height as given.
  void PaperSizeOf(int Code, TPrinterOrientation Orientation, double &Width, double &Height) const;
  // A QPrinter set up on this printer (raises when there is none).
  void SetUp(QPrinter &Printer) const;
};

// One memo as laid out on a prepared page.
struct TPreparedItem {
  int32_t Memo;          // index in the report's memo table
  float Left, Top;       // page pixels
  float Width, Height;
  qsizetype TextStart, TextLength; // in the prepared texts
  // The part of the page the item shows (page pixels): a band taller than the room
  // left on a page is continued on the next, each part showing only its own lines.
  float ClipTop = -std::numeric_limits<float>::infinity(), ClipBottom = std::numeric_limits<float>::infinity();
  // The memo shows one number (a numeric field, a total, a line or page number): it is
  // never wrapped nor cut, but drawn smaller to fit its width, down to half its size,
  // and past that as ReportOverflowMark. Other texts that do not fit end with "…".
  bool Number = false;
  bool Clipped() const { return ClipTop > -std::numeric_limits<float>::infinity(); }
};

// The prepared pages, kept small and in few blocks: a million rows of ten columns make
// ten million cells. Each band placed is a record; its cells follow in Cells (the memo
// and the end of its text after the band's first character); only bands whose memos
// may take other sizes keep each cell's size. A page is a range of bands.
struct TPreparedPages {
  struct TBand {
    float Top;
    int32_t FirstSize; // -1: the memos' own sizes
    int64_t FirstCell;
    qsizetype TextStart;
  };
  struct TCell {
    int32_t Memo;
    int32_t TextEnd;
  };
  struct TSize {
    float Width, Height;
  };
  // The page rows a band record shows when it is one part of a band split over pages.
  struct TClip {
    size_t Band;
    float Top, Bottom;
  };
  std::vector<TBand> Bands;
  std::vector<TCell> Cells;
  std::vector<TSize> Sizes;
  std::vector<TClip> Clips; // in the order of their bands
  QString Texts;
  std::vector<size_t> PageBands; // the first band of each page
  // Empties the pages but keeps their memory for the next preparation: touching fresh
  // memory costs more than filling it.
  void Reset();
};

class TReport {
public:
  TReport();
  ~TReport();
  TReport(const TReport &) = delete;
  TReport &operator=(const TReport &) = delete;

  // The report's own name and version (kept in the template).
  QString Name;
  int VersionMajor = 1, VersionMinor = 0, VersionRelease = 0, VersionBuild = 0;
  // Two passes: the first counts the pages, so [TotalPages#] is known.
  bool DoublePass = false;
  TReportPage Page;
  TReportPrinter Printer;

  std::function<void(TReportObject *Sender)> OnBeforePrint, OnAfterPrint;
  // The value of a name the engine does not know; left empty: no value.
  std::function<void(const QString &VarName, Variant &Value)> OnGetValue;

  // The data sets the report knows by name (not owned).
  std::vector<TReportDataSet *> DataSets;

  int BandCount() const { return int(FBands.size()); }
  TReportBand *Band(int Index) const { return FBands[size_t(Index)].get(); }
  TReportBand *AddBand(TBandKind Kind, const QString &BandName);
  TReportBand *FindBand(const QString &BandName) const;
  TMemoView *FindMemo(const QString &MemoName) const;
  // Objects named Prefix + n, for the first n not in use.
  QString UniqueName(const QString &Prefix) const;

  // The styles memos take by name; assigning applies them to every memo.
  const TReportStyles &Styles() const { return FStyles; }
  void SetStyles(const TReportStyles &Value);

  // Clears bands, styles, page and the file name.
  void Clear();
  // The template: the XML of page, bands, memos and styles. Loading raises naming the
  // file on damaged text and leaves the report as it was.
  QString FileName() const { return FFileName; }
  void LoadFromFile(const QString &FileName);
  void SaveToFile(const QString &FileName) const;
  QString SaveToText() const;
  void LoadFromText(const QString &Text);

  // Lays the report out on pages; errors (unknown fields, a total out of range) raise.
  void PrepareReport();
  int PreparedPageCount() const { return int(FPages.PageBands.size()); }
  // The memos laid out on prepared page Index, in the order they are drawn.
  std::vector<TPreparedItem> PreparedItems(int Index) const;
  QString PreparedText(int Index, const TPreparedItem &Item) const {
    Q_UNUSED(Index);
    return FPages.Texts.mid(Item.TextStart, Item.TextLength);
  }
  // The memo a prepared item shows.
  const TMemoView *PreparedMemo(int Index) const { return FMemoTable[size_t(Index)]; }

  // Draws prepared page Index on Painter, whose device is one page of the paper.
  void DrawPage(QPainter &Painter, int Index) const;
  // Prepares and shows the preview in a modal form.
  void ShowReport();
  // Shows the prepared pages in a modal form.
  void ShowPreparedReport();
  // Prepares and prints on Printer (raises when no printer is installed), or on Device.
  void Print();
  void Print(QPrinter &Device);
  // Prepares and writes a PDF file (fonts embedded): written beside, renamed when whole.
  void ExportToPdf(const QString &FileName);
  // Prints the prepared pages on a printer set up for the page.
  void PrintPrepared(QPrinter &Device) const;

private:
  template <class F> void ForEachItem(int Index, F &&Body) const;
  friend class TReportBand;
  friend class TReportPreparation;
  void ApplyStyles();
  void CopyFrom(TReport &Source);

  std::vector<std::unique_ptr<TReportBand>> FBands;
  TReportStyles FStyles;
  QString FFileName;
  TPreparedPages FPages;
  std::vector<const TMemoView *> FMemoTable;
  std::vector<bool> FMemoNumbers; // beside FMemoTable: the memo shows one number
};
