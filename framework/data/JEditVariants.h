#pragma once
// The values a user enters in a generated value-entry form, organised as pages,
// sections and value items. A stored filter container keeps one as its extra
// values, so they are saved with the filter set.

#include "framework/data/JSqlItems.h"
#include "platform/rtl/FieldType.h"

namespace JEditVariantTypes {
Q_NAMESPACE
enum TVarEditItemType { eitPage, eitSection, eitValue };
Q_ENUM_NS(TVarEditItemType)
enum TVarEditItemPageType { eipPageInspector, eipPageCustom };
Q_ENUM_NS(TVarEditItemPageType)
enum TEditDataType {
  edtDBText, edtSimpleEdit, edtMemo, edtMemoRTF, edtList, edtListValues, edtCombo, edtComboValues, edtLookUp,
  edtDatePicker, edtDatePickerAndTime, edtCheckList, edtRadioPanel, edtCheckBox, edtLabel, etShape
};
Q_ENUM_NS(TEditDataType)
} // namespace JEditVariantTypes
using JEditVariantTypes::TEditDataType;
using JEditVariantTypes::TVarEditItemPageType;
using JEditVariantTypes::TVarEditItemType;
using enum JEditVariantTypes::TEditDataType;
using enum JEditVariantTypes::TVarEditItemPageType;
using enum JEditVariantTypes::TVarEditItemType;

// A page, a section or a value of the entry form. A value item links to its
// section item and a section item to its page item (not owned).
class TEditVarItem : public TVarItem {
  Q_OBJECT
  Q_PROPERTY(QString VarId READ VarId WRITE SetVarId)
  Q_CLASSINFO("stored:VarId", "IsVarIdStored")
  Q_PROPERTY(JEditVariantTypes::TVarEditItemType VarEditItemType READ VarEditItemType WRITE SetVarEditItemType)
  Q_CLASSINFO("default:VarEditItemType", "eitValue")
  Q_PROPERTY(QString PageName READ PageName WRITE SetPageName)
  Q_PROPERTY(QString SectionName READ SectionName WRITE SetSectionName)
  Q_PROPERTY(int Position READ Position WRITE SetPosition)
  Q_CLASSINFO("default:Position", "0")
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(JEditVariantTypes::TVarEditItemPageType VarPageType READ VarPageType WRITE SetVarPageType)
  Q_CLASSINFO("default:VarPageType", "eipPageInspector")
  Q_PROPERTY(JEditVariantTypes::TEditDataType EditDataType READ EditDataType WRITE SetEditDataType)
  Q_CLASSINFO("default:EditDataType", "edtSimpleEdit")

public:
  Q_INVOKABLE explicit TEditVarItem(TCollection *Collection);

  // The own id text, else VarLabel; stored only when set and not VarLabel.
  QString VarId() const { return FVarId.isEmpty() ? VarLabel() : FVarId; }
  void SetVarId(const QString &Value);
  Q_INVOKABLE bool IsVarIdStored() const { return !FVarId.isEmpty() && FVarId != VarLabel(); }
  TVarEditItemType VarEditItemType() const { return FVarEditItemType; }
  void SetVarEditItemType(TVarEditItemType Value);
  // A page item's VarId, else the stored page name; writing a page item sets its id text.
  QString PageName() const;
  void SetPageName(const QString &Value);
  // A section item's VarId, else the stored section name; writing a section item sets its id text.
  QString SectionName() const;
  void SetSectionName(const QString &Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TVarEditItemPageType VarPageType() const { return FVarPageType; }
  void SetVarPageType(TVarEditItemPageType Value);
  TEditDataType EditDataType() const { return FEditDataType; }
  void SetEditDataType(TEditDataType Value);

  TEditVarItem *SectionItem() const { return FSectionItem; }
  void SetSectionItem(TEditVarItem *Value) { FSectionItem = Value; }
  TEditVarItem *PageItem() const { return FPageItem; }
  void SetPageItem(TEditVarItem *Value) { FPageItem = Value; }

  // From another TEditVarItem, in one update of the collection: the inherited
  // properties, the id text, the section and page names (through their
  // accessors), the type, position, visibility, page type and editor kind.
  void Assign(TPersistent *Source) override;

private:
  QString FVarId;
  TVarEditItemType FVarEditItemType = eitValue;
  QString FPageName;
  QString FSectionName;
  int FPosition = 0;
  bool FVisible = true;
  TVarEditItemPageType FVarPageType = eipPageInspector;
  TEditDataType FEditDataType = edtSimpleEdit;
  TEditVarItem *FSectionItem = nullptr;
  TEditVarItem *FPageItem = nullptr;
};

class TEditVariants : public TArrayIN {
  Q_OBJECT
  Q_PROPERTY(int Test READ Test WRITE SetTest)

public:
  TEditVariants();

  int Test() const { return FTest; }
  void SetTest(int Value) { FTest = Value; }

  TEditVarItem *GetItem(int Index) const { return static_cast<TEditVarItem *>(Items(Index)); }
  // A new empty item.
  TEditVarItem *Add() { return static_cast<TEditVarItem *>(TCollection::Add()); }

  // The last page (section) item of that name, compared with case; -1 when none.
  int IndexOfPage(const QString &Name) const;
  int IndexOfSection(const QString &Name) const;
  TEditVarItem *FindPage(const QString &Name) const;
  // The page ("*" for an empty name), added when missing.
  TEditVarItem *GetOrAddPage(const QString &Name);
  // The section of that name on any page ("*" for an empty name), added when
  // missing; linked to PageItem when it has no page, named after its page.
  TEditVarItem *GetOrAddSection(TEditVarItem *PageItem, const QString &Name);
  TEditVarItem *AddSection(const QString &PageName, const QString &SectionName);
  // A value item (AddItem) in the section "*" of the page "*"; nil when
  // AddItem adds nothing (a value without HasValue).
  TEditVarItem *AddValueItem(const Variant &Value, const QString &Label, const QString &ItemValues,
                             const QString &ItemList, int Type);
  // Clears the list and copies the section items of Source on that page ("*" for "").
  void CopySections(const TEditVariants &Source, const QString &PageName);
  // -256 ftMemo; -13 and -8 .. -5 ftString; else by the variant type code.
  static TFieldType GetVarItemFieldType(const TEditVarItem *Item);

protected:
  void Update(TCollectionItem *Item) override;
  // Called after a change of the whole list; nothing here.
  virtual void VariantsChanged() {}

private:
  int FTest = 0;
};
