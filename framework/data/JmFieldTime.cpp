/*
 * Keeps a time field's display options as marks inside one format string, and turns a numeric
 * field's value into text and back. The controller's setters rewrite that string under a guard
 * shared by all controllers, and Refresh forces each option to be written again. The calculator
 * works on the field given to Bind: durations pass through a tool as the scaled integer of a
 * Currency, other values through the unit table as a double. Binding also decides which characters
 * the field accepts.
 */
#include "framework/data/JmFieldTime.h"

#include "framework/core/JmTimeText.h"
#include "framework/data/JmFields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

namespace {

// Set while a controller rewrites its format: a rewrite never starts another.
bool GRewriting = false;

const QLatin1String HourTag("TH");
const QLatin1String MinuteTag("TM");

} // namespace

// --- TTimeFieldController --------------------------------------------------------------

bool TTimeFieldController::MustRewrite(bool Differs) const { return (Differs || FRefreshing) && !GRewriting; }

// Hours are the fallback: a format with neither tag reads as tsHour, so setting tsHour on it
// changes nothing outside a Refresh.
TTimeStoreHM TTimeFieldController::TimeStore() const { return FTimeFormat.contains(MinuteTag) ? tsMinute : tsHour; }

void TTimeFieldController::SetTimeStore(TTimeStoreHM Value) {
  if (!MustRewrite(Value != TimeStore()))
    return;
  // For the rest of the method, a setter that asks MustRewrite returns at once, on any controller,
  // because the flag is not per object.
  TValueScope<bool> Guard(GRewriting, true);
  // Both tags are removed before one is put in front, so they never stand together: "THx" set to
  // tsMinute becomes "TMx".
  QString F = ReplaceAllText(ReplaceAllText(FTimeFormat, HourTag, QString()), MinuteTag, QString());
  FTimeFormat = (Value == tsMinute ? MinuteTag : HourTag) + F;
}

void TTimeFieldController::SetTag(const char *Tag, bool Value) {
  if (!MustRewrite(Value != HasTag(Tag)))
    return;
  TValueScope<bool> Guard(GRewriting, true);
  const QString T = QLatin1String(Tag);
  FTimeFormat = Value ? ReplaceSuffixText(FTimeFormat, T, T) : ReplaceAllText(FTimeFormat, T, QString());
}

QString TTimeFieldController::ZeroText() const {
  const qsizetype Open = FTimeFormat.indexOf(QLatin1Char('"'));
  if (Open < 0)
    return QString();
  const qsizetype Close = FTimeFormat.indexOf(QLatin1Char('"'), Open + 1);
  // The text between the first two quotes: in TH"brak" they stand at 2 and 7, so 4 characters from
  // 3 are taken. A missing closing quote gives an empty text.
  return Close < 0 ? QString() : FTimeFormat.mid(Open + 1, Close - Open - 1);
}

void TTimeFieldController::SetZeroText(const QString &Value) {
  if (!MustRewrite(Value != ZeroText()))
    return;
  TValueScope<bool> Guard(GRewriting, true);
  const qsizetype Open = FTimeFormat.indexOf(QLatin1Char('"'));
  const qsizetype Close = Open < 0 ? -1 : FTimeFormat.indexOf(QLatin1Char('"'), Open + 1);
  // Without a quoted part both positions are -1 and the text is appended in quotes. An empty Value
  // empties an existing pair but adds none.
  if (Close > Open)
    FTimeFormat.replace(Open + 1, Close - Open - 1, Value);
  else if (!Value.isEmpty())
    FTimeFormat += DoubleQuoted(Value);
}

void TTimeFieldController::SetActive(bool Value) {
  if (Value == FActive)
    return;
  FActive = Value;
  if (Value)
    Refresh();
}

void TTimeFieldController::Refresh() {
  // Each call below sets an option to its present value, which MustRewrite would refuse as no
  // change; this flag lets it through. Each getter reads the format as the previous setter left
  // it.
  TValueScope<bool> Refreshing(FRefreshing, true);
  SetEditOnlyDigits(EditOnlyDigits());
  SetIncludeDays(IncludeDays());
  SetTimeStore(TimeStore());
  SetIncludeWeeks(IncludeWeeks());
  SetUseIntervalWeeks(UseIntervalWeeks());
  SetUseIntervalDays(UseIntervalDays());
  SetZeroText(ZeroText());
}

void TTimeFieldController::Assign(TPersistent *Source) {
  auto *Other = qobject_cast<TTimeFieldController *>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Copied directly, without SetActive, so no Refresh runs and the format arrives exactly as the
  // source holds it.
  FActive = Other->FActive;
  FTimeFormat = Other->FTimeFormat;
}

// --- TTimeFmtToolField --------------------------------------------------------------------

TTimeFmtToolField::TTimeFmtToolField(TNumericFieldCalculator *Calculator, QObject *Parent)
    : TTimeFmtToolPersist(Parent), FCalculator(Calculator) {}

TDurationValue TTimeFmtToolField::FieldValue() const {
  TField *Field = FCalculator ? static_cast<TField *>(FCalculator->Field()) : nullptr;
  // Null and unbound both give 0, so a caller that must tell null from zero has to ask the field,
  // as FieldText does.
  if (!Field || Field->IsNull())
    return 0;
  return Field->AsCurrency().Scaled;
}

void TTimeFmtToolField::SetFieldValue(TDurationValue Value) {
  if (TField *Field = FCalculator ? static_cast<TField *>(FCalculator->Field()) : nullptr)
    Field->SetAsCurrency(Currency::FromScaled(Value));
}

// --- TNumericFieldCalculator -----------------------------------------------------------------

void TNumericFieldCalculator::Bind(TJFloatField *Field) {
  // Set before UpdateValidChars, which writes the character set to this field. A null Field
  // unbinds, and the update then stops after its base part.
  FField = Field;
  UpdateValidChars();
}

TTimeFmtToolPersist *TNumericFieldCalculator::CreateDurationTool() {
  auto *Tool = new TTimeFmtToolField(this);
  Tool->SetDisplayFormatMode(dftCustom);
  Tool->SetCustomFormatText(QStringLiteral("#TH;#pd;d;H.#;MM;") + DoubleQuoted(QStringLiteral("(brak)")));
  Tool->SetEditFormatMode(eftDefault);
  return Tool;
}

TCharSet TNumericFieldCalculator::DurationChars() {
  QString Chars = QStringLiteral("0123456789+-., adeghimnostyz") + QChar(0x0144) + QChar(0x00A0);
  Chars += Chars.toUpper() + FormatSettings().DecimalSeparator;
  return CharSetOf(Chars);
}

TCharSet TNumericFieldCalculator::UnitChars(const TMultiplyFormatCalcCollection &Table) {
  const TFormatSettings &S = FormatSettings();
  QString Chars = QStringLiteral("0123456789+-., ") + QChar(0x00A0) + S.DecimalSeparator + S.ThousandSeparator;
  // Both cases of each name are added, so a unit "Kg" lets k, g, K and G be typed in any mix.
  for (int I = 0; I < Table.Count(); ++I)
    Chars += Table.Units(I)->Name().toLower() + Table.Units(I)->Name().toUpper();
  return CharSetOf(Chars);
}

void TNumericFieldCalculator::UpdateValidChars() {
  TNumericEditCalculator::UpdateValidChars();
  if (!FField)
    return;
  // The field's TimeMode counts only when no multiply format is chosen; any other format uses the
  // unit characters.
  const bool Duration = MultiplyFormat() == mfDuration || (MultiplyFormat() == mfNone && FField->TimeMode());
  FField->SetValidChars(Duration ? DurationChars() : UnitChars(Table()));
}

QString TNumericFieldCalculator::FieldText(bool DisplayText) const {
  if (!FField || FField->IsNull())
    return QString();
  const Currency Value = FField->AsCurrency();
  if (MultiplyFormat() == mfDuration)
    return DurationTool()->FormatDuration(DisplayText, Value.Scaled);
  if (FShowRawValue && !DisplayText)
    return FField->AsString();
  QString Text = Table().FormatValue(QString(), Value.ToDouble());
  // The edit text loses its spaces and grouping: "1 234 kg" becomes "1234kg".
  if (!DisplayText) {
    Text.remove(QLatin1Char(' '));
    Text.remove(QChar(0x00A0));
    Text.remove(FormatSettings().ThousandSeparator);
  }
  return Text;
}

void TNumericFieldCalculator::SetFieldText(const QString &Text) {
  if (!FField)
    return;
  // Blank text makes the field null, not zero.
  if (Text.trimmed().isEmpty()) {
    FField->Clear();
    return;
  }
  if (MultiplyFormat() == mfDuration) {
    // The unchecked cast relies on CreateDurationTool making a TTimeFmtToolField. SetFieldValue
    // then writes to the field through this calculator.
    auto *Tool = static_cast<TTimeFmtToolField *>(DurationTool());
    Tool->SetFieldValue(Tool->ParseDuration(Text));
    return;
  }
  Currency Value;
  // DatabaseError raises, so a value that does not convert never reaches the field, which keeps
  // its old content.
  if (!Currency::TryFromDouble(Table().ParseValue(Text, QString()), Value))
    DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(Text, FField->DisplayName()));
  FField->SetAsCurrency(Value);
}

void TNumericFieldCalculator::Assign(TPersistent *Source) {
  TNumericEditCalculator::Assign(Source);
  // FField is not copied: the target stays bound to its own field.
  if (auto *Other = qobject_cast<TNumericFieldCalculator *>(Source))
    FShowRawValue = Other->FShowRawValue;
}
