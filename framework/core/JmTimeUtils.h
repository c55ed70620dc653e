#pragma once
// Durations: stored as fixed-point numbers (the amount times 10000 in one
// unit: days, hours, minutes or seconds), shown and edited as texts of numbers
// and Polish unit words ("2 godz 30 min"), of a day and an hour number ("1,4"),
// or of clock-like fields ("08:30:").
//
// TTimeFmtToolPersist is the persistent settings object of a duration (a
// published sub-object of float fields and numeric edit calculators) with five
// per-unit formatters TTimeSecCalc (second, minute, hour, day, week).
//
// Day lengths: a stored day is 86400 seconds. With UseIntervalDays the texts
// count work days of DefaultHoursPerWorkDay hours (and with UseIntervalWeeks
// work weeks of DefaultDaysPerWorkWeek days), in display and in parsing alike.
// Every edit text (FormatDuration(False, ...)) parses back to its value.

#include "framework/core/JSysUtils.h"
#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"

#include <QString>
#include <array>
#include <cstdint>

// The enumerations live in a namespace only so Qt knows their value names.
namespace JmTimeEnums {
Q_NAMESPACE
enum TTimeUnitsStore { tusDay, tusHour, tusMinute, tusSecond };
Q_ENUM_NS(TTimeUnitsStore)
enum TTimeRoundTo { trtNone, trtDay, trtHour, trtMinute };
Q_ENUM_NS(TTimeRoundTo)
enum TDisplayFormatTimeMode {
  dftCustom, dftSettings, dftPointDH, dftPointHM, dftTime_dhms, dftTime_dhm, dftTime_hms, dftTime_hm
};
Q_ENUM_NS(TDisplayFormatTimeMode)
enum TEditFormatTimeMode { eftDefault, eftOnlyDigit, eftPointDH, eftPointHM };
Q_ENUM_NS(TEditFormatTimeMode)
} // namespace JmTimeEnums
using namespace JmTimeEnums;

// A duration value: the amount times 10000.
using TDurationValue = int64_t;

// "TD", "TH", "TM", "TS".
QString TimeUnitsStoreCode(TTimeUnitsStore Unit);
// 86400, 3600, 60, 1.
int SecondsPerStoreUnit(TTimeUnitsStore Unit);
// The characters an editor accepts in each edit mode (with the locale's
// decimal separator; rebuilt when the format settings change).
const TCharSet &ValidEditCharsOf(TEditFormatTimeMode Mode);

// Kinds of the five formatters.
enum TTimeUnitKind { tukSecond, tukMinute, tukHour, tukDay, tukWeek };

class TTimeFmtToolPersist;

// The format of one unit of a duration text.
class TTimeSecCalc : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(QString FmtPre READ FmtPre WRITE SetFmtPre)
  Q_PROPERTY(QString FmtValue READ FmtValue WRITE SetFmtValue)
  Q_PROPERTY(QString FmtUnits READ FmtUnits WRITE SetFmtUnits)
  Q_PROPERTY(QString FmtEmptyInfo READ FmtEmptyInfo WRITE SetFmtEmptyInfo)
  Q_PROPERTY(bool FmtLongUnits READ FmtLongUnits WRITE SetFmtLongUnits)
  Q_PROPERTY(bool FmtNeedFrac READ FmtNeedFrac WRITE SetFmtNeedFrac)
  Q_CLASSINFO("default:Visible", "false")
  Q_CLASSINFO("default:FmtLongUnits", "true")
  Q_CLASSINFO("default:FmtNeedFrac", "false")

public:
  explicit TTimeSecCalc(TTimeUnitKind Kind = tukSecond, QObject *Parent = nullptr);

  TTimeUnitKind Kind() const { return FKind; }
  // True only when enabled and flagged visible.
  bool Visible() const { return FEnabled && FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  QString DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  QString FmtPre() const { return FFmtPre; }
  void SetFmtPre(const QString &Value);
  QString FmtValue() const { return FFmtValue; }
  void SetFmtValue(const QString &Value);
  QString FmtUnits() const { return FFmtUnits; }
  void SetFmtUnits(const QString &Value);
  QString FmtEmptyInfo() const { return FFmtEmptyInfo; }
  void SetFmtEmptyInfo(const QString &Value);
  bool FmtLongUnits() const { return FFmtLongUnits; }
  void SetFmtLongUnits(bool Value);
  bool FmtNeedFrac() const { return FFmtNeedFrac; }
  void SetFmtNeedFrac(bool Value);

  // Rebuilds DisplayFormat from the parts.
  void BuildDisplayFormat();
  // The unit's text of Value (FormatFloat with DisplayFormat); empty when hidden.
  QString Text(double Value) const;
  // The code of this formatter in a format text: pre quoted, pattern, units
  // quoted, "/0" when a zero is shown.
  QString FormatCode() const;

  void Assign(TPersistent *Source) override;

private:
  friend class TTimeFmtToolPersist;

  TTimeUnitKind FKind;
  bool FEnabled = true;
  bool FVisible = false;
  QString FDisplayFormat;
  QString FFmtPre;
  QString FFmtValue = QStringLiteral("0");
  QString FFmtUnits;
  QString FFmtEmptyInfo;
  bool FFmtLongUnits = true;
  bool FFmtNeedFrac = false;
  // Per calculation (whole units; the others times 10000).
  int64_t FTotal = 0;
  int64_t FRemainder = 0;
  int64_t FCarry = 0;
  double FValue = 0;
};

class TTimeFmtToolPersist : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(JmTimeEnums::TTimeUnitsStore TimeUnitsStore READ TimeUnitsStore WRITE SetTimeUnitsStore)
  Q_PROPERTY(JmTimeEnums::TTimeUnitsStore TimeUnitsDefault READ TimeUnitsDefault WRITE SetTimeUnitsDefault)
  Q_PROPERTY(JmTimeEnums::TTimeRoundTo RoundTo READ RoundTo WRITE SetRoundTo)
  Q_PROPERTY(QString ZeroText READ ZeroText WRITE SetZeroText)
  Q_PROPERTY(bool UseIntervalWeeks READ UseIntervalWeeks WRITE SetUseIntervalWeeks)
  Q_PROPERTY(bool UseIntervalDays READ UseIntervalDays WRITE SetUseIntervalDays)
  Q_PROPERTY(QString CustomFormatText READ CustomFormatText WRITE SetCustomFormatText)
  Q_PROPERTY(QString FormatText READ FormatText STORED false)
  Q_PROPERTY(int DefaultHoursPerWorkDay READ DefaultHoursPerWorkDay WRITE SetDefaultHoursPerWorkDay)
  Q_PROPERTY(int DefaultDaysPerWorkWeek READ DefaultDaysPerWorkWeek WRITE SetDefaultDaysPerWorkWeek)
  Q_PROPERTY(JmTimeEnums::TDisplayFormatTimeMode DisplayFormatMode READ DisplayFormatMode WRITE SetDisplayFormatMode)
  Q_PROPERTY(JmTimeEnums::TEditFormatTimeMode EditFormatMode READ EditFormatMode WRITE SetEditFormatMode)
  Q_PROPERTY(TTimeSecCalc *FmtSecond READ FmtSecond WRITE SetFmtSecond)
  Q_PROPERTY(TTimeSecCalc *FmtMinute READ FmtMinute WRITE SetFmtMinute)
  Q_PROPERTY(TTimeSecCalc *FmtHour READ FmtHour WRITE SetFmtHour)
  Q_PROPERTY(TTimeSecCalc *FmtDay READ FmtDay WRITE SetFmtDay)
  Q_PROPERTY(TTimeSecCalc *FmtWeek READ FmtWeek WRITE SetFmtWeek)
  Q_CLASSINFO("default:TimeUnitsStore", "tusHour")
  Q_CLASSINFO("default:TimeUnitsDefault", "tusHour")
  Q_CLASSINFO("default:RoundTo", "trtNone")
  Q_CLASSINFO("default:UseIntervalWeeks", "false")
  Q_CLASSINFO("default:UseIntervalDays", "false")
  Q_CLASSINFO("default:DefaultHoursPerWorkDay", "8")
  Q_CLASSINFO("default:DefaultDaysPerWorkWeek", "5")
  Q_CLASSINFO("default:DisplayFormatMode", "dftCustom")
  Q_CLASSINFO("default:EditFormatMode", "eftDefault")

public:
  explicit TTimeFmtToolPersist(QObject *Parent = nullptr);
  ~TTimeFmtToolPersist() override;

  TTimeUnitsStore TimeUnitsStore() const { return FTimeUnitsStore; }
  void SetTimeUnitsStore(TTimeUnitsStore Value);
  TTimeUnitsStore TimeUnitsDefault() const { return FTimeUnitsDefault; }
  void SetTimeUnitsDefault(TTimeUnitsStore Value);
  TTimeRoundTo RoundTo() const { return FRoundTo; }
  void SetRoundTo(TTimeRoundTo Value);
  QString ZeroText() const { return FZeroText; }
  void SetZeroText(const QString &Value);
  bool UseIntervalWeeks() const { return FUseIntervalWeeks; }
  void SetUseIntervalWeeks(bool Value);
  bool UseIntervalDays() const { return FUseIntervalDays; }
  void SetUseIntervalDays(bool Value);
  QString CustomFormatText() const { return FCustomFormatText; }
  // Applied at once while DisplayFormatMode is dftCustom (so a tool read from
  // its stored properties shows its format); with an owner in design state the
  // mode switches to dftCustom.
  void SetCustomFormatText(const QString &Value);
  QString FormatText() const { return FFormatText; }
  int DefaultHoursPerWorkDay() const { return FDefaultHoursPerWorkDay; }
  void SetDefaultHoursPerWorkDay(int Value);
  int DefaultDaysPerWorkWeek() const { return FDefaultDaysPerWorkWeek; }
  void SetDefaultDaysPerWorkWeek(int Value);
  TDisplayFormatTimeMode DisplayFormatMode() const { return FDisplayFormatMode; }
  void SetDisplayFormatMode(TDisplayFormatTimeMode Value);
  TEditFormatTimeMode EditFormatMode() const { return FEditFormatMode; }
  void SetEditFormatMode(TEditFormatTimeMode Value);

  TTimeSecCalc *Formatter(TTimeUnitKind Kind) const { return FFormatters[Kind]; }
  TTimeSecCalc *FmtSecond() const { return FFormatters[tukSecond]; }
  TTimeSecCalc *FmtMinute() const { return FFormatters[tukMinute]; }
  TTimeSecCalc *FmtHour() const { return FFormatters[tukHour]; }
  TTimeSecCalc *FmtDay() const { return FFormatters[tukDay]; }
  TTimeSecCalc *FmtWeek() const { return FFormatters[tukWeek]; }
  void SetFmtSecond(TTimeSecCalc *Value) { SetFormatter(tukSecond, Value); }
  void SetFmtMinute(TTimeSecCalc *Value) { SetFormatter(tukMinute, Value); }
  void SetFmtHour(TTimeSecCalc *Value) { SetFormatter(tukHour, Value); }
  void SetFmtDay(TTimeSecCalc *Value) { SetFormatter(tukDay, Value); }
  void SetFmtWeek(TTimeSecCalc *Value) { SetFormatter(tukWeek, Value); }

  // 24, or DefaultHoursPerWorkDay with UseIntervalDays.
  int HoursPerDay() const { return FHoursPerDay; }
  // 7, or DefaultDaysPerWorkWeek with UseIntervalWeeks.
  int DaysPerWeek() const { return FDaysPerWeek; }
  const TCharSet &ValidEditChars() const { return ValidEditCharsOf(FEditFormatMode); }
  TDurationValue LastValue() const { return FLastValue; }
  // The component this tool belongs to (nil unless a descendant binds it).
  TComponent *OwnerComponent() const { return FOwnerComponent; }
  void SetOwnerComponent(TComponent *Value) { FOwnerComponent = Value; }

  // The text of a stored value: for display (ForDisplay) or for editing.
  QString FormatDuration(bool ForDisplay, TDurationValue Value);
  // The stored value of a text; updates LastValue.
  TDurationValue ParseDuration(const QString &Text);

  // Copies every setting, the display mode and the formatters.
  void Assign(TPersistent *Source) override;

  // Rebuilds FormatText.
  virtual void UpdateFormat();

protected:
  virtual void DoChange() {}
  // Parsing produced a value other than LastValue.
  virtual void DoValueChanged() {}

private:
  void SetFormatter(TTimeUnitKind Kind, TTimeSecCalc *Value);
  void RecalcIntervals();
  void ApplyDisplayMode();
  void ApplyCustomFormat();
  void Changed();
  // Fills the formatters' totals, remainders, carries and values for a store value.
  void Decompose(TDurationValue Value);
  int64_t StoreToSeconds(TDurationValue Value) const;
  QString EditText(TDurationValue Value);

  TTimeUnitsStore FTimeUnitsStore = tusHour;
  TTimeUnitsStore FTimeUnitsDefault = tusHour;
  TTimeRoundTo FRoundTo = trtNone;
  QString FZeroText;
  bool FUseIntervalWeeks = false;
  bool FUseIntervalDays = false;
  QString FCustomFormatText;
  QStringList FCustomUnitFormats;
  QString FFormatText;
  int FDefaultHoursPerWorkDay = 8;
  int FDefaultDaysPerWorkWeek = 5;
  TDisplayFormatTimeMode FDisplayFormatMode = dftCustom;
  TEditFormatTimeMode FEditFormatMode = eftDefault;
  std::array<TTimeSecCalc *, 5> FFormatters{};
  int FHoursPerDay = 24;
  int FDaysPerWeek = 7;
  TDurationValue FLastValue = 0;
  TComponent *FOwnerComponent = nullptr;
};

// The tool made at start-up (JmTimeUtilsInitialization); nil before.
extern TTimeFmtToolPersist *DefaultTimeFmtTool;

void JmTimeUtilsInitialization();
void JmTimeUtilsFinalization();
