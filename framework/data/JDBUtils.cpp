/*
 * Inspects data sets, moves their cursors, and copies values and field objects between them. The
 * status tests all rest on GetDataSetStatus, and both prefix searches share LocatePrefix. Routines
 * that walk records disable the controls, take a bookmark and go back through ReturnTo, or by
 * record number, when they must not leave the cursor elsewhere. SaveDataSetPosition and
 * RestoreDataSetPosition form a pair, as do CloseDetailDataSets and RestoreDetailDataSets: the
 * second call needs what the first one recorded. Of the copying routines CopyDistinctFieldValues
 * posts its records, while the others leave posting to the caller.
 */
#include "framework/data/JDBUtils.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/data/ProviderSupport.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextCompare.h"

namespace {

// Memo types are left out on purpose: the prefix search and MakeUniqueFieldValue treat only these
// short string types as text, and IsTextOrMemoField adds memos for the record search.
bool IsTextField(const TField *Field) {
  switch (Field->DataType()) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
    return true;
  default:
    return false;
  }
}

bool IsTextOrMemoField(const TField *Field) {
  return IsTextField(Field) || IsMemoType(Field->DataType());
}

// The current record again (the first when the bookmark fails).
void ReturnTo(TDataSet *DataSet, const TBookmark &Bookmark) {
  try {
    if (!Bookmark.isEmpty() && DataSet->BookmarkValid(Bookmark)) {
      DataSet->GotoBookmark(Bookmark);
      return;
    }
  } catch (const EDatabaseError &) {
  }
  DataSet->First();
}

void ClearFields(TDataSet *DataSet) {
  if (DataSet->Active())
    DatabaseError(QString::fromLatin1(DBText::DataSetOpen), DataSet);
  // Works from the last field down and relies on a freed field leaving the data set's list;
  // otherwise the count would not reach 0.
  while (DataSet->FieldCount() > 0)
    DataSet->Fields()[DataSet->FieldCount() - 1]->Free();
}

} // namespace

QString ExtractFirstListItem(const QString &Text) {
  const qsizetype Semi = Text.indexOf(QLatin1Char(';'));
  return Semi < 0 ? Text : Text.left(Semi);
}

TDataSetStatus GetDataSetStatus(const TDataSet *DataSet) {
  if (!DataSet)
    return TDataSetStatus::NoDataSet;
  if (!DataSet->Active())
    return TDataSetStatus::Closed;
  // Bof or Eof alone can be true on a data set with records, so only both together mean Empty.
  return DataSet->Bof() && DataSet->Eof() ? TDataSetStatus::Empty : TDataSetStatus::HasRecords;
}

bool DataSetHasRecords(const TDataSet *DataSet) { return GetDataSetStatus(DataSet) == TDataSetStatus::HasRecords; }

bool IsDataSetEmpty(const TDataSet *DataSet) { return !DataSetHasRecords(DataSet); }

bool IsDataSetEditing(const TDataSet *DataSet) {
  return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

TDataSet *EditDataSet(TDataSet *DataSet) {
  if (DataSet && !IsDataSetEditing(DataSet))
    DataSet->Edit();
  return DataSet;
}

TDataSet *CancelDataSet(TDataSet *DataSet) {
  if (IsDataSetEditing(DataSet))
    DataSet->Cancel();
  return DataSet;
}

TDataSet *PostDataSet(TDataSet *DataSet) {
  if (IsDataSetEditing(DataSet))
    DataSet->Post();
  return DataSet;
}

TField *FindOrCreateField(TFieldFactory FieldClass, TDataSet *DataSet, const QString &FieldName, TFieldKind FieldKind,
                          TProviderFlags ProviderFlags, const QString &DisplayLabel) {
  if (!DataSet)
    return nullptr;
  // A field already there is returned as it is: the class, kind, flags and label passed in have no
  // effect on it.
  if (TField *Field = DataSet->FindField(FieldName))
    return Field;
  return CreateField(FieldClass, DataSet, FieldName, ProviderFlags, FieldKind, DisplayLabel);
}

void CloseDetailDataSets(TDataSet *DataSet, bool Active, TDetailDataSetList &List) {
  List.clear();
  if (!DataSet)
    return;
  for (TDataSet *Detail : DataSet->GetDetailDataSets()) {
    // A closed detail still takes a slot, as a null entry, so that positions in List keep matching
    // the order of GetDetailDataSets.
    List.emplace_back(Detail->Active() ? Detail : nullptr);
    Detail->SetActive(Active);
  }
}

void RestoreDetailDataSets(TDataSet *DataSet, const TDetailDataSetList &List) {
  if (!DataSet)
    return;
  const std::vector<TDataSet *> Details = DataSet->GetDetailDataSets();
  // Position and identity must both match, so a detail list that changed in between does not open
  // the wrong data set. Null entries, closed before or destroyed since, are passed over.
  for (size_t I = 0; I < Details.size() && I < List.size(); ++I)
    if (List[I] && List[I] == Details[I])
      Details[I]->Open();
}

void RefreshDataSet(TDataSet *DataSet) {
  if (!DataSet)
    return;
  const bool Disable = !DataSet->ControlsDisabled();
  if (Disable)
    DataSet->DisableControls();
  // Runs on an exception from Open or Refresh too, and gives back only the disabling done here, so
  // a caller that had disabled the controls keeps them disabled.
  TScopeExit Enable([DataSet, Disable] {
    if (Disable)
      DataSet->EnableControls();
  });
  auto *Provider = dynamic_cast<IProviderSupport *>(DataSet);
  if (Provider && Provider->PSIsSQLSupported()) {
    DataSet->Close();
    DataSet->Open();
  } else if (DataSet->Active()) {
    DataSet->Refresh();
  } else {
    DataSet->Open();
  }
}

void CopyDistinctFieldValues(TDataSet *Source, TDataSet *Dest, const QString &FieldName, const QString &DisplayField) {
  if (!Source || !Dest)
    return;
  TField *From = Source->FieldByName(FieldName);
  TField *To = Dest->FieldByName(FieldName);
  TField *Display = DisplayField.isEmpty() ? nullptr : Dest->FieldByName(DisplayField);
  // Dest's field shows and parses its values as Source's field does, since both handlers are
  // shared.
  To->OnGetText = From->OnGetText;
  To->OnSetText = From->OnSetText;
  TControlsScope Controls(Source);
  const TBookmark Start = Source->GetBookmark();
  // Declared after Controls and therefore destroyed first: the cursor returns while the controls
  // are still disabled.
  TScopeExit Back([Source, &Start] { ReturnTo(Source, Start); });
  bool Any = false;
  Variant Last;
  for (Source->First(); !Source->Eof(); Source->Next()) {
    const Variant Value = From->Value();
    // Compares with the previous record only, so the values A, A, B, A append A, B, A; for
    // distinct values Source has to be sorted by the field. Any lets the first value through even
    // if it equals the blank Last.
    if (Any && Value == Last)
      continue;
    Dest->Append();
    To->SetValue(Value);
    if (Display)
      Display->SetAsString(From->DisplayText());
    Dest->Post();
    Last = Value;
    Any = true;
  }
}

void CopyFieldValue(TField *Source, TField *Dest) {
  if (Source && Dest)
    Dest->SetValue(Source->Value());
}

void CopyFieldValuesByLists(TDataSet *Source, TDataSet *Dest, const QString &SourceFields, const QString &DestFields) {
  if (!Source || !Dest)
    return;
  const std::vector<TField *> From = Source->GetFieldList(SourceFields);
  const std::vector<TField *> To = Dest->GetFieldList(DestFields);
  if (From.empty() || From.size() != To.size())
    return;
  for (size_t I = 0; I < From.size(); ++I)
    To[I]->SetValue(From[I]->Value());
}

TBookmark SaveDataSetPosition(TDataSet *DataSet, bool SwitchOffAutoCalc) {
  if (!DataSet)
    return TBookmark();
  // Done for a closed data set as well, so each call with a data set needs one
  // RestoreDataSetPosition, whatever bookmark it got.
  DataSet->DisableControls();
  if (SwitchOffAutoCalc)
    DataSet->SetAutoCalcFields(false);
  return DataSet->Active() ? DataSet->GetBookmark() : TBookmark();
}

bool RestoreDataSetPosition(TDataSet *DataSet, const TBookmark &Bookmark) {
  if (!DataSet)
    return false;
  // Set up before the checks, so an invalid bookmark or a closed data set still balances the
  // disabling by SaveDataSetPosition.
  TScopeExit Enable([DataSet] { DataSet->EnableControls(); });
  if (!DataSet->Active() || !IsBookmarkValid(DataSet, Bookmark))
    return false;
  try {
    DataSet->GotoBookmark(Bookmark);
    // A record the data set hides now (a filter) is not reached, and not
    // always with an error.
    if (DataSet->CompareBookmarks(DataSet->GetBookmark(), Bookmark) == 0)
      return true;
  } catch (const EDatabaseError &) {
  }
  DataSet->First();
  return false;
}

bool IsBookmarkValid(const TDataSet *DataSet, const TBookmark &Bookmark) {
  return DataSet && !Bookmark.isEmpty() && DataSet->BookmarkValid(Bookmark);
}

void CopyRecordValues(TDataSet *Source, TDataSet *Dest, const QString &Exclude, bool Append) {
  if (!Source || !Dest)
    return;
  QStringList Excluded;
  for (const QString &Name : Exclude.split(QLatin1Char(';')))
    if (!Name.trimmed().isEmpty())
      Excluded << Name.trimmed();
  if (Append)
    Dest->Append();
  else
    Dest->Edit();
  for (int I = 0; I < Source->FieldCount(); ++I) {
    TField *From = Source->Fields()[I];
    TField *To = Dest->FindField(From->FieldName());
    // The kind is tested on Dest's field alone, so a calculated or lookup field of Source can fill
    // a data field of Dest. With Exclude "ID; Name" the fields ID and NAME are skipped, but NAME2
    // is copied.
    if (!To || To->FieldKind() != fkData || To->ReadOnly() || To->DataType() == ftAutoInc ||
        To->AutoGenerateValue() == arAutoInc || Excluded.contains(From->FieldName(), Qt::CaseInsensitive))
      continue;
    To->SetValue(From->Value());
  }
}

void CopyFieldValuesByTemplate(TDataSet *Dest, TDataSet *Source, TDataSet *Template) {
  if (!Dest || !Source || !Template)
    return;
  // Template supplies nothing but field names; its records and values are not read.
  for (int I = 0; I < Template->FieldCount(); ++I) {
    const QString &Name = Template->Fields()[I]->FieldName();
    TField *From = Source->FindField(Name);
    TField *To = Dest->FindField(Name);
    if (From && To)
      To->SetValue(From->Value());
  }
}

TField *FindNextMatchingRecord(TDataSet *DataSet, bool Forward, bool SkipCurrent, TMatchOptions Options,
                               const QString &Text) {
  if (!DataSet || !DataSet->Active())
    return nullptr;
  DataSet->CheckBrowseMode();
  if (DataSet->IsEmpty())
    return nullptr;
  // Collected once, in field order, so when several fields of a record match, the first in that
  // order is answered.
  std::vector<TField *> Fields;
  for (int I = 0; I < DataSet->FieldCount(); ++I)
    if (IsTextOrMemoField(DataSet->Fields()[I]))
      Fields.push_back(DataSet->Fields()[I]);
  const Qt::CaseSensitivity Case = Options & moCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  auto Matches = [&](TField *Field) {
    const QString Value = Field->AsString();
    // An empty Text is contained in any value, so with moContained the first record checked
    // matches as soon as there is a text or memo field; without it, only an empty value matches.
    return Options & moContained ? Value.contains(Text, Case) : Value.compare(Text, Case) == 0;
  };
  TControlsScope Controls(DataSet);
  const TBookmark Start = DataSet->GetBookmark();
  const int Step = Forward ? 1 : -1;
  // The current record counts unless skipped; then as long as the cursor moves.
  bool Check = !SkipCurrent || DataSet->MoveBy(Step) != 0;
  // MoveBy answers how far the cursor really went, so 0 at either end of the data set stops the
  // search. It does not wrap round to the other end.
  while (Check) {
    for (TField *Field : Fields)
      if (Matches(Field))
        return Field;
    Check = DataSet->MoveBy(Step) != 0;
  }
  ReturnTo(DataSet, Start);
  return nullptr;
}

namespace {

// The prefix search of both orders: sorted rows are halved (text fields) and the
// walk stops past the prefix; unsorted rows are walked whole.
bool LocatePrefix(TDataSet *DataSet, const QString &Prefix, const QString &FieldName, QString &Found,
                  bool CaseSensitive, bool Sorted) {
  if (!DataSet || !DataSet->Active())
    return false;
  TField *Field = DataSet->FieldByName(FieldName);
  // Answers from the current record without moving the cursor, and before the test for an empty
  // data set.
  if (Prefix.isEmpty()) {
    Found = Field->AsString();
    return true;
  }
  DataSet->CheckBrowseMode();
  if (DataSet->IsEmpty())
    return false;
  TControlsScope Controls(DataSet);
  const TBookmark Start = DataSet->GetBookmark();
  const qsizetype Length = Prefix.size();
  if (IsTextField(Field)) {
    // The sign of the record's text cut to the prefix against the prefix.
    auto Compare = [&] {
      // The cut makes a match compare as 0: for the prefix "Ab" the text "Abel" becomes "Ab".
      // Uncut, the longer text would compare as greater than the prefix.
      const QString Cut = Field->AsString().left(Length);
      return CaseSensitive ? WideCompareStr(Cut, Prefix) : WideCompareText(Cut, Prefix);
    };
    const int Count = Sorted ? DataSet->RecordCount() : 0;
    if (Sorted && DataSet->IsSequenced() && Count > 0) {
      // The first record not before the prefix. The start is found again by
      // its number: a bookmark may cost a search of its own.
      const int StartRecNo = DataSet->RecNo();
      // Hi starts one past the last record, meaning that no record qualifies. For Ann, Bea, Bob,
      // Cid and the prefix "B", Mid is 3 (Bob, Hi = 3), then 2 (Bea, Hi = 2), then 1 (Ann, Lo =
      // 2), which ends at Bea. The rows must ascend by the same comparison Compare uses.
      int Lo = 1, Hi = Count + 1;
      while (Lo < Hi) {
        const int Mid = Lo + (Hi - Lo) / 2;
        DataSet->SetRecNo(Mid);
        if (Compare() < 0)
          Lo = Mid + 1;
        else
          Hi = Mid;
      }
      // Lo is Count + 1 when every text sorts before the prefix. Otherwise record Lo still has to
      // be compared, as it may already lie past the prefix.
      if (Lo <= Count) {
        DataSet->SetRecNo(Lo);
        if (Compare() == 0) {
          Found = Field->AsString();
          return true;
        }
      }
      DataSet->SetRecNo(StartRecNo);
      return false;
    } else {
      for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        const int Sign = Compare();
        if (Sign == 0) {
          Found = Field->AsString();
          return true;
        }
        // In sorted rows nothing after a greater text can match; unsorted rows have to be read to
        // the end.
        if (Sorted && Sign > 0)
          break;
      }
    }
  } else {
    // Memo fields come here too. Found gets the display text that was compared, where the text
    // branch answers AsString.
    const Qt::CaseSensitivity Case = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      const QString Text = Field->DisplayText();
      if (Text.startsWith(Prefix, Case)) {
        Found = Text;
        return true;
      }
    }
  }
  ReturnTo(DataSet, Start);
  return false;
}

} // namespace

bool LocateSortedPrefix(TDataSet *DataSet, const QString &Prefix, const QString &FieldName, QString &Found,
                        bool CaseSensitive) {
  return LocatePrefix(DataSet, Prefix, FieldName, Found, CaseSensitive, true);
}

bool LocateFirstPrefix(TDataSet *DataSet, const QString &Prefix, const QString &FieldName, QString &Found,
                       bool CaseSensitive) {
  return LocatePrefix(DataSet, Prefix, FieldName, Found, CaseSensitive, false);
}

bool MakeUniqueFieldValue(TDataSet *DataSet, TField *Field, const QString &Value, QString &Result) {
  if (!DataSet || !Field || !DataSet->Active() || !IsTextField(Field))
    return false;
  DataSet->CheckBrowseMode();
  TControlsScope Controls(DataSet);
  const TBookmark Start = DataSet->GetBookmark();
  // Locate moves the cursor whenever a candidate is already taken, so the start record is restored
  // on each way out.
  TScopeExit Back([DataSet, &Start] {
    if (!DataSet->IsEmpty())
      ReturnTo(DataSet, Start);
  });
  // At most one candidate per record is taken, so the loop ends.
  for (int N = 1;; ++N) {
    const QString Candidate = QStringLiteral("%1(%2)").arg(Value).arg(N);
    // Candidates only grow longer, so the first one too long ends the search. With size 10,
    // "Invoice(9)" still fits and "Invoice(10)" gives False.
    if (Candidate.size() > Field->Size())
      return false;
    // Letter case is ignored, so an existing "abc(1)" also rules out "ABC(1)".
    if (!DataSet->Locate(Field->FieldName(), Variant(Candidate), loCaseInsensitive)) {
      Result = Candidate;
      return true;
    }
  }
}

void CreateFieldsFromDefs(TDataSet *DataSet, bool ClearFirst) {
  if (!DataSet)
    return;
  if (ClearFirst)
    ClearFields(DataSet);
  // A data set that already has fields keeps exactly those; missing ones are not added. After
  // ClearFirst the count is 0 and the definitions are used.
  if (DataSet->FieldCount() > 0)
    return;
  DataSet->FieldDefs().Update();
  TFieldDefs &Defs = DataSet->FieldDefs();
  for (int I = 0; I < Defs.Count(); ++I)
    if (Defs[I]->HasField())
      Defs[I]->CreateField(DataSet);
}

void CloneFields(TComponent *Owner, TDataSet *Source, TDataSet *Dest) {
  if (!Source || !Dest)
    return;
  // Raises an error for an open Dest before any of its fields is destroyed.
  ClearFields(Dest);
  if (!Owner)
    Owner = Dest;
  for (int I = 0; I < Source->FieldCount(); ++I) {
    TField *From = Source->Fields()[I];
    if (From->FieldKind() != fkData)
      continue;
    // The new field is made from the source field's own meta-object, so it has the same class; the
    // cast to TBCDField further down relies on that.
    auto *Field = static_cast<TField *>(CreateComponent(*From->metaObject(), Owner));
    try {
      Field->SetDataTypeInternal(From->DataType());
      Field->SetFieldName(From->FieldName());
      Field->SetFieldKind(From->FieldKind());
      Field->SetProviderFlags(From->ProviderFlags());
      Field->SetAutoGenerateValue(From->AutoGenerateValue());
      Field->SetReadOnly(From->ReadOnly());
      Field->SetSize(From->Size());
      Field->SetLookupDataSet(From->LookupDataSet());
      Field->SetKeyFields(From->KeyFields());
      Field->SetLookupKeyFields(From->LookupKeyFields());
      Field->SetLookupResultField(From->LookupResultField());
      Field->SetLookupCache(From->LookupCache());
      Field->SetAlignment(From->Alignment());
      Field->SetDisplayLabel(From->DisplayLabelProperty());
      Field->SetDisplayWidth(From->DisplayWidth());
      if (auto *Bcd = qobject_cast<TBCDField *>(From))
        static_cast<TBCDField *>(Field)->SetPrecision(Bcd->Precision());
      Field->SetName(FieldComponentName(Dest->Name() + From->FieldName(), Owner));
      // Attached last, so Dest receives a field whose name, type and kind are already set.
      Field->SetDataSet(Dest);
    } catch (...) {
      // Removes just the field that failed; those cloned before it stay in Dest, whose former
      // fields are gone by then.
      delete Field;
      throw;
    }
  }
}
