/*
 * Builds a table of published properties for each class from its Qt meta-object, then reads,
 * writes and converts property values through the entries. ClassInfoOf makes a table on the first
 * request for a class and keeps it; GetPropInfos, GetPropInfo and TPropInfoList hand out entries
 * of it. The setters all end in Write, which raises EConvertError when a value does not go in.
 * Names of integer constants and procedures for plain pointer types come from two registries under
 * the same lock as the tables. They are consulted at lookup, not while a table is built, so a
 * registration has to precede only the lookup that needs it.
 */
#include "platform/classes/TypInfo.h"

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/Exception.h"

#include <QHash>
#include <QMetaEnum>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Props runs from the ancestors' properties to the class's own. ByLowerName holds indexes, not
// pointers, because Props still grows while the table is built.
struct TClassInfo {
  std::vector<TPropInfo> Props;
  QHash<QString, int> ByLowerName;
};

// Guards the three maps below. It is not recursive and ClassInfoOf holds it while Classify runs,
// so Classify must not call MapOf, FindDefinedValues or GetPropInfos: the thread would wait for
// itself.
std::mutex GCacheLock;

std::map<const QMetaObject *, std::unique_ptr<TClassInfo>> &Cache() {
  static std::map<const QMetaObject *, std::unique_ptr<TClassInfo>> Map;
  return Map;
}

// The maps are function-local statics, so a registration made by another unit's static initialiser
// finds its map constructed. The spans do not own their entries: a registered array must outlive
// every lookup.
std::map<QString, std::span<const TIdentMapEntry>> &IdentMaps() {
  static std::map<QString, std::span<const TIdentMapEntry>> Maps;
  return Maps;
}

std::map<int, TDefineValuesProc> &DefinedValues() {
  static std::map<int, TDefineValuesProc> Map;
  return Map;
}

// The minimum is signed and the maximum unsigned, so that one pair of fields spans both 64-bit
// types: int16_t gives -32768 to 32767, uint64_t gives 0 to 18446744073709551615.
template <class T> void SetRange(TPropInfo &Info) {
  Info.MinValue = int64_t(std::numeric_limits<T>::min());
  Info.MaxValue = uint64_t(std::numeric_limits<T>::max());
}

// Sorts a property by its C++ type; the first test that matches decides, so their order matters. A
// type that no test recognises leaves Info.Kind at its initial value.
void Classify(TPropInfo &Info, const QMetaObject *Meta) {
  const QMetaProperty &P = Info.Prop;
  const QMetaType Type = P.metaType();
  // Qt searches class infos from Meta upwards, so a descendant's "type:" entry for a property wins
  // over its ancestor's. The name is needed before the Double case below, which tests it.
  const int Index = Meta->indexOfClassInfo(("type:" + QByteArray(P.name())).constData());
  if (Index >= 0)
    Info.TypeName = QString::fromUtf8(Meta->classInfo(Index).value());
  if (const QMetaEnum Enum = PropertyEnumerator(P); Enum.isValid()) {
    Info.Enum = Enum;
    Info.Kind = Enum.isFlag() ? TTypeKind::Set : TTypeKind::Enumeration;
    return;
  }
  if (Type.flags() & QMetaType::IsEnumeration) {
    // An enumeration without names: its values.
    Info.Kind = TTypeKind::Integer;
    Info.MinValue = Type.sizeOf() == 1 ? 0 : std::numeric_limits<int32_t>::min();
    Info.MaxValue = Type.sizeOf() == 1 ? 255 : std::numeric_limits<int32_t>::max();
    return;
  }
  switch (Type.id()) {
  // A Boolean has no QMetaEnum, so Info.Enum stays invalid; code that handles enumerations has to
  // test IsBoolean before using it.
  case QMetaType::Bool: Info.Kind = TTypeKind::Enumeration; return;
  case QMetaType::Int:
    Info.Kind = TTypeKind::Integer;
    SetRange<int32_t>(Info);
    return;
  case QMetaType::UInt:
    Info.Kind = TTypeKind::Integer;
    SetRange<uint32_t>(Info);
    return;
  case QMetaType::Short:
    Info.Kind = TTypeKind::Integer;
    SetRange<int16_t>(Info);
    return;
  case QMetaType::UShort:
    Info.Kind = TTypeKind::Integer;
    SetRange<uint16_t>(Info);
    return;
  case QMetaType::Char:
  case QMetaType::SChar:
    Info.Kind = TTypeKind::Integer;
    SetRange<int8_t>(Info);
    return;
  case QMetaType::UChar:
    Info.Kind = TTypeKind::Integer;
    SetRange<uint8_t>(Info);
    return;
  case QMetaType::Long:
  case QMetaType::LongLong:
    Info.Kind = TTypeKind::Int64;
    SetRange<int64_t>(Info);
    return;
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    Info.Kind = TTypeKind::Int64;
    SetRange<uint64_t>(Info);
    return;
  case QMetaType::QChar: Info.Kind = TTypeKind::Char; return;
  case QMetaType::Float:
    Info.Kind = TTypeKind::Float;
    Info.FloatType = TFloatType::Single;
    return;
  case QMetaType::Double:
    Info.Kind = TTypeKind::Float;
    Info.FloatType = Info.TypeName == QLatin1String("TDateTime") ? TFloatType::DateTime : TFloatType::Double;
    return;
  case QMetaType::QString: Info.Kind = TTypeKind::String; return;
  case QMetaType::QVariant: Info.Kind = TTypeKind::Variant; return;
  case QMetaType::QStringList:
    Info.Kind = TTypeKind::Class;
    Info.ClassKind = TClassKind::StringList;
    return;
  default: break;
  }
  // Currency is not a built-in Qt type: its id is given at run time and cannot be a case label,
  // hence the comparison after the switch.
  if (Type == QMetaType::fromType<Currency>()) {
    Info.Kind = TTypeKind::Float;
    Info.FloatType = TFloatType::Currency;
    return;
  }
  // Must stand before the IsPointer test, since a QObject pointer carries that flag too. The class
  // examined is the one the property declares, not that of the object it holds.
  if (Type.flags() & QMetaType::PointerToQObject) {
    const QMetaObject *Class = Type.metaObject();
    Info.ClassType = Class;
    // A pointer to a QObject class outside TPersistent keeps its ClassType but gets no Kind.
    // Returning here also keeps it from being taken for a DefinedValues pointer.
    if (!Class || !Class->inherits(&TPersistent::staticMetaObject))
      return;
    Info.Kind = TTypeKind::Class;
    if (Class->inherits(&TComponent::staticMetaObject))
      Info.ClassKind = TClassKind::Component;
    else if (Class->inherits(&TCollection::staticMetaObject))
      Info.ClassKind = TClassKind::Collection;
    else
      Info.ClassKind = TClassKind::Persistent;
    return;
  }
  if (Type.flags() & QMetaType::IsPointer) {
    Info.Kind = TTypeKind::Class;
    Info.ClassKind = TClassKind::DefinedValues;
  }
}

// The reference is used after the lock is released. That holds because a finished table is neither
// changed nor erased, so pointers to its entries stay valid too.
TClassInfo &ClassInfoOf(const QMetaObject *Meta) {
  std::lock_guard Lock(GCacheLock);
  auto &Slot = Cache()[Meta];
  if (!Slot) {
    Slot = std::make_unique<TClassInfo>();
    // Published are the properties declared below Qt's own classes: from TPersistent
    // down, and for a control from TCustomControl down (not QWidget's).
    const QMetaObject *QtBase = Meta;
    // Stops at the nearest class named with Q and a capital, such as QObject or QWidget. A program
    // class named that way would count as Qt's, and its properties would be left out.
    while (QtBase && !(QtBase->className()[0] == 'Q' && QChar::isUpper(char32_t(QtBase->className()[1]))))
      QtBase = QtBase->superClass();
    // propertyCount includes inherited properties, so it is the index of the first one declared
    // below QtBase. Directly under QObject that is 1, which skips objectName. For a Qt class
    // itself the loop has nothing to do.
    const int First = QtBase ? QtBase->propertyCount() : TPersistent::staticMetaObject.propertyOffset();
    for (int I = First; I < Meta->propertyCount(); ++I) {
      TPropInfo Info;
      Info.Prop = Meta->property(I);
      Info.Name = QString::fromLatin1(Info.Prop.name());
      Classify(Info, Meta);
      // A descendant that redeclares a property keeps its ancestor's place
      // in the order but its own accessors and stored rule.
      const QString Lower = Info.Name.toLower();
      if (const auto Known = Slot->ByLowerName.constFind(Lower); Known != Slot->ByLowerName.cend()) {
        Slot->Props[size_t(*Known)] = std::move(Info);
        continue;
      }
      // The index is taken before push_back, while the size still equals the position the new
      // entry will get.
      Slot->ByLowerName.insert(Lower, int(Slot->Props.size()));
      Slot->Props.push_back(std::move(Info));
    }
  }
  return *Slot;
}

[[noreturn]] void SetError(const QObject *Instance, const TPropInfo &Info, const QString &Why) {
  throw EConvertError(QStringLiteral("Cannot set property %1.%2: %3")
                          .arg(QString::fromLatin1(Instance->metaObject()->className()), Info.Name, Why));
}

// Writability is asked first only to give the clearer message; QMetaProperty::write reports both
// failures as false.
void Write(QObject *Instance, const TPropInfo &Info, const QVariant &Value) {
  if (!Info.Prop.isWritable())
    SetError(Instance, Info, QStringLiteral("the property is read-only"));
  if (!Info.Prop.write(Instance, Value))
    SetError(Instance, Info, QStringLiteral("the value is not of its type"));
}

// A value of exactly the property's type holding an ordinal: enumerations may be
// stored in one byte, sets in four.
QVariant OrdinalVariant(const TPropInfo &Info, int64_t Value) {
  const QMetaType Type = Info.Prop.metaType();
  QVariant Result(Type, nullptr);
  void *Data = Result.data();
  // The width must match the storage: four bytes written into a one-byte enumeration would run
  // past it. Only the bits count, so 200 is stored in one byte as -56, the same pattern.
  switch (Type.sizeOf()) {
  case 1: *static_cast<int8_t *>(Data) = int8_t(Value); break;
  case 2: *static_cast<int16_t *>(Data) = int16_t(Value); break;
  case 4: *static_cast<int32_t *>(Data) = int32_t(Value); break;
  default: *static_cast<int64_t *>(Data) = Value; break;
  }
  return Result;
}

// V & (V - 1) clears the lowest set bit: 8 & 7 is 0, so 8 passes; 12 & 11 is 8, so 12 fails. Zero
// needs its own test.
bool IsSingleBit(uint64_t V) { return V != 0 && (V & (V - 1)) == 0; }

} // namespace

const std::vector<TPropInfo> &GetPropInfos(const QMetaObject *Meta) { return ClassInfoOf(Meta).Props; }

// The name matches in any case. The result points into the kept table, and is null for a name the
// class does not publish.
const TPropInfo *GetPropInfo(const QMetaObject *Meta, QStringView Name) {
  TClassInfo &Info = ClassInfoOf(Meta);
  const auto It = Info.ByLowerName.constFind(Name.toString().toLower());
  return It == Info.ByLowerName.cend() ? nullptr : &Info.Props[size_t(*It)];
}

// A null object gives an empty list. The items are sorted by name, unlike GetPropInfos, which
// keeps declaration order.
TPropInfoList::TPropInfoList(const QObject *Object, TTypeKinds Kinds) {
  if (!Object)
    return;
  for (const TPropInfo &Info : GetPropInfos(Object->metaObject()))
    if (Kinds.Contains(Info.Kind))
      FItems.push_back(&Info);
  std::stable_sort(FItems.begin(), FItems.end(), [](const TPropInfo *A, const TPropInfo *B) {
    return A->Name.compare(B->Name, Qt::CaseInsensitive) < 0;
  });
}

const TPropInfo *TPropInfoList::Find(QStringView Name) const {
  for (const TPropInfo *Info : FItems)
    if (Name.compare(Info->Name, Qt::CaseInsensitive) == 0)
      return Info;
  return nullptr;
}

int64_t GetOrdProp(const QObject *Instance, const TPropInfo &Info) {
  const QVariant V = Info.Prop.read(Instance);
  if (Info.Kind == TTypeKind::Char)
    return V.value<QChar>().unicode();
  if (Info.Prop.metaType().id() == QMetaType::UInt)
    return int64_t(V.toUInt());
  return V.toLongLong();
}

// Info.MinValue and Info.MaxValue are not consulted here, and narrow types are filled by casts, so
// a caller with an unchecked number compares it first.
void SetOrdProp(QObject *Instance, const TPropInfo &Info, int64_t Value) {
  switch (Info.Kind) {
  case TTypeKind::Char: Write(Instance, Info, QVariant(QChar(char16_t(Value)))); return;
  case TTypeKind::Enumeration:
    if (Info.IsBoolean()) {
      Write(Instance, Info, QVariant(Value != 0));
      return;
    }
    [[fallthrough]];
  case TTypeKind::Set: Write(Instance, Info, OrdinalVariant(Info, Value)); return;
  default: {
    QVariant V = QVariant::fromValue(qlonglong(Value));
    if (!V.convert(Info.Prop.metaType()))
      SetError(Instance, Info, QStringLiteral("the value is not of its type"));
    Write(Instance, Info, V);
  }
  }
}

int64_t GetInt64Prop(const QObject *Instance, const TPropInfo &Info) { return Info.Prop.read(Instance).toLongLong(); }

void SetInt64Prop(QObject *Instance, const TPropInfo &Info, int64_t Value) { SetOrdProp(Instance, Info, Value); }

double GetFloatProp(const QObject *Instance, const TPropInfo &Info) {
  if (Info.FloatType == TFloatType::Currency)
    return GetCurrencyProp(Instance, Info).ToDouble();
  return Info.Prop.read(Instance).toDouble();
}

// The float and currency accessors hand over to each other when FloatType is the other's. Each
// tests it first, so a call crosses over at most once.
void SetFloatProp(QObject *Instance, const TPropInfo &Info, double Value) {
  switch (Info.FloatType) {
  case TFloatType::Currency: {
    Currency C;
    if (!Currency::TryFromDouble(Value, C))
      SetError(Instance, Info, QStringLiteral("%1 is out of the currency range").arg(Value));
    SetCurrencyProp(Instance, Info, C);
    return;
  }
  case TFloatType::Single: Write(Instance, Info, QVariant(float(Value))); return;
  default: Write(Instance, Info, QVariant(Value)); return;
  }
}

// A floating value that does not fit reads as a default Currency, whereas SetFloatProp raises an
// error for one.
Currency GetCurrencyProp(const QObject *Instance, const TPropInfo &Info) {
  if (Info.FloatType != TFloatType::Currency) {
    Currency C;
    return Currency::TryFromDouble(GetFloatProp(Instance, Info), C) ? C : Currency();
  }
  return Info.Prop.read(Instance).value<Currency>();
}

void SetCurrencyProp(QObject *Instance, const TPropInfo &Info, Currency Value) {
  if (Info.FloatType != TFloatType::Currency) {
    SetFloatProp(Instance, Info, Value.ToDouble());
    return;
  }
  Write(Instance, Info, QVariant::fromValue(Value));
}

QString GetStrProp(const QObject *Instance, const TPropInfo &Info) {
  if (Info.Kind == TTypeKind::Char)
    return QString(Info.Prop.read(Instance).value<QChar>());
  return Info.Prop.read(Instance).toString();
}

void SetStrProp(QObject *Instance, const TPropInfo &Info, const QString &Value) {
  if (Info.Kind == TTypeKind::Char) {
    // Size counts UTF-16 units, so an empty string is refused, and so is a character stored as a
    // surrogate pair.
    if (Value.size() != 1)
      SetError(Instance, Info, QStringLiteral("a character property takes one character"));
    Write(Instance, Info, QVariant(Value.front()));
    return;
  }
  Write(Instance, Info, QVariant(Value));
}

QVariant GetVariantProp(const QObject *Instance, const TPropInfo &Info) { return Info.Prop.read(Instance); }

void SetVariantProp(QObject *Instance, const TPropInfo &Info, const QVariant &Value) {
  // write() hands a QVariant property the QVariant itself.
  Write(Instance, Info, Value);
}

// Takes the pointer straight from the variant's storage. Info must therefore be an object
// property, not a string list, and QObject must be the first base of its class, as moc requires.
QObject *GetObjectProp(const QObject *Instance, const TPropInfo &Info) {
  const QVariant V = Info.Prop.read(Instance);
  return *static_cast<QObject *const *>(V.constData());
}

void SetObjectProp(QObject *Instance, const TPropInfo &Info, QObject *Value) {
  // Checks the object's actual class before anything is written. Null passes and clears the
  // reference.
  if (Value && Info.ClassType && !Info.ClassType->cast(Value))
    SetError(Instance, Info,
             QStringLiteral("a %1 is not a %2")
                 .arg(QString::fromLatin1(Value->metaObject()->className()),
                      QString::fromLatin1(Info.ClassType->className())));
  QVariant V(Info.Prop.metaType(), nullptr);
  *static_cast<QObject **>(V.data()) = Value;
  Write(Instance, Info, V);
}

QStringList GetStringsProp(const QObject *Instance, const TPropInfo &Info) {
  return Info.Prop.read(Instance).toStringList();
}

void SetStringsProp(QObject *Instance, const TPropInfo &Info, const QStringList &Value) {
  Write(Instance, Info, QVariant(Value));
}

// Only for properties whose ClassKind is DefinedValues: the variant's bytes are read as a pointer
// without a check.
void *GetDefinedValuesProp(const QObject *Instance, const TPropInfo &Info) {
  const QVariant V = Info.Prop.read(Instance);
  return *static_cast<void *const *>(V.constData());
}

QString GetEnumName(const TPropInfo &Info, int64_t Value) {
  if (Info.IsBoolean())
    return Value ? QStringLiteral("True") : QStringLiteral("False");
  const char *Key = Info.Enum.valueToKey(int(Value));
  // valueToKey takes an int, so 4294967297 would be cut to 1 and get that key's name. The round
  // trip catches this and the result is empty.
  return Key && int64_t(int(Value)) == Value ? QString::fromLatin1(Key) : QString();
}

bool GetEnumValue(const TPropInfo &Info, QStringView Name, int64_t &Value) {
  if (Info.IsBoolean()) {
    if (Name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
      return Value = 0, true;
    if (Name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
      return Value = 1, true;
    return false;
  }
  const QMetaEnum E = Info.Enum;
  for (int I = 0; I < E.keyCount(); ++I)
    if (Name.compare(QLatin1String(E.key(I)), Qt::CaseInsensitive) == 0)
      return Value = E.value(I), true;
  return false;
}

// Names come out in bit order, not key order. False means some bit has no name, though Names still
// holds the rest: with keys for 1 and 4, the value 7 gives two names, Named is 5, and the result
// is false.
bool SetToNames(const TPropInfo &Info, uint64_t Value, QStringList &Names) {
  const QMetaEnum E = Info.Enum;
  uint64_t Named = 0;
  Names.clear();
  for (int Bit = 0; Bit < 64; ++Bit) {
    const uint64_t Mask = uint64_t(1) << Bit;
    if (!(Value & Mask))
      continue;
    for (int I = 0; I < E.keyCount(); ++I)
      if (uint64_t(uint32_t(E.value(I))) == Mask) {
        Names.append(QString::fromLatin1(E.key(I)));
        Named |= Mask;
        break;
      }
  }
  return Named == Value;
}

// Keys that are zero or combine several bits are refused as elements, even when the name matches.
// Bit is left alone on failure.
bool SetElementBit(const TPropInfo &Info, QStringView Name, uint64_t &Bit) {
  const QMetaEnum E = Info.Enum;
  for (int I = 0; I < E.keyCount(); ++I) {
    const uint64_t V = uint32_t(E.value(I));
    if (IsSingleBit(V) && Name.compare(QLatin1String(E.key(I)), Qt::CaseInsensitive) == 0)
      return Bit = V, true;
  }
  return false;
}

QString GetEnumProp(const QObject *Instance, const TPropInfo &Info) {
  return GetEnumName(Info, GetOrdProp(Instance, Info));
}

// An unknown name returns false and leaves the property untouched; a failed write still raises.
bool SetEnumProp(QObject *Instance, const TPropInfo &Info, QStringView Name) {
  int64_t Value = 0;
  if (!GetEnumValue(Info, Name.trimmed(), Value))
    return false;
  SetOrdProp(Instance, Info, Value);
  return true;
}

// Bits without a name do not appear in the text, and an empty set gives "[]".
QString GetSetProp(const QObject *Instance, const TPropInfo &Info) {
  QStringList Names;
  SetToNames(Info, uint64_t(GetOrdProp(Instance, Info)), Names);
  return QLatin1Char('[') + Names.join(QLatin1Char(',')) + QLatin1Char(']');
}

void SetSetProp(QObject *Instance, const TPropInfo &Info, QStringView Text) {
  uint64_t Value = 0;
  qsizetype Start = -1;
  // Runs one step past the end so that the last name is closed too; the size test comes first and
  // keeps Text[I] in bounds. In "[akLeft, akTop]" Start becomes 1, the comma at 7 cuts out six
  // characters, and the space at 8 finds no name open.
  for (qsizetype I = 0; I <= Text.size(); ++I) {
    const bool Separator = I == Text.size() || Text[I] == u' ' || Text[I] == u',' || Text[I] == u'[' ||
                           Text[I] == u']' || Text[I] == u'\t';
    if (!Separator) {
      if (Start < 0)
        Start = I;
      continue;
    }
    if (Start >= 0) {
      uint64_t Bit = 0;
      // A name that is no element is passed over without an error. The value starts from zero, so
      // the text replaces the whole set.
      if (SetElementBit(Info, Text.mid(Start, I - Start), Bit) && Bit <= 0x80000000u)
        Value |= Bit;
      Start = -1;
    }
  }
  SetOrdProp(Instance, Info, int64_t(Value));
}

// TypeName is matched exactly with the name a class gives in its "type:" class info. Registering
// it again replaces the earlier map.
void RegisterIntegerConsts(const char *TypeName, std::span<const TIdentMapEntry> Map) {
  std::lock_guard Lock(GCacheLock);
  IdentMaps()[QString::fromLatin1(TypeName)] = Map;
}

namespace {
std::span<const TIdentMapEntry> MapOf(const TPropInfo &Info) {
  if (Info.TypeName.isEmpty())
    return {};
  // Only the span is copied under the lock; callers walk the entries after its release, so a
  // registered array must not change.
  std::lock_guard Lock(GCacheLock);
  const auto It = IdentMaps().find(Info.TypeName);
  return It == IdentMaps().end() ? std::span<const TIdentMapEntry>() : It->second;
}
} // namespace

// The first entry with the value wins, so where two names share a value their order in the array
// decides which is returned.
bool IntToIdent(const TPropInfo &Info, int Value, QString &Ident) {
  for (const TIdentMapEntry &E : MapOf(Info))
    if (E.Value == Value)
      return Ident = QString::fromLatin1(E.Name), true;
  return false;
}

bool IdentToInt(const TPropInfo &Info, QStringView Ident, int &Value) {
  for (const TIdentMapEntry &E : MapOf(Info))
    if (Ident.compare(QLatin1String(E.Name), Qt::CaseInsensitive) == 0)
      return Value = E.Value, true;
  return false;
}

void RegisterDefinedValues(QMetaType PointerType, TDefineValuesProc Define) {
  std::lock_guard Lock(GCacheLock);
  DefinedValues()[PointerType.id()] = std::move(Define);
}

const TDefineValuesProc *FindDefinedValues(const TPropInfo &Info) {
  if (Info.ClassKind != TClassKind::DefinedValues)
    return nullptr;
  // The returned pointer outlives the lock. Registering other types does not move a std::map
  // element, but registering the same type again assigns to the very procedure a caller may be
  // using.
  std::lock_guard Lock(GCacheLock);
  const auto It = DefinedValues().find(Info.Prop.metaType().id());
  return It == DefinedValues().end() ? nullptr : &It->second;
}
