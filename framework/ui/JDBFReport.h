#pragma once
// Table reports of any data set. TColumnList turns the visible fields of a data set into
// the columns of a report over a template: a header row, one row per record, an
// optional ordinal column ("L.p."), page and running sums, an optional grouping, page
// numbers and the signature in the page footer, the look taken from a style sheet. It
// answers the template's variables and keeps the running values of the summed columns.
// TSavedRepParams shows its settings and the page's as published properties;
// ShowReportSettings and EditStyleSet are the dialogs that change them.

#include "framework/core/JProps.h"
#include "framework/data/JDataSetShell.h"
#include "platform/gui/Font.h"
#include "platform/gui/PrinterOrientation.h"
#include "platform/report/Report.h"
#include "platform/rtl/Interface.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class IDBReport;
class TDataSet;
class TField;
class TjmfrxMemoView;

// The report's sections: their style names in the style sets and their display names.
constexpr int ReportSectionCount = 6;
QString SectionStyleName(int Index);
QString SectionDisplayName(int Index);
// The index of a section's style name (any case); ReportSectionCount when none.
int SectionIndexOf(const QString &StyleName);

enum class TRepFrameKind : uint8_t { rfkNone, rfkVertical, rfkHorizontal, rfkBoth, rfStyles };
QString RepFrameKindName(TRepFrameKind Kind);

// Data cells: no wrap and no stretch; wrapped to their own height; wrapped, the whole
// row as high as its highest cell.
enum class TWordWrapMemoType : uint8_t { wwmtNone, wwmtCell, wwmtRow };
QString WordWrapMemoTypeName(TWordWrapMemoType Kind);

enum TReportLine : uint8_t { rlVert = 1, rlHorz = 2 };

// The look of one section as the builder gives it to memos.
class TfrSectionParams {
public:
  TfrSectionParams();
  TFont Font;
  TColor Color = clWhite;
  uint8_t Frame_ = rlVert | rlHorz; // TReportLine bits
  int FrameWidth = 1;               // tenths of a pixel
  TRepFrameKind RepFrameKind = TRepFrameKind::rfkBoth;
  // The frame sides RepFrameKind gives (TFrameSide bits).
  uint8_t FrameSides() const;
  // Font, colour and frame onto Memo.
  void ApplyTo(TMemoView &Memo) const;
};

class TColumnInfo {
public:
  QString FieldName;
  QString DisplayLabel;
  double Left = 0, Width = 0;
  int RowHeight = 0;
  THAlign Alignment = THAlign::Left;
  bool Visible = true;
  bool Summed = false;
  QString AggFunction = QStringLiteral("SUM");
  QString DisplayFormat;
  bool IsDuration = false;
  // The column's values added up as they are (a long double holds every double and
  // every 64-bit integer; replaced: 64-bit ten-thousandths, each value rounded first).
  long double Total = 0, PageTotal = 0;
  TMemoView *HeaderMemo = nullptr, *DataMemo = nullptr, *PageSumMemo = nullptr, *RunningSumMemo = nullptr;
  TField *Field = nullptr;
  double Right() const { return Left + Width; }
};

// What the report's owner may offer to take part in a table report.
class IPresentRepClient;

// The text of the report's client-information line ("[PageClientInfo]").
class IReportSignature : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{7C0E3F5A-5B9D-4C59-9E0B-2A51D3B8E611}")
  virtual QString GetSignatureText() = 0;
};
// Nothing in the program assigns it.
extern std::shared_ptr<IReportSignature> ReportSignature;
// The report service (JDBReportModule).
extern std::shared_ptr<IDBReport> DBReport;

class TColumnList {
public:
  explicit TColumnList(QObject *Owner = nullptr);
  ~TColumnList();
  TColumnList(const TColumnList &) = delete;
  TColumnList &operator=(const TColumnList &) = delete;

  // ---- Settings
  QString Title;
  bool ShowLP = true;
  bool LocalLP = false;
  bool WordWrapTitle = false;
  TWordWrapMemoType WordWrapMemoType = TWordWrapMemoType::wwmtNone;
  bool SumAgg_Active = true;
  bool SumFolio_Active = true;
  bool Group_Active = false;
  bool Group_ShowFooter = true;
  bool Group_BreakPage = false;
  bool Group_ShowFieldInHeader = true;
  bool Group_ShowFieldLabelInHeader = true;
  QString Group_Expr;
  QString GroupSortFields; // ";"-joined
  bool FitLastColumn = true;
  bool PrintDateStamp = true;
  bool PrintPageNo = true;
  bool PrintNumericFieldAsSummary = true;
  QString StyleSetName = QStringLiteral("Standardowy Quistra");
  // Empty: the template built into the program.
  QString TemplateFile;

  // The group field; empty while the data set lacks it.
  QString Group_Field() const;
  // Kept when different; a field of the data set sorts the data set by it and the
  // group sort fields.
  void SetGroup_Field(const QString &Value);
  // The display labels of the data fields (no calculated or lookup ones) that are
  // numbers, texts or dates, each with its field, in field order.
  std::vector<std::pair<QString, TField *>> GroupFieldCandidates() const;

  // ---- Binding
  // Nil once the data set is destroyed.
  TDataSet *DataSet() const { return FDataSetGuard ? FDataSet : nullptr; }
  void SetDataSet(TDataSet *Value);
  TPersistentDataSetShell *Shell() const { return FShell; }
  void SetShell(TPersistentDataSetShell *Value);
  QObject *Owner() const { return FOwner; }
  void SetOwner(QObject *Value);
  TReport *Report() const { return FReport.get(); }
  TReportDataSet *ReportDataSet() const { return FReportDataSet.get(); }

  // ---- Styles
  TStyleSheet StyleSheet;
  TReportStyles Styles; // the current ones
  // The sheet from the style file; a missing or damaged file leaves it empty (with
  // the information box when the services are there).
  void LoadStyleSheet();
  // The set named StyleSetName (else the first) becomes the current styles; a set
  // named "Domyślny" then leaves the sheet.
  void ApplyStyleSet();
  TfrSectionParams HeaderParams, BodyParams, SummaryParams;

  // ---- Columns
  int Count() const { return int(FColumns.size()); }
  TColumnInfo &Column(int Index) const { return *FColumns[size_t(Index)]; }
  TColumnInfo *FindColumn(const QString &FieldName) const;
  void Clear();
  // One column per visible field of DataSet (nil: the current one), fitted to the page.
  void BuildColumns(TDataSet *Source = nullptr);
  // Fits the columns to the printable width (pixels): columns too wide together are
  // narrowed, the widest first, down to eight "0"s each; the columns that do not fit
  // even so are hidden and named by LeftOutColumns.
  void FitColumns(double PrintableWidth);
  // The display labels of the columns the page had no room for, in column order.
  QStringList LeftOutColumns() const;
  void BuildBands();
  void BindReport();
  void ResetReport();
  // The printable width of the report's page in pixels.
  double PrintableWidth() const;
  int ZeroWidth() const { return FZeroWidth; }
  int ZeroHeight() const { return FZeroHeight; }
  int64_t RecordCounter() const { return FRecordCounter; }

  // The report's value request.
  void GetValue(const QString &VarName, Variant &Value);

private:
  void PlaceColumns();
  void HookReport();
  void RunningFirst();
  void RunningNext();
  void AddRunning();
  void MemoFormatted(TjmfrxMemoView *Memo, const Variant &Value, QString &Text, const TDisplayFormat &Format);
  TjmfrxMemoView *AddMemo(TReportBand *Band, const QString &Name);
  void BuildPageFooterTexts(double W);
  IPresentRepClient *Client() const;

  std::vector<std::unique_ptr<TColumnInfo>> FColumns;
  TDataSet *FDataSet = nullptr;
  QPointer<QObject> FDataSetGuard;
  QPointer<TPersistentDataSetShell> FShell;
  QPointer<QObject> FOwner;
  std::unique_ptr<TReport> FReport;
  std::unique_ptr<TReportDataSet> FReportDataSet;
  QString FLoadedTemplate;
  bool FTemplateLoaded = false;
  QString FGroupField;
  int FZeroWidth = 0, FZeroHeight = 0;
  int64_t FRecordCounter = 0;
};

// The style file's full name: "DBReportStyles.XML" in the program's folder, completed
// when the unit starts.
extern QString ReportStylesFileName;
// The template the program ships ("DBReport_.fr3"), as text.
QString BuiltInReportTemplate();

// The settings of a column list and of a report page as published properties.
class TSavedRepParams : public TStoredComponent {
  Q_OBJECT
  Q_PROPERTY(QString Title READ GetTitle WRITE SetTitle)
  Q_PROPERTY(bool WordWrapTitle READ GetWordWrapTitle WRITE SetWordWrapTitle)
  Q_PROPERTY(int WordWrapMemoType READ GetWordWrapMemoType WRITE SetWordWrapMemoType)
  Q_PROPERTY(bool ShowLP READ GetShowLP WRITE SetShowLP)
  Q_PROPERTY(bool LocalLP READ GetLocalLP WRITE SetLocalLP)
  Q_PROPERTY(bool SumAgg_Active READ GetSumAgg_Active WRITE SetSumAgg_Active)
  Q_PROPERTY(bool SumFolio_Active READ GetSumFolio_Active WRITE SetSumFolio_Active)
  Q_PROPERTY(bool Group_Active READ GetGroup_Active WRITE SetGroup_Active)
  Q_PROPERTY(bool Group_ShowFooter READ GetGroup_ShowFooter WRITE SetGroup_ShowFooter)
  Q_PROPERTY(bool Group_BreakPage READ GetGroup_BreakPage WRITE SetGroup_BreakPage)
  Q_PROPERTY(QString Group_Field READ GetGroup_Field WRITE SetGroup_Field)
  Q_PROPERTY(bool Group_ShowFieldInHeader READ GetGroup_ShowFieldInHeader WRITE SetGroup_ShowFieldInHeader)
  Q_PROPERTY(bool Group_ShowFieldLabelInHeader READ GetGroup_ShowFieldLabelInHeader WRITE
                 SetGroup_ShowFieldLabelInHeader)
  Q_PROPERTY(QString Group_Expr READ GetGroup_Expr WRITE SetGroup_Expr)
  Q_PROPERTY(bool FitLastColumn READ GetFitLastColumn WRITE SetFitLastColumn)
  Q_PROPERTY(bool PrintDateStamp READ GetPrintDateStamp WRITE SetPrintDateStamp)
  Q_PROPERTY(bool PrintPageNo READ GetPrintPageNo WRITE SetPrintPageNo)
  Q_PROPERTY(bool PrintNumericFieldAsSummary READ GetPrintNumericFieldAsSummary WRITE SetPrintNumericFieldAsSummary)
  Q_PROPERTY(PrinterEnums::TPrinterOrientation Orientation READ GetOrientation WRITE SetOrientation)
  Q_PROPERTY(double PaperWidth READ GetPaperWidth WRITE SetPaperWidth)
  Q_PROPERTY(double PaperHeight READ GetPaperHeight WRITE SetPaperHeight)
  Q_PROPERTY(int PaperSize READ GetPaperSize WRITE SetPaperSize)
  Q_PROPERTY(double LeftMargin READ GetLeftMargin WRITE SetLeftMargin)
  Q_PROPERTY(double RightMargin READ GetRightMargin WRITE SetRightMargin)
  Q_PROPERTY(double TopMargin READ GetTopMargin WRITE SetTopMargin)
  Q_PROPERTY(double BottomMargin READ GetBottomMargin WRITE SetBottomMargin)

public:
  Q_INVOKABLE explicit TSavedRepParams(TComponent *AOwner = nullptr);
  // The column list and page the properties read and write (not owned).
  TColumnList *ColumnList = nullptr;
  TReportPage *Page = nullptr;

  int GetStoredKind() override { return 12; }
  // The component as object text, and back (its header line names this component).
  QString GetCustomText() override;
  void SetCustomText(const QString &Text) override;

#define KELMO_SAVED_PARAM(Type, Name)                                                                              \
  Type Get##Name() const;                                                                                          \
  void Set##Name(Type Value);
  KELMO_SAVED_PARAM(QString, Title)
  KELMO_SAVED_PARAM(bool, WordWrapTitle)
  KELMO_SAVED_PARAM(int, WordWrapMemoType)
  KELMO_SAVED_PARAM(bool, ShowLP)
  KELMO_SAVED_PARAM(bool, LocalLP)
  KELMO_SAVED_PARAM(bool, SumAgg_Active)
  KELMO_SAVED_PARAM(bool, SumFolio_Active)
  KELMO_SAVED_PARAM(bool, Group_Active)
  KELMO_SAVED_PARAM(bool, Group_ShowFooter)
  KELMO_SAVED_PARAM(bool, Group_BreakPage)
  KELMO_SAVED_PARAM(QString, Group_Field)
  KELMO_SAVED_PARAM(bool, Group_ShowFieldInHeader)
  KELMO_SAVED_PARAM(bool, Group_ShowFieldLabelInHeader)
  KELMO_SAVED_PARAM(QString, Group_Expr)
  KELMO_SAVED_PARAM(bool, FitLastColumn)
  KELMO_SAVED_PARAM(bool, PrintDateStamp)
  KELMO_SAVED_PARAM(bool, PrintPageNo)
  KELMO_SAVED_PARAM(bool, PrintNumericFieldAsSummary)
  KELMO_SAVED_PARAM(TPrinterOrientation, Orientation)
  KELMO_SAVED_PARAM(double, PaperWidth)
  KELMO_SAVED_PARAM(double, PaperHeight)
  KELMO_SAVED_PARAM(int, PaperSize)
  KELMO_SAVED_PARAM(double, LeftMargin)
  KELMO_SAVED_PARAM(double, RightMargin)
  KELMO_SAVED_PARAM(double, TopMargin)
  KELMO_SAVED_PARAM(double, BottomMargin)
#undef KELMO_SAVED_PARAM
};

// The settings dialog on Page and ColumnList; True on OK (the values written back).
bool ShowReportSettings(TReportPage &Page, TColumnList &ColumnList, const QString &ReportName);
// The section style dialog on a copy of Styles; on OK the copy is assigned back.
bool EditStyleSet(TReportStyles &Styles);

// The start-up work of the unit: the style file's name completed, the globals cleared.
void DBFReportInitialization();
void DBFReportFinalization();
