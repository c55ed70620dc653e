/*
 * Carries values from a value list into an editable one-record data set and back again. SetValues
 * fills the list and loads the sections; Build makes a field in cds for each value item and hangs
 * editors on those fields; StoreValues copies the fields back into the items, and ReadValues
 * copies the items out to the caller. A field and its item are tied only by the item's list index
 * inside the field name, so the list must keep its order between Build and StoreValues. The page
 * type read by LoadSections decides between inspector rows and section frames, and the category
 * name and item lists shared by both ways are refilled on each Build. The dialog at the end wraps
 * the frame, and GetValues runs the whole sequence once.
 */
#include "framework/ui/FR_GetValue.h"

#include "framework/controls/E_EditValues.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JEditVariants.h"
#include "framework/ui/FR_SectionEdit.h"
#include "framework/ui/JXML_Forms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/InspectorFields.h"
#include "platform/gui/Inspector.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"

#include <QActionGroup>
#include <QLabel>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// BuildDataSet appends the item's list index to this prefix, so the item at index 12 gets the
// field CDS12; ItemOfField undoes it.
const QString FieldPrefix = QStringLiteral("CDS");
const QString DateFormat = QStringLiteral("ddd d mmm yyyy\" r.\"");
// The three parts between the semicolons are for positive, negative and zero values, so a zero is
// shown as empty text here.
const QString FloatFormat = QStringLiteral("###,##0.##;-###,##0.##;\"\"");
const QString IntegerFormat = QStringLiteral("###,##0;-###,##0;\"\"");
const QString FloatFieldFormat = QStringLiteral("###,##0.00;-###,##0.00;\"(brak)\"");
constexpr TColor ReadOnlyBackground = 0xEDF0F1;
constexpr TColor ReadOnlyDivider = 0xA9B6BC;

QStringList Lines(const QString &Text) {
  // The pair \r\n stands first in the pattern so that a Windows line end counts as one break and
  // leaves no empty line between two entries.
  QStringList Result = Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  // Splitting an empty text gives one empty string, so this also turns "" into an empty list,
  // which ValueLines relies on. Only one trailing empty line goes: "a\nb\n" gives a and b, while
  // "a\n\n" keeps a and one empty entry. Empty lines in the middle stay, which keeps captions and
  // value lines matched by index.
  if (!Result.isEmpty() && Result.last().isEmpty())
    Result.removeLast();
  return Result;
}

// The stored values of a list value: its value lines, else its captions.
QStringList ValueLines(const TEditVarItem *Item) {
  const QStringList Values = Lines(Item->VarItemValues());
  return Values.isEmpty() ? Lines(Item->VarItemList()) : Values;
}

bool IsFloatType(TFieldType Type) { return Type == ftFloat || Type == ftCurrency || Type == ftBCD || Type == ftFMTBcd; }
bool IsIntegerType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftLargeint || Type == ftAutoInc;
}
bool IsDateType(TFieldType Type) { return Type == ftDate || Type == ftDateTime || Type == ftTimeStamp; }

// Copies the field pointers into a list of its own, so callers can loop over it without depending
// on the live collection. The pointers are borrowed and end with the next BuildDataSet.
std::vector<TField *> FieldList(const TDataSet &DataSet) {
  std::vector<TField *> Result;
  for (int I = 0; I < DataSet.Fields().Count(); ++I)
    Result.push_back(DataSet.Fields()[I]);
  return Result;
}

// Text that is not a whole number, the empty text included, gives -1; spaces around the number are
// allowed, so " 20 " gives 20.
int TextAsInteger(const QString &Text) {
  bool Ok = false;
  const int Value = Text.trimmed().toInt(&Ok);
  return Ok ? Value : -1;
}

} // namespace

TFRGetValue::TFRGetValue(QWidget *Parent)
    : QWidget(Parent), FValues(std::make_unique<TEditVariants>()), FSections(std::make_unique<TEditVariants>()),
      FForm(std::make_unique<TXMLForm>()) {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  JvInspector1 = new TInspector(this);
  JvInspector1->setObjectName(QStringLiteral("JvInspector1"));
  JvInspector1->BandWidth = 300;
  JvInspector1->SetDivider(250);
  JvInspector1->SetItemHeight(20);
  // Done before any item exists, so that it already holds for the first Build.
  RouteInspectorErrors(*JvInspector1);
  Layout->addWidget(JvInspector1);

  cds = new TClientDataSet(nullptr);
  // The parent is given after construction; from then on the frame deletes cds, and likewise DS
  // below, as its Qt children.
  cds->setParent(this);
  cds->setObjectName(QStringLiteral("cds"));
  DS = new TDataSource(nullptr);
  DS->setParent(this);
  DS->setObjectName(QStringLiteral("DS"));

  PopupMenu = new QMenu(this);
  // A QActionGroup is exclusive by default, so checking one sort order unchecks the other.
  auto *CatGroup = new QActionGroup(this);
  CatSortDefault = PopupMenu->addAction(QStringLiteral("Kategorie sortuj domyślnie"));
  CatSortAlpha = PopupMenu->addAction(QStringLiteral("Kategorie sortuj alfabetycznie"));
  for (QAction *A : {CatSortDefault, CatSortAlpha}) {
    A->setCheckable(true);
    CatGroup->addAction(A);
  }
  CatSortDefault->setChecked(true);
  PopupMenu->addSeparator();
  auto *ValGroup = new QActionGroup(this);
  ValSortDefault = PopupMenu->addAction(QStringLiteral("Wartości sortuj domyślnie"));
  ValSortAlpha = PopupMenu->addAction(QStringLiteral("Wartości sortuj alfabetycznie"));
  for (QAction *A : {ValSortDefault, ValSortAlpha}) {
    A->setCheckable(true);
    ValGroup->addAction(A);
  }
  ValSortDefault->setChecked(true);
  HideInvisibleItem = PopupMenu->addAction(QStringLiteral("Ukryj niewidoczne pola"));
  HideInvisibleItem->setCheckable(true);
  // The menu uses triggered, which Qt emits for a user's choice but not for setChecked, so setting
  // a check mark from code does not call these setters.
  connect(CatSortDefault, &QAction::triggered, this, [this] { SetCategorySort(false); });
  connect(CatSortAlpha, &QAction::triggered, this, [this] { SetCategorySort(true); });
  connect(ValSortDefault, &QAction::triggered, this, [this] { SetValueSort(false); });
  connect(ValSortAlpha, &QAction::triggered, this, [this] { SetValueSort(true); });
  connect(HideInvisibleItem, &QAction::triggered, this, [this](bool On) { SetHideInvisible(On); });
}

TFRGetValue::~TFRGetValue() = default;

// FExternal is a QPointer and turns null when the external list is destroyed; the frame then falls
// back to its own list.
TEditVariants *TFRGetValue::GetVariants() const { return FExternal ? FExternal.data() : FValues.get(); }

// The list is borrowed, not owned. Sections and page type still describe the former list until
// LoadSections runs.
void TFRGetValue::SetVariants(TEditVariants *Value) { FExternal = Value; }

// Changes the name only; LoadSections must follow before Build, because the sections and page type
// are still those of the previous page.
void TFRGetValue::SetPageName(const QString &Value) { FPageName = Value.isEmpty() ? QStringLiteral("*") : Value; }

bool TFRGetValue::SetValues(const QStringList &Names, const std::vector<Variant> &Values,
                            const std::vector<int> &Types) {
  if (size_t(Names.size()) != Values.size() || Values.size() != Types.size())
    throw Exception(QStringLiteral("Listy nazw (%1), wartości (%2) i typów (%3) mają różne długości")
                        .arg(Names.size())
                        .arg(Values.size())
                        .arg(Types.size()));
  FGivenValues = Values;
  // This may be the external list, in which case its former content is cleared as well.
  TEditVariants *List = GetVariants();
  List->Clear();
  for (size_t I = 0; I < Values.size(); ++I)
    List->AddValueItem(Values[I], Names[int(I)], QString(), QString(), Types[I]);
  LoadSections();
  return false;
}

// Must run after the list or page name changes and before Build, which takes its layout from
// FPageType and its categories from FSections. A page the list does not hold counts as type 0, the
// inspector.
void TFRGetValue::LoadSections() {
  TEditVariants *List = GetVariants();
  FSections->CopySections(*List, FPageName);
  const TEditVarItem *Page = List->FindPage(FPageName);
  FPageType = Page ? int(Page->VarPageType()) : 0;
}

// Codes -8 to -5 are list values whatever their lines hold; code 3 is one only when it has value
// lines of its own. Both conversion methods ask this, so a value is turned into a caption and back
// under the same rule.
bool TFRGetValue::IsListValue(const TEditVarItem *Item) {
  const int Code = Item->VarType();
  return (Code >= -8 && Code <= -5) || (Code == 3 && !Item->VarItemValues().isEmpty());
}

// Reads the list index out of the field name: CDS12 gives "12" and so item 12. Fields of other
// data sets, names without a number after the prefix, indexes outside the list and entries that
// are not value items all give null, so callers can pass any field and skip on null.
TEditVarItem *TFRGetValue::ItemOfField(const TField *Field) const {
  if (!Field || Field->DataSet() != cds || !Field->FieldName().startsWith(FieldPrefix))
    return nullptr;
  bool Ok = false;
  const int Index = Field->FieldName().mid(FieldPrefix.size()).toInt(&Ok);
  TEditVariants *List = GetVariants();
  if (!Ok || Index < 0 || Index >= List->Count())
    return nullptr;
  TEditVarItem *Item = List->GetItem(Index);
  return Item->VarEditItemType() == eitValue ? Item : nullptr;
}

TInspectorItem *TFRGetValue::CategoryItem(const QString &Name) const {
  const int Index = FCategoryNames.indexOf(Name);
  // FCategoryItems runs parallel to FCategoryNames, so the index found in one is valid in the
  // other. The result is also null for a registered name without an inspector row, as
  // BuildSectionPages registers them.
  return Index < 0 ? nullptr : FCategoryItems[size_t(Index)];
}

// Appends to both category lists together to keep them parallel. The inspector owns the item; the
// pointer kept here is valid until the next Clear.
TInspectorItem *TFRGetValue::AddCategory(const QString &Name, const QString &Caption) {
  auto *Item = JvInspector1->Root()->Add(std::make_unique<TInspectorCategoryItem>(Caption));
  Item->Name = Name;
  Item->Expanded = true;
  FCategoryNames.append(Name);
  FCategoryItems.push_back(Item);
  return Item;
}

// Rebuilds cds from nothing: close it, drop the old fields and definitions, create one field per
// value item, then open it and post a single filled record. Fields are made for the value items of
// all pages; the page filter comes later, when the editors are built.
void TFRGetValue::BuildDataSet() {
  cds->Close();
  // The loop ends because a deleted field leaves the collection, so the first field is taken each
  // time.
  while (cds->Fields().Count() > 0)
    delete cds->Fields()[0];
  cds->FieldDefs().Clear();
  DS->SetDataSet(cds);
  TEditVariants *List = GetVariants();
  for (int I = 0; I < List->Count(); ++I) {
    TEditVarItem *Item = List->GetItem(I);
    if (Item->VarEditItemType() != eitValue)
      continue;
    TFieldType Type = TEditVariants::GetVarItemFieldType(Item);
    // On an inspector page a code 3 item with captions needs a text field, since the field then
    // holds the caption and not the number.
    if (FPageType == 0 && Item->VarType() == 3 && !Item->VarItemList().isEmpty())
      Type = ftString;
    // The name uses the index in the whole list, not a count of value items. If entries 0 and 1
    // are a page and a section, the first value at index 2 becomes CDS2.
    TField *Field = FindOrCreateField(DefaultFieldClass(Type), cds, FieldPrefix + QString::number(I),
                                      fkInternalCalc, {}, Item->VarLabel());
    Field->SetTag(Item->VarType());
    if (auto *Numeric = qobject_cast<TNumericField *>(Field)) {
      // Left empty on purpose for the inspector, where ConfigureDataItem fills empty formats with
      // IntegerFormat.
      if (IsIntegerType(Type))
        Numeric->SetDisplayFormat(QString());
      else if (IsFloatType(Type))
        Numeric->SetDisplayFormat(FloatFieldFormat);
    }
    if (Type == ftString || Type == ftWideString)
      Field->SetSize(250);
  }
  // The structure is created only after all fields and their sizes are set. Append then makes the
  // one record that the loop fills, and Post closes it.
  cds->CreateDataSet();
  cds->Open();
  cds->Append();
  for (TField *Field : FieldList(*cds))
    if (const TEditVarItem *Item = ItemOfField(Field))
      ItemValueToField(Item, Field);
  cds->Post();
}

void TFRGetValue::ItemValueToField(const TEditVarItem *Item, TField *Field) const {
  if (!IsListValue(Item)) {
    Field->SetValue(Item->Value());
    return;
  }
  const Variant &Value = Item->Value();
  // An unset list value becomes an empty text, so it is not looked up and no entry appears chosen.
  if (VarIsNull(Value) || VarIsEmpty(Value) || VarToStr(Value).isEmpty()) {
    Field->SetAsString(QString());
    return;
  }
  // A value that is no number is shown as its text.
  bool IsNumber = false;
  const QString Text = VarToStr(Value).trimmed();
  const int N = Text.toInt(&IsNumber);
  // Writing the number anew removes forms the value lines would not match: "020" becomes "20"
  // before the lookup.
  const QString Key = IsNumber ? QString::number(N) : Text;
  const QStringList Captions = Lines(Item->VarItemList());
  const QStringList Values = ValueLines(Item);
  const int Index = IsNumber ? Values.indexOf(Key) : -1;
  if (Index >= 0 && Index < Captions.size())
    Field->SetAsString(Field->DataType() == ftString || Field->DataType() == ftWideString ? Captions[Index]
                                                                                           : Values[Index]);
  else
    Field->SetAsString(Key);
}

void TFRGetValue::FieldValueToItem(TField *Field, TEditVarItem *Item) const {
  if (!IsListValue(Item)) {
    Item->SetValue(Field->Value());
    return;
  }
  // An empty choice is stored as an empty string, not as null or -1, so ItemValueToField shows it
  // empty again.
  if (Field->IsNull() || Field->AsString().isEmpty()) {
    Item->SetValue(QString());
    return;
  }
  const QString Text = Field->AsString();
  const QStringList Values = ValueLines(Item);
  // Captions are tried before value lines, and indexOf returns the first match, so among equal
  // captions the first one's value is stored.
  int Index = Lines(Item->VarItemList()).indexOf(Text);
  if (Index < 0)
    Index = Values.indexOf(Text);
  Item->SetValue(Index >= 0 && Index < Values.size() ? TextAsInteger(Values[Index]) : TextAsInteger(Text));
}

bool TFRGetValue::Build() {
  JvInspector1->BeginUpdate();
  // The scope guard ends the update on every way out, the early return for a review data set and
  // exceptions included.
  const TScopeExit EndUpdate([this] { JvInspector1->EndUpdate(); });
  // Rows and section frames of the last build show fields of cds, so they are removed before
  // BuildDataSet deletes those fields.
  JvInspector1->Clear();
  FCategoryNames.clear();
  FCategoryItems.clear();
  for (QWidget *Frame : FSectionFrames)
    delete Frame;
  FSectionFrames.clear();
  // An earlier build with section pages may have hidden the inspector.
  JvInspector1->show();
  // Only the item's own Name becomes ARootCat; FCategoryNames keeps "*", so CategoryItem("*")
  // still finds this root. With section pages no root is added, and the category lists are still
  // empty when BuildSectionPages starts, which its indexes depend on.
  if (FReviewDataSet || FPageType == 0)
    AddCategory(QStringLiteral("*"), FReviewDataSet ? QStringLiteral("Podgląd danych...") : QStringLiteral("Edytuj dane..."))
        ->Name = QStringLiteral("ARootCat");
  // The review data set's own fields are shown directly. cds is not rebuilt, and StoreValues has
  // nothing to take over.
  if (FReviewDataSet) {
    TInspectorItem *Root = FCategoryItems.front();
    for (TField *Field : FieldList(*FReviewDataSet))
      Root->Add(std::make_unique<TInspectorFieldItem>(Field));
    Root->Expanded = true;
    ApplyInspectorSettings();
    return true;
  }
  BuildDataSet();
  if (FPageType == 0) {
    BuildInspectorPage();
    if (!FCategoryItems.empty())
      FCategoryItems.front()->Expanded = true;
    ApplyInspectorSettings();
  } else {
    BuildSectionPages();
  }
  return true;
}

// Creates one category per section, then one row per field of the current page. Build has already
// registered "*", so an unnamed section reuses the root category instead of making a second one.
void TFRGetValue::BuildInspectorPage() {
  JvInspector1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Build can run many times; without this each run would add another connection and the menu
  // would pop up once for each of them.
  disconnect(JvInspector1, &QWidget::customContextMenuRequested, nullptr, nullptr);
  connect(JvInspector1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &At) { PopupMenu->popup(JvInspector1->mapToGlobal(At)); });
  for (int I = 0; I < FSections->Count(); ++I) {
    QString Name = FSections->GetItem(I)->SectionName();
    if (Name.isEmpty())
      Name = QStringLiteral("*");
    if (!CategoryItem(Name))
      AddCategory(Name, Name);
  }
  for (TField *Field : FieldList(*cds)) {
    TEditVarItem *VarItem = ItemOfField(Field);
    if (!VarItem)
      continue;
    QString Page = VarItem->PageName();
    if (Page.isEmpty())
      Page = QStringLiteral("*");
    // Fields of other pages get no row, but they stay in cds with their values and take part in
    // StoreValues.
    if (Page != FPageName)
      continue;
    QString Section = VarItem->SectionName();
    if (Section.isEmpty())
      Section = QStringLiteral("*");
    // Items of the unnamed section go under the root category ("*").
    TInspectorItem *Category = CategoryItem(Section);
    // A section that FSections does not list has no category, so its rows go straight under the
    // inspector's root and are not lost.
    if (!Category)
      Category = JvInspector1->Root();
    Field->SetVisible(VarItem->Visible());
    auto *Item = Category->Add(std::make_unique<TInspectorFieldItem>(Field));
    Item->Hidden = !Field->Visible();
    ConfigureDataItem(Item, Field, VarItem);
  }
  // Runs after all rows are placed, since only then is it known which categories stayed empty.
  for (TInspectorItem *Category : FCategoryItems)
    Category->Hidden = Category->Count() == 0;
}

// Describes the page in FForm as one section with a subsection per named section, then lets a
// TFRSectionEdit frame build the editors from that description. Sections and field properties are
// cleared first because FForm is kept from build to build.
void TFRGetValue::BuildSectionPages() {
  TRepSections *Sections = FForm->Sections();
  Sections->Clear();
  FForm->Fields()->FPC()->Clear();
  TSectionItem *Edit = Sections->Add();
  Edit->SetTitle(QStringLiteral("Edycja"));
  std::vector<TSectionItem *> SubSections;
  for (int I = 0; I < FSections->Count(); ++I) {
    QString Name = FSections->GetItem(I)->SectionName();
    if (Name.isEmpty())
      Name = QStringLiteral("*");
    // A repeated section name shares the subsection that is already there.
    if (FCategoryNames.contains(Name))
      continue;
    TSectionItem *Sub = Edit->SubSections()->Add();
    Sub->SetTitle(Name == QStringLiteral("*") ? QStringLiteral("Edytuj dane...") : Name);
    // The three lists grow together, so an index in FCategoryNames is also the index in
    // SubSections. The null entry keeps FCategoryItems in step, as there is no inspector row here.
    FCategoryNames.append(Name);
    FCategoryItems.push_back(nullptr);
    SubSections.push_back(Sub);
  }
  for (TField *Field : FieldList(*cds)) {
    TEditVarItem *VarItem = ItemOfField(Field);
    if (!VarItem)
      continue;
    QString Page = VarItem->PageName();
    if ((Page.isEmpty() ? QStringLiteral("*") : Page) != FPageName)
      continue;
    Field->SetVisible(VarItem->Visible());
    TRepFieldPropsItem *Props = FForm->Fields()->FPC()->Add();
    Props->ReadFromField(Field);
    TEditDataType Kind = VarItem->EditDataType();
    if (!VarItem->VarItemValues().isEmpty()) {
      Props->SetListItems(VarItem->VarItemList());
      Props->SetListValues(VarItem->VarItemValues());
      // An item with value lines needs a choice list, so a plain edit becomes a combo; a kind that
      // was set to something else is kept.
      if (Kind == edtSimpleEdit)
        Kind = edtComboValues;
    }
    Props->SetEditDataType(Kind);
    QString Section = VarItem->SectionName();
    if (Section.isEmpty())
      Section = QStringLiteral("*");
    const int Index = FCategoryNames.indexOf(Section);
    // An item whose section the list does not hold goes to the form's own section.
    TSectionItem *Target = Index >= 0 && size_t(Index) < SubSections.size() ? SubSections[size_t(Index)] : Edit;
    TEditFieldItem *Editor = Target->Fields()->Add();
    Editor->SetFieldName(Field->FieldName());
    Editor->SetDisplayLabel(Field->DisplayLabel());
    Editor->SetLeft(8);
    Editor->SetTop(-1);
    Editor->SetWidth(300);
    // The fixed height is for one-line editors; the two list kinds do without it.
    if (Kind != edtList && Kind != edtListValues)
      Editor->SetHeight(26);
    Editor->SetAlignment(Field->Alignment());
    Editor->SetReadOnly(Field->ReadOnly());
    Editor->SetEditDataType(Kind);
  }
  JvInspector1->hide();
  for (int I = 0; I < Sections->Count(); ++I) {
    auto *Frame = new TFRSectionEdit(this);
    Frame->setObjectName(QStringLiteral("FRSectionEdit") + QString::number(I));
    // The frame only borrows the form, which stays owned by FForm, and edits the same cds record
    // that StoreValues reads.
    Frame->Form = FForm.get();
    Frame->SetDataSet(cds);
    Frame->Build(0, I, nullptr, Sections->GetItem(I));
    Frame->ToggleButton()->hide();
    Frame->Header()->hide();
    layout()->addWidget(Frame);
    // Remembered so that the next Build can delete the frames.
    FSectionFrames.push_back(Frame);
  }
}

// Fills in display formats only where the field has none, so a format set in BuildDataSet stays.
// Memo and date rows get an edit button that leads to EditItem.
void TFRGetValue::ConfigureDataItem(TInspectorItem *Item, TField *Field, TEditVarItem *VarItem) {
  const TFieldType Type = Field->DataType();
  if (auto *Date = qobject_cast<TDateTimeField *>(Field); Date && IsDateType(Type) && Date->DisplayFormat().isEmpty())
    Date->SetDisplayFormat(DateFormat);
  if (auto *Numeric = qobject_cast<TNumericField *>(Field); Numeric && Numeric->DisplayFormat().isEmpty()) {
    if (IsFloatType(Type))
      Numeric->SetDisplayFormat(FloatFormat);
    else if (IsIntegerType(Type))
      Numeric->SetDisplayFormat(IntegerFormat);
  }
  if (Type == ftMemo || Type == ftWideMemo) {
    Item->EditorRows = 3;
    Item->HasEditButton = true;
  } else if (IsDateType(Type)) {
    Item->HasEditButton = true;
  }
  // The row offers the captions, the same texts that FieldValueToItem later looks up to find the
  // number.
  if (VarItem && IsListValue(VarItem))
    Item->ValueList = Lines(VarItem->VarItemList());
  if (Item->HasEditButton)
    Item->OnEditButton = [this](TInspectorItem *Target) { EditItem(Target); };
}

// Brings the frame's flags onto the inspector and all rows below its root. Rows made by Build
// start without these settings, so Build calls this after adding them, and the setters call it to
// update rows already there.
void TFRGetValue::ApplyInspectorSettings() {
  JvInspector1->BeginUpdate();
  const TScopeExit EndUpdate([this] { JvInspector1->EndUpdate(); });
  JvInspector1->SetReadOnly(FReadOnly);
  if (FReadOnly)
    JvInspector1->SetColors(ReadOnlyBackground, ReadOnlyDivider);
  else
    JvInspector1->SetColors(clWindow, clBtnFace);
  // A std::function, because the lambda has to call itself by name to reach rows nested in
  // categories.
  std::function<void(TInspectorItem *)> Apply = [&](TInspectorItem *Item) {
    for (int I = 0; I < Item->Count(); ++I) {
      TInspectorItem *Child = Item->Item(I);
      if (auto *FieldItem = dynamic_cast<TInspectorFieldItem *>(Child)) {
        FieldItem->ItemOption = FItemOption ? 1 : 0;
        const TField *Field = FieldItem->Field();
        // Decides whether the row is hidden: a field that is not visible still has its row until
        // FHideInvisible is on.
        FieldItem->Hidden = FHideInvisible && Field && !Field->Visible();
      }
      Apply(Child);
    }
  };
  Apply(JvInspector1->Root());
}

void TFRGetValue::SetReadOnly(bool Value) {
  if (FReadOnly == Value)
    return;
  FReadOnly = Value;
  ApplyInspectorSettings();
}

void TFRGetValue::SetItemOption(bool Value) {
  if (FItemOption == Value)
    return;
  FItemOption = Value;
  ApplyInspectorSettings();
}

void TFRGetValue::SetHideInvisible(bool Value) {
  if (FHideInvisible == Value)
    return;
  FHideInvisible = Value;
  // Keeps the menu's check mark right when the call comes from elsewhere. setChecked does not emit
  // triggered, so this does not call back into the setter.
  HideInvisibleItem->setChecked(Value);
  ApplyInspectorSettings();
}

// Sorts the root's children, which are the categories; the rows inside them follow SetValueSort.
void TFRGetValue::SetCategorySort(bool Alphabetical) {
  JvInspector1->Root()->SortKind = Alphabetical ? TInspectorSortKind::Alphabetical : TInspectorSortKind::Insertion;
  JvInspector1->Rebuild();
}

void TFRGetValue::SetValueSort(bool Alphabetical) {
  for (TInspectorItem *Category : FCategoryItems)
    if (Category)
      Category->SortKind = Alphabetical ? TInspectorSortKind::Alphabetical : TInspectorSortKind::Insertion;
  JvInspector1->Rebuild();
}

// The order matters: the open editor's text goes into its field first, then the pending record is
// posted, and only then are the fields copied to the items. Copying earlier would miss the last
// entry typed.
bool TFRGetValue::StoreValues() {
  if (FReviewDataSet)
    return true;
  JvInspector1->ApplyEditor();
  if (cds->State() == dsEdit || cds->State() == dsInsert)
    cds->Post();
  for (TField *Field : FieldList(*cds))
    if (TEditVarItem *Item = ItemOfField(Field))
      FieldValueToItem(Field, Item);
  return true;
}

// Next counts value items only, so pages and sections in the list use up no place in Values.
// Values keeps its size: extra items are ignored, and places beyond the last item keep what they
// held. It reads the items, not the fields, so StoreValues must come first.
bool TFRGetValue::ReadValues(std::vector<Variant> &Values) const {
  TEditVariants *List = GetVariants();
  size_t Next = 0;
  for (int I = 0; I < List->Count() && Next < Values.size(); ++I)
    if (const TEditVarItem *Item = List->GetItem(I); Item->VarEditItemType() == eitValue)
      Values[Next++] = Item->Value();
  return false;
}

// An open editor alone does not count; its text must differ from the selected row's value, or the
// row must have changes pending. TEGetValue uses this to decide whether a key or button may close
// the dialog.
bool TFRGetValue::IsEditing() const {
  const TInspectorItem *Selected = JvInspector1->Selected();
  if (!Selected)
    return false;
  return (JvInspector1->EditorOpen() && JvInspector1->EditorText() != Selected->EditValue()) ||
         Selected->HasPendingChanges();
}

void TFRGetValue::EditItem(TInspectorItem *Item) {
  auto *FieldItem = dynamic_cast<TInspectorFieldItem *>(Item);
  TField *Field = FieldItem ? FieldItem->Field() : nullptr;
  if (!Field || FReadOnly)
    return;
  const TFieldType Type = Field->DataType();
  if (Type == ftMemo || Type == ftWideMemo) {
    QString Text = Field->DisplayText();
    if (EditMemoDialog(Text, Field->DisplayLabel())) {
      // The data set is put into edit state only after the dialog is confirmed, so cancelling
      // leaves the record untouched. StoreValues posts the change.
      EditDataSet(Field->DataSet());
      Field->SetAsString(Text);
    }
  } else if (IsDateType(Type)) {
    int Kind = 0;
    // An empty date starts the dialog at the current moment. Only From is written back; To is
    // there because the dialog works on a range.
    TDateTime From = Field->IsNull() ? Now() : Field->AsDateTime();
    TDateTime To = From;
    if (EditDateRangeDialog(windowTitle(), Kind, From, To) == mrOk) {
      EditDataSet(Field->DataSet());
      Field->SetAsDateTime(From);
    }
  }
}

// --- TEGetValue -----------------------------------------------------------------------

TEGetValue::TEGetValue(QWidget *Owner) : TForm(Owner) {
  setWindowTitle(QStringLiteral("Edytuj"));
  resize(599, 663);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  PC = new TPageControl(this);
  PC->setObjectName(QStringLiteral("PC"));
  TS_Default = new QWidget;
  TS_Default->setObjectName(QStringLiteral("TS_Default"));
  auto *PageLayout = new QVBoxLayout(TS_Default);
  PageLayout->setContentsMargins(6, 6, 6, 6);
  FR = new TFRGetValue(TS_Default);
  FR->setObjectName(QStringLiteral("FR"));
  PageLayout->addWidget(FR);
  // The dialog's single page needs no tab, so the tab is hidden and GetValues activates the page
  // itself.
  PC->SetTabVisible(PC->AddPage(TS_Default, QString()), false);
  Layout->addWidget(PC, 1);

  auto *Bar = new QWidget(this);
  auto *BarLayout = new QHBoxLayout(Bar);
  ButtonItemOption = new QToolButton(Bar);
  ButtonReadOnly = new QToolButton(Bar);
  ButtonHideInvisible = new QToolButton(Bar);
  // The three switches start hidden but are connected, so showing or checking one from outside is
  // enough to drive the frame's setter.
  for (QToolButton *Button : {ButtonItemOption, ButtonReadOnly, ButtonHideInvisible}) {
    Button->setCheckable(true);
    Button->hide();
    BarLayout->addWidget(Button);
  }
  connect(ButtonItemOption, &QToolButton::toggled, this, [this](bool On) { FR->SetItemOption(On); });
  connect(ButtonReadOnly, &QToolButton::toggled, this, [this](bool On) { FR->SetReadOnly(On); });
  connect(ButtonHideInvisible, &QToolButton::toggled, this, [this](bool On) { FR->SetHideInvisible(On); });
  BarLayout->addStretch();
  ButtonOK = new QPushButton(QStringLiteral("OK"), Bar);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Anuluj"), Bar);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  BarLayout->addWidget(ButtonOK);
  BarLayout->addWidget(ButtonCancel);
  // Both buttons go through SetModalResult, so the check for unfinished editing covers them too.
  connect(ButtonOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  Layout->addWidget(Bar);
  StatusBar = new QStatusBar(this);
  Layout->addWidget(StatusBar);
}

TEGetValue::~TEGetValue() = default;

void TEGetValue::SetModalResult(TModalResult Value) {
  // Other results are passed on even while editing.
  if ((Value == mrOk || Value == mrCancel) && FR->IsEditing())
    return;
  TForm::SetModalResult(Value);
}

void TEGetValue::keyPressEvent(QKeyEvent *Event) {
  const bool EnterOrEscape =
      Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Escape;
  // With unfinished editing the first Enter or Escape ends the edit, and the next one reaches the
  // form. Holding Shift skips this and passes the key straight on.
  if (EnterOrEscape && !(Event->modifiers() & Qt::ShiftModifier) && FR->IsEditing()) {
    // The key belongs to the open editor: it applies or restores the text there.
    if (Event->key() == Qt::Key_Escape)
      FR->JvInspector1->CancelEditor();
    else
      FR->JvInspector1->ApplyEditor();
    return;
  }
  TForm::keyPressEvent(Event);
}

// Read-only is set before Build, which applies it to the new rows. SetValues raises on lists of
// unequal length, before the dialog is shown. Any result other than OK leaves the caller's Values
// unchanged.
bool GetValues(const QStringList &Names, std::vector<Variant> &Values, const std::vector<int> &Types, bool ReadOnly) {
  TEGetValue Dialog;
  Dialog.FR->SetReadOnly(ReadOnly);
  Dialog.FR->SetValues(Names, Values, Types);
  Dialog.FR->Build();
  Dialog.PC->SetActivePage(Dialog.TS_Default);
  if (ShowModalForm(Dialog) != mrOk)
    return false;
  // StoreValues moves the fields into the items and ReadValues moves the items into Values; the
  // other way round the caller would get the old values back.
  Dialog.FR->StoreValues();
  Dialog.FR->ReadValues(Values);
  return true;
}
