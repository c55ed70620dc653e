/*
 * Ties list-like Qt widgets to a data field through a link with two callbacks: OnLoad turns the
 * field's text into a chosen item, OnStore turns the chosen item back into the field's value.
 * TDBChoiceList does the mapping both ways. A user's choice goes through Choose, which asks the
 * link to modify and then to commit. Replacing the items or values ends in FLink->Load, so the
 * choice shown is worked out again from the field.
 */
#include "platform/dbgui/DBChoiceCtrls.h"

#include "platform/data/Fields.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace {

// The user chose: the record takes the value now.
void Choose(TDBEditorLink *Link) {
  if (Link->Modify())
    Link->Commit();
}

// An item whose value is empty clears the field, just as no choice does.
void StoreChoice(TField *F, const QString &Value, bool Chosen) {
  if (!Chosen || Value.isEmpty())
    F->Clear();
  else
    F->SetText(Value);
}

} // namespace

// ---------------------------------------------------------------------------

TDBText::TDBText(QWidget *AOwner) : QLabel(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] { setText(Field() ? Field()->DisplayText() : QString()); };
}

// ---------------------------------------------------------------------------

QString TDBChoiceList::ValueOf(int Index) const {
  if (Index < 0 || Index >= FItems.size())
    return QString();
  // Once any value is set, items past the end of FValues get an empty value, not their text: with
  // items Yes, No and the single value Y, item 1 gives ""; with no values it gives No.
  return FValues.isEmpty() ? FItems[Index] : Index < FValues.size() ? FValues[Index] : QString();
}

int TDBChoiceList::IndexOfValue(const QString &Value) const {
  // An empty value is looked for only when values are set, and the first of equal values wins.
  for (int I = 0; I < FItems.size(); ++I)
    if (ValueOf(I) == Value && (!Value.isEmpty() || !FValues.isEmpty()))
      return I;
  return -1;
}

// ---------------------------------------------------------------------------

TDBListBox::TDBListBox(QWidget *AOwner) : QListWidget(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] {
    const int Index = Field() && !Field()->IsNull() ? IndexOfValue(Field()->Text()) : -1;
    setCurrentRow(Index);
    if (Index < 0)
      clearSelection();
  };
  FLink->OnStore = [this] { StoreChoice(Field(), ValueOf(currentRow()), currentRow() >= 0); };
  connect(this, &QListWidget::itemClicked, this, [this] { Choose(FLink.get()); });
  // Arrow keys change the row without a click: this marks the link modified but does not commit.
  connect(this, &QListWidget::currentRowChanged, this, [this] { FLink->Modify(); });
}

void TDBListBox::SetItems(const QStringList &Items) {
  FItems = Items;
  clear();
  addItems(Items);
  FLink->Load();
}

void TDBListBox::SetValues(const QStringList &Values) {
  FValues = Values;
  FLink->Load();
}

// ---------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(QWidget *AOwner)
    : QWidget(AOwner), TDBFieldControl(this), FGrid(new QGridLayout(this)), FGroup(new QButtonGroup(this)) {
  FGrid->setContentsMargins(2, 2, 2, 2);
  FLink->OnLoad = [this] {
    const int Index = Field() && !Field()->IsNull() ? IndexOfValue(Field()->Text()) : -1;
    // Unchecking the last button of an exclusive group needs the group off for a moment.
    FGroup->setExclusive(false);
    // Button ids start at 0, so an Index of -1 unchecks them all.
    for (QAbstractButton *B : FGroup->buttons())
      B->setChecked(FGroup->id(B) == Index);
    FGroup->setExclusive(true);
  };
  FLink->OnStore = [this] { StoreChoice(Field(), ValueOf(ItemIndex()), ItemIndex() >= 0); };
  // idClicked comes from clicks, not from setChecked, so loading does not count as a choice.
  connect(FGroup, &QButtonGroup::idClicked, this, [this] { Choose(FLink.get()); });
}

void TDBRadioGroup::SetItems(const QStringList &Items) {
  FItems = Items;
  Rebuild();
}

void TDBRadioGroup::SetValues(const QStringList &Values) {
  FValues = Values;
  FLink->Load();
}

void TDBRadioGroup::SetColumns(int Value) {
  // Kept at 1 or more because Rebuild divides by it.
  FColumns = std::max(1, Value);
  Rebuild();
}

int TDBRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

QAbstractButton *TDBRadioGroup::Button(int Index) const { return FGroup->button(Index); }

void TDBRadioGroup::Rebuild() {
  for (QAbstractButton *B : FGroup->buttons()) {
    FGroup->removeButton(B);
    delete B;
  }
  for (int I = 0; I < FItems.size(); ++I) {
    auto *B = new QRadioButton(FItems[I], this);
    // The item's index is the button's id, which ItemIndex and OnLoad rely on. With 5 items in 2
    // columns, item 3 goes to row 1, column 1.
    FGroup->addButton(B, I);
    FGrid->addWidget(B, I / FColumns, I % FColumns);
  }
  FLink->Load();
}

// ---------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget *AOwner) : QComboBox(AOwner), TDBFieldControl(this) {
  FLink->OnLoad = [this] { setCurrentIndex(Field() && !Field()->IsNull() ? IndexOfValue(Field()->Text()) : -1); };
  FLink->OnStore = [this] { StoreChoice(Field(), ValueOf(currentIndex()), currentIndex() >= 0); };
  // activated is sent when the user picks an item, even the one already shown, and not for
  // setCurrentIndex.
  connect(this, &QComboBox::activated, this, [this] { Choose(FLink.get()); });
}

void TDBComboBox::SetItems(const QStringList &Items) {
  FItems = Items;
  clear();
  addItems(Items);
  // addItems on an empty combo box makes the first item current; loading puts the field's own
  // choice back.
  FLink->Load();
}

void TDBComboBox::SetValues(const QStringList &Values) {
  FValues = Values;
  FLink->Load();
}

// ---------------------------------------------------------------------------

TDBLookupListField::TDBLookupListField(QWidget *AOwner) : TDBLookupListBox(AOwner), TDBFieldControl(this) {
  TDBFieldControl::FLink->OnLoad = [this] {
    // The flag keeps a key that came from the field from being written back as the user's choice
    // when SetKeyValue fires OnChange.
    FLoading = true;
    SetKeyValue(TDBFieldControl::Field() ? TDBFieldControl::Field()->Value() : Null());
    FLoading = false;
  };
  TDBFieldControl::FLink->OnStore = [this] {
    if (VarIsNull(KeyValue()) || VarIsEmpty(KeyValue()))
      TDBFieldControl::Field()->Clear();
    else
      TDBFieldControl::Field()->SetText(VarToStr(KeyValue()));
  };
  OnChange = [this](TObject *) {
    if (!FLoading)
      Choose(TDBFieldControl::FLink.get());
  };
}
