#pragma once
// Published properties: which of them an object stores in its object text.
//
// Published properties are the Q_PROPERTYs declared below Qt's own classes: from
// TPersistent down (QObject's objectName is not one), and for a control from
// TCustomControl down (QWidget's are not); enumerations are Q_ENUMs and sets Q_FLAGs (element values
// are bits) so
// their value names are the program's names. Two class-info entries, inherited and
// overridable by redeclaring them in a descendant, complete a declaration:
//
//   Q_CLASSINFO("default:Visible", "true")       the declared default, as text:
//       an enum key ("poPortrait") or value ("0"), set keys joined by "|" ("fkTop|fkLeft"; "" is
//       the empty set), "true"/"false", a decimal number ("20", "0.5"), or a string.
//   Q_CLASSINFO("stored:MinValue", "IsMinValueStored")
//       a Q_INVOKABLE bool method of the class deciding at run time.
//
// STORED false on the Q_PROPERTY excludes a property for good. Set properties need
// READ/WRITE accessors: moc cannot read or write a Q_FLAG type through MEMBER.
//
// A property is stored unless: STORED is false; its "stored:" method answers
// false; its value equals the declared default; or, without a declared default,
// it holds the implicit default of its type: an empty string, a floating or
// currency 0, a 64-bit integer 0, a nil object or an empty variant (Null is a value). Other integers,
// enums, sets and Booleans without a declared default are always stored.

#include <QMetaEnum>
#include <QMetaObject>
#include <QMetaProperty>
#include <QString>
#include <QVariant>
#include <optional>

// The enumeration (or set) of a property: its enumerator, also when the
// Q_PROPERTY names a Q_ENUM_NS type without its namespace; invalid for others.
QMetaEnum PropertyEnumerator(const QMetaProperty &Prop);

// The declared default text of PropName in Meta or its ancestors; none when not declared.
std::optional<QString> PropertyDefault(const QMetaObject *Meta, const char *PropName);

// The declared default text converted to the property's value; EConvertError when the
// text is not a value of the property's type (a mistake in the declaration).
QVariant PropertyDefaultValue(const QMetaProperty &Prop, const QString &Text);

bool IsStoredProperty(const QObject *Instance, const QMetaProperty &Prop);
// The stored specifier alone (STORED and the "stored:" method), whatever the value.
bool IsStoredSpecifier(const QObject *Instance, const QMetaProperty &Prop);
// EConvertError when Instance has no property PropName.
bool IsStoredProperty(const QObject *Instance, const char *PropName);
