/*
 * Formats and parses durations held as integers in ten-thousandths of a store unit (day, hour,
 * minute or second), going through seconds on the way. A TTimeFmtToolPersist owns five
 * TTimeSecCalc objects, one per unit from second to week, and each turns one number into text by
 * its own pattern. A display mode or a custom format text sets up these objects; formatting for
 * display then spreads the value over them and joins their texts from weeks down. Parsing depends
 * on the edit mode instead and remembers its last result to report changes. The tables of
 * permitted edit characters are shared by the whole program and rebuilt when the format settings
 * change.
 */
#include "framework/core/JmTimeUtils.h"

#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Rounding.h"

#include <QRegularExpression>
#include <cmath>

// Null before JmTimeUtilsInitialization and again after JmTimeUtilsFinalization.
TTimeFmtToolPersist *DefaultTimeFmtTool = nullptr;

namespace {

// These three tables are indexed by TTimeUnitKind, and ApplyCustomFormat turns an index into
// UnitLetters back into a kind, so their order must follow that enumeration.
const char16_t UnitLetters[5] = {u's', u'm', u'h', u'd', u'w'};
const char16_t *const ShortUnitWords[5] = {u"s", u"m", u"h", u"d", u"t"};
const char16_t *const LongUnitWords[5] = {u" sec", u" min", u" godz", u" dn", u" ty"};


// Num / Den rounded to the nearest integer, halves to even (Den > 0).
int64_t RoundDiv(__int128 Num, int64_t Den) {
  // Division cuts toward zero, so a negative remainder is first moved into 0..Den-1. For -5 / 2, Q
  // = -2 and R = -1 become -3 and 1; that is a tie with Q odd, so the result is -2.
  __int128 Q = Num / Den, R = Num % Den;
  if (R < 0) {
    --Q;
    R += Den;
  }
  const __int128 Twice = 2 * R;
  if (Twice > Den || (Twice == Den && (Q & 1) != 0))
    ++Q;
  return int64_t(Q);
}

struct TEditCharTables {
  std::array<TCharSet, 4> Sets;
  int ListenerId = -1;
  bool Built = false;
};

// A static inside the function is made on first use, so the order in which source files are
// initialized does not matter.
TEditCharTables &EditCharTables() {
  static TEditCharTables T;
  return T;
}

// Also serves as the listener for format settings, which is why it takes no arguments and fills
// all four sets again: the decimal separator is part of each.
void BuildEditCharTables() {
  TEditCharTables &T = EditCharTables();
  const QString Dec(FormatSettings().DecimalSeparator);
  const QString Digits = QStringLiteral("0123456789");
  // "." and "," both: a number before a unit letter may use either.
  T.Sets[eftDefault] = CharSetOf(QStringLiteral("+,-.adeghimnosz") + QChar(0x0144) + Digits + Dec);
  T.Sets[eftOnlyDigit] = CharSetOf(QStringLiteral(" ") + Digits + Dec);
  T.Sets[eftPointDH] = CharSetOf(QStringLiteral(".,") + Digits + Dec);
  T.Sets[eftPointHM] = T.Sets[eftPointDH];
  T.Built = true;
}

// A part that is nothing but a quoted text: the zero text. A quoted text with
// a number pattern after it is a unit format with a text before the number.
bool IsQuotedText(const QString &Part) {
  const QString T = Part.trimmed();
  // The first quote after the opening one must be the last character, so "a"h"b" is not a zero
  // text although it starts and ends with a quote.
  return T.size() >= 2 && T.startsWith(QLatin1Char('"')) && T.indexOf(QLatin1Char('"'), 1) == T.size() - 1;
}

} // namespace

// The codes follow the order of TTimeUnitsStore. The same order is relied on in
// SecondsPerStoreUnit, in ApplyCustomFormat and in KindOfStore in ParseDuration, so a new unit has
// to be added to all of them.
QString TimeUnitsStoreCode(TTimeUnitsStore Unit) {
  static const char *const Codes[] = {"TD", "TH", "TM", "TS"};
  return QLatin1String(Codes[Unit]);
}

int SecondsPerStoreUnit(TTimeUnitsStore Unit) {
  static const int Seconds[] = {86400, 3600, 60, 1};
  return Seconds[Unit];
}

// Built stays set after the first call, so the listener is registered once. The reference stays
// valid, but the set behind it changes with the format settings.
const TCharSet &ValidEditCharsOf(TEditFormatTimeMode Mode) {
  TEditCharTables &T = EditCharTables();
  if (!T.Built) {
    BuildEditCharTables();
    T.ListenerId = AddFormatSettingsListener(BuildEditCharTables);
  }
  return T.Sets[Mode];
}

// --- TTimeSecCalc --------------------------------------------------------------

TTimeSecCalc::TTimeSecCalc(TTimeUnitKind Kind, QObject *Parent) : TPersistent(Parent), FKind(Kind) {
  BuildDisplayFormat();
}

// FDisplayFormat is derived from the FFmt fields and must be rebuilt after a change to them. The
// setters here do so themselves; the tool writes the fields directly and then calls
// BuildDisplayFormat.
void TTimeSecCalc::SetFmtPre(const QString &Value) {
  if (Value != FFmtPre) {
    FFmtPre = Value;
    BuildDisplayFormat();
  }
}

void TTimeSecCalc::SetFmtValue(const QString &Value) {
  if (Value != FFmtValue) {
    FFmtValue = Value;
    BuildDisplayFormat();
  }
}

void TTimeSecCalc::SetFmtUnits(const QString &Value) {
  if (Value != FFmtUnits) {
    FFmtUnits = Value;
    BuildDisplayFormat();
  }
}

void TTimeSecCalc::SetFmtEmptyInfo(const QString &Value) {
  if (Value != FFmtEmptyInfo) {
    FFmtEmptyInfo = Value;
    BuildDisplayFormat();
  }
}

void TTimeSecCalc::SetFmtLongUnits(bool Value) {
  if (Value != FFmtLongUnits) {
    FFmtLongUnits = Value;
    BuildDisplayFormat();
  }
}

void TTimeSecCalc::SetFmtNeedFrac(bool Value) {
  if (Value != FFmtNeedFrac) {
    FFmtNeedFrac = Value;
    BuildDisplayFormat();
  }
}

// Composes the FormatFloat pattern: quoted prefix, digits, quoted unit. An hour with the value "h"
// and nothing else set gives 0"h " as its positive section, so 2 is shown as "2h ".
void TTimeSecCalc::BuildDisplayFormat() {
  const QString Pre = FFmtPre.isEmpty() ? QString() : DoubleQuoted(FFmtPre);
  QString Units = FFmtUnits;
  // Empty units stand for the built-in word of the kind, and "_" stands for no unit text at all.
  if (Units.isEmpty())
    Units = QString::fromUtf16(FFmtLongUnits ? LongUnitWords[FKind] : ShortUnitWords[FKind]);
  else if (Units == QLatin1String("_"))
    Units.clear();
  // The blank parts this unit from the next one, since FormatDuration joins the texts without a
  // separator. Units that already end in a blank or a separator go without it.
  if (!Units.isEmpty()) {
    const QChar Last = Units.back();
    if (Last != QLatin1Char(' ') && Last != QLatin1Char(',') && Last != QLatin1Char('.') &&
        Last != QLatin1Char(':') && Last != FormatSettings().DecimalSeparator)
      Units += QLatin1Char(' ');
    Units = DoubleQuoted(Units);
  }
  QString Value = FFmtValue;
  // Each unit letter becomes a digit place, in either case: "hh" turns into "00" and so gives at
  // least two digits.
  Value.replace(QChar(UnitLetters[FKind]), QLatin1Char('0'), Qt::CaseInsensitive);
  const QString F = Pre + Value + Units;
  // The sections are for positive, negative and zero values. With no empty info the third one is
  // an empty text, so a zero unit vanishes; with any empty info the single pattern also serves
  // zero and shows "0".
  FDisplayFormat = FFmtEmptyInfo.isEmpty() ? F + QStringLiteral(";-") + F + QStringLiteral(";\"\"") : F;
}

QString TTimeSecCalc::Text(double Value) const {
  return Visible() ? FormatFloat(FDisplayFormat, Value) : QString();
}

// Writes the unit in the notation that ApplyCustomFormat reads. Empty units are left empty and not
// replaced by the built-in word, and any empty info other than "1" is written as "/0".
QString TTimeSecCalc::FormatCode() const {
  QString Code;
  if (!FFmtPre.isEmpty())
    Code += DoubleQuoted(FFmtPre);
  Code += FFmtValue;
  if (!FFmtUnits.isEmpty())
    Code += DoubleQuoted(FFmtUnits);
  if (!FFmtEmptyInfo.isEmpty())
    Code += FFmtEmptyInfo == QLatin1String("1") ? QStringLiteral("/1") : QStringLiteral("/0");
  return Code;
}

// Copies the kind as well, so a caller whose objects have fixed kinds must put its own back, as
// SetFormatter does.
void TTimeSecCalc::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TTimeSecCalc *>(Source)) {
    FKind = Other->FKind;
    FVisible = Other->Visible();
    FFmtPre = Other->FFmtPre;
    FFmtValue = Other->FFmtValue;
    FFmtUnits = Other->FFmtUnits;
    FFmtEmptyInfo = Other->FFmtEmptyInfo;
    FFmtLongUnits = Other->FFmtLongUnits;
    FFmtNeedFrac = Other->FFmtNeedFrac;
    BuildDisplayFormat();
    return;
  }
  TPersistent::Assign(Source);
}

// --- TTimeFmtToolPersist ------------------------------------------------------------

TTimeFmtToolPersist::TTimeFmtToolPersist(QObject *Parent) : TPersistent(Parent) {
  // The position in FFormatters equals the kind, which the rest of the class relies on. The
  // objects are created as children of this one, which therefore owns them.
  for (int K = tukSecond; K <= tukWeek; ++K)
    FFormatters[size_t(K)] = new TTimeSecCalc(TTimeUnitKind(K), this);
  // UpdateFormat is called instead of Changed, so construction prepares the format text without a
  // change notice.
  RecalcIntervals();
  UpdateFormat();
}

TTimeFmtToolPersist::~TTimeFmtToolPersist() = default;

// The format text is renewed before the notice goes out, so a handler reads the new one.
void TTimeFmtToolPersist::Changed() {
  UpdateFormat();
  DoChange();
}

// The working-time lengths count only while their flag is on; otherwise a day has 24 hours and a
// week 7 days. Needed after a change to any of the four fields read here.
void TTimeFmtToolPersist::RecalcIntervals() {
  FHoursPerDay = FUseIntervalDays ? FDefaultHoursPerWorkDay : 24;
  FDaysPerWeek = FUseIntervalWeeks ? FDefaultDaysPerWorkWeek : 7;
}

void TTimeFmtToolPersist::SetTimeUnitsStore(TTimeUnitsStore Value) {
  FTimeUnitsStore = Value;
  Changed();
}

void TTimeFmtToolPersist::SetTimeUnitsDefault(TTimeUnitsStore Value) {
  FTimeUnitsDefault = Value;
  Changed();
}

void TTimeFmtToolPersist::SetRoundTo(TTimeRoundTo Value) {
  FRoundTo = Value;
  Changed();
}

void TTimeFmtToolPersist::SetZeroText(const QString &Value) {
  FZeroText = Value;
  Changed();
}

void TTimeFmtToolPersist::SetUseIntervalWeeks(bool Value) {
  FUseIntervalWeeks = Value;
  RecalcIntervals();
  Changed();
}

void TTimeFmtToolPersist::SetUseIntervalDays(bool Value) {
  FUseIntervalDays = Value;
  RecalcIntervals();
  Changed();
}

void TTimeFmtToolPersist::SetDefaultHoursPerWorkDay(int Value) {
  FDefaultHoursPerWorkDay = Value;
  RecalcIntervals();
  Changed();
}

void TTimeFmtToolPersist::SetDefaultDaysPerWorkWeek(int Value) {
  FDefaultDaysPerWorkWeek = Value;
  RecalcIntervals();
  Changed();
}

void TTimeFmtToolPersist::SetCustomFormatText(const QString &Value) {
  FCustomFormatText = Value;
  // At design time, entering a custom text also switches to custom mode. At run time in another
  // mode the text is just kept, and takes effect when the mode is set to dftCustom.
  if (FOwnerComponent && FOwnerComponent->ComponentState().testFlag(csDesigning))
    FDisplayFormatMode = dftCustom;
  if (FDisplayFormatMode == dftCustom)
    ApplyCustomFormat();
  Changed();
}

void TTimeFmtToolPersist::SetDisplayFormatMode(TDisplayFormatTimeMode Value) {
  // Setting the same mode again must do nothing, because ApplyDisplayMode would overwrite unit
  // settings changed since.
  if (Value == FDisplayFormatMode)
    return;
  FDisplayFormatMode = Value;
  ApplyDisplayMode();
  Changed();
}

void TTimeFmtToolPersist::SetEditFormatMode(TEditFormatTimeMode Value) {
  FEditFormatMode = Value;
  Changed();
}

// The given object is copied and not taken over. Assign brings the source's kind along, so the own
// kind is restored and the pattern built again with the right unit letter.
void TTimeFmtToolPersist::SetFormatter(TTimeUnitKind Kind, TTimeSecCalc *Value) {
  TTimeSecCalc *Own = FFormatters[Kind];
  if (Value && Value != Own) {
    Own->Assign(Value);
    Own->FKind = Kind;
    Own->BuildDisplayFormat();
  }
  Changed();
}

void TTimeFmtToolPersist::ApplyDisplayMode() {
  // Writes the fields directly so that the pattern is built once per unit, after the last field is
  // set.
  auto Setup = [](TTimeSecCalc *F, const QString &Value, const QString &Units, const QString &EmptyInfo,
                  bool LongUnits) {
    F->FVisible = true;
    F->FFmtPre.clear();
    F->FFmtValue = Value;
    F->FFmtUnits = Units;
    F->FFmtEmptyInfo = EmptyInfo;
    F->FFmtLongUnits = LongUnits;
    F->FFmtNeedFrac = false;
    F->BuildDisplayFormat();
  };
  const QString Dec(FormatSettings().DecimalSeparator);
  const QString Zero = QStringLiteral("0");
  switch (FDisplayFormatMode) {
  case dftCustom: ApplyCustomFormat(); break;
  // Leaves the units as their own properties have set them.
  case dftSettings: break;
  case dftPointDH:
  case dftPointHM: {
    // All five are hidden first; Setup then shows the ones this mode uses.
    for (TTimeSecCalc *F : FFormatters) {
      F->FEnabled = true;
      F->FVisible = false;
    }
    const bool DH = FDisplayFormatMode == dftPointDH;
    // The decimal separator is the unit text of the larger unit, so with a comma 2 days 4 hours
    // read "2,4 ". Minutes take two digits: 2 hours 5 minutes read "2,05 ". Both units carry empty
    // info, so a zero on either side is still shown.
    Setup(DH ? FmtDay() : FmtHour(), Zero, Dec, Zero, false);
    Setup(DH ? FmtHour() : FmtMinute(), DH ? Zero : QStringLiteral("00"), QStringLiteral(" "), Zero, true);
    break;
  }
  default: {
    for (TTimeSecCalc *F : FFormatters) {
      F->FEnabled = true;
      F->FVisible = false;
    }
    // The day has no empty info and disappears at zero, while hours, minutes and seconds stay.
    // Seconds are given no unit text and so get the built-in "s".
    const bool Days = FDisplayFormatMode == dftTime_dhms || FDisplayFormatMode == dftTime_dhm;
    const bool Seconds = FDisplayFormatMode == dftTime_dhms || FDisplayFormatMode == dftTime_hms;
    if (Days)
      Setup(FmtDay(), QStringLiteral("d"), QStringLiteral("d"), QString(), false);
    Setup(FmtHour(), QStringLiteral("hh"), QStringLiteral(":"), Zero, false);
    Setup(FmtMinute(), QStringLiteral("mm"), QStringLiteral(":"), Zero, false);
    if (Seconds)
      Setup(FmtSecond(), QStringLiteral("ss.#"), QString(), Zero, false);
    break;
  }
  }
}

// Reads the parts of the custom text in order: a store unit, interval tags, a zero text and unit
// formats. It replaces the interval flags, the zero text and the visible units, even when the text
// says nothing about them; the store unit stays if no code is found.
void TTimeFmtToolPersist::ApplyCustomFormat() {
  // The split ignores quotes, so a quoted text cannot contain a semicolon.
  const QStringList Parts = FCustomFormatText.split(QLatin1Char(';'));
  bool HaveStore = false, HaveZero = false, WorkDays = false, WorkWeeks = false;
  QString Zero;
  QStringList UnitFormats;
  for (const QString &Part : Parts) {
    // The first part with a store code is used up by it; whatever else that part holds is not
    // looked at.
    if (!HaveStore) {
      static const char *const Codes[] = {"TD", "TH", "TM", "TS"};
      int Found = -1;
      for (int I = 0; I < 4 && Found < 0; ++I)
        if (Part.contains(QLatin1String(Codes[I])))
          Found = I;
      if (Found >= 0) {
        HaveStore = true;
        FTimeUnitsStore = TTimeUnitsStore(Found);
        continue;
      }
    }
    if (Part.contains(QLatin1String("#pd"))) {
      WorkDays = true;
    } else if (Part.contains(QLatin1String("#pw"))) {
      WorkWeeks = true;
    } else if (IsQuotedText(Part)) {
      // The first quoted part wins, even if it is empty; further ones are dropped.
      if (!HaveZero) {
        HaveZero = true;
        Zero = Part.trimmed().mid(1).chopped(1);
      }
    } else if (!Part.isEmpty()) {
      UnitFormats.append(Part);
    }
  }
  FUseIntervalDays = WorkDays;
  FUseIntervalWeeks = WorkWeeks;
  FZeroText = Zero;
  RecalcIntervals();
  for (TTimeSecCalc *F : FFormatters)
    F->FVisible = false;

  FCustomUnitFormats.clear();
  for (const QString &Written : UnitFormats) {
    QString Part = Written;
    QString EmptyInfo;
    // The mark is cut out before the pattern is read, so it does not end up among the digits.
    if (Part.contains(QLatin1String("/0"))) {
      EmptyInfo = QStringLiteral("0");
      Part.remove(QStringLiteral("/0"));
    } else if (Part.contains(QLatin1String("/1"))) {
      EmptyInfo = QStringLiteral("1");
      Part.remove(QStringLiteral("/1"));
    }
    QString Pattern, Pre, Units, Quote;
    bool InQuote = false;
    // Quoted text goes to the prefix while no pattern character has been seen, and to the units
    // afterwards: "ca "h" godz" gives the prefix "ca ", the pattern h and the units " godz". Text
    // after a quote that is never closed is lost.
    for (QChar C : Part) {
      if (C == QLatin1Char('"')) {
        if (InQuote)
          (Pattern.isEmpty() ? Pre : Units) += Quote;
        Quote.clear();
        InQuote = !InQuote;
      } else if (InQuote) {
        Quote += C;
      } else {
        Pattern += C;
      }
    }
    // The first unit letter in the pattern decides the kind, and its case picks the built-in word:
    // "h" shows 2 as "2h ", "H" as "2 godz ".
    int Kind = -1;
    bool Long = false;
    for (QChar C : Pattern) {
      for (int K = 0; K < 5 && Kind < 0; ++K)
        if (C.toLower() == QChar(UnitLetters[K])) {
          Kind = K;
          Long = C.isUpper();
        }
      if (Kind >= 0)
        break;
    }
    if (Kind < 0)
      continue; // no unit letter: not a unit format
    // If two parts name the same unit, the later one overwrites the settings of the earlier.
    TTimeSecCalc *F = FFormatters[size_t(Kind)];
    F->FVisible = true;
    F->FFmtPre = Pre;
    F->FFmtValue = Pattern;
    F->FFmtUnits = Units;
    F->FFmtEmptyInfo = EmptyInfo;
    F->FFmtLongUnits = Long;
    // A point in the pattern lets Decompose fold 30 of the next lower unit into this one as 0.5.
    F->FFmtNeedFrac = Pattern.contains(QLatin1Char('.'));
    F->BuildDisplayFormat();
    // Kept as written, marks included, so that UpdateFormat can put the part back unchanged.
    FCustomUnitFormats.append(Written.trimmed());
  }
  UpdateFormat();
}

// Builds the one-line description of the current settings. With hours as the store unit, work
// days, a custom "h" and the zero text "-" it reads #TH;#pd;h;"-".
void TTimeFmtToolPersist::UpdateFormat() {
  QStringList Parts;
  Parts << QLatin1Char('#') + TimeUnitsStoreCode(FTimeUnitsStore);
  if (FUseIntervalDays)
    Parts << QStringLiteral("#pd");
  if (FUseIntervalWeeks)
    Parts << QStringLiteral("#pw");
  switch (FDisplayFormatMode) {
  case dftCustom: Parts << FCustomUnitFormats; break;
  case dftPointDH: Parts << QStringLiteral("[d|h]"); break;
  case dftPointHM: Parts << QStringLiteral("[h|m]"); break;
  default:
    for (int K = tukWeek; K >= tukSecond; --K)
      if (FFormatters[size_t(K)]->Visible())
        Parts << FFormatters[size_t(K)]->FormatCode();
    break;
  }
  if (!FZeroText.isEmpty())
    Parts << DoubleQuoted(FZeroText);
  FFormatText = Parts.join(QLatin1Char(';'));
}

int64_t TTimeFmtToolPersist::StoreToSeconds(TDurationValue Value) const {
  // 25000 in hours is 2.5 hours, so 25000 * 3600 / 10000 = 9000 seconds. The product is formed in
  // 128 bits because it may not fit in 64.
  return RoundDiv(__int128(Value) * SecondsPerStoreUnit(FTimeUnitsStore), 10000);
}

// Spreads a value over the five unit objects and leaves the number to show in FValue. 28.5 hours
// in 24-hour days give the remainders 1 day, 4 hours and 30 minutes and the totals 28 hours and
// 1710 minutes.
void TTimeFmtToolPersist::Decompose(TDurationValue Value) {
  // Cleared first, so that the early return below leaves zeros and not the parts of an earlier
  // value.
  for (TTimeSecCalc *F : FFormatters) {
    F->FTotal = F->FRemainder = F->FCarry = 0;
    F->FValue = 0;
  }
  // Both lengths are divisors below.
  if (FHoursPerDay <= 0 || FDaysPerWeek <= 0)
    return;
  const int64_t S = StoreToSeconds(Value);
  const int64_t SecPerDay = int64_t(FHoursPerDay) * 3600;
  const int64_t Totals[5] = {S, S / 60, S / 3600, S / SecPerDay, S / (SecPerDay * FDaysPerWeek)};
  // The remainder is what is left after the next larger unit is filled. Weeks have none above
  // them, so theirs is the total.
  const int64_t Remainders[5] = {Totals[0] % 60, Totals[1] % 60, Totals[2] % FHoursPerDay,
                                 Totals[3] % FDaysPerWeek, Totals[4]};
  // Fraction of a unit made by the next lower unit's remainder.
  const double Carries[5] = {0, double(Remainders[0]) / 60, double(Remainders[1]) / 60,
                             double(Remainders[2]) / FHoursPerDay, double(Remainders[3]) / FDaysPerWeek};
  int Low = -1;
  for (int K = tukWeek; K >= tukSecond; --K) {
    TTimeSecCalc *F = FFormatters[size_t(K)];
    F->FTotal = Totals[K];
    // FTotal counts whole units, whereas FRemainder and FCarry are in ten-thousandths.
    F->FRemainder = Remainders[K] * 10000;
    F->FCarry = int64_t(std::llround(Carries[K] * 10000));
    if (!F->Visible())
      continue;
    Low = K;
    // With days visible the hours show 4, the remainder; with days hidden they show the total of
    // 28.
    const bool Remainder = K == tukWeek || FFormatters[size_t(K + 1)]->Visible();
    F->FValue = double(Remainder ? Remainders[K] : Totals[K]);
  }
  // The lowest visible unit takes on the fraction that would otherwise be lost: with days and
  // hours visible, 4 hours become 4.5. If minutes or seconds are the lowest, nothing is added.
  if (Low >= tukHour)
    FFormatters[size_t(Low)]->FValue += Carries[Low];
  // A half of the next unit is folded into a unit whose pattern has a point.
  for (int K : {int(tukMinute), int(tukHour)}) {
    TTimeSecCalc *F = FFormatters[size_t(K)];
    TTimeSecCalc *Below = FFormatters[size_t(K - 1)];
    // Minutes come first. When their pattern has a point, 1 hour 30 minutes 30 seconds make 30.5
    // minutes, which is no longer 30, so the hour is left alone.
    if (F->FmtNeedFrac() && Below->Visible() && Below->FValue == 30) {
      F->FValue += 0.5;
      Below->FValue = 0;
    }
  }
}

QString TTimeFmtToolPersist::EditText(TDurationValue Value) {
  const int64_t S = StoreToSeconds(Value);
  // The parts are split from the absolute value and the sign is put back in front of the text.
  const int64_t Abs = S < 0 ? -S : S;
  const QString Sign = S < 0 ? QStringLiteral("-") : QString();
  // Keeps the division below from failing when the hours per day are 0.
  const int64_t SecPerDay = int64_t(qMax(FHoursPerDay, 1)) * 3600;
  switch (FEditFormatMode) {
  // The point modes show two units and cut off the rest: 28.5 hours in 24-hour days give "1,4".
  case eftPointDH:
    return Sign + QString::number(Abs / SecPerDay) + QLatin1Char(',') + QString::number(Abs % SecPerDay / 3600);
  case eftPointHM:
    return Sign + QString::number(Abs / 3600) + QLatin1Char(',') +
           QString::number(Abs % 3600 / 60).rightJustified(2, QLatin1Char('0'));
  default: {
    // The compact form the parser reads: "1d2h30m15s"; every part signed.
    const int64_t Parts[4] = {Abs / SecPerDay, Abs % SecPerDay / 3600, Abs % 3600 / 60, Abs % 60};
    const char Letters[4] = {'d', 'h', 'm', 's'};
    QString Text;
    // Zero parts are left out. The parser adds up the signed numbers, so minus 1.5 hours must read
    // "-1h-30m"; a single sign in front would make the minutes positive.
    for (int I = 0; I < 4; ++I)
      if (Parts[I] != 0)
        Text += Sign + QString::number(Parts[I]) + QLatin1Char(Letters[I]);
    return Text.isEmpty() ? QStringLiteral("0") : Text;
  }
  }
}

QString TTimeFmtToolPersist::FormatDuration(bool ForDisplay, TDurationValue Value) {
  if (Value == 0 && ForDisplay)
    return FZeroText.isEmpty() ? FloatToStr(0.0) : FZeroText;
  if (!ForDisplay) {
    if (FEditFormatMode == eftOnlyDigit) {
      // In the unit a bare number is read in, so the text parses back.
      const double Seconds = double(Value) / 10000 * SecondsPerStoreUnit(FTimeUnitsStore);
      // 25000 stored in hours is 9000 seconds; with minutes as the default unit the text is 150.
      return FloatToStr(Seconds / SecondsPerStoreUnit(FTimeUnitsDefault));
    }
    return EditText(Value);
  }
  // Has to come before the loop, which reads the FValue of each unit. Formatting for display
  // therefore changes the unit objects.
  Decompose(Value);
  QString Text;
  for (int K = tukWeek; K >= tukSecond; --K)
    Text += FFormatters[size_t(K)]->Text(FFormatters[size_t(K)]->FValue);
  return Text;
}

// The edit mode decides how the text fills Units; the sum, the cut-off and the conversion to the
// store unit are the same for all modes. Text that cannot be read yields 0 and not an error.
TDurationValue TTimeFmtToolPersist::ParseDuration(const QString &Text) {
  // Amounts of seconds, minutes, hours, days, weeks.
  double Units[5] = {0, 0, 0, 0, 0};
  const QString S = Text.toUpper();
  auto PutDefault = [&](double X) {
    // Translates the order of store units, which starts with days, into that of the unit kinds,
    // which starts with seconds.
    static const int KindOfStore[] = {tukDay, tukHour, tukMinute, tukSecond};
    Units[KindOfStore[FTimeUnitsDefault]] = X;
  };
  switch (FEditFormatMode) {
  case eftOnlyDigit: {
    double X;
    PutDefault(TryTextToFloat(S.trimmed(), X) ? X : 0);
    break;
  }
  case eftPointDH:
  case eftPointHM: {
    QString T = S.trimmed();
    T.replace(QLatin1Char('.'), QLatin1Char(','));
    // A sign, the larger unit, and optionally the smaller one. The digits after the comma are a
    // count and not a decimal fraction: in hours and minutes "2,5" is 2 hours 5 minutes.
    static const QRegularExpression Point(QStringLiteral("^(-?)(\\d+),?(\\d*)$"));
    const QRegularExpressionMatch M = Point.match(T);
    if (!M.hasMatch())
      break;
    const double Sign = M.captured(1).isEmpty() ? 1 : -1;
    const int Big = FEditFormatMode == eftPointDH ? tukDay : tukHour;
    Units[Big] = Sign * M.captured(2).toDouble();
    // Kinds run from small to large, so Big - 1 is the next smaller unit. The sign applies to both
    // parts, which makes "-2,30" minus two and a half hours.
    if (!M.captured(3).isEmpty())
      Units[Big - 1] = Sign * M.captured(3).toDouble();
    break;
  }
  case eftDefault: {
    const TCharSet &Valid = ValidEditChars();
    // The number written right before Pos: the valid characters backwards,
    // blanks removed. Empty when there is none.
    auto NumberBefore = [&](qsizetype Pos) {
      qsizetype I = Pos;
      while (I > 0 && CharInSet(S[I - 1], Valid))
        --I;
      QString N = S.mid(I, Pos - I);
      return N.remove(QLatin1Char(' '));
    };
    auto Amount = [](const QString &N) {
      double X;
      return TryTextToFloat(N, X) ? X : 1; // something that is no number counts as one
    };
    bool HaveUnits = false;
    auto Letter = [&](QChar L, int Kind) {
      // The first occurrence counts, and only with a digit or blank right before it, so a letter
      // inside a word is passed over.
      const qsizetype P = S.indexOf(L);
      if (P <= 0 || !(S[P - 1] == QLatin1Char(' ') || S[P - 1].isDigit()))
        return;
      const QString N = NumberBefore(P);
      if (N.isEmpty())
        return;
      Units[Kind] = Amount(N);
      HaveUnits = true;
    };
    Letter(QLatin1Char('D'), tukDay);
    // G stands in for H when the text has no H.
    Letter(S.contains(QLatin1Char('H')) ? QLatin1Char('H') : QLatin1Char('G'), tukHour);
    Letter(QLatin1Char('M'), tukMinute);
    Letter(QLatin1Char('S'), tukSecond);
    if (HaveUnits) {
      // A number after the last letter takes the unit that fits what was found: "2h30" makes it
      // minutes, "5m20" seconds and "1d4" hours.
      const QString N = NumberBefore(S.size());
      const double Trailing = N.isEmpty() ? 0 : Amount(N);
      if (Trailing != 0) {
        if (Units[tukMinute] != 0 && Units[tukSecond] == 0)
          Units[tukSecond] = Trailing;
        else if (Units[tukMinute] != 0)
          Units[tukHour] = Trailing;
        else if (Units[tukHour] != 0)
          Units[tukMinute] = Trailing;
        else
          Units[tukHour] = Trailing;
      }
    } else {
      PutDefault(TextToFloatDef0(S.trimmed()));
    }
    break;
  }
  }

  const double Hpd = FHoursPerDay, Dpw = FDaysPerWeek;
  // "1d4h" with 8-hour days gives 12 hours, or 43200 seconds; stored in hours that is 120000.
  int64_t Total = Round(
      (((Dpw * Units[tukWeek] + Units[tukDay]) * Hpd + Units[tukHour]) * 60 + Units[tukMinute]) * 60 + Units[tukSecond]);
  // The lengths are tested because both are used as divisors in the split.
  if (FRoundTo != trtNone && FHoursPerDay > 0 && FDaysPerWeek > 0) {
    // The smaller units are cut off, not rounded.
    const int64_t SecPerDay = int64_t(FHoursPerDay) * 3600;
    int64_t Sec = Total % 60, Min = Total / 60 % 60, Hour = Total / 3600 % FHoursPerDay;
    const int64_t Day = Total / SecPerDay % FDaysPerWeek, Week = Total / (SecPerDay * FDaysPerWeek);
    // Any rounding drops the seconds; the coarser settings then also drop minutes and hours, so 2
    // hours 45 minutes cut to hours are 2 hours.
    Sec = 0;
    if (FRoundTo == trtHour || FRoundTo == trtDay)
      Min = 0;
    if (FRoundTo == trtDay)
      Hour = 0;
    Total = ((Week * FDaysPerWeek + Day) * FHoursPerDay + Hour) * 3600 + Min * 60 + Sec;
  }
  const TDurationValue Result = RoundDiv(__int128(Total) * 10000, SecondsPerStoreUnit(FTimeUnitsStore));
  // The notice goes out only if the result differs from that of the last parse, and after
  // FLastValue is set, so a handler sees the new value.
  if (Result != FLastValue) {
    FLastValue = Result;
    DoValueChanged();
  }
  return Result;
}

// Fields are copied directly, and what depends on them is worked out at the end, so the change
// notice is sent once.
void TTimeFmtToolPersist::Assign(TPersistent *Source) {
  if (auto *Other = qobject_cast<TTimeFmtToolPersist *>(Source)) {
    FTimeUnitsStore = Other->FTimeUnitsStore;
    FTimeUnitsDefault = Other->FTimeUnitsDefault;
    FZeroText = Other->FZeroText;
    FUseIntervalWeeks = Other->FUseIntervalWeeks;
    FUseIntervalDays = Other->FUseIntervalDays;
    FDefaultHoursPerWorkDay = Other->FDefaultHoursPerWorkDay;
    FDefaultDaysPerWorkWeek = Other->FDefaultDaysPerWorkWeek;
    FEditFormatMode = Other->FEditFormatMode;
    FCustomFormatText = Other->FCustomFormatText;
    FCustomUnitFormats = Other->FCustomUnitFormats;
    FRoundTo = Other->FRoundTo;
    FDisplayFormatMode = Other->FDisplayFormatMode;
    for (int K = tukSecond; K <= tukWeek; ++K) {
      TTimeSecCalc *Own = FFormatters[size_t(K)];
      Own->Assign(Other->FFormatters[size_t(K)]);
      // The unit's own Assign takes FVisible from Visible() and leaves FEnabled out, so both
      // fields are copied again as they are.
      Own->FEnabled = Other->FFormatters[size_t(K)]->FEnabled;
      Own->FVisible = Other->FFormatters[size_t(K)]->FVisible;
    }
    RecalcIntervals();
    // Runs after the copying because it reads the custom text, and sets the units, flags and zero
    // text from it again.
    if (FDisplayFormatMode == dftCustom)
      ApplyCustomFormat();
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void JmTimeUtilsInitialization() {
  // Called for its effect: it builds the character tables and registers the listener before the
  // first edit.
  ValidEditCharsOf(eftDefault);
  DefaultTimeFmtTool = new TTimeFmtToolPersist();
}

void JmTimeUtilsFinalization() {
  // The tool was created without a parent, so it has to be deleted here. Setting the pointer to
  // null makes a second call harmless.
  delete DefaultTimeFmtTool;
  DefaultTimeFmtTool = nullptr;
}
