/*
 * Converts an input form between objects and an XML document: the form's title and identity, its
 * field items and a tree of sections holding editors. Reading goes from elements through an
 * attribute reader into items kept outside their collections, which replace the old contents only
 * after the conversions have succeeded. Writing walks the collections and leaves out many values
 * that equal a default, so the defaults used by the reader, the writer and the item classes have
 * to agree. Both directions share one set of element names and one reference font. The caller
 * fills the document before a read, and it must already hold a settings element before a write.
 */
#include "framework/ui/JXML_Forms.h"

#include "platform/classes/TypInfo.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Exception.h"

#include <optional>
#include <vector>

// --- TRepFieldPropsItem -----------------------------------------------------------------

TRepFieldPropsItem::TRepFieldPropsItem(TCollection *Collection) : TFieldPropsItem(Collection) {}

// The base sees the field first, even a null one; the null test protects only the part added here.
// A time-stamp field whose item still has edtSimpleEdit ends with edtDatePicker, while an item
// already set to edtDatePickerAndTime keeps it.
void TRepFieldPropsItem::ReadFromField(TField *Field) {
  TFieldPropsItem::ReadFromField(Field);
  if (!Field)
    return;
  FDataType = Field->DataType();
  if ((FDataType == ftDateTime || FDataType == ftTimeStamp) && FEditDataType != edtDatePicker &&
      FEditDataType != edtDatePickerAndTime)
    FEditDataType = edtDatePicker;
}

// The cast yields null for a null or non-numeric field, so such a field gets only what the base
// applies. With both formats empty the field's own edit format is left alone.
void TRepFieldPropsItem::ApplyToField(TField *Field) {
  TFieldPropsItem::ApplyToField(Field);
  if (auto *Numeric = qobject_cast<TNumericField *>(Field)) {
    if (!FEditFormat.isEmpty())
      Numeric->SetEditFormat(FEditFormat);
    else if (!DisplayFormat().isEmpty())
      Numeric->SetEditFormat(QStringLiteral("#0.#"));
  }
}

// The base copies its share from whatever source it accepts; the editing attributes follow only
// from an item of this class. An attribute added to the class has to be added here too, or copies
// will silently lack it.
void TRepFieldPropsItem::Assign(TPersistent *Source) {
  TFieldPropsItem::Assign(Source);
  auto *S = qobject_cast<TRepFieldPropsItem *>(Source);
  if (!S)
    return;
  FRequired = S->FRequired;
  FDataType = S->FDataType;
  FEditDataType = S->FEditDataType;
  FEditFormat = S->FEditFormat;
  FLookUpField = S->FLookUpField;
  FLookUpSource = S->FLookUpSource;
  FLookUpDisplay = S->FLookUpDisplay;
  FListValues = S->FListValues;
  FListItems = S->FListItems;
  FDefaultValue = S->FDefaultValue;
}

TRepFieldPropsCollection::TRepFieldPropsCollection(TPersistent *AOwner)
    : TFieldPropsCollection(AOwner, TCollectionItemClass::Of<TRepFieldPropsItem>()) {}

TRepFields::TRepFields(TComponent *AOwner)
    : TComponent(AOwner), FFPC(std::make_unique<TRepFieldPropsCollection>(this)) {}

TRepFields::~TRepFields() = default;

// --- Editors and sections ---------------------------------------------------------------

void SetXMLFormReferenceFont(TFont &Font) {
  // These values are part of the file format: a font attribute missing from a document means the
  // value set here. Changing one alters how documents already saved without that attribute are
  // read.
  Font.SetName(QStringLiteral("MS Sans Serif"));
  Font.SetSize(8);
  Font.SetPitch(fpDefault);
  Font.SetStyle({});
  Font.SetCharset(DEFAULT_CHARSET);
  Font.SetColor(clWindowText);
}

TEditFieldItem::TEditFieldItem(TCollection *Collection) : TCollectionItem(Collection), FFont(new TFont(this)) {}

// A source of another class is handed to the base, and none of the fields below is touched.
void TEditFieldItem::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TEditFieldItem *>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FFieldName = S->FFieldName;
  FDisplayLabel = S->FDisplayLabel;
  // The font's contents are copied, not the pointer, so the two items go on with separate fonts.
  FFont->Assign(*S->FFont);
  FColor = S->FColor;
  FLeft = S->FLeft;
  FTop = S->FTop;
  FWidth = S->FWidth;
  FHeight = S->FHeight;
  FAlignment = S->FAlignment;
  FReadOnly = S->FReadOnly;
  FEditDataType = S->FEditDataType;
}

TEditFields::TEditFields(TPersistent *AOwner) : TOwnedCollection(AOwner, TCollectionItemClass::Of<TEditFieldItem>()) {}

TRepSections::TRepSections(TPersistent *AOwner)
    : TOwnedCollection(AOwner, TCollectionItemClass::Of<TSectionItem>()) {}

// A null collection gives the number "1"; a collection already holding two items gives "3" and the
// title "Section 3". Both owned collections get this section as their owner.
TSectionItem::TSectionItem(TCollection *Collection)
    : TCollectionItem(Collection), FSubSections(std::make_unique<TRepSections>(this)),
      FFields(std::make_unique<TEditFields>(this)) {
  // Made aside, the item joins its collection right after: it will be its last.
  FNumber = QString::number(Collection ? Collection->Count() + 1 : 1);
  FTitle = QStringLiteral("Section ") + FNumber;
}

// Defined here because the header declares the class while TRepSections is still incomplete, and
// destroying the unique_ptr needs the full type.
TSectionItem::~TSectionItem() = default;

// Copies into the existing collection, so the caller keeps Value and pointers obtained from
// SubSections() stay valid.
void TSectionItem::SetSubSections(TRepSections *Value) { FSubSections->Assign(Value); }

void TSectionItem::SetFields(TEditFields *Value) { FFields->Assign(Value); }

// Title and number are copied as they stand: a section copied to another place keeps its old
// number instead of being renumbered.
void TSectionItem::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TSectionItem *>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FSectionType = S->FSectionType;
  FSubSections->Assign(S->FSubSections.get());
  FFields->Assign(S->FFields.get());
  FTitle = S->FTitle;
  FNumber = S->FNumber;
}

// --- The document -------------------------------------------------------------------------

namespace {

// Reader and writer both look elements up by these names, so a changed name also stops documents
// saved under the old one from being recognised.
const QString sSettings = QStringLiteral("SETTINGS");
const QString sFields = QStringLiteral("FIELDS");
const QString sItem = QStringLiteral("ITEM");
const QString sSections = QStringLiteral("SECTIONS");
const QString sSection = QStringLiteral("SECTION");
const QString sEditFields = QStringLiteral("EDITFIELDS");
const QString sEditor = QStringLiteral("EDITOR");

QString BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// Name has to be a published property of the object's class. Callers pass literals and never text
// from the document, which is why a miss is an assertion and not a conversion error.
const TPropInfo &PropOf(const QObject *Object, QStringView Name) {
  const TPropInfo *Info = GetPropInfo(Object, Name);
  Q_ASSERT(Info);
  return *Info;
}

// A published property's value as its identifier: enumerations and sets by name,
// integers with an identifier map (colours) by their identifier when they have one.
QString PropText(const QObject *Object, QStringView Name) {
  const TPropInfo &Info = PropOf(Object, Name);
  switch (Info.Kind) {
  case TTypeKind::Enumeration: return GetEnumProp(Object, Info);
  case TTypeKind::Set: return GetSetProp(Object, Info);
  // A value without an identifier is written in decimal: a colour 0x123456 with no name becomes
  // "1193046", which TAttributeReader::Property accepts again through its numeric fallback.
  case TTypeKind::Integer: {
    const int Value = int(GetOrdProp(Object, Info));
    QString Ident;
    return IntToIdent(Info, Value, Ident) ? Ident : QString::number(Value);
  }
  default: return GetStrProp(Object, Info);
  }
}

// Reads the attributes of one element into an object that is not in the form yet.
class TAttributeReader {
public:
  explicit TAttributeReader(const TXmlElement &Element) : FElement(Element) {}

  // The text is neither trimmed nor converted, so unlike the other readers this one cannot refuse
  // a value.
  QString Text(QStringView Name, const QString &Current) const { return FElement.Attribute(Name, Current); }

  // Only a missing attribute yields Current. One that is present must convert: " 12 " gives 12,
  // while an empty text, "12px" or a number too large for int is refused.
  int Integer(QStringView Name, int Current) const {
    if (!FElement.HasAttribute(Name))
      return Current;
    bool Ok = false;
    const int Value = FElement.Attribute(Name).trimmed().toInt(&Ok);
    if (!Ok)
      Refuse(Name, QStringLiteral("an integer"));
    return Value;
  }

  // Both bounds are allowed. The check also covers Current, and it lets the caller cast the result
  // to an enumeration without producing a value outside it.
  int IntegerIn(QStringView Name, int Current, int Min, int Max) const {
    const int Value = Integer(Name, Current);
    if (Value < Min || Value > Max)
      Refuse(Name, QStringLiteral("an integer from %1 to %2").arg(Min).arg(Max));
    return Value;
  }

  // Accepts more than BoolText writes: "true" in any case, "1" and "-1" are true, "false" in any
  // case and "0" are false. Other text, an empty one included, is refused.
  bool Boolean(QStringView Name, bool Current) const {
    if (!FElement.HasAttribute(Name))
      return Current;
    const QString Value = FElement.Attribute(Name).trimmed();
    if (Value.compare(u"True", Qt::CaseInsensitive) == 0 || Value == u"1" || Value == u"-1")
      return true;
    if (Value.compare(u"False", Qt::CaseInsensitive) == 0 || Value == u"0")
      return false;
    Refuse(Name, QStringLiteral("a Boolean"));
  }

  // The published property Property of Target (the object or one it owns) from the
  // attribute Name, through the property's identifiers.
  void Property(QStringView Name, QObject *Target, QStringView Property) const {
    // A missing attribute leaves the target's property as it is, so the target must already hold
    // the wanted default.
    if (!FElement.HasAttribute(Name))
      return;
    const QString Value = FElement.Attribute(Name).trimmed();
    const TPropInfo &Info = PropOf(Target, Property);
    switch (Info.Kind) {
    case TTypeKind::Enumeration:
      if (!SetEnumProp(Target, Info, Value))
        Refuse(Name, QStringLiteral("a name of %1").arg(QLatin1String(Info.Enum.name())));
      return;
    case TTypeKind::Set: {
      // Only the bracketed list of known names: anything else is no set of this type.
      QString Inner = Value;
      if (!Inner.startsWith(u'[') || !Inner.endsWith(u']'))
        Refuse(Name, QStringLiteral("a set of %1").arg(QLatin1String(Info.Enum.name())));
      // For "[fsBold, fsItalic]" the brackets go, the rest is split at the comma, and each trimmed
      // name adds its bit. "[]" leaves no parts and so gives the empty set.
      Inner = Inner.mid(1, Inner.size() - 2);
      uint64_t Bits = 0;
      for (const QString &Part : Inner.split(u',', Qt::SkipEmptyParts)) {
        uint64_t Bit = 0;
        if (!SetElementBit(Info, Part.trimmed(), Bit))
          Refuse(Name, QStringLiteral("a set of %1").arg(QLatin1String(Info.Enum.name())));
        Bits |= Bit;
      }
      // The property is set only after the whole list resolved, so a refused name leaves the old
      // set in place.
      SetOrdProp(Target, Info, int64_t(Bits));
      return;
    }
    case TTypeKind::Integer: {
      int Number = 0;
      // Identifiers are tried first and a decimal number second, matching the two forms PropText
      // writes.
      bool Ok = IdentToInt(Info, Value, Number);
      if (!Ok)
        Number = Value.toInt(&Ok);
      // The maximum is compared unsigned and only for numbers from zero up: -1 cast to uint64_t
      // would exceed any smaller maximum and be refused even where the minimum permits it.
      if (!Ok || Number < Info.MinValue || (Number >= 0 && uint64_t(Number) > Info.MaxValue))
        Refuse(Name, Info.TypeName.isEmpty() ? QStringLiteral("an integer") : Info.TypeName);
      SetOrdProp(Target, Info, Number);
      return;
    }
    default: SetStrProp(Target, Info, Value);
    }
  }

private:
  // It never returns, which lets Boolean end without a return value. The four texts go in through
  // a single arg call, so a "%4" inside the document's value is shown as it is and not replaced.
  [[noreturn]] void Refuse(QStringView Name, const QString &What) const {
    throw EConvertError(QStringLiteral("The attribute \"%1\" of the element \"%2\" holds \"%3\", which is not %4")
                            .arg(Name, FElement.Name, FElement.Attribute(Name), What));
  }

  // Held by reference: the element must outlive the reader.
  const TXmlElement &FElement;
};

// The item must be new, because its current values serve as the defaults for missing attributes.
void ReadFieldItem(const TXmlElement &E, TRepFieldPropsItem &Item) {
  const TAttributeReader R(E);
  // The name has to be set before the label is read, since the label falls back to it: FieldName
  // "CITY" without a DisplayLabel gives the label "CITY".
  Item.SetFieldName(R.Text(u"FieldName", Item.FieldName()));
  Item.SetFieldIndex(R.Integer(u"FieldIndex", Item.FieldIndex()));
  // A field item stores its alignment as a number, whereas an editor stores the identifier; the
  // two forms are not interchangeable.
  Item.SetAlignment(TAlignment(R.IntegerIn(u"Alignment", int(Item.Alignment()), taLeftJustify, taCenter)));
  // The writer leaves out a label equal to the name and a size of 20: that is what their
  // absence means.
  Item.SetDisplayLabel(R.Text(u"DisplayLabel", Item.FieldName()));
  Item.SetDisplayFormat(R.Text(u"DisplayFormat", Item.DisplayFormat()));
  Item.SetDisplayWidth(R.Integer(u"DisplayWidth", Item.DisplayWidth()));
  Item.SetSize(R.Integer(u"Size", 20));
  Item.SetReadOnly(R.Boolean(u"ReadOnly", Item.ReadOnly()));
  Item.SetVisible(R.Boolean(u"Visible", Item.Visible()));
  Item.SetTag(R.Integer(u"Tag", Item.Tag()));
  Item.SetRequired(R.Boolean(u"Required", Item.Required()));
  R.Property(u"DataType", &Item, u"DataType");
  R.Property(u"EditDataType", &Item, u"EditDataType");
  Item.SetLookUpField(R.Text(u"LookUpField", Item.LookUpField()));
  Item.SetLookUpSource(R.Text(u"LookUpSource", Item.LookUpSource()));
  Item.SetLookUpDisplay(R.Text(u"LookUpDisplay", Item.LookUpDisplay()));
  Item.SetListValues(R.Text(u"ListValues", Item.ListValues()));
  Item.SetListItems(R.Text(u"ListItems", Item.ListItems()));
  Item.SetDefaultValue(R.Text(u"DefaultValue", Item.DefaultValue()));
  Item.SetEditFormat(R.Text(u"EditFormat", Item.EditFormat()));
}

void ReadEditor(const TXmlElement &E, TEditFieldItem &Item) {
  const TAttributeReader R(E);
  Item.SetFieldName(R.Text(u"FieldName", Item.FieldName()));
  R.Property(u"Alignment", &Item, u"Alignment");
  Item.SetLeft(R.Integer(u"Left", Item.Left()));
  Item.SetTop(R.Integer(u"Top", Item.Top()));
  Item.SetWidth(R.Integer(u"Width", Item.Width()));
  Item.SetHeight(R.Integer(u"Height", Item.Height()));
  R.Property(u"EditDataType", &Item, u"EditDataType");
  // An attribute left out is the reference font's (the item is new: its font is still
  // this platform's default).
  TFont &F = *Item.Font();
  SetXMLFormReferenceFont(F);
  // The fallbacks from here on are the reference font's values, so these reads must follow the
  // reset above; placed before it, the document's font would be overwritten.
  F.SetName(R.Text(u"Font_Name", F.Name()));
  F.SetSize(R.Integer(u"Font_Size", F.Size()));
  R.Property(u"Font_Pitch", &F, u"Pitch");
  R.Property(u"Font_Style", &F, u"Style");
  R.Property(u"Font_Charset", &F, u"Charset");
  R.Property(u"Font_Color", &F, u"Color");
  R.Property(u"Color", &Item, u"Color");
  Item.SetReadOnly(R.Boolean(u"ReadOnly", Item.ReadOnly()));
  Item.SetDisplayLabel(R.Text(u"DisplayLabel", Item.DisplayLabel()));
}

// Items made aside for Collection, inserted together once all of them were read.
template <class TItem> class TAsideItems {
public:
  explicit TAsideItems(TCollection *Collection) : FCollection(Collection) {}
  // The reference stays valid while more items are made, because the vector moves only the
  // pointers. If reading throws later, the unique_ptrs destroy the items and the collection has
  // not been touched. TItem must be the collection's own item class.
  TItem &Make() {
    FItems.emplace_back(static_cast<TItem *>(FCollection->ItemClass().Create(FCollection)));
    return *FItems.back();
  }
  int Count() const { return int(FItems.size()); }
  // Clears the collection and takes the items over.
  void Commit() {
    TUpdateScope<TCollection> Update(FCollection);
    // Pointers to the collection's earlier items are no longer usable after this.
    FCollection->Clear();
    // Items go in by reading order, and release() hands each one over to the collection.
    for (auto &Item : FItems)
      FCollection->InsertCreated(Item.release());
    // Only null pointers are left at this point; dropping them brings Count() back to zero.
    FItems.clear();
  }

private:
  TCollection *FCollection;
  std::vector<std::unique_ptr<TItem>> FItems;
};

// The sections of Parent (SECTIONS or a SECTION), made aside for their collection.
void ReadSections(const TXmlElement &Parent, TAsideItems<TSectionItem> &Read) {
  for (int I = 0; I < Parent.Count(); ++I) {
    const TXmlElement &E = *Parent.Items(I);
    // A section's EDITFIELDS stands beside its sub-sections, so children with other names are
    // passed over here.
    if (E.Name != sSection)
      continue;
    // The constructor numbers by the collection's count, which leaves out items still aside: three
    // sections read for an empty collection would all be "1". Setting the number from Read.Count()
    // gives 1, 2 and 3.
    TSectionItem &Section = Read.Make();
    // Numbered as it will stand once the sections read before it joined.
    Section.SetNumber(QString::number(Read.Count()));
    // This title is the fallback for a missing Title attribute and follows the position, not the
    // Number attribute: a third section with only Number="A" is titled "Section 3".
    Section.SetTitle(QStringLiteral("Section ") + Section.Number());
    const TAttributeReader R(E);
    R.Property(u"SectionType", &Section, u"SectionType");
    Section.SetTitle(R.Text(u"Title", Section.Title()));
    Section.SetNumber(R.Text(u"Number", Section.Number()));
    if (const TXmlElement *Editors = E.Find(sEditFields)) {
      TAsideItems<TEditFieldItem> ReadEditors(Section.Fields());
      // The children are read as editors whatever their element names are.
      for (int J = 0; J < Editors->Count(); ++J)
        ReadEditor(*Editors->Items(J), ReadEditors.Make());
      ReadEditors.Commit();
    }
    // The section is aside itself: its sub-sections join it at once.
    TAsideItems<TSectionItem> Sub(Section.SubSections());
    // Recursion handles any nesting. Should a value deeper down be refused, the exception passes
    // through here and the unfinished sections are destroyed with their contents.
    ReadSections(E, Sub);
    Sub.Commit();
  }
}

// What is left out here must be what ReadFieldItem assumes for a missing attribute; a default
// changed on one side only would alter values on a round trip.
void WriteFieldItem(TXmlElement &E, TRepFieldPropsItem &Item) {
  E.SetAttribute(QStringLiteral("FieldName"), Item.FieldName());
  E.SetAttribute(QStringLiteral("FieldIndex"), QString::number(Item.FieldIndex()));
  if (Item.Alignment() != taLeftJustify)
    E.SetAttribute(QStringLiteral("Alignment"), QString::number(int(Item.Alignment())));
  if (Item.DisplayLabel() != Item.FieldName())
    E.SetAttribute(QStringLiteral("DisplayLabel"), Item.DisplayLabel());
  if (!Item.DisplayFormat().isEmpty())
    E.SetAttribute(QStringLiteral("DisplayFormat"), Item.DisplayFormat());
  E.SetAttribute(QStringLiteral("DisplayWidth"), QString::number(Item.DisplayWidth()));
  if (Item.Size() != 20)
    E.SetAttribute(QStringLiteral("Size"), QString::number(Item.Size()));
  if (Item.ReadOnly())
    E.SetAttribute(QStringLiteral("ReadOnly"), BoolText(true));
  if (!Item.Visible())
    E.SetAttribute(QStringLiteral("Visible"), BoolText(false));
  if (Item.Tag() != 0)
    E.SetAttribute(QStringLiteral("Tag"), QString::number(Item.Tag()));
  if (Item.Required())
    E.SetAttribute(QStringLiteral("Required"), BoolText(true));
  if (Item.DataType() != ftString)
    E.SetAttribute(QStringLiteral("DataType"), PropText(&Item, u"DataType"));
  if (Item.EditDataType() != edtSimpleEdit)
    E.SetAttribute(QStringLiteral("EditDataType"), PropText(&Item, u"EditDataType"));
  // The pairs refer to the item's own strings, which works because these getters return
  // references. A getter returning by value would leave a dangling reference here.
  const std::pair<const char16_t *, const QString &> Texts[] = {
      {u"LookUpField", Item.LookUpField()}, {u"LookUpSource", Item.LookUpSource()},
      {u"LookUpDisplay", Item.LookUpDisplay()}, {u"ListValues", Item.ListValues()},
      {u"ListItems", Item.ListItems()},     {u"DefaultValue", Item.DefaultValue()},
      {u"EditFormat", Item.EditFormat()}};
  for (const auto &[Name, Value] : Texts)
    if (!Value.isEmpty())
      E.SetAttribute(QString::fromUtf16(Name), Value);
}

void WriteEditor(TXmlElement &E, TEditFieldItem &Item, const TFont &Reference) {
  E.SetAttribute(QStringLiteral("FieldName"), Item.FieldName());
  if (Item.Alignment() != taLeftJustify)
    E.SetAttribute(QStringLiteral("Alignment"), PropText(&Item, u"Alignment"));
  // The second number of each pair repeats the initial value in TEditFieldItem and has to change
  // with it. Left 100 is written; Left 16 is omitted and comes back as 16 from a new item.
  const std::pair<const char16_t *, std::pair<int, int>> Places[] = {{u"Left", {Item.Left(), 16}},
                                                                      {u"Top", {Item.Top(), 24}},
                                                                      {u"Width", {Item.Width(), 60}},
                                                                      {u"Height", {Item.Height(), 0}}};
  for (const auto &[Name, Value] : Places)
    if (Value.first != Value.second)
      E.SetAttribute(QString::fromUtf16(Name), QString::number(Value.first));
  if (Item.EditDataType() != edtSimpleEdit)
    E.SetAttribute(QStringLiteral("EditDataType"), PropText(&Item, u"EditDataType"));
  // White is also the item's initial colour, so leaving it out reads back unchanged.
  if (Item.Color() != TColor(0xFFFFFF))
    E.SetAttribute(QStringLiteral("Color"), PropText(&Item, u"Color"));
  const TFont &F = *Item.Font();
  if (F.Name() != Reference.Name())
    E.SetAttribute(QStringLiteral("Font_Name"), F.Name());
  if (F.Size() != Reference.Size())
    E.SetAttribute(QStringLiteral("Font_Size"), QString::number(F.Size()));
  if (F.Pitch() != Reference.Pitch())
    E.SetAttribute(QStringLiteral("Font_Pitch"), PropText(&F, u"Pitch"));
  if (F.Style() != Reference.Style())
    E.SetAttribute(QStringLiteral("Font_Style"), PropText(&F, u"Style"));
  if (F.Charset() != Reference.Charset())
    E.SetAttribute(QStringLiteral("Font_Charset"), PropText(&F, u"Charset"));
  if (F.Color() != Reference.Color())
    E.SetAttribute(QStringLiteral("Font_Color"), PropText(&F, u"Color"));
  if (Item.ReadOnly())
    E.SetAttribute(QStringLiteral("ReadOnly"), BoolText(true));
  // An editor's label is left out only when empty; one equal to the field name is still written,
  // unlike for a field item.
  if (!Item.DisplayLabel().isEmpty())
    E.SetAttribute(QStringLiteral("DisplayLabel"), Item.DisplayLabel());
}

void WriteSections(TXmlElement &Parent, TRepSections *Sections, const TFont &Reference) {
  for (int I = 0; I < Sections->Count(); ++I) {
    TSectionItem &Section = *Sections->GetItem(I);
    TXmlElement &E = *Parent.Add(sSection);
    if (Section.SectionType() != sectSimple)
      E.SetAttribute(QStringLiteral("SectionType"), PropText(&Section, u"SectionType"));
    // Title and number are written even when they equal the automatic ones, so they do not depend
    // on the section's position when read again.
    E.SetAttribute(QStringLiteral("Title"), Section.Title());
    E.SetAttribute(QStringLiteral("Number"), Section.Number());
    // Sub-sections come before the editors in the output, but the reader finds both by name and
    // does not rely on that order.
    WriteSections(E, Section.SubSections(), Reference);
    if (Section.Fields()->Count() > 0) {
      TXmlElement &Editors = *E.Add(sEditFields);
      for (int J = 0; J < Section.Fields()->Count(); ++J)
        WriteEditor(*Editors.Add(sEditor), *Section.Fields()->GetItem(J), Reference);
    }
  }
}

} // namespace

// --- TXMLForm -----------------------------------------------------------------------------

TXMLForm::TXMLForm(TComponent *AOwner)
    : TComponent(AOwner), FDataSet(std::make_unique<TClientDataSet>()), FFields(new TRepFields(this)),
      FSections(std::make_unique<TRepSections>(this)) {}

// Defined here, where TClientDataSet is complete; the header only declares it.
TXMLForm::~TXMLForm() = default;

void TXMLForm::ReadFromXML() {
  const TXmlElement &Root = FDocument.Root();
  // Working copies keep the form unchanged if a later conversion throws. A missing attribute keeps
  // the form's present value, which may come from an earlier read, not the initial one.
  QString Title = FTitle, Grupa = FGrupa, FormId = FFormId;
  if (const TXmlElement *Settings = Root.Find(sSettings)) {
    Title = Settings->Attribute(u"Title", Title);
    Grupa = Settings->Attribute(u"Grupa", Grupa);
    FormId = Settings->Attribute(u"FormId", FormId);
  }
  // Everything is read aside; the form changes only when all of it converted.
  std::optional<TAsideItems<TRepFieldPropsItem>> Fields;
  // A missing FIELDS leaves the optional empty and the form's fields as they were; a FIELDS
  // without children still commits, and so clears them. Sections behave the same way.
  if (const TXmlElement *FieldsElement = Root.Find(sFields)) {
    Fields.emplace(FFields->FPC());
    for (int I = 0; I < FieldsElement->Count(); ++I)
      ReadFieldItem(*FieldsElement->Items(I), Fields->Make());
  }
  std::optional<TAsideItems<TSectionItem>> Sections;
  if (const TXmlElement *SectionsElement = Root.Find(sSections)) {
    Sections.emplace(FSections.get());
    ReadSections(*SectionsElement, *Sections);
  }
  // The attribute conversions are finished by now, so no refused value can leave the form half
  // replaced.
  FTitle = Title;
  FGrupa = Grupa;
  FFormId = FormId;
  if (Fields)
    Fields->Commit();
  if (Sections)
    Sections->Commit();
}

// The settings element is checked before anything is modified, so the exception leaves the
// document as it was.
void TXMLForm::WriteToXML() {
  TXmlElement &Root = FDocument.Root();
  TXmlElement *Settings = Root.Find(sSettings);
  if (!Settings)
    throw EXmlError(QStringLiteral("The form's document has no element \"%1\" to write the form into").arg(sSettings));
  // Attributes this code does not know are dropped as well, since only the three below are set
  // again.
  Settings->Attributes.clear();
  Settings->SetAttribute(QStringLiteral("Title"), FTitle);
  Settings->SetAttribute(QStringLiteral("Grupa"), FGrupa);
  Settings->SetAttribute(QStringLiteral("FormId"), FFormId);
  // A missing element is not created, so the form's fields are then absent from the document
  // without an error.
  if (TXmlElement *Fields = Root.Find(sFields)) {
    Fields->Clear();
    for (int I = 0; I < FFields->FPC()->Count(); ++I)
      WriteFieldItem(*Fields->Add(sItem), *FFields->FPC()->GetItem(I));
  }
  if (TXmlElement *Sections = Root.Find(sSections)) {
    Sections->Clear();
    // One reference font serves the whole section tree; it must be set before the editors are
    // compared with it, or the platform's default would decide which attributes are left out.
    TFont Reference;
    SetXMLFormReferenceFont(Reference);
    WriteSections(*Sections, FSections.get(), Reference);
  }
}
