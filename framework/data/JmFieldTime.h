#pragma once
// Durations and measured values of the framework's float fields.
//
// TTimeFieldController keeps a field's duration settings inside one format
// text with tags (the format of FormatDurationByFormat): "TH" or "TM" first
// (values in hours or minutes), "#d" days, "#w" weeks, "#pd" 8-hour work days,
// "#pw" 5-day work weeks, "#v" digits only, and the zero text in double
// quotes. Every published option reads from the format and rewrites it.
//
// TNumericFieldCalculator is the unit calculator of one TJFloatField: it
// shows and parses the field's value in units of a quantity (or as a
// duration through its TTimeFmtToolField) and sets the characters the field
// accepts. Durations and measured values are stored as currency: four
// decimal places.

#include "framework/core/JSysUtils.h"
#include "framework/core/JmDisplayFormat.h"
#include "framework/core/JmTimeUtils.h"
#include "platform/classes/Persistent.h"

#include <QString>

class TField;
class TJFloatField;
class TNumericFieldCalculator;

namespace JmFieldTimeEnums {
Q_NAMESPACE
enum TTimeStoreHM : uint8_t { tsHour, tsMinute };
Q_ENUM_NS(TTimeStoreHM)
} // namespace JmFieldTimeEnums
using namespace JmFieldTimeEnums;

// The duration settings of a field, all kept in TimeFormat. A Boolean option
// set to another value than the format says removes its tag everywhere and
// appends it again only for True. TimeStore puts its tag first (the duration
// routines read it only there) in place of the other one. ZeroText replaces
// the quoted zero text (or appends one). Turning Active on refreshes: each
// option is written back with its value in the order EditOnlyDigits,
// IncludeDays, TimeStore, IncludeWeeks, UseIntervalWeeks, UseIntervalDays,
// ZeroText, so the tags that hold end up in that order ("#dTH" becomes "TH#d").
class TTimeFieldController : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(JmFieldTimeEnums::TTimeStoreHM TimeStore READ TimeStore WRITE SetTimeStore)
  Q_PROPERTY(bool IncludeDays READ IncludeDays WRITE SetIncludeDays)
  Q_PROPERTY(bool IncludeWeeks READ IncludeWeeks WRITE SetIncludeWeeks)
  Q_PROPERTY(bool UseIntervalWeeks READ UseIntervalWeeks WRITE SetUseIntervalWeeks)
  Q_PROPERTY(bool UseIntervalDays READ UseIntervalDays WRITE SetUseIntervalDays)
  Q_PROPERTY(QString ZeroText READ ZeroText WRITE SetZeroText)
  Q_PROPERTY(bool EditOnlyDigits READ EditOnlyDigits WRITE SetEditOnlyDigits)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
  Q_CLASSINFO("default:TimeStore", "tsHour")
  Q_CLASSINFO("default:IncludeDays", "false")
  Q_CLASSINFO("default:IncludeWeeks", "false")
  Q_CLASSINFO("default:UseIntervalWeeks", "false")
  Q_CLASSINFO("default:UseIntervalDays", "false")
  Q_CLASSINFO("default:EditOnlyDigits", "false")
  Q_CLASSINFO("default:Active", "false")

public:
  explicit TTimeFieldController(TField *Field = nullptr, QObject *Parent = nullptr)
      : TPersistent(Parent), FField(Field) {}

  // The field served; nil for a definition's controller.
  TField *Field() const { return FField; }

  TTimeStoreHM TimeStore() const;
  void SetTimeStore(TTimeStoreHM Value);
  bool IncludeDays() const { return HasTag("#d"); }
  void SetIncludeDays(bool Value) { SetTag("#d", Value); }
  bool IncludeWeeks() const { return HasTag("#w"); }
  void SetIncludeWeeks(bool Value) { SetTag("#w", Value); }
  bool UseIntervalWeeks() const { return HasTag("#pw"); }
  void SetUseIntervalWeeks(bool Value) { SetTag("#pw", Value); }
  bool UseIntervalDays() const { return HasTag("#pd"); }
  void SetUseIntervalDays(bool Value) { SetTag("#pd", Value); }
  // The text between the format's first pair of double quotes.
  QString ZeroText() const;
  void SetZeroText(const QString &Value);
  bool EditOnlyDigits() const { return HasTag("#v"); }
  void SetEditOnlyDigits(bool Value) { SetTag("#v", Value); }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const QString &TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const QString &Value) { FTimeFormat = Value; }

  // Writes every option back in the refresh order.
  void Refresh();

  // From another controller: Active and the whole format (the options follow
  // from it).
  void Assign(TPersistent *Source) override;

private:
  bool HasTag(const char *Tag) const { return FTimeFormat.contains(QLatin1String(Tag)); }
  void SetTag(const char *Tag, bool Value);
  // Whether an option's setter rewrites the format.
  bool MustRewrite(bool Differs) const;

  TField *FField;
  QString FTimeFormat;
  bool FActive = false;
  bool FRefreshing = false;
};

// The duration tool of a numeric calculator: its value is the calculator's
// field's value read and stored as currency.
class TTimeFmtToolField : public TTimeFmtToolPersist {
  Q_OBJECT

public:
  explicit TTimeFmtToolField(TNumericFieldCalculator *Calculator = nullptr, QObject *Parent = nullptr);

  TNumericFieldCalculator *Calculator() const { return FCalculator; }
  // 0 without a field or for a Null value.
  TDurationValue FieldValue() const;
  void SetFieldValue(TDurationValue Value);

private:
  TNumericFieldCalculator *FCalculator;
};

// The unit calculator of one float field. Make it with
// TNumericEditCalculator::Create<TNumericFieldCalculator>() and bind it.
class TNumericFieldCalculator : public TNumericEditCalculator {
  Q_OBJECT

public:
  explicit TNumericFieldCalculator(QObject *Parent = nullptr) : TNumericEditCalculator(Parent) {}

  TJFloatField *Field() const { return FField; }
  // Binds the calculator to Field (nil: none) and recomputes.
  void Bind(TJFloatField *Field);
  // Shows the plain value in edit texts (units are not applied).
  bool ShowRawValue() const { return FShowRawValue; }
  void SetShowRawValue(bool Value) { FShowRawValue = Value; }
  // Clears the show-raw-value flag.
  void Reset() { FShowRawValue = false; }

  // The field's text: a duration with mfDuration, else the value converted
  // to the output unit (edit texts without blanks and thousand separators),
  // the plain text with the show-raw-value flag for edit texts. A Null value
  // gives the plain (empty) text.
  QString FieldText(bool DisplayText) const;
  // Parses Text as a duration or a measured value and stores it as currency;
  // an empty text stores Null.
  void SetFieldText(const QString &Text);

  // Every setting and the show-raw-value flag.
  void Assign(TPersistent *Source) override;

  // The characters a field accepts for a duration and for a kind of units.
  static TCharSet DurationChars();
  static TCharSet UnitChars(const TMultiplyFormatCalcCollection &Table);

protected:
  // The field's accepted characters follow the calculator: the duration set
  // for mfDuration (or time mode without units), else the unit kind's set.
  void UpdateValidChars() override;
  TTimeFmtToolPersist *CreateDurationTool() override;

private:
  TJFloatField *FField = nullptr;
  bool FShowRawValue = false;
};
