/*
 * Decides whether an object has to store a property, by comparing its live value with a default
 * declared as text in the class info. IsStoredProperty asks the stored specifier first, then finds
 * the default text, converts it and compares, or tests for the type's implicit default when no
 * text is declared. Enumerations, sets and integers are compared as 64-bit integers, whatever
 * their C++ type. A default text that does not convert raises EConvertError.
 */
#include "platform/classes/PublishedProperty.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"


namespace {

std::optional<QString> ClassInfo(const QMetaObject *Meta, const char *Prefix, const char *PropName) {
  const QByteArray Key = QByteArray(Prefix) + PropName;
  // The search starts at the most derived class and goes on to its ancestors, so an entry
  // redeclared in a descendant wins.
  const int Index = Meta->indexOfClassInfo(Key.constData());
  if (Index < 0)
    return std::nullopt;
  return QString::fromUtf8(Meta->classInfo(Index).value());
}

[[noreturn]] void BadDefault(const QMetaProperty &Prop, const QString &Text) {
  throw EConvertError(QStringLiteral("Default \"%1\" of property %2.%3 is not a value of its type")
                          .arg(Text, QString::fromLatin1(Prop.enclosingMetaObject()->className()),
                               QString::fromLatin1(Prop.name())));
}

bool IsInteger(int TypeId) {
  switch (TypeId) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
  case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
  case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    return true;
  default:
    return false;
  }
}

bool IsFloat(int TypeId) { return TypeId == QMetaType::Double || TypeId == QMetaType::Float; }

// Enumerations and sets compare by their integer value.
bool IsOrdinal(const QMetaProperty &Prop) {
  return PropertyEnumerator(Prop).isValid() || IsInteger(Prop.metaType().id());
}

bool HasImplicitDefault(const QMetaProperty &Prop, const QVariant &Value) {
  const int TypeId = Prop.metaType().id();
  if (PropertyEnumerator(Prop).isValid())
    return false;
  if (TypeId == QMetaType::QString)
    return Value.toString().isEmpty();
  if (IsFloat(TypeId))
    return Value.toDouble() == 0;
  if (TypeId == QMetaType::LongLong || TypeId == QMetaType::ULongLong)
    return Value.toLongLong() == 0;
  if (TypeId == QMetaType::QVariant)
    return !Value.isValid(); // Null is a value
  if (Prop.metaType().flags() & QMetaType::PointerToQObject)
    return Value.value<QObject *>() == nullptr;
  if (Prop.metaType() == QMetaType::fromType<Currency>())
    return Value.value<Currency>().Scaled == 0;
  return false;
}

} // namespace

std::optional<QString> PropertyDefault(const QMetaObject *Meta, const char *PropName) {
  return ClassInfo(Meta, "default:", PropName);
}

QMetaEnum PropertyEnumerator(const QMetaProperty &Prop) {
  if (Prop.isEnumType())
    return Prop.enumerator();
  // When the property does not present itself as an enumeration, its type may still be one: the
  // enumerator is then looked up by name in the meta object the type belongs to.
  const QMetaType Type = Prop.metaType();
  const QMetaObject *Scope = Type.metaObject();
  if (!(Type.flags() & QMetaType::IsEnumeration) || !Scope)
    return QMetaEnum();
  QByteArray Name = Type.name();
  // QFlags<A::B> has 12 characters: mid(7, 4) gives A::B, and the cut after the last colon gives
  // B. Without a colon lastIndexOf gives -1 and the whole name stays.
  if (Name.startsWith("QFlags<"))
    Name = Name.mid(7, Name.size() - 8);
  Name = Name.mid(Name.lastIndexOf(':') + 1);
  for (int I = 0; I < Scope->enumeratorCount(); ++I) {
    const QMetaEnum E = Scope->enumerator(I);
    // For a set, name() is the flag type and enumName() the enumeration behind it; the text cut
    // out of QFlags is the latter.
    if (Name == E.name() || Name == E.enumName())
      return E;
  }
  return QMetaEnum();
}

QVariant PropertyDefaultValue(const QMetaProperty &Prop, const QString &Text) {
  bool Ok = false;
  if (const QMetaEnum Enum = PropertyEnumerator(Prop); Enum.isValid()) {
    const QByteArray Keys = Text.toLatin1();
    // A number is taken as the value itself, with no check that a key has it.
    int Value = Text.toInt(&Ok);
    if (Ok)
      return QVariant(qlonglong(Value));
    // toInt has failed on the empty text and cleared Ok, so the empty set has to set it again.
    if (Enum.isFlag())
      Value = Text.isEmpty() ? (Ok = true, 0) : Enum.keysToValue(Keys.constData(), &Ok);
    else
      Value = Enum.keyToValue(Keys.constData(), &Ok);
    if (!Ok)
      BadDefault(Prop, Text);
    return QVariant(qlonglong(Value));
  }
  const int TypeId = Prop.metaType().id();
  if (TypeId == QMetaType::Bool) {
    if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return QVariant(true);
    if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return QVariant(false);
    BadDefault(Prop, Text);
  }
  if (IsInteger(TypeId)) {
    const qlonglong Value = Text.toLongLong(&Ok);
    if (!Ok)
      BadDefault(Prop, Text);
    return QVariant(Value);
  }
  if (IsFloat(TypeId)) {
    const double Value = Text.toDouble(&Ok);
    if (!Ok)
      BadDefault(Prop, Text);
    return QVariant(Value);
  }
  if (TypeId == QMetaType::QString)
    return QVariant(Text);
  if (Prop.metaType() == QMetaType::fromType<Currency>()) {
    Currency Value;
    if (!TryStrToCurr(Text, Value, TFormatSettings::English()))
      BadDefault(Prop, Text);
    return QVariant::fromValue(Value);
  }
  QVariant Value(Text);
  // Other types rely on QVariant's conversion from a string; a type without one ends in
  // BadDefault.
  if (!Value.convert(Prop.metaType()))
    BadDefault(Prop, Text);
  return Value;
}

bool IsStoredSpecifier(const QObject *Instance, const QMetaProperty &Prop) {
  if (!Prop.isStored())
    return false;
  const auto Method = ClassInfo(Instance->metaObject(), "stored:", Prop.name());
  if (!Method)
    return true;
  bool Stored = true;
  // A direct connection runs the method at once, so Stored is filled in when invokeMethod returns.
  const bool Invoked = QMetaObject::invokeMethod(const_cast<QObject *>(Instance), Method->toLatin1().constData(),
                                                 Qt::DirectConnection, Q_RETURN_ARG(bool, Stored));
  Q_ASSERT_X(Invoked, "IsStoredSpecifier", "the stored: method must be a Q_INVOKABLE bool()");
  // If the call fails where asserts are off, the property counts as stored, subject to its
  // default.
  return !Invoked || Stored;
}

bool IsStoredProperty(const QObject *Instance, const QMetaProperty &Prop) {
  // Asked before the read, so the getter of an excluded property is not called.
  if (!IsStoredSpecifier(Instance, Prop))
    return false;
  const QMetaObject *Meta = Instance->metaObject();
  const QVariant Value = Prop.read(Instance);
  const auto DefaultText = PropertyDefault(Meta, Prop.name());
  if (!DefaultText)
    return !HasImplicitDefault(Prop, Value);
  const QVariant Default = PropertyDefaultValue(Prop, *DefaultText);
  // The property may hold an int and the default a qlonglong; brought to one type, an int 20
  // equals the declared "20".
  if (IsOrdinal(Prop))
    return Value.toLongLong() != Default.toLongLong();
  if (IsFloat(Prop.metaType().id()))
    return Value.toDouble() != Default.toDouble();
  return Value != Default;
}

bool IsStoredProperty(const QObject *Instance, const char *PropName) {
  const QMetaObject *Meta = Instance->metaObject();
  const int Index = Meta->indexOfProperty(PropName);
  if (Index < 0)
    throw EConvertError(QStringLiteral("%1 has no property %2")
                            .arg(QString::fromLatin1(Meta->className()), QString::fromLatin1(PropName)));
  return IsStoredProperty(Instance, Meta->property(Index));
}
