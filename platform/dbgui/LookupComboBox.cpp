#include "platform/dbgui/LookupComboBox.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDataLink.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QStringList>
#include <QToolButton>
#include <algorithm>

namespace {

const QString SortIndexName = QStringLiteral("LookupSorted");

// Values that cannot be compared (a text against a number that is none) differ.
bool SameValue(const Variant &A, const Variant &B) {
  try {
    return A == B;
  } catch (...) {
    return false;
  }
}

QStringList SplitNames(const QString &List) {
  QStringList Names;
  for (const QString &Name : List.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!Name.trimmed().isEmpty())
      Names << Name.trimmed();
  return Names;
}

} // namespace

// --- the inner edit ----------------------------------------------------------------------------

TLookupComboEdit::TLookupComboEdit(TLookupComboBox *Box) : QLineEdit(Box), FBox(Box) {
  setFrame(false);
  setObjectName(QStringLiteral("LookupEdit"));
}

void TLookupComboEdit::keyPressEvent(QKeyEvent *Event) { FBox->EditKeyPress(Event); }

void TLookupComboEdit::inputMethodEvent(QInputMethodEvent *Event) { FBox->EditInputMethod(Event); }

// --- the list source's link --------------------------------------------------------------------

// Opening, closing and new fields bind the list again; a change of the rows reads the
// copy again (outside grid mode, where the list shows the set itself). A scroll changes
// no row: walking the list data set costs the box nothing.
class TLookupComboBox::TListSourceLink : public TDataLink {
public:
  explicit TListSourceLink(TLookupComboBox *Box) : FBox(Box) { SetMovesIgnored(); }

protected:
  void ActiveChanged() override { FBox->ListChanged(); }
  void LayoutChanged() override { FBox->ListChanged(); }
  void DataSetChanged() override { FBox->ListRowsChanged(); }

private:
  TLookupComboBox *FBox;
};

// --- the box -----------------------------------------------------------------------------------

TLookupComboBox::TLookupComboBox(QWidget *AOwner)
    : TCustomControl(AOwner), FEdit(new TLookupComboEdit(this)), FSourceLink(std::make_unique<TListSourceLink>(this)),
      FShownSource(std::make_unique<TDataSource>()), FRows(std::make_unique<TClientDataSet>()) {
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(FEdit);
  setAttribute(Qt::WA_InputMethodEnabled);
  FList = new TDBLookupListBox(this);
  FList->setObjectName(QStringLiteral("LookupList"));
  // A window the platforms show without activating it (a tool window is activated by
  // some): the edit keeps the keyboard while the list is down.
  FList->setParent(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  FList->setAttribute(Qt::WA_ShowWithoutActivating);
  FList->setFocusPolicy(Qt::NoFocus);
  FList->hide();
  FList->SetListSource(FShownSource.get());
  FList->OnChoose = [this](TObject *) {
    try {
      CloseUp(true);
    } catch (...) {
      ApplicationHandleException();
    }
  };
  FPopup = FList;
  AddButton(TEditButtonKind::bkDown);
  resize(121, FEdit->sizeHint().height() + 4);
  LayoutButtons();
}

TLookupComboBox::~TLookupComboBox() {
  FReading = true; // unlinking reads no list any more
  WatchOutside(false);
  if (FDataLink) {
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnActiveChange = nullptr;
    FDataLink->SetDataSource(nullptr);
  }
  FSourceLink->SetDataSource(nullptr);
  FList->SetListSource(nullptr);
}

// --- list properties

void TLookupComboBox::SetListSource(TDataSource *Value) {
  FListSource = Value;
  FSourceLink->SetDataSource(Value);
  ListChanged();
}

TDataSet *TLookupComboBox::ListDataSet() const { return FListSource ? FListSource->DataSet() : nullptr; }

void TLookupComboBox::SetKeyFieldNames(const QString &Value) {
  FKeyFieldNames = Value;
  ListChanged();
}

QString TLookupComboBox::ListFieldNames() const {
  QStringList Names;
  for (const TLookupListColumn &C : FColumns)
    Names << C.FieldName;
  return Names.join(QLatin1Char(';'));
}

void TLookupComboBox::SetListFieldNames(const QString &Value) {
  FColumns.clear();
  for (const QString &Name : SplitNames(Value))
    FColumns.push_back(TLookupListColumn{Name});
  ListChanged();
}

void TLookupComboBox::SetListFieldIndex(int Value) {
  FListFieldIndex = std::max(0, Value);
  ListChanged();
}

void TLookupComboBox::SetDropDownRows(int Value) {
  FDropDownRows = std::clamp(Value, 1, 1000);
  FList->SetVisibleRows(FDropDownRows);
  if (DroppedDown())
    DropDown();
}

void TLookupComboBox::SetDropDownWidth(int Value) { FDropDownWidth = std::max(0, Value); }

void TLookupComboBox::SetIncrementalFiltering(bool Value) {
  if (FIncrementalFiltering == Value)
    return;
  FIncrementalFiltering = Value;
  ListChanged();
}

void TLookupComboBox::SetGridMode(bool Value) {
  if (FGridMode == Value)
    return;
  FGridMode = Value;
  ListChanged();
}

void TLookupComboBox::SetSorted(bool Value) {
  if (FSorted == Value)
    return;
  FSorted = Value;
  ListChanged();
}

void TLookupComboBox::SetGridLines(bool Value) {
  FGridLines = Value;
  FList->SetOptions(Value ? TGridOptions(goVertLine | goHorzLine | goRowSelect) : TGridOptions(goRowSelect));
}

void TLookupComboBox::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FNeedsRebind)
    BindList();
}

void TLookupComboBox::ApplyListSettings() {
  if (FUpdateCount > 0)
    FNeedsRebind = true;
  else
    BindList();
}

void TLookupComboBox::ListChanged() {
  if (FReading)
    return;
  ApplyListSettings();
}

bool TLookupComboBox::RowsStale() const {
  if (FGridMode || FNeedsRebind)
    return false;
  TDataSet *DS = EffectiveListDataSet();
  return DS != FReadFrom || (DS && DS->RowsVersion() != FReadVersion);
}

void TLookupComboBox::ListRowsChanged() {
  // A hidden box reads its rows when it needs them: a search box left bound to a
  // grid's data set does not copy it on every post.
  if (!FReading && !Updating() && isVisible())
    EnsureRows();
}

void TLookupComboBox::EnsureRows() {
  if (FReading || Updating() || !RowsStale())
    return;
  ReadRows();
  FShownSource->SetDataSet(FRows->Active() ? FRows.get() : nullptr);
}

TDataSet *TLookupComboBox::EffectiveListDataSet() const {
  TDataSet *DS = ListDataSet();
  return DS && DS->Active() && (!FListSource || FListSource->Enabled()) ? DS : nullptr;
}

QString TLookupComboBox::EffectiveKeyFields() const { return FKeyFieldNames; }

TDataSet *TLookupComboBox::ShownDataSet() {
  EnsureRows();
  TDataSet *DS = FShownSource->DataSet();
  return DS && DS->Active() ? DS : nullptr;
}

int TLookupComboBox::ListRowCount() const {
  // Rows that changed since they were read are read now.
  TDataSet *DS = const_cast<TLookupComboBox *>(this)->ShownDataSet();
  return DS ? DS->RecordCount() : 0;
}

void TLookupComboBox::BindList() {
  FNeedsRebind = false;
  TDataSet *DS = EffectiveListDataSet();
  if (FGridMode) {
    FRows->Close();
    FShownSource->SetDataSet(DS);
  } else {
    ReadRows();
    FShownSource->SetDataSet(FRows->Active() ? FRows.get() : nullptr);
  }
  const QStringList Keys = SplitNames(FKeyFieldNames);
  FList->SetKeyField(Keys.isEmpty() ? QString() : Keys.front());
  FList->SetListField(ListFieldNames());
  FList->SetListFieldIndex(FListFieldIndex);
  std::vector<int> Widths;
  int Fill = -1;
  for (size_t I = 0; I < FColumns.size(); ++I) {
    Widths.push_back(std::max(FColumns[I].Width, FColumns[I].MinWidth));
    if (!FColumns[I].Fixed)
      Fill = int(I);
  }
  FList->SetColumnWidths(std::move(Widths), Fill);
  FList->SetVisibleRows(FDropDownRows);
}

// The key and list fields of the list data set, copied in its order without moving its
// cursor; sorted by the text column and filtered by the typed prefix when asked.
void TLookupComboBox::ReadRows() {
  TValueScope<bool> Reading(FReading, true);
  FRows->Close();
  FRows->SetFiltered(false);
  FRows->IndexDefs()->Clear();
  FRows->SetIndexName(QString());
  FRows->FieldDefs().Clear();
  TDataSet *DS = EffectiveListDataSet();
  FReadFrom = DS;
  FReadVersion = DS ? DS->RowsVersion() : 0;
  if (!DS)
    return;
  QStringList Names = SplitNames(FKeyFieldNames);
  for (const TLookupListColumn &C : FColumns)
    if (!Names.contains(C.FieldName, Qt::CaseInsensitive))
      Names << C.FieldName;
  std::vector<TField *> Source;
  for (const QString &Name : Names)
    if (TField *F = DS->FindField(Name)) {
      // A counter of the copy's own would number the rows anew.
      FRows->FieldDefs().Add(F->FieldName(), F->DataType() == ftAutoInc ? ftInteger : F->DataType(), F->Size());
      Source.push_back(F);
    }
  if (Source.empty())
    return;
  FRows->CreateDataSet();
  // The copy shows its values as the list data set does.
  for (size_t I = 0; I < Source.size(); ++I) {
    TField *Copy = FRows->Fields()[int(I)];
    Copy->SetDisplayLabel(Source[I]->DisplayLabel());
    Copy->SetDisplayWidth(Source[I]->DisplayWidth());
    Copy->SetAlignment(Source[I]->Alignment());
    const QVariant Format = Source[I]->property("DisplayFormat");
    if (Format.isValid() && Copy->property("DisplayFormat").isValid())
      Copy->setProperty("DisplayFormat", Format);
    Copy->OnGetText = Source[I]->OnGetText;
  }
  FRows->SetLogChanges(false);
  std::vector<Variant> Values(Source.size());
  DS->ForEachRecord([&] {
    for (size_t I = 0; I < Source.size(); ++I)
      Values[I] = Source[I]->Value();
    FRows->AppendRecord(Values);
    return true;
  });
  const int TextColumn = std::clamp(FListFieldIndex, 0, std::max(0, int(FColumns.size()) - 1));
  if (FSorted && size_t(TextColumn) < FColumns.size() && FRows->FindField(FColumns[size_t(TextColumn)].FieldName)) {
    FRows->AddIndex(SortIndexName, FColumns[size_t(TextColumn)].FieldName,
                    FCaseSensitive ? TIndexOptions() : TIndexOptions(ixCaseInsensitive));
    FRows->SetIndexName(SortIndexName);
  }
  FRows->SetOnFilterRecord([this](TDataSet *, bool &Accept) { Accept = RowMatches(FRows.get()); });
  FRows->SetFiltered(FIncrementalFiltering && !FFilterPrefix.isEmpty());
  FRows->First();
}

bool TLookupComboBox::RowMatches(TDataSet *DS) const {
  if (FFilterPrefix.isEmpty() || FColumns.empty())
    return true;
  const int TextColumn = std::clamp(FListFieldIndex, 0, int(FColumns.size()) - 1);
  TField *F = DS->FindField(FColumns[size_t(TextColumn)].FieldName);
  return F && F->DisplayText().startsWith(FFilterPrefix, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// --- buttons

int TLookupComboBox::AddButton(TEditButtonKind Kind) {
  auto *B = new QToolButton(this);
  B->setFocusPolicy(Qt::NoFocus);
  B->setAutoRaise(false);
  if (Kind == TEditButtonKind::bkDown)
    B->setArrowType(Qt::DownArrow);
  else if (Kind == TEditButtonKind::bkEllipsis)
    B->setText(QStringLiteral("..."));
  const int Index = int(FButtons.size());
  B->setObjectName(QStringLiteral("Button%1").arg(Index));
  FButtons.push_back(B);
  FButtonKinds.push_back(Kind);
  connect(B, &QToolButton::clicked, this, [this, Index] {
    try {
      if (Index == 0) {
        if (DroppedDown())
          CloseUp(false);
        else
          DropDown();
        FEdit->setFocus();
      } else if (OnEditButtonClick) {
        OnEditButtonClick(this, Index);
      }
    } catch (...) {
      ApplicationHandleException();
    }
  });
  LayoutButtons();
  return Index;
}

void TLookupComboBox::SetButtonVisible(int Index, bool Value) {
  Button(Index)->setVisible(Value);
  LayoutButtons();
}

void TLookupComboBox::LayoutButtons() {
  int Right = width() - 2;
  const int H = std::max(1, height() - 4);
  for (auto It = FButtons.rbegin(); It != FButtons.rend(); ++It) {
    if ((*It)->isHidden())
      continue;
    const int W = std::max(16, H);
    Right -= W;
    (*It)->setGeometry(Right, 2, W, H);
  }
  FEdit->setGeometry(2, 2, std::max(1, Right - 2), H);
}

void TLookupComboBox::resizeEvent(QResizeEvent *Event) {
  TCustomControl::resizeEvent(Event);
  LayoutButtons();
}

// --- text and value

QString TLookupComboBox::Text() const { return FEdit->text(); }

void TLookupComboBox::SetText(const QString &Value) {
  FEdit->setText(Value);
  FHeldText = Value; // what the code puts there is what the box shows with its value
}

QString TLookupComboBox::TypedText() const {
  const QString T = FEdit->text();
  if (FEdit->hasSelectedText() && FEdit->selectionEnd() == T.size())
    return T.left(FEdit->selectionStart());
  return T;
}

QString TLookupComboBox::RowText() {
  TDataSet *DS = ShownDataSet();
  if (!DS || DS->IsEmpty() || FColumns.empty())
    return QString();
  const int TextColumn = std::clamp(FListFieldIndex, 0, int(FColumns.size()) - 1);
  TField *F = DS->FindField(FColumns[size_t(TextColumn)].FieldName);
  return F ? F->DisplayText() : QString();
}

Variant TLookupComboBox::FocusedKey() const { return FList->HasSelection() ? FList->KeyValue() : Variant::Null(); }

bool TLookupComboBox::LocatePrefix(const QString &Prefix) {
  TDataSet *DS = ShownDataSet();
  if (!DS || Prefix.isEmpty() || FColumns.empty())
    return false;
  const int TextColumn = std::clamp(FListFieldIndex, 0, int(FColumns.size()) - 1);
  TField *F = DS->FindField(FColumns[size_t(TextColumn)].FieldName);
  if (!F)
    return false;
  const TFieldType Type = F->DataType();
  if (Type == ftString || Type == ftWideString || Type == ftFixedChar) {
    TLocateOptions Options = loPartialKey;
    if (!FCaseSensitive)
      Options |= loCaseInsensitive;
    return DS->Locate(F->FieldName(), Variant(Prefix), Options);
  }
  // Numbers, dates and the like: the text the list shows starts with the prefix.
  TControlsScope Controls(*DS);
  const TBookmark Place = DS->GetBookmark();
  for (DS->First(); !DS->Eof(); DS->Next())
    if (F->DisplayText().startsWith(Prefix, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive))
      return true;
  if (!Place.isEmpty() && DS->BookmarkValid(Place))
    DS->GotoBookmark(Place);
  return false;
}

bool TLookupComboBox::LocateKey(TDataSet *DS, const Variant &Key) {
  if (!DS || !DS->Active() || FKeyFieldNames.isEmpty() || VarIsNull(Key) || VarIsEmpty(Key))
    return false;
  if (DS->GetFieldList(FKeyFieldNames).size() != size_t(SplitNames(FKeyFieldNames).size()))
    return false;
  return DS->Locate(FKeyFieldNames, Key, {});
}

// The shown data set's current row becomes the list's focused one.
void TLookupComboBox::FocusListRow() {
  TDataSet *DS = ShownDataSet();
  TField *Key = FList->KeyFieldObject();
  if (!DS || !Key)
    return;
  FList->SetKeyValue(Key->Value());
  SyncListDataSet();
}

// With sync mode the list data set follows the focused row (grid mode moves it anyway).
void TLookupComboBox::SyncListDataSet() {
  if (!FSyncMode || FGridMode || !FList->HasSelection())
    return;
  if (TDataSet *DS = EffectiveListDataSet())
    LocateKey(DS, FList->KeyValue());
}

bool TLookupComboBox::LookupText(const QString &Typed) {
  if (FIncrementalFiltering && !FGridMode && FFilterPrefix != Typed) {
    FFilterPrefix = Typed;
    if (FRows->Active()) {
      TValueScope<bool> Reading(FReading, true);
      FRows->SetFiltered(false);
      FRows->SetFiltered(!FFilterPrefix.isEmpty());
    }
  }
  const QString Search = Typed + FPreedit;
  FFound = LocatePrefix(Search);
  if (!FFound) {
    // No row goes with the text: the list's choice of before must not stand for it.
    if (FList->HasSelection())
      FList->SetKeyValue(Variant::Null());
    return false;
  }
  FocusListRow();
  const QString Item = RowText();
  {
    const QSignalBlocker Quiet(FEdit);
    FEdit->setText(Typed + Item.mid(Typed.size()));
    FEdit->setSelection(FEdit->text().size(), int(Typed.size()) - int(FEdit->text().size()));
  }
  return true;
}

void TLookupComboBox::SetEditValue(Variant Value) {
  if (LocateKey(ShownDataSet(), Value)) {
    FList->SetKeyValue(Value);
    FEdit->setText(RowText());
    FFound = true;
  } else if (VarIsNull(Value) || VarIsEmpty(Value)) {
    FEdit->clear();
    FFound = false;
  }
  FHeldText = FEdit->text();
  ChangeEditValue(Value);
}

void TLookupComboBox::ChangeEditValue(Variant Value) {
  if (SameValue(FEditValue, Value) && VarIsNull(FEditValue) == VarIsNull(Value))
    return;
  FEditValue = Value;
  if (!FSettingValue && FDataLink && FDataLink->Field()) {
    TField *F = FDataLink->Field();
    TDataSet *DS = F->DataSet();
    const QString Shown = FEdit->text();
    const bool Found = FFound;
    try {
      // Putting the data set into edit reads the field back: the value was copied.
      if (!FDataLink->Edit() || !DS)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(F->DisplayName()));
      TField *Target = F->Lookup() ? DS->FindField(F->KeyFields()) : F;
      if (!Target)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(F->KeyFields()));
      Target->SetValue(Value);
    } catch (...) {
      // A field that may not change keeps its value, and the box shows it.
      FieldChanged();
      throw;
    }
    // Going into edit may have shown the field as it was (a lookup field hears nothing of
    // its key's change after that): the box shows the value it wrote.
    FEditValue = Value;
    FFound = Found;
    if (FEdit->text() != Shown) {
      const QSignalBlocker Quiet(FEdit);
      FEdit->setText(Shown);
    }
    FHeldText = Shown;
  }
  if (OnEditValueChanged)
    OnEditValueChanged(this);
}

bool TLookupComboBox::ListShowsChoice() {
  TDataSet *DS = ShownDataSet();
  TField *Key = FList->KeyFieldObject();
  if (!FList->HasSelection() || !DS || DS->IsEmpty() || !Key)
    return false;
  // The chosen row must be one of the rows shown (a filter may have hidden it); the list
  // stands on it, so its current row tells, a row without a key too.
  const Variant Current = Key->Value();
  const Variant &Chosen = FList->KeyValue();
  if (VarIsNull(Current) ? VarIsNull(Chosen) : !VarIsNull(Chosen) && SameValue(Current, Chosen))
    return true;
  return !VarIsNull(Chosen) && DS->Locate(Key->FieldName(), Chosen, {});
}

std::vector<Variant> TLookupComboBox::KeysOfText(const QString &Text) {
  std::vector<Variant> Exact, Caseless;
  TDataSet *DS = ShownDataSet();
  TField *Key = FList->KeyFieldObject();
  if (!DS || !Key || FColumns.empty())
    return Exact;
  const int TextColumn = std::clamp(FListFieldIndex, 0, int(FColumns.size()) - 1);
  TField *F = DS->FindField(FColumns[size_t(TextColumn)].FieldName);
  if (!F)
    return Exact;
  DS->ForEachRecord([&] {
    const QString RowText = F->DisplayText();
    if (RowText == Text)
      Exact.push_back(Key->Value());
    else if (!FCaseSensitive && RowText.compare(Text, Qt::CaseInsensitive) == 0)
      Caseless.push_back(Key->Value());
    return true;
  });
  return Exact.empty() ? Caseless : Exact;
}

void TLookupComboBox::TakeKey(const Variant &Key, const QString &Text) {
  TDataSet *DS = ShownDataSet();
  TField *KeyField = FList->KeyFieldObject();
  bool Found = DS && KeyField && !VarIsNull(Key) && DS->Locate(KeyField->FieldName(), Key, {});
  if (!Found && DS && !FColumns.empty()) {
    // A row without a key is found by its text.
    const int TextColumn = std::clamp(FListFieldIndex, 0, int(FColumns.size()) - 1);
    if (TField *F = DS->FindField(FColumns[size_t(TextColumn)].FieldName))
      for (DS->First(); !DS->Eof(); DS->Next())
        if (F->DisplayText().compare(Text, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
          Found = true;
          break;
        }
  }
  if (Found)
    FocusListRow();
  FEdit->setText(Found ? RowText() : Text);
  FFound = Found;
  FHeldText = FEdit->text();
  ChangeEditValue(Key);
}

bool TLookupComboBox::CommitText(bool MayAsk) {
  const QString T = FEdit->text();
  // The text the value was shown with, untouched: the value stays (a twin spelt the same
  // but for case is not taken for it).
  if (T == FHeldText && !VarIsNull(FEditValue) && !VarIsEmpty(FEditValue))
    return true;
  if (T.isEmpty()) {
    FFound = false;
    FHeldText = T;
    ChangeEditValue(Variant::Null());
    return true;
  }
  // The rows the text names: those spelt exactly so, else those equal but for case.
  const std::vector<Variant> Keys = KeysOfText(T);
  if (!Keys.empty()) {
    const auto Held = std::find_if(Keys.begin(), Keys.end(), [&](const Variant &K) { return SameValue(K, FEditValue); });
    if (Held != Keys.end() || Keys.size() == 1) {
      TakeKey(Held != Keys.end() ? *Held : Keys.front(), T);
      return true;
    }
    // Several rows alike, none of them held: the user chooses among them.
    if (!MayAsk)
      return false;
    FList->SetKeyValue(Keys.front());
    SyncListDataSet();
    DropDown();
    return true;
  }
  FFound = false;
  FHeldText = T;
  ChangeEditValue(Variant::Null());
  if (OnNewLookupDisplayText)
    OnNewLookupDisplayText(this, T);
  return true;
}

void TLookupComboBox::Commit() {
  if (DroppedDown()) {
    if (ListShowsChoice()) {
      CloseUp(true);
      return;
    }
    // The list shows no row to take: the text goes as any text does.
    CloseUp(false);
  }
  CommitText(true);
}

void TLookupComboBox::RestoreHeldText() {
  const QSignalBlocker Quiet(FEdit);
  FEdit->setText(FHeldText);
  FFound = !VarIsNull(FEditValue) && !VarIsEmpty(FEditValue);
}

// --- keys

void TLookupComboBox::EditKeyPress(QKeyEvent *Event) {
  // An error of a handler (a search, a field that refuses the value) is shown; it must
  // not pass into the event loop.
  try {
    HandleEditKey(Event);
  } catch (...) {
    Event->accept();
    ApplicationHandleException();
  }
}

void TLookupComboBox::HandleEditKey(QKeyEvent *Event) {
  TKey Key = Event->key();
  const TShiftState Shift = ShiftStateOf(Event->modifiers());
  KeyDown(Key, Shift);
  bool Handled = Key == 0;
  const bool Chord = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString Typed = ::TypedText(*Event);
  if (!Chord && !Typed.isEmpty() && Event->key() != Qt::Key_Tab && Event->key() != Qt::Key_Backtab) {
    for (QChar C : Typed) {
      QChar Ch = C;
      KeyPress(Ch);
    }
    Handled = true;
  }
  if (Handled)
    Event->accept();
  else
    FEdit->QLineEdit::keyPressEvent(Event);
}

void TLookupComboBox::EditInputMethod(QInputMethodEvent *Event) {
  try {
    HandleInputMethod(Event);
  } catch (...) {
    ApplicationHandleException();
  }
  Event->accept();
}

void TLookupComboBox::HandleInputMethod(QInputMethodEvent *Event) {
  FPreedit = Event->preeditString();
  const QString Commit = Event->commitString();
  // The preedit is shown by the edit; a committed text is typed as keys would type it.
  QInputMethodEvent Shown(Event->preeditString(), Event->attributes());
  FEdit->QLineEdit::inputMethodEvent(&Shown);
  for (QChar C : Commit) {
    QChar Ch = C;
    KeyPress(Ch);
  }
  if (Commit.isEmpty() && !FPreedit.isEmpty())
    LookupText(TypedText());
}

void TLookupComboBox::KeyDown(TKey &Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0)
    return;
  if ((Key == Qt::Key_Down && (Shift & ssAlt)) || Key == Qt::Key_F4) {
    if (DroppedDown())
      CloseUp(true);
    else
      DropDown();
    Key = 0;
    return;
  }
  if (!DroppedDown())
    return;
  int Distance = 0;
  switch (Key) {
  case Qt::Key_Up: Distance = -1; break;
  case Qt::Key_Down: Distance = 1; break;
  case Qt::Key_PageUp: Distance = -FDropDownRows; break;
  case Qt::Key_PageDown: Distance = FDropDownRows; break;
  default: return;
  }
  if (FList->MoveSelection(Distance)) {
    FEdit->setText(FList->SelectedText());
    FEdit->selectAll();
    SyncListDataSet();
  }
  Key = 0;
}

void TLookupComboBox::KeyPress(QChar &Key) {
  TCustomControl::KeyPress(Key);
  if (Key.isNull())
    return;
  TypeChar(Key);
}

void TLookupComboBox::TypeChar(QChar Ch) {
  switch (Ch.unicode()) {
  case '\r': Commit(); return;
  case 0x1B:
    // Escape gives up what was typed or walked to: the box shows the value it holds (and
    // then its drop-down closes, for whoever hears that).
    RestoreHeldText();
    CloseUp(false);
    return;
  case 0x08: {
    if (FEdit->hasSelectedText())
      FEdit->del();
    else
      FEdit->backspace();
    const QString T = FEdit->text();
    if (FIncrementalFiltering)
      LookupText(QString()), FEdit->setText(T);
    FFound = LocatePrefix(T);
    if (FFound)
      FocusListRow();
    return;
  }
  default: break;
  }
  if (Ch.unicode() < 32)
    return;
  const QString OldText = FEdit->text();
  const int OldStart = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
  const int OldLength = int(FEdit->selectedText().size());
  FEdit->insert(QString(Ch));
  if (FEdit->cursorPosition() != FEdit->text().size())
    return;
  if (!LookupText(FEdit->text()) && FListStyle == TDropDownListStyle::lsFixedList) {
    // Only the list's texts may stand in the edit.
    FEdit->setText(OldText);
    FEdit->setSelection(OldStart, OldLength);
  }
}

// --- the drop-down

bool TLookupComboBox::DroppedDown() const { return FPopup->isVisible(); }

void TLookupComboBox::DropDown() {
  EnsureRows();
  FList->SetVisibleRows(FDropDownRows);
  int Width = FDropDownWidth;
  if (Width <= 0)
    Width = FDropDownAutoSize ? std::max(width(), FList->ListFieldsWidth() + 20) : width();
  const int Height = FDropDownHeight > 0 ? FDropDownHeight : FDropDownRows * FList->RowHeight() + 2;
  const QPoint Below = mapToGlobal(QPoint(0, height()));
  QRect Place(Below, QSize(Width, Height));
  if (const QScreen *S = screen()) {
    const QRect Area = S->availableGeometry();
    if (Place.bottom() > Area.bottom() && mapToGlobal(QPoint(0, 0)).y() - Height >= Area.top())
      Place.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
    Place.setWidth(std::min(Place.width(), Area.width()));
    if (Place.right() > Area.right())
      Place.moveRight(Area.right());
    if (Place.left() < Area.left())
      Place.moveLeft(Area.left());
  }
  FPopup->setGeometry(Place);
  FPopup->show();
  FPopup->raise();
  WatchOutside(true);
}

void TLookupComboBox::CloseUp(bool Accept, bool Notify) {
  if (!DroppedDown())
    return;
  FPopup->hide();
  WatchOutside(false);
  if (Accept && ListShowsChoice()) {
    SyncListDataSet();
    FEdit->setText(FList->SelectedText());
    FFound = true;
    FHeldText = FEdit->text();
    ChangeEditValue(FList->KeyValue());
  }
  if (Notify && OnCloseUp)
    OnCloseUp(this, Accept);
}

void TLookupComboBox::WatchOutside(bool Value) {
  if (Value == FWatching || !qApp)
    return;
  FWatching = Value;
  if (Value)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool TLookupComboBox::eventFilter(QObject *Watched, QEvent *Event) {
  if (FWatching && Event->type() == QEvent::MouseButtonPress && Watched->isWidgetType()) {
    auto *W = static_cast<QWidget *>(Watched);
    if (W != this && !isAncestorOf(W) && W != FPopup && !FPopup->isAncestorOf(W))
      CloseUp(false);
  }
  return TCustomControl::eventFilter(Watched, Event);
}

void TLookupComboBox::DoExit(QWidget *NewFocus) {
  TCustomControl::DoExit(NewFocus);
  if (NewFocus == FPopup)
    return;
  if (DroppedDown())
    CloseUp(false, false);
  if (FEdit->text() == FHeldText)
    return;
  // The box never shows a row its value is not: a data-aware box takes the text as Enter
  // would (text alike to several rows is no choice), any other puts back the held value's.
  bool Taken = false;
  if (Field()) {
    try {
      Taken = CommitText(false);
    } catch (...) {
      ApplicationHandleException();
      return;
    }
  }
  if (!Taken)
    RestoreHeldText();
}

// --- data-aware

TDataSource *TLookupComboBox::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TLookupComboBox::SetDataSource(TDataSource *Value) {
  if (!FDataLink) {
    FDataLink = std::make_unique<TFieldDataLink>();
    FDataLink->OnDataChange = [this] { FieldChanged(); };
    FDataLink->OnActiveChange = [this] { FieldChanged(); };
  }
  FDataLink->SetDataSource(Value);
  FieldChanged();
}

QString TLookupComboBox::DataField() const { return FDataLink ? FDataLink->FieldName() : QString(); }

void TLookupComboBox::SetDataField(const QString &Value) {
  if (!FDataLink)
    SetDataSource(nullptr);
  FDataLink->SetFieldName(Value);
  FieldChanged();
}

TField *TLookupComboBox::Field() const { return FDataLink ? FDataLink->Field() : nullptr; }

// The field's value (a lookup field's key) becomes the edit value; a lookup field also
// gives the list.
void TLookupComboBox::FieldChanged() {
  TField *F = Field();
  TValueScope<bool> Setting(FSettingValue, true);
  if (!F || !F->DataSet() || !F->DataSet()->Active()) {
    SetEditValue(Variant::Null());
    return;
  }
  Variant Value;
  if (F->Lookup()) {
    if (!FLookupListSource)
      FLookupListSource = std::make_unique<TDataSource>();
    if (FLookupListSource->DataSet() != F->LookupDataSet() || FListSource != FLookupListSource.get()) {
      BeginUpdate();
      FLookupListSource->SetDataSet(F->LookupDataSet());
      SetListSource(FLookupListSource.get());
      SetKeyFieldNames(F->LookupKeyFields());
      SetListFieldNames(F->LookupResultField());
      EndUpdate();
    }
    TField *KeyField = F->DataSet()->FindField(F->KeyFields());
    Value = KeyField ? KeyField->Value() : Variant::Null();
  } else {
    Value = F->Value();
  }
  if (!LocateKey(ShownDataSet(), Value))
    FEdit->setText(F->DisplayText());
  SetEditValue(Value);
}
