#pragma once
// The object-text writer: turns a component, its stored published properties,
// the values it defines (DefineProperties) and its children into the tree that
// ObjectText::ToText prints.
//
// Per object: the published properties that IsStoredProperty admits, in
// declaration order, then the defined values. Nested persistent objects add
// their properties under dotted names ("Font.Color"), string lists are
// "Name.Strings" lists (only when not empty), collections hold one item per
// element with the item's properties, component references are the component's
// Name when the root owns it, "Owner" for the root itself, or "OwnerName.Name"
// (a reference that cannot be named is not written). Children come from
// GetChildren (with the root as Root), recursively. Writing is refused, with
// EFilerError naming the property, for a value no text can hold back (an
// enumeration or set value without a name, nesting deeper than
// MaxObjectTextDepth, a defined value that writes no value or more than one).

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <vector>

class TComponent;

class TWriter : public TFiler {
public:
  TWriter() = default;
  ~TWriter() override;

  // The tree of Root (children left out with IgnoreChildren).
  ObjectText::TNode WriteRoot(TComponent *Root, bool IgnoreChildren = false);

  TComponent *Root() const { return FRoot; }

  // One value for DefineProperty's WriteData.
  void WriteInteger(int64_t Value);
  void WriteBoolean(bool Value);
  void WriteString(const QString &Value);
  void WriteIdent(const QString &Value);
  void WriteFloat(double Value);
  void WriteSingle(float Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  void WriteListBegin();
  void WriteListEnd();

  void DefineProperty(const QString &Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) override;

private:
  class TDefineScope;
  ObjectText::TNode WriteComponent(TComponent *Component, bool IgnoreChildren, int Depth);
  void WriteObjectProperties(const QObject *Instance, const QString &Prefix, std::vector<ObjectText::TProperty> &Out,
                             int Depth);
  void WriteProperty(const QObject *Instance, const TPropInfo &Info, const QString &Prefix,
                     std::vector<ObjectText::TProperty> &Out, int Depth);
  ObjectText::TValue VariantValue(const QVariant &Value, const QString &Path, int Depth);
  ObjectText::TValue CollectionValue(const QObject *Collection, int Depth);
  QString ReferenceText(const QObject *Component) const;
  void Put(ObjectText::TValue Value);
  void CheckDepth(int Depth, const QString &Path) const;
  [[noreturn]] void Error(const QString &Path, const QString &Why) const;

  TComponent *FRoot = nullptr;
  // Where DefineProperties puts its values.
  std::vector<ObjectText::TProperty> *FDefineOut = nullptr;
  QString FDefinePrefix;
  // The values WriteData writes, and the lists it opened.
  std::vector<std::vector<ObjectText::TValue> *> FCapture;
};

// The object text of Component (ObjectText::ToText of its tree).
QString ComponentToText(TComponent *Component, bool IgnoreChildren = false);
