/*
 * Holds the values and types of statement parameters and finds their placeholders in an SQL text.
 * The typed setters of TParam fix the data type and then go through SetValue, which marks the
 * parameter bound. ParseSQL scans the text once and, when asked, adds parameters through
 * CreateParam; AssignValues can then carry values over from another list by name. Names are
 * matched by FindParam, without regard to case.
 */
#include "platform/data/Params.h"

#include <QStringList>

void TParam::SetValue(const Variant &Value) {
  FValue = Value;
  FBound = true;
  // A type set earlier stays, whatever the value holds; the typed setters rely on this.
  if (FDataType == ftUnknown) {
    switch (VarType(Value)) {
    case varSmallint:
    case varShortInt:
    case varByte:
      FDataType = ftSmallint;
      break;
    case varInteger:
    // An unsigned 16-bit value reaches 65535, too much for a smallint, so it takes the next wider
    // type, as varLongWord does below.
    case varWord:
      FDataType = ftInteger;
      break;
    case varLongWord:
    case varInt64:
      FDataType = ftLargeint;
      break;
    case varSingle:
    case varDouble:
      FDataType = ftFloat;
      break;
    case varCurrency:
      FDataType = ftCurrency;
      break;
    case varDate:
      FDataType = ftDateTime;
      break;
    case varBoolean:
      FDataType = ftBoolean;
      break;
    case varString:
    case varOleStr:
    case varUString:
      FDataType = ftString;
      break;
    // Null, Empty and other kinds leave the type ftUnknown, so a later value can still decide it.
    default:
      break;
    }
  }
}

void TParam::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TParam *>(Source)) {
    // Copies the fields directly, since SetValue would mark an unbound parameter as bound and
    // might derive a type the source does not have.
    FName = S->FName;
    FDataType = S->FDataType;
    FPrecision = S->FPrecision;
    FNumericScale = S->FNumericScale;
    FParamType = S->FParamType;
    FSize = S->FSize;
    FValue = S->FValue;
    FBound = S->FBound;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

QString TParam::GetDisplayName() const { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }

// Binds an explicit Null and keeps the data type; it does not return the parameter to the unbound
// state.
void TParam::Clear() {
  FValue = Variant::Null();
  FBound = true;
}

void TParam::SetAsString(const QString &Value) {
  FDataType = ftString;
  SetValue(Variant(Value));
}

void TParam::SetAsInteger(int Value) {
  FDataType = ftInteger;
  SetValue(Variant(Value));
}

void TParam::SetAsLargeInt(int64_t Value) {
  FDataType = ftLargeint;
  SetValue(Variant(static_cast<long long>(Value)));
}

void TParam::SetAsFloat(double Value) {
  FDataType = ftFloat;
  SetValue(Variant(Value));
}

void TParam::SetAsDateTime(TDateTime Value) {
  FDataType = ftDateTime;
  SetValue(Variant::FromDate(Value));
}

void TParam::SetAsDate(TDateTime Value) {
  // The value is stored just as SetAsDateTime stores it, so only the data type says that a date is
  // meant.
  FDataType = ftDate;
  SetValue(Variant::FromDate(Value));
}

void TParam::SetAsBoolean(bool Value) {
  FDataType = ftBoolean;
  SetValue(Variant(Value));
}

TParams::TParams(TPersistent *Owner, TCollectionItemClass ItemClass) : TOwnedCollection(Owner, std::move(ItemClass)) {
  // Items and CreateParam cast to TParam without a check, so the item class must descend from it.
  // The explicit this is needed because the constructor's argument hides the method and has been
  // moved from.
  Q_ASSERT(this->ItemClass().Meta->inherits(&TParam::staticMetaObject));
}

TParam *TParams::CreateParam(TFieldType DataType, const QString &Name, TParamType ParamType) {
  auto *P = static_cast<TParam *>(Add());
  P->SetDataType(DataType);
  P->SetName(Name);
  P->SetParamType(ParamType);
  return P;
}

// Returns the first match in list order. An empty name would match the first unnamed parameter,
// such as one made for a "?".
TParam *TParams::FindParam(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (TParam *P = Items(I); P->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return P;
  return nullptr;
}

TParam *TParams::ParamByName(const QString &Name) const {
  TParam *P = FindParam(Name);
  if (!P)
    DatabaseError(QString::fromLatin1(DBText::ParameterNotFound).arg(Name));
  return P;
}

void TParams::AssignValues(const TParams &Source) {
  // Unnamed parameters are skipped, as an empty name would pair unrelated markers.
  for (int I = 0; I < Count(); ++I)
    if (TParam *P = Items(I), *S = P->Name().isEmpty() ? nullptr : Source.FindParam(P->Name()); S) {
      // The type goes first so that SetValue keeps it. An unbound source passes on its type alone,
      // and the value already here stays.
      P->SetDataType(S->DataType());
      if (S->Bound())
        P->SetValue(S->Value());
    }
}

std::vector<TParams::TPlace> TParams::ParseSQL(const QString &SQL, bool DoCreate) {
  std::vector<TPlace> Places;
  const int N = int(SQL.size());
  auto IsNameChar = [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); };
  // Names met so far (as a fresh list would hold them), so a "?" knows its index.
  QStringList Seen;
  // The index the next new parameter would get in a fresh list. In "a = :x AND b = ? AND c = :X
  // AND d = ?" the name x takes 0, the markers get 1 and 2, and :X adds nothing.
  int Created = 0;
  for (int I = 0; I < N; ++I) {
    const QChar C = SQL[I];
    if (C == QLatin1Char('\'') || C == QLatin1Char('"') || C == QLatin1Char('`')) {
      // Quoted text: a doubled quote or a backslash escape stays inside.
      for (++I; I < N; ++I) {
        // Skips the escaped character, so \' does not end the text. Between backticks a backslash
        // is an ordinary character.
        if (SQL[I] == QLatin1Char('\\') && C != QLatin1Char('`')) {
          ++I;
        } else if (SQL[I] == C) {
          if (I + 1 < N && SQL[I + 1] == C)
            ++I;
          else
            break;
        }
      }
    } else if (C == QLatin1Char('-') && I + 1 < N && SQL[I + 1] == QLatin1Char('-')) {
      while (I < N && SQL[I] != QLatin1Char('\n'))
        ++I;
    } else if (C == QLatin1Char('#')) {
      while (I < N && SQL[I] != QLatin1Char('\n'))
        ++I;
    } else if (C == QLatin1Char('/') && I + 1 < N && SQL[I + 1] == QLatin1Char('*')) {
      const int End = SQL.indexOf(QStringLiteral("*/"), I + 2);
      I = End < 0 ? N : End + 1;
    } else if (C == QLatin1Char('?')) {
      Places.push_back({I, 1, QString(), Created++});
      if (DoCreate)
        CreateParam(ftUnknown, QString());
    } else if (C == QLatin1Char(':')) {
      if (I + 1 < N && SQL[I + 1] == QLatin1Char(':')) {
        Places.push_back({I, 2, QString()}); // "::" is a colon
        // Steps over the second colon, so that "::x" does not yield a parameter x.
        ++I;
        continue;
      }
      int J = I + 1;
      while (J < N && IsNameChar(SQL[J]))
        ++J;
      // A colon without a name, as in ":=", stays plain text and is not listed.
      if (J == I + 1)
        continue;
      const QString Name = SQL.mid(I + 1, J - I - 1);
      Places.push_back({I, J - I, Name});
      // Seen, not the list, drives the count, because the list may hold older parameters or,
      // without DoCreate, gain none.
      if (!Seen.contains(Name, Qt::CaseInsensitive)) {
        Seen.append(Name);
        ++Created;
      }
      if (DoCreate && !FindParam(Name))
        CreateParam(ftUnknown, Name);
      // The loop's own step then lands on the first character after the name.
      I = J - 1;
    }
  }
  return Places;
}
