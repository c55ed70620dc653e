/*
 * Maps lower-cased class names to Qt meta objects, creates components from them, and holds the one
 * replaceable function behind FindGlobalComponent. A class has to be registered before FindClass
 * can return the meta object that CreateComponent takes. GLock guards both the map and the
 * function, but is not held while a component is constructed or the finder runs.
 */
#include "platform/classes/ClassRegistry.h"

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/TextCompare.h"

#include <QHash>
#include <mutex>

namespace {

std::mutex GLock;

// Built on the first call, so a registration made during static initialization of another source
// file finds a working map.
QHash<QString, const QMetaObject *> &Classes() {
  static QHash<QString, const QMetaObject *> Map;
  return Map;
}

TFindGlobalComponent &Finder() {
  static TFindGlobalComponent F;
  return F;
}

} // namespace

void RegisterClass(const QMetaObject &Class) {
  Q_ASSERT_X(Class.inherits(&TComponent::staticMetaObject), "RegisterClass", "only components are created by name");
  std::lock_guard Lock(GLock);
  // A later class with the same lower-cased name replaces the earlier entry.
  Classes().insert(QString::fromLatin1(Class.className()).toLower(), &Class);
}

void RegisterClasses(std::initializer_list<const QMetaObject *> List) {
  for (const QMetaObject *Class : List)
    RegisterClass(*Class);
}

const QMetaObject *FindClass(const QString &ClassName) {
  std::lock_guard Lock(GLock);
  return Classes().value(ClassName.toLower(), nullptr);
}

TComponent *CreateComponent(const QMetaObject &Class, TComponent *AOwner) {
  QObject *Made = Class.newInstance(Q_ARG(TComponent *, AOwner));
  auto *Result = qobject_cast<TComponent *>(Made);
  if (!Result) {
    delete Made;
    throw EClassNotFound(QStringLiteral("Class %1 cannot be created: it needs a constructor taking its owner")
                             .arg(QString::fromLatin1(Class.className())));
  }
  return Result;
}

void SetFindGlobalComponent(TFindGlobalComponent F) {
  std::lock_guard Lock(GLock);
  Finder() = std::move(F);
}

QObject *FindGlobalComponent(const QString &Name) {
  TFindGlobalComponent F;
  {
    std::lock_guard Lock(GLock);
    // Copied under the lock and called after its release: GLock is not recursive, so a finder that
    // calls FindClass would otherwise deadlock.
    F = Finder();
  }
  return F ? F(Name) : nullptr;
}

TComponent *FindOwnedComponent(const QObject *Container, const QString &Name) {
  if (!Container || Name.isEmpty())
    return nullptr;
  if (auto *C = qobject_cast<const TComponent *>(Container))
    return C->FindComponent(Name);
  for (QObject *Child : Container->children())
    if (auto *C = qobject_cast<TComponent *>(Child); C && SameText(C->Name(), Name))
      return C;
  return nullptr;
}
