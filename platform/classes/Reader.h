#pragma once
// The object-text reader: sets a component, its children and their properties
// from the tree ObjectText::Parse makes.
//
// Reading never half-applies a text. A first pass walks the whole tree: it finds
// each property (dotted names through nested objects), converts and checks every
// value against its property, finds children by name among the root's
// components or makes them from the class registry, and makes new collection
// items; new objects are kept aside. Any fault raises EFilerError (or
// EClassNotFound) naming the property and line, and the root is untouched. Only
// then, between BeginLoading and EndLoading of the root, are the properties set
// in text order: collections are emptied and get their new items, new children
// join the root. Component references are resolved last: "Name" among the
// root's components, "Owner" the root, "Other.Name" in the root (when Other is
// its name) or in the form or data module FindGlobalComponent finds; a reference
// that resolves to nothing leaves its property as it was. Only a setter's own
// exception in the second pass leaves earlier properties set.
//
// A property the object lacks (or a nested object that is nil) is skipped: old
// texts may hold properties no class publishes any more. A reader made with
// TUnknownProperties::Refused refuses instead a property name the object and its
// nested objects do not have (neither published nor defined), naming it and its
// line: a damaged name would otherwise lose its value without a word. The root's
// class and name are neither checked nor changed.

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/TypInfo.h"

#include <QHash>
#include <cstdint>
#include <span>
#include <vector>

class TCollection;
class TComponent;

enum class TUnknownProperties : uint8_t { Skipped, Refused };

class TReader : public TFiler {
public:
  explicit TReader(TUnknownProperties UnknownProperties = TUnknownProperties::Skipped);
  ~TReader() override;

  // Reads Node into Root; a reader reads one tree.
  void ReadRoot(TComponent *Root, const ObjectText::TNode &Node);

  TComponent *Root() const { return FRoot; }
  // The dotted name of the property being read, for messages.
  const QString &PropName() const { return FPropName; }

  // Values for DefineProperty's ReadData; each takes the next value and raises
  // the property's error when it is of another kind.
  ObjectText::TValueKind NextValue() const;
  const ObjectText::TValue &ReadValue();
  int64_t ReadInteger();
  bool ReadBoolean();
  QString ReadString();
  QString ReadIdent();
  double ReadFloat();
  void ReadListBegin();
  bool EndOfList() const;
  void ReadListEnd();
  // EFilerError naming the property being read and its line.
  [[noreturn]] void PropertyError(const QString &Why) const;

  void DefineProperty(const QString &Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
  void DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) override;

private:
  struct TFixup;
  struct TStaged;

  void PlanObject(TComponent *Target, const ObjectText::TNode &Node, const QString &Context);
  void PlanChild(TComponent *Parent, const ObjectText::TNode &Node, const QString &Context);
  void PlanProperty(QObject *Instance, const ObjectText::TProperty &Property, const QString &Context);
  void PlanValue(QObject *Instance, const TPropInfo &Info, const ObjectText::TValue &Value);
  // Context is copied: planning the items changes the property being read.
  void PlanCollection(QObject *Instance, const TPropInfo &Info, const ObjectText::TValue &Value, QString Context);
  bool PlanDefined(QObject *Instance, const QString &Name, const ObjectText::TValue &Value,
                   const std::function<void(TFiler &)> &Define);
  QVariant VariantOf(const ObjectText::TValue &Value) const;
  // Runs Step in the second pass while Target still exists.
  void Then(QObject *Target, std::function<void()> Step);
  size_t Stage(QObject *Object);
  void ResolveFixups();
  void CloseUpdates() noexcept;
  [[noreturn]] void ValueError(const ObjectText::TValue &Value, const QString &Why) const;
  // The property being planned names nothing Object has: skipped, or refused.
  void UnknownProperty(const QObject *Object) const;

  TUnknownProperties FUnknownProperties;
  TComponent *FRoot = nullptr;
  std::vector<std::function<void()>> FActions;
  std::vector<TFixup> FFixups;
  std::vector<TStaged> FStaged;
  QHash<QString, TComponent *> FNewChildren;
  std::vector<TCollection *> FOpenUpdates;
  // The property being planned.
  QString FPropName;
  int FPropLine = 0;
  // DefineProperties being asked for one name.
  QString FDefineName;
  const ObjectText::TValue *FDefineValue = nullptr;
  QObject *FDefineTarget = nullptr;
  bool FDefineHandled = false;
  std::vector<std::span<const ObjectText::TValue>> FCursor;
  std::vector<size_t> FCursorAt;
};

// Reads the first object of Text into Component (ObjectText::Parse, then ReadRoot).
void TextToComponent(QStringView Text, TComponent *Component);
