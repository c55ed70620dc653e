/*
 * Builds the object-text tree of a component by walking its property lists and recursing into
 * nested objects, collections and children. WriteRoot fixes the root that references and error
 * messages are resolved against, WriteComponent makes one node per component, and
 * WriteObjectProperties fills a property vector through WriteProperty. Defined values arrive by
 * callback: a TDefineScope says which vector and name prefix apply, the object calls
 * DefineProperty, and that opens FCapture so that the Write calls made by WriteData have a place
 * to land. Outside a scope a definition is ignored, and outside a capture a written value raises
 * EFilerError. Depth is passed down by hand, and CheckDepth ends a runaway nesting with an
 * exception.
 */
#include "platform/classes/Writer.h"

#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>

using namespace ObjectText;

TWriter::~TWriter() = default;

// Where the values an object defines go while its DefineProperties runs.
class TWriter::TDefineScope {
public:
  // Saves the current target and prefix so that the destructor can put them back, also when
  // DefineProperties throws. Out is kept by address and must outlive the scope.
  TDefineScope(TWriter &W, std::vector<TProperty> &Out, const QString &Prefix)
      : FW(W), FSavedOut(W.FDefineOut), FSavedPrefix(W.FDefinePrefix) {
    W.FDefineOut = &Out;
    W.FDefinePrefix = Prefix;
  }
  ~TDefineScope() {
    FW.FDefineOut = FSavedOut;
    FW.FDefinePrefix = FSavedPrefix;
  }

private:
  TWriter &FW;
  std::vector<TProperty> *FSavedOut;
  QString FSavedPrefix;
};

TNode TWriter::WriteRoot(TComponent *Root, bool IgnoreChildren) {
  Q_ASSERT(Root);
  FRoot = Root;
  // Clears csWriting on every way out, since a refused value leaves WriteRoot by exception.
  struct TWriting {
    TComponent *C;
    ~TWriting() { C->FComponentState &= ~TComponentState(csWriting); }
  } Writing{Root};
  Root->FComponentState |= csWriting;
  return WriteComponent(Root, IgnoreChildren, 0);
}

TNode TWriter::WriteComponent(TComponent *Component, bool IgnoreChildren, int Depth) {
  CheckDepth(Depth, Component->Name());
  TNode Node;
  // Class name, object name and properties come from the published object, which need not be the
  // component itself; the children are still asked of the component.
  const QObject *Published = Component->PublishedObject();
  Node.ClassName = QString::fromLatin1(Published->metaObject()->className());
  Node.Name = Published->objectName();
  WriteObjectProperties(Published, QString(), Node.Properties, Depth);
  // Each level passes FRoot, not its own component, so GetChildren gets the same root all the way
  // down.
  if (!IgnoreChildren)
    Component->GetChildren([&](TComponent *Child) { Node.Children.push_back(WriteComponent(Child, false, Depth + 1)); },
                           FRoot);
  return Node;
}

void TWriter::WriteObjectProperties(const QObject *Instance, const QString &Prefix, std::vector<TProperty> &Out,
                                    int Depth) {
  const std::vector<TPropInfo> &Props = GetPropInfos(Instance->metaObject());
  Out.reserve(Out.size() + Props.size());
  for (const TPropInfo &Info : Props) {
    // What a reader could not set back is not written; objects are filled in place.
    const bool InPlace = Info.ClassKind == TClassKind::Persistent || Info.ClassKind == TClassKind::Collection ||
                         Info.ClassKind == TClassKind::DefinedValues;
    // A read-only property still counts when its object is filled in place: a nested persistent
    // object without a setter is written, a read-only integer or component reference is not.
    if (Info.Kind != TTypeKind::Unknown && (Info.Writable() || InPlace) && IsStoredProperty(Instance, Info.Prop))
      WriteProperty(Instance, Info, Prefix, Out, Depth);
  }
  // Defined values follow the published ones into the same vector and under the same prefix. The
  // const_cast is needed because DefineProperties is not const; an instance that is no TPersistent
  // has only its published properties.
  if (auto *Persistent = qobject_cast<TPersistent *>(const_cast<QObject *>(Instance))) {
    TDefineScope Scope(*this, Out, Prefix);
    Persistent->DefineProperties(*this);
  }
}

void TWriter::WriteProperty(const QObject *Instance, const TPropInfo &Info, const QString &Prefix,
                            std::vector<TProperty> &Out, int Depth) {
  const QString Path = Prefix + Info.Name;
  auto Add = [&](TValue Value) { Out.push_back({Path, std::move(Value), 0}); };
  switch (Info.Kind) {
  case TTypeKind::Integer: {
    const int64_t Value = GetOrdProp(Instance, Info);
    QString Ident;
    // The map is searched by int, so a uint of 4294967295 is looked up as -1. Without a name the
    // full 64-bit value is written as a number.
    if (!Info.TypeName.isEmpty() && IntToIdent(Info, int(Value), Ident))
      Add(TValue::IdentOf(Ident));
    else
      Add(TValue::Integer(Value));
    return;
  }
  case TTypeKind::Int64: Add(TValue::Integer(GetInt64Prop(Instance, Info))); return;
  case TTypeKind::Char: Add(TValue::StringOf(GetStrProp(Instance, Info))); return;
  case TTypeKind::Enumeration: {
    const int64_t Value = GetOrdProp(Instance, Info);
    if (Info.IsBoolean()) {
      Add(TValue::Of(Value ? TValueKind::True : TValueKind::False));
      return;
    }
    const QString Name = GetEnumName(Info, Value);
    if (Name.isEmpty())
      Error(Path, QStringLiteral("%1 names no value of its enumeration").arg(Value));
    Add(TValue::IdentOf(Name));
    return;
  }
  case TTypeKind::Float:
    switch (Info.FloatType) {
    case TFloatType::Single: Add(TValue::FloatOf(TValueKind::Single, GetFloatProp(Instance, Info))); return;
    // Passes the scaled integer on, so the amount never goes through a double.
    case TFloatType::Currency: Add(TValue::CurrencyScaled(GetCurrencyProp(Instance, Info).Scaled)); return;
    case TFloatType::DateTime: Add(TValue::FloatOf(TValueKind::Date, GetFloatProp(Instance, Info))); return;
    default: Add(TValue::FloatOf(TValueKind::Extended, GetFloatProp(Instance, Info))); return;
    }
  case TTypeKind::String: Add(TValue::StringOf(GetStrProp(Instance, Info))); return;
  case TTypeKind::Set: {
    QStringList Names;
    // Keeps the low 32 bits. A flag in bit 31 read as a negative int widens to 0xFFFFFFFF80000000;
    // without the mask, the upper bits would count as elements without a name and the set would be
    // refused.
    const uint64_t Bits = uint64_t(GetOrdProp(Instance, Info)) & 0xFFFFFFFFu;
    if (!SetToNames(Info, Bits, Names))
      Error(Path, QStringLiteral("the set holds an element without a name"));
    TValue Value = TValue::Of(TValueKind::Set);
    for (QString &Name : Names)
      Value.List.push_back(TValue::IdentOf(std::move(Name)));
    Add(std::move(Value));
    return;
  }
  case TTypeKind::Variant: Add(VariantValue(GetVariantProp(Instance, Info), Path, Depth)); return;
  // Class properties are told apart by ClassKind in the second switch.
  case TTypeKind::Class: break;
  case TTypeKind::Unknown: return;
  }
  switch (Info.ClassKind) {
  case TClassKind::StringList: {
    const QStringList Lines = GetStringsProp(Instance, Info);
    if (Lines.isEmpty())
      return;
    TValue Value = TValue::Of(TValueKind::List);
    Value.List.reserve(size_t(Lines.size()));
    for (const QString &Line : Lines)
      Value.List.push_back(TValue::StringOf(Line));
    Out.push_back({Path + QLatin1String(".Strings"), std::move(Value), 0});
    return;
  }
  // A nil pointer and an object that cannot be named both give an empty text, and the property is
  // left out.
  case TClassKind::Component: {
    const QString Ref = ReferenceText(GetObjectProp(Instance, Info));
    if (!Ref.isEmpty())
      Add(TValue::IdentOf(Ref));
    return;
  }
  case TClassKind::Collection: {
    const QObject *Collection = GetObjectProp(Instance, Info);
    if (Collection) {
      // A collection takes two levels: for an owner at depth 0 it is checked at 1 and its items'
      // properties are written at 2, so a collection inside an item is checked at 3.
      CheckDepth(Depth + 1, Path);
      Add(CollectionValue(Collection, Depth + 1));
    }
    return;
  }
  // Nested properties go flat into the owner's vector, with the path as prefix. The depth check
  // also stops objects that lead back to themselves.
  case TClassKind::Persistent: {
    const QObject *Nested = GetObjectProp(Instance, Info);
    if (Nested) {
      CheckDepth(Depth + 1, Path);
      WriteObjectProperties(Nested, Path + QLatin1Char('.'), Out, Depth + 1);
    }
    return;
  }
  case TClassKind::DefinedValues: {
    const TDefineValuesProc *Define = FindDefinedValues(Info);
    void *Object = GetDefinedValuesProp(Instance, Info);
    if (!Define || !Object)
      return;
    TDefineScope Scope(*this, Out, Path + QLatin1Char('.'));
    (*Define)(Object, *this);
    return;
  }
  case TClassKind::None: return;
  }
}

// The cast is unchecked: call this only for a property whose ClassKind is Collection. Items start
// with an empty prefix, so their names are relative to the item.
TValue TWriter::CollectionValue(const QObject *Object, int Depth) {
  const auto *Collection = static_cast<const TCollection *>(Object);
  TValue Value = TValue::Of(TValueKind::Collection);
  Value.Items.resize(size_t(Collection->Count()));
  for (int I = 0; I < Collection->Count(); ++I)
    WriteObjectProperties(Collection->Items(I), QString(), Value.Items[size_t(I)].Properties, Depth + 1);
  return Value;
}

TValue TWriter::VariantValue(const QVariant &V, const QString &Path, int Depth) {
  if (!V.isValid())
    return TValue::Of(TValueKind::Nil);
  switch (V.typeId()) {
  case QMetaType::Nullptr: return TValue::Of(TValueKind::Null);
  case QMetaType::Bool: return TValue::Of(V.toBool() ? TValueKind::True : TValueKind::False);
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::Long:
  case QMetaType::LongLong: return TValue::Integer(V.toLongLong());
  case QMetaType::Float: return TValue::FloatOf(TValueKind::Single, V.toFloat());
  case QMetaType::Double: return TValue::FloatOf(TValueKind::Extended, V.toDouble());
  case QMetaType::QString: return TValue::StringOf(V.toString());
  case QMetaType::QVariantList:
  case QMetaType::QStringList: {
    // Elements keep the list's path, so an error deep inside still names the property.
    CheckDepth(Depth + 1, Path);
    TValue List = TValue::Of(TValueKind::List);
    for (const QVariant &Item : V.toList())
      List.List.push_back(VariantValue(Item, Path, Depth + 1));
    return List;
  }
  default: break;
  }
  // Compared outside the switch because the type id of a non-built-in type is assigned at run time
  // and cannot be a case label.
  if (V.metaType() == QMetaType::fromType<Currency>())
    return TValue::CurrencyScaled(V.value<Currency>().Scaled);
  // Remaining types are tried through Variant. A failed conversion is swallowed here and, like a
  // type not handled below, ends in the Error call, which stands after the try block so that its
  // own exception gets out.
  try {
    const Variant Value = VariantFromQVariant(V);
    switch (VarType(Value)) {
    case varDate: return TValue::FloatOf(TValueKind::Date, Value.AsDateTime());
    case varString: return TValue::StringOf(Value.AsString());
    case varDouble: return TValue::FloatOf(TValueKind::Extended, Value.AsDouble());
    case varInt64: return TValue::Integer(Value.AsInt64());
    default: break;
    }
  } catch (const Exception &) {
  }
  Error(Path, QStringLiteral("a variant of type %1 has no text form").arg(QString::fromLatin1(V.typeName())));
}

QString TWriter::ReferenceText(const QObject *Object) const {
  const auto *C = qobject_cast<const TComponent *>(Object);
  if (!C)
    return QString();
  // Tested before the name, so a root without a name can still be referred to.
  if (C == FRoot)
    return QStringLiteral("Owner");
  if (C->Name().isEmpty())
    return QString();
  if (C->Owner() == FRoot)
    return C->Name();
  // A component of another owner: Button1 owned by Form2 gives "Form2.Button1". Only one owner
  // level is named.
  if (C->Owner() && !C->Owner()->Name().isEmpty())
    return C->Owner()->Name() + QLatin1Char('.') + C->Name();
  return QString();
}

void TWriter::CheckDepth(int Depth, const QString &Path) const {
  // Depth equal to the limit is still allowed.
  if (Depth > MaxObjectTextDepth)
    Error(Path, QStringLiteral("objects nested deeper than %1 levels").arg(MaxObjectTextDepth));
}

void TWriter::Error(const QString &Path, const QString &Why) const {
  const QString Root = FRoot ? FRoot->Name() : QString();
  // The three texts are filled in by one arg call, so a "%1" inside a path or reason is not taken
  // for a placeholder.
  throw EFilerError(QStringLiteral("Cannot write property %1%2: %3")
                        .arg(Root.isEmpty() ? QString() : Root + QLatin1Char('.'), Path, Why));
}

// --- Defined values --------------------------------------------------------------

void TWriter::Put(TValue Value) {
  // The last entry of FCapture is the innermost open list, or the property's own value when no
  // list is open.
  if (FCapture.empty())
    throw EFilerError(QStringLiteral("A value was written outside a defined property"));
  FCapture.back()->push_back(std::move(Value));
}

void TWriter::WriteInteger(int64_t Value) { Put(TValue::Integer(Value)); }
void TWriter::WriteBoolean(bool Value) { Put(TValue::Of(Value ? TValueKind::True : TValueKind::False)); }
void TWriter::WriteString(const QString &Value) { Put(TValue::StringOf(Value)); }
void TWriter::WriteIdent(const QString &Value) { Put(TValue::IdentOf(Value)); }
void TWriter::WriteFloat(double Value) { Put(TValue::FloatOf(TValueKind::Extended, Value)); }
void TWriter::WriteSingle(float Value) { Put(TValue::FloatOf(TValueKind::Single, Value)); }
void TWriter::WriteCurrency(Currency Value) { Put(TValue::CurrencyScaled(Value.Scaled)); }
void TWriter::WriteDate(TDateTime Value) { Put(TValue::FloatOf(TValueKind::Date, Value)); }

void TWriter::WriteListBegin() {
  Put(TValue::Of(TValueKind::List));
  // The first entry is the property itself, so the size here is the number of this list: exactly
  // MaxObjectTextDepth nested lists can be opened.
  if (FCapture.size() > size_t(MaxObjectTextDepth))
    throw EFilerError(QStringLiteral("Lists nested deeper than %1 levels").arg(MaxObjectTextDepth));
  // The pointer into the outer vector stays good because values go to the inner list until
  // WriteListEnd, so the outer one cannot grow and move its elements meanwhile.
  FCapture.push_back(&FCapture.back()->back().List);
}

void TWriter::WriteListEnd() {
  // The first entry belongs to DefineProperty and must not be popped here.
  if (FCapture.size() < 2)
    throw EFilerError(QStringLiteral("WriteListEnd without WriteListBegin"));
  FCapture.pop_back();
}

// Captures one property at a time: FCapture is cleared on entry and exit, so WriteData must not
// define another property.
void TWriter::DefineProperty(const QString &Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (!HasData || !FDefineOut)
    return;
  const QString Path = FDefinePrefix + Name;
  std::vector<TValue> Values;
  FCapture.clear();
  FCapture.push_back(&Values);
  // FCapture points at the local Values, so it is emptied on every exit. End is declared after
  // Values and therefore runs before that vector is destroyed.
  struct TEnd {
    std::vector<std::vector<TValue> *> &Capture;
    ~TEnd() { Capture.clear(); }
  } End{FCapture};
  WriteData(*this);
  if (FCapture.size() != 1)
    Error(Path, QStringLiteral("a list was left open"));
  // Two WriteInteger calls in a row are refused; several values have to be wrapped in
  // WriteListBegin and WriteListEnd. The property is added only after both checks, so a refused
  // one leaves no entry.
  if (Values.size() != 1)
    Error(Path, QStringLiteral("%1 values were written where one belongs").arg(Values.size()));
  FDefineOut->push_back({Path, std::move(Values.front()), 0});
}

// WriteData fills a stream instead of calling the Write methods, so no capture is opened. HasData
// alone decides: a stream left empty still adds the property.
void TWriter::DefineBinaryProperty(const QString &Name, TStreamProc, TStreamProc WriteData, bool HasData) {
  if (!HasData || !FDefineOut)
    return;
  TMemoryStream Stream;
  WriteData(Stream);
  TValue Value = TValue::Of(TValueKind::Binary);
  Value.Bytes = Stream.ToBytes();
  FDefineOut->push_back({FDefinePrefix + Name, std::move(Value), 0});
}

QString ComponentToText(TComponent *Component, bool IgnoreChildren) {
  return ToText(TWriter().WriteRoot(Component, IgnoreChildren));
}
