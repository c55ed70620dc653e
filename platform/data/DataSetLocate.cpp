// TDataSet: Locate, Lookup, record matching and calculated fields.

#include "platform/data/DataSet.h"

#include "platform/rtl/TextCompare.h"

#include <cstring>

namespace {

bool IsTextField(const TField *F) {
  switch (F->DataType()) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftMemo:
  case ftFmtMemo:
    return true;
  default:
    return false;
  }
}

bool FieldMatches(const TField *F, const Variant &Key, TLocateOptions Options) {
  if (VarIsNull(Key) || VarIsEmpty(Key))
    return F->IsNull();
  if (F->IsNull())
    return false;
  if (IsTextField(F)) {
    // Every string type compares as text, ANSI and wide alike.
    QString Text = F->AsWideString();
    const QString KeyText = Key.AsString();
    if (Options & loPartialKey)
      Text.truncate(KeyText.size());
    if (Options & loCaseInsensitive)
      return WideCompareText(Text, KeyText) == 0;
    return Text == KeyText;
  }
  return VarCompareValue(F->AsVariant(), Key) == vrEqual;
}

} // namespace

bool TDataSet::RecordMatches(const std::vector<TField *> &Fields, const Variant &KeyValues,
                             TLocateOptions Options) const {
  if (Fields.empty())
    return true;
  if (Fields.size() == 1 && !VarIsArray(KeyValues))
    return FieldMatches(Fields[0], KeyValues, Options);
  if (!VarIsArray(KeyValues))
    return false;
  const int Low = VarArrayLowBound(KeyValues);
  const int High = VarArrayHighBound(KeyValues);
  for (size_t I = 0; I < Fields.size(); ++I) {
    const int Index = Low + int(I);
    const Variant Key = Index <= High ? VarArrayGet(KeyValues, Index) : Variant::Null();
    if (!FieldMatches(Fields[I], Key, Options))
      return false;
  }
  return true;
}

bool TDataSet::Locate(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  const std::vector<TField *> Fields = GetFieldList(KeyFields);
  DoBeforeScroll();
  bool Found = false;
  DisableControls();
  try {
    UpdateCursorPos();
    InternalFirst();
    while (GetRecord(FTempBuffer, gmNext, false) == grOK) {
      const TDataSetState Old = SetTempState(dsFilter);
      bool Match;
      try {
        Match = RecordMatches(Fields, KeyValues, Options);
      } catch (...) {
        RestoreState(Old);
        throw;
      }
      RestoreState(Old);
      if (Match) {
        Found = true;
        break;
      }
    }
    if (Found) {
      Resync(rmExact | rmCenter);
    } else {
      // Back to the record we started from.
      CursorPosChanged();
      UpdateCursorPos();
    }
  } catch (...) {
    CursorPosChanged();
    try {
      UpdateCursorPos();
    } catch (...) {
    }
    EnableControls();
    throw;
  }
  EnableControls();
  if (Found)
    DoAfterScroll();
  return Found;
}

Variant TDataSet::Lookup(const QString &KeyFields, const Variant &KeyValues, const QString &ResultFields) {
  CheckBrowseMode();
  const std::vector<TField *> Fields = GetFieldList(KeyFields);
  const std::vector<TField *> Results = GetFieldList(ResultFields);
  Variant Result = Variant::Null();
  UpdateCursorPos();
  InternalFirst();
  try {
    while (GetRecord(FTempBuffer, gmNext, false) == grOK) {
      const TDataSetState Old = SetTempState(dsFilter);
      try {
        if (RecordMatches(Fields, KeyValues, TLocateOptions())) {
          if (Results.size() == 1) {
            Result = Results[0]->AsVariant();
          } else {
            std::vector<Variant> Values;
            for (TField *F : Results)
              Values.push_back(F->AsVariant());
            Result = VarArrayOf(Values);
          }
          RestoreState(Old);
          break;
        }
      } catch (...) {
        RestoreState(Old);
        throw;
      }
      RestoreState(Old);
    }
  } catch (...) {
    CursorPosChanged();
    UpdateCursorPos();
    throw;
  }
  CursorPosChanged();
  UpdateCursorPos();
  return Result;
}

// ---------------------------------------------------------------------------
// Calculated fields

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  if (FCalcFieldsSize > 0 || FInternalCalcFields)
    CalculateFields(Buffer);
}

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  TRecordBuffer OldCalc = FCalcBuffer;
  FCalcBuffer = Buffer;
  const TDataSetState Old = SetTempState(dsCalcFields);
  ++FCalculating;
  try {
    ClearCalcFields(Buffer);
    CalculateLookupFields();
    if (OnCalcFields)
      OnCalcFields(this);
  } catch (...) {
    --FCalculating;
    RestoreState(Old);
    FCalcBuffer = OldCalc;
    throw;
  }
  --FCalculating;
  RestoreState(Old);
  FCalcBuffer = OldCalc;
}

void TDataSet::CalculateLookupFields() {
  for (TField *F : FFields.FList)
    if (F->FieldKind() == fkLookup)
      F->CalcLookupValue();
}

void TDataSet::RefreshInternalCalcFields(TRecordBuffer Buffer) {
  if (!OnCalcFields || !Buffer)
    return;
  TRecordBuffer OldCalc = FCalcBuffer;
  FCalcBuffer = Buffer;
  const TDataSetState Old = SetTempState(dsInternalCalc);
  ++FCalculating;
  try {
    OnCalcFields(this);
  } catch (...) {
    --FCalculating;
    RestoreState(Old);
    FCalcBuffer = OldCalc;
    throw;
  }
  --FCalculating;
  RestoreState(Old);
  FCalcBuffer = OldCalc;
}

bool TDataSet::GetCalcFieldData(const uint8_t *CalcArea, const TField *Field, void *Buffer) const {
  const uint8_t *P = CalcArea + Field->Offset();
  if (!P[0])
    return false;
  if (Buffer)
    memcpy(Buffer, P + 1, size_t(Field->DataSize()));
  return true;
}

void TDataSet::SetCalcFieldData(uint8_t *CalcArea, const TField *Field, const void *Buffer) {
  uint8_t *P = CalcArea + Field->Offset();
  P[0] = Buffer ? 1 : 0;
  if (Buffer)
    memcpy(P + 1, Buffer, size_t(Field->DataSize()));
  else
    memset(P + 1, 0, size_t(Field->DataSize()));
}
