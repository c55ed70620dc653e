/*
 * Checks a data set's current record against rule rows and prepares a data set for such checks.
 * ValidateRecord walks the rules of one mode, asks EvaluateConditionRuleSet whether a conditional
 * rule applies, and lets EvaluateRule judge the field. PrepareValidation works apart from that and
 * does not look at ValidationActive: it builds constraint texts and hooks field handlers. The
 * rules data set is shared state, since ValidateRecord moves its cursor and sets its filter.
 */
#include "framework/data/JValidation.h"

#include "framework/core/JClasses.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

#include <array>

bool ValidationActive = false;

namespace {

// The order must match TValidationRuleType, because the index found here is cast to the enum:
// "LESS" at index 3 becomes LESS.
const std::array<const char *, 12> RuleTypeNames = {"NOT_NULL", "EQ",         "NOT_EQ",     "LESS",
                                                     "LESS_EQ",  "GREATER",    "GREATER_EQ", "NOT_EMPTY",
                                                     "LENGTH_EQ", "LENGTH_MAX", "LENGTH_MIN", "IN"};

// Blanks around the number are accepted, but an empty text raises like any other non-number.
int RuleNumber(const QString &Text) {
  bool Ok = false;
  const int N = Text.trimmed().toInt(&Ok);
  if (!Ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
  return N;
}

bool IsIntegerField(const TField *F) {
  switch (F->DataType()) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftLargeint:
  case ftAutoInc:
    return true;
  default:
    return false;
  }
}

// Matches whole items, case-sensitively and untrimmed: "A|B" accepts "A" but not "a". An empty
// list splits into one empty item, so it accepts just the empty text.
bool OneOf(const QString &Text, const QString &List) {
  return List.split(QLatin1Char('|')).contains(Text);
}

// A missing column reads as empty, so a rules set without "condition_ruleset_guid" has only
// unconditional rules.
QString Text(const TDataSet *D, const char *Column) {
  const TField *F = D->FindField(QString::fromLatin1(Column));
  return F ? F->AsString() : QString();
}

// Missing and null both read as 0, which makes a null "level" a failure with its message and a
// null "rule_operator" an AND.
int Number(const TDataSet *D, const char *Column) {
  const TField *F = D->FindField(QString::fromLatin1(Column));
  return F && !F->IsNull() ? F->AsInteger() : 0;
}

} // namespace

// Type is left unset on False, so callers must skip the rule then.
bool ValidationRuleTypeOf(const QString &Text, TValidationRuleType &Type) {
  for (size_t I = 0; I < RuleTypeNames.size(); ++I)
    if (Text.trimmed().compare(QLatin1String(RuleTypeNames[I]), Qt::CaseInsensitive) == 0) {
      Type = TValidationRuleType(I);
      return true;
    }
  return false;
}

bool EvaluateRule(const TField *Field, TValidationRuleType Type, const QString &Rule, bool InConditionSet) {
  const QString Value = Field->AsString();
  switch (Type) {
  case TValidationRuleType::NOT_NULL:
    return !Field->IsNull();
  case TValidationRuleType::EQ:
  case TValidationRuleType::NOT_EQ:
  case TValidationRuleType::LESS:
  case TValidationRuleType::LESS_EQ:
  case TValidationRuleType::GREATER:
  case TValidationRuleType::GREATER_EQ: {
    if (InConditionSet && Rule.contains(QLatin1Char('|')))
      return OneOf(Value, Rule);
    // The comparison can also answer that the values differ without an order; then NOT_EQ alone
    // passes.
    const TVariantRelationship R = VarCompareValue(Field->Value(), Variant(Rule));
    switch (Type) {
    case TValidationRuleType::EQ: return R == vrEqual;
    case TValidationRuleType::NOT_EQ: return R != vrEqual;
    case TValidationRuleType::LESS: return R == vrLessThan;
    case TValidationRuleType::LESS_EQ: return R == vrLessThan || R == vrEqual;
    case TValidationRuleType::GREATER: return R == vrGreaterThan;
    default: return R == vrGreaterThan || R == vrEqual;
    }
  }
  case TValidationRuleType::NOT_EMPTY:
    // A null integer fails like 0, while a floating-point 0 passes because its text is not empty.
    return IsIntegerField(Field) ? !Field->IsNull() && Field->AsLargeInt() != 0 : !Value.isEmpty();
  case TValidationRuleType::LENGTH_EQ: {
    QString List = Rule;
    // Both separators become one, so "5|7;9" accepts the lengths 5, 7 and 9. A rule without items
    // fails every value.
    List.replace(QLatin1Char('|'), QLatin1Char(';'));
    for (const QString &Item : List.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (Value.size() == RuleNumber(Item))
        return true;
    return false;
  }
  case TValidationRuleType::LENGTH_MAX:
    return Value.size() <= RuleNumber(Rule);
  case TValidationRuleType::LENGTH_MIN:
    return Value.size() >= RuleNumber(Rule);
  case TValidationRuleType::IN:
    // An empty rule passes everything; OneOf alone would accept only an empty value.
    return Rule.isEmpty() || OneOf(Value, Rule);
  }
  return true;
}

// Values go into the text as written. Field "qty", kind 6, value "1" and condition "type = 2" give
// "NOT (type = 2) OR (qty >= 1)".
void RebuildCheckConstraints(TDataSetValidator *Validator) {
  const TDataSet *D = Validator->ValidatedDataSet;
  for (TCheckConstraint &C : Validator->CheckConstraints) {
    QString Test;
    switch (C.Kind) {
    case 0: Test = QStringLiteral("IS NOT NULL"); break;
    case 1: Test = QStringLiteral("= ") + C.Value; break;
    case 2: Test = QStringLiteral("<> ") + C.Value; break;
    case 3: Test = QStringLiteral("< ") + C.Value; break;
    case 4: Test = QStringLiteral("<= ") + C.Value; break;
    case 5: Test = QStringLiteral("> ") + C.Value; break;
    case 6: Test = QStringLiteral(">= ") + C.Value; break;
    case 7: {
      const TField *F = D ? D->FindField(C.FieldName) : nullptr;
      // A date has no empty text to compare with, so not-empty becomes a null test.
      if (F && (F->DataType() == ftDate || F->DataType() == ftDateTime))
        Test = QStringLiteral("IS NOT NULL");
      else
        Test = QStringLiteral("<> %1").arg(F ? QStringLiteral("''") : QStringLiteral("*"));
      break;
    }
    default:
      // An unknown kind keeps the constraint text it already had.
      continue;
    }
    QString Text = C.FieldName + QLatin1Char(' ') + Test;
    // The condition is written as an implication: where it does not hold, the constraint is met. A
    // blank or "FALSE" condition leaves the bare test.
    if (!C.Condition.trimmed().isEmpty() && C.Condition.trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
      Text = QStringLiteral("NOT (%1) OR (%2)").arg(C.Condition, Text);
    C.CustomConstraint = Text;
  }
}

void PrepareValidation(TDataSetValidator *Validator, TDataSet *DataSet, const std::function<void(TField *)> &Handler) {
  if (!Validator || !DataSet)
    return;
  TDataSet *Rules = Validator->RulesDataSet();
  if (!(Rules && Rules->Active()) && !Validator->OpenRules())
    return;
  // Must be set before the rebuild, which looks up field types through it.
  Validator->ValidatedDataSet = DataSet;
  if (DataSet->FieldCount() > 0) {
    RebuildCheckConstraints(Validator);
    Validator->AfterPrepare();
  }
  if (!Handler)
    return;
  const QStringList Names = Validator->RuleFieldNames();
  for (int I = 0; I < DataSet->FieldCount(); ++I) {
    TField *F = DataSet->Fields()[I];
    // Replaces a handler the field already had, and reaches only fields that exist now.
    if (Names.contains(F->FieldName(), Qt::CaseInsensitive))
      F->OnValidate = Handler;
  }
}

bool EvaluateConditionRuleSet(TDataSetValidator *Validator, TDataSet *DataSet, const QString &Guid) {
  std::unique_ptr<TDataSet> Set = Validator->OpenConditionRuleSet(Guid);
  if (!Set || !Set->Active() || Set->IsEmpty())
    return false;
  // Rows combine strictly left to right without precedence: true, then OR false, then AND false
  // gives false. The first usable row's operator is ignored, and a set whose rows are all skipped
  // holds.
  bool Answer = true, First = true;
  for (Set->First(); !Set->Eof(); Set->Next()) {
    const TField *F = DataSet->FindField(Text(Set.get(), "fieldname"));
    TValidationRuleType Type;
    if (!F || !ValidationRuleTypeOf(Text(Set.get(), "validation_rule_type"), Type))
      continue;
    const bool R = EvaluateRule(F, Type, Text(Set.get(), "validation_rule"), true);
    if (First)
      Answer = R;
    else if (Number(Set.get(), "rule_operator") != 0)
      Answer = Answer || R;
    else
      Answer = Answer && R;
    First = false;
  }
  return Answer;
}

bool ValidateRecord(TDataSetValidator *Validator, TDataSet *DataSet, int RuleMode, bool ShowMessages,
                    QStringList &Messages) {
  // Cleared before the early returns, so a skipped check leaves no old messages behind.
  Messages.clear();
  if (!Validator || !Validator->Enabled || !ValidationActive || !DataSet)
    return true;
  TDataSet *Rules = Validator->RulesDataSet();
  if (!Rules || (!Rules->Active() && !Validator->OpenRules()))
    return true;
  bool Result = true;
  Rules->SetFilter(QStringLiteral("rule_mode = %1").arg(RuleMode));
  Rules->SetFiltered(true);
  try {
    for (Rules->First(); !Rules->Eof(); Rules->Next()) {
      const TField *F = DataSet->FindField(Text(Rules, "fieldname"));
      TValidationRuleType Type;
      if (!F || !ValidationRuleTypeOf(Text(Rules, "validation_rule_type"), Type))
        continue;
      const QString Guid = Text(Rules, "condition_ruleset_guid");
      // A rule whose condition does not hold is skipped, not failed.
      if (!Guid.isEmpty() && !EvaluateConditionRuleSet(Validator, DataSet, Guid))
        continue;
      if (EvaluateRule(F, Type, Text(Rules, "validation_rule"), false))
        continue;
      const QString Message = Text(Rules, "err_message");
      // The loop goes on after a failure, so one pass collects the messages of all broken rules.
      switch (Number(Rules, "level")) {
      case 0:
        Messages << Message;
        Result = false;
        break;
      case 1:
        Messages << Message;
        break;
      case 2:
        // Without a GuiSupport nobody can agree, so the question counts as refused. Its text is
        // not added to Messages.
        if (!(GuiSupport && GuiSupport->Confirm(Message + QLatin1Char('\r') + QStringLiteral("Czy mimo to kontynuować?"), false)))
          Result = false;
        break;
      default:
        Result = false;
        break;
      }
    }
  } catch (...) {
    // The filter is lifted on this path too, for instance when a rule number does not convert;
    // otherwise later readers would see only this mode's rules.
    Rules->SetFilter(QString());
    throw;
  }
  Rules->SetFilter(QString());
  // An exception while showing the messages is dropped, so the caller still gets the result.
  if (ShowMessages && !Messages.isEmpty() && GuiSupport)
    try {
      if (Result)
        GuiSupport->ShowWarningHelp(Messages.join(QLatin1Char('\n')), QString());
      else
        GuiSupport->ShowErrorHelp(Messages.join(QLatin1Char('\n')), QString());
    } catch (...) {
    }
  return Result;
}
