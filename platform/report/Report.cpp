/*
 * Keeps a report as a tree, the report owning its bands and each band its memos, with the named
 * styles, page measures and printer lookups around it. Pointers back from memo to band to report
 * let SetStyle find the report's styles and DeleteMemo drop the prepared pages. Those pages reach
 * memos through a table of plain pointers, so code that frees memos has to empty both, as
 * DeleteMemo and Clear do. Names of styles, bands and memos match in any case, the first match
 * winning. TReportPrinter stores only a name and looks the printer up on each call.
 */
#include "platform/report/Report.h"

#include "platform/gui/PaperTable.h"
#include "platform/rtl/Exception.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <utility>

namespace {

bool SameName(const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

} // namespace

// --- styles

TReportStyle::TReportStyle() = default;

// Copying and comparing are written by hand: a new field of the style belongs here, in operator=
// and in operator==.
TReportStyle::TReportStyle(const TReportStyle &Other)
    : Name(Other.Name), Color(Other.Color), Frame(Other.Frame) {
  Font.Assign(Other.Font);
}

TReportStyle &TReportStyle::operator=(const TReportStyle &Other) {
  Name = Other.Name;
  Font.Assign(Other.Font);
  Color = Other.Color;
  Frame = Other.Frame;
  return *this;
}

bool TReportStyle::operator==(const TReportStyle &Other) const {
  return Name == Other.Name && Font.SameAs(Other.Font) && Color == Other.Color && Frame == Other.Frame;
}

// The pointer leads into Items and is lost when the vector grows, for example through Add.
TReportStyle *TReportStyles::Find(const QString &StyleName) {
  for (TReportStyle &S : Items)
    if (SameName(S.Name, StyleName))
      return &S;
  return nullptr;
}

const TReportStyle *TReportStyles::Find(const QString &StyleName) const {
  return const_cast<TReportStyles *>(this)->Find(StyleName);
}

// Names are not checked: after adding a duplicate, Find still returns the earlier style.
TReportStyle &TReportStyles::Add(const QString &StyleName) {
  TReportStyle &S = Items.emplace_back();
  S.Name = StyleName;
  return S;
}

int TStyleSheet::IndexOf(const QString &SetName) const {
  for (size_t I = 0; I < Sets.size(); ++I)
    if (SameName(Sets[I].Name, SetName))
      return int(I);
  return -1;
}

TReportStyles *TStyleSheet::Find(const QString &SetName) {
  const int I = IndexOf(SetName);
  return I < 0 ? nullptr : &Sets[size_t(I)];
}

// An index out of range does nothing, so the -1 of IndexOf can be passed straight in.
void TStyleSheet::Delete(int Index) {
  if (Index >= 0 && size_t(Index) < Sets.size())
    Sets.erase(Sets.begin() + Index);
}

// --- objects

TReportObject::~TReportObject() = default;

TMemoView::TMemoView() = default;
TMemoView::~TMemoView() = default;

// The name is kept even when no band, report or style is found for it; the look then stays as it
// is until SetStyles brings a style of that name.
void TMemoView::SetStyle(const QString &Value) {
  FStyle = Value;
  if (FBand && FBand->Report())
    if (const TReportStyle *S = FBand->Report()->Styles().Find(Value))
      ApplyStyle(*S);
}

void TMemoView::ApplyStyle(const TReportStyle &S) {
  Font.Assign(S.Font);
  Color = S.Color;
  Frame = S.Frame;
}

void TMemoView::ValueFormatted(const Variant &, QString &, const TDisplayFormat &) {}

TReportBand::~TReportBand() = default;

// Memos live on the heap, so the returned pointer stays good while FMemos grows.
TMemoView *TReportBand::AddMemo(std::unique_ptr<TMemoView> Memo) {
  Memo->FBand = this;
  FMemos.push_back(std::move(Memo));
  return FMemos.back().get();
}

TMemoView *TReportBand::AddMemo(const QString &MemoName) {
  auto M = std::make_unique<TMemoView>();
  M->Name = MemoName;
  return AddMemo(std::move(M));
}

TMemoView *TReportBand::FindMemo(const QString &MemoName) const {
  for (const auto &M : FMemos)
    if (SameName(M->Name, MemoName))
      return M.get();
  return nullptr;
}

// Memos are compared by address: one that is not in this band is left alone, and the prepared
// pages stay.
void TReportBand::DeleteMemo(TMemoView *Memo) {
  for (auto It = FMemos.begin(); It != FMemos.end(); ++It)
    if (It->get() == Memo) {
      // Prepared pages point at their memos: they go with it.
      if (FReport) {
        FReport->FPages.Reset();
        FReport->FMemoTable.clear();
      }
      FMemos.erase(It);
      return;
    }
}

// --- page

void TReportPage::SetOrientation(TPrinterOrientation Value) {
  // Sizes turn only on a real change: 210 x 297 becomes 297 x 210 in landscape, and asking for
  // landscape again leaves it so.
  if (Value != Orientation)
    std::swap(PaperWidth, PaperHeight);
  Orientation = Value;
}

// Millimetres to pixels at 96 per inch: (210 - 10 - 10) * 96 / 25.4 is about 718.
double TReportPage::PrintableWidth() const { return (PaperWidth - LeftMargin - RightMargin) * 96 / 25.4; }

double TReportPage::PrintableHeight() const { return (PaperHeight - TopMargin - BottomMargin) * 96 / 25.4; }

// --- printer

namespace {

QPrinterInfo PrinterInfoOf(const QString &Name) {
  return Name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(Name);
}

const QString UserPaperName = QStringLiteral("Rozmiar użytkownika");

} // namespace

bool TReportPrinter::Available() const { return !PrinterInfoOf(PrinterName).isNull(); }

// A named printer that is not installed still gives its name.
QString TReportPrinter::Name() const {
  const QPrinterInfo I = PrinterInfoOf(PrinterName);
  return I.isNull() ? PrinterName : I.printerName();
}

QString TReportPrinter::Port() const { return PrinterInfoOf(PrinterName).location(); }

std::vector<TReportPrinter::TPaper> TReportPrinter::Papers() const {
  std::vector<TPaper> List{{TPaperTable::UserPaper, UserPaperName, 0, 0}};
  const QPrinterInfo I = PrinterInfoOf(PrinterName);
  const TPaperTable Table;
  if (!I.isNull())
    for (const QPageSize &S : I.supportedPageSizes()) {
      const QSizeF Mm = S.size(QPageSize::Millimeter);
      const int Code = Table.FindPaper(Mm.width(), Mm.height());
      // Sizes the paper table does not know are left out, so the user's own size is listed once.
      if (Code != TPaperTable::UserPaper)
        List.push_back({Code, S.name(), Mm.width(), Mm.height()});
    }
  // Only the user's own size is in the list: there is no printer, or none of its sizes is known.
  // The table counts in tenths of a millimetre, so 2100 gives 210.
  if (List.size() == 1)
    for (int K = 0; K < TPaperTable::PaperCount(); ++K) {
      const TPaperInfo &P = TPaperTable::Paper(K);
      List.push_back({P.Code, QString::fromLatin1(P.Name), P.Width / 10.0, P.Height / 10.0});
    }
  return List;
}

int TReportPrinter::PaperCode(const QString &PaperName) const {
  for (const TPaper &P : Papers())
    if (P.Name == PaperName)
      return P.Code;
  return TPaperTable::UserPaper;
}

void TReportPrinter::PaperSizeOf(int Code, TPrinterOrientation Orientation, double &Width, double &Height) const {
  double W = 0, H = 0;
  // For the user's own size or an unknown code, Width and Height keep the caller's values.
  if (Code == TPaperTable::UserPaper || !TPaperTable().PaperSize(Code, W, H))
    return;
  // Swaps when the sizes stand the other way: 210 x 297 is turned for landscape and kept for
  // portrait.
  if ((Orientation == poLandscape) != (W > H))
    std::swap(W, H);
  Width = W;
  Height = H;
}

void TReportPrinter::SetUp(QPrinter &Printer) const {
  const QPrinterInfo I = PrinterInfoOf(PrinterName);
  if (I.isNull())
    throw Exception(PrinterName.isEmpty()
                        ? QStringLiteral("No printer is installed: the report cannot be printed")
                        : QStringLiteral("The printer \"%1\" is not installed: the report cannot be printed").arg(PrinterName));
  Printer.setPrinterName(I.printerName());
}

// --- report

TReport::TReport() = default;
TReport::~TReport() = default;

TReportBand *TReport::AddBand(TBandKind Kind, const QString &BandName) {
  auto B = std::make_unique<TReportBand>(Kind, BandName);
  B->FReport = this;
  FBands.push_back(std::move(B));
  return FBands.back().get();
}

TReportBand *TReport::FindBand(const QString &BandName) const {
  for (const auto &B : FBands)
    if (SameName(B->Name, BandName))
      return B.get();
  return nullptr;
}

TMemoView *TReport::FindMemo(const QString &MemoName) const {
  for (const auto &B : FBands)
    if (TMemoView *M = B->FindMemo(MemoName))
      return M;
  return nullptr;
}

// Takes the lowest free number, so gaps are filled: with Memo1 and Memo3 in use it gives Memo2.
// Bands and memos share the numbering. Nothing is reserved until an object takes the name.
QString TReport::UniqueName(const QString &Prefix) const {
  for (int N = 1;; ++N) {
    const QString Candidate = Prefix + QString::number(N);
    if (!FindBand(Candidate) && !FindMemo(Candidate))
      return Candidate;
  }
}

void TReport::SetStyles(const TReportStyles &Value) {
  FStyles = Value;
  ApplyStyles();
}

void TReport::ApplyStyles() {
  for (const auto &B : FBands)
    for (const auto &M : B->FMemos)
      if (const TReportStyle *S = FStyles.Find(M->Style()); S && !M->Style().isEmpty())
        M->ApplyStyle(*S);
}

// Printer, DataSets and the event handlers stay as they are.
void TReport::Clear() {
  Name.clear();
  VersionMajor = 1;
  VersionMinor = VersionRelease = VersionBuild = 0;
  DoublePass = false;
  Page = TReportPage();
  FBands.clear();
  FStyles = TReportStyles();
  FFileName.clear();
  FPages = TPreparedPages();
  FMemoTable.clear();
}

// Bands and styles are moved, not copied, so Source gives them up. The file name, printer, data
// sets and event handlers of this report stay.
void TReport::CopyFrom(TReport &Source) {
  Name = Source.Name;
  VersionMajor = Source.VersionMajor;
  VersionMinor = Source.VersionMinor;
  VersionRelease = Source.VersionRelease;
  VersionBuild = Source.VersionBuild;
  DoublePass = Source.DoublePass;
  Page = Source.Page;
  FBands = std::move(Source.FBands);
  // The bands still point at Source; their memos need no change, as the band objects themselves
  // have not moved.
  for (const auto &B : FBands)
    B->FReport = this;
  FStyles = std::move(Source.FStyles);
  FPages = TPreparedPages();
  FMemoTable.clear();
}
