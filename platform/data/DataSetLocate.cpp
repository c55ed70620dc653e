// TDataSet: Locate, Lookup, record matching and calculated fields.

#include "platform/data/DataSet.h"

#include "platform/rtl/TextCompare.h"

#include <cstring>

namespace {

// Finds records by field values and computes calculated fields. Locate and Lookup turn field names
// into a list, walk the cursor from the start through FTempBuffer and test each fetched record
// with RecordMatches under the temporary state dsFilter. Locate moves the window to the match,
// whereas Lookup, through ForEachRecord, returns values and puts the cursor back. The calculation
// methods point FCalcBuffer at a record buffer for as long as the handler runs.
bool IsTextField(const TField *F) {
  switch (F->DataType()) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftMemo:
  case ftFmtMemo:
  case ftWideMemo:
    return true;
  default:
    return false;
  }
}

// A null key matches only a null field, and a null field matches no other key. With loPartialKey
// the field text is cut to the key's length, so key "Smith" turns "Smithson" into "Smith" and
// matches. Options have no effect on fields that are not text.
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
  // With no key fields every record matches, so Locate stops at the first one.
  if (Fields.empty())
    return true;
  if (Fields.size() == 1 && !VarIsArray(KeyValues))
    return FieldMatches(Fields[0], KeyValues, Options);
  if (!VarIsArray(KeyValues))
    return false;
  const int Low = VarArrayLowBound(KeyValues);
  const int High = VarArrayHighBound(KeyValues);
  for (size_t I = 0; I < Fields.size(); ++I) {
    // The array need not start at 0: with low bound 1, field 0 takes element 1. A field beyond the
    // high bound gets a Null key and so matches only null; surplus elements are ignored.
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
  // Goes out even if nothing is found; DoAfterScroll follows only a successful search.
  DoBeforeScroll();
  bool Found = false;
  {
    TControlsScope Controls(this);
    // On an error the cursor goes back to the record we started from.
    TScopeExit Restore([this] {
      // Forgets FCurrentRecord; otherwise UpdateCursorPos could take the cursor as already in
      // place and skip the move.
      CursorPosChanged();
      UpdateCursorPos();
    });
    UpdateCursorPos();
    InternalFirst();
    while (!Found && GetRecord(FTempBuffer, gmNext, false) == grOK) {
      // Lives for one test only, so the next GetRecord runs in the normal state again.
      TTempState Filtering(this, dsFilter);
      Found = RecordMatches(Fields, KeyValues, Options);
    }
    if (Found) {
      // The last fetch left the cursor on the match, and Resync rebuilds the window from there.
      Restore.Release();
      Resync(rmExact | rmCenter);
    }
  }
  if (Found)
    DoAfterScroll();
  return Found;
}

Variant TDataSet::Lookup(const QString &KeyFields, const Variant &KeyValues, const QString &ResultFields) {
  CheckBrowseMode();
  const std::vector<TField *> Fields = GetFieldList(KeyFields);
  const std::vector<TField *> Results = GetFieldList(ResultFields);
  Variant Result = Variant::Null();
  // The cursor stays where it is however the search ends.
  ForEachRecord([&] {
    if (!RecordMatches(Fields, KeyValues, TLocateOptions()))
      return true;
    // One result field gives a plain value, several give an array in the order of ResultFields.
    // Null can mean no match or a matching record whose field is null.
    if (Results.size() == 1) {
      Result = Results[0]->AsVariant();
    } else {
      std::vector<Variant> Values;
      for (TField *F : Results)
        Values.push_back(F->AsVariant());
      Result = VarArrayOf(Values);
    }
    return false;
  });
  return Result;
}

void TDataSet::ForEachRecord(const std::function<bool()> &Visit) {
  CheckActive();
  // The pass rewinds to the first record and later returns, which a forward-only cursor does not
  // allow.
  if (FForwardOnly)
    Error(QString::fromLatin1(DBText::NotBidirectional));
  // The pass reads into the temporary buffer; the cursor goes back to the
  // current record however it ends.
  UpdateCursorPos();
  InternalFirst();
  TScopeExit Restore([this] {
    CursorPosChanged();
    UpdateCursorPos();
  });
  while (GetRecord(FTempBuffer, gmNext, false) == grOK) {
    TTempState Reading(this, dsFilter);
    // Visit returns false to end the pass early.
    if (!Visit())
      break;
  }
}

// ---------------------------------------------------------------------------
// Calculated fields

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  if (FCalcFieldsSize > 0 || FInternalCalcFields)
    CalculateFields(Buffer);
}

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  TValueScope<TRecordBuffer> Calc(FCalcBuffer, Buffer);
  TTempState Calculating(this, dsCalcFields);
  // A depth rather than a flag, so the end of a nested calculation does not mark the outer one as
  // finished.
  TValueScope<int> Depth(FCalculating, FCalculating + 1);
  // Cleared first so that a field the handler leaves alone does not keep an old value. Lookup
  // fields come before OnCalcFields, whose handler can then read them.
  ClearCalcFields(Buffer);
  CalculateLookupFields();
  FireEvent(OnCalcFields);
}

void TDataSet::CalculateLookupFields() {
  for (TField *F : FFields.FList)
    if (F->FieldKind() == fkLookup)
      F->CalcLookupValue();
}

// Runs the handler alone, in dsInternalCalc: unlike CalculateFields it neither clears the
// calculated fields nor recomputes lookups.
void TDataSet::RefreshInternalCalcFields(TRecordBuffer Buffer) {
  if (!OnCalcFields || !Buffer)
    return;
  TValueScope<TRecordBuffer> Calc(FCalcBuffer, Buffer);
  TTempState Calculating(this, dsInternalCalc);
  TValueScope<int> Depth(FCalculating, FCalculating + 1);
  OnCalcFields(this);
}

bool TDataSet::GetCalcFieldData(const uint8_t *CalcArea, const TField *Field, void *Buffer) const {
  // A field takes DataSize + 1 bytes: a flag that is 0 for null, then the value. At offset 10 with
  // size 4, the flag is byte 10 and the value bytes 11 to 14. A null Buffer only asks whether
  // there is a value.
  const uint8_t *P = CalcArea + Field->Offset();
  if (!P[0])
    return false;
  if (Buffer)
    memcpy(Buffer, P + 1, size_t(Field->DataSize()));
  return true;
}

void TDataSet::SetCalcFieldData(uint8_t *CalcArea, const TField *Field, const void *Buffer) {
  uint8_t *P = CalcArea + Field->Offset();
  // A null Buffer stores null and zeroes the value bytes, so no old data stays behind the flag.
  P[0] = Buffer ? 1 : 0;
  if (Buffer)
    memcpy(P + 1, Buffer, size_t(Field->DataSize()));
  else
    memset(P + 1, 0, size_t(Field->DataSize()));
}
