/*
 * Restricts a client data set to the rows that share one value, picked from a list of the field's
 * distinct values. A change of field goes through Rebuild, which unbinds the combos, refills the
 * list and binds them again. A choice travels from the combo's close-up to SelectValue, which
 * makes the matching list row current and marks the selection, and then to Apply, which turns that
 * row into filter text. The filter and its combos point at each other without ownership, so each
 * side's destructor detaches from the other.
 */
#include "framework/ui/JDBAutoField.h"

#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>

namespace {

QString FloatLiteral(double Value) {
  // The shortest digits that read back as the same double, never in exponent form
  // (the filter grammar has none).
  char Buffer[400];
  // In fixed form a double takes at most 309 digits before the point, or roughly 325 after it for
  // the tiniest values, so 400 characters are enough.
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed);
  return QString::fromLatin1(Buffer, Result.ptr - Buffer);
}

// Scaled counts ten-thousandths, and trailing zeros are dropped: 12500 gives "1.25", 30000 gives
// "3" and -5 gives "-0.0005".
QString CurrencyLiteral(int64_t Scaled) {
  const bool Negative = Scaled < 0;
  // Subtracting in unsigned arithmetic also yields the right magnitude for the smallest int64_t,
  // where a signed negation would overflow.
  const uint64_t Abs = Negative ? uint64_t(0) - uint64_t(Scaled) : uint64_t(Scaled);
  QString Text = QString::number(Abs / 10000);
  QString Fraction = QStringLiteral("%1").arg(Abs % 10000, 4, 10, QChar(u'0'));
  while (Fraction.endsWith(u'0'))
    Fraction.chop(1);
  if (!Fraction.isEmpty())
    Text += u'.' + Fraction;
  return Negative ? u'-' + Text : Text;
}

// A date field gives a text like "2024-03-05"; the other types add the time, as in "2024-03-05
// 07:08:09".
QString DateLiteral(TFieldType Type, TDateTime Value) {
  int Y, M, D, H, N, S, MS;
  DecodeDateTime(Value, Y, M, D, H, N, S, MS);
  const QString Date = QStringLiteral("%1-%2-%3").arg(Y, 4, 10, QChar(u'0')).arg(M, 2, 10, QChar(u'0'))
                           .arg(D, 2, 10, QChar(u'0'));
  if (Type == ftDate)
    return Date;
  return Date + QStringLiteral(" %1:%2:%3").arg(H, 2, 10, QChar(u'0')).arg(N, 2, 10, QChar(u'0'))
                    .arg(S, 2, 10, QChar(u'0'));
}

// Hash of a value consistent with Variant equality: equal texts are equal code units,
// numbers of any kind compare as doubles (-0 equals 0), Null and Empty each equal
// only themselves.
size_t ValueHash(const Variant &V) {
  // Null and Empty share the hash 0 with each other and perhaps with other values. That is
  // harmless, because the caller compares the values themselves within a hash.
  if (VarIsNull(V) || VarIsEmpty(V))
    return 0;
  if (VarIsStr(V))
    return qHash(V.AsString());
  // The scale is divided out so that a currency of 1.5 hashes like the double 1.5; equal values
  // with different hashes would be listed twice.
  if (VarIsType(V, varCurrency))
    return qHash(double(V.AsCurrency().Scaled) / 10000);
  const double D = V.AsDouble();
  return qHash(D == 0 ? 0.0 : D);
}

// Appends each distinct value of From's rows once (with its display text) to Target,
// in the rows' order; Target's index then orders them. One walk with a hash: sorting
// the rows first compared every row through the text collation, for a list that needs
// only its distinct values ordered.
void CopyDistinctValues(TField *From, TClientDataSet *Target, const QString &DisplayField) {
  TDataSet *Source = From->DataSet();
  // The value column must be the first field of Target; BuildDistinctValues defines it before the
  // display column.
  TField *To = Target->Fields()[0];
  TField *Display = DisplayField.isEmpty() ? nullptr : Target->FieldByName(DisplayField);
  // The list takes over the source field's text handlers, so a value reads the same there as in
  // the source.
  To->OnGetText = From->OnGetText;
  To->OnSetText = From->OnSetText;
  TControlsScope Controls(Source);
  std::unordered_multimap<size_t, Variant> Seen;
  Seen.reserve(size_t(std::max(0, Source->RecordCount())));
  for (Source->First(); !Source->Eof(); Source->Next()) {
    Variant Value = From->Value();
    const size_t Hash = ValueHash(Value);
    const auto [Begin, End] = Seen.equal_range(Hash);
    // Different values can share a hash, so only an equal value under that hash marks the row as a
    // repeat.
    if (std::any_of(Begin, End, [&](const auto &Entry) { return Entry.second == Value; }))
      continue;
    Target->Append();
    To->SetValue(Value);
    // The display text comes from the first row that holds the value; later rows with the same
    // value are skipped even if their text differs.
    if (Display)
      Display->SetAsString(From->DisplayText());
    Target->Post();
    // Value is moved away here, so this must stay the last use of it in the loop.
    Seen.emplace(Hash, std::move(Value));
  }
}

} // namespace

QString QuickFilterCondition(const TField *Field, const Variant &Value) {
  const QString Name = QuoteFilterName(Field->FieldName());
  // Tested before the field type, so the conversions below never receive a Null or Empty value.
  if (VarIsNull(Value) || VarIsEmpty(Value))
    return Name + QStringLiteral(" IS NULL");
  switch (Field->DataType()) {
  case ftBoolean:
    // A Boolean field is a condition by itself: true gives the bare field name, false puts NOT
    // before it.
    return Value.AsBoolean() ? Name : QStringLiteral("NOT ") + Name;
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
    return Name + QStringLiteral(" = ") + QuoteFilterText(DateLiteral(Field->DataType(), Value.AsDateTime()));
  default:
    break;
  }
  // For the remaining field types the kind of the value decides the literal. Numbers go in
  // unquoted, so 5 for a field Qty gives [Qty] = 5, and whatever is no number ends as quoted text.
  if (VarIsOrdinal(Value))
    return Name + QStringLiteral(" = ") + QString::number(Value.AsInt64());
  // Currency is written from its scaled integer, so no binary rounding can enter the literal.
  if (VarIsType(Value, varCurrency))
    return Name + QStringLiteral(" = ") + CurrencyLiteral(Value.AsCurrency().Scaled);
  if (VarIsFloat(Value))
    return Name + QStringLiteral(" = ") + FloatLiteral(Value.AsDouble());
  return Name + QStringLiteral(" = ") + QuoteFilterText(Value.AsString());
}

bool BuildDistinctValues(TClientDataSet *Source, TClientDataSet *Target, const QString &FieldName,
                         const QString &DisplayField) {
  const QString Name = FieldName.isEmpty() ? Source->IndexFieldNames() : FieldName;
  // An open, filled list whose first field has the right name is reused as it is. Changed rows in
  // Source or another DisplayField do not trigger a refill; a caller who needs fresh values closes
  // Target first, as Rebuild does.
  const bool Needed = Target->Fields().Count() == 0 ||
                      Target->Fields()[0]->FieldName().compare(Name, Qt::CaseInsensitive) != 0 ||
                      !Target->Active() || Target->IsEmpty();
  if (Needed) {
    // The filter goes before the field is looked up, so Source ends up unfiltered even when the
    // result is False.
    Source->SetFiltered(false);
    Source->SetFilter(QString());
    TField *SourceField = Source->FindField(Name);
    if (!SourceField)
      return false;
    TClientDataSet Clone;
    // The walk runs on a clone with its own cursor, so the current record of Source does not move.
    Clone.CloneCursor(Source, true);
    Clone.SetFiltered(false);
    // Target must be closed before its structure changes, and the old index settings go too
    // because they may name fields that the new structure lacks.
    Target->Close();
    Target->SetIndexFieldNames(QString());
    Target->SetIndexName(QString());
    Target->FieldDefs().Clear();
    Target->IndexDefs()->Clear();
    Target->FieldDefs().Add(SourceField->FieldName(), SourceField->DataType(), SourceField->Size(),
                            SourceField->Required());
    if (!DisplayField.isEmpty())
      Target->FieldDefs().Add(DisplayField, ftString, 250);
    Target->CreateDataSet();
    CopyDistinctValues(Clone.FieldByName(SourceField->FieldName()), Target, DisplayField);
  }
  // Sorting comes after the fill, so rows are not put in order one by one; a reused list gets its
  // order set again as well.
  TDBSortAgent(Target).SetIndexFieldNames(Target->Fields()[0]->FieldName());
  return true;
}

// --- TAutoFieldFilter --------------------------------------------------------------------------

TAutoFieldFilter::TAutoFieldFilter(TComponent *AOwner) : TComponent(AOwner) {
  FSource = new TDataSource(this);
  FValues = new TClientDataSet(this);
  FValuesSource = new TDataSource(this);
  FValuesSource->SetDataSet(FValues);
  FSelection = new TClientDataSet(this);
  FSelection->FieldDefs().Add(ValueFieldName, ftString, 250);
  FSelection->CreateDataSet();
  // The selection gets its single record here, with a Null value. SetSelectionValue only ever
  // edits this record, so it must not be deleted.
  FSelection->Append();
  FSelection->Post();
  FSelection->Fields()[0]->OnGetText = [](TField *Sender, QString &Text, bool) {
    // The "no filter" text exists only on display. A chosen NULL row is stored as an empty string
    // instead of Null, which keeps it apart from no choice at all.
    Text = Sender->IsNull() ? NoFilterText : Sender->AsString();
  };
  FSelectionSource = new TDataSource(this);
  FSelectionSource->SetDataSet(FSelection);
}

TAutoFieldFilter::~TAutoFieldFilter() {
  for (TAutoFieldFilterCombo *Combo : FCombos) {
    // Unbinding comes while the data sources still exist. Clearing FFilter then keeps the combo's
    // destructor from calling RemoveCombo on a filter that is gone.
    Combo->Unbind();
    Combo->FFilter = nullptr;
  }
}

void TAutoFieldFilter::SetDataSet(TClientDataSet *Value) {
  // Only the data set changes here; the value list and field name stay until Rebuild or
  // SetFieldName with a different name.
  FDataSet = Value;
  FSource->SetDataSet(Value);
}

void TAutoFieldFilter::SetFieldName(const QString &Value) {
  if (Value == FFieldName)
    return;
  FFieldName = Value;
  Rebuild();
}

void TAutoFieldFilter::Rebuild() {
  if (!FDataSet)
    return;
  // The combos let go of the list before it closes and changes its structure, since their key
  // field may not exist in the new one.
  for (TAutoFieldFilterCombo *Combo : FCombos)
    Combo->Unbind();
  // Closing the list also forces the refill: BuildDistinctValues would otherwise reuse an open
  // list for the same field.
  FValues->Close();
  bool Built = false;
  if (!FFieldName.isEmpty() && FDataSet->Active())
    Built = BuildDistinctValues(FDataSet, FValues, FFieldName, DisplayFieldName);
  // With the name emptied, a later SetFieldName with the same name counts as a change and tries
  // again.
  if (!Built)
    FFieldName.clear();
  // The old field's choice means nothing for the new list.
  ClearSelection();
  BindCombos();
}

void TAutoFieldFilter::BindCombos() {
  FValuesSource->SetEnabled(true);
  for (TAutoFieldFilterCombo *Combo : FCombos)
    Combo->Bind();
}

void TAutoFieldFilter::SetSelectionValue(const Variant &Value) {
  // Edit is called only when the record is not being edited yet; Post ends the edit in both cases.
  if (FSelection->State() != dsEdit)
    FSelection->Edit();
  FSelection->Fields()[0]->SetAsVariant(Value);
  FSelection->Post();
}

void TAutoFieldFilter::ClearSelection() { SetSelectionValue(Null()); }

void TAutoFieldFilter::Apply(bool Active) {
  if (!FDataSet)
    return;
  const bool Selected = !FSelection->Fields()[0]->IsNull();
  // Without a chosen value or a field there is nothing to filter by, so the call takes the
  // clearing path below.
  if (!Selected || FFieldName.isEmpty())
    Active = false;
  if (Active) {
    TField *ListField = FValues->Active() ? FValues->FindField(FFieldName) : nullptr;
    TField *Field = FDataSet->FindField(FFieldName);
    FDataSet->SetFiltered(false);
    if (!ListField || !Field || FValues->IsEmpty())
      return;
    // Without this option a text value ending in "*" would match as a prefix instead of literally.
    FDataSet->SetFilterOptions(FDataSet->FilterOptions() | foNoPartialCompare);
    // The value comes from the current row of FValues with its own type, not from the selection,
    // which holds just a text.
    FDataSet->SetFilter(QuickFilterCondition(Field, ListField->AsVariant()));
    FDataSet->SetFiltered(true);
    return;
  }
  FDataSet->SetFilter(QString());
  ClearSelection();
  FDataSet->SetFiltered(false);
}

bool TAutoFieldFilter::SelectValue(const Variant &Value) {
  if (!FValues->Active() || FFieldName.isEmpty())
    return false;
  TField *ListField = FValues->FindField(FFieldName);
  if (!ListField)
    return false;
  bool Found = false;
  // A NULL value has no key to locate by: walk to its row.
  if (VarIsNull(Value)) {
    for (FValues->First(); !FValues->Eof(); FValues->Next())
      if (ListField->IsNull()) {
        Found = true;
        break;
      }
  } else {
    // Locate runs without options, so neither letter case nor a partial key is relaxed.
    Found = FValues->Locate(FFieldName, Value, {});
  }
  if (!Found)
    return false;
  // The selection only says that a row is chosen; the value is read from the row.
  SetSelectionValue(VarIsNull(Value) ? Variant(QString()) : Variant(ListField->AsString()));
  // Apply reads the row that the walk or Locate left current, so nothing may move FValues between
  // the search and this call.
  Apply(true);
  return true;
}

int TAutoFieldFilter::DropDownWidth() const {
  TField *Field = FDataSet && !FFieldName.isEmpty() ? FDataSet->FindField(FFieldName) : nullptr;
  // A DisplayWidth of 20 gives 160 pixels.
  return Field ? Field->DisplayWidth() * 8 : 0;
}

void TAutoFieldFilter::AddCombo(TAutoFieldFilterCombo *Combo) {
  // A combo is listed once however often it is added, so it is bound once per rebuild.
  if (std::find(FCombos.begin(), FCombos.end(), Combo) == FCombos.end())
    FCombos.push_back(Combo);
}

void TAutoFieldFilter::RemoveCombo(TAutoFieldFilterCombo *Combo) { std::erase(FCombos, Combo); }

// --- TAutoFieldFilterCombo ---------------------------------------------------------------------

TAutoFieldFilterCombo::TAutoFieldFilterCombo(QWidget *AOwner) : TLookupComboBox(AOwner) {
  SetDropDownRows(MaxDropDownRows);
  SetDropDownListStyle(TDropDownListStyle::lsFixedList);
  SetSyncMode(true);
  InnerEdit()->setPlaceholderText(TAutoFieldFilter::NoFilterText);
  OnCloseUp = [this](TObject *, bool Accepted) { CloseUpHandler(Accepted); };
}

TAutoFieldFilterCombo::~TAutoFieldFilterCombo() {
  if (FFilter)
    FFilter->RemoveCombo(this);
}

void TAutoFieldFilterCombo::SetFilter(TAutoFieldFilter *Value) {
  if (Value == FFilter)
    return;
  if (FFilter) {
    // The combo leaves the old filter's sources before it is taken off that filter's list; after
    // that the old filter no longer rebinds it.
    Unbind();
    FFilter->RemoveCombo(this);
  }
  FFilter = Value;
  if (FFilter) {
    FFilter->AddCombo(this);
    Bind();
  }
}

void TAutoFieldFilterCombo::Bind() {
  if (!FFilter)
    return;
  // The list source, key and shown field belong together, so they change as one update. The key is
  // the filter's field while the rows show the display text.
  BeginUpdate();
  SetListSource(FFilter->ValuesSource());
  SetKeyFieldNames(FFilter->FieldName());
  SetListFieldNames(FFilter->FieldName().isEmpty() ? QString() : TAutoFieldFilter::DisplayFieldName);
  EndUpdate();
  // The selection is attached last, when the list that its value refers to is already set.
  SetDataSource(FFilter->SelectionSource());
  SetDataField(TAutoFieldFilter::ValueFieldName);
}

void TAutoFieldFilterCombo::Unbind() {
  // The data source goes first; otherwise emptying the edit value below could write into the
  // filter's selection record.
  SetDataSource(nullptr);
  SetListSource(nullptr);
  // The old field's value means nothing to the next list (and may not even convert).
  SetEditValue(Null());
  List()->SetKeyValue(Null());
}

void TAutoFieldFilterCombo::CloseUpHandler(bool Accepted) {
  // Closing the list without a choice leaves the filter as it was, but OnFilterCloseUp is raised
  // either way.
  if (FFilter && Accepted) {
    // The row the user chose: its key, Null for the NULL row.
    FFilter->SelectValue(EditValue());
  }
  if (OnFilterCloseUp)
    OnFilterCloseUp(this);
}

void TAutoFieldFilterCombo::DropDownFor(const QString &FieldName) {
  if (!FFilter)
    return;
  // A new name rebuilds the list and rebinds this combo; the rebuild empties the name when the
  // data set lacks the field, and then nothing drops down.
  if (!FieldName.isEmpty() && FieldName != FFilter->FieldName())
    FFilter->SetFieldName(FieldName);
  if (FFilter->FieldName().isEmpty())
    return;
  // The list is as wide as the combo or the field needs, but the upper limit wins: a combo of 120
  // and a field of 800 pixels give 600.
  SetDropDownWidth(std::min(std::max(width(), FFilter->DropDownWidth()), MaxDropDownWidth));
  const int Count = FFilter->Values()->Active() ? FFilter->Values()->RecordCount() : 0;
  // One row is added to the number of values: 3 values give 4 rows, while 40 stop at 25.
  SetDropDownRows(std::min(MaxDropDownRows, Count + 1));
  // A hidden control cannot take the focus, so the combo is shown first, then focused, then
  // dropped down.
  setVisible(true);
  SetFocus();
  DropDown();
}

// --- TGridHeaderFilterCombo --------------------------------------------------------------------

TGridHeaderFilterCombo::TGridHeaderFilterCombo(QWidget *AOwner) : TAutoFieldFilterCombo(AOwner) {
  setVisible(false);
  // The combo hides itself whenever its list closes, with or without a choice.
  OnFilterCloseUp = [this](TObject *) { setVisible(false); };
}

void TGridHeaderFilterCombo::ShowAt(TColumnEH *Column, const QRect &Rect) {
  if (!Filter() || !FGrid || !Column)
    return;
  setGeometry(QRect(Rect.left(), Rect.top() - 1, Rect.width() + 1, Rect.height() + 1));
  DropDownFor(Column->FieldName());
  // The name is read back from the filter after the drop-down, since a failed rebuild may have
  // emptied it.
  FGrid->SetTitleFilterText(Filter()->FieldName());
}

void TGridHeaderFilterCombo::DoExit(QWidget *NewFocus) {
  TAutoFieldFilterCombo::DoExit(NewFocus);
  // The drop-down taking the focus is no leaving.
  if (DroppedDown() || (NewFocus && PopupWindow() && PopupWindow()->isAncestorOf(NewFocus)))
    return;
  // On a real exit the combo disappears and the grid gets the focus; FGrid turns null by itself if
  // the grid has been destroyed.
  setVisible(false);
  if (FGrid)
    FGrid->setFocus();
}
