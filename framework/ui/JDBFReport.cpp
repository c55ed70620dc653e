/*
 * Turns a dataset into a printed table: visible fields become columns fitted to the page, the
 * columns become memos in the bands of a report template, and totals are kept while the engine
 * prints. TColumnList owns the report and its dataset adapter and ties them together. The usual
 * path is a dataset or shell being set, ResetReport loading the template, BuildColumns measuring
 * and fitting, then BuildBands, which copies the column positions into memos and so has to come
 * last. During printing the engine calls back into the list: the running methods update the column
 * totals and record counter, and GetValue answers the template's variables from them. An owner
 * that implements IPresentRepClient can observe or override values on the way.
 */
#include "framework/ui/JDBFReport.h"

#include "framework/core/JClasses.h"
#include "framework/core/JIntf.h"
#include "framework/core/JmTimeText.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/ui/JReportFiles.h"
#include "framework/ui/JfrxClass.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Exception.h"

#include <QDate>
#include <QFile>
#include <cmath>
#include <limits>

std::shared_ptr<IReportSignature> ReportSignature;
std::shared_ptr<IDBReport> DBReport;
// Relative until DBFReportInitialization puts the program folder in front of it. TColumnList's
// constructor reads the sheet through this name, so initialization has to run before a list is
// made.
QString ReportStylesFileName = QStringLiteral("DBReportStyles.XML");

namespace {

// Both tables are read with the same section index, so an entry keeps the same position in each.
const char16_t *const SectionStyles[ReportSectionCount] = {u"Title",   u"TitleInfo", u"Header",
                                                           u"Body",    u"Summary",   u"PageFooter"};
const char16_t *const SectionNames[ReportSectionCount] = {u"Tytuł raportu", u"Nagłowek inf. w tytule",
                                                          u"Nagłówek tabeli", u"Dane raportu",
                                                          u"Podsumowanie",    u"Stopka strony"};

// The ordinal column's width, and the characters ("0") a column is narrowed to at most.
constexpr double LPWidth = 34;
constexpr int MinColumnCharacters = 8;

// 96 pixels to the inch of 2.54 cm: 3.5 cm gives about 132.3 pixels, 0.38 cm about 14.4.
double CmToPixels(double Cm) { return Cm * 96 / 2.54; }

TReportStyle MakeStyle(const QString &Name, TColor Color, bool Bold, double LineWidth) {
  TReportStyle S;
  S.Name = Name;
  S.Font.SetName(QStringLiteral("Sylfaen"));
  S.Font.SetSize(7);
  if (Bold)
    S.Font.SetStyle(fsBold);
  S.Color = Color;
  S.Frame.Sides = ftAll;
  S.Frame.Width = LineWidth;
  return S;
}

// A running total as its column shows it; one beyond the numbers shown is the overflow mark.
QString TotalText(const TColumnInfo &C, long double Total) {
  // Finiteness is tested after narrowing to double, because a long double sum can be finite itself
  // and still lie beyond what a double holds.
  const double Value = double(Total);
  return std::isfinite(Value) ? FormatFloat(C.DisplayFormat, Value) : ReportOverflowMark;
}

// Looks at the start of the expression alone: "count(ID)" gives COUNT, while a text that opens
// with anything other than one of the five names and a bracket gives SUM.
QString AggregateOf(const QString &Expression) {
  const QString E = Expression.trimmed().toUpper();
  for (const char *F : {"SUM", "MIN", "MAX", "COUNT", "AVG"})
    if (E.startsWith(QLatin1String(F) + QLatin1Char('(')))
      return QLatin1String(F);
  return QStringLiteral("SUM");
}

} // namespace

QString SectionStyleName(int Index) {
  return Index >= 0 && Index < ReportSectionCount ? QString::fromUtf16(SectionStyles[Index]) : QString();
}

QString SectionDisplayName(int Index) {
  return Index >= 0 && Index < ReportSectionCount ? QString::fromUtf16(SectionNames[Index]) : QString();
}

// ReportSectionCount means "not found"; passed on to SectionStyleName or SectionDisplayName it
// gives an empty string rather than a read past the table.
int SectionIndexOf(const QString &StyleName) {
  for (int I = 0; I < ReportSectionCount; ++I)
    if (StyleName.compare(QString::fromUtf16(SectionStyles[I]), Qt::CaseInsensitive) == 0)
      return I;
  return ReportSectionCount;
}

// The enum's value is the index and is not range-checked, so the texts have to keep the enum's
// order, and a new kind needs its text here.
QString RepFrameKindName(TRepFrameKind Kind) {
  static const char16_t *const Names[] = {u"brak", u"linie pionowe", u"linie poziome", u"linie pionowe i poziome",
                                          u"w zależności od stylu"};
  return QString::fromUtf16(Names[int(Kind)]);
}

// Indexed by the enum's value in the same way as RepFrameKindName: order and number of texts must
// match the enum.
QString WordWrapMemoTypeName(TWordWrapMemoType Kind) {
  static const char16_t *const Names[] = {u"nie zawijaj", u"tylko pojedyncze celki", u"całą linię (wiersz)"};
  return QString::fromUtf16(Names[int(Kind)]);
}

TfrSectionParams::TfrSectionParams() {
  Font.SetName(QStringLiteral("Sylfaen"));
  Font.SetSize(7);
}

// Kinds without a case of their own give no sides at all.
uint8_t TfrSectionParams::FrameSides() const {
  switch (RepFrameKind) {
  case TRepFrameKind::rfkBoth:
    return ftAll;
  case TRepFrameKind::rfkHorizontal:
    return ftTop | ftBottom;
  case TRepFrameKind::rfkVertical:
    return ftLeft | ftRight;
  default:
    return 0;
  }
}

// FrameWidth is held in tenths: 2 becomes a line of 0.2, 10 a line of 1. The memo's previous font,
// colour and frame sides are overwritten, so changes peculiar to one memo have to come after this
// call.
void TfrSectionParams::ApplyTo(TMemoView &Memo) const {
  Memo.Font.Assign(Font);
  Memo.Color = Color;
  Memo.Frame.Sides = FrameSides();
  Memo.Frame.Width = FrameWidth / 10.0;
}

// ---- TColumnList -------------------------------------------------------------------------

TColumnList::TColumnList(QObject *Owner) : FOwner(Owner) {
  // These styles have to be in place before LoadStyleSheet runs, since they are what the report
  // uses when the sheet is missing or cannot be read.
  Styles.Items = {MakeStyle(QStringLiteral("Header"), 0xFFFF9D, true, 0.2), MakeStyle(QStringLiteral("Body"), clWhite, false, 0.2),
                  MakeStyle(QStringLiteral("Summary"), clWhite, true, 1),
                  MakeStyle(QStringLiteral("PageFooter"), clWhite, false, 0.2)};
  HeaderParams.Font.SetStyle(fsBold);
  HeaderParams.Color = 0xFFFF9D;
  SummaryParams.Font.SetStyle(fsBold);
  LoadStyleSheet();
}

TColumnList::~TColumnList() = default;

// A missing file and a failed load end the same way: the styles in force stay and the user is
// told, with the load error added in the second case. An Exception does not leave this method,
// which matters because the constructor calls it.
void TColumnList::LoadStyleSheet() {
  QString Reason;
  if (QFile::exists(ReportStylesFileName)) {
    try {
      StyleSheet.LoadFromFile(ReportStylesFileName);
      ApplyStyleSet();
      return;
    } catch (const Exception &E) {
      Reason = E.Message();
    }
  }
  // Drops sets a failed load may have left half read, as well as those of an earlier load, so that
  // a later ApplyStyleSet finds nothing and leaves Styles alone.
  StyleSheet.Sets.clear();
  if (GuiSupport) {
    QString Text = QStringLiteral("Brak pliku: ") + ReportStylesFileName;
    if (!Reason.isEmpty())
      Text += QStringLiteral("\n") + Reason;
    GuiSupport->ShowInfoHelp(Text, ReportStylesFileName);
  }
}

// An unknown StyleSetName gives index -1, which is raised to 0, the sheet's first set. The chosen
// set is copied into Styles before "Domyślny" is deleted from the sheet: the index is still right
// at that point, and the deletion does not touch the copy.
void TColumnList::ApplyStyleSet() {
  if (StyleSheet.Sets.empty())
    return; // the styles in force stay
  const int Index = StyleSheet.IndexOf(StyleSetName);
  Styles = StyleSheet.Sets[size_t(std::max(Index, 0))];
  const int Default = StyleSheet.IndexOf(QStringLiteral("Domyślny"));
  if (Default >= 0)
    StyleSheet.Delete(Default);
}

// The stored name counts only while the current dataset has such a field. After a change of
// dataset a stale name reads as empty, and BuildBands then falls back to Group_Expr or to no
// grouping.
QString TColumnList::Group_Field() const {
  return DataSet() && DataSet()->FindField(FGroupField) ? FGroupField : QString();
}

// The name is kept even if the dataset lacks the field. If it has it, the dataset itself is
// sorted, because a group breaks when its value changes from one record to the next, so equal
// values must stand together.
void TColumnList::SetGroup_Field(const QString &Value) {
  if (Value == FGroupField)
    return;
  FGroupField = Value;
  if (DataSet() && !Value.isEmpty() && DataSet()->FindField(Value)) {
    // The group field leads and the other sort fields order the rows within a group: "City" with
    // GroupSortFields "Name;Date" sorts by "City;Name;Date".
    QString Fields = Value;
    if (!GroupSortFields.isEmpty())
      Fields += QLatin1Char(';') + GroupSortFields;
    SortAgentFor(DataSet())->SortByFields(Fields, TSortDirection::Ascending, false);
  }
}

// Pairs of the label to show and the field behind it. The pointers belong to the dataset and must
// not be kept beyond its fields. Fields of a kind other than fkData are passed over, as are types
// outside the three tested.
std::vector<std::pair<QString, TField *>> TColumnList::GroupFieldCandidates() const {
  std::vector<std::pair<QString, TField *>> Result;
  if (!DataSet())
    return Result;
  for (int I = 0; I < DataSet()->FieldCount(); ++I) {
    TField *F = DataSet()->Fields()[I];
    if (F->FieldKind() != fkData)
      continue;
    if (dynamic_cast<TNumericField *>(F) || dynamic_cast<TStringField *>(F) || dynamic_cast<TDateTimeField *>(F))
      Result.emplace_back(F->DisplayLabel(), F);
  }
  return Result;
}

void TColumnList::SetDataSet(TDataSet *Value) {
  if (Value == DataSet())
    return;
  FDataSet = Value;
  FDataSetGuard = Value;
  // The cached pointers belong to the previous dataset. The columns stay, and AddRunning looks
  // their fields up again by name.
  for (auto &C : FColumns)
    C->Field = nullptr;
  if (FReportDataSet)
    FReportDataSet->DataSet = Value;
  BindReport();
}

// Setting a null shell detaches the shell but leaves the dataset in place.
void TColumnList::SetShell(TPersistentDataSetShell *Value) {
  if (Value == FShell)
    return;
  FShell = Value;
  if (Value)
    SetDataSet(Value->GetDataSet());
}

void TColumnList::SetOwner(QObject *Value) { FOwner = Value; }

// Looked up anew at each use, so a change of owner takes effect at once. Null when there is no
// owner or it does not implement the interface; callers test for that.
IPresentRepClient *TColumnList::Client() const {
  return FOwner ? dynamic_cast<IPresentRepClient *>(FOwner.data()) : nullptr;
}

// The handlers capture this list, which owns the report they are set on. They are assigned rather
// than added, so binding again does not make a row count twice.
void TColumnList::HookReport() {
  FReportDataSet->DataSet = DataSet();
  FReportDataSet->OnFirst = [this](TReportDataSet *) { RunningFirst(); };
  FReportDataSet->OnNext = [this](TReportDataSet *) { RunningNext(); };
  FReport->DataSets = {FReportDataSet.get()};
  // The client hears of memos and of group headers and footers before they print; other bands are
  // not announced.
  FReport->OnBeforePrint = [this](TReportObject *Sender) {
    if (IPresentRepClient *C = Client()) {
      TReportBand *Band = Sender->AsBand();
      if (!Band || Band->Kind == TBandKind::GroupHeader || Band->Kind == TBandKind::GroupFooter)
        C->PrintNotify(Sender, false);
    }
  };
  // After printing, the client is told of memos alone, while bands drive the totals. Page totals
  // are cleared once the page footer has printed, so its memos can still read them: rows of 10 and
  // 20 on page one and 5 on page two give page totals of 30 and 5 and a running total of 35.
  FReport->OnAfterPrint = [this](TReportObject *Sender) {
    TReportBand *Band = Sender->AsBand();
    if (!Band) {
      if (IPresentRepClient *C = Client())
        C->PrintNotify(Sender, true);
      return;
    }
    // A row adds up once it stands on its page: the engine reads the next record
    // before it knows that record's row starts a new page.
    if (Band->Kind == TBandKind::MasterData)
      AddRunning();
    else if (Band->Kind == TBandKind::PageFooter)
      for (auto &Col : FColumns)
        Col->PageTotal = 0;
  };
  FReport->OnGetValue = [this](const QString &Name, Variant &Value) { GetValue(Name, Value); };
}

// Does nothing until ResetReport has created both objects, so a dataset may be set earlier;
// ResetReport binds it then.
void TColumnList::BindReport() {
  if (!FReport || !FReportDataSet)
    return;
  // The flag is needed beside the name because an empty TemplateFile is a valid choice, the
  // built-in template. An unchanged template is not read again, so a mere change of dataset keeps
  // the memos already built.
  if (!FTemplateLoaded || FLoadedTemplate != TemplateFile) {
    if (TemplateFile.isEmpty())
      FReport->LoadFromText(BuiltInReportTemplate());
    else
      FReport->LoadFromFile(TemplateFile);
    FLoadedTemplate = TemplateFile;
    FTemplateLoaded = true;
  }
  HookReport();
}

// Brings the report back to the bare template, ready for BuildBands. Clearing the loaded flag is
// what makes BindReport read the template again even under the same name.
void TColumnList::ResetReport() {
  if (!FReport)
    FReport = std::make_unique<TReport>();
  if (!FReportDataSet)
    FReportDataSet = std::make_unique<TReportDataSet>(QStringLiteral("frxDBDataset_Internal"));
  FReport->Clear();
  FTemplateLoaded = false;
  FLoadedTemplate.clear();
  // These point at memos owned by the report's bands, which are gone after Clear.
  for (auto &C : FColumns)
    C->HeaderMemo = C->DataMemo = C->PageSumMemo = C->RunningSumMemo = nullptr;
  BindReport();
}

// Without a report the default page's width is used, so columns built before ResetReport are
// fitted to that page and not to the template's.
double TColumnList::PrintableWidth() const {
  return FReport ? FReport->Page.PrintableWidth() : TReportPage().PrintableWidth();
}

TColumnInfo *TColumnList::FindColumn(const QString &FieldName) const {
  for (const auto &C : FColumns)
    if (C->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
      return C.get();
  return nullptr;
}

// BuildColumns appends to the list, so call this before building again or the columns stand there
// twice. Memos already in the report are not removed.
void TColumnList::Clear() { FColumns.clear(); }

// Takes the fields of Source if given, otherwise of the list's own dataset. The zero measures are
// set before the test for a dataset, so they exist even when no columns can be built.
void TColumnList::BuildColumns(TDataSet *Source) {
  TDataSet *D = Source ? Source : DataSet();
  const TReportStyle *Body = Styles.Find(QStringLiteral("Body"));
  const TFont &BodyFont = Body ? Body->Font : BodyParams.Font;
  FZeroWidth = TextMeasurer().TextWidth(BodyFont, QStringLiteral("0"));
  FZeroHeight = TextMeasurer().TextHeight(BodyFont) + 2;
  if (!D)
    return;
  auto *ClientShell = dynamic_cast<TClientDataSetBrowseShell *>(FShell.data());
  for (int I = 0; I < D->FieldCount(); ++I) {
    TField *F = D->Fields()[I];
    if (!F->Visible())
      continue;
    auto C = std::make_unique<TColumnInfo>();
    C->Field = F;
    // The width is that of as many zeros as the field's DisplayWidth: 10 is measured as
    // "0000000000" in the body font.
    C->Width = TextMeasurer().TextWidth(BodyFont, QString(F->DisplayWidth(), QLatin1Char('0')));
    C->RowHeight = TextMeasurer().TextHeight(BodyFont);
    C->DisplayLabel = F->DisplayLabel();
    C->FieldName = F->FieldName();
    C->Alignment = F->Alignment() == taRightJustify ? THAlign::Right
                   : F->Alignment() == taCenter     ? THAlign::Center
                                                    : THAlign::Left;
    C->Visible = F->Visible();
    // A plain "0.00" gains thousands grouping; other numeric formats are taken as they are.
    if (auto *N = dynamic_cast<TNumericField *>(F))
      C->DisplayFormat = N->DisplayFormat() == QLatin1String("0.00") ? QStringLiteral("#,##0.00") : N->DisplayFormat();
    else if (auto *T = dynamic_cast<TDateTimeField *>(F))
      C->DisplayFormat = T->DisplayFormat();
    // A format starting with a capital T marks a duration; MemoFormatted uses the same test for
    // the sum cells.
    C->IsDuration = C->DisplayFormat.startsWith(QLatin1Char('T'));
    // An aggregate linked to the field makes the column summed and names its function. Without
    // one, a TFloatField is summed if PrintNumericFieldAsSummary is on. With another kind of shell
    // ClientShell is null and the second rule alone applies.
    TField *Agg = ClientShell && ClientShell->AggLinkFields() ? ClientShell->AggLinkFields()->FindLinkedField(F) : nullptr;
    if (Agg) {
      C->Summed = true;
      auto *A = dynamic_cast<TAggregateField *>(Agg);
      C->AggFunction = A ? AggregateOf(A->Expression()) : QStringLiteral("SUM");
    } else
      C->Summed = PrintNumericFieldAsSummary && dynamic_cast<TFloatField *>(F);
    FColumns.push_back(std::move(C));
  }
  FitColumns(PrintableWidth());
}

// Hidden columns take no room and keep their old Left. With the ordinal column on, widths of 100
// and 50 start at 34 and 134.
void TColumnList::PlaceColumns() {
  double X = ShowLP ? LPWidth : 0;
  for (auto &C : FColumns)
    if (C->Visible) {
      C->Left = X;
      X += C->Width;
    }
}

// Columns wider than the page are narrowed, the widest first, each to no less than
// MinColumnCharacters "0"s (or its own width): their texts end with "…" and their
// numbers are drawn smaller. Only columns that do not fit even so are left out, and the
// report names them (LeftOutColumns). Replaced: every column past the last one that fit
// was left out without a word, amounts and their totals among them.
void TColumnList::FitColumns(double W) {
  // Starts from the widths and visibility the columns have now and does not bring hidden ones
  // back, so fitting to a wider page needs the columns built afresh.
  std::vector<TColumnInfo *> Shown;
  for (auto &C : FColumns)
    if (C->Visible)
      Shown.push_back(C.get());
  if (Shown.empty())
    return;
  const double Room = W - (ShowLP ? LPWidth : 0);
  double Natural = 0;
  for (const TColumnInfo *C : Shown)
    Natural += C->Width;
  if (Natural > Room) {
    // The 1 keeps the floor above zero when the zero character has no measured width.
    const double Least = std::max(1, FZeroWidth) * MinColumnCharacters;
    const auto Floor = [&](const TColumnInfo *C) { return std::min(C->Width, Least); };
    double Floors = 0;
    // Counting goes from the left and stops at the first column whose floor does not fit; it and
    // those after it are hidden. With Room 100, Least 40 and widths 60, 30, 50, 20 the floors add
    // up to 40 + 30 = 70, the third would make 110, so two columns stay.
    size_t Kept = 0;
    for (; Kept < Shown.size() && Floors + Floor(Shown[Kept]) <= Room; ++Kept)
      Floors += Floor(Shown[Kept]);
    Kept = std::max<size_t>(Kept, 1); // not even the first: the first alone, in the room there is
    for (size_t I = Kept; I < Shown.size(); ++I)
      Shown[I]->Visible = false;
    Shown.resize(Kept);
    // The widest columns come down to one width, Cap, so that the kept ones fill the room.
    std::vector<double> Widths;
    for (const TColumnInfo *C : Shown)
      Widths.push_back(C->Width);
    std::sort(Widths.begin(), Widths.end());
    // Going up from the narrowest, a column below an equal share of the remaining room keeps its
    // width and leaves the rest to the others. Room 300 with widths 50, 150, 200: the share is
    // 100, so 50 stays; then 250 / 2 = 125 is not above 150, so both wide columns become 125 and
    // the sum is 300.
    double Below = 0, Cap = Room;
    for (size_t I = 0; I < Widths.size(); ++I) {
      Cap = (Room - Below) / double(Widths.size() - I);
      if (Cap <= Widths[I])
        break;
      Below += Widths[I];
      // If no share falls below a width, Cap ends as the widest column's own width and nothing is
      // narrowed. This happens when hiding columns has already freed enough room.
      Cap = Widths[I];
    }
    for (TColumnInfo *C : Shown)
      C->Width = std::min(C->Width, Cap);
  }
  // The last column's Left must be known before its width can be stretched or cut to end at W.
  PlaceColumns();
  if (FitLastColumn)
    Shown.back()->Width = std::max(0.0, W - Shown.back()->Left);
  PlaceColumns();
}

// BuildColumns takes in visible fields alone, so what is hidden here was hidden afterwards, as
// FitColumns does. The names go into the filter memo's text.
QStringList TColumnList::LeftOutColumns() const {
  QStringList Names;
  for (const auto &C : FColumns)
    if (!C->Visible)
      Names << C->DisplayLabel;
  return Names;
}

// The band takes ownership; the returned pointer is good until the report is cleared. The cast
// back holds because the object handed over was made here.
TjmfrxMemoView *TColumnList::AddMemo(TReportBand *Band, const QString &Name) {
  auto Memo = std::make_unique<TjmfrxMemoView>();
  Memo->Name = Name;
  Memo->OnFormatted = [this](TjmfrxMemoView *M, const Variant &V, QString &T, const TDisplayFormat &F) {
    MemoFormatted(M, V, T, F);
  };
  return static_cast<TjmfrxMemoView *>(Band->AddMemo(std::move(Memo)));
}

// Acts on the sum cells, told apart by the name prefixes BuildBands gives them in SumRow, so the
// prefixes must be changed in both places together.
void TColumnList::MemoFormatted(TjmfrxMemoView *Memo, const Variant &Value, QString &Text,
                                const TDisplayFormat &Format) {
  const bool SumMemo = Memo->Name.startsWith(QLatin1String("S_A")) || Memo->Name.startsWith(QLatin1String("S_F"));
  if (!SumMemo)
    return;
  if (IPresentRepClient *C = Client()) {
    QString FieldName;
    for (const auto &Col : FColumns)
      if (Col->PageSumMemo == Memo || Col->RunningSumMemo == Memo)
        FieldName = Col->FieldName;
    // The client comes first: if it answers true, the text stands and the duration format below is
    // skipped. A memo that belongs to no column is passed with an empty field name.
    if (C->GetSumText(FieldName, Text))
      return;
  }
  if (!Format.FormatStr.startsWith(QLatin1Char('T')))
    return;
  // A sum with no value prints "(brak)"; otherwise it is rounded to a whole number before
  // formatting, 3.6 becoming 4.
  if (VarIsNull(Value) || VarIsEmpty(Value))
    Text = QStringLiteral("(brak)");
  else
    Text = FormatDurationByFormat(Format.FormatStr, false, false, TDurationValue(std::llround(Value.AsDouble())));
}

// Adds memos to the template's bands and increases the column footer's height, so it expects a
// freshly reset report; a second run on the same one would lay a second set over the first. It
// resets by itself only when there is no report yet.
void TColumnList::BuildBands() {
  if (!FReport)
    ResetReport();
  TReport &R = *FReport;
  R.SetStyles(Styles);
  auto StyleHeight = [&](const char *Name) {
    const TReportStyle *S = Styles.Find(QLatin1String(Name));
    return double(TextMeasurer().TextHeight(S ? S->Font : BodyParams.Font)) + 2; // one line and the gaps
  };
  const double HeaderHeight = StyleHeight("Header"), BodyHeight = StyleHeight("Body"),
               SummaryHeight = StyleHeight("Summary");
  const double W = PrintableWidth();
  const QString DS = FReportDataSet->Name;
  // Bands fetched here are required of a custom template, and a missing one ends the build with
  // its name. Template memos such as MSumText are optional and tested for null where used.
  auto Band = [&](const char *Name) {
    TReportBand *B = R.FindBand(QLatin1String(Name));
    if (!B)
      throw Exception(QStringLiteral("The report template \"%1\" has no band \"%2\"")
                          .arg(TemplateFile.isEmpty() ? QStringLiteral("DBReport_.fr3") : TemplateFile, QLatin1String(Name)));
    return B;
  };
  const bool Wrap = WordWrapMemoType != TWordWrapMemoType::wwmtNone;

  // Header row.
  TReportBand *Header = Band("MasterHeader1");
  if (!WordWrapTitle) {
    Header->Height = HeaderHeight + 2;
    Header->Stretched = false;
  } else
    Header->Stretched = true;
  // Places a cell at the top of its band; SumRow moves its cells down afterwards.
  auto Cell = [&](TReportBand *B, const QString &Name, double Left, double Width, double Height) {
    TjmfrxMemoView *M = AddMemo(B, Name);
    M->Left = Left;
    M->Top = 0;
    M->Width = Width;
    M->Height = Height;
    return M;
  };
  if (ShowLP) {
    TjmfrxMemoView *M = Cell(Header, R.UniqueName(QStringLiteral("HLP")), 0, LPWidth, HeaderHeight);
    M->Text = QStringLiteral("L.p.");
    M->HAlign = THAlign::Right;
    HeaderParams.ApplyTo(*M);
    M->SetStyle(QStringLiteral("Header"));
  }
  for (auto &C : FColumns) {
    if (!C->Visible)
      continue;
    TjmfrxMemoView *M = Cell(Header, R.UniqueName(QStringLiteral("H_")), C->Left, C->Width, HeaderHeight);
    M->Text = C->DisplayLabel;
    M->HAlign = C->Alignment;
    M->WordWrap = WordWrapTitle;
    M->StretchMode = WordWrapTitle ? TStretchMode::MaxHeight : TStretchMode::None;
    HeaderParams.ApplyTo(*M);
    M->SetStyle(QStringLiteral("Header"));
    C->HeaderMemo = M;
  }

  // Data rows.
  TReportBand *Master = Band("MasterData1");
  // The band prints a row per record of this adapter. The pointer is not owning; the list keeps
  // the adapter.
  Master->DataSet = FReportDataSet.get();
  Master->Height = BodyHeight;
  Master->Stretched = Wrap;
  const TStretchMode BodyStretch = WordWrapMemoType == TWordWrapMemoType::wwmtCell  ? TStretchMode::ActualHeight
                                   : WordWrapMemoType == TWordWrapMemoType::wwmtRow ? TStretchMode::MaxHeight
                                                                                    : TStretchMode::None;
  if (ShowLP) {
    TjmfrxMemoView *M = Cell(Master, R.UniqueName(QStringLiteral("DLP")), 0, LPWidth, BodyHeight);
    M->Text = LocalLP ? QStringLiteral("[LINE]") : QStringLiteral("[LINE#]");
    M->HAlign = THAlign::Right;
    M->WordWrap = false;
    // With wrapping on, the ordinal cell follows the row's full height even when the other cells
    // stretch one by one.
    M->StretchMode = BodyStretch == TStretchMode::None ? TStretchMode::None : TStretchMode::MaxHeight;
    BodyParams.ApplyTo(*M);
    M->SetStyle(QStringLiteral("Body"));
  }
  for (auto &C : FColumns) {
    if (!C->Visible)
      continue;
    TjmfrxMemoView *M = Cell(Master, R.UniqueName(QStringLiteral("D_")), C->Left, C->Width, BodyHeight);
    // The field is addressed through the adapter's name: Price becomes
    // [<frxDBDataset_Internal."Price">].
    M->Text = QStringLiteral("[<%1.\"%2\">]").arg(DS, C->FieldName);
    M->HAlign = C->Alignment;
    M->WordWrap = Wrap;
    M->StretchMode = BodyStretch;
    M->DisplayFormat = {TFormatKind::Text, QString()};
    BodyParams.ApplyTo(*M);
    M->SetStyle(QStringLiteral("Body"));
    C->DataMemo = M;
  }

  // Grouping decides whether page sums print.
  const bool Grouping = Group_Active && (!Group_Field().isEmpty() || !Group_Expr.isEmpty());
  if (Grouping)
    SumFolio_Active = false;

  // Sum rows in the column footer.
  TReportBand *Footer = Band("ColumnFooter1");
  TMemoView *SumText = R.FindMemo(QStringLiteral("MSumText"));
  // Sum rows start 2 pixels below MSumText and stack by SummaryHeight. With that memo ending at 15
  // and a height of 16, the first row is at 17 and the second at 33.
  double RowTop = (SumText ? SumText->Top + SumText->Height : 0) + 2;
  // Flag picks which pointer of the column is filled, 1 for the page sum and 2 for the running
  // sum, and is also the last argument of the aggregate expression.
  auto SumRow = [&](const char *Prefix, int Flag) {
    Footer->Height += SummaryHeight;
    for (int I = 0; I < Count(); ++I) {
      TColumnInfo &C = Column(I);
      TjmfrxMemoView *M = Cell(Footer, R.UniqueName(QStringLiteral("%1%2_").arg(QLatin1String(Prefix)).arg(I)), C.Left,
                               C.Width, SummaryHeight);
      M->Top = RowTop;
      // Hidden columns get an invisible memo too, so every column has its pointer set and the
      // number in the memo's name stays the column's index.
      M->Visible = C.Visible;
      (Flag == 1 ? C.PageSumMemo : C.RunningSumMemo) = M;
      if (!C.Visible)
        continue;
      M->HAlign = THAlign::Right;
      M->WordWrap = false;
      SummaryParams.ApplyTo(*M);
      M->SetStyle(QStringLiteral("Summary"));
      // Columns without a sum keep an empty cell in the summary style, so the row runs on without
      // gaps.
      if (!C.Summed)
        continue;
      if (C.AggFunction == QLatin1String("COUNT"))
        M->Text = QStringLiteral("[COUNT(MasterData1,%1)]").arg(Flag);
      else
        M->Text = QStringLiteral("[%1(<%2.\"%3\">,MasterData1,%4)]").arg(C.AggFunction, DS, C.FieldName).arg(Flag);
      M->DisplayFormat = {TFormatKind::Numeric, C.DisplayFormat};
    }
    RowTop += SummaryHeight;
  };
  if (SumFolio_Active && !Grouping)
    SumRow("S_A", 1);
  if (SumAgg_Active)
    SumRow("S_F", 2);

  // Page footer.
  TMemoView *LastPage = R.FindMemo(QStringLiteral("MLastPageText"));
  if (LastPage)
    LastPage->Left = W - LastPage->Width - 1;
  if (SumText) {
    SumText->Left = 0;
    SumText->Width = W - SumText->Left - (LastPage ? LastPage->Width : 0);
  }
  BuildPageFooterTexts(W);
  for (TMemoView *M : {SumText, LastPage})
    if (M) {
      M->SetStyle(QStringLiteral("PageFooter"));
      M->Frame.Sides = ftTop;
      M->Frame.Width = 1;
    }
  const std::pair<const char *, const char *> Looks[] = {{"MFilterMemo", "Body"},
                                                         {"MTitle", "Title"},
                                                         {"MPageClientInfo", "TitleInfo"},
                                                         {"MPageClientInfo2", "TitleInfo"}};
  for (const auto &[Name, Style] : Looks)
    if (TMemoView *M = R.FindMemo(QLatin1String(Name)))
      M->SetStyle(QLatin1String(Style));
  // Every line of the filter memo shows (the sort, the filter, the columns left out):
  // its band grows with it rather than dropping the lines after the first.
  if (TMemoView *M = R.FindMemo(QStringLiteral("MFilterMemo")); M && M->Band())
    M->Band()->Stretched = true;

  // Grouping.
  TReportBand *GroupHeader = Band("GroupHeader1");
  TReportBand *GroupFooter = Band("GroupFooter1");
  if (Grouping) {
    const QString Field = Group_Field();
    GroupHeader->Visible = true;
    GroupHeader->StartNewPage = Group_BreakPage;
    // A valid group field wins over the free expression.
    GroupHeader->Condition = Field.isEmpty() ? Group_Expr : QStringLiteral("%1.\"%2\"").arg(DS, Field);
    // When the field is not to be shown, the header stays visible with no height: the group still
    // breaks but takes no paper.
    if (Group_ShowFieldInHeader) {
      GroupHeader->Height = SummaryHeight + 2;
      TjmfrxMemoView *M = Cell(GroupHeader, R.UniqueName(QStringLiteral("G_")), 0, 20, SummaryHeight);
      M->AutoWidth = true;
      M->WordWrap = false;
      const QString Label = DataSet() && DataSet()->FindField(Field) ? DataSet()->FindField(Field)->DisplayLabel() : Field;
      M->Text = Group_ShowFieldLabelInHeader ? QStringLiteral("%1: [%2.\"%3\"]").arg(Label, DS, Field)
                                             : QStringLiteral("[%1.\"%2\"]").arg(DS, Field);
      SummaryParams.ApplyTo(*M);
      // Has to follow ApplyTo, which sets the sides from the section's frame kind.
      M->Frame.Sides = 0;
    } else
      GroupHeader->Height = 0;
    GroupFooter->Visible = Group_ShowFooter;
    if (ShowLP) {
      TjmfrxMemoView *M = Cell(GroupFooter, R.UniqueName(QStringLiteral("GLP")), 0, LPWidth, SummaryHeight);
      M->Text = QStringLiteral("dla [Line]");
      M->WordWrap = false;
      M->VAlign = TVAlign::Center;
    }
    // Hidden columns again get an invisible cell and no text.
    for (auto &C : FColumns) {
      TjmfrxMemoView *M = Cell(GroupFooter, R.UniqueName(QStringLiteral("GF_")), C->Left, C->Width, SummaryHeight);
      M->VAlign = TVAlign::Center;
      M->Visible = C->Visible;
      if (!C->Visible)
        continue;
      M->HAlign = THAlign::Right;
      M->WordWrap = false;
      SummaryParams.ApplyTo(*M);
      M->SetStyle(QStringLiteral("Summary"));
      if (C->Summed) {
        M->Text = QStringLiteral("[sum(<%1.\"%2\">)]").arg(DS, C->FieldName);
        QString Format = C->DisplayFormat;
        Format.replace(QStringLiteral("TH#d\"0\"#Fmt2#pd"), QStringLiteral("##0.00"));
        M->DisplayFormat = {TFormatKind::Numeric, Format};
      }
    }
    GroupFooter->Height = SummaryHeight + 2;
  } else {
    GroupHeader->Visible = false;
    // A constant condition does not change from record to record, so the template's group does not
    // split the rows.
    GroupHeader->Condition = QStringLiteral("1=0");
    GroupFooter->Visible = false;
  }
}

// Reuses the template's memos where they exist and adds them where they don't, then sets their
// place and look either way. PageFooter1 is required.
void TColumnList::BuildPageFooterTexts(double W) {
  TReport &R = *FReport;
  TReportBand *PageFooter = R.FindBand(QStringLiteral("PageFooter1"));
  if (!PageFooter)
    throw Exception(QStringLiteral("The report template has no band \"PageFooter1\""));
  const double H = CmToPixels(0.38);
  auto Text = [&](const char *Name) {
    TMemoView *M = R.FindMemo(QLatin1String(Name));
    if (!M)
      M = AddMemo(PageFooter, QLatin1String(Name));
    M->WordWrap = false;
    M->AutoWidth = false;
    M->StretchMode = TStretchMode::None;
    M->GapX = 4;
    M->Height = H;
    M->VAlign = TVAlign::Center;
    return M;
  };
  auto Font = [](TMemoView *M, const char *Name, int Size) {
    M->Font.SetName(QLatin1String(Name));
    M->Font.SetSize(Size);
    M->Font.SetStyle({});
  };
  TMemoView *Footer = Text("MFooterText");
  Footer->Left = 0;
  Footer->Top = 0;
  // The page cell takes 3.5 cm and one pixel stays free at the right edge: for W = 700 the text is
  // about 566.7 wide and the page cell ends at 699.
  Footer->Width = W - CmToPixels(3.5) - 1;
  Footer->Frame = {ftAll, 0.2, clBlack};
  Font(Footer, "Arial", 5);
  Footer->HAlign = THAlign::Left;
  Footer->Text = QStringLiteral("[FooterText]");
  TMemoView *PageCell = Text("MPageCell");
  PageCell->Left = Footer->Left + Footer->Width;
  PageCell->Top = 0;
  PageCell->Width = CmToPixels(3.5);
  PageCell->Frame = {ftAll, 0.2, clBlack};
  Font(PageCell, "Tahoma", 7);
  PageCell->HAlign = THAlign::Right;
  // The total is printed in two-pass reports only, as the number of pages is not known until a
  // first pass has run. A translation has to keep every %s, page first and total second.
  QString Format = R.DoublePass ? QStringLiteral("Strona %s z %s") : QStringLiteral("Strona %s");
  if (AppLanguages)
    Format = AppLanguages->TranslateText(Format, Format, 0);
  // replace changes Format in place, and the chained call works out its indexOf after the first
  // replacement, as C++17 orders it. So the second search finds the remaining %s, giving "Strona
  // [Page#] z [TotalPages#]".
  PageCell->Text = R.DoublePass ? Format.replace(Format.indexOf(QLatin1String("%s")), 2, QStringLiteral("[Page#]"))
                                      .replace(Format.indexOf(QLatin1String("%s")), 2, QStringLiteral("[TotalPages#]"))
                                : Format.replace(QLatin1String("%s"), QStringLiteral("[Page]"));
  if (!PrintPageNo)
    PageCell->Text = QStringLiteral(" ");
  TMemoView *Signature = Text("MReport_Signature");
  Signature->Left = 0;
  // The signature is a second line under the footer text. With H about 14.4 it starts near 16.4,
  // and the band comes to about 32.7 high.
  Signature->Top = H + 2;
  Signature->Width = Footer->Width;
  Signature->Frame.Sides = 0;
  Font(Signature, "Times New Roman", 6);
  Signature->HAlign = THAlign::Left;
  Signature->Text = QStringLiteral("[Report_Signature]");
  PageFooter->Height = Signature->Top + Signature->Height + 2;
}

// ---- Running values --------------------------------------------------------------------

void TColumnList::RunningFirst() {
  for (auto &C : FColumns)
    C->Total = C->PageTotal = 0;
  FRecordCounter = 1;
}

// Moving past the last record does not count, so after three records the counter stays at 3. RECNO
// relies on this.
void TColumnList::RunningNext() {
  if (DataSet() && !DataSet()->Eof())
    ++FRecordCounter;
}

// Adds the current record to both totals of each summed column, whatever its AggFunction. A field
// that is missing or yields no number leaves them as they were.
void TColumnList::AddRunning() {
  TDataSet *D = DataSet();
  if (!D || D->Eof())
    return;
  for (auto &C : FColumns) {
    if (!C->Summed)
      continue;
    // Empty after SetDataSet; found once by name and then kept.
    if (!C->Field)
      C->Field = D->FindField(C->FieldName);
    long double Number;
    if (!C->Field || !ReportFieldNumber(C->Field, Number))
      continue;
    C->Total += Number;
    C->PageTotal += Number;
  }
}

// Names up to REPORT_SIGNATURE are matched without regard to case, the later ones exactly. A name
// that is not known here leaves Value as it came.
void TColumnList::GetValue(const QString &VarName, Variant &Value) {
  auto Is = [&](const char *Name) { return VarName.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (Is("FooterText")) {
    const QString UserPart; // the services that would name the user are not in this program
    Value = ApplicationSupport ? ApplicationSupport->GetPrintSignature(PrintDateStamp, QStringLiteral(" ") + UserPart)
                               : QString();
    // PrintPageNo may have been turned off after the bands were built, so the page cell is blanked
    // here as well. Turning it back on needs a new build, since the cell's text has been replaced.
    if (!PrintPageNo && FReport)
      if (TMemoView *M = FReport->FindMemo(QStringLiteral("MPageCell")))
        M->Text = QStringLiteral(" ");
  } else if (Is("PageClientInfo")) {
    if (ReportSignature)
      Value = ReportSignature->GetSignatureText();
  } else if (Is("SumText_Visible")) {
    Value = SumFolio_Active || SumAgg_Active;
  } else if (Is("REPORT_SIGNATURE")) {
    const TReport *R = FReport.get();
    // One pass: a "%3" in the report's own name stays as it is.
    const auto N = [](int V) { return QString::number(V); };
    Value = QStringLiteral("%1/%2 wer. %2.%3.%4.%5/wydruk: Quistra %6")
                .arg(R ? R->Name : QString(), N(R ? R->VersionMajor : 0), N(R ? R->VersionMinor : 0),
                     N(R ? R->VersionRelease : 0), N(R ? R->VersionBuild : 0),
                     N(QDate::currentDate().year()));
  } else if (VarName.startsWith(QLatin1String("FilterMemo"))) {
    QString Text;
    auto *Browse = dynamic_cast<TPersistentDataSetBrowseShell *>(FShell.data());
    // The sort and filter are described only for a browse shell with records; the columns left out
    // are named in either case. Parts are separated by a carriage return, which is why BuildBands
    // lets this memo's band stretch.
    if (Browse && DataSet() && !DataSet()->IsEmpty()) {
      TDBSortAgent *Agent = SortAgentFor(DataSet());
      TPersistentDataSetBrowseShell::GetSortDescription(DataSet(), Agent->GetSortFieldOrIndexFieldNames(),
                                                        Agent->IsSortAscending(), Text);
      if (!Text.isEmpty())
        Text += QLatin1Char('\r');
      Text += Browse->GetFilterDescription();
    }
    // The columns the page has no room for are named, never left out silently.
    if (const QStringList LeftOut = LeftOutColumns(); !LeftOut.isEmpty()) {
      if (!Text.isEmpty())
        Text += QLatin1Char('\r');
      Text += QStringLiteral("Kolumny pominięte (brak miejsca na stronie): ") + LeftOut.join(QStringLiteral(", "));
    }
    Value = Text;
  } else if (VarName == QLatin1String("SumText")) {
    Value = QStringLiteral("Suma folio i narastająco ");
  } else if (VarName == QLatin1String("Title")) {
    Value = Title.isEmpty() && FReport ? FReport->Name : Title;
  } else if (VarName == QLatin1String("RECNO")) {
    // By the time a page is closed the engine has already read the next record, so the counter is
    // one ahead, except at the end, where it did not move. Of three records, a break after the
    // second gives 3 - 1 = 2, and the end gives 3.
    Value = double(FRecordCounter - (DataSet() && DataSet()->Eof() ? 0 : 1));
  } else if (VarName == QLatin1String("RECNO#")) {
    Value = double(FRecordCounter);
  } else if (VarName.startsWith(QLatin1String("AGGF")) || VarName.startsWith(QLatin1String("AGG"))) {
    const bool Page = VarName.startsWith(QLatin1String("AGGF"));
    // "AGGF" + a field could also be "AGG" + a field named "F...": the page total wins,
    // as the longer prefix is tried first.
    TColumnInfo *C = FindColumn(VarName.mid(Page ? 4 : 3));
    if (!C && Page) {
      // For example "AGGFirma" looks for a column "irma" first and, finding none, takes the
      // running total of "Firma". If neither exists, Value is left alone.
      C = FindColumn(VarName.mid(3));
      if (C)
        Value = TotalText(*C, C->Total);
    } else if (C)
      Value = TotalText(*C, Page ? C->PageTotal : C->Total);
  }
  // The client comes last and is asked about every name, so it can replace a value set above or
  // supply one for a name unknown here.
  if (IPresentRepClient *C = Client())
    C->GetValue(VarName, Value);
}

// ---- Unit ------------------------------------------------------------------------------

void DBFReportInitialization() {
  ReportStylesFileName = ReportProgramFolder() + QStringLiteral("/DBReportStyles.XML");
  ReportSignature = nullptr;
}

// Lets go of the two shared objects here; one that is still held elsewhere lives on until that
// holder releases it.
void DBFReportFinalization() {
  ReportSignature = nullptr;
  DBReport = nullptr;
}

QString BuiltInReportTemplate() {
  // The include supplies the argument itself, so that file may hold nothing but string literals,
  // in UTF-8. Being static, the text is converted once, on the first call.
  static const QString Text = QString::fromUtf8(
#include "DBReportTemplate.inc"
  );
  return Text;
}
