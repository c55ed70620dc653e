/*
 * Turns typed texts into numbers and numbers into display texts through a table of units for one
 * kind of quantity. Three selections steer it: the unit values are calculated in, the one they are
 * shown in and the one assumed for input without a unit. ParseValue scales a text into the
 * calculation unit; FormatValue picks a unit and hands over to FormatInUnit, which scales back and
 * builds the mask. TNumericEditCalculator joins such a table with a duration tool, and the free
 * routines extend number and date patterns.
 */
#include "framework/core/JmDisplayFormat.h"

#include "framework/core/JDateTexts.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCompare.h"

#include <QDate>
#include <cmath>

// --- TMultiplyFormatItem ---------------------------------------------------------

TMultiplyFormatItem::TMultiplyFormatItem(TCollection *Collection) : TCollectionItem(Collection) {}

void TMultiplyFormatItem::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TMultiplyFormatItem *>(Source)) {
    TCollection *Owner = Collection();
    if (Owner)
      Owner->BeginUpdate();
    FName = Other->FName;
    FMultiplier = Other->FMultiplier;
    FDisplayFormat = Other->FDisplayFormat;
    if (Owner)
      Owner->EndUpdate();
    return;
  }
  TCollectionItem::Assign(Source);
}

// --- TMultiplyFormatCalcCollection ---------------------------------------------------

namespace {

// Multiplier tells how many of the unit make one base unit: 0.001 for km, 100 for cm. An empty
// DisplayFormat leaves the mask to FormatInUnit.
struct TUnitRow {
  const char *Name;
  double Multiplier;
  const char *DisplayFormat;
};

// The first row of each kind is its base unit with multiplier 1. Reselect falls back to row 0, so
// the order matters. A kind not listed gives an empty table.
std::vector<TUnitRow> UnitTable(TMultiplyFormat Kind) {
  switch (Kind) {
  case mfMetr:
    return {{"m", 1, ""},          {"km", 0.001, ""},      {"dm", 10, ""},
            {"cm", 100, ""},       {"mm", 1000, " #,##0.#"}, {"mim", 1000000, ""},
            {"nm", 1000000000, ""}, {"cal", 39.37, ""},     {"in", 39.37, ""},
            {"ft", 3.2808, ""}};
  case mfMetr2:
    return {{"m2", 1, ""},   {"ar", 0.01, ""},     {"har", 0.0001, ""}, {"km2", 0.000001, ""},
            {"dm2", 100, ""}, {"cm2", 10000, ""}, {"mm2", 1000000, ""}};
  case mfMetr3:
    return {{"m3", 1, ""},   {"km3", 0.000000001, ""}, {"dm3", 1000, ""},
            {"l", 1000, ""}, {"cm3", 1000000, ""},     {"mm3", 1000000000, ""}};
  case mfWeight:
    return {{"kg", 1, ""}, {"t", 0.001, ""}, {"dag", 100, ""}, {"g", 1000, ""}, {"mg", 1000000, ""}};
  case mfVolume:
    return {{"l", 1, ""},    {"km3", 0.000000000001, ""}, {"m3", 0.001, ""}, {"cub", 0.001, ""},
            {"hl", 0.01, ""}, {"dm3", 1, ""},               {"cl", 100, ""},   {"ml", 1000, ""}};
  case mfSpeed:
    return {{"m/s", 1, ""},
            {"m/h", 3600, ""},
            {"km/h", 3.6, ""},
            {"kmph", 3.6, ""},
            {"km/s", 0.001, ""},
            {"mph", 2.2369807719630992815, ""},
            {"mmph", 2.2369807719630992815, ""},
            {"fps", 1 / 0.3048, ""},
            {"c", 1.0 / 300000000, ""}};
  default: return {};
  }
}

// X * N is a whole number (rounded half up) within 1e-7.
bool RoundsTo(double X, double N) {
  // With N = 100, X = 0.25 gives 25 and passes; 0.125 gives 12.5, which is 0.5 away from 13, and
  // fails. The tolerance absorbs binary rounding.
  const double V = X * N;
  return std::abs(V - std::floor(V + 0.5)) < 0.0000001;
}


} // namespace

TMultiplyFormatCalcCollection::TMultiplyFormatCalcCollection()
    : TCollection(TCollectionItemClass::Of<TMultiplyFormatItem>()) {}

void TMultiplyFormatCalcCollection::SetKind(TMultiplyFormat Value) {
  if (Value == FKind)
    return;
  FKind = Value;
  RebuildUnits();
}

int TMultiplyFormatCalcCollection::IndexOfUnit(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (Units(I)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

void TMultiplyFormatCalcCollection::AddUnit(const QString &Name, const QString &DisplayFormat, double Multiplier) {
  const int Index = IndexOfUnit(Name);
  TMultiplyFormatItem *Item;
  if (Index >= 0) {
    Item = Units(Index);
  } else {
    if (Multiplier == 0)
      return;
    Item = static_cast<TMultiplyFormatItem *>(Add());
  }
  Item->SetName(Name);
  Item->SetDisplayFormat(DisplayFormat);
  Item->SetMultiplier(Multiplier);
}

// A name the table lacks is kept in Pending while the current unit stays in force, so a unit can
// be set before its kind: "t" asked for in a length table is selected once the kind changes to
// weight.
void TMultiplyFormatCalcCollection::Select(TSelection &Sel, const QString &Name) {
  if (Name == Sel.Name) {
    Sel.Pending.clear();
    return;
  }
  int Index = IndexOfUnit(Name);
  if (Index < 0) {
    Sel.Pending = Name;
    Index = Sel.Index;
  } else {
    Sel.Pending.clear();
  }
  if (Index == -1)
    return;
  Sel.Index = Index;
  if (ValidIndex(Index))
    Sel.Name = Units(Index)->Name();
}

void TMultiplyFormatCalcCollection::SetCalcUnit(const QString &Name) { Select(FCalc, Name); }
void TMultiplyFormatCalcCollection::SetOutUnit(const QString &Name) { Select(FOut, Name); }
void TMultiplyFormatCalcCollection::SetInUnit(const QString &Name) { Select(FIn, Name); }

// Tries the pending name first, then, except for the calculation unit, the old name, and last row
// 0. The calculation unit thus returns to the base unit on a change of kind unless another one was
// pending. Needs a table with at least one row.
void TMultiplyFormatCalcCollection::Reselect(TSelection &Sel) {
  int Index = -1;
  if (!Sel.Pending.isEmpty())
    Index = IndexOfUnit(Sel.Pending);
  if (Index >= 0)
    Sel.Pending.clear();
  else if (&Sel != &FCalc)
    Index = IndexOfUnit(Sel.Name);
  if (Index < 0)
    Index = 0;
  Sel.Index = Index;
  Sel.Name = Units(Index)->Name();
}

void TMultiplyFormatCalcCollection::RebuildUnits() {
  BeginUpdate();
  Clear();
  for (const TUnitRow &Row : UnitTable(FKind))
    AddUnit(QString::fromUtf8(Row.Name), QString::fromUtf8(Row.DisplayFormat), Row.Multiplier);
  EndUpdate();
  // An empty table has no row for Reselect to read. The output and input names stay, so "cm" is
  // found again when the kind goes back to lengths.
  if (Count() == 0) {
    FCalc.Index = FOut.Index = FIn.Index = -1;
    FCalc.Name.clear();
    return;
  }
  Reselect(FCalc);
  Reselect(FOut);
  Reselect(FIn);
}

// Dividing by the source multiplier gives base units, and the target multiplier scales on: 5 km to
// m is 5 * 1 / 0.001 = 5000.
double TMultiplyFormatCalcCollection::Convert(int FromIndex, int ToIndex, double X) const {
  return X * Units(ToIndex)->Multiplier() / Units(FromIndex)->Multiplier();
}

double TMultiplyFormatCalcCollection::ToCalcByName(const QString &Name, double X) const {
  const int Index = IndexOfUnit(Name);
  return Index < 0 || !ValidIndex(FCalc.Index) ? X : ToCalc(Index, X);
}

// With metres as the calculation unit, "2,5 km" splits into 2.5 and "KM" and gives 2500. The unit
// comes from the text, else from UnitName, else from the input selection; a unit the table lacks
// leaves the number unscaled.
double TMultiplyFormatCalcCollection::ParseValue(const QString &Text, const QString &UnitName) const {
  // Until the first letter, signs, digits and decimal points ("." or ",")
  // make the number; everything else is the unit.
  const QString S = Text.toUpper();
  const QChar Dec = FormatSettings().DecimalSeparator;
  QString Number, Unit;
  bool InUnit = false;
  for (QChar C : S) {
    if (!InUnit && C.isLetter())
      InUnit = true;
    if (!InUnit && (C.isDigit() || C == QLatin1Char('+') || C == QLatin1Char('-')))
      Number += C;
    else if (!InUnit && (C == QLatin1Char('.') || C == QLatin1Char(',') || C == Dec))
      Number += Dec;
    else
      Unit += C;
  }
  for (QChar C : {QChar(' '), QChar(0x00A0), QChar('+'), QChar(','), QChar('-'), QChar('.')})
    Unit.remove(C);
  double X;
  if (!TryStrToFloat(Number, X))
    X = 0;
  if (Unit.isEmpty())
    Unit = UnitName;
  if (Unit.isEmpty() && ValidIndex(FIn.Index))
    Unit = Units(FIn.Index)->Name();
  return Unit.isEmpty() ? X : ToCalcByName(Unit, X);
}

QString TMultiplyFormatCalcCollection::FormatValue(const QString &UnitName, double X) const {
  int Index = IndexOfUnit(UnitName.isEmpty() ? FOut.Name : UnitName);
  if (Index < 0)
    Index = FCalc.Index;
  if (!ValidIndex(Index))
    return FormatNumberMask(QString(), X);
  QString Name = Units(Index)->Name();
  // Shrinking overrides the unit asked for, but only while the calculation unit is the base unit,
  // because the thresholds below are in base units.
  if (FCalcShrink && ValidIndex(FCalc.Index)) {
    // Indexed by FKind, so the entries must keep the order of TMultiplyFormat; an empty text
    // excludes the kind from shrinking.
    static const char *const Bases[] = {"", "", "m", "m2", "m3", "kg", "l", ""};
    const QString Base = QLatin1String(Bases[FKind]);
    const QString Out = FOut.Name;
    if (!Base.isEmpty() && FCalc.Name.compare(Base, Qt::CaseInsensitive) == 0) {
      const bool Small = X < 1 && RoundsTo(X, 100);
      const char *Pick = nullptr; // nil: the output unit
      // For lengths, 2500 is a whole number of hundreds and becomes km, 2530 stays m, 3 takes the
      // output unit, 0.25 becomes cm (25) and 0.125 mm (125).
      switch (FKind) {
      case mfMetr: Pick = X > 1000 && RoundsTo(X, 0.01) ? "km" : X > 5 ? "m" : X >= 1 ? nullptr : Small ? "cm" : "mm"; break;
      case mfMetr2: Pick = X > 1000000 ? "km2" : X >= 1 ? nullptr : Small ? "dm2" : "cm2"; break;
      case mfMetr3: Pick = X > 5 ? "m3" : X >= 1 ? nullptr : "dm3"; break;
      case mfWeight: Pick = X > 1000 && RoundsTo(X, 0.01) ? "t" : X > 5 ? "kg" : X >= 1 ? nullptr : Small ? "dag" : "g"; break;
      case mfVolume: Pick = X > 5000 && RoundsTo(X, 0.01) ? "m3" : X > 5 ? "l" : X >= 1 ? nullptr : Small ? "cl" : "ml"; break;
      default: break;
      }
      Name = Pick ? QLatin1String(Pick) : Out;
    }
  }
  return FormatInUnit(Name, X);
}

QString TMultiplyFormatCalcCollection::FormatInUnit(const QString &UnitName, double X) const {
  int Index = IndexOfUnit(UnitName);
  if (Index < 0)
    Index = FOut.Index;
  if (!ValidIndex(Index))
    Index = FCalc.Index;
  if (!ValidIndex(Index) || !ValidIndex(FCalc.Index))
    return FormatNumberMask(QString(), X);
  const TMultiplyFormatItem *Unit = Units(Index);
  QString Mask = Unit->DisplayFormat().isEmpty() ? QStringLiteral("#,##0.####") : Unit->DisplayFormat();
  // Only the first section of the unit's format is used, as the negative and zero sections are
  // built below. The name is quoted so that none of its characters act as mask codes: m gives
  // #,##0.####"m".
  Mask = Mask.section(QLatin1Char(';'), 0, 0) + DoubleQuoted(Unit->Name());
  // A zero prints nothing; no blank between the number and the unit.
  return FormatNumberMask(Mask + QStringLiteral(";-") + Mask + QStringLiteral(";\"\""), FromCalc(Index, X));
}

void TMultiplyFormatCalcCollection::Assign(TPersistent *Source) {
  // The rows are copied first so that the copied indexes point at them. FKind is set directly,
  // since SetKind would rebuild the table and lose added units.
  TCollection::Assign(Source);
  if (auto *Other = qobject_cast<TMultiplyFormatCalcCollection *>(Source)) {
    FCalc = Other->FCalc;
    FOut = Other->FOut;
    FIn = Other->FIn;
    FKind = Other->FKind;
    FCalcShrink = Other->FCalcShrink;
  }
}

// --- TNumericEditCalculator ---------------------------------------------------------------

TNumericEditCalculator::TNumericEditCalculator(QObject *Parent) : TPersistent(Parent) {}

TNumericEditCalculator::~TNumericEditCalculator() = default;

// A second call keeps the existing tool but runs InitDefaults again. The tool becomes a child of
// this object, which then deletes it.
void TNumericEditCalculator::Initialize() {
  if (!FDurationTool) {
    FDurationTool = CreateDurationTool();
    FDurationTool->setParent(this);
  }
  InitDefaults();
}

TTimeFmtToolPersist *TNumericEditCalculator::CreateDurationTool() { return new TTimeFmtToolPersist(); }

void TNumericEditCalculator::SetDefaultCalcUnit(const QString &Value) {
  FTable.SetCalcUnit(Value);
  UpdateValidChars();
}

void TNumericEditCalculator::SetDefaultCalcOutUnit(const QString &Value) {
  FTable.SetOutUnit(Value);
  UpdateValidChars();
}

void TNumericEditCalculator::SetDefaultCalcInUnit(const QString &Value) {
  FTable.SetInUnit(Value);
  UpdateValidChars();
}

void TNumericEditCalculator::SetMultiplyFormat(TMultiplyFormat Value) {
  FTable.SetKind(Value);
  UpdateValidChars();
}

void TNumericEditCalculator::SetCalcShrink(bool Value) {
  FTable.SetCalcShrink(Value);
  UpdateValidChars();
}

// Copies the settings instead of adopting the object, so Value stays the caller's. With nothing to
// copy, UpdateValidChars still runs.
void TNumericEditCalculator::SetDurationTool(TTimeFmtToolPersist *Value) {
  if (FDurationTool && Value && Value != FDurationTool)
    FDurationTool->Assign(Value);
  UpdateValidChars();
}

void TNumericEditCalculator::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TNumericEditCalculator *>(Source)) {
    FTable.Assign(&Other->FTable);
    FDisplayFormatWithUnits = Other->FDisplayFormatWithUnits;
    if (FDurationTool && Other->FDurationTool)
      FDurationTool->Assign(Other->FDurationTool);
    UpdateValidChars();
    return;
  }
  TPersistent::Assign(Source);
}

// --- Free routines ------------------------------------------------------------------------------

QString ApplyPercentTemplate(const QString &Template, const QString &Value) {
  // A template without the placeholder is dropped and the value stands alone; otherwise each "%s"
  // is filled: "(%s)" with "5" gives "(5)".
  if (!Template.contains(QLatin1String("%s")))
    return Value;
  QString Result = Template;
  return Result.replace(QStringLiteral("%s"), Value);
}

// Both spellings of the five-letter code become the month name in quotes, which FormatDateTimeExt
// copies untouched, so letters of the name are not read as date codes.
QString FormatDateWithMonthName(const QString &Format, TDateTime DateTime) {
  QString F = Format;
  F.replace(QStringLiteral("mmmmm"), QStringLiteral("MMMMM"), Qt::CaseSensitive);
  F.replace(QStringLiteral("MMMMM"), DoubleQuoted(MonthNameGenitive(DateTime)), Qt::CaseSensitive);
  return FormatDateTimeExt(F, DateTime);
}

// With "[00]" in the mask, zero decimals print as underscores: "0.[00]" turns 5 into "5,__", while
// 5.25 keeps its digits. That comma is fixed, whatever the locale's separator.
QString FormatNumberMask(const QString &Mask, double X) {
  if (!Mask.contains(QLatin1String("[00]")))
    return FormatFloat(Mask, X);
  QString M = Mask;
  M.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  QString Text = FormatFloat(M, X);
  return Text.replace(QString(FormatSettings().DecimalSeparator) + QStringLiteral("00"), QStringLiteral(",__"));
}

// Adds w, ww and iiii to the date codes: the ISO week, the same in two digits, and the year that
// week belongs to. For 30 December 2024 "iiii-ww" gives 2025-01, because that week already counts
// to 2025.
QString FormatDateTimeExt(const QString &Format, TDateTime DateTime) {
  int Year, Month, Day;
  DecodeDate(DateTime, Year, Month, Day);
  int WeekYear = Year;
  const int Week = QDate(Year, Month, Day).weekNumber(&WeekYear);
  QString F;
  QChar Quote;
  for (qsizetype I = 0; I < Format.size(); ++I) {
    const QChar C = Format[I];
    if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
      F += C;
      continue;
    }
    if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
      Quote = C;
      F += C;
      continue;
    }
    const QChar L = C.toLower();
    auto Next = [&](qsizetype K) { return I + K < Format.size() ? Format[I + K].toLower() : QChar(); };
    if (L == QLatin1Char('w')) {
      const bool Two = Next(1) == QLatin1Char('w');
      F += DoubleQuoted(Two ? QString::number(Week).rightJustified(2, QLatin1Char('0')) : QString::number(Week));
      I += Two ? 1 : 0;
    } else if (L == QLatin1Char('i') && Next(1) == QLatin1Char('i') && Next(2) == QLatin1Char('i') &&
               Next(3) == QLatin1Char('i')) {
      F += DoubleQuoted(QString::number(WeekYear));
      I += 3;
    } else {
      F += C;
    }
  }
  return FormatDateTime(F, DateTime);
}
