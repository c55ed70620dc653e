// The exporter component: settings, the run from the range to the last page, and the
// three ways out.

#include "cube/export/xhExport.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/Rounding.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The document the framing header of an "HTML Format" block delimits, for receivers of text/html.
QList<TClipboardOffer> FramedHtmlDocument(const QByteArray &Block) {
  // In multiline mode "$" matches before the line feed only, so the optional "\r" lets header
  // lines that end with CR LF match.
  static const QRegularExpression Start(QStringLiteral("^StartHTML:(\\d+)\\r?$"), QRegularExpression::MultilineOption);
  static const QRegularExpression End(QStringLiteral("^EndHTML:(\\d+)\\r?$"), QRegularExpression::MultilineOption);
  // Latin-1 gives one character per byte, so decoding the start of the block cannot fail, whatever
  // text follows the header.
  const QString Header = QString::fromLatin1(Block.left(200));
  const auto S = Start.match(Header), E = End.match(Header);
  if (!S.hasMatch() || !E.hasMatch())
    return {};
  // A number too large for 64 bits converts to 0, so the range check below still sees a defined
  // value.
  const qint64 From = S.captured(1).toLongLong(), To = E.captured(1).toLongLong();
  // The offsets come from the text of the block, so they are checked before they cut it. To is
  // exclusive and may equal the size: From 105 and To 305 give 200 bytes.
  if (From < 0 || To < From || To > Block.size())
    return {};
  return {{QStringLiteral("text/html"), Block.mid(From, To - From)}};
}

} // namespace

const TClipboardFormat CF_RTF = RegisterClipboardFormat(QStringLiteral("Rich Text Format"), QStringLiteral("text/rtf"));
const TClipboardFormat CF_HTML = RegisterClipboardFormat(
    QStringLiteral("HTML Format"), QStringLiteral("application/x-kelmo-html-format"), FramedHtmlDocument);
const TClipboardFormat CF_XMLSPREADSHEET =
    RegisterClipboardFormat(QStringLiteral("XML Spreadsheet"), QStringLiteral("application/x-kelmo-xml-spreadsheet"));
const TClipboardFormat CF_CSV = RegisterClipboardFormat(QStringLiteral("CSV"), QStringLiteral("text/csv"));

TExportCellEventArgs::TExportCellEventArgs() : Font(new TFont) {}

TExportCellEventArgs::~TExportCellEventArgs() { delete Font; }

void TExportCellEventArgs::Reset() {
  TGridCellArgs::Reset();
  ColSpan = 0;
  RowSpan = 0;
  Borders = 0;
  Margin = 0;
  Visible = true;
  Color = clWhite;
  Alignment = taLeftJustify;
  Format.resize(0);
  IsText = false;
}

// The page, header, footer and options objects are created once here; their setters copy into
// them, so the pointers handed out by the getters stay the same.
TVorantisGridExport::TVorantisGridExport(TComponent *AOwner)
    : TComponent(AOwner), FPage(new TxhPage(this)), FGridHeader(new TxhColontitle(this)),
      FGridFooter(new TxhColontitle(this)), FExportOptions(new TExportOptions(this)) {}

TVorantisGridExport::~TVorantisGridExport() = default;

// Reading the source through Grid() gives null when its grid's object is already destroyed, so a
// dead link is not copied. A source of another class goes to the base.
void TVorantisGridExport::Assign(TPersistent *Source) {
  const auto *S = qobject_cast<TVorantisGridExport *>(Source);
  if (!S) {
    TComponent::Assign(Source);
    return;
  }
  SetGrid(S->Grid());
  FStartDataCol = S->FStartDataCol;
  FStartDataRow = S->FStartDataRow;
  FFinishDataCol = S->FFinishDataCol;
  FFinishDataRow = S->FFinishDataRow;
  FExportOptions->Assign(S->FExportOptions);
  FGridHeader->Assign(S->FGridHeader);
  FGridFooter->Assign(S->FGridFooter);
  FPage->Assign(S->FPage);
}

void TVorantisGridExport::SetPage(TxhPage *Value) {
  if (Value)
    FPage->Assign(Value);
}

void TVorantisGridExport::SetGridHeader(TxhColontitle *Value) {
  if (Value)
    FGridHeader->Assign(Value);
}

void TVorantisGridExport::SetGridFooter(TxhColontitle *Value) {
  if (Value)
    FGridFooter->Assign(Value);
}

void TVorantisGridExport::SetExportOptions(TExportOptions *Value) {
  if (Value)
    FExportOptions->Assign(Value);
}

// The interface pointer cannot tell when the grid dies, so a QPointer to its object is kept beside
// it and Grid() tests that. A grid that gives no object is refused, since its lifetime could not
// be followed.
void TVorantisGridExport::SetGrid(IExportGrid *Value) {
  FGrid = Value;
  FGridObject = Value ? Value->GridObject() : nullptr;
  if (Value && !FGridObject)
    FGrid = nullptr;
}

void TVorantisGridExport::SetUnits(TMeasureUnits Value) {
  if (Value == FUnits)
    return;
  // Converts from the current unit: 25 mm into inches is 0.984, times 100 rounds to 98, stored as
  // 0.98.
  const auto Convert = [&](double X) { return RoundHalfEven(ConvertUnits(Value, X) * 100) / 100; };
  FGridHeader->FMargin = Convert(FGridHeader->FMargin);
  FGridFooter->FMargin = Convert(FGridFooter->FMargin);
  double W = 0, H = 0;
  // A known paper is taken from its millimetre size again, so rounding does not build up over
  // repeated changes: 297 mm is stored as 11.69 inches, which would convert back to 296.93. A user
  // size, or a code the table lacks, converts the stored numbers.
  if (FPage->FPaperCode != TxhPrinterInfo::UserPaper && FPage->FPrinterInfo.PaperSize(FPage->FPaperCode, W, H)) {
    FPage->FWidth = RoundHalfEven(MMToUnits(Value, W) * 100) / 100;
    FPage->FHeight = RoundHalfEven(MMToUnits(Value, H) * 100) / 100;
  } else {
    FPage->FWidth = Convert(FPage->FWidth);
    FPage->FHeight = Convert(FPage->FHeight);
  }
  for (double &M : FPage->FMargins->FMargins)
    M = Convert(M);
  FPage->FHeader->FMargin = Convert(FPage->FHeader->FMargin);
  FPage->FFooter->FMargin = Convert(FPage->FFooter->FMargin);
  // Set last, because every Convert above reads FUnits as the unit to convert from.
  FUnits = Value;
}

// Waits until loading is done, because the conversion to millimetres needs the final Units as well
// as both sizes.
void TVorantisGridExport::Loaded() {
  TComponent::Loaded();
  if (FPage->Width() > 0 && FPage->Height() > 0)
    FPage->SetPaperBySize(UnitsToMM(FPage->Width()), UnitsToMM(FPage->Height()));
}

bool TVorantisGridExport::IsAutoSizeStored() const { return FAutoSize != FDefaultAutoSize; }

QString TVorantisGridExport::GetFileExtension() const { return FFileExtension; }

TClipboardFormat TVorantisGridExport::GetClipboardFormat() const { return FClipboardFormat; }

bool TVorantisGridExport::UsesCharacterSet() const { return false; }

// Afterwards ExportStructure() is null and FixedCols() and FixedRows() return 0, while the range
// fields keep the values of the last run.
void TVorantisGridExport::ReleaseRun() {
  FSizesReady = false;
  FColWidths.reset();
  FRowHeights.reset();
  FColPageBreaks.reset();
  FRowPageBreaks.reset();
  FCovered.clear();
  FExportStructure.reset();
}

void TVorantisGridExport::Export() {
  IExportGrid *G = Grid();
  if (!G)
    return;
  // The structure and the arrays of the run go whatever happens.
  struct TRunGuard {
    TVorantisGridExport *Self;
    ~TRunGuard() { Self->ReleaseRun(); }
  } Guard{this};
  FExportStructure = G->GetExportStructure();
  if (!FExportStructure)
    return;
  const TGridExportStructure &S = *FExportStructure;
  switch (FExportOptions->ExportArea()) {
  case eaCustom:
    FFirstCol = FStartDataCol;
    FFirstRow = FStartDataRow;
    FLastCol = FFinishDataCol;
    FLastRow = FFinishDataRow;
    break;
  case eaSelectedRange: {
    const TGridRect R = G->Selection();
    FFirstCol = R.Left;
    FFirstRow = R.Top;
    FLastCol = R.Right;
    FLastRow = R.Bottom;
    break;
  }
  case eaEntireGrid:
    FFirstCol = S.FixedCols();
    FFirstRow = S.FixedRows();
    FLastCol = S.ColCount() - 1;
    FLastRow = S.RowCount() - 1;
    break;
  }
  // The first cell is moved past the fixed columns and rows before the last is checked against it.
  FFirstCol = std::max(FFirstCol, S.FixedCols());
  FFirstRow = std::max(FFirstRow, S.FixedRows());
  // With 5 columns, 1 of them fixed, and a custom range left at 0 to 0, the first becomes 1; the
  // last, 0, lies before it and becomes 4, so all data columns are exported.
  if (FLastCol < FFirstCol || FLastCol >= S.ColCount())
    FLastCol = S.ColCount() - 1;
  if (FLastRow < FFirstRow || FLastRow >= S.RowCount())
    FLastRow = S.RowCount() - 1;
  // Tested before BeginExport, so an empty range raises no events and starts no output.
  if (ExportedColCount() <= 0 || ExportedRowCount() <= 0)
    return;
  // Handlers run between BeginExport and EndExport, with the structure still alive. An exception
  // skips the remaining steps, EndExport included, and only the guard cleans up.
  BeginExport();
  if (OnBeforeExportData)
    OnBeforeExportData(this);
  ExportPages();
  if (OnAfterExportData)
    OnAfterExportData(this);
  EndExport();
}

void TVorantisGridExport::ExportToStream(TStream *S) {
  FStream = S;
  Export();
}

void TVorantisGridExport::ExportToFile(const QString &AFileName) {
  FFileName = AFileName;
  TReplacingFileStream File(AFileName);
  // Declared after File, so it is destroyed first and FStream is cleared before the local stream
  // it points to goes away.
  struct TStreamGuard {
    TVorantisGridExport *Self;
    ~TStreamGuard() { Self->FStream = nullptr; }
  } Guard{this};
  ExportToStream(&File);
  // Reached only when no exception left the export; without it the old file stays.
  File.Commit();
}

void TVorantisGridExport::ExportToClipboard() {
  TMemoryStream Data;
  {
    struct TClipboardGuard {
      TVorantisGridExport *Self;
      ~TClipboardGuard() {
        Self->FIsClipboardExport = false;
        Self->FStream = nullptr;
      }
    } Guard{this};
    // Set before the run so that a writer can ask IsClipboardExport() while it produces its
    // output.
    FIsClipboardExport = true;
    ExportToStream(&Data);
  }
  // Stands outside the guard's block, so the exporter's state is already reset here. An export
  // that throws never gets this far and leaves the clipboard's contents alone.
  SetClipboardData(GetClipboardFormat(), Data.ToBytes());
}

IExportGrid::~IExportGrid() = default;
