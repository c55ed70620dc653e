#pragma once
// Input forms described in XML: the form's title and identity, how the fields it edits
// look and are edited, and a tree of sections laying out editors for some of them. The
// value-entry frame builds one from a data set; the section frame lays a section out.
//
// The document (the caller loads and saves its text; the root's name is the caller's):
//   <root>
//     <SETTINGS Title=".." Grupa=".." FormId=".."/>
//     <FIELDS><ITEM FieldName=".." FieldIndex="0" DisplayWidth="10" .../>...</FIELDS>
//     <SECTIONS>
//       <SECTION SectionType="sectBox" Title=".." Number="1">
//         <SECTION ...>...</SECTION>            sub-sections
//         <EDITFIELDS><EDITOR FieldName=".." Left="100" .../>...</EDITFIELDS>
//       </SECTION>
//     </SECTIONS>
//   </root>
// Attributes equal to an item's value at creation are not written (FieldName,
// FieldIndex and DisplayWidth always are). Enumerations, sets and colours are their
// identifiers ("edtMemo", "[fsBold]", "clRed"), Booleans "True" and "False". An
// editor's font attributes are written where they differ from the format's reference
// font (MS Sans Serif, 8 points, default pitch and character set, no style, the window
// text colour), and an editor read without them has that font, whatever this platform's
// default font is.
//
// Reading converts the whole document into fresh collections and takes them over only
// when every value converted: a value that does not raises EConvertError naming the
// element and the attribute, and the form keeps what it had.

#include "framework/data/JEditVariants.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/classes/Component.h"
#include "platform/gui/Font.h"
#include "platform/rtl/FieldType.h"
#include "platform/rtl/SimpleXml.h"

#include <memory>

class TClientDataSet;

namespace XmlFormEnums {
Q_NAMESPACE

enum TSectionType : uint8_t { sectSimple, sectAkapit, sectParagraph, sectEditor, sectBox, sectVARContainer };
Q_ENUM_NS(TSectionType)


} // namespace XmlFormEnums

using namespace XmlFormEnums;

// A field's look and how it is edited.
class TRepFieldPropsItem : public TFieldPropsItem {
  Q_OBJECT
  Q_PROPERTY(bool Required READ Required WRITE SetRequired)
  Q_PROPERTY(FieldTypes::TFieldType DataType READ DataType WRITE SetDataType)
  Q_PROPERTY(JEditVariantTypes::TEditDataType EditDataType READ EditDataType WRITE SetEditDataType)
  Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)
  Q_PROPERTY(QString LookUpField READ LookUpField WRITE SetLookUpField)
  Q_PROPERTY(QString LookUpSource READ LookUpSource WRITE SetLookUpSource)
  Q_PROPERTY(QString LookUpDisplay READ LookUpDisplay WRITE SetLookUpDisplay)
  Q_PROPERTY(QString ListValues READ ListValues WRITE SetListValues)
  Q_PROPERTY(QString ListItems READ ListItems WRITE SetListItems)
  Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)

public:
  Q_INVOKABLE explicit TRepFieldPropsItem(TCollection *Collection);

  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TEditDataType EditDataType() const { return FEditDataType; }
  void SetEditDataType(TEditDataType Value) { FEditDataType = Value; }
  const QString &EditFormat() const { return FEditFormat; }
  void SetEditFormat(const QString &Value) { FEditFormat = Value; }
  const QString &LookUpField() const { return FLookUpField; }
  void SetLookUpField(const QString &Value) { FLookUpField = Value; }
  const QString &LookUpSource() const { return FLookUpSource; }
  void SetLookUpSource(const QString &Value) { FLookUpSource = Value; }
  const QString &LookUpDisplay() const { return FLookUpDisplay; }
  void SetLookUpDisplay(const QString &Value) { FLookUpDisplay = Value; }
  const QString &ListValues() const { return FListValues; }
  void SetListValues(const QString &Value) { FListValues = Value; }
  const QString &ListItems() const { return FListItems; }
  void SetListItems(const QString &Value) { FListItems = Value; }
  const QString &DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const QString &Value) { FDefaultValue = Value; }

  // Also the field's data type; a date-time or time-stamp field is edited with the date
  // picker unless it already uses one of the date pickers.
  void ReadFromField(TField *Field) override;
  // Also, for a numeric field, the edit format: EditFormat when set, else "#0.#" when a
  // display format is set.
  void ApplyToField(TField *Field) override;
  // As the base (the tag aside), and the editing attributes.
  void Assign(TPersistent *Source) override;

private:
  bool FRequired = false;
  TFieldType FDataType = ftString;
  TEditDataType FEditDataType = edtSimpleEdit;
  QString FEditFormat;
  QString FLookUpField;
  QString FLookUpSource;
  QString FLookUpDisplay;
  QString FListValues;
  QString FListItems;
  QString FDefaultValue;
};

class TRepFieldPropsCollection : public TFieldPropsCollection {
  Q_OBJECT

public:
  explicit TRepFieldPropsCollection(TPersistent *AOwner);
  TRepFieldPropsItem *Add() { return static_cast<TRepFieldPropsItem *>(TCollection::Add()); }
  TRepFieldPropsItem *GetItem(int Index) const { return static_cast<TRepFieldPropsItem *>(Items(Index)); }
};

class TRepFields : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TRepFieldPropsCollection *FPC READ FPC WRITE SetFPC)

public:
  explicit TRepFields(TComponent *AOwner = nullptr);
  ~TRepFields() override;
  TRepFieldPropsCollection *FPC() const { return FFPC.get(); }
  // Copies the given collection's items.
  void SetFPC(TRepFieldPropsCollection *Value) { FFPC->Assign(Value); }

private:
  std::unique_ptr<TRepFieldPropsCollection> FFPC;
};

// Sets Font to the format's reference font.
void SetXMLFormReferenceFont(TFont &Font);

// One editor of a section: the field it edits, where and how.
class TEditFieldItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_CLASSINFO("type:Color", "TColor")
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(int Top READ Top WRITE SetTop)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(PlatformEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(JEditVariantTypes::TEditDataType EditDataType READ EditDataType WRITE SetEditDataType)

public:
  Q_INVOKABLE explicit TEditFieldItem(TCollection *Collection);

  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  const QString &DisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }
  TFont *Font() const { return FFont; }
  void SetFont(TFont *Value) { FFont->Assign(Value); }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  int Left() const { return FLeft; }
  void SetLeft(int Value) { FLeft = Value; }
  int Top() const { return FTop; }
  void SetTop(int Value) { FTop = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TEditDataType EditDataType() const { return FEditDataType; }
  void SetEditDataType(TEditDataType Value) { FEditDataType = Value; }

  void Assign(TPersistent *Source) override;

private:
  QString FFieldName;
  QString FDisplayLabel;
  TFont *FFont;
  TColor FColor = 0xFFFFFF;
  int FLeft = 16;
  int FTop = 24;
  int FWidth = 60;
  int FHeight = 0;
  TAlignment FAlignment = taLeftJustify;
  bool FReadOnly = false;
  TEditDataType FEditDataType = edtSimpleEdit;
};

class TEditFields : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TEditFields(TPersistent *AOwner);
  TEditFieldItem *Add() { return static_cast<TEditFieldItem *>(TCollection::Add()); }
  TEditFieldItem *GetItem(int Index) const { return static_cast<TEditFieldItem *>(Items(Index)); }
};

class TRepSections;

// A section: its kind, title and number, its editors and its sub-sections.
class TSectionItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(XmlFormEnums::TSectionType SectionType READ SectionType WRITE SetSectionType)
  Q_PROPERTY(TRepSections *SubSections READ SubSections WRITE SetSubSections)
  Q_PROPERTY(TEditFields *Fields READ Fields WRITE SetFields)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(QString Number READ Number WRITE SetNumber)

public:
  // Number: the collection's count once the item joined it ("1" for the first); Title
  // "Section " and the number.
  Q_INVOKABLE explicit TSectionItem(TCollection *Collection);
  ~TSectionItem() override;

  TSectionType SectionType() const { return FSectionType; }
  void SetSectionType(TSectionType Value) { FSectionType = Value; }
  TRepSections *SubSections() const { return FSubSections.get(); }
  void SetSubSections(TRepSections *Value);
  TEditFields *Fields() const { return FFields.get(); }
  void SetFields(TEditFields *Value);
  const QString &Title() const { return FTitle; }
  void SetTitle(const QString &Value) { FTitle = Value; }
  const QString &Number() const { return FNumber; }
  void SetNumber(const QString &Value) { FNumber = Value; }

  void Assign(TPersistent *Source) override;

private:
  TSectionType FSectionType = sectSimple;
  std::unique_ptr<TRepSections> FSubSections;
  std::unique_ptr<TEditFields> FFields;
  QString FTitle;
  QString FNumber;
};

class TRepSections : public TOwnedCollection {
  Q_OBJECT

public:
  explicit TRepSections(TPersistent *AOwner);
  TSectionItem *Add() { return static_cast<TSectionItem *>(TCollection::Add()); }
  TSectionItem *GetItem(int Index) const { return static_cast<TSectionItem *>(Items(Index)); }
};

class TXMLForm : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool StoreDataPacket READ StoreDataPacket WRITE SetStoreDataPacket)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(QString Grupa READ Grupa WRITE SetGrupa)
  Q_PROPERTY(QString FormId READ FormId WRITE SetFormId)

public:
  explicit TXMLForm(TComponent *AOwner = nullptr);
  ~TXMLForm() override;

  bool StoreDataPacket() const { return FStoreDataPacket; }
  void SetStoreDataPacket(bool Value) { FStoreDataPacket = Value; }
  const QString &Title() const { return FTitle; }
  void SetTitle(const QString &Value) { FTitle = Value; }
  const QString &Grupa() const { return FGrupa; }
  void SetGrupa(const QString &Value) { FGrupa = Value; }
  const QString &FormId() const { return FFormId; }
  void SetFormId(const QString &Value) { FFormId = Value; }

  TXmlDocument &Document() { return FDocument; }
  TClientDataSet *DataSet() const { return FDataSet.get(); }
  TRepFields *Fields() const { return FFields; }
  TRepSections *Sections() const { return FSections.get(); }

  // From the document's SETTINGS, FIELDS and SECTIONS (the last two only when present).
  virtual void ReadFromXML();
  // Into the document: SETTINGS must exist (EXmlError otherwise); FIELDS and SECTIONS
  // are rewritten only when present.
  virtual void WriteToXML();

private:
  bool FStoreDataPacket = true;
  QString FTitle = QStringLiteral("Formularz");
  QString FGrupa = QStringLiteral("UNKNOWN");
  QString FFormId = QStringLiteral("FORMULARZ");
  TXmlDocument FDocument;
  std::unique_ptr<TClientDataSet> FDataSet;
  TRepFields *FFields;
  std::unique_ptr<TRepSections> FSections;
};
