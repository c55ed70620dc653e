#pragma once
// The classes an object-text reader may create by name, and the program-wide
// lookup of top-level containers (forms, data modules) by name that resolves
// component references across containers ("DataModule1.Query1").
//
// A registered class descends from TComponent and has a Q_INVOKABLE
// constructor taking the owner (TComponent *AOwner).

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class TComponent;

void RegisterClass(const QMetaObject &Class);
void RegisterClasses(std::initializer_list<const QMetaObject *> Classes);
// The registered class of that name (ASCII case ignored); nil when none.
const QMetaObject *FindClass(const QString &ClassName);
// A new component of a registered class, owned by AOwner (may be nil).
// EClassNotFound when the class cannot be made.
TComponent *CreateComponent(const QMetaObject &Class, TComponent *AOwner);

// Finds a top-level form or data module by name (ASCII case ignored); the
// user-interface services install it. Nil (the default) finds nothing.
using TFindGlobalComponent = std::function<QObject *(const QString &Name)>;
void SetFindGlobalComponent(TFindGlobalComponent Finder);
QObject *FindGlobalComponent(const QString &Name);

// The component named Name that Container owns: a component's owned
// component, or a direct child component of any other object (a form).
TComponent *FindOwnedComponent(const QObject *Container, const QString &Name);
