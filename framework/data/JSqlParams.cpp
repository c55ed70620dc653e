// Parameter value rules and macros from parameters.

#include "framework/data/JSqlParams.h"

#include "framework/data/JSql.h"
#include "framework/data/JSqlItems.h"

TParamValueKind ParamValueKind(TFieldType DataType) {
  switch (DataType) {
  case ftString: case ftFixedChar: case ftWideString: case ftVariant: case ftGuid:
    return pvkText;
  case ftMemo: case ftOraClob:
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
  return ParamIsTyped(ParamValueKind(Param.DataType())) && VarIsStr(Param.Value()) &&
         Param.Value().AsString().isEmpty();
}

QString BuildParamValueSQL(const TParam &Param) {
  const TParamValueKind Kind = ParamValueKind(Param.DataType());
  const bool Quotes = ParamNeedsQuotes(Kind);
  auto Text = [Quotes](const QString &S) { return Quotes ? QuoteSQLText(S) : S; };
  const Variant &V = Param.Value();
  if (ParamIsNullOrEmpty(Param)) {
    // The SQL rule for an empty value by default.
    switch (Kind) {
    case pvkNone: case pvkText: case pvkMemo: return Text(QString());
    case pvkDate: return QStringLiteral("CURRENT_DATE");
    case pvkTime: case pvkDateTime: return QStringLiteral("NOW()");
    case pvkInteger: case pvkFloat: return QStringLiteral("0");
    default: return QStringLiteral("NULL");
    }
  }
  switch (Kind) {
  case pvkInteger: return QString::number(V.AsInt64());
  case pvkFloat: return FormatSQLFloat(V.AsDouble());
  case pvkDate: return Text(FormatSQLDate(V.AsDateTime()));
  case pvkTime: return Text(FormatSQLTime(V.AsDateTime()));
  case pvkDateTime: return Text(FormatSQLDateTime(V.AsDateTime()));
  case pvkBoolean: return Variant(V.AsBoolean()).AsString();
  default: return Text(VarToStr(V));
  }
}

namespace {

TSQLMacro MacroOf(const TParam &Param) {
  return {Param.Name(), BuildParamValueSQL(Param), ParamNeedsQuotes(ParamValueKind(Param.DataType()))};
}

} // namespace

QString SubstituteParamMacro(const QString &Text, const TParam &Param) {
  return SubstituteMacros(Text, {MacroOf(Param)});
}

QString SubstituteParamMacros(const QString &Text, const TParams *Params) {
  if (!Params)
    return Text;
  std::vector<TSQLMacro> Macros;
  for (int I = 0; I < Params->Count(); ++I)
    Macros.push_back(MacroOf(*Params->Items(I)));
  return SubstituteMacros(Text, Macros);
}
