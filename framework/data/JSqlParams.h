#pragma once
// The value rules of statement parameters: the value kind a field type gives,
// whether the kind is written quoted and counts as typed, the value an empty
// parameter stands for, and its SQL text. Macros "#name#" are substituted
// from parameters by these rules.

#include "platform/data/Params.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/Variant.h"

#include <QString>

// Value kinds of a parameter (codes 0 .. 10).
enum TParamValueKind : int {
  pvkNone, pvkText, pvkMemo, pvkInteger, pvkFloat, pvkDate, pvkTime, pvkDateTime, pvkBoolean, pvkBlob, pvkGraphic
};
// Value classes: 0 none, 1 text, 2 memo, 3 numeric, 4 date/time, 5 boolean, 6 blob, 7 graphic.
enum TParamValueClass : int { pvcNone, pvcText, pvcMemo, pvcNumeric, pvcDateTime, pvcBoolean, pvcBlob, pvcGraphic };

// What an empty value stands for.
enum TValueEmptyType : int {
  svetDefault, svetValue, svetEmptyString, svetZero, svetCurrentDate, svetCurrentDateTime, svetCurrentYear,
  svetCurrentMonth, svetNULL
};
enum TParamFilterValueKind : int { pfvkFilterDownValue, pfvkFilterUpValue };

TParamValueKind ParamValueKind(TFieldType DataType);
TParamValueClass ParamValueClass(TParamValueKind Kind);
// Written in apostrophes: text, memo, date, time, date-time, blob, graphic,
// and a kind none value, which is any text.
bool ParamNeedsQuotes(TParamValueKind Kind);
// Numeric, date/time and boolean kinds: an empty text counts as no value.
bool ParamIsTyped(TParamValueKind Kind);

// Null (or Empty), or typed with an empty text.
bool ParamIsNullOrEmpty(const TParam &Param);
// The parameter as SQL, with the default rule for an empty value: "NULL" when
// there is no value; numbers with "."; dates 'yyyy-mm-dd', times 'hh:nn:ss',
// date-times 'yyyy-mm-dd hh:nn'; texts quoted by QuoteSQLText. An empty date
// is CURRENT_DATE, an empty time or date-time NOW(), an empty number 0 and an
// empty text ''. A boolean is written True or False (a value that is no
// boolean raises the conversion error).
QString BuildParamValueSQL(const TParam &Param);

// "#<Name>#" (and, for a kind written quoted, the macro in apostrophes or
// double quotes with its quotes) replaced by BuildParamValueSQL, in one pass.
QString SubstituteParamMacro(const QString &Text, const TParam &Param);
// Every parameter's macro in one pass (the first of two equal names wins);
// the text unchanged without parameters.
QString SubstituteParamMacros(const QString &Text, const TParams *Params);
