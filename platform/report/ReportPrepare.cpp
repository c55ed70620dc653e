// Preparation: memo texts compiled once into pieces (literal, field, aggregate, built-in
// or requested variable), then the bands laid out on pages. With DoublePass the first
// pass only measures (texts of stretching memos), so the second knows the page total.

#include "platform/report/Report.h"
#include "platform/report/ReportLayout_p.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

// Compiles the report's visible bands into pieces, then walks the master data set and writes
// placed bands, cells and texts into the report's prepared pages. Pass drives the walk; Place
// measures a band, starts a new page or splits the band when it does not fit, and hands it to
// Emit. Headers and footers go through the same steps without the right to break, so a page break
// cannot start another. The methods share the vertical position, the page and line counters and
// the accumulators. The order is therefore fixed: Measure before Emit, footers before their totals
// are cleared, and a page break before the row causing it is added up.
std::vector<QString> ReportTextLines(const TFont &Font, const QString &Text, double Width, bool WordWrap) {
  std::vector<QString> Lines;
  QString Normal = Text;
  // Pairs are replaced before lone carriage returns; the other way round one "\r\n" would become
  // two line breaks.
  Normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList Paragraphs = Normal.split(QLatin1Char('\n'));
  TTextMeasurer &M = TextMeasurer();
  for (const QString &P : Paragraphs) {
    // Without WordWrap the Width is not looked at, so Measure can pass 0. An empty text still
    // yields one empty line, which gives a growing memo the height of one line.
    if (!WordWrap || M.TextWidth(Font, P) <= Width) {
      Lines.push_back(P);
      continue;
    }
    QString Line;
    const QStringList Words = P.split(QLatin1Char(' '));
    for (const QString &W : Words) {
      // Repeated spaces survive inside a line, because the split gives empty words for them; the
      // space at which a line breaks is dropped.
      const QString Candidate = Line.isEmpty() ? W : Line + QLatin1Char(' ') + W;
      if (M.TextWidth(Font, Candidate) <= Width) {
        Line = Candidate;
        continue;
      }
      if (!Line.isEmpty())
        Lines.push_back(Line);
      // A word wider than the line is broken between characters.
      Line = W;
      // Each piece takes at least one character, so the loop ends even when Width is zero or
      // negative. With room for three characters a word of eight gives 3 and 3, and the last 2
      // stay in Line for the next word to join.
      while (Line.size() > 1 && M.TextWidth(Font, Line) > Width) {
        qsizetype Fit = 1;
        while (Fit < Line.size() && M.TextWidth(Font, Line.left(Fit + 1)) <= Width)
          ++Fit;
        Lines.push_back(Line.left(Fit));
        Line = Line.mid(Fit);
      }
    }
    Lines.push_back(Line);
  }
  return Lines;
}

// Reads the field's current value as a number. For a null field it returns false and leaves Value
// as it was, so callers must test the result first.
bool ReportFieldNumber(const TField *Field, long double &Value) {
  // The float field's own AsFloat reads its double the same way; a descendant may
  // answer otherwise and is asked through the accessors.
  if (Field->metaObject() == &TFloatField::staticMetaObject) {
    double D;
    if (!Field->GetData(&D))
      return false;
    Value = D;
    return true;
  }
  if (Field->IsNull())
    return false;
  // Whole numbers do not go through a double, which is exact only up to 2^53: 9007199254740993
  // would come out as 9007199254740992.
  if (dynamic_cast<const TIntegerField *>(Field))
    Value = static_cast<long double>(Field->AsLargeInt());
  else
    Value = Field->AsFloat();
  return true;
}

// Pass calls this after Run has reserved room for the second pass, so emptying should not give
// memory back. That is why the text is resized to 0: QString::clear would free its buffer.
void TPreparedPages::Reset() {
  Bands.clear();
  Cells.clear();
  Sizes.clear();
  Clips.clear();
  Texts.resize(0);
  PageBands.clear();
}

namespace {

// Line restarts with each group while LineAll runs through the whole pass. TotalPages is known
// only after a measuring pass and is 0 until then.
enum class TPieceKind : uint8_t { Literal, Field, Line, LineAll, Page, TotalPages, Aggregate, Variable };
// The order must match the Functions table in CompileExpression, which casts the index of a name
// to this type.
enum class TAggFunc : uint8_t { Sum, Min, Max, Avg, Count };
// Which rows an aggregate reads: this page's, all so far, the current group's.
enum class TAggScope : uint8_t { Page, Running, Group };

// One part of a memo text or group condition. Kind decides which other members count: Text for
// literals and variables, Field for fields, Agg with Scope for aggregates.
struct TPiece {
  TPieceKind Kind;
  QString Text; // literal text or variable name
  TField *Field = nullptr;
  // An index into FAggs rather than a pointer, because that vector still grows while later memos
  // are compiled.
  int Agg = -1;
  TAggScope Scope = TAggScope::Group;
};

// Sums are kept in a long double: it holds every double and every 64-bit integer a
// column has, and a sum of them never leaves its range (replaced: 64-bit
// ten-thousandths, which rounded each value to four decimals before adding and stopped
// the report at a total of 922 trillion).
struct TAccumulator {
  long double Sum = 0;
  // Rows with a value, the divisor of AVG; Rows counts null ones too. Five rows with one null give
  // COUNT 5 and an average over 4.
  int64_t Values = 0;
  int64_t Rows = 0;
  // Meaningful only once Values is above 0: the first value replaces these zeros, otherwise the
  // minimum of 5 and 7 would be 0.
  long double Min = 0, Max = 0;
};

// One aggregate call in a text. It is summed in the three scopes at once, and the piece that
// refers to it picks the one to show.
struct TAggregate {
  TAggFunc Func;
  TField *Field; // null for COUNT
  // Null when the call names no band; the rows of the master band are then counted.
  const TReportBand *Band;
  // Indexed by TAggScope. Each scope is cleared at its own moment: page in StartPage, group at a
  // change of group, and all three at the start of Pass.
  TAccumulator Acc[3];
  int Slot = -1; // the field's value of the row, read once for all its aggregates
};

// A field's number for the current row, refilled by AddRow. While HasValue is false, Value may
// still hold an earlier row's number.
struct TRowValue {
  TField *Field;
  bool HasValue = false;
  long double Value = 0;
};

// A memo with its parsed text and the result of its latest evaluation. Emit and CutAt read that
// result, so it must belong to the row being placed.
struct TCompiledMemo {
  TMemoView *Memo;
  // Position in the report's FMemoTable; the prepared cells carry it, and the renderer finds the
  // memo by it.
  int Index;
  std::vector<TPiece> Pieces;
  bool Number = false; // shows one number: never wrapped
  // The renderer wraps by the same rule. If the two differed, a page would show other lines than
  // its height was measured for.
  bool Wraps() const { return Memo->WordWrap && !Number; }
  // Per evaluation:
  QString Text;
  double Width = 0, Height = 0;
};

struct TCompiledBand {
  TReportBand *Band = nullptr;
  std::vector<TCompiledMemo> Memos;
  // When set, Emit stores a size for each cell; otherwise the renderer takes the memo's own width
  // and height.
  bool Measures = false; // memos may take sizes other than their own
};

bool IsNameChar(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }

// A memo whose text is one numeric field, total, line or page number.
bool ShowsOneNumber(const std::vector<TPiece> &Pieces) {
  // A number with text around it, such as "Page [PAGE]", has two pieces and wraps like other text.
  if (Pieces.size() != 1)
    return false;
  switch (Pieces.front().Kind) {
  case TPieceKind::Field: return dynamic_cast<const TNumericField *>(Pieces.front().Field) != nullptr;
  case TPieceKind::Aggregate:
  case TPieceKind::Line:
  case TPieceKind::LineAll:
  case TPieceKind::Page:
  case TPieceKind::TotalPages: return true;
  default: return false;
  }
}

// A field reference <ds."f"> or ds."f", the whole of S.
bool ParseFieldRef(QString S, QString &DataSetName, QString &FieldName) {
  S = S.trimmed();
  if (S.startsWith(QLatin1Char('<')) && S.endsWith(QLatin1Char('>')))
    S = S.mid(1, S.size() - 2).trimmed();
  // For <Orders."Total"> the brackets are stripped first, Dot is then 6 of 14 characters, and the
  // name is the 14 - 6 - 3 = 5 characters from position 8: Total.
  const qsizetype Dot = S.indexOf(QLatin1String(".\""));
  // The size test rejects a text like ds." where one quote would serve as both the opening and the
  // closing one.
  if (Dot <= 0 || !S.endsWith(QLatin1Char('"')) || S.size() < Dot + 3)
    return false;
  DataSetName = S.left(Dot).trimmed();
  FieldName = S.mid(Dot + 2, S.size() - Dot - 3);
  // A quote inside means more than one reference, as in a."b" + c."d", which is not a single
  // field.
  if (FieldName.contains(QLatin1Char('"')))
    return false;
  return std::all_of(DataSetName.begin(), DataSetName.end(), IsNameChar);
}

// Splits the arguments of a call at commas outside quotes.
QStringList SplitArguments(const QString &S) {
  // The quotes stay in the arguments. An empty S gives a list of one empty argument, which
  // CompileExpression clears for COUNT().
  QStringList Args;
  QString Current;
  bool Quoted = false;
  for (QChar C : S) {
    if (C == QLatin1Char('"'))
      Quoted = !Quoted;
    if (C == QLatin1Char(',') && !Quoted) {
      Args << Current.trimmed();
      Current.clear();
    } else
      Current += C;
  }
  Args << Current.trimmed();
  return Args;
}

} // namespace

// Holds the state of one preparation, from compiling to the last page, and writes straight into
// the report's own page store. PrepareReport makes a new object each time, so counters and
// aggregates start fresh.
class TReportPreparation {
public:
  explicit TReportPreparation(TReport &Report) : R(Report), FPages(Report.FPages) {}
  void Run();

private:
  TReport &R;
  std::vector<TAggregate> FAggs;
  // One entry for each distinct field used by aggregates, so SUM and AVG of one field read it once
  // per row.
  std::vector<TRowValue> FRowValues;
  bool FMeasuredAggregates = false; // a memo measured in the first pass shows an aggregate
  // Held by pointer so that the band pointers below stay valid while the vector grows.
  std::vector<std::unique_ptr<TCompiledBand>> FCompiled;
  TCompiledBand *FTitle = nullptr, *FPageHeader = nullptr, *FMasterHeader = nullptr, *FMaster = nullptr,
                *FGroupHeader = nullptr, *FGroupFooter = nullptr, *FColumnFooter = nullptr, *FPageFooter = nullptr;
  TPiece FCondition;
  // Their texts joined together form the key of a group.
  std::vector<TPiece> FConditionPieces;
  TPreparedPages &FPages;
  bool FMeasureOnly = false;
  int FPage = 0, FTotalPages = 0;
  int64_t FLine = 0, FLineAll = 0;
  // FY is the next free row in pixels, counted from the top margin; Emit adds FTop to get the
  // place on the paper.
  double FY = 0, FLeft = 0, FTop = 0, FHeight = 0;
  // FContentOnPage is set only by bands that may break, so a page with nothing but headers counts
  // as empty. FInData makes StartPage repeat the master header.
  bool FContentOnPage = false, FInData = false;
  // The bands, cells and sizes the measuring pass placed (the second places as many).
  struct {
    size_t Bands = 0, Cells = 0, Sizes = 0;
  } FCount;
  bool FTextsReserved = false;

  std::vector<TPiece> Compile(const QString &Text, const QString &Owner);
  TPiece CompileExpression(const QString &Expr, const QString &Owner);
  TField *FieldOf(const QString &DataSetName, const QString &FieldName, const QString &Owner);
  TCompiledBand *CompileBand(TReportBand *Band);
  Variant Value(const TPiece &P);
  QString Evaluate(TCompiledMemo &M);
  double Measure(TCompiledBand &B);
  // The rows [From, To) of a band split over pages (band pixels).
  struct TPart {
    double From, To;
  };
  void Emit(TCompiledBand &B, double Y, const TPart *Part = nullptr);
  double ClosingHeight(TCompiledBand *B);
  double ContentLimit();
  double CutAt(TCompiledBand &B, double Cut, double From);
  void PlaceSplit(TCompiledBand &B, double H);
  void Place(TCompiledBand *B, bool MayBreak);
  void AddRow();
  void StartPage();
  void FinishPage();
  void BreakPage();
  void Pass();
};

// Looks the field up while compiling, so a wrong name stops the report before a page is laid out.
// Data set names are compared without regard to case.
TField *TReportPreparation::FieldOf(const QString &DataSetName, const QString &FieldName, const QString &Owner) {
  for (TReportDataSet *D : R.DataSets)
    if (D && D->DataSet && D->Name.compare(DataSetName, Qt::CaseInsensitive) == 0) {
      if (TField *F = D->DataSet->FindField(FieldName))
        return F;
      // The first data set of that name decides; a later one with the same name is not searched.
      break;
    }
  throw Exception(QStringLiteral("%1 names the field \"%2\" of \"%3\", which the report's data sets lack")
                      .arg(Owner, FieldName, DataSetName));
}

// Tries a field reference, the built-in names and the aggregate functions in turn. Whatever
// matches none becomes a variable, so a misspelt function name is not an error here but is passed
// to OnGetValue as a name.
TPiece TReportPreparation::CompileExpression(const QString &Source, const QString &Owner) {
  const QString Expr = Source.trimmed();
  QString Ds, F;
  if (ParseFieldRef(Expr, Ds, F))
    return {TPieceKind::Field, QString(), FieldOf(Ds, F, Owner)};
  const QString Upper = Expr.toUpper();
  if (Upper == QLatin1String("LINE"))
    return {TPieceKind::Line, QString()};
  if (Upper == QLatin1String("LINE#"))
    return {TPieceKind::LineAll, QString()};
  if (Upper == QLatin1String("PAGE") || Upper == QLatin1String("PAGE#"))
    return {TPieceKind::Page, QString()};
  if (Upper == QLatin1String("TOTALPAGES#"))
    return {TPieceKind::TotalPages, QString()};
  const qsizetype Open = Expr.indexOf(QLatin1Char('('));
  // Same order as TAggFunc: index 3 is AVG and becomes TAggFunc::Avg.
  static const char *const Functions[] = {"SUM", "MIN", "MAX", "AVG", "COUNT"};
  if (Open > 0 && Expr.endsWith(QLatin1Char(')'))) {
    const QString Name = Upper.left(Open).trimmed();
    for (int Fn = 0; Fn < 5; ++Fn) {
      if (Name != QLatin1String(Functions[Fn]))
        continue;
      const TAggFunc Func = TAggFunc(Fn);
      // SUM(<ds."f">,Data1,1) gives three arguments: the field, the band and the scope flag.
      QStringList Args = SplitArguments(Expr.mid(Open + 1, Expr.size() - Open - 2));
      const auto Bad = [&](const QString &Why) {
        return Exception(QStringLiteral("%1: the expression \"%2\" %3").arg(Owner, Expr, Why));
      };
      TAggregate A{Func, nullptr, nullptr, {}};
      if (Func != TAggFunc::Count) {
        if (Args.isEmpty() || !ParseFieldRef(Args.first(), Ds, F))
          throw Bad(QStringLiteral("does not name a field"));
        A.Field = FieldOf(Ds, F, Owner);
        // With the field gone, Args holds the optional band and flag for COUNT and the other
        // functions alike.
        Args.removeFirst();
      } else if (Args.size() == 1 && Args.first().isEmpty())
        Args.clear();
      if (Args.size() > 2)
        throw Bad(QStringLiteral("has too many arguments"));
      // The scope without a flag. In a report without a group header the group accumulator is
      // cleared only at the start of a pass, so it then totals the rows so far.
      TAggScope Scope = TAggScope::Group;
      if (!Args.isEmpty()) {
        const TReportBand *Band = R.FindBand(Args.first());
        if (!Band || Band->Kind != TBandKind::MasterData)
          throw Bad(QStringLiteral("names no data band"));
        A.Band = Band;
        if (Args.size() == 2) {
          if (Args[1] == QLatin1String("1"))
            Scope = TAggScope::Page;
          else if (Args[1] == QLatin1String("2"))
            Scope = TAggScope::Running;
          else
            throw Bad(QStringLiteral("has a flag other than 1 or 2"));
        }
      }
      if (A.Field) {
        auto It = std::find_if(FRowValues.begin(), FRowValues.end(), [&](const TRowValue &V) { return V.Field == A.Field; });
        // For a field not yet listed this equals the current size, which is the index the
        // push_back gives it.
        A.Slot = int(It - FRowValues.begin());
        if (It == FRowValues.end())
          FRowValues.push_back({A.Field});
      }
      FAggs.push_back(A);
      TPiece P{TPieceKind::Aggregate, QString(), nullptr, int(FAggs.size() - 1), Scope};
      return P;
    }
  }
  return {TPieceKind::Variable, Expr};
}

// Cuts a text into literals and bracketed expressions. "Page [PAGE#] of [TOTALPAGES#]" gives four
// pieces: "Page ", the page, " of " and the total.
std::vector<TPiece> TReportPreparation::Compile(const QString &Text, const QString &Owner) {
  std::vector<TPiece> Pieces;
  QString Literal;
  qsizetype I = 0;
  while (I < Text.size()) {
    if (Text[I] != QLatin1Char('[')) {
      Literal += Text[I++];
      continue;
    }
    // The closing bracket outside quotes.
    qsizetype J = I + 1;
    // Quotes are tracked so that a field name containing "]" does not end the expression.
    bool Quoted = false;
    while (J < Text.size() && (Quoted || Text[J] != QLatin1Char(']'))) {
      if (Text[J] == QLatin1Char('"'))
        Quoted = !Quoted;
      ++J;
    }
    // An unclosed quote ends up here as well, since it hides the closing bracket. The rest joins
    // the literal already collected.
    if (J >= Text.size()) { // no closing bracket: plain text
      Literal += Text.mid(I);
      break;
    }
    if (!Literal.isEmpty())
      Pieces.push_back({TPieceKind::Literal, std::exchange(Literal, QString())});
    Pieces.push_back(CompileExpression(Text.mid(I + 1, J - I - 1), Owner));
    I = J + 1;
  }
  if (!Literal.isEmpty())
    Pieces.push_back({TPieceKind::Literal, Literal});
  return Pieces;
}

// Adds the band's memos to FMemoTable and FMemoNumbers in step, as the renderer reads both with
// one index. Hidden memos are listed too, because visibility is tested at each printing and an
// event may change it.
TCompiledBand *TReportPreparation::CompileBand(TReportBand *Band) {
  auto C = std::make_unique<TCompiledBand>();
  C->Band = Band;
  for (int I = 0; I < Band->MemoCount(); ++I) {
    TMemoView *M = Band->Memo(I);
    R.FMemoTable.push_back(M);
    C->Memos.push_back({M, int(R.FMemoTable.size() - 1),
                        Compile(M->Text, QStringLiteral("The memo \"%1\"").arg(M->Name)), false, QString(), 0, 0});
    C->Memos.back().Number = ShowsOneNumber(C->Memos.back().Pieces);
    R.FMemoNumbers.push_back(C->Memos.back().Number);
    // These are the memos whose text Measure needs in the first pass; only a total among them
    // makes that pass add rows up.
    if (Band->Stretched || M->AutoWidth) {
      C->Measures = true;
      for (const TPiece &P : C->Memos.back().Pieces)
        FMeasuredAggregates |= P.Kind == TPieceKind::Aggregate;
    }
  }
  FCompiled.push_back(std::move(C));
  return FCompiled.back().get();
}

// Gives the piece's value at this moment of the pass, from the current row, counters and
// accumulators. An empty variant means nothing to show, and Evaluate turns it into an empty text.
Variant TReportPreparation::Value(const TPiece &P) {
  switch (P.Kind) {
  case TPieceKind::Literal: return Variant(P.Text);
  case TPieceKind::Field: return P.Field->IsNull() ? Variant() : P.Field->AsVariant();
  case TPieceKind::Line: return Variant(static_cast<long long>(FLine));
  case TPieceKind::LineAll: return Variant(static_cast<long long>(FLineAll));
  case TPieceKind::Page: return Variant(FPage);
  case TPieceKind::TotalPages: return Variant(FTotalPages);
  case TPieceKind::Aggregate: {
    const TAggregate &A = FAggs[size_t(P.Agg)];
    const TAccumulator &Acc = A.Acc[int(P.Scope)];
    switch (A.Func) {
    // A sum over no values is 0, while average, minimum and maximum of none are empty.
    case TAggFunc::Sum: return Variant(double(Acc.Sum));
    case TAggFunc::Avg: return Acc.Values ? Variant(double(Acc.Sum / Acc.Values)) : Variant();
    case TAggFunc::Min: return Acc.Values ? Variant(double(Acc.Min)) : Variant();
    case TAggFunc::Max: return Acc.Values ? Variant(double(Acc.Max)) : Variant();
    case TAggFunc::Count: return Variant(static_cast<long long>(Acc.Rows));
    }
    return Variant();
  }
  case TPieceKind::Variable: {
    Variant V;
    // Without a handler V stays empty and the memo shows nothing for the name.
    if (R.OnGetValue)
      R.OnGetValue(P.Text, V);
    return V;
  }
  }
  return Variant();
}

// Builds the memo's text from its pieces. The display format applies to each value, not to the
// literals or the joined text.
QString TReportPreparation::Evaluate(TCompiledMemo &C) {
  QString Out;
  const TDisplayFormat &Fmt = C.Memo->DisplayFormat;
  for (const TPiece &P : C.Pieces) {
    if (P.Kind == TPieceKind::Literal) {
      Out += P.Text;
      continue;
    }
    QString Text;
    Variant V;
    if (P.Kind == TPieceKind::Field && Fmt.Kind == TFormatKind::Text) {
      // A field shown unformatted passes its text as its value.
      Text = P.Field->AsString();
      V = Variant(Text);
    } else {
      V = Value(P);
      if (VarIsNull(V) || VarIsEmpty(V))
        Text.clear();
      else if (VarIsNumeric(V) && !std::isfinite(V.AsDouble()))
        Text = ReportOverflowMark; // a sum beyond the numbers a double shows
      else if (Fmt.Kind == TFormatKind::Numeric && !Fmt.FormatStr.isEmpty() && VarIsNumeric(V))
        Text = FormatFloat(Fmt.FormatStr, V.AsDouble());
      else
        Text = V.AsString();
    }
    // Called for null values too, with an empty Text, but not for literals.
    C.Memo->ValueFormatted(V, Text, Fmt);
    if (C.Pieces.size() == 1)
      return Text;
    Out += Text;
  }
  return Out;
}

// Evaluates the band's memos (texts only where they are drawn or measured) and gives
// the band's height.
double TReportPreparation::Measure(TCompiledBand &B) {
  TReportBand *Band = B.Band;
  // The band's own height is the minimum; growing memos can only raise it.
  double H = Band->Height;
  // The first pass has nothing to do on a band of fixed size nobody watches.
  if (FMeasureOnly && !B.Measures && !R.OnBeforePrint && !R.OnAfterPrint)
    return H;
  for (TCompiledMemo &C : B.Memos) {
    TMemoView *M = C.Memo;
    // Tested before the memo's event, so a memo hidden at this point gets no event. One that its
    // handler hides is left out later by Emit.
    if (!M->Visible)
      continue;
    if (R.OnBeforePrint)
      R.OnBeforePrint(M);
    const bool Grows = Band->Stretched && M->StretchMode != TStretchMode::None;
    // Set anew for each row, since the last row may have left a wider or taller result.
    C.Width = M->Width;
    C.Height = M->Height;
    if (!FMeasureOnly || Grows || M->AutoWidth) {
      C.Text = Evaluate(C);
      if (M->AutoWidth) {
        double W = 0;
        for (const QString &L : ReportTextLines(M->Font, C.Text, 0, false))
          W = std::max<double>(W, TextMeasurer().TextWidth(M->Font, L));
        // The gaps added here are taken off again when lines are broken below: a widest line of 80
        // with gaps of 2 gives 84, and wrapping at 80 leaves that line whole.
        C.Width = W + 2 * M->GapX;
      }
      if (Grows) {
        const auto Lines = ReportTextLines(M->Font, C.Text, C.Width - 2 * M->GapX, C.Wraps());
        // Three lines of 15 pixels with a gap of 1 need 47; with Top 2 the band becomes at least
        // 49 high.
        const double Needed = double(Lines.size()) * TextMeasurer().TextHeight(M->Font) + 2 * M->GapY;
        C.Height = std::max(M->Height, Needed);
        H = std::max(H, M->Top + C.Height);
      }
    }
    if (R.OnAfterPrint)
      R.OnAfterPrint(M);
  }
  // A second loop, because the band's final height is known only after each memo has been
  // measured. With H 49 and Top 2 such a memo gets 47 and ends at the band's bottom.
  for (TCompiledMemo &C : B.Memos)
    if (C.Memo->Visible && Band->Stretched && C.Memo->StretchMode == TStretchMode::MaxHeight)
      C.Height = H - C.Memo->Top;
  return H;
}

// Records the band at Y with the texts and sizes of its latest Measure. Part limits it to some
// rows of a split band.
void TReportPreparation::Emit(TCompiledBand &B, double Y, const TPart *Part) {
  if (FMeasureOnly) {
    // What the second pass will place, so that it takes its memory at once.
    ++FCount.Bands;
    for (const TCompiledMemo &C : B.Memos)
      if (C.Memo->Visible) {
        ++FCount.Cells;
        // Adds 1 or 0: a size is stored per cell only for bands that measure.
        FCount.Sizes += B.Measures;
      }
    return;
  }
  TPreparedPages &P = FPages;
  // Waits for 64 placed bands as a sample and for the free room to fall below 4096 characters.
  // Without a measuring pass the band count is 0 and nothing is estimated.
  if (!FTextsReserved && FCount.Bands > 0 && P.Bands.size() >= 64 && P.Texts.size() + 4096 > P.Texts.capacity()) {
    // Growing the texts of a long report step by step copies and faults in their
    // memory again and again: the bands so far tell what all of them need.
    FTextsReserved = true;
    // With 6400 characters in 64 bands and 1000 bands counted: 100 * 1000 * 1.125 + 4096 = 116596.
    const double Estimate = double(P.Texts.size()) / double(P.Bands.size()) * double(FCount.Bands) * 1.125 + 4096;
    if (Estimate > double(P.Texts.capacity()) && Estimate < double(std::numeric_limits<int32_t>::max()))
      P.Texts.reserve(qsizetype(Estimate));
  }
  const qsizetype TextStart = P.Texts.size();
  // The band's top moves up by the rows already shown, so memos keep their own Top. For a part
  // from 700 at Y 0, a memo with Top 710 lands 10 pixels below the margin.
  const double Shift = Part ? Part->From : 0;
  // Taken before the band is added, so the size of Bands is this band's index. The clips thus stay
  // in band order, which the renderer's binary search relies on.
  if (Part)
    P.Clips.push_back({P.Bands.size(), float(FTop + Y), float(FTop + Y + Part->To - Part->From)});
  P.Bands.push_back({float(FTop + Y - Shift), B.Measures ? int32_t(P.Sizes.size()) : -1, int64_t(P.Cells.size()), TextStart});
  for (const TCompiledMemo &C : B.Memos) {
    if (!C.Memo->Visible)
      continue;
    // A memo crossing the cut goes into both parts with its whole text; the clip decides which
    // rows show.
    if (Part && (C.Memo->Top >= Part->To || C.Memo->Top + C.Height <= Part->From))
      continue;
    P.Texts += C.Text;
    if (P.Texts.size() - TextStart > std::numeric_limits<int32_t>::max())
      throw Exception(QStringLiteral("The band \"%1\" holds too much text").arg(B.Band->Name));
    // The end is relative to the band's first character, and the next cell starts there. A skipped
    // memo must therefore add neither text nor cell.
    P.Cells.push_back({C.Index, int32_t(P.Texts.size() - TextStart)});
    if (B.Measures)
      P.Sizes.push_back({float(C.Width), float(C.Height)});
  }
  if (P.Sizes.size() > size_t(std::numeric_limits<int32_t>::max()))
    throw Exception(QStringLiteral("The report \"%1\" has too many pages").arg(R.Name));
}

// Adds the current row to the aggregates. The fields are read first, so calls on the same field
// share one reading.
void TReportPreparation::AddRow() {
  for (TRowValue &V : FRowValues)
    V.HasValue = ReportFieldNumber(V.Field, V.Value);
  for (TAggregate &A : FAggs) {
    // An aggregate naming another data band receives no rows from this one.
    if (A.Band && A.Band != FMaster->Band)
      continue;
    const TRowValue *V = A.Slot >= 0 ? &FRowValues[size_t(A.Slot)] : nullptr;
    for (TAccumulator &Acc : A.Acc) {
      ++Acc.Rows;
      if (!V || !V->HasValue)
        continue;
      Acc.Sum += V->Value;
      Acc.Min = Acc.Values ? std::min(Acc.Min, V->Value) : V->Value;
      Acc.Max = Acc.Values ? std::max(Acc.Max, V->Value) : V->Value;
      ++Acc.Values;
    }
  }
}

// The height a column or page footer takes: a growing one as its texts make it now.
double TReportPreparation::ClosingHeight(TCompiledBand *B) {
  if (!B)
    return 0;
  // Measuring raises the memo events, so a handler on a growing footer may run more often than the
  // footer is printed.
  return B->Measures ? Measure(*B) : B->Band->Height;
}

// Where the page's content must end to leave room for its column and page footers.
double TReportPreparation::ContentLimit() {
  // With 1000 pixels of height, a page footer of 30 and a column footer of 50, content ends at
  // 920.
  return FHeight - ClosingHeight(FPageFooter) - ClosingHeight(FColumnFooter);
}

// The row of band B at or above Cut (and below From only when nothing else can go)
// where it is split: a line of text crossing it goes whole to the next part.
double TReportPreparation::CutAt(TCompiledBand &B, double Cut, double From) {
  if (FMeasureOnly) // the first pass sizes and evaluates only what sizes a band
    for (TCompiledMemo &C : B.Memos) {
      if (!C.Memo->Visible)
        continue;
      // Measure may have returned early for such a band, so the sizes are filled in here; both
      // passes must cut at the same row or their page counts would differ.
      if (!B.Measures) {
        C.Width = C.Memo->Width;
        C.Height = C.Memo->Height;
      }
      if (!(B.Band->Stretched && C.Memo->StretchMode != TStretchMode::None) && !C.Memo->AutoWidth)
        C.Text = Evaluate(C);
    }
  // Moving the cut up for one memo can make it cross a line of another, so the memos are checked
  // again until the cut stays put.
  for (;;) {
    double New = Cut;
    for (const TCompiledMemo &C : B.Memos) {
      const TMemoView *M = C.Memo;
      if (!M->Visible || C.Text.isEmpty() || M->Top >= New || M->Top + C.Height <= New)
        continue;
      const auto Lines = ReportTextLines(M->Font, C.Text, C.Width - 2 * M->GapX, C.Wraps());
      const double LineHeight = TextMeasurer().TextHeight(M->Font);
      const double Total = LineHeight * double(Lines.size());
      // The same vertical placement as the renderer uses, so the cut falls between lines as drawn.
      double Y = M->Top + M->GapY;
      if (M->VAlign == TVAlign::Center)
        Y += (C.Height - 2 * M->GapY - Total) / 2;
      else if (M->VAlign == TVAlign::Bottom)
        Y += C.Height - 2 * M->GapY - Total;
      // A cut above or below the text crosses no line. The height test also keeps the division
      // below from dividing by zero.
      if (LineHeight <= 0 || New <= Y || New >= Y + Total)
        continue;
      // With Y 10, lines of 15 and a cut at 50, two whole lines fit and the cut moves up to 40.
      const double Boundary = Y + std::floor((New - Y) / LineHeight) * LineHeight;
      // A boundary at or before From would leave this part empty and the split would not advance;
      // the line is then cut through.
      if (Boundary < New && Boundary > From)
        New = Boundary;
    }
    if (New == Cut)
      return Cut;
    Cut = New;
  }
}

// A band taller than the room left on an empty page: its rows that fit stay on this
// page and the rest continues on the next ones, so nothing runs over the footers.
void TReportPreparation::PlaceSplit(TCompiledBand &B, double H) {
  // With 900 pixels of room on each page and no line in the way, a band of 2000 goes out as 0-900,
  // 900-1800 and 1800-2000.
  double From = 0;
  for (;;) {
    // Worked out again for each page, as headers and growing footers may take a different height
    // there.
    const double Room = ContentLimit() - FY;
    // With no room at all the rest is placed in one piece; otherwise the loop would add pages
    // without end.
    if (H - From <= Room || Room <= 0) {
      const TPart Part{From, H};
      Emit(B, FY, From > 0 ? &Part : nullptr);
      FY += H - From;
      return;
    }
    const TPart Part{From, CutAt(B, From + Room, From)};
    Emit(B, FY, &Part);
    // Advanced before the break, because the column footer is placed at FY, right under the
    // content.
    FY += Part.To - From;
    FContentOnPage = true;
    BreakPage();
    From = Part.To;
  }
}

// Does nothing for a band the report lacks. MayBreak is false for the title, headers and column
// footer, which belong to the page being opened or closed.
void TReportPreparation::Place(TCompiledBand *B, bool MayBreak) {
  if (!B)
    return;
  // Raised before measuring, so a handler's changes to the band's memos count in its height.
  if (R.OnBeforePrint)
    R.OnBeforePrint(B->Band);
  double H = Measure(*B);
  double Limit = MayBreak ? ContentLimit() : 0;
  // On a page without content a break would not help: a band too tall for it would break again and
  // again, so it goes to PlaceSplit.
  if (MayBreak && FContentOnPage && FY + H > Limit) {
    BreakPage();
    // Measured again because the page number and page totals have changed, and with them perhaps
    // the texts and the height. The row itself is added only after the break, so it counts on the
    // page that shows it.
    H = Measure(*B);
    Limit = ContentLimit();
  }
  // The first pass adds rows up only when what it measures shows a total.
  if (B == FMaster && (!FMeasureOnly || FMeasuredAggregates))
    AddRow();
  if (MayBreak && FY + H > Limit)
    PlaceSplit(*B, H);
  else {
    Emit(*B, FY);
    FY += H;
  }
  if (MayBreak)
    FContentOnPage = true;
  if (R.OnAfterPrint)
    R.OnAfterPrint(B->Band);
}

// Opens a page and places what stands at its top. The page totals are cleared here, after
// FinishPage has printed them for the page before.
void TReportPreparation::StartPage() {
  ++FPage;
  // Index of the page's first band, so it must be stored before any band is placed. The renderer
  // reads from it up to the next page's entry.
  if (!FMeasureOnly)
    FPages.PageBands.push_back(FPages.Bands.size());
  FY = 0;
  FContentOnPage = false;
  for (TAggregate &A : FAggs)
    A.Acc[int(TAggScope::Page)] = TAccumulator();
  if (FPage == 1)
    Place(FTitle, false);
  Place(FPageHeader, false);
  // Still false on the first page, where Pass places the master header itself.
  if (FInData)
    Place(FMasterHeader, false);
}

// The column footer follows the content, while the page footer is placed by hand because it stands
// at the bottom of the page and not at FY.
void TReportPreparation::FinishPage() {
  Place(FColumnFooter, false);
  if (FPageFooter) {
    if (R.OnBeforePrint)
      R.OnBeforePrint(FPageFooter->Band);
    const double H = Measure(*FPageFooter);
    Emit(*FPageFooter, FHeight - H);
    if (R.OnAfterPrint)
      R.OnAfterPrint(FPageFooter->Band);
  }
}

// The old page is closed first, while the page number and page totals are still its own.
void TReportPreparation::BreakPage() {
  FinishPage();
  StartPage();
}

// Lays out the whole report once. Counters, totals and pages start afresh, so the measuring and
// the drawing pass take the same path; the data set is read from its first row in each.
void TReportPreparation::Pass() {
  FPage = 0;
  FLine = FLineAll = 0;
  FInData = false;
  FPages.Reset();
  for (TAggregate &A : FAggs)
    for (TAccumulator &Acc : A.Acc)
      Acc = TAccumulator();
  StartPage();
  TReportDataSet *RD = FMaster ? FMaster->Band->DataSet : nullptr;
  if (RD && RD->DataSet) {
    TDataSet *D = RD->DataSet;
    D->First();
    if (RD->OnFirst)
      RD->OnFirst(RD);
    Place(FMasterHeader, false);
    // Set only after the header above, so later pages repeat it and the first one shows it once.
    FInData = true;
    bool First = true;
    QString Group;
    while (!D->Eof()) {
      if (FGroupHeader) {
        QString V;
        for (const TPiece &P : FConditionPieces)
          V += P.Kind == TPieceKind::Literal ? P.Text : Value(P).AsString();
        // Only neighbouring rows are compared, so the data must come sorted by the condition: keys
        // A, A, B, A make three groups.
        if (First || V != Group) {
          if (!First) {
            Place(FGroupFooter, true);
            if (FGroupHeader->Band->StartNewPage && FContentOnPage)
              BreakPage();
          }
          // Cleared between the old group's footer, which still shows these totals, and the new
          // group's header.
          for (TAggregate &A : FAggs)
            A.Acc[int(TAggScope::Group)] = TAccumulator();
          FLine = 0;
          Group = V;
          Place(FGroupHeader, true);
        }
      }
      First = false;
      // Counted before placing, so the first row shows 1.
      ++FLine;
      ++FLineAll;
      Place(FMaster, true);
      D->Next();
      if (RD->OnNext)
        RD->OnNext(RD);
    }
    // Closes the last group, which no change of key ends. An empty data set has no group and gets
    // no footer.
    if (FGroupHeader && !First)
      Place(FGroupFooter, true);
  }
  FinishPage();
}

// Compiles first and lays out after. A band is compiled only where it can be used: the master
// header and group header need a data band, the group footer needs a group header.
void TReportPreparation::Run() {
  R.FPages.Reset();
  R.FMemoTable.clear();
  R.FMemoNumbers.clear();
  // Pixels per millimetre at 96 to the inch: a margin of 10 mm is about 37.8 pixels.
  const double Mm = 96 / 25.4;
  FLeft = R.Page.LeftMargin * Mm;
  FTop = R.Page.TopMargin * Mm;
  FHeight = R.Page.PrintableHeight();
  if (R.Page.PrintableWidth() <= 0 || FHeight <= 0)
    throw Exception(QStringLiteral("The margins of the report \"%1\" leave no room on the paper").arg(R.Name));
  // Only the first visible band of a kind is compiled; further ones of that kind are not printed.
  const auto FirstOf = [&](TBandKind Kind) -> TCompiledBand * {
    for (int I = 0; I < R.BandCount(); ++I)
      if (TReportBand *B = R.Band(I); B->Kind == Kind && B->Visible)
        return CompileBand(B);
    return nullptr;
  };
  FTitle = FirstOf(TBandKind::Title);
  FPageHeader = FirstOf(TBandKind::PageHeader);
  FMaster = FirstOf(TBandKind::MasterData);
  // Links the band to its data set by name. The link is stored in the report's own band, so it is
  // still there at the next preparation.
  if (FMaster && !FMaster->Band->DataSet)
    for (TReportDataSet *D : R.DataSets)
      if (D && D->Name.compare(FMaster->Band->DataSetName, Qt::CaseInsensitive) == 0)
        FMaster->Band->DataSet = D;
  FMasterHeader = FMaster ? FirstOf(TBandKind::MasterHeader) : nullptr;
  FGroupHeader = FMaster ? FirstOf(TBandKind::GroupHeader) : nullptr;
  FGroupFooter = FGroupHeader ? FirstOf(TBandKind::GroupFooter) : nullptr;
  FColumnFooter = FirstOf(TBandKind::ColumnFooter);
  FPageFooter = FirstOf(TBandKind::PageFooter);
  if (FGroupHeader) {
    const QString &C = FGroupHeader->Band->Condition;
    const QString Owner = QStringLiteral("The group band \"%1\"").arg(FGroupHeader->Band->Name);
    // A condition without brackets is one expression, such as ds."City"; with brackets it is a
    // text that may join several fields.
    FConditionPieces = C.contains(QLatin1Char('[')) ? Compile(C, Owner) : std::vector<TPiece>{CompileExpression(C, Owner)};
  }
  FTotalPages = 0;
  if (R.DoublePass) {
    FMeasureOnly = true;
    Pass();
    // The page counter stands at the last page after the pass, which makes it the total for the
    // second one.
    FTotalPages = FPage;
  }
  FMeasureOnly = false;
  // The counts are 0 when there was no measuring pass, and these calls then reserve nothing.
  FPages.Bands.reserve(FCount.Bands);
  FPages.Cells.reserve(FCount.Cells);
  FPages.Sizes.reserve(FCount.Sizes);
  Pass();
}

// Prepares the pages anew. If anything throws, the pages and the memo table are emptied before the
// exception goes on, so no half-built report is left to draw.
void TReport::PrepareReport() {
  TReportPreparation P(*this);
  try {
    P.Run();
  } catch (...) {
    FPages.Reset();
    FMemoTable.clear();
    throw;
  }
}
