// Parameter value rules and macros from parameters.

#include "framework/data/JSqlParams.h"
#include "platform/rtl/Scope.h"

#include "framework/data/JSql.h"
#include "framework/data/JSqlItems.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

// Turns a parameter's field type and value into the value an editor shows or the text placed in
// SQL, and fills "#name#" macros with that text. The field type gives a kind, and the kind decides
// quoting, conversion and what counts as empty. GetTypedValue converts a present value itself and
// hands an empty one to the virtual EmptyValue, which in TJmParamPersist asks one of two rule
// objects, for the editor or for SQL. These rules keep a value and type of their own, so
// TypeChanged must bring them in line when the parameter's type changes. The macro functions at
// the end build on BuildValueSQL and BuildValueText.
TParamValueKind ParamValueKind(TFieldType DataType) {
  switch (DataType) {
  case ftString: case ftFixedChar: case ftWideString: case ftVariant: case ftGuid:
    return pvkText;
  case ftMemo: case ftWideMemo: case ftOraClob:
    return pvkMemo;
  case ftSmallint: case ftInteger: case ftWord: case ftBytes: case ftVarBytes: case ftAutoInc: case ftLargeint:
    return pvkInteger;
  case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
    return pvkFloat;
  case ftDate:
    return pvkDate;
  case ftTime:
    return pvkTime;
  case ftDateTime: case ftTimeStamp:
    return pvkDateTime;
  case ftBoolean:
    return pvkBoolean;
  case ftBlob: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
    return pvkBlob;
  case ftGraphic:
    return pvkGraphic;
  // A field type not listed above has no kind; the rules below then treat it like text: quoted,
  // converted with VarToStr, and an empty text by default.
  default:
    return pvkNone;
  }
}

TParamValueClass ParamValueClass(TParamValueKind Kind) {
  switch (Kind) {
  case pvkText: return pvcText;
  case pvkMemo: return pvcMemo;
  case pvkInteger: case pvkFloat: return pvcNumeric;
  case pvkDate: case pvkTime: case pvkDateTime: return pvcDateTime;
  case pvkBoolean: return pvcBoolean;
  case pvkBlob: return pvcBlob;
  case pvkGraphic: return pvcGraphic;
  default: return pvcNone;
  }
}

// False is left for integer, float and boolean, whose texts stand bare in SQL, such as 12 or True.
bool ParamNeedsQuotes(TParamValueKind Kind) {
  switch (Kind) {
  case pvkNone: case pvkText: case pvkMemo: case pvkDate: case pvkTime: case pvkDateTime: case pvkBlob:
  case pvkGraphic:
    return true;
  default:
    return false;
  }
}

bool ParamIsTyped(TParamValueKind Kind) {
  const TParamValueClass C = ParamValueClass(Kind);
  return C == pvcNumeric || C == pvcDateTime || C == pvcBoolean;
}

bool ParamIsNullOrEmpty(const TParam &Param) {
  if (VarIsNull(Param.Value()) || VarIsEmpty(Param.Value()))
    return true;
  // An empty string under ftInteger is no value, so the empty-value rule applies; under ftString
  // it is a real value and is written as ''.
  return ParamIsTyped(ParamValueKind(Param.DataType())) && VarIsStr(Param.Value()) &&
         Param.Value().AsString().isEmpty();
}

// ---- TJmParamValue

TJmParamValue::TJmParamValue(TCollection *Collection) : TParam(Collection) {
  // SetDataType does not call TypeChanged, so the TJmParamPersist constructor aligns its rules
  // itself once they exist.
  SetDataType(ftString);
  SetParamType(ptInput);
}

namespace {

// The value held in the given kind; raises the conversion error.
Variant ConvertToKind(const Variant &V, TParamValueKind Kind) {
  switch (Kind) {
  case pvkText: case pvkMemo: return Variant(VarToStr(V));
  case pvkInteger: return Variant(static_cast<long long>(V.AsInt64()));
  case pvkFloat: return Variant(V.AsDouble());
  case pvkDate: case pvkTime: case pvkDateTime: return Variant::FromDate(V.AsDateTime());
  case pvkBoolean: return Variant(V.AsBoolean());
  default: return V;
  }
}

} // namespace

void TJmParamValue::SetFieldType(TFieldType Value) {
  if (Value == DataType())
    return;
  // Read before the type changes, so the conversion starts from the value as it was held under the
  // old type.
  const Variant Old = this->Value();
  SetDataType(Value);
  // A parameter without a value only changes its type; there is nothing to convert.
  if (!VarIsNull(Old) && !VarIsEmpty(Old)) {
    Variant New;
    try {
      New = ConvertToKind(Old, ValueKind());
    } catch (const Exception &) {
      // A failed conversion drops the value instead of passing the error on: "abc" turned into
      // ftInteger becomes Null.
      New = Variant::Null();
    }
    SetValue(New);
    SetDataType(Value); // SetValue would name a type for ftUnknown
  }
  // Comes last, so an override already sees the new type and the converted value.
  TypeChanged();
}

QString TJmParamValue::GetInputValue() const {
  return IsNullOrEmpty() ? QStringLiteral("(NULL)") : VarToStr(Value());
}

// Text that does not read as the kind leaves V at Null without an error, so a mistyped number then
// counts as empty and gets the empty-value rule.
void TJmParamValue::SetInputValue(const QString &Text) {
  const TFieldType Type = DataType();
  const TParamValueKind Kind = ValueKind();
  Variant V = Variant::Null();
  // The words are matched in any case and for text kinds too, so the plain word "null" cannot be
  // entered as a text value. An empty text is Null for typed kinds only.
  const bool NullText = Text.compare(QLatin1String("(NULL)"), Qt::CaseInsensitive) == 0 ||
                        Text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
                        (Text.isEmpty() && ParamIsTyped(Kind));
  if (!NullText) {
    switch (Kind) {
    case pvkInteger: {
      int64_t I = 0;
      if (TryStrToInt64(Text, I))
        V = Variant(static_cast<long long>(I));
      break;
    }
    case pvkFloat: {
      // "." is accepted whatever the locale's separator.
      QString S = Text;
      // With a comma as the separator, "1.5" becomes "1,5" before it is parsed, and an entered
      // "1,5" passes unchanged.
      S.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
      double D = 0;
      if (TryStrToFloat(S, D))
        V = Variant(D);
      break;
    }
    case pvkDate: {
      TDateTime D = 0;
      if (TryStrToDate(Text, D))
        V = Variant::FromDate(D);
      break;
    }
    case pvkTime: case pvkDateTime: {
      TDateTime D = 0;
      if (TryStrToDateTime(Text, D))
        V = Variant::FromDate(D);
      break;
    }
    // A boolean also lands here and stays text until TypedValue converts it, so a wrong word
    // raises an error there, not on entry.
    default: // blob and graphic as a variant, the other kinds as text
      V = Variant(Text);
      break;
    }
  }
  SetValue(V);
  // SetValue may name a type after the variant it gets, so the declared type is put back.
  SetDataType(Type);
}

// Callers deal with Null and empty values first, since the conversions here expect a real value.
// With ForSQL the result is unquoted text; quoting is left to BuildValueSQL.
Variant TJmParamValue::TypedValue(const Variant &V, TParamValueKind Kind, bool ForSQL) {
  switch (Kind) {
  case pvkBlob: case pvkGraphic: return V;
  case pvkInteger: return Variant(static_cast<long long>(V.AsInt64()));
  case pvkFloat: return ForSQL ? Variant(FormatSQLFloat(V.AsDouble())) : Variant(V.AsDouble());
  case pvkDate: return ForSQL ? Variant(FormatSQLDate(V.AsDateTime())) : Variant::FromDate(V.AsDateTime());
  // A time alone, without the base date the server would read as a day.
  case pvkTime: return ForSQL ? Variant(FormatSQLTime(V.AsDateTime())) : Variant::FromDate(V.AsDateTime());
  case pvkDateTime: return ForSQL ? Variant(FormatSQLDateTime(V.AsDateTime())) : Variant::FromDate(V.AsDateTime());
  // Converted, so a text that is no boolean never reaches SQL.
  case pvkBoolean: return ForSQL ? Variant(Variant(V.AsBoolean()).AsString()) : Variant(V.AsBoolean());
  default: return Variant(VarToStr(V));
  }
}

Variant TJmParamValue::GetTypedValue(bool ForSQL, bool &NeedsQuotes) const {
  const TParamValueKind Kind = ValueKind();
  // Set before EmptyValue runs, because a rule may clear the flag when it answers with a server
  // function.
  NeedsQuotes = ParamNeedsQuotes(Kind);
  if (IsNullOrEmpty())
    return EmptyValue(ForSQL, NeedsQuotes);
  return TypedValue(Value(), Kind, ForSQL);
}

// The rule objects inherit this version, so an empty rule gives Null and does not look for a
// further rule.
Variant TJmParamValue::EmptyValue(bool, bool &) const { return Variant::Null(); }

// ---- Empty-value rules

TJmEmptyValues::TJmEmptyValues(TJmParamPersist *Param) : FParam(Param) {}

void TJmEmptyValues::SetEmptyValue(const QString &Text) {
  // The own value is read in the parameter's type.
  if (FParam && DataType() != FParam->DataType())
    SetFieldType(FParam->DataType());
  SetInputValue(Text);
  NormalizeEmptyType();
}

// Only svetValue and svetDefault swap with the presence of an own value. Another choice, such as
// svetZero, stays even when an own value is entered.
void TJmEmptyValues::NormalizeEmptyType() {
  if (FEmptyType == svetValue && !HasOwnValue())
    FEmptyType = svetDefault;
  else if (FEmptyType == svetDefault && HasOwnValue())
    FEmptyType = svetValue;
}

// FParam is not copied: the rule stays bound to the parameter that owns it and takes only the
// value and the choice.
void TJmEmptyValues::Assign(TPersistent *Source) {
  TJmParamValue::Assign(Source);
  if (auto *S = qobject_cast<TJmEmptyValues *>(Source))
    FEmptyType = S->FEmptyType;
}

// Gives the same fallback as NormalizeEmptyType without changing the stored choice, for a
// svetValue set through SetEmptyType with no own value behind it.
TValueEmptyType TJmEmptyValues::EffectiveType() const {
  return FEmptyType == svetValue && !HasOwnValue() ? svetDefault : FEmptyType;
}

TParamValueKind TJmEmptyValues::ParamKind() const { return FParam ? FParam->ValueKind() : ValueKind(); }

void TJmEmptyValues::ComputeEmptyValue(bool &, Variant &Value) const { Value = Variant::Null(); }

// The parameter's present value is shown when it has one, so the example shows this rule's result
// only while the parameter is empty.
QString TEmptyValuesEditor::GetExample() const { return Param() ? Param()->GetEditorText() : QString(); }

// A choice that does not fit the kind leaves Value at Null: svetCurrentDate gives today for a date
// parameter, but Null for a date-time one.
void TEmptyValuesEditor::ComputeEmptyValue(bool &NeedsQuotes, Variant &Value) const {
  NeedsQuotes = false;
  Value = Variant::Null();
  const TParamValueKind Kind = ParamKind();
  const TParamValueClass Class = ParamValueClass(Kind);
  // Converts by the parameter's kind, not the rule's, and raises the conversion error if the own
  // value does not fit it.
  auto Own = [&] { return HasOwnValue() ? TypedValue(this->Value(), Kind, false) : Variant::Null(); };
  switch (EffectiveType()) {
  case svetValue:
    Value = Own();
    break;
  case svetDefault:
    if (Kind == pvkText || Kind == pvkMemo || Kind == pvkNone)
      Value = Variant(QString());
    else if (Kind == pvkDate)
      Value = Variant::FromDate(Date());
    else if (Kind == pvkTime || Kind == pvkDateTime)
      Value = Variant::FromDate(Now());
    else if (Class == pvcNumeric)
      Value = Variant(0);
    else
      Value = Own();
    break;
  case svetEmptyString:
    if (!ParamIsTyped(Kind))
      Value = Variant(QString());
    break;
  case svetZero:
    Value = Variant(0);
    break;
  case svetCurrentDate:
    if (Kind == pvkDate)
      Value = Variant::FromDate(Date());
    break;
  case svetCurrentDateTime:
    if (Kind == pvkTime || Kind == pvkDateTime)
      Value = Variant::FromDate(Now());
    break;
  case svetCurrentYear: case svetCurrentMonth:
    if (Class == pvcNumeric) {
      int Year = 0, Month = 0, Day = 0;
      DecodeDate(Date(), Year, Month, Day);
      // On a day in March 2024 this gives the number 2024 or 3.
      Value = Variant(EffectiveType() == svetCurrentYear ? Year : Month);
    }
    break;
  default:
    break;
  }
}

QString TEmptyValuesSQL::GetExample() const { return Param() ? Param()->BuildValueSQL() : QString(); }

// NeedsQuotes arrives holding the kind's flag and is cleared only for server functions. An own
// date therefore stays quoted, and svetZero is written 0 for a number but '0' for a text.
void TEmptyValuesSQL::ComputeEmptyValue(bool &NeedsQuotes, Variant &Value) const {
  Value = Variant::Null();
  const TParamValueKind Kind = ParamKind();
  const TParamValueClass Class = ParamValueClass(Kind);
  auto Own = [&] { return HasOwnValue() ? TypedValue(this->Value(), Kind, true) : Variant::Null(); };
  // The server's own functions, never quoted.
  auto ServerText = [&](const char *Text) {
    // Without this a date parameter would get the quoted text 'CURRENT_DATE' instead of a call.
    NeedsQuotes = false;
    Value = Variant(QString::fromLatin1(Text));
  };
  switch (EffectiveType()) {
  case svetValue:
    Value = Own();
    break;
  case svetDefault:
    if (Kind == pvkText || Kind == pvkMemo || Kind == pvkNone)
      Value = Variant(QString());
    else if (Kind == pvkDate)
      ServerText("CURRENT_DATE");
    else if (Kind == pvkTime || Kind == pvkDateTime)
      ServerText("NOW()");
    else if (Class == pvcNumeric)
      Value = Variant(0);
    else
      Value = Own();
    break;
  case svetEmptyString:
    if (!ParamIsTyped(Kind))
      Value = Variant(QString());
    break;
  case svetZero:
    Value = Variant(0);
    break;
  case svetCurrentDate:
    if (Kind == pvkDate)
      ServerText("CURRENT_DATE");
    break;
  case svetCurrentDateTime:
    if (Kind == pvkTime || Kind == pvkDateTime)
      ServerText("NOW()");
    break;
  case svetCurrentYear:
    if (Class == pvcNumeric)
      ServerText("YEAR(CURRENT_DATE)");
    break;
  case svetCurrentMonth:
    if (Class == pvcNumeric)
      ServerText("MONTH(CURRENT_DATE)");
    break;
  default:
    break;
  }
}

// ---- TJmParamPersist

TJmParamPersist::TJmParamPersist(TCollection *Collection)
    : TJmParamValue(Collection), FIfEditorEmptyValue(std::make_unique<TEmptyValuesEditor>(this)),
      FIfSQLEmptyValue(std::make_unique<TEmptyValuesSQL>(this)) {
  // Both rules exist by now. Having no own value yet, they move from their initial svetValue to
  // svetDefault.
  TJmParamPersist::TypeChanged();
}

TJmParamPersist::~TJmParamPersist() = default;

// Normalizing follows the conversion because that may lose the own value: "abc" under a parameter
// turned integer becomes Null, and svetValue then falls back to svetDefault.
void TJmParamPersist::TypeChanged() {
  for (TJmEmptyValues *Rule : {static_cast<TJmEmptyValues *>(FIfEditorEmptyValue.get()),
                               static_cast<TJmEmptyValues *>(FIfSQLEmptyValue.get())}) {
    Rule->SetFieldType(DataType());
    Rule->NormalizeEmptyType();
  }
}

void TJmParamPersist::Assign(TPersistent *Source) {
  const TFieldType Type = DataType();
  TJmParamValue::Assign(Source);
  auto *S = qobject_cast<TJmParamPersist *>(Source);
  // A source without rules leaves this parameter's own rules in place, so they only need to follow
  // a changed type.
  if (!S) {
    if (DataType() != Type)
      TypeChanged();
    return;
  }
  TUpdateScope<TCollection> Update(Collection());
  FIfEditorEmptyValue->Assign(S->FIfEditorEmptyValue.get());
  FIfSQLEmptyValue->Assign(S->FIfSQLEmptyValue.get());
  FFilterName = S->FFilterName;
  FFilterValueKind = S->FFilterValueKind;
}

Variant TJmParamPersist::EmptyValue(bool ForSQL, bool &NeedsQuotes) const {
  Variant V;
  if (ForSQL)
    FIfSQLEmptyValue->ComputeEmptyValue(NeedsQuotes, V);
  else
    FIfEditorEmptyValue->ComputeEmptyValue(NeedsQuotes, V);
  return V;
}

QString TJmParamPersist::BuildValueSQL() const {
  bool Quotes = false;
  const Variant V = GetTypedValue(true, Quotes);
  // Tested before quoting, so that no value is written as the keyword NULL and not as a quoted
  // text, whatever the kind's flag says.
  if (VarIsNull(V) || VarIsEmpty(V))
    return QStringLiteral("NULL");
  const QString Text = VarToStr(V);
  // The text O'Brien becomes 'O''Brien', while a float 1.5 goes in bare.
  return Quotes ? QuoteSQLString(Text) : Text;
}

QString TJmParamPersist::BuildValueText() const {
  bool Quotes = false;
  const Variant V = GetTypedValue(true, Quotes);
  return VarIsNull(V) || VarIsEmpty(V) ? QStringLiteral("NULL") : VarToStr(V);
}

QString TJmParamPersist::ValueEditor() const {
  bool Quotes = false;
  return VarToStr(GetEditorValue(Quotes));
}

QString TJmParamPersist::GetEditorText() const {
  bool Quotes = false;
  const Variant V = GetEditorValue(Quotes);
  return VarIsNull(V) || VarIsEmpty(V) ? QStringLiteral("NULL") : VarToStr(V);
}

// ---- Macros

namespace {

// The quoted flag comes from the kind, not from the computed value. An empty date thus gives
// CURRENT_DATE while '#d#' still loses its apostrophes, so the function is not left inside a
// literal.
TSQLMacro MacroOf(const TParam &Param) {
  auto Of = [&](const TJmParamPersist &P) {
    return TSQLMacro{Param.Name(), P.BuildValueSQL(), ParamNeedsQuotes(ParamValueKind(Param.DataType())),
                     P.BuildValueText()};
  };
  if (auto *P = qobject_cast<const TJmParamPersist *>(&Param))
    return Of(*P);
  TJmParamPersist Copy;
  // Assign carries over the value and type, and the copy's default rules then cover an empty
  // value: an integer without one gives 0. The cast is needed because Assign takes a non-const
  // source.
  Copy.Assign(const_cast<TParam *>(&Param));
  return Of(Copy);
}

} // namespace

QString BuildParamValueSQL(const TParam &Param) { return MacroOf(Param).Value; }

QString SubstituteParamMacro(const QString &Text, const TParam &Param) {
  return SubstituteMacros(Text, {MacroOf(Param)});
}

QString SubstituteParamMacros(const QString &Text, const TParams *Params) {
  if (!Params)
    return Text;
  std::vector<TSQLMacro> Macros;
  // Collection order is kept because the first of two equal names wins. Each value is built even
  // if its macro is absent from Text, so a value that cannot be converted raises an error
  // regardless.
  for (int I = 0; I < Params->Count(); ++I)
    Macros.push_back(MacroOf(*Params->Items(I)));
  return SubstituteMacros(Text, Macros);
}
