#pragma once
// Rule-driven validation of a client data set's records against a rules data
// set with the columns "fieldname", "validation_rule_type", "validation_rule",
// "rule_operator", "rule_mode", "condition_ruleset_guid", "level" and
// "err_message". A validator component supplies the rules; the global switch
// (ValidationActive) is off from start, and while it is off every record passes.
//
// The rule types, matched without regard to letter case (an unknown type is
// ignored): NOT_NULL, EQ, NOT_EQ, LESS, LESS_EQ, GREATER, GREATER_EQ (the
// field's value against the rule text by the variant comparison), NOT_EMPTY
// (an integer field not 0, any other field's text not empty), LENGTH_EQ (the
// text's length is one of the ";"- or "|"-separated numbers), LENGTH_MAX (at
// most the number), LENGTH_MIN (at least the number) and IN (the text is one
// of the "|"-separated values). In a condition rule set a comparison whose
// rule holds "|" instead asks the text to be one of the values. A rule number
// that is no number fails the check with a conversion error.

#include "platform/classes/Component.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataSet;
class TField;

enum class TValidationRuleType : int {
  NOT_NULL,
  EQ,
  NOT_EQ,
  LESS,
  LESS_EQ,
  GREATER,
  GREATER_EQ,
  NOT_EMPTY,
  LENGTH_EQ,
  LENGTH_MAX,
  LENGTH_MIN,
  IN,
};

// The type named Text; False for a name that is none.
bool ValidationRuleTypeOf(const QString &Text, TValidationRuleType &Type);
// Whether Field passes the rule (InConditionSet: a condition rule set's reading).
bool EvaluateRule(const TField *Field, TValidationRuleType Type, const QString &Rule, bool InConditionSet);

// A check constraint: its field, kind (0-7 as the rule types), condition and
// value; the text built for it goes to CustomConstraint.
struct TCheckConstraint {
  QString FieldName;
  int Kind = 0;
  QString Condition;
  QString Value;
  QString CustomConstraint;
};

// What a validator offers; the application's validators derive from it.
class TDataSetValidator : public TComponent {
  Q_OBJECT

public:
  using TComponent::TComponent;
  bool Enabled = true;
  std::vector<TCheckConstraint> CheckConstraints;
  // The data set being validated (set by PrepareValidation).
  TDataSet *ValidatedDataSet = nullptr;

  virtual TDataSet *RulesDataSet() = 0;
  // Opens the rules data set; False when it cannot.
  virtual bool OpenRules() = 0;
  // The condition rule set of Guid as an open data set the caller frees; nil when missing.
  virtual std::unique_ptr<TDataSet> OpenConditionRuleSet(const QString &Guid) = 0;
  // The fields that have rules.
  virtual QStringList RuleFieldNames() = 0;
  virtual void AfterPrepare() {}
  virtual void Attached(TDataSet *DataSet) { (void)DataSet; }
};

// The global switch of record validation; off from start.
extern bool ValidationActive;

// Remembers DataSet as the validated one, rebuilds the check constraints and
// runs the after-preparation hook (when the rules open); the data set's fields
// that have rules get OnValidate handlers that call Handler (nil: none given).
void PrepareValidation(TDataSetValidator *Validator, TDataSet *DataSet,
                       const std::function<void(TField *)> &Handler = nullptr);
// The custom-constraint texts from each constraint's kind, value and condition.
void RebuildCheckConstraints(TDataSetValidator *Validator);
// The record check of RuleMode (1: the client data set's, 2: the browse shell's
// save check). Levels: 0 a failure with its message, 1 a warning (passes with
// its message), 2 a question to the user ("Czy mimo to kontynuować?"), other
// levels fail silently. With ShowMessages the collected texts are shown as a
// warning (True) or an error (False).
bool ValidateRecord(TDataSetValidator *Validator, TDataSet *DataSet, int RuleMode, bool ShowMessages,
                    QStringList &Messages);
// Whether the condition rule set Guid holds for DataSet's record (False when
// it is missing, closed or empty).
bool EvaluateConditionRuleSet(TDataSetValidator *Validator, TDataSet *DataSet, const QString &Guid);
